#pragma once

#include <rapidjson/writer.h>

#include <string>

#include "core/json/reader.h"

// RapidJSON's writers over a string. Private to this folder.

namespace velmora::detail {

struct StringOutput {
  using Ch = char;

  void Put(char c) { text.push_back(c); }
  void Flush() {}

  std::string text;
};

using CompactWriter =
    rapidjson::Writer<StringOutput, rapidjson::UTF8<>, rapidjson::UTF8<>, JsonAllocator>;

}  // namespace velmora::detail
