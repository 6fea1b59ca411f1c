/*
 * Runs the form that adds, changes or deletes a withdrawal account. Bank, number, name, region and
 * branch gather in accountModel; the text fields write theirs only when editing ends, so saving
 * has to end editing first. haveRegion decides whether the region and branch section is in the
 * table, and row positions depend on it. The contact phone and the bank list load separately and
 * may arrive after the form is built. Saving checks the model, asks for confirmation and sends it;
 * answerChange handles the replies to adding, changing and deleting alike.
 */
#include "finance/MZWithdrawalAccountUpdateController.h"

#include "finance/MZFinanceTable.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "shop/MZAddressPicker.h"
#include "shop/MZShopService.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZBlockActionSheet.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

using platform::Font;

// True when a text of this length ends in a full group, so that the next digit needs a blank
// before it. A group and its blank take five places, which gives the lengths 4, 9, 14 and so on.
bool isGroupEnd(std::size_t length) { return length % 5 == 4; }

std::string withoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Prefers the screen made by the registry. When the registry has none, or has one of another type,
// a plain instance is used, so the callers get a usable editor either way.
std::shared_ptr<MZWithdrawalAccountUpdateController> fromRegistry() {
  using C = MZWithdrawalAccountUpdateController;
  if (auto made = platform::ScreenRegistry::shared().instantiate(C::kStoryboard, C::kIdentifier)) {
    if (auto screen = std::dynamic_pointer_cast<C>(*made)) return screen;
  }
  return std::make_shared<C>();
}

// Keeps empty parts: a blank at the end or two in a row give an empty string, and an empty text
// gives one empty part. The loop runs up to and including text.size() so that the part after a
// final blank is not lost. showAddress relies on the exact count.
std::vector<std::string> splitAtBlanks(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto blank = text.find(' ', start);
    parts.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return parts;
}

std::shared_ptr<platform::TableViewCell> plainCell() {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "");
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

// The values start where the widest caption (four characters in 15 points) ends, with room for
// the name's longest hint, "需与银行开户许可证上名称一致", in one line.
constexpr double kValueX = 90;

std::shared_ptr<platform::Label> caption(const std::string& text) {
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 12, 80, 20));
  label->setText(text);
  label->setFont(Font::system(15));
  return label;
}

}  // namespace

// Starts from an empty account without an id, and editMode off makes saveAction add a card instead
// of changing one. viewDidLoad reads both, so they have to be set before the view loads.
std::shared_ptr<MZWithdrawalAccountUpdateController> MZWithdrawalAccountUpdateController::initWithCreateAccount() {
  auto editor = fromRegistry();
  editor->accountModel = MZWithdrawAccountModel();
  editor->editMode = false;
  editor->setTitle("添加提现账户");
  return editor;
}

std::shared_ptr<MZWithdrawalAccountUpdateController> MZWithdrawalAccountUpdateController::initWithUpdateAccount(
    const MZWithdrawAccountModel& account) {
  auto editor = fromRegistry();
  editor->accountModel = account;  // a copy: the caller's account stays as it was
  editor->editMode = true;
  editor->setTitle("编辑提现账户");
  return editor;
}

// Puts the blank before the first digit of a new group and not after a full one, so the result has
// no blank at its end: "6222021234" becomes "6222 0212 34". The input must be free of blanks, as
// they would be counted as digits.
std::string MZWithdrawalAccountUpdateController::grouped(const std::string& digits) {
  std::string out;
  for (char c : digits) {
    if (isGroupEnd(out.size())) out += ' ';
    out += c;
  }
  return out;
}

// Returns the whole new text of the card field, or nothing when the change is refused. A deletion
// is allowed at any length, so a full field can still be shortened. The limit counts the blanks
// between the groups too.
std::optional<std::string> MZWithdrawalAccountUpdateController::cardTextAfterChange(const std::string& text,
                                                                                    platform::TextRange range,
                                                                                    const std::string& replacement) {
  const std::size_t length = platform::utf16Length(text);
  if (!replacement.empty() && length >= kMaxFieldLength) return std::nullopt;
  // True for typing after the last character and for a change that starts at the last character
  // and reaches the end. Testing length > 0 first keeps the unsigned length - 1 from wrapping on
  // an empty text.
  if (range.location + range.length >= length && length > 0 && range.location >= length - 1) {
    // At the end: the blank before a group goes with its first digit, and comes before it.
    if (replacement.empty()) {
      std::string shorter = platform::utf16Replace(text, {range.location, range.length}, "");
      // Deleting the "0" of "6222 0" leaves "6222 ", so the blank goes too and the text ends as
      // "6222". Otherwise the next digit typed would find the length at 5 and the grouping would
      // rest on a leftover blank.
      if (!shorter.empty() && shorter.back() == ' ') shorter.pop_back();
      return shorter;
    }
    // Typing "0" after "6222" gives "6222 0". Replacing the last character is not an append and
    // falls through to the regrouping below.
    if (range.location == length) return (isGroupEnd(length) ? text + " " : text) + replacement;
  }
  // Taking the second digit out of "6222 0212 3" leaves "622 0212 3"; without blanks that is
  // "62202123", which regroups to "6220 2123".
  if (text.empty()) return replacement;
  // In the middle: the whole number regrouped.
  return grouped(withoutBlanks(platform::utf16Replace(text, {range.location, range.length}, replacement)));
}

void MZWithdrawalAccountUpdateController::viewDidLoad() {
  ViewController::viewDidLoad();
  const double width = view()->bounds().size.width;
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  // Only an existing account can be deleted or have changes to give up, so only editing gets the
  // delete menu and the back button that asks first.
  if (editMode) {
    navigationItem().setRightBarButtonItem(
        MZBarButtonItem::pictureItem("card_more", "更多", platform::BarButtonItem::Style::Plain, [weak](auto&) {
          if (auto self = weak.lock()) self->deleteAction();
        }));
    navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
        MZBarButtonItem::action(&MZWithdrawalAccountUpdateController::backAction), shared_from_this()));
  }
  segmentControl = std::make_shared<platform::SegmentedControl>(std::vector<std::string>{"个人账户", "公司账户"});
  segmentControl->setFrame(platform::Rect(15, 74, width - 30, 30));
  // The segment's index doubles as account_type: 1 is a company account, and any other stored
  // value selects the personal one.
  segmentControl->setSelectedSegmentIndex(accountModel.account_type == 1 ? 1 : 0);
  segmentControl->addAction(platform::kValueChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->segmentValueChanged();
  });
  view()->addSubview(segmentControl);
  // At opening, the section shows if the account already has a region; atoll gives 0 for text that
  // is no number, which counts as none. The bank's own flags take over once a bank is picked or
  // the account kind is switched.
  haveRegion = accountModel.region_id && std::atoll(accountModel.region_id->c_str()) > 0;

  // The three heights belong together: in a view 667 high the list ends at 547, the phone hint
  // takes 551 to 591 and the button 597 to 641.
  tableview = std::make_shared<platform::TableView>(platform::Rect(0, 110, width, view()->bounds().size.height - 230),
                                                    platform::TableViewStyle::Grouped);
  tableview->setBackgroundColor(MZFinanceTable::kBackground);
  // Rows scrolled up (to a field over the keyboard) leave sight at the list's edge, not over the
  // account kinds above it.
  tableview->setClipsToBounds(true);
  view()->addSubview(tableview);
  tableViewModel = std::make_shared<PLSTableViewModel>();
  tableview->setDataSource(tableViewModel);
  tableview->setDelegate(tableViewModel);

  contactLB = std::make_shared<platform::Label>(platform::Rect(15, view()->bounds().size.height - 116, width - 30, 40));
  contactLB->setNumberOfLines(0);
  contactLB->setFont(Font::system(12));
  view()->addSubview(contactLB);
  saveBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                               platform::Rect(15, view()->bounds().size.height - 70, width - 30, 44));
  saveBtn->setTitle("保存");
  saveBtn->setBackgroundImage(MZColorManager::imageWithColor(MZFinanceTable::kRed));
  saveBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->saveAction();
  });
  view()->addSubview(saveBtn);

  // The phone answer writes to contactLB, so the label has to exist before this call.
  // initViewModel reads haveRegion and the segment's selection, so both have to be set before it
  // runs.
  loadContactMobile();
  loadSupportBankList();
  initViewModel();
  tableview->reloadData();
}

void MZWithdrawalAccountUpdateController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  // Starts from an empty list, so that appearing again does not add a second pair of observers
  // beside the first.
  observers_.clear();
  observers_.push_back(center.addObserver(platform::Keyboard::kWillShowNotification, [weak](const platform::Notification& note) {
    if (auto self = weak.lock()) self->keyboardWillShow(note);
  }));
  observers_.push_back(center.addObserver(platform::Keyboard::kWillHideNotification, [weak](const platform::Notification&) {
    if (auto self = weak.lock()) self->keyboardWillHide();
  }));
}

void MZWithdrawalAccountUpdateController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  observers_.clear();
}

void MZWithdrawalAccountUpdateController::loadContactMobile() {
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  // The answer can come from the store or the server. Only the server's failure is shown, so a
  // missing stored copy does not raise a message while the network is still to answer.
  MZShopService::getShopInfoWithAddStatus(false, {[weak](platform::Result<MZShopService::ShopInfo> info, PLReplyOrigin origin) {
    auto self = weak.lock();
    if (!self) return;
    if (!info) {
      if (origin == PLReplyOrigin::Server) MZErrorToast::show(info.error());
      return;
    }
    auto phone = info->contact_mobile();
    if (!phone) return;
    self->phoneNumber = *phone;
    // Covers the phone arriving after the form was built; when it arrives earlier, codeCell is
    // still null and initViewModel passes the number on. A number the cell already has is kept.
    if (self->codeCell && !self->codeCell->phoneNumber) self->codeCell->phoneNumber = *phone;
    self->contactLB->setText("验证码将以短信形式发送至手机" + *phone + "，请注意查收，您可在店铺信息修改联系人手机号");
  }, "shop phone for the account change"});
}

void MZWithdrawalAccountUpdateController::loadSupportBankList() {
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  // Reads only what is stored. An error or an empty list leaves banklist unset, which showBank
  // hands on as it is and segmentValueChanged tests before searching.
  MZWithdrawVarloService::getSupportBanklistFromCache(true, {[weak](platform::Result<std::vector<MZBankModel>> banks) {
                                                               auto self = weak.lock();
                                                               if (self && banks && !banks->empty()) self->banklist = *banks;
                                                             },
                                                             "stored banks"});
}

// Builds each cell once and lets its row model return that same cell, so reloading a row keeps the
// text typed into it. The row blocks hold the controller weakly, because it owns them through
// tableViewModel and a strong hold would keep both alive.
void MZWithdrawalAccountUpdateController::initViewModel() {
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  const double width = view()->bounds().size.width;
  const auto clear = std::make_shared<platform::View>(platform::Rect(0, 0, 0.1, 0.1));

  // Section 0: bank, card number, holder.
  auto bankCell = plainCell();
  bankCell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  bankCell->contentView()->addSubview(caption("开户银行"));
  bankLabel = std::make_shared<platform::Label>(platform::Rect(kValueX, 12, width - kValueX - 40, 20));
  bankLabel->setTag(10);
  bankLabel->setText(accountModel.bank_name.value_or("请选择"));
  bankCell->contentView()->addSubview(bankLabel);
  auto bankRow = PLSTableViewCellModel::make(44, [bankCell] { return bankCell; });
  bankRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->showBank();
  };

  auto numberCell = plainCell();
  numberCell->contentView()->addSubview(caption("银行卡号"));
  cardField = std::make_shared<platform::TextField>(platform::Rect(kValueX, 7, width - kValueX - 15, 30));
  cardField->setTag(11);
  cardField->setPlaceholder("请输入银行卡号");
  cardField->setKeyboardType(platform::KeyboardType::NumberPad);
  // Stripped first and then grouped, so a number stored with or without blanks starts in the form
  // that cardTextAfterChange expects.
  cardField->setText(grouped(withoutBlanks(accountModel.account_no.value_or(""))));
  cardField->setDelegate(std::shared_ptr<platform::TextFieldDelegate>(std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this())));
  // Has to follow the text, as the font depends on whether the field is empty.
  updateCardFont();
  cardField->addAction(platform::kEditingChanged, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->updateCardFont();
  });
  numberCell->contentView()->addSubview(cardField);

  auto nameCell = plainCell();
  // Left empty here: refreshRows, called at the end, sets the caption and the hint for the chosen
  // account kind.
  nameTitleLabel = caption("");
  nameTitleLabel->setTag(2);
  nameCell->contentView()->addSubview(nameTitleLabel);
  nameField = std::make_shared<platform::TextField>(platform::Rect(kValueX, 7, width - kValueX - 15, 30));
  nameField->setTag(12);
  nameField->setFont(Font::system(15));
  nameField->setText(accountModel.account_name.value_or(""));
  nameField->setDelegate(std::shared_ptr<platform::TextFieldDelegate>(std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this())));
  nameCell->contentView()->addSubview(nameField);

  auto first = PLSTableViewSectionModel::make(0.1, 20);
  first->headerView = clear;
  first->footerView = clear;
  first->cellModelArray = {bankRow, PLSTableViewCellModel::make(44, [numberCell] { return numberCell; }),
                           PLSTableViewCellModel::make(44, [nameCell] { return nameCell; })};

  // Section 1 while the bank asks for it: region and branch.
  auto regionCell = plainCell();
  regionCell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  regionCell->contentView()->addSubview(caption("开户地区"));
  regionLabel = std::make_shared<platform::Label>(platform::Rect(kValueX, 12, width - kValueX - 40, 20));
  regionLabel->setTag(13);
  regionCell->contentView()->addSubview(regionLabel);
  if (accountModel.region_id) {
    const long long region = std::atoll(accountModel.region_id->c_str());
    if (region > 0) {
      // Province and city ids come from the region id by whole-number division, which clears its
      // last four or two digits: 330106 gives 330000 and 330100. The names are joined with blanks,
      // the form that showAddress splits again.
      MZAddressPicker::fetchAddressWithProvinceId(region / 10000 * 10000, region / 100 * 100, region,
                                                  [this](bool found, const Province* p, const City* c, const Block* b) {
                                                    if (found) {
                                                      regionLabel->setText(p->name.value_or("") + " " + c->name.value_or("") +
                                                                           " " + b->name.value_or(""));
                                                    }
                                                  });
    }
  }
  auto regionRow = PLSTableViewCellModel::make(44, [regionCell] { return regionCell; });
  regionRow->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->showAddress();
  };
  auto branchCell = plainCell();
  branchCell->contentView()->addSubview(caption("支行名称"));
  branchView = std::make_shared<platform::TextView>(platform::Rect(kValueX, 5, width - kValueX - 15, 50));
  branchView->setTag(14);
  branchView->setFont(Font::system(15));
  branchView->setText(accountModel.branch_name.value_or(""));
  branchView->setDelegate(std::shared_ptr<platform::TextViewDelegate>(std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this())));
  branchPlaceholder = std::make_shared<platform::Label>(platform::Rect(kValueX, 12, width - kValueX - 15, 20));
  branchPlaceholder->setTag(24);
  // A hint, grey as the fields' own, in the branch's type: black it read as a branch typed in.
  branchPlaceholder->setFont(Font::system(15));
  branchPlaceholder->setTextColor(platform::Color::white(0.7));
  branchPlaceholder->setText("请输入支行名称");
  branchPlaceholder->setHidden(!branchView->text().empty());
  branchCell->contentView()->addSubview(branchView);
  branchCell->contentView()->addSubview(branchPlaceholder);
  // Built even when it is not shown, and kept as a member, so that reloadSubBranchSection can put
  // it in or take it out later with its fields unchanged, and can find it by its pointer.
  bank_SubbranchViewModel = PLSTableViewSectionModel::make(0.1, 20);
  bank_SubbranchViewModel->headerView = clear;
  bank_SubbranchViewModel->footerView = clear;
  bank_SubbranchViewModel->cellModelArray = {regionRow, PLSTableViewCellModel::make(60, [branchCell] { return branchCell; })};

  // Last: the SMS code.
  codeCell = MZIdentifyCodeCell::make();
  // May still be empty at this point; loadContactMobile fills it in when the phone arrives.
  codeCell->phoneNumber = phoneNumber;
  codeTF = codeCell->codeTF;
  auto last = PLSTableViewSectionModel::make(0.1, 0.1);
  last->headerView = clear;
  last->footerView = clear;
  // A local copy lets the block hold the cell itself instead of the controller.
  auto cell = codeCell;
  last->cellModelArray = {PLSTableViewCellModel::make(44, [cell] { return cell; })};

  // The order is fixed: bank fields at 0, region and branch at 1 when shown, the code last.
  // reloadSubBranchSection and keyboardWillShow count on these positions.
  tableViewModel->sectionModelArray = {first};
  if (haveRegion) tableViewModel->sectionModelArray.push_back(bank_SubbranchViewModel);
  tableViewModel->sectionModelArray.push_back(last);
  refreshRows();
}

// Changes only the name row's caption and hint to suit the account kind; the name already typed
// stays.
void MZWithdrawalAccountUpdateController::refreshRows() {
  const bool company = segmentControl->selectedSegmentIndex() == 1;
  nameTitleLabel->setText(company ? "公司名称" : "开户姓名");
  nameField->setPlaceholder(company ? "需与银行开户许可证上名称一致" : "需与银行开户身份证上姓名一致");
}

// Digits are shown large and bold, while an empty field goes back to the size of the other fields
// so that its hint matches theirs.
void MZWithdrawalAccountUpdateController::updateCardFont() {
  cardField->setFont(cardField->text().empty() ? Font::system(15) : Font::named("HelveticaNeue-Bold", 17));
}

bool MZWithdrawalAccountUpdateController::textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                                                          const std::string& replacement) {
  // The name field has only a length limit, tested on the text before the change; deleting is
  // allowed at any length.
  if (&field != cardField.get()) {
    return replacement.empty() || platform::utf16Length(field.text()) < kMaxFieldLength;
  }
  auto changed = cardTextAfterChange(field.text(), range, replacement);
  if (!changed) return false;
  // A plain keystroke goes through the field; a blank added or taken, or a regrouping, is set here.
  if (*changed == platform::utf16Replace(field.text(), {range.location, range.length}, replacement)) {
    return true;
  }
  field.setText(*changed);
  updateCardFont();
  return false;
}

bool MZWithdrawalAccountUpdateController::textFieldShouldReturn(platform::TextField&) {
  hideKeyboard();
  return true;
}

// The model takes the typed text only here. The number is stored without its blanks, which the
// length check in saveAction needs.
void MZWithdrawalAccountUpdateController::textFieldDidEndEditing(platform::TextField& field) {
  if (&field == cardField.get()) accountModel.account_no = withoutBlanks(field.text());
  if (&field == nameField.get()) accountModel.account_name = field.text();
}

bool MZWithdrawalAccountUpdateController::textViewShouldChangeText(platform::TextView&, platform::TextRange,
                                                                   const std::string& text) {
  // A lone line break is the return key and closes the keyboard. Longer text that merely contains
  // a line break is let in.
  if (text == "\n") {
    hideKeyboard();
    return false;
  }
  return true;
}

void MZWithdrawalAccountUpdateController::textViewDidChange(platform::TextView& textView) {
  branchPlaceholder->setHidden(!textView.text().empty());
}

// As with the text fields, the branch reaches the model only when editing ends, so a save must not
// read it before hideKeyboard.
void MZWithdrawalAccountUpdateController::textViewDidEndEditing(platform::TextView& textView) {
  accountModel.branch_name = textView.text();
}

// Ending editing makes the active field report its end, and those methods copy its text into
// accountModel. That is why saveAction and the pickers call this first.
void MZWithdrawalAccountUpdateController::hideKeyboard() { view()->endEditing(true); }

void MZWithdrawalAccountUpdateController::showBank() {
  hideKeyboard();
  bankPicker.reset();
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  // The current bank_code goes along so the picker knows the bank chosen so far. The choice comes
  // back through takeBank, which does nothing once the editor is gone.
  bankPicker = MZBankPicker::initWithBankList(banklist, accountModel.bank_code, [weak](const MZBankModel& bank) {
    if (auto self = weak.lock()) self->takeBank(bank);
  });
  bankPicker->showInController(shared_from_this());
}

void MZWithdrawalAccountUpdateController::takeBank(const MZBankModel& bank) {
  bankLabel->setText(bank.name);
  accountModel.bank_name = bank.name;
  accountModel.bank_code = bank.bank_id;
  // Both fields get the same id but are read in different places: bank_code by saveAction's check
  // and the picker, register_bank by the request and by the bank search in segmentValueChanged.
  accountModel.register_bank = bank.bank_id;
  currentBankModel = bank;
  // A bank asks for region and branch separately for company accounts (to_public) and personal
  // ones (to_private), so the same bank can show the section for one kind and not for the other.
  haveRegion = segmentControl->selectedSegmentIndex() == 1 ? bank.to_public : bank.to_private;
  reloadSubBranchSection();
}

void MZWithdrawalAccountUpdateController::showAddress() {
  hideKeyboard();
  auto picker = MZAddressPicker::sharedAddressPicker();
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  // The picker is shared, so the result block is set on each opening to lead to this editor. Label
  // and region_id change together, and only when province, city and block are all given.
  picker->setAddressResultBlock([weak](const Province* p, const City* c, const Block* b) {
    auto self = weak.lock();
    if (!self || !p || !c || !b) return;
    self->regionLabel->setText(p->name.value_or("") + " " + c->name.value_or("") + " " + b->name.value_or(""));
    self->accountModel.region_id = b->self_id;
  });
  const auto parts = splitAtBlanks(regionLabel->text());
  // The label's text serves as the earlier choice. Only exactly three parts can be taken as
  // province, city and block; with an empty label or any other count the picker opens without a
  // preselection.
  if (!regionLabel->text().empty() && parts.size() == 3) {
    picker->showAddressPickerInController(shared_from_this(), AddressModel{parts[0], parts[1], parts[2]});
  } else {
    picker->showAddressPickerInController(shared_from_this());
  }
}

void MZWithdrawalAccountUpdateController::segmentValueChanged() {
  accountModel.account_type = segmentControl->selectedSegmentIndex();
  const bool company = accountModel.account_type == 1;
  // A bank picked on this screen is used directly. For an account opened for editing, the bank is
  // searched in the stored list by register_bank and then remembered. If neither finds one,
  // haveRegion keeps its value.
  if (currentBankModel) {
    haveRegion = company ? currentBankModel->to_public : currentBankModel->to_private;
  } else if (banklist) {
    for (const auto& bank : *banklist) {
      if (bank.bank_id != accountModel.register_bank) continue;
      currentBankModel = bank;
      haveRegion = company ? bank.to_public : bank.to_private;
    }
  }
  reloadSubBranchSection();
  refreshRows();
  // Row 2 of section 0 is the name row, whose caption and hint refreshRows has just changed.
  tableview->reloadRows({platform::IndexPath{0, 2}}, platform::TableRowAnimation::None);
}

// Brings the table in line with haveRegion and does nothing when it already is, so it can be
// called after any change of bank or kind.
void MZWithdrawalAccountUpdateController::reloadSubBranchSection() {
  auto& sections = tableViewModel->sectionModelArray;
  const bool shown = std::find(sections.begin(), sections.end(), bank_SubbranchViewModel) != sections.end();
  if (haveRegion && !shown) {
    // The model changes before the table is told, since the table asks its data source for the new
    // count of sections. Position 1 is valid because the bank section is in the list from the
    // start.
    sections.insert(sections.begin() + 1, bank_SubbranchViewModel);
    tableview->insertSections({1}, platform::TableRowAnimation::None);
    tableview->reloadRows({platform::IndexPath{0, 2}}, platform::TableRowAnimation::None);
  } else if (!haveRegion && shown) {
    // The section can be erased by position because it is only ever put in at 1, right after the
    // bank section.
    sections.erase(sections.begin() + 1);
    tableview->deleteSections({1}, platform::TableRowAnimation::Automatic);
  }
}

void MZWithdrawalAccountUpdateController::saveAction() {
  // Has to come before the checks: a field still being edited has not yet written its text to
  // accountModel.
  hideKeyboard();
  const bool company = accountModel.account_type == 1;
  const auto empty = [](const std::optional<std::string>& text) { return !text || text->empty(); };
  // Counts the number as textFieldDidEndEditing stores it, without blanks. With them, the 16
  // digits of "6222 0212 3456 7890" would count as 19, which is the other accepted length.
  const std::size_t cardLength = accountModel.account_no ? accountModel.account_no->size() : 0;
  const char* problem = nullptr;
  // The chain stops at the first problem, in the order of the form from top to bottom, so one
  // message is shown at a time. Region and branch count only while their section is shown. The
  // phone check comes last and guards the dereference of phoneNumber when the request is sent.
  if (empty(accountModel.bank_name) || accountModel.bank_code == 0) {
    problem = "开户银行不能为空";
  } else if (cardLength != 16 && cardLength != 19) {
    problem = "请填写正确完整的卡号信息哦";
  } else if (empty(accountModel.account_name)) {
    problem = company ? "公司名称不能为空" : "开户姓名不能为空";
  } else if (haveRegion && empty(accountModel.region_id)) {
    problem = "开户地区不能为空";
  } else if (haveRegion && empty(accountModel.branch_name)) {
    problem = "支行名称不能为空";
  } else if (platform::utf16Length(codeTF->text()) != 6) {
    problem = "请输入6位验证码";
  } else if (!phoneNumber) {
    problem = "未获取到联系号码";
  }
  if (problem) {
    PLAlertView::showAlertViewWithTitle("", problem, "知道了", {}, nullptr);
    return;
  }
  // Drops values of a section that is no longer shown, so that cardParameters leaves both out of
  // the request.
  if (!haveRegion) {
    accountModel.region_id.reset();
    accountModel.branch_name.reset();
  }
  const bool editing = accountModel.account_id.has_value();
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle(
      "", editing ? "确定要修改当前提现账号吗?" : "确定要绑定提现账号到这个账户上吗?", "取消", {"确定"},
      [weak](const auto&, long index) {
        auto self = weak.lock();
        // Index 0 is the confirming button; any other answer leaves the form open and sends
        // nothing.
        if (!self || index != 0) return;
        auto host = self->view()->superview();
        MZViewControllerLoader::showBaseLoadingWithSuperView(host ? host : self->view());
        const std::string code = self->codeTF->text();
        // Remembers the mode at the time of sending, so that the refusal text fits the call that
        // was made. The weak pointer lets the editor go away while the request is under way.
        auto answer = [weak, edit = self->editMode](platform::Result<MZWithdrawVarloService::AccountsChange> change) {
          if (auto self = weak.lock()) self->answerChange(change, edit ? "更新失败" : "添加失败");
        };
        if (self->editMode) {
          MZWithdrawVarloService::updateWithdrawalAccountWithAccount(self->accountModel, *self->phoneNumber, code,
                                                                     {answer, "account update"});
        } else {
          MZWithdrawVarloService::createWithdrawalAccountWithAccount(self->accountModel, *self->phoneNumber, code,
                                                                     {answer, "account add"});
        }
      });
}

// Common end of adding, changing and deleting; `refusal` is shown when the server answered but did
// not take the change. A failure or a refusal leaves the form open with its values, so the user
// can try again.
void MZWithdrawalAccountUpdateController::answerChange(const platform::Result<MZWithdrawVarloService::AccountsChange>& change,
                                                       const char* refusal) {
  // Comes before the checks, so the loading view goes away whatever the answer was.
  MZViewControllerLoader::dismiss();
  if (!change) return MZErrorToast::show(change.error());
  if (!change->success) return MZNotificationManager::showNotificationwith(refusal);
  // The caller gets the new account list before the screen closes, so it can already show the
  // change when it is back in sight.
  if (uploadlistBlock) uploadlistBlock(change->accounts);
  if (auto nav = navigationController()) nav->popViewController(true);
}

// Asks twice, first in the menu and then in an alert, and index 0 means going on in both. Nothing
// is sent before the second yes.
void MZWithdrawalAccountUpdateController::deleteAction() {
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  auto sheet = MZBlockActionSheet::initWithTitle(
      "",
      [weak](long index) {
        if (index != 0) return;
        PLAlertView::showAlertViewWithTitle("", "确定删除该账户？", "取消", {"确定"}, [weak](const auto&, long button) {
          auto self = weak.lock();
          if (!self || button != 0) return;
          // Must be up before the request: an account without an id or acct_no is refused inside
          // the call itself, and answerChange then has to find the loading view there to dismiss.
          MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
          MZWithdrawVarloService::deleteWithdrawalAccount(
              self->accountModel, {[weak](platform::Result<MZWithdrawVarloService::AccountsChange> change) {
                                     if (auto self = weak.lock()) self->answerChange(change, "删除失败");
                                   },
                                   "account delete"});
        });
      },
      "取消", "删除", std::nullopt);
  sheet->showInView(view());
}

// Leaving drops only this screen's copy of the account; the caller's own is untouched and
// uploadlistBlock is not called.
void MZWithdrawalAccountUpdateController::backAction() {
  std::weak_ptr<MZWithdrawalAccountUpdateController> weak =
      std::static_pointer_cast<MZWithdrawalAccountUpdateController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", "确定放弃修改当前提现账号吗？", "取消", {"确定"}, [weak](const auto&, long index) {
    auto self = weak.lock();
    if (!self || index != 0) return;
    if (auto nav = self->navigationController()) nav->popViewController(true);
  });
}

void MZWithdrawalAccountUpdateController::keyboardWillShow(const platform::Notification& note) {
  const double h = platform::Keyboard::endFrame(note.userInfo).size.height;
  std::optional<platform::IndexPath> row;
  if (codeTF->isFirstResponder()) {
    // The code row is in the last section, which moves from 1 to 2 when region and branch are
    // shown.
    row = platform::IndexPath{haveRegion ? 2 : 1, 0};
  } else if (nameField->isFirstResponder()) {
    row = platform::IndexPath{0, 2};
  } else if (haveRegion && branchView->isFirstResponder()) {
    row = platform::IndexPath{1, 1};
  }
  // No row is set for the card number, so typing there does not scroll the list.
  if (!row) return;
  const auto rect = tableview->rectForRow(*row);
  // The row's place is given within the list's content; adding the list's own top and taking off
  // the scrolled distance turns it into a place in the view.
  const double bottom = tableview->frame().origin.y + rect.origin.y + rect.size.height - tableview->contentOffset().y;
  // The room between the row and the keyboard, negative when the row is covered. In a view 667
  // high with a keyboard of 216 and a row ending at 500 it is -49; the list then scrolls by 59,
  // which leaves 10 points between them.
  const double gap = view()->bounds().size.height - bottom - h;
  if (gap >= 10) return;
  auto table = tableview;
  platform::View::animate(0.2, [table, gap] {
    auto offset = table->contentOffset();
    offset.y += 10 - gap;
    table->setContentOffset(offset);
  });
}

// Undoes the shift made by keyboardWillShow by going back to the top, not to the earlier scroll
// position. The block holds the table alone, so the animation does not keep the controller alive.
void MZWithdrawalAccountUpdateController::keyboardWillHide() {
  auto table = tableview;
  platform::View::animate(0.1, [table] { table->scrollToTop(); });
}
