/*
 * Fills a grid with the opening, period, cumulative and balance amounts of accounts for a chosen
 * year, range of periods and level, and sums them into a line telling whether the two sides agree.
 * The choices lead to LoadData, which queries the repository into FTurnovers and then rebuilds the
 * grid, summary and buttons from it. A change of year first refills the period and level lists,
 * because both depend on the year. Combo positions are translated through FPeriods and FLevels, so
 * each list must be replaced together with its combo. Printing and the account card work on the
 * rows loaded last, without another query for the sheet.
 */
#include "ledger/windows/uKrTurnoversForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrLedgerPrint.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Grid column indexes, in the order the constructor adds the columns. The eight amounts must stay
// consecutive: LoadData writes them at ktcOpeningDebit + c, so c = 0 is column 3 and c = 7 is
// column 10, ktcCreditBalance.
enum { ktcId, ktcNumber, ktcName, ktcOpeningDebit, ktcOpeningCredit, ktcPeriodDebit, ktcPeriodCredit, ktcCumulativeDebit,
       ktcCumulativeCredit, ktcDebitBalance, ktcCreditBalance };

} // namespace

TfrmKrTurnovers::TfrmKrTurnovers(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                                 const TKrJournalAccess& AAccess, qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Obroty i salda"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    // Has to come before the first use of the repository, the GetYears call below.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Zestawienie obrotów i sald wymaga repozytorium dziennika."));
    // Both actions go through replaceable functions, so a caller can swap them by PrintProc() and
    // LedgerProc() and run the window without opening a preview or another form.
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FLedgerProc = [this](qint32 AYearId, qint32 AAccountId, int APeriodFrom, int APeriodTo) {
        TfrmKrAccountLedger::Execute(FRepository, FCompany, FAccess, AYearId, AAccountId, APeriodFrom, APeriodTo);
    };

    resize(1200, 600);
    // The years are read once; the refresh button calls only LoadData, so a year added while the
    // window is open does not appear in the combo.
    FYears = FRepository->Core().GetYears(FCompany.Id);
    TLayoutGroup* choices = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYearCombo = AddCombo(choices, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    FFromCombo = AddCombo(choices, QStringLiteral("Od:"), {}, 120);
    FToCombo = AddCombo(choices, QStringLiteral("Do:"), {}, 120);
    FLevelCombo = AddCombo(choices, QStringLiteral("Poziom:"), {}, 200);
    FApprovedOnly = AddCheck(choices, QStringLiteral("Tylko zatwierdzone"));
    FIncludeEmpty = AddCheck(choices, QStringLiteral("Konta bez obrotów"));
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintTurnovers(); });
    FLedgerButton = AddButton(tools, QStringLiteral("Kartoteka konta"), TAppIcon::aiSearch, [this] { OpenLedger(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    // The captions follow the order of the enum from ktcOpeningDebit on; a caption moved here
    // without the enum would head the wrong amounts.
    for (const char* caption : {"BO Wn", "BO Ma", "Obroty Wn", "Obroty Ma", "Obroty narastające Wn", "Obroty narastające Ma",
                                "Salda Wn", "Salda Ma"}) {
        // The long captions need the width of their words.
        const int width = QByteArray(caption).startsWith("Obroty n") ? 150 : 100;
        SetColumnDisplayFormat(AddGridColumn(FView, QString::fromUtf8(caption), TGridValueType::Currency, width),
                               QStringLiteral(",0.00"));
    }
    SetGridStretchColumn(FView, ktcName);
    FSearch = new TAppGridSearch(this, tools, {FView}, 200);
    BindGridActions(FView, {[this] { OpenLedger(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateLedgerButton(); };
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The initial choices are made with the flag up and before the reload handlers are connected,
    // so the sheet is queried once, by the LoadData call that ends the constructor.
    FLoading = true;
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    FApprovedOnly->setChecked(true);
    FillLists();
    FLoading = false;
    // The year has its own connection because its period and level lists must be rebuilt before
    // the query; the other choices only need the query.
    ConnectKrReload(this, FLoading, {FYearCombo}, {}, [this] {
        FillLists();
        LoadData();
    });
    ConnectKrReload(this, FLoading, {FFromCombo, FToCombo, FLevelCombo}, {FApprovedOnly, FIncludeEmpty}, [this] { LoadData(); });
    LoadData();
}

void TfrmKrTurnovers::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                              qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrTurnovers form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

QWidget* TfrmKrTurnovers::InitialFocus() { return FView->Table(); }

TKrYear TfrmKrTurnovers::ChosenYear() const { return KrChosenYear(FYears, FYearCombo); }

void TfrmKrTurnovers::FillLists()
{
    // The previous value is restored instead of false, because the constructor calls this with the
    // flag already up and needs it to stay up afterwards.
    const bool loading = FLoading;
    FLoading = true;
    const qint32 year = ChosenYear().Id;
    FPeriods = KrRangePeriods(FRepository->Core(), year);
    FillKrRangeCombos(FFromCombo, FToCombo, FPeriods);
    // Without a chosen year the id is 0 and the repository is not asked; only the synthetic and
    // the lowest level are then offered.
    const int maxLevel = year != 0 ? FRepository->MaxAccountLevel(year) : 0;
    QStringList levels{QStringLiteral("Konta syntetyczne")};
    // FLevels runs parallel to the captions. With a maximum level of 3 it becomes 1, 2, 3, 0,
    // where 0 is the value handed to the repository for the lowest level.
    FLevels = {1};
    for (int level = 2; level <= maxLevel; ++level) {
        levels << Format(QStringLiteral("Poziom %d"), level);
        FLevels << level;
    }
    levels << QStringLiteral("Najniższy poziom (analityka)");
    FLevels << 0;
    FLevelCombo->clear();
    FLevelCombo->addItems(levels);
    // Refilling drops the earlier choice, so after a change of year the level is back at the
    // synthetic accounts.
    FLevelCombo->setCurrentIndex(0);
    FLoading = loading;
}

void TfrmKrTurnovers::SelectRange(int APeriodFrom, int APeriodTo)
{
    SelectKrRange(FPeriods, FFromCombo, FToCombo, APeriodFrom, APeriodTo);
}

void TfrmKrTurnovers::SelectLevel(int ALevel)
{
    // A level the chosen year does not offer leaves the current selection as it is.
    const int index = static_cast<int>(FLevels.indexOf(ALevel));
    if (index >= 0)
        FLevelCombo->setCurrentIndex(index);
}

int TfrmKrTurnovers::SelectedLevel() const
{
    const int index = FLevelCombo->currentIndex();
    // Falls back to level 1, the synthetic accounts, when nothing is selected in the combo.
    return index >= 0 && index < FLevels.size() ? FLevels[index] : 1;
}

int TfrmKrTurnovers::SelectedRow() const
{
    // The row is found by account id, not by grid position, so the result is an index into
    // FTurnovers whatever order the grid shows. An id of 0 counts as no focused account.
    const qint32 id = FocusedGridInt(FView, ktcId);
    if (id == 0)
        return -1;
    for (int i = 0; i < FTurnovers.size(); ++i)
        if (FTurnovers[i].AccountId == id)
            return i;
    return -1;
}

void TfrmKrTurnovers::UpdateLedgerButton() { FLedgerButton->setEnabled(SelectedRow() >= 0); }

void TfrmKrTurnovers::LoadData()
{
    const TKrYear year = ChosenYear();
    const int from = KrRangeNumber(FPeriods, FFromCombo);
    const int to = KrRangeNumber(FPeriods, FToCombo);
    // Emptied before the checks, so a missing year or a reversed range shows an empty sheet
    // instead of the rows of the previous choice.
    FTurnovers.clear();
    if (year.Id != 0 && from >= 0 && to >= from) {
        try {
            FTurnovers = FRepository->GetTurnoverSheet(year.Id, from, to, SelectedLevel(), FApprovedOnly->isChecked(),
                                                       FIncludeEmpty->isChecked());
        } catch (const std::exception& e) {
            // The message goes to the status line and the sheet stays empty.
            if (!HandleKrError(this, e))
                throw;
            FTurnovers.clear();
        }
    }
    Currency openingDebit, openingCredit, periodDebit, periodCredit, debitBalance, creditBalance;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FTurnovers.size()));
    for (int i = 0; i < FTurnovers.size(); ++i) {
        const TKrTurnover& t = FTurnovers[i];
        openingDebit = openingDebit + t.OpeningDebit;
        openingCredit = openingCredit + t.OpeningCredit;
        periodDebit = periodDebit + t.PeriodDebit;
        periodCredit = periodCredit + t.PeriodCredit;
        debitBalance = debitBalance + t.DebitBalance();
        creditBalance = creditBalance + t.CreditBalance();
        SetGridValue(FView, i, ktcId, t.AccountId);
        SetGridValue(FView, i, ktcNumber, t.AccountNumber);
        SetGridValue(FView, i, ktcName, t.AccountName);
        const Currency amounts[] = {t.OpeningDebit,    t.OpeningCredit,    t.PeriodDebit,    t.PeriodCredit,
                                    t.CumulativeDebit, t.CumulativeCredit, t.DebitBalance(), t.CreditBalance()};
        // The array above has to list the amounts in column order, as c serves both as its index
        // and as the column offset.
        for (int c = 0; c < 8; ++c)
            SetGridValue(FView, i, ktcOpeningDebit + c, QVariant::fromValue(amounts[c]));
    }
    FView->EndUpdate();

    // The sides agree only when all three pairs match: period turnovers, balances and the opening
    // amounts, which the text does not show. Turnovers of 100 and 100 with balances of 60 and 60
    // still give "strony niezgodne" if the openings are 50 and 40.
    QString summary;
    if (year.Id == 0)
        summary = QStringLiteral("Brak roku obrotowego.");
    else if (to < from)
        summary = QStringLiteral("Okres „Do” jest wcześniejszy niż „Od”.");
    else
        summary = Format(QStringLiteral("Kont: %d. Obroty: Wn %s, Ma %s. Salda: Wn %s, Ma %s - %s."),
                         static_cast<int>(FTurnovers.size()), FormatKrAmount(periodDebit), FormatKrAmount(periodCredit),
                         FormatKrAmount(debitBalance), FormatKrAmount(creditBalance),
                         periodDebit == periodCredit && debitBalance == creditBalance && openingDebit == openingCredit
                             ? QStringLiteral("strony zgodne")
                             : QStringLiteral("strony niezgodne"));
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    FPrintButton->setEnabled(FAccess.CanPrintReports() && !FTurnovers.isEmpty());
    // The focused id is matched against the new rows, so the button goes off when that account has
    // dropped out of the sheet.
    UpdateLedgerButton();
}

bool TfrmKrTurnovers::PrintTurnovers()
{
    // Repeats the condition of the print button, because the method is public and can be called
    // without it.
    if (!FAccess.CanPrintReports() || FTurnovers.isEmpty())
        return false;
    const QString title = SelectedLevel() == 1 ? QStringLiteral("Księga główna - obroty i salda kont syntetycznych")
                                               : QStringLiteral("Zestawienie obrotów i sald");
    // The level and the approval state are added only to a non-empty range text, so the line never
    // starts with a comma.
    QString range = KrRangeText(FFromCombo, FToCombo);
    if (!range.isEmpty())
        range += QStringLiteral(", ") + FLevelCombo->currentText() +
                 (FApprovedOnly->isChecked() ? QStringLiteral(", dokumenty zatwierdzone") : QStringLiteral(", z buforem"));
    FPrintProc(KrTurnoversPrintDocument(FTurnovers, title, KrPrintSubtitle(FCompany, ChosenYear()), range));
    return true;
}

bool TfrmKrTurnovers::OpenLedger()
{
    const int row = SelectedRow();
    // The grid action also leads here, past the disabled state of the button, so a missing
    // selection is reported in the status line.
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz konto na liście."), true);
        return false;
    }
    // The card opens on the same year and periods as the sheet, which lets its figures be compared
    // with the row.
    FLedgerProc(ChosenYear().Id, FTurnovers[row].AccountId, KrRangeNumber(FPeriods, FFromCombo), KrRangeNumber(FPeriods, FToCombo));
    return true;
}
