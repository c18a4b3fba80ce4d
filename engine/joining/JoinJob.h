#pragma once

#include "SliceSet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvex {

class Host;
class MessageTarget;

// One join or verify run, from the file the user chose to the results the report shows.
struct JoinJob {
    // Filled by the front end.
    std::string setFile;    // any file of the set
    std::string outputPath; // as given, may be empty; after PrepareJoin the joined file's path
    bool verifyOnly = false;
    // Rebuilt slices are also written back beside the set, so that it is whole again.
    bool repair = false;
    MessageTarget* notifyWindow = nullptr;

    // Filled by PrepareJoin.
    SliceSet set;
    // The identity the output name had when the user agreed to replace it.
    std::optional<FileId> replacing;

    // Results of RunJoin.
    // The slices together against the checksum file's last line.
    SliceCheck wholeCheck = SliceCheck::NotChecked;
    // A verify run checks the joined file too when it is there; its fileName stays empty
    // otherwise.
    JoinSlice joined;
    int damagedSlices = 0;
    bool outputWritten = false;
    // What the recovery files found and did, when the set has them.
    bool recoveryChecked = false;
    // The check is left to the copy, which reads every slice once: set when nothing is known
    // to be lost before the join starts; a slice found damaged then is rebuilt first.
    bool checkWhileCopying = false;
    std::size_t lostBlocks = 0;
    std::size_t recoveryBlocks = 0;
    std::vector<std::string> rebuiltFiles; // names without a folder
    bool writtenBack = false;
};

// Finds the set, settles the joined file's path (the one given, a folder given with the
// set's name for the file, the name the set gives in the slices' folder, or one the user
// is asked for) and checks it: not a file of the set, not a folder, and replaced only after
// an explicit Yes. A verify run asks nothing and writes nothing. Failures are job errors.
void PrepareJoin(JoinJob& job, Host& host);

// The bytes the progress counts: every slice, and the joined file when a verify run checks it.
std::int64_t JoinTotalBytes(const JoinJob& job);

} // namespace parvex
