/*
 * Decides whether the journal documents of a purchase invoice can be deleted when its approval is
 * withdrawn, and deletes them. Blocker and Remove both take their documents from CurrentDocuments
 * and judge each with Check, so the question and the deletion follow the same rules. Blocker
 * reports the first obstacle as text, while Remove raises it. The registration part remembers one
 * journal repository for the process, and the ledgers it creates work on that repository.
 */
#include "ledger/links/uKrLinkPurchaseRevert.h"

#include "db/uCompany.h"
#include "platform/rtl/Format.h"

namespace {

// The key of the registration: Register and Unregister must use the same text, or the entry would
// stay behind.
const QString KrRevertLedgerName = QStringLiteral("VerbilDziennik");

// Holds the repository of the latest Register call, so Unregister can tell whether its caller
// still owns the registration.
TKrJournalRepository*& KrRegisteredJournals()
{
    static TKrJournalRepository* journals = nullptr;
    return journals;
}

// A document without a number is shown by its id, for example "(id 15)", so messages can still
// point at it.
QString KrRevertLabel(const TKrDocument& ADocument)
{
    const QString number = ADocument.Number.trimmed();
    return number.isEmpty() ? Format(QStringLiteral("(id %d)"), ADocument.Id) : number;
}

} // namespace

TKrPurchaseRevertLedger::TKrPurchaseRevertLedger(TKrJournalRepository* AJournals) : FJournals(AJournals)
{
    if (!FJournals)
        throw EArgumentNilException(
            QString::fromUtf8("Cofnięcie zatwierdzenia dokumentu zakupu w księgach wymaga repozytorium dziennika."));
}

// Drops both halves of a correction. With documents 10, 11 (correcting 10) and 12, 11 falls out at
// the first test, 10 because 11 names it, and only 12 remains. Every document is compared with the
// whole list, so the order of the input doesn't matter.
TKrDocuments TKrPurchaseRevertLedger::CurrentOf(const TKrDocuments& ADocuments)
{
    TKrDocuments result;
    for (const TKrDocument& d : ADocuments) {
        if (d.CorrectedDocumentId != 0)
            continue;
        bool corrected = false;
        for (const TKrDocument& other : ADocuments)
            corrected = corrected || other.CorrectedDocumentId == d.Id;
        if (!corrected)
            result.append(d);
    }
    return result;
}

// An invoice without an id or company, or a database without the journal's tables, yields an empty
// list: Blocker then finds no obstacle and Remove deletes nothing.
TKrDocuments TKrPurchaseRevertLedger::CurrentDocuments(const TPurchaseInvoice& AInvoice)
{
    if (AInvoice.Id <= 0 || AInvoice.CompanyId <= 0 || !FJournals->SchemaExists())
        return {};
    return CurrentOf(FJournals->FindDocumentsBySource(AInvoice.CompanyId, kskPurchaseInvoice, AInvoice.Id));
}

// Returns the first obstacle as a message for the user, or an empty text when there is none.
// Approval is tested first because it needs no further reading; the year, the period and a running
// edit each take a query.
QString TKrPurchaseRevertLedger::Check(const TKrDocument& ADocument)
{
    const QString label = KrRevertLabel(ADocument);
    if (ADocument.IsApproved())
        return Format(QString::fromUtf8("Dokument księgowy %s z tej faktury jest zatwierdzony w dzienniku - nie ma możliwości go "
                                        "usunąć (art. 23 ustawy o rachunkowości). Aby cofnąć zatwierdzenie faktury, najpierw "
                                        "wystornuj ten dokument w dzienniku."),
                      label);
    TKrRepository& core = FJournals->Core();
    TKrYear year;
    if (core.FindYear(ADocument.YearId, year) && year.IsClosed())
        return Format(QString::fromUtf8("Dokument księgowy %s z tej faktury jest w zamkniętym roku obrotowym %s - nie ma "
                                        "możliwości go usunąć z bufora dziennika. Aby cofnąć zatwierdzenie faktury, najpierw "
                                        "otwórz rok obrotowy (okno „Zamknięcie roku” - administrator)."),
                      label, year.DisplayName());
    TKrPeriod period;
    if (core.FindPeriod(ADocument.PeriodId, period) && period.Closed)
        return Format(QString::fromUtf8("Dokument księgowy %s z tej faktury jest w zamkniętym okresie %s - nie ma możliwości go "
                                        "usunąć z bufora dziennika. Aby cofnąć zatwierdzenie faktury, najpierw otwórz ten okres "
                                        "(okno „Okresy” - administrator)."),
                      label, period.Caption());
    QString user;
    if (FJournals->IsEdited(ADocument.Id, user))
        return Format(QString::fromUtf8("Dokument księgowy %s z tej faktury jest edytowany w dzienniku przez %s - nie ma "
                                        "możliwości go teraz usunąć. Aby cofnąć zatwierdzenie faktury, najpierw zapisz albo "
                                        "odrzuć tę edycję dokumentu."),
                      label, user.trimmed().isEmpty() ? QStringLiteral("-") : user);
    return {};
}

// Errors of the books or of the company register come back as the reason itself, so the caller
// sees a failed check as an obstacle and not as consent.
QString TKrPurchaseRevertLedger::Blocker(const TPurchaseInvoice& AInvoice)
{
    try {
        for (const TKrDocument& d : CurrentDocuments(AInvoice)) {
            const QString reason = Check(d);
            if (!reason.isEmpty())
                return reason;
        }
    } catch (const EKrError& e) {
        return e.Message();
    } catch (const ECompanyError& e) {
        return e.Message();
    }
    return {};
}

QStringList TKrPurchaseRevertLedger::Remove(const TPurchaseInvoice& AInvoice, const QString& AUser)
{
    Q_UNUSED(AUser);
    QStringList removed;
    try {
        const TKrDocuments documents = CurrentDocuments(AInvoice);
        // A separate pass before the deletions: if the second of two documents is refused, the
        // first hasn't been touched yet.
        for (const TKrDocument& d : documents) {
            const QString reason = Check(d);
            if (!reason.isEmpty())
                throw EPurchaseLinkError(reason);
        }
        for (const TKrDocument& d : documents) {
            // The id and version come from the list read at the start, the same objects that have
            // just passed Check.
            FJournals->Delete(d.Id, d.Version);
            removed << Format(QString::fromUtf8("dziennik ksiąg: dokument %s (bufor)"), KrRevertLabel(d));
        }
    } catch (const EKrError& e) {
        // Errors of the books are turned into the purchases' own error type, so the caller needs
        // to handle only that one for a refusal and a failed deletion alike.
        throw EPurchaseLinkError(e.Message());
    } catch (const ECompanyError& e) {
        throw EPurchaseLinkError(e.Message());
    }
    return removed;
}

std::shared_ptr<IPurchaseRevertLedger> TKrPurchaseRevert::Factory(TKrJournalRepository* AJournals)
{
    return std::make_shared<TKrPurchaseRevertLedger>(AJournals);
}

void TKrPurchaseRevert::Register(TKrJournalRepository* AJournals)
{
    if (!AJournals)
        throw EArgumentNilException(QString::fromUtf8(
            "Rejestracja dziennika ksiąg przy cofaniu zatwierdzenia zakupu wymaga repozytorium dziennika."));
    KrRegisteredJournals() = AJournals;
    // The ledger works on the journal's own connection: the session's, on which the approval runs too.
    RegisterPurchaseRevertLedger(KrRevertLedgerName, [AJournals](TDbConnection*) { return Factory(AJournals); });
}

void TKrPurchaseRevert::Unregister(TKrJournalRepository* AJournals)
{
    // If A registers, then B, a late Unregister from A stops here and B's registration stays. A
    // null pointer skips the test and always removes the entry.
    if (AJournals && AJournals != KrRegisteredJournals())
        return;
    KrRegisteredJournals() = nullptr;
    UnregisterPurchaseRevertLedger(KrRevertLedgerName);
}
