#pragma once
// Grid grouping and automatic sums: every list groups by dragged headers, and numeric columns get sums
// in the footer and in group footers, chosen by value type and caption. Also stable addressing of
// columns by the order they were created in.

#include <QObject>
#include <vector>

class QWidget;
class TGridColumn;
class TGridTableView;

// Markers, found among the children of a view or a column.
class TAppGridOrderKeeper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static TAppGridOrderKeeper* Find(const TGridTableView* AView);
    static TAppGridOrderKeeper* Attach(TGridTableView* AView);
};

class TAppGridSummaryOff : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

class TAppGridSummaryExcluded : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

// Tag of the sums this unit owns ("MUS" read as a little-endian integer); other tags are the window's.
inline constexpr int AppAutoSummaryTag = 5461325;

class TAppGridGrouping {
public:
    // Puts the per-window grid set-up into FormShowingHook and sets the group-by box text.
    static void Initialize();
    // The per-window set-up: grouping and sums of every grid, stored layouts, search combos.
    static void SetupForm(QWidget* AForm);
};

void SetupGridGrouping(TGridTableView* AView);
// A list without grouping: no group-by box, no column filters, columns fitted to the width (no
// horizontal scroll bar); the per-window grid set-up leaves it so.
inline constexpr char AppGridNoGroupingProperty[] = "AppGridNoGrouping";
void SetupFittedGrid(TGridTableView* AView);
bool StretchGridItem(TGridTableView* AGrid);
void UpdateAutoSummary(TGridTableView* AView);
void DisableAutoSummary(TGridTableView* AView);
void ExcludeFromAutoSummary(TGridColumn* AColumn);
bool ColumnQualifiesForAutoSum(const TGridColumn* AColumn);
int FocusedRecordIndex(const TGridTableView* AView);
std::vector<int> SelectedRecordIndexes(const TGridTableView* AView);
TGridColumn* ColumnByCreationOrder(const TGridTableView* AView, int AN);
int ColumnIndexByCreationOrder(const TGridTableView* AView, int AN);
