#pragma once

#include <cstdint>
#include <string>

namespace parvex {

class FileStream;
struct SliceTarget;

// Characters a Windows file name cannot hold; such a name cannot be quoted safely in the
// script, and '*' or '?' would make copy join other files.
bool IsBatchSafeName(const std::string& name);
// cmd drops a lone '%' (and expands %NAME%), so every '%' of a name is doubled.
std::string EscapeBatchName(const std::string& name);

// cmd reads a script in the console's code page: a script whose names hold bytes beyond
// ASCII switches it to UTF-8 (65001) first and restores the user's code page at its end.
// Scripts of ASCII names keep their designed bytes.
bool ScriptNeedsUtf8(const std::string& sourceName, const SliceTarget* targets);

// Writes the reassembly script in step with the slices: header and "copy " first, one entry
// per slice after its data, the tail last. Entries are gathered and written in blocks: a
// script is of use only once its tail is written, which writes out everything before it.
class BatchFile {
  public:
    // A soft limit: the entry that crosses it stays on its line.
    static constexpr std::int32_t kSplitTotal = 256;

    BatchFile(FileStream& stream, const std::string& sourceName, bool utf8 = false);
    void WriteHeader();
    // moreFollow: another entry will be written after this one.
    void WriteEntry(const SliceTarget& target, bool moreFollow);
    void WriteTail();
    std::int32_t RunningTotal() const { return total_; }

  private:
    void Put(const std::string& text);
    void Flush();

    FileStream& stream_;
    std::string pending_;
    std::string quotedSource_; // S, escaped, inside its double quotes
    std::int32_t total_ = 0;
    bool utf8_;
};

} // namespace parvex
