/*
 * Drives a three-column wheel over one shared region tree and looks districts up in that tree by
 * id or by name. The tree is loaded when the shared object is made, and a successful network fetch
 * may replace it later. Each showing builds a new wheel; counting a column's rows also records the
 * chosen province or city, so columns have to be refreshed from left to right. Confirming reads
 * the selected rows back from the wheel, maps them onto the tree and hands copies to the result
 * block. Preselection runs apart from this, on a timer, against whichever wheel exists by then.
 */
#include "shop/MZAddressPicker.h"

#include <cstdint>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "service/PLCompletionStep.h"
#include "shop/MZAddressService.h"

namespace {

// The slot lives on the heap and is not deleted, so no destructor of it runs at program exit. The
// hook registered on first use empties the slot when it runs, and the next sharedAddressPicker()
// call makes a new picker with a freshly loaded tree.
std::shared_ptr<MZAddressPicker>& sharedSlot() {
  static std::shared_ptr<MZAddressPicker>* slot = [] {
    platform::registerResetHook([] { sharedSlot().reset(); });
    return new std::shared_ptr<MZAddressPicker>();
  }();
  return *slot;
}

// Answers null for a row outside the list, such as -1 or row 0 of an empty list, so callers test
// one pointer instead of a range. The pointer goes into the list itself and is good only until
// that list changes.
template <class List>
const typename List::value_type* at(const List& list, long row) {
  if (row < 0 || row >= static_cast<long>(list.size())) return nullptr;
  return &list[static_cast<std::size_t>(row)];
}

// The first position of a node with this name, or none.
template <class List>
std::optional<long> positionOf(const List& list, const std::optional<std::string>& name) {
  // Without this check a missing name would equal the missing name of a node and select it.
  if (!name) return std::nullopt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].name == name) return static_cast<long>(i);
  }
  return std::nullopt;
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

std::shared_ptr<MZAddressPicker> MZAddressPicker::sharedAddressPicker() {
  auto& slot = sharedSlot();
  // make() works on its own object and must not come back here: the slot is still empty while it
  // runs.
  if (!slot) slot = make();
  return slot;
}

std::shared_ptr<MZAddressPicker> MZAddressPicker::make() {
  auto picker = std::make_shared<MZAddressPicker>();
  // The stored list answers inside the call.
  MZAddressService::getAllAddressInfoFromCache(true, {[picker](platform::Result<AreaModel> tree) {
                                                        // A failed read leaves the tree empty, which the
                                                        // check below treats just like a store with nothing
                                                        // in it.
                                                        if (tree) picker->areaInfo_ = std::move(*tree);
                                                      },
                                                      "stored regions"});
  if (picker->areaInfo_.empty()) {
    auto bundled = loadBundledAreas();
    if (bundled) {
      picker->areaInfo_ = std::move(*bundled);
    } else {
      // Without a tree the first show fetches the list.
      platform::logError("address picker: " + bundled.error().describe());
    }
  }
  return picker;
}

platform::Result<AreaModel> MZAddressPicker::loadBundledAreas() {
  MZ_TRY(const auto text, platform::readFile(platform::Bundle::resourcePath(std::string(kResourceName) + ".json")));
  const auto json = platform::parseJsonText(text);
  if (!json) return platform::Error("mz.regions.archive", 2, "the bundled region archive is not JSON");
  return AreaModel::fromArchive(*json);
}

void MZAddressPicker::fetchAllAddressWithCompletionBlock(PLResultCompletion<void> completion) {
  MZAddressService::getAllAddressInfoFromCache(
      false, PLCompletionStep<AreaModel>(std::move(completion), "region list",
                                         [](platform::Result<AreaModel> tree, const PLResultCompletion<void>& done) {
                                           // On failure the shared tree stays as it was and the
                                           // caller gets the fetch error.
                                           if (!tree) return done(tree.error());
                                           // A list without provinces never takes the place of a tree that has them.
                                           auto shared = sharedAddressPicker();
                                           if (!tree->empty() || shared->areaInfo_.empty()) shared->areaInfo_ = std::move(*tree);
                                           // Success means the list was answered, not that
                                           // provinces arrived: an empty list is reported the same
                                           // way.
                                           done(platform::success());
                                         }));
}

void MZAddressPicker::fetchAllAddressAndWriteToFile() { fetchAllAddressWithCompletionBlock({}); }

void MZAddressPicker::fetchAddressWithProvinceId(
    long long provinceId, long long cityId, long long blockId,
    const std::function<void(bool, const Province*, const City*, const Block*)>& result) {
  // Ids are compared as the decimal text of their low 32 bits read as signed: 4294967297 becomes
  // "1" and 4294967295 becomes "-1".
  const auto text = [](long long id) { return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(id))); };
  // The return type is spelled out because a node's address and nullptr would not deduce to one
  // type. The list comes in by reference, so the address stays good after the lambda returns.
  const auto first = [](const auto& list, const std::string& id) -> const typename std::decay_t<decltype(list)>::value_type* {
    for (const auto& node : list) {
      if (node.self_id == id) return &node;
    }
    return nullptr;
  };
  // Holding the picker keeps its tree alive while the result runs, even if the shared slot is
  // emptied meanwhile.
  const auto picker = sharedAddressPicker();
  const Province* p = first(picker->areaInfo_.provinces, text(provinceId));
  // Each level is searched only inside the node found above it, so a city id that belongs to
  // another province counts as not found.
  const City* c = p ? first(p->cities, text(cityId)) : nullptr;
  const Block* b = c ? first(c->blocks, text(blockId)) : nullptr;
  if (!result) return;
  if (b) return result(true, p, c, b);
  // A partial match is not handed over: with province and city found but no such district, all
  // three pointers are null.
  result(false, nullptr, nullptr, nullptr);
}

std::optional<Block> MZAddressPicker::fetchBlockIdWithProvince(const std::string& province, const std::string& city,
                                                               const std::string& blockName) {
  const auto& provinces = sharedAddressPicker()->areaInfo_.provinces;
  for (const auto& p : provinces) {
    // A whole-name match settles the province: if the district is not in it, the answer is none
    // and the two-character search below is not tried.
    if (p.name == province) return findBlockInProvince(p, city, blockName);
  }
  // A geocoder may name a province differently ("浙江" for "浙江省"): its first two characters decide.
  if (platform::utf16Length(province) < 2) return std::nullopt;
  const std::string prefix = platform::utf16Prefix(province, 2);
  for (const auto& p : provinces) {
    if (p.name && platform::utf16Length(*p.name) >= 2 && platform::utf16Prefix(*p.name, 2) == prefix) {
      // The first province in tree order that shares the prefix decides, even when the district
      // turns out to be missing there.
      return findBlockInProvince(p, city, blockName);
    }
  }
  return std::nullopt;
}

// A city with the given name limits the search to itself; only when no city of the province has
// that name are the districts of all its cities searched. A district name shared by two cities
// then resolves to the first in tree order. The result is a copy, independent of later tree
// changes.
std::optional<Block> MZAddressPicker::findBlockInProvince(const Province& province, const std::string& city,
                                                          const std::string& blockName) {
  for (const auto& c : province.cities) {
    if (c.name != city) continue;
    for (const auto& b : c.blocks) {
      if (b.name == blockName) return b;
    }
    return std::nullopt;
  }
  for (const auto& c : province.cities) {
    for (const auto& b : c.blocks) {
      if (b.name == blockName) return b;
    }
  }
  return std::nullopt;
}

void MZAddressPicker::showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller) {
  if (!areaInfo_.empty()) return showPickerInController(controller);
  std::weak_ptr<MZAddressPicker> weak = weak_from_this();
  std::weak_ptr<platform::ViewController> weakController = controller;
  // Both captures are weak, so a slow fetch keeps neither the picker nor the screen alive, and the
  // wheel appears only if both still exist when it ends.
  fetchAllAddressWithCompletionBlock({[weak, weakController](platform::Result<void> fetched) {
                                        if (!fetched) return MZErrorToast::show(fetched.error(), "服务器请求错误");
                                        auto self = weak.lock();
                                        auto controller = weakController.lock();
                                        if (self && controller) self->showPickerInController(controller);
                                      },
                                      "regions for the picker"});
}

void MZAddressPicker::showAddressPickerInController(const std::shared_ptr<platform::ViewController>& controller,
                                                    const AddressModel& original) {
  // Rows left from an earlier preselection would otherwise stand in for names that are not found
  // this time.
  provinceRow_ = cityRow_ = blockRow_ = 0;
  if (hasText(original.province) || hasText(original.city) || hasText(original.block)) {
    std::weak_ptr<MZAddressPicker> weak = weak_from_this();
    // The delay is 0.3 * 1000 = 300 ms, which lets the call below replace addressPicker_ first
    // when the tree is already there. The names are captured by copy because the caller's model
    // may be gone by then.
    platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kPreselectionDelay * 1000)),
                                       [weak, original] {
                                         if (auto self = weak.lock()) self->adjustPickViewWithAddressModel(original);
                                       });
  }
  showAddressPickerInController(controller);
}

void MZAddressPicker::showPickerInController(const std::shared_ptr<platform::ViewController>& controller) {
  addressPicker_ = std::make_shared<platform::PickerView>(
      platform::Rect(0, 0, platform::Screen::main().bounds().size.width - 16, kWheelHeight));
  addressPicker_->setTag(kWheelTag);
  addressPicker_->setDataSource(std::static_pointer_cast<platform::PickerViewDataSource>(shared_from_this()));
  addressPicker_->setDelegate(std::static_pointer_cast<platform::PickerViewDelegate>(shared_from_this()));
  // Row counts come from the data source set above, and taking them fills currentProvince_ and
  // currentCity_, which the titles of columns 1 and 2 are read from.
  addressPicker_->reloadAllComponents();
  std::weak_ptr<MZAddressPicker> weak = weak_from_this();
  if (platform::Application::shared().systemVersionNumber() >= 8) {
    // The title is nothing but line breaks: it holds open the height that the wheel covers as a
    // subview.
    auto sheet = std::make_shared<platform::AlertController>(std::nullopt, kSheetRoom,
                                                             platform::AlertController::Style::ActionSheet);
    sheet->view()->addSubview(addressPicker_);
    sheet->view()->setClipsToBounds(true);
    sheet->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
    sheet->addAction(std::make_shared<platform::AlertAction>("确定", platform::AlertAction::Style::Default, [weak](auto&) {
      if (auto self = weak.lock()) self->confirm();
    }));
    controller->presentViewController(sheet, true);
    return;
  }
  auto sheet = std::make_shared<platform::ActionSheet>(kSheetRoom, "取消", "确定", std::vector<std::string>{});
  sheet->setDelegate(std::static_pointer_cast<platform::ActionSheetDelegate>(shared_from_this()));
  sheet->setTag(kSheetTag);
  auto frame = addressPicker_->frame();
  // The wheel was made 16 narrower than the screen, so a shift of 8 centres it: at a width of 320
  // it spans 8 to 312.
  frame.origin.x = 8;
  addressPicker_->setFrame(frame);
  sheet->addSubview(addressPicker_);
  sheet->showInView(controller->view());
}

void MZAddressPicker::actionSheetClickedButtonAtIndex(platform::ActionSheet&, long index) {
  if (index == 0) confirm();
}

// Both kinds of sheet end here. The rows are read from the wheel at this moment, not remembered
// from didSelectRow, so a wheel nobody turned delivers the rows it stands on.
void MZAddressPicker::confirm() {
  if (!addressPicker_ || !AddressResultBlock_) return;
  // Only nodes of the tree are delivered: a column without rows gives nothing for its level.
  const Province* p = at(areaInfo_.provinces, addressPicker_->selectedRow(0));
  if (!p) return;
  const City* c = at(p->cities, addressPicker_->selectedRow(1));
  const Block* b = c ? at(c->blocks, addressPicker_->selectedRow(2)) : nullptr;
  // The block may replace the tree (a refresh it starts): it gets copies.
  const Province province = *p;
  const std::optional<City> city = c ? std::optional<City>(*c) : std::nullopt;
  const std::optional<Block> block = b ? std::optional<Block>(*b) : std::nullopt;
  // The function is copied too: it may call setAddressResultBlock, which would otherwise destroy
  // it while it runs.
  auto result = AddressResultBlock_;
  // The pointers refer to the local copies and end with this call; a receiver that keeps a node
  // has to copy it.
  result(&province, city ? &*city : nullptr, block ? &*block : nullptr);
}

// Counting has a side effect the titles depend on: column 1 stores the selected province and
// column 2 the selected city, both as copies. After areaInfo_ is replaced they still hold nodes of
// the old tree until the columns are counted again.
long MZAddressPicker::numberOfRows(platform::PickerView& picker, long component) {
  if (component == 0) return static_cast<long>(areaInfo_.provinces.size());
  if (component == 1) {
    const Province* p = at(areaInfo_.provinces, picker.selectedRow(0));
    currentProvince_ = p ? std::optional<Province>(*p) : std::nullopt;
    return currentProvince_ ? static_cast<long>(currentProvince_->cities.size()) : 0;
  }
  if (component == 2) {
    const long row = picker.selectedRow(1);  // counts column 1 again, which takes the current province
    // Reading currentProvince_ before the row was taken could pair the row with the previous
    // province.
    const City* c = currentProvince_ ? at(currentProvince_->cities, row) : nullptr;
    currentCity_ = c ? std::optional<City>(*c) : std::nullopt;
    return currentCity_ ? static_cast<long>(currentCity_->blocks.size()) : 0;
  }
  return 0;
}

std::optional<std::string> MZAddressPicker::titleForRow(platform::PickerView&, long row, long component) {
  // A column not yet reloaded may ask for a row past its new list: row 0 answers.
  const auto pick = [row](const auto& list) -> std::optional<std::string> {
    if (list.empty()) return std::nullopt;
    const auto* node = at(list, row);
    // With three cities, row 7 gets the name of row 0 instead of none.
    return (node ? node : &list.front())->name;
  };
  if (component == 0) {
    // Column 0 reads the tree directly and has no such fallback.
    const auto* p = at(areaInfo_.provinces, row);
    return p ? p->name : std::nullopt;
  }
  if (component == 1) return currentProvince_ ? pick(currentProvince_->cities) : std::nullopt;
  if (component == 2) return currentCity_ ? pick(currentCity_->blocks) : std::nullopt;
  return std::nullopt;
}

void MZAddressPicker::didSelectRow(platform::PickerView& picker, long, long component) {
  if (component == 0) {
    // Rows go back to 0 before the reloads, since a row kept from a longer list, say 9 of eleven
    // cities, need not exist in the new one. Column 1 is reloaded before column 2 because the
    // districts are counted from the province that column 1 records.
    picker.selectRow(0, 1, false);
    picker.selectRow(0, 2, false);
    picker.reloadComponent(1);
    picker.reloadComponent(2);
  } else if (component == 1) {
    picker.selectRow(0, 2, false);
    picker.reloadComponent(2);
  }
}

// Names are resolved from province down, and the first one not found stops the search. A known
// province with an unknown city thus gives that province with the city and district rows
// unchanged, which are 0 after the preset show call.
void MZAddressPicker::adjustPickViewWithAddressModel(const AddressModel& address) {
  const auto& tree = sharedAddressPicker()->areaInfo_;
  if (!tree.empty()) {
    if (auto p = positionOf(tree.provinces, address.province)) {
      provinceRow_ = *p;
      const Province& province = tree.provinces[static_cast<std::size_t>(*p)];
      if (auto c = positionOf(province.cities, address.city)) {
        cityRow_ = *c;
        const City& city = province.cities[static_cast<std::size_t>(*c)];
        if (auto b = positionOf(city.blocks, address.block)) blockRow_ = *b;
      }
    }
  }
  if (!addressPicker_) return;
  // Each column gets its row before the next one is reloaded, because the next column's list
  // depends on it. Choosing the city row first would measure it against the cities of the province
  // shown before.
  addressPicker_->selectRow(provinceRow_, 0, false);
  addressPicker_->reloadComponent(1);
  addressPicker_->selectRow(cityRow_, 1, false);
  addressPicker_->reloadComponent(2);
  addressPicker_->selectRow(blockRow_, 2, false);
}
