#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The brochure's name, typed in one field; "完成" hands it back, empty or not.
class MZBrochureNameViewController : public platform::ViewController {
 public:
  std::string name;
  std::function<void(const std::string&)> saveBlock;
  std::shared_ptr<platform::TextField> nameTextField;
  std::shared_ptr<platform::Button> saveButton;

  void viewDidLoad() override;
  void initPageViews();
  void saveBtnAction();
};
