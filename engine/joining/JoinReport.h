#pragma once

#include "JoinJob.h"

#include <string>
#include <vector>

namespace parvex {

// The report of a join or verify run, the same lines in the window and in the terminal, laid
// out like the slice report.
std::vector<std::string> JoinReportHeaderLines(const JoinJob& job);
// The header a run shows while it goes: a verify run's as above; a join's names its output
// file without calling it joined, and a repair's calls nothing repaired, since either may
// yet fail.
std::vector<std::string> JoinRunHeaderLines(const JoinJob& job);
// The report of a join (or a repair without a join) that failed after it began, laid out
// like a verify run's: a header that calls nothing joined, every slice with what was found
// of it (blank where it was not read), then the verdict and the failed line.
std::vector<std::string> JoinFailedReportLines(const JoinJob& job);
// Its end alone, from the slice line of firstSlice on: for a terminal that has shown the
// lines before it as the run went.
std::vector<std::string> JoinFailedEndLines(const JoinJob& job, std::size_t firstSlice);
// A job error of a run, with the lost slices named when it does not name them itself (a
// rebuild that failed says why, not what was lost).
std::string JoinErrorText(const JoinJob& job, const std::string& text);
// What a listing of the set tells of its losses without reading a byte: the slices not there
// or not of the length the recovery files give, and whether the recovery files hold enough
// blocks to rebuild them. Empty when nothing is seen lost, or the set has no recovery files.
std::string SetLossesText(const SliceSet& set);
// "%16s%14s" and, once checked, "%9s" with "OK" or "damaged": the file's name (no folder),
// its grouped size and its check.
std::string JoinSliceLine(const JoinSlice& slice);
// The empty line and the closing line of a run that was not canceled.
std::vector<std::string> JoinClosingLines(const JoinJob& job);
// A join that wrote its file, or a verify run that found nothing damaged.
bool JoinSucceeded(const JoinJob& job);

constexpr const char* kJoinCanceledLine = "*** File joining was canceled. ***";
constexpr const char* kJoinFailedLine = "*** File joining failed. ***";
constexpr const char* kRepairFailedLine = "*** Repairing the slices failed. ***";

} // namespace parvex
