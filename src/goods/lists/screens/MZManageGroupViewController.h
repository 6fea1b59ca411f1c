#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// Adds a goods group from a typed name. Screens behind it learn of the group by reloading when
// they show again; the reply's group is not used here.
class MZManageGroupViewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "GroupManagement";
  static constexpr const char* kIdentifier = "ManageGroup";
  static constexpr const char* kTitle = "添加分组";

  static void registerScreens();

  const std::shared_ptr<platform::TextField>& groupNameTF() const { return groupNameTF_; }
  const std::shared_ptr<platform::Button>& saveBtn() const { return saveBtn_; }
  const std::string& originValue() const { return originValue_; }
  // Lies over the whole screen while the request runs, swallowing touches.
  const std::shared_ptr<platform::View>& maskView() const { return maskView_; }

  void addGroupList();
  void backToLastVC();

  void loadView() override;
  void viewDidLoad() override;

 private:
  void pop();

  std::shared_ptr<platform::TextField> groupNameTF_;
  std::shared_ptr<platform::Button> saveBtn_;
  std::shared_ptr<platform::View> maskView_;
  std::string originValue_;
};
