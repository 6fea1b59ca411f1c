/*
 * Declares a four-row form whose controller serves as its own table source, table delegate, text
 * field delegate and location delegate, so taps, typing and position fixes arrive at one object.
 * What the user enters is spread over the text fields and plain members such as businessKindId,
 * province, city, area and countyID, and both kinds of state have to be kept in step. Sending is
 * split into a check that returns a message, a builder for the record and a step that takes the
 * new team's id.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/LocationKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "shop/MZRegionTree.h"
#include "shop/MZShopForm.h"
#include "shop/MZTeamCategoryService.h"

// A forward declaration is enough while the type serves here as a return type; code that calls
// shopRecord() or defines it needs the full definition.
struct MZShopModel;

// A new shop from the shop list: name, main business category, region (filled from the phone's
// position when it can) and address. Once created the shop is chosen on the server and its first
// solution is picked; the shop list then switches to it.
class CreateShopViewController : public platform::ViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::TextFieldDelegate,
                                 public platform::LocationManagerDelegate {
 public:
  static constexpr const char* kStoryboard = "CreateShop";
  static constexpr const char* kIdentifier = "CreateShop";
  static constexpr const char* kTitle = "创建店铺";
  static constexpr const char* kOkTitle = "创建店铺";
  static constexpr const char* kAgreementTitle = "《店铺创建协议》";
  static constexpr double kSmallScreenHeight = 480;
  static constexpr double kSmallScreenOffset = 85;

  static void registerScreens();

  std::shared_ptr<platform::TextField> shopNameTxt;
  std::shared_ptr<platform::TextField> businessKindTF;
  std::shared_ptr<platform::TextField> companyAddressTF;
  std::shared_ptr<platform::TextField> addressTxt;
  std::shared_ptr<platform::Button> okBtn;
  std::shared_ptr<platform::Button> agreementBtn;
  std::shared_ptr<platform::TableView> tableView;

  // An absent list and an empty one are different states, so test the optional before reading its
  // elements.
  std::optional<std::vector<MZTeamCategory>> businessKindArray;
  std::optional<std::string> businessKindId;
  std::string province;
  std::string city;
  std::optional<Block> area;
  std::int32_t countyID = 0;
  std::shared_ptr<platform::LocationManager> locationManager;
  std::shared_ptr<MZTeamCategoryPicker> categoryPicker;

  void viewDidLoad() override;

  void getBusinessKinds();
  void kindBtn_Clicked();
  void companyAddressBtn_Clicked();
  void okBtn_Clicked();
  void agreementBtn_Clicked();
  // The first failed check, shown in its alert; none when the form may be sent.
  std::optional<std::string> verifierBeforeUpload();
  // The record sent for the form as it stands.
  MZShopModel shopRecord() const;
  // The id is a 32-bit number here while created() takes it as text, so a value above 2147483647
  // does not fit.
  void jumpToTempletWithTeamId(std::int32_t teamId);

  // Location
  void locationManagerDidUpdateLocations(platform::LocationManager& manager,
                                         const std::vector<platform::LocationFix>& fixes) override;
  // A failed position fix changes nothing and shows nothing: province, city, area and countyID
  // keep the values they had.
  void locationManagerDidFailWithError(platform::LocationManager&, const platform::Error&) override {}
  void takePlacemark(const platform::Placemark& placemark);

  // Table
  long numberOfSections(platform::TableView&) override { return 1; }
  // Fixed together with the single section: cellForRow has to answer rows 0 to 3, and at 50 points
  // a row they take 200 points.
  long numberOfRows(platform::TableView&, long) override { return 4; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath path) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 50.0; }
  void willDisplayCell(platform::TableView&, platform::TableViewCell& cell, platform::IndexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath path) override;

  // Fields
  bool textFieldShouldBeginEditing(platform::TextField& field) override;
  void textFieldDidBeginEditing(platform::TextField& field) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  void hideKeyboard();
  void created(const std::string& teamId);
  void showRegion();
  void focusRegionField();
  bool focusingRegion_ = false;
};
