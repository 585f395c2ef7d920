#pragma once
// The cross-promotion buttons: each opens the store page of one of the maker's
// other games.
#include "platform/runtime/Component.h"

namespace cb {

class crosspromotionscript : public Component {
  CB_COMPONENT(crosspromotionscript)
 public:
  void Button();
  void Button1();
  void Button3();
  void Button4();
  void Button6();
  void Button7();
  void Button8();

  static void Describe(ClassBuilder<crosspromotionscript>& b);

 private:
  void Open(int game);
};

}  // namespace cb
