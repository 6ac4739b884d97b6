/*
 * Checks how a running instance drains the folders that ended processes left behind, and deletes
 * them once they are empty. A test first fills stores with `leave`, while nobody has them open.
 * `startBesideOthers` then locks those folders and starts the instance in "0", and `endProcess`
 * drops a lock, which turns that folder into an orphan. `change` moves the lines between their
 * states, and the result is read from the service, the remaining folders and the log.
 */
#include "ingest/main/orphaninstance.h"

#include <filesystem>
#include <map>

#include "tests/ingest/main/instancefixture.h"
#include "tests/support/tempdir.h"

namespace velmora {
namespace {

using enum PipelineKind;
using test::eventually;
using testing::ElementsAre;

/// The instance runs in the folder "0". Any other belongs to a live process until `endProcess`.
class OrphanTest : public test::InstanceFixture {
 protected:
  OrphanTest() {
    // Lets a batch that is not full go out soon: of the events 2 to 5 in one store, three fill a
    // batch and the fourth waits for this timer.
    config.event.batchInterval = std::chrono::milliseconds(5);
    // Keeps the instance's own meta events out, so the accepted events are those that a test left,
    // each with an id.
    config.event.metaEventEnabled = false;
  }

  void TearDown() override {
    // A request held at this gate would keep the instance from stopping, and the locks must go
    // before the base class removes the folders.
    otherGate.open();
    held_.clear();
    InstanceFixture::TearDown();
  }

  void startBesideOthers() {
    // Locks what is there before "0" is made, so "0" is the only free folder and the instance has
    // to take it rather than one of the orphans.
    for (const std::string& name : folders()) held_.try_emplace(name, layout / name);
    Filesystem::makeDirectories(layout / "0");
    start();
  }

  void endProcess(const std::string& folder) { held_.erase(folder); }

  void startAsOnlyProcess() {
    startBesideOthers();
    held_.clear();
  }

  std::vector<std::string> folders() const { return test::namesIn(layout.native()); }

  /// Gives their names in the order in which a search meets them.
  std::pair<std::string, std::string> makeTwoFolders() const {
    for (const char* name : {"1", "2"}) Filesystem::makeDirectories(layout / name);
    std::vector<std::string> names;
    Filesystem::listDirectory(layout, [&](const std::string& name) {
      names.push_back(name);
      return true;
    });
    return {names.at(0), names.at(1)};
  }

  [[nodiscard]] bool leavesOnly(const std::vector<std::string>& names) const {
    return eventually([&] { return folders() == names; });
  }

  [[nodiscard]] bool releases(const std::string& folder) const {
    // The probe holds the lock itself for a moment and drops it at the end of the expression.
    return eventually([&] { return LockedPath(layout / folder).isLocked(); });
  }

  test::Gate otherGate;

 private:
  std::map<std::string, LockedPath> held_;
};

TEST_F(OrphanTest, DrainsAndDeletesEveryFolderThatNobodyHolds) {
  leave("1", Meta, {1});
  leave("1", Auth, {2, 3, 4, 5});
  leave("1", Anon, {6});
  test::writeFile((layout / "1" / "desktop.ini").native(), "stray");
  leave("2", AuthInvalid, {7});
  leave("2", AnonInvalid, {8});
  leaveRecords("2", AnonInvalid, {"bad"});
  Filesystem::makeDirectories(layout / "3");
  leave("4", Anon, {9});
  // Folder "4" stays locked to the end, so it must survive and its event 9 must not be sent.
  startBesideOthers();
  for (const char* folder : {"1", "2", "3"}) endProcess(folder);
  change(kOn);

  EXPECT_TRUE(leavesOnly({"0", "4"}));
  EXPECT_TRUE(delivers({1, 2, 3, 4, 5, 6, 7, 8}));
  instance.reset();
  // `delivers` tolerates repeats, so the exact count is what shows that no event was sent twice.
  EXPECT_EQ(accepted().size(), 8);
  EXPECT_THAT(recordsIn("0", AnonInvalid), ElementsAre("bad"));
  for (const auto& event : service.accepted()) {
    const int id = event["data"]["id"];
    // Events 6 and 8 come from the two anonymous stores, and only they must lack this field.
    EXPECT_EQ(event["data"].contains("entity.kvr"), id != 6 && id != 8) << id;
  }
}

TEST_F(OrphanTest, HandsARefusedBatchToTheInstanceAndRestsWithIt) {
  // Without the short timer only the full batch {1, 2, 3} is posted, and event 4 stays in its
  // store.
  config.event.batchInterval = std::chrono::hours(1);
  leave("1", Auth, {1, 2, 3, 4});
  service.answerWith({403});
  startAsOnlyProcess();
  // `change` is no use here, since it waits for lines that stay on, and the 403 stops them.
  online = kOn;
  instance->updateState();

  ASSERT_TRUE(logs("Invalid API key will stop the workers"));
  EXPECT_TRUE(releases("1"));
  instance.reset();
  EXPECT_THAT(idsOf(eventsIn("0", Auth)), ElementsAre(1, 2, 3));
  EXPECT_THAT(idsOf(eventsIn("1", Auth)), ElementsAre(4));
}

TEST_F(OrphanTest, FollowsTheLinesAndGivesTheFolderUpWhileOffline) {
  leave("1", Auth, {1});
  leave("1", Anon, {2});
  startAsOnlyProcess();
  change(kOn, kSaveOnly);
  // Event 2 must be through before the line goes offline, while event 1 waits for the auth line.
  ASSERT_TRUE(logs("anon is empty"));

  change(kSaveOnly);
  ASSERT_TRUE(releases("1"));
  EXPECT_THAT(accepted(), ElementsAre(2));

  change(kOn);
  EXPECT_TRUE(leavesOnly({"0"}));
  EXPECT_THAT(accepted(), ElementsAre(2, 1));
}

TEST_F(OrphanTest, TouchesNothingWhileDisabled) {
  config.event.orphanInstanceEnabled = false;
  leave("1", Auth, {1});
  startAsOnlyProcess();
  change(kOn, kOff);
  ASSERT_TRUE(logs("Orphan instance is disabled", 2));
  EXPECT_THAT(idsOf(eventsIn("1", Auth)), ElementsAre(1));
}

TEST_F(OrphanTest, AnOptOutEndsTheWaitForAnAuthStore) {
  leave("1", Auth, {1});
  leave("1", AuthInvalid, {2});
  leave("2", Auth, {3});
  leave("2", Anon, {4});
  startBesideOthers();
  endProcess("1");
  change(kOn, kSaveOnly);
  ASSERT_TRUE(logs("name=orphan.auth_events.1"));
  // The search is still waiting at folder "1" for its auth store. The opt-out has to discard
  // events 1 and 2 there and then move on to "2", where 3 is discarded and 4 is sent.
  endProcess("2");

  change(kOn, kOff);
  EXPECT_TRUE(leavesOnly({"0"}));
  EXPECT_THAT(accepted(), ElementsAre(4));
}

TEST_F(OrphanTest, AnOptOutWhileOfflineReachesEveryFreeFolder) {
  for (const char* folder : {"1", "2"}) {
    leave(folder, Auth, {1});
    leave(folder, AuthInvalid, {2});
    leave(folder, Anon, {3});
  }
  startBesideOthers();
  endProcess("1");
  change(kOn, kSaveOnly);
  ASSERT_TRUE(logs("anon is empty"));
  change(kSaveOnly, kSaveOnly);
  ASSERT_TRUE(releases("1"));
  endProcess("2");

  change(kSaveOnly, kOff);
  // Two folders with an auth and an auth-invalid store each make four discards, though the
  // instance is offline and had given folder "1" up.
  EXPECT_TRUE(logs("Discard all events: reason=optout name=orphan", 4));
  change(kOn);
  EXPECT_TRUE(leavesOnly({"0"}));
  EXPECT_TRUE(delivers({3}));
  EXPECT_THAT(accepted(), testing::Each(3));
}

TEST_F(OrphanTest, KeepsAFolderWhoseStoreWillNotOpenAndGoesOnToTheNext) {
  const auto [first, second] = makeTwoFolders();
  leave(first, Auth, {1});
  leave(first, Anon, {2});
  leave(second, Anon, {3});
  const std::filesystem::path manifest = (eventsFolder(layout / first, Auth) / "manifest").native();
  const std::string content = test::readFile(manifest);
  // A directory in the manifest's place keeps the store from opening. The content is kept so that
  // the store can be repaired later, once the folder has been released.
  remove(manifest);
  create_directory(manifest);
  startAsOnlyProcess();
  change(kOn);

  EXPECT_TRUE(delivers({2, 3}));
  EXPECT_TRUE(leavesOnly({"0", first}));
  ASSERT_TRUE(releases(first));

  // Going offline and on again starts a new search, which finds the store repaired.
  change(kSaveOnly);
  remove(manifest);
  test::writeFile(manifest, content);
  change(kOn);
  EXPECT_TRUE(delivers({1}));
  EXPECT_TRUE(leavesOnly({"0"}));
}

TEST_F(OrphanTest, ALateReportOfAnEmptyStoreDoesNotCountForTheNextFolder) {
  // The folder met first is held back, so that the search after the pause takes it before the
  // earlier one, which is free again by then.
  const auto [next, earlier] = makeTwoFolders();
  leave(earlier, Meta, {1});
  leave(earlier, Anon, {2});
  // Seven events make more than one batch, so a stale report of an empty store would arrive while
  // this one still has events.
  leave(next, Anon, {3, 4, 5, 6, 7, 8, 9});
  service.setHandler([this](const Events& events) {
    if (idsOf(events) == Ids{1}) gate.pass();
    if (idsOf(events) == Ids{2}) otherGate.pass();
    return test::Answer{};
  });
  startBesideOthers();
  endProcess(earlier);
  change(kOn);
  ASSERT_TRUE(gate.reached() && otherGate.reached());

  // The pause waits for the meta request, so the report queues up behind the next search.
  change(kSaveOnly);
  change(kOn);
  otherGate.open();
  ASSERT_TRUE(logs("anon is empty"));
  endProcess(next);
  gate.open();

  EXPECT_TRUE(delivers({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(leavesOnly({"0"}));
}

}  // namespace
}  // namespace velmora
