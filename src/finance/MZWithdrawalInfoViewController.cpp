/*
 * Shows one withdrawal as a table of titled values, with a second section for the failure reason.
 * The rows are built before any data is there, because filling writes into labels that building
 * has assigned to the members. The record is either set by the caller or fetched by its serial
 * number, and both ways end in the same fill step. Turning a district code into words is separate
 * and static: it tries the local address lookup first and asks the address service only when that
 * finds nothing.
 */
#include "finance/MZWithdrawalInfoViewController.h"

#include "finance/MZFinanceTable.h"
#include "finance/MZMoney.h"
#include "finance/MZWithdrawVarloService.h"
#include "finance/MZWithdrawalTexts.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZDateParser.h"
#include "service/MZErrorToast.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZAddressService.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using platform::Color;

// Pairs a title with a pointer to the controller member that is to hold the value label, so one
// loop can build the cells and assign the members.
struct Row {
  const char* title;
  std::shared_ptr<platform::Label> MZWithdrawalInfoViewController::*label;
};

// The order here is the order on screen. fill() writes to every label named here without a null
// check, so an entry taken out must lose its line in fill() as well.
const Row kRows[] = {
    {"流水号", &MZWithdrawalInfoViewController::waterNOLb},
    {"申请时间", &MZWithdrawalInfoViewController::timeLb},
    {"申请人", &MZWithdrawalInfoViewController::applicantsLb},
    {"联系电话", &MZWithdrawalInfoViewController::phoneNumLb},
    {"收款账户", &MZWithdrawalInfoViewController::accountLb},
    {"开户银行", &MZWithdrawalInfoViewController::bankInfoLabel},
    {"开户地区", &MZWithdrawalInfoViewController::bankAddressLabel},
    {"提现金额", &MZWithdrawalInfoViewController::amountLb},
    {"费率", &MZWithdrawalInfoViewController::rateLb},
    {"手续费", &MZWithdrawalInfoViewController::feeLb},
    {"实际到账", &MZWithdrawalInfoViewController::realAmountLb},
    {"状态", &MZWithdrawalInfoViewController::stateLb},
};

}  // namespace

// The cast turns down a registered screen of another type. In that case, or when the registry has
// none, a plain instance is made, so the result is never null.
std::shared_ptr<MZWithdrawalInfoViewController> MZWithdrawalInfoViewController::make() {
  if (auto made = platform::ScreenRegistry::shared().instantiate(kStoryboard, kIdentifier)) {
    if (auto screen = std::dynamic_pointer_cast<MZWithdrawalInfoViewController>(*made)) return screen;
  }
  return std::make_shared<MZWithdrawalInfoViewController>();
}

void MZWithdrawalInfoViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("提现详情");
  tableView = MZFinanceTable::make(*this, platform::TableViewStyle::Grouped);
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  // Needs tableView, which it reloads at its end, and has to run before fill(), which writes to
  // the labels it assigns.
  buildRows();
  // A record already in hand wins over water_no. With neither set, the titles stay on screen
  // without values and nothing is requested.
  if (withdrawalInfo) return fill();
  if (!water_no) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // The pending request holds the screen weakly, so it does not keep a closed screen alive.
  std::weak_ptr<MZWithdrawalInfoViewController> weak =
      std::static_pointer_cast<MZWithdrawalInfoViewController>(shared_from_this());
  MZWithdrawVarloService::getWithDrawDetailWithWaterNo(
      *water_no, {[weak](platform::Result<MZWithdrawInfoModel> detail) {
                    // Comes before the check on self, so the loading view also goes away when the
                    // screen was closed in the meantime.
                    MZViewControllerLoader::dismiss();
                    auto self = weak.lock();
                    if (!self) return;
                    if (!detail) return MZErrorToast::show(detail.error());
                    // Has to be stored first, since fill() reads withdrawalInfo without checking
                    // it.
                    self->withdrawalInfo = std::move(detail).value();
                    self->fill();
                  },
                  "withdrawal detail"});
}

// Each cell is created once, and its row model returns that same cell on every call. The label
// members therefore stay the ones on screen; a cell created inside the closure would leave fill()
// writing to labels nobody sees.
void MZWithdrawalInfoViewController::buildRows() {
  auto values = PLSTableViewSectionModel::make(0.1, 10);
  for (const auto& row : kRows) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1, "");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    cell->textLabel()->setText(row.title);
    this->*row.label = cell->detailTextLabel();
    values->cellModelArray.push_back(PLSTableViewCellModel::make(44, [cell] { return cell; }));
  }
  auto failure = PLSTableViewSectionModel::make(0.1, 0.1);
  auto reasonCell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Subtitle, "");
  reasonCell->setSelectionStyle(platform::CellSelectionStyle::None);
  reasonCell->textLabel()->setText("失败原因");
  failureInfoLabel = reasonCell->detailTextLabel();
  // Stands as the reason unless the record brings a text of its own.
  failureInfoLabel->setText("请联系客服了解原因");
  failureInfoLabel->setNumberOfLines(0);
  failureInfoV = reasonCell;
  failureInfoV->setHidden(true);
  failureRow_ = PLSTableViewCellModel::make(66, [reasonCell] { return reasonCell; });
  failureSection_ = failure;
  // The failure section is in the table from the start but has no rows; fill() puts failureRow_
  // into it when needed.
  model_->sectionModelArray = {values, failure};
  tableView->reloadData();
}

// Requires withdrawalInfo to be set and buildRows() to have run. Missing text fields become empty
// strings, and a missing branch name reads "无".
void MZWithdrawalInfoViewController::fill() {
  const auto& info = *withdrawalInfo;
  waterNOLb->setText(info.water_no.value_or(""));
  timeLb->setText(MZDateParser::sharedInstance().getRelevantDateString(
      static_cast<std::int64_t>(info.create_time.value_or(0)), false));
  applicantsLb->setText(info.admin_name.value_or(""));
  accountLb->setText(info.receive_account.value_or(""));
  phoneNumLb->setText(info.admin_mobile.value_or(""));
  const std::string branch = info.receive_branch_name.value_or("");
  bankInfoLabel->setText(branch.empty() ? "无" : branch);
  // The region may arrive after a service call, so the callback holds the label weakly and does
  // nothing once it is gone.
  std::weak_ptr<platform::Label> address = bankAddressLabel;
  regionText(info.receive_region_id.value_or(nullptr), [address](const std::string& text) {
    auto label = address.lock();
    if (!label) return;
    label->setText(text);
    // A region the service names later comes after its row was laid out for an empty text: the
    // row measures its words again, or they stay cut to nothing at the right edge.
    for (auto view = label->superview(); view; view = view->superview()) {
      if (auto row = std::dynamic_pointer_cast<platform::TableViewCell>(view)) return row->setNeedsLayout();
    }
  });
  amountLb->setText("￥" + MZMoney::yuanText(info.applyCents()));
  rateLb->setText("0%");
  feeLb->setText("￥" + MZMoney::yuanText(info.feeCents()));
  realAmountLb->setText("￥" + MZMoney::yuanText(info.receiveCents()));
  const std::string state = MZWithdrawalTexts::stateText(info.state);
  stateLb->setText(state);
  // The colour follows the text, so these literals must match stateText() exactly: state 2 gives
  // "提现中" and blue, state 4 "提现成功" and dark grey, state 5 the red branch.
  if (state == "提现中") {
    stateLb->setTextColor(Color::rgb255(37, 137, 219));
  } else if (state == "提现成功") {
    stateLb->setTextColor(Color::rgb255(34, 34, 34));
  } else {
    const Color red = Color::rgb255(235, 79, 56);
    // Both steps are needed to show the reason: the cell was built hidden, and its section was
    // left without rows.
    failureInfoV->setHidden(false);
    failureSection_->cellModelArray = {failureRow_};
    stateLb->setTextColor(red);
    failureInfo = info.failed_info;
    if (failureInfo) {
      failureInfoLabel->setTextColor(red);
      failureInfoLabel->setText(MZWithdrawalTexts::strippedFailureReason(*failureInfo));
    }
  }
  // Makes the table pick up the row that may just have been added to the failure section.
  tableView->reloadData();
}

void MZWithdrawalInfoViewController::regionText(const nlohmann::json& code, std::function<void(const std::string&)> show) {
  const auto ids = MZWithdrawalTexts::regionIds(code);
  if (!ids) return show("无");
  // The callback below captures this by reference and it is read right after the call, so the code
  // relies on the lookup answering before it returns.
  bool found = false;
  MZAddressPicker::fetchAddressWithProvinceId(ids->province, ids->city, ids->district,
                                              [&](bool ok, const Province* p, const City* c, const Block* b) {
                                                if (!ok) return;
                                                found = true;
                                                show(p->name.value_or("") + " " + c->name.value_or("") + " " +
                                                     b->name.value_or(""));
                                              });
  if (found) return;
  // Puts an empty text in place while the service is asked; the callback then calls show a second
  // time.
  show("");
  // A string code is sent as it stands, a numeric one as its decimal digits. For 440305 the
  // service gets "440305" along with the city id "440300".
  const std::string codeText = code.is_string() ? code.get<std::string>() : std::to_string(ids->district);
  MZAddressService::getBlockInfoWithId(
      codeText, std::to_string(ids->city),
      {[show, codeText](platform::Result<Province> province) {
         // front() on an empty vector is undefined, so the cities and then the blocks are checked
         // before either is read.
         if (!province || province->cities.empty() || province->cities.front().blocks.empty()) {
           return show("地区" + codeText);
         }
         const auto& city = province->cities.front();
         show(province->name.value_or("") + " " + city.name.value_or("") + " " + city.blocks.front().name.value_or(""));
         // Reached only when the local lookup missed a code that the service knew; the text is
         // shown before this call starts.
         MZAddressPicker::fetchAllAddressAndWriteToFile();
       },
       "district lookup"});
}
