/*
 * Runs the form that adds, edits or deletes one market word. A null wordModel means a new word;
 * otherwise the form starts from it and shows the delete button. The typed text lives in nickName
 * and wordDesc: cells are built from them, and the inputs write back only when editing ends, so
 * saving first makes the inputs give up the keyboard. A successful request goes through finish,
 * which tells the caller and closes the screen, while a failed one leaves the form open.
 * marketType, isFirstSelected and wordModel have to be set before the view loads.
 */
#include "marketing/screens/MZMarketDetailController.h"

#include "marketing/MZMarketService.h"
#include "marketing/MZMarketWordTexts.h"
#include "media/UIImage+MZVAddition.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MarkupLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/MZErrorToast.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

constexpr long kInputTag = 1;
constexpr const char* kLoadFailed = "获取数据失败";

platform::Color accent() { return platform::Color::rgb255(255, 80, 80); }

double screenWidth() { return platform::Screen::main().applicationFrame().width(); }

}  // namespace

MZMarketDetailController::~MZMarketDetailController() {
  // The table is missing if the view was never loaded. If something else still holds it, it must
  // not call back into a screen that is being destroyed.
  if (descTableView) {
    descTableView->setDelegate(std::weak_ptr<platform::TableViewDelegate>());
    descTableView->setDataSource(std::weak_ptr<platform::TableViewDataSource>());
  }
}

void MZMarketDetailController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  hideKeyboard = false;
  auto self = std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  // The buttons and bar items belong to this screen, so their actions hold it weakly; a strong
  // capture would form a cycle and the screen would never be released.
  std::weak_ptr<MZMarketDetailController> weak = self;
  const double width = screenWidth();

  saveButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 15, width - 30, 40));
  saveButton->setTitle("保存");
  saveButton->setTitleColor(platform::Color::whiteColor());
  saveButton->setBackgroundImage(imageFromColor(accent(), {width - 30, 40}));
  saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->saveAction();
  });
  deleteButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, 70, width - 30, 40));
  deleteButton->setTitle("删除");
  deleteButton->setTitleColor(accent());
  deleteButton->setTitleColor(accent(), platform::kStateHighlighted);
  deleteButton->setBackgroundImage(imageFromColor(platform::Color::rgb255(200, 200, 200), {width - 30, 40}),
                                   platform::kStateHighlighted);
  deleteButton->layer().setBorderWidth(1);
  deleteButton->layer().setBorderColor(accent());
  deleteButton->layer().setCornerRadius(4);
  deleteButton->setClipsToBounds(true);
  deleteButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->confirmDeleteMarketData();
  });
  // Room for one button or two: the save button ends at 55 and leaves 15 points below in a 70
  // footer, the delete button ends at 110 and leaves 18 in 128.
  footerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, wordModel ? 128 : 70));
  footerView->addSubview(saveButton);
  footerView->addSubview(deleteButton);
  deleteButton->setHidden(!wordModel);

  nickName = wordModel ? wordModel->nickname : std::string();
  // An empty text is kept as the placeholder string itself, not as "". The cell's colour and the
  // start of editing both compare with that string, so the two must stay the same constant.
  wordDesc = wordModel ? wordModel->text : std::string(MZMarketWordTexts::kPlaceholder);
  setTitle(MZMarketWordTexts::title(marketType, isFirstSelected));
  // Settled before the table gets its data source, because the rows and the choice of first input
  // depend on it.
  showNickName = MZMarketWordTexts::showsNickname(marketType, isFirstSelected);
  headerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, showNickName ? 20 : 0.5));

  descTableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  descTableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  descTableView->setTableHeaderView(headerView);
  descTableView->setTableFooterView(footerView);
  descTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  descTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(descTableView);

  navigationItem().setLeftBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "取消", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->cancelAction();
      }));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
}

void MZMarketDetailController::viewWillDisappear(bool animated) {
  platform::ViewController::viewWillDisappear(animated);
  if (descTextView) descTextView->resignFirstResponder();
  if (nameTextField) nameTextField->resignFirstResponder();
}

// Builds a new cell on each call and fills it from nickName or wordDesc, so a row that is built
// again shows the last text stored when editing ended.
std::shared_ptr<platform::TableViewCell> MZMarketDetailController::cellForRow(platform::TableView& table,
                                                                              platform::IndexPath indexPath) {
  auto self = std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  const double width = table.bounds().width();
  if (!isTextSection(indexPath.section)) {
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "nameCell");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto field = std::make_shared<platform::TextField>(platform::Rect(15, 0, width - 30, 44));
    field->setTag(kInputTag);
    field->setText(nickName);
    field->setAttributedPlaceholder({platform::TextRun{"请输入昵称", std::nullopt, platform::Color::rgb255(153, 153, 153)}});
    field->setDelegate(std::static_pointer_cast<platform::TextFieldDelegate>(self));
    cell->contentView()->addSubview(field);
    // A new word takes the keyboard at once, unless the merchant has scrolled the form.
    if (!wordModel && !hideKeyboard) field->becomeFirstResponder();
    return cell;
  }
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "descCell");
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  auto text = std::make_shared<platform::TextView>(platform::Rect(10, 5, width - 20, 190));
  text->setTag(kInputTag);
  text->setText(wordDesc);
  // Grey tells the merchant that this is the hint and not a text of their own.
  text->setTextColor(wordDesc == MZMarketWordTexts::kPlaceholder ? platform::Color::lightGray()
                                                                 : platform::Color::black());
  text->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self));
  cell->contentView()->addSubview(text);
  // With a nickname row present, that field takes the keyboard for a new word, so the text asks
  // for it only when it is the sole input.
  if (!wordModel && !showNickName) text->becomeFirstResponder();
  return cell;
}

std::optional<double> MZMarketDetailController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // The text view takes 5 + 190 points, which leaves 5 below it in a row of 200.
  return isTextSection(indexPath.section) ? 200 : 44;
}

std::optional<double> MZMarketDetailController::heightForFooter(platform::TableView&, long section) {
  // Must match the height of the view made in viewForFooter, where the label ends at 7 + 43 = 50
  // and 8 points remain. Other sections give no height of their own.
  return isTextSection(section) ? std::optional<double>(58) : std::nullopt;
}

std::shared_ptr<platform::View> MZMarketDetailController::viewForFooter(platform::TableView& table, long section) {
  if (!isTextSection(section)) return nullptr;
  const double width = table.bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 58));
  auto label = std::make_shared<platform::MarkupLabel>(platform::Rect(15, 7, width - 30, 43));
  label->setNumberOfLines(0);
  label->setBackgroundColor(platform::Color::clear());
  label->setTextColor(platform::Color::rgb255(153, 153, 153));
  std::weak_ptr<MZMarketDetailController> weak =
      std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  // At a width of exactly 320 the help text is set slightly smaller, 12.6 instead of 13, to suit
  // the narrower label.
  label->setStyles({{"body", {platform::Font("HelveticaNeue", width == 320 ? 12.6 : 13), std::nullopt, std::nullopt, {}}},
                    {"help", {std::nullopt, std::nullopt, std::string("link"),
                              [weak](const std::string&) {
                                if (auto screen = weak.lock()) screen->openHelp();
                              }}},
                    {"link", {std::nullopt, platform::Color::rgb255(45, 145, 238), std::nullopt, {}}}});
  label->setMarkup(MZMarketWordTexts::helpText(marketType));
  footer->addSubview(label);
  return footer;
}

void MZMarketDetailController::openHelp() {
  // The gift page is the fallback: any type other than wish and peerpay opens it.
  const std::string url = marketType == kMarketWish      ? MZURLHelper::marketingWishListInfoURL()
                          : marketType == kMarketPeerpay ? MZURLHelper::marketingPayInfoURL()
                                                         : MZURLHelper::marketingGiftInfoURL();
  auto page = MZWebViewController::webViewWithUrl(url);
  // Without a navigation controller or a page the tap does nothing.
  if (auto navigation = navigationController(); navigation && page) navigation->pushViewController(page, true);
}

void MZMarketDetailController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
}

void MZMarketDetailController::scrollViewDidEndDragging(platform::ScrollView&, bool willDecelerate) {
  // Only a flick that keeps the list moving puts the keyboard away; a slow drag that stops with
  // the finger leaves it up.
  if (!willDecelerate) return;
  resignInputs();
  // Never set back while the form is open, so a nickname cell built again after scrolling does not
  // bring the keyboard up.
  hideKeyboard = true;
}

// Giving up the keyboard runs the end-editing methods, which store the typed text and clear these
// same members. Local copies therefore keep each input alive during its call, and the members are
// cleared only afterwards.
void MZMarketDetailController::resignInputs() {
  if (auto text = descTextView) text->resignFirstResponder();
  if (auto field = nameTextField) field->resignFirstResponder();
  descTextView = nullptr;
  nameTextField = nullptr;
}

void MZMarketDetailController::textViewDidBeginEditing(platform::TextView& text) {
  // The hint is real text in the view, so it has to be removed before typing starts, or it would
  // become part of the word.
  if (text.text() == MZMarketWordTexts::kPlaceholder) {
    text.setText("");
    text.setTextColor(platform::Color::black());
  }
  // Set only while the text is being edited; a null pointer means there is no keyboard to put away
  // here.
  descTextView = std::static_pointer_cast<platform::TextView>(text.shared_from_this());
}

void MZMarketDetailController::textViewDidEndEditing(platform::TextView& text) {
  // The placeholder goes back in before wordDesc is read below, so an emptied text is stored as
  // the placeholder. Text of spaces alone is not empty here and is kept as typed.
  if (text.text().empty()) {
    text.setText(MZMarketWordTexts::kPlaceholder);
    text.setTextColor(platform::Color::lightGray());
  }
  descTextView = nullptr;
  wordDesc = text.text();
}

void MZMarketDetailController::textFieldDidBeginEditing(platform::TextField& field) {
  nameTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

void MZMarketDetailController::textFieldDidEndEditing(platform::TextField& field) {
  nickName = field.text();
  nameTextField = nullptr;
}

void MZMarketDetailController::saveAction() {
  // What was typed reaches wordDesc and nickName when the inputs give up the keyboard.
  resignInputs();
  // Checks the untrimmed texts, and wordDesc may still be the placeholder. An empty answer means
  // that nothing stands in the way of saving; otherwise the answer is shown to the merchant and no
  // request is sent.
  const auto failure = MZMarketWordTexts::saveFailure(showNickName, nickName, wordDesc);
  if (!failure.empty()) {
    PLAlertView::showAlertViewWithTitle("", failure, "知道了", {}, nullptr);
    return;
  }
  if (wordModel)
    updateMarketData();
  else
    addMarketData();
}

void MZMarketDetailController::showProgress(bool on) {
  if (on)
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  else
    MZViewControllerLoader::dismissWithoutAnimation();
  platform::Application::shared().setNetworkActivityIndicatorVisible(on);
}

// Tells the caller first and closes after, so the caller has the result before the screen starts
// to go away. The codes kAdded, kChanged and kDeleted say what happened to the word.
void MZMarketDetailController::finish(int result, const std::shared_ptr<MZMarketWordModel>& word) {
  if (finishBlock) finishBlock(result, word);
  dismissViewController(true);
}

void MZMarketDetailController::addMarketData() {
  // Only the copies that are sent are trimmed; the form keeps what was typed, so the merchant can
  // try again after a failure.
  const auto text = MZMarketWordTexts::trimmed(wordDesc);
  const auto nickname = MZMarketWordTexts::trimmed(nickName);
  showProgress(true);
  std::weak_ptr<MZMarketDetailController> weak =
      std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  MZMarketService::addMarketWordModelByType(
      marketType, isFirstSelected, text, nickname,
      {[weak](platform::Result<std::shared_ptr<MZMarketWordModel>> word) {
         auto screen = weak.lock();
         if (!screen) return;
         screen->showProgress(false);
         if (!word) return MZErrorToast::show(word.error(), kLoadFailed);
         if (!*word) return MZErrorToast::show(std::nullopt, kLoadFailed);
         screen->finish(kAdded, *word);
       },
       "word add"});
}

// Needs wordModel, which saveAction has checked. When the nickname row is hidden, nickName still
// holds the word's own nickname from viewDidLoad, so that is sent back with the new text.
void MZMarketDetailController::updateMarketData() {
  const auto text = MZMarketWordTexts::trimmed(wordDesc);
  const auto nickname = MZMarketWordTexts::trimmed(nickName);
  showProgress(true);
  std::weak_ptr<MZMarketDetailController> weak =
      std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  MZMarketService::updateMarketWordModel(
      wordModel->id, isFirstSelected, marketType, text, nickname,
      {[weak](platform::Result<std::shared_ptr<MZMarketWordModel>> word) {
         auto screen = weak.lock();
         if (!screen) return;
         screen->showProgress(false);
         if (!word) return MZErrorToast::show(word.error(), kLoadFailed);
         if (!*word) return MZErrorToast::show(std::nullopt, kLoadFailed);
         // The caller gets the word from the reply; the screen's own wordModel is not changed.
         screen->finish(kChanged, *word);
       },
       "word update"});
}

// Nothing is sent until the merchant confirms, and the alert holds the screen weakly, so an answer
// given after the screen is gone does nothing.
void MZMarketDetailController::confirmDeleteMarketData() {
  std::weak_ptr<MZMarketDetailController> weak =
      std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  // "确定" is index 0 and "取消" (the cancel button) index 1.
  PLAlertView::showAlertViewWithTitle("", "确认要删除吗?", "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    if (index != 0) return;
    if (auto screen = weak.lock()) screen->deleteMarketData();
  });
}

void MZMarketDetailController::deleteMarketData() {
  if (!wordModel) return;
  showProgress(true);
  std::weak_ptr<MZMarketDetailController> weak =
      std::static_pointer_cast<MZMarketDetailController>(shared_from_this());
  MZMarketService::deleteTradeModel(wordModel->id, isFirstSelected, marketType,
                                    {[weak](platform::Result<bool> deleted) {
                                       auto screen = weak.lock();
                                       if (!screen) return;
                                       screen->showProgress(false);
                                       if (!deleted) return MZErrorToast::show(deleted.error(), kLoadFailed);
                                       // The request can succeed and still answer false, meaning
                                       // the word was not deleted; that is shown as a failure and
                                       // the form stays open.
                                       if (!*deleted) return MZNotificationManager::showNotificationwith(kLoadFailed);
                                       // The reply carries no word, so the caller is given the one
                                       // this screen was opened with and can find it in its list.
                                       screen->finish(kDeleted, screen->wordModel);
                                     },
                                     "word delete"});
}

// Leaves without calling finishBlock, so the caller hears nothing and the typed changes are
// dropped with the screen.
void MZMarketDetailController::cancelAction() {
  if (descTextView) descTextView->resignFirstResponder();
  dismissViewController(true);
}
