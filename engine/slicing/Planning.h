#pragma once

#include "SliceJob.h"
#include "SliceName.h"

#include <string>

namespace parvex {

// Most full slices a by-size plan may have; one more slice may hold the remainder.
constexpr std::int64_t kMaxFullSlices = 10000;

bool PlanBySize(SliceJob& job);
bool PlanByCount(SliceJob& job);
// The planning step of the job's mode; an unknown mode is job error 510.
void PlanTargets(SliceJob& job);

} // namespace parvex
