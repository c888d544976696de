/*
 * Turns the register's enumerations into stored codes and Polish captions, cleans an asset card,
 * and computes its amounts, months and texts. Captions are looked up by enumerator position
 * through FaName, and codes go back to enumerators through FaFromCode, so the tables here and the
 * enum declarations must keep one order. Normalized is the central step: it returns a copy in
 * which fields that do not fit the kind, method or disposal are cleared and the disposal VAT is
 * recomputed. The other methods read the card as it stands, and several repeat a default or a trim
 * so that they also work before normalisation. The functions keep no state between calls.
 */
#include "assets/register/uFixedAsset.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <array>

namespace {

// The enumerator's ordinal is the index, so each table must list its captions in declaration
// order. at() throws std::out_of_range for a value past the table instead of reading beyond it.
template <typename E, std::size_t N>
QString FaName(E AValue, const std::array<const char16_t*, N>& ANames)
{
    return QString::fromUtf16(ANames.at(static_cast<std::size_t>(AValue)));
}

// Inverse of the ...Code functions. N is given by hand in each call and must equal the number of
// enumerators; nothing ties it to the enum. With AFirstCode 1 and N 7 the codes 1 to 7 pass, and 7
// becomes ordinal 6.
template <typename E, std::size_t N>
E FaFromCode(int ACode, int AFirstCode, const QString& AMessage)
{
    // The range is tested before the cast, because a cast to the enum would accept any number.
    if (ACode < AFirstCode || ACode >= AFirstCode + int(N))
        throw EArgumentOutOfRange(Format(AMessage, ACode));
    return static_cast<E>(ACode - AFirstCode);
}

const std::array<const char16_t*, 2> FaKindNames = {u"Środek trwały", u"Wartość niematerialna i prawna"};
const std::array<const char16_t*, 4> FaIntangibleNames = {
    u"Licencje na programy komputerowe, prawa autorskie", u"Licencje na wyświetlanie filmów, emisję programów",
    u"Zakończone prace rozwojowe", u"Pozostałe wartości niematerialne i prawne"};
const std::array<const char16_t*, 6> FaSourceNames = {u"Zakup", u"Wytworzenie we własnym zakresie", u"Darowizna, spadek",
                                                      u"Wprowadzenie z majątku prywatnego", u"Ujawnienie (spis z natury)",
                                                      u"Inne"};
// A new method needs its caption here at the same position, a larger count, and the same count in
// DepreciationMethodFromCode.
const std::array<const char16_t*, 7> FaMethodNames = {
    u"Liniowa", u"Degresywna", u"Stawka indywidualna", u"Jednorazowo (do 10 000 zł)",
    u"Jednorazowo - de minimis (50 000 euro)", u"Jednorazowo - fabrycznie nowe (do 100 000 zł)", u"Bez amortyzacji"};
const std::array<const char16_t*, 4> FaBasisNames = {u"", u"Używany przed nabyciem", u"Ulepszony przed wprowadzeniem",
                                                     u"Inwestycja w obcym środku trwałym"};
const std::array<const char16_t*, 3> FaFrequencyNames = {u"Co miesiąc", u"Co kwartał", u"Na koniec roku"};
const std::array<const char16_t*, 8> FaDisposalNames = {
    u"", u"Sprzedaż", u"Likwidacja", u"Niedobór", u"Darowizna, nieodpłatne przekazanie",
    u"Wycofanie do majątku prywatnego", u"Inne", u"Zwrot do sprzedawcy"};
const std::array<const char16_t*, 4> FaChangeNames = {u"Ulepszenie", u"Korekta wartości początkowej", u"Zmiana stawki",
                                                      u"Zmiana prawa do odliczenia VAT"};

// Twelve bits, one for each month; January is bit 0 and December bit 11.
constexpr qint32 FaAllMonths = 0xFFF;

// Up to and including the space at both ends.
QString FaTrim(const QString& AText)
{
    // Control characters go as well as spaces, but a non-breaking space (160) stays, unlike with
    // QString::trimmed. In a text made up wholly of such characters b runs up to e and the result
    // is empty.
    qsizetype b = 0, e = AText.size();
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

// The day is ignored and the result is the first of the month: 31 January gives 1 February, and
// any day of December gives 1 January of the next year.
TDateTime FaNextMonth(TDateTime AMonth)
{
    int y, m, d;
    DecodeDate(AMonth, y, m, d);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

int FaYear(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return y;
}

int FaMonth(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return m;
}

// Indexed by month number minus 1.
const char* const FaRoman[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

} // namespace

int FixedAssetKindCode(TFixedAssetKind AValue) { return int(AValue) + 1; }
QString FixedAssetKindName(TFixedAssetKind AValue) { return FaName(AValue, FaKindNames); }
TFixedAssetKind FixedAssetKindFromCode(int ACode)
{
    return FaFromCode<TFixedAssetKind, 2>(ACode, 1, QStringLiteral("Nieznany rodzaj składnika majątku: %d."));
}
int IntangibleKindCode(TIntangibleKind AValue) { return int(AValue) + 1; }
QString IntangibleKindName(TIntangibleKind AValue) { return FaName(AValue, FaIntangibleNames); }
TIntangibleKind IntangibleKindFromCode(int ACode)
{
    return FaFromCode<TIntangibleKind, 4>(ACode, 1, QStringLiteral("Nieznany rodzaj wartości niematerialnej i prawnej: %d."));
}
// Shortest write-off period in months for each kind.
int IntangibleKindMinMonths(TIntangibleKind AValue)
{
    switch (AValue) {
    case ikSoftware:
    case ikFilmLicense: return 24;
    case ikDevelopment: return 12;
    case ikOther: return 60;
    }
    // Reached just for a value that is none of the enumerators; it gets the same 60 months as
    // ikOther.
    return 60;
}
int AssetSourceCode(TAssetSource AValue) { return int(AValue) + 1; }
QString AssetSourceName(TAssetSource AValue) { return FaName(AValue, FaSourceNames); }
TAssetSource AssetSourceFromCode(int ACode)
{
    return FaFromCode<TAssetSource, 6>(ACode, 1, QStringLiteral("Nieznane źródło nabycia: %d."));
}
int DepreciationMethodCode(TDepreciationMethod AValue) { return int(AValue) + 1; }
QString DepreciationMethodName(TDepreciationMethod AValue) { return FaName(AValue, FaMethodNames); }
TDepreciationMethod DepreciationMethodFromCode(int ACode)
{
    return FaFromCode<TDepreciationMethod, 7>(ACode, 1, QStringLiteral("Nieznana metoda amortyzacji: %d."));
}
// Starts at 0, not 1, so ibNone is stored as 0. The lower bound passed in IndividualBasisFromCode
// must stay in step with this.
int IndividualBasisCode(TIndividualBasis AValue) { return int(AValue); }
QString IndividualBasisName(TIndividualBasis AValue) { return FaName(AValue, FaBasisNames); }
TIndividualBasis IndividualBasisFromCode(int ACode)
{
    return FaFromCode<TIndividualBasis, 4>(ACode, 0, QStringLiteral("Nieznana podstawa stawki indywidualnej: %d."));
}
int DepreciationFrequencyCode(TDepreciationFrequency AValue) { return int(AValue) + 1; }
QString DepreciationFrequencyName(TDepreciationFrequency AValue) { return FaName(AValue, FaFrequencyNames); }
TDepreciationFrequency DepreciationFrequencyFromCode(int ACode)
{
    return FaFromCode<TDepreciationFrequency, 3>(ACode, 1, QStringLiteral("Nieznana częstotliwość odpisów: %d."));
}
// Also starts at 0: a card that has not been disposed of stores 0 for dkNone.
int DisposalKindCode(TDisposalKind AValue) { return int(AValue); }
QString DisposalKindName(TDisposalKind AValue) { return FaName(AValue, FaDisposalNames); }
TDisposalKind DisposalKindFromCode(int ACode)
{
    return FaFromCode<TDisposalKind, 8>(ACode, 0, QStringLiteral("Nieznany sposób wyksięgowania: %d."));
}
int FixedAssetChangeKindCode(TFixedAssetChangeKind AValue) { return int(AValue) + 1; }
QString FixedAssetChangeKindName(TFixedAssetChangeKind AValue) { return FaName(AValue, FaChangeNames); }
TFixedAssetChangeKind FixedAssetChangeKindFromCode(int ACode)
{
    return FaFromCode<TFixedAssetChangeKind, 4>(ACode, 1, QStringLiteral("Nieznany rodzaj zmiany środka trwałego: %d."));
}

// A date of 0 gets no special treatment here, so FirstDepreciationMonth and ValueChangesUpTo test
// for it before they call this.
TDateTime FixedAssetMonthStart(TDateTime ADate)
{
    int y, m, d;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, 1);
}

// Gives the starting values of a new card. They differ from the defaults of the struct, where the
// percentages and the coefficient are zero, so a card built directly is not the same.
TFixedAsset NewFixedAsset(qint32 ACompanyId, TFixedAssetKind AKind, TDateTime ADate)
{
    TFixedAsset a;
    a.CompanyId = ACompanyId;
    a.Kind = AKind;
    a.AcquisitionDate = a.UseDate = a.EntryDate = DateOf(ADate);
    a.Source = asPurchase;
    a.BusinessUsePercent = Currency::FromInt(100);
    a.Method = dmLinear;
    a.Coefficient = Currency::FromInt(1);
    a.Frequency = dfMonthly;
    // The field's own default is 0, so the -1 is found just on cards that start here.
    a.YearsUsedBefore = -1;
    a.VatDeductionPercent = Currency::FromInt(100);
    a.IntangibleKind = ikSoftware;
    // 50% a year writes the asset off in 24 months, the minimum that IntangibleKindMinMonths gives
    // for ikSoftware, the kind set just above.
    if (AKind == fakIntangible)
        a.Rate = Currency::FromInt(50);
    return a;
}

// Works on a copy and leaves the card itself untouched. The order matters: the disposal kind is
// settled first, then the value and VAT rate that depend on it, then the VAT that depends on
// those.
TFixedAsset TFixedAsset::Normalized() const
{
    TFixedAsset a = *this;
    a.InventoryNumber = FaTrim(a.InventoryNumber);
    a.Name = FaTrim(a.Name);
    a.Document = FaTrim(a.Document);
    a.DisposalReason = FaTrim(a.DisposalReason);
    a.Notes = FaTrim(a.Notes);
    // The classification symbol belongs to tangible assets, so changing the kind to intangible
    // drops it.
    a.KstSymbol = a.Kind == fakTangible ? FaTrim(a.KstSymbol) : QString();
    // The time of day is cut off, so later comparisons are between whole days; a date of 0 stays
    // 0.
    a.AcquisitionDate = DateOf(a.AcquisitionDate);
    a.UseDate = DateOf(a.UseDate);
    a.EntryDate = DateOf(a.EntryDate);
    a.DisposalDate = DateOf(a.DisposalDate);
    // Zero is read as not given. For the coefficient the neutral value is 1, for the business use
    // below it is 100%.
    if (a.Coefficient.IsZero())
        a.Coefficient = Currency::FromInt(1);
    if (a.BusinessUsePercent.IsZero())
        a.BusinessUsePercent = Currency::FromInt(100);
    // Without a date there is no disposal. Resetting the kind here makes the tests below clear the
    // value, the VAT rate, the VAT and both document links, so this block has to stay ahead of
    // them.
    if (a.DisposalDate == 0) {
        a.DisposalKind = dkNone;
        a.DisposalReason.clear();
    }
    a.DisposalVatRate = FaTrim(a.DisposalVatRate);
    if (!DisposalHasValue(a.DisposalKind)) {
        a.DisposalValue = Currency();
        a.DisposalVatRate.clear();
    }
    // A VAT amount already on the card is overwritten: a value of 1 000,00 at "23" gives 230,00.
    // For "zw" VatAmount returns 0 and the exempt flag carries the information.
    if (!a.DisposalVatRate.isEmpty()) {
        a.DisposalVat = VatAmount(a.DisposalValue, a.DisposalVatRate);
        a.DisposalVatExempt = a.DisposalVatRate == u"zw";
    } else {
        // With no rate the VAT is zero, but the exempt flag is left alone here, so a sale can
        // still be marked exempt without a rate.
        a.DisposalVat = Currency();
    }
    if (!a.DisposalHasVat())
        a.DisposalVatExempt = false;
    // The invoice link is kept for a sale and the VAT entry link for a donation or withdrawal, so
    // a normalised card holds at most one of them.
    if (a.DisposalKind != dkSale)
        a.DisposalInvoiceId = 0;
    if (!IsGratuitousDisposal(a.DisposalKind))
        a.DisposalVatEntryId = 0;
    // Stray higher bits are dropped. A season of all twelve months means the same as no season, so
    // it is stored as 0.
    a.SeasonMonths &= FaAllMonths;
    if (a.SeasonMonths == FaAllMonths)
        a.SeasonMonths = 0;
    // Without input VAT the deduction settings have nothing to act on and return to their
    // defaults.
    if (a.InputVat <= Currency()) {
        a.InputVat = Currency();
        a.VatDeductionPercent = Currency::FromInt(100);
        a.VatProportion = false;
    }
    // From here on the parameters of the methods not chosen are cleared. Switching the method and
    // normalising therefore loses the values entered for the previous one.
    if (a.Method != dmIndividual) {
        a.IndividualMonths = 0;
        a.IndividualBasis = ibNone;
    }
    if (a.Method != dmOneOffDeMinimis && a.Method != dmOneOffNew)
        a.OneOffAmount = Currency();
    // The two one-off methods with a limit keep their rate, since it applies to the rest above
    // OneOffAmount.
    if (!MethodUsesRate(a.Method))
        a.Rate = Currency();
    if (a.Method != dmLinear && a.Method != dmDegressive)
        a.Coefficient = Currency::FromInt(1);
    return a;
}

QString TFixedAsset::Caption() const
{
    // Trimming the joined text removes the space left over when the number or the name is empty.
    QString r = FaTrim(InventoryNumber + u' ' + Name);
    if (!KstSymbol.isEmpty())
        r += QStringLiteral(" (") + KstSymbol + u')';
    return r;
}

// The day of disposal itself already counts as disposed.
bool TFixedAsset::IsDisposedAt(TDateTime ADate) const
{
    return IsDisposed() && DateOf(ADate) >= DateOf(DisposalDate);
}

Currency TFixedAsset::DepreciationBase() const
{
    // Zero percent stands for 100, so this also works on a card that was not normalised. The
    // product needs 128 bits: FixedAssetMaxAmount in raw units times 100% in raw units is about
    // 10^19, more than 64 bits hold. Halves go to the even grosz: 0,01 at 50% gives 0,00 and 0,03
    // gives 0,02.
    const Currency pct = BusinessUsePercent.IsZero() ? Currency::FromInt(100) : BusinessUsePercent;
    // value × percent / 100 to the grosz in one exact step: raw × raw / (scale × 100 × 100).
    const __int128 grosze = RoundedDivide(static_cast<__int128>(InitialValue.Raw()) * pct.Raw(),
                                          static_cast<__int128>(Currency::Scale) * 100 * 100, TRoundingMode::HalfEven);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

Currency TFixedAsset::OneOffValue() const
{
    const Currency base = DepreciationBase();
    // An amount of zero or one above the base means the whole base. With a base of 80 000, 50 000
    // stays 50 000, while 0 or 90 000 gives 80 000.
    return OneOffAmount > Currency() && OneOffAmount <= base ? OneOffAmount : base;
}

// For dates of 15 March, the one-off methods start on 1 March and the rest on 1 April. The
// low-value method goes by the date of use, the others by the date of entry. Returns 0 when the
// date it needs is missing.
TDateTime TFixedAsset::FirstDepreciationMonth() const
{
    switch (Method) {
    case dmOneOffLowValue:
        return UseDate == 0 ? 0 : FixedAssetMonthStart(UseDate);
    case dmOneOffDeMinimis:
    case dmOneOffNew:
        return EntryDate == 0 ? 0 : FixedAssetMonthStart(EntryDate);
    // dmNone lands here too and gets a month, so a month in the result does not mean that anything
    // is depreciated.
    default:
        return EntryDate == 0 ? 0 : FaNextMonth(FixedAssetMonthStart(EntryDate));
    }
}

QString TFixedAsset::MethodText() const
{
    QString r = DepreciationMethodName(Method);
    switch (Method) {
    case dmLinear:
    case dmDegressive:
        r += u' ' + PercentText(Rate);
        if (Coefficient != Currency::FromInt(1))
            r += QStringLiteral(" × ") + FormatCurr(QStringLiteral("0.0#"), Coefficient);
        break;
    case dmIndividual:
        r = Format(QStringLiteral("%s - %d mies."), r, IndividualMonths);
        break;
    case dmOneOffDeMinimis:
    case dmOneOffNew:
        // Strictly less than the base, because an amount equal to it leaves no rest to describe.
        if (OneOffAmount > Currency() && OneOffAmount < DepreciationBase())
            r += Format(QStringLiteral(" %s, reszta %s"), MoneyText(OneOffAmount), PercentText(Rate));
        break;
    default:
        break;
    }
    if (IsSeasonal())
        r += QStringLiteral(", sezonowo ") + SeasonText();
    return r;
}

bool TFixedAsset::IsSeasonal() const
{
    // Masked again so that the answer is right on a card that was not normalised; an empty and a
    // full mask both mean the whole year.
    const qint32 m = SeasonMonths & FaAllMonths;
    return m != 0 && m != FaAllMonths;
}

bool TFixedAsset::IsSeasonMonth(int AMonth) const
{
    if (AMonth < 1 || AMonth > 12)
        return false;
    // Without a season each month from 1 to 12 counts, so the empty mask must not reach the bit
    // test below.
    if (!IsSeasonal())
        return true;
    return (SeasonMonths >> (AMonth - 1)) & 1;
}

// Gives 12 for a card without a season, never 0.
int TFixedAsset::SeasonMonthCount() const
{
    int n = 0;
    for (int m = 1; m <= 12; ++m)
        n += IsSeasonMonth(m) ? 1 : 0;
    return n;
}

// Writes one unbroken run as a range and anything else as a list. The run may wrap past December.
QString TFixedAsset::SeasonText() const
{
    if (!IsSeasonal())
        return QString();
    const qint32 bits = SeasonMonths & FaAllMonths;
    const int count = SeasonMonthCount();
    for (int m = 1; m <= 12; ++m) {
        const int prev = m == 1 ? 12 : m - 1;
        // Looks for a month that opens a run: it is in the season and the one before it, with
        // December before January, is not.
        if (!IsSeasonMonth(m) || IsSeasonMonth(prev))
            continue;
        // The last month if all the season's months followed m without a gap. November to February
        // has 4 months, so m = 11 gives (10 + 3) % 12 + 1 = 2.
        const int last = (m - 1 + count - 1) % 12 + 1;
        // The masks agree when the season is a single run. April, May and September never match
        // and fall through to the list "IV, V, IX".
        if (SeasonMask(m, last) == bits) {
            QString r = QString::fromLatin1(FaRoman[m - 1]);
            if (count > 1)
                r += u'-' + QString::fromLatin1(FaRoman[last - 1]);
            return r;
        }
    }
    QStringList r;
    for (int m = 1; m <= 12; ++m)
        if (IsSeasonMonth(m))
            r << QString::fromLatin1(FaRoman[m - 1]);
    return r.join(QStringLiteral(", "));
}

bool TFixedAsset::HasInputVat() const
{
    return InputVat > Currency() && VatDeductionPercent > Currency();
}

// A sale counts as having VAT even with no rate chosen; a donation or withdrawal does so once it
// has a rate.
bool TFixedAsset::DisposalHasVat() const
{
    if (DisposalKind == dkSale)
        return true;
    if (IsGratuitousDisposal(DisposalKind))
        return !FaTrim(DisposalVatRate).isEmpty();
    return false;
}

QString TFixedAsset::DisposalPriceText() const
{
    if (!DisposalHasValue(DisposalKind))
        return QString();
    const QString rate = FaTrim(DisposalVatRate);
    // A zero value with a rate is still shown; just the lack of both gives an empty text.
    if (DisposalValue.IsZero() && rate.isEmpty())
        return QString();
    QString r = (DisposalKind == dkSale ? QStringLiteral("cena netto ") : QStringLiteral("wartość rynkowa "))
        + MoneyText(DisposalValue);
    if (rate.isEmpty()) {
        if (DisposalKind != dkSale)
            r += QStringLiteral(", bez VAT");
    } else if (rate == u"zw") {
        r += QStringLiteral(", VAT zw");
    } else {
        // The VAT is printed as stored, not recomputed, so it matches the rate when the card has
        // gone through Normalized.
        r += Format(QStringLiteral(", VAT %s %s"), DisposalVatRateText(rate), MoneyText(DisposalVat));
    }
    return r;
}

// Built from the inventory number each time, so changing that number changes this one too: "ST/12"
// gives "WEW/ST/12".
QString TFixedAsset::InternalVatDocumentNumber() const
{
    return QStringLiteral("WEW/") + FaTrim(InventoryNumber);
}

// A change dated 10 May works from 1 May if it is a rate change; an improvement, a value
// correction or a VAT change works from 1 June.
TDateTime TFixedAssetChange::EffectiveMonth() const
{
    const TDateTime m = FixedAssetMonthStart(Date);
    return Kind == fckRateChange ? m : FaNextMonth(m);
}

QString TFixedAssetChange::Text() const
{
    const QString name = FixedAssetChangeKindName(Kind);
    QString r;
    switch (Kind) {
    case fckRateChange: {
        const TDateTime m = EffectiveMonth();
        r = Format(QStringLiteral("%s: %s od %s"), name, PercentText(Rate), MonthYearToText(FaYear(m), FaMonth(m)));
        break;
    }
    case fckVatUseChange:
        // Rate holds the deduction percentage for this kind, not a depreciation rate.
        r = Format(QStringLiteral("%s od %s: odliczenie %s"), name, DateToText(Date), PercentText(Rate));
        break;
    default:
        r = Format(QStringLiteral("%s %s: %s"), name, DateToText(Date), MoneyText(Amount));
        break;
    }
    if (!Description.isEmpty())
        r += QStringLiteral(" - ") + Description;
    return r;
}

qint32 SeasonMask(int AFirstMonth, int ALastMonth)
{
    // This check also lets the loop below end: m runs through 1 to 12, so a last month outside
    // that range would never be met.
    if (AFirstMonth < 1 || AFirstMonth > 12 || ALastMonth < 1 || ALastMonth > 12)
        return 0;
    qint32 r = 0;
    int m = AFirstMonth;
    // The bit is set before the test, so equal months give one bit. November to February sets bits
    // 10, 11, 0 and 1.
    while (true) {
        r |= 1 << (m - 1);
        if (m == ALastMonth)
            break;
        m = m % 12 + 1;
    }
    return r;
}

bool IsOneOffMethod(TDepreciationMethod AMethod)
{
    return AMethod == dmOneOffLowValue || AMethod == dmOneOffDeMinimis || AMethod == dmOneOffNew;
}

// Overlaps with IsOneOffMethod: dmOneOffDeMinimis and dmOneOffNew satisfy both, dmOneOffLowValue
// has no rate.
bool MethodUsesRate(TDepreciationMethod AMethod)
{
    return AMethod == dmLinear || AMethod == dmDegressive || AMethod == dmOneOffDeMinimis || AMethod == dmOneOffNew;
}

bool DisposalHasValue(TDisposalKind AKind)
{
    return AKind == dkSale || AKind == dkDonation || AKind == dkWithdrawal;
}

bool IsGratuitousDisposal(TDisposalKind AKind)
{
    return AKind == dkDonation || AKind == dkWithdrawal;
}

QStringList DisposalVatRates()
{
    return {QStringLiteral("23"), QStringLiteral("8"), QStringLiteral("5"), QStringLiteral("0 KR"), QStringLiteral("zw")};
}

bool IsDisposalVatRate(const QString& ARate)
{
    // The match is exact, so a rate with spaces around it fails unless it is trimmed first.
    return DisposalVatRates().contains(ARate);
}

QString DisposalVatRateText(const QString& ARate)
{
    if (ARate == u"zw")
        return ARate;
    if (ARate == u"0 KR")
        return QStringLiteral("0%");
    return ARate + u'%';
}

Currency VatAmount(Currency AAmount, const QString& ARate)
{
    bool ok = false;
    // The success flag is needed because toInt also returns 0 for a text that is no number.
    const int rate = ARate.toInt(&ok);
    if (!ok)
        return Currency();
    // amount × rate / 100 to the grosz in one exact step.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(AAmount.Raw()) * rate, 100 * 100,
                                          TRoundingMode::HalfAwayFromZero);
    // Back from grosze to raw units of 1/10 000. For example 0,50 at 23% is 11,5 grosze, which
    // becomes 0,12.
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

QString MoneyText(Currency AAmount)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount) + QStringLiteral(" zł");
}

QString PercentText(Currency AAmount)
{
    return FormatCurr(QStringLiteral("0.##"), AAmount) + u'%';
}

TFixedAssetChanges ChangesOfAsset(const TFixedAssetChanges& AChanges, qint32 AAssetId)
{
    TFixedAssetChanges r;
    for (const TFixedAssetChange& c : AChanges)
        if (c.AssetId == AAssetId)
            r.append(c);
    return r;
}

// Adds the amounts of improvements and value corrections that have taken effect by the month of
// ADate. It does not look at AssetId, so the list must already be narrowed with ChangesOfAsset.
Currency ValueChangesUpTo(const TFixedAssetChanges& AChanges, TDateTime ADate)
{
    if (ADate == 0)
        return Currency();
    // Both sides of the comparison are first days of months: an improvement of 10 May counts for
    // any ADate from 1 June on, and not for 31 May.
    const TDateTime limit = FixedAssetMonthStart(ADate);
    Currency r;
    for (const TFixedAssetChange& c : AChanges)
        if ((c.Kind == fckImprovement || c.Kind == fckValueCorrection) && c.EffectiveMonth() <= limit)
            r += c.Amount;
    return r;
}
