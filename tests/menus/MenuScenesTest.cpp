// The shipped menu scenes: they load, run without scene-data faults, and offer a
// button for every handler of their components.
#include <gtest/gtest.h>

#include "MenuTestWorld.h"
#include "menus/Menumangerkyn.h"

namespace cb::test {
namespace {

// The parameter is a scene name, so a scene added to MenuSceneFiles() is loaded and run here
// without further changes.
class MenuScenesTest : public MenuTestWorld, public ::testing::WithParamInterface<std::string> {};

// One second of frames gives start-up code and short timers a chance to fault. The scene name is
// compared afterwards, so a scene that leaves by itself also fails.
TEST_P(MenuScenesTest, LoadsAndRunsWithoutFaults) {
  Load(GetParam());
  Frames(1.0);
  EXPECT_EQ(world_->SceneName(), GetParam());
  EXPECT_EQ(Faults(), "");
}

INSTANTIATE_TEST_SUITE_P(Scenes, MenuScenesTest, ::testing::ValuesIn(MenuSceneFiles()), [](const auto& info) {
  std::string name = info.param;
  // Test names may hold letters, digits and underscores, so "CarSelection 1" has to become
  // "CarSelection_1".
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

// Class and method are plain strings that are compared with the button wiring in the scene, so a
// renamed handler must be renamed here as well.
struct Handlers {
  const char* scene;
  const char* cls;
  std::vector<const char*> methods;
};

class MenuButtonsTest : public MenuTestWorld, public ::testing::WithParamInterface<Handlers> {};

TEST_P(MenuButtonsTest, EveryHandlerHasAButton) {
  Load(GetParam().scene);
  // The last argument is false so that buttons which cannot be pressed at this moment, being
  // locked or on a closed panel, still count as wired.
  for (const char* method : GetParam().methods)
    EXPECT_NE(FindButton(GetParam().cls, method, {}, false), nullptr) << GetParam().cls << "." << method;
}

// The class name serves as the test name and names must be unique, so a second row for the same
// class would need a longer name.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MenuButtonsTest,
    ::testing::Values(
        Handlers{
            "Startkyn",
            "Start_Scenekyn",
            {"Play", "level_mode", "back", "cutscene", "yes", "volumeon", "volumeoff", "Rateuss", "Moree", "privacy"}},
        Handlers{"cityselectionkyn", "dayselectorkyn", {"back", "next"}},
        Handlers{"Main_Menukyn",
                 "Menumangerkyn",
                 {"back", "Mode", "map", "load_mapselection", "Mode_Selection", "selectbtnMode", "SelectLevelM1",
                  "SelectLevelFirst"}},
        Handlers{"PlayerSelection",
                 "VehicleSelection",
                 {"NextVehicle", "PreviousVehicle", "Monster_Select", "SelectVehicle", "ShowDialogs", "Play", "Back"}},
        Handlers{"CarSelection 1",
                 "VehicleSelectionPrison",
                 {"NextVehicle", "PreviousVehicle", "SelectPrison", "SelectVehicle", "ShowDialogs", "Play", "Back"}},
        Handlers{
            "PlayerSelectionPrisonkyn", "playerselection", {"selectcharactor", "selectbutton", "Play", "backbutton"}}),
    [](const auto& info) { return std::string(info.param.cls); });

struct ArgButtons {
  const char* scene;
  const char* cls;
  const char* method;
  int count;  // arguments 0..count-1, one button each
};

class MenuArgButtonsTest : public MenuTestWorld, public ::testing::WithParamInterface<ArgButtons> {};

TEST_P(MenuArgButtonsTest, OneButtonPerArgument) {
  const ArgButtons& c = GetParam();
  Load(c.scene);
  // One counter per argument, raised for each button found anywhere in the scene that calls the
  // method with it.
  std::vector<int> seen(static_cast<std::size_t>(c.count), 0);
  for (GameObject* o : world_->AllObjects())
    for (Button* b : o->GetComponents<Button>())
      for (const Wiring& w : b->onClick)
        if (w.Calls(c.cls, c.method)) {
          const int arg = std::get<int>(w.arg);
          // Guards the index into seen: an argument outside the list ends the test with the
          // button's path instead of writing out of bounds.
          ASSERT_TRUE(arg >= 0 && arg < c.count) << o->Path() << " passes " << arg;
          ++seen[static_cast<std::size_t>(arg)];
        }
  // A missing button leaves 0 and a doubled one gives 2; both fail, and the message names the
  // argument.
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], 1) << c.method << " " << i;
}

// Classes repeat in these rows, so the test name joins class and method.
INSTANTIATE_TEST_SUITE_P(Lists, MenuArgButtonsTest,
                         ::testing::Values(ArgButtons{"Main_Menukyn", "Menumangerkyn", "Mode_Selection", 6},
                                           ArgButtons{"Main_Menukyn", "Menumangerkyn", "SelectLevelFirst", 35},
                                           ArgButtons{"Main_Menukyn", "Menumangerkyn", "SelectLevelM1", 30},
                                           ArgButtons{"PlayerSelection", "VehicleSelection", "Monster_Select", 11},
                                           ArgButtons{"PlayerSelection", "VehicleSelection", "SelectVehicle", 11},
                                           ArgButtons{"CarSelection 1", "VehicleSelectionPrison", "SelectPrison", 11},
                                           ArgButtons{"CarSelection 1", "VehicleSelectionPrison", "SelectVehicle", 11}),
                         [](const auto& info) { return std::string(info.param.cls) + "_" + info.param.method; });

// Each lock icon and highlight of the menu's lists sits on the button of its own index.
class MenuSceneDataTest : public MenuTestWorld {};

TEST_F(MenuSceneDataTest, LevelLocksAndHighlightsBelongToTheirButtons) {
  Load("Main_Menukyn");
  const auto& menu = Comp<Menumangerkyn>("/Menu");
  // Pairs a list of icons with the handler that the buttons below those icons call.
  struct List {
    const std::vector<ObjectRef>* icons;
    const char* method;
  };
  // Lock and highlight lists of one campaign name the same method, so entry i of both must sit on
  // the button that passes i. A list in another order would unlock or light up the wrong level.
  for (const List& list : {List{&menu.LockM1, "SelectLevelM1"}, List{&menu.levelHover, "SelectLevelM1"},
                           List{&menu.Lockfirst, "SelectLevelFirst"}, List{&menu.levelHover2, "SelectLevelFirst"}})
    for (std::size_t i = 0; i < list.icons->size(); ++i) {
      const Button* b = (*list.icons)[i]->Parent()->GetComponent<Button>();
      // Asserted before the pointer is used in the checks below.
      ASSERT_NE(b, nullptr);
      // With exactly one wiring, looking at onClick[0] covers everything the button does.
      ASSERT_EQ(b->onClick.size(), 1u);
      EXPECT_TRUE(b->onClick[0].Calls("Menumangerkyn", list.method));
      EXPECT_EQ(b->onClick[0].arg, MethodArg(static_cast<int>(i))) << list.method << " " << i;
    }
  // Highlights are indexed by mode number, so entry 3 must be on the button that chooses mode 3.
  for (std::size_t m = 0; m < menu.Modehover.size(); ++m) {
    const Button* b = menu.Modehover[m]->Parent()->GetComponent<Button>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->onClick[0].arg, MethodArg(static_cast<int>(m))) << "mode highlight " << m;
  }
  // Modes holds the button objects themselves, while ModeLock holds icons one level below them.
  // Both are read with the same index, so the two lists must stay parallel.
  for (std::size_t m = 0; m < menu.Modes.size(); ++m) {
    EXPECT_EQ(menu.ModeLock[m]->Parent(), menu.Modes[m].Get());
    EXPECT_EQ(menu.Modes[m]->GetComponent<Button>()->onClick[0].arg, MethodArg(static_cast<int>(m)));
  }
}

}  // namespace
}  // namespace cb::test
