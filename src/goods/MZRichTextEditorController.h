#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/editor/PLRichTextEditor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

// The goods description (HTML with text and pictures) in the rich-text editor, with bold, text
// colour and pictures only. "完成" hands back the HTML and the addresses of its pictures that are
// still local files; back leaves, asking first when the text changed. Set `hasComponents`
// before the HTML: the editor is sized when first made.
class MZRichTextEditorController : public platform::ViewController {
 public:
  using CompletionBlock = std::function<void(const std::string& html, const std::vector<std::string>& localImageURLs)>;
  static constexpr const char* kQuitQuestion = "放弃图文编辑吗？";
  static constexpr const char* kKeepEditing = "继续编辑";
  static constexpr const char* kDiscard = "放弃编辑";
  static constexpr double kBandHeight = 50;
  static constexpr double kQuitDelay = 0.5;
  static constexpr std::size_t kMaxPicturesPerPick = 9;
  static constexpr std::size_t kMaxPictureBytes = 2097152;

  static void clearAllImageCaches();

  bool hasComponents = false;
  CompletionBlock completionBlock;
  bool showKeyboardIfNoContents = false;

  // After loading, the editor's own rendering of the HTML: the baseline changes are judged by.
  const std::string& htmlString() const { return htmlString_; }
  void setHtmlString(const std::string& html);
  std::shared_ptr<PLRichTextEditor> editor();
  // Nothing when the description has no parts only the web site can edit.
  std::shared_ptr<platform::View> componentInfoView();
  bool isEditing() const { return isEditing_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void complete() { done(); }
  void done();
  void back();
  void dismissKeyboardThenQuit();
  void quit();
  void showQuitAlert();
  void registerForKeyboardNotifications();
  void deregisterFromKeyboardNotifications();

 private:
  std::weak_ptr<MZRichTextEditorController> weakSelf();

  std::string htmlString_;
  // The HTML as handed in, for a "完成" before the editor's page has loaded.
  std::optional<std::string> givenHTML_;
  std::shared_ptr<PLRichTextEditor> editor_;
  std::shared_ptr<platform::View> componentInfoView_;
  bool isEditing_ = false;
  platform::ObserverToken keyboardDidShow_;
  platform::ObserverToken keyboardDidHide_;
};
