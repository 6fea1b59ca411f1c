/*
 * Declares the use-settings screen, which is at once the data source and delegate of its table and
 * the delegate of its text inputs. The caller hands over the record and the opening state first;
 * viewDidLoad then builds the table, whose callbacks read and write that record. The optional
 * phone section comes last, so its coming and going never shifts the numbers of the other
 * sections.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

// How a claimed voucher is used: the expiry reminder, original price only, the goods it applies to
// (a range that may grow but never shrink once the voucher exists), the use description and, for a
// WeChat card voucher, the customer-service phone.
class MZVoucherUseSettingController : public platform::ViewController,
                                      public MZVoucherSettingScreen,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public platform::TextFieldDelegate,
                                      public platform::TextViewDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherUse";
  static constexpr const char* kPlaceholder = "请填写活动的详细说明。";
  static constexpr long kTextTag = 1;

  bool isCreateNewVoucher = true;
  // Keeps the range as it was at opening while the record's own flag changes with the merchant's
  // choices. Comparing against this copy is what fixes the range of an existing all-goods voucher.
  bool originalIsUsedOnAllProducts = true;
  // Set while the description is being edited and null otherwise; activedTextField does the same
  // for the phone.
  std::shared_ptr<platform::TextView> descTextView;
  std::shared_ptr<platform::TextField> activedTextField;
  std::shared_ptr<platform::TableView> tableView;

  // Belongs before the table is shown: it stores the two values without reloading, and rows
  // already drawn would keep their old locks.
  void setOpening(bool isNew, bool allProducts) override {
    isCreateNewVoucher = isNew;
    originalIsUsedOnAllProducts = allProducts;
  }
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  bool phoneShown() const;
  void chooseProducts();
  void previewProducts();

  // phoneShown() reads voucherModel without a null check, so the record must be in place before
  // the table asks.
  long numberOfSections(platform::TableView&) override { return phoneShown() ? 5 : 4; }
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override {
    // Section 3 holds the description: 100 points fit the text view of 90 with 5 above and 5
    // below.
    return indexPath.section == 3 ? 100 : 44;
  }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textViewDidBeginEditing(platform::TextView& view) override;
  void textViewDidEndEditing(platform::TextView& view) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  void resignActive();
};
