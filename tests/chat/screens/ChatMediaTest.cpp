// The chat screen's pictures, voice playback and ways out: the browser's photo lists, one
// recording at a time and every way it stops, the goods card's page, the profile, an admin's card,
// the admins button and the chat info it opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "media/AudioConverter.h"
#include "media/CIVDiskCache.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScreenText.h"
#include "shop/MZShopScreens.h"
#include "tests/chat/screens/InboxTestSupport.h"
#include "tests/support/http/TestPlatformServer.h"

namespace {

using nlohmann::json;

// An 8 kHz 16-bit mono WAV file of the given length (silence).
void writeWav(const std::filesystem::path& path, double seconds) {
  const auto bytes = static_cast<std::uint32_t>(seconds * 16000);
  std::string out = "RIFF";
  auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  auto u16 = [&out](std::uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
  };
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  out += "data";
  u32(bytes);
  out.append(bytes, '\0');
  ASSERT_TRUE(platform::writeFileAtomically(path, out));
}

// An AMR file of `count` 12.2 kbit/s frames of silence.
std::string amrFrames(std::size_t count) {
  std::string frame(32, '\0');
  frame[0] = 0x3C;
  std::string bytes = "#!AMR\n";
  bytes.reserve(bytes.size() + count * frame.size());
  for (std::size_t i = 0; i < count; ++i) bytes += frame;
  return bytes;
}

bool onlyTheUsers(const std::filesystem::path& file) {
  using std::filesystem::perms;
  return (std::filesystem::status(file).permissions() & perms::all) == (perms::owner_read | perms::owner_write);
}

// A screen registered under the chat info's name, recording what the chat handed it.
class FakeChatInfo : public platform::ViewController, public MZChatInfoOpened {
 public:
  void openFromChat(const MZChatInfoOpening& o) override { opening = o; }
  std::optional<MZChatInfoOpening> opening;
};

class ChatMediaTest : public inboxtest::InboxTest {
 protected:
  static constexpr const char* kVoice = "http://127.0.0.1:9/voice/";

  static json message(std::int64_t id, const std::string& type, const std::string& resource, std::int32_t time,
                      const std::string& transmit = "out") {
    return {{"m_id", id},           {"fans_id", 1},         {"uid", "buyer-1"},     {"register_type", "weixin"},
            {"is_autoreply", 0},    {"is_star", 0},         {"created_time", time}, {"nickname", "陈小姐"},
            {"content", ""},        {"message_type", type}, {"resource_url", resource}, {"memo", ""},
            {"transmit", transmit}, {"manager_id", 0},      {"manager_nickname", ""}, {"news_list", json::array()}};
  }
  static json admins(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back({{"admin_id", 12 + i}, {"online", 1}, {"reply_fans_count", 1}, {"avatar", ""}, {"nickname", "店员"}});
    return {{"code", 0}, {"msg", ""}, {"data", {{"admin_list", list}}}};
  }
  std::shared_ptr<MZChatViewController> open(const std::vector<json>& page, json adminReply = admins(1)) {
    http->on("GET", inboxtest::chatPath("chat/dialogues")).json({{"code", 0}, {"msg", ""}, {"data", {{"marked_count", 0}, {"data_list", page}}}}).once();
    http->on("GET", inboxtest::chatPath("chat/admin/list")).json(std::move(adminReply)).once();
    auto chat = std::make_shared<MZChatViewController>();
    auto row = std::make_shared<MZUserMessageModel>();
    row->uid = "buyer-1";
    row->nickname = "陈小姐";
    row->register_type = "weixin";
    row->fans_id = 501;
    row->avatar = "http://a/1.png";
    chat->userMessage = row;
    push(chat);
    settle();
    return chat;
  }
  // The cell of the message with this id, as the table makes it.
  static std::shared_ptr<MZChatBubbleCell> cellOf(MZChatViewController& chat, std::int64_t id) {
    for (std::size_t i = 0; i < chat.items.size(); ++i) {
      if (chat.items[i]->message && chat.items[i]->message->m_id == id && chat.items[i]->getCellType() > 0) {
        return std::dynamic_pointer_cast<MZChatBubbleCell>(
            chat.chatTable.lock()->cellForRow(platform::IndexPath::forRow(static_cast<long>(i), 0)));
      }
    }
    return nullptr;
  }
  // Recordings served as their AMR renditions; `seconds` long each; held ones wait for releaseHeld().
  void serveVoice(const std::string& name, double seconds, bool held = false) {
    const auto dir = platform::AppPaths::tmp();
    ASSERT_TRUE(platform::createDirectories(dir));
    writeWav(dir / (name + ".wav"), seconds);
    ASSERT_TRUE(AudioConverter::ConvertWavToAmrWithWavPath(dir / (name + ".wav"), dir / (name + ".amr")));
    auto bytes = platform::readFile(dir / (name + ".amr"));
    ASSERT_TRUE(bytes);
    auto& stub = http->on("GET", "/voice/" + name + "!12k.amr").reply(200, "audio/amr", *bytes);
    if (held) stub.hold();
  }
  static std::filesystem::path wavOf(const std::string& name) {
    return MZBubbleCellModel::voiceFile(std::string(kVoice) + name + "!12k.amr", ".wav");
  }
};

TEST_F(ChatMediaTest, ATallPictureIsScaledSoItsShorterSideIs200) {
  struct Case {
    double w, h, expectW, expectH;
  };
  for (const auto& c : std::vector<Case>{{100, 150, 100, 150}, {400, 300, 266.7, 200}, {300, 900, 200, 600}}) {
    auto picture = std::make_shared<platform::Image>(static_cast<int>(c.w), static_cast<int>(c.h));
    auto fitted = MZChatViewController::scaleImageToFit(picture);
    ASSERT_TRUE(fitted);
    EXPECT_NEAR(fitted->size().width, c.expectW, 0.5) << c.w << "x" << c.h;
    EXPECT_NEAR(fitted->size().height, c.expectH, 0.5) << c.w << "x" << c.h;
    if (c.h <= 160) {
      EXPECT_EQ(fitted, picture) << "a short picture is its own thumbnail";
    }
  }
}

TEST_F(ChatMediaTest, TheBrowserTakesCachedPicturesAddressesAndPicturesSentHere) {
  auto chat = open({message(3, "image", "http://p/2.jpg", 1020), message(2, "image", "http://p/1.jpg", 1010),
                    message(1, "text", "", 1000)});
  // The image views loaded the first picture's thumbnail before.
  auto jpeg = platform::ImageCodec::encodeJPEG(platform::Image(4, 4, 1, platform::Color::black()), 0.9);
  ASSERT_TRUE(jpeg);
  CIVDiskCache::addData("http://p/1.jpg!160x160.jpg", *jpeg);
  // A picture sent during this visit: in the rows, not yet among the pictures.
  MZSocketMessageModel sent;
  sent.m_id = 4;
  sent.uid = "buyer-1";
  sent.message_type = "image";
  sent.transmit = "out";
  sent.created_time = 1030;
  sent.currentImage = std::make_shared<platform::Image>(400, 300);
  auto sentRow = MZBubbleCellModel::instanceFromMessage(sent);
  chat->items.push_back(sentRow);
  ASSERT_EQ(chat->images.size(), 2u);

  chat->showFullImage(sentRow);
  settle();
  auto browser = std::dynamic_pointer_cast<platform::PhotoBrowser>(top());
  ASSERT_TRUE(browser);
  EXPECT_EQ(chat->images.size(), 3u);
  EXPECT_EQ(browser->currentIndex(), 2u) << "opens on the tapped picture";
  EXPECT_TRUE(browser->displayActionButton);
  EXPECT_FALSE(browser->displayNavArrows);
  EXPECT_TRUE(browser->zoomPhotosToFill);
  EXPECT_TRUE(browser->enableGrid);
  EXPECT_FALSE(browser->isShowingGrid());
  ASSERT_EQ(chat->photos.size(), 3u);
  ASSERT_EQ(chat->thumbs.size(), 3u);
  EXPECT_TRUE(chat->thumbs[0].image) << "the cached thumbnail is used";
  EXPECT_EQ(chat->photos[0].url, "http://p/1.jpg");
  EXPECT_EQ(chat->thumbs[1].url, "http://p/2.jpg!160x160.jpg");
  EXPECT_EQ(chat->photos[2].image, sent.currentImage);
  ASSERT_TRUE(chat->thumbs[2].image);
  EXPECT_NEAR(chat->thumbs[2].image->size().height, 200, 0.5);
  EXPECT_FALSE(browser->thumbAtIndex(3)) << "no thumbnail past the list";
  // Controls hide on a tap and come back on the next.
  browser->tapPhoto();
  EXPECT_TRUE(browser->controlsHidden());
  EXPECT_TRUE(nav->isNavigationBarHidden());
  browser->tapPhoto();
  EXPECT_FALSE(nav->isNavigationBarHidden());
  EXPECT_TRUE(browser->showGrid());
  browser->selectGridPhoto(0);
  EXPECT_EQ(browser->currentIndex(), 0u);
  EXPECT_TRUE(browser->swipeToDismiss());
  settle();
  EXPECT_EQ(top(), chat);
}

// Bubbles without words say what they hold in the text display, and a tap there opens the
// picture or plays the recording, as a finger on the bubble does.
TEST_F(ChatMediaTest, PictureAndVoiceBubblesReadAndTakeTapsInTheTextDisplay) {
  serveVoice("a", 4.6);
  auto chat = open({message(2, "voice", std::string(kVoice) + "a", 1010), message(1, "image", "http://p/1.jpg", 1000)});
  settle();
  auto shown = platform::screen::ScreenText::capture();
  EXPECT_TRUE(shown.contains("(picture)")) << shown.text();
  EXPECT_TRUE(shown.contains("(voice 5\")")) << "the length once measured\n" << shown.text();

  const auto* voice = shown.find("(voice 5\")");
  ASSERT_TRUE(voice) << shown.text();
  ASSERT_TRUE(platform::screen::tap(*voice));
  settle();
  EXPECT_EQ(MZChatBubbleCell::getPlayingMId(), 2);
  EXPECT_EQ(platform::AudioPlayer::playingCount(), 1u);

  // The bubble is an area of its own in its row.
  shown = platform::screen::ScreenText::capture();
  const auto* picture = shown.find("(picture)");
  ASSERT_TRUE(picture) << shown.text();
  ASSERT_TRUE(platform::screen::tap(*picture));
  settle();
  auto browser = std::dynamic_pointer_cast<platform::PhotoBrowser>(top());
  ASSERT_TRUE(browser) << "the picture browser opens";
  EXPECT_EQ(browser->currentIndex(), 0u);
}

TEST_F(ChatMediaTest, OneRecordingPlaysAtATimeAndEachWayStopsIt) {
  serveVoice("a", 2.6);
  serveVoice("b", 1.2);
  auto chat = open({message(2, "voice", std::string(kVoice) + "b", 1010), message(1, "voice", std::string(kVoice) + "a", 1000)});
  auto first = cellOf(*chat, 1);
  auto second = cellOf(*chat, 2);
  ASSERT_TRUE(first && second);
  // Played for the first time: no WAV yet, so it is made and measured here.
  std::filesystem::remove(wavOf("a"));
  // As a recording leaves the session: playback takes it back.
  auto& session = platform::AudioSession::shared();
  session.setCategory(platform::AudioSession::kCategoryPlayAndRecord);
  session.setActive(false);

  const auto playing = [&] { return MZChatBubbleCell::getPlayingMId(); };
  chat->playAudio(first);
  settle();
  EXPECT_EQ(playing(), 1);
  EXPECT_EQ(session.category(), platform::AudioSession::kCategoryPlayback);
  EXPECT_TRUE(session.isActive());
  EXPECT_TRUE(first->voiceIV->isAnimating());
  EXPECT_EQ(platform::AudioPlayer::playingCount(), 1u);
  EXPECT_TRUE(std::filesystem::exists(MZBubbleCellModel::voiceFile(std::string(kVoice) + "a!12k.amr", ".amr")))
      << "kept under a name of its address";
  auto label = std::dynamic_pointer_cast<platform::Label>(first->messageCTV.lock());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "3\"         ");
  EXPECT_DOUBLE_EQ(first->cellModelData->width, 67.5);

  // A second tap stops it; a third plays it from the start.
  chat->playAudio(first);
  settle();
  EXPECT_EQ(playing(), -1);
  EXPECT_FALSE(first->voiceIV->isAnimating());
  EXPECT_EQ(platform::AudioPlayer::playingCount(), 0u);
  chat->playAudio(first);
  settle();
  EXPECT_EQ(playing(), 1);

  // Another recording stops the first.
  chat->playAudio(second);
  settle();
  EXPECT_EQ(playing(), 2);
  EXPECT_FALSE(first->voiceIV->isAnimating());
  EXPECT_TRUE(second->voiceIV->isAnimating());
  EXPECT_EQ(platform::AudioPlayer::playingCount(), 1u);

  // Its end (1.2 s on the loop's clock).
  mztest::TestEnvironment::advance(std::chrono::milliseconds(1300));
  EXPECT_EQ(playing(), -1);
  EXPECT_FALSE(second->voiceIV->isAnimating());

  // An interruption.
  chat->playAudio(first);
  settle();
  ASSERT_EQ(playing(), 1);
  platform::AudioPlayer::interruptAll();
  EXPECT_EQ(playing(), -1);
  EXPECT_FALSE(first->voiceIV->isAnimating());

  // The recorder starting, then the screen going away.
  for (const char* way : {"recording", "disappearing"}) {
    chat->playAudio(first);
    settle();
    ASSERT_EQ(playing(), 1) << way;
    if (std::string(way) == "recording") {
      chat->playerStopPlay();
    } else {
      chat->viewWillDisappear(false);
    }
    EXPECT_EQ(playing(), -1) << way;
    EXPECT_EQ(platform::AudioPlayer::playingCount(), 0u) << way;
  }
  EXPECT_TRUE(chattest::ChatTest::toasts.empty());
}

TEST_F(ChatMediaTest, AFailedDownloadOrABadFilePlaysNothing) {
  http->on("GET", "/voice/gone!12k.amr").reply(404, "text/plain", "gone");
  serveVoice("bad", 1);
  auto chat = open({message(2, "voice", std::string(kVoice) + "bad", 1010), message(1, "voice", std::string(kVoice) + "gone", 1000)});
  chattest::ChatTest::toasts.clear();
  chat->playAudio(cellOf(*chat, 1));
  settle();
  EXPECT_EQ(MZChatBubbleCell::getPlayingMId(), -1);
  EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"语音下载失败"}));

  // A WAV file the player cannot open: nothing plays and nothing is shown.
  chattest::ChatTest::toasts.clear();
  ASSERT_TRUE(platform::writeFileAtomically(wavOf("bad"), std::string("RIFF\x04\0\0\0WAVEjunk", 16)));
  chat->playAudio(cellOf(*chat, 2));
  settle();
  EXPECT_EQ(MZChatBubbleCell::getPlayingMId(), -1);
  EXPECT_EQ(platform::AudioPlayer::playingCount(), 0u);
  EXPECT_TRUE(chattest::ChatTest::toasts.empty());
}

// A body that is no recording keeps its placeholder when the conversation opens, and a tap on it
// says so as a failed download does; nothing of it is kept.
TEST_F(ChatMediaTest, ARecordingThatCannotBeReadKeepsItsPlaceholderAndFailsWhenTapped) {
  const auto wav = platform::AppPaths::tmp() / "sent.wav";
  ASSERT_TRUE(platform::createDirectories(wav.parent_path()));
  writeWav(wav, 1);
  struct Case {
    const char* name;
    const char* type;
    std::string body;
  } cases[] = {
      {"html", "text/html", "<html><body>not found</body></html>"},
      {"wav", "audio/wav", *platform::readFile(wav)},
      {"empty", "audio/amr", ""},
  };
  std::vector<json> page;
  std::int64_t id = 0;
  for (const auto& c : cases) {
    http->on("GET", std::string("/voice/") + c.name + "!12k.amr").reply(200, c.type, c.body);
    ++id;
    page.insert(page.begin(), message(id, "voice", std::string(kVoice) + c.name, 1000 + static_cast<std::int32_t>(id), "in"));
  }
  auto chat = open(page);
  settle();
  id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = cellOf(*chat, ++id);
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(cell->messageCTV.lock())->text(), "         ...");
    chattest::ChatTest::toasts.clear();
    chat->playAudio(cell);
    settle();
    EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"语音下载失败"}));
    EXPECT_EQ(MZChatBubbleCell::getPlayingMId(), -1);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(cell->messageCTV.lock())->text(), "         ...");
    for (const char* extension : {".amr", ".wav"}) {
      EXPECT_FALSE(std::filesystem::exists(MZBubbleCellModel::voiceFile(std::string(kVoice) + c.name + "!12k.amr", extension)))
          << extension;
    }
  }
}

// A received recording is measured when its conversation opens: converted off the main loop, kept
// for the user alone, and the bubble already on screen takes the recording's width.
TEST_F(ChatMediaTest, AReceivedRecordingConvertsOffTheMainLoopAndWidensTheBubbleOnScreen) {
  serveVoice("a", 2.6, true);
  auto chat = open({message(1, "voice", std::string(kVoice) + "a", 1000, "in")});
  auto cell = cellOf(*chat, 1);
  ASSERT_TRUE(cell);
  auto label = std::dynamic_pointer_cast<platform::Label>(cell->messageCTV.lock());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "         ...");
  EXPECT_EQ(cell->bubbleConsW, 93);

  // The conversion queue is held: the download lands and the main loop turns, but nothing is
  // converted on it.
  std::promise<void> release;
  MZBubbleCellModel::voiceQueue().async([held = release.get_future().share()] { held.wait(); });
  const auto amr = MZBubbleCellModel::voiceFile(std::string(kVoice) + "a!12k.amr", ".amr");
  http->releaseHeld();
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(amr); }));
  platform::RunLoop::main().runPending();
  EXPECT_FALSE(std::filesystem::exists(wavOf("a")));
  EXPECT_EQ(label->text(), "         ...");

  release.set_value();
  settle();
  EXPECT_EQ(label->text(), "         3\"");
  EXPECT_EQ(cellOf(*chat, 1), cell) << "the same cell, not one made again";
  EXPECT_EQ(cell->bubbleConsW, 100) << "67.2 wide and the bubble's 33";
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->bubbleIV->frame().width(), 100);
  EXPECT_TRUE(onlyTheUsers(amr));
  EXPECT_TRUE(onlyTheUsers(wavOf("a")));
}

// Received recordings are kept in Documents within 50 MiB, as the pictures' cache is: past it the
// ones used longest ago go, those left by earlier runs included. Nothing else there is touched.
TEST_F(ChatMediaTest, KeptRecordingsStayUnderTheirBoundByDroppingTheOnesUsedLongestAgo) {
  const auto documents = platform::AppPaths::documents();
  ASSERT_TRUE(platform::createDirectories(documents));
  // Thirty recordings of 2 MiB in each rendition from earlier runs, the first used longest ago
  // (files of that size, without their bytes).
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::filesystem::path> earlier;
  for (int n = 0; n < 30; ++n) {
    for (const char* extension : {".amr", ".wav"}) {
      auto file = MZBubbleCellModel::voiceFile("http://127.0.0.1:9/old/" + std::to_string(n) + "!12k.amr", extension);
      ASSERT_TRUE(platform::writeFileAtomically(file, ""));
      std::filesystem::resize_file(file, 2u << 20);
      std::filesystem::last_write_time(file, now - std::chrono::hours(100 - n));
      earlier.push_back(file);
    }
  }
  const std::vector<std::filesystem::path> others = {documents / "output-1.mp4", documents / "notes.amr",
                                                     documents / "0123456789abcdef0123456789abcdef.txt"};
  for (const auto& file : others) {
    ASSERT_TRUE(platform::writeFileAtomically(file, ""));
    std::filesystem::resize_file(file, 8u << 20);
    std::filesystem::last_write_time(file, now - std::chrono::hours(200));
  }

  serveVoice("a", 2.6);
  auto chat = open({message(1, "voice", std::string(kVoice) + "a", 1000, "in")});
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(wavOf("a")); }));
  settle();

  std::uint64_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(documents)) {
    const auto name = entry.path().filename().string();
    if (name.size() == 36 && (name.ends_with(".amr") || name.ends_with(".wav"))) kept += entry.file_size();
  }
  EXPECT_LE(kept, 50u << 20);
  EXPECT_GT(kept, 45u << 20) << "no more go than the bound asks";
  EXPECT_TRUE(std::filesystem::exists(MZBubbleCellModel::voiceFile(std::string(kVoice) + "a!12k.amr", ".amr")));
  EXPECT_TRUE(std::filesystem::exists(wavOf("a")));
  // The ones used longest ago went first.
  std::size_t firstKept = earlier.size();
  for (std::size_t n = earlier.size(); n-- > 0;) {
    if (std::filesystem::exists(earlier[n])) firstKept = n;
  }
  for (std::size_t n = firstKept; n < earlier.size(); ++n) EXPECT_TRUE(std::filesystem::exists(earlier[n])) << n;
  EXPECT_GT(firstKept, 0u);
  for (const auto& file : others) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

// Thirty recordings received in one run, each downloaded and converted: both renditions of all of
// them count against the one bound, whichever road wrote them. (The downloads and the conversions
// had each kept a folder count of their own, read when first used: once one recording had been
// converted, the conversions never saw the later downloads, and the folder grew past the bound.)
TEST_F(ChatMediaTest, ThirtyRecordingsInOneRunKeepBothRenditionsWithinTheOneBound) {
  constexpr int kRecordings = 30;
  serveVoice("v0", 110);  // a 1.76 MB WAV from 176 KB of AMR: thirty pass the bound by a tenth
  const auto bytes = platform::readFile(platform::AppPaths::tmp() / "v0.amr");
  ASSERT_TRUE(bytes);
  // The first conversation's recording is downloaded and converted first, the others after it.
  open({message(1, "voice", std::string(kVoice) + "v0", 1000, "in")});
  ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(wavOf("v0")); }));
  settle();
  std::vector<json> page;
  for (int n = kRecordings - 1; n > 0; --n) {
    http->on("GET", "/voice/v" + std::to_string(n) + "!12k.amr").reply(200, "audio/amr", *bytes);
    page.push_back(message(n + 1, "voice", std::string(kVoice) + "v" + std::to_string(n), 1000 + n, "in"));
  }
  open(page);
  ASSERT_TRUE(mztest::runUntil([&] { return http->requests().size() >= kRecordings + 4; }, std::chrono::seconds(60)));
  // Every download is in; the conversion queue then ends with the last of them.
  settle();
  platform::DispatchQueue::drainAll();
  settle();

  std::uint64_t kept = 0, amr = 0, wav = 0;
  for (const auto& entry : std::filesystem::directory_iterator(platform::AppPaths::documents())) {
    const auto name = entry.path().filename().string();
    if (name.size() != 36) continue;
    kept += entry.file_size();
    amr += name.ends_with(".amr");
    wav += name.ends_with(".wav");
  }
  EXPECT_LE(kept, MZBubbleCellModel::kMaximumKeptVoiceBytes) << amr << " AMR and " << wav << " WAV files";
  EXPECT_GT(kept, MZBubbleCellModel::kMaximumKeptVoiceBytes * 8 / 10) << "no more go than the bound asks";
  EXPECT_TRUE(std::filesystem::exists(wavOf("v29"))) << "the newest conversion stays";
}

// A recording that writes gigabytes: 3 MB of frames (half an hour) is past the download's bound,
// 6,001 frames (192 KB) within it but past the converter's two minutes. Opening the conversation
// keeps the placeholders and nothing of either file; a tap fails as a failed download does.
TEST_F(ChatMediaTest, RecordingsPastTheirBoundsKeepNothingAndFailWhenTapped) {
  mztest::TestPlatformServer loopback;
  http->passThrough(loopback.baseUrl());
  loopback.replyRaw("/voice/huge!12k.amr", 200, "audio/amr", amrFrames((3u << 20) / 32));
  loopback.replyRaw("/voice/long!12k.amr", 200, "audio/amr", amrFrames(AudioConverter::kMaximumWavFrames + 1));
  const auto huge = loopback.baseUrl() + "/voice/huge";
  const auto longer = loopback.baseUrl() + "/voice/long";
  mztest::LogCapture log;
  auto chat = open({message(2, "voice", longer, 1010, "in"), message(1, "voice", huge, 1000, "in")});
  ASSERT_TRUE(waitFor([&] { return log.contains("The reply is too large.") && log.contains("longer than"); }))
      << testing::PrintToString(log.lines());
  settle();
  const auto nothingKept = [&] {
    for (const auto& address : {huge, longer}) {
      for (const char* extension : {".amr", ".wav"}) {
        EXPECT_FALSE(std::filesystem::exists(MZBubbleCellModel::voiceFile(address + "!12k.amr", extension))) << address << extension;
      }
    }
  };
  for (const std::int64_t id : {1, 2}) {
    SCOPED_TRACE(id);
    auto cell = cellOf(*chat, id);
    ASSERT_TRUE(cell);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(cell->messageCTV.lock())->text(), "         ...");
    EXPECT_EQ(cell->cellModelData->width, 60);
  }
  nothingKept();

  for (const std::int64_t id : {1, 2}) {
    SCOPED_TRACE(id);
    chattest::ChatTest::toasts.clear();
    chat->playAudio(cellOf(*chat, id));
    ASSERT_TRUE(waitFor([&] { return !chattest::ChatTest::toasts.empty(); }));
    settle();
    EXPECT_EQ(chattest::ChatTest::toasts, (std::vector<std::string>{"语音下载失败"}));
    EXPECT_EQ(MZChatBubbleCell::getPlayingMId(), -1);
    EXPECT_EQ(platform::AudioPlayer::playingCount(), 0u);
  }
  nothingKept();
}

TEST_F(ChatMediaTest, TheGoodsCardGetsTheTokenOnlyOnThePlatformsOwnHosts) {
  auto chat = open({});
  http->on("GET", "/goods/1").reply(200, "text/html", "<html></html>");
  http->on("GET", "/p").reply(200, "text/html", "<html></html>");
  struct Case {
    std::string link, opened;
  };
  const std::string own = MZServerConfig::current().mobileWebBase;
  for (const auto& c : std::vector<Case>{
           {own + "/goods/1", own + "/goods/1?access_token=tok&access_token_type=oauth"},
           {own + "/goods/1?a=1", own + "/goods/1?a=1&access_token=tok&access_token_type=oauth"},
           {"http://elsewhere.example/p?x=1", "http://elsewhere.example/p?x=1"},
       }) {
    MZSocketMessageModel card;
    card.m_id = 9;
    card.message_type = "goods";
    card.transmit = "out";
    card.resource_url = c.link;
    chat->showProduct(MZBubbleCellModel::instanceFromMessage(card));
    settle();
    auto page = std::dynamic_pointer_cast<MZShopHomeWebController>(top());
    ASSERT_TRUE(page) << c.link;
    EXPECT_EQ(page->url(), c.opened);
    nav->popViewController(false);
    settle();
  }
}

TEST_F(ChatMediaTest, TheProfileAndAnAdminsCardOpenThroughTheirHooks) {
  std::vector<MZChatViewController::ProfileOf> profiles;
  std::vector<std::int64_t> cards;
  MZChatViewController::setProfileScreen([&](const MZChatViewController::ProfileOf& p) {
    profiles.push_back(p);
    return std::make_shared<platform::ViewController>();
  });
  MZChatViewController::setAdminDetailScreen([&](std::int64_t id) {
    cards.push_back(id);
    return std::make_shared<platform::ViewController>();
  });
  auto chat = open({});
  chat->goAdminDetail(0);
  EXPECT_TRUE(cards.empty()) << "0 is the shop itself";
  chat->goAdminDetail(12);
  settle();
  EXPECT_EQ(cards, (std::vector<std::int64_t>{12}));
  nav->popViewController(false);
  chat->goUserDetails();
  settle();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0].fans_id, 501);
  EXPECT_FALSE(profiles[0].buyer_id);
  EXPECT_EQ(profiles[0].fans_name, "陈小姐");
  EXPECT_EQ(profiles[0].fans_avatar, "http://a/1.png");

  // A platform buyer is addressed by buyer id; the record's empty name and avatar give way.
  MZUserModel buyer;
  buyer.uid = "buyer-1";
  buyer.fans_id = 77;
  buyer.register_type = "pelora";
  chat->user = buyer;
  const auto p = chat->profileOf();
  EXPECT_EQ(p.buyer_id, 77);
  EXPECT_FALSE(p.fans_id);
  EXPECT_EQ(p.register_type, "pelora");
  EXPECT_EQ(p.fans_name, "陈小姐");
  EXPECT_EQ(p.fans_avatar, "http://a/1.png");
  ASSERT_TRUE(p.user);
}

TEST_F(ChatMediaTest, TheAdminsButtonShowsAloneOrGroupAndOpensTheChatInfo) {
  struct Case {
    const char* name;
    json reply;
    const char* picture;
  };
  for (const auto& c : std::vector<Case>{{"one admin", admins(1), "alone"},
                                         {"two admins", admins(2), "group"},
                                         {"an error", json{{"code", 500}, {"msg", "坏了"}}, "group"}}) {
    SCOPED_TRACE(c.name);
    auto chat = open({}, c.reply);
    EXPECT_EQ(chat->multiChatPicture, c.picture);
    EXPECT_EQ(chat->navigationItem().rightBarButtonItem(), chat->multiChatBarItem);
    // What shows on the bar is a figure on the bar's own ground, not a filled box.
    const auto picture = chat->multiChatButton->currentImage();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixel(0, 0).alpha8(), 0);
    EXPECT_EQ(picture->pixel(picture->pixelWidth() - 1, 0).alpha8(), 0);
    EXPECT_EQ(picture->pixel(picture->pixelWidth() * 2 / 5, picture->pixelHeight() - 8).alpha8(), 255);
    nav->popViewController(false);
    settle();
  }

  static std::shared_ptr<FakeChatInfo> made;
  platform::ScreenRegistry::shared().registerScreen(MZChatViewController::kChatInfoStoryboard, MZChatViewController::kChatInfoIdentifier,
                                                    [] { return made = std::make_shared<FakeChatInfo>(); });

  auto chat = open({});
  chat->multiChatButton->sendActions(platform::kTouchUpInside);
  settle();
  auto info = std::exchange(made, nullptr);
  platform::ScreenRegistry::shared().unregisterStoryboard(MZChatViewController::kChatInfoStoryboard);
  MZChatScreens::registerScreens();
  ASSERT_TRUE(info);
  EXPECT_EQ(top(), info);
  ASSERT_TRUE(info->opening);
  EXPECT_EQ(info->opening->uid, "buyer-1");
  EXPECT_EQ(info->opening->register_type, "weixin");
  EXPECT_EQ(info->opening->fans_id, 501);
  EXPECT_EQ(info->opening->last_m_id, 0) << "no rows";
}

TEST(ChatMediaWav, TheHeaderReaderTakesPcmAndRefusesTheRest) {
  const auto header = [](std::uint16_t tag, std::uint32_t rate, std::uint32_t dataSize, std::size_t dataBytes, bool fmt = true) {
    std::string out = "RIFF";
    auto u32 = [&out](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&out](std::uint16_t v) {
      out += static_cast<char>(v & 0xff);
      out += static_cast<char>(v >> 8);
    };
    u32(0);
    out += "WAVE";
    if (fmt) {
      out += "fmt ";
      u32(16);
      u16(tag);
      u16(1);
      u32(8000);
      u32(rate);
      u16(2);
      u16(16);
    }
    out += "data";
    u32(dataSize);
    out.append(dataBytes, '\0');
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
  };
  for (const auto& c : std::vector<Case>{
           {"two seconds", header(1, 16000, 32000, 32000), 2.0},
           {"a size past the end counts what is there", header(1, 16000, 0xffffffff, 8000), 0.5},
           {"not PCM", header(3, 16000, 16, 16), std::nullopt},
           {"a rate of 0", header(1, 0, 16, 16), std::nullopt},
           {"no format chunk", header(1, 16000, 16, 16, false), std::nullopt},
           {"cut in the header", header(1, 16000, 16, 16).substr(0, 30), std::nullopt},
           {"not RIFF", std::string("RIFX") + header(1, 16000, 16, 16).substr(4), std::nullopt},
           {"empty", std::string(), std::nullopt},
       }) {
    auto read = platform::readWavFormat(c.bytes);
    EXPECT_EQ(static_cast<bool>(read), c.seconds.has_value()) << c.name;
    if (read && c.seconds) {
      EXPECT_DOUBLE_EQ(read->duration(), *c.seconds) << c.name;
    }
  }
}

}  // namespace
