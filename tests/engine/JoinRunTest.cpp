#include "JoinSetFixture.h"
#include "SysUtils.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace parvex {
namespace {

using test::JoinSetFixture;
using test::MiB;

// Keeps what every progress message said.
class JoinReceiver : public MessageTarget {
  public:
    struct Message {
        std::intptr_t kind;
        std::string name;
        std::int32_t lastChunk;
        SliceCheck check;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;

    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        if (msg != WM_JOIN_PROGRESS) return 0;
        const auto& slice = *reinterpret_cast<const JoinSlice*>(lParam);
        messages.push_back({wParam, ExtractFileName(slice.fileName), slice.lastChunk, slice.check});
        if (onMessage) onMessage(messages.back());
        return 0;
    }
};

class JoinRunTest : public ::testing::Test, public JoinSetFixture {
  protected:
    JoinReceiver receiver;
    void SetUp() override { job.notifyWindow = &receiver; }
};

// As the slice writer's: a message as each slice begins, one per chunk (1 to 8 MiB where
// the kernel copies without hashing, sized from the rate measured; one of 0 for an empty
// slice), and one when it is done.
TEST_F(JoinRunTest, SendsProgressPerSliceAndChunk) {
    std::filesystem::create_directory(Set());
    test::WriteFile(Set("part.001"), test::PatternBytes(8 * MiB + 1));
    test::WriteFile(Set("part.002"), "");
    job.outputPath = Set("joined.bin");
    using M = JoinReceiver::Message;
    const SliceCheck none = SliceCheck::NotChecked;

    ASSERT_EQ(Join(), "");

    std::vector<M> messages = receiver.messages;
    ASSERT_GE(messages.size(), 6u);
    EXPECT_EQ(messages.front(), (M{jpSliceBegins, "part.001", 0, none}));
    std::int64_t copied = 0;
    std::size_t at = 1;
    for (; at < messages.size() && messages[at].kind == jpChunkDone; ++at) {
        EXPECT_EQ(messages[at].name, "part.001");
        EXPECT_LE(messages[at].lastChunk, static_cast<std::int32_t>(8 * MiB));
        copied += messages[at].lastChunk;
        if (copied < static_cast<std::int64_t>(8 * MiB + 1)) {
            EXPECT_GE(messages[at].lastChunk, static_cast<std::int32_t>(MiB));
        }
    }
    EXPECT_EQ(copied, static_cast<std::int64_t>(8 * MiB + 1));
    EXPECT_EQ(std::vector<M>(messages.begin() + static_cast<std::ptrdiff_t>(at), messages.end()),
              (std::vector<M>{{jpSliceDone, "part.001", messages[at - 1].lastChunk, none},
                              {jpSliceBegins, "part.002", 0, none},
                              {jpChunkDone, "part.002", 0, none},
                              {jpSliceDone, "part.002", 0, none}}));
    EXPECT_EQ(receiver.messages.size(), static_cast<std::size_t>(host.pumps));
}

// With a checksum file a slice is done only once its digest is known, which may be a few
// chunks later; every slice still begins, is read and is done in order.
TEST_F(JoinRunTest, AnnouncesEachSliceCheckedInOrder) {
    MakeSet(9 * MiB + 5, "2097153", true);
    ASSERT_EQ(Join(), "");
    std::vector<std::string> begun, done;
    std::map<std::string, std::size_t> lastChunkAt;
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < receiver.messages.size(); ++i) {
        const auto& m = receiver.messages[i];
        if (m.kind == jpSliceBegins) begun.push_back(m.name);
        if (m.kind == jpChunkDone) bytes += m.lastChunk, lastChunkAt[m.name] = i;
        if (m.kind == jpSliceDone) {
            done.push_back(m.name);
            EXPECT_EQ(m.check, SliceCheck::Ok) << m.name;
            EXPECT_TRUE(lastChunkAt.count(m.name)) << m.name << " done before it was read";
        }
    }
    EXPECT_EQ(begun, done);
    EXPECT_EQ(done.size(), 5u);
    EXPECT_EQ(bytes, static_cast<std::int64_t>(source.size()));
}

// A joined file of the wrong size is damaged at once, before a byte of it is hashed.
TEST_F(JoinRunTest, VerifyComparesTheJoinedSizeFirst) {
    MakeSet(3500, "1000", true);
    test::WriteFile(Out(), source + source);
    job.verifyOnly = true;
    job.notifyWindow = &receiver;
    ASSERT_EQ(Join(), "");
    EXPECT_EQ(job.joined.check, SliceCheck::Damaged);
    for (const auto& m : receiver.messages)
        EXPECT_FALSE(m.name == "src.bin" && m.kind == jpChunkDone) << "the joined file was read";
}

class JoinCancel : public ::testing::TestWithParam<std::tuple<bool, bool>>, public JoinSetFixture {
  protected:
    void TearDown() override { PublishFile::AllowUnnamed(true); }
};

// Stopped in the middle of the second slice: the run returns normally, and neither the
// joined file nor a temporary file is left.
TEST_P(JoinCancel, LeavesNoOutputAndNoTemporaryFile) {
    const auto& [checksums, unnamed] = GetParam();
    PublishFile::AllowUnnamed(unnamed);
    MakeSet(3 * MiB + 3 * MiB / 4, "1310720", checksums);
    JoinReceiver receiver;
    job.notifyWindow = &receiver;
    bool cancel = false;
    receiver.onMessage = [&](const JoinReceiver::Message& m) {
        if (m.kind == jpChunkDone && m.name == "part.002") cancel = true;
    };
    auto before = test::Snapshot(Set());

    ASSERT_EQ(Join("part.001", &cancel), "");

    EXPECT_TRUE(cancel);
    EXPECT_FALSE(job.outputWritten);
    EXPECT_EQ(test::Snapshot(Set()), before);
    int chunksOfSlice2 = 0;
    for (const auto& m : receiver.messages) {
        EXPECT_NE(m.name, "part.003");
        chunksOfSlice2 += m.kind == jpChunkDone && m.name == "part.002";
    }
    EXPECT_EQ(chunksOfSlice2, 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, JoinCancel,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         test::CheckedUnnamedName);

} // namespace
} // namespace parvex
