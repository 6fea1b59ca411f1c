// A recording and a news block of the sample conversations on the client's road: the history names
// them on the static-file host, the bubble downloads its AMR rendition, converts and measures it. And the
// data folder's checks on recordings.
#include <fstream>

#include "chat/MZChatService.h"
#include "chat/MZHistoryMessageHelper.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "platform/foundation/Files.h"
#include "platform/ui/View.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {
namespace {

// 周女士's conversation as the chat reads its history, signed in to the sample shop.
class SampleConversation : public LocalPlatformTest {
 protected:
  void SetUp() override {
    LocalPlatformTest::SetUp();
    signIn();
    choose(11);
    MZHistoryMessageHelper history("buyer-506", "weixin", "m_id,content,news_list", "20", "0", false, false, "1", std::nullopt);
    auto page = await<MZSocketMessageResponse>([&](auto done) { MZChatService::getHistoryMessageWithHistoryMessageHelper(history, std::move(done)); });
    ASSERT_TRUE(page) << page.error();
    messages = page->data.data_list;
  }
  // The last message of that kind, or none.
  const MZSocketMessageModel* message(const std::string& kind) const {
    const MZSocketMessageModel* found = nullptr;
    for (const auto& m : messages) {
      if (m.message_type == kind) found = &m;
    }
    return found;
  }
  std::vector<MZSocketMessageModel> messages;
};

TEST_F(SampleConversation, ItsRecordingIsServedConvertedAndMeasured) {
  const auto* voice = message("voice");
  ASSERT_TRUE(voice) << "周女士's conversation holds a recording";
  EXPECT_EQ(voice->resource_url, config.staticFileBase + "/chat/chime");
  EXPECT_EQ(voice->transmit, "in");

  // The bubble as the chat builds it: "..." until the recording is downloaded and measured.
  auto model = MZBubbleCellModel::instanceFromMessage(*voice);
  ASSERT_TRUE(mztest::runUntil([&] { return model->width != 60; })) << model->contetnCTV->displayedText();
  EXPECT_EQ(model->contetnCTV->displayedText(), "         2\"");
  const auto wav = MZBubbleCellModel::voiceFile(voice->resource_url + "!12k.amr", ".wav");
  auto seconds = MZBubbleCellModel::wavDuration(wav);
  ASSERT_TRUE(seconds);
  EXPECT_DOUBLE_EQ(*seconds, 2.0);

  // The rendition the client asked for is the file itself, as the recording's own address is.
  auto file = platform::readFile(std::filesystem::path(MZ_LOCAL_PLATFORM_DATA) / "recordings" / "chime.amr");
  ASSERT_TRUE(file);
  for (const char* path : {"/chat/chime!12k.amr", "/chat/chime"}) {
    SCOPED_TRACE(path);
    auto served = client("MZ_STATIC_FILE_URL").Get(path);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->get_header_value("Content-Type"), "audio/amr");
    EXPECT_EQ(served->body, *file);
  }
  bool downloaded = false;
  for (const auto& line : journal()) downloaded = downloaded || (line["server"] == "static" && line["path"] == "/chat/chime!12k.amr" && line["code"] == 0);
  EXPECT_TRUE(downloaded);
}

// The same conversation's news block: its first article shows a cover the static-file host serves,
// the second none (the list's row without a picture).
TEST_F(SampleConversation, ItsNewsBlockNamesItsCoverOnTheStaticHost) {
  const auto* news = message("news");
  ASSERT_TRUE(news);
  ASSERT_EQ(news->news_list.size(), 2u);
  EXPECT_EQ(news->news_list[0].value("cover", ""), config.staticFileBase + "/goods/goods-2.png");
  EXPECT_FALSE(news->news_list[1].contains("cover"));
  auto served = client("MZ_STATIC_FILE_URL").Get("/goods/goods-2.png");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->get_header_value("Content-Type"), "image/png");
}

// A copy of the sample data folder to damage.
std::filesystem::path copyOfSampleData() {
  const auto copy = mztest::TestEnvironment::home() / "data-copy";
  std::filesystem::remove_all(copy);
  std::filesystem::copy(MZ_LOCAL_PLATFORM_DATA, copy, std::filesystem::copy_options::recursive);
  return copy;
}

void write(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SampleDataRecordings, ARecordingThatIsNotAmrOrAMissingOneIsRefusedByName) {
  ASSERT_TRUE(localplatform::SampleData::load(copyOfSampleData()));
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"a recording of another kind",
       [](const auto& folder) { write(folder / "recordings" / "chime.amr", "RIFF....WAVE"); },
       "recordings/chime.amr is not an AMR-NB file"},
      {"a message naming a recording the folder lacks",
       [](const auto& folder) { std::filesystem::remove(folder / "recordings" / "chime.amr"); },
       "chat.json: message 1012 names /chat/chime, which no file of the data folder serves"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = copyOfSampleData();
    c.damage(folder);
    auto loaded = localplatform::SampleData::load(folder);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().message.find(c.expected), std::string::npos) << loaded.error().message;
  }
}

}  // namespace
}  // namespace lptest
