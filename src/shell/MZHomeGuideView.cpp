/*
 * Shows a feature tour as a card over the whole screen, once for each application version.
 * sharedInstance builds and fills a new view, or gives null when the stored flag names the current
 * version; show stores that flag and adds the view to the key window. Scrolling the pages moves
 * the dots, and the last page swaps them for the enter button. The close and enter buttons both
 * remove the view.
 */
#include "shell/MZHomeGuideView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Accessibility.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

const std::vector<std::string> kLabels = {"虚拟商品全流程操作", "随时随地处理维权订单", "支持多卡提现，安全更便捷",
                                          "定制商品宣传册", "新增商品、店铺二维码"};
// Paired with kLabels by index, so the two lists must keep the same order.
const std::vector<std::string> kImages = {"homeGuideImage1.png", "homeGuideImage2.png", "homeGuideImage3.png",
                                          "homeGuideImage4.png", "homeGuideImage5.png"};

// A picture that cannot be decoded gives null, and the error is dropped.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto decoded = platform::ImageCodec::named(name);
  return decoded ? *decoded : nullptr;
}

}  // namespace

MZHomeGuideView::MZHomeGuideView() : platform::View(platform::Screen::main().bounds()) {}

bool MZHomeGuideView::shownForThisVersion() {
  const auto shown = platform::UserDefaults::standard().object(kShownKey);
  const auto& version = platform::Bundle::main().shortVersion;
  // The flag is an object keyed by version, so a new version finds no entry and the tour shows
  // again. contains must come before the subscript, because reading a missing key of a const json
  // object is undefined.
  return shown.is_object() && shown.contains(version) && shown[version] == "1";
}

// Despite the name nothing is kept: each call makes a new view, and callers must expect null.
std::shared_ptr<MZHomeGuideView> MZHomeGuideView::sharedInstance() {
  if (shownForThisVersion()) return nullptr;
  std::shared_ptr<MZHomeGuideView> view(new MZHomeGuideView());
  // Filled after construction, because addLabels calls shared_from_this, which needs an owning
  // shared_ptr.
  view->addLabels(kLabels, kImages);
  return view;
}

void MZHomeGuideView::addLabels(const std::vector<std::string>& labels, const std::vector<std::string>& images) {
  if (shownForThisVersion()) return;
  const auto screen = platform::Screen::main().bounds();
  const double W = screen.size.width, H = screen.size.height;
  const double g = std::floor(W * 0.78666666666666667);
  // The card is laid out as 590 by 640 units and s turns them into points. A screen 375 wide gives
  // g 295 and s 0.5, so the card is 295 by 320 and the pager starts 50 down and is 220 high.
  const double s = g / 590;
  const double cardHeight = s * 640;
  // scrollViewDidScroll divides by this, so it is set before the pager gets its delegate.
  cardWidth_ = g;
  // The shorter list decides, so a surplus label or picture is dropped and no index runs past an
  // end.
  const std::size_t pages = std::min(labels.size(), images.size());
  std::weak_ptr<MZHomeGuideView> weak = std::static_pointer_cast<MZHomeGuideView>(shared_from_this());
  // The buttons that hold this action are inside the view, so a shared pointer would form a cycle.
  const auto dismiss = [weak](platform::Control&) {
    if (auto self = weak.lock()) self->homeNewUserGuideViewDismissAction();
  };

  setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.6));
  auto card = std::make_shared<platform::View>(platform::Rect{W / 2 - g / 2, H / 2 - cardHeight / 2, g, cardHeight});
  card->setBackgroundColor(platform::Color::whiteColor());
  card->layer().setBorderWidth(0.5);
  card->layer().setBorderColor(platform::Color::rgb255(229, 229, 229));
  card->layer().setCornerRadius(4);
  card->layer().setMasksToBounds(true);
  addSubview(card);

  auto close = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect{g - 45, 0, 45, 45});
  close->setBackgroundColor(platform::Color::clear());
  auto cross = std::make_shared<platform::ImageView>(platform::Rect{15, 15, 15, 15});
  cross->setImage(picture("icon_closepic.png"));
  close->addSubview(cross);
  platform::accessibility::setLabel(*close, "关闭");
  close->addAction(platform::kTouchUpInside, dismiss);
  card->addSubview(close);

  auto enter = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect{g / 2 - 50, cardHeight - W * 0.13333333333333333, 100, W * 0.08});
  enter->setTag(kEnterTag);
  enter->setTitle("立即进入");
  const auto rose = platform::Color::rgb255(230, 96, 96);
  enter->setTitleColor(rose);
  enter->titleLabel()->setFont(platform::Font::system(14));
  enter->setBackgroundColor(platform::Color::whiteColor());
  enter->layer().setBorderWidth(1);
  enter->layer().setBorderColor(rose);
  enter->layer().setCornerRadius(4);
  // The button and the dots share the strip at the foot of the card, at 270 and 272.5 on a screen
  // 375 wide, so one is hidden while the other shows.
  enter->setHidden(true);
  enter->addAction(platform::kTouchUpInside, dismiss);
  card->addSubview(enter);

  pager_ = std::make_shared<platform::ScrollView>(platform::Rect{0, s * 100, g, s * 440});
  pager_->setPagingEnabled(true);
  pager_->setBackgroundColor(platform::Color::whiteColor());
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setBounces(false);
  pager_->setContentSize({static_cast<double>(pages) * g, s * 440});
  pager_->setScrollDelegate(std::static_pointer_cast<MZHomeGuideView>(shared_from_this()));
  card->addSubview(pager_);
  for (std::size_t i = 0; i < pages; ++i) {
    // Centres a picture 340 units wide on its page: with g 295 and s 0.5 the second one starts at
    // 147.5 + 295 - 85 = 357.5.
    const double x = g / 2 + static_cast<double>(i) * g - s * 170;
    auto image = std::make_shared<platform::ImageView>(platform::Rect{x, 0, s * 340, s * 260});
    image->setImage(picture(images[i]));
    image->setBackgroundColor(platform::Color::whiteColor());
    pager_->addSubview(image);
    auto label = std::make_shared<platform::Label>(
        platform::Rect{static_cast<double>(i) * g, s * 260 + s * 80, g, 21});
    label->setText(labels[i]);
    label->setFont(platform::Font::system(16));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setTextColor(platform::Color::white(0.4));
    pager_->addSubview(label);
  }

  auto dots = std::make_shared<MZPageControl>(platform::Rect{g / 2 - 60, s * 545, 120, 21});
  dots->setTag(kPageControlTag);
  dots->setNumberOfPages(static_cast<long>(pages));
  dots->setCurrentPage(0);
  card->addSubview(dots);
}

void MZHomeGuideView::show() {
  // Asked again here, because another view may have been shown since this one was built.
  if (shownForThisVersion()) return;
  auto& defaults = platform::UserDefaults::standard();
  // Replaces the whole object, so entries for earlier versions do not pile up. A failed save is
  // logged and the tour still opens.
  defaults.set(kShownKey, nlohmann::json{{platform::Bundle::main().shortVersion, "1"}});
  if (auto saved = defaults.synchronize(); !saved) platform::logWarning("feature guide flag: " + saved.error().describe());
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(shared_from_this());
}

void MZHomeGuideView::homeNewUserGuideViewDismissAction() { removeFromSuperview(); }

void MZHomeGuideView::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (cardWidth_ <= 0) return;
  // Rounding down means a page counts once it is fully reached: with a card width of 295 an offset
  // of 1179 is still page 3, and 1180 is page 4.
  const long page = static_cast<long>(std::floor(scrollView.contentOffset().x / cardWidth_));
  auto dots = std::dynamic_pointer_cast<MZPageControl>(viewWithTag(kPageControlTag));
  auto enter = viewWithTag(kEnterTag);
  if (dots) dots->setCurrentPage(page);
  platform::View::animate(0.25, [dots, enter, page] {
    // Index 4 is the last of the five pages in kLabels, so this number has to follow any change in
    // their count.
    if (dots) dots->setHidden(page == 4);
    if (enter) enter->setHidden(page != 4);
  });
}
