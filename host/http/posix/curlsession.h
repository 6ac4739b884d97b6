#pragma once

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace velmora::host {

template <auto release>
struct CurlReleaser {
  void operator()(auto* object) const { release(object); }
};

/// Owns an object of libcurl that `release` frees.
template <typename Object, auto release>
using CurlOwner = std::unique_ptr<Object, CurlReleaser<release>>;

/// libcurl's handles for one request, with every option at its default.
///
/// They are on loan from a pool, since the connection and the parsed trust store that they keep
/// cost far more than a request does. The exit of the process waits for every loan to end.
class CurlSession {
 public:
  /// Throws if libcurl cannot start, or if the process has begun to exit.
  CurlSession();
  ~CurlSession();

  /// Throws if libcurl refuses, so that no request goes out with half of its settings.
  template <typename Value>
  void set(CURLoption option, Value value) {
    const CURLcode result = curl_easy_setopt(easy(), option, value);
    if (result != CURLE_OK) throw std::runtime_error(curl_easy_strerror(result));
  }

  /// Runs the request. Gives `CURLE_ABORTED_BY_CALLBACK` soon after the process has begun to exit.
  CURLcode perform();

  /// Of the server's latest answer, never of a proxy's tunnel; 0 before there is one.
  int status() const;

 private:
  struct Handles;
  class Pool;

  static Pool& pool();
  CURL* easy() const;

  std::unique_ptr<Handles> handles_;
};

}  // namespace velmora::host
