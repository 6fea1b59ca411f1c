/*
 * Runs the form that adds or edits one offline outlet, as a table of fixed rows whose controls are
 * built once and kept. viewDidLoad builds the controls, fills them, and then records the hours and
 * place that hasChanges compares with when the user leaves. A new place comes back from the map
 * page and new hours from their own screen; both land in members that recordToSend reads along
 * with the controls. A save checks the input, uploads the pending pictures, and then sends the
 * record, because the record needs the addresses those uploads return.
 */
#include "outlets/MZAddDoorShopViewController.h"

#include <algorithm>
#include <regex>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/MZTalkingDataManager.h"
#include "outlets/MZDoorShopBSTimeViewController.h"
#include "outlets/MZDoorShopService.h"
#include "outlets/MZDoorShopSetController.h"
#include "outlets/MZOutletScreens.h"
#include "outlets/MZSortBSTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"

namespace {

const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
const platform::Color kDarkText = platform::Color::rgb(0.314, 0.314, 0.314);
// Shared by the description hint and the empty hours row, so both read as input not yet given.
const platform::Color kPlaceholderText = platform::Color::rgb(0.733, 0.733, 0.761, 0.75);
constexpr const char* kMoreMenuPicture = "card_more";

void alert(const std::string& message, const std::string& button = "知道了") {
  PLAlertView::showAlertViewWithTitle("", message, button, {}, nullptr);
}


// The title ends at 15 + 70 = 85, which leaves 10 points before the inputs that start at 95.
std::shared_ptr<platform::Label> rowTitle(const std::string& title) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 12, 70, 20));
  label->setFont(platform::Font::system(15));
  label->setTextColor(platform::Color::rgb255(51, 51, 51));
  label->setText(title);
  return label;
}

std::shared_ptr<platform::TextField> field(platform::Rect frame, const std::string& placeholder) {
  auto f = std::make_shared<platform::TextField>(frame);
  f->setPlaceholder(placeholder);
  f->setFont(platform::Font::system(15));
  return f;
}

}  // namespace

// Works only while a shared_ptr owns the form, so it cannot be used in a constructor.
std::shared_ptr<MZAddDoorShopViewController> MZAddDoorShopViewController::self() {
  return std::static_pointer_cast<MZAddDoorShopViewController>(shared_from_this());
}

void MZAddDoorShopViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZAddDoorShopViewController::backToLastVC), me));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  // Everything below reaches into the controls, and the grid needs selectImgBg as its container,
  // so this must run first.
  buildControls();
  styleTypeButton(*storeBtn, false);
  styleTypeButton(*extractBtn, false);
  // The grid (four pictures a line, no cover mark), in its container.
  moveView = MZMoveNewGoodsImagesView::initWithFrame(platform::Rect(0, 0, view()->bounds().width(), 76));
  pictureGrid = MZPictureGrid::make(me, moveView, kMaxPictures,
                                    [](const std::string& message, const std::string& no, const std::string& yes,
                                       std::function<void()> onYes, std::function<void()> onNo) {
                                      auto question = PLAlertView::alertViewWithTitle("", message);
                                      question->setCancelButtonWithTitle(no, std::move(onNo));
                                      question->addButtonWithTitle(yes, std::move(onYes));
                                      question->show();
                                    });
  moveView->setShowFrontCorcerInFirstCell(false);
  selectImgBg->addSubview(moveView);
  saveBtn->setBackgroundColor(kAccent);
  saveBtn->layer().setCornerRadius(4);
  // The hint lies over the text view, so it has to be hidden from the start when the outlet
  // already has a description. Later changes are handled by textViewDidChange.
  recommendTips->setHidden(type == kEdit && doorShopModel && !doorShopModel->describe.value_or("").empty());
  for (const auto& input : {doorShopName, doorshopPhone1, doorshopPhone2}) {
    std::weak_ptr<MZAddDoorShopViewController> weak = me;
    // The observer keeps a plain pointer to the input. It is used only after the weak reference
    // has locked, when the form that owns the input is still there.
    platform::TextField* watched = input.get();
    observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        platform::TextField::kTextDidChangeNotification,
        [weak, watched](const platform::Notification&) {
          if (auto self = weak.lock()) self->textFieldChanged(*watched);
        },
        watched));
  }
  if (type == kEdit) {
    // Level 0 sees the outlet with its text inputs and the map button disabled and the save button
    // hidden. Other levels get the menu that leads to deletion.
    if (MZShopRights::shared().level() != 0) {
      std::weak_ptr<MZAddDoorShopViewController> weak = me;
      navigationItem().setRightBarButtonItem(MZBarButtonItem::pictureItem(
          kMoreMenuPicture, "更多", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
            if (auto self = weak.lock()) self->deleteDoorShop();
          }));
    } else {
      editLocationBtn->setEnabled(false);
      doorShopName->setEnabled(false);
      doorshopPhone1->setEnabled(false);
      doorshopPhone2->setEnabled(false);
      recommendTV->setEditable(false);
      saveBtn->setHidden(true);
      alert("暂无权限", "确定");
    }
  }
  // fillFromOutlet does not set the place, so the address must be given by whoever opens the form,
  // for an edit as well.
  doorShopLocationLB->setText(address.value_or(""));
  if (type == kEdit && doorShopModel) {
    setTitle("编辑线下网点");
    fillFromOutlet();
  } else {
    setTitle("添加线下网点");
    showHours();
  }
  // Taken after the form is filled, so that hasChanges sees the loaded text as unchanged. Taken
  // earlier, leaving an untouched edit would ask for confirmation.
  oldBSHours = doorshopBSHours->text();
  openedPlace_ = {doorShopLocationLB->text(), lat, lng};
  tableView->reloadData();
}

void MZAddDoorShopViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  // A new form waits under the map page; the place may arrive after its view was made.
  if (type == kAdd && doorShopLocationLB->text().empty() && !address.value_or("").empty()) {
    doorShopLocationLB->setText(*address);
    // The starting place moves along with the label, so a place that arrives late does not count
    // as a change made by the user. The empty-label test above keeps a place already shown from
    // being overwritten.
    openedPlace_ = {*address, lat, lng};
    tableView->reloadData();
  }
}

void MZAddDoorShopViewController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  view()->endEditing(true);
}

// Builds every control first and then one kept cell per row. The order of the makeCell calls is
// the order of the table, so it must agree with the row constants used for heights and taps.
void MZAddDoorShopViewController::buildControls() {
  const double width = view()->bounds().width();
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
  tableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  tableView->setSeparatorInset({0, 15, 0, 0});
  auto me = self();
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);

  // Inputs end 15 points before the right edge: at a width of 375 this one runs from 95 to 360.
  // The phone row shares the same span, with 95 to 155 for the area code, a gap of 10, then 165 to
  // 360.
  doorShopName = field(platform::Rect(95, 7, width - 110, 30), "请输入网点名称");
  doorshopPhone1 = field(platform::Rect(95, 7, 60, 30), "区号");
  doorshopPhone1->setKeyboardType(platform::KeyboardType::NumberPad);
  doorshopPhone2 = field(platform::Rect(165, 7, width - 180, 30), "请输入联系电话");
  doorshopPhone2->setKeyboardType(platform::KeyboardType::NumberPad);
  doorShopPicLB = rowTitle("网点照片");
  selectImgBg = std::make_shared<platform::View>(platform::Rect(0, 44, width, 76));
  storeBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(95, 8, 80, 28));
  storeBtn->setTitle("线下门店");
  // A shared pointer captured here would make the form and its button keep each other alive. The
  // plain this relies on the button not outliving the form.
  storeBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { storeBtnClick(); });
  extractBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(185, 8, 90, 28));
  extractBtn->setTitle("买家自提点");
  extractBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { extractBtnClick(); });
  // Each type's words inside its frame, with room on either side: in the buttons' own 18 points
  // "买家自提点" ran over its frame.
  for (const auto& button : {storeBtn, extractBtn}) button->titleLabel()->setFont(platform::Font::system(14));
  // Ends at width - 65, five points before the edit button that starts at width - 60.
  doorShopLocationLB = std::make_shared<platform::Label>(platform::Rect(95, 4, width - 160, 36));
  doorShopLocationLB->setNumberOfLines(2);
  doorShopLocationLB->setFont(platform::Font::system(14));
  editLocationBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(width - 60, 7, 50, 30));
  editLocationBtn->setTitle("修改");
  editLocationBtn->setTitleColor(kAccent);
  editLocationBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { backToMap(); });
  doorshopBSHours = std::make_shared<platform::Label>(platform::Rect(95, 12, width - 132, 20));
  // Zero means no line limit; heightForRow measures the text and sizes this label to it. The label
  // stops 37 points short of the edge, which leaves room for the row's arrow.
  doorshopBSHours->setNumberOfLines(0);
  doorshopBSHours->setFont(platform::Font::system(14));
  // The description starts where its hint does, in the hint's type.
  recommendTV = std::make_shared<platform::TextView>(platform::Rect(15, 4, width - 30, 95));
  recommendTV->setFont(platform::Font::system(14));
  recommendTV->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(me));
  recommendTips = std::make_shared<platform::Label>(platform::Rect(15, 12, width - 30, 20));
  recommendTips->setText("请输入网点介绍");
  recommendTips->setTextColor(kPlaceholderText);
  recommendTips->setFont(platform::Font::system(14));
  saveBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 20, width - 30, 44));
  saveBtn->setTitle("保存");
  saveBtn->addAction(platform::kTouchUpInside, [this](platform::Control&) { completeBtnClick(); });
  // The height is 20 above the button, 44 for it and 20 below.
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 84));
  footer->addSubview(saveBtn);
  tableView->setTableFooterView(footer);

  // Records a cell and its parts without attaching them; cellForRow does that. A title, when
  // given, becomes the first part, and an empty one leaves the parts as they are.
  auto makeCell = [&](const std::string& title, std::vector<std::shared_ptr<platform::View>> parts) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "row");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    cells_.push_back(cell);
    cellParts_.push_back(title.empty() ? parts : [&] {
      parts.insert(parts.begin(), rowTitle(title));
      return parts;
    }());
  };
  makeCell("网点名称", {doorShopName});
  makeCell("联系电话", {doorshopPhone1, doorshopPhone2});
  // No title is passed because doorShopPicLB is the title here, kept as a member so that
  // heightForRow can measure from it.
  makeCell("", {doorShopPicLB, selectImgBg});
  auto note = std::make_shared<platform::Label>(platform::Rect(15, 44, width - 30, 16));
  note->setFont(platform::Font::system(12));
  note->setTextColor(platform::Color::rgb255(153, 153, 153));
  note->setText("自提接待时间默认与营业时间一致");
  makeCell("网点类型", {storeBtn, extractBtn, note});
  makeCell("网点地址", {doorShopLocationLB, editLocationBtn});
  makeCell("营业时间", {doorshopBSHours});
  // These two lines act on the cell made last, so they must directly follow the hours row. A row
  // added in between would take the arrow and the highlight.
  cells_.back()->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cells_.back()->setSelectionStyle(platform::CellSelectionStyle::Default);
  // The hint comes after the text view so that it is attached later and lies on top.
  makeCell("", {recommendTV, recommendTips});
}

// Hands out the kept cell for the row instead of a recycled one, so typed text stays in its
// control while scrolling. Parts are attached on first use, and the superview test skips them on
// later reloads. A row past the end gets a blank cell.
std::shared_ptr<platform::TableViewCell> MZAddDoorShopViewController::cellForRow(platform::TableView&,
                                                                              platform::IndexPath indexPath) {
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= cells_.size()) return std::make_shared<platform::TableViewCell>();
  auto cell = cells_[row];
  for (const auto& part : cellParts_[row]) {
    if (part->superview() != cell->contentView()) cell->contentView()->addSubview(part);
  }
  return cell;
}

// Heights follow the frames set in buildControls, so a control that is moved or resized there
// needs its row checked here.
std::optional<double> MZAddDoorShopViewController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  const double width = view()->bounds().width();
  switch (indexPath.row) {
    case kHoursRow: {
      // Measuring also resizes the label, so the row and its text stay in step. Text 17 points
      // high gives a label of 20 and a row of 41; text 60 high gives 60 and 84.
      const auto size = platform::FontMetrics::boundingSize(doorshopBSHours->text(), doorshopBSHours->font(),
                                                            {width - 132, 10000});
      doorshopBSHours->setFrame(platform::Rect(95, 12, width - 132, std::max(20.0, size.height)));
      return size.height + 24;
    }
    case kDescriptionRow:
      // The text view is 95 high with 4 points above and below it.
      return 103;
    case kPicturesRow: {
      // The grid gives its own height once it exists; until then one line of four pictures is
      // estimated, 90.75 points at a width of 375.
      const double grid = moveView ? moveView->totalHeight() : (width - 60) * 0.25 + 12;
      // The title ends at 32, and 12 more gives 44, where the picture container begins. A grid 76
      // points high makes a row of 44 + 76 + 5 = 125.
      return doorShopPicLB->frame().maxY() + 12 + grid + 5;
    }
    case kTypeRow:
      // The note under the type buttons ends at 44 + 16 = 60, and 4 points are left below it.
      return 64;
    default:
      return 44;
  }
}

void MZAddDoorShopViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.row == kHoursRow) openHours();
}

void MZAddDoorShopViewController::scrollViewWillBeginDragging(platform::ScrollView&) { view()->endEditing(true); }

// The button's selected flag is where the form keeps the outlet's type: hasChanges,
// completeBtnClick and recordToSend all read it. A change of type therefore has to go through
// here, so that flag and look agree.
void MZAddDoorShopViewController::styleTypeButton(platform::Button& button, bool selected) {
  button.setSelected(selected);
  // Each type is on or off by itself; the red frame says which are on, to a reader as to the eye.
  button.setAccessibilitySelected(selected);
  const auto color = selected ? platform::Color::rgb(1.0, 0.314, 0.314) : platform::Color::rgb(0.6, 0.6, 0.6, 0.8);
  button.layer().setCornerRadius(3);
  button.layer().setBorderWidth(1.4);
  button.layer().setBorderColor(color);
  // The title takes the same colour in both states, so it matches the border whichever state the
  // button draws.
  button.setTitleColor(color, platform::kStateNormal);
  button.setTitleColor(color, platform::kStateSelected);
}

// The two types toggle independently, so both may be on. Having neither is allowed until
// completeBtnClick refuses the save.
void MZAddDoorShopViewController::storeBtnClick() { styleTypeButton(*storeBtn, !storeBtn->isSelected()); }
void MZAddDoorShopViewController::extractBtnClick() { styleTypeButton(*extractBtn, !extractBtn->isSelected()); }

// Needs doorShopModel to be set, which viewDidLoad checks before calling. The grid must exist too,
// since loadPic hands it the images.
void MZAddDoorShopViewController::fillFromOutlet() {
  const auto& shop = *doorShopModel;
  doorShopName->setText(shop.name);
  doorshopPhone1->setText(shop.phone1.value_or(""));
  doorshopPhone2->setText(shop.phone2.value_or(""));
  recommendTV->setText(shop.describe.value_or(""));
  recommendTV->scrollToTop();
  styleTypeButton(*storeBtn, shop.is_store);
  styleTypeButton(*extractBtn, shop.is_self_fetch);
  bsTimeArray->clear();
  const auto& entries = shop.business_hours_advanced;
  if (entries) {
    for (const auto& element : *entries) {
      // An entry may be stored as an object or as text; one that yields no model is left out of
      // the list.
      if (auto entry = MZDoorShopBSTimeModel::fromObjectOrText(element))
        bsTimeArray->push_back(std::make_shared<MZDoorShopBSTimeModel>(std::move(*entry)));
    }
  }
  // Structured entries come first, then the outlet's plain text, then the placeholder. With plain
  // text alone bsTimeArray stays empty, which recordToSend relies on to know that the text must be
  // kept.
  if (entries && !entries->empty()) {
    setHoursText(hoursSummary(*bsTimeArray));
  } else if (!shop.business_hours.value_or("").empty()) {
    setHoursText(*shop.business_hours);
  } else {
    setHoursText(std::nullopt);
  }
  loadPic();
}

// No value means the placeholder, pale and on the right; a value is dark and on the left. The
// label's text is also what hasChanges compares, so it is more than decoration.
void MZAddDoorShopViewController::setHoursText(const std::optional<std::string>& shown) {
  if (shown) {
    doorshopBSHours->setText(*shown);
    doorshopBSHours->setTextColor(kDarkText);
    doorshopBSHours->setTextAlignment(platform::TextAlignment::Left);
  } else {
    doorshopBSHours->setText(kHoursPlaceholder);
    doorshopBSHours->setTextColor(kPlaceholderText);
    doorshopBSHours->setTextAlignment(platform::TextAlignment::Right);
  }
}

// Looks at the entries alone, so an emptied list shows the placeholder even if the outlet has
// plain text for its hours.
void MZAddDoorShopViewController::showHours() {
  setHoursText(bsTimeArray->empty() ? std::nullopt : std::optional<std::string>(hoursSummary(*bsTimeArray)));
}

// Each entry ends with the full-width semicolon, the last one too. Opening at 09:00 and closing at
// 18:00 gives the joined weekdays, a space and "09:00 - 18:00；". Entries must not be null here.
std::string MZAddDoorShopViewController::hoursSummary(const std::vector<Entry>& entries) {
  std::string summary;
  for (const auto& entry : entries) {
    summary += MZWeekdays::join(entry->weekdays) + " " + entry->open_time + " - " + entry->close_time + "；";
  }
  return summary;
}

void MZAddDoorShopViewController::openHours() {
  auto hours = MZOutletScreens::make<MZDoorShopBSTimeViewController>();
  auto nav = navigationController();
  // Without a navigation controller there is nowhere to show the screen, so the tap does nothing.
  if (!hours || !nav) return;
  hours->setDataSouceWithBSTimeArray(bsTimeArray);
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  hours->setSaveBSTimeBlock([weak](const EntryList& list) {
    auto self = weak.lock();
    if (!self) return;
    self->bsTimeArray = list;
    // Set even when the list comes back empty. That is how recordToSend tells hours the user
    // cleared from plain text that was left alone.
    self->hoursEdited_ = true;
    self->showHours();
    // The height of the hours row depends on its text, so the table has to ask for it again.
    self->tableView->reloadData();
  });
  nav->pushViewController(hours, true);
}

// --- text input

void MZAddDoorShopViewController::textFieldChanged(platform::TextField& input) {
  // Cuts keep whole characters: a cut inside a surrogate pair made the text invalid.
  const std::size_t limit = &input == doorShopName.get() ? kNameLimit
                            : &input == doorshopPhone1.get() ? kPhone1Limit
                                                             : kPhone2Limit;
  // Length is counted in UTF-16 units, where an emoji often takes two. With a limit of 5, "abcd"
  // plus such an emoji is 6 units and is cut to "abcd". Text within the limit is not written back.
  if (platform::utf16Length(input.text()) > limit) input.setText(platform::utf16Prefix(input.text(), limit));
}

void MZAddDoorShopViewController::textViewDidChange(platform::TextView& textView) {
  if (platform::utf16Length(textView.text()) > kDescriptionLimit)
    textView.setText(platform::utf16Prefix(textView.text(), kDescriptionLimit));
  // Read after the cut, so the hint follows the text that is really left in the view.
  recommendTips->setHidden(!textView.text().empty());
}

void MZAddDoorShopViewController::textViewDidEndEditing(platform::TextView& textView) { textView.setContentOffset({0, 0}); }

// True for non-empty text with anything but the digits 0 to 9: "010" passes and "010-1" does not.
// Empty text gives false, so a required field needs its own check for emptiness.
bool MZAddDoorShopViewController::hasEnvoySymbol(const std::string& input) const {
  static const std::regex digits("^[0-9]*$");
  return !input.empty() && !std::regex_match(input, digits);
}

// --- the map page

void MZAddDoorShopViewController::backToMap() {
  // The page is told whether an outlet is being created or edited through the type in its address.
  auto url = MZURLHelper::addTokenToURL(MZURLHelper::storeMapURLWithType(type == kAdd ? "create" : "edit"));
  auto map = MZWebViewController::webViewWithUrl(url, true);
  auto nav = navigationController();
  if (!map || !nav) return;
  map->setJsbridgeDelegate(std::static_pointer_cast<PLSelvaneWebManagerDelegate>(self()));
  // Held weakly, so the navigation stack decides how long the page lives. The bridge methods below
  // lock it before use.
  webController = map;
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  nav->pushViewController(map, true);
}

// Answers with the current coordinates whatever type of data the page names. Coordinates not yet
// known go out as empty strings.
void MZAddDoorShopViewController::getDataFromNativeWithDataType(const std::string&, const nlohmann::json&) {
  if (auto map = webController.lock())
    map->getDataToRemoveWithDataType(std::string(kMapDataType), {{"lat", lat.value_or("")}, {"lng", lng.value_or("")}});
}

// Replaces the whole place at once, so parts of the old and the new one do not mix. A missing
// address shows as empty text. openedPlace_ is left alone, which lets hasChanges notice the move.
void MZAddDoorShopViewController::setDataToNativeWithDataType(const std::string&, const nlohmann::json& data) {
  auto text = [&data](const char* key) { return MZOutletScreens::bridgeText(data, key); };
  doorShopLocationLB->setText(text("address").value_or(""));
  // The parts are joined without a separator, and a missing one adds nothing: "浙江省", "杭州市" and
  // "西湖区" give "浙江省杭州市西湖区".
  area = text("province").value_or("") + text("city").value_or("") + text("district").value_or("");
  province = text("province");
  city = text("city");
  areacode = text("areacode");
  lat = text("lat");
  lng = text("lng");
  tableView->reloadData();
  auto map = webController.lock();
  // Pops only while the map page is on top. If the user has already gone back, a pop here would
  // close the form itself.
  if (auto nav = navigationController(); nav && map && nav->topViewController() == map) nav->popViewController(true);
  webController.reset();
}

// --- leaving

bool MZAddDoorShopViewController::hasChanges() const {
  // The place counts as moved when its text or either coordinate differs, so a new point under the
  // same address is a change as well.
  const bool placeMoved = doorShopLocationLB->text() != std::get<0>(openedPlace_) || lat != std::get<1>(openedPlace_) ||
                          lng != std::get<2>(openedPlace_);
  if (type == kEdit && doorShopModel) {
    const auto& shop = *doorShopModel;
    std::vector<std::string> shown;
    for (const auto& picture : selectedPhotos) {
      // A picture not yet uploaded cannot be part of the stored outlet, so one is enough to
      // decide.
      if (picture.pending()) return true;
      shown.push_back(picture.address);
    }
    // The lists are compared in order, so a reorder counts as well as a removal: a, b against b, a
    // differs. Hours are compared by their shown text, not entry by entry.
    return shown != shop.image_thumb || doorShopName->text() != shop.name ||
           doorshopPhone1->text() != shop.phone1.value_or("") || doorshopPhone2->text() != shop.phone2.value_or("") ||
           recommendTV->text() != shop.describe.value_or("") || doorshopBSHours->text() != oldBSHours ||
           storeBtn->isSelected() != shop.is_store || extractBtn->isSelected() != shop.is_self_fetch || placeMoved;
  }
  // A new form has no stored outlet to compare with, so whatever has been entered or switched on
  // counts.
  return !selectedPhotos.empty() || !doorShopName->text().empty() || !doorshopPhone1->text().empty() ||
         !doorshopPhone2->text().empty() || !bsTimeArray->empty() || !recommendTV->text().empty() ||
         storeBtn->isSelected() || extractBtn->isSelected() || placeMoved;
}

void MZAddDoorShopViewController::backToLastVC() {
  if (!hasChanges()) return returnToList();
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto question = PLAlertView::alertViewWithTitle("", type == kEdit ? "确定放弃编辑网点？" : "确定放弃添加网点？");
  question->setCancelButtonWithTitle("取消", nullptr);
  question->addButtonWithTitle("确定", [weak] {
    auto self = weak.lock();
    if (!self) return;
    // An upload may still be running when the user leaves. Once the form is gone its callbacks
    // stop at the weak reference and finishUpload does not run, so the progress view is taken down
    // here.
    if (self->uploadImageView) self->uploadImageView->removeAllViewFormSuperView();
    self->returnToList();
  });
  question->show();
}

// Goes straight back to the outlet list, past screens in between such as the map page. If the list
// is not in the stack, it goes back one step.
void MZAddDoorShopViewController::returnToList() {
  auto nav = navigationController();
  if (!nav) return;
  for (const auto& screen : nav->viewControllers()) {
    if (std::dynamic_pointer_cast<MZDoorShopSetController>(screen)) {
      nav->popToViewController(screen, true);
      return;
    }
  }
  nav->popViewController(true);
}

// --- saving

void MZAddDoorShopViewController::completeBtnClick() {
  // The checks run in this order and the first that fails ends the save, so the user sees one
  // message at a time.
  if (!storeBtn->isSelected() && !extractBtn->isSelected()) return alert("您还未设置线下网点类型哦", "确定");
  if (doorShopName->text().empty()) return alert("请输入网点名称");
  if (doorshopPhone2->text().empty()) return alert("请输入联系电话");
  if (selectedPhotos.empty()) return alert("请添加至少一张照片");
  // The area code may be left empty, since empty text passes this test; the phone number was
  // already required above.
  if (hasEnvoySymbol(doorshopPhone1->text()) || hasEnvoySymbol(doorshopPhone2->text())) {
    MZNotificationManager::showNotificationwith(std::string("网点参数格式错误"));
    return;
  }
  if (type == kEdit) return editSave();
  addSave();
}

// Joins the full addresses in the order shown. Pending pictures are skipped without leaving a
// stray comma, so a, a pending one and b give "a,b". It therefore has to run after the uploads
// have filled in their addresses.
std::string MZAddDoorShopViewController::pictureText() const {
  std::string joined;
  for (const auto& picture : selectedPhotos) {
    if (picture.pending()) continue;
    if (!joined.empty()) joined += ",";
    joined += picture.fullAddress;
  }
  return joined;
}

// Reads the controls and members at the moment of the call, so both save paths call it after their
// uploads.
std::shared_ptr<MZDoorShopModel> MZAddDoorShopViewController::recordToSend() const {
  auto shop = std::make_shared<MZDoorShopModel>();
  shop->name = doorShopName->text();
  shop->phone1 = doorshopPhone1->text();
  shop->phone2 = doorshopPhone2->text();
  shop->area = area;
  shop->province = province;
  shop->city = city;
  shop->county_id = areacode;
  shop->address = doorShopLocationLB->text();
  // The addresses go in as one comma-joined element, not as one element per picture.
  shop->setImage({pictureText()});
  shop->is_store = storeBtn->isSelected();
  shop->is_self_fetch = extractBtn->isSelected();
  std::vector<nlohmann::json> entries;
  for (const auto& entry : *bsTimeArray) {
    if (entry) entries.push_back(entry->toObject());
  }
  shop->business_hours_advanced = std::move(entries);
  // An outlet known only by its plain text keeps that text until entries replace it.
  const bool keepsText = type == kEdit && doorShopModel && bsTimeArray->empty() && !hoursEdited_;
  // Once there are entries, or the user has saved the hours screen, the plain text is sent empty
  // so that it cannot contradict them.
  shop->business_hours = keepsText ? doorShopModel->business_hours.value_or("") : std::string();
  shop->describe = recommendTV->text();
  shop->lng = lng;
  shop->lat = lat;
  // Only an existing outlet has an id to send; it tells the update which record is meant.
  if (type == kEdit && doorShopModel) shop->id = doorShopModel->id;
  return shop;
}

void MZAddDoorShopViewController::addSave() {
  // Uploads overwrite entries with addresses, so the list is copied first. Both a failed upload
  // and a refused request go back to this copy.
  selectedCachePhotos = selectedPhotos;
  std::vector<std::shared_ptr<PhotoModel>> pending;
  updateCount.clear();
  for (std::size_t i = 0; i < selectedPhotos.size(); ++i) {
    if (!selectedPhotos[i].pending()) continue;
    pending.push_back(selectedPhotos[i].photo);
    // Grows in step with the pending photos, so the nth upload can find its place in
    // selectedPhotos.
    updateCount.push_back(i);
  }
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  // Runs at once when nothing is pending, otherwise after the uploads, by which time the form may
  // be gone. It builds the record inside, so the new addresses are included.
  auto send = [weak] {
    auto self = weak.lock();
    if (!self) return;
    MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    // Keeps a second tap from sending the outlet twice while the request runs.
    self->saveBtn->setEnabled(false);
    MZDoorShopService::addDoorShop(
        self->recordToSend(), {[weak](platform::Result<bool> answer) {
                                 MZViewControllerLoader::dismiss();
                                 auto self = weak.lock();
                                 if (!self) return;
                                 // Both a failed request and an answer of false count as refusal
                                 // and lead to the error below.
                                 if (answer && *answer) {
                                   MZTalkingDataManager::sendEvent(kCreatedEvent);
                                   self->returnToList();
                                   MZNotificationManager::showNotificationwith(std::string("添加成功"));
                                   return;
                                 }
                                 MZErrorToast::show(answer, std::string("添加失败"));
                                 // Every picture is new again and goes up again with the next save.
                                 self->selectedPhotos = self->selectedCachePhotos;
                                 self->saveBtn->setEnabled(true);
                               },
                               "outlet add"});
  };
  if (pending.empty()) return send();
  uploadImageForQiNiu(pending, send);
}

// The menu is disabled for the whole save so that the outlet cannot be deleted halfway. A failed
// upload restores it in finishUpload, a refused request in sendUpdate.
void MZAddDoorShopViewController::editSave() {
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  if (auto more = navigationItem().rightBarButtonItem()) more->setEnabled(false);
  if (auto nav = navigationController()) nav->updateNavigationBar();
  updateCount.clear();
  updateImageArray.clear();
  for (std::size_t i = 0; i < selectedPhotos.size(); ++i) {
    if (!selectedPhotos[i].pending()) continue;
    updateImageArray.push_back(selectedPhotos[i].photo);
    updateCount.push_back(i);
  }
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  // The flag says whether pictures went up first, and sendUpdate uses it to choose the way back.
  if (updateImageArray.empty()) return sendUpdate(false);
  uploadImageForQiNiu(updateImageArray, [weak] {
    if (auto self = weak.lock()) self->sendUpdate(true);
  });
}

void MZAddDoorShopViewController::sendUpdate(bool hadUploads) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  saveBtn->setEnabled(false);
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  MZDoorShopService::updateDoorShop(
      recordToSend(), {[weak, hadUploads](platform::Result<bool> answer) {
                         // The activity indicator and the loading view belong to the app, not to
                         // this form, so they are cleared before the weak reference is tested.
                         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
                         MZViewControllerLoader::dismiss();
                         auto self = weak.lock();
                         if (!self) return;
                         self->saveBtn->setEnabled(true);
                         if (answer && *answer) {
                           // After uploads the form goes back to the outlet list wherever that is
                           // in the stack; without them it goes back a single step.
                           if (hadUploads) {
                             self->returnToList();
                           } else if (auto nav = self->navigationController()) {
                             nav->popViewController(true);
                           }
                           MZNotificationManager::showNotificationwith(std::string("更新成功"));
                           return;
                         }
                         MZErrorToast::show(answer, std::string("更新失败"));
                         // The outlet can still be deleted after a refused save.
                         if (auto more = self->navigationItem().rightBarButtonItem()) more->setEnabled(true);
                         if (auto nav = self->navigationController()) nav->updateNavigationBar();
                       },
                       "outlet update"});
}

// --- delete

void MZAddDoorShopViewController::deleteDoorShop() {
  // Deletion takes two steps, the sheet and then a question, and each callback holds the form
  // weakly because it may close in the meantime.
  std::weak_ptr<MZAddDoorShopViewController> weak = self();
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak](long index) {
        // Index 0 is the delete entry; another index ends here with nothing done.
        if (index != 0) return;
        auto question = PLAlertView::alertViewWithTitle("", "你确定删除这个网点的所有信息吗");
        question->setCancelButtonWithTitle("取消", nullptr);
        question->addButtonWithTitle("确定", [weak] {
          auto self = weak.lock();
          // The form is locked again at the moment of confirmation, since the outlet's id is read
          // from it.
          if (!self || !self->doorShopModel) return;
          MZDoorShopService::deleteDoorShop(
              self->doorShopModel->id, {[weak](platform::Result<bool> answer) {
                                          auto self = weak.lock();
                                          if (answer && *answer) {
                                            MZNotificationManager::showNotificationwith(std::string("删除成功"));
                                            // The result is announced even if the form has gone
                                            // meanwhile; going back needs the form and is skipped
                                            // without it.
                                            if (auto nav = self ? self->navigationController() : nullptr)
                                              nav->popViewController(true);
                                            return;
                                          }
                                          MZErrorToast::show(answer, std::string("删除失败"));
                                        },
                                        "outlet delete"});
        });
        question->show();
      },
      std::string("取消"), std::string("删除"), std::nullopt);
  sheet->showInView(view());
}
