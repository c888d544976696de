/*
 * Checks a whole invoice and gathers what it finds as errors and warnings, each tied to a field
 * name of the e-invoice. ValidateInvoice passes one TIssueList through the checks in turn, and
 * none of them stops the run, so a user sees problems from all areas at once. CheckLines also
 * returns what the lines contain, which CheckAnnotations needs, so it has to run first. The
 * resulting list can be tested for errors, joined into a text or carried by EInvoiceValidation.
 * The invoice itself is only read.
 */
#include "invoices/model/uInvoiceValidator.h"

#include "platform/rtl/DecimalInternal.h"

#include <algorithm>

namespace {

QString ValidatorText(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

const QString KCrLf = QStringLiteral("\r\n");
constexpr int KMaxLines = 10000;
// The message for this limit spells out 512, so both have to change together. The same goes for
// the 34 characters of an account number and the 13 of a payment identifier; only KMaxLines is
// inserted into its message.
constexpr int KMaxLineName = 512;
constexpr int KMaxAccountNumber = 34;
constexpr int KIpksefLength = 13;
// Annex-15 goods above this amount due in PLN need the split payment annotation.
constexpr std::int64_t KSplitPaymentThresholdPln = 15000;

// Accepts ASCII digits only, whereas QChar::isDigit would also let through digits of other
// scripts.
bool IsValidatorDigit(QChar AChar)
{
    return AChar >= u'0' && AChar <= u'9';
}

bool IsAsciiLetterOrDigit(QChar AChar)
{
    return IsValidatorDigit(AChar) || (AChar >= u'a' && AChar <= u'z') || (AChar >= u'A' && AChar <= u'Z');
}

// The length test is needed because all_of is true for an empty text.
bool IsTenDigits(const QString& AText)
{
    return AText.size() == 10 && std::all_of(AText.begin(), AText.end(), IsValidatorDigit);
}

// The amount due converted to PLN is compared exactly, without rounding.
bool AmountDueAbovePln(const TInvoice& AInvoice, std::int64_t APln)
{
    // Widened to 128 bits before multiplying, and brought to the same scaled units as
    // Currency::Raw.
    const __int128 limit = static_cast<__int128>(APln) * Currency::Scale;
    // The comparison is strict, so an amount due of exactly 15 000 PLN is not above the limit.
    if (!AInvoice.IsForeignCurrency())
        return AInvoice.AmountDue.Raw() > limit;
    constexpr int digits = 10;
    // Turns the rate into a whole number of ten-decimal units, so 4.25 becomes 42 500 000 000 and
    // the comparison needs no floating point.
    const __int128 rate = ardeno::detail::RoundDoubleToUnit(AInvoice.ExchangeRate, -digits, TRoundingMode::HalfAwayFromZero);
    // The left side carries the extra factor of the scaled rate, so the limit is multiplied by the
    // same power of ten. For 4 000 at 4.25 this compares 17 000 with 15 000 and gives true. The
    // product can outgrow 64 bits, hence the cast before it.
    return static_cast<__int128>(AInvoice.AmountDue.Raw()) * rate > limit * ardeno::detail::Pow10(digits);
}

// Collects issues in the order they are found, which is also the order in which InvoiceIssuesText
// prints them.
class TIssueList {
public:
    void Error(const QString& AField, const QString& AMessage) { Add(TInvoiceIssueSeverity::iisError, AField, AMessage); }
    void Warning(const QString& AField, const QString& AMessage)
    {
        Add(TInvoiceIssueSeverity::iisWarning, AField, AMessage);
    }
    TInvoiceIssues Issues;

private:
    void Add(TInvoiceIssueSeverity ASeverity, const QString& AField, const QString& AMessage)
    {
        Issues.append(TInvoiceIssue{ASeverity, AField, AMessage});
    }
};

// The seller's rules are tested one by one here, so several seller errors can appear together.
// Buyer and third parties go through ValidateInvoiceParties, which hands back one message, so they
// add at most one issue per run.
void CheckParties(const TInvoice& AInvoice, TIssueList& AList)
{
    using K = TInvoicePartyKind;
    const QString seller = QStringLiteral("Podmiot1");
    if (!AInvoice.HasParty(K::ipkSeller)) {
        AList.Error(seller, ValidatorText("Brak danych sprzedawcy."));
    } else {
        const TInvoiceParty p = AInvoice.Party(K::ipkSeller);
        if (!IsTenDigits(p.TaxId))
            AList.Error(seller, ValidatorText("NIP sprzedawcy musi mieć 10 cyfr."));
        if (p.Name.trimmed().isEmpty())
            AList.Error(seller, ValidatorText("Brak nazwy sprzedawcy."));
        // An invoice marked External may lack the seller's address; the same flag lifts the bank
        // account rule in CheckPayment.
        if (!AInvoice.External && p.Address.Line1.trimmed().isEmpty())
            AList.Error(seller, ValidatorText("Brak adresu sprzedawcy - uzupełnij adres w danych firmy."));
    }
    if (AInvoice.HasParty(K::ipkBuyer)) {
        QString message;
        if (!ValidateInvoiceParties(AInvoice.GetParties(), message))
            AList.Error(QStringLiteral("Podmiot2"), message);
    } else {
        AList.Error(QStringLiteral("Podmiot2"), ValidatorText("Brak danych nabywcy."));
    }
    if (PartyEntriesOfKind(AInvoice.Parties, K::ipkSellerBefore).size() > 1)
        AList.Error(QStringLiteral("Podmiot1K"), ValidatorText("Najwyżej jeden zestaw danych sprzedawcy przed korektą."));
    if ((AInvoice.HasParty(K::ipkSellerBefore) || AInvoice.HasParty(K::ipkBuyerBefore))
        && !IsCorrectionKind(AInvoice.Kind))
        AList.Error(QStringLiteral("Podmiot1K"), ValidatorText("Dane stron przed korektą podaje się tylko na fakturze korygującej."));
}

// A date of 0 means that the date is not set, here and in the later checks.
void CheckHeader(const TInvoice& AInvoice, bool ARequireNumber, TIssueList& AList)
{
    if (AInvoice.IssueDate == 0)
        AList.Error(QStringLiteral("P_1"), ValidatorText("Brak daty wystawienia."));
    // A series is enough in place of a number. With ARequireNumber false neither is asked for.
    if (ARequireNumber && AInvoice.Number.trimmed().isEmpty() && AInvoice.SeriesId == 0)
        AList.Error(QStringLiteral("P_2"), ValidatorText("Brak numeru faktury i serii numeracji."));
    if (AInvoice.CurrencyCode.trimmed().size() != 3)
        AList.Error(QStringLiteral("KodWaluty"), ValidatorText("Kod waluty musi mieć 3 litery (ISO 4217)."));
    // Written as a negated test so that a rate that is not a number fails as well as zero or a
    // negative one. A foreign-currency invoice whose VAT sums to zero needs no rate.
    if (AInvoice.IsForeignCurrency() && !(AInvoice.ExchangeRate > 0) && !SummaryVat(AInvoice.Summary).IsZero())
        AList.Error(QStringLiteral("P_14_xW"),
                    ValidatorText("Faktura w walucie obcej z podatkiem wymaga kursu do przeliczenia VAT na złote."));
    if (AInvoice.SaleDate != 0 && (AInvoice.PeriodFrom != 0 || AInvoice.PeriodTo != 0))
        AList.Error(QStringLiteral("P_6"), ValidatorText("Podaj datę sprzedaży albo okres, którego dotyczy faktura - nie oba."));
    // True when exactly one end of the period is set. The order of the dates is compared only when
    // both are there, and equal dates pass as a one-day period.
    if ((AInvoice.PeriodFrom != 0) != (AInvoice.PeriodTo != 0))
        AList.Error(QStringLiteral("OkresFa"), ValidatorText("Okres faktury wymaga daty początkowej i końcowej."));
    else if (AInvoice.PeriodFrom != 0 && AInvoice.PeriodFrom > AInvoice.PeriodTo)
        AList.Error(QStringLiteral("OkresFa"), ValidatorText("Początek okresu faktury jest późniejszy niż koniec."));
}

// What CheckLines learned about the lines that CheckAnnotations must match with invoice-level
// annotations. One matching line is enough to set a flag.
struct TLineFlags {
    bool Exempt = false;
    bool ReverseCharge = false;
    bool Annex15 = false;
};

TLineFlags CheckLines(const TInvoice& AInvoice, TIssueList& AList)
{
    const TInvoiceLines& lines = AInvoice.Lines;
    const bool hasAfter = std::any_of(lines.begin(), lines.end(), [](const TInvoiceLine& L) { return !L.Before; });
    const bool hasBefore = std::any_of(lines.begin(), lines.end(), [](const TInvoiceLine& L) { return L.Before; });
    const TInvoiceKind kind = AInvoice.Kind;
    // The other kinds may come without lines: an advance invoice is described by its order lines,
    // and a correction may change only the data of the parties.
    if ((kind == TInvoiceKind::ikVat || kind == TInvoiceKind::ikSettlement || kind == TInvoiceKind::ikSimplified)
        && !hasAfter)
        AList.Error(QStringLiteral("FaWiersz"), ValidatorText("Faktura musi mieć co najmniej jedną pozycję."));
    if (lines.size() > KMaxLines)
        AList.Error(QStringLiteral("FaWiersz"), ValidatorText("Faktura może mieć najwyżej %1 pozycji.").arg(KMaxLines));
    if (hasBefore && !IsCorrectionKind(kind))
        AList.Error(QStringLiteral("StanPrzed"), ValidatorText("Pozycje „przed korektą” występują tylko na fakturze korygującej."));

    const bool margin = AInvoice.Margin != TMarginProcedure::mpNone;
    TLineFlags flags;
    // Line numbers seen so far, apart for the lines before and after a correction, with their counts.
    QHash<int, int> seen[2];
    for (const TInvoiceLine& line : lines) {
        const QString field = QStringLiteral("FaWiersz %1").arg(line.LineNo);
        if (line.LineNo < 1)
            AList.Error(field, ValidatorText("Numer pozycji musi być większy od zera."));
        int& earlier = seen[line.Before ? 1 : 0][line.LineNo];
        // Adds one error for each earlier line with the same number. A number used three times
        // gives 0 + 1 + 2 = 3 errors, so the count must be raised after this loop.
        for (int i = 0; i < earlier; ++i)
            AList.Error(field, ValidatorText("Numer pozycji %1 powtarza się.").arg(line.LineNo));
        ++earlier;
        if (line.Name.trimmed().isEmpty())
            AList.Error(field, ValidatorText("Brak nazwy towaru lub usługi."));
        if (line.Name.size() > KMaxLineName)
            AList.Error(field, ValidatorText("Nazwa towaru lub usługi może mieć najwyżej 512 znaków."));
        // Margin invoices and lines with an OSS rate skip this test, in step with
        // VatSummaryCategoryOf, which does not look at the rate code for them either.
        if (!margin && line.OssRate == 0 && !IsVatRateCode(line.VatRate))
            AList.Error(field, ValidatorText("Nieprawidłowa stawka VAT: \"%1\".").arg(line.VatRate));
        if (!line.Gtu.isEmpty() && !IsGtuCode(line.Gtu))
            AList.Error(field, ValidatorText("Nieprawidłowe oznaczenie GTU: \"%1\".").arg(line.Gtu));
        if (!line.ProcedureCode.isEmpty() && !IsProcedureCode(line.ProcedureCode))
            AList.Error(field, ValidatorText("Nieprawidłowe oznaczenie procedury: \"%1\".").arg(line.ProcedureCode));
        // Lines from before a correction describe the old state, so they must not demand
        // annotations on the new document.
        if (!line.Before) {
            flags.Exempt |= line.VatRate == QLatin1String("zw");
            flags.ReverseCharge |= line.VatRate == QLatin1String("oo");
            flags.Annex15 |= line.Annex15;
        }
    }
    return flags;
}

// Covers the references to other invoices: corrected ones, which belong only on corrections, and
// advance ones, which a settlement must name.
void CheckCorrectionsAndAdvances(const TInvoice& AInvoice, TIssueList& AList)
{
    using K = TInvoiceKind;
    const QString corrected = QStringLiteral("DaneFaKorygowanej");
    if (IsCorrectionKind(AInvoice.Kind)) {
        if (AInvoice.Corrected.isEmpty())
            AList.Error(corrected, ValidatorText("Wskaż fakturę korygowaną."));
        // Each incomplete reference adds its own error, and one missing both number and date still
        // adds just one.
        for (const TInvoiceCorrectedRef& ref : AInvoice.Corrected)
            if (ref.Number.trimmed().isEmpty() || ref.IssueDate == 0)
                AList.Error(corrected, ValidatorText("Faktura korygowana wymaga numeru i daty wystawienia."));
        if (AInvoice.CorrectionReason.trimmed().isEmpty())
            AList.Warning(QStringLiteral("PrzyczynaKorekty"), ValidatorText("Nie podano przyczyny korekty."));
        // Only a warning, raised when there are no lines, no earlier party data and no corrected
        // number. Corrections of advance invoices are left out of it.
        if (AInvoice.Lines.isEmpty() && !AInvoice.HasParty(TInvoicePartyKind::ipkSellerBefore)
            && !AInvoice.HasParty(TInvoicePartyKind::ipkBuyerBefore) && AInvoice.CorrectedNumber.isEmpty()
            && !IsAdvanceKind(AInvoice.Kind))
            AList.Warning(QStringLiteral("FaWiersz"), ValidatorText("Korekta nie zmienia pozycji ani danych stron."));
    } else {
        if (!AInvoice.Corrected.isEmpty())
            AList.Error(corrected, ValidatorText("Faktury korygowane wskazuje się tylko na fakturze korygującej."));
        if (AInvoice.CorrectionType != TCorrectionType::ctNone)
            AList.Error(QStringLiteral("TypKorekty"), ValidatorText("Typ korekty podaje się tylko na fakturze korygującej."));
    }

    // Tests the plain advance kind and not IsAdvanceKind, so corrections of advance invoices are
    // not held to these two rules.
    if (AInvoice.Kind == K::ikAdvance) {
        if (AInvoice.OrderLines.isEmpty())
            AList.Error(QStringLiteral("Zamowienie"), ValidatorText("Faktura zaliczkowa wymaga pozycji zamówienia lub umowy."));
        // Currency() is zero, so a negative amount is refused along with a missing one.
        if (!(AInvoice.AmountDue > Currency()))
            AList.Error(QStringLiteral("P_15"), ValidatorText("Podaj kwotę otrzymanej zaliczki."));
    }
    const QString advance = QStringLiteral("FakturaZaliczkowa");
    if ((AInvoice.Kind == K::ikSettlement || AInvoice.Kind == K::ikSettlementCorrection) && AInvoice.Advances.isEmpty())
        AList.Error(advance, ValidatorText("Faktura rozliczająca wymaga wskazania faktur zaliczkowych."));
    // Runs for all invoice kinds, not just settlements. Either of the two numbers identifies the
    // advance invoice.
    for (const TInvoiceAdvanceRef& ref : AInvoice.Advances)
        if (ref.Number.trimmed().isEmpty() && ref.KsefNumber.trimmed().isEmpty())
            AList.Error(advance, ValidatorText("Faktura zaliczkowa wymaga numeru albo numeru KSeF."));
}

// Compares the invoice-level annotations with the flags gathered from the lines. AFlags must come
// from the same invoice.
void CheckAnnotations(const TInvoice& AInvoice, const TLineFlags& AFlags, TIssueList& AList)
{
    const bool exemption = AInvoice.Exemption != TExemptionBasis::ebNone;
    if (AFlags.Exempt && !exemption)
        AList.Error(QStringLiteral("P_19"), ValidatorText("Sprzedaż zwolniona (zw) wymaga podstawy zwolnienia (przepis ustawy, "
                                              "dyrektywy lub inna podstawa)."));
    if (exemption && AInvoice.ExemptionText.trimmed().isEmpty())
        AList.Error(QStringLiteral("P_19"), ValidatorText("Podaj podstawę prawną zwolnienia."));
    // The reverse mismatch is milder: an exempt line without a basis is an error, a basis without
    // an exempt line only a warning.
    if (exemption && !AFlags.Exempt)
        AList.Warning(QStringLiteral("P_19"), ValidatorText("Wskazano podstawę zwolnienia, ale żadna pozycja nie ma stawki zw."));
    if (AFlags.ReverseCharge && !AInvoice.ReverseCharge)
        AList.Error(QStringLiteral("P_18"),
                    ValidatorText("Pozycja z odwrotnym obciążeniem (oo) wymaga adnotacji „odwrotne obciążenie”."));
    // All three conditions must hold: an annex 15 line, no split payment annotation and an amount
    // due above the limit. The conversion to PLN runs only when the first two do.
    if (AFlags.Annex15 && !AInvoice.SplitPayment && AmountDueAbovePln(AInvoice, KSplitPaymentThresholdPln))
        AList.Error(QStringLiteral("P_18A"), ValidatorText("Faktura na towary lub usługi z załącznika 15 powyżej 15 000 zł wymaga "
                                               "adnotacji „mechanizm podzielonej płatności”."));
    if (AInvoice.NewVehiclesFlag && AInvoice.NewVehicles.isEmpty())
        AList.Error(QStringLiteral("NowySrodekTransportu"), ValidatorText("Dostawa nowych środków transportu wymaga danych pojazdów."));
}

void CheckPayment(const TInvoice& AInvoice, TIssueList& AList)
{
    // A paid invoice needs either a payment date or at least one payment entry. A partly paid one
    // needs entries, as a date alone does not tell the amount.
    if (AInvoice.PaymentStatus == TPaymentStatus::psPaid && AInvoice.PaymentDate == 0 && AInvoice.Payments.isEmpty())
        AList.Error(QStringLiteral("DataZaplaty"), ValidatorText("Podaj datę zapłaty."));
    if (AInvoice.PaymentStatus == TPaymentStatus::psPartiallyPaid && AInvoice.Payments.isEmpty())
        AList.Error(QStringLiteral("ZaplataCzesciowa"), ValidatorText("Podaj kwoty i daty zapłat częściowych."));
    const QString account = QStringLiteral("RachunekBankowy");
    // Spaces count towards the length here, although a number made only of spaces is treated as
    // empty.
    for (const TInvoiceBankAccount& a : AInvoice.BankAccounts)
        if (a.Number.trimmed().isEmpty() || a.Number.size() > KMaxAccountNumber)
            AList.Error(account, ValidatorText("Numer rachunku bankowego jest pusty albo za długi (najwyżej 34 znaki)."));
    if (AInvoice.PaymentForm == TPaymentForm::pfTransfer && !AInvoice.External
        && !HasSellerBankAccount(AInvoice.BankAccounts))
        AList.Error(account, ValidatorText("Płatność przelewem wymaga rachunku bankowego sprzedawcy - wybierz rachunek firmy "
                               "(rachunki firmy dodaje się w module Przelewy)."));
    // The identifier and the link are optional, so their form is checked only when they are
    // filled.
    if (!AInvoice.Ipksef.isEmpty() && !IsValidIpksef(AInvoice.Ipksef))
        AList.Error(QStringLiteral("IPKSeF"), ValidatorText("Identyfikator płatności KSeF ma 13 znaków: 3 cyfry i 10 liter lub cyfr."));
    if (!AInvoice.PaymentLink.isEmpty() && !IsValidPaymentLink(AInvoice.PaymentLink))
        AList.Error(QStringLiteral("LinkDoPlatnosci"), ValidatorText("Link do płatności musi być adresem http(s) z parametrem IPKSeF "
                                                         "(identyfikator płatności KSeF)."));
    // A due date is enough by itself. Without one, quantity, unit and starting event are all
    // required, so 14 with a unit but no event is refused.
    for (const TInvoicePaymentTerm& t : AInvoice.PaymentTerms)
        if (t.DueDate == 0 && (t.Quantity == 0 || t.UnitName.trimmed().isEmpty() || t.StartEvent.trimmed().isEmpty()))
            AList.Error(QStringLiteral("TerminPlatnosci"),
                        ValidatorText("Termin płatności wymaga daty albo opisu (ilość, jednostka, zdarzenie początkowe)."));
}

} // namespace

// The exception text lists errors only, below the caption, while FIssues keeps the full list with
// the warnings.
EInvoiceValidation::EInvoiceValidation(const TInvoiceIssues& AIssues, const QString& ACaption)
    : EInvoiceError(ACaption + KCrLf + InvoiceIssuesText(AIssues, true)), FIssues(AIssues)
{
}

TInvoiceIssues ValidateInvoice(const TInvoice& AInvoice, bool ARequireNumber)
{
    TIssueList list;
    CheckParties(AInvoice, list);
    CheckHeader(AInvoice, ARequireNumber, list);
    const TLineFlags flags = CheckLines(AInvoice, list);
    CheckCorrectionsAndAdvances(AInvoice, list);
    CheckAnnotations(AInvoice, flags, list);
    CheckPayment(AInvoice, list);
    return list.Issues;
}

// False for an empty list and for one that holds nothing but warnings, so warnings alone do not
// count as failure.
bool InvoiceHasErrors(const TInvoiceIssues& AIssues)
{
    return std::any_of(AIssues.begin(), AIssues.end(),
                       [](const TInvoiceIssue& AIssue) { return AIssue.Severity == TInvoiceIssueSeverity::iisError; });
}

// Returns an empty text when nothing qualifies. Field names are left out, so each message has to
// make sense without them.
QString InvoiceIssuesText(const TInvoiceIssues& AIssues, bool AErrorsOnly)
{
    QStringList messages;
    for (const TInvoiceIssue& issue : AIssues)
        if (!AErrorsOnly || issue.Severity == TInvoiceIssueSeverity::iisError)
            messages << issue.Message;
    return messages.join(KCrLf);
}

// The length is tested first, which also makes the step to begin() + 3 valid. "123ABCdef4567"
// passes: three digits, then ten ASCII letters or digits.
bool IsValidIpksef(const QString& AText)
{
    return AText.size() == KIpksefLength && std::all_of(AText.begin(), AText.begin() + 3, IsValidatorDigit)
        && std::all_of(AText.begin() + 3, AText.end(), IsAsciiLetterOrDigit);
}

// The scheme and the parameter name are matched with exact case.
bool IsValidPaymentLink(const QString& AText)
{
    if (!AText.startsWith(QLatin1String("http://")) && !AText.startsWith(QLatin1String("https://")))
        return false;
    const QString key = QStringLiteral("IPKSeF=");
    const qsizetype at = AText.indexOf(key);
    if (at < 0)
        return false;
    const qsizetype query = AText.indexOf(u'?');
    // The question mark has to come before the key, so the same text inside the path does not
    // count as a parameter. When fewer than 13 characters follow the key, mid returns a shorter
    // text and the length test in IsValidIpksef refuses it.
    return query >= 0 && query < at && IsValidIpksef(AText.mid(at + key.size(), KIpksefLength));
}
