// The letters to a bailiff over a temporary payroll store: the reply's months, amounts and sections, the two
// notices, and the item amounts worked out by hand.

#include "payroll/additions/windows/uDeductionLetters.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/uDeductionLettersForm.h"
#include "payroll/additions/windows/uDeductionsForm.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include "ui/print/uPrintReport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <poppler-qt6.h>

namespace {

// Amounts go in as text, so the expected sums reach Currency without passing through a binary
// floating-point number. The text uses a dot for decimals and no thousands separator.
Currency Dl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// ANoPayout marks a component given in kind: it counts in the gross but was never part of the
// money paid. The split test needs both variants of the same kind to show the difference in the
// wage net.
TPayComponent DlComponent(TPayComponentKind AKind, const char* AAmount, bool ANoPayout = false)
{
    TPayComponent c;
    c.Kind = AKind;
    c.Amount = Dl(AAmount);
    c.NoPayout = ANoPayout;
    return c;
}

// Returns the first section whose title starts with AStart, or nullptr. The pointer leads into
// ADocument, so it ends with that document: on a temporary letter it may be used only within the
// same full expression, and assigning a new letter to a variable ends the pointers taken before.
const TPrintSection* DlSection(const TPrintDocument& ADocument, const QString& AStart)
{
    for (const TPrintSection& s : ADocument.Sections)
        if (s.Title.startsWith(AStart))
            return &s;
    return nullptr;
}

// A missing caption gives "(brak)" and not an empty string, so a test can tell a pair that was
// left out from a pair with an empty value.
QString DlPair(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("(brak)");
}

// Cuts each title to its first two space-separated words, enough to check the order and the
// numbering together: "3. Przeszkody, ..." becomes "3. Przeszkody,", with its comma.
QStringList DlTitles(const TPrintDocument& ADocument)
{
    QStringList titles;
    for (const TPrintSection& s : ADocument.Sections)
        titles << s.Title.section(u' ', 0, 1);
    return titles;
}

// Adds the company record and one person to the payroll store of the base class. Everything is set
// up in the constructor, not in SetUp, so an instance made outside a test run is ready for use
// too.
struct DeductionLettersTest : TPayrollRowsTest {
    DeductionLettersTest()
    {
        Repo.Companies().FindById(Company, CompanyRecord);
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    }

    // Builds a seizure in memory only; Saved stores it. With AServed 0 the title still starts on
    // 15 March 2025 but keeps an empty served day. Alimony gets a monthly amount of 500 and no
    // debt from here, any other kind a debt of 10 000.
    TDeductionTitle Seizure(TDeductionKind AKind, TDeductionScope AScope, TDateTime AServed, const char* AReference = "Km 12/25")
    {
        TDeductionTitle t = NewDeductionTitle(Company, Anna, AServed ? AServed : EncodeDate(2025, 3, 15));
        t.Kind = AKind;
        t.Scope = AScope;
        t.ServedDate = AServed;
        t.Creditor = QStringLiteral("Komornik Jan Kowal");
        t.Address1 = QStringLiteral("ul. Sądowa 1");
        t.Address2 = QStringLiteral("00-950 Warszawa");
        t.Reference = QString::fromLatin1(AReference);
        if (AKind == TDeductionKind::dkAlimony)
            t.MonthlyAmount = Dl("500");
        else
            t.Debt = Dl("10000");
        return t;
    }

    // Works on its own copy and returns it after the save, so the caller goes on with what
    // SaveDeduction left in it. The Id matters most: a title with an Id is read again from the
    // store when a letter is made.
    TDeductionTitle Saved(TDeductionTitle ATitle)
    {
        Repo.SaveDeduction(ATitle, QStringLiteral("anna"));
        return ATitle;
    }

    // Each letter made here is dated 20 March 2025 in Kraków, and the expected texts count on it.
    // No end day, new employer or change description is set, so the notices show their default
    // wording.
    TPrintDocument Letter(const TDeductionTitle& ATitle, TDeductionLetterKind AKind, const QString& ASignatory = {})
    {
        TDeductionLetterOptions o = TDeductionLetterOptions::New(AKind, EncodeDate(2025, 3, 20));
        o.Place = QStringLiteral("Kraków");
        o.Signatory = ASignatory;
        return DeductionLetterDocument(Repo, CompanyRecord, ATitle, o);
    }

    // A calculated item of the 5 000,00 contract on a new list.
    void PaidList(const QString& ANumber, int AYear, int AMonth, const QString& APaid, qint32 AContract)
    {
        // The item has to be on the list before the recalculation, which works out the amounts the
        // letters later read.
        const qint32 list = AddPayroll(ANumber, AYear, AMonth, APaid);
        ItemOn(list, AContract);
        Repo.RecalculatePayroll(list);
    }

    // Adds a civil contract for Anna and returns its id. An empty AEnd makes the contract
    // open-ended.
    qint32 Mandate(const QString& ANumber, const QString& AStart, const QString& AEnd, bool AProtected)
    {
        const TCivilContract c = AddMandate(Anna, ANumber, AStart, QStringLiteral("Prace biurowe"));
        // The end day and the protection flag are written straight to the table after AddMandate.
        // An empty AEnd must become an unquoted NULL, so the quotes belong to the argument and not
        // to the statement. The record in c is not refreshed, which is why only its Id is
        // returned.
        Exec(QStringLiteral("UPDATE umowa SET ochrona_egzekucja = %1, data_zakonczenia = %2 WHERE id = %3")
                 .arg(AProtected ? 1 : 0)
                 .arg(AEnd.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("'%1 00:00:00.000'").arg(AEnd))
                 .arg(c.Id));
        return c.Id;
    }

    TCompany CompanyRecord;
    qint32 Anna = 0;
};

// The empty TestBody makes the fixture a concrete class, so the window sample can create one
// without a test; TEST_F classes override it as usual. The using declaration makes Repo public
// here, as the sample reaches it from outside the class.
struct DeductionLetterFormTest : DeductionLettersTest {
    using TPayrollStoreTest::Repo;
    void TestBody() override {}
};

} // namespace

// The expected columns follow two sums. Wage gross is the gross less the non-wage taxable part and
// the benefits: 5 000 − 0 − 1 000 = 4 000. Wage net is the net with the deductions added back,
// less the benefit net and the non-wage money paid out: 3 900 + 100 − 920 = 3 080.
TEST(DeductionLetterAmounts, TheItemIsSplitIntoWagesBenefitsAndWhatIsNoWage)
{
    // Each case: the item's components and results, and the split worked out by hand.
    struct {
        const char* Case;
        QList<TPayComponent> Components;
        // These results are put on the item as they stand, with no recalculation, so a case may
        // hold figures that no real payroll would give together.
        const char *Gross, *Net, *Deducted, *Health, *HealthBase, *BenefitTax;
        // The non-wage total also holds what the gross never had, such as the PPK and trip
        // refunds: 120 + 80,50 = 200,50, while the taxable part stays 0.
        const char *NonWageTaxable, *NonWageTotal, *BenefitGross, *BenefitNet, *WageGross, *WageNet;
    } cases[] = {
        {"wages alone", {DlComponent(TPayComponentKind::pckBasic, "5000")}, "5000", "3738.19", "0", "388.31", "4314.50", "0",
         "0", "0", "0", "0", "5000", "3738.19"},
        {"a sickness benefit only in the benefits", {DlComponent(TPayComponentKind::pckBasic, "4000"), DlComponent(TPayComponentKind::pckBenefit, "1000")},
         "5000", "3900", "100", "300", "3400", "80", "0", "0", "1000", "920", "4000", "3080"},
        {"a fund benefit in kind stays in the wage net", {DlComponent(TPayComponentKind::pckBasic, "5000"), DlComponent(TPayComponentKind::pckSocialBenefit, "300", true)},
         "5300", "3738.19", "0", "388.31", "4314.50", "0", "300", "300", "0", "0", "5000", "3738.19"},
        {"a fund benefit in cash leaves it", {DlComponent(TPayComponentKind::pckBasic, "5000"), DlComponent(TPayComponentKind::pckSocialBenefit, "300")},
         "5300", "4038.19", "0", "388.31", "4314.50", "0", "300", "300", "0", "0", "5000", "3738.19"},
        {"PPK and trip refunds leave the wage net", {DlComponent(TPayComponentKind::pckBasic, "5000"), DlComponent(TPayComponentKind::pckPpkRefund, "120"), DlComponent(TPayComponentKind::pckTripRefund, "80.50")},
         "5000", "3938.69", "0", "388.31", "4314.50", "0", "0", "200.50", "0", "0", "5000", "3738.19"},
        // 388,31 × 1 234,56 ÷ 4 314,50 = 111,1118…: the health share of the rehabilitation benefit.
        {"the health share of a rehabilitation benefit", {DlComponent(TPayComponentKind::pckRehabilitation, "1234.56")},
         "1234.56", "2000", "0", "388.31", "4314.50", "50", "0", "0", "1234.56", "1073.45", "0", "926.55"},
        // 10,07 × 999,99 ÷ 1 488,53 = 6,7649958…: 6,76, where rounding first to four places would give 6,77.
        {"the share is rounded once", {DlComponent(TPayComponentKind::pckRehabilitation, "999.99")},
         "999.99", "2000", "0", "10.07", "1488.53", "0", "0", "0", "999.99", "993.23", "0", "1006.77"},
    };
    // The loop goes on after a failed case, and the case name in the message tells which one it
    // was.
    for (const auto& c : cases) {
        TPayrollItem item;
        item.Components = c.Components;
        item.Gross = Dl(c.Gross);
        item.Net = Dl(c.Net);
        item.DeductionTotal = Dl(c.Deducted);
        item.Health = Dl(c.Health);
        item.HealthBase = Dl(c.HealthBase);
        item.BenefitTax = Dl(c.BenefitTax);
        EXPECT_EQ(ItemNonWageTaxable(item), Dl(c.NonWageTaxable)) << c.Case;
        EXPECT_EQ(ItemNonWageTotal(item), Dl(c.NonWageTotal)) << c.Case;
        EXPECT_EQ(ItemBenefitGross(item), Dl(c.BenefitGross)) << c.Case;
        // For a sickness benefit only its tax comes off, 1 000 − 80 = 920. For a rehabilitation
        // benefit the health share does too: 1 234,56 − 50 − 111,11 = 1 073,45.
        EXPECT_EQ(ItemBenefitNet(item), Dl(c.BenefitNet)) << c.Case;
        EXPECT_EQ(ItemWageGross(item), Dl(c.WageGross)) << c.Case;
        // A benefit in kind must not be taken off here, because the net never held it: the net of
        // 3 738,19 stays. The same 300 paid in cash is taken off: 4 038,19 − 300 = 3 738,19.
        EXPECT_EQ(ItemWageNet(item), Dl(c.WageNet)) << c.Case;
    }
}

// TitleMonthlyDeduction gets all it needs as arguments: the title, the person's other titles, the
// item and the free amount. No store is used, so the ids are made up.
TEST(DeductionLetterAmounts, TheMonthlyDeductionKeepsTheFreeAmountAndGivesWayToAlimony)
{
    TPayrollItem item;
    item.Net = Dl("5000");
    TDeductionTitle other = NewDeductionTitle(1, 1, EncodeDate(2025, 1, 1));
    // The titles need different ids, as one stands for the seizure being answered and the other
    // for a competing one.
    other.Id = 7;
    other.Kind = TDeductionKind::dkEnforcement;
    TDeductionTitle alimony = other;
    alimony.Id = 8;
    alimony.Kind = TDeductionKind::dkAlimony;
    // Differs from the alimony title in its scope alone, so the last check shows that the scope
    // decides whether a title competes for the wages.
    TDeductionTitle contractsOnly = alimony;
    contractsOnly.Scope = TDeductionScope::dsContracts;
    // Half of 5 000,00 at most, and 3 510,92 must stay: 1 489,08.
    EXPECT_EQ(TitleMonthlyDeduction(other, {}, item, Dl("3510.92")), Dl("1489.08"));
    // Alimony first takes three fifths, the whole joint limit.
    EXPECT_EQ(TitleMonthlyDeduction(other, {alimony}, item, Dl("3510.92")), Currency());
    // An alimony seizure of contracts alone is no request on the wages.
    EXPECT_EQ(TitleMonthlyDeduction(other, {contractsOnly}, item, Dl("3510.92")), Dl("1489.08"));
}

// The seizure is served on 15 March 2025, so the table covers December, January and February. The
// March list stays out of the table and yet gives the pay from which the future deduction is
// forecast.
TEST_F(DeductionLettersTest, TheReplyListsTheThreeMonthsBeforeTheSeizure)
{
    const qint32 contract = AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-11-01")});
    PaidList(QStringLiteral("LP/12/2024"), 2024, 12, QStringLiteral("2024-12-31"), contract);
    PaidList(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-01-31"), contract);
    // A January list paid on 5 February. It must join the January row and leave February empty,
    // which shows that the months go by the list's own month and not by the day of payment.
    PaidList(QStringLiteral("LP/1A/2025"), 2025, 1, QStringLiteral("2025-02-05"), contract);
    PaidList(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-03-31"), contract);
    const TDeductionTitle title = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 15)));

    const TPrintDocument letter = Letter(title, dlkReply);
    // Validate returns the reason a document cannot be printed, so an empty text means it passed.
    EXPECT_EQ(letter.Validate(), QString());
    EXPECT_EQ(letter.Title, QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę"));
    EXPECT_EQ(letter.Subtitle, QStringLiteral("art. 882 § 1 Kodeksu postępowania cywilnego - sygn. Km 12/25"));
    EXPECT_FALSE(letter.Landscape);
    // The income section between 1 and 2 carries no number; only the numbered answers count.
    EXPECT_EQ(DlTitles(letter), (QStringList{QStringLiteral("Dane pisma"), QStringLiteral("1. Wynagrodzenie"), QStringLiteral("Dochód dłużnika"),
                                             QStringLiteral("2. Kwota"), QStringLiteral("3. Przeszkody,")}));
    const TPrintSection* wages = DlSection(letter, QStringLiteral("1. "));
    ASSERT_TRUE(wages);
    // An assertion that stops the test, as the rows are read by index below.
    ASSERT_EQ(wages->Rows.size(), 3);
    // 5 000,00 without a PIT-2 statement: social 685,50, health 388,31, tax 488,00.
    EXPECT_EQ(wages->Rows.At(0).Cells, (QStringList{QStringLiteral("2024.12"), QStringLiteral("LP/12/2024"), QStringLiteral("5 000,00 zł"),
                                                    QStringLiteral("1 561,81 zł"), QStringLiteral("3 438,19 zł"), QStringLiteral("0,00 zł")}));
    // Two lists of one month share a row, with their numbers joined by a comma. The sums of this
    // row are not checked.
    EXPECT_EQ(wages->Rows.At(1).Cells.mid(0, 2), (QStringList{QStringLiteral("2025.01"), QStringLiteral("LP/1/2025, LP/1A/2025")}));
    // A month without pay keeps its row, with no list number and zero amounts, so the table has
    // three rows whatever was paid.
    EXPECT_EQ(wages->Rows.At(2).Cells, (QStringList{QStringLiteral("2025.02"), QString(), QStringLiteral("0,00 zł"), QStringLiteral("0,00 zł"),
                                                    QStringLiteral("0,00 zł"), QStringLiteral("0,00 zł")}));
    EXPECT_TRUE(wages->Notes.isEmpty());
    EXPECT_EQ(DlSection(letter, QStringLiteral("Dochód"))->Notes, QStringLiteral("Dłużnik nie uzyskiwał u płatnika dochodu z innych tytułów."));

    // The latest pay, of 31 March: 3 438,19 net, 1/2 for other debts at most, and the minimum wage's net
    // without a PIT-2 statement kept free: 4 666,00 − 639,71 − 362,37 − 453,00 = 3 210,92.
    const QString transfer = DlSection(letter, QStringLiteral("2. "))->Notes;
    // Half of 3 438,19 would be about 1 719, so here the free amount sets the limit: 3 438,19 − 3
    // 210,92 = 227,27. The list was paid on 31 March, after the letter's date of 20 March, and is
    // still taken as the latest pay.
    EXPECT_TRUE(transfer.contains(QStringLiteral("(netto 3 438,19 zł, lista płac LP/3/2025) potrącenie z tytułu tego zajęcia wyniesie "
                                                 "227,27 zł miesięcznie")))
        << transfer.toStdString();
    EXPECT_TRUE(transfer.contains(QStringLiteral("z uwzględnieniem kwoty wolnej 3 210,92 zł i innych zajęć. Potrącenia - do wysokości "
                                                 "egzekwowanej należności 10 000,00 zł.")))
        << transfer.toStdString();
    const TPrintSection* last = DlSection(letter, QStringLiteral("3. "));
    // No other seizure is stored for the person, so the last section has its sentences but no
    // table rows.
    EXPECT_TRUE(last->Rows.isEmpty());
    EXPECT_TRUE(last->Notes.startsWith(QStringLiteral("Inne osoby nie roszczą sobie praw do zajętego wynagrodzenia i wierzytelności, nie toczy się")));
    EXPECT_TRUE(last->Notes.endsWith(QStringLiteral("podpis płatnika")));

    // The PDF the preview saves holds the letter.
    QTemporaryDir dir;
    TPrintReport report;
    report.Prepare(letter);
    const QString path = dir.filePath(QStringLiteral("pismo.pdf"));
    report.ExportToPdf(path);
    // Declared after the temporary directory and before the page, so destruction runs in the
    // needed order: the page, then the document, then the directory with the file.
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page(pdf->page(0));
    QStringList words;
    // Poppler gives the text in boxes of about one word each, so the heading can be found only
    // after they are joined with spaces.
    for (const auto& box : page->textList())
        words << box->text();
    EXPECT_TRUE(words.join(QLatin1Char(' ')).contains(QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę")));

    // Without any pay in those months the note says so; a title without a served day counts from its first day.
    TDeductionTitle early = title;
    // Without the Id the letter is made from this copy. With it the stored title would be read
    // again, and the two changed dates would be lost.
    early.Id = 0;
    early.ServedDate = 0;
    // Counted from 20 November 2024 the months are August, September and October, all before the
    // contract's first day of 1 November, so no pay can be found.
    early.DateFrom = EncodeDate(2024, 11, 20);
    const TPrintDocument earlyLetter = Letter(early, dlkReply);
    const TPrintSection* none = DlSection(earlyLetter, QStringLiteral("1. "));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Rows.At(0).Cells.at(0), QStringLiteral("2024.08"));
    EXPECT_EQ(none->Notes, QStringLiteral("W tych miesiącach płatnik nie wypłacał dłużnikowi wynagrodzenia za pracę."));
}

// Goes through one contracts-only seizure as contracts are added, then widens its scope to both.
// The letter is made anew after each change, as a document does not follow the store.
TEST_F(DeductionLettersTest, TheSectionsFollowTheScopeAndTheContractsInForce)
{
    // Stored first so that the reply to the other seizure has a competing title to list. It
    // concerns wages only and is listed even though the answered one concerns contracts only.
    const TDeductionTitle alimony = Saved(Seizure(TDeductionKind::dkAlimony, TDeductionScope::dsWages, EncodeDate(2025, 2, 1), "Km 1/25"));
    TDeductionTitle claims = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsContracts, EncodeDate(2025, 3, 15)));

    // No contract in force.
    TPrintDocument letter = Letter(claims, dlkReply);
    EXPECT_EQ(letter.Title, QStringLiteral("Oświadczenie dłużnika zajętej wierzytelności"));
    EXPECT_EQ(DlTitles(letter), (QStringList{QStringLiteral("Dane pisma"), QStringLiteral("1. Wierzytelności"), QStringLiteral("2. Przeszkody,")}));
    EXPECT_EQ(DlSection(letter, QStringLiteral("1. "))->Notes,
              QStringLiteral("Zajęta wierzytelność nie przysługuje dłużnikowi - płatnik nie ma z dłużnikiem obowiązującej umowy zlecenia ani o dzieło."));
    // The other seizure is listed, the title itself never.
    const TPrintSection* others = DlSection(letter, QStringLiteral("2. "));
    ASSERT_EQ(others->Rows.size(), 1);
    EXPECT_EQ(others->Rows.At(0).Cells.at(2), QStringLiteral("Km 1/25"));
    // The alimony title has a monthly amount and no debt, so this cell holds a word in place of a
    // sum.
    EXPECT_EQ(others->Rows.At(0).Cells.at(4), QStringLiteral("bieżące"));
    EXPECT_TRUE(others->Notes.contains(QStringLiteral("(zbieg egzekucji)")));

    // An ended contract is listed but gives no claim; a protected one in force gives it within the limits,
    // an unprotected one in full.
    Mandate(QStringLiteral("UZ/1/2024"), QStringLiteral("2024-01-10"), QStringLiteral("2024-12-31"), false);
    // The letter is a temporary, which lives until the end of this statement, so the section
    // pointer may be used here but not kept.
    EXPECT_TRUE(DlSection(Letter(claims, dlkReply), QStringLiteral("1. "))->Notes.startsWith(QStringLiteral("Zajęta wierzytelność nie przysługuje")));
    Mandate(QStringLiteral("UZ/1/2025"), QStringLiteral("2025-01-02"), QString(), true);
    letter = Letter(claims, dlkReply);
    const TPrintSection* contracts = DlSection(letter, QStringLiteral("1. "));
    ASSERT_EQ(contracts->Rows.size(), 2);
    // The contract in force comes before the ended one, though it was stored second.
    EXPECT_EQ(contracts->Rows.At(0).Cells.mid(0, 2), (QStringList{QStringLiteral("UZ/1/2025"), ContractKindText(ckMandate)}));
    EXPECT_EQ(contracts->Rows.At(0).Cells.mid(3), (QStringList{QStringLiteral("2025.01.02 - bez terminu"), QStringLiteral("1 000,00 zł"), QStringLiteral("tak")}));
    EXPECT_TRUE(contracts->Notes.contains(QStringLiteral("rachunki niewypłacone: 0,00 zł do wypłaty")));
    EXPECT_TRUE(contracts->Notes.endsWith(QStringLiteral("w granicach art. 87 i 87¹ Kodeksu pracy (świadczenia powtarzające się, których celem "
                                                         "jest zapewnienie utrzymania - art. 833 § 2¹ KPC).")));
    // The protected UZ/1/2025 is still in force. The note now ends with the sentence for a
    // contract without protection, under which the claim is handed over in full.
    Mandate(QStringLiteral("UZ/2/2025"), QStringLiteral("2025-02-01"), QString(), false);
    EXPECT_TRUE(DlSection(Letter(claims, dlkReply), QStringLiteral("1. "))->Notes.endsWith(QStringLiteral("w całości (umowa bez ochrony z art. 833 § 2¹ KPC).")));

    // Both scopes: the wage sections numbered 1 and 2, the claims without a number, the last 3.
    claims.Scope = TDeductionScope::dsBoth;
    // The new scope has to be saved, not just set: the title has an Id, so the letter takes its
    // data from the store.
    claims = Saved(claims);
    letter = Letter(claims, dlkReply);
    EXPECT_EQ(letter.Subtitle, QStringLiteral("art. 882 § 1 i art. 896 § 2 Kodeksu postępowania cywilnego - sygn. Km 12/25"));
    EXPECT_EQ(DlTitles(letter), (QStringList{QStringLiteral("Dane pisma"), QStringLiteral("1. Wynagrodzenie"), QStringLiteral("Dochód dłużnika"),
                                             QStringLiteral("2. Kwota"), QStringLiteral("Wierzytelności z"), QStringLiteral("3. Przeszkody,")}));
    EXPECT_EQ(alimony.Scope, TDeductionScope::dsWages);
}

TEST_F(DeductionLettersTest, TheLetterDataAndTheNotices)
{
    // An advance is a deduction title but not a seizure, so no letter to a bailiff can be made
    // from it. The refusal is an EPayrollError with a text meant for the user.
    TDeductionTitle advance = Seizure(TDeductionKind::dkAdvance, TDeductionScope::dsWages, EncodeDate(2025, 3, 15));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Letter(advance, dlkReply); }),
              QStringLiteral("Pisma do komornika dotyczą zajęć - tytułów egzekucji alimentów albo innych należności."));
    TDeductionTitle nobody = Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 15));
    // An id that no person in the store has.
    nobody.PersonId = 9999;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Letter(nobody, dlkEnd); }), QStringLiteral("Nie znaleziono osoby tytułu potrącenia."));

    AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-11-01")});
    TDeductionTitle title = Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 15));
    title.Debt = Dl("10000");
    // What was deducted before the program was in use counts as deducted: 10 000 − 3 000 leaves
    // the 7 000 named in the notice.
    title.PriorDeducted = Dl("3000");
    title = Saved(title);

    TPrintDocument end = Letter(title, dlkEnd);
    EXPECT_EQ(end.Title, QStringLiteral("Zawiadomienie o ustaniu zatrudnienia dłużnika"));
    const TPrintSection& data = end.Sections.at(0);
    EXPECT_EQ(DlPair(data, QStringLiteral("Miejscowość i data")), QStringLiteral("Kraków, 2025.03.20"));
    EXPECT_EQ(DlPair(data, QStringLiteral("Adresat")), QStringLiteral("Komornik Jan Kowal ul. Sądowa 1 00-950 Warszawa"));
    EXPECT_EQ(data.Pairs.last().Caption, QStringLiteral("Zajęcie doręczono"));
    const TPrintSection* deducted = DlSection(end, QStringLiteral("Kwoty potrącone"));
    ASSERT_TRUE(deducted);
    // The prior deductions get a row of their own without a list number. No payroll exists in this
    // test, so it is the only source of the total.
    EXPECT_EQ(deducted->Rows.At(0).Cells, (QStringList{QString(), QStringLiteral("przed przejściem do programu"), QStringLiteral("3 000,00 zł")}));
    EXPECT_EQ(deducted->Totals.At(0).Cells, (QStringList{QStringLiteral("Razem potrącono"), QString(), QStringLiteral("3 000,00 zł")}));
    // The open-ended contract: no proposed day.
    EXPECT_TRUE(deducted->Notes.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem - ustało zatrudnienie dłużnika. Z tytułu zajęcia "
                                                          "potrącono łącznie 3 000,00 zł, do potrącenia pozostało 7 000,00 zł. W świadectwie pracy")))
        << deducted->Notes.toStdString();
    // The paragraphs are parted by CR LF pairs within a single Notes text, and the signature is
    // placed with runs of spaces, so the checks compare the spacing exactly.
    EXPECT_TRUE(deducted->Notes.contains(QStringLiteral(" Nowy pracodawca dłużnika nie jest płatnikowi znany.\r\n\r\nDo wiadomości: dłużnik.\r\n\r\n")));
    EXPECT_TRUE(deducted->Notes.endsWith(QString(72, u' ') + QStringLiteral("podpis płatnika")));
    EXPECT_TRUE(deducted->Notes.contains(QString(66, u' ') + QString(52, u'.') + QStringLiteral("\r\n")));

    // A stored title is read again: the copy the window held does not hide what was deducted since.
    TDeductionTitle stale = title;
    // Only the copy in memory is zeroed and the Id is kept, so the 3 000,00 in the letter can have
    // come from the store alone.
    stale.PriorDeducted = Currency();
    EXPECT_EQ(DlSection(Letter(stale, dlkEnd), QStringLiteral("Kwoty"))->Totals.At(0).Cells.at(2), QStringLiteral("3 000,00 zł"));

    // A contract-only title: the contract wording, no certificate sentence; an ended contract is the proposed day.
    TDeductionTitle contracts = title;
    contracts.Scope = TDeductionScope::dsContracts;
    // Clearing the Id keeps the changed scope; otherwise the stored title, with its wage scope,
    // would take its place.
    contracts.Id = 0;
    Mandate(QStringLiteral("UZ/1/2025"), QStringLiteral("2025-01-02"), QStringLiteral("2025-02-28"), true);
    // The scope decides which contracts are looked at: the open-ended employment contract of the
    // same person does not stop the ended civil contract from giving the day.
    EXPECT_EQ(DeductionLetterEndDate(Repo, contracts), EncodeDate(2025, 2, 28));
    const QString contractEnd = DlSection(Letter(contracts, dlkEnd, QStringLiteral("Jan Kadrowy, kierownik")), QStringLiteral("Kwoty"))->Notes;
    // The options carry no end day, so the notice takes the day of the ended contract by itself.
    // For the open-ended employment contract above the same place shows a dash.
    EXPECT_TRUE(contractEnd.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem 2025.02.28 zakończyła się umowa z dłużnikiem")));
    EXPECT_FALSE(contractEnd.contains(QStringLiteral("świadectwie")));
    EXPECT_TRUE(contractEnd.endsWith(QStringLiteral("podpis płatnika\r\n") + QString(66, u' ') + QStringLiteral("Jan Kadrowy, kierownik")));

    // The change notice: one seizure in force, then two.
    TPrintDocument change = Letter(title, dlkChange);
    const TPrintSection* seizures = DlSection(change, QStringLiteral("Zajęcia wynagrodzenia"));
    // Unlike the reply, which lists only the other seizures, this table includes the title the
    // notice is about.
    ASSERT_EQ(seizures->Rows.size(), 1);
    // The full debt is shown; the 3 000 deducted earlier is not taken off.
    EXPECT_EQ(seizures->Rows.At(0).Cells.at(4), QStringLiteral("10 000,00 zł"));
    // With no description given and only one seizure in force, a general sentence stands in for
    // the reason.
    EXPECT_TRUE(seizures->Notes.startsWith(QStringLiteral("Na podstawie art. 882 § 2 KPC zawiadamiam o zmianie okoliczności: Zmiana okoliczności "
                                                          "podanych w odpowiedzi na zajęcie.\r\n")));
    Saved(Seizure(TDeductionKind::dkAlimony, TDeductionScope::dsWages, EncodeDate(2025, 3, 18), "Km 3/25"));
    // The assignment replaces the sections the earlier pointer led to, so the section is looked up
    // again below. With a second seizure stored, the default reason turns into the one about
    // competing enforcement.
    change = Letter(title, dlkChange);
    EXPECT_TRUE(DlSection(change, QStringLiteral("Zajęcia"))->Notes.contains(
        QStringLiteral("Do wynagrodzenia dłużnika skierowano egzekucję także na rzecz innych wierzycieli (zbieg egzekucji) - zajęcia w tabeli.")));
    EXPECT_EQ(DlSection(change, QStringLiteral("Zajęcia"))->Rows.size(), 2);
}

// Calls the text helpers directly, without a whole letter, so that empty and untidy input can be
// given to each of them.
TEST_F(DeductionLettersTest, SmallTextsOfTheLetter)
{
    TCompany c;
    // The postal code and the spaces around the name are dropped. The second address has no code,
    // and its whole trimmed text is kept, so a town of several words is not cut.
    c.AddressLine2 = QStringLiteral("  31-000   Kraków ");
    EXPECT_EQ(CompanyCityText(c), QStringLiteral("Kraków"));
    c.AddressLine2 = QStringLiteral(" Kraków Nowa Huta ");
    EXPECT_EQ(CompanyCityText(c), QStringLiteral("Kraków Nowa Huta"));

    TContractPerson person;
    Repo.Persons().FindPerson(Anna, person);
    person.Pesel.clear();
    TDeductionTitle t = Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, 0);
    // Half a day is added to the date to show that New keeps only the day.
    TDeductionLetterOptions o = TDeductionLetterOptions::New(dlkReply, EncodeDate(2025, 3, 20) + 0.5);
    EXPECT_EQ(o.Date, EncodeDate(2025, 3, 20));
    c.Name = QStringLiteral("Firma");
    c.Nip.clear();
    TPrintSection s = LetterDataSection(c, person, t, o);
    // Without a place the date stands alone, with no comma before it.
    EXPECT_EQ(DlPair(s, QStringLiteral("Miejscowość i data")), QStringLiteral("2025.03.20"));
    EXPECT_EQ(DlPair(s, QStringLiteral("Płatnik (pracodawca, zleceniodawca)")), QStringLiteral("Firma"));
    ASSERT_FALSE(person.FullName().isEmpty());
    EXPECT_EQ(DlPair(s, QStringLiteral("Dłużnik")), person.FullName());
    EXPECT_EQ(DlPair(s, QStringLiteral("Adres płatnika")), QStringLiteral("Kraków Nowa Huta"));
    // The title has no served day, so the pair is left out altogether.
    EXPECT_EQ(DlPair(s, QStringLiteral("Zajęcie doręczono")), QStringLiteral("(brak)"));
    // The same section is built again with the identifiers filled in: each is added after a comma,
    // where before the name stood alone.
    c.Nip = QStringLiteral("1234563218");
    person.Pesel = QStringLiteral("85010112345");
    EXPECT_EQ(DlPair(LetterDataSection(c, person, t, o), QStringLiteral("Płatnik (pracodawca, zleceniodawca)")), QStringLiteral("Firma, NIP ") + c.NipText());
    EXPECT_EQ(DlPair(LetterDataSection(c, person, t, o), QStringLiteral("Dłużnik")), person.FullName() + QStringLiteral(", PESEL 85010112345"));
    c.AddressLine2.clear();
    // With both address lines empty the address pair disappears.
    EXPECT_EQ(DlPair(LetterDataSection(c, person, t, o), QStringLiteral("Adres płatnika")), QStringLiteral("(brak)"));
    o.Place = QStringLiteral("Kraków");
    o.Date = 0;
    EXPECT_EQ(DlPair(LetterDataSection(c, person, t, o), QStringLiteral("Miejscowość i data")), QStringLiteral("Kraków,"));
    EXPECT_EQ(LetterDate(0), QStringLiteral("-"));

    // The free amount: the item's own, else the repository's (3 210,92 without a PIT-2) by the work time.
    TPayrollItem item;
    // The item carries no free amount of its own yet, so the person and the payment day are what
    // the repository has to go by.
    item.PersonId = Anna;
    item.PaymentDate = EncodeDate(2025, 3, 31);
    EXPECT_EQ(ItemFreeAmount(Repo, item), Dl("3210.92"));
    item.WorkTimeNumerator = 1;
    item.WorkTimeDenominator = 2;
    // The free amount shrinks with the work time and is rounded to the grosz: 3 210,92 ÷ 2 = 1
    // 605,46, and 3 210,92 ÷ 3 = 1 070,3066… gives 1 070,31.
    EXPECT_EQ(ItemFreeAmount(Repo, item), Dl("1605.46"));
    item.WorkTimeDenominator = 3;
    EXPECT_EQ(ItemFreeAmount(Repo, item), Dl("1070.31"));
    // An amount on the item wins and is taken as it is: the work time is still one third, yet the
    // 2 000 is not reduced.
    item.FreeAmount = Dl("2000");
    EXPECT_EQ(ItemFreeAmount(Repo, item), Dl("2000"));
    EXPECT_EQ(LetterAmount(Dl("1234.5")), QStringLiteral("1 234,50 zł"));
}

// Changes the letter kind in the dialog and checks that the fields, the information text and the
// Options result follow it.
TEST_F(DeductionLetterFormTest, TheKindDecidesTheFieldsAndTheInformation)
{
    AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-11-01")});
    const TDeductionTitle served = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 10)));
    TfrmDeductionLetter dialog(nullptr, &Repo, CompanyRecord, served, EncodeDate(2025, 3, 20));
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Pismo do komornika"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Rodzaj pisma:")->count(), 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Rodzaj pisma:")->currentText(), DeductionLetterKindText(dlkReply));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&dialog, "Dzień pisma:")), EncodeDate(2025, 3, 20));
    // The open-ended contract: no end day proposed.
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&dialog, "Dzień ustania / zakończenia:")), 0);
    // The seizure was served on 10 March, so the term of a week ends on 17 March. The window
    // writes days as dd.mm.yyyy, while the letters use yyyy.mm.dd.
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().contains(QStringLiteral(" (zajęcie doręczono 10.03.2025, termin: 17.03.2025)")))
        << WindowPart<QLabel>(&dialog, "lblInfo")->text().toStdString();
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().endsWith(QStringLiteral("grzywnę (art. 886 KPC).")));

    const struct {
        TDeductionLetterKind Kind;
        bool EndFields, ChangeField;
        const char* InfoStart;
    } kinds[] = {{dlkReply, false, false, "Odpowiedź składa się"},
                 {dlkEnd, true, false, "Przy ustaniu zatrudnienia"},
                 {dlkChange, false, true, "O każdej zmianie okoliczności"}};
    for (const auto& k : kinds) {
        // The kind's number is used as the row of the box, so the order of the rows has to match
        // the order of the enumeration; the check of Options().Kind below would catch a mismatch.
        WindowPart<TFilterComboBox>(&dialog, "Rodzaj pisma:")->setCurrentIndex(int(k.Kind));
        EXPECT_EQ(WindowPart<TDateEdit>(&dialog, "Dzień ustania / zakończenia:")->isEnabled(), k.EndFields) << int(k.Kind);
        EXPECT_EQ(WindowPart<QLineEdit>(&dialog, "Nowy pracodawca (nazwa i adres; puste - nieznany)")->isEnabled(), k.EndFields) << int(k.Kind);
        EXPECT_EQ(WindowPart<QPlainTextEdit>(&dialog, "Opis zmiany (puste - zbieg egzekucji według zajęć osoby)")->isEnabled(), k.ChangeField) << int(k.Kind);
        // The expected texts hold Polish letters, so they are read as UTF-8 and not as Latin-1.
        EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().startsWith(QString::fromUtf8(k.InfoStart))) << int(k.Kind);
        EXPECT_EQ(dialog.Options().Kind, k.Kind);
    }

    // An emptied day dates the letter today; texts are read trimmed.
    SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Dzień pisma:"), 0);
    WindowPart<QLineEdit>(&dialog, "Miejscowość:")->setText(QStringLiteral("  Kraków  "));
    EXPECT_EQ(dialog.Options().Date, Date());
    EXPECT_EQ(dialog.Options().Place, QStringLiteral("Kraków"));

    // Without a served day the reply asks for it.
    TDeductionTitle unserved = served;
    unserved.ServedDate = 0;
    // A date of 0 passed to the window means today, as the next check shows.
    TfrmDeductionLetter second(nullptr, &Repo, CompanyRecord, unserved, 0);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&second, "Dzień pisma:")), Date());
    EXPECT_TRUE(WindowPart<QLabel>(&second, "lblInfo")->text().contains(QStringLiteral(" - wpisz dzień doręczenia zajęcia w tytule potrącenia.")));

    // The repository is required: the constructor throws, so no half-made dialog is left.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmDeductionLetter(nullptr, nullptr, CompanyRecord, served, 0); }),
              QStringLiteral("Okno pisma do komornika wymaga repozytorium kadr i płac."));
}

// Preview returns whether the letter was made. On failure the exception does not reach the caller;
// its message becomes the error text of the status line.
TEST_F(DeductionLetterFormTest, ThePreviewGetsTheLetterOrTheStatusTheReason)
{
    const TDeductionTitle title = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 10)));
    TfrmDeductionLetter dialog(nullptr, &Repo, CompanyRecord, title, EncodeDate(2025, 3, 20));
    QList<TPrintDocument> shown;
    // The preview is replaced by a function that keeps the document, so the test can read the
    // letter without a print window. It refers to local variables and must not outlive them.
    dialog.PreviewProc() = [&](const TPrintDocument& ADocument) {
        EXPECT_EQ(dialog.StatusText(), QString()); // set after the preview returns
        shown << ADocument;
    };
    EXPECT_TRUE(dialog.Preview());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().Title, QStringLiteral("Odpowiedź na zajęcie wynagrodzenia za pracę"));
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Pismo: ") + DeductionLetterKindText(dlkReply) + u'.');
    EXPECT_FALSE(dialog.StatusIsError());

    TDeductionTitle gone = title;
    // Without an Id the copy is used as it stands, so the unknown person is kept until the letter
    // looks for it.
    gone.Id = 0;
    gone.PersonId = 9999;
    TfrmDeductionLetter failing(nullptr, &Repo, CompanyRecord, gone, EncodeDate(2025, 3, 20));
    failing.PreviewProc() = [&](const TPrintDocument& ADocument) { shown << ADocument; };
    EXPECT_FALSE(failing.Preview());
    // The count has not grown: when the letter cannot be made, the preview function is not called
    // at all.
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(failing.StatusText(), QStringLiteral("Nie znaleziono osoby tytułu potrącenia."));
    EXPECT_TRUE(failing.StatusIsError());
}

// Drives the whole dialog by the keyboard: kind, end day, new employer, preview, close. Each step
// of the script waits for its condition before it sends any keys.
TEST_F(DeductionLetterFormTest, AnEndNoticeIsPreparedByKeysAlone)
{
    AddContract(Anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-11-01")});
    const TDeductionTitle title = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 10)));
    TfrmDeductionLetter dialog(nullptr, &Repo, CompanyRecord, title, EncodeDate(2025, 4, 2));
    QList<TPrintDocument> shown;
    dialog.PreviewProc() = [&](const TPrintDocument& ADocument) { shown << ADocument; };
    TKeyScript script;
    QString status;
    script.Then("the letter dialog", [] { return Modal<TfrmDeductionLetter>() != nullptr; }, [&] {
        TfrmDeductionLetter* d = Modal<TfrmDeductionLetter>();
        AltFor(d, QStringLiteral("Rodzaj pisma:"));
        // One row down from the reply is the end notice. This has to come first, as the end day
        // and the employer fields are disabled for the other kinds and could not take the typed
        // text.
        PressKey(Qt::Key_Down);
        AltFor(d, QStringLiteral("Dzień ustania / zakończenia:"));
        TypeText(QStringLiteral("31.03.2025"));
        AltFor(d, QStringLiteral("Nowy pracodawca (nazwa i adres; puste - nieznany):"));
        TypeText(QStringLiteral("Firma Beta, ul. Polna 2, Lublin"));
        AltFor(d, QStringLiteral("Podgląd wydruku"));
    });
    // The status is read in this step, after the preview returned and before the dialog closes.
    script.Then("the preview", [&] { return shown.size() == 1; }, [&] {
        status = dialog.StatusText();
        AltFor(&dialog, QStringLiteral("Zamknij"));
    });
    script.Then("the dialog closed", [&] { return !dialog.isVisible(); }, [] {});
    // The opening is queued so that it happens once Run processes events, with the script already
    // waiting for the dialog.
    QTimer::singleShot(0, &dialog, [&] { dialog.open(); });
    // Run returns the name of the step it could not get past, or an empty text when all the steps
    // were done.
    const QString stuck = script.Run(10000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(status, QStringLiteral("Pismo: ") + DeductionLetterKindText(dlkEnd) + u'.');
    const TPrintDocument& letter = shown.first();
    EXPECT_EQ(letter.Title, QStringLiteral("Zawiadomienie o ustaniu zatrudnienia dłużnika"));
    const QString note = letter.Sections.last().Notes;
    // The contract is open-ended and proposes no day, so this date can only be the one typed in,
    // written in the letter's own format.
    EXPECT_TRUE(note.startsWith(QStringLiteral("Uprzejmie informuję, że z dniem 2025.03.31 ustało zatrudnienie dłużnika."))) << note.toStdString();
    EXPECT_TRUE(note.contains(QStringLiteral(" Nowym pracodawcą dłużnika jest: Firma Beta, ul. Polna 2, Lublin. Przesłano mu")));
}

// Checks the way from the list of deductions to the letter: the chosen title and the window's date
// have to reach the dialog.
TEST_F(DeductionLetterFormTest, TheDeductionsWindowOpensTheLetterOfTheChosenSeizure)
{
    const TDeductionTitle title = Saved(Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 10)));
    TPayrollAccess access;
    access.UserName = QStringLiteral("płace");
    access.Payrolls = {upView, upAdd, upEdit, upDelete};
    TfrmDeductions window(nullptr, &Repo, CompanyRecord, access, EncodeDate(2025, 3, 20));
    ASSERT_TRUE(window.SelectTitle(title.Id));
    QString subtitle, day;
    // Queued before OpenLetter is called, because that call does not return until the modal dialog
    // is closed. The lambda runs inside the dialog's event loop, reads what it needs and closes
    // it.
    QTimer::singleShot(0, &window, [&] {
        EXPECT_TRUE(QTest::qWaitFor([] { return qobject_cast<TfrmDeductionLetter*>(QApplication::activeModalWidget()) != nullptr; }, 5000));
        // A failed EXPECT does not stop the lambda, so the pointer is checked again. If no dialog
        // came, subtitle and day stay empty and the checks below fail.
        if (auto* d = qobject_cast<TfrmDeductionLetter*>(QApplication::activeModalWidget())) {
            subtitle = d->SubtitleText();
            day = WindowPart<TDateEdit>(d, "Dzień pisma:")->text();
            d->reject();
        }
    });
    // True means that the letter window was opened; that the user left it by cancelling does not
    // matter.
    EXPECT_TRUE(window.OpenLetter());
    EXPECT_EQ(subtitle, (title.PersonName + QStringLiteral(" - ") + title.DisplayText()).trimmed());
    EXPECT_EQ(day, QStringLiteral("20.03.2025"));
}

namespace {

// Builds a filled letter dialog for the catalog of application windows, from a fixture made by
// hand and not by the test framework.
TAppWindowSample DlLetterSample()
{
    // The dialog keeps a pointer to the repository in this fixture, so the fixture is shared and
    // handed over with the window, to live as long as the sample does.
    auto context = std::make_shared<DeductionLetterFormTest>();
    const TDeductionTitle t = context->Saved(context->Seizure(TDeductionKind::dkEnforcement, TDeductionScope::dsWages, EncodeDate(2025, 3, 10)));
    return AppWindowSample(std::make_unique<TfrmDeductionLetter>(nullptr, &context->Repo, context->CompanyRecord, t, EncodeDate(2025, 3, 20)),
                           context);
}

} // namespace

ARDENO_APP_WINDOW(DeductionLetterForm, DlLetterSample);
