#include "host/http/posix/curlsession.h"

#include <openssl/crypto.h>

#include <condition_variable>
#include <new>
#include <utility>
#include <vector>

#include "core/utils/lifetime.h"
#include "core/utils/mutex.h"

namespace velmora::host {
namespace {

constexpr std::size_t kMaxIdleSessions = 4;
constexpr int kExitCheckMilliseconds = 50;

}  // namespace

struct CurlSession::Handles {
  Handles() {
    if (!multi || !easy) throw std::bad_alloc();
  }

  CurlOwner<CURLM, curl_multi_cleanup> multi{curl_multi_init()};
  CurlOwner<CURL, curl_easy_cleanup> easy{curl_easy_init()};
};

class CurlSession::Pool {
 public:
  Pool() {
    // Neither library is ever cleaned up: the host may be using it, and so may our own exit.
    if (OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) != 1 ||
        curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("libcurl cannot start");
    }
    idle_.reserve(kMaxIdleSessions);
  }

  std::unique_ptr<Handles> lend() {
    const std::lock_guard lock(mutex_);
    if (hasExitBegun()) throw std::runtime_error("the process is exiting");
    if (idle_.empty()) idle_.push_back(std::make_unique<Handles>());
    std::unique_ptr<Handles> handles = std::move(idle_.back());
    idle_.pop_back();
    ++loans_;
    return handles;
  }

  void takeBack(std::unique_ptr<Handles> handles) {
    const std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdleSessions) idle_.push_back(std::move(handles));
    handles.reset();
    --loans_;
    returned_.notify_all();
  }

  void awaitLoans() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [this] { return loans_ == 0; });
  }

 private:
  Mutex mutex_;  // Guards everything below.
  std::condition_variable_any returned_;
  std::vector<std::unique_ptr<Handles>> idle_;
  std::size_t loans_ = 0;
};

CurlSession::Pool& CurlSession::pool() {
  static Immortal<Pool> instance;
  // If the host started OpenSSL, that does clean up at exit. This action is made later and so runs
  // earlier: no request is inside OpenSSL by then.
  static const AtExit drain([] { instance->awaitLoans(); });
  return *instance;
}

CurlSession::CurlSession() : handles_(pool().lend()) {}

CurlSession::~CurlSession() {
  curl_easy_reset(easy());
  pool().takeBack(std::move(handles_));
}

CURLcode CurlSession::perform() {
  CURLM* const multi = handles_->multi.get();
  if (curl_multi_add_handle(multi, easy()) != CURLM_OK) return CURLE_FAILED_INIT;

  CURLcode result = CURLE_FAILED_INIT;
  for (int count = 0; curl_multi_perform(multi, &count) == CURLM_OK;) {
    if (const CURLMsg* done = curl_multi_info_read(multi, &count)) {
      result = done->data.result;
      break;
    }
    if (hasExitBegun()) {
      // Or libcurl would wait for a name look-up that is under way.
      curl_easy_setopt(easy(), CURLOPT_QUICK_EXIT, 1L);
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    if (curl_multi_poll(multi, nullptr, 0, kExitCheckMilliseconds, nullptr) != CURLM_OK) break;
  }
  curl_multi_remove_handle(multi, easy());
  return result;
}

int CurlSession::status() const {
  long status = 0;
  curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int>(status);
}

CURL* CurlSession::easy() const { return handles_->easy.get(); }

}  // namespace velmora::host
