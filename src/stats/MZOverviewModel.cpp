/*
 * Holds the table that pairs each key of the dashboard reply with the struct field of the same
 * name and marks which keys a reply may lack.
 */
#include "stats/MZOverviewModel.h"

const platform::JsonModel<MZOverviewModel>& MZOverviewModel::jsonModel() {
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // required keys are exactly those in the service's kDashboardFields: a key made required here
  // must be requested there too.
  static const auto model = platform::JsonModel<MZOverviewModel>("MZOverviewModel")
                                .required("wait_delivery", &MZOverviewModel::wait_delivery)
                                .required("wait_feedback", &MZOverviewModel::wait_feedback)
                                .required("seven_order", &MZOverviewModel::seven_order)
                                .required("yesterday_add_guest", &MZOverviewModel::yesterday_add_guest)
                                .required("today_uv", &MZOverviewModel::today_uv)
                                .required("month_income", &MZOverviewModel::month_income)
                                .optional("total_income", &MZOverviewModel::total_income)
                                .optional("newcomer_pic", &MZOverviewModel::newcomer_pic)
                                .optional("newcomer_url", &MZOverviewModel::newcomer_url)
                                .required("homepage_ads", &MZOverviewModel::homepage_ads);
  return model;
}
