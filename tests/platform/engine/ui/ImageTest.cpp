/*
 * Checks that an image's fill amount stays within 0 and 1, both when it is set or added to through
 * methods and when the public field is written directly.
 */
#include "platform/engine/ui/Image.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

struct FillCase {
  float set;
  float kept;
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(ImageFill, IsKeptWithinZeroAndOne) {
  World world;
  auto& image = world.CreateObject("I").AddComponent<Image>();
  image.SetFillAmount(GetParam().set);
  EXPECT_EQ(image.FillAmount(), GetParam().kept);
  // The field is compared as well, to show that the setter stores the clamped value and does not
  // leave clamping to the getter.
  EXPECT_EQ(image.fillAmount, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFill,
                         ::testing::Values(FillCase{0.25f, 0.25f}, FillCase{0.0f, 0.0f}, FillCase{1.0f, 1.0f},
                                           FillCase{1.1f, 1.0f}, FillCase{-0.2f, 0.0f},
                                           FillCase{std::numeric_limits<float>::infinity(), 1.0f},
                                           FillCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

TEST(ImageTest, RepeatedAddsStopAtExactlyOne) {
  // The hold-to-fill jobs wait for the amount to be exactly 1.
  World world;
  auto& image = world.CreateObject("I").AddComponent<Image>();
  image.SetFillAmount(0.0f);
  // Six adds give about 0.9 and the seventh would give about 1.05, so the last step must clamp to
  // exactly 1.
  for (int i = 0; i < 7; ++i) image.AddFillAmount(0.15f);
  EXPECT_EQ(image.FillAmount(), 1.0f);
  image.fillAmount = 3.0f;  // scene data out of range reads clamped
  EXPECT_EQ(image.FillAmount(), 1.0f);
}

}  // namespace
}  // namespace cb::test
