#pragma once

// A screen that shows a goods item and is stale once an edit of that item was saved. The edit form
// tells the last screen of the navigation it was presented from; the screens that show an item live
// in folders built after the form.
class MZRefreshAfterEdit {
 public:
  virtual ~MZRefreshAfterEdit() = default;
  virtual void setNeedRefresh(bool refresh) = 0;
};
