/*
 * Exercises the screen for an item's description: a rich text page inside a controller that hands
 * back HTML and the local addresses of picked pictures. The tests type through the page's own
 * script, use the bars and alerts as a user would, and collect completion calls in `handed`.
 * Leaving has two sides that are checked together: what is handed over, and whether picked files
 * in the shared cache folder are kept or deleted. When the keyboard is up the screen leaves only
 * after kQuitDelay, so those tests move the clock by hand.
 */
#include <gtest/gtest.h>

#include "goods/MZGoodsLook.h"
#include "goods/MZRichTextEditorController.h"
#include "media/PLBrummelImagePicker.h"
#include "platform/foundation/Files.h"
#include "platform/media/AlbumSource.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenText.h"
#include "tests/goods/GoodsTestSupport.h"
#include "ui/MZProgressHUD.h"

namespace {

namespace ui = mztest::ui;
using platform::ViewController;

// One call of the completion block. `localURLs` lists only pictures that still need uploading;
// those already on a server appear in `html` alone.
struct Handed {
  std::string html;
  std::vector<std::string> localURLs;
};

// The fixture holds `screen` strongly, so the controller outlives its pop from the stack until the
// next open() or a reset.
class DescriptionEditor : public goodstest::GoodsScreenTest {
 protected:
  // Configured as the goods form does, pushed, and in view.
  std::shared_ptr<MZRichTextEditorController> open(const std::string& html, bool hasComponents = false) {
    // Text, parts flag and block are all set before the push, because the page loads its contents
    // and the layout is made once the screen comes into view.
    screen = std::make_shared<MZRichTextEditorController>();
    screen->hasComponents = hasComponents;
    screen->setHtmlString(html);
    screen->completionBlock = [this](const std::string& out, const std::vector<std::string>& urls) {
      handed.push_back({out, urls});
    };
    push(screen);
    return screen;
  }
  // The person's acts on the page.
  void typeText(const std::string& text) {
    // Puts the caret at the end first, so the text is added after the existing words. It is pasted
    // into a script string as it stands, so it must hold no quotes, backslashes or line breaks.
    const auto result = screen->editor()->editorView()->evaluateJavaScript(
        "lumo_editor.setSelection(lumo_editor.getText().length); lumo_editor.typeText(\"" + text + "\");");
    ASSERT_TRUE(result) << result.error().describe();
    ui::advance(0);
  }
  bool keyboardUp() const { return platform::Application::shared().isKeyboardVisible(); }
  bool shown() const { return top() == screen; }
  // A picked picture waiting in the editor's cache folder.
  static std::filesystem::path cachedPicture(const std::string& name) {
    // The file's contents are not a real picture; the tests using it look only at whether the file
    // still exists.
    const auto path = PLBrummelImagePicker::cacheFolderPath() / name;
    EXPECT_TRUE(platform::writeFileAtomically(path, "jpeg"));
    return path;
  }

  std::shared_ptr<MZRichTextEditorController> screen;
  std::vector<Handed> handed;
};

// The page keeps the description in its own script: a person reads the item's words on it when it
// opens, and what they type as they type it.
TEST_F(DescriptionEditor, ThePageShowsTheDescriptionAndWhatIsTyped) {
  open("<p>西湖龙井 明前 250g</p><p>产地：杭州</p>");
  const auto opened = platform::screen::ScreenText::capture().text();
  EXPECT_NE(opened.find("西湖龙井 明前 250g"), std::string::npos) << opened;
  EXPECT_NE(opened.find("产地：杭州"), std::string::npos) << opened;
  typeText("清香");
  const auto typed = platform::screen::ScreenText::capture().text();
  EXPECT_NE(typed.find("产地：杭州清香"), std::string::npos) << typed;
}

// The bar over the keyboard holds picture buttons: a person hears what each does, never a file name.
TEST_F(DescriptionEditor, TheKeyboardBarNamesItsPictureButtonsByWhatTheyDo) {
  // An empty description brings the keyboard up by itself, and the bar is on screen only together
  // with it.
  open("");
  ASSERT_TRUE(keyboardUp());
  const auto text = platform::screen::ScreenText::capture().text();
  for (const char* name : {"(button 加粗)", "(button 文字颜色)", "(button 插入图片)", "(button 收起键盘)"}) {
    EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
  }
  EXPECT_EQ(text.find("icon_tab"), std::string::npos) << text;

  // The text colour's dots go by their colours.
  auto tool = std::static_pointer_cast<platform::Button>(screen->editor()->toolbarItems().at(1)->customView());
  // Toolbar items keep the order bold, colour, picture, so index 1 is the colour tool and index 2,
  // used further down, the picture tool.
  ASSERT_TRUE(ui::tap(*tool));
  const auto dots = platform::screen::ScreenText::capture().text();
  for (const char* name : {"(view #2d2d2d)", "(view #db2828)", "(view #26a5ec)", "(view #1cb72e)", "(view #c73278)",
                           "(view #fca82a)"}) {
    EXPECT_NE(dots.find(name), std::string::npos) << name << "\n" << dots;
  }
}

TEST_F(DescriptionEditor, OnlyAnEmptyDescriptionOpensTheKeyboardAndOnlyOnce) {
  struct Case {
    const char* html;
    bool keyboard;
  };
  // The same steps run for both cases: keyboard and editing state must agree, and the given HTML
  // must come back unchanged while nothing was typed.
  for (const auto& c : {Case{"", true}, Case{"<p>纯棉</p>", false}}) {
    SCOPED_TRACE(c.html);
    open(c.html);
    EXPECT_EQ(screen->title(), "商品图文描述");
    EXPECT_EQ(keyboardUp(), c.keyboard);
    EXPECT_EQ(screen->isEditing(), c.keyboard);
    EXPECT_EQ(screen->htmlString(), c.html);
    EXPECT_EQ(screen->editor()->enabledToolbarItems(),
              (std::vector<std::string>{PLRichTextEditor::kBoldItem, PLRichTextEditor::kTextColorItem,
                                        PLRichTextEditor::kInsertImageItem}));
    EXPECT_EQ(screen->editor()->maxImagePickNumOnce(), 9u);
    EXPECT_EQ(screen->editor()->maxImageSize(), 2097152u);

    // Coming back from a screen pushed from here does not open it again.
    screen->editor()->dismissKeyboard();
    push(std::make_shared<ViewController>());
    ASSERT_TRUE(ui::tapBack(*nav));
    settle();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(keyboardUp());
    // Back to the root, so that the next case starts from a fresh stack.
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(DescriptionEditor, PartsOnlyTheWebSiteCanEditShowTheNoticeBandUnderTheEditor) {
  for (const bool components : {true, false}) {
    SCOPED_TRACE(components);
    open("<p>a</p>", components);
    const auto bounds = screen->view()->bounds();
    const auto band = screen->componentInfoView();
    // The editor gives up exactly the band's 50 points, so the two meet without a gap or an
    // overlap.
    EXPECT_EQ(screen->editor()->frame(),
              platform::Rect(0, 0, bounds.width(), bounds.height() - (components ? 50 : 0)));
    ASSERT_EQ(band != nullptr, components);
    if (band) {
      EXPECT_EQ(band->superview(), screen->view());
      EXPECT_EQ(band->frame(), platform::Rect(0, bounds.height() - 50, bounds.width(), 50));
      EXPECT_EQ(band->backgroundColor(), platform::Color::rgb255(246, 246, 246));
      auto label = ui::findFirst<platform::Label>(band);
      ASSERT_TRUE(label);
      EXPECT_EQ(label->text(), "手机端仅支持基础图文信息的显示和编辑\n更多操作请使用电脑登陆" +
                                   MZGoodsLook::webSiteDomain() + "进行编辑");
      EXPECT_EQ(label->textColor(), platform::Color::rgb255(153, 153, 153));
      // The last subview is a hairline along the band's top edge, half a point high; being last,
      // it is drawn above the others.
      EXPECT_EQ(band->subviews().back()->frame(), platform::Rect(0, 0, bounds.width(), 0.5));
    }
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(DescriptionEditor, BackWithoutChangesLeavesAtOnceAndDropsThePickedPictures) {
  open("<p>a</p>");
  const auto picked = cachedPicture("A1JPG");
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  // Looked for before settling: an unchanged description must not raise the question even for a
  // moment.
  EXPECT_FALSE(ui::visibleAlert());
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_FALSE(std::filesystem::exists(picked));
  EXPECT_TRUE(handed.empty());
}

// Nothing closes the editor by hand: leaving the screen lets it go, and it ends then, taking its
// keyboard bar with it.
TEST_F(DescriptionEditor, LeavingTheScreenEndsTheEditor) {
  open("");
  ASSERT_TRUE(keyboardUp());
  // A weak pointer, so that the test itself does not keep the editor alive.
  std::weak_ptr<PLRichTextEditor> editor = screen->editor();
  ASSERT_TRUE(PLRichTextEditor::sharedInputAccessoryView());
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  // The keyboard was up, so the screen waits this long before it pops.
  ui::advance(MZRichTextEditorController::kQuitDelay);
  settle();
  ASSERT_EQ(top(), root);
  // The fixture's own reference is the last one the test knows of; while it is held the editor
  // could not end.
  screen.reset();
  settle();
  EXPECT_TRUE(editor.expired());
  EXPECT_FALSE(PLRichTextEditor::sharedInputAccessoryView());
}

TEST_F(DescriptionEditor, BackAfterTypingAsksAndOnlyDiscardingLeaves) {
  open("");
  typeText("新款");
  const auto picked = cachedPicture("B2JPG");
  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  // The back button lowers the keyboard before the question is answered.
  EXPECT_FALSE(keyboardUp());
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "放弃图文编辑吗？");
  EXPECT_EQ(alert->buttons, (std::vector<std::string>{"继续编辑", "放弃编辑"}));
  ASSERT_TRUE(ui::pressAlertButton("继续编辑"));
  settle();
  EXPECT_TRUE(shown());
  EXPECT_EQ(screen->editor()->getText(), "新款");
  // Going on with editing must keep the picked files, since the text may still point at them.
  EXPECT_TRUE(std::filesystem::exists(picked));

  ASSERT_TRUE(ui::tap(*screen->navigationItem().leftBarButtonItem()));
  ASSERT_TRUE(ui::pressAlertButton("放弃编辑"));
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_TRUE(handed.empty());
  EXPECT_FALSE(std::filesystem::exists(picked));
}

// Pictures picked from the album through the picture tool come back as their local addresses,
// and their files stay for the upload.
TEST_F(DescriptionEditor, DoneHandsBackTheHtmlAndItsLocalPictures) {
  auto album = platform::AlbumSource::shared();
  for (const char* id : {"A1", "B2"}) {
    // The id and the extension in the address make up the cached file's name: id=A1 with ext=JPG
    // becomes A1JPG, as expected below.
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id + "&ext=JPG",
                     std::make_shared<platform::Image>(4, 4, 1, platform::Color::redColor()), nullptr});
  }
  open("<p>x<img src=\"http://img.example/k.jpg\"></p>");
  // With contents the page opens without the keyboard: the merchant puts the caret in it first,
  // and its tools show above the keyboard.
  EXPECT_FALSE(keyboardUp());
  screen->editor()->focusTextEditor();
  ASSERT_TRUE(keyboardUp());
  typeText("y");
  auto tool = std::static_pointer_cast<platform::Button>(screen->editor()->toolbarItems().at(2)->customView());
  ASSERT_TRUE(ui::tap(*tool));
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(screen->presentedViewController());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->tapButton("从相册中选择"));
  ui::advance(ViewController::kTransitionDuration);
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 9u);
  ASSERT_TRUE(album->choose({0, 1}));
  ui::advance(ViewController::kTransitionDuration);
  auto hud = MZProgressHUD::shared();
  EXPECT_TRUE(hud->isVisible() && hud->isDescendantOf(*screen->view()));  // while the pictures are made
  // The pictures are made off to the side, so the test waits for that work and then runs the main
  // loop once to deliver the results.
  PLBrummelImagePicker::drainProcessing();
  ui::advance(0);
  EXPECT_FALSE(hud->isVisible());

  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  // The result is handed over as soon as the button is tapped, before the delayed leaving; the
  // count at the end shows that it is not handed over twice.
  ASSERT_EQ(handed.size(), 1u);
  const auto folder = "file://" + PLBrummelImagePicker::cacheFolderPath().string();
  // Only the two album pictures are listed, in the order they were chosen. The picture at an http
  // address stays out, as there is nothing to upload for it.
  EXPECT_EQ(handed[0].localURLs, (std::vector<std::string>{folder + "/A1JPG", folder + "/B2JPG"}));
  EXPECT_NE(handed[0].html.find("http://img.example/k.jpg"), std::string::npos);
  EXPECT_NE(handed[0].html.find("y"), std::string::npos);
  for (const auto& url : handed[0].localURLs) EXPECT_TRUE(std::filesystem::exists(url.substr(7))) << url;
  settle();
  ui::advance(MZRichTextEditorController::kQuitDelay);
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_EQ(handed.size(), 1u);
}

TEST_F(DescriptionEditor, LeavingWithTheKeyboardUpWaitsHalfASecond) {
  open("");
  ASSERT_TRUE(keyboardUp());
  ASSERT_TRUE(ui::tap(*screen->navigationItem().rightBarButtonItem()));
  EXPECT_FALSE(keyboardUp());
  // Stops a hundredth of a second short of the delay and then adds that hundredth, which pins the
  // moment of leaving from both sides.
  ui::advance(MZRichTextEditorController::kQuitDelay - 0.01);
  EXPECT_TRUE(shown());
  ui::advance(0.01);
  settle();
  EXPECT_EQ(top(), root);
  EXPECT_EQ(handed.size(), 1u);
}

// "完成" before the editor's page has loaded hands back the description it was given, not the
// empty editor.
TEST_F(DescriptionEditor, DoneBeforeThePageLoadedKeepsTheDescription) {
  screen = std::make_shared<MZRichTextEditorController>();
  screen->setHtmlString("<p>旧描述</p>");
  screen->completionBlock = [this](const std::string& out, const std::vector<std::string>& urls) {
    handed.push_back({out, urls});
  };
  // Pushed directly instead of through open(), so that the page has not loaded by the time done()
  // runs; the assertion below makes sure of it.
  nav->pushViewController(screen, false);
  ASSERT_FALSE(screen->editor()->editorLoaded());
  screen->done();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].html, "<p>旧描述</p>");
  EXPECT_TRUE(handed[0].localURLs.empty());
}

}  // namespace
