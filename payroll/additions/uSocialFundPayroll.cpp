/*
 * Turns the fund's grants for a payroll item into pay components and divides them into an exempt
 * and a taxed part. SocialBenefitPayComponents leads: it fetches the item's grants, converts them,
 * totals the ones eligible for the exemption and, when the person used some of it in a previous
 * program, cuts the components at what is left. What is left depends on grants paid earlier in the
 * tax year, so the ordering functions decide which items count as earlier. No state is kept here;
 * data comes from the two repositories passed in.
 */
#include "payroll/additions/uSocialFundPayroll.h"

#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int FundComponentNameMax = 100;
// The suffix added in SplitOverExemptLimit has 31 characters, and 69 + 31 = 100, so the longer
// name still fits FundComponentNameMax. A change to the suffix needs a change here.
constexpr int FundOverLimitNameKept = 69;

qint64 FundOrderId(qint32 AId)
{
    return AId == 0 ? std::numeric_limits<qint32>::max() : AId;
}

} // namespace

bool ItemOrderBefore(const TPayrollItem& A, const TPayrollItem& B)
{
    if (FundOrderId(A.PayrollId) != FundOrderId(B.PayrollId))
        return FundOrderId(A.PayrollId) < FundOrderId(B.PayrollId);
    return FundOrderId(A.Id) < FundOrderId(B.Id);
}

bool ItemPaidBefore(const TPayrollItem& A, const TPayrollItem& B)
{
    if (DateOf(A.PaymentDate) != DateOf(B.PaymentDate))
        return DateOf(A.PaymentDate) < DateOf(B.PaymentDate);
    if (A.YearMonth() != B.YearMonth())
        return A.YearMonth() < B.YearMonth();
    return ItemOrderBefore(A, B);
}

bool ItemBeforeInMonth(const TPayrollItem& A, const TPayrollItem& B)
{
    if (A.YearMonth() != B.YearMonth())
        return A.YearMonth() < B.YearMonth();
    if (DateOf(A.PaymentDate) != DateOf(B.PaymentDate))
        return DateOf(A.PaymentDate) < DateOf(B.PaymentDate);
    return ItemOrderBefore(A, B);
}

bool IsSocialExemptComponent(const TPayComponent& AComponent)
{
    return AComponent.Kind == TPayComponentKind::pckSocialBenefit && AComponent.SocialExempt && AComponent.Pit;
}

Currency SocialExemptComponentsTotal(const TPayComponents& AComponents)
{
    Currency total;
    for (const TPayComponent& c : AComponents)
        if (IsSocialExemptComponent(c))
            total += c.Amount;
    return total;
}

TPayComponent SocialGrantPayComponent(const TSocialBenefitGrant& AGrant)
{
    // The kind's own flags: taxed, outside every contribution base; the form decides the payout and the exemption.
    TPayComponent c = NewPayComponent(TPayComponentKind::pckSocialBenefit, RoundMoney(AGrant.Amount));
    QString name = AGrant.TypeName.trimmed();
    if (name.isEmpty())
        name = PayComponentKindText(TPayComponentKind::pckSocialBenefit);
    if (AGrant.Form != TSocialBenefitForm::sbfCash)
        name = Format(QStringLiteral("%s (%s - bez wypłaty)"), name, SocialBenefitFormCaption(AGrant.Form));
    // The cut comes after the form note is added, so with a long type name the end of the note is
    // what gets lost.
    c.Name = name.left(FundComponentNameMax);
    c.NoPayout = !SocialBenefitFormPaidWithPay(AGrant.Form);
    c.SocialExempt = SocialBenefitFormSocialExempt(AGrant.Form);
    c.SourceId = AGrant.Id;
    return c;
}

TPayComponents SocialGrantPayComponents(const TSocialBenefitGrants& AGrants)
{
    TPayComponents list;
    for (const TSocialBenefitGrant& g : AGrants)
        if (RoundMoney(g.Amount) > Currency())
            list << SocialGrantPayComponent(g);
    return list;
}

TPayComponents SplitOverExemptLimit(const TPayComponents& AComponents, Currency ARemaining)
{
    // A negative remainder counts as 0, which moves the eligible components to the taxed side in
    // full. Example with 300 left and eligible components of 200 and 250: the first passes whole
    // and leaves 100, the second becomes 100 exempt and 150 taxed, and nothing is left for later
    // ones.
    Currency left = MaxCurrency(Currency(), RoundMoney(ARemaining));
    TPayComponents list;
    for (const TPayComponent& c : AComponents) {
        if (!IsSocialExemptComponent(c)) {
            list << c;
        } else if (c.Amount > left) {
            if (left > Currency()) {
                TPayComponent exempt = c;
                exempt.Amount = left;
                list << exempt;
            }
            TPayComponent over = c;
            over.Amount = RoundMoney(c.Amount - left);
            // With the flag cleared the copy no longer passes IsSocialExemptComponent, so it stays
            // out of SocialExemptComponentsTotal.
            over.SocialExempt = false;
            over.Name = c.Name.left(FundOverLimitNameKept) + QStringLiteral(" - ponad limit zwolnienia z PIT");
            list << over;
            left = Currency();
        } else {
            left -= c.Amount;
            list << c;
        }
    }
    return list;
}

Currency SocialExemptGrantsBefore(TPayrollRepository& APayroll, TSocialFundRepository& AFund, const TPayrollItem& AItem,
                                  const TEmploymentContract& AContract)
{
    const int year = YearOfDay(AItem.PaymentDate);
    const TPayrollItems items = APayroll.GetPersonItems(AContract.PersonId);
    const TEmploymentContracts contracts = APayroll.GetContracts(AContract.CompanyId, AContract.PersonId);
    Currency total;
    for (const TPayrollItem& i : items) {
        // Items without a payment date belong to no tax year and are skipped. The id test matters
        // only for a saved item; one with id 0 is placed by ItemPaidBefore, which ranks it after
        // saved items of the same list, day and month.
        if ((AItem.Id != 0 && i.Id == AItem.Id) || i.PaymentDate == 0 || YearOfDay(i.PaymentDate) != year || !ItemPaidBefore(i, AItem))
            continue;
        const auto contract = std::find_if(contracts.cbegin(), contracts.cend(), [&](const TEmploymentContract& c) { return c.Id == i.ContractId; });
        if (contract == contracts.cend() || !APayroll.IsGrantContract(i, *contract))
            continue;
        // Works out for each earlier item what AMain tells for the current one: no other item of
        // the same contract and month comes before it. GrantsForItem needs this to place grants
        // without a list, which would otherwise be counted on several items.
        const bool main = std::none_of(items.cbegin(), items.cend(), [&](const TPayrollItem& j) {
            return j.Id != i.Id && j.ContractId == i.ContractId && j.YearMonth() == i.YearMonth() && ItemBeforeInMonth(j, i);
        });
        // Vouchers do not use up the exemption. The other forms count with their full rounded
        // grant amount, even if the earlier item had part of it taxed.
        for (const TSocialBenefitGrant& g : AFund.GrantsForItem(AContract.PersonId, i, main))
            if (g.Form != TSocialBenefitForm::sbfVoucher && g.Amount > Currency())
                total += RoundMoney(g.Amount);
    }
    return total;
}

TPayComponents SocialBenefitPayComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    // A person with several contracts gets the fund's benefits on one contract's item only.
    if (!APayroll.IsGrantContract(AItem, AContract))
        return {};
    TSocialFundRepository fund(&APayroll);
    TPayComponents components = SocialGrantPayComponents(fund.GrantsForItem(AContract.PersonId, AItem, AMain));
    const Currency total = SocialExemptComponentsTotal(components);
    // Without a payment date there is no tax year to look up, so the components are returned
    // unsplit.
    if (total > Currency() && AItem.PaymentDate != 0) {
        // The item calculation limits the exemption by this program's items; only the previous program's
        // use is for the split here.
        const Currency previous = fund.PreviousExempt(AContract.PersonId, YearOfDay(AItem.PaymentDate));
        if (previous > Currency())
            components = SplitOverExemptLimit(components,
                                              ExemptPartOfBenefit(total, previous, SocialExemptGrantsBefore(APayroll, fund, AItem, AContract)));
    }
    return components;
}

QStringList SocialBenefitItemWarnings(TPayrollRepository&, const TPayrollItem& AItem, const TEmploymentContract&)
{
    if (AItem.Net >= Currency())
        return {};
    // The two messages tell the causes apart: with no benefits paid outside the list, the negative
    // net must come from other components of the item.
    const Currency noPayout = RoundMoney(TPayComponentArrayHelper::NoPayoutTotal(AItem.Components));
    if (noPayout <= Currency())
        return {Format(QStringLiteral("Kwota do wypłaty jest ujemna (%s) - sprawdź składniki pozycji."), FormatZloty(AItem.Net))};
    return {Format(QStringLiteral("Kwota do wypłaty jest ujemna (%s): świadczenia bez wypłaty (przelew z rachunku funduszu, rzeczowe, bon) - %s - są "
                                  "przychodem pracownika, a zaliczkę na podatek od nich pobiera się z wynagrodzenia, które jej nie pokrywa. Rozlicz "
                                  "świadczenie na liście z wyższym wynagrodzeniem, zmień formę na wypłatę z wynagrodzeniem albo uzgodnij z pracownikiem "
                                  "wpłatę brakującej kwoty."),
                   FormatZloty(AItem.Net), FormatZloty(noPayout))};
}
