#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "goods/lists/MZTagModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Goods groups to tick for one item: the shop's groups (first page), the handed-in choice ticked;
// "完成" hands the ticked groups back in list order and leaves. The full groups screen of the goods
// lists takes its place.
class MZTagSettingController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "TagSettings";
  static constexpr const char* kIdentifier = "tagsettings";

  std::vector<MZTagModel> selectedTags;
  // 1: hand the choice back without saving it on the server.
  std::int32_t productTagType = 0;
  std::function<void(const std::vector<MZTagModel>&)> finishBlock;

  std::shared_ptr<platform::TableView> tableView;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::vector<MZTagModel> tags;

  void viewDidLoad() override;
  void done();
  void cancel();

 private:
  bool isTicked(std::int64_t id) const;
  void toggle(std::size_t index);
  void initDataSource();
};
