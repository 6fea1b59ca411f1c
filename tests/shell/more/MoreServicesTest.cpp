/*
 * Checks the services beneath the More tab and its settings without any screen: how replies become
 * models, what the requests carry, and what is stored on the phone. Functions ending in FromReply
 * are fed JSON directly; the others go through a scripted transport and answer a callback once
 * settle() has run. Invalid arguments are answered with an error and send nothing. Saved
 * preferences end up in the fixture's store, where tests set a starting value first so that a
 * wrong write shows.
 */
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "service/PLServiceError.h"
#include "shell/more/MZMoreService.h"
#include "shell/more/MZSystemSettingService.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using nlohmann::json;
using moretest::chat;
using moretest::gw;

// A null clickEvent leaves the key out of the entry instead of sending null.
json exhibition(const std::string& pic, json clickEvent = 0) {
  json e = {{"item_pic", pic}, {"item_title", "t"}, {"item_des", "d"}, {"h5_url", "http://127.0.0.1:8084/p"}};
  if (!clickEvent.is_null()) e["item_click_event"] = clickEvent;
  return e;
}

json menuRow(const std::string& title, std::int64_t newSign = 0) {
  return {{"tool_icon", "http://img/" + title + ".png"}, {"tool_title", title},          {"tool_value", ""},
          {"new_sign", newSign},                       {"created_time", "2026-01-01"}, {"tool_type", "goto_webview:x:web"},
          {"tool_parameter", "{\"detail_url\":\"http://127.0.0.1:8084/x\",\"required_keys\":[]}"}};
}

class MoreServicesTest : public moretest::MoreTest {};

// A reply with fewer than two groups is valid but gives no banners, even if its one group has
// pictures. A missing list, or anything of the wrong type inside the first two groups, fails the
// reply as a whole.
TEST_F(MoreServicesTest, ExhibitionsTakeTheFirstTwoGroupsAndRefuseWhatIsNoList) {
  struct Case {
    const char* name;
    json exhibitions;
    bool fails;
    std::size_t header, footer;
  };
  const std::vector<Case> cases = {
      {"two groups", json::array({json::array({exhibition("a"), exhibition("b")}), json::array({exhibition("c")})}), false, 2, 1},
      {"one group: no banners", json::array({json::array({exhibition("a")})}), false, 0, 0},
      {"three groups: the first two", json::array({json::array({exhibition("a")}), json::array(), json::array({exhibition("x")})}),
       false, 1, 0},
      {"missing", nullptr, true, 0, 0},
      {"a group that is no list", json::array({json::array(), "x"}), true, 0, 0},
      {"an entry that is no object", json::array({json::array({1}), json::array()}), true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null in the table stands for a reply that lacks the key altogether.
    json reply = {{"response", json::object()}};
    if (!c.exhibitions.is_null()) reply["response"]["exhibitions"] = c.exhibitions;
    auto got = MZMoreService::exhibitionsFromReply(reply);
    ASSERT_EQ(!got, c.fails);
    if (c.fails) {
      // The error is all a failed result holds, so the loop moves on before reading header or
      // footer.
      EXPECT_EQ(got.error().code, PLServiceError::kDownloadWithoutFile);
      continue;
    }
    EXPECT_EQ(got->header.size(), c.header);
    // The list of picture addresses runs parallel to the header entries, so an index from the
    // carousel fits both.
    EXPECT_EQ(got->headerImages.size(), c.header);
    EXPECT_EQ(got->footer.size(), c.footer);
  }
}

// The click event may come as a number or as text. An absent one, and text that is no number such
// as "abc", count as 0 and open the page; 1 and "2" do not.
TEST_F(MoreServicesTest, AnExhibitionOpensItsPageOnlyForClickEventZero) {
  struct Case {
    json clickEvent;
    bool opens;
  };
  const std::vector<Case> cases = {{0, true}, {"0", true}, {nullptr, true}, {"abc", true}, {1, false}, {"2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clickEvent.dump());
    auto model = MZExhibitionModel::initWithDic(exhibition("a", c.clickEvent));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->isH5Url, c.opens);
    // What the cache keeps reads back as the same exhibition.
    auto back = MZExhibitionModel::initWithDic(model->toDictionary());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *model);
  }
  // An empty object still gives a model: dropping it would shift the later pictures and their
  // indexes.
  auto bare = MZExhibitionModel::initWithDic(json::object());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->itemPicUrl, "") << "a missing picture keeps its place in the banner";
}

// Of the rows a, broken and b two remain, so the count is 2 and b moves up to index 1. Counts must
// match the rows kept, since the table asks for rows by them. The empty group keeps its place with
// a count of 0.
TEST_F(MoreServicesTest, MenuRowsThatDoNotMapAreLeftOutOfTheirGroupsCount) {
  json broken = menuRow("坏");
  broken.erase("tool_title");
  auto got = MZMoreService::menuFromReply(
      {{"response", {{"moremenu", json::array({json::array({menuRow("a"), broken, menuRow("b")}), json::array()})}}}});
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->counts, (std::vector<std::size_t>{2, 0}));
  ASSERT_EQ(got->groups.size(), 2u);
  EXPECT_EQ(got->groups[0][1].tool_title, "b");
  // Leniency ends at the row: a menu that is no list, or a group that is no list, fails the reply.
  EXPECT_FALSE(MZMoreService::menuFromReply({{"response", {{"moremenu", "x"}}}}));
  EXPECT_FALSE(MZMoreService::menuFromReply({{"response", {{"moremenu", json::array({1})}}}}));
}

TEST_F(MoreServicesTest, TheMenuCallSendsTheVersionAndType) {
  http->on("POST", gw("xsm.shop.moremenu/1.0.0/get")).json({{"response", {{"moremenu", json::array()}}}});
  http->on("POST", gw("xsm.shop.exhibitions/1.0.0/get")).json({{"response", {{"exhibitions", json::array()}}}});
  bool menu = false, banners = false;
  // The flag turns true only if the callback runs with a successful result, and an empty menu
  // counts as success.
  MZMoreService::getMoreMenuModelWithBlock({[&](platform::Result<MZMoreMenu> r) { menu = static_cast<bool>(r); }, "menu"});
  MZMoreService::getExhibitionModelWithBlock({[&](platform::Result<MZExhibitions> r) { banners = static_cast<bool>(r); }, "banners"});
  mztest::settle();
  EXPECT_TRUE(menu);
  EXPECT_TRUE(banners);
  const auto sent = requestsTo(gw("xsm.shop.moremenu/1.0.0/get")).at(0).parameters();
  EXPECT_EQ(sent.at("type"), "ios");
  EXPECT_EQ(sent.at("version"), platform::Bundle::main().shortVersion);
  EXPECT_EQ(sent.at("access_token"), "tok");
}

// The second part passes null notices: each call must report an argument error and send no
// request, because without a notice there is no n_id to send.
TEST_F(MoreServicesTest, NoticeCallsSendTheirCursorAndRefuseNoNotice) {
  http->on("GET", chat("notice/list")).json(moretest::ok(moretest::notices(20, 2)));
  http->on("GET", chat("notice/read")).json(moretest::ok());
  http->on("GET", chat("notice/delete")).json(moretest::ok());
  auto last = std::make_shared<MZNoticeModel>();
  last->n_id = 13;
  int answers = 0;
  // Generic because the calls answer with different result types; one lambda counts the lot.
  auto count = [&](auto r) {
    EXPECT_TRUE(r) << r.error();
    ++answers;
  };
  MZSystemSettingService::noticeCenterDataWithBlock({count, "first"});
  MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(last, {count, "more"});
  MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(last, {count, "read"});
  MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(last, {count, "delete"});
  mztest::settle();
  EXPECT_EQ(answers, 4);
  const auto lists = requestsTo(chat("notice/list"));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].parameters().at("limit"), "8");
  EXPECT_EQ(lists[0].parameters().at("notice_type"), "system_notice");
  // The first page is asked for without n_id. The next page names the last notice already held,
  // here 13, and the server continues from there.
  EXPECT_EQ(lists[0].parameters().count("n_id"), 0u);
  EXPECT_EQ(lists[1].parameters().at("n_id"), "13");
  EXPECT_EQ(requestsTo(chat("notice/read")).at(0).parameters().at("n_id"), "13");
  EXPECT_EQ(requestsTo(chat("notice/delete")).at(0).parameters().at("n_id"), "13");

  // A new transport starts with no requests, so anything sent by the refused calls below would
  // show up in it.
  mztest::ScriptedHttp quiet;
  std::vector<platform::Error> refusals;
  auto refusal = [&](auto r) {
    ASSERT_FALSE(r);
    refusals.push_back(r.error());
  };
  EXPECT_FALSE(MZSystemSettingService::noticeCenterMoreDataWithNoticeModel(nullptr, {refusal, "more"}));
  EXPECT_FALSE(MZSystemSettingService::noticeCenterDataMaskAsReadWithNoticeModel(nullptr, {refusal, "read"}));
  EXPECT_FALSE(MZSystemSettingService::noticeCenterDataDeleteWithNoticeModel(nullptr, {refusal, "delete"}));
  // No settle() comes before this count, so the errors were delivered before the calls returned.
  ASSERT_EQ(refusals.size(), 3u);
  for (const auto& e : refusals) EXPECT_EQ(e.code, PLServiceError::kArgumentError);
  EXPECT_TRUE(quiet->requests().empty());
}

// Stricter than the menu: a notice without its url is not skipped but fails the list.
TEST_F(MoreServicesTest, ANoticeLackingAKeyFailsTheWholeList) {
  auto broken = moretest::notices(3, 3);
  broken[1].erase("url");
  EXPECT_FALSE(MZSystemSettingService::noticesFromReply(moretest::ok(broken)));
  EXPECT_FALSE(MZSystemSettingService::noticesFromReply({{"code", 0}, {"msg", ""}}));
  // A list that is null, something else or holds a figure that is no number is no empty list.
  auto noNumber = moretest::notices(3, 1);
  noNumber[0]["n_id"] = "NaN";
  // Four values that are not a list of notices: null, text, a single notice outside a list, and a
  // list whose n_id is text that is no number. Taking them as empty would hide the failure from
  // the caller.
  for (const json& data : {json(nullptr), json("没有"), json(moretest::notice(3)), noNumber}) {
    EXPECT_FALSE(MZSystemSettingService::noticesFromReply(moretest::ok(data))) << data.dump();
  }
  // The same helper's notices, left whole, do map, so the failures above come from the changes
  // made to them.
  auto fine = MZSystemSettingService::noticesFromReply(moretest::ok(moretest::notices(3, 3)));
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->data.size(), 3u);
}

TEST_F(MoreServicesTest, TheServersPreferencesAreAppliedExceptSoundAndVibration) {
  // The starting values of 1, 5 and 9 are the opposite of what the server sends, so both a wrong
  // write and a missing one are visible.
  store().setUserInfoWithItem("1", true);
  store().setUserInfoWithItem("5", false);
  store().setUserInfoWithItem("9", true);
  http->on("GET", chat("admin/preferences/list"))
      .json(moretest::ok(json::array({{{"p_id", 1}, {"content", "0"}},
                                       {{"p_id", 5}, {"content", "1"}},
                                       {{"p_id", 4}, {"content", "2"}},
                                       {{"p_id", 9}, {"content", "0"}},
                                       {{"p_id", 3}, {"content", "1"}},
                                       {{"p_id", 11}, {"content", "0"}},
                                       {{"p_id", 6}, {"content", "1"}},
                                       {{"p_id", 10}}})));
  // Empty means the callback never ran, which a plain bool could not tell from a failure. The
  // entry for 10 has no content, and the list must succeed all the same.
  std::optional<bool> done;
  MZSystemSettingService::getPreferenceWithBlock({[&](platform::Result<void> r) { done = static_cast<bool>(r); }, "list"});
  mztest::settle();
  ASSERT_EQ(done, true);
  EXPECT_EQ(requestsTo(chat("admin/preferences/list")).at(0).parameters().at("apply_to"), "mobile");
  EXPECT_TRUE(store().isOnFromUserInfoWithItem("1")) << "sound stays as the phone has it";
  EXPECT_FALSE(store().isOnFromUserInfoWithItem("5")) << "vibration stays as the phone has it";
  // Item 4 is kept as text, not as a flag, so "2" has to come back unchanged.
  EXPECT_EQ(store().statusFromUserInfo(), "2");
  EXPECT_FALSE(store().isOnFromUserInfoWithItem("9"));
  EXPECT_TRUE(store().isOnFromUserInfoWithItem("3"));
  EXPECT_FALSE(store().isOnFromUserInfoWithItem("11"));
  const auto stored = platform::UserDefaults::standard().object(MZPreferenceDataManager::kPreferenceKey);
  EXPECT_FALSE(stored.contains("")) << "an id outside the table is not stored";
}

TEST_F(MoreServicesTest, APreferenceListThatDoesNotMapChangesNothing) {
  store().setUserInfoWithItem("9", true);
  // The second reply begins with a good entry that would turn item 9 off and ends with a bad id.
  // Item 9 staying on shows that the whole list is mapped before any of it is applied.
  const std::vector<json> replies = {
      moretest::ok(json::object()),
      moretest::ok(json::array({{{"p_id", 9}, {"content", "0"}}, {{"p_id", "nine"}, {"content", "0"}}})),
      moretest::refused("拒绝"),
  };
  for (const auto& reply : replies) {
    SCOPED_TRACE(reply.dump());
    mztest::ScriptedHttp local;
    local->on("GET", chat("admin/preferences/list")).json(reply);
    std::optional<platform::Error> failure;
    MZSystemSettingService::getPreferenceWithBlock({[&](platform::Result<void> r) {
                                                      if (!r) failure = r.error();
                                                    },
                                                    "list"});
    mztest::settle();
    EXPECT_TRUE(failure);
    EXPECT_TRUE(store().isOnFromUserInfoWithItem("9"));
  }
}

// Item 4 is the reception state: its text is stored as sent, and read as a flag it is on for "1"
// but off for "0" and "2". The other items store a flag and must leave the state alone.
TEST_F(MoreServicesTest, SavingTheReceptionStateKeepsItsTextAndOtherItemsTheirFlag) {
  struct Case {
    std::int32_t pid;
    const char* content;
    const char* status;  // the stored reception state afterwards
    const char* item;    // an item to read, and whether it is on
    bool on;
  };
  // Busy ("2") used to be overwritten by the flag "1" right after being stored.
  const std::vector<Case> cases = {
      {4, "2", "2", "4", false},
      {4, "0", "0", "4", false},
      {4, "1", "1", "4", true},
      {9, "0", "1", "9", false},
      {10, "1", "1", "10", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pid) + "=" + c.content);
    mztest::ScriptedHttp local;
    // Every case starts from state "1", which is why the rows for items 9 and 10 expect "1"
    // afterwards.
    store().setStatusWithStatus("1");
    // The reply's data is null, so a save succeeds without the server returning anything.
    local->on("POST", chat("admin/preferences/update")).json(moretest::ok(nullptr));
    bool saved = false;
    MZSystemSettingService::updatePreferenceWithPid(c.pid, std::string(c.content),
                                                   {[&](platform::Result<void> r) { saved = static_cast<bool>(r); }, "save"});
    mztest::settle();
    EXPECT_TRUE(saved);
    EXPECT_EQ(store().statusFromUserInfo(), c.status);
    EXPECT_EQ(store().isOnFromUserInfoWithItem(c.item), c.on);
    const auto sent = local->requests().at(0).parameters();
    // The id is an integer in the call but travels as text, for example 4 as "4".
    EXPECT_EQ(sent.at("p_id"), std::to_string(c.pid));
    EXPECT_EQ(sent.at("content"), c.content);
  }
}

// The phone's copy changes only after the server accepts, so a refusal leaves item 9 on and passes
// the server's own words to the caller.
TEST_F(MoreServicesTest, ARefusedOrInvalidSaveStoresNothing) {
  store().setUserInfoWithItem("9", true);
  http->on("POST", chat("admin/preferences/update")).json(moretest::refused("不行"));
  std::optional<platform::Error> failure;
  MZSystemSettingService::updatePreferenceWithPid(9, std::string("0"), {[&](platform::Result<void> r) {
                                                                           if (!r) failure = r.error();
                                                                         },
                                                                         "save"});
  mztest::settle();
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message, "不行");
  EXPECT_TRUE(store().isOnFromUserInfoWithItem("9"));

  mztest::ScriptedHttp quiet;
  int refusals = 0;
  auto refusal = [&](platform::Result<void> r) {
    EXPECT_FALSE(r);
    // Counting by code makes sure the refusals are argument errors and not some other failure.
    if (!r && r.error().code == PLServiceError::kArgumentError) ++refusals;
  };
  // Three ways to be invalid: an id of 0, empty content and no content. Each call returns false
  // and has already answered its callback, since nothing settles before the count.
  EXPECT_FALSE(MZSystemSettingService::updatePreferenceWithPid(0, std::string("1"), {refusal, "id 0"}));
  EXPECT_FALSE(MZSystemSettingService::updatePreferenceWithPid(9, std::string(""), {refusal, "empty"}));
  EXPECT_FALSE(MZSystemSettingService::updatePreferenceWithPid(9, std::nullopt, {refusal, "none"}));
  EXPECT_EQ(refusals, 3);
  EXPECT_TRUE(quiet->requests().empty());
}

}  // namespace
