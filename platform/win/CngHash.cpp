#include "CngHash.h"

#include <algorithm>
#include <new>
#include <utility>
// windows.h before bcrypt.h, which uses its types without including it.
#include <windows.h>

#include <bcrypt.h>

namespace parvex::win {

namespace {

// BCryptHashData takes a ULONG count; longer pieces are fed in parts of this size.
constexpr std::size_t kMaxPart = std::size_t{1} << 30;

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

std::size_t DigestBytes(CngHash::Algorithm algorithm) {
    return algorithm == CngHash::Algorithm::Sha256 ? 32 : 16;
}

// One provider per algorithm for the whole program: opening one is slow, and a provider
// handle may be shared by threads. The hashes are reusable, so Finish starts the next hash
// without a new one being made.
class Provider {
  public:
    explicit Provider(CngHash::Algorithm algorithm) {
        const wchar_t* id = algorithm == CngHash::Algorithm::Sha256 ? BCRYPT_SHA256_ALGORITHM
                                                                    : BCRYPT_MD5_ALGORITHM;
        if (!Succeeded(
                ::BCryptOpenAlgorithmProvider(&handle_, id, nullptr, BCRYPT_HASH_REUSABLE_FLAG))) {
            handle_ = nullptr;
            return;
        }
        DWORD length = 0;
        ULONG written = 0;
        // A provider whose digest is not the algorithm's length would overrun Digest.
        if (!Succeeded(::BCryptGetProperty(handle_, BCRYPT_HASH_LENGTH,
                                           reinterpret_cast<PUCHAR>(&length), sizeof length,
                                           &written, 0)) ||
            written != sizeof length || length != DigestBytes(algorithm)) {
            ::BCryptCloseAlgorithmProvider(handle_, 0);
            handle_ = nullptr;
        }
    }
    ~Provider() {
        // Nothing is left to do about a failed close at the program's end.
        if (handle_) static_cast<void>(::BCryptCloseAlgorithmProvider(handle_, 0));
    }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    BCRYPT_ALG_HANDLE Get() const { return handle_; }

  private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

BCRYPT_ALG_HANDLE ProviderFor(CngHash::Algorithm algorithm) {
    static const Provider sha256(CngHash::Algorithm::Sha256);
    static const Provider md5(CngHash::Algorithm::Md5);
    return (algorithm == CngHash::Algorithm::Sha256 ? sha256 : md5).Get();
}

// STATUS_NO_MEMORY: the one failure that is thrown, as a context OpenSSL cannot allocate.
constexpr NTSTATUS kNoMemory = static_cast<NTSTATUS>(0xC0000017L);

// The hash object's memory is CNG's own (no buffer given), so a hash is one handle; a null
// one is a hash that failed to start.
BCRYPT_HASH_HANDLE NewHash(CngHash::Algorithm algorithm) {
    BCRYPT_ALG_HANDLE provider = ProviderFor(algorithm);
    if (!provider) return nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    const NTSTATUS status =
        ::BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG);
    if (status == kNoMemory) throw std::bad_alloc();
    return Succeeded(status) ? hash : nullptr;
}

void Destroy(void* hash) {
    // A handle that cannot be destroyed is lost either way; the digest is not affected.
    if (hash) static_cast<void>(::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash)));
}

long RealHashData(void* hash, const std::uint8_t* data, unsigned long size) {
    // CNG reads the input but declares it writable.
    return ::BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash), const_cast<PUCHAR>(data), size,
                            0);
}

long RealFinishHash(void* hash, std::uint8_t* digest, unsigned long size) {
    return ::BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash), digest, size, 0);
}

} // namespace

CngHash::CngHash(Algorithm algorithm)
    : algorithm_(algorithm), hash_(NewHash(algorithm)), failed_(hash_ == nullptr) {}

CngHash::CngHash(Algorithm algorithm, void* hash, bool failed)
    : algorithm_(algorithm), hash_(hash), failed_(failed) {}

CngHash::~CngHash() {
    Destroy(hash_);
}

CngHash::CngHash(CngHash&& other) noexcept
    : algorithm_(other.algorithm_), hash_(std::exchange(other.hash_, nullptr)),
      failed_(other.failed_) {}

CngHash& CngHash::operator=(CngHash&& other) noexcept {
    std::swap(algorithm_, other.algorithm_);
    std::swap(hash_, other.hash_);
    std::swap(failed_, other.failed_);
    return *this;
}

CngHash::Calls& CngHash::Steps() {
    static Calls calls{&RealHashData, &RealFinishHash};
    return calls;
}

void CngHash::ResetSteps() {
    Steps() = Calls{&RealHashData, &RealFinishHash};
}

std::size_t CngHash::Size() const {
    return DigestBytes(algorithm_);
}

void CngHash::Update(const void* data, std::size_t size) {
    if (failed_) return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const std::size_t part = std::min(size, kMaxPart);
        if (!Succeeded(Steps().hashData(hash_, bytes, static_cast<unsigned long>(part)))) {
            failed_ = true;
            return;
        }
        bytes += part;
        size -= part;
    }
}

// A failure stays with the hash past Finish: the digest handed out was already worthless.
CngHash::Digest CngHash::Finish() {
    Digest digest{};
    if (failed_) return digest;
    if (!Succeeded(Steps().finishHash(hash_, digest.data(), static_cast<unsigned long>(Size()))))
        failed_ = true;
    return digest;
}

CngHash CngHash::Clone() const {
    if (failed_) return CngHash(algorithm_, nullptr, true);
    BCRYPT_HASH_HANDLE copy = nullptr;
    const NTSTATUS status =
        ::BCryptDuplicateHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), &copy, nullptr, 0, 0);
    if (status == kNoMemory) throw std::bad_alloc();
    if (!Succeeded(status)) return CngHash(algorithm_, nullptr, true);
    return CngHash(algorithm_, copy, false);
}

} // namespace parvex::win
