/*
 * Shows one member card as a face above a table whose rows carry their own tap actions. sectionsOf
 * derives the rows from the card, reloadRows stores them in sections_, and the table methods read
 * only that store, so a change to the card shows up only after another reloadRows. Taps and the
 * more menu lead to methods that call the card service or open a further screen. Reply callbacks
 * hold the screen weakly and leave it alone once it is gone. The card should be set before the
 * view loads, since the rows, the face and the more button are first built from it there.
 */
#include "cards/MZMemberCardDetailController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardChanges.h"
#include "cards/MZMemberCardQRController.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "cards/MZStepOneController.h"
#include "cards/MZStepThreeController.h"
#include "cards/MZStepTwoController.h"
#include "chat/screens/MZSendChooseUserViewController.h"
#include "ui/MZBarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/share/MZShareController.h"

namespace {

const platform::Color kBlue = platform::Color::rgb255(45, 145, 238);
constexpr const char* kServerError = "服务器请求错误";

using Detail = MZMemberCardDetailController;

// Replaces the first "%@" only and doesn't scan the inserted value, so a card name that itself
// contains "%@" comes out unchanged. A format without the mark is returned as it is.
std::string formatted(const char* format, const std::string& value) {
  std::string out(format);
  const auto at = out.find("%@");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The numbers 0 to 2 index the step table in editStep, so both must keep the same order. The
// actions receive the screen as an argument instead of capturing it; a captured shared_ptr would
// make the screen own itself through sections_.
std::vector<Detail::Row> stepRows() {
  return {{"settingsCell", "基础设置", "", [](Detail& d) { d.editStep(0); }},
          {"settingsCell", "领取设置", "", [](Detail& d) { d.editStep(1); }},
          {"settingsCell", "使用设置", "", [](Detail& d) { d.editStep(2); }}};
}

// The holder count decides both the cell kind and the tap: 12 holders give an "infoCell" with
// "12人" that opens the list, 0 gives a "textCell" with "0人" and no action.
Detail::Row holdersRow(const MZMemberCardModel& card) {
  const bool any = card.member_amount > 0;
  Detail::Row row{any ? "infoCell" : "textCell", "会员人数", std::to_string(card.member_amount) + "人", nullptr};
  if (any) row.tap = [](Detail& d) { d.showHolders(); };
  return row;
}

// A row of the table: the label with tag 1, the holder count (tag 2) on the right.
class DetailRowCell : public platform::TableViewCell {
 public:
  explicit DetailRowCell(std::string identifier)
      : platform::TableViewCell(platform::CellStyle::Default, std::move(identifier)) {
    text = std::make_shared<platform::Label>();
    text->setTag(1);
    text->setFont(platform::Font::system(15));
    detail = std::make_shared<platform::Label>();
    detail->setTag(2);
    detail->setFont(platform::Font::system(15));
    detail->setTextAlignment(platform::TextAlignment::Right);
    contentView()->addSubview(text);
    contentView()->addSubview(detail);
  }
  void layoutSubviews() override {
    platform::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    text->setFrame(platform::Rect(15, 0, b.width() / 2, b.height()));
    // The right half stops 15 short of the edge: at a width of 320 the count runs from 160 to 305,
    // aligned right.
    detail->setFrame(platform::Rect(b.width() / 2, 0, b.width() / 2 - 15, b.height()));
  }
  std::shared_ptr<platform::Label> text, detail;
};

}  // namespace


// Works only once a shared_ptr owns the screen, so it can't be called from a constructor.
std::shared_ptr<MZMemberCardDetailController> MZMemberCardDetailController::self() {
  return std::static_pointer_cast<MZMemberCardDetailController>(shared_from_this());
}

// A timed card gets four sections: QR code, holders, steps and one action, which lists the card
// while is_display is 0 and issues it otherwise. Any other type gets only the holders and the
// steps.
std::vector<std::vector<Detail::Row>> MZMemberCardDetailController::sectionsOf(const MZMemberCardModel& card) {
  if (card.membercard_type != MZMemberCardModel::kTimed) return {{holdersRow(card)}, stepRows()};
  Row choose{"chooseCell", card.is_display == 0 ? "上架" : "发放会员卡", "", nullptr};
  if (card.is_display == 0) {
    // Listing asks nothing: it can be undone from the more menu.
    choose.tap = [](Detail& d) { d.listingCard(true); };
  } else {
    choose.tap = [](Detail& d) { d.issueCard(); };
  }
  return {{{"settingsCell", "会员卡二维码", "", [](Detail& d) { d.showQRCode(); }}}, {holdersRow(card)}, stepRows(), {choose}};
}

void MZMemberCardDetailController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  const auto bounds = view()->bounds();
  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
  // The four identifiers share one cell class, which is what the cast in cellForRow relies on.
  // They still matter as separate reuse pools and as the mark by which the action row is coloured.
  for (const char* id : {"settingsCell", "infoCell", "textCell", "chooseCell"}) {
    tableView->registerCell(id, [](const std::string& identifier) { return std::make_shared<DetailRowCell>(identifier); });
  }
  headerView = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 200));
  cardHostView = std::make_shared<platform::View>(platform::Rect(10, 15, bounds.width() - 20, 170));
  headerView->addSubview(cardHostView);
  tableView->setTableHeaderView(headerView);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);
  MZMemberCardScreens::setEmptyBackItem(*this);
  // At level 0 the button stays hidden for any card. A delisted timed card has none either,
  // because the menu could offer it nothing but delisting.
  const bool staff = MZShopRights::shared().level() != 0;
  showMoreButton(staff && memberCard && (memberCard->membercard_type != MZMemberCardModel::kTimed || memberCard->is_display != 0));
  reloadRows();
  addMemberInfoView();
}

void MZMemberCardDetailController::showMoreButton(bool shown) {
  if (!shown) {
    navigationItem().setRightBarButtonItem(nullptr);
    return;
  }
  // The bar item belongs to this screen, so a strong pointer in its handler would form a cycle and
  // keep the screen alive.
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
      "card_more", "更多", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->moreAction();
      }));
}

void MZMemberCardDetailController::reloadRows() {
  // Without a card the table has no sections. The rows are stored even when the table doesn't
  // exist yet, and viewDidLoad calls this again once it does.
  sections_ = memberCard ? sectionsOf(*memberCard) : std::vector<std::vector<Row>>{};
  if (tableView) tableView->reloadData();
}

void MZMemberCardDetailController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  addMemberInfoView();
}

// Creates the face on the first call and afterwards only fits it again, which is why
// viewDidLayoutSubviews can call it on each layout pass. Before viewDidLoad has made the host view
// it does nothing. The width is the screen's less the host's margins of 10 on both sides, so 375
// gives 355.
void MZMemberCardDetailController::addMemberInfoView() {
  if (!cardHostView) return;
  if (!memberInfoView) {
    memberInfoView = std::make_shared<MZMemberInfoView>();
    memberInfoView->useType = 1;
    memberInfoView->setMemberCard(memberCard);
    memberInfoView->setTag(kFaceTag);
  }
  memberInfoView->removeFromSuperview();
  const auto host = cardHostView->frame();
  memberInfoView->setFrame(platform::Rect(0, 0, view()->bounds().width() - 20, host.height()));
  cardHostView->addSubview(memberInfoView);
}

long MZMemberCardDetailController::numberOfRows(platform::TableView&, long section) {
  // A negative section turns into a huge unsigned number here and so fails the range check like
  // any section past the end, giving 0 rows.
  const auto index = static_cast<std::size_t>(section);
  return index < sections_.size() ? static_cast<long>(sections_[index].size()) : 0;
}

std::shared_ptr<platform::TableViewCell> MZMemberCardDetailController::cellForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  const auto& row = sections_.at(static_cast<std::size_t>(indexPath.section)).at(static_cast<std::size_t>(indexPath.row));
  auto cell = std::dynamic_pointer_cast<DetailRowCell>(table.dequeueReusableCell(row.identifier));
  if (!cell) cell = std::make_shared<DetailRowCell>(row.identifier);
  cell->text->setText(row.text);
  cell->text->setTextColor(row.identifier == "chooseCell" ? kBlue : platform::Color::rgb255(51, 51, 51));
  cell->detail->setText(row.detail);
  // The arrow follows the tap action, so a holders row with a count of 0 shows none. The action
  // row is left out because it acts on the card instead of leading to a detail.
  cell->setAccessoryType(row.tap && row.identifier != "chooseCell" ? platform::CellAccessory::DisclosureIndicator
                                                                   : platform::CellAccessory::None);
  return cell;
}

void MZMemberCardDetailController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto section = static_cast<std::size_t>(indexPath.section);
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (section >= sections_.size() || index >= sections_[section].size()) return;
  // The tap may rebuild the rows: keep it while it runs.
  const auto tap = sections_[section][index].tap;
  if (tap) tap(*this);
}

// ---- more menu

void MZMemberCardDetailController::moreAction() {
  if (!memberCard) return;
  // The type is read once and captured, so the question, the sheet's button and the action finally
  // run agree even if the card is replaced while the sheet is open.
  const bool timed = memberCard->membercard_type == MZMemberCardModel::kTimed;
  std::string question;
  if (timed) {
    question = "你确定要下架这张会员卡吗？";
  } else if (memberCard->member_amount < 1) {
    question = "你确定要删除这张会员卡吗？";
  } else {
    question = "你确定要删除这张已有" + std::to_string(memberCard->member_amount) + "人的会员卡吗？";
  }
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak, timed, question](long index) {
        // Two confirmations must both answer 0: the sheet's action, then the alert's "确定". The
        // screen is locked only after the second, as it may have closed while the questions were
        // showing.
        if (index != 0) return;
        PLAlertView::showAlertViewWithTitle("", question, "取消", {"确定"}, [weak, timed](const PLPlatformAlert&, long button) {
          auto self = weak.lock();
          if (!self || button != 0) return;
          if (timed) {
            self->listingCard(false);
          } else {
            self->deleteCard();
          }
        });
      },
      std::string("取消"), std::string(timed ? "下架" : "删除"), std::nullopt);
  sheet->showInView(view());
}

void MZMemberCardDetailController::deleteCard() {
  // Only a normal card can be deleted; any other type returns here before a request is sent. A
  // timed card is taken down through listingCard(false) instead.
  if (!memberCard || memberCard->membercard_type != MZMemberCardModel::kNormal) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  MZMemberCardService::deleteMemberCardWithCardId(
      memberCard->membercard_id, {[weak](platform::Result<bool> deleted) {
                                    // The loading cover goes first, before the screen is checked,
                                    // so that it also disappears when the reply fails or the
                                    // screen has closed meanwhile. An error shows a toast, whereas
                                    // a reply of false ends without a message and leaves the card
                                    // and the screen as they were.
                                    MZViewControllerLoader::dismiss();
                                    if (!deleted) return MZErrorToast::show(deleted.error(), std::string(kServerError));
                                    auto self = weak.lock();
                                    if (!self || !*deleted) return;
                                    // The card is gone, so is its detail; the list follows the event.
                                    MZNotificationManager::showNotificationwith(std::string("删除成功"));
                                    // The id is read from the card while the screen is still held
                                    // by `self`; that local pointer also keeps it alive through
                                    // the pop below.
                                    MZMemberCardChanges::shared().notifyCardChanged(
                                        {MZMemberCardChanges::Change::Kind::Removed, self->memberCard->membercard_id});
                                    if (auto navigation = self->navigationController()) navigation->popViewController(true);
                                  },
                                  "member card delete"});
}

void MZMemberCardDetailController::listingCard(bool list) {
  if (!memberCard || memberCard->membercard_type != MZMemberCardModel::kTimed) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  MZMemberCardService::listMemberCardWithCardId(
      memberCard->membercard_id, list ? 1 : 2,
      {[weak, list](platform::Result<bool> done) {
         MZViewControllerLoader::dismiss();
         if (!done) return MZErrorToast::show(done.error(), std::string(kServerError));
         auto self = weak.lock();
         if (!self || !*done) return;
         using Kind = MZMemberCardChanges::Change::Kind;
         MZMemberCardChanges::shared().notifyCardChanged({list ? Kind::Listed : Kind::Delisted, self->memberCard->membercard_id});
         // The card must change before the refresh below, because sectionsOf reads is_display.
         // After a listing the last row turns from "上架" into "发放会员卡" and the more button appears,
         // given a level other than 0; a delisting reverses both.
         self->memberCard->is_display = list ? 1 : 0;
         if (self->memberInfoView) self->memberInfoView->setMemberCard(self->memberCard);
         self->showMoreButton(list && MZShopRights::shared().level() != 0);
         self->reloadRows();
       },
       list ? "member card listing" : "member card delisting"});
}

// ---- issuing and sending

void MZMemberCardDetailController::issueCard() {
  if (!memberCard) return;
  const std::string name = memberCard->name;
  const std::string logo = MZKeyChainController::sharedInstance()->fetchTeamLogo().value_or("");
  const std::string title = formatted("抢领%@会员卡，享受会员特权和购物特惠，还有更多会员福利哦！", name);
  const std::string sms = formatted("%@会员卡发放中，速速抢领，享受会员特权和购物特惠，还有更多会员福利哦！", name);
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  // The sheet reports the chosen channel by its title. Only kSendTitle is acted on in this
  // callback, so the same constant must be used in the list and in the comparison. A card without
  // a buy_url is shared with an empty link.
  MZShareController::shareInstance().showShareSheetWithSort(
      {kSendTitle, "微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博", "短信"}, title, title, sms, name,
      memberCard->buy_url.value_or(""), logo, logo, std::nullopt,
      [weak](const std::string& channel, const std::string& link) {
        auto self = weak.lock();
        if (self && channel == kSendTitle) self->sendToCustomer(link);
      },
      shared_from_this());
}

void MZMemberCardDetailController::sendToCustomer(const std::string& link) {
  if (!memberCard) return;
  auto made = platform::ScreenRegistry::shared().instantiate("Webview", "sendproductnv");
  if (!made) {
    platform::logError("no send-to-customer screen: " + made.error().message);
    return;
  }
  // The registered screen may be a navigation controller. The content then has to go to the first
  // screen on its stack, while the controller itself is what gets presented, so `first` and
  // `*made` are kept apart.
  std::shared_ptr<platform::ViewController> first = *made;
  if (auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(first)) {
    const auto stack = navigation->viewControllers();
    if (!stack.empty()) first = stack.front();
  }
  // For a card with id 7 named "金卡" this gives "7" as the content and "【金卡】" followed by the link
  // as the customer's text.
  const SendContent content{2, std::to_string(memberCard->membercard_id), "【" + memberCard->name + "】" + link};
  if (first) {
    MZSendChooseUserViewController::fillSendScreenIn(*first, {content.sendType, content.content, content.customerContent,
                                                              std::nullopt});
  }
  presentViewController(*made, true);
}

// ---- other screens

void MZMemberCardDetailController::editStep(int step) {
  static constexpr const char* kSteps[] = {MZStepOneController::kIdentifier, MZStepTwoController::kIdentifier,
                                           MZStepThreeController::kIdentifier};
  // The range check must come before kSteps is indexed below.
  if (!memberCard || step < 0 || step > 2) return;
  auto screen = MZMemberCardScreens::make<MZStepBaseController>(MZStepBaseController::kStoryboard, kSteps[step]);
  auto navigation = navigationController();
  if (!screen || !navigation) return;
  // The step edits a copy, so leaving it without saving keeps this screen's card untouched. A
  // failed copy opens nothing, since passing the original would let unsaved edits show through.
  auto copy = memberCard->copy();
  if (!copy) return;
  // A picture not uploaded yet has no JSON form: it moves to the step's copy by hand.
  copy->bgImage = memberCard->bgImage;
  screen->memberCard = copy;
  std::weak_ptr<MZMemberCardDetailController> weak = self();
  // Runs with the card the step hands back; null is ignored. The saved object replaces the old one
  // instead of being merged into it, so the face, which was given the old pointer, must receive
  // the new one, and the rows are rebuilt from it. The event goes last, when this screen already
  // shows the saved card.
  screen->backReload = [weak](const std::shared_ptr<MZMemberCardModel>& saved) {
    auto self = weak.lock();
    if (!self || !saved) return;
    self->memberCard = saved;
    if (auto face = std::dynamic_pointer_cast<MZMemberInfoView>(self->view()->viewWithTag(kFaceTag))) face->setMemberCard(saved);
    self->reloadRows();
    MZMemberCardChanges::shared().notifyCardChanged({MZMemberCardChanges::Change::Kind::Edited, saved->membercard_id});
  };
  navigation->pushViewController(screen, true);
}

void MZMemberCardDetailController::showQRCode() {
  auto qr = MZMemberCardScreens::make<MZMemberCardQRController>();
  auto navigation = navigationController();
  if (!qr || !navigation || !memberCard) return;
  // A card without an address still opens the QR screen, with an empty string in its place.
  qr->buy_url = memberCard->buy_url.value_or("");
  qr->name = memberCard->name;
  navigation->pushViewController(qr, true);
}

void MZMemberCardDetailController::showHolders() {
  // The same limit as in holdersRow, repeated because this method is public and may be called
  // without the row: a card with no holders opens no list.
  if (!memberCard || memberCard->member_amount <= 0) return;
  auto holders = MZMemberCardScreens::make<MZCustomerMemberController>();
  auto navigation = navigationController();
  if (!holders || !navigation) return;
  holders->setMemberId(memberCard->membercard_id);
  holders->setTheTitle("会员人数");
  holders->setType(0);
  navigation->pushViewController(holders, true);
}
