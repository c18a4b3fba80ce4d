#pragma once

#include "Host.h"
#include "SliceJob.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace parvex {

// The clean-up question after a cancelled or failed run, and its caption.
constexpr const char* kCleanupQuestion = "File slicing was canceled.\nDelete any slice files?";
constexpr const char* kCleanupCaption = "Canceled";

// The files this run created or truncated, in the order they are deleted: the batch file
// while it is on disk, the other files the run created, the slices it wrote. The names of
// slices not begun, or of a declined overwrite, may belong to someone else's files and are
// never among them; neither is the source.
std::vector<std::string> FilesOfThisRun(const SliceJob& job);
bool WroteAnyFile(const SliceJob& job);
// Deletes FilesOfThisRun. A file that cannot be deleted is passed over without a message,
// as the window's clean-up has always done; the rest are still deleted.
void DeleteFilesOfThisRun(SliceJob& job);

// The bytes a run's progress messages counted into a slice.
using CopiedBytes = std::function<std::int64_t(const SliceTarget&)>;

// After the user kept the files of a cancelled or failed run: names the first incomplete
// slice with the bytes it holds on disk, and says that the batch file would join a shortened
// file; "" when every kept file is whole and no batch file was kept. Both front ends show it.
std::string KeptFilesWarning(const SliceJob& job, const CopiedBytes& copied);

// After a cancel or an error: asks the clean-up question when the run wrote any file; Yes
// deletes this run's own files, No keeps them with the warning above. Every front end asks
// it so, the tools answering from --yes.
void OfferCleanup(SliceJob& job, Host& host, const CopiedBytes& copied);

} // namespace parvex
