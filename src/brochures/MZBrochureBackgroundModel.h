#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "brochures/MZBrochureModel.h"

// One head style: its name, pictures and sample texts, and how many characters of each title the
// head shows.
struct MZBrochureHeadStyle {
  std::int64_t type = 0;
  const char* name = "";
  const char* thumbnail = "";
  const char* headView = "";
  const char* title = "";
  const char* subTitle = "";
  const char* thirdTitle = "";
  std::size_t titleLength = 0, subTitleLength = 0, thirdTitleLength = 0;
};

// A brochure's head: a background style 1 to 4 and three lines of titles.
struct MZBrochureBackgroundModel {
  std::int64_t type = 0;
  std::string title;
  std::string subTitle;
  std::string thirdTitle;

  // The style table; nothing for any other type.
  static std::optional<MZBrochureHeadStyle> style(std::int64_t type);
  static MZBrochureBackgroundModel backgroundModelWithType(std::int64_t type);
  static std::string defaultTitleByType(std::int64_t type);
  static std::string defaultSubTitleByType(std::int64_t type);
  static std::string defaultThirdTitleByType(std::int64_t type);
  static MZBrochureBackgroundModel backgroundModelWithBrochureModel(const MZBrochureModel& brochure);
};
