#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace parvex {

// What the working windows of both front ends show around a run.

// The caption beside the progress bar: "N%  -  lapsed time = mm:ss".
std::string ProgressCaptionText(std::int64_t percent, std::uint32_t seconds);

// Runs the job behind a GO button. A job error, or any other failure, must not leave a
// window's handler: its text for the window's error box comes back (in the system's
// narrow encoding where it is not a job error), nothing when the run ended normally.
std::optional<std::string> RunCatchingErrorText(const std::function<void()>& run);

} // namespace parvex
