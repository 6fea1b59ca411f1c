// The bubble layout model's content views, sizes, cell types and row lists.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "chat/MZContentInMessageModel.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZBubbleCellModel.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "media/AudioConverter.h"
#include "media/BoundedFolder.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "service/PLTorvaneService.h"
#include "ui/MZColorManager.h"

namespace {

using nlohmann::json;

bool isIn(const MZSocketMessageModel& m) { return m.transmit == "in"; }

// Asking a JSON null or number for a string would throw, so a value of another kind reads as empty
// text.
std::string textOf(const json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

const char* kNineBlanks = "         ";

// A missing menu name and an empty one both give the fallback.
std::string menuText(const MZSocketMessageModel& m, const char* fallback) {
  if (m.menu_name && !m.menu_name->empty()) return "我点击了 -【" + *m.menu_name + "】";
  return fallback;
}

// The content history pages carry for each type; nothing keeps the content as it is.
void rewriteHistoryContent(MZSocketMessageModel& m) {
  // A card must keep its content, because instanceFromMessage parses it as JSON later. The other
  // types here also go on unchanged.
  const auto& type = m.message_type;
  if (type == "voice" || type == "text" || type == "link" || type == "card" || type == "image") return;
  if (type == "video") {
    m.content = "[视频]";
  } else if (type == "location") {
    m.content = "[地理位置]";
  } else if (type == "click") {
    m.content = menuText(m, "[菜单回复点击]");
  } else if (type == "view") {
    m.content = menuText(m, "[菜单链接点击]");
  } else if (type == "scan") {
    m.content = "[二维码扫描]";
  } else if (type == "news") {
    if (m.news_list.empty()) {
      m.content = "【图文】";
    } else {
      const auto& first = m.news_list.front();
      // value() throws on JSON that is not an object, hence the check; a missing key gives null,
      // which textOf turns into empty text.
      const json url = first.is_object() ? first.value("url", json()) : json();
      const json title = first.is_object() ? first.value("title", json()) : json();
      m.content = "【<a href=\"" + textOf(url) + "\">" + textOf(title) + "</a>】";
    }
  } else if (type == "multicard") {
    // Parsing with exceptions off turns bad text into a discarded value that is no object. The
    // list then stays empty, isNewsBlock says no, and the message is laid as text.
    auto parsed = json::parse(m.content, nullptr, false);
    m.news_list.clear();
    if (parsed.is_object() && parsed.contains("news") && parsed["news"].is_array()) {
      for (const auto& card : parsed["news"]) m.news_list.push_back(card);
    }
  } else {
    m.content = "[未知的消息类型]";
  }
}

}  // namespace

// Decides whether news is laid as a picture block or as text. Two or more entries are enough
// whatever their covers; a single entry needs a non-empty cover, found under a different key for
// each type. One news article without a cover is therefore laid as a text link.
bool MZBubbleCellModel::isNewsBlock(const MZSocketMessageModel& m) {
  const char* coverKey = m.message_type == "news" ? "cover_attachment_url" : m.message_type == "multicard" ? "cover" : nullptr;
  if (!coverKey) return false;
  if (m.news_list.size() >= 2) return true;
  if (m.news_list.size() != 1 || !m.news_list.front().is_object()) return false;
  return !textOf(m.news_list.front().value(coverKey, json())).empty();
}

// Works on its own copy of the message, so the changes to content and resource_url below never
// reach the caller's. The transmit kinds are tested before the message type, and each branch
// returns early; whatever no branch takes is laid as text at the end.
std::shared_ptr<MZBubbleCellModel> MZBubbleCellModel::instanceFromMessage(const MZSocketMessageModel& source) {
  auto model = std::make_shared<MZBubbleCellModel>();
  model->message = std::make_shared<MZSocketMessageModel>(source);
  auto& m = *model->message;
  const bool in = isIn(m);
  const auto& type = m.message_type;
  if (m.transmit == "time") {
    model->height = 20;
    return model;
  }
  if (m.transmit == "chat_admins") {
    const double textWidth = std::min(2048.0, platform::FontMetrics::width(m.content, platform::Font::system(12)));
    const double available = std::trunc(platform::Screen::main().applicationFrame().width() - 60);
    // A notice that fits one line is 20 high; a longer one grows by 10 for each available width of
    // text. With 260 available, text 520 wide gives 520 / 260 * 10 + 20 = 40.
    model->height = textWidth <= available ? 20 : std::trunc(textWidth / available * 10 + 20);
    return model;
  }
  if (isNewsBlock(m)) {
    // Two entries give 2 * 65 + 91 = 221 and three give 286; a single entry has its own fixed
    // height.
    model->height = m.news_list.size() == 1 ? 156 : std::trunc(static_cast<double>(m.news_list.size()) * 65 + 91);
    model->width = 230;
    return model;
  }
  if (type == "card") {
    auto card = MZContentInMessageModel::fromJsonText(m.content);
    if (!card) platform::logWarning("a goods card message does not read: " + card.error().describe());
    // A card that does not parse is still laid, from a default model, so the row is not lost;
    // fields without a value fall back to empty text.
    const auto c = card ? *card : MZContentInMessageModel{};
    const auto colour = in ? platform::Color::rgb255(80, 80, 80) : platform::Color::whiteColor();
    const auto font = platform::Font::named("Helvetica", 14);
    auto box = std::make_shared<platform::View>(platform::Rect(in ? 77 : 36, 15, 205, 80));
    box->setBackgroundColor(platform::Color::clear());
    auto cover = std::make_shared<platform::ImageView>(platform::Rect(5, 10, 60, 60));
    cover->setContentMode(platform::ContentMode::ScaleAspectFill);
    cover->setClipsToBounds(true);
    cover->layer().setCornerRadius(2);
    cover->setUserInteractionEnabled(false);
    cover->setImageWithURL(c.cover.value_or(""), MZColorManager::imageForDefaultImage());
    auto title = std::make_shared<platform::Label>(platform::Rect(75, 10, 127, 40));
    title->setNumberOfLines(2);
    title->setFont(font);
    title->setTextColor(colour);
    title->setText(c.title.value_or(""));
    if (c.title && !c.title->empty()) {
      auto f = title->frame();
      // A title measured at over 120 gets the height of two lines: 130 wide gives 36, 100 wide
      // gives 20.
      f.size.height = platform::FontMetrics::width(*c.title, font) > 120 ? 36 : 20;
      title->setFrame(f);
    }
    auto price = std::make_shared<platform::Label>(platform::Rect(75, 50, 127, 25));
    price->setNumberOfLines(1);
    price->setFont(font);
    price->setTextColor(colour);
    price->setText("￥" + c.desc.value_or(""));
    box->addSubview(cover);
    box->addSubview(title);
    box->addSubview(price);
    // From here on the model's resource_url is the card's link, in place of whatever address the
    // message carried.
    m.resource_url = c.link.value_or("");
    model->contetnCTV = box;
    model->height = 60;
    model->width = 205;
    return model;
  }
  if (type == "image") {
    auto picture = std::make_shared<platform::ImageView>(platform::Rect(in ? 77 : 163, 16, 80, 80));
    picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->layer().setCornerRadius(7);
    picture->setUserInteractionEnabled(false);
    // The local picture is used only while the message has no address. The size suffix goes on the
    // fetched address alone, so resource_url keeps its plain form.
    if (m.currentImage && m.resource_url.empty()) {
      picture->setImage(m.currentImage);
    } else {
      picture->setImageWithURL(m.resource_url + "!160x160.jpg", MZColorManager::imageForDefaultImage());
    }
    model->contetnCTV = picture;
    model->height = 64;
    model->width = 64;
    return model;
  }
  if (type == "voice") {
    m.content = in ? "      [语音] " + m.content : std::string("[语音]      ");
    auto label = std::make_shared<platform::Label>(platform::Rect(in ? 85 : 176, 24, 60, 20));
    label->setFont(platform::Font::system(16));
    label->setTextColor(in ? platform::Color::rgb255(107, 107, 107) : platform::Color::whiteColor());
    // The dots hold the place of the duration until setVoiceDuration replaces them; the blanks
    // stand on the same side in both.
    label->setText(in ? std::string(kNineBlanks) + "..." : std::string("...") + kNineBlanks);
    model->contetnCTV = label;
    model->height = 20;
    model->width = 60;
    // An address wins over a local recording. The fetch ends after this method has returned, so
    // the row starts at width 60 and is widened later, while a local recording is measured before
    // the return.
    if (!m.resource_url.empty()) {
      fetchVoice(model);
    } else if (m.currentVoice) {
      model->measureSentVoice();
    }
    return model;
  }
  // History pages have had these texts set by rewriteHistoryContent already, but a message given
  // straight to this method has not. Setting them twice gives the same text.
  if (type == "click") m.content = menuText(m, "[菜单回复点击]");
  if (type == "view") m.content = menuText(m, "[菜单链接点击]");
  if (type == "scan") m.content = "[二维码扫描]";
  auto text = std::make_shared<CTView>(platform::Rect(in ? 85 : 12, 24, 192, 20));
  text->setBackgroundColor(platform::Color::clear());
  text->font = platform::Font::system(16);
  if (in) {
    text->setNomalColor(platform::Color::rgb255(107, 107, 107), platform::Color::rgb255(86, 171, 228),
                        platform::Color::rgb255(22, 90, 127), m.content);
  } else {
    // The shop's bubble is a light blue: its links take the deep blue a link keeps there.
    text->setNomalColor(platform::Color::whiteColor(), platform::Color::rgb255(22, 90, 127),
                        platform::Color::rgb255(107, 107, 107), m.content);
  }
  // Puts the right edge of the shop's text at 236: a width of 100 moves x to 136. At 224 the
  // result would be 12, the x the view starts with, so wider text stays where it is.
  if (!in && text->frame().width() < 224) {
    auto f = text->frame();
    f.origin.x = 236 - f.width();
    text->setFrame(f);
  }
  // The bubble cell gives the handler that opens links.
  text->urlJumpBlock = [](const std::string&) {};
  model->contetnCTV = text;
  model->height = text->frame().height();
  model->width = text->frame().width();
  return model;
}

// Expects the page newest first and puts each message at the front, so the rows read oldest first.
// A time row goes above the newer of two messages further apart than kSilence, and one above the
// oldest of the page. For a page C, B, A with a long gap between B and C the rows are: time of A,
// A, B, time of C, C.
MZBubbleCellModel::Lists MZBubbleCellModel::getBubbleArrayFromDialogList(const std::vector<MZSocketMessageModel>& page,
                                                                         const Models& items, const Models& images) {
  Lists lists{items, images};
  const MZSocketMessageModel* predecessor = nullptr;
  for (std::size_t i = 0; i < page.size(); ++i) {
    MZSocketMessageModel m = page[i];
    // The image list gets a model of its own, separate from the one in the rows; isEqual can still
    // match the two by m_id.
    if (m.message_type == "image") lists.images.insert(lists.images.begin(), instanceFromMessage(m));
    rewriteHistoryContent(m);
    if (predecessor && static_cast<std::int64_t>(predecessor->created_time) - m.created_time > kSilence) {
      lists.items.insert(lists.items.begin(), instanceFromMessage(*MZSocketMessageModel::instanceForDateModel(predecessor->created_time)));
    }
    lists.items.insert(lists.items.begin(), instanceFromMessage(m));
    if (i + 1 == page.size()) {
      lists.items.insert(lists.items.begin(), instanceFromMessage(*MZSocketMessageModel::instanceForDateModel(m.created_time)));
    }
    // Points into the page and not at m, a copy that ends with this turn of the loop.
    predecessor = &page[i];
  }
  return lists;
}

// Appends one newer message, with a time row before it when the list is empty or the silence was
// long. Without an image list the returned one is empty. Unlike the history path, both lists share
// the same model here.
MZBubbleCellModel::Lists MZBubbleCellModel::addItemData(const std::shared_ptr<MZBubbleCellModel>& model, const Models& items,
                                                        const std::optional<Models>& images) {
  Lists lists{items, images.value_or(Models{})};
  const auto time = model->message->created_time;
  if (lists.items.empty() || static_cast<std::int64_t>(time) - lists.items.back()->message->created_time > kSilence) {
    lists.items.push_back(instanceFromMessage(*MZSocketMessageModel::instanceForDateModel(time)));
  }
  lists.items.push_back(model);
  // An image whose m_id is below 1 joins the rows but not the image list.
  if (images && model->message->message_type == "image" && model->message->m_id >= 1) lists.images.push_back(model);
  return lists;
}

// Incoming messages are settled before the news test, so only an outgoing block becomes kShopNews.
// Any other transmit value falls through to kShop.
int MZBubbleCellModel::getCellType() const {
  const auto& t = message->transmit;
  if (t == "time") return kTimeRow;
  if (t == "in") return kCustomer;
  if (t == "chat_admins") return kAdminNotice;
  if (t == "out" && isNewsBlock(*message)) return kShopNews;
  return kShop;
}

// Adds the space around the content: a single news block gives 156 + 34 = 190, a voice row 20 + 48
// = 68.
double MZBubbleCellModel::getCellHeight() const {
  return std::trunc(height) + (getCellType() == kShopNews ? 34 : 48);
}

// Content up to 29 high keeps its measured width, cut to a whole number. Taller text gets the full
// 192, while pictures and news blocks keep the width set for them.
double MZBubbleCellModel::getMessageWidth() const {
  if (height <= 29) return std::trunc(width);
  const auto& type = message->message_type;
  if (type == "image" || type == "voice" || ((type == "news" || type == "multicard") && !message->news_list.empty())) return width;
  return 192;
}

// Two models without a message are not equal, as there is no m_id to compare.
bool MZBubbleCellModel::isEqual(const MZBubbleCellModel& other) const {
  return message && other.message && message->m_id == other.message->m_id;
}

void MZBubbleCellModel::setVoiceDuration(double seconds) {
  const auto n = static_cast<long>(std::round(seconds));  // halves away from zero
  const bool in = isIn(*message);
  auto label = std::dynamic_pointer_cast<platform::Label>(contetnCTV);
  const std::string number = std::to_string(n) + "\"";
  if (label) label->setText(in ? std::string(kNineBlanks) + number : number + kNineBlanks);
  // The bubble grows by 2.4 a second from 60, up to the screen's width less 128. Five seconds give
  // 72; on a 320 wide screen the limit of 192 is reached at 55 seconds.
  width = std::min(static_cast<double>(n) * 2.4 + 60, platform::Screen::main().bounds().width() - 128);
  if (label) {
    auto f = label->frame();
    f.size.width = width;
    label->setFrame(f);
  }
}

namespace {

// A received recording's file: the MD5 of its address in hexadecimal, then ".amr" or ".wav".
bool isKeptVoiceName(const std::string& name) {
  // 32 hexadecimal digits and a four-character ending make 36. The test keeps other files in
  // Documents from counting as recordings.
  if (name.size() != 36 || (!name.ends_with(".amr") && !name.ends_with(".wav"))) return false;
  return std::all_of(name.begin(), name.begin() + 32, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The received recordings in Documents, under their bound; the main loop (downloads) and the
// conversion queue both note files. One folder for every change, whoever makes it: a folder per
// caller would count only the files that passed through it.
std::mutex gKeptVoicesMutex;

// Runs the change with the mutex held. The mutex is not recursive, so a change must not call this
// function again or it would wait on itself.
void changeKeptVoices(const std::function<void(BoundedFolder&)>& change) {
  static BoundedFolder* kept = [] {
    auto* made = new BoundedFolder([] { return platform::AppPaths::documents(); }, isKeptVoiceName,
                                   MZBubbleCellModel::kMaximumKeptVoiceBytes);
    platform::registerResetHook([made] {
      std::lock_guard lock(gKeptVoicesMutex);
      made->forgetAll();
    });
    return made;
  }();
  std::lock_guard lock(gKeptVoicesMutex);
  change(*kept);
}

}  // namespace

std::string MZBubbleCellModel::voiceAddress(const std::string& resourceUrl) {
  // The size test comes first because size() - 3 would wrap on a shorter text. An address ending
  // "b.mp3" becomes "b.mp3!12k.amr"; one already ending in "amr" stays as it is.
  const bool amr = resourceUrl.size() >= 3 && resourceUrl.compare(resourceUrl.size() - 3, 3, "amr") == 0;
  return amr ? resourceUrl : resourceUrl + "!12k.amr";
}

// The name depends on the exact text passed. downloadVoice hashes the result of voiceAddress, so a
// lookup of its file must do so too.
std::filesystem::path MZBubbleCellModel::voiceFile(const std::string& url, const char* extension) {
  return platform::AppPaths::documents() / (PLTorvaneService::md5(url) + extension);
}

// Walks the chunks after the 12-byte RIFF header and divides the size of the sound data by the
// byte rate: 48000 bytes at 16000 a second are 3 seconds. Gives nothing for an unreadable file, a
// wrong header, no data chunk, or data that comes before the format.
std::optional<double> MZBubbleCellModel::wavDuration(const std::filesystem::path& path) {
  auto bytes = platform::readFile(path);
  if (!bytes || bytes->size() < 12 || bytes->compare(0, 4, "RIFF") != 0 || bytes->compare(8, 4, "WAVE") != 0) return std::nullopt;
  // Reads four bytes, lowest first, without a bounds check of its own; each use must know that at
  // + 4 lies within the file.
  auto u32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes->data() + at);
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
  };
  std::uint32_t byteRate = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes->size()) {
    const std::string id = bytes->substr(at, 4);
    const std::uint64_t size = u32(at + 4);
    // The byte rate stands 8 bytes into the chunk's body, so 16 from its start, and ends at 20.
    if (id == "fmt " && at + 20 <= bytes->size()) byteRate = u32(at + 16);
    if (id == "data") {
      if (byteRate == 0) return std::nullopt;
      // A file cut short, or a size field larger than the file, counts only the bytes really
      // there.
      const auto available = std::min<std::uint64_t>(size, bytes->size() - (at + 8));
      return static_cast<double>(available) / byteRate;
    }
    // Chunks start on even offsets, so an odd size has a padding byte: a body of 5 moves on by 8 +
    // 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return std::nullopt;
}

// Converts on the calling thread, and only when no WAV file exists yet. A failed conversion shows
// up as wavDuration giving nothing, which leaves the placeholder in place.
void MZBubbleCellModel::measureVoice(const std::filesystem::path& amr, const std::filesystem::path& wav) {
  std::error_code ec;
  if (!std::filesystem::exists(wav, ec)) AudioConverter::ConvertAmrToWavWithAmrPath(amr, wav);
  if (auto seconds = wavDuration(wav)) setVoiceDuration(*seconds);
}

void MZBubbleCellModel::measureSentVoice() {
  // currentVoice must be set; instanceFromMessage checks it before calling.
  std::filesystem::path amr(*message->currentVoice);
  auto wav = amr;
  wav.replace_extension(".wav");
  measureVoice(amr, wav);
}

void MZBubbleCellModel::widenShownBubble() {
  // Climbs from the content to the nearest bubble cell. Content that lies in no cell is left
  // alone, and the new width waits in the model.
  for (auto view = contetnCTV ? contetnCTV->superview() : nullptr; view; view = view->superview()) {
    if (auto cell = std::dynamic_pointer_cast<MZChatBubbleCell>(view)) {
      cell->bubbleConsW = getCellWidth();
      cell->setNeedsLayout();
      return;
    }
  }
}

platform::DispatchQueue& MZBubbleCellModel::voiceQueue() {
  // A recording converts in a fraction of a second, but not on the main loop: the chat socket's
  // heartbeat and the screens wait behind it. One queue, so one file is never made twice at once.
  static auto* queue = new platform::DispatchQueue("chat.voice-conversion");
  return *queue;
}

// Calls done with either an error or the path of the AMR file. A folder that cannot be made is
// only logged here.
void MZBubbleCellModel::downloadVoice(const std::string& resourceUrl, VoiceHandler done) {
  const auto address = voiceAddress(resourceUrl);
  const auto amr = voiceFile(address, ".amr");
  if (auto made = platform::createDirectories(amr.parent_path()); !made) platform::logWarning(made.error().describe());
  platform::HttpRequest request;
  request.url = address;
  request.maximumBodySize = kMaximumVoiceBytes;
  auto task = platform::HttpSession::shared().downloadTaskWithRequest(
      request, [amr](const platform::HttpResponse&) { return std::optional<std::filesystem::path>(amr); },
      [done = std::move(done)](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
        // No response counts as status 0, which fails the range test below. That test also keeps
        // the saved body of an HTTP error page from passing as a recording.
        const int status = result.response ? result.response->statusCode : 0;
        if (result.error) return done(*result.error);
        if (!result.location || status < 200 || status >= 300) {
          return done(platform::Error(platform::Error::kURLDomain, platform::Error::kBadServerResponse, "status " + std::to_string(status)));
        }
        const auto name = result.location->filename().string();
        changeKeptVoices([&](BoundedFolder& kept) { kept.added(name); });
        done(*result.location);
      });
  task->resume();
}

// Leaves the WAV file beside the AMR file under the same name, and reuses one that is already
// there. The work runs on the voice queue, but done always runs later on the main queue, where
// handlers may touch views.
void MZBubbleCellModel::convertVoice(const std::filesystem::path& amr, VoiceHandler done) {
  auto wav = amr;
  wav.replace_extension(".wav");
  voiceQueue().async([amr, wav, done = std::move(done)] {
    std::error_code ec;
    platform::Result<std::filesystem::path> made = wav;
    const auto wavName = wav.filename().string();
    if (std::filesystem::exists(wav, ec)) {
      changeKeptVoices([&](BoundedFolder& kept) { kept.used(wavName); });
    } else if (auto frames = AudioConverter::convertAmrToWav(amr, wav); !frames) {
      made = frames.error();
      // Nothing is kept of a recording that cannot be played; a tap downloads it again.
      std::filesystem::remove(amr, ec);
      // The folder's record is dropped together with the file, so the bound does not go on
      // counting it.
      changeKeptVoices([&](BoundedFolder& kept) { kept.remove(amr.filename().string()); });
    } else {
      changeKeptVoices([&](BoundedFolder& kept) { kept.added(wavName); });
    }
    platform::DispatchQueue::main().async([done, made = std::move(made)] { done(made); });
  });
}

void MZBubbleCellModel::fetchVoice(const std::shared_ptr<MZBubbleCellModel>& model) {
  // The row lists hold the model; the completions hold it weakly, so a late recording of a list
  // that is gone changes nothing.
  std::weak_ptr<MZBubbleCellModel> weak = model;
  downloadVoice(model->message->resource_url, {[weak](platform::Result<std::filesystem::path> amr) {
    if (!amr) return platform::logError("File downloaded error: " + amr.error().describe());
    // Conversion goes ahead even if the model has gone; the file is then ready for the next model
    // of the same recording.
    convertVoice(*amr, {[weak](platform::Result<std::filesystem::path> wav) {
      // A recording that cannot be read or is too long keeps its placeholder, as a failed download.
      if (!wav) return platform::logWarning("voice not measured: " + wav.error().describe());
      auto self = weak.lock();
      if (!self) return;
      if (auto seconds = wavDuration(*wav)) {
        // The width must be set first, because widenShownBubble passes the model's current width
        // to the cell.
        self->setVoiceDuration(*seconds);
        self->widenShownBubble();
      }
    }, "voice conversion"});
  }, "voice download"});
}
