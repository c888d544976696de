// The lines of the purchase window and everything it writes: saving with the approval and the automatic
// payments, the payments of a stored invoice, its attachments, its asset cards and its ledger entry.

#include "purchases/windows/uPurchaseForm.h"

#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "purchases/windows/ufrmPurchaseAttachments.h"
#include "purchases/windows/ufrmPurchaseLine.h"
#include "ui/uAppCatchToStatus.h"

#include <QScopeGuard>
#include <cmath>

namespace {

// Gives status texts an amount with two decimals and digit grouping. It goes through a double, so
// the result is for display and not for further arithmetic.
QString WriteAmountText(Currency AAmount)
{
    return FormatFloat(QStringLiteral("#,##0.00"), AAmount.ToDouble());
}

// Each note with one blank before it.
void GatherNotes(QString& ANotes, const QStringList& AAdded)
{
    // Blank notes are dropped, so a string that started empty stays empty when there was nothing
    // to tell. Callers rely on that: they turn the status into a warning when the gathered notes
    // are not empty.
    for (const QString& note : AAdded)
        if (!note.trimmed().isEmpty())
            ANotes += QLatin1Char(' ') + note.trimmed();
}

// Puts the repository's change notification back however the block is left.
class TPurchaseNotifyScope {
public:
    // Remembers the flag as it stands at construction and changes nothing itself. The block that
    // owns the scope switches the flag, and the destructor puts the old value back, on an
    // exception too.
    explicit TPurchaseNotifyScope(TPurchaseRepository& ARepository) : FRepository(ARepository), FOld(ARepository.NotifyChanges()) {}
    ~TPurchaseNotifyScope() { FRepository.SetNotifyChanges(FOld); }
    // A copy would restore the flag a second time, at the end of its own life, possibly over a
    // value set in between.
    TPurchaseNotifyScope(const TPurchaseNotifyScope&) = delete;
    TPurchaseNotifyScope& operator=(const TPurchaseNotifyScope&) = delete;

private:
    // Held by reference, so the repository has to outlive the scope.
    TPurchaseRepository& FRepository;
    bool FOld;
};

} // namespace

// ---- lines ----------------------------------------------------------------------------------------------------

int TfrmPurchase::SelectedLine() const
{
    // Turns the focused grid row into an index of FInvoice.Lines, or -1 when there is no row or
    // its value no longer fits the lines.
    const int row = FocusedGridRow(FLinesView);
    if (row < 0)
        return -1;
    // Column 0 holds the line's zero-based index in FInvoice.Lines, not its Position. The range
    // check below covers a grid that still shows lines the invoice has lost.
    const QVariant v = GetGridValue(FLinesView, row, 0);
    const int index = v.isNull() ? -1 : v.toInt();
    return index >= 0 && index < FInvoice.Lines.size() ? index : -1;
}

// The line editor used when no other is set in FLineEditor. It edits ALine in place and returns
// whether the user accepted. FCanEdit is handed on, so the same window also serves as a preview.
bool TfrmPurchase::DefaultLineEditor(TPurchaseLine& ALine, const TPurchaseInvoice& AInvoice)
{
    // The proportion is looked up for the year of the invoice's VAT period. Without the callback
    // -1 is passed, which keeps "not known" apart from a real proportion of 0.
    const int proportion = FVatProportionFunc ? FVatProportionFunc(AInvoice.VatPeriod().first) : -1;
    std::function<void()> opener;
    // Attachments hang on a stored invoice's id. For an unsaved invoice the opener stays empty, so
    // the line window gets no way to open them.
    if (AInvoice.Id != 0)
        opener = [this] { OpenAttachments(); };
    return TfrmPurchaseLine::Execute(ALine, AInvoice, FCanEdit, FVehicles, proportion, opener,
                                     CreatePurchaseAccounts(&FRepository->Connection()));
}

// Lets the user fill a prepared line and appends it once accepted. Returns false when there is no
// right to edit or the editor was cancelled; the lines are then unchanged.
bool TfrmPurchase::AddLine()
{
    if (!FCanEdit)
        return false;
    // What was typed in the window's controls is taken over first. The editor then works with the
    // current header data, and the refresh that follows does not fall back to older values.
    FInvoice = EditedInvoice();
    const TPurchaseLineUse use = FInvoice.CostKind == TPurchaseCostKind::pckGoods ? TPurchaseLineUse::pluGoods : TPurchaseLineUse::pluCost;
    TPurchaseLine line = MakePurchaseLine(QString(), QStringLiteral("23"), Currency(), Currency(), use);
    line.CostKind = DefaultCostKindForUse(use, FInvoice.CostKind);
    // The position is set before the editor opens, because the editor and the later messages
    // identify the line by it.
    line.Position = NextLinePosition(FInvoice.Lines);
    if (!FLineEditor || !FLineEditor(line, FInvoice))
        return false;
    FInvoice.InsertLine(static_cast<int>(FInvoice.Lines.size()), line);
    FInvoice.Recalculate();
    FillLines(static_cast<int>(FInvoice.Lines.size()) - 1);
    MarkEdited();
    // Comes last so that its warning is the status the user is left with.
    WarnOfLineVat(FInvoice.Lines.back());
    return true;
}

// Opens a line for editing or, without the right to edit, for viewing. True means that the line
// was replaced in FInvoice; nothing is stored until Save.
bool TfrmPurchase::EditLine(int AIndex)
{
    if (AIndex < 0 || AIndex >= FInvoice.Lines.size())
        return false;
    if (FCanEdit)
        FInvoice = EditedInvoice();
    // The editor gets a copy, so cancelling it leaves the invoice's line as it was.
    TPurchaseLine line = FInvoice.Lines[AIndex];
    // The order of the tests matters: the editor runs before FCanEdit is checked, so a user
    // without rights still sees the line, and whatever the editor returns is then discarded.
    if (!FLineEditor || !FLineEditor(line, FInvoice) || !FCanEdit)
        return false;
    FInvoice.Lines[AIndex] = line;
    FInvoice.Recalculate();
    FillLines(AIndex);
    MarkEdited();
    WarnOfLineVat(FInvoice.Lines[AIndex]);
    // The asset card was made from the earlier values and this edit does not touch it, so the user
    // is told to correct the card separately.
    if (line.FixedAssetId != 0)
        SetStatus(Format(QStringLiteral("Z pozycji %d utworzono kartę nr %d - zmiana pozycji nie zmienia karty (popraw wartość w karcie środka "
                                        "trwałego)."),
                         line.Position, line.FixedAssetId));
    return true;
}

// An empty text means that the line's VAT agrees with its net amount and rate; the current status
// is then left alone.
void TfrmPurchase::WarnOfLineVat(const TPurchaseLine& ALine)
{
    const QString warning = PurchaseLineVatMismatch(ALine);
    if (!warning.isEmpty())
        SetStatus(Format(QStringLiteral("Pozycja %d: %s"), ALine.Position, warning), true);
}

// Removes a line from the invoice in memory, unless an asset card was created from it. Save makes
// the removal permanent.
bool TfrmPurchase::DeleteLine(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FInvoice.Lines.size())
        return false;
    // This reference points into FInvoice.Lines and must not be used after FInvoice is replaced
    // further down.
    const TPurchaseLine& line = FInvoice.Lines[AIndex];
    if (line.FixedAssetId != 0) {
        SetStatus(Format(QStringLiteral("Z pozycji %d utworzono kartę środka trwałego nr %d - usuń najpierw kartę."), line.Position,
                         line.FixedAssetId),
                  true);
        return false;
    }
    FInvoice = EditedInvoice();
    FInvoice.DeleteLine(AIndex);
    FInvoice.Recalculate();
    // Focus goes to the line that moved into the freed place, or to the new last one. Deleting
    // index 2 of three lines gives min(2, 1) = 1; deleting the sole line gives -1, which is no
    // line.
    FillLines(std::min(AIndex, static_cast<int>(FInvoice.Lines.size()) - 1));
    MarkEdited();
    return true;
}

// Splits part of a line off into a new line right behind it. The part is offered with half of the
// amounts, the user corrects it in the line editor, and the invoice's own SplitLine then takes it
// out of the original.
bool TfrmPurchase::SplitLine(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FInvoice.Lines.size())
        return false;
    FInvoice = EditedInvoice();
    const TPurchaseLine line = FInvoice.Lines[AIndex];
    // Splits an amount by the weights 1 and 1 and takes the second share, so 100.00 proposes
    // 50.00. It is a starting value that the user may change.
    const auto secondHalf = [](Currency AAmount) {
        return SplitAmountByWeights(AAmount, {Currency::FromInt(1), Currency::FromInt(1)}).value(1);
    };
    TPurchaseLine part = line;
    // The part is a new line, so it must not carry the original's identity. A kept FixedAssetId
    // would make two lines claim one card, and a kept Id would point at the original's stored row.
    part.Id = 0;
    part.Position = 0;
    part.FixedAssetId = 0;
    part.ProductId = 0;
    part.Quantity = 0;
    part.Net = secondHalf(line.Net);
    part.Vat = secondHalf(line.Vat);
    part.VatPln = secondHalf(line.VatPln);
    if (!FLineEditor || !FLineEditor(part, FInvoice))
        return false;
    // The invoice may refuse the part the user entered. The refusal goes to the status and the
    // method ends before the recalculation and MarkEdited.
    try {
        FInvoice.SplitLine(AIndex, part);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FInvoice.Recalculate();
    FillLines(AIndex + 1);
    MarkEdited();
    SetStatus(Format(QStringLiteral("Wydzielono z pozycji %d część %s (%s) jako pozycję %d."), line.Position, WriteAmountText(part.Net),
                     PurchaseLineUseText(part.Use), line.Position + 1));
    return true;
}

// Creates a fixed asset card from a line of an approved, stored invoice. The order is fixed: check
// the line, save the window, let the callback create the card, write the card's number into the
// stored line, reload.
bool TfrmPurchase::CreateAssetCard(int AIndex)
{
    if (!FCanEdit || !FAssetCardCreator || AIndex < 0 || AIndex >= FInvoice.Lines.size())
        return false;
    // Taken by value because Save replaces FInvoice, and the line's position is still needed
    // afterwards.
    const TPurchaseLine line = FInvoice.Lines[AIndex];
    if (!IsAssetLineUse(line.Use)) {
        SetStatus(QStringLiteral("Kartę tworzy się z pozycji o przeznaczeniu „środek trwały” albo „wartość niematerialna i prawna”."), true);
        return false;
    }
    if (line.FixedAssetId != 0) {
        SetStatus(Format(QStringLiteral("Z pozycji %d utworzono już kartę nr %d."), line.Position, line.FixedAssetId), true);
        return false;
    }
    if (FInvoice.Id == 0 || FInvoice.State != TPurchaseState::pstApproved) {
        SetStatus(QStringLiteral("Najpierw zatwierdź i zapisz fakturę - karta powstaje z zapisanej faktury."), true);
        return false;
    }
    // The card is written into the stored document's line: a change of it.
    if (!FCanChangeStored)
        return false;
    // The card has to be made from the stored data, so pending changes of the window are written
    // first. A failed save leaves its own message and no card is made.
    if (!Save())
        return false;
    // Save has reloaded the invoice, so the old index may point at another line. The line is found
    // again by its position.
    const int index = IndexOfLinePosition(FInvoice.Lines, line.Position);
    if (index < 0)
        return false;
    // Serves twice: as the document given to the card callback and as the state the window returns
    // to when linking the card fails.
    const TPurchaseInvoice saved = FInvoice;
    int assetId = 0;
    // The callback reports through both values; false or a zero id means that there is no card to
    // link.
    if (!FAssetCardCreator(saved, index, assetId) || assetId == 0)
        return false;
    try {
        FRepository->SetLineFixedAsset(saved.Id, line.Position, assetId, FLogin);
        FInvoice = FRepository->Load(saved.Id);
    } catch (const EPurchaseError& e) {
        FInvoice = saved;
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        FInvoice = saved;
        SetStatus(e.Message(), true);
        return false;
    }
    FWritten = true;
    FTitleNumber = FInvoice.Number;
    LoadControls();
    LocateGridRow(FLinesView, index, 0);
    RefreshRules();
    const TPurchaseLine& stored = FInvoice.Lines[index];
    SetStatus(Format(QStringLiteral("Utworzono kartę nr %d z pozycji %d (%s) - wartość początkowa %s zł."), assetId, stored.Position, stored.Name,
                     WriteAmountText(FInvoice.AssetInitialValue(index))));
    return true;
}

// Links lines to products already in the catalogue and returns what could still be added. The list
// is empty when there is no right to edit, no catalogue, nothing left to add or no right to add,
// so a caller can offer the result to AddLinesToProducts as it is.
QList<TPurchaseProductCandidate> TfrmPurchase::LinkLinesToProducts()
{
    const auto catalog = PurchaseProductCatalog();
    if (!FCanEdit || !catalog)
        return {};
    FInvoice = EditedInvoice();
    FProducts = catalog->Products();
    // The links are set in FInvoice and reach the database with the next Save, as the status text
    // says. Candidates are worked out after this step, so lines matched here are taken into
    // account.
    const int linked = MatchPurchaseLineProducts(FInvoice, FProducts, FRepository->SupplierProductLinks(FInvoice));
    FillLines(SelectedLine());
    const QList<TPurchaseProductCandidate> candidates = PurchaseProductCandidates({FInvoice}, FProducts);
    const QString linkText =
        linked >= 1 ? Format(QStringLiteral(" Powiązano z kartoteką pozycji: %d - zapisz fakturę, żeby zapamiętać powiązanie."), linked) : QString();
    if (candidates.isEmpty()) {
        SetStatus(QStringLiteral("Pozycje towarów i usług są już w kartotece (środki trwałe i WNiP - poza kartoteką).") + linkText);
        return {};
    }
    if (!catalog->CanAdd()) {
        SetStatus(Format(QStringLiteral("Pozycji spoza kartoteki: %d - brak prawa dodawania do kartoteki towarów i usług."),
                         static_cast<int>(candidates.size()))
                      + linkText,
                  true);
        return {};
    }
    return candidates;
}

// Adds the chosen candidates to the catalogue and links the lines to them. It uses FProducts as
// loaded by LinkLinesToProducts, which therefore has to run first. True means that at least one
// product was added, even if others failed.
bool TfrmPurchase::AddLinesToProducts(const QList<TPurchaseProductCandidate>& ACandidates)
{
    const auto catalog = PurchaseProductCatalog();
    if (!FCanEdit || !catalog || ACandidates.isEmpty())
        return false;
    // The catalogue function works on a list of invoices, so this one is wrapped in a list and
    // taken back with its new links afterwards.
    QList<TPurchaseInvoice> invoices{FInvoice};
    const TPurchaseProductsResult result = AddPurchaseLinesToProducts(catalog, invoices, ACandidates, FProducts);
    FInvoice = invoices.first();
    FillLines(SelectedLine());
    QString text = Format(QStringLiteral("Dodano do kartoteki pozycji: %d, powiązano pozycji faktury: %d - zapisz fakturę, żeby zapamiętać "
                                         "powiązanie."),
                          static_cast<int>(result.Added.size()), result.Linked);
    if (!result.Errors.isEmpty())
        text += QStringLiteral(" Nie dodano: ") + result.Errors.join(QStringLiteral("; ")) + QLatin1Char('.');
    SetStatus(text, !result.Errors.isEmpty());
    return !result.Added.isEmpty();
}

// ---- saving ---------------------------------------------------------------------------------------------------

bool TfrmPurchase::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - faktura tylko do podglądu."), true);
        return false;
    }
    // FInvoice still holds the document as last loaded or worked on, while edited holds the
    // controls' values. The two are compared below, so both are needed until the write.
    TPurchaseInvoice edited = EditedInvoice();
    const TPurchaseVehicleCheck check = TPurchaseApproval::CheckVehicles(FRepository, edited, FVehicles);
    if (!check.Error.isEmpty()) {
        SetStatus(check.Error, true);
        return false;
    }
    // A card payment is booked for a new card invoice or when the form of payment changes to card.
    // Saving an invoice that was a card one already does not ask for it again.
    const bool cardWanted = edited.PaymentForm == TPaymentForm::pfCard && (edited.Id == 0 || FInvoice.PaymentForm != TPaymentForm::pfCard);
    // The direct debit is looked at again when something it depends on has changed: the vehicle or
    // the day of the due date. The floor drops the time of day. Both flags must be set before
    // write replaces FInvoice.
    const bool debitWanted = FInvoice.Id == 0 || FInvoice.VehicleId != edited.VehicleId || std::floor(FInvoice.DueDate) != std::floor(edited.DueDate);

    QString revokeText, notes, cardText, debitText;
    // A new document's automatic payments belong to its save: one transaction, under the right to add.
    const bool isNew = edited.Id == 0;
    const TPurchaseInvoice shown = FInvoice;
    const bool written = FWritten;
    // Does all the writing and fills the texts for the final status. It runs inside a transaction
    // for a new document and directly for a stored one.
    const auto write = [&] {
        TPurchaseInvoice stored;
        bool storedApproved = false;
        // The stored state is read afresh, so whether this save approves or revokes is decided
        // against the database and not against the window's copy.
        if (edited.Id != 0) {
            stored = FRepository->Load(edited.Id);
            storedApproved = stored.State == TPurchaseState::pstApproved;
        }
        // With a stored approved document, choosing "to check" gives revoking; keeping it approved
        // gives neither flag and a plain save. Rejected documents and those of the previous
        // program take neither path.
        const bool revoking = storedApproved && edited.State != TPurchaseState::pstApproved && !stored.Rejected && !stored.PreviousProgram;
        const bool approving = edited.State == TPurchaseState::pstApproved && !edited.Rejected && !edited.PreviousProgram && !storedApproved;
        // Revoking passes the edited document to RevertApproval in place of the plain Save,
        // because entries made by the approval have to be removed as well.
        if (revoking) {
            QStringList corrections;
            const QStringList removed = TPurchaseApproval::RevertApproval(FRepository, edited, FLogin, corrections);
            if (!removed.isEmpty())
                revokeText = QStringLiteral(" Cofnięto zatwierdzenie - usunięto wpisy: ") + removed.join(QStringLiteral("; ")) + QLatin1Char('.');
            GatherNotes(notes, corrections);
        } else {
            FRepository->Save(edited, FLogin);
            GatherNotes(notes, FRepository->CorrectionNotes());
        }
        FWritten = true;
        // Save has given a new document its id by now, and the payments below need that id and the
        // stored totals.
        FInvoice = FRepository->Load(edited.Id);

        {
            // Payments of an invoice being approved note no corrections of their own: the approval notes them.
            TPurchaseNotifyScope notify(*FRepository);
            if (approving)
                FRepository->SetNotifyChanges(false);
            // Stores one automatic payment and returns the sentence for the status. A refusal
            // becomes text instead of an exception, so it does not undo the invoice that was just
            // saved.
            const auto addPayment = [&](TPurchasePayment& APayment, const QString& ADone, const QString& AFailed) {
                try {
                    FRepository->AddPayment(APayment, FLogin);
                    GatherNotes(notes, FRepository->CorrectionNotes());
                    // Reloaded so that the paid amount includes this payment before the direct
                    // debit is considered.
                    FInvoice = FRepository->Load(FInvoice.Id);
                    return Format(ADone, DateToText(APayment.PaymentDate));
                } catch (const EPurchaseError& e) {
                    return AFailed + e.Message();
                } catch (const ECompanyError& e) {
                    return AFailed + e.Message();
                }
            };
            // Skipped when something is already paid or the total is zero, so the full amount is
            // not booked on top of an earlier payment.
            if (cardWanted && FInvoice.PaidAmount.IsZero() && !FInvoice.TotalGross.IsZero()) {
                TPurchasePayment card;
                card.PurchaseId = FInvoice.Id;
                // The purchase date is preferred; the issue date stands in when it is not set. An
                // invoice issued on the 10th without a purchase date gets a payment of the 10th.
                card.PaymentDate = std::floor(FInvoice.PurchaseDate != 0 ? FInvoice.PurchaseDate : FInvoice.IssueDate);
                card.Amount = FInvoice.TotalGross;
                card.PaymentForm = TPaymentForm::pfCard;
                card.Notes = QStringLiteral("Płatność kartą - zapłata w dniu zakupu");
                cardText = addPayment(card, QStringLiteral(" Płatność kartą - zapisano zapłatę z dnia %s."),
                                      QStringLiteral(" Zapłaty kartą nie zapisano: "));
            }
            TPurchasePayment debit;
            if (debitWanted && DirectDebitPayment(FInvoice, FVehicles, debit))
                debitText = addPayment(debit, QStringLiteral(" Polecenie zapłaty - zapisano zapłatę z dnia %s."),
                                       QStringLiteral(" Zapłaty z polecenia zapłaty nie zapisano: "));
        }
        // Runs after the notify scope has ended, with the flag restored and the payments already
        // in FInvoice, so the approval's corrections are gathered once for the whole document.
        if (approving)
            GatherNotes(notes, TPurchaseApproval::ApprovalCorrections(FRepository, FInvoice, FLogin));
    };
    // Set to true after the write has gone through. On any earlier exit the guard below sees false
    // and restores a new document's state, so a later save treats it as new again.
    bool kept = false;
    const auto takenBack = qScopeGuard([&] {
        // A new document taken back whole: the window holds it again as never stored.
        if (isNew && !kept) {
            FInvoice = shown;
            FWritten = written;
        }
    });
    // An exception that leaves write rolls a new document back together with its payments. A
    // payment refused inside addPayment does not, as it is caught there.
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
            if (isNew)
                RunInTransaction(FRepository->Connection(), write);
            else
                write();
        }))
        return false;
    kept = true;

    FTitleNumber = FInvoice.Number;
    // A document just added is a stored one now: what may be done with it is asked again.
    RefreshRights();
    LoadControls();
    RefreshSupplierCheck();
    QString status = Format(FOtherDocument ? QStringLiteral("Zapisano dokument %s.") : QStringLiteral("Zapisano fakturę %s."), FInvoice.Number)
        + revokeText + notes + cardText + debitText;
    if (!check.Warning.isEmpty())
        status += QStringLiteral(" Uwaga: ") + check.Warning;
    SetStatus(status, !check.Warning.isEmpty() || !notes.isEmpty());
    // Collected over all saves made in this window, unlike the status, which the next message
    // replaces.
    FSavedNotes += notes;
    MarkSaved();
    // A new document has its id from this save on, so the scan button can be told which purchase
    // it belongs to.
    FScanButton->Saved(FInvoice.Id);
    return true;
}

// ---- payments, attachments and the ledger ---------------------------------------------------------------------

bool TfrmPurchase::AddPayment(TDateTime ADate, Currency AAmount)
{
    if (FInvoice.Id == 0) {
        SetStatus(QStringLiteral("Najpierw zapisz fakturę - zapłaty dodaje się do zapisanej faktury."), true);
        return false;
    }
    if (!FCanChangeStored)
        return false;
    TPurchasePayment payment;
    payment.PurchaseId = FInvoice.Id;
    payment.PaymentDate = ADate;
    payment.Amount = AAmount;
    // A payment entered by hand takes over the invoice's form of payment.
    payment.PaymentForm = FInvoice.PaymentForm;
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
        FRepository->AddPayment(payment, FLogin);
    }))
        return false;
    FWritten = true;
    // The paid amount is adjusted in memory and the invoice is not reloaded, so unsaved changes in
    // the window survive. AmountDue in the status below relies on this value.
    FInvoice.PaidAmount += AAmount;
    FillPayments(payment.Id);
    RebuildVatPeriods();
    FPaymentAmount->SetValue(0);
    QString notes;
    GatherNotes(notes, FRepository->CorrectionNotes());
    SetStatus(Format(QStringLiteral("Dodano zapłatę %s z %s; pozostało do zapłaty: %s."), WriteAmountText(AAmount), DateToText(ADate),
                     WriteAmountText(FInvoice.AmountDue()))
                  + notes,
              !notes.isEmpty());
    return true;
}

bool TfrmPurchase::DeleteSelectedPayment()
{
    if (!FCanChangeStored)
        return false;
    // Column 0 holds the payment's id; 0 means that no payment is focused.
    const int id = FocusedGridInt(FPaymentsView, 0);
    if (id == 0)
        return false;
    if (!CatchToStatus<EPurchaseError, ECompanyError>(*this, [&] {
        FRepository->DeletePayment(id, FLogin);
    }))
        return false;
    FWritten = true;
    // The amount is looked up in FPayments before FillPayments refreshes the list, as the deleted
    // payment would no longer be found there.
    for (const TPurchasePayment& p : FPayments)
        if (p.Id == id)
            FInvoice.PaidAmount -= p.Amount;
    FillPayments();
    RebuildVatPeriods();
    QString notes;
    GatherNotes(notes, FRepository->CorrectionNotes());
    SetStatus(QStringLiteral("Usunięto zapłatę.") + notes, !notes.isEmpty());
    return true;
}

bool TfrmPurchase::OpenAttachments()
{
    if (FInvoice.Id == 0) {
        SetStatus(QStringLiteral("Najpierw zapisz fakturę - pliki dołącza się do zapisanej faktury."), true);
        return false;
    }
    // The window is opened through a callback that may be unset. True therefore says that the
    // invoice is stored and can take files, not that a window was shown.
    if (AttachmentsWindow)
        AttachmentsWindow(FInvoice.Id, FInvoice.Number);
    return true;
}

// Brings the invoice's KPiR entry in line with the invoice. The window is saved first, so the
// entry is compared with stored data; a refusal later on does not undo that save.
bool TfrmPurchase::UpdateLedger(bool AConfirm)
{
    if (!HasPurchaseLedgerSync()) {
        SetStatus(QStringLiteral("W programie nie ma KPiR - nie ma czego aktualizować."), true);
        return false;
    }
    if (FInvoice.Id == 0) {
        SetStatus(QStringLiteral("Najpierw zapisz fakturę."), true);
        return false;
    }
    if (!Save())
        return false;
    return CatchToStatus<EPurchaseLinkError, ECompanyError>(*this, [&] {
        const std::shared_ptr<IPurchaseLedgerSync> sync = CreatePurchaseLedgerSync(&FRepository->Connection());
        if (!sync->SchemaExists()) {
            SetStatus(QStringLiteral("W bazie nie ma KPiR - nie ma czego aktualizować."), true);
            return false;
        }
        // Prepare works out the difference and Apply writes it. Apply gets no invoice, so both
        // calls have to go to the same sync object, in this order.
        const TPurchaseLedgerPreview preview = sync->Prepare(FInvoice);
        if (!preview.Message.isEmpty()) {
            SetStatus(preview.Message, true);
            return false;
        }
        // An entry that already agrees counts as success, although nothing is written.
        if (!preview.Changed) {
            SetStatus(Format(QStringLiteral("Zapis KPiR %s jest zgodny z fakturą."), preview.EntryText));
            return true;
        }
        if (AConfirm
            && !Confirmer(Format(QStringLiteral("Zaktualizować zapis KPiR %s według faktury %s?\r\n\r\n%s\r\n\r\nUwagi zapisu: %s"),
                                 preview.EntryText, FInvoice.Number, preview.ChangesText, preview.Notes),
                          QStringLiteral("Aktualizuj KPiR"), false, QStringLiteral("Aktualizuj")))
            return false;
        sync->Apply(FLogin);
        FWritten = true;
        SetStatus(Format(QStringLiteral("Zaktualizowano zapis KPiR %s: %s."), preview.EntryText, preview.ChangesText));
        return true;
    });
}
