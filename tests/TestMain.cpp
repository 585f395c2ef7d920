/*
 * Runs the whole test suite after registering the game classes once.
 */
#include <gtest/gtest.h>

#include "runner/GameClasses.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  cb::RegisterGameClasses();
  return RUN_ALL_TESTS();
}
