#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <forward_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/limits.h"

namespace velmora {

/// A JSON object to merge into and to write out again.
///
/// Names and values stay pieces of compact text, and a nested object is taken apart only when
/// something is merged into it. So merging copies no text and writing escapes none. In return a
/// document refers to the text it was parsed from and to the documents merged into it: they must
/// outlive it. Any number of threads may read a document, or merge it into their own.
class JsonDocument {
 public:
  /// An empty object.
  JsonDocument() = default;

  /// Gives nothing, with a warning, unless `text` is a JSON object. A byte order mark is skipped,
  /// and a NUL ends the text.
  static std::optional<JsonDocument> parse(std::string_view text, int maxDepth = kMaxJsonDepth);

  /// Applies the members of `extra` in their order. Where the first member of the same name and
  /// the new one are both objects, they are merged in turn; otherwise the new value takes the old
  /// one's place. A new name goes to the end.
  void merge(const JsonDocument& extra);

  /// Merges one member that holds `object`.
  void mergeObject(std::string_view name, JsonDocument object);

  /// Merges one member that holds a string. Both texts are copied.
  void setString(std::string_view name, std::string_view value);

  /// The compact text of the first member called `name`.
  std::optional<std::string> find(std::string_view name) const;

  /// The compact text of the whole.
  std::string toString() const;

 private:
  /// Counts members from 1, so that 0 is none.
  using Link = std::uint32_t;

  static constexpr std::size_t kBuckets = 64;

  struct Member {
    /// As written between its quotation marks.
    std::string_view name;
    /// Stale once there is an `object`.
    std::string_view value;
    std::unique_ptr<JsonDocument> object;
    std::uint32_t bucket;
    Link nextInBucket;

    bool isObject() const { return object || value.starts_with('{'); }
  };

  void split(std::string_view compactObject);
  Link locate(std::string_view name, std::uint32_t bucket) const;
  Member& append(std::string_view name, std::uint32_t bucket);
  Member& findOrAppend(std::string_view name, std::uint32_t bucket);
  Member& findOrAppend(std::string_view name);
  static std::unique_ptr<JsonDocument> expand(std::string_view compactObject);
  static std::uint32_t bucketOf(std::string_view name);
  std::string_view keepQuoted(std::string_view text);
  std::size_t size() const;
  char* writeTo(char* out) const;

  std::vector<Member> members_;
  /// Chains the members by the hash of their names, the latest first.
  std::array<Link, kBuckets> buckets_{};
  /// Texts of our own. None of them ever moves.
  std::forward_list<std::string> texts_;
  /// What `mergeObject` has merged into a member, which now refers to texts at any depth of it.
  std::forward_list<JsonDocument> absorbed_;
};

}  // namespace velmora
