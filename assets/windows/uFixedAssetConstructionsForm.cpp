/*
 * Shows one company's assets under construction in a modal window: investments with an edit header
 * on the first tab, movements of the selected one and its transfer to an asset card on the second.
 * Writes share one path: input is copied into a record, the repository call runs inside
 * AssetWriteDone, and on success LoadConstructions reads the data again, restores the selection
 * and the status names the outcome. FCurrent and FItems hold the selected construction and its
 * movements, and the commands act on these rather than on grid cells. FLoading silences the list's
 * focus handler while code fills the widgets.
 */
#include "assets/windows/uFixedAssetConstructionsForm.h"

#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/uAssetWindowWrite.h"
#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString ConstructionsTitle = QString::fromUtf8("Środki trwałe w budowie");

// Column positions in FListView. The constructor adds the columns in exactly this order and
// FillList addresses them by these numbers, so a new column has to be inserted at the same place
// in both.
enum TConstructionColumn { uclId, uclNumber, uclName, uclStart, uclOutlays, uclTransferred, uclWrittenOff, uclBalance, uclState };
// Column positions in FItemsView, tied in the same way to the order of the AddGrid calls for the
// movements and to FillItems.
enum TConstructionItemColumn { uciId, uciDate, uciKind, uciAmount, uciDocument, uciDescription, uciAsset };

// Maps an empty or invalid date to 0, the value that ShowCurrent and Transfer treat as "no date".
TDateTime ConstructionDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// An empty field gives zero and a filled one is rounded to two places, so 1234.567 becomes
// 1234.57. A typed 0 and an empty field are therefore the same to the callers.
Currency ConstructionAmount(const TNumberEdit* AEdit)
{
    return AEdit->Value().isNull() ? Currency() : AEdit->AsCurrency().Round(2);
}

} // namespace

TfrmFixedAssetConstructions::TfrmFixedAssetConstructions(QWidget* AOwner, TFixedAssetRepository* AAssets, const TCompany& ACompany,
                                                         const TUser& AUser, bool ACanEdit)
    : TAppCodeForm(AOwner, ConstructionsTitle), FAssets(AAssets), FCompany(ACompany), FUser(AUser), FCanEdit(ACanEdit)
{
    // Checked before anything is built, because FRepository is created on FAssets and the catalog
    // is read through it a few lines below.
    if (!FAssets)
        throw EArgumentNilException(QString::fromUtf8("Środki trwałe w budowie wymagają ewidencji środków trwałych."));
    SetTitle(ConstructionsTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    FRepository = std::make_unique<TFixedAssetConstructionRepository>(FAssets);
    // The kinds are copied once. Without a catalog FKinds stays empty, which later switches the
    // symbol field from picking to typing.
    if (const TKstCatalog* catalog = FAssets->Catalog())
        FKinds = catalog->Kinds();
    // Both dialogs sit behind function members, so a caller can replace them through AssetEditor()
    // and ConfirmFunc() and run the commands without them opening.
    FAssetEditor = [this](TFixedAsset& AAsset) { TfrmFixedAsset::Execute(FAssets, AAsset, FCompany, FUser, FCanEdit, nullptr, nullptr); };
    FConfirm = [](const QString& AQuestion) { return Confirm(AQuestion, ConstructionsTitle, false, QString::fromUtf8("Usuń")); };
    resize(1060, 560);

    // Keeps ListFocusChanged quiet while the grids and fields are being created, since it would
    // read widgets and a selection that do not exist yet.
    FLoading = true;
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FNewButton = AddButton(top, QStringLiteral("Nowa"), TAppIcon::aiAdd, [this] { NewConstruction(); });
    FSaveButton = AddButton(top, QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { SaveConstruction(); });
    FDeleteButton = AddButton(top, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteConstruction(); });
    FSummary = AddLabel(top, QString(), true);
    // Created before the grids, so each grid is handed over with AddView once it exists.
    FSearch = new TAppGridSearch(this, top, {}, 200);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    // The commands switch tabs by number: 0 is the list with the header and 1 the movements,
    // following the order in which the two groups are added below.
    FTabs = tabs->findChild<QTabWidget*>();

    TLayoutGroup* list = AddGroup(tabs, QStringLiteral("Inwestycje"));
    FListView = AddGrid(list, 120);
    list->SetItemStretch(FListView, 1);
    SetupReadOnlyGrid(FListView);
    // The Id column ties a row to its record: LocateGridRow searches it and FocusedGridInt reads
    // it back, so row order never has to match FConstructions.
    AddGridColumn(FListView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FListView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridColumn(FListView, QStringLiteral("Nazwa"), TGridValueType::String, 240);
    AddGridDateColumn(FListView, QString::fromUtf8("Rozpoczęcie"), 90);
    AddGridAmountColumn(FListView, QString::fromUtf8("Nakłady"), 110);
    AddGridAmountColumn(FListView, QStringLiteral("Przeniesione"), 110);
    AddGridAmountColumn(FListView, QString::fromUtf8("Rozchód"), 110);
    AddGridAmountColumn(FListView, QStringLiteral("Saldo 080"), 110);
    AddGridColumn(FListView, QStringLiteral("Stan"), TGridValueType::String, 170);
    SetGridStretchColumn(FListView, uclName);
    FListView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ListFocusChanged(); };
    FSearch->AddView(FListView);

    TLayoutGroup* header = AddPanel(list, TLayoutDirection::Horizontal);
    FNumber = AddText(header, QStringLiteral("Numer:"), 30, 130);
    FName = AddText(header, QStringLiteral("Nazwa:"), 200, 300);
    FStart = AddDate(header, QString::fromUtf8("Rozpoczęcie:"));
    FNotes = AddText(header, QStringLiteral("Uwagi:"), 500, 240);

    TLayoutGroup* moves = AddGroup(tabs, QStringLiteral("Ruchy"));
    FItemsView = AddGrid(moves, 120);
    moves->SetItemStretch(FItemsView, 1);
    SetupReadOnlyGrid(FItemsView);
    AddGridColumn(FItemsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FItemsView, QStringLiteral("Data"), 90);
    AddGridColumn(FItemsView, QStringLiteral("Rodzaj"), TGridValueType::String, 200);
    AddGridAmountColumn(FItemsView, QString::fromUtf8("Kwota (+ nakład, − rozchód)"), 150);
    AddGridColumn(FItemsView, QStringLiteral("Dokument"), TGridValueType::String, 140);
    AddGridColumn(FItemsView, QStringLiteral("Opis"), TGridValueType::String, 220);
    AddGridColumn(FItemsView, QString::fromUtf8("Środek trwały"), TGridValueType::String, 120);
    SetGridStretchColumn(FItemsView, uciDescription);
    FSearch->AddView(FItemsView);

    TLayoutGroup* item = AddPanel(moves, TLayoutDirection::Horizontal);
    // The positions matter: AddItem reads index 1 as a write-off. A transfer is not offered here
    // because it also needs an asset card and is made only by Transfer().
    FItemKind = AddCombo(item, QStringLiteral("Rodzaj:"), {ConstructionItemKindText(cikOutlay), ConstructionItemKindText(cikWriteOff)}, 160);
    FItemKind->setCurrentIndex(0);
    FItemDate = AddDate(item, QStringLiteral("Data:"));
    FItemAmount = AddNumber(item, QStringLiteral("Kwota:"), 2, 100);
    FItemDocument = AddText(item, QStringLiteral("Dokument:"), 100, 110);
    FItemDescription = AddText(item, QStringLiteral("Opis:"), 500, 150);
    FAddItemButton = AddButton(item, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddItem(); });
    FDeleteItemButton = AddButton(item, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteItem(FocusedItemIndex()); });

    TLayoutGroup* transfer = AddPanel(moves, TLayoutDirection::Horizontal);
    FTransferDate = AddDate(transfer, QStringLiteral("Przeniesienie - data:"));
    FTransferAmount = AddNumber(transfer, QStringLiteral("Kwota (puste - saldo):"), 2, 110);
    QStringList kinds;
    // The entries keep the order of FKinds, since Transfer() uses the combo index directly as an
    // index into that list.
    for (const TKstItem& k : FKinds)
        kinds << k.Text();
    // Without the classification there is no list to pick from: the symbol is typed and checked by the rate list.
    FTransferKst = FKinds.isEmpty() ? AddSearchCombo(transfer, QString::fromUtf8("Symbol KŚT:"), kinds, 300)
                                    : AddCombo(transfer, QString::fromUtf8("Symbol KŚT:"), kinds, 300);
    FTransferKst->setMaxVisibleItems(25);
    // Nothing is preselected, so Transfer() asks for a symbol instead of silently taking the first
    // one in the list.
    FTransferKst->setCurrentIndex(-1);
    FTransferButton = AddButton(transfer, QString::fromUtf8("Przenieś na środek trwały"), TAppIcon::aiOk, [this] { Transfer(); });
    // FKstNotice stays null when there is no notice, so users of KstNoticeLabel() have to test the
    // pointer.
    if (const QString notice = FAssets->CatalogNotice(); !notice.isEmpty()) {
        FKstNotice = AddLabel(Body(), notice, true);
        FKstNotice->setWordWrap(true);
    }

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });
    StatusLabel()->setWordWrap(true);
    // Released before the first load below, so that the user's later focus changes are handled;
    // FillList sets the flag again for its own work.
    FLoading = false;

    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - brak prawa zmian w ewidencji środków trwałych."));
    LoadConstructions(0);
}

TfrmFixedAssetConstructions::~TfrmFixedAssetConstructions() = default;

// Blocks until the window is closed and returns nothing, because each command has already stored
// its own change by then.
void TfrmFixedAssetConstructions::Execute(TFixedAssetRepository* AAssets, const TCompany& ACompany, const TUser& AUser, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmFixedAssetConstructions form(nullptr, AAssets, ACompany, AUser, ACanEdit);
    form.exec();
}

QString TfrmFixedAssetConstructions::SummaryText() const
{
    return FSummary->text();
}

// Reads the list again and decides what is selected afterwards: the requested construction if it
// is still there, otherwise the first one, otherwise a blank new one. With ids 7 and 9 loaded,
// asking for 9 selects 9, while asking for 8 or for 0 selects 7.
void TfrmFixedAssetConstructions::LoadConstructions(int AFocusId)
{
    FConstructions = FRepository->GetConstructions(FCompany.Id);
    int focus = 0;
    if (AFocusId != 0 && IndexOfConstruction(FConstructions, AFocusId) >= 0)
        focus = AFocusId;
    else if (!FConstructions.isEmpty())
        focus = FConstructions.first().Id;
    // FillList moves the grid focus with the handler muted, so the record has to be loaded
    // explicitly. This also refreshes the movements when the same construction stays selected
    // after a write.
    FillList(focus);
    if (focus != 0)
        SelectConstruction(focus);
    else
        NewConstruction();
    // The total covers the whole loaded list and not only the selected row: balances of 1000.00
    // and 250.00 give 1250.00.
    Currency balance;
    for (const TFixedAssetConstruction& c : FConstructions)
        balance += ConstructionBalance(c);
    const QString summary = Format(QString::fromUtf8("Inwestycje: %d, saldo środków trwałych w budowie (080): %s."),
                                   int(FConstructions.size()), MoneyText(balance));
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Rewrites all rows from FConstructions and focuses AFocusId; 0 leaves the focus alone. It does
// not touch FCurrent, which is the caller's job.
void TfrmFixedAssetConstructions::FillList(int AFocusId)
{
    // The earlier value is put back at the end instead of false, so a caller that has already set
    // the flag stays muted after this returns.
    const bool loading = FLoading;
    FLoading = true;
    SetGridRowCount(FListView, static_cast<int>(FConstructions.size()));
    for (int i = 0; i < FConstructions.size(); ++i) {
        const TFixedAssetConstruction& c = FConstructions[i];
        SetGridValue(FListView, i, uclId, c.Id);
        SetGridValue(FListView, i, uclNumber, c.Number);
        SetGridValue(FListView, i, uclName, c.Name);
        SetGridDate(FListView, i, uclStart, c.StartDate);
        SetGridValue(FListView, i, uclOutlays, QVariant::fromValue(c.Outlays));
        SetGridValue(FListView, i, uclTransferred, QVariant::fromValue(c.Transferred));
        SetGridValue(FListView, i, uclWrittenOff, QVariant::fromValue(c.WrittenOff));
        // The balance and the state text are worked out from the record by the shared functions,
        // so they follow the same totals shown in the columns before them.
        SetGridValue(FListView, i, uclBalance, QVariant::fromValue(ConstructionBalance(c)));
        SetGridValue(FListView, i, uclState, ConstructionStateText(c));
    }
    if (AFocusId != 0)
        LocateGridRow(FListView, AFocusId, uclId);
    FLoading = loading;
}

// Follows the user's move in the list. Id 0 is no stored construction, and the id already selected
// is skipped so that regaining focus does not overwrite text being typed in the header.
void TfrmFixedAssetConstructions::ListFocusChanged()
{
    if (FLoading)
        return;
    const int id = FocusedGridInt(FListView, uclId);
    if (id != 0 && id != FCurrent.Id)
        SelectConstruction(id);
}

// Takes the construction from the loaded list but reads its movements from the store. An id that
// is not in the list returns false and leaves the current selection and fields unchanged. FCurrent
// must be set before the last three calls, which all work from it and FItems.
bool TfrmFixedAssetConstructions::SelectConstruction(int AId)
{
    const int index = IndexOfConstruction(FConstructions, AId);
    if (index < 0)
        return false;
    FCurrent = FConstructions[index];
    FItems = FRepository->GetItems(FCurrent.Id);
    ShowCurrent();
    FillItems();
    UpdateControls();
    return true;
}

// Prepares a blank construction in memory with today's date and the next number proposed for this
// year; nothing is stored until SaveConstruction. It also runs for a user without edit rights when
// the list is empty, so the result reports the edit right rather than whether the fields were
// filled.
bool TfrmFixedAssetConstructions::NewConstruction()
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no arguments.
    FCurrent = ::NewConstruction(FCompany.Id, Date());
    FCurrent.Number = FRepository->NextNumber(FCompany.Id, ToQDate(Date()).year());
    FItems.clear();
    ShowCurrent();
    FillItems();
    UpdateControls();
    // The header fields are on the first tab, so a call made from the movements tab would
    // otherwise leave the new record out of sight.
    FTabs->setCurrentIndex(0);
    return FCanEdit;
}

void TfrmFixedAssetConstructions::ShowCurrent()
{
    const bool loading = FLoading;
    FLoading = true;
    FNumber->setText(FCurrent.Number);
    FName->setText(FCurrent.Name);
    // A start date of 0 is shown as an empty field instead of being converted like a real day;
    // ConstructionDay turns the empty field back into 0 on saving.
    FStart->SetDate(FCurrent.StartDate != 0 ? ToQDate(FCurrent.StartDate) : QDate());
    FNotes->setText(FCurrent.Notes);
    FLoading = loading;
}

// Mirrors FItems into the movements grid. The rows carry the movement id, which FocusedItemIndex
// uses to find the way back.
void TfrmFixedAssetConstructions::FillItems()
{
    const bool loading = FLoading;
    FLoading = true;
    SetGridRowCount(FItemsView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TFixedAssetConstructionItem& m = FItems[i];
        SetGridValue(FItemsView, i, uciId, m.Id);
        SetGridDate(FItemsView, i, uciDate, m.Date);
        SetGridValue(FItemsView, i, uciKind, ConstructionItemKindText(m.Kind));
        // The amount is shown with the sign promised in the column caption, plus for an outlay and
        // minus for an outflow, while m.Amount itself is not altered.
        SetGridValue(FItemsView, i, uciAmount, QVariant::fromValue(ConstructionItemSignedAmount(m)));
        SetGridValue(FItemsView, i, uciDocument, m.Document);
        SetGridValue(FItemsView, i, uciDescription, m.Description);
        SetGridValue(FItemsView, i, uciAsset, m.AssetNumber);
    }
    FLoading = loading;
}

// New and Save need only the edit right, because they also serve a construction that is not stored
// yet. Everything else needs a stored one too: after "Nowa" the delete button and the movement and
// transfer fields are disabled until the save gives FCurrent an id.
void TfrmFixedAssetConstructions::UpdateControls()
{
    SetControlEnabled(FNewButton, FCanEdit);
    SetControlEnabled(FSaveButton, FCanEdit);
    SetControlEnabled(FDeleteButton, CanChangeCurrent());
    // The casts give the braced list a single element type, without which the loop over different
    // widget classes does not compile.
    for (QWidget* w : {static_cast<QWidget*>(FItemKind), static_cast<QWidget*>(FItemDate), static_cast<QWidget*>(FItemAmount),
                       static_cast<QWidget*>(FItemDocument), static_cast<QWidget*>(FItemDescription), static_cast<QWidget*>(FAddItemButton),
                       static_cast<QWidget*>(FDeleteItemButton), static_cast<QWidget*>(FTransferDate),
                       static_cast<QWidget*>(FTransferAmount), static_cast<QWidget*>(FTransferKst), static_cast<QWidget*>(FTransferButton)})
        SetControlEnabled(w, CanChangeCurrent());
}

// Goes from the focused row to its id and then to the position in FItems, because a sorted or
// filtered grid need not show the movements in list order.
int TfrmFixedAssetConstructions::FocusedItemIndex() const
{
    if (FocusedGridRow(FItemsView) < 0)
        return -1;
    return IndexOfConstructionItem(FItems, FocusedGridInt(FItemsView, uciId));
}

bool TfrmFixedAssetConstructions::SaveConstruction()
{
    if (!FCanEdit)
        return false;
    // The fields go into a copy, so a refused save leaves FCurrent as it was and the typed text in
    // place for correction.
    TFixedAssetConstruction c = FCurrent;
    c.CompanyId = FCompany.Id;
    c.Number = FNumber->text();
    c.Name = FName->text();
    c.Notes = FNotes->text();
    c.StartDate = ConstructionDay(FStart);
    // The lambda captures c by reference, so whatever the repository writes into the record is
    // visible below, where c.Id picks the row to focus and c names the saved construction.
    if (!AssetWriteDone(*this, [&] { FRepository->SaveConstruction(c, FUser.Login); }))
        return false;
    LoadConstructions(c.Id);
    SetStatus(QStringLiteral("Zapisano: ") + ConstructionDisplayText(c) + u'.');
    return true;
}

bool TfrmFixedAssetConstructions::DeleteConstruction()
{
    if (!CanChangeCurrent())
        return false;
    // A copy is needed because LoadConstructions replaces FCurrent before the status names what
    // was deleted.
    const TFixedAssetConstruction c = FCurrent;
    // An unset confirm function counts as a refusal, so nothing is deleted without an answer.
    if (!FConfirm || !FConfirm(Format(QString::fromUtf8("Usunąć %s z nakładami?"), ConstructionDisplayText(c))))
        return false;
    if (!AssetWriteDone(*this, [&] { FRepository->DeleteConstruction(c.Id); }))
        return false;
    LoadConstructions(0);
    SetStatus(QString::fromUtf8("Usunięto: ") + ConstructionDisplayText(c) + u'.');
    return true;
}

// Books an outlay or a write-off typed in the movement fields. It needs a stored construction,
// since the movement refers to it by id; the status tells the user to save first.
bool TfrmFixedAssetConstructions::AddItem()
{
    if (!CanChangeCurrent()) {
        SetStatus(QString::fromUtf8("Najpierw zapisz środek trwały w budowie."), true);
        return false;
    }
    TFixedAssetConstructionItem m;
    m.ConstructionId = FCurrent.Id;
    // Only index 1 means a write-off; any other index, including -1 for no choice, is an outlay.
    m.Kind = FItemKind->currentIndex() == 1 ? cikWriteOff : cikOutlay;
    m.Date = ConstructionDay(FItemDate);
    m.Amount = ConstructionAmount(FItemAmount);
    m.Document = FItemDocument->text();
    m.Description = FItemDescription->text();
    if (!AssetWriteDone(*this, [&] { FRepository->AddItem(m, FUser.Login); }))
        return false;
    // The whole list is reloaded and not just the movements, because the new amount also changes
    // the totals, the state and the summary.
    LoadConstructions(FCurrent.Id);
    FTabs->setCurrentIndex(1);
    SetStatus(QStringLiteral("Zapisano: ") + ConstructionItemText(m) + u'.');
    return true;
}

bool TfrmFixedAssetConstructions::DeleteItem(int AIndex)
{
    // The range check also covers -1 from FocusedItemIndex when no row is focused, and an unsaved
    // construction, whose FItems is empty.
    if (!FCanEdit || AIndex < 0 || AIndex >= FItems.size())
        return false;
    const TFixedAssetConstructionItem m = FItems[AIndex];
    // Only a transfer asks first, because its asset card goes with it, as the question says. Other
    // movements are deleted at once.
    if (m.Kind == cikTransfer
        && (!FConfirm || !FConfirm(Format(QString::fromUtf8("Usunąć przeniesienie razem z kartą %s?"), m.AssetNumber))))
        return false;
    if (!AssetWriteDone(*this, [&] { FRepository->DeleteItem(m.Id); }))
        return false;
    LoadConstructions(FCurrent.Id);
    FTabs->setCurrentIndex(1);
    SetStatus(QString::fromUtf8("Usunięto: ") + ConstructionItemText(m) + u'.');
    return true;
}

// Turns outlays into a new tangible asset card. The date and the symbol are checked first, then
// the card is prepared and booked in one guarded step, the window is reloaded, and the card editor
// opens last.
bool TfrmFixedAssetConstructions::Transfer()
{
    if (!CanChangeCurrent())
        return false;
    const TDateTime day = ConstructionDay(FTransferDate);
    if (day == 0) {
        SetStatus(QString::fromUtf8("Podaj datę przeniesienia (przyjęcia środka trwałego do używania)."), true);
        return false;
    }
    const int kind = FTransferKst->currentIndex();
    // Three cases: a picked row gives the symbol of its kind; with no classification the first
    // word of the typed text is taken, so " 491 Laptop" gives "491"; with a list but no valid pick
    // the symbol stays empty and is refused below.
    const QString symbol = kind >= 0 && kind < FKinds.size() ? FKinds[kind].Symbol
                           : FKinds.isEmpty()                ? FTransferKst->currentText().trimmed().section(u' ', 0, 0)
                                                             : QString();
    if (symbol.isEmpty()) {
        SetStatus(QString::fromUtf8("Wybierz symbol KŚT środka trwałego."), true);
        return false;
    }
    if (const TKstCatalog* catalog = FAssets->Catalog()) {
        if (const QString wrong = catalog->SymbolError(symbol); !wrong.isEmpty()) {
            SetStatus(wrong, true);
            return false;
        }
    }
    // Declared outside the lambda because the status and the editor need both after the write.
    TFixedAsset card;
    TFixedAssetConstructionItem moved;
    // Numbering and rate lookup run inside the guarded step as well, so an error there is reported
    // like a failed write. The inventory number is drawn for the year of the transfer day: a day
    // in March 2024 uses the 2024 numbering.
    if (!AssetWriteDone(*this, [&] {
        card = NewFixedAsset(FCompany.Id, fakTangible, day);
        card.InventoryNumber = FAssets->NextInventoryNumber(FCompany.Id, fakTangible, ToQDate(day).year());
        card.Name = FCurrent.Name;
        card.KstSymbol = symbol;
        TKstRate rate;
        const TKstCatalog* catalog = FAssets->Catalog();
        // A symbol that is not depreciable gets no depreciation method. Otherwise the catalog's
        // default rate is proposed, and without one the rate stays as NewFixedAsset set it.
        if (!KstNotDepreciableText(symbol).isEmpty())
            card.Method = dmNone;
        else if (catalog && catalog->DefaultRate(symbol, rate))
            card.Rate = rate.Rate;
        // An empty amount arrives as zero, which the field's caption describes as the whole
        // balance. The status therefore shows moved.Amount from the booked movement and not the
        // input.
        moved = FRepository->TransferToAsset(FCurrent.Id, day, ConstructionAmount(FTransferAmount), card, FUser.Login);
    }))
        return false;
    LoadConstructions(FCurrent.Id);
    FTabs->setCurrentIndex(1);
    SetStatus(Format(QString::fromUtf8("Przeniesiono %s na środek trwały %s - uzupełnij kartę."), MoneyText(moved.Amount), card.InventoryNumber));
    // Runs after the booking and the reload, so closing the editor without completing the card
    // does not take the transfer back. An unset editor just skips this step.
    if (FAssetEditor)
        FAssetEditor(card);
    return true;
}
