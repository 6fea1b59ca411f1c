#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

// A straight line of the layer drawing: butt caps, so it covers exactly the rectangle of its
// length and width. The screen layer paints a layer in one colour, so the layer's frame is that
// rectangle and its background the stroke colour; the line itself is kept for what reads it.
class MZRankLineLayer : public platform::Layer {
 public:
  MZRankLineLayer(platform::Point from, platform::Point to, double lineWidth, platform::Color stroke);
  platform::Point from, to;
  double lineWidth;
  platform::Color strokeColor;
};

// A value's text in the layer drawing: centred, white, the label's font at 16.
class MZRankTextLayer : public platform::Layer {
 public:
  MZRankTextLayer(platform::Rect frame, std::string text, platform::Font font);
  std::string string;
  platform::Font font;
  platform::Color foregroundColor = platform::Color::whiteColor();
  double contentsScale = 1;
};

// The row of every ranking list: rank number, name, value label and a bar whose length is the
// row's value against the list's largest. The cell draws its tracks and bars itself, over the
// places its track views give (the track views only lend their frames and colours). From system
// version 8 it draws in `draw`; below, with layers remade on every fill.
class MZRankCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "RankCell";
  static constexpr double kRowHeight = 74;
  static inline const platform::Color kBarColor = platform::Color::rgb255(71, 180, 247);

  MZRankCell() : MZRankCell(kIdentifier) {}
  explicit MZRankCell(std::string identifier);

  std::function<void(const std::string& link)> tapBlock;
  nlohmann::json currDic;
  std::shared_ptr<platform::Label> indexLb;
  std::shared_ptr<platform::View> rankView;
  std::shared_ptr<platform::Label> nameLb;
  std::shared_ptr<platform::Button> showMoreBtn;
  double radio = 0;
  std::shared_ptr<platform::Label> ranklb;
  std::shared_ptr<platform::TapGestureRecognizer> tapGR;
  std::optional<std::string> url;
  std::shared_ptr<platform::Layer> trackLayer;
  std::shared_ptr<MZRankLineLayer> chartLayer;
  std::shared_ptr<MZRankTextLayer> labelLayer;

  using Row = nlohmann::json;
  // Name `goods_name`, link `detail_url`; the name runs `tapBlock` with the link.
  virtual void setViewByGoods(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                              const std::string& key2);
  // Name `province`.
  virtual void setViewByRegion(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                               const std::string& key2);
  // Name `date_time`, no rank number, link `detail_url` behind the show-more button.
  virtual void setViewByFlow(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                             const std::string& key2);
  // Name `name`, value "PV:%ld".
  virtual void setViewByBrowse(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                               const std::string& key2);

  void nametap();
  // The row's link with the access token as a query item, only for the platform's own pages.
  void showMore();

  // Where a value label of width `textWidth` starts from the track's x: inside a bar of `barWidth`
  // when it fits with 7 points to spare (ending 5 before the bar's end), else 5 behind the bar.
  static double labelOffset(double textWidth, double barWidth);
  // Whether the cell draws in `draw` (system version 8 and later) or with layers.
  static bool drawsDirectly();

  void layoutSubviews() override;
  void draw(platform::Canvas& canvas) const override;

 protected:
  // Value label text, share, and the drawing of this fill.
  void fill(const Row& row, long index, bool setIndex, double maxRank1, const std::string& key1, const char* format);
  virtual void requestDrawing();
  // Places the value labels against the bars (the direct drawing's geometry).
  virtual void placeLabels();
  void addLayerForData();
  // The three layers of one bar: track, bar and value, added to the cell's layer.
  struct BarLayers {
    std::shared_ptr<platform::Layer> track;
    std::shared_ptr<MZRankLineLayer> bar;
    std::shared_ptr<MZRankTextLayer> value;
  };
  BarLayers makeBarLayers(const platform::View& track, double share, const platform::Label& label,
                          platform::Color barColor);
  static void placeLabel(platform::Label& label, const platform::Rect& track, double barWidth);

 private:
  bool wired_ = false;
};

// The row with a second bar for a second measure (PV and UV, exposure and clicks).
class MZDoubleRankCell : public MZRankCell {
 public:
  static constexpr const char* kIdentifier = "DoubleRankCell";
  static constexpr double kRowHeight = 114;
  static inline const platform::Color kSecondBarColor = platform::Color::rgb255(98, 205, 185);

  MZDoubleRankCell();

  std::shared_ptr<platform::View> rankView2;
  std::shared_ptr<platform::Label> rankLb2;
  double radio2 = 0;
  std::shared_ptr<platform::Layer> secondTrackLayer;
  std::shared_ptr<MZRankLineLayer> secondChartLayer;
  std::shared_ptr<MZRankTextLayer> secondLabelLayer;
  // Where the second bar was last drawn.
  platform::Rect lastRect;

  void setViewByGoods(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                      const std::string& key2) override;
  void setViewByRegion(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                       const std::string& key2) override;
  void setViewByFlow(const Row& row, long index, double maxRank1, double maxRank2, const std::string& key1,
                     const std::string& key2) override;
  void addRank2(const std::string& key2, double maxRank2);

  void draw(platform::Canvas& canvas) const override;

 protected:
  void requestDrawing() override;
  void placeLabels() override;
  void addSecondLayerForData();
};
