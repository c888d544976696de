// Payments and buyer-status changes of cash-method invoices, each followed by the invoice's recalculation.

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterRepository.h"

namespace {

// The signed-in user as stored now must hold ARight on the register; nobody signed in holds none.
void RequireCashPaymentRight(TUserPermission ARight)
{
    RequireSessionRight(QStringLiteral("JPK_VAT"), ARight);
}

int CashPaymentYear(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

int CashPaymentMonth(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return m;
}

} // namespace

// Checks the payment completely, inserts it and recalculates the invoice. APayment is also output:
// it receives the source, the user and the new Id. A refused payment throws before APayment or the
// table is changed.
void TVatRegisterRepository::AddPayment(TVatInvoicePayment& APayment, const QString& ALogin)
{
    RequireCashPaymentRight(upAdd);
    TVatCashInvoice inv;
    if (!FindCashInvoice(APayment.InvoiceId, inv))
        throw EVatRegisterError(QStringLiteral("Zapłaty rejestruje się dla wystawionej faktury sprzedaży z metodą kasową."));
    if (APayment.Amount <= Currency())
        throw EVatRegisterError(QStringLiteral("Kwota zapłaty musi być dodatnia."));
    // Raw counts ten-thousandths, so whole grosze are multiples of 100: 12.34 is 123400 and
    // passes, 12.345 is 123450 and leaves 50.
    if (APayment.Amount.Raw() % 100 != 0)
        throw EVatRegisterError(QStringLiteral("Kwota zapłaty może mieć najwyżej dwa miejsca po przecinku."));
    // FindCashInvoice has just gathered the payments from all sources, so with 500.00 paid of
    // 1230.00 a payment of 730.00 is accepted and 730.01 refused.
    if (APayment.Amount > inv.Remaining())
        throw EVatRegisterError(
            Format(QStringLiteral("Kwota zapłaty przekracza pozostałą należność (%s %s)."), FormatVatAmount(inv.Remaining()), inv.CurrencyCode));
    // The test for 0 comes first, so a missing date is never decoded.
    if (APayment.PaymentDate == 0 || CashPaymentYear(APayment.PaymentDate) < 2006)
        throw EVatRegisterError(QStringLiteral("Podaj datę zapłaty."));
    const TDateTime day = DateOf(APayment.PaymentDate);
    // The month of the payment must be open, not that of the invoice, because the payment makes
    // VAT due in its own month.
    RequireOpenPeriod(inv.CompanyId, CashPaymentYear(day), CashPaymentMonth(day));

    APayment.Source = TVatPaymentSource::vpsRegister;
    APayment.CreatedBy = ALogin;
    auto q = NewQuery(DbInsertSql(Connection(), QStringLiteral("faktura_wplata"),
                                  DbColumnList(QStringLiteral("id_faktura, data_zaplaty, kwota, opis, data_utworzenia, utworzyl")), true,
                                  DbColumnList(QStringLiteral(":id_faktura, :data_zaplaty, :kwota, :uwagi, :data_utworzenia, :utworzyl"))));
    SetParamInt(*q, QStringLiteral("id_faktura"), APayment.InvoiceId);
    SetParamDate(*q, QStringLiteral("data_zaplaty"), day);
    SetParamCurrency(*q, QStringLiteral("kwota"), APayment.Amount);
    // Trimmed before the cut, so leading blanks do not use up the 256 characters.
    SetParamText(*q, QStringLiteral("uwagi"), APayment.Notes.trimmed().left(256));
    SetParamDateTime(*q, QStringLiteral("data_utworzenia"), Now());
    SetParamText(*q, QStringLiteral("utworzyl"), ALogin);
    // The insert must precede the recalculation, since GetInvoicePayments reads register payments
    // from this table.
    APayment.Id = DbExecInsertReturningId(*q);
    RecalculateCashInvoiceCaused(APayment.InvoiceId);
}

// An unknown id is ignored without an error, so deleting the same payment twice does no harm.
void TVatRegisterRepository::DeletePayment(qint32 APaymentId)
{
    RequireCashPaymentRight(upDelete);
    qint32 invoiceId = 0;
    TDateTime day = 0;
    {
        auto q = NewQuery(QStringLiteral("SELECT id_faktura, data_zaplaty FROM faktura_wplata WHERE id = :id"));
        SetParamInt(*q, QStringLiteral("id"), APaymentId);
        q->Open();
        if (q->Eof())
            return;
        // Invoice and day are read before the delete, because the row that links the payment to
        // its invoice is then gone.
        invoiceId = q->Fields(0).AsInteger();
        day = q->Fields(1).IsNull() ? 0 : DateOf(q->Fields(1).AsDateTime());
    }
    TVatCashInvoice inv;
    // The period test needs the company from the invoice and a day from the payment; it is left
    // out if either is not available.
    if (FindCashInvoice(invoiceId, inv) && day != 0)
        RequireOpenPeriod(inv.CompanyId, CashPaymentYear(day), CashPaymentMonth(day));
    auto del = NewQuery(QStringLiteral("DELETE FROM faktura_wplata WHERE id = :id"));
    SetParamInt(*del, QStringLiteral("id"), APaymentId);
    del->ExecSQL();
    RecalculateCashInvoiceCaused(invoiceId);
}

// AskBuyerStatus has already stored the answer when the recalculation starts. If it throws, the
// invoice is not recalculated.
TVatBuyerStatusCheck TVatRegisterRepository::CheckBuyerStatus(qint32 AInvoiceId, const QString& ALogin)
{
    RequireCashPaymentRight(upEdit);
    const TVatBuyerStatusCheck check = AskBuyerStatus(AInvoiceId, ALogin);
    RecalculateCashInvoiceCaused(AInvoiceId);
    return check;
}

// The manual counterpart of CheckBuyerStatus: the same kinds of invoice and the same three
// statuses are accepted, but the user must give a reason in place of the white list's answer.
TVatBuyerStatusCheck TVatRegisterRepository::ConfirmBuyerStatus(qint32 AInvoiceId, TVatBuyerStatus AStatus, const QString& AReason,
                                                                const QString& ALogin)
{
    RequireCashPaymentRight(upEdit);
    TVatCashInvoice inv;
    if (!FindCashInvoice(AInvoiceId, inv))
        throw EVatRegisterError(QStringLiteral("Status nabywcy potwierdza się dla faktury sprzedaży z metodą kasową."));
    if (AStatus != TVatBuyerStatus::vbsActive && AStatus != TVatBuyerStatus::vbsExempt && AStatus != TVatBuyerStatus::vbsNotRegistered)
        throw EVatRegisterError(QStringLiteral("Wybierz status: czynny, zwolniony albo niezarejestrowany."));
    // FindCashInvoice prefers a preset to a stored check, so a confirmation for such a buyer would
    // have no effect.
    if (VatBuyerStatusPreset(inv.BuyerCountry, inv.BuyerTaxId) != TVatBuyerStatus::vbsUnknown)
        throw EVatRegisterError(Format(QStringLiteral("Nabywca faktury %s nie ma polskiego NIP-u - status wynika z danych faktury."), inv.Number));
    if (AReason.trimmed().isEmpty())
        throw EVatRegisterError(QStringLiteral("Podaj powód ręcznego potwierdzenia statusu (np. wydruk z Wykazu VAT)."));
    // Must come before the store, as StoreBuyerStatus does not look at period locks itself.
    RequireBuyerStatusChangeAllowed(AInvoiceId);
    TVatBuyerStatusCheck check;
    check.InvoiceId = AInvoiceId;
    check.Nip = inv.BuyerTaxId;
    check.Status = AStatus;
    // The confirmation applies to the supply day, the same day AskBuyerStatus asks about.
    check.AsOfDate = inv.SupplyDate();
    check.Source = TVatBuyerStatusSource::vbssManual;
    check.CheckedAt = Now();
    check.CheckedBy = ALogin;
    // StoreBuyerStatus cuts the reason to 256 characters, while the returned check keeps it whole.
    check.Reason = AReason.trimmed();
    StoreBuyerStatus(check);
    RecalculateCashInvoiceCaused(AInvoiceId);
    return check;
}
