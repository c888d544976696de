// Entries other modules ask the register for: the bad-debt relief of unpaid sales invoices and its reversal
// after payment, adjustments of deducted input VAT, and the output VAT of a fixed asset handed over.

#include "db/uDbParams.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "vat/register/uVatRegisterRepository.h"

namespace {

// Counted in QString characters. The fixed-asset methods cut a longer description to this length
// without an error.
constexpr int AddedEntryNotesMax = 500;

} // namespace

TCompany TVatRegisterRepository::RequireCompany(qint32 ACompanyId)
{
    TCompany company;
    // Throws instead of returning an empty company, so the fixed-asset methods can copy the tax
    // number and name without a check of their own.
    if (!FCompanies->FindById(ACompanyId, company))
        throw EVatRegisterError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje."), ACompanyId));
    return company;
}

// ---- look-ups -------------------------------------------------------------------------------------------

bool TVatRegisterRepository::FindBadDebtCorrection(qint32 ACompanyId, const QString& ADocumentNumber, TDateTime ADueDate,
                                                   TVatRegisterEntry& AEntry)
{
    // The query takes the half-open range from this midnight to the next, so a due date stored
    // with a time still matches: 15 March 14:30 lies between 15 March 0:00 and 16 March 0:00.
    const TDateTime day = DateOf(ADueDate);
    return FindFirstId(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND korekta_89a = 1 AND "
                                      "numer_dokumentu = :numer AND termin_platnosci_89a >= :od AND termin_platnosci_89a < :do"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                           SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(TVatRegisterKind::vrkSales));
                           SetParamTextAsIs(Q, QStringLiteral("numer"), ADocumentNumber.trimmed());
                           SetParamDateTime(Q, QStringLiteral("od"), day);
                           SetParamDateTime(Q, QStringLiteral("do"), day + 1);
                       },
                       AEntry);
}

bool TVatRegisterRepository::FindBadDebtIncrease(qint32 ACompanyId, const QString& ADocumentNumber, qint32 AYear, qint32 AMonth,
                                                 TVatRegisterEntry& AEntry)
{
    // An increase is told from a decrease by its payment date. The key is the register period
    // instead of the due date, so one document can have increases in several months.
    return FindFirstId(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND korekta_89a = 1 AND "
                                      "data_zaplaty_89a IS NOT NULL AND numer_dokumentu = :numer AND rok = :rok AND miesiac = :miesiac"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                           SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(TVatRegisterKind::vrkSales));
                           SetParamTextAsIs(Q, QStringLiteral("numer"), ADocumentNumber.trimmed());
                           SetParamInt(Q, QStringLiteral("rok"), AYear);
                           SetParamInt(Q, QStringLiteral("miesiac"), AMonth);
                       },
                       AEntry);
}

TVatRegisterEntries TVatRegisterRepository::GetBadDebtCorrections(qint32 ACompanyId)
{
    // The ids are collected first and the block ends the query's life before FindById runs its own
    // look-ups, so the two are not open at once.
    std::vector<qint32> ids;
    {
        // The payment date is not tested, so the result holds both decreases and increases, in
        // order of period and then id.
        auto q = NewQuery(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND korekta_89a = 1 "
                                         "ORDER BY rok, miesiac, id"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(*q, QStringLiteral("rodzaj"), VatRegisterKindToDb(TVatRegisterKind::vrkSales));
        for (q->Open(); !q->Eof(); q->Next())
            ids.push_back(q->Fields(0).AsInteger());
    }
    TVatRegisterEntries entries;
    for (qint32 id : ids) {
        TVatRegisterEntry e;
        // An entry that can no longer be found by its id is left out without an error.
        if (FindById(id, e))
            entries.push_back(e);
    }
    return entries;
}

bool TVatRegisterRepository::FindEntryByNumber(qint32 ACompanyId, TVatRegisterKind AKind, const QString& ADocumentNumber,
                                               TVatRegisterEntry& AEntry)
{
    // The period is not part of the condition, so a number is found in whatever month it was
    // entered. If several entries share it, the lowest id comes first.
    return FindFirstId(QStringLiteral("SELECT id FROM rejestr_vat WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND numer_dokumentu = "
                                      ":numer ORDER BY id"),
                       [&](TDbQuery& Q) {
                           SetParamInt(Q, QStringLiteral("id_firma"), ACompanyId);
                           SetParamInt(Q, QStringLiteral("rodzaj"), VatRegisterKindToDb(AKind));
                           SetParamTextAsIs(Q, QStringLiteral("numer"), ADocumentNumber.trimmed());
                       },
                       AEntry);
}

bool TVatRegisterRepository::FindPurchaseByNumber(qint32 ACompanyId, const QString& ADocumentNumber, TVatRegisterEntry& AEntry)
{
    return FindEntryByNumber(ACompanyId, TVatRegisterKind::vrkPurchase, ADocumentNumber, AEntry);
}

bool TVatRegisterRepository::FindSalesByNumber(qint32 ACompanyId, const QString& ADocumentNumber, TVatRegisterEntry& AEntry)
{
    return FindEntryByNumber(ACompanyId, TVatRegisterKind::vrkSales, ADocumentNumber, AEntry);
}

// ---- bad-debt relief ------------------------------------------------------------------------------------

TVatRegisterEntry TVatRegisterRepository::AddBadDebtCorrection(qint32 ACompanyId, qint32 AInvoiceId, qint32 AYear, qint32 AMonth,
                                                               TDateTime ADueDate, double AShare)
{
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    // Written as a negation so that NaN is refused too; "AShare <= 0" would let it through. The
    // share is a fraction: 0.4 means 40% unpaid, and 1 the whole invoice.
    if (!(AShare > 0) || AShare > 1)
        throw EVatRegisterError(QStringLiteral("Korekta art. 89a: niezapłacona część faktury musi być większa od zera."));
    if (ADueDate == 0)
        throw EVatRegisterError(QStringLiteral("Korekta art. 89a wymaga terminu płatności faktury."));
    TVatRegisterEntry entry;
    QString skip;
    TSalesEntryFacts facts;
    // On refusal, skip carries the reason that goes into the message; on success, entry holds the
    // invoice's amounts and document number, and facts drives the two checks that follow.
    if (!BuildSalesEntry(ACompanyId, AInvoiceId, entry, skip, facts))
        throw EVatRegisterError(Format(QStringLiteral("Korekta art. 89a: %s."), skip));
    if (facts.CashMethod)
        throw EVatRegisterError(Format(QStringLiteral("Faktura %s jest rozliczana metodą kasową - podatek powstaje przy zapłacie, ulga na złe "
                                                      "długi jej nie dotyczy."),
                                       entry.DocumentNumber));
    if (facts.Correction)
        throw EVatRegisterError(
            Format(QStringLiteral("Faktura %s jest korektą - korektę art. 89a ujmuje się do faktury pierwotnej."), entry.DocumentNumber));
    TVatRegisterEntry existing;
    // Can run only after BuildSalesEntry, which supplies the document number. Number and due date
    // form the key together, so the same invoice may get a separate correction for another due
    // date.
    if (FindBadDebtCorrection(ACompanyId, entry.DocumentNumber, ADueDate, existing))
        throw EVatRegisterError(Format(QStringLiteral("Korekta art. 89a faktury %s jest już w ewidencji (%s)."), entry.DocumentNumber,
                                       existing.PeriodText()));

    TJpkAmounts amounts;
    using enum TJpkField;
    // Only these six fields are carried over, each with its sign turned and rounded to cents on
    // its own: 230.00 at a share of 0.4 becomes -92.00. Zero fields are skipped, so an invoice
    // with nothing in them leaves amounts empty and is refused below.
    for (TJpkField f : {jf15, jf16, jf17, jf18, jf19, jf20}) {
        const Currency v = entry.Amounts.GetValue(f);
        if (!v.IsZero())
            amounts.SetValue(f, -TJpkAmounts::RoundCents(v.ToDouble() * AShare));
    }
    if (amounts.IsEmpty())
        throw EVatRegisterError(
            Format(QStringLiteral("Faktura %s nie ma podatku w stawkach 5 / 8 / 23%% - brak korekty art. 89a."), entry.DocumentNumber));

    // The entry was built as the invoice's own, so its id, invoice link, procedures, GTU marks and
    // document type are reset before it is saved as a separate manual entry.
    entry.Id = 0;
    entry.CompanyId = ACompanyId;
    entry.Year = AYear;
    entry.Month = AMonth;
    entry.Source = TVatRegisterSource::vrsManual;
    entry.InvoiceId = 0;
    entry.Procedures.Clear();
    entry.Gtu.Clear();
    entry.SalesDocument = TJpkSalesDocument::jsdNone;
    entry.Correction89a = true;
    // A due date with no payment date marks a decrease. AddBadDebtIncrease insists on this due
    // date, and FindBadDebtCorrection searches by it.
    entry.Correction89aDueDate = DateOf(ADueDate);
    entry.Correction89aPaymentDate = 0;
    entry.Amounts = amounts;
    // The share is printed as a percentage with at most two decimals: 0.4 gives 40, and the
    // doubled percent sign prints as one.
    entry.Notes = Format(QStringLiteral("Ulga na złe długi (art. 89a ust. 1) - niezapłacone %s%% brutto faktury."),
                         FormatFloat(QStringLiteral("0.##"), AShare * 100));
    Save(entry);
    return entry;
}

TVatRegisterEntry TVatRegisterRepository::AddBadDebtIncrease(qint32 ACompanyId, const TVatRegisterEntry& ADecrease, qint32 AYear,
                                                             qint32 AMonth, TDateTime APaymentDate, const TJpkAmounts& AAmounts)
{
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    // AddBadDebtIncrease clears the due date of what it creates, so this test also keeps an
    // increase from serving as the base of another one.
    if (!ADecrease.Correction89a || ADecrease.Correction89aDueDate == 0)
        throw EVatRegisterError(QStringLiteral("Zwiększenie art. 89a ust. 4 dotyczy wpisu korekty z terminem płatności."));
    if (APaymentDate == 0)
        throw EVatRegisterError(QStringLiteral("Zwiększenie art. 89a ust. 4 wymaga daty zapłaty."));
    // The amounts are stored as passed, with no sign change and no comparison with the decrease,
    // so the caller must supply them ready to book.
    if (AAmounts.IsEmpty())
        throw EVatRegisterError(Format(QStringLiteral("Faktura %s: brak kwot zwiększenia."), ADecrease.DocumentNumber));
    TVatRegisterEntry existing;
    // One increase per document and month: several payments within a month have to arrive as one
    // call with their total.
    if (FindBadDebtIncrease(ACompanyId, ADecrease.DocumentNumber, AYear, AMonth, existing))
        throw EVatRegisterError(Format(QStringLiteral("Zwiększenie art. 89a faktury %s za %s jest już w ewidencji."), ADecrease.DocumentNumber,
                                       existing.PeriodText()));
    // The copy brings along the document number, the counterparty and the Correction89a flag, and
    // FindBadDebtIncrease relies on the number and the flag to find this entry later.
    TVatRegisterEntry entry = ADecrease;
    entry.Id = 0;
    entry.CompanyId = ACompanyId;
    entry.Year = AYear;
    entry.Month = AMonth;
    entry.Source = TVatRegisterSource::vrsManual;
    entry.InvoiceId = 0;
    // The reverse of the decrease: no due date, but a payment date, which is the mark
    // FindBadDebtIncrease looks for.
    entry.Correction89aDueDate = 0;
    entry.Correction89aPaymentDate = DateOf(APaymentDate);
    entry.Amounts = AAmounts;
    // The period named here is that of the original decrease, not of this entry; March 2024 prints
    // as 2024-03.
    entry.Notes =
        Format(QStringLiteral("Zapłata po uldze na złe długi (art. 89a ust. 4) - korekta za %d-%.2d."), ADecrease.Year, ADecrease.Month);
    // Both times were copied from the decrease and belong to that entry, so they are cleared
    // before saving.
    entry.CreatedAt = 0;
    entry.ModifiedAt = 0;
    Save(entry);
    return entry;
}

// ---- fixed assets ---------------------------------------------------------------------------------------

TVatRegisterEntry TVatRegisterRepository::AddFixedAssetVatAdjustment(qint32 ACompanyId, qint32 AYear, qint32 AMonth,
                                                                     const QString& ADocumentNumber, const QString& ADescription,
                                                                     Currency AAmount, TJpkField AField)
{
    RequireOpenPeriod(ACompanyId, AYear, AMonth);
    // Only zero is refused. A negative amount passes, as an adjustment may lower the deducted tax
    // as well as raise it.
    if (AAmount.IsZero())
        throw EVatRegisterError(QStringLiteral("Korekta art. 91: kwota korekty jest zerowa."));
    if (AField != TJpkField::jf44 && AField != TJpkField::jf45)
        throw EVatRegisterError(QStringLiteral("Korekta podatku naliczonego: pole K_44 albo K_45."));
    TVatRegisterEntry existing;
    // The number must be unused among all purchase entries of the company, in any period, not just
    // among adjustments. The look-up trims it just as the new entry does, so stray spaces do not
    // hide a duplicate.
    if (FindPurchaseByNumber(ACompanyId, ADocumentNumber, existing))
        throw EVatRegisterError(Format(QStringLiteral("Korekta %s jest już w ewidencji (%s)."), ADocumentNumber, existing.PeriodText()));
    const TCompany company = RequireCompany(ACompanyId);

    TVatRegisterEntry entry;
    InitVatRegisterEntry(entry, ACompanyId, TVatRegisterKind::vrkPurchase, AYear, AMonth);
    entry.DocumentNumber = ADocumentNumber.trimmed();
    // The call brings no date, only a period, so the first day of the month is used for both issue
    // and receipt: 2024 and 3 give 1 March 2024.
    entry.IssueDate = EncodeDate(AYear, AMonth, 1);
    entry.ReceiptDate = entry.IssueDate;
    entry.PurchaseDocument = TJpkPurchaseDocument::jpdInternal;
    entry.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    entry.CounterpartyCountry = QStringLiteral("PL");
    // There is no outside supplier in an adjustment, so the company itself is entered as the
    // counterparty.
    entry.CounterpartyTaxId = company.Nip;
    entry.CounterpartyName = company.Name;
    entry.Source = TVatRegisterSource::vrsManual;
    entry.Amounts.SetValue(AField, AAmount);
    entry.Notes = ADescription.trimmed().left(AddedEntryNotesMax);
    Save(entry);
    return entry;
}

TVatRegisterEntry TVatRegisterRepository::AddFixedAssetSupply(qint32 ACompanyId, TDateTime ADate, const QString& ADocumentNumber,
                                                              const QString& ADescription, const QString& ARate, Currency ANet, Currency ATax)
{
    int year = 0, month = 0, day = 0;
    // The register period follows from the date of the handover: 15 March 2024 goes to month 3 of
    // 2024, and that period is the one checked.
    DecodeDate(ADate, year, month, day);
    RequireOpenPeriod(ACompanyId, year, month);
    if (ANet <= Currency())
        throw EVatRegisterError(QStringLiteral("Przekazanie środka trwałego: podaj wartość rynkową (podstawę opodatkowania)."));
    const QString rate = ARate.trimmed();
    static const QStringList domestic = {QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("0 KR"),
                                         QStringLiteral("zw")};
    // The match is exact after trimming: "23" passes, "23%" does not.
    if (!domestic.contains(rate))
        throw EVatRegisterError(Format(QStringLiteral("Przekazanie środka trwałego: stawka VAT %s nie dotyczy dostawy w kraju."), rate));
    TJpkField netField{}, taxField{}, secondNet{};
    bool hasTax = false;
    // The rate is turned into a category code and that into the fields to fill. hasTax decides
    // whether a tax amount is required and written further down.
    if (!JpkFieldsForRateCode(VatCategoryCode(VatSummaryCategoryOf(rate, false, false)), netField, taxField, secondNet, hasTax))
        throw EVatRegisterError(Format(QStringLiteral("Przekazanie środka trwałego: stawka VAT %s nie dotyczy dostawy w kraju."), rate));
    // The tax is not worked out from the net value, so the caller must pass it. For a rate without
    // tax, ATax is ignored whatever it holds.
    if (hasTax && ATax <= Currency())
        throw EVatRegisterError(Format(QStringLiteral("Przekazanie środka trwałego: brak podatku należnego przy stawce %s%%."), rate));
    // Trimmed once, so the duplicate check, its message and the saved entry use the same number.
    const QString number = ADocumentNumber.trimmed();
    TVatRegisterEntry existing;
    if (FindSalesByNumber(ACompanyId, number, existing))
        throw EVatRegisterError(Format(QStringLiteral("Dowód %s jest już w ewidencji sprzedaży (%s)."), number, existing.PeriodText()));
    const TCompany company = RequireCompany(ACompanyId);

    TVatRegisterEntry entry;
    InitVatRegisterEntry(entry, ACompanyId, TVatRegisterKind::vrkSales, year, month);
    entry.DocumentNumber = number;
    entry.IssueDate = DateOf(ADate);
    entry.SalesDocument = TJpkSalesDocument::jsdInternal;
    entry.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    entry.CounterpartyCountry = QStringLiteral("PL");
    // The company stands as its own counterparty here as well, since the entry names no outside
    // buyer.
    entry.CounterpartyTaxId = company.Nip;
    entry.CounterpartyName = company.Name;
    entry.Source = TVatRegisterSource::vrsManual;
    entry.Amounts.SetValue(netField, ANet);
    // Without tax the field is left unset instead of being written from ATax.
    if (hasTax)
        entry.Amounts.SetValue(taxField, ATax);
    entry.Notes = ADescription.trimmed().left(AddedEntryNotesMax);
    Save(entry);
    return entry;
}
