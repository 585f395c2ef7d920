// The scenario reader on hostile text: a parsed script or a ScriptError, never a
// crash. Every command it accepts reads back the same from its own text, which is
// what messages and the console's history show.
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "runner/GameClasses.h"
#include "runner/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (cb::RegisterGameClasses(), true);
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  cb::Script script;
  try {
    script = cb::Script::Parse(text, "fuzz.scn");
  } catch (const cb::ScriptError&) {
    return 0;
  }
  for (const cb::Command& command : script.commands) {
    if (command.Is<cb::cmd::Note>()) continue;
    const std::optional<cb::Command> again = cb::ParseCommand(command.text, command.line);
    if (!again || again->text != command.text || again->body.index() != command.body.index()) std::abort();
  }
  return 0;
}
