/*
 * Builds a RapidJSON tree behind `JsonWriter` and turns it into text. The root comes from the
 * given text, and a started container waits on the stack `open_` until its end call attaches it to
 * its parent. Additions go through `place()`, which picks the innermost open container or else the
 * root. `serialize` reads the root alone and changes nothing, so it can be called again while the
 * tree grows.
 */
#include "core/json/writer.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "core/json/limits.h"
#include "core/json/output.h"
#include "core/json/reader.h"

namespace velmora {
namespace {

using rapidjson::UTF8;
using Pool = rapidjson::MemoryPoolAllocator<detail::JsonAllocator>;
using Document = rapidjson::GenericDocument<UTF8<>, Pool, detail::JsonAllocator>;
using Value = Document::ValueType;
using PrettyWriter =
    rapidjson::PrettyWriter<detail::StringOutput, UTF8<>, UTF8<>, detail::JsonAllocator>;

// By default RapidJSON's writer rejects a number that is not finite and stops there, which would
// cut the text short.
Value number(double value) { return std::isfinite(value) ? Value(value) : Value(); }

template <typename Writer>
std::string writeWith(const Value& root, int maxDecimalPlaces) {
  detail::StringOutput output;
  Writer writer(output);
  // RapidJSON needs room for the one digit that marks a number as a double.
  if (maxDecimalPlaces >= 0) writer.SetMaxDecimalPlaces(std::max(maxDecimalPlaces, 1));
  root.Accept(writer);
  return std::move(output.text);
}

}  // namespace

class JsonWriter::Tree {
 public:
  explicit Tree(std::string_view text) {
    // `Populate` replaces the value only if `read` returns true, so this object stays the root
    // when the text is rejected.
    document_.SetObject();
    if (text.empty()) return;
    auto read = [text](Document& handler) {
      rapidjson::MemoryStream stream(text.data(), text.size());
      return !detail::readJson(stream, handler, kMaxJsonDepth).IsError();
    };
    document_.Populate(read);
  }

  const Value& root() const { return document_; }

  Value string(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // An empty view may hold a null pointer, so its data is not handed on. Other text is copied
    // into the pool and need not outlive the call.
    if (text.empty()) return Value(rapidjson::kStringType);
    return {text.data(), static_cast<rapidjson::SizeType>(text.size()), document_.GetAllocator()};
  }

  // A root read from a text such as `5` is neither array nor object, so both forms of `add` drop
  // what they are given.
  void add(Value value) {
    if (place().IsArray()) place().PushBack(value, document_.GetAllocator());
  }

  void add(std::string_view key, Value value) {
    if (place().IsObject()) place().AddMember(string(key), value, document_.GetAllocator());
  }

  void open(std::string_view key, rapidjson::Type type) {
    open_.push_back({Value(type), std::string(key)});
  }

  void close(bool keep) {
    if (open_.empty()) return;
    ObjectWrapper closed = std::move(open_.back());
    // Popped before `add`, so that `place()` gives the parent: startArray("a"), addInt(1) and
    // endArray() on an empty root give {"a":[1]}.
    open_.pop_back();
    if (!keep) return;
    if (closed.name.empty()) {
      add(std::move(closed.value));
    } else {
      add(closed.name, std::move(closed.value));
    }
  }

 private:
  /// A container that has not been attached to its parent yet.
  struct ObjectWrapper {
    Value value;
    std::string name;
  };

  Value& place() { return open_.empty() ? document_ : open_.back().value; }

  // Owns the pool that the values in `open_` use, so it is declared first and destroyed last.
  Document document_;
  std::deque<ObjectWrapper> open_;
};

JsonWriter::JsonWriter(std::string_view text) : tree_(std::make_unique<Tree>(text)) {}

// Defined here, where `Tree` is complete, as `unique_ptr` needs for deleting it.
JsonWriter::~JsonWriter() = default;

void JsonWriter::startObject(std::string_view key) { tree_->open(key, rapidjson::kObjectType); }
void JsonWriter::startArray(std::string_view key) { tree_->open(key, rapidjson::kArrayType); }
void JsonWriter::endObject(bool keep) { tree_->close(keep); }
void JsonWriter::endArray(bool keep) { tree_->close(keep); }

void JsonWriter::addString(std::string_view value) { tree_->add(tree_->string(value)); }
void JsonWriter::addBool(bool value) { tree_->add(Value(value)); }
void JsonWriter::addInt(std::int64_t value) { tree_->add(Value(value)); }
void JsonWriter::addUint(std::uint64_t value) { tree_->add(Value(value)); }
void JsonWriter::addDouble(double value) { tree_->add(number(value)); }

void JsonWriter::addString(std::string_view key, std::string_view value) {
  tree_->add(key, tree_->string(value));
}

void JsonWriter::addBool(std::string_view key, bool value) { tree_->add(key, Value(value)); }
void JsonWriter::addInt(std::string_view key, std::int64_t value) { tree_->add(key, Value(value)); }
void JsonWriter::addUint(std::string_view key, std::uint64_t value) {
  tree_->add(key, Value(value));
}
void JsonWriter::addDouble(std::string_view key, double value) { tree_->add(key, number(value)); }

std::string JsonWriter::serialize(int maxDecimalPlaces, bool pretty) const {
  return pretty ? writeWith<PrettyWriter>(tree_->root(), maxDecimalPlaces)
                : writeWith<detail::CompactWriter>(tree_->root(), maxDecimalPlaces);
}

}  // namespace velmora
