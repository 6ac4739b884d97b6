/*
 * Splits a compact object into members that are views of its text, merges others in, and writes
 * the result to a buffer measured beforehand. The member vector keeps the output order, while hash
 * chains through it find names. Once a merge has reached into a nested object, that object's own
 * document counts and its old text is ignored. Texts made here live in list nodes, so views of
 * them survive a move of the document.
 */
#include "core/json/document.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/json/compact.h"
#include "core/json/utils.h"

namespace velmora {
namespace {

std::string_view inner(std::string_view enclosed) {
  return enclosed.substr(1, enclosed.size() - 2);
}

char* put(char* out, std::string_view text) { return std::ranges::copy(text, out).out; }

}  // namespace

std::optional<JsonDocument> JsonDocument::parse(std::string_view text, int maxDepth) {
  std::optional<JsonDocument> document(std::in_place);
  if (isPlainCompactObject(text, maxDepth)) {
    document->split(text);
  } else if (auto compact = compactOrWarn(text, maxDepth, true)) {
    // The members will be views of this string, so it must be in its list node before it is split.
    document->split(document->texts_.emplace_front(std::move(*compact)));
  } else {
    document.reset();
  }
  return document;
}

void JsonDocument::merge(const JsonDocument& extra) {
  for (const Member& from : extra.members_) {
    Member& to = findOrAppend(from.name, from.bucket);
    if (to.isObject() && from.isObject()) {
      if (!to.object) to.object = expand(to.value);
      // The document that `expand` makes here may vanish after the merge, as its members are views
      // of the text behind `from.value`.
      to.object->merge(from.object ? *from.object : *expand(from.value));
    } else {
      // After an expansion only `from.object` is up to date, so it is written out and the text
      // kept here.
      to.value = from.object ? texts_.emplace_front(from.object->toString()) : from.value;
      to.object.reset();
    }
  }
}

void JsonDocument::mergeObject(std::string_view name, JsonDocument object) {
  Member& to = findOrAppend(name);
  if (to.isObject()) {
    if (!to.object) to.object = expand(to.value);
    // Members of `to.object` may now be views of texts that `object` owns, so it has to be kept.
    to.object->merge(absorbed_.emplace_front(std::move(object)));
  } else {
    to.object = std::make_unique<JsonDocument>(std::move(object));
  }
}

void JsonDocument::setString(std::string_view name, std::string_view value) {
  Member& to = findOrAppend(name);
  to.value = keepQuoted(value);
  to.object.reset();
}

std::optional<std::string> JsonDocument::find(std::string_view name) const {
  // Stored names are escaped, so the one sought must be too. `quoted` has to outlive `name`.
  const std::string quoted = needsEscaping(name) ? stringToJson(name) : std::string();
  if (!quoted.empty()) name = inner(quoted);
  const Link link = locate(name, bucketOf(name));
  if (!link) return std::nullopt;
  const Member& member = members_[link - 1];
  return member.object ? member.object->toString() : std::string(member.value);
}

std::string JsonDocument::toString() const {
  std::string text(size(), '\0');
  writeTo(text.data());
  return text;
}

void JsonDocument::split(std::string_view compactObject) {
  for (std::string_view rest = inner(compactObject); !rest.empty();) {
    const std::string_view name = inner(takeCompactValue(rest));
    rest.remove_prefix(1);
    append(name, bucketOf(name)).value = takeCompactValue(rest);
    if (!rest.empty()) rest.remove_prefix(1);
  }
}

JsonDocument::Link JsonDocument::locate(std::string_view name, std::uint32_t bucket) const {
  Link first = 0;
  for (Link link = buckets_[bucket]; link; link = members_[link - 1].nextInBucket) {
    // The chain runs from the latest member to the earliest, so the last match is the first in
    // output order.
    if (members_[link - 1].name == name) first = link;
  }
  return first;
}

JsonDocument::Member& JsonDocument::append(std::string_view name, std::uint32_t bucket) {
  constexpr std::size_t kUsualMembers = 20;

  if (members_.empty()) members_.reserve(kUsualMembers);
  members_.push_back({name, {}, nullptr, bucket, buckets_[bucket]});
  buckets_[bucket] = static_cast<Link>(members_.size());
  return members_.back();
}

JsonDocument::Member& JsonDocument::findOrAppend(std::string_view name, std::uint32_t bucket) {
  const Link link = locate(name, bucket);
  return link ? members_[link - 1] : append(name, bucket);
}

JsonDocument::Member& JsonDocument::findOrAppend(std::string_view name) {
  // The name is copied before the search, since a new member would keep a view of it.
  name = inner(keepQuoted(name));
  return findOrAppend(name, bucketOf(name));
}

std::unique_ptr<JsonDocument> JsonDocument::expand(std::string_view compactObject) {
  auto object = std::make_unique<JsonDocument>();
  object->split(compactObject);
  return object;
}

// `merge` passes on buckets computed for another document, so the result must depend on the name
// alone.
std::uint32_t JsonDocument::bucketOf(std::string_view name) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(name) % kBuckets);
}

std::string_view JsonDocument::keepQuoted(std::string_view text) {
  constexpr std::size_t kBlockSize = 256;

  if (needsEscaping(text)) return texts_.emplace_front(stringToJson(text));

  // Short texts share a block, which is never filled beyond its capacity.
  const std::size_t needed = text.size() + 2;
  // Growth would move the characters and break views given out earlier. A text of 300 characters
  // needs 302, so it gets a block of at least that size.
  if (texts_.empty() || texts_.front().capacity() - texts_.front().size() < needed) {
    texts_.emplace_front().reserve(std::max(needed, kBlockSize));
  }
  std::string& block = texts_.front();
  block += '"';
  block += text;
  block += '"';
  return std::string_view(block).substr(block.size() - needed);
}

std::size_t JsonDocument::size() const {
  constexpr std::size_t kPunctuation = std::string_view(R"("":,)").size();

  // Counting a comma for each member is one too many, which pays for one of the braces: {"a":1}
  // takes 1 + 1 + 4 + 1 = 7.
  std::size_t total = members_.empty() ? 2 : 1;
  for (const Member& member : members_) {
    total += member.name.size() + kPunctuation;
    total += member.object ? member.object->size() : member.value.size();
  }
  return total;
}

// Writes exactly `size()` characters with no check for room, so the two must change together.
// Gives the place where the enclosing object continues.
char* JsonDocument::writeTo(char* out) const {
  *out++ = '{';
  for (const Member& member : members_) {
    if (&member != members_.data()) *out++ = ',';
    *out++ = '"';
    out = put(put(out, member.name), "\":");
    out = member.object ? member.object->writeTo(out) : put(out, member.value);
  }
  *out++ = '}';
  return out;
}

}  // namespace velmora
