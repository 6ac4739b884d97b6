#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velmora {

/// Keeps events unreadable on disk. Files written earlier depend on every detail, so none may
/// change: the key is a pass phrase's SHA-256, the mode AES-256-CBC, the padding PKCS#7, and the
/// initialisation vector a constant.
///
/// Thread-safe, and no caller waits for another. A failure is logged and gives an empty result.
class Crypt {
 public:
  explicit Crypt(std::string_view passphrase);
  ~Crypt();

  Crypt(const Crypt&) = delete;
  Crypt& operator=(const Crypt&) = delete;

  /// Raw bytes, 1 to 16 more than `plainText` has.
  [[nodiscard]] std::string encrypt(std::string_view plainText) const;

  /// Nothing authenticates the bytes: damage or another pass phrase may give garbage as well as a
  /// failure.
  [[nodiscard]] std::string decrypt(std::string_view cipherText) const;

 private:
  class CipherPool;

  std::unique_ptr<CipherPool> encryptors_;
  std::unique_ptr<CipherPool> decryptors_;
};

}  // namespace velmora
