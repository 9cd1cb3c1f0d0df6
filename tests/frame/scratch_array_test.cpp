// ScratchArray: exact sizes, the sticky out-of-memory flag, storage reuse on re-assignment and release
// on every path, watched through the platform stand-in's counters.
#include "frame/scratch_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bit_exact.h"
#include "vexaru_test_control.h"

namespace {

using tolvuxu::internal::ScratchArray;
namespace platform = vexaru::test;

// Fixture whose allocation counts belong to one test. Arrays made in a test body are destroyed
// when the body returns, before TearDown looks for live blocks, while recording_ lives until the
// fixture itself is destroyed.
class ScratchArrayTest : public ::testing::Test {
 protected:
  const platform::Recording recording_;
  void TearDown() override { EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u) << "storage not released"; }

  static void expectEmpty(const ScratchArray& array) {
    EXPECT_EQ(array.data(), nullptr);
    EXPECT_EQ(array.size(), 0u);
    EXPECT_EQ(array.capacity(), 0u);
  }

  // The -0.0 at index 1 compares equal to 0.0, so only a bitwise comparison shows a copy that
  // loses its sign.
  const std::vector<double> samples_{1.5, -0.0, 3.25, 0x1.fffffffffffffp+1023, -2.0, 7.0};
};

TEST_F(ScratchArrayTest, ZeroFilledOfNothingTakesNoStorage) {
  {
    ScratchArray array(0);
    expectEmpty(array);
    EXPECT_FALSE(array.outOfMemory());
  }
  // The inner scope has ended, so the destructor has run by now; zero releases means that an array
  // without storage gives nothing back.
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
  EXPECT_EQ(platform::allocationCounts().releases, 0u);
}

TEST_F(ScratchArrayTest, ZeroFilledHoldsPositiveZerosOfExactSize) {
  {
    ScratchArray array(5);
    ASSERT_NE(array.data(), nullptr);
    EXPECT_EQ(array.size(), 5u);
    EXPECT_EQ(array.capacity(), 5u);
    EXPECT_FALSE(array.outOfMemory());
    // A comparison with == would accept -0.0 here as well; the bitwise one does not.
    for (uint64_t i = 0; i < 5; ++i) EXPECT_SAME_BITS(0.0, array.data()[i]);
  }
  // Five doubles of 8 bytes make one request of 40, with no room added for growth.
  EXPECT_EQ(platform::requestedSizes(), std::vector<uint64_t>{40});
  EXPECT_EQ(platform::allocationCounts().releases, 1u);
}

// Multiplying by 8 wraps for these counts: 2^61 * 8 is 2^64, which becomes 0, and (2^61 + 1) * 8
// becomes 8, a request that could well succeed and leave an array far shorter than its size. The
// count must therefore be checked before the multiplication.
TEST_F(ScratchArrayTest, CountsWhoseByteSizeWrapsFailWithoutAskingThePlatform) {
  // -1 widened with its sign, and the counts just past what 64-bit byte sizes can hold.
  for (uint64_t n : {static_cast<uint64_t>(int64_t{-1}), uint64_t{1} << 61, (uint64_t{1} << 61) + 1,
                     static_cast<uint64_t>(int64_t{-2147483647 - 1})}) {
    ScratchArray array(n);
    EXPECT_TRUE(array.outOfMemory()) << n;
    expectEmpty(array);
  }
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

// Storage whose values its owner writes first is taken, refused and released like a zero-filled array.
TEST_F(ScratchArrayTest, UnfilledIsSizedAndFailsLikeZeroFilled) {
  const ScratchArray::Unfilled unfilled;
  {
    ScratchArray none(0, unfilled);
    expectEmpty(none);
    // This array stays alive through the two failures below, which shows at the end that the flag
    // belongs to one object and is not shared.
    ScratchArray five(5, unfilled);
    ASSERT_NE(five.data(), nullptr);
    EXPECT_EQ(five.size(), 5u);
    EXPECT_EQ(five.capacity(), 5u);
    ScratchArray wrapped(static_cast<uint64_t>(int64_t{-1}), unfilled);
    EXPECT_TRUE(wrapped.outOfMemory());
    expectEmpty(wrapped);
    platform::failAllocation(1);
    ScratchArray refused(3, unfilled);
    EXPECT_TRUE(refused.outOfMemory());
    expectEmpty(refused);
    EXPECT_FALSE(five.outOfMemory());
  }
  // The refused request for 3 doubles is recorded too, as 24 bytes; the empty and the wrapped
  // array add none. Only the block of 40 was granted, hence one release.
  EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{40, 24}));
  EXPECT_EQ(platform::allocationCounts().releases, 1u);
}

TEST_F(ScratchArrayTest, CopyOfAnEmptyRangeTakesNoStorage) {
  ScratchArray array(samples_.data(), samples_.data());
  expectEmpty(array);
  EXPECT_FALSE(array.outOfMemory());
  EXPECT_EQ(platform::allocationCounts().requests, 0u);
}

TEST_F(ScratchArrayTest, CopyIsBitForBitAndReassigningTheSameLengthReusesStorage) {
  ScratchArray array(samples_.data(), samples_.data() + 4);
  ASSERT_EQ(array.size(), 4u);
  EXPECT_EQ(array.capacity(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_SAME_BITS(samples_[i], array.data()[i]);
  double* const storage = array.data();

  // Overwriting an element first proves that assign copies the values again, and does not merely
  // keep the storage.
  array.data()[1] = 99.0;
  array.assign(samples_.data(), samples_.data() + 4);
  EXPECT_EQ(array.data(), storage);
  EXPECT_SAME_BITS(-0.0, array.data()[1]);
  EXPECT_EQ(platform::allocationCounts().requests, 1u);
}

TEST_F(ScratchArrayTest, GrowingTakesExactStorageAndShrinkingKeepsCapacity) {
  ScratchArray array(samples_.data(), samples_.data() + 4);
  array.assign(samples_.data(), samples_.data() + 6);
  EXPECT_EQ(array.size(), 6u);
  EXPECT_EQ(array.capacity(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_SAME_BITS(samples_[i], array.data()[i]);
  // The request grows from 4 * 8 = 32 to 6 * 8 = 48 bytes. One release and one live block then
  // show that the old storage went during the assignment.
  EXPECT_EQ(platform::requestedSizes(), (std::vector<uint64_t>{32, 48}));
  EXPECT_EQ(platform::allocationCounts().releases, 1u);
  EXPECT_EQ(platform::allocationCounts().liveBlocks, 1u);

  // Two elements fit the capacity of 6, so the size drops while the storage stays and the request
  // count remains 2.
  array.assign(samples_.data() + 2, samples_.data() + 4);
  EXPECT_EQ(array.size(), 2u);
  EXPECT_EQ(array.capacity(), 6u);
  EXPECT_SAME_BITS(3.25, array.data()[0]);
  EXPECT_EQ(platform::allocationCounts().requests, 2u);
}

TEST_F(ScratchArrayTest, FailedAllocationLeavesAnEmptyFlaggedArray) {
  platform::failAllocation(1);
  ScratchArray zeros(3);
  EXPECT_TRUE(zeros.outOfMemory());
  expectEmpty(zeros);

  platform::failAllocation(1);
  ScratchArray copy(samples_.data(), samples_.data() + 3);
  EXPECT_TRUE(copy.outOfMemory());
  expectEmpty(copy);

  // No failure is armed for this construction, so the array owns a block when the assignment below
  // is refused.
  ScratchArray assigned(samples_.data(), samples_.data() + 2);
  platform::failAllocation(1);
  assigned.assign(samples_.data(), samples_.data() + 5);
  EXPECT_TRUE(assigned.outOfMemory());
  expectEmpty(assigned);
  // All three arrays are still in scope, so no destructor can have released the block: the failed
  // assign did it.
  EXPECT_EQ(platform::allocationCounts().liveBlocks, 0u) << "the old storage is released on failure";
}

TEST_F(ScratchArrayTest, TheFlagStaysSetAfterALaterSuccess) {
  platform::failAllocation(1);
  ScratchArray array(samples_.data(), samples_.data() + 3);
  ASSERT_TRUE(array.outOfMemory());
  array.assign(samples_.data(), samples_.data() + 3);
  EXPECT_EQ(array.size(), 3u);
  EXPECT_SAME_BITS(3.25, array.data()[2]);
  // The values are usable again, yet the flag still reports the earlier failure; a success must
  // not clear it.
  EXPECT_TRUE(array.outOfMemory());
}

}  // namespace
