#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/ScreenText.h"

namespace platform {
class Control;
}

// The commands a person types at the program (docs/program.md): each works the front screen as the
// text display numbered it, or brings an outside event (a push, an opened URL, going to the
// background, a buyer's chat message or a token error through the local platform). Main loop only.
class MZCommandInterpreter {
 public:
  static constexpr const char* kErrorDomain = "program.command";
  static constexpr const char* kPlatformUrlVariable = "MZ_LOCAL_PLATFORM_URL";

  enum class Outcome { Continue, Quit };

  explicit MZCommandInterpreter(std::ostream& out) : out_(out) {}

  // Every screen shown is also written there as "screen-0001.png", "screen-0002.png"...
  void setPngFolder(std::filesystem::path folder) { pngFolder_ = std::move(folder); }

  // What the screen shows, for the rest before each command to wait on: its words, else
  // "(picture)" while a picture is drawn with no words, else nothing.
  static std::string look();
  // Lets the loop come to rest, then prints the front screen when it changed since last shown.
  void showScreen();
  // Shows the screen as it stands now, then runs one command line. An error says what went wrong.
  platform::Result<Outcome> run(const std::string& line);
  // Runs one command line on the screen as last shown, without letting it come to rest first: for
  // a driver that looks at each screen (showScreen) before it decides what to do there.
  platform::Result<Outcome> perform(const std::string& line);

  // The front screen as last captured.
  const platform::screen::ScreenText& screen() const { return screen_; }
  std::size_t screensShown() const { return shown_; }

  // The words of a command line: blanks separate, double quotes keep blanks ("a b"), \" is a quote.
  static platform::Result<std::vector<std::string>> split(const std::string& line);
  static std::string help();

 private:
  // One entry of the command table: what `help` lists, a line on what it does, the first words that
  // run it (none: another use of the command before it) and how it is done.
  struct Command {
    std::string usage;
    std::string what;
    std::vector<std::string> names;
    std::function<platform::Result<Outcome>(MZCommandInterpreter&, const std::vector<std::string>& words, const std::string& line)> run;
  };
  using Table = std::vector<std::vector<Command>>;
  // The commands, by the lines `help` lists them on: the parts below, in this order.
  static const Table& commands();
  static Table screenCommands();
  static Table pressCommands();
  static Table deviceCommands();
  static Table systemCommands();
  static Table platformCommands();
  static Table runCommands();

  platform::Result<Outcome> dispatch(const std::vector<std::string>& words, const std::string& line);
  platform::Result<const platform::screen::ScreenElement*> element(const std::string& numberOrLabel) const;
  platform::Result<void> writePng(const std::filesystem::path& file) const;
  platform::Result<void> wait(const std::vector<std::string>& words);
  platform::Result<void> swipe(const std::vector<std::string>& words);
  platform::Result<void> sendBuyerMessage(const std::string& buyer, const std::string& text);
  // POSTs the body to the local platform's control entry; `what` names the request in errors.
  platform::Result<void> postToPlatform(const std::string& path, const std::string& body, const std::string& what);
  // Pulls the list (the screen's first without one) down past its top, or drags it past its end.
  platform::Result<void> drag(bool toTop, std::shared_ptr<platform::ScrollView> list = nullptr);
  // `more [<list>] [up|down|left|right]`: scrolls a list a page that way, or past its end.
  platform::Result<void> scroll(const std::vector<std::string>& words);
  // A finger on a control: touchdown presses and holds it, dragoff and dragback move the held
  // finger off and back onto it, release lifts it (inside or outside, as it lies).
  platform::Result<void> finger(const std::string& command, const std::vector<std::string>& words);
  platform::Result<void> back();
  // The hit test of a command that names no element (`back`, `more`, `refresh`): a finger at the
  // view's middle must reach it; the error names it as the screen numbered it, else as `name`.
  platform::Result<void> reach(const std::shared_ptr<platform::View>& view, const std::string& name) const;
  platform::Result<void> longPress(const platform::screen::ScreenElement& element);
  platform::Result<void> takePhoto(const std::vector<std::string>& words);
  // Holds a picture file up to the camera while a scanner reads codes.
  platform::Result<void> showToCamera(const std::vector<std::string>& words);
  // Puts the phone at a place (the location stand-in): the screens that are locating get the fix,
  // and the place's names answer their reverse geocoding.
  platform::Result<void> locate(const std::vector<std::string>& words);
  platform::Error failure(const std::string& message) const;

  std::ostream& out_;
  std::optional<std::filesystem::path> pngFolder_;
  platform::screen::ScreenText screen_;
  std::string lastShown_;
  std::size_t shown_ = 0;
  // The views' digest when the screen last came to rest; none once a command acted since.
  std::optional<std::uint64_t> restedOn_;
  std::weak_ptr<platform::Control> held_;
};
