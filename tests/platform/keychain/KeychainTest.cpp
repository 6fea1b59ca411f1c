/*
 * Drives the shared keychain through its public calls and, beside them, reads and spoils the files
 * it keeps on disk. Resetting the shared instance plays the part of an application restart: what
 * is found afterwards has to come from the file. Several tests add the same account and service
 * without removing them, so each test needs to begin with an empty keychain. The later tests cover
 * files that cannot be read, writes that fail, the sealing of values and the key file this depends
 * on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Files.h"
#include "platform/keychain/Keychain.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Keychain;
using platform::KeychainItem;
using platform::KeychainItemClass;
using platform::KeychainQuery;

KeychainQuery named(std::string account, std::string service, bool caseInsensitive = false) {
  KeychainQuery q;
  q.account = std::move(account);
  q.service = std::move(service);
  q.caseInsensitive = caseInsensitive;
  return q;
}

// The account also serves as the description, so it is copied twice; moving it into the first
// field would leave the later one with a moved-from string.
KeychainItem item(std::string account, std::string service, std::string value) {
  return {KeychainItemClass::GenericPassword, account, std::move(service), account, std::move(value)};
}

TEST(Keychain, AddFindUpdateRemove) {
  auto& keychain = Keychain::shared();
  ASSERT_TRUE(keychain.add(item("a", "svc", "one")));
  auto found = keychain.find(named("a", "svc"));
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(found->value, "one");

  ASSERT_TRUE(keychain.update(named("a", "svc"), item("a", "svc", "two")));
  EXPECT_EQ(keychain.find(named("a", "svc"))->value, "two");

  auto removed = keychain.remove(named("a", "svc"));
  ASSERT_TRUE(removed);
  // The result of a removal is the number of items it took.
  EXPECT_EQ(*removed, 1u);
  EXPECT_EQ(keychain.find(named("a", "svc")).error().code, platform::kKeychainItemNotFound);
}

TEST(Keychain, RefusalsNameTheirCause) {
  auto& keychain = Keychain::shared();
  ASSERT_TRUE(keychain.add(item("a", "svc", "one")));
  EXPECT_EQ(keychain.add(item("a", "svc", "again")).error().code, platform::kKeychainDuplicateItem);
  // A refused duplicate must not overwrite the value already stored.
  EXPECT_EQ(keychain.find(named("a", "svc"))->value, "one");
  EXPECT_EQ(keychain.update(named("b", "svc"), item("b", "svc", "x")).error().code, platform::kKeychainItemNotFound);
  EXPECT_EQ(keychain.remove(named("b", "svc")).error().code, platform::kKeychainItemNotFound);
}

TEST(Keychain, MatchingIgnoresCaseOnlyWhenAsked) {
  auto& keychain = Keychain::shared();
  ASSERT_TRUE(keychain.add(item("Token.Access", "com.Svc", "v")));
  // Account and service both differ from the stored item in case alone, so the exact lookup misses
  // and the next one, with the flag set, hits.
  EXPECT_FALSE(keychain.find(named("token.access", "com.svc")));
  EXPECT_TRUE(keychain.find(named("token.access", "com.svc", true)));
}

TEST(Keychain, AnyBytesSurviveTheFile) {
  // The length is given because the first byte is zero and a plain C string would end there. The
  // 18 bytes are three raw ones, 14 characters from the first space to the closing quote, and the
  // newline.
  const std::string bytes("\x00\xff\x80 text \"quoted\"\n", 18);
  ASSERT_TRUE(Keychain::shared().add(item("bin", "svc", bytes)));
  ASSERT_TRUE(Keychain::shared().add(item("empty", "svc", "")));
  // Without this restart the lookups could be answered from memory and would show nothing about
  // how the bytes are written and read back.
  Keychain::resetShared();
  EXPECT_EQ(Keychain::shared().find(named("bin", "svc"))->value, bytes);
  EXPECT_EQ(Keychain::shared().find(named("empty", "svc"))->value, "");
}

TEST(Keychain, ItemsOutliveARestartInAPrivateFile) {
  ASSERT_TRUE(Keychain::shared().add(item("a", "svc", "kept")));
  Keychain::resetShared();
  EXPECT_EQ(Keychain::shared().find(named("a", "svc"))->value, "kept");
  auto mode = std::filesystem::status(Keychain::defaultFile()).permissions();
  // The mask drops bits such as set-user-id, leaving exactly read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(mode & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(Keychain, RemoveAllTakesEveryClass) {
  auto& keychain = Keychain::shared();
  ASSERT_TRUE(keychain.add(item("a", "svc", "1")));
  // Same account and service as the first item, yet the add below must succeed: the class is part
  // of what makes an item distinct.
  KeychainItem internet = item("a", "svc", "2");
  internet.itemClass = KeychainItemClass::InternetPassword;
  ASSERT_TRUE(keychain.add(internet));
  ASSERT_TRUE(keychain.removeAll());
  Keychain::resetShared();
  EXPECT_FALSE(keychain.find(named("a", "svc")));
  KeychainQuery internetQuery = named("a", "svc");
  internetQuery.itemClass = KeychainItemClass::InternetPassword;
  EXPECT_FALSE(keychain.find(internetQuery));
}

TEST(Keychain, DamagedFileIsSetAsideAndTheKeychainStartsEmpty) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case fails at a later stage of reading: parsing, the item list, a missing field, the hex
  // decoding, the class name. The last one carries the valid hex value 00, so only its class can
  // be the reason for the refusal.
  const std::vector<Case> cases = {
      {"not JSON", "{\"items\": [tr"},
      {"no item list", "{\"version\":1}"},
      {"item without value", R"({"items":[{"class":"genp","account":"a","service":"s","description":"a"}]})"},
      {"value not hex", R"({"items":[{"class":"genp","account":"a","service":"s","description":"a","value":"zz"}]})"},
      {"unknown class", R"({"items":[{"class":"what","account":"a","service":"s","description":"a","value":"00"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = Keychain::defaultFile();
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(file, c.bytes));
    // The order matters: the bytes are on disk before the reset, and the log capture exists before
    // the next use of the keychain, so the message about the damage is caught.
    Keychain::resetShared();
    mztest::LogCapture log;
    EXPECT_FALSE(Keychain::shared().find(named("a", "s")));
    EXPECT_TRUE(log.contains("damaged"));
    auto aside = platform::readFile(file.string() + ".damaged");
    ASSERT_TRUE(aside);
    // The damaged bytes are kept unchanged under the new name, so nothing is lost by starting
    // empty.
    EXPECT_EQ(*aside, c.bytes);
    // The keychain goes on working.
    ASSERT_TRUE(Keychain::shared().add(item("a", "s", "new")));
    EXPECT_EQ(Keychain::shared().find(named("a", "s"))->value, "new");
    // Otherwise the next case could find this copy and pass without having set its own file aside.
    std::filesystem::remove(file.string() + ".damaged");
    ASSERT_TRUE(Keychain::shared().removeAll());
  }
}

TEST(Keychain, AFailedWriteChangesNothing) {
  auto& keychain = Keychain::shared();
  ASSERT_TRUE(keychain.add(item("a", "svc", "old")));
  // A folder in the file's place makes every write fail.
  const auto file = Keychain::defaultFile();
  std::filesystem::remove(file);
  // The subfolder makes the blocking folder non-empty, and creating it creates the folder at the
  // file's own path as well.
  std::filesystem::create_directories(file / "blocker");
  EXPECT_FALSE(keychain.update(named("a", "svc"), item("a", "svc", "new")));
  EXPECT_FALSE(keychain.add(item("b", "svc", "x")));
  // The file is gone by now, so this answer comes from memory. A failed update must leave the old
  // value there, and a failed add must leave no new item.
  EXPECT_EQ(keychain.find(named("a", "svc"))->value, "old");
  EXPECT_FALSE(keychain.find(named("b", "svc")));
}

// Gives an empty string when the file cannot be read. A search for an absent secret would pass on
// that, so the test below also looks for text that must be present.
std::string fileText() {
  auto bytes = platform::readFile(Keychain::defaultFile());
  return bytes ? *bytes : std::string();
}

TEST(Keychain, TheFileHoldsNoSecretAndItsKeyIsKeptApart) {
  const std::string secret = "access-token-7f3a9c";
  ASSERT_TRUE(Keychain::shared().add(item("token", "svc", secret)));
  const auto text = fileText();
  EXPECT_EQ(text.find(secret), std::string::npos);
  // Hex is only another spelling of the secret, so that form must be missing too.
  EXPECT_EQ(text.find(platform::toHex(secret)), std::string::npos);
  EXPECT_NE(text.find("\"account\": \"token\""), std::string::npos) << "the attributes stay readable";

  const auto keyFile = Keychain::shared().keyFile();
  EXPECT_NE(keyFile, Keychain::defaultFile());
  auto key = platform::readFile(keyFile);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), platform::kAeadKeySize);
  // The key file is as private as the keychain file: read and write for the owner only.
  EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // Each write seals afresh: the same value never gives the same text twice.
  ASSERT_TRUE(Keychain::shared().update(named("token", "svc"), item("token", "svc", secret)));
  // Only the stored text changes. The lookup after the restart still opens it to the same secret,
  // with the key bytes read earlier still in place.
  EXPECT_NE(fileText(), text);
  Keychain::resetShared();
  EXPECT_EQ(Keychain::shared().find(named("token", "svc"))->value, secret);
  EXPECT_EQ(*platform::readFile(keyFile), *key) << "the key is made once";
}

TEST(Keychain, AFileOfTheEarlierFormatIsReadOnceAndRewrittenSealed) {
  const auto file = Keychain::defaultFile();
  std::filesystem::create_directories(file.parent_path());
  // Version 1 kept each value as plain hex under "value", with no sealing and no key file.
  const std::string plain = R"({"version":1,"items":[{"class":"genp","account":"a","service":"s","description":"a","value":")" +
                            platform::toHex("kept") + R"("}]})";
  ASSERT_TRUE(platform::writeFileAtomically(file, plain));
  Keychain::resetShared();
  EXPECT_EQ(Keychain::shared().find(named("a", "s"))->value, "kept");

  // Nothing was added or updated since the old file was written, so reading it must itself have
  // caused the rewrite.
  auto document = nlohmann::json::parse(fileText());
  EXPECT_EQ(document["version"], 2);
  ASSERT_EQ(document["items"].size(), 1u);
  EXPECT_FALSE(document["items"][0].contains("value"));
  EXPECT_TRUE(document["items"][0].contains("sealed"));
  // The first lookup went through the old format; after this restart the value has to come out of
  // the sealed one.
  Keychain::resetShared();
  EXPECT_EQ(Keychain::shared().find(named("a", "s"))->value, "kept");
}

// Without its own key a sealed value is no secret at all: the file is set aside, the error logged,
// the keychain starts empty and goes on working with a new key.
TEST(Keychain, AMissingDamagedOrForeignKeyMeansNoSecret) {
  struct Case {
    const char* name;
    // Damages one of the two files after both were written; a case that needs only one path leaves
    // the other parameter unnamed.
    std::function<void(const std::filesystem::path& file, const std::filesystem::path& key)> spoil;
    const char* logged;
  };
  using Path = const std::filesystem::path&;
  const std::vector<Case> cases = {
      {"missing key", [](Path, Path key) { std::filesystem::remove(key); }, "is missing"},
      {"damaged key", [](Path, Path key) { ASSERT_TRUE(platform::writeFileAtomically(key, "short")); }, "key file is damaged"},
      {"another key", [](Path, Path key) { ASSERT_TRUE(platform::writeFileAtomically(key, std::string(32, 'k'))); },
       "does not open"},
      {"a sealed value changed",
       [](Path file, Path) {
         auto document = nlohmann::json::parse(*platform::readFile(file));
         auto& sealed = document["items"][0]["sealed"].get_ref<std::string&>();
         // A final '0' becomes '1' and any other character becomes '0', so the text always differs
         // from the original while keeping its length.
         sealed.back() = sealed.back() == '0' ? '1' : '0';
         ASSERT_TRUE(platform::writeFileAtomically(file, document.dump()));
       },
       "does not open"},
      {"values moved between items",
       [](Path file, Path) {
         auto document = nlohmann::json::parse(*platform::readFile(file));
         // Both values are intact and the key is the right one; they merely changed places. The
         // refusal shows that a sealed value is bound to the item it was made for.
         std::swap(document["items"][0]["sealed"], document["items"][1]["sealed"]);
         ASSERT_TRUE(platform::writeFileAtomically(file, document.dump()));
       },
       "does not open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the "new" item left by the previous case, which would make the next add a duplicate.
    ASSERT_TRUE(Keychain::shared().removeAll());
    ASSERT_TRUE(Keychain::shared().add(item("a", "s", "one")));
    ASSERT_TRUE(Keychain::shared().add(item("b", "s", "two")));
    const auto file = Keychain::defaultFile();
    const auto key = Keychain::shared().keyFile();
    c.spoil(file, key);
    // Read after the spoiling, because the copy set aside must match the spoiled file and not the
    // one first written.
    const auto spoiled = *platform::readFile(file);
    Keychain::resetShared();
    mztest::LogCapture log;
    EXPECT_FALSE(Keychain::shared().find(named("a", "s")));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_EQ(*platform::readFile(file.string() + ".damaged"), spoiled);
    ASSERT_TRUE(Keychain::shared().add(item("a", "s", "new")));
    // A second restart shows that the new item was sealed with a key that is itself on disk.
    Keychain::resetShared();
    EXPECT_EQ(Keychain::shared().find(named("a", "s"))->value, "new");
    std::filesystem::remove(file.string() + ".damaged");
    // Removing a path that does not exist is no error, so this line also serves cases that leave
    // no such copy.
    std::filesystem::remove(key.string() + ".damaged");
  }
}

}  // namespace
