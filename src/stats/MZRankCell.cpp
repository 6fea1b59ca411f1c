/*
 * Fills one row of a ranking: a name, in some kinds a position, and one bar, or two in the double
 * cell, each as long as its value's share of a given maximum. A setViewBy method sets the name,
 * fill stores the row, the figure and its share (radio), and requestDrawing then shows them. From
 * system version 8 on, labels are placed over bars that draw paints on the canvas; below it, bars
 * and figures are built as layers. The double cell runs the base method first, then adds its
 * second value from the stored row and requests drawing again.
 */
#include "stats/MZRankCell.h"

#include <cstdio>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "web/MZURLHelper.h"
#include "stats/MZRankService.h"

namespace {

const platform::Color kTrackColor = platform::Color::rgb255(238, 240, 243);
constexpr double kTrackX = 50;
constexpr double kTrackHeight = 26;
constexpr double kRightMargin = 15;

// The format has to take exactly one long, as "%ld" and "PV:%ld" do; longer output is cut to fit
// the buffer.
std::string formatValue(const char* format, long value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::shared_ptr<platform::Label> valueLabel() {
  auto label = std::make_shared<platform::Label>();
  label->setTextAlignment(platform::TextAlignment::Right);
  label->setTextColor(platform::Color::whiteColor());
  return label;
}

// A maximum of 0 gives an empty bar instead of a division by zero. Nothing caps the result, so the
// maximum must not be below the value: 30 of 120 gives 0.25, but 150 of 120 gives 1.25 and a bar
// longer than its track.
double share(double value, double most) { return most == 0 ? 0 : value / most; }

}  // namespace

MZRankLineLayer::MZRankLineLayer(platform::Point from, platform::Point to, double lineWidth, platform::Color stroke)
    : platform::Layer(platform::Rect(from.x, from.y - lineWidth / 2, to.x - from.x, lineWidth)),
      from(from),
      to(to),
      lineWidth(lineWidth),
      strokeColor(stroke) {
  setBackgroundColor(stroke);
}

MZRankTextLayer::MZRankTextLayer(platform::Rect frame, std::string text, platform::Font font)
    : platform::Layer(frame), string(std::move(text)), font(std::move(font)) {}

MZRankCell::MZRankCell(std::string identifier) : TableViewCell(platform::CellStyle::Default, std::move(identifier)) {
  const double width = platform::Screen::main().bounds().width();
  setFrame(platform::Rect(0, 0, width, kRowHeight));
  setSelectionStyle(platform::CellSelectionStyle::None);
  indexLb = std::make_shared<platform::Label>(platform::Rect(15, 10, 30, 20));
  indexLb->setFont(platform::Font::system(15));
  indexLb->setTextColor(platform::Color::rgb255(153, 153, 153));
  nameLb = std::make_shared<platform::Label>(platform::Rect(kTrackX, 10, width - kTrackX - 95, 20));
  nameLb->setFont(platform::Font::system(14));
  nameLb->setTextColor(platform::Color::rgb255(51, 51, 51));
  rankView = std::make_shared<platform::View>(platform::Rect(kTrackX, 38, width - kTrackX - kRightMargin, kTrackHeight));
  rankView->setBackgroundColor(kTrackColor);
  rankView->setHidden(true);  // lends its frame and colour; the cell draws the track
  showMoreBtn = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                   platform::Rect(width - 85, 6, 70, 28));
  showMoreBtn->setTitle("查看详情");
  showMoreBtn->setTitleColor(kBarColor);
  showMoreBtn->titleLabel()->setFont(platform::Font::system(13));
  showMoreBtn->setHidden(true);
  for (const auto& v : std::vector<std::shared_ptr<platform::View>>{indexLb, nameLb, rankView, showMoreBtn})
    contentView()->addSubview(v);
}

// requestDrawing, layoutSubviews and draw all ask this, so that a cell keeps to one way of
// drawing; if they differed, bars could appear twice or not at all.
bool MZRankCell::drawsDirectly() { return platform::Application::shared().systemVersionNumber() >= 8; }

// Measured from the bar's left end. The 7 is a gap of 5 on the right and at least 2 on the left. A
// text 30 wide in a bar of 100 starts at 65 and ends at 95; beside a bar of 20 it starts at 25.
double MZRankCell::labelOffset(double textWidth, double barWidth) {
  return textWidth + 7 <= barWidth ? barWidth - textWidth - 5 : barWidth + 5;
}

// May run again on the same cell with another row, so the label and the button's action are made
// once and only the contents change. With setIndex false the position label keeps its text.
void MZRankCell::fill(const Row& row, long index, bool setIndex, double maxRank1, const std::string& key1,
                      const char* format) {
  currDic = row;
  if (setIndex) indexLb->setText(formatValue("%ld", index));
  if (!ranklb) {
    ranklb = valueLabel();
    addSubview(ranklb);
  }
  if (!wired_) {
    // Wired on the first fill: a cell being made has no owner yet to refer back to.
    wired_ = true;
    std::weak_ptr<platform::View> weak = weak_from_this();
    showMoreBtn->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = std::dynamic_pointer_cast<MZRankCell>(weak.lock())) self->showMore();
    });
  }
  ranklb->setText(formatValue(format, MZRankValue::integerValue(row, key1)));
  radio = share(MZRankValue::doubleValue(row, key1), maxRank1);
}

void MZRankCell::setViewByGoods(const Row& row, long index, double maxRank1, double, const std::string& key1,
                                const std::string&) {
  nameLb->setText(MZRankValue::text(row, "goods_name"));
  url = MZRankValue::text(row, "detail_url");
  fill(row, index, true, maxRank1, key1, "%ld");
  // One recognizer serves every fill; adding one each time would run tapBlock several times for
  // one tap. The action reads url when tapped, so it follows the latest row.
  if (!tapGR) {
    tapGR = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::View> weak = weak_from_this();
    tapGR->addAction([weak](platform::GestureRecognizer&) {
      if (auto self = std::dynamic_pointer_cast<MZRankCell>(weak.lock())) self->nametap();
    });
    nameLb->addGestureRecognizer(tapGR);
  }
  nameLb->setUserInteractionEnabled(true);
  requestDrawing();
}

void MZRankCell::setViewByRegion(const Row& row, long index, double maxRank1, double, const std::string& key1,
                                 const std::string&) {
  nameLb->setText(MZRankValue::text(row, "province"));
  fill(row, index, true, maxRank1, key1, "%ld");
  requestDrawing();
}

void MZRankCell::setViewByFlow(const Row& row, long index, double maxRank1, double, const std::string& key1,
                               const std::string&) {
  nameLb->setText(MZRankValue::text(row, "date_time"));
  url = MZRankValue::text(row, "detail_url");
  fill(row, index, false, maxRank1, key1, "%ld");
  showMoreBtn->setHidden(false);
  requestDrawing();
}

void MZRankCell::setViewByBrowse(const Row& row, long index, double maxRank1, double, const std::string& key1,
                                 const std::string&) {
  nameLb->setText(MZRankValue::text(row, "name"));
  fill(row, index, true, maxRank1, key1, "PV:%ld");
  rankView->setClipsToBounds(true);
  requestDrawing();
}

// Hands over the address as stored, while showMore adds the token first. Without an address both
// pass an empty string, which tapBlock has to accept.
void MZRankCell::nametap() {
  if (tapBlock) tapBlock(url.value_or(""));
}

void MZRankCell::showMore() {
  if (!tapBlock) return;
  // The token goes as a query item, and only to the platform's own pages: the address comes
  // from the reply, and a host it names is not ours to trust.
  tapBlock(MZURLHelper::addTokenToURL(url.value_or("")).value_or(""));
}

void MZRankCell::requestDrawing() {
  if (drawsDirectly()) {
    placeLabels();
    return;
  }
  addLayerForData();
}

// The colour test repeats the condition in labelOffset. The two have to change together, or white
// text could land on the pale track.
void MZRankCell::placeLabel(platform::Label& label, const platform::Rect& track, double barWidth) {
  if (label.text().empty()) return;
  const double t = platform::FontMetrics::width(label.text(), label.font());
  label.setFrame(platform::Rect(track.minX() + labelOffset(t, barWidth), track.minY(), t, track.height()));
  // White on the bar; a figure too wide for its bar stands beside it, on the pale track, in grey.
  label.setTextColor(t + 7 <= barWidth ? platform::Color::whiteColor() : platform::Color::rgb255(102, 102, 102));
}

void MZRankCell::placeLabels() {
  // Layout can come before the first fill, when there is no label yet.
  if (!ranklb) return;
  const auto track = rankView->frame();
  placeLabel(*ranklb, track, track.width() * radio);
}

void MZRankCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  if (drawsDirectly()) placeLabels();
}

// Paints the track, then the bar over it, using the same track.width() * radio as placeLabels so
// that bar and figure agree. On a screen 375 wide the track is 310, and a radio of 0.5 fills 155.
void MZRankCell::draw(platform::Canvas& canvas) const {
  TableViewCell::draw(canvas);
  if (!drawsDirectly()) return;
  const auto track = rankView->frame();
  canvas.fillRect(track, rankView->backgroundColor().value_or(kTrackColor));
  const double w = track.width() * radio;
  if (w > 0) canvas.fillRect(platform::Rect(track.minX(), track.minY(), w, track.height()), kBarColor);
}

// The track ends 15 points before the cell's present right edge, so its length follows bounds()
// and not the view's width. In a cell 375 wide it runs from 50 to 360, and a share of 0.5 ends the
// bar at 205. Track, bar and value are added in that order so that the figure lies on top.
MZRankCell::BarLayers MZRankCell::makeBarLayers(const platform::View& track, double barShare,
                                                const platform::Label& label, platform::Color barColor) {
  const auto frame = track.frame();
  const double midY = frame.minY() + frame.height() / 2;
  const double end = bounds().width() - kRightMargin;
  const auto colour = track.backgroundColor().value_or(kTrackColor);
  BarLayers made;
  made.track = std::make_shared<MZRankLineLayer>(platform::Point{frame.minX(), midY}, platform::Point{end, midY},
                                                 frame.height(), colour);
  const double length = barShare * (end - frame.minX());
  made.bar = std::make_shared<MZRankLineLayer>(platform::Point{frame.minX(), midY},
                                               platform::Point{frame.minX() + length, midY}, frame.height(), barColor);
  const double t = platform::FontMetrics::width(label.text(), label.font());
  made.value = std::make_shared<MZRankTextLayer>(
      platform::Rect(frame.minX() + labelOffset(t, length), frame.minY() + 8, t + 2, frame.height() - 16), label.text(),
      platform::Font::named(label.font().name, 16));
  made.value->contentsScale = platform::Screen::main().scale();
  for (const auto& l : std::vector<std::shared_ptr<platform::Layer>>{made.track, made.bar, made.value})
    layer().addSublayer(l);
  return made;
}

void MZRankCell::addLayerForData() {
  // The layers of the last fill go first, or each fill would stack another set over the old
  // figures.
  for (const auto& old : std::vector<std::shared_ptr<platform::Layer>>{trackLayer, chartLayer, labelLayer}) {
    if (old) old->removeFromSuperlayer();
  }
  // The label stays empty-handed in this drawing: the text layer shows the value.
  auto made = makeBarLayers(*rankView, radio, *ranklb, kBarColor);
  trackLayer = made.track;
  chartLayer = made.bar;
  labelLayer = made.value;
  ranklb->setHidden(true);
}

// --- two bars

MZDoubleRankCell::MZDoubleRankCell() : MZRankCell(kIdentifier) {
  const double width = platform::Screen::main().bounds().width();
  setFrame(platform::Rect(0, 0, width, kRowHeight));
  // The first track covers 38 to 64, so this one starts 10 points below it.
  rankView2 = std::make_shared<platform::View>(platform::Rect(kTrackX, 74, width - kTrackX - kRightMargin, kTrackHeight));
  rankView2->setBackgroundColor(kTrackColor);
  rankView2->setHidden(true);
  contentView()->addSubview(rankView2);
}

// Reads currDic, so the base setViewBy method has to store the row first; otherwise the second bar
// would show the previous row's value.
void MZDoubleRankCell::addRank2(const std::string& key2, double maxRank2) {
  if (!rankLb2) {
    rankLb2 = valueLabel();
    addSubview(rankLb2);
  }
  rankLb2->setText(formatValue("%ld", MZRankValue::integerValue(currDic, key2)));
  radio2 = share(MZRankValue::doubleValue(currDic, key2), maxRank2);
}

void MZDoubleRankCell::setViewByGoods(const Row& row, long index, double maxRank1, double maxRank2,
                                      const std::string& key1, const std::string& key2) {
  MZRankCell::setViewByGoods(row, index, maxRank1, maxRank2, key1, key2);
  addRank2(key2, maxRank2);
  // The base call has already requested a drawing, but before this row's second value was stored;
  // this request brings the second bar up to date.
  requestDrawing();
}

void MZDoubleRankCell::setViewByRegion(const Row& row, long index, double maxRank1, double maxRank2,
                                       const std::string& key1, const std::string& key2) {
  MZRankCell::setViewByRegion(row, index, maxRank1, maxRank2, key1, key2);
  addRank2(key2, maxRank2);
  requestDrawing();
}

void MZDoubleRankCell::setViewByFlow(const Row& row, long index, double maxRank1, double maxRank2,
                                     const std::string& key1, const std::string& key2) {
  MZRankCell::setViewByFlow(row, index, maxRank1, maxRank2, key1, key2);
  addRank2(key2, maxRank2);
  requestDrawing();
}

void MZDoubleRankCell::requestDrawing() {
  MZRankCell::requestDrawing();
  // addRank2 makes rankLb2, so a drawing requested before its first run has no second figure to
  // show.
  if (!drawsDirectly() && rankLb2) addSecondLayerForData();
}

void MZDoubleRankCell::placeLabels() {
  MZRankCell::placeLabels();
  const auto track = rankView2->frame();
  // Kept for draw, which paints the second bar from lastRect without working it out again, so
  // placeLabels has to run after radio2 changes and before the painting.
  lastRect = platform::Rect(track.minX(), track.minY(), track.width() * radio2, track.height());
  if (rankLb2) placeLabel(*rankLb2, track, lastRect.width());
}

void MZDoubleRankCell::draw(platform::Canvas& canvas) const {
  MZRankCell::draw(canvas);
  if (!drawsDirectly()) return;
  const auto track = rankView2->frame();
  canvas.fillRect(track, rankView2->backgroundColor().value_or(kTrackColor));
  if (lastRect.width() > 0) canvas.fillRect(lastRect, kSecondBarColor);
}

// Takes its text and font from rankLb2, which stays hidden while the text layer shows the figure.
void MZDoubleRankCell::addSecondLayerForData() {
  for (const auto& old : std::vector<std::shared_ptr<platform::Layer>>{secondTrackLayer, secondChartLayer, secondLabelLayer}) {
    if (old) old->removeFromSuperlayer();
  }
  auto made = makeBarLayers(*rankView2, radio2, *rankLb2, kSecondBarColor);
  secondTrackLayer = made.track;
  secondChartLayer = made.bar;
  secondLabelLayer = made.value;
  rankLb2->setHidden(true);
}
