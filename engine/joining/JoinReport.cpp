/*
 * Turns a join or verify run's job into report text: a header, a line for each slice and the
 * closing verdict. The functions only read the job, so the text depends on what PrepareJoin and
 * the run's checks have stored in it by then. The header and the slice lines share column widths
 * and must change together. The verdict is chosen from the check results, and the lines about
 * rebuilt or lost data follow it.
 */
#include "JoinReport.h"

#include "GroupDigits.h"
#include "SysUtils.h"

namespace parvex {

namespace {

std::string SlicesSize(const JoinJob& job) {
    std::int64_t total = 0;
    // The builtin returns true when the sum does not fit in 64 bits, so the report gives words
    // instead of a wrapped total.
    for (const JoinSlice& slice : job.set.slices)
        if (__builtin_add_overflow(total, slice.size, &total)) return "too large";
    return GroupedNumber(total);
}

// Only appends an "s", so it suits regular nouns; zero takes the plural, as in "0 blocks".
std::string Plural(std::size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string ChecksumFileText(const JoinJob& job) {
    if (job.set.checksumPath.empty())
        return job.set.recovery ? "none, the recovery files check the slices"
                                : "none, the content is not verified";
    return ExtractFileName(job.set.checksumPath);
}

// Needs at least one name in recoveryFiles: front() requires it, and the unsigned size() - 1 would
// wrap on an empty list. The caller asks only when the set has recovery data. Three files give the
// first name and "and 2 others".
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
    // Rebuilt files come first, since lostBlocks still holds the count from before the rebuild.
    if (!job.rebuiltFiles.empty())
        return {(job.writtenBack ? "Rebuilt and written back: "
                                 : "Rebuilt from the recovery "
                                   "files: ") +
                NameList(job.rebuiltFiles) + "."};
    if (!job.verifyOnly || job.lostBlocks == 0) return {};
    if (job.lostBlocks <= job.recoveryBlocks)
        return {"The recovery files can rebuild what is lost (a join rebuilds it)."};
    return {"The recovery files cannot rebuild what is lost: " + Plural(job.lostBlocks, "block") +
            (job.lostBlocks == 1 ? " is" : " are") + " lost, " +
            Plural(job.recoveryBlocks, "recovery block") +
            (job.recoveryBlocks == 1 ? " is" : " are") + " there."};
}

} // namespace

std::vector<std::string> JoinReportHeaderLines(const JoinJob& job) {
    std::vector<std::string> lines;
    lines.push_back(job.verifyOnly ? "Slices verified:" : "File joined from slices:");
    lines.push_back("");
    // A verify run may have no joined file to check; joined.fileName is then empty and the line is
    // left out.
    if (!job.verifyOnly || !job.joined.fileName.empty())
        lines.push_back(" Joined file: " + job.outputPath);
    // Both labels are 13 characters long, so with the same width of 18 the two numbers end in the
    // same column.
    lines.push_back(" Joined size:" + RightAligned(SlicesSize(job), 18));
    lines.push_back(" Slice count:" + RightAligned(std::to_string(job.set.slices.size()), 18));
    lines.push_back(" Checksum file: " + ChecksumFileText(job));
    if (job.set.recovery) lines.push_back(" Recovery files: " + RecoveryFilesText(job));
    lines.push_back(job.set.slices.size() > 1 ? " Slice Files:" : " Slice File:");
    // Widths 16, 14 and 9 are those JoinSliceLine uses for its fields.
    lines.push_back(RightAligned("Name", 16) + RightAligned("Size", 14) + RightAligned("Check", 9));
    return lines;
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
        // The word has ten letters, one more than the column's 9, so a written space keeps it
        // apart from the size.
        return line + " unreadable";
    case SliceCheck::Damaged:
        return line + RightAligned("damaged", 9);
    case SliceCheck::NotChecked:
        // The check column stays blank, so an unchecked slice does not read as OK.
        break;
    }
    return line;
}

bool JoinSucceeded(const JoinJob& job) {
    if (!job.verifyOnly) return job.outputWritten;
    // A check that was not made does not fail the run: wholeCheck starts as NotChecked and only
    // Damaged counts against it.
    return job.damagedSlices == 0 && job.wholeCheck != SliceCheck::Damaged &&
           job.joined.check != SliceCheck::Damaged;
}

std::vector<std::string> JoinClosingLines(const JoinJob& job) {
    std::string line;
    bool checked = !job.set.checksumPath.empty() || job.recoveryChecked;
    // The order of the branches matters: the narrower join cases come before the general one, and
    // damaged slices are reported ahead of a mismatch of the whole.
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
    // The loop keeps the returned vector alive until it ends, so its strings can be moved out.
    for (std::string& more : RecoveryLines(job))
        lines.push_back(std::move(more));
    return lines;
}

} // namespace parvex
