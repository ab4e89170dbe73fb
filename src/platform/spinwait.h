#pragma once
// Waiting awake for something that is about to happen. Waking a sleeping
// thread costs 0.1 to 0.5 ms on some (virtual) machines, longer than the
// short waits of a folder reading (a folder being listed, a chunk of files
// read from the tag cache): such a wait is cheaper spent awake for a moment
// before the thread sleeps.
#include <chrono>
#include <immintrin.h>

// Checks `ready` until it holds or `most` has passed; tells whether it held.
template <class TReady>
bool SpinUntil(std::chrono::nanoseconds most, TReady ready)
{
    const auto until = std::chrono::steady_clock::now() + most;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}
