#include "core/transfer/requestcontext.h"

#include <algorithm>
#include <utility>

#include "core/logging/log.h"
#include "core/utils/platform.h"

namespace velmora::transfer {
namespace {

constexpr char kTag[] = "http";

template <typename Condition>
void waitUntil(std::condition_variable_any& changed, std::unique_lock<Mutex>& lock,
               const Condition& condition) {
  while (!condition()) {
    endProcessIfAlone();
    changed.wait(lock);
  }
}

}  // namespace

RequestContext::CallbackGuard::CallbackGuard(RequestContext& context, Kind kind)
    : context_(context), kind_(kind) {
  const std::lock_guard lock(context_.mutex_);
  if (!context_.admitting_) return;
  context_.activeCallbacks_.push_back(std::this_thread::get_id());
  context_.admitting_ = kind != Kind::Outcome;
  admitted_ = true;
}

RequestContext::CallbackGuard::~CallbackGuard() {
  if (!admitted_) return;
  const std::lock_guard lock(context_.mutex_);
  auto& active = context_.activeCallbacks_;
  active.erase(std::ranges::find(active, std::this_thread::get_id()));
  if (kind_ == Kind::Outcome) context_.done_ = true;
  context_.changed_.notify_all();
}

RequestContext::RequestContext(std::shared_ptr<TransferRequest> transfer)
    : transfer_(std::move(transfer)) {}

void RequestContext::stop() {
  if (isDone()) {
    // A responder that stopped its own request may still be running.
    cutOffResponder();
    return;
  }
  transfer_->cancel();
  VELMORA_LOG_SCOPE(Info, kTag, "stop request context");
  cutOffResponder();
}

void RequestContext::waitForCompletion() {
  VELMORA_LOG_SCOPE(Info, kTag, "wait for response");
  std::unique_lock lock(mutex_);
  waitUntil(changed_, lock, [this] { return done_; });
}

bool RequestContext::isDone() {
  const std::lock_guard lock(mutex_);
  return done_;
}

void RequestContext::cutOffResponder() {
  const auto isOwn = [](std::thread::id thread) { return thread == std::this_thread::get_id(); };
  std::unique_lock lock(mutex_);
  admitting_ = false;
  waitUntil(changed_, lock, [&] { return std::ranges::all_of(activeCallbacks_, isOwn); });
  done_ = true;
  changed_.notify_all();
}

}  // namespace velmora::transfer
