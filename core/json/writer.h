#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// Builds a JSON tree. Values land in the container opened last or, with none open, in the root.
///
/// The forms with a key append a member, even if that name is there already; those without append
/// an element. An operation that does not suit the container is ignored. Keys and strings count up
/// to their first NUL. Not thread-safe.
class JsonWriter {
 public:
  virtual ~JsonWriter();

  /// With an empty key the container becomes an element.
  void startObject(std::string_view key = {});
  void startArray(std::string_view key = {});

  /// Unless `keep`, the container is dropped with all that it holds.
  void endObject(bool keep = true);
  void endArray(bool keep = true);

  void addString(std::string_view value);
  void addString(std::string_view key, std::string_view value);
  void addBool(bool value);
  void addBool(std::string_view key, bool value);
  void addInt(std::int64_t value);
  void addInt(std::string_view key, std::int64_t value);
  void addUint(std::uint64_t value);
  void addUint(std::string_view key, std::uint64_t value);

  /// NaN and the infinities become null.
  void addDouble(double value);
  void addDouble(std::string_view key, double value);

  /// Puts out the tree as it stands, without the containers that are still open.
  virtual void write() = 0;

 protected:
  /// The root is the value in `text`, or an empty object if that is not JSON.
  explicit JsonWriter(std::string_view text);

  std::string serialize(int maxDecimalPlaces, bool pretty) const;

 private:
  class Tree;

  std::unique_ptr<Tree> tree_;
};

/// Continues the JSON in a string; `write` replaces the string's content.
class JsonStringWriter final : public JsonWriter {
 public:
  /// `target` must outlive the writer. Digits beyond `maxDecimalPlaces` are cut off, unless it is
  /// negative. `pretty` indents by four.
  JsonStringWriter(std::string& target, int maxDecimalPlaces, bool pretty)
      : JsonWriter(target), target_(target), maxDecimalPlaces_(maxDecimalPlaces), pretty_(pretty) {}

  void write() override { target_ = serialize(maxDecimalPlaces_, pretty_); }

 private:
  std::string& target_;
  int maxDecimalPlaces_;
  bool pretty_;
};

}  // namespace velmora
