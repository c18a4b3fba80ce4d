#pragma once

#include "SliceJob.h"

#include <string>

namespace parvex {

// Most full slices a by-size plan may have; one more slice may hold the remainder.
constexpr std::int64_t kMaxFullSlices = 10000;

// sliceName without the extension of its last component.
std::string SliceNameBase(const std::string& sliceName);
// "%s.%03d": base.001, base.002, ... base.1000.
std::string NumberedSliceName(const std::string& base, std::int64_t index);

bool PlanBySize(SliceJob& job);
bool PlanByCount(SliceJob& job);
// The planning step of the job's mode; an unknown mode is job error 510.
void PlanTargets(SliceJob& job);

} // namespace parvex
