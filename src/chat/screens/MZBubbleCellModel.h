#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Completion.h"
#include "platform/foundation/Result.h"

namespace platform {
class DispatchQueue;
class View;
}

struct MZUserMessageModel;
struct MZSocketMessageModel;

// The layout model of a chat bubble: the content view a message shows in its bubble, the content's
// size and the kind of row that carries it; and the row lists of a conversation built from history
// pages and arrivals, with a time row over every silence of more than five minutes.
class MZBubbleCellModel {
 public:
  // A long text keeps its first 23 UTF-16 units, cut back to the last whole character.
  static constexpr std::size_t kShortTextUnits = 23;
  // Messages further apart than this get a time row between them.
  static constexpr std::int32_t kSilence = 300;

  enum CellType { kTimeRow = 0, kCustomer = 1, kShop = 2, kAdminNotice = 3, kShopNews = 4 };

  // The rows and the picture messages of a conversation, oldest first.
  using Models = std::vector<std::shared_ptr<MZBubbleCellModel>>;
  struct Lists {
    Models items;
    Models images;
  };

  std::shared_ptr<MZSocketMessageModel> message;
  double width = 0;
  double height = 0;
  std::shared_ptr<platform::View> contetnCTV;

  // Copies the message and builds its content view and size; never fails.
  static std::shared_ptr<MZBubbleCellModel> instanceFromMessage(const MZSocketMessageModel& message);
  // A page of history, newest first, put in front of the lists already held.
  static Lists getBubbleArrayFromDialogList(const std::vector<MZSocketMessageModel>& page, const Models& items,
                                            const Models& images);
  // One more message at the end (a time row first after a silence); pictures with a server id
  // join the picture list when one is given.
  static Lists addItemData(const std::shared_ptr<MZBubbleCellModel>& model, const Models& items,
                           const std::optional<Models>& images);
  // Whether a "news" or "multicard" message shows as a block of articles.
  static bool isNewsBlock(const MZSocketMessageModel& message);

  int getCellType() const;
  double getCellHeight() const;
  double getMessageWidth() const;
  double getCellWidth() const { return getMessageWidth() + 33; }
  bool isEqual(const MZBubbleCellModel& other) const;

  // A recording's length known: the label reads it and the bubble takes N x 2.4 + 60 points (at
  // most the screen's width less 128), N the seconds rounded half away from zero.
  void setVoiceDuration(double seconds);
  // Where a received recording and its WAV rendition are kept: named from a hash of the address,
  // never from a name the server suggests.
  static std::filesystem::path voiceFile(const std::string& url, const char* extension);
  // The address of the recording's AMR rendition.
  static std::string voiceAddress(const std::string& resourceUrl);
  // The length of a WAV file in seconds; nothing for a file that does not read as WAV.
  static std::optional<double> wavDuration(const std::filesystem::path& path);

  // The most of a received recording that is downloaded: a minute, the longest the recorder makes,
  // is about 100 KB.
  static constexpr std::int64_t kMaximumVoiceBytes = 2LL << 20;
  // The most the received recordings kept in Documents take, both renditions counted, as the
  // pictures' disk cache: past it the files used longest ago are removed.
  static constexpr std::uint64_t kMaximumKeptVoiceBytes = 50ull << 20;
  // Answered once, on the main loop; a handler dropped unanswered (a download task that went)
  // reports itself as lost.
  using VoiceHandler = platform::Completion<platform::Result<std::filesystem::path>>;
  // Downloads a received recording's AMR rendition into its file (voiceFile), at most
  // kMaximumVoiceBytes; `done` gets the file, or the error, on the main loop.
  static void downloadVoice(const std::string& resourceUrl, VoiceHandler done);
  // Makes the WAV file beside an AMR file when it is missing, on voiceQueue(); `done` gets the WAV
  // file, or the converter's error (AudioConverter::kTooLong past its bound), on the main loop. An
  // AMR file that does not convert is removed. A download and a WAV made or used count as a use of
  // the received recordings kept (kMaximumKeptVoiceBytes).
  static void convertVoice(const std::filesystem::path& amr, VoiceHandler done);
  // Where recordings are converted, off the main loop.
  static platform::DispatchQueue& voiceQueue();

  static std::string getShortContentFromUserMessage(const MZUserMessageModel& message);
  static std::string getShortContentFromUserMessage(const MZSocketMessageModel& message);
  static std::string shortContent(const std::string& messageType, const std::string& content,
                                  const std::optional<std::string>& menuName);
  // The longest prefix of at most `units` UTF-16 units that ends on a character boundary.
  static std::string prefixOnCharacters(const std::string& text, std::size_t units);

 private:
  static void fetchVoice(const std::shared_ptr<MZBubbleCellModel>& model);
  void measureSentVoice();
  // Measures a WAV file, converting it from the AMR file first when it is missing.
  void measureVoice(const std::filesystem::path& amr, const std::filesystem::path& wav);
  // The bubble cell showing this model's content view, if any, takes the model's width.
  void widenShownBubble();
};
