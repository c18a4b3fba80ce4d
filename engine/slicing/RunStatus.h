#pragma once

#include <cstdint>
#include <string>

namespace parvex {

struct SliceTarget;

// The bytes a job writes: the sizes of its planned slices.
std::int64_t PlannedBytes(const SliceTarget* head);

// The share of the planned bytes copied, truncated; 100 when nothing is to be copied.
int RunPercent(std::int64_t bytesDone, std::int64_t plannedBytes);

// "12.3 MiB/s, 00:42 left": the mean rate since the run began and the time the remaining
// bytes take at that rate, rounded up. Only the rate before the first byte is known, and
// nothing before the first second.
std::string RunStatusText(std::int64_t bytesDone, std::int64_t plannedBytes,
                          std::uint32_t elapsedSeconds);

// A window's title during a run: "37% — Parvex", "37% — Join slices".
std::string RunTitle(int percent, const std::string& title = "Parvex");

} // namespace parvex
