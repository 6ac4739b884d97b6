#include "core/http/parsingresponder.h"

#include "core/logging/log.h"
#include "core/types/errors.h"

namespace velmora::http {
namespace {

constexpr char kTag[] = "http";

}  // namespace

std::error_code detail::parseResponse(const Response& response,
                                      std::shared_ptr<JsonParser> parser) {
  const Status status{response.status};
  if (isHttpError(status)) return status;
  if (status >= Status::Ok && status < Status::MultipleChoices) {
    return JsonParser::parse(response.body, std::move(parser));
  }

  VELMORA_LOG(Error, kTag) << "HTTP status " << status << " was neither success nor failure. "
                           << "We expect redirection to be handled transparently by the HTTP "
                              "library";
  return HttpErrorCode::unknown;
}

}  // namespace velmora::http
