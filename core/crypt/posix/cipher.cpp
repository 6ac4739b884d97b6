#include "core/crypt/cipher.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <utility>

#include "core/logging/log.h"

namespace velmora::detail {
namespace {

constexpr char kTag[] = "crypt";

/// Events are still encrypted by our exit handlers, so OpenSSL is told not to clean itself up at
/// exit. A host that used it first has decided otherwise: after the clean-up this is false, and
/// nothing of OpenSSL may be touched.
bool isOpenSslUsable() { return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1; }

bool requireOpenSsl() {
  if (isOpenSslUsable()) return true;
  VELMORA_LOG(Error, kTag) << "**** OpenSSL is not available";
  return false;
}

/// The thread's error queue is the host's too: what we add to it is taken off again.
class ErrorQueueGuard {
 public:
  ErrorQueueGuard() { ERR_set_mark(); }
  ~ErrorQueueGuard() { ERR_pop_to_mark(); }

  ErrorQueueGuard(const ErrorQueueGuard&) = delete;
  ErrorQueueGuard& operator=(const ErrorQueueGuard&) = delete;
};

bool succeeded(bool result, const char* function, const SourceSite& site) {
  if (!result) {
    VELMORA_LOG_AT(LogLevel::Error, kTag, site)
        << "**** Error 0x" << std::hex << ERR_peek_last_error() << " returned by " << function;
  }
  return result;
}

#define CHECKED(function, ...) succeeded(function(__VA_ARGS__) == 1, #function, VELMORA_HERE)

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

struct ContextFreer {
  void operator()(EVP_CIPHER_CTX* context) const {
    if (isOpenSslUsable()) EVP_CIPHER_CTX_free(context);
  }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFreer>;

class OpenSslCipher : public Cipher {
 public:
  explicit OpenSslCipher(Context context) : context_(std::move(context)) {}

  std::string apply(const Block& iv, std::string_view input) override {
    if (!requireOpenSsl()) return {};
    const ErrorQueueGuard guard;

    constexpr int kSameDirection = -1;
    std::string output(input.size() + kBlockSize, '\0');
    int body = 0;
    int tail = 0;
    // Given only a vector, the context keeps its algorithm and its expanded key.
    if (!CHECKED(EVP_CipherInit_ex2, context_.get(), nullptr, nullptr, iv.data(), kSameDirection,
                 nullptr) ||
        !CHECKED(EVP_CipherUpdate, context_.get(), bytesOf(output), &body, bytesOf(input),
                 static_cast<int>(input.size())) ||
        !CHECKED(EVP_CipherFinal_ex, context_.get(), bytesOf(output) + body, &tail)) {
      return {};
    }
    output.resize(body + tail);
    return output;
  }

 private:
  Context context_;
};

}  // namespace

std::optional<std::string> sha256(std::string_view bytes) {
  if (!requireOpenSsl()) return std::nullopt;
  const ErrorQueueGuard guard;

  std::string digest(kDigestSize, '\0');
  if (!CHECKED(EVP_Digest, bytes.data(), bytes.size(), bytesOf(digest), nullptr, EVP_sha256(),
               nullptr)) {
    return std::nullopt;
  }
  return digest;
}

std::unique_ptr<Cipher> Cipher::open(std::string_view key, Direction direction) {
  if (key.size() != kDigestSize) {
    VELMORA_LOG(Error, kTag) << "**** key has the wrong length";
    return nullptr;
  }
  if (!requireOpenSsl()) return nullptr;
  const ErrorQueueGuard guard;

  static const EVP_CIPHER* const algorithm = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
  Context context(EVP_CIPHER_CTX_new());
  if (!succeeded(algorithm != nullptr, "EVP_CIPHER_fetch", VELMORA_HERE) ||
      !succeeded(context != nullptr, "EVP_CIPHER_CTX_new", VELMORA_HERE) ||
      !CHECKED(EVP_CipherInit_ex2, context.get(), algorithm, bytesOf(key), nullptr,
               direction == Direction::Encrypt, nullptr)) {
    return nullptr;
  }
  return std::make_unique<OpenSslCipher>(std::move(context));
}

}  // namespace velmora::detail
