#pragma once

namespace parvex {

// The help window's two texts, shared by the Qt window and the Windows window. Lines end in a
// line feed alone: the Qt memo would show a stray CR as a glyph, and the Windows edit control
// is given them with CR LF.
extern const char* const kHelpText;
extern const char* const kLicenseText;

} // namespace parvex
