/*
 * Shows one seller in two tables: the first reads the seller's facts once and draws them through
 * blocks in a view model, the second lists levels through a list binding and sends the tapped one
 * to the service. Both need sellerMzvId set before the view loads, since viewDidLoad starts the
 * request and an id of 0 sends none. Replies reach the screens through weak pointers, so a pending
 * request does not keep a closed screen alive.
 */
#include "customers/screens/MZDistributorScreens.h"

#include <cstdio>
#include <cstdlib>

#include "customers/MZDistributorService.h"
#include "customers/screens/MZContactCells.h"
#include "platform/foundation/DateFormat.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

constexpr const char* kNone = "暂无";

}  // namespace

// Text that does not start with a number parses as 0 and so gives the same placeholder as empty
// text. "1400000000" becomes "2014-05-14 00:53:20".
std::string MZDistributorGeneralController::dateText(const std::string& seconds) {
  if (seconds.empty()) return kNone;
  const double value = std::strtod(seconds.c_str(), nullptr);
  // Written as a negated comparison so that NaN, which strtod accepts as text, is turned away
  // along with zero and negatives.
  if (!(value > 0)) return kNone;
  // Built on the first call that gets this far and then kept; if it could not be made, later calls
  // return the placeholder too.
  static const auto formatter = platform::DateFormatter::make("yyyy-MM-dd HH:mm:ss", "Asia/Shanghai");
  return formatter ? (*formatter)->formatUnixSeconds(value) : kNone;
}

// 1250 gives "12.50". Only an exact zero takes the short form: 0.4 cents is still formatted and
// gives "0.00".
std::string MZDistributorGeneralController::averageText(float cents) {
  if (cents == 0) return "0";
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(cents / 100));
  return text;
}

void MZDistributorGeneralController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  generalInfoTableView = std::make_shared<platform::TableView>(view()->bounds());
  MZContactCells::style(*generalInfoTableView);
  MZContactCells::registerInfoRows(*generalInfoTableView);
  viewModel = std::make_shared<PLSTableViewModel>();
  generalInfoTableView->setDataSource(viewModel);
  generalInfoTableView->setDelegate(viewModel);
  view()->addSubview(generalInfoTableView);
  // The sections must exist before the reload below. With no model yet, the rows draw from a
  // default one, so the table has its full shape while the request runs.
  initDataSource();
  generalInfoTableView->reloadData();
  // A model set before the view loads is shown as it is, without a request.
  if (!infoModel) load();
}

void MZDistributorGeneralController::load() {
  if (sellerMzvId == 0) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZDistributorGeneralController> weak = std::static_pointer_cast<MZDistributorGeneralController>(shared_from_this());
  MZDistributorService::getDistributorBaseInfo(
      sellerMzvId, {[weak](platform::Result<std::optional<MZDistributorInfoModel>> reply) {
                      // Dismissed before the screen is looked up, so the loading view also goes
                      // when the screen has been closed meanwhile.
                      MZViewControllerLoader::dismiss();
                      auto self = weak.lock();
                      if (!self) return;
                      // A failed request and a successful reply without a model both end here,
                      // leaving the rows as they were.
                      if (!reply || !*reply) return MZErrorToast::show(reply);
                      self->infoModel = std::move(**reply);
                      // A reload is enough: the row blocks read infoModel when they draw, so the
                      // sections need no rebuilding.
                      self->generalInfoTableView->reloadData();
                    },
                    "seller information"});
}

// Builds the sections once with blocks that fetch their values late. The screen owns the view
// model and the view model owns the blocks, so the blocks hold the screen weakly; a strong capture
// would form a cycle and neither would be freed.
void MZDistributorGeneralController::initDataSource() {
  std::weak_ptr<MZDistributorGeneralController> weak = std::static_pointer_cast<MZDistributorGeneralController>(shared_from_this());
  // Returns a copy of the current model, or a default one before the reply or after the screen is
  // gone, so the row blocks need no null check.
  auto info = [weak]() -> MZDistributorInfoModel {
    auto self = weak.lock();
    return self && self->infoModel ? *self->infoModel : MZDistributorInfoModel{};
  };
  // Makes a title and value row. The value function runs on each draw, not here, which is how a
  // later reply shows up; tags 1 and 2 must match the labels of the registered cell.
  auto row = [](const std::string& title, std::function<std::string()> value) {
    auto model = PLSTableViewCellModel::make(44);
    model->renderBlock = [title, value](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell("CommonInfoCell", indexPath);
      MZContactCells::tagged<platform::Label>(*cell, 1)->setText(title);
      MZContactCells::tagged<platform::Label>(*cell, 2)->setText(value());
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      return cell;
    };
    return model;
  };
  // Read once, so the group headers keep this width even if the view is resized later.
  const double width = view()->bounds().width();
  auto group = [width](const std::string& title) {
    auto section = PLSTableViewSectionModel::make(30, 0);
    section->headerViewRenderBlock = [title, width](long, platform::TableView&) { return MZContactCells::groupHeader(title, width); };
    return section;
  };
  viewModel->sectionModelArray.clear();
  // This group gets no header block, unlike the two made by the helper above, so it carries no
  // title.
  auto shop = PLSTableViewSectionModel::make(0, 0);
  auto logo = PLSTableViewCellModel::make(60);
  logo->renderBlock = [info](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("AvatarInfoCell", indexPath);
    MZContactCells::tagged<platform::Label>(*cell, 1)->setText("头像");
    auto picture = MZContactCells::tagged<platform::ImageView>(*cell, 2);
    const auto url = info().logo;
    if (!url.empty()) {
      picture->setImageWithURL(url, MZColorManager::imageForDefaultAvatar());
    } else {
      // Set explicitly because cells are reused: without it a row could keep the picture of an
      // earlier draw.
      picture->setImage(MZColorManager::imageForDefaultAvatar());
    }
    picture->layer().setCornerRadius(4);
    picture->layer().setBorderWidth(0.5);
    picture->layer().setBorderColor(platform::Color::white(151.0 / 255));
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    return cell;
  };
  shop->cellModelArray.push_back(logo);
  shop->cellModelArray.push_back(row("店铺名称", [info] {
    const auto name = info().team_name;
    return name.empty() ? std::string(kNone) : name;
  }));
  auto talk = group("互动信息");
  // dateText is static, so the block captures nothing but the weak model getter.
  talk->cellModelArray.push_back(row("首次分销", [info] { return dateText(info().first_buy_time); }));
  auto buying = group("购买信息");
  buying->cellModelArray.push_back(row("采购次数", [info] { return std::to_string(info().buy_cnt); }));
  buying->cellModelArray.push_back(row("采购均价", [info] { return averageText(info().average_pay); }));
  buying->cellModelArray.push_back(row("最后采购", [info] { return dateText(info().last_buy_time); }));
  // The assignment replaces the whole list, so running this method again does not double the
  // groups.
  viewModel->sectionModelArray = {shop, talk, buying};
}

void MZDistributorLevelController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->registerCell(kCell, [](const std::string& reuse) { return MZContactCells::infoRow(reuse); });
  auto self = std::static_pointer_cast<MZDistributorLevelController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Leaves list_ null and the table empty; nothing further on in this class uses list_ outside
  // this method.
  if (sellerMzvId == 0) return;
  std::weak_ptr<MZDistributorLevelController> weak = self;
  List::Source source;
  source.paged = false;
  // The id is captured by value, so the fetch can run without the screen. Each path calls done
  // exactly once, which is how the binding learns the outcome.
  source.fetch = [weak, sellerId = sellerMzvId](const MZListRequest&, platform::Completion<List::Reply> done) {
    MZDistributorService::getDistributorLevelInfo(
        sellerId, {[weak, done](platform::Result<std::optional<MZDistributorLevelListModel>> reply) {
                     if (!reply) return done(List::Reply(reply.error()));
                     // A reply without the levels object is reported as an error, which keeps it
                     // apart from a reply whose list is empty.
                     if (!*reply) return done(List::Reply(PLServiceError::replyWithoutFields("seller levels: the reply holds no levels")));
                     // Stored only if the screen still exists, while the binding gets its answer
                     // either way.
                     if (auto screen = weak.lock()) screen->levelListModel = **reply;
                     done(List::Reply((*reply)->levels));
                   },
                   "seller levels"});
  };
  // A seller always has levels, so an empty list shows nothing.
  list_ = List::bind(self, tableView, std::move(source), &MZDistributorLevelController::showLevels,
                     MZListLook().pull().error("服务器请求错误").noMore("").ownPlaceholder());
  list_->load();
}

// Swaps in the rows that the count, the cells and the taps all read; it does not reload the table
// itself.
void MZDistributorLevelController::showLevels(const std::vector<MZDistributorLevelModel>& levels) { items_ = levels; }

long MZDistributorLevelController::numberOfRows(platform::TableView&, long) { return static_cast<long>(items_.size()); }

std::shared_ptr<platform::TableViewCell> MZDistributorLevelController::cellForRow(platform::TableView& table,
                                                                                  platform::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCell, indexPath);
  // at() throws on a row outside the list instead of reading past its end.
  const auto& level = items_.at(static_cast<std::size_t>(indexPath.row));
  MZContactCells::tagged<platform::Label>(*cell, 1)->setText(level.level_name);
  MZContactCells::tagged<platform::Label>(*cell, 2)->setText(level.discount);
  // Both cases are set, or a reused cell could carry the check mark to another level.
  cell->setAccessoryType(level.is_current ? platform::CellAccessory::Checkmark : platform::CellAccessory::None);
  cell->setSelectionStyle(platform::CellSelectionStyle::Gray);
  return cell;
}

// Sends the tapped level and leaves the screen only when the service confirms it. The check mark
// is not moved here, as the screen is popped on success.
void MZDistributorLevelController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= items_.size()) return;
  const auto level = items_[static_cast<std::size_t>(indexPath.row)];
  if (sellerMzvId == 0) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZDistributorLevelController> weak = std::static_pointer_cast<MZDistributorLevelController>(shared_from_this());
  MZDistributorService::updateDistributorLevel(sellerMzvId, std::strtoll(level.level_id.c_str(), nullptr, 10),
                                               {[weak, name = level.level_name](platform::Result<bool> reply) {
                                                  MZViewControllerLoader::dismiss();
                                                  if (!reply) return MZErrorToast::show(reply.error());
                                                  // A reply of false is a refusal without an error
                                                  // object, so it gets its own text. Both failures are
                                                  // told even if the screen is gone, because the weak
                                                  // pointer is locked after them.
                                                  if (!*reply) return MZServiceEnvironment::showToast("更新失败");
                                                  auto screen = weak.lock();
                                                  if (!screen) return;
                                                  // The block runs before the pop, while this screen
                                                  // is still on the navigation stack.
                                                  if (screen->selectionBlock) screen->selectionBlock(name);
                                                  if (auto nav = screen->navigationController()) nav->popViewController(true);
                                                },
                                                "seller level change"});
}
