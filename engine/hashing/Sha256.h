#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

// SHA-256 over a stream of bytes, fed in pieces. OpenSSL does the hashing: it uses the
// processor's SHA instructions where they exist, which a hand-written loop would not.
class Sha256 {
  public:
    using Digest = std::array<std::uint8_t, 32>;

    Sha256();
    ~Sha256();
    Sha256(Sha256&& other) noexcept;
    Sha256& operator=(Sha256&& other) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Neither throws, so that a hashing thread can call them: a failure is kept, and
    // Failed() tells it; the digest of a failed hash is worthless and must not be used.
    void Update(const void* data, std::size_t size);
    // Ends this hash and starts a new one.
    Digest Finish();
    bool Failed() const { return failed_; }

    // 64 lowercase hexadecimal digits, as sha256sum prints them.
    static std::string Hex(const Digest& digest);
    static Digest Of(const void* data, std::size_t size);

    // OpenSSL's update and final steps, through pointers so that a test can make them fail;
    // ctx is the EVP_MD_CTX.
    struct Calls {
        int (*update)(void* ctx, const void* data, std::size_t size);
        int (*final)(void* ctx, unsigned char* digest, unsigned int* size);
    };
    static Calls& Steps();
    static void ResetSteps();

  private:
    void* context_; // EVP_MD_CTX, kept out of this header so OpenSSL stays the engine's own
    bool failed_ = false;
};

// The job error of a hash that failed.
[[noreturn]] void RaiseDigestFailure();

} // namespace parvex
