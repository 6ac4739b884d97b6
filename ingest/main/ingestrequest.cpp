#include "ingest/main/ingestrequest.h"

#include <string_view>
#include <utility>

#include "service/deployment.h"
#include "service/endpoint.h"

namespace velmora {

std::string makeBatchPayload(std::span<const std::string> events) {
  constexpr std::string_view kOpening = R"({"events":[)";
  constexpr std::string_view kSeparator = ",\n";
  constexpr std::string_view kClosing = "\n]}";

  std::size_t size = kOpening.size() + kClosing.size();
  for (const std::string& event : events) size += kSeparator.size() + event.size();

  std::string payload;
  payload.reserve(size);
  payload += kOpening;
  std::string_view separator = "\n";
  for (const std::string& event : events) {
    payload += std::exchange(separator, kSeparator);
    payload += event;
  }
  payload += kClosing;
  return payload;
}

std::string ingestBaseUrl(Environment environment) {
  return std::string("https://") + (environment == Environment::Stage
                                        ? deployment::kIngestHostStage
                                        : deployment::kIngestHostProd);
}

std::string appendIngestPath(std::string url) { return service::joinUrl(std::move(url), "ingest"); }

http::Request makeIngestPostRequest(std::string url, std::string gzipBody) {
  return {.url = std::move(url),
          .verb = http::Verb::Post,
          .headers = {{"content-type", "application/json"}, {"content-encoding", "gzip"}},
          .body = std::move(gzipBody)};
}

http::Request addApiKeyHeader(http::Request request, std::string apiKey) {
  request.headers["x-api-key"] = std::move(apiKey);
  return request;
}

}  // namespace velmora
