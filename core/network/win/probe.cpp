#include "core/network/probe.h"

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace velmora {
namespace {

struct LibraryFreer {
  void operator()(HMODULE library) const { FreeLibrary(library); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryFreer>;

/// By its full path, so that a file of the same name beside the host or in its working folder is
/// never run. The search flag that says the same needs an update on Windows 7.
Library loadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L'\\' + name;
  return Library(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace

NetworkState probeNetwork() {
  const Library library = loadSystemLibrary(L"sensapi.dll");
  if (!library) return NetworkState::Online;

  const auto entry = reinterpret_cast<void (*)()>(GetProcAddress(library.get(), "IsNetworkAlive"));
  if (!entry) return NetworkState::Online;

  const auto isNetworkAlive = reinterpret_cast<BOOL(WINAPI*)(DWORD*)>(entry);
  DWORD flags = 1;
  return isNetworkAlive(&flags) ? NetworkState::Online : NetworkState::Offline;
}

}  // namespace velmora
