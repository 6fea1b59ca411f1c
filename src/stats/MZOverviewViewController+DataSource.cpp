/*
 * Turns the dashboard model into the rows of the overview's table: a shortcut row for open trades,
 * a head banner, the navigation grid, and a foot banner in a section of its own.
 * initTableDataSource decides from the model which rows exist and how high they are; their render
 * blocks later fetch or build the cells through orderCell and advertisementCell. The rows must be
 * rebuilt after each change of the model and before the table reloads, since some choices are
 * fixed when a row is built and others when it is drawn. Banner pictures and banner taps use the
 * same filtered list, so their indexes agree.
 */
#include "stats/MZOverviewViewController.h"

#include "orders/screens/MZOrderViewController.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

constexpr const char* kGridCell = "naviCell";
constexpr const char* kOneCountCell = "centerCell1";
constexpr const char* kTwoCountsCell = "centerCell2";
constexpr const char* kAdvertisementCell = "centerCell3";
// The tags of the two tappable areas differ from the part tags below, because areas and count
// labels are looked up in the same cell.
constexpr long kFeedbackArea = 11, kDeliveryArea = 12;
// The same tag stands for different parts in the two kinds of cell: the first part is the picture
// of a single shortcut, but the feedback count of the double one.
constexpr long kFirstPart = 101, kSecondPart = 102, kThirdPart = 103;
constexpr std::int32_t kMostShown = 99;

double screenWidth() { return platform::Screen::main().bounds().width(); }

std::shared_ptr<platform::Label> cellLabel(platform::Rect frame, long tag, platform::TextAlignment alignment) {
  auto label = std::make_shared<platform::Label>(frame);
  label->setTag(tag);
  label->setFont(platform::Font::system(14));
  label->setTextColor(platform::Color::rgb255(51, 51, 51));
  label->setTextAlignment(alignment);
  return label;
}

// The shortcut to one kind of trade: picture, caption, count.
std::shared_ptr<platform::TableViewCell> oneCountCell(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const double width = screenWidth();
  auto content = cell->contentView();
  auto picture = std::make_shared<platform::ImageView>(platform::Rect(15, 12, 20, 20));
  picture->setTag(kFirstPart);
  content->addSubview(picture);
  content->addSubview(cellLabel(platform::Rect(45, 12, 120, 20), kSecondPart, platform::TextAlignment::Left));
  content->addSubview(cellLabel(platform::Rect(width - 120, 12, 90, 20), kThirdPart, platform::TextAlignment::Right));
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  return cell;
}

// Both shortcuts side by side, each an area of its own with its caption and count.
std::shared_ptr<platform::TableViewCell> twoCountsCell(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  const double half = screenWidth() / 2;
  struct Area {
    long tag;
    long count;
    const char* caption;
  };
  const Area areas[] = {{kFeedbackArea, kFirstPart, "维权订单"}, {kDeliveryArea, kSecondPart, "待发货"}};
  for (std::size_t i = 0; i < 2; ++i) {
    auto area = std::make_shared<platform::View>(platform::Rect(half * static_cast<double>(i), 0, half, 44));
    area->setTag(areas[i].tag);
    // Tag 0 marks a label that is not looked up later: these captions are fixed when the cell is
    // made.
    auto caption = cellLabel(platform::Rect(15, 12, half - 60, 20), 0, platform::TextAlignment::Left);
    caption->setText(areas[i].caption);
    area->addSubview(caption);
    area->addSubview(cellLabel(platform::Rect(half - 45, 12, 30, 20), areas[i].count, platform::TextAlignment::Right));
    cell->contentView()->addSubview(area);
  }
  return cell;
}

template <class T>
std::shared_ptr<T> tagged(platform::TableViewCell& cell, long tag) {
  // Gives null when the tag is missing or belongs to a view of another type, so callers test the
  // result before they use it.
  return std::dynamic_pointer_cast<T>(cell.contentView()->viewWithTag(tag));
}

// A count of the two-count row: above 99 it reads "99+", with room for the longer text.
void showCount(platform::Label& label, std::int32_t count) {
  label.setText(std::to_string(count));
  if (count <= kMostShown) return;
  label.setText("99+");
  auto frame = label.frame();
  // The label grows to the left and keeps its right edge: one 20 wide at x 100 would become 24
  // wide at x 96. The 30 wide labels made in twoCountsCell keep their frame.
  const double width = std::max(frame.width(), 24.0);
  label.setFrame(platform::Rect(frame.x() + frame.width() - width, frame.y(), width, frame.height()));
}

void onTap(platform::View& view, std::function<void()> action) {
  // A reused cell keeps its area: the tap of its earlier rendering goes first.
  const auto earlier = view.gestureRecognizers();
  // The loop runs over the copy taken above, since removing recognizers changes the view's own
  // list. Without the removal a cell drawn twice would open its list twice for one tap.
  for (const auto& g : earlier) view.removeGestureRecognizer(*g);
  auto tap = std::make_shared<platform::TapGestureRecognizer>();
  tap->addAction([action = std::move(action)](platform::GestureRecognizer&) { action(); });
  view.addGestureRecognizer(tap);
}

// A picture address the banner can load: an http or https address with a host.
bool usablePicture(const nlohmann::json& ad) {
  if (!ad.is_object()) return false;
  auto pic = ad.find("item_pic");
  if (pic == ad.end() || !pic->is_string()) return false;
  const auto& text = pic->get_ref<const std::string&>();
  for (const char* scheme : {"http://", "https://"}) {
    const std::string prefix(scheme);
    if (text.rfind(prefix, 0) == 0 && text.size() > prefix.size() && text[prefix.size()] != '/' &&
        text.find_first_of(" \t\r\n") == std::string::npos)
      return true;
  }
  return false;
}

const nlohmann::json& adList(const std::optional<MZOverviewModel>& model, std::size_t index) {
  // The shared empty array lets the function return a reference even when there is no model. A
  // reference into the model holds only until the model is replaced.
  static const nlohmann::json kNone = nlohmann::json::array();
  // Exactly two lists are expected, head and foot; applyDashboard fills up a shorter reply with
  // empty ones.
  if (!model || model->homepage_ads.size() != 2) return kNone;
  return model->homepage_ads[index];
}

}  // namespace

// Keeps the order of the entries and drops those without a usable picture; anything that is not an
// array gives an empty list.
std::vector<nlohmann::json> MZOverviewViewController::shownAds(const nlohmann::json& ads) {
  std::vector<nlohmann::json> shown;
  if (!ads.is_array()) return shown;
  for (const auto& ad : ads) {
    if (usablePicture(ad)) shown.push_back(ad);
  }
  return shown;
}

std::vector<std::string> MZOverviewViewController::getAdsImageUrlArray(const nlohmann::json& ads) {
  std::vector<std::string> urls;
  // The key is read without a test because shownAds has already checked that it is there and holds
  // a text.
  for (const auto& ad : shownAds(ads)) urls.push_back(ad["item_pic"].get<std::string>());
  return urls;
}

// This and the next test are false without a model, so orderCell may read the model once either of
// them holds.
bool MZOverviewViewController::needOrderDelivery() const { return overviewModel && overviewModel->wait_delivery > 0; }
bool MZOverviewViewController::needOrderFeedback() const { return overviewModel && overviewModel->wait_feedback > 0; }

bool MZOverviewViewController::needHeadAdvertise() const {
  const auto& list = adList(overviewModel, 0);
  return list.is_array() && !list.empty();
}

bool MZOverviewViewController::needFootAdvertise() const {
  const auto& list = adList(overviewModel, 1);
  return list.is_array() && !list.empty();
}

// Has to run before the table draws its first rows: the render blocks dequeue cells by the
// identifiers registered here, and the grid row adds the view made here.
void MZOverviewViewController::initGridView() {
  naviHostView = MZOverviewGridView::initWithFrame(platform::Rect(0, 0, screenWidth(), kGridHeight), navigationController());
  // The tag is how the grid row's render block finds out whether a reused cell already carries the
  // grid.
  naviHostView->setTag(kGridTag);
  overviewTable->registerCell(kOneCountCell, [](const std::string& id) { return oneCountCell(id); });
  overviewTable->registerCell(kTwoCountsCell, [](const std::string& id) { return twoCountsCell(id); });
  overviewTable->registerCell(kGridCell, platform::CellStyle::Default);
}

void MZOverviewViewController::gotoDeliveryOrder() {
  push(MZOrderViewController::initWithDefautCategory(MZOrderViewController::kAllCategories, std::string("待发货")));
}

void MZOverviewViewController::gotoFeedbackOrder() {
  push(MZOrderViewController::initWithDefautCategory("维权订单", std::nullopt));
}

// Draws the shortcut row from the model as it is at this moment. With 3 to deliver and 2 disputes
// it is the double row; with 3 and 0 it is the single delivery row showing "3".
std::shared_ptr<platform::TableViewCell> MZOverviewViewController::orderCell(platform::TableView& table) {
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  // Read without a test: the row is meant to exist only while the model has something to show.
  const auto& model = *overviewModel;
  if (needOrderDelivery() && needOrderFeedback()) {
    auto cell = table.dequeueReusableCell(kTwoCountsCell);
    if (auto feedback = tagged<platform::Label>(*cell, kFirstPart)) showCount(*feedback, model.wait_feedback);
    if (auto delivery = tagged<platform::Label>(*cell, kSecondPart)) showCount(*delivery, model.wait_delivery);
    if (auto area = cell->contentView()->viewWithTag(kFeedbackArea)) onTap(*area, [weak] {
        if (auto self = weak.lock()) self->gotoFeedbackOrder();
      });
    if (auto area = cell->contentView()->viewWithTag(kDeliveryArea)) onTap(*area, [weak] {
        if (auto self = weak.lock()) self->gotoDeliveryOrder();
      });
    return cell;
  }
  // At most one kind is open here, so a false value means the feedback shortcut.
  const bool delivery = needOrderDelivery();
  auto cell = table.dequeueReusableCell(kOneCountCell);
  // Picture, caption and count are all set on every drawing, because a reused cell may have shown
  // the other kind before.
  if (auto picture = tagged<platform::ImageView>(*cell, kFirstPart)) {
    auto image = platform::ImageCodec::named(delivery ? "waitSend" : "feedBackOrder");
    picture->setImage(image ? *image : nullptr);
  }
  if (auto caption = tagged<platform::Label>(*cell, kSecondPart)) caption->setText(delivery ? "待发货" : "维权订单");
  // The single row has a label 90 wide and shows the full number; the cut to "99+" belongs to the
  // double row.
  if (auto count = tagged<platform::Label>(*cell, kThirdPart))
    count->setText(std::to_string(delivery ? model.wait_delivery : model.wait_feedback));
  return cell;
}

// Makes a new cell on each drawing but keeps the banner in a member, so a table reload does not
// create the carousel again.
std::shared_ptr<platform::TableViewCell> MZOverviewViewController::advertisementCell(bool head) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Subtitle, kAdvertisementCell);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  const double width = screenWidth();
  auto delegate = std::static_pointer_cast<MZAutoCarouselViewDelegate>(
      std::static_pointer_cast<MZOverviewViewController>(shared_from_this()));
  auto& banner = head ? headerADsScrollView : footerADsScrollView;
  if (!banner) {
    // The height is a quarter of the width: on a screen 375 wide the head banner is 355 by 88.75
    // with a margin of 10, the foot banner 375 by 93.75 without one. The row heights in
    // initTableDataSource must match.
    banner = head ? MZAutoCarouselView::initWithFrame(platform::Rect(10, 10, width - 20, (width - 20) * 0.25), 0)
                  : MZAutoCarouselView::initWithFrame(platform::Rect(0, 0, width, width * 0.25), 0);
    banner->setDelegate(delegate);
  }
  cell->setBackgroundColor(head ? platform::Color::whiteColor() : platform::Color::clear());
  // viewWillAppear starts only banners that already exist, so one first made here has to be
  // started here.
  banner->startTimer();
  banner->setImageArr(getAdsImageUrlArray(adList(overviewModel, head ? 0 : 1)));
  cell->contentView()->addSubview(banner);
  // An inset of the whole width leaves the separator no room, so no line is drawn under the head
  // banner.
  if (head) cell->setSeparatorInset({0, width, 0, 0});
  return cell;
}

// Builds the sections anew from the current model. It is first called without a model, which
// leaves the grid as the only sure row, and again by applyDashboard for each usable answer.
void MZOverviewViewController::initTableDataSource() {
  // Starting from an empty list keeps rows of an earlier model from staying beside the new ones.
  tableModel->sectionModelArray.clear();
  tableModel->willDisplayCellBlock = [](platform::TableViewCell& cell, platform::IndexPath, platform::TableView& table) {
    table.setSeparatorInset({0, 0, 0, 0});
    table.setLayoutMargins({0, 0, 0, 0});
    cell.setLayoutMargins({0, 0, 0, 0});
  };
  // Takes the highlight off again at once, so a row does not look chosen when the user comes back
  // from the screen it opened.
  tableModel->selectionBlock = [](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
  };
  std::weak_ptr<MZOverviewViewController> weak = std::static_pointer_cast<MZOverviewViewController>(shared_from_this());
  const double width = screenWidth();

  auto first = PLSTableViewSectionModel::make(20, 0);
  if (needOrderCell()) {
    auto row = PLSTableViewCellModel::make(44);
    row->renderBlock = [weak](platform::IndexPath, platform::TableView& table) -> std::shared_ptr<platform::TableViewCell> {
      auto self = weak.lock();
      // A drawing that comes after the controller is gone gets a blank cell, since the block must
      // return one.
      return self ? self->orderCell(table) : std::make_shared<platform::TableViewCell>();
    };
    // The two-count row opens its lists from its two areas; a single row opens its own.
    if (!(needOrderDelivery() && needOrderFeedback())) {
      // The kind is fixed when the row is built, while orderCell reads the model when it draws.
      // They agree because applyDashboard rebuilds the rows before it reloads the table.
      const bool delivery = needOrderDelivery();
      row->selectionBlock = [weak, delivery](platform::IndexPath, platform::TableView&) {
        auto self = weak.lock();
        if (!self) return;
        if (delivery) self->gotoDeliveryOrder();
        else self->gotoFeedbackOrder();
      };
    }
    first->cellModelArray.push_back(row);
  }
  if (needHeadAdvertise()) {
    // The extra 10 is the margin above the banner: at a width of 375 the row is 88.75 + 10 = 98.75
    // high.
    auto row = PLSTableViewCellModel::make((width - 20) * 0.25 + 10);
    row->renderBlock = [weak](platform::IndexPath, platform::TableView&) -> std::shared_ptr<platform::TableViewCell> {
      auto self = weak.lock();
      return self ? self->advertisementCell(true) : std::make_shared<platform::TableViewCell>();
    };
    first->cellModelArray.push_back(row);
  }
  // The grid row does not depend on the model, so the navigation is there before the first answer
  // and after a failed one.
  auto grid = PLSTableViewCellModel::make(kGridHeight);
  grid->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell(kGridCell, indexPath);
    auto self = weak.lock();
    // The single grid view is added only to a cell that does not have it yet.
    if (self && !cell->contentView()->viewWithTag(kGridTag)) cell->contentView()->addSubview(self->naviHostView);
    return cell;
  };
  first->cellModelArray.push_back(grid);
  tableModel->sectionModelArray.push_back(first);

  // The foot banner gets its own section, so without foot entries there is no empty section below
  // the grid.
  if (needFootAdvertise()) {
    auto second = PLSTableViewSectionModel::make(0, 0);
    auto row = PLSTableViewCellModel::make(width * 0.25);
    row->renderBlock = [weak](platform::IndexPath, platform::TableView&) -> std::shared_ptr<platform::TableViewCell> {
      auto self = weak.lock();
      return self ? self->advertisementCell(false) : std::make_shared<platform::TableViewCell>();
    };
    second->cellModelArray.push_back(row);
    tableModel->sectionModelArray.push_back(second);
  }
}

void MZOverviewViewController::autoCarouselView(MZAutoCarouselView& view, unsigned long didClick) {
  // The two banners share this delegate method and are told apart by address; a call from some
  // other view is ignored.
  const bool head = &view == headerADsScrollView.get();
  if (!head && &view != footerADsScrollView.get()) return;
  // The same filter as for the pictures, so the index fits. With entries bad, A and B the banner
  // shows A and B, and a tap on index 1 opens B; the unfiltered list would open A.
  const auto ads = shownAds(adList(overviewModel, head ? 0 : 1));
  // The model may have been replaced since the banner got its pictures, so the index can lie past
  // the end of the list.
  if (didClick >= ads.size()) return;
  const auto& ad = ads[didClick];
  auto url = ad.find("h5_url");
  // An entry without an address still shows its picture, but a tap on it does nothing.
  if (url == ad.end() || !url->is_string()) return;
  push(MZWebViewController::webViewWithUrl(MZURLHelper::addTokenToURL(url->get<std::string>()), true));
}
