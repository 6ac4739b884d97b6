#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/logging/logger.h"

// Log sites. None evaluates its message unless it will be written, and none lets a failure of the
// stream or of the logger escape.

/// VELMORA_LOG(Info, kTag) << "Open pipeline: name=" << name_;
#define VELMORA_LOG(level, tag) VELMORA_LOG_AT(::velmora::LogLevel::level, tag, VELMORA_HERE)

/// The same, with a level or a site that is only known at run time.
#define VELMORA_LOG_AT(level, tag, site) \
  !::velmora::isLogged(level)            \
      ? void()                           \
      : ::velmora::detail::EndOfLine() & ::velmora::LogLine(level, tag, site)

/// VELMORA_LOGF(Warn, kTag, "Invalid attribute: %s", key.c_str());
#define VELMORA_LOGF(level, tag, ...)                                                      \
  ::velmora::detail::withLogger(                                                           \
      ::velmora::LogLevel::level, [&, logSite = VELMORA_HERE](::velmora::Logger& logger) { \
        logger.logFormat(::velmora::LogLevel::level, tag, logSite, __VA_ARGS__);           \
      })

/// VELMORA_LOG_SCOPE(Info, kTag, "stop for instance=" << instance);
///
/// Writes "Begin " and the text now, and "End " and the text when the block is left.
#define VELMORA_LOG_SCOPE(level, tag, text)                                         \
  const ::velmora::LogScope logScope(::velmora::LogLevel::level, tag, VELMORA_HERE, \
                                     [&](::velmora::LogText& logText) { logText << text; })

namespace velmora {

/// Upper-case hexadecimal in the full width of a pointer.
std::string formatPointer(const void* pointer);

/// A message being put together. Takes whatever a stream does, and is blind to the host's locale.
/// A null C string reads "(nullptr)"; a part that cannot be written is left out.
class LogText {
 public:
  template <typename Value>
  LogText& operator<<(const Value& value) noexcept {
    try {
      if constexpr (std::is_convertible_v<Value, const char*>) {
        const char* text = value;
        stream() << (text ? text : "(nullptr)");
      } else if constexpr (std::is_pointer_v<Value>) {
        stream() << formatPointer(value);
      } else {
        stream() << value;
      }
    } catch (...) {
    }
    return *this;
  }

  std::string_view view() const { return stream_ ? stream_->view() : std::string_view(); }

 private:
  std::ostream& stream();

  std::unique_ptr<std::ostringstream> stream_;
};

/// A message that goes to the installed logger when it is destroyed.
class LogLine : public LogText {
 public:
  LogLine(LogLevel level, const char* tag, const SourceSite& site)
      : level_(level), tag_(tag), site_(site) {}
  ~LogLine();

 private:
  LogLevel level_;
  const char* tag_;
  SourceSite site_;
};

/// Brackets an operation with two lines; see `VELMORA_LOG_SCOPE`. The text is built once, for the
/// first of them that is written: the operation itself may install the logger.
template <typename Describe>
class LogScope {
 public:
  LogScope(LogLevel level, const char* tag, const SourceSite& site, Describe describe)
      : level_(level), tag_(tag), site_(site), describe_(std::move(describe)) {
    write("Begin ");
  }

  ~LogScope() { write("End "); }

  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

 private:
  void write(const char* word) noexcept {
    if (!isLogged(level_)) return;
    try {
      if (text_.view().empty()) describe_(text_);
      LogLine(level_, tag_, site_) << word << text_.view();
    } catch (...) {
    }
  }

  LogLevel level_;
  const char* tag_;
  SourceSite site_;
  Describe describe_;
  LogText text_;
};

namespace detail {

/// Binds more loosely than `<<`, and so turns a whole line into a void expression.
struct EndOfLine {
  void operator&(const LogText& /*line*/) const {}
};

template <typename Write>
void withLogger(LogLevel level, const Write& write) noexcept {
  if (!isLogged(level)) return;
  try {
    if (const auto logger = getLogger()) write(*logger);
  } catch (...) {
  }
}

}  // namespace detail
}  // namespace velmora
