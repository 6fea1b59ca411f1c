/*
 * Shows the shop account's movements as a paged list and a single movement as a page of captioned
 * lines. The list screen gives its loader a fetch function over the withdrawal service, and the
 * list binding hands the loaded records to reloadRows, which rebuilds the table model's rows.
 * Tapping a row pushes the detail screen with its own copy of the record, so the detail needs no
 * request to fill its lines. From there a button can lead on to the page of the order.
 */
#include "finance/MZIncomeViewController.h"

#include <cstdio>

#include "finance/MZFinanceTable.h"
#include "finance/MZTradeRecordController.h"
#include "finance/MZWithDrawService.h"
#include "finance/MZWithDrawalCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "service/MZDateParser.h"

namespace {

// Turns cents into yuan with two decimals and no currency sign: 1234 gives "12.34" and -5 gives
// "-0.05". The 40 characters hold the longest 64-bit amount.
std::string yuan(std::int64_t cents) {
  char text[40];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100);
  return text;
}

// An empty text counts as missing, so "" also shows the fallback.
std::string orElse(const std::optional<std::string>& text, const char* fallback) {
  return text && !text->empty() ? *text : fallback;
}

}  // namespace

void MZIncomeViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("收支明细");
  MZFinanceTable::emptyBackTitle(*this);
  tableView = MZFinanceTable::make(*this);
  tableView->setBackgroundColor(platform::Color::whiteColor());
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // reloadRows writes into the front section, so this one must exist before the list loads.
  model_->sectionModelArray.push_back(PLSTableViewSectionModel::make(0, 0));

  // With ten a page, a first page of 10 asks for more and one of 9 ends the list. From page 2 on,
  // even 3 records lead to another request and only 0 ends it.
  Loader::Source source;
  source.pageSize = kPageSize;
  // A full first page opens loading more; after that only an empty page ends the list.
  source.hasMoreAfter = [](std::size_t page, std::size_t count) { return page <= 1 ? count >= kPageSize : count > 0; };
  source.fetch = [](const MZListRequest& request, platform::Completion<Loader::Reply> done) {
    MZWithDrawService::getPaymentListWithPage(
        static_cast<std::int64_t>(request.page), static_cast<std::int64_t>(request.pageSize),
        {[done](platform::Result<MZWithDrawService::Page<MZPaymentInfoModel>> page) {
           if (!page) return done(page.error());
           // Only the records go on; the page's total count is dropped, as the end of the list is
           // judged by the number of records received.
           done(std::move(page->records));
         },
         "income statement"});
  };
  list_ = List::bind(std::static_pointer_cast<MZIncomeViewController>(shared_from_this()), tableView, std::move(source),
                     &MZIncomeViewController::reloadRows, MZListLook().empty("收支明细", "没有任何").error("服务器请求错误"));
  list_->load();
}

// Replaces all rows, so after the call the section holds exactly `records`. Each row's closures
// copy their record and do not depend on the vector afterwards.
void MZIncomeViewController::reloadRows(const std::vector<MZPaymentInfoModel>& records) {
  auto& rows = model_->sectionModelArray.front()->cellModelArray;
  rows.clear();
  std::weak_ptr<MZIncomeViewController> weak = std::static_pointer_cast<MZIncomeViewController>(shared_from_this());
  for (const auto& record : records) {
    auto row = PLSTableViewCellModel::make(MZWithDrawalCell::kHeight, [record] {
      auto cell = MZWithDrawalCell::make();
      cell->setWithDrawalIncome(record);
      return cell;
    });
    row->selectionBlock = [weak, record](platform::IndexPath indexPath, platform::TableView& table) {
      // Deselecting comes before the checks, so the row loses its highlight even when no detail
      // can be pushed.
      table.deselectRow(indexPath, true);
      auto self = weak.lock();
      if (!self || !self->navigationController()) return;
      auto detail = std::make_shared<MZPaymentInfoViewController>();
      detail->paymentInfo = record;
      self->navigationController()->pushViewController(detail, true);
    };
    rows.push_back(std::move(row));
  }
}

// Only an in_out of 1 is income and green; any other value, or none, is red. viewDidLoad makes the
// same test for the caption, and the two must agree.
platform::Color MZPaymentInfoViewController::incomeColor(const MZPaymentInfoModel& info) {
  return info.in_out.value_or(0) == 1 ? platform::Color::rgb(0.267, 0.733, 0) : platform::Color::rgb(1.0, 0.314, 0.314);
}

void MZPaymentInfoViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("收支详情");
  MZFinanceTable::emptyBackTitle(*this);
  view()->setBackgroundColor(platform::Color::whiteColor());
  // The lines lie in a scroll view, the view's first, so they start below the translucent bar as
  // a list does; laid straight on the view, the first two lay under it.
  auto root = std::make_shared<platform::ScrollView>(view()->bounds());
  root->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->insertSubview(root, 0);
  const double width = root->bounds().width();
  const bool income = paymentInfo.in_out.value_or(0) == 1;
  double y = 15;
  // Adds one caption and value pair, stores the value label in the member passed by reference and
  // moves y down by 32. The value starts at 105 and is width - 120 wide, which leaves 15 free on
  // the right: at a width of 375 it ends at 360.
  auto line = [&](const std::string& caption, std::shared_ptr<platform::Label>& value, const std::string& text) {
    auto title = std::make_shared<platform::Label>(platform::Rect(15, y, 90, 24));
    title->setText(caption);
    value = std::make_shared<platform::Label>(platform::Rect(105, y, width - 120, 24));
    value->setText(text);
    root->addSubview(title);
    root->addSubview(value);
    y += 32;
  };
  line("流水号", idLb, paymentInfo.water_number.value_or(""));
  line("时间", timeLb,
       MZDateParser::sharedInstance().getRelevantDateString(static_cast<std::int64_t>(paymentInfo.created_time.value_or(0)), false));
  line("类型", kindLb, paymentInfo.change_type_name.value_or(""));
  line("对方", otherLb, orElse(paymentInfo.from_to, "-"));
  line("订单号", orderIdLb, orElse(paymentInfo.order_no, "无"));
  line(income ? "收入金额" : "支出金额", incomeLb, yuan(paymentInfo.moneyCents()));
  incomeTypeLB = std::make_shared<platform::Label>();
  incomeTypeLB->setText(income ? "收入金额" : "支出金额");
  // The label exists only once line() has made it, so the colour has to be set after that call.
  incomeLb->setTextColor(incomeColor(paymentInfo));
  line("余额", balanceLb, yuan(paymentInfo.balanceCents()));
  line("支付方式", payTypeLabel, paymentInfo.channel_name.value_or(""));
  lookDetailBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, y + 10, width - 30, 40));
  lookDetailBtn->setTitle(std::string("查看订单详情"));
  lookDetailBtn->setBackgroundColor(MZFinanceTable::kRed);
  lookDetailBtn->layer().setCornerRadius(2);
  // A hidden button keeps its room: the content height below counts it either way.
  lookDetailBtn->setHidden(!paymentInfo.url || paymentInfo.url->empty());
  // The weak pointer is of the base type because weak_from_this comes from there, hence the cast
  // in the action. Casting an expired one gives null.
  std::weak_ptr<ViewController> weak = weak_from_this();
  lookDetailBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto me = std::static_pointer_cast<MZPaymentInfoViewController>(weak.lock())) me->lookDetailAction();
  });
  root->addSubview(lookDetailBtn);
  // Eight lines from 15 in steps of 32 leave y at 271. The button then spans 281 to 321 and the
  // content ends at 331, 10 below it.
  root->setContentSize({width, y + 60});
  updateScrollViewInsets();
}

// Reads the order number back from its label, so viewDidLoad must have run. When no page is made,
// nothing is pushed.
void MZPaymentInfoViewController::lookDetailAction() {
  auto page = MZTradeDetailController::makeOrderPage(orderIdLb->text());
  if (!page) return;
  if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}
