// The PPK file builder: which lines and persons make each file, what stops a file and what only warns.

#include "payroll/model/uPpkFileBuilder.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// FundA contains ł, so the helpers below decode institutions with fromUtf8; fromLatin1 would turn
// that letter into two characters. The account is plain digits, for which Latin-1 is enough.
// Institution and account together decide which group a contribution line belongs to, so a line
// that differs in either one leaves group 0.
const char* const FundA = "Fundusz Przykładowy S.A.";
const char* const AccountA = "83101010230000261395100000";

TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts and rates go in as text, so 22.00 or 1.5 reaches Currency as written and never passes
// through a binary floating-point literal.
Currency C(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The birth date stays 15 March 1985 whatever PESEL is passed. Person 2 therefore has a PESEL that
// starts 900101 beside a 1985 birth date, and the contribution tests still expect no warning for
// him. A new check comparing the two would break them.
TContractPerson Person(qint32 AId, const char* AFirst, const char* ALast, const char* APesel = "85031510002")
{
    TContractPerson p = NewContractPerson(1);
    p.Id = AId;
    p.FirstName = QString::fromUtf8(AFirst);
    p.LastName = QString::fromUtf8(ALast);
    p.Pesel = QString::fromLatin1(APesel);
    p.BirthDate = D(1985, 3, 15);
    p.City = QStringLiteral("Kraków");
    p.HouseNumber = QStringLiteral("12");
    // Written with a blank on purpose of the registration tests: the builder has to turn "30 001"
    // into "30-001". City, house number and postal code together make the address complete, and a
    // registration with a bad one is refused.
    p.PostalCode = QStringLiteral("30 001");
    return p;
}

// The ids run 1, 2, 3 while the surnames run Nowak, Kowalski, Adamska. Sorting by name thus gives
// exactly the reverse, 3, 2, 1, and a result left in card order cannot pass for a sorted one.
// Several tests also change persons[0] or persons[1] by position, so the order must stay.
TContractPersons Persons()
{
    return {Person(1, "Anna", "Nowak"), Person(2, "Jan", "Kowalski", "90010112345"), Person(3, "Ewa", "Adamska", "92020212345")};
}

// The default NIP has dashes, while the finished file is expected to hold the ten digits alone.
// Passing empty or blank texts for both numbers produces the NoEmployer error.
TCompany Company(const char* ANip = "526-025-02-74", const char* ARegon = "012345678")
{
    TCompany c;
    c.Id = 1;
    c.Nip = QString::fromLatin1(ANip);
    c.Regon = QString::fromLatin1(ARegon);
    return c;
}

// An entry counts from AFrom until a later entry takes over, so a list of these is a history. With
// entries from 1 July 2019 and 20 March 2024, a payment on 28 March 2024 falls under the second
// one.
TPpkSettings Settings(qint32 AId, TDateTime AFrom, const char* AInstitution, const char* AContract = "PPK/1",
                      TPpkFileFormat AFormat = TPpkFileFormat::pffXml)
{
    TPpkSettings s = NewPpkSettings(1, AFrom);
    s.Id = AId;
    s.Institution = QString::fromUtf8(AInstitution);
    s.Account = QString::fromLatin1(AccountA);
    s.ContractNumber = QString::fromLatin1(AContract);
    s.FileFormat = AFormat;
    return s;
}

// AResign of 0 means that the member has not resigned. ABasic and AExtra are percentages, unlike
// the money amounts in the month lines. The defaults, 2 and 0, are the rates that call for no
// declaration; a test that wants a rate declaration has to pass something else.
TPpkMember Member(qint32 AId, qint32 APerson, TDateTime AFrom, TDateTime AResign = 0, const char* ABasic = "2",
                  const char* AExtra = "0")
{
    TPpkMember m = NewPpkMember(1, APerson, AFrom);
    m.Id = AId;
    m.ResignDate = AResign;
    m.EmployeeBasic = C(ABasic);
    m.EmployeeExtra = C(AExtra);
    return m;
}

// AEnd of 0 leaves the contract open, so it covers any day from AStart on.
TEmploymentContract Contract(qint32 APerson, TDateTime AStart, TDateTime AEnd = 0)
{
    TEmploymentContract c = NewEmploymentContract(1, APerson, AStart);
    c.EndDate = AEnd;
    return c;
}

// The rows fill this struct by position and leave the tail to the defaults. A row that needs a
// late field must spell out those before it, as {2, false, "20.00", FundA, AccountA, true} does to
// reach Refunded. A field inserted in the middle would shift the values of such rows.
struct TLineSpec {
    qint32 Person;
    bool Approved;
    const char* EmployeeBasic = "20.00";
    const char* Institution = FundA;
    const char* Account = AccountA;
    bool Refunded = false;
    const char* Base = "1000.00";
    TDateTime Paid = 0;
};

// Each line gets an employer contribution of 15.00, whatever its base. A person's employer sum
// therefore tells how many lines were added up: 30.00 means two.
TPpkMonth Month(std::initializer_list<TLineSpec> ALines)
{
    TPpkMonth month;
    month.Year = 2024;
    month.Month = 3;
    for (const TLineSpec& s : ALines) {
        TPpkMonthLine l;
        l.PersonId = s.Person;
        l.Approved = s.Approved;
        l.Base = C(s.Base);
        l.EmployeeBasic = C(s.EmployeeBasic);
        l.EmployerBasic = C("15.00");
        l.Institution = QString::fromUtf8(s.Institution);
        l.Account = QString::fromLatin1(s.Account);
        l.Refunded = s.Refunded;
        // A Paid of 0 stands for "not given" and becomes 10 March 2024, which lies inside the
        // month and after the start of the settings used by most rows.
        l.PaymentDate = s.Paid != 0 ? s.Paid : D(2024, 3, 10);
        month.AddLine(l);
    }
    return month;
}

// Separates the messages when one exception reports several problems. It goes between messages
// only; the last one has no line end after it.
const QString Crlf = QStringLiteral("\r\n");
const QString NoEmployer =
    QStringLiteral("Firma bez NIP-u i REGON-u - uzupełnij dane firmy (identyfikacja pracodawcy w pliku).");

// Drafts beside at least one approved line do not stop the file: they are left out, counted and
// reported with this text. When the group has drafts alone, NoApprovedError below is raised
// instead.
QString DraftsWarning(int ACount)
{
    return QStringLiteral("Pominięto pozycje list i rachunki robocze: %1 - po zatwierdzeniu zapisz plik ponownie.").arg(ACount);
}

QString NoApprovedError(int ACount)
{
    return QStringLiteral("Brak wpłat z list płac i rachunków zatwierdzonych (pozycji roboczych: %1) - zatwierdź listy przed "
                          "zapisem pliku.")
        .arg(ACount);
}

} // namespace

// The argument 0 after the month is the index of a group, here the one opened by the first line.
// Lines of another institution or account fall outside it and count neither as participants nor as
// drafts, and a refunded draft is not counted either. Institution names compare without case for A
// to Z alone: "PRZYKłADOWY" matches "Przykładowy", "PRZYKŁADOWY" does not.
TEST(PpkFileBuilderTest, ContributionsTakeTheGroupsApprovedLines)
{
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA)};
    const struct {
        const char* Name;
        TPpkMonth Month;
        int Participants;
        int Drafts;
        QString Error;
    } cases[] = {
        {"one approved, two drafts", Month({{1, true}, {2, false}, {3, false}}), 1, 2, {}},
        {"only drafts", Month({{1, false}, {2, false}}), 0, 2, NoApprovedError(2)},
        {"refunded, other institution and other account ignored",
         Month({{1, true}, {2, false, "20.00", FundA, AccountA, true}, {3, false, "20.00", "Inny Fundusz"},
                {3, false, "20.00", FundA, "11111111111111111111111111"}}),
         1, 0, {}},
        {"institution differs only in the case of A to Z", Month({{1, true}, {2, true, "20.00", "FUNDUSZ PRZYKłADOWY s.a."}}), 2, 0, {}},
        {"a Polish letter in another case is another institution",
         Month({{1, true}, {2, true, "20.00", "FUNDUSZ PRZYKŁADOWY S.A."}}), 1, 0, {}},
    };
    for (const auto& k : cases) {
        if (!k.Error.isEmpty()) {
            // A row with an error text expects an exception and no file, so its participant and
            // draft counts are not looked at and the loop moves on.
            EXPECT_EQ(MessageOf<EPpkFileError>([&] { TPpkFileBuilder::Contributions(k.Month, 0, Persons(), settings, Company()); }),
                      k.Error)
                << k.Name;
            continue;
        }
        const TPpkFile f = TPpkFileBuilder::Contributions(k.Month, 0, Persons(), settings, Company());
        EXPECT_EQ(f.Participants.size(), k.Participants) << k.Name;
        EXPECT_EQ(f.Drafts, k.Drafts) << k.Name;
        // Compares the whole list, so a row without drafts also proves that no identity warning
        // appeared for the persons in it.
        EXPECT_EQ(f.Warnings, k.Drafts > 0 ? QStringList{DraftsWarning(k.Drafts)} : QStringList()) << k.Name;
        EXPECT_EQ(f.Nip, QStringLiteral("5260250274")) << k.Name;
        EXPECT_EQ(f.Institution, QString::fromUtf8(FundA)) << k.Name;
    }
}

TEST(PpkFileBuilderTest, ContributionsSumAPersonsLinesAndTakeTheSettingsOfTheLastPayment)
{
    // A payroll item at the full rate and a bill at 0.5 % of 400.00 (2.00 < 8.00): one reduced participant.
    TPpkMonth month = Month({{2, true, "20.00", FundA, AccountA, false, "1000.00", D(2024, 3, 10)},
                             {1, true, "20.00"},
                             {2, true, "2.00", FundA, AccountA, false, "400.00", D(2024, 3, 28)}});
    // The change on 20 March falls between the payments of 10 and 28 March. Taking the first
    // payment would give PPK/OLD in XML; the last one gives PPK/NEW in CSV, so contract number and
    // format both show which day was used.
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA, "PPK/OLD"),
                                    Settings(2, D(2024, 3, 20), FundA, "PPK/NEW", TPpkFileFormat::pffCsv)};
    const TPpkFile f = TPpkFileBuilder::Contributions(month, 0, Persons(), settings, Company());
    ASSERT_EQ(f.Participants.size(), 2);
    EXPECT_EQ(f.Participants[0].Identity.PersonId, 2); // the order of the first line, not sorted
    EXPECT_EQ(f.Participants[0].Identity.LastName, QStringLiteral("Kowalski"));
    EXPECT_EQ(f.Participants[0].EmployeeBasic, C("22.00"));
    EXPECT_EQ(f.Participants[0].EmployerBasic, C("30.00"));
    // 20.00 is 2 % of 1000.00, but 2.00 is only 0.5 % of 400.00, where 2 % would be 8.00. The sum
    // of 22.00 also stays under 2 % of 1400.00, which is 28.00. Person 1 pays the full 20.00 of
    // 1000.00 and is not reduced.
    EXPECT_TRUE(f.Participants[0].Reduced);
    EXPECT_FALSE(f.Participants[1].Reduced);
    EXPECT_EQ(f.ContractNumber, QStringLiteral("PPK/NEW")); // in force on 28 March
    EXPECT_EQ(f.Format, TPpkFileFormat::pffCsv);

    // Without any approved line the settings of the month's last day count; none at all leave XML.
    EXPECT_EQ(TPpkFileBuilder::Contributions(month, 0, Persons(), {}, Company()).Format, TPpkFileFormat::pffXml);
}

// The builder gathers its complaints and throws once, with the employer's error first and the
// persons' errors after it, so the user can mend them in one go. An approved line without a card
// reports the missing card, and a draft beside it adds nothing to the message.
TEST(PpkFileBuilderTest, ContributionsCollectEveryProblemInOneError)
{
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA)};
    TContractPersons persons = Persons();
    // Person 2 loses his PESEL for all rows, yet only the first row, where he has a line, reports
    // it. Persons without a line in the group are not checked.
    persons[1].Pesel.clear();
    const QString noPesel = QStringLiteral("Jan Kowalski - brak numeru PESEL (cudzoziemiec bez PESEL-u: plik wymaga dokumentu "
                                           "tożsamości - wpisz uczestnika w serwisie instytucji).");
    // The check is made on the person's monthly sum: 20.00 and a correction of -25.00 leave -5.00,
    // which the file cannot carry.
    const QString negative = QStringLiteral("Anna Nowak - ujemna wpłata w miesiącu (zwrot nadpłaty z poprzednich miesięcy - korekta "
                                            "w serwisie instytucji; w pliku wpłat kwoty nie mogą być ujemne).");
    const struct {
        const char* Name;
        TPpkMonth Month;
        TCompany Company;
        // The month in these rows has one group, so index 1 is already past the end. It and -1
        // both end in the ordinary "no contributions" message instead of reading outside the list.
        int Group;
        QString Error;
    } cases[] = {
        {"no NIP and REGON, no PESEL", Month({{1, true}, {2, true}}), Company("", " "), 0, NoEmployer + Crlf + noPesel},
        {"a negative sum after a correction", Month({{1, true, "20.00"}, {1, true, "-25.00"}}), Company(), 0, negative},
        {"no card", Month({{9, true}, {1, false}}), Company(), 0, QStringLiteral("Nie znaleziono osoby (id 9) w kartotece.")},
        {"group out of range", Month({{1, true}}), Company(), 1, QStringLiteral("Brak wpłat PPK do zapisania w pliku za ten miesiąc.")},
        {"negative group", Month({{1, true}}), Company(), -1, QStringLiteral("Brak wpłat PPK do zapisania w pliku za ten miesiąc.")},
        {"no employer and only drafts", Month({{1, false}}), Company("", ""), 0, NoEmployer + Crlf + NoApprovedError(1)},
    };
    for (const auto& k : cases)
        EXPECT_EQ(MessageOf<EPpkFileError>([&] { TPpkFileBuilder::Contributions(k.Month, k.Group, persons, settings, k.Company); }),
                  k.Error)
            << k.Name;
}

TEST(PpkFileBuilderTest, ContributionWarningsFollowTheIdentityWarnings)
{
    TContractPersons persons = Persons();
    // An unknown citizenship is no reason to refuse the file. It gives a warning, and the order is
    // fixed: warnings about persons first, the count of drafts last.
    persons[0].Citizenship = QStringLiteral("marsjańskie");
    const TPpkFile f = TPpkFileBuilder::Contributions(Month({{1, true}, {2, false}}), 0, persons,
                                                      {Settings(1, D(2019, 7, 1), FundA)}, Company());
    ASSERT_EQ(f.Warnings.size(), 2);
    EXPECT_TRUE(f.Warnings[0].startsWith(QStringLiteral("Anna Nowak - nie rozpoznano kodu kraju obywatelstwa")));
    EXPECT_EQ(f.Warnings[1], DraftsWarning(1));
}

// A file may hold one declaration of each kind per person. On a second one of the same kind the
// later day wins, and on the same day the newer call wins. The conflict flag rises whenever two
// differing ones met, even if the newcomer was the one kept out. A repeat at noon of the same day
// with the same rate is no conflict, since only the day counts, and a date outside the month is
// ignored without raising the flag.
TEST(PpkFileBuilderTest, AddDeclarationKeepsOneOfAKind)
{
    const QString pod = QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD");
    const struct {
        const char* Name;
        TDateTime FirstDate;
        const char* FirstPercent;
        TDateTime Date;
        const char* Percent;
        int Count;
        TDateTime KeptDate;
        const char* KeptPercent;
        bool Conflict;
    } cases[] = {
        {"identical: nothing changes", D(2024, 3, 5), "1.5", D(2024, 3, 5) + 0.5, "1.5", 1, D(2024, 3, 5), "1.5", false},
        {"later day replaces", D(2024, 3, 5), "1.5", D(2024, 3, 20), "1", 1, D(2024, 3, 20), "1", true},
        {"same day, other rate replaces", D(2024, 3, 5), "1.5", D(2024, 3, 5), "0.5", 1, D(2024, 3, 5), "0.5", true},
        {"earlier day is kept out", D(2024, 3, 20), "1", D(2024, 3, 5), "1.5", 1, D(2024, 3, 20), "1", true},
        {"outside the month ignored", D(2024, 3, 5), "1.5", D(2024, 4, 1), "1", 1, D(2024, 3, 5), "1.5", false},
    };
    for (const auto& k : cases) {
        TPpkDeclarations list;
        bool conflict = false;
        AddPpkDeclaration(list, 2024, 3, k.FirstDate, pod, C(k.FirstPercent), conflict);
        // A declaration of another kind between the two shows that the kinds do not disturb each
        // other: it neither replaces the rate change nor sets the flag.
        AddPpkDeclaration(list, 2024, 3, k.Date, QStringLiteral("UCZ_REZYGNACJA"), Currency(), conflict);
        AddPpkDeclaration(list, 2024, 3, k.Date, pod, C(k.Percent), conflict);
        // The resignation uses the row's second date, so in the 1 April row it is dropped as well
        // and the list holds one entry instead of two.
        const int rezygnacja = k.Date < D(2024, 4, 1) ? 1 : 0;
        ASSERT_EQ(list.size(), k.Count + rezygnacja) << k.Name;
        // Index 0 holds the rate change even after a replacement, because the winner takes the
        // place of the old entry. Removing and appending would put the resignation here.
        EXPECT_EQ(list[0].Date, k.KeptDate) << k.Name;
        EXPECT_EQ(list[0].Percent, C(k.KeptPercent)) << k.Name;
        EXPECT_EQ(conflict, k.Conflict) << k.Name;
    }
}

// Two things put a person in the month's registrations: a membership that starts in it, and a
// change of institution in it that moves the members already there. For the second, the person
// must be employed on the day of the change, and someone with no contracts on record passes as
// employed.
TEST(PpkFileBuilderTest, RegistrationsOfTheMonthsNewMembersAndOfAChangeOfInstitution)
{
    // Fundusz A until March 2024, Fundusz B from 1 March 2024.
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), "Fundusz A"), Settings(2, D(2024, 3, 1), "Fundusz B", "PPK/B")};
    TContractPersons persons = Persons();
    persons.append(Person(4, "Olga", "Zając", "93030312345"));
    persons.append(Person(5, "Piotr", "Lis", "94040412345"));
    const TPpkMembers members{
        Member(1, 1, D(2024, 3, 15)),                   // new on the 15th
        Member(2, 2, D(2023, 5, 1)),                    // member before the change, employed on the 1st
        Member(3, 3, D(2023, 5, 1)),                    // member before the change, no contracts at all
        Member(4, 4, D(2023, 5, 1)),                    // member before the change, not employed on the 1st
        Member(5, 5, D(2024, 3, 1), D(2024, 3, 20)),    // resigned from the start: never registered
    };
    // Person 4's contract ends on 29 February, one day before the change, which keeps that person
    // out. Persons 3 and 5 have none: 3 is registered all the same, while 5 drops out because
    // start and resignation fall in the same month.
    const TEmploymentContracts contracts{Contract(1, D(2024, 3, 15)), Contract(2, D(2023, 1, 1)),
                                         Contract(4, D(2023, 1, 1), D(2024, 2, 29))};
    const QList<TPpkRegistrationFile> files = TPpkFileBuilder::Registrations(2024, 3, members, persons, settings, contracts, Company());
    // Members are registered with the institution in force on their obligation day. The change
    // comes on the first day of March, so nobody falls under Fundusz A and no empty file is made
    // for it.
    ASSERT_EQ(files.size(), 1);
    const TPpkRegistrationFile& f = files[0];
    EXPECT_EQ(f.Institution, QStringLiteral("Fundusz B"));
    EXPECT_EQ(f.ContractNumber, QStringLiteral("PPK/B"));
    ASSERT_EQ(f.Registrants.size(), 3);
    // Sorted by name: Adamska, Kowalski, Nowak.
    EXPECT_EQ(f.Registrants[0].Identity.PersonId, 3);
    EXPECT_EQ(f.Registrants[1].Identity.PersonId, 2);
    EXPECT_EQ(f.Registrants[2].Identity.PersonId, 1);
    EXPECT_EQ(f.Registrants[2].ObligationDate, D(2024, 3, 15));
    EXPECT_EQ(f.Registrants[2].EmploymentDate, D(2024, 3, 15));
    // For a member taken over in a change, the obligation starts on the day of the change, 1 March
    // 2024, not on the 2023 start of the membership. The employment date still comes from the
    // contract, 1 January 2023.
    EXPECT_EQ(f.Registrants[1].ObligationDate, D(2024, 3, 1));
    EXPECT_EQ(f.Registrants[1].EmploymentDate, D(2023, 1, 1));
    EXPECT_EQ(f.Registrants[0].EmploymentDate, 0.0); // no contract
    EXPECT_EQ(f.Registrants[2].PostalCode, QStringLiteral("30-001"));
    EXPECT_EQ(f.Registrants[2].Country, QStringLiteral("PL"));
    EXPECT_TRUE(f.Registrants[2].Declarations.isEmpty());
}

// A registrant whose rates differ from 2 and 0 carries the differences as declarations dated on
// the first day of membership. A basic rate of 1.5 gives the first, an extra rate of 1 the second;
// the other member keeps the defaults and gives none.
TEST(PpkFileBuilderTest, RegistrantsCarryTheirRateDeclarations)
{
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA, "PPK/1", TPpkFileFormat::pffCsv)};
    const TPpkMembers members{Member(1, 1, D(2024, 3, 4), 0, "1.5", "1"), Member(2, 2, D(2024, 3, 11))};
    const QList<TPpkRegistrationFile> files = TPpkFileBuilder::Registrations(2024, 3, members, Persons(), settings, {}, Company());
    ASSERT_EQ(files.size(), 1);
    const TPpkRegistrationFile& f = files[0];
    ASSERT_EQ(f.Registrants.size(), 2);
    // Kowalski sorts before Nowak, so person 1 stands at index 1 although her membership comes
    // first in the list.
    const TPpkRegistrant& anna = f.Registrants[1];
    ASSERT_EQ(anna.Declarations.size(), 2);
    EXPECT_EQ(anna.Declarations[0].Kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"));
    EXPECT_EQ(anna.Declarations[0].Percent, C("1.5"));
    EXPECT_EQ(anna.Declarations[1].Kind, QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD"));
    EXPECT_EQ(anna.Declarations[1].Date, D(2024, 3, 4));
    // 2 registrants and a header make 3 lines; the companion table has its header and 2 declarations.
    EXPECT_EQ(f.CsvText().count(QStringLiteral("\r\n")), 3);
    EXPECT_EQ(f.DeclarationsCsvText().count(QStringLiteral("\r\n")), 3);
}

TEST(PpkFileBuilderTest, RegistrationProblems)
{
    // The first settings begin on 10 March, so a member starting on the 9th has no institution
    // yet. A first entry is not a change of institution either: in the "nobody to register" row
    // the February member is not pulled in by it.
    const TPpkSettingsList settings{Settings(1, D(2024, 3, 10), FundA)};
    TContractPersons persons = Persons();
    // The bad postal code stays in place for all rows but is reported only where person 1 is to be
    // registered. In the last two rows her membership began in February, so her address is not
    // checked.
    persons[0].PostalCode = QStringLiteral("3000");  // four digits: no valid code
    persons[1].Phone = QStringLiteral("12 345 67");
    const QString address = QStringLiteral("Anna Nowak - adres zamieszkania niepełny (miejscowość, numer domu i kod pocztowy - w "
                                           "Polsce 99-999) - uzupełnij dane osoby.");
    const struct {
        const char* Name;
        TPpkMembers Members;
        TCompany Company;
        QString Error;
    } cases[] = {
        {"postal code of four digits", {Member(1, 1, D(2024, 3, 10))}, Company(), address},
        {"no settings on the obligation day, no card",
         {Member(2, 2, D(2024, 3, 9)), Member(3, 9, D(2024, 3, 12))},
         Company(),
         QStringLiteral("Jan Kowalski - brak ustawień PPK (instytucja finansowa) w dniu 2024-03-09.") + Crlf
             + QStringLiteral("Nie znaleziono osoby (id 9) w kartotece.")},
        {"nobody to register",
         {Member(1, 1, D(2024, 2, 1)), Member(2, 2, D(2024, 3, 1), D(2024, 3, 5))},
         Company(),
         QStringLiteral("Brak uczestników z umową o prowadzenie PPK od dnia w miesiącu 2024-03 (pierwszy wpis z wpłatami) i zmiany "
                        "instytucji finansowej w tym miesiącu - nie ma kogo zgłosić.")},
        {"no employer only", {Member(1, 1, D(2024, 2, 1))}, Company("", ""), NoEmployer},
    };
    // In the last row nobody would be registered either, but the employer error stands alone: the
    // "nobody to register" message is not added to other errors.
    for (const auto& k : cases)
        EXPECT_EQ(MessageOf<EPpkFileError>([&] { TPpkFileBuilder::Registrations(2024, 3, k.Members, persons, settings, {}, k.Company); }),
                  k.Error)
            << k.Name;

    // A landline is left out with a warning.
    const QList<TPpkRegistrationFile> files =
        TPpkFileBuilder::Registrations(2024, 3, {Member(2, 2, D(2024, 3, 15))}, persons, settings, {}, Company());
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].Registrants[0].Phone.isEmpty());
    EXPECT_EQ(files[0].Warnings, QStringList{QStringLiteral("Jan Kowalski - numer telefonu nie jest polskim numerem komórkowym "
                                                            "(9 cyfr) - w pliku bez telefonu.")});
}

TEST(PpkFileBuilderTest, RegistrationAfterAChangeOfInstitutionRepeatsAnEarlierResignation)
{
    // Resigned in June 2023, the company moves to Fundusz B on 1 March 2024: the person is still registered with
    // the new institution, with the resignation.
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), "Fundusz A"), Settings(2, D(2024, 3, 1), "Fundusz B")};
    // Start and resignation lie in different months, unlike a resignation from the start, so this
    // person had been registered before. The empty list of contracts counts as employed on 1
    // March.
    const TPpkMembers members{Member(1, 1, D(2023, 1, 1), D(2023, 6, 10))};
    const QList<TPpkRegistrationFile> files = TPpkFileBuilder::Registrations(2024, 3, members, Persons(), settings, {}, Company());
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].Registrants.size(), 1);
    ASSERT_EQ(files[0].Registrants[0].Declarations.size(), 1);
    EXPECT_EQ(files[0].Registrants[0].Declarations[0].Kind, QStringLiteral("UCZ_REZYGNACJA"));
    // The declaration keeps its own date in June 2023. The filter on the file's month, which
    // AddPpkDeclaration applies to what it is given, would lose it if asked for March 2024.
    EXPECT_EQ(files[0].Registrants[0].Declarations[0].Date, D(2023, 6, 10));
}

TEST(PpkFileBuilderTest, OneRegistrationFilePerInstitutionTheLastRegistrantsSettingsWin)
{
    // The obligation days 5, 12 and 25 March fall under Fundusz A, Fundusz B and "FUNDUSZ A". The
    // first and last differ only in case, so they share a file. It keeps the first spelling but
    // takes contract number and format from the entry in force on 25 March. That person is first
    // by surname, so "last" does not mean the sorted order.
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), "Fundusz A", "PPK/1"), Settings(2, D(2024, 3, 10), "Fundusz B", "PPK/B"),
                                    Settings(3, D(2024, 3, 20), "FUNDUSZ A", "PPK/2", TPpkFileFormat::pffCsv)};
    const TPpkMembers members{Member(1, 1, D(2024, 3, 5)), Member(2, 2, D(2024, 3, 12)), Member(3, 3, D(2024, 3, 25))};
    const QList<TPpkRegistrationFile> files = TPpkFileBuilder::Registrations(2024, 3, members, Persons(), settings, {}, Company());
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].Institution, QStringLiteral("Fundusz A"));
    EXPECT_EQ(files[0].Registrants.size(), 2);
    EXPECT_EQ(files[0].ContractNumber, QStringLiteral("PPK/2"));
    EXPECT_EQ(files[0].Format, TPpkFileFormat::pffCsv);
    EXPECT_EQ(files[1].Institution, QStringLiteral("Fundusz B"));
}

// Declarations come from comparing a person's successive memberships, not from stored records. An
// end gives a resignation, a new start after it a resumption, and differing rates a change. In the
// rate row 2 % becomes 1.5 on 6 May and 1 on 20 May: the same kind twice, so the later stays with
// a warning, while the extra rate changes once. In the 2027 row a resumption appears on 1 April
// although no membership starts then.
TEST(PpkFileBuilderTest, DeclarationsFromTheSequenceOfMemberships)
{
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA)};
    const QString conflict = QStringLiteral("Anna Nowak - kilka deklaracji tego samego rodzaju w miesiącu: w pliku ostatnia "
                                            "(standard - jeden rodzaj raz na uczestnika w pliku).");
    // Kinds that have no rate are written with "0", which compares equal to the empty Currency of
    // the declaration.
    struct TExpected {
        const char* Kind;
        TDateTime Date;
        const char* Percent;
    };
    const struct {
        const char* Name;
        int Year;
        int Month;
        TPpkMembers Members;
        QList<TExpected> Declarations;
        bool Conflict;
    } cases[] = {
        {"a resignation",
         2024, 5, {Member(1, 1, D(2023, 1, 1), D(2024, 5, 20))}, {{"UCZ_REZYGNACJA", D(2024, 5, 20), "0"}}, false},
        {"a resumption after a resignation",
         2024, 9,
         {Member(1, 1, D(2023, 1, 1), D(2024, 5, 20)), Member(2, 1, D(2024, 9, 2))},
         {{"UCZ_WZNOWIENIE", D(2024, 9, 2), "0"}}, false},
        {"a rate change, then another of the same kind",
         2024, 5,
         {Member(1, 1, D(2023, 1, 1)), Member(2, 1, D(2024, 5, 6), 0, "1.5", "0"), Member(3, 1, D(2024, 5, 20), 0, "1", "0.5")},
         {{"UCZ_ZMIANA_SKŁADKI_DOD", D(2024, 5, 20), "0.5"}, {"UCZ_ZMIANA_SKŁADKI_POD", D(2024, 5, 20), "1"}}, true},
        {"a membership resigned from its start after an active one",
         2024, 5,
         {Member(1, 1, D(2023, 1, 1)), Member(2, 1, D(2024, 5, 1), D(2024, 5, 3))},
         {{"UCZ_REZYGNACJA", D(2024, 5, 3), "0"}}, false},
        {"re-enrolment by law after a resignation in August 2026",
         2027, 4, {Member(1, 1, D(2025, 1, 1), D(2026, 8, 10))}, {{"UCZ_WZNOWIENIE_4", D(2027, 4, 1), "0"}}, false},
    };
    for (const auto& k : cases) {
        const QList<TPpkDeclarationFile> files = TPpkFileBuilder::Declarations(k.Year, k.Month, k.Members, Persons(), settings, Company());
        ASSERT_EQ(files.size(), 1) << k.Name;
        ASSERT_EQ(files[0].Declarants.size(), 1) << k.Name;
        const TPpkDeclarations& got = files[0].Declarants[0].Declarations;
        // This has to stop the test: the loop below indexes both lists by the length of the
        // result, and a longer result would read past the expected ones. Comparing by index also
        // fixes the order, so on 20 May the extra rate is expected before the basic one.
        ASSERT_EQ(got.size(), k.Declarations.size()) << k.Name;
        for (qsizetype i = 0; i < got.size(); ++i) {
            // The kinds contain Ł, so they are read as UTF-8 here; Latin-1 would never match.
            EXPECT_EQ(got[i].Kind, QString::fromUtf8(k.Declarations[i].Kind)) << k.Name;
            EXPECT_EQ(got[i].Date, k.Declarations[i].Date) << k.Name;
            EXPECT_EQ(got[i].Percent, C(k.Declarations[i].Percent)) << k.Name;
        }
        EXPECT_EQ(files[0].Warnings, k.Conflict ? QStringList{conflict} : QStringList()) << k.Name;
    }
}

TEST(PpkFileBuilderTest, ReenrolmentOfAnUnregisteredPersonIsANote)
{
    const TPpkSettingsList settings{Settings(1, D(2019, 7, 1), FundA)};
    const QString note = QStringLiteral("Anna Nowak - ponowne wpłaty z mocy ustawy od 2027-04-01 po deklaracji rezygnacji przed "
                                        "zapisem: uczestnik niezgłoszony - zgłoś go w serwisie instytucji.");
    // Anna resigned from the start in 2026; alone she leaves nothing to declare.
    const TPpkMember anna = Member(1, 1, D(2026, 8, 3), D(2026, 8, 10));
    // The same note travels two ways. With no declarations at all the builder throws, and the note
    // follows the main message so that it is not lost. Once there is a file to return, the note
    // becomes one of its warnings.
    EXPECT_EQ(MessageOf<EPpkFileError>([&] { TPpkFileBuilder::Declarations(2027, 4, {anna}, Persons(), settings, Company()); }),
              QStringLiteral("Brak deklaracji uczestników PPK z dniem w miesiącu 2027-04 (rezygnacja, wznowienie, zmiana wysokości "
                             "wpłat) - nie ma czego zgłaszać.")
                  + Crlf + note);
    // With Jan re-enrolled the same day the note goes with the file.
    const QList<TPpkDeclarationFile> files =
        TPpkFileBuilder::Declarations(2027, 4, {anna, Member(2, 2, D(2025, 1, 1), D(2026, 9, 1))}, Persons(), settings, Company());
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(files[0].Declarants.size(), 1);
    // Person 2 had been a member since January 2025 before resigning, so the institution knows him
    // and a resumption can be declared. Person 1 started and resigned in the same August and is
    // left out of the file.
    EXPECT_EQ(files[0].Declarants[0].Identity.PersonId, 2);
    EXPECT_EQ(files[0].Warnings, QStringList{note});
}

TEST(PpkFileBuilderTest, DeclarationProblems)
{
    // Person 7 has no card and the settings are empty, yet the expected text names only the
    // missing card for that id. The employer's error leads, and the persons follow in the order of
    // the members.
    const TPpkMembers members{Member(1, 1, D(2023, 1, 1), D(2024, 5, 20)), Member(2, 7, D(2023, 1, 1), D(2024, 5, 21))};
    EXPECT_EQ(MessageOf<EPpkFileError>([&] { TPpkFileBuilder::Declarations(2024, 5, members, Persons(), {}, Company("", "")); }),
              NoEmployer + Crlf + QStringLiteral("Anna Nowak - brak ustawień PPK (instytucja finansowa) w dniu 2024-05-20.") + Crlf
                  + QStringLiteral("Nie znaleziono osoby (id 7) w kartotece."));
}

TEST(PpkFileBuilderTest, SortsByNameWithoutCaseThenById)
{
    QList<TPpkDeclarant> list;
    // The tuples must all deduce to the same type, or the braced list cannot be iterated. Borek
    // comes first, then Adam before Anna; entries 2 and 5 are equal without case, so the lower id
    // goes first although 5 was added earlier.
    for (const auto& [id, last, first] : {std::tuple{5, "nowak", "anna"}, std::tuple{2, "Nowak", "Anna"}, std::tuple{9, "Borek", "Zenon"},
                                          std::tuple{1, "Nowak", "Adam"}}) {
        TPpkDeclarant d;
        d.Identity.PersonId = id;
        d.Identity.LastName = QString::fromUtf8(last);
        d.Identity.FirstName = QString::fromUtf8(first);
        list.append(d);
    }
    SortDeclarants(list);
    QList<qint32> ids;
    for (const TPpkDeclarant& d : list)
        ids.append(d.Identity.PersonId);
    EXPECT_EQ(ids, (QList<qint32>{9, 1, 2, 5}));
}

TEST(PpkFileBuilderTest, EmploymentOnADay)
{
    // The last day of a contract still counts as employed, so 31 January is true and 15 February,
    // in the gap, is false. The 0.75 adds 18 hours to 1 March and changes nothing. Person 2 has no
    // contracts and passes as employed, the rule that lets Registrations take over members without
    // any.
    const TEmploymentContracts contracts{Contract(1, D(2024, 1, 1), D(2024, 1, 31)), Contract(1, D(2024, 3, 1))};
    const struct {
        qint32 Person;
        TDateTime Day;
        bool Expected;
    } cases[] = {{1, D(2024, 1, 31), true}, {1, D(2024, 2, 15), false}, {1, D(2024, 3, 1) + 0.75, true}, {2, D(2024, 2, 15), true}};
    for (const auto& k : cases)
        EXPECT_EQ(HasEmploymentOn(contracts, k.Person, k.Day), k.Expected) << k.Person << " " << k.Day;
}
