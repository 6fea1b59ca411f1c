#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"
#include "shop/MZRegionTree.h"

// The shared province, city and district picker. Made once; it starts from the stored region
// list and fetches the list when it has none at the moment it is shown.
class MZAddressPicker : public platform::PickerViewDataSource,
                        public platform::PickerViewDelegate,
                        public std::enable_shared_from_this<MZAddressPicker> {
 public:
  using ResultBlock = std::function<void(const Province&, const City&, const Block&)>;
  static constexpr const char* kFailedText = "获取地区列表失败";

  static std::shared_ptr<MZAddressPicker> sharedAddressPicker();

  void showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller,
                                     const std::optional<AddressModel>& original = std::nullopt);
  void setAddressResultBlock(ResultBlock block) { resultBlock_ = std::move(block); }

  // Looks the three ids up in the shared tree and answers before it returns.
  static void fetchAddressWithProvinceId(long long provinceId, long long cityId, long long blockId,
                                         const std::function<void(bool found, const Province*, const City*,
                                                                  const Block*)>& result);
  // The tree from the server, stored, and taken by the shared picker.
  static void fetchAllAddressAndWriteToFile();

  const AreaModel& tree() const { return tree_; }
  void setTree(AreaModel tree) { tree_ = std::move(tree); }
  std::shared_ptr<platform::PickerView> pickerView() const { return picker_; }

  long numberOfComponents(platform::PickerView&) override { return 3; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  void didSelectRow(platform::PickerView&, long row, long component) override;

 private:
  void present(const std::shared_ptr<platform::ViewController>& controller, const std::optional<AddressModel>& original);
  const Province* province() const;
  const City* city() const;

  AreaModel tree_;
  ResultBlock resultBlock_;
  std::shared_ptr<platform::PickerView> picker_;
};
