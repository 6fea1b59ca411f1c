/*
 * Shows the vouchers a customer holds and, behind a bar button, the log of those already used.
 * Both controllers work alike: viewDidLoad builds the table, gives it a view model as data source
 * and delegate, binds a paged list and loads it. The list's fetch asks MZContactService for one
 * page and passes the reply to its completion, and the bound method then turns the records into
 * rows of the view model. Screens from elsewhere come through two hooks, and a hook that is not
 * set leaves its tap without effect. The customer's ids must be set before the view loads, as
 * loading starts the first request.
 */
#include "customers/screens/MZContactVoucherScreens.h"

#include <cstdio>

#include "customers/MZContactService.h"
#include "customers/screens/MZContactCells.h"
#include "platform/foundation/Hook.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// Both hooks live at file scope, so one setting serves every instance of the screens. They are
// read at the moment of a tap, so a hook may be set after a screen has been built.
platform::Hook<std::shared_ptr<platform::ViewController>(const MZUserModel&, const std::string&, const std::string&)> sendMoreScreen(
    "customer vouchers send more");
platform::Hook<std::shared_ptr<platform::ViewController>(const std::string&)> tradePage("voucher use trade page");

// Turns a failed load into a null pointer, so the cells can hand the outcome straight to their
// image view.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// The format must consume exactly one double. Even the largest float has 39 digits before the
// point; with sign, point, two decimals and a three-byte currency sign that makes 46 bytes, which
// fits in 64 with the terminator.
std::string money(const char* format, float value) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<double>(value));
  return text;
}

std::shared_ptr<platform::Label> label(platform::Rect frame, double size) {
  auto l = std::make_shared<platform::Label>(frame);
  l->setFont(platform::Font::system(size));
  return l;
}

// More after a page that held more than 18: the server's pages are 20, but it may leave a couple out.
bool moreAfter(std::size_t, std::size_t count) { return count > 18; }

}  // namespace

// --- rows

MZContactVoucherCell::MZContactVoucherCell(const std::string& reuse) : platform::TableViewCell(platform::CellStyle::Default, reuse) {
  // Frames are worked out once, when the cell is created, from the width of the main screen and
  // not from the cell's own bounds.
  const double width = platform::Screen::main().bounds().width();
  setSelectionStyle(platform::CellSelectionStyle::None);
  // A margin of 5 above, 100 of card and 5 below make up the row height of 110 that buildTable
  // sets; change them together.
  bgView = std::make_shared<platform::View>(platform::Rect(10, 5, width - 20, 100));
  contentView()->addSubview(bgView);
  titleLabel = label(platform::Rect(15, 8, width - 150, 22), 15);
  priceLabel = label(platform::Rect(width - 130, 8, 95, 26), 20);
  priceLabel->setTextAlignment(platform::TextAlignment::Right);
  permisionLabel = label(platform::Rect(15, 34, width - 60, 18), 12);
  sepLineImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 58, width - 20, 1));
  timeinfoImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 60, width - 20, 40));
  timeinfoImageView->setClipsToBounds(true);
  sepLineImageView->setClipsToBounds(true);
  dateNameLabel = label(platform::Rect(15, 70, 60, 20), 12);
  dateNameLabel->setText("有效期");
  startDateLabel = label(platform::Rect(75, 64, width - 180, 16), 11);
  endDateLabel = label(platform::Rect(75, 80, width - 180, 16), 11);
  stateLabel = label(platform::Rect(width - 100, 70, 65, 20), 12);
  stateLabel->setTextAlignment(platform::TextAlignment::Right);
  // Subviews draw in the order they are added: the two images go in first so that the date and
  // state labels lie on top of them.
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{timeinfoImageView, sepLineImageView, titleLabel, priceLabel, permisionLabel,
                                                                    dateNameLabel, startDateLabel, endDateLabel, stateLabel}) {
    bgView->addSubview(v);
  }
}

// Cells are reused, so both branches set the background, the separator, the label colours and the
// image afresh. A property set in only one of them would leak from a spent voucher into a valid
// one.
void MZContactVoucherCell::setViewsByVoucher(const MZContactUmpModel& voucher) {
  theVoucher = voucher;
  titleLabel->setText(voucher.title);
  startDateLabel->setText(voucher.start_at);
  endDateLabel->setText(voucher.end_at);
  priceLabel->setText(money("%.2f", voucher.value));
  permisionLabel->setText(voucher.condition);
  stateLabel->setText(voucher.is_used ? "已使用" : "未使用");
  const std::vector<std::shared_ptr<platform::Label>> dateLabels = {dateNameLabel, stateLabel, startDateLabel, endDateLabel};
  // Any one of the three flags greys the card, while the state text follows is_used alone: an
  // expired voucher that was never used is grey and still reads "未使用".
  if (voucher.is_expired || voucher.is_invalid || voucher.is_used) {
    bgView->setBackgroundColor(platform::Color::rgb255(207, 207, 207));
    sepLineImageView->setHidden(false);
    for (const auto& l : dateLabels) l->setTextColor(platform::Color::whiteColor());
    timeinfoImageView->setImage(picture("usedump"));
    return;
  }
  for (const auto& l : dateLabels) l->setTextColor(platform::Color::rgb255(80, 80, 80));
  timeinfoImageView->setImage(picture("unusedump"));
  sepLineImageView->setHidden(true);
  const auto colour = voucher.background_color.value_or("");
  // Only "#" and six digits is a colour here; any other text keeps the accent.
  bgView->setBackgroundColor(colour.size() == 7 ? MZColorManager::getColorFromColorString(colour) : platform::Color::rgb255(255, 80, 80));
}

MZContactOrderCell::MZContactOrderCell(const std::string& reuse) : platform::TableViewCell(platform::CellStyle::Default, reuse) {
  // The two left labels end at width - 125 and the price starts at width - 120, so a long title
  // cannot run into the price.
  const double width = platform::Screen::main().bounds().width();
  nameLabel = label(platform::Rect(15, 12, width - 140, 22), 15);
  dateLabel = label(platform::Rect(15, 40, width - 140, 20), 12);
  priceLabel = label(platform::Rect(width - 120, 26, 105, 22), 15);
  priceLabel->setTextAlignment(platform::TextAlignment::Right);
  for (const auto& l : {nameLabel, dateLabel, priceLabel}) contentView()->addSubview(l);
}

void MZContactOrderCell::setViewsByOrder(const MZContactUmpUselogModel& use) {
  nameLabel->setText(use.title);
  dateLabel->setText(use.used_at);
  // The currency sign is part of the format, so money serves both cells.
  priceLabel->setText(money("￥%.2f", use.value));
}

// --- held vouchers

void MZContactVoucherController::setSendMoreScreen(SendMoreScreen make) { sendMoreScreen.set(std::move(make)); }

// Before viewDidLoad has bound the list there is nothing to refer to. The static empty vector
// gives the returned reference something that outlives the call.
const std::vector<MZContactUmpModel>& MZContactVoucherController::voucherList() const {
  static const std::vector<MZContactUmpModel> none;
  return list ? list->items() : none;
}

void MZContactVoucherController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const double width = view()->bounds().width();
  const double height = view()->bounds().height();
  setTitle(fans_name + "的优惠券");
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // The screen owns the list and the views whose callbacks are made below. They capture this weak
  // pointer, as a strong one would keep the screen alive through its own members.
  std::weak_ptr<MZContactVoucherController> weak = std::static_pointer_cast<MZContactVoucherController>(shared_from_this());
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZContactVoucherController::viewHistoryRecords), "记录", std::nullopt,
      std::static_pointer_cast<MZContactVoucherController>(shared_from_this())));

  // Leaves the lowest 49 points to the bar with the total and the send button.
  voucherLstTableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, height - 49));
  voucherLstTableView->setSeparatorStyle(platform::TableSeparatorStyle::None);
  // A voucher held only reads: a tap on it opens nothing.
  voucherLstTableView->setAllowsSelection(false);
  // Has to be registered before any row is rendered, since the render blocks in buildTable dequeue
  // by this identifier.
  voucherLstTableView->registerCell(MZContactVoucherCell::kIdentifier, [](const std::string& reuse) {
    return std::make_shared<MZContactVoucherCell>(reuse);
  });
  viewModel = std::make_shared<PLSTableViewModel>();
  voucherLstTableView->setDataSource(viewModel);
  voucherLstTableView->setDelegate(viewModel);
  view()->addSubview(voucherLstTableView);

  // One point wider than the screen on each side and one point past its bottom, so that only the
  // top edge of the border is seen, as a hairline above the bar.
  bottomView = std::make_shared<platform::View>(platform::Rect(-1, height - 49, width + 2, 50));
  bottomView->setBackgroundColor(platform::Color::whiteColor());
  bottomView->layer().setBorderWidth(0.5);
  bottomView->layer().setBorderColor(platform::Color::rgb255(176, 176, 176));
  quantityLabel = label(platform::Rect(16, 14, width / 2, 21), 14);
  char total[64];
  std::snprintf(total, sizeof total, "共有%d张优惠券", totalCount);
  quantityLabel->setText(total);
  // Until the first reply the label shows the count the opener passed in; a count of zero hides
  // it.
  quantityLabel->setHidden(totalCount == 0);
  auto send = MZContactCells::footButton("发送优惠券", platform::Rect(width - 115, 7, 100, 35));
  send->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->shareVouchersAction();
  });
  bottomView->addSubview(quantityLabel);
  bottomView->addSubview(send);
  view()->addSubview(bottomView);

  List::Source source;
  source.pageSize = kPageSize;
  source.hasMoreAfter = moreAfter;
  // Runs once for each page asked, with pages counted from 1. The customer's ids are read from the
  // screen at that moment, not when the list is bound.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    // With the screen gone no request is sent, and the completion is given up explicitly instead
    // of being left waiting.
    if (!self) return done.abandon();
    // Copied into the reply handler too, so that the handler takes down the same indicator that
    // was put up here.
    const bool first = request.page == 1;
    if (first) {
      MZViewControllerLoader::showBaseLoadingWithSuperView(self->voucherLstTableView);
    } else {
      platform::Application::shared().setNetworkActivityIndicatorVisible(true);
    }
    MZContactService::getUserUmps(self->user.fans_id, self->user.buyer_id, request.page, kPageSize,
                                  {[weak, done, first](platform::Result<MZContactService::Vouchers> reply) {
                                     // Comes before the checks on the reply and on the screen, so
                                     // that an indicator never outlasts a failed request or a
                                     // closed screen.
                                     if (first) {
                                       MZViewControllerLoader::dismiss();
                                     } else {
                                       platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                     }
                                     if (!reply) return done(List::Reply(reply.error()));
                                     // The screen may have closed while the request ran, so it is
                                     // locked again. Only the first page updates the total; later
                                     // pages leave the label alone.
                                     if (auto self = weak.lock(); self && first) {
                                       char text[64];
                                       std::snprintf(text, sizeof text, "共有%lu张优惠券", static_cast<unsigned long>(static_cast<std::uint32_t>(reply->total)));
                                       self->quantityLabel->setText(text);
                                       // Set before the page is handed on, so that showVouchers
                                       // already finds it when it runs for this page.
                                       self->firstAnswered_ = true;
                                     }
                                     done(List::Reply(std::move(reply->items)));
                                   },
                                   "customer vouchers"});
  };
  // The first page waits under the screen's own HUD, later ones under the network indicator; a
  // failed page ends loading more for the screen's life, and what is listed stays.
  list = List::bind(std::static_pointer_cast<MZContactVoucherController>(shared_from_this()), voucherLstTableView,
                    std::move(source), &MZContactVoucherController::showVouchers,
                    MZListLook().pull().empty("优惠哦～", "没有任何").inTable().error("服务器请求错误").noMore("").noHud().endMoreOnFailure());
  // Gives the view model its single section before the first page is requested. It needs the list
  // to be bound, as it reads the rows through voucherList.
  buildTable();
  list->load();
}

void MZContactVoucherController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // The shared placeholder may have moved to another screen meanwhile: put it back, but only over
  // a list the server said is empty (not one still asked, nor one that failed).
  if (list && list->loader()->state() == MZListState::Empty && voucherLstTableView)
    MZViewControllerLoader::addEmptyIndicatorIn(voucherLstTableView, "优惠哦～", "没有任何");
}

void MZContactVoucherController::showVouchers(const std::vector<MZContactUmpModel>& vouchers) {
  buildTable();
  // Until a first page has succeeded, the visibility chosen from the opener's count stands. After
  // that the label follows the list, so it comes back if the opener passed zero but vouchers
  // arrived.
  if (firstAnswered_) quantityLabel->setHidden(vouchers.empty());
}

// Rebuilds all rows from the whole list instead of appending the latest page, so a refresh and a
// further page take the same path and no row appears twice.
void MZContactVoucherController::buildTable() {
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  for (const auto& voucher : voucherList()) {
    auto row = PLSTableViewCellModel::make(110);
    // Captures a copy of the voucher: the block runs later, when the row comes into view, and by
    // then the list's own storage may have changed.
    row->renderBlock = [voucher](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(MZContactVoucherCell::kIdentifier, indexPath);
      if (auto ticket = std::dynamic_pointer_cast<MZContactVoucherCell>(cell)) ticket->setViewsByVoucher(voucher);
      return cell;
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
  voucherLstTableView->reloadData();
}

// The hook receives the user, register_type and uid of this screen. An unset hook, a null screen
// from it or a missing navigation stack each end the tap without a push.
void MZContactVoucherController::shareVouchersAction() {
  auto navigation = navigationController();
  auto make = sendMoreScreen.get();
  auto screen = make ? make(user, register_type, uid) : nullptr;
  if (navigation && screen) navigation->pushViewController(screen, true);
}

void MZContactVoucherController::viewHistoryRecords() {
  auto navigation = navigationController();
  auto made = platform::ScreenRegistry::shared().instantiate(MZVoucherRecordController::kStoryboard, MZVoucherRecordController::kIdentifier);
  auto records = made ? std::dynamic_pointer_cast<MZVoucherRecordController>(*made) : nullptr;
  // Checked before anything is written to the new screen: the registry may fail, or yield a screen
  // of another type.
  if (!navigation || !records) return;
  // Both ids go in before the push, because the log's viewDidLoad starts its first request with
  // them.
  records->fans_id = user.fans_id;
  records->buyer_id = user.buyer_id;
  navigation->pushViewController(records, true);
}

// --- use log

void MZVoucherRecordController::setTradePage(TradePage make) { tradePage.set(std::move(make)); }

// Like voucherList, falls back to a static empty vector until viewDidLoad has bound the list.
const std::vector<MZContactUmpUselogModel>& MZVoucherRecordController::usedLogList() const {
  static const std::vector<MZContactUmpUselogModel> none;
  return list ? list->items() : none;
}

void MZVoucherRecordController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  usedLogTableView = std::make_shared<platform::TableView>(view()->bounds());
  usedLogTableView->registerCell(MZContactOrderCell::kIdentifier, [](const std::string& reuse) { return std::make_shared<MZContactOrderCell>(reuse); });
  viewModel = std::make_shared<PLSTableViewModel>();
  usedLogTableView->setDataSource(viewModel);
  usedLogTableView->setDelegate(viewModel);
  view()->addSubview(usedLogTableView);

  std::weak_ptr<MZVoucherRecordController> weak = std::static_pointer_cast<MZVoucherRecordController>(shared_from_this());
  List::Source source;
  source.pageSize = kPageSize;
  source.hasMoreAfter = moreAfter;
  // Follows the voucher fetch, except that the log shows no total. The reply handler therefore
  // captures only the completion and the page flag, not the screen.
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    if (!self) return done.abandon();
    const bool first = request.page == 1;
    if (first) {
      MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    } else {
      platform::Application::shared().setNetworkActivityIndicatorVisible(true);
    }
    MZContactService::getUserUseLogs(self->fans_id, self->buyer_id, request.page, kPageSize,
                                     {[done, first](platform::Result<MZContactService::UseLogs> reply) {
                                        // Takes the indicator down first, so that the early return
                                        // on an error cannot skip it.
                                        if (first) {
                                          MZViewControllerLoader::dismiss();
                                        } else {
                                          platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                                        }
                                        if (!reply) return done(List::Reply(reply.error()));
                                        done(List::Reply(std::move(reply->items)));
                                      },
                                      "voucher uses"});
  };
  // As the vouchers: the first page under the screen's own HUD, and a failed page ends loading more.
  list = List::bind(std::static_pointer_cast<MZVoucherRecordController>(shared_from_this()), usedLogTableView,
                    std::move(source), &MZVoucherRecordController::showUses,
                    MZListLook().pull().empty("使用记录哦～", "没有任何").error("服务器请求错误").noMore("").noHud().endMoreOnFailure());
  list->load();
}

// Replaces the whole section with one row for each use it is given, so the argument has to be the
// full list and not just the newest page.
void MZVoucherRecordController::showUses(const std::vector<MZContactUmpUselogModel>& uses) {
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  // The rows belong to the view model and that belongs to the screen, so a tap handler holding the
  // screen strongly would close a cycle.
  std::weak_ptr<MZVoucherRecordController> weak = std::static_pointer_cast<MZVoucherRecordController>(shared_from_this());
  for (const auto& use : uses) {
    auto row = PLSTableViewCellModel::make(74);
    row->renderBlock = [use](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(MZContactOrderCell::kIdentifier, indexPath);
      if (auto line = std::dynamic_pointer_cast<MZContactOrderCell>(cell)) line->setViewsByOrder(use);
      return cell;
    };
    // Keeps its own copy of the order number, so a tap does not depend on the list still holding
    // the record.
    row->selectionBlock = [weak, tid = use.used_in_order_no](platform::IndexPath indexPath, platform::TableView& table) {
      // Done before any check, so the row does not stay highlighted when there is nothing to open.
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      // A use recorded without an order number has no trade page to show, so its row only loses
      // the highlight.
      if (!self || tid.empty()) return;
      auto make = tradePage.get();
      auto page = make ? make(tid) : nullptr;
      if (auto navigation = self->navigationController(); navigation && page) navigation->pushViewController(page, true);
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
}
