#pragma once

#include <string>

#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/ViewController.h"

// The marketing screens whose content comes later, in the form the tab and the voucher editor
// open them now: a titled, empty screen, so every tool and row reaches a screen.
class MZMarketTitledScreen : public platform::ViewController {
 public:
  explicit MZMarketTitledScreen(std::string title) : title_(std::move(title)) {}
  void viewDidLoad() override;

 private:
  std::string title_;
};

class MZMarketGiftController : public MZMarketTitledScreen {
 public:
  MZMarketGiftController() : MZMarketTitledScreen("我要送礼") {}
};
class MZMarketPeerpayController : public MZMarketTitledScreen {
 public:
  MZMarketPeerpayController() : MZMarketTitledScreen("找人代付") {}
};
class MZMarketWisherController : public MZMarketTitledScreen {
 public:
  MZMarketWisherController() : MZMarketTitledScreen("心愿单") {}
};
