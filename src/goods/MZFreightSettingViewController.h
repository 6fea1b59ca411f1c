#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Entry of the uniform freight fee, 0 to 999 yuan with two fraction digits.
class MZFreightSettingViewController : public platform::ViewController,
                                       public platform::TextFieldDelegate {
 public:
  using SaveBlock = std::function<void(std::int64_t fen)>;
  static constexpr const char* kRangeText = "超出0-999的范围";
  static constexpr const char* kEmptyText = "请先输入运费金额";
  static constexpr std::int64_t kMostFen = 99900;
  static constexpr std::size_t kLongestText = 8;

  std::int64_t freightValue = 0;  // fen, as the screen opened
  SaveBlock saveBlock;
  std::shared_ptr<platform::TextField> freightTextField;

  void viewDidLoad() override;
  void initPageViews();
  void saveBtnAction();
  void backAction();

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

  // Whether a typed amount is above 999 yuan, exactly, whatever its length.
  static bool exceedsMost(const std::string& text);
};
