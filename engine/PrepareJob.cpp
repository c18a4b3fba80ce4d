#include "PrepareJob.h"

#include "JobChecks.h"
#include "Planning.h"
#include "SpaceCheck.h"

namespace parvex {

void PrepareJob(SliceJob& job, const JobInputTexts& texts, MessageTarget* notifyWindow,
                Host& host) {
    // A failed run keeps its job for the clean-up; nothing of it may reach this run.
    ResetJob(job);
    ReadJobInput(job, texts, notifyWindow, host);
    CheckJob(job, host);
    PlanTargets(job);
    CheckOverwrite(job, host);
    CheckTargetSpace(job, host);
}

} // namespace parvex
