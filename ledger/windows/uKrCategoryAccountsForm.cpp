/*
 * Lists a company's category accounts and runs the actions on them. LoadData is the centre: it
 * reads the items through the kind filter, picks a reference year, looks up each account's name in
 * that year's chart, then refills the grid, the summary and the button states. Add, edit, delete
 * and install change the data through the editor or the scheme repository and then reload. The
 * grid carries the item ids, through which Selected finds the focused item in FItems. FLoading
 * mutes the grid and filter handlers while the code itself changes those controls.
 */
#include "ledger/windows/uKrCategoryAccountsForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/windows/uKrCategoryAccountForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Column indexes of the grid: they must follow the order of the AddGridColumn calls in the
// constructor, from colId = 0 to colDescription = 5. A column added in one place has to be added
// in the other.
enum { colId, colKind, colCode, colAccount, colName, colDescription };

// A ledger or company-register error goes to the status line: false. Other exceptions pass on.
bool RunShowingError(TAppCodeForm* AForm, const std::function<void()>& AAction)
{
    // The callers return right after a false result, before LoadData, so the list stays as it was
    // and the message remains in view.
    try {
        AAction();
    } catch (const EKrError& e) {
        AForm->SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        AForm->SetStatus(e.Message(), true);
        return false;
    }
    return true;
}
} // namespace

TfrmKrCategoryAccounts::TfrmKrCategoryAccounts(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes,
                                               const TCompany& ACompany, const TKrSchemeAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Konta kategorii")), FBooks(ABooks), FSchemes(ASchemes), FCompany(ACompany),
      FAccess(AAccess)
{
    if (!ABooks || !ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno kont kategorii wymaga repozytoriów ksiąg i schematów."));
    SetTitle(QStringLiteral("Konta kategorii"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // The right depends on the item: a stored one (Id other than 0) needs CanEdit, a new one
    // CanAdd. Without it the dialog still opens, as a preview. Editor() and Confirm() let a caller
    // replace both functions.
    FEditor = [this](TKrCategoryAccount& AItem) {
        return TfrmKrCategoryAccount::Execute(FSchemes, AItem, FAccess.UserName,
                                              AItem.Id != 0 ? FAccess.CanEdit() : FAccess.CanAdd());
    };
    // The leading :: is needed, because inside the class the plain name Confirm finds the accessor
    // of FConfirm.
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Konta kategorii"), false, QStringLiteral("Usuń")); };

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    // "Wszystkie" takes index 0, which shifts the kinds by one: list index = kind + 1. The filter
    // code in LoadData, SelectKind and AddCategory relies on this shift.
    QStringList kinds{QStringLiteral("Wszystkie")};
    kinds << KrCategoryKindCaptions();
    FKindFilter = AddCombo(top, QStringLiteral("Rodzaj:"), kinds, 240);
    TLayoutGroup* buttons = top;
    FAddButton = AddButton(buttons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddCategory(); });
    FEditButton = AddButton(buttons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditCategory(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteCategory(); });
    FStandardButton = AddButton(buttons, QStringLiteral("Wzorcowe"), TAppIcon::aiDefault, [this] { InstallStandard(); });
    AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    // The summary and the search on a row of their own, so the summary is never squeezed by the buttons.
    TLayoutGroup* second = AddPanel(Body(), TLayoutDirection::Flow);
    FSummary = AddSummaryLabel(second);
    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Nazwa konta"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 240);
    FSearch = new TAppGridSearch(this, second, {FView}, 200);
    // During a refill the focus can move while rows are half written; LoadData calls UpdateButtons
    // itself at the end.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateButtons();
    };
    BindGridActions(FView, {[this] { EditCategory(); }, [this] { DeleteCategory(); }, nullptr});
    StatusLabel()->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
    resize(960, 560);

    FLoading = true;
    FKindFilter->setCurrentIndex(0);
    connect(FKindFilter, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            LoadData(0);
    });
    FLoading = false;
    LoadData(0);
    if (!FAccess.CanEdit())
        SetStatus(KrCategoryReadOnlyText(), false);
}

TfrmKrCategoryAccounts::~TfrmKrCategoryAccounts() = default;

void TfrmKrCategoryAccounts::Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                                     const TKrSchemeAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrCategoryAccounts form(nullptr, ABooks, ASchemes, ACompany, AAccess);
    form.exec();
}

void TfrmKrCategoryAccounts::LoadData(qint32 ASelectId)
{
    // The focused id must be read before FItems is cleared, since Selected searches FItems for it.
    if (ASelectId == 0) {
        const int i = Selected();
        if (i >= 0)
            ASelectId = FItems.at(i).Id;
    }
    const int filter = FKindFilter->currentIndex();
    FItems.clear();
    // Index 0, or -1 for no choice, keeps every kind; index 2, for example, keeps the items whose
    // kind has the value 1.
    for (const TKrCategoryAccount& a : FSchemes->GetCategoryAccounts(FCompany.Id))
        if (filter <= 0 || static_cast<int>(a.Kind) == filter - 1)
            FItems << a;
    // Both are emptied first, so a company without any year shows no names left from an earlier
    // load.
    FYear = TKrYear();
    FAccounts.clear();
    TKrYear year;
    // The reference year is the one that contains the current time of the books; LastYear is asked
    // just when there is none.
    if (FBooks->FindYearForDate(FCompany.Id, FBooks->CurrentTime(), year) || FBooks->LastYear(FCompany.Id, year)) {
        FYear = year;
        FAccounts = FBooks->GetAccounts(year.Id);
    }
    FLoading = true;
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    int missing = 0;
    for (int r = 0; r < FItems.size(); ++r) {
        const TKrCategoryAccount& a = FItems.at(r);
        const QString name = AccountNameText(a.AccountNumber);
        // The bracket marks the "(brak w planie kont...)" text of AccountNameText, so the two must
        // change together. Without a year the name is empty and nothing is counted.
        if (name.startsWith(u'('))
            ++missing;
        SetGridValue(FView, r, colId, a.Id);
        SetGridValue(FView, r, colKind, KrCategoryKindCaption(a.Kind));
        SetGridValue(FView, r, colCode, a.Code);
        SetGridValue(FView, r, colAccount, a.AccountNumber);
        SetGridValue(FView, r, colName, name);
        SetGridValue(FView, r, colDescription, a.Description);
    }
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, colId);
    FLoading = false;
    const QString tail = FYear.Id != 0
                             ? Format(QStringLiteral(", plan kont roku %s, bez konta w planie: %d"), FYear.DisplayName(), missing)
                             : QStringLiteral(" - firma nie ma roku obrotowego");
    const QString summary = Format(QStringLiteral("Kont kategorii: %d%s."), static_cast<int>(FItems.size()), tail);
    // The tooltip repeats the summary, so the whole text can be read even where the label has too
    // little room.
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

// Gives the account's name in the reference year's chart, a bracketed note when the chart lacks
// the number, or an empty text without a year. A pattern such as 234-{PRACOWNIK} is looked up by
// its base, not by the whole text.
QString TfrmKrCategoryAccounts::AccountNameText(const QString& ANumber) const
{
    if (FYear.Id == 0)
        return {};
    QString number = ANumber;
    QString base, marker;
    if (SplitDictionaryPattern(ANumber, base, marker))
        number = base;
    const int i = TKrAccountArrayHelper::IndexOfNumber(FAccounts, number);
    return i >= 0 ? FAccounts.at(i).Name : Format(QStringLiteral("(brak w planie kont roku %s)"), FYear.DisplayName());
}

// Changes the filter without the reload its handler would start; the caller must call LoadData
// afterwards, so the list is read once.
void TfrmKrCategoryAccounts::SetKindFilter(int AIndex)
{
    FLoading = true;
    FKindFilter->setCurrentIndex(AIndex);
    FLoading = false;
}

void TfrmKrCategoryAccounts::SelectKind(TKrCategoryKind AKind)
{
    SetKindFilter(static_cast<int>(AKind) + 1);
    LoadData(0);
}

void TfrmKrCategoryAccounts::SelectAllKinds()
{
    SetKindFilter(0);
    LoadData(0);
}

int TfrmKrCategoryAccounts::Selected() const
{
    const int row = FocusedGridRow(FView);
    if (row < 0)
        return -1;
    // The lookup goes by the hidden id and not by the row number, so it does not depend on the
    // rows standing in the order of FItems.
    const int id = FocusedGridInt(FView, colId);
    return TKrCategoryAccountArrayHelper::IndexOfId(FItems, id);
}

void TfrmKrCategoryAccounts::UpdateButtons()
{
    const bool selected = Selected() >= 0;
    FAddButton->setEnabled(FAccess.CanAdd());
    FStandardButton->setEnabled(FAccess.CanAdd());
    // Editing needs a selection alone, because without the right the dialog opens as a preview.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FAccess.CanDelete() && selected);
}

bool TfrmKrCategoryAccounts::AddCategory()
{
    if (!FAccess.CanAdd())
        return false;
    const int filter = FKindFilter->currentIndex();
    TKrCategoryAccount item;
    // A new item starts with the kind being filtered, or with purchase cost when all kinds are
    // shown.
    InitKrCategoryAccount(item, FCompany.Id, filter > 0 ? static_cast<TKrCategoryKind>(filter - 1) : kckPurchaseCost);
    const bool saved = FEditor(item) && item.Id != 0;
    // An item saved with another kind would be missing from the filtered list. With filter 2 (kind
    // 1) and a saved kind 3 the filter goes back to all, and LoadData can then focus the new row.
    if (saved && filter > 0 && static_cast<int>(item.Kind) != filter - 1)
        SetKindFilter(0);
    LoadData(item.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano konto kategorii %s: %s."), item.Code, item.AccountNumber), false);
    return saved;
}

bool TfrmKrCategoryAccounts::EditCategory()
{
    const int i = Selected();
    if (i < 0) {
        SetStatus(QStringLiteral("Zaznacz konto kategorii na liście."), true);
        return false;
    }
    TKrCategoryAccount item = FItems.at(i);
    const bool saved = FEditor(item);
    // The list is read again even after a cancelled edit, and the same item is looked for in it.
    LoadData(item.Id);
    return saved;
}

bool TfrmKrCategoryAccounts::DeleteCategory()
{
    const int i = Selected();
    if (!FAccess.CanDelete() || i < 0)
        return false;
    // A copy, not a reference: LoadData clears FItems, while the closing message still needs the
    // code.
    const TKrCategoryAccount item = FItems.at(i);
    if (!FConfirm(Format(QStringLiteral("Usunąć konto kategorii %s (%s)?"), item.Code, KrCategoryKindCaption(item.Kind))))
        return false;
    if (!RunShowingError(this, [&] { FSchemes->DeleteCategoryAccount(item.Id); }))
        return false;
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto konto kategorii ") + item.Code + u'.', false);
    return true;
}

bool TfrmKrCategoryAccounts::InstallStandard()
{
    if (!FAccess.CanAdd())
        return false;
    int added = 0;
    if (!RunShowingError(this, [&] { added = FSchemes->InstallStandardCategoryAccounts(FCompany.Id, FAccess.UserName); }))
        return false;
    LoadData(0);
    // Nothing added is not an error, yet the result is false: true means that at least one account
    // was created.
    SetStatus(added > 0 ? Format(QStringLiteral("Dodano kont kategorii wzorcowych: %d."), added)
                        : QStringLiteral("Wszystkie kategorie wzorcowe mają już konta."),
              false);
    return added > 0;
}
