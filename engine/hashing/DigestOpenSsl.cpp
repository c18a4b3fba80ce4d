/*
 * Backs DigestStream with libcrypto: the constructor allocates an EVP context and starts it
 * through Steps(), and the destructor frees it. The four steps pass on libcrypto's own result,
 * where 1 is success, and Digest.cpp turns any other value into a failed hash.
 */
#include "Digest.h"

#include "DigestBackend.h"

#include <new>
#include <openssl/evp.h>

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
    // A fetch that gave null falls back to the built-in method, which leaves the lookup to each
    // start.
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
    // The context is null once this object was moved from; EVP_MD_CTX_free does nothing with null.
    EVP_MD_CTX_free(Ctx(context_));
}

DigestStream::Calls RealDigestSteps() {
    return {&RealInit, &RealUpdate, &RealFinal, &RealCopy};
}

} // namespace parvex
