/*
 * Shows the ledger card of one account for a range of periods and prints it, and holds the helpers
 * for period range combos and print subtitles. Choosing a year refills the account and period
 * lists, and any choice then leads to LoadData, which queries the ledger into FLedger and redraws
 * the grid, the summary and the print button from it. FLedger is the shared state: an account id
 * of zero in it means that no card is loaded. FLoading is raised while the code itself changes the
 * combos.
 */
#include "ledger/windows/uKrAccountLedgerForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrLedgerPrint.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes, in the order in which the constructor adds the columns. A column inserted in one
// place must be inserted at the same position in the other, or values land under the wrong
// heading.
enum { klcId, klcPostingDate, klcLp, klcNumber, klcProof, klcDescription, klcAccount, klcDebit, klcCredit, klcBalance, klcState };

// A debit balance with " Wn", a credit balance without its sign and with " Ma".
const QString KrBalanceFormat = QStringLiteral(",0.00 \"Wn\";,0.00 \"Ma\";0.00");

} // namespace

// The opening period is left out, so it cannot be picked as either end of a range. Year 0, meaning
// no year chosen, gives an empty list without a query.
TKrPeriods KrRangePeriods(TKrRepository& ACore, qint32 AYearId)
{
    TKrPeriods periods;
    if (AYearId == 0)
        return periods;
    for (const TKrPeriod& p : ACore.GetPeriods(AYearId))
        if (!p.IsOpening())
            periods.append(p);
    return periods;
}

// Both combos get the same captions in the order of APeriods, so an index in either is an index in
// that list. With 12 periods the range becomes 0 to 11, the whole year; with none, both indexes
// are -1.
void FillKrRangeCombos(TFilterComboBox* AFrom, TFilterComboBox* ATo, const TKrPeriods& APeriods)
{
    const QStringList captions = KrPeriodCaptions(APeriods, QString());
    for (TFilterComboBox* combo : {AFrom, ATo}) {
        combo->clear();
        combo->addItems(captions);
    }
    AFrom->setCurrentIndex(APeriods.isEmpty() ? -1 : 0);
    ATo->setCurrentIndex(static_cast<int>(APeriods.size()) - 1);
}

// Translates the combo index into the period's own number, which is what the ledger query takes.
// The result is -1 when nothing is chosen or the index lies outside the list.
int KrRangeNumber(const TKrPeriods& APeriods, const TFilterComboBox* ACombo)
{
    const int index = ACombo->currentIndex();
    return index >= 0 && index < APeriods.size() ? APeriods[index].Number : -1;
}

// A number missing from the list leaves its combo alone, so after FillKrRangeCombos an unknown
// start or end falls back to the first or last period.
void SelectKrRange(const TKrPeriods& APeriods, TFilterComboBox* AFrom, TFilterComboBox* ATo, int APeriodFrom, int APeriodTo)
{
    const int from = TKrPeriodArrayHelper::IndexOfNumber(APeriods, APeriodFrom);
    const int to = TKrPeriodArrayHelper::IndexOfNumber(APeriods, APeriodTo);
    if (from >= 0)
        AFrom->setCurrentIndex(from);
    if (to >= 0)
        ATo->setCurrentIndex(to);
}

QString KrRangeText(const TFilterComboBox* AFrom, const TFilterComboBox* ATo)
{
    if (AFrom->currentIndex() < 0 || ATo->currentIndex() < 0)
        return QString();
    return AFrom->currentText() + QStringLiteral(" - ") + ATo->currentText();
}

QString KrPrintSubtitle(const TCompany& ACompany, const TKrYear& AYear)
{
    return Format(QStringLiteral("%s (NIP %s) - rok obrotowy %s"), ACompany.ShortName, ACompany.NipText(), AYear.DisplayName());
}

TfrmKrAccountLedger::TfrmKrAccountLedger(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                                         const TKrJournalAccess& AAccess, qint32 AYearId, qint32 AAccountId,
                                         int APeriodFrom, int APeriodTo)
    : TAppCodeForm(AOwner, QStringLiteral("Kartoteka konta"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Kartoteka konta wymaga repozytorium dziennika."));
    // Printing goes through this function object, so PrintLedger does not depend on how the
    // document is shown.
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1150, 600);
    FYears = FRepository->Core().GetYears(FCompany.Id);
    TLayoutGroup* choices = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYearCombo = AddCombo(choices, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    FAccountCombo = AddSearchCombo(choices, QStringLiteral("Konto:"), {}, 320);
    FFromCombo = AddCombo(choices, QStringLiteral("Od:"), {}, 120);
    FToCombo = AddCombo(choices, QStringLiteral("Do:"), {}, 120);
    FApprovedOnly = AddCheck(choices, QStringLiteral("Tylko zatwierdzone"));
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintLedger(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Data księgowania"), 115);
    AddGridColumn(FView, QStringLiteral("Poz."), TGridValueType::Integer, 50);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Dowód"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 100);
    AddGridAmountColumn(FView, QStringLiteral("Wn"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Ma"), 100);
    TGridColumn* balance = AddGridColumn(FView, QStringLiteral("Saldo"), TGridValueType::Currency, 120);
    SetColumnDisplayFormat(balance, KrBalanceFormat);
    ExcludeFromAutoSummary(balance); // a running balance does not add up
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    SetGridStretchColumn(FView, klcDescription);
    FSearch = new TAppGridSearch(this, tools, {FView}, 200);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The order matters: the year decides the accounts and periods, FillLists resets both the
    // account and the range, and only then can the requested ones be selected.
    FLoading = true;
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    FApprovedOnly->setChecked(false);
    FillLists();
    if (AAccountId != 0)
        FAccountCombo->setCurrentIndex(TKrAccountArrayHelper::IndexOfId(FAccounts, AAccountId));
    SelectRange(APeriodFrom, APeriodTo);
    FLoading = false;
    // Accounts and periods belong to a year, so a new year rebuilds the lists before loading. The
    // other choices leave the lists valid and only reload.
    ConnectKrReload(this, FLoading, {FYearCombo}, {}, [this] {
        FillLists();
        LoadData();
    });
    ConnectKrReload(this, FLoading, {FAccountCombo, FFromCombo, FToCombo}, {FApprovedOnly}, [this] { LoadData(); });
    // The signals were connected after the initial choices were made, so the first load has to be
    // asked for.
    LoadData();
}

void TfrmKrAccountLedger::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess,
                                  qint32 AYearId, qint32 AAccountId, int APeriodFrom, int APeriodTo)
{
    EnsureAppTheme();
    TfrmKrAccountLedger form(nullptr, ARepository, ACompany, AAccess, AYearId, AAccountId, APeriodFrom, APeriodTo);
    form.exec();
}

QWidget* TfrmKrAccountLedger::InitialFocus() { return FAccountCombo; }

TKrYear TfrmKrAccountLedger::ChosenYear() const { return KrChosenYear(FYears, FYearCombo); }

void TfrmKrAccountLedger::FillLists()
{
    // The earlier value is restored at the end, because the constructor calls this with the flag
    // already set and still has selections to make afterwards.
    const bool loading = FLoading;
    FLoading = true;
    const qint32 year = ChosenYear().Id;
    FAccounts = year != 0 ? FRepository->Core().GetAccounts(year) : TKrAccounts{};
    FPeriods = KrRangePeriods(FRepository->Core(), year);
    QStringList accounts;
    for (const TKrAccount& a : FAccounts)
        accounts << KrAccountText(a);
    FAccountCombo->clear();
    FAccountCombo->addItems(accounts);
    // Qt selects the first item when items are added to an empty combo. Clearing the index keeps
    // an arbitrary account from being loaded, and also means that a change of year drops the
    // chosen account.
    FAccountCombo->setCurrentIndex(-1);
    FillKrRangeCombos(FFromCombo, FToCombo, FPeriods);
    FLoading = loading;
}

bool TfrmKrAccountLedger::SelectAccount(const QString& ANumber)
{
    const int index = TKrAccountArrayHelper::IndexOfNumber(FAccounts, ANumber);
    if (index < 0)
        return false;
    FAccountCombo->setCurrentIndex(index);
    return true;
}

void TfrmKrAccountLedger::SelectRange(int APeriodFrom, int APeriodTo)
{
    SelectKrRange(FPeriods, FFromCombo, FToCombo, APeriodFrom, APeriodTo);
}

void TfrmKrAccountLedger::LoadData()
{
    // Emptied first, so that an incomplete choice or a failed query cannot leave the previous
    // account's figures on screen or in print.
    FLedger = TKrLedger{};
    const int account = FAccountCombo->currentIndex();
    const int from = KrRangeNumber(FPeriods, FFromCombo);
    const int to = KrRangeNumber(FPeriods, FToCombo);
    // Requiring from >= 0 and to >= from also rules out a missing end, which is -1. Periods 5 to 3
    // run no query, and the summary below explains why.
    if (account >= 0 && account < FAccounts.size() && from >= 0 && to >= from) {
        try {
            FLedger = FRepository->GetLedger(FAccounts[account].Id, from, to, FApprovedOnly->isChecked());
        } catch (const std::exception& e) {
            // An account deleted meanwhile: the message goes to the status line and the card stays empty.
            if (!HandleKrError(this, e))
                throw;
            FLedger = TKrLedger{};
        }
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FLedger.Lines.size()));
    for (int i = 0; i < FLedger.Lines.size(); ++i) {
        const TKrLedgerLine& l = FLedger.Lines[i];
        SetGridValue(FView, i, klcId, l.EntryId);
        SetGridDate(FView, i, klcPostingDate, l.PostingDate);
        // A zero position gives an empty cell, and so do zero debits and credits below; the
        // balance is always written, because zero is a meaningful balance.
        SetGridValue(FView, i, klcLp, l.JournalLp != 0 ? QVariant(l.JournalLp) : QVariant());
        SetGridValue(FView, i, klcNumber, l.Number);
        // Trimming removes the joining space when the kind or the number is empty.
        SetGridValue(FView, i, klcProof, (l.DocumentKind + QLatin1Char(' ') + l.DocumentNumber).trimmed());
        SetGridValue(FView, i, klcDescription, l.Description);
        SetGridValue(FView, i, klcAccount, l.AccountNumber);
        SetGridValue(FView, i, klcDebit, l.Debit != Currency() ? QVariant::fromValue(l.Debit) : QVariant());
        SetGridValue(FView, i, klcCredit, l.Credit != Currency() ? QVariant::fromValue(l.Credit) : QVariant());
        SetGridValue(FView, i, klcBalance, QVariant::fromValue(l.Balance));
        SetGridValue(FView, i, klcState, KrDocumentStateCaption(l.State));
    }
    FView->EndUpdate();

    QString summary;
    // Tests the account and not the lines, so an account without entries in the range still shows
    // its opening and closing balances.
    if (FLedger.Account.Id != 0)
        summary = Format(QStringLiteral("BO: Wn %s, Ma %s. Saldo początkowe: %s. Obroty: Wn %s, Ma %s. Saldo końcowe: %s."),
                         FormatKrAmount(FLedger.OpeningDebit), FormatKrAmount(FLedger.OpeningCredit),
                         KrBalanceText(FLedger.OpeningBalance()), FormatKrAmount(FLedger.TotalDebit),
                         FormatKrAmount(FLedger.TotalCredit), KrBalanceText(FLedger.ClosingBalance()));
    else if (to < from)
        summary = QStringLiteral("Okres „Do” jest wcześniejszy niż „Od”.");
    else
        summary = QStringLiteral("Wybierz konto z planu kont.");
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    FPrintButton->setEnabled(FAccess.CanPrintReports() && FLedger.Account.Id != 0);
}

// Prints the FLedger already on screen without a new query, and returns false when the right or a
// loaded account is missing, the same condition that disables the button.
bool TfrmKrAccountLedger::PrintLedger()
{
    if (!FAccess.CanPrintReports() || FLedger.Account.Id == 0)
        return false;
    QString range = KrRangeText(FFromCombo, FToCombo);
    // Taken from the ledger and not from the check box, so the printed note describes the data
    // that was actually loaded.
    range += FLedger.ApprovedOnly ? QStringLiteral(", dokumenty zatwierdzone") : QStringLiteral(", z buforem");
    FPrintProc(KrLedgerPrintDocument(FLedger, KrPrintSubtitle(FCompany, ChosenYear()), range));
    return true;
}
