#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/transfer/hook/callbacks.h"
#include "host/http/message.h"

namespace velmora::host {

/// One request of the engine, from fetching its content to reporting its completion.
class PVHttpRequest {
 public:
  /// `verb` must outlive the request.
  PVHttpRequest(velmora_http_session session, void* context, std::string_view verb,
                std::string url);

  /// Blocks until the answer has been reported, whatever its status. If it gives false or throws,
  /// the engine has been told nothing. To be called once.
  bool perform();

 private:
  bool readRequestHeaders();
  void readRequestBody();
  std::optional<ResponseMessage> sendFollowingRedirects();
  bool redirectTo(const std::string& location);
  void report(const ResponseMessage& response) const;

  velmora_http_session session_;
  void* context_;
  RequestMessage message_;
};

}  // namespace velmora::host
