#include "Console.h"

#include "Utf16.h"
#include "WinCommon.h"

#include <algorithm>
#include <io.h>

namespace parvex {

namespace {

constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// A standard stream by its number, or a C library descriptor a test hands in.
HANDLE HandleOfStream(int stream) {
    if (stream >= kStandardInput && stream <= kStandardError)
        return ::GetStdHandle(kStandardHandles[stream]);
    return reinterpret_cast<HANDLE>(::_get_osfhandle(stream));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

int WriteBytes(HANDLE handle, const char* data, std::int64_t count) {
    for (std::int64_t done = 0; done < count;) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
        if (!::WriteFile(handle, data + done, want, &put, nullptr)) return win::LastCode();
        if (put == 0) return EIO;
        done += put;
    }
    return 0;
}

} // namespace

bool EnsureStandardStreams() {
    // The console's code page is left as the user set it: text for a console goes out as
    // UTF-16 (WriteToStream), and output to a file or a pipe is the program's UTF-8 bytes.
    for (int stream = kStandardInput; stream <= kStandardError; ++stream) {
        HANDLE handle = ::GetStdHandle(kStandardHandles[stream]);
        if (handle && handle != INVALID_HANDLE_VALUE) continue;
        HANDLE null =
            ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE || !::SetStdHandle(kStandardHandles[stream], null))
            return false;
    }
    return true;
}

bool IsTerminal(int stream) {
    return IsConsole(HandleOfStream(stream));
}

int WriteToStream(int stream, const void* data, std::int64_t count) {
    HANDLE handle = HandleOfStream(stream);
    if (!handle || handle == INVALID_HANDLE_VALUE) return EBADF;
    const auto* bytes = static_cast<const char*>(data);
    if (!IsConsole(handle)) return WriteBytes(handle, bytes, count);
    // A console takes UTF-16 whatever its code page; text that is not UTF-8 goes as bytes.
    std::optional<std::wstring> wide =
        win::Utf8ToUtf16(std::string_view(bytes, static_cast<std::size_t>(count)));
    if (!wide) return WriteBytes(handle, bytes, count);
    for (std::size_t done = 0; done < wide->size();) {
        DWORD put = 0;
        DWORD want = static_cast<DWORD>(std::min<std::size_t>(wide->size() - done, 8192));
        if (!::WriteConsoleW(handle, wide->data() + done, want, &put, nullptr))
            return win::LastCode();
        if (put == 0) return EIO;
        done += put;
    }
    return 0;
}

} // namespace parvex
