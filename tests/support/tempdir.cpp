/*
 * Gives a test a scratch folder with a random name, which the destructor deletes, and small
 * helpers to read, write, age, list and patch files. Contents pass in binary mode, so Windows does
 * not translate line ends. The two writers throw when a write fails, whereas the reader does not.
 */
#include "tests/support/tempdir.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/utils/guid.h"

namespace velmora::test {

// The name is short because folders nest, and Windows paths end at 260 characters.
TempDir::TempDir()
    : path_(std::filesystem::temp_directory_path() / ("velmora-" + generateGuid().substr(0, 8))) {
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error code keeps `remove_all` from throwing out of a destructor, for instance over a file
  // that is still open.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::filesystem::path& file) {
  std::ostringstream bytes;
  bytes << std::ifstream(file, std::ios::binary).rdbuf();
  return bytes.str();
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary);
  // This also throws at once if the file could not be opened, as the failure bit is then already
  // set.
  out.exceptions(std::ios::failbit | std::ios::badbit);
  out << bytes << std::flush;
}

void setFileAge(const std::filesystem::path& file, std::chrono::seconds age) {
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - age);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(Path(entry.path().native()).getFileName());
  }
  std::ranges::sort(names);
  return names;
}

void patchFile(const std::filesystem::path& file, std::uint64_t offset, std::string_view bytes) {
  // Without `in`, opening would empty the file.
  std::ofstream out(file, std::ios::binary | std::ios::in);
  out.exceptions(std::ios::failbit | std::ios::badbit);
  out.seekp(static_cast<std::streamoff>(offset)) << bytes << std::flush;
}

}  // namespace velmora::test
