#pragma once
// The stunt-car mode's pause: the pause button freezes the game behind its panel,
// resume runs it again. The panel's home button is a scene change in the scene
// data; the garage it leads to runs time again when it starts.
#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class StuntPause : public Component {
  CB_COMPONENT(StuntPause)
 public:
  ObjectRef panel;      // the pause panel
  ObjectRef dashboard;  // hidden while paused, which also switches a boost off

  void Pause();
  void Resume();

  static void Describe(ClassBuilder<StuntPause>& b);
};

}  // namespace cb
