#pragma once

#include <string>
#include <string_view>

namespace velmora::service::config {

/// Nests `value` in one object per segment of `path`: `log.level` and `debug` give
/// `{"log":{"level":"debug"}}`. A segment that holds dots is written in quotes of either kind.
///
/// A value that is JSON is used as it stands, and any other becomes a string. No value reaches
/// beyond its path, and none is logged.
std::string pathToJson(std::string_view path, std::string_view value);

}  // namespace velmora::service::config
