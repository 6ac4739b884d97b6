/*
 * Times the bare work behind one stored event, as a yardstick for the library's own submission.
 * One event text, a preallocated file and a keyed cipher context are prepared before the timed
 * loop. Each iteration then parses the text, writes it out again, encrypts it and places the
 * result in the file with three positioned writes, which keeps the setup out of the measured rate.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "bench/benchmarks.h"
#include "core/utils/posix/descriptor.h"
#include "tests/support/tempdir.h"

namespace velmora::bench {
namespace {

constexpr std::size_t kEventSize = 1200;
constexpr off_t kFileSize = 10 << 20;
constexpr off_t kSelectorOffset = 8;
// The header covers bytes 16 to 79, so neither it nor the selector byte at 8 touches the records,
// which begin at 144.
constexpr off_t kHeaderOffset = 16;
constexpr std::size_t kHeaderSize = 64;
constexpr off_t kDataOffset = 144;

std::string makeEvent() {
  std::string event = R"({"project":"bench","data":{"event.type":"click")";
  // Fields 0 to 32 bring the text to 1225 bytes; the closing braces make it 1227, which the cipher
  // pads to 1232.
  for (int field = 0; event.size() < kEventSize; ++field) {
    event += R"(,"event.field_)" + std::to_string(field) + R"(":"some short value")";
  }
  return event + "}}";
}

}  // namespace

void floor(benchmark::State& state) {
  const std::string event = makeEvent();
  const test::TempDir folder;
  const UniqueDescriptor file(open((folder.path() / "part").c_str(), O_RDWR | O_CREAT, 0600));
  check(posix_fallocate(file.get(), 0, kFileSize));

  const std::array<unsigned char, 32> key{};
  const std::array<unsigned char, 16> iv{};
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(),
                                                                               EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex2(cipher.get(), EVP_aes_256_cbc(), key.data(), nullptr, nullptr);

  std::array<unsigned char, 2 * kEventSize> record{};
  // A failed or short write makes the comparison true, which `check` receives as 1 and turns into
  // an exception.
  const auto write = [&](std::size_t size, off_t offset) {
    check(pwrite(file.get(), record.data(), size, offset) != static_cast<ssize_t>(size));
  };

  off_t tail = kDataOffset;
  for (auto _ : state) {
    rapidjson::Document document;
    document.Parse(event.c_str());
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    document.Accept(writer);

    int body = 0;
    int padding = 0;
    // The null cipher and key keep those set before the loop, so each event pays for a fresh IV
    // but not for a new key schedule.
    EVP_EncryptInit_ex2(cipher.get(), nullptr, nullptr, iv.data(), nullptr);
    EVP_EncryptUpdate(cipher.get(), record.data(), &body,
                      reinterpret_cast<const unsigned char*>(text.GetString()),
                      static_cast<int>(text.GetSize()));
    EVP_EncryptFinal_ex(cipher.get(), record.data() + body, &padding);

    const int size = body + padding;
    // 8511 records of 1232 bytes fit; the next one starts over at 144, so the file never outgrows
    // its allocation.
    if (tail + size > kFileSize) tail = kDataOffset;
    write(size, tail);
    // Only size and position matter here: the header and the selector are filled with the first
    // bytes of the record.
    write(kHeaderSize, kHeaderOffset);
    write(1, kSelectorOffset);
    tail += size;
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace velmora::bench
