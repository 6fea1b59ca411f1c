/*
 * Builds the JSON that a scripted chat back end answers with and gives inbox tests a fixture to
 * run on. Rows come from one builder with full defaults; they can be wrapped in the reply envelope
 * or saved straight into the chat store as if loaded earlier. The helpers that write or read the
 * store settle pending work themselves, so a test can call them right after a screen has run. It
 * then compares the stored uids and the recorded requests with what it expects.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/UserMessage.h"
#include "service/CoreDataManager.h"
#include "tests/chat/ChatTestSupport.h"
#include "tests/support/ui/NavigationStack.h"

namespace inboxtest {

using nlohmann::json;

inline std::string chatPath(std::string_view operation) { return "/mobile/api/" + std::string(operation); }

// A conversation row as the chat back end lists it.
inline json conversation(const std::string& uid, std::int32_t time, json changes = json::object()) {
  json row = {{"m_id", 500},          {"fans_id", 1},        {"uid", uid},          {"buyer_id", 0},
              {"external_id", 0},     {"fans_type", 1},      {"admin_id", 0},       {"message_unread_count", 1},
              {"created_time", time}, {"message_type", "text"}, {"comment", ""},    {"nickname", "客户" + uid},
              {"content", "你好"},    {"type", "own"},       {"register_type", "weixin"}};
  // A change overwrites a default or adds a new key: message_unread_count 0 replaces the 1 above,
  // and is_new joins the row.
  for (auto& [k, v] : changes.items()) row[k] = v;
  return row;
}

inline json page(std::vector<json> rows) {
  return {{"code", 0}, {"msg", ""}, {"data", {{"data_list", rows}}}};
}

inline json pageOf(const std::string& prefix, int count, std::int32_t newest = 1767225600) {
  std::vector<json> rows;
  // Times fall by one from row to row: with prefix "u" and count 3, u0 gets newest and u2 gets
  // newest - 2, so no two rows tie when sorted by time.
  for (int i = 0; i < count; ++i) rows.push_back(conversation(prefix + std::to_string(i), newest - i));
  return page(rows);
}

// A signed-in admin with the chat back end scripted, a navigation stack in the window and the
// chat store at hand.
class InboxTest : public chattest::ChatTest, protected mztest::ui::NavigationStack {
 public:
  // Puts conversations into the chat store as earlier loads left them.
  static void storeConversations(const std::vector<json>& rows) {
    CoreDataManager::sharedInstance()->saveEntities(rows, UserMessage::kEntityName, false, false,
                                                    [](platform::Result<CoreDataManager::Objects> saved) { ASSERT_TRUE(saved); });
    mztest::settle();
  }

 protected:
  void SetUp() override {
    ChatTest::SetUp();
    showNavigationStack();
  }
  static std::vector<std::string> storedUids() {
    mztest::settle();
    std::vector<std::string> uids;
    auto rows = CoreDataManager::sharedInstance()->fetchAllInfoWithEntity(UserMessage::kEntityName,
                                                                          platform::SortDescriptor{"created_time", false},
                                                                          CoreDataManager::ContextPtr());
    // A failed fetch gives an empty list and a row that does not convert is skipped, so a test
    // sees either as missing uids.
    if (!rows) return uids;
    for (const auto& row : *rows) {
      if (auto model = UserMessage::convertMZUserMessageModel(*row)) uids.push_back((*model)->uid);
    }
    return uids;
  }
  std::vector<std::map<std::string, std::string>> asked(std::string_view operation) {
    std::vector<std::map<std::string, std::string>> out;
    for (const auto& r : http->requests()) {
      if (r.path != chatPath(operation)) continue;
      auto p = r.parameters();
      p.erase("access_token");
      out.push_back(p);
    }
    return out;
  }
};

}  // namespace inboxtest
