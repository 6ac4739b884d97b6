#include "ingest/main/gzip.h"

#define ZLIB_CONST
#include <zlib.h>

#include <stdexcept>

#include "core/utils/scopeexit.h"

namespace velmora {
namespace {

constexpr std::size_t kMaxSize = 2'000'000'000;
constexpr int kGzipWindowBits = MAX_WBITS + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

std::string gzipCompress(std::string_view data) {
  if (data.size() > kMaxSize) {
    throw std::runtime_error("size may use more memory than intended when decompressing");
  }

  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflate init failed");
  }
  const ScopeExit end([&] { deflateEnd(&stream); });
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());

  const auto chunk = static_cast<uInt>(data.size() / 2 + 1024);
  std::string compressed;
  int result = Z_OK;
  while (result == Z_OK) {
    compressed.resize(stream.total_out + chunk);
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data() + stream.total_out);
    stream.avail_out = chunk;
    result = deflate(&stream, Z_FINISH);
  }
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  compressed.resize(stream.total_out);
  return compressed;
}

}  // namespace velmora
