/*
 * Works out whether, and from which day, a company must record sales to private persons on a
 * Polish fiscal cash register, and words the answer in Polish. Sales pass through
 * BuildFiscalYearTurnover, once for the asked year and once for the year before, and
 * BuildFiscalObligationSummary weighs the two turnovers against the settings to pick dates, a
 * reason and a state. The text functions in the lower half read that finished summary and decide
 * nothing new, so it has to be built first. Results depend on the arguments and the constant
 * tables, with no state kept between calls. A date of 0 means "no date" throughout, and business
 * buyers are left out of the sums.
 */
#include "fiscal/uFiscalObligation.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <cmath>

#include <algorithm>

namespace {

// Code is a digit followed by a letter, such as "2i"; FiscalActivityReference takes the two
// characters apart, so a code needs at least two. Name holds UTF-8 text and must be read with
// fromUtf8.
struct TObligationActivityRow {
    const char* Code;
    const char* Name;
};

// Rows are found by the numeric value of TFiscalActivity, so their order must match the enum.
// Swapping two rows would silently give both activities the wrong code and name, and a row left
// out would leave null pointers at the end of the array.
const TObligationActivityRow ObligationActivities[FiscalActivityCount] = {
    {"1a", "gaz płynny"},
    {"1b", "części do silników (CN 8409 91 00, 8409 99 00)"},
    {"1c", "silniki do pojazdów i motocykli, silniki spalinowe (CN 8407, 8408)"},
    {"1d", "nadwozia do pojazdów silnikowych (CN 8707)"},
    {"1e", "przyczepy, naczepy i kontenery (CN 8716, 8609 00)"},
    {"1f", "części przyczep, naczep i pojazdów bez napędu (CN 8716 90)"},
    {"1g", "części i akcesoria do pojazdów silnikowych (CN 8708, 9401), bez motocykli"},
    {"1h", "komputery, tablety, urządzenia peryferyjne, konsole i ich części"},
    {"1i", "sprzęt elektroniczny: RTV, telefony, monitory, nawigacja, urządzenia alarmowe"},
    {"1j", "wyroby optyczne (lornetki, lunety, rzutniki)"},
    {"1k", "silniki elektryczne, prądnice i transformatory"},
    {"1l", "sprzęt fotograficzny i filmowy (aparaty, kamery, obiektywy, projektory)"},
    {"1m", "wyroby z metali szlachetnych"},
    {"1n", "nośniki danych cyfrowych i analogowych (zapisane i niezapisane)"},
    {"1o", "paliwa silnikowe i ich dodatki"},
    {"1p", "wyroby tytoniowe (CN 2401-2403)"},
    {"1q", "napoje alkoholowe powyżej 1,2% alkoholu, mieszanki piwa z napojami"},
    {"1r", "perfumy i wody toaletowe (CN 3303)"},
    {"1s", "wyroby do palenia lub wdychania bez spalania (CN 2404, 8543 40 00)"},
    {"1t", "wyroby niespożywcze z alkoholem powyżej 50% (rozpuszczalniki, płyny)"},
    {"1u", "węgiel, brykiety, koks i półkoks do celów opałowych"},
    {"1w", "towary z urządzeń obsługiwanych przez klienta (automaty)"},
    {"2a", "przewozy pasażerskie w komunikacji samochodowej (bez poz. 19 i 20)"},
    {"2b", "przewozy taksówkami (bez wynajmu samochodów z kierowcą)"},
    {"2c", "naprawa pojazdów silnikowych i motorowerów, także opon"},
    {"2d", "wymiana opon lub kół pojazdów silnikowych i motorowerów"},
    {"2e", "badania i przeglądy techniczne pojazdów"},
    {"2f", "opieka medyczna lekarzy i lekarzy dentystów (bez poz. 51)"},
    {"2g", "usługi prawnicze (bez poz. 31)"},
    {"2h", "doradztwo podatkowe"},
    {"2i", "gastronomia (placówki stacjonarne i catering)"},
    {"2j", "usługi fryzjerskie, kosmetyczne i kosmetologiczne"},
    {"2k", "wstęp na przedstawienia cyrkowe"},
    {"2l", "wstęp do wesołych miasteczek, parków rozrywki, dyskotek, sal tanecznych"},
    {"2m", "mycie i czyszczenie samochodów"},
    {"2n", "parkingi dla samochodów i innych pojazdów"},
    {"2o", "usługi przez urządzenia obsługiwane przez klienta (automaty)"},
};

// Symbol may carry a leading "ex ", dots, spaces or a range such as "64-66", and
// FiscalPartOneSymbolPrefixes takes these forms apart. An empty symbol marks an item that applies
// whatever the classification symbol is.
struct TObligationPartOneRow {
    const char* Symbol;
    const char* Name;
};

// The item number is the row's position counted from 1, so new rows can't be put in the middle
// without renumbering saved settings. IsFiscalPartOneCnItem also relies on the CN rows standing at
// positions 2 to 6.
const TObligationPartOneRow ObligationPartOne[FiscalPartOneCount] = {
    {"ex 01.6", "usługi wspomagające rolnictwo, chów i hodowlę zwierząt (bez weterynaryjnych i podkuwania koni)"},
    {"2716 00 00", "energia elektryczna"},
    {"2705 00 00", "gaz węglowy, wodny, generatorowy i podobne gazy"},
    {"2711", "gaz ziemny i pozostałe węglowodory gazowe"},
    {"ex 2201", "woda bez dodatków dostarczana siecią lub transportem"},
    {"", "para wodna, gorąca woda i powietrze do klimatyzacji"},
    {"36", "uzdatnianie i dostarczanie wody"},
    {"ex 37", "odprowadzanie i oczyszczanie ścieków (opróżnianie szamb - gdy w całości fakturą)"},
    {"38.11.1", "zbieranie odpadów innych niż niebezpieczne nadających się do recyklingu"},
    {"38.11.2", "zbieranie odpadów innych niż niebezpieczne nienadających się do recyklingu"},
    {"38.11.6", "infrastruktura przemieszczania odpadów innych niż niebezpieczne"},
    {"38.12.1", "zbieranie odpadów niebezpiecznych"},
    {"38.12.30.0", "infrastruktura przemieszczania odpadów niebezpiecznych do recyklingu"},
    {"38.21.10.0", "obróbka odpadów innych niż niebezpieczne w celu ostatecznego usunięcia"},
    {"38.22.19.0", "przetwarzanie i unieszkodliwianie pozostałych odpadów niebezpiecznych"},
    {"ex 38.22.2", "unieszkodliwianie odpadów promieniotwórczych"},
    {"39", "rekultywacja i pozostałe usługi gospodarki odpadami"},
    {"ex 49.31.10.0", "przewozy metrem - rozkładowe, ceny ustalane przez gminę lub związek"},
    {"ex 49.31.2", "miejski i podmiejski transport lądowy rozkładowy - ceny ustalane przez gminę lub związek"},
    {"ex 49.39.1", "transport rozkładowy - tylko przewozy miejskie z cenami ustalanymi przez gminę lub związek"},
    {"ex 53", "usługi pocztowe i kurierskie"},
    {"ex 55.10.10.0", "noclegi w hotelach - wyłącznie obozy dla dzieci"},
    {"ex 55.20.19.0", "obiekty noclegowe bez obsługi - wyłącznie obozy dla dzieci"},
    {"ex 55.90.1", "krótkotrwałe zakwaterowanie - gdy w całości udokumentowane fakturą"},
    {"", "usługi telekomunikacyjne (art. 2 pkt 25a ustawy o VAT)"},
    {"", "usługi nadawcze (art. 2 pkt 25b ustawy) - gdy firma świadczy też telekomunikacyjne"},
    {"", "usługi elektroniczne (art. 2 pkt 26 ustawy) - gdy firma świadczy też telekomunikacyjne"},
    {"64-66", "usługi finansowe i ubezpieczeniowe"},
    {"ex 68.20.1", "wynajem i zarządzanie nieruchomościami - faktura albo zapłata przez bank, pocztę lub SKOK"},
    {"ex 68.3", "obsługa rynku nieruchomości - gdy w całości udokumentowana fakturą"},
    {"", "czynności notarialne"},
    {"", "czynności komornika sądowego"},
    {"84", "administracja publiczna, obrona narodowa, obowiązkowe zabezpieczenia społeczne"},
    {"ex 85", "edukacja (bez nauki jazdy oraz zajęć sportowych i tanecznych)"},
    {"ex 91.01.12.0", "usługi archiwów publicznych"},
    {"94", "usługi organizacji członkowskich"},
    {"99", "usługi organizacji i zespołów eksterytorialnych"},
    {"", "parking samochodów dla pracowników firmy"},
};

// Item numbers start at 1 and the array at 0. Out-of-range numbers are clamped rather than
// rejected: item 0 yields the first row and an oversized one the last, so a caller that must tell
// bad items apart has to check the range itself, as IsFiscalPartOneLine does.
const TObligationPartOneRow& ObligationPartOneRow(TFiscalPartOneItem AItem)
{
    return ObligationPartOne[std::clamp(AItem, 1, FiscalPartOneCount) - 1];
}

int ObligationYearOf(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

int ObligationMonthOf(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return m;
}

// Gregorian rule: 2024 is a leap year, 2100 is not, and 2000 is because it divides by 400.
bool ObligationIsLeap(int AYear)
{
    return (AYear % 4 == 0 && AYear % 100 != 0) || AYear % 400 == 0;
}

// AMonth must lie in 1 to 12, since it indexes the table directly. Callers take it from a decoded
// date, which keeps it in range.
int ObligationDaysInMonth(int AYear, int AMonth)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return AMonth == 2 && ObligationIsLeap(AYear) ? 29 : days[AMonth - 1];
}

// The first day of the given month, the month number allowed to run past December.
TDateTime ObligationFirstOfMonth(int AYear, int AMonth)
{
    // Counts months from year 0 with January as 0, so the division carries the overflow into the
    // year. Month 14 of 2025 gives 2025 * 12 + 13 = 24313, which splits into year 2026 and
    // remainder 1, that is 1 February 2026.
    const int index = AYear * 12 + (AMonth - 1);
    return EncodeDate(index / 12, index % 12 + 1, 1);
}

} // namespace

// ---- settings and one sale ----

bool TFiscalObligationSettings::IsBankForm(TPaymentForm AForm) const
{
    switch (AForm) {
    case TPaymentForm::pfTransfer: return true;
    case TPaymentForm::pfCard: return CardAsBank;
    case TPaymentForm::pfMobile: return MobileAsBank;
    default: return false;
    }
}

// True when the company marked its services as remote and the selected activities are limited to
// 2f, 2g and 2h. One activity outside that set removes the exemption for the whole company.
bool TFiscalObligationSettings::RemoteExempt() const
{
    // The empty check is needed because std::all_of returns true for an empty range, which would
    // report an exemption with no activity selected.
    if (!RemoteServices || Activities.empty())
        return false;
    return std::all_of(Activities.begin(), Activities.end(), [](TFiscalActivity a) {
        return a == TFiscalActivity::fa2f || a == TFiscalActivity::fa2g || a == TFiscalActivity::fa2h;
    });
}

// Tells whether the form of payment frees this sale from the register. Only sales to non-business
// buyers paid, or due to be paid, wholly through a bank can pass.
bool TFiscalObligationSale::IsBankExempt(const TFiscalObligationSettings& ASettings) const
{
    if (BuyerKind == TFiscalBuyerKind::fbkBusiness || !IsFiscalPaidByBank(Payment))
        return false;
    // Once activities are selected the two bank switches no longer matter and the remote-services
    // rule alone decides. Without activities, either switch is enough.
    if (!ASettings.Activities.empty())
        return ASettings.RemoteExempt();
    return ASettings.BankServices || ASettings.BankMailOrder;
}

Currency TFiscalObligationSale::PartOneValue(const TFiscalObligationSettings& ASettings) const
{
    if (BuyerKind == TFiscalBuyerKind::fbkBusiness || ASettings.PartOne.empty())
        return Currency();
    Currency v = PartOne;
    if (ASettings.UncodedAsPartOne)
        v += Uncoded;
    const Currency zero;
    if (Net >= zero)
        return std::clamp(v, zero, Net);
    return std::clamp(v, Net, zero);
}

// Gives the net value that should go through the register but has not. Sales already on the
// register and bank-exempt ones yield zero, so the monthly sums built from this don't count them.
Currency TFiscalObligationSale::RegisterValue(const TFiscalObligationSettings& ASettings) const
{
    if (BuyerKind == TFiscalBuyerKind::fbkBusiness || Payment == TFiscalPaymentKind::fpkRegister
        || IsBankExempt(ASettings))
        return Currency();
    if (!ASettings.Activities.empty())
        return Net;
    return Net - PartOneValue(ASettings);
}

bool TFiscalObligationSale::NeedsRegister(const TFiscalObligationSettings& ASettings) const
{
    if (BuyerKind == TFiscalBuyerKind::fbkBusiness || Payment == TFiscalPaymentKind::fpkRegister
        || IsBankExempt(ASettings))
        return false;
    return !(Net != Currency() && RegisterValue(ASettings) == Currency());
}

// Tells whether this sale starts the obligation tied to the selected activities. Corrections and
// zero sales don't, since Net must be positive. Unlike NeedsRegister, a sale already recorded on
// the register still counts here.
bool TFiscalObligationSale::TriggersActivity(const TFiscalObligationSettings& ASettings) const
{
    if (BuyerKind == TFiscalBuyerKind::fbkBusiness || ASettings.Activities.empty() || Net <= Currency())
        return false;
    return !(ASettings.RemoteExempt() && IsFiscalPaidByBank(Payment));
}

// A name made of spaces counts as missing and gives way to the text for the source kind. A real
// name is returned as stored, without trimming.
QString TFiscalObligationSale::SourceText() const
{
    return SourceName.trimmed().isEmpty() ? FiscalSaleSourceText(Source) : SourceName;
}

// ---- code lists ----

QString FiscalActivityCode(TFiscalActivity AActivity)
{
    return QString::fromLatin1(ObligationActivities[static_cast<int>(AActivity)].Code);
}

// Compares without regard to case or surrounding spaces. An unknown code still writes fa1a into
// AActivity, so the return value has to be checked before the result is used.
bool TryFiscalActivityOfCode(const QString& ACode, TFiscalActivity& AActivity)
{
    const QString code = ACode.trimmed();
    for (int i = 0; i < FiscalActivityCount; ++i) {
        if (code.compare(QString::fromLatin1(ObligationActivities[i].Code), Qt::CaseInsensitive) == 0) {
            AActivity = static_cast<TFiscalActivity>(i);
            return true;
        }
    }
    AActivity = TFiscalActivity::fa1a;
    return false;
}

QString FiscalActivityName(TFiscalActivity AActivity)
{
    return QString::fromUtf8(ObligationActivities[static_cast<int>(AActivity)].Name);
}

// Splits the two-character code into point and letter: "2i" becomes "§ 4 ust. 1 pkt 2 lit. i".
QString FiscalActivityReference(TFiscalActivity AActivity)
{
    const QString code = FiscalActivityCode(AActivity);
    return QString::fromUtf8("§ 4 ust. 1 pkt %1 lit. %2").arg(code.at(0)).arg(code.at(1));
}

QString FiscalActivityText(TFiscalActivity AActivity)
{
    return FiscalActivityReference(AActivity) + QStringLiteral(" - ") + FiscalActivityName(AActivity);
}

// Says which of two classifications an item's symbol belongs to: CN for items 2 to 6, PKWiU for
// the others. The numbers follow the row order of ObligationPartOne and must move with it.
bool IsFiscalPartOneCnItem(TFiscalPartOneItem AItem)
{
    return AItem >= 2 && AItem <= 6;
}

bool IsFiscalPartOneAnySymbol(TFiscalPartOneItem AItem)
{
    return FiscalPartOneSymbol(AItem).isEmpty();
}

QString FiscalPartOneSymbol(TFiscalPartOneItem AItem)
{
    return QString::fromLatin1(ObligationPartOneRow(AItem).Symbol);
}

QString FiscalPartOneName(TFiscalPartOneItem AItem)
{
    return QString::fromUtf8(ObligationPartOneRow(AItem).Name);
}

QString FiscalPartOneSymbolText(TFiscalPartOneItem AItem)
{
    const QString kind = IsFiscalPartOneCnItem(AItem) ? QStringLiteral("CN") : QStringLiteral("PKWiU");
    if (IsFiscalPartOneAnySymbol(AItem))
        return QString::fromUtf8("bez względu na symbol ") + kind;
    return kind + QLatin1Char(' ') + FiscalPartOneSymbol(AItem);
}

QString FiscalPartOneText(TFiscalPartOneItem AItem)
{
    // The number goes in first, then the two texts together in one pass. A percent sign inside a
    // name is therefore not read as a placeholder. Item 2 gives "poz. 2 (CN 2716 00 00) - energia
    // elektryczna".
    return QStringLiteral("poz. %1 (%2) - %3").arg(AItem).arg(FiscalPartOneSymbolText(AItem), FiscalPartOneName(AItem));
}

QString FiscalPartOneList(const TFiscalPartOneItems& AItems)
{
    QStringList parts;
    for (const TFiscalPartOneItem item : AItems)
        parts << QString::number(item);
    return parts.join(QStringLiteral(", "));
}

// Keeps ASCII digits only, so "38.11.1" and "38 11 1" both become "38111". Symbols and tax numbers
// go through it before they are compared, which makes separators irrelevant.
QString FiscalDigits(const QString& AText)
{
    QString digits;
    for (const QChar c : AText)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// Turns a table symbol into digit strings that a document's symbol may start with. "ex 01.6" gives
// "016", "64-66" gives "64", "65" and "66", and an empty symbol gives an empty list.
QStringList FiscalPartOneSymbolPrefixes(TFiscalPartOneItem AItem)
{
    QString symbol = FiscalPartOneSymbol(AItem).trimmed();
    // The "ex " mark, meaning that only part of the symbol is covered, is dropped. Matching
    // therefore works on the whole symbol and can't see the narrower scope described in the item's
    // name.
    if (symbol.startsWith(QStringLiteral("ex ")))
        symbol = symbol.mid(3).trimmed();
    QStringList prefixes;
    const int dash = symbol.indexOf(QLatin1Char('-'));
    // A range is expanded into whole numbers, which suits two-digit divisions. Digits alone would
    // turn "64-66" into the prefix "6466", which would miss a symbol such as "65.11".
    if (dash >= 0) {
        const int from = symbol.left(dash).trimmed().toInt();
        const int to = symbol.mid(dash + 1).trimmed().toInt();
        for (int n = from; n <= to; ++n)
            prefixes << QString::number(n);
    } else if (!symbol.isEmpty()) {
        prefixes << FiscalDigits(symbol);
    }
    return prefixes;
}

bool IsFiscalPartOneLine(const TFiscalPartOneItems& AItems, const QString& APkwiu, const QString& ACn)
{
    const QString pkwiu = FiscalDigits(APkwiu);
    const QString cn = FiscalDigits(ACn);
    for (const TFiscalPartOneItem item : AItems) {
        // Without this check the clamping in ObligationPartOneRow would make an invalid item
        // behave like the first or last row.
        if (item < 1 || item > FiscalPartOneCount)
            continue;
        // An item is compared with the symbol of its own classification only. A CN number whose
        // digits happen to resemble a PKWiU symbol must not match, and a line without the needed
        // symbol skips the item.
        const QString& digits = IsFiscalPartOneCnItem(item) ? cn : pkwiu;
        if (digits.isEmpty())
            continue;
        for (const QString& prefix : FiscalPartOneSymbolPrefixes(item))
            if (!prefix.isEmpty() && digits.startsWith(prefix))
                return true;
    }
    return false;
}

// ---- parties and payments ----

QString NormalizeFiscalNip(const QString& ANip)
{
    return FiscalDigits(ANip.trimmed().toUpper());
}

TFiscalFarmer MakeFiscalFarmer(const QString& ANip, const QString& AName)
{
    return TFiscalFarmer{NormalizeFiscalNip(ANip), AName.trimmed()};
}

// Normalises the searched number but not the stored ones, so entries in the list must already hold
// digits only, as MakeFiscalFarmer leaves them. An entry stored with dashes would not be found.
int IndexOfFiscalFarmer(const TFiscalFarmers& AFarmers, const QString& ANip)
{
    const QString nip = NormalizeFiscalNip(ANip);
    // An empty number must not match, or a buyer without one would be taken for a farmer entry
    // that has none.
    if (nip.isEmpty())
        return -1;
    for (int i = 0; i < AFarmers.size(); ++i)
        if (AFarmers.at(i).Nip == nip)
            return i;
    return -1;
}

// Sorts a buyer into the group that decides whether the sale counts at all. The AJstOrGroup flag
// overrides everything else, and unlisted identifier kinds end as business, which keeps their
// sales out of the turnover.
TFiscalBuyerKind FiscalBuyerKindOf(int AIdKind, const QString& ATaxId, bool AJstOrGroup, const TFiscalFarmers& AFarmers)
{
    if (AJstOrGroup)
        return TFiscalBuyerKind::fbkBusiness;
    if (AIdKind == 0 || AIdKind == 4)
        return TFiscalBuyerKind::fbkPrivate;
    // A buyer with identifier kind 1 is a business unless its number is on the company's farmer
    // list. Adding a farmer to the settings therefore moves that buyer's sales into the limit.
    if (AIdKind == 1)
        return IndexOfFiscalFarmer(AFarmers, ATaxId) >= 0 ? TFiscalBuyerKind::fbkFarmer : TFiscalBuyerKind::fbkBusiness;
    return TFiscalBuyerKind::fbkBusiness;
}

// Money actually received outranks the planned form: the plan is read only when neither flag is
// set. A bank payment together with another one is mixed, which loses the bank exemption.
// fpkRegister is not produced here and has to come from the caller.
TFiscalPaymentKind FiscalPaymentKindOf(bool ABank, bool AOther, TPaymentForm APlanned,
                                       const TFiscalObligationSettings& ASettings)
{
    if (ABank && AOther)
        return TFiscalPaymentKind::fpkMixed;
    if (AOther)
        return TFiscalPaymentKind::fpkCash;
    if (ABank)
        return TFiscalPaymentKind::fpkBank;
    if (APlanned == TPaymentForm::pfNone)
        return TFiscalPaymentKind::fpkNone;
    // An unpaid document with a bank form is kept apart from a paid one for display, yet
    // IsFiscalPaidByBank treats both alike. It turns into cash or mixed once a different payment
    // arrives.
    if (ASettings.IsBankForm(APlanned))
        return TFiscalPaymentKind::fpkBankDue;
    return TFiscalPaymentKind::fpkCash;
}

bool IsFiscalPaidByBank(TFiscalPaymentKind APayment)
{
    return APayment == TFiscalPaymentKind::fpkBank || APayment == TFiscalPaymentKind::fpkBankDue;
}

// DateOf drops the time of day, so that sorting and period checks work on whole days. The amounts
// not passed in, such as PartOne, Uncoded and Excluded, keep the defaults of the type and are for
// the caller to fill.
TFiscalObligationSale MakeFiscalObligationSale(TFiscalSaleSource ASource, int AId, TDateTime ADate,
                                               const QString& ANumber, const QString& ABuyer,
                                               TFiscalBuyerKind ABuyerKind, Currency ANet,
                                               TFiscalPaymentKind APayment)
{
    TFiscalObligationSale sale;
    sale.Source = ASource;
    sale.Id = AId;
    sale.Date = DateOf(ADate);
    sale.Number = ANumber;
    sale.Buyer = ABuyer;
    sale.BuyerKind = ABuyerKind;
    sale.Net = ANet;
    sale.Payment = APayment;
    return sale;
}

// ---- years ----

Currency FiscalYearLimit(int AYear, TDateTime AStart, Currency AYearlyLimit)
{
    const TDateTime start = DateOf(AStart);
    const TDateTime first = EncodeDate(AYear, 1, 1);
    const TDateTime last = EncodeDate(AYear, 12, 31);
    // A zero limit is how the callers learn that the year does not apply. It comes from a missing
    // yearly limit here and from a start after the year's end below.
    if (AYearlyLimit <= Currency())
        return Currency();
    // An unknown start, or one on or before 1 January, means the full year and avoids any rounding
    // of the limit.
    if (AStart == 0 || start <= first)
        return AYearlyLimit;
    if (start > last)
        return Currency();
    const std::int64_t days = static_cast<std::int64_t>(last - start) + 1;
    const std::int64_t yearDays = ObligationIsLeap(AYear) ? 366 : 365;
    // Exact: limit × d / n in the currency's units, one rounding to the grosz with halves to the even grosz.
    const __int128 numerator = static_cast<__int128>(AYearlyLimit.Raw()) * days;
    // Raw amounts hold 100 units per grosz, so dividing by days * 100 gives whole grosze at once.
    // Multiplying by 100 at the end goes back to raw units.
    const __int128 divisor = static_cast<__int128>(yearDays) * 100;
    __int128 grosze = numerator / divisor;
    // Doubling the remainder compares it with one half without fractions. With a divisor of 36500,
    // a remainder of 6500 doubles to 13000 and the amount stays rounded down.
    const __int128 rest2 = (numerator % divisor) * 2;
    if (rest2 > divisor || (rest2 == divisor && grosze % 2 != 0))
        ++grosze;
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

// Picks the dated sales of one year, oldest first. Business sales are still included, so callers
// have to skip them.
TFiscalObligationSales FiscalSalesOfYear(const TFiscalObligationSales& ASales, int AYear)
{
    TFiscalObligationSales result;
    for (const TFiscalObligationSale& sale : ASales)
        if (sale.Date != 0 && ObligationYearOf(sale.Date) == AYear)
            result << sale;
    // Date order matters because the day the limit is crossed is found by a running total. The
    // stable sort keeps sales of the same day in their incoming order.
    std::stable_sort(result.begin(), result.end(), [](const TFiscalObligationSale& A, const TFiscalObligationSale& B) {
        return A.Date < B.Date;
    });
    return result;
}

// Sums one year's sales by month and finds two dates: the first on which the running total passes
// the limit, and the first sale that triggers an activity obligation. With a limit of 20 000 zł,
// reaching exactly 20 000 is not yet over; one more grosz on 20 May is, and LossDate becomes 1
// August.
TFiscalYearTurnover BuildFiscalYearTurnover(int AYear, TDateTime AStart, const TFiscalObligationSales& ASales,
                                            const TFiscalObligationSettings& ASettings, Currency AYearlyLimit)
{
    TFiscalYearTurnover t;
    t.Year = AYear;
    t.YearlyLimit = AYearlyLimit;
    t.Limit = FiscalYearLimit(AYear, AStart, AYearlyLimit);
    // A year without a limit is inactive. Its months are still summed, but it can't report a
    // crossed limit.
    t.Active = t.Limit > Currency();
    // StartDate is filled only when the limit was actually reduced, that is for a start inside
    // this year after 1 January. The texts use it to decide whether to mention the proportion.
    if (t.Active && AStart != 0 && ObligationYearOf(AStart) == AYear && DateOf(AStart) > EncodeDate(AYear, 1, 1))
        t.StartDate = DateOf(AStart);
    // Months is indexed by calendar month from 1, so element m belongs to month m.
    for (int m = 1; m <= 12; ++m)
        t.Months[m].Month = m;

    Currency running;
    for (const TFiscalObligationSale& sale : FiscalSalesOfYear(ASales, AYear)) {
        if (sale.BuyerKind == TFiscalBuyerKind::fbkBusiness)
            continue;
        TFiscalObligationMonth& month = t.Months[ObligationMonthOf(sale.Date)];
        switch (sale.Source) {
        case TFiscalSaleSource::fssInvoice: month.Invoices += sale.Net; break;
        case TFiscalSaleSource::fssFiscalReport: month.Register += sale.Net; break;
        case TFiscalSaleSource::fssOther: month.Other += sale.Net; break;
        }
        month.Excluded += sale.Excluded;
        month.PartOne += sale.PartOneValue(ASettings);
        // Exemption affects only what should go through the register. An exempt sale is still
        // added to the running total below and uses up the limit.
        if (sale.IsBankExempt(ASettings))
            month.BankExempt += sale.Net;
        else if (sale.NeedsRegister(ASettings))
            month.ToRegister += sale.RegisterValue(ASettings);
        ++month.Documents;
        running += sale.Net;
        // The first crossing is kept. A later correction may bring the total back under the limit,
        // but ExceededOn and the loss date stay.
        if (t.Active && t.ExceededOn == 0 && running > t.Limit)
            t.ExceededOn = sale.Date;
        if (t.ActivityTrigger == 0 && sale.TriggersActivity(ASettings))
            t.ActivityTrigger = sale.Date;
    }

    // Cumulative values are built in a second pass, because they need every month complete. Total
    // is the December value.
    Currency cumulative;
    for (int m = 1; m <= 12; ++m) {
        TFiscalObligationMonth& month = t.Months[m];
        cumulative += month.Counted();
        month.Cumulative = cumulative;
        t.Excluded += month.Excluded;
        t.BankExempt += month.BankExempt;
        t.ToRegister += month.ToRegister;
        t.PartOne += month.PartOne;
    }
    t.Total = cumulative;
    t.LossDate = FiscalLimitLossDate(t.ExceededOn);
    return t;
}

// Returns 0 for a year without a limit, which avoids dividing by zero and keeps such a year below
// the 80% warning level.
double TFiscalYearTurnover::UsedPercent() const
{
    if (Limit <= Currency())
        return 0;
    return Total.ToDouble() / Limit.ToDouble() * 100.0;
}

// Half 1 covers months 1 to 6; another value of AHalf is read as the second half, months 7 to 12.
Currency FiscalHalfTotal(const TFiscalYearTurnover& ATurnover, int AHalf)
{
    Currency sum;
    for (int m = AHalf == 1 ? 1 : 7, last = m + 5; m <= last; ++m)
        sum += ATurnover.Months[m].Counted();
    return sum;
}

Currency FiscalHalfPartOne(const TFiscalYearTurnover& ATurnover, int AHalf)
{
    Currency sum;
    for (int m = AHalf == 1 ? 1 : 7, last = m + 5; m <= last; ++m)
        sum += ATurnover.Months[m].PartOne;
    return sum;
}

bool TFiscalYearTurnover::ShareExempt() const
{
    if (!Active || !IsFiscalShareAbove80(PartOne, Total))
        return false;
    for (int half = 1; half <= 2; ++half) {
        const Currency total = FiscalHalfTotal(*this, half);
        // A half without sales can't fail the test. The check is needed because
        // IsFiscalShareAbove80 returns false for a zero total.
        if (total > Currency() && !IsFiscalShareAbove80(FiscalHalfPartOne(*this, half), total))
            return false;
    }
    return true;
}

// Multiplies instead of dividing, so the comparison stays in Currency. Exactly 80% is not enough:
// 80 out of 100 compares 8000 with 8000 and fails, while 80.01 passes. False also comes back for
// no sales, so callers check the total before reading it as a lost share.
bool IsFiscalShareAbove80(Currency APartOne, Currency ATotal)
{
    return ATotal > Currency() && APartOne * 100 > ATotal * 80;
}

// Sums sales over a free date range, both end days included, where the monthly figures are too
// coarse. The two output amounts are reset first, so earlier contents don't add up.
void SumFiscalShare(const TFiscalObligationSales& ASales, TDateTime AFrom, TDateTime ATo,
                    const TFiscalObligationSettings& ASettings, Currency& ATotal, Currency& APartOne)
{
    ATotal = Currency();
    APartOne = Currency();
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    for (const TFiscalObligationSale& sale : ASales) {
        const TDateTime day = DateOf(sale.Date);
        if (sale.BuyerKind == TFiscalBuyerKind::fbkBusiness || day < from || day > to)
            continue;
        ATotal += sale.Net;
        APartOne += sale.PartOneValue(ASettings);
    }
}

// ---- dates ----

TDateTime FiscalStateDay(int AYear, TDateTime AToday)
{
    const TDateTime today = DateOf(AToday);
    const int year = ObligationYearOf(today);
    if (year == AYear)
        return today;
    return year > AYear ? EncodeDate(AYear, 12, 31) : EncodeDate(AYear, 1, 1);
}

// The obligation starts on the first day after two full months following the month of the
// crossing. A crossing on 15 May gives 1 August, and one in November 2025 gives month 14, which is
// 1 February 2026.
TDateTime FiscalLimitLossDate(TDateTime AExceeded)
{
    if (AExceeded == 0)
        return 0;
    int y = 0, m = 0, d = 0;
    DecodeDate(AExceeded, y, m, d);
    return ObligationFirstOfMonth(y, m + 3);
}

// Adds two months to the day after the period's end. A period ending on 30 June gives 1 September,
// and one ending on 14 September gives 15 November.
TDateTime FiscalPeriodLossDate(TDateTime AEnd)
{
    if (AEnd == 0)
        return 0;
    int y = 0, m = 0, d = 0;
    DecodeDate(DateOf(AEnd) + 1, y, m, d);
    const TDateTime first = ObligationFirstOfMonth(y, m + 2);
    int ty = 0, tm = 0, td = 0;
    DecodeDate(first, ty, tm, td);
    // The day is cut to the length of the target month, because a day like 31 may not exist there.
    // An end on 30 December 2025 leads to 31 December, then to 28 February 2026.
    return EncodeDate(ty, tm, std::min(d, ObligationDaysInMonth(ty, tm)));
}

// Last day of the six months counted from the start of sales, but not later than the end of that
// year. A start on 15 March ends on 14 September; a start on 10 September is cut to 31 December.
TDateTime FiscalFirstSixMonthsEnd(TDateTime AStart)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AStart, y, m, d);
    const TDateTime first = ObligationFirstOfMonth(y, m + 6);
    int ty = 0, tm = 0, td = 0;
    DecodeDate(first, ty, tm, td);
    const TDateTime end = EncodeDate(ty, tm, std::min(d, ObligationDaysInMonth(ty, tm))) - 1;
    return std::min(end, EncodeDate(y, 12, 31));
}

// ---- summary ----

TDateTime TFiscalObligationSummary::LimitExceededOn() const
{
    if (Previous.LossDate != 0 && Previous.LossDate == LimitLoss)
        return Previous.ExceededOn;
    return Current.ExceededOn;
}

// Covers the warning state as well, where no obligation exists yet. It is false once a register is
// in use, and for selected activities until a first sale has set a date.
bool TFiscalObligationSummary::ObligationApplies() const
{
    return State == TFiscalObligationState::fosWarning || State == TFiscalObligationState::fosExceeded
        || (State == TFiscalObligationState::fosActivity && ObligationFrom != 0);
}

// Keeps the earliest date offered and the reason that came with it. On equal dates the reason set
// first stays, so the order of the calls matters.
void TFiscalObligationSummary::SetFiscalObligationFrom(TDateTime ADay, TFiscalObligationReason AReason)
{
    if (ADay == 0)
        return;
    if (ObligationFrom == 0 || ObligationFrom > ADay) {
        ObligationFrom = ADay;
        Reason = AReason;
    }
}

// Combines both years, the register dates, the share rules and the selected activities into one
// state. The steps build on each other: turnovers, register date, limit loss, share loss, then the
// obligation date and last the state.
TFiscalObligationSummary BuildFiscalObligationSummary(int AYear, TDateTime AToday,
                                                      const TFiscalObligationSettings& ASettings,
                                                      TDateTime ACompanyStart, TDateTime ADeviceFrom,
                                                      const TFiscalObligationSales& ASales,
                                                      const TFiscalNotes& AWarnings, Currency AYearlyLimit,
                                                      Currency APreviousYearlyLimit)
{
    TFiscalObligationSummary s;
    s.Year = AYear;
    s.Today = DateOf(AToday);
    s.Settings = ASettings;
    s.Warnings = AWarnings;
    // The start of sales from the settings wins over the company's own start. With neither known
    // it stays 0 and the full yearly limit applies.
    s.StartDate = ASettings.SalesStart != 0 ? DateOf(ASettings.SalesStart)
                : ACompanyStart != 0        ? DateOf(ACompanyStart)
                                            : 0;
    s.Current = BuildFiscalYearTurnover(AYear, s.StartDate, ASales, ASettings, AYearlyLimit);
    s.Previous = BuildFiscalYearTurnover(AYear - 1, s.StartDate, ASales, ASettings, APreviousYearlyLimit);
    for (const TFiscalObligationSale& sale : FiscalSalesOfYear(ASales, AYear))
        if (sale.BuyerKind != TFiscalBuyerKind::fbkBusiness)
            s.Sales << sale;

    const TDateTime day = FiscalStateDay(AYear, AToday);

    // A register counts from the earlier of the settings date and the device date. Dates after the
    // judged day are ignored, so a register planned for later doesn't hide a current obligation.
    if (ASettings.HasRegister && ASettings.RegisterFrom != 0 && DateOf(ASettings.RegisterFrom) <= day)
        s.RegisterFrom = DateOf(ASettings.RegisterFrom);
    if (ADeviceFrom != 0 && DateOf(ADeviceFrom) <= day && (s.RegisterFrom == 0 || s.RegisterFrom > DateOf(ADeviceFrom)))
        s.RegisterFrom = DateOf(ADeviceFrom);

    TFiscalObligationReason limitReason = TFiscalObligationReason::forNone;
    // The previous year comes first because its crossing can take effect in this one. Its loss
    // date is 1 March at the latest, while a crossing in this year leads to 1 April at the
    // earliest, so the previous year's date prevails when there is one.
    if (s.Previous.LossDate != 0) {
        s.LimitLoss = s.Previous.LossDate;
        limitReason = TFiscalObligationReason::forPreviousYear;
    }
    if (s.Current.LossDate != 0 && (s.LimitLoss == 0 || s.LimitLoss > s.Current.LossDate)) {
        s.LimitLoss = s.Current.LossDate;
        limitReason = TFiscalObligationReason::forLimit;
    }

    if (!ASettings.PartOne.empty()) {
        // In the first year of sales there is no earlier share to look at, so the company's own
        // prediction opens the exemption. Without that setting ShareBasis stays at fsbNone and the
        // limit decides alone.
        if (s.StartDate != 0 && ObligationYearOf(s.StartDate) == AYear && AYear >= 2025) {
            if (ASettings.PredictedPartOne) {
                s.ShareBasis = TFiscalShareBasis::fsbStart;
                s.ShareFrom = s.StartDate;
                s.ShareTo = FiscalFirstSixMonthsEnd(s.StartDate);
                SumFiscalShare(ASales, s.ShareFrom, s.ShareTo, ASettings, s.ShareTotal, s.SharePartOne);
                // An insufficient share costs the exemption only after its period has ended.
                // Before that it is a risk, since later sales may still lift the share. No sales
                // in the period means neither.
                if (s.ShareTotal > Currency() && !IsFiscalShareAbove80(s.SharePartOne, s.ShareTotal)) {
                    if (day >= s.ShareTo)
                        s.ShareLoss = FiscalPeriodLossDate(s.ShareTo);
                    else
                        s.ShareRisk = true;
                }
            }
        } else if (s.Previous.ShareExempt()) {
            s.ShareBasis = TFiscalShareBasis::fsbPreviousYear;
            // Goes through the halves that have begun by the judged day and overwrites the share
            // fields, so they describe the latest one. A lost first half stops the loop and keeps
            // its own figures: 70% in January to June, seen on 15 July, gives a loss on 1
            // September.
            for (int half = 1; half <= 2; ++half) {
                const TDateTime first = EncodeDate(AYear, half == 1 ? 1 : 7, 1);
                if (first > day)
                    break;
                s.ShareFrom = first;
                s.ShareTo = half == 1 ? EncodeDate(AYear, 6, 30) : EncodeDate(AYear, 12, 31);
                s.ShareTotal = FiscalHalfTotal(s.Current, half);
                s.SharePartOne = FiscalHalfPartOne(s.Current, half);
                if (s.ShareTotal > Currency() && !IsFiscalShareAbove80(s.SharePartOne, s.ShareTotal)) {
                    if (day >= s.ShareTo) {
                        s.ShareLoss = FiscalPeriodLossDate(s.ShareTo);
                        break;
                    }
                    s.ShareRisk = true;
                }
            }
        }
    }

    // Called before the limit and share rules, so the activity reason also wins when the dates are
    // equal. The previous year's first sale is preferred because it is the earlier one.
    if (!ASettings.Activities.empty())
        s.SetFiscalObligationFrom(s.Previous.ActivityTrigger != 0 ? s.Previous.ActivityTrigger : s.Current.ActivityTrigger,
                                  TFiscalObligationReason::forActivity);
    // Without a share exemption the limit decides alone. With one, the obligation appears only
    // after both are lost and starts on the later date: limit lost from 1 August and share from 1
    // September gives 1 September with the share as reason.
    if (s.ShareBasis == TFiscalShareBasis::fsbNone) {
        s.SetFiscalObligationFrom(s.LimitLoss, limitReason);
    } else if (s.LimitLoss != 0 && s.ShareLoss != 0) {
        if (s.ShareLoss > s.LimitLoss)
            s.SetFiscalObligationFrom(s.ShareLoss, TFiscalObligationReason::forShare);
        else
            s.SetFiscalObligationFrom(s.LimitLoss, limitReason);
    }

    // ShareDecides marks the case where the limit is lost or at least 80% used and the share
    // exemption still stands, so the company depends on it. The texts then describe the share
    // instead of the limit.
    const bool nearlyUsed = s.Current.Active && s.Current.UsedPercent() >= 80;
    const bool near = s.LimitLoss != 0 || nearlyUsed;
    s.ShareDecides = s.ShareBasis != TFiscalShareBasis::fsbNone && s.ShareLoss == 0 && near;

    // The order sets the priority. A register in use ends the question, then come activities, then
    // a dated obligation. Companies with activities can still reach fosExceeded: remote services
    // paid through a bank set no trigger, but their sales can cross the limit. fosExceeded appears
    // as soon as the date is known, even if it lies ahead.
    if (s.RegisterFrom != 0)
        s.State = TFiscalObligationState::fosRegister;
    else if (!ASettings.Activities.empty()
             && (s.Reason == TFiscalObligationReason::forActivity || s.ObligationFrom == 0))
        s.State = TFiscalObligationState::fosActivity;
    else if (s.ObligationFrom != 0)
        s.State = TFiscalObligationState::fosExceeded;
    else if (s.ShareDecides)
        s.State = s.ShareRisk ? TFiscalObligationState::fosWarning : TFiscalObligationState::fosExempt;
    else if (nearlyUsed)
        s.State = TFiscalObligationState::fosWarning;
    else
        s.State = TFiscalObligationState::fosExempt;
    return s;
}

// ---- settings ----

TFiscalObligationSettings DefaultFiscalObligationSettings(int ACompanyId)
{
    TFiscalObligationSettings settings;
    settings.CompanyId = ACompanyId;
    settings.BankServices = true;
    settings.CardAsBank = true;
    return settings;
}

// Returns the first problem found as a message for the user, or an empty string when the settings
// can be saved.
QString ValidateFiscalObligationSettings(const TFiscalObligationSettings& ASettings)
{
    const TDateTime lowest = EncodeDate(2000, 1, 1);
    const TDateTime highest = EncodeDate(2099, 12, 31);
    // A date of 0 means "not given" and passes. Only a date that is set must lie from 1 January
    // 2000 to 31 December 2099.
    const auto outside = [&](TDateTime ADay) { return ADay != 0 && (DateOf(ADay) < lowest || DateOf(ADay) > highest); };
    if (ASettings.HasRegister && ASettings.RegisterFrom == 0)
        return QString::fromUtf8("Podaj dzień, od którego firma ewidencjonuje sprzedaż na kasie rejestrującej.");
    if (outside(ASettings.RegisterFrom))
        return QString::fromUtf8("Dzień rozpoczęcia ewidencji na kasie jest niepoprawny.");
    if (outside(ASettings.SalesStart))
        return QString::fromUtf8("Dzień rozpoczęcia sprzedaży jest niepoprawny.");
    for (const TFiscalFarmer& farmer : ASettings.Farmers)
        if (NormalizeFiscalNip(farmer.Nip).size() != 10)
            return QString::fromUtf8("NIP rolnika ryczałtowego „%1” jest niepoprawny - podaj 10 cyfr.").arg(farmer.Nip);
    if ((ASettings.UncodedAsPartOne || ASettings.PredictedPartOne) && ASettings.PartOne.empty())
        return QString::fromUtf8("Zaznacz w zakładce „Część I” czynności z części I załącznika, które firma wykonuje.");
    return QString();
}

// ---- record arrays ----

void AddFiscalNote(TFiscalNotes& ANotes, const QString& AKind, const QString& AText)
{
    ANotes.append(TFiscalNote{AKind, AText});
}

void AddFiscalFarmer(TFiscalFarmers& AFarmers, const TFiscalFarmer& AFarmer)
{
    AFarmers.append(AFarmer);
}

void AddFiscalObligationSale(TFiscalObligationSales& ASales, const TFiscalObligationSale& ASale)
{
    ASales.append(ASale);
}

// The three counters return int whatever size type the list itself uses.
int FiscalNoteCount(const TFiscalNotes& ANotes) { return static_cast<int>(ANotes.size()); }
int FiscalFarmerCount(const TFiscalFarmers& AFarmers) { return static_cast<int>(AFarmers.size()); }
int FiscalObligationSaleCount(const TFiscalObligationSales& ASales) { return static_cast<int>(ASales.size()); }

// ---- names of values ----

QString FiscalBuyerKindText(TFiscalBuyerKind AKind)
{
    switch (AKind) {
    case TFiscalBuyerKind::fbkPrivate: return QStringLiteral("Osoba prywatna");
    case TFiscalBuyerKind::fbkFarmer: return QString::fromUtf8("Rolnik ryczałtowy");
    case TFiscalBuyerKind::fbkBusiness: break;
    }
    return QStringLiteral("Firma");
}

QString FiscalPaymentKindText(TFiscalPaymentKind AKind)
{
    switch (AKind) {
    case TFiscalPaymentKind::fpkCash: return QString::fromUtf8("Gotówka / inna forma");
    case TFiscalPaymentKind::fpkBank: return QString::fromUtf8("W całości przez bank");
    case TFiscalPaymentKind::fpkBankDue: return QString::fromUtf8("Przelew - niezapłacona");
    case TFiscalPaymentKind::fpkMixed: return QString::fromUtf8("Część gotówką");
    case TFiscalPaymentKind::fpkRegister: return QString::fromUtf8("Kasa rejestrująca");
    case TFiscalPaymentKind::fpkNone: break;
    }
    return QString::fromUtf8("Brak zapłaty i formy");
}

QString FiscalSaleSourceText(TFiscalSaleSource ASource)
{
    switch (ASource) {
    case TFiscalSaleSource::fssInvoice: return QStringLiteral("Faktura");
    case TFiscalSaleSource::fssFiscalReport: return QStringLiteral("Raport dobowy kasy");
    case TFiscalSaleSource::fssOther: break;
    }
    return QString::fromUtf8("Inne źródło");
}

// ---- explanations ----

namespace {

// Later years get an extra note in FiscalObligationNotes. The legal basis note there spells out
// the same year as plain text, so the two have to be changed together.
const int ObligationLastRegulationYear = 2027;

QString ObligationText(const char* AText)
{
    return QString::fromUtf8(AText);
}

QString ObligationShare(const TFiscalObligationSummary& S)
{
    return FiscalShareRatioText(S.SharePartOne, S.ShareTotal);
}

QString ObligationHalfShare(const TFiscalYearTurnover& ATurnover, int AHalf)
{
    return FiscalShareRatioText(FiscalHalfPartOne(ATurnover, AHalf), FiscalHalfTotal(ATurnover, AHalf));
}

} // namespace

QString FiscalMoneyText(Currency AValue)
{
    return FormatCurr(QStringLiteral("#,##0.00"), AValue) + QString::fromUtf8(" zł");
}

// Shows whole amounts without decimals. Raw values hold 10000 units per złoty, so a remainder
// means there are grosze and the full format is used.
QString FiscalLimitAmountText(Currency AValue)
{
    if (AValue.Raw() % 10000 != 0)
        return FiscalMoneyText(AValue);
    return FormatCurr(QStringLiteral("#,##0"), AValue) + QString::fromUtf8(" zł");
}

// Cuts the fraction off instead of rounding, so 99.9 shows as 99% and the text doesn't claim a
// full limit too early.
QString FiscalPercentText(double AValue)
{
    return QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(AValue)));
}

QString FiscalDateText(TDateTime ADate)
{
    return ADate == 0 ? QString() : DateToText(ADate);
}

// Rounded to at most two decimals for display. A share just above 80% may therefore read "80%";
// the decision itself is made on the amounts in IsFiscalShareAbove80. A total of zero or less
// gives the "no sales" text and avoids the division.
QString FiscalShareRatioText(Currency APartOne, Currency ATotal)
{
    if (ATotal <= Currency())
        return ObligationText("brak sprzedaży");
    return FormatFloat(QStringLiteral("0.##"), APartOne.ToDouble() / ATotal.ToDouble() * 100) + QLatin1Char('%');
}

QString FiscalLimitUseText(const TFiscalObligationSummary& S)
{
    if (S.LimitLoss != 0)
        return Format(ObligationText("limit przekroczono %s"), FiscalDateText(S.LimitExceededOn()));
    return Format(ObligationText("wykorzystano %s limitu"), FiscalPercentText(S.Current.UsedPercent()));
}

// The last branch describes the previous year's share, so it fits a summary whose ShareBasis is
// fsbPreviousYear. FiscalObligationStateText calls it under ShareDecides, which rules out fsbNone.
QString FiscalShareText(const TFiscalObligationSummary& S)
{
    if (S.ShareBasis == TFiscalShareBasis::fsbStart)
        return Format(ObligationText("przewidywany od %s do %s, dotąd %s"), FiscalDateText(S.ShareFrom),
                      FiscalDateText(S.ShareTo), ObligationShare(S));
    return Format(ObligationText("w roku %d %s"), S.Previous.Year,
                  FiscalShareRatioText(S.Previous.PartOne, S.Previous.Total));
}

// Turns the state into one sentence, with the figures of the rule that decided. Texts that go
// through Format write a literal percent sign as %%, while those returned directly use a single
// one.
QString FiscalObligationStateText(const TFiscalObligationSummary& S)
{
    switch (S.State) {
    case TFiscalObligationState::fosWarning:
        if (S.ShareDecides)
            return Format(ObligationText("Zwolnienie z kasy w roku %d tylko z udziału czynności z części I załącznika (%s): "
                                         "od %s do %s udział %s - jeżeli do końca okresu nie przekroczy 80%%, ewidencja na "
                                         "kasie od %s (§ 5 ust. 1 pkt %d)."),
                          S.Year, FiscalLimitUseText(S), FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareTo),
                          ObligationShare(S), FiscalDateText(FiscalPeriodLossDate(S.ShareTo)), S.SharePoint());
        return Format(ObligationText("Zwolnienie z kasy w roku %d: wykorzystano %s limitu (%s z %s) - po przekroczeniu "
                                     "ewidencja na kasie po dwóch miesiącach (§ 5 ust. 1)."),
                      S.Year, FiscalPercentText(S.Current.UsedPercent()), FiscalMoneyText(S.Current.Total),
                      FiscalMoneyText(S.Current.Limit));
    case TFiscalObligationState::fosExceeded:
        if (S.Reason == TFiscalObligationReason::forShare)
            return Format(ObligationText("Obowiązek ewidencji na kasie od %s - udział czynności z części I załącznika od %s "
                                         "do %s: %s (nie ponad 80%%), a %s (§ 5 ust. 1 pkt %d)."),
                          FiscalDateText(S.ObligationFrom), FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareTo),
                          ObligationShare(S), FiscalLimitUseText(S), S.SharePoint());
        {
            // Limit and crossing date must come from the year in which the limit was passed,
            // otherwise the sentence would quote this year's figures for last year's crossing.
            const TFiscalYearTurnover& year =
                S.Reason == TFiscalObligationReason::forPreviousYear ? S.Previous : S.Current;
            return Format(ObligationText("Obowiązek ewidencji na kasie od %s - limit roku %d (%s) przekroczono %s (§ 5 ust. 1)."),
                          FiscalDateText(S.ObligationFrom), year.Year, FiscalMoneyText(year.Limit),
                          FiscalDateText(year.ExceededOn));
        }
    case TFiscalObligationState::fosActivity:
        if (S.ObligationFrom != 0)
            return Format(ObligationText("Obowiązek ewidencji na kasie od %s - pierwsza sprzedaż osobie prywatnej przy "
                                         "czynnościach z § 4 ust. 1 rozporządzenia (§ 5 ust. 2)."),
                          FiscalDateText(S.ObligationFrom));
        return ObligationText("Obowiązek ewidencji na kasie od pierwszej sprzedaży osobie prywatnej - czynności z § 4 "
                              "ust. 1 rozporządzenia (§ 5 ust. 2).");
    case TFiscalObligationState::fosRegister:
        return Format(ObligationText("Firma ewidencjonuje sprzedaż na kasie rejestrującej od %s."), FiscalDateText(S.RegisterFrom));
    // Leaves the switch for the three sentences below: exempt through the share, exempt through
    // the limit, or no limit because the year is inactive.
    case TFiscalObligationState::fosExempt:
        break;
    }
    if (S.ShareDecides)
        return Format(ObligationText("Zwolnienie z kasy w roku %d - udział czynności z części I załącznika ponad 80%% "
                                     "(§ 3 ust. 1 pkt %d; %s); %s."),
                      S.Year, S.SharePoint(), FiscalShareText(S), FiscalLimitUseText(S));
    if (S.Current.Active)
        return Format(ObligationText("Zwolnienie z kasy w roku %d: sprzedaż osobom prywatnym %s z limitu %s (%s)."), S.Year,
                      FiscalMoneyText(S.Current.Total), FiscalMoneyText(S.Current.Limit),
                      FiscalPercentText(S.Current.UsedPercent()));
    return Format(ObligationText("Sprzedaż rozpoczyna się %s - w roku %d bez sprzedaży."), FiscalDateText(S.StartDate), S.Year);
}

// Describes the current year's limit and its use. The proportion is mentioned only if
// Current.StartDate is set, which happens when the limit was reduced for a start within the year.
QString FiscalLimitText(const TFiscalObligationSummary& S)
{
    if (!S.Current.Active)
        return Format(ObligationText("Limit roku %d: brak (sprzedaż od %s)."), S.Year, FiscalDateText(S.StartDate));
    QString text = Format(ObligationText("Limit roku %d: %s"), S.Year, FiscalMoneyText(S.Current.Limit));
    if (S.Current.StartDate != 0)
        text += Format(ObligationText(" - w proporcji do okresu sprzedaży od %s (limit roczny %s)"),
                       FiscalDateText(S.Current.StartDate), FiscalMoneyText(S.Current.YearlyLimit));
    text += Format(ObligationText(". Sprzedaż wliczana: %s (%s), "), FiscalMoneyText(S.Current.Total),
                   FiscalPercentText(S.Current.UsedPercent()));
    if (S.Current.ExceededOn != 0)
        text += Format(ObligationText("limit przekroczono %s o %s; ewidencja na kasie od %s (§ 5 ust. 1)."),
                       FiscalDateText(S.Current.ExceededOn), FiscalMoneyText(S.Current.Total - S.Current.Limit),
                       FiscalDateText(S.Current.LossDate));
    else
        text += Format(ObligationText("pozostało %s."), FiscalMoneyText(S.Current.Limit - S.Current.Total));
    return text;
}

QString FiscalPreviousYearText(const TFiscalObligationSummary& S)
{
    // An inactive previous year has two readings: sales began during the current year, so the
    // reduced limit is explained, or there is simply nothing to report for that year.
    if (!S.Previous.Active) {
        if (S.Current.StartDate != 0)
            return Format(ObligationText("Rozpoczęcie sprzedaży %s - limit roku %d w proporcji do okresu sprzedaży: %s "
                                         "(§ 3 ust. 1 pkt 2)."),
                          FiscalDateText(S.Current.StartDate), S.Year, FiscalMoneyText(S.Current.Limit));
        return Format(ObligationText("Brak sprzedaży w roku %d."), S.Previous.Year);
    }
    QString text = Format(ObligationText("Sprzedaż osobom prywatnym w roku %d (dokumenty w programie): %s, limit %s"),
                          S.Previous.Year, FiscalMoneyText(S.Previous.Total), FiscalMoneyText(S.Previous.Limit));
    if (S.Previous.StartDate != 0)
        text += Format(ObligationText(" (w proporcji od %s)"), FiscalDateText(S.Previous.StartDate));
    if (S.Previous.ExceededOn != 0)
        text += Format(ObligationText(" - przekroczono %s: zwolnienie podmiotowe w roku %d nie przysługuje (§ 3 ust. 1 "
                                      "pkt 1), ewidencja na kasie od %s (§ 5 ust. 1)."),
                       FiscalDateText(S.Previous.ExceededOn), S.Year, FiscalDateText(S.Previous.LossDate));
    else
        text += Format(ObligationText(" - zwolnienie podmiotowe przysługuje w roku %d (§ 3 ust. 1 pkt 1)."), S.Year);
    return text;
}

QString FiscalPartOneNoteText(const TFiscalObligationSummary& S)
{
    const TFiscalObligationSettings& settings = S.Settings;
    if (settings.PartOne.empty())
        return ObligationText("Nie zaznaczono czynności z części I załącznika (zakładka „Część I”) - zwolnienie przy "
                              "udziale tych czynności ponad 80% sprzedaży osobom prywatnym (§ 3 ust. 1 pkt 3 i 4) nie "
                              "jest sprawdzane.");
    QString text = Format(
        ObligationText("Pozycje części I załącznika: %s; sprzedaż bez symbolu PKWiU / CN %s. Udział w sprzedaży osobom "
                       "prywatnym i rolnikom ryczałtowym: rok %d - %s (I półrocze %s, II półrocze %s), rok %d - I "
                       "półrocze %s, II półrocze %s."),
        FiscalPartOneList(settings.PartOne),
        settings.UncodedAsPartOne ? ObligationText("liczona jako część I") : ObligationText("poza częścią I"),
        S.Previous.Year, FiscalShareRatioText(S.Previous.PartOne, S.Previous.Total), ObligationHalfShare(S.Previous, 1),
        ObligationHalfShare(S.Previous, 2), S.Year, ObligationHalfShare(S.Current, 1), ObligationHalfShare(S.Current, 2));
    switch (S.ShareBasis) {
    case TFiscalShareBasis::fsbPreviousYear:
        text += Format(ObligationText(" Zwolnienie z § 3 ust. 1 pkt 3 przysługuje w roku %d - udział w roku %d i w każdym "
                                      "jego półroczu ponad 80%% (§ 3 ust. 2 pkt 2)."),
                       S.Year, S.Previous.Year);
        break;
    case TFiscalShareBasis::fsbStart:
        text += Format(ObligationText(" Rozpoczęcie sprzedaży %s - przewidywany udział ponad 80%% (§ 3 ust. 1 pkt 4) za "
                                      "okres od %s do %s."),
                       FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareTo));
        break;
    // No share exemption applies, and the reason depends on the start of sales. A company that
    // began this year is pointed to the prediction setting; for an older one the previous year's
    // share was too low.
    case TFiscalShareBasis::fsbNone:
        if (S.StartDate != 0 && ObligationYearOf(S.StartDate) == S.Year)
            text += Format(ObligationText(" Rozpoczęcie sprzedaży w roku %d - zwolnienie z § 3 ust. 1 pkt 4 wymaga "
                                          "przewidywanego udziału ponad 80%% (ustawienie w zakładce „Część I”)."),
                           S.Year);
        else
            text += Format(ObligationText(" Zwolnienie z § 3 ust. 1 pkt 3 w roku %d nie przysługuje - udział w roku %d albo "
                                          "w jednym z jego półroczy nie przekroczył 80%% (§ 3 ust. 2 pkt 2). Jeżeli w roku "
                                          "%d firma korzystała z tego zwolnienia, traci je po upływie dwóch miesięcy od "
                                          "końca półrocza z udziałem 80%% lub niższym (§ 5 ust. 1 pkt 3)."),
                           S.Year, S.Previous.Year, S.Previous.Year);
        break;
    }
    // Loss is tested before risk so that only one of the two sentences appears. Both quote the
    // period left in ShareFrom and ShareTo by the summary, and the risk text computes the date on
    // which the loss would fall.
    if (S.ShareLoss != 0)
        text += Format(ObligationText(" Udział od %s do %s: %s - zwolnienie z udziału traci moc od %s (§ 5 ust. 1 pkt %d)."),
                       FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareTo), ObligationShare(S),
                       FiscalDateText(S.ShareLoss), S.SharePoint());
    else if (S.ShareRisk)
        text += Format(ObligationText(" Okres od %s do %s trwa, a udział wynosi dotąd %s - jeżeli do końca okresu nie "
                                      "przekroczy 80%%, zwolnienie z udziału traci moc od %s (§ 5 ust. 1 pkt %d)."),
                       FiscalDateText(S.ShareFrom), FiscalDateText(S.ShareTo), ObligationShare(S),
                       FiscalDateText(FiscalPeriodLossDate(S.ShareTo)), S.SharePoint());
    if (S.ShareBasis != TFiscalShareBasis::fsbNone)
        text += Format(ObligationText(" Zwolnienie z udziału działa obok zwolnienia z limitu %s - obowiązek kasy powstaje "
                                      "dopiero po utracie obu."),
                       FiscalLimitAmountText(S.Current.YearlyLimit));
    if (!settings.Activities.empty())
        text += ObligationText(" Do czynności z § 4 zwolnień z § 3 nie stosuje się (§ 4 ust. 1).");
    return text;
}

// Collects the notes in the order they are to be read, starting with the state. The callers'
// warnings are added near the end, just before the legal basis.
TFiscalNotes FiscalObligationNotes(const TFiscalObligationSummary& S)
{
    const TFiscalObligationSettings& settings = S.Settings;
    TFiscalNotes notes;
    AddFiscalNote(notes, QStringLiteral("Stan"), FiscalObligationStateText(S));
    AddFiscalNote(notes, QStringLiteral("Limit"), FiscalLimitText(S));
    AddFiscalNote(notes, QStringLiteral("Poprzedni rok"), FiscalPreviousYearText(S));

    QString activities;
    if (settings.Activities.empty()) {
        activities = ObligationText("Nie zaznaczono czynności z § 4 ust. 1 rozporządzenia (zakładka „Czynności § 4”) - np. "
                                    "gastronomia, usługi fryzjerskie i kosmetyczne, naprawa samochodów, sprzedaż "
                                    "elektroniki - z nimi kasa jest obowiązkowa od pierwszej sprzedaży osobie prywatnej.");
    } else {
        QStringList selected;
        for (const TFiscalActivity activity : settings.Activities)
            selected << FiscalActivityText(activity);
        activities = ObligationText("Zaznaczone czynności: ") + selected.join(QStringLiteral("; "))
                   + ObligationText(". Zwolnień z § 2 i § 3 nie stosuje się do nich (§ 4 ust. 1) - obowiązek od pierwszej "
                                    "sprzedaży osobie prywatnej (§ 5 ust. 2)");
        if (settings.RemoteExempt())
            activities += ObligationText("; usługi świadczone wyłącznie na odległość i zapłacone w całości przez bank - "
                                         "zwolnione (§ 4 ust. 3 pkt 2 lit. b w zw. z poz. 42 załącznika)");
        if (S.Current.ActivityTrigger != 0)
            activities += Format(ObligationText(". Pierwsza taka sprzedaż w roku %d: %s."), S.Year,
                                 FiscalDateText(S.Current.ActivityTrigger));
        else
            activities += QLatin1Char('.');
    }
    AddFiscalNote(notes, ObligationText("Czynności § 4"), activities);
    AddFiscalNote(notes, QStringLiteral("Część I (80%)"), FiscalPartOneNoteText(S));

    QStringList bank;
    if (settings.BankServices)
        bank << ObligationText("usługi (poz. 42)");
    if (settings.BankMailOrder)
        bank << ObligationText("wysyłka towarów (poz. 41)");
    // Lists the bank exemptions that are switched on. When neither is, a fixed sentence says so
    // and the join over an empty list is avoided.
    QString exemptions = !bank.isEmpty()
        ? Format(ObligationText("Zapłata w całości przez bank, pocztę lub SKOK - zwolnione: %s załącznika; z ewidencji i "
                                "dowodu zapłaty ma wynikać, czego dotyczy wpłata. Zapłata częściowo gotówką - bez "
                                "zwolnienia."),
                 bank.join(QStringLiteral(" i ")))
        : ObligationText("Bez zwolnień przedmiotowych z zapłatą przez bank (ustawienia).");
    if (!settings.Activities.empty())
        exemptions += ObligationText(" Przy czynnościach z § 4 zwolnienie przedmiotowe nie dotyczy tych czynności.");
    else if (!settings.PartOne.empty())
        exemptions += Format(ObligationText(" Sprzedaż z części I załącznika (poz. %s) - zwolniona bez względu na formę "
                                            "zapłaty, także po utracie zwolnienia z limitu i z udziału (§ 2): w roku %d %s."),
                             FiscalPartOneList(settings.PartOne), S.Year, FiscalMoneyText(S.Current.PartOne));
    const auto asBank = [](bool AAsBank) {
        return AAsBank ? ObligationText("jak przez bank") : ObligationText("jak gotówka");
    };
    exemptions += Format(ObligationText(" Karta płatnicza i operator płatności: %s; BLIK: %s. W roku %d zwolniona "
                                        "przedmiotowo: %s, poza kasą bez zwolnienia: %s."),
                         asBank(settings.CardAsBank), asBank(settings.MobileAsBank), S.Year,
                         FiscalMoneyText(S.Current.BankExempt), FiscalMoneyText(S.Current.ToRegister));
    AddFiscalNote(notes, QStringLiteral("Zwolnienia przedmiotowe"), exemptions);

    QString registerText;
    if (S.RegisterFrom != 0) {
        registerText = Format(ObligationText("Ewidencja na kasie od %s (ustawienia albo kartoteka kas fiskalnych)."),
                              FiscalDateText(S.RegisterFrom));
        // A register started after the obligation leaves a gap, and the added sentence names both
        // dates so that sales in between can be checked.
        if (S.ObligationFrom != 0 && S.ObligationFrom < S.RegisterFrom)
            registerText += Format(ObligationText(" Obowiązek ewidencji powstał %s - sprawdź sprzedaż osobom prywatnym sprzed %s."),
                                   FiscalDateText(S.ObligationFrom), FiscalDateText(S.RegisterFrom));
    } else {
        registerText = ObligationText("Firma nie ma kasy rejestrującej (ustawienia, kartoteka kas fiskalnych).");
    }
    AddFiscalNote(notes, QStringLiteral("Kasa"), registerText);

    AddFiscalNote(notes, QStringLiteral("Liczenie"),
                  ObligationText("Wartość sprzedaży bez VAT (§ 3 ust. 3 pkt 2) na rzecz osób fizycznych nieprowadzących "
                                 "działalności i rolników ryczałtowych: faktury bez NIP nabywcy i dla rolników "
                                 "ryczałtowych (zakładka „Rolnicy”), raporty dobowe kasy i inne źródła programu - także "
                                 "sprzedaż zwolniona przedmiotowo (np. zapłata przez bank). Nie wlicza się dostawy "
                                 "nieruchomości i środków trwałych (poz. 40 i 50 załącznika, § 3 ust. 3 pkt 1; faktury "
                                 "sprzedaży środka trwałego z programu - rozpoznawane, inne trzeba pominąć samodzielnie), "
                                 "usług poza krajem (np) i sprzedaży OSS. Faktury do paragonów są w raportach dobowych."));
    if (S.Year > ObligationLastRegulationYear)
        AddFiscalNote(notes, QStringLiteral("Uwaga"),
                      Format(ObligationText("Zwolnienia z rozporządzenia obowiązują do 31.12.%d - zasady na rok %d trzeba "
                                            "sprawdzić w przepisach obowiązujących w tym roku."),
                             ObligationLastRegulationYear, S.Year));
    // The same year bounds the first-year share rule in BuildFiscalObligationSummary, which
    // doesn't open a prediction-based exemption before 2025.
    if (S.Year < 2025)
        AddFiscalNote(notes, QStringLiteral("Uwaga"),
                      Format(ObligationText("W roku %d obowiązywało wcześniejsze rozporządzenie (ten sam limit %s) - "
                                            "wynik orientacyjny."),
                             S.Year, FiscalLimitAmountText(S.Current.YearlyLimit)));
    notes << S.Warnings;
    AddFiscalNote(notes, QStringLiteral("Podstawa prawna"),
                  ObligationText("art. 111 ust. 1 ustawy o VAT; rozporządzenie Ministra Finansów z 17 grudnia 2024 r. w "
                                 "sprawie zwolnień z obowiązku prowadzenia ewidencji przy zastosowaniu kas rejestrujących "
                                 "(Dz.U. 2024 poz. 1902) - zwolnienia do 31.12.2027."));
    return notes;
}

// Composes a standalone notice from the state sentence, an explanation suited to that state and a
// pointer to the window with details. Paragraphs are separated by Windows line breaks. The exempt
// and register states get no explanation.
QString FiscalObligationNoticeText(const TFiscalObligationSummary& S)
{
    const QString paragraph = QStringLiteral("\r\n\r\n");
    const QString regulation = ObligationText(FiscalRegulationCitation);
    QString text = FiscalObligationStateText(S);
    switch (S.State) {
    case TFiscalObligationState::fosWarning:
        if (S.ShareDecides)
            text += paragraph
                  + ObligationText("Udział liczy się od sprzedaży bez VAT na rzecz osób fizycznych nieprowadzących "
                                   "działalności i rolników ryczałtowych; sprzedaż z części I załącznika - pozycje faktur "
                                   "z symbolem PKWiU / CN zaznaczonych pozycji i według ustawień sprzedaż bez symbolu "
                                   "(§ 3 ust. 1 pkt 3 i 4, § 5 ust. 1 pkt 3 i 4 ")
                  + regulation + QStringLiteral(").");
        else
            text += paragraph
                  + ObligationText("Do limitu wlicza się sprzedaż bez VAT na rzecz osób fizycznych nieprowadzących "
                                   "działalności i rolników ryczałtowych, także zwolnioną przedmiotowo (§ 3 ust. 1 i 3 ")
                  + regulation + QStringLiteral(").");
        break;
    case TFiscalObligationState::fosExceeded:
    case TFiscalObligationState::fosActivity:
        text += paragraph
              + ObligationText("Sprzedaż na rzecz osób fizycznych nieprowadzących działalności i rolników ryczałtowych "
                               "trzeba od tego dnia ewidencjonować przy zastosowaniu kasy rejestrującej (")
              + ObligationText(FiscalActCitation) + QStringLiteral("; ") + regulation
              + ObligationText("). Zwolnienia przedmiotowe z załącznika (np. poz. 42 - usługi zapłacone w całości przez "
                               "bank) obowiązują dalej, o ile nie dotyczą czynności z § 4 ust. 1.");
        break;
    default:
        break;
    }
    return text + paragraph + ObligationText("Szczegóły: okno „Obowiązek kasy”.");
}

// Joins the note texts with spaces into one run of text; the kinds, which serve as headings, are
// dropped.
QString FiscalNotesText(const TFiscalNotes& ANotes)
{
    QStringList texts;
    for (const TFiscalNote& note : ANotes)
        texts << note.Text;
    return texts.join(QLatin1Char(' '));
}
