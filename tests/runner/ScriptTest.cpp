/*
 * Feeds lines and short scripts in the runner's text language to its parser and compares the
 * structures or error messages that come back; no command is carried out. The tests build up from
 * splitting a line into arguments, through parsing one command, to reading a whole script with its
 * line numbers and its skip and xfail heads. Class, method and field names are resolved while a
 * line is parsed, so the fixture registers its probe class before each test. Scene and input names
 * are checked only while a scope object holding the known names is alive, and the tests cover both
 * states for input names.
 */
#include "runner/Script.h"

#include <gtest/gtest.h>

#include "Probe.h"

namespace cb {
namespace {

// Tests that name Probe depend on this fixture: parsing looks the class up at once, so without the
// registration a line such as "tap Probe.Add 3" would be refused as naming an unknown class.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { test::RunnerFixtureScenes(); }  // registers Probe
};

// One line and the arguments expected from it, in order. An empty list means the line holds
// nothing to run, which differs from a list with one empty argument, as written by "".
struct SplitCase {
  std::string line;
  std::vector<std::string> args;
};

TEST_F(ScriptTest, SplitsOnBlanksAndKeepsQuotedBlanks) {
  const SplitCase cases[] = {
      {"press /Canvas/Play", {"press", "/Canvas/Play"}},
      {"  press\t /Canvas/Play  ", {"press", "/Canvas/Play"}},
      {"press \"/Canvas/Level 3 (locked)\"", {"press", "/Canvas/Level 3 (locked)"}},
      {"expect text Label \"\"", {"expect", "text", "Label", ""}},
      {"press /Canvas/Play # a comment", {"press", "/Canvas/Play"}},
      {"# only a comment", {}},
      {"expect text Label \"a # is text here\"", {"expect", "text", "Label", "a # is text here"}},
      {"expect text Label \"say \\\"hi\\\" \\\\ back\"", {"expect", "text", "Label", "say \"hi\" \\ back"}},
      {"press /Canvas/\"Level 3 (locked)\"", {"press", "/Canvas/Level 3 (locked)"}},
      {"expect log a\\b", {"expect", "log", "a\\b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitArguments(c.line), c.args) << c.line;
}

// The open quote must not simply run to the end of the line, or a forgotten quote would quietly
// become part of an object name.
TEST_F(ScriptTest, AnUnclosedQuoteIsAnError) { EXPECT_THROW(SplitArguments("press \"/Canvas/Play"), ScriptError); }

TEST_F(ScriptTest, QuotedArgumentsReadBack) {
  // Each text needs its own protection: a blank would split it, a # would cut it off, and a quote
  // or backslash would be read as syntax. The empty text must come back as one empty argument, not
  // as none.
  for (std::string arg : {"plain", "two words", "", "quote\"inside", "back\\slash", "hash#tag"})
    EXPECT_EQ(SplitArguments(QuoteArgument(arg)), std::vector<std::string>{arg}) << arg;
}

// The command's arguments, which must be of that verb's struct.
template <class T>
const T& Body(const Command& c) {
  // EXPECT_NE records a failure but does not stop the test, so a command of the wrong type falls
  // back to this default value instead of a null dereference. It is static because the function
  // returns a reference, which must outlive the call.
  static const T none{};
  const T* body = c.As<T>();
  EXPECT_NE(body, nullptr) << c.text;
  return body ? *body : none;
}

TEST_F(ScriptTest, ParsesEachCommand) {
  // The result is dereferenced without a check, so each line passed here must hold a command. The
  // 7 is an arbitrary line number that the command has to carry along.
  auto parse = [](std::string_view line) { return *ParseCommand(line, 7); };
  Command c = parse("scene \"Main_Menukyn\"");
  EXPECT_EQ(Body<cmd::Scene>(c).name, "Main_Menukyn");
  EXPECT_EQ(c.line, 7);

  c = parse("tap Probe.Add 3");
  EXPECT_EQ(Body<cmd::Tap>(c).method->name, "Add");
  EXPECT_EQ(std::get<int>(Body<cmd::Tap>(c).arg), 3);

  c = parse("tap Probe.Bump");
  EXPECT_EQ(Body<cmd::Tap>(c).arg.index(), 0u);  // a method without an argument is called without one

  c = parse("call Probe.Bump");
  EXPECT_TRUE(Body<cmd::Call>(c).object.empty());
  EXPECT_EQ(Body<cmd::Call>(c).method->name, "Bump");
  // With two names the first is the object and the second the method; with one, as above, the
  // object stays empty. The object may itself be a reference through a field, and is kept as
  // written.
  c = parse("call @Probe.peer Probe.Add 5");
  EXPECT_EQ(Body<cmd::Call>(c).object, "@Probe.peer");
  EXPECT_EQ(std::get<int>(Body<cmd::Call>(c).arg), 5);

  c = parse("wait 1.5");
  EXPECT_DOUBLE_EQ(Body<cmd::Wait>(c).seconds, 1.5);
  c = parse("wait 10000000");  // the longest wait there is
  EXPECT_DOUBLE_EQ(Body<cmd::Wait>(c).seconds, kMaxWaitSeconds);
  c = parse("wait 0");
  EXPECT_DOUBLE_EQ(Body<cmd::Wait>(c).seconds, 0);

  c = parse("wait until store Lock2 3");
  EXPECT_EQ(Body<cmd::WaitUntil>(c).condition.kind, ConditionKind::Store);
  EXPECT_EQ(Body<cmd::WaitUntil>(c).condition.value, 3);
  EXPECT_DOUBLE_EQ(Body<cmd::WaitUntil>(c).limit, 60);  // the value is the condition's, the limit the default
  // The "not" is stored as a flag beside the condition rather than as a kind of its own. The
  // trailing 2.5 is left for the limit because "shown" takes just an object.
  c = parse("wait until not shown /Canvas/Panel 2.5");
  EXPECT_TRUE(Body<cmd::WaitUntil>(c).condition.negate);
  EXPECT_DOUBLE_EQ(Body<cmd::WaitUntil>(c).limit, 2.5);
  // The maximum itself is accepted, here in exponent form: 1e7 is 10000000. Anything above it is
  // refused, as the error cases below show.
  c = parse("wait until shown /Canvas/Panel 1e7");
  EXPECT_DOUBLE_EQ(Body<cmd::WaitUntil>(c).limit, kMaxWaitSeconds);

  c = parse("frames 12");
  EXPECT_EQ(Body<cmd::Frames>(c).count, 12);

  // Score is not a key the game uses, so without --any these lines would be refused. The option
  // must not end up in the key or shift the value.
  EXPECT_EQ(Body<cmd::Set>(parse("set --any Score 3")).key, "Score");
  EXPECT_EQ(Body<cmd::Expect>(parse("expect store --any Score 3")).condition.text, "Score");
  EXPECT_EQ(Body<cmd::Expect>(parse("expect store --any Score 3")).condition.value, 3);
  // A leading minus makes a negative value, not an option.
  c = parse("set MyMode -1");
  EXPECT_EQ(Body<cmd::Set>(c).key, "MyMode");
  EXPECT_EQ(Body<cmd::Set>(c).value, -1);

  c = parse("input button Fire down");
  EXPECT_EQ(Body<cmd::InputButton>(c).name, "Fire");
  EXPECT_TRUE(Body<cmd::InputButton>(c).down);
  c = parse("input axis Horizontal -0.5");
  EXPECT_EQ(Body<cmd::InputAxis>(c).name, "Horizontal");
  EXPECT_FLOAT_EQ(Body<cmd::InputAxis>(c).value, -0.5f);
  const std::pair<const char*, cmd::PointerAction> pointers[] = {
      {"down", cmd::PointerAction::Down}, {"held", cmd::PointerAction::Held}, {"up", cmd::PointerAction::Up}};
  for (const auto& [word, action] : pointers) {
    c = parse(std::string("input pointer 10 20 ") + word);
    EXPECT_EQ(Body<cmd::InputPointer>(c).action, action) << word;
    EXPECT_FLOAT_EQ(Body<cmd::InputPointer>(c).x, 10);
    EXPECT_FLOAT_EQ(Body<cmd::InputPointer>(c).y, 20);
  }

  c = parse("enter /Goal");
  EXPECT_EQ(Body<cmd::Enter>(c).volume, "/Goal");
  EXPECT_TRUE(Body<cmd::Enter>(c).who.empty());
  c = parse("move Player /Spawn");
  EXPECT_EQ(Body<cmd::Move>(c).object, "Player");
  EXPECT_EQ(Body<cmd::Move>(c).target, "/Spawn");
  c = parse("hurt 25");
  EXPECT_DOUBLE_EQ(Body<cmd::Hurt>(c).damage, 25);
  c = parse("kill /Enemies/Guard");
  EXPECT_EQ(Body<cmd::Kill>(c).object, "/Enemies/Guard");

  // Two "not"s cancel out, so the flag ends up false. The expected value stays the text "3" and is
  // not turned into a number at this point.
  c = parse("expect not not field Probe.count 3");
  EXPECT_FALSE(Body<cmd::Expect>(c).condition.negate);
  EXPECT_EQ(Body<cmd::Expect>(c).condition.field->name, "count");
  EXPECT_EQ(Body<cmd::Expect>(c).condition.text, "3");
  c = parse("expect field /Other Probe.label other");
  EXPECT_EQ(Body<cmd::Expect>(c).condition.object, "/Other");
  c = parse("expect field Probe.Adds 1");  // a class-wide value
  // There is no field description to point at for a class-wide value, so the pointer is null and
  // the full name, class included, is kept instead. Code that uses the condition has to check for
  // null first.
  EXPECT_EQ(Body<cmd::Expect>(c).condition.field, nullptr);
  EXPECT_EQ(Body<cmd::Expect>(c).condition.fieldName, "Probe.Adds");
  c = parse("expect fill /Bar 0.25");
  EXPECT_DOUBLE_EQ(Body<cmd::Expect>(c).condition.number, 0.25);

  EXPECT_EQ(Body<cmd::Help>(parse("help expect")).topic, "expect");
  EXPECT_EQ(Body<cmd::Tree>(parse("tree /Canvas")).object, "/Canvas");
  EXPECT_TRUE(Body<cmd::Tree>(parse("tree")).object.empty());
  EXPECT_EQ(Body<cmd::Show>(parse("show Play")).object, "Play");
  EXPECT_TRUE(Body<cmd::Trace>(parse("trace on")).on);
  EXPECT_FALSE(Body<cmd::Trace>(parse("trace off")).on);
  EXPECT_TRUE(parse("store").Is<cmd::Store>());
  EXPECT_TRUE(parse("buttons").Is<cmd::Buttons>());
  // "exit" is another word for the command that ends the console, so both words share one type.
  EXPECT_TRUE(parse("exit").Is<cmd::Quit>());

  // The $ before a template name is dropped and "at" is read in either case. A written position
  // fills `point`; an object, as in the next command, fills `placement` and leaves `point` empty,
  // which tells the two forms apart.
  c = parse("spawn $Recruit AT [1,2.5,-3]");
  EXPECT_EQ(Body<cmd::Spawn>(c).name, "Recruit");
  EXPECT_EQ(Body<cmd::Spawn>(c).point, (std::vector<double>{1, 2.5, -3}));
  c = parse("spawn Recruit at /Goal");
  EXPECT_EQ(Body<cmd::Spawn>(c).placement, "/Goal");
  EXPECT_TRUE(Body<cmd::Spawn>(c).point.empty());

  // The ## marker and the blank after it are removed. A note is a command with text, unlike a #
  // comment, which yields nothing.
  c = parse("## Stage 2: the menu");
  EXPECT_TRUE(c.Is<cmd::Note>());
  EXPECT_EQ(c.text, "Stage 2: the menu");
}

TEST_F(ScriptTest, EachCommandHasItsKind) {
  // The kind depends on the whole command, not just its first word: "wait 1" is an action, while
  // "wait until" tests a condition and so counts as a check.
  const std::pair<const char*, VerbKind> cases[] = {
      {"press Play", VerbKind::Action},
      {"wait 1", VerbKind::Action},
      {"expect scene Menu", VerbKind::Check},
      {"wait until scene Menu", VerbKind::Check},
      {"tree", VerbKind::Inspection},
      {"help", VerbKind::Inspection},
      {"buttons", VerbKind::Inspection},
      {"history", VerbKind::Console},
      {"quit", VerbKind::Console},
  };
  for (const auto& [line, kind] : cases) EXPECT_EQ(ParseCommand(line, 1)->Kind(), kind) << line;
}

// Shared by tables that use it differently: the big table of errors expects each line to be
// refused, while the name checks let an empty message stand for a line that parses.
struct ErrorCase {
  std::string line;
  std::string message;  // a part of the error
};

// A line whose case names no message parses; any other is refused with that message.
void ExpectParsesOrIsRefused(const ErrorCase& c) {
  try {
    ParseCommand(c.line, 2);
    // Reached only when nothing was thrown, so a case that expected an error fails here.
    EXPECT_EQ(c.message, "") << c.line;
  } catch (const ScriptError& e) {
    // This check is needed beside the next one: searching for an empty text succeeds at position
    // 0, so a wrongly refused line would otherwise pass.
    EXPECT_NE(c.message, "") << c.line << " -> " << e.Message();
    EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.line << " -> " << e.Message();
  }
}

TEST_F(ScriptTest, RejectsWhatDoesNotParseWithAClearMessage) {
  // Messages are matched in part, so one line may appear twice to check two pieces of its error,
  // as "set TotalEarnings 5000" does. Limits are tried on both sides of a boundary: 1e300 is a
  // finite number and gets the message about the maximum, while 1e400 overflows a double and is
  // reported as no number at all. 4294967296 is 2^32, too large for 32 bits. Store keys are
  // case-sensitive, yet "lock2" still finds "Lock2" as its nearest.
  const ErrorCase cases[] = {
      {"jump /Canvas", "unknown command 'jump'"},
      {"press", "usage: press OBJECT"},
      {"press a b", "usage: press OBJECT"},
      {"scene", "usage: scene NAME"},
      {"wait soon", "the time to wait must be a number"},
      {"wait -1", "0 or more seconds"},
      {"wait -0.001", "a time to wait must be 0 or more seconds"},
      // Past the longest wait, up to where seconds stop fitting a frame count.
      {"wait 10000000.001", "a time to wait is at most 10000000 seconds"},
      {"wait 1.5e17", "a time to wait is at most 10000000 seconds"},
      {"wait 1e300", "not 1e+300"},
      {"wait inf", "the time to wait must be a number"},
      {"wait nan", "the time to wait must be a number"},
      {"wait 1e400", "the time to wait must be a number"},
      {"wait until shown /A 1e300", "the time limit of 'wait until' is at most 10000000 seconds"},
      {"wait until shown /A 20000000", "not 20000000"},
      {"wait until shown /A -1", "the time limit of 'wait until' must be 0 or more seconds"},
      {"wait until", "expected a condition"},
      {"wait until shown /A 1 2", "usage: wait until"},
      {"frames 1.5", "a frame count is a whole number"},
      {"set MyMode many", "32-bit integer"},
      {"set MyMode 4294967296", "32-bit integer"},
      {"tap Nope.Add 1", "unknown class 'Nope'"},
      {"tap Probe.Fly", "class Probe has no method 'Fly'"},
      {"tap Probe", "expected Class.method"},
      {"tap Probe.Add", "Probe.Add takes an integer: say which"},
      {"tap Probe.Add two", "Probe.Add takes an integer, not 'two'"},
      {"call Probe.Bump 3", "Probe.Bump takes no argument"},
      {"call /Manager", "usage: call"},
      {"input key A down", "unknown input 'key'"},
      {"input button Fire sideways", "usage: input button NAME down|up"},
      {"input pointer 1 down", "usage: input pointer"},
      {"expect", "expected a condition"},
      {"expect shiny /A", "unknown condition 'shiny'"},
      {"expect store Lock2", "usage: expect store [--any] KEY VALUE"},
      {"set TotalEarnings 5000", "the game uses no store key \"TotalEarnings\" (nearest: \"TotalEarning\")"},
      {"set TotalEarnings 5000", "'set --any TotalEarnings ...' uses it all the same"},
      {"expect store lock2 1", "no store key \"lock2\" (nearest: \"Lock2\", \"Lock1\")"},
      {"wait until store Score 3", "no store key \"Score\""},
      {"set --any Score", "usage: set [--any] KEY VALUE"},
      {"expect shown /A extra", "unexpected 'extra'"},
      {"expect field Probe.speed 1", "class Probe has no field 'speed'"},
      {"expect field /Other Probe.Adds 1", "class-wide value: it takes no object"},
      {"expect timescale fast", "a time scale must be a number"},
      {"press @Nope", "unknown class 'Nope'"},
      {"press @Probe.nothing", "class Probe has no field 'nothing'"},
      {"press @Probe.targets[x]", "an index is a whole number"},
      {"press @Probe.targets[1", "an index is written [i]"},
      {"spawn Recruit /Goal", "usage: spawn TEMPLATE at OBJECT|[X,Y,Z]"},
      {"spawn Recruit near /Goal", "usage: spawn"},
      {"spawn Recruit at [1,2]", "a position is written [X,Y,Z], not '[1,2]'"},
      {"spawn $ at /Goal", "a template name is empty"},
      {"spawn \"\" at /Goal", "a template name is empty"},
      {"spawn Recruit at \"\"", "an object name is empty"},
      {"call \"\" Probe.Go", "an object name is empty"},
      {"expect field \"\" Probe.Adds 1", "an object name is empty"},
      {"trace maybe", "usage: trace on|off"},
      {"store now", "takes no arguments"},
  };
  for (const ErrorCase& c : cases) {
    try {
      ParseCommand(c.line, 4);
      // Reached only if the line parsed. The failure is recorded and the loop goes on, so one run
      // shows all the cases that went wrong.
      ADD_FAILURE() << "parsed: " << c.line;
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.Line(), 4) << c.line;
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.line << " -> " << e.Message();
    }
  }
}

TEST_F(ScriptTest, AScriptKeepsLineNumbersAndStopsAtTheFirstBadLine) {
  const Script ok =
      Script::Parse("# start\n\nscene Menu\n  press Play  # go\n## done\nexpect text Label \"a  b\"\t# c\n", "a.scn");
  // ASSERT rather than EXPECT, because the lines below index into the commands. The four are
  // scene, press, the ## note and expect.
  ASSERT_EQ(ok.commands.size(), 4u);
  EXPECT_EQ(ok.commands[3].text, "expect text Label \"a  b\"");  // as written, for messages
  EXPECT_EQ(ok.commands[0].line, 3);
  EXPECT_EQ(ok.commands[1].line, 4);
  EXPECT_EQ(ok.commands[1].text, "press Play");
  EXPECT_TRUE(ok.commands[2].Is<cmd::Note>());

  try {
    Script::Parse("scene Menu\r\npress Play\r\nexpect scene\r\nbogus\r\n", "b.scn");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.Line(), 3);
  }
}

TEST_F(ScriptTest, ConsoleCommandsAreRefusedInScripts) {
  // Parsing a single line accepts both words, as the test of kinds shows; it is the script reader
  // that refuses them. The second text checks that a valid line before the command makes no
  // difference.
  for (const char* text : {"history\n", "scene Menu\nquit\n"}) {
    try {
      Script::Parse(text, "c.scn");
      ADD_FAILURE() << text;
    } catch (const ScriptError& e) {
      EXPECT_NE(e.Message().find("console command"), std::string::npos);
    }
  }
}

TEST_F(ScriptTest, SceneNamesAreCheckedAgainstTheBuildListWhileItIsKnown) {
  const std::vector<std::string> names = {"Menu", "Car Selection", "Level 1", "CarSelection 1"};
  // The check lasts as long as this object, so it needs a name: an unnamed temporary would be gone
  // before the first case ran. Without it a line may name any scene, as "Main_Menukyn" does in an
  // earlier test.
  const SceneNamesForParsing known(names);
  // Unquoted, "Car Selection 1" could mean a name and a time limit, so the parser asks for quotes
  // instead of choosing. A suggestion is made only for a close name: "Manu" is one letter from
  // "Menu", while "Zzzzzzzz" is near nothing.
  const ErrorCase cases[] = {
      // no message: parses
      {"expect scene Menu", ""},
      {"wait until scene \"Car Selection\" 5", ""},
      {"expect not scene \"Level 1\"", ""},
      {"expect scene Manu", "no scene \"Manu\" in the build list (nearest: \"Menu\")"},
      {"scene Zzzzzzzz", "no scene \"Zzzzzzzz\" in the build list"},
      {"wait until scene Car Selection", "a scene name with blanks is written in quotes: \"Car Selection\""},
      {"wait until scene Car Selection 1", "written in quotes: \"Car Selection\""},
      {"expect scene Level 1", "written in quotes: \"Level 1\""},
      {"scene Car Selection", "written in quotes: \"Car Selection\""},
      // The number of the name is no time limit, with one after it or without.
      {"wait until scene CarSelection 1", "written in quotes: \"CarSelection 1\""},
      {"wait until scene CarSelection 1 30", "written in quotes: \"CarSelection 1\""},
      {"wait until scene \"CarSelection 1\" 30", ""},
  };
  for (const ErrorCase& c : cases) ExpectParsesOrIsRefused(c);
}

// Names from the game's code (and the runner's test classes) and from scene data:
// the fixture's Turntable gives a weapon set the fire button "Trigger".
TEST_F(ScriptTest, InputNamesAreCheckedAgainstWhatTheGameReadsWhileItsScenesAreKnown) {
  const ErrorCase unchecked{"input button Fier1 down", ""};
  EXPECT_NO_THROW(ParseCommand(unchecked.line, 1));  // without the scenes: checked as it plays
  // Declared before `known`, which receives only a raw pointer: locals are destroyed in reverse
  // order, so the library outlives the object that refers to it.
  const std::shared_ptr<const SceneLibrary> scenes = test::RunnerFixtureScenes();
  const InputNamesForParsing known(scenes.get());
  const ErrorCase cases[] = {
      {"input button Fire1 down", ""},
      {"input button Trigger up", ""},
      {"input axis \"Mouse X\" 2", ""},
      {"input button Fier1 down",
       "the game reads no input button \"Fier1\" (buttons: \"Fire1\", \"Fire\", \"Trigger\")"},
      {"input button Fier1 up", "no input button \"Fier1\""},
      {"input axis \"Mouse Y\" 1", "the game reads no input axis \"Mouse Y\" (axes: \"Mouse X\", \"Horizontal\")"},
  };
  for (const ErrorCase& c : cases) ExpectParsesOrIsRefused(c);
}

TEST_F(ScriptTest, NearestNamesIgnoreCaseAndLeaveOutFarOnes) {
  const std::vector<std::string> names = {"LevelSelect", "Menu", "levelselect2", "Garage"};
  // Ignoring case, "levelselct" lacks one letter of "LevelSelect" and two of "levelselect2", so
  // the nearer comes first. Names are returned in the spelling of the list, not in that of the
  // query.
  EXPECT_EQ(NearestNames("levelselct", names), (std::vector<std::string>{"LevelSelect", "levelselect2"}));
  // The last argument caps how many names are returned.
  EXPECT_EQ(NearestNames("Menus", names, 1), std::vector<std::string>{"Menu"});
  EXPECT_TRUE(NearestNames("Shooting", names).empty());
}

TEST_F(ScriptTest, SkipAndXfailStandAtTheTopWithAReason) {
  // A comment may stand before the skip line, but a command may not. The skip is stored on the
  // script and is not a command, so only "scene Menu" is counted.
  const Script skipped = Script::Parse("# why\nskip \"no range yet\"\nscene Menu\n", "s.scn");
  EXPECT_EQ(skipped.skip, "no range yet");
  EXPECT_EQ(skipped.commands.size(), 1u);
  EXPECT_EQ(Script::Parse("xfail \"menu bug\"\nscene Menu\n", "x.scn").xfail, "menu bug");
  // The second case shows that a script takes skip or xfail, not both: once one is read, the other
  // no longer stands at the top. An empty reason is refused with the same usage message as a
  // missing one.
  const std::pair<const char*, const char*> bad[] = {
      {"scene Menu\nskip \"late\"\n", "stands at the top"},
      {"skip \"a\"\nxfail \"b\"\n", "stands at the top"},
      {"xfail\n", "usage: xfail \"REASON\""},
      {"skip \"\"\n", "usage: skip \"REASON\""},
  };
  for (const auto& [text, message] : bad) {
    try {
      Script::Parse(text, "b.scn");
      ADD_FAILURE() << text;
    } catch (const ScriptError& e) {
      EXPECT_NE(e.Message().find(message), std::string::npos) << text << " -> " << e.Message();
    }
  }
}

// A file that cannot be read raises the same error type as a bad line, so a caller needs just one
// handler for both.
TEST_F(ScriptTest, AnUnreadableFileIsAnError) { EXPECT_THROW(Script::Load("/nonexistent/dir/x.scn"), ScriptError); }

TEST_F(ScriptTest, HelpCoversEveryCommand) {
  const std::string all = HelpText();
  // The list is kept by hand, so a new verb is covered only once it is added here. The two blanks
  // put before each verb keep it from matching in the middle of a longer word.
  for (const char* verb : {"scene", "press", "tap", "call", "wait", "frames", "set", "input", "enter", "move", "kill",
                           "hurt", "spawn", "expect", "tree", "show", "store", "buttons", "history"})
    EXPECT_NE(all.find(std::string("  ") + verb), std::string::npos) << verb;
  EXPECT_NE(HelpText("expect").find("fill OBJECT VALUE"), std::string::npos);
  // An unknown topic is answered with a text, not an exception.
  EXPECT_NE(HelpText("fly").find("no command 'fly'"), std::string::npos);
}

}  // namespace
}  // namespace cb
