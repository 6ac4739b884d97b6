#pragma once

#include <system_error>

namespace velmora::test {

/// The code of the `std::system_error` that `body` throws; no error if it returns.
template <typename Body>
std::error_code errorOf(Body&& body) {
  try {
    body();
  } catch (const std::system_error& error) {
    return error.code();
  }
  return {};
}

}  // namespace velmora::test
