/*
 * Drives the rich text editor, its toolbar, its picture insertion and its colour picker through a
 * simulated window, and checks what the user and the page would see. Editor tests put the editor
 * into a host view so its page loads, send commands through the editor's C++ methods, then read
 * the document back by running statements in the page. Page reports arrive on a later turn of a
 * simulated clock, so the tests advance that clock before they look at state fed by reports. The
 * toolbar on show is also reachable through one static accessor on the editor class, so some tests
 * check which editor's bar it holds after others have ended. The last two tests need no editor:
 * they check the picture address scanner on plain strings and the colour picker on its own.
 */
#include <gtest/gtest.h>

#include "media/editor/PLColorPicker.h"
#include "media/editor/PLRichTextEditor.h"
#include "platform/foundation/Files.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tests/support/ui/UIDriver.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::ViewController;
namespace ui = mztest::ui;

// Fixture holding a host screen in a window and an editor that starts outside the view tree. Tests
// that need a loaded page call show() first; the others use the gap before loading to check what
// the editor holds back until then.
class EditorTest : public ::testing::Test {
 protected:
  // The editor is made but deliberately not added to the host, because adding it is what leads to
  // the page load. Calls made before that exercise the waiting paths.
  void SetUp() override {
    host = std::make_shared<ViewController>();
    ui::showInWindow(host);
    editor = PLRichTextEditor::initWithFrame(Rect(0, 0, 320, 100));
  }
  void show() {
    host->view()->addSubview(editor);
    // Loading finishes on a later turn, so without this advance the editor would not yet count as
    // loaded.
    ui::advance(0);
    // A failed ASSERT leaves just this helper, not the test that called it, so the test body would
    // still go on.
    ASSERT_TRUE(editor->editorLoaded());
  }
  // The person's acts on the page.
  std::string page(const std::string& statement) {
    // The result comes back as text, which is why tests compare booleans with "true" and "false".
    // A failing statement records a test failure and yields an empty string instead of stopping
    // the test.
    auto result = editor->editorView()->evaluateJavaScript(statement);
    EXPECT_TRUE(result) << statement << ": " << (result ? "" : result.error().describe());
    ui::advance(0);  // reports arrive on the next turn
    return result ? *result : std::string();
  }
  // Reads the document as the page holds it. The editor's own getHTML() gives a tidied and
  // indented form, so the two are not interchangeable in expectations.
  std::string html() { return page("lumo_editor.getHTML();"); }

  std::shared_ptr<ViewController> host;
  std::shared_ptr<PLRichTextEditor> editor;
};

TEST_F(EditorTest, HtmlWaitsForThePageAndTheLastGivenCounts) {
  EXPECT_FALSE(editor->resourcesLoaded());
  editor->setHTML("<p>first</p>");
  // Replaces the first text before any page exists to receive it, so just this one must show up
  // after loading.
  editor->setHTML("<p>second</p>");
  EXPECT_EQ(editor->getHTML(), "");  // no page yet
  show();
  EXPECT_TRUE(editor->resourcesLoaded());
  EXPECT_EQ(html(), "<p>second</p>");
  // No value is treated like an empty document: the page is emptied rather than left with its old
  // content.
  editor->setHTML(std::nullopt);
  EXPECT_EQ(html(), "");
  editor->removeFromSuperview();
  host->view()->addSubview(editor);  // the page loads once
  ui::advance(0);
  // rfind with a start position of 0 can match only at the beginning, so this is a prefix test for
  // a local file address.
  EXPECT_EQ(editor->editorView()->requestURL().rfind("file://", 0), 0u);
}

TEST_F(EditorTest, EveryArgumentReachesThePageIntact) {
  show();
  struct Case {
    const char* name;
    std::string given;
    std::string kept;  // what the page holds
  };
  // Each text is written to the page and read back, so it passes through statement quoting once on
  // the way in. Curly quotes come back straight because they travel as the &quot; entity, which
  // the page decodes to a plain quote. In C++ source "\\n" is a backslash and an n, and it must
  // not turn into a line feed on the way.
  const std::vector<Case> cases = {
      // HTML reading makes CR LF one line feed.
      {"quote and line ends", "<p>say \"hi\"\r\nthere\\n</p>", "<p>say \"hi\"\nthere\\n</p>"},
      {"curly quotes become the entity", "<p>\u201Cquoted\u201D</p>", "<p>\"quoted\"</p>"},
      {"backslashes stay", "<p>C:\\temp\\new \\u0041</p>", "<p>C:\\temp\\new \\u0041</p>"},
      {"line and paragraph separators", "<p>a\u2028b\u2029c</p>", "<p>a\u2028b\u2029c</p>"},
      {"a statement's end inside the text", "<p>\"); lumo_editor.setHTML(\"gone</p>",
       "<p>\"); lumo_editor.setHTML(\"gone</p>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor->setHTML(c.given);
    EXPECT_EQ(html(), c.kept);
  }
  // The four special characters each take their own form: the straight quote gets a backslash, the
  // curly quote becomes &quot;, the backslash is doubled, and the line feed becomes a backslash
  // followed by n.
  EXPECT_EQ(PLRichTextEditor::removeQuotesFromHTML("a\"\u201C\\\n"), "a\\\"&quot;\\\\\\n");

  // Link, picture and placeholder texts cannot break out of their statement either.
  editor->setHTML("<p>x</p>");
  // Puts the caret after the x with nothing selected, so the link has no text to wrap and its
  // title is inserted as the visible text too.
  page("lumo_editor.setSelection(1);");
  const std::string hostile = "\"); lumo_editor.setHTML(\"pwned";
  editor->insertLink("http://a.b/?q=\"1\"", hostile);
  // The same title is seen in two places: inside the attribute its quotes are written as &quot;,
  // while in the link's text they stay plain.
  EXPECT_EQ(html(), "<p>x<a href=\"http://a.b/?q=&quot;1&quot;\" title=\"&quot;); lumo_editor.setHTML(&quot;pwned\">"
                    "\"); lumo_editor.setHTML(\"pwned</a></p>");
  editor->insertImage("file:///p\\q.png", hostile);
  EXPECT_NE(html().find("<img src=\"file:///p\\q.png\" alt=\"&quot;); lumo_editor.setHTML(&quot;pwned\">"), std::string::npos);
  // The trailing backslash matters: left unescaped, it would swallow the quote that closes the
  // string in the statement.
  editor->setPlaceholderText("请输入\"描述\"\\");
  EXPECT_EQ(page("lumo_editor.placeholder;"), "请输入\"描述\"\\");
}

TEST_F(EditorTest, GetHtmlIsTidiedAndFormatted) {
  show();
  editor->setHTML("<p>one<br>two</p><hr><div><p>in \u201Cside\u201D</p></div>");
  // Shows both steps at once: void tags gain their closing slash, then blocks go on separate lines
  // with four spaces for each nesting level. Text and <br /> stay inline in their paragraph.
  EXPECT_EQ(editor->getHTML(), "<p>one<br />two</p>\n<hr />\n<div>\n    <p>in \"side\"</p>\n</div>");
  // Tidying alone adds no line breaks, and a tag that is already closed is left as it was, without
  // a second slash or an added space.
  EXPECT_EQ(PLRichTextEditor::tidyHTML("<br><hr><br/>"), "<br /><hr /><br/>");
  // The plain text turns the <br> into a line feed and drops the tags; the text inside the nested
  // block ends with two line feeds.
  EXPECT_EQ(editor->getText(), "one\ntwo\nin \"side\"\n\n");
}

TEST_F(EditorTest, KeyboardFocusWaitsForThePage) {
  // Asked for before the page exists, so the request has to be remembered and carried out after
  // loading.
  editor->showKeyboard();
  host->view()->addSubview(editor);
  // Loads the page but does not reach the focus delay, so the next checks must still find no focus
  // and no keyboard.
  ui::advance(0);
  EXPECT_EQ(page("lumo_editor.isFocused();"), "false");
  auto& app = platform::Application::shared();
  EXPECT_FALSE(app.isKeyboardVisible());
  ui::advance(PLRichTextEditor::kFocusDelay);
  EXPECT_EQ(page("lumo_editor.isFocused();"), "true");
  EXPECT_TRUE(app.isKeyboardVisible());  // the page holds the keyboard
  editor->blurTextEditor();
  EXPECT_EQ(page("lumo_editor.isFocused();"), "false");
  EXPECT_FALSE(app.isKeyboardVisible());
  editor->showKeyboard();  // loaded: at once
  EXPECT_EQ(page("lumo_editor.isFocused();"), "true");
  EXPECT_TRUE(app.isKeyboardVisible());
  editor->dismissKeyboard();
  EXPECT_FALSE(app.isKeyboardVisible());
}

TEST_F(EditorTest, CommandsFormatTheDocumentWithUndo) {
  show();
  editor->setHTML("");
  page("lumo_editor.typeText('Hello world');");
  // Offsets count characters of the document's text, with the end excluded: 0 to 5 covers "Hello".
  page("lumo_editor.setSelection(0, 5);");
  editor->setBold();
  EXPECT_EQ(html(), "<b>Hello</b> world");
  // Covers "el" inside the bold word, so taking the format off has to split one <b> element into
  // two.
  page("lumo_editor.setSelection(1, 3);");
  editor->setBold();  // all bold already: taken off just there
  EXPECT_EQ(html(), "<b>H</b>el<b>lo</b> world");
  editor->undo();
  EXPECT_EQ(html(), "<b>Hello</b> world");
  editor->redo();
  EXPECT_EQ(html(), "<b>H</b>el<b>lo</b> world");
  // Returns to the unsplit bold word, the state the following expectations build on.
  editor->undo();
  page("lumo_editor.setSelection(6, 11);");
  editor->setItalic();
  editor->setUnderline();
  EXPECT_EQ(html(), "<b>Hello</b> <i><u>world</u></i>");
  // Works on the selection, which is still "world", so the bold on "Hello" survives.
  editor->removeFormat();
  EXPECT_EQ(html(), "<b>Hello</b> world");
  // The typed text had no block around it so far; the heading supplies one, and the alignment then
  // becomes a style on that same block.
  editor->heading(2);
  editor->alignCenter();
  EXPECT_EQ(html(), "<h2 style=\"text-align: center;\"><b>Hello</b> world</h2>");
  editor->paragraph();
  editor->setUnorderedList();
  EXPECT_EQ(html(), "<ul><li><b>Hello</b> world</li></ul>");
  // A second call on an existing list undoes it, and the item becomes an ordinary paragraph.
  editor->setUnorderedList();
  EXPECT_EQ(html(), "<p><b>Hello</b> world</p>");
  editor->setIndent();
  editor->setHR();
  EXPECT_EQ(html(), "<p style=\"margin-left: 40px;\"><b>Hello</b> world</p><hr>");
  // Takes back the 40px step, and the style attribute goes with it, as the later expectation shows
  // a bare <p>.
  editor->setOutdent();
  // "Hello world" has 11 characters, so this is the caret position at the end of the paragraph,
  // before the rule.
  page("lumo_editor.setSelection(11);");
  editor->insertHTML("<i>!</i>");
  EXPECT_EQ(html(), "<p><b>Hello</b> world<i>!</i></p><hr>");

  // A format chosen at the caret applies to what is typed next.
  editor->setHTML("<p>ab</p>");
  page("lumo_editor.setSelection(1);");
  editor->setStrikethrough();
  page("lumo_editor.typeText('X');");
  EXPECT_EQ(html(), "<p>a<strike>X</strike>b</p>");
  page("lumo_editor.setSelection(0, 1);");
  // The last argument picks the target: 1 colours the text, 2 colours the background, and 3 is
  // neither and leaves the document as it was.
  editor->setSelectedColor(Color::rgb255(219, 40, 40), 1);
  editor->setSelectedColor(Color::rgb255(219, 40, 40), 3);  // no statement
  EXPECT_EQ(html(), "<p><span style=\"color: #db2828;\">a</span><strike>X</strike>b</p>");
  editor->setSelectedColor(Color::rgb255(219, 40, 40), 2);
  EXPECT_EQ(html(), "<p><span style=\"color: #db2828;\"><span style=\"background-color: #db2828;\">a</span></span>"
                    "<strike>X</strike>b</p>");
  // Each channel becomes two lower-case hex digits: 45 is 2d. The next line shows that opacity is
  // dropped, as 0.5 leaves no trace in the result.
  EXPECT_EQ(PLRichTextEditor::hexStringFromColor(Color::rgb255(45, 45, 45)), "#2d2d2d");
  EXPECT_EQ(PLRichTextEditor::hexStringFromColor(Color::rgb255(252, 168, 42, 0.5)), "#fca82a");
}

TEST_F(EditorTest, ReportsSetTheSelectionFields) {
  show();
  // Needed before the loop, since an editor without toolbar items ignores reports.
  editor->setEnabledToolbarItems({PLRichTextEditor::kBoldItem});
  struct Case {
    const char* report;
    std::vector<std::string> items;
    std::optional<std::string> linkURL, linkTitle, imageURL;
  };
  // A report is a list of entries split at semicolons. The link and image entries lose their
  // address in the item list, while title and alt entries stay there undecoded; the title field is
  // decoded, so A+B%21 reads "A B!". In the third case the bold entry after the link leaves no
  // link address set. The xlink entry shows that a prefix must match from the entry's start.
  const std::vector<Case> cases = {
      {"bold;italic", {"bold", "italic"}, {}, {}, {}},
      {"link:page.html;link-title:A+B%21", {"link", "link-title:A+B%21"}, "page.html", "A B!", {}},
      {"link:page.html;bold", {"link", "bold"}, {}, {}, {}},
      {"image:file:///a.png;image-alt:x%20y", {"image", "image-alt:x%20y"}, {}, {}, "file:///a.png"},
      {"xlink:q", {"xlink:q"}, {}, {}, {}},
  };
  // One editor takes all the reports in turn, so a value left over from an earlier report would
  // fail the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    editor->updateToolBarWithButtonName(c.report);
    EXPECT_EQ(editor->editorItemsEnabled(), c.items);
    EXPECT_EQ(editor->selectedLinkURL(), c.linkURL);
    EXPECT_EQ(editor->selectedLinkTitle(), c.linkTitle);
    EXPECT_EQ(editor->selectedImageURL(), c.imageURL);
  }
  // The commas and spaces arrive percent-encoded: %2C is a comma and %20 a space, so this decodes
  // to rgb(219, 40, 40).
  editor->updateToolBarWithButtonName("textColor:rgb(219%2C%2040%2C%2040)");
  EXPECT_EQ(editor->cursorTextColor(), Color::rgb255(219, 40, 40));
  // A colour the page cannot name clears the previous one instead of keeping it.
  editor->updateToolBarWithButtonName("textColor:UNDEFINED");
  EXPECT_FALSE(editor->cursorTextColor());
  EXPECT_FALSE(PLRichTextEditor::colorFromString("rgb(1, 2)"));
  // Opacity is read past but not kept, so the result equals the opaque colour.
  EXPECT_EQ(PLRichTextEditor::colorFromString("rgba(1, 2, 3, 0.5)"), Color::rgb255(1, 2, 3));
  // A line height without a caret offset in the same report is not stored, and both fields stay
  // empty.
  editor->updateToolBarWithButtonName("lineHeight:20");
  EXPECT_FALSE(editor->lineHeight());
  EXPECT_FALSE(editor->caretYOffset());

  // With no toolbar items, reports change nothing.
  auto bare = PLRichTextEditor::initWithFrame(Rect(0, 0, 320, 100));
  bare->updateToolBarWithButtonName("bold;link:x");
  EXPECT_TRUE(bare->editorItemsEnabled().empty());
  EXPECT_FALSE(bare->selectedLinkURL());
}

TEST_F(EditorTest, ThePageReportsTheCaretAndTheEditorScrollsToIt) {
  show();
  editor->setEnabledToolbarItems({PLRichTextEditor::kBoldItem});
  std::string many;
  for (int i = 0; i < 20; ++i) many += "<p>line " + std::to_string(i) + "</p>";
  editor->setHTML("<p><b><a href=\"http://x.y/\">bold link</a></b></p>" + many);
  // The caret lands inside "bold link", so the page's own report names both the bold format and
  // the link around it.
  page("lumo_editor.setSelection(2);");
  EXPECT_EQ(editor->editorItemsEnabled().front(), "bold");
  EXPECT_EQ(editor->selectedLinkURL(), "http://x.y/");
  EXPECT_EQ(editor->selectedLinkTitle(), "bold link");
  EXPECT_EQ(editor->lineHeight(), 20);
  // One link paragraph and 20 numbered ones make 21 lines of 20, plus 16 more: 436 in all.
  EXPECT_EQ(editor->lastEditorHeight(), 21 * 20 + 16);
  auto scroll = editor->editorView()->scrollView();
  EXPECT_EQ(scroll->contentSize(), platform::Size(320, 21 * 20 + 16));
  EXPECT_EQ(scroll->contentOffset().y, 0);  // the caret is in view

  editor->updateToolBarWithButtonName("caretYOffset:120;lineHeight:20");
  // The caret area ends at 120 + 30 = 150 and the view shows 100, so scrolling by 50 is just
  // enough to reveal it.
  EXPECT_EQ(scroll->contentOffset().y, 50);  // (0, 120, 320, 30) brought into view
  editor->updateToolBarWithButtonName("caretYOffset:10000;lineHeight:20");
  // The furthest offset is the content height less the visible height: 436 - 100 = 336.
  EXPECT_EQ(scroll->contentOffset().y, 21 * 20 + 16 - 100);  // clamped to the content

  // A link tapped in the content never navigates.
  const auto shown = editor->editorView()->requestURL();
  editor->editorView()->receiveNavigation("http://x.y/", platform::WebViewNavigationType::LinkClicked);
  ui::advance(0);
  EXPECT_EQ(editor->editorView()->requestURL(), shown);
  // The page's height is held against other content sizes.
  scroll->setContentSize({320, 5});
  EXPECT_EQ(scroll->contentSize().height, 21 * 20 + 16);
}

TEST_F(EditorTest, ToolbarLayoutAndHighlight) {
  show();
  editor->focusTextEditor();  // the page takes the keyboard
  editor->setEnabledToolbarItems({});
  EXPECT_FALSE(editor->toolbarHolder());
  // Four identifiers go in but three items come out: the unknown one is skipped without leaving a
  // gap, so the picture item ends up at index 2.
  editor->setEnabledToolbarItems({PLRichTextEditor::kBoldItem, "com.brummeleditor.toolbaritem.unknown",
                                  PLRichTextEditor::kTextColorItem, PLRichTextEditor::kInsertImageItem});
  // The scrolling part takes 260 of the 320 width, and the fixed keyboard item fills the remaining
  // 60, starting at x = 260.
  EXPECT_EQ(editor->toolBarScroll()->frame().width(), 260);
  EXPECT_EQ(editor->toolbar()->frame(), Rect(-10, 0, 330, 44));
  EXPECT_EQ(editor->toolBarScroll()->contentSize(), platform::Size(330, 44));
  ASSERT_EQ(editor->toolbarItems().size(), 3u);
  std::vector<std::string> labels;
  for (const auto& item : editor->toolbarItems()) labels.push_back(std::static_pointer_cast<PLBrummelBarButtonItem>(item)->label);
  EXPECT_EQ(labels, (std::vector<std::string>{"bold", "textColor", "image"}));
  EXPECT_EQ(PLRichTextEditor::sharedInputAccessoryView(), editor->toolbarHolder());
  EXPECT_EQ(editor->editorView()->inputAccessoryView(), editor->toolbarHolder());
  // The bar made while the page holds the keyboard shows at once, just above the keyboard.
  EXPECT_EQ(editor->toolbarHolder()->window(), ui::keyWindow());
  EXPECT_EQ(ui::windowBottom(*editor->toolbarHolder()), platform::Screen::main().keyboardFrame().minY());
  ASSERT_TRUE(editor->keyboardItem());
  EXPECT_EQ(editor->keyboardItem()->customView()->superview()->superview()->frame(), Rect(260, 0, 60, 44));

  const auto rest = Color::rgb255(0, 122, 255);
  EXPECT_EQ(editor->toolbarItems()[0]->tintColor(), rest);
  // Looks the image up afresh on each call, because highlighting swaps the button's image.
  auto boldIcon = [&] {
    auto image = std::static_pointer_cast<platform::Button>(editor->toolbarItems()[0]->customView())->imageForState(platform::kStateNormal);
    return image ? image->name() : std::string();
  };
  const auto restIcon = boldIcon();
  EXPECT_FALSE(restIcon.empty());
  editor->updateToolBarWithButtonName("bold");
  EXPECT_EQ(editor->toolbarItems()[0]->tintColor(), Color::black());
  EXPECT_NE(boldIcon(), restIcon);
  EXPECT_NE(boldIcon().find("icon_tab_font_choose"), std::string::npos);
  // This report has no bold entry, so the bold item must fall back to its resting tint and icon
  // while the picture item lights up.
  editor->updateToolBarWithButtonName("image:file:///a.png");
  EXPECT_EQ(editor->toolbarItems()[0]->tintColor(), rest);
  EXPECT_EQ(editor->toolbarItems()[2]->tintColor(), Color::black());
  EXPECT_EQ(boldIcon(), restIcon);

  // The bold item formats through the page.
  editor->setHTML("<p>abc</p>");
  page("lumo_editor.setSelection(0, 3);");
  ASSERT_TRUE(ui::tap(*std::static_pointer_cast<platform::Button>(editor->toolbarItems()[0]->customView())));
  EXPECT_EQ(html(), "<p><b>abc</b></p>");

  // Closing takes the bar off the window and clears the shared accessor, yet the editor still
  // holds its bar, which is why the next checks can reach it.
  editor->close();
  EXPECT_FALSE(PLRichTextEditor::sharedInputAccessoryView());
  EXPECT_FALSE(editor->toolbarHolder()->window());
}

TEST_F(EditorTest, CustomButtonsJoinTheBarInTheirFontAfterTheStandardItems) {
  show();
  editor->setEnabledToolbarItems({PLRichTextEditor::kBoldItem, PLRichTextEditor::kTextColorItem});
  auto button = std::make_shared<platform::Button>(platform::ButtonType::Custom, Rect(0, 0, 30, 44));
  button->setTitle("H");
  editor->addCustomToolbarItemWithButton(button);
  EXPECT_EQ(button->titleLabel()->font(), platform::Font::named("HelveticaNeue-UltraLight", 28.5));
  EXPECT_EQ(button->titleColorForState(platform::kStateNormal), Color::rgb255(0, 122, 255));
  EXPECT_EQ(button->titleColorForState(platform::kStateHighlighted), Color::black());
  ASSERT_EQ(editor->toolbarItems().size(), 3u);
  EXPECT_EQ(editor->toolbarItems().back()->customView(), button);
  // The button keeps its own width and is placed after two standard items: 10 + 2 * 45 = 100.
  EXPECT_EQ(button->frame(), Rect(10 + 2 * 45, 0, 30, 44));
  EXPECT_EQ(editor->toolbar()->frame(), Rect(-10, 0, 320 + 30 + 11 + 10, 44));
}

// No host has to close the editor: when its screen goes away and lets it go, the end steps run.
TEST_F(EditorTest, TheEditorEndsWhenItsScreenGoesAway) {
  // The fixture's host becomes the root of the stack, so popping a pushed screen always has
  // somewhere to return to.
  auto nav = platform::NavigationController::make(host);
  ui::showInWindow(nav);
  auto open = [&] {
    auto screen = std::make_shared<ViewController>();
    nav->pushViewController(screen, false);
    auto made = PLRichTextEditor::initWithFrame(Rect(0, 0, 320, 100));
    screen->view()->addSubview(made);
    ui::advance(0);
    EXPECT_TRUE(made->editorLoaded());
    made->setEnabledToolbarItems({PLRichTextEditor::kBoldItem});
    ui::keyWindow()->addSubview(made->toolbarHolder());  // the keyboard bar on screen
    // Returning a weak pointer leaves the screen's view tree as the owner. A strong one would keep
    // the editor alive and its end steps would never run.
    return std::weak_ptr<PLRichTextEditor>(made);
  };
  auto leave = [&] {
    nav->popViewController(false);
    ui::advance(ViewController::kTransitionDuration);
  };

  const auto first = open();
  // Holds the bar strongly so that it can still be inspected after its editor is gone.
  const auto bar = first.lock()->toolbarHolder();
  leave();
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(PLRichTextEditor::sharedInputAccessoryView());
  EXPECT_FALSE(bar->superview());

  // An editor that ends after a newer one laid out its bar leaves that bar alone.
  const auto older = open();
  const auto newer = open();
  const auto newerBar = newer.lock()->toolbarHolder();
  auto stack = nav->viewControllers();
  // The stack is host, older screen, newer screen; keeping front and back removes the middle one
  // while the newer stays on top.
  nav->setViewControllers({stack.front(), stack.back()}, false);
  // These copies also own the screens, so the older editor could not expire until they are
  // released.
  stack.clear();
  ui::advance(0);
  EXPECT_TRUE(older.expired());
  EXPECT_EQ(PLRichTextEditor::sharedInputAccessoryView(), newerBar);
  EXPECT_TRUE(newerBar->superview());
  EXPECT_EQ(newer.lock()->editorView()->inputAccessoryView(), newerBar);
  leave();
  EXPECT_TRUE(newer.expired());
  EXPECT_FALSE(PLRichTextEditor::sharedInputAccessoryView());
}

TEST_F(EditorTest, TextColourToolSendsTheChosenColour) {
  show();
  editor->setEnabledToolbarItems({PLRichTextEditor::kBoldItem, PLRichTextEditor::kTextColorItem});
  editor->focusTextEditor();  // the page takes the keyboard: the bar shows above it
  editor->setHTML("<p>abc</p>");
  page("lumo_editor.setSelection(0, 3);");
  auto button = std::static_pointer_cast<platform::Button>(editor->toolbarItems()[1]->customView());
  ASSERT_TRUE(ui::tap(*button));
  auto picker = ui::findFirst<PLColorPicker>(ui::keyWindow());
  ASSERT_TRUE(picker);
  // The text has no reported colour yet, so no dot is preselected.
  EXPECT_EQ(picker->selectedColorIndex(), -1);
  ASSERT_TRUE(ui::tapView(*picker->itemAtIndex(1)));
  EXPECT_EQ(html(), "<p><span style=\"color: #db2828;\">abc</span></p>");
  // The new colour is not expected in the editor's field straight after the tap, but after this
  // delay.
  ui::advance(PLRichTextEditor::kCursorColourDelay);
  EXPECT_EQ(editor->cursorTextColor(), Color::rgb255(219, 40, 40));
  // The picker stays in the window until its hiding time has passed.
  ui::advance(PLColorPicker::kHideDuration);
  EXPECT_FALSE(ui::findFirst<PLColorPicker>(ui::keyWindow()));
}

TEST_F(EditorTest, PicturesFromTheAlbumAreInsertedAtTheCaret) {
  show();
  auto album = platform::AlbumSource::shared();
  for (const char* id : {"A1", "B2"}) {
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id + "&ext=JPG",
                     std::make_shared<platform::Image>(4, 4, 1, Color::redColor()), nullptr});
  }
  std::vector<bool> indicator;
  editor->setViewController(host);
  editor->setMaxImageSize(2097152);
  editor->setImageProcessingIndicatorBlock([&](bool on) { indicator.push_back(on); });
  editor->setHTML("<p>ab</p>");
  // The caret is between a and b when insertion starts. It is moved before a picture is chosen,
  // and the final document shows that this first position is the one used.
  page("lumo_editor.setSelection(1);");
  editor->insertImage();
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(host->presentedViewController());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "请选择图片");
  page("lumo_editor.setSelection(2);");  // the caret moves while the sheet is up
  ASSERT_TRUE(sheet->tapButton("从相册中选择"));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 9u);
  // Chooses the second asset before the first; the pictures must follow the order of choice, so B2
  // comes before A1.
  ASSERT_TRUE(album->choose({1, 0}));
  ui::advance(ViewController::kTransitionDuration);
  // Finishes the pending picture work first; the advance after it then lets the results reach the
  // page.
  PLBrummelImagePicker::drainProcessing();
  ui::advance(0);
  // The indicator goes on once and off once for the whole batch, not once for each picture.
  EXPECT_EQ(indicator, (std::vector<bool>{true, false}));
  const auto folder = "file://" + PLBrummelImagePicker::cacheFolderPath().string();
  EXPECT_EQ(html(), "<p>a<img src=\"" + folder + "/B2JPG\"><img src=\"" + folder + "/A1JPG\">b</p>");
  const auto urls = PLRichTextEditor::localImageURLStringsInHtml(html());
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_TRUE(platform::readFile(urls[0].substr(7)));
  PLRichTextEditor::clearAllImageCaches();
  EXPECT_FALSE(platform::readFile(urls[0].substr(7)));

  // Without a presenting screen nothing opens.
  editor->setViewController({});
  editor->insertImage();
  EXPECT_FALSE(editor->imagePicker());
  editor->insertImages({});
}

TEST(PictureAddressesTest, FoundWithinTheirOwnTagOnly) {
  struct Case {
    const char* name;
    std::string html;
    std::vector<std::string> all;
  };
  // Addresses are expected in document order, with tag and attribute names matched in either case
  // and values accepted in single or double quotes. A value cut off before its closing quote is
  // taken up to the end of the text.
  const std::vector<Case> cases = {
      {"file and upper case", "<p><img src=\"file:///a/b.png\" alt=x><IMG class=\"c\" SRC='pic/c.jpg'></p>",
       {"file:///a/b.png", "pic/c.jpg"}},
      {"an img without src borrows nothing", "<img alt=\"a\"><script src=\"file:///secret.js\"></script>"
                                             "<iframe src=\"file:///etc/passwd\"></iframe>", {}},
      {"src inside another attribute's value", "<img data-x=\"src='file:///no'\" src=\"yes.png\">", {"yes.png"}},
      {"unquoted src is not read", "<img src=file:///u.png>", {}},
      {"not an img", "<imgx src=\"a\"><image src=\"b\">", {}},
      {"cut off", "<img src=\"file:///half", {"file:///half"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PLRichTextEditor::imageURLStringsInHtml(c.html), c.all);
  }
  // Of the two addresses in the first case, the relative pic/c.jpg is left out because it does not
  // name a local file.
  EXPECT_EQ(PLRichTextEditor::localImageURLStringsInHtml(cases[0].html), std::vector<std::string>{"file:///a/b.png"});
}

TEST(ColorPickerTest, GeometryPreselectionAndDismiss) {
  auto host = std::make_shared<ViewController>();
  auto window = ui::showInWindow(host);
  const std::vector<Color> palette = {Color::rgb255(45, 45, 45),  Color::rgb255(219, 40, 40), Color::rgb255(38, 165, 236),
                                      Color::rgb255(28, 183, 46), Color::rgb255(199, 50, 120), Color::rgb255(252, 168, 42)};
  auto anchor = std::make_shared<platform::View>(Rect(0, 300, 20, 20));
  host->view()->addSubview(anchor);

  std::vector<std::optional<Color>> answers;
  auto picker = PLColorPicker::initWithColors(palette);
  picker->selectionBlock = [&](std::optional<Color> c) { answers.push_back(c); };
  // The width fits six dots at a step of 40 plus a margin of 10: 10 + 6 * 40 = 250. The last dot
  // ends at 240, leaving 10 on the right as well.
  EXPECT_EQ(picker->colorPanel()->frame().size, platform::Size(250, 44));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(picker->itemAtIndex(i)->frame(), Rect(10 + i * 40, 7, 30, 30));
  // Six colours have indices 0 to 5, so 6 is the first one out of range and yields no item.
  EXPECT_FALSE(picker->newColorItemWithColorAtIndex(6));
  // A colour outside the palette selects no dot, but it is still remembered and is the answer
  // given when the picker is dismissed.
  picker->setSelectedColor(Color::rgb255(1, 2, 3));
  EXPECT_EQ(picker->selectedColorIndex(), -1);
  picker->popFromView(anchor);
  ASSERT_EQ(picker->superview(), window);
  // The anchor's middle is at x = 10, so a centred panel 250 wide would start at -115. The panel
  // is shifted, while the arrow still points at the anchor's middle.
  EXPECT_EQ(picker->colorPanel()->frame().origin.x, 10);  // kept off the left edge
  const auto anchorMiddle = anchor->convertRect(anchor->bounds(), picker.get()).midX();
  EXPECT_EQ(picker->arrowImageView()->frame().midX(), anchorMiddle);
  EXPECT_EQ(picker->arrowImageView()->frame().minY(), picker->colorPanel()->frame().maxY());
  EXPECT_FALSE(picker->selectionMarkView()->superview());
  ASSERT_TRUE(ui::tapView(*picker));  // outside the dots
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], Color::rgb255(1, 2, 3));
  ui::advance(PLColorPicker::kHideDuration);
  EXPECT_FALSE(picker->superview());

  auto second = PLColorPicker::initWithColors(palette);
  second->selectionBlock = [&](std::optional<Color> c) { answers.push_back(c); };
  second->setSelectedColor(palette[0]);
  second->popFromView(anchor);
  EXPECT_EQ(second->selectionMarkView()->superview(), second->itemAtIndex(0));
  // The mark is 20 wide in a dot of 30, so centring leaves 5 on each side.
  EXPECT_EQ(second->selectionMarkView()->frame(), Rect(5, 5, 20, 20));
  ASSERT_TRUE(ui::tapView(*second->itemAtIndex(4)));
  EXPECT_EQ(second->selectionMarkView()->superview(), second->itemAtIndex(4));
  // The list is shared by all the pickers here: one answer came from the first dismissal and one
  // from this tap.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], palette[4]);

  // No anchor, or one in no window: nothing shows and nothing answers.
  auto third = PLColorPicker::initWithColors(palette);
  third->selectionBlock = [&](std::optional<Color> c) { answers.push_back(c); };
  third->popFromView(nullptr);
  third->popFromView(std::make_shared<platform::View>(Rect(0, 0, 5, 5)));
  EXPECT_FALSE(third->superview());
  EXPECT_EQ(answers.size(), 2u);
}

}  // namespace
