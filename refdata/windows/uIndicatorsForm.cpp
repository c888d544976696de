/*
 * Implements a window that browses statutory values by group and a smaller dialog that edits one
 * of them. Picking a group or a day leads to LoadValues, which refills FValues from the service,
 * redraws the grid, moves the focus and then refreshes the texts and buttons. Adding and editing
 * go through RunEditor, which opens the dialog and reloads the list once it reports a save.
 * FLoading is raised around changes made by code, so that the tree and date signals don't start a
 * second load. Initialize has to run before either window is of use, because it supplies the
 * service.
 */
#include "refdata/windows/uIndicatorsForm.h"

#include "db/windows/uDbFormWork.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "refdata/windows/uWindowWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// A day of 0 or below means that no date is set. It becomes an invalid QDate, not a real calendar
// day.
QDate IndicatorFormDate(TDateTime ADay) { return ADay > 0 ? ToQDate(ADay) : QDate(); }

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TfrmIndicators

TfrmIndicators::TfrmIndicators(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Wskaźniki"), QStringLiteral("Stawki i limity ustawowe z dniami, od których obowiązują"))
{
    EnsureAppTheme();
    setObjectName(QStringLiteral("frmIndicators"));
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* groups = AddGroup(columns, QStringLiteral("Wskaźniki"));
    tvGroups = new QTreeWidget(this);
    tvGroups->setHeaderHidden(true);
    tvGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvGroups->setMinimumWidth(260);
    AddItem(groups, tvGroups, QString());
    auto* root = new QTreeWidgetItem(tvGroups, QStringList{QStringLiteral("Wskaźniki")});
    // Children are added in enum order starting at 0, so a child's position equals its group
    // number. SelectGroup relies on that when it calls child() with the enum value.
    for (int g = 0; g < IndicatorGroupCount; ++g) {
        auto* item = new QTreeWidgetItem(root, QStringList{IndicatorGroupCaption(static_cast<TIndicatorGroup>(g))});
        item->setData(0, Qt::UserRole, g);
    }
    root->setExpanded(true);
    // The root item has no parent and stands for no group, so clicking it leaves the list as it
    // is. A new group loads with id 0, because the ids of the former group mean nothing in it.
    connect(tvGroups, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* AItem) {
        if (FLoading || !AItem || !AItem->parent())
            return;
        FGroup = static_cast<TIndicatorGroup>(AItem->data(0, Qt::UserRole).toInt());
        LoadValues(0);
    });

    TLayoutGroup* right = AddPanel(columns);
    grpValues = AddGroup(right, QStringLiteral("Wartości"));
    TLayoutGroup* toolbar = AddPanel(grpValues, TLayoutDirection::Horizontal);
    edDate = AddDate(toolbar, QStringLiteral("Stan na dzień"));
    edDate->setToolTip(QStringLiteral("Dzień, dla którego zaznaczane są wartości obowiązujące (kolumna \"Obowiązuje\")"));
    btnUpdate = AddButton(toolbar, QStringLiteral("Aktualizuj"), TAppIcon::aiDownload, [this] { UpdateFromCatalog(); });
    btnAdd = AddButton(toolbar, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddValue(); });
    btnEdit = AddButton(toolbar, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelectedValue(); });
    btnDelete = AddButton(toolbar, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelectedValue(); });
    tvValues = AddGrid(grpValues, 320);
    FGridSearch = new TAppGridSearch(this, toolbar, {tvValues}, 160);
    SetupPlainListGrid(tvValues);
    tvValues->SetEmptyText(QStringLiteral("Brak wartości wskaźników - dodaj wartość lub zaktualizuj wskaźniki."));
    AddGridColumn(tvValues, QStringLiteral("Wskaźnik"), TGridValueType::String, 260);
    AddGridDateColumn(tvValues, QStringLiteral("Obowiązuje od"), 100);
    TGridColumn* value = AddGridColumn(tvValues, QStringLiteral("Wartość"), TGridValueType::String, 110);
    value->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridColumn(tvValues, QStringLiteral("Obowiązuje"), TGridValueType::String, 80);
    AddGridColumn(tvValues, QStringLiteral("Źródło"), TGridValueType::String, 60);
    AddGridColumn(tvValues, QStringLiteral("Akt prawny"), TGridValueType::String, 180);
    AddGridColumn(tvValues, QStringLiteral("Wpisał"), TGridValueType::String, 80);
    tvValues->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    // Qt sends key presses to the table but mouse events to its viewport, so the filter has to sit
    // on both.
    tvValues->Table()->installEventFilter(this);
    tvValues->Table()->viewport()->installEventFilter(this);

    TLayoutGroup* legal = AddGroup(right, QStringLiteral("Podstawa prawna"));
    lblLegalBasis = AddLabel(legal, QString());
    lblRequirements = AddLabel(legal, QString());
    lblCalculation = AddLabel(legal, QString());
    for (QLabel* label : {lblLegalBasis, lblRequirements, lblCalculation}) {
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    StatusLabel()->setWordWrap(true);
    btnClose = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    // The global Confirm needs the leading "::", since the member function of the same name hides
    // it here.
    FConfirm = [](const QString& AQuestion) {
        return ::Confirm(AQuestion, QStringLiteral("Usuwanie wartości wskaźnika"), false, QStringLiteral("Usuń"));
    };
    FEditor = [](TIndicatorService* AService, TIndicatorGroup AGroup, TIndicatorValue& AValue) {
        return TfrmIndicatorValue::Execute(AService, AGroup, AValue);
    };
    // The id is read before LoadValues clears the list, so the same row stays focused when only
    // the day changes.
    connect(edDate, &TDateEdit::DateChanged, this, [this] {
        if (!FLoading)
            LoadValues(SelectedValueId());
    });
    AddThemeListener(this, [this] { SetStatus(StatusText(), FStatusIsError); });
    // Setting the date raises DateChanged. The flag keeps that from starting a load while no
    // service is set.
    FLoading = true;
    edDate->SetDate(QDate::currentDate());
    FLoading = false;
    resize(1180, 700);
    setMinimumSize(960, 560);
    UpdateButtons();
}

// The listener's lambda holds this, so it has to be removed before the object goes away.
TfrmIndicators::~TfrmIndicators() { RemoveThemeListener(this); }

void TfrmIndicators::Execute(TIndicatorService* AService, bool ACanEdit)
{
    TfrmIndicators form;
    form.Initialize(AService, ACanEdit);
    form.exec();
}

// The day is set before the group is selected, because SelectGroup loads the values and the load
// reads the day to mark those in force. A null service is accepted: the list stays empty and the
// editing buttons stay off.
void TfrmIndicators::Initialize(TIndicatorService* AService, bool ACanEdit)
{
    FService = AService;
    FCanEdit = ACanEdit;
    FLoading = true;
    edDate->SetDate(IndicatorFormDate(AService ? AService->Today() : Date()));
    FLoading = false;
    SelectGroup(TIndicatorGroup::igMileageRates);
    if (AService && !ACanEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian wskaźników - tylko podgląd."), false);
}

// The tree signal is muted and LoadValues called directly. The values are thus read once, even
// when the tree already stands on this group and would send no signal.
void TfrmIndicators::SelectGroup(TIndicatorGroup AGroup)
{
    FGroup = AGroup;
    FLoading = true;
    QTreeWidgetItem* root = tvGroups->topLevelItem(0);
    tvGroups->setCurrentItem(root->child(static_cast<int>(AGroup)));
    FLoading = false;
    LoadValues(0);
}

void TfrmIndicators::SetDate(TDateTime ADay)
{
    FLoading = true;
    edDate->SetDate(IndicatorFormDate(DateOf(ADay)));
    FLoading = false;
    LoadValues(SelectedValueId());
}

// An empty or invalid date field falls back to today, so callers get a day to work with in either
// case.
TDateTime TfrmIndicators::SelectedDate() const
{
    if (!edDate->IsEmpty() && edDate->Date().isValid())
        return DateTimeFromQDate(edDate->Date());
    return FService ? FService->Today() : Date();
}

// Row r of the grid shows FValues[r], and the selection methods depend on that match, so a change
// to the row order must be made in both. If the service throws, the list and the grid end up empty
// and the status shows the error.
void TfrmIndicators::LoadValues(int ASelectId)
{
    FValues.clear();
    if (auto* box = qobject_cast<QGroupBox*>(grpValues->Content()))
        box->setTitle(IndicatorGroupCaption(FGroup));
    if (FService) {
        try {
            FValues = FService->GetGroupValues(FGroup);
        } catch (const Exception& e) {
            FValues.clear();
            SetStatus(QStringLiteral("Nie można wczytać wartości wskaźników: ") + e.Message(), true);
        }
    }
    const TDateTime day = SelectedDate();
    tvValues->BeginUpdate();
    SetGridRowCount(tvValues, int(FValues.size()));
    for (int r = 0; r < int(FValues.size()); ++r) {
        const TIndicatorValue& v = FValues[size_t(r)];
        TIndicatorDefinition d;
        TIndicatorValue valid;
        // The look-up returns a single value for the code on that day, and the row is marked only
        // when the ids agree. If a code has rows with ids 4 and 9 and the look-up returns 9, row 9
        // gets "tak" and row 4 stays blank.
        const bool inForce = FindValidIndicatorValue(FValues, v.Code, day, valid) && valid.Id == v.Id;
        // A code without a definition is shown as it is, so the row can still be recognised.
        SetGridValue(tvValues, r, 0, FindIndicatorDefinition(v.Code, d) ? d.Name : v.Code);
        SetGridDate(tvValues, r, 1, v.ValidFrom);
        SetGridValue(tvValues, r, 2, v.ValueText());
        SetGridValue(tvValues, r, 3, inForce ? QStringLiteral("tak") : QString());
        SetGridValue(tvValues, r, 4, IndicatorSourceText(v.Source));
        SetGridValue(tvValues, r, 5, v.LegalAct);
        SetGridValue(tvValues, r, 6, v.EnteredBy);
    }
    tvValues->EndUpdate();
    // Id 0 asks for no special row. An id that is no longer in the list, such as one just deleted,
    // also falls back to the first row; an empty list gets no focus.
    if (ASelectId == 0 || !SelectValue(ASelectId)) {
        if (!FValues.empty())
            tvValues->FocusRecord(0);
    }
    RefreshTexts();
    UpdateButtons();
}

// Returns false and leaves the focus alone when the id is not in the loaded group.
bool TfrmIndicators::SelectValue(int AId)
{
    for (int r = 0; r < int(FValues.size()); ++r)
        if (FValues[size_t(r)].Id == AId) {
            tvValues->FocusRecord(r);
            UpdateButtons();
            return true;
        }
    return false;
}

// LoadValues replaces FValues before it resizes the grid, so a focused row can briefly lie past
// the end of the new list. The range check covers that as well as the case of no focus, and AValue
// is then reset so that no old data is left in it.
bool TfrmIndicators::SelectedValue(TIndicatorValue& AValue) const
{
    const int index = FocusedRecordIndex(tvValues);
    if (index < 0 || index >= int(FValues.size())) {
        AValue = TIndicatorValue();
        return false;
    }
    AValue = FValues[size_t(index)];
    return true;
}

// Returns 0 when nothing is focused, which LoadValues takes as a request for the first row.
int TfrmIndicators::SelectedValueId() const
{
    TIndicatorValue v;
    return SelectedValue(v) ? v.Id : 0;
}

QString TfrmIndicators::LegalText() const { return lblLegalBasis->text() + QLatin1Char('\n') + lblRequirements->text(); }

QString TfrmIndicators::CalculationText() const { return lblCalculation->text(); }

// Contributions are worked out only for the igZusBases group; in the other groups the text stays
// empty and its label is hidden.
void TfrmIndicators::RefreshTexts()
{
    lblLegalBasis->setText(QStringLiteral("Podstawa prawna: ") + IndicatorGroupLegalBasis(FGroup));
    lblRequirements->setText(QStringLiteral("Dane wymagane przepisami: ") + IndicatorGroupRequirements(FGroup));
    QString calculation;
    if (FGroup == TIndicatorGroup::igZusBases && FService) {
        try {
            const TDateTime day = SelectedDate();
            // Both summaries are built before the assignment. If either computation throws
            // EIndicatorError, the label shows the error alone and never half a result.
            calculation = FService->ComputeZusContributions(day, false, true).Summary() + QLatin1Char('\n')
                        + FService->ComputeZusContributions(day, true, true).Summary();
        } catch (const EIndicatorError& e) {
            calculation = QStringLiteral("Nie można wyliczyć składek ZUS: ") + e.Message();
        }
    }
    lblCalculation->setText(calculation);
    SetControlVisible(lblCalculation, !calculation.isEmpty());
}

// Changing and deleting need a focused manual value besides the right to edit. Adding and updating
// need no row, so they stay available on an empty list.
void TfrmIndicators::UpdateButtons()
{
    TIndicatorValue v;
    const bool manual = SelectedValue(v) && v.Source == TIndicatorSource::isManual;
    const bool editing = FService && FCanEdit;
    btnUpdate->setEnabled(editing);
    btnAdd->setEnabled(editing);
    btnEdit->setEnabled(editing && manual);
    btnDelete->setEnabled(editing && manual);
}

// The result message is set before the reload, so an error while reading the values replaces it.
// The return value speaks of the update alone, not of the reload.
bool TfrmIndicators::UpdateFromCatalog()
{
    if (!FService || !FCanEdit)
        return false;
    TWaitCursor wait;
    const TIndicatorUpdateResult result = FService->UpdateFromCatalog();
    SetStatus(result.Message(), !result.Succeeded());
    LoadValues(SelectedValueId());
    return result.Succeeded();
}

// The editor has to leave the id of the saved value in AValue, because the reload uses it to focus
// that row. An empty editor function counts as a cancelled edit.
bool TfrmIndicators::RunEditor(TIndicatorValue& AValue)
{
    if (!FEditor || !FEditor(FService, FGroup, AValue))
        return false;
    LoadValues(AValue.Id);
    SetStatus(QStringLiteral("Zapisano: ") + AValue.Caption() + QLatin1Char('.'), false);
    return true;
}

// Only the code of the focused row is carried over, along with the chosen day. The id keeps its
// default, so the dialog doesn't take this for a change of the focused value.
bool TfrmIndicators::AddValue()
{
    if (!FService || !FCanEdit)
        return false;
    TIndicatorValue focused, value;
    if (SelectedValue(focused))
        value.Code = focused.Code;
    value.ValidFrom = SelectedDate();
    value.Source = TIndicatorSource::isManual;
    return RunEditor(value);
}

// Enter and double-click come here without passing through the button, so the service, the right
// and the source are tested again and not left to the button's enabled state.
bool TfrmIndicators::EditSelectedValue()
{
    TIndicatorValue value;
    if (!FService || !FCanEdit || !SelectedValue(value))
        return false;
    if (value.Source != TIndicatorSource::isManual) {
        SetStatus(QStringLiteral("Wartości dostarczonej przez QEV nie można zmieniać - dodaj nową wartość z inną datą."), true);
        return false;
    }
    return RunEditor(value);
}

bool TfrmIndicators::DeleteSelectedValue()
{
    // This is a copy, so its caption can still be shown after the reload has emptied FValues.
    TIndicatorValue value;
    if (!FService || !FCanEdit || !SelectedValue(value))
        return false;
    if (value.Source != TIndicatorSource::isManual) {
        SetStatus(QStringLiteral("Wartości dostarczonej przez QEV nie można usunąć."), true);
        return false;
    }
    // An empty confirm function counts as a refusal, so nothing is deleted without a yes.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć wartość wskaźnika: %s?"), value.Caption())))
        return false;
    try {
        FService->DeleteManualValue(value.Id);
    } catch (const EIndicatorError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadValues(0);
    SetStatus(QStringLiteral("Usunięto: ") + value.Caption() + QLatin1Char('.'), false);
    return true;
}

// The flag is remembered because the theme handlers repeat the current text and need to know
// whether it was an error.
void TfrmIndicators::SetStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    ShowRefDataStatus(this, AText, AIsError);
}

void TfrmIndicators::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // btnClose is created after the other widgets. While it is null the window is still being
    // built, and the status is left alone.
    if (btnClose)
        SetStatus(StatusText(), FStatusIsError);
}

// Returning true stops the event here, so Enter doesn't go on to the table or to a default button
// of the dialog. That holds even when the edit itself is refused.
bool TfrmIndicators::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == tvValues->Table() && AEvent->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EditSelectedValue();
            return true;
        }
    }
    if (AWatched == tvValues->Table()->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
        EditSelectedValue();
        return true;
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------------------
// TfrmIndicatorValue

TfrmIndicatorValue::TfrmIndicatorValue(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Wartość wskaźnika"))
{
    EnsureAppTheme();
    setObjectName(QStringLiteral("frmIndicatorValue"));
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wartość wpisana ręcznie"));
    cbIndicator = AddCombo(group, QStringLiteral("Wskaźnik"), {});
    // The longest indicator names are read whole.
    cbIndicator->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    edValidFrom = AddDate(group, QStringLiteral("Obowiązuje od"));
    edValidFrom->setToolTip(QStringLiteral("Pierwszy dzień obowiązywania wartości (np. data wejścia w życie rozporządzenia)"));
    TLayoutGroup* valueRow = AddPanel(group, TLayoutDirection::Horizontal);
    edValue = AddText(valueRow, QStringLiteral("Wartość"), 30, 140);
    edValue->setToolTip(QStringLiteral("Wartość w jednostce wskaźnika, np. 4806,00 lub 19,52"));
    lblUnit = AddLabel(valueRow, QString());
    edLegalAct = AddText(group, QStringLiteral("Akt prawny"), IndicatorLegalActMaxLength, 460);
    edLegalAct->setToolTip(QStringLiteral("Akt lub obwieszczenie, z którego pochodzi wartość, np. M.P. 2026 poz. 269"));
    lblLegalBasis = AddLabel(group, QString(), true);
    lblLegalBasis->setWordWrap(true);
    StatusLabel()->setWordWrap(true);
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
    // As the default button it is pressed by Enter from the text fields.
    btnSave->setDefault(true);
    btnCancel = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    // The signal comes only when the index really changes, so SetData and Initialize also call
    // RefreshLabels themselves.
    connect(cbIndicator, &QComboBox::currentIndexChanged, this, [this] { RefreshLabels(); });
    AddThemeListener(this, [this] { SetStatus(StatusText(), FStatusIsError); });
    setMinimumWidth(620);
}

TfrmIndicatorValue::~TfrmIndicatorValue() { RemoveThemeListener(this); }

// AValue is written only after a successful save. On cancel the caller's value stays as it was.
bool TfrmIndicatorValue::Execute(TIndicatorService* AService, TIndicatorGroup AGroup, TIndicatorValue& AValue)
{
    TfrmIndicatorValue form;
    form.Initialize(AService, AGroup, AValue);
    if (form.exec() != QDialog::Accepted)
        return false;
    AValue = form.Value();
    return true;
}

// Plain and no-break spaces are dropped and a comma becomes a point, so "4 806,00" is read as
// "4806.00" and gives 4806. "1.234,50" turns into "1.234.50", which is no number, and is refused.
// AValue is reset first, so a failed call doesn't leave an older amount behind. The sign is not
// checked here.
bool TfrmIndicatorValue::TryParseValue(const QString& AText, Currency& AValue)
{
    QString s = AText.trimmed();
    s.remove(QChar(0x0020));
    s.remove(QChar(0x00A0));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    AValue = Currency();
    double value = 0;
    // Invariant settings expect a point as the decimal sign, whatever the regional settings of the
    // computer are.
    if (s.isEmpty() || !TryStrToFloat(s, value, TFormatSettings::Invariant()))
        return false;
    try {
        AValue = Currency::FromDouble(value);
    } catch (const Exception&) {
        // Beyond the range of an amount: not a number this window can take.
        AValue = Currency();
        return false;
    }
    return true;
}

void TfrmIndicatorValue::Initialize(TIndicatorService* AService, TIndicatorGroup AGroup, const TIndicatorValue& AValue)
{
    FService = AService;
    FGroup = AGroup;
    FValue = AValue;
    // Combo entry i stands for FDefinitions[i]. The list is filled first because clearing or
    // filling the combo can run RefreshLabels, which reads it.
    FDefinitions = IndicatorDefinitionsOfGroup(AGroup);
    cbIndicator->clear();
    for (const TIndicatorDefinition& d : FDefinitions)
        cbIndicator->addItem(d.Name);
    SubtitleLabel()->setText(IndicatorGroupCaption(AGroup));
    // A non-zero id means a stored value is being changed, and all its fields are shown. Otherwise
    // the amount and the act start empty, and the day comes from AValue, then from the service,
    // then from the system date.
    if (AValue.Id != 0) {
        setWindowTitle(QStringLiteral("Zmiana wartości wskaźnika"));
        // The pattern gives at least two and at most four decimals: 19.5 is shown with two, while
        // 0.0976 keeps all four.
        SetData(AValue.Code, AValue.ValidFrom, FormatCurr(QStringLiteral("0.00##"), AValue.Value, IndicatorFormatSettings()),
                AValue.LegalAct);
    } else {
        setWindowTitle(QStringLiteral("Nowa wartość wskaźnika"));
        const TDateTime day = AValue.ValidFrom > 0 ? AValue.ValidFrom : AService ? AService->Today() : Date();
        SetData(AValue.Code, day, QString(), QString());
        // A new value with no matching code starts on the first indicator. A stored value gets no
        // such default, since that would quietly move it to another indicator.
        if (cbIndicator->currentIndex() < 0 && cbIndicator->count() > 0)
            cbIndicator->setCurrentIndex(0);
    }
    RefreshLabels();
    btnSave->setEnabled(AService != nullptr);
    SetStatus(QString(), false);
}

void TfrmIndicatorValue::SetData(const QString& ACode, TDateTime AValidFrom, const QString& AValueText, const QString& ALegalAct)
{
    cbIndicator->setCurrentIndex(IndexOfIndicatorDefinition(FDefinitions, ACode));
    edValidFrom->SetDate(IndicatorFormDate(DateOf(AValidFrom)));
    edValue->setText(AValueText);
    edLegalAct->setText(ALegalAct);
    RefreshLabels();
}

// Gives an empty code when nothing is picked, which Save reports to the user.
QString TfrmIndicatorValue::SelectedCode() const
{
    const int index = cbIndicator->currentIndex();
    return index >= 0 && index < int(FDefinitions.size()) ? FDefinitions[size_t(index)].Code : QString();
}

// Without a picked indicator there is no unit to show, and the legal basis of the whole group
// stands in.
void TfrmIndicatorValue::RefreshLabels()
{
    const int index = cbIndicator->currentIndex();
    if (index >= 0 && index < int(FDefinitions.size())) {
        lblUnit->setText(IndicatorUnitSymbol(FDefinitions[size_t(index)].UnitKind));
        lblLegalBasis->setText(QStringLiteral("Podstawa prawna: ") + FDefinitions[size_t(index)].LegalBasis);
    } else {
        lblUnit->clear();
        lblLegalBasis->setText(IndicatorGroupLegalBasis(FGroup));
    }
}

// The code and the number are checked here first, then the service may refuse with
// EIndicatorError. Each of these failures shows its message and keeps the dialog open with the
// typed text, and FValue changes only after the service has accepted the value.
bool TfrmIndicatorValue::Save()
{
    if (!FService)
        return false;
    TIndicatorValue v;
    // Keeps the id the dialog was opened with, so a changed value is saved under its own id.
    v.Id = FValue.Id;
    v.Code = SelectedCode();
    // An empty field is passed on as 0; the dialog itself shows no message for it.
    v.ValidFrom = edValidFrom->IsEmpty() ? 0 : DateTimeFromQDate(edValidFrom->Date());
    v.LegalAct = edLegalAct->text();
    v.Source = TIndicatorSource::isManual;
    if (v.Code.isEmpty()) {
        SetStatus(QStringLiteral("Wybierz wskaźnik."), true);
        return false;
    }
    if (!TryParseValue(edValue->text(), v.Value)) {
        SetStatus(QStringLiteral("Podaj wartość jako liczbę, np. 4806,00 lub 19,52."), true);
        return false;
    }
    try {
        FService->SaveManualValue(v);
    } catch (const EIndicatorError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FValue = v;
    SetStatus(QStringLiteral("Zapisano: ") + v.Caption() + QLatin1Char('.'), false);
    // Ends exec() with Accepted, which makes Execute copy FValue to the caller, so FValue has to
    // be set before this.
    accept();
    return true;
}

void TfrmIndicatorValue::SetStatus(const QString& AText, bool AIsError)
{
    FStatusIsError = AIsError;
    ShowRefDataStatus(this, AText, AIsError);
}

void TfrmIndicatorValue::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // btnCancel is the last widget created, so null means the dialog is not yet complete.
    if (btnCancel)
        SetStatus(StatusText(), FStatusIsError);
}

QWidget* TfrmIndicatorValue::InitialFocus() { return cbIndicator; }
