/*
 * Lists the user levels page by page and either sets the tapped level for a customer or hands it
 * to the opener. The list binding fetches pages from MZUserLevelService and passes the levels to
 * showLevels, which stores them in the view model; that is the table's data source and delegate,
 * and it calls back here to fill cells and report taps. A new level goes from the dialog through
 * submitLevel to the service, and success reloads the list. viewDidLoad makes the binding, so
 * loading has to wait for it.
 */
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
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

using Self = MZUserLevelViewController;

constexpr const char* kServerError = "服务器请求错误";

void validationAlert(const std::string& message) { PLAlertView::showAlertViewWithTitle("", message, "知道了", {}, nullptr); }

// Tags 1 and 2 are how cellDataSourceBlock finds the labels again, so both places have to change
// together. On a screen 320 wide the name spans 15 to 215 and the value 220 to 270, which leaves
// 50 at the right for the check mark.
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
  // 64 bits leave room for one step past the limit: value is at most INT_MAX before the
  // multiplication, so the check after it sees a true result.
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) {
      // One past INT_MAX ends the loop, however many digits follow. Negated it is exactly INT_MIN,
      // so "-2147483648" comes out unchanged, while the positive case is clamped to 2147483647.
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
  // Text without leading digits reads as 0, so an empty value is refused here as well.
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
  // Weak because the button and the view model keep these callbacks and this screen owns both: a
  // strong pointer would close a cycle and the screen would not be freed.
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());

  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->registerCell(UserLevelViewModel::kCellIdentifier, levelCell);
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  // No separators below the last row.
  tableView->setTableFooterView(std::make_shared<platform::View>(platform::Rect(0, 0, 0, 0)));
  view()->addSubview(tableView);
  // Copied once, here: the opener has to set these fields before the view loads, since chooseLevel
  // and the check mark read the view model's copies.
  viewModel->fan_id = fan_id;
  viewModel->register_type = register_type;
  viewModel->fan_level_name = level_name;

  addButton = std::make_shared<platform::BarButtonItem>(platform::BarButtonItem::SystemItem::Add, [weak](platform::BarButtonItem&) {
    if (auto self = weak.lock()) self->addLevelAction();
  });
  navigationItem().setRightBarButtonItem(addButton);

  viewModel->cellDataSourceBlock = [weak](platform::TableViewCell& cell, const MZTeamRuleModel& level, platform::IndexPath) {
    auto self = weak.lock();
    if (!self) return;
    if (auto name = std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(1))) name->setText(level.name);
    if (auto value = std::dynamic_pointer_cast<platform::Label>(cell.contentView()->viewWithTag(2))) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", UserLevelViewModel::displayValue(level.level_num));
      value->setText(text);
    }
    // The match is by name, not by id. Cells are reused, so the None case has to be set too, or an
    // old check mark would stay on another level's row.
    const bool current = level.name == self->viewModel->fan_level_name;
    cell.setAccessoryType(current ? platform::CellAccessory::Checkmark : platform::CellAccessory::None);
    cell.setSelectionStyle(platform::CellSelectionStyle::None);
  };
  viewModel->selectRowBlock = [weak](platform::IndexPath, const MZTeamRuleModel& level) {
    if (auto self = weak.lock()) self->chooseLevel(level);
  };

  List::Source source;
  source.pageSize = MZUserLevelService::kPageSize;
  source.pagedFetch = [](const MZListRequest& request, List::Loader::CachedSink cached,
                         platform::Completion<List::Loader::PageReply> done) {
    auto toPage = [](platform::Result<UserLevelViewModel::LevelList> levels) -> List::Loader::PageReply {
      if (!levels) return levels.error();
      // A reply without its list is a failure said as one, never "no levels": the rows and the
      // page stay.
      if (!*levels) return PLServiceError::replyWithoutFields("user levels: the reply holds no list");
      // A page shorter than kPageSize is reported as not full. The size has to be read before the
      // next line moves the list away.
      const bool full = (*levels)->size() == static_cast<std::size_t>(MZUserLevelService::kPageSize);
      return List::Loader::Page{std::move(**levels), full};
    };
    // Page 1 comes with its stored copy first.
    MZUserLevelService::getTeamInfoWithPage(
        static_cast<std::int64_t>(request.page), request.page == 1,
        MZUserLevelService::Completion::fromParts(
            [cached](platform::Result<UserLevelViewModel::LevelList> stored) {
              if (stored && *stored) cached(std::move(**stored));
            },
            {[done, toPage](platform::Result<UserLevelViewModel::LevelList> levels) { done(toPage(std::move(levels))); },
             "user levels"}));
  };
  list_ = List::bind(std::static_pointer_cast<Self>(shared_from_this()), tableView, std::move(source), &Self::showLevels,
                     MZListLook().pull().empty(kTitle, "按\"+\"添加一个").error(kServerError).noMore("").waitOnMore().inTable());
  loadLevels();
}

void MZUserLevelViewController::loadLevels() { list_->refresh(); }

void MZUserLevelViewController::loadMoreLevels() { list_->loadMore(); }

// Replaces the rows outright, so the argument has to be the whole list so far, not just the newest
// page.
void MZUserLevelViewController::showLevels(const UserLevelViewModel::Levels& levels) {
  viewModel->levels = levels;
}

void MZUserLevelViewController::chooseLevel(const MZTeamRuleModel& level) {
  // With nobody to set a level for, the choice goes to the opener and nothing is sent. This branch
  // does not close the screen.
  if (viewModel->fan_id == 0) {
    if (completeBlock) completeBlock(level.membercard_id, level.name);
    return;
  }
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  // On a tap, level refers into the view model's levels, which a reload can replace, so the
  // callbacks below capture it by value.
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  viewModel->updateLevelWithLevelId(
      level.membercard_id, {[weak, level](platform::Result<bool> set) {
                              MZViewControllerLoader::dismiss();
                              // A failed call and an answer of false both count as failure, and
                              // the screen then stays open for another try.
                              if (!set || !*set) {
                                return MZErrorToast::show(set, std::string("设置失败"));
                              }
                              // After this reply's turn: the profile takes the level and comes to the front.
                              platform::DispatchQueue::main().async([weak, level] {
                                auto self = weak.lock();
                                auto navigation = self ? self->navigationController() : nullptr;
                                if (!navigation) return;
                                // The first profile found in the stack gets the level and becomes
                                // the top screen. With none there, nothing moves.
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
  // This type brings a second field meant for a password, so the setup below makes it readable and
  // gives it a number pad.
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
  // The alert keeps the button's handler, so a strong pointer to the alert inside it would keep
  // the alert alive for good.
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
                                                                   // Taken down before the screen is looked up, so the
                                                                   // loading cover goes even when the screen is already
                                                                   // gone.
                                                                   MZViewControllerLoader::dismiss();
                                                                   auto self = weak.lock();
                                                                   if (!self) return;
                                                                   if (!added)
                                                                     return MZErrorToast::show(
                                                                         added.error(), std::string(kServerError));
                                                                   if (!added->success) return MZServiceEnvironment::showToast("添加失败");
                                                                   // The new level takes its place in the server's order.
                                                                   self->loadLevels();
                                                                 },
                                                                 "add user level"});
}
