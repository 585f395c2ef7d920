// The plain scene file reader against the general readers: wherever it reads a
// text, it must give the tree and the marks that they give.
#include <cstdlib>
#include <optional>
#include <string>

#include "FuzzTarget.h"
#include "platform/scene/PlainYamlReader.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const cb::SceneLimits limits;
  const std::optional<cb::SceneValue> plain = cb::ReadPlainYaml(text, limits.maxDepth);
  if (!plain) return 0;
  try {
    if (!(*plain == cb::ReadYamlWithGeneralReaders(text, "fuzz.yaml", limits))) std::abort();
  } catch (const cb::SceneFileError&) {
    std::abort();  // the general readers refuse what the plain one read
  }
  return 0;
}
