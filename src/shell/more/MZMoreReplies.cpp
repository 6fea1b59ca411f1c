// The reply mappers of the More tab's services, apart from the calls so the fuzz target can take them alone.
#include "shell/more/MZMoreService.h"
#include "shell/more/MZSystemSettingService.h"

#include "platform/foundation/Log.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

// Gives a reply of the wrong shape the same domain, code and text as a failed download; only the
// added context tells what was wrong.
platform::Error malformed(const std::string& what) {
  return platform::Error(platform::Error::kURLDomain, PLServiceError::kDownloadWithoutFile,
                         PLServiceError::kDownloadFailedText)
      .addContext(what);
}

}  // namespace

platform::Result<MZExhibitions> MZMoreService::exhibitionsFromReply(const nlohmann::json& reply) {
  const auto& groups = PLServiceReply::at(reply, {"response", "exhibitions"});
  if (!groups.is_array()) return malformed("exhibitions: no list");
  MZExhibitions out;
  // Fewer than two groups is a success with all four lists empty, not an error. Groups after the
  // second are ignored.
  if (groups.size() < 2) return out;
  for (std::size_t g = 0; g < 2; ++g) {
    const auto& group = groups[g];
    if (!group.is_array()) return malformed("exhibitions: group " + std::to_string(g) + " is no list");
    auto& models = g == 0 ? out.header : out.footer;
    auto& images = g == 0 ? out.headerImages : out.footerImages;
    for (const auto& entry : group) {
      auto model = MZExhibitionModel::initWithDic(entry);
      // One bad entry fails the whole reply, so the lists are never returned partly filled.
      if (!model) return platform::Error(model.error()).addContext("exhibitions group " + std::to_string(g));
      // The address is copied before the model is moved from on the next line. Pushing both for
      // each entry keeps image and model at the same index.
      images.push_back(model->itemPicUrl);
      models.push_back(std::move(*model));
    }
  }
  return out;
}

platform::Result<MZMoreMenu> MZMoreService::menuFromReply(const nlohmann::json& reply) {
  const auto& groups = PLServiceReply::at(reply, {"response", "moremenu"});
  if (!groups.is_array()) return malformed("moremenu: no list");
  MZMoreMenu out;
  for (const auto& group : groups) {
    if (!group.is_array()) return malformed("moremenu: a group is no list");
    std::vector<MZServerCustomPageModel> rows;
    for (const auto& entry : group) {
      auto row = platform::fromJson<MZServerCustomPageModel>(entry);
      if (!row) {
        platform::logWarning("more menu: a row left out: " + row.error().describe());
        // Unlike a bad exhibition, an unreadable row costs only itself.
        continue;
      }
      rows.push_back(std::move(*row));
    }
    // Counted after the skipping and before the move empties rows: three entries with one
    // unreadable give a count of 2.
    out.counts.push_back(rows.size());
    out.groups.push_back(std::move(rows));
  }
  return out;
}

// A failure is logged here and still returned, so the caller has to handle it as well.
platform::Result<MZNoticeResponse> MZSystemSettingService::noticesFromReply(const nlohmann::json& reply) {
  auto response = PLServiceReply::model<MZNoticeResponse>(reply, "notice list");
  if (!response) platform::logError("Parse error: " + response.error().describe());
  return response;
}

platform::Result<std::vector<MZPreferenceModel>> MZSystemSettingService::preferencesFromReply(const nlohmann::json& reply) {
  const auto& data = PLServiceReply::at(reply, {"data"});
  if (!data.is_array()) {
    return malformed("preference list: data is no list");
  }
  std::vector<MZPreferenceModel> items;
  for (const auto& entry : data) {
    // The first item that fails ends the mapping with its error, so a returned list holds every
    // entry in the server's order.
    MZ_TRY(auto item, PLServiceReply::model<MZPreferenceModel>(entry, "preference item"));
    items.push_back(std::move(item));
  }
  return items;
}
