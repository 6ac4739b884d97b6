#include "ingest/session/identitymanager.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/http/status.h"
#include "core/json/utils.h"
#include "core/logging/log.h"
#include "core/transfer/executorimpl.h"
#include "core/transfer/send.h"
#include "core/utils/exceptionhelper.h"
#include "core/utils/stringhelper.h"
#include "service/oka/profileservice.h"
#include "service/qolm/trackingflagservice.h"

namespace velmora {
namespace {

using service::oka::Profile;
using service::qolm::TrackingFlag;

constexpr char kTag[] = "identitymanager";

/// All in which the two services differ.
template <typename Result>
struct ServiceOf;

template <>
struct ServiceOf<Profile> {
  using Request = service::oka::ProfileRequest;
  using Parser = service::oka::ProfileParser;
  static constexpr char kName[] = "OKA";
  static constexpr auto kEndpoint = &SessionConfigProvider::getIdentityEndpoint;

  static ErrorCode finalError(const std::error_code& error) {
    return error == http::Status::Unauthorized ? ErrorCode::oka_unauthorized : ErrorCode::oka_error;
  }

  /// The rest of a profile is personal, and stays out of the meta event.
  static std::string describe(const Profile& profile, const http::Response& response) {
    return response.error ? response.body
                          : stringMapToJson({{"account_type", profile.accountType}});
  }
};

template <>
struct ServiceOf<TrackingFlag> {
  using Request = service::qolm::TrackingFlagRequest;
  using Parser = service::qolm::TrackingFlagParser;
  static constexpr char kName[] = "QOLM";
  static constexpr auto kEndpoint = &SessionConfigProvider::getPermissionEndpoint;

  static ErrorCode finalError(const std::error_code& error) {
    return error == http::Status::BadRequest ? ErrorCode::qolm_bad_request : ErrorCode::qolm_error;
  }

  static std::string describe(const TrackingFlag& /*flag*/, const http::Response& response) {
    return response.body;
  }
};

bool isAccountAllowed(const Profile& profile, const service::config::session::Identity& identity) {
  const std::string type = toLower(profile.accountType);
  const auto& types = identity.accountTypeAllowList;
  if (std::ranges::find(types, type) == types.end()) return false;

  const auto entry = identity.accountTypeDomainAllowList.find(type);
  if (entry == identity.accountTypeDomainAllowList.end()) return true;

  std::string_view domain = profile.userId;
  if (const auto at = domain.find('@'); at != domain.npos) domain.remove_prefix(at + 1);
  return std::ranges::any_of(entry->second,
                             [&](const auto& pattern) { return pattern.matches(domain); });
}

}  // namespace

IdentityManager::IdentityManager(const SessionConfigProvider& configProvider,
                                 TransferEngineSource getTransferEngine, Callbacks callbacks)
    : configProvider_(configProvider),
      getTransferEngine_(std::move(getTransferEngine)),
      callbacks_(std::move(callbacks)) {}

IdentityManager::~IdentityManager() {
  exceptionSafeWrapper([this] { stop(); });
}

void IdentityManager::stop() {
  engine_.stop();
  retryTimers_.stop();

  // Letting go of a handle cancels its request, which calls the host: not under the lock.
  std::shared_ptr<transfer::RequestHandle> profileRequest, trackingFlagRequest;
  const std::lock_guard lock(mutex_);
  profileRequest.swap(std::get<ProfileLookup>(lookups_).handle);
  trackingFlagRequest.swap(std::get<TrackingFlagLookup>(lookups_).handle);
}

void IdentityManager::setAccessToken(std::string accessToken) {
  decltype(lookups_) abandoned;  // Cancels its requests as it goes, after both locks.
  const std::lock_guard announcement(announcementMutex_);
  {
    const std::lock_guard lock(mutex_);
    accessToken_ = std::move(accessToken);
    ++tokenNumber_;
    abandoned.swap(lookups_);
  }
  callbacks_.profile(nullptr);
}

bool IdentityManager::hasAccessToken() const {
  const std::lock_guard lock(mutex_);
  return !accessToken_.empty();
}

std::error_code IdentityManager::fetchInfo(bool skipQolm, Environment environment) {
  VELMORA_LOG(Info, kTag) << "fetch info for environment=" << environmentToString(environment)
                          << " skip_qolm=" << skipQolm;
  const std::lock_guard lock(mutex_);
  if (accessToken_.empty()) return std::make_error_code(std::errc::operation_not_supported);
  if (!environment_) environment_ = environment;

  const auto inProgress = std::make_error_code(std::errc::operation_in_progress);
  const auto& [profile, trackingFlag] = lookups_;
  if (profile.retryHandler || trackingFlag.retryHandler) {
    VELMORA_LOG(Info, kTag) << "retry request has been scheduled";
    return inProgress;
  }

  scheduleFetch<Profile>();
  if (!skipQolm) scheduleFetch<TrackingFlag>();
  return profile.result && (skipQolm || trackingFlag.result) ? std::error_code() : inProgress;
}

std::shared_ptr<const Profile> IdentityManager::getProfile() const {
  const std::lock_guard lock(mutex_);
  return std::get<ProfileLookup>(lookups_).result;
}

bool IdentityManager::isAllowed() const {
  std::unique_lock lock(mutex_);
  const auto profile = std::get<ProfileLookup>(lookups_).result;
  const auto trackingFlag = std::get<TrackingFlagLookup>(lookups_).result;
  lock.unlock();

  if (!profile || (trackingFlag && trackingFlag->isOptOut())) return false;
  return isAccountAllowed(*profile, configProvider_.getConfig()->identity);
}

template <typename Result>
void IdentityManager::scheduleFetch() {
  engine_.schedule([this] { fetch<Result>(); });
}

template <typename Result>
void IdentityManager::fetch() {
  using Service = ServiceOf<Result>;
  auto& lookup = std::get<Lookup<Result>>(lookups_);

  std::unique_lock lock(mutex_);
  // Since this task was scheduled, the token may have gone or an earlier request may have failed.
  if (accessToken_.empty() || lookup.result || lookup.handle || lookup.awaitsRetryTimer) return;
  const typename Service::Request request((configProvider_.*Service::kEndpoint)(*environment_),
                                          accessToken_);
  const std::uint64_t tokenNumber = tokenNumber_;
  lock.unlock();

  transfer::ExecutorImpl executor(getTransferEngine_());
  auto handle = transfer::send<Result, typename Service::Parser>(
      executor, request.getRequest(),
      [this, tokenNumber](const Result& value, const http::Response& response) {
        engine_.schedule([=, this] { handleResponse(tokenNumber, value, response); });
      });

  // A request made with an earlier token must not stand in the way of the new token's own.
  const std::lock_guard relock(mutex_);
  if (tokenNumber == tokenNumber_) lookup.handle = std::move(handle);
}

template <typename Result>
void IdentityManager::handleResponse(std::uint64_t tokenNumber, const Result& value,
                                     const http::Response& response) {
  using Service = ServiceOf<Result>;
  const auto result = response.error ? nullptr : std::make_shared<const Result>(value);
  std::shared_ptr<transfer::RequestHandle> finished;  // Goes after the locks.
  bool retry = false;
  {
    const std::lock_guard announcement(announcementMutex_);
    {
      const std::lock_guard lock(mutex_);
      if (tokenNumber != tokenNumber_) return;
      auto& lookup = std::get<Lookup<Result>>(lookups_);
      lookup.result = result;
      finished.swap(lookup.handle);
      retry = checkAndSetupRetry(lookup, response);
    }
    if constexpr (std::is_same_v<Result, Profile>) callbacks_.profile(result);
  }

  if (!response.error) callbacks_.ready();
  callbacks_.metaEvent(
      createServiceCallEvent(Service::kName, response.error, Service::describe(value, response)));
  if (response.error && !retry) callbacks_.error(Service::finalError(response.error));
}

template <typename Result>
bool IdentityManager::checkAndSetupRetry(Lookup<Result>& lookup, const http::Response& response) {
  if (!lookup.retryHandler) {
    const auto wait = [this](std::chrono::milliseconds suggested, unsigned attempt) {
      const auto delay =
          std::max(suggested, configProvider_.getConfig()->error.retryIntervalFor(attempt));
      VELMORA_LOG(Info, kTag) << "will retry request after " << delay.count() << " milliseconds";
      retryTimers_.schedule(delay,
                            [this, tokenNumber = tokenNumber_] { doRetry<Result>(tokenNumber); });
      return true;
    };
    lookup.retryHandler.emplace(std::chrono::milliseconds::zero(), wait);
  }
  if (response.error && !http::isHttpError(response.error)) {
    VELMORA_LOG(Info, kTag) << "add retriable error=" << response.error;
    lookup.retryHandler->addRetriableError(response.error);
  }

  const bool retry = lookup.retryHandler->shouldRetry(response);
  VELMORA_LOG(Info, kTag) << "will" << (retry ? "" : " not")
                          << " retry request error=" << response.error << " body=" << response.body;
  lookup.awaitsRetryTimer = retry;
  if (!retry) lookup.retryHandler.reset();
  return retry;
}

template <typename Result>
void IdentityManager::doRetry(std::uint64_t tokenNumber) {
  VELMORA_LOG(Info, kTag) << "time to retry request";
  const std::lock_guard lock(mutex_);
  if (tokenNumber == tokenNumber_) std::get<Lookup<Result>>(lookups_).awaitsRetryTimer = false;
  scheduleFetch<Result>();
}

}  // namespace velmora
