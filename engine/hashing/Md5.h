#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace parvex {

// MD5 over a stream of bytes, fed in pieces, from OpenSSL's libcrypto. PAR2 names files and
// packets by MD5; it is no protection against a forger, only against damage.
class Md5 {
  public:
    using Digest = std::array<std::uint8_t, 16>;

    Md5();
    ~Md5();
    Md5(Md5&& other) noexcept;
    Md5& operator=(Md5&& other) noexcept;
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void Update(const void* data, std::size_t size);
    // Ends this hash and starts a new one.
    Digest Finish();
    // A second hash that has seen what this one has: one pass serves a file's MD5 and that
    // of its block padded with zeros.
    Md5 Clone() const;

    static Digest Of(const void* data, std::size_t size);

  private:
    void* context_; // EVP_MD_CTX, kept out of this header so OpenSSL stays the engine's own
};

} // namespace parvex
