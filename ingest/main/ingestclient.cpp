#include "ingest/main/ingestclient.h"

#include <utility>

#include "core/http/status.h"
#include "core/json/writer.h"
#include "core/logging/log.h"
#include "core/transfer/executorimpl.h"
#include "core/types/errors.h"
#include "ingest/main/gzip.h"
#include "ingest/main/ingestrequest.h"

namespace velmora {
namespace {

constexpr char kTag[] = "pipeline";

/// A redirection, or an answer without a status, says nothing of the events' fate.
http::Response judged(http::Response response) {
  if (!response.error && response.status / 100 != 2) response.setError(HttpErrorCode::unknown);
  return response;
}

std::string rewrittenForLog(std::string json) {
  constexpr int kDecimalPlaces = 1;
  JsonStringWriter(json, kDecimalPlaces, false).write();
  return json;
}

}  // namespace

http::Request IngestClient::buildIngestRequest(const std::deque<std::string>& events) const {
  std::string body = gzipCompress(doBatch(transformEvents(events)));
  const auto config = line_.provider.getConfig();
  std::string url = appendIngestPath(ingestBaseUrl(config->setup.environment));
  return addApiKeyHeader(makeIngestPostRequest(std::move(url), std::move(body)),
                         config->setup.apiKey);
}

std::shared_ptr<transfer::RequestHandle> IngestClient::post(
    http::Request request, transfer::ResponseHandler handler) const {
  VELMORA_LOG(Info, kTag) << "Http request: name=" << line_.name;
  transfer::ExecutorImpl executor(line_.context.getTransferEngine());
  return transfer::send(executor, std::move(request),
                        [handler = std::move(handler)](const http::Response& response) {
                          handler(judged(response));
                        });
}

http::Response IngestClient::doPost(http::Request request) const {
  VELMORA_LOG(Trace, kTag) << "Http request (sync): name=" << line_.name;
  transfer::ExecutorImpl executor(line_.context.getTransferEngine());
  return judged(transfer::send(executor, std::move(request))->wait());
}

void IngestClient::logHTTPResponse(const http::Response& response) const {
  const LogLevel level = response.error ? LogLevel::Error : LogLevel::Info;
  if (!isLogged(level)) return;

  LogLine text(level, kTag, VELMORA_HERE);
  text << "Http response: name=" << line_.name
       << " x-request-id=" << response.getHeader("x-request-id")
       << " status=" << http::Status{response.status};
  if (response.error) text << " error=" << response.error << " body=" << response.body;
}

bool IngestClient::wasDelivered(const std::shared_ptr<transfer::RequestHandle>& post) {
  if (!post) return false;
  post->cancel();
  return !judged(post->wait()).error;
}

std::vector<std::string> IngestClient::transformEvents(
    const std::deque<std::string>& events) const {
  if (!line_.transformCallback) throw makeVelmoraError(ErrorCode::unknown, "no transform callback");

  const bool addUserEntities = line_.kind == PipelineKind::Meta || line_.kind == PipelineKind::Auth;
  std::vector<std::string> transformed;
  transformed.reserve(events.size());
  for (const std::string& event : events) {
    transformed.push_back(line_.transformCallback(event, addUserEntities));
  }
  return transformed;
}

std::string IngestClient::doBatch(const std::vector<std::string>& events) const {
  std::string payload = makeBatchPayload(events);
  VELMORA_LOG(Trace, kTag) << "Batch: name=" << line_.name << " payload=\n"
                           << rewrittenForLog(payload);
  return payload;
}

}  // namespace velmora
