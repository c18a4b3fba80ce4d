// The program's entry: the window, a file named on the command line, and the message loop.
#include "MainWindow.h"

#include "WideText.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <string>

namespace {

// The first argument after the program's name, made absolute; empty for none.
std::wstring SourceArgument() {
    int count = 0;
    LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::wstring source;
    if (args && count > 1 && args[1][0]) {
        std::wstring full(32768, L'\0');
        const DWORD length =
            ::GetFullPathNameW(args[1], static_cast<DWORD>(full.size()), full.data(), nullptr);
        source = length && length < full.size() ? full.substr(0, length) : args[1];
    }
    if (args) ::LocalFree(args);
    return source;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&controls);
    try {
        parvex::winui::TfrmSlc frmSlc;
        if (!frmSlc.Create(showCommand)) return 0;
        const std::wstring source = SourceArgument();
        if (!source.empty()) frmSlc.OpenSource(parvex::winui::Utf8(source));
        parvex::winui::RunMessageLoop(frmSlc);
    } catch (const std::exception& error) {
        ::MessageBoxW(nullptr, parvex::winui::Wide(error.what()).c_str(), L"Parvex",
                      MB_OK | MB_ICONERROR);
    } catch (...) {
        ::MessageBoxW(nullptr, L"Unknown error.", L"Parvex", MB_OK | MB_ICONERROR);
    }
    return 0;
}
