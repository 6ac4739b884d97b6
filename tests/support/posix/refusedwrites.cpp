#include "tests/support/refusedwrites.h"

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

namespace velmora::test {

bool RefusedWrites::isPossible() { return true; }

std::uint64_t RefusedWrites::limitFileSize(std::uint64_t size) {
  // The signal would end the process; without it the write just fails.
  std::signal(SIGXFSZ, SIG_IGN);

  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const std::uint64_t previous = std::exchange(limit.rlim_cur, size);
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::system_error(errno, std::generic_category());
  return previous;
}

}  // namespace velmora::test
