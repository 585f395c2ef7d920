/*
 * Fills two coverage records by hand, merges the second into the first and checks the merged
 * numbers, the text summary and the JSON. Counts add up while sets unite, and the build list
 * passed to both reports supplies the scenes that were not loaded.
 */
#include "runner/Coverage.h"

#include <gtest/gtest.h>

#include "Probe.h"

namespace cb {
namespace {

// A run merges what each of its files reached.
TEST(CoverageTest, FilesMergeAndTheReportsSayWhatWasNotReached) {
  test::RunnerFixtureScenes();  // registers Probe
  Coverage a, b;
  a.scenes["Menu"] = 2;
  a.levels["prison"] = {0, 1};
  a.offered["Menu"] = {"/Canvas/Play", "/Canvas/Next"};
  a.pressed["Menu"] = {"/Canvas/Play"};
  a.calls["Probe"]["Add"] = 2;
  a.classes = {"Probe", "Text"};
  b.scenes["Menu"] = 1;
  b.scenes["Second"] = 1;
  b.levels["prison"] = {1, 34};
  b.levels["second"] = {29};
  // Offered in both records, so the merged total stays at two buttons.
  b.offered["Menu"] = {"/Canvas/Play"};
  b.calls["Probe"]["Add"] = 1;
  b.calls["Probe"]["Bump"] = 1;
  a.Merge(b);
  EXPECT_EQ(a.scenes.at("Menu"), 3u);
  // Level 1 is in both sets and counts once, while Menu above was loaded 2 + 1 = 3 times.
  EXPECT_EQ(a.levels.at("prison"), (std::set<int>{0, 1, 34}));
  EXPECT_EQ(a.calls.at("Probe").at("Add"), 3u);

  const std::vector<std::string> buildList = {"Menu", "Second", "Arena"};
  const std::string summary = a.Summary(buildList);
  EXPECT_NE(summary.find("  scenes loaded: 2 of 3: Menu (3), Second (1)\n    never loaded: Arena\n"), std::string::npos)
      << summary;
  // Levels are numbered from 0, so 34 is the last of the 35 and 29 the last of the second
  // campaign's 30.
  EXPECT_NE(summary.find("  prison campaign: 3 of 35 levels played (not played: 2, 3,"), std::string::npos) << summary;
  EXPECT_NE(summary.find("  second campaign: 1 of 30 levels played"), std::string::npos) << summary;
  EXPECT_NE(summary.find("  buttons: 1 of 2 offered pressed\n    Menu: 1 of 2; not pressed: /Canvas/Next\n"),
            std::string::npos)
      << summary;
  // Text has no named methods: it is left out; Probe's uncalled methods are named.
  EXPECT_NE(summary.find("    Probe: 2 of 11; never: LoadNext, Reveal,"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("Text:"), std::string::npos) << summary;

  const std::string json = a.Json(buildList);
  EXPECT_NE(json.find("\"prison\": {\"played\": [0,1,34], \"of\": 35, \"not_played\": [2,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Probe\": {\"called\": {\"Add\": 3, \"Bump\": 1}, \"not_called\": [\"LoadNext\","),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace cb
