#pragma once

#include "JoinJob.h"

#include <string>
#include <vector>

namespace parvex {

// The report of a join or verify run, the same lines in the window and in the terminal, laid
// out like the slice report.
std::vector<std::string> JoinReportHeaderLines(const JoinJob& job);
// "%16s%14s" and, once checked, "%9s" with "OK" or "damaged": the file's name (no folder),
// its grouped size and its check.
std::string JoinSliceLine(const JoinSlice& slice);
// The empty line and the closing line of a run that was not canceled.
std::vector<std::string> JoinClosingLines(const JoinJob& job);
// A join that wrote its file, or a verify run that found nothing damaged.
bool JoinSucceeded(const JoinJob& job);

constexpr const char* kJoinCanceledLine = "*** File joining was canceled. ***";

} // namespace parvex
