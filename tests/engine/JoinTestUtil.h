#pragma once

#include "EngineTestUtil.h"
#include "JobChecks.h"
#include "JobInput.h"
#include "JoinJob.h"
#include "JoinWriter.h"
#include "Planning.h"
#include "SetFiles.h"
#include "Sha256.h"
#include "SliceWriter.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <tuple>

namespace parvex::test {

// The name of a run over (with a checksum file, into an unnamed temporary file).
inline std::string
CheckedUnnamedName(const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
    return std::string(std::get<0>(info.param) ? "Checked" : "Plain") +
           (std::get<1>(info.param) ? "_Unnamed" : "_Named");
}

// Slices a source the way the window does: job input from the field texts, checks, plan,
// writer. Every question is answered Yes.
inline void SliceWithEngine(const JobInputTexts& texts) {
    SliceJob job;
    FakeHost host;
    host.defaultAnswer = mrYes;
    RecordingTarget receiver;
    bool cancel = false;
    ReadJobInput(job, texts, &receiver, host);
    CheckJob(job, host);
    PlanTargets(job);
    CheckOverwrite(job, host);
    WriteSlices(job, &cancel, host);
}

// Every file of a folder with its size and digest: a run that must leave everything as it
// was shows the same snapshot before and after (and a failure prints something readable).
inline std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (entry.is_symlink()) {
            files[name] = "link to " + std::filesystem::read_symlink(entry).string();
        } else if (entry.is_regular_file()) {
            std::string bytes = ReadFile(entry.path().string());
            files[name] = std::to_string(bytes.size()) + " bytes, " +
                          Sha256::Hex(Sha256::Of(bytes.data(), bytes.size()));
        } else {
            files[name] = "not a regular file";
        }
    }
    return files;
}

// PrepareJoin and RunJoin as a front end calls them; the caught error's text, or "".
inline std::string RunJoinJob(JoinJob& job, FakeHost& host, const bool* cancel = nullptr) {
    static const bool kNoCancel = false;
    return CaughtText([&] {
        PrepareJoin(job, host);
        RunJoin(job, cancel ? cancel : &kNoCancel, host);
    });
}

} // namespace parvex::test
