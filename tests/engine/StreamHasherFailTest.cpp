// A hash that fails, or a hasher that cannot start, is a job error: never a line of zeros
// in a checksum file, never the end of the program.
#include "StreamHasher.h"

#include "Digest.h"
#include "EngineTestUtil.h"
#include "FailingAllocator.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>

namespace parvex {
namespace {

constexpr std::size_t kRingChunk = StreamHasher::kChunkSize;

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
            std::memset(hasher.NextBuffer(), i, kRingChunk);
            hasher.Submit(kRingChunk, true);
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

int FailingInit(void*, DigestAlgorithm) {
    return 0;
}
int FailingCopy(void*, const void*) {
    return 0;
}

enum class Step { Init, Update, Final, Copy };

struct StepFault {
    const char* label;
    DigestAlgorithm algorithm;
    Step step;
    const char* text;
};

void PrintTo(const StepFault& c, std::ostream* os) {
    *os << c.label;
}

class DigestStepFault : public ::testing::TestWithParam<StepFault> {
  protected:
    void TearDown() override { DigestStream::ResetSteps(); }
};

// A hash, and a clone of it, fed and finished: the clone's error, "" when it has none.
template <DigestAlgorithm A> std::string CloneFinishedText() {
    BasicDigest<A> hash;
    hash.Update("abc", 3);
    BasicDigest<A> copy = hash.Clone();
    copy.Update("d", 1);
    copy.Finish();
    EXPECT_TRUE(copy.Failed()) << "Finish hands the failure on without throwing";
    // A failed hash calls OpenSSL no more: a context that never started has no method.
    copy.Update("e", 1);
    return test::CaughtText([&] { copy.FinishOrRaise(); });
}

// Every OpenSSL step of either digest is checked, and a start that fails is the digest's
// error, never one of memory.
TEST_P(DigestStepFault, FailedStepIsTheDigestsJobError) {
    const StepFault& c = GetParam();
    DigestStream::Calls& steps = DigestStream::Steps();
    switch (c.step) {
    case Step::Init:
        steps.init = &FailingInit;
        break;
    case Step::Update:
        steps.update = &FailingUpdate;
        break;
    case Step::Final:
        steps.final = &FailingFinal;
        break;
    case Step::Copy:
        steps.copy = &FailingCopy;
        break;
    }
    std::string text = c.algorithm == DigestAlgorithm::Md5
                           ? CloneFinishedText<DigestAlgorithm::Md5>()
                           : CloneFinishedText<DigestAlgorithm::Sha256>();
    EXPECT_EQ(text, c.text);
    std::string of = test::CaughtText([&] {
        if (c.algorithm == DigestAlgorithm::Md5)
            Md5::Of("abc", 3);
        else
            Sha256::Of("abc", 3);
    });
    EXPECT_EQ(of, c.step == Step::Copy ? "" : c.text);
}

constexpr const char* kMd5Text = "The MD5 digest could not be computed.";
constexpr const char* kShaText = "The SHA-256 digest could not be computed.";

INSTANTIATE_TEST_SUITE_P(
    Steps, DigestStepFault,
    ::testing::Values(StepFault{"Md5Init", DigestAlgorithm::Md5, Step::Init, kMd5Text},
                      StepFault{"Md5Update", DigestAlgorithm::Md5, Step::Update, kMd5Text},
                      StepFault{"Md5Final", DigestAlgorithm::Md5, Step::Final, kMd5Text},
                      StepFault{"Md5Copy", DigestAlgorithm::Md5, Step::Copy, kMd5Text},
                      StepFault{"Sha256Init", DigestAlgorithm::Sha256, Step::Init, kShaText},
                      StepFault{"Sha256Update", DigestAlgorithm::Sha256, Step::Update, kShaText},
                      StepFault{"Sha256Final", DigestAlgorithm::Sha256, Step::Final, kShaText},
                      StepFault{"Sha256Copy", DigestAlgorithm::Sha256, Step::Copy, kShaText}),
    [](const auto& info) { return std::string(info.param.label); });

std::atomic<bool> gConsumerReading{false};

// Fails once the consumer is at its chunk.
int FailingUpdateWhileConsumerReads(void*, const void*, std::size_t) {
    while (!gConsumerReading)
        std::this_thread::yield();
    return 0;
}

// Reads its first chunk twice, a while apart, as a slow consumer would.
class SlowReader : public ChunkConsumer {
  public:
    void Consume(const char* data, std::size_t bytes, bool) noexcept override {
        if (bytes == 0 || read_) return;
        read_ = true;
        gConsumerReading = true;
        first = std::accumulate(data, data + bytes, 0L);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        second = std::accumulate(data, data + bytes, 0L);
    }
    long first = 0;
    long second = 0;

  private:
    bool read_ = false;
};

// A hash that fails ends the hashing while a consumer may still read its chunk: the buffer
// it reads is not handed out again before it is done (the thread sanitizer sees the write).
TEST_F(StreamHasherFault, AConsumerStillReadingKeepsItsBuffer) {
    gConsumerReading = false;
    SlowReader reader;
    {
        StreamHasher hasher(false, 0, {&reader});
        Sha256::Steps().update = &FailingUpdateWhileConsumerReads;
        std::memset(hasher.NextBuffer(), 1, kRingChunk);
        hasher.Submit(kRingChunk, false);
        while (test::CaughtText([&] { hasher.TakeSliceDigests(); }).empty())
            std::this_thread::yield();
        std::memset(hasher.NextBuffer(), 2, kRingChunk);
        hasher.Submit(kRingChunk, false);
    }
    EXPECT_EQ(reader.first, static_cast<long>(kRingChunk));
    EXPECT_EQ(reader.second, reader.first);
}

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
