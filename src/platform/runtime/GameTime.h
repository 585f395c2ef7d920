#pragma once

namespace cb {

struct GameTime {
  double delta = 0.0;          // scaled seconds of this frame
  double unscaledDelta = 0.0;  // real seconds of this frame
  double time = 0.0;           // scaled seconds since the world started
  double unscaledTime = 0.0;
  double fixedStep = 0.02;  // scaled seconds per physics step
  float timeScale = 1.0f;
};

}  // namespace cb
