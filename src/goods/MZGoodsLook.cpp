/*
 * Supplies what the goods editing screens share beyond colours: bundle pictures, the web host name
 * and a preset grouped table.
 */
#include "goods/MZGoodsLook.h"

#include "platform/foundation/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "service/MZServerConfig.h"

std::shared_ptr<platform::Image> MZGoodsLook::picture(const std::string& name) {
  auto loaded = platform::ImageCodec::named(name);
  if (!loaded) {
    platform::logWarning("goods picture " + name + ": " + loaded.error().describe());
    // Callers get null for a picture that fails to load and must be able to carry on with it.
    return nullptr;
  }
  return loaded.value();
}

std::string MZGoodsLook::webSiteDomain() {
  std::string base = MZServerConfig::current().mobileWebBase;
  if (auto scheme = base.find("://"); scheme != std::string::npos) base.erase(0, scheme + 3);
  if (auto path = base.find('/'); path != std::string::npos) base.erase(path);
  return base;
}

std::shared_ptr<platform::TableView> MZGoodsLook::groupedTable(const platform::Rect& frame) {
  auto table = std::make_shared<platform::TableView>(frame, platform::TableViewStyle::Grouped);
  table->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
  table->setBackgroundColor(background());
  table->setSeparatorColor(separator());
  table->setSeparatorInset({0, 15, 0, 0});
  return table;
}
