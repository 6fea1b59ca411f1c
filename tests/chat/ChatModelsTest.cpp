/*
 * Checks how the chat models are built from JSON and written back as text, and how conversation
 * rows are derived from sent, received and user models. platform::fromJson answers with a Result
 * that fails when a required key is absent or holds the wrong kind of value, while the instance
 * factories copy chosen fields into a new row. The row factories run in a fixture class, since
 * they depend on the test clock and on the admin who is signed in; the other tests need no such
 * state.
 */
#include <gtest/gtest.h>

#include "chat/MZChatAdmin.h"
#include "chat/MZContentInMessageModel.h"
#include "chat/MZPostMessage.h"
#include "chat/MZPreferenceModel.h"
#include "chat/MZSKMessageReceiveModel.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/MZSocketMessageResponse.h"
#include "chat/MZUserMessageList.h"
#include "chat/MZUserMessageModel.h"
#include "chat/MZUserModel.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using chattest::messageBody;
using nlohmann::json;

TEST(ChatModels, PushedMessageNeedsItsRequiredKeysOnly) {
  struct Case {
    const char* key;
    bool stillBuilds;
  };
  const std::vector<Case> cases = {
      {"avatar", true},   {"manager_avatar", true}, {"menu_name", true},  {"location_x", true},
      {"location_y", true}, {"news_list", true},    {"manager_nickname", true}, {"type", true},
      {"memo", false},    {"resource_url", false},  {"uid", false},        {"m_id", false},
      {"manager_id", false},
  };
  // Each key is tried twice, once as a null override given to messageBody and once as a null
  // written into a finished body, and both must have the same outcome.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    auto missing = platform::fromJson<MZSKMessageReceiveModel>(messageBody("u", 1, {{c.key, nullptr}}));
    EXPECT_EQ(missing.ok(), c.stillBuilds);
    auto body = messageBody("u", 1);
    body[c.key] = nullptr;  // null counts as missing
    EXPECT_EQ(platform::fromJson<MZSKMessageReceiveModel>(body).ok(), c.stillBuilds);
  }
  // 3000000000 is more than a signed 32-bit number can hold (2147483647), so m_id must be read as
  // 64 bits.
  auto big = platform::fromJson<MZSKMessageReceiveModel>(messageBody("u", 3000000000LL));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->m_id, 3000000000LL);
  // Text that is no number fails the whole model, and so does a body that is an array and not an
  // object.
  EXPECT_FALSE(platform::fromJson<MZSKMessageReceiveModel>(messageBody("u", 1, {{"admin_id", "abc"}})).ok());
  EXPECT_FALSE(platform::fromJson<MZSKMessageReceiveModel>(json::array()).ok());
}

TEST(ChatModels, OutgoingMessageWritesUnsetRequiredKeysAsNullAndLeavesOptionalOnesOut) {
  MZPostMessage text;
  text.uid = "u1";
  text.fans_type = "weixin";
  text.content = "hi";
  text.response_type = "text";
  // The text is parsed again before it is checked, so key order and spacing do not matter.
  const auto written = json::parse(text.toJsonText());
  // at() throws when the key is absent, so this proves both that data_type was written and that
  // its value is null.
  EXPECT_TRUE(written.at("data_type").is_null());
  EXPECT_TRUE(written.at("voiceURL").is_null());
  EXPECT_FALSE(written.contains("message_type"));
  EXPECT_FALSE(written.contains("currentImage"));
  auto back = MZPostMessage::fromJsonText(text.toJsonText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->content, "hi");

  text.message_type = "card";
  text.data_type = "goods";
  // message_type was left out above while it was unset, and must be written once it has a value.
  EXPECT_EQ(json::parse(text.toJsonText())["message_type"], "card");
  EXPECT_FALSE(MZPostMessage::fromJsonText("{not json").ok());

  MZContentInMessageModel card;
  card.title = "茶";
  card.desc = "9.90";
  // The whole object is compared, so an additional key in the text would fail this as well.
  EXPECT_EQ(json::parse(card.toJsonText()), json({{"title", "茶"}, {"desc", "9.90"}}));
  // An empty object is enough to build the card: none of its keys is required.
  EXPECT_TRUE(MZContentInMessageModel::fromJsonText("{}").ok());
}

class ChatRowFactories : public chattest::ChatTest {};

TEST_F(ChatRowFactories, RowsForTimeAdminsSentAndReceivedMessages) {
  auto time = MZSocketMessageModel::instanceForDateModel(1767225600);
  EXPECT_EQ(time->transmit, "time");
  EXPECT_EQ(time->m_id, 0);
  EXPECT_TRUE(time->uid.empty());
  EXPECT_TRUE(time->content.empty());
  EXPECT_EQ(MZSocketMessageModel::instanceForChatListModel("A,B")->transmit, "chat_admins");

  // The clock must be set before the send row is made, as the row takes its time from it.
  // 1767225600900 milliseconds become 1767225600 seconds; rounding would give 1767225601.
  mztest::TestEnvironment::clock().set(platform::TimePoint(std::chrono::milliseconds(1767225600900LL)));
  MZPostMessage post;
  post.uid = "u1";
  post.fans_type = "fenxiao";
  post.content = "hi";
  post.response_type = "image";
  post.resource_url = "http://pic";
  post.voiceURL = "/tmp/v.amr";
  auto sent = MZSocketMessageModel::instanceForSendModel(post);
  EXPECT_EQ(sent->created_time, 1767225600) << "the fraction of a second is dropped";
  EXPECT_EQ(sent->m_id, 0);
  EXPECT_EQ(sent->transmit, "out");
  // Two fields change their name on the way: register_type is filled from fans_type and
  // message_type from response_type. The post's own message_type is unset here.
  EXPECT_EQ(sent->register_type, "fenxiao");
  EXPECT_EQ(sent->message_type, "image");
  EXPECT_EQ(sent->manager_id, chattest::kMe);
  EXPECT_EQ(sent->manager_nickname, "店员");
  EXPECT_EQ(sent->currentVoice, "/tmp/v.amr");

  // The memo is given a value so that an empty memo in the row shows it was not copied, and not
  // merely that there was nothing to copy. The null avatar must stay unset in the row.
  auto received = platform::fromJson<MZSKMessageReceiveModel>(messageBody("u2", 5, {{"avatar", nullptr}, {"memo", "m"}}));
  ASSERT_TRUE(received);
  auto row = MZSocketMessageModel::instanceForReceiveModel(*received);
  EXPECT_FALSE(row->avatar.has_value());
  EXPECT_EQ(row->m_id, 5);
  EXPECT_TRUE(row->memo.empty()) << "memo is not copied";
  EXPECT_TRUE(row->nickname.empty()) << "nickname is not copied";

  auto conversation = MZUserMessageModel::instanceFromMessageModel(*sent);
  // The register type, a text, becomes a number: "fenxiao" gives 7 here, and "pelora" gives 0 for
  // the pushed message below.
  EXPECT_EQ(conversation->fans_type, 7);
  EXPECT_EQ(conversation->admin_id, 0);
  auto pushed = MZUserMessageModel::instanceFromReceiveModel(
      *platform::fromJson<MZSKMessageReceiveModel>(messageBody("u3", 9, {{"register_type", "pelora"}})));
  EXPECT_EQ(pushed->fans_type, 0);
  // A conversation made from a pushed message starts at admin_id -1 with one unread message, where
  // the one made from a sent message has admin_id 0.
  EXPECT_EQ(pushed->admin_id, -1);
  EXPECT_EQ(pushed->message_unread_count, 1);
  EXPECT_EQ(pushed->is_new, false);

  MZUserModel user;
  user.uid = "u4";
  user.fans_type = 1;
  user.admin_id = 3;
  auto fromUser = MZUserMessageModel::instanceFromUserModel(user);
  // The user carries no message, so the message type is filled in as "text", while admin_id and
  // fans_type are taken over from the user.
  EXPECT_EQ(fromUser->message_type, "text");
  EXPECT_EQ(fromUser->admin_id, 3);
  EXPECT_EQ(fromUser->fans_type, 1);
}

TEST(ChatModels, ConversationsCompareByUidAndMapWithoutTheirOptionalKeys) {
  MZUserMessageModel a, b;
  a.uid = b.uid = "u";
  a.m_id = 1;
  b.m_id = 2;
  // The two differ in m_id, 1 against 2, and still count as equal because their uid is the same.
  EXPECT_TRUE(a.isEqual(b));

  const json row = {{"m_id", 1},      {"fans_id", 2},          {"uid", "u"},       {"buyer_id", 0},
                    {"external_id", 0}, {"fans_type", 1},      {"admin_id", 0},    {"message_unread_count", 3},
                    {"created_time", 0}, {"message_type", "text"}, {"comment", ""}, {"nickname", "n"},
                    {"content", "c"},   {"type", "own"}};
  EXPECT_TRUE(platform::fromJson<MZUserMessageModel>(row).ok());
  for (const char* key : {"uid", "content"}) {
    SCOPED_TRACE(key);
    // A fresh copy for each key, so that exactly one key is absent at a time.
    auto without = row;
    without.erase(key);
    EXPECT_FALSE(platform::fromJson<MZUserMessageModel>(without).ok());
  }
  // The same row is given twice and both are kept: the list does not merge conversations with
  // equal uid. The absent unread_count stays unset and does not fail the page.
  auto page = platform::fromJson<MZUserMessageList>(json{{"data_list", {row, row}}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->data_list.size(), 2u);
  EXPECT_FALSE(page->unread_count);
}

TEST(ChatModels, PreferenceItemTakesItsRowIdFromId) {
  auto item = platform::fromJson<MZPreferenceModel>(json{{"id", 8}, {"p_id", 2}, {"content", "1"}});
  ASSERT_TRUE(item);
  EXPECT_EQ(item->ap_id, 8);
  EXPECT_EQ(item->p_id, 2);
  EXPECT_EQ(item->content, "1");
  // No key is required, so an empty object still builds an item.
  EXPECT_TRUE(platform::fromJson<MZPreferenceModel>(json::object()).ok());
}

TEST(ChatModels, AdminPhoneticIsTheNicknameInPlainLatinLetters) {
  struct Case {
    const char* nickname;
    const char* phonetic;
  };
  // The space is dropped in both "张 三" and "Amy Li", but capitals are kept. The reading of "绿" has
  // a ü, which comes out as a plain u.
  const std::vector<Case> cases = {{"张 三", "zhangsan"}, {"", ""}, {"Amy Li", "AmyLi"}, {"绿", "lu"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nickname);
    MZChatAdmin admin;
    admin.nickname = c.nickname;
    EXPECT_EQ(admin.phonetic(), c.phonetic);
  }
  MZChatAdmin set;
  set.nickname = "张三";
  // A phoneticValue that is set wins over the reading derived from the nickname, which would be
  // "zhangsan".
  set.phoneticValue = "given";
  EXPECT_EQ(set.phonetic(), "given");
}

TEST(ChatModels, HistoryReplyNeedsItsDataAndList) {
  const json item = {{"m_id", 1},        {"uid", "u"},          {"register_type", "weixin"}, {"is_autoreply", 0},
                     {"is_star", 0},     {"created_time", 1},   {"nickname", "n"},           {"content", "c"},
                     {"message_type", "text"}, {"resource_url", ""}, {"memo", ""},          {"transmit", "in"},
                     {"news_list", json::array()}, {"manager_id", 0}, {"manager_nickname", ""}};
  EXPECT_TRUE(platform::fromJson<MZSocketMessageResponse>(
                  json{{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", {item}}}}})
                  .ok());
  EXPECT_FALSE(platform::fromJson<MZSocketMessageResponse>(json{{"code", 0}, {"msg", ""}}).ok());
  // Here data and its list are present and only marked_count is absent, which is enough to fail
  // the reply.
  EXPECT_FALSE(
      platform::fromJson<MZSocketMessageResponse>(json{{"code", 0}, {"msg", ""}, {"data", {{"data_list", {item}}}}}).ok());
}

}  // namespace
