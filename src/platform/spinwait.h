#pragma once
// Waiting awake for something that is about to happen. Waking a sleeping
// thread costs 0.1 to 0.5 ms on some (virtual) machines, longer than the
// short waits of a folder reading (a folder being listed, a chunk of files
// read from the tag cache): such a wait is cheaper spent awake for a moment
// before the thread sleeps.
#include <chrono>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Checks `ready` until it holds or `most` has passed; tells whether it held.
template <class TReady>
bool SpinUntil(std::chrono::nanoseconds most, TReady ready)
{
    const auto until = std::chrono::steady_clock::now() + most;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();   // lets a sibling hardware thread run meanwhile
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}
