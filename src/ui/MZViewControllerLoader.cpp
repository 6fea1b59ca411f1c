/*
 * Puts up and takes down the waiting and emptiness views through static methods that work on one
 * lazily made loader. The small loading indicator is added at once, while the large one and the
 * two placeholders are queued on the main loop. A queued add carries a number that must still
 * equal its pending field when it runs, so a newer add or a zeroed field cancels it. The HUD
 * methods keep no state here: the showing ones reset the appearance first, and timed dismissals
 * carry the number that the HUD's show returned.
 */
#include "ui/MZViewControllerLoader.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "ui/MZProgressHUD.h"

namespace {

// Also true when `v` sits under the parent of `area`, that is, beside it. dismissInView needs
// this, because showBaseLoadingWithSuperView puts the HUD of a table into the table's superview. A
// null area contains nothing.
bool liesWithin(const platform::View& v, const std::shared_ptr<platform::View>& area) {
  if (!area) return false;
  if (v.isDescendantOf(*area)) return true;
  auto parent = area->superview();
  return parent && v.isDescendantOf(*parent);
}

}  // namespace

MZViewControllerLoader& MZViewControllerLoader::sharedInstance() {
  // Made on first use; a reset drops it, so the next user gets views built for the screen of its time.
  static std::unique_ptr<MZViewControllerLoader>* slot = [] {
    // The slot itself is never freed, so the pointer held by the reset hook stays valid. The
    // static initialiser runs once, so a single hook is registered however often the loader is
    // remade.
    auto* p = new std::unique_ptr<MZViewControllerLoader>();
    platform::registerResetHook([p] {
      if (!*p) return;
      // The views are detached before the loader goes, so that an indicator still showing does not
      // stay behind in its parent with nobody left to remove it.
      for (const auto& v : {(*p)->emptyIndicator_, (*p)->emptyIndicatorArrow_}) v->removeFromSuperview();
      (*p)->loadingIndicator_->removeFromSuperview();
      (*p)->loadingIndicatorLarge_->removeFromSuperview();
      p->reset();
    });
    return p;
  }();
  if (!*slot) slot->reset(new MZViewControllerLoader());
  return **slot;
}

MZViewControllerLoader::MZViewControllerLoader() { initAllIndicators(); }

// The container is 125 high, just the picture; the label starts at 135 and hangs below it, so
// clipping the container would hide the text. Centring by measureFrameFor therefore centres the
// picture, not picture and text together.
std::shared_ptr<platform::View> MZViewControllerLoader::makePlaceholder(const char* picture) {
  const double w = platform::Screen::main().bounds().width();
  auto container = std::make_shared<platform::View>(platform::Rect(0, 0, w, 125));
  auto label = std::make_shared<platform::Label>(platform::Rect(0, 135, w, 20));
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setFont(platform::Font::system(16));
  label->setTextColor(platform::Color::rgb255(180, 180, 180));
  auto image = std::make_shared<platform::ImageView>(platform::Rect((w - 125) * 0.5, 0, 125, 125));
  // A picture that cannot be loaded costs a warning in the log, and the placeholder still works
  // with its text alone.
  if (auto pic = platform::ImageCodec::named(picture)) image->setImage(*pic);
  else platform::logWarning(pic.error().message);
  // The label must go in first: queueAdd finds it as subview 0 when it sets the text.
  container->addSubview(label);
  container->addSubview(image);
  return container;
}

void MZViewControllerLoader::initAllIndicators() {
  const double w = platform::Screen::main().bounds().width();
  emptyIndicator_ = makePlaceholder(kEmptyListImage);
  emptyIndicatorArrow_ = makePlaceholder(kEmptyArrowImage);
  loadingIndicator_ = std::make_shared<platform::ImageView>(platform::Rect((w - 32) * 0.5, 0, 32, 32));
  loadingIndicator_->setBackgroundColor(platform::Color::clear());
  auto spinner = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorView::Style::Gray);
  // Centred for a parent as wide as the screen, which loadingIndicator_ becomes when
  // addLoadingIndicatorIn sets its frame. The 6 centres 20 points in the height of 32.
  spinner->setFrame(platform::Rect(w * 0.5 - 10, 6, 20, 20));
  spinner->startAnimating();
  loadingIndicator_->addSubview(spinner);
  loadingIndicatorLarge_ = std::make_shared<platform::ImageView>(platform::Rect(0, 0, w, 32));
}

platform::Rect MZViewControllerLoader::measureFrameFor(const platform::View& view, const platform::View& container) {
  const double h = platform::Screen::main().bounds().height();
  const double top = container.convertRectToWindow(container.bounds()).y();
  const platform::Rect f = view.frame();
  // Subtracting the container's top in the window turns a screen position into the container's own
  // coordinates. On a screen 667 high, with the container at 64 and a view 125 high, y is about
  // (600.3 - 125) / 2 - 64 = 173.65.
  const double y = (h * static_cast<double>(0.9f) - f.height()) * 0.5 - top;
  return platform::Rect(f.x(), y, f.width(), f.height());
}

void MZViewControllerLoader::addLoadingIndicatorIn(const std::shared_ptr<platform::View>& view, double y) {
  auto& self = sharedInstance();
  // The old showing ends before the null check, so passing a null view just takes the indicator
  // down.
  if (self.loadingIndicator_->superview()) removeLoadingIndicator();
  if (!view) return;
  self.loadingIndicator_->setFrame(platform::Rect(0, y, platform::Screen::main().bounds().width(), 32));
  self.loadingIndicator_->startAnimating();
  view->addSubview(self.loadingIndicator_);
}

void MZViewControllerLoader::removeLoadingIndicator() {
  auto& self = sharedInstance();
  if (!self.loadingIndicator_->superview()) return;
  self.loadingIndicator_->stopAnimating();
  self.loadingIndicator_->removeFromSuperview();
}

void MZViewControllerLoader::addLoadingIndicatorLargeIn(const std::shared_ptr<platform::View>& view) {
  auto& self = sharedInstance();
  if (self.loadingIndicatorLarge_->superview()) removeLoadingIndicatorLarge();
  if (!view) return;
  const auto number = ++self.nextPending_;
  self.pendingLarge_ = number;
  std::weak_ptr<platform::View> weakView = view;
  // The add waits for the next turn and checks its number then. If views A and B are asked for in
  // the same turn as numbers 1 and 2, the callback for A finds 2 pending and returns, and the one
  // for B shows the indicator. The weak pointer lets a view die while its add waits.
  platform::RunLoop::main().post([weakView, number] {
    auto& me = sharedInstance();
    auto target = weakView.lock();
    if (me.pendingLarge_ != number || !target) return;
    me.pendingLarge_ = 0;
    me.loadingIndicatorLarge_->startAnimating();
    target->addSubview(me.loadingIndicatorLarge_);
  });
}

void MZViewControllerLoader::removeLoadingIndicatorLarge() {
  auto& self = sharedInstance();
  // Cleared before the superview check, because an add may be waiting while nothing shows yet.
  self.pendingLarge_ = 0;
  if (!self.loadingIndicatorLarge_->superview()) return;
  self.loadingIndicatorLarge_->stopAnimating();
  self.loadingIndicatorLarge_->removeFromSuperview();
}

// `pending` must be the field that belongs to `placeholder`. The callback does not keep that
// reference but a flag, and looks the field up again through sharedInstance(), since a reset may
// have replaced the loader in between.
void MZViewControllerLoader::queueAdd(const std::shared_ptr<platform::View>& placeholder, std::uint64_t& pending,
                                      const std::shared_ptr<platform::View>& view, std::string text) {
  // Counting up before use makes the first number 1, which leaves 0 free to mean that no add is
  // waiting.
  const auto number = ++nextPending_;
  pending = number;
  std::weak_ptr<platform::View> weakView = view;
  const bool arrow = placeholder == emptyIndicatorArrow_;
  platform::RunLoop::main().post([weakView, number, arrow, text = std::move(text)] {
    auto& me = sharedInstance();
    auto& slot = arrow ? me.pendingArrow_ : me.pendingEmpty_;
    auto target = weakView.lock();
    // A later add or a removal since this add was asked for has the last word.
    if (slot != number || !target) return;
    slot = 0;
    auto& shown = arrow ? me.emptyIndicatorArrow_ : me.emptyIndicator_;
    if (auto label = std::dynamic_pointer_cast<platform::Label>(shown->subviews()[0])) label->setText(text);
    target->addSubview(shown);
  });
}

// A placeholder showing in or beside `view` goes at once; one showing elsewhere stays there until
// the queued add runs. The frame is worked out now, from where `view` lies at the time of the
// call. A null view changes nothing.
void MZViewControllerLoader::addEmptyIndicatorIn(const std::shared_ptr<platform::View>& view, const std::string& title,
                                                 const std::string& prefix) {
  if (!view) return;
  auto& self = sharedInstance();
  if (self.emptyIndicator_->superview()) removeEmptyIndicatorFromView(view);
  self.emptyIndicator_->setFrame(measureFrameFor(*self.emptyIndicator_, *view));
  self.pendingEmptyTarget_ = view;
  self.queueAdd(self.emptyIndicator_, self.pendingEmpty_, view, prefix + title);
}

// Like addEmptyIndicatorIn, but `y` is taken as given, in the coordinates of `view`; x and size
// stay as they were.
void MZViewControllerLoader::addEmptyIndicatorWithOriginY(double y, const std::shared_ptr<platform::View>& view,
                                                          const std::string& title, const std::string& prefix) {
  if (!view) return;
  auto& self = sharedInstance();
  if (self.emptyIndicator_->superview()) removeEmptyIndicatorFromView(view);
  const platform::Rect f = self.emptyIndicator_->frame();
  self.emptyIndicator_->setFrame(platform::Rect(f.x(), y, f.width(), f.height()));
  // Remembered so that removeEmptyIndicatorFromView can tell whose add is waiting.
  self.pendingEmptyTarget_ = view;
  self.queueAdd(self.emptyIndicator_, self.pendingEmpty_, view, prefix + title);
}

// Treats the waiting add and the showing placeholder separately, as they may belong to different
// views. A screen that cleans up after itself thus leaves alone a placeholder asked for by an
// unrelated one.
void MZViewControllerLoader::removeEmptyIndicatorFromView(const std::shared_ptr<platform::View>& view) {
  auto& self = sharedInstance();
  if (!view) return;
  if (self.pendingEmpty_) {
    auto target = self.pendingEmptyTarget_.lock();
    // An add whose target is already gone could show nothing, so it is dropped as well.
    if (!target || liesWithin(*target, view)) self.pendingEmpty_ = 0;
  }
  if (self.emptyIndicator_->superview() && liesWithin(*self.emptyIndicator_, view)) self.emptyIndicator_->removeFromSuperview();
}

void MZViewControllerLoader::removeEmptyIndicator() {
  auto& self = sharedInstance();
  self.pendingEmpty_ = 0;
  self.emptyIndicator_->removeFromSuperview();
}

// The arrow placeholder has no removal limited to one view: an earlier one goes wherever it shows,
// which is why no target is remembered.
void MZViewControllerLoader::addEmptyIndicatorArrowIn(const std::shared_ptr<platform::View>& view, const std::string& title,
                                                      const std::string& prefix) {
  if (!view) return;
  auto& self = sharedInstance();
  removeEmptyIndicatorArrow();
  self.emptyIndicatorArrow_->setFrame(measureFrameFor(*self.emptyIndicatorArrow_, *view));
  self.queueAdd(self.emptyIndicatorArrow_, self.pendingArrow_, view, prefix + title);
}

void MZViewControllerLoader::removeEmptyIndicatorArrow() {
  auto& self = sharedInstance();
  self.pendingArrow_ = 0;
  self.emptyIndicatorArrow_->removeFromSuperview();
}

// The HUD is shared, so the default appearance is set again before a show, lest settings left by
// another user carry over.
void MZViewControllerLoader::applyHUDAppearance() { MZProgressHUD::shared()->setAppearance(MZProgressHUD::Appearance{}); }

// Seconds become whole milliseconds, so 0.8 gives 800 and any smaller fraction is cut off.
// `showing` ties the dismissal to the show that scheduled it.
void MZViewControllerLoader::dismissLater(double seconds, std::uint64_t showing) {
  platform::RunLoop::main().schedule(std::chrono::milliseconds(static_cast<long>(seconds * 1000)),
                                     [showing] { MZProgressHUD::shared()->dismissShowing(showing); });
}

void MZViewControllerLoader::showBaseLoading() { showBaseLoadingWithSuperView(nullptr); }

void MZViewControllerLoader::showBaseLoadingWithSuperView(const std::shared_ptr<platform::View>& view) {
  applyHUDAppearance();
  std::shared_ptr<platform::View> host = view;
  // A subview of a table would scroll with its rows, so the HUD goes into the table's superview. A
  // table without one gives a null host, the same as showBaseLoading().
  if (std::dynamic_pointer_cast<platform::TableView>(view)) host = view->superview();
  MZProgressHUD::shared()->show(host);
}

void MZViewControllerLoader::showWithMsg(const std::string& message) { showWithMsg(message, nullptr); }

// Passes `view` on as it is, without the table check of showBaseLoadingWithSuperView.
void MZViewControllerLoader::showWithMsg(const std::string& message, const std::shared_ptr<platform::View>& view) {
  applyHUDAppearance();
  MZProgressHUD::shared()->show(view, MZProgressHUD::Mode::Spinner, message);
}

// The delay of 40 seconds is a backstop for a download that nobody dismisses earlier.
void MZViewControllerLoader::showForDownload() {
  applyHUDAppearance();
  dismissLater(kDownloadDelay, MZProgressHUD::shared()->show(nullptr));
}

void MZViewControllerLoader::showSuccess() {
  applyHUDAppearance();
  dismissLater(kSuccessDelay, MZProgressHUD::shared()->show(nullptr, MZProgressHUD::Mode::Success, kSuccessStatus));
}

// Sets no timer here, unlike showSuccess.
void MZViewControllerLoader::showError() {
  applyHUDAppearance();
  MZProgressHUD::shared()->show(nullptr, MZProgressHUD::Mode::Error, kErrorStatus);
}

void MZViewControllerLoader::dismiss() { MZProgressHUD::shared()->dismiss(); }

void MZViewControllerLoader::dismissInView(const std::shared_ptr<platform::View>& view) {
  auto hud = MZProgressHUD::shared();
  if (!hud->isVisible() || !view) return;
  if (liesWithin(*hud, view)) hud->dismissImmediately();
}

void MZViewControllerLoader::dismissWithoutAnimation() { MZProgressHUD::shared()->dismissImmediately(); }
