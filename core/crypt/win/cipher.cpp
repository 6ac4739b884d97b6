/*
 * Computes SHA-256 digests and runs AES in CBC mode through Windows CNG. `Cipher::open` prepares
 * an algorithm and a key once, and the cipher it returns keeps both, so `apply` needs only a
 * vector and the input. The handles sit in smart pointers, so early returns close them. The status
 * of a call that does the work goes through `succeeded`, which logs a failure, and the caller then
 * gives an empty value.
 */
#include "core/crypt/cipher.h"

#include <windows.h>

#include <bcrypt.h>

#include <utility>

#include "core/logging/log.h"

namespace velmora::detail {
namespace {

constexpr char kTag[] = "crypt";

bool succeeded(NTSTATUS status, const char* function, const SourceSite& site) {
  if (BCRYPT_SUCCESS(status)) return true;
  VELMORA_LOG_AT(LogLevel::Error, kTag, site)
      << "**** Error 0x" << std::hex << static_cast<ULONG>(status) << " returned by " << function;
  return false;
}

// A macro, so that `VELMORA_HERE` and the logged name are those of the call and not of
// `succeeded`.
#define CHECKED(function, ...) succeeded(function(__VA_ARGS__), #function, VELMORA_HERE)

/// CNG declares even the buffers that it only reads as writable.
PUCHAR bufferOf(const void* bytes) { return static_cast<PUCHAR>(const_cast<void*>(bytes)); }

// CNG counts in 32 bits. `CipherPool::apply` refuses input above `kMaxCipherInput` before a cipher
// gets it.
ULONG sizeOf(std::string_view bytes) { return static_cast<ULONG>(bytes.size()); }

struct AlgorithmCloser {
  void operator()(BCRYPT_ALG_HANDLE handle) const { BCryptCloseAlgorithmProvider(handle, 0); }
};
using Algorithm = std::unique_ptr<void, AlgorithmCloser>;

struct HashDestroyer {
  void operator()(BCRYPT_HASH_HANDLE handle) const { BCryptDestroyHash(handle); }
};
using Hash = std::unique_ptr<void, HashDestroyer>;

struct KeyDestroyer {
  void operator()(BCRYPT_KEY_HANDLE handle) const { CHECKED(BCryptDestroyKey, handle); }
};
using Key = std::unique_ptr<void, KeyDestroyer>;

Algorithm openAlgorithm(const wchar_t* name) {
  BCRYPT_ALG_HANDLE handle = nullptr;
  if (!CHECKED(BCryptOpenAlgorithmProvider, &handle, name, nullptr, 0)) return nullptr;
  return Algorithm(handle);
}

class CngCipher : public Cipher {
 public:
  CngCipher(Algorithm algorithm, Key key, Direction direction)
      : algorithm_(std::move(algorithm)), key_(std::move(key)), direction_(direction) {}

  std::string apply(const Block& iv, std::string_view input) override {
    const bool encrypts = direction_ == Direction::Encrypt;
    Block chain = iv;  // The call writes to it.
    // Padding adds 1 to 16 bytes, so one more block is enough: 20 bytes become 32 in a buffer of
    // 36, and 32 become 48 in one of 48.
    std::string output(input.size() + kBlockSize, '\0');
    ULONG size = 0;
    // Not through `CHECKED`, which would log the whole conditional as the function's name.
    const NTSTATUS status = (encrypts ? BCryptEncrypt : BCryptDecrypt)(
        key_.get(), bufferOf(input.data()), sizeOf(input), nullptr, chain.data(), kBlockSize,
        bufferOf(output.data()), sizeOf(output), &size, BCRYPT_BLOCK_PADDING);
    if (!succeeded(status, encrypts ? "BCryptEncrypt" : "BCryptDecrypt", VELMORA_HERE)) return {};
    output.resize(size);
    return output;
  }

 private:
  Algorithm algorithm_;  // Must outlive the key.
  Key key_;
  Direction direction_;
};

}  // namespace

std::optional<std::string> sha256(std::string_view bytes) {
  const Algorithm algorithm = openAlgorithm(BCRYPT_SHA256_ALGORITHM);
  BCRYPT_HASH_HANDLE handle = nullptr;
  if (!algorithm ||
      !CHECKED(BCryptCreateHash, algorithm.get(), &handle, nullptr, 0, nullptr, 0, 0)) {
    return std::nullopt;
  }
  // Declared after `algorithm`, so the hash is destroyed before its provider is closed.
  const Hash hash(handle);

  std::string digest(kDigestSize, '\0');
  if (!CHECKED(BCryptHashData, handle, bufferOf(bytes.data()), sizeOf(bytes), 0) ||
      !CHECKED(BCryptFinishHash, handle, bufferOf(digest.data()), sizeOf(digest), 0)) {
    return std::nullopt;
  }
  return digest;
}

std::unique_ptr<Cipher> Cipher::open(std::string_view key, Direction direction) {
  Algorithm algorithm = openAlgorithm(BCRYPT_AES_ALGORITHM);
  BCRYPT_KEY_HANDLE handle = nullptr;
  // The mode must be set before the key is generated, because the key takes it over from the
  // provider. `sizeof` counts the wide literal in bytes, terminator included.
  if (!algorithm ||
      !CHECKED(BCryptSetProperty, algorithm.get(), BCRYPT_CHAINING_MODE,
               bufferOf(BCRYPT_CHAIN_MODE_CBC), sizeof BCRYPT_CHAIN_MODE_CBC, 0) ||
      !CHECKED(BCryptGenerateSymmetricKey, algorithm.get(), &handle, nullptr, 0,
               bufferOf(key.data()), sizeOf(key), 0)) {
    return nullptr;
  }
  return std::make_unique<CngCipher>(std::move(algorithm), Key(handle), direction);
}

}  // namespace velmora::detail
