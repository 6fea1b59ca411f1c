#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/web/WebView.h"

// The page's side of the bridge, as the platform's pages provide it: trigger() dispatches the
// named event with the data object on the document.
inline bool installBridgePage(platform::WebView& view) {
  return view
      .evaluateJavaScript(
          "window.PeloraJSBridge = { trigger: function (name, data) {"
          "  var e = document.createEvent('Events'); e.initEvent(name, true, true); e.data = data;"
          "  document.dispatchEvent(e); } };")
      .ok();
}

// The (datatype, data text) of each "dataReady" the page received.
inline std::vector<std::pair<std::string, std::string>> dataReadyEvents(const platform::WebView& view) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& event : view.receivedEvents()) {
    if (event.type != "dataReady") continue;
    const auto& data = event.fields.value("data", nlohmann::json::object());
    out.emplace_back(data.value("datatype", ""), data.value("data", ""));
  }
  return out;
}
