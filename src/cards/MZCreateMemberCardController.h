#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cards/MZMemberCardModel.h"
#include "cards/MZStepOneController.h"
#include "cards/MZStepThreeController.h"
#include "cards/MZStepTwoController.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// The creation of a new card in three steps on one screen: the steps' tables sit side by side in
// the pages of a scroll view (the step screens are held, not added as children). "下一步" checks
// the step it leaves, "上一步" never does; "完成" uploads a chosen picture, then adds the card and
// tells the member card changed event. The three steps share one card.
class MZCreateMemberCardController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "createCard";
  static constexpr const char* kLeaveQuestion = "确定放弃编辑会员卡?";
  static constexpr double kScrollDuration = 0.4;
  // The table height of a page is the screen height less the bars around it.
  static constexpr double kPageHeightLess = 127;

  void viewDidLoad() override;

  void initialize();
  void initTable();
  void initTableWithController(const std::shared_ptr<MZStepBaseController>& step, int index);
  void resetBottomBtn();
  void forwardStepAction();
  void nextStepAction();
  void backAction();
  std::shared_ptr<platform::TableView> getCurrTableview() const;
  std::shared_ptr<MZStepBaseController> getCurrController() const;
  void setCurrStepBtnColor();
  void okAction();
  void createMemberCard();
  void uploadImageForQiNiu(const platform::Image& image);

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::shared_ptr<platform::View> topView;
  std::shared_ptr<platform::ScrollView> scrollView;
  std::shared_ptr<platform::View> bottomView;
  std::shared_ptr<platform::Button> forwardBtn;
  std::shared_ptr<platform::Button> nextBtn;
  int currentStep = 1;
  std::shared_ptr<MZStepOneController> stepOneController;
  std::shared_ptr<MZStepTwoController> stepTwoController;
  std::shared_ptr<MZStepThreeController> stepThreeController;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;
  std::int64_t resourceID = 0;
  std::string resourceUrl;

 private:
  std::shared_ptr<MZCreateMemberCardController> self();
  void showStep();
};
