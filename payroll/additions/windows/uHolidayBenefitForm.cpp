/*
 * Shows one company's holiday benefits for a chosen year: who is entitled, what has been recorded,
 * and the year's settings. LoadAll is the hub: it reads settings, write-off, candidates and
 * benefits through FBenefits, then refills both grids, the payroll list combo and the button
 * states. Saving settings, paying out and deleting each end in another LoadAll, so FCandidates and
 * FPaid match what is stored. The benefit year and the year and month of the payroll list are
 * chosen separately. Selections are traced from a grid's key column back to the loaded lists, and
 * FLoading holds back the combo handlers while the window fills its own controls.
 */
#include "payroll/additions/windows/uHolidayBenefitForm.h"

#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString HolidayTitle = QStringLiteral("Świadczenie urlopowe");

// The values are grid column indexes, so they must keep the order in which BuildCandidatesPage
// adds its columns. That page adds eight columns for these nine values: ccPerson, the row's key,
// comes first and is not among them.
enum TCandidateColumn { ccPerson, ccName, ccRestFrom, ccRestTo, ccDays, ccLeaveFrom, ccWorkTime, ccAmount, ccState };
// The same rule ties these to BuildPaidPage, with pcId as the key column in front of the six added
// there.
enum TPaidColumn { pcId, pcName, pcLeaveFrom, pcPayMonth, pcAmount, pcState, pcNotes };

void SetSummary(QLabel* ALabel, const QString& AText)
{
    SetPlainLabelText(ALabel, AText);
    // The tooltip carries the whole sentence, so a long summary can still be read where the label
    // is too narrow for it.
    ALabel->setToolTip(AText);
}

} // namespace

// The pages are built and the combos preset before the handlers are connected, and LoadAll comes
// last because it writes to controls of all three pages.
TfrmHolidayBenefits::TfrmHolidayBenefits(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                         const TPayrollAccess& AAccess, TDateTime AToday)
    : TPayrollCompanyForm(AOwner, HolidayTitle, QStringLiteral("Okno świadczenia urlopowego wymaga repozytorium kadr i płac."), ARepository,
                          ACompany, AAccess, AToday, QStringLiteral(" - pracodawca bez ZFŚS"))
{
    FBenefits = std::make_unique<THolidayBenefitRepository>(ARepository);
    // The default question can be replaced through Confirm(). The leading :: is needed: without it
    // the name would resolve to that member instead of the global dialog function.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, HolidayTitle, false, QStringLiteral("Usuń")); };
    resize(1100, 600);

    FLoading = true;
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FYear = AddCombo(top, QStringLiteral("Rok:"), YearItems(FToday), 80);
    FRefreshButton = AddButton(top, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadAll(); });
    FWriteOff = AddSummaryLabel(top);
    FWriteOff->setObjectName(QStringLiteral("lblWriteOff"));
    FTabs = AddBodyTabs(this);
    BuildCandidatesPage();
    BuildPaidPage();
    BuildSettingsPage();
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    SelectComboYear(FYear, YearOfDay(FToday));
    SelectComboYear(FPayYear, YearOfDay(FToday));
    // The month combo counts from 0 and the calendar from 1, so a day in March (3) selects index
    // 2.
    FPayMonth->setCurrentIndex(MonthOfDay(FToday) - 1);
    FLoading = false;

    connect(FYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadAll();
    });
    // The payroll list's year and month do not affect who is entitled, so changing them refills
    // only the list combo and leaves both grids alone.
    for (TFilterComboBox* combo : {FPayYear, FPayMonth})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading)
                FillPayrolls();
        });
    ShowViewOnlyStatus();
    LoadAll();
}

TfrmHolidayBenefits::~TfrmHolidayBenefits() = default;

// Builds the page from which benefits are paid out. The list combo starts empty, as its entries
// depend on the year and month beside it; FillPayrolls supplies them.
void TfrmHolidayBenefits::BuildCandidatesPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Uprawnieni"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FPayYear = AddCombo(tools, QStringLiteral("Lista płac za:"), YearItems(FToday), 80);
    FPayMonth = AddCombo(tools, QString(), MonthItems(), 110);
    FPayMonth->setObjectName(QStringLiteral("cmbPayMonth"));
    FPayroll = AddCombo(tools, QStringLiteral("Lista:"), {}, 220);
    FPayOneButton = AddButton(tools, QStringLiteral("Wypłać zaznaczonemu"), TAppIcon::aiAdd, [this] { PayOutSelected(); });
    FPayAllButton = AddButton(tools, QStringLiteral("Wypłać wszystkim bez świadczenia"), TAppIcon::aiAdd, [this] { PayOutAll(); });
    FCandidateSearch = new TAppGridSearch(this, tools, {}, 200);
    FCandidateView = AddRecordListGrid(this, page, 150);
    AddGridColumn(FCandidateView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridDateColumn(FCandidateView, QStringLiteral("Wypoczynek od"), 100);
    AddGridDateColumn(FCandidateView, QStringLiteral("Wypoczynek do"), 100);
    AddGridColumn(FCandidateView, QStringLiteral("Dni"), TGridValueType::Integer, 50);
    AddGridDateColumn(FCandidateView, QStringLiteral("Urlop od"), 100);
    AddGridColumn(FCandidateView, QStringLiteral("Etat"), TGridValueType::String, 60);
    AddGridAmountColumn(FCandidateView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FCandidateView, QStringLiteral("Stan"), TGridValueType::String, 260);
    FCandidateSearch->AddView(FCandidateView);
    // Whether the single payout is allowed depends on the focused person, so each change of focus
    // rechecks the buttons.
    FCandidateView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FCandidateSummary = AddLabel(page, QString(), true);
    FCandidateSummary->setObjectName(QStringLiteral("lblCandidateSummary"));
}

void TfrmHolidayBenefits::BuildPaidPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Wypłacone"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteBenefit(); });
    FPaidSearch = new TAppGridSearch(this, tools, {}, 200);
    FPaidSummary = AddSummaryLabel(tools);
    FPaidSummary->setObjectName(QStringLiteral("lblPaidSummary"));
    FPaidView = AddRecordListGrid(this, page, 150);
    AddGridColumn(FPaidView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridDateColumn(FPaidView, QStringLiteral("Urlop od"), 100);
    AddGridMonthColumn(FPaidView, QStringLiteral("Lista płac za"), 100);
    AddGridAmountColumn(FPaidView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FPaidView, QStringLiteral("Stan"), TGridValueType::String, 360);
    AddGridColumn(FPaidView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    FPaidSearch->AddView(FPaidView);
    FPaidView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
}

// The two fields belong to the benefit year chosen at the top of the window, not to the payroll
// list's year. LoadAll overwrites them with the stored values, so an edit lasts only until the
// next reload unless it is saved.
void TfrmHolidayBenefits::BuildSettingsPage()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Ustawienia roku"));
    TLayoutGroup* tools = AddPanel(page, TLayoutDirection::Flow);
    FPays = AddCheck(tools, QStringLiteral("Firma wypłaca świadczenie urlopowe (nie tworzy ZFŚS)"));
    FAmount = AddNumber(tools, QStringLiteral("Kwota na pełny etat:"), 2, 120);
    FSaveSettingsButton = AddButton(tools, QStringLiteral("Zapisz ustawienia"), TAppIcon::aiSave, [this] { SaveSettings(); });
    AddLabel(page,
             QStringLiteral("Świadczenie urlopowe przysługuje raz w roku pracownikowi, który korzysta z urlopu wypoczynkowego co najmniej 14 "
                            "kolejnych dni kalendarzowych (z dniami wolnymi od pracy w okresie i przy urlopie); wypłata najpóźniej w ostatnim "
                            "dniu przed urlopem, kwota nie wyższa niż odpis podstawowy na ZFŚS, przy niepełnym etacie - proporcjonalnie. Bez "
                            "składek ZUS, z podatkiem (art. 3 ustawy o ZFŚS)."),
             true);
}

int TfrmHolidayBenefits::Year() const { return ComboYear(FYear, YearOfDay(FToday)); }

// May differ from Year(): a benefit for 2024 can be put on a list of January 2025.
int TfrmHolidayBenefits::PayYear() const { return ComboYear(FPayYear, YearOfDay(FToday)); }

void TfrmHolidayBenefits::LoadAll()
{
    const int year = Year();
    FLoading = true;
    const THolidayBenefitSettings settings = FBenefits->GetSettings(FCompany.Id, year);
    FPays->setChecked(settings.Pays);
    FAmount->SetValue(settings.FullTimeAmount.ToDouble());
    // Doubles as a flag: it stays empty when the write-off could be read, and otherwise holds the
    // error text. A write-off of zero is not an error here; it gets its own message and the
    // candidates are still loaded.
    QString missing;
    try {
        const Currency writeOff = FBenefits->BasicWriteOff(FCompany.Id, year);
        SetSummary(FWriteOff,
                   writeOff > Currency()
                       ? Format(QStringLiteral("Odpis podstawowy na ZFŚS w %d r.: %s na pełny etat - górna granica świadczenia."), year,
                                FormatZloty(writeOff))
                       : Format(QStringLiteral("Brak odpisu podstawowego na ZFŚS za %d r. - uzupełnij go w oknie „Fundusz socjalny”."), year));
    } catch (const EPayrollError& E) {
        // Catching the error keeps the window usable: the recorded benefits are still listed
        // below, and only the candidates are left out.
        missing = E.Message();
        SetSummary(FWriteOff, missing);
    }
    FLoading = false;

    // Remembered before the grid is refilled, so that focus can return to the same person even if
    // their row has moved.
    const qint32 person = FocusedGridInt(FCandidateView, ccPerson);
    // Without the year's write-off no benefit can be capped: the summary above says which value is missing.
    FCandidates = missing.isEmpty() ? FBenefits->Candidates(FCompany.Id, year) : THolidayCandidates();
    // Has to be loaded before the loop below, which looks up each candidate's recorded benefit in
    // it.
    FPaid = FBenefits->GetBenefits(FCompany.Id, year);

    int unpaid = 0;
    FCandidateView->BeginUpdate();
    SetGridRowCount(FCandidateView, int(FCandidates.size()));
    for (int i = 0; i < FCandidates.size(); ++i) {
        const THolidayCandidate& c = FCandidates[i];
        const int paid = RecordIndexOfId(FPaid, c.BenefitId);
        SetGridValue(FCandidateView, i, ccPerson, c.PersonId);
        SetGridValue(FCandidateView, i, ccName, c.PersonName);
        SetGridDate(FCandidateView, i, ccRestFrom, c.Rest.DateFrom);
        SetGridDate(FCandidateView, i, ccRestTo, c.Rest.DateTo);
        SetGridValue(FCandidateView, i, ccDays, c.Rest.Days());
        SetGridDate(FCandidateView, i, ccLeaveFrom, c.Rest.LeaveFrom);
        SetGridValue(FCandidateView, i, ccWorkTime, WorkTimeText(c.WorkTimeNumerator, c.WorkTimeDenominator));
        // A recorded benefit shows the amount stored with it, not the current proposal: with 900
        // recorded and 1000 proposed now, the row shows 900.
        SetGridValue(FCandidateView, i, ccAmount, QVariant::fromValue(paid >= 0 ? FPaid[paid].Amount : c.Amount));
        // BenefitId alone decides the state. If the benefit is not found in FPaid, the row still
        // reads as paid, just without the payout details, and it is not counted as unpaid.
        SetGridValue(FCandidateView, i, ccState,
                     c.BenefitId == 0 ? QStringLiteral("do wypłaty")
                                      : QStringLiteral("wypłacone - ") + (paid >= 0 ? FPaid[paid].PayoutText() : QString()));
        if (c.BenefitId == 0)
            ++unpaid;
    }
    FCandidateView->EndUpdate();
    if (person != 0)
        LocateGridRow(FCandidateView, person, ccPerson);
    SetPlainLabelText(FCandidateSummary,
                      FCandidates.isEmpty()
                          ? Format(QStringLiteral("Brak pracowników z urlopem wypoczynkowym co najmniej 14 kolejnych dni kalendarzowych w %d r."), year)
                          : Format(QStringLiteral("Uprawnieni w %d r.: %d, bez wypłaconego świadczenia: %d."), year, int(FCandidates.size()), unpaid));

    FillGridRecords(FPaidView, FPaid, [&](int i, const THolidayBenefit& b) {
        SetGridValue(FPaidView, i, pcName, b.PersonName);
        SetGridDate(FPaidView, i, pcLeaveFrom, b.LeaveFrom);
        SetGridMonth(FPaidView, i, pcPayMonth, b.PayYear, b.PayMonth);
        // Until the benefit has a payroll number the recorded amount is shown; from then on, the
        // amount paid.
        SetGridValue(FPaidView, i, pcAmount, QVariant::fromValue(b.PayrollNumber.isEmpty() ? b.Amount : b.PaidAmount));
        SetGridValue(FPaidView, i, pcState, b.PayoutText());
        SetGridValue(FPaidView, i, pcNotes, b.Notes);
    });
    SetSummary(FPaidSummary, Format(QStringLiteral("Świadczenia urlopowe za %d r.: %d, razem %s."), year, int(FPaid.size()),
                                    FormatZloty(HolidayBenefitsTotal(FPaid))));
    FillPayrolls();
    // Runs last, since the button states depend on the new lists and on the focus restored above.
    UpdateButtons();
}

// FPayrolls must stay in step with the combo's entries, because SelectedPayrollId translates the
// chosen entry through it.
void TfrmHolidayBenefits::FillPayrolls()
{
    FPayrolls = FillDraftPayrollCombo(FPayroll, *FRepository, FCompany.Id, PayYear(), ComboMonth(FPayMonth), 0,
                                      QStringLiteral("pierwsza lista miesiąca"), QStringLiteral("%s - wypłata %s"));
}

qint32 TfrmHolidayBenefits::SelectedPayrollId() const
{
    return DraftPayrollComboId(FPayroll, FPayrolls);
}

// Searches by person id rather than using the row number, so the result does not depend on how the
// grid arranges its rows. Callers treat a negative index as no selection.
int TfrmHolidayBenefits::SelectedCandidateIndex() const
{
    return RecordIndexOfId(FCandidates, FocusedGridInt(FCandidateView, ccPerson), &THolidayCandidate::PersonId);
}

int TfrmHolidayBenefits::SelectedBenefitIndex() const
{
    return RecordIndexOfId(FPaid, FocusedGridInt(FPaidView, pcId));
}

void TfrmHolidayBenefits::UpdateButtons()
{
    const int candidate = SelectedCandidateIndex();
    FSaveSettingsButton->setEnabled(FCanEdit);
    FPays->setEnabled(FCanEdit);
    FAmount->setEnabled(FCanEdit);
    // The index is tested before it is used, as it is negative when no candidate is selected.
    FPayOneButton->setEnabled(FCanEdit && candidate >= 0 && FCandidates[candidate].BenefitId == 0);
    // Looks only at whether there are candidates. When all of them already have a benefit,
    // PayOutAll passes an empty list and PayOutPersons reports that nobody is left.
    FPayAllButton->setEnabled(FCanEdit && !FCandidates.isEmpty());
    FDeleteButton->setEnabled(FCanDelete && SelectedBenefitIndex() >= 0);
}

bool TfrmHolidayBenefits::SaveSettings()
{
    if (!FCanEdit)
        return false;
    const int year = Year();
    // Starts from the stored settings and replaces two values, so whatever else the record holds
    // is saved back unchanged.
    THolidayBenefitSettings settings = FBenefits->GetSettings(FCompany.Id, year);
    settings.Pays = FPays->isChecked();
    settings.FullTimeAmount = CurrencyEditValue(FAmount);
    // On a payroll error the method leaves before LoadAll, so the typed values stay in the fields
    // for correction.
    if (!CatchToStatus<EPayrollError>(*this, [&] { FBenefits->SaveSettings(settings, FAccess.UserName); }))
        return false;
    LoadAll();
    SetStatus(Format(QStringLiteral("Zapisano ustawienia świadczenia urlopowego na %d r."), year));
    return true;
}

// Repeats the conditions of the button, because the method is public and can be called without it;
// each refusal is explained in the status.
int TfrmHolidayBenefits::PayOutSelected()
{
    const int index = SelectedCandidateIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pracownika na liście uprawnionych."), true);
        return 0;
    }
    if (FCandidates[index].BenefitId != 0) {
        SetStatus(QStringLiteral("Świadczenie urlopowe za ten rok jest już zapisane (raz w roku)."), true);
        return 0;
    }
    return PayOutPersons({FCandidates[index].PersonId});
}

// Takes people from FCandidates, not from the grid, so a search typed above the grid does not
// narrow the payout. With five candidates of whom two have a BenefitId, three are passed on.
int TfrmHolidayBenefits::PayOutAll()
{
    QList<qint32> persons;
    for (const THolidayCandidate& c : FCandidates)
        if (c.BenefitId == 0)
            persons << c.PersonId;
    return PayOutPersons(persons);
}

// Both payout commands end here. The edit right is checked first and without a message; an empty
// list is reported.
int TfrmHolidayBenefits::PayOutPersons(const QList<qint32>& APersonIds)
{
    if (!FCanEdit)
        return 0;
    if (APersonIds.isEmpty()) {
        SetStatus(QStringLiteral("Brak uprawnionych pracowników bez świadczenia urlopowego w tym roku."), true);
        return 0;
    }
    const int payYear = PayYear();
    const int payMonth = ComboMonth(FPayMonth);
    int count = 0;
    // 0 leaves the choice of list to the repository.
    const qint32 payrollId = SelectedPayrollId();
    if (!CatchToStatus<EPayrollError>(
            *this, [&] { count = FBenefits->PayOut(FCompany.Id, Year(), APersonIds, payYear, payMonth, payrollId, FAccess.UserName); }))
        return 0;
    // Must precede the count below, which reads payment dates from the reloaded FPaid.
    LoadAll();
    int late = 0;
    // Covers all the year's benefits in FPaid, including those recorded earlier, so the number can
    // exceed the count just saved.
    for (const THolidayBenefit& b : FPaid)
        if (PaidOnOrAfterLeaveStart(b.PaymentDate, b.LeaveFrom))
            ++late;
    QString text = Format(QStringLiteral("Zapisano świadczenia urlopowe: %d (lista płac za %s)."), count, MonthYearText(payYear, payMonth));
    if (late > 0)
        text += Format(QStringLiteral(" Uwaga: %d z dniem wypłaty listy po rozpoczęciu urlopu - świadczenie wypłaca się najpóźniej w ostatnim dniu "
                                      "przed urlopem (art. 3 ust. 5a)."),
                       late);
    // Late payments do not undo the payout; they only give the message the same flag as the
    // refusals above.
    SetStatus(text, late > 0);
    return count;
}

// DeleteFocusedRecord receives the right, the selection, the question, the deletion and the
// follow-up as separate pieces. The follow-up reloads everything, because the candidates' states
// depend on the recorded benefits too.
bool TfrmHolidayBenefits::DeleteBenefit()
{
    return DeleteFocusedRecord(
        this, FCanDelete, FPaid, SelectedBenefitIndex(), FConfirm,
        [](const THolidayBenefit& B) { return Format(QStringLiteral("Usunąć świadczenie urlopowe: %s za %d r.?"), B.PersonName, B.Year); },
        [&](const THolidayBenefit& B) { FBenefits->DeleteBenefit(B.Id); },
        [&] {
            LoadAll();
            SetStatus(QStringLiteral("Usunięto świadczenie urlopowe."));
        });
}
