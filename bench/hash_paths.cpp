// Compares ways of hashing every slice and the whole source while a job copies it, on the
// machine at hand: the figures decided how the engine hashes (see bench/run).
//
//   hash_paths SOURCE OUTDIR SLICEBYTES STRATEGY
//
// Strategies:
//   copy          the kernel copy alone, no hashing (the floor of the copy)
//   rw-inline     read, both hashes, write: one thread
//   rw-threads    read and write on this thread; a slice hasher and a whole-file hasher
//                 hash each buffer of a ring on two more threads
//   kernel-pread  the kernel copy on this thread; a slice hasher and a whole-file hasher
//                 each read what was copied back from the source with pread
//   kernel-pread1 the same with one hasher thread that reads once and updates both hashes
// Prints "seconds=S" and the whole-source digest.
#include "Sha256.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using parvex::Sha256;

namespace {

constexpr std::int64_t kChunk = 1 << 20;
constexpr std::int64_t kBlock = 256 << 10;
constexpr std::int64_t kLead = 64 << 20;

struct Plan {
    int source = -1;
    std::int64_t size = 0;
    std::int64_t sliceBytes = 0;
    std::string outDir;
    std::int64_t Slices() const { return (size + sliceBytes - 1) / sliceBytes; }
    std::int64_t Start(std::int64_t k) const { return k * sliceBytes; }
    std::int64_t End(std::int64_t k) const { return std::min(size, (k + 1) * sliceBytes); }
    int Create(std::int64_t k) const {
        char name[32];
        std::snprintf(name, sizeof name, "/p.%03lld", static_cast<long long>(k + 1));
        int fd = ::open((outDir + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0) std::abort();
        return fd;
    }
};

void Die(const char* what) {
    std::perror(what);
    std::exit(1);
}

void ReadAll(int fd, char* p, std::int64_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, p, static_cast<size_t>(n));
        if (r <= 0) Die("read");
        p += r;
        n -= r;
    }
}

void WriteAll(int fd, const char* p, std::int64_t n) {
    while (n > 0) {
        ssize_t r = ::write(fd, p, static_cast<size_t>(n));
        if (r <= 0) Die("write");
        p += r;
        n -= r;
    }
}

void KernelCopy(int in, int out, std::int64_t n) {
    while (n > 0) {
        ssize_t r = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(n), 0);
        if (r <= 0) Die("copy_file_range");
        n -= r;
    }
}

Sha256::Digest Copy(const Plan& plan) {
    for (std::int64_t k = 0; k < plan.Slices(); ++k) {
        int out = plan.Create(k);
        for (std::int64_t at = plan.Start(k); at < plan.End(k); at += kChunk)
            KernelCopy(plan.source, out, std::min(kChunk, plan.End(k) - at));
        ::close(out);
    }
    return {};
}

Sha256::Digest RwInline(const Plan& plan) {
    std::vector<char> buffer(kChunk);
    Sha256 whole, slice;
    for (std::int64_t k = 0; k < plan.Slices(); ++k) {
        int out = plan.Create(k);
        for (std::int64_t at = plan.Start(k); at < plan.End(k); at += kChunk) {
            std::int64_t n = std::min(kChunk, plan.End(k) - at);
            ReadAll(plan.source, buffer.data(), n);
            slice.Update(buffer.data(), static_cast<size_t>(n));
            whole.Update(buffer.data(), static_cast<size_t>(n));
            WriteAll(out, buffer.data(), n);
        }
        slice.Finish();
        ::close(out);
    }
    return whole.Finish();
}

// A ring of buffers: this thread fills slot s % N, both hashers consume it, and it is
// filled again only when both have released it.
Sha256::Digest RwThreads(const Plan& plan) {
    constexpr int kSlots = 8;
    struct Slot {
        std::vector<char> data = std::vector<char>(kChunk);
        std::int64_t length = 0;
        bool endsSlice = false;
        std::atomic<int> users{0};
    };
    std::vector<Slot> ring(kSlots);
    std::atomic<std::int64_t> published{0};
    std::int64_t chunks = 0;
    for (std::int64_t k = 0; k < plan.Slices(); ++k)
        chunks += (plan.End(k) - plan.Start(k) + kChunk - 1) / kChunk;
    Sha256::Digest wholeDigest{};
    auto hasher = [&](bool perSlice) {
        Sha256 hash;
        for (std::int64_t s = 0; s < chunks; ++s) {
            std::int64_t p;
            while ((p = published.load(std::memory_order_acquire)) <= s)
                published.wait(p);
            Slot& slot = ring[s % kSlots];
            hash.Update(slot.data.data(), static_cast<size_t>(slot.length));
            if (perSlice && slot.endsSlice) hash.Finish();
            if (slot.users.fetch_sub(1, std::memory_order_acq_rel) == 1) slot.users.notify_one();
        }
        if (!perSlice) wholeDigest = hash.Finish();
    };
    std::thread a(hasher, true), b(hasher, false);
    std::int64_t s = 0;
    for (std::int64_t k = 0; k < plan.Slices(); ++k) {
        int out = plan.Create(k);
        for (std::int64_t at = plan.Start(k); at < plan.End(k); at += kChunk, ++s) {
            Slot& slot = ring[s % kSlots];
            int u;
            while ((u = slot.users.load(std::memory_order_acquire)) != 0)
                slot.users.wait(u);
            slot.length = std::min(kChunk, plan.End(k) - at);
            slot.endsSlice = at + slot.length == plan.End(k);
            ReadAll(plan.source, slot.data.data(), slot.length);
            slot.users.store(2, std::memory_order_relaxed);
            published.store(s + 1, std::memory_order_release);
            published.notify_all();
            WriteAll(out, slot.data.data(), slot.length);
        }
        ::close(out);
    }
    a.join();
    b.join();
    return wholeDigest;
}

struct Progress {
    std::atomic<std::int64_t> copied{0};
    std::atomic<std::int64_t> hashedA{0};
    std::atomic<std::int64_t> hashedB{0};
};

void WaitCopied(Progress& pr, std::int64_t upTo) {
    std::int64_t c;
    while ((c = pr.copied.load(std::memory_order_acquire)) < upTo)
        pr.copied.wait(c);
}

// Hashes [from, to) of the source as the copy makes it available.
void HashRange(const Plan& plan, Progress& pr, std::atomic<std::int64_t>& mine, char* buffer,
               std::int64_t from, std::int64_t to, Sha256* a, Sha256* b) {
    for (std::int64_t at = from; at < to; at += kBlock) {
        std::int64_t n = std::min(kBlock, to - at);
        WaitCopied(pr, at + n);
        if (::pread(plan.source, buffer, static_cast<size_t>(n), at) != n) Die("pread");
        if (a) a->Update(buffer, static_cast<size_t>(n));
        if (b) b->Update(buffer, static_cast<size_t>(n));
        mine.store(at + n, std::memory_order_release);
        mine.notify_one();
    }
}

void CopyFollowedBy(const Plan& plan, Progress& pr, int hashers) {
    for (std::int64_t k = 0; k < plan.Slices(); ++k) {
        int out = plan.Create(k);
        for (std::int64_t at = plan.Start(k); at < plan.End(k); at += kChunk) {
            std::int64_t n = std::min(kChunk, plan.End(k) - at);
            KernelCopy(plan.source, out, n);
            pr.copied.store(at + n, std::memory_order_release);
            pr.copied.notify_all();
            // The copy stays at most kLead ahead of the slowest hasher, so progress shows the
            // real pace and the hashers read what is still in the cache.
            for (auto* h : {&pr.hashedA, &pr.hashedB}) {
                if (h == &pr.hashedB && hashers < 2) break;
                std::int64_t v;
                while (at + n - (v = h->load(std::memory_order_acquire)) > kLead)
                    h->wait(v);
            }
        }
        ::close(out);
    }
}

Sha256::Digest KernelPread(const Plan& plan) {
    Progress pr;
    Sha256 whole;
    std::thread sliceHasher([&] {
        std::vector<char> buffer(kBlock);
        Sha256 slice;
        for (std::int64_t k = 0; k < plan.Slices(); ++k) {
            HashRange(plan, pr, pr.hashedA, buffer.data(), plan.Start(k), plan.End(k), &slice,
                      nullptr);
            slice.Finish();
        }
    });
    std::thread wholeHasher([&] {
        std::vector<char> buffer(kBlock);
        HashRange(plan, pr, pr.hashedB, buffer.data(), 0, plan.size, &whole, nullptr);
    });
    CopyFollowedBy(plan, pr, 2);
    sliceHasher.join();
    wholeHasher.join();
    return whole.Finish();
}

Sha256::Digest KernelPread1(const Plan& plan) {
    Progress pr;
    Sha256 whole;
    std::thread hasher([&] {
        std::vector<char> buffer(kBlock);
        Sha256 slice;
        for (std::int64_t k = 0; k < plan.Slices(); ++k) {
            HashRange(plan, pr, pr.hashedA, buffer.data(), plan.Start(k), plan.End(k), &slice,
                      &whole);
            slice.Finish();
        }
    });
    CopyFollowedBy(plan, pr, 1);
    hasher.join();
    return whole.Finish();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: hash_paths SOURCE OUTDIR SLICEBYTES STRATEGY\n");
        return 2;
    }
    Plan plan;
    plan.source = ::open(argv[1], O_RDONLY);
    if (plan.source < 0) Die(argv[1]);
    struct stat st {};
    ::fstat(plan.source, &st);
    plan.size = st.st_size;
    plan.outDir = argv[2];
    plan.sliceBytes = std::atoll(argv[3]);
    std::string strategy = argv[4];
    auto start = std::chrono::steady_clock::now();
    Sha256::Digest digest{};
    if (strategy == "copy")
        digest = Copy(plan);
    else if (strategy == "rw-inline")
        digest = RwInline(plan);
    else if (strategy == "rw-threads")
        digest = RwThreads(plan);
    else if (strategy == "kernel-pread")
        digest = KernelPread(plan);
    else if (strategy == "kernel-pread1")
        digest = KernelPread1(plan);
    else
        return 2;
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("seconds=%.4f %s\n", took.count(), Sha256::Hex(digest).c_str());
    return 0;
}
