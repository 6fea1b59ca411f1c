/*
 * Lists the shop's tags and lets a tap add them to the voucher or take them out. loadTags gets the
 * tags from the shared option manager, reloadData copies them into dataSourceArray, and the table
 * draws its rows from that copy. The marks come from voucherModel->tagsArray, which didSelectRow
 * edits directly, so whoever shares that model sees the change without a save step. A tag saved or
 * deleted in the editor leads back to loadTags.
 */
#include "marketing/screens/MZMarketTagController.h"

#include "customers/screens/MZCreateTagController.h"
#include "marketing/MZVoucherOptionManager.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {


// A picture that can't be loaded gives null, and the row is still built.
std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

// std::stol throws when it finds no number and when the number doesn't fit a long; both become
// nullopt, and the caller compares the texts instead.
std::optional<long> asInteger(const std::string& text) {
  try {
    std::size_t used = 0;
    const long value = std::stol(text, &used);
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace


void MZMarketTagController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("标签管理");
  // isChosen and didSelectRow use the model without a null check, so a screen opened without a
  // voucher gets an empty one here.
  if (!voucherModel) voucherModel = std::make_shared<MZVoucherModel>();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZMarketTagController>(shared_from_this());
  // The screen owns the button and the button owns its block, so a strong capture would keep the
  // screen alive.
  std::weak_ptr<MZMarketTagController> weak = self;
  auto add = std::make_shared<platform::BarButtonItem>(platform::BarButtonItem::SystemItem::Add,
                                                       [weak](platform::BarButtonItem&) {
                                                         if (auto screen = weak.lock()) screen->createTag();
                                                       });
  navigationItem().setRightBarButtonItem(add);
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  // Comes last because reloadData needs the table made above.
  loadTags();
}

void MZMarketTagController::createTag() {
  auto made = platform::ScreenRegistry::shared().instantiate(kEditorStoryboard, kEditorIdentifier);
  auto navigation = navigationController();
  // Pushing needs both the editor and a navigation controller; without either the tap leaves only
  // a warning in the log.
  if (!made || !navigation) {
    platform::logWarning("voucher tags: no customer tag editor to open");
    return;
  }
  std::weak_ptr<MZMarketTagController> weak = std::static_pointer_cast<MZMarketTagController>(shared_from_this());
  // A new tag: both the editor's save and its delete reload the chooser's list.
  if (auto* editor = dynamic_cast<MZCreateTagController*>(made->get())) {
    auto reload = [weak] {
      if (auto screen = weak.lock()) screen->loadTags();
    };
    editor->setCurrTag(nullptr);
    editor->setBackReloadBlock(reload);
    editor->setDeleteBlock(reload);
  }
  navigation->pushViewController(*made, true);
}

// Draws the list twice: at once with what getData returns, and again with the manager's
// optionModel when the callback reports success. After a failure the first list stays on screen
// under the message.
void MZMarketTagController::loadTags() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::weak_ptr<MZMarketTagController> weak = std::static_pointer_cast<MZMarketTagController>(shared_from_this());
  reloadData(MZVoucherOptionManager::sharedInstance().getData({[weak](const platform::Result<void>& took) {
    auto screen = weak.lock();
    if (!screen) return;
    MZViewControllerLoader::dismissInView(screen->view());
    platform::Application::shared().setNetworkActivityIndicatorVisible(false);
    if (!took) {
      MZNotificationManager::showNotificationwith("服务器请求错误");
      return;
    }
    screen->reloadData(MZVoucherOptionManager::sharedInstance().optionModel());
  }, "voucher tags"}));
}

// A null model counts as an empty list. The tags are copied, so the rows stay in step with
// numberOfRows even if the manager changes its own model later. The array must be replaced before
// the table reloads, because the table reads it.
void MZMarketTagController::reloadData(const std::shared_ptr<MZVoucherOptionModel>& options) {
  dataSourceArray = options ? options->tags : std::vector<MZVoucherOptionItem>();
  tableView->reloadData();
  if (dataSourceArray.empty())
    MZViewControllerLoader::addEmptyIndicatorIn(view(), "", "");
  else
    MZViewControllerLoader::removeEmptyIndicatorFromView(view());
}

bool MZMarketTagController::isChosen(const MZVoucherOptionItem& tag) const {
  for (const auto& held : voucherModel->tagsArray)
    if (held.value == tag.value) return true;
  return false;
}

std::shared_ptr<platform::TableViewCell> MZMarketTagController::cellForRow(platform::TableView& table,
                                                                           platform::IndexPath indexPath) {
  const auto& tag = dataSourceArray.at(static_cast<std::size_t>(indexPath.row));
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "customerTagCell");
  cell->setFrame(platform::Rect(0, 0, table.bounds().width(), 44));
  auto name = std::make_shared<platform::Label>(platform::Rect(15, 0, table.bounds().width() - 70, 44));
  name->setTag(kNameTag);
  name->setText(tag.text);
  cell->contentView()->addSubview(name);
  // The two pictures are the plain and the highlighted state, so choosing a tag just switches the
  // highlight.
  auto mark = std::make_shared<platform::ImageView>(picture("list_edit_unselect"), picture("list_edit_selected"));
  mark->setFrame(platform::Rect(table.bounds().width() - 40, 11, 22, 22));
  // didSelectRow finds the mark again by this tag.
  mark->setTag(kMarkTag);
  mark->setHighlighted(isChosen(tag));
  cell->contentView()->addSubview(mark);
  return cell;
}

// Turns the tapped tag on or off: the first match in the voucher is removed, and if there is none
// the tag is added at the end.
void MZMarketTagController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  const auto& tag = dataSourceArray.at(static_cast<std::size_t>(indexPath.row));
  auto& tags = voucherModel->tagsArray;
  // Tags compare by their number; a value that is no number matches only the same text.
  const auto wanted = asInteger(tag.value);
  // "7" and "07" both read as 7 and so count as the same tag.
  auto same = [&](const MZVoucherTagModel& held) {
    const auto number = asInteger(held.value);
    return wanted && number ? *wanted == *number : held.value == tag.value;
  };
  // The table may have no cell for the row; the voucher's list is changed all the same, and
  // cellForRow sets the mark from it later.
  auto cell = table.cellForRow(indexPath);
  auto mark = cell ? std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(kMarkTag)) : nullptr;
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    if (!same(*it)) continue;
    if (mark) mark->setHighlighted(false);
    tags.erase(it);
    // Leaves at once, since erase has made the iterator invalid.
    return;
  }
  if (mark) mark->setHighlighted(true);
  tags.push_back(MZVoucherTagModel{tag.text, tag.value});
}
