/*
 * Wraps any callable of a given signature, including those that can only be moved. The constructor
 * puts the callable, or a small lambda that owns it on the heap, into a fixed buffer and records a
 * table of functions for its type. Calls, moves and destruction all go through that table. A null
 * table pointer marks an empty task, which is also what a move leaves behind.
 */
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace vexal::v1 {

template <typename Signature>
class task;

/// A move-only callable. A small one is stored in place, a larger one on the heap.
template <typename Result, typename... Args>
class task<Result(Args...)> {
 public:
  task() = default;

  // Excluding `task` itself keeps a move from wrapping one task inside another.
  template <typename Callable>
  requires(!std::same_as<Callable, task> && std::is_invocable_r_v<Result, Callable&, Args...>)
      task(Callable callable) {
    if constexpr (kFitsInPlace<Callable>) {
      store(std::move(callable));
    } else {
      // The lambda holds just one pointer, so it fits the buffer and `store` is not asked to box
      // again.
      store([boxed = std::make_unique<Callable>(std::move(callable))](Args... args) -> Result {
        return static_cast<Result>((*boxed)(std::forward<Args>(args)...));
      });
    }
  }

  task(task&& other) noexcept { take(other); }

  task& operator=(task&& other) noexcept {
    // Without this test a self-move would destroy the callable before taking it.
    if (this != &other) {
      clear();
      take(other);
    }
    return *this;
  }

  ~task() { clear(); }

  explicit operator bool() const { return operations_ != nullptr; }

  /// Throws `std::bad_function_call` if the task is empty.
  Result operator()(Args... args) {
    if (!operations_) throw std::bad_function_call();
    return operations_->invoke(buffer_, std::forward<Args>(args)...);
  }

 private:
  static constexpr std::size_t kBufferSize = 24;
  static constexpr std::size_t kBufferAlignment = 8;

  // The move must not throw, because `take` relocates the callable inside `noexcept` functions.
  // Three 8-byte pointers fit; a fourth sends the callable to the heap.
  template <typename Callable>
  static constexpr bool kFitsInPlace =
      sizeof(Callable) <= kBufferSize &&
      alignof(Callable) <= kBufferAlignment&& std::is_nothrow_move_constructible_v<Callable>;

  struct Operations {
    Result (*invoke)(void* self, Args&&... args);
    void (*move)(void* from, void* to);
    void (*destroy)(void* self);
  };

  template <typename Callable>
  static Callable& as(void* buffer) {
    return *std::launder(static_cast<Callable*>(buffer));
  }

  template <typename Callable>
  void store(Callable callable) {
    // One static table for each callable type, so the pointer to it outlives every task.
    static constexpr Operations kOperations = {
        [](void* self, Args&&... args) -> Result {
          // The cast lets a task that returns void wrap a callable that returns something.
          return static_cast<Result>(as<Callable>(self)(std::forward<Args>(args)...));
        },
        [](void* from, void* to) {
          std::construct_at(static_cast<Callable*>(to), std::move(as<Callable>(from)));
        },
        [](void* self) { std::destroy_at(&as<Callable>(self)); },
    };
    kOperations.move(&callable, buffer_);
    operations_ = &kOperations;
  }

  // Expects this task to be empty, as a callable already in the buffer would be overwritten
  // without being destroyed.
  void take(task& other) noexcept {
    if (!other.operations_) return;
    other.operations_->move(other.buffer_, buffer_);
    operations_ = other.operations_;
    other.clear();
  }

  void clear() noexcept {
    // The pointer is cleared first, so the task already counts as empty while the callable's
    // destructor runs.
    if (const auto* operations = std::exchange(operations_, nullptr)) operations->destroy(buffer_);
  }

  const Operations* operations_ = nullptr;
  alignas(kBufferAlignment) std::byte buffer_[kBufferSize] = {};
};

}  // namespace vexal::v1
