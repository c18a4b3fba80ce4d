/*
 * Builds the text of a slicing report from a planned SliceJob: a header that depends on the mode,
 * then rows for single slices, and the elapsed time. The job is read and not changed, so its
 * sizes, paths and target list must be filled in before the header is asked for.
 */
#include "Report.h"

#include "GroupDigits.h"
#include "PathInfo.h"
#include "SliceExtras.h"
#include "SysUtils.h"

#include <cstdio>

namespace parvex {

namespace {

// Measures with a null buffer first, then writes into a string of exactly that length, so long
// paths are not cut.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
    int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string out(static_cast<std::size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
    return out;
}

void AddMultiSliceHeader(const SliceJob& job, const WriteOptions& options,
                         std::vector<std::string>& lines) {
    lines.push_back(job.mode == jmMaxSize ? "File sliced by maximum size:"
                                          : "File sliced by count:");
    lines.push_back("");
    lines.push_back(Format(" Source file: %s", job.sourcePath));
    lines.push_back(Format(" Source size:%18s", GroupedNumber(job.sourceSize)));
    lines.push_back(Format(" Slice count:%18s", std::to_string(job.sliceCount)));
    lines.push_back(Format(" Slice size:%18s", GroupedNumber(job.sliceSize)));
    lines.push_back(Format(" Concatenation file: %s", PathInfo(job.batchPath).nameExt));
    // The label is joined to the name as it stands, so it must bring its own spacing.
    for (const ExtraFile& extra : SliceExtras::Planned(job, options))
        lines.push_back(extra.reportLabel + PathInfo(extra.path).nameExt);
}

void AddSingleSliceHeader(const SliceJob& job, std::vector<std::string>& lines) {
    lines.push_back("File sliced by start and end byte values:");
    lines.push_back("");
    lines.push_back(Format("Source file: %s", job.sourcePath));
    lines.push_back(Format("Source size:%18s", GroupedNumber(job.sourceSize)));
    lines.push_back(Format(" First byte:%18s", GroupedNumber(job.firstByte)));
    lines.push_back(Format("  Last byte:%18s", GroupedNumber(job.lastByte)));
    lines.push_back(Format(" Slice size:%18s", GroupedNumber(job.sliceSize)));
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
        // The mode is stored as a plain byte, so a value outside the three enumerators can arrive
        // here.
        RaiseJobError(idBadMode);
    }
    // Looking at the first two nodes is enough and saves walking a long list; an empty list counts
    // as singular.
    bool plural = job.targets && job.targets->next;
    lines.push_back(Format(" Slice File%s:", plural ? "s" : ""));
    lines.push_back(Format("%16s%14s", "Name", "Size"));
    return lines;
}

std::string FormatElapsed(std::uint32_t seconds) {
    unsigned hours = seconds / 3600;
    unsigned minutes = (seconds % 3600) / 60;
    unsigned secs = seconds % 60;
    char text[32];
    if (hours != 0)
        std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", hours, minutes, secs);
    else
        std::snprintf(text, sizeof text, "%.2u:%.2u", minutes, secs);
    return text;
}

// The widths match the "Name" and "Size" headings; a name longer than 16 characters pushes the
// size to the right instead of being cut.
std::string SliceReportLine(const SliceTarget& target) {
    return Format("%16s%14s", ExtractFileName(target.fileName), GroupedNumber(target.size));
}

} // namespace parvex
