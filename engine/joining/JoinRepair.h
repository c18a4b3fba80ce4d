#pragma once

#include "Md5.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

class Host;
struct JoinJob;
struct Par2FileEntry;
struct Par2ReadSet;

enum class RepairStep { Continue, Done, Canceled };

// The first step of a join or verify run of a set with recovery files: every file of the
// recovery set is checked against the set's hashes, and each slice's check shows what was
// found. A verify run ends here when something is lost (Done), its report naming what and
// whether the recovery data can rebuild it. A join rebuilds what is lost (the slices are
// then read from the rebuilt copies, and written back beside the set with job.repair) and
// goes on (Continue); more losses than the recovery data covers are a job error that names
// them, and nothing is written.
RepairStep CheckAndRebuild(JoinJob& job, const volatile bool* cancelFlag, Host& host);

// Whether a join can leave that step's check to its copy (job.checkWhileCopying): every
// slice is there at the length the set gives, and the recovery data describes them one way.
// A checksum file's digests are then taken on the same read.
bool CheckWhileCopying(const JoinJob& job);

// The step's check and rebuild after all, once the copy found a slice damaged. Volumes left
// unread while the set was found are read first, as they would have been then; volumes that
// take back what NAME.par2 gave are a job error, and nothing is written.
RepairStep CheckAndRebuildNow(JoinJob& job, const volatile bool* cancelFlag, Host& host);

// Checks a slice's bytes against the recovery set's hashes as the join copies them, so that
// what was checked is what the joined file holds: a slice that changed since the first
// step, or a medium that returns other bytes on a second read, is caught. A slice the set
// does not describe passes unchecked.
class CopiedSliceCheck {
  public:
    CopiedSliceCheck(const JoinJob& job, const std::string& sliceName);
    void Add(const char* data, std::size_t size);
    // After the slice's last byte: whether every block matched.
    bool Ok();
    bool Listed() const;

  private:
    void EndBlock();

    const Par2FileEntry* entry_ = nullptr;
    std::uint64_t blockSize_ = 0;
    std::uint64_t done_ = 0;
    std::uint64_t inBlock_ = 0;
    std::size_t block_ = 0;
    bool ok_ = true;
    Md5 md5_;
    Md5 whole_;
};

// The bytes that step reads for its check, for the progress bar.
std::int64_t RecoveryCheckBytes(const JoinJob& job);

} // namespace parvex
