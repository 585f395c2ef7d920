#pragma once
// A timed sequence: a coroutine method of a component that waits seconds of scaled
// time, or one frame, between its steps.
//
//   Sequence ArrestScene() {
//     Req(police).SetActive(true);
//     co_await WaitSeconds(2);
//     ...
//   }
//   StartSequence(ArrestScene());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace cb {

class Sequence {
 public:
  struct promise_type {
    double wakeAt = 0.0;      // scaled time at which a seconds wait ends
    bool waitsFrame = false;  // a one-frame wait: resumes next frame whatever the time scale
    std::uint64_t suspendedFrame = 0;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

// Awaitables; both read the clock of the world running on this thread.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace cb
