#include "read_ahead.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace pairscan {

ReadAhead::~ReadAhead() {
  if (!worker_.joinable()) return;
  if (in_flight_) finish();
  state_.store(kQuit, std::memory_order_release);
  state_.notify_one();
  worker_.join();
}

bool ReadAhead::start() {
  if (worker_.joinable()) return true;
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ReadAhead::begin(const Request& request) {
  request_ = request;
  in_flight_ = true;
  state_.store(kRequested, std::memory_order_release);
  state_.notify_one();
}

ReadAhead::Result ReadAhead::finish() {
  // The worker is usually done long before the checker needs the block,
  // so the wait rarely sleeps.
  for (int s = state_.load(std::memory_order_acquire); s != kDone;
       s = state_.load(std::memory_order_acquire)) {
    state_.wait(s, std::memory_order_acquire);
  }
  state_.store(kIdle, std::memory_order_relaxed);
  in_flight_ = false;
  return result_;
}

void ReadAhead::work() {
  for (;;) {
    int s = state_.load(std::memory_order_acquire);
    while (s != kRequested && s != kQuit) {
      state_.wait(s, std::memory_order_acquire);
      s = state_.load(std::memory_order_acquire);
    }
    if (s == kQuit) return;
    const Request request = request_;
    ssize_t got;
    do {
      got = ::read(request.fd, request.bytes, request.size);
    } while (got < 0 && errno == EINTR);
    result_ = Result{got, got < 0 ? errno : 0};
    if (got > 0) std::memset(request.bytes + got, 0, kClassifyPadding);
    if (got > 0 && request.classes != nullptr) {
      const auto size = static_cast<size_t>(got);
      request.classify(request.bytes, size, *request.classes, request.bits);
      pair_brackets(request.bytes, size, *request.classes, request.bits.settled, request.pairs);
    }
    state_.store(kDone, std::memory_order_release);
    state_.notify_one();
  }
}

}  // namespace pairscan
