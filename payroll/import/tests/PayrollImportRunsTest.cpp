// The payroll import's runs over the test store: each table checked, then saved through the same steps,
// and what was saved read back.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollImportEmployees.h"
#include "payroll/import/uPayrollKeduFile.h"
#include "payroll/storage/uRcaReports.h"
#include "payroll/import/uPriorAbsenceImport.h"
#include "payroll/storage/uWageHistory.h"

#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "users/uUsers.h"

namespace {

// Dates are whole days: EncodeDate sets no time of day, so the values built here compare equal to
// dates read from the file or from the store.
TDateTime Day(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// An expected line holds just what the tests compare through LinesText: the file row, the action
// and the text. A line's PersonName is not part of it, so tests that care about the name check it
// separately.
struct TLineText {
    int Row;
    TPayrollImportAction Action;
    QString Text;
};

// All lines become one string, so a single comparison covers their number, order, rows, actions
// and texts, and a failure prints both lists whole. Action and text go into the same arg call,
// which replaces both in one pass; a text that itself contains "%1" or "%2" is therefore not
// filled in a second time.
QString LinesText(const TPayrollImportLines& ALines)
{
    QStringList out;
    for (const TPayrollImportLine& l : ALines)
        out << QStringLiteral("%1|%2|%3").arg(l.Row).arg(ImportActionText(l.Action), l.Text);
    return out.join(u'\n');
}

// Must format exactly as the overload for real lines does. A change to the separator or the order
// in one of them makes every comparison of expected with actual lines fail.
QString LinesText(const QList<TLineText>& ALines)
{
    QStringList out;
    for (const TLineText& l : ALines)
        out << QStringLiteral("%1|%2|%3").arg(l.Row).arg(ImportActionText(l.Action), l.Text);
    return out.join(u'\n');
}

// Googletest builds a new fixture object for each test, so a test may change Settings without
// affecting the next one. The store, the company and the row helpers come from the base class.
class PayrollImportRunsTest : public TPayrollRowsTest {
protected:
    // A header of field keys and data rows; the file rows are 2, 3, … unless given.
    static TPayrollTableFile Table(const QStringList& AKeys, const QList<QStringList>& ARows, QList<int> ANumbers = {})
    {
        QList<QStringList> rows{AKeys};
        rows << ARows;
        // FromRows gets one number for each row including the header, which is row 1. With two
        // data rows and no numbers given, the list becomes 1, 2, 3; given {7, 8, 9} for three data
        // rows it becomes 1, 7, 8, 9. Callers therefore pass numbers for the data rows alone, one
        // per row.
        if (ANumbers.isEmpty())
            for (int i = 0; i <= ARows.size(); ++i)
                ANumbers << i + 1;
        else
            ANumbers.prepend(1);
        return TPayrollTableFile::FromRows(rows, ANumbers, QStringLiteral("/tmp/dane/plik.csv"), QStringLiteral("CSV"));
    }
    // The mapping is positional: one entry for each field of the kind, in the order of ForKind,
    // holding the column where that field's key stands in AKeys. indexOf gives -1 for a field
    // without a column. Keys that belong to no field of the kind are simply not mapped, which lets
    // one set of keys be tried with several kinds.
    static TPayrollImportMapping Mapping(TPayrollImportKind AKind, const QStringList& AKeys)
    {
        TPayrollImportMapping m;
        for (const TPayrollImportField& f : TPayrollImportFields::ForKind(AKind))
            m << int(AKeys.indexOf(f.Key));
        return m;
    }
    // A new importer is made for every call, so a save after a check shares nothing with it but
    // the store and Settings. That is what makes the repeated imports below meaningful: any
    // difference between two runs comes from what was written.
    TPayrollImportResult Import(TPayrollImportKind AKind, const QStringList& AKeys, const QList<QStringList>& ARows, bool ASave,
                                QList<int> ANumbers = {})
    {
        const TPayrollTableFile table = Table(AKeys, ARows, ANumbers);
        TPayrollImporter importer(&Repo);
        return importer.Run(AKind, table, Mapping(AKind, AKeys), Settings, QStringLiteral("kadrowa"), ASave);
    }
    // The number comes back as text, hence the comparisons with "1" or "0" in quotes. The table
    // name is pasted into the SQL as it stands, because a name cannot be a bound parameter.
    QString Count(const QString& ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(ATable)); }

    // The date is the transition date: openings sum up the year to the day before it, and a
    // running contract is settled from it. Tests change the company, the transition date or
    // UpdatePersons here before they call Import.
    TPayrollImportSettings Settings{Company, Day(2025, 3, 1), false, QStringLiteral("/tmp/dane/plik.csv")};
    // Both numbers carry a correct check digit, without which the import refuses the row. The
    // digits are weighted 1, 3, 7, 9 in turn; for 8503151000 the sum is 73, so the check digit is
    // 10 - 3 = 7. The same number ending in 1 serves below as the faulty one.
    const QString AnnaPesel = QStringLiteral("85031510007");
    const QString JanPesel = QStringLiteral("90010112349");
};

// Covers what does not depend on the rows' content: the refusals thrown as EPayrollError before
// any line is made, the summary text of a result, and the small lookups the importers share.
TEST_F(PayrollImportRunsTest, TheDriverRefusesBeforeReadingAndSumsUp)
{
    const TPayrollTableFile table = Table({QStringLiteral("pesel"), QStringLiteral("rok")}, {{AnnaPesel, QStringLiteral("2024")}});
    TPayrollImporter importer(&Repo);
    // The table maps the year but neither the month nor the whole period, and a year alone does
    // not name a month, so the run stops on the missing columns.
    const QString wages = MessageOf<EPayrollError>([&] {
        importer.Run(pikWages, table, Mapping(pikWages, table.Headers), Settings, {}, false);
    });
    // The beginning and the end are compared separately, so other missing columns may be listed
    // between them without breaking the test.
    EXPECT_TRUE(wages.startsWith(QStringLiteral("Wskaż kolumny pliku: "))) << wages.toStdString();
    EXPECT_TRUE(wages.endsWith(QStringLiteral("Okres (RRRR-MM) albo Rok i Miesiąc."))) << wages.toStdString();

    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("imie")};
    // PESEL and first name are mapped, so the surname is the one column reported. Address and
    // contract columns are absent too and are not demanded at this stage.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Import(pikEmployees, keys, {{AnnaPesel, QStringLiteral("Anna")}}, false); }),
              QStringLiteral("Wskaż kolumny pliku: Nazwisko."));
    // The same two columns are enough for openings: an empty message means that nothing was
    // thrown. Anna is not in the store here, which does not stop the run either, as faults of
    // single rows go into the lines.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Import(pikOpenings, keys, {{AnnaPesel, QStringLiteral("Anna")}}, false); }), QString());
    // KEDU files have no columns to map and go through RunKedu, so Run refuses the kind even with
    // an empty mapping.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { importer.Run(pikKedu, table, {}, Settings, {}, false); }),
              QStringLiteral("Plik KEDU - import bez kolumn (RunKedu)."));
    // The company is looked up even when the table has no data rows: the next import passes none
    // and still fails.
    Settings.CompanyId = 999;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Import(pikOpenings, keys, {}, true); }), QStringLiteral("Nie znaleziono firmy (id 999)."));

    // Text() starts with "Do zapisania" or "Zapisano" by the Saved flag alone; the figures are
    // counted from Lines at the moment of the call.
    TPayrollImportResult empty;
    EXPECT_EQ(empty.Text(), QStringLiteral("Do zapisania: nowe 0, zmiany 0, bez zmian 0, błędy 0."));
    empty.Saved = true;
    EXPECT_EQ(empty.Text(), QStringLiteral("Zapisano: nowe 0, zmiany 0, bez zmian 0, błędy 0."));
    // One unchanged line, one error and one update: Changes() gives 1, since unchanged and faulty
    // lines do not count as changes. The messages follow the totals, each on its own line after
    // \r\n.
    empty.Lines = {MakeImportLine(1, {}, {}, piaUnchanged, {}), MakeImportLine(2, {}, {}, piaError, {}), MakeImportLine(3, {}, {}, piaUpdate, {})};
    empty.Messages = {QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(empty.Changes(), 1);
    EXPECT_EQ(empty.Text(), QStringLiteral("Zapisano: nowe 0, zmiany 1, bez zmian 1, błędy 1.\r\na\r\nb"));

    // An empty PESEL must not match a person whose PESEL is empty as well; otherwise any row
    // without the number would be taken for that person.
    TContractPerson nobody;
    EXPECT_EQ(IndexOfPesel({nobody}, QString()), -1);
    // A key that the kind does not have reads as an empty value and serves as its own caption, so
    // neither lookup throws.
    const TRowValues values = TRowValues::Create(pikWages, table, Mapping(pikWages, table.Headers));
    EXPECT_EQ(values.Value(0, QStringLiteral("rok")), QStringLiteral("2024"));
    EXPECT_EQ(values.Value(0, QStringLiteral("nieznane")), QString());
    EXPECT_EQ(values.Caption(QStringLiteral("nieznane")), QStringLiteral("nieznane"));
}

// Rows are grouped into persons by PESEL, and each person gives one line under the first of its
// rows. The table is first checked, then saved, then saved once more over its own result.
TEST_F(PayrollImportRunsTest, EmployeeCardsAndHistoryAreCheckedThenSaved)
{
    AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("kod_pocztowy"),
                           QStringLiteral("miejscowosc"), QStringLiteral("nr_domu"), QStringLiteral("wiersz"), QStringLiteral("od"), QStringLiteral("do"), QStringLiteral("etat"), QStringLiteral("kwota"),
                           QStringLiteral("stanowisko")};
    // These are file rows 2 to 7. Row 2 finds the stored Anna despite the space inside the PESEL.
    // Rows 3, 5 and 6 belong to Jan: his card with an ended contract, the next contract and a
    // change of terms. Row 4 has no PESEL and row 7 a wrong check digit. Some rows are one cell
    // shorter than the header, and the cell that is not there reads as empty.
    const QList<QStringList> rows{
        {QStringLiteral("8503151000 7"), QStringLiteral("Nowak"), QStringLiteral("Anna"), {}, {}, {}, {}, {}, {}, {}, {}},
        {JanPesel, QStringLiteral("KOWAL"), QStringLiteral("JAN"), QStringLiteral("00 950"), QStringLiteral("WARSZAWA"), QStringLiteral("7"),
         QStringLiteral("umowa"),
         QStringLiteral("2020-06-01"), QStringLiteral("2021-05-31"), QStringLiteral("3/4"), QStringLiteral("4000"), QStringLiteral("Księgowa")},
        {QString(), QStringLiteral("Bez"), QStringLiteral("Peselu"), {}, {}, {}, {}, {}, {}, {}, {}},
        {JanPesel, {}, {}, {}, {}, {}, QStringLiteral("umowa"), QStringLiteral("2021-06-01"), {}, QStringLiteral("3/4"), QStringLiteral("5000"), QStringLiteral("Księgowa")},
        {JanPesel, {}, {}, {}, {}, {}, QStringLiteral("zmiana"), QStringLiteral("2023-01-01"), {}, {}, QStringLiteral("6000")},
        {QStringLiteral("85031510001"), QStringLiteral("Zły"), QStringLiteral("Pesel"), {}, {}, {}, {}, {}, {}, {}, {}},
    };
    // Rows that cannot be assigned to a person come first, here 4 and 7, and then the persons in
    // file order. Rows 5 and 6 have no lines of their own; they show in the counts of row 3's
    // line.
    const QString expected = LinesText(QList<TLineText>{
        {4, piaError, QStringLiteral("Brak PESEL-u.")},
        {7, piaError, QStringLiteral("PESEL jest niepoprawny (suma kontrolna lub data urodzenia).")},
        {2, piaUnchanged, QStringLiteral("osoba w kartotece")},
        {3, piaNew, QStringLiteral("nowa osoba w kartotece; umowy: 2, zmiany warunków: 1")},
    });
    // A check gives the same lines as a save but writes nothing, so Anna remains the one person in
    // the table.
    const TPayrollImportResult check = Import(pikEmployees, keys, rows, false);
    EXPECT_EQ(LinesText(check.Lines), expected);
    EXPECT_EQ(Count(QStringLiteral("umowa_wykonawca")), QStringLiteral("1"));

    // Jan's first contract ends on 2021-05-31 and is stored as settled from the following day,
    // 2021-06-01, while the open one is settled from the transition date in Settings, 2025-03-01.
    // The kind of contract is derived too, as the file has no column for it.
    const TPayrollImportResult saved = Import(pikEmployees, keys, rows, true);
    EXPECT_EQ(LinesText(saved.Lines), expected);
    EXPECT_TRUE(saved.Saved);
    // Index 3 is Jan's line, after the two faulty rows and Anna. The name is in normal case
    // although the file has it in capitals.
    EXPECT_EQ(saved.Lines[3].PersonName, QStringLiteral("Kowal Jan"));
    // Values are tidied on the way to the card: "00 950" becomes 00-950, the capitals turn into
    // normal case, and the country, which has no column in the file, is filled in as PL.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT nazwisko || ' ' || imie || ' ' || kod_pocztowy || ' ' || miejscowosc || ' ' || kod_kraju FROM umowa_wykonawca "
                                    "WHERE pesel = '%1'")
                         .arg(JanPesel)),
              QStringLiteral("Kowal Jan 00-950 Warszawa PL"));
    // The first contract ended: fixed term; the running one indefinite, settled from the transition; the
    // change without a post keeps the contract's 3/4.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(rodzaj || ':' || etat_licznik || '/' || etat_mianownik || ':' || "
                                    "COALESCE(substr(rozliczana_od, 1, 10), '-'), ' ') FROM (SELECT * FROM umowa_o_prace ORDER BY "
                                    "data_rozpoczecia)")),
              QStringLiteral("2:3/4:2021-06-01 3:3/4:2025-03-01"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT etat_licznik || '/' || etat_mianownik || ' ' || wynagrodzenie FROM umowa_o_prace_zmiana")),
              QStringLiteral("3/4 6000"));

    // Imported again: every history row now overlaps what was saved, and nothing more is written.
    const TPayrollImportResult again = Import(pikEmployees, keys, rows, true);
    // The two rows without a usable PESEL and Anna's come back as before. Jan's line is now an
    // error whose text points at his contract in row 3, and the contract count stays at 2.
    ASSERT_EQ(again.Lines.size(), 4);
    EXPECT_EQ(again.Lines[3].Action, piaError);
    EXPECT_TRUE(again.Lines[3].Text.contains(QStringLiteral("Wiersz 3"))) << again.Lines[3].Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("umowa_o_prace")), QStringLiteral("2"));
}

// History rows are checked as a numbered list of one person, while the user sees the numbers of
// the file. These cases use file numbers with gaps, so that a list position reported by mistake
// would show.
TEST_F(PayrollImportRunsTest, RowFaultsNameTheFileRows)
{
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("wiersz"),
                           QStringLiteral("od"), QStringLiteral("rodzaj_umowy"), QStringLiteral("etat"), QStringLiteral("staz"),
                           QStringLiteral("miejscowosc"), QStringLiteral("nr_domu"), QStringLiteral("kod_pocztowy"),
                           QStringLiteral("stanowisko"), QStringLiteral("kwota")};
    // Rows 7 and 9 of the file are the person's history; the change lies outside the contract.
    const TPayrollImportResult plan = Import(pikEmployees, keys,
                                             {{AnnaPesel, QStringLiteral("Nowak"), QStringLiteral("Anna"), {}, QStringLiteral("2022-01-01"),
                                               QStringLiteral("na czas nieokreślony"), {}, {}, QStringLiteral("Łódź"), QStringLiteral("1"), QStringLiteral("90-001"), QStringLiteral("Kasjer"), QStringLiteral("5000")},
                                              {JanPesel, QStringLiteral("Kowal"), QStringLiteral("Jan"), {}, {}, {}, {}, {}, QStringLiteral("Łódź"), QStringLiteral("2"), QStringLiteral("90-001"), {}, {}},
                                              {AnnaPesel, {}, {}, QStringLiteral("zmiana"), QStringLiteral("2021-01-01"), {}, {}, {}, {}, {}, {}, {}, {}}},
                                             false, {7, 8, 9});
    // Rows 7 and 9 share a PESEL and make one line; row 8 is the other person.
    ASSERT_EQ(plan.Lines.size(), 2);
    EXPECT_EQ(plan.Lines[0].Action, piaError);
    // The contract starts on 2022-01-01 and the change on 2021-01-01, before it. The fault is put
    // against the change, third in the table but row 9 of the file.
    EXPECT_TRUE(plan.Lines[0].Text.startsWith(QStringLiteral("Wiersz 9"))) << plan.Lines[0].Text.toStdString();
    // Jan has neither a start date nor a row kind, so his row is a card without history and the
    // text has no contract counts.
    EXPECT_EQ(plan.Lines[1].Text, QStringLiteral("nowa osoba w kartotece"));

    // Unreadable cells do not stop the reading: the faults of both rows are collected and joined
    // into one text, so that the user can correct them all at once.
    const TPayrollImportResult cells = Import(pikEmployees, keys,
                                              {{AnnaPesel, QStringLiteral("Nowak"), QStringLiteral("Anna"), {}, QStringLiteral("32.13.2022"),
                                                {}, {}, QStringLiteral("dużo"), QStringLiteral("Łódź"), QStringLiteral("1"), QStringLiteral("90-001"), QStringLiteral("Kasjer"), QStringLiteral("5000")},
                                               {AnnaPesel, {}, {}, {}, QStringLiteral("2022-01-01"), QStringLiteral("zlecenie"),
                                                QStringLiteral("pół"), {}, {}, {}, {}, {}, {}}},
                                              false, {4, 6});
    ASSERT_EQ(cells.Lines.size(), 1);
    // The line carries the person's first row, 4. The seniority fault belongs to the person and
    // has no row in front; the faults of history cells name their own rows, 4 and 6.
    EXPECT_EQ(cells.Lines[0].Row, 4);
    EXPECT_EQ(cells.Lines[0].Text,
              QStringLiteral("Staż przed pierwszą umową (miesiące): „dużo” nie jest liczbą miesięcy. Wiersz 4: Data od „32.13.2022” nie "
                             "jest datą. Wiersz 6: nieznany rodzaj umowy „zlecenie” (na okres próbny, na czas określony, na czas "
                             "nieokreślony). Wiersz 6: etat „pół” - podaj ułamek (np. 1/1, 3/4) albo 0,75."));

    // Numbers in the message are positions counted from 1 in the list of file rows: 2 becomes 9
    // and 1 becomes 7. The 5 has no entry in a list of two and stays as it is.
    EXPECT_EQ(RenumberRowMessage(QStringLiteral("Wiersz 2: nakłada się na umowę z wiersza 1; wierszu 5 bez zmian"), {7, 9}),
              QStringLiteral("Wiersz 9: nakłada się na umowę z wiersza 7; wierszu 5 bez zmian"));
}

// A person's card and contracts are saved together. Here the contract, written after the card,
// fails for both a stored and a new person.
TEST_F(PayrollImportRunsTest, AFailedSaveLeavesNothingOfThePerson)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open with the
    // earlier writes in it. The card would remain if the import did not roll it back itself.
    Exec(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON umowa_o_prace BEGIN SELECT RAISE(ABORT, 'awaria dysku'); END"));
    // With this set, Anna's new surname is written to her stored card, so there is an update to
    // undo beside Jan's new card.
    Settings.UpdatePersons = true;
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("od"),
                           QStringLiteral("miejscowosc"), QStringLiteral("nr_domu"), QStringLiteral("kod_pocztowy"),
                           QStringLiteral("stanowisko"), QStringLiteral("kwota")};
    const QString code = QStringLiteral("90-001"), city = QStringLiteral("Łódź"), house = QStringLiteral("1");
    const TPayrollImportResult result = Import(pikEmployees, keys,
                                               {{AnnaPesel, QStringLiteral("Nowakowska"), QStringLiteral("Anna"), QStringLiteral("2022-01-01"), city, house, code, QStringLiteral("Kasjer"), QStringLiteral("5000")},
                                                {JanPesel, QStringLiteral("Kowal"), QStringLiteral("Jan"), QStringLiteral("2022-01-01"), city, house, code, QStringLiteral("Kasjer"), QStringLiteral("5000")}},
                                               true);
    ASSERT_EQ(result.Lines.size(), 2);
    // The failure of one person does not leave Run as an exception: it becomes that person's error
    // line and the next person is still tried, which is why both lines are here.
    for (const TPayrollImportLine& line : result.Lines) {
        EXPECT_EQ(line.Action, piaError);
        EXPECT_TRUE(line.Text.startsWith(QStringLiteral("Zapis: "))) << line.Text.toStdString();
        // The prefix "Zapis: " is 7 characters long, so a longer text means that the cause follows
        // it.
        EXPECT_GT(line.Text.size(), 7);
    }
    // Neither the new card nor the update of the stored one outlives the failed contract.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(nazwisko) FROM umowa_wykonawca")), QStringLiteral("Nowak"));
    // The same id shows that the stored card was left in place, not deleted and written anew.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id FROM umowa_wykonawca")).toInt(), anna);
}

// The contracts of one import are numbered on from the company's largest number of their year, as one at a
// time would be; a number given to a person whose save failed goes to the next one.
TEST_F(PayrollImportRunsTest, ContractsOfAnImportAreNumberedOnWithoutGaps)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    // The larger number, 40, belongs to 2021. Contracts of 2022 must go on from 7, which shows
    // that the largest number is looked for within the year.
    AddContract(anna, {QStringLiteral("UP/7/2022"), QStringLiteral("2022-01-01"), QStringLiteral("2022-01-31")});
    AddContract(anna, {QStringLiteral("UP/40/2021"), QStringLiteral("2021-01-01"), QStringLiteral("2021-01-31")});
    // The trigger fails for one post only, so a single person in the middle of the file can be
    // made to fail while those around him are saved.
    Exec(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON umowa_o_prace WHEN NEW.stanowisko = 'Awaria' BEGIN "
                        "SELECT RAISE(ABORT, 'awaria dysku'); END"));
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("od"),
                           QStringLiteral("miejscowosc"), QStringLiteral("nr_domu"), QStringLiteral("kod_pocztowy"),
                           QStringLiteral("stanowisko"), QStringLiteral("kwota")};
    const QString code = QStringLiteral("90-001"), city = QStringLiteral("Łódź"), house = QStringLiteral("1");
    // The arguments are read as Latin-1, so they must be plain ASCII; a Polish letter in a UTF-8
    // source would arrive as two wrong characters. City and house come from the variables above
    // and may have such letters.
    const auto row = [&](const char* APesel, const char* AName, const char* AFrom, const char* APost) {
        return QStringList{QString::fromLatin1(APesel), QString::fromLatin1(AName), QStringLiteral("Jan"), QString::fromLatin1(AFrom),
                           city, house, code, QString::fromLatin1(APost), QStringLiteral("5000")};
    };
    // Kowal gets UP/8/2022. Zieba's save fails, so his 9 is free again and goes to Lis. Mak's
    // contract starts in 2023, a year without contracts, and gets number 1.
    const TPayrollImportResult result = Import(pikEmployees, keys,
                                               {row("90010112349", "Kowal", "2022-03-01", "Kasjer"),
                                                row("88121233336", "Zieba", "2022-04-01", "Awaria"),
                                                row("75050555558", "Lis", "2022-05-01", "Kasjer"),
                                                row("92020244441", "Mak", "2023-02-01", "Kasjer")},
                                               true);
    ASSERT_EQ(result.Lines.size(), 4);
    EXPECT_EQ(result.Lines[1].Action, piaError);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT group_concat(numer, ' ') FROM (SELECT numer FROM umowa_o_prace ORDER BY id)")),
              QStringLiteral("UP/7/2022 UP/40/2021 UP/8/2022 UP/9/2022 UP/1/2023"));
}

// A row either adds a month or corrects the stored one; in a corrected month, an empty cell leaves
// the stored amount alone. November is put in the store first to have something to correct.
TEST_F(PayrollImportRunsTest, WageMonthsAreAddedOrCorrected)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    TWageHistoryRepository history(&Repo);
    TWageHistoryMonth stored = NewWageHistoryMonth(Company, anna, 2024, 11);
    stored.FixedAmount = Currency::FromString(QStringLiteral("5000"));
    stored.VariableAmount = Currency::FromString(QStringLiteral("700"));
    stored.BonusPeriod = TBonusPeriod::bnpQuarterly;
    stored.BonusAmount = Currency::FromString(QStringLiteral("900"));
    stored.BonusFrom = Day(2024, 7, 1);
    stored.BonusTo = Day(2024, 9, 30);
    stored.Notes = QStringLiteral("ręcznie");
    history.SaveMonth(stored, QStringLiteral("anna"));

    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("okres"),
                           QStringLiteral("rok"), QStringLiteral("miesiac"), QStringLiteral("stale"), QStringLiteral("zmienne"),
                           QStringLiteral("dni_pracy"), QStringLiteral("usprawiedliwione"), QStringLiteral("premia_rodzaj"), QStringLiteral("premia_kwota")};
    // File rows 2 to 7. Row 2 corrects November: the amount has a space and a comma, and the bonus
    // kind is given while its amount is empty. Row 3 names October by year and month, row 4 names
    // it again as a period. Row 5 has a year that is not accepted, row 6 a bonus amount without
    // its kind, and row 7 a person who is not in the store.
    const QList<QStringList> rows{
        {AnnaPesel, {}, {}, QStringLiteral("2024-11"), {}, {}, {}, QStringLiteral("1 234,50"), {}, {}, QStringLiteral("kwartalna"), {}},
        {AnnaPesel, {}, {}, {}, QStringLiteral("2024"), QStringLiteral("10"), QStringLiteral("5000"), {}, QStringLiteral("21"),
         QStringLiteral("3"), {}, {}},
        {AnnaPesel, {}, {}, QStringLiteral("2024-10"), {}, {}, {}, {}, {}, {}, {}, {}},
        {AnnaPesel, {}, {}, {}, QStringLiteral("1999"), QStringLiteral("12"), {}, {}, {}, {}, {}, {}},
        {AnnaPesel, {}, {}, QStringLiteral("2024-09"), {}, {}, {}, {}, {}, {}, {}, QStringLiteral("300")},
        {JanPesel, QStringLiteral("Kowal"), QStringLiteral("Jan"), QStringLiteral("2024-09"), {}, {}, {}, {}, {}, {}, {}, {}},
    };
    // Row 2 shows the month as it will be after the correction: 5 000,00 comes from the store, 1
    // 234,50 from the file. Row 5 gets the message for a missing month, as its year and month do
    // not give a usable one.
    const QString expected = LinesText(QList<TLineText>{
        {2, piaUpdate, QStringLiteral("%1: stałe 5 000,00, zmienne 1 234,50").arg(MonthYearText(2024, 11))},
        {3, piaNew, QStringLiteral("%1: stałe 5 000,00, zmienne 0,00").arg(MonthYearText(2024, 10))},
        {4, piaError, QStringLiteral("%1 - drugi wiersz tego miesiąca w pliku.").arg(MonthYearText(2024, 10))},
        {5, piaError, QStringLiteral("Podaj miesiąc (okres RRRR-MM albo rok i miesiąc).")},
        {6, piaError, QStringLiteral("%1: Premia - podaj rodzaj (kwartalna albo roczna).").arg(MonthYearText(2024, 9))},
        {7, piaError, QStringLiteral("Brak pracownika z tym PESEL-em w kartotece (najpierw import pracowników).")},
    });
    EXPECT_EQ(LinesText(Import(pikWages, keys, rows, false).Lines), expected);
    // The save must give the same lines as the check. Had the check written October, row 3 would
    // now be an update instead of a new month.
    EXPECT_EQ(LinesText(Import(pikWages, keys, rows, true).Lines), expected);

    const TWageHistoryMonths months = history.GetMonths(Company, anna);
    const TWageHistoryMonth& november = months[TWageHistoryMonthArrayHelper::IndexOfMonth(months, 2024, 11)];
    // The variable amount is the one that the file gave. The fixed amount, the bonus amount and
    // the notes had empty cells or no column and are as entered by hand.
    EXPECT_EQ(november.VariableAmount, Currency::FromString(QStringLiteral("1234.5")));
    EXPECT_EQ(november.FixedAmount, Currency::FromString(QStringLiteral("5000")));
    EXPECT_EQ(november.BonusAmount, Currency::FromString(QStringLiteral("900")));
    EXPECT_EQ(november.Notes, QStringLiteral("ręcznie"));
    const TWageHistoryMonth& october = months[TWageHistoryMonthArrayHelper::IndexOfMonth(months, 2024, 10)];
    // The file gives 21 working days and 3 days of excused absence; the days worked are derived as
    // 21 - 3 = 18.
    EXPECT_EQ(october.RequiredDays, 21);
    EXPECT_EQ(october.WorkedDays, 18);
    // A new month gets a note with the file's name without its folder. The corrected November
    // above keeps its own note.
    EXPECT_EQ(october.Notes, QStringLiteral("Z pliku plik.csv"));

    // The stored bonus without its kind in the file: the empty kind resets it.
    const TPayrollImportResult reset = Import(pikWages, keys, {{AnnaPesel, {}, {}, QStringLiteral("2024-11"), {}, {}, {}, {}, {}, {}, {}, {}}}, false);
    EXPECT_EQ(reset.Lines[0].Text, QStringLiteral("%1: Premia - podaj rodzaj (kwartalna albo roczna).").arg(MonthYearText(2024, 11)));
}

// Two sorts of failure are kept apart. A row with a bad value becomes an error line and the rest
// is saved; a failing database write ends the run with an exception and nothing of the file
// remains.
TEST_F(PayrollImportRunsTest, AWageFileIsSavedAsOneUnitOfWork)
{
    AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"), 0, JanPesel);
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("okres"), QStringLiteral("stale")};
    // The order matters for the rollback case. The trigger below fires on February with 5000,
    // which is the last row, so January for Anna and February for Jan have already been written
    // when it fails.
    const QList<QStringList> rows{{AnnaPesel, QStringLiteral("2024-01"), QStringLiteral("5000")},
                                  {JanPesel, QStringLiteral("2024-01"), QStringLiteral("abc")},
                                  {JanPesel, QStringLiteral("2024-02"), QStringLiteral("4000")},
                                  {AnnaPesel, QStringLiteral("2024-02"), QStringLiteral("5000")}};

    // A fault that stops the run undoes every month the file saved before it.
    Exec(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON historia_wynagrodzen WHEN NEW.miesiac = 2 AND NEW.skladniki_stale = 5000 "
                        "BEGIN SELECT RAISE(ABORT, 'awaria dysku'); END"));
    // The exception leaves Run here, unlike in the employee import, where a failed save becomes a
    // line of the person. The zero count that follows shows the two earlier months undone as well.
    EXPECT_THROW(Import(pikWages, keys, rows, true, {4, 7, 9, 12}), Exception);
    EXPECT_EQ(Count(QStringLiteral("historia_wynagrodzen")), QStringLiteral("0"));
    Exec(QStringLiteral("DROP TRIGGER awaria"));

    // A bad row names its line and writes nothing; the others are saved.
    const TPayrollImportResult saved = Import(pikWages, keys, rows, true, {4, 7, 9, 12});
    // Four rows give four lines, in file order and with the file's own numbers, so the bad second
    // row is reported as 7.
    ASSERT_EQ(saved.Lines.size(), 4);
    EXPECT_EQ(saved.Lines[1].Row, 7);
    EXPECT_EQ(saved.Lines[1].Action, piaError);
    EXPECT_EQ(saved.Lines[1].Text, QStringLiteral("%1: Składniki stałe: „abc” nie jest kwotą.").arg(MonthYearText(2024, 1)))
        << saved.Lines[1].Text.toStdString();
    EXPECT_EQ(saved.Count(piaNew), 3);
    EXPECT_EQ(Count(QStringLiteral("historia_wynagrodzen")), QStringLiteral("3"));
    // Jan has a saved February, so the total of 3 alone would not tell which month is absent. This
    // query shows that it is his January, the row with the unreadable amount.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen h JOIN umowa_wykonawca w ON w.id = h.id_umowa_wykonawca "
                                    "WHERE w.pesel = '%1' AND h.miesiac = 1").arg(JanPesel)),
              QStringLiteral("0"));
    // Neither the failed run nor the successful one may leave its transaction open, or the next
    // writes on this connection would silently join it.
    EXPECT_FALSE(Db.Connection().InTransaction());
}

// An opening holds a person's totals for the year up to the transition. The tax base is worked out
// when its cell is empty, and fields absent from the file keep their stored values.
TEST_F(PayrollImportRunsTest, TransitionYearTotalsWithTheTaxBaseRoundedAsTheLawRounds)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"), 0, JanPesel);
    const qint32 ewa = AddPerson(QStringLiteral("Wiśniewska"), QStringLiteral("Ewa"), 0, QStringLiteral("75050555558"));
    const qint32 adam = AddPerson(QStringLiteral("Zając"), QStringLiteral("Adam"), 0, QStringLiteral("88121233336"));
    // Adam's opening was saved with an earlier transition date, 1 February. The import below has
    // to change its date and advance while the revenue and the health contribution stay.
    TPayrollOpening kept = TPayrollOpening::New(Company, adam, 2025, Day(2025, 2, 1));
    kept.Revenue = Currency::FromString(QStringLiteral("7000"));
    kept.Health = Currency::FromString(QStringLiteral("543.60"));
    Repo.SaveOpening(kept, QStringLiteral("anna"));

    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("przychod"), QStringLiteral("koszty"), QStringLiteral("skladki_odliczone"),
                           QStringLiteral("podstawa_opodatkowania"), QStringLiteral("zaliczka"), QStringLiteral("uwagi")};
    // One character above the limit of 500 for notes.
    const QString longNote(501, u'x');
    // Anna's row gives all that the tax base is worked out from, Jan's just the revenue. Ewa's
    // gives a tax base of 0 and the long note, Adam's an advance alone. The fifth row repeats
    // Anna, and a second row for one person is refused.
    const QList<QStringList> rows{
        {AnnaPesel, QStringLiteral("10000,50"), QStringLiteral("250"), QStringLiteral("1371,07"), {}, {}, {}},
        {JanPesel, QStringLiteral("1000,50"), {}, {}, {}, {}, {}},
        {QStringLiteral("75050555558"), QStringLiteral("3000"), {}, {}, QStringLiteral("0"), {}, longNote},
        {QStringLiteral("88121233336"), {}, {}, {}, {}, QStringLiteral("120"), {}},
        {AnnaPesel, {}, {}, {}, {}, {}, {}},
    };
    // The text names the last day the totals cover, 28 February, which is the day before the
    // transition date of 1 March in Settings.
    const auto line = [](int ARow, TPayrollImportAction AAction, const char* ARevenue, const char* AAdvance) {
        return TLineText{ARow, AAction,
                         QStringLiteral("2025 r. do %1: przychód %2, zaliczki %3")
                             .arg(DateToText(Day(2025, 2, 28)), QString::fromUtf8(ARevenue), QString::fromUtf8(AAdvance))};
    };
    const QList<TLineText> checked{line(2, piaNew, "10 000,50", "0,00"), line(3, piaNew, "1 000,50", "0,00"), line(4, piaNew, "3 000,00", "0,00"),
                                   line(5, piaUpdate, "7 000,00", "120,00"),
                                   {6, piaError, QStringLiteral("Drugi wiersz pracownika w pliku.")}};
    EXPECT_EQ(LinesText(Import(pikOpenings, keys, rows, false).Lines), LinesText(checked));
    QList<TLineText> saved = checked;
    // The length of the notes is found out when the opening is saved, so the check shows row 4 as
    // new and the save turns it into an error. The other rows are saved all the same.
    saved[2] = {4, piaError, QStringLiteral("Uwagi - najwyżej 500 znaków.")};
    EXPECT_EQ(LinesText(Import(pikOpenings, keys, rows, true).Lines), LinesText(saved));

    TPayrollOpening o;
    ASSERT_TRUE(Repo.FindOpening(anna, 2025, o));
    // 10000.50 - 250 - 1371.07 = 8379.43, rounded to whole zlotys: 8379.
    EXPECT_EQ(o.TaxBase, Currency::FromString(QStringLiteral("8379")));
    ASSERT_TRUE(Repo.FindOpening(Scalar(QStringLiteral("SELECT id FROM umowa_wykonawca WHERE pesel = '%1'").arg(JanPesel)).toInt(), 2025, o));
    // The base is 1000.50, as costs and contributions are empty; a half goes up, giving 1001.
    EXPECT_EQ(o.TaxBase, Currency::FromString(QStringLiteral("1001")));
    EXPECT_FALSE(Repo.FindOpening(ewa, 2025, o));
    ASSERT_TRUE(Repo.FindOpening(adam, 2025, o));
    // The file has no column for the health contribution, so the stored 543.60 stays, while the
    // date moves from 1 February to the transition date of this import.
    EXPECT_EQ(o.Health, Currency::FromString(QStringLiteral("543.6")));
    EXPECT_EQ(DateToText(o.TransitionDate), DateToText(Day(2025, 3, 1)));

    // With a transition on 1 January no earlier part of the year exists to sum up. The row becomes
    // an error line that says so, not an exception.
    Settings.Transition = Day(2025, 1, 1);
    const TPayrollImportResult january = Import(pikOpenings, keys, {{AnnaPesel, {}, {}, {}, {}, {}, {}}}, false);
    EXPECT_EQ(january.Lines[0].Text,
              QStringLiteral("Przejście 1 stycznia - program liczy rok od początku, danych z poprzedniego programu nie wpisuje się."));
}

TEST_F(PayrollImportRunsTest, KindsOfPriorAbsences)
{
    using AK = TAbsenceKind;
    using ML = TMaternityLeave;
    // Kinds are recognised by name, whatever the case of the letters, or by ZUS code. Near names
    // must not be mixed up: the carer's leave and the care benefit differ in the first word, as do
    // sickness and examinations in pregnancy. The variant has a meaning for akMaternity; the other
    // rows carry mlMaternity, the value set before the call. Text after the name, as in "- 70%",
    // does not hinder the match.
    const struct {
        const char* Text;
        bool Known;
        AK Kind;
        ML Variant;
    } cases[] = {
        {"L4", true, AK::akSickness, ML::mlMaternity},
        {"zwolnienie lekarskie", true, AK::akSickness, ML::mlMaternity},
        {"331", true, AK::akSickness, ML::mlMaternity},
        {"Urlop rodzicielski - 70%", true, AK::akMaternity, ML::mlParental},
        {"urlop ojcowski", true, AK::akMaternity, ML::mlPaternity},
        {"urlop opiekuńczy", true, AK::akCarerLeave, ML::mlMaternity},
        {"zasiłek opiekuńczy", true, AK::akCare, ML::mlMaternity},
        {"choroba w ciąży", true, AK::akPregnancy, ML::mlMaternity},
        {"badania w ciąży", true, AK::akPrenatalExam, ML::mlMaternity},
        {"URLOP BEZPŁATNY", true, AK::akUnpaidLeave, ML::mlMaternity},
        {"nieobecność nieusprawiedliwiona", true, AK::akUnexcused, ML::mlMaternity},
        {"121", true, AK::akParentalLeave, ML::mlMaternity},
        {"329", false, AK::akSickness, ML::mlMaternity},
        {"delegacja", false, AK::akSickness, ML::mlMaternity},
        {"", false, AK::akSickness, ML::mlMaternity},
    };
    for (const auto& c : cases) {
        // KindOf writes its answer into these two, so they are set again for every case; a value
        // left from the previous one could otherwise pass for a result. For an unknown text they
        // are not compared.
        AK kind = AK::akSickness;
        ML variant = ML::mlMaternity;
        ASSERT_EQ(TPriorAbsenceImport::KindOf(QString::fromUtf8(c.Text), kind, variant), c.Known) << c.Text;
        if (c.Known) {
            EXPECT_EQ(kind, c.Kind) << c.Text;
            EXPECT_EQ(variant, c.Variant) << c.Text;
        }
    }

    TKeduRsaEntry rsa;
    rsa.DocumentNo = 4;
    rsa.Year = 2025;
    rsa.Month = 2;
    rsa.Code = QStringLiteral("329");
    // In an RSA entry the code 329 is passed over without an error. Typed into a table as a kind
    // it is unknown, as the cases above show, and the row is refused.
    EXPECT_TRUE(TPriorAbsenceImport::FromRsa(rsa).Skip);
    rsa.Code = QStringLiteral("350");
    // The entry has no dates at this point, yet the message is about the code: the code is looked
    // at first and the period after it. That is why 313, a known code, gets the message about the
    // period. The note is filled in even for an entry with an error.
    EXPECT_EQ(TPriorAbsenceImport::FromRsa(rsa).Error, QStringLiteral("kod 350 raportu RSA bez odpowiednika w programie - nieobecność wpisz ręcznie."));
    rsa.Code = QStringLiteral("313");
    EXPECT_EQ(TPriorAbsenceImport::FromRsa(rsa).Error, QStringLiteral("kod 313 raportu RSA bez poprawnego okresu od - do."));
    EXPECT_EQ(TPriorAbsenceImport::FromRsa(rsa).Notes, QStringLiteral("Raport ZUS RSA 2025-02"));
}

// Rows of one kind that touch or overlap are joined into one absence. The result is then held
// against the contracts, the date from which the program settles, and the absences already stored
// or planned.
TEST_F(PayrollImportRunsTest, PriorAbsencesAreMergedCheckedAndSaved)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    // Days before this date belong to the previous program and may be imported; from 1 March 2025
    // on, absences are entered in the program itself. The three unpaid leaves around it and around
    // the contract's start rely on these two dates.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-03-01 00:00:00.000' WHERE id = %1").arg(contract));
    // A prior absence on file ending the day before the next one of the file.
    TAbsence onFile = NewAbsence(Company, anna, TAbsenceKind::akCare, Day(2024, 11, 4), Day(2024, 11, 8));
    onFile.PriorProgram = true;
    Repo.SaveAbsence(onFile, QStringLiteral("anna"));

    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie"), QStringLiteral("rodzaj"),
                           QStringLiteral("od"), QStringLiteral("do")};
    // File rows 2 to 11. Rows 2, 3 and 4 are one sickness in mixed order: 11-20, 1-10 and 15-25
    // June. Row 6 starts on 9 November, the day after the stored care ends. Row 7 crosses 1 March
    // 2025 and row 8 lies wholly after it. Row 9 starts two days before the contract. Row 10 is a
    // person not in the store, without an end date. Row 11 overlaps the joined sickness.
    const QList<QStringList> rows{
        {AnnaPesel, {}, {}, QStringLiteral("331"), QStringLiteral("2024-06-11"), QStringLiteral("2024-06-20")},
        {AnnaPesel, {}, {}, QStringLiteral("zwolnienie lekarskie"), QStringLiteral("2024-06-01"), QStringLiteral("2024-06-10")},
        {AnnaPesel, {}, {}, QStringLiteral("L4"), QStringLiteral("2024-06-15"), QStringLiteral("2024-06-25")},
        {AnnaPesel, {}, {}, QStringLiteral("329"), QStringLiteral("2024-07-01"), {}},
        {AnnaPesel, {}, {}, QStringLiteral("zasiłek opiekuńczy"), QStringLiteral("2024-11-09"), QStringLiteral("2024-11-12")},
        {AnnaPesel, {}, {}, QStringLiteral("urlop bezpłatny"), QStringLiteral("2025-02-20"), QStringLiteral("2025-03-05")},
        {AnnaPesel, {}, {}, QStringLiteral("urlop bezpłatny"), QStringLiteral("2025-03-10"), QStringLiteral("2025-03-12")},
        {AnnaPesel, {}, {}, QStringLiteral("urlop bezpłatny"), QStringLiteral("2023-12-30"), QStringLiteral("2024-01-02")},
        {JanPesel, QStringLiteral("KOWAL"), QStringLiteral("JAN"), QStringLiteral("L4"), QStringLiteral("2024-06-01"), {}},
        {AnnaPesel, {}, {}, QStringLiteral("urlop bezpłatny"), QStringLiteral("2024-06-24"), QStringLiteral("2024-06-26")},
    };
    // Builds the text for any kind by taking the one for sickness and putting the given name in
    // place of the kind. The callers pass toUtf8() of a name; that temporary lives until the end
    // of the whole expression, so the pointer is still valid inside the call.
    const auto d = [](const char* AKind, TDateTime AFrom, TDateTime ATo) {
        return PriorAbsenceText(TAbsenceKind::akSickness, TMaternityLeave::mlMaternity, AFrom, ATo).replace(
            AbsenceKindText(TAbsenceKind::akSickness), QString::fromUtf8(AKind));
    };
    const QString sick = AbsenceKindText(TAbsenceKind::akSickness);
    const QString care = AbsenceKindText(TAbsenceKind::akCare);
    const QString unpaid = AbsenceKindText(TAbsenceKind::akUnpaidLeave);
    // A row whose kind is not known comes first, then the groups. The joined sickness has row 2,
    // its first row in the file, although the period starts with row 3. Row 7 is cut to 28
    // February, and the user is told to enter the remaining days in the program. Row 10, with an
    // empty end, counts as the single day 1 June.
    const QList<TLineText> expected{
        {5, piaError, QStringLiteral("kod 329: Rodzaj nieobecności (nazwa albo kod ZUS): nieznany rodzaj „329” (np. zwolnienie lekarskie, zasiłek opiekuńczy, "
                                     "urlop bezpłatny, urlop wychowawczy albo kod ZUS z raportu RSA: 331, 313, 111, 121).")},
        {2, piaNew, d(sick.toUtf8(), Day(2024, 6, 1), Day(2024, 6, 25)) + QStringLiteral(" (kod 331)")},
        {6, piaUpdate, QStringLiteral("przedłużenie nieobecności z kartoteki do %1 - %2: ")
                           .arg(DateToText(Day(2024, 11, 4)), DateToText(Day(2024, 11, 12)))
                           + d(care.toUtf8(), Day(2024, 11, 9), Day(2024, 11, 12))},
        {7, piaNew, d(unpaid.toUtf8(), Day(2025, 2, 20), Day(2025, 2, 28))
                        + QStringLiteral("; dni od %1 rozliczane w programie - wpisz je jako nieobecność w programie").arg(DateToText(Day(2025, 3, 1)))},
        {8, piaError, d(unpaid.toUtf8(), Day(2025, 3, 10), Day(2025, 3, 12))
                          + QStringLiteral(" - okres rozliczany w programie (umowa - „W programie od”): nieobecność wpisz w programie.")},
        {9, piaError, d(unpaid.toUtf8(), Day(2023, 12, 30), Day(2024, 1, 2))
                          + QStringLiteral(" - dzień %1 poza umową o pracę pracownika (najpierw przebieg zatrudnienia: import pracowników i "
                                           "umów albo „Przebieg zatrudnienia...”).")
                                .arg(DateToText(Day(2023, 12, 30)))},
        {10, piaError, d(sick.toUtf8(), Day(2024, 6, 1), Day(2024, 6, 1))
                           + QStringLiteral(" - brak osoby w kartotece (najpierw import pracowników i umów o pracę).")},
        {11, piaError, d(unpaid.toUtf8(), Day(2024, 6, 24), Day(2024, 6, 26))
                           + QStringLiteral(" - nakłada się na inną nieobecność pracownika (%1, %2 - %3).")
                                 .arg(sick, DateToText(Day(2024, 6, 1)), DateToText(Day(2024, 6, 25)))},
    };
    // The check already sees the sickness group as planned, so the overlapping unpaid leave fails there too.
    EXPECT_EQ(LinesText(Import(pikAbsences, keys, rows, false).Lines), LinesText(expected));
    // After the check the table still holds nothing but the care absence stored at the start.
    EXPECT_EQ(Count(QStringLiteral("nieobecnosc")), QStringLiteral("1"));
    EXPECT_EQ(LinesText(Import(pikAbsences, keys, rows, true).Lines), LinesText(expected));
    const TAbsences stored = Repo.GetAbsences(Company, anna, 0, 0);
    // Each absence as kind:from-to:prior program, so that one string shows whether an absence was
    // joined, extended or cut.
    QStringList spans;
    for (const TAbsence& a : stored)
        spans << QStringLiteral("%1:%2-%3:%4").arg(AbsenceKindToDb(a.Kind)).arg(DateToText(a.DateFrom), DateToText(a.DateTo)).arg(a.PriorProgram);
    // Three absences, not four: the care that was stored now runs from 4 to 12 November, extended
    // in place and not joined by a second one. All three are marked as coming from the prior
    // program.
    EXPECT_EQ(spans.join(u' '), QStringLiteral("1:%1-%2:1 6:%3-%4:1 8:%5-%6:1")
                                    .arg(DateToText(Day(2024, 6, 1)), DateToText(Day(2024, 6, 25)), DateToText(Day(2024, 11, 4)),
                                         DateToText(Day(2024, 11, 12)), DateToText(Day(2025, 2, 20)), DateToText(Day(2025, 2, 28))));
    // Imported again, the groups are on file.
    const TPayrollImportResult again = Import(pikAbsences, keys, rows.mid(0, 3), true);
    // The three sickness rows are joined before they are compared with the store, so they give one
    // line, and it matches the saved 1-25 June as a whole.
    ASSERT_EQ(again.Lines.size(), 1);
    EXPECT_EQ(again.Lines[0].Action, piaUnchanged);
    EXPECT_TRUE(again.Lines[0].Text.startsWith(QStringLiteral("nieobecność jest w kartotece: "))) << again.Lines[0].Text.toStdString();
}

// Calls the absence import directly with ready entries, which allows sources of different codes
// and periods over several years without building a file.
TEST_F(PayrollImportRunsTest, LongParentalLeavesAndRsaSourcesInOneGroup)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2015"), QStringLiteral("2015-01-01")});
    // The settling date is moved past all the entries, so none of them is cut or refused on its
    // account.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-01-01 00:00:00.000' WHERE id = %1").arg(contract));
    const auto entry = [&](int ARow, TAbsenceKind AKind, TDateTime AFrom, TDateTime ATo, const QString& ASource = {}) {
        TPriorAbsenceEntry e;
        e.Row = ARow;
        e.Pesel = AnnaPesel;
        e.Kind = AKind;
        e.DateFrom = AFrom;
        e.DateTo = ATo;
        e.Source = ASource;
        return e;
    };
    // The first leave has 366 + 365 = 731 days and the second 365 + 5 = 370, so each fits in the
    // limit of 1096. They follow one another without a break and would make 1101 days together,
    // which is too long; they stay two lines, one planned and one refused.
    const TPayrollImportLines lines = TPriorAbsenceImport::Run(
        Repo,
        {entry(1, TAbsenceKind::akParentalLeave, Day(2016, 1, 1), Day(2017, 12, 31)),
         entry(2, TAbsenceKind::akParentalLeave, Day(2018, 1, 1), Day(2019, 1, 5)),
         entry(3, TAbsenceKind::akSickness, Day(2020, 3, 2), Day(2020, 3, 6), QStringLiteral("RSA 331")),
         entry(4, TAbsenceKind::akSickness, Day(2020, 3, 2), Day(2020, 3, 6), QStringLiteral("RSA 313"))},
        Company, QStringLiteral("kadrowa"), false);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].Action, piaNew);
    EXPECT_EQ(lines[1].Action, piaError);
    EXPECT_TRUE(lines[1].Text.contains(QStringLiteral("dłuższa niż 1096 dni - podziel ją ręcznie."))) << lines[1].Text.toStdString();
    // Two entries with the same period and kind but different codes become one absence, and the
    // text keeps both sources in the order of the entries.
    EXPECT_EQ(lines[2].Text, PriorAbsenceText(TAbsenceKind::akSickness, TMaternityLeave::mlMaternity, Day(2020, 3, 2), Day(2020, 3, 6))
                                 + QStringLiteral(" (RSA 331, RSA 313)"));
}

// The right is checked for every way into the import: Run, RunAbsences and RunKedu. A check needs
// the right to view, a save the right to edit.
TEST_F(PayrollImportRunsTest, ChecksNeedTheViewRightAndSavesTheEditRight)
{
    const QString view = EmploymentContractsFunction + QStringLiteral(":podglad");
    const QStringList keys{QStringLiteral("pesel"), QStringLiteral("nazwisko"), QStringLiteral("imie")};
    const QList<QStringList> rows{{AnnaPesel, QStringLiteral("Nowak"), QStringLiteral("Anna")}};
    SignInWith({});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Import(pikEmployees, keys, rows, false); }), NoPermissionMessage(upView));
    SignInWith({view});
    // The right to view is enough to see the plan, since a check writes nothing.
    EXPECT_EQ(Import(pikEmployees, keys, rows, false).Lines.size(), 1);
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Import(pikEmployees, keys, rows, true); }), NoPermissionMessage(upEdit));
    TPayrollImporter importer(&Repo);
    const TPayrollTableFile table = Table(keys, rows);
    // The table has no columns for the kind or the dates of an absence, and the message is still
    // the one about the right: permission is settled before the columns.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { importer.RunAbsences(table, Mapping(pikAbsences, keys), Settings, {}, true); }),
              NoPermissionMessage(upEdit));
    // An empty file is refused too, so the right does not depend on there being anything to save.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { importer.RunKedu({}, Settings, {}, true); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(Count(QStringLiteral("umowa_wykonawca")), QStringLiteral("0"));
}

// A KEDU file is worked through in stages: persons from the declarations, wage months from the RCA
// reports, then absences from the RSA reports. The later stages look for persons by PESEL, so
// cards that the first stage adds must be saved before them.
TEST_F(PayrollImportRunsTest, KeduPersonsMonthsAndAbsencesInTheirOrder)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, AnnaPesel);
    const qint32 zofia = AddPerson(QStringLiteral("Żak"), QStringLiteral("Zofia"), 0, QStringLiteral("92020244441"));
    // Zofia's contract covers the sickness of May 2024, and its settling date lies after it;
    // without either the absence would be refused and not planned.
    const qint32 contract = AddContract(zofia, {QStringLiteral("UP/1/2020"), QStringLiteral("2020-01-01")});
    Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-01-01 00:00:00.000' WHERE id = %1").arg(contract));
    // Fails for one surname only, so the card of document 3 cannot be saved while the persons
    // around it can.
    Exec(QStringLiteral("CREATE TRIGGER awaria BEFORE INSERT ON umowa_wykonawca WHEN NEW.nazwisko = 'Awaria' BEGIN "
                        "SELECT RAISE(ABORT, 'awaria'); END"));

    // An event date of 0 stands for none: the ZIUA line below then has no date in its text.
    const auto person = [](const char* ADocument, int ANo, const QString& APesel, const char* ALast, TDateTime AEvent, const char* ACode) {
        TKeduPersonData d;
        d.Document = QString::fromLatin1(ADocument);
        d.DocumentNo = ANo;
        d.Person.Pesel = APesel;
        d.Person.LastName = QString::fromUtf8(ALast);
        d.Person.FirstName = QStringLiteral("Ewa");
        d.Person.City = QStringLiteral("Kraków");
        d.Person.HouseNumber = QStringLiteral("1");
        d.Person.PostalCode = QStringLiteral("30-001");
        d.EventDate = AEvent;
        d.InsuranceCode = QString::fromLatin1(ACode);
        return d;
    };
    // Mind the names: newAnnaPesel takes the fixture's JanPesel as the number Anna changes to,
    // while the local janPesel is a different number, for a man who has RCA reports but no card.
    const QString ewaPesel = QStringLiteral("75050555558"), newAnnaPesel = JanPesel, janPesel = QStringLiteral("88121233336");
    TPayrollKeduFile file;
    // Documents 1 and 4 carry the same PESEL and end up in one line. Document 2 has no PESEL and
    // document 3 meets the trigger.
    file.Persons << person("ZUA", 1, ewaPesel, "Wiśniewska", Day(2024, 2, 1), "011000")
                 << person("ZZA", 2, QString(), "Bezpesel", 0, "")
                 << person("ZUA", 3, QStringLiteral("80010166660"), "Awaria", Day(2024, 2, 1), "011000")
                 << person("ZWUA", 4, ewaPesel, "", Day(2024, 6, 30), "011000");
    // The person is found by the previous PESEL, the one stored for Anna. The new number has no
    // card yet; looking for that alone would add a second Anna.
    TKeduPersonData ziua = person("ZIUA", 5, newAnnaPesel, "Nowak", 0, "");
    ziua.Person.FirstName = QStringLiteral("Anna");
    ziua.PreviousPesel = AnnaPesel;
    file.Persons << ziua;
    const auto rca = [](const QString& APesel, int AMonth, const char* ACode) {
        TRcaMonth m;
        m.Pesel = APesel;
        m.LastName = QStringLiteral("KOWAL");
        m.FirstName = QStringLiteral("JAN");
        m.Year = 2024;
        m.Month = AMonth;
        m.InsuranceCode = QString::fromLatin1(ACode);
        m.WorkTimeNumerator = m.WorkTimeDenominator = 1;
        m.PensionBase = m.SicknessBase = m.HealthBase = Currency::FromInt(6000);
        return m;
    };
    // Ewa has two reports for May, which make one month, so her count is 2 and not 3. Jan's June
    // has code 041100 and does not count for the wage history, which leaves him 2 as well. Zofia
    // has one.
    file.Rca << rca(ewaPesel, 4, "011000") << rca(ewaPesel, 5, "011000") << rca(ewaPesel, 5, "011000") << rca(janPesel, 4, "011000")
             << rca(janPesel, 5, "011000") << rca(janPesel, 6, "041100") << rca(QStringLiteral("92020244441"), 5, "011000");
    TKeduRsaEntry sick;
    sick.DocumentNo = 7;
    sick.Year = 2024;
    sick.Month = 5;
    sick.Pesel = QStringLiteral("92020244441");
    sick.Code = QStringLiteral("331");
    sick.DateFrom = Day(2024, 5, 6);
    sick.DateTo = Day(2024, 5, 10);
    file.Rsa << sick;
    // A copy of the sickness with code 329, which is passed over: no line is expected for it.
    TKeduRsaEntry dra = sick;
    dra.Code = QStringLiteral("329");
    file.Rsa << dra;
    // Documents of other types are just counted and reported in a message, not in the lines.
    file.Other = 1;

    const QString ewaNotes = QStringLiteral("ZUA od %1 (kod 011000); ZWUA od %2 (kod 011000); RCA: 2 mies. do historii wynagrodzeń")
                                 .arg(DateToText(Day(2024, 2, 1)), DateToText(Day(2024, 6, 30)));
    // First the declaration without a PESEL, then the persons by document number, then those known
    // from RCA reports alone, whose row is 0 as no declaration stands behind them, and finally the
    // absences. Jan is an error because neither the store nor a ZUA in the file gives him a card.
    QList<TLineText> expected{
        {2, piaError, QStringLiteral("ZZA bez PESEL-u - osobę wpisz ręcznie.")},
        {1, piaNew, QStringLiteral("nowa osoba w kartotece; ") + ewaNotes},
        {3, piaNew, QStringLiteral("nowa osoba w kartotece; ZUA od %1 (kod 011000)").arg(DateToText(Day(2024, 2, 1)))},
        {5, piaUpdate, QStringLiteral("zmiana danych osoby; ZIUA")},
        {0, piaError, QStringLiteral("RCA: 2 mies. do historii wynagrodzeń - brak osoby w kartotece i zgłoszenia ZUA w pliku (najpierw import "
                                     "pracowników).")},
        {0, piaUpdate, QStringLiteral("osoba w kartotece; RCA: 1 mies. do historii wynagrodzeń")},
        {7, piaNew, PriorAbsenceText(TAbsenceKind::akSickness, TMaternityLeave::mlMaternity, Day(2024, 5, 6), Day(2024, 5, 10))
                        + QStringLiteral(" (RSA 331)")},
    };
    TPayrollImporter importer(&Repo);
    const TPayrollImportResult check = importer.RunKedu(file, Settings, QStringLiteral("kadrowa"), false);
    EXPECT_EQ(LinesText(check.Lines), LinesText(expected));
    EXPECT_EQ(check.Messages, QStringList{QStringLiteral("Pominięte inne dokumenty pliku (np. DRA): 1.")});
    // Jan has no card, so the name comes from the report, put into normal case.
    EXPECT_EQ(check.Lines[4].PersonName, QStringLiteral("Kowal Jan"));
    EXPECT_EQ(Count(QStringLiteral("umowa_wykonawca")), QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("historia_wynagrodzen")), QStringLiteral("0"));

    const TPayrollImportResult saved = importer.RunKedu(file, Settings, QStringLiteral("kadrowa"), true);
    // The check cannot foresee the trigger and shows document 3 as new. After the save its text
    // holds the database's message, so it is taken over from the result and just its beginning is
    // checked. value(2) gives an empty line if the list is too short, and the test then fails
    // without an index out of range.
    expected[2] = {3, piaError, saved.Lines.value(2).Text};
    EXPECT_TRUE(expected[2].Text.startsWith(QStringLiteral("Zapis: "))) << expected[2].Text.toStdString();
    EXPECT_EQ(LinesText(saved.Lines), LinesText(expected));
    ASSERT_EQ(saved.Messages.size(), 2);
    // The three months are two of Ewa's and one of Zofia's. Ewa's card was added in this same run,
    // so her months depend on persons being saved first.
    EXPECT_TRUE(saved.Messages[1].startsWith(QStringLiteral("Raporty RCA - Dodano miesięcy: 3,"))) << saved.Messages[1].toStdString();
    // Anna keeps her id and gets the new number, so whatever refers to her card stays attached to
    // it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pesel FROM umowa_wykonawca WHERE id = %1").arg(anna)), newAnnaPesel);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen h JOIN umowa_wykonawca w ON w.id = h.id_umowa_wykonawca "
                                    "WHERE w.pesel = '%1'")
                         .arg(ewaPesel)),
              QStringLiteral("2"));
    // One absence: the entry with 331 was saved with the mark of the prior program, the one with
    // 329 was not.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc WHERE id_umowa_wykonawca = %1 AND poprzedni_program = 1").arg(zofia)),
              QStringLiteral("1"));
    // The two stored persons and Ewa. The declaration without a PESEL, the card that failed and
    // Jan from the RCA reports added nobody.
    EXPECT_EQ(Count(QStringLiteral("umowa_wykonawca")), QStringLiteral("3"));
}

} // namespace
