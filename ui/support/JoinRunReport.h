#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

struct JoinJob;

// What the join windows of both front ends show as a run ends, so that they end alike.

// The report's last part, and whether it takes the place of everything shown so far.
struct JoinReportEnd {
    bool replaceReport = false;
    std::vector<std::string> lines;
};

// A run that returned: canceled, its cancel line alone; else the closing lines, after the
// report's header and the slice lines shown as it went where a join or a repair showed a
// header that called nothing joined (or repaired) yet.
JoinReportEnd JoinFinishedReport(const JoinJob& job, bool canceled,
                                 const std::vector<std::string>& sliceLines);

// A run that failed after it began: a join or a repair reports as a check does, every slice
// with what was found of it and the verdict; a check keeps the lines reported so far (they
// show which slices were read before the error) and adds its failed line.
JoinReportEnd JoinFailedReport(const JoinJob& job);

// The percent beside the bar: 100 once the run is done (a check without a checksum file
// reads no bytes, yet is done), else the share of the bytes read.
std::int64_t JoinPercent(std::int64_t bytesDone, std::int64_t totalBytes, bool finished);

constexpr const char* kVerifyFailedLine = "*** Verifying the slices failed. ***";

} // namespace parvex
