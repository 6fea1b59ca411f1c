// The chat screen's pictures, voice playback and the ways out of the chat: the picture browser,
// one recording playing at a time, the goods card's page, the customer profile, an admin's card
// and the admins button with the chat info screen behind it.
#include <algorithm>
#include <cmath>

#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/MZChatService.h"
#include "chat/screens/MZChatBubbleCell.h"
#include "chat/screens/MZChatScreens.h"
#include "media/CIVDiskCache.h"
#include "platform/ui/Accessibility.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "shop/MZShopScreens.h"
#include "web/MZURLHelper.h"

namespace {

// Factories for the two screens this one opens without knowing their classes. toDetail and
// toAdminDetail read them at the tap, and an empty one means that nothing is pushed.
platform::Hook<std::shared_ptr<platform::ViewController>(const MZChatViewController::ProfileOf&)> profileScreen(
    "chat customer profile");
platform::Hook<std::shared_ptr<platform::ViewController>(std::int64_t)> adminDetailScreen("chat admin detail");

// Padding for the seconds of a voice label: showVoiceLength puts it before the number for an
// incoming message and after it for an outgoing one.
constexpr const char* kNineBlanks = "         ";

// The picture the image views keep for an address, when they have loaded it before.
std::shared_ptr<platform::Image> cachedPicture(const std::string& url) {
  // Looks on disk only and never starts a load. Bytes that do not decode give null just as a
  // missing entry does, so photoFor falls back to the address in both cases.
  auto data = CIVDiskCache::dataForKey(url);
  if (!data) return nullptr;
  auto image = platform::ImageCodec::decode(*data);
  return image ? std::make_shared<platform::Image>(std::move(*image)) : nullptr;
}

// A cached picture is handed over ready to show; otherwise the browser gets the address and loads
// it itself.
platform::BrowserPhoto photoFor(const std::string& url) {
  if (auto picture = cachedPicture(url)) return platform::BrowserPhoto::withImage(std::move(picture));
  return platform::BrowserPhoto::withURL(url);
}

}  // namespace

void MZChatViewController::setProfileScreen(ProfileScreen make) { profileScreen.set(std::move(make)); }
void MZChatViewController::setAdminDetailScreen(AdminDetailScreen make) { adminDetailScreen.set(std::move(make)); }

void MZChatViewController::connectCell(MZChatBubbleCell& cell) {
  // The handlers live in the cell, so they hold the screen weakly: a tap that arrives after the
  // screen is gone does nothing. shared_from_this needs a screen already owned by a shared_ptr, so
  // this cannot be called from the constructor.
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  cell.cellTabBlock = [weak](std::shared_ptr<MZBubbleCellModel> model, std::shared_ptr<MZChatBubbleCell> tapped) {
    auto self = weak.lock();
    if (!self) return;
    // A cell in the second argument means a voice tap and decides before the model is looked at,
    // because playback needs the cell to animate it.
    if (tapped) return self->playAudio(tapped);
    if (!model || !model->message) return;
    if (model->message->message_type == "image") return self->showFullImage(model);
    // Whatever is neither voice nor "image" is opened as a page through its resource_url.
    self->showProduct(model);
  };
  cell.avatarTabBlock = [weak](std::optional<std::int32_t> managerId) {
    auto self = weak.lock();
    if (!self) return;
    // With a manager id the avatar belongs to an admin; without one it is the customer's.
    if (managerId) return self->goAdminDetail(*managerId);
    self->goUserDetails();
  };
}

// ---- pictures

void MZChatViewController::initImagesBrowser() {
  // Both lists are built aside and swapped in at the end. Each branch below adds to both or to
  // neither, so an index means the same picture in photos and in thumbs.
  std::vector<platform::BrowserPhoto> full;
  std::vector<platform::BrowserPhoto> small;
  for (const auto& row : images) {
    if (!row || !row->message) continue;
    const auto& message = *row->message;
    // The address wins when a message has one. A picture with no address yet is shown from the
    // image held in memory, with a scaled copy as its thumbnail.
    if (!message.resource_url.empty()) {
      // The thumbnail's address is the full one plus a suffix, so the two are separate cache
      // entries: one may come from disk while the other still has to load.
      small.push_back(photoFor(message.resource_url + MZChatBubbleCell::kThumbSuffix));
      full.push_back(photoFor(message.resource_url));
    } else if (message.currentImage) {
      full.push_back(platform::BrowserPhoto::withImage(message.currentImage));
      small.push_back(platform::BrowserPhoto::withImage(scaleImageToFit(message.currentImage)));
    }
  }
  photos = std::move(full);
  thumbs = std::move(small);
}

void MZChatViewController::reloadImagesBrowserData() {
  // Keeps the rows' order and shares the same model objects, which lets showFullImage find the
  // tapped model by pointer. Calling initImagesBrowser afterwards brings photos and thumbs in line
  // with the new rows.
  MZBubbleCellModel::Models pictures;
  for (const auto& row : items) {
    if (row && row->message && row->message->message_type == "image") pictures.push_back(row);
  }
  images = std::move(pictures);
  initImagesBrowser();
}

std::shared_ptr<platform::Image> MZChatViewController::scaleImageToFit(const std::shared_ptr<platform::Image>& image) {
  return MZChatBubbleCell::scaleImageToFit(image);
}

void MZChatViewController::showFullImage(const std::shared_ptr<MZBubbleCellModel>& model) {
  dismissKeyboard();
  // The browser asks this screen for the count and the photos through a weak delegate, so the
  // lists have to be filled before it is pushed.
  auto browser = std::make_shared<platform::PhotoBrowser>(
      std::weak_ptr<platform::PhotoBrowserDelegate>(std::static_pointer_cast<MZChatViewController>(shared_from_this())));
  browser->displayActionButton = true;
  browser->displayNavArrows = false;
  browser->displaySelectionButtons = false;
  browser->alwaysShowControls = false;
  browser->zoomPhotosToFill = true;
  browser->enableGrid = true;
  browser->startOnGrid = false;
  browser->enableSwipeToDismiss = true;
  // Compares pointers, not message ids: an equal copy of the model would not be found.
  auto at = std::find(images.begin(), images.end(), model);
  // A picture sent during this visit enters the picture rows only here.
  if (at == images.end()) {
    // This replaces images, so the iterator found above is no longer valid and the search has to
    // run again. The other branch rebuilds only photos and thumbs, and its iterator stays good.
    reloadImagesBrowserData();
    at = std::find(images.begin(), images.end(), model);
  } else {
    // The lists follow the rows, whose pictures may have loaded since.
    initImagesBrowser();
  }
  // Still missing (a picture that cannot be shown): the browser opens on the first photo.
  browser->setCurrentPhotoIndex(at == images.end() ? 0 : static_cast<std::size_t>(at - images.begin()));
  if (auto nav = navigationController()) nav->pushViewController(browser, true);
}

std::size_t MZChatViewController::numberOfPhotosInPhotoBrowser(platform::PhotoBrowser&) { return photos.size(); }

std::optional<platform::BrowserPhoto> MZChatViewController::photoBrowserPhotoAtIndex(platform::PhotoBrowser&, std::size_t index) {
  // An index past the end gives no photo instead of reading outside the list; an empty list
  // answers this way for every index.
  if (index >= photos.size()) return std::nullopt;
  return photos[index];
}

std::optional<platform::BrowserPhoto> MZChatViewController::photoBrowserThumbPhotoAtIndex(platform::PhotoBrowser&,
                                                                                         std::size_t index) {
  if (index >= thumbs.size()) return std::nullopt;
  return thumbs[index];
}

// ---- voice

void MZChatViewController::playAudio(const std::shared_ptr<MZChatBubbleCell>& cell) {
  // The start of the playback chain: an address is downloaded, playVoiceFile converts the file if
  // needed, and playWav starts the player. A message without an address enters at playVoiceFile
  // with its local recording.
  if (!cell || !cell->cellModelData || !cell->cellModelData->message) return;
  const auto message = cell->cellModelData->message;
  // Has to be read before playerStopPlay, which resets the id to -1. With message 42 playing, a
  // tap on 42 keeps 42 here, stops the sound and returns below; read later, it would be -1 and the
  // message would start again.
  const auto playing = MZChatBubbleCell::getPlayingMId();
  playerStopPlay();
  // A second tap on the playing message only stops it.
  if (message->m_id == playing) return;
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  std::weak_ptr<MZChatBubbleCell> weakCell = cell;
  if (!message->resource_url.empty()) {
    // The download may outlast both the screen and the cell, so neither is kept alive by it. With
    // the screen gone even the failure toast is dropped; with the cell gone nothing is played.
    MZBubbleCellModel::downloadVoice(message->resource_url, {[weak, weakCell](platform::Result<std::filesystem::path> amr) {
      auto self = weak.lock();
      if (!self) return;
      if (!amr) {
        platform::logError("voice download failed: " + amr.error().describe());
        MZServiceEnvironment::showToast(kVoiceFailedText);
        return;
      }
      if (auto tapped = weakCell.lock()) self->playVoiceFile(*amr, tapped);
    }, "voice download"});
    return;
  }
  if (message->currentVoice) playVoiceFile(*message->currentVoice, cell);
}

void MZChatViewController::playVoiceFile(const std::filesystem::path& amr, const std::shared_ptr<MZChatBubbleCell>& cell) {
  // A recording may have left the session in play-and-record.
  auto& session = platform::AudioSession::shared();
  session.setCategory(platform::AudioSession::kCategoryPlayback);
  session.setActive(true);
  auto wav = amr;
  // The playable file is looked for beside the recording under the same name: "a1.amr" leads to
  // "a1.wav".
  wav.replace_extension(".wav");
  std::error_code ec;
  // An existing wav is played at once, with no conversion and no new measuring of its length. The
  // error code keeps the check from throwing; a check that fails counts as no file.
  if (std::filesystem::exists(wav, ec)) return playWav(wav, cell);
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  std::weak_ptr<MZChatBubbleCell> weakCell = cell;
  MZBubbleCellModel::convertVoice(amr, {[weak, weakCell](platform::Result<std::filesystem::path> made) {
    auto self = weak.lock();
    auto tapped = weakCell.lock();
    if (!self || !tapped) return;
    if (!made) {
      platform::logWarning("voice not playable: " + made.error().describe());
      // A body that is no recording, or one past the converter's bound, fails as a failed download.
      MZServiceEnvironment::showToast(kVoiceFailedText);
      return;
    }
    // The length is written before playing, so the label is right even if the player then refuses
    // the file.
    self->showVoiceLength(*made, *tapped);
    self->playWav(*made, tapped);
  }, "voice conversion"});
}

void MZChatViewController::showVoiceLength(const std::filesystem::path& wav, MZChatBubbleCell& cell) {
  auto bytes = platform::readFile(wav);
  // A read error is carried over into the format result, so the single check below covers an
  // unreadable file and a bad header alike.
  auto format = bytes ? platform::readWavFormat(*bytes) : platform::Result<platform::WavFormat>(bytes.error());
  if (!format || !cell.cellModelData || !cell.cellModelData->message) return;
  const auto seconds = static_cast<long>(std::round(format->duration()));  // halves away from zero
  const bool in = cell.cellModelData->message->transmit == "in";
  const std::string number = std::to_string(seconds) + "\"";
  // 2.5 points for each second on a base of 60. A recording of 7.5 seconds rounds to 8 and gives
  // 80; one of 60 seconds gives 210. No upper limit is applied here.
  const double width = static_cast<double>(seconds) * 2.5 + 60;
  if (auto label = std::dynamic_pointer_cast<platform::Label>(cell.messageCTV.lock())) {
    label->setText(in ? std::string(kNineBlanks) + number : number + kNineBlanks);
    // Only the width changes; the label's origin and height stay as they were.
    auto frame = label->frame();
    frame.size.width = width;
    label->setFrame(frame);
  }
  // Stored on the model even when the label is already gone, so the width does not depend on this
  // cell still existing.
  cell.cellModelData->width = width;
}

void MZChatViewController::playWav(const std::filesystem::path& wav, const std::shared_ptr<MZChatBubbleCell>& cell) {
  // Another recording may have started while this one downloaded or converted.
  playerStopPlay();
  // Loading comes after the stop above, so a file that cannot be opened still leaves the previous
  // recording silent.
  auto made = platform::AudioPlayer::withContentsOfFile(wav);
  if (!made) {
    // Nothing plays and nothing is shown.
    platform::logWarning("voice not playable: " + made.error().describe());
    return;
  }
  player = *made;
  player->setDelegate(std::weak_ptr<platform::AudioPlayerDelegate>(std::static_pointer_cast<MZChatViewController>(shared_from_this())));
  // Set after playerStopPlay, which needs the old cell to end its animation, and before
  // playerStartPlay, which takes the message id and the animation from the new one.
  playingCell = cell;
  playerStartPlay();
}

void MZChatViewController::playerStartPlay() {
  // Needs both player and playingCell. If the cell has died in between, nothing starts and the
  // playing id stays at -1.
  auto cell = playingCell.lock();
  if (!cell || !cell->cellModelData || !cell->cellModelData->message || !player) return;
  MZChatBubbleCell::setPlayingMId(cell->cellModelData->message->m_id);
  cell->voiceIV->startAnimating();
  // No repeats: one pass through the recording ends in audioPlayerDidFinishPlaying, which clears
  // the playing state.
  player->numberOfLoops = 0;
  player->play();
}

void MZChatViewController::playerStopPlay() {
  // -1 stands for no message playing. The call also works when nothing plays, since the player and
  // the cell are checked before use. Both stay set afterwards, until playWav replaces them.
  MZChatBubbleCell::setPlayingMId(-1);
  if (player) player->stop();
  if (auto cell = playingCell.lock(); cell && cell->voiceIV->isAnimating()) cell->voiceIV->stopAnimating();
}

void MZChatViewController::audioPlayerDidFinishPlaying(platform::AudioPlayer&, bool) { playerStopPlay(); }
// An interruption ends playback exactly as the natural end does. Nothing here resumes it, and the
// next tap builds a new player that begins at the start.
void MZChatViewController::audioPlayerBeginInterruption(platform::AudioPlayer&) { playerStopPlay(); }

// ---- the ways out

void MZChatViewController::showProduct(const std::shared_ptr<MZBubbleCellModel>& model) {
  dismissKeyboard();
  if (!model || !model->message) return;
  const auto& link = model->message->resource_url;
  // The admin's token goes only to the platform's own pages, never to a host a message names.
  const auto address = MZURLHelper::isPlatformPage(link) ? MZURLHelper::addTokenToURL(link) : std::optional<std::string>(link);
  // The address is optional, and a page that could not be made is not pushed.
  auto page = MZShopHomeWebController::webViewWithUrl(address);
  if (page && navigationController()) navigationController()->pushViewController(page, true);
}

void MZChatViewController::goUserDetails() {
  dismissKeyboard();
  toDetail();
}

MZChatViewController::ProfileOf MZChatViewController::profileOf() const {
  ProfileOf p;
  // An empty text counts as missing, the same as no value.
  const auto nonEmpty = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  std::string type;
  // This type only decides which id field is filled below. A user record without a type falls back
  // to the conversation's record, and with neither the type stays empty.
  if (user && nonEmpty(user->register_type)) {
    type = *user->register_type;
  } else if (userMessage) {
    type = userMessage->register_type.value_or("");
  }
  std::int32_t fansId = 0;
  // The ids come together from one record, the user's if there is one, and are never mixed from
  // both. With no record the id stays 0.
  if (user) {
    fansId = user->fans_id;
    p.uid = user->uid;
    p.register_type = user->register_type.value_or("");
    p.external_id = user->external_id;
    p.fans_type = user->fans_type;
  } else if (userMessage) {
    fansId = userMessage->fans_id;
    p.uid = userMessage->uid;
    p.register_type = userMessage->register_type.value_or("");
    p.external_id = userMessage->external_id;
    p.fans_type = userMessage->fans_type;
  }
  // One number, two possible fields: an id of 57 goes to buyer_id for "pelora" and to fans_id for
  // any other type, and the other field keeps its default.
  if (type == "pelora") {
    p.buyer_id = fansId;
  } else {
    p.fans_id = fansId;
  }
  const auto avatarOf = [](const auto& record) { return record.avatar.value_or(""); };
  // Avatar and name fall back one by one, unlike the ids: a user with a name but no avatar keeps
  // the name and takes the avatar from userMessage.
  p.fans_avatar = user && !avatarOf(*user).empty() ? avatarOf(*user) : userMessage ? avatarOf(*userMessage) : std::string();
  p.fans_name = user && !user->nickname.empty() ? user->nickname : userMessage ? userMessage->nickname : std::string();
  p.user = user;
  return p;
}

void MZChatViewController::toDetail() {
  auto make = profileScreen.get();
  if (!make) return;
  // The factory may answer with null, in which case the chat stays in front.
  auto profile = make(profileOf());
  if (profile && navigationController()) navigationController()->pushViewController(profile, true);
}

void MZChatViewController::goAdminDetail(std::int32_t adminId) {
  dismissKeyboard();
  // 0 is the shop itself.
  if (adminId > 0) toAdminDetail(adminId);
}

void MZChatViewController::toAdminDetail(std::int64_t adminId) {
  auto make = adminDetailScreen.get();
  if (!make) return;
  auto card = make(adminId);
  if (card && navigationController()) navigationController()->pushViewController(card, true);
}

void MZChatViewController::customNaviRightBarItem() {
  // The check makes repeated calls harmless. The segue has to be added before showGroupChatInfo
  // runs, or the tap ends in a logged warning.
  if (!hasSegue(kChatInfoSegue)) {
    addSegue(kChatInfoSegue, platform::SegueKind::Push, []() -> std::shared_ptr<platform::ViewController> {
      auto made = platform::ScreenRegistry::shared().instantiate(kChatInfoStoryboard, kChatInfoIdentifier);
      return made ? *made : nullptr;
    });
  }
}

void MZChatViewController::showChatButton() {
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  // Remembered at the time of asking, so the answer is stored under the conversation it belongs
  // to.
  const auto conversation = uid;
  MZChatService::getChatAdminListWithUid(
      uid, register_type,
      {[weak, conversation](platform::Result<std::vector<MZChatAdmin>> admins) {
         auto self = weak.lock();
         if (!self) return;
         // An error still puts the button up, as for a conversation of several admins.
         std::string picture = "group";
         if (admins) {
           // Stored on success only: a failed request leaves the saved admins as they were.
           CoreDataManagerChatAdmin::saveFanAdminArray(*admins, conversation);
           // An empty list counts as a single admin: 0 or 1 gives "alone", 2 or more "group".
           if (admins->size() <= 1) picture = "alone";
         }
         self->multiChatPicture = picture;
         // The button is made with its first answer: nothing shows it before, and the opening draws
         // the stored page sooner without it.
         if (!self->multiChatButton) {
           self->multiChatButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(0, 0, 24, 18));
           self->multiChatButton->setContentHorizontalAlignment(platform::HorizontalAlignment::Right);
           // The screen owns the button and the button owns this action, so a strong reference
           // here would keep both alive forever.
           self->multiChatButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
             if (auto screen = weak.lock()) screen->showGroupChatInfo();
           });
           self->multiChatBarItem = std::make_shared<platform::BarButtonItem>(self->multiChatButton);
           // One admin or several, the picture opens the conversation's information.
           platform::accessibility::setLabel(*self->multiChatButton, "聊天信息");
         }
         // Set on every answer, so a later call can change the picture on the button already made.
         self->multiChatButton->setImage(platform::ImageCodec::named(picture + ".png").valueOr(nullptr));
         self->navigationItem().setRightBarButtonItem(self->multiChatBarItem);
       },
       "chat admins"});
}

void MZChatViewController::showGroupChatInfo() {
  // performSegue leads to prepareForSegue below, where the new screen gets its data.
  if (auto done = performSegue(kChatInfoSegue); !done) platform::logWarning("chat info: " + done.error().describe());
}

MZChatInfoOpening MZChatViewController::chatInfoOpening() const {
  MZChatInfoOpening o;
  o.uid = uid;
  o.register_type = register_type;
  o.userMessage = userMessage;
  o.user = user;
  // The user's record first, then the conversation's, and 0 when there is neither.
  o.fans_id = user ? user->fans_id : userMessage ? userMessage->fans_id : 0;
  // Taken from the last row only: 0 when there are no rows or when that row carries no message.
  o.last_m_id = !items.empty() && items.back()->message ? items.back()->message->m_id : 0;
  return o;
}

void MZChatViewController::prepareForSegue(platform::StoryboardSegue& segue, const std::any& sender) {
  platform::ViewController::prepareForSegue(segue, sender);
  if (segue.identifier() != kChatInfoSegue) return;
  // A destination that does not implement MZChatInfoOpened still opens, but without the
  // conversation's data.
  if (auto info = std::dynamic_pointer_cast<MZChatInfoOpened>(segue.destinationViewController())) info->openFromChat(chatInfoOpening());
}
