#pragma once

#include <atomic>

namespace parvex::test {

// The test binary's operator new (FailingAllocator.cpp), so that one allocation can be made
// to fail: armed with n, the n-th allocation from then on throws std::bad_alloc; 0 is off.
extern std::atomic<int> gFailAllocation;

} // namespace parvex::test
