// A hash that fails, or a hasher that cannot start, is a job error: never a line of zeros
// in a checksum file, never the end of the program.
#include "StreamHasher.h"

#include "EngineTestUtil.h"
#include "FailingAllocator.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace parvex {
namespace {

constexpr std::size_t kChunk = StreamHasher::kChunkSize;

// The step fails with OpenSSL's failure value.
int FailingUpdate(void*, const void*, std::size_t) {
    return 0;
}
int FailingFinal(void*, unsigned char*, unsigned int*) {
    return 0;
}

struct DigestFault {
    const char* label;
    bool failUpdate;
};

class StreamHasherFault : public ::testing::TestWithParam<DigestFault> {
  protected:
    void TearDown() override { Sha256::ResetSteps(); }
};

TEST_P(StreamHasherFault, FailedDigestIsAJobError) {
    StreamHasher hasher(true, 2);
    if (GetParam().failUpdate)
        Sha256::Steps().update = &FailingUpdate;
    else
        Sha256::Steps().final = &FailingFinal;
    std::string text = test::CaughtText([&] {
        for (int i = 0; i < 2; ++i) {
            std::memset(hasher.NextBuffer(), i, kChunk);
            hasher.Submit(kChunk, true);
        }
        hasher.Finish();
        hasher.TakeSliceDigests();
    });
    EXPECT_EQ(text, "The SHA-256 digest could not be computed.");
}

INSTANTIATE_TEST_SUITE_P(Steps, StreamHasherFault,
                         ::testing::Values(DigestFault{"Update", true},
                                           DigestFault{"Final", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// Whichever allocation of the start fails, the job ends with an error and the program goes
// on (a running thread destroyed by the exception would have ended it).
TEST(StreamHasherStart, FailedAllocationIsAJobError) {
    int errors = 0;
    for (int n = 1; n <= 8; ++n) {
        std::string text = test::CaughtText([&] {
            test::gFailAllocation = n;
            StreamHasher hasher(true, 4);
            test::gFailAllocation = 0;
        });
        test::gFailAllocation = 0;
        errors += !text.empty();
    }
    EXPECT_GT(errors, 0) << "no allocation of the start was made to fail";
}

} // namespace
} // namespace parvex
