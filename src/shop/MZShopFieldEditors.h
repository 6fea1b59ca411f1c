#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "shop/MZShopService.h"
#include "ui/MZBaseSettingModifyController.h"

// The editors of one shop field each: they send only the changed field for the session's shop,
// report the saved text through `modifyBlock` and ask before unsaved changes are lost.

inline constexpr const char* kShopEditorLeaveTitle = "提示";
inline constexpr const char* kShopEditorLeaveMessage = "您的修改还未保存，返回后将会丢失";
inline constexpr const char* kShopEditorLeaveButton = "确定返回";

// A one-line field: 1 contact name, 2 contact QQ, 3 contact WeChat, 4 customer-service QQ, 5 the
// shop's name (sent as "team_name"). Another type sends nothing.
class MZModifyShopInfoViewController : public MZBaseSettingModifyController,
                                       public MZBaseSettingModifyControllerDelegate {
 public:
  static std::shared_ptr<MZModifyShopInfoViewController> initWithTitle(const std::string& title,
                                                                       const std::optional<std::string>& content);
  // The record's field a type changes; none outside 1 to 5.
  static std::optional<std::string> fieldForType(std::int64_t type);

  std::optional<std::string> originValue;
  std::function<void(const std::string&)> modifyBlock;
  std::int64_t type() const { return type_; }
  // Also chooses the keyboard: the number pad for the QQ numbers.
  void setType(std::int64_t type);

  void saveBtnClickInMZBaseSettingModifyVC(const std::string& text) override;
  void backBtnClickInMZBaseSettingModifyVC(const std::string& text) override;

 private:
  std::int64_t type_ = 0;
};

// The multi-line introduction ("ShopManager"/"shopIntro").
class MZShopIntroViewController : public platform::ViewController {
 public:
  static constexpr const char* kIdentifier = "shopIntro";
  std::optional<MZShopInfoModel> shopInfoModel;
  std::optional<std::string> originIntro;
  std::function<void(const std::string&)> modifyBlock;
  std::shared_ptr<platform::TextView> shopIntroTV;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> saveButton;

  void viewDidLoad() override;
  void saveShopIntro();
  void backToLastVC();
  bool navigationShouldPopOnBackButton() override;
};

// Pops `screen` after asking the leave question; "确定返回" runs `beforePop` first.
void askBeforeLeaving(const std::shared_ptr<platform::ViewController>& screen, std::function<void()> beforePop = {});
