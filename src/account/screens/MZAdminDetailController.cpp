/*
 * Shows one admin's avatar, name, level and contact details in a fixed table. The constructor
 * creates the views, viewDidLoad places them in cells and starts the request, and the answer is
 * stored in admin before reloadTableView copies it into the views. adminId and manager_nickname
 * therefore have to be set before the view loads.
 */
#include "account/screens/MZAdminDetailController.h"

#include "account/MZAdminService.h"
#include "account/MZPermissionList.h"
#include "account/screens/MZAdminInfoViewController.h"
#include "account/screens/MZAdminTag.h"
#include "account/screens/MZScreenMessages.h"
#include "ui/MZColorManager.h"

using platform::Rect;

MZAdminDetailController::MZAdminDetailController() {
  avatarImageView = std::make_shared<platform::ImageView>(Rect(15, 10, 60, 60));
  tagImageView = std::make_shared<platform::ImageView>(Rect(85, 45, 36, 16));
  tagImageView->setImage(MZAdminTag::seniorTagImage());
  nickNameTxt = std::make_shared<platform::Label>(Rect(85, 12, 220, 20));
  accountTxt = std::make_shared<platform::Label>(Rect(125, 45, 180, 16));
  // The loop goes over the addresses of the members, so each assignment fills the member itself
  // and not a copy.
  for (auto* label : {&levelTxt, &qqTxt, &createTimeTxt, &createrTxt}) {
    *label = std::make_shared<platform::Label>(Rect(110, 12, 195, 20));
    (*label)->setTextAlignment(platform::TextAlignment::Right);
  }
  editLevelBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(240, 7, 65, 30));
  // Starts hidden, and nothing in this class shows it again.
  editLevelBtn->setHidden(true);
}

void MZAdminDetailController::viewDidLoad() {
  auto card = std::make_shared<platform::TableViewCell>();
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{avatarImageView, nickNameTxt, accountTxt, tagImageView}) {
    card->contentView()->addSubview(part);
  }
  setCells({{card}, {rowCell("权限", levelTxt)}, {rowCell("QQ", qqTxt), rowCell("添加时间", createTimeTxt), rowCell("添加人", createrTxt)}});
  // The cell exists only after setCells, so the button cannot be added earlier.
  cellAt({1, 0})->contentView()->addSubview(editLevelBtn);
  avatarImageView->layer().setCornerRadius(4);
  avatarImageView->setClipsToBounds(true);
  avatarImageView->layer().setBorderColor(platform::Color::white(151.0 / 255.0));
  avatarImageView->layer().setBorderWidth(0.5);
  // The nickname handed in serves as the title until the record arrives; without one the title is
  // blank for that time.
  setTitle(manager_nickname.value_or(""));
  loadInfoFromRemote();
}

void MZAdminDetailController::viewWillLayoutSubviews() {
  tableView()->setSeparatorInset({0, 15, 0, 0});
  tableView()->setLayoutMargins({0, 15, 0, 0});
}

// Row heights are shared with MZAdminInfoViewController, so a change to the sections here must
// still fit what cardRowHeight returns for them.
std::optional<double> MZAdminDetailController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  return MZAdminInfoViewController::cardRowHeight(indexPath);
}

void MZAdminDetailController::loadInfoFromRemote() {
  std::weak_ptr<MZAdminDetailController> weakSelf = std::static_pointer_cast<MZAdminDetailController>(shared_from_this());
  // A failed request only shows the error and leaves the card's labels as they were. The weak
  // reference lets the screen go while the request is running.
  MZAdminService::getAdminWithId(std::to_string(adminId), {[weakSelf](platform::Result<MZAdminModel> record) {
                                                              if (!record) {
                                                                MZScreenMessages::showServerError(record.error());
                                                                return;
                                                              }
                                                              if (auto me = weakSelf.lock()) {
                                                                me->admin = std::move(record).value();
                                                                me->reloadTableView();
                                                              }
                                                            },
                                                            "admin record"});
}

void MZAdminDetailController::reloadTableView() {
  // Without a loaded record there is nothing to show, and the reads below would dereference an
  // empty optional.
  if (!admin) return;
  // Falls back to the account when there is no nickname. The reference points into admin, which
  // must not be replaced while name is in use.
  const std::string& name = admin->nick_name.empty() ? admin->account : admin->nick_name;
  nickNameTxt->setText(name);
  setTitle(name);
  // The account gets its own line only beside a nickname. With no nickname and account "1001", the
  // name and title read "1001" and this line is blank.
  accountTxt->setText(admin->nick_name.empty() ? std::string() : admin->account);
  levelTxt->setText(MZPermissionList::fetchNameWithIndex(admin->level));
  // The senior tag is made transparent, not removed, so a later reload with level 1 brings it
  // back.
  tagImageView->setAlpha(admin->level == 1 ? 1 : 0);
  qqTxt->setText(admin->qq);
  createTimeTxt->setText(admin->created);
  createrTxt->setText(admin->creater);
  if (admin->avatar.empty()) {
    avatarImageView->setImage(MZColorManager::imageForDefaultAvatar());
  } else {
    // The default avatar is passed along as the placeholder for the remote picture.
    avatarImageView->setImageWithURL(MZScreenMessages::thumbnailURL(admin->avatar), MZColorManager::imageForDefaultAvatar());
  }
  tableView()->reloadData();
}
