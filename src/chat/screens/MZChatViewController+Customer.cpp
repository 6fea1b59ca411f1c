// The chat screen's customer: the title button that opens the profile, the customer's details when
// neither record tells the register type, and the strip that shows an invitation into the reception.
#include <algorithm>

#include "chat/MZSocketManager.h"
#include "chat/screens/MZChatScreens.h"
#include "customers/MZContactInfoService.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/NavigationItem.h"
#include "service/MZErrorToast.h"

// Needs the screen to be held by a shared_ptr already, because shared_from_this is used here; it
// cannot run from a constructor.
void MZChatViewController::initTitleView(const std::string& nickname) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::System);
  button->setTitle(nickname);
  button->titleLabel()->setFont(platform::Font::boldSystem(18));
  button->sizeToFit();
  // The button is kept by the screen's own navigation item, so a strong capture would form a cycle
  // and keep the screen alive.
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->goUserDetails();
  });
  navigationItem().setTitleView(button);
  setTitle(nickname);
}

// Null while the title view is unset or is something other than a button, so callers check the
// result.
std::shared_ptr<platform::Button> MZChatViewController::titleButton() {
  return std::dynamic_pointer_cast<platform::Button>(navigationItem().titleView());
}

// Builds the strip hidden or shown, depending on whether an invitation is waiting. The members are
// weak and the view tree owns the parts. Meant to run once per screen, as each call adds another
// strip.
void MZChatViewController::initHintView() {
  auto strip = std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().width(), kHintHeight));
  strip->setAutoresizingMask(platform::View::kFlexibleWidth);
  strip->setBackgroundColor(platform::Color::white(0.95));
  // The label stops where the close button begins: on a strip 320 wide it is 320 - 12 - 36 = 272
  // wide and ends at 284, the button's left edge.
  auto label = std::make_shared<platform::Label>(platform::Rect(12, 0, strip->frame().width() - 12 - kHintHeight, kHintHeight));
  label->setAutoresizingMask(platform::View::kFlexibleWidth);
  label->setFont(platform::Font::system(14));
  label->setTextColor(platform::Color::gray());
  strip->addSubview(label);
  view()->addSubview(strip);
  hintView = strip;
  hintLabel = label;

  // The invitations of this conversation that came before it was opened leave the dispatcher's list.
  chatAlertArray = MZSocketManager::sharedInstance()->takeInvitations(uid);
  if (chatAlertArray.empty()) {
    strip->setHidden(true);
    return;
  }
  // The close button only on a strip that shows: most conversations open without an invitation.
  auto close = std::make_shared<platform::Button>();
  close->setFrame(platform::Rect(strip->frame().width() - kHintHeight, 0, kHintHeight, kHintHeight));
  // The left margin stretches, so the button stays at the right edge when the strip widens, while
  // the label takes up the extra width.
  close->setAutoresizingMask(platform::View::kFlexibleLeftMargin);
  // A missing picture leaves the button without an image, but it still closes the strip and keeps
  // its accessibility label.
  if (auto picture = platform::ImageCodec::named(std::string(kHintClosePicture) + ".png")) close->setImage(*picture);
  platform::accessibility::setLabel(*close, kHintCloseLabel);
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  close->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->closeHintAction();
  });
  strip->addSubview(close);
  hintCloseButton = close;
  const auto& first = chatAlertArray.front();
  // The type is checked first because get<std::string>() throws on a value that is not a string; a
  // notice without usable text shows an empty strip.
  label->setText(first.contains("content") && first["content"].is_string() ? first["content"].get<std::string>() : std::string());
  strip->setHidden(false);
  // Only the first notice is shown and the others are dropped. This has to follow the setText
  // call, since `first` refers into the array.
  chatAlertArray.clear();
  layoutInput();
}

// The strip is hidden, not removed, and the layout runs after the flag changes, in the same order
// as when the strip is shown.
void MZChatViewController::closeHintAction() {
  if (auto strip = hintView.lock()) strip->setHidden(true);
  layoutInput();
}

// Asks for the summary by either the fans id or the buyer id, chosen by the register type. The
// customer record's type wins when it is not empty, otherwise the message record's is used; the id
// and fans type come from the customer record whenever there is one.
void MZChatViewController::getFanDetail() {
  const auto nonEmpty = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  std::string kind;
  if (user && nonEmpty(user->register_type)) {
    kind = *user->register_type;
  } else if (userMessage) {
    kind = userMessage->register_type.value_or("");
  }
  const std::int32_t id = user ? user->fans_id : userMessage ? userMessage->fans_id : 0;
  const std::int32_t fansType = user ? user->fans_type : userMessage ? userMessage->fans_type : 1;
  const bool buyer = kind == "pelora";
  std::weak_ptr<MZChatViewController> weak = std::static_pointer_cast<MZChatViewController>(shared_from_this());
  MZContactInfoService::getFansSummary(
      buyer ? 0 : id, buyer ? id : 0, fansType,
      {[weak, kind](platform::Result<std::optional<MZFansSummaryModel>> reply) {
         auto self = weak.lock();
         // The answer may come after the screen is gone; it is then dropped without a toast.
         if (!self) return;
         // The order matters: each test makes the next dereference valid, from the failed call to
         // the empty answer to the missing fans_info.
         if (!reply || !*reply || !(*reply)->fans_info) {
           return MZErrorToast::show(reply, std::string("服务器请求错误"));
         }
         const auto& info = *(*reply)->fans_info;
         // Details already present are updated in place, so fields not assigned below keep their
         // values.
         if (!self->userDetail) self->userDetail = MZUserDetailModel{};
         auto& detail = *self->userDetail;
         detail.country = info.country;
         detail.province = info.province;
         detail.city = info.city;
         detail.nickname = info.name;
         detail.comment = info.remark;
         detail.avatar = info.avatar;
         // The type is the one the request was made with, captured at that time, not one read from
         // the answer.
         detail.register_type = kind;
         // With either record present only the details change, and the title stays as it was.
         if (self->user || self->userMessage) return;
         // Opened with the ids alone: the details make the customer record and name the screen.
         MZUserModel customer;
         customer.nickname = detail.nickname;
         customer.uid = self->uid;
         customer.external_id = self->external_id;
         customer.register_type = detail.register_type;
         self->user = customer;
         self->setTitle(customer.nickname);
         if (auto button = self->titleButton()) {
           button->setTitle(customer.nickname);
           // The new name may differ in length from the one the button was sized for.
           button->sizeToFit();
         }
       },
       "chat customer details"});
}
