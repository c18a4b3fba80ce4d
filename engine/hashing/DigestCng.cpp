#include "CngHash.h"
#include "Digest.h"
#include "DigestBackend.h"

#include <algorithm>
#include <new>

// The Windows digest: CNG hashes behind the same steps and failure rules as the OpenSSL one,
// so that the tests that make a step fail run here unchanged.
namespace parvex {

namespace {

using win::CngHash;

CngHash* Hash(void* context) {
    return static_cast<CngHash*>(context);
}

// A CngHash starts itself and starts again at Finish; what is left to check is that neither
// start failed.
int RealInit(void* ctx, DigestAlgorithm) {
    return Hash(ctx)->Failed() ? 0 : 1;
}

int RealUpdate(void* ctx, const void* data, std::size_t size) {
    Hash(ctx)->Update(data, size);
    return Hash(ctx)->Failed() ? 0 : 1;
}

int RealFinal(void* ctx, unsigned char* digest, unsigned int* size) {
    CngHash::Digest out = Hash(ctx)->Finish();
    if (Hash(ctx)->Failed()) return 0;
    *size = static_cast<unsigned int>(Hash(ctx)->Size());
    std::copy_n(out.begin(), *size, digest);
    return 1;
}

int RealCopy(void* to, const void* from) {
    *Hash(to) = static_cast<const CngHash*>(from)->Clone();
    return Hash(to)->Failed() ? 0 : 1;
}

CngHash::Algorithm CngAlgorithm(DigestAlgorithm algorithm) {
    return algorithm == DigestAlgorithm::Md5 ? CngHash::Algorithm::Md5 : CngHash::Algorithm::Sha256;
}

} // namespace

// Unlike libcrypto's context, CNG's hash is taken from operator new, inside the members'
// construction of a hasher: a hash that gets no memory is a failed hash, raised as the job's
// error where its digest is asked for, not an exception out of the hasher's constructor.
DigestStream::DigestStream(DigestAlgorithm algorithm) : context_(nullptr), algorithm_(algorithm) {
    try {
        context_ = new CngHash(CngAlgorithm(algorithm));
    } catch (const std::bad_alloc&) {
        failed_ = true;
        return;
    }
    failed_ = Steps().init(context_, algorithm_) != 1;
}

DigestStream::~DigestStream() {
    delete Hash(context_);
}

DigestStream::Calls RealDigestSteps() {
    return {&RealInit, &RealUpdate, &RealFinal, &RealCopy};
}

} // namespace parvex
