#include "tests/support/standin/process.h"

#include <windows.h>

#include <wincrypt.h>

#include <stdexcept>
#include <vector>

#include "core/utils/platform.h"
#include "core/utils/unicode.h"
#include "core/utils/win/handle.h"
#include "tests/support/environment.h"
#include "tests/support/tempdir.h"

namespace velmora::test {
namespace {

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(std::string("the stand-in needs ") + what);
}

template <typename Function>
Function* findFunction(const wchar_t* module, const char* name) {
  const auto address = GetProcAddress(LoadLibraryW(module), name);
  require(address != nullptr, name);
  return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(address));
}

/// What `scripts/wine.sh` tells the programs that it runs.
struct OwnWine {
  OwnWine() {
    findFunction<void()>(L"ntdll.dll", "wine_get_version");
    require(!prefix.empty() && !unixProcessId.empty(), "scripts/wine.sh");
  }

  std::string prefix = getEnvironmentVariable("WINEPREFIX").value_or("");
  std::string unixProcessId = getEnvironmentVariable("VELMORA_WINE_PID").value_or("");
};

std::string toUnixPath(const std::filesystem::path& path) {
  const auto convert =
      findFunction<char*(const wchar_t*)>(L"kernel32.dll", "wine_get_unix_file_name");
  const auto release = [](char* text) { HeapFree(GetProcessHeap(), 0, text); };
  const std::unique_ptr<char, decltype(release)> text(convert(path.c_str()));
  require(text != nullptr, "a folder that Unix can reach");
  return text.get();
}

/// Before its first use of a certificate store, each program copies the machine's authorities into
/// the prefix under a semaphore, and one that ends meanwhile blocks all others for good. If the
/// semaphore is there already they skip the copy, which no test needs; this one never runs out.
void skipImportOfAuthorities() {
  constexpr LONG kPlenty = 1 << 20;
  static const UniqueHandle semaphore(
      CreateSemaphoreW(nullptr, kPlenty, kPlenty, L"crypt32_root_semaphore"));
}

}  // namespace

StandInProcess::StandInProcess(const std::filesystem::path& folder) {
  const OwnWine wine;
  // The prefix has one certificate store for all tests, so they share one authority as well: it is
  // added once and never removed under another test's feet.
  const Arguments words = {VELMORA_PYTHON, VELMORA_STANDIN_SCRIPT, toUnixPath(folder),
                           "--parent=" + wine.unixProcessId,
                           "--authority=" + wine.prefix + "/standin-root"};
  std::wstring commandLine;
  for (const std::string& word : words) commandLine += L'"' + toWide(word) + L"\" ";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION none{};
  require(CreateProcessW(toWide("\\\\?\\unix" VELMORA_PYTHON).c_str(), commandLine.data(), nullptr,
                         nullptr, FALSE, 0, nullptr, nullptr, &startup, &none),
          VELMORA_PYTHON);
}

void trustAuthority(const std::filesystem::path& certificate) {
  const OwnWine wine;
  skipImportOfAuthorities();
  const std::string pem = readFile(certificate);
  std::vector<BYTE> encoded(pem.size());
  auto size = static_cast<DWORD>(encoded.size());
  require(CryptStringToBinaryA(pem.c_str(), 0, CRYPT_STRING_BASE64HEADER, encoded.data(), &size,
                               nullptr, nullptr),
          "a certificate");

  const auto close = [](HCERTSTORE store) { CertCloseStore(store, 0); };
  const std::unique_ptr<void, decltype(close)> store(CertOpenSystemStoreW(0, L"Root"));
  require(store && CertAddEncodedCertificateToStore(store.get(), X509_ASN_ENCODING, encoded.data(),
                                                    size, CERT_STORE_ADD_USE_EXISTING, nullptr),
          "the prefix's root store");
}

void setProxyVariable(const std::string& name, const std::string& value) {
  setEnvironmentVariable(name, value);
  // Wine's WinINet reads the copy of the environment that another C runtime than ours keeps.
  findFunction<int(const wchar_t*)>(L"ucrtbase.dll",
                                    "_wputenv")(toWide(name + "=" + value).c_str());
}

}  // namespace velmora::test
