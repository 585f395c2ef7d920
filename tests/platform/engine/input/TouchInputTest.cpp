/*
 * Feeds the TouchInput service by hand, steps a World and checks what components could see of that
 * input during the frame. Input is set first and the following world.Step delivers it; probe
 * components store what they read, and the test compares that record afterwards. PointerDragTest
 * adds a tagged camera and a box in front of it, so that a press can land on a collider and turn
 * into drag hooks.
 */
#include "platform/engine/input/TouchInput.h"

#include <gtest/gtest.h>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/view/Camera.h"
#include "platform/engine/view/Screen.h"
#include "platform/reflect/ClassBuilder.h"
#include "platform/runtime/World.h"

namespace cb::test {
namespace {

constexpr double kTouchFrame = 0.02;

// Counts the drags it is given and the input it saw during them.
class DragProbe : public Component {
  CB_COMPONENT(DragProbe)
 public:
  int drags = 0;
  float lastAxis = 0.0f;
  void OnPointerDrag() override {
    ++drags;
    // Reads the axis inside the hook, which shows that a value set before the step is already
    // visible when drags are delivered.
    lastAxis = world().Service<TouchInput>().GetAxis("Mouse X");
  }
};
CB_DEFINE_COMPONENT(DragProbe)

// What OnFrame saw of the input, frame by frame.
class InputProbe : public Component {
  CB_COMPONENT(InputProbe)
 public:
  std::vector<std::string> seen;
  void OnFrame() override {
    const auto& in = world().Service<TouchInput>();
    std::string s;
    // A frame becomes six characters: capitals for the Jump button, small letters for the pointer,
    // each group in the order down, held, up, with a dash where the flag is off. A fresh press of
    // Jump alone reads "DH----".
    s += in.GetButtonDown("Jump") ? "D" : "-";
    s += in.GetButton("Jump") ? "H" : "-";
    s += in.GetButtonUp("Jump") ? "U" : "-";
    s += in.PointerDown() ? "d" : "-";
    s += in.PointerHeld() ? "h" : "-";
    s += in.PointerUp() ? "u" : "-";
    seen.push_back(s);
  }
};
CB_DEFINE_COMPONENT(InputProbe)

class TouchInputTest : public ::testing::Test {
 protected:
  TouchInput& input() { return world.Service<TouchInput>(); }
  World world;
};

TEST_F(TouchInputTest, EdgeFlagsLastExactlyOneFrameAndHeldFlagsStay) {
  auto& probe = world.CreateObject("P").AddComponent<InputProbe>();
  input().SetButton("Jump", true);
  input().SetPointer({10, 10}, true);
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  input().SetButton("Jump", false);
  input().SetPointer({10, 10}, false);
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  // One string per step: press, hold, release, idle. Held is already false in the frame of the
  // release, so just the up flags show there.
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"DH-dh-", "-H--h-", "--U--u", "------"}));
}

TEST_F(TouchInputTest, TapBetweenTwoFramesIsSeenAsDownAndUpInOneFrame) {
  auto& probe = world.CreateObject("P").AddComponent<InputProbe>();
  input().SetButton("Jump", true);
  // No step lies between press and release, so both edges have to be kept for the next frame
  // although held has already gone back to false: "D-U".
  input().SetButton("Jump", false);
  input().SetButton("Jump", false);  // a repeated release is no new edge
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  EXPECT_EQ(probe.seen, (std::vector<std::string>{"D-U---", "------"}));
}

TEST_F(TouchInputTest, AxesAndPointerPositionHoldUntilSetAgain) {
  // An axis that nobody has set reads as zero.
  EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);
  input().SetAxis("Mouse X", -1.5f);
  input().SetPointer({300, 200}, true);
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  EXPECT_EQ(input().GetAxis("Mouse X"), -1.5f);
  EXPECT_EQ(input().PointerPosition(), glm::vec2(300, 200));
  // Works at once: the axis is back at zero and the held pointer has its up edge without another
  // step.
  input().ReleaseAll();
  EXPECT_EQ(input().GetAxis("Mouse X"), 0.0f);
  EXPECT_TRUE(input().PointerUp());
}

class PointerDragTest : public TouchInputTest {
 protected:
  void SetUp() override {
    auto& cam = world.CreateObject("Cam");
    // The drag depends on this object: NoMainCameraNoDrag switches it off and then gets no drags.
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    // A box straight ahead of the camera, centred on the screen's middle.
    target = &world.CreateObject("Box");
    target->SetPosition({0, 0, 10});
    target->AddComponent<BoxCollider>().size = glm::vec3(2.0f);
    drag = &target->AddComponent<DragProbe>();
    world.Step(kTouchFrame);
  }
  // Derived from the size Screen reports, so the press meets the box at whatever size that is.
  glm::vec2 Middle() {
    const auto& s = world.Service<Screen>();
    return {s.width / 2.0f, s.height / 2.0f};
  }
  GameObject* target = nullptr;
  DragProbe* drag = nullptr;
};

TEST_F(PointerDragTest, DragReachesTheColliderTheyWentDownOnEveryFrameWhileHeld) {
  input().SetPointer(Middle(), true);
  input().SetAxis("Mouse X", 0.7f);
  world.Step(kTouchFrame);
  EXPECT_EQ(input().DragTarget(), target);
  input().SetPointer({0, 0}, true);  // moving off the object keeps the drag
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  // Three steps with the pointer down, three drags: one in the frame of the press and two after
  // the pointer went to the corner.
  EXPECT_EQ(drag->drags, 3);
  EXPECT_FLOAT_EQ(drag->lastAxis, 0.7f);
  input().SetPointer({0, 0}, false);
  world.Step(kTouchFrame);
  world.Step(kTouchFrame);
  EXPECT_EQ(drag->drags, 3);
  EXPECT_EQ(input().DragTarget(), nullptr);
}

TEST_F(PointerDragTest, PointerThatWentDownBesideTheObjectDragsNothing) {
  input().SetPointer({0, 0}, true);
  world.Step(kTouchFrame);
  input().SetPointer(Middle(), true);  // sliding onto it is no press on it
  world.Step(kTouchFrame);
  EXPECT_EQ(drag->drags, 0);
}

TEST_F(PointerDragTest, DisabledComponentsAndIgnoredLayersGetNoDrag) {
  drag->SetEnabled(false);
  input().SetPointer(Middle(), true);
  world.Step(kTouchFrame);
  EXPECT_EQ(drag->drags, 0);
  // The press still found the collider. The disabled component is passed over when the drag is
  // delivered, not when the target is chosen.
  EXPECT_EQ(input().DragTarget(), target);
  // A target is chosen on a press, so the pointer has to come up before the layer change can be
  // tried with a new one.
  input().SetPointer(Middle(), false);
  world.Step(kTouchFrame);

  drag->SetEnabled(true);
  target->layer = 2;
  input().SetPointer(Middle(), true);
  world.Step(kTouchFrame);
  EXPECT_EQ(drag->drags, 0);
  // Unlike the disabled component, an object on this layer is not even picked as a target.
  EXPECT_EQ(input().DragTarget(), nullptr);
}

TEST_F(PointerDragTest, NoMainCameraNoDrag) {
  world.Find("Cam")->SetActive(false);
  input().SetPointer(Middle(), true);
  world.Step(kTouchFrame);
  EXPECT_EQ(drag->drags, 0);
}

}  // namespace
}  // namespace cb::test
