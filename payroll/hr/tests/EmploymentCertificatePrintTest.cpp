// The employment certificate printouts: the certificate section, the unsaved and the saved document, and the
// remarks kept off the certificate.

#include "payroll/hr/uEmploymentCertificatePrint.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one certificate in memory, turns it into positions with CertificateFields and compares
// the print sections made from them, down to single cells. An unsaved certificate goes straight to
// CertificatePrintDocument; a saved one first passes through SavedFromCertificate and then
// SavedCertificatePrintDocument. Contents() returns a fresh record on each call, so a test can
// change its copy without touching another test. RowsOf finds rows by caption, so those checks
// don't depend on where a position stands.
TDateTime PrintDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// The three periods follow each other without a gap and together span EmploymentFrom to
// EmploymentTo, so the subtitle range and the period rows agree. REGON is left unset, which is why
// the heading pair holds the NIP alone.
TEmploymentCertificate Contents()
{
    TEmploymentCertificate c;
    c.EmployerName = u"Alfa sp. z o.o."_s;
    c.EmployerAddress = u"ul. Długa 5, 00-950 Warszawa"_s;
    c.EmployerNip = u"525-000-00-00"_s;
    c.Place = u"Warszawa"_s;
    c.IssueDate = PrintDay(2025, 5, 31);
    c.PersonNames = u"Anna Nowak"_s;
    c.Person.LastName = u"Nowak"_s;
    c.Person.FirstName = u"Anna"_s;
    c.Periods = {TZ3Period{PrintDay(2019, 3, 1), PrintDay(2020, 6, 30), u"1/1"_s},
                 TZ3Period{PrintDay(2020, 7, 1), PrintDay(2021, 6, 30), u"1/2"_s},
                 TZ3Period{PrintDay(2021, 7, 1), PrintDay(2025, 5, 31), u"1/1"_s}};
    c.EmploymentFrom = PrintDay(2019, 3, 1);
    c.EmploymentTo = PrintDay(2025, 5, 31);
    c.Ended = true;
    c.Year = 2025;
    return c;
}

// Cell 0 is the number, cell 1 the caption and cell 2 the value. Matching rows come back in print
// order as "number|value"; value() gives empty text for a cell that isn't there, so a short row
// does not stop the test.
QStringList RowsOf(const TPrintSection& ASection, const QString& ACaption)
{
    QStringList contents;
    for (const TPrintRow& r : ASection.Rows)
        if (r.Cells.value(1) == ACaption)
            contents << r.Cells.value(0) + u'|' + r.Cells.value(2);
    return contents;
}

} // namespace

TEST(EmploymentCertificatePrintTest, TheSectionPrintsHeadingPairsAndOneRowPerPosition)
{
    TCertificateFields fields = CertificateFields(Contents());
    // Changing Value after the positions are computed shows that the section prints Value and does
    // not rebuild the address from the certificate.
    fields[TCertificateFieldArrayHelper::IndexOf(fields, u"naglowek.pracodawca"_s)].Value = u"Alfa sp. z o.o., ul. Krótka 1, 00-001 Warszawa"_s;
    const TPrintSection s = CertificatePrintSection(fields, PrintDay(2025, 5, 31));

    EXPECT_EQ(s.Title, u"Świadectwo pracy"_s);
    ASSERT_EQ(s.Pairs.size(), 3);
    EXPECT_EQ(s.Pairs.at(0).Value, u"Alfa sp. z o.o., ul. Krótka 1, 00-001 Warszawa"_s);
    EXPECT_EQ(s.Pairs.at(1).Value, u"NIP 525-000-00-00"_s);
    EXPECT_EQ(s.Pairs.at(2).Caption, u"Miejscowość i data"_s);
    EXPECT_EQ(s.Pairs.at(2).Value, u"Warszawa 2025.05.31"_s);
    ASSERT_EQ(s.Columns.size(), 3);
    EXPECT_EQ(s.Columns.at(0).Width + s.Columns.at(1).Width + s.Columns.at(2).Width, 100);
    EXPECT_EQ(s.Columns.at(0).Align, TPrintAlign::paCenter);

    // The number cell is blank on these rows, so each expected text starts with the bar.
    EXPECT_EQ(RowsOf(s, u"w okresie od - do, w wymiarze"_s),
              (QStringList{u"|2019.03.01 - 2020.06.30, w wymiarze 1/1 etatu"_s, u"|2020.07.01 - 2021.06.30, w wymiarze 1/2 etatu"_s,
                           u"|2021.07.01 - 2025.05.31, w wymiarze 1/1 etatu"_s}));
    EXPECT_EQ(s.Rows.size(), 31 + 2); // 34 positions less 3 heading pairs, point 1's periods on three rows
    // The NIP is printed as a heading pair, so its caption must not turn up a second time as a
    // row.
    for (const TPrintRow& r : s.Rows) {
        EXPECT_EQ(r.Cells.size(), 3);
        EXPECT_FALSE(r.Cells.value(1) == u"Numer NIP lub REGON"_s);
    }
    // Point 6's heading is position 14 counted from 0. Less the 3 heading pairs, plus the 2 extra
    // period rows above it, that makes row 13.
    const TPrintRow point6 = s.Rows.At(13);
    EXPECT_TRUE(point6.Bold);
    EXPECT_EQ(point6.Cells.value(0), u"6."_s);
    EXPECT_TRUE(point6.Cells.value(1).contains(u"2025 r."_s));
    EXPECT_EQ(point6.Cells.value(2), QString());
    // The notes open with the signature line of 52 dots; the instruction follows after a blank
    // line, and the legal reference closes it.
    EXPECT_TRUE(s.Notes.startsWith(QString(52, u'.') + u"\r\n(podpis pracodawcy"_s));
    EXPECT_TRUE(s.Notes.contains(u"\r\n\r\nPOUCZENIE\r\nPracownik może"_s));
    EXPECT_TRUE(s.Notes.endsWith(u"(art. 97 § 2¹ Kodeksu pracy)."_s));

    // No issue day leaves the place, no place the day; empty periods give one empty row.
    TEmploymentCertificate bare = Contents();
    bare.Periods.clear();
    bare.Place.clear();
    const TPrintSection b = CertificatePrintSection(CertificateFields(bare), PrintDay(2025, 5, 31));
    EXPECT_EQ(b.Pairs.at(2).Value, u"2025.05.31"_s);
    // "|" is an empty number and an empty value: the position keeps its row even with nothing to
    // print.
    EXPECT_EQ(RowsOf(b, u"w okresie od - do, w wymiarze"_s), QStringList{u"|"_s});
    // A date of 0 stands for no issue day.
    EXPECT_EQ(CertificatePrintSection(CertificateFields(Contents()), 0).Pairs.at(2).Value, u"Warszawa"_s);
}

TEST(EmploymentCertificatePrintTest, AnUnsavedCertificateAlwaysPrintsItsRemarks)
{
    TEmploymentCertificate c = Contents();
    TPrintDocument d = CertificatePrintDocument(c);
    // Validate returns the error text, so empty text means the document is accepted.
    EXPECT_EQ(d.Validate(), QString());
    EXPECT_EQ(d.Title, u"Świadectwo pracy"_s);
    EXPECT_EQ(d.Subtitle, u"Anna Nowak - 2019.03.01 - 2025.05.31"_s);
    EXPECT_FALSE(d.Landscape);
    EXPECT_EQ(d.Footer, u"Świadectwo pracy - wzór pomocniczy (Dz.U. 2024 poz. 1016)"_s);
    ASSERT_EQ(d.Sections.size(), 2);
    const TPrintSection& remarks = d.Sections.at(1);
    EXPECT_EQ(remarks.Title, u"Do uzupełnienia i sprawdzenia (poza świadectwem)"_s);
    // This pair follows Ended, which Contents() sets to true.
    EXPECT_EQ(remarks.Pairs.at(1).Value, u"tak"_s);
    ASSERT_EQ(remarks.Rows.size(), 1);
    // "brak" fills the table when there are no warnings, and it carries no number. Real warnings
    // are numbered from 1, so the second one below prints "2".
    EXPECT_EQ(remarks.Rows.At(0).Cells, (QStringList{QString(), u"brak"_s}));
    EXPECT_EQ(remarks.Columns.at(0).Width + remarks.Columns.at(1).Width, 100);
    EXPECT_TRUE(remarks.Notes.startsWith(u"Świadectwo pracy wydaje się w dniu ustania"_s));

    // The document was built from the earlier state of c, so it has to be built again after these
    // changes.
    c.Ended = false;
    c.Warnings = {u"pierwsza"_s, u"druga"_s};
    d = CertificatePrintDocument(c);
    EXPECT_EQ(d.Sections.at(1).Pairs.at(1).Value, u"nie - świadectwo wydaje się w dniu ustania"_s);
    ASSERT_EQ(d.Sections.at(1).Rows.size(), 2);
    EXPECT_EQ(d.Sections.at(1).Rows.At(1).Cells, (QStringList{u"2"_s, u"druga"_s}));
}

TEST(EmploymentCertificatePrintTest, ASavedCertificatePrintsItsStoredWording)
{
    TSavedCertificate s = SavedFromCertificate(Contents());
    // Warnings are cleared while a correction is set just below, so the section count shows that
    // the correction by itself does not bring up the remarks.
    s.Warnings.clear();
    s.CorrectsId = 3;
    s.CorrectsNumber = u"SP/1/2025"_s;
    s.Number = u"SP/2/2025"_s;
    s.Fields[TCertificateFieldArrayHelper::IndexOf(s.Fields, u"pkt2"_s)].Value = u"Beta SA"_s;
    TPrintDocument d = SavedCertificatePrintDocument(s);
    EXPECT_EQ(d.Validate(), QString());
    // A saved certificate prints its number first and the surname before the first name, unlike
    // the unsaved "Anna Nowak".
    EXPECT_EQ(d.Subtitle, u"nr SP/2/2025 - Nowak Anna - 2019.03.01 - 2025.05.31"_s);
    EXPECT_EQ(d.Footer, u"Świadectwo pracy nr SP/2/2025 - wzór pomocniczy (Dz.U. 2024 poz. 1016)"_s);
    ASSERT_EQ(d.Sections.size(), 1); // no warnings: no remarks, even for a correction
    EXPECT_EQ(RowsOf(d.Sections.at(0), s.Fields.at(TCertificateFieldArrayHelper::IndexOf(s.Fields, u"pkt2"_s)).Caption),
              QStringList{u"2.|Beta SA"_s});

    // One warning is enough to add the remarks, and their first pair then names the corrected
    // certificate. The notes stay empty here, while the unsaved document fills them.
    s.Warnings = {u"sprawdź"_s};
    d = SavedCertificatePrintDocument(s);
    ASSERT_EQ(d.Sections.size(), 2);
    EXPECT_EQ(d.Sections.at(1).Pairs.at(0).Caption, u"Sprostowanie świadectwa"_s);
    EXPECT_EQ(d.Sections.at(1).Pairs.at(0).Value, u"SP/1/2025"_s);
    EXPECT_EQ(d.Sections.at(1).Rows.size(), 1);
    EXPECT_EQ(d.Sections.at(1).Notes, QString());

    // Without a number or periods, the subtitle drops both parts together with their dashes and
    // trims the name, and the footer drops "nr".
    TSavedCertificate blank;
    blank.PersonName = u" Nowak Anna "_s;
    blank.Fields = s.Fields;
    d = SavedCertificatePrintDocument(blank);
    EXPECT_EQ(d.Subtitle, u"Nowak Anna"_s);
    EXPECT_EQ(d.Footer, u"Świadectwo pracy - wzór pomocniczy (Dz.U. 2024 poz. 1016)"_s);
}
