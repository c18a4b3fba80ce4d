#include "PathInfo.h"

namespace parvex {

PathInfo::PathInfo() { Parse(nullptr); }
PathInfo::PathInfo(const char* path) { Parse(path); }
void PathInfo::Parse(const char*) {}
void PathInfo::TestExistence() {}
void PathInfo::ChangeExtension(const char*) {}
std::int64_t PathInfo::RefreshSize() { return 0; }

} // namespace parvex
