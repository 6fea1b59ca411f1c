/*
 * Ties the fields of brochures and goods templates to their JSON keys and builds the banner
 * address of a head style. Each mapping is built once and then shared by its callers.
 */
#include "brochures/MZBrochureModel.h"

#include "service/MZServerConfig.h"

// Styles count from 1 and the array from 0, so style 2 reads entry 1 and gives
// "/pictures/4a90e2.png" after the web base. The range check keeps other values out of the array
// and returns an empty string.
std::string MZBrochureModel::getBannerUrlByType(std::int64_t style) {
  // One fixed picture a style, on the platform's picture host.
  static constexpr const char* kBanners[] = {"ff6a50", "4a90e2", "7ed321", "f5a623"};
  if (style < 1 || style > 4) return {};
  return MZServerConfig::current().mobileWebBase + "/pictures/" + kBanners[style - 1] + ".png";
}

// The static is set up at the first call, which C++ makes thread-safe. Only "id" differs from its
// field, brochureID.
const platform::JsonModel<MZBrochureModel>& MZBrochureModel::jsonModel() {
  static const auto model = platform::JsonModel<MZBrochureModel>("MZBrochureModel")
                                .required("id", &MZBrochureModel::brochureID)
                                .required("title", &MZBrochureModel::title)
                                .required("sub_title", &MZBrochureModel::sub_title)
                                .required("third_title", &MZBrochureModel::third_title)
                                .required("goods_ids", &MZBrochureModel::goods_ids)
                                .required("create_time", &MZBrochureModel::create_time)
                                .required("show_type", &MZBrochureModel::show_type)
                                .required("show_title", &MZBrochureModel::show_title)
                                .required("url", &MZBrochureModel::url)
                                .required("background", &MZBrochureModel::background);
  return model;
}

// A new template field needs its own entry here to be mapped.
const platform::JsonModel<MZBrochureProductTemplateModel>& MZBrochureProductTemplateModel::jsonModel() {
  static const auto model = platform::JsonModel<MZBrochureProductTemplateModel>("MZBrochureProductTemplateModel")
                                .required("title", &MZBrochureProductTemplateModel::title)
                                .required("type", &MZBrochureProductTemplateModel::type)
                                .required("url", &MZBrochureProductTemplateModel::url);
  return model;
}
