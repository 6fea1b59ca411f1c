/*
 * Reads goods groups and pages of them from JSON, sets the hint of the hidden-in-list group and
 * compares groups as shown. The hint is among the compared fields, so a group that was given it
 * differs from a copy still without it; treat both sides alike before comparing.
 */
#include "goods/lists/MZTagModel.h"

const platform::JsonModel<MZTagModel>& MZTagModel::jsonModel() {
  using M = MZTagModel;
  static const auto model = platform::JsonModel<M>("MZTagModel")
                                .required("id", &M::id)
                                .required("name", &M::name)
                                .required("created", &M::created)
                                .required("tag_url", &M::tag_url)
                                .optional("share_url", &M::share_url)
                                .required("item_num", &M::item_num)
                                .required("type", &M::type)
                                .optional("prompt", &M::prompt);
  return model;
}

bool MZTagModel::setPromptForSysHiddenTag() {
  // The type test keeps a merchant's own group that happens to bear this name from getting the
  // hint.
  if (type == 0 || name != kHiddenInListName) return false;
  prompt = kHiddenInListPrompt;
  return true;
}

bool MZTagModel::isSameTag(const MZTagModel* other) const {
  // A null other answers false before any field is read.
  return other && other->id == id && other->prompt == prompt && other->created == created &&
         other->tag_url == tag_url && other->type == type && other->name == name;
}

const platform::JsonModel<MZTagsResponse>& MZTagsResponse::jsonModel() {
  static const auto model = platform::JsonModel<MZTagsResponse>("MZTagsResponse")
                                .required("total_results", &MZTagsResponse::total_results)
                                .required("tags", &MZTagsResponse::tags);
  return model;
}
