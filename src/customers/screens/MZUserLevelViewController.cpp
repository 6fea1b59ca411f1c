#include "customers/screens/MZUserLevelViewController.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "customers/screens/MZContactInfoController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZService.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"

namespace {

using Self = MZUserLevelViewController;

constexpr const char* kServerError = "服务器请求错误";

void setLoadMore(platform::TableView& table, bool enabled) {
  if (auto control = infiniteScrollingViewForPosition(table, TrelInfiniteScrollingPositionBottom)) {
    control->stopAnimating();
    control->setEnabled(enabled);
  }
}

void validationAlert(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr); }

std::shared_ptr<platform::TableViewCell> levelCell(const std::string& reuse) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, reuse);
  const double width = platform::Screen::main().bounds().width();
  auto name = std::make_shared<platform::Label>(platform::Rect(15, 11, width - 120, 22));
  name->setFont(platform::Font::system(15));
  name->setTag(1);
  auto value = std::make_shared<platform::Label>(platform::Rect(width - 100, 11, 50, 22));
  value->setFont(platform::Font::system(15));
  value->setTextAlignment(platform::TextAlignment::Right);
  value->setTag(2);
  cell->contentView()->addSubview(name);
  cell->contentView()->addSubview(value);
  return cell;
}

}  // namespace

void MZUserLevelViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<Self>(); });
}

std::int32_t MZUserLevelViewController::leadingValue(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      value = static_cast<std::int64_t>(INT_MAX) + 1;
      break;
    }
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::optional<std::string> MZUserLevelViewController::addProblem(const std::string& name, const std::string& valueText) {
  if (name.empty()) return std::string("等级名称不能为空");
  const auto value = leadingValue(valueText);
  if (value < 1 || value > 10) return std::string("请输入1到10的等级值");
  return std::nullopt;
}

nlohmann::json MZUserLevelViewController::levelDictionary(const MZTeamRuleModel& level) {
  return {{"membercard_id", level.membercard_id}, {"level_num", level.level_num}, {"name", level.name}};
}

void MZUserLevelViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());

  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->registerCell(UserLevelViewModel::kCellIdentifier, levelCell);
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  // No separators below the last row.
  tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, 0, 0)));
  view()->addSubview(tableView);
  page = 1;
  viewModel->fan_id = fan_id;
  viewModel->register_type = register_type;
  viewModel->fan_level_name = level_name;

  addButton = std::make_shared<platform::BarButtonItem>(kAddTitle, platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
    if (auto self = weak.lock()) self->addLevelAction();
  });
  navigationItem().setRightBarButtonItem(addButton);

  viewModel->emptyTableBlock = [weak](bool empty) {
    auto self = weak.lock();
    if (!self) return;
    if (empty) {
      MZViewControllerLoader::addEmptyIndicatorIn(self->tableView, kTitle, "按\"+\"添加一个");
    } else {
      MZViewControllerLoader::removeEmptyIndicatorFromView(self->tableView);
    }
  };
  viewModel->cellDataSourceBlock = [weak](platform::TableViewCell& cell, const MZTeamRuleModel& level, platform::IndexPath) {
    auto self = weak.lock();
    if (!self) return;
    if (auto name = std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(1))) name->setText(level.name);
    if (auto value = std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(2))) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", UserLevelViewModel::displayValue(level.level_num));
      value->setText(text);
    }
    const bool current = level.name == self->viewModel->fan_level_name;
    cell.setAccessoryType(current ? platform::CellAccessory::Checkmark : platform::CellAccessory::None);
    cell.setSelectionStyle(platform::CellSelectionStyle::None);
  };
  viewModel->selectRowBlock = [weak](platform::IndexPath, const MZTeamRuleModel& level) {
    if (auto self = weak.lock()) self->chooseLevel(level);
  };

  // The control comes first: a stored first page answers before the load returns.
  addInfiniteScrollingWithActionHandler(*tableView, [weak] {
    if (auto self = weak.lock()) self->loadMoreLevels();
  }, TrelInfiniteScrollingPositionBottom);
  setLoadMore(*tableView, false);
  loadLevels();
}

void MZUserLevelViewController::loadLevels() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  loading_ = true;
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  viewModel->getUserLevelsWithPage(
      page, {[weak](platform::Result<UserLevelViewModel::LevelList> levels, PLReplyOrigin origin) {
               if (auto self = weak.lock()) self->levelsArrived(levels, origin == PLReplyOrigin::Stored);
             },
             "user level page"});
}

void MZUserLevelViewController::loadMoreLevels() {
  // While page 1 still waits for the server after its stored copy, `page` has not moved on: asking
  // now would add page 1 a second time.
  if (loading_) {
    if (tableView) setLoadMore(*tableView, true);
    return;
  }
  loadLevels();
}

void MZUserLevelViewController::levelsArrived(const platform::Result<UserLevelViewModel::LevelList>& levels, bool fromCache) {
  if (!fromCache) loading_ = false;
  if (auto control = infiniteScrollingViewForPosition(*tableView, TrelInfiniteScrollingPositionBottom)) control->stopAnimating();
  MZViewControllerLoader::dismiss();
  if (!levels) {
    MZService::showNotificationwithError(levels.error(), std::string(kServerError));
    return;
  }
  // A reply without its list changes nothing: the rows and the page stay.
  if (!*levels) return;
  if (!fromCache) ++page;
  tableView->reloadData();
  setLoadMore(*tableView, (*levels)->size() == static_cast<std::size_t>(MZUserLevelService::kPageSize));
}

void MZUserLevelViewController::chooseLevel(const MZTeamRuleModel& level) {
  if (viewModel->fan_id == 0) {
    if (completeBlock) completeBlock(level.membercard_id, level.name);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  viewModel->updateLevelWithLevelId(
      level.membercard_id, {[weak, level](platform::Result<bool> set) {
                              MZViewControllerLoader::dismiss();
                              if (!set || !*set) {
                                return MZService::showNotificationwithError(set ? std::nullopt : std::optional(set.error()),
                                                                            std::string("设置失败"));
                              }
                              // After this reply's turn: the profile takes the level and comes to the front.
                              platform::DispatchQueue::main().async([weak, level] {
                                auto self = weak.lock();
                                auto navigation = self ? self->navigationController() : nullptr;
                                if (!navigation) return;
                                for (const auto& screen : navigation->viewControllers()) {
                                  auto profile = std::dynamic_pointer_cast<MZContactInfoController>(screen);
                                  if (!profile) continue;
                                  profile->resetFanLevel(levelDictionary(level));
                                  navigation->popToViewController(profile, true);
                                  return;
                                }
                              });
                            },
                            "set customer level"});
}

void MZUserLevelViewController::addLevelAction() {
  auto alert = PLAlertView::alertViewWithTitle("添加用户等级", "");
  alert->addTextFieldWithType(PLAlertTextFieldTypeLoginAndPassword, [](const PLAlertView::FieldList& fields) {
    if (!fields.empty() && fields[0]) fields[0]->setPlaceholder(std::string("请输入等级名称"));
    if (fields.size() > 1 && fields[1]) {
      fields[1]->setSecureTextEntry(false);
      fields[1]->setKeyboardType(platform::KeyboardType::NumberPad);
      fields[1]->setPlaceholder(std::string("请输入等级值"));
    }
  });
  alert->setCancelButtonWithTitle("取消", nullptr);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  std::weak_ptr<PLAlertView> weakAlert = alert;
  alert->addButtonWithTitle("添加", [weak, weakAlert] {
    auto self = weak.lock();
    auto shown = weakAlert.lock();
    if (!self || !shown) return;
    const auto& fields = shown->textFields();
    const std::string name = !fields.empty() && fields[0] ? fields[0]->text() : std::string();
    const std::string value = fields.size() > 1 && fields[1] ? fields[1]->text() : std::string();
    self->submitLevel(name, value);
  });
  alert->show();
}

void MZUserLevelViewController::submitLevel(const std::string& name, const std::string& valueText) {
  if (auto problem = addProblem(name, valueText)) return validationAlert(*problem);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  viewModel->addNewLevelWithName(name, leadingValue(valueText), {[weak](platform::Result<MZUserLevelService::Added> added) {
                                                                   MZViewControllerLoader::dismiss();
                                                                   auto self = weak.lock();
                                                                   if (!self) return;
                                                                   if (!added) return MZService::showNotificationwithError(added.error(), std::string(kServerError));
                                                                   if (!added->success) return MZServiceEnvironment::showToast("添加失败");
                                                                   // The new level takes its place in the server's order.
                                                                   self->page = 1;
                                                                   self->loadLevels();
                                                                 },
                                                                 "add user level"});
}
