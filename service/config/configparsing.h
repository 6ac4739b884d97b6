#pragma once

#include <string>
#include <system_error>

#include "service/config/service.h"
#include "service/fieldparser.h"

namespace velmora::service::config {

Fields fieldsOf(Service& service);

/// Reads `json` into `fields`, as far as it is well-formed. A failure is logged under `tag`, with
/// the text but without its secrets.
std::error_code parseConfig(const std::string& json, Fields fields, const char* tag);

}  // namespace velmora::service::config
