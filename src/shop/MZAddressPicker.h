#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Result.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ViewController.h"
#include "shop/MZRegionTree.h"
#include "service/PLResultCompletion.h"

// The shared province, city and district wheel in an action sheet, and the lookups over its tree.
// The tree comes from the stored region list, else from the bundled "areas" resource; with neither
// the list is fetched when the picker is first shown.
class MZAddressPicker : public platform::PickerViewDataSource,
                        public platform::PickerViewDelegate,
                        public platform::ActionSheetDelegate,
                        public std::enable_shared_from_this<MZAddressPicker> {
 public:
  // A level the wheel had no row for is delivered as nothing; a node is always one of the tree.
  using ResultBlock = std::function<void(const Province*, const City*, const Block*)>;
  static constexpr long kWheelTag = 10902;
  static constexpr long kSheetTag = 10901;
  static constexpr double kWheelHeight = 180;
  static constexpr double kPreselectionDelay = 0.3;
  static constexpr const char* kSheetRoom = "\n\n\n\n\n\n\n\n";
  static constexpr const char* kResourceName = "areas";

  static std::shared_ptr<MZAddressPicker> sharedAddressPicker();
  // A picker with its tree loaded (stored list, else the bundled resource).
  static std::shared_ptr<MZAddressPicker> make();
  // The bundled tree; an error when the resource is missing or damaged.
  static platform::Result<AreaModel> loadBundledAreas();

  void showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller);
  // Preset to the names: the rows are chosen 0.3 s after this call, on the wheel made last.
  void showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller,
                                     const AddressModel& original);
  void setAddressResultBlock(ResultBlock block) { AddressResultBlock_ = std::move(block); }
  // Who hears the confirmed choice; nothing before a screen sets it.
  const ResultBlock& addressResultBlock() const { return AddressResultBlock_; }

  // The whole list from the network, stored; a list with provinces becomes the shared tree.
  static void fetchAllAddressWithCompletionBlock(PLResultCompletion<void> completion);
  static void fetchAllAddressAndWriteToFile();
  // Looks the three ids (low 32 bits, signed) up in the shared tree; answers before it returns.
  static void fetchAddressWithProvinceId(long long provinceId, long long cityId, long long blockId,
                                         const std::function<void(bool found, const Province*, const City*,
                                                                  const Block*)>& result);
  // The district of the shared tree with these names; a province is also found by its first two
  // characters when no name matches whole.
  static std::optional<Block> fetchBlockIdWithProvince(const std::string& province, const std::string& city,
                                                       const std::string& blockName);
  static std::optional<Block> findBlockInProvince(const Province& province, const std::string& city,
                                                  const std::string& blockName);

  std::shared_ptr<platform::PickerView> pickerView() const { return addressPicker_; }
  // The province, city and district tree the wheel shows.
  const AreaModel& tree() const { return areaInfo_; }
  void setTree(AreaModel tree) { areaInfo_ = std::move(tree); }
  // The province the wheel's city rows are of: the first one until a row is chosen.
  const std::optional<Province>& currentProvince() const { return currentProvince_; }

  long numberOfComponents(platform::PickerView&) override { return 3; }
  long numberOfRows(platform::PickerView&, long component) override;
  std::optional<std::string> titleForRow(platform::PickerView&, long row, long component) override;
  void didSelectRow(platform::PickerView&, long row, long component) override;
  void actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) override;
  void adjustPickViewWithAddressModel(const AddressModel& address);

 private:
  void showPickerInController(const std::shared_ptr<platform::ViewController>& controller);
  void confirm();

  std::shared_ptr<platform::PickerView> addressPicker_;
  AreaModel areaInfo_;
  ResultBlock AddressResultBlock_;
  long provinceRow_ = 0, cityRow_ = 0, blockRow_ = 0;
  std::optional<Province> currentProvince_;
  std::optional<City> currentCity_;
};
