#pragma once

#include <QIcon>

namespace parvex {

// The one application id the desktop entry, the icon and the metainfo are named by.
inline constexpr const char* kApplicationId = "example.morrowfen.Parvex";

// The program's icon from the desktop's icon theme, else the bitmaps built into the
// program, so that a window started from the build tree shows it as well.
QIcon ProgramIcon();

} // namespace parvex
