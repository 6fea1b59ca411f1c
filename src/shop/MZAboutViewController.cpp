/*
 * Builds the about screen, which holds a logo, a short table, an update button, a version line and
 * a footer, together with the WeChat guide panel that one of its rows opens. Loading the screen
 * lays everything out, then either shows the update button at once, when an update is already
 * known, or asks the version service and adjusts the button and logo when the answer comes. The
 * first row shows the panel over the key window and copies the official account id; the second
 * pushes a web page. The panel must be held by a shared_ptr and have initViews() run before
 * show(); its close button and backdrop both fade it out, and it is detached once the fade ends.
 */
#include "shop/MZAboutViewController.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "shop/MZCheckVersionService.h"
#include "ui/MZColorManager.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

const platform::Color kRed = platform::Color::rgb255(255, 80, 80);
// Used for both the screen and the table, so the table shows no visible edge.
const platform::Color kBackground = platform::Color::rgb255(243, 244, 245);

// The label is returned without a parent, so the caller has to add it to a view. Its clear
// background lets the colour of whatever lies beneath show through.
std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, platform::Font font,
                                       platform::Color colour, platform::TextAlignment alignment) {
  auto made = std::make_shared<platform::Label>(frame);
  made->setText(text);
  made->setFont(font);
  made->setTextColor(colour);
  made->setTextAlignment(alignment);
  made->setBackgroundColor(platform::Color::clear());
  return made;
}

}  // namespace

// The function-local static is built on the first call and lives until the program ends, so
// callers may keep the reference.
const MZAboutAccounts& MZAboutAccounts::shared() {
  static const MZAboutAccounts accounts;
  return accounts;
}

// ---- MZShowGuideToWXView

MZShowGuideToWXView::MZShowGuideToWXView(platform::Rect frame) : platform::View(frame) {}

// Runs after construction rather than in it, because shared_from_this() works only once a
// shared_ptr owns the panel. The layout mixes fixed and relative positions: the picture ends at y
// = 285 and the close button starts at h - 55, so a height under 340 makes them overlap.
void MZShowGuideToWXView::initViews() {
  const double w = frame().width(), h = frame().height();
  const auto& accounts = MZAboutAccounts::shared();
  imageView = std::make_shared<platform::ImageView>(platform::Rect((w - 220) / 2, 85, 220, 200));
  if (auto picture = platform::ImageCodec::named("guide2weixin")) imageView->setImage(*picture);
  imageView->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The panel owns the picture and the button, and these own their handlers. A strong pointer in a
  // handler would close that circle and keep the panel alive for good.
  std::weak_ptr<MZShowGuideToWXView> weak = std::static_pointer_cast<MZShowGuideToWXView>(shared_from_this());
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto panel = weak.lock()) panel->tapImage();
  });
  imageView->addGestureRecognizer(tap);
  addSubview(imageView);
  titleLabel = label(platform::Rect(0, 20, w, 24), "公众号已复制 [ " + accounts.officialAccountId + " ]",
                     platform::Font::boldSystem(16), platform::Color::black(), platform::TextAlignment::Center);
  addSubview(titleLabel);
  // One sentence is split over three labels so that its middle part can have its own colour. They
  // sit edge to edge at x 20–70, 70–150 and 150–300, so a panel narrower than 300 clips the last
  // one, and longer text needs new frames.
  guideLabel1 = label(platform::Rect(20, 50, 50, 24), "请进入 “", platform::Font::system(12), platform::Color::black(),
                      platform::TextAlignment::Center);
  guideLabel2 = label(platform::Rect(70, 50, 80, 24), "微信-》通讯录", platform::Font::boldSystem(12),
                      platform::Color::rgb255(53, 196, 43), platform::TextAlignment::Left);
  guideLabel3 = label(platform::Rect(150, 50, 150, 24), "”，搜索关注我们", platform::Font::boldSystem(12),
                      platform::Color::black(), platform::TextAlignment::Left);
  for (const auto& part : {guideLabel1, guideLabel2, guideLabel3}) addSubview(part);
  closeButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(15, h - 55, w - 30, 40));
  closeButton->setTitle(std::string("关闭"));
  closeButton->titleLabel()->setFont(platform::Font::system(16));
  closeButton->setTitleColor(platform::Color::rgb255(136, 136, 136));
  closeButton->setBackgroundColor(platform::Color::rgb255(244, 245, 246));
  closeButton->layer().setCornerRadius(2);
  closeButton->layer().setBorderWidth(0.5);
  closeButton->layer().setBorderColor(platform::Color::rgb255(221, 225, 227));
  closeButton->setClipsToBounds(true);
  closeButton->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
    if (auto panel = weak.lock()) panel->bgClick(sender);
  });
  addSubview(closeButton);
  setBackgroundColor(platform::Color::whiteColor());
  layer().setCornerRadius(2);
  setClipsToBounds(true);
}

// Without a key window nothing is shown and no backdrop is made. The backdrop is added before the
// panel, so it lies beneath it and catches the taps that land outside.
void MZShowGuideToWXView::show() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  // A backdrop that still exists is kept, so a second call while the panel is up does not stack
  // another dark layer.
  if (!control) {
    control = std::make_shared<platform::Control>(platform::Screen::main().bounds());
    control->setBackgroundColor(platform::Color::rgb(0, 0, 0, 0.4));
    std::weak_ptr<MZShowGuideToWXView> weak = std::static_pointer_cast<MZShowGuideToWXView>(shared_from_this());
    control->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto panel = weak.lock()) panel->bgClick(sender);
    });
    window->addSubview(control);
  }
  window->addSubview(shared_from_this());
}

// Does nothing when WeChat is not installed; the panel stays open either way.
void MZShowGuideToWXView::tapImage() {
  if (!platform::ShareKits::shared()->wechat().installed) return;
  platform::Application::shared().openURL(MZAboutAccounts::shared().officialAccountQRLink);
}

// Shared by the close button and the backdrop, with `sender` telling the listener which was hit.
// The listener is optional and is told before the fade starts.
void MZShowGuideToWXView::bgClick(platform::View& sender) {
  if (auto listener = delegate.lock()) listener->closeBtnClick(sender);
  hide();
}

// Fades the panel and backdrop together and leaves the detaching to the completion, since removing
// them here would cut the fade short. Both blocks check the weak pointer again, as the panel may
// be gone by the time they run.
void MZShowGuideToWXView::hide() {
  std::weak_ptr<MZShowGuideToWXView> weak = std::static_pointer_cast<MZShowGuideToWXView>(shared_from_this());
  hideKeyFrames = KeyFrames{"transform.scale", {1, 0.2}, kHideDuration, "easeIn"};
  platform::View::animate(
      kHideDuration,
      [weak] {
        auto panel = weak.lock();
        if (!panel) return;
        panel->setAlpha(0);
        if (panel->control) panel->control->setAlpha(0);
      },
      [weak](bool) {
        if (auto panel = weak.lock()) panel->removeViews();
      });
}

void MZShowGuideToWXView::removeViews() {
  if (control) control->removeFromSuperview();
  // The old backdrop has faded to alpha 0, so it is dropped and the next show() makes a visible
  // one.
  control.reset();
  removeFromSuperview();
}

// ---- MZAboutViewController

double MZAboutViewController::pictureHeight() {
  // Takes half the screen less 64, capped so that the rows, 44 more points and a bottom strip
  // still fit. The strip is 90 when `needUpdate` is above 1, to make room for the button, else 50.
  // With screen and view both 480 high and two rows, the half is 208; the cap is 234 without an
  // update, giving 208, and 194 with one, giving 194. `textArr` and `needUpdate` must be set
  // first.
  const double screenHeight = platform::Screen::main().bounds().height();
  const double viewHeight = view()->bounds().height();
  double height = (screenHeight - 64) / 2;
  const double bottom = viewHeight - 64 - (needUpdate > 1 ? 90 : 50);
  const double rows = static_cast<double>(textArr.size());
  if (height > bottom - rows * 44 - 44) height = bottom - rows * 44 - 44;
  return height;
}

void MZAboutViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  const auto& accounts = MZAboutAccounts::shared();
  view()->setBackgroundColor(kBackground);
  setTitle(kTitle);
  // Filled before pictureHeight() and the table frame, which both count these rows. The two lists
  // run in parallel, and didSelectRow() picks its action by the same positions.
  textArr = {"微信公众号", "佩萝官网"};
  detailTextArr = {accounts.officialAccountId, accounts.siteDomain};
  const double w = view()->bounds().width(), h = view()->bounds().height();
  imageHeight = pictureHeight();
  logoImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 20, w, imageHeight));
  if (auto picture = platform::ImageCodec::named("about_us.png")) logoImageView->setImage(*picture);
  logoImageView->setContentMode(platform::ContentMode::ScaleAspectFit);
  view()->addSubview(logoImageView);
  view()->addSubview(label(platform::Rect(0, h - 94, w, 20), accounts.footerLine, platform::Font::system(12),
                           platform::Color::rgb255(153, 153, 153), platform::TextAlignment::Center));
  // The bottom items are placed up from the view's height: at 667 the button starts at 513, the
  // version line at 553 and the footer at 573.
  updateVersionButton =
      std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect((w - 90) / 2, h - 154, 90, kUpdateButtonHeight));
  updateVersionButton->setTitle(std::string("点击更新"));
  updateVersionButton->titleLabel()->setFont(platform::Font::system(14));
  updateVersionButton->setTitleColor(kRed);
  updateVersionButton->setTitleColor(kRed, platform::kStateHighlighted);
  updateVersionButton->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(200, 200, 200)),
                                          platform::kStateHighlighted);
  updateVersionButton->layer().setBorderWidth(1);
  updateVersionButton->layer().setBorderColor(kRed);
  updateVersionButton->layer().setCornerRadius(4);
  updateVersionButton->setClipsToBounds(true);
  std::weak_ptr<MZAboutViewController> weak = std::static_pointer_cast<MZAboutViewController>(shared_from_this());
  updateVersionButton->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto screen = weak.lock()) screen->updateAction();
  });
  updateVersionButton->setHidden(true);
  view()->addSubview(updateVersionButton);
  versionLabel = label(platform::Rect(0, h - 114, w, 20), "佩萝商家版 " + platform::Bundle::main().shortVersion,
                       platform::Font::system(14), platform::Color::rgb255(80, 80, 80), platform::TextAlignment::Center);
  view()->addSubview(versionLabel);
  // Scrolling is off, so the height has to hold the rows: two give 2 * 44 + 1 = 89. The top lies
  // 20 below the logo, which itself starts at 20.
  tableView = std::make_shared<platform::TableView>(platform::Rect(0, imageHeight + 40, w, textArr.size() * 44.0 + 1),
                                                    platform::TableViewStyle::Grouped);
  tableView->setScrollEnabled(false);
  tableView->setSeparatorColor(platform::Color::rgb255(232, 233, 235));
  tableView->setBackgroundColor(kBackground);
  auto self = std::static_pointer_cast<MZAboutViewController>(shared_from_this());
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  view()->addSubview(tableView);
  tableView->reloadData();
  // A value of 2 means an update is already known, so no request is made.
  if (needUpdate == 2) {
    updateVersionButton->setHidden(false);
  } else {
    getVersion();
  }
}

// Needs the button and logo to exist already, so viewDidLoad() calls it last. The button stays
// hidden until an answer offers an update.
void MZAboutViewController::getVersion() {
  updateVersionButton->setHidden(true);
  std::weak_ptr<MZAboutViewController> weak = std::static_pointer_cast<MZAboutViewController>(shared_from_this());
  MZCheckVersionService::checkeVersionWithBlock({[weak](platform::Result<std::optional<MZUpgradeModel>> answer) {
                                                   auto screen = weak.lock();
                                                   // The answer has two layers: the request may fail,
                                                   // or succeed without a model. Either way the button
                                                   // stays hidden and `needUpdate` keeps its value.
                                                   if (!screen || !answer || !*answer) return;
                                                   const auto& upgrade = **answer;
                                                   // A version that is no longer valid counts as an
                                                   // offer even when `need_upgrade` is false. Only a
                                                   // valid version with no upgrade needed gives 1 and a
                                                   // hidden button.
                                                   const bool offered = !upgrade.is_valid || upgrade.need_upgrade;
                                                   screen->updateVersionButton->setHidden(!offered);
                                                   // Set before pictureHeight(), which reads it to
                                                   // choose the bottom strip.
                                                   screen->needUpdate = offered ? 2 : 1;
                                                   screen->imageHeight = screen->pictureHeight();
                                                   const double w = screen->view()->bounds().width();
                                                   screen->logoImageView->setFrame(platform::Rect(0, 20, w, screen->imageHeight));
                                                 },
                                                 "about version check"});
}

void MZAboutViewController::updateAction() { platform::Application::shared().openURL(MZURLHelper::mzvAppStoreURL()); }

std::shared_ptr<platform::TableViewCell> MZAboutViewController::cellForRow(platform::TableView&, platform::IndexPath indexPath) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Value1, "cell");
  cell->textLabel()->setFont(platform::Font::system(16));
  cell->textLabel()->setTextColor(platform::Color::rgb255(80, 80, 80));
  cell->detailTextLabel()->setFont(platform::Font::system(16));
  cell->detailTextLabel()->setTextColor(platform::Color::rgb255(153, 153, 153));
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  // at() throws for a row beyond either list, so the row count must not exceed the shorter one.
  cell->textLabel()->setText(textArr.at(static_cast<std::size_t>(indexPath.row)));
  cell->detailTextLabel()->setText(detailTextArr.at(static_cast<std::size_t>(indexPath.row)));
  return cell;
}

void MZAboutViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  if (indexPath.row == 0) {
    const auto screen = platform::Screen::main().bounds();
    // Centred on the screen rather than on this view, because the panel is added to the key
    // window.
    guideView = std::make_shared<MZShowGuideToWXView>(platform::Rect(screen.width() / 2 - MZShowGuideToWXView::kWidth / 2,
                                                                     screen.height() / 2 - MZShowGuideToWXView::kHeight / 2,
                                                                     MZShowGuideToWXView::kWidth, MZShowGuideToWXView::kHeight));
    guideView->initViews();
    guideView->show();
    platform::Pasteboard::general().setString(MZAboutAccounts::shared().officialAccountId);
  } else if (indexPath.row == 1) {
    navigationItem().setBackBarButtonItem(
        std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
    auto page = MZWebViewController::webViewWithUrl(MZURLHelper::peloraURL());
    // Without a navigation controller or a page nothing is pushed, and the row is still deselected
    // below.
    if (auto nav = navigationController(); nav && page) nav->pushViewController(page, true);
  }
  table.deselectRow(indexPath, true);
}
