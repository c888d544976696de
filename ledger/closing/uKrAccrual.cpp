/*
 * Spreads an amount over the months of a period and checks, totals and splits the resulting lines.
 * InitKrAccrual fills an accrual with the defaults of its kind, GenerateSchedule turns amount and
 * dates into lines, and Validate and ValidateSchedule check the header and the lines separately.
 * ValidateSchedule takes the dates and the amount as given, so Validate belongs before it.
 * Validation returns the first problem as text and an empty string when there is none; unknown
 * stored codes throw EKrError. Dates are compared as whole days.
 */
#include "ledger/closing/uKrAccrual.h"

#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"

#include <algorithm>

namespace {

// What sets one kind of accrual apart from another. LongTerm says whether a long-term part is
// allowed at all, while LongTermAccount is only the suggested account; the third row allows the
// part but suggests no account.
struct TKrAccrualKindInfo {
    const char* Caption;
    const char* ShortCaption;
    const char* Account;
    const char* LongTermAccount;
    const char* CounterCaption;
    bool LongTerm;
    bool Revenue;
    TKrAccrualTaxMode TaxMode;
};

// KindInfo uses the enum value as the index, so the rows must stay in enum order and a new kind
// needs its row in the matching place.
const TKrAccrualKindInfo KrAccrualKinds[] = {
    {"Czynne rozliczenie międzyokresowe kosztów", "RMK czynne", "640", "641", "Konto kosztów", true, false, kmtBook},
    {"Bierne rozliczenie międzyokresowe kosztów", "RMK bierne", "840", "", "Konto kosztów", false, false, kmtAtDate},
    {"Rozliczenie międzyokresowe przychodów", "RMP", "845", "", "Konto przychodów", true, true, kmtBook},
};

// Both text tables are also indexed by enum value and must hold exactly three entries, because
// KrAccrualTexts reads three.
const char* const KrAccrualMethodTexts[] = {"Równomiernie co miesiąc", "Według liczby dni", "Ręcznie"};
const char* const KrAccrualTaxModeTexts[] = {"Jak w księgach (według harmonogramu)", "W całości w dniu ujęcia podatkowego",
                                             "Poza podstawą CIT"};

const TKrAccrualKindInfo& KindInfo(TKrAccrualKind AKind) { return KrAccrualKinds[static_cast<int>(AKind)]; }

// Shared by the three enums, whose codes all run from 0 to 2. A fourth value in one of them needs
// a bound of its own here, or its code would be refused on reading. AMessage must contain one %d
// for the rejected code.
int KrAccrualCheckedCode(int ACode, const char* AMessage)
{
    if (ACode < 0 || ACode > 2)
        throw EKrError(Format(QString::fromUtf8(AMessage), ACode));
    return ACode;
}

QStringList KrAccrualTexts(const char* const* ATexts)
{
    return {QString::fromUtf8(ATexts[0]), QString::fromUtf8(ATexts[1]), QString::fromUtf8(ATexts[2])};
}

// Numbers the months without a break across years, so subtracting two indexes gives a distance in
// months. January 2092 is 2092 * 12 + 0 = 25104 and March 2092 is 25106.
int KrAccrualMonthIndex(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y * 12 + m - 1;
}

// Reverses KrAccrualMonthIndex: 25106 gives year 2092 and month 3, hence 31 March 2092. Stepping
// to the next month's first day and back one finds the last day for any month length, leap years
// included.
TDateTime KrAccrualMonthEndOf(int AMonthIndex)
{
    const QDate first(AMonthIndex / 12, AMonthIndex % 12 + 1, 1);
    return DateTimeFromQDate(first.addMonths(1).addDays(-1));
}

// To 0.0001 ties to even, then to the grosz halves away from zero.
Currency KrAccrualRoundChain(Currency AValue) { return RoundAmount(AValue.Round(4, TRoundingMode::HalfEven)); }

} // namespace

// ---- Enumerations ----

int KrAccrualKindToDb(TKrAccrualKind AKind) { return static_cast<int>(AKind); }
// The stored code is the enum value itself, here and for the method and tax mode below.
// Renumbering an enum would change the meaning of rows already saved.
TKrAccrualKind KrAccrualKindFromDb(int ACode)
{
    return static_cast<TKrAccrualKind>(KrAccrualCheckedCode(ACode, "Nieznany kod rodzaju rozliczenia międzyokresowego: %d."));
}
QString KrAccrualKindCaption(TKrAccrualKind AKind) { return QString::fromUtf8(KindInfo(AKind).Caption); }
QString KrAccrualKindShortCaption(TKrAccrualKind AKind) { return QString::fromUtf8(KindInfo(AKind).ShortCaption); }
QStringList KrAccrualKindCaptions()
{
    return {KrAccrualKindCaption(kmkPrepaidCost), KrAccrualKindCaption(kmkAccruedCost), KrAccrualKindCaption(kmkDeferredRevenue)};
}

int KrAccrualMethodToDb(TKrAccrualMethod AMethod) { return static_cast<int>(AMethod); }
TKrAccrualMethod KrAccrualMethodFromDb(int ACode)
{
    return static_cast<TKrAccrualMethod>(KrAccrualCheckedCode(ACode, "Nieznany kod sposobu rozliczenia: %d."));
}
QString KrAccrualMethodCaption(TKrAccrualMethod AMethod) { return QString::fromUtf8(KrAccrualMethodTexts[static_cast<int>(AMethod)]); }
QStringList KrAccrualMethodCaptions() { return KrAccrualTexts(KrAccrualMethodTexts); }

int KrAccrualTaxModeToDb(TKrAccrualTaxMode AMode) { return static_cast<int>(AMode); }
TKrAccrualTaxMode KrAccrualTaxModeFromDb(int ACode)
{
    return static_cast<TKrAccrualTaxMode>(
        KrAccrualCheckedCode(ACode, "Nieznany kod zasady podatkowej rozliczenia międzyokresowego: %d."));
}
QString KrAccrualTaxModeCaption(TKrAccrualTaxMode AMode) { return QString::fromUtf8(KrAccrualTaxModeTexts[static_cast<int>(AMode)]); }
QStringList KrAccrualTaxModeCaptions() { return KrAccrualTexts(KrAccrualTaxModeTexts); }

bool KrAccrualKindIsRevenue(TKrAccrualKind AKind) { return KindInfo(AKind).Revenue; }
// Validate uses this to refuse a long-term account, and SplitAt uses it to decide whether to split
// at all.
bool KrAccrualKindHasLongTerm(TKrAccrualKind AKind) { return KindInfo(AKind).LongTerm; }
QString KrAccrualDefaultAccount(TKrAccrualKind AKind) { return QString::fromUtf8(KindInfo(AKind).Account); }
QString KrAccrualDefaultLongTermAccount(TKrAccrualKind AKind) { return QString::fromUtf8(KindInfo(AKind).LongTermAccount); }
TKrAccrualTaxMode KrAccrualDefaultTaxMode(TKrAccrualKind AKind) { return KindInfo(AKind).TaxMode; }
QString KrAccrualCounterAccountCaption(TKrAccrualKind AKind) { return QString::fromUtf8(KindInfo(AKind).CounterCaption); }

// ---- Days and months ----

TDateTime KrAccrualMonthStart(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime KrAccrualMonthEnd(TDateTime ADate) { return KrAccrualMonthEndOf(KrAccrualMonthIndex(ADate)); }

// Counts the calendar months touched, not full months: 31 January to 1 February is 2. A missing
// date or an end before the start gives 0, which KrAccrualBuildSchedule takes as nothing to
// spread.
int KrAccrualMonthCount(TDateTime AFrom, TDateTime ATo)
{
    if (AFrom == 0 || ATo == 0 || DateOf(ATo) < DateOf(AFrom))
        return 0;
    return KrAccrualMonthIndex(ATo) - KrAccrualMonthIndex(AFrom) + 1;
}

// Works out one amount per month, then turns the amounts into lines dated at month ends. The lines
// add up exactly to AAmount because the last month takes whatever rounding left over. The last
// line can fall after ATo: a period ending on 15 March gets a line on 31 March. The manual method,
// an invalid period or a zero amount gives an empty list.
TKrAccrualLines KrAccrualBuildSchedule(Currency AAmount, TDateTime AFrom, TDateTime ATo, TKrAccrualMethod AMethod)
{
    TKrAccrualLines lines;
    const int n = KrAccrualMonthCount(AFrom, ATo);
    if (AMethod == kmmManual || n == 0 || AAmount.IsZero())
        return lines;
    const int first = KrAccrualMonthIndex(AFrom);
    QList<Currency> amounts;
    if (AMethod == kmmMonthly) {
        // 100.00 over 3 months gives 33.33 twice, and the last month gets 33.34.
        Currency p = KrAccrualRoundChain(Currency::MulDiv(AAmount, 1, n, TRoundingMode::HalfEven));
        // Rounding up can make the earlier months exceed the whole amount. For 0.05 over 10 months
        // the share rounds to 0.01 and nine of them make 0.09, which would leave the last month
        // negative. Cutting the share down instead gives 0.00, so the last month carries the full
        // 0.05.
        if (p * static_cast<std::int64_t>(n - 1) > AAmount)
            p = Currency::MulDiv(AAmount, 1, n, TRoundingMode::TowardZero).Round(2, TRoundingMode::TowardZero);
        for (int k = 0; k < n - 1; ++k)
            amounts.append(p);
        amounts.append(AAmount - p * static_cast<std::int64_t>(n - 1));
    } else {
        const TDateTime F = DateOf(AFrom);
        const TDateTime T = DateOf(ATo);
        // Both end days count, hence the 1 added.
        const auto days = static_cast<std::int64_t>(T - F) + 1;
        Currency previous;
        for (int k = 0; k < n; ++k) {
            // Rounds the running total and takes differences, so rounding errors don't pile up.
            // For 100.00 from 15 January to 14 March of a common year (59 days), the totals are
            // 28.81 after 17 days, 76.27 after 45 and 100.00 at the end, giving 28.81, 47.46 and
            // 23.73. The last month skips the division and uses the full amount.
            Currency cumulative = AAmount;
            if (k < n - 1) {
                const TDateTime E = std::min(KrAccrualMonthEndOf(first + k), T);
                cumulative = KrAccrualRoundChain(Currency::MulDiv(AAmount, static_cast<std::int64_t>(E - F) + 1, days, TRoundingMode::HalfEven));
            }
            amounts.append(cumulative - previous);
            previous = cumulative;
        }
    }
    for (int k = 0; k < n; ++k) {
        // ValidateSchedule rejects zero lines, so months without an amount are left out. Lp
        // follows the lines kept and has no gaps, while the date still comes from the month's own
        // position.
        if (amounts.at(k).IsZero())
            continue;
        TKrAccrualLine line;
        line.Lp = static_cast<int>(lines.size()) + 1;
        line.Date = KrAccrualMonthEndOf(first + k);
        line.Amount = amounts.at(k);
        lines.append(line);
    }
    return lines;
}

// Lines up to and including the balance date belong to neither part. Both outputs are reset first,
// so they hold this call's totals and don't add to earlier ones. Whether a line is posted makes no
// difference.
void KrAccrualSplitLines(const TKrAccrualLines& ALines, TDateTime ABalanceDate, Currency& AShortTerm, Currency& ALongTerm)
{
    AShortTerm = Currency();
    ALongTerm = Currency();
    const TDateTime B = DateOf(ABalanceDate);
    // The limit is the end of the month twelve months on, even for a balance date in mid-month: 15
    // June 2092 gives 30 June 2093. A line on that day is still short-term.
    const TDateTime L = KrAccrualMonthEndOf(KrAccrualMonthIndex(B) + 12);
    for (const TKrAccrualLine& line : ALines) {
        const TDateTime day = DateOf(line.Date);
        if (day <= B)
            continue;
        if (day > L)
            ALongTerm += line.Amount;
        else
            AShortTerm += line.Amount;
    }
}

// ---- Lines ----

QString TKrAccrualLine::StateCaption() const
{
    // Approval counts only once a document exists, so an unposted line is reported as such
    // whatever DocumentApproved says.
    if (!IsPosted())
        return QStringLiteral("Nierozliczona");
    return DocumentApproved ? QStringLiteral("Zatwierdzona") : QStringLiteral("W buforze");
}

void TKrAccrualLineArrayHelper::Delete(TKrAccrualLines& ALines, int AIndex) { TKrArrayHelper<TKrAccrualLine>::Delete(ALines, AIndex); }

Currency TKrAccrualLineArrayHelper::Total(const TKrAccrualLines& ALines)
{
    Currency sum;
    for (const TKrAccrualLine& l : ALines)
        sum += l.Amount;
    return sum;
}

Currency TKrAccrualLineArrayHelper::PostedTotal(const TKrAccrualLines& ALines)
{
    Currency sum;
    for (const TKrAccrualLine& l : ALines)
        if (l.IsPosted())
            sum += l.Amount;
    return sum;
}

bool TKrAccrualLineArrayHelper::HasPosted(const TKrAccrualLines& ALines)
{
    return std::any_of(ALines.begin(), ALines.end(), [](const TKrAccrualLine& l) { return l.IsPosted(); });
}

// A line dated on ADate itself is left out. The result equals the sum of the two parts
// KrAccrualSplitLines returns for the same date.
Currency TKrAccrualLineArrayHelper::TotalAfter(const TKrAccrualLines& ALines, TDateTime ADate)
{
    Currency sum;
    const TDateTime day = DateOf(ADate);
    for (const TKrAccrualLine& l : ALines)
        if (DateOf(l.Date) > day)
            sum += l.Amount;
    return sum;
}

// Puts the lines in date order and numbers them from 1. The old Lp decides between lines of the
// same day, so their relative order survives: 31 March as 1 and 31 January as 2 become January 1,
// March 2.
void TKrAccrualLineArrayHelper::Renumber(TKrAccrualLines& ALines)
{
    std::stable_sort(ALines.begin(), ALines.end(), [](const TKrAccrualLine& A, const TKrAccrualLine& B) {
        const TDateTime a = DateOf(A.Date), b = DateOf(B.Date);
        return a != b ? a < b : A.Lp < B.Lp;
    });
    for (int i = 0; i < ALines.size(); ++i)
        ALines[i].Lp = i + 1;
}

// Returns the position of the first match, or -1, which callers must test before using it as an
// index.
int TKrAccrualArrayHelper::IndexOfId(const TKrAccruals& AAccruals, qint32 AId)
{
    for (int i = 0; i < AAccruals.size(); ++i)
        if (AAccruals.at(i).Id == AId)
            return i;
    return -1;
}

// ---- The accrual ----

void InitKrAccrual(TKrAccrual& AAccrual, qint32 ACompanyId, TKrAccrualKind AKind)
{
    // Starting from a new value wipes everything a reused object held, its lines included. The
    // counter account isn't suggested here, so it has to be filled in before Validate can pass.
    AAccrual = TKrAccrual();
    AAccrual.CompanyId = ACompanyId;
    AAccrual.Kind = AKind;
    AAccrual.AccrualAccount = KrAccrualDefaultAccount(AKind);
    AAccrual.LongTermAccount = KrAccrualDefaultLongTermAccount(AKind);
    AAccrual.Method = kmmMonthly;
    AAccrual.SourceKind = kskManual;
    AAccrual.TaxMode = KrAccrualDefaultTaxMode(AKind);
}

// Stops at the first problem, and the order matters: the dates are known to be present and in
// sequence before the months are counted. The schedule lines aren't looked at, and nothing is
// trimmed or normalised in the accrual itself.
QString TKrAccrual::Validate() const
{
    if (CompanyId <= 0)
        return QStringLiteral("Nie wskazano firmy.");
    const QString name = Name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę (opis) rozliczenia.");
    if (name.size() > KrAccrualMaxNameLength)
        return Format(QStringLiteral("Nazwa rozliczenia może mieć najwyżej %d znaków."), KrAccrualMaxNameLength);
    if (Amount <= Currency())
        return QStringLiteral("Kwota rozliczenia musi być większa od zera.");
    if (DateFrom == 0 || DateTo == 0)
        return QStringLiteral("Podaj okres rozliczenia (od - do).");
    if (DateOf(DateTo) < DateOf(DateFrom))
        return QStringLiteral("Koniec okresu rozliczenia nie może być wcześniejszy niż jego początek.");
    if (MonthCount() > KrAccrualMaxMonths)
        return Format(QStringLiteral("Okres rozliczenia może obejmować najwyżej %d miesięcy."), KrAccrualMaxMonths);
    QString error = ValidateAccountNumber(AccrualAccount);
    if (!error.isEmpty())
        return QStringLiteral("Konto rozliczenia: ") + error;
    const QString counterCaption = KrAccrualCounterAccountCaption(Kind);
    error = ValidateAccountNumber(CounterAccount);
    if (!error.isEmpty())
        return counterCaption + QStringLiteral(": ") + error;
    // Compared in normalised form, so two spellings of the same number count as one account.
    const QString accrual = NormalizeAccountNumber(AccrualAccount);
    const QString counter = NormalizeAccountNumber(CounterAccount);
    if (accrual == counter)
        return Format(QStringLiteral("Konto rozliczenia i %s muszą być różne."), counterCaption.toLower());
    // The long-term account is optional. Once filled in, it must suit the kind and differ from
    // both other accounts.
    if (!LongTermAccount.trimmed().isEmpty()) {
        if (!KrAccrualKindHasLongTerm(Kind))
            return QStringLiteral("Część długoterminową wydziela się tylko w czynnych rozliczeniach kosztów i w rozliczeniach przychodów.");
        error = ValidateAccountNumber(LongTermAccount);
        if (!error.isEmpty())
            return QStringLiteral("Konto części długoterminowej: ") + error;
        const QString longTerm = NormalizeAccountNumber(LongTermAccount);
        if (longTerm == accrual || longTerm == counter)
            return QStringLiteral("Konto części długoterminowej musi być inne niż konto rozliczenia i konto wyniku.");
    }
    if (SourceNumber.trimmed().size() > KrAccrualMaxSourceNumberLength)
        return Format(QStringLiteral("Numer dokumentu źródłowego może mieć najwyżej %d znaków."), KrAccrualMaxSourceNumberLength);
    return {};
}

// Checks hand-entered and generated lines alike. The allowed days reach from the start of the
// first month to the end of the last: a period of 15 January to 10 March accepts 1 January to 31
// March. Without that margin, generated lines dated at month end would be refused.
QString TKrAccrual::ValidateSchedule() const
{
    if (Lines.isEmpty())
        return QStringLiteral("Harmonogram rozliczenia jest pusty.");
    const TDateTime first = KrAccrualMonthStart(DateFrom);
    const TDateTime last = KrAccrualMonthEnd(DateTo);
    for (int i = 0; i < Lines.size(); ++i) {
        const TKrAccrualLine& l = Lines.at(i);
        // Only zero is refused; a negative line passes as long as the total still matches.
        if (l.Amount.IsZero())
            return Format(QStringLiteral("Pozycja %d harmonogramu: kwota nie może być zerowa."), i + 1);
        // Tested before the range, so a missing date gets its own message instead of being
        // reported as outside the period.
        if (l.Date == 0)
            return Format(QStringLiteral("Pozycja %d harmonogramu: podaj dzień rozliczenia."), i + 1);
        const TDateTime day = DateOf(l.Date);
        if (day < first || day > last)
            return Format(QStringLiteral("Pozycja %d harmonogramu: dzień %s jest poza okresem rozliczenia (%s - %s)."), i + 1,
                          DateToStr(day), DateToStr(first), DateToStr(last));
    }
    const Currency total = TKrAccrualLineArrayHelper::Total(Lines);
    if (total != Amount)
        return Format(QStringLiteral("Suma harmonogramu (%s) różni się od kwoty rozliczenia (%s)."), FormatAmount(total),
                      FormatAmount(Amount));
    return {};
}

int TKrAccrual::MonthCount() const { return KrAccrualMonthCount(DateFrom, DateTo); }

// Leaves manual lines as entered. For the other methods it replaces the whole list, and the new
// lines carry no document link, so a caller must first make sure, for instance with HasPosted,
// that no posted line would be lost.
void TKrAccrual::GenerateSchedule()
{
    if (Method == kmmManual)
        return;
    Lines = KrAccrualBuildSchedule(Amount, DateFrom, DateTo, Method);
    // The builder knows only amounts and dates, so the link to the owning accrual is added here.
    for (TKrAccrualLine& l : Lines)
        l.AccrualId = Id;
}

// For a kind without a long-term part both outputs are zero; the remaining lines aren't reported
// as short-term.
void TKrAccrual::SplitAt(TDateTime ABalanceDate, Currency& AShortTerm, Currency& ALongTerm) const
{
    AShortTerm = Currency();
    ALongTerm = Currency();
    if (KrAccrualKindHasLongTerm(Kind))
        KrAccrualSplitLines(Lines, ABalanceDate, AShortTerm, ALongTerm);
}

// Gives the full Amount for any day in the month of TaxDate and zero for other months or when no
// TaxDate is set. TaxMode isn't consulted, so the caller decides whether this figure applies.
Currency TKrAccrual::TaxAmountInMonth(TDateTime ADate) const
{
    if (TaxDate == 0)
        return {};
    const TDateTime day = DateOf(TaxDate);
    return day >= KrAccrualMonthStart(ADate) && day <= KrAccrualMonthEnd(ADate) ? Amount : Currency();
}

// The kind of source is put in front only when there is a number and the source isn't manual.
QString TKrAccrual::SourceCaption() const
{
    const QString number = SourceNumber.trimmed();
    if (number.isEmpty() || SourceKind == kskManual)
        return number;
    return KrSourceKindCaption(SourceKind) + u' ' + number;
}

// ---- Filter and access ----

TKrAccrualFilter TKrAccrualFilter::All() { return {}; }

// Sets only the date range, leaving the choice of kind at the filter's defaults.
TKrAccrualFilter TKrAccrualFilter::ForYear(const TKrYear& AYear)
{
    TKrAccrualFilter f;
    f.DateFrom = AYear.DateFrom;
    f.DateTo = AYear.DateTo;
    return f;
}

// Keeps accruals whose period overlaps the filter's range, end days included; a zero bound leaves
// that side open. For the year 2092, an accrual from November 2091 to January 2092 matches, and
// one ending on 31 December 2091 doesn't.
bool TKrAccrualFilter::Matches(const TKrAccrual& AAccrual) const
{
    if (!AllKinds && AAccrual.Kind != Kind)
        return false;
    if (DateTo != 0 && DateOf(DateTo) < DateOf(AAccrual.DateFrom))
        return false;
    if (DateFrom != 0 && DateOf(AAccrual.DateTo) < DateOf(DateFrom))
        return false;
    return true;
}

// Accruals use the rights the user holds for the journal, so changing those also changes what is
// allowed here.
TKrAccrualAccess TKrAccrualAccess::ForUser(const TUser& AUser)
{
    TKrAccrualAccess a;
    a.UserName = AUser.DisplayName();
    a.Journal = AUser.PermissionsFor(KrFunctionJournal);
    return a;
}
