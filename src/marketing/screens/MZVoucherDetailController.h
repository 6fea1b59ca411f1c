#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "marketing/MZVoucherModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Creates a voucher, edits an existing one, previews and invalidates it. Every row and setting
// screen works on one working copy; nothing reaches the platform until the merchant saves. Three
// modes: new, existing and valid, existing and invalid (read-only).
class MZVoucherDetailController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::TextFieldDelegate {
 public:
  static constexpr const char* kCreatedEvent = "create_coupon_success";
  static constexpr const char* kSaveTitle = "保存";
  static constexpr const char* kInvalidateTitle = "使失效";
  static constexpr const char* kUnsavedMessage = "您的修改还未保存，返回后将会丢失";

  // The voucher opened, never changed here: the reference for unsaved changes. None for a new one.
  std::shared_ptr<MZVoucherModel> voucher;
  std::shared_ptr<MZVoucherModel> voucherModel;
  std::function<void()> voucherBlock;
  bool isCreateNewVoucher = true;
  bool originalIsUsedOnAllProducts = true;
  std::shared_ptr<platform::TextField> activedTextField;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> footerView;
  std::shared_ptr<platform::Button> saveButton, invalidateButton;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool navigationShouldPopOnBackButton() override;

  void backAction();
  void previewAction();
  void createAction();
  void updateAction();
  void invalidateAction();
  void confirmInvalidate();
  // The goods ids and the tag values as the service takes them: joined by commas.
  static std::string productsText(const MZVoucherModel& voucher);
  static std::string tagsText(const MZVoucherModel& voucher);
  // "已设置" or "未设置" of the claim and the use rows.
  static std::string claimStatus(const MZVoucherModel& voucher);
  static std::string useStatus(const MZVoucherModel& voucher);
  bool wxCardShown() const;

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  bool isExisting() const { return voucher != nullptr; }
  bool isInvalidMode() const { return voucher && voucherModel->isInvalid(); }
  long settingsSection() const { return wxCardShown() ? 4 : 3; }
  std::optional<std::string> stockFooter() const;
  void resignActive();
  void showCheck(const std::string& message);
  void startSaving();
  void finishSaving();
  void openSetting(const char* identifier);
  void pickDate(bool start);
  void handleChange(platform::Result<bool> answer, const std::string& defaultMessage);
};
