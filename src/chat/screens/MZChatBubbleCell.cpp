/*
 * Shows one chat row and carries its message through sending. configCellFromData strips what the
 * previous row left, fills the cell from the model and stores the widths that layoutSubviews later
 * works from. Labels, spinner, failed button and voice icon are made on first use, so code that
 * only hides or places them goes through made(). A message's m_id is its send state: 0 while
 * sending, -1 when failed, 1 or more once sent. Sending runs from uploadAndPost to post and holds
 * the model rather than the cell, because the cell may show another message before the answer
 * comes. The id of the playing recording and the image host are shared by all cells.
 */
#include "chat/screens/MZChatBubbleCell.h"

#include <algorithm>
#include <utility>

#include "account/MZKeyChainController.h"
#include "chat/CoreDataManagerMessage.h"
#include "chat/CoreDataManagerUser.h"
#include "chat/MZChatService.h"
#include "chat/MZPostMessage.h"
#include "chat/MZSocketMessageModel.h"
#include "chat/screens/CTView.h"
#include "chat/screens/MZChatScreens.h"
#include "chat/screens/MZNewsListController.h"
#include "media/CIVDiskCache.h"
#include "media/MZUploadImageTool.h"
#include "platform/ui/Accessibility.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "service/MZDateParser.h"
#include "service/MZErrorToast.h"
#include "shop/MZShopScreens.h"
#include "ui/MZColorManager.h"

namespace {

// Kept outside the cells so that a recording still animates when its row is scrolled away and
// configured again in another cell. 0 means nothing is playing.
std::int64_t playingMId = 0;
// Put before the relative file path of an upload with a "/" between them, so the host is given
// without a trailing slash.
std::string imageHost = "http://img.chat.local";

// The table's delegate is taken to be the screen. The result is null when the table is gone or its
// delegate is another kind of object.
std::shared_ptr<MZChatViewController> chatScreenOf(const std::shared_ptr<platform::TableView>& table) {
  if (!table) return nullptr;
  return std::dynamic_pointer_cast<MZChatViewController>(table->delegate());
}

MZPostMessage postOf(const MZSocketMessageModel& message) {
  MZPostMessage post;
  post.uid = message.uid;
  post.fans_type = message.register_type;
  post.content = message.content;
  post.response_type = message.message_type;
  post.resource_url = message.resource_url;
  // This kind of fan gets the address of the resource as the content. With content "57" and a
  // resource address set, the address is posted in both fields, while other kinds keep "57" as
  // content.
  if (post.fans_type == "fenxiao" && !post.resource_url.empty()) post.content = post.resource_url;
  return post;
}

}  // namespace

// Shop news has no case of its own: it shares the default with any unknown type.
const char* MZChatBubbleCell::identifierForType(int type) {
  switch (type) {
    case MZBubbleCellModel::kTimeRow: return kCellTime;
    case MZBubbleCellModel::kCustomer: return kCellOther;
    case MZBubbleCellModel::kShop: return kCellMe;
    case MZBubbleCellModel::kAdminNotice: return kCellChatAdmin;
    default: return kCellNews;
  }
}

// Only the avatar, bubble and content box exist from the start. The other parts receive a factory
// that builds them and inserts them at their rank through placePart.
MZChatBubbleCell::MZChatBubbleCell(const std::string& identifier)
    : platform::TableViewCell(platform::CellStyle::Default, identifier),
      avatarIV(std::make_shared<platform::ImageView>(platform::Rect(10, 10, 40, 40))),
      bubbleIV(std::make_shared<MZBubbleImageView>(platform::Rect(55, 10, 100, 40))),
      messageLB(*this, &makeMessageLabel),
      sendingIndicator(*this, &makeSendingIndicator),
      failedBT(*this, &makeFailedButton),
      voiceIV(*this, &makeVoiceIcon),
      contentCTV(std::make_shared<platform::View>(platform::Rect(65, 15, 100, 30))) {
  setBackgroundColor(platform::Color::clear());
  bubbleIV->setUserInteractionEnabled(true);
  bubbleIV->setCapInsets(kBubbleCapInsets);
  avatarIV->setUserInteractionEnabled(true);
  avatarIV->layer().setCornerRadius(4);
  avatarIV->setClipsToBounds(true);
  // The order is the stacking order: the content box must lie above the bubble, and placePart
  // counts from the content box.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatarIV, bubbleIV, contentCTV}) {
    contentView()->addSubview(part);
  }
}

// Inserts a late part above the content box and above those parts of lower rank that already
// exist, whatever order they are made in. With avatar, bubble, content and spinner present, the
// failed button (rank 3) goes to index 2 + 1 + 1 = 4. A voice icon (rank 0) made afterwards goes
// to index 3, under the spinner.
void MZChatBubbleCell::placePart(const std::shared_ptr<platform::View>& view, int rank) {
  const auto box = contentView();
  const auto& parts = box->subviews();
  const auto content = std::find(parts.begin(), parts.end(), contentCTV);
  std::size_t index = content == parts.end() ? parts.size() : static_cast<std::size_t>(content - parts.begin()) + 1;
  // The order here must match the ranks the factories pass. A part not yet made is null and does
  // not count.
  const platform::View* const earlier[] = {voiceIV.made(), messageLB.made(), sendingIndicator.made(), failedBT.made()};
  for (int r = 0; r < rank; ++r) {
    if (earlier[r] && earlier[r]->superview() == box) ++index;
  }
  // The limit keeps the index valid if the content box was not found and counting began at the end
  // of the list.
  box->insertSubview(view, std::min(index, parts.size()));
  // A part made after the cell was laid out (a send that failed) needs its place.
  setNeedsLayout();
}

// The late parts, in their order above the content box: the voice icon, the time or notice label,
// the sending spinner and the failed button.
std::shared_ptr<platform::ImageView> MZChatBubbleCell::makeVoiceIcon(MZChatBubbleCell& cell) {
  auto icon = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 20, 20));
  // Stays hidden until configCellFromData meets a voice message.
  icon->setHidden(true);
  cell.placePart(icon, 0);
  return icon;
}

std::shared_ptr<platform::Label> MZChatBubbleCell::makeMessageLabel(MZChatBubbleCell& cell) {
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 0, 320, 20));
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(12));
  label->setTextColor(platform::Color::gray());
  cell.placePart(label, 1);
  return label;
}

std::shared_ptr<platform::ActivityIndicatorView> MZChatBubbleCell::makeSendingIndicator(MZChatBubbleCell& cell) {
  auto spinner = std::make_shared<platform::ActivityIndicatorView>();
  // Starting and stopping is therefore enough to show and hide the spinner, and hidePostStatus
  // never sets its visibility.
  spinner->setHidesWhenStopped(true);
  cell.placePart(spinner, 2);
  return spinner;
}

std::shared_ptr<platform::Button> MZChatBubbleCell::makeFailedButton(MZChatBubbleCell& cell) {
  auto button = std::make_shared<platform::Button>();
  button->setHidden(true);
  // The failed mark: a white "!" on a red disc, seen beside the bubble on any chat background.
  button->setTitle(std::string("!"));
  button->setTitleColor(platform::Color::whiteColor());
  button->setBackgroundColor(platform::Color::rgb255(244, 67, 54));
  button->layer().setCornerRadius(10);
  button->setClipsToBounds(true);
  // The cell owns the button and the button owns this action, so a strong pointer would keep the
  // cell alive for ever.
  std::weak_ptr<MZChatBubbleCell> weak = std::static_pointer_cast<MZChatBubbleCell>(cell.weak_from_this().lock());
  button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->resendMessage();
  });
  cell.placePart(button, 3);
  return button;
}

// A picture that cannot be loaded gives null instead of an error.
std::shared_ptr<platform::Image> MZChatBubbleCell::bubblePicture(const char* name) {
  auto picture = platform::ImageCodec::named(name);
  return picture ? *picture : nullptr;
}

// Works from cellModelData and the two widths stored by configCellFromData. A cell without a model
// keeps its subview frames as they are.
void MZChatBubbleCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  if (!cellModelData) return;
  const auto bounds = contentView()->bounds();
  const int type = cellModelData->getCellType();
  if (type == MZBubbleCellModel::kTimeRow || type == MZBubbleCellModel::kAdminNotice) {
    // The label is as high as its lines, in the row's middle where they are drawn: a row half
    // scrolled out of the list is read by where its words are, not by its blank margins.
    const double height = std::min(bounds.height(), messageLB->sizeThatFits({bounds.width(), bounds.height()}).height);
    // In a row 40 high, a label 16 high is placed at y = 12.
    messageLB->setFrame(platform::Rect(0, (bounds.height() - height) / 2, bounds.width(), height));
    return;
  }
  // Parts not made yet are skipped, so that laying out a row does not create them.
  const auto frameOf = [](platform::View* part, platform::Rect frame) {
    if (part) part->setFrame(frame);
  };
  constexpr double kMargin = 10, kAvatar = 40, kGap = 5, kIcon = 20;
  // The row is the content's height and 48: 10 above and below the bubble, 14 inside it.
  const double contentHeight = std::max(0.0, bounds.height() - 48);
  // A row 98 high gives content of 50 and a bubble of 78, which ends at 88 and leaves 10 below.
  // The inner 28 is the 14 above the content and the 14 beneath it.
  const double bubbleHeight = contentHeight + 28;
  const bool customer = type == MZBubbleCellModel::kCustomer;
  const double avatarX = customer ? kMargin : bounds.width() - kMargin - kAvatar;
  avatarIV->setFrame(platform::Rect(avatarX, kMargin, kAvatar, kAvatar));
  // The customer's bubble starts at 10 + 40 + 5 = 55. The shop's ends 5 before its avatar: on a
  // width of 320 with a bubble of 120, the avatar is at 270 and the bubble at 145.
  const double bubbleX = customer ? avatarX + kAvatar + kGap : avatarX - kGap - bubbleConsW;
  bubbleIV->setFrame(platform::Rect(bubbleX, kMargin, bubbleConsW, bubbleHeight));
  // The content sits off the tail: 20 from the customer's bubble's left, 13 from the shop's.
  const double contentX = customer ? bubbleX + 20 : bubbleX + 13;
  contentCTV->setFrame(platform::Rect(contentX, kMargin + 14, messageConsW, contentHeight));
  // The picture is a child of the bubble, so its x is relative to it: 20 for the customer, 13 for
  // the shop. The parent is checked because the view belongs to the model and may have moved to
  // another cell's bubble meanwhile.
  if (auto picture = imageIV.lock(); picture && picture->superview().get() == bubbleIV.get()) {
    picture->setFrame(platform::Rect(platform::Point{contentX - bubbleX, 14}, picture->frame().size));
  }
  // The voice icon lies in the blanks of the voice label: at its start for the customer, at its end for the shop.
  const double iconX = customer ? contentX : contentX + messageConsW - kIcon;
  frameOf(voiceIV.made(), platform::Rect(iconX, kMargin + (bubbleHeight - kIcon) / 2, kIcon, kIcon));
  // Spinner and failed button share one place left of the bubble, as updatePostStatus shows at
  // most one of them.
  const double stateX = bubbleX - kGap - kIcon;
  frameOf(sendingIndicator.made(), platform::Rect(stateX, kMargin + (bubbleHeight - kIcon) / 2, kIcon, kIcon));
  frameOf(failedBT.made(), platform::Rect(stateX, kMargin + (bubbleHeight - kIcon) / 2, kIcon, kIcon));
}

// False while sending (0) and after a failure (-1). The taps that open a picture, recording or
// card depend on it.
bool MZChatBubbleCell::isSent() const { return cellModelData && cellModelData->message && cellModelData->message->m_id >= 1; }

std::int64_t MZChatBubbleCell::getPlayingMId() { return playingMId; }
void MZChatBubbleCell::setPlayingMId(std::int64_t mId) { playingMId = mId; }
std::string MZChatBubbleCell::chatImageHost() { return imageHost; }
void MZChatBubbleCell::setChatImageHost(std::string host) { imageHost = std::move(host); }

// Returns a reused cell to a neutral state. It has to run before new content is added, or taps and
// content views of the earlier message would pile up.
void MZChatBubbleCell::clearViewsReferences() {
  if (auto* icon = voiceIV.made()) {
    icon->stopAnimating();
    icon->setImage(nullptr);
    icon->setAnimationImages({});
    icon->setHidden(true);
  }
  for (const auto& view : std::initializer_list<std::shared_ptr<platform::View>>{bubbleIV, avatarIV}) {
    // A copy of the list is walked, because removing a recognizer changes the view's own list. The
    // same holds for the subviews below.
    const auto gestures = view->gestureRecognizers();
    for (const auto& gesture : gestures) view->removeGestureRecognizer(*gesture);
  }
  // A picture lies in its bubble (see configCellFromData); the next message may be no picture.
  if (auto picture = imageIV.lock(); picture && picture->superview().get() == bubbleIV.get()) picture->removeFromSuperview();
  imageIV.reset();
  messageCTV.reset();
  const auto subviews = contentCTV->subviews();
  for (const auto& sub : subviews) sub->removeFromSuperview();
}

// Binds a tap on the view to a method of this cell. The pointer is weak because the view, and with
// it the recognizer, belongs to the cell.
void MZChatBubbleCell::addTap(const std::shared_ptr<platform::View>& view, void (MZChatBubbleCell::*action)()) {
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  std::weak_ptr<MZChatBubbleCell> weak = std::static_pointer_cast<MZChatBubbleCell>(shared_from_this());
  tap->addAction([weak, action](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) ((*self).*action)();
  });
  view->addGestureRecognizer(tap);
}

// The type decides which parts are visible, and then the message's own kind decides the content.
// Time and notice rows return early, since they need only the label.
void MZChatBubbleCell::configCellFromData(const std::shared_ptr<MZBubbleCellModel>& model, int type) {
  clearViewsReferences();
  // The content box lies over the bubble, so it must let touches through for the bubble's tap to
  // work. Only text turns this on again, for its links.
  contentCTV->setUserInteractionEnabled(false);
  cellModelData = model;
  // Without a message the cell stays cleared of the previous row's content and taps.
  if (!model || !model->message) return;
  auto& message = *model->message;
  const bool bubble = type == MZBubbleCellModel::kCustomer || type == MZBubbleCellModel::kShop ||
                      type == MZBubbleCellModel::kShopNews;
  if (!bubble) {
    // This access creates the label if needed. The other branch asks made() first, so bubble rows
    // do not create a label just to hide it.
    messageLB->setHidden(false);
  } else if (auto* label = messageLB.made()) {
    label->setHidden(true);
  }
  avatarIV->setHidden(!bubble);
  bubbleIV->setHidden(!bubble || type == MZBubbleCellModel::kShopNews);
  // A shop row is left out here because updatePostStatus sets its marks further down.
  if (!bubble || type == MZBubbleCellModel::kCustomer) hidePostStatus();
  // The news list stays in the cell once made, so it has to be hidden when the cell is reused for
  // another type.
  if (newsController && newsController->view()) newsController->view()->setHidden(type != MZBubbleCellModel::kShopNews);
  if (type == MZBubbleCellModel::kTimeRow) {
    messageLB->setText(MZDateParser::sharedInstance().getRelevantDateString(message.created_time, false));
    return;
  }
  if (type == MZBubbleCellModel::kAdminNotice) {
    messageLB->setText(message.content);
    return;
  }
  if (type == MZBubbleCellModel::kCustomer) {
    addTap(avatarIV, &MZChatBubbleCell::goToClientDetail);
    platform::accessibility::setLabel(*avatarIV, "头像");
    loadCustomerAvatar();
  } else {
    // A shop news row takes this branch too and loads the same avatar, but the avatar gets no tap
    // there.
    if (type == MZBubbleCellModel::kShop) addTap(avatarIV, &MZChatBubbleCell::goToManagerDetail);
    // A face, the customer's or an admin's, opens who it is.
    platform::accessibility::setLabel(*avatarIV, "头像");
    loadManagerAvatar();
    updatePostStatus();
  }
  // Only pictures and recordings set a spoken text below, so one left from an earlier message must
  // be dropped first.
  bubbleIV->setSpokenText(nullptr);
  if (message.message_type == "image") {
    // The picture lies in the bubble a person taps to open it, drawn as a part of it rather than
    // over it.
    if (model->contetnCTV) {
      imageIV = model->contetnCTV;
      bubbleIV->addSubview(model->contetnCTV);
    }
    bubbleIV->setSpokenText([] { return std::string("(picture)"); });
    addTap(bubbleIV, &MZChatBubbleCell::downloadFullImage);
  } else if (message.message_type == "voice") {
    if (model->contetnCTV) {
      messageCTV = model->contetnCTV;
      contentCTV->addSubview(model->contetnCTV);
    }
    // The length the voice label shows once the recording was measured ("..." before).
    std::weak_ptr<platform::View> length = model->contetnCTV;
    // The text is worked out when it is asked for, so a length measured later is still picked up.
    // The label is padded with blanks to make room for the icon, and they are trimmed here: a
    // label of "   12s " gives "(voice 12s)", and an empty one or "..." gives "(voice)".
    bubbleIV->setSpokenText([length] {
      const auto shown = length.lock();
      std::string text = shown ? shown->displayedText() : std::string();
      const auto first = text.find_first_not_of(' ');
      text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
      return "(voice" + (text.empty() || text == "..." ? std::string() : " " + text) + ")";
    });
    voiceIV->setHidden(false);
    setVoiceAnimation(type == MZBubbleCellModel::kCustomer);
    // The test for 1 or more matters: a message being sent has m_id 0, which would otherwise equal
    // the "nothing playing" value and start the animation.
    if (message.m_id >= 1 && message.m_id == playingMId) voiceIV->startAnimating();
    addTap(bubbleIV, &MZChatBubbleCell::playVoiceAnimation);
  } else if (MZBubbleCellModel::isNewsBlock(message)) {
    showNews();
  } else if (message.message_type == "card") {
    if (model->contetnCTV) contentCTV->addSubview(model->contetnCTV);
    // The card lets touches through, so the tap sits on the bubble beneath it.
    addTap(bubbleIV, &MZChatBubbleCell::showProduct);
  } else if (auto text = std::dynamic_pointer_cast<CTView>(model->contetnCTV)) {
    messageCTV = text;
    // The model owns the text view and can outlive this cell, so the link block must not hold the
    // cell.
    std::weak_ptr<MZChatBubbleCell> weak = std::static_pointer_cast<MZChatBubbleCell>(shared_from_this());
    text->urlJumpBlock = [weak](const std::string& url) {
      if (auto self = weak.lock()) self->openLink(url);
    };
    contentCTV->setUserInteractionEnabled(true);
    contentCTV->addSubview(text);
  }
  // The content box is placed in the bubble by the layout: what it holds starts at its corner,
  // wherever the model measured it in a row of its own.
  for (const auto& content : contentCTV->subviews()) content->setFrame(platform::Rect(platform::Point{0, 0}, content->frame().size));
  // layoutSubviews reads these two widths, so the layout is requested only after both are set.
  bubbleConsW = model->getCellWidth();
  messageConsW = model->getMessageWidth();
  setNeedsLayout();
}

// The news controller is made once per cell and then given a new list each time. If it cannot be
// made, the row shows no news list.
void MZChatBubbleCell::showNews() {
  const auto& message = *cellModelData->message;
  const auto count = message.news_list.size();
  // A single item has a fixed height of 150. Several take 65 each plus 85, so three items give 3 *
  // 65 + 85 = 280.
  const double height = count == 1 ? 150 : static_cast<double>(count) * 65 + 85;
  if (!newsController) {
    auto made = platform::ScreenRegistry::shared().instantiate(MZNewsListController::kStoryboard, MZNewsListController::kIdentifier);
    if (made) newsController = std::dynamic_pointer_cast<MZNewsListController>(*made);
    if (!newsController) return;
    if (auto table = enclosingTable()) {
      if (auto delegate = std::dynamic_pointer_cast<platform::ViewController>(table->delegate())) {
        newsController->navController = delegate->navigationController();
      }
    }
    contentView()->addSubview(newsController->view());
  }
  newsController->setNewsList(message.news_list);
  newsController->view()->setHidden(false);
  // Measured from the right edge of the screen: on a width of 320 the list runs from 35 to 238.
  newsController->view()->setFrame(platform::Rect(platform::Screen::main().bounds().width() - 285, 20, 203, height));
  if (auto table = newsController->newsListTable.lock()) table->reloadData();
}

void MZChatBubbleCell::loadCustomerAvatar() {
  const auto placeholder = MZColorManager::imageForDefaultAvatar();
  const auto& avatar = cellModelData->message->avatar;
  if (!avatar || avatar->empty()) {
    // Stops a load begun for an earlier row, whose picture could otherwise arrive late and replace
    // the placeholder.
    avatarIV->cancelImageLoad();
    avatarIV->setImage(placeholder);
    return;
  }
  const std::string plain = *avatar;
  std::weak_ptr<platform::ImageView> weakView = avatarIV;
  // The thumbnail is tried first. If it fails, the address without the suffix is loaded, and after
  // that there is no further attempt.
  avatarIV->setImageWithURL(plain + kThumbSuffix, placeholder,
                            [weakView, plain, placeholder](const platform::Result<std::shared_ptr<platform::Image>>& image) {
                              if (image) return;
                              if (auto view = weakView.lock()) view->setImageWithURL(plain, placeholder);
                            });
}

// Stands in for a picture with the first character of the admin's nickname, or with the default
// avatar when there is no nickname. The load under way is cancelled so that it cannot overwrite
// the result.
void MZChatBubbleCell::showLetterAvatar() {
  const auto& message = *cellModelData->message;
  avatarIV->cancelImageLoad();
  if (message.manager_nickname.empty()) {
    avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
    return;
  }
  // The first character, a surrogate pair included.
  std::string first = MZBubbleCellModel::prefixOnCharacters(message.manager_nickname, 1);
  if (first.empty()) first = MZBubbleCellModel::prefixOnCharacters(message.manager_nickname, 2);
  avatarIV->setImage(MZColorManager::imageWithText(first, avatarIV->bounds().size, message.manager_id));
}

// The cases are tried in order: id 0 shows the team logo, an empty address the default avatar, and
// the platform's default picture the nickname's letter. Any other address is loaded, with the
// letter as the way out if that fails.
void MZChatBubbleCell::loadManagerAvatar() {
  auto& message = *cellModelData->message;
  // Stored in the message itself, so that the optional can be read further down without another
  // check.
  if (!message.manager_avatar) message.manager_avatar = std::string();
  const auto placeholder = MZColorManager::imageForDefaultAvatar();
  if (message.manager_id == 0) {
    const auto logo = MZKeyChainController::sharedInstance()->fetchTeamLogo().value_or("");
    avatarIV->setImageWithURL(logo, placeholder);
    return;
  }
  const auto& avatar = *message.manager_avatar;
  if (avatar.empty()) {
    avatarIV->cancelImageLoad();
    avatarIV->setImage(placeholder);
    return;
  }
  if (avatar.find(kPlatformDefaultAvatar) != std::string::npos) return showLetterAvatar();
  std::weak_ptr<MZChatBubbleCell> weak = std::static_pointer_cast<MZChatBubbleCell>(shared_from_this());
  // Remembers which model the load was for. If the cell shows another one when the load fails, the
  // letter is not drawn, since showLetterAvatar would take it from the wrong message. Holding the
  // model also keeps its address from being reused, which makes the comparison reliable.
  const auto shown = cellModelData;
  avatarIV->setImageWithURL(avatar, placeholder, [weak, shown](const platform::Result<std::shared_ptr<platform::Image>>& image) {
    auto self = weak.lock();
    if (image || !self || self->cellModelData != shown) return;
    self->showLetterAvatar();
  });
}

// Turns m_id into the marks beside the bubble: 0 spins, -1 shows the failed button, and other
// values, such as 57 from the server, show neither. Without a message, 1 is assumed, so nothing is
// shown.
void MZChatBubbleCell::updatePostStatus() {
  const auto mId = cellModelData && cellModelData->message ? cellModelData->message->m_id : 1;
  if (mId == 0) {
    // Both marks are cleared first, because a retry goes from failed to sending and the old button
    // must not stay under the spinner.
    hidePostStatus();
    sendingIndicator->startAnimating();
  } else if (mId == -1) {
    hidePostStatus();
    failedBT->setHidden(false);
  } else {
    hidePostStatus();
  }
}

// Goes through made() so that a row that never needed a mark does not create one.
void MZChatBubbleCell::hidePostStatus() {
  if (auto* spinner = sendingIndicator.made()) spinner->stopAnimating();
  if (auto* button = failedBT.made()) button->setHidden(true);
}

void MZChatBubbleCell::resendMessage() {
  auto sheet = std::make_shared<platform::ActionSheet>("", std::string("取消"), std::string("删除"),
                                                       std::vector<std::string>{"重发"});
  sheet->setDelegate(std::static_pointer_cast<MZChatBubbleCell>(shared_from_this()));
  // The key window is preferred as host. The cell itself serves only when there is no window.
  std::shared_ptr<platform::View> host = platform::Application::shared().keyWindow();
  if (!host) host = std::static_pointer_cast<platform::View>(shared_from_this());
  sheet->showInView(host);
}

// The index is passed on unchanged: whoever set resendBlock decides what each button does.
void MZChatBubbleCell::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  if (resendBlock) resendBlock(index, *this);
}

// Sends the shown message again. Pictures and recordings are uploaded anew from the copy the
// message holds, and other kinds are posted directly.
void MZChatBubbleCell::resendCurrentMessageWithFans_type(const std::string& fansType) {
  if (!cellModelData || !cellModelData->message) return;
  auto& message = *cellModelData->message;
  // Set before anything is read, so the spinner replaces the failed button at once. Each early
  // exit below must put back -1, or the row would keep spinning.
  message.m_id = 0;
  updatePostStatus();
  if (message.message_type == "image") {
    auto data = message.currentImage ? platform::ImageCodec::encodeJPEG(*message.currentImage, 1.0)
                                     : platform::Result<std::string>(platform::Error("chat", -1, "no picture to send"));
    if (!data) {
      message.m_id = -1;
      updatePostStatus();
      return MZErrorToast::show(data.error(), std::string(kUploadFailedText));
    }
    return postCurrentMessageWithData(std::move(*data), 1, fansType);
  }
  if (message.message_type == "voice") {
    // currentVoice is a path, and the whole recording is read into memory. A missing path and an
    // unreadable file end in the same failure.
    auto data = message.currentVoice ? platform::readFile(*message.currentVoice)
                                     : platform::Result<std::string>(platform::Error("chat", -1, "no recording to send"));
    if (!data) {
      message.m_id = -1;
      updatePostStatus();
      return MZErrorToast::show(data.error(), std::string(kUploadFailedText));
    }
    return postCurrentMessageWithData(std::move(*data), 2, fansType);
  }
  // Text and every other kind go out again as they stand; setting "sending" and sending nothing
  // would leave the row spinning for ever.
  postCurrentMessage();
}

// Makes the smaller picture shown in the row by bringing the shorter side to 200: 1200 by 800 has
// factor 4 and becomes 300 by 200. A picture no higher than 160 is returned as it is, and so is
// one that cannot be scaled.
std::shared_ptr<platform::Image> MZChatBubbleCell::scaleImageToFit(const std::shared_ptr<platform::Image>& image) {
  if (!image) return image;
  const auto size = image->size();
  if (size.height <= 160) return image;
  const double factor = std::min(size.width, size.height) / 200;
  if (factor <= 0) return image;
  const double scale = image->scale();
  // The sizes are in points, so they are turned into pixels with the image's own scale.
  auto scaled = image->scaled(platform::Image::pixelsFor(size.width / factor, scale),
                              platform::Image::pixelsFor(size.height / factor, scale));
  if (!scaled) return image;
  return std::make_shared<platform::Image>(std::move(*scaled));
}

// Collected when the send starts, because the answer may come after the cell has left the table or
// shows another conversation partner.
MZChatBubbleCell::SendRoad MZChatBubbleCell::sendRoad() {
  return {std::static_pointer_cast<MZChatBubbleCell>(shared_from_this()), enclosingTable(), to_nickname, to_avatar};
}

// Refreshes the marks wherever the model is on screen now. The cell that started the send counts
// only if it still shows this model, and the visible rows are searched for a cell that has taken
// it over.
void MZChatBubbleCell::SendRoad::showState(const std::shared_ptr<MZBubbleCellModel>& shown) const {
  std::vector<std::shared_ptr<MZChatBubbleCell>> showing;
  if (auto started = cell.lock(); started && started->cellModelData == shown) showing.push_back(started);
  if (auto rows = table.lock()) {
    for (const auto& visible : rows->visibleCells()) {
      auto bubble = std::dynamic_pointer_cast<MZChatBubbleCell>(visible);
      // Models are compared by identity, not by id. The search keeps the starting cell, usually
      // visible too, from being listed twice.
      if (bubble && bubble->cellModelData == shown && std::find(showing.begin(), showing.end(), bubble) == showing.end()) {
        showing.push_back(bubble);
      }
    }
  }
  for (const auto& bubble : showing) bubble->updatePostStatus();
}

void MZChatBubbleCell::postCurrentMessageWithData(std::string data, std::int64_t kind, const std::string& fansType) {
  uploadAndPost(cellModelData, std::move(data), kind, fansType, sendRoad());
}

// Uploads the bytes, writes the resulting address and attachment id into the message and then
// posts it. Kind 1 is a picture and kind 2 a recording. The block keeps the model and a copy of
// the bytes, so the work finishes even if the cell is reused.
void MZChatBubbleCell::uploadAndPost(const std::shared_ptr<MZBubbleCellModel>& shown, std::string data, std::int64_t kind,
                                     const std::string& fansType, SendRoad road) {
  if (!shown || !shown->message) return;
  // Uploads under way, kept until their final block: the tool does not keep itself, and no cell
  // can hold it, since the cell may show another row before the upload ends.
  static auto* running = new std::vector<std::shared_ptr<MZUploadImageTool>>();
  // The block needs the tool before the tool exists, so it shares this holder, which is filled in
  // after creation. The pointer inside is weak, otherwise tool and block would keep each other
  // alive.
  auto holder = std::make_shared<std::weak_ptr<MZUploadImageTool>>();
  auto tool = MZUploadImageTool::initWithUploadData(
      data, kind, {},
      [shown, kind, fansType, data, road, holder](const std::optional<nlohmann::json>& result, const std::optional<platform::Error>& error) {
        // Locked before the tool is taken off the list, so that it lives until this block, which
        // belongs to it, has finished.
        const auto finished = holder->lock();
        std::erase(*running, finished);
        auto& message = *shown->message;
        // An answer that is not a JSON object counts as a failure, just like an error.
        if (error || !result || !result->is_object()) {
          message.m_id = -1;
          road.showState(shown);
          return MZErrorToast::show(error, std::string(kUploadFailedText));
        }
        // Reads a field as text whether it came as a string or a whole number: 57 and "57" both
        // give "57". A missing field or another type gives an empty string.
        auto text = [&](const char* key) {
          const auto found = result->find(key);
          if (found == result->end()) return std::string();
          if (found->is_string()) return found->get<std::string>();
          if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
          return std::string();
        };
        const auto full = text("attachment_full_url");
        if (kind == 1) {
          if (auto image = platform::ImageCodec::decode(data)) {
            auto picture = std::make_shared<platform::Image>(std::move(*image));
            // The message keeps the picture in full, as a resend encodes it again, while the row
            // shows only the scaled one.
            message.currentImage = picture;
            const auto thumbnail = scaleImageToFit(picture);
            if (auto view = std::dynamic_pointer_cast<platform::ImageView>(shown->contetnCTV)) view->setImage(thumbnail);
            keepInImageCache(full, data, thumbnail);
          }
        }
        // These two fields must be set before postOf copies them into the post. For "weixin" the
        // full address is used as received. For others a file "a/b.jpg" is appended to the image
        // host.
        message.resource_url = fansType == "weixin" ? full : imageHost + "/" + text("attachment_file");
        message.content = text("attachment_id");
        post(shown, postOf(message), road);
      });
  *holder = tool;
  // Listed before the upload starts, so the final block finds the tool there and can remove it.
  running->push_back(tool);
  tool->setFansType(fansType);
  tool->startUpload();
}

// Stores the sent picture under its address and the thumbnail under the same address with the
// suffix. An empty address could not serve as a key, so nothing is stored for it.
void MZChatBubbleCell::keepInImageCache(const std::string& url, std::string data, std::shared_ptr<platform::Image> thumbnail) {
  if (url.empty()) return;
  // The image views and the photo browser find both pictures there without downloading them.
  static auto* queue = new platform::DispatchQueue("chat.sent-pictures");
  // Encoding and writing run on this queue so that the caller does not wait for them. The block
  // owns its copies of the data.
  queue->async([url, data = std::move(data), thumbnail = std::move(thumbnail)] {
    CIVDiskCache::addData(url, data);
    if (!thumbnail) return;
    if (auto jpeg = platform::ImageCodec::encodeJPEG(*thumbnail, 1.0)) CIVDiskCache::addData(url + kThumbSuffix, *jpeg);
  });
}

// The id becomes the message's content and is kept there. For "fenxiao" messages with a resource
// address, postOf still sends the address instead.
void MZChatBubbleCell::postCurrentMessageWithAttachmentId(const std::string& attachmentId) {
  if (!cellModelData || !cellModelData->message) return;
  cellModelData->message->content = attachmentId;
  postCurrentMessage();
}

void MZChatBubbleCell::postCurrentMessage() {
  if (!cellModelData || !cellModelData->message) return;
  post(cellModelData, postOf(*cellModelData->message), sendRoad());
}

// Sends a post made by the caller, while the outcome is written to the message this cell shows.
void MZChatBubbleCell::postMessageWith(const MZPostMessage& message) { post(cellModelData, message, sendRoad()); }

// Posts and records the outcome in the model first, then in the stored conversation, and last in
// the cells. The callback holds the model strongly and the cell and table only through the road,
// so a closed screen is not kept alive.
void MZChatBubbleCell::post(const std::shared_ptr<MZBubbleCellModel>& shown, const MZPostMessage& post, SendRoad road) {
  MZChatService::sendMessageWithPostMessage(
      post, {[shown, road](platform::Result<MZSentMessage> sent) {
               if (!shown || !shown->message) return;
               auto& message = *shown->message;
               if (!sent) {
                 // The failed state lives in the message, so the row shows the failed button again
                 // whenever it is configured later.
                 message.m_id = -1;
                 std::make_shared<platform::AlertView>("", sent.error().message, std::string("好的"))->show();
                 road.showState(shown);
                 return;
               }
               message.m_id = sent->m_id;
               if (sent->row) {
                 // The row needs the new id before it is saved.
                 sent->row->m_id = sent->m_id;
                 CoreDataManagerMessage::saveMessage(sent->row);
               }
               // The server's row is preferred as the source, with the shown message as the
               // substitute. Who the conversation is with is then taken from the message and from
               // the names noted when the send began.
               auto conversation = CoreDataManagerUser::sentConversation(sent->row ? *sent->row : message);
               conversation.uid = message.uid;
               conversation.register_type = message.register_type;
               conversation.nickname = road.nickname;
               conversation.avatar = road.avatar;
               // The chat screen is told of a new message only after the conversation was written,
               // and only if its table still exists.
               CoreDataManagerUser::recordSentMessage(conversation, {[table = road.table](platform::Result<void> written) {
                                                                       if (!written) return;
                                                                       if (auto chat = chatScreenOf(table.lock())) chat->has_newMessage = true;
                                                                     },
                                                                     "sent message row"});
               road.showState(shown);
             },
             "send message"});
}

// Climbs the parents instead of assuming a depth, since a table may put views of its own between
// itself and the cell. Null when the cell is in no table.
std::shared_ptr<platform::TableView> MZChatBubbleCell::enclosingTable() const {
  for (auto view = superview(); view; view = view->superview()) {
    if (auto table = std::dynamic_pointer_cast<platform::TableView>(view)) return table;
  }
  return nullptr;
}

// An empty value stands for the customer. goToManagerDetail passes an admin's id through the same
// block.
void MZChatBubbleCell::goToClientDetail() {
  if (avatarTabBlock) avatarTabBlock(std::nullopt);
}

void MZChatBubbleCell::goToManagerDetail() {
  if (avatarTabBlock && cellModelData && cellModelData->message) avatarTabBlock(cellModelData->message->manager_id);
}

void MZChatBubbleCell::downloadFullImage() {
  if (isSent() && cellTabBlock) cellTabBlock(cellModelData, nullptr);
}

// Passes the cell and no model, the reverse of pictures and cards, so the block can tell a
// recording by its null model. The animation is not started here.
void MZChatBubbleCell::playVoiceAnimation() {
  if (isSent() && cellTabBlock) cellTabBlock(nullptr, std::static_pointer_cast<MZChatBubbleCell>(shared_from_this()));
}

void MZChatBubbleCell::showProduct() {
  if (isSent() && cellTabBlock) cellTabBlock(cellModelData, nullptr);
}

// Opens a link on the navigation stack of the screen behind the table. Nothing happens when the
// cell is in no table, or the screen has no navigation controller. On a chat screen the keyboard
// is put away first.
void MZChatBubbleCell::openLink(const std::string& url) {
  auto table = enclosingTable();
  if (!table) return;
  auto screen = std::dynamic_pointer_cast<platform::ViewController>(table->delegate());
  if (!screen || !screen->navigationController()) return;
  if (auto chat = std::dynamic_pointer_cast<MZChatViewController>(screen)) chat->dismissKeyboard();
  if (auto page = MZShopHomeWebController::webViewWithUrl(url)) screen->navigationController()->pushViewController(page, true);
}

// Loads three frames for the side, from "voice_anim_left_1.png" to "voice_anim_left_3.png" for the
// customer. Frames that cannot be loaded are left out.
void MZChatBubbleCell::setVoiceAnimation(bool customerSide) {
  const char* side = customerSide ? "left" : "right";
  std::vector<std::shared_ptr<platform::Image>> frames;
  for (int i = 1; i <= 3; ++i) {
    auto frame = platform::ImageCodec::named("voice_anim_" + std::string(side) + "_" + std::to_string(i) + ".png");
    if (frame) frames.push_back(*frame);
  }
  // The last frame is the picture at rest. It must be read before the next line moves the list
  // away.
  voiceIV->setImage(frames.empty() ? nullptr : frames.back());
  voiceIV->setAnimationImages(std::move(frames));
  voiceIV->setAnimationDuration(1.0);
  voiceIV->setAnimationRepeatCount(0);
}
