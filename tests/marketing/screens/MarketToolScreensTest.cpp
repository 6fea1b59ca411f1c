// The gift, peer-pay and wish screens, their word editor and the page look, driven as a person does
// against the scripted transport: the per-shop record shown first, the switch, the segments, the
// limit, adding, changing and deleting words, the text colour and the cover upload.
#include <gtest/gtest.h>

#include <algorithm>

#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZMarketDetailController.h"
#include "marketing/screens/MZMarketSettingsController.h"
#include "marketing/screens/MZMarketToolControllers.h"
#include "media/MZQiniuTokenService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/MarkupLabel.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"
#include "ui/MZColorManager.h"
#include "web/MZWebViewController.h"

namespace markettest {
namespace {

namespace ui = mztest::ui;

// Builds one entry of a word list. The same shape serves inside a record's lists and as the whole
// reply to an add or update call. The nickname key is present even when empty.
json word(int id, const std::string& text, const std::string& nickname = "") {
  return {{"id", id}, {"text", text}, {"nickname", nickname}};
}

// Builds the record the gift screen reads. A braced list holding a single word still becomes a
// JSON array, because its element is an object and not a key/value pair. An empty list has to be
// passed as json::array(), since {} would arrive as null. The default limits of 10 leave room for
// the one or two words the tests use; passing a limit equal to the list's length makes that list
// full.
json giftRecord(bool on, json giver, json receiver, int giverLimit = 10, int receiverLimit = 10) {
  return {{"is_enable", on},          {"giver_word_limit", giverLimit}, {"receiver_word_limit", receiverLimit},
          {"giver_words", giver},     {"receiver_words", receiver}};
}

// Peer-pay counterpart of giftRecord, with buyer and payer lists. The switch is fixed to off and
// both limits to 10, so a test that needs a full list or an enabled tool has to change the result.
json peerpayRecord(json buyer, json payer) {
  return {{"is_enable", false}, {"buyer_word_limit", 10}, {"payer_word_limit", 10},
          {"buyer_words", buyer}, {"payer_words", payer}};
}

// The method name carries a version, the cache key below does not: the key ends in the shop id
// instead, here 7, the shop the base fixture signs in to.
constexpr const char* kGiftGet = "mzv.trading.gift.setting/1.0.0/get";
constexpr const char* kGiftKey = "mzv.trading.gift.setting.get/7";

// Fixture for the screens below. The base class signs in, registers the screens and shows a
// navigation stack; this one adds ways to open a screen by its registered identifier, to read its
// visible list, to read the cache after pending writes, and to find the editor.
class MarketToolScreensTest : public MarketingScreensTest {
 protected:
  // Cache writes are drained before the base fixture is torn down, so that a write queued by one
  // test cannot land in the defaults of the next one.
  void TearDown() override {
    MZMarketToolController::drainCacheWrites();
    MZMarketSettingsController::drainCacheWrites();
    MarketingScreensTest::TearDown();
  }
  // Creates the screen through the registry, as the app's navigation would, and pushes it. Screen
  // may be a base class such as MZMarketToolController, because the result is cast dynamically; a
  // wrong type gives a null pointer, so a test that varies the identifier asserts the result.
  template <class Screen>
  std::shared_ptr<Screen> open(const char* identifier) {
    auto made = platform::ScreenRegistry::shared().instantiate(MZMarketScreens::kMarket, identifier);
    auto screen = std::dynamic_pointer_cast<Screen>(*made);
    push(screen);
    return screen;
  }
  // Lists the texts of the segment now selected, in the order the screen holds them; changeSegment
  // swaps what wordArray contains.
  static std::vector<std::string> words(const MZMarketToolController& screen) {
    std::vector<std::string> out;
    for (const auto& w : screen.wordArray) out.push_back(w->text);
    return out;
  }
  // Drains the writes of both controllers first, since the key may belong to a word record or to a
  // page look. Reading without the drain could return the entry from before the last save.
  static json stored(const std::string& key) {
    MZMarketToolController::drainCacheWrites();
    MZMarketSettingsController::drainCacheWrites();
    return platform::UserDefaults::standard().object(key);
  }
  // Taps the swatch of `hex`, one of the sheet's colours, once the panel has slid in; the sheet then
  // slides out.
  static bool tapSwatch(MZMarketFontSheet& sheet, const std::string& hex) {
    // An unknown colour records a failure and returns false, so the caller's ASSERT_TRUE ends the
    // test there.
    const auto at = std::find(sheet.colorArray.begin(), sheet.colorArray.end(), hex);
    if (at == sheet.colorArray.end()) {
      ADD_FAILURE() << hex << " is no colour of the sheet";
      return false;
    }
    ui::advance(MZMarketColorSheetBase::kShowDuration);
    // Swatches are tagged with their index plus one: the first colour has tag 1, the fourth tag 4.
    // A change to the sheet's tagging has to be matched here.
    auto swatch = std::dynamic_pointer_cast<platform::Button>(sheet.hostView->viewWithTag(at - sheet.colorArray.begin() + 1));
    if (!swatch || !ui::tap(*swatch)) return false;
    ui::advance(MZMarketColorSheetBase::kShowDuration);
    return true;
  }
  // Asks the controller for the cell directly, so the result reflects the present segment even if
  // the table has not redrawn its row.
  std::shared_ptr<platform::TableViewCell> cell(MZMarketToolController& screen, long section, long row = 0) {
    return screen.cellForRow(*screen.tableView, platform::IndexPath{section, row});
  }
  // The editor may be the top controller itself or the root of a navigation controller shown on
  // top, so the first controller of such a stack is examined. With another screen on top the cast
  // yields null, which is how a test checks that no editor opened.
  std::shared_ptr<MZMarketDetailController> editor() {
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(ui::topViewController());
    auto shown = ui::topViewController();
    if (navigation && !navigation->viewControllers().empty()) shown = navigation->viewControllers().front();
    return std::dynamic_pointer_cast<MZMarketDetailController>(shown);
  }
};

TEST_F(MarketToolScreensTest, TheShopsCachedRecordShowsFirstAndSurvivesAFailedRead) {
  // Two shops have a gift entry with different words. Showing the word of shop 7 proves that the
  // id at the end of the key decides which entry is read.
  platform::UserDefaults::standard().set(kGiftKey, giftRecord(true, {word(1, "缓存的话")}, json::array()));
  platform::UserDefaults::standard().set("mzv.trading.gift.setting.get/8", giftRecord(false, {word(2, "别的店")}, json::array()));
  platform::UserDefaults::standard().set("mzv.trading.peerpay.setting.get/7", json{{"broken", true}});
  // The one read fails, so whatever the screen shows afterwards can come from the cache alone.
  http->on("POST", gateway(kGiftGet)).once().json({{"error_response", {{"code", 500}, {"msg", "服务忙"}}}});
  auto gift = open<MZMarketGiftController>("gift");
  EXPECT_EQ(words(*gift), std::vector<std::string>{"缓存的话"});
  ASSERT_TRUE(gift->marketModel);
  EXPECT_TRUE(gift->marketModel->is_enable);
  // The failure is still reported, with the message from the error reply, although cached words
  // are on screen.
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务忙"});

  // The peer-pay screen never reads the gift entry, and an entry that does not decode is none.
  http->on("POST", gateway("mzv.trading.peerpay.setting/1.0.0/get"))
      .json({{"response", peerpayRecord({word(5, "帮我付")}, json::array())}});
  auto peerpay = open<MZMarketPeerpayController>("peerpay");
  EXPECT_EQ(words(*peerpay), std::vector<std::string>{"帮我付"});
  // The fresh reply has replaced the undecodable entry in the cache.
  EXPECT_EQ(stored("mzv.trading.peerpay.setting.get/7")["buyer_words"][0]["text"], "帮我付");
  // Neither the failed gift read nor the peer-pay save has altered the gift entry.
  EXPECT_EQ(stored(kGiftKey)["giver_words"][0]["text"], "缓存的话");
}

TEST_F(MarketToolScreensTest, SegmentsLimitAndSwitch) {
  // The first list has 2 words of 10 allowed, the second 1 of 1, so the first has room while the
  // second is full from the start.
  http->on("POST", gateway(kGiftGet))
      .json({{"response", giftRecord(true, {word(1, "甲"), word(2, "乙")}, {word(3, "谢")}, 10, 1)}});
  auto gift = open<MZMarketGiftController>("gift");
  EXPECT_EQ(words(*gift), (std::vector<std::string>{"甲", "乙"}));
  // Fetches the add row's cell anew on each call and reads the label with tag 1, because the row's
  // wording changes with the segment.
  auto addLabel = [&] {
    return std::static_pointer_cast<platform::Label>(ui::findByTag(cell(*gift, 2)->contentView(), 1))->text();
  };
  EXPECT_EQ(addLabel(), "添加送礼人寄语");
  // The count is taken after the first read, so any request made by the segment change would show
  // as a difference.
  const auto before = http->requests().size();
  gift->changeSegment(1);
  EXPECT_EQ(words(*gift), std::vector<std::string>{"谢"});
  EXPECT_EQ(addLabel(), "添加收礼人答谢");
  EXPECT_EQ(http->requests().size(), before);  // no request for a segment

  // The second list is at its limit of 1: the add row alerts and opens nothing.
  ASSERT_TRUE(ui::selectRow(*gift->tableView, platform::IndexPath{2, 0}));
  settle();
  EXPECT_EQ(alertMessage(), "超过了限制");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_EQ(editor(), nullptr);

  // Switching off: a refusal puts the switch back; a success is kept in the record and the cache.
  http->on("POST", gateway("mzv.trading.gift/1.0.0/disable")).once().json({{"response", {{"is_success", false}}}});
  // Replies marked once are used up in the order they were registered: the first tap meets the
  // refusal, the second tap this success.
  http->on("POST", gateway("mzv.trading.gift/1.0.0/disable")).once().json({{"response", {{"is_success", true}}}});
  // The switch is looked up for each use, so the checks see the one the table holds at that moment
  // and not one kept from before a reload.
  auto toggle = [&] { return std::static_pointer_cast<platform::Switch>(ui::findByTag(gift->tableView, 2)); };
  ASSERT_TRUE(ui::tap(*toggle()));
  settle();
  // Model and switch are checked separately: the tap has already moved the switch, so it must be
  // moved back for the two to agree again.
  EXPECT_TRUE(gift->marketModel->is_enable);
  EXPECT_TRUE(toggle()->isOn());
  ASSERT_TRUE(ui::tap(*toggle()));
  settle();
  EXPECT_FALSE(gift->marketModel->is_enable);
  EXPECT_EQ(stored(kGiftKey)["is_enable"], false);
}

TEST_F(MarketToolScreensTest, WordsAreAddedChangedAndDeletedThroughTheEditor) {
  // The payer list starts with one word that has a nickname. It is the second segment, which is
  // the one the rest of this test edits.
  http->on("POST", gateway("mzv.trading.peerpay.setting/1.0.0/get"))
      .json({{"response", peerpayRecord({word(1, "帮我付")}, {word(2, "付好了", "老王")})}});
  auto peerpay = open<MZMarketPeerpayController>("peerpay");
  peerpay->changeSegment(1);

  // A new payer word asks for the nickname first, and a text of line breaks is empty.
  ASSERT_TRUE(ui::selectRow(*peerpay->tableView, platform::IndexPath{2, 0}));
  settle();
  auto add = editor();
  ASSERT_TRUE(add);
  EXPECT_EQ(add->title(), "代付留言");
  // A word that does not exist yet cannot be deleted, so the button is hidden here and visible
  // when an existing word is opened further down.
  EXPECT_TRUE(add->deleteButton->isHidden());
  // The text is set on the controller directly, without the form. Both fields are invalid at this
  // point, so the nickname alert also fixes the order of the checks.
  add->wordDesc = "\n\n";
  add->saveAction();
  EXPECT_EQ(alertMessage(), "请输入昵称");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  // The name is padded with an ideographic space (U+3000) in front and a plain space behind. Both
  // must be trimmed, as the sent nickname below shows.
  add->nickName = "\u3000小李 ";
  add->saveAction();
  // With the nickname in place the check reaches the text. Two line breaks count as empty here,
  // although a break that follows real text is kept.
  EXPECT_EQ(alertMessage(), "请输入内容");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_TRUE(sentTo("mzv.trading.peerpay.setting.payerword/1.0.0/add").empty());

  http->on("POST", gateway("mzv.trading.peerpay.setting.payerword/1.0.0/add"))
      .json({{"response", word(9, "谢谢\n", "小李")}});
  add->wordDesc = " 谢谢\n\t";
  add->saveAction();
  settle();
  auto sent = sentTo("mzv.trading.peerpay.setting.payerword/1.0.0/add");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("text"), "谢谢\n");  // spaces and tabs trimmed, the break kept
  EXPECT_EQ(sent[0].parameters().at("nickname"), "小李");
  // The new word goes to the end of the list, and the cached record grows with it, without another
  // read of the settings.
  EXPECT_EQ(words(*peerpay), (std::vector<std::string>{"付好了", "谢谢\n"}));
  EXPECT_EQ(stored("mzv.trading.peerpay.setting.get/7")["payer_words"].size(), 2u);

  // Changing a word: a failed update keeps the editor and the list; a success shows the new text.
  http->on("POST", gateway("mzv.trading.peerpay.setting.payerword/1.0.0/update")).once().json({{"response", "none"}});
  // The first update is answered with a plain string where a word object is expected, so it counts
  // as failed; this second reply carries the changed word.
  http->on("POST", gateway("mzv.trading.peerpay.setting.payerword/1.0.0/update"))
      .once()
      .json({{"response", word(2, "付过了", "老王")}});
  ASSERT_TRUE(ui::selectRow(*peerpay->tableView, platform::IndexPath{1, 0}));
  settle();
  auto change = editor();
  ASSERT_TRUE(change);
  EXPECT_FALSE(change->deleteButton->isHidden());
  change->wordDesc = "付过了";
  change->saveAction();
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"获取数据失败"});
  // It is the same editor object, so the user's input is still there. The next save is made
  // without setting the text again.
  EXPECT_EQ(editor(), change);
  EXPECT_EQ(words(*peerpay)[0], "付好了");
  change->saveAction();
  settle();
  EXPECT_EQ(words(*peerpay)[0], "付过了");
  // Parameters are compared as strings: the numeric id 2 of the record goes out as "2".
  EXPECT_EQ(sentTo("mzv.trading.peerpay.setting.payerword/1.0.0/update").back().parameters().at("id"), "2");

  // Deleting from the editor: a reply that is no success keeps the word.
  http->on("POST", gateway("mzv.trading.peerpay.setting.payerword/1.0.0/delete"))
      .once()
      .json({{"response", {{"is_success", false}}}});
  // Again one refusal and then one success, used up by the two confirmations below.
  http->on("POST", gateway("mzv.trading.peerpay.setting.payerword/1.0.0/delete"))
      .once()
      .json({{"response", {{"is_success", true}}}});
  // Row 1 is the word added above, with id 9; row 0 is the one just changed and must outlive the
  // deletion.
  ASSERT_TRUE(ui::selectRow(*peerpay->tableView, platform::IndexPath{1, 1}));
  settle();
  auto remove = editor();
  ASSERT_TRUE(remove);
  // This call raises the question, and pressing its confirming button starts the deletion.
  remove->confirmDeleteMarketData();
  EXPECT_EQ(alertMessage(), "确认要删除吗?");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"获取数据失败"});
  EXPECT_EQ(words(*peerpay).size(), 2u);
  // The second try uses the editor kept from the first one, so a refusal must leave it able to
  // delete.
  remove->confirmDeleteMarketData();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  // What remains is the changed word, which shows that the right row went; the cached list shrinks
  // to one as well.
  EXPECT_EQ(words(*peerpay), std::vector<std::string>{"付过了"});
  EXPECT_EQ(stored("mzv.trading.peerpay.setting.get/7")["payer_words"].size(), 1u);
}

TEST_F(MarketToolScreensTest, SwipeDeleteKeepsTheWordUnlessThePlatformAccepts) {
  http->on("POST", gateway(kGiftGet)).json({{"response", giftRecord(true, {word(1, "甲"), word(2, "乙")}, json::array())}});
  http->on("POST", gateway("mzv.trading.gift.setting.giverword/1.0.0/delete"))
      .once()
      .json({{"response", {{"is_success", false}}}});
  http->on("POST", gateway("mzv.trading.gift.setting.giverword/1.0.0/delete"))
      .once()
      .json({{"response", {{"is_success", true}}}});
  auto gift = open<MZMarketGiftController>("gift");
  // Section 0 holds no words, so its row must not offer the swipe. The words lie in section 1 and
  // the add row in section 2.
  EXPECT_FALSE(gift->canEditRow(*gift->tableView, platform::IndexPath{0, 0}));
  // Both attempts aim at row 0. Had the refused first attempt removed 甲 locally, the second would
  // have sent id 2 and left the list empty; instead the last id sent is 1 and 乙 remains.
  for (int attempt = 0; attempt < 2; ++attempt) {
    gift->commitEditingStyle(*gift->tableView, platform::CellEditingStyle::Delete, platform::IndexPath{1, 0});
    EXPECT_EQ(alertMessage(), "确认要删除吗?");
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
  }
  EXPECT_EQ(words(*gift), std::vector<std::string>{"乙"});
  EXPECT_EQ(sentTo("mzv.trading.gift.setting.giverword/1.0.0/delete").back().parameters().at("id"), "1");
  EXPECT_EQ(stored(kGiftKey)["giver_words"].size(), 1u);
}

// The segment lies in a section header and the help link in a section footer: both are reached
// through the views the table shows, then the second list's editor as a person fills it.
TEST_F(MarketToolScreensTest, TheSecondListAndTheHelpAreReachedThroughTheHeaderAndTheFooter) {
  // One row per tool. The identifier opens the screen, while tool is the part used in method
  // names; they differ for wish, which opens as "wisher". The nickname flag says whether the
  // second list's editor has a nickname row, and wordObject names that list in the add method.
  struct Case {
    const char* identifier;
    const char* tool;
    json record;
    const char* addText;
    const char* editorTitle;
    bool nickname;
    const char* wordObject;
    const char* helpCode;
  };
  // The gift tool is the odd one out: its second list is the receiver's and takes no nickname. The
  // wish record also carries has_permission, which the other two records do not have.
  const std::vector<Case> cases = {
      {"gift", "gift", giftRecord(true, {word(1, "送你")}, {word(2, "谢谢你")}), "添加收礼人答谢", "收礼答谢", false, "receiverword",
       "pg09code"},
      {"peerpay", "peerpay", peerpayRecord({word(1, "帮我付")}, {word(2, "付好了", "老王")}), "添加代付留言", "代付留言", true,
       "payerword", "pg10code"},
      {"wisher", "wish",
       {{"is_enable", true}, {"has_permission", true}, {"wisher_word_limit", 10}, {"payer_word_limit", 10},
        {"wisher_words", json::array({word(1, "想要")})}, {"payer_words", json::array({word(2, "送你了", "小张")})}},
       "添加付款留言", "付款留言", true, "payerword", "pg11code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    // This reply is not limited to one use, so a repeated read in the same case gets the same
    // record.
    http->on("POST", gateway(std::string("mzv.trading.") + c.tool + ".setting/1.0.0/get")).json({{"response", c.record}});
    auto screen = open<MZMarketToolController>(c.identifier);
    ASSERT_TRUE(screen);
    settle();
    auto header = screen->tableView->headerViewForSection(1);
    ASSERT_TRUE(header) << "the table shows the header with the segment";
    // The control is found by type among the header's direct subviews. Wrapping it in another view
    // would make this search come up empty.
    std::shared_ptr<platform::SegmentedControl> segment;
    for (const auto& v : header->subviews())
      if (auto s = std::dynamic_pointer_cast<platform::SegmentedControl>(v)) segment = s;
    ASSERT_TRUE(segment);
    // Goes through the control itself, where the other tests call changeSegment, so the link
    // between the control and the screen is covered too.
    ASSERT_TRUE(segment->tapSegment(1));
    settle();
    ASSERT_EQ(words(*screen).size(), 1u);
    // The second list is stored as receiver_words for gift and as payer_words for the other two.
    EXPECT_EQ(screen->wordArray[0]->text, c.record.at(std::string(c.tool) == "gift" ? "receiver_words" : "payer_words")[0]["text"]);
    EXPECT_EQ(std::static_pointer_cast<platform::Label>(ui::findByTag(cell(*screen, 2)->contentView(), 1))->text(), c.addText);

    ASSERT_TRUE(ui::selectRow(*screen->tableView, platform::IndexPath{2, 0}));
    settle();
    auto add = editor();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->title(), c.editorTitle);
    auto& form = *add->descTableView;
    std::shared_ptr<platform::TextField> nickname;
    std::shared_ptr<platform::TextView> text;
    // Each section of the form has its field in row 0 under tag 1. The tag is the same for
    // nickname and text, so the type tells them apart: a text field is the nickname, a text view
    // the word.
    for (long section = 0; section < form.numberOfSections(); ++section) {
      auto row = form.cellForRow(platform::IndexPath{section, 0});
      ASSERT_TRUE(row) << "the form's rows are on screen";
      if (auto f = std::dynamic_pointer_cast<platform::TextField>(ui::findByTag(row->contentView(), 1))) nickname = f;
      if (auto t = std::dynamic_pointer_cast<platform::TextView>(ui::findByTag(row->contentView(), 1))) text = t;
    }
    EXPECT_EQ(static_cast<bool>(nickname), c.nickname) << "the nickname row belongs to the second list of peer-pay and wish";
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->becomeFirstResponder());
    ASSERT_TRUE(ui::type(*text, "收到啦"));
    // The text is already filled in, so the missing nickname is the sole reason for the alert. The
    // add reply is registered after this block, as no request is expected yet.
    if (nickname) {
      ASSERT_TRUE(ui::tap(*add->saveButton));
      EXPECT_EQ(alertMessage(), "请输入昵称") << "the nickname is asked for first";
      ASSERT_TRUE(ui::pressAlertButton("知道了"));
      ASSERT_TRUE(nickname->becomeFirstResponder());
      ASSERT_TRUE(ui::type(*nickname, "小李"));
    }
    const std::string addMethod = std::string("mzv.trading.") + c.tool + ".setting." + c.wordObject + "/1.0.0/add";
    // The reply returns the word with a new id, and the list grows from one to two by it.
    http->on("POST", gateway(addMethod)).once().json({{"response", word(9, "收到啦", c.nickname ? "小李" : "")}});
    ASSERT_TRUE(ui::tap(*add->saveButton));
    settle();
    auto sent = sentTo(addMethod);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameters().at("text"), "收到啦");
    if (c.nickname) {
      EXPECT_EQ(sent[0].parameters().at("nickname"), "小李");
    }
    EXPECT_EQ(words(*screen).size(), 2u);

    http->on("GET", std::string("/v2/feature/") + c.helpCode).reply(200, "text/html", "<html><head><title>说明</title></head></html>");
    // The help link is in the footer of section 0, apart from the section whose header holds the
    // segment.
    auto footer = screen->viewForFooter(*screen->tableView, 0);
    ASSERT_TRUE(footer);
    std::shared_ptr<platform::MarkupLabel> help;
    for (const auto& v : footer->subviews())
      if (auto l = std::dynamic_pointer_cast<platform::MarkupLabel>(v)) help = l;
    ASSERT_TRUE(help);
    ASSERT_EQ(help->pageLinks(), std::vector<std::string>{"点击了解更多"});
    // Follows the link through the label, so the text, the link and the page it opens are tested
    // as one chain.
    ASSERT_TRUE(help->followPageLink(0));
    settle();
    auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
    ASSERT_TRUE(page);
    // Only the help code is looked for, which leaves the rest of the address free to change.
    EXPECT_NE(page->url().find(c.helpCode), std::string::npos) << page->url();
    // Returns to the root so the next tool starts from the same stack, without this tool's screen
    // and web page on it.
    nav->popToRootViewController(false);
    settle();
  }
}

// --- the page look

constexpr const char* kLookGet = "mzv.trading.gift.setting.show/1.0.0/get";
// The look is read with GET and updated with POST, unlike the word records, whose read is a POST
// as well. A reply registered for the wrong verb would not match.
constexpr const char* kLookUpdate = "mzv.trading.gift.setting.show/1.0.0/update";
constexpr const char* kLookKey = "mzv.trading.gift.setting.show.get/7";

// Builds a page look. The thumbnail address is the cover plus "!t", and stays empty without a
// cover, so "" gives the bare page.
json look(const std::string& colour, const std::string& cover) {
  return {{"text_color", colour}, {"background_img", cover}, {"background_img_thumb", cover.empty() ? "" : cover + "!t"}};
}

// Each tool's preview shows the buyer's picture in its round frame over the page, where a person
// sees the avatar lie; without a buyer it is the default picture.
TEST_F(MarketToolScreensTest, ThePreviewShowsTheAvatarOverThePage) {
  for (const auto& [kind, tool] : {std::pair{kMarketGift, "gift"}, std::pair{kMarketPeerpay, "peerpay"},
                                   std::pair{kMarketWish, "wish"}}) {
    SCOPED_TRACE(tool);
    http->on("GET", gateway(std::string("mzv.trading.") + tool + ".setting.show/1.0.0/get"))
        .once()
        .json({{"response", look("#505050", "")}});
    // The screen is built by hand here because marketType has to be set before the push; open()
    // would push it with its default type, which the tests below use as gift.
    auto made = platform::ScreenRegistry::shared().instantiate(MZMarketScreens::kMarket, MZMarketSettingsController::kIdentifier);
    auto settings = std::dynamic_pointer_cast<MZMarketSettingsController>(*made);
    ASSERT_TRUE(settings);
    settings->marketType = kind;
    push(settings);
    settle();
    // Rendered at scale 1, so a point of the avatar's frame can be used directly as a pixel
    // position.
    const auto picture = settings->view()->renderImage(1);
    const auto avatar = settings->avatarImageView->frame();
    // The head in the picture's upper half, and the page just beside the round frame.
    const auto head = picture->pixel(static_cast<int>(avatar.midX()), static_cast<int>(avatar.minY() + avatar.height() * 0.35));
    // Both samples share one row, 35% down the avatar; for a height of 90 that is 31.5 points
    // below its top. This one lies 4 pixels left of the frame, so the two differ only if the
    // picture is drawn over the page.
    const auto beside = picture->pixel(static_cast<int>(avatar.minX()) - 4, static_cast<int>(avatar.minY() + avatar.height() * 0.35));
    EXPECT_NE(head, beside);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(MarketToolScreensTest, AFailedLookReadKeepsTheCachedCoverThroughAColourSave) {
  // The cached look has a cover, which the failing read must not wipe and the later colour save
  // must carry along.
  platform::UserDefaults::standard().set(kLookKey, look("#505050", "http://c/old.jpg"));
  http->on("GET", gateway(kLookGet)).json({{"error_response", {{"code", 500}, {"msg", "服务忙"}}}});
  http->on("POST", gateway(kLookUpdate)).json({{"response", {{"is_success", true}}}});
  auto settings = open<MZMarketSettingsController>(MZMarketSettingsController::kIdentifier);
  EXPECT_EQ(settings->title(), "我要送礼");
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务忙"});
  EXPECT_EQ(settings->settingsModel.background_img, "http://c/old.jpg");

  // Row 1 of the first section opens the colour sheet.
  ASSERT_TRUE(ui::selectRow(*settings->settingsTableView, platform::IndexPath{0, 1}));
  settle();
  ASSERT_TRUE(settings->fontSheet);
  // The sheet starts on the colour in use, which after the failed read is the cached one.
  EXPECT_EQ(settings->fontSheet->selectedColor, std::optional<std::string>("#505050"));
  ASSERT_TRUE(tapSwatch(*settings->fontSheet, "#e75734"));
  settle();
  EXPECT_EQ(sentTo(kLookUpdate).back().parameters().at("text_color"), "#e75734");
  const auto cached = stored(kLookKey);
  EXPECT_EQ(cached["text_color"], "#e75734");
  EXPECT_EQ(cached["background_img"], "http://c/old.jpg");  // the cover is not lost
}

// A colour lost on the bare page (white on its light grey) is drawn dark in the preview, and what
// the merchant chose is what is sent and kept; a colour that reads there is drawn as chosen.
TEST_F(MarketToolScreensTest, ALightColourOnTheBarePageIsDrawnDarkAndKeptAsChosen) {
  http->on("GET", gateway(kLookGet)).json({{"response", look("#505050", "")}});
  http->on("POST", gateway(kLookUpdate)).json({{"response", {{"is_success", true}}}});
  auto settings = open<MZMarketSettingsController>(MZMarketSettingsController::kIdentifier);
  // Pairs the colour tapped with whether the labels may show it unchanged.
  struct Case {
    const char* chosen;
    bool drawnAsChosen;
  };
  // Both colours are picked on the same screen, one after the other, so the second also shows that
  // the darkened drawing is undone once a readable colour is chosen.
  for (const auto& c : {Case{"#ffffff", false}, Case{"#e75734", true}}) {
    SCOPED_TRACE(c.chosen);
    ASSERT_TRUE(ui::selectRow(*settings->settingsTableView, platform::IndexPath{0, 1}));
    settle();
    ASSERT_TRUE(settings->fontSheet);
    ASSERT_TRUE(tapSwatch(*settings->fontSheet, c.chosen));
    settle();
    EXPECT_EQ(sentTo(kLookUpdate).back().parameters().at("text_color"), c.chosen);
    EXPECT_EQ(stored(kLookKey)["text_color"], c.chosen);
    for (const auto& words : {settings->saidLabel, settings->hintLabel}) {
      SCOPED_TRACE(words->text());
      // Compares two truth values: for white the label must not have the chosen colour, for
      // #e75734 it must. The contrast check below then makes sure the replacement is readable and
      // not merely different.
      EXPECT_EQ(words->textColor() == MZColorManager::getColorFromColorString(c.chosen), c.drawnAsChosen);
      if (!c.drawnAsChosen) {
        EXPECT_GE(ui::drawnContrast(*words), MZColorManager::kLegibleWords);
      }
    }
  }
}

TEST_F(MarketToolScreensTest, ACoverIsSavedOnlyWithTheUploadedAddress) {
  http->on("GET", gateway(kLookGet)).json({{"response", look("#505050", "")}});
  // The upload token is fetched through the general entry and told apart by its API method; the
  // picture itself then goes to "/".
  http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  // The first upload succeeds by its code but returns an id without an address. The second reply
  // is held back so the state during an upload can be observed.
  http->on("POST", "/").once().json({{"code", 0}, {"data", {{"attachment_id", 1}}}});
  http->on("POST", "/").once().hold().json({{"code", 0}, {"data", {{"attachment_id", 2}, {"attachment_full_url", "http://c/new.jpg"}}}});
  http->on("POST", gateway(kLookUpdate)).json({{"response", {{"is_success", true}}}});
  // A wish look with its own cover is cached as well, to show at the end that saving the gift
  // cover leaves it alone.
  platform::UserDefaults::standard().set("mzv.trading.wish.setting.show.get/7", look("#000000", "http://c/wish.jpg"));
  auto settings = open<MZMarketSettingsController>(MZMarketSettingsController::kIdentifier);
  auto picture = std::make_shared<platform::Image>(4, 4, 1, platform::Color::black());

  settings->uploadCover(picture);
  // uploadImageTool exists while an upload runs and is cleared when it ends, so its absence is the
  // signal to go on.
  mztest::runUntil([&] { return !settings->uploadImageTool; });
  settle();
  EXPECT_TRUE(sentTo(kLookUpdate).empty());  // no address: nothing sent
  EXPECT_EQ(settings->settingsModel.background_img, "");

  settings->uploadCover(picture);
  // Waits until the upload has reached the transport and is held there; checking the overlay
  // earlier would race with the token request.
  mztest::runUntil([&] { return http->heldCount() == 1; });
  auto overlayShows = [] {
    const auto texts = ui::windowOverlayTexts();
    return std::find(texts.begin(), texts.end(), "正在上传封面") != texts.end();
  };
  EXPECT_TRUE(overlayShows()) << "the overlay says what goes up";
  http->releaseHeld();
  mztest::runUntil([&] { return !settings->uploadImageTool; });
  settle();
  EXPECT_FALSE(overlayShows()) << "and goes once the upload ended";
  // One update for two uploads: the count covers the whole test, so the first upload is again
  // shown to have sent none.
  ASSERT_EQ(sentTo(kLookUpdate).size(), 1u);
  EXPECT_EQ(sentTo(kLookUpdate)[0].parameters().at("background_img"), "http://c/new.jpg");
  // The update reply holds no thumbnail, so the screen forms it by appending "!160x160.jpg" to the
  // uploaded address.
  EXPECT_EQ(settings->settingsModel.background_img_thumb, "http://c/new.jpg!160x160.jpg");
  EXPECT_EQ(stored(kLookKey)["background_img"], "http://c/new.jpg");
  EXPECT_EQ(stored("mzv.trading.wish.setting.show.get/7")["background_img"], "http://c/wish.jpg");
}

// Tests two static functions, so it needs no fixture, sign-in or screen.
TEST(MarketLookLayout, WishPictureAndAvatarByScreenWidth) {
  struct Case {
    double width;
    std::optional<std::string> picture;
    double avatarX;
  };
  // With an avatar 90 wide the centred position is (width - 90) / 2. At 414 that is 162 and at 768
  // it is 339, both used as they are; at 320 and 375 the result lies one point further left, 114
  // for 115 and 141.5 for 142.5. The width of 768 has no picture of its own and gives nullopt.
  for (const auto& c : std::vector<Case>{{320, "wishbg1", 114},
                                         {375, "wishbg2", 141.5},
                                         {414, "wishbg3", 162},
                                         {768, std::nullopt, 339}}) {
    EXPECT_EQ(MZMarketSettingsController::wishPicture(c.width), c.picture) << c.width;
    EXPECT_DOUBLE_EQ(MZMarketSettingsController::wishAvatarX(c.width, 90), c.avatarX) << c.width;
  }
}

}  // namespace
}  // namespace markettest
