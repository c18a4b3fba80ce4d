#include "JoinReport.h"

#include "GroupDigits.h"
#include "Report.h"
#include "SysUtils.h"

namespace parvex {

namespace {

std::string SlicesSize(const JoinJob& job) {
    std::int64_t total = 0;
    for (const JoinSlice& slice : job.set.slices)
        total += slice.size;
    return GroupedNumber(total);
}

std::string ChecksumFileText(const JoinJob& job) {
    if (job.set.checksumPath.empty()) return "none, the content is not verified";
    return ExtractFileName(job.set.checksumPath);
}

} // namespace

std::vector<std::string> JoinReportHeaderLines(const JoinJob& job) {
    std::vector<std::string> lines;
    lines.push_back(job.verifyOnly ? "Slices verified:" : "File joined from slices:");
    lines.push_back("");
    if (!job.verifyOnly || !job.joined.fileName.empty())
        lines.push_back(" Joined file: " + job.outputPath);
    lines.push_back(" Joined size:" + RightAligned(SlicesSize(job), 18));
    lines.push_back(" Slice count:" + RightAligned(std::to_string(job.set.slices.size()), 18));
    lines.push_back(" Checksum file: " + ChecksumFileText(job));
    lines.push_back(job.set.slices.size() > 1 ? " Slice Files:" : " Slice File:");
    lines.push_back(RightAligned("Name", 16) + RightAligned("Size", 14) + RightAligned("Check", 9));
    return lines;
}

std::string JoinSliceLine(const JoinSlice& slice) {
    std::string line = RightAligned(ExtractFileName(slice.fileName), 16) +
                       RightAligned(GroupedNumber(slice.size), 14);
    switch (slice.check) {
    case SliceCheck::Ok:
        return line + RightAligned("OK", 9);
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
    bool checked = !job.set.checksumPath.empty();
    if (!job.verifyOnly && checked && !job.set.hasWholeDigest) {
        line = "File joining completed successfully; every slice matches the checksum file, "
               "which lists no joined file.";
    } else if (!job.verifyOnly) {
        line = checked ? "File joining completed successfully; the content matches the checksum "
                         "file."
                       : "File joining completed successfully; the content was not verified "
                         "(no checksum file).";
    } else if (!checked) {
        line = "Every slice is there; the content was not verified (no checksum file).";
    } else if (job.damagedSlices > 0) {
        line = "Verification failed: " + std::to_string(job.damagedSlices) + " damaged slice" +
               (job.damagedSlices > 1 ? "s." : ".");
    } else if (job.wholeCheck == SliceCheck::Damaged) {
        line = "Verification failed: the slices together do not match the checksum file.";
    } else if (job.joined.check == SliceCheck::Damaged) {
        line = "Verification failed: the joined file is damaged.";
    } else {
        line = "Verification completed: every slice is OK.";
    }
    return {"", line};
}

} // namespace parvex
