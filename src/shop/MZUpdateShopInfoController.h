/*
 * Declares a form in a table of one section with four rows, together with the records it edits.
 * The opener's values are public members to be set before the screen shows. From there the
 * declared steps run through two pairs: a shop request whose outcome enters shopArrived, and a
 * company request whose outcome enters companyArrived. Both outcomes are Result values, so success
 * and failure arrive by the same door. The fetched records and the chosen region, category and
 * address live in members shared by these steps.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/TeamModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZCertificateService.h"
#include "shop/MZCompanyInfoModel.h"
#include "shop/MZShopForm.h"

// Before a rejected certification is applied for again, the merchant confirms or corrects the
// shop's name, its main business category and its address; the certification screen then opens in
// its re-application mode with the corrected shop and company records.
class MZUpdateShopInfoController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "ShopCertificate";
  static constexpr const char* kIdentifier = "updateShopInfo";
  static constexpr const char* kTitle = "更新店铺信息";
  static constexpr const char* kNextTitle = "下一步";
  static constexpr const char* kLoadingShop = "店铺信息获取中...";
  // Tells the merchant to contact the company's creator and to make the change signed in with the
  // creator's phone number; kNameRefused asks just for another shop name.
  static constexpr const char* kCompanyRefused = "店铺信息填写不符合规范，请联系公司创建人，并以创建人手机号登录进行修改";
  static constexpr const char* kNameRefused = "店铺名称不符合规范，请重新输入";
  static constexpr const char* kLeaveQuestion = "确定放弃认证吗？";
  static constexpr std::int64_t kCompanyRefusedCode = 60100;

  static void registerScreens();

  // Set by the opener.
  std::string connectNum;
  std::int32_t verifyType = 0;
  // Stays empty unless the opener supplies a result, so test it before reading.
  std::optional<MZCertificateResultModel> certificateResult;

  // The views are null pointers until something assigns them; code that may run earlier has to
  // test them.
  std::shared_ptr<platform::TextField> shopNameTxt;
  std::shared_ptr<platform::TextField> businessKindTF;
  std::shared_ptr<platform::TextField> companyAddressTF;
  std::shared_ptr<platform::TextField> addressTxt;
  std::shared_ptr<platform::Button> nextStepButton;
  std::shared_ptr<platform::TableView> tableView;

  // An absent list differs from an empty one: no value means nothing has been stored, while an
  // empty vector is a stored list without categories.
  std::optional<std::vector<MZTeamCategory>> businessKindArray;
  std::optional<std::string> businessKindId;
  std::string province;
  std::string city;
  std::string area;
  std::int32_t countyID = 0;
  // The two records are held by value, while MZVerifierUpdateModel takes shared pointers to the
  // same types, so passing them on needs a shared object of its own.
  std::optional<TeamModel> teamModel;
  std::optional<CompanyModel> companyModel;
  std::optional<MZCompanyInfoModel> companyInfo;
  std::shared_ptr<MZTeamCategoryPicker> categoryPicker;

  void viewDidLoad() override;
  bool navigationShouldPopOnBackButton() override;

  void getBusinessKinds();
  void kindBtn_Clicked();
  void companyAddressBtn_Clicked();
  void nextStepAction();

  // Table
  long numberOfSections(platform::TableView&) override { return 1; }
  // The row count is fixed, so a fifth row needs this number changed together with cellForRow and
  // didSelectRow.
  long numberOfRows(platform::TableView&, long) override { return 4; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 50.0; }
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

  // Fields
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  void loadShop();
  void shopArrived(platform::Result<TeamModel> team);
  // Fills the region and the address from a record; false when all four parts are empty.
  bool fillAddress(const std::string& p, const std::string& c, const std::string& a, const std::string& address);
  void fetchCompany();
  // Takes the result type that MZVerifierService::fetchCompanyWithBlock delivers: a company record
  // or an error, never both.
  void companyArrived(platform::Result<MZCompanyInfoModel> company);
  void openCertification();
  void hideKeyboard();
};
