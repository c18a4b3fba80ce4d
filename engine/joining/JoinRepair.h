#pragma once

#include <cstdint>

namespace parvex {

class Host;
struct JoinJob;

enum class RepairStep { Continue, Done, Canceled };

// The first step of a join or verify run of a set with recovery files: every file of the
// recovery set is checked against the set's hashes, and each slice's check shows what was
// found. A verify run ends here when something is lost (Done), its report naming what and
// whether the recovery data can rebuild it. A join rebuilds what is lost (the slices are
// then read from the rebuilt copies, and written back beside the set with job.repair) and
// goes on (Continue); more losses than the recovery data covers are a job error that names
// them, and nothing is written.
RepairStep CheckAndRebuild(JoinJob& job, const volatile bool* cancelFlag, Host& host);

// The bytes that step reads for its check, for the progress bar.
std::int64_t RecoveryCheckBytes(const JoinJob& job);

} // namespace parvex
