/*
 * Gives the selection tests one set of helpers that works on either screen. Open() remembers the
 * screen's description and loads its scene; Jump() and LooksOwned() depend on that record, so
 * Open() has to come first. The other helpers read the loaded scene through the common
 * PricedSelection base.
 */
#pragma once
// The shipped selection screens as the player sees them.
#include <string>

#include "MenuTestWorld.h"
#include "menus/PricedSelection.h"

namespace cb::test {

struct Screen {
  const char* scene;
  const char* cls;
  const char* flagPrefix1to5;  // flags of entries 0..4
  const char* choiceKey;
  const char* jump;  // the jump handler
};

inline const Screen kFreeScreen{"PlayerSelection", "VehicleSelection", "Vehicle", "MyPlayer", "Monster_Select"};
inline const Screen kPrisonScreen{"CarSelection 1", "VehicleSelectionPrison", "VehiclePrison", "MyPlayerPrison",
                                  "SelectPrison"};

class SelectionScreenTest : public MenuTestWorld {
 protected:
  void Open(const Screen& screen) {
    screen_ = &screen;
    Load(screen.scene);
  }
  PricedSelection& Selection() { return Comp<PricedSelection>("/Selection"); }
  GameObject& Models() { return *Selection().Players.Get(); }
  // Returns indices rather than a single one, so that a model left behind or a missing one shows
  // up in the comparison. A child's position under Players is its entry number.
  std::vector<int> ShownModels() {
    std::vector<int> out;
    for (std::size_t i = 0; i < Models().ChildCount(); ++i)
      if (Models().Child(i)->ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  std::vector<int> ShownSpecifications() {
    std::vector<int> out;
    for (std::size_t i = 0; i < Selection().Specifications.size(); ++i)
      if (Selection().Specifications[i]->ActiveSelf()) out.push_back(static_cast<int>(i));
    return out;
  }
  // The owned look: start button (and its companion) shown, lock and buy hidden.
  bool LooksOwned() {
    const bool owned = Shown("/Canvas/PlayButton");
    EXPECT_EQ(Shown("/Canvas/BuyButton"), !owned);
    EXPECT_EQ(Shown("/Canvas/LockIcon"), !owned);
    // The companion object differs by screen. The test compares addresses, so Open() must be given
    // kFreeScreen itself, not a copy of it.
    EXPECT_EQ(Object("/Canvas").FindChild(screen_ == &kFreeScreen ? "CityPlayButton" : "PlayHint")->ActiveSelf(),
              owned);
    return owned;
  }
  // Goes straight to an entry through the screen's own handler, whereas Browse() presses the next
  // button and passes through the entries between.
  void Jump(int entry) { Tap(screen_->cls, screen_->jump, entry); }
  void Browse(int steps) {
    for (int i = 0; i < steps; ++i) Press("/Canvas/NextButton");
  }
  std::string Price() { return Comp<Text>("/Canvas/PriceText").GetText(); }

  const Screen* screen_ = nullptr;
};

}  // namespace cb::test
