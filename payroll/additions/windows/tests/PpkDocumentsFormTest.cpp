// PPK documents: the printouts built from small records; the document, refund, issue and date dialogs over a
// temporary payroll store; and the PPK window's pages of documents, transfer payments and refunds.

#include "payroll/additions/windows/uPpkDocumentPrint.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/uPpkDocumentsForm.h"
#include "payroll/additions/windows/uPpkForm.h"

#include "payroll/additions/tests/PpkTestValues.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <poppler-qt6.h>

namespace {

using K = TPpkDocumentKind;
using namespace ppktest;

// One fixed company for the print tests. Its fields come back in the expected texts: the
// resignation form shows the name in capitals, the receipt joins the name with NipText(), and the
// place line takes the town from the second address line, so "00-950 Warszawa" yields "Warszawa".
// Changing a value here breaks those literals.
TCompany PrintCompany()
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral("Testowa");
    c.Name = QStringLiteral("Firma Testowa sp. z o.o.");
    c.Nip = QStringLiteral("5260250274");
    c.AddressLine1 = QStringLiteral("ul. Polna 1");
    c.AddressLine2 = QStringLiteral("00-950 Warszawa");
    return c;
}

// The PESEL is a parameter because identity rows, salutations and ages depend on it. An empty one
// leaves the person without a birth date too, since none is set here; a test that needs an age has
// to fill BirthDate itself. Id 7 agrees with PrintDocument and with the transfer cases that look
// this person up.
TContractPerson PrintPerson(const QString& APesel = QStringLiteral("80010112340"))
{
    TContractPerson p;
    p.Id = 7;
    p.FirstName = QStringLiteral("Anna");
    p.SecondName = QStringLiteral("Maria");
    p.LastName = QStringLiteral("Nowak");
    p.Pesel = APesel;
    p.Street = QStringLiteral("Długa");
    p.HouseNumber = QStringLiteral("5");
    p.PostalCode = QStringLiteral("00-950");
    p.City = QStringLiteral("Warszawa");
    return p;
}

// Company 1 and person 7 match the two records above. PersonName is written surname first, "Nowak
// Anna", while the expected printouts say "Anna Maria Nowak", so a print that took the name from
// the document instead of the person record would show up.
TPpkDocument PrintDocument(K AKind, TDateTime ADay)
{
    TPpkDocument d = NewPpkDocument(1, 7, AKind, ADay);
    d.PersonName = QStringLiteral("Nowak Anna");
    return d;
}

// Printed texts hold CRLF line ends, while the raw literals and the expected strings here use a
// bare line feed. QString::replace changes its object in place, hence the copy of the const
// argument.
QString Lf(const QString& AText) { return QString(AText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// Gives the value of the first pair with that caption. A caption that does not occur yields
// "<brak>" instead of an empty string, so a test can tell a row left out of the printout from a
// row printed with no value.
QString PairValue(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<brak>");
}

} // namespace

// Compares the whole form as text, so a changed word, row or blank line fails. The document
// carries the identity number "abc 123", yet the identity row is expected to be "-": the person
// has no citizenship entered, which counts as Polish, and the row is meant for people without
// Polish citizenship.
TEST(PpkDocumentPrint, TheResignationFormIsTheStatutoryOne)
{
    TPpkDocument d = PrintDocument(K::pdkResignation, D(2025, 3, 25));
    d.IdentityDocument = QStringLiteral("abc 123");
    const TPrintDocument doc = PpkDeclarationPrint(d, PrintPerson(), PrintCompany());
    EXPECT_EQ(doc.Footer.toStdString(), "Rozporządzenie MF z 12.06.2019 r. (t.j. Dz.U. 2023 poz. 2148)");
    EXPECT_FALSE(doc.Landscape);
    // The size checks are ASSERTs because the lines after them index into the lists, and first()
    // or at() on too short a list would abort the whole test program instead of failing one test.
    ASSERT_EQ(doc.Sections.size(), 1);
    ASSERT_EQ(doc.Sections.first().Columns.size(), 2);
    EXPECT_EQ(doc.Sections.first().Columns.at(1).Width, 50);
    // Rows count from 0 without the column captions. Row 0 is the heading "1. Dane dotyczące
    // uczestnika PPK", rows 1 to 4 are its fields, row 5 names the employer and row 6 is the
    // heading "3. Oświadczenie uczestnika PPK". Row 1, the first names, stands for the plain rows.
    EXPECT_TRUE(doc.Sections.first().Rows.Bold(0));
    EXPECT_TRUE(doc.Sections.first().Rows.Bold(6));
    EXPECT_FALSE(doc.Sections.first().Rows.Bold(1));
    // Heading rows have an empty second cell, so their lines end with a bar and a space. An editor
    // that trims trailing spaces would change this literal and make the comparison fail.
    const QString golden = U(R"(Deklaracja o rezygnacji z dokonywania wpłat do PPK
Anna Maria Nowak
DEKLARACJA O REZYGNACJI Z DOKONYWANIA WPŁAT DO PRACOWNICZYCH PLANÓW KAPITAŁOWYCH (PPK)
Deklarację należy wypełnić wielkimi literami.: Deklarację składa się podmiotowi zatrudniającemu¹).
Pozycja deklaracji | Treść
1. Dane dotyczące uczestnika PPK | 
Imię (imiona) | ANNA MARIA
Nazwisko | NOWAK
Numer PESEL, a w przypadku osób nieposiadających numeru PESEL data urodzenia | 80010112340
Seria i numer dowodu osobistego lub numer paszportu albo innego dokumentu potwierdzającego tożsamość w przypadku osób nieposiadających obywatelstwa polskiego | -
2. Nazwa podmiotu zatrudniającego | FIRMA TESTOWA SP. Z O.O.
3. Oświadczenie uczestnika PPK | 
Oświadczam, że rezygnuję z dokonywania wpłat do PPK oraz posiadam wiedzę o konsekwencjach złożenia niniejszej deklaracji, w tym:
1) nieotrzymania wpłaty powitalnej w wysokości 250 zł, należnej uczestnikom PPK (dotyczy uczestnika PPK, który nie nabył uprawnienia do wpłaty powitalnej przed złożeniem deklaracji);
2) nieotrzymywania dopłat rocznych do PPK w wysokości 240 zł, należnych uczestnikom PPK po spełnieniu warunków określonych w art. 32 ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych (Dz. U. z 2023 r. poz. 46, z późn. zm.);
3) nieotrzymywania wpłat podstawowych finansowanych przez podmiot zatrudniający w wysokości 1,5% wynagrodzenia.


..................................................
data i podpis uczestnika PPK


2025.03.25
data złożenia deklaracji podmiotowi zatrudniającemu


____________________
¹) Podmiot zatrudniający oznacza:
a) pracodawcę, o którym mowa w art. 3 ustawy z dnia 26 czerwca 1974 r. – Kodeks pracy (Dz. U. z 2023 r. poz. 1465) – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. a ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych (Dz. U. z 2023 r. poz. 46, z późn. zm.), jeżeli posiada NIP lub REGON,
b) nakładcę – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. b ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych,
c) rolnicze spółdzielnie produkcyjne lub spółdzielnie kółek rolniczych – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. c ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych,
d) zleceniodawcę – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. d ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych, jeżeli posiada numer NIP lub REGON,
e) podmiot, w którym działa rada nadzorcza – w stosunku do osób zatrudnionych, o których mowa w art. 2 ust. 1 pkt 18 lit. e ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych,
f) płatnika – jeżeli pracodawca, o którym mowa w lit. a, lub zleceniodawca, o którym mowa w lit. d, nie posiada NIP lub REGON.
)");
    EXPECT_EQ(Lf(doc.Text()).toStdString(), golden.toStdString());
    // The en dashes belong to the footnote alone.
    const QString notes = doc.Sections.first().Notes;
    // The line of underscores opens the footnote, so the part to its left is the declaration
    // itself. If that line vanished, indexOf would give -1, left(-1) would return the whole text,
    // and the count of 0 would fail too. The 7 dashes are two in point a) and one in each of
    // points b) to f).
    EXPECT_EQ(notes.left(notes.indexOf(QStringLiteral("____"))).count(QChar(0x2013)), 0);
    EXPECT_EQ(notes.count(QChar(0x2013)), 7);
}

// Runs the same declaration over several citizenships. An empty entry, "polskie" and "PL" all give
// "-" for the identity document; the two Ukrainian spellings print the number trimmed and in
// capitals, " fx 123456 " becoming "FX 123456". A PESEL typed as "800101-12340" loses its hyphen,
// and a person without one gets the birth date in that row.
TEST(PpkDocumentPrint, TheIdentityRowAndTheBirthDayFollowCitizenshipAndPesel)
{
    TPpkDocument d = PrintDocument(K::pdkResignation, D(2025, 3, 25));
    d.IdentityDocument = QStringLiteral(" fx 123456 ");
    const struct {
        const char* Citizenship;
        const char* Pesel;
        const char* Identity;
        const char* PeselRow;
    } cases[] = {
        {"", "80010112340", "-", "80010112340"},
        {"polskie", "80010112340", "-", "80010112340"},
        {"PL", "800101-12340", "-", "80010112340"},
        {"ukraińskie", "", "FX 123456", "1980.01.01"},
        {"UA", "", "FX 123456", "1980.01.01"},
    };
    for (const auto& c : cases) {
        TContractPerson p = PrintPerson(QString::fromLatin1(c.Pesel));
        p.Citizenship = U(c.Citizenship);
        p.BirthDate = D(1980, 1, 1);
        const TPrintSection s = PpkDeclarationPrint(d, p, PrintCompany()).Sections.first();
        // Cells are addressed by row and column: row 4 is the identity document, row 3 the PESEL
        // or birth date, column 1 the content. A row added above them in the form shifts both
        // numbers.
        EXPECT_EQ(s.Rows.Cell(4, 1), U(c.Identity)) << c.Citizenship;
        EXPECT_EQ(s.Rows.Cell(3, 1), U(c.PeselRow)) << c.Citizenship;
    }
}

// Builds a receipt for a rate change twice, first for a person without PESEL and with a named
// receiver, then for a person with PESEL and no receiver. The receiver's name is passed with
// spaces around it and must come out trimmed.
TEST(PpkDocumentPrint, TheReceiptNamesTheDocumentItsBasisAndWhoTookIt)
{
    TPpkDocument d = PrintDocument(K::pdkRateChange, D(2025, 3, 10));
    d.EffectiveFrom = D(2025, 4, 1);
    d.EmployeeBasic = C("1.5");
    d.EmployeeExtra = C("0.5");
    TContractPerson noPesel = PrintPerson(QString());
    noPesel.BirthDate = D(1980, 1, 1);
    const TPrintDocument doc = PpkReceiptPrint(d, noPesel, PrintCompany(), QStringLiteral("  Ewa Kadrowa "));
    EXPECT_EQ(doc.Title, U("Potwierdzenie przyjęcia dokumentu PPK"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Anna Maria Nowak"));
    EXPECT_TRUE(doc.Footer.isEmpty());
    const TPrintSection& s = doc.Sections.first();
    QStringList captions;
    for (const TPrintPair& p : s.Pairs)
        captions << p.Caption;
    // Joining the captions checks presence and order in one comparison. The birth date caption
    // stands where the PESEL caption would be, and the rows for the start day and the two rates
    // are there because the rate change carries 1 April 2025, 1.5 and 0.5.
    EXPECT_EQ(captions.join(u'|'), U("Podmiot zatrudniający|Adres podmiotu zatrudniającego|Uczestnik PPK|Data urodzenia (bez numeru PESEL)|"
                                     "Rodzaj dokumentu|Podstawa prawna|Dzień złożenia|Wpłaty od dnia|Wpłata podstawowa uczestnika PPK|"
                                     "Wpłata dodatkowa uczestnika PPK|Przyjął"));
    EXPECT_EQ(PairValue(s, U("Podmiot zatrudniający")), QStringLiteral("Firma Testowa sp. z o.o., NIP ") + PrintCompany().NipText());
    EXPECT_EQ(PairValue(s, QStringLiteral("Data urodzenia (bez numeru PESEL)")), QStringLiteral("1980.01.01"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Podstawa prawna")),
              U("art. 27 ust. 4 i 6 ustawy z dnia 4 października 2018 r. o pracowniczych planach kapitałowych"));
    EXPECT_EQ(PairValue(s, U("Wpłata podstawowa uczestnika PPK")), QStringLiteral("1,5% wynagrodzenia"));
    EXPECT_EQ(PairValue(s, U("Przyjął")), QStringLiteral("Ewa Kadrowa"));
    // The text is checked at its two ends, since the remark on the reduced rate goes on after the
    // quoted part. That remark appears because the basic rate of 1.5 lies below 2, and the extra
    // rate is mentioned because 0.5 is above 0.
    EXPECT_TRUE(Lf(s.Notes).startsWith(U("Skutki złożenia dokumentu:\nWpłaty do PPK w wysokości z deklaracji podmiot zatrudniający oblicza "
                                         "od miesiąca następującego po miesiącu jej złożenia (art. 27 ust. 3a, 7 i 8) - od 2025.04.01: "
                                         "wpłata podstawowa uczestnika PPK 1,5% wynagrodzenia, wpłata dodatkowa uczestnika PPK 0,5% "
                                         "wynagrodzenia (obniżona wpłata podstawowa")))
        << s.Notes.toStdString();
    EXPECT_TRUE(Lf(s.Notes).endsWith(U("\n\n\n..................................................\ndata i podpis osoby przyjmującej dokument "
                                       "w imieniu podmiotu zatrudniającego")));

    // A person with PESEL shows it; nobody named as the receiver leaves the dots to sign.
    const TPrintSection withPesel = PpkReceiptPrint(d, PrintPerson(), PrintCompany(), QString()).Sections.first();
    EXPECT_EQ(PairValue(withPesel, QStringLiteral("Numer PESEL")), QStringLiteral("80010112340"));
    EXPECT_EQ(PairValue(withPesel, QStringLiteral("Data urodzenia (bez numeru PESEL)")), QStringLiteral("<brak>"));
    EXPECT_EQ(PairValue(withPesel, U("Przyjął")), QString(50, u'.'));
}

// The tenth digit of a PESEL tells the sex: 4 in 80010112340 is even, a woman; 5 in 80010112357 is
// odd, a man. The third number has the same first ten digits as the first. Their weighted sum is
// 60, so the check digit must be 0, and the final 1 makes the number invalid. Invalid and empty
// numbers both get the neutral salutation.
TEST(PpkDocumentPrint, SalutationsAndRatesAsTables)
{
    const struct {
        const char* Pesel;
        const char* Salutation;
    } salutations[] = {
        {"80010112340", "Szanowna Pani,"},
        {"80010112357", "Szanowny Panie,"},
        {"80010112341", "Szanowni Państwo,"},
        {"", "Szanowni Państwo,"},
    };
    for (const auto& c : salutations)
        EXPECT_EQ(ppkprint::SalutationText(PrintPerson(QString::fromLatin1(c.Pesel))), U(c.Salutation)) << c.Pesel;

    // Rates print with a decimal comma and without trailing zeros: 2 gives "2%", 1.25 gives
    // "1,25%", and zero still prints as "0%" instead of an empty text.
    const struct {
        const char* Rate;
        const char* Text;
    } rates[] = {{"2", "2%"}, {"1.5", "1,5%"}, {"0.5", "0,5%"}, {"1.25", "1,25%"}, {"0", "0%"}};
    for (const auto& c : rates)
        EXPECT_EQ(ppkprint::RatePercentText(C(c.Rate)), QString::fromLatin1(c.Text)) << c.Rate;

    // Only a basic rate below 2 % adds the remark on the reduced rate; an extra rate only when above 0.
    const struct {
        const char* Basic;
        const char* Extra;
        bool Reduced;
        bool WithExtra;
    } effects[] = {{"2", "0", false, false}, {"1.5", "0", true, false}, {"2", "0.5", false, true}};
    for (const auto& c : effects) {
        TPpkDocument d = PrintDocument(K::pdkResume, D(2025, 3, 10));
        d.EmployeeBasic = C(c.Basic);
        d.EmployeeExtra = C(c.Extra);
        const QString text = PpkDocumentEffectsText(d, PrintPerson());
        EXPECT_EQ(text.contains(U("obniżona wpłata podstawowa")), c.Reduced) << c.Basic;
        EXPECT_EQ(text.contains(U("wpłata dodatkowa uczestnika PPK")), c.WithExtra) << c.Extra;
    }
}

// The resignation of 10 May 2024 puts the notice to the institution at 10 + 7 = 17 May and the
// next re-enrolment at 1 April 2027. Ages count on that later day: born 1 June 1969 is 57 and
// falls into the group from 55, born 1980 is 47 and is enrolled again, born 1950 is 77 and falls
// into the group from 70.
TEST(PpkDocumentPrint, TheResignationEffectsFollowTheAgeOnTheReenrolmentDay)
{
    const TPpkDocument d = PrintDocument(K::pdkResignation, D(2024, 5, 10));
    const QString start = U("Od miesiąca, w którym złożono deklarację (2024.05), podmiot zatrudniający nie dokonuje wpłat do PPK, a wpłaty "
                            "pobrane w tym miesiącu podlegają zwrotowi (art. 23 ust. 4). O złożeniu deklaracji podmiot zatrudniający "
                            "informuje instytucję finansową w terminie 7 dni od dnia jej złożenia (art. 23 ust. 3) - do 2024.05.17.");
    // Kept apart from the opening because the three cases differ in it: the first two texts end
    // with this sentence on asking for contributions at a later time, while the text for a person
    // of seventy or more stops before it.
    const QString closing = U(" Uczestnik PPK może w każdym czasie złożyć wniosek o dokonywanie wpłat do PPK (art. 23 ust. 10).");
    const struct {
        TDateTime Born;
        QString Text;
    } cases[] = {
        {D(1969, 6, 1), start + U(" W dniu 2027.04.01 uczestnik PPK będzie mieć ukończone 55 lat - od tego dnia wpłaty do PPK będą ponownie "
                                  "dokonywane tylko na wniosek uczestnika PPK złożony do 2027.02.28 (art. 23 ust. 9).") +
                            closing},
        {D(1980, 1, 1), start + U(" Od 2027.04.01 podmiot zatrudniający ponownie dokona wpłat do PPK, chyba że uczestnik PPK ponownie złoży "
                                  "deklarację o rezygnacji (art. 23 ust. 6) - informację o ponownym dokonywaniu wpłat przekaże "
                                  "uczestnikowi PPK do 2027.02.28 (art. 23 ust. 5).") +
                            closing},
        {D(1950, 1, 1), start + U(" W dniu 2027.04.01 uczestnik PPK będzie mieć ukończone 70 lat - wpłat do PPK ponownie się nie dokonuje "
                                  "(art. 23 ust. 8).")},
    };
    // The persons have no PESEL, so the birth date set here is the one source of the age.
    // PrintDate in the failure message tells which of the three cases broke.
    for (const auto& c : cases) {
        TContractPerson p = PrintPerson(QString());
        p.BirthDate = c.Born;
        EXPECT_EQ(PpkDocumentEffectsText(d, p), c.Text) << PrintDate(c.Born).toStdString();
    }
    // Without a day nothing is dated and no age counts.
    const QString undated = PpkDocumentEffectsText(PrintDocument(K::pdkResignation, 0), PrintPerson(QString()));
    EXPECT_TRUE(undated.startsWith(U("Od miesiąca, w którym złożono deklarację, podmiot"))) << undated.toStdString();
    EXPECT_TRUE(undated.endsWith(U("(art. 23 ust. 3). Uczestnik PPK może w każdym czasie złożyć wniosek o dokonywanie wpłat do PPK (art. 23 "
                                   "ust. 10).")));
}

// The letters are for 1 April 2027. The first person, whose PESEL begins with 800101, would be 47
// then, the one born in 1970 is 57 and the one born in 1955 is 72. The last gets no letter at all,
// the middle one gets the wording for people from 55 on, and the first gets the plain notice.
TEST(PpkDocumentPrint, ReenrolmentLettersLeaveOutThoseOfSeventyAndEndTheInstitutionOnce)
{
    TContractPerson young = PrintPerson(QStringLiteral("80010112357"));
    TContractPerson older = PrintPerson(QString());
    older.Id = 8;
    older.BirthDate = D(1970, 1, 1);
    TContractPerson oldest = PrintPerson(QString());
    oldest.Id = 9;
    oldest.BirthDate = D(1955, 1, 1);

    // A list in which everyone is too old still gives a document with its subtitle filled in but
    // no sections, so a caller must look at Sections before printing.
    const TPrintDocument none = PpkReenrolLettersPrint({oldest}, D(2027, 4, 1), PrintCompany(), QStringLiteral("PFR TFI"), D(2027, 2, 10));
    EXPECT_TRUE(none.Sections.isEmpty());
    EXPECT_EQ(none.Subtitle, U("Firma Testowa sp. z o.o. - ponowne wpłaty od 2027.04.01"));

    const TPrintDocument doc =
        PpkReenrolLettersPrint({young, oldest, older}, D(2027, 4, 1), PrintCompany(), QStringLiteral("PFR TFI S.A."), D(2027, 2, 10));
    EXPECT_EQ(doc.Title, QStringLiteral("Informacja o ponownym dokonywaniu wpłat"));
    ASSERT_EQ(doc.Sections.size(), 2);
    const TPrintSection& first = doc.Sections.at(0);
    EXPECT_EQ(first.Title, QStringLiteral("Informacja o ponownym dokonywaniu wpłat do PPK"));
    EXPECT_EQ(PairValue(first, U("Miejscowość i data")), QStringLiteral("Warszawa, 2027.02.10"));
    EXPECT_EQ(PairValue(first, QStringLiteral("Adres adresata")), young.AddressText());
    EXPECT_TRUE(Lf(first.Notes).startsWith(U("Szanowny Panie,\n\nNa podstawie art. 23 ust. 5 ustawy z dnia 4 października 2018 r. o "
                                             "pracowniczych planach kapitałowych informujemy, że od dnia 2027.04.01 podmiot zatrudniający "
                                             "ponownie dokonuje wpłat do PPK za uczestnika PPK na rachunek PPK prowadzony przez PFR TFI "
                                             "S.A. (art. 23 ust. 6)")));
    // The signature line is moved to the right by 90 spaces in the text itself, with 50 dots above
    // the caption. The confirmation of receipt has to follow after two blank lines.
    EXPECT_TRUE(Lf(first.Notes).contains(QString(90, u' ') + QString(50, u'.') + u'\n' + QString(90, u' ') +
                                         U("podpis osoby reprezentującej podmiot zatrudniający\n\n\nPotwierdzam otrzymanie informacji:")));
    // 55 or more: the request sentence; an institution ending with a period gets no second one.
    const QString second = doc.Sections.at(1).Notes;
    EXPECT_TRUE(second.startsWith(U("Szanowni Państwo,"))) << second.toStdString();
    EXPECT_TRUE(second.contains(U("do dnia 2027.02.28 podmiot zatrudniający od dnia 2027.04.01 ponownie dokonuje wpłat do PPK za uczestnika "
                                  "PPK na rachunek PPK prowadzony przez PFR TFI S.A. Bez wniosku")))
        << second.toStdString();
    // With an empty institution name the letter falls back on a general phrase for the
    // institution. That phrase has no period of its own, so one is added before "Bez wniosku"; the
    // name "PFR TFI S.A." above already brings its own.
    const TPrintDocument plain = PpkReenrolLettersPrint({older}, D(2027, 4, 1), PrintCompany(), QString(), D(2027, 2, 10));
    EXPECT_TRUE(plain.Sections.first().Notes.contains(
        U("prowadzony przez instytucję finansową, z którą podmiot zatrudniający zawarł umowę o zarządzanie PPK. Bez wniosku")));

    // The place line drops what is missing.
    TCompany noTown = PrintCompany();
    noTown.AddressLine2.clear();
    EXPECT_EQ(ppkprint::PlaceAndDateText(noTown, D(2027, 2, 10)), QStringLiteral("2027.02.10"));
    EXPECT_EQ(ppkprint::PlaceAndDateText(PrintCompany(), 0), QStringLiteral("Warszawa"));
}

// Three cases go in and two letters come out, because the case without a Source is passed over.
// The first person is found on the list by id 7 and gets the salutation and PESEL from there. Id
// 99 is not found, so that letter has to do with the trimmed name from the case, the neutral
// salutation and no address row.
TEST(PpkDocumentPrint, TransferLettersOfAStatementAndOfAChangeOfInstitution)
{
    TPpkTransferStatus statement;
    statement.PersonId = 7;
    statement.Source = TPpkTransferSource::ptsNewEmployer;
    statement.SourceDate = D(2025, 3, 3);
    statement.Institutions = QStringLiteral(" Inna TFI ");
    statement.NewInstitution = QStringLiteral("PFR TFI");
    TPpkTransferStatus change;
    change.PersonId = 99; // not on the list
    change.PersonName = QStringLiteral(" Kowal Jan ");
    change.Source = TPpkTransferSource::ptsInstitutionChange;
    TPpkTransferStatus none;
    none.PersonId = 7;

    const TPrintDocument doc = PpkTransferLettersPrint({statement, none, change}, {PrintPerson()}, PrintCompany(), D(2025, 3, 10));
    EXPECT_EQ(doc.Title, U("Informacja o wniosku o wypłatę transferową"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma Testowa sp. z o.o."));
    ASSERT_EQ(doc.Sections.size(), 2);
    const QString first = Lf(doc.Sections.at(0).Notes);
    // The institution was entered as " Inna TFI " and has to appear trimmed here. The day 3 March
    // 2025 and this name are used twice in the letter, in the opening and in the objection slip
    // below the cut line, and both places are checked.
    EXPECT_TRUE(first.startsWith(U("Szanowna Pani,\n\nW związku z oświadczeniem z dnia 2025.03.03 o umowach o prowadzenie PPK zawartych w "
                                   "imieniu uczestnika PPK przez inne podmioty zatrudniające z instytucjami finansowymi: Inna TFI (art. 19 "
                                   "ust. 1 ustawy z dnia")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(U("zawarł umowę o zarządzanie PPK (PFR TFI).\n\nW terminie 7 dni")));
    EXPECT_TRUE(first.contains(U("(art. 19 ust. 3) - środki pozostają wtedy na dotychczasowych rachunkach PPK (art. 19 ust. 5).")));
    EXPECT_TRUE(first.contains(ppkprint::CutLineText() + U("\n\nBRAK ZGODY NA ZŁOŻENIE WNIOSKU O WYPŁATĘ TRANSFEROWĄ\n(art. 19 ust. 3 ")));
    EXPECT_TRUE(first.contains(U("Uczestnik PPK: Anna Maria Nowak, PESEL 80010112340\nPodmiot zatrudniający: Firma Testowa")));
    EXPECT_TRUE(first.contains(U("Nie wyrażam zgody na złożenie w moim imieniu wniosku o wypłatę transferową środków zgromadzonych na "
                                 "rachunkach PPK prowadzonych na podstawie umów wskazanych w oświadczeniu z dnia 2025.03.03 (Inna TFI) na "
                                 "rachunek PPK prowadzony przez PFR TFI.\n\n\n")));
    EXPECT_EQ(ppkprint::CutLineText().size(), 139);

    // A change without days or institutions: dots, dashes and the generic phrases; the name from the case.
    const TPrintSection& second = doc.Sections.at(1);
    EXPECT_EQ(PairValue(second, QStringLiteral("Adresat - uczestnik PPK")), QStringLiteral("Kowal Jan"));
    EXPECT_EQ(PairValue(second, QStringLiteral("Adres adresata")), QStringLiteral("<brak>"));
    const QString notes = Lf(second.Notes);
    // The doubled "- -" in the expected text is intended: the first dash stands for the empty name
    // of the new institution, the second separates it from the agreement. The empty agreement day
    // becomes ten dots to be filled in by hand.
    EXPECT_TRUE(notes.startsWith(U("Szanowni Państwo,\n\nInformujemy, że podmiot zatrudniający zmienił instytucję finansową, z którą zawarł "
                                   "umowę o zarządzanie PPK (dotychczasowa instytucja: -; nowa instytucja: - - umowa o zarządzanie PPK z "
                                   "dnia ..........), i zawiera")))
        << notes.toStdString();
    EXPECT_TRUE(notes.contains(U("(art. 12 ust. 3) - środki pozostają wtedy na dotychczasowym rachunku PPK (art. 12 ust. 5).")));
    EXPECT_TRUE(notes.contains(U("Uczestnik PPK: Kowal Jan\n")));
    EXPECT_TRUE(notes.contains(U("środków zgromadzonych na rachunku PPK prowadzonym przez dotychczasową instytucję finansową na rachunek PPK "
                                 "prowadzony przez instytucję finansową, z którą podmiot zatrudniający zawarł umowę o zarządzanie PPK.")));
}

class PpkDocumentPdfTest : public TTempDirTest {};

// Exports the form and reads the file back with Poppler, so it checks the text that really reached
// the PDF and not the print model. The phrases are short because extracted text may break a longer
// sentence across lines.
TEST_F(PpkDocumentPdfTest, TheResignationFormPrintsToPdf)
{
    const TPrintDocument doc = PpkDeclarationPrint(PrintDocument(K::pdkResignation, D(2025, 3, 25)), PrintPerson(), PrintCompany());
    TPrintReport report;
    report.Prepare(doc);
    const QString path = Temp.FilePath(QStringLiteral("deklaracja.pdf"));
    report.ExportToPdf(path);
    auto pdf = Poppler::Document::load(path);
    // Poppler returns a null pointer for a file it cannot open, so the test has to stop here
    // before it counts the pages.
    ASSERT_TRUE(pdf);
    QString text;
    for (int i = 0; i < pdf->numPages(); ++i)
        text += pdf->page(i)->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("DEKLARACJA O REZYGNACJI"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ANNA MARIA")));
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Ties the registration of the additions to the life of an object: set up on construction and
// taken back on destruction, also when a test ends early on a failed ASSERT, so nothing stays
// registered for the next test.
struct TAdditionsOn {
    TAdditionsOn() { RegisterPayrollAdditions(); }
    ~TAdditionsOn() { UnregisterPayrollAdditions(); }
};

// Serves both as a gtest fixture and as a plain object that holds a store for the window samples
// at the end. That is why it prepares the data in its constructor and not in SetUp, which gtest
// calls only when it runs a test. It leaves one person with a contract and PPK settings that name
// an institution.
struct TPpkDocumentStore : TPayrollRowsTest {
    TPpkDocumentStore()
    {
        Repo.Persons().SetRates(std::make_shared<TFixedContractRates>(Rates));
        Repo.Companies().FindById(Company, CompanyRecord);
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        Contract = AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-02")});
        // The settings start on 1 January 2024, so the institution is known for the 2024 to 2027
        // days used in the tests and unknown for the day before, which the test of the letter
        // entry points relies on.
        TPpkSettings s = NewPpkSettings(Company, D(2024, 1, 1));
        s.Institution = QStringLiteral("PFR TFI");
        Repo.SavePpkSettings(s, QStringLiteral("anna"));
    }
    // TestBody is pure virtual in gtest. The empty override makes the struct concrete, which
    // make_shared needs in the samples below; each TEST_F on a derived fixture overrides it again
    // with its own body.
    void TestBody() override {}

    TPpkDocument NewDocument(K AKind, TDateTime ADay = 0) { return NewPpkDocument(Company, Anna, AKind, ADay); }

    // Opens the real dialog with 20 March 2025 as today, so texts do not change with the clock.
    // Printouts land in Shown, and the question whether to print form or receipt is answered from
    // Receipt and ChoiceGiven, where false means cancelled. The hooks capture this, so a dialog
    // must not outlive the fixture. RefundDecision is not set; a test that saves a resignation
    // with contributions provides it.
    std::unique_ptr<TfrmPpkDocument> Dialog(const TPpkDocument& ADocument, bool ACanEdit = true)
    {
        auto d = std::make_unique<TfrmPpkDocument>(nullptr, &Docs, CompanyRecord, ADocument, QStringLiteral("anna"), ACanEdit,
                                                   D(2025, 3, 20));
        d->PrintPreview() = [this](const TPrintDocument& ADoc) { Shown.append(ADoc); };
        d->PrintChoice() = [this](bool& AReceipt) {
            AReceipt = Receipt;
            return ChoiceGiven;
        };
        return d;
    }

    // A statement and the transfer information delivered on the day.
    TPpkDocument IssuedInfo(TDateTime ADelivery)
    {
        TPpkMember m = NewPpkMember(Company, Anna, D(2024, 1, 2));
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        TPpkDocument statement = NewDocument(K::pdkAccountsStatement, D(2025, 3, 3));
        statement.Institutions = QStringLiteral("Inna TFI");
        Docs.SaveDocument(statement, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
        const TPpkDocuments issued = Docs.IssueTransferInfos(Company, Docs.TransferStatuses(Company, ADelivery), ADelivery, QStringLiteral("anna"));
        // An EXPECT, because ASSERT macros cannot be used in a function that returns a value.
        // value(0) then gives a default document if nothing was issued, so the caller goes on to
        // fail its own checks without reading past the list.
        EXPECT_EQ(issued.size(), 1);
        return issued.value(0);
    }

    // March 2025 paid on the 10th with PPK contributions, approved.
    void ApprovedMarch()
    {
        TPpkMember m = NewPpkMember(Company, Anna, D(2025, 1, 1));
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-03-10")), Contract);
        Repo.RecalculatePerson(Anna, 0, true);
        Exec(QStringLiteral("UPDATE lista_plac SET stan = 2"));
    }

    // Counts the rows with SQL, for the whole table and not for one person, so a check for 0
    // proves that nothing was written under another person or company either.
    int Documents() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ppk_dokument")).toInt(); }

    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Repo;
    // Declared before the other members, so it is built first and destroyed last among them: the
    // additions are registered before the constructor body saves the settings and stay registered
    // while Docs exists.
    TAdditionsOn Additions;
    TCompany CompanyRecord;
    TPpkDocumentRepository Docs{&Repo};
    qint32 Anna = 0;
    qint32 Contract = 0;
    QList<TPrintDocument> Shown;
    bool Receipt = false;
    bool ChoiceGiven = true;
};

class PpkDocumentFormTest : public TPpkDocumentStore {};

} // namespace

// Opens the dialog in four states: new, a transfer information, stored, and stored without the
// right to change. Kind and person can be chosen in the new one. A transfer information offers its
// single kind and has both fixed, and a stored document has both fixed as well but keeps its day
// editable.
TEST_F(PpkDocumentFormTest, KindsAndPersonFollowTheDocumentAndTheRight)
{
    auto fresh = Dialog(NewDocument(K::pdkResignation));
    EXPECT_EQ(fresh->TitleText(), QStringLiteral("Nowy dokument PPK"));
    EXPECT_EQ(fresh->SubtitleText(), CompanyRecord.ShortName);
    ASSERT_EQ(WindowPart<TFilterComboBox>(fresh, "Rodzaj:")->count(), 7);
    EXPECT_EQ(WindowPart<TFilterComboBox>(fresh, "Rodzaj:")->itemText(6), QStringLiteral("Informacja o ponownym dokonywaniu wpłat"));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(fresh, "Rodzaj:")->isEnabled());
    EXPECT_TRUE(WindowPart<TFilterComboBox>(fresh, "Pracownik:")->isEnabled());
    // The PESEL is read from the dialog's own list of persons, because the test row gets its
    // number from AddPerson and not from this test.
    EXPECT_EQ(WindowPart<TFilterComboBox>(fresh, "Pracownik:")->currentText(),
              QStringLiteral("Nowak Anna (PESEL ") + fresh->Persons().first().Pesel + u')');

    TPpkDocument info = NewDocument(K::pdkTransferInfo, D(2025, 3, 10));
    info.TransferSource = TPpkTransferSource::ptsNewEmployer;
    auto transfer = Dialog(info);
    ASSERT_EQ(WindowPart<TFilterComboBox>(transfer, "Rodzaj:")->count(), 1);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(transfer, "Rodzaj:")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(transfer, "Pracownik:")->isEnabled());
    EXPECT_EQ(WindowPart<QLineEdit>(transfer, "Podstawa informacji:")->text(), U("Oświadczenie uczestnika o umowach PPK (art. 19)"));

    TPpkDocument stored = NewDocument(K::pdkResignation, D(2025, 3, 10));
    Docs.SaveDocument(stored, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    auto again = Dialog(stored);
    EXPECT_EQ(again->TitleText(), QStringLiteral("Dokument PPK"));
    EXPECT_EQ(again->SubtitleText(), QStringLiteral("Nowak Anna"));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(again, "Rodzaj:")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(again, "Pracownik:")->isEnabled());
    EXPECT_TRUE(WindowPart<TDateEdit>(again, "edtDate")->isEnabled());

    // Read-only: every value control off, only "Drukuj..." and "Zamknij", and printing still works.
    auto view = Dialog(stored, false);
    EXPECT_EQ(view->StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(view->StatusIsError());
    for (QWidget* w :
         std::initializer_list<QWidget*>{WindowPart<TFilterComboBox>(view, "Rodzaj:"), WindowPart<TFilterComboBox>(view, "Pracownik:"),
                                         WindowPart<TDateEdit>(view, "edtDate"), WindowPart<QLineEdit>(view, "edtIdentity"), WindowPart<QPlainTextEdit>(view, "Uwagi:"),
                                         WindowPart<TDateEdit>(view, "Instytucja poinformowana dnia (plik deklaracji)")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Buttons are collected from the footer and then from the whole form by their ModalResult
    // property. One that is found both ways would be listed twice, so duplicates go, and sorting
    // makes the comparison independent of the order in which the widgets were created.
    QStringList buttons;
    for (QPushButton* b : view->Footer()->findChildren<QPushButton*>())
        buttons << b->text();
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->property("ModalResult").isValid())
            buttons << b->text();
    buttons.removeDuplicates();
    buttons.sort();
    EXPECT_EQ(buttons.join(u'|'), QStringLiteral("Drukuj...|Zamknij"));
    EXPECT_FALSE(view->Save());
    // Print(true) yields the receipt directly. Receipt is still false here, so a dialog that went
    // through PrintChoice would have shown the declaration and the title check would fail.
    EXPECT_TRUE(view->Print(true));
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.first().Title, U("Potwierdzenie przyjęcia dokumentu PPK"));
}

// Walks one dialog through several kinds and checks how each recalculates the effective day,
// renames captions and shows or hides fields. The order matters: later steps rely on the rate and
// days left in the editors by earlier ones.
TEST_F(PpkDocumentFormTest, AKindSetsItsDaysAndItsFields)
{
    auto d = Dialog(NewDocument(K::pdkResignation));
    // The editor is not hidden itself, although its field is not shown, so hiding happens around
    // the widget and isHidden() says nothing about it. Tests have to ask the dialog through
    // IsFieldVisible.
    EXPECT_FALSE(d->IsFieldVisible(WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")));
    EXPECT_FALSE(WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")->isHidden());
    EXPECT_TRUE(d->IsFieldVisible(WindowPart<QLineEdit>(d, "edtIdentity")));
    EXPECT_TRUE(d->IsFieldVisible(WindowPart<TDateEdit>(d, "Instytucja poinformowana dnia (plik deklaracji)")));
    EXPECT_FALSE(d->IsFieldVisible(WindowPart<TDateEdit>(d, "edtEffectiveFrom")));

    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2024, 3, 15));
    d->SetKind(K::pdkResume);
    // Resumed contributions start on the first day of the month after the document: 15 March 2024
    // gives 1 April, and moving the document to 30 April gives 1 May without choosing the kind
    // again.
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), D(2024, 4, 1));
    EXPECT_EQ(CurrencyEditAmount(WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")), C("2"));
    EXPECT_TRUE(d->IsFieldVisible(WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")));
    EXPECT_FALSE(d->IsFieldVisible(WindowPart<QLineEdit>(d, "edtIdentity")));
    EXPECT_EQ(d->FieldCaption(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), U("Wpłaty od dnia:"));
    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2024, 4, 30));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), D(2024, 5, 1));
    // A day typed by hand is overwritten by the next change of the kind; a typed rate stays.
    SetDateEditValue(WindowPart<TDateEdit>(d, "edtEffectiveFrom"), D(2024, 7, 1));
    WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")->SetValue(1.5);
    d->SetKind(K::pdkEnrolRequest);
    // For an enrolment request the day is that of the document itself, 30 April, and it replaces
    // the 1 July typed before. The typed rate of 1.5 survives, whereas the untouched editor was
    // given the default of 2 earlier.
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), D(2024, 4, 30));
    EXPECT_EQ(CurrencyEditAmount(WindowPart<TNumberEdit>(d, "Podstawowa (2 albo obniżona 0,5-2):")), C("1.5"));
    EXPECT_EQ(d->FieldCaption(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), QStringLiteral("Umowa o prowadzenie PPK od:"));
    EXPECT_FALSE(d->IsFieldVisible(WindowPart<TDateEdit>(d, "Instytucja poinformowana dnia (plik deklaracji)")));

    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2026, 5, 10));
    d->SetKind(K::pdkReenrolInfo);
    // The notice of 10 May 2026 points to the next re-enrolment day, 1 April 2027. The document
    // day is now captioned as the day of delivery, and the effective day as the start of the
    // renewed contributions.
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), D(2027, 4, 1));
    EXPECT_EQ(d->FieldCaption(WindowPart<TDateEdit>(d, "edtDate")), U("Dzień doręczenia:"));
    EXPECT_EQ(d->FieldCaption(WindowPart<TDateEdit>(d, "edtEffectiveFrom")), U("Ponowne wpłaty od:"));
    // The rate editor still holds 1.5 from above, but ReadDocument gives zero because this kind
    // has no rates. Values left in hidden fields must not reach the stored document.
    const TPpkDocument read = d->ReadDocument();
    EXPECT_EQ(read.Kind, K::pdkReenrolInfo);
    EXPECT_EQ(read.EmployeeBasic, Currency()); // the kind has no rates
    d->SetKind(K::pdkAccountsStatement);
    EXPECT_TRUE(d->IsFieldVisible(WindowPart<QPlainTextEdit>(d, "Instytucje finansowe i rachunki PPK u innych pracodawców")));
    EXPECT_EQ(d->FieldCaption(WindowPart<TDateEdit>(d, "edtDate")), U("Dzień złożenia:"));

    // The fixed-point reading of the rate editors.
    WindowPart<TNumberEdit>(d, "Dodatkowa (0-2):")->SetValue(QVariant());
    // An emptied editor reads as zero and not as an error. Amounts are fixed-point with four
    // decimal places, so 0.25 is held as the whole number 2500.
    EXPECT_EQ(CurrencyEditAmount(WindowPart<TNumberEdit>(d, "Dodatkowa (0-2):")), Currency());
    WindowPart<TNumberEdit>(d, "Dodatkowa (0-2):")->SetValue(0.25);
    EXPECT_EQ(CurrencyEditAmount(WindowPart<TNumberEdit>(d, "Dodatkowa (0-2):")).Raw(), 2500);
}

// Checks the text that the dialog rewrites as the days change. For 10 May 2024 the institution is
// to be told by 17 May. The store has no membership entry for the person, so saving would insert
// one. Entering the day the institution was told replaces the reminder with that day.
TEST_F(PpkDocumentFormTest, TheStateTellsDeadlinesAndTheEntryChange)
{
    auto d = Dialog(NewDocument(K::pdkResignation));
    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2024, 5, 10));
    const QString text = WindowPart<QLabel>(d, "lblState")->text();
    EXPECT_TRUE(text.startsWith(U("Deklaracja o rezygnacji z dokonywania wpłat do PPK (art. 23 ust. 2 ustawy o PPK). Bez wpłat od miesiąca "
                                  "złożenia deklaracji (maj 2024)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(U("Instytucję finansową poinformuj do 17.05.2024 (art. 23 ust. 3)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("Ponowne wpłaty od 01.04.2027 (informacja do 28.02.2027 - art. 23 ust. 5-6).")));
    EXPECT_TRUE(text.endsWith(U("Zapis doda wpis uczestnika od 10.05.2024 (deklaracja rezygnacji z 10.05.2024).")))
        << text.toStdString();
    EXPECT_EQ(d->MemberChange().Kind, TPpkMemberChangeKind::pmcInsert);
    SetDateEditValue(WindowPart<TDateEdit>(d, "Instytucja poinformowana dnia (plik deklaracji)"), D(2024, 5, 14));
    EXPECT_TRUE(WindowPart<QLabel>(d, "lblState")->text().contains(QStringLiteral("Instytucja poinformowana 14.05.2024.")));
    EXPECT_FALSE(WindowPart<QLabel>(d, "lblState")->text().contains(U("poinformuj do")));
}

// The first dialog is opened before any information exists and so has nothing to refer to. The
// second finds the one issued and selects it. Delivered on 10 March, the seven days end on 17
// March: an objection of the 17th is in time and one of the 18th is marked late.
TEST_F(PpkDocumentFormTest, AnObjectionAnswersTheInformationDeliveredAndItsDeadline)
{
    auto without = Dialog(NewDocument(K::pdkTransferObjection, D(2025, 3, 12)));
    EXPECT_TRUE(WindowPart<QLabel>(without, "lblState")->text().contains(U("Pracownik nie ma wydanej informacji o wniosku o wypłatę transferową.")));
    EXPECT_EQ(WindowPart<TFilterComboBox>(without, "cmbRelated")->count(), 0);

    const TPpkDocument info = IssuedInfo(D(2025, 3, 10));
    auto d = Dialog(NewDocument(K::pdkTransferObjection, D(2025, 3, 17)));
    ASSERT_EQ(WindowPart<TFilterComboBox>(d, "cmbRelated")->count(), 1);
    EXPECT_EQ(WindowPart<TFilterComboBox>(d, "cmbRelated")->currentIndex(), 0);
    EXPECT_EQ(WindowPart<TFilterComboBox>(d, "cmbRelated")->currentText(),
              U("Informacja doręczona 10.03.2025 - Oświadczenie uczestnika o umowach PPK (art. 19)"));
    EXPECT_EQ(d->ReadDocument().RelatedId, info.Id);
    EXPECT_TRUE(WindowPart<QLabel>(d, "lblState")->text().contains(
        U("Brak zgody na piśmie w 7 dni od doręczenia informacji (10.03.2025) - do 17.03.2025. Środki zostają")))
        << WindowPart<QLabel>(d, "lblState")->text().toStdString();
    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2025, 3, 18));
    EXPECT_TRUE(WindowPart<QLabel>(d, "lblState")->text().contains(U("- do 17.03.2025 - złożony po terminie. Środki zostają")))
        << WindowPart<QLabel>(d, "lblState")->text().toStdString();
    // None chosen among those issued: no sentence on the information at all.
    WindowPart<TFilterComboBox>(d, "cmbRelated")->setCurrentIndex(-1);
    EXPECT_FALSE(WindowPart<QLabel>(d, "lblState")->text().contains(U("informacji")));
}

// A resignation on 25 March meets the contributions paid on 10 March, so Save asks what to do with
// them. The answer prmAsk stands for a cancelled question: Save returns false with a plain
// message, not an error, no row is written and the document keeps id 0, so the same dialog can be
// saved again.
TEST_F(PpkDocumentFormTest, AResignationWithContributionsAsksOnceAndACancelStoresNothing)
{
    ApprovedMarch();
    QList<TPpkRefundMode> asked;
    TPpkRefundMode answer = TPpkRefundMode::prmAsk;
    TPpkDocument passed = NewDocument(K::pdkResignation);
    auto d = Dialog(passed);
    // The hook holds references to the local variables, which lets the test change the answer
    // between the two saves. They are declared before the dialog, so they still exist when it is
    // destroyed.
    d->RefundDecision() = [&](const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool) {
        EXPECT_EQ(ADocument.Date, D(2025, 3, 25));
        EXPECT_EQ(ACandidates.size(), 1);
        asked.append(answer);
        return answer;
    };
    SetDateEditValue(WindowPart<TDateEdit>(d, "edtDate"), D(2025, 3, 25));
    EXPECT_FALSE(d->Save());
    EXPECT_EQ(d->StatusText(), U("Nie zapisano deklaracji rezygnacji - wybierz zwrot wpłat albo zapis bez zwrotu."));
    EXPECT_FALSE(d->StatusIsError());
    EXPECT_EQ(Documents(), 0);
    EXPECT_EQ(d->Document().Id, 0);

    answer = TPpkRefundMode::prmNoRefund;
    ASSERT_TRUE(d->Save()) << d->StatusText().toStdString();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_NE(d->Document().Id, 0);
    EXPECT_EQ(d->Document().PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(Documents(), 1);
    // Declining the refund still stores a refund record, marked as Kept. It documents that the
    // contributions of that payment stay with the institution.
    const TPpkRefunds refunds = Docs.GetRefunds(Company, Anna);
    ASSERT_EQ(refunds.size(), 1);
    EXPECT_TRUE(refunds.first().Kept);
}

// The bill is a copy of the payroll item with the same amounts but marked as kept. Both are
// listed, yet the total stays at 100 and 75 zł instead of 200 and 150, because a kept one is not
// paid back.
TEST_F(PpkDocumentFormTest, TheRefundQuestionNamesTheSourcesAndDefaultsByTheTransfer)
{
    TPpkRefund item;
    item.ItemId = 5;
    item.SourceNumber = QStringLiteral("LP/3/2025");
    item.SourcePaymentDate = D(2025, 3, 10);
    item.EmployeeBasic = C("100");
    item.EmployerBasic = C("75");
    TPpkRefund bill = item;
    bill.ItemId = 0;
    bill.BillId = 3;
    bill.SourceNumber = QStringLiteral("R/1/2025");
    bill.Kept = true;
    const TPpkDocument d = NewDocument(K::pdkResignation, D(2025, 3, 25));
    const QString text = PpkRefundQuestionText(d, {item, bill}, true);
    EXPECT_TRUE(text.startsWith(U("Deklaracja rezygnacji z 25.03.2025: w miesiącu deklaracji (marzec 2025) pobrano wpłaty PPK")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(U("\r\n- lista płac ") + item.SourceText() + U(": wpłaty pracownika 100,00 zł, wpłaty pracodawcy 75,00 zł\r\n")));
    EXPECT_TRUE(text.contains(U("\r\n- rachunek zlecenia ") + bill.SourceText()));
    // The kept one does not count into the total.
    EXPECT_TRUE(text.contains(U("\r\nRazem: wpłaty pracownika 100,00 zł, wpłaty pracodawcy 75,00 zł.\r\nPrzelew wpłat PPK")));

    QList<TAppDialogOptions> shown;
    int reply = mrNo;
    // The handler replaces the real message boxes for the whole program and refers to local
    // variables. It must be taken off before the test ends; the ASSERT on the number of dialogs
    // therefore comes after the reset, since an early return would leave the handler pointing at
    // dead variables.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown.append(AOptions);
        return reply;
    });
    // The last argument tells that the contributions were already transferred. True makes "No
    // refund" the default button, false makes the refund the default. Yes, No and Cancel map to
    // prmRefund, prmNoRefund and prmAsk.
    EXPECT_EQ(AskPpkRefundMode(d, {item}, true), TPpkRefundMode::prmNoRefund);
    reply = mrYes;
    EXPECT_EQ(AskPpkRefundMode(d, {item}, false), TPpkRefundMode::prmRefund);
    reply = mrCancel;
    EXPECT_EQ(AskPpkRefundMode(d, {item}, false), TPpkRefundMode::prmAsk);
    bool receipt = false;
    reply = mrNo;
    // In this question Yes stands for the declaration and No for the receipt, so No also returns
    // true and sets the flag. Only Cancel returns false, and then nothing is to be printed.
    EXPECT_TRUE(AskPpkResignationPrint(receipt));
    EXPECT_TRUE(receipt);
    reply = mrCancel;
    EXPECT_FALSE(AskPpkResignationPrint(receipt));
    SetAppDialogHandler(nullptr);
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(shown.at(0).DefaultButton, TAppDialogButton::dbNo);
    EXPECT_EQ(shown.at(0).EffectiveCaption(TAppDialogButton::dbNo), QStringLiteral("Wpłaty przekazane - bez zwrotu"));
    EXPECT_EQ(shown.at(1).DefaultButton, TAppDialogButton::dbYes);
    EXPECT_EQ(shown.at(1).Title, QStringLiteral("Zwrot wpłat PPK"));
    EXPECT_EQ(shown.at(3).EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Deklaracja (wzór)"));
}

// Goes through the outcomes of the print button in one dialog. Without a person it reports an
// error; a resignation asks first and prints nothing when cancelled, then gives the declaration or
// the receipt as chosen. Shown keeps growing, so the later checks look at its last entry and its
// size.
TEST_F(PpkDocumentFormTest, PrintingNeedsAPersonAndAskForTheResignation)
{
    TPpkDocument noPerson = NewDocument(K::pdkResignation, D(2025, 3, 10));
    noPerson.PersonId = 0;
    auto d = Dialog(noPerson);
    EXPECT_FALSE(d->Print(false));
    EXPECT_EQ(d->StatusText(), QStringLiteral("Wybierz pracownika."));
    EXPECT_TRUE(d->StatusIsError());

    WindowPart<TFilterComboBox>(d, "Pracownik:")->setCurrentIndex(0);
    ChoiceGiven = false;
    WindowPart<QPushButton>(d, "Drukuj...")->click();
    EXPECT_TRUE(Shown.isEmpty());
    ChoiceGiven = true;
    Receipt = false;
    WindowPart<QPushButton>(d, "Drukuj...")->click();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.last().Title, QStringLiteral("Deklaracja o rezygnacji z dokonywania wpłat do PPK"));
    Receipt = true;
    WindowPart<QPushButton>(d, "Drukuj...")->click();
    EXPECT_EQ(Shown.last().Title, U("Potwierdzenie przyjęcia dokumentu PPK"));
    // Another kind never asks and always gives the receipt; nothing is written by printing.
    ChoiceGiven = false;
    d->SetKind(K::pdkResume);
    WindowPart<QPushButton>(d, "Drukuj...")->click();
    ASSERT_EQ(Shown.size(), 3);
    EXPECT_EQ(Shown.last().Title, U("Potwierdzenie przyjęcia dokumentu PPK"));
    EXPECT_EQ(Documents(), 0);

    // Person 9999 is not in the store. The print function itself refuses with an exception here,
    // while the dialog above stops earlier with its own short message.
    TPpkDocument gone = NewDocument(K::pdkResume, D(2025, 3, 10));
    gone.PersonId = 9999;
    EXPECT_EQ(MessageOf([&] { BuildPpkDocumentPrint(Docs, CompanyRecord, gone, false, QString(), D(2025, 3, 20)); }),
              QStringLiteral("Wybierz pracownika - wydruk dokumentu PPK wymaga danych osoby."));
}

// The ids come back in the order asked for, without the unknown 9999 and without the repeated one:
// four ids give two persons. The letters follow the same order of ids.
TEST_F(PpkDocumentFormTest, TheLetterEntryPointsReadPersonsAndTheInstitution)
{
    const qint32 jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    const TContractPersons persons = PpkPersonsByIds(Repo, {jan, 9999, Anna, jan});
    ASSERT_EQ(persons.size(), 2);
    EXPECT_EQ(persons.at(0).Id, jan);
    EXPECT_EQ(persons.at(1).Id, Anna);
    EXPECT_EQ(PpkInstitutionOn(Repo, Company, D(2025, 1, 1)), QStringLiteral("PFR TFI"));
    EXPECT_EQ(PpkInstitutionOn(Repo, Company, D(2023, 12, 31)), QString());
    const TPrintDocument letters = BuildPpkReenrolInfoPrint(Docs, CompanyRecord, {Anna, jan}, D(2027, 4, 1), D(2027, 2, 1));
    ASSERT_EQ(letters.Sections.size(), 2);
    EXPECT_TRUE(letters.Sections.first().Notes.contains(QStringLiteral("prowadzony przez PFR TFI (art. 23 ust. 6)")));

    // An information the store has no case for still prints, with dots for the source day.
    TPpkDocument info = NewDocument(K::pdkTransferInfo, D(2025, 3, 10));
    info.TransferSource = TPpkTransferSource::ptsNewEmployer;
    // The information was never saved, so the status is worked out from the document alone:
    // delivery on 10 March plus seven days gives the deadline of 17 March. The day of the
    // statement is unknown and prints as ten dots.
    const TPpkTransferStatus own = PpkInfoTransferStatus(Docs, info, D(2025, 3, 20));
    EXPECT_EQ(own.State, TPpkTransferState::pxsWaitObjection);
    EXPECT_EQ(own.Deadline, D(2025, 3, 17));
    const TPrintDocument printed = BuildPpkDocumentPrint(Docs, CompanyRecord, info, false, QString(), D(2025, 3, 20));
    ASSERT_EQ(printed.Sections.size(), 1);
    EXPECT_TRUE(printed.Sections.first().Notes.contains(U("W związku z oświadczeniem z dnia .......... o umowach o prowadzenie PPK zawartych "
                                                          "w imieniu uczestnika PPK przez inne podmioty zatrudniające (art. 19")));

    // An issued one is found by its id with the stored statement's day and institutions.
    const TPpkDocument issued = IssuedInfo(D(2025, 3, 10));
    const TPpkTransferStatus found = PpkInfoTransferStatus(Docs, issued, D(2025, 3, 20));
    EXPECT_EQ(found.InfoId, issued.Id);
    EXPECT_EQ(found.SourceDate, D(2025, 3, 3));
    EXPECT_EQ(found.Institutions, QStringLiteral("Inna TFI"));
}

// The signed-in user may only view payrolls, but the dialog is opened as editable. The refusal
// therefore comes from the store, and the test checks that the dialog shows it as an error and
// leaves the document unsaved.
TEST_F(PpkDocumentFormTest, ARefusalOfTheStoreReachesTheStatusLine)
{
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    auto d = Dialog(NewDocument(K::pdkResignation, D(2025, 3, 10)));
    EXPECT_FALSE(d->Save());
    EXPECT_TRUE(d->StatusIsError());
    EXPECT_FALSE(d->StatusText().isEmpty());
    EXPECT_EQ(Documents(), 0);
    EXPECT_EQ(d->Document().Id, 0);
}

// Enters a whole resignation by keys, using the Alt shortcuts of the captions. The person is
// cleared first so that typing the surname has to find it. The first Return accepts the person in
// the list, the last one saves and closes the dialog, asking once about the refund on the way.
TEST_F(PpkDocumentFormTest, AResignationIsTypedAndSavedFromTheKeyboard)
{
    ApprovedMarch();
    auto d = Dialog(NewDocument(K::pdkResignation));
    WindowPart<TFilterComboBox>(d, "Pracownik:")->setCurrentIndex(-1);
    int asked = 0;
    d->RefundDecision() = [&](const TPpkDocument&, const TPpkRefunds&, bool) {
        ++asked;
        return TPpkRefundMode::prmRefund;
    };
    TKeyScript script;
    script.Then("the dialog", [] { return Modal<TfrmPpkDocument>() != nullptr; }, [] {
        TfrmPpkDocument* f = Modal<TfrmPpkDocument>();
        AltFor(f, QStringLiteral("Pracownik:"));
        TypeText(QStringLiteral("Nowak"));
        PressKey(Qt::Key_Return);
        AltFor(f, U("Dzień złożenia:"));
        TypeText(QStringLiteral("25.03.2025"));
        AltFor(f, U("Dokument tożsamości (bez obywatelstwa polskiego):"));
        TypeText(QStringLiteral("FX 1234"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the dialog closed", [&] { return !d->isVisible(); }, [] {});
    // The dialog is opened from a zero timer, so it appears when the event loop runs inside
    // script.Run and the first step can find it. open() returns at once, unlike exec(), and leaves
    // the script in charge.
    QTimer::singleShot(0, d.get(), [&] { d->open(); });
    const QString stuck = script.Run(10000);
    // Run returns the name of the step whose condition did not come true, or an empty text. The
    // status line is added to the message because a refused save is the likely reason for a dialog
    // that stays open.
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << d->StatusText().toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(asked, 1);
    const TPpkDocuments stored = Docs.GetDocuments(Company, Anna);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().Date, D(2025, 3, 25));
    EXPECT_EQ(stored.first().IdentityDocument, QStringLiteral("FX 1234"));
    EXPECT_EQ(Docs.GetRefunds(Company, Anna).size(), 1);
}

namespace {

// Finds the buttons that close the form by their ModalResult property. isVisibleTo asks whether a
// button would be visible if the form were, so this works on dialogs that the tests never show.
// Sorting makes the result independent of the layout.
QStringList FooterCaptions(QWidget* AForm)
{
    QStringList captions;
    for (QPushButton* b : AForm->findChildren<QPushButton*>())
        if (b->property("ModalResult").isValid() && b->isVisibleTo(AForm))
            captions << b->text();
    captions.sort();
    return captions;
}

// A refund of a payroll item, kept in memory and not stored. The month of payout is a parameter;
// year 0 stands for a refund with no list chosen yet. Tests turn it into a refund of a bill by
// clearing ItemId and setting BillId.
TPpkRefund ItemRefund(int APayYear, int APayMonth)
{
    TPpkRefund r;
    r.Id = 5;
    r.ItemId = 40;
    r.PersonName = QStringLiteral("Nowak Anna");
    r.SourceNumber = QStringLiteral("LP/3/2025");
    r.SourcePaymentDate = D(2025, 3, 10);
    r.EmployeeBasic = C("100");
    r.EmployerBasic = C("75");
    r.PayYear = APayYear;
    r.PayMonth = APayMonth;
    return r;
}

} // namespace

// Opens the refund dialog on records made in memory and reads them back with ReadRefund, without
// storing anything. An approved paying list blocks changes even with the right to edit, and the
// status then names the list as the reason instead of the missing right.
TEST_F(PpkDocumentFormTest, TheRefundDialogChangesOnlyThePayout)
{
    // On an approved paying list: read-only whatever the right, worded by the reason.
    TPpkRefund approved = ItemRefund(2025, 4);
    approved.PaidPayrollNumber = QStringLiteral("LP/4/2025");
    approved.PaidApproved = true;
    TfrmPpkRefund onList(nullptr, &Docs, approved, QStringLiteral("anna"), true, D(2025, 3, 20));
    EXPECT_FALSE(onList.CanEdit());
    EXPECT_EQ(onList.StatusText(), U("Zwrot na zatwierdzonej liście płac - tylko podgląd."));
    EXPECT_EQ(FooterCaptions(&onList).join(u'|'), QStringLiteral("Zamknij"));
    EXPECT_FALSE(onList.Save());
    TfrmPpkRefund noRight(nullptr, &Docs, ItemRefund(2025, 4), QStringLiteral("anna"), false, D(2025, 3, 20));
    EXPECT_EQ(noRight.StatusText(), U("Tylko podgląd."));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&noRight, "cmbPayMonth")->isEnabled());

    // A new one takes the window's month; 13 is no month; 2018 comes after 2019 and is selected.
    TfrmPpkRefund fresh(nullptr, &Docs, ItemRefund(0, 13), QStringLiteral("anna"), true, D(2025, 3, 20));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbPayYear")->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbPayYear")->itemText(0), QStringLiteral("2026"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "cmbPayMonth")->currentIndex(), 2);
    TfrmPpkRefund old(nullptr, &Docs, ItemRefund(2018, 12), QStringLiteral("anna"), true, D(2025, 3, 20));
    const int last = WindowPart<TFilterComboBox>(&old, "cmbPayYear")->count() - 1;
    EXPECT_EQ(WindowPart<TFilterComboBox>(&old, "cmbPayYear")->itemText(last - 1), QStringLiteral("2019"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&old, "cmbPayYear")->itemText(last), QStringLiteral("2018"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&old, "cmbPayYear")->currentIndex(), last);

    // The notes alone keep the paying list; another month lets the store find it anew.
    TPpkRefund onApril = ItemRefund(2025, 4);
    onApril.PayrollId = 77;
    TfrmPpkRefund april(nullptr, &Docs, onApril, QStringLiteral("anna"), true, D(2025, 3, 20));
    WindowPart<QPlainTextEdit>(&april, "Uwagi:")->setPlainText(QStringLiteral("  wypłata z premią "));
    EXPECT_EQ(april.ReadRefund().PayrollId, 77);
    EXPECT_EQ(april.ReadRefund().Notes, QStringLiteral("wypłata z premią"));
    WindowPart<TFilterComboBox>(&april, "cmbPayMonth")->setCurrentIndex(4);
    EXPECT_EQ(april.ReadRefund().PayrollId, 0);
    EXPECT_EQ(april.ReadRefund().PayMonth, 5);

    // A bill's refund: no list whatever the hidden lists hold, the payout day or 0.
    TPpkRefund bill = ItemRefund(2025, 4);
    bill.ItemId = 0;
    bill.BillId = 9;
    TfrmPpkRefund separate(nullptr, &Docs, bill, QStringLiteral("anna"), true, D(2025, 3, 20));
    EXPECT_FALSE(WindowPart<TLayoutGroup>(&separate, "grpPayPanel")->isVisibleTo(&separate));
    EXPECT_EQ(separate.ReadRefund().PayYear, 0);
    EXPECT_EQ(separate.ReadRefund().PayMonth, 0);
    EXPECT_EQ(separate.ReadRefund().PaidOn, 0);
    SetDateEditValue(WindowPart<TDateEdit>(&separate, "Wypłacono osobno dnia"), D(2025, 4, 2));
    EXPECT_EQ(separate.ReadRefund().PaidOn, D(2025, 4, 2));

    EXPECT_TRUE(TfrmPpkRefund::StateText(ItemRefund(2025, 5)).endsWith(QStringLiteral(" Stan: lista płac za 05.2025 - do wypłaty.")));
    TPpkRefund kept = ItemRefund(0, 0);
    kept.Kept = true;
    EXPECT_EQ(TfrmPpkRefund::StateText(kept),
              U("Bez zwrotu - wpłaty z tej wypłaty (pracownika 100,00 zł, pracodawcy 75,00 zł) przekazano do instytucji finansowej; "
                "rezygnacja obowiązuje od następnego miesiąca. Zapis usuwa się razem z deklaracją rezygnacji."));
    EXPECT_THROW(TfrmPpkRefund(nullptr, nullptr, kept, QString(), true), EArgumentNilException);
}

// The person ids contain one twice and give two rows, both marked at first. Index 2 lies past the
// end and simply counts as not marked. The test then goes through printing and recording, which
// are separate actions.
TEST_F(PpkDocumentFormTest, TheIssueDialogMarksPrintsAndRecordsTheDelivery)
{
    const qint32 jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    TfrmPpkIssue d(nullptr, &Docs, CompanyRecord, K::pdkReenrolInfo, {Anna, jan, Anna}, {}, QStringLiteral("anna"), true, D(2027, 2, 10));
    d.Preview() = [this](const TPrintDocument& ADoc) { Shown.append(ADoc); };
    EXPECT_EQ(d.TitleText(), QStringLiteral("Informacja o ponownym dokonywaniu wpłat"));
    ASSERT_EQ(d.RowCount(), 2);
    EXPECT_TRUE(d.IsSelected(0) && d.IsSelected(1));
    EXPECT_FALSE(d.IsSelected(2));
    EXPECT_EQ(d.SelectedPersonIds(), (QList<qint32>{Anna, jan}));

    // The re-enrolment day follows from the delivery day and comes round every four years. A
    // delivery on 1 April 2027 still belongs to that day, one on 2 April already to 1 April 2031.
    SetDateEditValue(WindowPart<TDateEdit>(&d, "edtDelivered"), D(2027, 4, 2));
    EXPECT_EQ(d.Reenrolment(), D(2031, 4, 1));
    SetDateEditValue(WindowPart<TDateEdit>(&d, "edtDelivered"), D(2027, 4, 1));
    EXPECT_EQ(d.Reenrolment(), D(2027, 4, 1));
    SetDateEditValue(WindowPart<TDateEdit>(&d, "edtDelivered"), D(2027, 2, 10));

    for (int i = 0; i < d.RowCount(); ++i)
        d.SetSelected(i, false);
    EXPECT_FALSE(d.Print());
    EXPECT_EQ(d.StatusText(), U("Zaznacz osoby, którym wydajesz informację."));
    // Now both the day and the marks are missing, and the message asks for the day, so that is
    // checked first. Once the day is back, the same Save complains about the marks.
    SetDateEditValue(WindowPart<TDateEdit>(&d, "edtDelivered"), 0);
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), U("Podaj dzień doręczenia informacji."));
    SetDateEditValue(WindowPart<TDateEdit>(&d, "edtDelivered"), D(2027, 2, 10));
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), U("Zaznacz osoby, którym doręczono informację."));

    // Printing records nothing; the delivery creates one document a person.
    d.SetSelected(1, true);
    ASSERT_TRUE(d.Print());
    ASSERT_EQ(Shown.size(), 1);
    ASSERT_EQ(Shown.first().Sections.size(), 1);
    EXPECT_EQ(Documents(), 0);
    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    EXPECT_EQ(d.StatusText(), U("Zapisano doręczenie informacji: 1."));
    ASSERT_EQ(d.Issued().size(), 1);
    EXPECT_EQ(d.Issued().first().PersonId, jan);
    EXPECT_EQ(d.Issued().first().EffectiveFrom, D(2027, 4, 1));

    // Everyone marked has it already: nothing new, and the dialog says so.
    TfrmPpkIssue again(nullptr, &Docs, CompanyRecord, K::pdkReenrolInfo, {jan}, {}, QStringLiteral("anna"), true, D(2027, 2, 10));
    EXPECT_FALSE(again.Save());
    EXPECT_EQ(again.StatusText(), U("Nie zapisano doręczenia - zaznaczone osoby mają już wydaną informację."));
    EXPECT_TRUE(again.StatusIsError());
    EXPECT_EQ(Documents(), 1);

    TfrmPpkIssue view(nullptr, &Docs, CompanyRecord, K::pdkReenrolInfo, {jan}, {}, QStringLiteral("anna"), false, D(2027, 2, 10));
    EXPECT_EQ(FooterCaptions(&view).join(u'|'), QStringLiteral("Drukuj...|Zamknij"));
    EXPECT_EQ(view.StatusText(), U("Tylko podgląd i wydruk - zapis doręczenia wymaga prawa zmian list płac."));
    EXPECT_FALSE(view.Save());
    EXPECT_THROW(TfrmPpkIssue(nullptr, &Docs, CompanyRecord, K::pdkResume, {}, {}, QString(), true), EArgumentException);
}

// Both cases belong to the same person, so a person id could not tell the rows apart. The grid
// keys them by their number from 1 in column 0, while IsSelected counts from 0: locating the value
// 2 and pressing Enter unmarks index 1.
TEST_F(PpkDocumentFormTest, TransferRowsToggleByTheirNumberAndTheDateDialogGivesZeroWhenEmptied)
{
    TPpkTransferStatus first;
    first.PersonId = Anna;
    first.PersonName = QStringLiteral("Nowak Anna");
    first.Source = TPpkTransferSource::ptsNewEmployer;
    TPpkTransferStatus second = first;
    second.Source = TPpkTransferSource::ptsInstitutionChange;
    TfrmPpkIssue d(nullptr, &Docs, CompanyRecord, K::pdkTransferInfo, {}, {first, second}, QStringLiteral("anna"), true, D(2025, 3, 10));
    ASSERT_EQ(d.RowCount(), 2);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&d, "Pracownik"), 0, 0).toInt(), 1);
    // Enter does what a double click does.
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(&d, "Pracownik"), 2, 0));
    QTest::keyClick(WindowPart<TGridTableView>(&d, "Pracownik")->Table(), Qt::Key_Return);
    EXPECT_FALSE(d.IsSelected(1));
    EXPECT_EQ(d.SelectedStatuses().size(), 1);

    TfrmPpkDate date(nullptr, QStringLiteral("Wniosek o wypłatę transferową"), QStringLiteral("Nowak Anna"), QStringLiteral("Wniosek złożony dnia:"),
                     QStringLiteral("Puste pole - cofnięcie."), D(2025, 3, 20));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&date, "edtDate")), D(2025, 3, 20));
    // An emptied day is a valid answer here and means that the earlier one is withdrawn. Saving
    // must therefore accept the dialog with 0 and not insist on a day.
    SetDateEditValue(WindowPart<TDateEdit>(&date, "edtDate"), 0);
    for (QPushButton* b : date.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Zapisz"))
            b->click();
    EXPECT_EQ(date.result(), QDialog::Accepted);
    EXPECT_EQ(date.Value(), 0);
}

namespace {

TPayrollAccess PageAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("płace");
    a.Payrolls = ARights;
    return a;
}

class PpkWindowPagesTest : public TPpkDocumentStore {
protected:
    // Builds the PPK window with hooks in place of its dialogs. Confirm agrees and keeps the
    // question for checking. IssueEditor notes what it was given and returns false, as if
    // cancelled, so the window itself issues nothing. DocumentEditor and RequestDateInput are left
    // for the tests that need them. Today is 20 March 2025 unless given.
    std::unique_ptr<TfrmPpk> Window(TUserPermissions ARights = {upView, upAdd, upEdit, upDelete}, TDateTime AToday = D(2025, 3, 20))
    {
        auto w = std::make_unique<TfrmPpk>(nullptr, &Repo, CompanyRecord, PageAccess(ARights), AToday);
        w->PrintPreview() = [this](const TPrintDocument& ADoc) { Shown.append(ADoc); };
        w->PrintChoice() = [this](bool& AReceipt) {
            AReceipt = Receipt;
            return ChoiceGiven;
        };
        w->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return true;
        };
        w->IssueEditor() = [this](TPpkDocumentKind AKind, const QList<qint32>& APersons, const TPpkTransferStatuses& ACases) {
            IssuedKinds << AKind;
            IssuedCases << ACases;
            IssuedPersons << APersons;
            return false;
        };
        return w;
    }

    QStringList Questions;
    QList<TPpkDocumentKind> IssuedKinds;
    QList<TPpkTransferStatuses> IssuedCases;
    QList<QList<qint32>> IssuedPersons;
};

} // namespace

// The documents are linked by ids: the information (3) refers to the statement (2), and the
// objection refers to the information. The text of one document thus depends on the list passed
// with it, which is why some cases repeat a document with a shorter list.
TEST(PpkDocumentState, EachKindTellsWhatIsDue)
{
    TPpkDocument resignation = NewPpkDocument(1, 7, K::pdkResignation, D(2025, 3, 10));
    resignation.Id = 1;
    TPpkDocument reported = resignation;
    reported.ReportedDate = D(2025, 3, 14);
    TPpkDocument resume = NewPpkDocument(1, 7, K::pdkResume, D(2025, 3, 10));
    TPpkDocument statement = NewPpkDocument(1, 7, K::pdkAccountsStatement, D(2025, 3, 3));
    statement.Id = 2;
    TPpkDocument info = NewPpkDocument(1, 7, K::pdkTransferInfo, D(2025, 3, 10));
    info.Id = 3;
    info.RelatedId = 2;
    TPpkDocument objection = NewPpkDocument(1, 7, K::pdkTransferObjection, D(2025, 3, 12));
    objection.RelatedId = 3;
    TPpkDocument filed = info;
    filed.Id = 4;
    filed.RequestDate = D(2025, 3, 19);
    const TPpkDocuments all{resignation, statement, info, objection};
    const struct {
        TPpkDocument Document;
        TPpkDocuments All;
        TDateTime Day;
        const char* Text;
    } cases[] = {
        {resignation, all, D(2025, 3, 17), "do przekazania instytucji do 17.03.2025"},
        {resignation, all, D(2025, 3, 18), "do przekazania instytucji do 17.03.2025 - po terminie"},
        {reported, all, D(2025, 3, 18), "przekazano instytucji 14.03.2025"},
        {resume, all, D(2025, 3, 18), "do przekazania w pliku deklaracji za kwiecień 2025"},
        {statement, all, D(2025, 3, 18), "informacja o wypłacie transferowej doręczona 10.03.2025"},
        {statement, {statement}, D(2025, 3, 18), "informacja o wniosku o wypłatę transferową do wydania"},
        {info, all, D(2025, 3, 18), "brak zgody 12.03.2025"},
        {info, {info}, D(2025, 3, 17), "sprzeciw możliwy do 17.03.2025"},
        {info, {info}, D(2025, 3, 18), "wniosek o wypłatę transferową do złożenia"},
        {filed, {filed}, D(2025, 3, 18), "wniosek złożony 19.03.2025"},
        {NewPpkDocument(1, 7, K::pdkReenrolInfo, D(2027, 2, 1)), {}, D(2027, 2, 1), "ponowne wpłaty od 01.04.2027"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PpkDocumentStateText(c.Document, c.All, c.Day), U(c.Text)) << c.Text;
}

// Takes a resignation through the page: added, shown with its state, printed and deleted. The
// deadline of 17 March has passed by the window's today, 20 March, so the state column already
// says it is late.
TEST_F(PpkWindowPagesTest, TheDocumentsPageAddsPrintsAndDeletes)
{
    auto w = Window();
    QStringList tabs;
    for (int i = 0; i < WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->count(); ++i)
        tabs << WindowPart<TLayoutGroup>(w, "grpTabs")->findChild<QTabWidget*>()->tabText(i);
    EXPECT_EQ(tabs.join(u'|'), U("Uczestnicy|Dokumenty|Wypłaty transferowe|Zwroty|Wpłaty miesiąca|Ostrzeżenia|Ustawienia"));
    EXPECT_FALSE(WindowPart<QPushButton>(w, "btnEditDocument")->isEnabled());
    EXPECT_FALSE(w->EditDocument());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz dokument na liście."));

    // Starts with a kind different from the expected one, so the check below also fails when the
    // editor hook was not called at all. The hook does what the dialog would do: it fills in the
    // document, stores it and returns true so that the page reloads.
    K started = K::pdkTransferInfo;
    w->DocumentEditor() = [&](TPpkDocument& ADocument) {
        started = ADocument.Kind;
        ADocument.PersonId = Anna;
        ADocument.Date = D(2025, 3, 10);
        Docs.SaveDocument(ADocument, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
        return true;
    };
    WindowPart<QPushButton>(w, "btnAddDocument")->click();
    EXPECT_EQ(started, K::pdkResignation);
    ASSERT_EQ(w->DocumentList().size(), 1);
    EXPECT_EQ(w->SelectedDocumentIndex(), 0);
    EXPECT_EQ(w->StatusText(), U("Zapisano dokument PPK: ") + w->DocumentList().first().Caption() + U(" - Nowak Anna."));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Przekazano instytucji"), 0, 6).toString(),
              U("do przekazania instytucji do 17.03.2025 - po terminie"));

    // The resignation asks form or receipt; a cancel prints nothing.
    ChoiceGiven = false;
    EXPECT_FALSE(w->PrintSelectedDocument());
    EXPECT_TRUE(Shown.isEmpty());
    ChoiceGiven = true;
    Receipt = false;
    WindowPart<QPushButton>(w, "Drukuj...")->click();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.first().Title, QStringLiteral("Deklaracja o rezygnacji z dokonywania wpłat do PPK"));

    ASSERT_TRUE(w->DeleteDocument());
    ASSERT_EQ(Questions.size(), 1);
    // The question warns about the membership entry because saving the resignation had created
    // one. Deleting the document takes that entry back, which the last line of the test checks in
    // the store.
    EXPECT_TRUE(Questions.first().endsWith(U("? Zmiana wpisu uczestnika z dokumentu zostanie cofnięta."))) << Questions.first().toStdString();
    EXPECT_EQ(w->StatusText(), U("Usunięto dokument PPK."));
    EXPECT_TRUE(w->DocumentList().isEmpty());
    EXPECT_TRUE(Repo.GetPpkMembers(Company, Anna).isEmpty());
}

// The statement cannot be deleted while the information refers to it. The user is asked first and
// agrees, then the store refuses and its message has to reach the status line word for word. The
// question has no addition here, as a statement does not change the membership entry.
TEST_F(PpkWindowPagesTest, AStoreRefusalReachesTheStatusLineUnchanged)
{
    const TPpkDocument info = IssuedInfo(D(2025, 3, 10));
    auto w = Window();
    // The statement has the information referring to it: the store refuses, nothing is reloaded.
    const int statement = [&] {
        for (int i = 0; i < w->DocumentList().size(); ++i)
            if (w->DocumentList()[i].Kind == K::pdkAccountsStatement)
                return i;
        return -1;
    }();
    ASSERT_GE(statement, 0);
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(w, "Przekazano instytucji"), w->DocumentList()[statement].Id, 0));
    EXPECT_FALSE(w->DeleteDocument());
    EXPECT_TRUE(Questions.first().endsWith(QStringLiteral("?"))) << Questions.first().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->StatusText(), U("Do dokumentu odnosi się: ") + info.Caption() + U(" - najpierw usuń tamten dokument."));
    EXPECT_EQ(Documents(), 2);

    // Without the delete right the button is off and the action does nothing.
    auto noDelete = Window({upView, upAdd, upEdit});
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(noDelete, "Przekazano instytucji"), info.Id, 0));
    EXPECT_FALSE(WindowPart<QPushButton>(noDelete, "btnDeleteDocument")->isEnabled());
    EXPECT_FALSE(noDelete->DeleteDocument());
}

// Follows one case from the statement to the objection. The buttons must match the stage: at first
// the information can be issued but not objected to, after issuing it is the other way round, and
// the filing day can be entered and withdrawn in between.
TEST_F(PpkWindowPagesTest, TransferCasesAreIssuedObjectedAndFiled)
{
    TPpkMember m = NewPpkMember(Company, Anna, D(2024, 1, 2));
    Repo.SavePpkMember(m, QStringLiteral("anna"));
    TPpkDocument statement = NewDocument(K::pdkAccountsStatement, D(2025, 3, 3));
    statement.Institutions = QStringLiteral("Inna TFI");
    Docs.SaveDocument(statement, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    auto w = Window();
    ASSERT_EQ(w->Transfers().size(), 1);
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Wydaj informację...")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Brak zgody...")->isEnabled());
    ASSERT_TRUE(LocateGridRow(w->TransferView(), 1, 0));
    EXPECT_FALSE(w->AddObjection());
    EXPECT_EQ(w->StatusText(), U("Najpierw wydaj informację o wniosku o wypłatę transferową („Wydaj informację...”)."));
    WindowPart<QPushButton>(w, "Wydaj informację...")->click();
    ASSERT_EQ(IssuedCases.size(), 1);
    EXPECT_EQ(IssuedKinds.first(), K::pdkTransferInfo);
    EXPECT_EQ(IssuedCases.first().size(), 1);

    // The hook for issuing only notes the call, so the information is issued directly in the
    // store. The window does not learn of that by itself; LoadAll reads the cases again.
    Docs.IssueTransferInfos(Company, w->Transfers(), D(2025, 3, 10), QStringLiteral("anna"));
    w->LoadAll();
    // The case stays focused across reloads; with none waiting the issue only reports.
    EXPECT_EQ(w->SelectedTransferIndex(), 0);
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Wydaj informację...")->isEnabled());
    EXPECT_FALSE(w->IssueTransferInfos());
    EXPECT_EQ(w->StatusText(), U("Brak informacji o wniosku o wypłatę transferową do wydania."));
    EXPECT_EQ(IssuedCases.size(), 1);
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Wniosek złożony...")->isEnabled());

    TDateTime proposed = 0;
    TDateTime answer = D(2025, 3, 19);
    // The input hook records the day the window proposes and answers with its own. The first
    // proposal is today, 20 March, the second the stored 19 March. Answering 0 withdraws the
    // filing, and the status line then uses other words.
    w->RequestDateInput() = [&](const TPpkTransferStatus&, TDateTime& ADay) {
        proposed = ADay;
        ADay = answer;
        return true;
    };
    ASSERT_TRUE(w->SaveTransferRequest());
    EXPECT_EQ(proposed, D(2025, 3, 20));
    EXPECT_EQ(w->StatusText(), U("Zapisano wniosek o wypłatę transferową złożony 19.03.2025: Nowak Anna."));
    EXPECT_EQ(w->Transfers().first().RequestDate, D(2025, 3, 19));
    EXPECT_EQ(w->SelectedTransferIndex(), 0);
    answer = 0;
    ASSERT_TRUE(w->SaveTransferRequest());
    EXPECT_EQ(proposed, D(2025, 3, 19));
    EXPECT_EQ(w->StatusText(), U("Cofnięto dzień złożenia wniosku o wypłatę transferową: Nowak Anna."));
    EXPECT_EQ(w->Transfers().first().RequestDate, 0);

    // The objection is a new document tied to the information.
    TPpkDocument opened;
    w->DocumentEditor() = [&](TPpkDocument& ADocument) {
        // The copy is taken before the hook changes anything, so the checks below see the document
        // as the window prepared it: the right kind, and already tied to the information of the
        // selected case.
        opened = ADocument;
        ADocument.Date = D(2025, 3, 14); // within the seven days
        Docs.SaveDocument(ADocument, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
        return true;
    };
    ASSERT_TRUE(w->AddObjection());
    EXPECT_EQ(opened.Kind, K::pdkTransferObjection);
    EXPECT_EQ(opened.RelatedId, w->Transfers().first().InfoId);
    EXPECT_EQ(w->Transfers().first().State, TPpkTransferState::pxsObjected);
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Brak zgody...")->isEnabled());
    ASSERT_TRUE(w->PrintTransferInfo());
    EXPECT_EQ(Shown.last().Title, U("Informacja o wniosku o wypłatę transferową"));
}

// Two people have open cases and one of them is informed. With that one selected, issuing must not
// offer it again but pass on the case that still waits. Which person comes first in the list is
// not assumed; the informed case is found by its InfoId.
TEST_F(PpkWindowPagesTest, ANonWaitingSelectionFallsBackToEveryWaitingCase)
{
    const qint32 jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    AddContract(jan, {QStringLiteral("UP/2/2024"), QStringLiteral("2024-01-02")});
    for (const qint32 person : {Anna, jan}) {
        TPpkMember m = NewPpkMember(Company, person, D(2024, 1, 2));
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        TPpkDocument statement = NewPpkDocument(Company, person, K::pdkAccountsStatement, D(2025, 3, 3));
        statement.Institutions = QStringLiteral("Inna TFI");
        Docs.SaveDocument(statement, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    }
    const TPpkTransferStatuses open = Docs.TransferStatuses(Company, D(2025, 3, 20));
    ASSERT_EQ(open.size(), 2);
    Docs.IssueTransferInfos(Company, {open.first()}, D(2025, 3, 10), QStringLiteral("anna"));
    auto w = Window();
    int informed = -1;
    for (int i = 0; i < w->Transfers().size(); ++i)
        if (w->Transfers()[i].InfoId != 0)
            informed = i;
    ASSERT_GE(informed, 0);
    // The transfer grid uses row numbers from 1 in column 0, so the index from Transfers() is
    // raised by one.
    ASSERT_TRUE(LocateGridRow(w->TransferView(), informed + 1, 0));
    ASSERT_TRUE(w->IssueTransferInfos() == false);
    ASSERT_EQ(IssuedCases.size(), 1);
    ASSERT_EQ(IssuedCases.first().size(), 1);
    EXPECT_EQ(IssuedCases.first().first().InfoId, 0);
    EXPECT_NE(IssuedCases.first().first().PersonId, w->Transfers()[informed].PersonId);
}

// The notice button is on for a user who may edit even when nobody is due; the action then reports
// it without opening the issue dialog. With the view right alone the button is off and a direct
// call does nothing either.
TEST_F(PpkWindowPagesTest, RefundsAndTheReenrolmentNotices)
{
    auto nobody = Window();
    EXPECT_TRUE(WindowPart<QPushButton>(nobody, "Informacje o ponownych wpłatach...")->isEnabled());
    EXPECT_FALSE(nobody->IssueReenrolInfos());
    EXPECT_EQ(nobody->StatusText(), U("Brak osób do poinformowania o ponownym dokonywaniu wpłat (art. 23 ust. 5)."));
    EXPECT_TRUE(IssuedKinds.isEmpty());
    auto view = Window({upView});
    EXPECT_FALSE(WindowPart<QPushButton>(view, "Informacje o ponownych wpłatach...")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(view, "btnAddDocument")->isEnabled());
    EXPECT_FALSE(view->IssueReenrolInfos());

    ApprovedMarch();
    TPpkDocument kept = NewDocument(K::pdkResignation, D(2025, 3, 25));
    Docs.SaveDocument(kept, QStringLiteral("anna"), TPpkRefundMode::prmNoRefund);
    auto w = Window();
    ASSERT_EQ(w->Refunds().size(), 1);
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(w, "Lista / rachunek"), w->Refunds().first().Id, 0));
    EXPECT_TRUE(WindowPart<QPushButton>(w, "btnEditRefund")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(w, "Bez zwrotu...")->isEnabled());
    // A refund declined with the resignation is bound to that document. Deleting it is refused
    // before the confirmation, hence no question is recorded, while the button for editing stays
    // on.
    EXPECT_FALSE(w->DeleteRefund());
    EXPECT_EQ(w->StatusText(), U("Zapis bez zwrotu (wpłaty przekazane instytucji) usuwa się razem z deklaracją rezygnacji."));
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Lista / rachunek"), 0, 7).toString(), QStringLiteral("do wypłaty"));
}

// Uses the real refund dialog from the list page, as no hook replaces it. Alt opens the page,
// Return on the row opens the dialog, Tab moves from the year to the month, and typing "maj" picks
// May. The year is left alone and must stay 2025.
TEST_F(PpkWindowPagesTest, ARefundIsPaidOnTheChosenListFromTheKeyboard)
{
    ApprovedMarch();
    TPpkDocument resignation = NewDocument(K::pdkResignation, D(2025, 3, 25));
    Docs.SaveDocument(resignation, QStringLiteral("anna"), TPpkRefundMode::prmRefund);
    auto w = Window();
    ASSERT_EQ(w->Refunds().size(), 1);
    w->show();
    TKeyScript script;
    // The condition also activates the window while it waits, because Alt shortcuts and focus work
    // in the active window alone. It is tried again until the window system has followed.
    script.Then("the refunds page", [&] {
        if (w->isVisible())
            QApplication::setActiveWindow(w.get());
        return QApplication::activeWindow() == w.get();
    }, [&] {
        AltFor(w.get(), QStringLiteral("Zwroty"));
        ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(w, "Lista / rachunek"), w->Refunds().first().Id, 0));
        // PressKey needs the focus on the inner table of the grid view, where Return acts on the
        // current row, so the row is located first and the focus set after it.
        WindowPart<TGridTableView>(w, "Lista / rachunek")->Table()->setFocus();
        PressKey(Qt::Key_Return);
    });
    script.Then("the refund dialog", [] { return Modal<TfrmPpkRefund>() != nullptr; }, [] {
        TfrmPpkRefund* d = Modal<TfrmPpkRefund>();
        AltFor(d, U("Na liście płac za miesiąc:"));
        PressKey(Qt::Key_Tab);
        TypeText(QStringLiteral("maj"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the dialog closed", [] { return QApplication::activeModalWidget() == nullptr; }, [] {});
    const QString stuck = script.Run(10000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << w->StatusText().toStdString();
    const TPpkRefunds refunds = Docs.GetRefunds(Company, Anna);
    ASSERT_EQ(refunds.size(), 1);
    EXPECT_EQ(refunds.first().PayYear, 2025);
    EXPECT_EQ(refunds.first().PayMonth, 5);
    EXPECT_EQ(w->StatusText(), U("Zapisano zwrot wpłat PPK: Nowak Anna - ") + refunds.first().PayoutText() + u'.');
}

namespace {

// The window keeps a pointer to Docs inside the store object, so the sample carries both and the
// store lives as long as the window. The store is made directly, without gtest, which its empty
// TestBody allows.
TAppWindowSample PpkDocumentSample()
{
    auto context = std::make_shared<TPpkDocumentStore>();
    auto w = std::make_unique<TfrmPpkDocument>(nullptr, &context->Docs, context->CompanyRecord,
                                               context->NewDocument(K::pdkRateChange, D(2025, 3, 10)), QStringLiteral("anna"), true,
                                               D(2025, 3, 20));
    return AppWindowSample(std::move(w), context);
}

// The parameter chooses the window: 0 the refund, 1 the issue dialog, another value the date
// dialog. As a template argument it yields separate functions without parameters, which is the
// form the registrations below take. The date dialog does not touch the store but gets one all the
// same, so the three samples are returned alike.
template <int AKind>
TAppWindowSample PpkInfoSample()
{
    auto context = std::make_shared<TPpkDocumentStore>();
    std::unique_ptr<QWidget> w;
    if (AKind == 0)
        w = std::make_unique<TfrmPpkRefund>(nullptr, &context->Docs, ItemRefund(2025, 4), QStringLiteral("anna"), true, D(2025, 3, 20));
    else if (AKind == 1)
        w = std::make_unique<TfrmPpkIssue>(nullptr, &context->Docs, context->CompanyRecord, K::pdkReenrolInfo, QList<qint32>{context->Anna},
                                           TPpkTransferStatuses(), QStringLiteral("anna"), true, D(2027, 2, 10));
    else
        w = std::make_unique<TfrmPpkDate>(nullptr, QStringLiteral("Wniosek o wypłatę transferową"), QStringLiteral("Nowak Anna"),
                                          QStringLiteral("Wniosek złożony dnia:"), QStringLiteral("Puste pole - cofnięcie dnia złożenia."),
                                          D(2025, 3, 20));
    return AppWindowSample(std::move(w), context);
}

} // namespace

ARDENO_APP_WINDOW(PpkDocumentForm, PpkDocumentSample);
ARDENO_APP_WINDOW(PpkRefundForm, (PpkInfoSample<0>));
ARDENO_APP_WINDOW(PpkIssueForm, (PpkInfoSample<1>));
ARDENO_APP_WINDOW(PpkDateForm, (PpkInfoSample<2>));
