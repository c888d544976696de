/*
 * Decides whether a purchase invoice may be stored, and derives from its supplier a suggested
 * transaction kind and a contractor record. ValidatePurchaseInvoice returns the text of the first
 * rule that fails, or an empty text, so the order of the checks decides which message the user
 * sees. Identifying data is checked in any state; an invoice still to check stops there, while the
 * others go on to dates, deduction, lines, country and VAT period. The line checks run on a copy
 * whose lines have been built, so the caller's invoice stays as it was.
 */
#include "purchases/model/uPurchaseValidation.h"

#include "db/uAppDateText.h"
#include "invoices/model/uInvoice.h"
#include "platform/rtl/Format.h"

#include <cmath>

namespace {

// Greece is GR as a country code but EL in EU VAT numbers; both spellings end up as EL, so " gr "
// gives "EL".
QString ValCountry(const QString& ACountry)
{
    const QString country = ACountry.trimmed().toUpper();
    return country == QLatin1String("GR") ? QStringLiteral("EL") : country;
}

QString ValMonthText(std::pair<int, int> APeriod) { return MonthYearToText(APeriod.first, APeriod.second); }

// The pair compares year first and then month, so (2024, 12) is less than (2025, 1). The deduction
// window check relies on this order.
std::pair<int, int> ValYearMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return {y, m};
}

// A code without a readable percent and a code of 0 percent give the same answer: no tax can be
// charged at this rate.
bool ValRateHasPercent(const QString& ARate)
{
    int percent = 0;
    return TryVatRatePercent(ARate, percent) && percent > 0;
}

// Goes through the lines in order and returns the first error. It expects lines that are already
// built, so the caller passes the copy and not the stored invoice.
QString ValLineChecks(const TPurchaseInvoice& AInvoice)
{
    // Worked out before the loop because a capitalized line may stand above the asset line it
    // belongs to.
    const bool hasAssetLine = !AssetLineIndexes(AInvoice.Lines).isEmpty();
    for (const TPurchaseLine& l : AInvoice.Lines) {
        const int pos = l.Position;
        if (l.Name.trimmed().isEmpty())
            return QString::fromUtf8("Podaj nazwę pozycji %1.").arg(pos);
        if (!IsVatRateCode(l.Rate))
            return QString::fromUtf8("Nieznana stawka VAT „%1” (pozycja %2).").arg(l.Rate).arg(pos);
        if (!ValRateHasPercent(l.Rate) && !l.Vat.IsZero())
            return QString::fromUtf8("W stawce %1 nie ma podatku VAT - wpisz 0 (pozycja %2).").arg(l.Rate).arg(pos);
        // Negative net or VAT is accepted in corrections, where it means a reduction.
        if (!IsCorrectionKind(AInvoice.Kind) && (l.Net < Currency() || l.Vat < Currency()))
            return QString::fromUtf8(
                "Kwoty faktury nie mogą być ujemne - zmniejszenie kwot ujmuje się fakturą korygującą.");
        if (l.IsCapitalizedIncidental()) {
            if (!hasAssetLine)
                return QString::fromUtf8("Pozycja %1 (%2) jest doliczana do wartości środka trwałego, a na fakturze nie "
                                         "ma pozycji ŚT ani WNiP - zmień przeznaczenie albo odznacz doliczanie.")
                    .arg(pos)
                    .arg(PurchaseLineUseText(l.Use));
            // Position 0 names no particular asset, so one asset line anywhere on the invoice is
            // enough. Another number must lead to an existing line whose use is an asset.
            if (l.AssetPosition != 0) {
                const int target = IndexOfLinePosition(AInvoice.Lines, l.AssetPosition);
                if (target < 0 || !IsAssetLineUse(AInvoice.Lines[target].Use))
                    return QString::fromUtf8("Pozycja %1: wskazana pozycja %2 nie jest środkiem trwałym ani WNiP.")
                        .arg(pos)
                        .arg(l.AssetPosition);
            }
        }
        // Parts are optional. When present, each needs a non-zero net, which may be negative as in
        // a correction, and an insured value that is not below zero.
        if (!l.Parts.isEmpty()) {
            for (const TPurchaseLinePart& part : l.Parts)
                if (part.Net.IsZero() || part.InsuredValue < Currency())
                    return QString::fromUtf8("Pozycja %1: składnik „%2” ma niepoprawną kwotę.")
                        .arg(pos)
                        .arg(PurchaseLinePartKindText(part.Kind));
            // The comparison is exact: parts of 800.00 and 150.00 under a net of 1000.00 are
            // refused, as is a difference of one grosz.
            const Currency sum = PurchaseLinePartsNet(l.Parts);
            if (sum != l.Net)
                return QString::fromUtf8("Pozycja %1: suma składników (%2) różni się od netto pozycji (%3) - popraw "
                                         "składniki.")
                    .arg(pos)
                    .arg(FormatFloat(QStringLiteral("#,##0.00"), sum.ToDouble()))
                    .arg(FormatFloat(QStringLiteral("#,##0.00"), l.Net.ToDouble()));
        }
    }
    return {};
}

} // namespace

TPurchaseTransaction TransactionFromSupplierCountry(const QString& ACountry, bool AGoods)
{
    const QString country = ValCountry(ACountry);
    // Poland has to be handled before the EU test, being a member state itself. A blank country
    // counts as domestic.
    if (country.isEmpty() || country == QLatin1String("PL"))
        return TPurchaseTransaction::ptrDomestic;
    if (IsEuCountry(country))
        return AGoods ? TPurchaseTransaction::ptrIntraEuGoods : TPurchaseTransaction::ptrServicesImportEu;
    return AGoods ? TPurchaseTransaction::ptrGoodsImport : TPurchaseTransaction::ptrServicesImport;
}

// One goods or fixed asset line makes the whole invoice goods; without such a line, or without
// lines at all, it is treated as services. The Transaction field is not changed.
TPurchaseTransaction TPurchaseInvoice::SuggestedTransaction() const
{
    bool goods = false;
    for (const auto& l : Lines)
        goods = goods || l.Use == TPurchaseLineUse::pluGoods || l.Use == TPurchaseLineUse::pluFixedAsset;
    return TransactionFromSupplierCountry(SupplierCountry, goods);
}

QString TPurchaseInvoice::ForeignSupplierHint() const
{
    // The empty-lines test is needed because the loop below would otherwise find no taxed line and
    // give the hint for an invoice not yet filled in.
    const QString country = SupplierCountry.trimmed().toUpper();
    if (Transaction != TPurchaseTransaction::ptrDomestic || country.isEmpty() || country == QLatin1String("PL")
        || Lines.isEmpty())
        return {};
    // A single line with a tax rate silences the hint for the whole invoice.
    for (const auto& l : Lines)
        if (l.HasTaxRate())
            return {};
    return QString::fromUtf8("Dostawca z zagranicy bez polskiego VAT - jeśli podatek nalicza nabywca, wybierz rodzaj "
                             "transakcji (np. %1).")
        .arg(PurchaseTransactionText(SuggestedTransaction()));
}

TContractor TPurchaseInvoice::SupplierContractor() const
{
    TContractor c;
    InitContractor(c);
    c.Name = SupplierName.trimmed();
    c.ShortName = c.Name.left(100);
    const QString country = SupplierCountry.trimmed().toUpper();
    // The country prefix is cut off because the country is kept in a field of its own: with DE,
    // "de 123 456 789" becomes "DE123456789" and then "123456789".
    QString taxId = RemoveWhitespace(SupplierTaxId).toUpper();
    if (!country.isEmpty() && taxId.startsWith(country))
        taxId = taxId.mid(country.size());
    // Tested after the prefix is removed, so a tax number consisting of the country code alone
    // counts as none.
    if (taxId.isEmpty()) {
        c.TaxIdType = TTaxIdType::tiNone;
    } else if (!country.isEmpty() && country != QLatin1String("PL")) {
        c.TaxIdType = IsEuCountry(country) ? TTaxIdType::tiEuVat : TTaxIdType::tiOther;
        c.TaxIdCountry = country;
    } else {
        c.TaxIdType = TTaxIdType::tiNip;
        c.TaxIdCountry.clear();
    }
    c.TaxId = taxId;
    // EL and XI are VAT prefixes, not postal country codes, so the address gets GR and GB while
    // TaxIdCountry keeps the prefix.
    if (!country.isEmpty() && country != QLatin1String("PL"))
        c.Address.CountryCode = country == QLatin1String("EL")   ? QStringLiteral("GR")
                                : country == QLatin1String("XI") ? QStringLiteral("GB")
                                                                 : country;
    if (KsefMarker == TJpkKsefMarker::jkmKsefNumber && !KsefNumber.trimmed().isEmpty())
        c.Source = TContractorSource::csKsef;
    return NormalizeContractor(c);
}

// ARules matters just for the deduction period at the end. Rules placed above the return for
// pstToCheck bind unfinished invoices too.
QString ValidatePurchaseInvoice(const TPurchaseInvoice& AInvoice, const TPurchaseVatRules& ARules)
{
    const TPurchaseInvoice& p = AInvoice;
    if (p.CompanyId <= 0)
        return QString::fromUtf8("Wybierz firmę, której dotyczy faktura zakupu.");
    if (p.Number.trimmed().isEmpty())
        return QString::fromUtf8("Podaj numer faktury zakupu.");
    if (p.SupplierName.trimmed().isEmpty())
        return QString::fromUtf8("Podaj dostawcę (nazwę z faktury).");
    if (p.IssueDate == 0)
        return QString::fromUtf8("Podaj datę wystawienia faktury.");
    // Both ends are allowed, and a markup that is switched off is not examined.
    if (p.HasProjectMarkup && (p.ProjectMarkup < Currency() || p.ProjectMarkup > Currency::FromInt(1000)))
        return QString::fromUtf8("Narzut refaktury (projekt): od 0 do %1%.").arg(1000);
    // The format is required when the marker says a number exists, even for an invoice still to
    // check.
    if (p.KsefMarker == TJpkKsefMarker::jkmKsefNumber && !IsKsefNumberFormat(p.KsefNumber))
        return QString::fromUtf8("Numer KSeF ma niepoprawny zapis (NIP-RRRRMMDD-12 znaków-2 znaki) - popraw go albo "
                                 "zostaw puste pole (faktura z KSeF bez numeru).");
    if (p.Rejected && p.State == TPurchaseState::pstApproved)
        return QString::fromUtf8("Faktura jest odrzucona - przywróć ją na liście faktur zakupu, zanim ją zatwierdzisz.");
    // Whatever follows needs data that an invoice still to check may lack. A rule moved above this
    // line would block saving such an invoice.
    if (p.State == TPurchaseState::pstToCheck)
        return {};
    if (p.ReceiptDate == 0)
        return QString::fromUtf8("Podaj datę wpływu faktury - od niej zależy okres odliczenia VAT.");
    // The whole part of the date is the day. Truncation lets an invoice issued at 12:00 and
    // received at 08:00 the same day pass.
    if (std::trunc(p.ReceiptDate) < std::trunc(p.IssueDate))
        return QString::fromUtf8("Data wpływu nie może być wcześniejsza niż data wystawienia faktury.");
    if (IsCorrectionKind(p.Kind) && p.CorrectedNumber.trimmed().isEmpty())
        return QString::fromUtf8("Podaj numer faktury korygowanej.");
    if (p.IsForeignCurrency() && !(p.ExchangeRate > 0))
        return QString::fromUtf8("Podaj kurs waluty %1 (kurs z dnia poprzedzającego obowiązek podatkowy).")
            .arg(p.CurrencyCode);
    const auto allowedPercent = [](int APercent) { return APercent == 0 || APercent == 50 || APercent == 100; };
    if (!allowedPercent(p.VatDeductionPercent))
        return QString::fromUtf8("Odliczenie VAT: 100%, 50% (samochód osobowy używany także prywatnie) albo 0%.");
    for (const TPurchaseLine& l : p.Lines) {
        if (!l.OwnSettlement)
            continue;
        // A proportion may be any whole percent from 0 to 100, while other lines are held to the
        // three fixed values: 37 passes with VatProportion and fails without it.
        if (l.VatProportion && (l.VatDeductionPercent < 0 || l.VatDeductionPercent > 100))
            return QString::fromUtf8("Pozycja %1 - odliczenie VAT według proporcji: od 0 do 100%.").arg(l.Position);
        if (!l.VatProportion && !allowedPercent(l.VatDeductionPercent))
            return QString::fromUtf8("Pozycja %1 - odliczenie VAT: 100%, 50% (samochód osobowy używany także "
                                     "prywatnie) albo 0%.")
                .arg(l.Position);
    }

    // BuildLinesFromAmounts works on the invoice it is called on, and AInvoice is const. The
    // checks below read the copy, so that they see the built lines.
    TPurchaseInvoice copy = p;
    copy.BuildLinesFromAmounts();
    if (copy.Lines.isEmpty())
        return QString::fromUtf8("Dodaj pozycje faktury (nazwa, kwoty netto i VAT w stawce).");
    const QString lineError = ValLineChecks(copy);
    if (!lineError.isEmpty())
        return lineError;

    if (IsBuyerSettledVat(copy.Transaction)) {
        const QString caption = PurchaseTransactionText(copy.Transaction);
        if (copy.Document == TJpkPurchaseDocument::jpdCashMethod || copy.Document == TJpkPurchaseDocument::jpdFlatRateFarmer)
            return QString::fromUtf8("%1: dowód %2 nie dotyczy transakcji, w której podatek nalicza nabywca.")
                .arg(caption, JpkPurchaseDocumentCode(copy.Document));
        // The buyer computes the tax from the line's rate, so a rate with no percent, or 0
        // percent, leaves nothing to compute from.
        for (const TPurchaseLine& l : copy.Lines)
            if (!ValRateHasPercent(l.Rate))
                return QString::fromUtf8("Pozycja %1: przy transakcji „%2” podaj stawkę VAT obowiązującą w Polsce "
                                         "(np. 23) - podatek należny i naliczony nalicza nabywca.")
                    .arg(l.Position)
                    .arg(caption);
    }

    const QString country = ValCountry(copy.SupplierCountry);
    const QString transactionCaption = PurchaseTransactionText(copy.Transaction);
    if (copy.Transaction == TPurchaseTransaction::ptrIntraEuGoods
        || copy.Transaction == TPurchaseTransaction::ptrServicesImportEu) {
        // These two kinds need an EU country other than Poland and also a tax number.
        if (!(IsEuCountry(country) && country != QLatin1String("PL") && !copy.SupplierTaxId.trimmed().isEmpty()))
            return QString::fromUtf8("%1: podaj kraj UE dostawcy (np. DE) i jego numer VAT UE.").arg(transactionCaption);
    } else if (copy.Transaction == TPurchaseTransaction::ptrServicesImport
               || copy.Transaction == TPurchaseTransaction::ptrBuyerLiable) {
        // Here it is enough that the country is given and is not Poland; an EU country passes too.
        if (country.isEmpty() || country == QLatin1String("PL"))
            return QString::fromUtf8("%1: dostawca jest z zagranicy - podaj kod kraju dostawcy (np. US).")
                .arg(transactionCaption);
    }

    // Year 0 skips the window check. Otherwise both end months are allowed: with a window from
    // 2024-11 to 2025-02, a choice of 2025-01 passes and 2025-03 is refused.
    if (copy.VatYear != 0) {
        const auto window = copy.DeductionWindow(ARules);
        const auto first = ValYearMonth(window.first);
        const auto last = ValYearMonth(window.second);
        const auto chosen = copy.VatPeriod();
        if (chosen < first) {
            // A default period that itself lies before the window shows that payment moved the
            // start, so the message gives the cash method as the reason.
            const QString reason = copy.DefaultVatPeriod() < first
                ? QString::fromUtf8("okres zapłaty faktury - metoda kasowa, art. 86 ust. 10e")
                : QString::fromUtf8("okres otrzymania faktury i obowiązku podatkowego");
            return QString::fromUtf8("Okres odliczenia %1 jest wcześniejszy niż %2 (%3).")
                .arg(ValMonthText(chosen), reason, ValMonthText(first));
        }
        if (chosen > last)
            return QString::fromUtf8("Odliczenie można przesunąć najwyżej do %1 (%2) - później tylko korektą deklaracji "
                                     "za okres, w którym powstało prawo do odliczenia.")
                .arg(ValMonthText(last),
                     ARules.Quarterly
                         ? QString::fromUtf8("rozliczenie kwartalne: dwa następne kwartały, art. 86 ust. 11")
                         : QString::fromUtf8("rozliczenie miesięczne: najwyżej o 3 następne miesiące, art. 86 ust. 11"));
    }
    return {};
}
