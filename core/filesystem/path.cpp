/*
 * Holds a path as native text and builds a Boost path from it to join, split, compare or query.
 * Text enters through `native::fromText` and leaves as UTF-8 through `native::toText`, so Boost
 * converts nothing. The yes-or-no queries get their answer from `typeOf`; size and time ask Boost
 * themselves, and `logFailure` reports the errors of both kinds.
 */
#include "core/filesystem/path.h"

#include <boost/filesystem/operations.hpp>

#include <ostream>

#include "core/filesystem/native.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

namespace fs = boost::filesystem;

constexpr char kTag[] = "fs";

// Boost is only given native text and asked for error codes. Its conversions, and the texts of
// its exceptions, go through a locale that is gone once the process has begun to exit.

void logFailure(const SourceSite& site, const char* query, const Path& path,
                const boost::system::error_code& error) {
  VELMORA_LOG_AT(LogLevel::Error, kTag, site)
      << query << " threw exception: " << error.message() << ": " << path;
}

fs::file_type typeOf(const Path& path, const char* query, const SourceSite& site) {
  boost::system::error_code error;
  const fs::file_type type = fs::status(path.native(), error).type();
  // The type is tested and not `error`, which a missing path may set too. A link is judged by its
  // target.
  if (type == fs::status_error) logFailure(site, query, path, error);
  return type;
}

}  // namespace

Path::Path(std::string_view text) : text_(native::fromText(text)) {}

Path::Path(std::wstring_view text) : text_(native::fromText(text)) {}

Path& Path::operator/=(std::string_view component) {
  // The text is replaced only after the join, so a component that fails to convert leaves the path
  // as it was. On POSIX `logs` and `old` give `logs/old` here, but `logsold` with `+=`.
  text_ = (fs::path(text_) /= fs::path(native::fromText(component))).native();
  return *this;
}

Path Path::operator/(std::string_view component) const { return Path(*this) /= component; }

Path& Path::operator+=(std::string_view suffix) {
  text_ += native::fromText(suffix);
  return *this;
}

Path Path::operator+(std::string_view suffix) const { return Path(*this) += suffix; }

std::string Path::toString() const { return native::toText(text_); }

std::string Path::getFileName() const {
  return native::toText(fs::path(text_).filename().native());
}

Path Path::getParent() const { return Path(fs::path(text_).parent_path().native()); }

bool Path::exists() const {
  const fs::file_type type = typeOf(*this, "exists", VELMORA_HERE);
  // False also if the query failed, so it does not prove that the place is free.
  return type != fs::status_error && type != fs::file_not_found;
}

bool Path::isDirectory() const {
  return typeOf(*this, "is_directory", VELMORA_HERE) == fs::directory_file;
}

bool Path::isRegularFile() const {
  return typeOf(*this, "is_regular_file", VELMORA_HERE) == fs::regular_file;
}

std::optional<std::uint64_t> Path::getFileSize() const {
  boost::system::error_code error;
  // A missing path is an error here, unlike in `exists`, and is logged.
  const std::uint64_t size = fs::file_size(text_, error);
  if (!error) return size;
  logFailure(VELMORA_HERE, "file_size", *this, error);
  return std::nullopt;
}

std::optional<std::chrono::sys_seconds> Path::getModTime() const {
  boost::system::error_code error;
  const std::chrono::seconds time(fs::last_write_time(text_, error));
  if (!error) return std::chrono::sys_seconds(time);
  logFailure(VELMORA_HERE, "last_write_time", *this, error);
  return std::nullopt;
}

bool operator==(const Path& left, const Path& right) {
  // Nothing on disk is looked at: `a//b` equals `a/b`, but a link differs from its target.
  return fs::path(left.native()) == fs::path(right.native());
}

std::ostream& operator<<(std::ostream& out, const Path& path) { return out << path.toString(); }

}  // namespace velmora
