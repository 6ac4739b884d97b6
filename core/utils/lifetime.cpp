#include "core/utils/lifetime.h"

#include <atomic>

#include "core/utils/exceptionhelper.h"
#include "core/utils/platform.h"

namespace velmora {
namespace {

constinit std::atomic<bool> exiting = false;

}  // namespace

AtExit::AtExit(void (*action)()) : action_(action), processId_(getCurrentProcessId()) {}

AtExit::~AtExit() {
  if (getCurrentProcessId() == processId_) exceptionSafeWrapper(action_);
}

bool isProcessExiting() { return exiting || areOtherThreadsGone(); }

void markProcessExiting() { exiting = true; }

}  // namespace velmora
