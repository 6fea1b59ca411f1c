/*
 * Shows a shop template with its header picture, lets the user replace that picture, and enables
 * the template. A tap on the header opens the chooser, which leads to a preview of listed
 * backgrounds or to album, camera and cropping. The choice comes back through changeBgBlock to
 * headerChosen as either an address or a picture; a picture is uploaded first to obtain its
 * address. A template in use sends the new header at once, while another keeps it in
 * needUploadShopBgUrl until the open button is pressed. registerScreens has to run before the
 * header is tapped, and callbacks hold the screens weakly.
 */
#include "shop/MZTemplateDetailController.h"

#include <cmath>

#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "media/PLCropViewController.h"
#include "media/PLVelmarImagePicker.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "service/MZErrorToast.h"
#include "shop/TempletController.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"

namespace {

// A picture that cannot be loaded becomes a null pointer instead of an error, so callers pass the
// result straight on to an image view.
std::shared_ptr<platform::Image> picture(const std::string& name) {
  auto loaded = platform::ImageCodec::named(name);
  return loaded ? *loaded : nullptr;
}

platform::Rect screenBounds() { return platform::Screen::main().bounds(); }

std::shared_ptr<platform::BarButtonItem> emptyBackItem() {
  return std::make_shared<platform::BarButtonItem>(std::string(), platform::BarButtonItem::Style::Plain, nullptr);
}

// Pops to the screen `below` places under the top of the stack.
void popBelowTop(platform::NavigationController& navigation, std::size_t below) {
  // With the stack list, detail, chooser, crop, the size is 4: below = 1 picks index 2, the
  // chooser, and below = 2 picks index 1, the detail screen.
  const auto screens = navigation.viewControllers();
  // Both values are unsigned, so a stack that is too short would wrap the index round to a huge
  // number; in that case nothing is popped.
  if (screens.size() <= below) return;
  navigation.popToViewController(screens[screens.size() - 1 - below], true);
}

}  // namespace

// ---- MZTemplateDetailController ----

void MZTemplateDetailController::registerScreens() {
  // The chooser is filed under the same storyboard and identifier pair that bgViewTaped asks for;
  // without this registration the tap only logs an error.
  platform::ScreenRegistry::shared().registerScreen(TempletController::kStoryboard, MZTemplateChooseBGController::kIdentifier,
                                                    [] { return std::make_shared<MZTemplateChooseBGController>(); });
}

// The model and the PC flag must be set before the view loads, because viewDidLoad takes the
// title, both pictures and the state of the open button from the model.
std::shared_ptr<MZTemplateDetailController> MZTemplateDetailController::initWithTemplate(MZTemplateModel chosen, bool isPC) {
  auto screen = std::make_shared<MZTemplateDetailController>();
  screen->templateModel = std::move(chosen);
  screen->is_PC = isPC;
  return screen;
}

std::string MZTemplateDetailController::pcQuestion() {
  return std::string("若启用该模版，手机端无法切换回当前模版。如需切换回当前模版，可登录") + kWebSite + " 选择“店铺”进行修改。";
}

// Builds the screen from back to front: the example, the tappable header over its top, the border
// line, and the open button outside the scrolling area. The sizes come from the screen's bounds.
// With a height of 667 the scroll view ends at 559, exactly where the 44 high button begins.
void MZTemplateDetailController::viewDidLoad() {
  const auto bounds = screenBounds();
  const double width = bounds.width();
  const double height = bounds.height();
  setTitle(templateModel.name);
  navigationItem().setBackBarButtonItem(emptyBackItem());
  view()->setBackgroundColor(platform::Color::whiteColor());
  scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, width, height - 108));
  scrollView->setShowsVerticalScrollIndicator(false);
  scrollView->setShowsHorizontalScrollIndicator(false);
  // The example page is longer than its room above the open button: what lies past it is
  // scrolled to, never drawn under the button.
  scrollView->setClipsToBounds(true);
  view()->addSubview(scrollView);

  // The example lies under the header: an example drawn whole (no window left clear for the
  // header) would hide the shop's header and its "更换" under it.
  const double example = width / kExampleRatio;
  exampleIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, example));
  exampleIV->setImageWithURL(templateModel.example_url, picture("empty"));
  exampleIV->setUserInteractionEnabled(false);
  scrollView->addSubview(exampleIV);

  // The header's height depends on whether this is a flower template; the same test later tells
  // the chooser which list, cell shape and crop ratio to use.
  const double header = headerHeight(width, isFlower(templateModel));
  headBgIV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, header));
  headBgIV->setImageWithURL(templateModel.head_img_url, MZColorManager::imageForDefaultImage());
  headBgIV->setUserInteractionEnabled(true);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  // The header view and the button belong to this screen and keep these handlers, so a strong
  // pointer here would form a cycle and the screen would never be freed. shared_from_this also
  // requires that the screen is already owned by a shared_ptr, as initWithTemplate provides.
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  tap->addAction([weak](platform::GestureRecognizer&) {
    if (auto self = weak.lock()) self->bgViewTaped();
  });
  headBgIV->addGestureRecognizer(tap);
  scrollView->addSubview(headBgIV);
  auto border = std::make_shared<platform::ImageView>(picture("borderLine"));
  // The line picture is inset by 3 at the top and the bottom: over a header 200 high it runs from
  // 3 to 197.
  border->setFrame(platform::Rect(0, 3, width, header - 6));
  scrollView->addSubview(border);
  auto change = std::make_shared<platform::Label>(platform::Rect(width - 40, 11, 30, 20));
  change->setText(kChangeTitle);
  change->setTextColor(platform::Color::whiteColor());
  change->setFont(platform::Font::system(14));
  // Inside the header, so the header reads as "更换" and a tap on the word reaches it.
  change->setFrame(platform::Rect(width - 40, 11, 30, 20));
  headBgIV->addSubview(change);
  // The example alone sets the scrolling height, since the header lies on top of it and adds no
  // length of its own.
  scrollView->setContentSize({width, example});

  openBtn = std::make_shared<platform::Button>(platform::ButtonType::System, platform::Rect(0, height - 108, width, 44));
  openBtn->setTitleColor(platform::Color::whiteColor());
  // The state is read once, while the view loads. A template in use gets a grey button without a
  // handler, so startAction can be reached only for a template that is not in use.
  if (inUse()) {
    openBtn->setTitle(std::string(kInUseTitle));
    openBtn->setBackgroundColor(platform::Color::rgb255(161, 161, 161));
    openBtn->setEnabled(false);
  } else {
    openBtn->setTitle(std::string(kOpenTitle));
    openBtn->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
    openBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->startAction();
    });
  }
  view()->addSubview(openBtn);
}

// Leaving the screen, also by opening the chooser, takes the upload overlay away. The upload
// itself is not stopped here, so its callbacks may still arrive and have to cope with a missing
// overlay.
void MZTemplateDetailController::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  removeUploadOverlay();
}

void MZTemplateDetailController::removeUploadOverlay() {
  if (uploadImageView) uploadImageView->removeFromSuperview();
  // The empty pointer is the sign the progress callback checks before it updates the overlay.
  // Calling this method twice does no harm.
  uploadImageView.reset();
}

// Opens the background chooser. Without a navigation controller, or when the registry yields no
// chooser, the tap has no visible effect.
void MZTemplateDetailController::bgViewTaped() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto made = platform::ScreenRegistry::shared().instantiate(TempletController::kStoryboard,
                                                             MZTemplateChooseBGController::kIdentifier);
  if (!made) {
    platform::logError("template detail: background chooser: " + made.error().describe());
    return;
  }
  auto chooser = std::dynamic_pointer_cast<MZTemplateChooseBGController>(*made);
  if (!chooser) return;
  // Set before the push, because the chooser's viewDidLoad already uses the flag for its grid size
  // and for the list it requests.
  chooser->is_flower_template = isFlower(templateModel);
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  chooser->changeBgBlock = [weak](const MZTemplateHeader& header) {
    if (auto self = weak.lock()) self->headerChosen(header);
  };
  navigation->pushViewController(chooser, true);
}

// Receives the result of every way of choosing a background. For a template not in use the header
// is remembered and shown at once; a second choice replaces the first. For one in use it is sent
// first, and the view changes only once the service has accepted it.
void MZTemplateDetailController::headerChosen(const MZTemplateHeader& header) {
  if (!inUse()) {
    // Nothing is sent until the template is enabled.
    needUploadShopBgUrl = header;
    showHeader(header);
    return;
  }
  // The empty continuation tells updateTemplateImageWithImage that no template choice follows, so
  // that method shows the new header itself.
  uploadShopBgWithImage(header, nullptr);
}

void MZTemplateDetailController::showHeader(const MZTemplateHeader& header) {
  // The header view exists only after viewDidLoad, so an earlier call is ignored.
  if (!headBgIV) return;
  // A picture in hand is drawn directly; an address is loaded, with the default image as the
  // placeholder.
  if (const auto* image = std::get_if<std::shared_ptr<platform::Image>>(&header)) {
    headBgIV->setImage(*image);
  } else {
    headBgIV->setImageWithURL(std::get<std::string>(header), MZColorManager::imageForDefaultImage());
  }
}

// A template marked as PC asks for confirmation first, since the phone cannot switch back to it
// afterwards; any other goes straight on.
void MZTemplateDetailController::startAction() {
  if (!is_PC) {
    judgeNeedUploadShopbg();
    return;
  }
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  PLAlertView::showAlertViewWithTitle("", pcQuestion(), "取消", {"启用"}, [weak](const PLPlatformAlert&, long index) {
    // Index 0 is "启用", the single title in the list of other buttons; with any other index the
    // template stays as it was.
    if (index != 0) return;
    if (auto self = weak.lock()) self->judgeNeedUploadShopbg();
  });
}

// Makes sure a pending header is handled before the template is chosen. There are four cases: no
// pending header opens at once; a template with an id gets its header updated on the service
// first; without an id, an address is put into the model; and a picture is uploaded to get an
// address for the model.
void MZTemplateDetailController::judgeNeedUploadShopbg() {
  // Disabled before any request starts, so that a second press cannot begin the same work again;
  // the replies enable it once more.
  if (openBtn) openBtn->setEnabled(false);
  if (!needUploadShopBgUrl) {
    openTemplate();
    return;
  }
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  if (templateModel.tid != 0) {
    // Opening is passed on as the continuation and runs only after the header was accepted. If the
    // upload or the update fails, the template is not chosen.
    uploadShopBgWithImage(*needUploadShopBgUrl, [weak] {
      if (auto self = weak.lock()) self->openTemplate();
    });
    return;
  }
  // A template without an id takes its header with the choice.
  if (const auto* url = std::get_if<std::string>(&*needUploadShopBgUrl)) {
    // chooseSolutionIsNewShop is given the whole model, so the address must be stored in it before
    // openTemplate runs.
    templateModel.head_img_url = *url;
    openTemplate();
    return;
  }
  // The upload's error has already been shown by getImageUrlFromQiniuWithImage; here a failure
  // only makes the button usable for another try.
  getImageUrlFromQiniuWithImage(std::get<std::shared_ptr<platform::Image>>(*needUploadShopBgUrl),
                                {[weak](const platform::Result<std::string>& url) {
                                   auto self = weak.lock();
                                   if (!self) return;
                                   if (!url) {
                                     if (self->openBtn) self->openBtn->setEnabled(true);
                                     return;
                                   }
                                   self->templateModel.head_img_url = *url;
                                   self->openTemplate();
                                 },
                                 "template header before opening"});
}

// Sends the choice of this template for an existing shop and returns to the previous screen on
// success. On an error, or on a reply of false, the screen stays open; only the error brings up a
// message.
void MZTemplateDetailController::openTemplate() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  MZShopPaintService::chooseSolutionIsNewShop(false, templateModel, {[weak](platform::Result<bool> chosen) {
                                                // Dismissed before the weak pointer is checked, so
                                                // the loading view goes away even if this screen no
                                                // longer exists. The error message below does not
                                                // depend on the screen either.
                                                MZViewControllerLoader::dismiss();
                                                auto self = weak.lock();
                                                if (self && self->openBtn) self->openBtn->setEnabled(true);
                                                if (!chosen) {
                                                  MZErrorToast::show(chosen.error());
                                                  return;
                                                }
                                                if (!*chosen || !self) return;
                                                if (auto navigation = self->navigationController())
                                                  navigation->popViewController(true);
                                              },
                                              "template choice"});
}

// Brings both forms of a header down to an address, because updateTemplateImageWithImage sends
// only an address to the service. The continuation is passed along unchanged and may be empty.
void MZTemplateDetailController::uploadShopBgWithImage(const MZTemplateHeader& header, std::function<void()> then) {
  if (const auto* url = std::get_if<std::string>(&header)) {
    updateTemplateImageWithImage(nullptr, *url, std::move(then));
    return;
  }
  auto image = std::get<std::shared_ptr<platform::Image>>(header);
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  // The picture is captured with the handler so that, after the update, it can be drawn from
  // memory instead of being loaded again from its new address.
  getImageUrlFromQiniuWithImage(image, {[weak, image, then](const platform::Result<std::string>& url) {
                                          auto self = weak.lock();
                                          if (!self) return;
                                          if (!url) {
                                            if (self->openBtn) self->openBtn->setEnabled(true);
                                            return;
                                          }
                                          self->updateTemplateImageWithImage(image, *url, then);
                                        },
                                        "template header"});
}

// Sends the header's address for this template's id and type. The image is null when the user
// chose an address. On success the model takes the new address, and then either the continuation
// runs or the header is redrawn, never both.
void MZTemplateDetailController::updateTemplateImageWithImage(std::shared_ptr<platform::Image> image,
                                                              const std::string& url, std::function<void()> then) {
  if (openBtn) openBtn->setEnabled(false);
  // Only an address brings up the loading view here; a picture already had the upload overlay
  // during its transfer.
  if (!image) MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  MZShopPaintService::uploadShopBgWithImgUrl(
      url, templateModel.tid, templateModel.type,
      {[weak, image, url, then](platform::Result<bool> sent) {
         MZViewControllerLoader::dismiss();
         auto self = weak.lock();
         if (!self) return;
         // The in-use button has no action and stays disabled.
         if (self->openBtn && !self->inUse()) self->openBtn->setEnabled(true);
         if (!sent) {
           MZErrorToast::show(sent.error());
           return;
         }
         // A reply of false leaves the model and the shown header as they are and also drops the
         // continuation, so the template is not opened.
         if (!*sent) return;
         // With a continuation the header is not redrawn, since headerChosen showed it when it was
         // picked. The model is updated before then() because openTemplate sends that model.
         if (then) {
           self->templateModel.head_img_url = url;
           then();
           return;
         }
         self->templateModel.head_img_url = url;
         if (image) {
           self->showHeader(image);
         } else {
           self->showHeader(url);
         }
       },
       "header update"});
}

// Uploads one picture and hands its address, or an error, to the block. It also owns the overlay
// and the error message, so callers need only react to the outcome.
void MZTemplateDetailController::getImageUrlFromQiniuWithImage(std::shared_ptr<platform::Image> image,
                                                               PLResultCompletion<std::string> block) {
  // A leftover overlay from an earlier upload is removed first; otherwise the new pointer would
  // replace it while its view stayed on the screen.
  removeUploadOverlay();
  uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  uploadImageView->setMessageLabelText(kUploadingText);
  view()->addSubview(uploadImageView);
  std::weak_ptr<MZTemplateDetailController> weak = std::static_pointer_cast<MZTemplateDetailController>(shared_from_this());
  // The tool is held in a member so that it outlives this method while the upload runs; the next
  // upload replaces it.
  uploadImgaeTool = MZUploadImageTool::initWithUploadImages(
      {image},
      [weak](double fraction) {
        // Progress arrives off the main thread.
        platform::RunLoop::main().post([weak, fraction] {
          // Both are checked on the main thread at the moment of drawing, because the screen or
          // the overlay may have gone between posting and running. The fraction is cut to whole
          // percent: 0.425 becomes 42 of 100.
          auto self = weak.lock();
          if (self && self->uploadImageView)
            self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
        });
      },
      nullptr,
      [weak, block](const std::optional<std::vector<nlohmann::json>>& results, const std::optional<platform::Error>& error) {
        // The screen is needed only to remove the overlay. The block is called even when the
        // screen is gone, which is why the callers lock their own weak pointers.
        auto self = weak.lock();
        if (self) self->removeUploadOverlay();
        std::optional<std::string> url;
        // One picture was sent, so only the first result is read. The address counts only if it is
        // a string, since get<std::string> throws on a JSON value of another type.
        if (!error && results && !results->empty()) {
          const auto& first = results->front();
          if (first.is_object() && first.contains("attachment_full_url") && first["attachment_full_url"].is_string())
            url = first["attachment_full_url"].get<std::string>();
        }
        if (!url) {
          MZErrorToast::show(error);
          // A reply without the picture's address is a failed upload too.
          block(error ? *error : platform::Error(platform::Error::kURLDomain, -1, "no attachment_full_url in the upload reply"));
          return;
        }
        block(*url);
      });
  uploadImgaeTool->startUpload();
}

// ---- MZTemplateChooseBGController ----

double MZTemplateChooseBGController::gridRowHeight(double width, std::size_t count, bool wide) {
  // Two pictures share a row and an odd one takes a row of its own: 5 pictures give 3 rows. The
  // count becomes a double before the division, as integer division would drop the half that ceil
  // rounds up. An empty list still gives a height of 15.
  const double rows = std::ceil(static_cast<double>(count) / 2.0);
  return rows * gridItemSize(width, wide).height + 15;
}

platform::Size MZTemplateChooseBGController::gridItemSize(double width, bool wide) {
  // The 45 is made up of the two side insets and the gap between the columns, 15 each. A width of
  // 375 gives a side of 165, and 15 + 165 + 15 + 165 + 15 fills the row exactly.
  const double side = (width - 45) / 2;
  return {side, side * (wide ? kWideK : kNarrowK)};
}

// Builds a table for the picture sources and a grid that becomes its footer. This object serves as
// data source and delegate for both views.
void MZTemplateChooseBGController::viewDidLoad() {
  setTitle("更换背景图片");
  navigationItem().setBackBarButtonItem(emptyBackItem());
  const auto bounds = view()->bounds();
  auto self = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  tableView = std::make_shared<platform::TableView>(bounds, platform::TableViewStyle::Grouped);
  tableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
  tableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
  platform::CollectionViewFlowLayout layout;
  // These spacings must agree with gridItemSize and gridRowHeight: a wider gap or inset would
  // leave no room for two columns, and a line spacing other than 0 would make the grid taller than
  // its computed frame.
  layout.minimumInteritemSpacing = 15;
  layout.minimumLineSpacing = 0;
  layout.sectionInset = {0, 15, 0, 15};
  collectionV = std::make_shared<platform::CollectionView>(platform::Rect(), layout);
  collectionV->setBackgroundColor(platform::Color::whiteColor());
  collectionV->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(self));
  collectionV->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(self));
  collectionV->registerCell(kImageCell, [](const std::string& id) {
    auto cell = std::make_shared<platform::CollectionViewCell>(id);
    auto image = std::make_shared<platform::ImageView>();
    // cellForItem finds the image view again by this tag, so the two numbers have to change
    // together.
    image->setTag(11);
    cell->contentView()->addSubview(image);
    return cell;
  });
  view()->addSubview(tableView);
  // Lays out the grid while no addresses have been requested yet, so the table has its footer from
  // the start; the reply lays it out again for the real count.
  layoutGrid();
  loadImageUrls();
}

// Requests the backgrounds in the shape that suits the template. An error shows a message and
// leaves the grid as it is, while album and camera remain usable.
void MZTemplateChooseBGController::loadImageUrls() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZTemplateChooseBGController> weak = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  MZShopPaintService::getShopBgListIfWideSize(is_flower_template, {[weak](platform::Result<std::vector<std::string>> urls, PLReplyOrigin) {
    MZViewControllerLoader::dismiss();
    if (!urls) {
      MZErrorToast::show(urls.error());
      return;
    }
    auto self = weak.lock();
    if (!self) return;
    self->imgArray = std::move(urls).value();
    // The frame depends on the number of addresses, so the layout follows the assignment and comes
    // before both views reload.
    self->layoutGrid();
    self->tableView->reloadData();
    self->collectionV->reloadData();
  }, "header backgrounds"});
}

std::shared_ptr<platform::TableViewCell> MZTemplateChooseBGController::cellForRow(platform::TableView&,
                                                                                platform::IndexPath path) {
  auto cell = std::make_shared<platform::TableViewCell>();
  // Section 0 offers the album in row 0 and the camera in row 1, the order didSelectRow relies on.
  // The other row is just the caption above the grid and cannot be highlighted.
  if (path.section == 0) {
    cell->textLabel()->setText(path.row == 0 ? "从相册选择" : "拍照");
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  } else {
    cell->textLabel()->setText("选择背景图片");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
  }
  return cell;
}

std::optional<double> MZTemplateChooseBGController::heightForRow(platform::TableView&, platform::IndexPath) { return 44.0; }

void MZTemplateChooseBGController::layoutGrid() {
  // The grid lies under the caption row, as the table's footer, so it scrolls with the rows.
  const double width = view()->bounds().width();
  // The frame is set before the grid is handed over as the footer, so the table receives it at its
  // full height for the current count.
  collectionV->setFrame(platform::Rect(0, 0, width, gridRowHeight(width, imgArray.size(), is_flower_template)));
  tableView->setTableFooterView(collectionV);
}

void MZTemplateChooseBGController::didSelectRow(platform::TableView& table, platform::IndexPath path) {
  table.deselectRow(path, true);
  if (path.section != 0) return;
  if (path.row == 0) showAlbum();
  if (path.row == 1) showCamera();
}

void MZTemplateChooseBGController::showAlbum() {
  std::weak_ptr<MZTemplateChooseBGController> weak = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  // Kept in a member because the picker has to live on after this method returns, until the user
  // has chosen.
  picker = PLVelmarImagePicker::initWithViewController(shared_from_this());
  picker->setMaxPickNum(1);
  picker->setAlbumCompletionBlock([weak](const std::optional<std::vector<platform::PhotoAsset>>& assets) {
    auto self = weak.lock();
    // A cancelled or empty selection, or an asset without a full screen image, ends here and the
    // chooser stays as it was.
    if (!self || !assets || assets->empty() || !assets->front().fullScreenImage) return;
    self->pushToCropVCWithImage(assets->front().fullScreenImage);
  });
  picker->showAlbum();
}

void MZTemplateChooseBGController::showCamera() {
  std::weak_ptr<MZTemplateChooseBGController> weak = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  picker = PLVelmarImagePicker::initWithViewController(shared_from_this());
  picker->setCameraCompletionBlock([weak](std::shared_ptr<platform::Image> photo) {
    auto self = weak.lock();
    if (self && photo) self->pushToCropVCWithImage(photo);
  });
  picker->showCamera();
}

// Album and camera both end here. The cropped picture goes to changeBgBlock, the same way out that
// a listed background takes.
void MZTemplateChooseBGController::pushToCropVCWithImage(std::shared_ptr<platform::Image> image) {
  auto navigation = navigationController();
  if (!navigation) return;
  std::weak_ptr<MZTemplateChooseBGController> weak = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  std::weak_ptr<platform::NavigationController> weakNavigation = navigation;
  auto crop = PLCropViewController::initWithImages(
      {image}, [weak, weakNavigation](const std::optional<PLCropViewController::Images>& images, bool cancelled) {
        // Navigation is held apart from the chooser, so the crop screen can still be closed if the
        // chooser itself is gone.
        auto navigation = weakNavigation.lock();
        if (!navigation) return;
        if (cancelled || !images || images->empty()) {
          // Back to this chooser.
          popBelowTop(*navigation, 1);
          return;
        }
        auto self = weak.lock();
        // The choice is delivered before the pop, while the chooser is still on the stack and its
        // weak pointer can be locked.
        if (self && self->changeBgBlock) self->changeBgBlock(images->front());
        // Back to the detail screen, past the chooser.
        popBelowTop(*navigation, 2);
      });
  // The crop ratio follows the template's kind, as the grid cells do, so the cropped picture has
  // the shape its header needs.
  crop->setCropRatio(is_flower_template ? kWideCrop : kNarrowCrop);
  navigation->pushViewController(crop, true);
}

std::shared_ptr<platform::CollectionViewCell> MZTemplateChooseBGController::cellForItem(platform::CollectionView& grid,
                                                                                      platform::IndexPath path) {
  // A reused cell may still carry another background, so the label, frame and picture are set
  // again for each request.
  auto cell = grid.dequeueReusableCell(kImageCell, path);
  // The platform's backgrounds have no names: a reader hears them counted, as the grid shows them.
  platform::accessibility::setLabel(*cell, "背景图片 " + std::to_string(path.row + 1));
  const auto size = gridItemSize(view()->bounds().width(), is_flower_template);
  if (auto image = std::dynamic_pointer_cast<platform::ImageView>(cell->contentView()->viewWithTag(11))) {
    image->setFrame(platform::Rect(0, 0, size.width, size.height));
    // The sign is tested before the cast, because a negative row cast to size_t would become a
    // huge index.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < imgArray.size())
      image->setImageWithURL(imgArray[static_cast<std::size_t>(path.row)], MZColorManager::imageForDefaultImage());
  }
  return cell;
}

std::optional<platform::Size> MZTemplateChooseBGController::sizeForItem(platform::CollectionView&, platform::IndexPath) {
  // Uses the same calculation as the image frame in cellForItem, so the picture fills its cell.
  return gridItemSize(view()->bounds().width(), is_flower_template);
}

void MZTemplateChooseBGController::didSelectItem(platform::CollectionView& grid, platform::IndexPath path) {
  grid.deselectItem(path);
  auto navigation = navigationController();
  // Checked before the preview is built, because the row becomes the preview's starting page and
  // later its index into the addresses.
  if (!navigation || path.row < 0 || static_cast<std::size_t>(path.row) >= imgArray.size()) return;
  auto preview = MZTemplatePreviewBGController::initWithImgUrls(imgArray, path.row, is_flower_template);
  std::weak_ptr<MZTemplateChooseBGController> weak = std::static_pointer_cast<MZTemplateChooseBGController>(shared_from_this());
  // The preview reports only an address; it is passed on to the detail screen, and the preview
  // itself pops both screens.
  preview->okBlock = [weak](const std::string& url) {
    auto self = weak.lock();
    if (self && self->changeBgBlock) self->changeBgBlock(url);
  };
  navigation->pushViewController(preview, true);
}

// ---- MZTemplatePreviewBGController ----

std::shared_ptr<MZTemplatePreviewBGController> MZTemplatePreviewBGController::initWithImgUrls(std::vector<std::string> urls,
                                                                                            std::int64_t currentIndex,
                                                                                            bool isWideRadio) {
  auto screen = std::make_shared<MZTemplatePreviewBGController>();
  // The addresses, starting page and shape must be in place before the view loads, since
  // viewDidLoad builds one page per address from them.
  screen->imageUrls = std::move(urls);
  screen->currentIndex = currentIndex;
  screen->isWideRadio = isWideRadio;
  return screen;
}

// Rounds an offset to the nearest page, with a half going up. At a width of 375, an offset of 187
// gives page 0, while 187.5 gives page 1. The result is not limited to existing pages: an offset
// of -200 gives -1, so okAction checks the range before indexing.
std::int64_t MZTemplatePreviewBGController::settledPage(double offsetX, double width) {
  if (width <= 0) return 0;
  return static_cast<std::int64_t>(std::floor((offsetX - width / 2) / width)) + 1;
}

// Lays all pictures side by side in a paging scroll view, with the page dots and the confirm
// button below.
void MZTemplatePreviewBGController::viewDidLoad() {
  const auto bounds = screenBounds();
  const double width = bounds.width();
  // The height left above the confirm button: on a screen 667 high this is 559, which is also the
  // button's top edge.
  const double c = bounds.height() - 44 - 64;
  // The picture's height from its width: on a screen 375 wide the picture is 365 wide and about
  // 205 high in the wide shape, or about 114 in the narrow one.
  const double a = (width - 10) * (isWideRadio ? 0.5625 : 0.3125);
  setTitle(kTitle);
  view()->setBackgroundColor(platform::Color::rgb255(243, 244, 245));
  scrollView = std::make_shared<platform::ScrollView>(platform::Rect(0, 0, width, c));
  scrollView->setPagingEnabled(true);
  scrollView->setShowsHorizontalScrollIndicator(false);
  scrollView->setShowsVerticalScrollIndicator(false);
  scrollView->setContentSize({static_cast<double>(imageUrls.size()) * width, a});
  // Starts on the tapped picture: index 2 at a width of 375 means an offset of 750. The content
  // size is set first, so this offset already lies inside it.
  scrollView->setContentOffset({static_cast<double>(currentIndex) * width, 0});
  scrollView->setScrollDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(
      std::static_pointer_cast<MZTemplatePreviewBGController>(shared_from_this())));
  for (std::size_t i = 0; i < imageUrls.size(); ++i) {
    // Each page is one screen wide with a margin of 5 on both sides, so at a width of 375 picture
    // 2 starts at 755. It is centred vertically and then raised by 15.
    auto image = std::make_shared<platform::ImageView>(
        platform::Rect(static_cast<double>(i) * width + 5, c / 2 - a / 2 - 15, width - 10, a));
    image->setContentMode(platform::ContentMode::ScaleAspectFit);
    image->setImageWithURL(imageUrls[i], MZColorManager::imageForDefaultImage());
    scrollView->addSubview(image);
  }
  view()->addSubview(scrollView);
  auto ok = std::make_shared<platform::Button>(platform::ButtonType::System, platform::Rect(0, c, width, 44));
  ok->setTitle(std::string(kOkTitle));
  ok->setBackgroundColor(platform::Color::rgb255(255, 80, 80));
  ok->setTitleColor(platform::Color::whiteColor());
  ok->titleLabel()->setFont(platform::Font::system(16));
  std::weak_ptr<MZTemplatePreviewBGController> weak = std::static_pointer_cast<MZTemplatePreviewBGController>(shared_from_this());
  ok->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
    if (auto self = weak.lock()) self->okAction();
  });
  view()->addSubview(ok);
  pageControl = std::make_shared<platform::PageControl>(platform::Rect(0, c - 40, width, 20));
  pageControl->setNumberOfPages(static_cast<long>(imageUrls.size()));
  pageControl->setCurrentPage(static_cast<long>(currentIndex));
  pageControl->setPageIndicatorTintColor(platform::Color::rgb255(1, 1, 1).withAlpha(0.2));
  pageControl->setCurrentPageIndicatorTintColor(platform::Color::rgb255(1, 1, 1).withAlpha(0.5));
  // The dots only report the page; a tap on them would otherwise change them without moving the
  // pictures or currentIndex.
  pageControl->setUserInteractionEnabled(false);
  view()->addSubview(pageControl);
}

void MZTemplatePreviewBGController::scrollViewDidEndDecelerating(platform::ScrollView& scroll) {
  const double width = screenBounds().width();
  // okAction reads this index, so the confirmed picture is the page on which the scrolling last
  // came to rest. The width has to be the one viewDidLoad used to place the pages.
  currentIndex = settledPage(scroll.contentOffset().x, width);
  scroll.setContentOffset({static_cast<double>(currentIndex) * width, 0}, true);
  if (pageControl) pageControl->setCurrentPage(static_cast<long>(currentIndex));
}

// Reports the chosen address and then leaves. With an empty list or an index outside it nothing is
// reported, but the screens are still popped.
void MZTemplatePreviewBGController::okAction() {
  if (okBlock && currentIndex >= 0 && static_cast<std::size_t>(currentIndex) < imageUrls.size())
    okBlock(imageUrls[static_cast<std::size_t>(currentIndex)]);
  // Back to the detail screen, past the chooser.
  if (auto navigation = navigationController()) popBelowTop(*navigation, 2);
}
