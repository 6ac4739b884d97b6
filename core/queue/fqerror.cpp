#include "core/queue/fqerror.h"

#include "core/types/names.h"
#include "core/utils/lifetime.h"

namespace velmora {

const std::error_category& fqErrorCategory() {
  static constexpr std::string_view kNames[] = {"none", "file_open_failed", "file_limit_exceeded",
                                                "file_corrupt"};
  static const Immortal<NamedErrorCategory> category("fq_error", kNames);
  return *category;
}

std::error_code make_error_code(FQErrorCode code) {
  return {static_cast<int>(code), fqErrorCategory()};
}

}  // namespace velmora
