// The buyer's VAT status of cash-method invoices kept by the register store.

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatRegisterRepository.h"

#include <vector>

// Resets ACheck before the query, so a false return leaves a default check and not data from an
// earlier call. FindCashInvoice calls this only when the buyer's country and tax id do not settle
// the status by themselves.
bool TVatRegisterRepository::FindBuyerStatus(qint32 AInvoiceId, TVatBuyerStatusCheck& ACheck)
{
    ACheck = TVatBuyerStatusCheck();
    auto q = NewQuery(QStringLiteral("SELECT id_faktura, nip, status, na_dzien, zrodlo, identyfikator_zapytania, data_sprawdzenia, "
                                     "sprawdzil, powod FROM rejestr_vat_status_nabywcy WHERE id_faktura = :id"));
    SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
    q->Open();
    if (q->Eof())
        return false;
    auto field = [&q](const char* AName) -> const TDbField& { return q->FieldByName(QString::fromLatin1(AName)); };
    ACheck.InvoiceId = AInvoiceId;
    ACheck.Nip = field("nip").AsString();
    ACheck.Status = VatBuyerStatusFromDb(field("status").AsInteger());
    // A NULL day is read as 0, and DateOf drops a time part so that whole days are compared.
    ACheck.AsOfDate = field("na_dzien").IsNull() ? 0 : DateOf(field("na_dzien").AsDateTime());
    // Code 2 alone means a manual confirmation, and the other codes read as the white list.
    // StoreBuyerStatus writes the same pair, 2 or 1, so both places must change together.
    ACheck.Source = field("zrodlo").AsInteger() == 2 ? TVatBuyerStatusSource::vbssManual : TVatBuyerStatusSource::vbssWhiteList;
    ACheck.RequestId = field("identyfikator_zapytania").AsString();
    ACheck.CheckedAt = field("data_sprawdzenia").IsNull() ? 0 : field("data_sprawdzenia").AsDateTime();
    ACheck.CheckedBy = field("sprawdzil").AsString();
    ACheck.Reason = field("powod").AsString();
    return true;
}

// Tests the edit right and hands over to StoreBuyerStatus. Methods of this class that have already
// tested a right call StoreBuyerStatus directly.
void TVatRegisterRepository::SaveBuyerStatus(const TVatBuyerStatusCheck& ACheck)
{
    RequireRegisterRight(upEdit);
    StoreBuyerStatus(ACheck);
}

// Replaces the invoice's row by a delete and an insert, so no earlier check has to exist and one
// row per invoice remains. Both run in one transaction, because a failure between them would
// otherwise lose the earlier status.
void TVatRegisterRepository::StoreBuyerStatus(const TVatBuyerStatusCheck& ACheck)
{
    InTransaction([&] {
        auto del = NewQuery(QStringLiteral("DELETE FROM rejestr_vat_status_nabywcy WHERE id_faktura = :id"));
        SetParamInt(*del, QStringLiteral("id"), ACheck.InvoiceId);
        del->ExecSQL();
        auto q = NewQuery(QStringLiteral("INSERT INTO rejestr_vat_status_nabywcy (id_faktura, nip, status, na_dzien, zrodlo, "
                                         "identyfikator_zapytania, data_sprawdzenia, sprawdzil, powod) VALUES (:id_faktura, :nip, "
                                         ":status, :na_dzien, :zrodlo, :identyfikator, :data, :sprawdzil, :powod)"));
        SetParamInt(*q, QStringLiteral("id_faktura"), ACheck.InvoiceId);
        SetParamText(*q, QStringLiteral("nip"), ACheck.Nip);
        SetParamInt(*q, QStringLiteral("status"), VatBuyerStatusToDb(ACheck.Status));
        SetParamDate(*q, QStringLiteral("na_dzien"), DateOf(ACheck.AsOfDate));
        SetParamInt(*q, QStringLiteral("zrodlo"), ACheck.Source == TVatBuyerStatusSource::vbssManual ? 2 : 1);
        // Cut to 64 characters, as the reason below is cut to 256; the caller's ACheck keeps the
        // full texts.
        SetParamText(*q, QStringLiteral("identyfikator"), ACheck.RequestId.left(64));
        SetParamDateTime(*q, QStringLiteral("data"), ACheck.CheckedAt);
        SetParamText(*q, QStringLiteral("sprawdzil"), ACheck.CheckedBy);
        SetParamText(*q, QStringLiteral("powod"), ACheck.Reason.left(256));
        q->ExecSQL();
    });
}

// Throws EVatRegisterLocked if a period that holds an entry of the invoice is closed. The status
// decides whether the whole gross becomes due after 180 days, so changing it can alter amounts
// already declared there. An invoice without register entries passes. Callers run this before
// StoreBuyerStatus.
void TVatRegisterRepository::RequireBuyerStatusChangeAllowed(qint32 AInvoiceId)
{
    struct TBuyerStatusPeriod {
        qint32 Company, Year, Month;
    };
    // The periods are collected first, so the query object is gone before PeriodLock is called.
    std::vector<TBuyerStatusPeriod> periods;
    {
        // A cash-method invoice can have entries in several months; DISTINCT gives one lock test
        // per period, however many entries it holds.
        auto q = NewQuery(QStringLiteral("SELECT DISTINCT id_firma, rok, miesiac FROM rejestr_vat WHERE id_faktura = :id"));
        SetParamInt(*q, QStringLiteral("id"), AInvoiceId);
        for (q->Open(); !q->Eof(); q->Next())
            periods.push_back({q->Fields(0).AsInteger(), q->Fields(1).AsInteger(), q->Fields(2).AsInteger()});
    }
    for (const TBuyerStatusPeriod& p : periods) {
        switch (PeriodLock(p.Company, p.Year, p.Month)) {
        case TVatPeriodLock::vplOpen:
            break;
        case TVatPeriodLock::vplAccepted:
            throw EVatRegisterLocked(Format(QStringLiteral("Status nabywcy wpływa na ujęcie faktury w zamkniętym okresie %.2d.%d - najpierw "
                                                           "otwórz okres do korekty."),
                                            p.Month, p.Year));
        // Refused like an accepted period, but with its own message, because the way to reopen the
        // period differs while the confirmation is awaited.
        case TVatPeriodLock::vplAwaitingUpo:
            throw EVatRegisterLocked(Format(QStringLiteral("Status nabywcy wpływa na ujęcie faktury w zamkniętym okresie %.2d.%d (JPK_VAT "
                                                           "wysłany, czeka na UPO) - zmiana jest możliwa po odrzuceniu pliku albo po "
                                                           "otwarciu okresu do korekty (po UPO)."),
                                            p.Month, p.Year));
        }
    }
}
