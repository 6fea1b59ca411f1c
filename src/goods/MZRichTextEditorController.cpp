/*
 * Runs the rich-text editor for a goods description and decides when the screen may leave. The
 * editor and the band below it are made on first request and then kept. Setting the HTML loads it
 * into the editor and reads back a baseline; back compares the current HTML with that baseline and
 * either leaves or asks, while finishing passes the HTML to the completion block without
 * comparing. Both ways out meet in one leaving step, which consults a keyboard flag kept by
 * notification observers that are registered on appearing and dropped on disappearing.
 */
#include "goods/MZRichTextEditorController.h"

#include "goods/MZGoodsAlert.h"
#include "goods/MZGoodsLook.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"

namespace {

const platform::Color kBandColour = platform::Color::rgb255(246, 246, 246);

}  // namespace

void MZRichTextEditorController::clearAllImageCaches() { PLRichTextEditor::clearAllImageCaches(); }

// Callbacks given to the editor, the notification centre, the run loop and the alert capture this
// handle, so none of them keeps the screen alive. The controller must already be owned by a
// shared_ptr when this is called.
std::weak_ptr<MZRichTextEditorController> MZRichTextEditorController::weakSelf() {
  return std::static_pointer_cast<MZRichTextEditorController>(shared_from_this());
}

void MZRichTextEditorController::viewDidLoad() {
  setTitle("商品图文描述");
  view()->setBackgroundColor(platform::Color::whiteColor());
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  navigationItem().setRightBarButtonItem(MZBarButtonItem::initRightBarBtnWithSelector(
      MZBarButtonItem::action(&MZRichTextEditorController::complete), "完成", std::nullopt, shared_from_this()));
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initImgLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZRichTextEditorController::back), shared_from_this()));
  // Arms the keyboard opening that viewDidAppear carries out once for an empty description and
  // then disarms.
  showKeyboardIfNoContents = true;
}

std::shared_ptr<PLRichTextEditor> MZRichTextEditorController::editor() {
  if (editor_) return editor_;
  auto frame = view()->bounds();
  // The band takes its 50 points off the height, so a view 600 high gives an editor 550 high.
  // viewWillAppear sets the frame again from the bounds of that time.
  if (auto band = componentInfoView()) frame.size.height -= band->frame().height();
  editor_ = PLRichTextEditor::initWithFrame(frame);
  editor_->setMaxImagePickNumOnce(kMaxPicturesPerPick);
  editor_->setMaxImageSize(kMaxPictureBytes);
  editor_->setViewController(weakSelf());
  editor_->setEnabledToolbarItems(
      {PLRichTextEditor::kBoldItem, PLRichTextEditor::kTextColorItem, PLRichTextEditor::kInsertImageItem});
  // The editor stores this block and the controller owns the editor, so a strong capture would tie
  // the two in a cycle.
  editor_->setImageProcessingIndicatorBlock([weak = weakSelf()](bool processing) {
    auto self = weak.lock();
    if (!self) return;
    if (processing) {
      MZViewControllerLoader::showBaseLoadingWithSuperView(self->view());
    } else {
      MZViewControllerLoader::dismissWithoutAnimation();
    }
  });
  editor_->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  view()->addSubview(editor_);
  return editor_;
}

std::shared_ptr<platform::View> MZRichTextEditorController::componentInfoView() {
  // The flag is tested before the cached band, so clearing it later hides the band from callers
  // even when it was already made.
  if (!hasComponents) return nullptr;
  if (componentInfoView_) return componentInfoView_;
  const double width = view()->bounds().width();
  auto band = std::make_shared<platform::View>(platform::Rect(0, 0, width, kBandHeight));
  band->setBackgroundColor(kBandColour);
  band->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  auto label = std::make_shared<platform::Label>(band->bounds());
  label->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  label->setFont(platform::Font::system(12));
  label->setNumberOfLines(0);
  label->setBackgroundColor(kBandColour);
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(platform::Color::rgb255(153, 153, 153));
  label->setText("手机端仅支持基础图文信息的显示和编辑\n更多操作请使用电脑登陆" + MZGoodsLook::webSiteDomain() +
                 "进行编辑");
  band->addSubview(label);
  // Added after the label, whose opaque background covers the whole band and would otherwise hide
  // this half-point line.
  auto line = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.5));
  line->setAutoresizingMask(platform::View::kFlexibleWidth);
  line->setBackgroundColor(platform::Color::rgb255(202, 202, 202));
  band->addSubview(line);
  componentInfoView_ = band;
  return band;
}

void MZRichTextEditorController::setHtmlString(const std::string& html) {
  givenHTML_ = html;
  auto edit = editor();
  edit->setHTML(html);
  // The editor may write the same content differently from the text given. Taking its own reading
  // as the baseline keeps such differences from counting as an edit in back().
  htmlString_ = edit->getHTML();
}

void MZRichTextEditorController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  registerForKeyboardNotifications();
  const auto bounds = view()->bounds();
  auto edit = editor();
  auto band = componentInfoView();
  const double bandHeight = band ? kBandHeight : 0;
  edit->setFrame(platform::Rect(bounds.x(), 0, bounds.width(), bounds.height() - bandHeight));
  if (edit->superview() != view()) view()->addSubview(edit);
  if (band && band->superview() != view()) {
    // The band is made at y 0 and gets its real place when first added: in bounds 600 high it runs
    // from 550 to 600, directly below the editor. Its flexible top margin holds it at the bottom
    // when the height changes afterwards.
    band->setFrame(platform::Rect(0, bounds.height() - kBandHeight, bounds.width(), kBandHeight));
    view()->addSubview(band);
  }
}

void MZRichTextEditorController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  auto edit = editor();
  // An empty reading, as before the page has loaded, leaves the baseline as it was instead of
  // wiping it.
  if (auto html = edit->getHTML(); !html.empty()) htmlString_ = html;
  if (htmlString_.empty() && showKeyboardIfNoContents) {
    edit->showKeyboard();
    showKeyboardIfNoContents = false;
  }
}

void MZRichTextEditorController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  deregisterFromKeyboardNotifications();
  editor()->dismissKeyboard();
}

// Appearing again stores fresh tokens in place of the old ones. isEditing_ follows the keyboard
// only between this call and deregisterFromKeyboardNotifications.
void MZRichTextEditorController::registerForKeyboardNotifications() {
  auto& center = platform::NotificationCenter::defaultCenter();
  keyboardDidShow_ = center.addObserver(platform::Keyboard::kDidShowNotification,
                                        [weak = weakSelf()](const platform::Notification&) {
                                          if (auto self = weak.lock()) self->isEditing_ = true;
                                        });
  keyboardDidHide_ = center.addObserver(platform::Keyboard::kDidHideNotification,
                                        [weak = weakSelf()](const platform::Notification&) {
                                          if (auto self = weak.lock()) self->isEditing_ = false;
                                        });
}

void MZRichTextEditorController::deregisterFromKeyboardNotifications() {
  keyboardDidShow_.reset();
  keyboardDidHide_.reset();
}

void MZRichTextEditorController::done() {
  auto edit = editor();
  // Before the page has loaded nothing can have been edited, and the editor reads as empty.
  const std::string html = edit->editorLoaded() ? edit->getHTML() : givenHTML_.value_or(htmlString_);
  if (completionBlock) completionBlock(html, PLRichTextEditor::localImageURLStringsInHtml(html));
  // The cached pictures stay: the goods form uploads them when it saves.
  dismissKeyboardThenQuit();
}

void MZRichTextEditorController::back() {
  auto edit = editor();
  // An exact string comparison, so a change in markup alone, such as bold on unchanged words, also
  // leads to the question.
  if (htmlString_ == edit->getHTML()) {
    dismissKeyboardThenQuit();
    clearAllImageCaches();
    return;
  }
  edit->dismissKeyboard();
  showQuitAlert();
}

void MZRichTextEditorController::showQuitAlert() {
  // back() has already asked the keyboard to go, but isEditing_ falls only with the did-hide
  // notification, so the callback still goes through dismissKeyboardThenQuit rather than straight
  // to quit.
  MZGoodsAlert::show(kQuitQuestion, kKeepEditing, std::string(kDiscard), [weak = weakSelf()] {
    auto self = weak.lock();
    if (!self) return;
    self->dismissKeyboardThenQuit();
    clearAllImageCaches();
  });
}

void MZRichTextEditorController::dismissKeyboardThenQuit() {
  // With no keyboard up the screen leaves at once. Otherwise the pop waits 0.5 * 1000 = 500
  // milliseconds, and the weak handle lets the screen vanish in the meantime.
  if (!isEditing_) return quit();
  editor()->dismissKeyboard();
  // The screen leaves once the keyboard has begun to go.
  platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<int>(kQuitDelay * 1000)),
                                     [weak = weakSelf()] {
                                       if (auto self = weak.lock()) self->quit();
                                     });
}

void MZRichTextEditorController::quit() {
  auto nav = navigationController();
  // Pops only while this screen is on top. A second call, for instance from two delayed quits,
  // would otherwise take away the screen beneath.
  if (!nav || nav->viewControllers().empty() || nav->viewControllers().back().get() != this) return;
  nav->popViewController(true);
}
