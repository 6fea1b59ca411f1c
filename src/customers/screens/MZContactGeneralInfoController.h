#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "customers/MZFansSummaryModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZBaseSettingModifyController.h"
#include "ui/PLSTableViewModel.h"

// Everything the platform keeps about one fan or buyer, in five groups; the remark row opens the
// remark editor. Works on its own copy of the record it is handed, so the profile's summary
// keeps its location.
class MZContactGeneralInfoController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "Contacts";
  static constexpr const char* kIdentifier = "basicInfo";
  static constexpr const char* kTitle = "基本信息";

  std::int32_t fans_id = 0;
  std::int32_t buyer_id = 0;
  std::int32_t fans_type = 0;
  // Set by the opener; loaded when missing.
  std::optional<MZFansInfoModel> fansInfo;

  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> generalInfoTableView;

  void viewDidLoad() override;
  void loadDataFromRemote();
  void initDataSource();
  // Sends a new remark; the editor's modifyBlock.
  void updateContactInfo(const std::string& remark);

  // "country province city" with double blanks made one and both ends trimmed.
  static std::string addressText(const MZFansInfoModel& info);
  // The average purchase: total_amount read as a single-precision number over trade_count.
  static std::string averageText(const MZFansInfoModel& info);

 private:
  void openRemarkEditor();
};

// The one-field remark editor: saving an unchanged text just closes it; leaving with a change asks.
// The text has no length limit and is sent as typed.
class MZModifyContactInfoController : public MZBaseSettingModifyController {
 public:
  static std::shared_ptr<MZModifyContactInfoController> make(const std::string& title, const std::string& content);
  std::string originValue;
  std::function<void(const std::string&)> modifyBlock;
};
