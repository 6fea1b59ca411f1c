/*
 * Lays out six picture items in rows of three and opens a screen for the one released. An item's
 * index in the picture list is its tag, its caption's index and its target's index, so the lists
 * must keep one order. A release inside goes from GridInfoView through its weak delegate to
 * selectedGrid, which checks the shop's rights level for statistics and then pushes the registered
 * screen.
 */
#include "stats/MZOverviewGridView.h"

#include <sstream>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "ui/PLAlertView.h"

namespace {

// An empty part between two commas is kept, but one after a last comma is not: "a,,b" gives three
// parts and "a,b," gives two. Empty text gives no parts.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

// Null when the picture is not found; setFrame then makes no picture view, and the item keeps its
// caption.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto found = platform::ImageCodec::named(name);
  return found ? *found : nullptr;
}

// Index of the statistics entry in targets(); it has to follow if the entries are reordered.
constexpr long kStatisticsItem = 5;

}  // namespace

// ---- GridInfoView

GridInfoView::GridInfoView(platform::Rect frame) : Control(frame), textBeginPos(static_cast<long>(frame.height() * 0.5 - 5)) {
  setBackgroundColor(std::nullopt);
  addAction(platform::kTouchDown, [this](platform::Control&) { setPressed(true); });
  addAction(platform::kTouchUpInside, [this](platform::Control&) {
    setPressed(false);
    if (auto d = delegate.lock()) d->selectedGrid(tag());
  });
  // Leaving the item or a cancelled touch only restores its look; the delegate hears nothing.
  addAction(platform::kTouchUpOutside | platform::kTouchCancel, [this](platform::Control&) { setPressed(false); });
}

void GridInfoView::setPressed(bool pressed) {
  const double alpha = pressed ? kPressedAlpha : 1;
  // Parts that setFrame did not make are null, hence the check in the loop.
  for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{enterImage_, enterHImage_, enterText_}) {
    if (part) part->setAlpha(alpha);
  }
  // The highlighted picture only swaps in for items that ask for it.
  if (canClick && enterImage_ && enterHImage_) {
    enterImage_->setHidden(pressed);
    enterHImage_->setHidden(!pressed);
    setBackgroundColor(pressed ? std::optional(platform::Color::darkGray()) : std::optional(platform::Color::lightGray()));
  }
}

// Reads the geometry fields and showMessageBtn, so they must be set before the call. Each call
// makes and adds new parts, so an item gets one call.
void GridInfoView::setFrame(platform::Rect frame, std::shared_ptr<platform::Image> image,
                            std::shared_ptr<platform::Image> highImage, const std::string& infoText) {
  Control::setFrame(frame);
  const double W = frame.width();
  // Centres the picture across the item: a width of 124.75 with a 50 wide picture gives x =
  // 37.375. The 2.0 keeps the division in floating point.
  const platform::Rect pictureFrame((W - imageWidth) / 2.0, imageBeginPos, imageWidth, imageHeight);
  if (image) {
    enterImage_ = std::make_shared<platform::ImageView>(std::move(image));
    enterImage_->setFrame(pictureFrame);
    enterImage_->setBackgroundColor(std::nullopt);
    addSubview(enterImage_);
  }
  if (highImage) {
    enterHImage_ = std::make_shared<platform::ImageView>(std::move(highImage));
    enterHImage_->setFrame(pictureFrame);
    enterHImage_->setBackgroundColor(std::nullopt);
    enterHImage_->setHidden(true);
    addSubview(enterHImage_);
  }
  if (!infoText.empty()) {
    // A reader hears the caption wherever the item lies: under the tab bar only its picture shows.
    platform::accessibility::setLabel(*this, infoText);
    enterText_ = std::make_shared<platform::Label>();
    enterText_->setFrame(platform::Rect(0, textBeginPos, W, textHeight));
    enterText_->setText(infoText);
    enterText_->setTextAlignment(platform::TextAlignment::Center);
    enterText_->setFont(platform::Font::system(11));
    enterText_->setTextColor(platform::Color::rgb255(114, 125, 136));
    enterText_->setBackgroundColor(std::nullopt);
    addSubview(enterText_);
  }
  if (showMessageBtn) {
    // An 18 point square centred on the picture's top right corner; the radius of 9 turns it into
    // a circle. It and its label stay hidden until showNoticeView gets a count above zero.
    messageImageView_ = std::make_shared<platform::ImageView>(platform::Rect(pictureFrame.maxX() - 9, pictureFrame.y() - 9, 18, 18));
    messageImageView_->setBackgroundColor(platform::Color::redColor());
    messageImageView_->layer().setCornerRadius(9);
    messageImageView_->setHidden(true);
    messageLabel_ = std::make_shared<platform::Label>();
    messageLabel_->setFrame(messageImageView_->frame());
    messageLabel_->setTextAlignment(platform::TextAlignment::Center);
    messageLabel_->setFont(platform::Font::system(10));
    messageLabel_->setTextColor(platform::Color::whiteColor());
    messageLabel_->setHidden(true);
    addSubview(messageImageView_);
    addSubview(messageLabel_);
  }
}

void GridInfoView::imageStyle() {
  for (const auto& view : {enterImage_, enterHImage_}) {
    if (!view) continue;
    view->layer().setCornerRadius(2);
    // The corner radius cuts the picture itself only when the view clips to its bounds.
    view->setClipsToBounds(true);
  }
}

void GridInfoView::showNoticeView(long count) {
  if (!messageImageView_ || !messageLabel_) return;
  // Zero and negative counts hide both the dot and its number.
  messageImageView_->setHidden(count <= 0);
  messageLabel_->setHidden(count <= 0);
  messageLabel_->setText(count > 0 ? std::to_string(count) : "");
}

// ---- MZOverviewGridView

const std::vector<MZOverviewGridView::Target>& MZOverviewGridView::targets() {
  // Looked up by item tag, so the order must match kPictures and kCaptions.
  static const std::vector<Target> list = {
      {"ShopManager", "shopManager"}, {"ProductList", "products"},         {"Order", "orderlist"},
      {"Cashier", "MZCashierViewController"}, {"Cards", "MZAutoVerifyCardViewController"}, {"Statistics", "statistics_list"},
  };
  return list;
}

std::shared_ptr<MZOverviewGridView> MZOverviewGridView::initWithFrame(platform::Rect frame,
                                                                     std::weak_ptr<platform::NavigationController> navi) {
  auto grid = std::make_shared<MZOverviewGridView>(frame);
  grid->navigation_ = std::move(navi);
  // Run after make_shared because initGridView calls shared_from_this, which throws while no
  // shared pointer owns the grid, as in the constructor.
  grid->initGridView();
  return grid;
}

void MZOverviewGridView::initGridView() {
  const auto pictures = split(kPictures);
  const auto captions = split(kCaptions);
  // Lists of different lengths would pair pictures with wrong captions or read past an end, so the
  // grid stays empty instead.
  if (pictures.size() != captions.size()) return;
  const auto screen = platform::Screen::main().bounds().size;
  const double w = screen.width / 3 - 0.25;
  const double h = screen.height >= 568 ? 134 : 104;
  double x = 0.5, y = 0;
  const auto self = std::static_pointer_cast<MZOverviewGridView>(shared_from_this());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const platform::Rect frame(x, y, w, h);
    auto item = std::make_shared<GridInfoView>(frame);
    item->showMessageBtn = false;
    item->imageBeginPos = 22;
    item->imageWidth = 50;
    item->imageHeight = 50;
    item->textBeginPos = 84;
    item->textHeight = 12;
    // Held weakly by the item: the grid owns its items, and a strong pointer back would keep both
    // alive.
    item->delegate = self;
    item->setTag(static_cast<long>(i));
    const auto image = picture(pictures[i]);
    // One picture serves both states. canClick stays false here, so a press dims the item and
    // never swaps pictures.
    item->setFrame(frame, image, image, captions[i]);
    item->imageStyle();
    addSubview(item);
    items_.push_back(item);
    // The rows are 104 apart whatever the items' height: on taller screens the second row lies over
    // the first row's lower part.
    if ((i + 1) % 3 != 0) {
      // Item 2 makes (2 + 1) % 3 zero, so item 3 starts the second row at x = 0.5, y = 104.
      x += w + 1;
    } else {
      x = 0.5;
      y += kRowStep;
    }
  }
}

void MZOverviewGridView::selectedGrid(long index) {
  if (index < 0 || index >= static_cast<long>(targets().size())) return;
  // A rights level of 0 gets a notice instead of the statistics screen. The other items are not
  // checked here.
  if (index == kStatisticsItem && MZShopRights::shared().level() == 0) {
    PLAlertView::showAlertViewWithTitle("", "暂无权限", "确定", {}, nullptr);
    return;
  }
  auto navigation = navigation_.lock();
  // The navigation is held weakly; once it is gone a tap does nothing.
  if (!navigation) return;
  const auto& target = targets()[static_cast<std::size_t>(index)];
  auto screen = platform::ScreenRegistry::shared().instantiate(target.storyboard, target.identifier);
  if (!screen) {
    platform::logError("overview grid: " + screen.error().message);
    return;
  }
  navigation->pushViewController(*screen, true);
}
