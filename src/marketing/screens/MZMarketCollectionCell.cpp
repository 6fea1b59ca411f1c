/*
 * Creates the parts of a grid cell in the constructor and places them when setFrame first brings a
 * positive width. Content and new-mark are set separately, so whoever fills a reused cell has to
 * set both.
 */
#include "marketing/screens/MZMarketCollectionCell.h"

#include "platform/graphics/ImageCodec.h"
#include "platform/foundation/Log.h"

MZMarketCollectionCell::MZMarketCollectionCell(std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
  imageView = std::make_shared<platform::ImageView>();
  title = std::make_shared<platform::Label>();
  title->setTextAlignment(platform::TextAlignment::Center);
  title->setFont(platform::Font::system(14));
  title->setTextColor(platform::Color::rgb255(80, 80, 80));
  unreadBtn = std::make_shared<platform::ImageView>();
  if (auto mark = platform::ImageCodec::named(kNewSignImage)) unreadBtn->setImage(*mark);
  // Hidden until setSmallPoint, so a new cell starts without the mark.
  unreadBtn->setHidden(true);
  rightBorder = std::make_shared<platform::Layer>();
  buttomBorder = std::make_shared<platform::Layer>();
  for (const auto& line : {rightBorder, buttomBorder}) {
    line->setBorderWidth(0.5);
    line->setBorderColor(platform::Color::rgb255(232, 233, 235));
  }
  setBackgroundColor(platform::Color::whiteColor());
}

void MZMarketCollectionCell::setFrame(platform::Rect frame) {
  platform::CollectionViewCell::setFrame(frame);
  // The base class takes each frame, but the parts are placed and added once. An empty first frame
  // does not use up that one layout.
  if (laidOut_ || frame.width() <= 0) return;
  laidOut_ = true;
  const double w = frame.width(), h = frame.height();
  // Shares of the cell: at 125 by 125 the icon is 50 by 50, at 37.5 from the left and 25 from the
  // top.
  imageView->setFrame(platform::Rect(0.3 * w, 0.2 * h, 0.4 * w, 0.4 * h));
  title->setFrame(platform::Rect(0, 0.7 * h, h, 0.2 * h));
  // Both lines lie just inside the right and bottom edges, so neighbouring cells do not double
  // them.
  rightBorder->setFrame(platform::Rect(w - 0.5, 0, 0.5, h));
  buttomBorder->setFrame(platform::Rect(0, h - 0.5, w, 0.5));
  unreadBtn->setFrame(platform::Rect(w - 30, 0, 30, 30));
  auto content = contentView();
  content->addSubview(imageView);
  content->addSubview(title);
  content->addSubview(unreadBtn);
  layer().addSublayer(rightBorder);
  layer().addSublayer(buttomBorder);
}

void MZMarketCollectionCell::setViewsWithTitle(const std::string& text, const std::string& imageUrl) {
  imageView->setImageWithURL(imageUrl);
  title->setText(text);
}

void MZMarketCollectionCell::setSmallPoint() { unreadBtn->setHidden(false); }

void MZMarketCollectionCell::setSmallPointNil() { unreadBtn->setHidden(true); }
