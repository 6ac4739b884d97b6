/*
 * Replaces the program's global new and delete with malloc and free, so that a test can have large
 * blocks refused.
 */
#include "tests/host/http/allocationlimit.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, as the constructors of other globals may already allocate.
constinit std::atomic<std::size_t> limit = SIZE_MAX;

}  // namespace

velmora::test::AllocationLimit::AllocationLimit(std::size_t bytes) { limit = bytes; }

velmora::test::AllocationLimit::~AllocationLimit() { limit = SIZE_MAX; }

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
  return size <= limit ? std::malloc(size) : nullptr;
}

void* operator new(std::size_t size) {
  // Goes through the nothrow form, so both obey the same limit.
  if (void* block = operator new(size, std::nothrow)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }

void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
