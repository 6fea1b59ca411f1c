#include "goods/lists/screens/MZEditCheckMark.h"

#include "platform/graphics/ImageCodec.h"

std::shared_ptr<platform::Image> MZGoodsPicture(const std::string& name, platform::Size fallback) {
  if (auto loaded = platform::ImageCodec::named(name)) return loaded.value();
  auto standIn = platform::Image::withColor(platform::Color::clear(), fallback);
  standIn->setName(name);
  return standIn;
}

bool MZEditCheckMark::setEditing(platform::View& row, bool editing, bool animated, bool& checked) {
  // Repeating the current state does nothing, so the mark does not slide in twice.
  if (editing == editing_) return false;
  editing_ = editing;
  const double midY = row.bounds().height() / 2;
  if (editing) {
    if (!view_) {
      view_ = std::make_shared<platform::ImageView>(MZGoodsPicture(kUnselected), MZGoodsPicture(kSelected));
      row.addSubview(view_);
    }
    setChecked(checked);
    // Starts hidden just outside the left edge, then moves in. A mark 22 wide starts centred at x
    // -11; in a row 110 high it sits at y 55.
    place({-view_->frame().width() / 2, midY}, 0, false);
    place({kCentreX, midY}, 1, animated);
  } else {
    checked = false;
    if (view_) place({-view_->frame().width() / 2, midY}, 0, animated);
  }
  return true;
}

void MZEditCheckMark::setChecked(bool checked) {
  // The tick is the mark's highlighted picture: the row reads as chosen.
  if (view_) view_->setHighlighted(checked);
}

void MZEditCheckMark::place(platform::Point centre, double alpha, bool animated) {
  if (!view_) return;
  auto mark = view_;
  auto move = [mark, centre, alpha] {
    mark->setCenter(centre);
    mark->setAlpha(alpha);
  };
  if (animated) {
    platform::View::animate(kDuration, move);
  } else {
    move();
  }
}
