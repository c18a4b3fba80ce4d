#include "BatchFile.h"

#include "FileStream.h"
#include "SliceJob.h"
#include "SysUtils.h"

namespace parvex {

bool IsBatchSafeName(const std::string& name) {
    for (unsigned char c : name) {
        if (c < 0x20) return false;
        switch (c) {
        case '"':
        case '*':
        case '?':
        case '<':
        case '>':
        case '|':
        case ':':
        case '\\':
            return false;
        default:
            break;
        }
    }
    return true;
}

std::string EscapeBatchName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

namespace {

bool HoldsNonAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return true;
    return false;
}

// The user's code page is read from chcp's "Active code page: 850" (some languages end
// it with a dot) before the switch, and set again before pause.
constexpr const char* kToUtf8 = "for /f \"tokens=2 delims=:.\" %%c in ('chcp') do "
                                "set \"parvexcp=%%c\"\nchcp 65001 >nul\n";
constexpr const char* kRestoreCodePage = "@chcp %parvexcp% >nul\n";

} // namespace

bool ScriptNeedsUtf8(const std::string& sourceName, const SliceTarget* targets) {
    if (HoldsNonAscii(sourceName)) return true;
    for (const SliceTarget* t = targets; t; t = t->next)
        if (HoldsNonAscii(ExtractFileName(t->fileName))) return true;
    return false;
}

BatchFile::BatchFile(FileStream& stream, const std::string& sourceName, bool utf8)
    : stream_(stream), quotedSource_("\"" + EscapeBatchName(sourceName) + "\""), utf8_(utf8) {}

void BatchFile::WriteHeader() {
    Put(std::string("@echo off\n") + (utf8_ ? kToUtf8 : "") + "if exist " + quotedSource_ +
        " goto prompt\necho on\ncopy ");
    total_ = 0;
}

void BatchFile::WriteEntry(const SliceTarget& target, bool moreFollow) {
    std::string piece;
    if (total_ >= kSplitTotal) {
        // End this command and open one that appends to the file built so far.
        piece = " " + quotedSource_ + " /b\ncopy " + quotedSource_ + " + /b ";
        total_ = 0;
    }
    // The total counts the entry as written, so an escaped '%' counts twice.
    std::string entry = "\"" + EscapeBatchName(ExtractFileName(target.fileName)) + "\" /b ";
    total_ += static_cast<std::int32_t>(entry.size());
    piece += entry;
    if (moreFollow && total_ < kSplitTotal) piece += "+ ";
    Put(piece);
}

void BatchFile::Put(const std::string& text) {
    constexpr std::size_t kBlock = 64 * 1024;
    pending_ += text;
    if (pending_.size() >= kBlock) Flush();
}

void BatchFile::Flush() {
    stream_.Write(pending_);
    pending_.clear();
}

void BatchFile::WriteTail() {
    Put(quotedSource_ +
        " /b\ngoto end\n:prompt\necho .\n"
        "@echo File already exists, can't concatenate slices!\necho .\n:end\n\n"
        "rem Concatenation complete.\n" +
        (utf8_ ? kRestoreCodePage : "") + "pause");
    Flush();
}

} // namespace parvex
