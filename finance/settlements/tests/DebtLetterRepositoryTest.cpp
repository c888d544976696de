/*
 * Tests the register of debt letters at the level of its repository: numbering, cancelling, the
 * list, the invoices already covered by interest notes, the rights needed to write, and the stored
 * printout. Letters are put together by hand and passed to Save, then read back through the
 * repository or by plain SQL. The database tests share a fixture that grants the edit right and
 * creates the schema before each test. The printout tests need no database, since they use static
 * conversions to and from JSON and check both an exact round trip and the refusal of damaged text.
 */
#include "finance/settlements/uDebtLetterRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are parsed from text with a decimal point, so values such as 12.34 never pass through a
// floating-point literal.
Currency DrAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// A built letter as the window would hand it over: one invoice, interest over one or two periods.
TDebtLetter DrLetter(TDebtLetterKind AKind, const QString& ANumber, TDateTime AInterestTo, int AInvoiceId = 11, const char* ACompensation = "0")
{
    TDebtLetter l;
    // The document date fixes the payment deadline through the defaults: 2025-07-01 gives the
    // 2025-07-08 that the list is checked against.
    l.Options = DefaultDebtLetterOptions(AKind, EncodeDate(2025, 7, 1));
    l.Options.Number = ANumber;
    l.Options.InterestDate = AInterestTo;
    l.Debtor.Name = QStringLiteral("Alfa Sp. z o.o.");
    l.Debtor.TaxId = QStringLiteral("5260250274");
    l.CurrencyCode = QStringLiteral("PLN");
    TDebtLetterItem i;
    // An id of 0 stands for a line with no invoice behind it; such a line must not turn up among
    // the noted invoices.
    i.DocumentId = AInvoiceId;
    i.Number = QStringLiteral("FV/1/2025");
    i.DueDate = EncodeDate(2025, 1, 31);
    i.Outstanding = DrAmount("1000");
    i.Interest.Interest = DrAmount("12.34");
    i.Interest.Days = 10;
    // The figures are fixed, not calculated: the period says 10 days even when it runs from 1
    // February to 30 June, which is 150 days. The tests look for the stored values, so do not
    // expect them to follow AInterestTo.
    i.Interest.Periods.append({DrAmount("1000"), EncodeDate(2025, 2, 1), AInterestTo, 10, DrAmount("15.75"), DrAmount("12.34")});
    i.Compensation = DrAmount(ACompensation);
    // The euro amount goes with the compensation: "172.05" gives 40, and the default "0" gives 0.
    i.CompensationEur = i.Compensation > Currency() ? 40 : 0;
    l.Items.append(i);
    return l;
}

TDebtLetter DrDemand(const QString& ANumber) { return DrLetter(TDebtLetterKind::dlkPaymentDemand, ANumber, EncodeDate(2025, 6, 30)); }

// The base class is built first, so Db is ready when Company and Register are initialized from it.
// Company has to stay above Register, which takes its value.
class DebtLetterRepositoryTest : public TTestDatabaseTest {
protected:
    DebtLetterRepositoryTest()
    {
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("SETTLEMENTS:edycja")});
        Register.CreateSchema();
    }
    // Drops the user installed by the constructor or by the test itself, so that no rights carry
    // over into the next test.
    ~DebtLetterRepositoryTest() override { SetSessionUser(nullptr); }

    // The table name is joined into the SQL text because a name cannot be bound as a parameter;
    // pass only literals.
    int Rows(const char* ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(ATable));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    int Company = Db.AddCompany();
    TDebtLetterRepository Register{&Db.Connection(), Company};
};

// Packs the awkward cases into one document: Polish letters, quotes and a backslash, a tab, the
// euro sign, the control character 0x7F, a CRLF in the notes, empty cells, a bold row, a
// fractional width, the three alignments, and a section with nothing but a title. Rows need as
// many cells as there are columns; the reader refuses a shorter one.
TPrintDocument DrDocument()
{
    TPrintDocument d = TPrintDocument::Make(QStringLiteral("Nota odsetkowa nr NO/1/2025"), QStringLiteral("Łódź, dnia 2025.04.30"), true);
    d.Footer = QStringLiteral("stopka \"cytat\" \\ ukośnik");
    TPrintSection s = TPrintSection::Make(QStringLiteral("Odsetki za opóźnienie w zapłacie"));
    s.AddPair(QStringLiteral("Dłużnik"), QStringLiteral("Zażółć gęślą jaźń"));
    s.AddColumn(QStringLiteral("Faktura"), 18, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Od dnia"), 11.5, TPrintAlign::paCenter);
    s.AddColumn(QStringLiteral("Odsetki"), 13, TPrintAlign::paRight);
    s.AddRow({QStringLiteral("FV/1"), QStringLiteral("2025.04.01"), QStringLiteral("1 234,56")});
    s.AddRow({QString(), QStringLiteral("razem\t€"), QString(QChar(0x7F))}, true);
    s.AddTotal({QStringLiteral("Razem"), QString(), QStringLiteral("1 234,56")});
    s.Notes = QStringLiteral("Linia pierwsza\r\nLinia druga × 40 EUR");
    AddPrintSection(d, s);
    AddPrintSection(d, TPrintSection::Make(QStringLiteral("Pusta")));
    return d;
}

} // namespace

TEST_F(DebtLetterRepositoryTest, NumbersFollowTheRegisterAndStayTaken)
{
    // MessageOf runs the lambda and gives back the text of the expected exception, so comparing it
    // checks both that the call was refused and what the user would read.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TDebtLetterRepository r(nullptr, 1); }),
              QStringLiteral("Rejestr wezwań i not wymaga połączenia z bazą danych."));
    EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { TDebtLetterRepository r(&Db.Connection(), 0); }),
              QStringLiteral("Wybierz firmę - rejestr wezwań i not dotyczy wybranej firmy."));
    EXPECT_EQ(Register.NextNumber(TDebtLetterKind::dlkPaymentDemand, 2025), QStringLiteral("WZ/1/2025"));
    Register.Save(DrDemand(QStringLiteral("WZ/1/2025")), QStringLiteral("jan"));
    // The spaces around the number are removed on saving; the list further down finds it as plain
    // WZ/2/2025.
    const int second = Register.Save(DrDemand(QStringLiteral(" WZ/2/2025 ")), QStringLiteral("jan"));
    Register.Cancel(second, QStringLiteral("ewa"));
    // A cancelled letter keeps its number, so the next one is 3 and not 2 again. Each kind and
    // year has its own count, hence NO/1/2026 below.
    EXPECT_EQ(Register.NextNumber(TDebtLetterKind::dlkPaymentDemand, 2025), QStringLiteral("WZ/3/2025"));
    EXPECT_EQ(Register.NextNumber(TDebtLetterKind::dlkInterestNote, 2026), QStringLiteral("NO/1/2026"));
    EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { Register.Save(DrDemand(QStringLiteral("WZ/1/2025")), QStringLiteral("jan")); }),
              QStringLiteral("Numer WZ/1/2025 jest już w rejestrze - wybierz kolejny numer."));
    EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { Register.Save(DrDemand(QStringLiteral("  ")), QStringLiteral("jan")); }),
              QStringLiteral("Dokument do rejestru wymaga numeru."));
    // One message covers both an already cancelled document and an unknown id.
    EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { Register.Cancel(second, QStringLiteral("ewa")); }),
              QStringLiteral("Dokument jest już anulowany albo nie istnieje."));
    // A typed number is kept; the sequence is the register's. The same number may serve the other kind.
    const int typed = Register.Save(DrDemand(QStringLiteral("15/2025")), QStringLiteral("jan"));
    Register.Save(DrLetter(TDebtLetterKind::dlkInterestNote, QStringLiteral("15/2025"), EncodeDate(2025, 6, 30)), QStringLiteral("jan"));

    const QList<TDebtLetterRecord> list = Register.List();
    // Two demands, the typed one and the note; the duplicate and the blank number left nothing
    // behind. The list runs from the newest save to the oldest.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].Kind, TDebtLetterKind::dlkInterestNote);
    EXPECT_EQ(list[1].Id, typed);
    EXPECT_EQ(list[1].Number, QStringLiteral("15/2025"));
    // The sequence counts saved demands and ignores the digits in the typed number: 15/2025 is the
    // third demand, so it gets 3. The cancelled one counts too.
    EXPECT_EQ(list[1].Sequence, 3);
    EXPECT_EQ(list[2].Number, QStringLiteral("WZ/2/2025"));
    EXPECT_TRUE(list[2].Cancelled);
    EXPECT_EQ(list[3].Outstanding, DrAmount("1000"));
    EXPECT_EQ(list[3].Interest, DrAmount("12.34"));
    EXPECT_EQ(list[3].PaymentDeadline, EncodeDate(2025, 7, 8));
    EXPECT_EQ(list[3].ContractorId, 0);
    EXPECT_EQ(list[3].CreatedBy, QStringLiteral("jan"));
    // One item per saved letter, including the cancelled one, whose lines are kept.
    EXPECT_EQ(Rows("windykacja_pozycja"), 4);
    // A cancelled letter prints as issued.
    EXPECT_EQ(Register.LoadDocument(second).Title, QStringLiteral("Wezwanie do zapłaty nr WZ/2/2025"));
    EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { Register.LoadDocument(9999); }), QStringLiteral("Nie znaleziono dokumentu w rejestrze."));
    // Another company sees none of it.
    TDebtLetterRepository other(&Db.Connection(), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466")));
    EXPECT_TRUE(other.List().isEmpty());
    EXPECT_EQ(other.NextNumber(TDebtLetterKind::dlkPaymentDemand, 2025), QStringLiteral("WZ/1/2025"));
}

TEST_F(DebtLetterRepositoryTest, NotedInvoicesComeFromIssuedNotesOnly)
{
    const int first = Register.Save(DrLetter(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/1/2025"), EncodeDate(2025, 3, 31)), {});
    const int second =
        Register.Save(DrLetter(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/2/2025"), EncodeDate(2025, 6, 30), 11, "172.05"), {});
    // Two entries that must not count: a demand, although it runs to a later date than either
    // note, and a note whose line has no invoice id.
    Register.Save(DrLetter(TDebtLetterKind::dlkPaymentDemand, QStringLiteral("WZ/1/2025"), EncodeDate(2025, 9, 30)), {});
    Register.Save(DrLetter(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/3/2025"), EncodeDate(2025, 9, 30), 0), {});
    std::unique_ptr<TDebtNotedInvoices> noted = Register.NotedInvoices();
    ASSERT_EQ(noted->size(), 1);
    // Both notes cover invoice 11, and the later end date wins: 30 June over 31 March. The
    // compensation flag comes from the second note, the only one for this invoice that charges it.
    EXPECT_EQ(noted->value(11).NotedUntil, EncodeDate(2025, 6, 30));
    EXPECT_TRUE(noted->value(11).CompensationCharged);
    Register.Cancel(second, QStringLiteral("jan"));
    noted = Register.NotedInvoices();
    // With the second note cancelled the first one decides again: the date falls back to 31 March
    // and the compensation may be charged anew. The answer therefore has to be worked out from the
    // notes still in force, not kept as a running maximum.
    EXPECT_EQ(noted->value(11).NotedUntil, EncodeDate(2025, 3, 31));
    EXPECT_FALSE(noted->value(11).CompensationCharged);
    (void)first;

    // An item without a period stores no stretch.
    TDebtLetter bare = DrLetter(TDebtLetterKind::dlkInterestNote, QStringLiteral("NO/4/2025"), EncodeDate(2025, 6, 30), 12, "172.05");
    // Removes the periods but keeps the compensation, so the line still charges something although
    // it has no interest dates.
    bare.Items[0].Interest = TInterestCalculation();
    const int id = Register.Save(bare, {});
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT odsetki_od, odsetki_do FROM windykacja_pozycja WHERE id_windykacja_dokument = :id"));
    q.ParamByName(QStringLiteral("id")).SetAsInteger(id);
    q.Open();
    // Both ends must be null, not a zero date, which would read as a real day.
    EXPECT_TRUE(q.Fields(0).IsNull());
    EXPECT_TRUE(q.Fields(1).IsNull());
}

TEST_F(DebtLetterRepositoryTest, WritesNeedTheSettlementsRights)
{
    // Saved while the fixture's user still has the edit right, so the loop has a live document to
    // try to cancel.
    const int id = Register.Save(DrDemand(QStringLiteral("WZ/1/2025")), QStringLiteral("jan"));
    struct Case {
        QStringList Granted;
        bool SaveRefused, CancelRefused;
    };
    // Viewing allows neither write, adding allows a save but no cancel, and the edit right of
    // another module counts for nothing here. Full edit rights are exercised by the other tests.
    const Case cases[] = {
        {{QStringLiteral("SETTLEMENTS:podglad")}, true, true},
        {{QStringLiteral("SETTLEMENTS:dodawanie")}, false, true},
        {{QStringLiteral("CASH:edycja")}, true, true},
    };
    // The numbers in the loop run from WZ/11/2025 to WZ/13/2025, clear of the WZ/1/2025 saved
    // above, so a refused save cannot be a number clash.
    int number = 10;
    for (const Case& c : cases) {
        TFixedSessionUser::InstallGranted(QStringLiteral("ola"), c.Granted);
        const int before = Rows("windykacja_dokument");
        const QString saved = MessageOf<EDebtLetterRegisterError>(
            [&] { Register.Save(DrDemand(QStringLiteral("WZ/%1/2025").arg(++number)), QStringLiteral("ola")); });
        // An empty message means that nothing was thrown. The row count in the next check confirms
        // that a refused save wrote no row and an accepted one wrote exactly one.
        EXPECT_EQ(!saved.isEmpty(), c.SaveRefused) << c.Granted.join(',').toStdString();
        EXPECT_EQ(Rows("windykacja_dokument"), before + (c.SaveRefused ? 0 : 1));
        const QString cancelled = MessageOf<EDebtLetterRegisterError>([&] { Register.Cancel(id, QStringLiteral("ola")); });
        // Checks the start of the message and not just that there is one, because Cancel can
        // refuse for another reason, such as a document already cancelled.
        EXPECT_EQ(cancelled.startsWith(QStringLiteral("Brak uprawnienia")), c.CancelRefused) << cancelled.toStdString();
    }
    // No session user at all is treated like a user without rights, not as a free pass.
    SetSessionUser(nullptr);
    EXPECT_TRUE(MessageOf<EDebtLetterRegisterError>([&] { Register.Save(DrDemand(QStringLiteral("WZ/99/2025")), {}); })
                    .startsWith(QStringLiteral("Brak uprawnienia")));
}

TEST_F(DebtLetterRepositoryTest, ListWorksWithoutTheContractorColumn)
{
    TDebtLetter l = DrDemand(QStringLiteral("WZ/1/2025"));
    l.Debtor.ContractorId = 42;
    Register.Save(l, {});
    // Reading once before the column is dropped matters: the same repository object must cope with
    // the change, so it may not rely on what it found the first time.
    EXPECT_EQ(Register.List().first().ContractorId, 42);
    // A database whose second step has not run.
    Db.Connection().ExecSQL(QStringLiteral("ALTER TABLE windykacja_dokument DROP COLUMN id_kontrahent"));
    const QList<TDebtLetterRecord> list = Register.List();
    ASSERT_EQ(list.size(), 1);
    // The missing column reads as 0, the same value as for a debtor without a contractor, and the
    // other fields still arrive.
    EXPECT_EQ(list.first().ContractorId, 0);
    EXPECT_EQ(list.first().Number, QStringLiteral("WZ/1/2025"));
}

TEST(DebtLetterPrintout, SurvivesAWriteAndARead)
{
    const TPrintDocument d = DrDocument();
    const QString json = TDebtLetterRepository::DocumentToJson(d);
    for (const QChar c : json)
        ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << json.toStdString();
    // Pins the order of the members, the lack of spaces and the upper-case hex digits. Stored
    // printouts are read back from this form, so a change here touches documents already in a
    // register.
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\"title\":\"Nota odsetkowa nr NO/1/2025\",\"subtitle\":\"\\u0141\\u00F3d\\u017A, dnia 2025.04.30\","
                                               "\"landscape\":true,\"footer\":")));
    EXPECT_TRUE(json.contains(QStringLiteral("{\"caption\":\"Od dnia\",\"width\":11.5,\"align\":1}")));
    const TPrintDocument back = TDebtLetterRepository::DocumentFromJson(json);
    EXPECT_EQ(back.Title, d.Title);
    EXPECT_EQ(back.Subtitle, d.Subtitle);
    EXPECT_EQ(back.Landscape, d.Landscape);
    EXPECT_EQ(back.Footer, d.Footer);
    ASSERT_EQ(back.Sections.size(), 2);
    const TPrintSection& s = back.Sections[0];
    const TPrintSection& o = d.Sections[0];
    EXPECT_EQ(s.Title, o.Title);
    ASSERT_EQ(s.Pairs.size(), 1);
    EXPECT_EQ(s.Pairs[0].Value, o.Pairs[0].Value);
    ASSERT_EQ(s.Columns.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.Columns[i].Caption, o.Columns[i].Caption);
        // Exact comparison is fine for these widths: 18, 11.5 and 13 have exact binary forms.
        EXPECT_EQ(s.Columns[i].Width, o.Columns[i].Width);
        EXPECT_EQ(s.Columns[i].Align, o.Columns[i].Align);
    }
    ASSERT_EQ(s.Rows.size(), 2);
    // The second row is the hard one: an empty cell, a tab with the euro sign, and the 0x7F
    // character.
    EXPECT_EQ(s.Rows.At(1).Cells, o.Rows.At(1).Cells);
    EXPECT_TRUE(s.Rows.Bold(1));
    EXPECT_FALSE(s.Rows.Bold(0));
    EXPECT_EQ(s.Totals.At(0).Cells, o.Totals.At(0).Cells);
    EXPECT_EQ(s.Notes, o.Notes);
    // Writing the copy again must give the same text, which also covers what is not compared
    // above, such as the caption of the pair and the empty second section.
    EXPECT_EQ(TDebtLetterRepository::DocumentToJson(back), json);
}

TEST(DebtLetterPrintout, AnUnreadableTextIsRefused)
{
    const QString good = TDebtLetterRepository::DocumentToJson(DrDocument());
    // Works on a copy because replace changes the string in place, and good is needed for the
    // other cases. The row loses its third cell while the section keeps three columns.
    const QString shortRow = QString(good).replace(QStringLiteral("[\"FV/1\",\"2025.04.01\",\"1 234,56\"]"), QStringLiteral("[\"FV/1\",\"2025.04.01\"]"));
    // If the row were written differently, the replacement would find nothing and the text would
    // stay valid; this check makes that visible at once.
    ASSERT_NE(shortRow, good);
    // In turn: a row that is too short, a required member under another name, text where a flag
    // belongs, an alignment outside the known ones, a list in place of an object, a text cut off,
    // and an empty text. They all give the same message, so the caller has one error to handle.
    const QString cases[] = {
        shortRow,
        QString(good).replace(QStringLiteral(",\"notes\":\"Linia"), QStringLiteral(",\"uwagi\":\"Linia")),
        QString(good).replace(QStringLiteral("\"landscape\":true"), QStringLiteral("\"landscape\":\"tak\"")),
        QString(good).replace(QStringLiteral("\"align\":1"), QStringLiteral("\"align\":7")),
        QStringLiteral("[1,2]"),
        QStringLiteral("{\"title\":"),
        QString(),
    };
    for (const QString& c : cases)
        EXPECT_EQ(MessageOf<EDebtLetterRegisterError>([&] { TDebtLetterRepository::DocumentFromJson(c); }),
                  QStringLiteral("Zapisany wydruk dokumentu jest nieczytelny."))
            << c.toStdString();
    // A column of no width is refused as the print model refuses it.
    EXPECT_FALSE(MessageOf<EPrintDocumentError>([&] {
                     // The text itself is readable here, so the error has another type: it is
                     // EPrintDocumentError and not the register's own. Code that loads a document
                     // must be ready for both.
                     TDebtLetterRepository::DocumentFromJson(QString(good).replace(QStringLiteral("\"width\":18"), QStringLiteral("\"width\":0")));
                 }).isEmpty());
}
