/*
 * Compares the files a recovery set describes with what a folder holds and marks their blocks as
 * good or lost. CheckPar2Files opens each plainly named file and hands it to CheckBlocks, which
 * hashes through HashRange block by block, or in one go where the set has no block hashes. Blocks
 * start as lost and turn good only on a matching MD5. One stopped flag is shared by all three:
 * once progress returns false, no results are returned.
 */
#include "Par2Check.h"

#include "ByteSource.h"
#include "FileStream.h"
#include "Md5.h"
#include "PathStyle.h"
#include "SysUtils.h"
#include "ZeroPadding.h"

#include <algorithm>

namespace parvex {

namespace {

constexpr std::int64_t kReadChunk = 1048576;

// The MD5 of count bytes at offset, zero bytes standing in for what the file lacks up to
// padTo, as the set hashes a short last block.
Md5::Digest HashRange(const ByteSource& source, std::int64_t offset, std::int64_t count,
                      std::int64_t padTo, std::vector<char>& buffer, const Par2Progress& progress,
                      bool& stopped) {
    Md5 md5;
    std::int64_t done = 0;
    while (done < count && !stopped) {
        std::int64_t n = source.ReadAt(offset + done, buffer.data(),
                                       std::min<std::int64_t>(kReadChunk, count - done));
        // A read that gives nothing ends the loop, so a file cut short after it was opened cannot
        // keep it spinning.
        if (n <= 0) break;
        md5.Update(buffer.data(), static_cast<std::size_t>(n));
        done += n;
        stopped = !progress(n);
    }
    // A last block of 1000 bytes with block size 4096 gets 3096 zeros; the whole-file call passes
    // 0 and gets none.
    if (padTo > done) FeedZeros(md5, static_cast<std::uint64_t>(padTo - done));
    return md5.FinishOrRaise();
}

void CheckBlocks(const Par2ReadSet& set, const Par2FileEntry& entry, const ByteSource& source,
                 Par2FileCheck& check, const Par2Progress& progress, bool& stopped) {
    std::vector<char> buffer(static_cast<std::size_t>(kReadChunk));
    std::int64_t blockSize = static_cast<std::int64_t>(set.blockSize);
    std::int64_t length = static_cast<std::int64_t>(entry.length);
    if (entry.blockMd5.empty()) {
        // The size is compared first, so a file of another length is not read at all.
        bool ok = check.size == length &&
                  HashRange(source, 0, length, 0, buffer, progress, stopped) == entry.md5;
        std::fill(check.blockOk.begin(), check.blockOk.end(), ok);
        return;
    }
    for (std::size_t b = 0; b < check.blockOk.size() && !stopped; ++b) {
        std::int64_t at = static_cast<std::int64_t>(b) * blockSize;
        // With length 10000 and block size 4096, blocks 0 and 1 want 4096 bytes and block 2 wants
        // 1808.
        std::int64_t want = std::min(blockSize, length - at);
        // A block the file holds only in part is lost; reading it would tell nothing more.
        if (check.size - at < want) continue;
        check.blockOk[b] =
            HashRange(source, at, want, blockSize, buffer, progress, stopped) == entry.blockMd5[b];
    }
}

} // namespace

bool Par2FileCheck::Whole() const {
    // The size needs its own test: bytes past the expected end leave every block good.
    return present && size == expectedSize && LostBlocks() == 0;
}

std::size_t Par2FileCheck::LostBlocks() const {
    return static_cast<std::size_t>(std::count(blockOk.begin(), blockOk.end(), false));
}

bool IsPar2PlainName(const std::string& name) {
    return IsBareFileName(name);
}

std::int64_t Par2CheckBytes(const Par2ReadSet& set, const std::string& folder) {
    std::int64_t total = 0;
    for (const Par2FileEntry& entry : set.files) {
        FileInfo info;
        // May exceed what the check reads, since a block held only in part counts here but is not
        // hashed.
        if (IsPar2PlainName(entry.name) && TargetInfo(InFolder(folder, entry.name), info) == 0)
            total += std::min<std::int64_t>(info.size, static_cast<std::int64_t>(entry.length));
    }
    return total;
}

std::optional<std::vector<Par2FileCheck>>
CheckPar2Files(const Par2ReadSet& set, const std::string& folder, const Par2Progress& progress) {
    std::vector<Par2FileCheck> checks;
    bool stopped = false;
    for (const Par2FileEntry& entry : set.files) {
        Par2FileCheck& check = checks.emplace_back();
        // Filled before the name is tested, so an entry with a refused name still reports its
        // blocks as lost.
        check.blockOk.assign(static_cast<std::size_t>(set.BlockCount(entry)), false);
        check.expectedSize = static_cast<std::int64_t>(entry.length);
        if (!IsPar2PlainName(entry.name)) continue;
        check.path = InFolder(folder, entry.name);
        try {
            FileSource source(check.path);
            check.present = true;
            check.size = source.Size();
            FileInfo info;
            if (TargetInfo(check.path, info) == 0) check.existing = info.id;
            CheckBlocks(set, entry, source, check, progress, stopped);
        } catch (const FileError&) {
            // The blocks are lost either way, but a file that is there is not missing.
            FileInfo info;
            check.unreadable = TargetInfo(check.path, info) == 0;
            check.present = false;
            // Takes back blocks found good before a read failed.
            std::fill(check.blockOk.begin(), check.blockOk.end(), false);
        }
        if (stopped) return std::nullopt;
    }
    return checks;
}

} // namespace parvex
