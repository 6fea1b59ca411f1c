#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "chat/QuickReplyModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

// Adds one quick reply (state 1) or changes one. The reply is the editor's own copy: the list's
// reply changes only through the local copy the service updates after the server took the text,
// so a failed save leaves nothing unsaved on show and a second save sends again.
class MZReplyInfoViewController : public platform::ViewController, public platform::TextViewDelegate {
 public:
  static constexpr const char* kStoryboard = "QuickReply";
  static constexpr const char* kIdentifier = "ReplyInfo";
  static constexpr const char* kAddTitle = "添加快捷回复";
  static constexpr const char* kEditTitle = "编辑快捷回复";
  static constexpr const char* kSaveTitle = "保存";
  static constexpr const char* kEmptyText = "快捷回复内容不能为空";
  static constexpr const char* kSavedText = "更新快捷回复成功";
  static constexpr const char* kDefaultError = "服务器请求错误";

  std::int64_t state = 0;
  std::optional<QuickReplyModel> quickReply;
  std::function<void()> disappearBlock;
  std::weak_ptr<platform::TextView> contentTxt;
  std::shared_ptr<platform::BarButtonItem> saveItem;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void saveAction();
  void disappearSelf();

 private:
  std::shared_ptr<platform::TextView> text_;
};
