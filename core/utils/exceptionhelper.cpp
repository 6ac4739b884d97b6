#include "core/utils/exceptionhelper.h"

#include <exception>

namespace velmora {
namespace {

constexpr char kTag[] = "utils";

}  // namespace

std::error_code currentExceptionToError(const char* tag, const ErrorContext& context) noexcept {
  const auto report = [&](const auto&... parts) {
    if (!isLogged(LogLevel::Error)) return;
    LogLine line(LogLevel::Error, tag, context.site);
    (line << ... << parts);
    if (!context.description.empty()) line << " " << context.description;
  };

  try {
    throw;
  } catch (const std::system_error& error) {
    report("exception ", error.what(), " ", error.code());
    return error.code();
  } catch (const std::exception& error) {
    report("exception ", error.what());
  } catch (...) {
    report("unknown exception");
  }
  return ErrorCode::unknown;
}

std::error_code detail::stopAtBarrier(const SourceSite& site) noexcept {
  return currentExceptionToError(kTag, {site, ""});
}

}  // namespace velmora
