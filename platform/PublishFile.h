#pragma once

#include "FileStream.h"

#include <cstddef>
#include <optional>
#include <string>

namespace parvex {

// Every file Parvex publishes (the joined file, the set's checksum file and join script, the
// settings values, the recovery files) comes into being here, one way: written under a
// temporary name in the target's folder (or none, where the file system can make a file
// without one), flushed to the medium, then given its name, then the folder flushed, so that
// neither a crash nor a power cut can leave a part of it under the real name. Destroyed
// before Commit, it leaves nothing behind.
class PublishFile {
  public:
    enum class Replace {
        Never,  // the name must be free when the file takes it
        Agreed, // the name holds the file the user agreed to replace (its mode and group stay)
        Any,    // whatever is at the name is replaced; a link there is replaced, not followed
    };

    // mode: the new file's before the umask. The file is open for reading and writing, so
    // that what was written can be read back.
    PublishFile(const std::string& path, FileMode mode);
    ~PublishFile();
    PublishFile(const PublishFile&) = delete;
    PublishFile& operator=(const PublishFile&) = delete;

    // For the caller to fill; failures name the published path.
    FileStream& Stream() { return *stream_; }
    // agreed: for Replace::Agreed, the identity the name had when the user said Yes; a name
    // that holds anything else by now is left as it is (FileError, Reason::Changed). A name
    // taken meanwhile under Replace::Never is FileError (Create, EEXIST).
    void Commit(Replace how, const std::optional<FileId>& agreed = std::nullopt);
    // The temporary name while there is one (empty for a file without a name).
    const std::string& TempPath() const { return tempPath_; }

    // Tests take the named path on file systems that could do without one.
    static void AllowUnnamed(bool allowed);

  private:
    void OpenUnnamed();
    void OpenNamed();
    void GiveTemporaryName();
    void KeepModeAndGroup(const std::optional<FileId>& agreed);
    void TakeName(Replace how, const std::optional<FileId>& agreed);

    std::string path_;
    std::string folder_;
    FileMode mode_;
    std::string tempPath_;
    std::optional<FileStream> stream_;
    bool committed_ = false;
};

// The common case of a file whose bytes are all at hand.
void PublishBytes(const std::string& path, const void* data, std::size_t size, FileMode mode,
                  PublishFile::Replace how);
inline void PublishText(const std::string& path, const std::string& text, FileMode mode,
                        PublishFile::Replace how) {
    PublishBytes(path, text.data(), text.size(), mode, how);
}

} // namespace parvex
