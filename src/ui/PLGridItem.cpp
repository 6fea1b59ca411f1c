/*
 * Styles a button as a grid entry with grey title and picture, then places both by hand whenever
 * the button is laid out.
 */
#include "ui/PLGridItem.h"

#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform;

std::shared_ptr<PLGridItem> PLGridItem::initWithTitle(const std::string& title, std::shared_ptr<Image> image) {
  auto item = std::make_shared<PLGridItem>();
  item->setClipsToBounds(false);
  // Weighted system fonts arrived with system 8.2.
  const bool weighted = Application::shared().systemVersionNumber() >= 8.2;
  item->titleLabel()->setFont(weighted ? Font{"System-Light", 12, false} : Font::named("HelveticaNeue-Light", 12));
  item->titleLabel()->setBackgroundColor(Color::clear());
  item->titleLabel()->setTextAlignment(TextAlignment::Center);
  item->setTitle(title);
  const Color grey = Color::rgb255(179, 179, 179);
  item->setTitleColor(grey);
  // While pressed, the title keeps its grey at half opacity.
  item->setTitleColor(grey.withAlpha(0.5), kStateHighlighted);
  item->setImage(std::move(image));
  return item;
}

void PLGridItem::layoutSubviews() {
  // The base layout goes first so that the frames set below have the last word.
  Button::layoutSubviews();
  // Single precision, as the item lays itself out on the phone.
  const float w = static_cast<float>(frame().width());
  const float h = static_cast<float>(frame().height());
  // The picture is centred across and starts 20 points down; the title sits on the bottom edge
  // with 5% margins. An 80 by 88 item puts the picture at x 18, y 20 and the title at x 4, y 74.
  imageView()->setFrame(Rect((w - static_cast<float>(kImageSide)) * 0.5f, 20, kImageSide, kImageSide));
  titleLabel()->setFrame(Rect(w * 0.05f, h - static_cast<float>(kTitleHeight), w * 0.9f, kTitleHeight));
}
