#pragma once

#include <vector>

namespace parvex {

// A rectangle in screen pixels: a window's outer frame or a screen's available area.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct WindowPosition {
    int left = 0;
    int top = 0;
};

// True when the title bar (the top titleBarHeight pixels of the outer frame) lies on no
// screen far enough for the mouse to take hold of it: a screen must show at least 48 pixels
// of its width (all of a narrower bar) and 8 pixels of its height (all of a lower bar).
// Such a position was stored while a screen was there that is gone now.
bool TitleBarOffScreens(const ScreenRect& frame, int titleBarHeight,
                        const std::vector<ScreenRect>& screens);

// The stored position where its title bar can be reached, else the design position; the
// caller keeps the stored size either way.
WindowPosition PlacedPosition(const ScreenRect& stored, int titleBarHeight,
                              const std::vector<ScreenRect>& screens, WindowPosition design);

// A window larger than the screen's available area (a size stored on a larger screen, or a
// design size at a high scale factor) is shrunk to the area and moved into it, so that every
// edge and the buttons along it can be reached. A window that fits keeps its place.
ScreenRect FittedToScreen(const ScreenRect& frame, const ScreenRect& area);

} // namespace parvex
