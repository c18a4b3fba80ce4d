#include "BatchNames.h"

#include "BatchFile.h"
#include "FolderCase.h"
#include "PathInfo.h"
#include "PathStyle.h"
#include "SliceName.h"
#include "SysUtils.h"

namespace parvex {

namespace {

[[noreturn]] void Refuse(const char* what, const std::string& name, const std::string& why) {
    RaiseComposed(std::string("The ") + what + " \"" + name +
                  "\" can't be used in the batch file to reassemble slices:\n" + why);
}

void CheckName(const char* what, const std::string& name, bool device) {
    if (!IsBatchSafeName(name))
        Refuse(what, name, "it holds a character that Windows file names can't hold.");
    if (!IsValidUtf8(name)) Refuse(what, name, "it is not valid UTF-8 text.");
    if (device && IsWindowsDeviceName(name))
        Refuse(what, name, "Windows keeps that name for a device.");
}

// The script writes the source's name into the slices' folder, so that name must stay
// apart from every name already there when it runs.
void CheckSourceNameApart(const SliceJob& job) {
    const std::string& source = job.sourceName;
    if (!source.empty() && (source.back() == '.' || source.back() == ' '))
        Refuse("source file name", source, "Windows drops a dot or a space at the end of a name.");
    const std::string folded = FoldCase(source);
    for (const SliceTarget* t = job.targets; t; t = t->next) {
        std::string slice = ExtractFileName(t->fileName);
        if (FoldCase(slice) == folded)
            Refuse("source file name", source, "Windows takes it for the slice \"" + slice + "\".");
    }
    std::string batch = ExtractFileName(job.batchPath);
    if (FoldCase(batch) == folded)
        Refuse("source file name", source,
               "Windows takes it for the batch file \"" + batch + "\".");
}

} // namespace

void CheckBatchPathWhole(const SliceJob& job) {
    std::string whole = SliceNameBase(job.sliceName) + ".bat";
    if (whole.size() > PathInfo::kMaxPath)
        RaiseComposed("The path of the batch file to reassemble slices would be longer than " +
                      std::to_string(PathInfo::kMaxPath) + " characters:\n" + whole);
}

bool IsValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void CheckBatchNames(const SliceJob& job) {
    // The slices of one job share their name up to the numbered extension, so the first
    // one tells for all whether Windows takes it for a device.
    for (const SliceTarget* t = job.targets; t; t = t->next)
        CheckName("slice name", ExtractFileName(t->fileName), t == job.targets);
    CheckName("source file name", job.sourceName, true);
    CheckSourceNameApart(job);
}

} // namespace parvex
