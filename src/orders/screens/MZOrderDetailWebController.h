#pragma once

#include <memory>
#include <optional>
#include <string>

#include "web/MZWebViewController.h"

// One trade's detail page: the platform's page for the trade, shown by the web page screen.
class MZOrderDetailWebController : public MZWebViewController {
 public:
  // Null for a missing or empty address.
  static std::shared_ptr<MZOrderDetailWebController> webViewWithUrl(const std::optional<std::string>& url,
                                                                    bool openJSBridge);
  std::optional<std::string> orderTid;
};
