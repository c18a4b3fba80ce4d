#include "Gf16Kernel.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PARVEX_GF16_X86 1
#endif

namespace parvex::gf16 {

namespace {

constexpr std::uint32_t kPolynomial = 0x1100B;
constexpr std::uint32_t kGroupOrder = 65535;

// The four split tables of one factor: entry n of table i is factor * (n << 4i), kept as
// its low and its high byte so that a byte shuffle can look sixteen of them up at once.
struct SplitTables {
    alignas(16) std::uint8_t low[4][16];
    alignas(16) std::uint8_t high[4][16];
};

std::uint16_t TimesX(std::uint16_t v) {
    std::uint32_t shifted = std::uint32_t{v} << 1;
    if (shifted & 0x10000) shifted ^= kPolynomial;
    return static_cast<std::uint16_t>(shifted);
}

SplitTables MakeTables(std::uint16_t factor) {
    std::uint16_t powers[16]; // factor * x^j
    powers[0] = factor;
    for (int j = 1; j < 16; ++j)
        powers[j] = TimesX(powers[j - 1]);
    SplitTables t{};
    for (int i = 0; i < 4; ++i) {
        std::uint16_t products[16];
        products[0] = 0;
        // Each entry is an earlier one plus one power: n's highest bit added to the rest.
        for (int bit = 0; bit < 4; ++bit)
            for (int n = 0; n < (1 << bit); ++n)
                products[n | 1 << bit] = products[n] ^ powers[4 * i + bit];
        for (int n = 0; n < 16; ++n) {
            t.low[i][n] = static_cast<std::uint8_t>(products[n]);
            t.high[i][n] = static_cast<std::uint8_t>(products[n] >> 8);
        }
    }
    return t;
}

std::uint16_t Product(const SplitTables& t, unsigned word) {
    unsigned low = 0, high = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned n = (word >> (4 * i)) & 15;
        low ^= t.low[i][n];
        high ^= t.high[i][n];
    }
    return static_cast<std::uint16_t>(low | high << 8);
}

// Bytes, not words: the regions need not be aligned to 2.
void RegionScalar(std::uint8_t* d, const std::uint8_t* s, std::size_t bytes, const SplitTables& t,
                  bool add) {
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const std::uint16_t product = Product(t, s[i] | unsigned{s[i + 1]} << 8);
        const auto low = static_cast<std::uint8_t>(product);
        const auto high = static_cast<std::uint8_t>(product >> 8);
        d[i] = add ? static_cast<std::uint8_t>(d[i] ^ low) : low;
        d[i + 1] = add ? static_cast<std::uint8_t>(d[i + 1] ^ high) : high;
    }
}

// The scalar path over a long region: a product from two lookups in tables by byte, which
// take 512 steps to make, instead of four by nibble.
constexpr std::size_t kByteTablesFrom = 1024;

void RegionScalarByBytes(std::uint8_t* d, const std::uint8_t* s, std::size_t bytes,
                         const SplitTables& t, bool add) {
    std::uint16_t low[256], high[256];
    for (unsigned b = 0; b < 256; ++b) {
        low[b] = Product(t, b);
        high[b] = Product(t, b << 8);
    }
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const std::uint16_t product = low[s[i]] ^ high[s[i + 1]];
        const auto lo = static_cast<std::uint8_t>(product);
        const auto hi = static_cast<std::uint8_t>(product >> 8);
        d[i] = add ? static_cast<std::uint8_t>(d[i] ^ lo) : lo;
        d[i + 1] = add ? static_cast<std::uint8_t>(d[i + 1] ^ hi) : hi;
    }
}

#ifdef PARVEX_GF16_X86
struct VectorTables {
    __m128i low[4], high[4];
};

// 16 words from two vectors: the low and the high bytes are packed apart, each of their
// nibbles indexes its table with pshufb, and the two result bytes are interleaved back.
__attribute__((target("ssse3"), always_inline)) inline void
Multiply16(const VectorTables& t, __m128i a, __m128i b, __m128i& w0, __m128i& w1) {
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i lowByte = _mm_set1_epi16(0x00FF);
    const __m128i lows = _mm_packus_epi16(_mm_and_si128(a, lowByte), _mm_and_si128(b, lowByte));
    const __m128i highs = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
    const __m128i n0 = _mm_and_si128(lows, nibble);
    const __m128i n1 = _mm_and_si128(_mm_srli_epi16(lows, 4), nibble);
    const __m128i n2 = _mm_and_si128(highs, nibble);
    const __m128i n3 = _mm_and_si128(_mm_srli_epi16(highs, 4), nibble);
    const __m128i rl = _mm_xor_si128(
        _mm_xor_si128(_mm_shuffle_epi8(t.low[0], n0), _mm_shuffle_epi8(t.low[1], n1)),
        _mm_xor_si128(_mm_shuffle_epi8(t.low[2], n2), _mm_shuffle_epi8(t.low[3], n3)));
    const __m128i rh = _mm_xor_si128(
        _mm_xor_si128(_mm_shuffle_epi8(t.high[0], n0), _mm_shuffle_epi8(t.high[1], n1)),
        _mm_xor_si128(_mm_shuffle_epi8(t.high[2], n2), _mm_shuffle_epi8(t.high[3], n3)));
    w0 = _mm_unpacklo_epi8(rl, rh);
    w1 = _mm_unpackhi_epi8(rl, rh);
}

__attribute__((target("ssse3"), always_inline)) inline void
Block32(const VectorTables& t, std::uint8_t* d, const std::uint8_t* s, bool add) {
    __m128i w0, w1;
    Multiply16(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)), w0, w1);
    auto* out = reinterpret_cast<__m128i*>(d);
    if (add) {
        w0 = _mm_xor_si128(w0, _mm_loadu_si128(out));
        w1 = _mm_xor_si128(w1, _mm_loadu_si128(out + 1));
    }
    _mm_storeu_si128(out, w0);
    _mm_storeu_si128(out + 1, w1);
}

// 64 bytes a round, two blocks of 32 that do not wait on each other, then one block of 32.
// Loads and stores are unaligned, so no region needs copying to match the other's offset;
// each block is read before it is written, so dst may be src.
__attribute__((target("ssse3"))) std::size_t RegionSsse3(std::uint8_t* d, const std::uint8_t* s,
                                                         std::size_t bytes, const SplitTables& st,
                                                         bool add) {
    VectorTables t;
    for (int i = 0; i < 4; ++i) {
        t.low[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(st.low[i]));
        t.high[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(st.high[i]));
    }
    std::size_t done = 0;
    for (; bytes - done >= 64; done += 64) {
        Block32(t, d + done, s + done, add);
        Block32(t, d + done + 32, s + done + 32, add);
    }
    for (; bytes - done >= 32; done += 32)
        Block32(t, d + done, s + done, add);
    return done;
}
#endif

void Region(void* dst, const void* src, std::size_t bytes, std::uint16_t factor, KernelPath path,
            bool add) {
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    if (factor == 0) {
        if (!add) std::memset(d, 0, bytes);
        return;
    }
    const SplitTables t = MakeTables(factor);
    std::size_t done = 0;
#ifdef PARVEX_GF16_X86
    if (path == KernelPath::Ssse3 && Supported(KernelPath::Ssse3))
        done = RegionSsse3(d, s, bytes, t, add);
#else
    (void)path;
#endif
    if (bytes - done >= kByteTablesFrom)
        RegionScalarByBytes(d + done, s + done, bytes - done, t, add);
    else
        RegionScalar(d + done, s + done, bytes - done, t, add);
}

struct LogTables {
    // exp runs over two periods, so that a sum of two logarithms needs no reduction.
    std::array<std::uint16_t, 2 * kGroupOrder> exp{};
    std::array<std::uint16_t, 65536> log{};

    LogTables() {
        std::uint16_t v = 1;
        for (std::uint32_t i = 0; i < kGroupOrder; ++i) {
            exp[i] = exp[i + kGroupOrder] = v;
            log[v] = static_cast<std::uint16_t>(i);
            v = TimesX(v);
        }
    }
};

const LogTables& Logs() {
    static const LogTables tables;
    return tables;
}

} // namespace

bool Supported(KernelPath path) {
#ifdef PARVEX_GF16_X86
    if (path == KernelPath::Ssse3) {
        static const bool ssse3 = __builtin_cpu_supports("ssse3");
        return ssse3;
    }
#endif
    return path == KernelPath::Scalar;
}

KernelPath BestPath() {
    static const KernelPath best =
        Supported(KernelPath::Ssse3) ? KernelPath::Ssse3 : KernelPath::Scalar;
    return best;
}

void RegionMultiply(void* dst, const void* src, std::size_t bytes, std::uint16_t factor,
                    KernelPath path) {
    Region(dst, src, bytes, factor, path, false);
}

void RegionMultiplyAdd(void* dst, const void* src, std::size_t bytes, std::uint16_t factor,
                       KernelPath path) {
    Region(dst, src, bytes, factor, path, true);
}

std::uint16_t Multiply(std::uint16_t a, std::uint16_t b) {
    if (a == 0 || b == 0) return 0;
    const LogTables& t = Logs();
    return t.exp[std::size_t{t.log[a]} + t.log[b]];
}

std::uint16_t Inverse(std::uint16_t a) {
    const LogTables& t = Logs();
    return t.exp[kGroupOrder - t.log[a]];
}

} // namespace parvex::gf16
