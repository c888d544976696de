/*
 * Carries a calculated CIT advance to a saved draft tax transfer. KrCitTransferRequestFor copies
 * the advance into a neutral request; CreateTransfer then checks the right, the request and the
 * micro-account, in that order, before it fills a new transfer from the service and saves it. Each
 * of those checks stops the process with false and a message, before anything is created.
 */
#include "ledger/cit/uKrCitTransfer.h"

#include "contractors/uWhiteList.h"
#include "db/uAppDateText.h"
#include "finance/transfers/uTransferService.h"
#include "ledger/core/uKrAccess.h"
#include "finance/transfers/uTaxMicroAccount.h"
#include "platform/rtl/Format.h"

QString TKrCitTransferRequest::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy przelewu.");
    if (Amount <= Currency())
        return QStringLiteral("Zaliczka do zapłaty wynosi 0 zł - przelew nie jest potrzebny.");
    if (PeriodMonth < 1 || PeriodMonth > 12 || PeriodYear < 2000)
        return QStringLiteral("Niepoprawny okres zaliczki.");
    // Only blankness is tested here; a NIP that yields no micro-account is stopped later, in
    // CreateTransfer.
    if (Nip.trimmed().isEmpty())
        return QStringLiteral("Firma nie ma NIP - przelew na mikrorachunek podatkowy nie jest możliwy.");
    return QString();
}

TKrCitTransferRequest KrCitTransferRequestFor(const TKrCitAdvance& AAdvance, const QString& ANip)
{
    TKrCitTransferRequest r;
    r.CompanyId = AAdvance.CompanyId;
    r.Nip = ANip;
    r.Amount = AAdvance.ToPay;
    int d = 0;
    // The period is taken from its last day, which suits both kinds: a quarter ending 30 June
    // becomes month 6 with Quarterly set.
    DecodeDate(AAdvance.DateTo, r.PeriodYear, r.PeriodMonth, d);
    r.Quarterly = AAdvance.PeriodKind == kpkQuarter;
    r.DueDate = AAdvance.DueDate;
    r.Description = QStringLiteral("Zaliczka CIT za ") + AAdvance.PeriodCaption();
    return r;
}

TKrCitTransferServiceTarget::TKrCitTransferServiceTarget(TTransferService* AService) : FService(AService)
{
    if (!FService)
        throw EArgumentNilException(QStringLiteral("Przelew zaliczki CIT wymaga usługi przelewów."));
}

TTransfer TKrCitTransferServiceTarget::BuildTransfer(const TTransfer& ABase, const TKrCitTransferRequest& ARequest,
                                                     TDateTime AToday)
{
    // Fields not set below keep the values of the base transfer.
    TTransfer t = ABase;
    // One normalized NIP feeds both the account and the identifier, so the two cannot disagree.
    const QString nip = NormalizeWhiteListNip(ARequest.Nip);
    t.Kind = TTransferKind::tkTax;
    t.RecipientName = QStringLiteral("Urząd Skarbowy - mikrorachunek podatkowy");
    t.RecipientAccount = TaxMicroAccount(nip);
    t.Amount = ARequest.Amount;
    t.CurrencyCode = QStringLiteral("PLN");
    t.Title = ARequest.Description;
    const TDateTime due = DateOf(ARequest.DueDate);
    const TDateTime today = DateOf(AToday);
    // Never earlier than today: due 20 March gives 20 March when built on the 10th, but 25 March
    // when built on the 25th.
    t.ExecutionDate = due < today ? today : due;
    t.TaxIdentifierType = QStringLiteral("N");
    t.TaxIdentifier = nip;
    t.TaxPeriod = TaxPeriodCode(ARequest.PeriodYear, ARequest.PeriodMonth, ARequest.Quarterly);
    t.TaxForm = QStringLiteral("CIT-8");
    return t;
}

bool TKrCitTransferServiceTarget::CreateTransfer(const TKrCitTransferRequest& ARequest, QString& AInfo)
{
    // The CIT window's own right, besides what the transfer service asks for the draft.
    try {
        RequireKrPermission(KrFunctionCit, upEdit);
    } catch (const EKrError& e) {
        AInfo = QStringLiteral("Przelew nie powstał: ") + e.Message();
        return false;
    }
    // The message doubles as the verdict: an empty text lets the request through.
    AInfo = ARequest.Validate();
    if (!AInfo.isEmpty())
        return false;
    if (TaxMicroAccount(ARequest.Nip).isEmpty()) {
        AInfo = QStringLiteral("Niepoprawny NIP firmy - nie można wyznaczyć mikrorachunku podatkowego.");
        return false;
    }
    try {
        TTransfer t = BuildTransfer(FService->NewTransfer(ARequest.CompanyId), ARequest, FService->Today());
        FService->Save(t);
        AInfo = Format(QStringLiteral("Utworzono przelew podatkowy %s (okres %s, realizacja %s) - stan roboczy w przelewach."),
                       t.DisplayText(), t.TaxPeriod, DateToText(t.ExecutionDate));
        return true;
    } catch (const Exception& e) {
        // This catch is wider than the one around the permission check, so an Exception from
        // creating, building or saving the draft becomes a message too.
        AInfo = QStringLiteral("Przelew nie powstał: ") + e.Message();
        return false;
    }
}
