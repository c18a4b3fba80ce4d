#include "Gf16.h"

#include <algorithm>
#include <cstring>
// gf-complete's header declares its functions without C linkage for C++.
extern "C" {
#include <gf_complete.h>
}
#include <new>
#include <stdexcept>
#include <vector>

namespace parvex {

namespace {

// gf-complete wants source and destination at the same offset within 16 bytes; a source
// that is not is copied through this many bytes at a time.
constexpr std::size_t kBounceBytes = 64 * 1024;
// Below this many bytes a region is done word by word: gf-complete, given a region that ends
// before the first 16-byte boundary after its start, changes bytes past the region's end.
constexpr std::size_t kSmallRegion = 64;
// Its region length is an int: longer regions go in pieces of this size (a multiple of 16,
// so that every piece starts at the same alignment as the first).
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

class Field {
  public:
    Field() {
        if (gf_init_easy(&gf_, 16) == 0) throw std::bad_alloc();
    }
    ~Field() { gf_free(&gf_, 1); }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    gf_t* Get() { return &gf_; }

  private:
    gf_t gf_{};
};

gf_t* TheField() {
    // Built once; the tables are read-only afterwards, so threads share it.
    static Field field;
    return field.Get();
}

// Powers by logarithms: the solver raises every block's constant to every exponent it uses,
// millions of powers for a large set, where multiplying square by square through the library's
// function pointer took longer than the region arithmetic itself.
class Logarithms {
  public:
    static constexpr std::uint32_t kOrder = 65535; // 2 generates the multiplicative group
    Logarithms() : log_(65536), exp_(kOrder) {
        gf_t* gf = TheField();
        std::uint32_t x = 1;
        for (std::uint32_t n = 0; n < kOrder; ++n) {
            exp_[n] = static_cast<std::uint16_t>(x);
            log_[x] = static_cast<std::uint16_t>(n);
            x = gf->multiply.w32(gf, x, 2);
        }
    }
    std::uint16_t Power(std::uint16_t base, std::uint32_t exponent) const {
        if (base == 0) return exponent == 0 ? 1 : 0;
        std::uint64_t n = std::uint64_t{log_[base]} * (exponent % kOrder);
        return exp_[static_cast<std::size_t>(n % kOrder)];
    }

  private:
    std::vector<std::uint16_t> log_;
    std::vector<std::uint16_t> exp_;
};

const Logarithms& TheLogarithms() {
    static const Logarithms logs;
    return logs;
}

void RegionByWords(void* dst, const void* src, std::size_t bytes, std::uint16_t factor) {
    gf_t* gf = TheField();
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < bytes; i += 2) {
        const auto word = static_cast<std::uint32_t>(s[i] | s[i + 1] << 8);
        const std::uint32_t product = gf->multiply.w32(gf, word, factor);
        d[i] ^= static_cast<unsigned char>(product);
        d[i + 1] ^= static_cast<unsigned char>(product >> 8);
    }
}

void RegionAligned(void* dst, const void* src, std::size_t bytes, std::uint16_t factor) {
    gf_t* gf = TheField();
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    while (bytes > 0) {
        std::size_t piece = std::min(bytes, kMaxPiece);
        gf->multiply_region.w32(gf, const_cast<unsigned char*>(s), d, factor,
                                static_cast<int>(piece), 1);
        d += piece;
        s += piece;
        bytes -= piece;
    }
}

void RegionBounced(void* dst, const void* src, std::size_t bytes, std::uint16_t factor) {
    alignas(16) static thread_local unsigned char bounce[kBounceBytes + 16];
    auto* d = static_cast<unsigned char*>(dst);
    const auto* s = static_cast<const unsigned char*>(src);
    const std::size_t shift = reinterpret_cast<std::uintptr_t>(d) % 16;
    while (bytes > 0) {
        // The last piece of a long region may be as short as one word: the library would
        // change bytes past its end, as for any short region.
        if (bytes < kSmallRegion) return RegionByWords(d, s, bytes, factor);
        std::size_t piece = std::min(bytes, kBounceBytes);
        std::memcpy(bounce + shift, s, piece);
        RegionAligned(d, bounce + shift, piece, factor);
        d += piece;
        s += piece;
        bytes -= piece;
    }
}

} // namespace

std::uint16_t Gf16::Multiply(std::uint16_t a, std::uint16_t b) {
    gf_t* gf = TheField();
    return static_cast<std::uint16_t>(gf->multiply.w32(gf, a, b));
}

std::uint16_t Gf16::Inverse(std::uint16_t a) {
    if (a == 0) throw std::domain_error("zero has no inverse in GF(2^16)");
    gf_t* gf = TheField();
    return static_cast<std::uint16_t>(gf->inverse.w32(gf, a));
}

std::uint16_t Gf16::Divide(std::uint16_t a, std::uint16_t b) {
    return Multiply(a, Inverse(b));
}

std::uint16_t Gf16::Power(std::uint16_t base, std::uint32_t exponent) {
    return TheLogarithms().Power(base, exponent);
}

void Gf16::MultiplyAdd(void* dst, const void* src, std::size_t bytes, std::uint16_t factor) {
    if (bytes % 2 != 0) throw std::invalid_argument("GF(2^16) regions are whole 16-bit words");
    if (factor == 0 || bytes == 0) return;
    const auto d = reinterpret_cast<std::uintptr_t>(dst);
    const auto s = reinterpret_cast<std::uintptr_t>(src);
    if (bytes < kSmallRegion)
        RegionByWords(dst, src, bytes, factor);
    else if (d % 16 == s % 16)
        RegionAligned(dst, src, bytes, factor);
    else
        RegionBounced(dst, src, bytes, factor);
}

} // namespace parvex
