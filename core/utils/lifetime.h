#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace velmora {

// The host decides when the process ends, and its threads and destructors may still call us then.
// So no process-wide object is ever destroyed: each is a function-local `Immortal`, and what has
// to happen at the end is the action of an `AtExit`.

/// Holds a `T` whose destructor never runs.
template <typename T>
class Immortal {
 public:
  template <typename... Args>
  explicit Immortal(Args&&... args)
      : value_(std::construct_at(reinterpret_cast<T*>(storage_), std::forward<Args>(args)...)) {}

  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_; }
  const T* operator->() const { return value_; }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
  T* value_;
};

/// As a function-local static, runs an action when the process exits; the one made last runs
/// first. An exception of the action is logged and dropped. A forked child skips the action, since
/// it has none of our threads and shares our files with its parent.
class AtExit {
 public:
  explicit AtExit(void (*action)());
  ~AtExit();

  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  void (*action_)();
  std::uint32_t processId_;
};

/// True from the first `AtExit` action on, whichever that is. Those actions wait for running
/// tasks, so a task gives up whatever could keep it for long.
bool hasExitBegun();

/// True once the process has got so far in exiting that no background task will run again.
bool isProcessExiting();

/// Makes `isProcessExiting` true. Called when the thread pools have closed.
void markProcessExiting();

/// Marks a thread as being at work in the engine, where the system may end it without warning: a
/// call of the host, or a task of a Windows pool.
class WorkScope {
 public:
  WorkScope();
  ~WorkScope();

  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;
};

/// True if the system has ended a thread inside a `WorkScope`. Whatever that thread was changing
/// is half changed, so an `AtExit` must leave the engine alone. Ask from outside any such scope.
bool wasWorkCutOff();

}  // namespace velmora
