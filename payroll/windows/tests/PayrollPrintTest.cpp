// The payroll list and payslip printouts over a real payroll store: the March list of one 5 000,00 employee
// with its two tables, totals and deadline notes, a list without items, PPK and its own deadline, payslips of
// a hire in mid-month and of a full month, refunds after the deductions, the social-fund limit, records gone
// before printing, and the print procedures through the preview and a PDF.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/windows/uPayrollPrint.h"

#include "db/uCompanyRepository.h"
#include "payroll/additions/uSocialFundRepository.h"

#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/PdfPageText.h"
#include "ui/testing/PrintSectionTexts.h"

#include <QDialog>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests write amounts as text with a dot, such as "83.5", so the expected cents are exact and no
// binary floating-point value takes part.
Currency PrAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// "caption/width/L|R" of every column.
QStringList PrColumns(const TPrintSection& ASection)
{
    // Every alignment other than paRight is shown as L. One string per column lets a test compare
    // captions, widths, alignment and column order in a single check.
    QStringList columns;
    for (const TPrintColumn& c : ASection.Columns)
        columns << QStringLiteral("%1/%2/%3").arg(c.Caption).arg(c.Width).arg(c.Align == TPrintAlign::paRight ? QStringLiteral("R") : QStringLiteral("L"));
    return columns;
}

// The first cell of every row, then the totals'.
QStringList PrRowCaptions(const TPrintSection& ASection)
{
    // There is one caption per row in row order, so an index found here is also valid in
    // ASection.Rows. The totals are read separately through Totals. A row without cells gives an
    // empty caption.
    QStringList captions;
    for (const TPrintRow& r : ASection.Rows)
        captions << r.Cells.value(0);
    return captions;
}

// The second cell of the first row with this caption. It suits the two-column payslip table; in
// the payroll list the second cell holds the employee's name. If a caption occurs twice, the later
// row is not seen.
QString PrRowAmount(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintRow& r : ASection.Rows)
        if (r.Cells.value(0) == ACaption)
            return r.Cells.value(1);
    // A visible marker instead of an empty string, so a missing row cannot pass for a row with an
    // empty amount and stands out in the failure message.
    return QStringLiteral("<brak>");
}

// Signature lines expected at the end of the employer section's notes. They are compared character
// by character, so the runs of spaces and the CRLF pairs matter. The adjacent literals join into
// one string, and the leading blank line separates them from the deadline sentences.
const QString PrApprovalLines = QStringLiteral("\r\n\r\n"
                                               "....................................          "
                                               "....................................          "
                                               "....................................\r\n"
                                               "        sporządził                                            "
                                               "sprawdził                                            "
                                               "zatwierdził do wypłaty");

// Fixture for the tests that need a store. The base class supplies the company, the repository and
// Exec. This class adds one person and helpers that must run in order: a contract first, then
// March, then ItemOf. Each test gets a new fixture object.
class PayrollPrintTest : public TPayrollStoreTest {
protected:
    // Person is initialised before this body runs, so the update comes after that person is added.
    // Rows inserted later are not touched by it. The expected tax depends on PIT-2: 12% of 4 065
    // is 487,80, less 300 gives 187,80, rounded to 188.
    PayrollPrintTest() { Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1")); }

    qint32 Contract(qint32 APerson, const QString& ANumber, TDateTime AStart)
    {
        // The salary of 5 000 is the base of every amount expected from the store-backed tests;
        // changing it means working out all of those figures again.
        TEmploymentContract c = NewEmploymentContract(Company, APerson, AStart);
        c.Number = ANumber;
        c.Kind = TEmploymentKind::ekIndefinite;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::FromInt(5000);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // March 2025 paid on 10 April, accident rate 1,67 %, with the employees of the month.
    TPayroll March(bool AAddEmployees = true)
    {
        // The list is saved before employees are added because AddEmployees works on its id.
        // Contracts must already be stored by then, or the month has nobody to add. The April
        // payment date puts the deadlines in May, although the pay is for March.
        TPayroll p = Repo.NewPayroll(Company, 2025, 3);
        p.PaymentDate = EncodeDate(2025, 4, 10);
        p.AccidentRate = PrAmount("1.67");
        Repo.SavePayroll(p, QStringLiteral("anna"));
        if (AAddEmployees)
            Repo.AddEmployees(p.Id, QStringLiteral("anna"));
        return p;
    }

    // Finds the stored item of one person on a list, reading the items anew on each call, so
    // changes made directly in the database are seen.
    TPayrollItem ItemOf(qint32 APayroll, qint32 APerson)
    {
        for (const TPayrollItem& i : Repo.GetItems(APayroll))
            if (i.PersonId == APerson)
                return i;
        // ADD_FAILURE is used because the fatal ASSERT macros work only in functions returning
        // void. The test goes on with a default item but is already marked as failed.
        ADD_FAILURE() << "no item of person " << APerson;
        return {};
    }

    // Added once per test, before the constructor body. It has no contract yet, so a list filled
    // without calling Contract first has no item for this person.
    qint32 Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
};

} // namespace

TEST_F(PayrollPrintTest, TheMarchListPrintsTheListTheEmployerContributionsAndTheDeadlines)
{
    Contract(Person, QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TPayroll march = March();
    TPayroll byId;
    byId.Id = march.Id; // only the id counts: the rest is read afresh
    const TPrintDocument d = PayrollDocument(Repo, byId);
    // An empty message means the document is valid. This and the size check below are fatal,
    // because the following lines index into the sections.
    ASSERT_EQ(d.Validate(), QString());
    EXPECT_EQ(d.Title, QStringLiteral("Lista płac ") + march.Number);
    EXPECT_TRUE(d.Title.startsWith(QStringLiteral("Lista płac LP/1/2025")));
    EXPECT_EQ(d.Subtitle, QStringLiteral("Wynagrodzenia za marzec 2025 (2025.03), wypłata 2025.04.10"));
    EXPECT_TRUE(d.Landscape);
    ASSERT_EQ(d.Sections.size(), 2);

    // A reference into d, which lives until the end of the test, so the approved printout can be
    // compared with it further down.
    const TPrintSection& list = d.Sections[0];
    EXPECT_EQ(list.Title, QStringLiteral("Lista płac ") + march.Number);
    EXPECT_EQ(PrintPairCaptions(list), (QStringList{"Pracodawca (płatnik)", "Za miesiąc", "Dzień wypłaty", "Opis", "Stan"}));
    TCompany company;
    ASSERT_TRUE(Repo.Companies().FindById(Company, company));
    EXPECT_EQ(PrintPairValue(list, QStringLiteral("Pracodawca (płatnik)")), PrintEmployer(company));
    EXPECT_EQ(PrintPairValue(list, QStringLiteral("Za miesiąc")), QStringLiteral("marzec 2025"));
    EXPECT_EQ(PrintPairValue(list, QStringLiteral("Dzień wypłaty")), QStringLiteral("2025.04.10"));
    EXPECT_EQ(PrintPairValue(list, QStringLiteral("Opis")), QStringLiteral("Wynagrodzenia za marzec 2025"));
    EXPECT_EQ(PrintPairValue(list, QStringLiteral("Stan")), QStringLiteral("Robocza"));
    EXPECT_EQ(PrColumns(list), (QStringList{"Lp./4/R", "Pracownik/20/L", "Okres/15/L", "Brutto/10/R", "Składki pracownika/10/R",
                                            "Zdrowotna/9/R", "Koszty/8/R", "Podstawa/9/R", "Zaliczka/8/R", "PPK/7/R",
                                            "Potrącenia/9/R", "Do wypłaty/10/R", "Podpis/12/L"}));
    ASSERT_EQ(list.Rows.size(), 1);
    EXPECT_FALSE(list.Rows[0].Bold);
    // From 5 000: contributions are 488 + 75 + 122,50 = 685,50. Health is 9% of 4 314,50, so
    // 388,31. The tax base is 4 314,50 - 250 = 4 064,50, rounded to 4 065, and the tax is 188. The
    // payout is 5 000 - 685,50 - 388,31 - 188 = 3 738,19. The last cell stays empty for the
    // signature.
    EXPECT_EQ(list.Rows[0].Cells, (QStringList{"1", "Nowak Anna", "2025.03.01 - 2025.03.31", "5 000,00", "685,50", "388,31", "250,00",
                                               "4 065,00", "188,00", "0,00", "0,00", "3 738,19", ""}));
    ASSERT_EQ(list.Totals.size(), 1);
    EXPECT_TRUE(list.Totals[0].Bold);
    // With one employee the totals repeat the row's amounts. The period column holds the head
    // count instead of dates.
    EXPECT_EQ(list.Totals[0].Cells, (QStringList{"", "Razem", "1 prac.", "5 000,00", "685,50", "388,31", "250,00", "4 065,00", "188,00",
                                                 "0,00", "0,00", "3 738,19", ""}));
    // Deadlines and signature lines belong to the second section, so they print after both tables.
    EXPECT_TRUE(list.Notes.isEmpty());

    const TPrintSection& payer = d.Sections[1];
    EXPECT_EQ(payer.Title, QStringLiteral("Składki pracodawcy - lista płac ") + march.Number);
    EXPECT_TRUE(payer.Pairs.isEmpty());
    EXPECT_EQ(PrColumns(payer), (QStringList{"Lp./4/R", "Pracownik/24/L", "Emerytalna/10/R", "Rentowa/10/R", "Wypadkowa/10/R",
                                             "FP i FS/9/R", "FGŚP/8/R", "Razem/10/R", "PPK/8/R", "Koszt pracodawcy/12/R"}));
    ASSERT_EQ(payer.Rows.size(), 1);
    // The accident part is 1,67% of 5 000 = 83,50. The contributions add up to 488 + 325 + 83,50 +
    // 122,50 + 5 = 1 024, and the employer's cost is the gross plus that sum, 6 024.
    EXPECT_EQ(payer.Rows[0].Cells,
              (QStringList{"1", "Nowak Anna", "488,00", "325,00", "83,50", "122,50", "5,00", "1 024,00", "0,00", "6 024,00"}));
    EXPECT_EQ(payer.Totals[0].Cells,
              (QStringList{"", "Razem", "488,00", "325,00", "83,50", "122,50", "5,00", "1 024,00", "0,00", "6 024,00"}));
    // The ZUS sum joins both tables: 685,50 from the employee, 388,31 for health and 1 024 from
    // the employer make 2 097,81. The deadlines are the 15th and 20th of the month after the
    // payment, not after the month worked.
    EXPECT_EQ(payer.Notes, QStringLiteral("Składki ZUS razem (pracownika i pracodawcy, zdrowotna, FP, FGŚP): 2 097,81 zł - termin 2025.05.15. "
                                          "Zaliczki na podatek: 188,00 zł - termin 2025.05.20.") +
                               PrApprovalLines)
        << "no PPK sentence without PPK contributions";

    // Approved, it prints alike and only its state differs.
    Repo.ApprovePayroll(march.Id, QStringLiteral("anna"));
    // The same byId is used again. It carries no state of its own, so the new state can only come
    // from the store.
    const TPrintDocument approved = PayrollDocument(Repo, byId);
    EXPECT_EQ(PrintPairValue(approved.Sections[0], QStringLiteral("Stan")), QStringLiteral("Zatwierdzona"));
    EXPECT_EQ(approved.Sections[0].Rows[0].Cells, list.Rows[0].Cells);
    EXPECT_EQ(approved.Sections[1].Notes, payer.Notes);
}

TEST_F(PayrollPrintTest, AListWithoutItemsPrintsZeroTotalsAndItsNotes)
{
    // The cleared description is saved again because the document is built from the stored list,
    // not from the object passed in.
    TPayroll empty = March(false);
    empty.Description.clear();
    Repo.SavePayroll(empty, QStringLiteral("anna"));
    const TPrintDocument d = PayrollDocument(Repo, empty);
    ASSERT_EQ(d.Validate(), QString());
    EXPECT_EQ(PrintPairCaptions(d.Sections[0]), (QStringList{"Pracodawca (płatnik)", "Za miesiąc", "Dzień wypłaty", "Stan"})) << "no empty description";
    EXPECT_TRUE(d.Sections[0].Rows.isEmpty());
    // The totals row prints even with no items, with a zero in each amount column and a head count
    // of 0.
    EXPECT_EQ(d.Sections[0].Totals[0].Cells,
              (QStringList{"", "Razem", "0 prac.", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", ""}));
    EXPECT_TRUE(d.Sections[1].Rows.isEmpty());
    EXPECT_EQ(d.Sections[1].Totals[0].Cells, (QStringList{"", "Razem", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));
    // The deadlines follow from the payment date, so they appear with zero sums too. Only the PPK
    // sentence is left out.
    EXPECT_EQ(d.Sections[1].Notes, QStringLiteral("Składki ZUS razem (pracownika i pracodawcy, zdrowotna, FP, FGŚP): 0,00 zł - termin 2025.05.15. "
                                                  "Zaliczki na podatek: 0,00 zł - termin 2025.05.20.") +
                                       PrApprovalLines);
}

// Builds the document from values in memory, without a store. This allows amounts that no payroll
// calculation has to justify, chosen so that each sum can be checked by hand.
TEST(PayrollPrintFillTest, PpkContributionsAddTheirSentenceDueAfterThePaymentMonth)
{
    TCompany company;
    company.Name = QStringLiteral("Biuro Rachunkowe sp. z o.o.");
    TPayroll p = NewPayroll(1, 2025, 3);
    p.Number = QStringLiteral("LP/3/2025");
    p.PaymentDate = EncodeDate(2025, 4, 10);

    // Employee contributions, health and tax stay at zero, so the ZUS sum in the notes equals the
    // employer's part. The extra employer PPK is fixed at 1 per item to show that it is added to
    // the basic one.
    auto item = [](const char* AName, const char* AEmployee, const char* AEmployer) {
        TPayrollItem i;
        i.PersonName = QString::fromUtf8(AName);
        i.PensionPayer = PrAmount("100");
        i.DisabilityPayer = PrAmount("20.5");
        i.Accident = PrAmount("3");
        i.LaborFund = PrAmount("4");
        i.Fgsp = PrAmount("0.25");
        i.PpkEmployee = PrAmount(AEmployee);
        i.PpkEmployer = PrAmount(AEmployer);
        i.PpkEmployerExtra = PrAmount("1");
        return i;
    };
    const TPayrollItems items{item("Nowak Anna", "100", "75"), item("Kowalski Jan", "40", "30")};
    const TPrintDocument d = FillPayrollDocument(company, p, items);
    const TPrintSection& payer = d.Sections[1];
    EXPECT_EQ(payer.Rows[1].Cells.mid(0, 2), (QStringList{"2", "Kowalski Jan"})) << "positions follow the order given";
    // Cells 7 and 8 are the contribution sum and the employer's PPK: 100 + 20,50 + 3 + 4 + 0,25 =
    // 127,75, and 30 + 1 = 31.
    EXPECT_EQ(payer.Rows[1].Cells.mid(7, 2), (QStringList{"127,75", "31,00"}));
    // PPK is kept out of the contribution sum but is part of the cost: 255,50 + (75 + 1) + (30 +
    // 1) = 362,50.
    EXPECT_EQ(payer.Totals[0].Cells.mid(2), (QStringList{"200,00", "41,00", "6,00", "8,00", "0,50", "255,50", "107,00", "362,50"}));
    // The PPK column of the first table holds the employee's contribution alone; the employer's is
    // in the second table.
    EXPECT_EQ(d.Sections[0].Rows[0].Cells[9], QStringLiteral("100,00"));
    EXPECT_EQ(PrintPairValue(d.Sections[0], QStringLiteral("Pracodawca (płatnik)")), QStringLiteral("Biuro Rachunkowe sp. z o.o."));
    // The PPK sum takes both sides: 100 + 40 from the employees and 107 from the employer make
    // 247. The check ends at the blank line before the signature lines.
    EXPECT_TRUE(payer.Notes.startsWith(QStringLiteral("Składki ZUS razem (pracownika i pracodawcy, zdrowotna, FP, FGŚP): 255,50 zł - termin "
                                                      "2025.05.15. Zaliczki na podatek: 0,00 zł - termin 2025.05.20. Wpłaty PPK (pracownika i "
                                                      "pracodawcy): 247,00 zł - termin 2025.05.15.\r\n\r\n")))
        << payer.Notes.toStdString();

    // December paid in December: the PPK deadline is the ZUS one, in the next year.
    TPayroll december = NewPayroll(1, 2025, 12);
    // Payment on the last day of the year makes the due month roll over to January 2026 for all
    // three deadlines.
    december.PaymentDate = EncodeDate(2025, 12, 31);
    EXPECT_TRUE(FillPayrollDocument(company, december, items)
                    .Sections[1]
                    .Notes.contains(QStringLiteral("termin 2026.01.15. Zaliczki na podatek: 0,00 zł - termin 2026.01.20. Wpłaty PPK "
                                                   "(pracownika i pracodawcy): 247,00 zł - termin 2026.01.15.")));
}

TEST_F(PayrollPrintTest, APayslipShowsThePeriodOnlyForAPartOfTheMonth)
{
    const qint32 hired = AddPerson(QStringLiteral("Zielińska"), QStringLiteral("Ewa"));
    Contract(Person, QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    // Starting on 17 March makes the item cover only 17 to 31 March, which is what brings the
    // period line onto the payslip.
    Contract(hired, QStringLiteral("UP/2/2025"), EncodeDate(2025, 3, 17));
    const TPayroll march = March();

    TPayrollItem byId;
    // Only the id is set, so everything printed has to be read from the store.
    byId.Id = ItemOf(march.Id, hired).Id;
    const TPrintDocument part = PayslipDocument(Repo, byId);
    ASSERT_EQ(part.Validate(), QString());
    EXPECT_EQ(part.Title, QStringLiteral("Pasek wypłaty"));
    EXPECT_EQ(part.Subtitle, QStringLiteral("Ewa Zielińska - marzec 2025"));
    EXPECT_FALSE(part.Landscape);
    ASSERT_EQ(part.Sections.size(), 1);
    const TPrintSection& s = part.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Pasek wypłaty - marzec 2025"));
    EXPECT_EQ(PrintPairCaptions(s), (QStringList{"Pracodawca", "Pracownik", "Umowa o pracę", "Lista płac", "Za miesiąc", "Dzień wypłaty",
                                                 "Okres zatrudnienia w miesiącu", "Godziny"}));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Okres zatrudnienia w miesiącu")), QStringLiteral("2025.03.17 - 2025.03.31"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Umowa o pracę")), QStringLiteral("UP/2/2025 - Księgowa, etat 1/1"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Lista płac")), march.Number);
    EXPECT_EQ(PrColumns(s), (QStringList{"Pozycja/70/L", "Kwota/30/R"}));

    byId.Id = ItemOf(march.Id, Person).Id;
    // Copied by value: the document is a temporary, and a reference to its section would dangle
    // after this statement.
    const TPrintSection full = PayslipDocument(Repo, byId).Sections[0];
    EXPECT_EQ(PrintPairCaptions(full), (QStringList{"Pracodawca", "Pracownik", "Umowa o pracę", "Lista płac", "Za miesiąc", "Dzień wypłaty", "Godziny"}));
    // March 2025 has 21 working days of 8 hours, which gives 168. A full month shows the same
    // figure twice.
    EXPECT_EQ(PrintPairValue(full, QStringLiteral("Godziny")), QStringLiteral("168,00 (wymiar miesiąca 168,00)"));
    // There are no rows for PPK, reliefs, fund benefits or deductions, because this item has none.
    // The gross row comes straight after the pay components it sums.
    EXPECT_EQ(PrRowCaptions(full),
              (QStringList{"Wynagrodzenie zasadnicze", "Wynagrodzenie brutto", "Składka emerytalna (pracownik)", "Składka rentowa (pracownik)",
                           "Składka chorobowa", "Składka na ubezpieczenie zdrowotne", "Koszty uzyskania przychodu",
                           "Podstawa obliczenia zaliczki", "Kwota zmniejszająca zaliczkę (PIT-2)", "Zaliczka na podatek dochodowy"}));
    EXPECT_TRUE(full.Rows[1].Bold);
    EXPECT_FALSE(full.Rows[0].Bold);
    EXPECT_EQ(PrRowAmount(full, QStringLiteral("Wynagrodzenie brutto")), QStringLiteral("5 000,00 zł"));
    EXPECT_EQ(PrRowAmount(full, QStringLiteral("Składka na ubezpieczenie zdrowotne")), QStringLiteral("388,31 zł"));
    EXPECT_EQ(PrRowAmount(full, QStringLiteral("Zaliczka na podatek dochodowy")), QStringLiteral("188,00 zł"));
    EXPECT_EQ(full.Totals[0].Cells, (QStringList{"Do wypłaty", "3 738,19 zł"}));
    // Without PPK and deductions the notes end at the employer's cost, so the whole text can be
    // compared.
    EXPECT_EQ(full.Notes, QStringLiteral("Składki finansowane przez pracodawcę (informacyjnie): emerytalna 488,00 zł, rentowa 325,00 zł, "
                                         "wypadkowa 83,50 zł, Fundusz Pracy i Solidarnościowy 122,50 zł, FGŚP 5,00 zł. Koszt pracodawcy: "
                                         "6 024,00 zł."));
}

TEST(PayrollPrintFillTest, RefundsPrintAfterTheDeductionsWithTheirSuffixes)
{
    TPayroll p = NewPayroll(1, 2025, 3);
    p.Number = QStringLiteral("LP/1/2025");
    TPayrollItem item;
    item.Year = 2025;
    item.Month = 3;
    item.PeriodFrom = EncodeDate(2025, 3, 1);
    item.PeriodTo = EncodeDate(2025, 3, 31);
    auto component = [](TPayComponentKind AKind, const char* AName, const char* AAmount) {
        TPayComponent c = NewPayComponent(AKind, PrAmount(AAmount));
        c.Name = QString::fromUtf8(AName);
        return c;
    };
    // The two refunds are placed between ordinary components on purpose: the printout has to move
    // them behind the deductions, while the others keep their order above the gross.
    item.Components = {component(TPayComponentKind::pckBasic, "Wynagrodzenie zasadnicze", "5000"),
                       component(TPayComponentKind::pckPpkRefund, "Zwrot wpłaty PPK (luty 2025)", "100"),
                       component(TPayComponentKind::pckBonus, "Premia", "500"),
                       component(TPayComponentKind::pckTripRefund, "Zwrot kosztów podróży", "250"),
                       component(TPayComponentKind::pckSocialBenefit, "Zapomoga z ZFŚS", "1200")};
    // The gross is 5 000 + 500 + 1 200 = 6 700. The refunds of 100 and 250 are not part of it.
    item.Gross = PrAmount("6700");
    item.PpkIncome = PrAmount("75");
    item.ExemptRevenue = PrAmount("6700");
    item.Relief = TBillRelief::brYouth;
    item.SocialBenefits = PrAmount("1200");
    item.SocialExempt = PrAmount("700");
    item.PpkEmployee = PrAmount("134");
    item.PpkEmployeeExtra = PrAmount("20");
    item.PpkEmployer = PrAmount("100.5");
    item.PpkBase = PrAmount("6700");
    item.NoPayout = PrAmount("300");
    item.Deductions = {TItemDeduction{0, 0, 1, TDeductionKind::dkAlimony, PrAmount("800"), QStringLiteral("alimenty KM 12/25")},
                       TItemDeduction{0, 0, 2, TDeductionKind::dkAdvance, PrAmount("200"), QStringLiteral("zaliczka")}};
    item.DeductionTotal = PrAmount("1000");
    item.FreeAmount = PrAmount("3510.92");
    // Deliberately not the result of the other amounts: the payslip has to print the stored payout
    // and not work it out again.
    item.Net = PrAmount("4321");

    TEmploymentContract contract;
    contract.Number = QStringLiteral("UP/1/2025");
    TEmploymentTerms terms;
    terms.Position = QStringLiteral("Kierowca");
    terms.WorkTimeNumerator = 1;
    terms.WorkTimeDenominator = 2;
    TContractPerson person;
    person.FirstName = QStringLiteral("Jan");
    person.LastName = QStringLiteral("Kowalski");
    // The last two arguments are the exemption used in the previous program and the limit still
    // left, here 300 and zero.
    const TPrintSection s = FillPayslipDocument(TCompany{}, p, item, contract, terms, person, PrAmount("300"), Currency()).Sections[0];
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Umowa o pracę")), QStringLiteral("UP/1/2025 - Kierowca, etat 1/2"));
    EXPECT_EQ(PrintPairValue(s, QStringLiteral("Okres zatrudnienia w miesiącu")), QStringLiteral("<brak>")) << "the whole month";
    // Contributions, costs and tax print even at zero, while the PIT-2 row is missing because the
    // item has no such amount. Refunds come last, each with a suffix explaining why it is outside
    // the gross.
    EXPECT_EQ(PrRowCaptions(s),
              (QStringList{"Wynagrodzenie zasadnicze", "Premia", "Zapomoga z ZFŚS", "Wynagrodzenie brutto", "Składka emerytalna (pracownik)",
                           "Składka rentowa (pracownik)", "Składka chorobowa", "Składka na ubezpieczenie zdrowotne",
                           "Przychód z wpłat PPK pracodawcy (opodatkowany, bez wypłaty)",
                           "Przychód zwolniony z podatku (Ulga dla młodych (art. 21 ust. 1 pkt 148))",
                           "W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)",
                           "Zwolnienie ZFŚS wykorzystane w roku u poprzedniego programu", "Pozostały limit zwolnienia świadczeń z ZFŚS w roku",
                           "Koszty uzyskania przychodu", "Podstawa obliczenia zaliczki", "Zaliczka na podatek dochodowy",
                           "Wpłata podstawowa PPK pracownika", "Wpłata dodatkowa PPK pracownika",
                           "Świadczenia bez wypłaty (przelew z rachunku ZFŚS, rzeczowe, bony)", "Potrącenie: alimenty KM 12/25",
                           "Potrącenie: zaliczka",
                           "Zwrot wpłaty PPK (luty 2025) - pobranej w miesiącu deklaracji rezygnacji (art. 23 ust. 4 ustawy o PPK)",
                           "Zwrot kosztów podróży (bez składek i podatku)"}));
    EXPECT_EQ(PrRowAmount(s, QStringLiteral("Zwrot kosztów podróży (bez składek i podatku)")), QStringLiteral("250,00 zł"));
    // A used-up limit is still printed as zero, so the employee can see that nothing is left.
    EXPECT_EQ(PrRowAmount(s, QStringLiteral("Pozostały limit zwolnienia świadczeń z ZFŚS w roku")), QStringLiteral("0,00 zł"));
    EXPECT_EQ(PrRowAmount(s, QStringLiteral("W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)")), QStringLiteral("700,00 zł"));
    EXPECT_EQ(PrRowAmount(s, QStringLiteral("Wpłata dodatkowa PPK pracownika")), QStringLiteral("20,00 zł"));
    EXPECT_EQ(s.Totals[0].Cells, (QStringList{"Do wypłaty", "4 321,00 zł"}));
    // Fund benefits are not a cost of the employer: 6 700 - 1 200 + 100,50 of PPK = 5 600,50, with
    // employer contributions at zero.
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("Koszt pracodawcy: 5 600,50 zł. Wpłaty PPK pracodawcy: 100,50 zł (podstawa 6 700,00 zł) - "
                                                "przychód pracownika w miesiącu wpłaty do instytucji finansowej. Potrącenia razem: "
                                                "1 000,00 zł (kwota wolna od potrąceń 3 510,92 zł).")))
        << s.Notes.toStdString();

    // Without fund benefits the fund rows stay out, whatever amounts come with them.
    item.SocialBenefits = Currency();
    // The item keeps its 700 of exempt income, and a previous amount and a limit are passed as
    // well. The zero benefit alone must suppress the fund rows.
    const TPrintSection plain = FillPayslipDocument(TCompany{}, p, item, contract, terms, person, PrAmount("300"), PrAmount("1000")).Sections[0];
    // The captions are joined to search for part of a caption, since contains on the list matches
    // whole entries. The bare fund name would not do, because the benefit component still prints
    // with it.
    EXPECT_FALSE(PrRowCaptions(plain).join(u'|').contains(QStringLiteral("ZFŚS w roku")));
    EXPECT_FALSE(PrRowCaptions(plain).contains(QStringLiteral("W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)")));
}

// The yearly limit is 1 000. What is left is that limit less the previous program's amount and the
// exemptions paid in the same year up to and including the item. Payments on the same day are
// ordered by id.
TEST(PayrollPrintFillTest, TheFundLimitLeftCountsTheYearUpToTheItem)
{
    auto paid = [](qint32 AId, int AMonth, int ADay, const char* AExempt, int AYear = 2025) {
        TPayrollItem i;
        i.Id = AId;
        i.PaymentDate = EncodeDate(AYear, AMonth, ADay);
        i.SocialExempt = PrAmount(AExempt);
        return i;
    };
    TPayrollItem unpaid = paid(9, 1, 1, "400");
    // An item without a payment date belongs to no year. If its 400 were counted, the remaining
    // limits expected for 2025 would not hold.
    unpaid.PaymentDate = 0;
    const TPayrollItems items{paid(1, 1, 10, "200"), paid(2, 6, 10, "300"), paid(3, 6, 10, "100"), paid(4, 9, 10, "50"),
                              paid(5, 12, 20, "999", 2024), unpaid};
    // Worked example: for item 3 the year so far is 200 + 300 + 100 = 600, which leaves 400, or
    // 250 after another 150 from the previous program. Item 2 leaves 500, as item 3 of the same
    // day has a higher id. For 2024 the 999 leaves 1.
    struct Case {
        const char* Name;
        TPayrollItem Item;
        const char* Previous;
        const char* Left;
    } cases[] = {
        {"the first of the year", items[0], "0", "800"},
        {"the same day, a lower id counts, a higher does not", items[1], "0", "500"},
        {"the same day, both ids", items[2], "0", "400"},
        {"the previous program's amount counts", items[2], "150", "250"},
        {"a negative previous amount counts 0", items[2], "-150", "400"},
        {"beyond the limit it is 0, never negative", paid(7, 10, 1, "0"), "1200", "0"},
        {"another year on its own", items[4], "0", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocialExemptionLeft(c.Item, items, PrAmount(c.Previous)), PrAmount(c.Left)) << c.Name;
}

TEST_F(PayrollPrintTest, APayslipWithFundBenefitsShowsTheLimitLeftAfterTheYearSoFar)
{
    Contract(Person, QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    TSocialFundRepository fund(&Repo);
    TSocialPreviousExemption before = NewSocialPreviousExemption(Company, Person, 2025);
    before.Amount = PrAmount("150");
    fund.SavePreviousExemption(before, QStringLiteral("anna"));

    // February is paid in March and March in April, so both payments fall in 2025 and February
    // comes first when the limit is counted.
    TPayroll february = Repo.NewPayroll(Company, 2025, 2);
    february.PaymentDate = EncodeDate(2025, 3, 10);
    Repo.SavePayroll(february, QStringLiteral("anna"));
    Repo.AddEmployees(february.Id, QStringLiteral("anna"));
    const TPayroll march = March();
    // The benefits as the fund's module would have settled them on the items.
    const auto grant = [&](const TPayroll& AList, const char* ABenefits, const char* AExempt) {
        // The update covers every item of the list, which is enough here because the list has one
        // employee. The item is read again afterwards so that the returned copy carries the new
        // amounts.
        Exec(QStringLiteral("UPDATE lista_plac_pozycja SET zfss = %1, zfss_zwolniony = %2 WHERE id_lista_plac = %3")
                 .arg(QString::fromLatin1(ABenefits), QString::fromLatin1(AExempt))
                 .arg(AList.Id));
        return ItemOf(AList.Id, Person);
    };
    const TPayrollItem inFebruary = grant(february, "400", "400");
    const TPayrollItem inMarch = grant(march, "500", "300");

    const TPrintSection s = PayslipDocument(Repo, inMarch).Sections[0];
    const QStringList rows = PrRowCaptions(s);
    const qsizetype at = rows.indexOf(QStringLiteral("W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)"));
    // Stops the test if the row is missing, where indexOf gives -1, or is the first one, since the
    // row before it is read next.
    ASSERT_GT(at, 0);
    EXPECT_EQ(rows.mid(at - 1, 5), (QStringList{"Składka na ubezpieczenie zdrowotne", "W tym przychód zwolniony z podatku (ZFŚS, art. 21 ust. 1 pkt 67)",
                                              "Zwolnienie ZFŚS wykorzystane w roku u poprzedniego programu",
                                              "Pozostały limit zwolnienia świadczeń z ZFŚS w roku", "Koszty uzyskania przychodu"}));
    EXPECT_EQ(s.Rows[at].Cells[1], QStringLiteral("300,00 zł"));
    EXPECT_EQ(s.Rows[at + 1].Cells[1], QStringLiteral("150,00 zł"));
    EXPECT_EQ(s.Rows[at + 2].Cells[1], QStringLiteral("150,00 zł")) << "1 000 less 150 before, 400 in February and 300 now";
    // The February slip is printed when March is already stored, yet it leaves 1 000 - 150 - 400 =
    // 450. A reprint therefore shows the limit as it stood at that payment.
    EXPECT_EQ(PrRowAmount(PayslipDocument(Repo, inFebruary).Sections[0], QStringLiteral("Pozostały limit zwolnienia świadczeń z ZFŚS w roku")),
              QStringLiteral("450,00 zł"))
        << "a later payment does not count";
}

TEST_F(PayrollPrintTest, RecordsGoneBeforePrintingAreNamed)
{
    Contract(Person, QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TPayroll march = March();
    const TPayrollItem item = ItemOf(march.Id, Person);

    Repo.DeleteItem(item.Id); // on another workstation, after the window loaded it
    // The item in memory is still complete, but the printout must fail with a message the user can
    // understand and not print data that is no longer stored.
    EXPECT_EQ(MessageOf<EPayrollError>([&] { PayslipDocument(Repo, item); }), QStringLiteral("Nie znaleziono pozycji listy płac."));
    TPayroll gone;
    // An id well above the list just created, so no list in this store has it.
    gone.Id = march.Id + 100;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { PayrollDocument(Repo, gone); }), QStringLiteral("Nie znaleziono listy płac."));
}

TEST_F(PayrollPrintTest, ThePrintProceduresPreviewWhatIsStoredAndThePayslipSavesAsPdf)
{
    Contract(Person, QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2));
    const TPayroll march = March();
    const TPayrollItem item = ItemOf(march.Id, Person);

    QStringList previews;
    // The hook records the title and closes the preview at once, so the test needs no user. The
    // cast relies on the preview window being a QDialog.
    TPrintReport::SetPreviewShownHook([&](QWidget* APreview) {
        previews << APreview->windowTitle();
        static_cast<QDialog*>(APreview)->reject();
    });
    TPayroll stale = march;
    // Only the copy in memory gets this number. If it showed up in the preview title, the
    // procedure would be printing the object passed in and not the stored list.
    stale.Number = QStringLiteral("nieaktualny");
    TPayrollPrint::PayrollPrintProc(&Repo)(stale);
    const TPayslipPrintProc payslip = TPayrollPrint::PayslipPrintProc(&Repo);
    payslip(item);
    // A second call shows that the procedure can be kept and used again; with the list this makes
    // three previews.
    payslip(item);
    // The hook refers to the local previews list, so it is removed before the fatal check below,
    // which could leave the test early with the hook still set.
    TPrintReport::SetPreviewShownHook(nullptr);
    ASSERT_EQ(previews.size(), 3);
    EXPECT_TRUE(previews[0].contains(march.Number)) << previews[0].toStdString();
    EXPECT_FALSE(previews[0].contains(QStringLiteral("nieaktualny")));
    EXPECT_TRUE(previews[1].contains(QStringLiteral("Pasek wypłaty"))) << previews[1].toStdString();

    // The directory and its content are deleted when dir goes out of scope, so the PDF has to be
    // read before the test ends.
    QTemporaryDir dir;
    TPrintReport report;
    // The report is prepared first and then exported without a preview. Reading the text back from
    // the PDF checks that Polish letters and the payout survive the export.
    report.Prepare(PayslipDocument(Repo, item));
    const QString path = dir.filePath(QStringLiteral("pasek.pdf"));
    report.ExportToPdf(path);
    const QString text = PdfPageText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Pasek wypłaty"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Do wypłaty")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 738,19 zł"))) << text.toStdString();
}
