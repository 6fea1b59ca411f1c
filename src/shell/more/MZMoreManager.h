#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "service/MZServerCustomPageModel.h"
#include "shell/more/MZExhibitionModel.h"

// The More tab's menu and banners for the chosen shop. Fetches replace the lists; a failed fetch
// falls back to what was cached for the shop (written only by saveToLocal). A row whose `new_sign`
// is -1 loses its dot once opened, until the server sends the same title with another
// `created_time`. Main loop only; the service replies hold the manager weakly.
class MZMoreManager : public std::enable_shared_from_this<MZMoreManager> {
 public:
  // Keys of the current shop's cache, each formed with the shop's id.
  static constexpr const char* kHeaderImagesKey = "headerExhibitionImageArr%@";
  static constexpr const char* kHeaderDataKey = "headerExhibitionData%@";
  static constexpr const char* kFooterImagesKey = "footerExhibitionImageArr%@";
  static constexpr const char* kFooterDataKey = "footerExhibitionData%@";
  static constexpr const char* kCountsKey = "sectionAndRowNum%@";
  static constexpr const char* kMenuKey = "moreMunu%@";

  std::vector<MZExhibitionModel> headerExhibitionData;
  std::vector<std::string> headerExhibitionImageArr;
  std::vector<MZExhibitionModel> footerExhibitionData;
  std::vector<std::string> footerExhibitionImageArr;
  std::vector<std::vector<MZServerCustomPageModel>> moreMunu;
  std::vector<std::size_t> sectionAndRowNum;
  std::function<void()> loadExhibitionBlock;
  std::function<void()> loadMoreMenuBlock;

  void fetchHttpExhibitionData();
  void fetchHttpMoreMenuData();
  // Clears the dot of the row (section: menu group) and keeps its read mark for the shop.
  void hasReadMenuWithIndexPath(platform::IndexPath indexPath);
  bool saveToLocal();
  void initListFromLocal();
  void initScrollViewFromLocal();

  // A key above for the current shop.
  static std::string shopKey(const std::string& format);
  // Where the `created_time` of the row last opened with this title is kept for the current shop.
  static std::string readMarkKey(const std::string& title);

 private:
  void removeOlderKeysOnce();
};
