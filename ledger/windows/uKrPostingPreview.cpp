/*
 * Lays out and fills the two read-only lists that show a built accounting document, one for its
 * entries and one for the remarks. SetupKrEntriesGrid has to run once on a grid before
 * FillKrEntriesGrid, which addresses the columns by position; each fill replaces the earlier rows.
 */
#include "ledger/windows/uKrPostingPreview.h"

#include "platform/rtl/Format.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppMnemonics.h"

#include <QTabWidget>

namespace {
// Column indexes that must follow the order in which SetupKrEntriesGrid adds the columns.
enum { kppNr, kppLp, kppAccount, kppName, kppDebit, kppCredit, kppDescription };
} // namespace

void SetupKrEntriesGrid(TGridTableView* AView, int ADescriptionWidth)
{
    SetupReadOnlyGrid(AView);
    AddGridColumn(AView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(AView, QStringLiteral("Lp"), TGridValueType::Integer, 40);
    AddGridColumn(AView, QStringLiteral("Konto"), TGridValueType::String, 110);
    AddGridColumn(AView, QStringLiteral("Nazwa konta"), TGridValueType::String, 240);
    AddGridAmountColumn(AView, QStringLiteral("Wn"), 110);
    AddGridAmountColumn(AView, QStringLiteral("Ma"), 110);
    AddGridColumn(AView, QStringLiteral("Opis"), TGridValueType::String, ADescriptionWidth);
}

void FillKrEntriesGrid(TGridTableView* AView, const TKrEntries& AEntries, const TKrAccounts& AAccounts)
{
    AView->BeginUpdate();
    SetGridRowCount(AView, static_cast<int>(AEntries.size()));
    for (int r = 0; r < AEntries.size(); ++r) {
        const TKrEntry& e = AEntries.at(r);
        // AAccounts has to be the chart of the document's own year, or existing accounts would be
        // presented as new ones.
        const int account = TKrAccountArrayHelper::IndexOfNumber(AAccounts, e.AccountNumber);
        SetGridValue(AView, r, kppNr, r + 1);
        SetGridValue(AView, r, kppLp, e.Lp);
        SetGridValue(AView, r, kppAccount, e.AccountNumber);
        SetGridValue(AView, r, kppName, account >= 0 ? AAccounts.at(account).Name : QStringLiteral("(nowe konto analityczne)"));
        // The side without an amount gets an empty value, not zero: a debit of 100 shows 100 under
        // "Wn" and a blank cell under "Ma".
        SetGridValue(AView, r, kppDebit, e.Side == ksDebit ? QVariant::fromValue(e.Amount) : QVariant());
        SetGridValue(AView, r, kppCredit, e.Side == ksCredit ? QVariant::fromValue(e.Amount) : QVariant());
        SetGridValue(AView, r, kppDescription, e.Description);
    }
    AView->EndUpdate();
}

void FillKrIssues(TGridTableView* AView, QTabWidget* ATabs, int ATab, const TKrPostingIssues& AIssues)
{
    FillNotesGrid(AView, TKrPostingIssueArrayHelper::KindCaptions(AIssues), TKrPostingIssueArrayHelper::Texts(AIssues));
    const int count = TKrPostingIssueArrayHelper::Count(AIssues);
    SetTabCaption(ATabs, ATab, count == 0 ? QStringLiteral("Uwagi") : Format(QStringLiteral("Uwagi (%d)"), count));
}
