#include "Processes.h"

#include "ArgumentQuoting.h"
#include "Utf16.h"
#include "WinCommon.h"

#include <shellapi.h>

namespace parvex {

int StartDetached(const std::string& program, const std::string& argument) {
    std::optional<std::wstring> wideProgram = win::Utf8ToUtf16(program);
    std::optional<std::wstring> wideArgument = win::Utf8ToUtf16(argument);
    if (!wideProgram || !wideArgument) return win::CodeOf(ERROR_NO_UNICODE_TRANSLATION);
    std::wstring commandLine =
        win::QuotedArgument(*wideProgram) + L" " + win::QuotedArgument(*wideArgument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // A group of its own: a Ctrl+C in our console must not close the user's program. No
    // handle is inherited, and nobody waits for it.
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                          &startup, &started))
        return win::LastCode();
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return 0;
}

int OpenWithUserProgram(const std::string& target) {
    std::optional<std::wstring> wide = win::Utf8ToUtf16(target);
    if (!wide) return win::CodeOf(ERROR_NO_UNICODE_TRANSLATION);
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    // No box of the shell's own: the caller shows the failure in its "System Error" box.
    run.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"open";
    run.lpFile = wide->c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&run)) return win::LastCode();
    return 0;
}

} // namespace parvex
