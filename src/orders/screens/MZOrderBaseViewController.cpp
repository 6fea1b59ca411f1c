/*
 * Gives trade list screens their table, their pull to refresh and the rows of each trade.
 * viewDidLoad sets up the table and its view model, which must exist before reloadTableview is
 * called. A derived screen puts its trades in orderlistArray and calls reloadTableview, which
 * turns each non-null trade into one section: buyer, goods, totals and buttons. Taps on goods and
 * totals open the detail page, while the buyer and the buttons go through MZOrderActionTool. The
 * row blocks share the trade objects with the list.
 */
#include "orders/screens/MZOrderBaseViewController.h"

#include <cstdlib>

#include "goods/MZGoodsLook.h"
#include "orders/MZOrderLook.h"
#include "orders/screens/MZOrderActionTool.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZTradeCells.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"

namespace {

using platform::IndexPath;
using platform::TableView;

// Only the height is set here. A row that gets no selectionBlock afterwards, such as the buyer and
// button rows, reacts through the controls in its cell.
std::shared_ptr<PLSTableViewCellModel> row(double height) {
  auto r = std::make_shared<PLSTableViewCellModel>();
  r->height = height;
  return r;
}

// Text that does not start with a number also reads as 0, so "", "0.00" and "abc" all count as
// zero while "5.00" does not.
bool zeroAmount(const std::string& text) { return text.empty() || std::strtod(text.c_str(), nullptr) == 0; }

}  // namespace

void MZOrderBaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Lets a derived screen tell its first appearance, when loading has just been started, from a
  // later return that should refresh.
  isFirstLoad = true;
  const double width = platform::Screen::main().bounds().width();
  // A table that is already in place is kept and just styled; one is built only when there is
  // none.
  if (!tableView) {
    tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
    view()->addSubview(tableView);
  }
  tableView->setBackgroundColor(MZGoodsLook::background());
  tableView->setSeparatorColor(MZGoodsLook::separator());
  // A grouped table leaves a gap at the top when it has no header view, and this nearly flat one
  // takes its place.
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.001)));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  if (auto nav = navigationController()) nav->view()->setBackgroundColor(platform::Color::rgb255(240, 240, 240));
  tableViewModel = std::make_shared<MZOrderTableViewModel>();
  // One object answers for both the rows and the taps, so reloadTableview has just its section
  // list to replace.
  tableView->setDataSource(tableViewModel);
  tableView->setDelegate(tableViewModel);
  initRefresh();
}

void MZOrderBaseViewController::initRefresh() {
  refreshControl = std::make_shared<platform::RefreshControl>();
  refreshControl->setTintColor(platform::Color::rgb255(80, 80, 80));
  // The screen holds the control and the control holds the action, so a strong capture would be a
  // cycle. shared_from_this also requires that a shared_ptr already owns the screen, which rules
  // out calling this from a constructor.
  std::weak_ptr<MZOrderBaseViewController> weak = std::static_pointer_cast<MZOrderBaseViewController>(shared_from_this());
  refreshControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->refreshAction();
  });
  tableView->setRefreshControl(refreshControl);
}

// Refunds take the place of the payment method: a feedback_num of 2 gives "有2笔退款", and 0 gives
// buy_way_str.
std::string MZOrderBaseViewController::payText(const MZOrderModel& trade) {
  if (trade.feedback_num >= 1) return "有" + std::to_string(trade.feedback_num) + "笔退款";
  return trade.buy_way_str;
}

// Three pieces with payment "25.00" and post_fee "5.00" read "共3件,合计：¥25.00 (含运费¥5.00)". With a
// post_fee of "0.00" the last part becomes "(免运费)".
platform::AttributedText MZOrderBaseViewController::totalsText(const MZOrderModel& trade) {
  const std::string freight = zeroAmount(trade.post_fee) ? "(免运费)" : "(含运费¥" + trade.post_fee + ")";
  return {
      {"共" + std::to_string(trade.num) + "件,合计：", std::nullopt, std::nullopt},
      {"¥" + trade.payment, platform::Font::boldSystem(12), std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {freight, std::nullopt, platform::Color::rgb255(153, 153, 153)},
  };
}

// Each trade is moved into an object of its own, in the same order. Rows and the detail page then
// point to that one object, so a change made on another screen shows when the rows are rebuilt.
std::vector<std::shared_ptr<MZOrderModel>> MZOrderBaseViewController::shared(std::vector<MZOrderModel> trades) {
  std::vector<std::shared_ptr<MZOrderModel>> out;
  out.reserve(trades.size());
  for (auto& trade : trades) out.push_back(std::make_shared<MZOrderModel>(std::move(trade)));
  return out;
}

std::vector<std::shared_ptr<PLSTableViewSectionModel>> MZOrderBaseViewController::getSectionViewModelsWithData(
    const std::vector<std::shared_ptr<MZOrderModel>>& trades) {
  std::vector<std::shared_ptr<PLSTableViewSectionModel>> sections;
  // The blocks end up in the view model, which the screen owns, so they hold the screen weakly and
  // do nothing with it once it is gone.
  std::weak_ptr<MZOrderBaseViewController> weak = std::static_pointer_cast<MZOrderBaseViewController>(shared_from_this());
  const double width = platform::Screen::main().bounds().width();
  for (const auto& trade : trades) {
    // Skipping a null trade can shift section numbers against the input list, which is why the
    // blocks below capture the trade itself and not its index.
    if (!trade) continue;
    auto section = std::make_shared<PLSTableViewSectionModel>();
    section->headerHeight = 0;
    section->footerHeight = 0;
    // The row is deselected first, so it does not stay highlighted when the user comes back from
    // the detail page.
    auto openDetail = [weak, trade](IndexPath path, TableView& table) {
      table.deselectRow(path, true);
      if (auto self = weak.lock()) self->openDetail(trade);
    };

    auto head = row(kHeadHeight);
    head->renderBlock = [weak, trade](IndexPath, TableView&) {
      auto cell = std::make_shared<MZTradeUserCell>();
      cell->setViewsByOrderModel(*trade);
      cell->jumpToProfileBlock = [weak, trade](platform::View&) {
        if (auto self = weak.lock()) MZOrderActionTool::orderActionfrom(*self, kOrderCellActionGoToNativeFANSPROFILE, trade);
      };
      return cell;
    };
    section->cellModelArray.push_back(head);

    // Goods beyond kShownGoods get no row. A trade without items still has its buyer, totals and
    // button rows, three in all.
    for (std::size_t i = 0; i < trade->orders.size() && i < kShownGoods; ++i) {
      auto goods = row(kGoodsHeight);
      // The item is copied when the section is built, unlike the trade in the other rows. A
      // changed item therefore shows after reloadTableview, not after a plain reload of the table.
      goods->renderBlock = [item = trade->orders[i], width](IndexPath, TableView&) {
        auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "tradeCell");
        cell->setFrame(platform::Rect(0, 0, width, kGoodsHeight));
        auto picture = std::make_shared<platform::ImageView>();
        picture->setFrame(platform::Rect(10, 8, 40, 40));
        picture->setTag(11);
        picture->setImageWithURL(item.pic_thumb_path, MZColorManager::imageForDefaultImage());
        auto title = MZOrderLook::label(platform::Rect(60, 8, width - 70, 20), item.title, 14, MZGoodsLook::darkText());
        title->setTag(12);
        auto sku = MZOrderLook::label(platform::Rect(60, 30, width - 70, 18), item.sku_properties_name, 12,
                                      MZGoodsLook::greyText());
        sku->setTag(13);
        // The vector names the base type because the picture and the labels have different types,
        // which a bare braced list could not combine.
        for (const std::shared_ptr<platform::View>& v : std::vector<std::shared_ptr<platform::View>>{picture, title, sku})
          cell->contentView()->addSubview(v);
        cell->setSeparatorInset({0, 10, 0, 0});
        return cell;
      };
      goods->selectionBlock = openDetail;
      section->cellModelArray.push_back(goods);
    }

    auto totals = row(kTotalsHeight);
    totals->renderBlock = [trade, width](IndexPath, TableView&) {
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "tradeDetailCell");
      cell->setFrame(platform::Rect(0, 0, width, kTotalsHeight));
      auto pay = MZOrderLook::label(platform::Rect(10, 0, 100, kTotalsHeight), payText(*trade), 12, MZGoodsLook::greyText());
      pay->setTag(12);
      // The sum begins where the payment label ends, at 110, and stops 10 short of the right edge:
      // on a width of 375 it is 255 wide and ends at 365.
      auto sum = MZOrderLook::label(platform::Rect(110, 0, width - 120, kTotalsHeight), "", 12, MZGoodsLook::darkText());
      sum->setTextAlignment(platform::TextAlignment::Right);
      sum->setAttributedText(totalsText(*trade));
      sum->setTag(11);
      cell->contentView()->addSubview(pay);
      cell->contentView()->addSubview(sum);
      // The line under the totals runs the full width.
      cell->setSeparatorInset({0, 0, 0, 0});
      cell->setLayoutMargins({0, 0, 0, 0});
      return cell;
    };
    totals->selectionBlock = openDetail;
    section->cellModelArray.push_back(totals);

    auto actions = row(kActionsHeight);
    actions->renderBlock = [weak, trade](IndexPath, TableView&) {
      auto cell = std::make_shared<MZTradeActionCell>();
      cell->setButtonsByModel(*trade);
      // The button's tag is its position in the trade's button_list, which buttonTapped looks up
      // again at the time of the tap.
      cell->buttonAction = [weak, trade](platform::Button& button) {
        if (auto self = weak.lock()) self->buttonTapped(trade, button.tag());
      };
      return cell;
    };
    section->cellModelArray.push_back(actions);
    sections.push_back(section);
  }
  return sections;
}

void MZOrderBaseViewController::buttonTapped(const std::shared_ptr<MZOrderModel>& trade, long index) {
  // The tag is checked against the list as it is now; with two buttons, tag 2 is ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= trade->button_list.size()) return;
  const auto button = trade->button_list[static_cast<std::size_t>(index)];
  const auto kind = button.getToolType();
  if (!kind) return;
  // orderActionfrom looks for the button row under the alert and web kinds and for the trade under
  // its own kinds, so the object has to match the kind. An unknown kind is sent with the trade and
  // opens nothing.
  const bool rowKind = *kind == kMarketActionAlert || *kind == kMarketActionGoToWebViewWEB;
  MZOrderActionTool::Object object;
  if (rowKind) {
    object = button;
  } else {
    object = trade;
  }
  MZOrderActionTool::orderActionfrom(*this, *kind, object);
}

void MZOrderBaseViewController::openDetail(const std::shared_ptr<MZOrderModel>& trade) {
  auto page = MZOrderDetailWebController::webViewWithUrl(MZURLHelper::orderDetailsURLWithId(trade->tid), true);
  if (!page) return;
  // The page receives the list's own trade object before it is pushed, so both work on the same
  // one.
  page->setOrderModel(trade);
  if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MZOrderBaseViewController::reloadTableview() {
  // The sections are replaced before the table is told to reload, because the table reads them
  // through the view model.
  tableViewModel->sectionModelArray = getSectionViewModelsWithData(orderlistArray);
  tableView->reloadData();
}

void MZOrderBaseViewController::checkEmpty() {
  // This looks at orderlistArray, so it belongs after the trades are stored; reloadTableview does
  // not call it.
  if (!orderlistArray.empty()) return MZViewControllerLoader::removeEmptyIndicatorFromView(tableView);
  MZViewControllerLoader::addEmptyIndicatorIn(tableView, "订单哦～", "没有任何");
}
