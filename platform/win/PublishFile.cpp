#include "PublishFile.h"

#include "Handles.h"
#include "PublishTemp.h"
#include "SysUtils.h"
#include "WinCommon.h"

namespace parvex {

namespace {

constexpr int kAttempts = 100;

[[noreturn]] void Fail(FileError::Op op, const std::string& path, int code,
                       FileError::Reason reason = FileError::Reason::System) {
    throw FileError(op, reason, reason == FileError::Reason::System ? code : 0, path);
}

std::string FolderOf(const std::string& path) {
    std::string folder = ExtractFilePath(path);
    return folder.empty() ? ".\\" : folder;
}

std::wstring Wide(const std::string& path, FileError::Op op) {
    std::optional<std::wstring> wide = win::WidePath(path);
    if (!wide) Fail(op, path, win::LastCode());
    return *wide;
}

bool StillAgreed(const std::string& path, const std::optional<FileId>& agreed) {
    FileInfo info;
    return agreed && EntryInfo(path, info) == 0 && info.id == *agreed;
}

DWORD AttributesOf(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str());
}

} // namespace

// Windows has no file without a name: every file is written under a temporary one.
void PublishFile::AllowUnnamed(bool /*allowed*/) {}

PublishFile::PublishFile(const std::string& path, FileMode mode)
    : path_(path), folder_(FolderOf(path)), mode_(mode) {
    ClearAbandonedTemporaries(folder_);
    OpenNamed();
    // The lock tells a later run that this temporary's writer still lives.
    win::TakeWriterLock(win::HandleOfDescriptor(DescriptorOf(*stream_)));
}

PublishFile::~PublishFile() {
    if (committed_ || tempPath_.empty()) return;
    stream_.reset();
    if (std::optional<std::wstring> wide = win::WidePath(tempPath_)) ::DeleteFileW(wide->c_str());
}

void PublishFile::OpenUnnamed() {}

void PublishFile::OpenNamed() {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string temp = TemporaryName(folder_);
        std::wstring wide = Wide(temp, FileError::Op::Create);
        // Others may delete it (a later run clearing what a killed writer left), never write it.
        HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            Fail(FileError::Op::Create, path_, win::CodeOf(error));
        }
        tempPath_ = temp;
        stream_.emplace(AdoptDescriptor(win::DescriptorOfHandle(handle), path_));
        return;
    }
    Fail(FileError::Op::Create, path_, EEXIST);
}

void PublishFile::GiveTemporaryName() {}

// A replaced file keeps what its owner gave it: on Windows the read-only attribute, which
// the replacing move would otherwise refuse. The file was checked at the caller's Yes.
void PublishFile::KeepModeAndGroup(const std::optional<FileId>& agreed) {
    if (!StillAgreed(path_, agreed))
        Fail(FileError::Op::Create, path_, 0, FileError::Reason::Changed);
}

void PublishFile::Commit(Replace how, const std::optional<FileId>& agreed) {
    if (how == Replace::Agreed) KeepModeAndGroup(agreed);
    // Flushed before it takes the name: a power cut then finds the old name or the whole file.
    if (!::FlushFileBuffers(win::HandleOfDescriptor(DescriptorOf(*stream_))))
        Fail(FileError::Op::Write, path_, win::LastCode());
    stream_->Close();
    TakeName(how, agreed);
    committed_ = true;
}

void PublishFile::TakeName(Replace how, const std::optional<FileId>& agreed) {
    std::wstring temp = Wide(tempPath_, FileError::Op::Create);
    std::wstring target = Wide(path_, FileError::Op::Create);
    // The mode asked for: Windows keeps only whether the file may be written.
    bool readOnly = (mode_ & 0222) == 0;
    if (how == Replace::Never) {
        // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name itself.
        if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            Fail(FileError::Op::Create, path_, win::LastCode());
    } else {
        // The name is checked once more right before the move: what the user agreed to
        // replace must still be there.
        if (how == Replace::Agreed && !StillAgreed(path_, agreed))
            Fail(FileError::Op::Create, path_, 0, FileError::Reason::Changed);
        DWORD old = AttributesOf(target);
        bool wasReadOnly = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY);
        // A read-only file is replaced as on Linux, where only the folder's permission counts;
        // the new file keeps that attribute.
        if (wasReadOnly) {
            ::SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
            readOnly = readOnly || how == Replace::Agreed;
        }
        if (!::MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            int code = win::LastCode();
            if (wasReadOnly) ::SetFileAttributesW(target.c_str(), old);
            Fail(FileError::Op::Create, path_, code);
        }
    }
    if (readOnly) {
        DWORD now = AttributesOf(target);
        if (now != INVALID_FILE_ATTRIBUTES)
            ::SetFileAttributesW(target.c_str(), now | FILE_ATTRIBUTE_READONLY);
    }
}

} // namespace parvex
