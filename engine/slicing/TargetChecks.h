#pragma once

#include "SliceJob.h"

#include "FileInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace parvex {

class FileError;

// Looks up every planned name (and the batch file's, when the job writes one) and records in
// the job what stands there, for the writer to create or truncate exactly that. True when
// any entry exists. Names are asked of the file system one by one wherever a folder listing
// could miss an entry spelt in another case.
bool RecordTargets(SliceJob& job);

// Records the set files of the slices' name (NAME.bat, NAME.sh, NAME.sha256, NAME.par2,
// NAME.volA+B.par2) that are there and not among written, the files the run writes: an
// earlier set's files left beside the new slices would make them look damaged, or roll
// them back. True when there are any.
bool RecordStaleSetFiles(SliceJob& job, const std::vector<std::string>& written);
// Removes them, each only while its name holds what the overwrite check found there (a
// link is removed, never followed). Raises the job error.
void RemoveStaleSetFiles(SliceJob& job);

// Everything that can be known before a file is touched, for every planned name: the batch
// file's naming rules, names the folder can hold, no link, no special file, no name leading
// to the source or to another target (names compared without regard to case where the folder
// ignores it), existing files writable, and each name still holding what the overwrite check
// recorded. Records what was not recorded yet. Raises the job error.
void CheckTargetsBeforeWriting(SliceJob& job, const FileInfo& source);

// A target folder in which no file can be created (no write permission, a read-only file
// system) is refused before any question is asked: a question answered first would be
// answered for nothing. Raises the job error for the first slice.
void CheckTargetFolderWritable(const SliceJob& job);

// The job error for a file that could not be opened or created: the designed text of id,
// and for a system failure, a link or a name that changed, a second line naming the file and
// the reason. A refused special file or same file keeps the designed text alone.
[[noreturn]] void RaiseFileFailure(std::int32_t id, const FileError& error);

} // namespace parvex
