/*
 * Draws a share panel over the whole screen: a sheet with a grid of channel buttons and a cancel
 * button, which slides in on showing and out on closing. The static creators build the view, fill
 * the title and icon arrays and then lay out the buttons; showInView puts the result in the key
 * window. A choice goes to clickBtnblock, and choice, cancel and a tap outside the sheet all end
 * in tappedCancel, where closing_ lets the slide-out start only once.
 */
#include "web/share/MZShareView.h"

#include <cmath>

#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "web/share/MZShareController.h"

namespace {

const platform::Color kLineColour = platform::Color::rgb255(221, 225, 227);

std::shared_ptr<platform::View> line(platform::Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->setBackgroundColor(kLineColour);
  return view;
}

}  // namespace

// Centres a 48-point icon above a 60-point label: in a cell 120 wide the icon starts at 36 and the
// label at 30. An image name that cannot be loaded leaves the icon empty, and the title still
// shows.
std::shared_ptr<platform::Button> MZShareButton::createButton(const std::string& imageName, const std::string& title,
                                                              platform::Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  const double w = frame.width();
  auto icon = std::make_shared<platform::ImageView>(platform::Rect(w / 2 - 24, 16, 48, 48));
  icon->setBackgroundColor(platform::Color::clear());
  if (auto image = platform::ImageCodec::named(imageName)) icon->setImage(*image);
  button->addSubview(icon);
  auto label = std::make_shared<platform::Label>(platform::Rect(w / 2 - 30, 70, 60, 21));
  label->setBackgroundColor(platform::Color::clear());
  label->setFont(platform::Font::system(12));
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(platform::Color::rgb255(136, 136, 136));
  label->setText(title);
  button->addSubview(label);
  return button;
}

std::shared_ptr<MZShareView> MZShareView::init() {
  // The view has to be owned by a shared pointer, because showInView and tappedCancel call
  // shared_from_this.
  auto view = std::make_shared<MZShareView>(platform::Screen::main().bounds());
  view->setBackgroundColor(platform::Color::clear());
  // A tap on the dimmed screen closes the panel; taps on the sheet belong to its buttons.
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // Held weakly because the view keeps the recognizer and the recognizer keeps this action; a
  // strong pointer would close the circle and the view would not be freed.
  tap->addAction([weak = std::weak_ptr<MZShareView>(view)](platform::GestureRecognizer& recognizer) {
    auto self = weak.lock();
    if (!self) return;
    if (self->container && self->container->frame().contains(recognizer.locationInView(self.get()))) return;
    self->tappedCancel();
  });
  view->addGestureRecognizer(tap);
  return view;
}

// The count is only compared with 6: that gives the six fixed channels, and any other number adds
// a seventh, picked by ifHasOtherType.
std::shared_ptr<MZShareView> MZShareView::initWithButtonNum(int count, bool ifHasOtherType) {
  std::vector<std::string> titles = {"微信", "朋友圈", "微博", "QQ好友", "QQ空间", "复制链接"};
  if (count != 6) titles.push_back(ifHasOtherType ? "发送给客户" : "店铺二维码");
  return initWithTitle(titles);
}

std::shared_ptr<MZShareView> MZShareView::initWithTitle(const std::vector<std::string>& titles) {
  auto view = init();
  view->shareTitleArray = titles;
  // Adds one icon name per title, empty for an unknown title, so both arrays have equal length.
  // createWithButtons reads them by the same index and must therefore run after this loop.
  for (const auto& title : titles) view->shareImageArray.push_back(MZShareController::iconForChannel(title));
  view->createWithButtons();
  return view;
}

void MZShareView::createWithButtons() {
  const auto screen = platform::Screen::main().bounds();
  const int columns = screen.width() > 400 ? 4 : 3;
  const auto count = static_cast<int>(shareTitleArray.size());
  // Rounds up, so a part-filled row counts: 7 titles in 3 columns give (7 + 2) / 3 = 3 rows, in 4
  // columns (7 + 3) / 4 = 2. With no titles there are 0 rows and only the cancel button is laid
  // out.
  const int rows = (count + columns - 1) / columns;
  const double cellWidth = (screen.width() - 1) / columns;
  // The top edge is placed by the number of rows, but the height is that of the whole screen, so
  // the sheet reaches past the bottom edge.
  container = std::make_shared<platform::View>(
      platform::Rect(0, screen.height() - rows * kCellHeight - 59, screen.width(), screen.height()));
  container->setBackgroundColor(platform::Color::whiteColor());
  for (int j = 0; j < count; ++j) {
    const int row = j / columns, column = j % columns;
    auto button = MZShareButton::createButton(shareImageArray[j], shareTitleArray[j],
                                              platform::Rect(cellWidth * column, kCellHeight * row, cellWidth,
                                                             kCellHeight));
    // The tag is the position in shareTitleArray, by which clickBtnblock can tell the buttons
    // apart.
    button->setTag(j);
    button->addAction(platform::kTouchUpInside,
                      [this](platform::Control& sender) { buttonAction(static_cast<platform::Button&>(sender)); });
    container->addSubview(button);
    buttons_.push_back(button);
    container->addSubview(line(platform::Rect(cellWidth * column, kCellHeight * row + 5, 0.5, 85)));
    // Lines are drawn only between rows, so the last row gets none.
    if (row < rows - 1) {
      container->addSubview(line(platform::Rect(cellWidth * column + 5, kCellHeight * (row + 1), cellWidth - 10, 0.5)));
    }
  }
  cancel_ = std::make_shared<platform::Button>(
      platform::ButtonType::System, platform::Rect(10, rows * kCellHeight + 5, screen.width() - 20, kCancelHeight));
  cancel_->setTitle("取消");
  cancel_->setTitleColor(platform::Color::rgb255(127, 131, 133));
  cancel_->titleLabel()->setFont(platform::Font::system(16));
  cancel_->setBackgroundColor(platform::Color::rgb255(244, 245, 246));
  cancel_->layer().setBorderWidth(0.5);
  cancel_->layer().setBorderColor(kLineColour);
  cancel_->layer().setCornerRadius(2);
  cancel_->addAction(platform::kTouchUpInside, [this](platform::Control&) { tappedCancel(); });
  container->addSubview(cancel_);
  addSubview(container);
}

// The view passed in is not used; the panel goes into the key window. Without a key window it is
// not attached, though the animations are still started.
void MZShareView::showInView(const std::shared_ptr<platform::View>&) {
  if (auto window = platform::Application::shared().keyWindow()) window->addSubview(shared_from_this());
  std::weak_ptr<View> weak = weak_from_this();
  View::animate(kDimSeconds, [weak] {
    if (auto self = weak.lock()) self->setBackgroundColor(platform::Color::black().withAlpha(0.4));
  });
  if (!container) return;
  // The sheet is pushed in from above its place.
  const auto place = container->frame();
  // Moves the sheet up by its own height, which is the screen's. On a screen 667 high a sheet
  // placed at 300 starts at -367, so its bottom edge lies at 300, and then slides down.
  container->setFrame(place.offsetBy(0, -place.height()));
  std::weak_ptr<View> sheet = container;
  View::animate(kPushSeconds, [sheet, place] {
    if (auto view = sheet.lock()) view->setFrame(place);
  });
}

void MZShareView::tappedCancel() {
  // The flag is set before the animation starts, so further taps during the slide-out do not begin
  // another one.
  if (closing_) return;
  closing_ = true;
  std::weak_ptr<MZShareView> weak = std::static_pointer_cast<MZShareView>(shared_from_this());
  View::animate(
      kCloseSeconds,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->container) {
          const auto screen = platform::Screen::main().bounds();
          // The sheet ends at the bottom edge with no height while the dimming fades out in the
          // same animation.
          self->container->setFrame(platform::Rect(0, screen.height(), screen.width(), 0));
        }
        self->setBackgroundColor(platform::Color::clear());
      },
      // Leaves the window once the slide-out has run.
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}

void MZShareView::buttonAction(platform::Button& button) {
  // A panel on its way out takes no second choice.
  if (!clickBtnblock || closing_) return;
  // The choice is reported before closing starts. With no block set, the test above returns early
  // and the panel stays open.
  clickBtnblock(button);
  tappedCancel();
}
