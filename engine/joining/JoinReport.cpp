#include "JoinReport.h"

#include "GroupDigits.h"
#include "Par2ReadSet.h"
#include "SysUtils.h"

#include <algorithm>

namespace parvex {

namespace {

std::string SlicesSize(const JoinJob& job) {
    std::int64_t total = 0;
    for (const JoinSlice& slice : job.set.slices)
        if (__builtin_add_overflow(total, slice.size, &total)) return "too large";
    return GroupedNumber(total);
}

std::string Plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string ChecksumFileText(const JoinJob& job) {
    if (job.set.checksumPath.empty())
        return job.set.recovery ? "none, the recovery files check the slices"
                                : "none, the content is not verified";
    return ExtractFileName(job.set.checksumPath);
}

std::string RecoveryFilesText(const JoinJob& job) {
    std::size_t volumes = job.set.recoveryFiles.size() - 1;
    std::string text = ExtractFileName(job.set.recoveryFiles.front());
    if (volumes > 0)
        text += " and " + std::to_string(volumes) + (volumes == 1 ? " other" : " others");
    return text;
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

// What the recovery files did, or could do, for what was lost.
std::vector<std::string> RecoveryLines(const JoinJob& job) {
    if (!job.rebuiltFiles.empty())
        return {(job.writtenBack ? "Rebuilt and written back: "
                                 : "Rebuilt from the recovery "
                                   "files: ") +
                NameList(job.rebuiltFiles) + "."};
    if (!job.verifyOnly || job.lostBlocks == 0) return {};
    if (job.lostBlocks <= job.recoveryBlocks && job.rebuildable)
        return {"The recovery files can rebuild what is lost (a join rebuilds it)."};
    if (job.lostBlocks <= job.recoveryBlocks)
        return {"The recovery files cannot rebuild what is lost: their " +
                Plural(job.recoveryBlocks, "recovery block") + " do not determine the " +
                Plural(job.lostBlocks, "lost block") + "."};
    return {"The recovery files cannot rebuild what is lost: " + Plural(job.lostBlocks, "block") +
            (job.lostBlocks == 1 ? " is" : " are") + " lost, " +
            Plural(job.recoveryBlocks, "recovery block") +
            (job.recoveryBlocks == 1 ? " is" : " are") + " there."};
}

// The heading, the facts of the set and the table's heading; a run header and a failed
// join's report name the output without calling it joined.
std::vector<std::string> HeaderLines(const JoinJob& job, const std::string& heading, bool joined) {
    std::vector<std::string> lines;
    lines.push_back(heading);
    lines.push_back("");
    if (!job.verifyOnly || !job.joined.fileName.empty())
        lines.push_back((joined ? " Joined file: " : " Output file: ") + job.outputPath);
    lines.push_back((joined ? " Joined size:" : " Total size: ") +
                    RightAligned(SlicesSize(job), 18));
    lines.push_back(" Slice count:" + RightAligned(std::to_string(job.set.slices.size()), 18));
    lines.push_back(" Checksum file: " + ChecksumFileText(job));
    if (job.set.recovery) lines.push_back(" Recovery files: " + RecoveryFilesText(job));
    std::string losses = SetLossesText(job.set);
    if (!losses.empty()) lines.push_back(" " + losses);
    lines.push_back(job.set.slices.size() > 1 ? " Slice Files:" : " Slice File:");
    lines.push_back(RightAligned("Name", 16) + RightAligned("Size", 14) + RightAligned("Check", 9));
    return lines;
}

bool RepairOnly(const JoinJob& job) {
    return job.verifyOnly && job.repair;
}

bool Lost(const JoinSlice& slice) {
    return slice.check != SliceCheck::NotChecked && slice.check != SliceCheck::Ok;
}

} // namespace

std::vector<std::string> JoinReportHeaderLines(const JoinJob& job) {
    const char* heading = RepairOnly(job)  ? "Slices repaired:"
                          : job.verifyOnly ? "Slices verified:"
                                           : "File joined from slices:";
    return HeaderLines(job, heading, true);
}

std::vector<std::string> JoinRunHeaderLines(const JoinJob& job) {
    if (RepairOnly(job)) return HeaderLines(job, "Repairing slices:", true);
    if (job.verifyOnly) return JoinReportHeaderLines(job);
    return HeaderLines(job, "Joining slices:", false);
}

std::vector<std::string> JoinFailedEndLines(const JoinJob& job, std::size_t firstSlice) {
    std::vector<std::string> lines;
    for (std::size_t i = firstSlice; i < job.set.slices.size(); ++i)
        lines.push_back(JoinSliceLine(job.set.slices[i]));
    std::size_t lost =
        static_cast<std::size_t>(std::count_if(job.set.slices.begin(), job.set.slices.end(), Lost));
    const char* what = RepairOnly(job) ? "Not repaired: " : "Not joined: ";
    lines.push_back("");
    if (lost > 0)
        lines.push_back(what + std::to_string(lost) +
                        (job.recoveryChecked ? " missing or damaged slice" : " damaged slice") +
                        (lost > 1 ? "s." : "."));
    else if (job.wholeCheck == SliceCheck::Damaged)
        lines.push_back(what + std::string("the slices together do not match the checksum file."));
    if (job.recoveryChecked && job.lostBlocks > job.recoveryBlocks) {
        // Worded as a check of the set words it.
        JoinJob checked = job;
        checked.verifyOnly = true;
        checked.rebuiltFiles.clear();
        for (std::string& line : RecoveryLines(checked))
            lines.push_back(std::move(line));
    }
    if (lines.back() != "") lines.push_back("");
    lines.push_back(RepairOnly(job) ? kRepairFailedLine : kJoinFailedLine);
    return lines;
}

std::vector<std::string> JoinFailedReportLines(const JoinJob& job) {
    std::vector<std::string> lines =
        HeaderLines(job, RepairOnly(job) ? "Slices not repaired:" : "File not joined:", false);
    for (std::string& line : JoinFailedEndLines(job, 0))
        lines.push_back(std::move(line));
    return lines;
}

std::string JoinErrorText(const JoinJob& job, const std::string& text) {
    bool named = std::all_of(job.set.slices.begin(), job.set.slices.end(), [&](const JoinSlice& s) {
        return !Lost(s) || text.find("\"" + s.fileName + "\"") != std::string::npos;
    });
    if (named) return text;
    std::string list;
    for (const JoinSlice& slice : job.set.slices)
        if (Lost(slice))
            list += (list.empty() ? "" : ", ") + std::string("\"") + slice.fileName + "\"" +
                    (slice.check == SliceCheck::Missing      ? " (missing)"
                     : slice.check == SliceCheck::Unreadable ? " (unreadable)"
                                                             : " (damaged)");
    return text + "\nLost slices: " + list + ".";
}

std::string JoinSliceLine(const JoinSlice& slice) {
    std::string line = RightAligned(ExtractFileName(slice.fileName), 16) +
                       RightAligned(GroupedNumber(slice.size), 14);
    switch (slice.check) {
    case SliceCheck::Ok:
        return line + RightAligned(slice.rebuilt ? "rebuilt" : "OK", 9);
    case SliceCheck::Missing:
        return line + RightAligned("missing", 9);
    case SliceCheck::Unreadable:
        return line + " unreadable";
    case SliceCheck::Damaged:
        return line + RightAligned("damaged", 9);
    case SliceCheck::NotChecked:
        break;
    }
    return line;
}

bool JoinSucceeded(const JoinJob& job) {
    if (!job.verifyOnly) return job.outputWritten;
    return job.damagedSlices == 0 && job.wholeCheck != SliceCheck::Damaged &&
           job.joined.check != SliceCheck::Damaged;
}

std::vector<std::string> JoinClosingLines(const JoinJob& job) {
    std::string line;
    bool checked = !job.set.checksumPath.empty() || job.recoveryChecked;
    if (!job.verifyOnly && !job.set.checksumPath.empty() && !job.set.hasWholeDigest) {
        line = "File joining completed successfully; every slice matches the checksum file, "
               "which lists no joined file.";
    } else if (!job.verifyOnly && !job.set.hasWholeDigest && job.recoveryChecked) {
        line = "File joining completed successfully; the slices match the recovery files.";
    } else if (!job.verifyOnly) {
        line = checked ? "File joining completed successfully; the content matches the checksum "
                         "file."
                       : "File joining completed successfully; the content was not verified "
                         "(no checksum file).";
    } else if (!checked) {
        line = "Every slice is there; the content was not verified (no checksum file).";
    } else if (job.damagedSlices > 0) {
        line = "Verification failed: " + std::to_string(job.damagedSlices) +
               (job.recoveryChecked ? " missing or damaged slice" : " damaged slice") +
               (job.damagedSlices > 1 ? "s." : ".");
    } else if (job.wholeCheck == SliceCheck::Damaged) {
        line = "Verification failed: the slices together do not match the checksum file.";
    } else if (job.joined.check == SliceCheck::Damaged) {
        line = "Verification failed: the joined file is damaged.";
    } else {
        line = "Verification completed: every slice is OK.";
    }
    std::vector<std::string> lines{"", line};
    for (std::string& more : RecoveryLines(job))
        lines.push_back(std::move(more));
    return lines;
}

namespace {

const Par2FileEntry* Listed(const Par2ReadSet& recovery, const std::string& name) {
    for (const Par2FileEntry& file : recovery.files)
        if (file.name == name) return &file;
    return nullptr;
}

} // namespace

// Without reading a byte: a slice not there, or not of the length the recovery files give.
std::string SetLossesText(const SliceSet& set) {
    if (!set.recovery) return {};
    constexpr std::size_t kNamed = 5;
    std::size_t lost = 0, lostBlocks = 0;
    std::string names;
    for (const JoinSlice& slice : set.slices) {
        std::string name = ExtractFileName(slice.fileName);
        const Par2FileEntry* entry = Listed(*set.recovery, name);
        bool wrongSize =
            !slice.missing && entry && static_cast<std::uint64_t>(slice.size) != entry->length;
        if (!slice.missing && !wrongSize) continue;
        if (entry) lostBlocks += set.recovery->BlockCount(*entry);
        if (++lost <= kNamed)
            names += (names.empty() ? "" : ", ") + name +
                     (slice.missing ? " (missing)" : " (wrong size)");
    }
    if (lost == 0) return {};
    if (lost > kNamed) names += " and " + std::to_string(lost - kNamed) + " more";
    std::size_t recoveryBlocks = set.recovery->DistinctRecoveryBlocks();
    const char* them = lost == 1 ? "it" : "them";
    std::string reach = lostBlocks <= recoveryBlocks
                            ? std::string("The recovery files can rebuild ") + them + "."
                            : std::string("The recovery files cannot rebuild ") + them + ": " +
                                  Plural(lostBlocks, "block") + (lostBlocks == 1 ? " is" : " are") +
                                  " lost, " + Plural(recoveryBlocks, "recovery block") +
                                  (recoveryBlocks == 1 ? " is" : " are") + " there.";
    return "Lost: " + names + ". " + reach;
}

} // namespace parvex
