/*
 * Runs each unlock rule on a prepared in-memory store and compares the exact writes it makes, in
 * order. RunRule fills the store first and attaches the observer afterwards, so the starting
 * values never appear in the result. An empty list therefore means that the rule wrote nothing,
 * which differs from writing an equal value again.
 */
#include "core/UnlockRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/ProgressKeys.h"

namespace cb {
namespace {

using Writes = std::vector<std::pair<std::string, std::int32_t>>;
// Adding 1 to this value would overflow, so the rules must leave a mark that has reached it alone.
constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();

// Prepares a store, then records the writes the rule makes, in order.
Writes RunRule(void (*rule)(ProgressStore&), const Writes& initial) {
  MemoryProgressStore store;
  for (const auto& [key, value] : initial) store.WriteInt(key, value);
  Writes writes;
  // The key arrives as a view and is copied into a string here, so the list stays valid after the
  // store is gone.
  store.SetWriteObserver([&](std::string_view key, std::int32_t value) { writes.emplace_back(key, value); });
  rule(store);
  return writes;
}

TEST(UnlockRules, PrisonCampaign) {
  struct Case {
    const char* what;
    // Rows are filled by position, and four integers in a row are easy to swap: {2, 5, 5, 0} means
    // mode 2, Lock2 5, level 5, Lock1 0.
    std::int32_t mode, lock2, level, lock1;
    Writes expected;
  };
  // Lock2 goes up by 1 when the level is at or above it: 3 with level 10 gives 4. Modes 4 and 5
  // also raise it on a replay while it is below 64. In the other modes, ending at 29 writes Lock1
  // = 10 even if Lock2 did not change.
  const Case cases[] = {
      {"fresh installation wins level 0", 0, 0, 0, 0, {{"Lock2", 1}}},
      {"winning the newest open level", 2, 5, 5, 0, {{"Lock2", 6}}},
      {"mark below the level raises by 1 only", 0, 3, 10, 0, {{"Lock2", 4}}},
      {"mode 0 replays an opened level", 0, 5, 3, 0, {}},
      {"mode 1 replays an opened level", 1, 5, 3, 0, {}},
      {"mode 3 replays an opened level", 3, 5, 3, 0, {}},
      {"unknown mode 6 behaves as modes 0-3", 6, 5, 3, 0, {}},
      {"mode 4 replays an opened level", 4, 5, 3, 0, {{"Lock2", 6}}},
      {"mode 5 replays an opened level", 5, 5, 3, 0, {{"Lock2", 6}}},
      {"mode 4 raises up to 64", 4, 63, 3, 0, {{"Lock2", 64}}},
      {"mode 5 stops at 64", 5, 64, 3, 0, {}},
      {"reaching 29 sets Lock1 to 10", 0, 28, 28, 0, {{"Lock2", 29}, {"Lock1", 10}}},
      {"reaching 29 lowers Lock1 from 15", 0, 28, 28, 15, {{"Lock2", 29}, {"Lock1", 10}}},
      {"staying at 29 sets Lock1 again", 0, 29, 12, 15, {{"Lock1", 10}}},
      {"staying at 29 rewrites an equal Lock1", 3, 29, 12, 10, {{"Lock1", 10}}},
      {"mode 4 passing 29 leaves Lock1", 4, 29, 12, 15, {{"Lock2", 30}}},
      {"the last level opens 35", 2, 34, 34, 0, {{"Lock2", 35}}},
      // Hand-edited stores at the top of the range: nothing above it to open.
      {"a mark just below the top reaches it", 0, kTop - 1, kTop, 0, {{"Lock2", kTop}}},
      {"a mark at the top stays", 0, kTop, kTop, 0, {}},
      {"a mark at the top stays in mode 4", 4, kTop, kTop, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Writes initial = {{std::string(keys::kMyMode), c.mode},
                            {std::string(keys::kLock2), c.lock2},
                            {std::string(keys::kMyCurrentLevelFirst), c.level},
                            {std::string(keys::kLock1), c.lock1}};
    EXPECT_EQ(RunRule(ApplyPrisonUnlockRule, initial), c.expected);
  }
}

TEST(UnlockRules, AbsentKeysReadAsAFreshInstallation) {
  // Absent keys read as 0, so level 0 meets mark 0 and opens 1, as in the first row of the table
  // above.
  EXPECT_EQ(RunRule(ApplyPrisonUnlockRule, {}), (Writes{{"Lock2", 1}}));
  EXPECT_EQ(RunRule(ApplySecondCampaignUnlockRule, {}), (Writes{{"Lock1", 1}}));
}

TEST(UnlockRules, SecondCampaign) {
  struct Case {
    std::int32_t lock1, level;
    Writes expected;
  };
  const Case cases[] = {
      {5, 7, {{"Lock1", 6}}},  // level above the mark: raised by 1 only
      {5, 5, {{"Lock1", 6}}},  // equal
      {5, 3, {}},              // an opened level opens nothing
      {kTop - 1, kTop, {{"Lock1", kTop}}},
      {kTop, kTop, {}},  // nothing above the top to open
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Lock1=" + std::to_string(c.lock1) + " level=" + std::to_string(c.level));
    // The mode and the prison keys play no part here.
    const Writes initial = {{std::string(keys::kMyMode), 4},
                            {std::string(keys::kLock2), 28},
                            {std::string(keys::kMyCurrentLevelFirst), 30},
                            {std::string(keys::kLock1), c.lock1},
                            {std::string(keys::kMyCurrentLevel), c.level}};
    // With Lock2 at 28 and level 30 the prison rule would raise Lock2, so a mix-up of the two
    // campaigns would show as an unexpected write.
    EXPECT_EQ(RunRule(ApplySecondCampaignUnlockRule, initial), c.expected);
  }
}

}  // namespace
}  // namespace cb
