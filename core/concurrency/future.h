#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "core/concurrency/task.h"
#include "core/utils/mutex.h"

namespace vexal::v1 {

enum class future_error_code { broken_promise = 1, reduction_failed = 2, no_state = 3 };

class future_error : public std::logic_error {
 public:
  explicit future_error(future_error_code code) : std::logic_error(""), code_(code) {}

  future_error_code code() const noexcept { return code_; }
  const char* what() const noexcept override;

 private:
  future_error_code code_;
};

namespace detail {

/// The side of a shared state that holds the outcome.
template <typename Result>
class shared_base {
 public:
  std::optional<Result> get_try() {
    const std::lock_guard lock(mutex_);
    if (exception_) std::rethrow_exception(exception_);
    return result_;
  }

 protected:
  void settle(std::optional<Result> result, std::exception_ptr exception) {
    const std::lock_guard lock(mutex_);
    result_ = std::move(result);
    exception_ = std::move(exception);
  }

 private:
  velmora::Mutex mutex_;
  std::optional<Result> result_;  // Guarded by mutex_.
  std::exception_ptr exception_;  // Guarded by mutex_.
};

/// The side of a shared state that runs. Only its one packaged task calls it.
template <typename... Args>
class shared_task {
 public:
  virtual ~shared_task() = default;
  virtual void operator()(Args... args) = 0;
  virtual void remove_promise() = 0;
};

template <typename Signature>
class shared;

template <typename Result, typename... Args>
class shared<Result(Args...)> final : public shared_task<Args...>, public shared_base<Result> {
 public:
  explicit shared(task<Result(Args...)> function) : function_(std::move(function)) {}

  void operator()(Args... args) override {
    auto function = std::exchange(function_, {});
    if (!function) return;
    try {
      this->settle(function(std::move(args)...), nullptr);
    } catch (...) {
      this->settle(std::nullopt, std::current_exception());
    }
  }

  void remove_promise() override {
    if (!function_) return;
    this->settle(std::nullopt,
                 std::make_exception_ptr(future_error(future_error_code::broken_promise)));
  }

 private:
  task<Result(Args...)> function_;  // Empty once it has run.
};

}  // namespace detail

/// The outcome of a packaged task, read by polling. Thread-safe. When the last copy is dropped
/// before the task has run, it never does.
template <typename Result>
class future {
 public:
  explicit future(std::shared_ptr<detail::shared_base<Result>> state) : state_(std::move(state)) {}

  /// Nothing until the task has run; from then on gives its result or rethrows its exception.
  std::optional<Result> get_try() const {
    if (!state_) throw future_error(future_error_code::no_state);
    return state_->get_try();
  }

 private:
  std::shared_ptr<detail::shared_base<Result>> state_;
};

/// Runs a function at most once and puts the outcome into its future. Destroyed without having
/// run, it leaves a broken promise there.
template <typename... Args>
class packaged_task {
 public:
  explicit packaged_task(std::weak_ptr<detail::shared_task<Args...>> state)
      : state_(std::move(state)) {}

  packaged_task(packaged_task&&) noexcept = default;
  packaged_task& operator=(packaged_task&&) = delete;

  ~packaged_task() {
    if (const auto state = state_.lock()) state->remove_promise();
  }

  void operator()(Args... args) {
    if (const auto state = state_.lock()) (*state)(std::move(args)...);
  }

 private:
  std::weak_ptr<detail::shared_task<Args...>> state_;
};

namespace detail {

template <typename Result, typename... Args>
std::pair<packaged_task<Args...>, future<Result>> split(task<Result(Args...)> function) {
  const auto state = std::make_shared<shared<Result(Args...)>>(std::move(function));
  return {packaged_task<Args...>(state), future<Result>(state)};
}

}  // namespace detail

/// Gives the packaged task for `function` and its future, as a pair.
template <typename Signature>
auto package(std::type_identity_t<task<Signature>> function) {
  return detail::split(std::move(function));
}

template <typename Result>
future<Result> make_ready_future(Result value) {
  auto [identity, ready] = package<Result(Result)>([](Result result) { return result; });
  identity(std::move(value));
  return std::move(ready);
}

}  // namespace vexal::v1
