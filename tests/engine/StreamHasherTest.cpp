// The hashing ring the slicer and the join share: the digests must be those of the bytes
// handed in, slice by slice and as a whole, however far the caller runs ahead of the hashes.
#include "StreamHasher.h"
#include "EngineTestUtil.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvex {
namespace {

constexpr std::size_t kChunk = StreamHasher::kChunkSize;

// Slices of several full buffers each, handed in as fast as the ring takes them; a slice
// ends either with its last chunk (as the join reads) or with an empty chunk of its own
// after it (as the slicer ends a slice), which must not take the place of a chunk the
// slower hash has not read yet.
class StreamHasherDigests : public ::testing::TestWithParam<bool> {};

TEST_P(StreamHasherDigests, AreThoseOfTheBytesHandedIn) {
    const bool emptyEnd = GetParam();
    const std::size_t kSlices = 12, kChunksPerSlice = 5;
    const std::string data = test::PatternBytes(kSlices * kChunksPerSlice * kChunk, 11);
    StreamHasher hasher(true, kSlices);
    for (std::size_t s = 0; s < kSlices; ++s) {
        for (std::size_t c = 0; c < kChunksPerSlice; ++c) {
            std::memcpy(hasher.NextBuffer(), data.data() + (s * kChunksPerSlice + c) * kChunk,
                        kChunk);
            hasher.Submit(kChunk, !emptyEnd && c + 1 == kChunksPerSlice);
        }
        if (emptyEnd) hasher.Submit(0, true);
    }
    const Sha256::Digest whole = hasher.Finish();
    const std::vector<Sha256::Digest> slices = hasher.TakeSliceDigests();
    EXPECT_EQ(whole, Sha256::Of(data.data(), data.size()));
    ASSERT_EQ(slices.size(), kSlices);
    for (std::size_t s = 0; s < kSlices; ++s)
        EXPECT_EQ(slices[s],
                  Sha256::Of(data.data() + s * kChunksPerSlice * kChunk, kChunksPerSlice * kChunk))
            << "slice " << s + 1;
    EXPECT_TRUE(hasher.TakeSliceDigests().empty());
}

INSTANTIATE_TEST_SUITE_P(SliceEnds, StreamHasherDigests, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "EmptyChunkEndsSlice" : "LastChunkEndsSlice");
});

// Stopped early (a slice came out short), the ring keeps serving a buffer without waiting.
TEST(StreamHasher, StoppedServesWithoutWaiting) {
    StreamHasher hasher(true, 1);
    hasher.Stop();
    for (int i = 0; i < 20; ++i) {
        std::memset(hasher.NextBuffer(), i, kChunk);
        hasher.Submit(kChunk, false);
    }
    hasher.Submit(0, true);
    EXPECT_TRUE(hasher.TakeSliceDigests().empty());
}

} // namespace
} // namespace parvex
