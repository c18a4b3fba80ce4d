/*
 * Turns a job's mode and numbers into the list of slices, each with a name, a start offset and a
 * size, that the writer later follows. PlanTargets picks the planner by mode. The two multi-slice
 * planners move an offset up from zero so that the slices lie end to end, and each fills in the
 * figure the user did not give, the count or the size.
 */
#include "Planning.h"

#include "SysUtils.h"

namespace parvex {

bool PlanBySize(SliceJob& job) {
    std::int64_t q = 0, r = 0;
    if (job.sliceSize > 0) {
        q = job.sourceSize / job.sliceSize;
        r = job.sourceSize % job.sliceSize;
    }
    // For 1,000,000 bytes at 99 each, q is 10101 and is refused; 1,000,000 / 10001 + 1 names 100,
    // which gives exactly 10000.
    if (q > kMaxFullSlices) {
        // The smallest size that gives at most 10,000 full slices; the quotient by 10,000
        // named a size that was itself refused.
        std::int64_t smallest = job.sourceSize / (kMaxFullSlices + 1) + 1;
        RaiseComposed("The slice size is too small and will require too many slices,\nit must be " +
                      std::to_string(smallest) + " or greater.");
    }
    std::int64_t n = q + (r != 0 ? 1 : 0);
    std::string base = SliceNameBase(job.sliceName);
    SliceTarget** tail = TailLink(job.targets);
    std::int64_t offset = 0;
    std::int64_t size = job.sliceSize;
    for (std::int64_t i = 1; i <= n; ++i) {
        AppendTargetAt(tail, NumberedSliceName(base, i), offset, size);
        offset += size;
        // Trims the last slice to the remainder: 10 bytes by 4 give 4, 4 and 2.
        if (job.sourceSize - offset < size) size = job.sourceSize - offset;
    }
    job.sliceCount = static_cast<std::int32_t>(n);
    return true;
}

bool PlanByCount(SliceJob& job) {
    if (job.sliceCount < 1) {
        RaiseComposed("Invalid number of slices value, " + ExtractFileName(__FILE__) + ", line " +
                      std::to_string(__LINE__));
    }
    std::int64_t q = job.sourceSize / job.sliceCount;
    std::int64_t r = job.sourceSize % job.sliceCount;
    std::string base = SliceNameBase(job.sliceName);
    SliceTarget** tail = TailLink(job.targets);
    std::int64_t offset = 0;
    job.sliceSize = 0;
    for (std::int32_t i = 1; i <= job.sliceCount; ++i) {
        std::int64_t size = q;
        // The first r slices take one byte more: 10 bytes in 3 slices give 4, 3 and 3, and
        // sliceSize ends as 4.
        if (r != 0) {
            ++size;
            --r;
        }
        if (job.sliceSize < size) job.sliceSize = size;
        AppendTargetAt(tail, NumberedSliceName(base, i), offset, size);
        offset += size;
    }
    return true;
}

void PlanTargets(SliceJob& job) {
    switch (job.mode) {
    case jmSingle:
        AppendTarget(job.targets, job.sliceName, job.firstByte,
                     RangeSize(job.firstByte, job.lastByte));
        break;
    case jmMaxSize:
        PlanBySize(job);
        break;
    case jmCount:
        PlanByCount(job);
        break;
    default:
        RaiseJobError(idBadMode);
    }
}

} // namespace parvex
