#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/childprocess.h"

namespace velmora::test {

/// Starts the stand-in's script in `folder`. It ends with that folder or with this process, at
/// the latest.
///
/// A Windows program must have been started by `scripts/wine.sh`; anywhere else this throws, and
/// so does `trustAuthority`, which must never reach a real user's certificates.
class StandInProcess {
 public:
  explicit StandInProcess(const std::filesystem::path& folder);

 private:
  /// Null under Wine, which gives no handle to a Unix program.
  std::unique_ptr<ChildProcess> child_;
};

/// Makes the HTTP client of this process and of its children trust the authority in a PEM file.
void trustAuthority(const std::filesystem::path& certificate);

/// `setEnvironmentVariable` for a variable that the platform's HTTP client reads.
void setProxyVariable(const std::string& name, const std::string& value);

}  // namespace velmora::test
