// The scene reader on hostile text: it must give a checked scene or a
// SceneFileError, never crash, hang or read out of bounds.
#include <string>

#include "FuzzTarget.h"
#include "platform/scene/SceneFileError.h"
#include "platform/scene/SceneParser.h"
#include "runner/GameClasses.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (cb::RegisterGameClasses(), true);
  (void)registered;
  // Tighter limits than a real scene's keep each run quick; the checks are the same.
  cb::SceneLimits limits;
  limits.maxFileBytes = 1u << 16;
  limits.maxObjects = 1u << 12;
  limits.maxComponents = 1u << 14;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    cb::ParseScene(text, "Fuzz", "fuzz.yaml", limits);
  } catch (const cb::SceneFileError&) {
  }
  return 0;
}
