#pragma once
// The device screen the cameras draw to, in pixels. Headless, its size is
// configured (tests and the runner may change it).
#include "platform/runtime/WorldService.h"

namespace cb {

class Screen : public WorldService {
 public:
  using WorldService::WorldService;
  int width = 1920;
  int height = 1080;
  float Aspect() const { return height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f; }
};

}  // namespace cb
