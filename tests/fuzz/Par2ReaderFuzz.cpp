#include "ByteSource.h"
#include "Par2Reader.h"

#include <cstddef>
#include <cstdint>

// Any bytes as a PAR2 file: the reader must end, allocate only what the input holds, and
// give a set or warnings, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parvex::MemorySource source(data, static_cast<std::int64_t>(size), "fuzz.par2");
    parvex::Par2Reader reader;
    reader.AddSource(source);
    // The same bytes once more, as a volume beside the index, as the join reads them.
    reader.AddSource(source);
    std::optional<parvex::Par2ReadSet> set = reader.Finish();
    if (set) {
        volatile std::uint64_t blocks = set->TotalBlocks();
        (void)blocks;
    }
    return 0;
}
