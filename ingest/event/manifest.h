#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/filesystem/path.h"
#include "core/queue/disk_cqueue.h"

namespace velmora {

/// The name of a part file. Always a GUID, so it cannot lead out of the store's folder.
struct PartName {
  std::string text;
};

/// The list of a store's part files, oldest first, in the file "manifest" of its folder.
///
/// The names are read once and kept, so a file that is damaged later is simply written anew. Not
/// thread-safe.
class Manifest {
 public:
  static constexpr char kFileName[] = "manifest";

  explicit Manifest(const Path& folder) : path_(folder / kFileName) {}

  /// Reads the file, and gives whether there is a usable one. Writes nothing. Throws `FQException`
  /// if the file is there but cannot be opened.
  bool load();

  /// Writes the file anew, with the names known here. Throws `FQException`.
  void create();

  /// Closes the file and forgets the names.
  void close();

  bool isOpen() const { return file_.has_value(); }

  /// False if someone has deleted the file.
  bool exists() const { return path_.exists(); }

  /// The records of the file, whether they name a part or not.
  std::uint64_t numRecords() const { return records_.size(); }

  std::vector<PartName> names() const;

  /// Lists a new name last. Requires `isOpen()`. Throws `FQException`, and then lists nothing.
  PartName addName();

  /// Strikes the first name, whose file has been deleted. If the disk refuses, a later call makes
  /// up for it: until then the name stands for a missing part, which does no harm.
  void dropFirstName();

 private:
  /// Removes the records in front of the first name. False if the file has to be written anew.
  bool popUnlisted();

  Path path_;
  std::optional<QueueStorage> file_;
  /// One for each record of the file; nothing for one that names no part, or no longer does.
  std::deque<std::optional<PartName>> records_;
};

}  // namespace velmora
