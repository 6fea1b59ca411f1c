#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "service/MZOauthEntryService.h"
#include "service/MZServerCustomPageModel.h"
#include "shell/more/MZExhibitionModel.h"

// The two banners of the More tab: pictures (in step with their exhibitions) above and below the menu.
struct MZExhibitions {
  std::vector<std::string> headerImages;
  std::vector<MZExhibitionModel> header;
  std::vector<std::string> footerImages;
  std::vector<MZExhibitionModel> footer;
};

// The More tab's menu: one group of action rows per table section, and the row count of each.
struct MZMoreMenu {
  std::vector<std::size_t> counts;
  std::vector<std::vector<MZServerCustomPageModel>> groups;
};

// The menu and banners the platform configures per shop. Neither call caches replies.
class MZMoreService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kExhibitions{"xsm.shop.exhibitions/1.0.0/get"};
  static constexpr PLServiceEndpoint kMoreMenu{"xsm.shop.moremenu/1.0.0/get"};

  static MZMoreService& klass();

  static std::shared_ptr<platform::HttpTask> getExhibitionModelWithBlock(PLResultCompletion<MZExhibitions> completion);
  static std::shared_ptr<platform::HttpTask> getMoreMenuModelWithBlock(PLResultCompletion<MZMoreMenu> completion);

  // `exhibitions` must be a list: fewer than two groups give no banners, more than two are cut to
  // the first two. A group that is no list, or an entry that is no object, fails the reply.
  static platform::Result<MZExhibitions> exhibitionsFromReply(const nlohmann::json& reply);
  // `moremenu` must be a list of lists; a row that does not map is left out of its group.
  static platform::Result<MZMoreMenu> menuFromReply(const nlohmann::json& reply);
};
