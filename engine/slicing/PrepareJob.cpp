#include "PrepareJob.h"

#include "JobChecks.h"
#include "Planning.h"
#include "SliceExtras.h"
#include "SpaceCheck.h"
#include "TargetChecks.h"

namespace parvex {

void PrepareJob(SliceJob& job, const JobInputTexts& texts, MessageTarget* notifyWindow, Host& host,
                const WriteOptions& options) {
    // A failed run keeps its job for the clean-up; nothing of it may reach this run.
    ResetJob(job);
    ReadJobInput(job, texts, notifyWindow, host);
    CheckTargetFolderWritable(job);
    CheckJob(job, host);
    PlanTargets(job);
    SliceExtras::CheckRecovery(job, options);
    CheckOverwrite(job, host, options);
    CheckTargetSpace(job, host, options);
}

} // namespace parvex
