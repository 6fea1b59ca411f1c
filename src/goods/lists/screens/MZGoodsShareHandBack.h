#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZProductModel.h"
#include "platform/ui/ViewController.h"

// What the share sheet leaves to the goods screens: "商品二维码" pushes the goods QR card,
// "发送给客户" presents the send-to-customer screen with the item as a chat message.
namespace MZGoodsShareHandBack {
inline constexpr const char* kQRTitle = "商品二维码";
inline constexpr const char* kSendTitle = "发送给客户";
inline constexpr const char* kSendStoryboard = "Webview";
inline constexpr const char* kSendIdentifier = "sendproductnv";
inline constexpr const char* kMoments = "朋友圈";

// The channels of a goods share sheet, in the order shown.
const std::vector<std::string>& sheetChannels();
// The item's address to share: `share_url`, else `detail_url`.
std::string shareUrl(const MZProductModel& product);
// The `url` of each of the item's pictures, in order.
std::vector<std::string> pictureUrls(const MZProductModel& product);

// The three texts of a goods message to a customer.
struct SendContent {
  std::string content;               // the num_iid
  std::string customerContent;       // "【title】" followed by the link, if any
  std::string contentForPeloraUser;  // the message card as JSON text
};
SendContent sendContent(const MZProductModel& product, const std::string& shortUrl);

// How the send screen's first screen takes the texts; installed by the chat screens' folder.
using SendSetUp = std::function<void(platform::ViewController& firstScreen, const SendContent& content)>;
void setSendSetUp(SendSetUp setUp);
bool hasSendSetUp();

// Carries out a handed-back channel for the item from `from`.
void open(platform::ViewController& from, const MZProductModel& product, const std::string& title,
          const std::string& shortUrl);
}  // namespace MZGoodsShareHandBack
