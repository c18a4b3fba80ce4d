#include "Digest.h"

#include "DigestBackend.h"
#include "JobErrors.h"

#include <utility>

// The rules around the library's steps, the same for every platform's digest library.
namespace parvex {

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
    static Calls calls = RealDigestSteps();
    return calls;
}

void DigestStream::ResetSteps() {
    Steps() = RealDigestSteps();
}

// A context whose start failed holds no method for the library to call: a failed hash is
// left alone.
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
