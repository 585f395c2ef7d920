#include "platform/runtime/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace cb::test {
namespace {

constexpr bool kSanitized = !BlockPool::kPooled;

struct Block {
  std::size_t size;
  unsigned char* memory;
};

// Blocks of many sizes, made in turns and filled with their own byte: none may
// overlap another, and each size's blocks follow one another in memory.
TEST(BlockPoolTest, BlocksOfOneSizeFollowEachOtherAndNeverOverlap) {
  const std::vector<std::size_t> sizes = {8, 104, 112, 264, 1000, 1024, 1025, 5000};
  std::vector<Block> blocks;
  for (int round = 0; round < 300; ++round)
    for (std::size_t size : sizes) {
      auto* memory = static_cast<unsigned char*>(BlockPool::Allocate(size));
      std::memset(memory, static_cast<int>(blocks.size() % 251), size);
      blocks.push_back({size, memory});
    }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    for (std::size_t b = 0; b < blocks[i].size; ++b)
      ASSERT_EQ(blocks[i].memory[b], i % 251) << "block " << i << " of " << blocks[i].size << " bytes was overwritten";
  if (!kSanitized) {
    // Blocks of 264 bytes (272 once rounded), after those that reuse freed ones.
    int adjacent = 0;
    for (std::size_t i = 3 + sizes.size(); i < blocks.size(); i += sizes.size())
      adjacent += reinterpret_cast<std::uintptr_t>(blocks[i].memory) -
                      reinterpret_cast<std::uintptr_t>(blocks[i - sizes.size()].memory) ==
                  272;
    EXPECT_GT(adjacent, 250);
  }
  for (const Block& block : blocks) BlockPool::Release(block.memory, block.size);
}

TEST(BlockPoolTest, AFreedBlockIsTheNextOfItsSize) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer build gives every block its own heap block";
  void* a = BlockPool::Allocate(48);
  void* b = BlockPool::Allocate(40);  // the same size once rounded
  BlockPool::Release(a, 48);
  void* c = BlockPool::Allocate(33);
  EXPECT_EQ(c, a);
  EXPECT_NE(c, b);
  BlockPool::Release(b, 40);
  BlockPool::Release(c, 33);
}

// A list in the pool's memory grows through blocks of 8 to 2,048 bytes (the last
// from the heap) with its entries intact, and gives each block back to its size.
TEST(BlockPoolTest, AListOfThePoolKeepsItsEntriesAndGivesItsBlocksBack) {
  std::vector<std::uintptr_t, PoolAllocator<std::uintptr_t>> list;
  for (std::uintptr_t i = 0; i < 200; ++i) list.push_back(i * 7);
  for (std::uintptr_t i = 0; i < 200; ++i) ASSERT_EQ(list[i], i * 7);
  list.resize(100);
  list.shrink_to_fit();
  const void* freed = list.data();
  decltype(list)().swap(list);
  if (kSanitized) return;
  void* next = BlockPool::Allocate(800);
  EXPECT_EQ(next, freed);
  BlockPool::Release(next, 800);
}

}  // namespace
}  // namespace cb::test
