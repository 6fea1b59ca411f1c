/*
 * Builds the single input row and the save button below it, then handles saving and leaving. The
 * subclass supplies the input view, its text and its first content; a save trims that text and
 * passes it to the opener with the completion from the base class.
 */
#include "account/screens/MZUserTextEditor.h"

#include "account/screens/MZWhitespaceTrim.h"
#include "ui/MZColorManager.h"

void MZUserTextEditor::viewDidLoad() {
  auto row = std::make_shared<platform::TableViewCell>();
  row->contentView()->addSubview(inputView());
  setCells({{row}});
  showContent();
  installBackButton();

  const double width = view()->frame().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 54));
  saveButton_ = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(10, 10, width - 20, 44));
  saveButton_->setBackgroundImage(MZColorManager::imageWithColor(platform::Color::rgb255(255, 80, 80)));
  saveButton_->layer().setCornerRadius(4);
  saveButton_->setClipsToBounds(true);
  saveButton_->setTitle(std::string(kSaveTitle));
  saveButton_->titleLabel()->setFont(platform::Font::system(16));
  // The editor owns the button and the button owns this action, so a strong pointer here would
  // keep both alive for good.
  std::weak_ptr<MZUserTextEditor> weakSelf = std::static_pointer_cast<MZUserTextEditor>(shared_from_this());
  saveButton_->addAction(platform::kTouchUpInside, [weakSelf](platform::Control&) {
    if (auto me = weakSelf.lock()) me->saveAction();
  });
  footer->addSubview(saveButton_);
  tableView()->setTableFooterView(footer);
}

void MZUserTextEditor::saveAction() {
  if (overBlock) overBlock(trimmedOfWhitespace(savedText()), closingCompletion());
}

// Compares the untrimmed input: with content "abc", typing "abc " leads to the question, although
// a save would hand over "abc".
bool MZUserTextEditor::leavesWithoutAsking() const { return content && *content == inputText(); }

void MZUserTextEditor::backAction() {
  // Ends editing before the text is compared, so that an end-of-editing handler which changes the
  // text has its say first.
  inputView()->resignFirstResponder();
  if (leavesWithoutAsking()) {
    close();
  } else {
    askBeforeLeaving();
  }
}
