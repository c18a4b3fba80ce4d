#pragma once

#include <string>

namespace parvex {

// The program's string table: the job texts under their identifiers (500 to 518).
// An unknown identifier gives the empty text, as a failed resource load would.
std::string LoadStr(int id);

} // namespace parvex
