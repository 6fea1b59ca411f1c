// The overview's figures, notice, income line and the shop's platform balance, per shop
// (data/dashboards.json), with the web pages that go with them: the balance recharge, and the
// advertisement pictures as plain-coloured PNGs.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "local-platform/GatewayMethods.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Puts the file's name before each message, so the checks below only say where in the data the
// trouble is.
platform::Error problem(const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, "dashboards.json: " + what);
}

// Shops are keyed by their id as text. The pointer leads into the live data: the payment page
// changes the shop through it, while handlers that rewrite addresses must copy first. It is null
// for a shop the data does not have, and each caller decides whether that is an error or a
// default.
json* dashboardOf(GatewayCall& call) {
  auto& shops = call.data.dashboards["shops"];
  auto it = shops.find(std::to_string(call.shopId()));
  return it == shops.end() ? nullptr : &*it;
}

// The data names its pages and pictures by path on the mobile web host.
std::string onWebHost(const GatewayCall& call, const std::string& address) {
  // Only paths are completed. An empty text stays empty, and a full address is passed through
  // unchanged.
  if (address.empty() || address[0] != '/') return address;
  // Trailing slashes are taken off a copy of the base, because the path brings its own and the
  // joined address would otherwise hold two.
  std::string base = call.webBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + address;
}

// PNG stores its numbers with the highest byte first, whatever the machine's own order: 160 is
// written as 00 00 00 a0.
void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length. `type` must have at least four characters, as exactly four are read from it.
void chunk(std::string& out, const char* type, const std::string& data) {
  putU32(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  putU32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A PNG of one colour, RGB, 8 bits a channel.
std::string solidPng(std::uint32_t width, std::uint32_t height, std::array<unsigned char, 3> rgb) {
  std::string raw;
  // Each row is one filter byte and three bytes a pixel: a picture of 160 by 40 takes (1 + 480) *
  // 40 = 19240 bytes before packing.
  raw.reserve((1 + 3 * width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    // PNG wants a filter type in front of each row; 0 means the pixels follow unfiltered.
    raw += '\0';
    for (std::uint32_t x = 0; x < width; ++x) raw.append(reinterpret_cast<const char*>(rgb.data()), 3);
  }
  // The buffer is sized for the worst case. compress then sets `size` to the length really used,
  // and the resize below cuts off the rest, which must not get into the chunk.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::string header;
  putU32(header, width);
  putU32(header, height);
  // The length is given because the text holds zero bytes; without it the string would end at the
  // first of them and the header would be too short.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  // The fixed PNG signature. The header chunk must come first after it and the end chunk last.
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  // The end chunk has no data but still carries its length of 0 and a checksum over its type.
  chunk(png, "IEND", "");
  return png;
}

// "/pictures/ff6a50.png": the colour from the name, grey when it is not six hex digits.
WebAnswer picture(GatewayCall& call) {
  std::array<unsigned char, 3> rgb = {200, 200, 200};
  // Counts on the path starting with "/pictures/", which holds because the function is registered
  // under that folder.
  const std::string name = call.request.path.substr(std::string("/pictures/").size());
  // Ten characters are six digits and ".png". The first character that is not a hex digit must be
  // at position 6, the point, which proves that the six before it are hex; the conversion below
  // therefore can't throw.
  if (name.size() == 10 && name.substr(6) == ".png" &&
      name.find_first_not_of("0123456789abcdefABCDEF") == 6) {
    // Two digits a channel: "ff6a50" gives 255, 106 and 80.
    for (int i = 0; i < 3; ++i) rgb[static_cast<std::size_t>(i)] = static_cast<unsigned char>(std::stoi(name.substr(static_cast<std::size_t>(i) * 2, 2), nullptr, 16));
  }
  return {"image/png", solidPng(160, 40, rgb)};
}

// Takes the shop's whole record, despite the parameter's name: the flag lies beside "dashboard",
// not in it. A record without the flag counts as having enough.
bool enough(const json& dashboard) { return dashboard.value("balance_enough", true); }

// Used both by the data checks and by the handlers, so a period accepted in the data is one that
// can be asked for. A new period also needs its number of days in periodDays, where anything but
// quarter and month counts as a week.
bool isInterval(const std::string& interval) { return interval == "week" || interval == "month" || interval == "quarter"; }

// A text that is no number counts as nothing paid, as the client reads it.
double payOf(const json& point) { return std::strtod(point["pay"].get<std::string>().c_str(), nullptr); }

// The days a period's revenue covers: the last 7, 30 or 90 of the shop's daily revenue
// ("fund_days"); a shop without them has only the week's points (its chart points of a longer
// period are samples of its days, not all of them).
json periodDays(const json& shop, const std::string& interval) {
  // The default is a temporary, and so is the copy that value() returns; binding it to a const
  // reference keeps it alive to the end of the function.
  const json& days = shop.value("fund_days", json::array());
  if (days.empty()) return shop.value("fund_points", json::array());
  const std::size_t count = interval == "quarter" ? 90 : interval == "month" ? 30 : 7;
  // Compares before subtracting, since the sizes are unsigned and would wrap around: 120 days and
  // a month start at 90, while 20 days and a quarter start at 0 and give all 20.
  const std::size_t first = days.size() > count ? days.size() - count : 0;
  return json(days.begin() + static_cast<std::ptrdiff_t>(first), days.end());
}

// A list of row objects whose values are texts or numbers, as the rankings and pies read them.
platform::Result<void> checkRows(const json& rows, const std::string& what) {
  // Checks the list before its rows and each row before its values, so a message names the
  // outermost thing that is wrong. An empty list passes.
  if (!rows.is_array()) return problem(what + " is not a list");
  for (const auto& row : rows) {
    if (!row.is_object()) return problem(what + " has a row that is not an object");
    for (const auto& [key, value] : row.items()) {
      // Refuses true, false, null and nested values.
      if (!value.is_string() && !value.is_number()) return problem(what + " row \"" + key + "\" is neither text nor number");
    }
  }
  return {};
}

// The traffic rankings and pies of a shop's "charts": per period the "pages" and "sources" (rows
// {type, name, value}), the "regions" (rows {province, pv, uv}) and the "goods" (lists "expose",
// "view" and "buy"); and the "daily" list of days {date_time, total_pv, total_uv}.
platform::Result<void> checkTraffic(const json& charts, const std::string& where) {
  for (const char* kind : {"pages", "sources", "regions", "goods"}) {
    // A kind the shop does not have becomes an empty object, so its loop runs zero times and the
    // check passes.
    const auto& periods = charts.value(kind, json::object());
    if (!periods.is_object()) return problem(where + "'s \"" + kind + "\" is not an object");
    for (const auto& [interval, value] : periods.items()) {
      const std::string what = where + "'s " + kind + " " + interval;
      if (!isInterval(interval)) return problem(where + "'s \"" + kind + "\" has the period \"" + interval + "\"");
      // The goods lie one level deeper than the other kinds: their period holds three lists, where
      // the others hold the rows directly.
      if (std::string(kind) != "goods") {
        if (auto checked = checkRows(value, what); !checked) return checked;
        continue;
      }
      if (!value.is_object()) return problem(what + " is not an object");
      for (const char* list : {"expose", "view", "buy"}) {
        // A missing ranking counts as an empty one, as the goods handler also reads it.
        if (auto checked = checkRows(value.value(list, json::array()), what + " " + list); !checked) return checked;
      }
    }
  }
  const auto& daily = charts.value("daily", json::array());
  // Must come before the loop below: value() throws on anything but an object, and this check
  // makes sure that the days are objects.
  if (auto checked = checkRows(daily, where + "'s daily"); !checked) return checked;
  for (const auto& day : daily) {
    // The row check would let a number through, but the day's link and its page read the date as a
    // text.
    if (!day.value("date_time", json()).is_string()) return problem(where + "'s daily has a day without the text \"date_time\"");
  }
  return {};
}

// The optional "charts" of a shop: per period the fund points ("fund", the week being
// "fund_points"), the order, fans, traffic ("flow") and interaction ("interact") dashboards with
// their "points", the fans totals, the WeChat settings and the traffic rankings.
platform::Result<void> checkCharts(const json& charts, const std::string& where) {
  if (!charts.is_object()) return problem(where + "'s \"charts\" is not an object");
  for (const char* kind : {"fund", "order", "fans", "flow", "interact"}) {
    const auto& periods = charts.value(kind, json::object());
    if (!periods.is_object()) return problem(where + "'s chart \"" + kind + "\" is not an object");
    for (const auto& [interval, value] : periods.items()) {
      if (!isInterval(interval)) return problem(where + "'s chart \"" + kind + "\" has the period \"" + interval + "\"");
      // A fund period is the list of points itself; the other kinds keep theirs under "points"
      // beside the figures. A missing "points" becomes null and fails the list test.
      const auto& points = std::string(kind) == "fund" ? value : value.value("points", json());
      if (!points.is_array()) return problem(where + "'s " + kind + " " + interval + " has no list of points");
      for (const auto& point : points) {
        if (!point.is_object()) return problem(where + "'s " + kind + " " + interval + " has a point that is not an object");
        for (const auto& [key, text] : point.items()) {
          // Stricter than the rows of the rankings: a chart point may hold only texts, not
          // numbers.
          if (!text.is_string()) return problem(where + "'s " + kind + " " + interval + " point \"" + key + "\" is not a text");
        }
      }
    }
  }
  if (auto checked = checkTraffic(charts, where); !checked) return checked;
  // The handlers lay these records over their defaults with update(), which throws on anything but
  // an object. Leaving them out is fine, as the defaults then stand alone.
  for (const char* record : {"fans_info", "weixin_setting", "common"}) {
    if (charts.contains(record) && !charts[record].is_object()) return problem(where + "'s \"" + record + "\" is not an object");
  }
  return {};
}

// A period's order or fans dashboard with its points as the one text the client reads; a period
// without data answers its figures at zero and no points.
json chartDashboard(const json& shop, const char* kind, const std::string& interval, std::initializer_list<const char*> figures) {
  // Each step falls back to an empty object, so a shop without charts, without this kind or
  // without this period ends at the same zero reply and not at an error.
  const auto& periods = shop.value("charts", json::object()).value(kind, json::object());
  json period = periods.value(interval, json::object());
  json out = json::object();
  // The figures are texts, so the default is "0" and not the number. Only the keys the caller
  // lists get into the reply; anything else stored for the period is left out.
  for (const char* key : figures) out[key] = period.value(key, "0");
  // The client gets the list as JSON text inside the JSON reply, so no points arrive as the text
  // "[]".
  out["point_list"] = period.value("points", json::array()).dump();
  return out;
}

// A period's rows of one traffic kind; none when the shop has none.
json trafficRows(const json& shop, const std::string& kind, const std::string& interval) {
  // Falls back like chartDashboard, but ends at an empty list. The callers turn the rows into text
  // themselves.
  return shop.value("charts", json::object()).value(kind, json::object()).value(interval, json::array());
}

}  // namespace

// Checks the shapes the handlers take for granted, and stops at the first problem. The handlers
// use "dashboard", "notice" and "fund_points" without testing for them again, so loosening a check
// here means adding one there.
platform::Result<void> checkDashboards(const json& dashboards) {
  if (!dashboards.contains("shops") || !dashboards["shops"].is_object()) return problem("\"shops\" is not an object");
  for (const auto& [id, shop] : dashboards["shops"].items()) {
    const std::string where = "shop " + id;
    if (!shop.is_object()) return problem(where + " is not an object");
    // The default of null makes a missing key fail the same type test as a wrong one, so one line
    // covers both; the checks below use the same trick.
    if (!shop.value("dashboard", json()).is_object()) return problem(where + " has no \"dashboard\" object");
    if (!shop.value("notice", json()).is_object()) return problem(where + " has no \"notice\" object");
    if (!shop.value("balance_enough", json()).is_boolean()) return problem(where + "'s \"balance_enough\" is not true or false");
    for (const char* list : {"fund_points", "fund_days"}) {
      // The daily revenue is optional and defaults to an empty list; "fund_points" gets null as
      // its default and must therefore be present.
      const auto& points = shop.value(list, std::string(list) == "fund_days" ? json::array() : json());
      if (!points.is_array()) return problem(where + "'s \"" + list + "\" is not a list");
      for (const auto& point : points) {
        // payOf takes "pay" as a text without looking, so this test is what keeps it from
        // throwing. The object test comes first because value() needs an object.
        if (!point.is_object() || !point.value("date", json()).is_string() || !point.value("pay", json()).is_string())
          return problem(where + " has a fund point without the texts \"date\" and \"pay\"");
      }
    }
    // Only the outer list is checked here; the dashboard handler passes over entries that are not
    // lists.
    const auto& ads = shop["dashboard"].value("homepage_ads", json());
    if (!ads.is_array()) return problem(where + "'s \"homepage_ads\" is not a list");
    if (auto checked = checkCharts(shop.value("charts", json::object()), where); !checked) return checked;
  }
  return {};
}

void addDashboardMethods(GatewayMethods& methods) {
  methods["xsm.shop.dashboard/1.0.0/get"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    // A copy, because the addresses below are completed with this call's web base. Written into
    // the stored data, they would no longer start with "/" and would keep that base for later
    // calls.
    json dashboard = (*shop)["dashboard"];
    // The advertisements are a list of lists, so the addresses sit two levels down.
    for (auto& list : dashboard["homepage_ads"]) {
      if (!list.is_array()) continue;
      for (auto& ad : list) {
        for (const char* key : {"item_pic", "h5_url"}) {
          // The object test has to stand first, since value() throws on anything else. An address
          // that is missing or no text is left as it is.
          if (ad.is_object() && ad.value(key, json()).is_string()) ad[key] = onWebHost(call, ad[key].get<std::string>());
        }
      }
    }
    for (const char* key : {"newcomer_pic", "newcomer_url"}) {
      if (dashboard.value(key, json()).is_string()) dashboard[key] = onWebHost(call, dashboard[key].get<std::string>());
    }
    return gatewayResponse(dashboard);
  };
  methods["xsm.activity.emergency/1.0.0/get"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    // An unknown shop gets a hidden, empty notice, where the dashboard above answers with an
    // error.
    if (!shop) return gatewayResponse({{"is_show", false}, {"title", ""}, {"url", ""}});
    json notice = (*shop)["notice"];
    if (notice.value("url", json()).is_string()) notice["url"] = onWebHost(call, notice["url"].get<std::string>());
    return gatewayResponse(notice);
  };
  methods["mzv.dashboard.fund/1.0.0/detail"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    // Checked before the shop is looked up, so a wrong period is reported even for an unknown
    // shop. The other handlers that take a period keep the same order.
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    // The week's points, or the longer period's own when the shop has them.
    const json& periods = shop->value("charts", json::object()).value("fund", json::object());
    // Two lists are used from here on: these points only draw the chart, while the figures come
    // from the days below. A month's chart may thus show a few samples while its average still
    // covers up to 30 days.
    const json points = periods.contains(interval) ? periods[interval] : (*shop)["fund_points"];
    const json days = periodDays(*shop, interval);
    double total = 0, most = 0;
    for (const auto& p : days) {
      const double pay = payOf(p);
      total += pay;
      most = std::max(most, pay);
    }
    char text[3][32];
    // Days of 100, 50 and 0 give an average of 50.00, a maximum of 100.00 and a total of 150.00.
    // The test for an empty list avoids dividing by zero. The average is over the days on record,
    // so 20 days in a quarter are divided by 20, not by 90.
    std::snprintf(text[0], sizeof text[0], "%.2f", days.empty() ? 0.0 : total / static_cast<double>(days.size()));
    std::snprintf(text[1], sizeof text[1], "%.2f", most);
    std::snprintf(text[2], sizeof text[2], "%.2f", total);
    return gatewayResponse({{"avg_pay", text[0]}, {"max_pay", text[1]}, {"pay_amount", text[2]}, {"point_list", points.dump()}});
  };
  // The statistics menu's figures: the last seven days' revenue, the rest from the
  // shop's overview and charts.
  methods["mzv.dashboard/1.0.0/common"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    double total = 0;
    // Uses the same days as the fund page's week, so both show the same income.
    for (const auto& p : periodDays(*shop, "week")) total += payOf(p);
    char income[32];
    std::snprintf(income, sizeof income, "%.2f", total);
    const json& dashboard = (*shop)["dashboard"];
    json common = {{"seven_income", income}, {"yesterday_order", 0}, {"today_uv", dashboard.value("today_uv", 0)},
                   {"yesterday_add_guest", dashboard.value("yesterday_add_guest", 0)}, {"yesterday_pv", 0}};
    // Comes last so that the shop's own "common" record wins over anything set above, the computed
    // income included, and may add further keys.
    common.update(shop->value("charts", json::object()).value("common", json::object()));
    return gatewayResponse(common);
  };
  methods["mzv.dashboard.order/1.0.0/detail"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    // The names are the reply's figures; one that the period lacks is answered as "0". The fans,
    // flow and interaction handlers work the same way with their own names.
    return gatewayResponse(chartDashboard(*shop, "order", interval,
                                          {"order_count", "bill_count", "express_count", "payed_uv", "pct", "conversion_rate"}));
  };
  methods["mzv.dashboard.fans/1.0.0/detail"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    return gatewayResponse(chartDashboard(*shop, "fans", interval, {"fresh_fans", "gone_fans", "add_fans", "total_fans"}));
  };
  methods["mzv.dashboard.fans/1.0.0/info"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    json info = {{"male_fans", 0}, {"female_fans", 0}, {"order_fans", 0}, {"not_order_fans", 0}, {"unknown_fans", 0},
                 {"weixin_fans", 0}, {"mobile_fans", 0}};
    // The zeros above make the reply complete for a shop without totals; a stored total replaces
    // its zero. No period is asked for, as the totals belong to the shop.
    info.update(shop->value("charts", json::object()).value("fans_info", json::object()));
    return gatewayResponse(info);
  };
  methods["mzv.shop.weixin.setting/1.0.0/get"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    json settings = {{"is_bind_weixin", false}, {"is_weixin_service", false}, {"is_weixin_unauthorized_service", false},
                     {"is_weixin_publisher", false}, {"is_weixin_unauthorized_publisher", false}};
    // A shop without this record is shown as bound to nothing, because the defaults above are all
    // false.
    settings.update(shop->value("charts", json::object()).value("weixin_setting", json::object()));
    return gatewayResponse(settings);
  };
  methods["mzv.dashboard.flow/1.0.0/detail"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    return gatewayResponse(chartDashboard(*shop, "flow", interval, {"total_uv", "total_pv"}));
  };
  methods["mzv.dashboard.interact/1.0.0/detail"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    return gatewayResponse(chartDashboard(*shop, "interact", interval,
                                          {"receive_pv", "send_pv", "click_menu_pv", "interact_uv", "interact_pv"}));
  };
  // The page-type and visit-source rows as one text each; the page rows also rank the pages.
  for (const auto& [method, kind] : {std::pair{"mzv.dashboard.flow/1.0.0/page", "pages"},
                                     std::pair{"mzv.dashboard.flow/1.0.0/source", "sources"}}) {
    // The kind is copied into the lambda as a string of its own: the handler runs long after this
    // loop and its variables are gone.
    methods[method] = [kind = std::string(kind)](GatewayCall& call) {
      const std::string interval = call.param("interval");
      if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
      json* shop = dashboardOf(call);
      if (!shop) return gatewayError(41001, "没有这个店铺");
      // Both methods answer under "type_list"; only the rows behind it differ.
      return gatewayResponse({{"type_list", trafficRows(*shop, kind, interval).dump()}});
    };
  }
  methods["mzv.dashboard.flow/1.0.0/region"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    // The same rows-as-text form as for pages and sources, under its own key.
    return gatewayResponse({{"region_list", trafficRows(*shop, "regions", interval).dump()}});
  };
  // The three goods rankings, each a text of rows with the goods' page.
  methods["mzv.dashboard.flow/1.0.0/goods"] = [](GatewayCall& call) {
    const std::string interval = call.param("interval");
    if (!isInterval(interval)) return gatewayError(40002, "interval 只能是 week、month 或 quarter");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    // A copy, so the links added to the rows below do not get into the shop's data.
    const json goods = shop->value("charts", json::object()).value("goods", json::object()).value(interval, json::object());
    json lists = json::object();
    // Pairs each list's name in the data with its key in the reply.
    for (const auto& [list, key] : {std::pair{"expose", "expose_sort"}, std::pair{"view", "view_sort"}, std::pair{"buy", "buy_sort"}}) {
      json rows = goods.value(list, json::array());
      for (auto& row : rows) {
        // The page registered below under this path finds the goods again by this id. A row
        // without an id links to 0.
        row["detail_url"] = onWebHost(call, "/v2/mzvapp/dashboard/goods?goods_id=" + std::to_string(row.value("goods_id", 0)));
      }
      lists[key] = rows.dump();
    }
    // Here "type_list" is an object holding three texts, unlike the page and source methods, where
    // it is one text.
    return gatewayResponse({{"type_list", lists}});
  };
  // The days, newest first, a page at a time; each day links to its own page.
  methods["mzv.dashboard.flow/1.0.0/get"] = [](GatewayCall& call) {
    // strtol gives 0 for a text that starts with no number, so a missing page number or size falls
    // under the lower limit below and is refused.
    const long pageNo = std::strtol(call.param("page_no").c_str(), nullptr, 10);
    const long pageSize = std::strtol(call.param("page_size").c_str(), nullptr, 10);
    if (pageNo < 1 || pageSize < 1 || pageSize > 100) return gatewayError(40002, "page_no 从 1 起，page_size 为 1 到 100");
    json* shop = dashboardOf(call);
    if (!shop) return gatewayError(41001, "没有这个店铺");
    const json days = shop->value("charts", json::object()).value("daily", json::array());
    json page = json::array();
    // Page numbers start at 1: page 3 with a size of 20 starts at index 40, and with 45 days on
    // record it returns the last five. A page past the end is an empty list and not an error,
    // which lets a client page on until nothing comes.
    const auto first = static_cast<std::size_t>((pageNo - 1) * pageSize);
    // The days keep their stored order; nothing is sorted here, so the data itself must list the
    // newest first.
    for (std::size_t i = first; i < days.size() && i < first + static_cast<std::size_t>(pageSize); ++i) {
      json day = days[i];
      // The date in the link is what the day's page compares with "date_time". The link is set on
      // a copy, and the stored day stays without it.
      day["detail_url"] = onWebHost(call, "/v2/mzvapp/dashboard/dayflow?date=" + day.value("date_time", ""));
      page.push_back(std::move(day));
    }
    return gatewayResponse({{"daily_flow", page}});
  };
  methods["xsm.funds.account.balance/1.0.0/enough"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    // A shop the data does not know counts as having enough, like a shop whose flag is missing.
    return gatewayResponse({{"is_enough", shop ? enough(*shop) : true}});
  };
}

void addDashboardPages(WebPages& pages) {
  pages["/v2/mzvapp/recharge/xsmBalanceRecharge"] = [](GatewayCall& call) {
    json* shop = dashboardOf(call);
    // Offers the payment link only to a known shop that is short; others, unknown shops included,
    // read that the balance is sufficient.
    if (shop && !enough(*shop)) {
      return htmlPage("余额充值", "<p>店铺余额不足，部分功能已暂停使用。</p><p>充值后即可恢复。</p>"
                              "<p><a href=\"/v2/mzvapp/recharge/pay\">立即充值</a></p>");
    }
    return htmlPage("余额充值", "<p>店铺余额充足。</p>");
  };
  // Paying settles the shop's balance; the page then reports the finished recharge to the app.
  pages["/v2/mzvapp/recharge/pay"] = [](GatewayCall& call) {
    // Writes through the pointer into the live data, so the next question whether the balance is
    // enough is answered with yes. No amount is kept, only the flag.
    if (json* shop = dashboardOf(call)) (*shop)["balance_enough"] = true;
    return htmlPage("充值成功", "<p>充值成功，余额已到账。</p>"
                            "<p><a href=\"pelorajs://doAction?action=Refresh_Payment_Success\">完成</a></p>");
  };
  // The pages the chart screens link to.
  pages["/v2/mzvapp/dashboard/fanslist"] = [](GatewayCall&) { return htmlPage("微信粉丝", "<p>微信粉丝列表</p>"); };
  // This page and its neighbours above and below, up to the message list, are fixed texts and read
  // nothing of the shop.
  pages["/v2/mzvapp/dashboard/MobileRegister"] = [](GatewayCall&) { return htmlPage("手机粉丝", "<p>手机注册粉丝列表</p>"); };
  pages["/v2/mzvapp/dashboard/fansorderlist"] = [](GatewayCall&) { return htmlPage("粉丝订单", "<p>粉丝订单列表</p>"); };
  pages["/v2/mzvapp/dashboard/messagelist"] = [](GatewayCall&) { return htmlPage("消息列表", "<p>粉丝发来的消息</p>"); };
  pages["/v2/mzvapp/dashboard/dayflow"] = [](GatewayCall& call) {
    const std::string date = call.param("date");
    json* shop = dashboardOf(call);
    // An unknown shop becomes an empty list, so it ends at the same "page not found" answer as an
    // unknown date.
    const json days = shop ? shop->value("charts", json::object()).value("daily", json::array()) : json::array();
    for (const auto& day : days) {
      if (day.value("date_time", "") != date) continue;
      // The first day with this date is shown, and a count that is missing reads "0". The counts
      // come from the data and are escaped before they go into the markup.
      return htmlPage(date + " 流量", "<p>浏览量 " + htmlEscaped(day.value("total_pv", "0")) + "</p><p>访客数 " +
                                      htmlEscaped(day.value("total_uv", "0")) + "</p>");
    }
    return htmlPage("页面不存在", "");
  };
  pages["/v2/mzvapp/dashboard/goods"] = [](GatewayCall& call) {
    const std::string id = call.param("goods_id");
    json* shop = dashboardOf(call);
    const json goods = shop ? shop->value("charts", json::object()).value("goods", json::object()) : json::object();
    // The link carries only the goods id and no period, so all periods are searched and the first
    // match gives the page its title.
    for (const auto& [interval, lists] : goods.items()) {
      for (const auto& row : lists.value("expose", json::array())) {
        // The stored number is turned into text for the comparison, so the parameter needs no
        // parsing and one that is no number simply matches nothing.
        if (std::to_string(row.value("goods_id", 0)) == id) return htmlPage(row.value("goods_name", "商品"), "<p>商品详情</p>");
      }
    }
    return htmlPage("页面不存在", "");
  };
  pages["/v2/feature/pg03code"] = [](GatewayCall&) { return htmlPage("数据说明", "<p>图表中各项数据的含义</p>"); };
  pages["/v2/feature/pg08code"] = [](GatewayCall&) { return htmlPage("绑定微信公众号", "<p>绑定服务号或订阅号后可查看粉丝数据</p>"); };
  pages["/v2/showcase/feature"] = [](GatewayCall& call) {
    // One address serves several articles, told apart by "alias"; an unknown alias gets the "page
    // not found" text.
    const std::string alias = call.param("alias");
    if (alias == "pg13code") return htmlPage("高效吸粉", "<p>学习如何高效吸粉</p>");
    if (alias == "pg14code") return htmlPage("提升销量", "<p>学习如何提升销量</p>");
    return htmlPage("页面不存在", "");
  };
  // Every colour the data names: a page ending in "/" serves its whole folder.
  pages["/pictures/"] = picture;
}

}  // namespace localplatform
