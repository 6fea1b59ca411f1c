/*
 * Boils the visible state of the user interface down to one 64-bit number, so that a caller can
 * compare two numbers to learn whether something changed. The entry point feeds one running digest
 * with the key window, the first responder and the front controller, then walks each window, alert
 * view and action sheet from parent to children. Each view adds its general state first and then
 * what its kind shows. Order matters throughout, and because object addresses are mixed in,
 * results compare only within one run of the program.
 */
#include "platform/ui/ScreenDigest.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KindCast.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::screen {
namespace {

// A mix of the values fed, in order, a word at a time: it runs over every view after each turn of
// an idle loop, and only has to tell that something changed.
class Digest {
 public:
  // Feeds whole 8-byte words, then a zero-padded tail, then the length, which keeps strings apart
  // that differ only in trailing zero bytes. Eleven bytes make three feeds: one word, a tail of
  // three bytes and the number 11.
  void add(std::string_view bytes) {
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + at, 8);
      add(word);
    }
    std::uint64_t tail = 0;
    if (at < bytes.size()) std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    add(tail);
    add(static_cast<std::uint64_t>(bytes.size()));
  }
  // The multiplication carries changes only towards higher bits, so the shift afterwards folds the
  // high bits back into the low ones.
  void add(std::uint64_t v) {
    value_ = (value_ ^ v) * 0x9e3779b97f4a7c15ull;
    value_ ^= value_ >> 29;
  }
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
  // A plain const char* lands here too and feeds its address, not its characters; wrap text in
  // std::string_view to feed the words.
  void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void add(bool b) { add(std::uint64_t{b ? 1u : 0u}); }
  void add(Rect r) {
    add(r.x());
    add(r.y());
    add(r.width());
    add(r.height());
  }
  std::uint64_t value() const { return value_; }

 private:
  // The start must not be zero: from zero, feeding zero leaves zero, and leading zeros would go
  // unnoticed.
  std::uint64_t value_ = 14695981039346656037ull;
};

// The tests are not exclusive: a switch is also a control and feeds both blocks. Enums and counts
// are cast because a plain int or long would be ambiguous between the overloads.
void addKindState(Digest& d, const View& v) {
  if (const auto* control = kindCast<const Control>(&v)) {
    d.add(control->isEnabled());
    d.add(control->isSelected());
    d.add(control->isHighlighted());
    d.add(static_cast<std::uint64_t>(control->actionCount(kAllEvents)));
  }
  if (const auto* toggle = kindCast<const Switch>(&v)) d.add(toggle->isOn());
  if (const auto* picture = kindCast<const ImageView>(&v)) {
    // The picture counts by identity, not by its pixels.
    d.add(picture->image().get());
    d.add(picture->isHighlighted());
    d.add(picture->isAnimating());
  }
  if (const auto* cell = kindCast<const TableViewCell>(&v)) {
    d.add(static_cast<std::uint64_t>(cell->accessoryType()));
    d.add(cell->isSelected());
    d.add(cell->isHighlighted());
  }
  if (const auto* wheel = kindCast<const DatePicker>(&v)) {
    d.add(static_cast<std::uint64_t>(wheel->date() ? wheel->date()->time_since_epoch().count() : -1));
  }
  if (const auto* picker = kindCast<const PickerView>(&v)) {
    for (long c = 0; c < picker->numberOfComponents(); ++c) {
      const long row = picker->selectedRow(c);
      d.add(static_cast<std::uint64_t>(row));
      d.add(static_cast<std::uint64_t>(picker->numberOfRows(c)));
      d.add(std::string_view(picker->titleForRow(row, c).value_or("")));
    }
  }
}

void addView(Digest& d, const View& v) {
  d.add(&v);
  d.add(typeid(v).name());
  d.add(v.frame());
  d.add(v.bounds().x());
  d.add(v.bounds().y());
  d.add(v.isHidden());
  d.add(v.alpha());
  d.add(v.isUserInteractionEnabled());
  d.add(v.isAccessibilitySelected());
  const auto background = v.backgroundColor();
  // Feeding the presence first keeps a view without a colour apart from one that has one.
  d.add(background.has_value());
  if (background) {
    d.add(background->red);
    d.add(background->green);
    d.add(background->blue);
    d.add(background->alpha);
  }
  d.add(std::string_view(v.displayedText()));
  // What extensions keep beside a view (a reader's name for it, a greyed-out mark).
  for (const auto& [key, value] : v.attachments()) {
    d.add(std::string_view(key));
    // A value of another type than std::string adds only its key.
    if (const auto* text = std::any_cast<std::string>(&value)) d.add(std::string_view(*text));
  }
  for (const auto& gesture : v.gestureRecognizers()) d.add(gesture.get());
  addKindState(d, v);
  // The child count pins down the shape of the tree, so a view that moves from child to sibling
  // changes the digest even where the walk meets the same views in the same order.
  d.add(static_cast<std::uint64_t>(v.subviews().size()));
  for (const auto& s : v.subviews()) addView(d, *s);
}

}  // namespace

std::uint64_t screenDigest() {
  Digest d;
  auto& application = Application::shared();
  d.add(application.keyWindow().get());
  d.add(application.firstResponder().get());
  if (auto front = topViewController()) {
    d.add(front.get());
    d.add(std::string_view(front->title()));
  }
  for (const auto& window : application.windows()) addView(d, *window);
  // Alert views and action sheets are shown beside the windows, not in them.
  for (const auto& alert : AlertView::visibleAlertViews()) addView(d, *alert);
  for (const auto& sheet : ActionSheet::visibleActionSheets()) addView(d, *sheet);
  return d.value();
}

}  // namespace platform::screen
