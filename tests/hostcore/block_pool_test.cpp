// The pool of kept scratch blocks: a block given back is handed out again,
// a request it does not suit gets another, the pool's caps hold, and
// everything is freed on release -- also through the reference host, whose
// pool (the fills off) keeps a transform's scratch between calls and gives
// it all back at host_close.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_abi.h"
#include "hostcore/block_pool.h"
#include "refhost/refhost.h"
#include "tests/support/fake_module.h"

namespace hostcore_test {
namespace {

using hostcore::BlockPool;

bool aligned(const void *block) {
  return reinterpret_cast<uintptr_t>(block) % KELI_SCRATCH_ALIGNMENT == 0;
}

// Sizes on both sides of the mapped threshold.
const std::size_t kSizes[] = {48, 4096, 100000, hostcore::kHugeFrom + 8, 3 * hostcore::kHugeFrom};

TEST(BlockPool, AGivenBackBlockIsHandedOutAgainToTheNextRequestItFits) {
  for (const std::size_t bytes : kSizes) {
    BlockPool pool;
    void *first = hostcore::pool_take(pool, bytes);
    ASSERT_NE(first, nullptr) << bytes;
    EXPECT_TRUE(aligned(first)) << bytes;
    std::memset(first, 0x5A, bytes);  // every byte is the caller's
    EXPECT_TRUE(hostcore::pool_give(pool, first));
    EXPECT_EQ(hostcore::pool_take(pool, bytes), first) << bytes;
    EXPECT_EQ(hostcore::pool_take(pool, 0), nullptr) << "a zero-byte request gets nothing";
  }
}

TEST(BlockPool, TwoBlocksLentAtOnceAreDistinctAndAGivenBackOneIsNotLentTwice) {
  BlockPool pool;
  void *a = hostcore::pool_take(pool, 1000);
  void *b = hostcore::pool_take(pool, 1000);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(hostcore::pool_give(pool, a));
  EXPECT_FALSE(hostcore::pool_give(pool, a)) << "a second give of one block";
  int unknown = 0;
  EXPECT_FALSE(hostcore::pool_give(pool, &unknown));
  EXPECT_EQ(hostcore::pool_take(pool, 1000), a);
  EXPECT_NE(hostcore::pool_take(pool, 1000), b) << "b is still lent";
}

// Which kept block a request gets: the smallest that holds it, and none
// that is more than twice the request.
struct FitRow {
  const char *name;
  std::size_t kept_a, kept_b, asked;
  int expected;  // 0: block a, 1: block b, -1: a fresh one
};

const FitRow kFits[] = {
    {"the_smaller_that_holds_it", 8000, 5000, 4500, 1},
    {"the_only_one_that_holds_it", 8000, 5000, 6000, 0},
    {"none_too_small", 3000, 2000, 4000, -1},
    {"none_more_than_twice_the_request", 80000, 50000, 1000, -1},
    {"not_even_a_little_more_than_twice", 2001, 3500, 1000, -1},
    {"exactly_twice", 2000, 9000, 1000, 0},
};

class PoolFit : public ::testing::TestWithParam<FitRow> {};

TEST_P(PoolFit, TakesTheSmallestKeptBlockThatSuits) {
  const FitRow &row = GetParam();
  BlockPool pool;
  void *a = hostcore::pool_take(pool, row.kept_a);
  void *b = hostcore::pool_take(pool, row.kept_b);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  ASSERT_TRUE(hostcore::pool_give(pool, a));
  ASSERT_TRUE(hostcore::pool_give(pool, b));
  void *got = hostcore::pool_take(pool, row.asked);
  ASSERT_NE(got, nullptr);
  void *const wanted = row.expected == 0 ? a : row.expected == 1 ? b : nullptr;
  if (wanted != nullptr) {
    EXPECT_EQ(got, wanted);
  } else {
    EXPECT_TRUE(got != a && got != b);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, PoolFit, ::testing::ValuesIn(kFits),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BlockPool, KeepsNoMoreThanItsCountOfBlocks) {
  const std::size_t before = hostcore::pool_blocks_alive();
  BlockPool pool;
  std::vector<void *> blocks;
  for (std::size_t i = 0; i < hostcore::kPoolBlocks + 3; ++i) blocks.push_back(hostcore::pool_take(pool, 256));
  EXPECT_EQ(hostcore::pool_blocks_alive(), before + blocks.size());
  for (void *block : blocks) EXPECT_TRUE(hostcore::pool_give(pool, block));
  EXPECT_EQ(pool.kept.size(), hostcore::kPoolBlocks);
  EXPECT_EQ(hostcore::pool_blocks_alive(), before + hostcore::kPoolBlocks);
  hostcore::pool_release(pool);
  EXPECT_EQ(hostcore::pool_blocks_alive(), before);
}

TEST(BlockPool, KeepsNoMoreThanItsCapOfBytes) {
  BlockPool pool;
  const std::size_t big = hostcore::kPoolBytes / 2 + hostcore::kHugeFrom;  // two do not fit under the cap
  void *a = hostcore::pool_take(pool, big);
  void *b = hostcore::pool_take(pool, big);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_TRUE(hostcore::pool_give(pool, a));
  EXPECT_TRUE(hostcore::pool_give(pool, b));
  EXPECT_EQ(pool.kept.size(), 1u);
  EXPECT_LE(pool.kept_bytes, hostcore::kPoolBytes);
}

// A host that called the module at several small lengths and then repeats
// a large one: the large block takes the place of the small ones kept
// longest, so the repeated call gets it back instead of a fresh block each
// time.
TEST(BlockPool, AFullPoolKeepsTheBlockGivenBackLast) {
  BlockPool pool;
  std::vector<void *> small;
  for (std::size_t i = 0; i < hostcore::kPoolBlocks; ++i) small.push_back(hostcore::pool_take(pool, 256 << i));
  for (void *block : small) ASSERT_TRUE(hostcore::pool_give(pool, block));
  ASSERT_EQ(pool.kept.size(), hostcore::kPoolBlocks);

  const std::size_t large = hostcore::kHugeFrom + 4096;
  void *first = hostcore::pool_take(pool, large);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(hostcore::pool_give(pool, first));
  EXPECT_EQ(pool.kept.size(), hostcore::kPoolBlocks);
  // Kept, not freed: a fresh mapping could come back at the same address.
  const std::size_t alive = hostcore::pool_blocks_alive();
  EXPECT_EQ(hostcore::pool_take(pool, large), first);
  EXPECT_EQ(hostcore::pool_blocks_alive(), alive);
  // The newest small block stays; the oldest made room.
  EXPECT_EQ(hostcore::pool_take(pool, 256 << (hostcore::kPoolBlocks - 1)), small.back());
}

TEST(BlockPool, ReleaseFreesKeptAndLentBlocks) {
  const std::size_t before = hostcore::pool_blocks_alive();
  {
    BlockPool pool;
    void *kept = hostcore::pool_take(pool, 3 * hostcore::kHugeFrom);
    ASSERT_NE(hostcore::pool_take(pool, 100), nullptr);  // still lent at the release
    ASSERT_TRUE(hostcore::pool_give(pool, kept));
    EXPECT_EQ(hostcore::pool_blocks_alive(), before + 2);
    hostcore::pool_release(pool);
    EXPECT_EQ(hostcore::pool_blocks_alive(), before);
    EXPECT_TRUE(pool.kept.empty() && pool.lent.empty());
    EXPECT_EQ(pool.kept_bytes, 0u);
    ASSERT_NE(hostcore::pool_take(pool, 100), nullptr);  // usable after a release
  }
  EXPECT_EQ(hostcore::pool_blocks_alive(), before) << "the destructor releases too";
}

// Through the reference host, the way kelhost runs it (fills off): the
// scratch block of one call is the next call's, and host_close frees it.
class HostPool : public ::testing::TestWithParam<bool> {};

TEST_P(HostPool, ReusesScratchAcrossCallsAndFreesItAtClose) {
  const bool poison = GetParam();
  void *handle = dlopen(FAKE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  const auto configure = reinterpret_cast<fake_configure_fn>(dlsym(handle, "fake_configure"));
  const auto script = reinterpret_cast<fake_script_fn>(dlsym(handle, "fake_script"));
  const auto observations = reinterpret_cast<fake_observations_fn>(dlsym(handle, "fake_observations"));
  configure(nullptr);
  const std::size_t before = hostcore::pool_blocks_alive();
  {
    refhost::Host host;
    host.poison = poison;
    std::string error;
    ASSERT_EQ(refhost::host_open(host, FAKE_MODULE_PATH, &error), 0) << error;
    const fake::Step steps[] = {{fake::kAlloc, 0, 1 << 16}, {fake::kFree, 0}, {fake::kAlloc, 1, 4096},
                                {fake::kReturn, 0}};  // the second block left live: host_call settles it
    script(steps, 4);
    refhost::Matrix argument;
    argument.rows = 1;
    argument.cols = 2;
    argument.values = {1, 2};
    intptr_t first[2] = {};
    for (int call = 0; call < 2; ++call) {
      refhost::Matrix result;
      int32_t status = -1;
      ASSERT_EQ(refhost::host_call(host, "SCRIPT", argument, &result, &status, &error), 0) << error;
      int count = 0;
      const fake::Observation *o = observations(&count);
      ASSERT_EQ(count, 4);
      if (call == 0) {
        first[0] = o[0].i[0];
        first[1] = o[2].i[0];
      } else if (!poison) {
        EXPECT_EQ(o[0].i[0], first[0]) << "the kept block came back";
        EXPECT_EQ(o[2].i[0], first[1]) << "the block host_call settled came back";
      }
    }
    EXPECT_EQ(hostcore::pool_blocks_alive(), before + (poison ? 0 : 2));
    refhost::host_close(host);
    EXPECT_EQ(hostcore::pool_blocks_alive(), before);
  }
  dlclose(handle);
}

INSTANTIATE_TEST_SUITE_P(Fills, HostPool, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "on" : "off"; });

}  // namespace
}  // namespace hostcore_test
