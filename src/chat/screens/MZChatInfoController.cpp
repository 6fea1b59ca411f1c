/*
 * Runs the reception info screen of one chat: a customer row on top, a grid of the admins
 * receiving that customer below it, and a button to leave. The opener fills the fields first;
 * loading the view then draws what is known, asks for the customer's details, reads the stored
 * admins and requests the server's list. Both lists end in setAdmins, which rebuilds the grid from
 * chatAdminArray, the state that the title, row height, tile tags and picker share. Inviting
 * admins appends to that array, while leaving releases the customer, clears local data and pops
 * past the chat. Replies hold the screen weakly, so they may arrive after it is gone.
 */
#include "chat/screens/MZChatInfoController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include <unicode/unistr.h>

#include "account/MZKeyChainController.h"
#include "chat/ChatFanAdmin.h"
#include "chat/CoreDataManagerChatAdmin.h"
#include "chat/MZChatInfoService.h"
#include "chat/MZChatService.h"
#include "chat/UserMessage.h"
#include "chat/screens/MZChatAdminController.h"
#include "chat/screens/MZChatScreens.h"
#include "customers/MZContactInfoService.h"
#include "customers/MZDistributorService.h"
#include "platform/foundation/Hook.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/CoreDataManager.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZChatInfoController;

// Both hooks are shared by all instances of the screen. toDetail and viewAdmin fetch them at the
// moment of a tap and do nothing when no maker is set.
platform::Hook<std::shared_ptr<platform::ViewController>(const MZChatInfoController::ProfileOf&)> profileScreen(
    "chat info customer profile");
platform::Hook<std::shared_ptr<platform::ViewController>(std::int64_t, const std::string&)> adminScreen("chat info admin detail");

const platform::Color kGrey = platform::Color::rgb255(151, 151, 151);

// Goes through ICU rather than bytes, so Unicode white space such as the ideographic space U+3000
// is trimmed too and multi-byte characters stay whole.
std::string trimmed(const std::string& text) {
  auto value = icu::UnicodeString::fromUTF8(text);
  value.trim();
  std::string out;
  value.toUTF8String(out);
  return out;
}

void bordered(platform::View& view) {
  view.layer().setCornerRadius(4);
  view.layer().setBorderWidth(0.5);
  view.layer().setBorderColor(kGrey);
  // Without clipping, a picture's square corners would show outside the rounded border.
  view.setClipsToBounds(true);
}

// The row views, the container and the grid all measure by this width, so the slots computed by
// gridFor fit the container they are placed in.
double screenWidth() { return platform::Screen::main().applicationFrame().width(); }

// A number, or the text of one; none otherwise.
std::optional<std::int64_t> integerOf(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  // The fraction is dropped: 42.9 gives 42.
  if (value.is_number_float()) return static_cast<std::int64_t>(value.get<double>());
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    char* end = nullptr;
    const auto n = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be digits after an optional sign or leading space: "42" gives 42,
    // while "42a" stops early at the letter and gives none, as does an empty string.
    if (!text.empty() && end && *end == '\0') return n;
  }
  return std::nullopt;
}

}  // namespace

void MZChatInfoController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZChatInfoController>(); });
  // showAdminList gets its picker from the same registry by identifier, so the picker is
  // registered together with this screen.
  MZChatAdminController::registerScreens();
}

void MZChatInfoController::setProfileScreen(ProfileScreen make) { profileScreen.set(std::move(make)); }
void MZChatInfoController::setAdminScreen(AdminScreen make) { adminScreen.set(std::move(make)); }

// Fits 60-point tiles between side margins of 15 points, with gaps of at least 10. A width of 320
// gives floor(230 / 70) + 1 = 4 tiles and a gap of (320 - 30 - 240) / 3, about 16.7; a width of
// 375 gives 5 tiles and a gap of 11.25.
MZChatInfoController::Grid MZChatInfoController::gridFor(double width) {
  Grid grid;
  grid.numberPerLine = std::max(1, static_cast<std::int32_t>(std::floor((width - 90) / 70)) + 1);
  // One tile a line (a screen under 160 points) has no gap to share.
  grid.padding = grid.numberPerLine > 1 ? (width - 30 - 60.0 * grid.numberPerLine) / (grid.numberPerLine - 1) : 0;
  return grid;
}

platform::Point MZChatInfoController::slotOrigin(std::size_t index, const Grid& grid) {
  // The floor of 1 keeps the division and the remainder below from dividing by zero when the grid
  // has not been measured.
  const auto n = static_cast<std::size_t>(std::max(1, grid.numberPerLine));
  const auto line = (index + 1 + n - 1) / n;
  const double x = std::floor(15 + (grid.padding + 60) * static_cast<double>(index % n));
  const double y = line <= 1 ? 10 : 95.0 * static_cast<double>(line) - 85;
  return platform::Point(x, y);
}

double MZChatInfoController::containerHeightFor(std::size_t admins, std::int32_t numberPerLine) {
  const auto n = static_cast<std::size_t>(std::max(1, numberPerLine));
  // The extra one is the add button, which takes the slot after the last admin.
  const auto k = admins + 1;
  const auto lines = (k + n - 1) / n;
  double height = 95.0 * static_cast<double>(lines) + 10;
  // A remainder of 1 means the add button stands alone on the last line, and it has no 25-point
  // name under it. With 4 a line, 3 admins need one line and 105 points; 4 admins need two lines,
  // 200 - 25 = 175; no admins give 105 - 25 = 80.
  if (k % n == 1) height -= 25;
  return height;
}

// A remark of nothing but white space counts as none. The name "Shop" with the remark " vip "
// becomes "Shop (vip)".
std::string MZChatInfoController::nameWithRemark(const std::string& name, const std::string& remark) {
  const auto r = trimmed(remark);
  return r.empty() ? name : name + " (" + r + ")";
}

// The count is left out at zero; with 3 admins the title reads "接待信息(3人)".
std::string MZChatInfoController::titleFor(std::size_t admins) {
  return admins == 0 ? std::string("接待信息") : "接待信息(" + std::to_string(admins) + "人)";
}

// Builds both rows by hand and keeps them as members, then fills them in stages: opener's data,
// stored admins, server replies. The views must exist before any of the requests below start,
// because their callbacks write straight into the labels and the container.
void MZChatInfoController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto self = std::static_pointer_cast<Self>(shared_from_this());
  std::weak_ptr<Self> weak = self;
  const double width = screenWidth();
  view()->setBackgroundColor(platform::Color::rgb255(249, 249, 249));

  // The customer row.
  customerCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "customer");
  customerCell_->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  userImageView = std::make_shared<platform::ImageView>(platform::Rect(15, 10, 60, 60));
  bordered(*userImageView);
  nicknameLabel = std::make_shared<platform::Label>(platform::Rect(85, 14, width - 120, 24));
  nicknameLabel->setFont(platform::Font::system(16));
  locationLabel = std::make_shared<platform::Label>(platform::Rect(85, 42, width - 120, 20));
  locationLabel->setFont(platform::Font::system(13));
  locationLabel->setTextColor(platform::Color::gray());
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{userImageView, nicknameLabel, locationLabel}) {
    customerCell_->contentView()->addSubview(v);
  }
  // The reception row: the grid's host.
  receptionCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "reception");
  // Taps on this row belong to the tiles inside it; didSelectRow ignores the row itself, so it
  // shows no highlight.
  receptionCell_->setSelectionStyle(platform::CellSelectionStyle::None);
  containerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, containerHeight));
  receptionCell_->contentView()->addSubview(containerView);

  infoTable = std::make_shared<platform::TableView>(view()->bounds());
  infoTable->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  infoTable->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  infoTable->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 80));
  quitChatButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 20, width - 30, 44));
  quitChatButton->setTitle(std::string("退出接待"));
  quitChatButton->setTitleColor(platform::Color::whiteColor());
  // The button is held by the screen through the table's footer, so a strong capture here would
  // form a cycle and keep the screen alive.
  quitChatButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = weak.lock()) me->exitChatGroup();
  });
  footer->addSubview(quitChatButton);
  infoTable->setTableFooterView(footer);
  view()->addSubview(infoTable);

  // 1, 2: nothing is known of the reception yet.
  canManageChat = false;
  // The column count and gap must be set before the first admin list arrives, since slotOrigin and
  // containerHeightFor read them for every tile.
  initAdminContainer();
  // Stays hidden until loadChatListHeight runs with canManageChat true, that is, once the
  // signed-in admin is found in a list.
  quitChatButton->setHidden(true);
  quitChatButton->setBackgroundColor(platform::Color::rgb255(238, 81, 80));
  quitChatButton->layer().setCornerRadius(4);
  chatAdminArray.clear();
  // The height of one full line, 95 + 10, which heightForRow returns until a list has been laid
  // out.
  containerHeight = 105;

  // 3: the customer as the opener knows it.
  const MZUserMessageModel* row = userMessage.get();
  // The message row wins over the user record for both name and picture, and each is chosen
  // separately: a row with a name but no avatar still takes the picture from the user record.
  if (row && !row->nickname.empty()) {
    nicknameLabel->setText(nameWithRemark(row->nickname, row->comment));
  } else if (user && !user->nickname.empty()) {
    nicknameLabel->setText(nameWithRemark(user->nickname, user->comment));
  }
  std::string picture;
  if (row && row->avatar && !row->avatar->empty()) {
    picture = *row->avatar;
  } else if (user && user->avatar && !user->avatar->empty()) {
    picture = *user->avatar;
  }
  if (picture.empty()) {
    userImageView->setImage(MZColorManager::imageForDefaultImage());
  } else {
    userImageView->setImageWithURL(picture, MZColorManager::imageForDefaultAvatar());
  }

  initHttpData();

  // 5: the stored admins draw the grid before the server answers.
  CoreDataManagerChatAdmin::readChatAdminWhere(CoreDataManagerChatAdmin::conversation(uid), ChatFanAdmin::kEntityName,
                                               {[weak](platform::Result<std::vector<MZChatAdmin>> stored) {
                                                  // A failed read changes nothing, and the grid waits
                                                  // for the server. The two answers may come in either
                                                  // order, hence the flag.
                                                  auto me = weak.lock();
                                                  // The server's list, once shown, is newer than the store's.
                                                  if (!me || !stored || me->serverListShown_) return;
                                                  me->setAdmins(std::move(stored).value());
                                                },
                                                "stored reception admins"});
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  getChatAdminList();
  // An empty uid gets no remark observer, so the name label then changes only through the customer
  // reply.
  if (!uid.empty()) {
    remarkObserver_ = platform::NotificationCenter::defaultCenter().addObserver(kRemarkNotification, [weak](const platform::Notification& n) {
      if (auto me = weak.lock()) me->changeComment(n);
    });
  }
}

// Replaces the whole list. The array is assigned first because the title and the grid are both
// computed from it.
void MZChatInfoController::setAdmins(std::vector<MZChatAdmin> admins) {
  chatAdminArray = std::move(admins);
  setTitle(titleFor(chatAdminArray.size()));
  customAdminContainer();
}

void MZChatInfoController::initHttpData() {
  // The value "fenxiao" selects the seller request; any other value, an empty one included, goes
  // to the customer request.
  if (register_type == "fenxiao") {
    initDistributorHttpData();
  } else {
    initFansHttpData();
  }
}

void MZChatInfoController::initDistributorHttpData() {
  // Without an id there is nothing to ask for. The check comes before the loading indicator, which
  // would otherwise have no reply to dismiss it.
  if (fans_id == 0) return;
  MZViewControllerLoader::showBaseLoading();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZDistributorService::getDistributorBaseInfo(
      fans_id, {[weak](platform::Result<std::optional<MZDistributorInfoModel>> reply) {
                  // Dismissed before anything else, so the indicator goes away on failure and also
                  // when the screen has already been closed.
                  MZViewControllerLoader::dismiss();
                  if (!reply || !*reply) return MZErrorToast::show(reply);
                  auto me = weak.lock();
                  if (!me) return;
                  // The record is created on the first reply and filled in place; changeComment
                  // later falls back on its nickname when the opener supplied none.
                  if (!me->theUser) me->theUser = MZUserDetailModel{};
                  const auto& info = **reply;
                  me->theUser->nickname = info.team_name;
                  me->theUser->comment = info.remark;
                  me->theUser->avatar = info.logo;
                  me->theUser->register_type = "fenxiao";
                  me->locationLabel->setText("");
                  me->userImageView->setImageWithURL(me->theUser->avatar, MZColorManager::imageForDefaultAvatar());
                  me->nicknameLabel->setText(me->theUser->nickname);
                },
                "chat info seller"});
}

void MZChatInfoController::initFansHttpData() {
  MZViewControllerLoader::showBaseLoading();
  // The kind comes from the user record if it has one, else from the message row. The id and type
  // below are chosen on their own: a user record without a kind still supplies them. With neither
  // source, the request carries id 0 and type 1.
  std::string kind = user && user->register_type && !user->register_type->empty() ? *user->register_type
                     : userMessage                                                ? userMessage->register_type.value_or("")
                                                                                  : std::string();
  const std::int32_t recordId = user ? user->fans_id : userMessage ? userMessage->fans_id : 0;
  const std::int32_t type = user ? user->fans_type : userMessage ? userMessage->fans_type : 1;
  const bool buyer = kind == "pelora";
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZContactInfoService::getFansSummary(
      buyer ? 0 : recordId, buyer ? recordId : 0, type,
      {[weak, kind](platform::Result<std::optional<MZFansSummaryModel>> reply) {
         MZViewControllerLoader::dismiss();
         // Three cases count as failure: an error, an empty reply, and a reply without fans_info.
         // Each leaves the row as the opener's data drew it.
         if (!reply || !*reply || !(*reply)->fans_info) {
           return MZErrorToast::show(reply, std::string(kServerError));
         }
         auto me = weak.lock();
         if (!me) return;
         if (!me->theUser) me->theUser = MZUserDetailModel{};
         const auto& info = *(*reply)->fans_info;
         auto& u = *me->theUser;
         u.country = info.country;
         u.province = info.province;
         u.city = info.city;
         u.nickname = info.name;
         u.comment = info.remark;
         u.avatar = info.avatar;
         u.register_type = kind;
         me->locationLabel->setText(u.country + " " + u.province + " " + u.city);
         me->userImageView->setImageWithURL(u.avatar, MZColorManager::imageForDefaultAvatar());
         me->nicknameLabel->setText(nameWithRemark(u.nickname, u.comment));
       },
       "chat info customer"});
}

void MZChatInfoController::getChatAdminList() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Copied so that the reply is stored under the conversation it was requested for, whatever the
  // field holds by then.
  const auto conversation = uid;
  MZChatService::getChatAdminListWithUid(uid, register_type,
                                         {[weak, conversation](platform::Result<std::vector<MZChatAdmin>> admins) {
                                            platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                            if (!admins)
                                              return MZErrorToast::show(admins.error(), std::string(kServerError));
                                            auto me = weak.lock();
                                            if (!me) return;
                                            // Set before the grid is drawn; from here on a late
                                            // answer from the local store is dropped. A failed
                                            // request leaves it unset, so the stored admins can
                                            // still be shown.
                                            me->serverListShown_ = true;
                                            // The save has to precede the next line, which moves
                                            // the list out of the reply.
                                            CoreDataManagerChatAdmin::saveFanAdminArray(*admins, conversation);
                                            me->setAdmins(std::move(admins).value());
                                          },
                                          "reception admins"});
}

void MZChatInfoController::initAdminContainer() {
  const auto grid = gridFor(screenWidth());
  numberPerLine = grid.numberPerLine;
  padding = grid.padding;
}

// Redraws the grid from scratch. The permission is worked out first because loadChatListHeight
// uses it for the leave button, and the add button comes last because its slot depends on the
// number of admins.
void MZChatInfoController::customAdminContainer() {
  // The id is optional: with nobody signed in the right to manage is false and the leave button
  // stays hidden.
  const auto me = MZKeyChainController::sharedInstance()->adminId();
  canManageChat = me && std::any_of(chatAdminArray.begin(), chatAdminArray.end(),
                                    [&](const MZChatAdmin& a) { return static_cast<std::int64_t>(a.admin_id) == *me; });
  loadChatListHeight();
  // A copy of the child list, so removing views does not disturb the loop. Tags below kTileTagBase
  // are kept.
  const auto views = containerView->subviews();
  for (const auto& v : views) {
    if (v->tag() > kTileTagBase - 1) v->removeFromSuperview();
  }
  for (std::size_t i = 0; i < chatAdminArray.size(); ++i) containerView->addSubview(tileFor(chatAdminArray[i], i));
  addAddAdminButton();
}

// Builds one admin's tile as a button. The index decides both its slot and its tag, so it must
// equal the admin's position in chatAdminArray, or a tap opens the wrong admin.
std::shared_ptr<platform::View> MZChatInfoController::tileFor(const MZChatAdmin& admin, std::size_t index) {
  const auto origin = slotOrigin(index, Grid{numberPerLine, padding});
  auto tile = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(origin.x, origin.y, kTileWidth, kTileHeight));
  // viewAdmin subtracts the same base to get back to the array: the third tile carries
  // kTileTagBase + 2 and leads to index 2.
  tile->setTag(kTileTagBase + static_cast<long>(index));
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 60, 60));
  picture->setContentMode(platform::ContentMode::ScaleAspectFit);
  bordered(*picture);
  if (admin.avatar.empty()) {
    picture->setImage(MZColorManager::imageForDefaultAvatar());
  } else {
    // The suffix asks for a small version of the picture; it is appended only to a non-empty
    // address, since an empty one takes the default avatar above.
    picture->setImageWithURL(admin.avatar + "!160x160.jpg", MZColorManager::imageForDefaultAvatar());
  }
  // The picture and the name cover the button, so they must let touches through for the button's
  // action to fire.
  picture->setUserInteractionEnabled(false);
  auto name = std::make_shared<platform::Label>(platform::Rect(0, 60, kTileWidth, 25));
  name->setText(admin.nickname);
  name->setTextAlignment(platform::TextAlignment::Center);
  name->setTextColor(platform::Color::darkGray());
  name->setFont(platform::Font::named("Helvetica", 14));
  name->setUserInteractionEnabled(false);
  tile->addSubview(picture);
  tile->addSubview(name);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  tile->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    if (auto me = weak.lock()) me->viewAdmin(sender.tag());
  });
  return tile;
}

void MZChatInfoController::addAddAdminButton() {
  const auto origin = slotOrigin(chatAdminArray.size(), Grid{numberPerLine, padding});
  auto existing = std::dynamic_pointer_cast<platform::Button>(containerView->viewWithTag(kAddButtonTag));
  if (existing) {
    existing->setFrame(platform::Rect(origin.x, origin.y, 60, 60));
    // After the new tiles, as it stands in the grid.
    containerView->bringSubviewToFront(*existing);
    return;
  }
  auto add = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(origin.x, origin.y, 60, 60));
  // When the picture cannot be loaded, the button still appears and works, with its border alone.
  if (auto picture = platform::ImageCodec::named("product_add.png")) add->setImage(*picture);
  platform::accessibility::setLabel(*add, "添加商品");
  bordered(*add);
  add->setTag(kAddButtonTag);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  add->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = weak.lock()) me->addChatAdmin();
  });
  containerView->addSubview(add);
}

// Brings the leave button, the container and the table row in line with the current array. Call it
// after changing chatAdminArray and before placing tiles.
void MZChatInfoController::loadChatListHeight() {
  quitChatButton->setHidden(!canManageChat);
  containerHeight = containerHeightFor(chatAdminArray.size(), numberPerLine);
  auto frame = containerView->frame();
  containerView->setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), containerHeight));
  // The table has to ask heightForRow again, or the row would keep its former height around the
  // resized container.
  if (infoTable) infoTable->reloadData();
}

void MZChatInfoController::showAdminList() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZChatAdminController::kStoryboard, MZChatAdminController::kNavigationIdentifier);
  if (!made) return;
  auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
  // The registry hands back a navigation controller with the picker as its root. The picker is
  // configured through that root, but the navigation controller is what gets presented. Anything
  // unexpected in this chain ends without presenting.
  auto picker = navigation && !navigation->viewControllers().empty()
                    ? std::dynamic_pointer_cast<MZChatAdminController>(navigation->viewControllers().front())
                    : nullptr;
  if (!picker) return;
  // Handed over before presenting, so the picker knows who is already in reception when its view
  // loads.
  picker->joinedAdminArray = chatAdminArray;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  picker->finishBlock = [weak](const std::vector<MZChatAdmin>& chosen) {
    if (auto me = weak.lock()) me->joinChat(chosen);
  };
  presentViewController(navigation, true);
}

void MZChatInfoController::joinChat(const std::vector<MZChatAdmin>& chosen) {
  if (chosen.empty()) return;
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  // A set, so an admin chosen twice is sent once: 7, 7, 9 becomes 7, 9.
  std::set<std::int64_t> ids;
  for (const auto& admin : chosen) ids.insert(admin.admin_id);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZChatInfoService::joinCharToAddAdminListWithUid(uid, register_type, std::to_string(last_m_id), ids,
                                                   {[weak, chosen](platform::Result<void> sent) {
                                                      platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                                      if (!sent) return MZErrorToast::show(sent.error());
                                                      // Only the grid update needs the screen; the success
                                                      // toast below appears even if it was closed in the
                                                      // meantime.
                                                      if (auto me = weak.lock()) me->addNewChatAdmins(chosen);
                                                      MZServiceEnvironment::showToast("邀请接待成功");
                                                    },
                                                    "invite admins"});
}

// Extends the grid without rebuilding it. Tiles before the former count keep their views, tags and
// slots; new tiles follow them, and the add button moves on. With 3 admins and 2 new ones, indexes
// 3 and 4 get tiles and the button goes to slot 5.
void MZChatInfoController::addNewChatAdmins(const std::vector<MZChatAdmin>& added) {
  // Each admin once: one already in reception, or chosen twice, gets no second tile.
  std::vector<MZChatAdmin> fresh;
  for (const auto& admin : added) {
    const auto known = [&](const MZChatAdmin& a) { return a.admin_id == admin.admin_id; };
    if (std::none_of(chatAdminArray.begin(), chatAdminArray.end(), known) && std::none_of(fresh.begin(), fresh.end(), known)) {
      fresh.push_back(admin);
    }
  }
  // Nothing new means no store write and no layout.
  if (fresh.empty()) return;
  // Taken before the insert below, because it marks where the new tiles begin.
  const auto former = chatAdminArray.size();
  CoreDataManagerChatAdmin::insertFanAdminArray(fresh, uid);
  chatAdminArray.insert(chatAdminArray.end(), fresh.begin(), fresh.end());
  loadChatListHeight();
  const auto views = containerView->subviews();
  for (const auto& v : views) {
    // Clears whatever carries a tag the new tiles are about to use. The add button is spared by
    // its own tag, so addAddAdminButton can move it.
    if (v->tag() >= kTileTagBase + static_cast<long>(former) && v->tag() != kAddButtonTag) v->removeFromSuperview();
  }
  for (std::size_t i = former; i < chatAdminArray.size(); ++i) containerView->addSubview(tileFor(chatAdminArray[i], i));
  addAddAdminButton();
}

// Leaving goes through this question first; cancel has no handler, and only the confirming action
// reaches leaveChat.
void MZChatInfoController::exitChatGroup() {
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  auto alert = std::make_shared<platform::AlertController>(std::string(), std::string("是否要退出接待？"), platform::AlertController::Style::Alert);
  alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel, nullptr));
  alert->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](platform::AlertAction&) {
    if (auto me = weak.lock()) me->leaveChat();
  }));
  presentViewController(alert, true);
}

// Works in a fixed order: the server releases the customer, open chats stop receiving, local data
// is cleared, and the screen is left. A refusal by the server shows its error and touches nothing
// local.
void MZChatInfoController::leaveChat() {
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZChatInfoService::releaseFansWithUid(
      uid, register_type, std::to_string(last_m_id),
      {[weak](platform::Result<void> released) {
         if (!released) return MZErrorToast::show(released.error());
         auto me = weak.lock();
         if (!me) return;
         // Position of the lowest chat in the navigation stack. Every chat found is stopped, but
         // only the first is remembered, so the pop below removes all of them.
         std::optional<std::size_t> chat;
         if (auto navigation = me->navigationController()) {
           const auto stack = navigation->viewControllers();
           // The chats below no longer hear this customer's messages.
           for (std::size_t i = 0; i < stack.size(); ++i) {
             if (auto screen = std::dynamic_pointer_cast<MZChatViewController>(stack[i])) {
               screen->stopReceiving();
               if (!chat) chat = i;
             }
           }
         }
         CoreDataManagerChatAdmin::saveFanAdminArray(std::nullopt, me->uid);
         CoreDataManager::sharedInstance()->deleteEntities(
             {{{"uid", me->uid}}}, UserMessage::kEntityName, "uid", [weak, chat](platform::Result<void> deleted) {
               // The toast and the pop wait for the stored messages to be deleted.
               if (!deleted) return;
               MZServiceEnvironment::showToast("退出接待成功");
               auto me = weak.lock();
               // A chat at position 0 has no screen beneath it to return to; the check also keeps
               // the subtraction below from wrapping, as the index is unsigned.
               if (!me || !chat || *chat < 1) return;
               auto navigation = me->navigationController();
               // The stack is read again, since it may have become shorter while the delete ran.
               if (!navigation || navigation->viewControllers().size() <= *chat - 1) return;
               // Lands on the screen just under the lowest chat: for a stack of list, chat, info
               // the chat is at 1 and the pop goes to 0.
               navigation->popToViewController(navigation->viewControllers()[*chat - 1], true);
             });
       },
       "release customer"});
}

// Gathers what the opener supplied into one ProfileOf and lets the hook build the screen. The user
// record is preferred to the message row, with an empty name or avatar falling back to the row's.
void MZChatInfoController::toDetail() {
  auto make = profileScreen.get();
  if (!make) return;
  ProfileOf p;
  const std::string kind = user && user->register_type && !user->register_type->empty() ? *user->register_type
                           : userMessage                                                ? userMessage->register_type.value_or("")
                                                                                        : std::string();
  const std::int32_t recordId = user ? user->fans_id : userMessage ? userMessage->fans_id : 0;
  // One id goes to the field matching the kind and the other keeps its default, the same split
  // that initFansHttpData makes for its request.
  if (kind == "pelora") {
    p.buyer_id = recordId;
  } else {
    p.fans_id = recordId;
  }
  if (user) {
    p.uid = user->uid;
    p.external_id = user->external_id;
    p.register_type = user->register_type.value_or("");
    p.fans_type = user->fans_type;
  } else if (userMessage) {
    p.uid = userMessage->uid;
    p.external_id = userMessage->external_id;
    p.register_type = userMessage->register_type.value_or("");
    p.fans_type = userMessage->fans_type;
  }
  const auto avatarOf = [](const std::optional<std::string>& a) { return a.value_or(""); };
  p.fans_avatar = user && !avatarOf(user->avatar).empty() ? avatarOf(user->avatar) : userMessage ? avatarOf(userMessage->avatar) : "";
  p.fans_name = user && !user->nickname.empty() ? user->nickname : userMessage ? userMessage->nickname : "";
  p.user = user;
  auto profile = make(p);
  if (profile && navigationController()) navigationController()->pushViewController(profile, true);
}

void MZChatInfoController::viewAdmin(long tag) {
  const auto index = tag - kTileTagBase;
  // Rejects tags below the tile base or past the end before the array is indexed.
  if (index < 0 || static_cast<std::size_t>(index) >= chatAdminArray.size()) return;
  auto make = adminScreen.get();
  if (!make) return;
  const auto& admin = chatAdminArray[static_cast<std::size_t>(index)];
  auto card = make(admin.admin_id, admin.nickname);
  if (card && navigationController()) navigationController()->pushViewController(card, true);
}

void MZChatInfoController::changeComment(const platform::Notification& notification) {
  const auto& info = notification.userInfo;
  // The key is checked first because indexing a const JSON object with a missing key is undefined.
  if (!info.is_object() || !info.contains("fansid")) return;
  const auto id = integerOf(info["fansid"]);
  // The profile posts the id's magnitude; a buyer's id is negative here.
  if (!id || *id != std::llabs(static_cast<long long>(fans_id))) return;
  // A missing or non-text remark counts as empty, which takes the old remark off the label.
  const std::string remark = info.contains("remark") && info["remark"].is_string() ? info["remark"].get<std::string>() : std::string();
  std::string name;
  // The bare name is looked up again instead of being cut from the label, which may already carry
  // a remark. Without any source the label is left as it is.
  if (userMessage && !userMessage->nickname.empty()) {
    name = userMessage->nickname;
  } else if (user && !user->nickname.empty()) {
    name = user->nickname;
  } else if (theUser) {
    name = theUser->nickname;
  } else {
    return;
  }
  nicknameLabel->setText(remark.empty() ? name : name + " (" + remark + ")");
}

// The two cells are the members built in viewDidLoad, not reused ones, so a reload keeps the tiles
// and the loaded text.
std::shared_ptr<platform::TableViewCell> MZChatInfoController::cellForRow(platform::TableView&, platform::IndexPath path) {
  return path.section == 0 ? customerCell_ : receptionCell_;
}

std::optional<double> MZChatInfoController::heightForRow(platform::TableView&, platform::IndexPath path) {
  return path.section == 0 ? 80.0 : containerHeight;
}

void MZChatInfoController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  if (path.section != 0) return;
  table.deselectRow(path, true);
  toDetail();
}

// Must run before the view loads: viewDidLoad reads these fields for the first labels, the
// requests and the decision to observe remarks, and this method redraws nothing itself.
void MZChatInfoController::openFromChat(const MZChatInfoOpening& opening) {
  uid = opening.uid;
  register_type = opening.register_type;
  userMessage = opening.userMessage;
  user = opening.user;
  fans_id = opening.fans_id;
  last_m_id = opening.last_m_id;
}
