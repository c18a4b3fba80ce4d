#pragma once

#include "SliceJob.h"
#include "SliceWriter.h"

namespace parvex {

class Host;

// Refuses values that cannot be planned; for a single slice first corrects bounds that
// lie outside the file, telling the user and showing the corrected value.
bool CheckJob(SliceJob& job, Host& host);

// Asks once before existing slice files (or the batch file, checksum file or join script the
// job will write) are replaced. Only an explicit Yes goes on; anything else is job error 515.
// Records in the job what stands at each slice and batch name (RecordTargets).
bool CheckOverwrite(SliceJob& job, Host& host, const WriteOptions& options = {});

} // namespace parvex
