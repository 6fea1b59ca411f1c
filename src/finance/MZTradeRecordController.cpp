/*
 * Drives two screens: the payment trades in four state tabs, and the detail of one trade. Choosing
 * a tab stores tradeStatus and starts a new list request; the fetch turns tradeStatus into the
 * server's state word, and the reply comes back through reloadRows as table rows. Tapping a row
 * hands its trade to the detail screen, which requests the detail records, lets take() look for an
 * order number and builds one card per record. Both screens fill a table view model that serves as
 * data source and delegate, and their callbacks hold the controller weakly.
 */
#include "finance/MZTradeRecordController.h"

#include "finance/MZFinanceTable.h"
#include "finance/MZMoney.h"
#include "finance/MZTradeService.h"
#include "finance/MZWithDrawalCell.h"
#include "finance/MZWithdrawalTexts.h"
#include "platform/foundation/Hook.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZDateParser.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using platform::Color;
// The text colour of the tabs that are not selected; the selected one takes the finance red.
const Color kTabText = Color::rgb255(85, 85, 85);
const Color kMoneyIn = Color::rgb255(68, 187, 0);
// Replaces the in and out colours on the detail card when the trade was opened from the failed
// tab.
const Color kGreyMoney = Color::rgb255(153, 153, 153);

// Holds the factory that setOrderPage installs. It is read at each use and not kept by the
// screens, so a factory installed after a screen was built still takes effect.
platform::Hook<std::shared_ptr<platform::ViewController>(const std::string&)> orderPage("trade order page");

// The tabs and the underline take their width from here, which keeps them aligned: on a screen 320
// wide each tab is 80, and tab 2 starts at 160.
double quarterWidth() { return platform::Screen::main().bounds().size.width / 4; }

// Missing seconds, or text that gives no integer, become 0 and are still formatted as a time. A
// caller that wants a dash for "no time" must test the value first, as the completion time does.
std::string relativeDate(const std::optional<std::string>& seconds) {
  const auto value = PLServiceError::integerValue(seconds.value_or("0")).value_or(0);
  return MZDateParser::sharedInstance().getRelevantDateString(value, false);
}

}  // namespace

std::string MZTradeRecordController::statusParameter(std::uint64_t status) {
  switch (status) {
    case 0:
      return "doing";
    case 1:
      return "refund";
    case 2:
      return "success";
    default:
      return "failed";
  }
}

// The order matters: the labels, the underline, the section and list_ must exist before the
// closing setScrollSeperateFrame(0), which uses them without null checks.
void MZTradeRecordController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("交易记录");
  // The state tabs stay at the list's top: the list starts below the navigation bar, so its first
  // row lies under the tabs' heading and not under the bar as well.
  setExtendsUnderTopBars(false);
  MZFinanceTable::emptyBackTitle(*this);
  const double width = view()->bounds().size.width;
  headView = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeadHeight));
  headView->setBackgroundColor(Color::white(1));
  auto hairline = std::make_shared<platform::Layer>();
  // Lies inside the head: with a height of 36 it covers 35.5 to 36.
  hairline->setFrame(platform::Rect(0, kHeadHeight - 0.5, width, 0.5));
  hairline->setBorderWidth(0.5);
  hairline->setBorderColor(Color::rgb255(217, 217, 217));
  headView->layer().addSublayer(hairline);
  // The gestures and the fetch are kept by objects this controller owns, so a strong pointer in
  // them would form a cycle and keep the screen alive. shared_from_this also requires the
  // controller to be held by a shared_ptr.
  std::weak_ptr<MZTradeRecordController> weak = std::static_pointer_cast<MZTradeRecordController>(shared_from_this());
  const char* titles[] = {"进行中", "退款", "成功", "失败"};
  // Titles and label members are listed in the order of the status values. The index becomes the
  // label's tag and the tradeStatus it selects, so the order must match statusParameter: index 1
  // is the refund tab and asks for "refund".
  std::shared_ptr<platform::Label>* labels[] = {&proceedLB, &returnMoneyLB, &successLB, &failureLB};
  for (std::uint64_t tag = 0; tag < 4; ++tag) {
    auto label = std::make_shared<platform::Label>(platform::Rect(quarterWidth() * static_cast<double>(tag), 0, quarterWidth(), 34));
    label->setText(titles[tag]);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTag(static_cast<long>(tag));
    label->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addAction([weak, tag](platform::GestureRecognizer&) {
      if (auto self = weak.lock()) self->setScrollSeperateFrame(tag);
    });
    label->addGestureRecognizer(tap);
    headView->addSubview(label);
    *labels[tag] = label;
  }
  // The underline fills the strip below the labels, from 34 to 36. Only its x changes later.
  seperateV = std::make_shared<platform::View>(platform::Rect(0, 34, quarterWidth(), 2));
  seperateV->setBackgroundColor(MZFinanceTable::kRed);
  headView->addSubview(seperateV);

  tableView = MZFinanceTable::make(*this);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // The model's one section carries the tabs as its header. reloadRows takes the front section
  // without a check, so it must be added before a reply can arrive.
  auto section = PLSTableViewSectionModel::make(kHeadHeight, 0);
  section->headerView = headView;
  model_->sectionModelArray.push_back(section);
  // A left swipe goes one tab forward and a right swipe one back, stopping at tabs 3 and 0. The
  // test for 0 matters because tradeStatus is unsigned: 0 - 1 would wrap to a huge value.
  for (auto direction : {platform::SwipeGestureRecognizer::Direction::Left, platform::SwipeGestureRecognizer::Direction::Right}) {
    auto swipe = std::make_shared<platform::SwipeGestureRecognizer>(direction);
    swipe->addAction([weak, direction](platform::GestureRecognizer&) {
      auto self = weak.lock();
      if (!self) return;
      if (direction == platform::SwipeGestureRecognizer::Direction::Left && self->tradeStatus < 3) {
        self->setScrollSeperateFrame(self->tradeStatus + 1);
      } else if (direction == platform::SwipeGestureRecognizer::Direction::Right && self->tradeStatus > 0) {
        self->setScrollSeperateFrame(self->tradeStatus - 1);
      }
    });
    tableView->addGestureRecognizer(swipe);
  }

  Loader::Source source;
  source.pageSize = kPageSize;
  // tradeStatus is read when a page is fetched, not when the list is bound, so further pages
  // follow the tab selected at that time. If the screen is gone, the request is abandoned without
  // calling the service.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    MZTradeService::getTradeListWithState(statusParameter(self->tradeStatus), static_cast<std::int64_t>(request.page),
                                          {[done](platform::Result<std::vector<MZTradeRecordModel>> trades) {
                                             done(std::move(trades));
                                           },
                                           "payment trades"});
  };
  list_ = List::bind(std::static_pointer_cast<MZTradeRecordController>(shared_from_this()), tableView, std::move(source),
                     &MZTradeRecordController::reloadRows, MZListLook().empty("交易记录", "没有任何").waitOnMore());
  // Marks the first tab and also starts the first load.
  setScrollSeperateFrame(0);
}

// Stores the status before the search at the end, because the fetch reads tradeStatus to choose
// the state it asks for.
void MZTradeRecordController::setScrollSeperateFrame(std::uint64_t status) {
  tradeStatus = status;
  platform::View::animate(0.2, [this] {
    auto frame = seperateV->frame();
    // The underline stops at the fourth tab for larger values. With quarters of 80, status 2 moves
    // it to x = 160.
    frame.origin.x = quarterWidth() * static_cast<double>(std::min<std::uint64_t>(tradeStatus, 3));
    seperateV->setFrame(frame);
  });
  for (const auto& label : {proceedLB, returnMoneyLB, successLB, failureLB}) {
    // The tag given in viewDidLoad is the tab's status, so one comparison decides both the colour
    // and the selected state reported to accessibility.
    label->setTextColor(static_cast<std::uint64_t>(label->tag()) == status ? MZFinanceTable::kRed : kTabText);
    label->setAccessibilitySelected(static_cast<std::uint64_t>(label->tag()) == status);
  }
  // Takes away the empty notice of the tab left, so that it does not stay over the new tab while
  // its trades load.
  MZViewControllerLoader::removeEmptyIndicatorFromView(view());
  // A new request of the list: whatever the tab left still has on its way is dropped.
  list_->search("");
}

// Rebuilds the rows from the whole list it is given instead of appending, so trades already shown
// are not doubled when a further page arrives.
void MZTradeRecordController::reloadRows(const std::vector<MZTradeRecordModel>& trades) {
  auto& rows = model_->sectionModelArray.front()->cellModelArray;
  rows.clear();
  std::weak_ptr<MZTradeRecordController> weak = std::static_pointer_cast<MZTradeRecordController>(shared_from_this());
  const std::uint64_t status = tradeStatus;
  for (const auto& trade : trades) {
    // The cell is built later, when the table asks for it, so the trade and the status are
    // captured by value; a reference into trades could dangle by then.
    auto row = PLSTableViewCellModel::make(MZWithDrawalCell::kHeight, [trade, status] {
      auto cell = MZWithDrawalCell::make();
      cell->setWithDrawalTrade(trade, status);
      return cell;
    });
    row->selectionBlock = [weak, trade](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self || !self->navigationController()) return;
      auto detail = std::make_shared<MZTradeDetailController>();
      // Status 3 is the failed tab. Both fields must be set before the push: the detail screen
      // reads the trade number when its view loads and the flag when its reply arrives.
      detail->ifFailed = self->tradeStatus == 3;
      detail->tradeRecordDetail = trade;
      self->navigationController()->pushViewController(detail, true);
    };
    rows.push_back(std::move(row));
  }
}

// ---- detail cell

std::shared_ptr<MZTradeRecordDetailCell> MZTradeRecordDetailCell::make(std::string identifier) {
  auto cell = std::make_shared<MZTradeRecordDetailCell>(std::move(identifier));
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  // Pairs a caption with the member that keeps its value label, so one loop can lay out the lines
  // and setViewByTradeRecord can still reach each value by name.
  struct Line {
    const char* caption;
    std::shared_ptr<platform::Label> MZTradeRecordDetailCell::*value;
  };
  // The amount heads the card; each further line is a caption and its value.
  cell->amountLB = std::make_shared<platform::Label>(platform::Rect(15, 10, 140, 24));
  cell->amountNumLB = std::make_shared<platform::Label>(platform::Rect(160, 10, 145, 24));
  cell->amountNumLB->setTextAlignment(platform::TextAlignment::Right);
  cell->contentView()->addSubview(cell->amountLB);
  cell->contentView()->addSubview(cell->amountNumLB);
  const Line lines[] = {
      {"商品", &MZTradeRecordDetailCell::orderNameLB}, {"对方", &MZTradeRecordDetailCell::otherLB},
      {"状态", &MZTradeRecordDetailCell::statusLB},    {"创建时间", &MZTradeRecordDetailCell::timeStartLB},
      {"完成时间", &MZTradeRecordDetailCell::timeEndLB}, {"支付方式", &MZTradeRecordDetailCell::payMethodLB},
  };
  // Six lines, 28 apart, start at 44, 72, 100, 128, 156 and 184, which leaves y at 212 for the
  // order number line.
  double y = 44;
  for (const auto& line : lines) {
    auto caption = std::make_shared<platform::Label>(platform::Rect(15, y, 80, 24));
    caption->setText(line.caption);
    auto value = std::make_shared<platform::Label>(platform::Rect(100, y, 205, 24));
    (*cell).*line.value = value;
    cell->contentView()->addSubview(caption);
    cell->contentView()->addSubview(value);
    y += 28;
  }
  // This caption is a member, unlike those in the loop, because its text comes from the record.
  cell->typeIdLB = std::make_shared<platform::Label>(platform::Rect(15, y, 80, 24));
  cell->orderIdLB = std::make_shared<platform::Label>(platform::Rect(100, y, 205, 24));
  cell->contentView()->addSubview(cell->typeIdLB);
  cell->contentView()->addSubview(cell->orderIdLB);
  return cell;
}

// Missing texts become empty labels. For a record of type 10 the cell's own tid must be set before
// this call.
void MZTradeRecordDetailCell::setViewByTradeRecord(const MZTradeRecordModel& record, bool ifFailed) {
  amountLB->setText(record.type_name.value_or(""));
  amountNumLB->setText("￥" + MZMoney::yuanText(record.moneyCents()));
  orderNameLB->setText(record.item_name.value_or(""));
  statusLB->setText(record.state_name.value_or(""));
  payMethodLB->setText(record.trade_channel.value_or(""));
  // A single space from the server stands for no counterparty and shows as a dash; a missing value
  // shows as empty text.
  otherLB->setText(record.from_to == " " ? "-" : record.from_to.value_or(""));
  timeStartLB->setText(relativeDate(record.create_time));
  // An update time that is missing, unreadable or 0 means not completed, and shows a dash instead
  // of a formatted zero time.
  const auto ended = PLServiceError::integerValue(record.update_time.value_or("0")).value_or(0);
  timeEndLB->setText(ended != 0 ? relativeDate(record.update_time) : "-");
  typeIdLB->setText(record.order_name == "订 单 号" ? "订  单  号" : record.order_name.value_or(""));
  // A record of type 10 shows the tid that take() copied from the list's trade; other types show
  // their own.
  orderIdLB->setText(record.type == 10 ? tid.value_or("") : record.tid.value_or(""));
  // The failed flag wins over the direction: a failed trade with in_out 1 is grey, not green.
  amountNumLB->setTextColor(ifFailed ? kGreyMoney : record.in_out == 1 ? kMoneyIn : MZFinanceTable::kRed);
}

// ---- detail screen

void MZTradeDetailController::setOrderPage(OrderPage page) { orderPage.set(std::move(page)); }
// Gives null both when no factory is installed and when the factory itself returns null.
std::shared_ptr<platform::ViewController> MZTradeDetailController::makeOrderPage(const std::string& orderTid) {
  auto page = orderPage.get();
  return page ? page(orderTid) : nullptr;
}

double MZTradeDetailController::rowHeight(std::int64_t type) {
  if (type == 10) return 288;
  if (type == 40) return 170;
  return 260;
}

// The caller must have set tradeRecordDetail by now, since its trade number is requested here.
void MZTradeDetailController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("交易详情");
  MZFinanceTable::emptyBackTitle(*this);
  tableView = MZFinanceTable::make(*this);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // The height is the button's 44 with 15 above and below.
  footerView = std::make_shared<platform::View>(platform::Rect(0, 0, view()->bounds().size.width, 74));
  lookDetailBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                     platform::Rect(15, 15, view()->bounds().size.width - 30, 44));
  lookDetailBtn->setTitle("查看订单详情");
  lookDetailBtn->setBackgroundImage(MZColorManager::imageWithColor(MZFinanceTable::kRed));
  lookDetailBtn->layer().setCornerRadius(2);
  std::weak_ptr<MZTradeDetailController> weak = std::static_pointer_cast<MZTradeDetailController>(shared_from_this());
  lookDetailBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->lookDetailAction();
  });
  footerView->addSubview(lookDetailBtn);
  // Stays hidden until take() finds an order number, so after a failed request there is no button,
  // only the toast.
  footerView->setHidden(true);
  tableView->setTableFooterView(footerView);
  // A missing trade number is passed as empty text, which the service refuses, so the user sees an
  // error toast and no request is sent.
  MZTradeService::getTradeDetailWithTradeId(tradeRecordDetail.trade_no.value_or(""),
                                            {[weak](platform::Result<MZTradeDetailModel> detail) {
                                               auto self = weak.lock();
                                               if (!self) return;
                                               if (!detail) return MZErrorToast::show(detail.error());
                                               self->take(*detail);
                                             },
                                             "payment trade detail"});
}

// Looks for the order number first in the first record of type 10. If that gives none, it is read
// from detail_url.
void MZTradeDetailController::take(const MZTradeDetailModel& detail) {
  detail_url = detail.detail_url;
  detailArray = detail.trade_detail;
  orderTid.reset();
  for (const auto& record : detailArray) {
    if (record.type == 10) {
      orderTid = record.tid;
      break;
    }
  }
  if (!orderTid && detail_url) orderTid = MZWithdrawalTexts::orderNumberFromURL(*detail_url);
  // An empty number counts as none, so the footer stays hidden and lookDetailAction does nothing.
  if (orderTid && orderTid->empty()) orderTid.reset();
  footerView->setHidden(!orderTid);
  auto section = PLSTableViewSectionModel::make(0.1, 10);
  // Copied so that the cell builders below work without the controller.
  const auto listTid = tradeRecordDetail.tid;
  const bool failed = ifFailed;
  for (const auto& record : detailArray) {
    const char* identifier = record.type == 10 ? "tradeRecordAllCell" : record.type == 40 ? "tradeRecordOtherCell" : "tradeRecordCell";
    section->cellModelArray.push_back(
        PLSTableViewCellModel::make(rowHeight(record.type), [record, identifier, listTid, failed] {
          auto cell = MZTradeRecordDetailCell::make(identifier);
          // Must come before setViewByTradeRecord, which reads the cell's tid for this type.
          if (record.type == 10) cell->tid = listTid;
          cell->setViewByTradeRecord(record, failed);
          return cell;
        }));
  }
  // Replaces the sections instead of adding one, so taking a detail again would not repeat its
  // cards.
  model_->sectionModelArray = {section};
  tableView->reloadData();
}

// Does nothing unless there is an order number, a navigation controller, an installed factory and
// a page from it.
void MZTradeDetailController::lookDetailAction() {
  if (!orderTid || !navigationController()) return;
  auto page = orderPage.get();
  if (!page) return;
  if (auto screen = page(*orderTid)) navigationController()->pushViewController(screen, true);
}
