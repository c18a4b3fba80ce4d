#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvex {

// What the Qt window and the Windows window say alike, so that the two never drift apart.

// A close request while a run goes is refused; the user is told why, and what to do.
inline constexpr const char* kCloseRefusedText = "A job is running: press Cancel first.";
inline constexpr const char* kOptionsNotSaved = "The options could not be saved.";
inline constexpr const char* kDropOneFile = "Drop one file at a time.";
inline constexpr const char* kDropNotLocal = "Only a file on this computer can be dropped.";
inline constexpr const char* kIdleProgressText = "0%  -  lapsed time = 00:00";

// The menu item for recovery files that rebuild n lost slices: "1 lost slice", "3 lost slices".
std::string RecoveryChoiceCaption(std::uint32_t n);

// Runs the job behind a GO button. A job error, or any other failure, must not leave a
// window's handler: its text for the window's error box comes back (in the system's
// narrow encoding where it is not a job error), nothing when the run ended normally.
std::optional<std::string> RunCatchingJobErrors(const std::function<void()>& run);

} // namespace parvex
