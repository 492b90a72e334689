// Waiting for another thread: a spin, then a doze, then a sleep until
// woken, and the processors there are to spin on.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace pairscan {

// How often a dozing wait looks again.
constexpr std::chrono::microseconds kDozeStep{50};
// A wait that neither spins nor dozes.
constexpr std::chrono::microseconds kNoWait{0};

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Waits until done accepts what value holds, and returns that; spins for
// up to spin first, then dozes for up to doze.
template <typename T, typename Done>
T wait_until(const std::atomic<T>& value, std::chrono::microseconds spin,
             std::chrono::microseconds doze, Done done) {
  T seen = value.load(std::memory_order_acquire);
  if (done(seen)) return seen;
  if (spin.count() != 0) {
    const auto sleep_at = std::chrono::steady_clock::now() + spin;
    for (;;) {
      for (int check = 0; check < 64; ++check) {
        pause_briefly();
        seen = value.load(std::memory_order_acquire);
        if (done(seen)) return seen;
      }
      if (std::chrono::steady_clock::now() >= sleep_at) break;
      // Whatever else waits for this processor, the thread waited for or
      // another program, gets it first: spinning must not hold either back.
      std::this_thread::yield();
    }
  }
  if (doze.count() != 0) {
    const auto sleep_at = std::chrono::steady_clock::now() + doze;
    do {
      std::this_thread::sleep_for(kDozeStep);
      seen = value.load(std::memory_order_acquire);
      if (done(seen)) return seen;
    } while (std::chrono::steady_clock::now() < sleep_at);
  }
  for (;; seen = value.load(std::memory_order_acquire)) {
    if (done(seen)) return seen;
    value.wait(seen, std::memory_order_acquire);
  }
}

// The processors this process may run on.
unsigned usable_processors();

}  // namespace pairscan
