/*
 * Checks deduction titles and divides a net amount among them, counting in whole grosze so that no
 * fraction is lost between lines. Each allocator walks the requests in one fixed order and gives
 * each the smallest of its legal limit, what its title still allows and the net left. Wage limits
 * are measured on the whole month, so the month's other items must be gathered with AddItem before
 * allocating. Contract pay either follows the wage rules or can be taken in full, and benefits
 * have limits of their own.
 */
#include "payroll/model/uPayrollDeductions.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/ZlotyRounding.h"

#include <algorithm>
#include <limits>

using payroll::CollapseSpaces;

namespace {

using DK = TDeductionKind;

// Stands for "no cap" and is only ever passed to std::min; adding to it would overflow.
constexpr std::int64_t DdNoLimit = std::numeric_limits<std::int64_t>::max();

// The ordinal indexes the per-kind sums, and AllocateWageDeductions has six slots, so a kind with
// an ordinal above 5 would write past them.
std::size_t DdKindIndex(TDeductionKind AKind) { return static_cast<std::size_t>(AKind); }

TPayrollValidationResult DdFail(TPayrollField AField, const char* AMessage)
{
    return PayrollValidationError(AField, QString::fromUtf8(AMessage));
}

// What the title still allows: its monthly remainder and its debt remainder, each not below 0.
std::int64_t DdTitleLimit(const TDeductionRequest& ARequest)
{
    // A monthly amount or debt of 0 sets no cap. With 500,00 a month of which 200,00 is taken, and
    // a debt of 1 000,00 of which 900,00 is taken, the caps are 300,00 and 100,00, so the result
    // is 10 000 grosze.
    std::int64_t limit = DdNoLimit;
    const TDeductionTitle& t = ARequest.Title;
    if (t.MonthlyAmount > Currency())
        limit = std::max<std::int64_t>(0, ToGrosze(t.MonthlyAmount) - ToGrosze(ARequest.DeductedInMonth));
    if (t.Debt > Currency())
        limit = std::min(limit, std::max<std::int64_t>(0, ToGrosze(t.Debt) - ToGrosze(ARequest.DeductedBefore)));
    return limit;
}

TItemDeduction DdLine(const TDeductionTitle& ATitle, std::int64_t AGrosze, const QString& ADescription)
{
    TItemDeduction d;
    d.TitleId = ATitle.Id;
    d.Kind = ATitle.Kind;
    d.Amount = FromGrosze(AGrosze);
    d.Description = ADescription;
    return d;
}

TDeductionRequests DdSorted(const TDeductionRequests& ARequests)
{
    TDeductionRequests sorted = ARequests;
    SortDeductionRequests(sorted);
    return sorted;
}

} // namespace

int DeductionScopeToDb(TDeductionScope AValue) { return int(AValue) + 1; }

TDeductionScope DeductionScopeFromDb(int ACode)
{
    // An unknown code falls back to wages, so a new scope also needs this range widened.
    return ACode >= 1 && ACode <= 3 ? static_cast<TDeductionScope>(ACode - 1) : TDeductionScope::dsWages;
}

QString DeductionScopeText(TDeductionScope AValue)
{
    switch (AValue) {
    case TDeductionScope::dsContracts: return QString::fromUtf8("Umowy zlecenia i o dzieło");
    case TDeductionScope::dsBoth: return QString::fromUtf8("Wynagrodzenie i umowy zlecenia");
    default: return QString::fromUtf8("Wynagrodzenie za pracę");
    }
}

bool DeductionScopeCoversWages(TDeductionScope AValue) { return AValue != TDeductionScope::dsContracts; }
bool DeductionScopeCoversContracts(TDeductionScope AValue) { return AValue != TDeductionScope::dsWages; }

bool TDeductionTitle::ActiveOn(TDateTime ADate) const
{
    const TDateTime day = DateOf(ADate);
    // Both end days count. A title without a start day is never active, while one without an end
    // day stays active.
    return DateFrom != 0 && day >= DateOf(DateFrom) && (DateTo == 0 || DateOf(DateTo) >= day);
}

Currency TDeductionTitle::Remaining() const
{
    // Without a debt there is no total to pay off, so 0 here does not mean the title is finished;
    // DdTitleLimit treats the same case as uncapped.
    if (Debt <= Currency())
        return {};
    return MaxCurrency(Currency(), Debt - PriorDeducted - Deducted);
}

QString TDeductionTitle::DisplayText() const
{
    QString text = DeductionKindText(Kind);
    if (!Creditor.isEmpty())
        text += QStringLiteral(" - ") + Creditor;
    if (!Reference.isEmpty())
        text += QStringLiteral(" (") + Reference + QStringLiteral(")");
    return text;
}

// Adds to the running sums, so each item must be passed once and the item being calculated left
// out: AllocateWageDeductions adds its net itself.
void TDeductionMonth::AddItem(const TPayrollItem& AItem)
{
    NetBefore += AItem.NetBeforeDeductions();
    for (const TItemDeduction& d : AItem.Deductions)
        Deducted[DdKindIndex(d.Kind)] += d.Amount;
}

TDeductionTitle NewDeductionTitle(qint32 ACompanyId, qint32 APersonId, TDateTime ADate)
{
    TDeductionTitle t;
    t.CompanyId = ACompanyId;
    t.PersonId = APersonId;
    t.Kind = DK::dkEnforcement;
    t.Scope = TDeductionScope::dsWages;
    t.DateFrom = DateOf(ADate);
    return t;
}

TDeductionTitle NormalizeDeductionTitle(const TDeductionTitle& ATitle)
{
    TDeductionTitle t = ATitle;
    t.Creditor = CollapseSpaces(t.Creditor);
    t.Address1 = CollapseSpaces(t.Address1);
    t.Address2 = CollapseSpaces(t.Address2);
    t.Reference = CollapseSpaces(t.Reference);
    t.Account = t.Account.trimmed().remove(u' ');
    t.Notes = t.Notes.trimmed();
    t.ServedDate = DateOf(t.ServedDate);
    t.DateFrom = DateOf(t.DateFrom);
    t.DateTo = DateOf(t.DateTo);
    t.Debt = RoundMoney(t.Debt);
    t.MonthlyAmount = RoundMoney(t.MonthlyAmount);
    t.PriorDeducted = RoundMoney(t.PriorDeducted);
    return t;
}

TPayrollValidationResult ValidateDeductionTitle(const TDeductionTitle& ATitle)
{
    using F = TPayrollField;
    // The checks see the normalized copy and the caller's title stays unchanged, so whoever saves
    // it must normalize it too.
    const TDeductionTitle t = NormalizeDeductionTitle(ATitle);
    if (t.PersonId == 0)
        return DdFail(F::pfPerson, "Wybierz pracownika.");
    if (t.DateFrom == 0)
        return DdFail(F::pfDateFrom, "Podaj dzień, od którego potrąca się należność (dzień wypłaty wynagrodzenia).");
    if (t.DateTo != 0 && t.DateTo < t.DateFrom)
        return DdFail(F::pfDateTo, "Dzień „do” jest wcześniejszy niż dzień „od”.");
    if (t.Debt < Currency())
        return DdFail(F::pfDebt, "Kwota zadłużenia nie może być ujemna.");
    if (t.MonthlyAmount < Currency())
        return DdFail(F::pfMonthlyAmount, "Kwota miesięczna nie może być ujemna.");
    if (t.PriorDeducted < Currency())
        return DdFail(F::pfDebt, "Kwota potrącona przed przejściem do programu nie może być ujemna.");
    // A debt of 0 means no total, so there is nothing to compare the earlier deductions with.
    if (t.Debt > Currency() && t.Debt < t.PriorDeducted)
        return DdFail(F::pfDebt, "Kwota potrącona przed przejściem do programu nie może przekraczać kwoty zadłużenia.");
    if (DeductionKindPaysCreditor(t.Kind) && t.Creditor.isEmpty())
        return DdFail(F::pfCreditor, "Podaj wierzyciela albo komornika (odbiorcę przelewu).");
    if (DeductionKindIsEnforcement(t.Kind) && t.Reference.isEmpty())
        return DdFail(F::pfReference, "Podaj sygnaturę sprawy egzekucyjnej (zajęcie wynagrodzenia).");
    // The scope for both kinds of pay is refused here too, as it also covers contracts.
    // AllocateContractDeductions drops other kinds in any case.
    if (DeductionScopeCoversContracts(t.Scope) && !DeductionKindIsEnforcement(t.Kind))
        return PayrollValidationError(
            F::pfNone, Format(QString::fromUtf8("Z wynagrodzenia z umów zlecenia i o dzieło potrąca się tylko egzekucję "
                                                "alimentów i innych należności (zajęcie komornicze) - zmień zakres na "
                                                "„%s”."),
                              DeductionScopeText(TDeductionScope::dsWages)));
    if (t.Kind == DK::dkAdvance && t.Debt.IsZero())
        return DdFail(F::pfDebt, "Podaj kwotę zaliczki do potrącenia.");
    if (t.Kind == DK::dkPenalty && t.Debt.IsZero())
        return DdFail(F::pfDebt, "Podaj kwotę kary pieniężnej.");
    // With neither amount given, DdTitleLimit would set no cap and the title could take everything
    // above the free amount.
    if (DeductionKindIsVoluntary(t.Kind) && t.Debt.IsZero() && t.MonthlyAmount.IsZero())
        return DdFail(F::pfMonthlyAmount, "Potrącenie dobrowolne - podaj kwotę z pisemnej zgody pracownika (zadłużenie "
                                          "albo kwotę miesięczną; art. 91 § 1 KP).");
    if (!t.Account.isEmpty() && !IsValidZusAccount(t.Account))
        return DdFail(F::pfAccount, "Numer rachunku: 26 cyfr (NRB) z poprawną liczbą kontrolną.");
    if (t.Creditor.size() > 140)
        return PayrollValidationError(F::pfCreditor, Format(QString::fromUtf8("Wierzyciel - najwyżej %d znaków."), 140));
    if (t.Address1.size() > 35 || t.Address2.size() > 35)
        return PayrollValidationError(F::pfCreditor,
                                      Format(QString::fromUtf8("Adres - wiersz najwyżej %d znaków (przelew)."), 35));
    if (t.Reference.size() > 100)
        return PayrollValidationError(F::pfReference, Format(QString::fromUtf8("Sygnatura - najwyżej %d znaków."), 100));
    if (t.Notes.size() > 500)
        return PayrollValidationError(F::pfNone, Format(QString::fromUtf8("Uwagi - najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}

Currency DeductionKindFreeAmount(TDeductionKind AKind, Currency AFreeAmount)
{
    const int percent = DeductionKindFreePercent(AKind);
    return percent == 0 ? Currency() : PercentOf(AFreeAmount, Currency::FromInt(percent));
}

// The ordinal of the kind decides first, so reordering the enum changes who is paid first. The id
// comes last to make the order the same on every run.
bool DeductionRequestPrecedes(const TDeductionRequest& A, const TDeductionRequest& B)
{
    const TDeductionTitle& a = A.Title;
    const TDeductionTitle& b = B.Title;
    if (a.Kind != b.Kind)
        return int(a.Kind) < int(b.Kind);
    if (a.Order != b.Order)
        return a.Order < b.Order;
    if (a.DateFrom != b.DateFrom)
        return a.DateFrom < b.DateFrom;
    return a.Id < b.Id;
}

void SortDeductionRequests(TDeductionRequests& ARequests)
{
    std::stable_sort(ARequests.begin(), ARequests.end(), DeductionRequestPrecedes);
}

Currency BenefitFreeForDays(Currency AAmount, int ADays)
{
    // The free amount is spread over 30 days whatever the month's length: 1 000,00 for 10 days
    // gives 333,33. The number of days is not checked here; AllocateBenefitDeductions rejects 0
    // and below first.
    if (ADays >= 30)
        return AAmount;
    // Raw units are ten-thousandths: to whole grosze (halves away from zero) in one exact step.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(AAmount.Raw()) * ADays, __int128(30) * 100,
                                          TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

std::int64_t ToGrosze(Currency AAmount)
{
    // Ties go to the even grosz: 0,0050 becomes 0 and 0,0150 becomes 2.
    return static_cast<std::int64_t>(RoundedDivide(AAmount.Raw(), 100, TRoundingMode::HalfEven));
}

Currency FromGrosze(std::int64_t AGrosze) { return Currency::FromRaw(AGrosze * 100); }

TItemDeductions AllocateWageDeductions(Currency ANet, const TDeductionMonth& AMonth, Currency AFreeAmount,
                                       const TDeductionRequests& ARequests)
{
    TItemDeductions lines;
    const std::int64_t net = ToGrosze(ANet);
    if (net <= 0 || ARequests.isEmpty())
        return lines;
    // The limits are shares of the month's net with this item included, so several payouts in a
    // month share one set of limits.
    const std::int64_t mn = ToGrosze(AMonth.NetBefore) + net;
    std::array<std::int64_t, 6> before{};
    std::array<std::int64_t, 6> now{};
    std::int64_t allBefore = 0;
    for (std::size_t k = 0; k < before.size(); ++k) {
        before[k] = ToGrosze(AMonth.Deducted[k]);
        allBefore += before[k];
    }
    std::int64_t taken = 0;
    auto sum = [&](DK AKind) { return before[DdKindIndex(AKind)] + now[DdKindIndex(AKind)]; };

    for (const TDeductionRequest& r : DdSorted(ARequests)) {
        const DK kind = r.Title.Kind;
        // Read again for each request, so that what an earlier title took narrows the limits of
        // the later ones.
        const std::int64_t a = sum(DK::dkAlimony), e = sum(DK::dkEnforcement), v = sum(DK::dkAdvance),
                           f = sum(DK::dkPenalty);
        std::int64_t limit = DdNoLimit;
        // Enforcement and advances share one half, and together with alimony three fifths. With a
        // month's net of 4 000,00 and 1 800,00 of alimony taken, enforcement gets min(2 000,00; 2
        // 400,00 - 1 800,00) = 600,00, and a penalty then a tenth of the remaining 1 600,00, that
        // is 160,00. Kinds not listed have no share limit, only the free amount below.
        switch (kind) {
        case DK::dkAlimony: limit = mn * 3 / 5 - a; break;
        case DK::dkEnforcement:
        case DK::dkAdvance: limit = std::min(mn / 2 - e - v, mn * 3 / 5 - a - e - v); break;
        case DK::dkPenalty: limit = (mn - a - e - v) / 10 - f; break;
        default: break;
        }
        // Alimony ignores the free amount. Any other kind must leave it in the person's hands
        // after all of the month's deductions: from 4 000,00 with 1 500,00 taken and 2 250,00
        // free, at most 250,00 can go.
        if (kind != DK::dkAlimony)
            limit = std::min(limit, mn - allBefore - taken - ToGrosze(DeductionKindFreeAmount(kind, AFreeAmount)));
        // The month's limit may exceed what this item pays, hence the cap at its own net. A limit
        // can also be negative when earlier payouts used it up; then no line is made.
        const std::int64_t amount = std::min({limit, DdTitleLimit(r), net - taken});
        if (amount > 0) {
            now[DdKindIndex(kind)] += amount;
            taken += amount;
            lines.append(DdLine(r.Title, amount, r.Title.DisplayText()));
        }
    }
    return lines;
}

TItemDeductions AllocateContractDeductions(Currency ANet, bool AProtected, const TDeductionMonth& AMonth,
                                           Currency AFreeAmount, const TDeductionRequests& ARequests)
{
    TDeductionRequests enforcement;
    for (const TDeductionRequest& r : ARequests)
        if (DeductionKindIsEnforcement(r.Title.Kind))
            enforcement.append(r);
    if (AProtected)
        return AllocateWageDeductions(ANet, AMonth, AFreeAmount, enforcement);

    // Unprotected pay has no shares and no free amount, and the month's sums are not used. From 1
    // 000,00, a title with 700,00 left takes 700,00 and the next one, allowed 500,00, gets the
    // remaining 300,00.
    TItemDeductions lines;
    const std::int64_t net = ToGrosze(ANet);
    if (net <= 0 || enforcement.isEmpty())
        return lines;
    std::int64_t taken = 0;
    for (const TDeductionRequest& r : DdSorted(enforcement)) {
        const std::int64_t amount = std::min(net - taken, DdTitleLimit(r));
        if (amount > 0) {
            taken += amount;
            lines.append(DdLine(r.Title, amount, r.Title.DisplayText()));
        }
    }
    return lines;
}

// Wage lines of the same title are not seen here, so the requests must already count them as
// deducted, or the title could go past its remainder.
TItemDeductions AllocateBenefitDeductions(Currency ABenefitNet, Currency ABenefitGross, int ABenefitDays,
                                          Currency AAlimonyFree, Currency AEnforcementFree,
                                          const TDeductionRequests& ARequests)
{
    TItemDeductions lines;
    // A free amount of 0 stops all deductions instead of leaving the benefit without protection.
    if (ABenefitNet <= Currency() || ABenefitGross <= Currency() || ABenefitDays <= 0 || AAlimonyFree <= Currency() ||
        AEnforcementFree <= Currency())
        return lines;
    const std::int64_t net = ToGrosze(ABenefitNet);
    const std::int64_t g = ToGrosze(ABenefitGross);
    std::int64_t takenAlimony = 0;
    std::int64_t takenOther = 0;
    for (const TDeductionRequest& r : DdSorted(ARequests)) {
        const DK kind = r.Title.Kind;
        if (kind != DK::dkAlimony && kind != DK::dkEnforcement)
            continue;
        const bool alimony = kind == DK::dkAlimony;
        // The shares are taken from the gross, but the free amount below is kept from the net.
        // With 3 000,00 gross and 1 600,00 of alimony taken, enforcement gets min(750,00; 1 800,00
        // - 1 600,00) = 200,00.
        std::int64_t limit = alimony ? g * 60 / 100 - takenAlimony
                                     : std::min(g * 25 / 100 - takenOther, g * 60 / 100 - takenAlimony - takenOther);
        const std::int64_t free = ToGrosze(BenefitFreeForDays(alimony ? AAlimonyFree : AEnforcementFree, ABenefitDays));
        limit = std::min(limit, net - takenAlimony - takenOther - free);
        const std::int64_t amount = std::min(limit, DdTitleLimit(r));
        if (amount > 0) {
            (alimony ? takenAlimony : takenOther) += amount;
            // The suffix tells this line from a wage line of the same title.
            lines.append(DdLine(r.Title, amount, r.Title.DisplayText() + QStringLiteral(" - z zasiłku")));
        }
    }
    return lines;
}
