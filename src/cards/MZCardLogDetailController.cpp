/*
 * Runs the table screen of one card record, whose content a subclass supplies through
 * buildSections and the id getters. reloadRows stores the sections, and the table callbacks read
 * cells, heights, headers and taps from that stored copy. Customer information comes from the
 * server and remark changes come by notification; both update fansInfo and rebuild the rows. The
 * table must therefore exist before either can arrive.
 */
#include "cards/MZCardLogDetailController.h"

#include <cstdlib>

#include "cards/MZCustomerMemberController.h"
#include "cards/MZMemberCardDetailController.h"
#include "cards/MZMemberCardReplies.h"
#include "cards/MZMemberCardScreens.h"
#include "cards/MZMemberCardService.h"
#include "customers/MZContactService.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// A row whose views are found by tag: labels 1 to 14, and an image view with tag 1 in the
// customer row.
class TaggedCell : public platform::TableViewCell {
 public:
  // The avatar takes tag 1, so that kind of cell has labels 2 and 3; the plain kind has labels 1
  // to 14, enough for seven caption and value pairs.
  TaggedCell(std::string identifier, bool withAvatar)
      : platform::TableViewCell(platform::CellStyle::Default, std::move(identifier)) {
    if (withAvatar) {
      avatar = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 60, 60));
      avatar->setTag(1);
      contentView()->addSubview(avatar);
    }
    for (long tag = withAvatar ? 2 : 1; tag <= (withAvatar ? 3 : 14); ++tag) {
      auto label = std::make_shared<platform::Label>();
      label->setTag(tag);
      label->setFont(platform::Font::system(14));
      labels.push_back(label);
      contentView()->addSubview(label);
    }
  }
  void layoutSubviews() override {
    platform::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    for (const auto& label : labels) {
      const long tag = label->tag();
      if (avatar) {
        label->setFrame(platform::Rect(85, tag == 2 ? 22 : 50, width - 100, 20));
      } else {
        // Caption on the left, value beside it, a line each.
        const double y = 10 + ((tag - 1) / 2) * 32;
        // Tags 1 and 2 share y 10, tags 3 and 4 share y 42, and tags 13 and 14 end at 10 + 6 * 32
        // + 20 = 222, inside the 240 points of a record row.
        label->setFrame(tag % 2 ? platform::Rect(15, y, 80, 20) : platform::Rect(100, y, width - 115, 20));
      }
    }
  }
  // Gives null for a tag this kind of cell lacks. The fill closures use the result unchecked, so
  // they must ask for tags that exist.
  std::shared_ptr<platform::Label> label(long tag) const {
    for (const auto& l : labels) {
      if (l->tag() == tag) return l;
    }
    return nullptr;
  }
  std::shared_ptr<platform::ImageView> avatar;
  std::vector<std::shared_ptr<platform::Label>> labels;
};

// Drops the sign, so "-15" and "15" compare equal; text that does not start with a number gives 0.
std::int64_t unsignedValue(const std::string& text) { return std::llabs(std::strtoll(text.c_str(), nullptr, 10)); }

// Strips spaces and tabs at both ends but no other whitespace; text made of blanks alone becomes
// empty.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::shared_ptr<MZCardLogDetailController> MZCardLogDetailController::self() {
  return std::static_pointer_cast<MZCardLogDetailController>(shared_from_this());
}

void MZCardLogDetailController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  MZMemberCardScreens::setEmptyBackItem(*this);
  setTitle(screenTitle());
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  for (const char* id : {"quitCardCell", "chooseCell", "quiterCell"}) {
    tableView->registerCell(id, [](const std::string& identifier) { return std::make_shared<TaggedCell>(identifier, false); });
  }
  // The customer row's fill dereferences the avatar, so cells under this identifier must be built
  // with one. The fallback in cellForRow keeps to the same rule.
  tableView->registerCell("personInfoCell",
                          [](const std::string& identifier) { return std::make_shared<TaggedCell>(identifier, true); });
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  // The request starts once the table is in place. The rows are also built at once, with
  // nickname() as the name until the information arrives.
  loadFanInfo();
  reloadRows();
  // The observer token is a member, so a strong capture could keep the screen alive through its
  // own registration.
  std::weak_ptr<MZCardLogDetailController> weak = me;
  remarkObservation_ = platform::NotificationCenter::defaultCenter().addObserver(
      kRemarkNotification, [weak](const platform::Notification& notification) {
        if (auto self = weak.lock()) self->changeComment(notification);
      });
}

void MZCardLogDetailController::viewDidLayoutSubviews() {
  platform::ViewController::viewDidLayoutSubviews();
  tableView->setSeparatorInset(platform::EdgeInsets{0, 15, 0, 0});
}

// sections_ is replaced before the reload because the table's callbacks read it.
void MZCardLogDetailController::reloadRows() {
  sections_ = buildSections();
  tableView->reloadData();
}

void MZCardLogDetailController::loadFanInfo() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  const std::int64_t type = fansType();
  // Types 1 and 9 are looked up by fan id, the others by buyer id; the id not used is passed as 0.
  const bool byFan = type == 1 || type == 9;
  const std::int64_t fan = byFan ? std::strtoll(fansId().c_str(), nullptr, 10) : 0;
  const std::int64_t buyer = byFan ? 0 : std::strtoll(buyerId().c_str(), nullptr, 10);
  std::weak_ptr<MZCardLogDetailController> weak = self();
  MZContactService::getFansBaseInfoReadBy<std::optional<MZCardFansInfo>>(
      fan, buyer, type, MZMemberCardReplies::fansInfo,
      {[weak](platform::Result<std::optional<MZCardFansInfo>> info) {
         // The loading view is dismissed first, whatever the outcome and even if the screen is
         // gone by then.
         MZViewControllerLoader::dismiss();
         if (!info) {
           return MZErrorToast::show(info.error(), std::string("服务器请求错误"));
         }
         auto self = weak.lock();
         if (!self || !*info) return;
         self->fansInfo = std::move(*info);
         self->reloadRows();
       },
       "card customer information"});
}

// Accepts the id as a number or as text and compares without signs, so -42 matches a record whose
// fan or buyer id is "42". Notifications about other customers are ignored.
void MZCardLogDetailController::changeComment(const platform::Notification& notification) {
  const auto& info = notification.userInfo;
  if (!info.is_object() || !info.contains("fansid")) return;
  std::int64_t id = 0;
  const auto& given = info["fansid"];
  if (given.is_number()) id = std::llabs(given.get<std::int64_t>());
  if (given.is_string()) id = unsignedValue(given.get<std::string>());
  if (id != unsignedValue(fansId()) && id != unsignedValue(buyerId())) return;
  // The remark can arrive before the customer information and needs an object to sit in. A later
  // reply to loadFanInfo replaces that object whole, remark included.
  if (!fansInfo) fansInfo = MZCardFansInfo{};
  fansInfo->remark = info.value("remark", nlohmann::json("")).is_string() ? info["remark"].get<std::string>() : "";
  reloadRows();
}

// The name "Tea" with the remark " vip " gives "Tea (vip)" when remarks are trimmed; a remark of
// blanks alone then gives just "Tea".
std::string MZCardLogDetailController::nameLine() const {
  if (!fansInfo) return nickname();
  const std::string remark = trimsRemark() ? trimmed(fansInfo->remark) : fansInfo->remark;
  if (remark.empty()) return fansInfo->name;
  return fansInfo->name + " (" + remark + ")";
}

std::string MZCardLogDetailController::regionLine() const {
  if (!fansInfo) return "";
  return fansInfo->country + " " + fansInfo->province + " " + fansInfo->city;
}

void MZCardLogDetailController::initImageView(platform::ImageView& imageView, const std::string& url) {
  if (!url.empty()) {
    imageView.setImageWithURL(url, MZColorManager::imageForDefaultAvatar());
  } else {
    imageView.setImage(MZColorManager::imageForDefaultImage());
  }
  imageView.layer().setCornerRadius(4);
  imageView.setClipsToBounds(true);
  imageView.layer().setBorderWidth(0.5);
  imageView.layer().setBorderColor(platform::Color::white(151.0 / 255.0));
}

// The fill reads fansInfo when a cell is shown, not when the row is built. The screen owns
// sections_, which owns these closures, so a strong capture would form a cycle that keeps the
// screen alive.
MZCardLogDetailController::Row MZCardLogDetailController::customerRow() {
  std::weak_ptr<MZCardLogDetailController> weak = self();
  Row row{"personInfoCell", 91, nullptr, nullptr};
  row.fill = [weak](platform::TableViewCell& cell) {
    auto self = weak.lock();
    auto* tagged = dynamic_cast<TaggedCell*>(&cell);
    if (!self || !tagged) return;
    initImageView(*tagged->avatar, self->fansInfo ? self->fansInfo->avatar : std::string());
    tagged->label(2)->setText(self->nameLine());
    tagged->label(3)->setText(self->regionLine());
  };
  row.tap = [weak] {
    if (auto self = weak.lock()) self->toDetail();
  };
  return row;
}

// Pair n fills tags 2n - 1 and 2n, so the third pair goes to labels 5 and 6. Pass seven pairs at
// most, as the labels end at 14. The closure owns the pairs, so the values stay fixed until the
// sections are built again.
MZCardLogDetailController::Row MZCardLogDetailController::recordRow(
    std::vector<std::pair<std::string, std::string>> captionsAndValues) {
  Row row{"quitCardCell", 240, nullptr, nullptr};
  row.fill = [captionsAndValues = std::move(captionsAndValues)](platform::TableViewCell& cell) {
    auto* tagged = dynamic_cast<TaggedCell*>(&cell);
    if (!tagged) return;
    long tag = 1;
    for (const auto& [caption, value] : captionsAndValues) {
      tagged->label(tag)->setText(caption);
      tagged->label(tag)->setTextColor(platform::Color::rgb255(153, 153, 153));
      tagged->label(tag + 1)->setText(value);
      tag += 2;
    }
  };
  return row;
}

MZCardLogDetailController::Row MZCardLogDetailController::cardDetailRow() {
  std::weak_ptr<MZCardLogDetailController> weak = self();
  Row row{"chooseCell", 44, nullptr, nullptr};
  row.fill = [](platform::TableViewCell& cell) {
    auto* tagged = dynamic_cast<TaggedCell*>(&cell);
    if (!tagged) return;
    tagged->label(1)->setText("会员卡详情");
    tagged->label(1)->setTextColor(platform::Color::rgb255(45, 145, 238));
  };
  row.tap = [weak] {
    if (auto self = weak.lock()) self->viewCardDetail();
  };
  return row;
}

// Picks the id by the same types as loadFanInfo. The name falls back to nickname() while the
// information is missing or its name is empty. Without a profile screen or a navigation controller
// the tap does nothing.
void MZCardLogDetailController::toDetail() {
  const std::int64_t type = fansType();
  MZCardCustomer customer;
  if (type == 1 || type == 9) {
    customer.fans_id = static_cast<std::int32_t>(std::strtoll(fansId().c_str(), nullptr, 10));
  } else {
    customer.buyer_id = static_cast<std::int32_t>(std::strtoll(buyerId().c_str(), nullptr, 10));
  }
  customer.fans_type = static_cast<std::int32_t>(type);
  customer.avatar = fansInfo ? fansInfo->avatar : std::string();
  customer.name = fansInfo && !fansInfo->name.empty() ? fansInfo->name : nickname();
  auto profile = MZCustomerMemberController::profileFor(customer);
  auto navigation = navigationController();
  if (profile && navigation) navigation->pushViewController(profile, true);
}

// A card once loaded stays in cardModel, so later taps open the detail without a request. After a
// failure it is still null, and the next tap asks again.
void MZCardLogDetailController::viewCardDetail() {
  if (cardModel) return openCardDetail();
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZCardLogDetailController> weak = self();
  MZMemberCardService::getMemberCardDetailWithCardId(
      cardId(), {[weak](platform::Result<std::shared_ptr<MZMemberCardModel>> card) {
                   MZViewControllerLoader::dismiss();
                   if (!card || !*card) {
                     // A successful reply holding a null card also lands here, so error() is read
                     // only after checking that the result failed. The server's own message is
                     // shown if it sent one, otherwise the fixed text.
                     const bool fromServer = !card && card.error().serverResponse && !card.error().message.empty();
                     PLAlertView::showAlertViewWithTitle("", fromServer ? card.error().message : "获取失败，请重试", "知道了", {},
                                                         nullptr);
                     return;
                   }
                   auto self = weak.lock();
                   if (!self) return;
                   self->cardModel = *card;
                   self->openCardDetail();
                 },
                 "card of a record"});
}

// Expects cardModel to be set already; both callers in viewCardDetail see to that.
void MZCardLogDetailController::openCardDetail() {
  auto detail = MZMemberCardScreens::make<MZMemberCardDetailController>();
  auto navigation = navigationController();
  if (!detail || !navigation) return;
  detail->setMemberCard(cardModel);
  navigation->pushViewController(detail, true);
}

long MZCardLogDetailController::numberOfRows(platform::TableView&, long section) {
  // A negative section turns into a huge index in this cast, so it too gives 0 rows.
  const auto index = static_cast<std::size_t>(section);
  return index < sections_.size() ? static_cast<long>(sections_[index].rows.size()) : 0;
}

std::shared_ptr<platform::TableViewCell> MZCardLogDetailController::cellForRow(platform::TableView& table,
                                                                               platform::IndexPath indexPath) {
  // at() throws for a path outside sections_, so the table has to be reloaded whenever the
  // sections change; reloadRows does both.
  const auto& row = sections_.at(static_cast<std::size_t>(indexPath.section)).rows.at(static_cast<std::size_t>(indexPath.row));
  auto cell = table.dequeueReusableCell(row.identifier);
  if (!cell) cell = std::make_shared<TaggedCell>(row.identifier, row.identifier == "personInfoCell");
  if (row.fill) row.fill(*cell);
  return cell;
}

std::optional<double> MZCardLogDetailController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return sections_.at(static_cast<std::size_t>(indexPath.section)).rows.at(static_cast<std::size_t>(indexPath.row)).height;
}

std::optional<double> MZCardLogDetailController::heightForHeader(platform::TableView&, long section) {
  return sections_.at(static_cast<std::size_t>(section)).header;
}

std::optional<double> MZCardLogDetailController::heightForFooter(platform::TableView&, long section) {
  return sections_.at(static_cast<std::size_t>(section)).footer;
}

std::shared_ptr<platform::View> MZCardLogDetailController::viewForHeader(platform::TableView& table, long section) {
  const auto& s = sections_.at(static_cast<std::size_t>(section));
  // An untitled section gets no header view, though heightForHeader still reports its height.
  if (s.title.empty()) return nullptr;
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), s.header));
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, table.bounds().width() - 30, s.header));
  label->setTag(1);
  label->setText(s.title);
  label->setFont(platform::Font::system(13));
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  header->addSubview(label);
  header->setUserInteractionEnabled(false);
  return header;
}

void MZCardLogDetailController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto section = static_cast<std::size_t>(indexPath.section);
  const auto index = static_cast<std::size_t>(indexPath.row);
  if (section >= sections_.size() || index >= sections_[section].rows.size()) return;
  // Copied before the call, because a tap that led to reloadRows would replace sections_ and
  // destroy the closure while it was running.
  const auto tap = sections_[section].rows[index].tap;
  if (tap) tap();
}
