#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "goods/MZFreightModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/MZListBinding.h"
#include "ui/PLSTableViewModel.h"

// The freight choice: the uniform fee or one of the shop's templates. The choice reaches the caller
// through backblock after a pick and whenever the screen is about to disappear, but only while it
// is known: a row chosen by default because the item's template has not arrived, failed to load
// or is no longer listed is never handed back, so the item keeps its template.
class MZProductFreightViewController : public platform::ViewController {
 public:
  using BackBlock = std::function<void(const std::shared_ptr<MZFreightModel>&)>;
  static constexpr const char* kNoTemplatesHint = "您暂未创建其他运费模版，请登录";
  static constexpr const char* kMoreTemplatesHint = "需要创建更多运费模板，请登录";
  static constexpr const char* kFailedText = "获取数据失败";
  static constexpr double kRowHeight = 45;

  BackBlock backblock;
  std::int64_t postFee = 0;  // fen
  std::optional<std::int64_t> delivery_template_id;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::vector<std::shared_ptr<MZFreightModel>> dataArray;
  std::shared_ptr<platform::View> footView;
  platform::IndexPath currentIndex{0, 0};

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void initData();
  void initDataSource();
  static std::string footerText(bool hasTemplates);

 private:
  void choose(platform::IndexPath indexPath, platform::Button& button);
  void open(platform::IndexPath indexPath);
  // Whether the row of currentIndex is the item's real choice.
  bool choiceKnown_ = false;
  // Whether the shop's templates were read: a list that could not be read is no empty list.
  bool templatesRead_ = false;
  using List = MZListBinding<std::shared_ptr<MZFreightModel>>;
  std::shared_ptr<List> list_;
  void showTemplates(const std::vector<std::shared_ptr<MZFreightModel>>& templates);
};
