/*
 * Checks how slash-separated paths lead to objects, from the world's roots or from a given object,
 * and what a failed walk reports. FindPath gives just the object, while WalkPath also tells the
 * segment that matched nothing, the path covered so far, and the parent and list where the search
 * stopped.
 */
#include <gtest/gtest.h>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

// /Canvas/Panel/Close (Panel inactive), /Canvas/Play, /Other.
class WorldPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = &world.CreateObject("Canvas");
    // Inactive, so that a walk to Close has to pass through an inactive object.
    panel = &world.CreateObject("Panel", canvas, false);
    close = &world.CreateObject("Close", panel);
    play = &world.CreateObject("Play", canvas);
    world.CreateObject("Other");
  }
  World world;
  GameObject *canvas = nullptr, *panel = nullptr, *close = nullptr, *play = nullptr;
};

TEST_F(WorldPathTest, FindsObjectsActiveOrNotFromTheRootOrAnObject) {
  EXPECT_EQ(world.FindPath("/Canvas"), canvas);
  EXPECT_EQ(world.FindPath("/Canvas/Panel/Close"), close);
  EXPECT_EQ(world.WalkPath("/Canvas/Play").found, play);
  EXPECT_EQ(canvas->FindChild("Panel/Close"), close);
  EXPECT_EQ(World::WalkPath(*panel, "Close").found, close);
}

TEST_F(WorldPathTest, AFailedWalkTellsWhichSegmentNamedNothingAndWhatWasThere) {
  struct Case {
    std::string path;
    std::string missing, reached;
    const GameObject* parent;
    std::size_t there;  // how many objects the segment was looked for among
  };
  // The counts follow from the tree: two roots, two children of Canvas, none under Close. An empty
  // segment, as in "/" or "//", counts as a name that matches nothing.
  const Case cases[] = {
      {"/Nope/Play", "Nope", "", nullptr, 2},
      {"/Canvas/Nope", "Nope", "/Canvas", canvas, 2},
      {"/Canvas/Panel/Close/Deeper", "Deeper", "/Canvas/Panel/Close", close, 0},
      {"/Canvas//Play", "", "/Canvas", canvas, 2},
      {"/", "", "", nullptr, 2},
      {"$Canvas", "Canvas", "", nullptr, 0},  // no templates
  };
  for (const Case& c : cases) {
    const PathWalk walk = world.WalkPath(c.path);
    EXPECT_EQ(walk.found, nullptr) << c.path;
    EXPECT_EQ(walk.missing, c.missing) << c.path;
    EXPECT_EQ(walk.reached, c.reached) << c.path;
    EXPECT_EQ(walk.parent, c.parent) << c.path;
    ASSERT_NE(walk.among, nullptr) << c.path;
    EXPECT_EQ(walk.among->size(), c.there) << c.path;
  }
  // From an object, the reached part has no leading slash. If the first segment already fails it
  // is empty, and the parent is the starting object instead of null.
  const PathWalk relative = World::WalkPath(*canvas, "Panel/Open");
  EXPECT_EQ(relative.missing, "Open");
  EXPECT_EQ(relative.reached, "Panel");
  EXPECT_EQ(relative.parent, panel);
  EXPECT_EQ(World::WalkPath(*canvas, "Nope").reached, "");
  EXPECT_EQ(World::WalkPath(*canvas, "Nope").parent, canvas);
}

TEST_F(WorldPathTest, TextThatIsNoPathNamesNothing) {
  for (const char* text : {"", "Canvas", "Canvas/Play"}) {
    const PathWalk walk = world.WalkPath(text);
    EXPECT_EQ(walk.found, nullptr) << text;
    // A null list tells text that is no path from a path that failed, where the list is set even
    // when it is empty.
    EXPECT_EQ(walk.among, nullptr) << text;
    EXPECT_EQ(world.FindPath(text), nullptr) << text;
  }
}

}  // namespace
}  // namespace cb::test
