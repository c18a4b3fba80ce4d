/*
 * Keeps the slice plan as a singly linked list that the job owns. Appending works on the address
 * of the null link at the list's end, so an empty list needs no special case. Freeing leaves the
 * head null, so a job can be reset, planned again and destroyed without a double delete.
 */
#include "SliceJob.h"

#include "SysUtils.h"

#include <new>

namespace parvex {

SliceJob::~SliceJob() {
    FreeTargets(targets);
}

std::int64_t RangeSize(std::int64_t firstByte, std::int64_t lastByte) {
    // Unsigned arithmetic wraps where signed would be undefined: bytes 10 to 19 give 10, while 0
    // to the largest offset comes out negative.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lastByte) -
                                     static_cast<std::uint64_t>(firstByte) + 1u);
}

void ResetJob(SliceJob& job) {
    // Links taken earlier from TailLink or AppendTargetAt may point into freed nodes after this.
    FreeTargets(job.targets);
    job.mode = jmSingle;
    job.sourceSize = job.firstByte = job.lastByte = job.sliceSize = 0;
    job.sliceCount = 0;
    job.sourcePath.clear();
    job.sourceName.clear();
    job.sliceName.clear();
    job.batchPath.clear();
    job.notifyWindow = nullptr;
    job.batchCreated = false;
    job.batchFound.reset();
    job.staleSetFiles.clear();
    job.createdExtras.clear();
    job.sourceChanged = false;
}

SliceTarget** TailLink(SliceTarget*& head) {
    SliceTarget** link = &head;
    while (*link)
        link = &(*link)->next;
    return link;
}

SliceTarget* AppendTarget(SliceTarget*& head, const std::string& fileName, std::int64_t start,
                          std::int64_t size) {
    SliceTarget** tail = TailLink(head);
    return AppendTargetAt(tail, fileName, start, size);
}

SliceTarget* AppendTargetAt(SliceTarget**& tail, const std::string& fileName, std::int64_t start,
                            std::int64_t size) {
    SliceTarget* node = new (std::nothrow) SliceTarget;
    if (!node) {
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    try {
        node->fileName = fileName;
    } catch (const std::bad_alloc&) {
        // The node isn't linked yet, so the list doesn't own it and stays unchanged.
        delete node;
        RaiseOutOfMemory(__FILE__, __LINE__);
    }
    node->start = start;
    node->size = size;
    *tail = node;
    // The new node's null link is now the end, ready for the next append.
    tail = &node->next;
    return node;
}

void FreeTargets(SliceTarget*& head) {
    while (head) {
        SliceTarget* node = head;
        head = node->next;
        delete node;
    }
}

int CountTargets(const SliceTarget* head) {
    int n = 0;
    for (; head; head = head->next)
        ++n;
    return n;
}

} // namespace parvex
