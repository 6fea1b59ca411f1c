/*
 * Looks up head styles in a fixed table and builds brochure heads, either from that table's sample
 * texts or from a stored brochure. The default-title lookups share one search by type, and the
 * sample builder combines their results. Nothing here changes state, so calls can come in any
 * order.
 */
#include "brochures/MZBrochureBackgroundModel.h"

namespace {

// The search takes the first row whose type matches, so the types must stay unique.
const MZBrochureHeadStyle kStyles[] = {
    {1, "文艺复古", "brochure_art_retro_thumbnail", "ArtRetroBackground", "文艺复古风", "2016", "焕然一新", 5, 7, 7},
    {2, "小清新", "brochure_cute_thumbnail", "CuteBackground", "治愈系新款上架", "春季上新", "全场热卖", 7, 8, 8},
    {3, "商务简约", "brochure_business_thumbnail", "BusinessBackground", "潮流商务套装", "冬季", "立即抢购", 7, 11, 10},
    {4, "喜庆中国风", "brochure_chinese_style_thumbnail", "ChineseStyleBackground", "新年新气象", "2016", "为家人添新衣", 7, 7,
     10},
};

}  // namespace

std::optional<MZBrochureHeadStyle> MZBrochureBackgroundModel::style(std::int64_t type) {
  for (const auto& s : kStyles) {
    if (s.type == type) return s;
  }
  return std::nullopt;
}

std::string MZBrochureBackgroundModel::defaultTitleByType(std::int64_t type) {
  const auto s = style(type);
  return s ? s->title : "";
}

std::string MZBrochureBackgroundModel::defaultSubTitleByType(std::int64_t type) {
  const auto s = style(type);
  return s ? s->subTitle : "";
}

std::string MZBrochureBackgroundModel::defaultThirdTitleByType(std::int64_t type) {
  const auto s = style(type);
  return s ? s->thirdTitle : "";
}

// Keeps the type as given: 2 yields 治愈系新款上架, 春季上新 and 全场热卖, while 9 yields type 9 with three empty
// titles.
MZBrochureBackgroundModel MZBrochureBackgroundModel::backgroundModelWithType(std::int64_t type) {
  return {type, defaultTitleByType(type), defaultSubTitleByType(type), defaultThirdTitleByType(type)};
}

MZBrochureBackgroundModel MZBrochureBackgroundModel::backgroundModelWithBrochureModel(const MZBrochureModel& brochure) {
  return {brochure.background, brochure.title, brochure.sub_title, brochure.third_title};
}
