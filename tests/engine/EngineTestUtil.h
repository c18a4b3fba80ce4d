#pragma once

#include "FakeHost.h"
#include "Host.h"
#include "SliceJob.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <functional>
#include <string>
#include <vector>

namespace parvex::test {

// Receives the writer's progress messages and keeps what each one said.
class RecordingTarget : public MessageTarget {
  public:
    struct Message {
        std::intptr_t wParam;
        std::string fileName;
        std::int32_t lastChunk;
        bool operator==(const Message&) const = default;
    };
    std::vector<Message> messages;
    std::function<void(const Message&)> onMessage;

    std::intptr_t HandleMessage(std::uint32_t msg, std::intptr_t wParam,
                                std::intptr_t lParam) override {
        if (msg != WM_SLICE_PROGRESS) return 0;
        auto* target = reinterpret_cast<SliceTarget*>(lParam);
        messages.push_back({wParam, target->fileName, target->lastChunk});
        if (onMessage) onMessage(messages.back());
        return 0;
    }
};

// A job over a real source file, filled the way job input would fill it.
inline void FillJob(SliceJob& job, const std::string& source, std::int64_t size,
                    const std::string& sliceName, const std::string& batchPath,
                    MessageTarget* notify) {
    job.sourcePath = source;
    job.sourceName = ExtractFileName(source);
    job.sourceSize = size;
    job.sliceName = sliceName;
    job.batchPath = batchPath;
    job.notifyWindow = notify;
}

// Runs the planned writer and returns the caught error's text, or "" when none was raised.
template <typename Fn> std::string CaughtText(Fn&& fn) {
    try {
        fn();
    } catch (const t_Error& e) {
        return JobErrorText(e);
    }
    return "";
}

} // namespace parvex::test
