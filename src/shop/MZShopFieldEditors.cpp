/*
 * Two screens that change text of the session's shop: a one-line editor whose field is picked by a
 * number, and a multi-line introduction editor. Both compare the text with the original set by the
 * opener, send the changed field through the shop service, and on an accepted answer hand the text
 * to `modifyBlock`, report success and pop. Leaving with changed text goes through the question in
 * askBeforeLeaving. The opener sets the originals, and the introduction's must be there before the
 * view loads, because viewDidLoad copies it into the text view.
 */
#include "shop/MZShopFieldEditors.h"

#include "account/MZKeyChainController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "shop/MZShopService.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// A session without a shop id gives 0, and the update is still sent with it.
std::int64_t sessionShop() { return MZKeyChainController::sharedInstance()->shopId().value_or(0); }

// Does nothing for a null screen or one outside a navigation stack.
void pop(const std::shared_ptr<platform::ViewController>& screen) {
  if (auto nav = screen ? screen->navigationController() : nullptr) nav->popViewController(true);
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

void askBeforeLeaving(const std::shared_ptr<platform::ViewController>& screen, std::function<void()> beforePop) {
  // The alert holds the screen weakly, so an open question does not keep a closed screen alive; an
  // answer that comes after the screen is gone is dropped.
  std::weak_ptr<platform::ViewController> weak = screen;
  PLAlertView::showAlertViewWithTitle(kShopEditorLeaveTitle, kShopEditorLeaveMessage, "取消", {kShopEditorLeaveButton},
                                      [weak, beforePop](const PLPlatformAlert&, long index) {
                                        auto s = weak.lock();
                                        // Index 0 is the leave button; any other index, such as
                                        // cancelling, stays on the editor.
                                        if (!s || index != 0) return;
                                        if (beforePop) beforePop();
                                        pop(s);
                                      });
}

// ---- one-line field ----

std::shared_ptr<MZModifyShopInfoViewController> MZModifyShopInfoViewController::initWithTitle(
    const std::string& title, const std::optional<std::string>& content) {
  auto screen = std::make_shared<MZModifyShopInfoViewController>();
  screen->pBaseInitWithTitle(title, content, std::nullopt);
  // The screen is its own delegate, so the base editor's save and back callbacks arrive at the two
  // overrides below.
  screen->setDelegate(std::static_pointer_cast<MZBaseSettingModifyControllerDelegate>(screen));
  return screen;
}

std::optional<std::string> MZModifyShopInfoViewController::fieldForType(std::int64_t type) {
  switch (type) {
    case 1: return "contact_name";
    case 2: return "contact_qq";
    case 3: return "contact_weixin";
    case 4: return "service_qq";
    case 5: return "team_name";
    default: return std::nullopt;
  }
}

// The type is stored even when there is no text field yet, but the keyboard is chosen only if the
// field exists at the time of the call.
void MZModifyShopInfoViewController::setType(std::int64_t type) {
  type_ = type;
  const bool number = type == 2 || type == 4;
  if (auto field = textField()) {
    field->setKeyboardType(number ? platform::KeyboardType::NumberPad : platform::KeyboardType::Default);
  }
}

void MZModifyShopInfoViewController::saveBtnClickInMZBaseSettingModifyVC(const std::string& text) {
  auto self = std::static_pointer_cast<MZModifyShopInfoViewController>(shared_from_this());
  // Unchanged text closes the editor without a request. An absent original equals nothing, so even
  // an empty text is then sent.
  if (originValue && text == *originValue) return pop(self);
  const auto field = fieldForType(type_);
  // Must come before the loading cover: an unknown type returns here, and no answer would arrive
  // to dismiss the cover.
  if (!field) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZModifyShopInfoViewController> weak = self;
  MZShopService::updateShopInfoWithShopId(
      sessionShop(), {{*field, text}}, {[weak, text](platform::Result<bool> done) {
        // Dismissed before the screen is looked up, so the cover goes away even if the editor has
        // closed meanwhile.
        MZViewControllerLoader::dismiss();
        auto s = weak.lock();
        if (!s) return;
        if (!done) {
          return MZErrorToast::show(done.error(), std::string(PLServiceError::kServerRequestErrorText));
        }
        if (!*done) return;  // not taken: the editor stays with the text
        // Runs while the editor is still open, so the opener's rows hold the new text before the
        // pop shows them.
        if (s->modifyBlock) s->modifyBlock(text);
        MZNotificationManager::showNotificationwith("更新成功");
        pop(s);
      },
      "shop field update"});
}

void MZModifyShopInfoViewController::backBtnClickInMZBaseSettingModifyVC(const std::string& text) {
  auto self = shared_from_this();
  // Here, unlike in saving, an absent original and an empty text count as unchanged, so no
  // question is asked for a field that was never filled.
  if ((isEmpty(originValue) && text.empty()) || (originValue && text == *originValue)) return pop(self);
  askBeforeLeaving(self);
}

// ---- introduction ----

void MZShopIntroViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("店铺介绍");
  const double width = view()->bounds().width();
  // The page ground the save button's footer shares, so the footer is no band of its own.
  const auto ground = platform::Color::rgb255(243, 244, 245);
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setBackgroundColor(ground);
  tableView->setTableHeaderView(std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.01)));
  shopIntroTV = std::make_shared<platform::TextView>(platform::Rect(10, 10, width - 20, 140));
  shopIntroTV->setText(originIntro.value_or(""));
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 160));
  header->setBackgroundColor(platform::Color::whiteColor());
  header->addSubview(shopIntroTV);
  tableView->setTableHeaderView(header);
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 44));
  footer->setBackgroundColor(ground);
  saveButton = std::make_shared<platform::Button>();
  saveButton->setFrame(platform::Rect(10, 10, width - 20, 44));
  saveButton->setTitle("保存");
  saveButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  saveButton->layer().setCornerRadius(4);
  saveButton->setClipsToBounds(true);
  // The screen owns the button and the button owns this action; a strong pointer here would keep
  // the screen alive in a cycle.
  std::weak_ptr<MZShopIntroViewController> weak = std::static_pointer_cast<MZShopIntroViewController>(shared_from_this());
  saveButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto s = weak.lock()) s->saveShopIntro();
  });
  footer->addSubview(saveButton);
  tableView->setTableFooterView(footer);
  view()->addSubview(tableView);
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      [](platform::ViewController& screen) { static_cast<MZShopIntroViewController&>(screen).backToLastVC(); },
      shared_from_this()));
}

// Sends only the "intro" field. The text is captured by value, so `modifyBlock` gets what was sent
// and not what was typed while waiting.
void MZShopIntroViewController::saveShopIntro() {
  const std::string text = shopIntroTV->text();
  if (originIntro && text == *originIntro) return pop(shared_from_this());
  std::weak_ptr<MZShopIntroViewController> weak = std::static_pointer_cast<MZShopIntroViewController>(shared_from_this());
  MZShopService::updateShopInfoWithShopId(
      sessionShop(), {{"intro", text}}, {[weak, text](platform::Result<bool> done) {
        auto s = weak.lock();
        if (!s) return;
        if (!done) {
          return MZErrorToast::show(done.error(), std::string(PLServiceError::kServerRequestErrorText));
        }
        if (!*done) return;
        if (s->modifyBlock) s->modifyBlock(text);
        MZNotificationManager::showNotificationwith("更新成功");
        pop(s);
      },
      "shop introduction update"});
}

void MZShopIntroViewController::backToLastVC() {
  // Plain equality: an absent introduction differs from an empty text.
  if (originIntro && shopIntroTV->text() == *originIntro) return pop(shared_from_this());
  // The question may outlast the screen, so the text view is held weakly; on leaving, its keyboard
  // is put away before the pop.
  std::weak_ptr<platform::TextView> field = shopIntroTV;
  askBeforeLeaving(shared_from_this(), [field] {
    if (auto f = field.lock()) f->resignFirstResponder();
  });
}

// Returning false stops the system's own pop; backToLastVC then pops directly or after the
// question.
bool MZShopIntroViewController::navigationShouldPopOnBackButton() {
  backToLastVC();
  return false;
}
