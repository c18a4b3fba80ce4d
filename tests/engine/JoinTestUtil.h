#pragma once

#include "EngineTestUtil.h"
#include "JobChecks.h"
#include "JobInput.h"
#include "JoinJob.h"
#include "JoinWriter.h"
#include "Planning.h"
#include "Sha256.h"
#include "SliceWriter.h"

#include <filesystem>
#include <map>
#include <string>

namespace parvex::test {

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

// A name as sha256sum writes it: escaped, behind a leading '\', when it holds '\', LF or CR.
inline std::string ChecksumLineOf(const std::string& bytes, const std::string& name) {
    std::string escaped;
    for (char c : name)
        escaped += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    std::string hex = Sha256::Hex(Sha256::Of(bytes.data(), bytes.size()));
    return (escaped != name ? "\\" : "") + hex + "  " + escaped + "\n";
}

// NAME.sha256 as the slicer writes it: the slices' lines in order, the source's line last.
inline void WriteChecksumFile(const std::string& base, int slices, const std::string& source,
                              const std::string& sourceName) {
    std::string text;
    for (int n = 1; n <= slices; ++n) {
        std::string slice = NumberedSliceName(base, n);
        text += ChecksumLineOf(ReadFile(slice), slice.substr(slice.rfind('/') + 1));
    }
    text += ChecksumLineOf(ReadFile(source), sourceName);
    WriteFile(base + ".sha256", text);
}

// The one line of NAME.sh the join reads, with whatever a script holds around it.
inline void WriteShellScript(const std::string& base, const std::string& target) {
    std::string quoted = "'";
    for (char c : target)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    WriteFile(base + ".sh", "#!/bin/sh\nset -eu\ncd \"$(dirname \"$0\")\"\ntarget=" + quoted +
                                "\ntmp=\".${target}.part\"\n: >\"$tmp\"\n");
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
