/*
 * Works out window places from plain rectangles. PlacedPosition keeps or drops a stored position
 * by the answer of TitleBarOffScreens, which tries the title bar on the screens through CanGrab;
 * FittedToScreen stands alone and handles a single area.
 */
#include "WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace parvex {

namespace {

constexpr std::int64_t kGrabWidth = 48;
constexpr std::int64_t kGrabHeight = 8;

// The length of [a, a + aLength) within [b, b + bLength); 64-bit so that no stored value
// can overflow the sums.
std::int64_t Overlap(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength) {
    std::int64_t from = std::max(a, b);
    std::int64_t to = std::min(a + aLength, b + bLength);
    return std::max<std::int64_t>(0, to - from);
}

// Both overlaps must come from one screen: a bar 90 pixels wide showing 45 on each of two screens
// fails on both, since 45 is below min(48, 90).
bool CanGrab(const ScreenRect& bar, const ScreenRect& screen) {
    std::int64_t wide = Overlap(bar.left, bar.width, screen.left, screen.width);
    std::int64_t high = Overlap(bar.top, bar.height, screen.top, screen.height);
    return wide >= std::min<std::int64_t>(kGrabWidth, bar.width) &&
           high >= std::min<std::int64_t>(kGrabHeight, bar.height);
}

} // namespace

bool TitleBarOffScreens(const ScreenRect& frame, int titleBarHeight,
                        const std::vector<ScreenRect>& screens) {
    // A frame without decorations still has a top edge to find.
    ScreenRect bar{frame.left, frame.top, std::max(frame.width, 1), std::max(titleBarHeight, 1)};
    // True for an empty list of screens, so PlacedPosition then takes the design position.
    return std::none_of(screens.begin(), screens.end(),
                        [&](const ScreenRect& screen) { return CanGrab(bar, screen); });
}

WindowPosition PlacedPosition(const ScreenRect& stored, int titleBarHeight,
                              const std::vector<ScreenRect>& screens, WindowPosition design) {
    if (TitleBarOffScreens(stored, titleBarHeight, screens)) return design;
    return {stored.left, stored.top};
}

ScreenRect FittedToScreen(const ScreenRect& frame, const ScreenRect& area) {
    if (frame.width <= area.width && frame.height <= area.height) return frame;
    ScreenRect fitted = frame;
    fitted.width = std::min(frame.width, area.width);
    fitted.height = std::min(frame.height, area.height);
    // The size is cut first because std::clamp needs a lower bound no higher than the upper. With
    // area 0 to 1000 and frame width 1200, left can only be 0.
    fitted.left = std::clamp(frame.left, area.left, area.left + area.width - fitted.width);
    fitted.top = std::clamp(frame.top, area.top, area.top + area.height - fitted.height);
    return fitted;
}

} // namespace parvex
