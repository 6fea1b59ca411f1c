#pragma once

#include <memory>
#include <string>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/ViewController.h"

// Sharing a brochure and sending it to a customer in reception, as the list, the preview and the
// created screen do it.
namespace MZBrochureSharing {

inline constexpr const char* kSendTitle = "发送给客户";
inline constexpr int kSendTypeBrochure = 5;

// What the send-to-customer screen's first screen takes.
struct SendContent {
  int sendType = kSendTypeBrochure;
  std::string content;          // the brochure's id
  std::string customerContent;  // "【title】link"
};

SendContent sendContent(const MZBrochureModel& brochure, const std::string& link);
// The list's title has an ASCII colon; the preview's and the created screen's a full-width one.
std::string listShareTitle(const MZBrochureModel& brochure);
std::string shareTitle(const MZBrochureModel& brochure);

// Opens the share sheet with "发送给客户" first; that item presents the send screen over `screen`.
void showShareSheet(const std::shared_ptr<platform::ViewController>& screen, const MZBrochureModel& brochure,
                    const std::string& title);
// Presents the send-to-customer screen (storyboard "Webview", `identifier`) over `screen`.
void presentSendScreen(platform::ViewController& screen, const char* identifier, const MZBrochureModel& brochure,
                       const std::string& link);

}  // namespace MZBrochureSharing
