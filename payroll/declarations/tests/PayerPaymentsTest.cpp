// The payer's payments of a month read from a store: net pay of lists and bills, the ZUS transfer, the PIT
// advances, the PPK contributions by institution and the deductions owed to creditors, with their keys,
// due days and the reasons no transfer can be made.

#include "payroll/declarations/uPayerPayments.h"
#include "payroll/declarations/tests/PayerZusTestData.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uCompanyRepository.h"
#include "payroll/model/uPayrollDeductions.h"

namespace {

// Amounts are written as text, so a value such as 3700.15 reaches Currency without being a binary
// floating-point number first.
Currency Zl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Every test gets a fresh fixture with one person, Anna, who has an account, an address and one
// employment contract. PaidItem and Bill add documents for her, ForMonth turns the stored rows
// into payments, and Find picks one by its key. The tests rely on the order of the helper calls,
// because document numbers come from counters and appear in the expected titles.
class PayerPaymentsTest : public TPayrollRowsTest {
protected:
    PayerPaymentsTest()
    {
        // Anna's id is needed by both the UPDATE and the contract. The account and the full
        // address are stored here because the first test expects them in the transfer; the second
        // test removes the account again.
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Exec(QStringLiteral("UPDATE umowa_wykonawca SET rachunek = '61109010140000071219812874', ulica = 'Długa', nr_domu = '7', "
                            "kod_pocztowy = '00-950', miejscowosc = 'Warszawa' WHERE id = %1").arg(Anna));
        Employment = AddContract(Anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
        Companies.FindById(Company, Firm);
    }

    // An approved list of the month paid on APaid with one item as a calculation would have stored it.
    qint32 PaidItem(int AYear, int AMonth, const QString& APaid, const char* ABase, const char* ANet, const char* ATax)
    {
        // The counter is raised before use and is shared by all years, so the first call of a test
        // gives LP/1/2025 and a second one for 2024 gives LP/2/2024, not LP/1/2024.
        const qint32 list = AddPayroll(QStringLiteral("LP/%1/%2").arg(++Lists).arg(AYear), AYear, AMonth, APaid);
        // This header exists in memory only to hand the list's id and company to the new item; the
        // stored list is the row AddPayroll made.
        TPayroll p;
        p.Id = list;
        p.CompanyId = Company;
        TPayrollItem item = NewPayrollItem(p, Contract(Employment));
        // The item has to be inserted first, because its id is needed to store the calculated
        // amounts and is returned for use in the payment key.
        item.Id = Repo.InsertItem(item);
        item.InsuranceCode = QStringLiteral("011000");
        item.PensionBase = item.SocialBase = item.HealthBase = Zl(ABase);
        // Each side pays 9.76 percent: a base of 5000 gives 488.00 for the employee and 488.00 for
        // the payer, and a base of 100 gives 9.76 twice. No other contribution is set, so the
        // expected ZUS total is made of these amounts alone.
        item.PensionInsured = item.PensionPayer = PercentOf(item.PensionBase, Zl("9.76"));
        item.Net = Zl(ANet);
        item.Tax = Zl(ATax);
        Repo.UpdateItemCalculation(item);
        // Status 2 marks the list as approved. It is written straight to the row, so no approval
        // step takes part in these tests.
        Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(list));
        return item.Id;
    }

    // An approved bill of the month: its net pay and no contributions.
    qint32 Bill(const QString& APaid, const char* ANet, int AStatus = 2)
    {
        // One counter numbers both the contract and its bill, so the first call gives UZ/1/2025
        // and R/1/2025, the pair expected in the bill's title.
        ++Bills;
        // The contract row must go in before the bill, which finds its contract as the highest id
        // in umowa.
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota) VALUES (%1, %2, 1, 'UZ/%3/2025', '%4 00:00:00.000', '%4 00:00:00.000', 'Prace', 1, 1000)")
                 .arg(Company)
                 .arg(Anna)
                 .arg(Bills)
                 .arg(APaid));
        // The day and the amount are filled in by one call, and both places of %5 get the same
        // amount, so gross equals net on these bills. The status comes last and decides whether
        // the bill counts: 2 is approved, 1 is a draft.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, do_wyplaty, stan) "
                            "VALUES (%1, (SELECT MAX(id) FROM umowa), %2, 'R/%3/2025', '%4 00:00:00.000', %5, %5, %6)")
                 .arg(Company)
                 .arg(Anna)
                 .arg(Bills)
                 .arg(APaid, QString::fromLatin1(ANet))
                 .arg(AStatus));
        // The row just inserted has the highest id, and that id forms the end of the key
        // Pelvan/R/id.
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_rachunek")).toInt();
    }

    // The result points into the list passed in, so the caller must keep that list in a variable
    // while using it; a temporary would leave the pointer dangling. Null means that no payment has
    // the key, which the tests also use to show that a payment was not made.
    const TPayerPayment* Find(const TPayerPaymentList& AList, const QString& AKey)
    {
        for (const TPayerPayment& p : AList)
            if (p.Key == AKey)
                return &p;
        return nullptr;
    }

    // The connection belongs to the base class, which is constructed before this member, so the
    // repository is ready when the constructor body loads Firm.
    TCompanyRepository Companies{&Db.Connection()};
    TCompany Firm;
    qint32 Anna = 0;
    qint32 Employment = 0;
    int Lists = 0;
    int Bills = 0;
};

// Documents earned in different months and years are all paid in April 2025, which shows that the
// day of payment, not the period worked, decides the month a payment falls in.
TEST_F(PayerPaymentsTest, AMonthsNetPayZusAndTaxWithTheirKeysAndDueDays)
{
    const qint32 item = PaidItem(2025, 3, QStringLiteral("2025-04-08"), "5000", "3700.15", "488");
    const qint32 december = PaidItem(2024, 12, QStringLiteral("2025-04-10"), "100", "80", "0"); // last year's list paid in April
    const qint32 bill = Bill(QStringLiteral("2025-04-20"), "812.60");
    Bill(QStringLiteral("2025-04-21"), "100", 1); // a draft

    // Nothing is given as the last argument, and the ZUS payment checked further down accordingly
    // lacks a contribution account.
    const TPayerPaymentList april = TPayerPayments::ForMonth(Repo, Firm, 2025, 4, {});
    const TPayerPayment* pay = Find(april, QStringLiteral("Pelvan/LP/%1").arg(item));
    // The assertion ends the test when the payment is missing, so the lines below never
    // dereference a null pointer.
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->Kind, ppkSalary);
    EXPECT_EQ(pay->Amount, Zl("3700.15"));
    EXPECT_EQ(pay->RecipientName, QStringLiteral("Anna Nowak"));
    EXPECT_EQ(pay->RecipientAddress1, QString::fromUtf8("Długa 7"));
    EXPECT_EQ(pay->RecipientAddress2, QStringLiteral("00-950 Warszawa"));
    // The title names the month worked, 03/2025, while the due day is the list's payment day in
    // April.
    EXPECT_EQ(pay->Title, QStringLiteral("Wynagrodzenie za 03/2025 - LP/1/2025"));
    EXPECT_EQ(pay->DueDate, EncodeDate(2025, 4, 8));
    EXPECT_TRUE(pay->CanTransfer());
    const TPayerPayment* late = Find(april, QStringLiteral("Pelvan/LP/%1").arg(december));
    ASSERT_TRUE(late) << "a list of last year paid this month";
    EXPECT_EQ(late->Title, QStringLiteral("Wynagrodzenie za 12/2024 - LP/2/2024"));
    const TPayerPayment* billPay = Find(april, QStringLiteral("Pelvan/R/%1").arg(bill));
    ASSERT_TRUE(billPay);
    EXPECT_EQ(billPay->Title, QStringLiteral("Wynagrodzenie - rachunek R/1/2025 do umowy UZ/1/2025"));
    int salaries = 0;
    for (const TPayerPayment& p : april)
        salaries += p.Kind == ppkSalary;
    // The three are the March item, the December item and the approved bill.
    EXPECT_EQ(salaries, 3) << "the draft bill gives none";

    // The March list is paid in April: both the ZUS and the PIT advance are the payment month's.
    const TPayerPaymentList march = TPayerPayments::ForMonth(Repo, Firm, 2025, 3, {});
    EXPECT_FALSE(Find(march, QStringLiteral("Pelvan/ZUS/2025-03"))) << "nothing paid in March";
    const TPayerPayment* zus = Find(april, QStringLiteral("Pelvan/ZUS/2025-04"));
    ASSERT_TRUE(zus);
    EXPECT_EQ(zus->Amount, Zl("995.52")) << "pension 488,00 + 488,00 of March, 9,76 + 9,76 of December";
    EXPECT_EQ(zus->RecipientName, QString::fromUtf8("ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH"));
    // Contributions on April's payments fall due on the 15th of the following month; 15 May 2025
    // is a Thursday, so the day is not moved.
    EXPECT_EQ(zus->DueDate, EncodeDate(2025, 5, 15));
    EXPECT_EQ(zus->Problem, QString::fromUtf8("Wpisz numer rachunku składkowego ZUS (NRS) w ustawieniach płatnika."));
    const TPayerPayment* pit = Find(april, QStringLiteral("Pelvan/PIT-4R/2025-04"));
    ASSERT_TRUE(pit);
    // This is the March item's tax plus 0 from December. It equals the pension contribution of
    // 488.00 only because of the numbers chosen.
    EXPECT_EQ(pit->Amount, Zl("488"));
    // The period is the two-digit year, M and the two-digit month.
    EXPECT_EQ(pit->TaxPeriod, QStringLiteral("25M04"));
    EXPECT_EQ(pit->TaxForm, QStringLiteral("PIT-4R"));
    EXPECT_EQ(pit->TaxNip, Firm.Nip);
    EXPECT_EQ(pit->DueDate, EncodeDate(2025, 5, 20));
    // The tax payment is listed with an empty account; its NIP, period and form are filled in
    // instead.
    EXPECT_TRUE(pit->Account.isEmpty());
    EXPECT_TRUE(IsTaxPaymentKind(pit->Kind));
    EXPECT_FALSE(Find(april, QStringLiteral("Pelvan/PIT-8AR/2025-04"))) << "no flat-rate tax";

    // Due days on a Saturday, Sunday or holiday move to the next working day: May's ZUS from Sunday 15 June.
    PaidItem(2025, 5, QStringLiteral("2025-05-30"), "1000", "800", "0");
    const TPayerPaymentList mayPayments = TPayerPayments::ForMonth(Repo, Firm, 2025, 5, {});
    const TPayerPayment* may = Find(mayPayments, QStringLiteral("Pelvan/ZUS/2025-05"));
    ASSERT_TRUE(may);
    EXPECT_EQ(may->DueDate, EncodeDate(2025, 6, 16));
    // A December payment carries the due day over into the next year.
    EXPECT_EQ(ZusContributionDueDate(EncodeDate(2025, 12, 31)), EncodeDate(2026, 1, 15));
    EXPECT_EQ(PaymentPeriodText(2025, 3), QStringLiteral("03/2025"));
}

// A payment that cannot be transferred stays in the list with its amount and states the reason in
// Problem, so what is owed does not vanish from view.
TEST_F(PayerPaymentsTest, ProblemsAndPaymentsThatAreNotMade)
{
    // A person without an account, a company without NIP, a person missing from the register.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET rachunek = NULL WHERE id = %1").arg(Anna));
    // The payment day is the last of March, so this also checks that the month's final day is
    // included.
    const qint32 item = PaidItem(2025, 3, QStringLiteral("2025-03-31"), "5000", "3700.15", "488");
    // A copy is changed so that the missing NIP is the only difference from the stored company.
    TCompany noNip = Firm;
    noNip.Nip.clear();
    const TPayerPaymentList list = TPayerPayments::ForMonth(Repo, noNip, 2025, 3, {});
    const TPayerPayment* pay = Find(list, QStringLiteral("Pelvan/LP/%1").arg(item));
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->Problem, QString::fromUtf8("Brak numeru rachunku osoby (dane osoby) - wypłata przelewem niemożliwa."));
    EXPECT_FALSE(pay->CanTransfer());
    const TPayerPayment* pit = Find(list, QStringLiteral("Pelvan/PIT-4R/2025-03"));
    ASSERT_TRUE(pit);
    EXPECT_EQ(pit->Problem, QString::fromUtf8("Brak NIP-u firmy - przelew na mikrorachunek podatkowy niemożliwy."));

    TContractPerson lost;
    // The title is 160 characters long, 120 of x and 40 of y, and must come back cut to 140. The
    // default person stands for one missing from the register: name and address stay empty, yet a
    // payment with a problem is still returned.
    const TPayerPayment p = PersonPayment(lost, Zl("10"), QString(120, u'x') + QString(40, u'y'), QStringLiteral("Pelvan/R/9"), 0);
    EXPECT_TRUE(p.RecipientName.isEmpty() && p.RecipientAddress1.isEmpty() && p.RecipientAddress2.isEmpty());
    EXPECT_FALSE(p.Problem.isEmpty());
    EXPECT_EQ(p.Title.size(), 140);
    TContractPerson noStreet;
    noStreet.City = QStringLiteral("Kraków");
    noStreet.PostalCode = QStringLiteral("30-001");
    EXPECT_EQ(PersonPayment(noStreet, Zl("1"), {}, {}, 0).RecipientAddress1, QString::fromUtf8("Kraków")) << "the city when there is no street";
    EXPECT_EQ(PayerPaymentKindText(ppkDeduction), QString::fromUtf8("Potrącenie z wynagrodzenia"));
    EXPECT_EQ(PayerPaymentKindText(ppkPit8AR), QStringLiteral("Podatek zryczałtowany (PIT-8AR)"));
}

} // namespace

namespace {

// The steps over what ForMonth reads: the ZUS transfer of the two March mandate bills, PPK by institution,
// deductions owed to creditors.
TEST(PayerPaymentStepsTest, ZusPpkAndDeductionsOfAMonth)
{
    // These steps run without a database. With a ZUS account set, the problem seen in the store
    // test is gone and the transfer can be made.
    TContractPayerSettings settings;
    settings.ZusAccount = QStringLiteral("83600000020260017556000000");
    TPayerPaymentList list;
    PayerZusPayment(list, settings, contract_test::MarchZusMonth(), {}, 2025, 3);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].Key, QStringLiteral("Pelvan/ZUS/2025-03"));
    EXPECT_EQ(list[0].Amount, Zl("1986.34")) << "the DRA's total of the two bills";
    EXPECT_TRUE(list[0].CanTransfer());
    // Benefits of 2000 exceed the 1986.34 due. The call gets the same list again, so a size still
    // at 1 proves that nothing was appended.
    TPayerZusMonth benefits = contract_test::MarchZusMonth();
    benefits.SicknessBenefits = Zl("2000");
    PayerZusPayment(list, settings, benefits, {}, 2025, 3);
    EXPECT_EQ(list.size(), 1) << "benefits above the contributions: no ZUS payment";

    TPpkMonth ppk;
    ppk.DueDate = EncodeDate(2025, 4, 15);
    // This group has an account but amounts of zero, while the next has amounts but no account.
    // Each is therefore tested for one thing only: being skipped, or being listed with a problem.
    TPpkMonthGroup first;
    first.Institution = QStringLiteral("Fundusz A");
    first.Account = QStringLiteral("11");
    TPpkMonthGroup second;
    second.Institution = QStringLiteral("Fundusz B");
    second.Employee = Zl("100");
    second.Employer = Zl("75");
    ppk.Groups = {first, second};
    TPayerPaymentList ppkList;
    PayerPpkPayments(ppkList, ppk, 2025, 3);
    ASSERT_EQ(ppkList.size(), 1) << "a group of 0 gives none";
    // The suffix is the group's place in Groups, not in the result, so skipping the first group
    // does not turn the second into number 1 and its key stays the same.
    EXPECT_EQ(ppkList[0].Key, QStringLiteral("Pelvan/PPK/2025-03/2")) << "the second group keeps its suffix";
    EXPECT_EQ(ppkList[0].Amount, Zl("175"));
    EXPECT_EQ(ppkList[0].Title, QString::fromUtf8("Wpłaty PPK - wynagrodzenia wypłacone 03/2025 (pracownicy 100,00 zł, pracodawca 75,00 zł)"));
    EXPECT_EQ(ppkList[0].Problem, QString::fromUtf8("Wpisz rachunek do wpłat PPK w ustawieniach PPK (okno „PPK”)."));
    EXPECT_EQ(ppkList[0].DueDate, EncodeDate(2025, 4, 15));

    const auto title = [](qint32 AId, TDeductionKind AKind, const char* AAccount) {
        TDeductionTitle t;
        t.Id = AId;
        t.PersonId = 5;
        t.Kind = AKind;
        t.Creditor = QStringLiteral("Komornik Sądowy");
        t.Reference = QStringLiteral("KM 12/25");
        t.Account = QString::fromLatin1(AAccount);
        return t;
    };
    const auto line = [](qint32 ATitle, const char* AAmount, TDateTime APaid, bool AApproved) {
        TDeductionHistoryLine l;
        l.TitleId = ATitle;
        l.Amount = Zl(AAmount);
        l.PaymentDate = APaid;
        l.Approved = AApproved;
        return l;
    };
    // Only the enforcement title lacks an account. The other two have one, so their absence from
    // the result comes from their kind and not from missing data.
    const TDeductionTitles titles{title(1, TDeductionKind::dkEnforcement, ""), title(2, TDeductionKind::dkAdvance, "22"),
                                  title(3, TDeductionKind::dkPenalty, "33")};
    // For title 1 the lines of 300 and 200 make 500. The 999 is not approved and the 50 is paid on
    // 1 April, so both stay out.
    const TDeductionHistoryLines history{line(1, "300", EncodeDate(2025, 3, 10), true), line(1, "200", EncodeDate(2025, 3, 28), true),
                                         line(1, "999", EncodeDate(2025, 3, 29), false), line(1, "50", EncodeDate(2025, 4, 1), true),
                                         line(2, "400", EncodeDate(2025, 3, 10), true), line(3, "100", EncodeDate(2025, 3, 10), true)};
    TContractPerson jan;
    jan.FirstName = QStringLiteral("Jan");
    jan.LastName = QStringLiteral("Lis");
    jan.Pesel = QStringLiteral("85031510007");
    TPayerPaymentList deductions;
    // The lookup returns the same person for any id, since all the titles belong to person 5.
    PayerDeductionPayments(deductions, titles, history, [&](qint32) { return jan; }, 2025, 3);
    ASSERT_EQ(deductions.size(), 1) << "advances and penalties are the employer's";
    EXPECT_EQ(deductions[0].Key, QStringLiteral("Pelvan/POT/1/2025-03"));
    EXPECT_EQ(deductions[0].Amount, Zl("500")) << "approved lines of the month only";
    // Two payment days are merged into one transfer, due on the later approved day, the 28th. The
    // unapproved line of the 29th does not move it.
    EXPECT_EQ(deductions[0].DueDate, EncodeDate(2025, 3, 28));
    EXPECT_EQ(deductions[0].Title, QString::fromUtf8("KM 12/25 Egzekucja innych należności - potrącenie z wynagrodzenia Jan Lis, PESEL 85031510007, 03/2025"))
        << deductions[0].Title.toStdString();
    EXPECT_EQ(deductions[0].Problem, QString::fromUtf8("Brak rachunku wierzyciela w tytule potrącenia (okno „Potrącenia”)."));
}

} // namespace
