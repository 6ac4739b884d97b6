#include "tests/support/standin/process.h"

#include "core/utils/platform.h"
#include "tests/support/environment.h"

namespace velmora::test {

// The script is told this process's id; child_ also kills it when this object goes.
StandInProcess::StandInProcess(const std::filesystem::path& folder)
    : child_(std::make_unique<ChildProcess>(VELMORA_PYTHON,
                                            Arguments{VELMORA_STANDIN_SCRIPT, folder, "--parent",
                                                      std::to_string(getCurrentProcessId())})) {}

void trustAuthority(const std::filesystem::path& certificate) {
  setEnvironmentVariable("SSL_CERT_FILE", certificate);
}

void setProxyVariable(const std::string& name, const std::string& value) {
  setEnvironmentVariable(name, value);
}

}  // namespace velmora::test
