/*
 * Loads a small fixture scene, renders it to SVG and checks the result as plain text, with no XML
 * parser. The fixture builds the world on a store, loads the scene and steps once; a test may then
 * change the store, the world or the render input before it calls Render. From the returned
 * string, Element picks a start tag by a fragment of its attributes, Attr reads a value from that
 * tag and Count tallies raw substrings. GoogleTest makes a new fixture object for each test, so
 * store writes and time scale changes don't carry over.
 */
#include "view/SceneSvg.h"

#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "platform/engine/ui/Button.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {
namespace {

class SceneSvgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WorldOptions options;
    options.scenes = std::make_shared<SceneLibrary>(std::string(CELLBREAK_SOURCE_DIR) + "/tests/view/fixtures");
    options.store = &store;
    world = std::make_unique<World>(std::move(options));
    // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so no
    // test renders a world without its scene.
    ASSERT_TRUE(world->LoadSceneNow("Yard"));
    world->Step(1.0 / 60);
  }

  // The one element (start tag) whose attributes hold all of `parts`, in order.
  static std::string Element(const std::string& svg, const std::string& parts) {
    std::string found;
    int count = 0;
    // Each '<' starts a candidate that runs to the next '>'. This relies on '>' being escaped
    // inside attribute values; a raw one would cut the tag short.
    for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
      const std::string tag = svg.substr(at, svg.find('>', at) - at + 1);
      if (tag.find(parts) == std::string::npos) continue;
      found = tag;
      ++count;
    }
    // Not fatal: with no match the caller gets an empty string, with several the last one. Calls
    // that drop the result still check that exactly one such tag exists.
    EXPECT_EQ(count, 1) << "elements with " << parts;
    return found;
  }
  // The leading space makes the name match whole, so "width" can't match inside "stroke-width".
  // The value comes back still escaped, and "(none)" tells a missing attribute from an empty one;
  // std::stod throws on it.
  static std::string Attr(const std::string& element, const std::string& name) {
    std::smatch m;
    if (std::regex_search(element, m, std::regex(" " + name + "=\"([^\"]*)\""))) return m[1];
    return "(none)";
  }
  static int Count(const std::string& svg, const std::string& part) {
    int n = 0;
    for (std::size_t at = svg.find(part); at != std::string::npos; at = svg.find(part, at + 1)) ++n;
    return n;
  }

  // Declared before the world, which holds a pointer to it: members are destroyed in reverse
  // order, so the store outlives the world.
  MemoryProgressStore store;
  std::unique_ptr<World> world;
};

TEST_F(SceneSvgTest, TheMapShowsWhatIsInTheWorld) {
  const std::string svg = SceneSvg::Render(*world, {});
  // rfind with position 0 can match only at the start, so this is a starts-with test.
  ASSERT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_EQ(Count(svg, "<g"), Count(svg, "</g>"));
  EXPECT_NE(svg.find("data-scene=\"Yard\""), std::string::npos);

  EXPECT_EQ(Attr(Element(svg, "class=\"collider\" data-object=\"/Wall\""), "data-shape"), "box");
  EXPECT_EQ(Attr(Element(svg, "class=\"volume armed\" data-object=\"/Exit Zone\""), "data-shape"), "box");
  EXPECT_EQ(Attr(Element(svg, "class=\"volume disarmed\" data-object=\"/Closed Zone\""), "data-shape"), "sphere");
  EXPECT_EQ(Attr(Element(svg, "class=\"player\" data-object=\"/Player\""), "data-health"), "80.0");
  // One mark for the enemy, with the health of its model.
  EXPECT_EQ(Attr(Element(svg, "class=\"enemy\" data-object=\"/Guard\""), "data-health"), "40.0");
  EXPECT_EQ(Count(svg, "data-object=\"/Guard/Model\""), 0);
  Element(svg, "class=\"car\" data-object=\"/Van\"");
  Element(svg, "class=\"route\" data-object=\"/Van\"");
  EXPECT_EQ(Attr(Element(svg, "class=\"waypoint\" data-object=\"/Route/P1\""), "data-index"), "1");
  Element(svg, "class=\"camera\" data-object=\"/Main Camera\"");
  for (const char* label : {">Player<", ">Guard<", ">Van<", ">Exit Zone<", ">Main Camera<"})
    EXPECT_EQ(Count(svg, label), 1) << label;
  // The map frames the yard (50 m from the camera to the wall), not the ground
  // under it, which it cuts.
  EXPECT_EQ(Attr(Element(svg, "class=\"scale-bar\""), "data-metres"), "10");
  Element(svg, "class=\"collider\" data-object=\"/Ground\"");
  Element(svg, "<g id=\"map\" clip-path=\"url(#map-clip)\"");
  Element(svg, "class=\"north-arrow\"");
  Element(svg, "class=\"legend\"");

  // North is up: the wall (z 30) is drawn above the player (z 0).
  const std::string wall = Attr(Element(svg, "class=\"collider\" data-object=\"/Wall\""), "points");
  // Takes the y of the first point: the text after the first comma, where stod stops at the end of
  // the number. SVG y grows downwards, so the smaller value is the higher one.
  const double wallTop = std::stod(wall.substr(wall.find(',') + 1));
  const double playerY = std::stod(Attr(Element(svg, "class=\"player\" data-object"), "cy"));
  EXPECT_LT(wallTop, playerY);
}

TEST_F(SceneSvgTest, TheScreensShowShownUiWithPressability) {
  SceneSvgInput input;
  // An empty string means pressable, any other text is the reason for refusal. The Button is
  // dereferenced unchecked, so this may be called only for objects that have one.
  input.whyNotPressable = [](const GameObject& o) {
    return o.GetComponent<Button>()->Pressable() ? std::string() : o.Path() + ": its Button is not interactable";
  };
  const std::string svg = SceneSvg::Render(*world, input);
  Element(svg, "class=\"canvas\" data-object=\"/Canvas\"");

  const std::string go = Element(svg, "class=\"ui button pressable text\" data-object=\"/Canvas/Go\"");
  EXPECT_EQ(Attr(go, "data-press"), "/Canvas/Go");
  EXPECT_EQ(Attr(go, "data-text"), "GO &lt;now&gt;");  // escaped, never markup
  EXPECT_EQ(Count(svg, "<now>"), 0);

  const std::string locked = Element(svg, "class=\"ui button refused text\" data-object=\"/Canvas/Locked\"");
  EXPECT_EQ(Attr(locked, "data-pressable"), "false");
  EXPECT_EQ(Attr(locked, "data-why"), "/Canvas/Locked: its Button is not interactable");
  // The drawn text drops the "/Canvas/Locked: " prefix that data-why keeps.
  EXPECT_EQ(Count(svg, ">its Button is not interactable</text>"), 1);

  EXPECT_EQ(Attr(Element(svg, "data-object=\"/Canvas/Score\""), "data-text"), "Score: 3");
  const std::string bar = Element(svg, "class=\"ui image\" data-object=\"/Canvas/Bar\"");
  EXPECT_EQ(Attr(bar, "data-fill"), "0.250");
  EXPECT_EQ(Attr(bar, "data-sprite"), "bar");
  // What is hidden is not drawn.
  EXPECT_EQ(Count(svg, "SECRET"), 0);
  // No closing quote in the pattern, so paths of children below the panel count too.
  EXPECT_EQ(Count(svg, "/Canvas/Panel"), 0);
}

TEST_F(SceneSvgTest, APlacedObjectKeepsItsRectAndTheRestFormAColumn) {
  const std::string svg = SceneSvg::Render(*world, {});
  // The screen frame is 1920 px wide drawn 570 wide: the rect [100, 50, 400, 120]
  // keeps its proportions; the unplaced objects stack one row apart.
  auto box = [&](const std::string& object) {
    // Finds the object's first mention, then the next ui-box after it, so the box must follow its
    // object's tag. For an unknown object both searches give npos and substr throws.
    const std::size_t at = svg.find("data-object=\"" + object + "\"");
    const std::size_t rect = svg.find("<rect class=\"ui-box\"", at);
    return svg.substr(rect, svg.find("/>", rect) - rect);
  };
  const std::string screen = Element(svg, "class=\"screen\"");
  // At 570 wide the factor is 570 / 1920 = 0.296875, so the width 400 becomes 118.75 and the x
  // offset 100 becomes 29.69. The 0.1 tolerance leaves room for rounded output.
  const double factor = std::stod(Attr(screen, "width")) / 1920;
  const std::string go = box("/Canvas/Go");
  EXPECT_NEAR(std::stod(Attr(go, "width")), 400 * factor, 0.1);
  EXPECT_NEAR(std::stod(Attr(go, "height")), 120 * factor, 0.1);
  EXPECT_NEAR(std::stod(Attr(go, "x")) - std::stod(Attr(screen, "x")), 100 * factor, 0.1);
  EXPECT_NEAR(std::stod(Attr(go, "y")) - std::stod(Attr(screen, "y")), 50 * factor, 0.1);
  const double score = std::stod(Attr(box("/Canvas/Score"), "y"));
  const double bar = std::stod(Attr(box("/Canvas/Bar"), "y"));
  const double locked = std::stod(Attr(box("/Canvas/Locked"), "y"));
  // Unplaced objects start below the bottom edge of the screen frame.
  EXPECT_GT(score, std::stod(Attr(screen, "y")) + std::stod(Attr(screen, "height")));
  EXPECT_DOUBLE_EQ(bar - score, locked - bar);
}

TEST_F(SceneSvgTest, TheHeaderTellsSceneModeTimeAndTheKeysWritten) {
  // Written after the fixture's only step, so the header must read the store at render time. The
  // level key is not among changedKeys, so its 3, shown as 4, can't come from there.
  store.WriteInt("MyMode", 5);
  store.WriteInt("MyCurrentLevel_First", 3);
  world->SetTimeScale(0);
  SceneSvgInput input;
  input.simulatedSeconds = 12.5;
  // The second key holds angle brackets to check that key names are escaped as well.
  input.changedKeys = {{"MyMode", 5}, {"Lock<2>", 1}};
  const std::string svg = SceneSvg::Render(*world, input);
  const std::string mode = Element(svg, "class=\"mode\"");
  EXPECT_EQ(Attr(mode, "data-mode"), "5");
  EXPECT_EQ(Attr(mode, "data-prison-level"), "4");  // shown as index + 1
  const std::string clock = Element(svg, "class=\"clock\"");
  EXPECT_EQ(Attr(clock, "data-time"), "12.500");
  EXPECT_EQ(Attr(clock, "data-timescale"), "0");
  EXPECT_EQ(Attr(clock, "data-volume"), "1");
  EXPECT_EQ(Attr(Element(svg, "data-key=\"MyMode\""), "data-value"), "5");
  Element(svg, "data-key=\"Lock&lt;2&gt;\"");
}

}  // namespace
}  // namespace cb
