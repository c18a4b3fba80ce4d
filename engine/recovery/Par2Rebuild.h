#pragma once

#include "FileInfo.h"
#include "Par2Check.h"
#include "Par2ReadSet.h"

#include <memory>
#include <string>
#include <vector>

namespace parvex {

class PublishFile;

// A file of the set rebuilt into a file without a name (or a hidden one) beside it; it
// takes the file's own name only when committed, and vanishes otherwise.
struct Par2RebuiltFile {
    std::size_t fileIndex = 0;
    std::shared_ptr<PublishFile> temp;
};

// How far the recovery data reaches for what the check found.
struct Par2Coverage {
    std::size_t lostBlocks = 0;
    std::size_t recoveryBlocks = 0; // with distinct exponents
    bool Enough() const { return lostBlocks <= recoveryBlocks; }
};
Par2Coverage CoverageOf(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks);

// Where rebuilt files are made: in tempFolder (the set's own folder only when they are to be
// written back: the set may lie on a medium that cannot be written), with the mode given.
struct Par2RebuildPlace {
    std::string tempFolder;
    FileMode mode = 0666;
};

// What a verify run may promise: whether a rebuild of what the check found lost would succeed.
struct Par2Outlook {
    bool stopped = false;
    bool rebuildable = false;
    std::size_t usableBlocks = 0; // intact, with distinct exponents
};

// Reduces the lost blocks' equations as a rebuild would, over the recovery blocks the reader
// kept, without reading any slice or volume.
Par2Outlook JudgePar2Rebuild(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
                             const Par2Progress& progress);

// Rebuilds every wanted file the check did not find whole: the blocks that are still good
// are copied, the lost ones solved for. The lost blocks of files not wanted are solved for as
// well (the equations need them) but go nowhere. Each rebuilt file is read back and must
// match the set's MD5 of the whole file. A damaged recovery block is set aside with a warning and
// another one tried. Job errors: too little recovery data, a rebuilt file that does not match, read
// and write failures. Returns nothing when stopped.
std::vector<Par2RebuiltFile>
RebuildPar2Files(const Par2ReadSet& set, const std::vector<Par2FileCheck>& checks,
                 const std::vector<bool>& wanted, const Par2RebuildPlace& place,
                 const Par2Progress& progress, std::vector<std::string>& warnings);

} // namespace parvex
