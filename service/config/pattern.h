#pragma once

#include <memory>
#include <string_view>

namespace velmora::service::config {

/// A compiled regular expression in Perl syntax. Copies share it, and any number of threads may
/// match at once. Blind to the host's locale.
class Pattern {
 public:
  /// Matches every text, at no cost.
  Pattern() = default;

  /// Throws `std::runtime_error` if `expression` is malformed.
  explicit Pattern(std::string_view expression);

  /// Whether the whole of `text` matches. A match that would take too long counts as none.
  bool matches(std::string_view text) const { return !compiled_ || matchesCompiled(text); }

  std::string_view expression() const;

  bool operator==(const Pattern& other) const { return expression() == other.expression(); }

 private:
  struct Compiled;

  bool matchesCompiled(std::string_view text) const;

  std::shared_ptr<Compiled> compiled_;
};

}  // namespace velmora::service::config
