/*
 * Builds the text of file errors from a word table indexed by the operation, so the table and
 * FileError::Op must change together.
 */
#include "FileStream.h"

#include <iterator>
#include <utility>

namespace parvex {

namespace {

// In the order of FileError::Op.
constexpr FileOpWords kOpWords[] = {
    {"open", "opening"},  {"create", "creating"},    {"read", "reading"},    {"write", "writing"},
    {"close", "closing"}, {"seek in", "seeking in"}, {"delete", "deleting"},
};
// Stands in for a value beyond the table's end.
constexpr FileOpWords kUnknownOp{"use", "using"};

} // namespace

const FileOpWords& WordsOf(FileError::Op op) {
    auto index = static_cast<std::size_t>(op);
    return index < std::size(kOpWords) ? kOpWords[index] : kUnknownOp;
}

// The base class is initialised first, so the message copies path before the member takes it over
// by move.
FileError::FileError(Op op, Reason reason, int code, std::string path)
    : std::runtime_error(std::string("cannot ") + WordsOf(op).verb + " " + path), op(op),
      reason(reason), code(code), path(std::move(path)) {}

} // namespace parvex
