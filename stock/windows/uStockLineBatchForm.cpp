/*
 * Edits the batch of one stored line in one of two modes, chosen in the constructor by the sign of
 * the target line's quantity. A receipt gets a batch number and an expiry date; otherwise there is
 * a list of batches to tie the line to. FRecord is the line shown and FTarget the line whose
 * quantity and batches count; they can differ for a transfer. BuildChoices() fills the list and
 * FChoiceIds row by row, and DoSave() turns the selected row back into an id through the same
 * list.
 */
#include "stock/windows/uStockLineBatchForm.h"

#include "stock/uStockFifo.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Hands its argument straight back, so that the repository check can run inside the base class
// initializer, before the constructor body uses the pointer.
const TStockDocument& BatchWindowDocument(const TProductRepository* ARepository, const TStockDocument& ADocument)
{
    RequireStockWindow(ARepository, QStringLiteral("Okno partii wymaga repozytorium kartoteki."));
    return ADocument;
}

// For MM the batch belongs to the outgoing twin of the position shown.
TStockLine BatchTargetLine(const TStockDocument& ADocument, const TStockLine& ALine)
{
    // Without a matching outgoing line, the line shown stays the target. For a transfer shown at
    // position 3, the outgoing line at position 3 replaces it, which makes the window work in
    // issue mode when that line's quantity is negative.
    TStockLine target = ALine;
    if (ADocument.Kind == TStockDocumentKind::sdkTransfer)
        for (const TStockLine& l : ADocument.Lines)
            if (l.Role == TStockLineRole::slrTransferOut && l.Position == ALine.Position)
                target = l;
    return target;
}

QString UseText(const TStockBatchUse& AUse, const QString& AUnit)
{
    // A batch number wins over the shortage mark, so a use that has both shows only the number; a
    // use with neither gets no tail.
    QString tail;
    if (!AUse.Batch.isEmpty())
        tail = QStringLiteral(" (partia ") + AUse.Batch + QStringLiteral(")");
    else if (AUse.Shortage)
        tail = QStringLiteral(" (ponad stan)");
    return Format(QStringLiteral("%s %s po %s%s"), FormatQuantity(AUse.Quantity), AUnit, FormatPrice(AUse.Price), tail);
}

} // namespace

TfrmStockLineBatch::TfrmStockLineBatch(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany,
                                       const TStockDocument& ADocument, const TStockLine& ALine, const QString& AUserName)
    : TAppRecordDialogOf(AOwner, QStringLiteral("Partia - ") + ALine.Name,
                         StockDocumentNumber(BatchWindowDocument(ARepository, ADocument)) + QStringLiteral(" - ") + ADocument.KindCaption(), ALine,
                         AUserName, true),
      FRepository(ARepository), FCompany(ACompany), FDocument(ADocument), FTarget(BatchTargetLine(ADocument, ALine))
{
    // Set before any control is created, because the branches below depend on it. Only one set of
    // controls is built: FChoice stays null for a receipt, FBatch and FExpiry stay null otherwise.
    // A quantity of zero falls into the issue mode.
    FIsReceipt = FTarget.Quantity > Currency();
    resize(620, height());
    TLayoutGroup* group = AddGroup(Body(), FIsReceipt ? QStringLiteral("Partia przyjęcia") : QStringLiteral("Partia wydania"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    if (FIsReceipt) {
        FBatch = AddText(row, QStringLiteral("Numer partii:"), 50, 200);
        FExpiry = AddDate(row, QStringLiteral("Data ważności:"));
    } else {
        FChoice = AddCombo(group, QStringLiteral("Partia:"), {}, 520);
    }
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setWordWrap(true);
    if (FIsReceipt)
        FinishRecordDialog({FBatch, FExpiry});
    else
        FinishRecordDialog({FChoice});

    TProduct product;
    // An item that is not found is replaced by a default one, so the window still opens.
    if (!FRepository->FindProduct(FRecord.ProductId, product))
        product = TProduct();
    const QString unit = product.UnitName;
    if (FIsReceipt) {
        FBatch->setText(FRecord.Batch);
        if (FRecord.Expiry != 0)
            FExpiry->SetDate(ToQDate(FRecord.Expiry));
        FInfo->setText(Format(QStringLiteral("%s: przyjęto %s %s."), product.Caption(), FormatQuantity(FRecord.Quantity), unit) +
                       (product.TrackBatches ? QStringLiteral(" Towar z ewidencją partii - wydanie od najkrótszej daty ważności.")
                                             : QStringLiteral(" Towar bez ewidencji partii - numer partii do informacji, wydanie od najstarszej partii.")));
    } else {
        BuildChoices(product, unit);
    }
}

// Keeps the texts of the list and FChoiceIds parallel: whatever adds a text must add an id in the
// same step, or DoSave() would store a different batch from the one shown.
void TfrmStockLineBatch::BuildChoices(const TProduct& AProduct, const QString& AUnit)
{
    QStringList texts{QStringLiteral("Automatycznie - ") + (AProduct.TrackBatches ? QStringLiteral("najkrótsza data ważności, potem najstarsza partia")
                                                                                  : QStringLiteral("najstarsza partia (FIFO)"))};
    // Row 0 is the automatic choice, and its id 0 means no tie.
    FChoiceIds = {0};
    // Id 0 is skipped because row 0 has it, and a repeated id because one row per source line is
    // enough. Batches with ids 12, 12, 0 and 15 give the ids 0, 12, 15.
    for (const TStockBatch& b : FRepository->GetBatches(FCompany.Id, FTarget.ProductId, FTarget.WarehouseId))
        if (b.SourceLineId != 0 && !FChoiceIds.contains(b.SourceLineId)) {
            texts << b.Caption();
            FChoiceIds << b.SourceLineId;
        }
    // Batches this line has already drawn from are added if the list above lacks them. Otherwise a
    // stored tie to such a batch would find no row, and the window would show the automatic choice
    // instead.
    const TStockBatchUses uses = BatchUsesOfLine(FRepository->GetLineBatches(FDocument.Id), FTarget.Id);
    for (const TStockBatchUse& u : uses)
        if (u.SourceLineId != 0 && !FChoiceIds.contains(u.SourceLineId)) {
            QString text;
            if (!u.Batch.isEmpty())
                text += QStringLiteral("partia ") + u.Batch + QStringLiteral(" ");
            if (u.Expiry != 0)
                text += QStringLiteral("ważna do ") + DateToStr(u.Expiry) + QStringLiteral(" ");
            texts << (text + QStringLiteral("(pobrana przez tę pozycję)")).trimmed();
            FChoiceIds << u.SourceLineId;
        }
    FChoice->addItems(texts);
    // The automatic row is set first and remains when SelectBatch() does not find the stored id.
    FChoice->setCurrentIndex(0);
    SelectBatch(FTarget.BatchLineId);
    // The minus turns the negative quantity of an issue into a readable one: -4 is shown as 4.
    QString info = Format(QStringLiteral("%s: wydano %s %s."), AProduct.Caption(), FormatQuantity(-FTarget.Quantity), AUnit);
    if (!uses.isEmpty()) {
        QStringList parts;
        for (const TStockBatchUse& u : uses)
            parts << UseText(u, AUnit);
        info += QStringLiteral(" Pobrane partie: ") + parts.join(QStringLiteral("; ")) + QStringLiteral(".");
    }
    FInfo->setText(info);
}

bool TfrmStockLineBatch::Execute(TProductRepository* ARepository, const TCompany& ACompany, const TStockDocument& ADocument,
                                 const TStockLine& ALine, const QString& AUserName)
{
    TfrmStockLineBatch form(nullptr, ARepository, ACompany, ADocument, ALine, AUserName);
    // The result of exec() is not used; what counts is whether a save succeeded while the window
    // was open.
    form.exec();
    return form.WasSaved();
}

QWidget* TfrmStockLineBatch::InitialFocus()
{
    return FIsReceipt ? static_cast<QWidget*>(FBatch) : static_cast<QWidget*>(FChoice);
}

QString TfrmStockLineBatch::InfoText() const { return FInfo->text(); }

bool TfrmStockLineBatch::SelectBatch(int ABatchLineId)
{
    // For a receipt FChoiceIds is empty, so any id ends in False.
    const int at = FChoiceIds.indexOf(ABatchLineId);
    if (at < 0 || !FChoice)
        return false;
    FChoice->setCurrentIndex(at);
    return true;
}

bool TfrmStockLineBatch::DoSave()
{
    // FIsReceipt is tested first because FExpiry is null in the other mode. An empty date is
    // stored as 0, no expiry; a filled but invalid one is refused just below, before anything is
    // written.
    const TDateTime expiry = FIsReceipt && !FExpiry->IsEmpty() && FExpiry->IsValid() ? DateTimeFromQDate(FExpiry->Date()) : 0;
    if (FIsReceipt && !FExpiry->IsEmpty() && !FExpiry->IsValid()) {
        SetStatus(QStringLiteral("Data ważności jest nieprawidłowa."), true);
        return false;
    }
    // Row 0, no selection (-1) and an index beyond the ids all leave 0, the automatic choice.
    int chosen = 0;
    if (FChoice) {
        const int index = FChoice->currentIndex();
        if (index >= 1 && index < FChoiceIds.size())
            chosen = FChoiceIds[index];
    }
    // A receipt sends its number and date with no tie; an issue sends only the tie. The id is that
    // of the line shown, also for a transfer.
    const bool saved = CatchStockErrors(*this, [&] {
        if (FIsReceipt)
            FRepository->SetLineBatch(FRecord.Id, FBatch->text(), expiry, 0, UserName());
        else
            FRepository->SetLineBatch(FRecord.Id, QString(), 0, chosen, UserName());
    });
    // Never set back to false, so a failed attempt after a successful one does not hide the change
    // from the caller of Execute().
    if (saved)
        FWasSaved = true;
    return saved;
}
