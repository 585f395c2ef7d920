// The built `cellbreak` program, run as CI and testers run it: exit codes,
// messages, parallel runs, reports, the store options and the console.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace cb {
namespace {

namespace fs = std::filesystem;

// The build list here holds two scenes, Menu and Broken. Loading Broken is a fault, while `expect
// scene Broken` with Menu loaded is an expectation that fails; the tests below use both.
const std::string kScenes = std::string(CELLBREAK_SOURCE_DIR) + "/tests/runner/fixtures/cli";

// Takes the path of the running test binary from Linux's /proc and goes up two steps, so the
// working directory does not matter: for build/tests/x the program is build/cellbreak.
fs::path Program() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "cellbreak"; }

struct ProgramRun {
  // -1 stands for a program that did not exit by itself, such as one killed by a signal. It cannot
  // be mistaken for a real exit code, which lies between 0 and 255.
  int exit = -1;
  std::string output;  // stdout and stderr
};

// Gives each test a directory of its own, writes input files into it and runs the built program
// through the shell. The directory is removed afterwards, so no test finds another's files there.
class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once and the test body is not run, but TearDown still is; `dir`
    // is then empty, which TearDown checks for.
    if (!fs::exists(Program())) GTEST_SKIP() << "the program is not built: " << Program();
    std::random_device rd;
    dir = fs::temp_directory_path() / ("cellbreak-main-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  // Writes one file below `dir` and returns its full path. The name may contain directories, but
  // these must exist already. The stream is a temporary that closes at the end of its statement,
  // so the text is complete before a program is started on it.
  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // Runs the program with `args` and collects stdout and stderr in one string. The arguments go to
  // the shell as they are, so a caller quotes what needs quoting. `input` is a printf format
  // inside single quotes: an escaped \n becomes a line end, and it must contain no single quote
  // and no stray percent sign.
  ProgramRun Cellbreak(const std::string& args, const std::string& input = "") {
    std::string command = "'" + Program().string() + "' " + args + " 2>&1";
    // Of a pipeline the shell returns the last command's status, so the exit code is the program's
    // and not printf's. Without input, /dev/null gives a reader the end of input at once instead
    // of the terminal.
    if (!input.empty()) command = "printf '" + input + "' | " + command;
    else command += " </dev/null";
    ProgramRun r;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }
  std::string Scenes() const { return "--scenes '" + kScenes + "'"; }

  fs::path dir;
};

TEST_F(MainTest, TheSameSeedPlaysTheSameEventsInTheSameOrder) {
  // A fist fight draws its punches from the random source.
  const std::string args =
      "run --fresh-store --trace --seed 7 '" + std::string(CELLBREAK_SOURCE_DIR) + "/scenarios/combat_fistfight.scn'";
  // Cuts the output at the last `PASS `, so that the closing result is not compared; without one,
  // rfind gives npos and the whole text is kept.
  auto events = [](const std::string& output) { return output.substr(0, output.rfind("PASS ")); };
  const ProgramRun first = Cellbreak(args);
  const ProgramRun second = Cellbreak(args);
  ASSERT_EQ(first.exit, 0) << first.output;
  // Two runs that print next to nothing would be equal as well, so a minimum of lines is asked
  // for.
  EXPECT_GT(std::count(first.output.begin(), first.output.end(), '\n'), 50);
  EXPECT_EQ(events(first.output), events(second.output));
}

// Runs one table of command lines. 0 means that all went well, 1 that a scenario failed while
// playing or had nothing to play, 2 that something could not be run as asked: a file that does not
// parse or cannot be read, an unknown scene or a bad option.
TEST_F(MainTest, ExitCodesSayWhatHappened) {
  const std::string pass = Write("pass.scn", "scene Menu\npress Play\nexpect scene Menu\n");
  const std::string fail = Write("fail.scn", "scene Menu\nexpect scene Broken\n");
  const std::string broken = Write("broken.scn", "scene Menu\njump\n");
  const std::string fault = Write("fault.scn", "scene Broken\n");
  fs::create_directories(dir / "nothing");
  const std::string empty = Write("empty.scn", "# nothing yet\n\n");
  const std::string unknownScene = Write("unknown.scn", "scene Menu\nwait until scene Manu 1\n");
  struct Case {
    std::string args;
    int exit;
    std::string output;
  };
  // When files end differently the higher code wins: the row that plays all of `dir` meets
  // fail.scn (1) and broken.scn (2) and expects 2.
  const Case cases[] = {
      {"run --fresh-store " + Scenes() + " " + pass, 0, "PASS " + pass},
      {"run --fresh-store " + Scenes() + " " + fail, 1, fail + ":2: expect scene Broken: found scene \"Menu\""},
      {"run --fresh-store " + Scenes() + " " + pass + " " + broken, 2, broken + ":2: unknown command 'jump'"},
      {"run " + Scenes() + " " + pass + " " + broken, 2, "PASS " + pass},  // the other files still play
      {"run " + Scenes() + " " + pass + " " + empty, 1, empty + ": the file has no commands to play"},
      {"run " + Scenes() + " " + dir.string(), 2, "does not parse"},  // fail.scn, broken.scn, ...
      {"run " + Scenes() + " " + (dir / "nothing").string(), 2, "no scenario files"},
      {"run " + Scenes() + " " + unknownScene, 2,
       unknownScene + ":2: no scene \"Manu\" in the build list (nearest: \"Menu\")"},
      {"run --fresh-store " + Scenes() + " " + fault, 1, "Broken.yaml"},
      {"run --fresh-store " + Scenes() + " " + (dir / "missing.scn").string(), 2, "cannot read"},
      {"run --fresh-store " + Scenes(), 2, "'run' needs at least one scenario file"},
      {"run --fresh-store --fps 0 " + Scenes() + " " + pass, 2, "--fps"},
      {"run --fresh-store --format xml " + Scenes() + " " + pass, 2, "--format"},
      {"run --fresh-store --bogus " + pass, 2, "--bogus"},
      {"run --fresh-store --scenes " + (dir / "none").string() + " " + pass, 2, "does not exist"},
      {"run --fresh-store -j 2 " + Scenes() + " " + pass + " " + fail, 1, "1 of 2 scenario files passed"},
      {"run -j 2 " + Scenes() + " " + pass + " " + fail, 1, "1 of 2 scenario files passed"},
      {"run -j 2 --store " + (dir / "s.db").string() + " " + Scenes() + " " + pass, 2, "-j and --store exclude"},
      {"--stats " + Scenes(), 2, "--stats is for 'cellbreak run'"},
      {"--help", 0, "usage: cellbreak"},
      {"--version", 0, "cellbreak "},
  };
  for (const Case& c : cases) {
    const ProgramRun r = Cellbreak(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << c.args << "\n" << r.output;
  }
}

TEST_F(MainTest, ADirectoryPlaysItsScenarioFilesInNameOrderAndAnEmptyRunIsAnError) {
  fs::create_directories(dir / "suite" / "b");
  fs::create_directories(dir / "quiet");
  Write("suite/b/two.scn", "scene Menu\n");
  Write("suite/a.scn", "scene Menu\n");
  // `jump` is no command, so the exit code 0 below also shows that a file without the .scn ending
  // is not read as a scenario.
  Write("suite/notes.txt", "jump\n");
  Write("quiet/only.scn", "# to be written\n");
  const ProgramRun r = Cellbreak("run " + Scenes() + " " + (dir / "suite").string());
  EXPECT_EQ(r.exit, 0) << r.output;
  const std::size_t a = r.output.find("PASS " + (dir / "suite" / "a.scn").string());
  const std::size_t b = r.output.find("PASS " + (dir / "suite" / "b" / "two.scn").string());
  ASSERT_NE(a, std::string::npos) << r.output;
  EXPECT_GT(b, a) << r.output;
  EXPECT_NE(r.output.find("2 of 2 scenario files passed"), std::string::npos) << r.output;
  // Nothing played at all is no pass, not even in the report.
  const std::string junit = (dir / "quiet.xml").string();
  // With another file that plays, an empty one gives exit code 1; here the whole run plays no
  // command, which gives 2, and the report still counts one failure.
  const ProgramRun quiet = Cellbreak("run --junit " + junit + " " + Scenes() + " " + (dir / "quiet").string());
  EXPECT_EQ(quiet.exit, 2) << quiet.output;
  EXPECT_NE(quiet.output.find("played no command"), std::string::npos) << quiet.output;
  std::stringstream xml;
  xml << std::ifstream(junit).rdbuf();
  EXPECT_NE(xml.str().find("failures=\"1\""), std::string::npos) << xml.str();
}

TEST_F(MainTest, AFileThatDoesNotParseIsAFailedCaseOfTheReport) {
  const std::string pass = Write("pass.scn", "scene Menu\n");
  const std::string broken = Write("broken.scn", "scene Menu\njump\n");
  const std::string junit = (dir / "report.xml").string();
  // The file that does not parse comes first, so the pass of the second shows that the run goes on
  // after it.
  const ProgramRun r = Cellbreak("run --junit " + junit + " " + Scenes() + " " + broken + " " + pass);
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_NE(r.output.find("PASS " + pass), std::string::npos) << r.output;
  std::stringstream xml;
  xml << std::ifstream(junit).rdbuf();
  EXPECT_NE(xml.str().find("<failure message=\"" + broken + ":2: unknown command &apos;jump&apos;"), std::string::npos)
      << xml.str();
}

TEST_F(MainTest, TheReportNamesEachCaseByItsPathAndPassesTheCommonSchema) {
  fs::create_directories(dir / "suite" / "prison");
  fs::create_directories(dir / "suite" / "second");
  Write("suite/prison/level.scn", "scene Menu\n");
  Write("suite/second/level.scn", "scene Menu\nexpect scene Broken\n");
  Write("suite/top.scn", "scene Menu\n");
  const std::string junit = (dir / "report.xml").string();
  const ProgramRun r = Cellbreak("run --junit " + junit + " " + Scenes() + " " + (dir / "suite").string());
  EXPECT_EQ(r.exit, 1) << r.output;
  std::stringstream xml;
  xml << std::ifstream(junit).rdbuf();
  const std::string report = xml.str();
  // Both level.scn files share a file name, so cases are named by the path below the directory
  // given on the command line: suite/prison/level.scn becomes prison/level.scn with class prison.
  // top.scn lies directly in that directory and takes its name, suite, as the class.
  for (const char* piece :
       {"<testcase name=\"prison/level.scn\" classname=\"prison\"",
        "<testcase name=\"second/level.scn\" classname=\"second\"", "<testcase name=\"top.scn\" classname=\"suite\"",
        " timestamp=\"", " hostname=\"", "<property name=\"file of top.scn\" value=\""})
    EXPECT_NE(report.find(piece), std::string::npos) << piece << "\n" << report;
  EXPECT_EQ(report.find(" file=\""), std::string::npos) << report;
  // The schema lives beside the checkout (a worktree's is one level further up).
  fs::path schema = fs::path(CELLBREAK_SOURCE_DIR) / ".." / "shared" / "schemas" / "junit-10.xsd";
  if (!fs::exists(schema))
    schema = fs::path(CELLBREAK_SOURCE_DIR) / ".." / ".." / "shared" / "schemas" / "junit-10.xsd";
  // `command -v` ends with a status other than 0 when xmllint is not installed. The checks above
  // have already run, so a skip here leaves out just the schema.
  if (!fs::exists(schema) || std::system("command -v xmllint >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no xmllint or no schema at " << schema;
  const std::string log = (dir / "xmllint.log").string();
  const std::string command = "xmllint --noout --schema '" + schema.string() + "' '" + junit + "' >'" + log + "' 2>&1";
  std::stringstream said;
  const int status = std::system(command.c_str());
  said << std::ifstream(log).rdbuf();
  EXPECT_EQ(status, 0) << command << "\n" << said.str();
}

// A skipped file is not played, and an expected failure that does fail counts as passed in the
// printed total: 1 of 2 passed, 1 skipped. The report counts differently, since both are entered
// there as skipped, with failures at 0.
TEST_F(MainTest, SkippedAndExpectedFailuresShowInTheReportAndAnUnexpectedPassFails) {
  const std::string skip = Write("skip.scn", "skip \"the range is not built yet\"\nscene Menu\n");
  const std::string xfail = Write("xfail.scn", "xfail \"the menu forgets\"\nscene Menu\nexpect scene Broken\n");
  const std::string xpass = Write("xpass.scn", "xfail \"the menu forgets\"\nscene Menu\n");
  const std::string junit = (dir / "report.xml").string();
  const ProgramRun r = Cellbreak("run --junit " + junit + " " + Scenes() + " " + skip + " " + xfail);
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("SKIP " + skip + " (the range is not built yet)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("XFAIL " + xfail), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("1 of 2 scenario files passed, 1 skipped"), std::string::npos) << r.output;
  std::stringstream xml;
  xml << std::ifstream(junit).rdbuf();
  for (const char* piece : {"failures=\"0\" errors=\"0\" skipped=\"2\"",
                            "<skipped type=\"skipped\" message=\"the range is not built yet\"/>",
                            "<skipped type=\"expected failure\" message=\"the menu forgets\">"})
    EXPECT_NE(xml.str().find(piece), std::string::npos) << piece << "\n" << xml.str();
  const ProgramRun passed = Cellbreak("run " + Scenes() + " " + xpass);
  EXPECT_EQ(passed.exit, 1) << passed.output;
  EXPECT_NE(passed.output.find(xpass + ": passed, but is marked xfail \"the menu forgets\""), std::string::npos)
      << passed.output;
}

TEST_F(MainTest, ATraceFilterPrintsOnlyTheKindsAskedFor) {
  const std::string file = Write("t.scn", "scene Menu\nset Lock2 4\npress Play\n");
  const ProgramRun r = Cellbreak("run --trace-filter store " + Scenes() + " " + file);
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("store Lock2 = 4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("> press Play"), std::string::npos) << r.output;
  // Events are printed with a bracket before the kind, commands after `> `. The search includes
  // the bracket, so the echoed `scene Menu` command is not taken for a scene event.
  EXPECT_EQ(r.output.find("] scene Menu"), std::string::npos) << r.output;
  const ProgramRun both = Cellbreak("run --trace-filter store,scene " + Scenes() + " " + file);
  EXPECT_NE(both.output.find("] scene Menu"), std::string::npos) << both.output;
  const ProgramRun bad = Cellbreak("run --trace-filter store,colour " + Scenes() + " " + file);
  EXPECT_EQ(bad.exit, 2);
  EXPECT_NE(bad.output.find("no kind 'colour' (kinds, between commas: scene, store, show"), std::string::npos)
      << bad.output;
}

TEST_F(MainTest, EveryFileOfARunStartsFromAnEmptyStoreUnlessOneIsGiven) {
  const std::string writes = Write("writes.scn", "scene Menu\nset Coins 5\n");
  const std::string reads = Write("reads.scn", "scene Menu\nexpect store Coins 0\n");
  const std::string store = (dir / "given.db").string();
  // writes.scn comes first and sets Coins to 5, so the pass of reads.scn, which expects 0, shows
  // that nothing carries over from file to file.
  EXPECT_EQ(Cellbreak("run " + Scenes() + " " + writes + " " + reads).exit, 0);
  EXPECT_EQ(Cellbreak("run --fresh-store " + Scenes() + " " + writes + " " + reads).exit, 0);
  // The default store of the console is not what a run plays on.
  EXPECT_EQ(Cellbreak("run --store " + store + " " + Scenes() + " " + writes).exit, 0);
  // A second process on the same store file finds the 5 that the first left there, so the
  // expectation of 0 now fails.
  const ProgramRun shared = Cellbreak("run --store " + store + " " + Scenes() + " " + reads);
  EXPECT_EQ(shared.exit, 1) << shared.output;
  EXPECT_NE(shared.output.find("found Coins = 5"), std::string::npos) << shared.output;
}

TEST_F(MainTest, ParallelRunsPrintInFileOrderAndWriteAJUnitReport) {
  std::string files;
  // File i waits 6 - i seconds, from 6 for s0 down to 1 for s5, so with four workers later files
  // have less to play and may finish first. s3 alone expects the wrong scene.
  for (int i = 0; i < 6; ++i)
    files += " " + Write("s" + std::to_string(i) + ".scn", "scene Menu\nwait " + std::to_string(6 - i) +
                                                               "\nexpect scene " + (i == 3 ? "Broken" : "Menu") + "\n");
  const std::string junit = (dir / "report.xml").string();
  const ProgramRun r = Cellbreak("run --fresh-store -j 4 --junit " + junit + " " + Scenes() + files);
  EXPECT_EQ(r.exit, 1) << r.output;
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    // Each search starts where the previous name was found, so the names have to appear in rising
    // order.
    const std::size_t next = r.output.find("s" + std::to_string(i) + ".scn", at);
    ASSERT_NE(next, std::string::npos) << r.output;
    at = next;
  }
  std::ifstream in(junit);
  std::stringstream xml;
  xml << in.rdbuf();
  const std::string report = xml.str();
  EXPECT_NE(report.find("<testsuite name=\"scenarios\" tests=\"6\" failures=\"1\""), std::string::npos) << report;
  EXPECT_NE(report.find("<testcase name=\"s3.scn\" classname=\"" + dir.filename().string() + "\""), std::string::npos)
      << report;
  EXPECT_NE(report.find("<failure message=\"" + (dir / "s3.scn").string() +
                        ":3: expect scene Broken: found scene &quot;Menu&quot;\""),
            std::string::npos)
      << report;
}

TEST_F(MainTest, TheClockOptionFixesTheTimeTheGameSeesAndRunsDefaultToAFixedOne) {
  fs::create_directories(dir / "scenes");
  // A scene directory made for this test: build.yaml lists the scene, and its one object carries
  // both a Text and the component that writes the time, which points back at that same object.
  std::ofstream(dir / "scenes" / "build.yaml") << "scenes:\n  - {name: Clock, file: Clock.yaml}\n";
  std::ofstream(dir / "scenes" / "Clock.yaml") << "objects:\n  - name: Time\n    components:\n      - {class: Text}\n"
                                                  "      - {class: originaltime, timeobj: /Time}\n";
  const std::string scenes = " --scenes '" + (dir / "scenes").string() + "' ";
  const std::string afternoon = Write("afternoon.scn", "scene Clock\nexpect text /Time \"03:07 PM\"\n");
  const std::string fixed = Write("fixed.scn", "scene Clock\nexpect text /Time \"10:00 AM\"\n");
  // 15:07 shows as 03:07 PM. Without the option the scene shows 10:00 AM whatever the machine's
  // clock says, and hour 25 is refused as a bad option.
  const ProgramRun given = Cellbreak("run --fresh-store --clock 2026-12-23T15:07" + scenes + afternoon);
  EXPECT_EQ(given.exit, 0) << given.output;
  const ProgramRun byDefault = Cellbreak("run --fresh-store" + scenes + fixed);
  EXPECT_EQ(byDefault.exit, 0) << byDefault.output;
  const ProgramRun bad = Cellbreak("run --fresh-store --clock 2026-12-23T25:07" + scenes + fixed);
  EXPECT_EQ(bad.exit, 2) << bad.output;
  EXPECT_NE(bad.output.find("--clock"), std::string::npos) << bad.output;
}

TEST_F(MainTest, AFailedFileLeavesTheDrawingOfItsFailureAndTheReportAttachesIt) {
  const std::string passing = Write("good.scn", "scene Menu\nexpect scene Menu\n");
  const std::string failing = Write("bad.scn", "scene Menu\nset Lock2 4\nwait 1\nexpect scene Broken\n");
  const fs::path snaps = dir / "snaps" / "new";  // made when missing
  const std::string junit = (dir / "report.xml").string();
  const ProgramRun r = Cellbreak("run --fresh-store -j 2 --snapshots '" + snaps.string() + "' --junit " + junit + " " +
                                 Scenes() + " " + passing + " " + failing);
  EXPECT_EQ(r.exit, 1) << r.output;
  // Named after the file (its path from the working directory) and the line.
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(snaps)) written.push_back(entry.path());
  // Two files were played but one drawing is expected, since a pass leaves none.
  ASSERT_EQ(written.size(), 1u) << r.output;
  const std::string name = written[0].filename().string();
  EXPECT_TRUE(name.ends_with("bad.scn-4.svg")) << name;
  std::ifstream svgIn(written[0]);
  std::stringstream svg;
  svg << svgIn.rdbuf();
  EXPECT_NE(svg.str().find("data-scene=\"Menu\""), std::string::npos);
  EXPECT_NE(svg.str().find("data-key=\"Lock2\" data-value=\"4\""), std::string::npos);
  EXPECT_NE(svg.str().find("data-time=\"1.0"), std::string::npos);  // at the failure, after the wait
  EXPECT_NE(r.output.find("snapshot " + written[0].string()), std::string::npos) << r.output;

  std::ifstream in(junit);
  std::stringstream xml;
  xml << in.rdbuf();
  const std::string report = xml.str();
  EXPECT_NE(report.find("[[ATTACHMENT|" + written[0].string() + "]]\n</system-out>"), std::string::npos) << report;
  // The attachment marker contains one bar and nothing else in the report does, so the number of
  // bars is the number of attachments.
  EXPECT_EQ(std::count(report.begin(), report.end(), '|'), 1);  // the passing case has none

  EXPECT_EQ(Cellbreak("--snapshots " + snaps.string() + " " + Scenes()).exit, 2);  // only for 'run'
  const std::string blocker = Write("file", "");
  // A plain file stands where the directory should be, so no drawing could be put there and the
  // run ends with 2 rather than the scenario's 1.
  EXPECT_EQ(Cellbreak("run --fresh-store --snapshots " + blocker + " " + Scenes() + " " + failing).exit, 2);
}

TEST_F(MainTest, TheStoreOptionKeepsProgressAndRefusesAFileThatIsNoStore) {
  const std::string store = (dir / "progress.db").string();
  EXPECT_EQ(Cellbreak("run --store " + store + " " + Scenes() + " " + Write("a.scn", "set Lock2 7\n")).exit, 0);
  EXPECT_EQ(Cellbreak("run --store " + store + " " + Scenes() + " " + Write("b.scn", "expect store Lock2 7\n")).exit,
            0);

  const std::string text = Write("notes.txt", "not a database\n");
  const ProgramRun r = Cellbreak("run --store " + text + " " + Scenes() + " " + Write("c.scn", "set Lock2 1\n"));
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_NE(r.output.find("notes.txt"), std::string::npos) << r.output;
  // The refused file must be left as it was, not turned into a database.
  std::ifstream in(text);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "not a database\n");
}

// With a file-size limit (as a shell's ulimit -f sets) the store's log soon cannot
// grow: the run fails at that write with a message and prints what it did before.
TEST_F(MainTest, AStoreWriteBeyondTheFileSizeLimitFailsTheRunAndKeepsItsTrace) {
  std::string script;
  // A hundred separate writes make the store outgrow the limit partway, after K0 has been written
  // and traced.
  for (int i = 0; i < 100; ++i) script += "set --any K" + std::to_string(i) + " " + std::to_string(i) + "\n";
  const std::string file = Write("writes.scn", script);
  const std::string store = (dir / "progress.db").string();
  const std::string program = Program().string();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // Forked by hand instead of through Cellbreak(), because the limit has to be set between fork
  // and exec: it then survives the exec and holds for the child, while the test itself can still
  // write.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    // Soft and hard limit alike: 65536 bytes for any one file the child writes.
    const rlimit limit{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::execl(program.c_str(), program.c_str(), "run", "--trace", "--store", store.c_str(), "--scenes", kScenes.c_str(),
            file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string output;
  char buffer[4096];
  // The parent has closed its own writing end, so read returns 0 once the child is gone; with it
  // open the loop would wait forever.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // By default a write beyond the limit raises SIGXFSZ, which kills the process. A normal exit
  // shows that the program got past that signal and could report the failed write; an exit code of
  // 127 would mean that exec failed.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << "\n" << output;
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  // K0 was stored before the limit was reached, so its trace has to be there in spite of the
  // failure.
  EXPECT_NE(output.find("store K0 = 0"), std::string::npos) << output;
  EXPECT_NE(output.find("cannot be written: the file-size limit is reached"), std::string::npos) << output;
  EXPECT_NE(output.find("FAIL "), std::string::npos) << output;
}

TEST_F(MainTest, JsonLinesOutputIsOneObjectALine) {
  const ProgramRun r = Cellbreak("run --fresh-store --trace --format jsonl " + Scenes() + " " +
                                 Write("j.scn", "scene Menu\nstore\ntree\nbuttons\nhelp\nexpect scene Broken\n"));
  EXPECT_EQ(r.exit, 1);
  std::istringstream lines(r.output);
  std::string line;
  int count = 0;
  // stderr is in the same output, so a stray plain message would break the rule as well.
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.front(), '{') << line;
    EXPECT_EQ(line.back(), '}') << line;
  }
  EXPECT_GE(count, 4);
  EXPECT_NE(r.output.find("\"kind\":\"output\",\"text\":\"(the store is empty)\""), std::string::npos)
      << "what inspection prints is wrapped too";
  EXPECT_NE(r.output.find("\"kind\":\"failure\""), std::string::npos);
  EXPECT_NE(r.output.find("\"kind\":\"result\",\"passed\":false"), std::string::npos);
  // Events carry their parts as fields of their own.
  const ProgramRun events = Cellbreak("run --trace --format jsonl " + Scenes() + " " +
                                      Write("e.scn", "scene Menu\nset Lock2 4\nset --any \"Odd key\" -3\n"));
  EXPECT_EQ(events.exit, 0) << events.output;
  for (const char* piece : {"\"kind\":\"scene\",\"text\":\"Menu\",\"scene\":\"Menu\"}",
                            "\"kind\":\"store\",\"text\":\"Lock2 = 4\",\"key\":\"Lock2\",\"value\":4}",
                            "\"key\":\"Odd key\",\"value\":-3}", "\"kind\":\"result\",\"passed\":true"})
    EXPECT_NE(events.output.find(piece), std::string::npos) << piece << "\n" << events.output;
}

TEST_F(MainTest, StatsTellWhereEachFilesWallTimeWent) {
  // The same fight twice in one run: a scene is read once a run, so the first file
  // pays for reading it and the second does not.
  const std::string fight = "'" + std::string(CELLBREAK_SOURCE_DIR) + "/scenarios/combat_fistfight.scn'";
  const ProgramRun text = Cellbreak("run --stats " + fight + " " + fight);
  ASSERT_EQ(text.exit, 0) << text.output;
  // Groups 1 to 5 are the file, frames, simulated seconds, wall seconds and the rate; 6 to 9 are
  // the shares in percent.
  const std::regex line(
      R"(STATS (\S+): (\d+) frames, ([\d.]+) s simulated in ([\d.]+) s wall, (\d+) simulated s per real s; )"
      R"(parse ([\d.]+)%, physics ([\d.]+)%, hooks ([\d.]+)%, other ([\d.]+)%)");
  int files = 0;
  for (auto it = std::sregex_iterator(text.output.begin(), text.output.end(), line); it != std::sregex_iterator();
       ++it, ++files) {
    const std::smatch& m = *it;
    const double frames = std::stod(m[2]), simulated = std::stod(m[3]), wall = std::stod(m[4]);
    const double rate = std::stod(m[5]), parse = std::stod(m[6]), physics = std::stod(m[7]);
    const double hooks = std::stod(m[8]), other = std::stod(m[9]);
    EXPECT_NEAR(frames / 60.0, simulated, 0.1) << m[0];  // frames at the default 60 a second
    ASSERT_GT(wall, 0.0) << m[0];
    // The figures are printed rounded (simulated to a tenth, wall to a millisecond,
    // the rate to a whole): the rate lies within what they allow.
    EXPECT_GE(rate, (simulated - 0.05) / (wall + 0.0005) - 1) << m[0];
    // At half a millisecond or less the divisor below would be zero or negative, so there is no
    // upper bound to check.
    if (wall > 0.0005) {
      EXPECT_LE(rate, (simulated + 0.05) / (wall - 0.0005) + 1) << m[0];
    }
    EXPECT_NEAR(parse + physics + hooks + other, 100.0, 0.3) << m[0];
    EXPECT_GT(physics, 0.0) << m[0];  // the fighters' bodies and hit boxes
    EXPECT_GT(hooks, 0.0) << m[0];
    // The first file has to read the scene; the share of the second may round to zero.
    if (files == 0) {
      EXPECT_GT(parse, 0.0) << m[0];
    }
  }
  // The count also catches a changed format: if the pattern matched nothing, the loop would check
  // nothing and still pass.
  EXPECT_EQ(files, 2) << text.output;
  EXPECT_EQ(Cellbreak("run " + fight).output.find("STATS"), std::string::npos) << "only when asked for";

  // In JSON lines: a stats record after each result, in seconds and shares.
  const ProgramRun json = Cellbreak("run --stats --format jsonl " + fight + " " + fight);
  ASSERT_EQ(json.exit, 0) << json.output;
  // Group 1 is the frame count, 2 the real seconds, 3 to 6 the seconds of each part and 7 to 10
  // their shares of 1.
  const std::regex record(
      R"re(\{"file":"[^"]+","kind":"stats","frames":(\d+),"simulated":[\d.]+,"real":([\d.]+),"simulated_per_real":[\d.]+,)re"
      R"re("parse":([\d.]+),"physics":([\d.]+),"hooks":([\d.]+),"other":([\d.]+),"parse_share":([\d.]+),)re"
      R"re("physics_share":([\d.]+),"hooks_share":([\d.]+),"other_share":([\d.]+)\})re");
  const std::regex result(R"re("kind":"result".*"frames":(\d+))re");
  std::vector<double> reads;
  std::istringstream lines(json.output);
  std::string frames;  // of the last result record
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    // Keeps the frame count of the latest result, so that the stats record after it can be matched
    // to the same file.
    if (std::regex_search(l, m, result)) frames = m[1];
    // regex_match wants the entire line to fit, so an added or missing field makes the record
    // count as absent and fails the count of two below.
    if (!std::regex_match(l, m, record)) continue;
    EXPECT_EQ(m[1].str(), frames) << "the stats follow their file's result\n" << l;
    const double real = std::stod(m[2]);
    double seconds = 0, shares = 0;
    for (int i = 3; i <= 6; ++i) seconds += std::stod(m[i]);
    for (int i = 7; i <= 10; ++i) shares += std::stod(m[i]);
    EXPECT_NEAR(seconds, real, 1e-5) << l;
    EXPECT_NEAR(shares, 1.0, 0.001) << l;
    reads.push_back(std::stod(m[3]));
  }
  ASSERT_EQ(reads.size(), 2u) << json.output;
  EXPECT_LT(reads[1], reads[0]) << "the second file finds the scene read";
}

TEST_F(MainTest, ServePrintsItsAddressWithTheTokenAndWarnsOfAnotherBind) {
  // The server runs until stopped: `timeout` ends it once it has spoken.
  auto serve = [&](const std::string& args) {
    // Port 0 lets the system choose a free port, so the checks below stop at the colon. `timeout`
    // ends a server that is still running after two seconds, and the reading lasts until then.
    const std::string command =
        "timeout 2 '" + Program().string() + "' serve --port 0 " + args + " " + Scenes() + " 2>&1 </dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
  };
  const std::string local = serve("");
  EXPECT_NE(local.find("cellbreak serve: open http://127.0.0.1:"), std::string::npos) << local;
  EXPECT_NE(local.find("/?token="), std::string::npos) << local;
  EXPECT_EQ(local.find("warning"), std::string::npos) << local;
  const std::string other = serve("--bind 127.0.0.2");
  EXPECT_NE(other.find("warning: listening beyond this machine"), std::string::npos) << other;
  EXPECT_NE(other.find("open http://127.0.0.2:"), std::string::npos) << other;
  // Both calls are refused at the start and end by themselves, so they need no timeout; 70000 is
  // above the highest port, 65535.
  EXPECT_EQ(Cellbreak("serve --fresh-store " + Scenes()).exit, 2);
  EXPECT_EQ(Cellbreak("serve --port 70000 " + Scenes()).exit, 2);
}

TEST_F(MainTest, TheConsoleReadsCommandsLineByLine) {
  // The doubled backslashes reach printf as \n. History numbers start at 1, so !3 plays `expect
  // scene Menu` again.
  const ProgramRun r =
      Cellbreak("play --fresh-store " + Scenes(), "scene Menu\\nbuttons\\nexpect scene Menu\\nhistory\\n!3\\nquit\\n");
  EXPECT_EQ(r.exit, 0) << r.output;
  // The missing start scene is reported but does not count against the exit code, which is 0.
  EXPECT_NE(r.output.find("no scene \"Startkyn\""), std::string::npos) << r.output;  // where the console starts
  EXPECT_NE(r.output.find("/Canvas/Play: Button.Press on /Canvas/Hidden"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("   3  expect scene Menu\n"), std::string::npos) << r.output;
  // Here no scene was loaded, so the expectation fails, and a failed command makes the console
  // exit with 1.
  const ProgramRun failed = Cellbreak("play --fresh-store " + Scenes(), "expect scene Menu\\n");
  EXPECT_EQ(failed.exit, 1);
  EXPECT_NE(failed.output.find("error: failed: found no scene loaded"), std::string::npos) << failed.output;
  // A passing expectation says so through a pipe too.
  EXPECT_NE(r.output.find("ok\n"), std::string::npos) << r.output;
}

TEST_F(MainTest, AConsoleRecordingPlaysBackWithRunAndTabsThroughAPipeAreBlanks) {
  const std::string file = (dir / "recorded.scn").string();
  // No `record off` is sent: the end of the input closes the recording and writes the file. The
  // tab after `press` has to separate words like a blank.
  const ProgramRun console =
      Cellbreak("play --fresh-store " + Scenes(),
                "scene Menu\\nrecord " + file + "\\npress\\t/Canvas/Play\\nexpect scene Broken\\nexpect scene Menu\\n");
  EXPECT_EQ(console.exit, 1) << console.output;  // the failed expectation, left out of the file
  EXPECT_NE(console.output.find("wrote " + file + " (2 commands)"), std::string::npos) << console.output;
  const ProgramRun played = Cellbreak("run " + Scenes() + " " + file);
  EXPECT_EQ(played.exit, 0) << played.output;
  // Two commands were recorded, yet three are played: the recording begins with a load of the
  // scene that was open when it started.
  EXPECT_NE(played.output.find("PASS " + file + " (3 of 3 commands"), std::string::npos) << played.output;
}

TEST_F(MainTest, CoverageWritesItsFileAndPrintsTheSummary) {
  const std::string file = Write("c.scn", "scene Menu\nwatch /Canvas/Play Button.interactable\npress Play\n");
  const std::string json = (dir / "coverage.json").string();
  const ProgramRun r = Cellbreak("run --trace-filter watch --coverage " + json + " " + Scenes() + " " + file);
  EXPECT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("watch /Canvas/Play Button.interactable = true"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("coverage:\n"
                          "  scenes loaded: 1 of 2: Menu (1)\n"
                          "    never loaded: Broken\n"
                          "  prison campaign: 0 of 35 levels played (not played: 0, 1, 2,"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("  buttons: 1 of 1 offered pressed\n    Menu: 1 of 1\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("  named methods: 1 of 1 called\n    Button: 1 of 1\n"), std::string::npos) << r.output;
  std::ifstream in(json);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\"scenes\": {\"loaded\": {\"Menu\": 1}, \"not_loaded\": [\"Broken\"]}"), std::string::npos)
      << text.str();
  // `press Play` gives the button's bare name, but the report counts it under its full path,
  // /Canvas/Play.
  EXPECT_NE(text.str().find("\"Menu\": {\"offered\": [\"/Canvas/Play\"], \"pressed\": [\"/Canvas/Play\"], "
                            "\"not_pressed\": []}"),
            std::string::npos)
      << text.str();
  EXPECT_EQ(Cellbreak("play --coverage x.json " + Scenes()).exit, 2);

  // A level manager's scene counts the level in the store as played.
  const std::string level = Write("level.scn", "set MyCurrentLevel_First 3\nscene GamePlaykyn\n");
  const ProgramRun played =
      Cellbreak("run --coverage " + json + " --scenes '" + std::string(CELLBREAK_SOURCE_DIR) + "/scenes' " + level);
  EXPECT_EQ(played.exit, 0) << played.output;
  EXPECT_NE(played.output.find("  prison campaign: 1 of 35 levels played (not played: 0, 1, 2, 4, 5,"),
            std::string::npos)
      << played.output;
}

}  // namespace
}  // namespace cb
