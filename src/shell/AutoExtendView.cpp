/*
 * Scales a view and its direct subviews by one factor as the view enters a superview, about its
 * old centre if asked.
 */
#include "shell/AutoExtendView.h"

namespace {

platform::Rect scaled(const platform::Rect& r, double by) {
  return {r.origin.x * by, r.origin.y * by, r.size.width * by, r.size.height * by};
}

}  // namespace

void AutoExtendView::willMoveToSuperview(platform::View* newSuperview) {
  if (!newSuperview) return;
  const auto before = frame();
  auto after = scaled(before, radio);
  // Without this the origin scales too: x 40 at radio 1.25 becomes 50.
  if (needKeepCenter) {
    after.origin.x = before.midX() - after.size.width / 2;
    after.origin.y = before.midY() - after.size.height / 2;
  }
  setFrame(after);
  for (const auto& subview : subviews()) subview->setFrame(scaled(subview->frame(), radio));
  // A later move must not scale again.
  radio = 1;
}
