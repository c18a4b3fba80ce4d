/*
 * Reads back the names TemporaryName makes, so that ClearAbandonedTemporaries can ask after the
 * writer's process before it touches a file.
 */
#include "PublishTemp.h"

#include <cstring>

// How a temporary's name is read, the same on every system.
namespace parvex {

namespace {

constexpr char kPrefix[] = ".parvex-";
constexpr char kSuffix[] = ".tmp";
constexpr std::size_t kRandomDigits = 8;

bool AllOf(const std::string& text, std::size_t from, std::size_t to, const char* set) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::strchr(set, text[i])) return false;
    return true;
}

} // namespace

bool IsTemporaryName(const std::string& name, std::int64_t& writer) {
    const std::size_t prefix = sizeof kPrefix - 1;
    const std::size_t suffix = sizeof kSuffix - 1;
    // The shortest name has 22 characters, as in ".parvex-7-0123abcd.tmp": the 2 stands for the
    // second dash and one digit of process id.
    if (name.size() < prefix + suffix + kRandomDigits + 2 ||
        name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0)
        return false;
    // The random part has a fixed width, so the dash is counted from the end: index 9 in that
    // name.
    std::size_t dash = name.size() - suffix - kRandomDigits - 1;
    if (name[dash] != '-' || !AllOf(name, prefix, dash, "0123456789") ||
        !AllOf(name, dash + 1, name.size() - suffix, "0123456789abcdef") || dash - prefix > 9)
        return false;
    writer = static_cast<std::int64_t>(std::stol(name.substr(prefix, dash - prefix)));
    return true;
}

} // namespace parvex
