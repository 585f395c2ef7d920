#include "runner/EventsSinceExpect.h"

#include <string>

#include <gtest/gtest.h>

namespace cb {
namespace {

auto Is(std::string_view wanted) {
  return [wanted](std::string_view text) { return text == wanted; };
}

TEST(EventsSinceExpectTest, AnswersAsTheWholeListWouldWhileKeepingItsBound) {
  EventsSinceExpect events;
  // A run that plays the same few clips without end keeps them all.
  for (int i = 0; i < 1'000'000; ++i) events.Add(i % 3 ? "step" : "punch");
  EXPECT_EQ(events.Count(), 1'000'000u);
  EXPECT_EQ(events.Forgotten(), 0u);
  EXPECT_EQ(events.Find(Is("punch")), "punch");
  EXPECT_EQ(events.Find([](std::string_view t) { return t.size() == 4 || t.size() == 5; }), "punch")
      << "the first seen of several matches, as a walk from the oldest finds";
  EXPECT_EQ(events.Find(Is("jump")), std::nullopt);
  EXPECT_EQ(events.Latest(), (std::vector<std::string>{"step", "punch", "step", "step", "punch"}));

  // Texts that never repeat: the oldest distinct ones go, the count stays true.
  events.Consume();
  const std::size_t distinct = EventsSinceExpect::kDistinctKept + 10;
  for (std::size_t i = 0; i < distinct; ++i) events.Add("line " + std::to_string(i));
  EXPECT_EQ(events.Count(), distinct);
  EXPECT_EQ(events.Forgotten(), 10u);
  EXPECT_EQ(events.Find(Is("line 9")), std::nullopt);
  EXPECT_EQ(events.Find(Is("line 10")), "line 10");
  EXPECT_EQ(events.Latest().back(), "line " + std::to_string(distinct - 1));
  events.Add("line 0");  // seen again: kept again
  EXPECT_EQ(events.Find(Is("line 0")), "line 0");

  events.Consume();
  EXPECT_EQ(events.Count(), 0u);
  EXPECT_EQ(events.Forgotten(), 0u);
  EXPECT_EQ(events.Find(Is("line 0")), std::nullopt);
  EXPECT_TRUE(events.Latest().empty());
}

}  // namespace
}  // namespace cb
