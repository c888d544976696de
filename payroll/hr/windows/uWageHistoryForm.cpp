/*
 * Implements the window listing one person's months and the dialog editing one of them. LoadMonths
 * reads the months from the repository and fills the grid and the summary line, and adding and
 * importing end with that reload. Editing and deleting a focused row are handed to the base class,
 * which also holds FItems, FView and the edit right. The dialog works on its own copy, FMonth:
 * ShowMonth writes it to the controls, EditedMonth reads them back, and Save replaces it after the
 * repository has accepted the record. Execute then copies it to the caller's month.
 */
#include "payroll/hr/windows/uWageHistoryForm.h"

#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uRcaReports.h"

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
#include "ui/uAppGridKeys.h"
#include "ui/uAppReasonForm.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

const QString WhfTitle = QStringLiteral("Historia wynagrodzeń");

// LoadMonths addresses grid columns by these numbers, so whcMonth to whcNotes must stay in the
// order of the column calls in the list's constructor. whcId takes 0, which makes the month column
// 1 and the fixed amount column 2.
enum TWageHistoryColumn {
    whcId, whcMonth, whcFixed, whcDeduction, whcVariable, whcRequiredDays, whcWorkedDays, whcJustifiedDays, whcFullMonth, whcWorkTime,
    whcLeaveVariable, whcHours, whcBonus, whcSource, whcNotes
};

// An empty field counts as 0. Other values are rounded to the nearest whole number with halves
// away from zero, so 2.5 gives 3.
int WhfWhole(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? 0 : static_cast<int>(std::lround(AEdit->AsDouble()));
}

// An empty field gives a default Currency, so a null value is not converted.
Currency WhfAmount(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? Currency() : AEdit->AsCurrency();
}

// Strict ordering by month key for the standard minimum and maximum searches; two entries of the
// same month compare as equal.
bool WhfEarlier(const TWageHistoryMonth& A, const TWageHistoryMonth& B)
{
    return A.MonthKey() < B.MonthKey();
}

// The month before AYear/AMonth.
void WhfPreviousMonth(int& AYear, int& AMonth)
{
    // The month is lowered before the test, so January becomes 0, wraps to 12 and takes the year
    // down: 2025/1 gives 2024/12, while 2025/3 simply gives 2025/2.
    if (--AMonth < 1) {
        AMonth = 12;
        --AYear;
    }
}

} // namespace

// ---- the list ----------------------------------------------------------------------------------------------

TfrmWageHistory::TfrmWageHistory(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                                 const QString& APersonName, const TPayrollAccess& AAccess, TDateTime AToday)
    : TEmployeeRecordsForm(AOwner, WhfTitle, ARepository, QStringLiteral("Okno historii wynagrodzeń wymaga repozytorium kadr i płac."),
                           ACompany, APersonId, APersonName, AAccess, AToday)
{
    // Must exist before LoadMonths runs at the end of this constructor; the editor below uses it
    // as well.
    FHistory = std::make_unique<TWageHistoryRepository>(ARepository);
    // Captures the window, so the repository, the user name and the edit right are read when a
    // month is opened and not when this function is made.
    FEditor = [this](TWageHistoryMonth& AMonth) { return TfrmWageHistoryMonth::Execute(FHistory.get(), AMonth, FAccess.UserName, FCanEdit); };
    // Kept as a replaceable function so that an import can run without the file dialog. It answers
    // false, with the name cleared, when nothing was chosen.
    FFileFunc = [this](QString& AFileName) {
        QFileDialog dialog(this, QStringLiteral("Plik KEDU z raportami ZUS RCA"), QString(),
                           QStringLiteral("Pliki KEDU (*.xml);;Wszystkie pliki (*.*)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // The second test protects first(), which needs a list with at least one file.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            AFileName.clear();
            return false;
        }
        AFileName = dialog.selectedFiles().first();
        return true;
    };
    FMessageProc = [](const QString& AText) { ShowInformation(AText, QStringLiteral("Historia wynagrodzeń - raporty RCA")); };

    resize(1100, 520);
    TLayoutGroup* tools = AddRecordTools([this] { AddMonth(); }, [this] { EditMonth(); }, [this] { DeleteMonth(); });
    // Kept in a field because UpdateButtons dereferences it, so the button has to be made before
    // that method first runs.
    FRcaButton = AddButton(tools, QStringLiteral("Wczytaj z RCA..."), TAppIcon::aiDownload, [this] { ImportRca(); });
    FRcaButton->setToolTip(QStringLiteral("Raporty ZUS RCA z pliku KEDU (Płatnik albo poprzedni program płacowy) - podstawa składki "
                                          "chorobowej miesięcy pracownika"));
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadMonths(0); });

    AddRecordGrid([this] { EditMonth(); });
    // From here the columns are appended in the order of TWageHistoryColumn; a new one needs its
    // place in both, or values land under the wrong heading.
    AddGridMonthColumn(FView, QStringLiteral("Miesiąc"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Stałe"), 95);
    AddGridAmountColumn(FView, QStringLiteral("Pomniejszenie"), 95);
    AddGridAmountColumn(FView, QStringLiteral("Zmienne"), 95);
    AddGridColumn(FView, QStringLiteral("Dni pracy"), TGridValueType::Integer, 65);
    AddGridColumn(FView, QStringLiteral("Przepracowane"), TGridValueType::Integer, 90);
    AddGridColumn(FView, QStringLiteral("Usprawiedliwione"), TGridValueType::Integer, 100);
    AddGridColumn(FView, QStringLiteral("Pełny miesiąc"), TGridValueType::String, 85);
    AddGridColumn(FView, QStringLiteral("Etat"), TGridValueType::String, 45);
    AddGridAmountColumn(FView, QStringLiteral("Zmienne (urlop)"), 95);
    TGridColumn* hours = AddGridColumn(FView, QStringLiteral("Godziny"), TGridValueType::Currency, 65);
    // Shows decimals only where there are some, up to two, so whole hours appear without trailing
    // zeros.
    SetColumnDisplayFormat(hours, QStringLiteral(",0.##"));
    // The hours share the Currency value type with the money columns but are kept out of the
    // automatic summary.
    ExcludeFromAutoSummary(hours);
    AddGridAmountColumn(FView, QStringLiteral("Premia okresowa"), 100);
    AddGridColumn(FView, QStringLiteral("Źródło"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 200);

    AddRecordsFooter(QStringLiteral("Miesiące sprzed przejścia do programu (dane z poprzedniego programu albo raporty RCA) - do podstawy "
                                    "wynagrodzenia chorobowego i zasiłków (12 miesięcy), zaświadczenia Z-3, wynagrodzenia za urlop i "
                                    "ekwiwalentu (3 i 12 miesięcy). Miesiąc z zatwierdzoną listą płac w programie program bierze z listy."));
    // Comes last because it writes to the grid and to the summary label, which are built above. Id
    // 0 asks for no particular month.
    LoadMonths(0);
}

TfrmWageHistory::~TfrmWageHistory() = default;

// Runs the window modally and ignores its result, since months are stored one by one while it is
// open. AToday is left at 0, so the system date applies.
void TfrmWageHistory::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId, const QString& APersonName,
                              const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    TfrmWageHistory form(nullptr, ARepository, ACompany, APersonId, APersonName, AAccess);
    form.exec();
}

// The function passed to ShowRecords fills one grid row from one month. The summary afterwards is
// worked out from FItems, so it has to follow that call.
void TfrmWageHistory::LoadMonths(qint32 ASelectId)
{
    ShowRecords(ASelectId, FHistory->GetMonths(FCompany.Id, FPersonId), [this](int i, const TWageHistoryMonth& m) {
        SetGridMonth(FView, i, whcMonth, m.Year, m.Month);
        SetGridValue(FView, i, whcFixed, QVariant::fromValue(m.FixedAmount));
        SetGridValue(FView, i, whcDeduction, QVariant::fromValue(m.FixedDeduction));
        SetGridValue(FView, i, whcVariable, QVariant::fromValue(m.VariableAmount));
        SetGridValue(FView, i, whcRequiredDays, m.RequiredDays);
        SetGridValue(FView, i, whcWorkedDays, m.WorkedDays);
        SetGridValue(FView, i, whcJustifiedDays, m.JustifiedDays);
        SetGridValue(FView, i, whcFullMonth, m.FullMonth ? QStringLiteral("tak") : QStringLiteral("nie"));
        // A denominator below 1 means there is no usable fraction, and the cell stays empty.
        SetGridValue(FView, i, whcWorkTime, m.WorkTimeDenominator < 1 ? QString() : WorkTimeText(m.WorkTimeNumerator, m.WorkTimeDenominator));
        SetGridValue(FView, i, whcLeaveVariable, QVariant::fromValue(m.LeaveVariable));
        SetGridValue(FView, i, whcHours, QVariant::fromValue(m.WorkHours));
        SetGridValue(FView, i, whcBonus, QVariant::fromValue(m.BonusAmount));
        SetGridValue(FView, i, whcSource, WageHistorySourceText(m.Source));
        // The pair of carriage return and line feed is replaced first, so a Windows line break
        // becomes one space and not two. The notes are copied because replace changes the string
        // it is called on.
        SetGridValue(FView, i, whcNotes, QString(m.Notes).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' '));
    });
    if (FItems.isEmpty()) {
        FSummary->setText(QStringLiteral("Brak miesięcy w historii wynagrodzeń pracownika."));
    } else {
        // Dereferencing the results needs a non-empty list, which the branch above ensures. The
        // months may be in any order, and with a single month both ends of the range are that
        // month.
        const auto [earliest, latest] = std::minmax_element(FItems.begin(), FItems.end(), WhfEarlier);
        FSummary->setText(Format(QStringLiteral("Miesięcy w historii: %d (od %s do %s)."), static_cast<int>(FItems.size()),
                                 MonthYearText(earliest->Year, earliest->Month), MonthYearText(latest->Year, latest->Month)));
    }
}

void TfrmWageHistory::UpdateButtons()
{
    TEmployeeRecordsForm::UpdateButtons();
    // Importing needs no focused row, so this button depends on the edit right alone.
    FRcaButton->setEnabled(FCanEdit);
}

// Offers the month before the earliest one on the list, so the history can be entered backwards:
// with March as the earliest it offers February. An empty list starts from the month before
// today's.
bool TfrmWageHistory::AddMonth()
{
    if (!FCanEdit)
        return false;
    int year = 0, month = 0;
    if (FItems.isEmpty()) {
        const QDate today = ToQDate(FToday);
        year = today.year();
        month = today.month();
    } else {
        const auto earliest = std::min_element(FItems.begin(), FItems.end(), WhfEarlier);
        year = earliest->Year;
        month = earliest->Month;
    }
    WhfPreviousMonth(year, month);
    TWageHistoryMonth m = NewWageHistoryMonth(FCompany.Id, FPersonId, year, month);
    m.PersonName = FPersonName;
    // The editor's answer counts only together with an id, so a record left without one is not
    // reported as saved.
    const bool saved = FEditor(m) && m.Id != 0;
    // The list is reloaded after a cancelled dialog too; an id of 0 keeps the focused month.
    LoadMonths(m.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano %s w historii wynagrodzeń."), MonthYearText(m.Year, m.Month)));
    return saved;
}

bool TfrmWageHistory::EditMonth()
{
    return EditFocused(QStringLiteral("Zaznacz miesiąc na liście."));
}

bool TfrmWageHistory::DeleteMonth()
{
    // The first function words the question and the second deletes by the record's id; the base
    // class picks the focused month and decides when each is called.
    return DeleteFocused(
        [](const TWageHistoryMonth& m) { return Format(QStringLiteral("Usunąć %s z historii wynagrodzeń?"), MonthYearText(m.Year, m.Month)); },
        [this](const TWageHistoryMonth& m) { FHistory->DeleteMonth(m.Id); }, QStringLiteral("Usunięto miesiąc z historii wynagrodzeń."));
}

// The file is read completely before the repository is called, so a reading error leaves the
// stored months as they were. Errors pass to the caller, and ImportRca shows those of type
// EPayrollError in the status line.
TWageHistoryImport TfrmWageHistory::ImportRcaFile(const QString& AFileName)
{
    const TRcaMonths reports = ReadRcaFile(AFileName);
    const TWageHistoryImport result = FHistory->ImportRca(FCompany.Id, reports, FAccess.UserName, FPersonId);
    LoadMonths(0);
    return result;
}

// Answers true only when at least one month was added. A file with 0 added and 12 skipped still
// shows its result text but gives false, as do a missing right and a cancelled file choice.
bool TfrmWageHistory::ImportRca()
{
    if (!FCanEdit)
        return false;
    QString fileName;
    if (!FFileFunc(fileName))
        return false;
    TWageHistoryImport result;
    // Only EPayrollError becomes a status message; any other exception leaves this method. The
    // result is declared outside the block because the messages below need it.
    try {
        result = ImportRcaFile(fileName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Raporty RCA: dodano miesięcy %d, pominięto %d."), result.Added, result.Skipped));
    FMessageProc(result.Text());
    return result.Added > 0;
}

// ---- the month ---------------------------------------------------------------------------------------------

TfrmWageHistoryMonth::TfrmWageHistoryMonth(QWidget* AOwner, TWageHistoryRepository* AHistory, const TWageHistoryMonth& AMonth,
                                           const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Historia wynagrodzeń - miesiąc"), AMonth.PersonName), FHistory(AHistory), FMonth(AMonth),
      FUserName(AUserName), FCanEdit(ACanEdit)
{
    // Checked before any control is built, because Save calls the repository through this pointer.
    if (!AHistory)
        throw EArgumentNilException(QStringLiteral("Okno historii wynagrodzeń wymaga repozytorium historii wynagrodzeń."));
    resize(760, 520);

    TLayoutGroup* month = AddGroup(Body(), QStringLiteral("Miesiąc"), TLayoutDirection::Horizontal);
    FMonthNo = AddCombo(month, QStringLiteral("Miesiąc:"), PayrollMonthNames(), 130);
    FYear = AddNumber(month, QStringLiteral("Rok:"), 0, 70);
    // The plain format keeps a thousands separator out of the year.
    FYear->SetDisplayFormat(QStringLiteral("0"));
    FFullMonth = AddCheck(month, QStringLiteral("Pełny miesiąc zatrudnienia"));
    FNumerator = AddNumber(month, QStringLiteral("Etat:"), 0, 50);
    FDenominator = AddNumber(month, QStringLiteral("/"), 0, 50);

    TLayoutGroup* sickness =
        AddGroup(Body(), QStringLiteral("Podstawa wynagrodzenia chorobowego i zasiłków (składniki ze składką chorobową)"), TLayoutDirection::Vertical);
    TLayoutGroup* amounts = AddPanel(sickness, TLayoutDirection::Horizontal);
    FFixed = AddNumber(amounts, QStringLiteral("Składniki stałe (wypłacone):"), 2, 110);
    FDeduction = AddNumber(amounts, QStringLiteral("Pomniejszenie za nieobecności:"), 2, 110);
    FVariable = AddNumber(amounts, QStringLiteral("Składniki zmienne:"), 2, 110);
    // This field and the one in the leave group share the same caption, so the object names tell
    // them apart.
    FVariable->setObjectName(QStringLiteral("edtVariable"));
    TLayoutGroup* days = AddPanel(sickness, TLayoutDirection::Horizontal);
    FRequiredDays = AddNumber(days, QStringLiteral("Dni pracy w miesiącu:"), 0, 60);
    FWorkedDays = AddNumber(days, QStringLiteral("Przepracowane:"), 0, 60);
    FJustifiedDays = AddNumber(days, QStringLiteral("Nieobecności usprawiedliwione:"), 0, 60);

    TLayoutGroup* leave =
        AddGroup(Body(), QStringLiteral("Urlop i ekwiwalent (składniki zmienne za okresy do miesiąca)"), TLayoutDirection::Horizontal);
    FLeaveVariable = AddNumber(leave, QStringLiteral("Składniki zmienne:"), 2, 110);
    FLeaveVariable->setObjectName(QStringLiteral("edtLeaveVariable"));
    FHours = AddNumber(leave, QStringLiteral("Godziny przepracowane:"), 2, 80);

    TLayoutGroup* bonus = AddGroup(Body(), QStringLiteral("Premia kwartalna / roczna wypłacona w miesiącu"), TLayoutDirection::Horizontal);
    // ShowMonth and EditedMonth rely on this order: 0 is no bonus, 1 quarterly and 2 annual.
    FBonusPeriod = AddCombo(bonus, QStringLiteral("Premia:"),
                            {QStringLiteral("brak"), BonusPeriodText(TBonusPeriod::bnpQuarterly), BonusPeriodText(TBonusPeriod::bnpAnnual)}, 130);
    FBonusAmount = AddNumber(bonus, QStringLiteral("Kwota:"), 2, 100);
    FBonusFrom = AddDate(bonus, QStringLiteral("Za okres od:"));
    FBonusTo = AddDate(bonus, QStringLiteral("do:"));

    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 40);
    LimitMemoLength(FNotes, 500);
    AddLabel(Body(),
             QStringLiteral("Miesiąc sprzed programu (dane z poprzedniego programu): kwoty brutto składników, od których była składka "
                            "chorobowa (bez wynagrodzenia chorobowego i zasiłków). Pomniejszenie za nieobecności i dni - do uzupełnienia "
                            "podstawy (art. 38 ustawy zasiłkowej)."),
             true);

    // "Zapisz" stays, disabled, for a user without the right: the dialog then shows the month read-only.
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    FSaveButton->setObjectName(QStringLiteral("btnSave"));

    ShowMonth();
    // A new entry field must be added to this list as well as to ShowMonth and EditedMonth;
    // otherwise it stays editable without the right, or its value is not shown or not stored.
    for (QWidget* w : std::initializer_list<QWidget*>{FYear, FMonthNo, FFullMonth, FNumerator, FDenominator, FFixed, FDeduction, FVariable,
                                                      FRequiredDays, FWorkedDays, FJustifiedDays, FLeaveVariable, FHours, FBonusPeriod,
                                                      FBonusAmount, FBonusFrom, FBonusTo, FNotes, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    if (!FCanEdit)
        SetStatus(EmploymentViewOnlyText());
}

// The caller's month is overwritten only after a save; a cancelled dialog leaves it untouched.
bool TfrmWageHistoryMonth::Execute(TWageHistoryRepository* AHistory, TWageHistoryMonth& AMonth, const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmWageHistoryMonth form(nullptr, AHistory, AMonth, AUserName, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AMonth = form.Month();
    return true;
}

QWidget* TfrmWageHistoryMonth::InitialFocus()
{
    return FFixed;
}

void TfrmWageHistoryMonth::ShowMonth()
{
    const TWageHistoryMonth& m = FMonth;
    // Months 1 to 12 map to items 0 to 11. Any other number selects nothing, and EditedMonth turns
    // that -1 back into month 0.
    FMonthNo->setCurrentIndex(m.Month >= 1 && m.Month <= 12 ? m.Month - 1 : -1);
    FYear->SetValue(m.Year);
    FFullMonth->setChecked(m.FullMonth);
    FNumerator->SetValue(m.WorkTimeNumerator);
    FDenominator->SetValue(m.WorkTimeDenominator);
    FFixed->SetValue(m.FixedAmount.ToDouble());
    FDeduction->SetValue(m.FixedDeduction.ToDouble());
    FVariable->SetValue(m.VariableAmount.ToDouble());
    FRequiredDays->SetValue(m.RequiredDays);
    FWorkedDays->SetValue(m.WorkedDays);
    FJustifiedDays->SetValue(m.JustifiedDays);
    FLeaveVariable->SetValue(m.LeaveVariable.ToDouble());
    FHours->SetValue(m.WorkHours.ToDouble());
    // Any period other than quarterly or annual is shown as no bonus.
    FBonusPeriod->setCurrentIndex(m.BonusPeriod == TBonusPeriod::bnpQuarterly ? 1 : m.BonusPeriod == TBonusPeriod::bnpAnnual ? 2 : 0);
    FBonusAmount->SetValue(m.BonusAmount.ToDouble());
    SetDateEditValue(FBonusFrom, m.BonusFrom);
    SetDateEditValue(FBonusTo, m.BonusTo);
    FNotes->setPlainText(m.Notes);
}

// Starts from a copy of FMonth, so that values with no control here, such as the id and the
// person's name, survive the edit. Reads the controls without checking or storing anything.
TWageHistoryMonth TfrmWageHistoryMonth::EditedMonth() const
{
    TWageHistoryMonth m = FMonth;
    m.Month = FMonthNo->currentIndex() + 1;
    m.Year = WhfWhole(FYear);
    m.FullMonth = FFullMonth->isChecked();
    m.WorkTimeNumerator = WhfWhole(FNumerator);
    m.WorkTimeDenominator = WhfWhole(FDenominator);
    m.FixedAmount = WhfAmount(FFixed);
    m.FixedDeduction = WhfAmount(FDeduction);
    m.VariableAmount = WhfAmount(FVariable);
    m.RequiredDays = WhfWhole(FRequiredDays);
    m.WorkedDays = WhfWhole(FWorkedDays);
    m.JustifiedDays = WhfWhole(FJustifiedDays);
    m.LeaveVariable = WhfAmount(FLeaveVariable);
    m.WorkHours = WhfAmount(FHours);
    const int bonus = FBonusPeriod->currentIndex();
    // Item 0 and an empty choice, -1, both give no bonus period.
    m.BonusPeriod = bonus == 1 ? TBonusPeriod::bnpQuarterly : bonus == 2 ? TBonusPeriod::bnpAnnual : TBonusPeriod::bnpNone;
    m.BonusAmount = WhfAmount(FBonusAmount);
    m.BonusFrom = DateEditValue(FBonusFrom);
    m.BonusTo = DateEditValue(FBonusTo);
    m.Notes = FNotes->toPlainText().trimmed();
    return m;
}

// Tests the right first, then the date fields, then stores. Each refusal returns false with FMonth
// unchanged, so the user can correct the entries and try again.
bool TfrmWageHistoryMonth::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - historia wynagrodzeń tylko do podglądu."), true);
        return false;
    }
    // Runs before EditedMonth reads the dates, so a date field that fails the check stops the
    // save.
    if (!CheckDateFields())
        return false;
    TWageHistoryMonth m = EditedMonth();
    // A month read from an RCA report is the user's own once saved here.
    m.Source = TWageHistorySource::whsManual;
    try {
        FHistory->SaveMonth(m, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reached only after a successful save; Execute hands this copy, with what the repository set
    // in it, to the caller.
    FMonth = m;
    return true;
}
