/*
 * Collects what a payer owes for one month into a single list of draft transfers. ForMonth reads
 * the data through the repository, handles net pay and taxes itself and passes the rest to the
 * free functions, which append to the same list, so the order of calls is the order of the
 * payments. An amount of zero or less gives no entry, while a missing account or tax number still
 * gives one, with the reason in Problem, which makes CanTransfer false. Keys are built from record
 * ids, periods and positions, so the same data gives the same keys again.
 */
#include "payroll/declarations/uPayerPayments.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollMonth.h"
#include "payroll/model/uPayrollDeductions.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QHash>

namespace {

// The tails begin with LP, R, ZUS, PPK, POT or the tax form, so a list item and a bill with the
// same id still get different keys.
QString PaymentKey(const QString& ATail)
{
    return QStringLiteral("Pelvan/") + ATail;
}

// The zero padding keeps tails at one width: "PPK", 2025 and 3 give "PPK/2025-03".
QString MonthTail(const char* AWhat, int AYear, int AMonth)
{
    return Format(QStringLiteral("%s/%.4d-%.2d"), QString::fromLatin1(AWhat), AYear, AMonth);
}

bool PaidIn(TDateTime ADate, int AYear, int AMonth)
{
    // Zero stands for a date not set, so it must be ruled out before the conversion turns it into
    // a real calendar day.
    if (ADate == 0)
        return false;
    const QDate d = ToQDate(ADate);
    return d.year() == AYear && d.month() == AMonth;
}

} // namespace

QString PayerPaymentKindText(TPayerPaymentKind AKind)
{
    switch (AKind) {
    case ppkSalary:
        return QStringLiteral("Wynagrodzenie");
    case ppkZus:
        return QStringLiteral("Składki ZUS");
    case ppkPit4R:
        return QStringLiteral("Zaliczki PIT (PIT-4R)");
    case ppkPit8AR:
        return QStringLiteral("Podatek zryczałtowany (PIT-8AR)");
    case ppkPpk:
        return QStringLiteral("Wpłaty PPK");
    case ppkDeduction:
        // Leaves the switch for the last return, which also covers a value outside the enum.
        break;
    }
    return QString::fromUtf8("Potrącenie z wynagrodzenia");
}

// For these two kinds ForMonth fills TaxNip, TaxPeriod and TaxForm and leaves Account empty.
bool IsTaxPaymentKind(TPayerPaymentKind AKind)
{
    return AKind == ppkPit4R || AKind == ppkPit8AR;
}

QString PaymentPeriodText(int AYear, int AMonth)
{
    return Format(QStringLiteral("%.2d/%d"), AMonth, AYear);
}

// Only the year and month of the day count, so 1 March and 31 March give the same due date.
TDateTime ZusContributionDueDate(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return ZusPaymentDueDate(d.year(), d.month());
}

// Shared by payroll items and contract bills. The amount is taken as given: ForMonth drops zero
// and negative net pay before calling.
TPayerPayment PersonPayment(const TContractPerson& APerson, Currency AAmount, const QString& ATitle, const QString& AKey, TDateTime ADueDate)
{
    TPayerPayment p;
    p.Kind = ppkSalary;
    p.Key = AKey;
    p.PersonId = APerson.Id;
    // The inner trims clean each name, the outer one removes the joining blank when one of them is
    // missing, and only then is the text cut.
    p.RecipientName = (APerson.FirstName.trimmed() + u' ' + APerson.LastName.trimmed()).trimmed().left(70);
    // Street "Polna", house 5 and flat 2 give "Polna 5/2". With none of them filled in, the city
    // takes the first address line and also stays in the second.
    QString street = APerson.Street + u' ' + APerson.HouseNumber;
    if (!APerson.FlatNumber.isEmpty())
        street += u'/' + APerson.FlatNumber;
    street = street.trimmed();
    p.RecipientAddress1 = (street.isEmpty() ? APerson.City : street).left(35);
    p.RecipientAddress2 = (APerson.PostalCode + u' ' + APerson.City).trimmed().left(35);
    p.Account = APerson.BankAccount;
    p.Amount = AAmount;
    p.Title = ATitle.left(140);
    p.DueDate = ADueDate;
    // The payment is returned even without an account, so the amount due stays in the list
    // together with the reason it cannot be sent.
    if (p.Account.isEmpty())
        p.Problem = QString::fromUtf8("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa.");
    return p;
}

void PayerZusPayment(TPayerPaymentList& AList, const TContractPayerSettings& ASettings, const TPayerZusMonth& AZus, const TPayerOwnerZus& AOwnerZus,
                     int AYear, int AMonth)
{
    // Benefits already paid out by the payer lower the single transfer: totals of 5000, owner's
    // dues of 1600, Fep of 100 and benefits of 700 give 6000. When benefits reach or exceed the
    // rest, no payment is added.
    const Currency zusAmount = AZus.Totals.ZusTotal() + AOwnerZus.TotalDue() + AZus.Fep - AZus.BenefitsTotal();
    if (zusAmount <= Currency())
        return;
    TPayerPayment p;
    p.Kind = ppkZus;
    p.Key = PaymentKey(MonthTail("ZUS", AYear, AMonth));
    p.RecipientName = QString::fromUtf8("ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH");
    p.Account = ASettings.ZusAccount;
    p.Amount = zusAmount;
    p.Title = QStringLiteral("Składki ZUS za ") + PaymentPeriodText(AYear, AMonth);
    p.DueDate = ZusPaymentDueDate(AYear, AMonth);
    if (p.Account.isEmpty())
        p.Problem = QString::fromUtf8("Wpisz numer rachunku składkowego ZUS (NRS) w ustawieniach płatnika.");
    AList << p;
}

void PayerPpkPayments(TPayerPaymentList& AList, const TPpkMonth& APpk, int AYear, int AMonth)
{
    for (qsizetype n = 0; n < APpk.Groups.size(); ++n) {
        const TPpkMonthGroup& g = APpk.Groups[n];
        if (g.Total() <= Currency())
            continue;
        TPayerPayment p;
        p.Kind = ppkPpk;
        // The suffix comes from the group's index, not from a count of payments made: for March
        // 2025 the first group's key ends in "PPK/2025-03", the second's in "/2", the third's in
        // "/3". A change in the order of Groups therefore changes the keys.
        p.Key = PaymentKey(MonthTail("PPK", AYear, AMonth)) + (n > 0 ? QStringLiteral("/%1").arg(n + 1) : QString());
        p.RecipientName = g.Institution.isEmpty() ? QStringLiteral("Instytucja finansowa PPK") : g.Institution.left(70);
        p.Account = g.Account;
        p.Amount = g.Total();
        p.Title = Format(QStringLiteral("Wpłaty PPK - wynagrodzenia wypłacone %s (pracownicy %s, pracodawca %s)"), PaymentPeriodText(AYear, AMonth),
                         FormatZloty(g.Employee), FormatZloty(g.Employer))
                      .left(140);
        p.DueDate = APpk.DueDate;
        // A missing institution is tested first because its message asks for the account as well,
        // so one text covers both gaps.
        if (g.Institution.isEmpty())
            p.Problem = QString::fromUtf8("Wpisz instytucję finansową i rachunek do wpłat w ustawieniach PPK (okno „PPK”).");
        else if (g.Account.isEmpty())
            p.Problem = QString::fromUtf8("Wpisz rachunek do wpłat PPK w ustawieniach PPK (okno „PPK”).");
        AList << p;
    }

}

// Gives at most one payment per title, however many payrolls deducted for it in the month.
// APersonOf is asked only for titles that have something to pay.
void PayerDeductionPayments(TPayerPaymentList& AList, const TDeductionTitles& ATitles, const TDeductionHistoryLines& AHistory,
                            const std::function<TContractPerson(qint32)>& APersonOf, int AYear, int AMonth)
{
    for (const TDeductionTitle& title : ATitles) {
        if (!DeductionKindPaysCreditor(title.Kind))
            continue;
        Currency sum;
        TDateTime latest = 0;
        for (const TDeductionHistoryLine& line : AHistory)
            if (line.TitleId == title.Id && line.Approved && PaidIn(line.PaymentDate, AYear, AMonth)) {
                // Lines of 300 paid on 10 March and 200 paid on 28 March become one payment of 500
                // due on 28 March. Since a positive sum needs at least one matching line, latest
                // is a real date whenever it is used.
                sum += line.Amount;
                latest = std::max(latest, line.PaymentDate);
            }
        if (sum <= Currency())
            continue;
        const TContractPerson person = APersonOf(title.PersonId);
        TPayerPayment p;
        p.Kind = ppkDeduction;
        p.Key = PaymentKey(Format(QStringLiteral("POT/%d/%.4d-%.2d"), title.Id, AYear, AMonth));
        p.PersonId = title.PersonId;
        p.RecipientName = title.Creditor.left(70);
        p.RecipientAddress1 = title.Address1;
        p.RecipientAddress2 = title.Address2;
        p.Account = title.Account;
        p.Amount = sum;
        // An empty reference would leave a blank at the front, so the text is trimmed before it is
        // cut to length.
        p.Title = Format(QStringLiteral("%s %s - potrącenie z wynagrodzenia %s, PESEL %s, %s"), title.Reference, DeductionKindText(title.Kind),
                         (person.FirstName.trimmed() + u' ' + person.LastName.trimmed()).trimmed(), person.Pesel, PaymentPeriodText(AYear, AMonth))
                      .trimmed()
                      .left(140);
        p.DueDate = latest;
        if (p.Account.isEmpty())
            p.Problem = QString::fromUtf8("Brak rachunku wierzyciela w tytule potrącenia (okno „Potrącenia”).");
        AList << p;
    }
}

TPayerPaymentList TPayerPayments::ForMonth(TPayrollRepository& ARepository, const TCompany& ACompany, int AYear, int AMonth,
                                           const TPayerOwnerZus& AOwnerZus)
{
    TPayerPaymentList result;
    const TContractPersons persons = ARepository.Persons().GetPersons(ACompany.Id, true);
    // Holds positions in persons rather than copies; persons is const, so the positions stay valid
    // for the whole call.
    QHash<qint32, qsizetype> byId;
    for (qsizetype i = 0; i < persons.size(); ++i)
        byId.insert(persons[i].Id, i);
    // An id not found gives a default person instead of an error, so the payment itself is not
    // lost.
    const auto personOf = [&](qint32 AId) {
        const auto it = byId.constFind(AId);
        return it == byId.constEnd() ? TContractPerson() : persons[*it];
    };

    // The payment date picks the month, while the title names the item's own period: February pay
    // paid on 10 March is a March payment titled 02/2025.
    for (const TPayrollItem& item : ARepository.GetCompanyItems(ACompany.Id, AYear)) {
        if (item.PayrollStatus != TPayrollStatus::prsApproved || !PaidIn(item.PaymentDate, AYear, AMonth) || item.Net <= Currency())
            continue;
        result << PersonPayment(personOf(item.PersonId), item.Net,
                                Format(QStringLiteral("Wynagrodzenie za %s - %s"), PaymentPeriodText(item.Year, item.Month), item.PayrollNumber),
                                PaymentKey(QStringLiteral("LP/%1").arg(item.Id)), item.PaymentDate);
    }
    // The filter has already narrowed the bills to the month, so only status and amount are tested
    // here.
    for (const TContractBill& bill : ARepository.Persons().GetBills(ACompany.Id, TContractBillFilter::ForMonth(AYear, AMonth))) {
        if (bill.Status != cbsApproved || bill.Net <= Currency())
            continue;
        result << PersonPayment(personOf(bill.PersonId), bill.Net,
                                Format(QStringLiteral("Wynagrodzenie - rachunek %s do umowy %s"), bill.Number, bill.ContractNumber),
                                PaymentKey(QStringLiteral("R/%1").arg(bill.Id)), bill.PaymentDate);
    }

    PayerZusPayment(result, ARepository.Persons().GetPayerSettings(ACompany.Id), TPayerDeclarations::ZusMonth(ARepository, ACompany.Id, AYear, AMonth),
                    AOwnerZus, AYear, AMonth);

    const TContractYearTax tax = TPayerDeclarations::YearTax(ARepository, ACompany.Id, AYear);
    // Both taxes fill the same fields, so they share one loop, and Form serves the key as well as
    // TaxForm. MonthAdvance takes the month as it is, but LumpSum is indexed from zero, with
    // January at 0, so AMonth must lie between 1 and 12.
    const struct {
        TPayerPaymentKind Kind;
        const char* Form;
        const char* Text;
        Currency Amount;
    } taxes[] = {{ppkPit4R, "PIT-4R", "Zaliczki PIT", tax.MonthAdvance(AMonth)},
                 {ppkPit8AR, "PIT-8AR", "Podatek zryczałtowany", tax.LumpSum[static_cast<size_t>(AMonth - 1)]}};
    for (const auto& t : taxes) {
        if (t.Amount <= Currency())
            continue;
        TPayerPayment p;
        p.Kind = t.Kind;
        p.Key = PaymentKey(MonthTail(t.Form, AYear, AMonth));
        p.RecipientName = QString::fromUtf8("URZĄD SKARBOWY");
        p.Amount = t.Amount;
        p.Title = Format(QStringLiteral("%s %s"), QString::fromUtf8(t.Text), PaymentPeriodText(AYear, AMonth));
        p.DueDate = PitPaymentDueDate(AYear, AMonth);
        p.TaxNip = ACompany.Nip;
        p.TaxPeriod = Format(QStringLiteral("%.2dM%.2d"), AYear % 100, AMonth);
        p.TaxForm = QString::fromLatin1(t.Form);
        // Account is left empty for taxes on purpose, so the company's NIP is what decides whether
        // a transfer can be made.
        if (ACompany.Nip.isEmpty())
            p.Problem = QString::fromUtf8("Brak NIP-u firmy - przelew na mikrorachunek podatkowy niemożliwy.");
        result << p;
    }

    PayerPpkPayments(result, ARepository.PpkMonth(ACompany.Id, AYear, AMonth), AYear, AMonth);
    PayerDeductionPayments(result, ARepository.GetDeductions(ACompany.Id, 0), ARepository.GetDeductionHistory(ACompany.Id, 0), personOf, AYear, AMonth);
    return result;
}
