/*
 * Hosts an editing page in a web view and drives it by script. Editing commands become lumo_editor
 * statements; the page answers by trying to load report addresses, which the delegate stops and
 * turns into toolbar, link, image, colour and caret state. HTML set before the page has loaded is
 * kept and pushed when loading finishes, while other early statements are dropped. The toolbar
 * above the keyboard lives in a slot shared by all editors and is rebuilt whenever items are
 * added. Delayed steps and observers hold the editor weakly, so they do not keep it alive.
 */
#include "media/editor/PLRichTextEditor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "media/editor/EditorText.h"
#include "media/editor/PLColorPicker.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UrlEncoding.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"

using platform::Color;
using platform::Rect;

namespace {

// Holds the toolbar of the editor that built one last. The pointer itself is allocated once and
// not deleted; a reset only empties it.
std::shared_ptr<platform::View>& accessorySlot() {
  static std::shared_ptr<platform::View>* slot = [] {
    auto* made = new std::shared_ptr<platform::View>();
    platform::registerResetHook([made] { made->reset(); });
    return made;
  }();
  return *slot;
}

// A picture that cannot be loaded gives null, not an error.
std::shared_ptr<platform::Image> icon(const std::string& name) {
  auto image = platform::ImageCodec::named(name);
  return image ? *image : nullptr;
}

// The identifier is what setEnabledToolbarItems receives, while the label is what tintItems
// compares with the page's reports. activeIcon is read for the bold entry only and is null in the
// others.
struct StandardItem {
  const char* identifier;
  const char* label;
  const char* icon;
  const char* activeIcon;
  const char* spoken;  // what the phone's reader says for the picture button
};

// Bold must stay first, because tintItems takes both of its pictures from entry 0.
constexpr StandardItem kStandardItems[] = {
    {PLRichTextEditor::kBoldItem, "bold", "BrummelEditor.bundle/icon_tab_font.png",
     "BrummelEditor.bundle/icon_tab_font_choose.png", "加粗"},
    {PLRichTextEditor::kTextColorItem, "textColor", "BrummelEditor.bundle/icon_tab_palette.png", nullptr, "文字颜色"},
    {PLRichTextEditor::kInsertImageItem, "image", "BrummelEditor.bundle/icon_tab_pic.png", nullptr, "插入图片"},
};

// The page holds the keyboard while it has the caret, as a text input would.
class EditorPageView : public platform::WebView {
 public:
  using platform::WebView::WebView;
  bool canBecomeFirstResponder() const override { return true; }
  bool usesKeyboard() const override { return true; }
};

const StandardItem* standardItem(const std::string& identifier) {
  for (const auto& item : kStandardItems) {
    if (identifier == item.identifier) return &item;
  }
  return nullptr;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty search text would be found at every position and the loop would not end.
  if (from.empty()) return text;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// substr shortens its length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

// ---------------------------------------------------------------- set-up and life cycle

std::shared_ptr<PLRichTextEditor> PLRichTextEditor::initWithFrame(Rect frame) {
  // The delegate and the weak pointers below need a shared_ptr that already owns the editor, so
  // the wiring is done here and not in the constructor.
  std::shared_ptr<PLRichTextEditor> editor(new PLRichTextEditor(frame));
  std::shared_ptr<platform::WebView> web = std::make_shared<EditorPageView>(editor->bounds());
  web->setDelegate(std::static_pointer_cast<platform::WebViewDelegate>(editor));
  web->setRunsPageScripts(true);
  web->setBackgroundColor(Color::whiteColor());
  web->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight | kFlexibleTopMargin | kFlexibleBottomMargin);
  web->scrollView()->setBounces(false);
  editor->editorView_ = web;
  editor->addSubview(web);
  std::weak_ptr<PLRichTextEditor> weak = editor;
  // The returned id is kept because end() needs it to remove the observer.
  editor->contentSizeObserver_ =
      web->scrollView()->addObserver([weak](platform::ScrollView&, platform::ScrollView::Property property) {
        if (property != platform::ScrollView::Property::ContentSize) return;
        if (auto self = weak.lock()) self->contentSizeChanged();
      });
  return editor;
}

// The editor ends when its screen lets it go, whether or not a host closed it first. The page
// goes with the web view, so only its loading is stopped.
PLRichTextEditor::~PLRichTextEditor() {
  // No shared_ptr owns the editor any more at this point, so nothing in end() may call weakSelf():
  // shared_from_this would throw.
  if (!closed_ && editorView_) end(false);
}

std::weak_ptr<PLRichTextEditor> PLRichTextEditor::weakSelf() {
  return std::static_pointer_cast<PLRichTextEditor>(shared_from_this());
}

// Runs the step on the main run loop after the delay, 0.01 seconds being 10000 microseconds. If
// the editor is gone by then the step is dropped; otherwise the locked pointer keeps the editor
// alive until the step returns.
void PLRichTextEditor::later(double seconds, std::function<void(PLRichTextEditor&)> step) {
  auto weak = weakSelf();
  platform::RunLoop::main().schedule(std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6)),
                                     [weak, step = std::move(step)] {
                                       if (auto self = weak.lock()) step(*self);
                                     });
}

void PLRichTextEditor::setupHTMLEditor() {
  // The page is loaded once, however often the editor changes its superview, and not at all after
  // close().
  if (resourcesLoaded_ || closed_) return;
  editorView_->loadBundleFile(kPageFile);
  resourcesLoaded_ = true;
}

void PLRichTextEditor::didMoveToSuperview() { setupHTMLEditor(); }

// Keyboard notices are followed only while the editor has a superview. A move from one superview
// to another starts again, and the new observer takes the place of the old one in
// keyboardObserver_.
void PLRichTextEditor::willMoveToSuperview(platform::View* newSuperview) {
  if (newSuperview) {
    startObservingKeyboardNotifications();
  } else {
    stopObservingKeyboardNotifications();
  }
}

void PLRichTextEditor::close() {
  if (closed_) return;
  // Set before end(), which loads an empty page: webViewDidFinishLoad must ignore that load and
  // not take it for the editing page.
  closed_ = true;
  end(true);
}

void PLRichTextEditor::end(bool emptyPage) {
  imagePicker_.reset();
  // The keyboard bar goes with its editor; a newer editor's bar stays where it is.
  if (auto& bar = accessorySlot(); bar && bar == toolbarHolder_) bar.reset();
  if (toolbarHolder_) toolbarHolder_->removeFromSuperview();
  // Removed before the empty page is loaded, so the size change this causes does not come back to
  // contentSizeChanged.
  if (contentSizeObserver_) editorView_->scrollView()->removeObserver(contentSizeObserver_);
  contentSizeObserver_ = 0;
  stopObservingKeyboardNotifications();
  if (emptyPage) editorView_->loadHTMLString("");
  editorView_->stopLoading();
}

bool PLRichTextEditor::webViewShouldStartLoadWithRequest(platform::WebView&, const platform::HttpRequest& request,
                                                         platform::WebViewNavigationType navigationType) {
  // A link in the content is text being edited, never a way out of the page.
  if (navigationType == platform::WebViewNavigationType::LinkClicked) return false;
  // An address holding the prefix is a message. What remains once the prefix is removed is the
  // list, separated by semicolons, that updateToolBarWithButtonName takes apart.
  if (request.url.find(kReportPrefix) != std::string::npos) {
    updateToolBarWithButtonName(replaceAll(request.url, kReportPrefix, ""));
    // Reports are read, never loaded: the page stays.
    return false;
  }
  return true;
}

void PLRichTextEditor::webViewDidFinishLoad(platform::WebView&) {
  if (closed_) return;
  if (!internalHTML_) internalHTML_ = std::string();
  // The first finished load pushes the kept HTML, and then the flag lets the other statements
  // through. A later finish does not push again, so text edited in the meantime is not
  // overwritten.
  if (!editorLoaded_) updateHTML();
  editorLoaded_ = true;
  // Honours a showKeyboard() call that came before the page was ready.
  if (shouldShowKeyboard_) later(kFocusDelay, [](PLRichTextEditor& self) { self.focusTextEditor(); });
}

// ---------------------------------------------------------------- statements

std::string PLRichTextEditor::run(const std::string& statement) {
  // Until the page has loaded, a statement other than setHTML is not evaluated and gives an empty
  // string. Statements are not queued, so the placeholder and the heights, for example, have to be
  // set after the load.
  if (!editorLoaded_ && statement.rfind("lumo_editor.setHTML(", 0) != 0) return {};
  return editorView_->stringByEvaluatingJavaScriptFromString(statement);
}

// Escapes text for use between double quotes in a script; the caller adds the quotes. Single
// quotes are left as they are, so the result does not fit a string in single quotes. Backslashes
// are doubled in the same pass, so the ones added here are not escaped a second time.
std::string PLRichTextEditor::javaScriptString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line inside a script's string.
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Passes the second and third byte of the character; the loop's own step passes the first.
      i += 2;
    } else {
      // Other bytes from 0x80 up are copied unchanged, which keeps UTF-8 sequences whole.
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Only curly double quotes become entities. Straight ones are escaped with a backslash by
// javaScriptString and reach the page as they were.
std::string PLRichTextEditor::removeQuotesFromHTML(std::string_view html) {
  std::string text(html);
  text = replaceAll(std::move(text), "\u201C", "&quot;");
  text = replaceAll(std::move(text), "\u201D", "&quot;");
  return javaScriptString(text);
}

// Matches the exact lower-case tags without attributes; text already in the closed form is left
// alone.
std::string PLRichTextEditor::tidyHTML(std::string html) {
  html = replaceAll(std::move(html), "<br>", "<br />");
  return replaceAll(std::move(html), "<hr>", "<hr />");
}

std::string PLRichTextEditor::hexStringFromColor(Color colour) {
  const auto component = [](double value) {
    // The product is cut, not rounded: 0.5 gives 127.5 and so 127, or 7f, while 1.0 gives 255, or
    // ff.
    return static_cast<int>(static_cast<float>(value) * 255.0f) & 0xff;
  };
  // Room for the hash, six digits and the terminator. The masks above keep the number within six
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x",
                (component(colour.red) << 16) | (component(colour.green) << 8) | component(colour.blue));
  return text;
}

void PLRichTextEditor::setHTML(std::optional<std::string> html) {
  internalHTML_ = std::move(html);
  // Before the load the value just waits in internalHTML_ for webViewDidFinishLoad.
  if (editorLoaded_) updateHTML();
}

void PLRichTextEditor::updateHTML() {
  // Sends the kept value and not what the page holds, so changes typed since are replaced. A
  // missing value is sent as an empty string.
  editorView_->stringByEvaluatingJavaScriptFromString("lumo_editor.setHTML(\"" +
                                                      removeQuotesFromHTML(internalHTML_.value_or("")) + "\");");
}

std::string PLRichTextEditor::getHTML() {
  std::string html = run("lumo_editor.getHTML();");
  // The text is escaped because it goes back to the page inside a script string: class="a" becomes
  // class=\"a\" and is read there as class="a" again. The tags that tidyHTML looks for hold no
  // escaped characters, so it still finds them after the escaping.
  html = tidyHTML(removeQuotesFromHTML(html));
  if (formatHTML_) return run("style_html(\"" + html + "\");");
  // Without the formatter the page's string reading is skipped: undo the escapes here.
  return run("\"" + html + "\"");
}

void PLRichTextEditor::insertHTML(const std::string& html) {
  run("lumo_editor.insertHTML(\"" + removeQuotesFromHTML(html) + "\");");
}

std::string PLRichTextEditor::getText() { return run("lumo_editor.getText();"); }

void PLRichTextEditor::focusTextEditor() {
  run("lumo_editor.focusEditor();");
  // Before the load run() has done nothing, so the view does not take the keyboard either.
  if (editorLoaded_) editorView_->becomeFirstResponder();
}

void PLRichTextEditor::blurTextEditor() {
  run("lumo_editor.blurEditor();");
  editorView_->resignFirstResponder();
}

void PLRichTextEditor::showKeyboard() {
  if (editorLoaded_) {
    focusTextEditor();
  } else {
    // Only remembered here; webViewDidFinishLoad acts on it after kFocusDelay.
    shouldShowKeyboard_ = true;
  }
}

void PLRichTextEditor::dismissKeyboard() { endEditing(true); }

void PLRichTextEditor::setPlaceholderText(const std::string& text) {
  run("lumo_editor.setPlaceholder(\"" + javaScriptString(text) + "\");");
}

void PLRichTextEditor::setFooterHeight(float height) {
  char text[64];
  // A height of 50 is sent as the quoted text "50.000000", whereas setContentHeight assigns a bare
  // number.
  std::snprintf(text, sizeof text, "lumo_editor.setFooterHeight(\"%f\");", static_cast<double>(height));
  run(text);
}

void PLRichTextEditor::setContentHeight(float height) {
  char text[64];
  std::snprintf(text, sizeof text, "lumo_editor.contentHeight = %f;", static_cast<double>(height));
  run(text);
}

// This and the one-line commands that follow leave the load check to run(), so calling them too
// early does nothing.
void PLRichTextEditor::removeFormat() { run("lumo_editor.removeFormating();"); }
void PLRichTextEditor::alignLeft() { run("lumo_editor.setJustifyLeft();"); }
void PLRichTextEditor::alignCenter() { run("lumo_editor.setJustifyCenter();"); }
void PLRichTextEditor::alignRight() { run("lumo_editor.setJustifyRight();"); }
void PLRichTextEditor::alignFull() { run("lumo_editor.setJustifyFull();"); }
void PLRichTextEditor::setBold() { run("lumo_editor.setBold();"); }
void PLRichTextEditor::setTitle() { run("lumo_editor.setTitle();"); }
void PLRichTextEditor::setItalic() { run("lumo_editor.setItalic();"); }
void PLRichTextEditor::setSubscript() { run("lumo_editor.setSubscript();"); }
void PLRichTextEditor::setUnderline() { run("lumo_editor.setUnderline();"); }
void PLRichTextEditor::setSuperscript() { run("lumo_editor.setSuperscript();"); }
void PLRichTextEditor::setStrikethrough() { run("lumo_editor.setStrikeThrough();"); }
void PLRichTextEditor::setUnorderedList() { run("lumo_editor.setUnorderedList();"); }
void PLRichTextEditor::setOrderedList() { run("lumo_editor.setOrderedList();"); }
void PLRichTextEditor::setHR() { run("lumo_editor.setHorizontalRule();"); }
void PLRichTextEditor::setIndent() { run("lumo_editor.setIndent();"); }
void PLRichTextEditor::setOutdent() { run("lumo_editor.setOutdent();"); }

void PLRichTextEditor::heading(int level) {
  // Level 2 sends 'h2'. Levels outside 1 to 6 are ignored, not moved to the nearest one.
  if (level < 1 || level > 6) return;
  run("lumo_editor.setHeading('h" + std::to_string(level) + "');");
}

void PLRichTextEditor::paragraph() { run("lumo_editor.setParagraph();"); }
void PLRichTextEditor::undo() { run("lumo_editor.undo();"); }
void PLRichTextEditor::redo() { run("lumo_editor.redo();"); }
// Sends the same statement that textColor() and insertImage() send before they open their pickers.
void PLRichTextEditor::insertLink() { run("lumo_editor.prepareInsert();"); }

void PLRichTextEditor::insertLink(const std::string& url, const std::string& title) {
  // Address and title are escaped one by one, so a quote in either stays part of its own text.
  run("lumo_editor.insertLink(\"" + javaScriptString(url) + "\", \"" + javaScriptString(title) + "\");");
}

void PLRichTextEditor::updateLink(const std::string& url, const std::string& title) {
  run("lumo_editor.updateLink(\"" + javaScriptString(url) + "\", \"" + javaScriptString(title) + "\");");
}

void PLRichTextEditor::removeLink() { run("lumo_editor.unlink();"); }
void PLRichTextEditor::quickLink() { run("lumo_editor.quickLink();"); }
void PLRichTextEditor::bgColor() { run("lumo_editor.prepareInsert();"); }

// Tag 1 colours the text and tag 2 its background; other tags do nothing.
void PLRichTextEditor::setSelectedColor(Color colour, std::int32_t tag) {
  if (tag == 1) {
    run("lumo_editor.setTextColor(\"" + hexStringFromColor(colour) + "\");");
  } else if (tag == 2) {
    run("lumo_editor.setBackgroundColor(\"" + hexStringFromColor(colour) + "\");");
  }
}

void PLRichTextEditor::insertImage(const std::string& url, const std::string& alt) {
  run("lumo_editor.insertImage(\"" + javaScriptString(url) + "\", \"" + javaScriptString(alt) + "\");");
}

void PLRichTextEditor::updateImage(const std::string& url, const std::string& alt) {
  run("lumo_editor.updateImage(\"" + javaScriptString(url) + "\", \"" + javaScriptString(alt) + "\");");
}

// ---------------------------------------------------------------- reports and caret

std::string PLRichTextEditor::stringByDecodingURLFormat(const std::string& text) {
  return editor_text::decodeURLFormat(text);
}

std::optional<Color> PLRichTextEditor::colorFromString(const std::string& text) { return editor_text::colorFromCss(text); }

// Handles the parts of a report from left to right. A part with a known prefix updates its own
// field; any other part counts as a plain state name and clears the four link and image fields. So
// "bold;link:a" keeps the address a, while "link:a;bold" ends without one. An empty report is one
// empty part and clears them too.
void PLRichTextEditor::updateToolBarWithButtonName(const std::string& report) {
  // Without a built toolbar the whole report is ignored, including its caret and link values.
  if (toolbarItems_.empty()) return;
  std::vector<std::string> items;
  bool caretMoved = false;
  std::size_t start = 0;
  const auto number = [](const std::string& value) -> std::optional<double> {
    // Empty text and "undefined" mean no value. Text that is not a number, an infinity and NaN all
    // become 0.
    if (value.empty() || value == "undefined") return std::nullopt;
    char* end = nullptr;
    const double read = std::strtod(value.c_str(), &end);
    return std::isfinite(read) ? read : 0.0;
  };
  // Equality lets an empty report through for one pass; the check at the end of the loop stops it
  // after the last part.
  while (start <= report.size()) {
    auto end = report.find(';', start);
    if (end == std::string::npos) end = report.size();
    const std::string item = report.substr(start, end - start);
    start = end + 1;
    if (startsWith(item, "link-title:")) {
      selectedLinkTitle_ = stringByDecodingURLFormat(replaceAll(item, "link-title:", ""));
      items.push_back(item);
    } else if (startsWith(item, "link:")) {
      selectedLinkURL_ = replaceAll(item, "link:", "");
      items.push_back("link");
    } else if (startsWith(item, "image-alt:")) {
      selectedImageAlt_ = stringByDecodingURLFormat(replaceAll(item, "image-alt:", ""));
      items.push_back(item);
    } else if (startsWith(item, "image:")) {
      selectedImageURL_ = replaceAll(item, "image:", "");
      // The bare word is stored, not the address, because tintItems compares with item labels and
      // the picture button is labelled "image".
      items.push_back("image");
    } else if (startsWith(item, "textColor:")) {
      auto value = platform::percentDecode(replaceAll(item, "textColor:", "")).value_or("");
      std::string lower = value;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      // Text that cannot be decoded or holds fewer than three numbers gives no colour either, and
      // textColor() then opens its picker without a mark.
      cursorTextColor_ = lower == "undefined" ? std::nullopt : colorFromString(value);
      items.push_back(item);
    } else if (startsWith(item, "caretYOffset:")) {
      caretYOffset_ = number(replaceAll(item, "caretYOffset:", ""));
      if (caretYOffset_) caretMoved = true;
      items.push_back(item);
    } else if (startsWith(item, "lineHeight:")) {
      lineHeight_ = number(replaceAll(item, "lineHeight:", ""));
      items.push_back(item);
    } else {
      selectedImageURL_.reset();
      selectedImageAlt_.reset();
      selectedLinkURL_.reset();
      selectedLinkTitle_.reset();
      items.push_back(item);
    }
    if (end == report.size()) break;
  }
  // Stored before tintItems(), which reads this list.
  editorItemsEnabled_ = std::move(items);
  tintItems();
  if (caretMoved) {
    // Measured first, because scrollToCaretAnimated limits its target by the content height.
    refreshVisibleViewportAndContentSize();
    scrollToCaretAnimated(false);
  } else {
    // A report without a caret position drops the old one, so a later keyboard notice does not
    // scroll to an outdated place.
    lineHeight_.reset();
    caretYOffset_.reset();
  }
}

void PLRichTextEditor::refreshVisibleViewportAndContentSize() {
  run("lumo_editor.refreshVisibleViewportSize();");
  const std::string height = run("$(document.body).height();");
  // Reads whole points: "812.5" gives 812, and an empty answer gives 0.
  lastEditorHeight_ = std::strtoll(height.c_str(), nullptr, 10);
  editorView_->scrollView()->setContentSize({frame().width(), static_cast<double>(lastEditorHeight_)});
}

void PLRichTextEditor::contentSizeChanged() {
  auto scroll = editorView_->scrollView();
  // This method is called on content size changes and makes one itself. The comparison ends the
  // circle as soon as the height agrees with the last measured one.
  if (scroll->contentSize().height == static_cast<double>(lastEditorHeight_)) return;
  // Puts the last measured height back at once; the second delayed step measures the page anew, so
  // a real change of its length is picked up there.
  scroll->setContentSize({frame().width(), static_cast<double>(lastEditorHeight_)});
  later(0.001, [](PLRichTextEditor& self) {
    for (const auto& view : self.editorView_->scrollView()->subviews()) view->setNeedsLayout();
  });
  later(0.01, [](PLRichTextEditor& self) { self.refreshVisibleViewportAndContentSize(); });
}

Rect PLRichTextEditor::viewport() {
  auto scroll = editorView_->scrollView();
  const auto insets = scroll->contentInset();
  const auto offset = scroll->contentOffset();
  // The part that is not covered, in content coordinates: a height of 600 with a bottom inset of
  // 250 leaves 350.
  return Rect(offset.x, offset.y, scroll->bounds().width() - insets.left - insets.right,
              scroll->bounds().height() - insets.top - insets.bottom);
}

void PLRichTextEditor::scrollToCaretAnimated(bool animated) {
  if (!caretYOffset_ || !lineHeight_) return;
  const double y = *caretYOffset_;
  const double h = *lineHeight_;
  const Rect visible = viewport();
  // With 0 to 350 visible, a line of 20 at 300 stays put, while one at 340 ends at 360 and has to
  // be scrolled.
  if (y >= visible.minY() && y + h <= visible.maxY()) return;
  auto scroll = editorView_->scrollView();
  const double line = std::max(h, 30.0);
  // Keeps the strip inside the content: for a height of 1000 and a caret at 990, a strip of 30
  // starts at 970.
  const double top = std::min(y, scroll->contentSize().height - line);
  scroll->scrollRectToVisible(Rect(0, top, visible.width(), line), animated);
}

void PLRichTextEditor::scrollToCaret() {
  // Only the latest request runs.
  ++caretScrollGeneration_;
  scrollToCaretAnimated(false);
}

// Looks through the views below the given one, at any depth, but not at the view itself, so the
// keyboard observer tests that one separately.
bool PLRichTextEditor::isFirstResponder(const platform::View& view) {
  for (const auto& sub : view.subviews()) {
    if (sub->isFirstResponder() || isFirstResponder(*sub)) return true;
  }
  return false;
}

void PLRichTextEditor::startObservingKeyboardNotifications() {
  auto weak = weakSelf();
  keyboardObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      platform::Keyboard::kDidShowNotification, [weak](const platform::Notification&) {
        auto self = weak.lock();
        // The notice concerns the keyboard as a whole; an editor whose page does not hold it must
        // not scroll.
        if (!self || !(self->editorView_->isFirstResponder() || isFirstResponder(*self->editorView_))) return;
        // Each notice takes a new number, and its delayed step runs only while that number is
        // current. Two notices within kCaretScrollDelay thus cause one scroll, and a direct
        // scrollToCaret() makes the waiting step obsolete.
        const auto generation = ++self->caretScrollGeneration_;
        self->later(kCaretScrollDelay, [generation](PLRichTextEditor& me) {
          if (me.caretScrollGeneration_ == generation) me.scrollToCaret();
        });
      });
}

void PLRichTextEditor::stopObservingKeyboardNotifications() { keyboardObserver_.reset(); }

// ---------------------------------------------------------------- toolbar

std::shared_ptr<platform::View> PLRichTextEditor::sharedInputAccessoryView() { return accessorySlot(); }

// Judged by screen width alone. The answer decides whether initKeyboardToolbar adds the button
// that hides the keyboard.
bool PLRichTextEditor::isIpad() { return platform::Screen::main().bounds().width() >= 768; }

Color PLRichTextEditor::barButtonItemDefaultColor() const { return tint_.value_or(Color::rgb255(0, 122, 255)); }

Color PLRichTextEditor::barButtonItemSelectedDefaultColor() const { return selectedTint_.value_or(Color::black()); }

void PLRichTextEditor::setEnabledToolbarItems(std::vector<std::string> identifiers) {
  enabledToolbarItems_ = std::move(identifiers);
  // An empty list is stored but builds nothing, so a toolbar that is already there keeps its items
  // until the next rebuild.
  if (enabledToolbarItems_.empty()) return;
  initKeyboardToolbar();
  buildToolbar();
}

void PLRichTextEditor::setToolbarItemTintColor(std::optional<Color> colour) {
  tint_ = colour;
  for (const auto& item : toolbarItems_) item->setTintColor(barButtonItemDefaultColor());
  // Gets the optional itself, without the default blue that the other items fall back to.
  if (keyboardItem_) keyboardItem_->setTintColor(colour);
}

// The button must not be null. It may be added before the toolbar exists: buildToolbar() then
// returns at once, and the stored item appears when the toolbar is built.
void PLRichTextEditor::addCustomToolbarItemWithButton(const std::shared_ptr<platform::Button>& button) {
  button->titleLabel()->setFont(platform::Font::named(kCustomItemFont, kCustomItemFontSize));
  button->setTitleColor(barButtonItemDefaultColor(), platform::kStateNormal);
  button->setTitleColor(barButtonItemSelectedDefaultColor(), platform::kStateHighlighted);
  customBarButtonItems_.push_back(std::make_shared<PLBrummelBarButtonItem>(button));
  buildToolbar();
}

void PLRichTextEditor::addCustomToolbarItem(const std::shared_ptr<platform::BarButtonItem>& item) {
  customItems_.push_back(item);
  buildToolbar();
}

void PLRichTextEditor::enableToolbarItems(bool enable) {
  for (const auto& item : toolbarItems_) {
    auto labelled = std::dynamic_pointer_cast<PLBrummelBarButtonItem>(item);
    // The item labelled "source" keeps its present state whichever way the others are switched.
    if (labelled && labelled->label == "source") continue;
    item->setEnabled(enable);
  }
}

// Makes new buttons on each call, in the order of the identifiers. Unknown identifiers are left
// out, and one listed twice gives two buttons.
std::vector<std::shared_ptr<PLBrummelBarButtonItem>> PLRichTextEditor::itemsForToolbar() {
  std::vector<std::shared_ptr<PLBrummelBarButtonItem>> items;
  auto weak = weakSelf();
  for (const auto& identifier : enabledToolbarItems_) {
    const auto* standard = standardItem(identifier);
    if (!standard) continue;
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, kItemSide, kItemSide));
    button->setImage(icon(standard->icon));
    platform::accessibility::setLabel(*button, standard->spoken);
    const std::string id = identifier;
    // The button holds this action, so a strong pointer to itself would keep it from being freed.
    std::weak_ptr<platform::Button> weakButton = button;
    button->addAction(platform::kTouchUpInside, [weak, id, weakButton](platform::Control&) {
      auto self = weak.lock();
      if (!self) return;
      if (id == kBoldItem) {
        self->setTitle();
      } else if (id == kTextColorItem) {
        self->textColor(weakButton.lock());
      } else {
        self->insertImage();
      }
    });
    auto item = std::make_shared<PLBrummelBarButtonItem>(button);
    item->label = standard->label;
    items.push_back(std::move(item));
  }
  return items;
}

void PLRichTextEditor::initKeyboardToolbar() {
  // The scroll view doubles as the sign that the bar has been built, so repeated calls keep the
  // existing views.
  if (toolBarScroll_) return;
  const double W = platform::Screen::main().bounds().width();
  const bool pad = isIpad();
  // Reads the slot whenever it is asked, so it hands out the toolbar installed last and gives
  // nothing once the slot is empty.
  editorView_->setInputAccessoryViewProvider([] { return accessorySlot(); });
  // On narrower screens a strip of kKeyboardArea stays free at the right for the button that hides
  // the keyboard.
  toolBarScroll_ = std::make_shared<platform::ScrollView>(Rect(0, 0, pad ? W : W - kKeyboardArea, kBarHeight));
  toolBarScroll_->setBackgroundColor(Color::clear());
  toolBarScroll_->setShowsHorizontalScrollIndicator(false);
  toolbar_ = std::make_shared<platform::View>(toolBarScroll_->frame());
  toolbar_->setBackgroundColor(Color::clear());
  toolBarScroll_->addSubview(toolbar_);
  toolBarScroll_->setAutoresizingMask(toolbar_->autoresizingMask());
  auto background = std::make_shared<platform::View>(Rect(0, 0, W, kBarHeight));
  background->setAutoresizingMask(kFlexibleWidth);
  toolbarHolder_ = std::make_shared<platform::View>(Rect(0, 0, W, kBarHeight));
  // The bar of an earlier editor is detached before its place is taken. When that editor ends, it
  // finds another bar in the slot and leaves it there.
  if (auto& old = accessorySlot(); old && old != toolbarHolder_) old->removeFromSuperview();
  accessorySlot() = toolbarHolder_;
  toolbarHolder_->setAutoresizingMask(toolbar_->autoresizingMask());
  toolbarHolder_->addSubview(toolBarScroll_);
  toolbarHolder_->insertSubview(background, 0);
  if (!pad) {
    auto area = std::make_shared<platform::View>(Rect(W - kKeyboardArea, 0, kKeyboardArea, kBarHeight));
    area->setAutoresizingMask(kFlexibleLeftMargin);
    area->setClipsToBounds(true);
    auto bar = std::make_shared<platform::View>(Rect(-7, -1, kKeyboardArea, kBarHeight));
    auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, kItemSide, 30));
    button->setImage(icon(kKeyboardIcon));
    platform::accessibility::setLabel(*button, "收起键盘");
    auto weak = weakSelf();
    button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->dismissKeyboard();
    });
    keyboardItem_ = std::make_shared<PLBrummelBarButtonItem>(button);
    bar->addSubview(button);
    area->addSubview(bar);
    toolbarHolder_->addSubview(area);
  }
  // A page already holding the keyboard shows its new bar at once.
  if (editorView_->isFirstResponder()) platform::Application::shared().reloadInputViews();
}

// Rebuilds the row from nothing: standard items first, then customItems_, then
// customBarButtonItems_, whatever order they were added in.
void PLRichTextEditor::buildToolbar() {
  if (!toolbar_) return;
  std::vector<std::shared_ptr<platform::BarButtonItem>> items;
  for (auto& item : itemsForToolbar()) items.push_back(std::move(item));
  items.insert(items.end(), customItems_.begin(), customItems_.end());
  double width = items.empty() ? 0 : static_cast<double>(items.size()) * kItemSide + 20;
  // The row is at least as wide as the bar. The custom buttons below are added on top of that,
  // each with its own width plus 11, so with them the row becomes wider than the bar and can be
  // scrolled.
  if (toolbarHolder_ && toolbarHolder_->frame().width() > width) width = toolbarHolder_->frame().width();
  for (const auto& item : customBarButtonItems_) {
    items.push_back(item);
    if (auto view = item->customView()) width += view->frame().width() + 11;
  }
  // A copy: each removal shortens the list being read.
  for (auto old = toolbar_->subviews(); const auto& sub : old) sub->removeFromSuperview();
  double x = 10;
  for (const auto& item : items) {
    item->setTintColor(barButtonItemDefaultColor());
    if (auto view = item->customView()) {
      view->setFrame(Rect(x, 0, view->frame().width(), view->frame().height()));
      toolbar_->addSubview(view);
      x += view->frame().width();
    }
  }
  // From here on updateToolBarWithButtonName accepts reports, provided the list is not empty.
  toolbarItems_ = std::move(items);
  // The row begins 10 to the left of the scroll view and its first view at 10 within the row, so
  // that view lands exactly on the left edge.
  toolbar_->setFrame(Rect(-10, 0, width + 10, kBarHeight));
  toolBarScroll_->setContentSize({toolbar_->frame().width(), kBarHeight});
}

void PLRichTextEditor::tintItems() {
  for (const auto& item : toolbarItems_) {
    auto labelled = std::dynamic_pointer_cast<PLBrummelBarButtonItem>(item);
    // An item is active when its label stands in the latest report as a part of its own.
    const bool active = labelled && std::find(editorItemsEnabled_.begin(), editorItemsEnabled_.end(), labelled->label) !=
                                        editorItemsEnabled_.end();
    item->setTintColor(active ? barButtonItemSelectedDefaultColor() : barButtonItemDefaultColor());
    if (labelled && labelled->label == "bold") {
      if (auto button = std::dynamic_pointer_cast<platform::Button>(item->customView())) {
        button->setImage(icon(active ? kStandardItems[0].activeIcon : kStandardItems[0].icon));
      }
    }
  }
}

void PLRichTextEditor::textColor(const std::shared_ptr<platform::Button>& sender) {
  run("lumo_editor.prepareInsert();");
  auto picker = PLColorPicker::initWithColors({Color::rgb255(45, 45, 45), Color::rgb255(219, 40, 40),
                                               Color::rgb255(38, 165, 236), Color::rgb255(28, 183, 46),
                                               Color::rgb255(199, 50, 120), Color::rgb255(252, 168, 42)});
  // Marks the colour last reported at the caret; a colour outside these six, or none, leaves the
  // dots unmarked.
  picker->setSelectedColor(cursorTextColor_);
  auto weak = weakSelf();
  picker->selectionBlock = [weak](std::optional<Color> colour) {
    auto self = weak.lock();
    // The picker calls this however it is closed. A tap beside the dots brings back the colour it
    // was opened with, which is applied again; if there was none, nothing is sent.
    if (!self || !colour) return;
    self->run("lumo_editor.setTextColor(\"" + hexStringFromColor(*colour) + "\");");
    self->later(kCursorColourDelay, [colour](PLRichTextEditor& me) { me.updateCursorTextColor(colour); });
  };
  // The button arrives from a weak pointer and may be gone, in which case the null anchor keeps
  // the picker from opening.
  picker->popFromView(sender ? std::static_pointer_cast<platform::View>(sender->imageView()) : nullptr);
}

// ---------------------------------------------------------------- pictures

void PLRichTextEditor::insertImage() {
  // Sent before the keyboard is dismissed, while the page can still hold the caret.
  run("lumo_editor.prepareInsert();");
  dismissKeyboard();
  auto weak = weakSelf();
  // The member keeps the picker alive beyond this call. A further call replaces it, and end() lets
  // it go.
  imagePicker_ = PLBrummelImagePicker::initWithViewController(viewController_.lock(),
                                                              [weak](const std::vector<std::string>& files) {
                                                                if (auto self = weak.lock()) self->insertImages(files);
                                                              });
  if (!imagePicker_) return;
  // Limits and the progress block are set before the sheet opens, so they are in place for
  // whatever is picked from it.
  imagePicker_->setMaxPickNum(maxImagePickNumOnce_);
  imagePicker_->maxImageSize = maxImageSize_;
  imagePicker_->setImageProcessingIndicatorBlock(imageProcessingIndicatorBlock_);
  imagePicker_->showActionSheet();
}

void PLRichTextEditor::insertImages(const std::vector<std::string>& urls) {
  if (urls.empty()) return;
  std::string joined;
  for (const auto& url : urls) {
    // The separator goes before every address but the first: a and b are sent as "a;b" in a single
    // statement.
    if (!joined.empty()) joined += ';';
    joined += url;
  }
  run("lumo_editor.insertImages(\"" + javaScriptString(joined) + "\");");
}

std::vector<std::string> PLRichTextEditor::imageURLStringsInHtml(const std::string& html) {
  return editor_text::pictureAddresses(html);
}

std::vector<std::string> PLRichTextEditor::localImageURLStringsInHtml(const std::string& html) {
  std::vector<std::string> local;
  for (auto& url : imageURLStringsInHtml(html)) {
    // Finds the scheme anywhere in the address. The string can be moved out because the list
    // belongs to this loop alone.
    if (url.find("file:///") != std::string::npos) local.push_back(std::move(url));
  }
  return local;
}

void PLRichTextEditor::clearAllImageCaches() { PLBrummelImagePicker::clearAllCaches(); }
