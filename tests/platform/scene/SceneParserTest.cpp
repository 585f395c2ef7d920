/*
 * Runs scene texts through the parser, the library that reads files with their includes, and a
 * world built from the result, and checks both what is built and where an error is said to be.
 * Table cases parse a string alone and compare line, column and part of the message. Directory
 * tests write a build list and scene files, then make a library, then ask it for a scene or load
 * one in a world. A library keeps a scene once parsed, so tests that change files take a new one.
 * Positions count from 1.
 */
#include "platform/scene/SceneParser.h"

#include <gtest/gtest.h>

#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/TempScenes.h"
#include "platform/TestComponents.h"
#include "platform/engine/ui/Button.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFileError.h"
#include "platform/store/ProgressStore.h"

namespace cb::test {
namespace {

// One broken text with the place and wording its error must have. The message is a part to be
// found in the error's full text, so the wording around it may change without touching the table.
struct BadScene {
  const char* name;
  std::string text;
  int line;
  int column;
  const char* message;
};

void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

class SceneFileErrors : public ::testing::TestWithParam<BadScene> {
 protected:
  // The texts name classes such as Recorder and Quiet, which have to be known before a scene is
  // parsed. This runs before each case, so the registration has to bear being repeated.
  void SetUp() override { RegisterTestComponents(); }
};

TEST_P(SceneFileErrors, NameFileLineAndColumn) {
  const BadScene& c = GetParam();
  // SceneFileError is the one type caught: another exception leaves the test body and fails the
  // case. FAIL covers the opposite miss, a text that parses without complaint.
  try {
    ParseScene(c.text, "Bad", "scenes/Bad.yaml");
    FAIL() << "no error for " << c.name;
  } catch (const SceneFileError& e) {
    // These are EXPECT and not ASSERT, so one run reports a wrong line, column and wording
    // together.
    EXPECT_EQ(e.File(), "scenes/Bad.yaml");
    EXPECT_EQ(e.Mark().line, c.line) << e.what();
    EXPECT_EQ(e.Mark().column, c.column) << e.what();
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

const std::string kTwoPanels = R"(objects:
  - name: Canvas
    children:
      - name: Panel
      - name: Panel
)";

// A template for the instance errors: the instance entries start on line 9.
const std::string kKit = R"(templates:
  - name: Kit
    components:
      - {class: Recorder, target: $Kit/Arm}
      - {class: Recorder, label: second}
    children:
      - name: Arm
objects:
)";

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneFileErrors,
    ::testing::Values(
        BadScene{"YamlSyntax", "objects:\n  - name: [unclosed\n", 3, 1, "YAML syntax"},
        BadScene{"UnknownTopKey", "object: []\n", 1, 1, "unknown key 'object'"},
        BadScene{"UnknownObjectKey", "objects:\n  - name: A\n    colour: red\n", 3, 5, "unknown key 'colour'"},
        BadScene{"MissingName", "objects:\n  - tag: Player\n", 2, 5, "needs a 'name'"},
        BadScene{"UnknownClass", "objects:\n  - name: A\n    components:\n      - class: Nope\n", 4, 16,
                 "unknown component class 'Nope'"},
        BadScene{"UnknownField", "objects:\n  - name: A\n    components:\n      - class: Recorder\n        cuont: 3\n",
                 5, 9, "unknown field 'cuont'"},
        BadScene{"WrongType", "objects:\n  - name: A\n    components:\n      - class: Recorder\n        count: many\n",
                 5, 16, "field 'count' (integer): expected an integer, found 'many'"},
        BadScene{"IntOutOfRange",
                 "objects:\n  - name: A\n    components:\n      - class: Recorder\n        count: 2147483648\n", 5, 16,
                 "outside"},
        BadScene{"ReferenceToNothing",
                 "objects:\n  - name: A\n    components:\n      - class: Recorder\n        target: /B\n", 5, 17,
                 "no object named 'B' under the scene root"},
        BadScene{
            "DuplicateNameOnPath",
            kTwoPanels + "  - name: User\n    components:\n      - class: Recorder\n        target: /Canvas/Panel\n", 9,
            17, "2 objects named 'Panel' under /Canvas"},
        BadScene{"Alias", "objects:\n  - &a {name: A}\n  - *a\n", 2, 5, "anchors are not allowed"},
        BadScene{"TwoDocuments", "objects: []\n---\nobjects: []\n", 2, 1, "one YAML document"},
        BadScene{"DuplicateKey", "objects:\n  - name: A\n    name: B\n", 3, 5, "duplicate key 'name'"},
        BadScene{"TooDeep", "objects: " + std::string(100, '[') + std::string(100, ']') + "\n", 1, 73,
                 "nesting deeper"},
        BadScene{"WiringUnknownMethod",
                 "objects:\n  - name: A\n    components:\n      - class: Recorder\n      - class: Button\n"
                 "        onClick: [{target: /A, call: Recorder.Pong}]\n",
                 6, 38, "class Recorder has no method 'Pong'"},
        BadScene{"WiringArgumentType",
                 "objects:\n  - name: A\n    components:\n      - class: Recorder\n      - class: Button\n"
                 "        onClick: [{target: /A, call: Recorder.Add, arg: lots}]\n",
                 6, 57, "expected an integer"},
        BadScene{"IncludeWithoutDirectory", "include: [../secret.yaml]\n", 1, 10, "cannot include files"},
        BadScene{"RectWithoutSize", "objects:\n  - name: A\n    rect: [10, 10, 0, 20]\n", 3, 11,
                 "with a width and height above 0"},
        BadScene{"RectTooShort", "objects:\n  - name: A\n    rect: [10, 10]\n", 3, 11, "4 numbers"}));

INSTANTIATE_TEST_SUITE_P(
    Instances, SceneFileErrors,
    ::testing::Values(
        BadScene{"UnknownTemplate", kKit + "  - instance: Kitt\n", 9, 15, "no template named 'Kitt'"},
        BadScene{"UnknownInstanceKey", kKit + "  - instance: Kit\n    colour: red\n", 10, 5, "unknown key 'colour'"},
        BadScene{"UnknownChildPath", kKit + "  - instance: Kit\n    children:\n      Arm/Hand: {active: false}\n", 11,
                 7, "no object at 'Arm/Hand' in template Kit"},
        BadScene{"ChildRenamed", kKit + "  - instance: Kit\n    children:\n      Arm: {name: Leg}\n", 11, 13,
                 "unknown key 'name'"},
        BadScene{"UnknownRemoval", kKit + "  - instance: Kit\n    removeChildren: [Leg]\n", 10, 22,
                 "no object at 'Leg' in template Kit to remove"},
        BadScene{"UnknownClass", kKit + "  - instance: Kit\n    components:\n      Quiet: {}\n", 11, 7,
                 "no Quiet component to change (components: Recorder, Recorder)"},
        BadScene{"AmbiguousClass", kKit + "  - instance: Kit\n    components:\n      Recorder: {count: 1}\n", 11, 7,
                 "2 Recorder components: name the one to change, Recorder#1 to Recorder#2"},
        BadScene{"ClassCountedTooFar", kKit + "  - instance: Kit\n    components:\n      Recorder#3: {count: 1}\n", 11,
                 7, "only 2 Recorder component(s)"},
        BadScene{"UnknownField", kKit + "  - instance: Kit\n    components:\n      Recorder#2: {cuont: 3}\n", 11, 20,
                 "unknown field 'cuont'"},
        BadScene{"WrongType", kKit + "  - instance: Kit\n    components:\n      Recorder#2: {count: many}\n", 11, 27,
                 "field 'count' (integer): expected an integer, found 'many'"},
        BadScene{"ReferenceIntoRemovedChild", kKit + "  - instance: Kit\n    removeChildren: [Arm]\n", 4, 35,
                 "(instance of Kit at scenes/Bad.yaml:9:5), field 'target' (an object path): no object named 'Arm' "
                 "under /Kit (path '$Kit/Arm')"},
        BadScene{"Cycle",
                 "templates:\n  - name: A\n    children:\n      - instance: B\n"
                 "  - name: B\n    children:\n      - instance: A\n",
                 7, 19, "template 'A' would contain itself (A > B > A)"},
        BadScene{"UnnamedInstanceAmongTemplates", "templates:\n  - name: Kit\n  - instance: Kit\n", 3, 5,
                 "an instance among the templates needs a 'name' of its own"},
        BadScene{"SelfInstance", "templates:\n  - name: A\n    children:\n      - instance: A\n", 4, 19,
                 "template 'A' would contain itself (A > A)"}));

// Texts where libyaml and yaml-cpp part ways (a left-out value's place, columns after
// non-ASCII text, '?' in flow collections, tabs, carriage returns, text over lines):
// the reader gives yaml-cpp's marks and messages for them all.
INSTANTIATE_TEST_SUITE_P(
    Readings, SceneFileErrors,
    ::testing::Values(
        BadScene{"LeftOutValueAtTheNextToken", "objects:\n  - name:\n    tag: x\n", 3, 5,
                 "an object name must be text"},
        BadScene{"ColumnsCountBytes", "objects:\n  - {name: \xc3\xa9\xc3\xa9, layer: x}\n", 2, 25,
                 "object '\xc3\xa9\xc3\xa9': expected an integer, found 'x'"},
        BadScene{"QuestionMarkInFlowText", "objects:\n  - {name: A?B}\n", 2, 13, "YAML syntax: unknown token"},
        BadScene{"ExplicitKeyInFlow", "objects:\n  - {name: A, tag: \"a?\"}\n  - {name: B, ? layer: x}\n", 3, 24,
                 "object 'B': expected an integer"},
        BadScene{"QuestionMarkInComment", "objects:\n  - name: A\n    tag: x # a comment?\n    layer: x\n", 4, 12,
                 "object 'A': expected an integer"},
        BadScene{"Tab", "objects:\n  - name: A\n    layer:\tx\n", 3, 12, "object 'A': expected an integer"},
        BadScene{"CarriageReturns", "objects:\r\n  - name: A\r\n    layer: x\r\n", 3, 12,
                 "object 'A': expected an integer"},
        BadScene{"TextOverTwoLines", "objects:\n  - name: A\n    tag: 'x\n      y'\n    layer: x\n", 5, 12,
                 "object 'A': expected an integer"}));

// The path /B does lead to an object, but the field peer wants a Recorder on it, and B has no
// components.
TEST(SceneFileErrorsExtra, AComponentReferenceNeedsThatComponent) {
  RegisterTestComponents();
  try {
    ParseScene("objects:\n  - name: A\n    components:\n      - class: Recorder\n        peer: /B\n  - name: B\n",
               "Bad", "Bad.yaml");
    FAIL();
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.Mark().line, 5);
    EXPECT_NE(std::string(e.what()).find("object '/B' has no Recorder component"), std::string::npos) << e.what();
  }
}

TEST(SceneFileLimits, OversizedFileIsRefusedBeforeParsing) {
  SceneLimits limits;
  // The text has 12 + 100 = 112 bytes and would otherwise be a valid scene, as its second line is
  // a comment. The byte limit is what refuses it.
  limits.maxFileBytes = 64;
  try {
    ParseScene("objects: []\n" + std::string(100, '#'), "Big", "Big.yaml", limits);
    FAIL();
  } catch (const SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the limit of 64"), std::string::npos) << e.what();
  }
}

TEST(SceneFileLimits, DeepObjectHierarchyIsRefused) {
  std::string text = "objects:\n";
  std::string indent = "  ";
  // Each level needs 4 more blanks: 2 to reach the keys beside name and 2 more for the dashes
  // under children.
  for (int i = 0; i < 40; ++i) {
    text += indent + "- name: N" + std::to_string(i) + "\n" + indent + "  children:\n";
    indent += "    ";
  }
  SceneLimits limits;
  // Every level adds a list and a map, so 40 levels make 81 collections with the root map. The
  // YAML depth limit is set far above that, so it is not what refuses this text.
  limits.maxDepth = 1000;
  EXPECT_THROW(ParseScene(text, "Deep", "Deep.yaml", limits), SceneFileError);
}

// T0 to T3 each hold eight instances of the next template, so 32 short lines ask for 1 + 8 + 64 +
// 512 + 4096 = 4681 objects. The limit has to count objects made by instances, since the text
// itself stays small and shallow.
TEST(SceneFileLimits, InstancesOfInstancesCannotMultiplyWithoutBound) {
  // The instance of T0 stands before the templates, so a template has to be found even when it is
  // written further down.
  std::string text = "objects:\n  - instance: T0\ntemplates:\n";
  for (int level = 0; level < 4; ++level) {
    text += "  - name: T" + std::to_string(level) + "\n    children:\n";
    for (int i = 0; i < 8; ++i) text += "      - instance: T" + std::to_string(level + 1) + "\n";
  }
  text += "  - name: T4\n";
  SceneLimits limits;
  limits.maxObjects = 1000;
  try {
    ParseScene(text, "Many", "Many.yaml", limits);
    FAIL();
  } catch (const SceneFileError& e) {
    EXPECT_NE(std::string(e.what()).find("more than 1000 objects in the scene, instances included"), std::string::npos)
        << e.what();
  }
}

// GoogleTest makes a new fixture for each test, so files and progress from one do not reach the
// next. A World takes the store by address; the member outlives the worlds made in a test body.
class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestComponents(); }
  TempScenes scenes;
  MemoryProgressStore store;
};

// Follows values from the text into fields, then through a button press and into a copy of a
// template. The list field mixes a template, an empty entry and an object, so both forms of path
// and null are read in one place.
TEST_F(SceneFiles, FieldsReferencesTemplatesAndWiringAreBuilt) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", R"(assets:
  materials:
    - {name: red, colors: {_Color: [1, 0, 0, 1]}, floats: {_Glossiness: 0.5}}
objects:
  - name: Manager
    position: [1, 2, 3]
    components:
      - class: Recorder
        label: boss
        count: -7
        speed: 2.25
        flag: true
        target: /Canvas/Panel (1)
        peer: /Helper
        list: [$Level0, null, /Canvas]
        numbers: [3, 1, 2]
  - name: Helper
    components:
      - class: Recorder
  - name: Canvas
    children:
      - name: Panel (1)
        active: false
      - name: Go
        components:
          - class: Button
            onClick: [{target: /Manager, call: Recorder.Add, arg: 5}, {target: /Helper, call: Recorder.Ping}]
templates:
  - name: Level0
    children:
      - name: Enemy
        tag: Enemy
)");
  World world({scenes.Library(), &store});
  // Asserted, because the lines below follow the pointers that FindPath returns without checking
  // them.
  ASSERT_TRUE(world.LoadSceneNow("Main"));
  auto* boss = world.FindPath("/Manager")->GetComponent<Recorder>();
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->label, "boss");
  EXPECT_EQ(boss->count, -7);
  EXPECT_FLOAT_EQ(boss->speed, 2.25f);
  EXPECT_TRUE(boss->flag);
  EXPECT_EQ(boss->target.Get(), world.FindPath("/Canvas/Panel (1)"));
  EXPECT_EQ(boss->peer.Get(), world.FindPath("/Helper")->GetComponent<Recorder>());
  ASSERT_EQ(boss->list.size(), 3u);
  // A path with $ leads to the template itself, not to a copy of it. The null after it keeps its
  // place in the list, which is why the size is 3.
  EXPECT_EQ(boss->list[0].Get(), world.FindTemplate("Level0"));
  EXPECT_TRUE(boss->list[0]->IsTemplate());
  EXPECT_FALSE(boss->list[1]);
  EXPECT_EQ(boss->numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(world.FindPath("/Manager")->Position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(world.FindMaterial("red")->GetFloat("_Glossiness"), 0.5f);
  EXPECT_EQ(world.Find("Enemy"), nullptr) << "templates are not part of the running scene";

  // The press runs the first wiring, Recorder.Add with 5, on the boss: -7 + 5 = -2.
  world.FindPath("/Canvas/Go")->GetComponent<Button>()->Press();
  EXPECT_EQ(boss->count, -2);
  const Wiring& ping = world.FindPath("/Canvas/Go")->GetComponent<Button>()->onClick[1];
  EXPECT_EQ(ping.method->arg, ArgKind::None) << "of two Pings, the call without an argument";

  // Enemy could not be found by name while it lived just in the template. The copy is an ordinary
  // object of the scene, so its first child is found now.
  GameObject& level = world.Instantiate(*boss->list[0].Get(), *world.FindPath("/Manager"));
  EXPECT_FALSE(level.IsTemplate());
  EXPECT_EQ(world.Find("Enemy"), level.Child(0));
}

TEST_F(SceneFiles, IncludedFilesAreMergedAndNameThemselvesInErrors) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", "include: [Main/Level0.yaml, Main/Level1.yaml]\nobjects:\n  - name: Root\n");
  scenes.Write("Main/Level0.yaml", "templates:\n  - name: Level0\n");
  scenes.Write("Main/Level1.yaml",
               "templates:\n  - name: Level1\n    components:\n      - class: Recorder\n        target: $Level9\n");
  auto library = scenes.Library();
  try {
    library->Get("Main");
    FAIL();
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.File(), (scenes.Dir() / "Main/Level1.yaml").string());
    EXPECT_EQ(e.Mark().line, 5);
    EXPECT_NE(e.Message().find("no object named 'Level9' under the templates"), std::string::npos) << e.what();
  }
  scenes.Write("Main/Level1.yaml", "templates:\n  - name: Level1\n");
  // The corrected file is read through a new library, so the answer cannot depend on what the
  // first one kept after its error.
  auto fixed = std::make_shared<SceneLibrary>(scenes.Dir());
  auto data = fixed->Get("Main");
  // One template from each included file, in one scene.
  EXPECT_EQ(data->templates.size(), 2u);
}

// Included files are read together; whichever is read first, a fault shown is the
// one met first in the include list's order, as reading them in turn would meet it.
TEST_F(SceneFiles, TheFirstFaultInIncludeOrderIsTheOneShown) {
  scenes.BuildList({"Main"});
  std::string main = "include:\n";
  for (int i = 0; i < 8; ++i) {
    const std::string part = "parts/P" + std::to_string(i) + ".yaml";
    main += "  - " + part + "\n";
    scenes.Write(part, "templates:\n  - name: T" + std::to_string(i) + "\n");
  }
  main += "  - parts/Gone.yaml\n  - ../Out.yaml\n  - parts/Last.yaml\n";  // lines 10, 11 and 12
  scenes.Write("Main.yaml", main);
  // Stays broken through all the steps but is last in the list, so its error must not be the one
  // shown: each step still has an earlier fault.
  scenes.Write("parts/Last.yaml", "templates: [\n");
  scenes.Write("parts/P3.yaml", "templates: [\n");
  scenes.Write("parts/P5.yaml", "templates: []\ntemplates: []\n");
  struct Step {
    const char* fix;  // the file written valid before the step, if any
    const char* file;
    int line;
    const char* message;
  };
  for (const Step& step : {Step{nullptr, "parts/P3.yaml", 2, "YAML syntax"},
                           Step{"parts/P3.yaml", "parts/P5.yaml", 2, "duplicate key 'templates'"},
                           Step{"parts/P5.yaml", "Main.yaml", 10, "included file 'parts/Gone.yaml' does not exist"},
                           Step{"parts/Gone.yaml", "Main.yaml", 11, "stays inside the scene directory"}}) {
    // For Gone.yaml this creates the file; the broken parts are overwritten.
    if (step.fix) scenes.Write(step.fix, "objects: []\n");
    SCOPED_TRACE(step.message);
    // Files read together may finish in a different order each time, and the answer must not
    // follow that order, hence several rounds. Each round takes a new library, so the files are
    // read again.
    for (int round = 0; round < 5; ++round) {
      try {
        scenes.Library()->Get("Main");
        // Notes the failure and goes on, where FAIL would leave the test and skip the remaining
        // steps.
        ADD_FAILURE() << "no error";
      } catch (const SceneFileError& e) {
        EXPECT_EQ(e.File(), (scenes.Dir() / step.file).string());
        EXPECT_EQ(e.Mark().line, step.line) << e.what();
        EXPECT_NE(e.Message().find(step.message), std::string::npos) << e.what();
      }
    }
  }
}

// A template for the instance tests, in a file of its own: paths into itself, into
// another template, and two components of one class.
constexpr const char* kKitFile = R"(templates:
  - name: Kit
    tag: Enemy
    components:
      - {class: Recorder, label: kit, count: 1, target: $Kit/Arm/Hand, list: [$Kit, $Kit/Bar, $Other]}
      - {class: Recorder, label: second, peer: $Kit}
    children:
      - name: Arm
        position: [1, 0, 0]
        components: [{class: Recorder, label: arm, target: $Kit}]
        children:
          - name: Hand
            components: [{class: Quiet}]
      - name: Bar
        active: false
  - name: Other
)";

// Every object of the world, in tree order, with every field of every component.
std::string Describe(const World& world) {
  // The result is plain text, so two worlds can be compared as strings. Templates come first and
  // then the roots, so a template changed by accident shows up as well as a wrong object in the
  // scene.
  std::string out;
  // The lambda is handed itself as its first argument because it has no name to call inside its
  // own body. The void is written out because a return type cannot be deduced while the body
  // already calls itself.
  auto walk = [&](auto&& self, const GameObject& o, int depth) -> void {
    out += std::string(depth * 2, ' ') + o.Path() + " tag=" + o.tag.str() + " layer=" + std::to_string(o.layer) +
           " active=" + (o.ActiveSelf() ? "1" : "0") + " at " + FieldTraits<glm::vec3>::Format(o.LocalPosition()) +
           " turned " + FieldTraits<glm::quat>::Format(o.LocalRotation()) + "\n";
    for (const auto& c : o.Components()) {
      out += std::string(depth * 2 + 2, ' ') + c->Class().name + (c->Enabled() ? "" : " (off)") + ":";
      // Works for a class without knowing it: the class description lists the fields, and each
      // field formats the value at its address in this component.
      for (const FieldInfo& f : c->Class().fields) out += " " + f.name + "=" + f.ops->Format(f.Address(*c));
      out += "\n";
    }
    for (const GameObject* child : o.Children()) self(self, *child, depth + 1);
  };
  for (const GameObject* t : world.Templates()) walk(walk, *t, 0);
  for (const GameObject* r : world.Roots()) walk(walk, *r, 0);
  return out;
}

// A process forked after included files were read (the tests that break scenes in
// forked children do so) reads them again without the reading threads, which the
// fork did not copy, and ends normally.
TEST_F(SceneFiles, AForkedProcessReadsIncludedFilesAndEnds) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", "include: [Main/A.yaml, Main/B.yaml, Main/C.yaml]\nobjects:\n  - name: Root\n");
  for (const char* name : {"A", "B", "C"})
    scenes.Write(std::string("Main/") + name + ".yaml", std::string("templates:\n  - name: ") + name + "\n");
  // The parent has to read first: a fork from a process that had read no included files would not
  // meet the case under test.
  ASSERT_EQ(scenes.Library()->Get("Main")->templates.size(), 3u);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a hang ends the child by a signal
    // A new library, so the child reads the files itself and is not answered from the scene its
    // parent parsed.
    const bool read = scenes.Library()->Get("Main")->templates.size() == 3;
    std::exit(read ? 0 : 1);  // exit, not _exit: the static objects go too
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Checked before the exit code, which has a meaning just for a child that ended by exit. A child
  // ended by the alarm fails here and the signal's number is printed.
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SceneFiles, AnInstanceBuildsWhatTheSameTreeWrittenOutBuilds) {
  scenes.BuildList({"Written", "Instanced"});
  scenes.Write("parts/Kit.yaml", kKitFile);
  // The tree that the instance of Kit should come to, written by hand. Paths that Kit keeps inside
  // itself appear here as paths into /Holder/Copy, while the list entry $Kit/Arm, which the scene
  // writes itself, goes on meaning the template's arm.
  scenes.Write("Written.yaml", R"(include: [parts/Kit.yaml]
objects:
  - name: Holder
    components: [{class: Recorder, label: holder}]
    children:
      - name: Before
      - name: Copy
        tag: Player
        position: [3, 0, 5]
        components:
          - {class: Recorder, label: kit, count: 1, speed: 4, target: /Holder/Copy/Arm/Hand, list: [$Kit/Arm, /Holder/Before]}
          - {class: Recorder, label: second, count: 7, peer: /Holder}
          - {class: Quiet}
        children:
          - name: Arm
            position: [2, 0, 0]
            components: [{class: Recorder, label: arm2, target: /Holder/Copy}]
            children:
              - name: Hand
                active: false
                components: [{class: Quiet}, {class: Recorder, label: added, target: /Holder/Copy/Arm}]
          - name: Extra
            components: [{class: Recorder, label: extra, target: $Kit/Arm}]
      - name: After
)");
  // The same tree as changes to Kit. They stand in another order than the parts they change,
  // Recorder#2 before Recorder#1 and Arm/Hand before its parent Arm, so the result must not depend
  // on the order written. A changed list is replaced whole: Kit's three entries give way to two.
  // Arm is moved and relabelled but keeps its target, which now leads to /Holder/Copy.
  scenes.Write("Instanced.yaml", R"(include: [parts/Kit.yaml]
objects:
  - name: Holder
    components: [{class: Recorder, label: holder}]
    children:
      - name: Before
      - instance: Kit
        name: Copy
        tag: Player
        position: [3, 0, 5]
        components:
          Recorder#2: {count: 7, peer: /Holder}
          Recorder#1: {speed: 4, list: [$Kit/Arm, /Holder/Before]}   # paths of the changes: as anywhere in the file
        children:
          Arm/Hand: {active: false, addComponents: [{class: Recorder, label: added, target: /Holder/Copy/Arm}]}
          Arm: {position: [2, 0, 0], components: {Recorder: {label: arm2}}}
        removeChildren: [Bar]
        addComponents: [{class: Quiet}]
        addChildren: [{name: Extra, components: [{class: Recorder, label: extra, target: $Kit/Arm}]}]
      - name: After
)");
  auto library = scenes.Library();
  // Compares the parsed data before a world is built from it: both texts have to list their
  // objects in the same order.
  auto objectOrder = [&](const std::string& scene) {
    std::vector<std::string> order;
    for (const ObjectData& o : library->Get(scene)->objects) order.push_back(o.name);
    return order;
  };
  EXPECT_EQ(objectOrder("Instanced"), objectOrder("Written"));

  // Calls() is one record outside the world, so it is cleared before the load and copied before
  // the world is destroyed at the return. Otherwise calls from elsewhere would mix with those of
  // this scene.
  auto build = [&](const std::string& scene, std::vector<std::string>& calls) {
    World world({library, &store});
    Calls().clear();
    EXPECT_TRUE(world.LoadSceneNow(scene));
    calls = Calls();
    return Describe(world);
  };
  std::vector<std::string> writtenCalls, instancedCalls;
  const std::string written = build("Written", writtenCalls);
  // The hooks are compared as well as the tree, since two equal trees could still have been set up
  // in a different order.
  EXPECT_EQ(build("Instanced", instancedCalls), written);
  EXPECT_EQ(instancedCalls, writtenCalls) << "the same hooks in the same order";
  // Two descriptions without the copied tree would be equal too; this shows that the text really
  // holds it.
  EXPECT_NE(written.find("/Holder/Copy/Arm/Hand"), std::string::npos) << written;
}

// Kit is written once with paths that begin with $Kit, and in each instance they must lead to that
// instance's own objects. This is checked for two instances side by side, for the template itself,
// and for an instance that sits in a template and is copied while the scene runs.
TEST_F(SceneFiles, PathsInsideAnInstanceLeadIntoItsOwnCopy) {
  scenes.BuildList({"Main"});
  scenes.Write("parts/Kit.yaml", kKitFile);
  scenes.Write("Main.yaml", R"(include: [parts/Kit.yaml]
objects:
  - instance: Kit
    name: A
    components:
      Recorder#1: {count: 5}
    children:
      Arm: {position: [0, 2, 0]}
  - instance: Kit
    name: B
templates:
  - name: Level
    components: [{class: Recorder, label: level, target: $Level/Inside/Arm}]
    children:
      - instance: Kit
        name: Inside
)");
  World world({scenes.Library(), &store});
  ASSERT_TRUE(world.LoadSceneNow("Main"));
  for (const char* name : {"A", "B"}) {
    SCOPED_TRACE(name);
    GameObject& root = *world.FindPath(std::string("/") + name);
    // Both of Kit's Recorders in the order written, so own[0] is the one labelled kit and own[1]
    // the one labelled second.
    const std::vector<Recorder*> own = root.GetComponents<Recorder>();
    ASSERT_EQ(own.size(), 2u);
    // Kit writes $Kit/Arm/Hand, which has to become /A/Arm/Hand in the one instance and
    // /B/Arm/Hand in the other.
    EXPECT_EQ(own[0]->target.Get(), root.FindChild("Arm/Hand"));
    ASSERT_EQ(own[0]->list.size(), 3u);
    EXPECT_EQ(own[0]->list[0].Get(), &root);
    EXPECT_EQ(own[0]->list[1].Get(), root.FindChild("Bar"));
    EXPECT_EQ(own[0]->list[2].Get(), world.FindTemplate("Other")) << "another template stays that template";
    EXPECT_EQ(own[1]->peer.Get(), own[0]);
    EXPECT_EQ(root.FindChild("Arm")->GetComponent<Recorder>()->target.Get(), &root);
  }
  // One instance's changes stay its own: the other keeps the template's values.
  EXPECT_EQ(world.FindPath("/A")->GetComponent<Recorder>()->count, 5);
  EXPECT_EQ(world.FindPath("/B")->GetComponent<Recorder>()->count, 1);
  EXPECT_EQ(world.FindPath("/A/Arm")->LocalPosition(), glm::vec3(0, 2, 0));
  // This is Kit's own position: moving the arm in A must not have reached B through the template
  // they share.
  EXPECT_EQ(world.FindPath("/B/Arm")->LocalPosition(), glm::vec3(1, 0, 0));
  GameObject& kit = *world.FindTemplate("Kit");
  EXPECT_EQ(kit.GetComponent<Recorder>()->target.Get(), kit.FindChild("Arm/Hand")) << "the template is untouched";
  EXPECT_EQ(kit.GetComponent<Recorder>()->count, 1);

  // An instance inside a template is copied with it, its paths leading into the new copy.
  GameObject& level = world.Instantiate(*world.FindTemplate("Level"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  // Kit's paths have been led over twice by now: from Kit to the Inside of the template Level,
  // then from there to the Inside of this copy. Level's own path, $Level/Inside/Arm, goes through
  // the instance and has to follow too.
  GameObject& inside = *level.FindChild("Inside");
  EXPECT_EQ(level.GetComponent<Recorder>()->target.Get(), inside.FindChild("Arm"));
  EXPECT_EQ(inside.GetComponent<Recorder>()->target.Get(), inside.FindChild("Arm/Hand"));
  EXPECT_EQ(inside.FindChild("Arm")->GetComponent<Recorder>()->target.Get(), &inside);
}

// Changes are laid on from the inside out: the template's value, the inner instance's change, then
// the outer one's. For the first Recorder's count that is 1 in Kit, 2 in Boss and 3 in Big Boss. A
// value the outer instance leaves alone, such as the label boss, stays as the inner one set it.
TEST_F(SceneFiles, AnInstanceOfAnInstanceTakesTheOuterChangesLast) {
  scenes.BuildList({"Main"});
  scenes.Write("parts/Kit.yaml", kKitFile);
  // The objects use templates written below them, and those use Kit from the included file, so the
  // changes cannot simply be applied in the order of the text. Guard/Bar is removed by its path in
  // Room although Kit is what wrote Bar.
  scenes.Write("Main.yaml", R"(include: [parts/Kit.yaml]
objects:
  - instance: Boss
    name: Big Boss
    components:
      Recorder#1: {count: 3}
    children:
      Arm/Hand: {tag: Fist}
  - instance: Room
    name: Hall
    children:   # the parts of the room's instance, by their paths in the room
      Guard: {tag: Boss, components: {Recorder#1: {list: []}}}
      Guard/Arm: {layer: 2}
    removeChildren: [Guard/Bar]
templates:
  - instance: Kit
    name: Boss
    components:
      Recorder#1: {label: boss, count: 2}
    children:
      Arm/Hand: {tag: Hand}
      Arm: {layer: 4}
  - name: Room
    children:
      - instance: Kit
        name: Guard
        children:
          Arm: {layer: 1}
)");
  World world({scenes.Library(), &store});
  ASSERT_TRUE(world.LoadSceneNow("Main"));
  GameObject& big = *world.FindPath("/Big Boss");
  EXPECT_EQ(big.GetComponent<Recorder>()->label, "boss");
  EXPECT_EQ(big.GetComponent<Recorder>()->count, 3);
  EXPECT_EQ(big.GetComponent<Recorder>()->target.Get(), big.FindChild("Arm/Hand"));
  EXPECT_EQ(big.FindChild("Arm/Hand")->tag, "Fist");
  // Layer 4 comes from Boss, as Big Boss changes just the hand below this arm.
  EXPECT_EQ(big.FindChild("Arm")->layer, 4);
  GameObject& guard = *world.FindPath("/Hall/Guard");
  EXPECT_EQ(guard.tag, "Boss");
  EXPECT_EQ(guard.FindChild("Arm")->layer, 2);
  EXPECT_EQ(guard.FindChild("Bar"), nullptr);
  // An empty list is a value like any other: it replaces Kit's three entries and is not passed
  // over as if nothing had been given.
  EXPECT_TRUE(guard.GetComponent<Recorder>()->list.empty());
  EXPECT_EQ(guard.GetComponent<Recorder>()->target.Get(), guard.FindChild("Arm/Hand"));
  // A template keeps its own values after use: the arm's layer is 1 in Room and 2 in the hall made
  // from it.
  EXPECT_EQ(world.FindTemplate("Room")->FindChild("Guard/Arm")->layer, 1);
  GameObject& boss = *world.FindTemplate("Boss");
  EXPECT_EQ(boss.GetComponent<Recorder>()->count, 2);
  EXPECT_EQ(boss.GetComponent<Recorder>()->target.Get(), boss.FindChild("Arm/Hand"));
}

// Each error names the file that wrote the value: the instance's for its changes, the
// template's for the template's own values, with the instance in the message.
TEST_F(SceneFiles, InstanceErrorsNameTheFileThatWroteTheValue) {
  scenes.BuildList({"Main"});
  scenes.Write("parts/Kit.yaml", kKitFile);
  // Writes the level text, reads the scene with a new library and hands the error back by value,
  // so the next call may rewrite the same file. Main.yaml holds nothing but the includes, so an
  // error naming it would be wrong in all the cases below. If nothing is thrown, it records a
  // failure and returns an empty error for the checks that follow.
  auto errorOf = [&](const std::string& level) -> SceneFileError {
    scenes.Write("Main.yaml", "include: [parts/Kit.yaml, Main/Level.yaml]\n");
    scenes.Write("Main/Level.yaml", level);
    try {
      scenes.Library()->Get("Main");
    } catch (const SceneFileError& e) {
      return e;
    }
    ADD_FAILURE() << "no error for\n" << level;
    return SceneFileError("", {}, "");
  };
  const std::string levelFile = (scenes.Dir() / "Main/Level.yaml").string();
  const std::string kitFile = (scenes.Dir() / "parts/Kit.yaml").string();

  SceneFileError e = errorOf("objects:\n  - name: Room\n    children:\n      - instance: Kitt\n");
  EXPECT_EQ(e.File(), levelFile);
  EXPECT_EQ(e.Mark().line, 4);
  EXPECT_NE(e.Message().find("no template named 'Kitt'"), std::string::npos) << e.what();

  e = errorOf("objects:\n  - instance: Kit\n    components:\n      Recorder#1: {count: lots}\n");
  EXPECT_EQ(e.File(), levelFile);
  EXPECT_EQ(e.Mark().line, 4);
  // Six blanks, the 12 characters of 'Recorder#1: ', the brace and the 7 characters of 'count: '
  // come to 26, so the value lots starts at column 27.
  EXPECT_EQ(e.Mark().column, 27);
  EXPECT_NE(e.Message().find("object /Kit, component Recorder, field 'count'"), std::string::npos) << e.what();

  e = errorOf("objects:\n  - instance: Kit\n    removeChildren: [Arm/Hand]\n");
  EXPECT_EQ(e.File(), kitFile);
  EXPECT_EQ(e.Mark().line, 5);
  EXPECT_NE(e.Message().find("instance of Kit at " + levelFile + ":2:5"), std::string::npos) << e.what();
  EXPECT_NE(e.Message().find("no object named 'Hand' under /Kit/Arm"), std::string::npos) << e.what();
}

TEST_F(SceneFiles, IncludesAndBuildListStayInsideTheSceneDirectory) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", "include: [../outside.yaml]\n");
  EXPECT_THROW(scenes.Library()->Get("Main"), SceneFileError);
  // Overwrites the build list written above. The list is read while the library is made, so the
  // constructor itself throws and no scene has to be asked for.
  scenes.Write("build.yaml", "scenes:\n  - {name: Main, file: /etc/passwd}\n");
  EXPECT_THROW(SceneLibrary{scenes.Dir()}, SceneFileError);
}

// A link inside the scene directory that leads out of it is refused, whether the
// build list names it or a scene includes it (or a folder on its way is the link),
// and the message never shows the outside file's content; a link that stays inside
// is followed.
TEST_F(SceneFiles, LinksLeadingOutsideTheSceneDirectoryAreRefusedUnread) {
  namespace fs = std::filesystem;
  // A second temporary directory, so the outside files really exist and a refusal cannot be
  // mistaken for the error about a missing file.
  TempScenes outside;
  // A scene does not know the key colour, so reading this file would end in an error. The word
  // TOPSECRET is there to show up if such an error quoted the content.
  outside.Write("secret.yaml", "objects:\n  - name: TOPSECRET\n    colour: TOPSECRET\n");
  outside.Write("folder/secret.yaml", "objects:\n  - name: TOPSECRET\n    colour: TOPSECRET\n");
  scenes.Write("parts/Kit.yaml", "templates:\n  - name: Kit\n");
  // One link leads to a file outside, one to a folder outside and one to a file inside. The last
  // has to be followed, so what counts is where a link leads, not that it is a link.
  fs::create_symlink(outside.Dir() / "secret.yaml", scenes.Dir() / "Linked.yaml");
  fs::create_symlink(outside.Dir() / "folder", scenes.Dir() / "linked");
  fs::create_symlink(scenes.Dir() / "parts/Kit.yaml", scenes.Dir() / "Kit.yaml");
  scenes.BuildList({"Main"});
  struct Case {
    const char* include;
    bool refused;
  };
  for (const Case& c : {Case{"Linked.yaml", true}, Case{"linked/secret.yaml", true}, Case{"Kit.yaml", false},
                        Case{"./parts/Kit.yaml", false}}) {
    SCOPED_TRACE(c.include);
    scenes.Write("Main.yaml", std::string("objects: []\ninclude:\n  - ") + c.include + "\n");
    // Serves both outcomes: getting a scene is right for the cases not refused, and an error is
    // right for the others.
    try {
      EXPECT_EQ(scenes.Library()->Get("Main")->name, "Main");
      EXPECT_FALSE(c.refused);
    } catch (const SceneFileError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      EXPECT_EQ(e.File(), (scenes.Dir() / "Main.yaml").string());
      EXPECT_EQ(e.Mark().line, 3) << e.what();
      EXPECT_NE(e.Message().find("stays inside the scene directory"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("TOPSECRET"), std::string::npos) << e.what();
    }
  }
  scenes.Write("build.yaml", "scenes:\n  - {name: Main, file: Main.yaml}\n  - {name: Linked, file: Linked.yaml}\n");
  try {
    scenes.Library();
    ADD_FAILURE() << "a listed link leading outside is taken";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(std::string(e.what()).find("TOPSECRET"), std::string::npos) << e.what();
    EXPECT_EQ(e.File(), (scenes.Dir() / "build.yaml").string());
    EXPECT_EQ(e.Mark().line, 3) << e.what();
  }
}

// Each message names the place the user must edit: the include entry for a file
// that is missing, the build list entry for a listed one.
TEST_F(SceneFiles, AMissingFileIsNamedWhereItIsWritten) {
  // Gone is listed but its file is not written. A library can still be made over such a list, and
  // the missing file becomes an error when that scene is asked for, so Main can be tried first.
  scenes.BuildList({"Main", "Gone"});
  scenes.Write("Main.yaml", "include:\n  - parts/Kit.yaml\n  - parts/Nope.yaml\n");
  scenes.Write("parts/Kit.yaml", "templates:\n  - name: Kit\n");
  try {
    scenes.Library()->Get("Main");
    ADD_FAILURE() << "no error";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.File(), (scenes.Dir() / "Main.yaml").string());
    EXPECT_EQ(e.Mark().line, 3);
    EXPECT_EQ(e.Mark().column, 5);
    EXPECT_NE(e.Message().find("included file 'parts/Nope.yaml' does not exist"), std::string::npos) << e.what();
  }
  try {
    scenes.Library()->Get("Gone");
    ADD_FAILURE() << "no error";
  } catch (const SceneFileError& e) {
    EXPECT_EQ(e.File(), (scenes.Dir() / "build.yaml").string());
    EXPECT_EQ(e.Mark().line, 3);
    EXPECT_NE(e.Message().find("scene file 'Gone.yaml' of scene 'Gone' does not exist"), std::string::npos) << e.what();
  }
}

// A fault met at play names the file and line of the object's entry and of the
// component's: an included file's, and for a copy of a template, the instance
// entry and the template's component.
TEST_F(SceneFiles, PlayTimeFaultsNameTheIncludedFileAndLineThatHoldTheObject) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", "include: [parts/Kit.yaml, Main/Level.yaml]\nobjects:\n  - name: Root\n");
  scenes.Write("parts/Kit.yaml", "templates:\n  - name: Kit\n    components:\n      - {class: Recorder}\n");
  scenes.Write("Main/Level.yaml", R"(objects:
  - name: Room
    children:
      - name: Desk
        components:
          - class: Recorder
      - instance: Kit
)");
  World world({scenes.Library(), &store});
  std::vector<std::string> faults;
  // Set before the load, so a fault met while loading would be collected too and upset the count
  // of 2 below.
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  ASSERT_TRUE(world.LoadSceneNow("Main"));
  const std::string level = (scenes.Dir() / "Main/Level.yaml").string();
  const std::string kit = (scenes.Dir() / "parts/Kit.yaml").string();
  // Neither Recorder was given a target, so calling NeedTarget has to raise a fault. It arrives
  // here as a trace event and not as an exception.
  world.InvokeByName(*world.FindPath("/Room/Desk")->GetComponent<Recorder>(), "NeedTarget");
  // Copies an object of the running scene that is itself an instance of Kit. The fault below shows
  // the copy's path as /Kit, at the scene root, although /Root is passed along with it.
  GameObject& copy = world.Instantiate(*world.FindPath("/Room/Kit"), *world.FindPath("/Root"));
  world.InvokeByName(*copy.GetComponent<Recorder>(), "NeedTarget");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_NE(
      faults[0].find("object /Room/Desk (" + level + ":4), component Recorder (" + level + ":6), field \"target\""),
      std::string::npos)
      << faults[0];
  EXPECT_NE(faults[1].find("object /Kit (" + level + ":7), component Recorder (" + kit + ":4), field \"target\""),
            std::string::npos)
      << faults[1];
}

TEST_F(SceneFiles, ASceneIsParsedOnceAndSharedBetweenLoads) {
  scenes.BuildList({"Main"});
  scenes.Write("Main.yaml", "objects:\n  - name: Root\n");
  auto library = scenes.Library();
  auto first = library->Get("Main");
  scenes.Write("Main.yaml", "objects: [not valid");  // a re-read would fail
  // Compares the pointers and not the contents: both callers must hold the same parsed scene.
  EXPECT_EQ(library->Get("Main"), first);
}

TEST_F(SceneFiles, ABrokenSceneIsNotLoadedHalfWayAndTheRunningSceneStays) {
  scenes.BuildList({"Good", "Bad"});
  scenes.Write("Good.yaml", "objects:\n  - name: Root\n");
  // A is valid and stands before the faulty B, so a loader that built objects while still reading
  // would leave /A behind in the world.
  scenes.Write("Bad.yaml", "objects:\n  - name: A\n  - name: B\n    components:\n      - class: Nope\n");
  World world({scenes.Library(), &store});
  std::vector<std::string> faults;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Fault) faults.push_back(e.text);
  });
  ASSERT_TRUE(world.LoadSceneNow("Good"));
  // A load that fails is answered with false and one fault event; the parser's error does not come
  // out of the world as an exception.
  EXPECT_FALSE(world.LoadSceneNow("Bad"));
  EXPECT_EQ(world.SceneName(), "Good");
  EXPECT_NE(world.FindPath("/Root"), nullptr);
  EXPECT_EQ(world.FindPath("/A"), nullptr);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Bad.yaml:5:16"), std::string::npos) << faults[0];
}

// Hostile or broken files: whatever the bytes, reading a scene either succeeds or
// raises a SceneFileError; nothing else escapes and nothing crashes.
TEST(SceneFileLimits, MangledFilesOnlyEverGiveSceneFileErrors) {
  RegisterTestComponents();
  // The starting text is valid and brings materials, references, wiring and a template together,
  // so that small edits can reach many different checks.
  const std::string original = R"(assets:
  clips: [click]
  materials: [{name: red, colors: {_Color: [1, 0, 0, 1]}}]
objects:
  - name: Manager
    components:
      - {class: Recorder, label: boss, count: 3, target: /Canvas/Panel, list: [$Level0, null]}
      - class: Button
        onClick: [{target: /Manager, call: Recorder.Add, arg: 5}]
  - name: Canvas
    children: [{name: Panel, active: false, position: [1, 2, 3], rotation: [0, 90, 0]}]
templates:
  - name: Level0
    children: [{name: Enemy, tag: Enemy}]
)";
  // Mainly signs that mean something in YAML or in object paths, with digits and a few letters, so
  // an edit often changes the structure and not just a name.
  const std::string alphabet = "[]{}:,-&*!|>'\"#$/ \n\t0123456789abcnull.";
  // The seed is fixed and the C++ standard fixes this generator's sequence, so a round that fails
  // will meet the same text again on the next run.
  std::mt19937 rng(20261223);
  int parsed = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % text.size();
      // Overwrites one character, cuts 1 to 8, or inserts one. The position is below the current
      // size, and erase stops at the end by itself when fewer characters are left than asked for.
      switch (rng() % 3) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + rng() % 8); break;
        default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
      }
      // The next edit takes a remainder by the size, so the text must not be left empty.
      if (text.empty()) text = "x";
    }
    try {
      ParseScene(text, "Mangled", "Mangled.yaml");
      ++parsed;
    } catch (const SceneFileError&) {
    } catch (const std::exception& e) {
      // Ends the test at the first stray exception, with the round and the text that caused it.
      // The handler for SceneFileError has to stay above this one, because the first handler that
      // matches is taken.
      FAIL() << "round " << round << ": " << e.what() << "\n" << text;
    }
  }
  // If the starting text were itself invalid, nearly every round would end in an expected error
  // and the loop would prove little.
  EXPECT_GT(parsed, 0) << "some small edits leave a valid scene";
}

TEST(ShippedScenes, ExampleSceneLoads) {
  SceneLibrary library(CELLBREAK_SCENES_DIR);
  // Asking the library directly lets a fault in the scene throw here with its file and line; the
  // world below would answer with a false result instead.
  auto example = library.Get("Example");
  MemoryProgressStore store;
  World world({std::make_shared<SceneLibrary>(CELLBREAK_SCENES_DIR), &store});
  ASSERT_TRUE(world.LoadSceneNow("Example"));
  // One frame at 60 per second, so the scene has also run for a moment before it is looked at.
  world.Step(1.0 / 60);
  EXPECT_NE(world.FindPath("/Canvas/PlayButton"), nullptr);
}

}  // namespace
}  // namespace cb::test
