/*
 * Plays short scripts through the scenario runner and checks the result it returns: pass or fail,
 * the failing line, counts, output text and simulated time. Play is the shared path: it gathers
 * the fixture scenes and options, parses the text under the name "s.scn", then runs it. That name
 * is why expected messages begin with "s.scn" and a line number.
 */
#include "runner/Scenario.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

// With no store given, each run begins with empty progress; a caller's store outlives the call and
// carries values to the next one.
ScenarioResult Play(std::string_view text, ProgressStore* store = nullptr, bool trace = false) {
  ScenarioOptions options;
  options.scenes = test::RunnerFixtureScenes();
  options.store = store;
  options.trace = trace;
  return Scenario::Run(Script::Parse(text, "s.scn"), options);
}

TEST(ScenarioTest, PassesWhenEveryExpectationHolds) {
  const ScenarioResult r = Play("scene Menu\npress Play\nexpect field Probe.count 2\n");
  EXPECT_TRUE(r.passed) << r.output;
  EXPECT_EQ(r.commandsRun, 3u);
  EXPECT_NE(r.output.find("PASS s.scn (3 of 3 commands"), std::string::npos) << r.output;
}

TEST(ScenarioTest, StopsAtTheFirstFailureWithFileLineCommandAndWhatWasFound) {
  const ScenarioResult r = Play("scene Menu\n\n# two presses\npress Play\nexpect text Label \"x y\"\npress Play\n");
  EXPECT_FALSE(r.passed);
  EXPECT_FALSE(r.fault);
  EXPECT_EQ(r.failedLine, 5);
  EXPECT_EQ(r.commandsRun, 3u);
  EXPECT_EQ(r.failure, "s.scn:5: expect text Label \"x y\": /Canvas/Label has no Text");
  EXPECT_NE(r.output.find("FAIL s.scn"), std::string::npos);
}

TEST(ScenarioTest, SnapshotWritesTheDrawingOfTheWorldNow) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("cellbreak-snapshot-" + std::to_string(::getpid()) + ".svg");
  const ScenarioResult r = Play("scene Menu\nset Lock2 2\nsnapshot " + file.string() + "\n");
  EXPECT_TRUE(r.passed) << r.output;
  std::ifstream in(file);
  std::stringstream svg;
  svg << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_NE(svg.str().find("data-scene=\"Menu\""), std::string::npos);
  EXPECT_NE(svg.str().find("data-press=\"/Canvas/Play\""), std::string::npos);
  EXPECT_NE(svg.str().find("data-key=\"Lock2\" data-value=\"2\""), std::string::npos);
  // A file that cannot be written fails the command.
  const ScenarioResult bad = Play("scene Menu\nsnapshot /nonexistent-dir/x.svg\n");
  EXPECT_FALSE(bad.passed);
  EXPECT_NE(bad.failure.find("cannot write the snapshot /nonexistent-dir/x.svg"), std::string::npos) << bad.failure;
  // The wrong extension is rejected while parsing, so there is an exception here rather than a
  // failed result.
  EXPECT_THROW(Script::Parse("snapshot picture.png\n", "s.scn"), ScriptError);
}

TEST(ScenarioTest, AFaultFailsTheScenarioAtTheCommandThatRan) {
  const ScenarioResult r = Play("scene Menu\ncall Probe.Break\nexpect scene Menu\n");
  EXPECT_FALSE(r.passed);
  EXPECT_TRUE(r.fault);
  EXPECT_EQ(r.failedLine, 2);
  // rfind from position 0 matches only at the start, so this checks the prefix and leaves the
  // fault's own wording open.
  EXPECT_EQ(r.failure.rfind("s.scn:2: call Probe.Break: scene-data fault: ", 0), 0u) << r.failure;
}

TEST(ScenarioTest, EachRunStartsFromAFreshWorldWithNoSceneAndItsOwnStore) {
  EXPECT_TRUE(Play("set Lock2 5\nexpect store Lock2 5\n").passed);
  // Probe.Adds can be read with no scene loaded because it belongs to the class, not to a
  // component.
  const ScenarioResult second = Play("expect store Lock2 0\nexpect not scene Menu\nexpect field Probe.Adds 0\n");
  EXPECT_TRUE(second.passed) << second.output;
  MemoryProgressStore shared;
  EXPECT_TRUE(Play("set Lock2 5\n", &shared).passed);
  EXPECT_TRUE(Play("expect store Lock2 5\n", &shared).passed);  // a store given is kept
}

TEST(ScenarioTest, TheTraceShowsHeadingsCommandsAndEvents) {
  const ScenarioResult r = Play("## The menu\nscene Menu\nset Lock2 1\n", nullptr, true);
  EXPECT_NE(r.output.find("[   0.000s] ## The menu\n[   0.000s] > scene Menu\n[   0.000s] scene Menu\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("store Lock2 = 1\n"), std::string::npos) << r.output;
}

TEST(ScenarioTest, AMenuMinuteCostsOnlyItsFrames) {
  const ScenarioResult r = Play("scene Menu\nwait 60\n");
  EXPECT_TRUE(r.passed);
  // One frame for the scene command, then 60 seconds at 60 frames each: 3601 frames, or 60 + 1/60
  // simulated seconds.
  EXPECT_EQ(r.frames, 1u + 3600u);
  EXPECT_NEAR(r.simulatedSeconds, 60.0 + 1.0 / 60, 1e-6);
}

}  // namespace
}  // namespace cb
