#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace platform {

class EmojiKeyboardView;

// What the emoji keyboard asks of its owner (the category and backspace pictures) and tells it
// (an emoji chosen, backspace, the send button).
class EmojiKeyboardViewDelegate {
 public:
  virtual ~EmojiKeyboardViewDelegate() = default;
  virtual void emojiKeyBoardViewDidUseEmoji(EmojiKeyboardView&, const std::string& emoji) = 0;
  virtual void emojiKeyBoardViewDidPressBackSpace(EmojiKeyboardView&) = 0;
  virtual void emojiKeyBoardViewDidPressSend(EmojiKeyboardView&) = 0;
  virtual std::shared_ptr<Image> imageForSelectedCategory(EmojiKeyboardView&, int category) = 0;
  virtual std::shared_ptr<Image> imageForNonSelectedCategory(EmojiKeyboardView&, int category) = 0;
  virtual std::shared_ptr<Image> backSpaceButtonImage(EmojiKeyboardView&) = 0;
};

// A keyboard of emoji that takes the system keyboard's place under a text input: four category
// tabs (recent, face, other, animal), a page of the category's emoji, backspace and "发送". The
// recent category holds the emoji chosen here, newest first.
class EmojiKeyboardView : public View {
 public:
  enum Category { kRecent = 0, kFace = 1, kOther = 2, kAnimal = 3 };
  static constexpr int kCategoryCount = 4;
  static constexpr std::size_t kRecentLimit = 21;
  static constexpr const char* kSendTitle = "发送";

  EmojiKeyboardView(Rect frame, std::weak_ptr<EmojiKeyboardViewDelegate> delegate);

  // The emoji of a category, in the order shown.
  std::vector<std::string> emojiOf(int category) const;
  int category() const { return category_; }
  void setCategory(int category);
  const std::vector<std::string>& recent() const { return recent_; }

  // Builds the tabs and the grid once the owner can answer for pictures.
  void reload();

  std::vector<std::shared_ptr<Button>> tabs;
  std::shared_ptr<View> grid;
  std::shared_ptr<Button> backspaceButton;
  std::shared_ptr<Button> sendButton;

 private:
  void choose(const std::string& emoji);
  void fillGrid();
  std::weak_ptr<EmojiKeyboardViewDelegate> delegate_;
  std::vector<std::string> recent_;
  int category_ = kFace;
  bool built_ = false;
};

}  // namespace platform
