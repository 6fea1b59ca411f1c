/*
 * Shows, loads, checks and saves one return address. dataSource holds the address as loaded and
 * newdataSource the copy being edited; a difference between the two is what counts as an unsaved
 * change. The five cells are built once, and each render fills them from newdataSource. Typed text
 * reaches that copy only when a field ends its editing, so leaving, saving and opening the picker
 * end the typing first. Loading starts when the view appears and may need a second request for the
 * region names before the form is filled.
 */
#include "shop/MZReturnAddressController.h"

#include <algorithm>
#include <cstdint>

#include "platform/foundation/Utf16.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZAddressService.h"
#include "ui/MZColorManager.h"
#include "ui/MZFormSave.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

constexpr double kAddressRowHeight = 72;
constexpr double kFooterHeight = 80;

// Parts of a text split at every single space ("a  b" has an empty part in the middle).
std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto space = text.find(' ', start);
    // The last part runs to the end of the text. A space at the end gives an empty last part, so
    // "a b " has three parts; an empty text has one empty part.
    parts.push_back(text.substr(start, space == std::string::npos ? std::string::npos : space - start));
    if (space == std::string::npos) return parts;
    start = space + 1;
  }
}

std::shared_ptr<platform::TextField> field(long tag, const char* placeholder, double x, double width) {
  auto f = std::make_shared<platform::TextField>();
  f->setFrame(platform::Rect(x, 0, width, 44));
  f->setTag(tag);
  f->setPlaceholder(placeholder);
  return f;
}

std::shared_ptr<platform::Label> caption(const char* text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 12, 80, 20));
  label->setText(text);
  label->setFont(platform::Font::system(15));
  return label;
}

}  // namespace

void MZReturnAddressController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZReturnAddressController>(); });
}

// Needs the screen to be held by a shared_ptr already, so it cannot be used in a constructor.
std::shared_ptr<MZReturnAddressController> MZReturnAddressController::self() {
  return std::static_pointer_cast<MZReturnAddressController>(shared_from_this());
}

void MZReturnAddressController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("退货地址");
  // The table comes first: pInitViewModel needs its cells, and the line after needs the button it
  // makes.
  pInitTableView();
  pInitViewModel();
  saveAddressBtn->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
}

void MZReturnAddressController::pInitTableView() {
  const double width = view()->bounds().width();
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, 0, width, view()->bounds().height() - 64),
                                                    platform::TableViewStyle::Grouped);
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, width, 20)));
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, kFooterHeight));
  footer->setBackgroundColor(platform::Color::clear());
  footerLabel = std::make_shared<platform::MarkupLabel>(platform::Rect(15, 0, width - 30, kFooterHeight));
  footerLabel->setBackgroundColor(platform::Color::clear());
  footerLabel->setTextColor(platform::Color::white(0.6));
  footer->addSubview(footerLabel);
  // The screen owns the views below and they own their blocks, so a strong pointer in a block
  // would form a cycle and keep the screen alive.
  std::weak_ptr<MZReturnAddressController> weak = self();
  footerLabel->setStyles(
      {{"body", {platform::Font::named("HelveticaNeue", 12), std::nullopt, std::nullopt, nullptr}},
       {"help", {std::nullopt, std::nullopt, "link", [weak](const std::string&) {
                   if (auto s = weak.lock()) s->openHelp();
                 }}},
       {"link", {std::nullopt, platform::Color::rgb255(45, 145, 238), std::nullopt, nullptr}}});
  footerLabel->setMarkup(kFooterMarkup);
  tableView->setTableFooterView(footer);
  // A tap beside the fields ends the typing; the rows still take their own taps.
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->setCancelsTouchesInView(false);
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto s = weak.lock()) s->pTouchTableView();
  });
  tableView->addGestureRecognizer(tap);
  view()->addSubview(tableView);

  saveAddressBtn = std::make_shared<platform::Button>();
  // The button starts 59 above the bottom and is 44 high, which leaves 15 below it. The table ends
  // 64 above the bottom, so 5 lie between the two.
  saveAddressBtn->setFrame(platform::Rect(15, view()->bounds().height() - 59, width - 30, 44));
  saveAddressBtn->setTitle("保存");
  saveAddressBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->saveAddressAction();
  });
  view()->addSubview(saveAddressBtn);

  // The five cells with their tagged views.
  const auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(self());
  // The cells are members made once, not made again per render. That lets textFieldWithTag find a
  // field even when its row is not on screen.
  nameCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kNameCell);
  nameCell_->contentView()->addSubview(caption("收货人"));
  auto name = field(kNameTag, "收货人姓名", 100, width - 115);
  name->setDelegate(delegate);
  nameCell_->contentView()->addSubview(name);

  phoneCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kPhoneCell);
  phoneCell_->contentView()->addSubview(caption("联系电话"));
  auto phone1 = field(kPhone1Tag, "区号", 100, 60);
  // The area code takes 100 to 160, then come 10 of space, and the number runs from 170 to 15
  // before the right edge.
  auto phone2 = field(kPhone2Tag, "电话号码", 170, width - 185);
  for (const auto& f : {phone1, phone2}) {
    f->setKeyboardType(platform::KeyboardType::NumberPad);
    f->setDelegate(delegate);
    phoneCell_->contentView()->addSubview(f);
  }

  areaCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kAreaCell);
  areaCell_->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  areaCell_->contentView()->addSubview(caption("所在地区"));
  auto area = field(kAreaTag, kAreaPlaceholder, 100, width - 130);
  area->setDelegate(delegate);
  // The region is never typed: a touch on its row opens the picker.
  area->setEnabled(false);
  areaCell_->contentView()->addSubview(area);

  addressCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kAddressCell);
  addressCell_->contentView()->addSubview(caption("详细地址"));
  auto address = std::make_shared<platform::TextView>(platform::Rect(95, 4, width - 110, kAddressRowHeight - 8));
  address->setTag(kAddressTag);
  address->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self()));
  addressCell_->contentView()->addSubview(address);

  noticeCell_ = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, kNoticeCell);
  noticeCell_->contentView()->addSubview(caption("通知手机"));
  auto notice = field(kNoticeTag, "接收退货通知的手机号", 100, width - 115);
  notice->setKeyboardType(platform::KeyboardType::NumberPad);
  notice->setDelegate(delegate);
  noticeCell_->contentView()->addSubview(notice);
  // A touch on a row of fields is for its fields: the row is not chosen, so no highlight stays under
  // their pale placeholders.
  for (const auto& cell : {nameCell_, phoneCell_, addressCell_, noticeCell_}) {
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
  }
}

// Can be run again: it keeps an existing viewModel, drops its sections and builds the one section
// anew. The order of the row calls is the order on screen.
void MZReturnAddressController::pInitViewModel() {
  if (!viewModel) viewModel = std::make_shared<PLSTableViewModel>();
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 1);
  std::weak_ptr<MZReturnAddressController> weak = self();
  // Each render shows the edit copy in the row's tagged views.
  const auto row = [&](const std::shared_ptr<platform::TableViewCell>& source, double height,
                       std::function<void(MZReturnAddressController&)> fill) {
    auto model = PLSTableViewCellModel::make(height);
    std::weak_ptr<platform::TableViewCell> cell = source;
    // If the screen has gone, the cell is returned as it is, without being filled. The weak
    // pointers keep the row model from holding either one.
    model->renderBlock = [weak, cell, fill](platform::IndexPath, platform::TableView&) {
      auto c = cell.lock();
      if (auto s = weak.lock(); s && c) fill(*s);
      return c;
    };
    section->cellModelArray.push_back(model);
  };
  row(nameCell_, 44, [](MZReturnAddressController& s) {
    s.textFieldWithTag(kNameTag)->setText(s.newdataSource.contact_name.value_or(""));
  });
  row(phoneCell_, 44, [](MZReturnAddressController& s) {
    s.textFieldWithTag(kPhone1Tag)->setText(s.newdataSource.phone1.value_or(""));
    s.textFieldWithTag(kPhone2Tag)->setText(s.newdataSource.phone2.value_or(""));
  });
  row(areaCell_, 44, [](MZReturnAddressController& s) {
    s.textFieldWithTag(kAreaTag)->setText(s.newdataSource.area.value_or(""));
  });
  // back() is the region row only because this stands directly after its row call; a row added in
  // between would get the picker instead.
  section->cellModelArray.back()->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto s = weak.lock()) s->showAreaPicker();
  };
  row(addressCell_, kAddressRowHeight, [](MZReturnAddressController& s) {
    s.addressView()->setText(s.newdataSource.address.value_or(""));
  });
  row(noticeCell_, 44, [](MZReturnAddressController& s) {
    s.textFieldWithTag(kNoticeTag)->setText(s.newdataSource.notice_mobile.value_or(""));
  });
  viewModel->sectionModelArray.push_back(section);
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  tableView->reloadData();
}

// Searches the four cells that hold text fields; the address has a text view and its own method.
// The result is null for an unknown tag or before the cells are made. The render blocks use it
// without a test, so their tags have to match those given in pInitTableView.
std::shared_ptr<platform::TextField> MZReturnAddressController::textFieldWithTag(long tag) const {
  for (const auto& cell : {nameCell_, phoneCell_, areaCell_, noticeCell_}) {
    if (!cell) continue;
    if (auto found = std::dynamic_pointer_cast<platform::TextField>(cell->contentView()->viewWithTag(tag))) return found;
  }
  return nullptr;
}

std::shared_ptr<platform::TextView> MZReturnAddressController::addressView() const {
  return addressCell_ ? std::dynamic_pointer_cast<platform::TextView>(addressCell_->contentView()->viewWithTag(kAddressTag))
                      : nullptr;
}

void MZReturnAddressController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Loaded once per screen: coming back from the help page keeps what was typed.
  if (!loaded_ && !loading_) pFetchDataSource();
  if (platform::Application::shared().systemVersionNumber() < 8) return;
  std::weak_ptr<MZReturnAddressController> weak = self();
  // Dropping the former registration first leaves one keyboard observer even if the view appears
  // twice without disappearing between.
  observers_.clear();
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
        if (auto s = weak.lock()) s->keyboardWillShow(note);
      }));
}

void MZReturnAddressController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  // Stores the text under the cursor in newdataSource before another page covers the form.
  pTouchTableView();
  observers_.clear();
}

// Ending the editing makes the field with the cursor report to textFieldDidEndEditing or
// textViewDidEndEditing, which write its text into newdataSource. Code that compares or sends
// newdataSource has to call this first.
void MZReturnAddressController::pTouchTableView() {
  if (tableView) tableView->endEditing(true);
}

void MZReturnAddressController::openHelp() {
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // The help address carries the token already: adding it again would repeat the parameters.
  auto page = MZWebViewController::webViewWithUrl(MZURLHelper::returnHelpURL());
  auto nav = navigationController();
  if (page && nav) nav->pushViewController(page, true);
}

// ---- loading ----

void MZReturnAddressController::pFetchDataSource() {
  // Set before the request, so that viewWillAppear does not start a second one while this one
  // runs. A failure other than kNoAddressCode clears it and leaves loaded_ false, so the next
  // appearance tries again.
  loading_ = true;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZReturnAddressController> weak = self();
  MZReturnAddressService::getReturnAddressWithResultBlock(
      {[weak](platform::Result<MZReturnAddressModel> address) {
         auto s = weak.lock();
         // The loading view is taken down even when the screen has gone.
         if (!s) return MZViewControllerLoader::dismiss();
         // On success the loading view and loading_ stay as they are, since pTakeLoaded may have
         // to ask for the region names; it ends both itself.
         if (address) return s->pTakeLoaded(std::move(address).value());
         MZViewControllerLoader::dismiss();
         s->loading_ = false;
         // 50000: the shop has no return address yet; the form stays as it is, and there is nothing to load again.
         if (address.error().code == kNoAddressCode) {
           s->loaded_ = true;
           return;
         }
         MZErrorToast::show(address.error(), std::string(PLServiceError::kServerRequestErrorText));
       },
       "return address"});
}

// Takes over the loaded address and finds names for its county_id, first through the picker, then
// through the service. Both ways end in pFinishLoad, which is what marks the load as done.
void MZReturnAddressController::pTakeLoaded(MZReturnAddressModel record) {
  // What the merchant typed while the address was on its way stays in the form.
  const bool keepEdits = !(newdataSource == dataSource);
  dataSource = std::move(record);
  // A missing county_id, or one that is not a number, counts as 0 and goes through the same
  // search.
  const auto code = PLServiceError::integerValue(nlohmann::json(dataSource.county_id.value_or(""))).value_or(0);
  const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
  // Integer division clears the lower digits: 330106 gives the province 330000, the city 330100
  // and the district 330106.
  const std::int32_t provinceId = c / 10000 * 10000, cityId = c / 100 * 100, districtId = c;
  bool found = false;
  // The block writes to locals by reference and found is read right after the call, so this relies
  // on the block being run before the call returns. Made to answer later, it would write to
  // variables that are gone.
  MZAddressPicker::fetchAddressWithProvinceId(provinceId, cityId, districtId,
                                              [&](bool ok, const Province* p, const City* ct, const Block* b) {
                                                if (!ok) return;
                                                found = true;
                                                pUpdateOriginDataSourceWithProvince(p->name, ct->name, b->name);
                                              });
  if (found) {
    MZViewControllerLoader::dismiss();
    return pFinishLoad(keepEdits);
  }
  std::weak_ptr<MZReturnAddressController> weak = self();
  // Reached only when the picker gave no match. The load is still open here, so every path of the
  // block that has a screen has to reach pFinishLoad; otherwise loading_ would stay set and no
  // later load could start.
  MZAddressService::getBlockInfoWithId(
      std::to_string(districtId), std::to_string(cityId),
      {[weak, keepEdits](platform::Result<Province> province) {
         MZViewControllerLoader::dismiss();
         auto s = weak.lock();
         if (!s) return;
         // The tests for empty lists come before the uses of front(), which must not be called on
         // an empty vector.
         if (!province || province->cities.empty() || province->cities.front().blocks.empty()) {
           MZErrorToast::show(province, std::string(PLServiceError::kServerRequestErrorText));
           // Without names the region becomes the placeholder. Unless earlier edits are kept, the
           // form then shows it, and pCheckAllParamExist refuses to save until a region is picked.
           s->pUpdateOriginDataSourceWithProvince(std::nullopt, std::nullopt, std::nullopt);
         } else {
           const City& city = province->cities.front();
           s->pUpdateOriginDataSourceWithProvince(province->name, city.name, city.blocks.front().name);
           MZAddressPicker::fetchAllAddressAndWriteToFile();
         }
         s->pFinishLoad(keepEdits);
       },
       "return address region"});
}

void MZReturnAddressController::pFinishLoad(bool keepEdits) {
  loading_ = false;
  loaded_ = true;
  // When edits are kept, the two copies go on differing, so leaving the form asks its question
  // even though the load is complete.
  if (!keepEdits) newdataSource = dataSource;
  tableView->reloadData();
}

// Both spaces are written even where a name is missing, so the text can be split again. Province A
// and city B without a district give "A B ", which splitAtSpaces turns into "A", "B" and an empty
// part.
std::string MZReturnAddressController::areaText(const std::optional<std::string>& province,
                                                const std::optional<std::string>& city,
                                                const std::optional<std::string>& district) {
  if (!province && !city && !district) return kAreaPlaceholder;
  return province.value_or("") + " " + city.value_or("") + " " + district.value_or("");
}

// Writes to dataSource, not to the edit copy: names found for a loaded code belong to the loaded
// address and are no change by the merchant. pFinishLoad then copies them over.
void MZReturnAddressController::pUpdateOriginDataSourceWithProvince(const std::optional<std::string>& province,
                                                                    const std::optional<std::string>& city,
                                                                    const std::optional<std::string>& district) {
  dataSource.area = areaText(province, city, district);
}

// The counterpart for a picked region: it changes the edit copy only, and sets the names and the
// id together so they cannot drift apart. Without a district the id is empty, and the check before
// saving answers 3.
void MZReturnAddressController::pSetAreaWithProvince(const std::optional<std::string>& province,
                                                     const std::optional<std::string>& city,
                                                     const std::optional<std::string>& district,
                                                     const std::optional<std::string>& countryId) {
  newdataSource.area = areaText(province, city, district);
  newdataSource.county_id = countryId;
}

// ---- editing ----

bool MZReturnAddressController::textFieldShouldBeginEditing(platform::TextField& field) {
  if (field.tag() != kAreaTag) return true;
  showAreaPicker();
  return false;
}

bool MZReturnAddressController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                const std::string& replacement) {
  std::size_t limit = 0;  // the length the text must stay below
  if (field.tag() == kPhone1Tag) limit = 5;
  if (field.tag() == kPhone2Tag || field.tag() == kNoticeTag) limit = 12;
  if (limit == 0) return true;
  // The limit is tested on the text as it would be after the change, so a paste is measured whole
  // and what it replaces is not counted. The area code can have up to 4 UTF-16 units, the two
  // phone numbers up to 11.
  const auto changed = platform::utf16Replace(field.text(), {range.location, range.length}, replacement);
  return platform::utf16Length(changed) < limit;
}

bool MZReturnAddressController::textFieldShouldReturn(platform::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void MZReturnAddressController::textFieldDidEndEditing(platform::TextField& field) {
  // The region field falls to the default, as its value comes from the picker and not from typing.
  switch (field.tag()) {
    case kNameTag: return pSetContractName(field.text());
    case kPhone1Tag: return pSetPhone1(field.text());
    case kPhone2Tag: return pSetPhone2(field.text());
    case kNoticeTag: return pSetNoticeMobile(field.text());
    default: return;
  }
}

bool MZReturnAddressController::textViewShouldChangeText(platform::TextView& view, platform::TextRange,
                                                         const std::string& text) {
  // Only a lone line break, as the return key sends it, ends the typing. A pasted text with a line
  // break among other characters is let in.
  if (text != "\n") return true;
  view.resignFirstResponder();
  return false;
}

void MZReturnAddressController::textViewDidEndEditing(platform::TextView& view) { pSetAddress(view.text()); }

void MZReturnAddressController::showAreaPicker() {
  // Typed text has to be stored before the picker answers: its block reloads the table, and the
  // render would put the older values of newdataSource over the fields.
  pTouchTableView();
  auto picker = MZAddressPicker::sharedAddressPicker();
  std::weak_ptr<MZReturnAddressController> weak = self();
  // The picker is shared, so its block is set anew at each opening, and the weak pointer keeps it
  // from holding this screen afterwards.
  picker->setAddressResultBlock([weak](const Province* p, const City* c, const Block* b) {
    auto s = weak.lock();
    if (!s) return;
    // A level that was not chosen comes as null and turns into an empty name. The id is that of
    // the district, the only one the address keeps.
    s->pSetAreaWithProvince(p ? p->name : std::nullopt, c ? c->name : std::nullopt, b ? b->name : std::nullopt,
                            b ? b->self_id : std::nullopt);
    s->tableView->reloadData();
  });
  const std::string area = newdataSource.area.value_or("");
  if (!area.empty() && area != kAreaPlaceholder) {
    const auto parts = splitAtSpaces(area);
    // Only exactly three parts can be assigned to province, city and district. A name with a space
    // in it gives more, and the picker then opens without a preset region.
    if (parts.size() == 3) return picker->showAddressPickerInController(shared_from_this(), AddressModel{parts[0], parts[1], parts[2]});
  }
  picker->showAddressPickerInController(shared_from_this());
}

void MZReturnAddressController::keyboardWillShow(const platform::Notification& note) {
  std::shared_ptr<platform::View> editing;
  // Looks only at the direct children of each visible cell's first subview, so a field placed
  // deeper in a cell would not be found.
  for (const auto& cell : tableView->visibleCells()) {
    if (cell->subviews().empty()) continue;
    for (const auto& v : cell->subviews().front()->subviews()) {
      if (v->isFirstResponder()) editing = v;
    }
  }
  // A notification without the frame counts as a keyboard of height 0.
  const double keyboard = note.userInfo.is_object() && note.userInfo.contains(platform::Keyboard::kFrameBeginKey)
                              ? platform::Keyboard::rectFromJson(note.userInfo[platform::Keyboard::kFrameBeginKey]).height()
                              : 0;
  const double x = tableView->contentOffset().x;
  // With no field found, the table is moved up by the height of the keyboard.
  if (!editing) return tableView->setContentOffset({x, keyboard}, true);
  auto superview = editing->superview();
  const platform::Rect f = editing->frame();
  const platform::Point centre{f.x() + f.width() / 2, f.y() + f.height() / 2};
  // A frame is given in the coordinates of the superview, so the centre has to be converted from
  // there to the table.
  const platform::Point inTable = superview ? superview->convertPoint(centre, tableView.get()) : centre;
  // The field goes to the middle of what the bars and the keyboard leave in view; the form's top
  // row never goes under the navigation bar (the table lies under it, inset by its height).
  const double screenHeight = platform::Screen::main().bounds().height();
  const double top = tableView->contentInset().top;
  // With a screen of 667, a keyboard of 258 and an inset of 64, 345 stay in view. A centre at 300
  // gives 300 - 64 - 172.5 = 63.5; one at 100 gives -136.5, which the next line raises to -64.
  const double y = inTable.y - top - (screenHeight - keyboard - top) / 2;
  tableView->setContentOffset({x, std::max(y, -top)}, true);
}

// ---- leaving and saving ----

bool MZReturnAddressController::navigationShouldPopOnBackButton() {
  // Without this, a change in the field still being typed in would be missing from the comparison,
  // and the screen would close without asking.
  pTouchTableView();
  if (newdataSource == dataSource) return true;
  std::weak_ptr<MZReturnAddressController> weak = self();
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    auto s = weak.lock();
    // Index 0 is the single entry in the list of other buttons; any other answer stays on the
    // form.
    if (!s || index != 0) return;
    if (auto nav = s->navigationController()) nav->popViewController(true);
  });
  // The back step is refused at once, and the pop follows later from the alert's block if the
  // merchant agrees.
  return false;
}

// Gives the number of the first empty part in the order of the rows, or 0 when nothing is missing.
// checkMessage uses the same numbers, so the two have to change together. phone1, the area code,
// is not tested and may stay empty.
int MZReturnAddressController::pCheckAllParamExist() const {
  const auto& a = newdataSource;
  if (MZReturnAddressModel::isStringEmpty(a.contact_name)) return 1;
  if (MZReturnAddressModel::isStringEmpty(a.phone2)) return 2;
  // The placeholder, or a region without its district, is no region: the save needs county_id.
  if (MZReturnAddressModel::isStringEmpty(a.area) || a.area == kAreaPlaceholder ||
      MZReturnAddressModel::isStringEmpty(a.county_id)) {
    return 3;
  }
  if (MZReturnAddressModel::isStringEmpty(a.address)) return 4;
  if (MZReturnAddressModel::isStringEmpty(a.notice_mobile)) return 5;
  return 0;
}

std::string MZReturnAddressController::checkMessage(int code) {
  switch (code) {
    case 1: return "收货人姓名不能为空";
    case 2: return "联系电话不能为空";
    case 3: return "联系地址不能为空";
    case 4: return "详细地址不能为空";
    case 5: return "手机号码不能为空";
    default: return "";
  }
}

void MZReturnAddressController::saveAddressAction() {
  // The field still being typed in counts.
  pTouchTableView();
  // Any code but 0 stops the save with its message; only the first gap is named, so several gaps
  // are told one save at a time.
  if (const int code = pCheckAllParamExist()) {
    PLAlertView::showAlertViewWithTitle("", checkMessage(code), "OK", {}, nullptr);
    return;
  }
  pSaveReturnAddress();
}

// Expects that saveAddressAction has ended the typing and checked the fields. An unchanged address
// closes the screen without a request, and saveAddressSuccessBlock is not called then.
void MZReturnAddressController::pSaveReturnAddress() {
  if (newdataSource == dataSource) {
    if (auto nav = navigationController()) nav->popViewController(true);
    return;
  }
  MZReturnAddressService::saveReturnAddressWithReturnAddressModel(
      newdataSource, MZFormSave::start<MZReturnAddressController>(self(), PLServiceError::kServerRequestErrorText,
                                                                  [](MZReturnAddressController& screen) {
                                                                    // The block is copied out before the pop, so it can
                                                                    // still be called after the screen has left the
                                                                    // navigation stack.
                                                                    auto block = screen.saveAddressSuccessBlock;
                                                                    if (auto nav = screen.navigationController()) nav->popViewController(true);
                                                                    if (block) block();
                                                                  },
                                                                  "return address save"));
}
