// ZUS registrations of a company: employment periods with their start, title changes, occupation changes and
// end, civil contracts dropped under employment, the filed marks and the order of the list.

#include "payroll/declarations/uPayerRegistrations.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "platform/testing/MessageOf.h"

namespace {

// All contracts belong to person 1, the id that Anna carries, so they meet in the register passed
// along with them. An end date of 0 means an open-ended contract.
TEmploymentContract Employment(qint32 AId, const char* ANumber, TDateTime AStart, TDateTime AEnd, const char* AOccupation = "")
{
    TEmploymentContract c;
    c.Id = AId;
    c.PersonId = 1;
    c.Number = QString::fromLatin1(ANumber);
    c.StartDate = AStart;
    c.EndDate = AEnd;
    c.OccupationCode = QString::fromLatin1(AOccupation);
    return c;
}

// The id must stay equal to the PersonId set in Employment, since contracts whose person is not in
// the register give no registrations.
TContractPerson Anna()
{
    TContractPerson p;
    p.Id = 1;
    p.FirstName = QStringLiteral("Anna");
    p.LastName = QStringLiteral("Nowak");
    return p;
}

// Puts each registration into one line of kind, code, day, reason and contracts, so a whole list
// can be compared at once, order included. A missing reason is shown as a hyphen.
QStringList Lines(const TPayerRegistrations& AList)
{
    // The names are picked by the numeric value of the kind, so their order must follow the
    // enumeration and a new kind needs an entry here.
    static const char* const kinds[] = {"ZUA", "ZZA", "ZWUA", "RUD"};
    QStringList lines;
    for (const TPayerRegistration& r : AList)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QString::fromLatin1(kinds[static_cast<int>(r.Kind)]), r.InsuranceCode, ToQDate(r.EventDate).toString(Qt::ISODate),
                          r.ReasonCode.isEmpty() ? QStringLiteral("-") : r.ReasonCode, r.ContractNumber);
    return lines;
}

TEST(PayerRegistrationsTest, EmploymentPeriodsGiveTheirRegistrations)
{
    // The day of the check is fixed because it decides which ends have already passed and so
    // produce a ZWUA.
    const TDateTime today = EncodeDate(2025, 12, 1);
    // Without any statements the person has the plain employee code 011000.
    const auto none = [](qint32) { return TPersonStatements(); };
    // Contracts that follow each other without a free day form one period: 31 March and 1 April
    // join, so there is one ZUA listing both numbers and one ZWUA on 1 July, the day after the
    // last end. A start on 2 April leaves a day uncovered and splits the period in two.
    const struct {
        const char* What;
        TEmploymentContracts Contracts;
        QStringList Expected;
    } cases[] = {
        {"two contracts, the second the day after",
         {Employment(1, "UP/1", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31)), Employment(2, "UP/2", EncodeDate(2025, 4, 1), EncodeDate(2025, 6, 30))},
         {"ZUA 011000 2025-01-01 - UP/1, UP/2", "ZWUA 011000 2025-07-01 100 UP/1, UP/2"}},
        {"a gap of a day: two periods",
         {Employment(1, "UP/1", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31)), Employment(2, "UP/2", EncodeDate(2025, 4, 2), 0)},
         {"ZUA 011000 2025-01-01 - UP/1", "ZWUA 011000 2025-04-01 100 UP/1", "ZUA 011000 2025-04-02 - UP/2"}},
        {"an end on the day of the check or later: no ZWUA yet", {Employment(1, "UP/1", EncodeDate(2025, 1, 1), today)}, {"ZUA 011000 2025-01-01 - UP/1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lines(TPayerDeclarations::EmploymentRegistrations(c.Contracts, {Anna()}, none, {}, today)), c.Expected) << c.What;

    // A new pension right in the middle of employment: ZWUA 600 and ZUA on its day.
    const auto withPension = [](qint32) {
        // The pension right appears only in the second statement, valid from 1 May, so the
        // insurance code changes from 011000 to 011010 while the contract runs on.
        TPersonStatement first;
        first.ValidFrom = EncodeDate(2025, 1, 1);
        TPersonStatement pension = first;
        pension.ValidFrom = EncodeDate(2025, 5, 1);
        pension.PensionRight = TPensionRight::prRetirement;
        return TPersonStatements{first, pension};
    };
    const TPayerRegistrations change =
        TPayerDeclarations::EmploymentRegistrations({Employment(1, "UP/1", EncodeDate(2025, 1, 1), 0)}, {Anna()}, withPension, {}, today);
    // The old title is closed and the new one opened on the same day, the ZWUA coming first.
    EXPECT_EQ(Lines(change), (QStringList{"ZUA 011000 2025-01-01 - UP/1", "ZWUA 011000 2025-05-01 600 UP/1", "ZUA 011010 2025-05-01 - UP/1"}));
    EXPECT_EQ(change[1].ReasonText(), QString::fromUtf8("zmiana kodu tytułu ubezpieczenia (kod przyczyny 600)"));
    // The time limit is seven days from the event: 1 May gives 8 May.
    EXPECT_EQ(change[2].DueDate, EncodeDate(2025, 5, 8));

    // A later contract that only changes the occupation code: a ZUA reporting a data change.
    const TPayerRegistrations occupation = TPayerDeclarations::EmploymentRegistrations(
        {Employment(1, "UP/1", EncodeDate(2025, 1, 1), EncodeDate(2025, 5, 31), "331403"), Employment(2, "UP/2", EncodeDate(2025, 6, 1), 0, "241103")},
        {Anna()}, none, {}, today);
    // The contracts adjoin and the insurance code stays the same, so there is no ZWUA, only the
    // first ZUA and the one with the changed data.
    ASSERT_EQ(occupation.size(), 2);
    EXPECT_TRUE(occupation[1].DataChange);
    EXPECT_EQ(occupation[1].OccupationCode, QStringLiteral("241103"));
    // A data change does not restart the insurance, so this date remains the start of the whole
    // period, 1 January, and not that of the second contract.
    EXPECT_EQ(occupation[1].InsuredFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(occupation[1].ReasonText(), QString::fromUtf8("zmiana kodu zawodu (zgłoszenie zmiany danych)"));

    // A termination goes with the final deregistration; a filing in other letter case marks it filed.
    TEmploymentContract ended = Employment(1, "UP/1", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    ended.TerminationModeCode = QStringLiteral("2");
    ended.TerminationInitiatedBy = 2;
    // The filing repeats the person, kind, event date and insurance code of the expected ZWUA, so
    // it marks that registration and leaves the ZUA of the same person unfiled.
    TPayrollZusFiling filed;
    filed.PersonId = 1;
    filed.Kind = TContractRegistrationKind::crkZwua;
    filed.EventDate = EncodeDate(2025, 4, 1);
    filed.InsuranceCode = QStringLiteral("011000");
    filed.FiledOn = EncodeDate(2025, 4, 3);
    const TPayerRegistrations end = TPayerDeclarations::EmploymentRegistrations({ended}, {Anna()}, none, {filed}, today);
    ASSERT_EQ(end.size(), 2);
    EXPECT_EQ(end[1].Termination.EndDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(end[1].Termination.InitiatedBy, 2);
    EXPECT_TRUE(end[1].IsFiled());
    EXPECT_FALSE(end[0].IsFiled());
    // The ZUA of 1 January is due on 8 January. The due day itself is still in time, and the
    // registration is overdue from the 9th.
    EXPECT_TRUE(end[0].IsOverdue(EncodeDate(2025, 1, 9)));
    EXPECT_FALSE(end[0].IsOverdue(EncodeDate(2025, 1, 8)));
    EXPECT_EQ(end[1].ReasonText(), QString::fromUtf8("ustanie zatrudnienia (kod przyczyny 100)"));
    EXPECT_EQ(end[1].ContractKindText(), QString::fromUtf8("umowa o pracę"));
    // Only the ZUA is left, because the ZWUA has been filed.
    EXPECT_EQ(PendingRegistrations(end).size(), 1);
    // The way back: a registration becomes a filing with its own kind and event date, and with the
    // day of filing passed in.
    const TPayrollZusFiling back = end[0].ToFiling(EncodeDate(2025, 1, 5));
    EXPECT_EQ(back.Kind, TContractRegistrationKind::crkZua);
    EXPECT_EQ(back.EventDate, EncodeDate(2025, 1, 1));
    EXPECT_EQ(back.FiledOn, EncodeDate(2025, 1, 5));
    EXPECT_TRUE(TPayerDeclarations::EmploymentRegistrations({ended}, {}, none, {}, today).isEmpty()) << "a person missing from the register";
}

// These tests run the whole path from database rows to the finished list, where employment and
// civil contracts of one company meet.
class PayerRegistrationsStoreTest : public TPayrollRowsTest {
protected:
    // Registrations are refused without a source of rates, so this one exists to satisfy that
    // check and returns default rates for every day.
    struct TRates : IContractRatesProvider {
        TContractRates RatesOn(TDateTime) override { return TContractRates(); }
    };

    // The contract number is made from the person's id, so one mandate per person keeps the
    // numbers distinct. The same day serves as conclusion and start, and no end date is stored.
    void Mandate(qint32 APerson, const char* AStart)
    {
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota) VALUES (%1, %2, 1, 'UZ/%3', '%4 00:00:00.000', '%4 00:00:00.000', 'Prace', 1, 3000)")
                 .arg(Company)
                 .arg(APerson)
                 .arg(APerson)
                 .arg(QString::fromLatin1(AStart)));
    }
};

TEST_F(PayerRegistrationsStoreTest, CivilContractsUnderEmploymentAreDroppedAndTheListIsInNameOrder)
{
    // This call must come before SetRates, since it checks the refusal when no rates are
    // available.
    EXPECT_EQ(MessageOf([&] { TPayerDeclarations::Registrations(Repo, Company, EncodeDate(2025, 12, 1)); }),
              QString::fromUtf8("Brak stawek (moduł Wskaźniki) - nie można ustalić zgłoszeń do ZUS."));
    Repo.Persons().SetRates(std::make_shared<TRates>());
    // The people are added out of name order, and their mandates all start on the same day, so the
    // order expected below can come neither from insertion nor from the mandates' dates.
    const qint32 zofia = AddPerson(QString::fromUtf8("Żak"), QStringLiteral("Zofia"));
    const qint32 adam = AddPerson(QStringLiteral("Zawada"), QStringLiteral("Adam"));
    const qint32 employed = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    Mandate(zofia, "2025-03-02");
    Mandate(adam, "2025-03-02");
    Mandate(employed, "2025-03-02");
    // This employment began before the mandate and is still running, so the mandate gives no
    // registration and Lis appears once, as an employee.
    AddContract(employed, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    const TPayerRegistrations list = TPayerDeclarations::Registrations(Repo, Company, EncodeDate(2025, 12, 1));
    QStringList who;
    for (const TPayerRegistration& r : list)
        who << r.Person.LastName + u' ' + r.ContractKindText();
    EXPECT_EQ(who, (QStringList{QString::fromUtf8("Lis umowa o pracę"), QStringLiteral("Zawada umowa zlecenia"), QString::fromUtf8("Żak umowa zlecenia")}))
        << "the employed person's mandate gives none; Ż after Z";
    // Zawada is second in the order checked above, and the contract number at the end confirms it
    // is Adam's mandate.
    const TPayerRegistration& mandate = list[1];
    EXPECT_EQ(mandate.Source, pzsBills);
    EXPECT_EQ(mandate.Kind, TContractRegistrationKind::crkZua) << "obligatory insurance";
    EXPECT_EQ(mandate.EventDate, EncodeDate(2025, 3, 2));
    // Seven days from 2 March is 9 March 2025, a Sunday. The day stays as it is, unlike the due
    // days of contribution payments, which move to the next working day.
    EXPECT_EQ(mandate.DueDate, EncodeDate(2025, 3, 9));
    EXPECT_EQ(mandate.ContractNumber, QStringLiteral("UZ/%1").arg(adam));
}

} // namespace
