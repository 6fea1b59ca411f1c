#include "platform/ui/ScreenPicture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawRecorder.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertBox.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace platform::screen {
namespace {

// An alert or action sheet drawn as an alert controller draws its own: a dimmed window, a box
// with the title and message, what the screen laid in it, then its buttons.
struct Box {
  std::string title, message;
  const View* content;  // the alert or sheet, whose subviews the screen laid
  std::vector<std::string> buttons;
  bool sheet;
  long cancel = -1;  // a sheet's cancel button, which lies apart
  long destructive = -1;  // a sheet's destructive button, whose words are red
  std::vector<std::shared_ptr<TextField>> fields;  // an alert view's text fields, under its words
};

// A box laid out in the window: its panel (words and buttons), where it lies, and where what the
// screen laid in it starts within it.
struct LaidBox {
  std::shared_ptr<View> panel;  // null when it holds nothing
  Rect frame;
  double contentTop;
  std::shared_ptr<View> cancelPanel;  // a sheet's cancel button in its box of its own, else null
  std::vector<Rect> fieldFrames;      // where each text field lies within the box
};

constexpr double kFieldGap = 8;

LaidBox layBox(const Rect& screen, const Box& box) {
  const double w = alertBoxWidth(screen, box.sheet);
  const auto made = makeAlertBox(w, box.title, box.message, box.sheet);
  auto panel = made.view;
  double y = made.bottom;
  // The text fields, one under another below the words, across the box less its margins.
  std::vector<Rect> fieldFrames;
  for (const auto& f : box.fields) {
    const double fw = std::min(f->bounds().width(), w - 30);
    fieldFrames.push_back(Rect((w - fw) * 0.5, y, fw, f->bounds().height()));
    y += f->bounds().height() + kFieldGap;
  }
  // What the screen laid in it keeps its place, below the words.
  const double contentTop = y;
  double contentBottom = y;
  bool content = !box.fields.empty();
  for (const auto& s : box.content->subviews()) {
    if (s->isHidden()) continue;
    content = true;
    contentBottom = std::max(contentBottom, contentTop + s->frame().maxY());
  }
  const auto laid = layAlertButtons(w, contentBottom + 12, box.buttons, box.sheet, box.sheet ? box.cancel : -1);
  // As the alert controller draws its destructive action.
  if (box.destructive >= 0 && box.destructive < static_cast<long>(laid.buttons.size())) {
    laid.buttons[static_cast<std::size_t>(box.destructive)]->setTitleColor(Color::systemRed());
  }
  for (const auto& p : laid.parts) panel->addSubview(p);
  for (const auto& b : laid.buttons) b->layoutIfNeeded();
  const auto place = placeAlertBox(screen, w, laid.bottom, box.sheet, laid.cancelBox != nullptr);
  if (laid.cancelBox) laid.cancelBox->setFrame(place.cancelBox);
  // A sheet of a cancel button alone shows no empty box above it.
  if (panel->subviews().empty() && !content) panel = nullptr;
  if (panel) {
    panel->setFrame(place.box);
    panel->layoutIfNeeded();
  }
  return {panel, place.box, contentTop, laid.cancelBox, std::move(fieldFrames)};
}

// Oldest first, as the newest lies in front: alert views, then action sheets, as a button press
// finds the one in front.
std::vector<Box> shownBoxes() {
  std::vector<Box> boxes;
  for (const auto& a : AlertView::visibleAlertViews()) {
    boxes.push_back({a->title(), a->message(), a.get(), a->displayedButtonTitles(), false});
    for (long i = 0; auto f = a->textFieldAtIndex(i); ++i) boxes.back().fields.push_back(f);
  }
  for (const auto& s : ActionSheet::visibleActionSheets()) {
    boxes.push_back({s->title(), "", s.get(), s->buttonTitles(), true, s->cancelButtonIndex(), s->destructiveButtonIndex()});
  }
  return boxes;
}

void drawBox(Canvas& canvas, const Rect& screen, const Box& box) {
  canvas.fillRect(screen, Color::white(0, 0.4));
  const auto laid = layBox(screen, box);
  canvas.save();
  canvas.translate(laid.frame.x(), laid.frame.y());
  if (laid.panel) laid.panel->renderInto(canvas);
  if (laid.cancelPanel) {
    canvas.save();
    canvas.translate(0, laid.cancelPanel->frame().y() - laid.frame.y());
    laid.cancelPanel->renderInto(canvas);
    canvas.restore();
  }
  // Each field as the system draws one in an alert: a white box with a thin grey border, its words in it.
  for (std::size_t i = 0; i < box.fields.size(); ++i) {
    const Rect& at = laid.fieldFrames[i];
    canvas.fillRect(at, Color::whiteColor());
    canvas.strokeRoundedRect(at, 0, 0.5, Color::rgb255(199, 199, 204));
    canvas.save();
    canvas.translate(at.x() - box.fields[i]->bounds().x(), at.y() - box.fields[i]->bounds().y());
    box.fields[i]->renderInto(canvas);
    canvas.restore();
  }
  canvas.translate(0, laid.contentTop);
  for (const auto& s : box.content->subviews()) {
    canvas.save();
    canvas.translate(s->frame().x() - s->bounds().x(), s->frame().y() - s->bounds().y());
    s->renderInto(canvas);
    canvas.restore();
  }
  canvas.restore();
}

// Keeps what a canvas tells of its drawing, by the view drawing it.
class Recorder : public DrawRecorder {
 public:
  explicit Recorder(Drawing& drawing) : drawing_(drawing) {}

  void enter(const void* owner, const Rect& area, bool clips) override {
    const auto* view = static_cast<const View*>(owner);
    // What of it shows inside the boxes around it that clip.
    const Rect shown = clips_.empty() ? area : area.intersection(clips_.back());
    stack_.push_back(view);
    entered_.push_back(clips);
    if (clips) clips_.push_back(shown);
    const auto begin = static_cast<std::uint32_t>(drawing_.paints.size());
    drawing_.views[view] = {shown, begin, begin};
  }
  void leave(const void* owner) override {
    drawing_.views[static_cast<const View*>(owner)].end = static_cast<std::uint32_t>(drawing_.paints.size());
    if (!stack_.empty()) stack_.pop_back();
    if (!entered_.empty()) {
      if (entered_.back() && !clips_.empty()) clips_.pop_back();
      entered_.pop_back();
    }
  }
  void painted(const Rect& area, double alpha, const Image* picture) override {
    if (area.isEmpty()) return;
    drawing_.paints.push_back({current(), area, alpha, picture != nullptr, picture ? picture->name() : std::string()});
  }
  void text(std::string_view text) override {
    drawing_.texts.push_back({current(), std::string(text), {}, static_cast<std::uint32_t>(drawing_.paints.size())});
  }
  void glyph(const DrawRecorder::Glyph& g) override {
    if (!drawing_.texts.empty()) drawing_.texts.back().glyphs.push_back({g.middle, g.beside, g.box, g.under, g.drawn, g.underBox});
  }

 private:
  const View* current() const { return stack_.empty() ? nullptr : stack_.back(); }
  Drawing& drawing_;
  std::vector<const View*> stack_;
  std::vector<bool> entered_;  // whether each view entered clips what it holds
  std::vector<Rect> clips_;
};

}  // namespace

Color Drawing::at(Point point) const {
  if (!image) return Color::clear();
  const double s = image->scale();
  const int x = static_cast<int>(std::floor(point.x * s)), y = static_cast<int>(std::floor(point.y * s));
  if (x < 0 || y < 0 || x >= image->pixelWidth() || y >= image->pixelHeight()) return Color::clear();
  return image->pixel(x, y);
}

Rect Drawing::bounds() const { return image ? Rect(0, 0, image->size().width, image->size().height) : Rect(); }

std::shared_ptr<Image> screenPicture(const Window& window, Drawing* drawing) {
  std::shared_ptr<Image> image;
  std::optional<Recorder> recorder;
  // Ends the recording however the drawing ends.
  struct Recording {
    ~Recording() { setDrawRecorder(nullptr, nullptr); }
  };
  std::optional<Recording> recording;
  std::optional<Canvas> canvas;
  if (drawing) {
    // Drawn as the window draws itself, with every drawing told to the recorder.
    *drawing = Drawing{};
    // One pixel a point: what is compared lies in points, and a character's middle is a whole
    // pixel at any size the screens use.
    const double scale = 1;
    image = std::make_shared<Image>(Image::pixelsFor(window.frame().width(), scale), Image::pixelsFor(window.frame().height(), scale), scale);
    recorder.emplace(*drawing);
    setDrawRecorder(image.get(), &*recorder);
    recording.emplace();
    canvas.emplace(*image);
    canvas->save();
    canvas->translate(-window.bounds().x(), -window.bounds().y());
    window.renderInto(*canvas);
    canvas->restore();
    drawing->image = image;
  } else {
    image = window.renderImage();
  }
  const auto boxes = shownBoxes();
  if (!boxes.empty()) {
    if (!canvas) canvas.emplace(*image);
    const Rect screen = window.bounds();
    for (const auto& box : boxes) drawBox(*canvas, screen, box);
  }
  // The windows shown over this one (the edit menu's) are drawn over all of it, in its coordinates.
  for (const auto& over : Application::shared().windowsOverKeyWindow()) {
    if (over.get() == &window || over->windowLevel() <= window.windowLevel()) continue;
    if (!canvas) canvas.emplace(*image);
    canvas->save();
    canvas->translate(over->frame().x() - window.frame().x() - over->bounds().x(), over->frame().y() - window.frame().y() - over->bounds().y());
    over->renderInto(*canvas);
    canvas->restore();
  }
  return image;
}

std::vector<Rect> alertBoxAreas(const Window& window) {
  std::vector<Rect> out;
  for (const auto& box : shownBoxes()) {
    const auto laid = layBox(window.bounds(), box);
    if (laid.panel) out.push_back(laid.frame);
    if (laid.cancelPanel) out.push_back(laid.cancelPanel->frame());
  }
  return out;
}

}  // namespace platform::screen
