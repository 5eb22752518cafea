#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/BlockPool.h"

namespace barn {
namespace {

struct Block {
  unsigned char* at;
  size_t size;
};

// Fills every block with its own byte and checks that no other block wrote over it.
void expectApartAndWhole(const std::vector<Block>& blocks) {
  for (size_t i = 0; i < blocks.size(); ++i)
    std::memset(blocks[i].at, static_cast<int>(i % 251), blocks[i].size);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const auto expected = static_cast<unsigned char>(i % 251);
    const bool whole = std::all_of(blocks[i].at, blocks[i].at + blocks[i].size,
                                   [&](unsigned char b) { return b == expected; });
    EXPECT_TRUE(whole) << "block " << i << " of " << blocks[i].size << " bytes was overwritten";
  }
}

TEST(BlockPool, BlocksOfEverySizeAreAlignedAndApartAcrossReuse) {
  // Sizes on both sides of each size class's edge, and beyond the pooled sizes.
  const size_t sizes[] = {1, 8, 15, 16, 17, 31, 32, 33, 100, 200, 496, 511, 512, 513, 4096};
  std::vector<Block> blocks;
  for (int round = 0; round < 3; ++round) {
    for (int copy = 0; copy < 300; ++copy)
      for (size_t size : sizes)
        blocks.push_back({static_cast<unsigned char*>(BlockPool::allocate(size)), size});
    for (const Block& block : blocks)
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.at) % alignof(std::max_align_t), 0u)
          << block.size << " bytes";
    expectApartAndWhole(blocks);
    // Every other block back, so that the next round takes freed blocks and new ones together.
    std::vector<Block> kept;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (i % 2)
        BlockPool::release(blocks[i].at, blocks[i].size);
      else
        kept.push_back(blocks[i]);
    blocks = std::move(kept);
  }
  for (const Block& block : blocks) BlockPool::release(block.at, block.size);
}

TEST(BlockPool, BlocksMadeOnOneThreadCanBeFreedOnAnother) {
  std::vector<Block> blocks;
  std::thread maker([&] {
    for (size_t i = 0; i < 2000; ++i) {
      size_t size = 24 + i % 7 * 40;
      blocks.push_back({static_cast<unsigned char*>(BlockPool::allocate(size)), size});
    }
  });
  maker.join();
  expectApartAndWhole(blocks);
  for (const Block& block : blocks) BlockPool::release(block.at, block.size);
  // The freed blocks now serve this thread, and stay apart from its new ones.
  std::vector<Block> again;
  for (size_t i = 0; i < 4000; ++i) {
    size_t size = 24 + i % 7 * 40;
    again.push_back({static_cast<unsigned char*>(BlockPool::allocate(size)), size});
  }
  expectApartAndWhole(again);
  for (const Block& block : again) BlockPool::release(block.at, block.size);
}

}  // namespace
}  // namespace barn
