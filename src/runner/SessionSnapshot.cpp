// The session's drawing of its world: the `snapshot` command and the picture a
// failed scenario leaves behind.
#include <charconv>
#include <fstream>

#include <fmt/format.h>

#include "platform/runtime/World.h"
#include "runner/Session.h"
#include "view/SceneSvg.h"

namespace cb {

void Session::NoteWrite(std::string_view text) {
  // The last separator splits the text, so a key may contain one itself: "a = b = 3" gives the key
  // "a = b" and the value 3. Text without one is ignored.
  const std::size_t eq = text.rfind(" = ");
  if (eq == std::string_view::npos) return;
  const std::string key(text.substr(0, eq));
  const std::string_view number = text.substr(eq + 3);
  std::int32_t value = 0;
  // A number that does not parse leaves value at 0.
  std::from_chars(number.data(), number.data() + number.size(), value);
  // Each key is held once, in the order of its first write and with its newest value.
  for (auto& [k, v] : written_)
    if (k == key) {
      v = value;
      return;
    }
  written_.emplace_back(key, value);
}

std::string Session::SnapshotSvg() const {
  SceneSvgInput input;
  input.whyNotPressable = [this](const GameObject& o) { return WhyNotPressable(o); };
  input.changedKeys = written_;
  input.simulatedSeconds = SimulatedSeconds();
  return SceneSvg::Render(*world_, input);
}

bool Session::WriteSnapshot(const std::string& file, std::string* error) const {
  const std::string svg = SnapshotSvg();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << svg;
  // Closing flushes, so a failed last write shows in the stream state tested next instead of being
  // lost in the destructor.
  if (out) out.close();
  if (!out) {
    if (error) *error = fmt::format("cannot write the snapshot {}", file);
    return false;
  }
  return true;
}

Outcome Session::Run(const cmd::Snapshot& c) {
  std::string error;
  if (!WriteSnapshot(c.file, &error)) return Outcome::Fail(error);
  if (options_.trace) Emit("snapshot", c.file);
  return Outcome::Ok();
}

}  // namespace cb
