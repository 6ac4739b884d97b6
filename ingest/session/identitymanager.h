#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>

#include "core/http/response.h"
#include "core/http/retryhandler.h"
#include "core/types/core_types.h"
#include "core/types/errors.h"
#include "core/utils/mutex.h"
#include "core/utils/taskengine.h"
#include "ingest/event/metaevent.h"
#include "service/config/sessionconfigprovider.h"
#include "service/oka/profile.h"
#include "service/qolm/trackingflag.h"

namespace velmora {

namespace transfer {
class RequestHandle;
class TransferEngine;
}  // namespace transfer

/// Holds the user's access token, fetches their profile and tracking flag with it, and decides
/// whether their events may be sent. Thread-safe.
///
/// A failure that may pass is retried without end. Whatever was asked with an earlier token is
/// never taken for an answer about the present user.
class IdentityManager {
 public:
  /// Called for each request. If it throws nothing is sent, until the next `fetchInfo`.
  using TransferEngineSource = std::function<std::shared_ptr<transfer::TransferEngine>()>;

  /// All must be set. They run on the manager's engine, and `profile` also inside `setAccessToken`.
  /// None may call `setAccessToken` or `stop`.
  struct Callbacks {
    /// A profile or a tracking flag has arrived.
    std::function<void()> ready;
    /// Null after a failed request and for a new token. The latest call tells the profile held.
    std::function<void(std::shared_ptr<const service::oka::Profile>)> profile;
    /// Tells of each answer, and of each request that got none.
    std::function<void(MetaEvent)> metaEvent;
    /// A request has failed and will not be retried.
    std::function<void(ErrorCode)> error;
  };

  /// `configProvider` must outlive the manager.
  IdentityManager(const SessionConfigProvider& configProvider,
                  TransferEngineSource getTransferEngine, Callbacks callbacks);
  ~IdentityManager();

  /// Ends all requests and retries for good. Waits for a request that the host is running.
  void stop();

  /// Forgets all that is known of the user, even if the token is the same. Empty means none.
  void setAccessToken(std::string accessToken);
  bool hasAccessToken() const;

  /// Asks for what is missing of the profile and, unless `skipQolm`, the tracking flag. The first
  /// call that finds a token decides the environment for good.
  ///
  /// Gives no error if they are there, `operation_in_progress` if not yet, and
  /// `operation_not_supported` without a token.
  std::error_code fetchInfo(bool skipQolm, Environment environment);

  /// Null until it has arrived. Every answer is a new object, so a caller that gets the same one
  /// twice knows that the user has not changed in between.
  std::shared_ptr<const service::oka::Profile> getProfile() const;

  /// Whether the user has an account that the configuration allows, and has not opted out. Also
  /// false while there is no profile, which a new token brings about at any moment.
  bool isAllowed() const;

 private:
  /// How far the request for a `Result` has come, for the present token.
  template <typename Result>
  struct Lookup {
    std::shared_ptr<const Result> result;
    /// Set while a request is in flight.
    std::shared_ptr<transfer::RequestHandle> handle;
    /// Set from a failure that is retried until an answer that is not.
    std::optional<http::RetryHandler> retryHandler;
    bool awaitsRetryTimer = false;
  };

  using ProfileLookup = Lookup<service::oka::Profile>;
  using TrackingFlagLookup = Lookup<service::qolm::TrackingFlag>;

  template <typename Result>
  void scheduleFetch();
  template <typename Result>
  void fetch();
  template <typename Result>
  void handleResponse(std::uint64_t tokenNumber, const Result& value,
                      const http::Response& response);
  /// Requires `mutex_`.
  template <typename Result>
  bool checkAndSetupRetry(Lookup<Result>& lookup, const http::Response& response);
  template <typename Result>
  void doRetry(std::uint64_t tokenNumber);

  const SessionConfigProvider& configProvider_;
  const TransferEngineSource getTransferEngine_;
  const Callbacks callbacks_;

  /// Held from a change of the profile until the owner has heard of it, so that the last user's
  /// profile is never announced after the new token. Taken before `mutex_`.
  Mutex announcementMutex_;

  /// Guards the four members below.
  mutable Mutex mutex_;
  std::string accessToken_;
  /// Counts the calls of `setAccessToken`.
  std::uint64_t tokenNumber_ = 0;
  std::optional<Environment> environment_;
  std::tuple<ProfileLookup, TrackingFlagLookup> lookups_;

  TaskEngine engine_{TaskEngine::Form::Serial};
  TaskEngine retryTimers_{TaskEngine::Form::Plain};
};

}  // namespace velmora
