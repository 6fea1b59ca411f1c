#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cards/MZStepBaseController.h"
#include "media/MZUpLoadImageViewWidget.h"
#include "media/MZUploadImageTool.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "service/MZErrorToast.h"

// What the card creation host and its steps share: the accent colours, the screen size and the
// picture upload both the host and an edited step run.
namespace create_card {

inline const platform::Color kAccent = platform::Color::rgb255(255, 80, 80);
inline const platform::Color kIndicatorIdle = platform::Color::rgb255(213, 224, 232);

double screenWidth();
double screenHeight();

// The upload's id and address, as the step base and the host read them.
std::int64_t attachmentId(const std::optional<nlohmann::json>& result);
std::string attachmentUrl(const std::optional<nlohmann::json>& result);

// Runs one picture through the cloud store under the overlay; `uploaded` gets the upload's result;
// a failed upload shows the toast here and calls nothing.
template <class Screen>
void uploadPicture(const std::shared_ptr<Screen>& screen, const platform::Image& image,
                   std::function<void(Screen&, const std::optional<nlohmann::json>&)> uploaded) {
  screen->uploadImageView = MZUpLoadImageViewWidget::initWithFrame(platform::Rect(0, 0, 100, 100));
  std::weak_ptr<Screen> weak = screen;
  auto result = std::make_shared<std::optional<nlohmann::json>>();
  screen->uploadImageTool = MZUploadImageTool::initWithUploadImages(
      {std::make_shared<platform::Image>(image)},
      [weak](double fraction) {
        auto self = weak.lock();
        if (self && self->uploadImageView)
          self->uploadImageView->updateImageWithTotalBytes(100, static_cast<std::int32_t>(fraction * 100));
      },
      [result](const std::optional<nlohmann::json>& one, std::int64_t, const std::optional<platform::Error>& error) {
        if (!error && one) *result = *one;
      },
      [weak, result, uploaded](const std::optional<std::vector<nlohmann::json>>&, const std::optional<platform::Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (self->uploadImageView) self->uploadImageView->removeAllViewFormSuperView();
        self->uploadImageView = nullptr;
        self->uploadImageTool = nullptr;
        if (error || !*result) {
          MZErrorToast::show(error, std::string(MZStepBaseController::kServerError));
          return;
        }
        uploaded(*self, *result);
      });
  screen->uploadImageTool->startUpload();
}

}  // namespace create_card
