/*
 * Lists a news block's articles, held as raw JSON, in a transparent table. A row's position and
 * the keys its article has pick one of four cell prototypes, which are built in code with tagged
 * subviews; cellForRow then finds those subviews by tag and fills the ones present. Article fields
 * are read through helpers that put an empty string in place of a missing or mistyped value. A tap
 * opens the article's page on the navigation controller handed in.
 */
#include "chat/screens/MZNewsListController.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableViewCell.h"
#include "shop/MZShopScreens.h"
#include "ui/MZColorManager.h"

namespace {

using nlohmann::json;

// Gives an empty string when the article is no object, the key is missing or the value is not a
// string, where a direct get would throw.
std::string textAt(const json& article, const char* key) {
  if (!article.is_object()) return {};
  auto it = article.find(key);
  return it != article.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Looks only for the key: a null or empty value still counts as present.
bool has(const json& article, const char* key) { return article.is_object() && article.contains(key); }

// The storyboard's prototypes: the picture (tag 1), the title (tag 2) and, over a first
// article's picture, a shade (tag 3). They are drawn at the width the bubble gives the list and
// follow the row's width, so every article keeps eight points from either edge.
constexpr double kDesignWidth = 203;
// The margin kept on either side: a row 203 wide leaves 187 for its contents.
constexpr double kInset = 8;
constexpr double kThumbSide = 49;

// Builds a cell at the design width; the autoresizing masks then stretch or shift its parts when
// the row gets its real width. The frames are worked out for the heights that heightForRow
// returns.
std::shared_ptr<platform::TableViewCell> prototype(const std::string& identifier) {
  using platform::View;
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  const bool first = identifier == MZNewsListController::kOneNews || identifier == MZNewsListController::kMainNews;
  const double height = first ? MZNewsListController::kFirstRowHeight : MZNewsListController::kRowHeight;
  cell->setFrame(platform::Rect(0, 0, kDesignWidth, height));
  cell->setBackgroundColor(platform::Color::clear());
  // The list sits in a bubble: its lines run from edge to edge.
  cell->setSeparatorInset({});
  cell->setLayoutMargins({});
  auto content = cell->contentView();
  const double inner = kDesignWidth - 2 * kInset;
  if (first) {
    auto picture = std::make_shared<platform::ImageView>(platform::Rect(kInset, kInset, inner, height - 2 * kInset));
    picture->setTag(MZNewsListController::kPictureTag);
    picture->setAutoresizingMask(View::kFlexibleWidth);
    // The picture runs from 8 to 142, so a shade 32 high starting at 110 ends level with its lower
    // edge. The title, from 112 to 140, lies within the shade.
    auto shade = std::make_shared<platform::ImageView>(platform::Rect(kInset, 110, inner, 32));
    shade->setTag(MZNewsListController::kShadeTag);
    shade->setAlpha(0.5);
    shade->setAutoresizingMask(View::kFlexibleWidth);
    auto title = std::make_shared<platform::Label>(platform::Rect(2 * kInset, 112, inner - 2 * kInset, 28));
    title->setTag(MZNewsListController::kTitleTag);
    title->setTextColor(platform::Color::whiteColor());
    title->setFont(platform::Font::system(15));
    title->setAutoresizingMask(View::kFlexibleWidth);
    // Later subviews are drawn on top, so the order must stay picture, shade, title.
    content->addSubview(picture);
    content->addSubview(shade);
    content->addSubview(title);
    return cell;
  }
  const bool picture = identifier == MZNewsListController::kOthersNews;
  // Beside a thumbnail the title gets 187 - 49 - 8 = 130 points and ends at 138; the picture
  // starts at 146, which leaves a gap of 8.
  const double titleWidth = picture ? inner - kThumbSide - kInset : inner;
  auto title = std::make_shared<platform::Label>(platform::Rect(kInset, kInset, titleWidth, kThumbSide));
  title->setTag(MZNewsListController::kTitleTag);
  title->setNumberOfLines(2);
  title->setFont(platform::Font::system(14));
  title->setAutoresizingMask(View::kFlexibleWidth);
  content->addSubview(title);
  if (picture) {
    auto image = std::make_shared<platform::ImageView>(platform::Rect(kDesignWidth - kInset - kThumbSide, kInset, kThumbSide, kThumbSide));
    image->setTag(MZNewsListController::kPictureTag);
    // The flexible left margin keeps the thumbnail at the right edge, at its own size, while the
    // title takes up the extra width.
    image->setAutoresizingMask(View::kFlexibleLeftMargin);
    content->addSubview(image);
  }
  return cell;
}

}  // namespace

// The key's presence decides, not its value: an empty "cover_attachment_url" gives an empty
// address and "cover" is not tried.
std::string MZNewsListController::pictureOf(const json& article) {
  return has(article, "cover_attachment_url") ? textAt(article, "cover_attachment_url") : textAt(article, "cover");
}

std::string MZNewsListController::pageOf(const json& article) {
  return has(article, "url") ? textAt(article, "url") : textAt(article, "link");
}

// The row must exist, as at() throws for one past the end. Row 0 does not look at its article: it
// is kOneNews when it stands alone and kMainNews when others follow.
std::string MZNewsListController::identifierForRow(long row) const {
  if (row == 0) return newsList.size() == 1 ? kOneNews : kMainNews;
  const auto& article = newsList.at(static_cast<std::size_t>(row));
  return has(article, "cover_attachment_url") || has(article, "cover") ? kOthersNews : kOthersNewsNoImage;
}

void MZNewsListController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  view()->setBackgroundColor(platform::Color::clear());
  auto table = std::make_shared<platform::TableView>(view()->bounds());
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->setBackgroundColor(platform::Color::clear());
  table->setSeparatorInset({});
  table->setLayoutMargins({});
  table->setTableFooterView(std::make_shared<platform::View>());
  // Must cover every identifier that identifierForRow can return, or dequeuing that row would have
  // no prototype to use.
  for (const char* identifier : {kOneNews, kMainNews, kOthersNews, kOthersNewsNoImage}) {
    table->registerCell(identifier, [](const std::string& id) { return prototype(id); });
  }
  auto self = std::static_pointer_cast<MZNewsListController>(shared_from_this());
  // Passed as weak pointers, since the controller's view owns the table and strong ones would keep
  // the controller alive in a cycle.
  table->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
  table->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
  view()->addSubview(table);
  newsListTable = table;
}

long MZNewsListController::numberOfRows(platform::TableView&, long) { return static_cast<long>(newsList.size()); }

std::shared_ptr<platform::TableViewCell> MZNewsListController::cellForRow(platform::TableView& table, platform::IndexPath path) {
  const auto& article = newsList.at(static_cast<std::size_t>(path.row));
  auto cell = table.dequeueReusableCell(identifierForRow(path.row), path);
  if (path.row == 0) {
    // The prototype's shade has no image of its own; filled with black here, it darkens the
    // picture through its alpha of 0.5.
    if (auto shade = std::dynamic_pointer_cast<platform::ImageView>(cell->viewWithTag(kShadeTag))) {
      shade->setImage(MZColorManager::imageWithColor(platform::Color::black()));
    }
  }
  // The prototype without a picture has no view with this tag, so the cast gives null and the step
  // is skipped.
  if (auto picture = std::dynamic_pointer_cast<platform::ImageView>(cell->viewWithTag(kPictureTag))) {
    picture->setClipsToBounds(true);
    picture->setImageWithURL(pictureOf(article));
  }
  if (auto title = std::dynamic_pointer_cast<platform::Label>(cell->viewWithTag(kTitleTag))) title->setText(textAt(article, "title"));
  return cell;
}

// These heights must agree with the ones prototype() lays its parts out for.
std::optional<double> MZNewsListController::heightForRow(platform::TableView&, platform::IndexPath path) {
  return path.row == 0 ? kFirstRowHeight : kRowHeight;
}

void MZNewsListController::didSelectRow(platform::TableView&, platform::IndexPath path) {
  // Without a navigation controller a tap has nowhere to go, and a row outside the list is
  // ignored.
  if (!navController || path.row < 0 || static_cast<std::size_t>(path.row) >= newsList.size()) return;
  auto page = MZShopHomeWebController::webViewWithUrl(pageOf(newsList[static_cast<std::size_t>(path.row)]));
  if (page) navController->pushViewController(page, true);
}

void MZNewsListController::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(kStoryboard, kIdentifier, [] { return std::make_shared<MZNewsListController>(); });
}
