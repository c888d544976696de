// The parental rights store: its step, the checks of a save in their order, the lists and their order,
// what a person's card may no longer lose, and the rights a write needs.

#include "payroll/hr/tests/ParentalTestSupport.h"

#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>
#include <tuple>

namespace {

// The cases save children, pregnancies, breastfeeding periods and consents through the store and
// compare the refusal, the stored rows or the lists that come back. Where the store would not let
// a value through, or has no function for it, the rows are written or altered by plain SQL, so
// that the tables' own checks and the reading of odd data can be seen separately. A save writes
// the id, the trimmed texts and the person's name back into the caller's record, which the later
// steps of a case build on. One case takes the tables away and creates them again, which needs the
// connection's table cache to be forgotten each time. The last case changes the signed-in user's
// rights, so its setup has to come before that.
class ParentalRightsRepositoryTest : public TParentalStoreTest {
protected:
    // Gives the engine's own text where there is one, because it names the violated constraint,
    // and otherwise the general message. An empty result means the statement went through and its
    // row is now in the table. Other kinds of exception are not caught.
    QString Refusal(const QString& ASql)
    {
        try {
            Exec(ASql);
        } catch (const EDatabaseError& e) {
            return e.EngineText().isEmpty() ? e.Message() : e.EngineText();
        }
        return {};
    }
    // A table name cannot be bound as a parameter, so it is put into the text of the query; the
    // callers pass literals.
    QString Rows(const char* ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(ATable))); }
    // Joins the counts of children, pregnancies, breastfeeding periods and consents without
    // separators: "0312" is none, three, one and two. The digits can be told apart as long as each
    // table holds fewer than ten rows.
    QString AllRows()
    {
        return Rows("pracownik_dziecko") + Rows("pracownik_ciaza") + Rows("pracownik_karmienie") + Rows("pracownik_zgoda");
    }
};

TEST_F(ParentalRightsRepositoryTest, TheStepIsRecordedOnceAndItsTablesCheckWhatTheyHold)
{
    // The schema already exists at this point. Running it again must add no second version row,
    // which the leading 1 of the next check shows.
    Repo.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) || ':' || MAX(opis) FROM wersja_bazy WHERE modul = 'Place' AND wersja = 28")),
              QStringLiteral("1:Pelvan i płace: uprawnienia rodzicielskie (dzieci, ciąża, karmienie piersią, zgody pracowników)"));
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // Goes past the store, whose own check would refuse a wrong number first, so the answer comes
    // from the table's constraint. The third place takes the number of children: 11 breaks the
    // rule and 10 is the highest value accepted.
    const QString insert = QStringLiteral("INSERT INTO pracownik_karmienie (id_firma, id_umowa_wykonawca, data_od, liczba_dzieci) "
                                          "VALUES (%1, %2, '2025-03-01 00:00:00.000', %3)");
    EXPECT_TRUE(Refusal(insert.arg(Company).arg(person).arg(11)).contains(QStringLiteral("ck_pracownik_karmienie_dzieci")));
    EXPECT_EQ(Refusal(insert.arg(Company).arg(person).arg(10)), QString());
    // The table limits the code of the kind as well, but more widely than the kinds the store
    // knows: 21 is refused here, while later cases can insert a 7.
    EXPECT_TRUE(Refusal(QStringLiteral("INSERT INTO pracownik_zgoda (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES "
                                       "(%1, %2, 21, '2025-03-01 00:00:00.000')")
                            .arg(Company)
                            .arg(person))
                    .contains(QStringLiteral("ck_pracownik_zgoda_rodzaj")));
    // The underscore is escaped because LIKE would otherwise take it for any character. Sorting by
    // rowid gives the order of creation, so the indexes are compared together with their order.
    // One table with the same prefix is left out.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(sql, '; ') FROM (SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name "
                                    "LIKE 'pracownik\\_%' ESCAPE '\\' AND tbl_name <> 'pracownik_dane_poczatkowe' ORDER BY rowid)")),
              QStringLiteral("CREATE INDEX ix_pracownik_dziecko_osoba ON pracownik_dziecko (id_umowa_wykonawca); "
                             "CREATE INDEX ix_pracownik_ciaza_osoba ON pracownik_ciaza (id_umowa_wykonawca); "
                             "CREATE INDEX ix_pracownik_karmienie_osoba ON pracownik_karmienie (id_umowa_wykonawca); "
                             "CREATE INDEX ix_pracownik_zgoda_osoba ON pracownik_zgoda (id_umowa_wykonawca)"));
    // Fixes the names of the columns and also their order.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(name, ',') FROM pragma_table_info('pracownik_karmienie')")),
              QStringLiteral("id,id_firma,id_umowa_wykonawca,data_od,data_do,liczba_dzieci,data_oswiadczenia,przerwy_laczne,uwagi,utworzyl,"
                             "data_utworzenia,zmienil,data_modyfikacji"));
}

TEST_F(ParentalRightsRepositoryTest, BeforeTheStepEverythingReadsEmptyAndAnOlderRecordedDayGetsNoBreaks)
{
    const qint32 person = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    AddContract(person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // A database whose payroll module stood before the step: its tables and column are not there.
    for (const char* table : {"pracownik_dziecko", "pracownik_ciaza", "pracownik_karmienie", "pracownik_zgoda"})
        Exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // The recorded days themselves stay; just the column for the breaks goes, as the table is
    // older than the step.
    Exec(QStringLiteral("ALTER TABLE ewidencja_dzien DROP COLUMN przerwy_karmienie"));
    // What is known about the tables is cached for the connection. Without this call the store
    // could go on believing that the dropped tables are there and its queries would fail.
    TDbTableCache::Forget(Db.Connection());
    TWorkRecordDay day;
    day.CompanyId = Company;
    day.PersonId = person;
    day.Date = Day(3, 3);
    day.StartMinute = 480;
    day.Minutes = 480;
    // A working day must still be saved while the breaks column does not exist. This row is also
    // the older day that later receives the column.
    Repo.SaveWorkRecord(day, QStringLiteral("anna"));

    // Person 0 asks for the whole company. Each list has to come back empty, without a database
    // error.
    const TParentalData data = Store.GetData(Company, 0);
    EXPECT_TRUE(data.Children.isEmpty() && data.Pregnancies.isEmpty() && data.Breastfeedings.isEmpty() && data.Consents.isEmpty());
    TEmployeeChild child;
    EXPECT_FALSE(Store.FindChild(1, child));
    EXPECT_EQ(Store.Employees(Company).size(), 1) << "the contract's person";
    EXPECT_EQ(TParentalRightsRepository::PersonUsage(Db.Connection(), person), QString());
    EXPECT_EQ(Store.RecordBreaks(person, Day(3, 3)), 0);
    // An empty function, not one that answers 0, so the card has nothing to ask.
    EXPECT_FALSE(ParentalBreastfeedingProvider(Repo, person, Day(3, 1), Day(3, 31)));
    TPayrollItem item;
    item.Year = 2025;
    item.Month = 3;
    // Two hours of overtime would be worth a warning for a pregnant employee. With no pregnancy
    // table to read, the answer is empty and the payroll can go on.
    item.Overtime50 = Currency::FromInt(2);
    EXPECT_TRUE(ParentalItemWarnings(Repo, item, Contract(Scalar(QStringLiteral("SELECT id FROM umowa_o_prace")).toInt())).isEmpty());

    // Adds the tables and the column to a database that already holds data. The cache is forgotten
    // once more, or the new tables would still count as absent.
    CreateParentalRightsSchema(Db.Connection());
    TDbTableCache::Forget(Db.Connection());
    // The row saved before the column existed gets 0 and not null, so an older day reads like one
    // without breaks.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT przerwy_karmienie FROM ewidencja_dzien")), QStringLiteral("0"));
    EXPECT_EQ(Store.RecordBreaks(person, Day(3, 3)), 0);
}

TEST_F(ParentalRightsRepositoryTest, ASaveChecksThePersonFirstThenTheRecordThenTheOverlaps)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 jan = AddMan(QStringLiteral("Lis"), QStringLiteral("Jan"));
    // A second company in the same database; its person exists, which shows that the check looks
    // at the company and not merely at the id.
    const qint32 elsewhere = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    const qint32 other = AddWoman(QStringLiteral("Obca"), QStringLiteral("Ewa"), elsewhere);
    const qint32 noPesel = AddPerson(QStringLiteral("Bez"), QStringLiteral("Peselu"));
    // Cleared straight in the table. An empty PESEL says nothing about the person's sex, so it
    // must not block a pregnancy.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET pesel = '' WHERE id = %1").arg(noPesel));
    // An empty Expected means that the save has to succeed. Each case builds its own record inside
    // the lambda, because a save needs a record it can write to.
    const struct {
        const char* Case;
        std::function<void()> Save;
        QString Expected;
    } cases[] = {
        {"a child of another company's person", [&] {
             TEmployeeChild c = Child(other, QStringLiteral("Ola"), Day(5, 1, 2020));
             Store.SaveChild(c, QStringLiteral("anna"));
         }, QStringLiteral("Wybierz pracownika firmy.")},
        {"a record without person, before its own validation", [&] {
             // This record breaks several rules at once: no person, no name and no birth date. The
             // message about the person shows which check runs first.
             TEmployeeChild c = Child(0, QString(), 0);
             Store.SaveChild(c, QStringLiteral("anna"));
         }, QStringLiteral("Wybierz pracownika firmy.")},
        {"a consent without person", [&] {
             TParentalConsent c = Consent(0, TParentalConsentKind::cnkOvertime, Day(3, 1));
             Store.SaveConsent(c, QStringLiteral("anna"));
         }, QStringLiteral("Wybierz pracownika firmy.")},
        {"a man's pregnancy", [&] {
             TPregnancyPeriod p = Pregnancy(jan, Day(3, 1));
             Store.SavePregnancy(p, QStringLiteral("anna"));
         }, QStringLiteral("Ciążę można wpisać tylko pracownicy - PESEL osoby Jan Lis wskazuje mężczyznę.")},
        {"a man's breastfeeding", [&] {
             TBreastfeedingPeriod p = Breastfeeding(jan, Day(3, 1));
             Store.SaveBreastfeeding(p, QStringLiteral("anna"));
         }, QStringLiteral("Karmienie piersią można wpisać tylko pracownicy - PESEL osoby Jan Lis wskazuje mężczyznę.")},
        {"a pregnancy on a card without PESEL", [&] {
             // The one case in the table that stores a row, which the count after the loop relies
             // on.
             TPregnancyPeriod p = Pregnancy(noPesel, Day(3, 1));
             Store.SavePregnancy(p, QStringLiteral("anna"));
         }, QString()},
        {"a child without a name", [&] {
             // A name of blanks counts as empty, as it is trimmed before it is checked.
             TEmployeeChild c = Child(anna, QStringLiteral("  "), Day(5, 1, 2020));
             Store.SaveChild(c, QStringLiteral("anna"));
         }, QStringLiteral("Podaj imię dziecka.")},
        {"eleven children breastfed", [&] {
             TBreastfeedingPeriod p = Breastfeeding(anna, Day(3, 1), 0, 11);
             Store.SaveBreastfeeding(p, QStringLiteral("anna"));
         }, QStringLiteral("Liczba karmionych dzieci: od 1 do 10.")},
        {"an edited child that is gone", [&] {
             TEmployeeChild c = Child(anna, QStringLiteral("Ola"), Day(5, 1, 2020));
             // An id other than 0 makes the save an update. No row has the id 999, so the store
             // reports it and does not insert the child as a new one.
             c.Id = 999;
             Store.SaveChild(c, QStringLiteral("anna"));
         }, QStringLiteral("Nie znaleziono dziecka - mogło zostać usunięte.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EPayrollError>(c.Save), c.Expected) << c.Case;
    EXPECT_EQ(Rows("pracownik_ciaza"), QStringLiteral("1")) << "only the card without PESEL";

    // Days are inclusive and an open end overlaps every later period.
    TPregnancyPeriod march = Pregnancy(anna, Day(3, 1), Day(3, 31));
    // The blanks around the notes and around the user name below must be gone afterwards, both in
    // the caller's record and in what is stored.
    march.Notes = QStringLiteral("  zaświadczenie  ");
    Store.SavePregnancy(march, QStringLiteral(" kadrowa "));
    EXPECT_GT(march.Id, 0);
    EXPECT_EQ(march.Notes, QStringLiteral("zaświadczenie"));
    EXPECT_EQ(march.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(march.CreatedBy, QStringLiteral("kadrowa"));
    // Starts the day after the first period ends. The two touch but share no day, so both are
    // accepted.
    TPregnancyPeriod open = Pregnancy(anna, Day(4, 1));
    Store.SavePregnancy(open, QStringLiteral("anna"));
    // Moving the end by one day makes 1 April belong to both periods, which is already an overlap.
    // The refused value stays in the caller's record until it is set again below.
    march.DateTo = Day(4, 1);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SavePregnancy(march, QStringLiteral("anna")); }),
              QStringLiteral("Okres ciąży nachodzi na zapisany okres od 01.04.2025 - popraw daty albo uzupełnij koniec poprzedniego okresu."));
    // September comes months after the start of the open period, but that one has no end and so
    // reaches it.
    TPregnancyPeriod later = Pregnancy(anna, Day(9, 1), Day(9, 30));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SavePregnancy(later, QStringLiteral("anna")); }),
              QStringLiteral("Okres ciąży nachodzi na zapisany okres od 01.04.2025 - popraw daty albo uzupełnij koniec poprzedniego okresu."));
    // Compared with the others only; a breastfeeding period and consents may lie over anything.
    march.DateTo = Day(3, 20);
    // The new dates lie inside the row's own stored period of 1 to 31 March. If the row were
    // compared with itself, no stored period could ever be edited.
    Store.SavePregnancy(march, QStringLiteral("anna"));
    TBreastfeedingPeriod feeding = Breastfeeding(anna, Day(3, 1));
    Store.SaveBreastfeeding(feeding, QStringLiteral("anna"));
    // The same kind of consent with the same start is saved twice, and both rows are kept.
    for (int i = 0; i < 2; ++i) {
        TParentalConsent same = Consent(anna, TParentalConsentKind::cnkNightWork, Day(3, 1));
        Store.SaveConsent(same, QStringLiteral("anna"));
    }
    // 20 March comes from the accepted edit; the refused end of 1 April left no trace in the
    // table.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT substr(data_do, 1, 10) FROM pracownik_ciaza WHERE id = %1").arg(march.Id)), QStringLiteral("2025-03-20"));
    // No child, three pregnancies (the card without PESEL, March and the open one), one
    // breastfeeding period and two consents.
    EXPECT_EQ(AllRows(), QStringLiteral("0312"));
    // Moving a record to another company is telling of a stale copy.
    march.CompanyId = elsewhere;
    // The person still belongs to the first company, so the pair no longer matches and the first
    // check refuses the save.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Store.SavePregnancy(march, QStringLiteral("anna")); }), QStringLiteral("Wybierz pracownika firmy."));
}

TEST_F(ParentalRightsRepositoryTest, ListsGoByNameThenByTheirDatesAndAnUnknownConsentIsInNone)
{
    const qint32 zofia = AddWoman(QStringLiteral("Żak"), QStringLiteral("Zofia"));
    // A small initial letter on purpose: comparing by character codes would put this name after
    // "Bąk", while the lists are expected to begin with it.
    const qint32 anna = AddWoman(QStringLiteral("adamska"), QStringLiteral("Anna"));
    const qint32 lech = AddMan(QStringLiteral("Łęcki"), QStringLiteral("Lech"));
    const qint32 inactive = AddMan(QStringLiteral("Bąk"), QStringLiteral("Jan"));
    // Being inactive must not hide a person who has records: this card has a consent and no
    // contract.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1").arg(inactive));
    const qint32 elsewhere = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    const qint32 stranger = AddMan(QStringLiteral("Obcy"), QStringLiteral("Piotr"), elsewhere);
    // Has a contract, but in the other company, and must not appear among the first company's
    // employees.
    AddContract(stranger, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")}, elsewhere);
    AddContract(lech, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01")});
    AddPerson(QStringLiteral("Nikt"), QStringLiteral("Nic")); // neither contract nor records

    // Ola is saved before the older Ela, so a list in the order of saving would differ from the
    // expected one, which goes by birth date within a person.
    for (const auto& [person, name, birth] : {std::tuple{zofia, "Ola", Day(5, 1, 2021)}, std::tuple{zofia, "Ela", Day(5, 1, 2019)},
                                               std::tuple{anna, "Jaś", Day(1, 1, 2024)}}) {
        TEmployeeChild c = Child(person, QString::fromUtf8(name), birth);
        Store.SaveChild(c, QStringLiteral("anna"));
    }
    // The periods run from 1 to 31 January and from 1 June to 1 July, so they do not overlap. They
    // are saved earliest first, while the list is expected the other way round.
    for (const TDateTime from : {Day(1, 1), Day(6, 1)}) {
        TBreastfeedingPeriod p = Breastfeeding(zofia, from, from + 30);
        Store.SaveBreastfeeding(p, QStringLiteral("anna"));
    }
    TParentalConsent c = Consent(inactive, TParentalConsentKind::cnkBusinessTrip, Day(2, 1));
    Store.SaveConsent(c, QStringLiteral("anna"));
    // The table accepts the code 7, but it is not a kind the store reads. Such a row can only be
    // made by SQL.
    Exec(QStringLiteral("INSERT INTO pracownik_zgoda (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (%1, %2, 7, '2025-01-01 00:00:00.000')")
             .arg(Company)
             .arg(anna));
    // The row inserted last has the highest id, so this is the unknown consent.
    const qint32 unknown = Scalar(QStringLiteral("SELECT MAX(id) FROM pracownik_zgoda")).toInt();

    QStringList children;
    for (const TEmployeeChild& x : Store.GetChildren(Company, 0))
        children << x.PersonName + u'/' + x.FirstName;
    EXPECT_EQ(children, QStringList({QStringLiteral("adamska Anna/Jaś"), QStringLiteral("Żak Zofia/Ela"), QStringLiteral("Żak Zofia/Ola")}));
    const TBreastfeedingPeriods feeding = Store.GetBreastfeedings(Company, zofia);
    ASSERT_EQ(feeding.size(), 2);
    EXPECT_EQ(feeding[0].DateFrom, Day(6, 1)) << "the latest first";
    EXPECT_EQ(Store.GetChildren(Company, anna).size(), 1);
    // The filter goes by company: the other one has a person and a contract but no children.
    EXPECT_TRUE(Store.GetChildren(elsewhere, 0).isEmpty());

    // Two rows are in the table and one is listed, since the row with the unknown code is skipped.
    const TParentalConsents consents = Store.GetConsents(Company, 0);
    ASSERT_EQ(consents.size(), 1);
    EXPECT_EQ(consents[0].PersonId, inactive);
    TParentalConsent found;
    // Looking it up by id fails as well and leaves the record without an id, so a caller cannot
    // mistake it for a consent that was found.
    EXPECT_FALSE(Store.FindConsent(unknown, found));
    EXPECT_EQ(found.Id, 0);
    EXPECT_TRUE(Store.FindConsent(consents[0].Id, found));
    EXPECT_EQ(found.PersonName, QStringLiteral("Bąk Jan"));
    // The usage looks at whether rows exist and not at their kind. Otherwise a card could be
    // deleted while a row that no list shows still refers to it.
    EXPECT_EQ(TParentalRightsRepository::PersonUsage(Db.Connection(), anna), QStringLiteral("dane uprawnień rodzicielskich (dzieci, zgody)"))
        << "the unknown code still counts";
    EXPECT_EQ(TParentalRightsRepository::PersonUsage(Db.Connection(), zofia),
              QStringLiteral("dane uprawnień rodzicielskich (dzieci, karmienie piersią)"));
    // A contract is not a parental record, so it adds nothing to this text.
    EXPECT_EQ(TParentalRightsRepository::PersonUsage(Db.Connection(), lech), QString());

    // A person gets in through a contract or through any parental record: Lech has only a
    // contract, the other three only records. The person with neither stays out.
    QStringList employees;
    for (const TContractPerson& p : Store.Employees(Company))
        employees << p.LastFirstName();
    EXPECT_EQ(employees, QStringList({QStringLiteral("adamska Anna"), QStringLiteral("Bąk Jan"), QStringLiteral("Łęcki Lech"),
                                      QStringLiteral("Żak Zofia")}));
}

TEST_F(ParentalRightsRepositoryTest, ACardWithParentalRecordsCannotBeDeletedWhileTheModuleIsRegistered)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    TEmployeeChild c = Child(anna, QStringLiteral("Ola"), Day(5, 1, 2020));
    Store.SaveChild(c, QStringLiteral("anna"));
    // A consent that no list shows; it has to keep the card from being deleted just like the
    // child.
    Exec(QStringLiteral("INSERT INTO pracownik_zgoda (id_firma, id_umowa_wykonawca, rodzaj, data_od) VALUES (%1, %2, 7, '2025-01-01 00:00:00.000')")
             .arg(Company)
             .arg(anna));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Repo.Persons().DeletePerson(anna); }),
              QStringLiteral("Osoba Anna Nowak ma dane uprawnień rodzicielskich (dzieci, zgody) - nie można jej usunąć (można ją wyłączyć)."));
    TContractPerson person;
    // The refusal came before anything was removed, so the card is still found.
    EXPECT_TRUE(Repo.Persons().FindPerson(anna, person));

    // Deleting is silent for what is not there, and the card goes once nothing is left.
    Store.DeleteChild(c.Id);
    // The second call finds no row and must pass without an error, as must the consent id below
    // that never existed.
    Store.DeleteChild(c.Id);
    Store.DeleteConsent(12345);
    EXPECT_EQ(Rows("pracownik_dziecko"), QStringLiteral("0"));
    // The text is put together from what is left, so the children are no longer named.
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Repo.Persons().DeletePerson(anna); }),
              QStringLiteral("Osoba Anna Nowak ma dane uprawnień rodzicielskich (zgody) - nie można jej usunąć (można ją wyłączyć)."));
    // Removes the row by SQL, after which nothing refers to the card and the deletion goes
    // through.
    Exec(QStringLiteral("DELETE FROM pracownik_zgoda"));
    Repo.Persons().DeletePerson(anna);
    EXPECT_FALSE(Repo.Persons().FindPerson(anna, person));
}

TEST_F(ParentalRightsRepositoryTest, ASaveJoinsTheCallersTransactionAndCommitsNothingOfItsOwn)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // The transaction belongs to the caller, who may have more to write in it. The save has to
    // take part in it and leave its end to the caller.
    Db.Connection().StartTransaction();
    TEmployeeChild c = Child(anna, QStringLiteral("Ola"), Day(5, 1, 2020));
    Store.SaveChild(c, QStringLiteral("anna"));
    // Shows that the save did not end the transaction. The child is already visible to reads on
    // the same connection.
    EXPECT_TRUE(Db.Connection().InTransaction());
    EXPECT_EQ(Store.GetChildren(Company, anna).size(), 1);
    Db.Connection().Rollback();
    // The rollback takes the child away again. A commit inside the save would have left one row
    // here.
    EXPECT_EQ(Rows("pracownik_dziecko"), QStringLiteral("0"));
}

TEST_F(ParentalRightsRepositoryTest, WritesNeedTheirRightOnEmploymentContracts)
{
    const qint32 anna = AddWoman(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    AddContract(anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    // Saved while the rights still allow it, so that there is a stored id to edit and to delete.
    TParentalConsent stored = Consent(anna, TParentalConsentKind::cnkOvertime, Day(3, 1));
    Store.SaveConsent(stored, QStringLiteral("anna"));
    TWorkRecordDay day;
    day.CompanyId = Company;
    day.PersonId = anna;
    day.Date = Day(3, 3);
    day.Minutes = 480;
    Repo.SaveWorkRecord(day, QStringLiteral("anna"));
    // Four counts and the day's breaks in one string, here "00010": one consent and nothing else.
    // Any write that slipped through would change it, except an edit that alters neither a count
    // nor the breaks.
    const QString before = AllRows() + Scalar(QStringLiteral("SELECT przerwy_karmienie FROM ewidencja_dzien"));

    // Leaves the user with the right to view and with none of the three that writing needs.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    const struct {
        const char* Case;
        std::function<void()> Write;
        TUserPermission Right;
    } writes[] = {
        {"a new child", [&] {
             // An id of 0 makes this a new record, so the right to add is asked for. The consent
             // below keeps its stored id, so saving it needs the right to edit although nothing in
             // it changes.
             TEmployeeChild c = Child(anna, QStringLiteral("Ola"), Day(5, 1, 2020));
             Store.SaveChild(c, QStringLiteral("anna"));
         }, upAdd},
        {"a stored consent", [&] {
             TParentalConsent c = stored;
             Store.SaveConsent(c, QStringLiteral("anna"));
         }, upEdit},
        {"a deleted consent", [&] { Store.DeleteConsent(stored.Id); }, upDelete},
        {"a deletion of nothing", [&] { Store.DeleteChild(999); }, upDelete},
        {"a recorded day's breaks", [&] { Store.SaveRecordBreaks(anna, Day(3, 3), 30); }, upEdit},
        {"a recorded day", [&] {
             // A recorded day asks for the right to edit, not the one to add. A copy is passed so
             // that the shared record stays as it was.
             TWorkRecordDay r = day;
             Store.SaveWorkRecord(r, QStringLiteral("anna"));
         }, upEdit},
    };
    // Deleting child 999 would be silent with the proper right. Being refused here shows that the
    // right is checked before the row is looked for.
    for (const auto& w : writes)
        EXPECT_EQ(MessageOf<EPayrollError>(w.Write), NoPermissionMessage(w.Right)) << w.Case;
    EXPECT_EQ(AllRows() + Scalar(QStringLiteral("SELECT przerwy_karmienie FROM ewidencja_dzien")), before);
    // Reads stay open to whoever reads on their own authority.
    EXPECT_EQ(Store.GetConsents(Company, anna).size(), 1);

    // The right to delete is enough by itself for this call; neither viewing nor editing is
    // granted along with it.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:kasowanie")});
    Store.DeleteConsent(stored.Id);
    EXPECT_EQ(Rows("pracownik_zgoda"), QStringLiteral("0"));
}

} // namespace
