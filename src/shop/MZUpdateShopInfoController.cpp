/*
 * Lets a merchant edit the shop's name, category and address, then hands the result to the
 * certification screen. Loading starts two independent requests, for the category list and for the
 * shop record; the company record is asked for only when the shop record has no address. teamModel
 * and companyModel are filled by those answers, and the next-step button goes no further until
 * both are there. It then sends the name to the server, and only an accepted name leads on: the
 * form's values are written into the models, and copies of them go to the new screen.
 */
#include "shop/MZUpdateShopInfoController.h"

#include "account/MZKeyChainController.h"
#include "account/MZTeamService.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZCertificateScreens.h"
#include "shop/MZVerifierService.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// The indicator belongs to the whole application, so every request that turns it on turns it off
// first thing in its callback, before asking whether the screen still exists.
void networkIndicator(bool visible) { platform::Application::shared().setNetworkActivityIndicatorVisible(visible); }

// Empty parts keep their spaces: "浙江省", "杭州市" and an empty area give "浙江省 杭州市 " with a space at
// the end.
std::string regionText(const std::string& p, const std::string& c, const std::string& a) { return p + " " + c + " " + a; }

}  // namespace

void MZUpdateShopInfoController::registerScreens() {
  // The factory returns a shared_ptr, which the screen depends on: viewDidLoad and the requests
  // call shared_from_this.
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier,
                                                    [] { return std::make_shared<MZUpdateShopInfoController>(); });
}

void MZUpdateShopInfoController::viewDidLoad() {
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>(std::string(), platform::BarButtonItem::Style::Plain, nullptr));
  auto self = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  std::weak_ptr<MZUpdateShopInfoController> weak = self;
  const auto bounds = view()->bounds();
  auto makeField = [&](const char* placeholder, long tag) {
    auto field = std::make_shared<platform::TextField>();
    field->setPlaceholder(placeholder);
    field->setTag(tag);
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
    return field;
  };
  // The fields are created once, ahead of the table, because cellForRow places these same objects
  // into its cells. Tags have to follow the row order, since textFieldShouldReturn looks for the
  // next field at tag + 1.
  shopNameTxt = makeField("请输入店铺名称", MZShopForm::kNameTag);
  businessKindTF = makeField("请选择主营类目", MZShopForm::kCategoryTag);
  companyAddressTF = makeField("请选择所在地区", 82);
  addressTxt = makeField("请输入详细地址", 83);
  // The category and region rows open their choosers; their fields never take the keyboard.
  businessKindTF->setEnabled(false);
  companyAddressTF->setEnabled(false);

  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  tableView->setSeparatorColor(platform::Color::rgb255(232, 233, 235));
  tableView->setSeparatorInset({0, 15, 0, 0});
  tableView->setLayoutMargins({0, 15, 0, 0});
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), 90));
  // The button takes 30 to 74 of the 90-point footer, which leaves 16 points below it.
  nextStepButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 30, bounds.width() - 30, 44));
  nextStepButton->setTitle(std::string(kNextTitle));
  nextStepButton->setTitleColor(platform::Color::whiteColor());
  nextStepButton->setBackgroundColor(platform::Color::rgb255(25, 181, 7));
  nextStepButton->layer().setCornerRadius(4);
  // The screen owns the button and the button owns this action, so a strong capture would keep
  // both alive for good.
  nextStepButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->nextStepAction();
  });
  footer->addSubview(nextStepButton);
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);

  getBusinessKinds();
  shopNameTxt->becomeFirstResponder();
  // Comes after the fields and the button are built, because the answer writes into the fields and
  // may switch the button off.
  loadShop();
}

std::shared_ptr<platform::TableViewCell> MZUpdateShopInfoController::cellForRow(platform::TableView&, platform::IndexPath path) {
  static const char* const kTitles[] = {"店铺名称", "主营类目", "所在地区", "详细地址"};
  const std::shared_ptr<platform::TextField> fields[] = {shopNameTxt, businessKindTF, companyAddressTF, addressTxt};
  // Clamping keeps the index inside both four-entry arrays; a row of 7 would be treated as 3.
  // Titles and fields must stay in the same order, and didSelectRow counts on category at 1 and
  // region at 2.
  const auto row = static_cast<std::size_t>(std::clamp<long>(path.row, 0, 3));
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->setSeparatorInset({0, 15, 0, 0});
  cell->setLayoutMargins({0, 15, 0, 0});
  auto title = std::make_shared<platform::Label>(platform::Rect(15, 0, 75, 50));
  title->setText(kTitles[row]);
  cell->contentView()->addSubview(title);
  auto field = fields[row];
  // Each call builds a new cell while the field lives on, so it is first taken out of the cell
  // that held it before. Text already typed therefore survives a reload.
  field->removeFromSuperview();
  // On a 375-point view the field is 265 wide, from 95 to 360, which leaves the same 15-point
  // margin as on the left.
  field->setFrame(platform::Rect(95, 0, view()->bounds().width() - 110, 50));
  cell->contentView()->addSubview(field);
  return cell;
}

void MZUpdateShopInfoController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  // Only the two chooser rows react; a tap on the name or detailed address row is just deselected.
  if (path.row == 1) kindBtn_Clicked();
  if (path.row == 2) companyAddressBtn_Clicked();
}

void MZUpdateShopInfoController::hideKeyboard() {
  // These are the two fields that can be typed in; the other two are disabled. The null test
  // covers a call before viewDidLoad has created them.
  for (const auto& field : {addressTxt, shopNameTxt}) {
    if (field) field->resignFirstResponder();
  }
}

void MZUpdateShopInfoController::getBusinessKinds() {
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  MZTeamCategoryService::getTeamCategoriesWithBlock({[weak](platform::Result<std::vector<MZTeamCategory>> categories) {
                                                       if (!categories) {
                                                         // A failure leaves businessKindArray as it was, so
                                                         // if it is still empty the next tap on the category
                                                         // row asks again.
                                                         MZErrorToast::show(categories.error());
                                                         return;
                                                       }
                                                       if (auto self = weak.lock()) self->businessKindArray = std::move(categories).value();
                                                     },
                                                     "shop categories"});
}

void MZUpdateShopInfoController::loadShop() {
  MZNotificationManager::showNotificationwith(kLoadingShop);
  // The view may not have a parent yet while it loads; in that case it carries the loading display
  // itself.
  auto container = view()->superview() ? view()->superview() : view();
  MZViewControllerLoader::showBaseLoadingWithSuperView(container);
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  MZTeamService::getTeam(teamId ? std::to_string(*teamId) : std::string(), {[weak](platform::Result<TeamModel> team) {
                           // Dismissed before anything else, so neither a failed request nor a
                           // closed screen leaves the loading display up.
                           MZViewControllerLoader::dismiss();
                           if (!team) {
                             MZErrorToast::show(team.error());
                             return;
                           }
                           if (auto self = weak.lock()) self->shopArrived(std::move(team));
                         },
                         "shop record"});
}

void MZUpdateShopInfoController::shopArrived(platform::Result<TeamModel> team) {
  // The result is dereferenced without a test: the caller must pass only a successful one, as
  // loadShop does.
  teamModel = *team;
  // A record without an id fills nothing in. companyModel then stays unset, and nextStepAction
  // answers with its loading message.
  if (!teamModel->team_id || teamModel->team_id->empty()) return;
  shopNameTxt->setText(teamModel->team_name);
  // The pair holds the name to show and the id to keep. When no category can be read from the
  // record, the field and businessKindId stay as they were.
  if (auto category = MZShopForm::categoryOf(teamModel->business)) {
    businessKindTF->setText(category->first);
    businessKindId = category->second;
  }
  // Built from the shop record's own fields, with no company name yet; openCertification sets
  // that. Missing address parts become empty strings, which is what fillAddress tests for.
  CompanyModel company;
  company.company_id = teamModel->company_id;
  company.address = teamModel->address.value_or("");
  company.province = teamModel->province.value_or("");
  company.city = teamModel->city.value_or("");
  company.area = teamModel->area.value_or("");
  companyModel = company;
  if (!fillAddress(company.province, company.city, company.area, company.address)) fetchCompany();
}

bool MZUpdateShopInfoController::fillAddress(const std::string& p, const std::string& c, const std::string& a,
                                             const std::string& address) {
  // Only four empty values count as no address. A record with just a city is shown and returns
  // true, so shopArrived skips the company request. On false the form is left untouched.
  if (p.empty() && c.empty() && a.empty() && address.empty()) return false;
  province = p;
  city = c;
  area = a;
  addressTxt->setText(address);
  companyAddressTF->setText(regionText(p, c, a));
  return true;
}

void MZUpdateShopInfoController::fetchCompany() {
  networkIndicator(true);
  // Stays off until companyArrived succeeds; the button is not turned on again on the failure
  // paths there.
  nextStepButton->setEnabled(false);
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  MZVerifierService::fetchCompanyWithBlock({[weak](platform::Result<MZCompanyInfoModel> company) {
                                              networkIndicator(false);
                                              MZViewControllerLoader::dismiss();
                                              if (auto self = weak.lock()) self->companyArrived(std::move(company));
                                            },
                                            "company record"});
}

void MZUpdateShopInfoController::companyArrived(platform::Result<MZCompanyInfoModel> company) {
  if (!company) {
    const auto& error = company.error();
    // The code and message of the error are used only when the server did answer; otherwise the
    // general request text is shown.
    if (!error.serverResponse) {
      MZNotificationManager::showNotificationwith(PLServiceError::kServerRequestErrorText);
    } else if (error.code == kCompanyRefusedCode) {
      auto alert = std::make_shared<platform::AlertView>("", kCompanyRefused, std::string("确定"));
      alert->show();
    } else {
      MZNotificationManager::showNotificationwith(error.message);
    }
    // The merchant can only leave now.
    return;
  }
  companyInfo = *company;
  // Replaces the model made from the shop record and adds the company's name.
  CompanyModel model;
  model.company_name = company->company_name;
  model.company_id = company->company_id;
  model.address = company->address;
  model.province = company->province;
  model.city = company->city;
  model.area = company->area;
  companyModel = model;
  // The return value has no use here, as no further source is asked: with an empty address the
  // fields keep their content and the merchant fills them in.
  fillAddress(model.province, model.city, model.area, model.address);
  nextStepButton->setEnabled(true);
}

void MZUpdateShopInfoController::kindBtn_Clicked() {
  hideKeyboard();
  // Without a list there is nothing to pick from, so the list is requested again and the merchant
  // has to tap once more after it has arrived.
  if (!businessKindArray || businessKindArray->empty()) {
    MZNotificationManager::showNotificationwith(MZShopForm::kLoading);
    getBusinessKinds();
    return;
  }
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  // This screen's wheel always starts on its first row.
  categoryPicker = MZTeamCategoryPicker::show(shared_from_this(), *businessKindArray, std::nullopt,
                                              [weak](const MZTeamCategory& category, bool newerAlert) {
                                                auto self = weak.lock();
                                                if (!self) return;
                                                self->businessKindTF->setText(category.name);
                                                // The id is kept as text, 12 as "12", because
                                                // openCertification stores it in teamModel's
                                                // business.
                                                self->businessKindId = std::to_string(category.category_id);
                                                if (newerAlert) self->companyAddressTF->becomeFirstResponder();
                                              });
}

void MZUpdateShopInfoController::companyAddressBtn_Clicked() {
  hideKeyboard();
  auto picker = MZAddressPicker::sharedAddressPicker();
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  // The picker is shared and can outlive this screen, hence the weak pointer. Each opening sets
  // the callback anew, so the answer goes to the screen that asked last.
  picker->setAddressResultBlock([weak](const Province* p, const City* c, const Block* b) {
    auto self = weak.lock();
    // If one of the three levels is missing the old region stays whole, instead of being replaced
    // in part.
    if (!self || !p || !c || !b) return;
    self->province = p->name.value_or("");
    self->city = c->name.value_or("");
    self->area = b->name.value_or("");
    self->companyAddressTF->setText(regionText(self->province, self->city, self->area));
    self->addressTxt->becomeFirstResponder();
  });
  AddressModel original;
  original.province = province;
  original.city = city;
  original.block = area;
  picker->showAddressPickerInController(shared_from_this(), original);
}

void MZUpdateShopInfoController::nextStepAction() {
  // openCertification dereferences both models without testing them, so this check has to stay
  // ahead of it.
  if (!teamModel || !companyModel) {
    MZNotificationManager::showNotificationwith(MZShopForm::kLoading);
    return;
  }
  // Checked before the loading display goes up and the button goes off, so returning here leaves
  // nothing to undo.
  if (auto problem = MZShopForm::problemWith(shopNameTxt->text(), businessKindId)) {
    MZShopForm::showProblem(*problem);
    return;
  }
  const std::string name = MZShopForm::trimSpacesAndTabs(shopNameTxt->text());
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  networkIndicator(true);
  nextStepButton->setEnabled(false);
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  MZCertificateService::updateTeamNameWithName(name, {[weak](platform::Result<bool> accepted) {
                                                  // The display, the indicator and the button are
                                                  // restored first, whichever of the three outcomes
                                                  // follows: a failed request, a refused name or an
                                                  // accepted one.
                                                  MZViewControllerLoader::dismiss();
                                                  networkIndicator(false);
                                                  auto self = weak.lock();
                                                  if (self) self->nextStepButton->setEnabled(true);
                                                  if (!accepted) {
                                                    MZErrorToast::show(accepted.error());
                                                    return;
                                                  }
                                                  if (!*accepted) {
                                                    PLAlertView::showAlertViewWithTitle("", kNameRefused, "好的", {}, nullptr);
                                                    return;
                                                  }
                                                  // An accepted name opens nothing if the merchant has
                                                  // left in the meantime.
                                                  if (self) self->openCertification();
                                                },
                                                "shop name check"});
}

void MZUpdateShopInfoController::openCertification() {
  auto session = MZKeyChainController::sharedInstance();
  // The models still hold what the server sent; from here on they hold what the form shows, with
  // spaces and tabs trimmed from the two typed texts.
  companyModel->province = province;
  companyModel->city = city;
  companyModel->area = area;
  companyModel->address = MZShopForm::trimSpacesAndTabs(addressTxt->text());
  teamModel->business = businessKindId.value_or("");
  teamModel->team_name = MZShopForm::trimSpacesAndTabs(shopNameTxt->text());
  // A non-empty name from the certificate wins, then the session's name, then an empty string. An
  // empty certificate name with "甲公司" in the session gives "甲公司".
  const std::string companyName = certificateResult && certificateResult->company_name && !certificateResult->company_name->empty()
                                      ? *certificateResult->company_name
                                      : session->companyName().value_or("");
  companyModel->company_name = companyName;

  auto made = platform::ScreenRegistry::shared().instantiate(VerifierViewController::kStoryboard, VerifierViewController::kIdentifier);
  if (!made) {
    platform::logError("shop information: certification: " + made.error().describe());
    return;
  }
  auto verifier = std::dynamic_pointer_cast<VerifierViewController>(*made);
  auto navigation = navigationController();
  // A screen of another type or a missing navigation controller ends the step without a push,
  // though the models have already been updated.
  if (!verifier || !navigation) return;
  // This is the session's shop name; the edited one travels in teamModel below.
  verifier->teamName = session->shopName();
  verifier->teamId = session->shopId();
  verifier->companyName = companyName;
  verifier->companyId = session->companyId();
  verifier->connectNum = connectNum;
  verifier->isLater = true;
  // Both models are copied, so changes made by the next screen do not reach this one's.
  verifier->teamModel = std::make_shared<TeamModel>(*teamModel);
  verifier->companyModel = std::make_shared<CompanyModel>(*companyModel);
  verifier->updateType = 1;
  verifier->isToUpdate = 1;
  verifier->verifyType = verifyType;
  verifier->certificateResult = certificateResult;
  navigation->pushViewController(verifier, true);
}

bool MZUpdateShopInfoController::navigationShouldPopOnBackButton() {
  std::weak_ptr<MZUpdateShopInfoController> weak = std::static_pointer_cast<MZUpdateShopInfoController>(shared_from_this());
  // The alert answers later, so the method returns false to hold the automatic pop, and the
  // callback pops the screen itself. Index 0 is the place of "确定" in the list passed here; other
  // answers keep the merchant on the form.
  PLAlertView::showAlertViewWithTitle("", kLeaveQuestion, "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    if (auto navigation = self->navigationController()) navigation->popViewController(true);
  });
  return false;
}

void MZUpdateShopInfoController::textFieldDidBeginEditing(platform::TextField& field) {
  // Only a screen exactly 480 points high needs the table moved by 85 points to lift the last row.
  // textFieldDidEndEditing must test the same condition, or the table would stay shifted.
  if (&field != addressTxt.get() || platform::Screen::main().bounds().height() != 480) return;
  auto table = tableView;
  platform::View::animate(0.2, [table] { table->setContentOffset({table->contentOffset().x, 85}); });
}

void MZUpdateShopInfoController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field != addressTxt.get() || platform::Screen::main().bounds().height() != 480) return;
  auto table = tableView;
  platform::View::animate(0.2, [table] { table->scrollToTop(); });
}

bool MZUpdateShopInfoController::textFieldShouldReturn(platform::TextField& field) {
  // Return in the field tagged one below the category opens the category wheel, because the
  // category field is disabled and cannot take the focus. From the detailed address, tag 83, the
  // search is for 84, which none of the four fields is given in viewDidLoad.
  auto next = tableView ? tableView->viewWithTag(field.tag() + 1) : nullptr;
  if (next && next->tag() == MZShopForm::kCategoryTag) kindBtn_Clicked();
  return true;
}
