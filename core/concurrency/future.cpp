/*
 * Turns each error code into a fixed text, so that `what` has nothing to allocate.
 */
#include "core/concurrency/future.h"

namespace vexal::v1 {

const char* future_error::what() const noexcept {
  switch (code_) {
    case future_error_code::broken_promise:
      return "broken promise";
    case future_error_code::reduction_failed:
      return "reduction failed";
    case future_error_code::no_state:
      return "no state";
  }
  // Reached only by a value cast from outside the enumeration.
  return std::logic_error::what();
}

}  // namespace vexal::v1
