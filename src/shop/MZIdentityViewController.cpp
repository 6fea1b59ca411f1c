/*
 * Loads the bundled identity kinds and shows them as a table of one section with a tick at the
 * current kind. Loading the view builds the table and its model, then hands the list to showKinds,
 * which makes one row model per kind. The row blocks hold a weak pointer to the screen and the
 * row's index, and read identityList again when they run. A touch goes to pick, which moves the
 * tick on the existing cells, stores the number of the kind, calls finishBlock and pops the
 * screen.
 */
#include "shop/MZIdentityViewController.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "ui/PLSTableViewModel.h"

std::vector<MZIdentityModel> MZIdentityModel::bundledList() {
  const auto path = platform::Bundle::resourcePath(std::string(kResourceName) + ".json");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    platform::logError("cannot read " + path.string());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return listFromText(text.str());
}

void MZIdentityViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZIdentityViewController>(); });
}

void MZIdentityViewController::viewDidLoad() {
  setTitle("证件类型");
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  model_ = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(model_);
  tableView->setDelegate(model_);
  showKinds(MZIdentityModel::bundledList());
}

// Replaces the list and the rows together, because the row blocks index into identityList. It uses
// tableView and model_, so viewDidLoad has to have made them first.
void MZIdentityViewController::showKinds(std::vector<MZIdentityModel> kinds) {
  identityList = std::move(kinds);
  std::weak_ptr<MZIdentityViewController> weak =
      std::static_pointer_cast<MZIdentityViewController>(shared_from_this());
  const double width = view()->bounds().width();
  std::vector<std::shared_ptr<PLSTableViewCellModel>> rows;
  for (std::size_t i = 0; i < identityList.size(); ++i) {
    auto r = std::make_shared<PLSTableViewCellModel>();
    r->height = kRowHeight;
    r->renderBlock = [weak, width, i](platform::IndexPath, platform::TableView&) {
      auto self = weak.lock();
      auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "identityCell");
      cell->setFrame(platform::Rect(0, 0, width, kRowHeight));
      // A block that outlives the screen, or a longer former list, gives the bare cell instead of
      // reading past the end.
      if (!self || i >= self->identityList.size()) return cell;
      const auto& kind = self->identityList[i];
      // The tick is drawn only on the chosen kind, as the mark's highlighted picture.
      auto picture = platform::ImageCodec::named("type_check");
      // The normal image is null and the picture sits in the highlighted slot, so setHighlighted
      // alone shows or hides the tick.
      auto mark = std::make_shared<platform::ImageView>(nullptr, picture ? *picture : nullptr);
      mark->setFrame(platform::Rect(15, 11, 22, 22));
      mark->setTag(kMarkTag);
      mark->setHighlighted(kind.nid == self->selectedIdentity);
      cell->contentView()->addSubview(mark);
      auto name = std::make_shared<platform::Label>();
      // 62 is the 47 to the left of the name plus 15 at its right: in a view 320 wide the label is
      // 258 wide.
      name->setFrame(platform::Rect(47, 0, width - 62, kRowHeight));
      name->setText(kind.name);
      name->setTag(kNameTag);
      cell->contentView()->addSubview(name);
      return cell;
    };
    r->selectionBlock = [weak, i](platform::IndexPath path, platform::TableView& table) {
      table.deselectRow(path, false);
      if (auto self = weak.lock()) self->pick(i);
    };
    rows.push_back(std::move(r));
  }
  auto section = std::make_shared<PLSTableViewSectionModel>();
  section->cellModelArray = std::move(rows);
  model_->sectionModelArray = {section};
  tableView->reloadData();
}

void MZIdentityViewController::pick(std::size_t row) {
  if (row >= identityList.size()) return;
  // A row that has no cell at the moment gives null and needs no change here: its renderBlock sets
  // the tick from selectedIdentity when it next runs.
  auto markOf = [table = tableView](std::size_t i) -> std::shared_ptr<platform::ImageView> {
    auto cell = table ? table->cellForRow(platform::IndexPath::forRow(static_cast<long>(i), 0)) : nullptr;
    return cell ? std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(kMarkTag)) : nullptr;
  };
  if (auto mark = markOf(row)) mark->setHighlighted(true);
  // selectedIdentity still holds the former number in this loop, so the loop has to run before the
  // assignment below.
  for (std::size_t i = 0; i < identityList.size(); ++i) {
    if (identityList[i].nid != selectedIdentity) continue;
    // The picked row keeps its mark when it was the current one.
    if (i != row) {
      if (auto mark = markOf(i)) mark->setHighlighted(false);
    }
    break;
  }
  // The copy stays valid even if finishBlock replaces identityList.
  const MZIdentityModel kind = identityList[row];
  selectedIdentity = kind.nid;
  if (finishBlock) finishBlock(kind);
  if (auto nav = navigationController()) nav->popViewController(true);
}
