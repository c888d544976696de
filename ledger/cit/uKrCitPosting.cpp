/*
 * Builds the journal document of a CIT advance, saves it and takes it back. PostAdvance has
 * AdvanceDocument make the document in memory, passes it to the journal repository and returns its
 * id; RemovePosting and DocumentCaption later start from that id. Whether the document is approved
 * decides its fate: an unapproved one is deleted, an approved one must already have a reversal.
 * The repository pointer is not owned, so it must outlive this object.
 */
#include "ledger/cit/uKrCitPosting.h"

#include "db/uDbParams.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// ADefault applies when nothing is left after normalizing, and is used as written.
QString CitPostingAccount(const QString& ANumber, const char* ADefault)
{
    const QString number = NormalizeAccountNumber(ANumber);
    return number.isEmpty() ? QString::fromLatin1(ADefault) : number;
}

} // namespace

TKrCitJournalPosting::TKrCitJournalPosting(TKrJournalRepository* AJournals) : FJournals(AJournals)
{
    if (!FJournals)
        throw EArgumentNilException(QStringLiteral("Dekret zaliczki CIT wymaga repozytorium dziennika."));
}

TKrDocument TKrCitJournalPosting::AdvanceDocument(const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings)
{
    TKrDocument d;
    InitKrDocument(d, AAdvance.CompanyId, AAdvance.YearId);
    // All three dates become the last day of the advance's period, whatever day the posting is
    // made.
    const TDateTime day = DateOf(AAdvance.DateTo);
    d.OperationDate = d.DocumentDate = d.PostingDate = day;
    d.DocumentKind = QStringLiteral("PK");
    const QString period = AAdvance.PeriodCaption();
    d.DocumentNumber = QStringLiteral("CIT ") + period;
    d.Description = Format(QStringLiteral("Zaliczka na podatek dochodowy (CIT) za %s, termin %s"), period,
                           FormatDateTime(QStringLiteral("yyyy-mm-dd"), AAdvance.DueDate));
    const QString text = QStringLiteral("Zaliczka CIT ") + period;
    // By number only: the journal finds the accounts of the document's year.
    d.Entries[d.AddEntry(ksDebit, 0, AAdvance.ToPay, text)].AccountNumber = CitPostingAccount(ASettings.TaxAccount, "870");
    // Both sides carry the same ToPay, so the document balances: 1200.00 to pay gives 870 debit
    // 1200.00 and 220 credit 1200.00 with the default accounts.
    d.Entries[d.AddEntry(ksCredit, 0, AAdvance.ToPay, text)].AccountNumber =
        CitPostingAccount(ASettings.TaxLiabilityAccount, "220");
    return d;
}

qint32 TKrCitJournalPosting::PostAdvance(const TKrCitAdvance& AAdvance, const TKrCitSettings& ASettings, const QString& AUser)
{
    // The CIT window's own right, besides the journal's for the document.
    RequireKrPermission(KrFunctionCit, upEdit);
    // An overpaid or zero advance ends here; TKrCitRepository::PostAdvance reads the 0 as no
    // document to link.
    if (AAdvance.ToPay <= Currency())
        return 0;
    if (AAdvance.CompanyId == 0 || AAdvance.YearId == 0 || AAdvance.DateTo == 0)
        throw EKrCitError(QStringLiteral("Dekret zaliczki wymaga firmy, roku i okresu zaliczki."));
    TKrDocument d = AdvanceDocument(AAdvance, ASettings);
    FJournals->Save(d, AUser);
    return d.Id;
}

void TKrCitJournalPosting::RemovePosting(qint32 ADocumentId)
{
    RequireKrPermission(KrFunctionCit, upEdit);
    if (ADocumentId == 0)
        return;
    TKrDocument d;
    if (!FJournals->FindDocument(ADocumentId, d))
        return;
    if (!d.IsApproved()) {
        FJournals->Delete(ADocumentId, 0);
        return;
    }
    // A reversal is recognised by a document that names this one as the corrected document.
    TDbQuery q(FJournals->Connection(),
               QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE id_kr_dokument_korygowany = :id"));
    SetParamInt(q, QStringLiteral("id"), ADocumentId);
    q.Open();
    if (q.Fields(0).AsInt64() > 0)
        return; // reversed: the advance may go, both documents stay
    throw EKrCitError(Format(QStringLiteral("Dekret zaliczki %s jest zatwierdzony - najpierw wykonaj jego storno w dokumentach "
                                            "księgowych."),
                             d.Number));
}

// Three outcomes besides the plain number: empty for id 0, "(usunięty)" when the document is gone,
// " (bufor)" added while unapproved.
QString TKrCitJournalPosting::DocumentCaption(qint32 ADocumentId)
{
    if (ADocumentId == 0)
        return QString();
    TKrDocument d;
    if (!FJournals->FindDocument(ADocumentId, d))
        return QStringLiteral("(usunięty)");
    return d.IsApproved() ? d.Number : d.Number + QStringLiteral(" (bufor)");
}
