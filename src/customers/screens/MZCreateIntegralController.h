#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "customers/MZCustomerIntegralModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// One point rule: created (no rule set), or shown, changed and deleted. The condition decides the
// rows: none until one is chosen, a value row for trades and amounts. Customer service (admin
// level 0) only reads rules.
class MZCreateIntegralController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "CustomerIntegral";
  static constexpr const char* kIdentifier = "createIntegral";
  static constexpr const char* kNoticeFooter = "仅在8点至22点发送积分变动通知";
  static constexpr const char* kUnsaved = "您的修改还未保存，返回后将会丢失";
  // A fraction of a yuan is refused as typed: the rule's amount travels in whole yuan.
  static constexpr const char* kWholeYuanOnly = "奖励金额须为整数元";

  enum class Condition { Unset, Follow, Trades, Amount };
  // The condition row's text for each condition.
  static const char* conditionText(Condition condition);

  std::shared_ptr<MZCustomerIntegralModel> currIntegral;
  std::function<void()> backRealodBlock;
  std::function<void()> deleteBlock;
  Condition condition = Condition::Unset;
  std::shared_ptr<platform::TextField> pointsTF;
  std::shared_ptr<platform::TextField> valueTF;
  std::shared_ptr<platform::Switch> noticeSwitch;
  std::shared_ptr<platform::Label> conditionLabel;
  std::shared_ptr<platform::Label> unitLabel;
  std::shared_ptr<platform::Button> saveBtn;
  std::shared_ptr<platform::TableView> tableView;
  MZCustomerIntegralModel theNewIntegral;

  void viewDidLoad() override;
  void saveData();
  void deleteRule();
  void backAction();
  void chooseCondition();
  // The rule the form holds now; also kept as theNewIntegral.
  MZCustomerIntegralModel buildIntegral();
  // The first failed check's message, none when the form may be saved.
  std::optional<std::string> validationMessage() const;
  bool hasChanges();
  bool isReadOnly() const;

  // --- table
  long numberOfSections(platform::TableView&) override { return condition == Condition::Unset ? 2 : 3; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<std::string> titleForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range, const std::string& replacement) override;

 private:
  void setCondition(Condition chosen, bool emptyValue);
  void hideKeyboard();
  void sendDelete();
  void leave();
};
