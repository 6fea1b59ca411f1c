#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cards/MZMemberCardModel.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// The base of the three creation steps. In creation the host gives it the shared card and its
// navigation controller; opened alone from the card detail (a card with an id) it edits a copy,
// shows "保存" (not to customer service, level 0) and asks before leaving with unsaved changes.
class MZStepBaseController : public platform::ViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kSaved = "修改成功";
  // An update the platform answered without saving it.
  static constexpr const char* kNotSaved = "修改失败";
  static constexpr const char* kServerError = "服务器请求错误";
  static constexpr const char* kLeaveQuestion = "您的修改还未保存，返回后将会丢失";

  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;
  virtual const char* stepTitle() const = 0;

  // YES (true) when the step is not valid; the step has shown the message itself.
  virtual bool chectEmpty() { return false; }
  virtual std::int64_t getMemberCardStep() const { return 0; }

  // An existing card opened from the detail; id 0 is a creation.
  bool isEditMode() const { return memberCard && memberCard->membercard_id != 0; }
  static bool readOnly();

  static std::shared_ptr<platform::View> sectionViewWithContent(const std::string& content, int height1, int height2);
  static std::shared_ptr<platform::TableViewCell> getTableviewCell(const std::shared_ptr<platform::View>& view);
  static std::string getDoorShopTypeString(std::uint64_t applyType);

  void backAction();
  void saveAction();
  void updateActionIfNeedUploadImage(bool needUploadImage);
  void uploadImageForQiNiu(const platform::Image& image);
  // Where the step pushes the screens it opens.
  std::shared_ptr<platform::NavigationController> pushingNavigation();
  // The screen the step's sheets are shown over: inside the host the step is no screen of the
  // window (only its table is shown), so the host's top screen shows them.
  std::shared_ptr<platform::ViewController> presenter();

  // Table defaults of every step.
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  void scrollViewWillBeginDragging(platform::ScrollView&) override;

  // The host's navigation controller, held weakly: the host holds the step.
  std::weak_ptr<platform::NavigationController> navController;
  std::shared_ptr<MZMemberCardModel> memberCard;
  std::function<void(const std::shared_ptr<MZMemberCardModel>&)> backReload;
  bool isUpdate = false;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> saveButton;

 protected:
  std::shared_ptr<MZStepBaseController> base();
  // An alert titled with the message, no text and the one button "知道了".
  static void showCheckMessage(const std::string& message);
  // A row of a static layout: its title on the left and `field` on the right.
  static std::shared_ptr<platform::TableViewCell> fieldCell(const std::string& title, const std::shared_ptr<platform::View>& field);
};
