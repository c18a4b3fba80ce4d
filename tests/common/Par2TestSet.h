#pragma once

#include "Md5.h"
#include "Par2Packet.h"
#include "Planning.h"
#include "TempDir.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace parvex::test {

// Whether Debian's par2 is there to make recovery files for the tests.
inline bool HavePar2() {
    return std::system("command -v par2 >/dev/null 2>&1") == 0;
}

// Passes the body of every packet of a PAR2 file to edit, which may change it in place
// (keeping its size), and writes the file back with each packet's MD5 made right again: a
// crafted set, as a hostile or careless sender makes one.
inline void EditPar2Packets(const std::string& path,
                            const std::function<void(std::string& body)>& edit) {
    std::string bytes = ReadFile(path);
    for (std::size_t at = 0; at + kPar2HeaderSize <= bytes.size();) {
        if (std::memcmp(bytes.data() + at, kPar2Magic.data(), kPar2Magic.size()) != 0) {
            at += 4;
            continue;
        }
        auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
        std::size_t length = static_cast<std::size_t>(ReadLe64(p + Par2HeaderOffset::kLength));
        std::string body = bytes.substr(at + kPar2HeaderSize, length - kPar2HeaderSize);
        edit(body);
        bytes.replace(at + kPar2HeaderSize, body.size(), body);
        Md5::Digest hash = Md5::Of(bytes.data() + at + Par2HeaderOffset::kSetId,
                                   length - Par2HeaderOffset::kSetId);
        std::memcpy(bytes.data() + at + Par2HeaderOffset::kHash, hash.data(), hash.size());
        at += length;
    }
    WriteFile(path, bytes);
}

// Slices of the given sizes, "part.001", ... in a folder, cut from one pattern source that
// the join must give back; recovery files beside them made by par2 itself.
struct Par2TestSet {
    std::string folder;
    std::string source;
    std::vector<std::string> slices; // paths

    Par2TestSet(const std::string& dir, const std::vector<std::size_t>& sizes,
                std::uint32_t seed = 3)
        : folder(dir) {
        std::size_t total = 0;
        for (std::size_t size : sizes)
            total += size;
        source = PatternBytes(total, seed);
        std::size_t at = 0;
        for (std::size_t n = 0; n < sizes.size(); ++n) {
            slices.push_back(NumberedSliceName(Base(), static_cast<std::int64_t>(n + 1)));
            WriteFile(slices.back(), source.substr(at, sizes[n]));
            at += sizes[n];
        }
    }
    std::string Base() const { return folder + "/part"; }
    std::string Slice(int n) const { return slices[static_cast<std::size_t>(n - 1)]; }

    // par2 create with this block size (0: the largest slice rounded up to 4, one block per
    // slice) and this many recovery blocks, in one volume or in par2's usual volumes.
    void CreatePar2(std::size_t blockSize, int recoveryBlocks, int volumes = 1) const {
        if (blockSize == 0)
            for (const std::string& slice : slices)
                blockSize = std::max(blockSize, (ReadFile(slice).size() + 3) / 4 * 4);
        std::string names;
        for (const std::string& slice : slices)
            names += " " + slice.substr(folder.size() + 1);
        // One thread: par2's worker threads wait by spinning, and on a busy machine a set
        // of a few hundred kilobytes then takes seconds instead of milliseconds.
        std::string command = "cd '" + folder + "' && par2 create -t1 -q -q -s" +
                              std::to_string(blockSize) + " -c" + std::to_string(recoveryBlocks) +
                              " -n" + std::to_string(volumes) + " part.par2" + names +
                              " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void Lose(int n) const { std::remove(Slice(n).c_str()); }
    // Flips bytes in the middle of a slice, keeping its size.
    void Damage(int n, std::size_t at = 0) const {
        std::string bytes = ReadFile(Slice(n));
        at = std::min(at, bytes.size() - 1);
        for (std::size_t i = at; i < std::min(bytes.size(), at + 7); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        WriteFile(Slice(n), bytes);
    }
};

} // namespace parvex::test
