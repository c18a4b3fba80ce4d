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

    void Update(const void* data, std::size_t size);
    // Ends this hash and starts a new one.
    Digest Finish();

    // 64 lowercase hexadecimal digits, as sha256sum prints them.
    static std::string Hex(const Digest& digest);
    static Digest Of(const void* data, std::size_t size);

  private:
    void* context_; // EVP_MD_CTX, kept out of this header so OpenSSL stays the engine's own
};

} // namespace parvex
