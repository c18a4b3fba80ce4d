// GF(2^16) region multiply-add: the region kernel's paths beside gf-complete, where it is
// built with it. Regions of a recovery block's usual sizes, src and dst at one 16-byte
// offset so that gf-complete takes its fast path too.
//
//   gf16_kernel_bench [MIB_PER_CASE]
//
// Prints one line per path and region size: "PATH BYTES MiB/s".
#include "Gf16Kernel.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#ifdef PARVEX_HAVE_GF_COMPLETE
extern "C" {
#include <gf_complete.h>
}
#endif

namespace {

using Clock = std::chrono::steady_clock;

template <typename Run> double MibPerSecond(std::size_t bytes, std::size_t total, Run run) {
    const std::size_t rounds = total / bytes + 1;
    run(); // warm the tables and the caches
    const auto start = Clock::now();
    for (std::size_t i = 0; i < rounds; ++i)
        run();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(rounds * bytes) / (1 << 20) / seconds;
}

} // namespace

int main(int argc, char** argv) {
    using namespace parvex::gf16;
    const std::size_t total = std::size_t(argc > 1 ? std::atoi(argv[1]) : 2048) << 20;
    std::mt19937 rng(1);
#ifdef PARVEX_HAVE_GF_COMPLETE
    gf_t gf;
    if (gf_init_easy(&gf, 16) == 0) return 1;
#endif
    for (std::size_t bytes : {std::size_t{4} << 10, std::size_t{64} << 10, std::size_t{1} << 20}) {
        std::vector<std::uint8_t> srcBuf(bytes + 64), dstBuf(bytes + 64);
        for (auto& b : srcBuf)
            b = static_cast<std::uint8_t>(rng());
        auto* src = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(srcBuf.data()) + 15) & ~std::uintptr_t{15});
        auto* dst = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(dstBuf.data()) + 15) & ~std::uintptr_t{15});
        const auto factor = static_cast<std::uint16_t>(rng() | 0x100);
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Ssse3}) {
            if (!Supported(path)) continue;
            const double rate =
                MibPerSecond(bytes, path == KernelPath::Scalar ? total / 8 : total,
                             [&] { RegionMultiplyAdd(dst, src, bytes, factor, path); });
            std::printf("%s %zu %.0f\n",
                        path == KernelPath::Scalar ? "kernel-scalar" : "kernel-ssse3", bytes, rate);
        }
#ifdef PARVEX_HAVE_GF_COMPLETE
        const double rate = MibPerSecond(bytes, total, [&] {
            gf.multiply_region.w32(&gf, src, dst, factor, static_cast<int>(bytes), 1);
        });
        std::printf("gf-complete %zu %.0f\n", bytes, rate);
#endif
        std::fflush(stdout);
    }
#ifdef PARVEX_HAVE_GF_COMPLETE
    gf_free(&gf, 1);
#endif
    return 0;
}
