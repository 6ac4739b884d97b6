#include "core/crypt/crypt.h"

#include <array>
#include <atomic>
#include <new>
#include <utility>

#include "core/crypt/cipher.h"
#include "core/logging/log.h"

namespace velmora {
namespace {

using detail::Cipher;

constexpr char kTag[] = "crypt";

/// Events that are already on disk can only be read with these bytes.
constexpr detail::Block kIv = {0x9d, 0x41, 0xe6, 0x2b, 0x70, 0xc8, 0x15, 0xfa,
                               0x53, 0xbe, 0x07, 0x8c, 0xd2, 0x69, 0x34, 0xaf};

constexpr std::size_t kCacheLineSize = 64;

/// A small number of the calling thread's own.
std::size_t threadNumber() {
  static constinit std::atomic<std::size_t> threads = 0;
  constinit thread_local std::size_t number = 0;
  if (number == 0) number = ++threads;
  return number;
}

}  // namespace

/// Ciphers kept open between calls. A thread tries the same slot first every time, so threads that
/// work side by side write to no common memory.
class Crypt::CipherPool {
 public:
  CipherPool(std::string key, Cipher::Direction direction)
      : key_(std::move(key)), direction_(direction) {}

  std::string apply(std::string_view input) {
    if (input.size() > detail::kMaxCipherInput) {
      VELMORA_LOG(Error, kTag) << "**** input is too long: " << input.size();
      return {};
    }

    const std::size_t first = threadNumber();
    for (std::size_t step = 0; step < slots_.size(); ++step) {
      Slot& slot = slots_[(first + step) % slots_.size()];
      if (slot.taken.exchange(true, std::memory_order_acquire)) continue;
      std::string output = applyWith(slot.cipher, input);
      slot.taken.store(false, std::memory_order_release);
      return output;
    }
    std::unique_ptr<Cipher> spare;
    return applyWith(spare, input);
  }

 private:
  struct alignas(kCacheLineSize) Slot {
    /// Whoever sets it has the cipher to itself.
    std::atomic<bool> taken = false;
    std::unique_ptr<Cipher> cipher;
  };

  std::string applyWith(std::unique_ptr<Cipher>& cipher, std::string_view input) const noexcept {
    try {
      if (!cipher) cipher = Cipher::open(key_, direction_);
      if (cipher) return cipher->apply(kIv, input);
    } catch (const std::bad_alloc&) {
      VELMORA_LOG(Error, kTag) << "**** memory allocation failed";
    }
    return {};
  }

  const std::string key_;
  const Cipher::Direction direction_;
  std::array<Slot, 16> slots_;
};

Crypt::Crypt(std::string_view passphrase) {
  const std::string key = detail::sha256(passphrase).value_or(std::string(passphrase));
  encryptors_ = std::make_unique<CipherPool>(key, Cipher::Direction::Encrypt);
  decryptors_ = std::make_unique<CipherPool>(key, Cipher::Direction::Decrypt);
}

Crypt::~Crypt() = default;

std::string Crypt::encrypt(std::string_view plainText) const {
  return encryptors_->apply(plainText);
}

std::string Crypt::decrypt(std::string_view cipherText) const {
  return cipherText.empty() ? std::string() : decryptors_->apply(cipherText);
}

}  // namespace velmora
