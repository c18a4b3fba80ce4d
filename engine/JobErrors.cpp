/*
 * Turns failures of many kinds into one exception type, t_Error. Each raise fills the shared
 * jobError and throws a copy, so a later raise cannot alter an error already caught. An error
 * carries either a positive string-table id or, with id 0, a finished text, and JobErrorText picks
 * between the two.
 */
#include "JobErrors.h"

#include "FileStream.h"
#include "StringTable.h"
#include "SysUtils.h"

namespace parvex {

t_Error jobError;

void RaiseJobError(std::int32_t id) {
    // Only the id is set; message may still hold an earlier raise's text, which JobErrorText
    // ignores for a positive id.
    jobError.id = id;
    throw t_Error(jobError);
}

void RaiseJobError(std::int32_t id, const std::string& detail) {
    // Going through RaiseComposed sets the id to 0, so a catcher gets the text but can't tell the
    // error by its id.
    RaiseComposed(CutUtf8(LoadStr(id), 255) + "\n" + detail);
}

void RaiseComposed(const std::string& message) {
    jobError.message = message;
    jobError.id = 0;
    throw t_Error(jobError);
}

void RefuseWindowsNames(const std::string& path, PathStyle style) {
    if (style != PathStyle::Windows) return;
    std::size_t start = PathRootLength(path, style);
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end], style))
            ++end;
        std::string part = path.substr(start, end - start);
        std::string why = WindowsNameRefusal(part);
        if (!why.empty())
            RaiseComposed("\"" + part + "\" cannot be a file name on Windows:\n" + why);
        // Steps over the separator: in "a\bc" without a root, the parts start at 0 and 2, then
        // start becomes 5, past the size of 4, and the loop ends.
        start = end + 1;
    }
}

void RaiseOutOfMemory(const char* sourceFile, int line) {
    RaiseComposed("Error Allocating Memory, " + ExtractFileName(sourceFile) + ", line " +
                  std::to_string(line));
}

std::string JobErrorText(const t_Error& error) {
    return error.id > 0 ? CutUtf8(LoadStr(error.id), 255) : error.message;
}

void RaiseSystemError(const std::string& what, const std::string& path, int code) {
    RaiseComposed(what + " \"" + path + "\":\n" + SysErrorMessage(code));
}

void RaiseJoinFileError(const FileError& error) {
    // These three refusals throw, so the wording by operation and system code below serves only
    // the other reasons.
    if (error.reason == FileError::Reason::NotRegular)
        RaiseComposed("The file \"" + error.path + "\" is not a regular file.");
    if (error.reason == FileError::Reason::SameFile)
        RaiseComposed("The file \"" + error.path + "\" is one of the files of the slice set.");
    if (error.reason == FileError::Reason::Changed)
        RaiseComposed("The file \"" + error.path +
                      "\" changed after it was agreed to replace it; it was left as it is.");
    const char* what = "Error using";
    switch (error.op) {
    case FileError::Op::Open:
        what = "Unable to open";
        break;
    case FileError::Op::Create:
        what = "Unable to create";
        break;
    case FileError::Op::Read:
        what = "Error reading";
        break;
    case FileError::Op::Write:
        what = "Error writing";
        break;
    case FileError::Op::Close:
        what = "Error closing";
        break;
    case FileError::Op::Seek:
        what = "Error seeking in";
        break;
    case FileError::Op::Delete:
        what = "Error deleting";
        break;
    }
    RaiseSystemError(what, error.path, error.code);
}

} // namespace parvex
