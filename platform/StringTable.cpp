/*
 * Maps the numeric identifiers of the program's job messages to their texts, through a constant
 * table that LoadStr searches from the front. The array's declared size has to grow with each
 * entry added.
 */
#include "StringTable.h"

#include <array>
#include <utility>

namespace parvex {

namespace {

// Texts are the program's own and shown exactly as written, spelling included.
constexpr std::array<std::pair<int, const char*>, 19> kTexts{{
    {500, "A file must be selected for slicing."},
    {501, "Unable to find file selected for slicing."},
    {502, "Invalid start offset value."},
    {503, "Invalid end offset value."},
    {504, "Invalid maximum size value."},
    {505, "Invalid number of slices value."},
    {506, "A file name for slice(s) must be given."},
    {507, "The target folder does not exist, do you want to creat it?"},
    {508, "Unable to create the target folder."},
    {509, "The target folder does not exist."},
    {510, "Invalid job mode."},
    {511, "The first byte can't be greater than the last byte."},
    {512, "The slice size must greater than zero."},
    {513, "The slice size can't be greater than source file size."},
    {514, "Number of slices can't exceed 9,999."},
    {515, "Slicing canceled by user."},
    {516, "Unable to open file selected for splicing."},
    {517, "Unable to create batch file to reassemble slices."},
    {518, "Unable to create slice file."},
}};

} // namespace

// Compares the identifier with each key in turn, so gaps and order in the table don't matter: 510
// gives "Invalid job mode.", 519 runs off the end and gives the empty text.
std::string LoadStr(int id) {
    for (const auto& [key, text] : kTexts)
        if (key == id) return text;
    return {};
}

} // namespace parvex
