/*
 * Shows one warehouse document with its header and lines, and lets the user change whatever its
 * kind, source and rights allow. The constructor works on a copy, FDocument, and derives FCanEdit
 * for the header and FCanEditLines for the lines; the buttons and actions consult these. Header
 * changes wait in the controls until Save validates and stores them, while line and batch actions
 * go to the repository at once and are followed by LoadLines, which rereads the lines. Lines need
 * a stored document, so adding and scanning pass through EnsureSaved first. FWasSaved collects the
 * success of any of these changes and decides what Execute returns.
 */
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockLineBatchForm.h"

#include "stock/uStockPrints.h"
#include "stock/windows/uStockLineForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes in the order the constructor adds the columns. The hidden sdcId holds the line
// Id, by which the focused row is matched to FDocument.Lines.
enum { sdcId, sdcPosition, sdcCode, sdcName, sdcIncome, sdcOutcome, sdcUnit, sdcPrice, sdcValue, sdcRole, sdcWarehouse, sdcBatch, sdcExpiry };

const QString StockDocumentLockedText = QStringLiteral("Tylko podgląd - zmiany dokumentu są zablokowane.");

bool IsCountSource(TStockSource ASource)
{
    return ASource == TStockSource::ssStockCount || ASource == TStockSource::ssInventory;
}

// The source is tested before the kind, because counts and retail issues need their own caption
// whatever kind of document they produced.
QString SourceNumberCaption(const TStockDocument& ADocument)
{
    if (ADocument.Source == TStockSource::ssStockCount)
        return QStringLiteral("Spis z natury:");
    if (ADocument.Source == TStockSource::ssInventory)
        return QStringLiteral("Inwentaryzacja:");
    if (ADocument.IsRetailIssue())
        return StockSourceName(ADocument.Source) + QStringLiteral(":");
    return ADocument.Kind == TStockDocumentKind::sdkSale ? QStringLiteral("Faktura:") : QStringLiteral("Faktura dostawcy:");
}

QStringList WarehouseCaptions(const TWarehouses& AWarehouses)
{
    QStringList r;
    for (const TWarehouse& w : AWarehouses)
        r << w.Caption();
    return r;
}

QStringList PartyCaptions(const TStockParties& AParties)
{
    QStringList r;
    for (const TStockParty& p : AParties)
        r << p.Caption();
    return r;
}

// Runs in the initializer of FCompany, so a null repository raises the exception before the
// constructor body calls anything on it.
TCompany RequireDocumentRepository(TProductRepository* ARepository, const TCompany& ACompany)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno dokumentu magazynowego wymaga repozytorium kartoteki."));
    return ACompany;
}

} // namespace

TfrmStockDocument::TfrmStockDocument(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany,
                                     const TStockDocument& ADocument, const TProductAccess& AAccess, const TStockParties& AParties)
    : TAppCodeForm(AOwner, QString()), FRepository(ARepository), FCompany(RequireDocumentRepository(ARepository, ACompany)),
      FDocument(ADocument), FAccess(AAccess)
{
    const TStockDocument& d = FDocument;
    // An Id of 0 means the document has not been stored yet; this picks the add right or the edit
    // right below.
    const bool saved = d.Id != 0;
    const bool transfer = d.Kind == TStockDocumentKind::sdkTransfer;
    // 1-2.
    FCanEdit = !d.IsSourceLocked() && !d.IsInvoicedIssue() && (saved ? FAccess.CanEditStock() : FAccess.CanAddStock());
    // Line editing is narrower than header editing: the kind must take manual lines, and a
    // purchase receipt keeps its lines fixed even when its header may be changed.
    FCanEditLines = FCanEdit && HasManualLines(d.Kind) && !d.IsPurchaseReceipt();
    // 3. The main warehouse has no row; inactive warehouses stay only where the document uses them.
    FShowWarehouses = transfer || d.WarehouseId != 0 || FRepository->UsesWarehouses(FCompany.Id);
    // The main warehouse is put first by hand, so position 0 exists even when the repository
    // returns no warehouses.
    FWarehouseChoices = {MainWarehouse(FCompany.Id)};
    for (const TWarehouse& w : FRepository->GetWarehouses(FCompany.Id, true))
        if (w.Active || w.Id == d.WarehouseId || w.Id == d.TargetWarehouseId)
            FWarehouseChoices.append(w);
    // 4.
    FPartyChoices = AParties;
    // A recipient absent from the given list is added, so that opening and saving the document
    // does not lose it. One with Id 0 counts as absent. With an empty list nothing is added, and
    // the plain text field is used instead of the combo.
    if (!d.Party.Name.isEmpty() && !FPartyChoices.isEmpty()) {
        const bool listed = d.Party.Id != 0 && std::any_of(FPartyChoices.begin(), FPartyChoices.end(),
                                                           [&](const TStockParty& p) { return p.Id == d.Party.Id; });
        if (!listed)
            FPartyChoices.append(d.Party);
    }

    resize(940, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dokument"));
    TLayoutGroup* row1 = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row1, QStringLiteral("Data:"));
    FSourceNumber = AddText(row1, SourceNumberCaption(d), 256, 200);
    FDescription = AddText(row1, QStringLiteral("Opis:"), 500);
    TLayoutGroup* row2 = AddPanel(group, TLayoutDirection::Horizontal);
    const QStringList warehouses = WarehouseCaptions(FWarehouseChoices);
    FWarehouse = AddCombo(row2, transfer ? QStringLiteral("Z magazynu:") : QStringLiteral("Magazyn:"), warehouses, 300);
    FTarget = AddCombo(row2, QStringLiteral("Do magazynu:"), warehouses, 300);
    TLayoutGroup* row3 = AddPanel(group, TLayoutDirection::Horizontal);
    FPartyCombo = AddCombo(row3, QStringLiteral("Odbiorca:"), PartyCaptions(FPartyChoices), 420);
    FPartyName = AddText(row3, QStringLiteral("Odbiorca:"), 512, 420);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setWordWrap(true);

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLine(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLine(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLine(); });
    FBatchButton = AddButton(tools, QStringLiteral("Partia..."), TAppIcon::aiEdit, [this] { EditBatch(); });
    FBatchButton->setToolTip(QStringLiteral("Przyjęcie - numer partii i data ważności; wydanie - partia, z której schodzi towar (bez wskazania "
                                            "- najkrótsza data ważności, potem najstarsza partia)"));
    FScan = AddText(tools, QStringLiteral("Kod (czytnik):"), 50, 180);
    FScan->setToolTip(QStringLiteral("Zeskanuj kod kreskowy (GTIN towaru albo opakowania) albo wpisz kod towaru i Enter - ilość pozycji "
                                     "rośnie o 1 sztukę albo opakowanie"));

    FView = AddGrid(Body(), 260);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdLines"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Lp."), TGridValueType::Integer, 40);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    for (const QString& caption : {QStringLiteral("Przychód"), QStringLiteral("Rozchód")})
        SetColumnDisplayFormat(AddGridColumn(FView, caption, TGridValueType::Currency, 80), QStringLiteral(",0.####"));
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Cena"), TGridValueType::Currency, 90), QStringLiteral(",0.00##"));
    AddGridAmountColumn(FView, QStringLiteral("Wartość"), 90);
    AddGridColumn(FView, QStringLiteral("Zestaw / rola"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Magazyn"), TGridValueType::String, 160, !FShowWarehouses);
    AddGridColumn(FView, QStringLiteral("Partia"), TGridValueType::String, 140);
    AddGridDateColumn(FView, QStringLiteral("Ważna do"), 85);
    SetGridStretchColumn(FView, sdcName);
    FSummary = AddLabel(Body(), QString(), true);

    AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintDocument(); });
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    // The lambda reads FCanEditLines when it is called, so the editor follows the rights
    // recalculated by Save and not those at construction.
    LineEditor = [this](const TStockDocument& ADocument, TStockLine& ALine) {
        return TfrmStockLine::Execute(FRepository, FCompany, ADocument, ALine, FCanEditLines, FAccess.UserName);
    };
    Confirm = StockConfirm(QStringLiteral("Pozycje dokumentu"), false, QStringLiteral("Usuń"));
    ConfirmSave = StockConfirm(QStringLiteral("Zapis dokumentu"), true, QStringLiteral("Zapisz"));
    BatchEditor = [this](const TStockDocument& ADocument, const TStockLine& ALine) {
        return TfrmStockLineBatch::Execute(FRepository, FCompany, ADocument, ALine, FAccess.UserName);
    };
    PrintProc = [](const TPrintDocument& APrint) { TPrintReport::ShowDocument(APrint); };

    // 3 (the choices shown).
    const int at = IndexOfWarehouse(FWarehouseChoices, d.WarehouseId);
    // A warehouse missing from the choices falls back to the main one at position 0. The target
    // below has no such fallback and stays unselected when it is not found.
    FWarehouse->setCurrentIndex(at >= 0 ? at : 0);
    FTarget->setCurrentIndex(transfer ? IndexOfWarehouse(FWarehouseChoices, d.TargetWarehouseId) : -1);
    SetControlVisible(FWarehouse, FShowWarehouses);
    SetControlVisible(FTarget, transfer);
    // 4 (the recipient shown).
    int party = -1;
    for (int i = 0; i < FPartyChoices.size() && party < 0; ++i) {
        const TStockParty& p = FPartyChoices[i];
        // A recipient with an Id is matched by Id; one without is matched by name, ignoring case,
        // and just among choices that have no Id either. This keeps a typed name from selecting a
        // registered party that happens to share it.
        if (d.Party.Id != 0 ? p.Id == d.Party.Id : p.Id == 0 && p.Name.compare(d.Party.Name, Qt::CaseInsensitive) == 0)
            party = i;
    }
    FPartyCombo->setCurrentIndex(party);
    FPartyName->setText(d.Party.Name);
    // One of the two recipient fields is shown for an external issue, chosen by whether there is a
    // list; DocumentFromControls reads the recipient by the same test.
    SetControlVisible(FPartyCombo, d.IsExternalIssue() && !FPartyChoices.isEmpty());
    SetControlVisible(FPartyName, d.IsExternalIssue() && FPartyChoices.isEmpty());
    // 5.
    if (d.Date != 0)
        FDate->SetDate(ToQDate(d.Date));
    FSourceNumber->setText(d.SourceNumber);
    FDescription->setText(d.Description);
    SetControlVisible(FSourceNumber, d.Kind == TStockDocumentKind::sdkPurchase ||
                                         (d.Kind == TStockDocumentKind::sdkSale && !d.IsExternalIssue()) || IsCountSource(d.Source) ||
                                         d.IsRetailIssue());
    // 7.
    const bool lineActions = HasManualLines(d.Kind) && !d.IsSourceLocked() && !d.IsPurchaseReceipt();
    // Visibility follows the document's nature and leaves user rights out, so a user without
    // rights still sees the buttons; UpdateLineButtons and ApplyEditState then disable what is not
    // allowed.
    for (QWidget* w : {static_cast<QWidget*>(FAddButton), static_cast<QWidget*>(FEditButton), static_cast<QWidget*>(FDeleteButton),
                       static_cast<QWidget*>(FScan)})
        SetControlVisible(w, lineActions);
    // 6, 7 (enabled), then the title.
    ApplyEditState();
    UpdateTitle();
    // 8-9.
    FInfo->setText(InfoText());
    if (!FCanEdit && !d.IsSourceLocked() && !d.IsInvoicedIssue())
        SetStatus(QStringLiteral("Tylko podgląd - brak uprawnienia do zmian dokumentów magazynowych."));

    BindGridActions(FView, {[this] { EditLine(); }, nullptr, nullptr});
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateLineButtons(); };
    // The filter lets eventFilter take Enter in the scan field before the field or the window
    // handles it.
    FScan->installEventFilter(this);
    // 10.
    LoadLines(0);
}

// The dialog result is ignored on purpose of the return value: lines may have been stored even if
// the window was then cancelled, so WasSaved decides. ADocument is left untouched when nothing was
// stored.
bool TfrmStockDocument::Execute(TProductRepository* ARepository, const TCompany& ACompany, TStockDocument& ADocument,
                                const TProductAccess& AAccess, const TStockParties& AParties)
{
    EnsureAppTheme();
    TfrmStockDocument form(nullptr, ARepository, ACompany, ADocument, AAccess, AParties);
    form.exec();
    if (!form.WasSaved())
        return false;
    ADocument = form.Document();
    return true;
}

QWidget* TfrmStockDocument::InitialFocus()
{
    return FDocument.Id != 0 ? static_cast<QWidget*>(FView->Table()) : static_cast<QWidget*>(FDate);
}

void TfrmStockDocument::UpdateTitle()
{
    const QString title = FDocument.Id != 0 ? StockDocumentNumber(FDocument)
                                            : QStringLiteral("Nowy dokument ") + StockDocumentKindSymbol(FDocument.Kind);
    SetTitle(title, Format(QStringLiteral("%s - %s (NIP %s)"), FDocument.KindCaption(), FCompany.ShortName, FCompany.NipText()));
}

// Called from the constructor and again after Save, when the rights may have changed. The
// warehouse combos are not handled here, because they also depend on whether there are lines and
// are set in LoadLines.
void TfrmStockDocument::ApplyEditState()
{
    const TStockDocument& d = FDocument;
    for (QWidget* w : {static_cast<QWidget*>(FDate), static_cast<QWidget*>(FSourceNumber), static_cast<QWidget*>(FDescription),
                       static_cast<QWidget*>(FPartyCombo), static_cast<QWidget*>(FPartyName)})
        SetControlEnabled(w, FCanEdit);
    // These come after the general loop because they take back what it enabled: the number comes
    // from the source document, and a purchase receipt also keeps its date.
    if (d.IsRetailIssue() || d.IsPurchaseReceipt())
        SetControlEnabled(FSourceNumber, false);
    if (d.IsPurchaseReceipt())
        SetControlEnabled(FDate, false);
    SetControlEnabled(FScan, FCanEditLines);
}

// The first matching case wins, so the order runs from special cases to general ones. An invoiced
// issue must be tested before an external issue, whose text says there is no invoice yet, and the
// last text is what remains for kinds without their own.
QString TfrmStockDocument::InfoText() const
{
    const TStockDocument& d = FDocument;
    if (d.IsInvoicedIssue())
        return d.InvoicedIssueText();
    if (d.IsPurchaseReceipt())
        return d.PurchaseReceiptText() + QStringLiteral(" Cena z faktury ustawia cenę zakupu w kartotece.");
    if (d.IsRetailIssue())
        return Format(QStringLiteral("Wydanie do sprzedaży detalicznej (%s %s) - towar schodzi ze stanu po cenie zakupu. Faktura do paragonu "
                                     "(FP) nie zdejmie drugi raz towaru z tego wydania."),
                      StockSourceName(d.Source).toLower(), d.SourceNumber);
    if (d.IsExternalIssue())
        return QStringLiteral("Wydanie zewnętrzne bez faktury - pozycje schodzą ze stanu po cenie zakupu. Fakturę do wydania wystawia się "
                              "z listy dokumentów („Faktura do WZ...”).");
    if (IsCountSource(d.Source))
        return d.SourceLockText();
    if (d.Kind == TStockDocumentKind::sdkSale && d.Source == TStockSource::ssSalesInvoice)
        return Format(QStringLiteral("Dokument powstał z faktury %s - zmienia się i jest usuwany razem z nią (pozycje z kartoteki; zestaw - "
                                     "jego składniki towarowe)."),
                      d.SourceNumber);
    if (IsAssemblyKind(d.Kind))
        return QStringLiteral("Pozycje z receptury towaru (towar i jego składniki). Aby zmienić ilość, usuń dokument i wykonaj kompletację "
                              "ponownie.");
    if (IsPurchasePricedKind(d.Kind))
        return QStringLiteral("Cena pozycji to cena zakupu netto - najnowsze przyjęcie ustawia cenę zakupu w kartotece (wycena stanu i "
                              "remanentu).");
    return QStringLiteral("Rozchód nie może przekroczyć stanu towaru.");
}

// Rereads the lines of a stored document, refills the grid and puts the focus on ASelectId. With 0
// it keeps the line focused before the call, or goes to the first row if that line is gone, as
// after a deletion.
void TfrmStockDocument::LoadLines(int ASelectId)
{
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, sdcId);
    TStockBatchUses batches;
    if (FDocument.Id != 0) {
        TStockDocument stored;
        // A document deleted meanwhile keeps the lines last held.
        if (FRepository->FindDocument(FDocument.Id, stored)) {
            // Lines and version alone are taken over, so the other header fields in FDocument stay
            // as they were and header text still being typed in the controls is not disturbed.
            FDocument.Lines = stored.Lines;
            FDocument.Version = stored.Version;
        }
        batches = FRepository->GetLineBatches(FDocument.Id);
    }
    // The warehouses can be changed only while the document has no lines, since the existing lines
    // already belong to the chosen warehouse. Deleting the last line opens them again.
    SetControlEnabled(FWarehouse, FCanEdit && FDocument.Lines.isEmpty());
    SetControlEnabled(FTarget, FCanEdit && FDocument.Lines.isEmpty());
    const bool transfer = FDocument.Kind == TStockDocumentKind::sdkTransfer;
    const TStockLines shown = VisibleStockLines(FDocument.Lines);
    FView->BeginUpdate();
    SetGridRowCount(FView, StockLineCount(shown));
    for (int i = 0; i < shown.size(); ++i) {
        const TStockLine& l = shown[i];
        const Currency quantity = l.LineQuantity();
        SetGridValue(FView, i, sdcId, l.Id);
        SetGridValue(FView, i, sdcPosition, l.Position);
        SetGridValue(FView, i, sdcCode, l.Code);
        SetGridValue(FView, i, sdcName, l.Name);
        // The sign of the quantity picks the column, and the value is shown without it: 5 goes to
        // the income column, -5 appears as 5 in the outcome column, and 0 leaves both blank.
        SetGridValue(FView, i, sdcIncome, quantity > Currency() ? QVariant::fromValue(quantity) : QVariant());
        SetGridValue(FView, i, sdcOutcome, quantity < Currency() ? QVariant::fromValue(-quantity) : QVariant());
        SetGridValue(FView, i, sdcUnit, l.EffectiveUnit());
        SetGridValue(FView, i, sdcPrice, QVariant::fromValue(l.LinePrice()));
        SetGridValue(FView, i, sdcValue, QVariant::fromValue(l.Value()));
        QString role;
        if (l.SetId != 0)
            role = QStringLiteral("składnik zestawu ") + l.SetName;
        else if (l.Role == TStockLineRole::slrComponent)
            role = QStringLiteral("składnik receptury");
        SetGridValue(FView, i, sdcRole, role);
        SetGridValue(FView, i, sdcWarehouse,
                     transfer ? FDocument.WarehouseName + QStringLiteral(" → ") + l.WarehouseName : l.WarehouseName);
        // Goods going out show the batches they were drawn from, while goods coming in show the
        // batch and expiry held on the line itself. For a transfer the draw is recorded on the
        // slrTransferOut line with the same position, so that twin is looked up in the full
        // FDocument.Lines; without one the line's own Id is used.
        if (l.Quantity < Currency() || transfer) {
            int outgoing = l.Id;
            if (transfer)
                for (const TStockLine& twin : FDocument.Lines)
                    if (twin.Role == TStockLineRole::slrTransferOut && twin.Position == l.Position)
                        outgoing = twin.Id;
            const TStockBatchUses uses = BatchUsesOfLine(batches, outgoing);
            SetGridValue(FView, i, sdcBatch, BatchUsesText(uses));
            SetGridDate(FView, i, sdcExpiry, EarliestExpiry(uses));
        } else {
            SetGridValue(FView, i, sdcBatch, l.Batch);
            SetGridDate(FView, i, sdcExpiry, l.Expiry);
        }
    }
    FView->EndUpdate();
    // FocusRecord(0) is reached when there was no line to select or its row is no longer in the
    // grid; an empty grid is left without focus.
    if (!shown.isEmpty() && (ASelectId == 0 || !LocateGridRow(FView, ASelectId, sdcId)))
        FView->FocusRecord(0);
    if (FDocument.Id != 0)
        FSummary->setText(Format(QStringLiteral("Pozycji: %d. Wartość przychodu: %s, rozchodu: %s."), StockLineCount(shown),
                                 FormatPrice(StockLinesIncomeValue(shown)), FormatPrice(StockLinesOutcomeValue(shown))));
    else
        FSummary->setText(QStringLiteral("Pozycje dodaje się do zapisanego dokumentu - przy „Dodaj” program zaproponuje zapis."));
    UpdateLineButtons();
}

// Returns an index into FDocument.Lines, or -1 with no focused line. The grid row must not be used
// as that index, because the grid shows the filtered list from VisibleStockLines and the two
// positions can differ.
int TfrmStockDocument::SelectedLineIndex() const
{
    const int id = FocusedGridInt(FView, sdcId);
    return id == 0 ? -1 : IndexOfStockLine(FDocument.Lines, id);
}

// Editing needs just a focused line, because the line editor is told through FCanEditLines whether
// changes are allowed and can open for viewing. The batch button looks at the user's right and not
// at FCanEditLines, so a batch can be edited on documents whose lines are otherwise fixed.
void TfrmStockDocument::UpdateLineButtons()
{
    const bool focused = SelectedLineIndex() >= 0;
    FAddButton->setEnabled(FCanEditLines);
    FEditButton->setEnabled(focused);
    FDeleteButton->setEnabled(FCanEditLines && focused);
    FBatchButton->setEnabled(focused && FAccess.CanEditStock());
}

// Starts from a copy of FDocument and overwrites what the controls hold, so the Id, version, lines
// and source carry over. Fields that do not apply to the kind keep their stored value instead of
// being read from a hidden control.
TStockDocument TfrmStockDocument::DocumentFromControls() const
{
    TStockDocument d = FDocument;
    // An empty or invalid date becomes 0, which leaves it to the validation in Save to judge.
    d.Date = FDate->IsEmpty() || !FDate->IsValid() ? 0 : DateTimeFromQDate(FDate->Date());
    d.SourceNumber = FSourceNumber->text();
    d.Description = FDescription->text();
    if (FShowWarehouses) {
        const int at = FWarehouse->currentIndex();
        // No valid selection gives 0, the Id used for the main warehouse.
        d.WarehouseId = at >= 0 && at < FWarehouseChoices.size() ? FWarehouseChoices[at].Id : 0;
    }
    if (d.Kind == TStockDocumentKind::sdkTransfer) {
        const int at = FTarget->currentIndex();
        d.TargetWarehouseId = at >= 0 && at < FWarehouseChoices.size() ? FWarehouseChoices[at].Id : 0;
    }
    if (d.IsExternalIssue()) {
        if (!FPartyChoices.isEmpty()) {
            const int at = FPartyCombo->currentIndex();
            d.Party = at >= 0 && at < FPartyChoices.size() ? FPartyChoices[at] : TStockParty();
        } else {
            // A typed recipient gets Id 0, which the constructor later matches by name.
            d.Party = TStockParty::Make(0, FPartyName->text(), QString());
        }
    }
    return NormalizeStockDocument(d);
}

// Validates first and touches FDocument only after the repository call succeeds, so a failed save
// leaves the window with its old document and the user's entries still in the controls.
bool TfrmStockDocument::Save()
{
    if (!FCanEdit) {
        SetStatus(StockDocumentLockedText, true);
        return false;
    }
    TStockDocument d = DocumentFromControls();
    const TStockValidationResult check = ValidateStockDocument(d);
    if (!check.IsValid()) {
        SetStatus(check.Message, true);
        // Moves the focus to the field that failed; for the recipient it must be the one of the
        // two controls that is visible.
        switch (check.Field) {
        case TStockField::sfDescription: FocusControl(FDescription); break;
        case TStockField::sfSourceNumber: FocusControl(FSourceNumber); break;
        case TStockField::sfParty: FocusControl(FPartyChoices.isEmpty() ? static_cast<QWidget*>(FPartyName) : FPartyCombo); break;
        default: FocusControl(FDate); break;
        }
        return false;
    }
    if (!CatchStockErrors(*this, [&] { FRepository->SaveDocument(d, FAccess.UserName); }))
        return false;
    TStockDocument stored;
    // The stored row is read back so that values set during saving reach the window; if it cannot
    // be found, the saved copy d is used.
    FDocument = FRepository->FindDocument(d.Id, stored) ? stored : d;
    FWasSaved = true;
    // From here the document exists, so the edit right applies instead of the add right. A user
    // who may add but not edit gets a read-only window after the first save.
    FCanEdit = FAccess.CanEditStock();
    FCanEditLines = FCanEdit && HasManualLines(FDocument.Kind) && !FDocument.IsPurchaseReceipt();
    ApplyEditState();
    UpdateTitle();
    SetStatus(Format(QStringLiteral("Zapisano dokument %s."), StockDocumentNumber(FDocument)));
    LoadLines(0);
    return true;
}

// Makes sure there is a document Id to attach lines to. A stored document passes at once; a new
// one is saved after the user agrees, and a refusal or failed validation stops the calling action.
bool TfrmStockDocument::EnsureSaved()
{
    if (FDocument.Id != 0)
        return true;
    if (!FCanEdit)
        return false;
    if (!ConfirmSave(QStringLiteral("Dokument nie jest jeszcze zapisany, a pozycje można dodać tylko do zapisanego dokumentu. Zapisać go teraz?"))) {
        SetStatus(QStringLiteral("Najpierw zapisz dokument - pozycje można dodać tylko do zapisanego dokumentu."));
        return false;
    }
    return Save() && FDocument.Id != 0;
}

// Looks the name up after LoadLines, so messages show the stored name; the fallback serves a line
// that is not in the reloaded list.
QString TfrmStockDocument::LineName(int ALineId, const QString& AFallback) const
{
    const int at = IndexOfStockLine(FDocument.Lines, ALineId);
    return at >= 0 ? FDocument.Lines[at].Name : AFallback;
}

bool TfrmStockDocument::AddLine()
{
    // The checks run from left to right, so the question about saving appears only when lines may
    // be edited at all.
    if (!FCanEditLines || !EnsureSaved() || !LineEditor)
        return false;
    // The editor starts with no product and a quantity of 1. It is given the line by reference,
    // and the line's Id is used afterwards to focus the new row.
    TStockLine line = MakeStockLine(0, Currency::FromInt(1), {}, TStockLineRole::slrItem);
    if (!LineEditor(FDocument, line))
        return false;
    FWasSaved = true;
    LoadLines(line.Id);
    SetStatus(Format(QStringLiteral("Dodano pozycję %s."), LineName(line.Id, line.Name)));
    return true;
}

// Does not test FCanEditLines, so a user without the right can still open the line; the editor
// receives that flag. Kinds without manual lines, locked sources and purchase receipts are refused
// here.
bool TfrmStockDocument::EditLine()
{
    const int index = SelectedLineIndex();
    if (index < 0 || !HasManualLines(FDocument.Kind) || FDocument.IsSourceLocked() || FDocument.IsPurchaseReceipt() || !LineEditor)
        return false;
    // A copy is edited, so cancelling leaves the line in FDocument as it was.
    TStockLine line = FDocument.Lines[index];
    if (!LineEditor(FDocument, line))
        return false;
    FWasSaved = true;
    LoadLines(line.Id);
    SetStatus(Format(QStringLiteral("Zapisano pozycję %s."), LineName(line.Id, line.Name)));
    return true;
}

bool TfrmStockDocument::DeleteLine()
{
    const int index = SelectedLineIndex();
    if (!FCanEditLines || index < 0)
        return false;
    // Copied by value because LoadLines replaces FDocument.Lines, and the name is still needed for
    // the last message.
    const TStockLine line = FDocument.Lines[index];
    if (!Confirm(Format(QStringLiteral("Usunąć pozycję %s z dokumentu %s?"), line.Name, StockDocumentNumber(FDocument))))
        return false;
    if (!CatchStockErrors(*this, [&] { FRepository->DeleteLine(line.Id, FAccess.UserName); }))
        return false;
    FWasSaved = true;
    LoadLines(0);
    SetStatus(Format(QStringLiteral("Usunięto pozycję %s."), line.Name));
    return true;
}

// Follows the user's right alone and ignores the locks on lines, matching the state of the batch
// button. The editor gets the line as constant, so LoadLines is what brings the changed batch into
// the window.
bool TfrmStockDocument::EditBatch()
{
    const int index = SelectedLineIndex();
    if (index < 0 || !FAccess.CanEditStock() || !BatchEditor)
        return false;
    const TStockLine line = FDocument.Lines[index];
    if (!BatchEditor(FDocument, line))
        return false;
    FWasSaved = true;
    LoadLines(line.Id);
    SetStatus(Format(QStringLiteral("Zapisano partię pozycji %s."), line.Name));
    return true;
}

// Adds one unit or one package of the scanned item, either to a line that already has it or as a
// new line. The result is stored at once without opening the line editor.
bool TfrmStockDocument::ScanCode(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (!FCanEditLines || code.isEmpty())
        return false;
    TProduct product;
    QString unit;
    // The code is resolved before EnsureSaved, so an unknown code does not prompt the user to save
    // a new document. Items other than goods are turned away with the same message.
    if (!FRepository->FindByBarcode(FCompany.Id, ACode, product, unit) || product.Kind != TProductKind::pkGoods) {
        SetStatus(Format(QStringLiteral("Nieznany kod: %s - nie ma towaru o tym GTIN ani kodzie."), code), true);
        return false;
    }
    if (!EnsureSaved())
        return false;
    // The step is how many base units one scan adds: a package of 12 gives 12. A factor of 0 or
    // less is replaced by 1, so a scan still adds something.
    Currency step = product.UnitFactor(unit);
    if (step <= Currency())
        step = Currency::FromInt(1);
    // A step of 1 is kept as the base unit, with an empty unit name and a factor of 0; a package
    // keeps its name and its factor.
    const QString lineUnit = step == Currency::FromInt(1) ? QString() : product.ResolveUnitName(unit);
    TStockLine line = MakeStockLine(product.Id, {}, IsPurchasePricedKind(FDocument.Kind) ? product.PurchasePrice : Currency(),
                                    TStockLineRole::slrItem);
    line.LineUnit = lineUnit;
    line.Factor = lineUnit.isEmpty() ? Currency() : step;
    // The last line of the item in the same unit grows.
    for (const TStockLine& l : VisibleStockLines(FDocument.Lines))
        if (l.ProductId == product.Id && l.Role == TStockLineRole::slrItem && l.LineUnit.compare(lineUnit, Qt::CaseInsensitive) == 0)
            line = l;
    // The absolute value is taken because issue lines hold negative quantities: with a package of
    // 12, a line of -24 gives 24 + 12 = 36, where adding directly would give -12. A new line
    // starts from 0 and gets just the step.
    line.Quantity = line.Quantity.Abs() + step;
    if (!CatchStockErrors(*this, [&] { FRepository->SaveLine(FDocument.Id, line, FAccess.UserName); }))
        return false;
    FWasSaved = true;
    LoadLines(line.Id);
    // The message uses the reloaded line, so it shows the new total in the line's own unit and not
    // the amount of this one scan.
    const int at = IndexOfStockLine(FDocument.Lines, line.Id);
    const TStockLine& saved = at >= 0 ? FDocument.Lines[at] : line;
    SetStatus(Format(QStringLiteral("%s: %s %s."), product.Caption(), FormatQuantity(saved.LineQuantity().Abs()), saved.EffectiveUnit()));
    return true;
}

// Prints the document as stored, read again from the repository, so header changes not yet saved
// are left out. A new document, or one deleted meanwhile, gives a message instead.
bool TfrmStockDocument::PrintDocument()
{
    TStockDocument stored;
    if (FDocument.Id == 0 || !FRepository->FindDocument(FDocument.Id, stored)) {
        SetStatus(QStringLiteral("Zapisz dokument przed wydrukiem."), true);
        return false;
    }
    TPrintDocument print;
    BuildStockDocumentPrint(print, FCompany, stored);
    if (PrintProc)
        PrintProc(print);
    return true;
}

bool TfrmStockDocument::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Plain Enter in the scan field ends a code. The text is copied and the field emptied before
    // ScanCode, which may open a dialog, so the next scan starts in an empty field. Returning true
    // consumes the key, so it does not also act on the window.
    if (AWatched == FScan && AEvent->type() == QEvent::KeyPress && IsPlainEnterKey(static_cast<QKeyEvent*>(AEvent))) {
        const QString text = FScan->text();
        FScan->clear(); // whatever the scan finds
        ScanCode(text);
        return true;
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
