#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// `data` in the gzip format. Throws `std::runtime_error` beyond 2,000,000,000 bytes, or if the
/// compressor fails.
std::string gzipCompress(std::string_view data);

}  // namespace velmora
