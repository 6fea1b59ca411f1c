#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

// An arc around a centre, clockwise when the start angle is below the end angle (radians, 0 at the
// right, growing downwards); closed through the centre it is a pie slice.
struct MZArcPath {
  platform::Point center;
  double startAngle = 0;
  double endAngle = 0;
  double radius = 0;
  bool closed = false;
  friend bool operator==(const MZArcPath&, const MZArcPath&) = default;
};

// The shape the ring shows, with the one key-frame animation of its path that may be running:
// its values are shown in turn over `duration` on the main loop's clock, eased out, and the
// animation goes away when done.
struct MZShapeLayer {
  struct Animation {
    std::vector<MZArcPath> values;
    platform::Duration duration{};
    platform::TimePoint begin;
    std::uint64_t generation = 0;
  };
  MZArcPath path;
  platform::Color strokeColor = platform::Color::clear();
  platform::Color fillColor = platform::Color::clear();
  double lineWidth = 0;
  std::optional<Animation> animation;  // under the key "path"
  // The path on screen at `now`: the animation's value by then, else the path itself.
  MZArcPath presentationPath(platform::TimePoint now) const;
};

// The progress ring of the upload overlay: a track and an arc that runs clockwise from the top to
// the fraction done, each update animated from where the previous one was heading. Style 0 is the
// ring; styles 1 and 2 fill a pie slice (2 also outlines the circle in the arc colour).
class MZUpLoadWidget : public platform::View {
 public:
  explicit MZUpLoadWidget(platform::Rect frame, std::int32_t type = 0);

  void loadUpdateImageView();
  void updateWithTotalBytes(double totalBytes, double downloadedBytes);

  static double destinationAngleForRatio(double ratio);
  std::vector<MZArcPath> keyframePathsWithDuration(double duration, double lastUpdatedAngle, double newAngle,
                                                   double radius, std::int32_t type) const;
  MZArcPath pathWithStartAngle(double startAngle, double endAngle, double radius, std::int32_t type) const;

  void setRadiusPercent(double radiusPercent);
  void setFillColor(platform::Color color);
  void setCoverWidth(double width) { coverWidth_ = width; }
  void setStrokeColor(platform::Color color) { strokeColor_ = color; }
  void setClosedIndicatorBackgroundStrokeColor(platform::Color color) { trackColor_ = color; }
  void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
  void setIndicatorAnimationDuration(double seconds) { setAnimationDuration(seconds); }

  // A picture view inside the ring, inset by the line width, clipped round.
  void setUpLoadImage(const std::shared_ptr<platform::Image>& image);
  // Level in [0, 1] gives a box of (level x 100) - 1 - ((level x 100) mod 2) pixels, any other level
  // 50's; a box below one pixel is an error rather than an unwritten picture.
  static platform::Result<platform::Image> blurryImage(const platform::Image& image, double blurLevel);

  double radiusPercent() const { return radiusPercent_; }
  platform::Color fillColor() const { return fillColor_; }
  platform::Color strokeColor() const { return strokeColor_; }
  platform::Color closedIndicatorBackgroundStrokeColor() const { return trackColor_; }
  const std::vector<MZArcPath>& paths() const { return paths_; }
  std::shared_ptr<MZShapeLayer> coverLayer() const { return animatingLayer_; }
  std::shared_ptr<MZShapeLayer> animatingLayer() const { return animatingLayer_; }
  std::int32_t type() const { return type_; }
  double coverWidth() const { return coverWidth_; }
  const MZArcPath& lastUpdatedPath() const { return lastUpdatedPath_; }
  double lastSourceAngle() const { return lastSourceAngle_; }
  double animationDuration() const { return animationDuration_; }
  // The fraction of the latest update (0 to 1 as the screens feed it).
  double progress() const { return progress_; }

  void draw(platform::Canvas& canvas) const override;

 private:
  void initAttributes();

  double radiusPercent_ = 0.5;
  platform::Color fillColor_ = platform::Color::clear();
  platform::Color strokeColor_ = platform::Color::clear();
  platform::Color trackColor_ = platform::Color::darkGray();
  std::vector<MZArcPath> paths_;
  std::shared_ptr<MZShapeLayer> animatingLayer_;
  std::int32_t type_ = 0;
  double coverWidth_ = 10;
  MZArcPath lastUpdatedPath_;
  double lastSourceAngle_ = 0;
  double animationDuration_ = 0.1;
  double progress_ = 0;
  std::uint64_t generation_ = 0;
  platform::Timer removal_;
};
