#pragma once

#include "FileStream.h"

#include <optional>
#include <string>

namespace parvex {

// The joined file while it is written. It is made without a name in the output's folder
// where the file system can (so that not even a crash leaves it behind), else under a fresh
// hidden name that nothing else can have (exclusive create, no link followed). It takes the
// output's name only through Commit; destroyed before that, it leaves nothing behind. It is
// open for reading too, so that what was written can be read back and checked.
class TempOutput {
  public:
    explicit TempOutput(const std::string& outputPath);
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    FileStream& Stream() { return *stream_; }
    // Closes the file and gives it the output's name. replacing: the identity the output
    // name had when the user agreed to replace it, or none when the name was free; a name
    // that has changed since is left as it is and the commit is a job error.
    void Commit(const std::optional<FileId>& replacing);
    // The hidden name while there is one (empty for a file without a name).
    const std::string& TempPath() const { return tempPath_; }

    // Tests take the named path on file systems that could do without one.
    static void AllowUnnamed(bool allowed);

  private:
    bool OpenUnnamed(const std::string& folder);
    void OpenNamed(const std::string& folder);
    void LinkUnnamed();
    void MoveIntoPlace(const std::optional<FileId>& replacing);

    std::string outputPath_;
    std::string tempPath_;
    std::optional<FileStream> stream_;
    bool committed_ = false;
};

} // namespace parvex
