#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/MarkupLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZReturnAddressService.h"
#include "ui/PLSTableViewModel.h"

// The shop's default return address: loaded once per screen, edited in five rows (the region in
// the shared address picker), checked, and saved when it changed.
class MZReturnAddressController : public platform::ViewController,
                                  public platform::TextFieldDelegate,
                                  public platform::TextViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MZReturnAddress";
  static constexpr const char* kIdentifier = "return_address";
  static constexpr const char* kAreaPlaceholder = "选择省份 选择城市 选择城区";
  static constexpr const char* kFooterMarkup =
      "若您超时未处理买家退货退款申请，将默认视作同意买家诉求，系统自动给买家发送您填写的退货地址信息。请确保地址的准确性，"
      "若因地址不准确导致的资损，由商家自行承担。<help>查看详情</help>";
  static constexpr const char* kLeaveQuestion = "确定放弃当前修改内容？";
  static constexpr long kNoAddressCode = 50000;
  // The cells and the tags of their views.
  static constexpr const char* kNameCell = "contract_name_identifier";
  static constexpr const char* kPhoneCell = "phone1_phone2_identifier";
  static constexpr const char* kAreaCell = "area_identifier";
  static constexpr const char* kAddressCell = "address_identifier";
  static constexpr const char* kNoticeCell = "notice_mobile_identifier";
  enum Tag : long { kNameTag = 1, kPhone1Tag = 2, kPhone2Tag = 3, kAreaTag = 4, kAddressTag = 5, kNoticeTag = 6 };
  static void registerScreens();

  std::function<void()> saveAddressSuccessBlock;
  void setSaveAddressSuccessBlock(std::function<void()> block) { saveAddressSuccessBlock = std::move(block); }

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::Button> saveAddressBtn;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::MarkupLabel> footerLabel;
  MZReturnAddressModel dataSource;     // as loaded
  MZReturnAddressModel newdataSource;  // the edit copy the form shows

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool navigationShouldPopOnBackButton() override;
  void saveAddressAction();

  // 0 when every required field is there, else the number of the first one missing.
  int pCheckAllParamExist() const;
  static std::string checkMessage(int code);
  // The region as shown: the three names, or the placeholder when none is there.
  static std::string areaText(const std::optional<std::string>& province, const std::optional<std::string>& city,
                              const std::optional<std::string>& district);
  void pUpdateOriginDataSourceWithProvince(const std::optional<std::string>& province,
                                           const std::optional<std::string>& city,
                                           const std::optional<std::string>& district);
  void pSetAreaWithProvince(const std::optional<std::string>& province, const std::optional<std::string>& city,
                            const std::optional<std::string>& district, const std::optional<std::string>& countryId);
  void pSetContractName(const std::string& text) { newdataSource.contact_name = text; }
  void pSetPhone1(const std::string& text) { newdataSource.phone1 = text; }
  void pSetPhone2(const std::string& text) { newdataSource.phone2 = text; }
  void pSetAddress(const std::string& text) { newdataSource.address = text; }
  void pSetNoticeMobile(const std::string& text) { newdataSource.notice_mobile = text; }

  // The form's text fields by tag (1 to 4 and 6) and the address view (5).
  std::shared_ptr<platform::TextField> textFieldWithTag(long tag) const;
  std::shared_ptr<platform::TextView> addressView() const;

  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& replacement) override;
  bool textFieldShouldReturn(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textViewShouldChangeText(platform::TextView& view, platform::TextRange range, const std::string& text) override;
  void textViewDidEndEditing(platform::TextView& view) override;

 private:
  void pInitTableView();
  void pInitViewModel();
  void pFetchDataSource();
  void pTouchTableView();
  void pSaveReturnAddress();
  // Takes a loaded record, its region named by the local tree or the platform.
  void pTakeLoaded(MZReturnAddressModel record);
  void pFinishLoad(bool keepEdits);
  void showAreaPicker();
  void openHelp();
  void keyboardWillShow(const platform::Notification& note);
  std::shared_ptr<MZReturnAddressController> self();

  std::shared_ptr<platform::TableViewCell> nameCell_, phoneCell_, areaCell_, addressCell_, noticeCell_;
  std::vector<platform::ObserverToken> observers_;
  bool loaded_ = false;
  bool loading_ = false;
};
