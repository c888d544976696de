/*
 * Shows the active accounts of a chart in a grid and returns the number of the one chosen. The
 * constructor filters the accounts, notes which have no sub-accounts and fills the grid once;
 * there is no later reload. A choice made in the grid or with the button runs through
 * ChooseAndClose to Choose, which refuses accounts with sub-accounts and leaves the window open.
 * Execute hands the number back only after an accepted choice.
 */
#include "ledger/windows/uKrLinkAccountPickForm.h"

#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {
// The values are grid column indexes, so their order must follow the AddGridColumn calls in the
// constructor.
enum { kpcIndex, kpcGroup, kpcNumber, kpcName, kpcKind, kpcSettlement, kpcCurrency };
} // namespace

TfrmKrAccountPick::TfrmKrAccountPick(QWidget* AOwner, const QList<TKrAccount>& AAccounts, const TKrYear& AYear,
                                     const QString& ANumber)
    : TAppCodeForm(AOwner, QStringLiteral("Wybór konta"), QStringLiteral("Plan kont roku obrotowego ") + AYear.DisplayName()),
      FNumber(ANumber.trimmed())
{
    // Inactive sub-accounts still make their parent an account with analytics.
    QSet<qint32> parents;
    // This pass must cover the full list before inactive accounts are dropped, and ParentId 0
    // means a top-level account.
    for (const TKrAccount& a : AAccounts)
        if (a.ParentId != 0)
            parents.insert(a.ParentId);
    for (const TKrAccount& a : AAccounts)
        if (a.Active) {
            // FAccounts and FLeaf grow together, so one index serves both lists. Anything that
            // removes or reorders accounts must do the same to the flags.
            FAccounts.append(a);
            FLeaf.append(!parents.contains(a.Id));
        }

    resize(820, height());
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FView = AddGrid(Body(), 300);
    FSearch = new TAppGridSearch(this, top, {FView}, 220);
    FSummary = AddSummaryLabel(top);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Zespół"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 280);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Rozrachunkowe"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 60);
    BindGridActions(FView, {[this] { ChooseAndClose(); }, nullptr, nullptr});
    QPushButton* choose = AddFooterButton(QStringLiteral("Wybierz"), TAppIcon::aiOk, [this] { ChooseAndClose(); });
    choose->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    int leaves = 0;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FAccounts.size()));
    for (int i = 0; i < FAccounts.size(); ++i) {
        const TKrAccount& a = FAccounts[i];
        leaves += FLeaf[i] ? 1 : 0;
        // The first column holds the account's place in FAccounts counted from 1, which leaves 0
        // free to mean "no value" in SelectedRow.
        SetGridValue(FView, i, kpcIndex, i + 1);
        SetGridValue(FView, i, kpcGroup, KrAccountGroupCaption(AccountGroup(a.Number)));
        SetGridValue(FView, i, kpcNumber, a.Number);
        // Parents stay in the list so that the chart reads as a whole, but their name tells the
        // user in advance that they can't be chosen.
        SetGridValue(FView, i, kpcName, FLeaf[i] ? a.Name : a.Name + QStringLiteral(" (ma analitykę)"));
        SetGridValue(FView, i, kpcKind, KrAccountKindCaption(a.Kind));
        SetGridValue(FView, i, kpcSettlement, a.Settlement ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FView, i, kpcCurrency, a.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : a.CurrencyCode);
    }
    FView->EndUpdate();
    const QString summary = Format(QStringLiteral("Kont: %d, do wyboru (najniższego poziomu): %d."),
                                   static_cast<int>(FAccounts.size()), leaves);
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    // Without a number passed in, or with one that isn't in the list, no row is selected at the
    // start.
    FView->ClearSelection();
    if (!FNumber.isEmpty())
        FocusNumber(FNumber);
}

bool TfrmKrAccountPick::Execute(const QList<TKrAccount>& AAccounts, const TKrYear& AYear, QString& ANumber)
{
    EnsureAppTheme();
    TfrmKrAccountPick form(nullptr, AAccounts, AYear, ANumber);
    if (form.exec() != mrOk)
        return false;
    // ANumber is both the starting position and the result; after a cancel it keeps the caller's
    // value.
    ANumber = form.FNumber;
    return true;
}

QWidget* TfrmKrAccountPick::InitialFocus() { return FView->Table(); }

int TfrmKrAccountPick::SelectedRow() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const QVariant v = GetGridValue(FView, record, kpcIndex);
    const int index = v.isNull() ? 0 : v.toInt();
    // Turns the stored 1-based number back into a list index: 3 gives 2. A missing value was read
    // as 0 and falls outside the range, so it gives -1.
    return index >= 1 && index <= FAccounts.size() ? index - 1 : -1;
}

bool TfrmKrAccountPick::FocusNumber(const QString& ANumber)
{
    const QString number = ANumber.trimmed();
    for (int i = 0; i < FAccounts.size(); ++i)
        if (FAccounts[i].Number.compare(number, Qt::CaseInsensitive) == 0) {
            FView->ClearSelection();
            FView->FocusRecord(i);
            FView->SelectRecord(i);
            return true;
        }
    return false;
}

bool TfrmKrAccountPick::Choose()
{
    // FNumber changes only after both checks pass, so a refused choice leaves the earlier number
    // in place and explains itself in the status line.
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz konto na liście."), true);
        return false;
    }
    if (!FLeaf[row]) {
        SetStatus(Format(QStringLiteral("Konto %s ma analitykę - wybierz konto najniższego poziomu."), FAccounts[row].Number),
                  true);
        return false;
    }
    FNumber = FAccounts[row].Number;
    return true;
}

void TfrmKrAccountPick::ChooseAndClose()
{
    if (Choose())
        accept();
}
