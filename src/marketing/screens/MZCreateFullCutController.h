#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "marketing/MZFullCutModel.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

// Creates a full-cut activity or edits, saves and deletes an existing one. The tier screen works
// on the same record; nothing reaches the platform until the merchant saves.
class MZCreateFullCutController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate,
                                  public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "FullMarket";
  static constexpr const char* kIdentifier = "createFullCut";
  static constexpr const char* kCreatedEvent = "create_promotion_success";
  static constexpr const char* kNameMessage = "活动名称必须在 1-20 个字内";
  static constexpr const char* kUnsavedMessage = "您的修改还未保存，返回后将会丢失";

  // Set by the opener.
  std::int64_t fullcut_id = 0;
  unsigned useStaus = 0;
  std::function<void(bool deleted)> deleteBlock;
  std::function<void(bool saved, unsigned state)> saveBackBlock;

  std::shared_ptr<MZFullCutModel> fullCutInfo;
  MZFullCutModel oldFullCut;
  bool isOnRequest = false;
  bool loaded = false;  // a stored activity whose load has not succeeded cannot be saved
  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<platform::TextField> promoteTitleTF, timeStartTF, timeEndTF;
  // The name's row is made once and kept: its field holds what is typed, and a cell is held only
  // by whoever keeps it (the table lets go of it on a reload before it shows).
  std::shared_ptr<platform::TableViewCell> promoteTitleCell;
  std::shared_ptr<platform::Label> joinProductNumLB, remindResetTimeLB;
  std::shared_ptr<platform::Button> saveBtn, deleteBtn;
  std::shared_ptr<platform::ImageView> overDueIV;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool navigationShouldPopOnBackButton() override;
  void loadFullcutDetail();
  void createPromoteAction();
  void deletePromoteAction();
  void backAction();

  // The first failed save check, in the order the merchant is told.
  static std::optional<std::string> checkEmptyPromote(const MZFullCutModel& activity);
  // Whether `now` differs from `before` in what the merchant can change.
  static bool checkIfUpdate(const MZFullCutModel& now, const MZFullCutModel& before);
  // The list tab a saved activity belongs in: finished once its end has passed, ongoing once its
  // start has come, else not started.
  static unsigned listStateOf(const MZFullCutModel& activity, platform::TimePoint now);
  // "全部" or "共N件".
  static std::string goodsText(const MZFullCutModel& activity);

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 44; }
  std::optional<double> heightForHeader(platform::TableView&, long) override { return 10; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  void scrollViewWillBeginDragging(platform::ScrollView&) override;
  void textFieldDidEndEditing(platform::TextField& field) override;
  bool textFieldShouldReturn(platform::TextField& field) override;

 private:
  void endEditing();
  void fillFields();
  void pickDate(bool start);
  void chooseRange();
  void chooseProducts();
  void openTiers();
  void confirmDelete();
  void close();
};
