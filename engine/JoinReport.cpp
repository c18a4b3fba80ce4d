/*
 * Turns the state of a JoinJob into report text: header lines, a row per slice and a closing
 * verdict. The functions read the job without changing it, so check results and the damage count
 * must be final before rows and verdict are built. The column widths 16, 14 and 9 appear in both
 * the header and the slice rows and have to change together.
 */
#include "JoinReport.h"

#include "GroupDigits.h"
#include "SysUtils.h"

#include <cstdio>

namespace parvex {

namespace {

// The first call writes nothing and returns the length needed; the second fills the string, its
// terminator landing on the one std::string keeps at size(). A format may hold fewer than three
// %s, since printf ignores surplus arguments.
std::string Format(const char* format, const std::string& a, const std::string& b = {},
                   const std::string& c = {}) {
    int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str(), c.c_str());
    return out;
}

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
        lines.push_back(Format(" Joined file: %s", job.outputPath));
    lines.push_back(Format(" Joined size:%18s", SlicesSize(job)));
    lines.push_back(Format(" Slice count:%18s", std::to_string(job.set.slices.size())));
    lines.push_back(Format(" Checksum file: %s", ChecksumFileText(job)));
    lines.push_back(Format(" Slice File%s:", job.set.slices.size() > 1 ? "s" : ""));
    lines.push_back(Format("%16s%14s%9s", "Name", "Size", "Check"));
    return lines;
}

std::string JoinSliceLine(const JoinSlice& slice) {
    std::string name = ExtractFileName(slice.fileName);
    std::string size = GroupedNumber(slice.size);
    switch (slice.check) {
    case SliceCheck::Ok:
        return Format("%16s%14s%9s", name, size, "OK");
    case SliceCheck::Damaged:
        return Format("%16s%14s%9s", name, size, "damaged");
    // An unchecked slice gets the row below, which ends after the size.
    case SliceCheck::NotChecked:
        break;
    }
    return Format("%16s%14s", name, size);
}

// A join is judged by outputWritten alone. A verify run fails on found damage, so checks that were
// not made count as success.
bool JoinSucceeded(const JoinJob& job) {
    if (!job.verifyOnly) return job.outputWritten;
    return job.damagedSlices == 0 && job.wholeCheck != SliceCheck::Damaged &&
           job.joined.check != SliceCheck::Damaged;
}

// The join texts are chosen without a look at outputWritten, so they fit only a join that
// succeeded. In a verify run the first cause wins: with 2 damaged slices the line counts those,
// even if the whole digest failed too.
std::vector<std::string> JoinClosingLines(const JoinJob& job) {
    std::string line;
    bool checked = job.set.hasWholeDigest;
    if (!job.verifyOnly) {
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
