#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the platform's cryptography does for `Crypt`. Each failure is logged where it happens.

namespace velmora::detail {

constexpr std::size_t kDigestSize = 32;
constexpr std::size_t kBlockSize = 16;

/// The platforms count bytes in 32 bits, one of them with a sign, and padding adds a block.
constexpr std::size_t kMaxCipherInput = 0x7fffffff - kBlockSize;

using Block = std::array<unsigned char, kBlockSize>;

/// The raw digest.
std::optional<std::string> sha256(std::string_view bytes);

/// AES-256-CBC with PKCS#7 padding, set up with one key for one direction. Costly to open and
/// cheap to use again. Not thread-safe.
class Cipher {
 public:
  enum class Direction { Encrypt, Decrypt };

  /// Null on failure.
  static std::unique_ptr<Cipher> open(std::string_view key, Direction direction);

  virtual ~Cipher() = default;

  /// Takes one whole message of at most `kMaxCipherInput` bytes. Empty on failure, which leaves
  /// the cipher fit for the next.
  virtual std::string apply(const Block& iv, std::string_view input) = 0;
};

}  // namespace velmora::detail
