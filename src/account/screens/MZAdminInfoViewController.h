#pragma once

#include <functional>
#include <memory>

#include "account/MZAdminModel.h"
#include "account/screens/MZStaticTableController.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class MZAdminLevelView;

// One admin of the shop: the card, and for a senior admin looking at someone else the level
// change and the removal.
class MZAdminInfoViewController : public MZStaticTableController,
                                  public platform::ActionSheetDelegate,
                                  public platform::AlertViewDelegate {
 public:
  using AdminBlock = std::function<void(const std::shared_ptr<MZAdminModel>&)>;
  static constexpr const char* kIdentifier = "admindetail";

  MZAdminInfoViewController();

  // The list's own record: a level change shows in the list at once.
  std::shared_ptr<MZAdminModel> admin;
  void setUpdateResultBlock(AdminBlock block) { updateResultBlock_ = std::move(block); }
  void setDeleteBlock(AdminBlock block) { deleteBlock_ = std::move(block); }

  void viewDidLoad() override;
  std::optional<double> heightForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  // The height of a row of the admin's card, which the chat's admin card lays out the same way.
  static std::optional<double> cardRowHeight(platform::IndexPath indexPath);
  void editLevelAction();
  void deleteBtnAction();
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;
  void alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) override;

  std::shared_ptr<platform::ImageView> avatarImageView;
  std::shared_ptr<platform::ImageView> tagImageView;
  std::shared_ptr<platform::Label> nickNameTxt, accountTxt, levelTxt, qqTxt, createTimeTxt, createrTxt;
  std::shared_ptr<platform::Button> editLevelBtn;
  std::shared_ptr<platform::Button> deleteBtn;

 private:
  void confirmLevel(const MZAdminLevelView& levelView);

  AdminBlock updateResultBlock_;
  AdminBlock deleteBlock_;
};
