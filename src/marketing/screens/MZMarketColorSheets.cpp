/*
 * Lays out, shows and closes the colour sheets that slide up from the bottom. The base class
 * builds the panel in viewDidLoad and asks the subclass for its hex list through swatchColors; a
 * tapped swatch comes back to the subclass's fontAction, which marks it and hands the choice to
 * finishBlock. A subclass therefore runs the base viewDidLoad first and fills its list before
 * layoutSwatches. The card sheet's list may arrive after the sheet has opened, in which case the
 * swatches are laid out again.
 */
#include "marketing/screens/MZMarketColorSheets.h"

#include <cmath>

#include "marketing/MZVoucherOptionManager.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/MZColorManager.h"

namespace {

// swatchOrigin also has 5 columns and 6 gaps written out, so all of them change together.
constexpr std::size_t kPerRow = 5;

std::shared_ptr<platform::Image> picture(const char* name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

platform::Color dim() { return platform::Color::black().withAlpha(0.5); }

}  // namespace

platform::Point MZMarketColorSheetBase::swatchOrigin(std::size_t position, double W, double H) {
  const double c = static_cast<double>(position % kPerRow) + 1;
  const double r = static_cast<double>(position / kPerRow);
  // The width left by five swatches is split into six equal gaps, the height left by two rows into
  // three. For W = 320, H = 179 and position 6 (second column, second row), the gaps are 16.67 and
  // 30.33, so the origin is about (77.3, 104.7).
  return {(c - 1) * kSwatchSide + c * (W - 5 * kSwatchSide) / 6, r * kSwatchSide + (r + 1) * (H - 2 * kSwatchSide) / 3};
}

void MZMarketColorSheetBase::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The scene: the panel at the bottom, the swatch area over the cancel button.
  const auto bounds = view()->bounds();
  sheetView = std::make_shared<platform::View>(
      platform::Rect(0, bounds.height() - panelHeight_, bounds.width(), panelHeight_));
  sheetView->setBackgroundColor(platform::Color::whiteColor());
  sheetView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  // The 10 points keep the swatches off the cancel button: a 239 panel gives an area of 179. The
  // flexible height lets it follow later changes of the panel.
  hostView = std::make_shared<platform::View>(platform::Rect(0, 0, bounds.width(), panelHeight_ - kCancelHeight - 10));
  hostView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  sheetView->addSubview(hostView);
  cancelButton = std::make_shared<platform::Button>(
      platform::ButtonType::Custom, platform::Rect(0, panelHeight_ - kCancelHeight, bounds.width(), kCancelHeight));
  cancelButton->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  cancelButton->setTitle(std::string("取消"));
  cancelButton->setTitleColor(platform::Color::rgb255(80, 80, 80));
  std::weak_ptr<MZMarketColorSheetBase> weak = std::static_pointer_cast<MZMarketColorSheetBase>(shared_from_this());
  cancelButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto sheet = weak.lock()) sheet->cancelAction();
  });
  sheetView->addSubview(cancelButton);
  view()->addSubview(sheetView);
}

// Keeps the panel's bottom edge where it is and moves the top: in a view 568 high, going from 239
// to 301 moves the top from 329 to 267. Before the view is loaded only the number is stored, and
// viewDidLoad builds the panel from it.
void MZMarketColorSheetBase::setPanelHeight(double height) {
  panelHeight_ = height;
  if (!sheetView) return;
  auto frame = sheetView->frame();
  const double bottom = frame.maxY();
  sheetView->setFrame(platform::Rect(frame.x(), bottom - height, frame.width(), height));
}

void MZMarketColorSheetBase::createDismissTap() {
  dismissTap = std::make_shared<platform::TapGestureRecognizer>();
  dismissTap->setCancelsTouchesInView(true);
  auto self = std::static_pointer_cast<MZMarketColorSheetBase>(shared_from_this());
  dismissTap->setDelegate(std::static_pointer_cast<platform::GestureRecognizerDelegate>(self));
  // The sheet owns the recognizer through dismissTap, so a strong capture in its action would keep
  // both alive for good.
  std::weak_ptr<MZMarketColorSheetBase> weak = self;
  dismissTap->addAction([weak](platform::GestureRecognizer&) {
    if (auto sheet = weak.lock()) sheet->dismissView();
  });
  view()->addGestureRecognizer(dismissTap);
}

void MZMarketColorSheetBase::layoutSwatches() {
  if (!hostView) return;
  // Walks a copy of the list, because removing a view changes the list being walked. The mark
  // lives in hostView too and goes with the swatches; it comes back only from selectedColor, which
  // a tap does not change.
  for (auto old : std::vector<std::shared_ptr<platform::View>>(hostView->subviews())) old->removeFromSuperview();
  const double W = platform::Screen::main().applicationFrame().width();
  // The rows are spread over the swatch area the scene gives, before the panel takes its height
  // for the list: a third row then lies in the 62 points each row adds, not under the cancel button.
  const double H = kScenePanelHeight - kCancelHeight - 10;
  const auto colours = swatchColors();
  std::weak_ptr<MZMarketColorSheetBase> weak = std::static_pointer_cast<MZMarketColorSheetBase>(shared_from_this());
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const auto origin = swatchOrigin(i, W, H);
    const platform::Rect frame(origin.x, origin.y, kSwatchSide, kSwatchSide);
    auto swatch = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
    // Tags start at 1 and kMarkTag is 100, so a list has to stay below 100 colours for viewWithTag
    // to tell a swatch from the mark.
    swatch->setTag(static_cast<long>(i) + 1);
    swatch->setBackgroundColor(MZColorManager::getColorFromColorString(colours[i]));
    auto border = std::make_shared<platform::Layer>();
    border->setFrame(platform::Rect(0, 0, kSwatchSide, kSwatchSide));
    border->setBorderWidth(0.5);
    border->setBorderColor(platform::Color::rgb255(217, 217, 217));
    swatch->layer().addSublayer(border);
    const long tag = swatch->tag();
    swatch->addAction(platform::kTouchUpInside, [weak, tag](platform::Control&) {
      if (auto sheet = weak.lock()) sheet->fontAction(tag);
    });
    hostView->addSubview(swatch);
    // If the same hex is listed twice, the mark ends up on the later swatch, as there is only one
    // mark to move.
    if (selectedColor && *selectedColor == colours[i]) markSwatch(frame);
  }
}

void MZMarketColorSheetBase::markSwatch(const platform::Rect& frame) {
  auto mark = hostView->viewWithTag(kMarkTag);
  if (!mark) {
    // Laid only on the chosen swatch: the tick is its highlighted picture.
    auto tick = std::make_shared<platform::ImageView>(nullptr, picture("choose"));
    tick->setHighlighted(true);
    mark = tick;
    mark->setTag(kMarkTag);
    hostView->addSubview(mark);
  }
  mark->setFrame(frame);
  hostView->bringSubviewToFront(*mark);
}

void MZMarketColorSheetBase::showInWindow() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  window->addSubview(view());
  // sheetView is made in viewDidLoad, so it is read only after view() has been used above. The
  // frame it has now is where the slide ends; the panel is first put just below the visible area.
  const auto remembered = sheetView->frame();
  sheetView->setFrame(platform::Rect(remembered.x(), view()->bounds().height(), remembered.width(), remembered.height()));
  view()->setBackgroundColor(platform::Color::clear());
  auto panel = sheetView;
  auto backdrop = view();
  platform::View::animate(kShowDuration, [panel, backdrop, remembered] {
    panel->setFrame(remembered);
    backdrop->setBackgroundColor(dim());
  });
}

// The animation holds the panel and the backdrop themselves, not the controller, so the slide and
// the removal still finish if the controller is released meanwhile.
void MZMarketColorSheetBase::dismissView() {
  auto panel = sheetView;
  auto backdrop = view();
  const auto frame = panel->frame();
  platform::View::animate(
      kShowDuration,
      [panel, backdrop, frame] {
        panel->setFrame(platform::Rect(frame.x(), backdrop->bounds().height(), frame.width(), frame.height()));
        backdrop->setBackgroundColor(platform::Color::clear());
      },
      [backdrop](bool) { backdrop->removeFromSuperview(); });
}

void MZMarketColorSheetBase::cancelAction() { dismissView(); }

// --- the text colours

const std::vector<std::string>& MZMarketFontSheet::fixedColors() {
  static const std::vector<std::string> colours = {"#ffffff", "#222222", "#11ad62", "#3c78da", "#9158cb",
                                                   "#ecac17", "#f8861c", "#f18600", "#e75734", "#d44034"};
  return colours;
}

void MZMarketFontSheet::viewDidLoad() {
  MZMarketColorSheetBase::viewDidLoad();
  // swatchColors returns this list, so it has to be filled before layoutSwatches.
  colorArray = fixedColors();
  view()->setBackgroundColor(dim());
  createDismissTap();
  layoutSwatches();
}

// A tag outside the list reports nothing but still closes the sheet.
void MZMarketFontSheet::fontAction(long tag) {
  if (tag >= 1 && static_cast<std::size_t>(tag) <= colorArray.size()) {
    if (auto swatch = hostView->viewWithTag(tag)) markSwatch(swatch->frame());
    if (finishBlock) finishBlock(colorArray[static_cast<std::size_t>(tag) - 1]);
  }
  dismissView();
}

// --- the card colours

std::vector<mzMemberOptionItem> MZMarketWXColorSheet::itemsOf(const MZVoucherOptionModel& options) {
  std::vector<mzMemberOptionItem> items;
  // Filled by position, so this relies on the member order of mzMemberOptionItem; swatchColors
  // later takes the hex from the item's text.
  for (const auto& colour : options.colors) items.push_back({colour.value, colour.text});
  return items;
}

double MZMarketWXColorSheet::panelHeightFor(std::size_t count) {
  // Rounds up in whole numbers: 10 colours give 14 / 5 = 2 rows and 239 points, 11 give 15 / 5 = 3
  // rows and 301. An empty list gives 115.
  const auto rows = static_cast<double>((count + kPerRow - 1) / kPerRow);
  return rows * 62 + 115;
}

std::vector<std::string> MZMarketWXColorSheet::swatchColors() const {
  std::vector<std::string> colours;
  for (const auto& item : colorArray_) colours.push_back(item.text);
  return colours;
}

void MZMarketWXColorSheet::setColorArray(std::vector<mzMemberOptionItem> items) {
  colorArray_ = std::move(items);
  setPanelHeight(panelHeightFor(colorArray_.size()));
  if (isViewLoaded()) layoutSwatches();
}

// In member-card mode the list must come from the caller through setColorArray. Otherwise
// loadColors clears whatever was set before and takes the voucher options, and only then does a
// tap beside the swatches close the sheet.
void MZMarketWXColorSheet::viewDidLoad() {
  MZMarketColorSheetBase::viewDidLoad();
  view()->setBackgroundColor(platform::Color::clear());
  if (useAsMemberCard) {
    setPanelHeight(panelHeightFor(colorArray_.size()));
    cancelButton->setTitle(std::string("保存"));
  } else {
    loadColors();
    createDismissTap();
  }
  layoutSwatches();
}

void MZMarketWXColorSheet::loadColors() {
  colorArray_.clear();
  std::weak_ptr<MZMarketWXColorSheet> weak = std::static_pointer_cast<MZMarketWXColorSheet>(shared_from_this());
  // Options already held are returned at once and used below; the callback brings the outcome of
  // the request. It carries only success or failure, so the colours are read from the manager
  // again, and a failure leaves the present list alone.
  auto held = MZVoucherOptionManager::sharedInstance().getData({[weak](const platform::Result<void>& took) {
    auto sheet = weak.lock();
    if (!sheet || !took) return;
    if (const auto& options = MZVoucherOptionManager::sharedInstance().optionModel())
      sheet->setColorArray(itemsOf(*options));
  }, "colour sheet options"});
  if (held) {
    // Set directly and not through setColorArray, since viewDidLoad lays out the swatches right
    // after this.
    colorArray_ = itemsOf(*held);
    setPanelHeight(panelHeightFor(colorArray_.size()));
  }
}

// As a voucher sheet it closes on a tap, even for a tag outside the list; in member-card mode it
// stays open so that another colour can be chosen.
void MZMarketWXColorSheet::fontAction(long tag) {
  if (!useAsMemberCard) dismissView();
  if (tag < 1 || static_cast<std::size_t>(tag) > colorArray_.size()) return;
  // A copy, so the item stays valid if finishBlock replaces the list through setColorArray.
  const auto item = colorArray_[static_cast<std::size_t>(tag) - 1];
  if (auto swatch = hostView->viewWithTag(tag)) markSwatch(swatch->frame());
  if (finishBlock) finishBlock(item);
}

// In member-card mode this button saves: it only tells the caller, who decides what happens to the
// view.
void MZMarketWXColorSheet::cancelAction() {
  if (useAsMemberCard) {
    if (saveBlock) saveBlock(true);
    return;
  }
  dismissView();
}
