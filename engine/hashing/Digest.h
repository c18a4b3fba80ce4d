#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace parvex {

enum class DigestAlgorithm { Md5, Sha256 };

// A digest over a stream of bytes, fed in pieces. OpenSSL's libcrypto does the hashing (CNG on
// Windows): it uses the processor's SHA instructions where they exist, which a hand-written
// loop would not.
// PAR2 names files and packets by MD5; it is no protection against a forger, only against
// damage.
//
// No step throws once the hash exists, so that a hashing thread can call them: a failure is
// kept, Failed() tells it, and from then on the hash does nothing more; the digest of a
// failed hash is worthless and must not be used.
class DigestStream {
  public:
    ~DigestStream();
    DigestStream(DigestStream&& other) noexcept;
    DigestStream& operator=(DigestStream&& other) noexcept;
    DigestStream(const DigestStream&) = delete;
    DigestStream& operator=(const DigestStream&) = delete;

    void Update(const void* data, std::size_t size);
    bool Failed() const { return failed_; }

    // The library's steps, through pointers so that a test can make them fail; ctx is its
    // context (an EVP_MD_CTX, or a CNG hash).
    struct Calls {
        int (*init)(void* ctx, DigestAlgorithm algorithm);
        int (*update)(void* ctx, const void* data, std::size_t size);
        int (*final)(void* ctx, unsigned char* digest, unsigned int* size);
        int (*copy)(void* to, const void* from);
    };
    static Calls& Steps();
    static void ResetSteps();

  protected:
    // Only a context that cannot be allocated throws (std::bad_alloc); a failed start is a
    // failed hash like any other.
    explicit DigestStream(DigestAlgorithm algorithm);
    void FinishInto(std::uint8_t* digest, std::size_t size);
    void CopyInto(DigestStream& copy) const;

  private:
    void* context_; // kept out of this header so the library stays the engine's own
    DigestAlgorithm algorithm_;
    bool failed_ = false;
};

// The job error of a hash that failed.
[[noreturn]] void RaiseDigestFailure(DigestAlgorithm algorithm);
// Two lowercase hexadecimal digits a byte, as sha256sum prints them.
std::string DigestHex(const std::uint8_t* digest, std::size_t size);

template <DigestAlgorithm A> class BasicDigest : public DigestStream {
  public:
    using Digest = std::array<std::uint8_t, A == DigestAlgorithm::Md5 ? 16 : 32>;

    BasicDigest() : DigestStream(A) {}

    // Ends this hash and starts a new one.
    Digest Finish() {
        Digest digest{};
        FinishInto(digest.data(), digest.size());
        return digest;
    }
    // Finish where a failed hash may be raised as the job's error.
    Digest FinishOrRaise() {
        Digest digest = Finish();
        if (Failed()) RaiseDigestFailure(A);
        return digest;
    }
    // A second hash that has seen what this one has: one pass serves a file's MD5 and that
    // of its block padded with zeros.
    BasicDigest Clone() const {
        BasicDigest copy;
        CopyInto(copy);
        return copy;
    }

    static Digest Of(const void* data, std::size_t size) {
        BasicDigest hash;
        hash.Update(data, size);
        return hash.FinishOrRaise();
    }
    static std::string Hex(const Digest& digest) { return DigestHex(digest.data(), digest.size()); }
};

using Md5 = BasicDigest<DigestAlgorithm::Md5>;
using Sha256 = BasicDigest<DigestAlgorithm::Sha256>;

} // namespace parvex
