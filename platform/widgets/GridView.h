#pragma once
// A list of records over QTableView: typed columns addressed by creation identifiers, a data controller
// of records, grouping by columns with group rows and group footers, summaries in the footer and in
// group footers, single-column sorting, a find text that hides rows that do not match, and a layout
// (order, widths, visibility, sorting, grouping) that can be taken and put back.

#include "platform/rtl/Currency.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QDateTime>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QHeaderView;
class QLabel;
class QTableView;
class QHBoxLayout;
class TGridTableView;
class TGridDisplayModel;
class TGridFooterPanel;

enum class TGridValueType { String, Integer, Float, Currency, DateTime, Boolean };
enum class TGridEditorKind { Text, Currency, Date, DateTime, CheckBox, Memo };
enum class TGridSummaryKind { Sum, Count, Min, Max, Average };
enum class TGridGroupFooterMode { None, VisibleWhenExpanded, VisibleAlways };
enum class TGridSortOrder { None, Ascending, Descending };
enum class TGridRowKind { Data, Group, GroupFooter };

class TGridColumn : public QObject {
    Q_OBJECT
public:
    TGridTableView* View() const { return FView; }
    // Creation identifier: 0 for the first column created in the view, never reused.
    int Id() const { return FId; }
    // Current position among the view's columns.
    int Index() const;
    void SetIndex(int AIndex);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);
    TGridValueType ValueType() const { return FValueType; }
    void SetValueType(TGridValueType AType);
    TGridEditorKind EditorKind() const { return FEditorKind; }
    void SetEditorKind(TGridEditorKind AKind);
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& AFormat);
    int Width() const { return FWidth; }
    void SetWidth(int AWidth);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AVisible);
    // Offered to the user for showing and hiding; hidden technical columns are not.
    bool VisibleForCustomization() const { return FVisibleForCustomization; }
    void SetVisibleForCustomization(bool AValue) { FVisibleForCustomization = AValue; }
    bool AllowGrouping() const { return FAllowGrouping; }
    void SetAllowGrouping(bool AValue) { FAllowGrouping = AValue; }
    bool AllowMoving() const { return FAllowMoving; }
    void SetAllowMoving(bool AValue) { FAllowMoving = AValue; }
    bool Searchable() const { return FSearchable; }
    void SetSearchable(bool AValue);
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment AAlignment);
    Qt::Alignment HeaderAlignment() const { return FHeaderAlignment; }
    void SetHeaderAlignment(Qt::Alignment AAlignment);
    Qt::Alignment FooterAlignment() const { return FFooterAlignment; }
    void SetFooterAlignment(Qt::Alignment AAlignment);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int AIndex);
    TGridSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TGridSortOrder AOrder);
    QIcon HeaderIcon() const { return FHeaderIcon; }
    void SetHeaderIcon(const QIcon& AIcon);
    QString HeaderHint() const { return FHeaderHint; }
    void SetHeaderHint(const QString& AHint);
    // Replaces the text shown for a record's cell: AText arrives as the column's own text. The cell, the
    // find text and the column's group rows all read the text through it.
    using TGetDisplayText = std::function<void(TGridColumn* ASender, int ARecord, QString& AText)>;
    const TGetDisplayText& OnGetDisplayText() const { return FOnGetDisplayText; }
    void SetOnGetDisplayText(TGetDisplayText AHandler);

private:
    friend class TGridTableView;
    TGridColumn(TGridTableView* AView, int AId);
    TGridTableView* FView;
    int FId;
    QString FCaption;
    TGridValueType FValueType = TGridValueType::String;
    TGridEditorKind FEditorKind = TGridEditorKind::Text;
    QString FDisplayFormat;
    int FWidth = 100;
    bool FVisible = true;
    bool FVisibleForCustomization = true;
    bool FAllowGrouping = true;
    bool FAllowMoving = true;
    bool FSearchable = true;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment FHeaderAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment FFooterAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int FGroupIndex = -1;
    TGridSortOrder FSortOrder = TGridSortOrder::None;
    QIcon FHeaderIcon;
    QString FHeaderHint;
    TGetDisplayText FOnGetDisplayText;
};

struct TGridSummaryItem {
    QPointer<TGridColumn> Column;
    TGridSummaryKind Kind = TGridSummaryKind::Sum;
    int Tag = 0;
    QString Format;
    bool InGroupFooter = true; // group items: shown in the group footer (else in the group row)
};

class TGridSummaryCollection {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    // Writable access: the view recomputes its kept sums at their next read.
    TGridSummaryItem& Item(int AIndex);
    const TGridSummaryItem& Item(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }
    TGridSummaryItem& Add(const TGridSummaryItem& AItem);
    void Delete(int AIndex);
    // The first item of the column, or -1.
    int IndexOfColumn(const TGridColumn* AColumn) const;

private:
    friend class TGridTableView;
    explicit TGridSummaryCollection(TGridTableView* AView) : FView(AView) {}
    TGridTableView* FView;
    std::vector<TGridSummaryItem> FItems;
};

// One row as shown: a data row of a record, a group row, or a group footer.
struct TGridDisplayRow {
    TGridRowKind Kind = TGridRowKind::Data;
    int Level = 0;
    int Record = -1;
    int Group = -1;
};

// A stored arrangement of columns, matched to the view's columns by creation identifier.
struct TGridLayout {
    struct TColumn {
        int Id = 0;
        int Index = 0;
        int Width = 0;
        bool Visible = true;
        int GroupIndex = -1;
        int SortOrder = 0;
    };
    std::vector<TColumn> Columns;
    QByteArray ToBytes() const;
    static TGridLayout FromBytes(const QByteArray& ABytes);
};

class TGridTableView : public QWidget {
    Q_OBJECT
public:
    explicit TGridTableView(QWidget* AParent = nullptr);
    ~TGridTableView() override;

    // Columns
    TGridColumn* CreateColumn();
    void DeleteColumn(TGridColumn* AColumn);
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TGridColumn* Column(int AIndex) const;
    TGridColumn* ColumnById(int AId) const;
    const std::vector<TGridColumn*>& Columns() const { return FColumns; }
    void MoveColumn(TGridColumn* AColumn, int AIndex);
    // Columns shown in the data area, in order (visible and not grouped).
    std::vector<TGridColumn*> ShownColumns() const;

    // Records
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int ACount);
    QVariant Value(int ARecord, const TGridColumn* AColumn) const;
    void SetValue(int ARecord, const TGridColumn* AColumn, const QVariant& AValue);
    QString DisplayText(int ARecord, const TGridColumn* AColumn) const;
    // Several changes of data or columns rebuild the rows once at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Options
    bool GroupByBoxVisible() const { return FGroupByBoxVisible; }
    void SetGroupByBoxVisible(bool AVisible);
    bool AllowGrouping() const { return FAllowGrouping; }
    void SetAllowGrouping(bool AValue) { FAllowGrouping = AValue; }
    bool AllowColumnMoving() const { return FAllowColumnMoving; }
    void SetAllowColumnMoving(bool AValue);
    bool FooterVisible() const { return FFooterVisible; }
    void SetFooterVisible(bool AVisible);
    TGridGroupFooterMode GroupFooterMode() const { return FGroupFooterMode; }
    void SetGroupFooterMode(TGridGroupFooterMode AMode);
    bool GridMode() const { return FGridMode; }
    void SetGridMode(bool AValue) { FGridMode = AValue; }
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool AValue);
    bool Editing() const { return FEditing; }
    void SetEditing(bool AValue);
    bool Inserting() const { return FInserting; }
    void SetInserting(bool AValue) { FInserting = AValue; }
    bool Deleting() const { return FDeleting; }
    void SetDeleting(bool AValue) { FDeleting = AValue; }
    // The columns take the view's whole width: the spare width goes to the stretch column.
    bool ColumnAutoWidth() const { return FColumnAutoWidth; }
    void SetColumnAutoWidth(bool AValue);
    // The column that takes the spare width: the one the window names, else the widest shown text column,
    // else the last shown column.
    TGridColumn* StretchColumn() const;
    void SetStretchColumn(TGridColumn* AColumn);
    // The width a column needs at the view's current fonts: its caption whole, its dates and numbers whole,
    // and its texts up to about thirty characters. No shown column is made narrower than this.
    int NeededWidth(const TGridColumn* AColumn) const;
    // Columns share the view's width in proportion to their widths: no horizontal scroll bar.
    bool ColumnsFitted() const { return FColumnsFitted; }
    void SetColumnsFitted(bool AValue);
    bool CellSelect() const { return FCellSelect; }
    void SetCellSelect(bool AValue);
    bool IndicatorVisible() const { return FIndicatorVisible; }
    void SetIndicatorVisible(bool AValue);
    bool ColumnFilterButtons() const { return FColumnFilterButtons; }
    void SetColumnFilterButtons(bool AValue) { FColumnFilterButtons = AValue; }
    bool IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(bool AValue) { FIncrementalSearch = AValue; }
    bool KeepSelectionWhenUnfocused() const { return FKeepSelection; }
    void SetKeepSelectionWhenUnfocused(bool AValue);
    bool CellAutoHeight() const { return FCellAutoHeight; }
    void SetCellAutoHeight(bool AValue);
    QString EmptyText() const { return FEmptyText; }
    void SetEmptyText(const QString& AText);
    // Text of the group-by box when no column is grouped (set once for the program).
    static void SetGroupByBoxHint(const QString& AText);
    static QString GroupByBoxHint();

    // Grouping
    void GroupBy(TGridColumn* AColumn, int ALevel = -1);
    void Ungroup(TGridColumn* AColumn);
    std::vector<TGridColumn*> GroupedColumns() const;
    void FullExpand();
    void FullCollapse();
    void SetGroupExpanded(int ADisplayRow, bool AExpanded);
    bool GroupExpanded(int ADisplayRow) const;

    // Summaries
    TGridSummaryCollection& FooterSummary() { return FFooterSummary; }
    TGridSummaryCollection& DefaultGroupSummary() { return FGroupSummary; }
    void BeginSummaryUpdate();
    void EndSummaryUpdate();
    // Texts of the footer items of a column (joined by a line break), or of a group's items. They are
    // computed once after a change of the data, the find text, the grouping or the items, and kept.
    QString FooterText(const TGridColumn* AColumn) const;
    QString GroupSummaryText(int ADisplayRow, const TGridColumn* AColumn) const;
    QVariant SummaryValue(const TGridSummaryItem& AItem, const std::vector<int>& ARecords) const;
    QString SummaryText(const TGridSummaryItem& AItem, const std::vector<int>& ARecords) const;

    // Rows
    // Changes rebuild the rows at the next turn of the event loop; reading them rebuilds at once.
    int DisplayRowCount() const;
    const TGridDisplayRow& DisplayRow(int ARow) const;
    QString GroupRowText(int ADisplayRow) const;
    std::vector<int> GroupRecords(int ADisplayRow) const;
    // Records left by the find text, in display order.
    std::vector<int> FilteredRecords() const;
    int DisplayRowOfRecord(int ARecord) const;
    int FocusedRow() const;
    void SetFocusedRow(int ADisplayRow);
    // The record of the focused row when it is a data row, else -1.
    int FocusedRecordIndex() const;
    // Focuses the record (expanding its groups); false when the record is filtered out or absent.
    bool FocusRecord(int ARecord);
    std::vector<int> SelectedRecordIndexes() const;
    void ClearSelection();
    void SelectRecord(int ARecord, bool ASelected = true);
    void MakeFocusedRowVisible();

    // Find text: rows stay that hold the fragment (case ignored) in the shown text of a shown,
    // searchable, non-Boolean column.
    QString FindText() const { return FFindText; }
    void SetFindText(const QString& AText);
    bool RecordMatchesFindText(int ARecord) const;

    // Layout
    TGridLayout Layout() const;
    // Puts back a layout; widths are multiplied by AWidthRatio (density of now / density when taken).
    void RestoreLayout(const TGridLayout& ALayout, double AWidthRatio = 1.0);
    void ApplyBestFit();
    // The proportion the view was scaled by since creation (1.0 at 100 %).
    double ScaleFactor() const { return FScaleFactor; }
    void ScaleBy(int ANumerator, int ADenominator);

    // Hit test in the coordinates of the view's data area: the column under the point when it lies on
    // a cell of a data row; nullptr otherwise.
    TGridColumn* DataColumnAt(const QPoint& APoint) const;
    TGridColumn* HeaderColumnAt(const QPoint& APoint) const;

    QTableView* Table() const { return FTable; }
    // A cell editor is open.
    bool IsEditingCell() const;
    QHeaderView* Header() const;
    QWidget* GroupByBox() const { return FGroupBox; }
    QWidget* FooterPanel() const;

    // The window's reaction to a change of the focused record: view, previous and current record
    // (-1 for group rows or none), and whether a new item is being focused.
    using TFocusedRecordChanged = std::function<void(TGridTableView*, int, int, bool)>;
    TFocusedRecordChanged OnFocusedRecordChanged;
    // The reaction to a right click on a column header; true when handled.
    std::function<bool(TGridTableView*, TGridColumn*, const QPoint&)> OnHeaderContextMenu;

signals:
    void AboutToBeDestroyed(TGridTableView* AView);
    void ColumnsChanged();
    void DataChanged();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    friend class TGridColumn;
    friend class TGridDisplayModel;
    friend class TGridFooterPanel;
    friend class TGridSummaryCollection;
    friend class TGridItemDelegate;
    struct TGroup {
        int Parent = -1;
        int Level = 0;
        QVariant Key;
        QString Path;
        std::vector<int> Records;
        // Kept texts of the group's sums: per column id in the group footer, and in the group row.
        mutable bool SumsReady = false;
        mutable std::vector<QString> FooterTexts;
        mutable QString RowSums;
    };
    // The values of one column by record, stored as the column's type; Set marks records holding one.
    struct TCells {
        TGridValueType Type = TGridValueType::String;
        std::vector<std::uint8_t> Set;
        std::vector<std::int64_t> Ints; // Integer, Currency (raw), Boolean
        std::vector<double> Reals;      // Float
        std::vector<QString> Texts;     // String
        std::vector<QDateTime> Times;   // DateTime
        void Resize(size_t ACount);
    };
    const TCells* CellsOf(const TGridColumn* AColumn) const;
    bool HasValue(const TCells* ACells, int ARecord) const
    {
        return ACells && ARecord >= 0 && static_cast<size_t>(ARecord) < ACells->Set.size() && ACells->Set[static_cast<size_t>(ARecord)];
    }
    QVariant CellValue(const TCells& ACells, int ARecord) const;
    void StoreCell(TCells& ACells, int ARecord, const QVariant& AValue);
    // Stored values follow a column's new type.
    void ColumnTypeChanged(TGridColumn* AColumn);
    void SummariesChanged();
    void EnsureFooterSums() const;
    void EnsureGroupSums(const TGroup& AGroup) const;
    void Changed();
    void Rebuild();
    void EnsureBuilt() const;
    std::vector<int> ComputeFilteredRecords() const;
    // The columns the find text is looked for in; RecordMatches looks in them.
    std::vector<const TGridColumn*> FindColumns() const;
    bool RecordMatches(int ARecord, const std::vector<const TGridColumn*>& AColumns) const;
    QString FooterTextOf(const TGridColumn* AColumn) const;
    int FocusedRowOf() const;
    void SyncHeader();
    void UpdateGroupBox();
    void FitColumns();
    void StretchColumns();
    int HeaderNeededWidth(const TGridColumn* AColumn) const;
    int ValuesNeededWidth(const TGridColumn* AColumn, bool ATexts) const;
    void UpdateFooter();
    void OnCurrentChanged();
    void OnSectionMoved(int ALogical, int AOldVisual, int ANewVisual);
    void OnSectionResized(int ALogical, int AOldSize, int ANewSize);
    void OnSectionClicked(int ALogical);
    // Per record a number that orders the column's values as the list shows them (nulls first).
    std::vector<std::int64_t> SortKeys(const TGridColumn* AColumn) const;
    QString ValueText(const QVariant& AValue, const TGridColumn* AColumn) const;
    QString StoredText(int ARecord, const TGridColumn* AColumn) const;
    void EmitFocusChange();

    std::vector<TGridColumn*> FColumns;
    int FNextColumnId = 0;
    int FRecordCount = 0;
    std::vector<TCells> FCells; // by column id
    std::vector<TGroup> FGroups;
    mutable bool FFooterSumsReady = false;
    mutable std::vector<QString> FFooterTexts; // by column id
    std::vector<TGridDisplayRow> FRows;
    QSet<QString> FExpanded;
    TGridSummaryCollection FFooterSummary;
    TGridSummaryCollection FGroupSummary;
    int FUpdateCount = 0;
    bool FPending = false;
    bool FScheduled = false;
    bool FExpandAllPending = false;
    std::vector<int> FRowOfRecord;
    std::vector<int> FFiltered;
    bool FRebuilding = false;
    bool FSyncingHeader = false;
    int FLastFocusedRecord = -1;
    bool FGroupByBoxVisible = false;
    bool FAllowGrouping = true;
    bool FAllowColumnMoving = true;
    bool FFooterVisible = false;
    TGridGroupFooterMode FGroupFooterMode = TGridGroupFooterMode::None;
    bool FGridMode = false;
    bool FMultiSelect = false;
    bool FEditing = false;
    bool FInserting = false;
    bool FDeleting = false;
    bool FColumnAutoWidth = false;
    QPointer<TGridColumn> FStretchColumn;
    bool FColumnsFitted = false;
    bool FCellSelect = true;
    bool FIndicatorVisible = true;
    bool FColumnFilterButtons = true;
    bool FIncrementalSearch = false;
    bool FKeepSelection = false;
    bool FCellAutoHeight = false;
    QString FEmptyText;
    QString FFindText;
    double FScaleFactor = 1.0;
    QWidget* FGroupBox = nullptr;
    QHBoxLayout* FGroupBoxLayout = nullptr;
    QTableView* FTable = nullptr;
    TGridDisplayModel* FModel = nullptr;
    TGridFooterPanel* FFooter = nullptr;
    int FPressedSection = -1;
};
