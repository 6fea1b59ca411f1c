/*
 * Fills a two-column grid with goods templates and writes the tapped one into the shared brochure.
 * Loading starts in viewDidLoad, and its callback can run twice, replacing templates and redrawing
 * the grid on each success. itemSize is the one source of measures: the layout gets it through
 * sizeForItem and cellForItem places the subviews from it, so both must pass the same width.
 * brochure may be null; then nothing is ticked and a tap on a usable template just goes back.
 */
#include "brochures/MZBrochureProductTemplateController.h"

#include "brochures/MZBrochurePictures.h"
#include "brochures/MZBrochureService.h"
#include "platform/ui/NavigationController.h"
#include "service/MZErrorToast.h"
#include "ui/MZColorManager.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZViewControllerLoader.h"

MZBrochureProductTemplateCell::MZBrochureProductTemplateCell(const std::string& identifier)
    : platform::CollectionViewCell(identifier),
      templateIV(std::make_shared<platform::ImageView>()),
      titleBtn(std::make_shared<platform::Button>()) {
  contentView()->addSubview(templateIV);
  contentView()->addSubview(titleBtn);
  // A button's title is white by default; under the template's picture, on white, it is dark grey.
  titleBtn->setTitleColor(platform::Color::rgb255(80, 80, 80));
}

platform::Size MZBrochureProductTemplateController::itemSize(double width) {
  // On a screen 375 wide an item is (375 - 45) / 2 = 165 wide; the picture is 145 by 130.5, and 20
  // for its margins and 35 for the title make the item 185.5 high.
  const double itemWidth = (width - 45) / 2;
  return {itemWidth, (itemWidth - 20) / 1.111111111111111 + 20 + 35};
}

void MZBrochureProductTemplateController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle("商品模板");
  auto me = std::static_pointer_cast<MZBrochureProductTemplateController>(shared_from_this());
  collectionView = std::make_shared<platform::CollectionView>(view()->bounds());
  // Two items of (width - 45) / 2: 15 points at either edge and between them.
  collectionView->layout().sectionInset = {0, 15, 0, 15};
  collectionView->layout().minimumInteritemSpacing = 15;
  collectionView->registerCell(MZBrochureProductTemplateCell::kIdentifier,
                               [](const std::string& id) { return std::make_shared<MZBrochureProductTemplateCell>(id); });
  collectionView->setDataSource(std::static_pointer_cast<platform::CollectionViewDataSource>(me));
  collectionView->setDelegate(std::static_pointer_cast<platform::CollectionViewDelegate>(me));
  view()->addSubview(collectionView);
  initCollectionData();
}

void MZBrochureProductTemplateController::initCollectionData() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<MZBrochureProductTemplateController> weak =
      std::static_pointer_cast<MZBrochureProductTemplateController>(shared_from_this());
  MZBrochureService::getBrochureTemplatesWithResult(
      {[weak](platform::Result<MZBrochureService::Templates> templates, PLReplyOrigin origin) {
         auto self = weak.lock();
         if (!self) return;
         // Runs on the first answer, so a stored list, even an empty one, takes the loading sign
         // away before the server has replied.
         MZViewControllerLoader::dismiss();
         if (templates) {
           self->templates = *templates;
           return self->collectionView->reloadData();
         }
         // A stored reply that does not map shows nothing new; a failed server call keeps the list.
         if (origin == PLReplyOrigin::Server) {
           MZErrorToast::show(templates.error(), std::string("服务器请求错误"));
         }
       },
       "brochure templates"});
}

std::shared_ptr<platform::CollectionViewCell> MZBrochureProductTemplateController::cellForItem(
    platform::CollectionView& view, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<MZBrochureProductTemplateCell>(
      view.dequeueReusableCell(MZBrochureProductTemplateCell::kIdentifier, indexPath));
  const auto index = static_cast<std::size_t>(indexPath.item());
  // A negative item turns into a huge std::size_t in the cast above, so this one test covers both
  // ends of the range.
  if (!cell || index >= templates.size()) return cell;
  const auto& chosen = templates[index];
  const auto size = itemSize(this->view()->bounds().width());
  // Undoes the sum in itemSize: 55 is the 20 of margins and the 35 of title, which leaves the
  // picture its 10:9 shape.
  cell->templateIV->setFrame({10, 10, size.width - 20, size.height - 55});
  cell->titleBtn->setFrame({0, size.height - 35, size.width, 35});
  cell->templateIV->setImageWithURL(chosen.url, MZColorManager::imageForDefaultImage());
  cell->titleBtn->setTitle(chosen.title);
  // Matched by type alone, so templates that share a type would be ticked together.
  const bool checked = brochure && brochure->show_type == chosen.type;
  // The template in use is the title's selected state, drawn with a tick.
  cell->titleBtn->setImage(MZBrochurePictures::picture("red_check_mark"), platform::kStateSelected);
  // Cells are reused, so the state is set both ways; otherwise an old tick would stay on another
  // template.
  cell->titleBtn->setSelected(checked);
  return cell;
}

void MZBrochureProductTemplateController::didSelectItem(platform::CollectionView&, platform::IndexPath indexPath) {
  const auto index = static_cast<std::size_t>(indexPath.item());
  if (index >= templates.size()) return;
  const auto& chosen = templates[index];
  // A tile of type -1 leaves the brochure as it was and the screen open.
  if (chosen.type == -1) return MZNotificationManager::showNotificationwith(kNotYet);
  if (brochure) {
    // Both fields are written together so that the title keeps matching the type.
    brochure->show_type = chosen.type;
    brochure->show_title = chosen.title;
  }
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

std::optional<platform::Size> MZBrochureProductTemplateController::sizeForItem(platform::CollectionView&,
                                                                               platform::IndexPath) {
  return itemSize(view()->bounds().width());
}
