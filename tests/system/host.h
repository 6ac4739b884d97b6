#pragma once

#include <cstddef>
#include <string>

#include "tests/support/enginehost.h"
#include "tests/system/dice.h"

namespace velmora::test {

inline constexpr char kAccessToken[] = "token";

/// The attribute that tells one submitted event from another.
inline constexpr char kIdKey[] = "event.value";

inline constexpr std::size_t kBatchSize = 4;
/// Room for some six events.
inline constexpr std::size_t kPartSize = 12'000;

struct Submission {
  std::string id;
  int result;
};

/// One run of an application with a user signed in, whose engine has small part files and waits
/// for nothing longer than milliseconds. It starts offline. A process has one at a time.
///
/// Throws if any call but a submission fails.
class Host {
 public:
  explicit Host(const std::string& configGuid);
  ~Host();

  void goOnline();
  void goOffline();

  /// Submits a new event of random size, as the user's or anonymously. For any thread.
  Submission submit(Dice& dice, bool batch = true);

 private:
  EngineHost engine_;
};

}  // namespace velmora::test
