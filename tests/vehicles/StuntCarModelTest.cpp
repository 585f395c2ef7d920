/*
 * Checks that activating a car shows exactly one of its child models, chosen by the number kept in
 * the progress store, and that a number outside the list falls back to the first.
 */
#include "vehicles/StuntCarModel.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ProgressKeys.h"
#include "platform/runtime/World.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

// Stored choice -> the one model shown; an index outside the list shows model 0.
TEST(StuntCarModelTest, ShowsOnlyTheStoredCarsModel) {
  struct Row {
    int stored;
    int shown;
  };
  for (const Row row : {Row{0, 0}, Row{2, 2}, Row{3, 3}, Row{4, 0}, Row{-1, 0}, Row{100, 0}}) {
    SCOPED_TRACE(row.stored);
    MemoryProgressStore store;
    store.WriteInt(keys::kCurrentStuntCar, row.stored);
    World world{WorldOptions{nullptr, &store}};
    // Created inactive so that the four models are in the list before the chooser first runs on
    // activation.
    GameObject& car = world.CreateObject("Car", nullptr, false);
    auto& chooser = car.AddComponent<StuntCarModel>();
    for (int i = 0; i < 4; ++i) chooser.models.push_back(&world.CreateObject("Model " + std::to_string(i), &car));
    car.SetActive(true);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chooser.models[i]->ActiveSelf(), i == row.shown) << "model " << i;
  }
}

}  // namespace
}  // namespace cb::test
