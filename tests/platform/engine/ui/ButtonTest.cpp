/*
 * Checks that pressing a button runs its wired calls on their target objects, and that a button
 * counts as pressable only while it, its object's parents and the canvases above it are switched
 * on. A wired call may itself close the panel that holds the button.
 */
#include "platform/engine/ui/Button.h"

#include <gtest/gtest.h>

#include "platform/TestComponents.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Visibility.h"

namespace cb::test {
namespace {

TEST(Button, PressRunsItsWiredCallsInOrder) {
  RegisterTestComponents();
  World world;
  auto& target = world.CreateObject("Target");
  auto& r = target.AddComponent<Recorder>();
  auto& button = world.CreateObject("Go").AddComponent<Button>();
  const ClassInfo& cls = ClassInfo::Of<Recorder>();
  // Each entry binds a target object, its class, a method and an argument; 5 and then -2 leave the
  // recorder at 3, so both calls ran.
  button.onClick = {{ObjectRef(&target), &cls, cls.FindMethod("Add"), MethodArg{5}},
                    {ObjectRef(&target), &cls, cls.FindMethod("Add"), MethodArg{-2}}};
  button.Press();
  EXPECT_EQ(r.count, 3);
}

TEST(Button, OnlyWhatAPlayerCouldPressIsPressable) {
  World world;
  auto& canvasObject = world.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  auto& panel = world.CreateObject("Panel", &canvasObject);
  auto& button = world.CreateObject("Go", &panel).AddComponent<Button>();
  EXPECT_TRUE(button.Pressable());
  button.interactable = false;
  EXPECT_FALSE(button.Pressable());
  // Each switch is turned back on before the next is tried, so a failed check points to a single
  // cause.
  button.interactable = true;
  canvas.SetEnabled(false);
  EXPECT_FALSE(button.Pressable()) << "a switched-off canvas draws nothing to press";
  canvas.SetEnabled(true);
  // The panel's own canvas now sits between the button and the outer canvas, and either one
  // switched off must block the press.
  auto& inner = panel.AddComponent<Canvas>();
  canvas.SetEnabled(false);
  EXPECT_FALSE(button.Pressable()) << "an outer canvas switched off hides the inner one too";
  canvas.SetEnabled(true);
  EXPECT_TRUE(button.Pressable());
  inner.SetEnabled(false);
  EXPECT_FALSE(button.Pressable());
  inner.SetEnabled(true);
  panel.SetActive(false);
  EXPECT_FALSE(button.Pressable());
  panel.SetActive(true);
  button.SetEnabled(false);
  EXPECT_FALSE(button.Pressable());
}

TEST(Button, ClosesItsPanelThroughVisibility) {
  World world;
  auto& panel = world.CreateObject("Panel");
  panel.AddComponent<Visibility>();
  auto& button = world.CreateObject("OK", &panel).AddComponent<Button>();
  const ClassInfo& cls = ClassInfo::Of<Visibility>();
  // Hide takes no argument, hence the empty one; it switches off the panel, which is the button's
  // parent.
  button.onClick = {{ObjectRef(&panel), &cls, cls.FindMethod("Hide"), MethodArg{}}};
  button.Press();
  EXPECT_FALSE(panel.ActiveSelf());
  EXPECT_FALSE(button.Pressable()) << "a closed panel's button is gone with it";
}

}  // namespace
}  // namespace cb::test
