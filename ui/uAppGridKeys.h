#pragma once
// The keys of a list: double click and Enter edit the focused row, Delete deletes it, Insert adds a
// record. The grid takes these keys itself, so Enter pressed in a list never fires the window's
// default button and Delete never reaches a shortcut of the window.

#include <functional>

class TGridTableView;

struct TAppGridActions {
    // Double click on a data row, Enter on a data row.
    std::function<void()> Edit;
    // Delete on a data row.
    std::function<void()> Delete;
    // Insert, with or without a focused row.
    std::function<void()> Insert;
};

// Binds the actions to the view; an empty action leaves its key to the grid (Enter is taken in any
// case). Only plain keys count: with Shift, Ctrl or Alt the key goes on as usual. Binding again
// replaces the earlier actions.
void BindGridActions(TGridTableView* AView, TAppGridActions AActions);
// True once actions were bound to the view: it lists records that open.
bool HasGridActions(const TGridTableView* AView);
