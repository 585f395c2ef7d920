/*
 * Checks that a label's text is traced with its object's path when it changes, and that setting
 * the same text again is silent.
 */
#include "platform/engine/ui/Text.h"

#include <gtest/gtest.h>

#include "platform/runtime/World.h"

namespace cb::test {
namespace {

TEST(TextTest, SetTextTracesTheLabelOnlyWhenItChanges) {
  World world;
  std::vector<std::string> labels;
  world.SetTraceSink([&](const TraceEvent& e) {
    if (e.kind == TraceKind::Label) labels.push_back(e.text);
  });
  auto& canvas = world.CreateObject("Canvas");
  auto& label = world.CreateObject("Timer", &canvas).AddComponent<Text>();
  label.SetText("0:10");
  label.SetText("0:10");
  label.SetText("0:09");
  // Clearing the text counts as a change and traces an empty value once; five calls give three
  // entries.
  label.SetText("");
  label.SetText("");
  EXPECT_EQ(label.GetText(), "");
  EXPECT_EQ(labels, (std::vector<std::string>{"/Canvas/Timer: 0:10", "/Canvas/Timer: 0:09", "/Canvas/Timer: "}));
}

}  // namespace
}  // namespace cb::test
