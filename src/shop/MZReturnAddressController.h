#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shop/MZReturnAddressService.h"

// The shop's default return address, loaded when the screen appears and saved when changed. Its
// least form: the region is shown as loaded and kept; the other fields are edited as text.
class MZReturnAddressController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "MZReturnAddress";
  static constexpr const char* kIdentifier = "return_address";
  static void registerScreens();

  std::function<void()> saveAddressSuccessBlock;
  void setSaveAddressSuccessBlock(std::function<void()> block) { saveAddressSuccessBlock = std::move(block); }

  MZReturnAddressModel dataSource;
  std::shared_ptr<platform::TextField> nameTF, phone1TF, phone2TF, areaTF, addressTF, noticeMobileTF;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void saveAddressAction();
  // The edit copy: the loaded address with the fields' texts.
  MZReturnAddressModel edited() const;

 private:
  void show(const MZReturnAddressModel& address);
};
