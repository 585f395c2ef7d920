#include "platform/scene/SceneArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/scene/PlainYamlReader.h"
#include "platform/scene/SceneValue.h"

namespace cb::test {
namespace {

// Blocks handed out are aligned as asked and never overlap, within a block, across
// the end of one and for a request larger than a block.
TEST(SceneArena, HandsOutAlignedBlocksThatNeverOverlap) {
  struct Request {
    std::size_t bytes;
    std::size_t align;
  };
  const std::vector<Request> requests = {{1, 1},  {24, 8},    {3, 1},    {16, 16},     {40, 8},
                                         {1, 64}, {60000, 8}, {9000, 8}, {200000, 16}, {8, 8}};
  SceneArena arena;
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> taken;
  for (int round = 0; round < 3; ++round)
    for (const Request& r : requests) {
      auto* at = static_cast<unsigned char*>(arena.Allocate(r.bytes, r.align));
      const auto start = reinterpret_cast<std::uintptr_t>(at);
      EXPECT_EQ(start % r.align, 0u) << r.bytes << " bytes aligned to " << r.align;
      std::fill(at, at + r.bytes, static_cast<unsigned char>(round));
      taken.emplace_back(start, start + r.bytes);
    }
  std::sort(taken.begin(), taken.end());
  for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_LE(taken[i - 1].second, taken[i].first);
}

bool OnHeap(const SceneValue& v) {
  if (v.items.get_allocator().arena || v.entries.get_allocator().arena || v.keyMarks.get_allocator().arena)
    return false;
  return std::all_of(v.items.begin(), v.items.end(), OnHeap) &&
         std::all_of(v.entries.begin(), v.entries.end(), [](const auto& e) { return OnHeap(e.second); });
}

// A tree kept in an arena reads as the same tree on the heap, and a copy of it
// takes the heap, so that it may outlive the arena.
TEST(SceneArena, ATreeInAnArenaReadsAsOnTheHeapAndItsCopyTakesTheHeap) {
  const char* text =
      "objects:\n"
      "  - name: A long enough name to leave the string's own room\n"
      "    position: [1, 2, 3]\n"
      "    children: [{name: B, tag: T}, {name: C}]\n"
      "templates: []\n";
  const std::optional<SceneValue> heap = ReadPlainYaml(text, 64);
  ASSERT_TRUE(heap);
  EXPECT_TRUE(OnHeap(*heap));
  std::optional<SceneValue> copy;
  {
    SceneArena arena;
    const std::optional<SceneValue> kept = ReadPlainYaml(text, 64, &arena);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->entries.get_allocator().arena, &arena);
    EXPECT_EQ(*kept, *heap);
    copy = *kept;
  }
  EXPECT_TRUE(OnHeap(*copy));
  EXPECT_EQ(*copy, *heap);
}

}  // namespace
}  // namespace cb::test
