#pragma once

#include "GroupDigits.h"
#include "SliceJob.h"
#include "SliceWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

// The report's header for the job's mode; job error 510 for a mode outside JobMode.
// The window and the headless tool print the same lines. The options add a line for each
// file they write beside the slices.
std::vector<std::string> ReportHeaderLines(const SliceJob& job, const WriteOptions& options = {});
// "%16s%14s": the slice's file name (no folder) and its grouped size.
std::string SliceReportLine(const SliceTarget& target);

// Seconds as mm:ss, or hh:mm:ss from one hour on; every field at least two digits.
std::string FormatElapsed(std::uint32_t seconds);
// The caption beside a window's progress bar: "N%  -  lapsed time = mm:ss".
std::string ProgressCaptionText(std::int64_t percent, std::uint32_t seconds);

constexpr const char* kCompletedLine = "File splitting completed successfully.";
constexpr const char* kCanceledLine = "*** File slicing was canceled. ***";

} // namespace parvex
