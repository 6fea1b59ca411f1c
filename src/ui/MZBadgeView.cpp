/*
 * Builds a red, clipped label whose half-width corner radius makes a square frame round.
 */
#include "ui/MZBadgeView.h"

MZBadgeView::MZBadgeView(platform::Rect frame) : platform::Label(frame) {
  layer().setCornerRadius(frame.width() * 0.5);
  setBackgroundColor(platform::Color::systemRed());
  setClipsToBounds(true);
  setTag(kTag);
}
