#pragma once

// The one way a thread here waits a moment without sleeping. Waking a sleeping thread takes
// tens of microseconds, about as long as a batch of shapes or one candidate takes, so a thread
// waiting for either first looks again and again for a while, with a processor hint between
// looks (not a system call: yielding costs a trip into the kernel).

#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace spin {

// How many looks before sleeping: a few hundred microseconds between batches of the shape
// search, a few milliseconds between candidates of the exact run on several threads (they
// come closer together, and a sleeping worker would miss most of them).
constexpr int kBetweenBatches = 4000;
constexpr int kBetweenCandidates = 20000;

// One turn: a pause instruction, which lets the other thread of the core run.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Looks at ready() up to `turns` times, pausing between; whether it holds at the end.
template <class Ready>
bool Until(const Ready& ready, int turns) {
    for (int i = 0; i < turns; ++i) {
        if (ready()) return true;
        Pause();
    }
    return ready();
}

}  // namespace spin
