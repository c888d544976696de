// The list's table, its migration steps and the store: validation, one open task per correction, closing once.

#include "corrections/tests/CorrectionTestSupport.h"

#include "db/uDbMigrations.h"

namespace {

using CorrectionRepositoryTest = CorrectionTest;

// Creating the schema again, even through a second repository on the same connection, must not
// repeat a step: the version table keeps one row for each of the two steps.
TEST_F(CorrectionRepositoryTest, SchemaStepsRunOnceAndTheChecksRefuseBadPeriods)
{
    Tasks.CreateSchema();
    TCorrectionRepository second(&Db.Connection());
    second.CreateSchema();
    EXPECT_TRUE(second.SchemaExists());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Korekty'")), QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Korekty' AND wersja = 1")),
              QStringLiteral("Korekty do zrobienia: lista korekt ewidencji i deklaracji w zamkniętych okresach"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Korekty' AND wersja = 2")),
              QStringLiteral("Korekty do zrobienia: uprawnienie dla ról z dostępem do ewidencji VAT, KPiR i dziennika ksiąg"));

    // Writes straight to the table, past the repository's validation, so that the table's own
    // constraints are tested. The result is a text, which lets a refusal be compared like any
    // other value.
    const auto insert = [&](int AYear, int AMonth, int AState, const char* AClosed) {
        try {
            Db.Connection().ExecSQL(QStringLiteral("INSERT INTO korekta_do_zrobienia (id_firma, klucz_ewidencji, rodzaj, rok, miesiac, zdarzenie, "
                                                   "opis, stan, data_utworzenia, data_zamkniecia) VALUES (%1, 'k', 1, %2, %3, 1, 'o', %4, "
                                                   "'2026-01-01 00:00:00.000', %5)")
                                        .arg(Company)
                                        .arg(AYear)
                                        .arg(AMonth)
                                        .arg(AState)
                                        .arg(QString::fromLatin1(AClosed)));
            // Reached only when the statement did not throw.
            return QStringLiteral("stored");
        } catch (const Exception&) {
            return QStringLiteral("refused");
        }
    };
    EXPECT_EQ(insert(2100, 1, 1, "NULL"), QStringLiteral("refused")) << "year 2100";
    EXPECT_EQ(insert(2025, 13, 1, "NULL"), QStringLiteral("refused")) << "month 13";
    EXPECT_EQ(insert(2025, 2, 2, "NULL"), QStringLiteral("refused")) << "closed without a closing time";
    // The accepted row sits on the limits: 2099 is the last year allowed, month 0 stands for the
    // whole year, and a closed state comes with its closing time.
    EXPECT_EQ(insert(2099, 0, 2, "'2026-01-02 00:00:00.000'"), QStringLiteral("stored")) << "a closed whole-year task";
}

// Each role covers one way a right on corrections can arise from existing rights, and the user
// shows that the same rule holds for rights given to a person directly.
TEST_F(CorrectionRepositoryTest, TheRightIsGrantedToRolesAndUsersOfTheVatRegisterAndTheJournal)
{
    TDbConnection& c = Db.Connection();
    for (int id : {101, 102, 103, 104})
        c.ExecSQL(QStringLiteral("INSERT INTO rola (id, nazwa) VALUES (%1, 'rola %1')").arg(id));
    c.ExecSQL(QStringLiteral("INSERT INTO uzytkownik (id, login, skrot_hasla) VALUES (201, 'ewa', 'x')"));
    // The five flags in ARights follow the column order: view, add, edit, delete, print.
    const auto right = [&](const char* ATable, const char* AKey, int AId, const char* AFunction, const char* ARights) {
        c.ExecSQL(QStringLiteral("INSERT INTO %1 (%2, kod_funkcji, podglad, dodawanie, edycja, kasowanie, wydruk) VALUES (%3, '%4', %5)")
                      .arg(QLatin1String(ATable), QLatin1String(AKey))
                      .arg(AId)
                      .arg(QLatin1String(AFunction), QLatin1String(ARights)));
    };
    // Role 101 has rights on both functions. They must merge into a single row for CORRECTIONS,
    // with edit because one of the two allows editing.
    right("rola_uprawnienie", "id_rola", 101, "JPK_VAT", "1, 0, 1, 0, 0");
    right("rola_uprawnienie", "id_rola", 101, "KR_JOURNAL", "1, 0, 0, 0, 0");
    right("rola_uprawnienie", "id_rola", 102, "KR_JOURNAL", "1, 0, 0, 0, 0");
    right("rola_uprawnienie", "id_rola", 103, "JPK_VAT", "1, 1, 1, 1, 1");
    // This role already has a row for corrections with view only. Its full rights on JPK_VAT must
    // not widen it.
    right("rola_uprawnienie", "id_rola", 103, "CORRECTIONS", "1, 0, 0, 0, 0");
    right("rola_uprawnienie", "id_rola", 104, "PURCHASES", "1, 1, 1, 1, 1");
    // Adding is enough to receive the edit right, and view is granted with it although the source
    // row has no view: "0, 1, 0, 0, 0" becomes 10100.
    right("uzytkownik_uprawnienie", "id_uzytkownik", 201, "KR_JOURNAL", "0, 1, 0, 0, 0");

    // Called directly because the schema step has already run, before these roles and rights
    // existed, and does not run a second time.
    GrantCorrectionsRightV2(c);

    const auto granted = [&](const char* ATable, const char* AKey, int AId) {
        // Gives the number of rows and the five flags as one text, for example "1:10100". Without
        // a row the maxima are NULL, so the joined flags are NULL as well and COALESCE turns them
        // into an empty text: "0:".
        return Scalar(QStringLiteral("SELECT COUNT(*) || ':' || COALESCE(MAX(podglad) || MAX(dodawanie) || MAX(edycja) || MAX(kasowanie) || MAX(wydruk), '') "
                                     "FROM %1 WHERE %2 = %3 AND kod_funkcji = 'CORRECTIONS'")
                          .arg(QLatin1String(ATable), QLatin1String(AKey))
                          .arg(AId));
    };
    EXPECT_EQ(granted("rola_uprawnienie", "id_rola", 101), QStringLiteral("1:10100")) << "edit on JPK_VAT";
    EXPECT_EQ(granted("rola_uprawnienie", "id_rola", 102), QStringLiteral("1:10000")) << "view on KR_JOURNAL only";
    EXPECT_EQ(granted("rola_uprawnienie", "id_rola", 103), QStringLiteral("1:10000")) << "a row of its own is kept";
    EXPECT_EQ(granted("rola_uprawnienie", "id_rola", 104), QStringLiteral("0:")) << "no VAT or journal right";
    EXPECT_EQ(granted("uzytkownik_uprawnienie", "id_uzytkownik", 201), QStringLiteral("1:10100")) << "a user adding to the journal";
}

TEST_F(CorrectionRepositoryTest, TasksAreValidatedInOrderBeforeAnythingIsStored)
{
    // Exactly the longest key allowed, used below both as the accepted limit and, with one more
    // character, as the first refused length.
    const QString key30 = QString(30, u'K');
    struct TCase {
        const char* Name;
        std::function<void(TCorrectionTask&)> Change;
        QString Message;
    } cases[] = {
        {"no company", [](TCorrectionTask& t) { t.CompanyId = 0; }, QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga firmy.")},
        {"blank key", [](TCorrectionTask& t) { t.LedgerKey = QStringLiteral("  "); }, QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga klucza ewidencji.")},
        {"31 characters", [&](TCorrectionTask& t) { t.LedgerKey = u' ' + key30 + u'X' + u' '; },
         QStringLiteral("Klucz ewidencji „%1X” jest za długi (najwyżej 30 znaków).").arg(key30)},
        {"year 1899", [](TCorrectionTask& t) { t.Year = 1899; }, QStringLiteral("Nieprawidłowy rok wpisu listy „Korekty do zrobienia”: 1899.")},
        {"month 13", [](TCorrectionTask& t) { t.Month = 13; }, QStringLiteral("Nieprawidłowy miesiąc wpisu listy „Korekty do zrobienia”: 13.")},
        {"negative source", [](TCorrectionTask& t) { t.SourceId = -1; },
         QStringLiteral("Nieprawidłowy dokument źródłowy wpisu listy „Korekty do zrobienia”: -1.")},
        {"period task with a document", [](TCorrectionTask& t) { t.SourceId = 7; },
         QStringLiteral("Wpis okresu (bez rodzaju dokumentu źródłowego) nie może wskazywać dokumentu.")},
        {"blank description", [](TCorrectionTask& t) { t.Description = QStringLiteral(" "); },
         QStringLiteral("Wpis listy „Korekty do zrobienia” wymaga opisu, co zrobić.")},
    };
    // Every case starts from a valid task and spoils a single field, so the message can only come
    // from that field. The key of 31 characters has blanks around it as well, and the message
    // quotes it without them.
    for (const TCase& c : cases) {
        TCorrectionTask t = Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("korekta"));
        c.Change(t);
        EXPECT_EQ(MessageOf<ECorrectionError>([&] { Tasks.Add(t, User); }), c.Message) << c.Name;
    }
    // Closed tasks are included in this list, so it being empty means that no refused task reached
    // the table in any state.
    EXPECT_TRUE(Tasks.List(Company, false).isEmpty());

    // The limits themselves are accepted: a 30-character key, a whole year, a purchase without an id.
    TCorrectionTask t = Task(u' ' + key30 + u' ', 1900, 0, QStringLiteral("cały rok"));
    // The key is 32 characters long with its blanks but 30 without them, so the length is measured
    // after trimming. 1900 is the first year accepted.
    EXPECT_TRUE(Tasks.Add(t, User));
    // The trimmed key is written back into the caller's task.
    EXPECT_EQ(t.LedgerKey, key30);
    EXPECT_EQ(CorrectionTaskPeriodText(t), QStringLiteral("1900"));
    TCorrectionTask purchase = Task(QStringLiteral("EwidencjaVAT"), 2099, 12, QStringLiteral("zakup"));
    // A purchase may be named without its id, which is 0 here. The reverse, an id without a kind
    // of document, is among the refused cases above.
    purchase.SourceKind = TCorrectionSourceKind::cskPurchase;
    EXPECT_TRUE(Tasks.Add(purchase, User));
}

// A correction is recognised by company, ledger key, period, event and source. While such a task
// is open, Add updates it and returns false; once it is closed, the same correction becomes a new
// row and Add returns true.
TEST_F(CorrectionRepositoryTest, TheSameCorrectionIsRefreshedWhileOpenAndAddedAnewOnceClosed)
{
    TCorrectionTask first = Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("pierwszy opis"), TCorrectionEvent::ceRevertBlocked, 7);
    first.Amount = Money("10.00");
    EXPECT_TRUE(Tasks.Add(first, User));

    // The key differs in case and blanks only, so this is the same correction as the first.
    TCorrectionTask again = Task(QStringLiteral(" ewidencjavat "), 2025, 3, QStringLiteral("drugi opis"), TCorrectionEvent::ceRevertBlocked, 7);
    again.SourceLabel = QStringLiteral("inna etykieta");
    again.Amount = Money("20.00");
    EXPECT_FALSE(Tasks.Add(again, QStringLiteral("ola")));
    // The caller's task receives the id of the row that was updated, so it can be used like a
    // newly added one.
    EXPECT_EQ(again.Id, first.Id);
    // Description, amount and author come from the later call, while the key and the label keep
    // what was stored first.
    EXPECT_EQ(again.Description, QStringLiteral("drugi opis"));
    EXPECT_EQ(again.Amount, Money("20.00"));
    EXPECT_EQ(again.CreatedBy, QStringLiteral("ola"));
    EXPECT_EQ(again.LedgerKey, QStringLiteral("EwidencjaVAT")) << "the stored key stays";
    EXPECT_EQ(again.SourceLabel, QStringLiteral("FV/7")) << "the stored label stays";
    EXPECT_EQ(Tasks.List(Company, false).size(), 1);

    // Another event or period is another correction.
    TCorrectionTask april = Task(QStringLiteral("EwidencjaVAT"), 2025, 4, QStringLiteral("kwiecień"), TCorrectionEvent::ceRevertBlocked, 7);
    EXPECT_TRUE(Tasks.Add(april, User));

    // A task closed as done needs no note, unlike a dismissed one.
    Tasks.Close(first.Id, TCorrectionState::cstDone, User, QString());
    TCorrectionTask third = Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("trzeci opis"), TCorrectionEvent::ceRevertBlocked, 7);
    EXPECT_TRUE(Tasks.Add(third, User));
    EXPECT_NE(third.Id, first.Id);
    // Two are open for the document: the one for April and the one added after closing. The closed
    // first one is not counted.
    EXPECT_EQ(Tasks.OpenForSource(Company, TCorrectionSourceKind::cskPurchase, 7).size(), 2);
    EXPECT_EQ(Tasks.OpenCount(Company), 2);
}

TEST_F(CorrectionRepositoryTest, ClosingIsGuardedAndHappensOnce)
{
    TCorrectionTask t = Stored(Task(QStringLiteral("VAT-UE"), 2025, 3, QStringLiteral("korekta VAT-UE")));
    // Open is not a state a task can be closed with, so it is refused before the task changes.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Tasks.Close(t.Id, TCorrectionState::cstOpen, User, QString()); }),
              QStringLiteral("Wpis listy „Korekty do zrobienia” można zamknąć jako zrobiony albo oznaczyć jako zrobiony."));
    // Dismissing needs a reason, and one made of blanks counts as none.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Tasks.Close(t.Id, TCorrectionState::cstDismissed, User, QStringLiteral("   ")); }),
              QStringLiteral("Podaj powód oznaczenia wpisu jako zrobiony."));
    EXPECT_TRUE(CorrectionTaskIsOpen(Tasks.Load(t.Id)));

    // The user and the note are stored without the blanks around them.
    Tasks.Close(t.Id, TCorrectionState::cstDismissed, QStringLiteral(" ola "), QStringLiteral(" złożono ręcznie "));
    const TCorrectionTask closed = Tasks.Load(t.Id);
    EXPECT_EQ(closed.State, TCorrectionState::cstDismissed);
    EXPECT_EQ(closed.ClosedBy, QStringLiteral("ola"));
    EXPECT_EQ(closed.CloseNote, QStringLiteral("złożono ręcznie"));
    EXPECT_GT(closed.ClosedAt, 0);

    // Another workstation closing the same task.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { TCorrectionRepository(&Db.Connection()).Close(t.Id, TCorrectionState::cstDone, User, QString()); }),
              QStringLiteral("Wpis listy „Korekty do zrobienia” „korekta VAT-UE” jest już zamknięty (oznaczone jako zrobione)."));
    // An id without a row gets a message of its own, separate from the one for a task that is
    // already closed.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Tasks.Close(999, TCorrectionState::cstDone, User, QString()); }),
              QStringLiteral("Nie znaleziono wpisu listy „Korekty do zrobienia” (id 999) - mógł zostać usunięty na innym stanowisku."));
}

// Amounts are rounded before they are stored, and the rounded value is written back into the task.
// The column is compared as well, in ten-thousandths: 12.35 must be there as 123500.
TEST_F(CorrectionRepositoryTest, AmountsAreKeptToTheGroszRoundedHalfAwayFromZero)
{
    // The pair 12.345 and -12.345 shows that halves move away from zero on both sides. 12.3449
    // must give 12.34: rounding it first to 12.345 and then again would give 12.35.
    const struct {
        const char* Given;
        const char* Stored;
    } cases[] = {{"12.345", "12.35"}, {"-12.345", "-12.35"}, {"12.3449", "12.34"}, {"0", "0"}};
    int month = 1;
    for (const auto& c : cases) {
        // Each amount gets a month of its own. In the same month the second Add would find the
        // first task open and refresh it instead of storing a new row.
        TCorrectionTask t = Task(QStringLiteral("EwidencjaVAT"), 2025, month++, QStringLiteral("kwota %1").arg(QLatin1String(c.Given)));
        t.Amount = Money(c.Given);
        Tasks.Add(t, User);
        EXPECT_EQ(t.Amount, Money(c.Stored)) << c.Given;
        // What the column holds, not only what is read back.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(ROUND(kwota * 10000) AS INTEGER) FROM korekta_do_zrobienia WHERE id = %1").arg(t.Id)),
                  QString::number(Money(c.Stored).Raw()))
            << c.Given;
    }
}

TEST_F(CorrectionRepositoryTest, ListsAreOrderedByPeriodKindAndIdAndDecodeEveryCode)
{
    // Stored first, so it has the lowest id, yet it must come last in the list: the period and the
    // kind are compared before the id.
    Stored(Task(QStringLiteral("DziennikKsiag"), 2025, 3, QStringLiteral("dziennik marzec"), TCorrectionEvent::ceApprovedInClosedPeriod, 0,
                TCorrectionLedgerKind::clkJournal));
    const TCorrectionTask closed = Stored(Task(QStringLiteral("EwidencjaVAT"), 2025, 3, QStringLiteral("vat marzec")));
    // Month 0, the whole year, sorts ahead of the months of that year.
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2024, 0, QStringLiteral("rok 2024")));
    Stored(Task(QStringLiteral("EwidencjaVAT"), 2024, 12, QStringLiteral("grudzień")));
    Tasks.Close(closed.Id, TCorrectionState::cstDone, User, QString());
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    // The earliest period of all. It would head the list if tasks of other companies were not
    // filtered out.
    TCorrectionTask foreign = Task(QStringLiteral("EwidencjaVAT"), 2020, 1, QStringLiteral("inna firma"));
    foreign.CompanyId = other;
    Tasks.Add(foreign, User);

    // The closed task keeps its place among the open ones. For March 2025 the VAT ledger precedes
    // the journal.
    EXPECT_EQ(States(), (QStringList{QStringLiteral("rok 2024: Do zrobienia"), QStringLiteral("grudzień: Do zrobienia"),
                                     QStringLiteral("vat marzec: Zrobione"), QStringLiteral("dziennik marzec: Do zrobienia")}));
    EXPECT_EQ(Tasks.List(Company, true).size(), 3);

    // The table accepts this code, so it is the repository that has to refuse it on reading. One
    // such row makes the whole list fail; it is not skipped.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE korekta_do_zrobienia SET rodzaj = 9 WHERE opis = 'grudzień'"));
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { Tasks.List(Company, true); }),
              QStringLiteral("Nieznany rodzaj ewidencji wpisu listy „Korekty do zrobienia”: 9."));
}

TEST(CorrectionTaskTextTest, PeriodsCodesAndTexts)
{
    // Without a year there is no period to show, whatever the month.
    EXPECT_EQ(CorrectionPeriodText(0, 3), QString());
    // A month outside 1 to 12 is left out and only the year remains, the same as for month 0.
    EXPECT_EQ(CorrectionPeriodText(2024, 13), QStringLiteral("2024"));
    EXPECT_EQ(CorrectionPeriodText(2024, 0), QStringLiteral("2024"));
    EXPECT_EQ(CorrectionPeriodText(2024, 1), QStringLiteral("01.2024"));
    EXPECT_EQ(CorrectionPeriodText(2025, 3), QStringLiteral("03.2025"));
    TCorrectionTask t;
    t.Year = 2025;
    t.Month = 0;
    // A whole-year task starts on 1 January.
    EXPECT_EQ(CorrectionTaskPeriodStart(t), EncodeDate(2025, 1, 1));
    t.Year = 0;
    // Without a year the start is the zero date and not an exception.
    EXPECT_EQ(CorrectionTaskPeriodStart(t), 0);

    EXPECT_EQ(TCorrectionRepository::KindFromCode(5), TCorrectionLedgerKind::clkJournal);
    EXPECT_EQ(TCorrectionRepository::SourceKindCode(TCorrectionSourceKind::cskPurchase), 1);
    // Each decoder refuses a code it does not know, with a message that names the field and the
    // code, instead of falling back to some default.
    EXPECT_EQ(MessageOf<ECorrectionError>([] { TCorrectionRepository::EventFromCode(6); }),
              QStringLiteral("Nieznane zdarzenie wpisu listy „Korekty do zrobienia”: 6."));
    EXPECT_EQ(MessageOf<ECorrectionError>([] { TCorrectionRepository::SourceKindFromCode(2); }),
              QStringLiteral("Nieznany rodzaj dokumentu wpisu listy „Korekty do zrobienia”: 2."));
    EXPECT_EQ(MessageOf<ECorrectionError>([] { TCorrectionRepository::StateFromCode(0); }),
              QStringLiteral("Nieznany stan wpisu listy „Korekty do zrobienia”: 0."));
    // The provider's name is accepted in lower case.
    EXPECT_TRUE(TCorrectionRepository::IsSupportedProvider(QStringLiteral("sqlite")));
    EXPECT_FALSE(TCorrectionRepository::IsSupportedProvider(QStringLiteral("Oracle")));
    // A missing connection is refused in the constructor, before any query is made.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TCorrectionRepository r(nullptr); }),
              QStringLiteral("Lista „Korekty do zrobienia” wymaga połączenia z bazą danych."));
}

} // namespace
