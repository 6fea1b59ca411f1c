/*
 * Checks how the device identifier is made, kept and recovered. It lives in a user defaults
 * record, in a keychain copy and in numbered pasteboard slots shared by the applications of one
 * machine. Most tests plant some of these by hand, ask for the value and look at what was written
 * back to the others. The value is also cached for the run, so a test about a later run must call
 * restart first.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "platform/ui/NamedPasteboard.h"
#include "shell/statistics/Quorvin_OpenUDID.h"
#include "tests/support/TestEnvironment.h"

namespace {

using nlohmann::json;
using U = Quorvin_OpenUDID;

std::string slot(int n) { return U::kSlotPrefix + std::to_string(n); }

void putSlot(int n, const json& record) {
  auto board = platform::NamedPasteboard::withName(slot(n), true);
  // Without this the slot would be forgotten with the process and not act as one left by another
  // application.
  board->setPersistent(true);
  U::_setDict(record, *board);
}

json slotRecord(int n) {
  // Looks without creating. A missing slot gives a null json, and indexing that by key gives null
  // again, so a comparison fails instead of crashing.
  auto board = platform::NamedPasteboard::withName(slot(n), false);
  return board ? U::_getDictFromPasteboard(*board) : json();
}

// Another run of the application: the run's copy and every loaded file are forgotten.
void restart() {
  platform::UserDefaults::resetAll();
  platform::Keychain::resetShared();
  platform::resetAllSingletons();
}

constexpr const char* kA = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
constexpr const char* kB = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

TEST(DeviceIdentifier, TheFirstRunMakesOneAndKeepsItInEveryPlace) {
  std::optional<platform::Error> error;
  const std::string udid = U::valueWithError(&error);
  EXPECT_TRUE(std::regex_match(udid, std::regex("[0-9a-f]{40}"))) << udid;
  // The error is filled in on success too, with code 0; its message tells which way the value was
  // found.
  EXPECT_EQ(error->code, 0);
  EXPECT_EQ(error->message, "OpenUDID succesfully retrieved");
  EXPECT_EQ(platform::UserDefaults::standard().object("OpenUDID")["OpenUDID"], udid);
  EXPECT_EQ(platform::UserDefaults::standard().object("OpenUDID")["OpenUDID_slot"], slot(0));
  EXPECT_EQ(slotRecord(0)["OpenUDID"], udid);
  EXPECT_EQ(U::getUDIDFromKeyChain(), udid);

  EXPECT_EQ(U::valueWithError(&error), udid);
  EXPECT_EQ(error->message, "OpenUDID in cache from first call");
  restart();
  EXPECT_EQ(U::value(), udid);
  EXPECT_FALSE(platform::NamedPasteboard::withName(slot(1), false)) << "a known slot is written again, not a new one";
}

TEST(DeviceIdentifier, AReinstallationTakesTheKeychainCopyIntoTheFirstFreeSlot) {
  // With no local record and no slot holding an identifier, the keychain copy is the only source
  // left.
  ASSERT_TRUE(U::settUDIDToKeyChain(kA));
  putSlot(0, {{"OpenUDID_appUID", "someone"}});  // a slot without an identifier counts as free
  EXPECT_EQ(U::value(), kA);
  EXPECT_EQ(slotRecord(0)["OpenUDID"], kA);
}

TEST(DeviceIdentifier, TheLocalRecordWinsButADisagreementIsReported) {
  platform::UserDefaults::standard().set("OpenUDID", {{"OpenUDID", kA}, {"OpenUDID_appUID", "me"}});
  // Three slots against one local record: the record still wins, code 2 reports the conflict, and
  // slot 3 is the first free one for this application's entry.
  for (int n : {0, 1, 2}) putSlot(n, {{"OpenUDID", kB}, {"OpenUDID_appUID", "other" + std::to_string(n)}});
  std::optional<platform::Error> error;
  EXPECT_EQ(U::valueWithError(&error), kA);
  EXPECT_EQ(error->domain, "org.OpenUDID");
  EXPECT_EQ(error->code, 2);
  EXPECT_EQ(U::getUDIDFromKeyChain(), kA);
  EXPECT_EQ(slotRecord(3)["OpenUDID"], kA);
}

TEST(DeviceIdentifier, WithoutALocalRecordTheSlotsVote) {
  putSlot(0, {{"OpenUDID", kA}, {"OpenUDID_appUID", "x"}});
  putSlot(1, {{"OpenUDID", kB}, {"OpenUDID_appUID", "y"}});
  putSlot(2, {{"OpenUDID", kB}, {"OpenUDID_appUID", "z"}});
  std::optional<platform::Error> error;
  // kB has two votes to one. A split among the slots alone is no error, so the code stays 0.
  EXPECT_EQ(U::valueWithError(&error), kB);
  EXPECT_EQ(error->code, 0);
}

TEST(DeviceIdentifier, AKeychainCopyThatDisagreesIsRewrittenAndReported) {
  platform::UserDefaults::standard().set("OpenUDID", {{"OpenUDID", kA}});
  ASSERT_TRUE(U::settUDIDToKeyChain(kB));
  std::optional<platform::Error> error;
  EXPECT_EQ(U::valueWithError(&error), kA);
  EXPECT_EQ(error->code, 2);
  EXPECT_EQ(U::getUDIDFromKeyChain(), kA);
}

TEST(DeviceIdentifier, TwoApplicationsOnOneMachineAgree) {
  const std::string first = U::value();
  // A second application: its own home (user defaults, keychain), the machine's pasteboards.
  const auto pasteboards = platform::NamedPasteboard::rootFolder();
  platform::AppPaths::setHome(mztest::TestEnvironment::home() / "second-app");
  // Comes after setHome, so that user defaults and keychain are loaded from the second home and
  // hold no identifier yet.
  restart();
  platform::NamedPasteboard::setRootFolder(pasteboards);
  EXPECT_EQ(U::value(), first);
  // Slot 0 belongs to the first application; the second enters the same identifier in a slot of
  // its own.
  EXPECT_EQ(slotRecord(1)["OpenUDID"], first);
}

TEST(DeviceIdentifier, AnOptOutGivesZerosUntilItIsWithdrawn) {
  const std::string udid = U::value();
  U::setOptOut(true);
  std::optional<platform::Error> error;
  // The opt-out comes before the cached value, which the call above has already filled.
  EXPECT_EQ(U::valueWithError(&error), U::kOptedOutValue);
  EXPECT_EQ(error->code, 1);
  EXPECT_NE(error->message.find("is opted-out from OpenUDID as of 2026-01-01 00:00:00"), std::string::npos);
  U::setOptOut(false);
  EXPECT_EQ(U::value(), udid);
}

TEST(DeviceIdentifier, OnlySlotsZeroToNinetyNineAreRead) {
  putSlot(100, {{"OpenUDID", kB}, {"OpenUDID_appUID", "far"}});
  // Slot 100 is out of range, so a new identifier is made and stored in slot 0.
  EXPECT_NE(U::value(), kB);
  EXPECT_TRUE(slotRecord(0).contains("OpenUDID"));
}

TEST(DeviceIdentifier, DamagedSlotsCountAsEmpty) {
  auto board = platform::NamedPasteboard::withName(slot(0), true);
  board->setPersistent(true);
  board->setData("\x01not an archive", U::kPasteboardType);
  // An entry without an application id still counts as a vote.
  putSlot(1, {{"OpenUDID", kB}});
  EXPECT_EQ(U::value(), kB);
  EXPECT_EQ(slotRecord(0)["OpenUDID"], kB) << "the damaged slot was the first free one";
}

TEST(NamedPasteboards, PersistentOnesOutliveTheProcessAndOthersDoNot) {
  auto kept = platform::NamedPasteboard::withName("kept", true);
  kept->setPersistent(true);
  // The length is given because a plain literal would end at the zero byte; the data must come
  // back with it.
  kept->setData(std::string("a\0b", 3), "t");
  platform::NamedPasteboard::withName("passing", true)->setData("x", "t");
  platform::NamedPasteboard::setRootFolder(platform::NamedPasteboard::rootFolder());  // forgets the process's ones
  EXPECT_FALSE(platform::NamedPasteboard::withName("passing", false));
  auto again = platform::NamedPasteboard::withName("kept", false);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->dataForType("t"), std::string("a\0b", 3));
  EXPECT_TRUE(again->isPersistent());
}

}  // namespace
