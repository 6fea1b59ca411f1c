#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/SearchBarDelegate.h"

namespace platform {

class SearchDisplayController;

// A search bar's field. Its magnifier glass is its left view, always shown, and the words follow
// the glass: while the field is being edited or holds words, the glass stands kGlassInset inside
// its left edge; while it is idle and empty, glass and placeholder are centred in it together.
// Screens that restyle the field (no border, a layer border of their own) keep both.
class SearchField : public TextField {
 public:
  static constexpr double kGlassSize = 14;
  static constexpr double kGlassInset = 7;
  static constexpr double kGlassGap = 6;  // between the glass and the words

  explicit SearchField(Rect frame = {});
  Rect leftViewRect() const override;
  Rect textRect() const override;
};

// A search field in a bar. Its first subview holds the background (subview 0) and the text
// field (subview 1), then the cancel button when it shows one. Typing goes into textField().
class SearchBar : public View, public TextFieldDelegate {
 public:
  enum class Style { Default, Prominent, Minimal };
  static constexpr const char* kCancelTitle = "Cancel";  // in the bundle's words

  explicit SearchBar(Rect frame = Rect(0, 0, 320, 44)) : View(frame) {}

  std::shared_ptr<TextField> textField();
  std::string text() const { return field_->text(); }
  void setText(std::string t) { field_->setText(std::move(t)); }
  std::string placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string p) { field_->setPlaceholder(std::move(p)); }
  std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
  Style searchBarStyle() const { return style_; }
  void setSearchBarStyle(Style s) { style_ = s; }
  int barStyle() const { return barStyle_; }
  void setBarStyle(int s) { barStyle_ = s; }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  std::shared_ptr<Image> backgroundImage() const { return background_->image(); }
  void setBackgroundImage(std::shared_ptr<Image> i) { background_->setImage(std::move(i)); }
  bool showsCancelButton() const { return showsCancel_; }
  void setShowsCancelButton(bool s, bool animated = false);
  std::shared_ptr<Button> cancelButton() const { return showsCancel_ ? cancel_ : nullptr; }

  // A person's taps on the cancel and search buttons.
  bool tapCancel();
  bool tapSearch() { return textField()->pressReturn(); }

  // The search display controller that works this bar.
  void setSearchController(std::weak_ptr<SearchDisplayController> c) { controller_ = std::move(c); }

  void layoutSubviews() override;

  // Field questions, passed on to the bar's delegate.
  bool textFieldShouldBeginEditing(TextField&) override;
  void textFieldDidBeginEditing(TextField&) override;
  void textFieldDidEndEditing(TextField&) override;
  bool textFieldShouldChangeCharacters(TextField&, TextRange range, const std::string& replacement) override;
  bool textFieldShouldReturn(TextField&) override;

 private:
  void ensureParts();

  std::shared_ptr<View> container_ = std::make_shared<View>();
  std::shared_ptr<ImageView> background_ = std::make_shared<ImageView>();
  std::shared_ptr<TextField> field_ = std::make_shared<SearchField>();
  std::shared_ptr<Button> cancel_ = std::make_shared<Button>(ButtonType::System);
  bool attached_ = false;
  std::weak_ptr<SearchBarDelegate> delegate_;
  std::weak_ptr<SearchDisplayController> controller_;
  Style style_ = Style::Default;
  int barStyle_ = 0;
  std::optional<Color> barTint_;
  bool showsCancel_ = false;
};

}  // namespace platform
