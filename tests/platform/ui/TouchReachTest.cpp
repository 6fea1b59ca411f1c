/*
 * Checks that a touch on a table row, collection item, picker row or tap gesture is refused while
 * a view further up the tree takes no touches. Each entry in a table pairs a maker, which builds
 * one kind of view, with the touch that suits it. The loop hangs the new view two levels below a
 * panel in a fresh window, touches it with the panel's interaction off, then on. One data source
 * serves the table, the collection and the picker.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Three of everything keeps the touches in range: row and item 1, and picker row 2, the last. The
// two numberOfRows differ only in the view they take.
struct Source : TableViewDataSource, CollectionViewDataSource, PickerViewDataSource {
  long numberOfRows(TableView&, long) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override { return t.dequeueReusableCell("c", ip); }
  long numberOfItems(CollectionView&, long) override { return 3; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& c, IndexPath ip) override {
    return c.dequeueReusableCell("c", ip);
  }
  long numberOfComponents(PickerView&) override { return 1; }
  long numberOfRows(PickerView&, long) override { return 3; }
};

// Each kind of touch a person makes on a view lying inside `panel`.
struct Target {
  const char* name;
  std::function<std::shared_ptr<View>(const std::shared_ptr<Source>&)> make;
  // Casts the view statically to the type its own entry made, so `make` and `touch` must change
  // together; a mismatched pair is undefined behaviour.
  std::function<bool(View&)> touch;
};

}  // namespace

// A view whose ancestor takes no touches never sees a person's tap, whatever kind of view it is.
TEST(TouchReachTest, AnAncestorWithInteractionOffStopsEveryKindOfTap) {
  const std::vector<Target> targets = {
      {"table row",
       [](const std::shared_ptr<Source>& s) {
         auto t = std::make_shared<TableView>(Rect(0, 0, 320, 200));
         t->registerCell("c", CellStyle::Default);
         t->setDataSource(s);
         t->reloadData();
         return t;
       },
       [](View& v) { return static_cast<TableView&>(v).tapRow({0, 1}); }},
      {"collection item",
       [](const std::shared_ptr<Source>& s) {
         auto c = std::make_shared<CollectionView>(Rect(0, 0, 320, 200));
         c->registerCell("c", [](const std::string& id) { return std::make_shared<CollectionViewCell>(id); });
         c->setDataSource(s);
         c->reloadData();
         return c;
       },
       [](View& v) { return static_cast<CollectionView&>(v).tapItem({0, 1}); }},
      {"picker row",
       [](const std::shared_ptr<Source>& s) {
         auto p = std::make_shared<PickerView>(Rect(0, 0, 320, 200));
         p->setDataSource(s);
         return p;
       },
       [](View& v) { return static_cast<PickerView&>(v).spinToRow(2, 0); }},
      {"tap gesture",
       [](const std::shared_ptr<Source>&) {
         auto v = std::make_shared<View>(Rect(0, 0, 320, 200));
         // The touch takes the front recognizer without looking whether there is one, so one must
         // be attached here.
         v->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
         return v;
       },
       [](View& v) { return v.gestureRecognizers().front()->perform({10, 10}); }},
  };
  auto source = std::make_shared<Source>();
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    auto window = std::make_shared<Window>();
    auto panel = std::make_shared<View>(Rect(0, 0, 320, 480));
    auto inner = std::make_shared<View>(Rect(0, 0, 320, 480));
    window->addSubview(panel);
    // With `inner` between them the panel is not the target's direct superview, so looking one
    // level up would not find the switched-off view.
    panel->addSubview(inner);
    auto target = t.make(source);
    inner->addSubview(target);

    panel->setUserInteractionEnabled(false);
    EXPECT_FALSE(target->takesTouchesInTree());
    EXPECT_FALSE(t.touch(*target));
    // The same target and touch now succeed, which shows that the refusal came from the panel and
    // not from a bad index or an unfilled view.
    panel->setUserInteractionEnabled(true);
    EXPECT_TRUE(t.touch(*target));
  }
}
