/*
 * Shows and maintains the chart of accounts of one fiscal year, prints it, and fills an empty
 * chart from a template picked in a second small dialog. The year list sets FYear; LoadData then
 * reads the year again, its accounts and their marker issues, and FillGrid writes the rows. The
 * actions work on FAccounts through the focused row's id and finish with LoadData. LoadData
 * rewrites the status line, so an action must set its own message after it. FCanChange, worked out
 * on each load, blocks changes in a closed year, and the user's rights narrow them further.
 */
#include "ledger/windows/uKrChartForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/windows/uKrAccountForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes of the grid, 0 to 15, in the order of the AddGridColumn calls in the constructor.
// Both lists must change together, or values land under the wrong headers.
enum {
    kccId, kccGroup, kccNumber, kccName, kccLevel, kccKind, kccSettlement, kccCurrency, kccDictionary, kccS12_1, kccS12_2,
    kccS12_3, kccTaxCategory, kccIncomeSource, kccActive, kccIssues
};

QString KrChartSubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

QString KrChartYesNo(bool AValue) { return AValue ? QStringLiteral("tak") : QStringLiteral("nie"); }

} // namespace

TfrmKrChart::TfrmKrChart(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess,
                         qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Plan kont"), KrChartSubtitle(ACompany)), FRepository(ARepository),
      FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Plan kont wymaga repozytorium ksiąg."));
    // The lambda reads FYear and FCanChange when it is called, not when it is made, so it follows
    // the year chosen in the window. A stored account needs the edit right, a new one the add
    // right; otherwise the account dialog is told that it may not change anything.
    FAccountEditor = [this](TKrAccount& AAccount) {
        const bool allowed = AAccount.Id != 0 ? FAccess.CanEditAccounts() : FAccess.CanAddAccounts();
        return TfrmKrAccount::Execute(FRepository, FCompany, FYear, AAccount, FCanChange && allowed, FAccess.UserName);
    };
    FTemplateChooser = [this](TKrChartTemplateKind& AKind) { return TfrmKrChartTemplate::Execute(FCompany, FYear, AKind); };
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Plan kont"), false, QStringLiteral("Usuń")); };
    // Printing goes through a replaceable function, so Print does not depend on the report window
    // itself.
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1180, 640);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(top, QStringLiteral("Rok obrotowy:"), {}, 140);
    FIssuesOnly = AddCheck(top, QStringLiteral("Tylko konta z uwagami"));
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddAccount(); });
    FAddAnalyticButton = AddButton(tools, QStringLiteral("Dodaj analitykę"), TAppIcon::aiAdd, [this] { AddAnalytic(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAccount(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteAccount(); });
    FCheckButton = AddButton(tools, QStringLiteral("Sprawdź znaczniki"), TAppIcon::aiOk, [this] { CheckMarkers(); });
    FTemplateButton = AddButton(tools, QStringLiteral("Z wzorca..."), TAppIcon::aiAdd, [this] { ApplyTemplate(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });

    FView = AddGrid(Body(), 360);
    // Some header captions are wider than their columns' nominal widths in our fonts: those columns are wider.
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    // Held for the GroupBy call below, which gathers the accounts under the caption of their
    // group.
    TGridColumn* group = AddGridColumn(FView, QStringLiteral("Zespół"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Poziom"), TGridValueType::Integer, 50);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Rozrachunkowe"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Słownik"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("S_12_1"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("S_12_2"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("S_12_3"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Kategoria podatkowa"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("Źródło przychodów"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Aktywne"), TGridValueType::String, 60);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    SetGridStretchColumn(FView, kccName);
    FView->GroupBy(group);
    FSearch = new TAppGridSearch(this, top, {FView}, 200);
    FSummary = AddSummaryLabel(top);
    // FillGrid and LoadData move the focus while FLoading is set; the buttons are then refreshed
    // once, after the refill.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    BindGridActions(FView, {[this] { EditAccount(); }, [this] { DeleteAccount(); }, [this] { AddAccount(); }});
    StatusLabel()->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    FYears = FRepository->GetYears(FCompany.Id);
    // Sorted by start date, so the last entry is the latest year, which the default choice below
    // relies on.
    std::sort(FYears.begin(), FYears.end(),
              [](const TKrYear& A, const TKrYear& B) { return A.DateFrom < B.DateFrom; });
    int index = -1;
    for (int i = 0; i < FYears.size(); ++i) {
        FYearCombo->addItem(FYears[i].DisplayName());
        if (AYearId != 0 && FYears[i].Id == AYearId)
            index = i;
    }
    // An unknown or zero AYearId falls back to the latest year: with three years the index is 2.
    // Without years it stays -1 and FYear keeps Id 0, which the rest of the window reads as "no
    // year".
    if (index < 0)
        index = static_cast<int>(FYears.size()) - 1;
    // Set before the handler is connected, so this choice does not start a load; FYear is
    // therefore assigned by hand and the load follows at the end of the constructor.
    FYearCombo->setCurrentIndex(index);
    if (index >= 0)
        FYear = FYears[index];

    connect(FYearCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int AIndex) {
        // An index outside the list gives an empty year, and LoadData then shows an empty chart.
        FYear = AIndex >= 0 && AIndex < FYears.size() ? FYears[AIndex] : TKrYear();
        LoadData(0);
    });
    // The filter works on the accounts and issues already in memory, so the repository is not
    // asked again.
    connect(FIssuesOnly, &QCheckBox::toggled, this, [this] {
        FillGrid();
        UpdateButtons();
    });
    LoadData(0);
}

void TfrmKrChart::Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess, qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrChart form(nullptr, ARepository, ACompany, AAccess, AYearId);
    form.exec();
}

QWidget* TfrmKrChart::InitialFocus() { return FView->Table(); }

QString TfrmKrChart::GroupCaption(int AGroup) { return KrAccountGroupCaption(AGroup); }

// Rebuilds all that the window shows for FYear. ASelectId is the account to focus afterwards; 0
// means the one focused now, whose id must be taken before the grid is refilled.
void TfrmKrChart::LoadData(qint32 ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, kccId);
    // Read again, so a year closed meanwhile turns the window read-only.
    if (FYear.Id != 0) {
        TKrYear year;
        // When the year is not found, the copy held so far stays in use.
        if (FRepository->FindYear(FYear.Id, year))
            FYear = year;
    }
    // The single switch for changes: a year must be chosen and open. The add, delete and template
    // actions test it again, beside the button states.
    FCanChange = FYear.Id != 0 && !FYear.IsClosed();
    FAccounts = FYear.Id != 0 ? FRepository->GetAccounts(FYear.Id) : TKrAccounts();
    // The issues belong to this exact list of accounts and to the year's unit type, so they are
    // worked out anew with each load and before FillGrid, which shows them.
    FIssues = CheckAccountMarkers(FAccounts, FYear.UnitType);
    FillGrid();
    if (ASelectId != 0) {
        // FillGrid has already cleared the flag on its way out, so it is set again around this
        // move of the focus.
        FLoading = true;
        LocateGridRow(FView, ASelectId, kccId);
        FLoading = false;
    }
    const QString summary =
        FYear.Id != 0
            ? Format(QStringLiteral("Kont: %d, bez znacznika S_12_1: %d, błędów znaczników: %d. Rok %s."),
                     static_cast<int>(FAccounts.size()), static_cast<int>(LeafAccountsWithoutMarker(FAccounts).size()),
                     TKrMarkerIssueArrayHelper{FIssues}.ErrorCount(),
                     FYear.IsClosed() ? QStringLiteral("zamknięty") : QStringLiteral("otwarty"))
            : QStringLiteral("Firma nie ma lat obrotowych - dodaj rok w oknie „Lata obrotowe”.");
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
    // Each load replaces the status text: empty without a year, the closed-year notice, or the
    // text that the user's rights give. This is why the callers reload first and report after.
    if (FYear.Id == 0)
        SetStatus(QString());
    else if (FYear.IsClosed())
        SetStatus(QStringLiteral("Rok obrotowy jest zamknięty - plan kont tylko do podglądu."));
    else
        SetStatus(FAccess.AccountsDeniedText(upEdit));
}

// Writes FAccounts to the grid, leaving out accounts without notes when the issues filter is on.
// It does not restore the focus or refresh the buttons; the callers see to that.
void TfrmKrChart::FillGrid()
{
    const TKrMarkerIssueArrayHelper issues{FIssues};
    FLoading = true;
    FView->BeginUpdate();
    int row = 0;
    // Room is made for all accounts, row advances just for those shown, and the surplus is cut
    // after the loop. With 120 accounts of which 7 have notes, the filtered grid ends with 7 rows.
    SetGridRowCount(FView, static_cast<int>(FAccounts.size()));
    for (const TKrAccount& a : FAccounts) {
        const QString notes = issues.TextsOf(a.Number);
        if (FIssuesOnly->isChecked() && notes.isEmpty())
            continue;
        SetGridValue(FView, row, kccId, a.Id);
        SetGridValue(FView, row, kccGroup, GroupCaption(AccountGroup(a.Number)));
        SetGridValue(FView, row, kccNumber, a.Number);
        SetGridValue(FView, row, kccName, a.Name);
        SetGridValue(FView, row, kccLevel, a.Level);
        SetGridValue(FView, row, kccKind, KrAccountKindCaption(a.Kind));
        // Here and in the dictionary, tax and income source columns "none" is left blank, so the
        // accounts with a real setting stand out.
        SetGridValue(FView, row, kccSettlement, a.Settlement ? QStringLiteral("tak") : QString());
        SetGridValue(FView, row, kccCurrency, a.CurrencyCode);
        SetGridValue(FView, row, kccDictionary, a.Dictionary == kdkNone ? QString() : KrDictionaryKindCaption(a.Dictionary));
        SetGridValue(FView, row, kccS12_1, a.MarkerS12_1);
        SetGridValue(FView, row, kccS12_2, a.MarkerS12_2);
        SetGridValue(FView, row, kccS12_3, a.MarkerS12_3);
        SetGridValue(FView, row, kccTaxCategory, a.TaxCategory == ktcNone ? QString() : KrTaxCategoryCaption(a.TaxCategory));
        SetGridValue(FView, row, kccIncomeSource,
                     a.IncomeSource == kisNone ? QString() : KrIncomeSourceCaption(a.IncomeSource));
        SetGridValue(FView, row, kccActive, KrChartYesNo(a.Active));
        SetGridValue(FView, row, kccIssues, notes);
        ++row;
    }
    SetGridRowCount(FView, row);
    FView->EndUpdate();
    // The rows are grouped by column, so the groups are opened after each refill to keep the
    // accounts in view.
    FView->FullExpand();
    FLoading = false;
}

void TfrmKrChart::SelectYear(qint32 AYearId)
{
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears[i].Id == AYearId) {
            // Changing the index fires the combo's handler, which sets FYear and loads the chart.
            // If that year is already chosen, Qt sends no signal and nothing is reloaded; an
            // unknown id changes nothing.
            FYearCombo->setCurrentIndex(i);
            return;
        }
}

// Index into FAccounts of the focused account, or -1 without one. It goes by id, because grid rows
// and FAccounts differ in number when the issues filter is on.
int TfrmKrChart::SelectedAccount() const
{
    if (FocusedGridRow(FView) < 0)
        return -1;
    return TKrAccountArrayHelper::IndexOfId(FAccounts, FocusedGridInt(FView, kccId));
}

bool TfrmKrChart::FocusAccount(const QString& ANumber)
{
    const int i = TKrAccountArrayHelper::IndexOfNumber(FAccounts, ANumber);
    // True needs both: the number in the chart and its row found in the grid.
    const bool found = i >= 0 && LocateGridRow(FView, FAccounts[i].Id, kccId);
    UpdateButtons();
    return found;
}

// Counts the rows shown, so with the issues filter on it can be lower than the number of accounts.
int TfrmKrChart::RowCount() const { return GridRowCount(FView); }

void TfrmKrChart::UpdateButtons()
{
    const bool selected = SelectedAccount() >= 0;
    const bool add = FCanChange && FAccess.CanAddAccounts();
    FAddButton->setEnabled(add);
    FAddAnalyticButton->setEnabled(add && selected);
    // Editing stays open for a closed year or a user without rights, since the editor then gets no
    // permission to change.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FCanChange && FAccess.CanDeleteAccounts() && selected);
    FCheckButton->setEnabled(FYear.Id != 0);
    // A template is for an empty chart alone; ApplyTemplate tests the same conditions.
    FTemplateButton->setEnabled(add && FAccounts.isEmpty());
    FPrintButton->setEnabled(FAccess.CanPrintAccounts() && !FAccounts.isEmpty());
}

// Shared end of both ways of adding. A saved account gets the focus; after a cancel it goes to
// AFallbackId, where 0 keeps the current row and AddAnalytic passes the parent.
bool TfrmKrChart::RunAccountEditor(TKrAccount& AAccount, qint32 AFallbackId)
{
    // A save counts when the editor agrees and the account has received an id, which LoadData
    // needs to find the new row.
    const bool saved = FAccountEditor(AAccount) && AAccount.Id != 0;
    LoadData(saved ? AAccount.Id : AFallbackId);
    if (saved)
        SetStatus(QStringLiteral("Zapisano konto ") + AAccount.Number + u'.');
    return saved;
}

bool TfrmKrChart::AddAccount()
{
    if (!FCanChange || !FAccess.CanAddAccounts())
        return false;
    TKrAccount a;
    InitKrAccount(a, FCompany.Id, FYear.Id);
    // The new account starts with the ids of the company and of the chosen year, which tie it to
    // the chart on show.
    return RunAccountEditor(a, 0);
}

bool TfrmKrChart::AddAnalytic()
{
    const int i = SelectedAccount();
    if (!FCanChange || !FAccess.CanAddAccounts() || i < 0)
        return false;
    const TKrAccount parent = FAccounts[i];
    // The user types the segment after the proposed "<parent>-".
    TKrAccount a;
    InitKrAnalyticAccount(a, parent, QString());
    return RunAccountEditor(a, parent.Id);
}

bool TfrmKrChart::EditAccount()
{
    const int i = SelectedAccount();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz konto na liście."), true);
        return false;
    }
    TKrAccount a = FAccounts[i];
    // The editor gets the account by reference and may alter it, so the id is kept aside for the
    // return to the same row.
    const qint32 id = a.Id;
    const bool saved = FAccountEditor(a);
    // The chart is read again after a cancel as well, so the notes and the summary match what is
    // stored now.
    LoadData(id);
    return saved;
}

bool TfrmKrChart::DeleteAccount()
{
    const int i = SelectedAccount();
    if (!FCanChange || !FAccess.CanDeleteAccounts() || i < 0)
        return false;
    // A copy is needed: LoadData replaces FAccounts, and the number is used in the message after
    // that.
    const TKrAccount a = FAccounts[i];
    if (!FConfirm(Format(QStringLiteral("Usunąć konto %s?"), a.DisplayName())))
        return false;
    try {
        FRepository->DeleteAccount(a.Id);
    } catch (const EKrError& e) {
        // No reload on this path, as it would overwrite the message with the standard status text.
        SetStatus(e.Message(), true);
        return false;
    }
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto konto ") + a.Number + u'.');
    return true;
}

// Returns false when there are marker errors, and true when there are none, even if milder remarks
// remain; those are just counted in the message.
bool TfrmKrChart::CheckMarkers()
{
    // The check runs on freshly read accounts, since LoadData works out FIssues as well.
    LoadData(0);
    const int errors = TKrMarkerIssueArrayHelper{FIssues}.ErrorCount();
    const TKrAccounts leaves = LeafAccountsWithoutMarker(FAccounts);
    if (errors > 0) {
        QString text = Format(QStringLiteral("Błędy znaczników: %d - utworzenie JPK_KR_PD zablokowane."), errors);
        if (!leaves.isEmpty()) {
            QStringList numbers;
            // The message names at most five accounts. With 5 all are listed; with 8 it reads "8"
            // and gives the first five followed by ", ...".
            for (int i = 0; i < leaves.size() && i < 5; ++i)
                numbers << leaves[i].Number;
            text += Format(QStringLiteral(" Konta bez znacznika S_12_1: %d (%s%s)."), static_cast<int>(leaves.size()),
                           numbers.join(QStringLiteral(", ")), leaves.size() >= 6 ? QStringLiteral(", ...") : QString());
        }
        SetStatus(text, true);
        return false;
    }
    if (!FIssues.isEmpty())
        SetStatus(Format(QStringLiteral("Znaczniki bez błędów, uwagi: %d (kolumna „Uwagi”)."), static_cast<int>(FIssues.size())));
    else
        SetStatus(QStringLiteral("Znaczniki JPK_KR_PD w porządku - każde konto najniższego poziomu ma znacznik S_12_1."));
    return true;
}

bool TfrmKrChart::ApplyTemplate()
{
    // An unset chooser result changes nothing: rights, an open year and an empty chart are tested
    // first, then the user decides.
    if (!FCanChange || !FAccess.CanAddAccounts() || !FAccounts.isEmpty())
        return false;
    // The template suited to the year is the proposal; the chooser may replace it through the
    // reference.
    TKrChartTemplateKind kind = KrChartTemplateForYear(FYear);
    if (!FTemplateChooser(kind))
        return false;
    int created = 0;
    try {
        created = TKrChartTemplates::Apply(FRepository, FYear.Id, kind, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadData(0);
    SetStatus(Format(QStringLiteral("Utworzono plan kont według wzorca „%s”: %d kont."), KrChartTemplateKindCaption(kind),
                     created));
    return true;
}

bool TfrmKrChart::Print()
{
    // An empty print function would throw when called, so it is tested with the right and the
    // accounts.
    if (!FAccess.CanPrintAccounts() || FAccounts.isEmpty() || !FPrintProc)
        return false;
    // The document is built from FAccounts, so the printout holds the whole chart even when the
    // grid shows just the accounts with notes.
    FPrintProc(ChartDocument(FCompany, FYear, FAccounts));
    return true;
}

// Builds the printout from its arguments alone, without the window's state. The nine columns set
// the shape: the group headings, the account rows and the total each pass nine cells, so a new
// column needs a cell in all three.
TPrintDocument TfrmKrChart::ChartDocument(const TCompany& ACompany, const TKrYear& AYear, const TKrAccounts& AAccounts)
{
    TPrintDocument d = TPrintDocument::Make(
        QStringLiteral("Zakładowy plan kont"),
        Format(QStringLiteral("%s (NIP %s) - rok obrotowy %s (%s - %s)"), ACompany.ShortName, ACompany.NipText(),
               AYear.DisplayName(), PrintDate(AYear.DateFrom), PrintDate(AYear.DateTo)),
        true);
    d.Footer = QStringLiteral("Plan kont - dokumentacja zasad rachunkowości (art. 10 ustawy o rachunkowości)");
    TPrintSection s = TPrintSection::Make(QStringLiteral("Wykaz kont"));
    s.AddPair(QStringLiteral("Typ jednostki"), KrUnitTypeCaption(AYear.UnitType));
    s.AddPair(QStringLiteral("Rachunek zysków i strat"), KrIncomeVariantCaption(AYear.IncomeVariant));
    s.AddPair(QStringLiteral("Ewidencja kosztów"), KrCostVariantCaption(AYear.CostVariant));
    s.AddColumn(QStringLiteral("Numer"), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Nazwa"), 34, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 14, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rozr."), 5, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Słownik"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("S_12_1"), 11, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("S_12_2"), 8, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("S_12_3"), 7, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Kategoria podatkowa"), 16, TPrintAlign::paLeft);
    int previousGroup = 0;
    for (int i = 0; i < AAccounts.size(); ++i) {
        const TKrAccount& a = AAccounts[i];
        const int group = AccountGroup(a.Number);
        // A heading comes before the first account and wherever the group differs from the
        // previous row's, so the accounts must arrive ordered by group, or a heading repeats. The
        // i == 0 test is needed because previousGroup starts at 0, which can be a real group.
        if (i == 0 || group != previousGroup)
            s.AddRow({QString(), QStringLiteral("Zespół ") + GroupCaption(group), QString(), QString(), QString(), QString(),
                      QString(), QString(), QString()},
                     true);
        previousGroup = group;
        // An account without a stored level gets one worked out from its number.
        const int level = a.Level > 0 ? a.Level : AccountLevel(a.Number);
        // Two spaces of indent for each level below the first: level 1 gives 0, level 3 gives 4.
        // The max keeps the count from going negative at level 0.
        s.AddRow({a.Number, QString(std::max(0, level * 2 - 2), u' ') + a.Name, KrAccountKindCaption(a.Kind),
                  a.Settlement ? QStringLiteral("tak") : QString(),
                  a.Dictionary == kdkNone ? QString() : KrDictionaryKindCaption(a.Dictionary), a.MarkerS12_1, a.MarkerS12_2,
                  a.MarkerS12_3, a.TaxCategory == ktcNone ? QString() : KrTaxCategoryCaption(a.TaxCategory)});
    }
    s.AddTotal({QString(), Format(QStringLiteral("Kont: %d"), static_cast<int>(AAccounts.size())), QString(), QString(),
                QString(), QString(), QString(), QString(), QString()});
    s.Notes = QStringLiteral(
        "Znaczniki S_12_1 i S_12_2 - pozycje bilansu i rachunku zysków i strat, S_12_3 - podatek dochodowy, według "
        "struktury JPK_KR_PD(1) Ministerstwa Finansów. Konta analityczne tworzone automatycznie z kartotek (słownik) mają "
        "numer <konto nadrzędne>-<kod obiektu>.");
    AddPrintSection(d, s);
    return d;
}

TfrmKrChartTemplate::TfrmKrChartTemplate(QWidget* AOwner, const TCompany& ACompany, const TKrYear& AYear)
    : TAppCodeForm(AOwner, QStringLiteral("Wzorcowy plan kont"),
                   Format(QStringLiteral("%s (NIP %s), rok obrotowy %s"), ACompany.ShortName, ACompany.NipText(),
                          AYear.DisplayName()))
{
    resize(600, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wzorzec"));
    FTemplate = AddCombo(group, QStringLiteral("Plan kont:"), KrChartTemplateKindCaptions());
    FInfo = AddLabel(group, QString(), true);
    FPreview = AddLabel(Body(),
                        QStringLiteral("Plan kont można potem zmieniać: dodawać analitykę, zmieniać nazwy i znaczniki. "
                                       "Konta 010 i 070 dostają znaczniki JPK_KR_PD grupy „inne środki trwałe” - zmień je "
                                       "według grup środków trwałych albo utwórz ich analitykę."),
                        true);
    QPushButton* create = AddFooterButton(QStringLiteral("Utwórz plan kont"), TAppIcon::aiOk, nullptr, mrOk);
    create->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    // Chosen before the handler is connected, so the description is filled by the direct
    // UpdateInfo call at the end.
    FTemplate->setCurrentIndex(static_cast<int>(KrChartTemplateForYear(AYear)));
    connect(FTemplate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { UpdateInfo(); });
    UpdateInfo();
}

bool TfrmKrChartTemplate::Execute(const TCompany& ACompany, const TKrYear& AYear, TKrChartTemplateKind& AKind)
{
    EnsureAppTheme();
    TfrmKrChartTemplate form(nullptr, ACompany, AYear);
    // The caller's proposal replaces the constructor's default; if the index changes, the handler
    // refreshes the description.
    form.FTemplate->setCurrentIndex(static_cast<int>(AKind));
    if (form.exec() != mrOk)
        return false;
    // Written on OK alone, so a cancelled dialog leaves the caller's kind as it was.
    AKind = form.Kind();
    return true;
}

// The list index is the enum value, so the captions must keep the order of TKrChartTemplateKind.
// With nothing chosen the result is kctTradeServices, which gives the callers a valid kind in
// every case.
TKrChartTemplateKind TfrmKrChartTemplate::Kind() const
{
    const int index = FTemplate->currentIndex();
    return index >= 0 ? static_cast<TKrChartTemplateKind>(index) : kctTradeServices;
}

void TfrmKrChartTemplate::UpdateInfo()
{
    const TKrChartTemplateKind kind = Kind();
    // The number comes from the template's own account list, so it follows any change to the
    // template.
    FInfo->setText(Format(QStringLiteral("%s Kont we wzorcu: %d."), KrChartTemplateKindDescription(kind),
                          static_cast<int>(KrChartTemplateAccounts(kind).size())));
}
