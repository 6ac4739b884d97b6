#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypt/crypt.h"
#include "core/queue/disk_cqueue.h"
#include "ingest/event/manifest.h"
#include "ingest/main/instancefolder.h"
#include "service/deployment.h"
#include "tests/support/tempdir.h"
#include "tests/system/scenario.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr std::size_t kHeadersSize = 144;
constexpr std::size_t kLengthSize = 4;

/// A queue file, and one of the records that wait in it.
struct Target {
  void flipBit(std::size_t from, std::size_t size) {
    char& byte = (*bytes)[from + dice.below(size)];
    byte = static_cast<char>(byte ^ 1 << dice.below(8));
  }

  std::string noise(std::size_t size) {
    std::string text(size, '\0');
    std::ranges::generate(text, [&] { return static_cast<char>(dice.below(256)); });
    return text;
  }

  /// Changes the ciphertext as only rare luck would: to decrypt to the same text, but with `patch`
  /// in the place of as many bytes from `anchor` on.
  void forge(std::string_view anchor, const std::string& patch) {
    const Crypt crypt(deployment::kPassphrase);
    std::string text = crypt.decrypt(record);
    text.replace(text.find(anchor), patch.size(), patch);
    bytes->replace(recordAt(), record.size(), crypt.encrypt(text));
  }

  std::size_t recordAt() const { return bytes->find(record); }

  Dice& dice;
  /// Nothing once the file is deleted.
  std::optional<std::string> bytes;
  std::string record;
};

/// Which events a damage may cost. In a manifest, that is always all of its store.
enum class Cost { Nothing, Record, File };

struct Damage {
  const char* name;
  Cost cost;
  void (*inflict)(Target&);
  bool suitsManifest = true;
};

constexpr Damage kDamages[] = {
    {"a bit of the magic", Cost::File, [](Target& t) { t.flipBit(0, 8); }},
    {"the selector", Cost::File, [](Target& t) { (*t.bytes)[8] ^= 1; }},
    {"a low bit of a field in both headers", Cost::File,
     [](Target& t) {
       const std::size_t field = 8 * t.dice.below(8);
       for (const std::size_t header : {16, 80}) t.flipBit(header + field, 1);
     }},
    {"any bits of the headers", Cost::File,
     [](Target& t) {
       for (int count = 0; count < 4; ++count) t.flipBit(0, kHeadersSize);
     }},
    {"a bit of a length", Cost::File,
     [](Target& t) { t.flipBit(t.recordAt() - kLengthSize, t.dice.oneIn(2) ? 1 : kLengthSize); }},
    {"a bit of a record", Cost::Record,
     [](Target& t) { t.flipBit(t.recordAt(), t.record.size()); }},
    {"a stretch of noise or zeros", Cost::File,
     [](Target& t) {
       const std::size_t from = t.dice.below(t.bytes->size());
       const std::size_t size = 1 + t.dice.below(t.bytes->size() - from);
       t.bytes->replace(from, size, t.dice.oneIn(2) ? t.noise(size) : std::string(size, '\0'));
     }},
    {"cut", Cost::File, [](Target& t) { t.bytes->resize(t.dice.below(t.bytes->size())); }},
    {"grown", Cost::Nothing, [](Target& t) { *t.bytes += t.noise(1 + t.dice.below(kPartSize)); }},
    {"emptied", Cost::File, [](Target& t) { t.bytes->clear(); }},
    {"deleted", Cost::File, [](Target& t) { t.bytes.reset(); }},

    // A lenient reader takes these for JSON, but the service refuses any batch that holds one.
    {"decrypts to malformed UTF-8", Cost::Record,
     [](Target& t) { t.forge("project", "\xC3(\xFF"); }, false},
    {"decrypts to an object, a NUL and garbage", Cost::Record,
     [](Target& t) { t.forge("{", "{}\0"s); }, false},
    {"decrypts to a byte order mark and an object", Cost::Record,
     [](Target& t) { t.forge(R"({"pro)", "\xEF\xBB\xBF{\""); }, false},
};

/// None if the file is no part, or was damaged before.
std::vector<std::string> recordsIn(const fs::path& file) {
  // The engine's reader would delete what it finds invalid, and so clean up for the host.
  const TempDir scratch;
  writeFile(scratch.path() / "copy", readFile(file));
  try {
    const auto queue = QueueStorage::open(scratch.enginePath() / "copy", QueueStorage::kUnbounded);
    return queue ? queue->peek(queue->size()) : std::vector<std::string>();
  } catch (const FQDamageException&) {
    return {};
  }
}

class DamageTest : public Scenario {
 protected:
  /// Two hosts leave events behind: one in the folder of the next host, one in an orphan.
  void leaveEventsBehind(Dice& dice) {
    const auto run = [&] {
      Host host(configGuid);
      submit(host, dice, 3 * kBatchSize + dice.below(5 * kBatchSize));
    };
    run();
    const auto taken = acquireInstanceFolder(configGuid, true);
    run();
  }

  void damageEveryStore(const Damage& damage, Dice& dice) {
    for (const std::string& instance : namesIn(layoutFolder())) {
      for (const char* line : {"anon_events", "auth_events", "meta_events"}) {
        const fs::path store = layoutFolder() / instance / line;
        if (fs::exists(store)) damageStore(store, damage, dice);
      }
    }
  }

  void damageStore(const fs::path& store, const Damage& damage, Dice& dice) {
    // Parts that an earlier damage took off the list may lie beside these.
    std::vector<fs::path> parts;
    for (const std::string& name : recordsIn(store / Manifest::kFileName)) {
      if (!recordsIn(store / name).empty()) parts.push_back(store / name);
    }
    if (parts.empty()) return;

    // The newest part matters most, since later events would go there.
    fs::path file = dice.oneIn(3) ? dice.pick(parts) : parts.back();
    const bool inManifest = damage.suitsManifest && dice.oneIn(3);
    if (inManifest) file = store / Manifest::kFileName;
    Target target{dice, readFile(file), dice.pick(recordsIn(file))};

    if (inManifest && damage.cost != Cost::Nothing) {
      for (const fs::path& part : parts) writeOff(recordsIn(part));
    } else if (damage.cost != Cost::Nothing) {
      writeOff(damage.cost == Cost::File ? recordsIn(file) : std::vector{target.record});
    }

    damage.inflict(target);
    fs::remove(file);
    if (target.bytes) writeFile(file, *target.bytes);
    ++damagedFiles;
  }

  void writeOff(const std::vector<std::string>& records) {
    for (const std::string& record : records) {
      const auto event = nlohmann::json::parse(crypt.decrypt(record), nullptr, false);
      if (const auto id = idOf(event)) ledger.writeOff(*id);
    }
  }

  const Crypt crypt{deployment::kPassphrase};
  std::size_t damagedFiles = 0;
};

TEST_F(DamageTest, CostsNoEventsButThoseThatItHits) {
  play([&](Dice& dice) {
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(damage.name);
      leaveEventsBehind(dice);
      damageEveryStore(damage, dice);

      // Some events come before the stores are read, and some after.
      Host host(configGuid);
      submit(host, dice, 2 * kBatchSize);
      host.goOnline();
      ASSERT_TRUE(everythingArrives());
      ASSERT_TRUE(orphansAreDeleted());
      submit(host, dice, 2 * kBatchSize);
      ASSERT_TRUE(everythingArrives());
    }
  });
  std::cout << "damaged files=" << damagedFiles << '\n';
}

}  // namespace
}  // namespace velmora::test
