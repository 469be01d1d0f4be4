/*
 * Replaces the global operator new family and the stdio calls fopen, fread, fwrite, fflush and
 * fclose with versions that bump thread-local counters while that thread's counting flag is on,
 * then pass the work to malloc or to the C library's internal routines. A RealTimeProbe zeroes its
 * thread's counters and raises the flag for its lifetime, and Allocations and FileCalls read the
 * counters back. Because the counters are per thread, work on other threads never shows in a
 * probe.
 */
#include "support/RealTimeProbe.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
thread_local long t_fileCalls = 0;

void* CountedAlloc(std::size_t size) {
    if (t_counting) {
        ++t_allocations;
    }
    // A zero-byte request still gets a one-byte block, so each new returns a distinct non-null
    // pointer; failure throws, as the throwing operator new must.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void NoteFileCall() {
    if (t_counting) {
        ++t_fileCalls;
    }
}
}  // namespace

void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
// The nothrow forms turn the bad_alloc from CountedAlloc into nullptr, and the allocation is still
// counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return CountedAlloc(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Frees are not counted; only allocations are.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// The C library's own entry points stay reachable under their internal
// names; these wrappers only count the calls.
extern "C" {
std::size_t _IO_fread(void*, std::size_t, std::size_t, std::FILE*);
std::size_t _IO_fwrite(const void*, std::size_t, std::size_t, std::FILE*);
std::FILE* _IO_fopen(const char*, const char*);
int _IO_fflush(std::FILE*);
int _IO_fclose(std::FILE*);

std::size_t fread(void* p, std::size_t size, std::size_t n, std::FILE* f) {
    NoteFileCall();
    return _IO_fread(p, size, n, f);
}
std::size_t fwrite(const void* p, std::size_t size, std::size_t n, std::FILE* f) {
    NoteFileCall();
    return _IO_fwrite(p, size, n, f);
}
std::FILE* fopen(const char* path, const char* mode) {
    NoteFileCall();
    return _IO_fopen(path, mode);
}
int fflush(std::FILE* f) {
    NoteFileCall();
    return _IO_fflush(f);
}
int fclose(std::FILE* f) {
    NoteFileCall();
    return _IO_fclose(f);
}
}

namespace testing_support {

RealTimeProbe::RealTimeProbe() {
    t_allocations = 0;
    t_fileCalls = 0;
    // One flag and one pair of counters serve the whole thread, so a second probe on the same
    // thread resets the counts, and its destructor stops counting for the first as well.
    t_counting = true;
}

RealTimeProbe::~RealTimeProbe() {
    t_counting = false;
}

long RealTimeProbe::Allocations() const {
    return t_allocations;
}

long RealTimeProbe::FileCalls() const {
    return t_fileCalls;
}

}  // namespace testing_support
