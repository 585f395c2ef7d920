#pragma once
// The two-button screen between the start screen and the mode menu.
#include "platform/runtime/Component.h"

namespace cb {

class dayselectorkyn : public Component {
  CB_COMPONENT(dayselectorkyn)
 public:
  void back();
  void next();

  static void Describe(ClassBuilder<dayselectorkyn>& b);
};

}  // namespace cb
