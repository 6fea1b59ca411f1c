/*
 * Declares a settings page built as a table: the object is its own data source, delegate and text
 * field delegate, so the platform's callbacks arrive here and are answered from `voucherModel`.
 * The card switch in that model decides how much of the table exists, and `groupId` decides
 * whether the voucher counts as new. Both are read at the moment of the call, not kept as copies
 * in this class, so the model has to be set before the table first asks for its sections.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "marketing/MZVoucherOptionModel.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZVoucherSettingScreen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Syncs a voucher to the buyer's WeChat card package: the switch, the card's colour, title and
// subtitle, and a preview page of the card. Only a new voucher changes here.
class MZWXCardController : public platform::ViewController,
                           public MZVoucherSettingScreen,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public platform::TextFieldDelegate {
 public:
  static constexpr const char* kIdentifier = "voucherCard";
  static constexpr std::size_t kTextLimit = 18;
  static constexpr long kSwatchTag = 2;
  // Advises the merchant to state the amount taken off and what the offer is, with a sample title.
  static constexpr const char* kTitleFooter =
      "建议填写代金券“减免金额”及自定义内容，描述卡券提供的具体优惠。例如：禾谷小馆5元代金券";

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::TextField> activedTextField;
  std::shared_ptr<MZMarketWXColorSheet> colorSheet;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // The first option colour, unless the merchant has a colour already.
  void applyDefaultColor(const std::shared_ptr<MZVoucherOptionModel>& options);
  void switchAction(bool on);
  void chooseColor();
  void previewAction();

  // With the switch off the one section left is section 0; with it on, sections 0 to 4 exist. The
  // count follows the model at once, so the table must be asked again whenever `isWXCardOn`
  // changes, or it goes on with the old number.
  long numberOfSections(platform::TableView&) override { return voucherModel->isWXCardOn ? 5 : 1; }
  // One row to a section, so the section number alone tells which row is meant.
  long numberOfRows(platform::TableView&, long) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) override;

  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  // A `groupId` of 0 marks the voucher as new; any other value makes this false. `voucherModel` is
  // dereferenced unchecked, so it must be set before the call.
  bool isNew() const { return voucherModel->groupId == 0; }
  void resignActive();
};
