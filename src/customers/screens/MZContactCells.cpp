/*
 * Builds the table rows, group headers and foot button of the customer screens from fixed frames
 * and the screen's width. The register functions tie each identifier to a builder, the table calls
 * that builder when it needs a new cell, and the screen then finds the views by tag through the
 * header's tagged template. Frames, tags and view types here therefore have to agree with the code
 * that fills the rows.
 */
#include "customers/screens/MZContactCells.h"

#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

namespace MZContactCells {

namespace {

std::shared_ptr<platform::Label> label(platform::Rect frame, long tag, platform::Color colour) {
  auto l = std::make_shared<platform::Label>(frame);
  l->setTag(tag);
  l->setFont(platform::Font::system(14));
  l->setTextColor(colour);
  return l;
}

// Read when a cell is built, so its frames keep the width the screen had at that moment.
double width() { return platform::Screen::main().bounds().width(); }

}  // namespace

std::shared_ptr<platform::TableViewCell> iconRow(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  auto icon = std::make_shared<platform::ImageView>(platform::Rect(15, 12, 20, 20));
  icon->setTag(1);
  cell->contentView()->addSubview(icon);
  cell->contentView()->addSubview(label(platform::Rect(45, 10, 90, 24), 2, kValueColour));
  // Starts where the title ends (45 + 90 = 135) and stops 35 points short of the right edge: on a
  // 375-point screen it is 205 wide and ends at 340.
  auto value = label(platform::Rect(135, 10, width() - 170, 24), 3, kValueColour);
  value->setTextAlignment(platform::TextAlignment::Right);
  cell->contentView()->addSubview(value);
  return cell;
}

std::shared_ptr<platform::TableViewCell> infoRow(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  // The identifier alone picks the layout. The heights must match the row heights the screens give
  // their cell models, 60 for the avatar and 44 for the rest.
  const bool avatar = identifier == "AvatarInfoCell";
  const double height = avatar ? 60 : 44;
  // Centres the 24-point title: its top is 18 in the avatar row and 10 in the others.
  cell->contentView()->addSubview(label(platform::Rect(15, (height - 24) / 2, 100, 24), 1, platform::Color::rgb255(80, 80, 80)));
  if (avatar) {
    auto picture = std::make_shared<platform::ImageView>(platform::Rect(width() - 80, 8, 44, 44));
    // Tag 2 is a picture here and a label in the other branch, so a caller must ask tagged for the
    // right type or it gets null.
    picture->setTag(2);
    cell->contentView()->addSubview(picture);
  } else {
    auto value = label(platform::Rect(115, 10, width() - 150, 24), 2, kPlaceholderColour);
    value->setTextAlignment(platform::TextAlignment::Right);
    cell->contentView()->addSubview(value);
  }
  return cell;
}

std::shared_ptr<platform::TableViewCell> tagsRow(const std::string& identifier) {
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, identifier);
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  cell->contentView()->addSubview(label(platform::Rect(50, 10, width() - 65, 24), 1, kValueColour));
  // The second line ends at 64 points, so the row has to be at least that high to show it whole.
  cell->contentView()->addSubview(label(platform::Rect(50, 40, width() - 65, 24), 2, kValueColour));
  return cell;
}

void registerProfileRows(platform::TableView& table) {
  // The four identifiers share one layout but are registered apart, so the table reuses cells of
  // each kind separately.
  for (const char* id : {"MemInfoCell", "MemInfo2Cell", "MemInfo3Cell", "MemInfo4Cell"}) {
    table.registerCell(id, [](const std::string& reuse) { return iconRow(reuse); });
  }
  table.registerCell("MemTagsCell", [](const std::string& reuse) { return tagsRow(reuse); });
}

void registerInfoRows(platform::TableView& table) {
  for (const char* id : {"AvatarInfoCell", "CommonInfoCell", "ToModifyCell"}) {
    table.registerCell(id, [](const std::string& reuse) { return infoRow(reuse); });
  }
}

std::shared_ptr<platform::View> groupHeader(const std::string& title, double headerWidth) {
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, headerWidth, 30));
  auto text = std::make_shared<platform::Label>(platform::Rect(15, 4, 100, 24));
  text->setFont(platform::Font::system(13));
  text->setTextColor(platform::Color::rgb255(102, 102, 102));
  text->setText(title);
  header->addSubview(text);
  return header;
}

void style(platform::TableView& table) {
  table.setBackgroundColor(kTableBackground);
  table.setSeparatorColor(kSeparator);
  table.setSeparatorInset({0, 15, 0, 0});
  table.setLayoutMargins({0, 0, 0, 0});
}

std::shared_ptr<platform::Button> footButton(const std::string& title, platform::Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, frame);
  button->setTitle(title);
  button->setTitleColor(platform::Color::whiteColor());
  button->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  button->layer().setCornerRadius(4);
  // The red is a background image, so it needs clipping to follow the rounded corners.
  button->setClipsToBounds(true);
  return button;
}

}  // namespace MZContactCells
