#include "runner/Console.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/store/ProgressStore.h"
#include "runner/Scenario.h"
#include "runner/Session.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove(file, ec);
  }
  // Plays the lines through a console as through a pipe; returns its exit code.
  int Play(const std::string& lines) {
    SessionOptions options;
    options.scenes = test::RunnerFixtureScenes();
    options.store = &store;
    Session session(options, out);
    std::istringstream in(lines);
    Console console(session, in, out, err, false);
    return console.Run("");
  }

  fs::path file = fs::temp_directory_path() / ("cellbreak-record-" + std::to_string(::getpid()) + ".scn");
  MemoryProgressStore store;
  std::ostringstream out, err;
};

TEST_F(ConsoleTest, ARecordingKeepsWhatSucceededAndPlaysBackAsAScenario) {
  const std::string f = file.string();
  const std::string record = "record " + f + "\n";
  Play("scene Menu\nset Lock2 4\n" + record + record +  // the second: already recording
       "press Play\n"
       "expect field Probe.count 2\n"
       "expect field Probe.count 5\n"          // failed: left out
       "press /Canvas/Nope\n"                  // failed: left out
       "press \"/Canvas/Level 3 (locked)\"\n"  // refused: left out
       "tree\n"                                // an inspection: left out
       "trace on\n"
       "## the second part\n"
       "call Probe.Add 1   # a comment is left behind\n"
       "!5\n"  // the history's press, played again
       "wait until field Probe.count 5 1\n"
       "wait until field Probe.count 9 0.05\n"  // timed out: only its frames are kept
       "record off\n"
       "press Play\n");
  EXPECT_NE(err.str().find("error: recording to " + f + " already"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("wrote " + f + " (7 commands)"), std::string::npos) << out.str();
  EXPECT_EQ(ReadFile(file),
            "# Recorded in the cellbreak console: the commands that succeeded, as typed.\n"
            "set Lock2 4\n"  // the store as it was, then a fresh load of the scene
            "scene Menu\n"
            "press Play\n"
            "expect field Probe.count 2\n"
            "## the second part\n"
            "call Probe.Add 1\n"
            "press Play\n"
            "wait until field Probe.count 5 1\n"
            "frames 3  # the frames of: wait until field Probe.count 9 0.05\n");

  ScenarioOptions options;
  options.scenes = test::RunnerFixtureScenes();
  const ScenarioResult played = Scenario::Run(Script::Load(file), options);
  EXPECT_TRUE(played.passed) << played.output;
  EXPECT_EQ(played.commandsRun, 9u);
  EXPECT_EQ(played.frames, 1u + 3u + 3u);  // the load, a frame for each action, the kept frames
}

TEST_F(ConsoleTest, LeavingWritesTheRecordingAndScriptsRefuseTheCommand) {
  EXPECT_EQ(Play("scene Menu\nrecord " + file.string() + "\npress Play\n"), 0);
  EXPECT_EQ(ReadFile(file),
            "# Recorded in the cellbreak console: the commands that succeeded, as typed.\n"
            "scene Menu\n"
            "press Play\n");
  Play("record off\nrecord /nonexistent/dir/x.scn\n");
  EXPECT_NE(err.str().find("error: not recording"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("error: cannot write /nonexistent/dir/x.scn"), std::string::npos) << err.str();
  EXPECT_THROW(Script::Parse("record x.scn\n", "s.scn"), ScriptError);
}

}  // namespace
}  // namespace cb
