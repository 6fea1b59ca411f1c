/*
 * Binds the JSON keys of the statistics replies to struct members. Each jsonModel builds its
 * mapping on the first call and hands out the same object afterwards, so the functions need no
 * order of calls. Point models describe single list entries, while dashboard models add optional
 * list members that takePointText passes to MZStatisticPoints. MZDataDashboard is also compared
 * here, by way of its JSON text.
 */
#include "stats/MZStatisticModels.h"

// The local static is initialised once, even when threads race for the first call, and the
// returned reference stays good until the program ends. The compiler checks the member pointers
// but not the key texts, so a mistyped key shows up only when JSON is read. The same holds for the
// mappings below.
const platform::JsonModel<MZOrderPointModel>& MZOrderPointModel::jsonModel() {
  static const auto model = platform::JsonModel<MZOrderPointModel>("MZOrderPointModel")
                                .required("date", &MZOrderPointModel::date)
                                .required("bill", &MZOrderPointModel::bill)
                                .required("express", &MZOrderPointModel::express)
                                .required("order", &MZOrderPointModel::order);
  return model;
}

// The dashboard's send_pv and click_menu_pv have no counterpart here, so those two figures cannot
// be drawn date by date from these points.
const platform::JsonModel<MZInteractionPointModel>& MZInteractionPointModel::jsonModel() {
  static const auto model = platform::JsonModel<MZInteractionPointModel>("MZInteractionPointModel")
                                .required("date", &MZInteractionPointModel::date)
                                .required("receive_pv", &MZInteractionPointModel::receive_pv)
                                .required("interact_uv", &MZInteractionPointModel::interact_uv)
                                .required("interact_pv", &MZInteractionPointModel::interact_pv);
  return model;
}

// MZFlowDashboardModel uses the keys total_uv and total_pv too, but the mappings are separate: a
// key that changes in both places of the reply has to be changed in both functions.
const platform::JsonModel<MZFlowPointModel>& MZFlowPointModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFlowPointModel>("MZFlowPointModel")
                                .required("date", &MZFlowPointModel::date)
                                .required("total_uv", &MZFlowPointModel::total_uv)
                                .required("total_pv", &MZFlowPointModel::total_pv);
  return model;
}

// The keys lack the "_fans" ending that MZFanDashboardModel uses for its figures, so lines cannot
// be copied from one mapping to the other.
const platform::JsonModel<MZFanPointModel>& MZFanPointModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFanPointModel>("MZFanPointModel")
                                .required("date", &MZFanPointModel::date)
                                .required("fresh", &MZFanPointModel::fresh)
                                .required("gone", &MZFanPointModel::gone)
                                .required("add", &MZFanPointModel::add);
  return model;
}

// Unlike the point models, an entry here has no date: it is a type, a name and a value.
const platform::JsonModel<MZFlowPageModel>& MZFlowPageModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFlowPageModel>("MZFlowPageModel")
                                .required("type", &MZFlowPageModel::type)
                                .required("name", &MZFlowPageModel::name)
                                .required("value", &MZFlowPageModel::value);
  return model;
}

// The only point model with a single value beside its date, which suits a chart of one line.
const platform::JsonModel<MZFundPointModel>& MZFundPointModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFundPointModel>("MZFundPointModel")
                                .required("date", &MZFundPointModel::date)
                                .required("pay", &MZFundPointModel::pay);
  return model;
}

// The figures are required but both lists are optional, so a reply with points_list, point_list,
// both or neither still fits. Code that reads the points has to allow for none.
const platform::JsonModel<MZOrderDashboardModel>& MZOrderDashboardModel::jsonModel() {
  static const auto model = platform::JsonModel<MZOrderDashboardModel>("MZOrderDashboardModel")
                                .required("bill_count", &MZOrderDashboardModel::bill_count)
                                .required("express_count", &MZOrderDashboardModel::express_count)
                                .required("order_count", &MZOrderDashboardModel::order_count)
                                .required("payed_uv", &MZOrderDashboardModel::payed_uv)
                                .required("pct", &MZOrderDashboardModel::pct)
                                .required("conversion_rate", &MZOrderDashboardModel::conversion_rate)
                                .optional("points_list", &MZOrderDashboardModel::points_list)
                                .optional("point_list", &MZOrderDashboardModel::point_list);
  return model;
}

// A new figure needs a member in the struct and a line here; without the line its key is not bound
// to the member.
const platform::JsonModel<MZInteractionDashboardModel>& MZInteractionDashboardModel::jsonModel() {
  static const auto model = platform::JsonModel<MZInteractionDashboardModel>("MZInteractionDashboardModel")
                                .required("receive_pv", &MZInteractionDashboardModel::receive_pv)
                                .required("send_pv", &MZInteractionDashboardModel::send_pv)
                                .required("click_menu_pv", &MZInteractionDashboardModel::click_menu_pv)
                                .required("interact_uv", &MZInteractionDashboardModel::interact_uv)
                                .required("interact_pv", &MZInteractionDashboardModel::interact_pv)
                                .optional("points_list", &MZInteractionDashboardModel::points_list)
                                .optional("point_list", &MZInteractionDashboardModel::point_list);
  return model;
}

// The totals are not worked out from the points here, so a reply with a full list but no total_uv
// does not meet the mapping.
const platform::JsonModel<MZFlowDashboardModel>& MZFlowDashboardModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFlowDashboardModel>("MZFlowDashboardModel")
                                .required("total_uv", &MZFlowDashboardModel::total_uv)
                                .required("total_pv", &MZFlowDashboardModel::total_pv)
                                .optional("points_list", &MZFlowDashboardModel::points_list)
                                .optional("point_list", &MZFlowDashboardModel::point_list);
  return model;
}

// total_fans exists only at this level; the points carry the fresh, gone and add values but no
// running total.
const platform::JsonModel<MZFanDashboardModel>& MZFanDashboardModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFanDashboardModel>("MZFanDashboardModel")
                                .required("fresh_fans", &MZFanDashboardModel::fresh_fans)
                                .required("gone_fans", &MZFanDashboardModel::gone_fans)
                                .required("add_fans", &MZFanDashboardModel::add_fans)
                                .required("total_fans", &MZFanDashboardModel::total_fans)
                                .optional("points_list", &MZFanDashboardModel::points_list)
                                .optional("point_list", &MZFanDashboardModel::point_list);
  return model;
}

// MZRevenueController keeps one of these in fundDetailModel. The average, the highest and the sum
// are read as separate keys, not computed from the points here.
const platform::JsonModel<MZFundDetailModel>& MZFundDetailModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFundDetailModel>("MZFundDetailModel")
                                .required("avg_pay", &MZFundDetailModel::avg_pay)
                                .required("max_pay", &MZFundDetailModel::max_pay)
                                .required("pay_amount", &MZFundDetailModel::pay_amount)
                                .optional("points_list", &MZFundDetailModel::points_list)
                                .optional("point_list", &MZFundDetailModel::point_list);
  return model;
}

// With nothing required, even an empty object fits this mapping, so a missing list is no sign of a
// failed read and has to be handled by whoever uses the model.
const platform::JsonModel<MZFlowPageDashboardModel>& MZFlowPageDashboardModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFlowPageDashboardModel>("MZFlowPageDashboardModel")
                                .optional("types_list", &MZFlowPageDashboardModel::types_list)
                                .optional("type_list", &MZFlowPageDashboardModel::type_list);
  return model;
}

// All seven counts are required together, and there is no list member, hence no takePointText for
// this model.
const platform::JsonModel<MZFanInfoModel>& MZFanInfoModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFanInfoModel>("MZFanInfoModel")
                                .required("male_fans", &MZFanInfoModel::male_fans)
                                .required("female_fans", &MZFanInfoModel::female_fans)
                                .required("order_fans", &MZFanInfoModel::order_fans)
                                .required("not_order_fans", &MZFanInfoModel::not_order_fans)
                                .required("unknown_fans", &MZFanInfoModel::unknown_fans)
                                .required("weixin_fans", &MZFanInfoModel::weixin_fans)
                                .required("mobile_fans", &MZFanInfoModel::mobile_fans);
  return model;
}

// No key is optional: a reply with credits and settled but no real_freeze does not meet this
// mapping.
const platform::JsonModel<MZFundSummaryModel>& MZFundSummaryModel::jsonModel() {
  static const auto model = platform::JsonModel<MZFundSummaryModel>("MZFundSummaryModel")
                                .required("credits", &MZFundSummaryModel::credits)
                                .required("real_freeze", &MZFundSummaryModel::real_freeze)
                                .required("settled", &MZFundSummaryModel::settled);
  return model;
}

// Each of these passes its model's own two members to the one shared routine, so the handling
// stays the same for all dashboards. Keep the argument order, point_list before points_list.
void MZOrderDashboardModel::takePointText() { MZStatisticPoints::take(point_list, points_list); }
void MZInteractionDashboardModel::takePointText() { MZStatisticPoints::take(point_list, points_list); }
void MZFlowDashboardModel::takePointText() { MZStatisticPoints::take(point_list, points_list); }
void MZFanDashboardModel::takePointText() { MZStatisticPoints::take(point_list, points_list); }
void MZFundDetailModel::takePointText() { MZStatisticPoints::take(point_list, points_list); }
// The same step for the model whose lists go by type_list and types_list; the singular name comes
// first here as well.
void MZFlowPageDashboardModel::takePointText() { MZStatisticPoints::take(type_list, types_list); }

// The five figures are separate required keys; none is derived from another here.
const platform::JsonModel<MZDataDashboard>& MZDataDashboard::jsonModel() {
  static const auto model = platform::JsonModel<MZDataDashboard>("MZDataDashboard")
                                .required("seven_income", &MZDataDashboard::seven_income)
                                .required("yesterday_order", &MZDataDashboard::yesterday_order)
                                .required("today_uv", &MZDataDashboard::today_uv)
                                .required("yesterday_add_guest", &MZDataDashboard::yesterday_add_guest)
                                .required("yesterday_pv", &MZDataDashboard::yesterday_pv);
  return model;
}

// Two dashboards are equal when their JSON texts match, so a member that toJson does not write
// plays no part, and values that print differently count as different. Each comparison builds two
// JSON documents and two strings, which costs more than comparing members.
bool operator==(const MZDataDashboard& a, const MZDataDashboard& b) {
  return platform::toJson(a).dump() == platform::toJson(b).dump();
}
