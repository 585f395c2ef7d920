#pragma once
// The start screen's promotion icons: shows the first four of `icons` in turn,
// 2 s each, for as long as the object lives; its four link buttons open the store
// pages of the maker's other games.
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/Handle.h"

namespace cb {

class icon : public Component {
  CB_COMPONENT(icon)
 public:
  std::vector<ObjectRef> icons;  // at least four; entries after the fourth are never shown

  void OnFirstFrame() override;
  Sequence MyIcon();

  void Link1();
  void Link2();
  void Link3();
  void Link4();

  static constexpr double kIconSeconds = 2.0;
  static constexpr int kShown = 4;

  static void Describe(ClassBuilder<icon>& b);
};

}  // namespace cb
