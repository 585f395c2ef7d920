#include "combat/OffFade.h"

#include <gtest/gtest.h>

#include "combat/offme.h"
#include "platform/runtime/World.h"

namespace cb {
namespace {

constexpr double kFrame = 0.02;

void RunFor(World& world, double seconds) {
  for (double t = 0.0; t < seconds - 1e-9; t += kFrame) world.Step(kFrame);
}

// The self-hiding effects: one hide per activation, never put off by a later one.
template <class T>
class SelfHidingTest : public ::testing::Test {};

struct OffFadeCase {
  using Class = OffFade;
};
struct OffmeCase {
  using Class = offme;
};
using SelfHidingClasses = ::testing::Types<OffFadeCase, OffmeCase>;
TYPED_TEST_SUITE(SelfHidingTest, SelfHidingClasses);

TYPED_TEST(SelfHidingTest, HidesItsObjectAfterItsDelayFromActivation) {
  using C = typename TypeParam::Class;
  World world;
  GameObject& effect = world.CreateObject("Effect", nullptr, false);
  effect.AddComponent<C>();
  RunFor(world, 1.0);
  effect.SetActive(true);
  RunFor(world, C::kDelay - 0.1);
  EXPECT_TRUE(effect.ActiveSelf());
  RunFor(world, 0.2);
  EXPECT_FALSE(effect.ActiveSelf());
}

TYPED_TEST(SelfHidingTest, AnObjectActiveFromTheStartIsHiddenToo) {
  using C = typename TypeParam::Class;
  World world;
  GameObject& effect = world.CreateObject("Effect");
  effect.AddComponent<C>();
  RunFor(world, C::kDelay + 0.1);
  EXPECT_FALSE(effect.ActiveSelf());
}

TEST(OffFadeTest, AReactivatedObjectIsHiddenByTheFirstActivationsCall) {
  World world;
  GameObject& effect = world.CreateObject("Effect", nullptr, false);
  effect.AddComponent<OffFade>();
  effect.SetActive(true);  // t = 0: hide due at 4
  RunFor(world, 1.0);
  effect.SetActive(false);  // something else hides it at 1
  RunFor(world, 2.0);
  effect.SetActive(true);  // shown again at 3: a second hide due at 7
  RunFor(world, 0.9);
  EXPECT_TRUE(effect.ActiveSelf());
  RunFor(world, 0.2);  // past 4
  EXPECT_FALSE(effect.ActiveSelf()) << "the first activation's call hides it 1 s after the second activation";
  effect.SetActive(true);  // third activation at about 4.1: hide due at about 8.1
  RunFor(world, 3.0);      // past 7: the second call hides it again
  EXPECT_FALSE(effect.ActiveSelf());
}

}  // namespace
}  // namespace cb
