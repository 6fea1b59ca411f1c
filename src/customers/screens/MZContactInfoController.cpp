/*
 * Runs the customer profile screen, which takes one of two shapes: a fan or buyer, or a seller.
 * Opening builds the views from what the opener supplied, then asks the services for the summary
 * or seller record, the WeChat settings and the uid, and each reply updates the shared state and
 * rebuilds the table it affects. Static rules work on a `Facts` snapshot to decide whether chat,
 * level, tags, points, vouchers and orders are open, and the tap handlers apply their checks again
 * before pushing a screen. Screens pushed from here report changes through callbacks, a refresh
 * flag or the remark notification, and those changes go into the same state. Service replies and
 * taps hold the controller weakly, so they may arrive after it is gone.
 */
#include "customers/screens/MZContactInfoController.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "chat/MZConvertUIDService.h"
#include "chat/MZMessageDataManager.h"
#include "chat/MZUserMessageModel.h"
#include "chat/screens/MZChatScreens.h"
#include "customers/MZContactInfoService.h"
#include "customers/MZCustomerAddressing.h"
#include "customers/MZDistributorService.h"
#include "customers/screens/MZContactCells.h"
#include "customers/screens/MZContactGeneralInfoController.h"
#include "customers/screens/MZContactPointsViewController.h"
#include "customers/screens/MZContactVoucherScreens.h"
#include "customers/screens/MZCustomerTagsViewController.h"
#include "customers/screens/MZDistributorScreens.h"
#include "customers/screens/MZUserLevelViewController.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZContactInfoController;
constexpr const char* kServerError = "服务器请求错误";

// A picture that cannot be loaded becomes a null image, so a missing asset leaves the image view
// without a picture while the row around it is still built.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// Null covers two cases: the registry has no screen to give for this pair, or the one it gives is
// not a `Screen`. Callers test the result and drop the tap, so a failed lookup pushes nothing.
template <class Screen>
std::shared_ptr<Screen> made(const char* storyboard, const char* identifier) {
  auto screen = platform::ScreenRegistry::shared().instantiate(storyboard, identifier);
  return screen ? std::dynamic_pointer_cast<Screen>(*screen) : nullptr;
}

std::int64_t magnitude(std::int32_t id) { return MZCustomerAddressing::magnitude(id); }

// The profile's one action at its foot.
std::shared_ptr<platform::Button> messageButton(double width) {
  // The bar holding this button starts at x = -1 and is width + 2 wide, so x = 15 leaves 14 points
  // on each side: on a 375-point screen the button runs from 14 to 361. It starts disabled, and
  // the summary or seller reply enables it.
  auto button = MZContactCells::footButton("发消息", platform::Rect(15, 5, width - 28, 39));
  button->setEnabled(false);
  return button;
}

// The width a single line of `text` takes, measured within 2048 points.
double lineWidth(const std::string& text, const platform::Font& font) {
  return std::min(2048.0, platform::FontMetrics::width(text, font));
}

// An empty line takes the tag alone, so no line begins with a separator: "" and "VIP" give "VIP",
// then "VIP" and "new" give "VIP, new".
std::string joined(const std::string& line, const std::string& tag) { return line.empty() ? tag : line + ", " + tag; }

// Settings that have not arrived count as a refusal, so what depends on them stays closed until
// `getWXSettings` succeeds.
bool boundAndService(const std::optional<MZWXSettingModel>& s) { return s && s->is_bind_weixin && s->is_weixin_service; }

// Both hooks are filled by `setOrdersScreens` and read in `pushOrFindOrders`, which copes with
// either being unset. They let this screen open orders without including the orders screen's
// header.
platform::Hook<std::shared_ptr<platform::ViewController>(const Self::OrdersOf&)> ordersScreen("customer profile orders");
platform::Hook<bool(const platform::ViewController&, const Self::OrdersOf&)> showsOrders("customer profile orders on the stack");

}  // namespace

void MZContactInfoController::setOrdersScreens(OrdersScreen make, ShowsOrders shows) {
  ordersScreen.set(std::move(make));
  showsOrders.set(std::move(shows));
}

// Has to run before a profile opens any of these screens, because `made` looks them up in the same
// registry by the same storyboard and identifier pair.
void MZContactInfoController::registerScreens() {
  auto& registry = platform::ScreenRegistry::shared();
  registry.registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZContactInfoController>(); });
  registry.registerScreen(MZContactGeneralInfoController::kStoryboard, MZContactGeneralInfoController::kIdentifier,
                          [] { return std::make_shared<MZContactGeneralInfoController>(); });
  registry.registerScreen(MZDistributorGeneralController::kStoryboard, MZDistributorGeneralController::kIdentifier,
                          [] { return std::make_shared<MZDistributorGeneralController>(); });
  registry.registerScreen(MZDistributorLevelController::kStoryboard, MZDistributorLevelController::kIdentifier,
                          [] { return std::make_shared<MZDistributorLevelController>(); });
  registry.registerScreen(MZContactVoucherController::kStoryboard, MZContactVoucherController::kIdentifier,
                          [] { return std::make_shared<MZContactVoucherController>(); });
  registry.registerScreen(MZVoucherRecordController::kStoryboard, MZVoucherRecordController::kIdentifier,
                          [] { return std::make_shared<MZVoucherRecordController>(); });
  MZUserLevelViewController::registerScreens();
  MZContactPointsViewController::registerScreens();
}

// An explicit type wins; otherwise the ids are tried in a fixed order: seller, buyer, fan. A
// customer with both a buyer id and a fan id is therefore "pelora". With no id at all the result
// is an empty string, which `convertUID` passes on as no type.
std::string MZContactInfoController::registerType() const {
  if (register_type) return *register_type;
  if (external_id != 0) return "fenxiao";
  if (buyer_id.value_or(0) != 0) return "pelora";
  if (fans_id.value_or(0) != 0) return "weixin";
  return {};
}

// --- rules

bool MZContactInfoController::canChatWith(const Facts& f) {
  // The seller id is not passed on, so at this point a seller can be told apart by `register_type`
  // alone.
  MZCustomerAddressing::Customer c;
  c.register_type = f.register_type;
  c.fans_id = f.fans_id;
  c.buyer_id = f.buyer_id;
  c.fans_type = f.fans_type;
  // Before the summary a fan's following is unknown: no chat yet.
  c.is_follow = f.summaryLoaded ? f.is_follow : 0;
  return MZCustomerAddressing::canChatWith(c);
}

bool MZContactInfoController::canOperateFansPropertyWith(const Facts& f) {
  // Without a fan id, a buyer id of either sign is enough and the WeChat settings do not matter.
  // With one, the fan must be of type 1 and the shop bound to WeChat as a service or publisher
  // account. The summary is not checked here, so callers test it themselves.
  if (f.fans_id == 0) return f.buyer_id != 0;
  if (f.fans_type != 1) return false;
  if (!f.settings || !f.settings->is_bind_weixin) return false;
  return f.settings->is_weixin_service || f.settings->is_weixin_publisher;
}

bool MZContactInfoController::vouchersOpenWith(const Facts& f) {
  // This check also protects `viewVouchersAction`, which reads `coupon_num` from the summary
  // without testing it again. Unlike the level and tags rule, a publisher account is not enough
  // for a fan here.
  if (!f.summaryLoaded) return false;
  if (f.fans_id == 0) return f.buyer_id != 0;
  return f.fans_type == 1 && boundAndService(f.settings);
}

bool MZContactInfoController::ordersOpenWith(const Facts& f) {
  // `viewFansOrders` reads the summary unchecked and relies on this refusal. Fans of type 9 pass
  // without WeChat settings, while those of type 1 need a bound service account.
  if (!f.summaryLoaded) return false;
  if (f.fans_id == 0) return f.buyer_id != 0;
  return f.fans_type == 9 || (f.fans_type == 1 && boundAndService(f.settings));
}

// Rounded down to a whole point: a 375-point screen gives 310. `checkTags` and `reloadFansTable`
// must use the same limit, or the row height chosen by one will not suit the lines split by the
// other.
double MZContactInfoController::tagWidthLimit(double screenWidth) { return std::floor(screenWidth - 50 - 15); }

// Measures the growing line after each tag, separators included, and stops at the first prefix
// that is too wide. An empty list fits, so a customer with no tags gets the one-line row.
bool MZContactInfoController::tagsFitOneLine(const std::vector<std::string>& tags, double limit) {
  std::string line;
  for (const auto& tag : tags) {
    line = joined(line, tag);
    if (lineWidth(line, tagFont()) > limit) return false;
  }
  return true;
}

MZContactInfoController::TagLines MZContactInfoController::tagLines(const std::vector<std::string>& tags, double limit) {
  TagLines lines;
  if (tags.empty()) {
    lines.first = kNoTags;
    return lines;
  }
  lines.oneLine = tagsFitOneLine(tags, limit);
  std::size_t next = 0;
  for (; next < tags.size(); ++next) {
    const auto longer = joined(lines.first, tags[next]);
    if (lineWidth(longer, tagFont()) > limit) {
      // A first tag wider than the line alone still takes line 1; line 2 starts after it.
      if (next == 0) {
        lines.first = longer;
        ++next;
      }
      break;
    }
    lines.first = longer;
  }
  if (lines.oneLine) return lines;
  for (; next < tags.size(); ++next) {
    lines.second = joined(lines.second, tags[next]);
    // The tag that overflows stays in the text; the label cuts it.
    if (lineWidth(lines.second, tagFont()) > limit) break;
  }
  return lines;
}

std::string MZContactInfoController::locationText(const std::string& country, const std::string& province, const std::string& city) {
  // The two separators are added even when a part is empty, so a missing province would leave two
  // blanks in a row. The loop writes one blank for such a pair: "中国", "" and "杭州" give "中国 杭州".
  const std::string raw = country + " " + province + " " + city;
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Blanks are taken two at a time, and the extra `++i` skips the second of the pair. The ends
    // are not trimmed, so an empty country leaves one leading blank.
    if (raw[i] == ' ' && i + 1 < raw.size() && raw[i + 1] == ' ') {
      out += ' ';
      ++i;
      continue;
    }
    out += raw[i];
  }
  return out;
}

// Gathers the current state into one value, so the static rules need no controller. It is taken
// anew for each question, so an answer reflects whichever replies have arrived by then.
MZContactInfoController::Facts MZContactInfoController::facts() const {
  Facts f;
  f.fans_id = fansId();
  f.buyer_id = buyerId();
  f.fans_type = fans_type;
  f.register_type = registerType();
  f.summaryLoaded = fansSummary.has_value();
  if (fansSummary && fansSummary->fans_info) f.is_follow = fansSummary->fans_info->is_follow;
  f.settings = wxSetttingsModel;
  return f;
}

// Besides answering, this shows or hides the bottom bar. Call it after a change to the summary,
// because following is read from there and the bar does not update by itself.
bool MZContactInfoController::canChat() {
  const bool can = canChatWith(facts());
  showCanChat(can);
  return can;
}

bool MZContactInfoController::canOperateFansProperty() const { return canOperateFansPropertyWith(facts()); }
bool MZContactInfoController::canOpenVouchers() const { return vouchersOpenWith(facts()); }
bool MZContactInfoController::canOpenOrders() const { return ordersOpenWith(facts()); }

// --- opening

void MZContactInfoController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("客户资料");
  view()->setBackgroundColor(MZContactCells::kTableBackground);
  // Fixes the type before any view is built, so ids that change later no longer alter what
  // `registerType` answers. With no id the stored type is an empty string, and that sticks as
  // well.
  if (!register_type) register_type = registerType();
  // The opener may pass a user as JSON. If it does not parse, `record` is left as it was and
  // `ensureRecord` can make one later.
  if (user.is_object()) {
    if (auto given = platform::fromJson<MZUserModel>(user)) record = std::move(given).value();
  }
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Remark changes are followed just for a profile that has a customer to match. The callback
  // holds the profile weakly, so waiting for a notification does not keep a closed screen alive.
  auto observe = [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->remarkObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        kFansRemarkUpdatedNotification, [weak](const platform::Notification& n) {
          if (auto self = weak.lock()) self->changeComment(n);
        });
  };
  // The views must exist before the data steps, since `initFansData` and the service replies write
  // to labels without testing them for null.
  if (isSeller()) {
    initDistributorGUI();
    if (external_id != 0) {
      initDistributorHttpData();
      observe();
    }
  } else {
    initFansGUI();
    initFansData();
    if (buyerId() != 0 || fansId() != 0) {
      initFansHttpData();
      observe();
    }
    // Until these settings arrive, a fan of type 1 has level, tags, points, vouchers and orders
    // closed. The request runs beside the summary request, and either may finish first, because
    // each reply rebuilds the table.
    if (buyerId() == 0 && fans_type == 1) getWXSettings();
  }
  // An opener that already knows the uid saves this request. Without a uid, `goToChat` cannot
  // start a new chat.
  if (uid.empty()) convertUID();
}

void MZContactInfoController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // `viewVouchersAction` raises the flag just before it pushes its screen, so coming back reloads
  // the summary and with it the voucher count. The flag is cleared before the request, so one
  // visit causes one reload.
  if (!needRereshData) return;
  needRereshData = false;
  initFansHttpData();
}

// `value` is an output: the new label is stored in the caller's member, so the replies can later
// change the number. The box is returned unattached, and the caller must add it to a view.
std::shared_ptr<platform::View> MZContactInfoController::counter(double x, double width, const std::string& caption,
                                                                 std::shared_ptr<platform::Label>& value,
                                                                 std::function<void()> action) {
  auto box = std::make_shared<platform::View>(platform::Rect(x, 0, width, 56));
  value = std::make_shared<platform::Label>(platform::Rect(0, 8, width, 20));
  value->setTextAlignment(platform::TextAlignment::Center);
  value->setFont(platform::Font::system(16));
  value->setTextColor(MZContactCells::kValueColour);
  value->setText("0");
  auto title = std::make_shared<platform::Label>(platform::Rect(0, 30, width, 18));
  title->setTextAlignment(platform::TextAlignment::Center);
  title->setFont(platform::Font::system(12));
  title->setTextColor(platform::Color::rgb255(153, 153, 153));
  title->setText(caption);
  box->addSubview(value);
  box->addSubview(title);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([action = std::move(action)](platform::GestureRecognizer&) { action(); });
  box->addGestureRecognizer(tap);
  return box;
}

void MZContactInfoController::initFansGUI() {
  const double width = platform::Screen::main().bounds().width();
  const double height = view()->bounds().height();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Turns a member function into a callback that locks the controller on each tap. The views
  // belong to the controller, so a strong capture here would form a cycle and keep both alive.
  auto act = [weak](void (Self::*step)()) {
    return [weak, step] {
      if (auto self = weak.lock()) ((*self).*step)();
    };
  };

  fansHeadView = std::make_shared<platform::View>(platform::Rect(0, 0, width, 146));
  fansHeadView->setBackgroundColor(platform::Color::whiteColor());
  auto info = std::make_shared<platform::View>(platform::Rect(0, 0, width, 90));
  avatarIV = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 60, 60));
  avatarIV->layer().setCornerRadius(30);
  nameLB = std::make_shared<platform::Label>(platform::Rect(90, 15, width - 160, 24));
  nameLB->setFont(platform::Font::system(16));
  sexImageVew = std::make_shared<platform::ImageView>(platform::Rect(90, 19, 16, 16));
  locationLB = std::make_shared<platform::Label>(platform::Rect(90, 40, width - 130, 18));
  locationLB->setFont(platform::Font::system(12));
  remarkLabel = std::make_shared<platform::Label>(platform::Rect(90, 60, width - 130, 18));
  remarkLabel->setFont(platform::Font::system(12));
  fansInfoIndicator = std::make_shared<platform::ImageView>(platform::Rect(width - 30, 38, 10, 14));
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{avatarIV, nameLB, sexImageVew, locationLB, remarkLabel,
                                                                    fansInfoIndicator}) {
    info->addSubview(v);
  }
  auto headerTap = std::make_shared<platform::TapGestureRecognizer>();
  headerTap->addAction([open = act(&Self::viewBasicInfoAction)](platform::GestureRecognizer&) { open(); });
  info->addGestureRecognizer(headerTap);
  fansHeadView->addSubview(info);

  // One point wider than the screen on each side, which puts the left and right borders out of
  // sight and leaves the top and bottom lines.
  hostView = std::make_shared<platform::View>(platform::Rect(-1, 90, width + 2, 56));
  hostView->layer().setBorderWidth(0.5);
  hostView->layer().setBorderColor(MZContactCells::kSeparator);
  const double third = width / 3;
  // The added 1 cancels the host's x of -1. On a 375-point screen a third is 125, so the boxes
  // start at 1, 126 and 251 inside the host, which is 0, 125 and 250 on screen.
  hostView->addSubview(counter(1, third, "积分", pointsLabel, act(&Self::viewPointsAction)));
  hostView->addSubview(counter(1 + third, third, "订单", orderNumLabel, act(&Self::viewOrdersAction)));
  hostView->addSubview(counter(1 + 2 * third, third, "优惠券", voucherNumLabel, act(&Self::viewVouchersAction)));
  // With a third of 125, the first divider is at 125.5 inside the host, which is 124.5 on screen.
  // It is half a point wide and so ends exactly where the second counter begins.
  for (double x : {third - 0.5, 2 * third - 0.5}) {
    auto divider = std::make_shared<platform::View>(platform::Rect(x + 1, 10, 0.5, 36));
    divider->setBackgroundColor(MZContactCells::kSeparator);
    hostView->addSubview(divider);
  }
  fansHeadView->addSubview(hostView);

  fansTableview = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height - 49));
  MZContactCells::style(*fansTableview);
  MZContactCells::registerProfileRows(*fansTableview);
  fansTableview->setTableHeaderView(fansHeadView);
  // The table keeps using this same model object for data and taps. `reloadFansTable` therefore
  // refills the model in place and does not replace it.
  fansTableview->setDataSource(fansModel_);
  fansTableview->setDelegate(fansModel_);
  view()->addSubview(fansTableview);

  bottomView = std::make_shared<platform::View>(platform::Rect(-1, height - 49, width + 2, 49));
  bottomView->setBackgroundColor(platform::Color::whiteColor());
  bottomView->layer().setBorderWidth(0.5);
  bottomView->layer().setBorderColor(platform::Color::white(176.0 / 255));
  messageBT = messageButton(width);
  messageBT->addAction(platform::kTouchUpInside, [open = act(&Self::chatAction)](platform::Control&) { open(); });
  bottomView->addSubview(messageBT);
  view()->addSubview(bottomView);
  reloadFansTable();
  // Sets the bar's first visibility from what is known before any reply. Being visible is separate
  // from being enabled: the button also waits for the summary.
  canChat();
}

void MZContactInfoController::initDistributorGUI() {
  const double width = platform::Screen::main().bounds().width();
  const double height = view()->bounds().height();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());

  // This header starts at x = -1, so its children sit one point further right than in the fan
  // header: the avatar is at 16 here and at 15 there.
  distributorHeadView = std::make_shared<platform::View>(platform::Rect(-1, 0, width + 2, 90));
  distributorHeadView->setBackgroundColor(platform::Color::whiteColor());
  distributorHeadView->layer().setBorderWidth(0.5);
  distributorHeadView->layer().setBorderColor(MZContactCells::kSeparator);
  distributorAvatarIV = std::make_shared<platform::ImageView>(platform::Rect(16, 15, 60, 60));
  distributorAvatarIV->layer().setCornerRadius(30);
  distributorNameLabel = std::make_shared<platform::Label>(platform::Rect(91, 22, width - 160, 24));
  distributorNameLabel->setFont(platform::Font::system(16));
  distributorLabel = std::make_shared<platform::Label>(platform::Rect(91, 50, 44, 18));
  distributorLabel->setFont(platform::Font::system(11));
  distributorLabel->setText("分销商");
  distributorLabel->layer().setCornerRadius(2);
  distributorInfoIndicator = std::make_shared<platform::ImageView>(platform::Rect(width - 29, 38, 10, 14));
  // The arrow stays hidden until the seller record arrives, in step with `viewDistributorInfo`,
  // which ignores taps until then.
  distributorInfoIndicator->setHidden(true);
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{distributorAvatarIV, distributorNameLabel, distributorLabel,
                                                                    distributorInfoIndicator}) {
    distributorHeadView->addSubview(v);
  }
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->viewBasicInfoAction();
  });
  distributorHeadView->addGestureRecognizer(tap);

  distributorTableview = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height - 49));
  MZContactCells::style(*distributorTableview);
  MZContactCells::registerProfileRows(*distributorTableview);
  distributorTableview->setTableHeaderView(distributorHeadView);
  distributorTableview->setDataSource(distributorModel_);
  distributorTableview->setDelegate(distributorModel_);
  view()->addSubview(distributorTableview);

  bottomView = std::make_shared<platform::View>(platform::Rect(-1, height - 49, width + 2, 49));
  bottomView->setBackgroundColor(platform::Color::whiteColor());
  bottomView->layer().setBorderWidth(0.5);
  bottomView->layer().setBorderColor(platform::Color::white(176.0 / 255));
  messageBT = messageButton(width);
  messageBT->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->chatAction();
  });
  bottomView->addSubview(messageBT);
  view()->addSubview(bottomView);

  // Shows the opener's name and picture at once, so the header is not blank during the request.
  // The reply replaces the name, and the picture too when the seller has a logo.
  if (external_id != 0) {
    if (!fans_avatar.empty()) {
      distributorAvatarIV->setImageWithURL(fans_avatar, MZColorManager::imageForDefaultAvatar());
    } else {
      distributorAvatarIV->setImage(MZColorManager::imageForDefaultAvatar());
    }
    distributorNameLabel->setText(fans_name);
  } else {
    distributorNameLabel->setText("");
    distributorAvatarIV->setImage(MZColorManager::imageForDefaultAvatar());
  }
  reloadDistributorTable();
  canChat();
}

void MZContactInfoController::initFansData() {
  tagsArray.clear();
  bOnlyOneLineInTag = true;
  // Without a customer no request follows, so this blank header is final: default avatar, zero
  // counters, and no gender icon or arrow.
  if (fansId() == 0 && buyerId() == 0) {
    sexImageVew->setHidden(true);
    nameLB->setText("");
    remarkLabel->setText("");
    locationLB->setText("");
    for (const auto& label : {pointsLabel, orderNumLabel, voucherNumLabel}) label->setText("0");
    fansInfoIndicator->setHidden(true);
    avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
    return;
  }
  if (!fans_avatar.empty()) {
    avatarIV->setImageWithURL(fans_avatar, MZColorManager::imageForDefaultAvatar());
  } else {
    avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
  }
  locationLB->setText("");
  // The opener's name is shown first, and the summary reply calls this again with the stored one.
  loadFansName(fans_name);
  remarkLabel->setText("");
  fansInfoIndicator->setImage(imageFromAccessoryTableViewCell(platform::TableViewCell()));
  // Hidden until the summary arrives, because `viewBasicInfoAction` does nothing before that.
  fansInfoIndicator->setHidden(true);
}

// Puts the gender icon 10 points after the visible end of the name. On a 375-point screen the
// label starts at 90 and is 215 wide: a 48-point name puts the icon at 148, and one too long for
// the label puts it at 315. The label's frame itself does not change.
void MZContactInfoController::loadFansName(const std::optional<std::string>& name) {
  const std::string text = name.value_or("");
  nameLB->setText(text);
  const auto frame = nameLB->frame();
  const double width = std::min(frame.width(), lineWidth(text, nameLB->font()));
  sexIconX = frame.x() + width + 10;
  auto icon = sexImageVew->frame();
  sexImageVew->setFrame(platform::Rect(sexIconX, icon.y(), icon.width(), icon.height()));
}

// Keeps a record the opener supplied and makes one just when there is none. The reference points
// into `record`, so it must not be used after `record` is reset or given a new value.
MZUserModel& MZContactInfoController::ensureRecord() {
  if (!record) {
    // A record made here still names the buyer: the vouchers list addresses the customer by it.
    record = MZUserModel{};
    record->buyer_id = buyerId();
  }
  return *record;
}

void MZContactInfoController::initFansHttpData() {
  if (fansId() == 0 && buyerId() == 0) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZContactInfoService::getFansSummary(
      fansId(), buyerId(), fans_type,
      {[weak](platform::Result<std::optional<MZFansSummaryModel>> reply) {
         // Dismissed before the controller is tested: if the screen has gone meanwhile, returning
         // first would leave the loading view up.
         MZViewControllerLoader::dismiss();
         auto self = weak.lock();
         if (!self) return;
         // A failed request and a successful reply with no summary end the same way: a message is
         // shown, and an earlier summary, if there is one, stays in place.
         if (!reply || !*reply) {
           return MZErrorToast::show(reply, std::string(kServerError));
         }
         self->fansSummary = std::move(**reply);
         self->fansInfoIndicator->setHidden(false);
         const auto& summary = *self->fansSummary;
         self->tagsArray.clear();
         for (const auto& tag : summary.fans_tags.value_or(std::vector<MZFansTagModel>{})) self->tagsArray.push_back(tag.tag_name);
         auto& user = self->ensureRecord();
         // A summary without `fans_info` is treated as an empty one, so the header and record take
         // default values and nothing is read through an empty optional.
         const MZFansInfoModel info = summary.fans_info.value_or(MZFansInfoModel{});
         if (info.gender == 1 || info.gender == 2) {
           self->sexImageVew->setImage(picture(info.gender == 1 ? "contactMale" : "contactFemale"));
           self->sexImageVew->setHidden(false);
         } else {
           self->sexImageVew->setHidden(true);
         }
         self->fans_name = info.name;
         // The record carries one id in `fans_id`, whichever kind of customer this is: with fan id
         // 0 and buyer id 57 it holds 57. The real buyer id stays in `buyer_id`.
         user.fans_id = self->fansId() != 0 ? self->fansId() : self->buyerId();
         // This may still be empty, since the uid conversion runs at the same time. If that reply
         // comes later, it writes the uid into the record itself.
         user.uid = self->uid;
         user.comment = info.remark;
         user.avatar = info.avatar;
         user.nickname = info.name;
         user.register_type = self->registerType();
         user.fans_type = self->fans_type;
         self->messageBT->setEnabled(true);
         self->pointsLabel->setText(std::to_string(info.points));
         self->orderNumLabel->setText(std::to_string(info.trade_total));
         self->voucherNumLabel->setText(std::to_string(summary.coupon_num));
         self->locationLB->setText(locationText(info.country, info.province, info.city));
         self->loadFansName(user.nickname);
         self->remarkLabel->setText(info.remark);
         // The picture is set again just when it differs from the one the opener gave, which
         // `initFansData` has already put up. An empty avatar in the reply brings back the default
         // picture.
         if (user.avatar.value_or("") != self->fans_avatar) {
           if (user.avatar && !user.avatar->empty()) {
             self->avatarIV->setImageWithURL(*user.avatar, MZColorManager::imageForDefaultAvatar());
           } else {
             self->avatarIV->setImage(MZColorManager::imageForDefaultAvatar());
           }
         }
         // `checkTags` must come before the table is rebuilt, because the rebuild takes the tag
         // row's height from `bOnlyOneLineInTag`.
         self->checkTags();
         self->canChat();
         self->reloadFansTable();
       },
       "customer profile summary"});
}

void MZContactInfoController::initDistributorHttpData() {
  if (external_id == 0) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZDistributorService::getDistributorBaseInfo(
      external_id, {[weak](platform::Result<std::optional<MZDistributorInfoModel>> reply) {
                      MZViewControllerLoader::dismiss();
                      auto self = weak.lock();
                      if (!self) return;
                      if (!reply || !*reply) {
                        // The error's own text is shown only when the server sent it. Other
                        // failures, and a reply without a seller, show the general message.
                        const bool fromServer = !reply && reply.error().serverResponse;
                        return MZServiceEnvironment::showToast(fromServer ? reply.error().message : kServerError);
                      }
                      self->distributorModel = std::move(**reply);
                      const auto& seller = *self->distributorModel;
                      auto& user = self->ensureRecord();
                      // The seller id goes into both `external_id` and `fans_id`, so code that
                      // reads the record's `fans_id` finds the seller there.
                      user.external_id = self->external_id;
                      user.fans_id = self->external_id;
                      user.comment = seller.remark;
                      user.avatar = seller.logo;
                      user.nickname = seller.team_name;
                      user.register_type = "fenxiao";
                      self->fans_name = seller.team_name;
                      self->messageBT->setEnabled(true);
                      self->distributorInfoIndicator->setImage(imageFromAccessoryTableViewCell(platform::TableViewCell()));
                      self->distributorInfoIndicator->setHidden(false);
                      // A seller without a logo keeps the picture chosen in `initDistributorGUI`.
                      if (!seller.logo.empty()) {
                        self->distributorAvatarIV->setImageWithURL(seller.logo, MZColorManager::imageForDefaultAvatar());
                      }
                      self->distributorNameLabel->setText(seller.team_name);
                      self->reloadDistributorTable();
                    },
                    "customer profile seller"});
}

void MZContactInfoController::getWXSettings() {
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZWXSettingService::getWXSettingWithResultBlock({[weak](platform::Result<std::optional<MZWXSettingModel>> reply) {
                                                     auto self = weak.lock();
                                                     if (!self) return;
                                                     if (!reply)
                                                       return MZErrorToast::show(reply.error(),
                                                                                 std::string(kServerError));
                                                     // A successful reply may hold no settings, which
                                                     // closes the rules that need them. On failure the
                                                     // earlier value is kept and the table is left alone.
                                                     self->wxSetttingsModel = *reply;
                                                     // Whether the level and tag rows can be tapped is
                                                     // worked out during the rebuild, so new settings do
                                                     // not show until this runs.
                                                     self->reloadFansTable();
                                                   },
                                                   "customer profile WeChat settings"});
}

void MZContactInfoController::convertUID() {
  MZCustomerAddressing::Customer c;
  c.register_type = registerType();
  c.fans_id = fansId();
  c.buyer_id = buyerId();
  c.external_id = external_id;
  // The shared addressing rules choose which of the three ids stands for this customer when a uid
  // is requested.
  const auto id = MZCustomerAddressing::address(c, MZCustomerAddressing::Purpose::UidConversion).id;
  // No customer to convert: nothing is asked, so there is no failure to show either.
  if (id == 0) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  const auto type = registerType();
  MZConvertUIDService::convertUidWithFansId(id, type.empty() ? std::nullopt : std::optional(type),
                                            {[weak](platform::Result<std::string> reply) {
                                               auto self = weak.lock();
                                               if (!self) return;
                                               if (!reply)
                                                 return MZErrorToast::show(reply.error(), std::string(kServerError));
                                               self->uid = *reply;
                                               // Updates the record if one exists by now. If not,
                                               // the summary reply or `goToChat` copies the uid
                                               // from the controller later.
                                               if (self->record) self->record->uid = self->uid;
                                             },
                                             "customer profile uid"});
}

void MZContactInfoController::checkTags() {
  bOnlyOneLineInTag = tagsFitOneLine(tagsArray, tagWidthLimit(platform::Screen::main().bounds().width()));
}

void MZContactInfoController::showCanChat(bool can) {
  // The test lets `canChat` be called before either set of views has been built.
  if (bottomView) bottomView->setHidden(!can);
}

// --- tables

void MZContactInfoController::reloadFansTable() {
  // `initFansGUI` builds this table and a seller's profile skips that step, so shared callbacks
  // such as `resetFanTags` end here without harm.
  if (!fansTableview) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // The same two conditions are tested in `viewFansLevel` and `viewFansTags`. If they drift apart,
  // a row could show an arrow and then ignore the tap.
  const bool operable = canOperateFansProperty() && fansSummary.has_value();
  fansModel_->sectionModelArray.clear();

  auto level = PLSTableViewSectionModel::make(15, 0);
  auto levelRow = PLSTableViewCellModel::make(44);
  // Left unset when the customer has no level, which an operable row shows as "未领取". A level whose
  // name is empty still counts as present and shows an empty value.
  std::optional<std::string> levelName;
  if (fansSummary && fansSummary->fans_level) levelName = fansSummary->fans_level->level_name;
  const bool negativeBuyer = buyerId() < 0;
  // The block copies the values known at this rebuild, so cells drawn later by scrolling do not
  // see newer state. Any change to the level or the rules needs another `reloadFansTable`.
  levelRow->renderBlock = [operable, levelName, negativeBuyer](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell(operable ? "MemInfoCell" : "MemInfo2Cell", indexPath);
    MZContactCells::tagged<platform::ImageView>(*cell, 1)->setImage(picture("memProfile"));
    MZContactCells::tagged<platform::Label>(*cell, 2)->setText("会员身份");
    auto value = MZContactCells::tagged<platform::Label>(*cell, 3);
    if (operable) {
      value->setText(levelName.value_or("未领取"));
      value->setTextColor(levelName ? MZContactCells::kValueColour : MZContactCells::kPlaceholderColour);
      cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      cell->setSelectionStyle(platform::CellSelectionStyle::Gray);
    } else {
      // A pushed new buyer shows the level it has, though it cannot be changed from here.
      const bool known = negativeBuyer && levelName;
      value->setText(known ? *levelName : "无");
      value->setTextColor(known ? MZContactCells::kValueColour : MZContactCells::kPlaceholderColour);
      cell->setAccessoryType(platform::CellAccessory::None);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
    }
    return cell;
  };
  // Set on rows that cannot be operated as well: the tap is deselected, and `viewFansLevel`
  // repeats the checks and declines.
  levelRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->viewFansLevel();
  };
  level->cellModelArray.push_back(levelRow);
  fansModel_->sectionModelArray.push_back(level);

  auto tags = PLSTableViewSectionModel::make(15, 0);
  auto tagsTitle = PLSTableViewCellModel::make(44);
  tagsTitle->renderBlock = [operable](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("MemInfoCell", indexPath);
    MZContactCells::tagged<platform::ImageView>(*cell, 1)->setImage(picture("contactTag"));
    MZContactCells::tagged<platform::Label>(*cell, 2)->setText("标签");
    auto value = MZContactCells::tagged<platform::Label>(*cell, 3);
    // This row shares the "MemInfoCell" prototype with the level row, so a reused cell may still
    // hold a level name. Clearing the text keeps that name out of the tags row.
    value->setText("");
    value->setTextColor(MZContactCells::kPlaceholderColour);
    cell->setAccessoryType(operable ? platform::CellAccessory::DisclosureIndicator : platform::CellAccessory::None);
    cell->setSelectionStyle(operable ? platform::CellSelectionStyle::Gray : platform::CellSelectionStyle::None);
    return cell;
  };
  tagsTitle->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->viewFansTags();
  };
  tags->cellModelArray.push_back(tagsTitle);
  const auto lines = tagLines(tagsArray, tagWidthLimit(platform::Screen::main().bounds().width()));
  // The height comes from the flag and the text from `tagLines`. They agree as long as `checkTags`
  // has run since `tagsArray` last changed.
  auto tagsLines = PLSTableViewCellModel::make(bOnlyOneLineInTag ? kOneLineTagsHeight : kTwoLineTagsHeight);
  const bool oneLine = bOnlyOneLineInTag || tagsArray.empty();
  tagsLines->renderBlock = [lines, oneLine](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("MemTagsCell", indexPath);
    auto first = MZContactCells::tagged<platform::Label>(*cell, 1);
    auto second = MZContactCells::tagged<platform::Label>(*cell, 2);
    first->setText(lines.first);
    second->setText(lines.second);
    second->setHidden(oneLine);
    return cell;
  };
  tags->cellModelArray.push_back(tagsLines);
  fansModel_->sectionModelArray.push_back(tags);
  fansTableview->reloadData();
}

void MZContactInfoController::reloadDistributorTable() {
  if (!distributorTableview) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  const bool loaded = distributorModel.has_value();
  // The level row opens just when the seller is loaded and the shop's rights level is not 0, the
  // same test as in `viewDistributorLevel`.
  const bool levelOpen = loaded && MZShopRights::shared().level() != 0;
  const std::string count = loaded ? std::to_string(distributorModel->buy_cnt) : "";
  const std::string levelText = loaded ? distributorModel->level : "";
  distributorModel_->sectionModelArray.clear();

  auto row = [](const char* prototype, const char* icon, const char* title, std::string value) {
    auto model = PLSTableViewCellModel::make(44);
    // The block copies the `const char*` pointers and not their characters, and it runs long after
    // this function returns. Pass string literals here, because a pointer into a temporary string
    // would dangle by then.
    model->renderBlock = [=](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(prototype, indexPath);
      MZContactCells::tagged<platform::ImageView>(*cell, 1)->setImage(picture(icon));
      MZContactCells::tagged<platform::Label>(*cell, 2)->setText(title);
      MZContactCells::tagged<platform::Label>(*cell, 3)->setText(value);
      // Compared as a string, since `==` on two `const char*` would compare addresses. The
      // prototype name alone decides whether the row looks tappable.
      const bool tappable = std::string(prototype) == "MemInfo3Cell";
      cell->setAccessoryType(tappable ? platform::CellAccessory::DisclosureIndicator : platform::CellAccessory::None);
      cell->setSelectionStyle(tappable ? platform::CellSelectionStyle::Gray : platform::CellSelectionStyle::None);
      return cell;
    };
    return model;
  };
  auto orders = PLSTableViewSectionModel::make(15, 0);
  auto ordersRow = row(loaded ? "MemInfo3Cell" : "MemInfo4Cell", "purchase_order", "采购单", count);
  ordersRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->viewDistributorOrders();
  };
  orders->cellModelArray.push_back(ordersRow);
  auto level = PLSTableViewSectionModel::make(15, 0);
  auto levelRow = row(levelOpen ? "MemInfo3Cell" : "MemInfo4Cell", "memProfile", "分销商等级", levelText);
  levelRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->viewDistributorLevel();
  };
  level->cellModelArray.push_back(levelRow);
  distributorModel_->sectionModelArray = {orders, level};
  distributorTableview->reloadData();
}

// --- roads

void MZContactInfoController::viewBasicInfoAction() {
  auto navigation = navigationController();
  if (!navigation) return;
  if (isSeller()) return viewDistributorInfo();
  // The arrow is hidden until the summary arrives but the header accepts taps from the start, so
  // the tap has to be refused here.
  if ((fansId() == 0 && buyerId() == 0) || !fansSummary) return;
  auto screen = made<MZContactGeneralInfoController>(MZContactGeneralInfoController::kStoryboard, MZContactGeneralInfoController::kIdentifier);
  if (!screen) return;
  screen->buyer_id = buyerId();
  screen->fans_id = fansId();
  screen->fans_type = fans_type;
  // This may be empty even with a summary loaded, in which case the opened screen loads the
  // details itself.
  screen->fansInfo = fansSummary->fans_info;
  navigation->pushViewController(screen, true);
}

void MZContactInfoController::viewDistributorInfo() {
  auto navigation = navigationController();
  if (!navigation || external_id == 0 || !distributorModel) return;
  auto screen = made<MZDistributorGeneralController>(MZDistributorGeneralController::kStoryboard, MZDistributorGeneralController::kIdentifier);
  if (!screen) return;
  screen->sellerMzvId = external_id;
  screen->infoModel = distributorModel;
  navigation->pushViewController(screen, true);
}

void MZContactInfoController::viewDistributorLevel() {
  auto navigation = navigationController();
  if (!navigation || external_id == 0 || !distributorModel || MZShopRights::shared().level() == 0) return;
  auto screen = made<MZDistributorLevelController>(MZDistributorLevelController::kStoryboard, MZDistributorLevelController::kIdentifier);
  if (!screen) return;
  screen->sellerMzvId = external_id;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // The chosen level is written into the seller record held here and the table is rebuilt from it,
  // so the new value shows without another request.
  screen->selectionBlock = [weak](const std::string& level) {
    auto self = weak.lock();
    if (!self || !self->distributorModel) return;
    self->distributorModel->level = level;
    self->reloadDistributorTable();
  };
  navigation->pushViewController(screen, true);
}

void MZContactInfoController::viewFansLevel() {
  if ((fansId() == 0 && buyerId() == 0) || !fansSummary || !canOperateFansProperty()) return;
  auto navigation = navigationController();
  auto levels = made<MZUserLevelViewController>(MZUserLevelViewController::kStoryboard, MZUserLevelViewController::kIdentifier);
  if (!navigation || !levels) return;
  levels->level_name = fansSummary->fans_level ? fansSummary->fans_level->level_name : std::string();
  // The level screen takes one id: the fan's if there is one, otherwise the magnitude of the
  // buyer's, since buyer ids can be negative.
  levels->fan_id = fansId() != 0 ? fansId() : magnitude(buyerId());
  levels->register_type = registerType();
  navigation->pushViewController(levels, true);
}

void MZContactInfoController::viewFansTags() {
  if ((fansId() == 0 && buyerId() == 0) || !fansSummary || !canOperateFansProperty()) return;
  auto navigation = navigationController();
  if (!navigation) return;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  auto editor = MZCustomerTagsViewController::initWithCustomerName(
      fans_name, fansId(), static_cast<std::int32_t>(std::min<std::int64_t>(magnitude(buyerId()), INT32_MAX)),
      [weak](const std::vector<std::string>& names) {
        if (auto self = weak.lock()) self->resetFanTags(names);
      });
  navigation->pushViewController(editor, true);
}

void MZContactInfoController::viewPointsAction() {
  if ((fansId() == 0 && buyerId() == 0) || !fansSummary || !canOperateFansProperty()) return;
  auto navigation = navigationController();
  auto points = made<MZContactPointsViewController>(MZContactPointsViewController::kStoryboard, MZContactPointsViewController::kIdentifier);
  if (!navigation || !points) return;
  points->fans_name = fans_name;
  points->buyer_id = buyerId();
  points->fans_id = fansId();
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Updates both the stored summary and the label. With the label alone, the basic information
  // screen opened afterwards would still be handed the old total.
  points->updateBlock = [weak](std::int64_t total) {
    auto self = weak.lock();
    if (!self) return;
    if (self->fansSummary && self->fansSummary->fans_info) self->fansSummary->fans_info->points = total;
    self->pointsLabel->setText(std::to_string(total));
  };
  navigation->pushViewController(points, true);
}

void MZContactInfoController::viewVouchersAction() {
  auto navigation = navigationController();
  if (!navigation || !canOpenVouchers()) return;
  auto screen = made<MZContactVoucherController>(MZContactVoucherController::kStoryboard, MZContactVoucherController::kIdentifier);
  if (!screen) return;
  // Set after the screen has been made, so a tap that opens nothing does not cause a reload later.
  needRereshData = true;
  screen->fans_name = fans_name;
  screen->user = record.value_or(MZUserModel{});
  screen->uid = uid;
  screen->register_type = registerType();
  // Can be read without a test because `canOpenVouchers` has already refused a profile with no
  // summary.
  screen->totalCount = fansSummary->coupon_num;
  navigation->pushViewController(screen, true);
}

void MZContactInfoController::viewOrdersAction() {
  if (!canOpenOrders()) return;
  viewFansOrders();
}

void MZContactInfoController::viewFansOrders() {
  // Relies on `viewOrdersAction` having checked the rule, which requires a summary. The ids come
  // from the summary and not from what the opener passed, and a missing `fans_info` gives default
  // ones.
  const auto info = fansSummary->fans_info.value_or(MZFansInfoModel{});
  pushOrFindOrders(info.fans_type, info.fans_id, info.buyer_id);
}

void MZContactInfoController::viewDistributorOrders() {
  if (external_id == 0 || !distributorModel) return;
  // The seller's id travels in the fan id position, so the orders screens must use the register
  // type to tell the two apart.
  pushOrFindOrders(fans_type, external_id, buyerId());
}

// Looks through the navigation stack first, so going from orders to the profile and back to orders
// returns to the open screen and does not stack a second one. Inside this method `fansId` and
// `buyerId` are the parameters, which hide the methods of the same name.
void MZContactInfoController::pushOrFindOrders(std::int64_t fansType, std::int64_t fansId, std::int64_t buyerId) {
  auto navigation = navigationController();
  if (!navigation) return;
  const OrdersOf customer{fansType, fansId, buyerId, fans_name, registerType()};
  if (auto shows = showsOrders.get()) {
    for (const auto& screen : navigation->viewControllers()) {
      if (screen && shows(*screen, customer)) {
        navigation->popToViewController(screen, true);
        return;
      }
    }
  }
  auto make = ordersScreen.get();
  // With no factory set, or one that returns null, the tap does nothing.
  if (auto orders = make ? make(customer) : nullptr) navigation->pushViewController(orders, true);
}

void MZContactInfoController::chatAction() {
  if (isSeller()) {
    if (external_id == 0 || !distributorModel) return;
  } else if ((fansId() == 0 && buyerId() == 0) || !fansSummary) {
    return;
  }
  goToChat();
}

void MZContactInfoController::goToChat() {
  auto navigation = navigationController();
  if (!navigation) return;
  for (const auto& screen : navigation->viewControllers()) {
    auto chat = std::dynamic_pointer_cast<MZChatViewController>(screen);
    if (!chat) continue;
    // A chat may know its customer through `user` or just through `userMessage`, so both are tried
    // in that order. A chat with neither yields an empty uid.
    const std::string chatUid = chat->user ? chat->user->uid : chat->userMessage ? chat->userMessage->uid : "";
    // The empty test matters: without it, a profile whose uid is still unknown would match a chat
    // that has none and go back to the wrong customer.
    if (!uid.empty() && chatUid == uid) {
      navigation->popToViewController(chat, true);
      return;
    }
  }
  // With no uid a new chat cannot be addressed, so the button has no effect until the conversion
  // reply arrives.
  if (uid.empty()) return;
  auto chat = made<MZChatViewController>(MZChatViewController::kStoryboard, MZChatViewController::kIdentifier);
  if (!chat) return;
  auto& customer = ensureRecord();
  customer.uid = uid;
  if (isSeller()) customer.external_id = external_id;
  customer.register_type = registerType();
  // Cleared so that the new chat has one source for its customer, the record set on the next line.
  chat->userMessage.reset();
  chat->user = customer;
  MZMessageDataManager::sharedInstance().messageAddEmptyFromUser(*MZUserMessageModel::instanceFromUserModel(customer));
  navigation->pushViewController(chat, true);
}

// --- callbacks

void MZContactInfoController::resetFanLevel(const nlohmann::json& level) {
  if (!fansSummary) return;
  // A customer without a level gets an empty one first, so the fields below have somewhere to go.
  if (!fansSummary->fans_level) fansSummary->fans_level = MZFansLevelModel{};
  // The level screen hands back a level's dictionary form (`membercard_id`); older callers "id".
  const char* idKey = level.is_object() && level.contains("membercard_id") ? "membercard_id" : "id";
  // Each key is tested before it is read, because `[]` on a const JSON object requires the key to
  // exist. A form with `membercard_id` 12 gives 12, and a missing or unreadable id gives 0.
  const auto id = level.is_object() && level.contains(idKey) ? PLServiceError::integerValue(level[idKey]).value_or(0) : 0;
  fansSummary->fans_level->level_id = static_cast<std::int32_t>(id);
  fansSummary->fans_level->level_name = level.is_object() && level.contains("name") && level["name"].is_string()
                                            ? level["name"].get<std::string>()
                                            : std::string();
  reloadFansTable();
}

void MZContactInfoController::resetFanTags(std::vector<std::string> names) {
  // The tag rows are drawn from `tagsArray` and not from the summary, so replacing it is enough.
  // The next summary reply overwrites it with the server's list.
  tagsArray = std::move(names);
  checkTags();
  reloadFansTable();
}

void MZContactInfoController::changeComment(const platform::Notification& notification) {
  const auto& info = notification.userInfo;
  if (!info.is_object() || !info.contains("fansid")) return;
  const auto id = PLServiceError::integerValue(info["fansid"]);
  if (!id) return;
  // The notification carries a single id that may be a fan's or a buyer's, so either match is
  // accepted. Signs are dropped first: a buyer id of -57 answers to 57.
  if (*id != magnitude(fansId()) && *id != magnitude(buyerId())) return;
  // A missing remark, or one that is not text, counts as cleared.
  const std::string remark = info.contains("remark") && info["remark"].is_string() ? info["remark"].get<std::string>() : "";
  // Each copy of the remark is changed, so the header, a details screen opened later and a chat
  // started from `record` agree. The tests are needed because a seller's profile has no
  // `remarkLabel`, and the models may not have loaded yet.
  if (remarkLabel) remarkLabel->setText(remark);
  if (fansSummary && fansSummary->fans_info) fansSummary->fans_info->remark = remark;
  if (record) record->comment = remark;
  if (distributorModel) distributorModel->remark = remark;
}
