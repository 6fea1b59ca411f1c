// The bubble layout model on the fixed metrics and a 320 x 568 screen: content sizes and cell
// types by message, history pages turned into rows with time rows, appending, and the length of
// recordings.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "media/AudioConverter.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenLegibility.h"
#include "tests/chat/ChatTestSupport.h"

namespace {

using nlohmann::json;
using Models = MZBubbleCellModel::Models;

// The defaults suit a test that looks at one message alone. The time matters where rows are
// grouped by silences, and the id where pictures are listed: an appended picture with id 0 stays
// out of the picture list, so tests about either pass their own values.
MZSocketMessageModel message(const std::string& transmit, const std::string& type, const std::string& content = "",
                             std::int32_t time = 1767225600, std::int64_t id = 1) {
  MZSocketMessageModel m;
  m.transmit = transmit;
  m.message_type = type;
  m.content = content;
  m.created_time = time;
  m.m_id = id;
  return m;
}

// The cover goes under both keys, so the same article serves whichever of the two a reader looks
// up. An empty cover means an article without one. The title goes into the address unescaped,
// which the link check on 标题 relies on.
json article(const std::string& title, const std::string& cover = "") {
  return {{"title", title}, {"url", "http://x.com/" + title}, {"cover_attachment_url", cover}, {"cover", cover}};
}

// Takes the message by value, so it can wrap a message(...) call inside an initializer list and
// return the changed copy.
MZSocketMessageModel withArticles(MZSocketMessageModel m, std::vector<json> articles) {
  m.news_list = std::move(articles);
  return m;
}

// An empty result can mean either a row without a content view or a view with no text.
std::string textOf(const MZBubbleCellModel& model) {
  return model.contetnCTV ? model.contetnCTV->displayedText() : std::string();
}

// A WAV file of `seconds` of silence, 8 kHz mono 16-bit.
void writeWav(const std::filesystem::path& path, double seconds) {
  // 8000 samples a second of 2 bytes each give 16000 bytes a second, so 2.6 s becomes 41600 bytes.
  // A length that gives an odd count would cut the last sample in half.
  const std::uint32_t bytes = static_cast<std::uint32_t>(seconds * 16000);
  std::string out = "RIFF";
  // Writes the low byte first whatever the host's byte order, as WAV needs: 8000 is 0x1F40 and
  // goes out as 40 1F 00 00.
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&out](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format chunk and
  // 8 of the data header make the 36 before the samples.
  u32(36 + bytes);
  out += "WAVEfmt ";
  // The format chunk's length, then PCM, one channel, the sample rate, bytes per second, bytes per
  // sample frame and bits per sample. The figures depend on each other: 8000 x 2 = 16000, so a new
  // rate or depth means changing several of them and the factor used for the data size.
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  out += "data";
  u32(bytes);
  out += std::string(bytes, '\0');
  // A fatal assertion in a helper leaves only the helper. The calling test runs on, and would then
  // stop at its own check of the conversion.
  ASSERT_TRUE(platform::writeFileAtomically(path, out));
}

class BubbleModelTest : public chattest::ChatTest {};

TEST_F(BubbleModelTest, EachMessageGetsItsContentSizeAndCellType) {
  // The division gives 40.3, cut to 40, so a notice grows in proportion to its text width and not
  // by whole lines.
  std::string kLongNotice;
  for (int i = 0; i < 44; ++i) kLongNotice += "客";
  // Type 0 is a time row, 3 an admin notice, 1 the customer's side, 2 the shop's side and 4 the
  // shop's article block. In these cases the cell is 48 higher than its content, but 34 for type
  // 4: 286 + 34 = 320, while the customer's block of 221 gets 48 and makes 269.
  struct Case {
    const char* name;
    MZSocketMessageModel m;
    int type;
    double width, height, cellHeight;
  };
  // Article blocks grow by 65 for each further article: 156, 221, 286. Two characters of message
  // text are 32 wide, 16 points each, which also shows that the lone article without a cover is
  // laid out from the message's own content, 正文.
  const std::vector<Case> cases = {
      {"time row", *MZSocketMessageModel::instanceForDateModel(100), 0, 0, 20, 68},
      {"admin notice on one line", message("chat_admins", "", "客服小王加入了会话"), 3, 0, 20, 68},
      // 44 characters of 12 points: 528 wide, trunc(528 / 260 x 10 + 20).
      {"admin notice about twice the width", message("chat_admins", "", kLongNotice), 3, 0, 40, 88},
      {"customer text", message("in", "text", "你好"), 1, 32, 21, 69},
      {"shop text", message("out", "text", "好的"), 2, 32, 21, 69},
      {"shop news of three", withArticles(message("out", "news"), {article("a"), article("b"), article("c")}), 4, 230, 286, 320},
      {"customer news block", withArticles(message("in", "news"), {article("a"), article("b")}), 1, 230, 221, 269},
      {"one article with a cover", withArticles(message("out", "news"), {article("a", "http://c/1.jpg")}), 4, 230, 156, 190},
      {"one article without a cover is text", withArticles(message("out", "news", "正文"), {article("a")}), 2, 32, 21, 69},
      {"multicard of two", withArticles(message("out", "multicard"), {article("a"), article("b")}), 4, 230, 221, 255},
      {"picture", message("in", "image", "", 1, 1), 1, 64, 64, 112},
      {"goods card", message("out", "card", R"({"title":"龙井","desc":"88.00","link":"http://g/1"})"), 2, 205, 60, 108},
      {"voice before its length", message("out", "voice"), 2, 60, 20, 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = MZBubbleCellModel::instanceFromMessage(c.m);
    EXPECT_EQ(model->getCellType(), c.type);
    EXPECT_EQ(model->width, c.width);
    EXPECT_EQ(model->height, c.height);
    EXPECT_EQ(model->getCellHeight(), c.cellHeight);
  }
}

TEST_F(BubbleModelTest, TextsAreSizedAndPlacedByTheirSide) {
  // 96 points of CJK and a 4-point space: 100 wide, right-aligned to 236.
  auto out = MZBubbleCellModel::instanceFromMessage(message("out", "text", "一二三 四五六"));
  ASSERT_TRUE(std::dynamic_pointer_cast<CTView>(out->contetnCTV));
  EXPECT_EQ(out->contetnCTV->frame(), platform::Rect(136, 24, 100, 21));
  EXPECT_EQ(out->getMessageWidth(), 100);
  // The cell adds 33 to the message width here: 100 + 33.
  EXPECT_EQ(out->getCellWidth(), 133);

  auto in = MZBubbleCellModel::instanceFromMessage(message("in", "text", std::string(30, 'a')));
  // Thirty letters do not fit on one line, so the text takes the full 192 and a second line adds
  // 20 to the height of 21.
  EXPECT_EQ(in->contetnCTV->frame(), platform::Rect(85, 24, 192, 41)) << "two lines in 192";
  EXPECT_EQ(in->getMessageWidth(), 192);

  auto card = MZBubbleCellModel::instanceFromMessage(message("in", "card", R"({"link":"http://g/1","cover":"http://c/1"})"));
  EXPECT_EQ(card->getMessageWidth(), 192) << "a goods card is taller than 29";
  // The link inside the card's JSON is copied to the model's message while the model is made, so a
  // tap can use resource_url without reading the content again.
  EXPECT_EQ(card->message->resource_url, "http://g/1");
  // A card starts 8 points further left than a text on the same side, 77 against 85.
  EXPECT_EQ(card->contetnCTV->frame().x(), 77);

  auto picture = MZBubbleCellModel::instanceFromMessage(message("out", "image", "", 1, 1));
  // At 64 high a picture is over 29 too, yet it reports its own width and not 192.
  EXPECT_EQ(picture->getMessageWidth(), 64);

  // Events without readable text of their own get a fixed phrase. The scan's content "x" is
  // dropped, and the view event takes its wording from menu_name.
  struct Rewritten {
    MZSocketMessageModel m;
    std::string shown;
  };
  auto withMenu = message("in", "view");
  withMenu.menu_name = "会员中心";
  for (const auto& c : std::vector<Rewritten>{{message("in", "click"), "[菜单回复点击]"},
                                              {withMenu, "我点击了 -【会员中心】"},
                                              {message("in", "scan", "x"), "[二维码扫描]"}}) {
    EXPECT_EQ(textOf(*MZBubbleCellModel::instanceFromMessage(c.m)), c.shown);
  }
  // Broken JSON must not throw out of the factory, because one bad message would then stop the
  // whole list from being built.
  auto broken = MZBubbleCellModel::instanceFromMessage(message("in", "card", "{not json"));
  EXPECT_EQ(broken->height, 60) << "a card that does not read still shows its frame";
}

// A link (a voucher's or an article's title) is read on its own side's bubble: its colour stands
// out from the bubble picture's fill.
TEST_F(BubbleModelTest, LinksStandOutFromTheirBubble) {
  for (const auto& [side, picture] : {std::pair{"in", MZChatBubbleCell::kLeftBubblePicture},
                                      std::pair{"out", MZChatBubbleCell::kRightBubblePicture}}) {
    SCOPED_TRACE(side);
    auto model = MZBubbleCellModel::instanceFromMessage(message(side, "text", "【<a href=\"http://x.com/1\">新品尝鲜券</a>】"));
    auto text = std::dynamic_pointer_cast<CTView>(model->contetnCTV);
    ASSERT_TRUE(text);
    auto bubble = MZChatBubbleCell::bubblePicture(picture);
    ASSERT_TRUE(bubble);
    // Offset of the picture's middle pixel at four bytes a pixel. For 40 x 30 that is (15 x 40 +
    // 20) x 4 = 2480. The middle is taken because the edges hold the bubble's outline and corners.
    const auto at = (static_cast<std::size_t>(bubble->pixelHeight() / 2) * bubble->pixelWidth() + bubble->pixelWidth() / 2) * 4;
    const auto& p = bubble->pixels();
    const auto fill = platform::Color::rgb255(p[at], p[at + 1], p[at + 2]);
    EXPECT_GE(platform::screen::contrastRatio(text->urlColor, fill), 2.0);
  }
}

TEST_F(BubbleModelTest, HistoryPagesBecomeRowsWithATimeRowAfterEachSilence) {
  // Newest first: 301 s between the newest two, 300 s between the older two.
  const std::vector<MZSocketMessageModel> page = {message("in", "text", "三", 2000, 3), message("out", "image", "", 1699, 2),
                                                  message("in", "text", "一", 1399, 1)};
  // The page is turned round to oldest first. The first message gets a time row, 1699 - 1399 = 300
  // does not, and 2000 - 1699 = 301 does: the silence has to be longer than 300 s.
  auto lists = MZBubbleCellModel::getBubbleArrayFromDialogList(page, {}, {});
  std::vector<std::pair<std::string, std::int32_t>> rows;
  for (const auto& m : lists.items) rows.emplace_back(m->message->transmit, m->message->created_time);
  // A time row carries the time of the message below it.
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::int32_t>>{
                      {"time", 1399}, {"in", 1399}, {"out", 1699}, {"time", 2000}, {"in", 2000}}));
  ASSERT_EQ(lists.images.size(), 1u);
  EXPECT_EQ(lists.images[0]->message->m_id, 2);

  // The older page goes in front of the rows already there: 2 + 5 = 7. The time row that opened
  // the old list stays, now at index 2. This picture is listed although its id is 0, unlike one
  // that is appended.
  auto older = MZBubbleCellModel::getBubbleArrayFromDialogList({message("in", "image", "", 100, 0)}, lists.items, lists.images);
  ASSERT_EQ(older.items.size(), 7u) << "a page of one: a time row and the message, in front";
  EXPECT_EQ(older.items[0]->message->transmit, "time");
  EXPECT_EQ(older.items[1]->message->created_time, 100);
  EXPECT_EQ(older.items[2]->message->created_time, 1399);
  EXPECT_EQ(older.images.size(), 2u);
  EXPECT_EQ(older.images[0]->message->created_time, 100);

  // Here the rewriting belongs to the history path: the lone article shows its title in brackets,
  // while a model made directly from such a message shows its content. A multicard's articles are
  // read from its JSON, and content that does not parse is shown as it is.
  struct Case {
    MZSocketMessageModel m;
    std::string shown;
    std::size_t articles;
  };
  auto news = withArticles(message("in", "news"), {article("标题")});
  const std::vector<Case> rewritten = {
      {message("in", "video"), "[视频]", 0},
      {message("in", "location"), "[地理位置]", 0},
      {message("in", "shake"), "[未知的消息类型]", 0},
      {news, "【标题】", 1},
      {message("in", "news"), "【图文】", 0},
      {message("in", "multicard", R"({"news":[{"cover":"c1"},{"cover":"c2"}]})"), "", 2},
      {message("in", "multicard", "not json"), "not json", 0},
  };
  for (const auto& c : rewritten) {
    SCOPED_TRACE(c.m.message_type);
    auto rows = MZBubbleCellModel::getBubbleArrayFromDialogList({c.m}, {}, {}).items;
    // Row 0 is the time row, so the message is at index 1. The check is fatal because the next
    // lines index into the list.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(textOf(*rows[1]), c.shown);
    EXPECT_EQ(rows[1]->message->news_list.size(), c.articles);
  }
  auto linked = MZBubbleCellModel::getBubbleArrayFromDialogList({news}, {}, {}).items.at(1);
  auto view = std::dynamic_pointer_cast<CTView>(linked->contetnCTV);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->htmlUrl(), "http://x.com/标题");
}

// The same limit as in history: 1300 - 1000 = 300 adds one row, 1601 - 1300 = 301 adds two.
TEST_F(BubbleModelTest, AppendingAddsATimeRowOnlyAfterASilence) {
  Models items;
  std::optional<Models> images = Models{};
  struct Step {
    MZSocketMessageModel m;
    std::size_t rows, pictures;
  };
  const std::vector<Step> steps = {{message("in", "text", "a", 1000, 1), 2, 0},
                                   {message("out", "text", "b", 1300, 2), 3, 0},
                                   {message("out", "image", "", 1601, 0), 5, 0},
                                   {message("in", "image", "", 1602, 7), 6, 1}};
  for (const auto& s : steps) {
    auto lists = MZBubbleCellModel::addItemData(MZBubbleCellModel::instanceFromMessage(s.m), items, images);
    // addItemData hands back the new lists, so each step has to be fed the result of the one
    // before.
    items = lists.items;
    images = lists.images;
    EXPECT_EQ(items.size(), s.rows) << s.m.created_time;
    EXPECT_EQ(images->size(), s.pictures) << "only pictures with a server id";
  }
  // Equality goes by id: side, type and time all differ here, and both have id 5.
  EXPECT_TRUE(MZBubbleCellModel::instanceFromMessage(message("in", "text", "", 0, 5))
                  ->isEqual(*MZBubbleCellModel::instanceFromMessage(message("out", "image", "", 9, 5))));
}

// The width follows the rounded seconds, 60 + 2.4 for each: 3 s give 67.2 and 2 s give 64.8. A
// half rounds up. For 1000 s the width stops at 192 while the text still shows the full number.
// The padding blanks stand before the length on the customer's side and after it on the shop's.
TEST_F(BubbleModelTest, RecordingsAreMeasuredRoundedAndCapped) {
  struct Case {
    double seconds;
    std::string in, out;
    double width;
  };
  for (const auto& c : std::vector<Case>{{2.6, "         3\"", "3\"         ", 67.2},
                                         {2.5, "         3\"", "3\"         ", 67.2},
                                         {2.4, "         2\"", "2\"         ", 64.8},
                                         {1000, "         1000\"", "1000\"         ", 192}}) {
    for (const bool in : {true, false}) {
      auto model = MZBubbleCellModel::instanceFromMessage(message(in ? "in" : "out", "voice"));
      model->setVoiceDuration(c.seconds);
      EXPECT_EQ(model->contetnCTV->displayedText(), in ? c.in : c.out) << c.seconds;
      EXPECT_DOUBLE_EQ(model->width, c.width) << c.seconds;
      EXPECT_DOUBLE_EQ(model->contetnCTV->frame().width(), c.width);
    }
  }
  // The suffix asks for the AMR form. An address that already ends in .amr is left alone, so it is
  // not added twice.
  EXPECT_EQ(MZBubbleCellModel::voiceAddress("http://v/1"), "http://v/1!12k.amr");
  EXPECT_EQ(MZBubbleCellModel::voiceAddress("http://v/1.amr"), "http://v/1.amr");
}

TEST_F(BubbleModelTest, AReceivedRecordingIsKeptUnderANameOfItsAddressAndMeasured) {
  const auto wav = platform::AppPaths::tmp() / "voice.wav";
  const auto amr = platform::AppPaths::tmp() / "voice.amr";
  ASSERT_TRUE(platform::createDirectories(platform::AppPaths::tmp()));
  writeWav(wav, 2.6);
  ASSERT_TRUE(AudioConverter::ConvertWavToAmrWithWavPath(wav, amr));
  const auto bytes = platform::readFile(amr);
  ASSERT_TRUE(bytes);
  // The reply has to be in place before the model is made, because making a voice model starts the
  // download.
  http->on("GET", "/voice/1!12k.amr").reply(200, "audio/amr", *bytes);
  auto m = message("in", "voice", "", 1, 3);
  m.resource_url = "http://127.0.0.1:9/voice/1";
  auto model = MZBubbleCellModel::instanceFromMessage(m);
  EXPECT_EQ(model->contetnCTV->displayedText(), "         ...");
  // 60 is the placeholder's width, so any other value means the recording has arrived, been
  // converted and been measured.
  ASSERT_TRUE(waitFor([&] { return model->width != 60; }));
  EXPECT_EQ(model->contetnCTV->displayedText(), "         3\"");
  // The file name is derived from the completed address, suffix included, and not from the
  // message's resource_url.
  const auto kept = MZBubbleCellModel::voiceFile("http://127.0.0.1:9/voice/1!12k.amr", ".amr");
  EXPECT_EQ(kept.parent_path(), platform::AppPaths::documents());
  EXPECT_TRUE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::exists(MZBubbleCellModel::voiceFile("http://127.0.0.1:9/voice/1!12k.amr", ".wav")));

  http->on("GET", "/voice/2!12k.amr").reply(404, "text/plain", "gone");
  m.resource_url = "http://127.0.0.1:9/voice/2";
  auto missing = MZBubbleCellModel::instanceFromMessage(m);
  // Nothing is expected to change after a failed download, so there is no condition to wait for
  // and the test lets pending work finish instead.
  mztest::settle();
  EXPECT_EQ(missing->width, 60) << "a failed download keeps the placeholder";
  EXPECT_EQ(missing->contetnCTV->displayedText(), "         ...");
}

}  // namespace
