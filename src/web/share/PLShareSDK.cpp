/*
 * Turns a share payload into the message of its target, hands it to the share kits, the SMS
 * composer or the pasteboard, and reports the outcome in two steps. The send itself returns at
 * once with whether it was taken. The final answer comes later, through handleOpenURL for the kits
 * or composerFinished for SMS, and both pass through handleResult to the one weakly held delegate,
 * which must therefore be set before answers arrive. Pictures are fetched by way of temporary
 * files, and album saves run as a chain of callbacks tied to the current generation.
 */
#include "web/share/PLShareSDK.h"

#include <chrono>

#include "media/MZImageLoader.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using Kits = platform::ShareKits;

struct State {
  // Whoever sets the delegate must keep it alive; once it is gone, results are dropped silently.
  std::weak_ptr<PLShareDelegate> delegate;
  // Moves at every reset, so album answers of an earlier run are dropped.
  std::uint64_t generation = 0;
};

// The state is allocated once and never deleted, because the reset hook keeps the raw pointer. A
// reset empties it in place, so the reference stays valid.
State& state() {
  static State* shared = [] {
    auto* made = new State;
    platform::registerResetHook([made] {
      // Read before the wipe, which would set the counter back to 0. After generation 4 comes 5,
      // so a job stamped 4 or earlier cannot match again.
      const auto generation = made->generation + 1;
      *made = State();
      made->generation = generation;
    });
    return made;
  }();
  return *shared;
}

// Absent data becomes a JSON null, so the key is still present in the message.
nlohmann::json dataOrNull(const std::optional<std::string>& data) {
  return data ? nlohmann::json(*data) : nlohmann::json(nullptr);
}

// A GET whose body is kept as it came (a picture is no JSON reply); `done` gets the task's result
// and the body, nothing when none was kept.
void download(const std::string& url,
              std::function<void(const platform::HttpTaskResult&, std::optional<std::string>)> done) {
  static unsigned next = 0;
  // The counter gives each download its own file (share-1, share-2), so that overlapping downloads
  // do not write over each other.
  const auto file = platform::AppPaths::tmp() / ("share-" + std::to_string(++next));
  (void)platform::createDirectories(file.parent_path());
  platform::HttpRequest request;
  request.url = url;
  request.timeout = std::chrono::seconds(PLShareSDK::kFetchTimeoutSeconds);
  // 10 << 20 is 10,485,760 bytes.
  request.maximumBodySize = PLShareSDK::kMaximumPictureBytes;
  auto task = platform::HttpSession::shared().downloadTaskWithRequest(
      request, [file](const platform::HttpResponse&) { return std::optional(file); },
      [done = std::move(done)](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
        std::optional<std::string> body;
        if (result.location) {
          if (auto bytes = platform::readFile(*result.location)) body = std::move(*bytes);
          // The file is removed whether or not it could be read, as the body now lives in memory.
          // Passing an error code keeps a failed removal from throwing.
          std::error_code ignored;
          std::filesystem::remove(*result.location, ignored);
        }
        done(result, std::move(body));
      });
  task->resume();
}

// Pictures written to the album one after another, so the album keeps their order.
struct SaveJob {
  std::vector<platform::Image> pictures;
  // Index of the next picture to write. It moves on for failures too, while `saved` counts
  // successes only: three pictures with one failed write end at next 3, saved 2.
  std::size_t next = 0;
  std::size_t saved = 0;
  std::uint64_t generation = 0;
  std::function<void(std::size_t)> done;
};

// Writes one picture and calls itself again from the album's answer, so at most one write of a job
// is open. The callback holds the shared job, which keeps the pictures alive between steps.
void saveNext(std::shared_ptr<SaveJob> job) {
  // After a reset the chain stops here without calling `done`, so a caller must not count on it in
  // that case.
  if (job->generation != state().generation) return;
  if (job->next == job->pictures.size()) {
    if (job->done) job->done(job->saved);
    return;
  }
  // The index moves before the write starts, so the answer finds it already pointing at the
  // following picture.
  const auto& picture = job->pictures[job->next++];
  platform::PhotoAlbum::shared()->saveImage(picture, [job](platform::Result<std::filesystem::path> written) {
    if (written) {
      ++job->saved;
    } else {
      platform::logWarning("share: album save: " + written.error().describe());
    }
    saveNext(job);
  });
}

}  // namespace

// The three connect calls return true whatever the kit makes of the identifier; the value is no
// proof of a working registration.
bool PLShareSDK::connectWechatWithAppId(const std::string& appId) {
  Kits::shared()->registerApp("wechat", appId);
  return true;
}

bool PLShareSDK::connectQQWithAppId(const std::string& appId) {
  Kits::shared()->registerApp("qq", appId);
  return true;
}

bool PLShareSDK::connectWeiboWithAppId(const std::string& appKey) {
  Kits::shared()->registerApp("weibo", appKey);
  return true;
}

void PLShareSDK::setResponseDelegate(std::weak_ptr<PLShareDelegate> delegate) {
  state().delegate = std::move(delegate);
}

// Picks the send by target. WeChat and QQ can answer with negative codes while the others give 0
// or 1, so test for a value above 0: kNotInstalled is -1 and would pass as true.
std::int64_t PLShareSDK::shareWithShareInfo(const PLShareInfo& info) {
  switch (info.shareType) {
    case PLShareInfo::kWechat:
    case PLShareInfo::kWechatTimeline:
      return shareToWechatWithShareInfo(info, info.mediaType, info.shareType == PLShareInfo::kWechatTimeline);
    case PLShareInfo::kQQ:
    case PLShareInfo::kQzone:
      return shareToQQ(info, info.mediaType, info.shareType == PLShareInfo::kQzone);
    case PLShareInfo::kWeibo:
      return shareToWeibo(info, info.mediaType) ? 1 : 0;
    case PLShareInfo::kPaste:
      return shareToPasteWithShareInfo(info) ? 1 : 0;
    case PLShareInfo::kSms:
      return shareToSmsWithShareInfo(info, nullptr) ? 1 : 0;
    default:
      return 0;
  }
}

std::int64_t PLShareSDK::shareToWechatWithShareInfo(const PLShareInfo& info, std::int64_t mediaType, bool timeline) {
  auto kits = Kits::shared();
  // Installation is tested first, so a missing application gives -1 even when the API is
  // unsupported as well.
  if (!kits->wechat().installed) return kNotInstalled;
  if (!kits->wechat().supportsApi) return kApiUnsupported;
  nlohmann::json message = {{"title", info.title},
                            {"description", info.content},
                            {"mediaTagName", kMediaTagName},
                            {"messageExt", kMessageExt},
                            {"messageAction", kMessageAction}};
  // Starts as a text message. Only a web page or picture clears bText below, so an unknown media
  // kind goes out as text.
  nlohmann::json request = {{"text", info.content}, {"scene", timeline ? 1 : 0}, {"bText", true}};
  if (mediaType == PLShareInfo::kWebPage || mediaType == PLShareInfo::kPicture) {
    request["bText"] = false;
    message["thumbData"] = dataOrNull(info.thumbImageData);
    if (mediaType == PLShareInfo::kWebPage) {
      message["mediaObject"] = {{"type", "webpage"}, {"webpageUrl", info.url}};
    } else {
      nlohmann::json picture = {{"type", "image"}};
      // Data at hand wins over the address. With neither, the media object holds nothing but its
      // type.
      if (info.imageData) {
        picture["imageData"] = *info.imageData;
      } else if (!info.imageURL.empty()) {
        picture["imageUrl"] = info.imageURL;
      }
      message["mediaObject"] = std::move(picture);
    }
  }
  request["message"] = std::move(message);
  // kSent means the kit accepted the request. Whether the user completed or cancelled the share is
  // known only when handleOpenURL gets the answer.
  return kits->sendWechat(std::move(request)) ? kSent : kRefused;
}

std::int64_t PLShareSDK::shareToQQ(const PLShareInfo& info, std::int64_t mediaType, bool qzone) {
  auto kits = Kits::shared();
  if (!kits->qq().installed) return kNotInstalled;
  if (!kits->qq().supportsApi) return kApiUnsupported;
  // Stays null for a media kind other than the three below; the kit is still called and its code
  // decides the result.
  nlohmann::json object = nullptr;
  if (mediaType == PLShareInfo::kWebPage) {
    object = {{"type", "news"},
              {"url", info.url},
              {"title", info.title},
              {"description", info.content},
              {"previewImageData", dataOrNull(info.thumbImageData)}};
  } else if (mediaType == PLShareInfo::kPicture) {
    object = {{"type", "image"},
              {"data", dataOrNull(info.imageData)},
              {"previewImageData", dataOrNull(info.thumbImageData)},
              {"title", info.title},
              {"description", info.content}};
  } else if (mediaType == PLShareInfo::kText) {
    object = {{"type", "text"}, {"text", info.content}};
  }
  const int code = kits->sendQQ({{"object", std::move(object)}}, qzone);
  platform::logInfo("share: QQ send code " + std::to_string(code));
  // The kit's codes are not those of Sent: its 0 becomes kSent (1), its 1 becomes kNotInstalled
  // (-1), its 2 becomes kApiUnsupported (-2), and the rest become kRefused (0).
  switch (code) {
    case 0:
      return kSent;
    case 1:
      return kNotInstalled;
    case 2:
      return kApiUnsupported;
    default:
      return kRefused;
  }
}

// The content is always the text, and the media kind adds at most one part: a web page as
// mediaObject or a picture as imageObject. A text share has neither.
nlohmann::json PLShareSDK::messageToShareWithShareInfo(const PLShareInfo& info, std::int64_t mediaType) {
  nlohmann::json message = {{"text", info.content}};
  const std::string objectID = info.objectID.value_or(kDefaultObjectID);
  if (mediaType == PLShareInfo::kWebPage) {
    message["mediaObject"] = {{"objectID", objectID},
                              {"title", info.title},
                              {"description", info.content},
                              {"thumbnailData", dataOrNull(info.thumbImageData)},
                              {"webpageUrl", info.url}};
  } else if (mediaType == PLShareInfo::kPicture) {
    message["imageObject"] = {{"imageData", dataOrNull(info.imageData)}};
  }
  return message;
}

bool PLShareSDK::shareToWeibo(const PLShareInfo& info, std::int64_t mediaType) {
  // The nested braces matter to nlohmann::json: a list made only of pairs that start with a string
  // becomes an object, as in Other_Info_3, while {"obj1", "obj2"} becomes an array. The objectID
  // falls back to the same default as in the message, so the two agree.
  nlohmann::json request = {
      {"authRequest", {{"redirectURI", kWeiboRedirectURI}, {"scope", "all"}}},
      {"message", messageToShareWithShareInfo(info, mediaType)},
      {"access_token", nullptr},
      {"userInfo",
       {{"ShareMessageFrom", "SendMessageToWeiboViewController"},
        {"Other_Info_1", 123},
        {"Other_Info_2", {"obj1", "obj2"}},
        {"objectID", info.objectID.value_or(kDefaultObjectID)},
        {"Other_Info_3", {{"key1", "obj1"}, {"key2", "obj2"}}}}}};
  return Kits::shared()->sendWeibo(std::move(request));
}

bool PLShareSDK::shareToPasteWithShareInfo(const PLShareInfo& info) {
  // Only the content is copied; title, address and pictures are left out.
  platform::Pasteboard::general().setString(info.content);
  return true;
}

bool PLShareSDK::shareToSmsWithShareInfo(const PLShareInfo& info,
                                         const std::shared_ptr<platform::ViewController>& screen) {
  // Without a screen the composer goes over the screen in front.
  auto kits = Kits::shared();
  // The screen in front is looked up only when the device can send text and no screen was given.
  // If none is found, nothing is presented.
  if (!kits->canSendText() || !(screen ? screen : getCurrentVC())) return false;
  kits->presentComposer(info.content, [](Kits::ComposerResult r) { composerFinished(static_cast<int>(r)); });
  return true;
}

bool PLShareSDK::shareToSmsWithShareContent(const std::string& body,
                                            const std::shared_ptr<platform::ViewController>& screen) {
  auto kits = Kits::shared();
  // Unlike the form taking a payload, a null screen is refused here, with no search for another.
  if (!screen || !kits->canSendText()) return false;
  kits->presentComposer(body, [](Kits::ComposerResult r) { composerFinished(static_cast<int>(r)); });
  return true;
}

// Takes the composer's result as an int, so the header needs no type of the kits. Everything but
// cancelled and sent counts as failure.
void PLShareSDK::composerFinished(int result) {
  switch (static_cast<Kits::ComposerResult>(result)) {
    case Kits::ComposerResult::Cancelled:
      return handleResult(PLShareDelegate::kCancelled, PLShareInfo::kSms);
    case Kits::ComposerResult::Sent:
      return handleResult(PLShareDelegate::kSuccess, PLShareInfo::kSms);
    default:
      return handleResult(PLShareDelegate::kFailure, PLShareInfo::kSms);
  }
}

bool PLShareSDK::openWechat() {
  if (!Kits::shared()->wechat().installed) return false;
  platform::Application::shared().openURL(kWechatOpenURL);
  // Tells that WeChat is installed; the outcome of opening it is not looked at.
  return true;
}

// Offers the address to each kit in turn and stops at the first that returns a value. True means
// the address was recognised, even if the share failed or was cancelled. Each kit has its own code
// for cancelling: -1 for Weibo, the text "-4" for QQ, -2 for WeChat.
bool PLShareSDK::handleOpenURL(const std::string& url) {
  auto kits = Kits::shared();
  if (auto status = kits->takeWeiboURL(url)) {
    const std::int64_t result = *status == 0    ? PLShareDelegate::kSuccess
                                : *status == -1 ? PLShareDelegate::kCancelled
                                                : PLShareDelegate::kFailure;
    handleResult(result, PLShareInfo::kWeibo);
    return true;
  }
  if (auto answer = kits->takeQQURL(url)) {
    // QQ answers with text, so the comparison is exact: "0" is success, while an empty text is a
    // failure.
    const std::int64_t result = *answer == "0"    ? PLShareDelegate::kSuccess
                                : *answer == "-4" ? PLShareDelegate::kCancelled
                                                  : PLShareDelegate::kFailure;
    handleResult(result, PLShareInfo::kQQ);
    return true;
  }
  if (auto code = kits->takeWechatURL(url)) {
    const std::int64_t result = *code == 0    ? PLShareDelegate::kSuccess
                                : *code == -2 ? PLShareDelegate::kCancelled
                                              : PLShareDelegate::kFailure;
    // The answer does not tell the scenes apart, so a timeline share is also reported as kWechat,
    // just as a Qzone share is reported as kQQ.
    handleResult(result, PLShareInfo::kWechat);
    return true;
  }
  return false;
}

void PLShareSDK::handleResult(std::int64_t result, std::int64_t type) {
  // Locking holds the delegate for the length of the call, even if its last other owner lets go of
  // it meanwhile.
  if (auto delegate = state().delegate.lock()) delegate->shareResponse(result, type);
}

void PLShareSDK::loadImageDataWithURL(const std::string& url,
                                      platform::Completion<std::optional<std::string>> completion) {
  // Answered inside this call, before any request, so the caller must be ready for the completion
  // at once.
  if (MZImageLoader::namesNoPicture(url)) return completion(std::nullopt);
  download(url, [completion, url](const platform::HttpTaskResult& result, std::optional<std::string> body) {
    if (result.error) {
      platform::logWarning("share: picture " + url + ": " + result.error->describe());
      return completion(std::nullopt);
    }
    // A refused status carries an error page, not the picture.
    const bool refused = result.response && result.response->statusCode >= 400;
    // Status 404 gives nothing even with a body, while 399 and below go on to the body check.
    // Without a response, the body alone decides.
    if (refused || !body || body->empty()) return completion(std::nullopt);
    completion(std::move(*body));
  });
}

void PLShareSDK::loadImageWithImageURL(
    const std::string& url,
    std::function<void(const platform::HttpResponse& response, const std::string& data)> completionHandler) {
  // Here the handler is not called at all, unlike loadImageDataWithURL, which always completes
  // such an address with nothing.
  if (MZImageLoader::namesNoPicture(url)) return;
  download(url, [completionHandler = std::move(completionHandler), url](const platform::HttpTaskResult& result,
                                                                        std::optional<std::string> body) {
    // The presence of a reply decides, not the absence of an error: a request that got a reply and
    // then failed still reaches the handler, with an empty text if no body was kept.
    if (!result.response) {
      platform::logWarning("share: picture " + url + ": " +
                           (result.error ? result.error->describe() : std::string("no reply")));
      return;
    }
    if (completionHandler) completionHandler(*result.response, body.value_or(std::string()));
  });
}

// Decodes the pictures now, writes them later, and copies the text before returning. The result
// speaks of the text only: pictures without a text give false although they are being saved, so
// use `saved` to learn about the album.
bool PLShareSDK::saveImagesShareInfoWithImageDatas(const std::optional<std::vector<std::string>>& imageDatas,
                                                   const std::optional<std::string>& stringToCopy,
                                                   std::function<void(std::size_t saved)> saved) {
  if (!imageDatas) return false;
  auto job = std::make_shared<SaveJob>();
  // Stamped now and not on the later turn, so a reset between the two drops the job.
  job->generation = state().generation;
  job->done = std::move(saved);
  for (const auto& data : *imageDatas) {
    // Undecodable data never enters the job, so it does not count as saved: three items with one
    // bad one report at most 2.
    if (auto picture = platform::ImageCodec::decode(data)) {
      job->pictures.push_back(std::move(*picture));
    } else {
      platform::logWarning("share: a picture to save is left out: " + picture.error().describe());
    }
  }
  // Even with nothing to write, `saved` comes on a later turn, never inside this call.
  platform::RunLoop::main().post([job] { saveNext(job); });
  if (!stringToCopy || stringToCopy->empty()) return false;
  platform::Pasteboard::general().setString(*stringToCopy);
  return true;
}

// Finds the window first, then its screen. Null comes back when there is no key window, or when
// neither the first view nor the window supplies a screen.
std::shared_ptr<platform::ViewController> PLShareSDK::getCurrentVC() {
  auto& app = platform::Application::shared();
  auto window = app.keyWindow();
  // A key window at another level is swapped for the first normal one. If there is none, the key
  // window itself is kept.
  if (window && window->windowLevel() != platform::Window::kLevelNormal) {
    for (const auto& w : app.windows()) {
      if (w->windowLevel() == platform::Window::kLevelNormal) {
        window = w;
        break;
      }
    }
  }
  if (!window) return nullptr;
  const auto& views = window->subviews();
  if (!views.empty()) {
    // A first view without a controller falls through to the root screen, as does a window without
    // views.
    if (auto screen = views.front()->viewController()) return screen;
  }
  return window->rootViewController();
}
