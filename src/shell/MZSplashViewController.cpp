/*
 * Keeps the launch snapshot on screen while it asks the server for an advertisement and a
 * one-second timer runs. The timer, the answer and the finished download all lead to
 * displaySplashImage(), where the first to arrive decides between the fresh picture, the cached
 * one and none. A chosen picture fades in, stays for a while and then leads to dismiss(), which
 * hands the controller to the block given at construction. Callbacks hold the controller weakly,
 * so a pending timer or request does not keep it alive.
 */
#include "shell/MZSplashViewController.h"

#include <chrono>
#include <cmath>
#include <system_error>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/net/HttpSession.h"
#include "platform/ui/Screen.h"
#include "shell/MZSplashImageService.h"

namespace {

platform::Duration seconds(double s) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s));
}

}  // namespace

std::weak_ptr<MZSplashViewController> MZSplashViewController::weakSelf() {
  // shared_from_this() needs an owning shared_ptr, so this cannot be used from the constructor.
  return std::static_pointer_cast<MZSplashViewController>(shared_from_this());
}

void MZSplashViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  renderLaunchImageView();
  startLoadingSplashInfo();
}

void MZSplashViewController::renderLaunchImageView() {
  // Without a snapshot an empty view of the screen's size takes its place.
  if (!snapshot_) snapshot_ = std::make_shared<platform::View>(platform::Screen::main().bounds());
  // Index 0 keeps the snapshot beneath the advertisement, which is added on top later.
  view()->insertSubview(snapshot_, 0);
}

void MZSplashViewController::startLoadingSplashInfo() {
  // Each round starts from a clean state; a displayed_ left true would make the new round's choice
  // return at once.
  loadedImage_ = nullptr;
  timeout_ = false;
  displayed_ = false;
  imageModel_.reset();
  auto weak = weakSelf();
  // Scheduled before the request because an empty version is answered inside the call below, and
  // that answer must find a timer to cancel.
  skipTimer_ = platform::RunLoop::main().schedule(seconds(kWaitSeconds), [weak] {
    if (auto self = weak.lock()) self->skipLoading();
  });
  const auto screen = platform::Screen::main().bounds();
  MZSplashImageService::getSplashImageWithVersion(
      platform::Bundle::main().shortVersion, static_cast<std::uint64_t>(std::trunc(screen.size.width)),
      static_cast<std::uint64_t>(std::trunc(screen.size.height)),
      {[weak](platform::Result<MZSplashImageModel> answer) {
         auto self = weak.lock();
         if (!self) return;
         if (!answer) {
           platform::logInfo("splash: " + answer.error().describe());
           // With no model set, the choice falls through to the picture cached earlier.
           return self->displaySplashImage();
         }
         self->imageModel_ = *answer;
         const auto cached = MZSplashImageService::cachedURL();
         // A picture already remembered under this address needs no download. For another address
         // the timer keeps running while the picture loads.
         if (cached && *cached == answer->image_url) {
           self->displaySplashImage();
         } else {
           self->loadImage(answer->image_url);
         }
         // The remembered address stays, so the same address later finds no file and shows nothing.
         if (!answer->is_show) {
           if (const auto path = MZSplashImageService::cachedImagePath()) {
             std::error_code ec;
             std::filesystem::remove(*path, ec);
           }
         }
       },
       "splash advertisement"});
}

void MZSplashViewController::loadImage(const std::string& url) {
  // Nothing is loaded, and the wait timer is left to make the choice.
  if (url.empty()) return;
  platform::HttpRequest request;
  request.url = url;
  request.maximumBodySize = kMaximumPictureBytes;
  auto weak = weakSelf();
  auto task = platform::HttpSession::shared().downloadTaskWithRequest(
      std::move(request),
      [url](const platform::HttpResponse&) -> std::optional<std::filesystem::path> {
        // The name comes from the address, so downloads of different pictures do not share a
        // temporary file.
        return platform::AppPaths::tmp() / ("splash-" + platform::md5Hex(url) + ".download");
      },
      [weak, url](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& result) {
        if (result.error || !result.location) {
          if (result.error) platform::logInfo("splash picture: " + result.error->describe());
          // A failed download makes no choice itself; the timer still falls back to the cache.
          return;
        }
        auto image = platform::ImageCodec::readFile(*result.location);
        std::error_code ec;
        // The temporary file goes whether or not it could be decoded, since the picture is now in
        // memory.
        std::filesystem::remove(*result.location, ec);
        if (!image) {
          platform::logWarning("splash picture " + url + ": " + image.error().describe());
          return;
        }
        auto picture = std::make_shared<platform::Image>(std::move(*image));
        // The controller may be gone by now. Caching below does not depend on it, so the next
        // launch can still use the picture.
        if (auto self = weak.lock()) {
          self->loadedImage_ = picture;
          self->displaySplashImage();
        }
        if (auto cached = MZSplashImageService::cacheSplashImage(picture, url); !cached) {
          platform::logWarning("splash cache: " + cached.error().describe());
        }
      });
  task->resume();
}

void MZSplashViewController::skipLoading() {
  timeout_ = true;
  displaySplashImage();
}

void MZSplashViewController::displaySplashImage() {
  skipTimer_.invalidate();
  // Every road to this choice runs on the main loop, so the flag alone makes it once.
  if (displayed_) return;
  displayed_ = true;
  // An answer that says not to show outranks both the fresh and the cached picture.
  if (imageModel_ && !imageModel_->is_show) return dismiss();
  // A fresh picture counts only within the wait. If the answer comes at 0.4 s and the download at
  // 1.3 s, the timer has chosen the cache at 1.0 s, and the later call stops at displayed_.
  if (!timeout_ && loadedImage_) return displaySplashImage(loadedImage_);
  displayCachedSplashImage();
}

void MZSplashViewController::displayCachedSplashImage() {
  if (auto cached = MZSplashImageService::cachedSplashImage()) return displaySplashImage(cached);
  dismiss();
}

void MZSplashViewController::displaySplashImage(const std::shared_ptr<platform::Image>& image) {
  auto weak = weakSelf();
  platform::RunLoop::main().post([weak, image] {
    auto self = weak.lock();
    if (!self) return;
    // The image view is made once and reused by later calls.
    if (!self->splashImageView_) {
      self->splashImageView_ = std::make_shared<platform::ImageView>(self->view()->bounds());
      self->splashImageView_->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
      self->splashImageView_->setContentMode(platform::ContentMode::ScaleAspectFill);
    }
    self->splashImageView_->setImage(image);
    // Starts transparent so that the animation below has something to fade from.
    self->splashImageView_->setAlpha(0);
    self->view()->addSubview(self->splashImageView_);
    auto shown = self->splashImageView_;
    platform::View::animate(kFadeSeconds, [shown] { shown->setAlpha(1); }, [weak](bool) {
      auto self = weak.lock();
      if (!self) return;
      // The showing time starts when the fade ends, so dismissal comes about 0.3 + 2.0 = 2.3 s
      // after the fade began.
      self->dismissTimer_ = platform::RunLoop::main().schedule(seconds(kShowSeconds), [weak] {
        if (auto self = weak.lock()) self->dismiss();
      });
    });
  });
}

void MZSplashViewController::dismiss() {
  if (!dismissBlock_) return;
  auto weak = weakSelf();
  // Posted, so the block does not run inside the caller's own call. The locked pointer keeps the
  // controller alive while the block runs, even if the block lets go of it.
  platform::RunLoop::main().post([weak] {
    if (auto self = weak.lock(); self && self->dismissBlock_) self->dismissBlock_(*self);
  });
}
