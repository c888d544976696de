/*
 * Runs the cash desk repository against an SQLite test database and checks what it stores, what it
 * refuses and the exact message of each refusal. The fixture supplies the database, a company, the
 * repository and the helpers that build or save desks and documents, so tests start from a schema
 * that already exists. Desks are loaded, changed and saved back with a version that guards against
 * stale copies, and writes also depend on the rights of the session user. The closing tests cover
 * the registered program function and the replaceable source of employees, both of which are state
 * shared by the whole process.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "finance/cash/uCashDeskLinks.h"
#include "platform/rtl/Format.h"

namespace {

class CashDeskStoreTest : public CashBookTest {};

// The fixture has created the schema already, so the call here is a repeat: it must neither fail
// nor add a second version row, which is why the rows are counted.
TEST_F(CashDeskStoreTest, SchemaIsCreatedOnceWithItsConstraints)
{
    Store.CreateSchema();
    EXPECT_TRUE(Store.SchemaExists());
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT wersja, opis FROM wersja_bazy WHERE modul = 'KasaGotowkowa'"));
    int rows = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        ++rows;
        EXPECT_EQ(q.Fields(0).AsInteger(), 1);
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("Kasa gotówkowa - kasy, dowody KP i KW z rozliczeniami faktur, raporty kasowe"));
    }
    EXPECT_EQ(rows, 1);
    for (const char* index : {"uq_kasa_licznik", "uq_kasa_symbol", "uq_kasa_dokument_numer", "uq_kasa_raport_data_od",
                              "ix_kasa_dokument_rozliczenie_faktura"})
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '%1'").arg(QLatin1String(index))), 1)
            << index;

    const TCashDesk desk = SavedDesk();
    // Plain SQL goes round the checks of the repository, so the answer comes from the constraints
    // of the database itself. The markers stand for company, desk and amount.
    const QString insert = QStringLiteral("INSERT INTO kasa_dokument (id_firma, id_kasa, rodzaj, numer, numer_kolejny, klucz_numeracji, data, kwota, "
                                          "waluta, kategoria) VALUES (%1, %2, 1, 'KP/1', 1, 202500, '2025-03-05 00:00:00.000', %3, 'PLN', 'NALEZNOSC')");
    // The refused row isn't stored, so the next insert can use the same number KP/1 without
    // hitting the unique index. An empty result means that the insert was accepted.
    EXPECT_EQ(ViolatedConstraint(Db.Connection(), insert.arg(Company).arg(desk.Id).arg(QStringLiteral("0"))), QStringLiteral("ck_kasa_dokument_kwota"));
    EXPECT_EQ(ViolatedConstraint(Db.Connection(), insert.arg(Company).arg(desk.Id).arg(QStringLiteral("5"))), QString());
    // Settlements go with their document.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kasa_dokument_rozliczenie (id_kasa_dokument, rodzaj_dokumentu, id_dokumentu, kwota) "
                                           "SELECT id, 1, 99, 5 FROM kasa_dokument"));
    // The settlement was made by selecting from the stored document, so there is a row to lose.
    // The database has to remove it on its own, since no statement here touches that table.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM kasa_dokument"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument_rozliczenie")), 0);
}

TEST_F(CashDeskStoreTest, SymbolsAreUpperCaseAndUniqueInTheCompany)
{
    TCashDesk first = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
    first.Symbol = QStringLiteral("kg");
    // Saving writes back into the desk passed in: the symbol in upper case, version 1 and the
    // author. Callers go on working with that same object.
    Store.SaveDesk(first, QStringLiteral("jan"));
    EXPECT_EQ(first.Symbol, QStringLiteral("KG"));
    EXPECT_EQ(first.Version, 1);
    EXPECT_EQ(first.CreatedBy, QStringLiteral("jan"));

    TCashDesk second = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
    // Differs from the stored KG in case alone. It is put in upper case before the comparison, as
    // the message shows.
    second.Symbol = QStringLiteral("Kg");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(second, QStringLiteral("jan")); }),
              QStringLiteral("Symbol KG ma już inna kasa firmy - podaj inny symbol."));

    // Symbols are unique within a company. The second repository shares the connection but is
    // bound to the other company, so its desk may take the default KG.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7251801126"));
    TCashDeskRepository there(&Db.Connection(), other);
    TCashDesk theirs = TCashDesk::NewDesk(other, Day(2025, 1, 1));
    there.SaveDesk(theirs, QStringLiteral("ewa"));
    EXPECT_EQ(theirs.Symbol, QStringLiteral("KG"));
    // Counts neither the refused desk nor the one of the other company.
    EXPECT_EQ(Store.GetDesks(false).size(), 1);
}

TEST_F(CashDeskStoreTest, ChangesOfADeskWithDocumentsAndReports)
{
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    Saved(desk, cdkPayment, Day(2025, 3, 10), "80");
    // Saved after the payment but dated before it. Balances go by the day of the document, so this
    // receipt counts towards the cash available on 10 March.
    Saved(desk, cdkReceipt, Day(2025, 3, 3), "10");

    // Lowering the opening balance below what the payment needs is refused and nothing changes.
    TCashDesk lower = Store.LoadDesk(desk.Id);
    // 50 + 10 - 80 = -20 at the end of 10 March, the figure given in the message.
    lower.OpeningBalance = Zl("50");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(lower, QStringLiteral("jan")); }),
              QStringLiteral("Stan kasy KG - Kasa główna na koniec dnia 10.03.2025 byłby ujemny (-20,00 PLN) - wypłaty przekraczają gotówkę w "
                             "kasie."));
    EXPECT_EQ(Store.LoadDesk(desk.Id).OpeningBalance, Zl("100"));
    // A refused save must not raise the version either, or copies held by other users would become
    // stale for nothing.
    EXPECT_EQ(Store.LoadDesk(desk.Id).Version, 1);

    TCashDesk later = Store.LoadDesk(desk.Id);
    // One day after the receipt of 3 March, which would then lie before the start of the records.
    later.OpeningDate = Day(2025, 3, 4);
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(later, QStringLiteral("jan")); }),
              QStringLiteral("Kasa ma dowody sprzed nowego dnia rozpoczęcia ewidencji."));
    // Moving the start back leaves no document outside the records and is allowed as long as there
    // is no report. It also makes room for the February report below.
    TCashDesk earlier = Store.LoadDesk(desk.Id);
    earlier.OpeningDate = Day(2025, 2, 1);
    Store.SaveDesk(earlier, QStringLiteral("jan"));
    EXPECT_EQ(earlier.OpeningDate, Day(2025, 2, 1));

    // Loaded afresh because the save above raised the version; an older copy would be refused as a
    // conflict before or instead of the currency rule.
    TCashDesk euro = Store.LoadDesk(desk.Id);
    euro.CurrencyCode = QStringLiteral("EUR");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(euro, QStringLiteral("jan")); }),
              QStringLiteral("Waluty kasy z dowodami nie można zmienić - załóż nową kasę w tej walucie."));

    Store.NewReport(desk.Id, Day(2025, 2, 28), QStringLiteral("jan"));
    TCashDesk balance = Store.LoadDesk(desk.Id);
    // Raising the balance can't make any day negative, so the report is the reason for this
    // refusal.
    balance.OpeningBalance = Zl("200");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(balance, QStringLiteral("jan")); }),
              QStringLiteral("Dzień rozpoczęcia ewidencji i stan początkowy kasy można zmienić tylko przed pierwszym raportem kasowym."));

    TCashDesk renamed = Store.LoadDesk(desk.Id);
    // Keeps the version from before the rename. Saving this copy later plays the second user who
    // works on outdated data.
    const TCashDesk stale = renamed;
    renamed.Name = QStringLiteral("Kasa sklepu");
    Store.SaveDesk(renamed, QStringLiteral("ewa"));
    EXPECT_EQ(renamed.Name, QStringLiteral("Kasa sklepu"));
    EXPECT_EQ(renamed.Version, stale.Version + 1);
    EXPECT_EQ(renamed.ModifiedBy, QStringLiteral("ewa"));
    TCashDesk old = stale;
    old.Notes = QStringLiteral("z nieaktualnej kopii");
    // The message has the new name Kasa sklepu, though the stale copy still holds the old one, so
    // it is taken from the stored desk.
    EXPECT_EQ(MessageOf<ECashDeskConflict>([&] { Store.SaveDesk(old, QStringLiteral("jan")); }),
              QStringLiteral("Kasę KG - Kasa sklepu zmienił inny użytkownik - wczytaj ją ponownie."));
}

TEST_F(CashDeskStoreTest, ListingAndDeletingDesks)
{
    // Saved in the order B, A, C, so that a list in the order A, B proves sorting by symbol.
    TCashDesk b = SavedDesk(Day(2025, 1, 1), "0", crpMonth, QStringLiteral("B"));
    TCashDesk a = SavedDesk(Day(2025, 1, 1), "0", crpMonth, QStringLiteral("A"));
    TCashDesk c = SavedDesk(Day(2025, 1, 1), "0", crpMonth, QStringLiteral("C"));
    c.Active = false;
    Store.SaveDesk(c, QStringLiteral("jan"));
    TCashDesks active = Store.GetDesks(true);
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0].Symbol, QStringLiteral("A"));
    EXPECT_EQ(active[1].Symbol, QStringLiteral("B"));
    EXPECT_EQ(Store.GetDesks(false).size(), 3);

    // Doc builds the document without saving it; the refusal comes from SaveDocument.
    TCashDocument onInactive = Doc(c, cdkReceipt, Day(2025, 2, 1), "5");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDocument(onInactive, QStringLiteral("jan")); }),
              QStringLiteral("Kasa C - Kasa główna jest nieaktywna - nie można dodawać do niej dowodów."));

    // A desk whose documents were deleted keeps only counters: they go with it.
    const TCashDocument kp = Saved(a, cdkReceipt, Day(2025, 2, 1), "5");
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.DeleteDesk(a.Id); }),
              QStringLiteral("Kasa A - Kasa główna ma dowody albo raporty kasowe - nie można jej usunąć; oznacz ją jako nieaktywną."));
    // Deleting the document leaves the counter row of its numbering in place, and that row must
    // not block the deletion of the desk.
    Store.DeleteDocument(kp.Id, kp.Version);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_licznik WHERE id_kasa = %1").arg(a.Id)), 1);
    Store.DeleteDesk(a.Id);
    // Counts the whole table, which also shows that the refused document on desk C left no counter
    // behind.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_licznik")), 0);
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.LoadDesk(a.Id); }),
              Format(QStringLiteral("Kasa o identyfikatorze %d nie istnieje w tej firmie."), a.Id));
}

TEST_F(CashDeskStoreTest, WritesNeedTheRightsOfCash)
{
    // The desk, receipt and report are saved before the viewer signs in, as the viewer couldn't
    // create them.
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    const TCashDocument kp = Saved(desk, cdkReceipt, Day(2025, 3, 3), "10");
    const TCashReport report = Store.NewReport(desk.Id, Day(2025, 3, 31), QStringLiteral("jan"));
    const qint64 documents = Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument"));

    // The test keeps its own pointer, so that it can change the rights later while the session
    // goes on using the same user.
    auto viewer = std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("CASH:podglad")});
    SetSessionUser(viewer);
    TCashDesk newDesk = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
    newDesk.Symbol = QStringLiteral("K2");
    TCashDocument newKp = Doc(desk, cdkReceipt, Day(2025, 3, 4), "1");
    TCashDesk renamed = desk;
    renamed.Name = QStringLiteral("Inna");
    struct Case {
        const char* What;
        // Holds the write for later, so that it runs inside MessageOf. The lambdas capture by
        // reference, so the desks and documents above must outlive the table.
        std::function<void()> Write;
        TUserPermission Right;
    } cases[] = {
        {"new desk", [&] { Store.SaveDesk(newDesk, QStringLiteral("ola")); }, upAdd},
        {"stored desk", [&] { Store.SaveDesk(renamed, QStringLiteral("ola")); }, upEdit},
        {"delete desk", [&] { Store.DeleteDesk(desk.Id); }, upDelete},
        {"new document", [&] { Store.SaveDocument(newKp, QStringLiteral("ola")); }, upAdd},
        {"delete document", [&] { Store.DeleteDocument(kp.Id, 0); }, upDelete},
        {"new report", [&] { Store.NewReport(desk.Id, Day(2025, 4, 30), QStringLiteral("ola")); }, upAdd},
        {"close report", [&] { Store.CloseReport(report.Id, QStringLiteral("ola")); }, upEdit},
        {"delete report", [&] { Store.DeleteReport(report.Id); }, upDelete},
        {"reopen report", [&] { Store.ReopenReport(report.Id, QStringLiteral("ola")); }, upDelete},
    };
    // Rights are checked before the state of the data: the desk has documents and the report is
    // still open, yet deleting the one and reopening the other give the message about rights.
    for (const Case& c : cases)
        EXPECT_EQ(MessageOf<ECashDeskError>(c.Write), NoPermissionMessage(c.Right)) << c.What;

    // Edit alone does not reopen or delete reports; the delete right does.
    viewer->SetGranted({QStringLiteral("CASH:edycja")});
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.DeleteReport(report.Id); }), NoPermissionMessage(upDelete));
    viewer->SetGranted({QStringLiteral("CASH:kasowanie")});
    Store.DeleteReport(report.Id);

    // With no session user nothing is granted, whatever name is passed to SaveDesk.
    SetSessionUser(nullptr);
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { Store.SaveDesk(newDesk, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa")), 1);
    // Compared with the count taken before the viewer signed in, so neither the refused new
    // receipt nor the refused deletion changed anything.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM kasa_dokument")), documents);
    EXPECT_EQ(Store.LoadDesk(desk.Id).Name, QStringLiteral("Kasa główna"));
    EXPECT_EQ(Store.GetReports(desk.Id).size(), 0);
}

TEST_F(CashDeskStoreTest, ConstructionAndTheProgramFunction)
{
    // Company and connection are checked in the constructor, so a repository can't exist without
    // either.
    EXPECT_EQ(MessageOf<ECashDeskError>([&] { TCashDeskRepository(&Db.Connection(), 0); }),
              QStringLiteral("Wybierz firmę - kasa gotówkowa dotyczy wybranej firmy."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TCashDeskRepository(nullptr, Company); }),
              QStringLiteral("Kasa gotówkowa wymaga połączenia z bazą danych."));
    RegisterCashFunction(QStringLiteral("Rozliczenia"));
    TAppFunction f;
    // Stops the test if the function isn't registered, since the fields of f are read next.
    ASSERT_TRUE(FindAppFunction(QStringLiteral("CASH"), f));
    EXPECT_EQ(f.Caption, QStringLiteral("Kasa gotówkowa (KP, KW, raporty kasowe)"));
    EXPECT_EQ(f.Group, QStringLiteral("Rozliczenia"));
    EXPECT_EQ(f.Available, (TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint}));

    TUser user;
    user.Login = QStringLiteral("ola");
    user.FullName = QStringLiteral("Ola Nowak");
    // View and delete without add or edit: reopening a report hangs on the delete right here, just
    // as it does in the repository.
    user.Permissions.append({QStringLiteral("CASH"), TUserPermissions{upView, upDelete}});
    const TCashDeskAccess access = TCashDeskAccess::FromUser(user);
    EXPECT_EQ(access.UserName, user.DisplayName());
    EXPECT_TRUE(access.CanDelete());
    EXPECT_TRUE(access.CanReopen());
    EXPECT_FALSE(access.CanAdd());
}

TEST(CashDeskLinksTest, WithoutAFactoryThereAreNoPeople)
{
    // The factory is global, so the test clears it first and again at the end, to depend on no
    // earlier test and leave nothing to later ones.
    ClearCashDeskPeopleFactory();
    EXPECT_FALSE(HasCashDeskPeopleFactory());
    EXPECT_TRUE(CreateCashDeskPeople(nullptr)->Employees(1).isEmpty());
    // A factory may return a null pointer. The caller still gets an object it can use without a
    // check, one that lists nobody.
    SetCashDeskPeopleFactory([](TDbConnection*) { return std::shared_ptr<ICashDeskPeople>(); });
    EXPECT_TRUE(HasCashDeskPeopleFactory());
    EXPECT_TRUE(CreateCashDeskPeople(nullptr)->Employees(1).isEmpty());

    class Two : public ICashDeskPeople {
    public:
        TCashPersons Employees(int) override { return {TCashPerson::Create(3, QStringLiteral("Anna")), TCashPerson::Create(8, QStringLiteral("Piotr"))}; }
    };
    SetCashDeskPeopleFactory([](TDbConnection*) { return std::make_shared<Two>(); });
    const TCashPersons people = CreateCashDeskPeople(nullptr)->Employees(1);
    // A position in the list, not an identifier: 8 is second, so index 1. An identifier not in the
    // list gives -1, and an empty text when the name is asked for.
    EXPECT_EQ(IndexOfCashPerson(people, 8), 1);
    EXPECT_EQ(IndexOfCashPerson(people, 0), -1);
    EXPECT_EQ(CashPersonNameOf(people, 3), QStringLiteral("Anna"));
    EXPECT_EQ(CashPersonNameOf(people, 5), QString());
    ClearCashDeskPeopleFactory();
    EXPECT_FALSE(HasCashDeskPeopleFactory());
}

} // namespace
