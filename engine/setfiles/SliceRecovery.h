#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

class Host;
struct Par2ReadSet;
struct SliceSet;

// The set's NAME when fileName (no folder) is a PAR2 file of the names PAR2 tools give:
// NAME.par2 or NAME.volA+B.par2; empty otherwise.
std::string Par2SetName(const std::string& fileName);

// Reads the PAR2 files found beside a slice set (NAME.par2 first) and keeps the recovery set
// when it lists slices NAME.001, NAME.002, ...: then the highest number it lists, else 0.
// known: the count another set file gives (0 for none); a recovery set that lists a slice
// beyond it, or two files of one name, is not used.
// Every problem is a warning: a join without recovery data is still a join.
std::int64_t AdoptSliceRecovery(SliceSet& set, const std::vector<std::string>& par2Files,
                                std::int64_t known, Host& host);

// NAME.par2 alone, when it is first of par2Files, volumes follow it, and it gives without a
// warning the one version of the set, every block's hash and the slices as
// AdoptSliceRecovery would take them: then the highest number it lists, and the volumes'
// recovery packets are left unread (set.volumesUnread) for a join of an intact set, which
// needs none of them. Else 0, with nothing shown and the set as it was.
std::int64_t AdoptIndexAlone(SliceSet& set, const std::vector<std::string>& par2Files,
                             std::int64_t known, Host& host);

// Reads every file of set.recoveryFiles, as AdoptSliceRecovery does, warnings included, once
// only NAME.par2 was read: a rebuild needs the volumes' recovery blocks, and the versions
// they may hold. False when they take back what the slices were found by (no usable set,
// another first version, other slices listed); the set's recovery is then as it was.
bool ReadUnreadVolumes(SliceSet& set, Host& host);

// Whether the recovery set describes the file name (without folder).
bool ListsSlice(const Par2ReadSet& recovery, const std::string& name);

// The length the recovery set gives a slice (name without folder), 0 when it lists none.
std::int64_t RecoveredSliceSize(const Par2ReadSet& recovery, const std::string& name);

} // namespace parvex
