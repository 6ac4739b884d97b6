#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

namespace velmora::test {

struct ModuleCloser {
  void operator()(void* module) const;
};

/// A shared library that is loaded.
using Module = std::unique_ptr<void, ModuleCloser>;

using AnyFunction = void (*)();

/// Null on failure, as is the result of `findExport`.
Module loadModule(const std::filesystem::path& file);
AnyFunction findExport(const Module& module, const char* name);

std::size_t countThreads();

/// Whether a shared library hears of the end of the process only when the other threads are gone.
bool exitEndsThreadsFirst();

}  // namespace velmora::test
