/*
 * Fetches a distribution seller's data and levels and changes the level, handing each reply to its
 * reader in MZDistributorReplies. A seller id of 0 is answered on the spot and never reaches the
 * network.
 */
#include "customers/MZDistributorService.h"

#include "customers/MZDistributorReplies.h"

using nlohmann::json;

MZDistributorService& MZDistributorService::klass() {
  static MZDistributorService instance;
  return instance;
}

std::shared_ptr<platform::HttpTask> MZDistributorService::getDistributorBaseInfo(
    std::int64_t sellerId, PLResultCompletion<std::optional<MZDistributorInfoModel>> completeBlock) {
  // The completion runs before this method returns, so a caller must have its own state ready
  // before calling.
  if (sellerId == 0) {
    completeBlock(std::optional<MZDistributorInfoModel>());
    return nullptr;
  }
  return klass().call<std::optional<MZDistributorInfoModel>>(kBaseInfo, {{"seller_mzv_id", sellerId}}, MZDistributorReplies::infoFromReply,
                                                             std::move(completeBlock));
}

std::shared_ptr<platform::HttpTask> MZDistributorService::getDistributorLevelInfo(
    std::int64_t sellerId, PLResultCompletion<std::optional<MZDistributorLevelListModel>> completeBlock) {
  // The same answer as for a level list that does not map; the result alone does not tell the two
  // apart.
  if (sellerId == 0) {
    completeBlock(std::optional<MZDistributorLevelListModel>());
    return nullptr;
  }
  return klass().call<std::optional<MZDistributorLevelListModel>>(kLevels, {{"seller_mzv_id", sellerId}}, MZDistributorReplies::levelsFromReply,
                                                                  std::move(completeBlock));
}

std::shared_ptr<platform::HttpTask> MZDistributorService::updateDistributorLevel(std::int64_t sellerId, std::int64_t level_id,
                                                                                 PLResultCompletion<bool> completeBlock) {
  // Answers false and not an error, which looks like a change the server declined. `level_id` has
  // no such check: a 0 is sent as it is.
  if (sellerId == 0) {
    completeBlock(false);
    return nullptr;
  }
  return klass().call<bool>(kUpdateLevel, {{"level_id", level_id}, {"seller_mzv_id", sellerId}}, MZDistributorReplies::updatedFromReply,
                            std::move(completeBlock));
}
