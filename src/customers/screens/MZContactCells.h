#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// The row prototypes of the customer screens, made in code with the tagged views their screens
// fill: a picture (tag 1), a title (tag 2) and a value (tag 3) for the profile's rows; a title
// (tag 1) and a value (tag 2, a picture in "AvatarInfoCell") for the information screens; two
// lines (tags 1 and 2) for the profile's tags row.
namespace MZContactCells {

inline const platform::Color kValueColour = platform::Color::rgb255(80, 80, 80);
inline const platform::Color kPlaceholderColour = platform::Color::rgb255(153, 153, 153);
inline const platform::Color kTableBackground = platform::Color::rgb255(243, 244, 245);
inline const platform::Color kSeparator = platform::Color::rgb255(232, 233, 235);

std::shared_ptr<platform::TableViewCell> iconRow(const std::string& identifier);
std::shared_ptr<platform::TableViewCell> infoRow(const std::string& identifier);
std::shared_ptr<platform::TableViewCell> tagsRow(const std::string& identifier);
// Registers every prototype above under its identifiers.
void registerProfileRows(platform::TableView& table);
void registerInfoRows(platform::TableView& table);
// A group title 30 points high: a label at (15, 4, 100, 24) in the system font of 13, grey 102.
std::shared_ptr<platform::View> groupHeader(const std::string& title, double width);
// The table look of the customer screens: background, separators, a 15-point left inset.
void style(platform::TableView& table);
// A screen's main action at its foot: white words on the red of the screens' main buttons (a
// custom button's title is white by default, which a white bar would swallow).
std::shared_ptr<platform::Button> footButton(const std::string& title, platform::Rect frame);

template <class T>
std::shared_ptr<T> tagged(platform::TableViewCell& cell, long tag) {
  return std::dynamic_pointer_cast<T>(cell.contentView()->viewWithTag(tag));
}

}  // namespace MZContactCells
