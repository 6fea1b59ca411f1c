/*
 * Runs the form for creating a shop, from typing to choosing a solution for the new shop.
 * viewDidLoad makes the fields once and the table's cells borrow them. The category comes from a
 * fetched list; the region comes from a location fix or the address picker, and both fill
 * province, city and area. okBtn_Clicked checks the form and sends the record; success leads
 * through created(), which has the server switch to the new shop, to the solution chooser.
 * Callbacks hold the screen weakly, so a late reply does not keep it alive.
 */
#include "shop/CreateShopViewController.h"

#include "account/MZKeyChainController.h"
#include "account/MZShopModel.h"
#include "account/MZTalkingDataManager.h"
#include "account/MZTeamService.h"
#include "platform/foundation/Log.h"
#include "platform/kits/AnalyticsKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZAnalyticsServices.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZShopListAccess.h"
#include "shop/TempletController.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "account/MZTrackingPings.h"

namespace {

std::string joined(const std::string& province, const std::string& city, const std::string& district) {
  return province + " " + city + " " + district;
}

std::shared_ptr<platform::TextField> makeField(const std::string& placeholder, long tag) {
  auto field = std::make_shared<platform::TextField>();
  field->setPlaceholder(placeholder);
  field->setTag(tag);
  field->setFont(platform::Font::system(15));
  return field;
}

}  // namespace

void CreateShopViewController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<CreateShopViewController>(); });
}

void CreateShopViewController::viewDidLoad() {
  setTitle(kTitle);
  // The screen must already be owned by a shared_ptr here, or shared_from_this throws.
  auto self = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  std::weak_ptr<CreateShopViewController> weak = self;
  const auto bounds = view()->bounds();
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));

  shopNameTxt = makeField("请输入店铺名称", MZShopForm::kNameTag);
  shopNameTxt->setReturnKeyType(platform::ReturnKeyType::Next);
  businessKindTF = makeField("请选择主营类目", MZShopForm::kCategoryTag);
  companyAddressTF = makeField("请选择所在地区", 82);
  addressTxt = makeField("请输入详细地址", 83);
  // The editing callbacks tell the fields apart by address, so each of the four needs this screen
  // as its delegate.
  for (const auto& field : {shopNameTxt, businessKindTF, companyAddressTF, addressTxt})
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
  // A tap on the region field is the region button's tap (companyAddressBtn_Clicked); the field
  // takes the keyboard only when the screen moves the focus there.

  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setLayoutMargins({0, 15, 0, 0});
  // The confirm button ends at 25 + 44 = 69 and the agreement button at 80 + 25 = 105, which fits
  // the height of 120. Moving or enlarging a button means checking these sums again.
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 120));
  okBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 25, bounds.width() - 30, 44));
  okBtn->setTitle(std::string(kOkTitle));
  okBtn->setTitleColor(platform::Color::whiteColor());
  okBtn->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  okBtn->layer().setCornerRadius(4);
  // The screen owns the button and the button owns this action, so a strong capture would form a
  // cycle and keep the screen alive.
  okBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->okBtn_Clicked();
  });
  footer->addSubview(okBtn);
  agreementBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 80, bounds.width() - 30, 25));
  agreementBtn->setTitle(std::string(kAgreementTitle));
  agreementBtn->setTitleColor(platform::Color::rgb255(48, 142, 229));
  agreementBtn->titleLabel()->setFont(platform::Font::system(13));
  agreementBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->agreementBtn_Clicked();
  });
  footer->addSubview(agreementBtn);
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);

  locationManager = platform::LocationManager::make();
  // Set before updates start, so that the first fix has a receiver.
  locationManager->setDelegate(std::static_pointer_cast<platform::LocationManagerDelegate>(self));
  if (locationManager->offersWhenInUseAuthorization()) locationManager->requestWhenInUseAuthorization();
  locationManager->startUpdatingLocation();
  province.clear();
  city.clear();
  // Fetched ahead of the first tap on the category row; kindBtn_Clicked asks again if the list is
  // still not there.
  getBusinessKinds();
  shopNameTxt->becomeFirstResponder();
}

std::shared_ptr<platform::TableViewCell> CreateShopViewController::cellForRow(platform::TableView&, platform::IndexPath path) {
  static const char* const kTitles[] = {"店铺名称", "主营类目", "所在地区", "详细地址"};
  const std::shared_ptr<platform::TextField> fields[] = {shopNameTxt, businessKindTF, companyAddressTF, addressTxt};
  // Keeps the index inside the two arrays: row -1 becomes 0 and row 7 becomes 3.
  const auto row = static_cast<std::size_t>(std::clamp<long>(path.row, 0, 3));
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  const double width = view()->bounds().width();
  auto title = std::make_shared<platform::Label>(platform::Rect(15, 0, 75, 50));
  title->setText(kTitles[row]);
  title->setFont(platform::Font::system(15));
  cell->contentView()->addSubview(title);
  auto field = fields[row];
  // The field may still sit in an earlier cell for this row. Because the field outlives the cell,
  // typed text survives a table reload.
  field->removeFromSuperview();
  if (row == 1 || row == 2) {
    // The category and region rows answer a tap with their chooser; their fields never take the
    // keyboard from a tap.
    field->setEnabled(false);
  }
  // The title ends at 15 + 75 = 90, which leaves a gap of 5. Taking 110 from the width covers the
  // 95 on the left and a margin of 15 on the right: at a width of 320 the field is 210 wide and
  // ends at 305.
  field->setFrame(platform::Rect(95, 0, width - 110, 50));
  cell->contentView()->addSubview(field);
  return cell;
}

void CreateShopViewController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  // Rows 1 and 2 are the category and region positions in cellForRow's arrays; a new order there
  // needs the same change here.
  if (path.row == 1) kindBtn_Clicked();
  if (path.row == 2) companyAddressBtn_Clicked();
}

void CreateShopViewController::willDisplayCell(platform::TableView&, platform::TableViewCell& cell, platform::IndexPath) {
  cell.setSeparatorInset({0, 15, 0, 0});
  cell.setLayoutMargins({0, 15, 0, 0});
}

void CreateShopViewController::hideKeyboard() {
  // Only the name and detailed address are typed by hand. The null check covers a call made before
  // viewDidLoad has created the fields.
  for (const auto& field : {addressTxt, shopNameTxt}) {
    if (field) field->resignFirstResponder();
  }
}

void CreateShopViewController::getBusinessKinds() {
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  MZTeamCategoryService::getTeamCategoriesWithBlock({[weak](platform::Result<std::vector<MZTeamCategory>> categories) {
                                                       // On failure the stored list stays as it was, so a
                                                       // missing list stays missing and the next tap on the
                                                       // category fetches again. The error is shown even if
                                                       // the screen has gone.
                                                       if (!categories) {
                                                         MZErrorToast::show(categories.error());
                                                         return;
                                                       }
                                                       if (auto self = weak.lock()) self->businessKindArray = std::move(categories).value();
                                                     },
                                                     "shop categories"});
}

void CreateShopViewController::kindBtn_Clicked() {
  hideKeyboard();
  // Covers a list still loading, a failed fetch and an empty answer. The picker does not open by
  // itself when the list arrives; the merchant taps again.
  if (!businessKindArray || businessKindArray->empty()) {
    MZNotificationManager::showNotificationwith(MZShopForm::kLoading);
    getBusinessKinds();
    return;
  }
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  categoryPicker = MZTeamCategoryPicker::show(shared_from_this(), *businessKindArray, businessKindId,
                                              [weak](const MZTeamCategory& category, bool newerAlert) {
                                                auto self = weak.lock();
                                                if (!self) return;
                                                // The id and the name are set together because
                                                // shopRecord combines them into the business text,
                                                // and the check before upload looks at the id.
                                                self->businessKindId = std::to_string(category.category_id);
                                                self->businessKindTF->setText(category.name);
                                                if (newerAlert) self->focusRegionField();
                                              });
}

void CreateShopViewController::companyAddressBtn_Clicked() {
  hideKeyboard();
  // A fix that comes now is no longer taken.
  if (locationManager) locationManager->stopUpdatingLocation();
  auto picker = MZAddressPicker::sharedAddressPicker();
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  // The picker is shared, so the result block is set on each opening, before the picker is shown,
  // to direct the choice to this screen.
  picker->setAddressResultBlock([weak](const Province* p, const City* c, const Block* b) {
    auto self = weak.lock();
    // A choice lacking any of the three levels leaves the current region untouched.
    if (!self || !p || !c || !b) return;
    self->province = p->name.value_or("");
    self->city = c->name.value_or("");
    // Keeps a copy of the whole block, not just its name, because shopRecord sends its self_id as
    // the county id.
    self->area = *b;
    self->showRegion();
    self->addressTxt->becomeFirstResponder();
  });
  // Hands the picker the region held so far, whether it came from a location fix or an earlier
  // choice.
  AddressModel original;
  original.province = province;
  original.city = city;
  if (area) original.block = area->name;
  picker->showAddressPickerInController(shared_from_this(), original);
}

void CreateShopViewController::focusRegionField() {
  // The flag is up only during the call below, in which textFieldShouldBeginEditing reads it and
  // lets the focus through. Once it is down again, an attempt to edit the field opens the picker.
  focusingRegion_ = true;
  companyAddressTF->becomeFirstResponder();
  focusingRegion_ = false;
}

void CreateShopViewController::showRegion() {
  companyAddressTF->setText(joined(province, city, area ? area->name.value_or("") : ""));
}

void CreateShopViewController::locationManagerDidUpdateLocations(platform::LocationManager& manager,
                                                                  const std::vector<platform::LocationFix>& fixes) {
  // The first fix only.
  manager.stopUpdatingLocation();
  if (fixes.empty()) return;
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  platform::Geocoder::reverseGeocodeLocation(fixes.front(), [weak](platform::Result<std::vector<platform::Placemark>> marks) {
    auto self = weak.lock();
    // A failed lookup or an empty result leaves the form as it was, and the region can still be
    // picked by hand.
    if (!self || !marks || marks->empty()) return;
    self->takePlacemark(marks->front());
  });
}

void CreateShopViewController::takePlacemark(const platform::Placemark& mark) {
  // Province, city and district are needed together; a placemark lacking one of them does not
  // replace the stored region.
  const bool whole = mark.administrativeArea && mark.locality && mark.subLocality;
  if (!whole) {
    companyAddressTF->setText("");
    return;
  }
  province = *mark.administrativeArea;
  city = *mark.locality;
  // Street and number are joined without a space, and a missing part counts as empty text.
  addressTxt->setText(mark.thoroughfare.value_or("") + mark.subThoroughfare.value_or(""));
  // The placemark carries only names, while the shop record needs the id that the region tree has
  // for the district.
  auto found = MZAddressPicker::fetchBlockIdWithProvince(province, city, *mark.subLocality);
  if (!found) {
    // A district the region tree does not know has no id to send: the merchant picks the region.
    area.reset();
    companyAddressTF->setText(province + " " + city);
    return;
  }
  Block district;
  district.name = *mark.subLocality;
  district.self_id = found->self_id;
  area = district;
  companyAddressTF->setText(joined(province, city, *mark.subLocality));
}

// Shows the problem itself and returns it, so the caller only has to stop. Only the shop name and
// the category id are checked; an empty region or address does not hold back the upload here.
std::optional<std::string> CreateShopViewController::verifierBeforeUpload() {
  auto problem = MZShopForm::problemWith(shopNameTxt->text(), businessKindId);
  if (problem) MZShopForm::showProblem(*problem);
  return problem;
}

MZShopModel CreateShopViewController::shopRecord() const {
  MZShopModel shop;
  shop.team_name = shopNameTxt->text();
  shop.business = MZShopForm::businessText(businessKindTF->text(), businessKindId.value_or(""));
  // Taken from the members and not from the region field, whose text is only for display. Without
  // an area, both the district name and the county id go out as empty text.
  shop.province = province;
  shop.city = city;
  shop.area = area ? area->name.value_or("") : "";
  shop.county_id = area ? area->self_id.value_or("") : "";
  shop.address = addressTxt->text();
  return shop;
}

void CreateShopViewController::okBtn_Clicked() {
  if (verifierBeforeUpload()) return;
  hideKeyboard();
  // A snapshot of the form, so edits made while the request is running do not reach the record
  // being sent.
  auto shop = std::make_shared<MZShopModel>(shopRecord());
  // Blocks a second tap, which could create a second shop. Only the failure branch enables the
  // button again; after success it stays disabled.
  okBtn->setEnabled(false);
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  MZTeamService::creatShop(shop, {[weak](platform::Result<std::string> teamId) {
                                    // Comes before the check on the screen, so the loading view is
                                    // removed even when the screen has gone.
                                    MZViewControllerLoader::dismiss();
                                    auto self = weak.lock();
                                    if (!teamId) {
                                      MZErrorToast::show(teamId.error());
                                      MZTalkingDataManager::sendEvent("create_shop_failure", teamId.error().message);
                                      if (self) self->okBtn->setEnabled(true);
                                      return;
                                    }
                                    if (self) self->created(*teamId);
                                  },
                                  "shop creation"});
}

void CreateShopViewController::created(const std::string& teamId) {
  // The number serves the tracking calls and the solution chooser, with 0 standing for an id that
  // cannot be read as one. chooseTeam gets the original text.
  const auto id = PLServiceError::integerValue(nlohmann::json(teamId)).value_or(0);
  auto navigation = navigationController();
  if (navigation) {
    // The shop exists by now, so the list is reloaded without waiting for the choice below, which
    // may still be refused.
    if (auto list = MZShopListAccess::find(*navigation)) MZShopListAccess::reload(*list);
  }
  // The creation is tracked before the choice is requested, so a refused choice does not lose the
  // event.
  platform::AnalyticsKit::shared(MZAnalyticsServices::kPages)->trackEvent("NewShop", "", {{"args", "NewPost"}});
  MZTrackingPings::sendAPPShopCreateWithAccount(id);
  PLHarrowenStatisticsChain::sharedManager().createShopEventWithTeamId(id);
  std::weak_ptr<CreateShopViewController> weak = std::static_pointer_cast<CreateShopViewController>(shared_from_this());
  MZTeamService::chooseTeam(teamId, {[weak, id](platform::Result<bool> chosen) {
                                       auto self = weak.lock();
                                       if (!self) return;
                                       // A refused choice leaves the server on the previous shop: a solution
                                       // chosen now would land there.
                                       if (!chosen || !*chosen) {
                                         MZErrorToast::show(chosen);
                                         // Leaves the form, since the shop has already been
                                         // created and there is nothing left to submit here.
                                         if (auto navigation = self->navigationController()) navigation->popViewController(true);
                                         return;
                                       }
                                       self->jumpToTempletWithTeamId(static_cast<std::int32_t>(id));
                                     },
                                     "new shop choice"});
}

void CreateShopViewController::jumpToTempletWithTeamId(std::int32_t teamId) {
  auto navigation = navigationController();
  if (!navigation) return;
  auto made = platform::ScreenRegistry::shared().instantiate(TempletController::kStoryboard, TempletController::kIdentifier);
  // The shop is already created and chosen at this point, so a chooser that cannot be made is only
  // logged and the form stays on screen.
  if (!made) {
    platform::logError("shop creation: solution chooser: " + made.error().describe());
    return;
  }
  auto chooser = std::dynamic_pointer_cast<TempletController>(*made);
  if (!chooser) return;
  // The navigation controller holds the chooser and the chooser holds this block, so a strong
  // capture would form a cycle.
  std::weak_ptr<platform::NavigationController> weakNavigation = navigation;
  chooser->setConfirmBlock([weakNavigation, teamId] {
    auto navigation = weakNavigation.lock();
    if (!navigation) return;
    // Looked up at confirmation, when the navigation stack may differ from the one at the push.
    // Without a list the confirmation does nothing.
    auto list = MZShopListAccess::find(*navigation);
    if (!list) return;
    // Leaves the chooser and this form in one step, without animation, before the list is switched
    // to the new shop.
    navigation->popToViewController(list, false);
    MZShopListAccess::switchTo(*list, {{"team_id", teamId}});
  });
  navigation->pushViewController(chooser, true);
}

void CreateShopViewController::agreementBtn_Clicked() {
  hideKeyboard();
  if (auto navigation = navigationController())
    navigation->pushViewController(MZWebViewController::webViewWithUrl(MZURLHelper::shopCreationAgreementURL()), true);
}

// Returning false refuses the keyboard, so the category and region fields open their choosers
// instead; the name and detailed address edit as usual.
bool CreateShopViewController::textFieldShouldBeginEditing(platform::TextField& field) {
  if (&field == businessKindTF.get()) {
    kindBtn_Clicked();
    return false;
  }
  if (&field == companyAddressTF.get()) {
    // The focus moved there by the screen stays; a person's tap opens the region picker.
    if (focusingRegion_) return true;
    companyAddressBtn_Clicked();
    return false;
  }
  return true;
}

void CreateShopViewController::textFieldDidBeginEditing(platform::TextField& field) {
  // The height is compared exactly, so only screens of that one height scroll.
  // textFieldDidEndEditing tests the same condition and therefore undoes the offset just where it
  // was applied.
  if (&field != addressTxt.get() || platform::Screen::main().bounds().height() != kSmallScreenHeight) return;
  // The animation captures the table alone, which keeps it alive without holding the screen.
  auto table = tableView;
  platform::View::animate(0.2, [table] { table->setContentOffset({0, kSmallScreenOffset}); });
}

void CreateShopViewController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field != addressTxt.get() || platform::Screen::main().bounds().height() != kSmallScreenHeight) return;
  auto table = tableView;
  platform::View::animate(0.2, [table] { table->scrollToTop(); });
}

bool CreateShopViewController::textFieldShouldReturn(platform::TextField& field) {
  // The field after this one is found by a tag one higher, so the tags must stay consecutive. Only
  // a following category field brings an action, its picker; from the other fields the key just
  // returns true.
  auto next = tableView ? tableView->viewWithTag(field.tag() + 1) : nullptr;
  if (next && next->tag() == MZShopForm::kCategoryTag) kindBtn_Clicked();
  return true;
}
