/*
 * Collects the contracts and condition changes a person had before payroll moved into this
 * program, and writes them to the repository in one save. Rows live in FRows; the grid is a
 * rendering of that list and the editors hold one row at a time. AddRow, UpdateRow and DeleteRow
 * change the list, then redraw it through ShowRows, and nothing is stored until Save passes the
 * list with Settings to TEmploymentHistory. Focusing a grid row copies it back into the editors.
 * FLoading silences the person and row kind combos while code fills them.
 */
#include "payroll/hr/windows/uEmploymentHistoryForm.h"

#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Grid column indexes. The order must match the order in which the constructor adds the columns;
// ehcId has no AddGridColumn call there, as it is the key column of the keyed grid.
enum TEmploymentHistoryColumn { ehcId, ehcKind, ehcFrom, ehcTo, ehcContractKind, ehcNumber, ehcPosition, ehcWorkTime, ehcPayKind, ehcAmount };

// An empty editor counts as 0. The value arrives as a double, so it is rounded rather than cut:
// 7.9999 gives 8, where a plain cast would give 7.
int EhfWhole(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? 0 : static_cast<int>(std::lround(AEdit->AsDouble()));
}

bool EhfIsContract(const TEmploymentHistoryRow& ARow) { return ARow.Kind == TEmploymentHistoryRowKind::hrkContract; }

} // namespace

TfrmEmploymentHistory::TfrmEmploymentHistory(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                             qint32 APersonId, const TPayrollAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Przebieg zatrudnienia"), ACompany.ShortName), FRepository(ARepository)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno przebiegu zatrudnienia wymaga repozytorium kadr i płac."));
    FCompany = ACompany;
    FAccess = AAccess;
    FCanEdit = AAccess.CanEditEmployment();
    FToday = AToday != 0 ? DateOf(AToday) : DateOf(Now());
    resize(1000, 600);

    TLayoutGroup* person = AddGroup(Body(), QStringLiteral("Pracownik i przejście do programu"));
    TLayoutGroup* line = AddPanel(person, TLayoutDirection::Horizontal);
    // The combo is filled in the order of FPersons, and both SelectPerson and Settings translate
    // between a person and an index by that order.
    FPersons = ARepository->GetEmployees(ACompany.Id, true);
    QStringList names;
    for (const TContractPerson& p : FPersons)
        names << p.LastFirstName() + QStringLiteral(" (PESEL ") + p.Pesel + QStringLiteral(")");
    FPerson = AddCombo(line, QStringLiteral("Pracownik:"), names, 360);
    FTransition = AddDate(line, QStringLiteral("Rozliczenia w programie od:"));
    FTransition->setToolTip(QStringLiteral("Pierwszy dzień miesiąca, od którego listy płac, zgłoszenia ZUS i PPK są w programie "
                                           "(wcześniejsze - poprzedni program)"));
    line = AddPanel(person, TLayoutDirection::Horizontal);
    FPriorYears = AddNumber(line, QStringLiteral("Staż pracy przed pierwszą umową - lata:"), 0, 60);
    FPriorMonths = AddNumber(line, QStringLiteral("miesiące:"), 0, 60);
    QStringList schools;
    for (int i = 0; i <= static_cast<int>(TEducationLevel::elHigher); ++i)
        schools << EducationLevelText(static_cast<TEducationLevel>(i));
    FEducation = AddCombo(line, QStringLiteral("Ukończona szkoła:"), schools, 300);
    FExisting = AddLabel(person, QString(), true);
    FExisting->setObjectName(QStringLiteral("lblExisting"));

    TLayoutGroup* row = AddGroup(Body(), QStringLiteral("Wiersz przebiegu zatrudnienia"));
    line = AddPanel(row, TLayoutDirection::Horizontal);
    // Index 0 is a contract and index 1 a change; IsChangeEdited and ShowRow depend on this order.
    FRowKind = AddCombo(line, QStringLiteral("Wiersz:"),
                        {EmploymentHistoryRowKindText(TEmploymentHistoryRowKind::hrkContract),
                         EmploymentHistoryRowKindText(TEmploymentHistoryRowKind::hrkChange)},
                        150);
    FFrom = AddDate(line, QStringLiteral("Od:"));
    FTo = AddDate(line, QStringLiteral("Do:"));
    QStringList kinds;
    for (int i = 0; i <= static_cast<int>(TEmploymentKind::ekIndefinite); ++i)
        kinds << EmploymentKindText(static_cast<TEmploymentKind>(i));
    FContractKind = AddCombo(line, QStringLiteral("Rodzaj umowy:"), kinds, 190);
    FNumber = AddText(line, QStringLiteral("Numer:"), 50, 110);
    FNumber->setToolTip(QStringLiteral("Numer umowy z poprzedniego programu; puste - kolejny numer z programu"));
    line = AddPanel(row, TLayoutDirection::Horizontal);
    FPosition = AddText(line, QStringLiteral("Stanowisko:"), 200, 220);
    GiveLettersFirst(FContractKind);
    GiveLettersFirst(FPosition);
    FNumerator = AddNumber(line, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(line, QStringLiteral("/"), 0, 50);
    // Monthly at 0 and hourly at 1. EditedRow tests for index 1, while ShowRow sets the index
    // straight from the enum value.
    FPayKind = AddCombo(line, QStringLiteral("Sposób:"),
                        {EmploymentPayKindText(TEmploymentPayKind::epkMonthly), EmploymentPayKindText(TEmploymentPayKind::epkHourly)}, 170);
    FAmount = AddNumber(line, QStringLiteral("Kwota (miesięcznie / za godzinę):"), 2, 110);
    TLayoutGroup* buttons = AddPanel(row, TLayoutDirection::Flow);
    FAddRowButton = AddButton(buttons, QStringLiteral("Dodaj wiersz"), TAppIcon::aiAdd, [this] { AddRow(); });
    FUpdateRowButton = AddButton(buttons, QStringLiteral("Zmień wiersz"), TAppIcon::aiEdit, [this] { UpdateRow(); });
    FDeleteRowButton = AddButton(buttons, QStringLiteral("Usuń wiersz"), TAppIcon::aiDelete, [this] { DeleteRow(); });

    FView = AddKeyedListGrid(this, Body(), 200);
    AddGridColumn(FView, QStringLiteral("Wiersz"), TGridValueType::String, 130);
    AddGridDateColumn(FView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do"), 90);
    AddGridColumn(FView, QStringLiteral("Rodzaj umowy"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Stanowisko"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Etat"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Sposób"), TGridValueType::String, 110);
    TGridColumn* amount = AddGridColumn(FView, QStringLiteral("Kwota"), TGridValueType::Currency, 100);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    // Monthly and hourly amounts share this column, so a total would mean nothing.
    ExcludeFromAutoSummary(amount);
    // Moving the focus overwrites the editors with the focused row, including input that was not
    // yet added. Without a valid row the editors keep their content and only the buttons are
    // refreshed.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        const int index = SelectedRow();
        if (index >= 0)
            ShowRow(FRows[index]);
        else
            UpdateControls();
    };

    AddLabel(Body(),
             QStringLiteral("Umowy zakończone przed przejściem zostają tylko w przebiegu zatrudnienia (świadectwo pracy, staż, urlop), "
                            "umowa trwająca w dniu przejścia jest rozliczana w programie od tego dnia. Urlopy i sumy roku przejścia - "
                            "„Z poprzedniego programu...”, nieobecności sprzed przejścia - w oknie nieobecności z zaznaczeniem "
                            "„Rozliczona w poprzednim programie”. Rozwiązanie umowy (tryb, podstawa) - w oknie umowy o pracę."),
             true);

    // FSaveButton is created only with the edit right and otherwise stays null, which
    // UpdateControls has to test. The window closes as accepted only when Save succeeds; after a
    // failure it stays open with the rows and the message.
    if (FCanEdit) {
        FSaveButton = AddFooterButton(QStringLiteral("Zapisz umowy"), TAppIcon::aiSave, [this] {
            if (Save())
                accept();
        });
        FSaveButton->setObjectName(QStringLiteral("btnSave"));
        FSaveButton->setDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
    }

    const QDate today = ToQDate(FToday);
    // The transition defaults to the first day of the current month, so a window opened on 17 May
    // proposes 1 May.
    SetDateEditValue(FTransition, EncodeDate(today.year(), today.month(), 1));
    FPriorYears->SetValue(0);
    FPriorMonths->SetValue(0);
    FEducation->setCurrentIndex(0);
    ShowRow(TEmploymentHistoryRow::NewContract(0));
    // Locks all the editors for a read-only user. UpdateControls later touches four of them again,
    // and combines its own condition with FCanEdit so that they stay locked.
    for (QWidget* w : std::initializer_list<QWidget*>{FPerson, FTransition, FPriorYears, FPriorMonths, FEducation, FRowKind, FFrom, FTo,
                                                      FContractKind, FNumber, FPosition, FNumerator, FDenominator, FPayKind, FAmount})
        SetControlEnabled(w, FCanEdit);

    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            ShowExistingContracts();
    });
    connect(FRowKind, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            UpdateControls();
    });
    // From here on the two combo handlers react to the user. SelectPerson and ShowRows set the
    // flag for themselves and put back the value they found.
    FLoading = false;
    SelectPerson(APersonId);
    ShowRows(-1);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
}

// True only after a successful save, because the save button is the one control here that accepts
// the dialog.
bool TfrmEmploymentHistory::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                                    const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    TfrmEmploymentHistory form(nullptr, ARepository, ACompany, APersonId, AAccess);
    return form.exec() == mrOk;
}

// With a person already chosen, typing starts at the row's first date; otherwise the person has to
// be picked first.
QWidget* TfrmEmploymentHistory::InitialFocus()
{
    return FPerson->currentIndex() < 0 ? static_cast<QWidget*>(FPerson) : FFrom;
}

// An id of 0 or one not in the list clears the selection, which Settings then reports as person 0.
// The combo's signal is suppressed, so the contract text is refreshed explicitly, exactly once.
void TfrmEmploymentHistory::SelectPerson(qint32 APersonId)
{
    const auto found = std::find_if(FPersons.begin(), FPersons.end(), [&](const TContractPerson& p) { return p.Id == APersonId; });
    // The former value is restored instead of false, so that a call made while an outer one is
    // loading does not switch the handlers on early.
    const bool loading = FLoading;
    FLoading = true;
    FPerson->setCurrentIndex(APersonId != 0 && found != FPersons.end() ? static_cast<int>(found - FPersons.begin()) : -1);
    FLoading = loading;
    ShowExistingContracts();
}

// Reads the controls without validating them: a missing person gives 0 and a missing school gives
// elNone. Save passes the result on as it is.
TEmploymentHistorySettings TfrmEmploymentHistory::Settings() const
{
    TEmploymentHistorySettings s;
    s.CompanyId = FCompany.Id;
    const int person = FPerson->currentIndex();
    s.PersonId = person >= 0 && person < FPersons.size() ? FPersons[person].Id : 0;
    s.Transition = DateEditValue(FTransition);
    // Years and months are stored as one number of months: 3 years and 5 months give 3 * 12 + 5 =
    // 41. The months field is not limited to 11 here, so 0 years and 18 months simply give 18.
    s.PriorMonths = EhfWhole(FPriorYears) * 12 + EhfWhole(FPriorMonths);
    const int school = FEducation->currentIndex();
    s.Education = school >= 0 ? static_cast<TEducationLevel>(school) : TEducationLevel::elNone;
    return s;
}

bool TfrmEmploymentHistory::IsChangeEdited() const { return FRowKind->currentIndex() == 1; }

// Builds a row from the editors without checking it; CheckRow does that before the row reaches
// FRows.
TEmploymentHistoryRow TfrmEmploymentHistory::EditedRow() const
{
    const bool change = IsChangeEdited();
    TEmploymentHistoryRow r = change ? TEmploymentHistoryRow::NewChange(DateEditValue(FFrom))
                                     : TEmploymentHistoryRow::NewContract(DateEditValue(FFrom));
    r.Position = FPosition->text().trimmed();
    r.WorkTimeNumerator = EhfWhole(FNumerator);
    r.WorkTimeDenominator = EhfWhole(FDenominator);
    // An empty amount becomes zero, which CheckRow then refuses.
    r.Amount = FAmount->Value().isNull() ? Currency() : Currency::FromDouble(FAmount->AsDouble());
    // A change row takes no end date, contract kind, number or pay kind from the editors. Their
    // controls are disabled for a change but may still show values of a contract displayed
    // earlier, and those must not leak into it.
    if (!change) {
        r.DateTo = DateEditValue(FTo);
        const int kind = FContractKind->currentIndex();
        r.ContractKind = kind >= 0 ? static_cast<TEmploymentKind>(kind) : TEmploymentKind::ekIndefinite;
        r.Number = FNumber->text().trimmed();
        r.PayKind = FPayKind->currentIndex() == 1 ? TEmploymentPayKind::epkHourly : TEmploymentPayKind::epkMonthly;
    }
    return r;
}

// Counterpart of EditedRow. The row kind handler is held back while the fields are filled, and
// UpdateControls runs once at the end for the complete row.
void TfrmEmploymentHistory::ShowRow(const TEmploymentHistoryRow& ARow)
{
    const bool loading = FLoading;
    FLoading = true;
    FRowKind->setCurrentIndex(EhfIsContract(ARow) ? 0 : 1);
    SetDateEditValue(FFrom, ARow.DateFrom);
    SetDateEditValue(FTo, ARow.DateTo);
    FContractKind->setCurrentIndex(static_cast<int>(ARow.ContractKind));
    FNumber->setText(ARow.Number);
    FPosition->setText(ARow.Position);
    FNumerator->SetValue(ARow.WorkTimeNumerator);
    FDenominator->SetValue(ARow.WorkTimeDenominator);
    FPayKind->setCurrentIndex(static_cast<int>(ARow.PayKind));
    FAmount->SetValue(ARow.Amount.ToDouble());
    FLoading = loading;
    UpdateControls();
}

// Orders by day, ignoring the time, and puts a contract before a change of the same day, so a
// change follows the contract it starts with. The sort is stable: rows equal in both keep their
// order, and PositionOf relies on that for a row just appended.
void TfrmEmploymentHistory::SortRows()
{
    std::stable_sort(FRows.begin(), FRows.end(), [](const TEmploymentHistoryRow& a, const TEmploymentHistoryRow& b) {
        if (DateOf(a.DateFrom) != DateOf(b.DateFrom))
            return DateOf(a.DateFrom) < DateOf(b.DateFrom);
        return EhfIsContract(a) && !EhfIsContract(b);
    });
}

// Redraws the whole grid from FRows and focuses the row with index AFocus; -1 or an index past the
// end requests no focus.
void TfrmEmploymentHistory::ShowRows(int AFocus)
{
    const bool loading = FLoading;
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FRows.size()));
    for (int i = 0; i < FRows.size(); ++i) {
        const TEmploymentHistoryRow& r = FRows[i];
        const bool contract = EhfIsContract(r);
        // The key is the position plus one, not a database id. It is valid only until the list
        // changes, so each change of FRows must be followed by a redraw before SelectedRow is
        // used.
        SetGridValue(FView, i, ehcId, i + 1);
        SetGridValue(FView, i, ehcKind, EmploymentHistoryRowKindText(r.Kind));
        SetGridDate(FView, i, ehcFrom, r.DateFrom);
        // For a change, the columns that only a contract has are shown empty.
        SetGridDate(FView, i, ehcTo, contract ? r.DateTo : 0);
        SetGridValue(FView, i, ehcContractKind, contract ? EmploymentKindText(r.ContractKind) : QString());
        // The placeholder is only displayed; the row keeps its empty number, and that is what Save
        // receives.
        SetGridValue(FView, i, ehcNumber, contract && r.Number.isEmpty() ? QStringLiteral("(z programu)") : r.Number);
        SetGridValue(FView, i, ehcPosition, r.Position);
        SetGridValue(FView, i, ehcWorkTime, r.WorkTimeText());
        SetGridValue(FView, i, ehcPayKind, contract ? EmploymentPayKindText(r.PayKind) : QString());
        SetGridValue(FView, i, ehcAmount, r.Amount.ToDouble());
    }
    FView->EndUpdate();
    FLoading = loading;
    // Key and index differ by one: index 2 is looked up as key 3.
    if (AFocus >= 0 && AFocus < FRows.size())
        LocateGridRow(FView, AFocus + 1, ehcId);
    UpdateControls();
}

// Queries the repository on each call, so after a save the new contracts appear in the text.
// Without a person it shows a prompt and runs no query.
void TfrmEmploymentHistory::ShowExistingContracts()
{
    const qint32 person = Settings().PersonId;
    if (person == 0) {
        FExisting->setText(QStringLiteral("Wybierz pracownika - przebieg zatrudnienia u pracodawcy przed przejściem do programu."));
        return;
    }
    QStringList texts;
    for (const TEmploymentContract& c : FRepository->GetContracts(FCompany.Id, person))
        texts << Format(QStringLiteral("%s (%s - %s)"), c.Number, DateToText(c.StartDate),
                        c.EndDate == 0 ? QStringLiteral("bez daty zakończenia") : DateToText(c.EndDate));
    FExisting->setText(texts.isEmpty() ? QStringLiteral("Pracownik nie ma umów o pracę w programie.")
                                       : QStringLiteral("Umowy pracownika w programie: ") + texts.join(QStringLiteral(", ")) +
                                             QStringLiteral(" - wiersze nie mogą się z nimi nakładać (staż tych umów popraw w ich oknie)."));
}

// Turns the focused key back into an index of FRows. A key outside 1 to the row count gives -1:
// with 3 rows, key 3 gives 2, while 0 and 4 give -1.
int TfrmEmploymentHistory::SelectedRow() const
{
    const int id = FocusedGridInt(FView, ehcId);
    return id >= 1 && id <= FRows.size() ? id - 1 : -1;
}

// Fills the editors itself, so they are reset to the stored row even when that row already had the
// focus.
bool TfrmEmploymentHistory::SelectRow(int AIndex)
{
    if (AIndex < 0 || AIndex >= FRows.size() || !LocateGridRow(FView, AIndex + 1, ehcId))
        return false;
    ShowRow(FRows[AIndex]);
    return true;
}

// Has to run after each change of the row kind, the focus or the number of rows, as the enabled
// states depend on all three. Saving needs at least one row, updating and deleting need a focused
// one.
void TfrmEmploymentHistory::UpdateControls()
{
    const bool contract = !IsChangeEdited();
    for (QWidget* w : std::initializer_list<QWidget*>{FTo, FContractKind, FNumber, FPayKind})
        SetControlEnabled(w, FCanEdit && contract);
    const bool selected = SelectedRow() >= 0;
    SetControlEnabled(FAddRowButton, FCanEdit);
    SetControlEnabled(FUpdateRowButton, FCanEdit && selected);
    SetControlEnabled(FDeleteRowButton, FCanEdit && selected);
    if (FSaveButton)
        SetControlEnabled(FSaveButton, FCanEdit && !FRows.isEmpty());
}

// Reports the first rule that fails, in the status line, and looks at this row alone, not at
// overlaps with others. An end date of 0 means an open contract, and an end on the starting day is
// accepted. The position is required only for a contract; a change may leave it empty. The amount
// must be above zero for both kinds.
bool TfrmEmploymentHistory::CheckRow(const TEmploymentHistoryRow& ARow)
{
    const bool contract = EhfIsContract(ARow);
    QString message;
    if (ARow.DateFrom == 0)
        message = contract ? QStringLiteral("Podaj dzień rozpoczęcia umowy.") : QStringLiteral("Podaj dzień, od którego obowiązuje zmiana warunków.");
    else if (contract && ARow.DateTo != 0 && ARow.DateFrom > ARow.DateTo)
        message = QStringLiteral("Zakończenie umowy przed jej rozpoczęciem.");
    else if (contract && ARow.Position.isEmpty())
        message = QStringLiteral("Podaj stanowisko.");
    else if (ARow.Amount <= Currency())
        message = QStringLiteral("Podaj kwotę wynagrodzenia (miesięcznie albo za godzinę).");
    if (message.isEmpty())
        return true;
    SetStatus(message, true);
    return false;
}

// Finds a row again after sorting by its day and kind. The search runs from the end because AddRow
// appends before the stable sort, which leaves the new row last among its equals: with a contract
// from 1 January and a change from 1 June, a second change from 1 June lands at index 2, and that
// is the index returned.
int TfrmEmploymentHistory::PositionOf(const TEmploymentHistoryRow& ARow) const
{
    for (int i = static_cast<int>(FRows.size()) - 1; i >= 0; --i)
        if (DateOf(FRows[i].DateFrom) == DateOf(ARow.DateFrom) && FRows[i].Kind == ARow.Kind)
            return i;
    return -1;
}

// The list is touched only after the right, the row and the limit have been checked, so a refusal
// leaves FRows and the grid as they were. With the maximum already reached, one more row is
// refused.
bool TfrmEmploymentHistory::AddRow()
{
    if (!FCanEdit)
        return false;
    const TEmploymentHistoryRow row = EditedRow();
    if (!CheckRow(row))
        return false;
    if (FRows.size() >= EmploymentHistoryMaxRows) {
        SetStatus(Format(QStringLiteral("Przebieg zatrudnienia - najwyżej %d wierszy."), EmploymentHistoryMaxRows), true);
        return false;
    }
    FRows.append(row);
    SortRows();
    const int at = PositionOf(row);
    ShowRows(at);
    SetStatus(Format(QStringLiteral("Dodano wiersz %d (%s od %s)."), at + 1, EmploymentHistoryRowKindText(row.Kind).toLower(),
                     DateToText(row.DateFrom)));
    return true;
}

// Replaces the focused row with the editors' content. The row count does not change, so the limit
// is not tested, but a new date or kind can move the row, hence the sort and the new lookup.
bool TfrmEmploymentHistory::UpdateRow()
{
    const int index = SelectedRow();
    if (!FCanEdit || index < 0)
        return false;
    const TEmploymentHistoryRow row = EditedRow();
    if (!CheckRow(row))
        return false;
    // The index was taken before the sort and is valid only for this assignment.
    FRows[index] = row;
    SortRows();
    const int at = PositionOf(row);
    ShowRows(at);
    SetStatus(Format(QStringLiteral("Zmieniono wiersz %d."), at + 1));
    return true;
}

bool TfrmEmploymentHistory::DeleteRow()
{
    const int index = SelectedRow();
    if (!FCanEdit || index < 0)
        return false;
    FRows.removeAt(index);
    // Focus goes to the row that moved into the gap, or to the new last one: removing index 2 of 3
    // gives min(2, 1) = 1. Removing the only row gives -1, so no row is focused. Removal cannot
    // disturb the order, so no sort is needed.
    ShowRows(std::min(index, static_cast<int>(FRows.size()) - 1));
    SetStatus(QStringLiteral("Usunięto wiersz."));
    return true;
}

// Passes all rows in one call. On an EPayrollError the message is shown, while FRows and the
// earlier FSaved stay unchanged, so the user can correct the rows and try again.
bool TfrmEmploymentHistory::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - przebieg zatrudnienia tylko do podglądu."), true);
        return false;
    }
    try {
        FSaved = TEmploymentHistory::Save(FRepository, Settings(), FRows, FAccess.UserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Counts the contracts returned by the save, not the rows entered, so changes are not included
    // in the number.
    SetStatus(Format(QStringLiteral("Zapisano przebieg zatrudnienia: umów %d."), static_cast<int>(FSaved.size())));
    ShowExistingContracts();
    return true;
}
