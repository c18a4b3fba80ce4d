/*
 * Streams bytes through an OpenSSL digest context that each object owns from construction to
 * destruction. Updates and the final step go through one table of function pointers shared by all
 * hashes, and a failure in either is only noted in the object. Finishing restarts the context, so
 * one object can hash many messages in turn. The one-shot helper runs the same path but raises a
 * job error on failure.
 */
#include "Sha256.h"

#include "JobErrors.h"

#include <new>
#include <openssl/evp.h>
#include <utility>

namespace parvex {

namespace {

EVP_MD_CTX* Ctx(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

bool Init(EVP_MD_CTX* ctx) {
    return EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
}

int RealUpdate(void* ctx, const void* data, std::size_t size) {
    return EVP_DigestUpdate(Ctx(ctx), data, size);
}

int RealFinal(void* ctx, unsigned char* digest, unsigned int* size) {
    return EVP_DigestFinal_ex(Ctx(ctx), digest, size);
}

} // namespace

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    // A throwing constructor gets no destructor call, so the context is freed here;
    // EVP_MD_CTX_free accepts null.
    if (!context_ || !Init(Ctx(context_))) {
        EVP_MD_CTX_free(Ctx(context_));
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(Ctx(context_));
}

Sha256::Sha256(Sha256&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)), failed_(other.failed_) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
    // After the swap, other's destructor frees the context this object held.
    std::swap(context_, other.context_);
    std::swap(failed_, other.failed_);
    return *this;
}

Sha256::Calls& Sha256::Steps() {
    static Calls calls{&RealUpdate, &RealFinal};
    return calls;
}

void Sha256::ResetSteps() {
    Steps() = Calls{&RealUpdate, &RealFinal};
}

void Sha256::Update(const void* data, std::size_t size) {
    if (size > 0 && Steps().update(context_, data, size) != 1) failed_ = true;
}

// A failure stays with the hash past Finish: the digest handed out was already worthless.
Sha256::Digest Sha256::Finish() {
    Digest digest{};
    unsigned int length = 0;
    // A digest of any length but 32 bytes counts as a failure too.
    if (Steps().final(context_, digest.data(), &length) != 1 || length != digest.size())
        failed_ = true;
    if (!Init(Ctx(context_))) failed_ = true;
    return digest;
}

void RaiseDigestFailure() {
    RaiseComposed("The SHA-256 digest could not be computed.");
}

std::string Sha256::Hex(const Digest& digest) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (std::uint8_t b : digest) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

Sha256::Digest Sha256::Of(const void* data, std::size_t size) {
    Sha256 hash;
    hash.Update(data, size);
    Digest digest = hash.Finish();
    // The hash object ends here, so its failure must be raised now or be lost.
    if (hash.Failed()) RaiseDigestFailure();
    return digest;
}

} // namespace parvex
