#pragma once

#include <functional>
#include <memory>

#include "cards/MZMemberCardModel.h"
#include "platform/ui/ViewController.h"

// The creation of a new card, presented in its own navigation stack; in least form its title.
// `backBlock` runs once a card was created.
class MZCreateCardHostController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "createCard";
  static constexpr const char* kTitle = "创建会员卡";
  void viewDidLoad() override;
  std::function<void()> backBlock;
};

// The base of the three creation steps, which also edit one step of an existing card: the card
// is the step's own copy, and `backReload` receives the card once it was saved.
class MZStepBaseController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  void viewDidLoad() override;
  virtual const char* stepTitle() const = 0;
  std::shared_ptr<MZMemberCardModel> memberCard;
  std::function<void(const std::shared_ptr<MZMemberCardModel>&)> backReload;
};

class MZStepOneController : public MZStepBaseController {
 public:
  static constexpr const char* kIdentifier = "stepOne";
  const char* stepTitle() const override { return "基础设置"; }
};

class MZStepTwoController : public MZStepBaseController {
 public:
  static constexpr const char* kIdentifier = "stepTwo";
  const char* stepTitle() const override { return "领取设置"; }
};

class MZStepThreeController : public MZStepBaseController {
 public:
  static constexpr const char* kIdentifier = "stepThree";
  const char* stepTitle() const override { return "使用设置"; }
};
