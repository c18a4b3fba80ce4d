/*
 * Computes MD5 with one libcrypto context per object, started by the constructor and again by
 * Finish, so that one object can hash several streams in turn. A context that cannot be allocated,
 * started or copied throws std::bad_alloc.
 */
#include "Md5.h"

#include <new>
#include <openssl/evp.h>
#include <utility>

namespace parvex {

namespace {

EVP_MD_CTX* Ctx(void* context) {
    return static_cast<EVP_MD_CTX*>(context);
}

void Init(EVP_MD_CTX* ctx) {
    if (EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) != 1) throw std::bad_alloc();
}

} // namespace

Md5::Md5() : context_(EVP_MD_CTX_new()) {
    if (!context_) throw std::bad_alloc();
    Init(Ctx(context_));
}

Md5::~Md5() {
    EVP_MD_CTX_free(Ctx(context_));
}

Md5::Md5(Md5&& other) noexcept : context_(std::exchange(other.context_, nullptr)) {}

Md5& Md5::operator=(Md5&& other) noexcept {
    // The swap leaves the old context with other, whose destructor frees it.
    std::swap(context_, other.context_);
    return *this;
}

void Md5::Update(const void* data, std::size_t size) {
    if (size > 0) EVP_DigestUpdate(Ctx(context_), data, size);
}

Md5::Digest Md5::Finish() {
    Digest digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(Ctx(context_), digest.data(), &length);
    // A finalized context takes no more updates until it is started again.
    Init(Ctx(context_));
    return digest;
}

Md5 Md5::Clone() const {
    Md5 copy;
    if (EVP_MD_CTX_copy_ex(Ctx(copy.context_), Ctx(context_)) != 1) throw std::bad_alloc();
    return copy;
}

Md5::Digest Md5::Of(const void* data, std::size_t size) {
    Md5 hash;
    hash.Update(data, size);
    return hash.Finish();
}

} // namespace parvex
