/*
 * Builds the two-section table shown after a brochure is saved: a message with a grid of share
 * buttons, and a row that opens the preview. A button's tag ties the parts together, being its
 * place in the grid, its index in the picture and title arrays, and what shareBrochure uses to
 * look up the kind of share. `brochure` must be set from outside; without it the message has an
 * empty title and sharing and preview do nothing. A link that comes back from the share controller
 * leads on to the send-to-customer screen.
 */
#include "brochures/MZCreateBrochureSuccessViewController.h"

#include <cmath>

#include "account/MZKeyChainController.h"
#include "brochures/MZBrochureScreens.h"
#include "brochures/MZBrochureSharing.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "ui/MZBarButtonItem.h"
#include "web/share/MZShareController.h"
#include "web/share/MZShareView.h"

namespace {

// The order must match kPictures, and both need the eight entries that initShareViewUI walks
// through. The texts are more than captions: shareBrochure passes the chosen one to the share
// controller as the share type.
constexpr const char* kTitles[] = {"微信", "朋友圈", "微博", "QQ好友", "QQ空间", "发送给客户", "短信", "复制链接"};
constexpr const char* kPictures[] = {"sns_icon_wx.png",     "sns_icon_wxt.png",   "sns_icon_sina.png",
                                     "sns_icon_qq.png",     "sns_icon_qqZone.png", "sns_sendtofans.png",
                                     "sns_message.png",     "sns_icon_copy.png"};
// 99 lies outside the button tags 0 to 7, so looking up the label in the share cell cannot hit a
// button. The preview label may use 1, because its cell has its own reuse identifier and holds no
// buttons.
constexpr long kShareLabelTag = 99;
constexpr long kPreviewLabelTag = 1;

}  // namespace

std::shared_ptr<MZCreateBrochureSuccessViewController> MZCreateBrochureSuccessViewController::self() {
  return std::static_pointer_cast<MZCreateBrochureSuccessViewController>(shared_from_this());
}

platform::Rect MZCreateBrochureSuccessViewController::shareButtonFrame(double width, int index) {
  // The width holds four buttons and 4.5 gaps: three between the buttons and 0.75 at each side. At
  // 354 wide the gap is (354 - 264) / 4.5 = 20, so button 5 (row 1, column 1) starts at x = 15 +
  // 86 = 101 and y = 74 + 99 = 173. A width under 264 makes the gap negative and the buttons
  // overlap.
  const double gap = (width - 4 * kButtonWidth) / 4.5;
  return {0.75 * gap + (index % 4) * (gap + kButtonWidth), 74.0 + (index / 4) * 99.0, kButtonWidth, kButtonHeight};
}

void MZCreateBrochureSuccessViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  auto me = self();
  setTitle("创建成功");
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZCreateBrochureSuccessViewController::dismissViewController), "关闭", std::nullopt, me));
  tableView = std::make_shared<platform::TableView>(view()->bounds(), platform::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(me));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(me));
  view()->addSubview(tableView);
  tableView->reloadData();
}

std::shared_ptr<platform::TableViewCell> MZCreateBrochureSuccessViewController::cellForRow(platform::TableView& table,
                                                                                          platform::IndexPath indexPath) {
  // Separate identifiers keep a cell carrying the share grid from being reused for the preview
  // row.
  const char* identifier = indexPath.section == 0 ? "shareCell" : "brochurePreviewCell";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const double width = view()->bounds().width();
  const long tag = indexPath.section == 0 ? kShareLabelTag : kPreviewLabelTag;
  // A reused cell still has its label, which is found by tag; a second one is not laid over it.
  auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(tag));
  if (!label) {
    label = std::make_shared<platform::Label>(indexPath.section == 0 ? platform::Rect(15, 20, width - 30, 30)
                                                                     : platform::Rect(15, 0, 100, 44));
    label->setTag(tag);
    cell->contentView()->addSubview(label);
  }
  if (indexPath.section == 0) {
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    label->setText("“" + (brochure ? brochure->title : std::string()) + "”宣传册创建成功");
    label->setTextAlignment(platform::TextAlignment::Center);
    // Runs each time the share cell is asked for; initShareViewUI itself returns early when the
    // grid is there.
    initShareViewUI(*cell->contentView());
  } else {
    cell->setSelectionStyle(platform::CellSelectionStyle::Default);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    label->setText("预览宣传册");
  }
  return cell;
}

void MZCreateBrochureSuccessViewController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  if (indexPath.section != 1) return;
  table.deselectRow(indexPath, true);
  previewBrochure();
}

void MZCreateBrochureSuccessViewController::initShareViewUI(platform::View& container) {
  // Tag 1 is the first button's tag + 1: the buttons exist once it is there.
  for (const auto& sub : container.subviews()) {
    // The cast to Button keeps another kind of view with tag 1 from being taken for the grid.
    if (sub->tag() == 1 && std::dynamic_pointer_cast<platform::Button>(sub)) return;
  }
  // shareBrochure checks tags against this array, so it turns down every tag until the grid has
  // been built.
  titleArray.assign(std::begin(kTitles), std::end(kTitles));
  std::weak_ptr<MZCreateBrochureSuccessViewController> weak = self();
  const double width = view()->bounds().width();
  for (int i = 0; i < 8; ++i) {
    auto button = MZShareButton::createButton(kPictures[i], kTitles[i], shareButtonFrame(width, i));
    button->setTag(i);
    button->addAction(platform::kTouchUpInside, [weak, i](platform::Control&) {
      if (auto self = weak.lock()) self->shareBrochure(i);
    });
    container.addSubview(button);
  }
}

void MZCreateBrochureSuccessViewController::shareBrochure(long tag) {
  // The sign is tested before the cast to an unsigned index; the size test then bounds it from
  // above.
  if (!brochure || tag < 0 || static_cast<std::size_t>(tag) >= titleArray.size()) return;
  auto& share = MZShareController::shareInstance();
  const std::string title = MZBrochureSharing::shareTitle(*brochure);
  const std::string banner = MZBrochureModel::getBannerUrlByType(brochure->background);
  // The share controller may call back after the screen has closed, so the callback holds it
  // weakly. One title fills all three text arguments and one banner both picture arguments.
  std::weak_ptr<MZCreateBrochureSuccessViewController> weak = self();
  share.showSingleShareWithShareType(
      titleArray[static_cast<std::size_t>(tag)], title, title, title,
      MZKeyChainController::sharedInstance()->shopName().value_or(std::string()), brochure->url, banner, banner,
      std::nullopt,
      [weak](const std::string&, const std::string& link) {
        if (auto self = weak.lock()) self->shareBrochureWithShortUrl(link);
      },
      self());
}

// Sends the link handed back by the share controller, not brochure->url.
void MZCreateBrochureSuccessViewController::shareBrochureWithShortUrl(const std::string& link) {
  if (brochure) MZBrochureSharing::presentSendScreen(*this, "sendproductnv", *brochure, link);
}

void MZCreateBrochureSuccessViewController::previewBrochure() {
  if (brochure) MZBrochureScreens::pushPreview(*this, brochure, false);
}

void MZCreateBrochureSuccessViewController::dismissViewController() {
  // The ways out are tried in order: back to the brochure list if there is one, then closing the
  // whole navigation, then closing just this screen.
  if (MZBrochureScreens::popToList(*this, true)) return;
  if (auto navigation = navigationController()) {
    navigation->dismissViewController(true);
  } else {
    // The base class has to be named, because this class's dismissViewController without arguments
    // hides the one that takes a flag.
    platform::ViewController::dismissViewController(true);
  }
}
