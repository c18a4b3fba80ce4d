#pragma once

#include "FileStream.h"
#include "Sha256.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace parvex {

class Host;
class PublishFile;
struct Par2ReadSet;

enum class SliceCheck : std::uint8_t { NotChecked, Ok, Damaged, Missing, Unreadable };

// One file a join reads: a slice, or the joined file when a verify run checks it.
struct JoinSlice {
    std::string fileName;
    std::int64_t size = 0;
    // The bytes of the chunk just read, for the progress message that announces it.
    std::int32_t lastChunk = 0;
    SliceCheck check = SliceCheck::NotChecked;
    bool hasDigest = false;
    Sha256::Digest expected{};
    // Not there, though the recovery files list it (size is then theirs).
    bool missing = false;
    // Rebuilt from the recovery files; while not written back the bytes are read from there.
    bool rebuilt = false;
    std::shared_ptr<PublishFile> rebuiltData;
};

// A slice set as found on disk: NAME.001, NAME.002, ... beside NAME.bat, NAME.sh and
// NAME.sha256 where they are there.
struct SliceSet {
    std::string base; // folder and NAME, without an extension
    std::vector<JoinSlice> slices;
    // Each empty when that file is not there.
    std::string batchPath;
    std::string shellPath;
    std::string checksumPath;
    // The joined file's name without a folder, from the first set file that names it
    // (NAME.bat, NAME.sh, the last line of NAME.sha256 unless that names the next slice);
    // empty when none does.
    std::string outputName;
    std::string outputNameFrom;
    // The checksum file's line for the joined file; a file of the slices' lines alone has
    // none, and then only the slices are checked.
    bool hasWholeDigest = false;
    Sha256::Digest wholeDigest{};
    // Every file of the set, for the same-file checks of the joined file.
    FileIdSet files;
    // The PAR2 files beside the slices (NAME.par2 first) and the recovery set they hold,
    // when it lists the slices; null without one.
    std::vector<std::string> recoveryFiles;
    std::shared_ptr<const Par2ReadSet> recovery;
    // When the recovery files describe the slices in more than one way: every version, the
    // join to use the one the slices match. Empty otherwise.
    std::vector<std::shared_ptr<const Par2ReadSet>> recoveryVersions;
    // Only NAME.par2 was read (VolumeReading::WhenNeeded): recovery is what it alone gives,
    // and the volumes in recoveryFiles are read only should a rebuild need them.
    bool volumesUnread = false;
    // The count another set file gives (0 for none), for that later read.
    std::int64_t knownSlices = 0;
};

// How the PAR2 files beside a set are read while it is found.
enum class VolumeReading : std::uint8_t {
    // Every one of them, each volume's recovery packets hashed whole.
    Now,
    // NAME.par2 alone where it gives every slice's description and block hashes and every
    // slice is there at the length it gives, as for a join of an intact set; every file
    // otherwise.
    WhenNeeded,
};

// Finds the set that anyFile belongs to: a slice NAME.NNN, NAME.bat, NAME.sh, NAME.sha256,
// NAME.par2 or a recovery volume NAME.volA+B.par2. A slice the recovery files list may be
// missing: it is marked so, for the join to rebuild.
// The slices run from NAME.001 in number order (NAME.1000 after NAME.999); a slice missing
// before the last one listed in the checksum file or the batch file, or before a higher
// number that is there, is a job error naming it. Files listed nowhere beyond the last
// slice are left out with a warning. reading: whether the volumes may wait (see VolumeReading).
void FindSliceSet(const std::string& anyFile, SliceSet& set, Host& host,
                  VolumeReading reading = VolumeReading::Now);

// No more open than the most private slice there: what was private in the set stays so in
// the files made from it.
FileMode SliceSetMode(const SliceSet& set);

// A name read from a set file may only name a file beside the slices.
bool IsPlainFileName(const std::string& name);

} // namespace parvex
