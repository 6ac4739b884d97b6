#include "core/utils/lifetime.h"

#include <atomic>

#include "core/utils/exceptionhelper.h"
#include "core/utils/platform.h"

namespace velmora {
namespace {

constinit std::atomic<bool> exitBegun = false;
constinit std::atomic<bool> exiting = false;
constinit std::atomic<std::uint32_t> openWorkScopes = 0;

}  // namespace

AtExit::AtExit(void (*action)()) : action_(action), processId_(getCurrentProcessId()) {}

AtExit::~AtExit() {
  if (getCurrentProcessId() != processId_) return;
  exitBegun = true;
  exceptionSafeWrapper(action_);
}

bool hasExitBegun() { return exitBegun || isProcessExiting(); }

bool isProcessExiting() { return exiting || areOtherThreadsGone(); }

void markProcessExiting() { exiting = true; }

WorkScope::WorkScope() { ++openWorkScopes; }

WorkScope::~WorkScope() { --openWorkScopes; }

bool wasWorkCutOff() { return openWorkScopes > 0 && areOtherThreadsGone(); }

}  // namespace velmora
