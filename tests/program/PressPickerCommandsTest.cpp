// The commands that reach past taps: a press held on an element (the edit menu it shows is read
// after the screen and its item tapped through the hit test), a drag of one grid picture onto another, the album and camera stand-ins'
// screens answered with taps and commands, and `back` closing a presented screen.
#include <gtest/gtest.h>

#include <sstream>

#include "goods/MZMoveNewGoodsImagesView.h"
#include "media/PLVelmarImagePicker.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "program/MZCommandInterpreter.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using platform::IndexPath;

// Checks longer interactions from both ends: what the interpreter prints or refuses, and what the
// application's own objects were told. Each test builds its view or picker on an empty root
// controller, sends command lines through the fixture's single interpreter, and compares the
// results recorded by callbacks. Element numbers belong to a reading of the screen, so a test
// reads it again after a screen opens or closes before going on. Output gathers in one stream for
// the whole test, which is why it is searched for a phrase rather than compared whole.
struct GridHost : MZMoveNewGoodsImagesViewDelegate {
  std::vector<std::string> moves;
  void moveNewGoodsImagesViewMoveAtIndexPath(platform::CollectionView&, IndexPath a, IndexPath b) override {
    moves.push_back(std::to_string(a.row) + ">" + std::to_string(b.row));
  }
};

// Writes a plain PNG of the given size under the test home and returns its path. The size is how a
// test recognises the picture later. EXPECT is used because ASSERT cannot return from a function
// with a value, so the path comes back even when writing failed.
std::filesystem::path pictureFile(const std::string& name, int width, int height) {
  const auto file = mztest::TestEnvironment::home() / name;
  platform::Image image(width, height, 1, platform::Color::rgb255(0, 120, 0));
  auto png = platform::ImageCodec::encodePNG(image);
  EXPECT_TRUE(png && platform::writeFileAtomically(file, *png));
  return file;
}

class PressPickerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::make_shared<platform::ViewController>();
    window = ui::showInWindow(root);
  }
  // The menu controller is shared by the whole process, so a menu left open here would still be
  // there for the next test.
  void TearDown() override { platform::MenuController::shared().reset(); }

  // Stops at the first refused line, but ASSERT leaves only this helper: the calling test carries
  // on with its next statement.
  void run(std::initializer_list<std::string> lines) {
    for (const auto& line : lines) {
      auto ran = interpreter.run(line);
      ASSERT_TRUE(ran) << line << ": " << ran.error().message;
    }
  }
  // For a line that must be refused. If it succeeds after all, the empty string returned also
  // fails the caller's search for a message.
  std::string failureOf(const std::string& line) {
    auto ran = interpreter.run(line);
    EXPECT_FALSE(ran) << line;
    return ran ? std::string() : ran.error().message;
  }
  // Runs show so that the text comes from a fresh reading. Some callers drop the text and want
  // only the new reading.
  std::string shown() {
    EXPECT_TRUE(interpreter.run("show"));
    return interpreter.screen().text();
  }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::Window> window;
  std::ostringstream out;
  MZCommandInterpreter interpreter{out};
};

TEST_F(PressPickerCommands, APictureIsDraggedOntoAnotherAndAHeldNoteShowsItsMenu) {
  auto grid = MZMoveNewGoodsImagesView::initWithFrame(platform::Rect(0, 80, 320, 0));
  auto host = std::make_shared<GridHost>();
  grid->setMoveImagesDelegate(host);
  std::vector<std::shared_ptr<platform::Image>> pictures;
  for (int i = 0; i < 3; ++i) pictures.push_back(std::make_shared<platform::Image>(4, 4, 1, platform::Color::rgb255(i * 50, 0, 0)));
  grid->setImages(pictures);
  root->view()->addSubview(grid);

  // A note that shows the edit menu when held, as a chat bubble does.
  auto note = std::make_shared<platform::Label>(platform::Rect(10, 20, 200, 40));
  note->setText("备注");
  note->setUserInteractionEnabled(true);
  note->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>());
  std::vector<std::string> copied;
  auto press = std::make_shared<platform::LongPressGestureRecognizer>();
  // Weak, because the note holds the recognizer and the recognizer holds this action; a strong
  // pointer would close the circle and keep all of them alive.
  std::weak_ptr<platform::Label> weakNote = note;
  press->addAction([&copied, weakNote](platform::GestureRecognizer& g) {
    auto note = weakNote.lock();
    // The action can be called for several states of one press; answering only Began sets the menu
    // up once.
    if (!note || g.state() != platform::GestureRecognizer::State::Began) return;
    auto& menu = platform::MenuController::shared();
    menu.setMenuItems({{"复制", [&copied, weakNote] {
                          if (auto held = weakNote.lock()) copied.push_back(held->text());
                        }}});
    menu.setTargetRect(note->bounds(), note);
    menu.setMenuVisible(true);
  });
  note->addGestureRecognizer(press);
  root->view()->addSubview(note);

  interpreter.showScreen();
  const auto& elements = interpreter.screen().elements;
  std::vector<int> items;
  for (const auto& e : elements) {
    if (e.kind == platform::screen::ScreenElement::Kind::Item) items.push_back(e.number);
  }
  ASSERT_GE(items.size(), 3u) << interpreter.screen().text();
  run({"drag " + std::to_string(items[0]) + " " + std::to_string(items[2])});
  ASSERT_FALSE(host->moves.empty());
  // Only the last report is compared, so moves reported on the way, such as "0>1", would not fail
  // the test.
  EXPECT_EQ(host->moves.back(), "0>2");

  run({"hold 备注"});
  EXPECT_NE(shown().size(), 0u);
  const auto* item = interpreter.screen().find("复制");
  ASSERT_TRUE(item) << out.str();
  // The number printed by hold must equal the one in the later reading, so a person can type what
  // the menu line showed.
  EXPECT_NE(out.str().find("menu: [" + std::to_string(item->number) + " 复制]\n"), std::string::npos) << out.str();
  run({"tap 复制"});
  EXPECT_EQ(copied, std::vector<std::string>{"备注"});
  EXPECT_FALSE(platform::MenuController::shared().isMenuVisible());

  struct Case {
    std::string line;
    const char* says;
  };
  // In turn: a missing second target, a target that is on screen but takes no dropped picture, and
  // a number that no element has.
  const std::vector<Case> cases = {
      {"drag " + std::to_string(items[0]), "usage: drag <target> <onto-target>"},
      {"drag " + std::to_string(items[0]) + " 备注", "is not where"},
      {"hold 99", "nothing on screen is \"99\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_NE(failureOf(c.line).find(c.says), std::string::npos) << failureOf(c.line);
  }
}

TEST_F(PressPickerCommands, TheAlbumListsItsPicturesAndAPersonTicksPicksOrCancels) {
  auto picker = PLVelmarImagePicker::initWithViewController(root);
  // One entry for each completion call: a list of the ticked pictures, or an empty optional when
  // the picker was cancelled.
  std::vector<std::optional<std::vector<platform::PhotoAsset>>> picks;
  picker->setAlbumCompletionBlock([&](const auto& assets) { picks.push_back(assets); });
  picker->setMaxPickNum(2);

  const auto file = pictureFile("leaf.png", 30, 20);
  // The same file given three times makes three separate pictures, numbered 1 to 3.
  run({"album " + file.string(), "album " + file.string(), "album " + file.string()});
  EXPECT_NE(out.str().find("album: 照片 3 is " + file.string()), std::string::npos) << out.str();
  const auto text = mztest::TestEnvironment::home() / "note.txt";
  // This file exists and can be read, so it is refused for its content; the path after it fails
  // because nothing is there.
  ASSERT_TRUE(platform::writeFileAtomically(text, std::string("not a picture")));
  EXPECT_NE(failureOf("album " + text.string()).find("neither a PNG nor a JPEG"), std::string::npos);
  EXPECT_NE(failureOf("album /no/such/file.png").find("the album did not take the picture"), std::string::npos);

  picker->showAlbum();
  auto screen = shown();
  EXPECT_NE(screen.find("[1 取消]"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[3 照片 1]"), std::string::npos) << screen;
  // At most two: the third tick is refused; ticking again unticks.
  run({"tap 照片 1", "tap 5", "tap 4"});
  // With 照片 1 at number 3, number 5 is 照片 3 and number 4 is 照片 2. The first two taps fill the
  // limit of two, so 照片 2 stays without a tick.
  screen = shown();
  EXPECT_NE(screen.find("照片 1 ✓"), std::string::npos) << screen;
  EXPECT_NE(screen.find("照片 3 ✓"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("照片 2 ✓"), std::string::npos) << screen;
  run({"tap 完成"});
  shown();
  ASSERT_EQ(picks.size(), 1u);
  ASSERT_TRUE(picks[0]);
  EXPECT_EQ(picks[0]->size(), 2u);
  // Five album lines, three pictures: the two refused ones added nothing, and picking took nothing
  // out of the album.
  EXPECT_EQ(platform::AlbumSource::shared()->assets().size(), 3u);
  EXPECT_FALSE(root->presentedViewController());

  // `back` on the presented picker is its cancel.
  picker->showAlbum();
  shown();
  run({"back"});
  shown();
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_FALSE(picks[1]);
  EXPECT_FALSE(root->presentedViewController());
  // With the picker closed, the root controller has nothing to go back from, so the same command
  // is now refused.
  EXPECT_NE(failureOf("back").find("there is no back button"), std::string::npos);
}

TEST_F(PressPickerCommands, TheCameraTakesTheNamedPictureOrWhatItSees) {
  auto picker = PLVelmarImagePicker::initWithViewController(root);
  // A null entry stands for a cancelled camera.
  std::vector<std::shared_ptr<platform::Image>> photos;
  picker->setCameraCompletionBlock([&](std::shared_ptr<platform::Image> image) { photos.push_back(image); });
  EXPECT_NE(failureOf("photo").find("the camera is not open"), std::string::npos);

  picker->showCamera();
  auto screen = shown();
  EXPECT_NE(screen.find("拍摄"), std::string::npos) << screen;
  run({"photo " + pictureFile("shot.png", 48, 36).string()});
  shown();
  ASSERT_EQ(photos.size(), 1u);
  ASSERT_TRUE(photos[0]);
  EXPECT_EQ(photos[0]->pixelWidth(), 48);

  picker->showCamera();
  shown();
  run({"tap 拍摄"});  // the shutter takes what the lens sees: the last scene
  shown();
  ASSERT_EQ(photos.size(), 2u);
  // 48 is the width of shot.png: the scene set by the earlier photo line outlasts the closing and
  // reopening of the camera.
  EXPECT_EQ(photos[1]->pixelWidth(), 48);

  picker->showCamera();
  shown();
  // A picture that cannot be read leaves the camera open, so the cancel button can still be tapped
  // below.
  EXPECT_NE(failureOf("photo " + (mztest::TestEnvironment::home() / "none.png").string()).find("cannot read"), std::string::npos);
  run({"tap 取消"});
  shown();
  // Three showings, three calls: the failed photo line delivered nothing, and the third entry
  // comes from the cancel.
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_FALSE(photos[2]);
}

}  // namespace
