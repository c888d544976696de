/*
 * Supplies the filters above lists: a date range with presets, a drop-down with several ticks, and
 * a grid turned into a tick list; it also proposes a day for a new entry within a chosen range.
 * Dates travel as whole-day TDateTime values in which 0 means no date or an open side. Both filter
 * classes change their controls under a counter, FUpdating, and call OnChange when it is back at
 * 0, so one action is reported once however many controls it touches. The tick list keeps its
 * ticks in the grid itself, and a handler object owned by the grid turns clicks and Space into
 * toggles. TAppCheckList::Configure must run before a callback is set.
 */
#include "ui/uAppListFilters.h"
#include "ui/uAppProposedDay.h"

#include "db/uAppDateText.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LayoutGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

namespace {

// An empty date editor stands for "no date"; a text that is no date leaves the range open on that side.
TDateTime ListFilterEditorDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// The counterpart of ListFilterEditorDate: 0 becomes an invalid QDate, which empties the editor,
// and any time of day is cut off.
void ListFilterSetEditorDate(TDateEdit* AEdit, TDateTime ADate)
{
    AEdit->SetDate(ADate == 0 ? QDate() : ToQDate(DateOf(ADate)));
}

TDateEdit* ListFilterMakeDateEdit(QWidget* AParent)
{
    return new TDateEdit(AParent);
}

// Counts instead of setting a flag because the scopes nest: the date filter's constructor holds 1,
// ApplyPreset inside it raises that to 2, and leaving ApplyPreset returns to 1, still silent. The
// destructor also lowers the counter when an exception leaves the scope.
struct TListFilterUpdate {
    int& Counter;
    explicit TListFilterUpdate(int& ACounter) : Counter(ACounter) { ++Counter; }
    ~TListFilterUpdate() { --Counter; }
};

TDateTime ListFilterMonthStart(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

// First day of the month AMonths after (negative: before) the month of AYear/AMonth.
TDateTime ListFilterShiftMonth(int AYear, int AMonth, int AMonths)
{
    // Months are counted through from year 0, so crossing a year needs no special case. January
    // 2024 less one month is 2024 * 12 + 0 - 1 = 24287, which gives year 2023, remainder 11, so
    // December 2023.
    const int total = AYear * 12 + (AMonth - 1) + AMonths;
    return ListFilterMonthStart(total / 12, total % 12 + 1);
}

// Raises when the grid was not set up, since a callback would otherwise have no place to be kept
// and ticking would go unreported.
TAppCheckListHandler* CheckListHandlerOrRaise(const TGridTableView* AView)
{
    TAppCheckListHandler* handler = TAppCheckListHandler::Find(AView);
    if (!handler) throw EInvalidOperation(QStringLiteral("Lista do zaznaczania bez TAppCheckList.Configure."));
    return handler;
}

} // namespace

QString DateRangePresetCaption(TAppDateRangePreset APreset)
{
    switch (APreset) {
    case drpAll: return QStringLiteral("Wszystkie daty");
    case drpThisMonth: return QStringLiteral("Bieżący miesiąc");
    case drpLastMonth: return QStringLiteral("Poprzedni miesiąc");
    case drpThisQuarter: return QStringLiteral("Bieżący kwartał");
    case drpLastQuarter: return QStringLiteral("Poprzedni kwartał");
    case drpThisYear: return QStringLiteral("Bieżący rok");
    case drpLastYear: return QStringLiteral("Poprzedni rok");
    case drpCustom: return QStringLiteral("Inny zakres");
    }
    return QString();
}

// Drops the time of day from both ends, because Contains compares whole days.
TAppDateRange TAppDateRange::Make(TDateTime ADateFrom, TDateTime ADateTo)
{
    return {DateOf(ADateFrom), DateOf(ADateTo)};
}

// Works out the range from the day given, both ends included. The end of a month or quarter is the
// first day of the next one less 1, which gets month lengths and leap years right without a table.
TAppDateRange TAppDateRange::ForPreset(TAppDateRangePreset APreset, TDateTime AToday)
{
    int y, m, d;
    DecodeDate(DateOf(AToday), y, m, d);
    // First month of the quarter by whole division: August gives (7 / 3) * 3 + 1 = 7. In the first
    // quarter of 2024 the last quarter then starts three months before January, in October 2023,
    // and ends on 31 December 2023.
    const int q = ((m - 1) / 3) * 3 + 1;
    switch (APreset) {
    case drpThisMonth: return {ListFilterMonthStart(y, m), ListFilterShiftMonth(y, m, 1) - 1};
    case drpLastMonth: return {ListFilterShiftMonth(y, m, -1), ListFilterMonthStart(y, m) - 1};
    case drpThisQuarter: return {ListFilterMonthStart(y, q), ListFilterShiftMonth(y, q, 3) - 1};
    case drpLastQuarter: return {ListFilterShiftMonth(y, q, -3), ListFilterMonthStart(y, q) - 1};
    case drpThisYear: return {EncodeDate(y, 1, 1), EncodeDate(y, 12, 31)};
    case drpLastYear: return {EncodeDate(y - 1, 1, 1), EncodeDate(y - 1, 12, 31)};
    // Neither of these can be worked out from today's date, so both end in All().
    case drpAll:
    case drpCustom: break;
    }
    return All();
}

bool TAppDateRange::Contains(TDateTime ADate) const
{
    // This test comes first so that rows without a date still show while no range is set. Once
    // either side is bounded, such rows drop out.
    if (IsAll()) return true;
    if (ADate == 0) return false;
    // Without cutting the time, 31 January 15:30 would lie after a range ending on 31 January.
    const TDateTime day = DateOf(ADate);
    return (DateFrom == 0 || day >= DateFrom) && (DateTo == 0 || day <= DateTo);
}

QString TAppDateRange::Text() const
{
    if (IsAll()) return QStringLiteral("wszystkie daty");
    if (DateTo == 0) return QStringLiteral("od ") + DateToText(DateFrom);
    if (DateFrom == 0) return QStringLiteral("do ") + DateToText(DateTo);
    return DateToText(DateFrom) + QStringLiteral(" - ") + DateToText(DateTo);
}

TAppDateRangeFilter::TAppDateRangeFilter(QObject* AOwner, TLayoutGroup* AParent, const QString& ACaption,
                                         TAppDateRangePreset APreset, const QStringList& ADateKinds, TDateTime AToday)
    : QObject(AOwner)
{
    if (!AParent) throw EArgumentException(QStringLiteral("Filtr dat wymaga grupy układu okna."));
    // ApplyPreset counts the presets from this day. A caller can pass its own; 0 stands for the
    // current date.
    FToday = AToday == 0 ? Date() : DateOf(AToday);
    TListFilterUpdate update(FUpdating);
    // With one kind or none there is nothing to choose, so no box is made and DateKind() answers
    // 0.
    if (ADateKinds.size() > 1) {
        FKind = new QComboBox(AParent);
        FKind->addItems(ADateKinds);
        FKind->setCurrentIndex(0);
        FKind->setFixedWidth(110);
        AParent->AddItem(FKind, QStringLiteral("Data:"), TLayoutAlign::Left);
        connect(FKind, &QComboBox::currentIndexChanged, this, [this] { Notify(); });
    }
    FPreset = new QComboBox(AParent);
    // Entries are added in enum order, so an entry's index is the preset's number. ApplyPreset,
    // Preset and PresetSelected cast between the two and rely on it.
    for (int i = 0; i <= static_cast<int>(drpCustom); ++i)
        FPreset->addItem(DateRangePresetCaption(static_cast<TAppDateRangePreset>(i)));
    FPreset->setMaxVisibleItems(10);
    FPreset->setFixedWidth(140);
    AParent->AddItem(FPreset, ACaption, TLayoutAlign::Left);
    FFrom = ListFilterMakeDateEdit(AParent);
    FTo = ListFilterMakeDateEdit(AParent);
    AParent->AddItem(FFrom, QStringLiteral("Od:"), TLayoutAlign::Left);
    AParent->AddItem(FTo, QStringLiteral("Do:"), TLayoutAlign::Left);
    connect(FPreset, &QComboBox::currentIndexChanged, this, [this](int AIndex) { PresetSelected(AIndex); });
    // The flag tells EditorChanged which end was edited, so that it moves the other one when they
    // cross.
    connect(FFrom, &TDateEdit::DateChanged, this, [this] { EditorChanged(true); });
    connect(FTo, &TDateEdit::DateChanged, this, [this] { EditorChanged(false); });
    ApplyPreset(APreset);
}

TLayoutGroup* TAppDateRangeFilter::AddPanel(TLayoutGroup* AParent, int AIndex)
{
    Q_UNUSED(AIndex); // the layout group only appends
    if (!AParent) return nullptr;
    return AParent->AddGroup(QString(), TLayoutDirection::Horizontal, true);
}

// The gate for reports: silent while an update scope is open, and also when nobody has set
// OnChange.
void TAppDateRangeFilter::Notify()
{
    if (FUpdating == 0 && OnChange) OnChange();
}

// Sets the box and both editors without a report. The counter also stops PresetSelected and
// EditorChanged from answering these changes; otherwise the first date set would switch the box to
// drpCustom. For drpCustom the dates stay as they are.
void TAppDateRangeFilter::ApplyPreset(TAppDateRangePreset AValue)
{
    TListFilterUpdate update(FUpdating);
    FPreset->setCurrentIndex(static_cast<int>(AValue));
    if (AValue != drpCustom) {
        const TAppDateRange r = TAppDateRange::ForPreset(AValue, FToday);
        ListFilterSetEditorDate(FFrom, r.DateFrom);
        ListFilterSetEditorDate(FTo, r.DateTo);
    }
}

void TAppDateRangeFilter::SetPreset(TAppDateRangePreset AValue)
{
    ApplyPreset(AValue);
    Notify();
}

// Answers a choice made in the box. Picking drpCustom leaves the dates alone, so the range is the
// same as before and nothing is reported.
void TAppDateRangeFilter::PresetSelected(int AIndex)
{
    if (FUpdating > 0 || AIndex < 0) return;
    const auto preset = static_cast<TAppDateRangePreset>(AIndex);
    if (preset == drpCustom) return;
    SetPreset(preset);
}

TAppDateRangePreset TAppDateRangeFilter::Preset() const
{
    return static_cast<TAppDateRangePreset>(qMax(0, FPreset->currentIndex()));
}

// Reads the editors and not the preset, so a preset and typed dates reach the caller the same way.
TAppDateRange TAppDateRangeFilter::Range() const
{
    return {ListFilterEditorDate(FFrom), ListFilterEditorDate(FTo)};
}

// A given range shows as drpAll or drpCustom even when its dates happen to match a preset such as
// the current month.
void TAppDateRangeFilter::SetRange(const TAppDateRange& AValue)
{
    {
        // The inner block matters: the counter has to drop before Notify, which would otherwise
        // stay silent.
        TListFilterUpdate update(FUpdating);
        FPreset->setCurrentIndex(static_cast<int>(AValue.IsAll() ? drpAll : drpCustom));
        ListFilterSetEditorDate(FFrom, AValue.DateFrom);
        ListFilterSetEditorDate(FTo, AValue.DateTo);
    }
    Notify();
}

int TAppDateRangeFilter::DateKind() const { return FKind ? qMax(0, FKind->currentIndex()) : 0; }

void TAppDateRangeFilter::SetDateKind(int AValue)
{
    if (!FKind || AValue < 0 || AValue >= FKind->count() || AValue == FKind->currentIndex()) return;
    FKind->setCurrentIndex(AValue); // its change notifies
}

// Runs after a date was edited by hand or set by SetDateFrom or SetDateTo. Any such change makes
// the preset drpCustom.
void TAppDateRangeFilter::EditorChanged(bool AFromEdited)
{
    if (FUpdating > 0) return;
    {
        TListFilterUpdate update(FUpdating);
        FPreset->setCurrentIndex(static_cast<int>(drpCustom));
        const TDateTime from = ListFilterEditorDate(FFrom);
        const TDateTime to = ListFilterEditorDate(FTo);
        // Keeps the range from running backwards by moving the end that was not edited. If From is
        // set to 10 May while To is 5 May, To becomes 10 May as well. An open side cannot cross.
        if (from != 0 && to != 0 && from > to) {
            if (AFromEdited) ListFilterSetEditorDate(FTo, from);
            else ListFilterSetEditorDate(FFrom, to);
        }
    }
    Notify();
}

// The editor's own signal is muted and EditorChanged called directly afterwards, so the rules
// there run exactly once, even when the date equals the old one and the editor would signal
// nothing.
void TAppDateRangeFilter::SetDateFrom(TDateTime ADate)
{
    {
        TListFilterUpdate update(FUpdating);
        ListFilterSetEditorDate(FFrom, ADate);
    }
    EditorChanged(true);
}

void TAppDateRangeFilter::SetDateTo(TDateTime ADate)
{
    {
        TListFilterUpdate update(FUpdating);
        ListFilterSetEditorDate(FTo, ADate);
    }
    EditorChanged(false);
}

// Builds a drop-down whose entries carry ticks, all set at the start. It is editable with a
// read-only line so that the line can show the list of ticked entries, which a plain combo box
// could not.
TAppCheckFilter::TAppCheckFilter(QObject* AOwner, TLayoutGroup* AParent, const QString& ACaption,
                                 const QStringList& AItems, int AWidth)
    : QObject(AOwner)
{
    if (!AParent) throw EArgumentException(QStringLiteral("Filtr wielokrotnego wyboru wymaga grupy układu okna."));
    TListFilterUpdate update(FUpdating);
    FCombo = new QComboBox(AParent);
    FModel = new QStandardItemModel(FCombo);
    for (const QString& text : AItems) {
        auto* item = new QStandardItem(text);
        // Not user-checkable: the press handler below flips the tick, so one click is one change.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(Qt::Checked);
        FModel->appendRow(item);
    }
    FCombo->setModel(FModel);
    // This call creates the line edit, so it must come before each use of lineEdit() below.
    FCombo->setEditable(true);
    FCombo->lineEdit()->setReadOnly(true);
    FCombo->setMaxVisibleItems(12);
    FCombo->setFixedWidth(AWidth);
    AParent->AddItem(FCombo, ACaption, TLayoutAlign::Left);
    // A click on an entry flips its tick and keeps the list open.
    connect(FCombo->view(), &QAbstractItemView::pressed, this, [this](const QModelIndex& AIndex) {
        if (QStandardItem* item = FModel->itemFromIndex(AIndex))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Clicks and SetChecked both arrive here through the model, so the text and OnChange are
    // handled in one place. It is connected after the entries were filled, so their first ticks do
    // not pass through it.
    connect(FModel, &QStandardItemModel::itemChanged, this, [this] {
        Refresh();
        if (FUpdating == 0 && OnChange) OnChange();
    });
    // The combo box writes the current entry's text into its line when the index changes; Refresh
    // puts the list of ticked entries back.
    connect(FCombo, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    FEdit = FCombo->lineEdit();
    FEdit->installEventFilter(this);
    Refresh();
}

int TAppCheckFilter::Count() const { return FModel->rowCount(); }

bool TAppCheckFilter::Checked(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count()) return false;
    return FModel->item(AIndex)->checkState() == Qt::Checked;
}

int TAppCheckFilter::CheckedCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i) n += Checked(i) ? 1 : 0;
    return n;
}

// With nothing ticked the text says outright that the list will be empty, so the box does not look
// merely blank.
QString TAppCheckFilter::DisplayText() const
{
    QStringList ticked;
    for (int i = 0; i < Count(); ++i)
        if (Checked(i)) ticked.append(FModel->item(i)->text());
    return ticked.isEmpty() ? QStringLiteral("brak - pusta lista") : ticked.join(QStringLiteral(", "));
}

void TAppCheckFilter::Refresh()
{
    const QString text = DisplayText();
    QLineEdit* edit = FCombo->lineEdit();
    // The room of the box's text: its width less the text margins, the two pixels either side and the frame.
    const QMargins margins = edit->textMargins();
    const int room = edit->width() - margins.left() - margins.right() - 2 * 2 - (edit->hasFrame() ? 2 : 0);
    // Not laid out before it shows: cut once it has its width.
    edit->setText(edit->isVisible() && room > 0 ? edit->fontMetrics().elidedText(text, Qt::ElideRight, room) : text);
    FCombo->setToolTip(text);
}

bool TAppCheckFilter::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A box made wider or narrower, or drawn at another scale, cuts the text anew.
    // The type first and the box's field as stored: the box's own destruction sends its field events when
    // the box is no combo box any more.
    if ((AEvent->type() == QEvent::Resize || AEvent->type() == QEvent::FontChange || AEvent->type() == QEvent::Show)
        && AWatched == FEdit)
        Refresh();
    return false;
}

void TAppCheckFilter::SetChecked(int AIndex, bool AValue)
{
    // An unchanged tick returns early, as does an index outside the list.
    if (AIndex < 0 || AIndex >= Count() || Checked(AIndex) == AValue) return;
    FModel->item(AIndex)->setCheckState(AValue ? Qt::Checked : Qt::Unchecked); // notifies once
}

// Reports once for the whole list: with five entries, two of them ticked, SetAll(true) changes
// three and calls OnChange one time. If all ticks already match, it is not called.
void TAppCheckFilter::SetAll(bool AValue)
{
    bool changed = false;
    {
        TListFilterUpdate update(FUpdating);
        for (int i = 0; i < Count(); ++i)
            if (Checked(i) != AValue) {
                FModel->item(i)->setCheckState(AValue ? Qt::Checked : Qt::Unchecked);
                changed = true;
            }
    }
    Refresh();
    if (changed && OnChange) OnChange();
}

// The grid is the parent, so it owns the handler, and Find can look it up among the grid's direct
// children. Both filters are needed: mouse events go to the table's viewport, key presses to the
// table itself.
TAppCheckListHandler::TAppCheckListHandler(TGridTableView* AView) : QObject(AView), FView(AView)
{
    setObjectName(QStringLiteral("AppCheckListHandler"));
    AView->Table()->viewport()->installEventFilter(this);
    AView->Table()->installEventFilter(this);
    // The view's own children still send events while the view is being destroyed.
    connect(AView, &TGridTableView::AboutToBeDestroyed, this, [this] { FView = nullptr; });
}

TAppCheckListHandler* TAppCheckListHandler::Find(const TGridTableView* AView)
{
    return AView ? AView->findChild<TAppCheckListHandler*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool TAppCheckListHandler::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (!FView) return false;
    QTableView* table = FView->Table();
    // Turns a position into a record index, which may differ from the display row. Rows that hold
    // no data, and the space below the last row, give -1.
    auto recordAt = [&](const QPoint& AViewportPos) {
        const int row = table->rowAt(AViewportPos.y());
        if (row < 0 || row >= FView->DisplayRowCount()) return -1;
        const TGridDisplayRow& r = FView->DisplayRow(row);
        return r.Kind == TGridRowKind::Data ? r.Record : -1;
    };
    if (AWatched == table->viewport() &&
        (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(AEvent);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint pos = me->position().toPoint();
        const int record = recordAt(pos);
        if (record < 0) return false;
        // Qt sends a press before the double click. Outside the tick column the press passes
        // through and this toggles once; in the tick column the press has already toggled, so two
        // quick clicks end where they began.
        if (AEvent->type() == QEvent::MouseButtonDblClick) {
            TAppCheckList::Toggle(FView, record);
            return true;
        }
        TGridColumn* column = FView->DataColumnAt(table->viewport()->mapTo(FView, pos));
        // Compared by id and not by position, because Configure lets the tick column be moved.
        if (column && column->Id() == 0) {
            TAppCheckList::Toggle(FView, record);
            return true;
        }
        // A press elsewhere goes on to the grid, which can then focus and select the row.
        return false;
    }
    if (AWatched == table && AEvent->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(AEvent);
        if (ke->key() == Qt::Key_Space && ke->modifiers() == Qt::NoModifier) {
            const int record = FView->FocusedRecordIndex();
            if (record >= 0) TAppCheckList::Toggle(FView, record);
            // Space is swallowed even with no record in focus, so it does not reach the grid,
            // whose incremental search is on.
            return true;
        }
    }
    return false;
}

void TAppCheckList::Configure(TGridTableView* AView, const QString& ACaption)
{
    // A second call on the same grid changes nothing, so its rows, ticks and callback stay; the
    // new caption is ignored too.
    if (!AView || TAppCheckListHandler::Find(AView)) return;
    AView->BeginUpdate();
    while (AView->ColumnCount() > 0) AView->DeleteColumn(AView->Column(0));
    // Ticks are changed by the handler, not by the grid's own cell editors, so editing stays off.
    AView->SetEditing(false);
    AView->SetInserting(false);
    AView->SetDeleting(false);
    AView->SetColumnAutoWidth(true);
    AView->SetIndicatorVisible(false);
    AView->SetCellSelect(false);
    AView->SetKeepSelectionWhenUnfocused(true);
    AView->SetColumnFilterButtons(false);
    AView->SetIncrementalSearch(true);
    AView->SetEmptyText(QStringLiteral("<Brak pozycji>"));
    // The tick column is created first and the text column second; the other methods address them
    // as ids 0 and 1.
    TGridColumn* tick = AView->CreateColumn();
    tick->SetCaption(QString());
    tick->SetValueType(TGridValueType::Boolean);
    tick->SetEditorKind(TGridEditorKind::CheckBox);
    tick->SetWidth(28);
    tick->SetAllowMoving(true);
    tick->SetHeaderHint(QStringLiteral("Zaznaczenie (kliknięcie, dwuklik wiersza albo Spacja)"));
    TGridColumn* text = AView->CreateColumn();
    text->SetCaption(ACaption);
    text->SetValueType(TGridValueType::String);
    AView->EndUpdate();
    new TAppCheckListHandler(AView);
}

// Replaces the whole list, with every entry unticked and record i holding ATexts[i]. Dropping to 0
// records first clears the old rows. OnChange is not called, as the values are written directly.
void TAppCheckList::SetItems(TGridTableView* AView, const QStringList& ATexts)
{
    AView->BeginUpdate();
    AView->SetRecordCount(0);
    AView->SetRecordCount(static_cast<int>(ATexts.size()));
    for (int i = 0; i < ATexts.size(); ++i) {
        AView->SetValue(i, AView->ColumnById(0), false);
        AView->SetValue(i, AView->ColumnById(1), ATexts[i]);
    }
    AView->EndUpdate();
}

int TAppCheckList::Count(const TGridTableView* AView) { return AView->RecordCount(); }

bool TAppCheckList::IsChecked(const TGridTableView* AView, int ARow)
{
    if (ARow < 0 || ARow >= AView->RecordCount()) return false;
    const QVariant v = AView->Value(ARow, AView->ColumnById(0));
    // An empty cell counts as not ticked.
    return v.isValid() && !v.isNull() && v.toBool();
}

// Sets a tick from code without calling OnChange; Toggle is the way that reports.
void TAppCheckList::SetChecked(TGridTableView* AView, int ARow, bool AValue)
{
    if (ARow < 0 || ARow >= AView->RecordCount()) return;
    AView->SetValue(ARow, AView->ColumnById(0), AValue);
}

// The path of clicks and Space. It refuses a disabled grid or a row outside the list, and stores
// the value before calling OnChange, so the callback already reads the new state. The result tells
// whether the tick was flipped, not whether anyone was told.
bool TAppCheckList::Toggle(TGridTableView* AView, int ARow)
{
    if (!AView || ARow < 0 || ARow >= AView->RecordCount() || !AView->isEnabled()) return false;
    const bool value = !IsChecked(AView, ARow);
    SetChecked(AView, ARow, value);
    if (TAppCheckListHandler* handler = TAppCheckListHandler::Find(AView); handler && handler->OnChange)
        handler->OnChange(ARow, value);
    return true;
}

void TAppCheckList::SetOnChange(TGridTableView* AView, TAppCheckListChange ACallback)
{
    CheckListHandlerOrRaise(AView)->OnChange = std::move(ACallback);
}

void TAppCheckList::SetEnabled(TGridTableView* AView, bool AEnabled) { AView->setEnabled(AEnabled); }

// Proposes today when the range holds it, otherwise the same day and month in the year of the
// range's nearer end, kept inside the range.
TDateTime ProposedDayIn(const TAppDateRange& ARange, TDateTime AToday)
{
    const TDateTime today = DateOf(AToday);
    if (ARange.Contains(today))
        return today;
    // Here today lies outside, so the range has at least one bound: past DateTo the end is DateTo,
    // otherwise today is before DateFrom.
    const TDateTime end = ARange.DateTo != 0 && today > ARange.DateTo ? ARange.DateTo : ARange.DateFrom;
    int y, m, d, ey, em, ed;
    DecodeDate(today, y, m, d);
    DecodeDate(end, ey, em, ed);
    const TDateTime monthStart = EncodeDate(ey, m, 1);
    // Limits the day to the month's length. For 29 February 2024 and the year 2023, 1 February +
    // 28 would be 1 March, so the smaller value, 28 February 2023, is taken.
    const TDateTime day = std::min(monthStart + d - 1, ListFilterShiftMonth(ey, m, 1) - 1);
    // The year may fit while the day does not: on 5 May 2024, a range from 1 October to 31
    // December 2023 gives 5 May 2023, which is moved up to 1 October.
    if (ARange.DateFrom != 0 && day < ARange.DateFrom)
        return ARange.DateFrom;
    if (ARange.DateTo != 0 && day > ARange.DateTo)
        return ARange.DateTo;
    return day;
}

// Year 0 means no year is chosen and gives today. On 15 May 2024 the year 2022 gives 15 May 2022.
TDateTime ProposedDayOfYear(int AYear, TDateTime AToday)
{
    return AYear == 0 ? DateOf(AToday) : ProposedDayIn(TAppDateRange::Make(EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31)), AToday);
}
