#include "Digest.h"

#include "JobErrors.h"

#include <new>
#include <openssl/evp.h>
#include <utility>

namespace parvex {

namespace {

EVP_MD_CTX* Ctx(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

// Fetched once: looking a digest up at every start takes a lock, and a volume of small
// packets starts one hash per packet.
const EVP_MD* Method(DigestAlgorithm algorithm) {
    static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (algorithm == DigestAlgorithm::Md5) return md5 ? md5 : EVP_md5();
    return sha256 ? sha256 : EVP_sha256();
}

int RealInit(void* ctx, DigestAlgorithm algorithm) {
    return EVP_DigestInit_ex(Ctx(ctx), Method(algorithm), nullptr);
}

int RealUpdate(void* ctx, const void* data, std::size_t size) {
    return EVP_DigestUpdate(Ctx(ctx), data, size);
}

int RealFinal(void* ctx, unsigned char* digest, unsigned int* size) {
    return EVP_DigestFinal_ex(Ctx(ctx), digest, size);
}

int RealCopy(void* to, const void* from) {
    return EVP_MD_CTX_copy_ex(Ctx(to), static_cast<const EVP_MD_CTX*>(from));
}

} // namespace

DigestStream::DigestStream(DigestAlgorithm algorithm)
    : context_(EVP_MD_CTX_new()), algorithm_(algorithm) {
    if (!context_) throw std::bad_alloc();
    failed_ = Steps().init(context_, algorithm_) != 1;
}

DigestStream::~DigestStream() {
    EVP_MD_CTX_free(Ctx(context_));
}

DigestStream::DigestStream(DigestStream&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)), algorithm_(other.algorithm_),
      failed_(other.failed_) {}

DigestStream& DigestStream::operator=(DigestStream&& other) noexcept {
    std::swap(context_, other.context_);
    std::swap(algorithm_, other.algorithm_);
    std::swap(failed_, other.failed_);
    return *this;
}

DigestStream::Calls& DigestStream::Steps() {
    static Calls calls{&RealInit, &RealUpdate, &RealFinal, &RealCopy};
    return calls;
}

void DigestStream::ResetSteps() {
    Steps() = Calls{&RealInit, &RealUpdate, &RealFinal, &RealCopy};
}

// A context whose start failed holds no method for OpenSSL to call: a failed hash is left
// alone.
void DigestStream::Update(const void* data, std::size_t size) {
    if (failed_ || size == 0) return;
    if (Steps().update(context_, data, size) != 1) failed_ = true;
}

// A failure stays with the hash past Finish: the digest handed out was already worthless.
void DigestStream::FinishInto(std::uint8_t* digest, std::size_t size) {
    if (failed_) return;
    unsigned int length = 0;
    if (Steps().final(context_, digest, &length) != 1 || length != size) failed_ = true;
    if (!failed_ && Steps().init(context_, algorithm_) != 1) failed_ = true;
}

void DigestStream::CopyInto(DigestStream& copy) const {
    if (copy.failed_) return;
    if (failed_ || Steps().copy(copy.context_, context_) != 1) copy.failed_ = true;
}

void RaiseDigestFailure(DigestAlgorithm algorithm) {
    RaiseComposed(algorithm == DigestAlgorithm::Md5 ? "The MD5 digest could not be computed."
                                                    : "The SHA-256 digest could not be computed.");
}

std::string DigestHex(const std::uint8_t* digest, std::size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 15];
    }
    return out;
}

} // namespace parvex
