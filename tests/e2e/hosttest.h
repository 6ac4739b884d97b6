#pragma once

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "core/utils/guid.h"
#include "tests/e2e/library.h"
#include "tests/support/standin/standin.h"

namespace velmora::test {

using Labels = std::vector<std::string>;

constexpr int kBatchSize = 50;

/// A host of the built library, and the services that it talks to.
class HostTest : public testing::Test {
 protected:
  ~HostTest() override;

  int start(const StartOptions& options = {}) const { return library.start(configGuid, options); }

  /// Submits a batch of unlabelled events, so that none before them has to wait for the timer.
  void fillBatch() const;

  /// Goes online and waits until the service has accepted all these events.
  [[nodiscard]] testing::AssertionResult deliver(const Labels& labels);

  /// The attributes of each labelled event that the service has accepted, by its label.
  std::multimap<std::string, nlohmann::json>& arrived();

  /// Those of one event, which must have arrived exactly once.
  nlohmann::json attributesOf(const std::string& label);

  StandIn service;
  const std::string configGuid = generateGuid();
  const Library library;

 private:
  std::multimap<std::string, nlohmann::json> arrived_;
  std::size_t eventsSeen_ = 0;
};

}  // namespace velmora::test
