/*
 * Checks how the contract tables are created, what their constraints refuse, which databases the
 * repository accepts, and how it joins the answers of checks registered from outside. The schema
 * tests register the migrations first and then call CreateSchema, which may be called again
 * without effect. The usage and ledger lock checks sit in static registries shared by all
 * repositories, so a test registers them through scoped objects that remove them at its end; one
 * left behind would change the results of later tests. The last test runs the schema, the person
 * list and the payer settings against SQL Server.
 */
#include "payroll/contracts/tests/CivilContractTestSupport.h"

#include "db/testing/SqlServerTest.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "platform/data/DbConnection.h"
#include "platform/testing/TempDir.h"

#include <utility>
#include <vector>

namespace {

// The option that lets SQLite create a missing file has to be set before Open. The caller owns the
// connection and must let go of it before the folder of the file is removed.
std::unique_ptr<TDbConnection> OpenFreshSQLite(const QString& AFile)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(AFile);
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}

QStringList ColumnsOf(TDbConnection& C, const QString& ATable)
{
    QStringList names;
    TDbQuery q(C, QStringLiteral("PRAGMA table_info(") + ATable + u')');
    for (q.Open(); !q.Eof(); q.Next())
        names << q.FieldByName(QStringLiteral("name")).AsString();
    return names;
}

// Gives the recorded migration steps of this module as texts such as "1: description", sorted by
// number; steps of other modules in the same table are left out.
QStringList Steps(TDbConnection& C)
{
    QStringList steps;
    TDbQuery q(C, QStringLiteral("SELECT wersja, opis FROM wersja_bazy WHERE modul = 'Umowy' ORDER BY wersja"));
    for (q.Open(); !q.Eof(); q.Next())
        steps << QString::number(q.Fields(0).AsInteger()) + QStringLiteral(": ") + q.Fields(1).AsString();
    return steps;
}

// A check registered for one test and removed at its end.
class TScopedUsageCheck {
public:
    // AName is empty after the move, so the registration has to use FName.
    TScopedUsageCheck(QString AName, TContractPersonUsageCheck ACheck) : FName(std::move(AName))
    {
        TCivilContractRepository::RegisterPersonUsageCheck(FName, std::move(ACheck));
    }
    // Removing a name that is no longer registered changes nothing, so a test may unregister the
    // check earlier by itself.
    ~TScopedUsageCheck() { TCivilContractRepository::UnregisterPersonUsageCheck(FName); }

private:
    // Kept because the registry finds its entries by name.
    QString FName;
};

// The same guard for the registry of ledger lock checks, which is separate from the one for person
// usage, so equal names in the two do not meet.
class TScopedLockCheck {
public:
    TScopedLockCheck(QString AName, TContractBillLedgerLockCheck ACheck) : FName(std::move(AName))
    {
        TCivilContractRepository::RegisterBillLedgerLockCheck(FName, std::move(ACheck));
    }
    ~TScopedLockCheck() { TCivilContractRepository::UnregisterBillLedgerLockCheck(FName); }

private:
    QString FName;
};

// Lists the names in the registry's own order, so a test can see whether an entry was replaced in
// place or added at the end.
QStringList UsageNames()
{
    QStringList names;
    for (const auto& item : TCivilContractRepository::PersonUsageChecks())
        names << item.Name;
    return names;
}

} // namespace

TEST(CivilContractSchema, OneCreateSchemaBuildsEveryStepAndTheTablesInTheirColumnOrder)
{
    // CreateSchema can only run steps that are already registered, so this comes first.
    RegisterCivilContractMigrations();
    // Declared before the connection and so destroyed after it: the database file is closed by the
    // time its folder goes away.
    TTempDir dir;
    auto c = OpenFreshSQLite(dir.FilePath(QStringLiteral("umowy.db")));
    TCivilContractRepository store(c.get());
    store.CreateSchema();

    const QStringList steps = Steps(*c);
    ASSERT_EQ(steps.size(), 8) << steps.join(u'\n').toStdString();
    EXPECT_EQ(steps.first(), QStringLiteral("1: Umowy zlecenia i o dzieło: wykonawcy, oświadczenia, umowy, rachunki"));
    EXPECT_EQ(steps.last(), QStringLiteral("8: Ustawienia płatnika firmy: dokument tożsamości właściciela (pliki KEDU)"));

    // The joined names are compared as one text, so a missing, extra or moved column fails. A
    // migration that adds a column needs its name in this list, and a new step also changes the
    // count and the last step checked above.
    const std::vector<std::pair<QString, QString>> tables{
        {QStringLiteral("umowa_wykonawca"),
         QStringLiteral("id id_firma imie drugie_imie nazwisko pesel nip data_urodzenia kod_kraju wojewodztwo powiat gmina ulica "
                        "nr_domu nr_lokalu miejscowosc kod_pocztowy poczta kod_urzedu oddzial_nfz rachunek email telefon uwagi "
                        "aktywny utworzyl data_utworzenia zmienil data_modyfikacji wersja nazwisko_rodowe obywatelstwo "
                        "zameldowanie_kod_pocztowy zameldowanie_miejscowosc zameldowanie_gmina zameldowanie_ulica "
                        "zameldowanie_nr_domu zameldowanie_nr_lokalu")},
        {QStringLiteral("umowa_oswiadczenie"),
         QStringLiteral("id id_umowa_wykonawca obowiazuje_od uczen_student umowa_o_prace inne_zlecenie dzialalnosc "
                        "prawo_do_emerytury niepelnosprawnosc dobrowolne_chorobowe dobrowolne_spoleczne pit2 bez_ulgi_dla_mlodych "
                        "ulga uwagi utworzyl data_utworzenia")},
        {QStringLiteral("umowa"),
         QStringLiteral("id id_firma id_umowa_wykonawca rodzaj numer data_zawarcia data_rozpoczecia data_zakonczenia przedmiot "
                        "sposob_wynagrodzenia kwota stawka_godzinowa prawa_autorskie w_siedzibie stan zus_zgloszenie "
                        "zus_wyrejestrowanie rud_zgloszenie uwagi utworzyl data_utworzenia zmienil data_modyfikacji wersja "
                        "kod_zawodu ochrona_egzekucja")},
        {QStringLiteral("umowa_rachunek"),
         QStringLiteral("id id_firma id_umowa id_umowa_wykonawca numer data_wystawienia data_wyplaty okres_od okres_do godziny "
                        "brutto tytul_ubezpieczenia kod_tytulu podstawa_emerytalna podstawa_spoleczna podstawa_zdrowotna "
                        "emerytalna_ubezpieczony emerytalna_platnik rentowa_ubezpieczony rentowa_platnik chorobowa wypadkowa fp "
                        "fgsp zdrowotna opodatkowanie przychod_zwolniony ulga skladki_odliczone koszty koszty_autorskie "
                        "podstawa_podatku pit2 podatek do_wyplaty stan uwagi utworzyl data_utworzenia zmienil data_modyfikacji "
                        "wersja ppk_podstawa ppk_uczestnik ppk_uczestnik_dodatkowa ppk_podmiot ppk_podmiot_dodatkowa "
                        "ppk_przychod potracenia")},
        {QStringLiteral("umowa_rachunek_potracenie"), QStringLiteral("id id_umowa_rachunek id_potracenie rodzaj kwota opis")},
        {QStringLiteral("umowa_platnik"),
         QStringLiteral("id id_firma kod_urzedu pesel_wlasciciela dzien_wyplaty wyplata_nastepny_miesiac zmienil "
                        "data_modyfikacji wersja rachunek_zus zasilki rodzaj_dokumentu_wlasciciela numer_dokumentu_wlasciciela")}};
    for (const auto& [table, columns] : tables)
        EXPECT_EQ(ColumnsOf(*c, table).join(u' '), columns) << table.toStdString();

    // SQLite keeps the text of CREATE TABLE in sqlite_master, which shows the types and defaults
    // that the migration produced for this database.
    TDbQuery types(*c, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'umowa_platnik'"));
    types.Open();
    const QString ddl = types.Fields(0).AsString();
    // The comma after a part marks the end of the column's definition. "kod_urzedu VARCHAR(4), "
    // thus also proves that the column has neither a default nor NOT NULL.
    for (const char* part : {"id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", "kod_urzedu VARCHAR(4), ", "data_modyfikacji TIMESTAMP, ",
                             "dzien_wyplaty SMALLINT DEFAULT 0 NOT NULL, ", "wersja INTEGER DEFAULT 0 NOT NULL, "})
        EXPECT_TRUE(ddl.contains(QString::fromLatin1(part))) << part << " in " << ddl.toStdString();

    // Every step ran once: a second run would fail on its first CREATE TABLE.
    store.CreateSchema();
    EXPECT_EQ(Steps(*c), steps);
}

TEST_F(CivilContractStoreTest, TheTablesRefuseWhatTheirConstraintsForbid)
{
    const int other = Db.AddCompany(QStringLiteral("Druga firma"), QStringLiteral("7740001454"));
    const int person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"));
    // The PESEL has to be unique within a company, not across the whole database.
    EXPECT_NO_THROW(AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), QStringLiteral("85010112345"), other))
        << "one PESEL in two companies";
    try {
        AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"), QStringLiteral("85010112345"));
        // Reached only when the insert went through. EXPECT_THROW would not give access to the
        // exception, whose kind is checked below.
        ADD_FAILURE() << "one PESEL twice in a company";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), TDbErrorKind::Unique);
    }

    struct TCase {
        const char* Name;
        QString Sql;
        bool Stored;
    };
    const QString payer = QStringLiteral("INSERT INTO umowa_platnik (id_firma, dzien_wyplaty) VALUES (%1, %2)");
    const QString contract = QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, "
                                            "data_rozpoczecia, przedmiot, sposob_wynagrodzenia, prawa_autorskie) "
                                            "VALUES (%1, %2, 1, '%3', '2025-01-02', '2025-01-02', 'Projekt', 1, %4)");
    // The cases build on each other and must keep their order. Pay day 32 leaves no row, 31 stores
    // one, and only then can day 10 fail because of the second row. In the same way the contract
    // with 100 % takes the number UZ/1/2025 that the next case repeats. The missing person gets a
    // new number, so a duplicate number cannot be the reason for that refusal.
    const std::vector<TCase> cases{
        {"pay day 32", payer.arg(Company).arg(32), false},
        {"pay day 31", payer.arg(Company).arg(31), true},
        {"a second payer row of the company", payer.arg(Company).arg(10), false},
        {"copyright 101 %", contract.arg(Company).arg(person).arg(QStringLiteral("UZ/1/2025")).arg(101), false},
        {"copyright 100 %", contract.arg(Company).arg(person).arg(QStringLiteral("UZ/1/2025")).arg(100), true},
        {"a contract number twice", contract.arg(Company).arg(person).arg(QStringLiteral("UZ/1/2025")).arg(0), false},
        {"a contract of a missing person", contract.arg(Company).arg(person + 100).arg(QStringLiteral("UZ/2/2025")).arg(0), false},
    };
    for (const TCase& c : cases) {
        bool stored = true;
        try {
            Exec(c.Sql);
        } catch (const EDatabaseError&) {
            stored = false;
        }
        EXPECT_EQ(stored, c.Stored) << c.Name;
    }

    AddStatement(person, Day(2025, 1, 1));
    // The contract stored by the cases above refers to the person too. With it gone, the statement
    // is what blocks the delete.
    Exec(QStringLiteral("DELETE FROM umowa WHERE id_umowa_wykonawca = %1").arg(person));
    try {
        Exec(QStringLiteral("DELETE FROM umowa_wykonawca WHERE id = %1").arg(person));
        ADD_FAILURE() << "a person with statements deleted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Kind(), TDbErrorKind::ForeignKey);
    }
}

TEST(CivilContractFrame, ProvidersAndAMissingConnection)
{
    struct TCase {
        const char* Provider;
        QString Message;
    };
    // An empty message stands for an accepted provider. The name is matched regardless of case but
    // as a whole: "SQL Server Compact" begins with an accepted name and is still refused.
    const std::vector<TCase> cases{
        {"sqlite", {}},
        {"SQLite", {}},
        {"SQL Server", {}},
        {"PostgreSQL", QStringLiteral("Moduł umów jest obsługiwany w bazach SQL Server i SQLite (wybrano: PostgreSQL).")},
        {"SQL Server Compact", QStringLiteral("Moduł umów jest obsługiwany w bazach SQL Server i SQLite (wybrano: SQL Server Compact).")},
    };
    for (const TCase& c : cases) {
        // The connection is never opened, so the decision rests on the provider's name alone.
        TDbConnection connection{QString::fromLatin1(c.Provider)};
        EXPECT_EQ(MessageOf<ECivilContractError>([&] { TCivilContractRepository store(&connection); }), c.Message) << c.Provider;
        // The constructor and the static question must agree, or a caller could be told yes and
        // then get an exception.
        EXPECT_EQ(TCivilContractRepository::IsSupportedProvider(QString::fromLatin1(c.Provider)), c.Message.isEmpty()) << c.Provider;
    }
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TCivilContractRepository store(nullptr); }),
              QStringLiteral("Repozytorium umów wymaga połączenia z bazą danych."));
}

TEST(CivilContractFrame, RegistriesReplaceInPlaceIgnoringCaseAndUnregisterEveryItemOfTheName)
{
    // Builds a check that answers with a fixed text. The text is converted and captured by value,
    // so the check does not depend on the pointer it was made from.
    const auto answer = [](const char* AText) {
        return [text = QString::fromUtf8(AText)](TDbConnection&, qint32) { return text; };
    };
    TScopedUsageCheck wages(QStringLiteral("HistoriaWynagrodzen"), answer("historia wynagrodzeń"));
    TScopedUsageCheck duty(QStringLiteral("DyzuryMedyczne"), answer("dyżury medyczne"));
    // Same name in another case: the entry keeps its first place but takes over the new spelling
    // and the new callback. The guard above still removes it, because unregistering ignores case
    // as well.
    TCivilContractRepository::RegisterPersonUsageCheck(QStringLiteral("historiawynagrodzen"), answer("wynagrodzenia"));
    EXPECT_EQ(UsageNames(), (QStringList{QStringLiteral("historiawynagrodzen"), QStringLiteral("DyzuryMedyczne")}));

    TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("Nauczyciele"));
    EXPECT_EQ(UsageNames().size(), 2) << "a name never registered changes nothing";
    TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("DYZURYMEDYCZNE"));
    EXPECT_EQ(UsageNames(), QStringList{QStringLiteral("historiawynagrodzen")});
}

TEST_F(CivilContractStoreTest, PersonUsageJoinsTheCallbackAndTheChecksThatAnswer)
{
    // No person with id 7 is added; the method only passes the id on to whoever answers.
    EXPECT_EQ(Store.PersonUsageText(7), QString()) << "nothing registered";
    qint32 asked = 0;
    TScopedUsageCheck wages(QStringLiteral("HistoriaWynagrodzen"), [&](TDbConnection& C, qint32 APerson) {
        EXPECT_EQ(&C, &Db.Connection());
        asked = APerson;
        return QStringLiteral("historia wynagrodzeń");
    });
    // An empty answer means the person is not used there. It must leave no trace in the text, not
    // even a stray comma.
    TScopedUsageCheck silent(QStringLiteral("Nauczyciele"), [](TDbConnection&, qint32) { return QString(); });
    // A check without a callback must be passed over, not called.
    TScopedUsageCheck empty(QStringLiteral("SwiadectwaPracy"), TContractPersonUsageCheck());
    EXPECT_EQ(Store.PersonUsageText(7), QStringLiteral("historia wynagrodzeń"));
    EXPECT_EQ(asked, 7);
    // This callback belongs to the one repository and receives only the person's id. Its answer
    // comes before those of the registered checks, which follow in the order of registration.
    Store.SetPersonUsage([](qint32) { return QStringLiteral("umowy o pracę"); });
    EXPECT_EQ(Store.PersonUsageText(7), QStringLiteral("umowy o pracę, historia wynagrodzeń"));

    // A check that unregisters itself during the walk does not disturb it.
    TScopedUsageCheck leaving(QStringLiteral("PracaZdalnaOkazjonalna"), [](TDbConnection&, qint32) {
        // The entry is gone after this call, but the answer returned below still counts in the
        // walk that is under way.
        TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("PracaZdalnaOkazjonalna"));
        return QStringLiteral("praca zdalna");
    });
    EXPECT_EQ(Store.PersonUsageText(7), QStringLiteral("umowy o pracę, historia wynagrodzeń, praca zdalna"));
}

TEST_F(CivilContractStoreTest, LedgerLocksAndTheirTexts)
{
    TContractBill bill;
    bill.Number = QStringLiteral("R/1/2025");
    EXPECT_FALSE(Store.BillLedgerLock(bill, cbaUnapprove).IsLocked()) << "no check: every month open";
    EXPECT_EQ(Store.BillApproveWarning(bill), QString());

    const TLedgerMonthLock march = TLedgerMonthLock::Make(2025, 3, QStringLiteral("KH"));
    // The phrase goes into the message as given, so the caller supplies the right grammatical
    // form: "rachunku" here, but "rachunek" for the warning below.
    EXPECT_EQ(march.UnapproveMessage(QStringLiteral("rachunku R/1/2025")),
              QStringLiteral("Miesiąc 03/2025 KH jest zamknięty - otwórz miesiąc w KH, aby cofnąć zatwierdzenie rachunku R/1/2025."));
    EXPECT_EQ(march.ApproveWarning(QStringLiteral("rachunek")),
              QStringLiteral("Miesiąc 03/2025 KH jest zamknięty - rachunek nie trafi do KH, dopóki nie otworzysz miesiąca."));

    // Starts with the opposite of what the warning has to pass, so the later comparison with
    // cbaApprove cannot succeed by accident.
    TContractBillLedgerAction seen = cbaUnapprove;
    // Registered first and therefore asked first. Its month 0 must not count as a lock; if it did,
    // KPiR would be returned and the second check would never decide.
    TScopedLockCheck half(QStringLiteral("Pierwsza"), [](TDbConnection&, const TContractBill&, TContractBillLedgerAction) {
        return TLedgerMonthLock::Make(2025, 0, QStringLiteral("KPiR"));
    });
    TScopedLockCheck full(QStringLiteral("Druga"), [&](TDbConnection&, const TContractBill& ABill, TContractBillLedgerAction AAction) {
        seen = AAction;
        // Locks only the bill with this number, which shows that the check receives the bill that
        // was asked about.
        return ABill.Number == QStringLiteral("R/1/2025") ? march : TLedgerMonthLock();
    });
    const TLedgerMonthLock lock = Store.BillLedgerLock(bill, cbaUnapprove);
    EXPECT_EQ(lock.Ledger, QStringLiteral("KH")) << "a year without a month is no lock";
    EXPECT_EQ(Store.BillApproveWarning(bill),
              QStringLiteral("Miesiąc 03/2025 KH jest zamknięty - rachunek nie trafi do KH, dopóki nie otworzysz miesiąca."));
    EXPECT_EQ(seen, cbaApprove);

    // Takes the place of the first check under the same name, so it throws before the second one
    // can report the locked month.
    TScopedLockCheck failing(QStringLiteral("Pierwsza"), [](TDbConnection&, const TContractBill&, TContractBillLedgerAction) -> TLedgerMonthLock {
        throw ECivilContractError(QStringLiteral("Brak połączenia z księgą."));
    });
    // The warning turns the exception into a text of its own, so a failed check is reported and
    // not mistaken for an open month.
    EXPECT_EQ(Store.BillApproveWarning(bill),
              QStringLiteral("Nie sprawdzono, czy miesiąc księgi rachunku jest otwarty: Brak połączenia z księgą."));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.BillLedgerLock(bill, cbaUnapprove); }),
              QStringLiteral("Brak połączenia z księgą.")) << "the lock itself passes the failure on";
}

TEST_F(CivilContractStoreTest, CompanyByIdAndTheClock)
{
    EXPECT_EQ(Store.CompanyById(Company).Id, Company);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.CompanyById(Company + 50); }),
              QStringLiteral("Nie znaleziono firmy (id %1).").arg(Company + 50));
    const TDateTime before = Now();
    // Clock() hands back the function itself, hence the second pair of parentheses that calls it.
    EXPECT_GE(Store.Clock()(), before) << "the system clock until the payroll installs its own";
    Store.SetClock([] { return EncodeDateTime(2025, 3, 5, 12, 0, 0, 0); });
    EXPECT_EQ(Store.Clock()(), EncodeDateTime(2025, 3, 5, 12, 0, 0, 0));
}

using CivilContractSqlServer = TSqlServerTest;

TEST_F(CivilContractSqlServer, SchemaReadersAndPayerSettings)
{
    RegisterCivilContractMigrations();
    TCivilContractRepository store(ConnectionPtr());
    store.CreateSchema();
    // The repeated call must find nothing left to do on SQL Server either.
    store.CreateSchema();
    const TCompany firm = TestCompany(QStringLiteral("Test umów"));
    StartRolledBack();
    // The N prefix makes the literal Unicode; without it SQL Server converts the text to the
    // database's code page, where Ł may be lost. The active flag is not given, so the persons
    // appear in the list below only because the column's default makes them active.
    Connection().ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) "
                                        "VALUES (%1, N'Anna', N'Łoś', '85010112345', 'PL')")
                             .arg(firm.Id));
    Connection().ExecSQL(QStringLiteral("INSERT INTO umowa_wykonawca (id_firma, imie, nazwisko, pesel, kod_kraju) "
                                        "VALUES (%1, N'Jan', N'Lis', '85010154321', 'PL')")
                             .arg(firm.Id));
    // Łoś was inserted first, so the expected order comes from sorting.
    const TContractPersons persons = store.GetPersons(firm.Id, false);
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(persons[0].LastName, QStringLiteral("Lis"));
    EXPECT_EQ(persons[1].LastName, QStringLiteral("Łoś"));

    TContractPayerSettings s = store.GetPayerSettings(firm.Id);
    s.PayDay = 10;
    // The company has no stored settings yet, so the first save inserts a row and writes the new
    // id back into s, with version 0. The second save finds that id and updates the row, which
    // raises the version to 1.
    store.SavePayerSettings(s, QStringLiteral("admin"));
    EXPECT_GT(s.Id, 0);
    EXPECT_EQ(s.Version, 0);
    store.SavePayerSettings(s, QStringLiteral("admin"));
    EXPECT_EQ(s.Version, 1);
}
