#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/PLBrummelImagePicker.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

// A toolbar item that the highlight finds by its label.
class PLBrummelBarButtonItem : public platform::BarButtonItem {
 public:
  using platform::BarButtonItem::BarButtonItem;
  std::string label;
};

// Edits HTML in the editor page ("editor.html" of the bundle) shown in a web view, driving the
// page's `lumo_editor` with statements and reading its "callback://0/" reports; adds the toolbar
// above the keyboard, picture insertion and caret scrolling.
class PLRichTextEditor : public platform::View, public platform::WebViewDelegate {
 public:
  static constexpr const char* kPageFile = "editor.html";
  static constexpr const char* kReportPrefix = "callback://0/";
  static constexpr const char* kBoldItem = "com.brummeleditor.toolbaritem.bold";
  static constexpr const char* kTextColorItem = "com.brummeleditor.toolbaritem.textcolor";
  static constexpr const char* kInsertImageItem = "com.brummeleditor.toolbaritem.insertImage";
  static constexpr const char* kKeyboardIcon = "BrummelEditor.bundle/icon_tab_keyborad.png";
  static constexpr double kItemSide = 45;
  static constexpr double kBarHeight = 44;
  static constexpr double kKeyboardArea = 60;
  static constexpr double kFocusDelay = 0.1;
  static constexpr double kCursorColourDelay = 0.2;
  static constexpr double kCaretScrollDelay = 0.25;
  // The title font of a button added with addCustomToolbarItemWithButton.
  static constexpr const char* kCustomItemFont = "HelveticaNeue-UltraLight";
  static constexpr double kCustomItemFontSize = 28.5;

  static std::shared_ptr<PLRichTextEditor> initWithFrame(platform::Rect frame);
  ~PLRichTextEditor() override;

  // --- the page
  std::shared_ptr<platform::WebView> editorView() const { return editorView_; }
  bool editorLoaded() const { return editorLoaded_; }
  bool resourcesLoaded() const { return resourcesLoaded_; }
  // How many pictures one pick may bring (9 unless set).
  std::size_t maxImagePickNumOnce() const { return maxImagePickNumOnce_; }
  void setMaxImagePickNumOnce(std::size_t most) { maxImagePickNumOnce_ = most; }
  void setupHTMLEditor();
  // Releases the picker and the keyboard bar and empties the page; the editor is done. The editor
  // does the same by itself when its screen lets it go.
  void close();

  // --- HTML in and out
  void setHTML(std::optional<std::string> html);
  void updateHTML();
  std::string getHTML();
  void insertHTML(const std::string& html);
  std::string getText();

  // --- keyboard
  void focusTextEditor();
  void blurTextEditor();
  void showKeyboard();
  void dismissKeyboard();

  // --- commands
  void setPlaceholderText(const std::string& text);
  void setFooterHeight(float height);
  void setContentHeight(float height);
  void removeFormat();
  void alignLeft();
  void alignCenter();
  void alignRight();
  void alignFull();
  void setBold();
  void setTitle();
  void setItalic();
  void setSubscript();
  void setUnderline();
  void setSuperscript();
  void setStrikethrough();
  void setUnorderedList();
  void setOrderedList();
  void setHR();
  void setIndent();
  void setOutdent();
  void heading(int level);  // 1 to 6
  void paragraph();
  void undo();
  void redo();
  void insertLink();
  void insertLink(const std::string& url, const std::string& title);
  void updateLink(const std::string& url, const std::string& title);
  void removeLink();
  void quickLink();
  void bgColor();
  // Tag 1: text colour, 2: background; others send nothing.
  void setSelectedColor(platform::Color colour, std::int32_t tag);
  void insertImage(const std::string& url, const std::string& alt);
  void updateImage(const std::string& url, const std::string& alt);

  // Every text that goes between the double quotes of a statement: backslash first, then double
  // quote, carriage return, line feed, the two line and paragraph separators and other control
  // characters, so the page's string reading gives back exactly the text.
  static std::string javaScriptString(std::string_view text);
  // HTML content for a statement: curly double quotes become "&quot;", then javaScriptString.
  static std::string removeQuotesFromHTML(std::string_view html);
  static std::string tidyHTML(std::string html);
  // "#rrggbb" of the colour's components (each cut to an integer out of 255); alpha ignored.
  static std::string hexStringFromColor(platform::Color colour);

  // --- state reports and caret
  const std::vector<std::string>& editorItemsEnabled() const { return editorItemsEnabled_; }
  const std::optional<std::string>& selectedLinkURL() const { return selectedLinkURL_; }
  const std::optional<std::string>& selectedLinkTitle() const { return selectedLinkTitle_; }
  const std::optional<std::string>& selectedImageURL() const { return selectedImageURL_; }
  const std::optional<std::string>& selectedImageAlt() const { return selectedImageAlt_; }
  std::optional<platform::Color> cursorTextColor() const { return cursorTextColor_; }
  std::optional<double> caretYOffset() const { return caretYOffset_; }
  std::optional<double> lineHeight() const { return lineHeight_; }
  std::int64_t lastEditorHeight() const { return lastEditorHeight_; }
  void updateToolBarWithButtonName(const std::string& report);
  // rgb(r, g, b): the three numbers out of 255, alpha 1; text without three numbers gives nothing.
  static std::optional<platform::Color> colorFromString(const std::string& text);
  static std::string stringByDecodingURLFormat(const std::string& text);
  void refreshVisibleViewportAndContentSize();
  platform::Rect viewport();
  void scrollToCaret();
  void scrollToCaretAnimated(bool animated);
  static bool isFirstResponder(const platform::View& view);

  // --- toolbar
  void setEnabledToolbarItems(std::vector<std::string> identifiers);
  const std::vector<std::string>& enabledToolbarItems() const { return enabledToolbarItems_; }
  void setToolbarItemTintColor(std::optional<platform::Color> colour);
  void setToolbarItemSelectedTintColor(std::optional<platform::Color> colour) { selectedTint_ = colour; }
  void addCustomToolbarItemWithButton(const std::shared_ptr<platform::Button>& button);
  void addCustomToolbarItem(const std::shared_ptr<platform::BarButtonItem>& item);
  void enableToolbarItems(bool enable);
  std::vector<std::shared_ptr<PLBrummelBarButtonItem>> itemsForToolbar();
  platform::Color barButtonItemDefaultColor() const;
  platform::Color barButtonItemSelectedDefaultColor() const;
  static bool isIpad();
  void textColor(const std::shared_ptr<platform::Button>& sender);
  void updateCursorTextColor(std::optional<platform::Color> colour) { cursorTextColor_ = colour; }
  const std::vector<std::shared_ptr<platform::BarButtonItem>>& toolbarItems() const { return toolbarItems_; }
  std::shared_ptr<platform::ScrollView> toolBarScroll() const { return toolBarScroll_; }
  std::shared_ptr<platform::View> toolbar() const { return toolbar_; }
  std::shared_ptr<platform::View> toolbarHolder() const { return toolbarHolder_; }
  std::shared_ptr<PLBrummelBarButtonItem> keyboardItem() const { return keyboardItem_; }
  // The bar shown above the keyboard, shared by every editor of the process.
  static std::shared_ptr<platform::View> sharedInputAccessoryView();

  // --- pictures
  // The screen the picture picker is presented on; without one nothing opens.
  void setViewController(std::weak_ptr<platform::ViewController> screen) { viewController_ = std::move(screen); }
  // The largest picture kept as it is, in bytes; 0 keeps every picture as it is.
  std::size_t maxImageSize() const { return maxImageSize_; }
  void setMaxImageSize(std::size_t bytes) { maxImageSize_ = bytes; }
  // Told when picture processing starts (true) and ends (false).
  void setImageProcessingIndicatorBlock(std::function<void(bool)> block) {
    imageProcessingIndicatorBlock_ = std::move(block);
  }
  std::shared_ptr<PLBrummelImagePicker> imagePicker() const { return imagePicker_; }
  void insertImage();
  void insertImages(const std::vector<std::string>& urls);
  static std::vector<std::string> imageURLStringsInHtml(const std::string& html);
  static std::vector<std::string> localImageURLStringsInHtml(const std::string& html);
  static void clearAllImageCaches();

  // --- web view delegate
  bool webViewShouldStartLoadWithRequest(platform::WebView& webView, const platform::HttpRequest& request,
                                         platform::WebViewNavigationType navigationType) override;
  void webViewDidFinishLoad(platform::WebView& webView) override;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;
  void didMoveToSuperview() override;

 private:
  bool formatHTML_ = true;
  std::size_t maxImagePickNumOnce_ = 9;
  std::weak_ptr<platform::ViewController> viewController_;
  std::size_t maxImageSize_ = 0;
  std::function<void(bool)> imageProcessingIndicatorBlock_;
  explicit PLRichTextEditor(platform::Rect frame) : View(frame) {}
  std::weak_ptr<PLRichTextEditor> weakSelf();
  // The end steps; they need no shared owner, so the destructor runs them too.
  void end(bool emptyPage);
  std::string run(const std::string& statement);
  void later(double seconds, std::function<void(PLRichTextEditor&)> step);
  void startObservingKeyboardNotifications();
  void stopObservingKeyboardNotifications();
  void contentSizeChanged();
  void initKeyboardToolbar();
  void buildToolbar();
  void tintItems();

  std::shared_ptr<platform::WebView> editorView_;
  std::optional<std::string> internalHTML_;
  bool editorLoaded_ = false;
  bool resourcesLoaded_ = false;
  bool shouldShowKeyboard_ = false;
  bool closed_ = false;

  std::vector<std::string> editorItemsEnabled_;
  std::optional<std::string> selectedLinkURL_;
  std::optional<std::string> selectedLinkTitle_;
  std::optional<std::string> selectedImageURL_;
  std::optional<std::string> selectedImageAlt_;
  std::optional<platform::Color> cursorTextColor_;
  std::optional<double> caretYOffset_;
  std::optional<double> lineHeight_;
  std::int64_t lastEditorHeight_ = 0;
  platform::ScrollView::ObserverId contentSizeObserver_ = 0;
  std::optional<platform::ObserverToken> keyboardObserver_;
  std::uint64_t caretScrollGeneration_ = 0;

  std::vector<std::string> enabledToolbarItems_;
  std::optional<platform::Color> tint_;
  std::optional<platform::Color> selectedTint_;
  std::shared_ptr<platform::ScrollView> toolBarScroll_;
  std::shared_ptr<platform::View> toolbar_;
  std::shared_ptr<platform::View> toolbarHolder_;
  std::shared_ptr<PLBrummelBarButtonItem> keyboardItem_;
  std::vector<std::shared_ptr<platform::BarButtonItem>> customBarButtonItems_;
  std::vector<std::shared_ptr<platform::BarButtonItem>> customItems_;
  std::vector<std::shared_ptr<platform::BarButtonItem>> toolbarItems_;

  std::shared_ptr<PLBrummelImagePicker> imagePicker_;
};
