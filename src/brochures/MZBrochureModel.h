#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/JsonMapper.h"

// One brochure as the gateway sends it. Every key is required: a brochure object that lacks one
// fails to map. A brochure never saved has id 0.
struct MZBrochureModel {
  std::int64_t brochureID = 0;  // "id"
  std::string title;            // the name, and the first line of the head
  std::string sub_title;
  std::string third_title;
  std::vector<std::string> goods_ids;  // decimal texts, in the chosen order
  std::string create_time;             // shown as the server formats it
  std::int64_t show_type = 0;          // the goods template's type
  std::string show_title;
  std::string url;  // the brochure's page on the platform
  std::int64_t background = 0;  // head style 1 to 4

  // The fixed banner picture of a head style 1 to 4, on the platform's picture host; "" otherwise.
  static std::string getBannerUrlByType(std::int64_t style);

  static const platform::JsonModel<MZBrochureModel>& jsonModel();
};

// One goods template the platform offers; type -1 marks a tile that cannot be chosen.
struct MZBrochureProductTemplateModel {
  std::string title;
  std::int64_t type = 0;
  std::string url;  // the template's sample picture

  static const platform::JsonModel<MZBrochureProductTemplateModel>& jsonModel();
};
