// Income statements with their review reasons, the persons employed in a month, and benefit grants: the
// suggested amount from the thresholds, the checks of a save against the payroll lists and the contracts,
// group grants, the payment state from the payroll components and the recalculation of the persons.

#include "payroll/additions/tests/SocialFundStoreTest.h"

#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace socialfundgrants {

using namespace socialfundtest;

// Runs the fund repository against a test database and checks what it stores, what it refuses and
// with which message. A test first adds the persons, contracts, payroll lists and benefit types it
// needs, then writes through Fund and reads the outcome back through Fund or by plain SQL.
// Refusals are compared by the whole text of the exception, and row counts afterwards show that
// nothing was left behind. Where a payment state is needed, components are put on payroll items
// directly and the repository derives the state from them.
class SocialFundGrantsTest : public SocialFundRepositoryTest {
protected:
    // SaveStatement completes the object it is given, so the returned copy carries the Id, version
    // and person's name that later saves and deletes need. The filing day is 15 January of the
    // statement's own year.
    TSocialIncomeStatement SavedStatement(qint32 APerson, int AYear, const char* AIncome = "1500")
    {
        TSocialIncomeStatement st = NewSocialIncomeStatement(Company, APerson, AYear);
        st.FiledOn = EncodeDate(AYear, 1, 15);
        st.IncomePerPerson = M(AIncome);
        Fund.SaveStatement(st, u"anna"_s);
        return st;
    }

    // A benefit component of the grant on the item, as the payroll calculation stores one.
    void AddComponent(qint32 AItem, qint32 AGrant, const char* AAmount)
    {
        // Goes straight into the table, past the payroll calculation, so a test can also put
        // components on an approved list. id_zrodla holds the grant's id and is what ties the
        // amount to the grant.
        Exec(u"INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, id_zrodla, kolejnosc) VALUES (%1, 17, 'Świadczenie', %2, %3, 9)"_s
                 .arg(AItem)
                 .arg(QString::fromLatin1(AAmount))
                 .arg(AGrant));
    }

    // The gross comes back as text, so tests compare it with strings such as "5000". A value of 0
    // marks an item that has not been recalculated.
    QString Gross(qint32 AItem) { return Scalar(u"SELECT brutto FROM lista_plac_pozycja WHERE id = %1"_s.arg(AItem)); }
};

TEST_F(SocialFundGrantsTest, StatementsAreDueForReviewFiveYearsOnOrAfterAYearWithoutBenefits)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    // The small letter is deliberate: compared by character code, "adamczyk" would come after
    // "Lis" and "Nowak", while the list has to put it before them.
    const qint32 ewa = AddPerson(u"adamczyk"_s, u"Ewa"_s);
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    // The year 2025 ended on 31 December 2025, and five years later is 31 December 2030, before
    // the day asked about, 1 March 2031. For 2026 the five years run to the end of 2031, so those
    // statements can be due only for lack of benefits.
    const TSocialIncomeStatement old = SavedStatement(anna, 2025);
    const TSocialIncomeStatement idle = SavedStatement(anna, 2026);
    const TSocialIncomeStatement granted = SavedStatement(jan, 2026);
    const TSocialIncomeStatement otherYear = SavedStatement(ewa, 2026);
    // 2031 is still running on 1 March 2031, so this statement has no reason for review although
    // Jan has no grant in that year.
    const TSocialIncomeStatement current = SavedStatement(jan, 2031);
    // This grant is what keeps Jan's 2026 statement off the review list; Anna's statement of the
    // same year has none and is due.
    AddGrant(type.Id, jan, 2026, "100");
    AddGrant(type.Id, ewa, 2027, "100"); // a grant of another year keeps nothing from review

    const TDateTime today = EncodeDate(2031, 3, 1);
    const QString fiveYears = u"upłynęło 5 lat od końca roku (przedawnienie składek i podatku)"_s;
    const QString yearOver = u"rok minął - bez świadczeń przyznanych w tym roku"_s;
    // The zeros stand for any year and any person; the call at the end of the test narrows both.
    const TSocialIncomeStatements list = Fund.GetStatements(Company, 0, 0, today);
    // Year descending, then the name with case ignored.
    const struct {
        qint32 Id;
        QString Reason;
    } expected[] = {{current.Id, {}}, {otherYear.Id, yearOver}, {granted.Id, {}}, {idle.Id, yearOver}, {old.Id, fiveYears}};
    ASSERT_EQ(list.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].Id, expected[i].Id) << i;
        EXPECT_EQ(list[i].ReviewReason, expected[i].Reason) << i;
    }
    EXPECT_EQ(list[1].PersonName, u"adamczyk Ewa"_s);

    QList<qint32> due;
    for (const TSocialIncomeStatement& st : Fund.StatementsForReview(Company, today))
        due << st.Id;
    // The statements for review are those with a reason in the list above, in the same order.
    EXPECT_EQ(due, (QList<qint32>{otherYear.Id, idle.Id, old.Id}));
    for (const TSocialIncomeStatement& st : Fund.GetStatements(Company, 0, 0, 0))
        EXPECT_EQ(st.ReviewReason, QString()) << "no day, no reasons";
    EXPECT_EQ(Fund.GetStatements(Company, 2026, jan, today).size(), 1);
}

TEST_F(SocialFundGrantsTest, AStatementIsRefusedBeforeItIsWritten)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 foreign = AddPerson(u"Obcy"_s, u"Adam"_s, Db.AddCompany(u"Druga"_s, u"7740001454"_s));
    TSocialIncomeStatement stored = SavedStatement(anna, 2026);
    EXPECT_EQ(stored.Version, 0);
    EXPECT_EQ(stored.PersonName, u"Nowak Anna"_s);

    // Id 0 makes this a new statement, so it collides with the stored one for the same person and
    // year instead of updating it.
    TSocialIncomeStatement second = stored;
    second.Id = 0;
    // 2027 has no statement yet, so the family size is the one thing wrong here. The limits are 1
    // and 30, and 0 and 31 are the nearest values outside them.
    TSocialIncomeStatement family0 = NewSocialIncomeStatement(Company, anna, 2027);
    family0.FiledOn = EncodeDate(2027, 1, 2);
    family0.FamilySize = 0;
    TSocialIncomeStatement family31 = family0;
    family31.FamilySize = 31;
    TSocialIncomeStatement ofAnother = family0;
    ofAnother.PersonId = foreign;
    // Back to a valid size, so that the person's company is what gets refused.
    ofAnother.FamilySize = 1;
    // An Id that is not in the table, with a free year: left at 2026, the row could be taken for a
    // second statement of that year.
    TSocialIncomeStatement gone = stored;
    gone.Id = 4711;
    gone.Year = 2028;
    const struct {
        const char* Name;
        TSocialIncomeStatement Statement;
        QString Message;
    } cases[] = {
        {"a second statement of the person and year", second, u"Oświadczenie osoby na 2026 r. już jest - popraw je zamiast dodawać nowe."_s},
        {"a family of 0", family0, u"Liczba osób w rodzinie - od 1 do 30."_s},
        {"a family of 31", family31, u"Liczba osób w rodzinie - od 1 do 30."_s},
        {"a person of another company", ofAnother, u"Pracownik nie należy do firmy."_s},
        {"a statement deleted meanwhile", gone, u"Nie znaleziono oświadczenia - mogło zostać usunięte."_s},
    };
    for (const auto& c : cases) {
        // A copy, because SaveStatement writes into its argument and the table of cases is const.
        TSocialIncomeStatement st = c.Statement;
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveStatement(st, u"anna"_s); }), c.Message) << c.Name;
    }
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_oswiadczenie"_s), u"1"_s);

    TSocialIncomeStatement edited = stored;
    // Half a grosz is rounded up: 1999.995 becomes 2000.00. The object passed in receives the
    // rounded income, the trimmed notes and the new version.
    edited.IncomePerPerson = M("1999.995");
    edited.Notes = u"  po korekcie "_s;
    Fund.SaveStatement(edited, u"ewa"_s);
    EXPECT_EQ(edited.Version, 1);
    EXPECT_EQ(edited.IncomePerPerson, M("2000"));
    EXPECT_EQ(edited.Notes, u"po korekcie"_s);
    // stored still has version 0 while ewa's save raised the row to 1, so saving it would
    // overwrite her change. The message names the user who saved last.
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Fund.SaveStatement(stored, u"anna"_s); }),
              u"Oświadczenie zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."_s);
}

TEST_F(SocialFundGrantsTest, StatementsAreDeletedOneOrManyOfTheCompanyOnly)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 other = Db.AddCompany(u"Druga"_s, u"7740001454"_s);
    const qint32 foreign = AddPerson(u"Obcy"_s, u"Adam"_s, other);
    const TSocialIncomeStatement a = SavedStatement(anna, 2024), b = SavedStatement(anna, 2025), c = SavedStatement(anna, 2026);
    TSocialIncomeStatement theirs = NewSocialIncomeStatement(other, foreign, 2025);
    theirs.FiledOn = EncodeDate(2025, 1, 2);
    Fund.SaveStatement(theirs, u"anna"_s);

    // The other company's id in the middle is passed over without an error: three ids are given,
    // two rows go, and b after it is still deleted.
    EXPECT_EQ(Fund.DeleteStatements(Company, {a.Id, theirs.Id, b.Id}), 2);
    EXPECT_EQ(Scalar(u"SELECT GROUP_CONCAT(id) FROM (SELECT id FROM zfss_oswiadczenie ORDER BY id)"_s), u"%1,%2"_s.arg(c.Id).arg(theirs.Id));
    Fund.DeleteStatement(c.Id);
    Fund.DeleteStatement(c.Id); // already gone: nothing happens
    TSocialIncomeStatement found;
    EXPECT_FALSE(Fund.FindStatement(anna, 2026, found));
    EXPECT_EQ(found.Id, 0);

    // A user of this company alone changes nothing of the other's, given by id.
    Exec(u"INSERT INTO zfss_zapis (id_firma, rok, rodzaj, data_zapisu, kwota, opis, utworzyl, data_utworzenia) VALUES "
         "(%1, 2025, 1, '2025-01-02 00:00:00.000', 100, 'Odpis', 'anna', '2025-01-02 00:00:00.000')"_s.arg(other));
    const qint32 entry = Scalar(u"SELECT MAX(id) FROM zfss_zapis"_s).toInt();
    // The clerk has the rights to edit and delete but is limited to one company, so the refusals
    // below come from the company and not from a missing right.
    auto clerk = std::make_shared<TFixedSessionUser>(
        u"ola"_s, QStringList{u"EMPLOYMENT_CONTRACTS:edycja"_s, u"EMPLOYMENT_CONTRACTS:kasowanie"_s, u"PAYROLLS:kasowanie"_s});
    clerk->SetCompanies({Company});
    const TSessionUserScope scope(clerk);
    const QString refused = u"Brak dostępu do firmy zapisu - zapis funduszu i oświadczenia zmienia się tylko w firmie, w której pracujesz."_s;
    TSocialIncomeStatement edited = theirs;
    // Read back from the database first, so that the object has the current version and cannot be
    // refused as a conflict.
    Fund.FindStatement(foreign, 2025, edited);
    edited.Notes = u"zmiana"_s;
    const struct {
        const char* Case;
        std::function<void()> Write;
    } writes[] = {
        {"an update", [&] { Fund.SaveStatement(edited, u"ola"_s); }},
        {"a delete", [&] { Fund.DeleteStatement(theirs.Id); }},
        {"a delete of many", [&] { Fund.DeleteStatements(other, {theirs.Id}); }},
        {"a fund entry's delete", [&] { Fund.DeleteEntry(entry); }},
    };
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), refused) << w.Case;
    // Count and notes are joined in one text: "1" means one row without notes. Had the update gone
    // through, it would read "1zmiana".
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) || COALESCE(MAX(uwagi), '') FROM zfss_oswiadczenie WHERE id_firma = %1"_s.arg(other)), u"1"_s);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_zapis"_s), u"1"_s);
}

TEST_F(SocialFundGrantsTest, EmployeesOfAMonthAreThoseWithAContractInIt)
{
    // The contract ends on 1 February 2026; a single day within the month is enough to be listed.
    const qint32 ended = AddPerson(u"Koniec"_s, u"Ola"_s);
    const qint32 later = AddPerson(u"Później"_s, u"Piotr"_s);
    const qint32 inactive = AddPerson(u"Nieaktywna"_s, u"Iga"_s);
    AddPerson(u"Bez"_s, u"Umowy"_s);
    AddContract(ended, {u"UP/1/2026"_s, u"2025-06-01"_s, u"2026-02-01"_s});
    AddContract(later, {u"UP/2/2026"_s, u"2026-03-01"_s});
    AddContract(inactive, {u"UP/3/2026"_s, u"2026-01-01"_s});
    // The inactive flag does not matter here: the person has a contract in February and is still
    // expected.
    Exec(u"UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1"_s.arg(inactive));
    QList<qint32> february;
    for (const TContractPerson& p : Fund.Employees(Company, 2026, 2))
        february << p.Id;
    // Sorted by id because the test is about who is listed, not in what order. The persons were
    // added in the expected order, so their ids ascend.
    std::sort(february.begin(), february.end());
    EXPECT_EQ(february, (QList<qint32>{ended, inactive}));
}

TEST_F(SocialFundGrantsTest, TheSuggestedAmountFollowsTheThresholdsAndTheStatement)
{
    const qint32 person = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 without = AddPerson(u"Lis"_s, u"Jan"_s);
    // Each threshold is an income limit with its amount, and an empty limit means no upper bound.
    // Up to and including 2000 gives 500, and 2000.01 already gives 200.
    const TSocialBenefitType lowest = SavedType(u"Paczki"_s, {{M("2000"), M("500")}, {Currency(), M("200")}});
    TSocialBenefitType noRight = SavedType(u"Bony"_s, {{M("2000"), M("500")}, {Currency(), M("200")}});
    // Same thresholds, but without a statement this type gives nothing, while the first falls back
    // on its lowest amount, 200.
    noRight.NoStatement = TSocialNoStatementRule::snsNoRight;
    Fund.SaveBenefitType(noRight, u"anna"_s);
    TSocialIncomeStatement st = SavedStatement(person, 2026, "2000");
    struct Case {
        const char* Name;
        qint32 Type, Person;
        const char* Income;
        Currency Amount;
        QString Reason;
    } cases[] = {
        {"an income equal to the limit", lowest.Id, person, "2000", M("500"), u"dochód na osobę 2 000,00 zł - próg do 2 000,00 zł"_s},
        {"a grosz above the limit", lowest.Id, person, "2000.01", M("200"), u"dochód na osobę 2 000,01 zł - próg bez górnej granicy"_s},
        {"no statement: the lowest amount", lowest.Id, without, "0", M("200"), u"brak oświadczenia o dochodach - najniższa kwota z progów"_s},
        {"no statement: no right", noRight.Id, without, "0", Currency(),
         u"brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)"_s},
        {"no person is no statement", lowest.Id, 0, "0", M("200"), u"brak oświadczenia o dochodach - najniższa kwota z progów"_s},
        {"no type", 4711, person, "0", Currency(), u"wybierz rodzaj świadczenia"_s},
    };
    for (const Case& c : cases) {
        // One statement is saved again with the income of each row. The save also updates the
        // version in st, so the next one does not end in a conflict. The person without a
        // statement must stay without one, hence the condition.
        st.IncomePerPerson = M(c.Income);
        if (c.Person == person)
            Fund.SaveStatement(st, u"anna"_s);
        // Starts with an old text to show that the call replaces the reason and does not keep or
        // extend it.
        QString reason = u"stary powód"_s;
        EXPECT_EQ(Fund.SuggestedAmount(c.Type, c.Person, 2026, reason), c.Amount) << c.Name;
        EXPECT_EQ(reason, c.Reason) << c.Name;
    }
}

TEST_F(SocialFundGrantsTest, AGrantIsSettledOnADraftListOfAMonthWithAContract)
{
    // The fund exists for 2025 and 2026 alone, which leaves 2024 for the refusal of a year without
    // it.
    SavedYear(2025);
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 contract = AddContract(anna, {u"UP/1/2025"_s, u"2025-01-01"_s, u"2026-08-31"_s});
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    // The last argument 2 makes the list approved. Anna's item on it blocks a June grant even when
    // the grant names no list.
    const qint32 june = AddPayroll(u"LP/6/2025"_s, 2025, 6, u"2025-07-10"_s, 2);
    ItemOn(june, contract);
    const qint32 july = AddPayroll(u"LP/7/2025"_s, 2025, 7, u"2025-08-10"_s);
    // Anna has no item on this list. Naming it in a grant is refused all the same, because the
    // list itself is approved.
    const qint32 approvedList = AddPayroll(u"LP/8/2025"_s, 2025, 8, u"2025-09-10"_s, 2);

    const struct {
        const char* Name;
        TSocialBenefitGrant Grant;
        QString Message;
    } refused[] = {
        {"June with the person's June item approved", Grant(anna, type.Id, 2025, 6),
         u"Lista płac LP/6/2025 za czerwiec 2025 z pracownikiem jest zatwierdzona - wskaż listę roboczą albo cofnij zatwierdzenie."_s},
        {"bound to an approved list", Grant(anna, type.Id, 2025, 5, "300", approvedList),
         u"Lista płac LP/8/2025 jest zatwierdzona - świadczenie można rozliczyć na liście roboczej."_s},
        {"bound to a list that is not there", Grant(anna, type.Id, 2025, 5, "300", 4711), u"Nie znaleziono listy płac - wybierz listę jeszcze raz."_s},
        {"after the only contract ended", Grant(anna, type.Id, 2026, 9),
         u"Świadczenia z ZFŚS przyznaje się w programie pracownikom - osoba nie ma umowy o pracę w miesiącu listy płac (wrzesień 2026). "_s +
             PensionerBenefitNote()},
        {"a year without the fund", Grant(anna, type.Id, 2024, 9),
         u"Firma nie tworzy ZFŚS w 2024 r. - świadczenie z funduszu wymaga funduszu (zakładka „Fundusz”: zapisz fundusz na rok)."_s},
        {"a type that is not there", Grant(anna, 4711, 2025, 7), u"Nie znaleziono rodzaju świadczenia firmy."_s},
    };
    for (const auto& c : refused) {
        // SaveGrant takes an object it can change, so each row is saved from a copy.
        TSocialBenefitGrant g = c.Grant;
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveGrant(g, u"anna"_s); }), c.Message) << c.Name;
    }
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_swiadczenie"_s), u"0"_s);

    // Asks for March but names the July list: the list wins and the grant's month becomes 7. The
    // amount 300.005 is rounded up to 300.01.
    TSocialBenefitGrant bound = Grant(anna, type.Id, 2025, 3, "300.005", july);
    Fund.SaveGrant(bound, u" anna "_s);
    EXPECT_EQ(bound.PayYear, 2025);
    EXPECT_EQ(bound.PayMonth, 7) << "the month of the list chosen";
    EXPECT_EQ(bound.Amount, M("300.01"));
    EXPECT_EQ(bound.TypeName, u"Wczasy"_s);
    EXPECT_EQ(bound.PersonName, u"Nowak Anna"_s);
    EXPECT_EQ(bound.CreatedBy, u"anna"_s);
    EXPECT_EQ(bound.PayoutText(), u"do wypłaty - lista za lipiec 2025"_s);
    TSocialBenefitGrant none;
    EXPECT_FALSE(Fund.FindGrant(4711, none));
    Fund.DeleteGrant(4711); // nothing there: nothing happens
}

TEST_F(SocialFundGrantsTest, ThePaymentStateComesFromTheComponentsAndAnApprovedOneLocksTheGrant)
{
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    const qint32 annaContract = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    const qint32 janContract = AddContract(jan, {u"UP/2/2026"_s, u"2026-01-01"_s});
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    // A draft list with an item for both persons, so it can be seen whose item a save
    // recalculates.
    const qint32 march = AddPayroll(u"LP/3/2026"_s, 2026, 3, u"2026-04-10"_s);
    const qint32 annaItem = ItemOn(march, annaContract);
    const qint32 janItem = ItemOn(march, janContract);

    TSocialBenefitGrant g = Grant(anna, type.Id, 2026, 3, "500");
    Fund.SaveGrant(g, u"anna"_s);
    EXPECT_EQ(Gross(annaItem), u"5000"_s) << "the person's draft item is recalculated";
    EXPECT_EQ(Gross(janItem), u"0"_s);

    // Moved to another person: both are recalculated.
    Exec(u"UPDATE lista_plac_pozycja SET brutto = 0"_s);
    g.PersonId = jan;
    Fund.SaveGrant(g, u"anna"_s);
    EXPECT_EQ(Gross(annaItem) + u"/"_s + Gross(janItem), u"5000/5000"_s);
    EXPECT_EQ(g.Version, 1);

    // Split into an exempt and a taxed part on an approved list: the whole amount shows as paid.
    const qint32 april = AddPayroll(u"LP/4/2026"_s, 2026, 4, u"2026-05-10"_s);
    const qint32 aprilItem = ItemOn(april, janContract);
    // The list is approved after the item has been added, and 2 is the approved state. The
    // components then go in by SQL.
    Exec(u"UPDATE lista_plac SET stan = 2 WHERE id = %1"_s.arg(april));
    AddComponent(aprilItem, g.Id, "200");
    AddComponent(aprilItem, g.Id, "300");
    // The grant is for March, yet its components sit on the April list, and that list supplies the
    // number and the state. The paid amount is their sum, 200 + 300 = 500.
    const TSocialBenefitGrants grants = Fund.GetGrants(Company, 2026, jan);
    ASSERT_EQ(grants.size(), 1);
    EXPECT_EQ(grants[0].PaidAmount, M("500"));
    EXPECT_EQ(grants[0].PayrollNumber, u"LP/4/2026"_s);
    EXPECT_TRUE(grants[0].Approved);
    EXPECT_EQ(grants[0].PayoutText(), u"na liście LP/4/2026 (zatwierdzona)"_s);
    EXPECT_TRUE(Fund.GetGrants(Company, 2025, 0).isEmpty());

    const QString locked = u"Świadczenie z ZFŚS jest na zatwierdzonej liście płac LP/4/2026 - najpierw cofnij zatwierdzenie listy."_s;
    // Taken from the list just read, so the version is current and the lock is the reason for the
    // refusal.
    TSocialBenefitGrant edited = grants[0];
    edited.Amount = M("400");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveGrant(edited, u"anna"_s); }), locked);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.DeleteGrant(g.Id); }), locked);
    // The type is held by the grant that uses it; the message offers marking the type inactive as
    // the other way out.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.DeleteBenefitType(type.Id); }),
              u"Rodzaj świadczenia „Wczasy” ma przyznane świadczenia - usuń je albo oznacz rodzaj jako nieaktywny."_s);

    // State 1 is a draft again, which lifts the lock and lets the delete through. The gross is
    // cleared next so that the recalculation after the delete can be seen.
    Exec(u"UPDATE lista_plac SET stan = 1 WHERE id = %1"_s.arg(april));
    Exec(u"UPDATE lista_plac_pozycja SET brutto = 0"_s);
    Fund.DeleteGrant(g.Id);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_swiadczenie"_s), u"0"_s);
    EXPECT_EQ(Gross(janItem), u"5000"_s) << "the person is recalculated after the delete";
}

TEST_F(SocialFundGrantsTest, AGroupIsGrantedAllOrNothing)
{
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    const qint32 piotr = AddPerson(u"Wójcik"_s, u"Piotr"_s);
    // Piotr is left out on purpose: he is the one who makes the second group fail. The person's id
    // in the number keeps the contract numbers distinct.
    for (const qint32 p : {anna, jan})
        AddContract(p, {u"UP/%1/2026"_s.arg(p), u"2026-01-01"_s});
    TSocialBenefitType type = SavedType(u"Bony"_s, {{M("2000"), M("500")}, {Currency(), M("200")}});
    type.NoStatement = TSocialNoStatementRule::snsNoRight;
    Fund.SaveBenefitType(type, u"anna"_s);
    // 1800 is within the limit of 2000, so Anna's suggested amount is 500. Jan has no statement
    // and, by this type's rule, no right.
    SavedStatement(anna, 2026, "1800");

    // A zero amount takes each person's suggestion; the person without a statement is passed over.
    QStringList skipped;
    // The person in the grant is 0 because the list of persons decides who gets one. The result
    // counts the grants made, here one of two, and skipped takes the name and the reason of the
    // other.
    EXPECT_EQ(Fund.GrantToGroup(Grant(0, type.Id, 2026, 3, "0"), {anna, jan}, u"anna"_s, skipped), 1);
    EXPECT_EQ(skipped, QStringList{u"Lis Jan - brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)"_s});
    const TSocialBenefitGrants saved = Fund.GetGrants(Company, 2026, 0);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].PersonId, anna);
    EXPECT_EQ(saved[0].Amount, M("500"));

    // The third person has no contract: nobody of the group keeps a grant.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.GrantToGroup(Grant(0, type.Id, 2026, 4, "150"), {anna, jan, piotr}, u"anna"_s, skipped); }),
              u"Świadczenia z ZFŚS przyznaje się w programie pracownikom - osoba nie ma umowy o pracę w miesiącu listy płac (kwiecień 2026). "_s +
                  PensionerBenefitNote());
    // The one row is Anna's March grant from the first group. Anna and Jan stand before Piotr in
    // the second group, and still nothing of theirs for April remains.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_swiadczenie"_s), u"1"_s);
}

TEST_F(SocialFundGrantsTest, StatementsAskTheContractsRightsAndGrantsThePayrolls)
{
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    TSocialIncomeStatement stored = SavedStatement(anna, 2025);
    TSocialBenefitGrant grant = Grant(anna, type.Id, 2026, 3);
    Fund.SaveGrant(grant, u"anna"_s);
    // Row count and sum of versions for both tables: an insert or a delete changes the count, and
    // an update raises the sum, so one comparison covers the three kinds of write.
    const auto rows = [&] {
        return Scalar(u"SELECT COUNT(*) || '/' || SUM(wersja) FROM zfss_oswiadczenie"_s) + Scalar(u"SELECT ' ' || COUNT(*) || '/' || SUM(wersja) FROM zfss_swiadczenie"_s);
    };
    const QString before = rows();

    // Valid in everything but the user's rights: 2026 has no statement yet, and the same object is
    // saved successfully at the end.
    TSocialIncomeStatement fresh = NewSocialIncomeStatement(Company, anna, 2026);
    fresh.FiledOn = EncodeDate(2026, 1, 5);
    TSocialIncomeStatement edited = stored;
    edited.FamilySize = 3;
    TSocialBenefitGrant freshGrant = Grant(anna, type.Id, 2026, 4);
    TSocialBenefitGrant editedGrant = grant;
    editedGrant.Amount = M("350");
    QStringList skipped;
    const struct {
        const char* Name;
        std::function<void()> Write;
        // Adding, editing and deleting are separate rights, and the refusal must name the one this
        // write needs.
        TUserPermission Right;
    } writes[] = {
        {"a new statement", [&] { Fund.SaveStatement(fresh, u"anna"_s); }, upAdd},
        {"a stored statement", [&] { Fund.SaveStatement(edited, u"anna"_s); }, upEdit},
        {"deleting a statement", [&] { Fund.DeleteStatement(stored.Id); }, upDelete},
        {"deleting statements", [&] { Fund.DeleteStatements(Company, {stored.Id}); }, upDelete},
        {"a new grant", [&] { Fund.SaveGrant(freshGrant, u"anna"_s); }, upAdd},
        {"a group grant", [&] { Fund.GrantToGroup(freshGrant, {anna}, u"anna"_s, skipped); }, upAdd},
        {"a stored grant", [&] { Fund.SaveGrant(editedGrant, u"anna"_s); }, upEdit},
        {"deleting a grant", [&] { Fund.DeleteGrant(grant.Id); }, upDelete},
    };
    // Viewing rights alone, for both areas: enough to sign in and read, so the writes are refused
    // for the missing right.
    SignInWith({u"PAYROLLS:podglad"_s, u"EMPLOYMENT_CONTRACTS:podglad"_s});
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Name;
    EXPECT_EQ(rows(), before);

    // The payrolls' rights do not cover the statements, nor the contracts' the grants.
    SignInWith({u"PAYROLLS:dodawanie"_s, u"PAYROLLS:edycja"_s, u"PAYROLLS:kasowanie"_s});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveStatement(fresh, u"anna"_s); }), NoPermissionMessage(upAdd));
    SignInWith({u"EMPLOYMENT_CONTRACTS:dodawanie"_s, u"EMPLOYMENT_CONTRACTS:edycja"_s});
    // The contracts' right to add is enough for the statement: a refusal would throw and fail the
    // test. The grant right after it is still refused for the same user.
    Fund.SaveStatement(fresh, u"anna"_s);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SaveGrant(freshGrant, u"anna"_s); }), NoPermissionMessage(upAdd));
}

} // namespace socialfundgrants
