// The program's entry: the command line's answers, the window, a file named on the command
// line, and the message loop.
#include "MainWindow.h"

#include "WideText.h"
#include "WindowArgs.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> list;
    for (int i = 1; args && i < count; ++i)
        list.push_back(parvex::winui::Utf8(args[i]));
    if (args) ::LocalFree(args);
    return list;
}

// The file named on the command line, made absolute.
std::wstring FullPath(const std::string& path) {
    const std::wstring given = parvex::winui::Wide(path);
    std::wstring full(32768, L'\0');
    const DWORD length =
        ::GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return length && length < full.size() ? full.substr(0, length) : given;
}

// A console takes the text as UTF-16; a file or a pipe takes the UTF-8 bytes.
bool Written(HANDLE out, const std::string& text) {
    DWORD mode = 0;
    DWORD written = 0;
    if (::GetConsoleMode(out, &mode)) {
        const std::wstring wide = parvex::winui::Wide(text);
        return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written,
                               nullptr) &&
               written == wide.size();
    }
    return ::WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

// A window program has no console of its own. Output redirected to a file or a pipe is
// written there; else the text goes to the console of the shell that started the program,
// and without one into a message box.
void Tell(const parvex::WindowArgsAnswer& answer) {
    std::string text;
    for (char c : answer.text)
        text += c == '\n' ? std::string("\r\n") : std::string(1, c);
    HANDLE out = ::GetStdHandle(answer.toErrorStream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && ::GetFileType(out) != FILE_TYPE_UNKNOWN &&
        Written(out, text))
        return;
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
        // The shell has shown its prompt already: the text starts on a line of its own.
        const bool done = console != INVALID_HANDLE_VALUE && Written(console, "\r\n" + text);
        if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
        ::FreeConsole();
        if (done) return;
    }
    ::MessageBoxW(nullptr, parvex::winui::Wide(answer.text).c_str(), L"Parvex",
                  MB_OK | (answer.toErrorStream ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    const parvex::WindowArgs args = parvex::ReadWindowArgs(Arguments());
    if (std::optional<parvex::WindowArgsAnswer> answer =
            parvex::AnswerWindowArgs(args, parvex::kWindowUsageText)) {
        Tell(*answer);
        return answer->status;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);
    try {
        parvex::winui::TfrmSlc frmSlc;
        if (!frmSlc.Create(showCommand)) return 0;
        if (!args.source.empty()) frmSlc.OpenSource(parvex::winui::Utf8(FullPath(args.source)));
        parvex::winui::RunMessageLoop(frmSlc);
    } catch (const std::exception& error) {
        ::MessageBoxW(nullptr, parvex::winui::Wide(error.what()).c_str(), L"Parvex",
                      MB_OK | MB_ICONERROR);
    } catch (...) {
        ::MessageBoxW(nullptr, L"Unknown error.", L"Parvex", MB_OK | MB_ICONERROR);
    }
    return 0;
}
