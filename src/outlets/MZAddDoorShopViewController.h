#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "goods/MZMoveNewGoodsImagesView.h"
#include "goods/MZPictureGrid.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "media/PLVelmarImagePicker.h"
#include "media/PhotoModel.h"
#include "outlets/MZDoorShopBSTimeModel.h"
#include "outlets/MZDoorShopModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoBrowser.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "web/MZWebViewController.h"
#include "web/PLSelvaneWebManager.h"

// The outlet form: adds a new outlet (type 0) or edits and deletes one (type 1). Its rows are
// the name, the two-part phone, up to four pictures, the type buttons, the map place, the
// business hours and the description.
class MZAddDoorShopViewController : public platform::ViewController,
                                   public platform::TableViewDataSource,
                                   public platform::TableViewDelegate,
                                   public platform::TextViewDelegate,
                                   public MZPictureGrid::Host,
                                   public PLSelvaneWebManagerDelegate {
 public:
  using Entry = std::shared_ptr<MZDoorShopBSTimeModel>;
  using EntryList = std::shared_ptr<std::vector<Entry>>;
  // One picture of the form. A pending one holds its picked picture until uploaded; every other
  // holds the address it shows (an existing outlet's thumbnail) and the full address it stands
  // for, which is what a save sends.
  struct Picture {
    std::string address;
    std::string fullAddress;
    std::shared_ptr<PhotoModel> photo;
    bool pending() const { return photo != nullptr; }
  };

  static constexpr const char* kStoryboard = "AddDoorShop";
  static constexpr const char* kIdentifier = "AddDoorShop";
  static constexpr std::int64_t kAdd = 0;
  static constexpr std::int64_t kEdit = 1;
  static constexpr std::size_t kMaxPictures = 4;
  static constexpr std::size_t kNameLimit = 20;
  static constexpr std::size_t kPhone1Limit = 4;
  static constexpr std::size_t kPhone2Limit = 11;
  static constexpr std::size_t kDescriptionLimit = 200;
  static constexpr const char* kHoursPlaceholder = "选择营业时间段";
  static constexpr const char* kMapDataType = "baidu_map_store_address";
  static constexpr const char* kCreatedEvent = "create_store_success";

  // Rows of the form, in order.
  enum Row : long { kNameRow, kPhoneRow, kPicturesRow, kTypeRow, kLocationRow, kHoursRow, kDescriptionRow, kRowCount };

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // --- the opener sets these before the screen loads
  std::int64_t type = kAdd;
  std::shared_ptr<MZDoorShopModel> doorShopModel;
  std::optional<std::string> address, area, province, city, areacode, lat, lng;

  // --- actions
  void backToLastVC();
  void completeBtnClick();
  void storeBtnClick();
  void extractBtnClick();
  void backToMap();
  void deleteDoorShop();
  void openHours();
  bool hasEnvoySymbol(const std::string& text) const;
  // Whether the merchant changed (edit) or touched (add) anything the leave check counts.
  bool hasChanges() const;
  // The swipe back skips the leave check, so it is off while the form holds changes.
  bool swipeBackEnabled() const { return !hasChanges(); }
  // The summary of the hours row, entry after entry.
  static std::string hoursSummary(const std::vector<Entry>& entries);
  // The full addresses of the pictures, joined by ","; only when none is pending.
  std::string pictureText() const;

  // --- pictures
  void checkSelectPhotoCount();
  void loadPic();

  // --- bridge (the map page)
  void getDataFromNativeWithDataType(const std::string& dataType, const nlohmann::json& params) override;
  void setDataToNativeWithDataType(const std::string& dataType, const nlohmann::json& data) override;

  // --- table
  long numberOfRows(platform::TableView&, long) override { return kRowCount; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;

  // --- text
  void textViewDidChange(platform::TextView& textView) override;
  void textViewDidEndEditing(platform::TextView& textView) override;

  // --- the picture grid's list: `selectedPhotos` with `showPhotos` beside it
  std::size_t pictureCount() const override { return selectedPhotos.size(); }
  void pictureAdded(const std::shared_ptr<PhotoModel>& photo) override;
  void pictureRemoved(std::size_t index) override;
  void pictureMoved(std::size_t from, std::size_t to) override;
  void picturesChanged() override { checkSelectPhotoCount(); }
  std::optional<platform::BrowserPhoto> browserPhoto(std::size_t index) override;

  // --- state
  EntryList bsTimeArray = std::make_shared<std::vector<Entry>>();
  std::string oldBSHours;
  // The map page while it is shown: the stack holds it, and it holds this form as its bridge's
  // delegate, so a strong hold here would keep both alive for ever.
  std::weak_ptr<MZWebViewController> webController;
  std::vector<Picture> selectedPhotos;
  std::vector<std::shared_ptr<PhotoModel>> showPhotos;
  std::vector<Picture> selectedCachePhotos;
  std::vector<std::shared_ptr<PhotoModel>> updateImageArray;
  std::vector<std::size_t> updateCount;
  std::shared_ptr<MZMoveNewGoodsImagesView> moveView;
  // The grid of `moveView` with its browser.
  std::shared_ptr<MZPictureGrid> pictureGrid;
  std::shared_ptr<MZUpLoadImageViewWidget> uploadImageView;
  std::shared_ptr<MZUploadImageTool> uploadImageTool;

  // --- controls
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::TextField> doorShopName;
  std::shared_ptr<platform::TextField> doorshopPhone1;
  std::shared_ptr<platform::TextField> doorshopPhone2;
  std::shared_ptr<platform::Label> doorShopLocationLB;
  std::shared_ptr<platform::Button> editLocationBtn;
  std::shared_ptr<platform::Label> doorShopPicLB;
  std::shared_ptr<platform::View> selectImgBg;
  std::shared_ptr<platform::Label> doorshopBSHours;
  std::shared_ptr<platform::TextView> recommendTV;
  std::shared_ptr<platform::Label> recommendTips;
  std::shared_ptr<platform::Button> storeBtn;
  std::shared_ptr<platform::Button> extractBtn;
  std::shared_ptr<platform::Button> saveBtn;

 private:
  std::shared_ptr<MZAddDoorShopViewController> self();
  void buildControls();
  void styleTypeButton(platform::Button& button, bool selected);
  void fillFromOutlet();
  void showHours();
  void textFieldChanged(platform::TextField& field);
  std::shared_ptr<MZDoorShopModel> recordToSend() const;
  void addSave();
  void editSave();
  void sendUpdate(bool hadUploads);
  void returnToList();
  void askToCrop();
  void cropAndAdd(const std::vector<std::shared_ptr<PhotoModel>>& photos);
  void appendPicked(const std::vector<std::shared_ptr<PhotoModel>>& photos,
                    const std::vector<std::shared_ptr<platform::Image>>& gridImages);
  void uploadImageForQiNiu(const std::vector<std::shared_ptr<PhotoModel>>& photos, std::function<void()> done);
  void finishUpload(const std::optional<platform::Error>& failure);
  void setHoursText(const std::optional<std::string>& shown);
  std::vector<platform::ObserverToken> observers_;
  std::vector<std::shared_ptr<platform::TableViewCell>> cells_;
  std::vector<std::vector<std::shared_ptr<platform::View>>> cellParts_;
  // The place the form opened with: the label's text and the coordinates.
  std::tuple<std::string, std::optional<std::string>, std::optional<std::string>> openedPlace_;
  // The hours screen handed a list back: the outlet's plain text no longer stands.
  bool hoursEdited_ = false;
};
