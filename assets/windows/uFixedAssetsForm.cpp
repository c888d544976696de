/*
 * Shows one company's fixed and intangible assets in a grid, each with a depreciation plan
 * calculated while reading, and runs the actions on them. LoadAssets goes through the base form's
 * Reload to LoadRecords, which builds FAll, narrows it to FVisible by the filter, and fills the
 * rows, totals and summary from that. Row indexes taken by the actions are therefore positions in
 * FVisible, while the register and table printouts take FAll. The actions call replaceable
 * function values; those that can change what the list shows then read it again rather than
 * patching rows.
 */
#include "assets/windows/uFixedAssetsForm.h"

#include "assets/register/uBusinessSuspensionRepository.h"
#include "assets/register/uDeMinimisForm.h"
#include "assets/register/uDeMinimisRepository.h"
#include "assets/windows/uAssetFromPurchase.h"
#include "assets/windows/uBusinessSuspensionsForm.h"
#include "assets/windows/uDepreciationForm.h"
#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/uVatAdjustments91Form.h"
#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/print/uPrintReport.h"
#include "vat/windows/uVatProportionRepository.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>

namespace {

// The values are grid column indexes, so their order must follow the order in which the
// constructor adds the columns. The first column it adds itself is facNumber; a column inserted in
// one place but not the other would put values under the wrong captions.
enum TFixedAssetsColumn { facId, facNumber, facName, facKst, facUseDate, facInitial, facMethod, facAccumulated, facNet, facYear, facState };

const QString FixedAssetsTitle = QString::fromUtf8("Środki trwałe i WNiP");

TGridColumn* AddFixedAssetsAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth)
{
    TGridColumn* c = AddGridAmountColumn(AView, ACaption, AWidth);
    c->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

} // namespace

// The initialisers only store the repository pointer, so the null check can wait for the body,
// before anything dereferences it. A time of day in AToday is cut off, because disposal, reminders
// and the current month are all judged against FToday as a whole day.
TfrmFixedAssets::TfrmFixedAssets(QWidget* AOwner, TFixedAssetRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                                 bool ACanEdit, TDateTime AToday)
    : TAppRecordListForm(AOwner, FixedAssetsTitle, QString()),
      FRepository(ARepository),
      FCompany(ACompany),
      FUser(AUser),
      FCanEdit(ACanEdit),
      FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno środków trwałych wymaga ewidencji środków trwałych."));
    SetTitle(FixedAssetsTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    // Whatever the base form dates through Clock gets the working day of this window, so both
    // agree when AToday is not the system date.
    Clock() = [this] { return FToday; };
    SetDefaultCollaborators();
    resize(1180, 600);

    TLayoutGroup* tools = Tools();
    FAddButton = AddButton(tools, QString::fromUtf8("Dodaj środek trwały"), TAppIcon::aiAdd, [this] { AddAsset(fakTangible); });
    FAddIntangibleButton = AddButton(tools, QStringLiteral("Dodaj WNiP"), TAppIcon::aiAdd, [this] { AddAsset(fakIntangible); });
    // The selected row is looked up when the button is pressed. An index captured here would go
    // stale with the first reload or filter change.
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditAsset(SelectedIndex()); });
    FDeleteButton = AddButton(tools, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    FDisposalButton = AddButton(tools, QStringLiteral("Zbycie / wycofanie..."), TAppIcon::aiEdit, [this] { DisposeAsset(SelectedIndex()); });
    AddButton(tools, QStringLiteral("Odpisy..."), TAppIcon::aiSettings, [this] { EditDepreciation(); });
    AddButton(tools, QString::fromUtf8("Zawieszenie działalności"), TAppIcon::aiSettings, [this] { EditSuspensions(); });
    AddButton(tools, QStringLiteral("Korekty VAT (art. 91)"), TAppIcon::aiSettings, [this] { ShowVatAdjustments(); });
    AddButton(tools, QStringLiteral("Pomoc de minimis"), TAppIcon::aiSettings, [this] { ShowDeMinimis(); });
    // The buttons print the year of the working day; PrintRegister and PrintTable themselves
    // accept another year.
    AddButton(tools, QStringLiteral("Ewidencja"), TAppIcon::aiPrint, [this] { PrintRegister(FixedAssetYearOf(FToday)); });
    AddButton(tools, QStringLiteral("Tabela amortyzacyjna"), TAppIcon::aiPrint, [this] { PrintTable(FixedAssetYearOf(FToday)); });
    AddButton(tools, QStringLiteral("Druk OT"), TAppIcon::aiPrint, [this] { PrintReceipt(); });
    // The entries stand in the order of TFixedAssetFilter, since Filter() and SetFilter() cast
    // between the combo index and the enum. A new filter needs its entry at the same position, and
    // the upper bound in Filter() must follow the last value.
    FFilter = AddCombo(tools, QString::fromUtf8("Pokaż:"),
                       {QString::fromUtf8("W używaniu"), QStringLiteral("Wszystkie"), QStringLiteral("Zbyte i zlikwidowane"),
                        QString::fromUtf8("Wartości niematerialne i prawne")},
                       240);
    // Set before the signal is connected, so the first selection cannot start a load while the
    // grid and the summary label do not exist yet.
    FFilter->setCurrentIndex(0);
    connect(FFilter, &QComboBox::currentIndexChanged, this, [this](int) {
        // SetFilter raises FLoading around its own index change and loads afterwards, so the list
        // is not read twice.
        if (!FLoading)
            LoadAssets(0);
    });

    TGridTableView* view = AddListGrid(380);
    AddGridColumn(view, QStringLiteral("Nr inw."), TGridValueType::String, 100);
    AddGridColumn(view, QString::fromUtf8("Określenie"), TGridValueType::String, 220);
    AddGridColumn(view, QString::fromUtf8("KŚT"), TGridValueType::String, 45);
    AddGridDateColumn(view, QStringLiteral("Przyjęcie"), 85);
    AddFixedAssetsAmountColumn(view, QString::fromUtf8("Wartość pocz."), 105);
    AddGridColumn(view, QStringLiteral("Metoda"), TGridValueType::String, 150);
    AddFixedAssetsAmountColumn(view, QStringLiteral("Umorzenie"), 105);
    AddFixedAssetsAmountColumn(view, QStringLiteral("Netto"), 105);
    AddFixedAssetsAmountColumn(view, QStringLiteral("Odpis w roku"), 100);
    AddGridColumn(view, QStringLiteral("Stan"), TGridValueType::String, 140);
    AddListSummary()->setWordWrap(true);
    FinishList(facName, [this] { EditAsset(SelectedIndex()); });

    // Comes last because loading writes to the grid and the summary label, and UpdateActions
    // dereferences the buttons made above.
    LoadAssets(0);
}

// Points each function value at the real window. The lambdas capture this and read FVatRegister,
// FSaleInvoicing, FEuroRate and FTaxOffice when called, so values the opener sets after
// construction still take effect. They must not outlive the form.
void TfrmFixedAssets::SetDefaultCollaborators()
{
    FAssetEditor = [this](TFixedAsset& AAsset) { return DefaultEditor(AAsset); };
    FDisposalEditor = [this](TFixedAsset& AAsset, QString& AText, bool& AIsError) {
        return TfrmFixedAssetDisposal::Execute(FRepository, AAsset, FCompany, FVatRegister, FSaleInvoicing, AText, AIsError);
    };
    FDepreciationEditor = [this] { TfrmDepreciation::Execute(FRepository, FCompany, FUser, FCanEdit, 0, 0, nullptr); };
    FSuspensionEditor = [this] {
        // The repository is a local passed by address, so the window may use it only until Execute
        // returns. The schema is created first, so that the window finds its table in a database
        // that never had suspensions.
        TBusinessSuspensionRepository periods(&FRepository->Connection());
        periods.CreateSchema();
        return TfrmBusinessSuspensions::Execute(&periods, FCompany, FUser.Login, FCanEdit);
    };
    FVatAdjustmentsViewer = [this] {
        TfrmVatAdjustments91::Execute(FRepository, FVatRegister, FCompany, FCanEdit, [this](int AYear) { return FinalProportion(AYear); });
    };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FDeMinimisViewer = [this] {
        // Opening this window creates the de minimis tables when needed. LoadDeMinimisAids and
        // CancelReturnedAssetAid only test for the table, so merely listing or editing assets does
        // not add it.
        TDeMinimisRepository aids(&FRepository->Connection());
        aids.CreateSchema();
        TfrmDeMinimis::Execute(&aids, FRepository, FCompany, FUser.Login, FCanEdit, FEuroRate, FTaxOffice);
    };
}

// ---- reading -------------------------------------------------------------------------------------------------------

void TfrmFixedAssets::LoadAssets(int ASelectId)
{
    Reload(ASelectId);
}

TFixedAssetFilter TfrmFixedAssets::Filter() const
{
    // A combo without a selection gives -1; that, like an index beyond the last filter, falls back
    // to the assets in use. So does a call made before the combo exists.
    const int index = FFilter ? FFilter->currentIndex() : 0;
    return index < 0 || index > static_cast<int>(ffIntangible) ? ffInUse : static_cast<TFixedAssetFilter>(index);
}

void TfrmFixedAssets::SetFilter(TFixedAssetFilter AFilter)
{
    // The signal is muted and the list loaded directly below. That gives exactly one load, also
    // when AFilter is already selected and the combo would signal nothing.
    FLoading = true;
    FFilter->setCurrentIndex(static_cast<int>(AFilter));
    FLoading = false;
    LoadAssets(0);
}

// Disposal is judged on the working day, not by the mere presence of a disposal date. ffInUse and
// ffDisposed split the cards between them without overlap, while ffIntangible cuts across both and
// keeps disposed intangibles too.
bool TfrmFixedAssets::MatchesFilter(const TFixedAssetPlanned& AItem) const
{
    switch (Filter()) {
    case ffInUse:
        return !AItem.Asset.IsDisposedAt(FToday);
    case ffAll:
        return true;
    case ffDisposed:
        return AItem.Asset.IsDisposedAt(FToday);
    case ffIntangible:
        return AItem.Asset.Kind == fakIntangible;
    }
    return true;
}

// Rebuilds both lists and the whole grid. The id to focus is left unnamed because this step does
// not use it. Plans are recalculated on each load from the card, its changes, the transition date
// and the suspensions, so a change to any of these shows after a reload.
void TfrmFixedAssets::LoadRecords(int)
{
    // Read into locals first: a failing read leaves the list as it was.
    TFixedAssetPlannedList all;
    try {
        const TDateTime transition = FRepository->TransitionDate(FCompany.Id);
        const TBusinessSuspensions suspensions = FRepository->GetSuspensions(FCompany.Id);
        QHash<qint32, TFixedAssetChanges> changesByAsset;
        // One read brings the changes of the whole company, grouped here by card, which spares a
        // query for each asset in the loop below.
        for (const TFixedAssetChange& change : FRepository->GetCompanyChanges(FCompany.Id))
            changesByAsset[change.AssetId].append(change);
        const TFixedAssets assets = FRepository->GetAssets(FCompany.Id);
        all.reserve(assets.size());
        for (const TFixedAsset& asset : assets) {
            // A card without changes is missing from the hash, and value() then gives an empty
            // list, which the plan calculation takes like any other.
            const TFixedAssetChanges changes = changesByAsset.value(asset.Id);
            TDepreciationPlan plan;
            CalculateDepreciationPlan(plan, asset, changes, transition, suspensions);
            all.append(TFixedAssetPlanned::Make(asset, plan, changes));
        }
    } catch (const EFixedAssetError& e) {
        Failed(e);
        return;
    } catch (const ECompanyError& e) {
        Failed(e);
        return;
    }
    // From here nothing is read that could fail the list, so the new cards replace the old.
    // FVisible must be complete before FillRows, because RecordCount() answers with its size.
    FAll = std::move(all);
    FVisible.clear();
    for (const TFixedAssetPlanned& item : FAll)
        if (MatchesFilter(item))
            FVisible.append(item);

    const int year = FixedAssetYearOf(FToday);
    const int month = FixedAssetMonthOf(FToday);
    // The totals grow while the rows are filled, so they cover the cards that pass the filter and
    // not the whole register.
    Currency initialTotal;
    Currency accumulatedTotal;
    Currency yearTotal;
    FillRows([&](int ARow) {
        const TFixedAssetPlanned& item = FVisible.at(ARow);
        const TFixedAsset& a = item.Asset;
        // Accumulated write-offs stop at the current month, whereas YearAmount takes the whole
        // year. In June the year column can therefore already include write-offs planned for July
        // to December.
        const Currency accumulated = item.Plan.AccumulatedAt(year, month);
        const Currency yearAmount = item.YearAmount(year);
        QString state = QString::fromUtf8("W używaniu");
        // Disposal is tested first, so a card both disposed of and fully written off shows its
        // disposal. Full depreciation counts only once the plan's last month has come; a plan that
        // will end later still reads as in use.
        if (a.IsDisposedAt(FToday))
            state = DisposalKindName(a.DisposalKind) + u' ' + DateToText(a.DisposalDate);
        else if (item.Plan.FullyDepreciated && item.Plan.LastMonth != 0 && item.Plan.LastMonth <= FToday)
            state = QString::fromUtf8("Umorzony w pełni");
        TGridTableView* view = View();
        SetGridValue(view, ARow, facNumber, a.InventoryNumber);
        SetGridValue(view, ARow, facName, a.Name);
        SetGridValue(view, ARow, facKst, a.KstSymbol);
        SetGridDate(view, ARow, facUseDate, a.UseDate);
        SetGridValue(view, ARow, facInitial, QVariant::fromValue(a.InitialValue));
        SetGridValue(view, ARow, facMethod, a.MethodText());
        SetGridValue(view, ARow, facAccumulated, QVariant::fromValue(accumulated));
        SetGridValue(view, ARow, facNet, QVariant::fromValue(item.Plan.Base - accumulated));
        SetGridValue(view, ARow, facYear, QVariant::fromValue(yearAmount));
        SetGridValue(view, ARow, facState, state);
        initialTotal += a.InitialValue;
        accumulatedTotal += accumulated;
        yearTotal += yearAmount;
    });

    // Emptiness is asked of FAll, not FVisible: when the filter hides every card, the summary
    // shows a count of 0 instead of calling the register empty.
    QString summary = FAll.isEmpty()
        ? QString::fromUtf8("Ewidencja jest pusta - dodaj środek trwały albo wartość niematerialną i prawną.")
        : Format(QString::fromUtf8("Pozycji: %d. Wartość początkowa %s, umorzenie %s, wartość netto %s; odpisy %d r.: %s."),
                 static_cast<int>(FVisible.size()), MoneyText(initialTotal), MoneyText(accumulatedTotal),
                 MoneyText(initialTotal - accumulatedTotal), year, MoneyText(yearTotal));
    // LoadDeMinimisAids answers its own read errors with an empty list, so trouble with the aid
    // register costs the reminders but not the asset list.
    const TDeMinimisReminders reminders = TDeMinimisRules::Reminders(LoadDeMinimisAids(), FToday);
    if (reminders.Count() > 0)
        summary += QStringLiteral("\r\nPomoc de minimis - do zrobienia: ") + reminders.StatusText()
                   + QString::fromUtf8(" (przycisk „Pomoc de minimis”).");
    SummaryLabel()->setText(summary);
}

QString TfrmFixedAssets::SummaryText() const
{
    return SummaryLabel() ? SummaryLabel()->text() : QString();
}

// Editing needs only a selected row: without the right to edit, the card still opens for viewing.
// Adding needs only the right, while deleting and disposing need both.
void TfrmFixedAssets::UpdateActions()
{
    const bool chosen = SelectedIndex() >= 0;
    FAddButton->setEnabled(FCanEdit);
    FAddIntangibleButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(chosen);
    FDeleteButton->setEnabled(FCanEdit && chosen);
    FDisposalButton->setEnabled(FCanEdit && chosen);
}

// Gives an empty list when the table does not exist or the aid register cannot be read, because
// the callers use the aids as an extra to the list and the card. An empty result therefore does
// not prove that the company has no aid.
TDeMinimisAids TfrmFixedAssets::LoadDeMinimisAids()
{
    TDbConnection& connection = FRepository->Connection();
    if (!TableExists(connection, QStringLiteral("pomoc_de_minimis")))
        return {};
    try {
        TDeMinimisRepository aids(&connection);
        return aids.GetAids(FCompany.Id);
    } catch (const EDeMinimisError&) {
        return {};
    }
}

bool TfrmFixedAssets::PurchaseReturnDocument(const TFixedAsset& AAsset, QString& ADocument, TDateTime& ADate)
{
    // Both outputs are cleared before the first exit, so a caller never sees values left from an
    // earlier card. Read errors also end in False, as though no correction had been found, and no
    // message is shown.
    ADocument.clear();
    ADate = 0;
    if (AAsset.PurchaseInvoiceId == 0)
        return false;
    try {
        TPurchaseRepository purchases(&FRepository->Connection(), FCompany.Id);
        TPurchaseInvoice invoice;
        // The order matters: the schema test short-circuits, so no invoice is looked up in a
        // database without purchase tables.
        if (!purchases.SchemaExists() || !purchases.FindById(AAsset.PurchaseInvoiceId, invoice))
            return false;
        return CorrectionReturnDocument(purchases.GetCorrections(invoice), ADocument, ADate);
    } catch (const EPurchaseError&) {
        return false;
    } catch (const ECompanyError&) {
        return false;
    }
}

// The negative answer for an unknown year must be kept apart from a proportion of 0:
// CalculateVatAdjustments skips the year for the first and corrects the deduction down to nothing
// for the second.
int TfrmFixedAssets::FinalProportion(int AYear)
{
    TVatProportionRepository proportions(&FRepository->Connection());
    return proportions.FinalFor(FCompany.Id, AYear);
}

// ---- the card --------------------------------------------------------------------------------------------------------

bool TfrmFixedAssets::DefaultEditor(TFixedAsset& AAsset)
{
    TFixedAssetReturnDocumentFunc returnDocument = [this](const TFixedAsset& A, QString& ADocument, TDateTime& ADate) {
        return PurchaseReturnDocument(A, ADocument, ADate);
    };
    // Read once before the card opens, so the card works on a snapshot of the aids.
    const TDeMinimisAids aids = LoadDeMinimisAids();
    const TEuroRateFunc euroRate = FEuroRate;
    // Without the right to edit this stays empty, and the setup below then gives the card no
    // disposal editor at all.
    const TFixedAssetDisposalEditorFunc disposal = FCanEdit ? FDisposalEditor : nullptr;
    bool changed = false;
    const bool saved = TfrmFixedAsset::Execute(
        FRepository, AAsset, FCompany, FUser, FCanEdit, [this](int AYear) { return FinalProportion(AYear); },
        [returnDocument, aids, euroRate, disposal](TfrmFixedAsset* AForm) {
            AForm->ReturnDocumentFunc() = returnDocument;
            AForm->SetDeMinimis(aids, euroRate);
            if (disposal)
                AForm->SetDisposalEditor(
                    [disposal](TFixedAsset& A, QString& AText, bool& AIsError) { return disposal(A, AText, AIsError); });
        },
        changed);
    // Kept apart from the result: the card may report a change to the register although it was not
    // itself saved. AddAsset and EditAsset reload on either.
    FEditorChanged = changed;
    return saved;
}

// The flag is reset first because a replaced FAssetEditor need not set it, and a value left from
// the previous card would cause a needless reload. An empty function counts as not saved.
bool TfrmFixedAssets::OpenEditor(TFixedAsset& AAsset)
{
    FEditorChanged = false;
    return FAssetEditor && FAssetEditor(AAsset);
}

bool TfrmFixedAssets::AddAsset(TFixedAssetKind AKind)
{
    if (!FCanEdit)
        return false;
    TFixedAsset asset = NewFixedAsset(FCompany.Id, AKind, FToday);
    // The number is proposed before the card opens, so the user sees it there. If it cannot be
    // read, no card is opened and the error goes through Failed.
    try {
        asset.InventoryNumber = FRepository->NextInventoryNumber(FCompany.Id, AKind, FixedAssetYearOf(FToday));
    } catch (const EFixedAssetError& e) {
        return Failed(e);
    } catch (const ECompanyError& e) {
        return Failed(e);
    }
    const bool saved = OpenEditor(asset);
    // After a save the editor has put the new Id into asset, so the new card gets the focus. After
    // a mere change there is no new card, and 0 keeps the current one.
    if (saved || FEditorChanged)
        LoadAssets(saved ? asset.Id : 0);
    if (saved)
        SetStatus(Format(QStringLiteral("Dodano %s."), asset.Caption()));
    return saved;
}

// The card is edited on a copy. An abandoned edit leaves the list untouched, and the copy is still
// valid for the status text after LoadAssets has replaced FVisible.
bool TfrmFixedAssets::EditAsset(int AIndex)
{
    if (AIndex < 0 || AIndex >= FVisible.size())
        return false;
    // Also without the right: the card then only shows.
    TFixedAsset asset = FVisible.at(AIndex).Asset;
    const bool saved = OpenEditor(asset);
    if (saved || FEditorChanged)
        LoadAssets(asset.Id);
    if (saved)
        SetStatus(Format(QStringLiteral("Zapisano %s."), asset.Caption()) + CancelReturnedAssetAid(asset));
    return saved;
}

// Applies to one case only: an asset returned to the seller whose write-off was one-off de minimis
// aid. The result is added to the "saved" status, so it starts with a space and is empty when
// nothing was cancelled.
QString TfrmFixedAssets::CancelReturnedAssetAid(const TFixedAsset& AAsset)
{
    if (!AAsset.IsDisposed() || AAsset.DisposalKind != dkReturn || AAsset.Method != dmOneOffDeMinimis)
        return {};
    TDbConnection& connection = FRepository->Connection();
    // Without the de minimis register there is no aid to cancel.
    if (!TableExists(connection, QStringLiteral("pomoc_de_minimis")))
        return {};
    try {
        TDeMinimisRepository aids(&connection);
        TDeMinimisAid aid;
        if (!aids.CancelForReturnedAsset(FCompany.Id, AAsset.Id, AAsset.DisposalDate, AAsset.DisposalReason, FUser.Login, aid))
            return {};
        // A blank certificate number ends the message with a full stop; otherwise the user is also
        // told to notify the tax office, quoting that number.
        return QString::fromUtf8(" Pomoc de minimis z odpisu jednorazowego anulowana")
               + (aid.CertificateNo.trimmed().isEmpty()
                      ? QStringLiteral(".")
                      : Format(QString::fromUtf8(" - poinformuj urząd skarbowy (zaświadczenie nr %s)."), aid.CertificateNo));
    } catch (const EDeMinimisError& e) {
        // The card is already saved at this point, so the error becomes part of the status text
        // and does not undo the save.
        return u' ' + e.Message();
    }
}

bool TfrmFixedAssets::DeleteSelected()
{
    // The right to edit is not tested here but in DeleteAsset, which asks no question itself. Code
    // calling DeleteAsset directly must do its own asking.
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    if (!ConfirmFunc()(Format(QString::fromUtf8("Usunąć z ewidencji %s? Środek sprzedany lub zlikwidowany wyksięgowuje się datą zbycia na karcie."),
                              FVisible.at(index).Asset.Caption()),
                       QString::fromUtf8("Środki trwałe"), QString::fromUtf8("Usuń"), false))
        return false;
    return DeleteAsset(index);
}

bool TfrmFixedAssets::DeleteAsset(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FVisible.size())
        return false;
    // A copy, because LoadAssets replaces the list before the caption is needed for the status.
    const TFixedAsset asset = FVisible.at(AIndex).Asset;
    try {
        FRepository->Delete(asset.Id);
    } catch (const EFixedAssetError& e) {
        return Failed(e);
    } catch (const ECompanyError& e) {
        return Failed(e);
    }
    LoadAssets(0);
    SetStatus(Format(QString::fromUtf8("Usunięto %s."), asset.Caption()));
    return true;
}

bool TfrmFixedAssets::DisposeAsset(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FVisible.size())
        return false;
    TFixedAsset asset = FVisible.at(AIndex).Asset;
    // The editor receives the card by reference and may overwrite it, so the Id to focus is kept
    // beforehand. The reload follows even when nothing was saved; only the status depends on the
    // result.
    const qint32 id = asset.Id;
    QString text;
    bool isError = false;
    const bool saved = FDisposalEditor && FDisposalEditor(asset, text, isError);
    LoadAssets(id);
    if (saved)
        SetStatus(text, isError);
    return saved;
}

// ---- the other windows -----------------------------------------------------------------------------------------------

void TfrmFixedAssets::EditDepreciation()
{
    // The function value returns nothing, so there is no telling whether write-offs changed, and
    // the list is read again in either case.
    if (FDepreciationEditor)
        FDepreciationEditor();
    LoadAssets(0);
}

bool TfrmFixedAssets::EditSuspensions()
{
    const bool changed = FSuspensionEditor && FSuspensionEditor();
    if (!changed)
        return false;
    try {
        // The stored plans depend on the suspended months, so they are refreshed before the list
        // is loaded. Differences reported by the refresh turn the status into an error, to draw
        // attention to them.
        const TDepreciationGeneration generation = FRepository->RefreshCompany(FCompany.Id);
        LoadAssets(0);
        SetStatus(QString::fromUtf8("Zmieniono okresy zawieszenia działalności - plany amortyzacji przeliczone. ") + generation.Summary(),
                  !generation.Differences.isEmpty());
    } catch (const EFixedAssetError& e) {
        Failed(e);
    } catch (const ECompanyError& e) {
        Failed(e);
    }
    // True says that the periods were changed. They stay changed even when the refresh above
    // failed, so the failure is shown but does not alter the result.
    return true;
}

// No column shows VAT adjustments, so the list is not read again, unlike after the de minimis
// window, whose reminders stand in the summary.
void TfrmFixedAssets::ShowVatAdjustments()
{
    if (FVatAdjustmentsViewer)
        FVatAdjustmentsViewer();
}

void TfrmFixedAssets::ShowDeMinimis()
{
    if (!FDeMinimisViewer)
        return;
    FDeMinimisViewer();
    LoadAssets(0);
}

// ---- printouts -------------------------------------------------------------------------------------------------------

void TfrmFixedAssets::PrintRegister(int AYear)
{
    // Every card of the company, whatever the filter.
    if (FPrintProc)
        FPrintProc(FixedAssetRegisterDocument(FCompany, FAll, AYear));
}

void TfrmFixedAssets::PrintTable(int AYear)
{
    if (!FPrintProc)
        return;
    // The suspensions are read afresh because LoadRecords does not keep them, while the plans come
    // from the last load. If the read fails, nothing is printed rather than a table without the
    // suspended months.
    TBusinessSuspensions suspensions;
    try {
        suspensions = FRepository->GetSuspensions(FCompany.Id);
    } catch (const EFixedAssetError& e) {
        Failed(e);
        return;
    } catch (const ECompanyError& e) {
        Failed(e);
        return;
    }
    FPrintProc(DepreciationTableDocument(FCompany, FAll, AYear, suspensions));
}

// Takes the card from FVisible, where the selected index belongs; the same index in FAll could be
// another card. True means that a card was selected, even if no print function is set.
bool TfrmFixedAssets::PrintReceipt()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QString::fromUtf8("Zaznacz kartę na liście."), true);
        return false;
    }
    if (FPrintProc)
        FPrintProc(AssetReceiptDocument(FCompany, FVisible.at(index)));
    return true;
}
