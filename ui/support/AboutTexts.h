#pragma once

namespace parvex {

// The About box's texts, shared by the Qt window and the Windows window (UTF-8).
// The maker's web address: shown in the About box and opened by a click on it.
inline constexpr const char* kMakerWebAddress = "https://www.morrowfen.example/parvex";
inline constexpr const char* kCopyrightLine = "Copyright \u00A9 2026 Morrowfen";
inline constexpr const char* kVersionText = "Version 1.0.0.1";

} // namespace parvex
