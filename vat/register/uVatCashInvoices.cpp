// Issued sales invoices under the cash method, their payments and the white-list query of the buyer's status.

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatRegisterRepository.h"

namespace {

// Maps a NULL date to 0, which the code below treats as "no date", and drops the time so that days
// compare exactly.
TDateTime CashInvoiceDay(const TDbField& AField) { return AField.IsNull() ? 0 : DateOf(AField.AsDateTime()); }

} // namespace

// An overpaid invoice has nothing remaining: gross 100.00 with 120.00 paid gives 0, not -20.00.
// AddPayment takes the result as its upper limit, and GetCashInvoices uses it to drop paid
// invoices.
Currency TVatCashInvoice::Remaining() const
{
    const Currency rest = Gross - Paid();
    return rest < Currency() ? Currency() : rest;
}

// Supplies the categories that CashMethodAppliesToRateCodes judges; an invoice without summary
// rows gives an empty list, for which the method does not apply.
QStringList TVatRegisterRepository::InvoiceCategories(qint32 AInvoiceId)
{
    auto q = PooledQuery(QStringLiteral("SELECT kategoria FROM faktura_podsumowanie WHERE id_faktura = :id"));
    SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
    QStringList list;
    for (q->Open(); !q->Eof(); q->Next())
        list << q->Fields(0).AsString();
    return list;
}

// The invoice's own flag decides at once, even where the later tests would refuse. Without it the
// invoice must be no correction, have an accepted AOutsideProgram value, fall on a day when the
// company used the method, and carry suitable rate categories. The categories come last, so their
// query runs only if the other tests pass.
bool TVatRegisterRepository::IsCashMethodInvoice(qint32 AInvoiceId, qint32 ACompanyId, bool AOwnFlag, bool ACorrection,
                                                 int AOutsideProgram, TDateTime AIssueDate, TDateTime ASaleDate, TDateTime APeriodEnd)
{
    if (AOwnFlag)
        return true;
    // GetCashInvoices repeats the values 0 and 2 in its SQL; a change here must be made there too,
    // or the list will miss invoices.
    if (ACorrection || (AOutsideProgram != 0 && AOutsideProgram != 2))
        return false;
    if (!IsCashMethodAt(ACompanyId, CashMethodReferenceDay(AIssueDate, ASaleDate, APeriodEnd)))
        return false;
    return CashMethodAppliesToRateCodes(InvoiceCategories(AInvoiceId));
}

// Merges three sources: payments listed on the invoice, the remainder implied by its paid mark,
// and payments added in the register. An unknown invoice id gives an empty list.
TVatInvoicePayments TVatRegisterRepository::GetInvoicePayments(qint32 AInvoiceId)
{
    TVatInvoicePayments payments;
    int paidMark = 0;
    TDateTime paidDay = 0;
    Currency gross;
    {
        auto q = PooledQuery(QStringLiteral("SELECT stan_zaplaty, data_zaplaty, suma_brutto FROM faktura WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        q->Open();
        if (q->Eof())
            return payments;
        paidMark = q->Fields(0).AsInteger();
        paidDay = CashInvoiceDay(q->Fields(1));
        gross = q->Fields(2).AsCurrency();
    }
    {
        auto q = PooledQuery(QStringLiteral("SELECT kwota, data_zaplaty FROM faktura_zaplata WHERE id_faktura = :id ORDER BY kolejnosc"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        for (q->Open(); !q->Eof(); q->Next()) {
            TVatInvoicePayment p;
            p.InvoiceId = AInvoiceId;
            p.Amount = q->Fields(0).AsCurrency();
            p.PaymentDate = CashInvoiceDay(q->Fields(1));
            p.Source = TVatPaymentSource::vpsInvoice;
            p.Notes = QStringLiteral("Zapłata wykazana na fakturze");
            payments.push_back(p);
        }
    }
    // Totalled before the register's payments are added, so the paid mark is completed only
    // against what the invoice itself shows.
    const Currency shown = TVatInvoicePaymentArrayHelper::Total(payments);
    // The paid mark stands for whatever the listed payments leave open: gross 1230.00 with 500.00
    // listed adds 730.00 on the paid day. Without a day nothing is added, as the amount could not
    // be placed in a period. Listed payments that reach the gross add nothing either.
    if (paidMark == 1 && paidDay != 0 && shown < gross) {
        TVatInvoicePayment p;
        p.InvoiceId = AInvoiceId;
        p.PaymentDate = paidDay;
        p.Amount = gross - shown;
        p.Source = TVatPaymentSource::vpsInvoice;
        p.Notes = QStringLiteral("Faktura zapłacona");
        payments.push_back(p);
    }
    {
        // Of the three sources only these rows set Id, the key that DeletePayment takes.
        auto q = PooledQuery(QStringLiteral("SELECT id, data_zaplaty, kwota, opis AS uwagi, utworzyl FROM faktura_wplata WHERE id_faktura = :id "
                                         "ORDER BY data_zaplaty, id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        for (q->Open(); !q->Eof(); q->Next()) {
            TVatInvoicePayment p;
            p.Id = q->Fields(0).AsInteger();
            p.InvoiceId = AInvoiceId;
            p.PaymentDate = CashInvoiceDay(q->Fields(1));
            p.Amount = q->Fields(2).AsCurrency();
            p.Source = TVatPaymentSource::vpsRegister;
            p.Notes = q->Fields(3).AsString();
            p.CreatedBy = q->Fields(4).AsString();
            payments.push_back(p);
        }
    }
    // The sort keeps the order within one day, so payments shown on the invoice stay ahead of
    // register payments of that day. Payments without a date, held as 0, come first.
    TVatInvoicePaymentArrayHelper::SortByDate(payments);
    return payments;
}

// Loads the invoice with its buyer, payments and buyer status if it is a cash-method sales
// invoice. AInvoice is cleared at the start and filled only at the end, so a false return never
// leaves half-loaded data.
bool TVatRegisterRepository::FindCashInvoice(qint32 AInvoiceId, TVatCashInvoice& AInvoice)
{
    AInvoice = TVatCashInvoice();
    TVatCashInvoice inv;
    {
        // Corrections are filtered out here, which is why IsCashMethodInvoice gets false for
        // ACorrection below.
        auto q = PooledQuery(QStringLiteral("SELECT id, id_firma, numer, data_wystawienia, data_sprzedazy, okres_do, waluta, suma_brutto, "
                                         "metoda_kasowa, spoza_programu FROM faktura WHERE id = :id AND stan = 2 AND rodzaj_faktury NOT "
                                         "LIKE 'KOR%'"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        q->Open();
        if (q->Eof())
            return false;
        inv.InvoiceId = q->Fields(0).AsInteger();
        inv.CompanyId = q->Fields(1).AsInteger();
        inv.Number = q->Fields(2).AsString();
        inv.IssueDate = CashInvoiceDay(q->Fields(3));
        const TDateTime saleDate = CashInvoiceDay(q->Fields(4));
        const TDateTime periodEnd = CashInvoiceDay(q->Fields(5));
        // Falls back to the end of the period, and stays 0 if both dates are missing. The two
        // dates are also kept apart, because IsCashMethodInvoice takes them separately.
        inv.DeliveryDate = saleDate != 0 ? saleDate : periodEnd;
        inv.CurrencyCode = q->Fields(6).AsString();
        inv.Gross = q->Fields(7).AsCurrency();
        const bool ownFlag = q->Fields(8).AsInteger() == 1;
        const int outside = q->Fields(9).AsInteger();
        if (!IsCashMethodInvoice(inv.InvoiceId, inv.CompanyId, ownFlag, false, outside, inv.IssueDate, saleDate, periodEnd))
            return false;
    }
    {
        // Only the first matching party by id is read; if there is none, the buyer fields stay
        // empty and the preset below works on empty texts.
        auto q = PooledQuery(QStringLiteral("SELECT nazwa, kraj_identyfikatora, identyfikator_podatkowy FROM faktura_podmiot WHERE id_faktura "
                                         "= :id AND rodzaj = 2 ORDER BY id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        q->Open();
        if (!q->Eof()) {
            inv.BuyerName = q->Fields(0).AsString();
            inv.BuyerCountry = q->Fields(1).AsString();
            inv.BuyerTaxId = q->Fields(2).AsString();
        }
    }
    inv.Payments = GetInvoicePayments(AInvoiceId);
    inv.BuyerStatus.InvoiceId = AInvoiceId;
    inv.BuyerStatus.Nip = inv.BuyerTaxId;
    inv.BuyerStatus.Status = VatBuyerStatusPreset(inv.BuyerCountry, inv.BuyerTaxId);
    // A status that follows from country and tax id wins over a stored one. The stored check is
    // read only for an unknown preset, and if none exists the status stays unknown.
    if (inv.BuyerStatus.Status == TVatBuyerStatus::vbsUnknown) {
        TVatBuyerStatusCheck stored;
        if (FindBuyerStatus(AInvoiceId, stored))
            inv.BuyerStatus = stored;
    }
    AInvoice = inv;
    return true;
}

// Works in two steps: the SQL picks candidates by conditions on the invoice row, then
// FindCashInvoice applies the full rules, rate categories included, to each id. The list runs from
// the newest issue date down.
TVatCashInvoices TVatRegisterRepository::GetCashInvoices(qint32 ACompanyId, bool AOnlyOpen)
{
    // Spans the whole loop, in which the company's settings may be asked for again with each
    // invoice that lacks its own flag.
    TVatSettingsCacheScope cache(*this);
    const TDateTime start = CashMethodStart(ACompanyId);
    // Built from constants only; the values are parameters.
    QString sql = QStringLiteral("SELECT id, id_firma, numer, data_wystawienia, data_sprzedazy, okres_do, waluta, suma_brutto FROM faktura "
                                 "WHERE id_firma = :id_firma AND stan = 2 AND rodzaj_faktury NOT LIKE 'KOR%' AND (metoda_kasowa = 1");
    // With no start day only invoices carrying their own flag are candidates. The COALESCE order
    // must match CashMethodReferenceDay: sale date, end of period, issue date.
    if (start != 0)
        sql += QStringLiteral(" OR (spoza_programu IN (0, 2) AND COALESCE(data_sprzedazy, okres_do, data_wystawienia) >= :mk_od)");
    sql += u')';
    // A paid mark with a day makes GetInvoicePayments fill the payments up to the gross, so such
    // an invoice has nothing remaining and need not be loaded. Invoices settled by single payments
    // are dropped later by Remaining.
    if (AOnlyOpen)
        sql += QStringLiteral(" AND (stan_zaplaty <> 1 OR data_zaplaty IS NULL)");
    sql += QStringLiteral(" ORDER BY data_wystawienia DESC, id DESC");
    std::vector<qint32> ids;
    {
        auto q = NewQuery(sql);
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        // The parameter exists in the SQL only if the clause above was added.
        if (start != 0)
            SetParamDate(*q, QStringLiteral("mk_od"), start);
        for (q->Open(); !q->Eof(); q->Next())
            ids.push_back(q->Fields(0).AsInteger());
    }
    TVatCashInvoices list;
    for (qint32 id : ids) {
        TVatCashInvoice inv;
        if (FindCashInvoice(id, inv) && (!AOnlyOpen || inv.Remaining() > Currency()))
            list.push_back(inv);
    }
    return list;
}

// Adds the right test to AskBuyerStatus. CheckBuyerStatus tests the session user's right itself
// and calls AskBuyerStatus directly.
TVatBuyerStatusCheck TVatRegisterRepository::QueryBuyerStatus(qint32 AInvoiceId, const QString& ALogin)
{
    RequireRegisterRight(upEdit);
    return AskBuyerStatus(AInvoiceId, ALogin);
}

// Validates the invoice, asks the checker, tests the period locks and only then stores. Every
// failure throws before the store, so the earlier status survives it. The caller must have tested
// the right and must recalculate the invoice afterwards.
TVatBuyerStatusCheck TVatRegisterRepository::AskBuyerStatus(qint32 AInvoiceId, const QString& ALogin)
{
    TVatCashInvoice inv;
    if (!FindCashInvoice(AInvoiceId, inv))
        throw EVatRegisterError(QStringLiteral("Status nabywcy sprawdza się dla faktury sprzedaży z metodą kasową."));
    if (VatBuyerStatusPreset(inv.BuyerCountry, inv.BuyerTaxId) != TVatBuyerStatus::vbsUnknown)
        throw EVatRegisterError(
            Format(QStringLiteral("Nabywca faktury %s nie ma polskiego NIP-u - Wykaz podatników VAT go nie obejmuje."), inv.Number));
    if (!FBuyerStatusChecker)
        throw EVatRegisterError(QStringLiteral("Sprawdzanie statusu w Wykazie podatników VAT jest niedostępne."));
    TVatBuyerStatusCheck check;
    try {
        // The status is asked for the supply day, not for today, since the 180 days also run from
        // the supply.
        check = FBuyerStatusChecker->Check(inv.BuyerTaxId, inv.SupplyDate());
    } catch (const EVatRegisterError&) {
        // Register errors pass unchanged because their text is already meant for the user. The
        // handlers below turn other exceptions into the same type, so callers have one type to
        // catch. This handler must stay first, as handlers are tried in order.
        throw;
    } catch (const Exception& e) {
        throw EVatRegisterError(QStringLiteral("Nie udało się sprawdzić statusu VAT nabywcy: ") + e.Message());
    } catch (const std::exception& e) {
        throw EVatRegisterError(QStringLiteral("Nie udało się sprawdzić statusu VAT nabywcy: ") + QString::fromUtf8(e.what()));
    }
    // Only a definite answer may be stored; anything else would overwrite a usable earlier status.
    if (check.Status != TVatBuyerStatus::vbsActive && check.Status != TVatBuyerStatus::vbsExempt
        && check.Status != TVatBuyerStatus::vbsNotRegistered)
        throw EVatRegisterError(QStringLiteral("Wykaz podatników VAT nie podał statusu nabywcy."));
    // Tested after the query, so a period closed while the answer was awaited is still noticed.
    RequireBuyerStatusChangeAllowed(AInvoiceId);
    check.InvoiceId = AInvoiceId;
    // Source, user and reason are set here whatever the checker returned; a reason belongs to
    // manual confirmations only. The two times below are filled in only if the checker left them
    // at 0.
    check.Source = TVatBuyerStatusSource::vbssWhiteList;
    check.CheckedBy = ALogin;
    check.Reason.clear();
    if (check.CheckedAt == 0)
        check.CheckedAt = Now();
    if (check.AsOfDate == 0)
        check.AsOfDate = inv.SupplyDate();
    StoreBuyerStatus(check);
    return check;
}
