#include "ingest/main/gzip.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/ingestservice.h"

namespace velmora {
namespace {

TEST(GzipTest, CompletesDataThatDoesNotShrink) {
  std::mt19937 random(1);
  for (const std::size_t size : {0, 1, 100'000}) {
    std::string data(size, '\0');
    for (char& byte : data) byte = static_cast<char>(random());
    EXPECT_EQ(test::gunzip(gzipCompress(data)), data);
  }
}

}  // namespace
}  // namespace velmora
