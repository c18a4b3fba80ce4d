#pragma once

#include "PathStyle.h"

#include <cstdint>
#include <string>

namespace parvex {

class FileError;

// The exception of every job error; derived from nothing, caught as itself.
struct t_Error {
    std::string message;
    std::int32_t id = 0;
};

// The program's one error object; every raise fills it and throws a copy.
extern t_Error jobError;

enum JobErrorId : std::int32_t {
    idNoSource = 500,
    idSourceNotFound = 501,
    idBadStartOffset = 502,
    idBadEndOffset = 503,
    idBadMaxSize = 504,
    idBadCount = 505,
    idNoSliceName = 506,
    idAskCreateFolder = 507,
    idCreateFolderFailed = 508,
    idNoTargetFolder = 509,
    idBadMode = 510,
    idFirstAfterLast = 511,
    idSliceSizeZero = 512,
    idSliceSizeTooBig = 513,
    idTooManySlices = 514,
    idUserCanceled = 515,
    idOpenSourceFailed = 516,
    idCreateBatchFailed = 517,
    idCreateSliceFailed = 518,
};

[[noreturn]] void RaiseJobError(std::int32_t id);
// The designed text of id as the first line and a second line of detail (the file's path
// and the system's reason), composed.
[[noreturn]] void RaiseJobError(std::int32_t id, const std::string& detail);
[[noreturn]] void RaiseComposed(const std::string& message);
// "Error Allocating Memory, FILE, line N", naming the code that failed to allocate.
[[noreturn]] void RaiseOutOfMemory(const char* sourceFile, int line);

// Refuses a path with a part Windows cannot give a file or folder (see WindowsNameRefusal),
// so that nothing is written under a name the system would change or take for a device.
// Names are bytes on POSIX: nothing is refused there.
void RefuseWindowsNames(const std::string& path, PathStyle style = kNativePathStyle);

// The text shown for a caught error: the string-table text of a positive id (at most
// 255 characters), else the composed message.
std::string JobErrorText(const t_Error& error);

// Job errors of the join, composed like the slice writer's: what failed, the file in double
// quotes, and the system's reason on the next line.
[[noreturn]] void RaiseSystemError(const std::string& what, const std::string& path, int code);
// A file stream's failure; a refusal of a file that is not a regular one says so.
[[noreturn]] void RaiseJoinFileError(const FileError& error);

} // namespace parvex
