// The goods edit form: its twelve sections and their rows.
#include <chrono>

#include "goods/MZCommentViewController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "goods/MZProductFreightViewController.h"
#include "goods/MZProductPageTemplateController.h"
#include "goods/MZProductTypeController.h"
#include "goods/MZPurchaseRightListController.h"
#include "goods/MZRichTextEditorController.h"
#include "goods/MZSaleTimeText.h"
#include "goods/MZSellingTimeController.h"
#include "goods/lists/MZProductDataManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "ui/MZNotificationManager.h"

namespace {

using Weak = std::weak_ptr<MZEditProductViewController>;
using Cell = std::shared_ptr<platform::TableViewCell>;

// These three tags belong to separator views placed on the cell itself. The fourth is different:
// it is set as the tag of a cell to mark a row without top and bottom lines.
constexpr long kInnerLineTag = 13107;
constexpr long kTopLineTag = 13108;
constexpr long kBottomLineTag = 13109;
constexpr long kNoLinesTag = 13363;
constexpr const char* kFooterNote = "精美商品封面让商品脱颖而出，长按图片可拖拽调整顺序";

// initDataSource registers each of these names, so a row that dequeues a new kind of cell needs
// its identifier added here.
const char* const kCellIdentifiers[] = {"ProductTitleCell",  "ProductImageCell",    "ProductTextCell",
                                        "ProductFillCell",   "ProductSpecCell",     "ProductAddSpecCell",
                                        "ProductChoiceCell", "ProductDiscountCell", "ProductMemberCell"};

// Gives null both when no view has the tag and when that view is of another type, so callers can
// treat either case as "make a new one".
template <class T>
std::shared_ptr<T> tagged(const std::shared_ptr<platform::View>& root, long tag) {
  return std::dynamic_pointer_cast<T>(root->viewWithTag(tag));
}

// Finds the label in a reused cell or makes it once. Frame, font and colour are set only when it
// is made, so whatever differs between rows, the text above all, must be set by the caller on each
// render.
std::shared_ptr<platform::Label> label(const std::shared_ptr<platform::View>& content, long tag, platform::Rect frame,
                                       bool right) {
  auto found = tagged<platform::Label>(content, tag);
  if (found) return found;
  found = std::make_shared<platform::Label>();
  found->setTag(tag);
  found->setFrame(frame);
  found->setFont(platform::Font::system(16));
  found->setTextColor(MZGoodsLook::darkText());
  if (right) {
    found->setTextAlignment(platform::TextAlignment::Right);
    // The flexible left margin keeps a right-aligned label at the right edge when the row grows
    // wider.
    found->setAutoresizingMask(platform::View::kFlexibleLeftMargin | platform::View::kFlexibleHeight);
  }
  content->addSubview(found);
  return found;
}

// A row with a title on the left and a value on the right, leading to another screen.
Cell valueRow(platform::TableView& table, platform::IndexPath indexPath, const char* identifier, const std::string& title,
              const std::string& value, bool grey) {
  auto cell = table.dequeueReusableCell(identifier, indexPath);
  auto content = cell->contentView();
  label(content, 1, platform::Rect(15, 0, 100, 44), false)->setText(title);
  auto valueLabel = label(content, 2, platform::Rect(content->bounds().width() - 200, 0, 200, 44), true);
  // The frame is set again for a label that already existed, because the row's width may have
  // changed since: at a width of 375 the value starts at 175, at 320 it starts at 120.
  valueLabel->setFrame(platform::Rect(content->bounds().width() - 200, 0, 200, 44));
  valueLabel->setText(value);
  // Both colours are set explicitly, since a reused label still has the colour of the row it
  // served before.
  valueLabel->setTextColor(grey ? MZGoodsLook::greyText() : MZGoodsLook::darkText());
  cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
  cell->setSelectionStyle(platform::CellSelectionStyle::Default);
  return cell;
}

// Works like label() for text fields: one found by its tag is returned as it is, and the given
// frame counts only for a new one. Delegate, keyboard and text are left to the caller.
std::shared_ptr<platform::TextField> field(const std::shared_ptr<platform::View>& content, long tag, platform::Rect frame) {
  auto found = tagged<platform::TextField>(content, tag);
  if (found) return found;
  found = std::make_shared<platform::TextField>(frame);
  found->setTag(tag);
  found->setFont(platform::Font::system(16));
  found->setTextColor(MZGoodsLook::darkText());
  content->addSubview(found);
  return found;
}

void greyPlaceholder(platform::TextField& f, const std::string& text) {
  f.setAttributedPlaceholder({platform::TextRun{text, std::nullopt, MZGoodsLook::greyText()}});
}

// Without a navigation controller nothing is shown and the new screen is released.
void push(const std::shared_ptr<MZEditProductViewController>& self, std::shared_ptr<platform::ViewController> screen) {
  if (auto nav = self->navigationController()) nav->pushViewController(std::move(screen), true);
}

// The switch (tag 2) and the explanation button (tag 3) of a switch row, made once per cell.
std::pair<std::shared_ptr<platform::Switch>, std::shared_ptr<platform::Button>> switchParts(
    const std::shared_ptr<platform::View>& content) {
  auto toggle = tagged<platform::Switch>(content, 2);
  if (!toggle) {
    // The switch is 51 wide and starts 66 from the right edge, which leaves a margin of 15. In a
    // row 375 wide it covers 309 to 360.
    toggle = std::make_shared<platform::Switch>(platform::Rect(content->bounds().width() - 66, 7, 51, 31));
    // A new row has no width yet: the switch keeps to the right edge as the row takes its width.
    toggle->setAutoresizingMask(platform::View::kFlexibleLeftMargin);
    toggle->setTag(2);
    content->addSubview(toggle);
  }
  auto info = tagged<platform::Button>(content, 3);
  if (!info) {
    info = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(95, 7, 30, 30));
    info->setTag(3);
    info->setImage(MZGoodsLook::picture("product_freight_information"));
    // The button has only a picture, so this label is its spoken name.
    platform::accessibility::setLabel(*info, "说明");
    content->addSubview(info);
  }
  return {toggle, info};
}

// The time comes from the main run loop's clock rather than the system clock directly, so the form
// follows whatever clock the run loop uses.
platform::TimePoint now() { return platform::RunLoop::main().clock().now(); }

// Joins with single spaces: "a" and "b" give "a b". A missing list and an empty one both give an
// empty text, which the member rows take as nothing chosen.
std::string joined(const std::optional<std::vector<std::string>>& names) {
  std::string out;
  if (!names) return out;
  for (const auto& n : *names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The separators the form draws itself: an inset line above inner rows, full lines at the top and
// bottom of a section, none on the SKU rows.
void drawSeparators(platform::TableViewCell& cell, platform::IndexPath indexPath, platform::TableView& table) {
  // Brings one line into the wanted state whatever the reused cell had before: a line not wanted
  // is removed, a missing one is made, and an existing one gets the new frame. Without the removal
  // a cell would carry its old lines to another position.
  auto line = [&cell](long tag, bool show, platform::Rect frame, unsigned mask) {
    auto found = cell.viewWithTag(tag);
    if (!show) {
      if (found) found->removeFromSuperview();
      return;
    }
    if (!found) {
      found = std::make_shared<platform::View>();
      found->setTag(tag);
      found->setBackgroundColor(MZGoodsLook::separator());
      cell.addSubview(found);
    }
    found->setFrame(frame);
    found->setAutoresizingMask(mask);
    // Views that a row added later could otherwise cover the line.
    cell.bringSubviewToFront(*found);
  };
  const double w = cell.bounds().width(), h = cell.bounds().height();
  // A section's only row is both first and last, so it gets the top and bottom lines and no inner
  // one. In a section of two, row 0 has the top line, and row 1 has the inset line above it and
  // the bottom line.
  const bool first = indexPath.row == 0;
  const bool last = indexPath.row + 1 == table.numberOfRows(indexPath.section);
  // Rows that carry the marker tag lose the top and bottom lines. The inner line does not depend
  // on the tag, but those rows are alone in their sections, so they get none either.
  const bool own = cell.tag() != kNoLinesTag;
  const double inset = table.separatorInset().left;
  line(kInnerLineTag, !first, platform::Rect(inset, 0, w - inset, 0.5), platform::View::kFlexibleWidth);
  line(kTopLineTag, first && own, platform::Rect(0, 0, w, 0.5), platform::View::kFlexibleWidth);
  line(kBottomLineTag, last && own, platform::Rect(0, h - 0.5, w, 0.5),
       platform::View::kFlexibleWidth | platform::View::kFlexibleTopMargin);
}

}  // namespace

// Rebuilds the whole table model from the product's present state, so it has to run again whenever
// the number of sections or rows changes. The order of the add calls is the order on screen. Rows
// read the product again at each render, which is why a changed value alone needs just a reload.
void MZEditProductViewController::initDataSource() {
  for (const char* identifier : kCellIdentifiers) {
    tableView->registerCell(identifier, [](const std::string& id) {
      return std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, id);
    });
  }
  // The old sections go first, or a second call would append the form to itself.
  viewModel->sectionModelArray.clear();
  // The table model belongs to the form and holds these blocks, so they keep only a weak pointer;
  // a strong one would make a cycle and the form would never be freed.
  Weak weak = self();
  viewModel->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    auto self = weak.lock();
    if (!self) return;
    // A tap on a row ends typing, both in the active text field and in the description text view.
    if (auto f = self->activedTextField.lock()) f->resignFirstResponder();
    if (self->goodDescTxt) self->goodDescTxt->resignFirstResponder();
  };
  viewModel->willDisplayCellBlock = [](platform::TableViewCell& cell, platform::IndexPath indexPath,
                                       platform::TableView& table) { drawSeparators(cell, indexPath, table); };
  addTitleSection();
  addTypeSection();
  // An index is the number of sections present just before its section is added. Title and type
  // come first, so this one is 2. With three editable SKUs, freight gets 6 (2 + 3 + 1 for the add
  // row) and category 8; with the single price section they are 4 and 6.
  firstSKUSectionIndex = static_cast<long>(viewModel->sectionModelArray.size());
  addPriceSections();
  addAddSpecSection();
  postFeeSectionIndex = static_cast<long>(viewModel->sectionModelArray.size());
  addFreightSection();
  addDescriptionSection();
  kindInfoSectionIndex = static_cast<long>(viewModel->sectionModelArray.size());
  addCategorySection();
  addTemplateSection();
  // This section is optional and shifts the ones after it. The stored indexes are those of earlier
  // sections, so they hold either way.
  if (MZProductDataManager::sharedInstance().support_purchase_right()) addPurchaseRightSection();
  addSaleStartSection();
  addDiscountSection();
  addMessageSection();
}

void MZEditProductViewController::addTitleSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(15, 30);
  // The footer has the note's text inset by 15, so the holder is made 15 wider than the table to
  // contain the whole label.
  s->footerViewRenderBlock = [](long, platform::TableView& table) -> std::shared_ptr<platform::View> {
    auto note = std::make_shared<platform::Label>();
    note->setFrame(platform::Rect(15, 0, table.bounds().width(), 30));
    note->setFont(platform::Font::system(12));
    note->setTextColor(platform::Color::rgb255(102, 102, 102));
    note->setNumberOfLines(0);
    note->setText(kFooterNote);
    auto holder = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width() + 15, 30));
    holder->addSubview(note);
    return holder;
  };
  auto title = PLSTableViewCellModel::make(60);
  title->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ProductTitleCell", indexPath);
    auto self = weak.lock();
    if (!self) return cell;
    auto content = cell->contentView();
    auto text = tagged<platform::TextView>(content, 2);
    if (!text) {
      text = std::make_shared<platform::TextView>(
          platform::Rect(10, 0, cell->bounds().width() - 20, cell->bounds().height() - 1));
      text->setAutoresizingMask(platform::View::kFlexibleWidth);
      text->setFont(platform::Font::system(16));
      text->setTag(2);
      content->addSubview(text);
    }
    // The delegate and the form's pointer to the title view are renewed at each render, because
    // the table may use a different cell for the row after a reload.
    text->setDelegate(std::static_pointer_cast<platform::TextViewDelegate>(self));
    text->setReturnKeyType(platform::ReturnKeyType::Done);
    self->titleTextView = text;
    const std::string value = self->product ? self->product->title.value_or("") : "";
    // While the user is typing the text is left alone, or a reload would overwrite it. The hint
    // for an empty title is real text in grey, not a placeholder property, so anything that reads
    // this view must tell the hint from a title.
    if (!text->isFirstResponder()) {
      text->setText(value.empty() ? kTitlePlaceholder : value);
      text->setTextColor(value.empty() ? MZGoodsLook::greyText() : MZGoodsLook::darkText());
    }
    // The text view reaches across nearly the whole cell and was added to it later, so the top
    // line is raised above it.
    if (auto top = cell->viewWithTag(kTopLineTag)) cell->bringSubviewToFront(*top);
    return cell;
  };
  s->cellModelArray.push_back(title);
  // The height is taken once, while the section is built, and a negative one becomes 0. When the
  // picture grid grows or shrinks, the row's height in the model has to be set anew.
  const double gridHeight = moveNewGoodsImagesView->totalHeight();
  auto pictures = PLSTableViewCellModel::make(gridHeight < 0 ? 0 : gridHeight);
  pictures->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ProductImageCell", indexPath);
    // There is one picture grid for the whole form. Adding it to a cell takes it out of the one it
    // was in, so it moves along when the row gets another cell.
    if (auto self = weak.lock()) cell->contentView()->addSubview(self->moveNewGoodsImagesView);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    return cell;
  };
  s->cellModelArray.push_back(pictures);
  viewModel->sectionModelArray.push_back(s);
}

// The row is open for change only while goodViewType is 0. Any other value greys the text and
// turns a tap into a message.
void MZEditProductViewController::addTypeSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto type = PLSTableViewCellModel::make(45);
  type->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    const bool isVirtual = self && self->product && self->product->isVirtual;
    return valueRow(table, indexPath, "ProductTextCell", "商品类型", isVirtual ? "虚拟商品" : "实物商品",
                    self && self->goodViewType != 0);
  };
  type->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    if (self->goodViewType != 0) {
      MZNotificationManager::showNotificationwith("已发布商品，无法修改商品类型");
      return;
    }
    // The tapped cell is held weakly and its label is changed directly later, without reloading
    // the row. If the cell is gone by then, the next render shows the new type anyway.
    std::weak_ptr<platform::TableViewCell> tapped = table.cellForRow(indexPath);
    auto chooser = std::make_shared<MZProductTypeController>();
    chooser->productType = self->product->isVirtual ? MZProductTypeController::kVirtual : MZProductTypeController::kPhysical;
    chooser->confirmTypeBlock = [weak, tapped](long t) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      auto& item = *self->product;
      item.isVirtual = t == MZProductTypeController::kVirtual;
      if (auto cell = tapped.lock()) {
        if (auto value = tagged<platform::Label>(cell->contentView(), 2)) value->setText(item.isVirtual ? "虚拟商品" : "实物商品");
      }
      // Physical goods are finished here: the freight and the messages stay as they are. Virtual
      // goods go on, because they are sent without freight and need a phone number from the buyer.
      if (!item.isVirtual) return;
      item.postFee = "0";
      if (!item.messages) item.messages = std::vector<std::shared_ptr<CommentModel>>{};
      auto& messages = *item.messages;
      std::shared_ptr<CommentModel> phone;
      // Looks from the end for an existing phone message and takes it out of the list, so that it
      // moves to the front instead of appearing twice.
      for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if ((*it)->name != "手机号") continue;
        phone = *it;
        // A reverse iterator's base lies one element further on, so it is advanced first. In a
        // list A, phone, B the iterator at phone has B as its base, and std::next(it).base() is
        // phone itself. The loop must end after the erase, since that invalidates the iterator.
        messages.erase(std::next(it).base());
        break;
      }
      if (!phone) phone = std::make_shared<CommentModel>();
      // A message that was found is reused, but its type and flags are overwritten: the phone
      // number is always required and takes a single line. From A, phone, B the list becomes
      // phone, A, B.
      phone->name = "手机号";
      phone->type = "tel";
      phone->required = "1";
      phone->multiple = "0";
      messages.insert(messages.begin(), phone);
    };
    push(self, chooser);
  };
  s->cellModelArray.push_back(type);
  viewModel->sectionModelArray.push_back(s);
}

// Builds one section for each SKU when there are SKUs and they may be edited; otherwise one
// section with a price row and a stock row. The number of sections thus follows the SKU list, and
// adding or deleting a SKU calls for initDataSource.
void MZEditProductViewController::addPriceSections() {
  Weak weak = self();
  if (product && !product->skus.empty() && product->allowUpdateSKUProperties) {
    for (const auto& sku : product->skus) {
      auto s = PLSTableViewSectionModel::make(10, 0.1);
      auto r = PLSTableViewCellModel::make(133);
      // The row watches its SKU without owning it. After a deletion, a render that still comes for
      // the old row finds no SKU and returns the cell unfilled.
      std::weak_ptr<SKUModel> weakSku = sku;
      r->renderBlock = [weak, weakSku](platform::IndexPath indexPath, platform::TableView& table) {
        auto cell = table.dequeueReusableCell("ProductSpecCell", indexPath);
        // Marks the cell for drawSeparators, which then leaves out the top and bottom lines.
        cell->setTag(kNoLinesTag);
        cell->setSelectionStyle(platform::CellSelectionStyle::None);
        auto self = weak.lock();
        auto sku = weakSku.lock();
        if (!self || !sku) return cell;
        auto content = cell->contentView();
        // A cell made for this row has no width until the table lays it out: the fields and the
        // delete mark take the table's, or they are made with none (and the mark beside the row).
        const double w = table.bounds().width();
        // The three fields are stacked in steps of 44, at 0, 44 and 88, and end at 132 in a row of
        // 133. Their tags 1, 2 and 3 are the value, the price and the stock.
        auto value = field(content, 1, platform::Rect(15, 0, w - 30, 44));
        auto price = field(content, 2, platform::Rect(15, 44, w - 30, 44));
        auto stock = field(content, 3, platform::Rect(15, 88, w - 30, 44));
        auto delegate = std::static_pointer_cast<platform::TextFieldDelegate>(self);
        for (auto* f : {&value, &price, &stock}) (*f)->setDelegate(delegate);
        price->setKeyboardType(platform::KeyboardType::DecimalPad);
        stock->setKeyboardType(platform::KeyboardType::NumberPad);
        const auto& props = sku->propertiesArray;
        // Only the first property of the SKU is edited here. Its name becomes part of the hint,
        // and a SKU without properties gets an empty value and the bare hint.
        const std::string name = props.empty() ? "" : props.front().name.value_or("");
        value->setText(props.empty() ? "" : props.front().value.value_or(""));
        greyPlaceholder(*value, "请输入" + name);
        greyPlaceholder(*price, "价格");
        greyPlaceholder(*stock, "库存");
        // An empty price is kept empty and not converted, so the field shows its hint instead of
        // an amount.
        price->setText(sku->price.empty() ? "" : MZEditProductViewController::priceText(sku->price));
        stock->setText(sku->quantity);
        auto mark = tagged<platform::ImageView>(content, 5);
        if (!mark) {
          mark = std::make_shared<platform::ImageView>(platform::Rect(w - 80, 0, 80, 44));
          mark->setTag(5);
          content->addSubview(mark);
        }
        // The picture is set at each render, unlike the button below, since the form's delete
        // picture may have changed when the cell is reused.
        mark->setImage(self->toDeleteImage);
        // The button lies exactly over the picture and is added after it, so it takes the taps.
        // Its action is attached once and names no SKU: deleteSKU gets the tapped control, which
        // lets the cell serve another row later.
        if (!tagged<platform::Button>(content, 4)) {
          auto remove = std::make_shared<platform::Button>(platform::ButtonType::Custom, platform::Rect(w - 80, 0, 80, 44));
          remove->setTag(4);
          platform::accessibility::setLabel(*remove, "删除规格");
          remove->addAction(platform::kTouchUpInside, [weak](platform::Control& sender) {
            if (auto self = weak.lock()) self->deleteSKU(sender);
          });
          content->addSubview(remove);
        }
        return cell;
      };
      s->cellModelArray.push_back(r);
      viewModel->sectionModelArray.push_back(s);
    }
    // With a section for each SKU the single price section must not follow.
    return;
  }
  auto s = PLSTableViewSectionModel::make(10, 0.1);
  // The loop variable is captured by value, so each row keeps its own number: 0 for the price and
  // 1 for the stock.
  for (int which = 0; which < 2; ++which) {
    auto r = PLSTableViewCellModel::make(45);
    r->renderBlock = [weak, which](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell("ProductFillCell", indexPath);
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      auto self = weak.lock();
      if (!self || !self->product) return cell;
      const auto& item = *self->product;
      auto content = cell->contentView();
      label(content, 1, platform::Rect(15, 0, 100, 44), false)->setText(which == 0 ? "价格" : "库存");
      auto f = field(content, 2, platform::Rect(115, 0, content->bounds().width() - 130, 44));
      // When the SKU properties may not be edited, the fields are disabled and lose their
      // delegate, and a present price gets the suffix "起" to read as a starting price. The suffix
      // is display text only and is never added to an editable field.
      const bool open = item.allowUpdateSKUProperties;
      f->setEnabled(open);
      f->setDelegate(open ? std::static_pointer_cast<platform::TextFieldDelegate>(self) : nullptr);
      if (which == 0) {
        greyPlaceholder(*f, "给商品定个好价格");
        f->setKeyboardType(platform::KeyboardType::DecimalPad);
        // The price goes to fen and back to text, so the row shows it in the form that MZMoney
        // gives to amounts. An empty price skips this and leaves the hint visible.
        const std::string price = item.price.empty() ? "" : MZMoney::textFromFen(MZMoney::fenFromText(item.price));
        f->setText(open || price.empty() ? price : price + "起");
      } else {
        greyPlaceholder(*f, "设置合理库存避免超卖");
        f->setKeyboardType(platform::KeyboardType::NumberPad);
        f->setText(item.count);
      }
      return cell;
    };
    s->cellModelArray.push_back(r);
  }
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addAddSpecSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(5, 5);
  auto r = PLSTableViewCellModel::make(50);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ProductAddSpecCell", indexPath);
    // Uses the same marker as the SKU rows, so this row, which has a clear background, shows no
    // lines.
    cell->setTag(kNoLinesTag);
    cell->setBackgroundColor(platform::Color::clear());
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto self = weak.lock();
    if (!self || !self->product) return cell;
    auto content = cell->contentView();
    auto image = tagged<platform::ImageView>(content, 1);
    if (!image) {
      image = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 20, 20));
      image->setTag(1);
      image->setImage(MZGoodsLook::picture("sku_add"));
      content->addSubview(image);
    }
    auto button = tagged<platform::Button>(content, 2);
    if (!button) {
      button = std::make_shared<platform::Button>(platform::ButtonType::Custom,
                                                  platform::Rect(40, 0, content->bounds().width() - 55, 50));
      button->setTag(2);
      button->setTitleColor(MZGoodsLook::darkText());
      button->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->skuButtonTapped();
      });
      content->addSubview(button);
    }
    // The title is set on each render, outside the creation above, because a rebuilt form may find
    // the permission changed. The action is the same for both titles: skuButtonTapped.
    button->setTitle(self->product->allowUpdateSKUProperties ? "添加商品规格" : "修改商品库存/价格");
    return cell;
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

// The row has three states, tested in this order: a distribution item has no freight setting, an
// item with a template shows the template's name, and the rest show the flat fee.
void MZEditProductViewController::addFreightSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(0.1, 10);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    if (!self || !self->product) return valueRow(table, indexPath, "ProductTextCell", "运费", "", true);
    const auto& item = *self->product;
    if (item.item_type == ProductModel::kDistributionItemType)
      return valueRow(table, indexPath, "ProductTextCell", "运费", "暂不支持运费设置", true);
    // A template id that is missing and one of 0 both mean a flat fee.
    if (item.delivery_template_id.value_or(0) != 0)
      return valueRow(table, indexPath, "ProductTextCell", "运费", item.delivery_template_name.value_or(""), false);
    return valueRow(table, indexPath, "ProductTextCell", "运费",
                    "统一运费 " + MZMoney::textFromFen(MZMoney::fenFromText(item.postFee)) + "元", false);
  };
  r->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    // Virtual goods are turned away before the distribution test, so goods that are both get the
    // message about virtual goods.
    if (self->product->isVirtual) {
      MZNotificationManager::showNotificationwith("虚拟商品 无需物流");
      return;
    }
    if (self->product->item_type == ProductModel::kDistributionItemType) {
      MZNotificationManager::showNotificationwith("分销商品，暂不支持运费设置");
      return;
    }
    auto freight = std::make_shared<MZProductFreightViewController>();
    // The fee is text in the product but a number of fen on the freight screen; it is converted
    // here and back again in the callback.
    freight->postFee = MZMoney::fenFromText(self->product->postFee);
    freight->delivery_template_id = self->product->delivery_template_id;
    freight->backblock = [weak, indexPath](const std::shared_ptr<MZFreightModel>& m) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      // An id other than 0 is a template and leaves the flat fee as it was. An id of 0 is a flat
      // fee: storing the 0 cancels an earlier template, and a missing amount counts as 0 fen. A
      // null model changes nothing and only reloads the row.
      if (m && m->id != 0) {
        self->product->delivery_template_id = m->id;
        self->product->delivery_template_name = m->name;
      } else if (m) {
        self->product->delivery_template_id = m->id;
        self->product->postFee = MZMoney::textFromFen(m->post_fee.value_or(0));
      }
      // The path is the one tapped before the freight screen opened, so it fits only while the
      // sections keep their order and number.
      self->tableView->reloadRows({indexPath}, platform::TableRowAnimation::Automatic);
    };
    (void)table;
    push(self, freight);
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addDescriptionSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    // Components count as a description even when the HTML is empty.
    const bool added = self && self->product && (!self->product->desc.empty() || self->product->has_component);
    return valueRow(table, indexPath, "ProductTextCell", "商品图文描述", added ? "已添加" : "未添加", !added);
  };
  r->selectionBlock = [weak](platform::IndexPath, platform::TableView&) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    auto editor = std::make_shared<MZRichTextEditorController>();
    editor->hasComponents = self->product->has_component;
    editor->setHtmlString(self->product->desc);
    // The editor hands back the HTML together with the local pictures it refers to. Both are
    // stored, so the form has the picture paths that belong to the current description.
    editor->completionBlock = [weak](const std::string& html, const std::vector<std::string>& localURLs) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      self->localImageURLs = localURLs;
      // A lone line break is what an empty editor leaves behind. Storing it as empty text keeps
      // the row from claiming that a description was added.
      self->product->desc = html == "<br />" ? "" : html;
      self->tableView->reloadData();
    };
    push(self, editor);
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addCategorySection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto category = PLSTableViewCellModel::make(45);
  category->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    std::string text;
    // Category 0 has a fixed text. Any other id, "-1" included, shows the text set with the
    // category, and if that is missing or empty the row says that there is no category.
    if (self) text = std::strtoll(self->cid.c_str(), nullptr, 10) != 0 ? self->kindInfoString.value_or("") : "其他/其他";
    if (text.empty()) text = "未分类";
    // The grey colour is chosen by comparing with the fallback text, so the two literals must stay
    // equal. The group row below does the same with the text from reloadGroupInfo.
    return valueRow(table, indexPath, "ProductChoiceCell", "品类", text, text == "未分类");
  };
  category->selectionBlock = [weak](platform::IndexPath, platform::TableView&) {
    if (auto self = weak.lock()) self->chooseKindBtn_Clicked();
  };
  s->cellModelArray.push_back(category);
  auto group = PLSTableViewCellModel::make(45);
  group->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    const std::string text = self ? self->groupString : "未分组";
    return valueRow(table, indexPath, "ProductChoiceCell", "分组", text, text == "未分组");
  };
  group->selectionBlock = [weak](platform::IndexPath, platform::TableView&) {
    if (auto self = weak.lock()) self->addGroupAction();
  };
  s->cellModelArray.push_back(group);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addTemplateSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    return valueRow(table, indexPath, "ProductTextCell", "商品页模板",
                    self && self->product ? self->product->template_title : "", false);
  };
  r->selectionBlock = [weak](platform::IndexPath, platform::TableView&) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    auto chooser = std::make_shared<MZProductPageTemplateController>();
    chooser->templateType = self->product->template_id;
    // The title is passed along only for a positive template id, so the chooser gets no custom
    // name for the other ids.
    if (self->product->template_id > 0) chooser->customeTemplateName = self->product->template_title;
    // The chooser gives back only an id. The titles of the two built-in templates are filled in
    // here; for another id the stored title is not touched.
    chooser->confirmTemplateBlock = [weak](std::int64_t t) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      self->product->template_id = t;
      if (t == ProductModel::kConciseTemplate) self->product->template_title = "简洁流畅版";
      if (t == ProductModel::kOrdinaryTemplate) self->product->template_title = ProductModel::kOrdinaryTemplateTitle;
      self->tableView->reloadData();
    };
    push(self, chooser);
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addPurchaseRightSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto right = PLSTableViewCellModel::make(45);
  right->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ProductDiscountCell", indexPath);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto self = weak.lock();
    if (!self || !self->product) return cell;
    // Remembered for premissionValueChanged, which reloads just this section after the switch is
    // turned.
    self->premissionIndexpath = indexPath;
    auto content = cell->contentView();
    label(content, 1, platform::Rect(15, 0, 100, 44), false)->setText("购买权限");
    auto [toggle, info] = switchParts(content);
    // Both switch rows share their cells, so each render gives the controls this row's actions.
    toggle->removeAllActions();
    toggle->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->premissionValueChanged(sender);
    });
    info->removeAllActions();
    info->addAction(platform::kTouchUpInside, [weak](platform::Control&) {
      if (auto self = weak.lock()) self->detailButtonClick();
    });
    // The discount row uses the same kind of cell and hides this button, so it must be shown again
    // explicitly.
    info->setHidden(false);
    toggle->setOn(self->product->purchase_right.value_or(0) != 0);
    return cell;
  };
  s->cellModelArray.push_back(right);
  // Decided while the section is built, not at render time. Turning the switch therefore goes
  // through initDataSource, or the two rows would not appear or disappear.
  if (product && product->purchase_right.value_or(0) != 0) {
    // One pass builds the level row and the next the tag row; the captured flag picks the matching
    // fields of the product.
    for (bool levels : {true, false}) {
      auto r = PLSTableViewCellModel::make(45);
      r->renderBlock = [weak, levels](platform::IndexPath indexPath, platform::TableView& table) {
        auto cell = table.dequeueReusableCell("ProductMemberCell", indexPath);
        cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
        auto self = weak.lock();
        if (!self || !self->product) return cell;
        auto content = cell->contentView();
        // These labels have tags 10 and 11, and their cell has an identifier of its own, so they
        // do not mix with the switch rows.
        label(content, 10, platform::Rect(15, 0, 100, 44), false)->setText(levels ? "会员等级" : "会员标签");
        auto value = label(content, 11, platform::Rect(115, 0, content->bounds().width() - 155, 44), false);
        const std::string text = joined(levels ? self->product->ump_level_text : self->product->ump_tags_text);
        // A missing list and an empty one look the same: a grey invitation to choose.
        value->setText(text.empty() ? "点击选择" : text);
        value->setTextColor(text.empty() ? MZGoodsLook::greyText() : MZGoodsLook::darkText());
        return cell;
      };
      r->selectionBlock = [weak, levels](platform::IndexPath indexPath, platform::TableView&) {
        auto self = weak.lock();
        if (!self || !self->product) return;
        auto& item = *self->product;
        // Ids and names are replaced together, because the row shows the names while the ids hold
        // the choice itself. The flag is captured by value, so one callback serves both choosers
        // and writes to the right pair.
        auto back = [weak, levels, indexPath](const std::vector<MZRightId>& ids, const std::vector<std::string>& names) {
          auto self = weak.lock();
          if (!self || !self->product) return;
          (levels ? self->product->ump_level : self->product->ump_tags) = ids;
          (levels ? self->product->ump_level_text : self->product->ump_tags_text) = names;
          self->tableView->reloadRows({indexPath}, platform::TableRowAnimation::None);
        };
        if (levels) {
          auto chooser = std::make_shared<MZProductUserLevelViewController>();
          // value_or gives the chooser a copy, with an empty list for a missing one. The product
          // changes only when the chooser calls its save block.
          chooser->selectLevels = item.ump_level.value_or(std::vector<MZRightId>{});
          chooser->selectLevelNames = item.ump_level_text.value_or(std::vector<std::string>{});
          chooser->saveBlock = back;
          push(self, chooser);
        } else {
          auto chooser = std::make_shared<MZProductUserTagViewController>();
          chooser->selectTags = item.ump_tags.value_or(std::vector<MZRightId>{});
          chooser->selectTagNames = item.ump_tags_text.value_or(std::vector<std::string>{});
          chooser->saveBlock = back;
          push(self, chooser);
        }
      };
      s->cellModelArray.push_back(r);
    }
  }
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addSaleStartSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    std::string text = "立即";
    // The stored time is in seconds since the epoch, and values below 1 mean that none is set. A
    // time already past also reads as "立即": with a minute ago the text stays, with an hour ahead
    // it becomes the date.
    if (self && self->product && self->product->auto_listing_time >= 1) {
      const platform::TimePoint at{std::chrono::seconds(self->product->auto_listing_time)};
      if (at > now()) text = MZSaleTimeText::formText(at);
    }
    return valueRow(table, indexPath, "ProductTextCell", "开始出售时间", text, false);
  };
  r->selectionBlock = [weak](platform::IndexPath, platform::TableView&) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    auto screen = std::make_shared<MZSellingTimeController>();
    // The time screen starts at the stored time, even one already past, or at the present moment
    // when none is set.
    screen->sellingDate = self->product->auto_listing_time > 0
                              ? platform::TimePoint{std::chrono::seconds(self->product->auto_listing_time)}
                              : now();
    screen->SellingTimeBlcok = [weak](platform::TimePoint date) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      // Fractions of a second are dropped, as the product keeps whole seconds.
      self->product->auto_listing_time =
          std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
      self->tableView->reloadData();
    };
    push(self, screen);
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addDiscountSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 10);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ProductDiscountCell", indexPath);
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto self = weak.lock();
    if (!self || !self->product) return cell;
    auto content = cell->contentView();
    label(content, 1, platform::Rect(15, 0, 150, 44), false)->setText("参与会员折扣");
    auto [toggle, info] = switchParts(content);
    // The cell may have served the purchase-right row before. Without the removal, turning this
    // switch would also run that row's action and change the purchase right.
    toggle->removeAllActions();
    toggle->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
      if (auto self = weak.lock()) self->switchValueChanged(sender);
    });
    info->removeAllActions();
    // This row has nothing to explain, so the shared button is hidden and left without an action.
    info->setHidden(true);
    toggle->setOn(self->product->join_level_discount);
    return cell;
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}

void MZEditProductViewController::addMessageSection() {
  Weak weak = self();
  auto s = PLSTableViewSectionModel::make(10, 20);
  auto r = PLSTableViewCellModel::make(45);
  r->renderBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    const std::string text = self && self->product ? self->product->getAllMessages() : "";
    return valueRow(table, indexPath, "ProductTextCell", "留言", text.empty() ? "暂无留言" : text, text.empty());
  };
  r->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    auto self = weak.lock();
    if (!self || !self->product) return;
    if (self->product->item_type == ProductModel::kDistributionItemType) {
      MZNotificationManager::showNotificationwith("分销商品，暂不支持修改留言");
      return;
    }
    (void)table;
    auto list = std::make_shared<MZCommentViewController>();
    // The list screen gets its own vector, so adding, removing or reordering there does not touch
    // the product until it confirms. The entries are shared pointers, though, so both lists refer
    // to the same models.
    list->comments = self->product->messages.value_or(MZCommentViewController::Comments{});
    list->confirmCommentBlock = [weak, indexPath](const MZCommentViewController::Comments& comments) {
      auto self = weak.lock();
      if (!self || !self->product) return;
      self->product->messages = comments;
      // The visible cell is updated in place and the table is not reloaded. If the row is off
      // screen there is no cell, and its next render takes the text from the product.
      if (auto cell = self->tableView->cellForRow(indexPath)) {
        if (auto value = tagged<platform::Label>(cell->contentView(), 2)) {
          const std::string text = self->product->getAllMessages();
          value->setText(text.empty() ? "未添加" : text);
          value->setTextColor(text.empty() ? MZGoodsLook::greyText() : MZGoodsLook::darkText());
        }
      }
    };
    push(self, list);
  };
  s->cellModelArray.push_back(r);
  viewModel->sectionModelArray.push_back(s);
}
