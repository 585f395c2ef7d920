/*
 * Checks that a lock icon makes its button unpressable while it shows and frees it when hidden,
 * also across hiding and showing the panel around both. The icon is a child of the button's
 * object, which is a child of the panel.
 */
#include "menus/LockOverlay.h"

#include <gtest/gtest.h>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

class LockOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = &world.CreateObject("Panel");
    GameObject& level = world.CreateObject("Level", panel);
    button = &level.AddComponent<Button>();
    lock = &world.CreateObject("Lock", &level);
    lock->AddComponent<LockOverlay>().button = button;
    // Fields are set after the component is made: show the icon afresh as a scene would.
    lock->SetActive(false);
    lock->SetActive(true);
  }
  World world;
  GameObject* panel = nullptr;
  GameObject* lock = nullptr;
  Button* button = nullptr;
};

TEST_F(LockOverlayTest, ShownIconBlocksTheButtonAndHidingItFreesIt) {
  EXPECT_FALSE(button->Pressable());
  lock->SetActive(false);
  EXPECT_TRUE(button->Pressable());
}

TEST_F(LockOverlayTest, IconStillBlocksAfterItsPanelIsHiddenAndShownAgain) {
  panel->SetActive(false);
  panel->SetActive(true);
  EXPECT_FALSE(button->Pressable());
}

TEST_F(LockOverlayTest, IconHiddenWhilePanelWasHiddenLeavesTheButtonFree) {
  panel->SetActive(false);
  // The icon is already inactive through its panel, so this changes just its own flag, which
  // decides whether it returns with the panel.
  lock->SetActive(false);
  panel->SetActive(true);
  EXPECT_TRUE(button->Pressable());
}

}  // namespace
}  // namespace cb::test
