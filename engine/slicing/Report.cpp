/*
 * Builds the text of a run's report and of its progress caption as plain strings, leaving the
 * display to the caller. The header is chosen by mode and ends with the column titles; one
 * SliceReportLine per slice is meant to follow. The header reads the slice count, the slice size
 * and the target list, so the job must be planned first.
 */
#include "Report.h"

#include "GroupDigits.h"
#include "PathInfo.h"
#include "SliceExtras.h"
#include "SysUtils.h"

#include <cstdio>

namespace parvex {

namespace {

// Count and size are both shown whichever one the user typed, since planning has filled in the
// other. For a job by count the size is that of the largest slice.
void AddMultiSliceHeader(const SliceJob& job, const WriteOptions& options,
                         std::vector<std::string>& lines) {
    lines.push_back(job.mode == jmMaxSize ? "File sliced by maximum size:"
                                          : "File sliced by count:");
    lines.push_back("");
    lines.push_back(" Source file: " + job.sourcePath);
    lines.push_back(" Source size:" + RightAligned(GroupedNumber(job.sourceSize), 18));
    lines.push_back(" Slice count:" + RightAligned(std::to_string(job.sliceCount), 18));
    lines.push_back(" Slice size:" + RightAligned(GroupedNumber(job.sliceSize), 18));
    lines.push_back(" Concatenation file: " + PathInfo(job.batchPath).nameExt);
    // Taken from the same list the writer works from, so the report names just the files the run
    // sets out to write.
    for (const ExtraFile& extra : SliceExtras::Planned(job, options))
        lines.push_back(extra.reportLabel + PathInfo(extra.path).nameExt);
}

void AddSingleSliceHeader(const SliceJob& job, std::vector<std::string>& lines) {
    lines.push_back("File sliced by start and end byte values:");
    lines.push_back("");
    lines.push_back("Source file: " + job.sourcePath);
    lines.push_back("Source size:" + RightAligned(GroupedNumber(job.sourceSize), 18));
    lines.push_back(" First byte:" + RightAligned(GroupedNumber(job.firstByte), 18));
    lines.push_back("  Last byte:" + RightAligned(GroupedNumber(job.lastByte), 18));
    lines.push_back(" Slice size:" + RightAligned(GroupedNumber(job.sliceSize), 18));
}

} // namespace

std::vector<std::string> ReportHeaderLines(const SliceJob& job, const WriteOptions& options) {
    std::vector<std::string> lines;
    switch (job.mode) {
    case jmMaxSize:
    case jmCount:
        AddMultiSliceHeader(job, options, lines);
        break;
    case jmSingle:
        AddSingleSliceHeader(job, lines);
        break;
    default:
        RaiseJobError(idBadMode);
    }
    // Tests for a second target, so an empty list reads as singular too.
    bool plural = job.targets && job.targets->next;
    lines.push_back(plural ? " Slice Files:" : " Slice File:");
    // The widths 16 and 14 must match those in SliceReportLine, or the titles no longer stand over
    // their columns.
    lines.push_back(RightAligned("Name", 16) + RightAligned("Size", 14));
    return lines;
}

std::string FormatElapsed(std::uint32_t seconds) {
    unsigned hours = seconds / 3600;
    unsigned minutes = (seconds % 3600) / 60;
    unsigned secs = seconds % 60;
    char text[32];
    // 65 seconds give "01:05" and 3725 give "01:02:05". Hours are not capped at two digits, and
    // the largest 32-bit count still fits the buffer.
    if (hours != 0)
        std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", hours, minutes, secs);
    else
        std::snprintf(text, sizeof text, "%.2u:%.2u", minutes, secs);
    return text;
}

std::string ProgressCaptionText(std::int64_t percent, std::uint32_t seconds) {
    return std::to_string(percent) + "%  -  lapsed time = " + FormatElapsed(seconds);
}

std::string SliceReportLine(const SliceTarget& target) {
    return RightAligned(ExtractFileName(target.fileName), 16) +
           RightAligned(GroupedNumber(target.size), 14);
}

} // namespace parvex
