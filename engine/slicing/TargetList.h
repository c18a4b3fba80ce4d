#pragma once

// The slicing engine as one include: job record and target list, planning, checks,
// the slice writer with its batch file, job input, the report lines, GroupDigits and the
// destination checks.
#include "BatchFile.h"
#include "GroupDigits.h"
#include "JobChecks.h"
#include "JobInput.h"
#include "Planning.h"
#include "PrepareJob.h"
#include "Report.h"
#include "SliceJob.h"
#include "SliceWriter.h"
#include "SpaceCheck.h"
