#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "cards/MZStepBaseController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

// Step three: the service telephone and the notes of every card, and a timed card's activation
// and the stores where it applies.
class MZStepThreeController : public MZStepBaseController, public platform::TextViewDelegate, public platform::ActionSheetDelegate {
 public:
  static constexpr const char* kIdentifier = "stepThree";
  static constexpr const char* kNotesPlaceholder = "最多可输入300个字符，简述会员卡相关信息，以便会员知晓";
  static constexpr const char* kActivate = "填写会员资料";
  static constexpr const char* kNoActivate = "取消填写会员资料";
  static constexpr double kKeyboardHeight = 216;

  const char* stepTitle() const override { return "使用设置"; }
  void viewDidLoad() override;
  bool chectEmpty() override;
  std::int64_t getMemberCardStep() const override { return 2; }

  // Empty, or the whole text one of the mobile or fixed-line patterns.
  static bool isMobileNumber(const std::string& text);
  static std::optional<std::string> checkMessage(const MZMemberCardModel& card);
  void resetDoorShop();
  void resetActiveWay();
  // Opens the store chooser on the card's stores; `choosing` hands the choice back.
  void showStores(bool choosing);

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  void textViewDidBeginEditing(platform::TextView& view) override;
  void textViewDidEndEditing(platform::TextView& view) override;
  // The older systems' sheets: the choice is read by its title.
  void actionSheetClickedButtonAtIndex(platform::ActionSheet& sheet, long index) override;

  std::shared_ptr<platform::TextField> telTF;
  std::shared_ptr<platform::TextField> activeTF;
  std::shared_ptr<platform::TextField> doorShopTF;
  std::shared_ptr<platform::TextView> notesTV;

 private:
  std::shared_ptr<MZStepThreeController> self();
  bool timed() const { return memberCard && memberCard->isTimed(); }
  long notesSection() const { return timed() ? 3 : 1; }
  void avoidKeyboard(const std::shared_ptr<platform::View>& edited, double base);
  void applyScope(std::int32_t applyType);
  void chose(const std::string& option);
  // A choice sheet in the form of the system: an alert controller, or on 8.0 and older an action sheet.
  void offer(const std::optional<std::string>& text, const std::vector<std::string>& options, long tag);
};
