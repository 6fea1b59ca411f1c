/*
 * Builds the page that follows the creation of a goods item: a three-section table with share
 * buttons, preview and QR code, above a fixed bar for adding another item. The item is requested
 * by productId when the view loads, and its arrival only fills product, which the share, preview
 * and QR actions check before doing anything. Share taps go by channel index to the share
 * controller, and its callback leads to a hook that opens the customer screen. That hook is shared
 * by the whole process, while the other changeable state belongs to one controller.
 */
#include "goods/MZCreateProductSuccessController.h"

#include "account/MZKeyChainController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZProductQRController.h"
#include "goods/MZProductService.h"
#include "goods/lists/MZGoodsPage.h"
#include "platform/foundation/Hook.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "service/MZErrorToast.h"
#include "ui/MZBarButtonItem.h"
#include "ui/MZViewControllerLoader.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"
#include "web/share/MZShareView.h"

namespace {

// One slot for the whole process, so setting it through setCustomerOpener also affects controllers
// that are already on screen. While it is empty, shareProductWithShareTitle quietly does nothing.
platform::Hook<void(const MZCreateProductSuccessController::CustomerMessage&,
                    const std::shared_ptr<platform::ViewController>&)>
    customerOpener("after-create send to customer");

// Used both to shorten the table and to place the bar, so the two meet without a gap. The button
// fills it as 10 + 40 + 10.
constexpr double kBarHeight = 60;
// Button tags are channel indexes, so this tag is found only if channels() has at least two
// entries. With fewer, initShareViewUI would add its buttons again whenever the cell is reused.
constexpr long kShareGuardTag = 1;

}  // namespace

// The order matters: an entry's index is its button's position and tag, and index 1 is what
// shareProduct uses when it gets no tag. The title is also what the share controller is given to
// pick the channel, so it is more than a caption. A ninth entry would start a third row at y = 74
// + 99 * 2 = 272 and end at 351, beyond the 283 points of the share row.
const std::vector<MZCreateProductSuccessController::Channel>& MZCreateProductSuccessController::channels() {
  static const std::vector<Channel> list = {
      {"微信", "sns_icon_wx.png"},          {"朋友圈", "sns_icon_wxt.png"},   {"微博", "sns_icon_sina.png"},
      {"QQ好友", "sns_icon_qq.png"},        {"QQ空间", "sns_icon_qqZone.png"}, {"发送给客户", "sns_sendtofans.png"},
      {"短信", "sns_message.png"},          {"复制链接", "sns_icon_copy.png"},
  };
  return list;
}

void MZCreateProductSuccessController::setCustomerOpener(CustomerOpener opener) { customerOpener.set(std::move(opener)); }
bool MZCreateProductSuccessController::hasCustomerOpener() { return customerOpener.installed(); }

// The factory makes a new controller with an empty productId, which has to be filled in before the
// view loads. The navigation controller around it is what preview, QR and help push onto; without
// one those pushes are skipped.
void MZCreateProductSuccessController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kNavigationIdentifier, [] {
    return platform::NavigationController::make(std::make_shared<MZCreateProductSuccessController>());
  });
}

// Four buttons of 66 take 264 points and the rest is split into 4.5 gaps: three between the
// buttons and 0.75 at each side. At a width of 375 the gap is 111 / 4.5, about 24.67, so the first
// button starts at 18.5 and the fourth ends at 356.5, leaving 18.5 again. Index 5 falls in the
// second column of the second row, at x about 109.17 and y 173. Below 264 the gap turns negative
// and the buttons overlap.
platform::Rect MZCreateProductSuccessController::shareButtonFrame(std::size_t index, double width) {
  const double gap = (width - 264) / 4.5;
  const double x = 0.75 * gap + static_cast<double>(index % 4) * (gap + 66);
  const double y = 74 + 99 * static_cast<double>(index / 4);
  return {x, y, 66, 79};
}

// Without a short link customerContent is just the bracketed title, 【Tea】 for an item called Tea.
// An absent share_url becomes an empty link, so the card has the same four keys either way.
MZCreateProductSuccessController::CustomerMessage MZCreateProductSuccessController::customerMessage(
    const MZProductModel& item, const std::optional<std::string>& shortUrl) {
  CustomerMessage message;
  message.customerContent = "【" + item.title + "】" + shortUrl.value_or("");
  message.content = std::to_string(item.num_iid);
  // Each inner pair starts with a string, which makes the JSON library build an object and not an
  // array of arrays. The later dump() throws if a string is not valid UTF-8.
  nlohmann::json card = {{"link", item.share_url.value_or("")},
                         {"desc", item.price},
                         {"title", item.title},
                         {"cover", item.pic_thumb_url}};
  message.contentForPeloraUser = card.dump();
  return message;
}

void MZCreateProductSuccessController::viewDidLoad() {
  setTitle("添加成功");
  auto self = std::static_pointer_cast<MZCreateProductSuccessController>(shared_from_this());
  // The request can go out before the views exist because its completion touches none of them: it
  // stores product or shows a toast.
  getProductInfoByProductID(productId);
  navigationItem().setLeftBarButtonItem(MZBarButtonItem::initLeftBarBtnWithSelector(
      MZBarButtonItem::action(&MZCreateProductSuccessController::dismissViewController), "关闭", std::nullopt, self));
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  const auto bounds = view()->bounds();
  view()->setBackgroundColor(MZGoodsLook::background());
  successTableView = std::make_shared<platform::TableView>(
      platform::Rect(0, 0, bounds.width(), bounds.height() - kBarHeight), platform::TableViewStyle::Grouped);
  successTableView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  successTableView->setBackgroundColor(MZGoodsLook::background());
  successTableView->setSeparatorColor(MZGoodsLook::separator());
  // These ids have to match the ones dequeued in initTableView, and they must be registered before
  // its reloadData.
  for (const char* id : {"shareCell", "previewCell", "qrCodeCell"}) successTableView->registerCell(id, platform::CellStyle::Default);
  viewModel = std::make_shared<PLSTableViewModel>();
  successTableView->setDataSource(viewModel);
  successTableView->setDelegate(viewModel);
  view()->addSubview(successTableView);

  const auto border = platform::Color::rgb255(208, 212, 214);
  bottomView = std::make_shared<platform::View>(platform::Rect(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
  // When the view changes height the table takes up the difference, while the bar keeps its height
  // and stays at the bottom.
  bottomView->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
  bottomView->setBackgroundColor(platform::Color::whiteColor());
  bottomView->layer().setBorderColor(border);
  bottomView->layer().setBorderWidth(0.5);
  continueAddBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                      platform::Rect(15, 10, bounds.width() - 30, 40));
  continueAddBtn->setTitle("继续添加商品");
  continueAddBtn->setTitleColor(MZGoodsLook::darkText());
  continueAddBtn->layer().setCornerRadius(4);
  continueAddBtn->layer().setBorderColor(border);
  continueAddBtn->layer().setBorderWidth(0.5);
  // The controller owns the button and the button owns the closure, so a strong capture would form
  // a cycle and neither would be freed.
  std::weak_ptr<MZCreateProductSuccessController> weak = self;
  continueAddBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->continueAddProduct();
  });
  bottomView->addSubview(continueAddBtn);
  view()->addSubview(bottomView);
  initTableView();
}

// Clears the sections first, so calling it again does not double them; viewModel and
// successTableView must already exist. The add helper captures this but is used only during the
// call, while the blocks kept in the model hold the controller weakly.
void MZCreateProductSuccessController::initTableView() {
  std::weak_ptr<MZCreateProductSuccessController> weak =
      std::static_pointer_cast<MZCreateProductSuccessController>(shared_from_this());
  viewModel->sectionModelArray.clear();
  auto add = [this](double header, double height, const char* id, const char* text,
                    PLSTableViewCellModel::RenderBlock render, PLSTableViewCellModel::SelectionBlock select) {
    auto section = std::make_shared<PLSTableViewSectionModel>();
    section->headerHeight = header;
    section->footerHeight = 0;
    auto row = std::make_shared<PLSTableViewCellModel>();
    row->height = height;
    // A row without a render block of its own gets a plain captioned cell with an arrow. id and
    // text are kept as bare pointers and read at render time, so they must be literals or other
    // text that outlives the model.
    row->renderBlock = render ? render : [id, text](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(id, indexPath);
      cell->textLabel()->setText(text);
      cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
      return cell;
    };
    row->selectionBlock = std::move(select);
    section->cellModelArray.push_back(row);
    viewModel->sectionModelArray.push_back(section);
  };
  // The 283 points hold both button rows, the lower of which ends at 74 + 99 + 79 = 252. Selecting
  // the row does nothing, since the taps belong to the buttons inside it.
  add(0, 283, "shareCell", "",
      [weak](platform::IndexPath indexPath, platform::TableView& table) {
        auto cell = table.dequeueReusableCell("shareCell", indexPath);
        cell->setSelectionStyle(platform::CellSelectionStyle::None);
        if (auto self = weak.lock()) self->initShareViewUI(cell->contentView());
        return cell;
      },
      [](platform::IndexPath, platform::TableView&) {});
  add(0.5, 44, "previewCell", "预览商品", nullptr, [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->previewProduct();
  });
  add(0.5, 44, "qrCodeCell", "商品二维码", nullptr, [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->showProductQR();
  });
  successTableView->reloadData();
}

void MZCreateProductSuccessController::initShareViewUI(const std::shared_ptr<platform::View>& content) {
  // A reused cell already has its buttons, so leaving here avoids a second set stacked over the
  // first. A fresh cell passes, and both lists start over to describe its buttons.
  if (content->viewWithTag(kShareGuardTag)) return;
  titleArr.clear();
  shareButtons.clear();
  std::weak_ptr<MZCreateProductSuccessController> weak =
      std::static_pointer_cast<MZCreateProductSuccessController>(shared_from_this());
  // The buttons get fixed frames from the width at this moment; later calls for the same content
  // return above without laying them out again.
  const double width = view()->bounds().width();
  for (std::size_t i = 0; i < channels().size(); ++i) {
    titleArr.emplace_back(channels()[i].title);
    auto button = MZShareButton::createButton(channels()[i].icon, channels()[i].title, shareButtonFrame(i, width));
    // Tag 0 is a valid channel; the guard looks for the second button's tag.
    button->setTag(static_cast<long>(i));
    button->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->shareProduct(sender.tag());
    });
    content->addSubview(button);
    shareButtons.push_back(button);
  }
}

// On failure product keeps its old value, null on the first load, so the actions that need it stay
// idle after the toast.
void MZCreateProductSuccessController::getProductInfoByProductID(const std::string& id) {
  std::weak_ptr<MZCreateProductSuccessController> weak =
      std::static_pointer_cast<MZCreateProductSuccessController>(shared_from_this());
  MZProductService::getMZProductById(id, {[weak](platform::Result<MZProductModel> item) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            if (!item) {
                                              MZErrorToast::show(item.error(), kDefaultError);
                                              return;
                                            }
                                            self->product = std::make_shared<MZProductModel>(*item);
                                          },
                                          "created goods item"});
}

// The base call must be qualified, because this method's name hides the base version that takes
// the animation flag.
void MZCreateProductSuccessController::dismissViewController() { platform::ViewController::dismissViewController(true); }

// Swaps this page for a new edit form behind a still picture of the window; it needs a presenter
// but no loaded product. The order is fixed: presenter and picture are taken while this page is
// still up, then the page goes without animation, the picture covers the presenter, and the form
// is presented over it.
void MZCreateProductSuccessController::continueAddProduct() {
  auto presenter = presentingViewController();
  if (!presenter) return;
  std::shared_ptr<platform::View> snapshot;
  if (auto window = platform::Application::shared().keyWindow()) {
    auto image = std::make_shared<platform::ImageView>(window->bounds());
    image->setImage(window->renderImage());
    image->setTag(kSnapshotTag);
    snapshot = image;
  }
  platform::ViewController::dismissViewController(false);
  // From here on only locals are used, so nothing depends on this controller surviving its
  // dismissal.
  if (snapshot) presenter->view()->addSubview(snapshot);
  auto form = platform::NavigationController::make(std::make_shared<MZEditProductViewController>());
  std::shared_ptr<platform::ViewController> host = presenter;
  // The form is presented from the top screen of a navigation controller if there is one. The
  // picture still sits on the presenter's own view, which is why the completion searches there and
  // not in host.
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(presenter)) {
    if (auto top = nav->topViewController()) host = top;
  }
  std::weak_ptr<platform::ViewController> weakPresenter = presenter;
  host->presentViewController(form, true, [weakPresenter] {
    auto presenter = weakPresenter.lock();
    if (!presenter) return;
    if (auto shot = presenter->view()->viewWithTag(kSnapshotTag)) shot->removeFromSuperview();
  });
}

void MZCreateProductSuccessController::previewProduct() {
  if (!product || product->detail_url.empty()) return;
  // The goods preview page is built above this folder; it is reached through the registry.
  auto made = platform::ScreenRegistry::shared().instantiate(MZGoodsPage::kStoryboard, MZGoodsPage::kIdentifier);
  if (!made) {
    platform::logWarning("after-create: no goods preview page: " + made.error().describe());
    return;
  }
  // One screen object is seen through two types: the first takes the address and is pushed, the
  // second takes the item. If either cast fails, nothing is pushed.
  auto web = std::dynamic_pointer_cast<MZWebViewController>(made.value());
  auto page = std::dynamic_pointer_cast<MZGoodsPage>(made.value());
  if (!web || !page) return;
  web->initdataWithUrl(MZGoodsPreviewAddress(product->detail_url), MZWebViewController::kPushed, false);
  page->setProductModel(*product);
  if (auto nav = navigationController()) nav->pushViewController(web, true);
}

void MZCreateProductSuccessController::showProductQR() {
  if (!product) return;
  auto qr = std::make_shared<MZProductQRController>();
  qr->productModel = product;
  if (auto nav = navigationController()) nav->pushViewController(qr, true);
}

// The tag is an index into channels(), and no tag means 1, which is 朋友圈. The range check comes
// before the cast to an unsigned type, where -1 would turn into a huge index.
void MZCreateProductSuccessController::shareProduct(std::optional<long> tag) {
  if (!product) return;
  const long index = tag.value_or(1);
  if (index < 0 || index >= static_cast<long>(channels().size())) return;
  auto& share = MZShareController::shareInstance();
  const std::vector<std::string> urls = product->pictureUrls();
  const std::string shop = MZKeyChainController::sharedInstance()->shopName().value_or("");
  std::weak_ptr<MZCreateProductSuccessController> weak =
      std::static_pointer_cast<MZCreateProductSuccessController>(shared_from_this());
  // The callback holds the controller weakly and checks product again, so it does nothing if the
  // page is gone by the time it runs.
  share.showSingleShareWithShareType(
      channels()[static_cast<std::size_t>(index)].title, product->title, shop, product->title, shop,
      product->share_url.value_or(""), product->pic_url, product->pic_thumb_url, urls,
      [weak](const std::string& shareTitle, const std::string& shortUrl) {
        auto self = weak.lock();
        if (self && self->product) self->shareProductWithShareTitle(*self->product, shareTitle, shortUrl);
      },
      shared_from_this());
}

// The share title is ignored: the message is built from the item and the short link alone.
void MZCreateProductSuccessController::shareProductWithShareTitle(const MZProductModel& item, const std::string&,
                                                                  const std::optional<std::string>& shortUrl) {
  if (auto opener = customerOpener.get()) opener(customerMessage(item, shortUrl), shared_from_this());
}

void MZCreateProductSuccessController::showOtherShareView() { shareProduct(std::nullopt); }

// Uses the same channel as index 1 of channels(), but passes no picture list and no callback, so
// no customer message follows from it.
void MZCreateProductSuccessController::shareToWechatTimelineWithNews() {
  if (!product) return;
  auto& share = MZShareController::shareInstance();
  const std::string shop = MZKeyChainController::sharedInstance()->shopName().value_or("");
  // An absent and an empty share_url both lead to detail_url, so the dereference is reached only
  // when share_url has a value.
  const std::string url = product->share_url.value_or("").empty() ? product->detail_url : *product->share_url;
  share.showSingleShareWithShareType("朋友圈", product->title, shop, product->title, shop, url, product->pic_url,
                                     product->pic_thumb_url, std::nullopt, nullptr, shared_from_this());
}

void MZCreateProductSuccessController::getHelp() {
  auto navigation = navigationController();
  if (auto page = MZWebViewController::webViewWithUrl(MZURLHelper::shareHelpURL()); page && navigation)
    navigation->pushViewController(page, true);
}

void MZCreateProductSuccessController::setLoadingHidden(bool hidden) {
  if (hidden) {
    MZViewControllerLoader::dismissWithoutAnimation();
  } else {
    MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  }
}
