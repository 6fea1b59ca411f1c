#pragma once

#include <memory>
#include <optional>
#include <string>

#include "marketing/MZFullCutModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// The tiers of a full-cut activity: the form (one tier or up to five) and per tier the reach
// amount, free postage, the cut, points, a voucher and a gift. It edits the editor's record
// directly; the editor checks and sends it.
class MZFullCutSettingController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextFieldDelegate {
 public:
  static constexpr const char* kIdentifier = "fullCutSetting";
  static constexpr std::size_t kMaxTiers = 5;
  static constexpr const char* kFreePost = "免运费";
  static constexpr const char* kGiftGone = "赠品已失效";
  static constexpr const char* kVoucherHint = "请注意优惠券有效期";
  // The rows of a tier section.
  static constexpr long kPayMoneyTag = 0, kPostTag = 1, kCutPayTag = 2, kScoreTag = 3, kTicketTag = 4, kGiftTag = 5;

  std::shared_ptr<MZFullCutModel> fullCutInfo;
  std::optional<std::size_t> selectedModel;  // the tier of the row last tapped
  bool isHaveGift = true;
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::View> addPromoteV;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void addPromoteLevelAction();
  void choosePromoteForm();
  // The gift alert shown while the shop has no gifts.
  static std::string giftAlertTitle();

  long numberOfSections(platform::TableView&) override;
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  void textFieldDidEndEditing(platform::TextField& field) override;

 private:
  void loadGifts();
  void updateAddControl();
  void chooseFreePost(std::size_t tier);
  void pickVoucher(std::size_t tier);
  void pickGift(std::size_t tier);
  void deleteTier(std::size_t tier);
};
