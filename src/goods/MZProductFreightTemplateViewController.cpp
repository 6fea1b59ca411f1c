/*
 * Lays out a freight template as a read-only grouped table. viewDidLoad builds the table and its
 * view model and then calls initDataSource, which turns the model into sections: one for the name,
 * one for the use count and one per valuation rule, with the region text and two amount rows in
 * each. The cells themselves are made later by render blocks, which work from copies and shared
 * pointers taken while the sections are built, so a change to the model's rules shows only after
 * initDataSource runs again.
 */
#include "goods/MZProductFreightTemplateViewController.h"

#include <cmath>

#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace {

std::shared_ptr<platform::Label> label(platform::Rect frame, const std::string& text, platform::Color color,
                                       platform::TextAlignment alignment = platform::TextAlignment::Left) {
  auto l = std::make_shared<platform::Label>();
  l->setFrame(frame);
  l->setFont(platform::Font::system(16));
  l->setTextColor(color);
  l->setTextAlignment(alignment);
  l->setText(text);
  return l;
}

std::shared_ptr<platform::TableViewCell> plainCell(double width, double height) {
  auto cell = std::make_shared<platform::TableViewCell>();
  cell->setFrame(platform::Rect(0, 0, width, height));
  cell->setSelectionStyle(platform::CellSelectionStyle::None);
  return cell;
}

// The height is fixed here, before any cell exists, so a render block has to build its cell to the
// same height.
std::shared_ptr<PLSTableViewCellModel> row(double height, PLSTableViewCellModel::RenderBlock render) {
  auto model = std::make_shared<PLSTableViewCellModel>();
  model->height = height;
  model->renderBlock = std::move(render);
  return model;
}

}  // namespace

// Estimates the wrapped height by dividing the one-line width of the text by the room for it. With
// a screen of 320, text 700 wide and a line height of 20, 700 / 280 rounds up to 3 lines of 30, so
// label and row are both 90 high. A single line gives a 30 high label in a row held at the 44
// minimum, and text of zero width gives a label of height 0. The screen must be wider than 40.
MZProductFreightTemplateViewController::RegionLayout MZProductFreightTemplateViewController::regionLayout(
    const std::string& regions, double screenWidth) {
  const auto font = platform::Font::named("HelveticaNeue", 16);
  const double width = platform::FontMetrics::width(regions, font);
  const double lineHeight = platform::FontMetrics::lineHeight(font) * kRegionLineMultiple;
  const double lines = std::ceil(width / (screenWidth - 40));
  const double labelHeight = lineHeight * lines;
  return {std::max(44.0, labelHeight), labelHeight};
}

// Half the screen less 85 fills the gap between caption and unit on a screen 320 wide: 160 - 85 =
// 75, so the amount runs from 50 to 125 and its unit starts at 130. Screens over 320 take off a
// further 50, or 95 above 400; at 375 the result is 52.5.
double MZProductFreightTemplateViewController::amountWidth(double screenWidth) {
  double width = screenWidth / 2 - 85;
  if (screenWidth > 400) {
    width -= 95;
  } else if (screenWidth > 320) {
    width -= 50;
  }
  return width;
}

void MZProductFreightTemplateViewController::viewDidLoad() {
  tableView = MZGoodsLook::groupedTable(view()->bounds());
  tableViewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(tableViewModel);
  tableView->setDelegate(tableViewModel);
  view()->addSubview(tableView);
  setTitle(freightModel ? freightModel->name : std::string());
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  initDataSource();
}

void MZProductFreightTemplateViewController::initDataSource() {
  // Cleared first so that a second call replaces the sections instead of appending to them;
  // without a model the method ends here, with no reload.
  tableViewModel->sectionModelArray.clear();
  if (!freightModel) return;
  const auto model = freightModel;
  const double screenWidth = platform::Screen::main().bounds().width();
  // Appends the new section at once and returns it, so the order of calls is the order on screen.
  auto section = [this](double header, double footer) {
    auto s = std::make_shared<PLSTableViewSectionModel>();
    s->headerHeight = header;
    s->footerHeight = footer;
    tableViewModel->sectionModelArray.push_back(s);
    return s;
  };

  section(20, 10)->cellModelArray.push_back(row(44, [model](platform::IndexPath, platform::TableView& table) {
    auto cell = plainCell(table.bounds().width(), 44);
    cell->contentView()->addSubview(label(platform::Rect(15, 0, 100, 44), "模版名称", MZGoodsLook::darkText()));
    auto value = label(platform::Rect(115, 0, table.bounds().width() - 130, 44), model->name, MZGoodsLook::greyText(),
                       platform::TextAlignment::Right);
    value->setAutoresizingMask(platform::View::kFlexibleWidth | platform::View::kFlexibleHeight);
    cell->contentView()->addSubview(value);
    return cell;
  }));
  section(10, 10)->cellModelArray.push_back(row(44, [model, screenWidth](platform::IndexPath, platform::TableView& table) {
    auto cell = plainCell(table.bounds().width(), 44);
    cell->contentView()->addSubview(label(platform::Rect(15, 0, 100, 44), "使用范围", MZGoodsLook::darkText()));
    const std::string use =
        model->use_count != 0 ? "已被" + std::to_string(model->use_count) + "个商品使用" : "未被商品使用";
    cell->contentView()->addSubview(label(platform::Rect(115, 0, screenWidth - 130, 44), use, MZGoodsLook::greyText(),
                                          platform::TextAlignment::Right));
    return cell;
  }));

  const double tableWidth = tableView->bounds().width();
  for (std::size_t i = 0; i < model->valuation_rules.size(); ++i) {
    // A copy, so that the render blocks below do not depend on the vector staying unchanged.
    const auto rule = model->valuation_rules[i];
    // The last section gets the deeper footer: three rules give footers of 10, 10 and 20.
    auto s = section(10, i + 1 == model->valuation_rules.size() ? 20 : 10);
    s->cellModelArray.push_back(row(44, [](platform::IndexPath, platform::TableView& table) {
      auto cell = plainCell(table.bounds().width(), 44);
      cell->contentView()->addSubview(label(platform::Rect(15, 0, 100, 44), "可配送区域", MZGoodsLook::darkText()));
      return cell;
    }));
    // Worked out once and captured by the block, so the row and its label use the same
    // measurements.
    const auto regions = regionLayout(rule.regions_desc, screenWidth);
    s->cellModelArray.push_back(row(regions.rowHeight, [rule, regions, tableWidth](platform::IndexPath, platform::TableView&) {
      auto cell = plainCell(tableWidth, regions.rowHeight);
      auto text = label(platform::Rect(20, 3, tableWidth - 35, regions.labelHeight), rule.regions_desc,
                        MZGoodsLook::greyText());
      text->setNumberOfLines(0);
      cell->contentView()->addSubview(text);
      return cell;
    }));
    auto amountRow = [screenWidth](const char* caption, const std::string& amount, const std::string& fenText) {
      // Captures by value, which copies both strings as well: they arrive by reference, and the
      // block runs after this call has returned.
      return row(44, [=](platform::IndexPath, platform::TableView& table) {
        auto cell = plainCell(table.bounds().width(), 44);
        const double w = screenWidth;
        const double column = amountWidth(w);
        auto content = cell->contentView();
        content->addSubview(label(platform::Rect(15, 0, 35, 44), caption, MZGoodsLook::darkText()));
        content->addSubview(label(platform::Rect(50, 0, column, 44), amount, MZGoodsLook::darkText(),
                                  platform::TextAlignment::Right));
        content->addSubview(label(platform::Rect(w / 2 - 30, 0, 25, 44), "个", MZGoodsLook::greyText()));
        content->addSubview(label(platform::Rect(w / 2 + 10, 0, 35, 44), "运费", MZGoodsLook::darkText()));
        content->addSubview(label(platform::Rect(w / 2 + 50, 0, column, 44),
                                  MZMoney::textFromFen(MZMoney::fenFromText(fenText) / 100),
                                  MZGoodsLook::darkText(), platform::TextAlignment::Right));
        content->addSubview(label(platform::Rect(w - 30, 0, 30, 44), "元", MZGoodsLook::greyText()));
        return cell;
      });
    };
    s->cellModelArray.push_back(amountRow("首重", rule.first_amount, rule.first_fee));
    s->cellModelArray.push_back(amountRow("续重", rule.additional_amount, rule.additional_fee));
  }
  tableView->reloadData();
}
