/*
 * Compares the source as it was opened, as it stands now and as it was planned; the one-byte read
 * past the planned end runs only when sizes and times all agree.
 */
#include "SourceWatch.h"

#include "FileStream.h"
#include "Host.h"

namespace parvex {

namespace {

bool BytesFollow(const FileStream& source, std::int64_t size) {
    char byte = 0;
    try {
        return source.ReadAt(size, &byte, 1) > 0;
    } catch (const FileError&) {
        // A failed read counts as no bytes, so a read error alone never reports a change.
        return false;
    }
}

} // namespace

bool SourceChanged(const FileStream& source, std::int64_t plannedSize) {
    const FileInfo& opened = source.Info();
    std::optional<FileInfo> now = source.CurrentInfo();
    if (!now) return false;
    return opened.size != plannedSize || now->size != opened.size ||
           now->modified != opened.modified || BytesFollow(source, plannedSize);
}

void WarnIfSourceChanged(const SliceJob& job, Host& host) {
    if (job.sourceChanged)
        host.MessageBox(kSourceChangedText, "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

} // namespace parvex
