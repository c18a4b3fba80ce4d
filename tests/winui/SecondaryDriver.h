#pragma once

// What the tests of Help, About and the join window share: reading and pressing controls with
// window messages, in-process, as the windows' own handlers see them.
#include "Host.h"

#include "Secondary.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#undef MessageBox
#undef SendMessage

#include <string>

namespace parvex::test {

inline std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline std::wstring TextOf(HWND window, int id) {
    return TextOf(GetDlgItem(window, id));
}

// A window of the class in this test's thread; windows of tests running beside it in other
// processes share the desktop.
inline HWND ThreadWindowOfClass(const wchar_t* className) {
    struct Search {
        const wchar_t* className;
        HWND found = nullptr;
    } search{className};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) {
            auto* s = reinterpret_cast<Search*>(param);
            wchar_t name[64];
            if (GetClassNameW(window, name, 64) && lstrcmpW(name, s->className) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline void Click(HWND window, int id) {
    SendMessageW(GetDlgItem(window, id), BM_CLICK, 0, 0);
}

// A key as the keyboard sends it: through the thread's queue, to the control given.
inline void PostKey(HWND control, WPARAM key) {
    PostMessageW(control, WM_KEYDOWN, key, 0);
    PostMessageW(control, WM_KEYUP, key, 0xC0000001);
}

inline void PumpAll() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Fails a modal test that would otherwise wait for good: the window is closed after a while
// when the keys or clicks under test did not close it.
inline UINT_PTR CloseLaterIfStillOpen(HWND window) {
    static HWND target;
    target = window;
    return SetTimer(nullptr, 0, 20000, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (IsWindow(target)) {
            ADD_FAILURE() << "the window did not close";
            PostMessageW(target, WM_CLOSE, 0, 0);
        }
    });
}

} // namespace parvex::test
