// The Z-3 printout: the four sections in the form's order, the claim, payer and person rows that depend on
// what is stored, the monthly table's empty and zero cells, remarks, and the program's figures.

#include "payroll/hr/uZ3Print.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }
// Amounts are read from text with a decimal point, while the printout shows a decimal comma: "300"
// is printed as 300,00.
Currency Amount(const char* AText) { return Currency::FromString(QString::fromUtf8(AText)); }

// The common starting point: a care claim for five days in March 2025. It is returned by value, so
// each test can change its own copy without affecting the others.
TZ3Certificate CareCertificate()
{
    TZ3Certificate c;
    // All three payer identifiers are filled in, although the form prints only the first one
    // available; the identifier test relies on this precedence.
    c.PayerNip = QStringLiteral("5250001009");
    c.PayerRegon = QStringLiteral("012345678");
    c.PayerPesel = QStringLiteral("70010112345");
    c.PayerName = QStringLiteral("Firma Sp. z o.o.");
    c.Person.FirstName = QStringLiteral("Anna");
    c.Person.LastName = QStringLiteral("Nowak");
    c.Person.Pesel = QStringLiteral("85020312345");
    c.Person.BirthDate = D(1985, 2, 3);
    c.Benefit = TZ3Benefit::zbCare;
    c.BenefitPeriods = {MakeZ3Period(D(2025, 3, 10), D(2025, 3, 14), QStringLiteral("ZA 1"))};
    c.AbsenceId = 7;
    c.AbsenceKind = TAbsenceKind::akCare;
    c.AbsenceFrom = D(2025, 3, 10);
    c.AbsenceTo = D(2025, 3, 14);
    c.Certificate = QStringLiteral("ZA 1");
    c.IncapacityStart = D(2025, 3, 10);
    // Equal to the start of incapacity, so the base counts as renewed. It also sets the month
    // named in the caption of the monthly table.
    c.ReferenceDate = D(2025, 3, 10);
    c.ZusFrom = D(2025, 3, 10);
    c.FillDate = D(2025, 3, 17);
    TZ3Month m;
    m.Year = 2025;
    m.Month = 2;
    m.WorkedDays = 20;
    m.RequiredDays = 20;
    m.Fixed = Amount("5000");
    m.SocialRate = Amount("13.71");
    // The fixed pay less the contribution: 5000 - 13.71% of 5000 = 5000 - 685.50 = 4314.50.
    m.BaseWage = Amount("4314.5");
    m.Counted = true;
    c.Months = {m};
    return c;
}

// The reference points into the document, which has to outlive it. Tests that pass a temporary
// document therefore store the section as a copy.
const TPrintSection& Section(const TPrintDocument& ADoc, int AIndex) { return ADoc.Sections.at(AIndex); }

// The value of the first form row with that caption; a null text when there is none.
QString FormValue(const TPrintSection& ASection, const QString& ACaption, int AFrom = 0)
{
    // Captions have to match in full, and the first match wins. AFrom lets a caller skip an
    // earlier block that uses the same caption.
    for (qsizetype i = AFrom; i < ASection.Rows.size(); ++i)
        if (ASection.Rows.Cell(i, 1) == ACaption)
            return ASection.Rows.Cell(i, 2);
    // A null text compares equal to an empty one, so this result does not tell a missing row from
    // an empty cell. Use RowOf where the difference matters.
    return QString();
}

// Returns -1 when no row has the caption. The position also serves as a starting point for
// FormValue or for reading the rows below a heading.
int RowOf(const TPrintSection& ASection, const QString& ACaption)
{
    for (qsizetype i = 0; i < ASection.Rows.size(); ++i)
        if (ASection.Rows.Cell(i, 1) == ACaption)
            return int(i);
    return -1;
}

// AFound tells a pair that is absent from one that is printed with an empty value, as both return
// an empty text.
QString PairValue(const TPrintSection& ASection, const QString& ACaption, bool* AFound = nullptr)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption) {
            if (AFound)
                *AFound = true;
            return p.Value;
        }
    if (AFound)
        *AFound = false;
    return QString();
}

TEST(Z3Print, DocumentHasTheFourSectionsAndIsValidFullOrEmpty)
{
    // The default certificate has no person, periods or months, and still has to give a complete
    // document with four sections.
    for (const TZ3Certificate& c : {CareCertificate(), TZ3Certificate()}) {
        const TPrintDocument doc = TZ3Print::Document(c);
        // Validate returns a text describing the problem, so an empty text means the document is
        // valid.
        EXPECT_EQ(doc.Validate(), QString());
        EXPECT_EQ(doc.Title, QStringLiteral("Zaświadczenie płatnika składek Z-3"));
        EXPECT_EQ(doc.Footer, QStringLiteral("Treść zaświadczenia ZUS Z-3 - urzędowy jest formularz ZUS"));
        EXPECT_FALSE(doc.Landscape);
        // Stops the test here on failure, since sections 0 and 3 are read by index below.
        ASSERT_EQ(doc.Sections.size(), 4);
        EXPECT_EQ(Section(doc, 0).Title, QStringLiteral("Zaświadczenie płatnika składek (ZUS Z-3)"));
        EXPECT_EQ(Section(doc, 3).Title, QStringLiteral("Dane z programu do sprawdzenia (poza wzorem Z-3)"));
        for (const TPrintSection& s : doc.Sections) {
            double widths = 0;
            for (const TPrintColumn& col : s.Columns)
                widths += col.Width;
            // The comparison is exact, so column widths have to add up to 100 without a rounding
            // remainder.
            EXPECT_EQ(widths, 100.0) << qPrintable(s.Title);
        }
    }
    // The subtitle joins surname, first name, benefit and periods. Without any data the name is
    // empty, which leaves the leading " - ", and the "za okres" part is dropped altogether.
    EXPECT_EQ(TZ3Print::Document(CareCertificate()).Subtitle,
        QStringLiteral("Nowak Anna - zasiłek opiekuńczy za okres 2025.03.10 - 2025.03.14 (ZA 1)"));
    EXPECT_EQ(TZ3Print::Document(TZ3Certificate()).Subtitle, QStringLiteral(" - zasiłek chorobowy"));
}

TEST(Z3Print, OnlyTheClaimedBenefitRowCarriesItsPeriods)
{
    const TPrintSection s = Section(TZ3Print::Document(CareCertificate()), 0);
    EXPECT_EQ(FormValue(s, QStringLiteral("zasiłek opiekuńczy - za okres (daty od-do, seria i numer zaświadczenia "
                                          "lekarskiego)")),
        QStringLiteral("X  za okres: 2025.03.10 - 2025.03.14 (ZA 1)"));
    for (const QString& other : {QStringLiteral("zasiłek chorobowy - za okres (daty od-do, seria i numer "
                                                "zaświadczenia lekarskiego)"),
             QStringLiteral("zasiłek macierzyński - za okres (daty od-do)"),
             QStringLiteral("świadczenie rehabilitacyjne - za okres")}) {
        // The row has to be there first; only then does the empty text below prove that its cell
        // is blank.
        EXPECT_GE(RowOf(s, other), 0) << qPrintable(other);
        EXPECT_EQ(FormValue(s, other), QString()) << qPrintable(other);
    }
    // Exactly one of the two claim rows carries the X, and Continuation moves it from the first to
    // the second.
    EXPECT_EQ(FormValue(s, QStringLiteral("Wniosek pierwszorazowy")), QStringLiteral("X"));
    EXPECT_EQ(FormValue(s, QStringLiteral("Wniosek o kontynuację świadczenia")), QString());

    TZ3Certificate next = CareCertificate();
    next.Continuation = true;
    // A period of one day without a certificate number prints as a single date, with no range and
    // no brackets; "; " separates it from the period before it.
    next.BenefitPeriods.append(MakeZ3Period(D(2025, 3, 20), D(2025, 3, 20), {}));
    const TPrintSection n = Section(TZ3Print::Document(next), 0);
    EXPECT_EQ(FormValue(n, QStringLiteral("Wniosek pierwszorazowy")), QString());
    EXPECT_EQ(FormValue(n, QStringLiteral("Wniosek o kontynuację świadczenia")), QStringLiteral("X"));
    EXPECT_EQ(Z3PeriodsText(next.BenefitPeriods), QStringLiteral("2025.03.10 - 2025.03.14 (ZA 1); 2025.03.20"));
}

TEST(Z3Print, PayerAndPersonIdentifiersPrintOnlyWhenTheEarlierOnesAreMissing)
{
    // The order is NIP, then REGON, then PESEL. With "2" and "3" stored but no NIP, only the REGON
    // row shows a value and the PESEL row stays empty.
    struct Case {
        const char* Name;
        QString Nip, Regon, Pesel;
        QString PrintedRegon, PrintedPesel;
    } cases[] = {
        {"NIP hides the rest", QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), {}, {}},
        {"REGON without NIP", {}, QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2"), {}},
        {"PESEL alone", {}, {}, QStringLiteral("3"), {}, QStringLiteral("3")},
    };
    for (const Case& k : cases) {
        TZ3Certificate c = CareCertificate();
        c.PayerNip = k.Nip;
        c.PayerRegon = k.Regon;
        c.PayerPesel = k.Pesel;
        const TPrintSection s = Section(TZ3Print::Document(c), 0);
        // The NIP is printed as stored, so without one its row is empty.
        EXPECT_EQ(FormValue(s, QStringLiteral("NIP")), k.Nip) << k.Name;
        EXPECT_EQ(FormValue(s, QStringLiteral("REGON (jeśli nie podano NIP)")), k.PrintedRegon) << k.Name;
        EXPECT_EQ(FormValue(s, QStringLiteral("PESEL (jeśli brak NIP i REGON)")), k.PrintedPesel) << k.Name;
    }

    // The person's block comes after the payer's, whose rows share some captions.
    TZ3Certificate c = CareCertificate();
    const QString birth = QStringLiteral("Data urodzenia (jeśli brak numeru PESEL)");
    const QString country = QStringLiteral("Nazwa państwa (adres inny niż polski)");
    // The search starts at the heading of the insured person's block. From row 0 it would stop at
    // the payer's country row, which has the same caption.
    auto personValue = [&](const TPrintSection& s, const QString& caption) {
        return FormValue(s, caption, RowOf(s, QStringLiteral("Dane osoby ubezpieczonej")));
    };
    // The country code is compared without regard to case: "pl" still means Poland and leaves the
    // country row empty.
    c.Person.CountryCode = QStringLiteral("pl");
    TPrintSection s = Section(TZ3Print::Document(c), 0);
    EXPECT_EQ(personValue(s, birth), QString());
    EXPECT_EQ(personValue(s, country), QString());
    // Without a PESEL the stored birth date is printed. It was left out before only because the
    // number was there.
    c.Person.Pesel.clear();
    c.Person.CountryCode = QStringLiteral("DE");
    s = Section(TZ3Print::Document(c), 0);
    EXPECT_EQ(personValue(s, birth), QStringLiteral("1985.02.03"));
    EXPECT_EQ(personValue(s, country), QStringLiteral("DE"));
    // Without a starting row the search finds the payer's country first, so this shows that the
    // person's DE does not leak into the payer's block.
    EXPECT_EQ(FormValue(s, country), QString()) << "the payer's country stays empty";
}

TEST(Z3Print, EmploymentCauseAndLeaveRows)
{
    TZ3Certificate c = CareCertificate();
    // With no end date set the row reads "od" and the start date; once EmploymentTo is filled in
    // below, it turns into a from-to range.
    c.EmploymentFrom = D(2020, 1, 1);
    c.ContractKind = TEmploymentKind::ekIndefinite;
    c.WorkTimeNumerator = 1;
    c.WorkTimeDenominator = 2;
    c.WorkTimeFrom = D(2024, 4, 15);
    // Two fields steer the cause row. CauseApplies decides whether it is answered at all, and
    // Cause then chooses between TAK with a description and NIE.
    c.CauseApplies = true;
    c.Cause = TZ3Cause::zcCommute;
    // The code of a leave period holds the name of the leave, which is printed in brackets like a
    // certificate number.
    c.LeavePeriods = {MakeZ3Period(D(2025, 3, 12), D(2025, 3, 13), QStringLiteral("urlop bezpłatny"))};
    const TPrintSection s = Section(TZ3Print::Document(c), 0);
    EXPECT_EQ(FormValue(s, QStringLiteral("Jest zatrudniony (data od kiedy albo okres zatrudnienia od-do)")),
        QStringLiteral("od 2020.01.01 (umowa o pracę ")
            + EmploymentKindText(TEmploymentKind::ekIndefinite).toLower() + QLatin1Char(')'));
    EXPECT_EQ(FormValue(s, QStringLiteral("w wymiarze czasu pracy")), QStringLiteral("1/2 etatu"));
    EXPECT_EQ(FormValue(s, QStringLiteral("od kiedy jest zatrudniony w tym wymiarze")), QStringLiteral("2024.04.15"));
    const QString causeRow = QStringLiteral("Czy niezdolność do pracy powstała z powodu choroby zawodowej, wypadku "
                                            "przy pracy, wypadku w drodze do pracy lub z pracy (rodzaj dokumentu, "
                                            "numer, data sporządzenia)");
    EXPECT_EQ(FormValue(s, causeRow),
        QStringLiteral("TAK - wypadek w drodze do pracy lub z pracy; dokument, numer i data - uzupełnij"));
    EXPECT_EQ(FormValue(s, QStringLiteral("Czy w okresie niezdolności do pracy (opieki, macierzyństwa) korzysta z "
                                          "urlopu bezpłatnego, urlopu opiekuńczego (Kodeks pracy), urlopu "
                                          "wychowawczego, przebywa w areszcie tymczasowym, odbywa karę pozbawienia "
                                          "wolności (okresy od-do)")),
        QStringLiteral("TAK - 2025.03.12 - 2025.03.13 (urlop bezpłatny)"));

    c.EmploymentTo = D(2025, 6, 30);
    // A zero denominator leaves the working time cell empty instead of printing "1/0".
    c.WorkTimeDenominator = 0;
    c.Cause = TZ3Cause::zcNone;
    TPrintSection e = Section(TZ3Print::Document(c), 0);
    EXPECT_TRUE(FormValue(e, QStringLiteral("Jest zatrudniony (data od kiedy albo okres zatrudnienia od-do)"))
                    .startsWith(QStringLiteral("2020.01.01 - 2025.06.30 (umowa o pracę ")));
    EXPECT_EQ(FormValue(e, QStringLiteral("w wymiarze czasu pracy")), QString());
    EXPECT_EQ(FormValue(e, causeRow), QStringLiteral("NIE"));
    // An empty cell means the question does not apply, which is different from the answer NIE
    // given for zcNone above.
    c.CauseApplies = false;
    EXPECT_EQ(FormValue(Section(TZ3Print::Document(c), 0), causeRow), QString());
}

TEST(Z3Print, MonthlyTableLeavesZeroVariableCellsEmpty)
{
    TZ3Certificate c = CareCertificate();
    // The rate and the fixed pay are set to zero to show that these two columns still print 0,00,
    // while zero proportional and actual amounts leave their cells empty.
    c.Months[0].SocialRate = Currency();
    c.Months[0].Fixed = Currency();
    // The second month copies the first after those changes, so its fixed pay is zero as well,
    // while its BaseWage is still 4314.5.
    TZ3Month m = c.Months[0];
    m.Month = 3;
    m.Proportional = Amount("600");
    m.Actual = Amount("1234.5");
    c.Months.append(m);
    // The document is kept in a variable because the section references below point into it.
    const TPrintDocument doc = TZ3Print::Document(c);
    const TPrintSection& s = Section(doc, 1);
    ASSERT_EQ(s.Rows.size(), 2);
    EXPECT_EQ(s.Rows[0].Cells,
        QStringList({QStringLiteral("2025"), QStringLiteral("02"), QStringLiteral("20"), QStringLiteral("20"), QString(),
            QStringLiteral("0,00"), QString(), QString(), QStringLiteral("0,00")}));
    EXPECT_EQ(s.Rows.Cell(1, 6), QStringLiteral("600,00"));
    EXPECT_EQ(s.Rows.Cell(1, 7), PrintAmount(Amount("1234.5")));
    // The month in the text comes from the reference date, 10 March 2025; the twelve months before
    // it make up the period.
    EXPECT_TRUE(PairValue(s, QStringLiteral("Okres"))
                    .startsWith(QStringLiteral("12 miesięcy kalendarzowych przed miesiącem 2025.03 - pełne")));
    const TPrintSection& p = Section(doc, 3);
    ASSERT_EQ(p.Rows.size(), 2);
    // The total is 0 + 600 + 1234.5 = 1834.5. The next cell is the stored BaseWage, not a figure
    // worked out from that total, and "tak" comes from Counted.
    EXPECT_EQ(p.Rows[1].Cells, QStringList({QStringLiteral("2025.03"), PrintAmount(Amount("1834.5")),
                                   PrintAmount(Amount("4314.5")), QStringLiteral("tak")}));
}

TEST(Z3Print, NoMonthsAndNoRemarksPrintTheirPlaceholders)
{
    TZ3Certificate c = CareCertificate();
    c.Months.clear();
    TPrintDocument doc = TZ3Print::Document(c);
    // An empty list still gives one row, which carries the placeholder text, so the table is never
    // printed without rows.
    ASSERT_EQ(Section(doc, 1).Rows.size(), 1);
    EXPECT_EQ(Section(doc, 1).Rows.Cell(0, 4), QStringLiteral("brak pełnych miesięcy - zob. Uwagi"));
    EXPECT_EQ(Section(doc, 1).Rows.Cell(0, 5), QString());
    ASSERT_EQ(Section(doc, 3).Rows.size(), 1);
    EXPECT_EQ(Section(doc, 3).Rows[0].Cells, QStringList({QStringLiteral("brak"), QString(), QString(), QString()}));

    const TPrintSection& none = Section(doc, 2);
    // The heading and the single remark row share the caption "Uwagi". RowOf returns the first,
    // which is the heading, and the bold checks below confirm it.
    const int heading = RowOf(none, QStringLiteral("Uwagi"));
    ASSERT_GE(heading, 0);
    EXPECT_TRUE(none.Rows.Bold(heading));
    EXPECT_FALSE(none.Rows.Bold(heading + 1));
    EXPECT_EQ(none.Rows.Cell(heading + 1, 1), QStringLiteral("Uwagi"));
    EXPECT_EQ(none.Rows.Cell(heading + 1, 2), QStringLiteral("brak"));

    c.Remarks = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Assigning the new document ends the use of the section reference taken above; only the
    // heading's row number is carried over, as the rows before it do not change.
    doc = TZ3Print::Document(c);
    const TPrintSection& three = Section(doc, 2);
    // The remarks close the section: the heading has index heading, three rows follow it, and so
    // the row count is heading + 4.
    ASSERT_EQ(three.Rows.size(), heading + 4);
    for (int i = 0; i < 3; ++i) {
        // Several remarks are numbered from 1, whereas the single placeholder row has no number.
        EXPECT_EQ(three.Rows.Cell(heading + 1 + i, 1), QStringLiteral("Uwaga %1").arg(i + 1));
        EXPECT_EQ(three.Rows.Cell(heading + 1 + i, 2), c.Remarks.at(i));
    }
    // The fill date, two blank lines, then two dotted lines for signatures, each 52 dots long and
    // 10 spaces apart. Line ends are CR LF, so plain line feeds would not match.
    EXPECT_TRUE(three.Notes.contains(QStringLiteral("\r\nData: 2025.03.17\r\n\r\n\r\n") + QString(52, QLatin1Char('.'))
        + QString(10, QLatin1Char(' ')) + QString(52, QLatin1Char('.')) + QStringLiteral("\r\n")));
    EXPECT_TRUE(three.Notes.endsWith(QStringLiteral("pobieranego przez pracownika.")));
}

TEST(Z3Print, BonusesAndOtherContractsInSectionThree)
{
    TZ3Certificate c = CareCertificate();
    TZ3PeriodicBonus q;
    q.Period = TBonusPeriod::bnpQuarterly;
    q.Year = 2024;
    q.Quarter = 4;
    q.Amount = Amount("1500");
    q.WorkedDays = 60;
    q.RequiredDays = 63;
    q.Reason = QStringLiteral("urlop bezpłatny - 3 dni");
    q.SocialRate = Amount("13.71");
    // The annual bonus differs only in its period, quarter and reason. Its text has to drop both
    // the quarter and the reason, without leaving an empty item between the commas.
    TZ3PeriodicBonus a = q;
    a.Period = TBonusPeriod::bnpAnnual;
    a.Quarter = 0;
    a.Reason.clear();
    c.PeriodicBonuses = {q, a};
    c.OtherContract = true;
    c.OtherContractText = QStringLiteral("UZ/1 (umowa zlecenia) od 2025.01.01 bez daty zakończenia");
    const QString quarterly = QStringLiteral("Składniki wynagrodzenia za okresy kwartalne (rok, kwartał, kwota, dni, "
                                             "przyczyna, procent składki)");
    const QString annual =
        QStringLiteral("Składniki wynagrodzenia za okresy roczne (rok, kwota, dni, przyczyna, procent składki)");
    const QString other = QStringLiteral(
        "Czy z pracownikiem jest zawarta umowa zlecenia, agencyjna, inna umowa o świadczenie usług, umowa o dzieło "
        "lub czy przysługuje mu składnik wynagrodzenia przyznany do określonego terminu (data, do której zawarta "
        "jest umowa, kwoty za poszczególne miesiące)");
    TPrintSection s = Section(TZ3Print::Document(c), 2);
    EXPECT_EQ(FormValue(s, quarterly),
        QStringLiteral("2024, kwartał 4: ") + PrintAmount(q.Amount)
            + QStringLiteral(" zł, dni 60 / 63, urlop bezpłatny - 3 dni, składka 13,71%"));
    EXPECT_EQ(FormValue(s, annual), QStringLiteral("2024: ") + PrintAmount(q.Amount)
            + QStringLiteral(" zł, dni 60 / 63, składka 13,71%"));
    // The contract is reported even when no income is stored for it; "brak" then stands in place
    // of the monthly amounts.
    EXPECT_EQ(FormValue(s, other), QStringLiteral("TAK - ") + c.OtherContractText
            + QStringLiteral("; przychód w miesiącach tabeli: brak"));

    // Only the annual bonus is left, so the quarterly row stays on the form and reads "brak".
    c.PeriodicBonuses = {a};
    // Each entry is a year, a month and an amount. They are listed in this order, and 450.5 is
    // printed with two decimals as 450,50.
    c.OtherIncome = {{2025, 1, Amount("300")}, {2025, 2, Amount("450.5")}};
    s = Section(TZ3Print::Document(c), 2);
    EXPECT_EQ(FormValue(s, quarterly), QStringLiteral("brak"));
    EXPECT_EQ(FormValue(s, other), QStringLiteral("TAK - ") + c.OtherContractText
            + QStringLiteral("; przychód: 2025.01 - 300,00 zł; 2025.02 - 450,50 zł"));
    // The flag alone decides: the contract's text and income are still filled in, but the answer
    // is NIE.
    c.OtherContract = false;
    EXPECT_EQ(FormValue(Section(TZ3Print::Document(c), 2), other), QStringLiteral("NIE"));
}

TEST(Z3Print, ProgramFiguresLeaveOutWhatIsNotSet)
{
    TZ3Certificate c = CareCertificate();
    // A reference day in January, before the incapacity that starts in March, makes the program
    // name 2025.01 as the month and add the note on art. 43.
    c.ReferenceDate = D(2025, 1, 20);
    // One day and five days together check both word forms, "1 dzień" and "5 dni".
    c.SickPayDays = 1;
    c.PreviousSickDays = 5;
    c.SickPayLimit = 33;
    c.BenefitDay = 40;
    c.BenefitLimit = 182;
    c.ProgramBase = Amount("2013.15");
    c.ProgramBaseRule = QStringLiteral("reguła");
    c.InsuredCount = 21;
    c.Warnings = QStringList{QStringLiteral("w1"), QStringLiteral("w2")};
    TPrintDocument doc = TZ3Print::Document(c);
    const TPrintSection& s = Section(doc, 3);
    EXPECT_EQ(PairValue(s, QStringLiteral("Nieobecność")),
        AbsenceKindText(TAbsenceKind::akCare) + QStringLiteral(", 2025.03.10 - 2025.03.14, zaświadczenie ZA 1"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Wynagrodzenie z 12 miesięcy przed miesiącem")),
        QStringLiteral("2025.01 (art. 43 - poprzedni okres świadczeń)"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Wynagrodzenie chorobowe w roku")),
        QStringLiteral("1 dzień u płatnika + 5 dni u poprzednich pracodawców; limit 33 dni (art. 92 KP)"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Okres zasiłkowy")),
        QStringLiteral("dzień 40 z 182 (w ostatnim dniu nieobecności)"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Podstawa wymiaru według programu (informacyjnie - zasiłek ustala ZUS)")),
        PrintAmount(c.ProgramBase) + QStringLiteral(" zł - reguła"));
    // No skipped insurance periods are set on the certificate, and the pair is still printed with
    // "brak".
    EXPECT_EQ(PairValue(s, QStringLiteral("Przerwy w ubezpieczeniu i nieobecności niepłatne (12 miesięcy)")),
        QStringLiteral("brak"));
    EXPECT_EQ(PairValue(s, QStringLiteral("Zgłoszeni do ubezpieczenia chorobowego (pracownicy, 30 listopada "
                                          "poprzedniego roku)")),
        QStringLiteral("21"));
    EXPECT_TRUE(s.Notes.contains(QStringLiteral("na druk ze strony www.zus.pl. Z-3 składa się")));
    // The warnings come last in the notes, under their own heading, one per line and each after a
    // dash.
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral(
        "(e-ZLA).\r\n\r\nDo sprawdzenia i uzupełnienia:\r\n- w1\r\n- w2")));

    // From here the same certificate is emptied field by field, to see which pairs disappear and
    // which stay with an empty value.
    c.AbsenceId = 0;
    c.BenefitDay = 0;
    c.ProgramBase = Currency();
    c.PreviousSickDays = 0;
    // With the reference day back on the start of incapacity, the art. 43 note goes away and the
    // month becomes 2025.03.
    c.ReferenceDate = c.IncapacityStart;
    c.SkippedMonths = QStringList{QStringLiteral("2024.06 - niepełny miesiąc zatrudnienia"), QStringLiteral("x")};
    c.Warnings.clear();
    doc = TZ3Print::Document(c);
    // Starts as true, so the checks below pass only if PairValue really sets it to false.
    bool found = true;
    PairValue(Section(doc, 0), QStringLiteral("Nieobecność"), &found);
    EXPECT_FALSE(found) << "section 1 without an absence";
    PairValue(Section(doc, 3), QStringLiteral("Nieobecność"), &found);
    EXPECT_FALSE(found) << "section 4 without an absence";
    PairValue(Section(doc, 3), QStringLiteral("Okres zasiłkowy"), &found);
    EXPECT_FALSE(found);
    // Unlike the benefit day, a zero base keeps its pair and only leaves the value empty. That is
    // why both the flag and the text are checked.
    const QString base = PairValue(Section(doc, 3),
        QStringLiteral("Podstawa wymiaru według programu (informacyjnie - zasiłek ustala ZUS)"), &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(base, QString());
    EXPECT_EQ(PairValue(Section(doc, 3), QStringLiteral("Wynagrodzenie z 12 miesięcy przed miesiącem")),
        QStringLiteral("2025.03"));
    EXPECT_EQ(PairValue(Section(doc, 3), QStringLiteral("Miesiące okresu pominięte w tabeli")),
        QStringLiteral("2024.06 - niepełny miesiąc zatrudnienia; x"));
    // Without warnings their heading is left out too, and the notes end with the fixed text.
    EXPECT_TRUE(Section(doc, 3).Notes.endsWith(QStringLiteral("(e-ZLA).")));
}

} // namespace
