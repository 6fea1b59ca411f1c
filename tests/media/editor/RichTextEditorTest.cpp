#include <gtest/gtest.h>

#include "media/editor/PLRichTextEditor.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;

TEST(RichTextEditorSmoke, Loads) {
  auto host = std::make_shared<platform::ViewController>();
  ui::showInWindow(host);
  auto editor = PLRichTextEditor::initWithFrame(platform::Rect(0, 0, 320, 400));
  editor->setHTML("<p>Hello</p>");
  host->view()->addSubview(editor);
  ui::advance(0);
  ASSERT_TRUE(editor->editorLoaded());
  EXPECT_EQ(editor->getHTML(), "<p>Hello</p>");
}

}  // namespace
