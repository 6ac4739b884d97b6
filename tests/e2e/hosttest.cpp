#include "tests/e2e/hosttest.h"

#include <algorithm>

#include "core/filesystem/filesystem.h"
#include "tests/support/waiting.h"

namespace velmora::test {

HostTest::~HostTest() {
  EXPECT_EQ(library.PVExitVelmora(), PVResultOk);
  // Under Wine this folder is not in the sandbox.
  Filesystem::removeAll(Filesystem::getAppDataDirectory(false) / configGuid);
}

void HostTest::fillBatch() const {
  for (int i = 0; i < kBatchSize; ++i) ASSERT_EQ(library.submit(""), PVResultOk);
}

testing::AssertionResult HostTest::deliver(const Labels& labels) {
  fillBatch();
  EXPECT_EQ(library.PVSetVelmoraOnline(), PVResultOk);

  Labels missing = labels;
  const bool complete = eventually([&] {
    const auto& events = arrived();
    std::erase_if(missing, [&](const std::string& label) { return events.contains(label); });
    return missing.empty();
  });
  if (complete) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "never arrived: " << testing::PrintToString(missing);
}

std::multimap<std::string, nlohmann::json>& HostTest::arrived() {
  for (const auto& events = service.events(); eventsSeen_ < events.size(); ++eventsSeen_) {
    const nlohmann::json& data = events[eventsSeen_].at("data");
    if (data.contains("content.id")) arrived_.emplace(data["content.id"], data);
  }
  return arrived_;
}

nlohmann::json HostTest::attributesOf(const std::string& label) {
  const auto [first, last] = arrived().equal_range(label);
  EXPECT_EQ(std::distance(first, last), 1) << label;
  return first == last ? nlohmann::json::object() : first->second;
}

}  // namespace velmora::test
