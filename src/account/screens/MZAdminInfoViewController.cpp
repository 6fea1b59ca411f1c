/*
 * Shows one administrator's record as a static table and lets a permitted user change the level or
 * delete the administrator. The record must be set before the view loads, because viewDidLoad
 * fills the labels from it once. A level change runs from editLevelAction through an alert holding
 * the level picker to confirmLevel; a deletion runs from deleteBtnAction through an action sheet
 * to its delegate method. Both end in a service call whose completion holds the screen weakly but
 * keeps its own copies of the record pointer and the result block, so it can finish without the
 * screen.
 */
#include "account/screens/MZAdminInfoViewController.h"

#include "account/MZShopRights.h"

#include "account/MZAdminService.h"
#include "account/MZKeyChainController.h"
#include "account/MZPermissionList.h"
#include "account/screens/MZAdminLevelView.h"
#include "account/screens/MZAdminTag.h"
#include "account/screens/MZScreenMessages.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/MZColorManager.h"

using platform::Rect;

namespace {

// Shared by editLevelAction, which stores the picker under this key, and
// alertViewClickedButtonAtIndex, which looks it up again.
constexpr const char* kAccessoryKey = "accessoryView";
// Where the levels start in the alert's box: under the first line of its message, "选择权限".
constexpr double kLevelsTop = 40;

// Right-aligned text ending at x = 110 + 195 = 305, so the values of different rows line up.
std::shared_ptr<platform::Label> valueLabel() {
  auto label = std::make_shared<platform::Label>(Rect(110, 12, 195, 20));
  label->setTextAlignment(platform::TextAlignment::Right);
  label->setTextColor(platform::Color::rgb255(102, 102, 102));
  return label;
}

// Prefers a view from the registry and builds one in code when loading fails or yields another
// type. The result is therefore never null, and editLevelAction uses it without a test.
std::shared_ptr<MZAdminLevelView> loadLevelView() {
  auto loaded = platform::ScreenRegistry::shared().loadView(MZAdminLevelView::kNibName);
  if (loaded) {
    if (auto view = std::dynamic_pointer_cast<MZAdminLevelView>(*loaded)) return view;
  }
  return MZAdminLevelView::loadFromNib();
}

}  // namespace

MZAdminInfoViewController::MZAdminInfoViewController() {
  avatarImageView = std::make_shared<platform::ImageView>(Rect(15, 10, 60, 60));
  tagImageView = std::make_shared<platform::ImageView>(Rect(85, 45, 36, 16));
  tagImageView->setImage(MZAdminTag::seniorTagImage());
  nickNameTxt = std::make_shared<platform::Label>(Rect(85, 12, 220, 20));
  accountTxt = std::make_shared<platform::Label>(Rect(125, 45, 180, 16));
  levelTxt = valueLabel();
  // Narrower than the other values: it ends at 230, leaving 10 before the edit button, which runs
  // from 240 to 305.
  levelTxt->setFrame(Rect(110, 12, 120, 20));
  qqTxt = valueLabel();
  createTimeTxt = valueLabel();
  createrTxt = valueLabel();
  editLevelBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(240, 7, 65, 30));
  editLevelBtn->setTitle(std::string("修改"));
  editLevelBtn->setTitleColor(platform::Color::rgb255(255, 80, 80));
  deleteBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(10, 20, 300, 44));
  deleteBtn->setTitle(std::string("删除管理员"));
  deleteBtn->setTitleColor(platform::Color::rgb255(255, 80, 80));
  deleteBtn->setBackgroundColor(platform::Color::whiteColor());
}

// The card holds the avatar, 60 high from 10 down: the row below starts under it, not over it.
std::optional<double> MZAdminInfoViewController::cardRowHeight(platform::IndexPath indexPath) {
  // 10 above the avatar, its 60, and 10 below make 80.
  if (indexPath.section == 0) return 80.0;
  return std::nullopt;
}

std::optional<double> MZAdminInfoViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return cardRowHeight(indexPath);
}

// Builds the rows, wires the buttons, then copies the record into the labels. Nothing observes the
// record afterwards, so a later level change has to update the labels itself, as confirmLevel
// does.
void MZAdminInfoViewController::viewDidLoad() {
  setTitle("管理员详情");
  auto card = std::make_shared<platform::TableViewCell>();
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatarImageView, nickNameTxt, accountTxt, tagImageView}) {
    card->contentView()->addSubview(part);
  }
  setCells({{card}, {rowCell("权限", levelTxt)}, {rowCell("QQ", qqTxt), rowCell("添加时间", createTimeTxt), rowCell("添加人", createrTxt)}});
  // Needs setCells first, since the button goes into the level row that call has just installed.
  cellAt({1, 0})->contentView()->addSubview(editLevelBtn);
  // The height is 20 above the delete button, its 44, and 20 below.
  auto footer = std::make_shared<platform::View>(Rect(0, 0, tableView()->frame().width(), 84));
  footer->addSubview(deleteBtn);
  tableView()->setTableFooterView(footer);

  // The screen owns the buttons and the buttons own these handlers, so a strong capture would form
  // a cycle and keep the screen alive.
  std::weak_ptr<MZAdminInfoViewController> weakSelf = std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this());
  editLevelBtn->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->editLevelAction();
  });
  deleteBtn->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->deleteBtnAction();
  });

  deleteBtn->layer().setBorderWidth(0.5);
  deleteBtn->layer().setBorderColor(platform::Color::rgb255(232, 233, 235));
  avatarImageView->layer().setCornerRadius(8);
  avatarImageView->setClipsToBounds(true);
  avatarImageView->layer().setBorderColor(platform::Color::white(151.0 / 255.0));
  avatarImageView->layer().setBorderWidth(0.5);

  // Without a record the labels are filled from a default-constructed model, so the code below
  // needs no null tests for them.
  const MZAdminModel shown = admin ? *admin : MZAdminModel{};
  if (shown.nick_name.empty()) {
    nickNameTxt->setText(shown.account);
    accountTxt->setText("");
  } else {
    nickNameTxt->setText(shown.nick_name);
    accountTxt->setText(shown.account);
  }
  levelTxt->setText(MZPermissionList::fetchNameWithIndex(shown.level));
  // Level 1 is the senior level: in the picker the button tagged 2 is titled 高级管理员 and yields 2 -
  // 1 = 1.
  tagImageView->setAlpha(shown.level == 1 ? 1 : 0);
  qqTxt->setText(shown.qq);
  createTimeTxt->setText(shown.created);
  createrTxt->setText(shown.creater);
  avatarImageView->setImageWithURL(MZScreenMessages::thumbnailURL(shown.avatar), MZColorManager::imageForDefaultAvatar());

  auto session = MZKeyChainController::sharedInstance();
  // The shop right decides first; the next test can only take the buttons away, never grant them.
  const double editable = MZShopRights::shared().canEditAdmin() ? 1 : 0;
  editLevelBtn->setAlpha(editable);
  deleteBtn->setAlpha(editable);
  // Users get neither button on their own record, whatever their rights. The session id is
  // optional and is compared only when present.
  if (session->adminId() && admin && *session->adminId() == admin->account_id) {
    editLevelBtn->setAlpha(0);
    deleteBtn->setAlpha(0);
  }
  // A fully transparent button takes no taps.
  editLevelBtn->setUserInteractionEnabled(editLevelBtn->alpha() > 0);
  deleteBtn->setUserInteractionEnabled(deleteBtn->alpha() > 0);
}

void MZAdminInfoViewController::editLevelAction() {
  if (!admin) return;
  auto levelView = loadLevelView();
  levelView->setBackgroundColor(platform::Color::clear());
  levelView->layer().setBorderColor(platform::Color::white(2.0 / 3.0));
  levelView->layer().setBorderWidth(0.5);
  // Ticks the present level before the picker is shown: level 1 highlights the mark tagged 101 + 1
  // = 102. A code outside 0 to 2 ticks nothing but is still stored, so confirming without a choice
  // sends the same code back.
  levelView->setCurrentLevel(static_cast<std::int32_t>(admin->level));

  // Systems before 8 have no alert controller, so they get the older alert view, which answers
  // through the delegate method instead of an action handler.
  if (platform::Application::shared().systemVersionNumber() < 8) {
    auto alert = std::make_shared<platform::AlertView>("选择权限", "", std::string("取消"), std::vector<std::string>{"确定"});
    alert->setDelegate(std::static_pointer_cast<platform::AlertViewDelegate>(
        std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this())));
    // Stored as a pointer to the base View on purpose: std::any_cast matches the exact type, and
    // the delegate method asks for std::shared_ptr<platform::View>.
    alert->attachments()[kAccessoryKey] = std::static_pointer_cast<platform::View>(levelView);
    alert->show();
    return;
  }
  // The message's blank lines make room in the box for the levels, laid under its first line.
  auto alert = std::make_shared<platform::AlertController>(std::nullopt, "选择权限\n\n\n\n\n\n\n\n\n",
                                                           platform::AlertController::Style::Alert);
  std::weak_ptr<MZAdminInfoViewController> weakSelf = std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this());
  alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
  // The handler shares ownership of the picker, so the chosen level can still be read when the
  // button is tapped, but holds the screen weakly.
  alert->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default,
                                                           [weakSelf, levelView](platform::AlertAction&) {
                                                             if (auto me = weakSelf.lock()) me->confirmLevel(*levelView);
                                                           }));
  // A picker made by loadFromNib is 243 by 132, three rows of 44, and fills this container
  // exactly. It ends at 40 + 132 = 172, so the blank lines of the message must reach at least that
  // far down.
  auto container = std::make_shared<platform::View>(Rect(13.5, kLevelsTop, 243, 132));
  container->setBackgroundColor(platform::Color::clear());
  container->addSubview(levelView);
  alert->view()->addSubview(container);
  presentViewController(alert, true);
}

// Index 1 is the confirm button, after cancel at 0. A missing attachment or one of another type
// ends the call without a change.
void MZAdminInfoViewController::alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) {
  if (index != 1) return;
  auto it = alert.attachments().find(kAccessoryKey);
  if (it == alert.attachments().end()) return;
  auto view = std::any_cast<std::shared_ptr<platform::View>>(&it->second);
  if (!view) return;
  if (auto levelView = std::dynamic_pointer_cast<MZAdminLevelView>(*view)) confirmLevel(*levelView);
}

// Writes the new level into the shared record before the request goes out and remembers the old
// one. Going from 0 to 1, the record reads 1 while the request runs and 0 again if it fails. Needs
// admin to be set, which editLevelAction checks before it opens the picker.
void MZAdminInfoViewController::confirmLevel(const MZAdminLevelView& levelView) {
  const auto oldLevel = admin->level;
  const std::int64_t newLevel = levelView.level;
  admin->level = newLevel;
  std::weak_ptr<MZAdminInfoViewController> weakSelf = std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this());
  auto record = admin;
  MZAdminService::updateAdminWithId(
      std::to_string(admin->account_id), newLevel,
      {[weakSelf, record, oldLevel, newLevel, told = updateResultBlock_](platform::Result<bool> success) {
        // Two outcomes count as failure: an error, which is passed on to be shown, and an answer
        // of false, which carries no error, so std::nullopt is passed instead.
        if (!success || !*success) {
          MZScreenMessages::showServerError(success ? std::nullopt : std::optional(success.error()));
          // The record is the list's too: it must not keep a level the gateway refused.
          record->level = oldLevel;
          return;
        }
        MZScreenMessages::showToast("权限更新成功");
        // Only the labels need the screen; the toast and the result block run without it.
        if (auto me = weakSelf.lock()) {
          me->tagImageView->setAlpha(newLevel == 1 ? 1 : 0);
          me->levelTxt->setText(MZPermissionList::fetchNameWithIndex(newLevel));
        }
        // The list hears of it even when the user has already gone back.
        if (told) told(record);
      },
       "admin level"});
}

void MZAdminInfoViewController::deleteBtnAction() {
  auto sheet = std::make_shared<platform::ActionSheet>("确定要删除这个管理员吗", std::string("取消"), std::string("确定"),
                                                       std::vector<std::string>{});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(
      std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this())));
  sheet->showInView(view());
}

// Index 0 is the confirm button, and any other index leaves the admin alone. Nothing is removed or
// popped until the service reports success, so a failure needs no undoing.
void MZAdminInfoViewController::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  if (index != 0 || !admin) return;
  std::weak_ptr<MZAdminInfoViewController> weakSelf = std::static_pointer_cast<MZAdminInfoViewController>(shared_from_this());
  auto record = admin;
  MZAdminService::deleteAdminWithId(std::to_string(admin->account_id),
                                    {[weakSelf, record, told = deleteBlock_](platform::Result<bool> success) {
                                      if (!success || !*success) {
                                        MZScreenMessages::showServerError(
                                            success ? std::nullopt : std::optional(success.error()));
                                        return;
                                      }
                                      // The list drops the row even when the user has already gone back.
                                      if (told) told(record);
                                      // The locked pointer keeps the screen alive while it is
                                      // being popped, when the navigation stack may give up its
                                      // own reference.
                                      auto me = weakSelf.lock();
                                      MZScreenMessages::showToast("删除管理员成功");
                                      if (me) {
                                        if (auto nav = me->navigationController()) nav->popViewController(true);
                                      }
                                    },
                                     "delete admin"});
}
