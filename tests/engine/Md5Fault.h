#pragma once

#include "Digest.h"

#include <atomic>

namespace parvex::test {

// While it lives, the MD5 digests finished are counted from Arm on, and the one numbered
// failAt (from 0) fails as OpenSSL's final step fails; SHA-256 digests are left alone.
class Md5Fault {
  public:
    Md5Fault() {
        real_ = DigestStream::Steps().final;
        DigestStream::Steps().final = &Final;
    }
    ~Md5Fault() { DigestStream::ResetSteps(); }
    Md5Fault(const Md5Fault&) = delete;
    Md5Fault& operator=(const Md5Fault&) = delete;

    void Arm(int failAt) {
        finished_ = 0;
        failAt_ = failAt;
    }
    int Finished() const { return finished_; }

  private:
    static int Final(void* ctx, unsigned char* digest, unsigned int* size) {
        const int status = real_(ctx, digest, size);
        if (*size == 16 && finished_++ == failAt_) return 0;
        return status;
    }

    static inline std::atomic<int> finished_{0};
    static inline std::atomic<int> failAt_{-1};
    static inline int (*real_)(void*, unsigned char*, unsigned int*) = nullptr;
};

} // namespace parvex::test
