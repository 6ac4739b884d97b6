#pragma once

#include <span>
#include <string>

#include "core/http/request.h"
#include "core/types/core_types.h"

// The one kind of request that the ingest service takes.

namespace velmora {

/// The document that carries `events`, one to a line. Their texts are copied unchecked.
std::string makeBatchPayload(std::span<const std::string> events);

/// Whatever is not the stage environment goes to production.
std::string ingestBaseUrl(Environment environment);

std::string appendIngestPath(std::string url);

http::Request makeIngestPostRequest(std::string url, std::string gzipBody);

http::Request addApiKeyHeader(http::Request request, std::string apiKey);

}  // namespace velmora
