#pragma once

#include "JobInput.h"
#include "SliceJob.h"
#include "SliceWriter.h"

namespace parvex {

class Host;
class MessageTarget;

// Everything a run does before the first file is written, in the designed order: job input
// from the texts, the checks, the plan, the overwrite question and the
// destination checks. The window's GO button
// and the headless tool both come through here; each keeps only its own wrapping.
// Failures leave as t_Error; a failure after planning leaves the target list in the job,
// so that the caller's clean-up can offer the files of those names.
// options: the files the run will write besides the slices, which the overwrite question
// covers too.
void PrepareJob(SliceJob& job, const JobInputTexts& texts, MessageTarget* notifyWindow, Host& host,
                const WriteOptions& options = {});

} // namespace parvex
