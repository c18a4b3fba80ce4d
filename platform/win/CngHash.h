#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace parvex::win {

// SHA-256 or MD5 over a stream of bytes, fed in pieces, from Windows' CNG (bcrypt), with
// the failure rules of the Linux digest classes: only a hash that CNG has no memory for
// throws (std::bad_alloc); a failed start or step is kept, Failed() tells it, and from then
// on the hash does nothing more; the digest of a failed hash is worthless.
class CngHash {
  public:
    enum class Algorithm { Sha256, Md5 };
    // Room for the longest digest; Size() bytes of it are the digest.
    using Digest = std::array<std::uint8_t, 32>;

    explicit CngHash(Algorithm algorithm);
    ~CngHash();
    CngHash(CngHash&& other) noexcept;
    CngHash& operator=(CngHash&& other) noexcept;
    CngHash(const CngHash&) = delete;
    CngHash& operator=(const CngHash&) = delete;

    void Update(const void* data, std::size_t size);
    // Ends this hash and starts a new one. A failure stays with the hash past Finish.
    Digest Finish();
    bool Failed() const { return failed_; }
    std::size_t Size() const;
    // A second hash that has seen what this one has; a failure of this one goes with it.
    // Throws std::bad_alloc only when CNG has no memory for it.
    CngHash Clone() const;

    // CNG's feeding and finishing steps, through pointers so that a test can make them fail;
    // hash is the BCRYPT_HASH_HANDLE, the result an NTSTATUS.
    struct Calls {
        long (*hashData)(void* hash, const std::uint8_t* data, unsigned long size);
        long (*finishHash)(void* hash, std::uint8_t* digest, unsigned long size);
    };
    static Calls& Steps();
    static void ResetSteps();

  private:
    CngHash(Algorithm algorithm, void* hash, bool failed);

    Algorithm algorithm_;
    void* hash_; // BCRYPT_HASH_HANDLE, kept out of this header with the rest of windows.h
    bool failed_ = false;
};

} // namespace parvex::win
