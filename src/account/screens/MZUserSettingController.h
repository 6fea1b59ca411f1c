#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/screens/MZAccountModel.h"
#include "account/screens/MZStaticTableController.h"
#include "account/screens/MZUserEditorBase.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "platform/graphics/Image.h"
#include "platform/net/Progress.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "service/PLResultCompletion.h"

// The merchant's own account: avatar, names, gender, QQ, signature and the password, each row
// opening its editor; every change is written to the gateway and the session keeps the avatar
// and the nickname.
class MZUserSettingController : public MZStaticTableController, public platform::ActionSheetDelegate {
 public:
  // (flag, account): (YES, nothing) after a new avatar, (YES, account) after a new nickname,
  // (NO, account) after a new QQ number or signature.
  using OverBlock = std::function<void(bool, const std::shared_ptr<MZAccountModel>&)>;
  static constexpr const char* kStoryboard = "UserSetting";
  static constexpr const char* kIdentifier = "mine_setting";
  static constexpr const char* kTitle = "个人帐号";
  static constexpr double kStoryboardTrailingSpace = 15;

  static std::string genderText(std::int64_t code);
  // The avatar as shown after an upload: pictures larger than 160 points both ways are drawn
  // with their shorter side at 200 points.
  static std::shared_ptr<platform::Image> scaleImageToFit(const std::shared_ptr<platform::Image>& image);
  // What the overlay shows of 100 for an upload's fraction.
  static std::int64_t progressBytes(double fraction);

  MZUserSettingController();

  std::shared_ptr<MZAccountModel> userInfo;
  std::optional<std::int64_t> accountId;
  OverBlock overBlock;
  std::shared_ptr<platform::ImageView> avatarImageView;
  std::shared_ptr<platform::Label> accountLabel, nickNameLabel, wxLabel, signLabel, sexLabel;
  double trailSpaceConstraint = kStoryboardTrailingSpace;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;

  void viewDidLoad() override;
  void setUserInfo2View();
  void updateAvatarWithImage(const std::shared_ptr<platform::Image>& image);
  void updateOver(bool over, bool isName);
  // Keeps the account's avatar in the session; the error's message is the text to show.
  void getUserAvatarWithBlock(PLResultCompletion<void> block);
  // Kept from the storyboard's keyboard bar; they do nothing.
  void editAction(const std::shared_ptr<platform::View>&) {}
  void doneAction(platform::View& sender);

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override { return section == 1 ? 5 : 1; }
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  // The avatar row is as high as its picture and a margin of 10 above and below it.
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override {
    if (indexPath.section == 0 && indexPath.row == 0) return 80;
    return std::nullopt;
  }
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  // The progress of the upload under way, while it runs.
  std::shared_ptr<platform::Progress> uploadProgress() const { return uploadProgress_; }

 private:
  enum class Field { Nickname, QQ, Signature };
  std::string accountIdText() const;
  void changeText(Field field, const std::string& text, MZUserEditorBase::Completion completion);
  void changeGender(std::int64_t gender, MZUserEditorBase::Completion completion);
  void pushEditor(const char* identifier, const std::function<void(const std::shared_ptr<platform::ViewController>&)>& setUp);
  void showAvatarSheet();
  void openCrop(const std::shared_ptr<platform::Image>& image);

  std::shared_ptr<platform::Progress> uploadProgress_;
};
