// Payroll lists in the books: the person lines and totals, the HR schemes and category accounts and their
// installation, the payroll-list source over the payroll store, and an approved March list posted by
// "Zaksięguj okres" into journal PL.

#include "KrPayrollBooksSupport.h"
#include "KrContractBillRows.h"

#include "db/uDbMigrations.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/links/uKrHrSchemes.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkCit.h"
#include "ledger/links/uKrLinkLaborCosts.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkSources.h"
#include "ledger/links/uKrPayerSources.h"
#include "ledger/links/uKrPayrollSource.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "ledger/windows/uKrPostingForm.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// A missing name gives -999 instead of zero, so a value that was not written cannot pass for one
// that is zero.
Currency ValueOf(const TKrNamedValues& AValues, const char* AName)
{
    const int i = TKrNamedValueArrayHelper::IndexOf(AValues, QString::fromLatin1(AName));
    return i < 0 ? Currency::FromInt(-999) : AValues[i].Value;
}

// The fallback starts with a bracket, which lets a test ask merely whether an attribute is there,
// as is done for TERMIN_WYPLATY.
QString AttributeOf(const TKrSourceDocument& ADocument, const char* AName)
{
    const int i = TKrNamedTextArrayHelper::IndexOf(ADocument.Attributes, QString::fromLatin1(AName));
    return i < 0 ? QStringLiteral("(brak)") : ADocument.Attributes[i].Text;
}

// Covers the amounts by person turned into lines and document totals, then the small date helpers
// that the HR sources share.
TEST(KrHrSchemesTest, PersonLinesAndTotals)
{
    TKrSourceDocument empty;
    AddHrPersonLines(empty, {}, QStringLiteral("WYNAGRODZENIE"));
    EXPECT_TRUE(empty.Lines.isEmpty());
    // All 19 totals are written even without a person, each as zero, so a scheme can refer to any
    // of them on an empty document.
    EXPECT_EQ(empty.Values.size(), 19);
    for (const TKrNamedValue& v : empty.Values)
        EXPECT_TRUE(v.Value.IsZero()) << v.Name.toStdString();
    EXPECT_EQ(empty.Values.last().Name, QStringLiteral("KOSZT_PLATNIKA"));

    TKrHrPersonAmounts anna;
    anna.PersonId = 7;
    anna.PersonName = QStringLiteral("Nowak Anna");
    anna.Wages = Zl("4000");
    anna.Benefits = Zl("1000");
    anna.TripRefund = Zl("120.50");
    anna.PayerZus = Zl("700");
    anna.LaborFund = Zl("98");
    anna.PpkEmployer = Zl("75");
    // PersonId stays unset here, and one deduction is negative, to show that a line depends on the
    // amount being other than zero and not on its being positive.
    TKrHrPersonAmounts noId;
    noId.PersonName = QStringLiteral("Bez karty");
    noId.Wages = Zl("100");
    noId.DeductionsEmployer = Zl("10");
    noId.DeductionsOther = Zl("-3");
    TKrSourceDocument d;
    // The 1 put in beforehand tells overwriting from adding: a sum would give 5 101 instead of 5
    // 100.
    TKrNamedValueArrayHelper::Add(d.Values, {QStringLiteral("BRUTTO"), Zl("1")});
    AddHrPersonLines(d, {anna, noId}, QStringLiteral("WYNAGRODZENIE"));
    QStringList categories;
    for (const TKrSourceLine& l : d.Lines)
        categories << l.Category;
    // Anna gives the first four lines and the person without an Id the last three. Zero amounts
    // open no line, and neither do Anna's payer ZUS of 700 and labour fund of 98, which show up in
    // the totals.
    EXPECT_EQ(categories, (QStringList{QStringLiteral("WYNAGRODZENIE"), QStringLiteral("ZASILKI"), QStringLiteral("PPK_PRACODAWCA"),
                                       QStringLiteral("ZWROT_PODROZY"), QStringLiteral("WYNAGRODZENIE"), QStringLiteral("POTRACENIA_PRACODAWCA"),
                                       QStringLiteral("POTRACENIA_INNE")}));
    const TKrSourceLine& person = d.Lines.first();
    EXPECT_EQ(person.Values.size(), 17);
    // KWOTA is the line's own amount, here the wages alone, while BRUTTO is the person's whole
    // gross: 4 000 + 1 000 = 5 000.
    EXPECT_EQ(ValueOf(person.Values, "KWOTA"), Zl("4000"));
    EXPECT_EQ(ValueOf(person.Values, "BRUTTO"), Zl("5000"));
    EXPECT_EQ(person.Refs.size(), 1);
    EXPECT_TRUE(d.Lines[4].Refs.isEmpty()) << "no card, no PRACOWNIK";
    EXPECT_EQ(ValueOf(d.Values, "BRUTTO"), Zl("5100")) << "a value already there is overwritten";
    // The negative deduction counts with its sign: 10 - 3 = 7.
    EXPECT_EQ(ValueOf(d.Values, "POTRACENIA"), Zl("7"));
    // The benefits of 1 000 and the trip refund of 120.50 stay out of the payer's cost.
    EXPECT_EQ(ValueOf(d.Values, "KOSZT_PLATNIKA"), Zl("4973")) << "wages 4 100, ZUS 700, FP 98, PPK 75";
    // Date 0 stands for no date and gives an empty text; a time of day is cut off.
    EXPECT_EQ(HrDateText(0), QString());
    EXPECT_EQ(HrDateText(EncodeDate(2025, 3, 31) + 0.5), QStringLiteral("2025-03-31"));
    EXPECT_EQ(HrMonthKey(2025, 3), QStringLiteral("2025-03"));
    // A date of 0 is outside any range, even one that starts at 0. In the next check the time of
    // day does not push the last day out of its range.
    EXPECT_FALSE(InDateRange(0, 0, EncodeDate(2025, 1, 1)));
    EXPECT_TRUE(InDateRange(EncodeDate(2025, 3, 31) + 0.9, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)));
    EXPECT_EQ(MonthEndDay(2024, 2), EncodeDate(2024, 2, 29));
    // The deadline is the 20th of the following month, moved on to the next working day. 20 May
    // 2025 is a Tuesday and stays; 20 September moves by two days to Monday the 22nd.
    EXPECT_EQ(PitDeadline(2025, 4), EncodeDate(2025, 5, 20));
    EXPECT_EQ(PitDeadline(2025, 8), EncodeDate(2025, 9, 22)) << "the 20th a Saturday";
    EXPECT_EQ(PitDeadline(2025, 3), EncodeDate(2025, 4, 22)) << "Easter Sunday and Monday, as the bills window says";
}

// The item is made inconsistent on purpose: the benefit of 900 exceeds the gross of 800, and the
// deduction total of 150 exceeds the listed 100 + 40. The split must still add up.
TEST(KrHrSchemesTest, PersonAmountsOfAnItem)
{
    TPayrollItem item;
    item.PersonId = 3;
    item.PersonName = QStringLiteral("Lis Jan");
    item.Gross = Zl("800");
    TPayComponent benefit;
    benefit.Kind = TPayComponentKind::pckBenefit;
    benefit.Amount = Zl("900");
    TPayComponent trip;
    trip.Kind = TPayComponentKind::pckTripRefund;
    trip.Amount = Zl("55.555");
    item.Components = {benefit, trip};
    TItemDeduction alimony;
    alimony.Kind = TDeductionKind::dkAlimony;
    alimony.Amount = Zl("100");
    TItemDeduction advance;
    advance.Kind = TDeductionKind::dkAdvance;
    advance.Amount = Zl("40");
    item.Deductions = {alimony, advance};
    item.DeductionTotal = Zl("150");
    item.Net = Zl("321");
    const TKrHrPersonAmounts a = TKrPayrollSource::PersonAmounts(item);
    // The benefit is capped at the gross, so the wages, which are the rest, come to 800 - 800 = 0
    // and not to -100.
    EXPECT_EQ(a.Benefits, Zl("800")) << "at most the gross";
    EXPECT_TRUE(a.Wages.IsZero());
    EXPECT_EQ(a.DeductionsEmployer, Zl("40"));
    // Counted from the total and not from the list: 150 - 40 = 110, which takes in the 10 that no
    // deduction explains.
    EXPECT_EQ(a.DeductionsOther, Zl("110")) << "the alimony and the rest of the deduction total";
    // 55.555 comes out rounded to two places.
    EXPECT_EQ(a.TripRefund, Zl("55.56"));
    EXPECT_EQ(a.Net, Zl("321"));
}

// Accounts depend on the type of unit, while the number of templates and of category accounts does
// not. Templates, lines and accounts are checked by position, so reordering them breaks this test
// even when their content is unchanged.
TEST(KrHrSchemesTest, TemplatesAndCategoryAccounts)
{
    const struct {
        TKrUnitType Unit;
        const char* Ppk;
        const char* Owner;
        const char* Trips;
    } units[] = {{kutMicro, "240", "240", "406"}, {kutNonProfit, "240", "240", "409"}, {kutSmall, "226", "249", "406"}, {kutOther, "226", "249", "406"}};
    for (const auto& u : units) {
        EXPECT_EQ(TKrHrSchemes::PpkAccount(u.Unit), QString::fromLatin1(u.Ppk));
        EXPECT_EQ(TKrHrSchemes::OwnerTripAccount(u.Unit), QString::fromLatin1(u.Owner));
        const TKrSchemes t = TKrHrSchemes::Templates(u.Unit);
        ASSERT_EQ(t.size(), 8);
        EXPECT_EQ(t[0].Name, QString::fromUtf8("Lista płac"));
        EXPECT_EQ(t[0].Lines.size(), 15);
        EXPECT_EQ(t[0].Lines[6].AccountPattern, QString::fromLatin1(u.Ppk));
        EXPECT_EQ(t[7].Lines[1].AccountPattern, QString::fromLatin1(u.Owner));
        EXPECT_EQ(t[5].Condition, QStringLiteral("RODZAJ=MM,KPL,DKP"));
        EXPECT_EQ(t[0].Lines[10].Condition, QStringLiteral("KATEGORIA=POTRACENIA_PRACODAWCA,POTRACENIA_INNE"));
        const TKrCategoryAccounts c = TKrHrSchemes::CategoryAccounts(u.Unit);
        ASSERT_EQ(c.size(), 20);
        EXPECT_EQ(c[9].Code, QStringLiteral("PODROZE"));
        EXPECT_EQ(c[9].AccountNumber, QString::fromLatin1(u.Trips));
        // A non-profit unit uses 409 here as well as for trips; the other three have 408 here and
        // 406 for trips.
        EXPECT_EQ(c[10].AccountNumber, u.Unit == kutNonProfit ? QStringLiteral("409") : QStringLiteral("408"));
    }
    // Without a repository both installers must raise an error with a readable message instead of
    // returning a count.
    EXPECT_EQ(MessageOf([] { TKrHrSchemes::InstallSchemes(nullptr, 1, QString()); }), QString::fromUtf8("Kopiowanie schematów wymaga repozytorium schematów."));
    EXPECT_EQ(MessageOf([] { TKrHrSchemes::InstallCategoryAccounts(nullptr, 1, QString()); }),
              QString::fromUtf8("Kopiowanie kont kategorii wymaga repozytorium schematów."));
    // The list of providers is shared by the whole process. Between registering and unregistering
    // there are just EXPECT checks, which do not leave the test, so the clean-up below is reached.
    TKrHrSchemes::RegisterTemplates();
    QStringList names;
    for (const auto& p : TKrStandardSchemes::Providers())
        names << p.Name;
    EXPECT_TRUE(names.contains(QStringLiteral("VerbilZrodlaPelvan")));
    TKrHrSchemes::UnregisterTemplates();
}

// The payroll store of the company with its books: an employee of 5 000,00 a month from January 2025.
class KrPayrollSourceTest : public TKrPayrollBooksTest {
protected:
    // Runs after the base constructors, so the store and the company already exist. The contract
    // is what lets AddEmployees put a person on the lists.
    KrPayrollSourceTest()
    {
        TEmploymentContract c = NewEmploymentContract(Company, AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")), EncodeDate(2025, 1, 2));
        c.Number = QStringLiteral("UP/1/2025");
        c.Position = QString::fromUtf8("Księgowa");
        c.MonthlySalary = Currency::FromInt(5000);
        Repo.SaveContract(c, QStringLiteral("anna"));
    }

    // Makes a list for a month of 2025 in the order the store needs: saving gives the Id, the
    // employees are added to that Id, and approval comes last. The closing FindPayroll reads the
    // list again, so the caller gets its stored state.
    TPayroll List(int AMonth, TDateTime APaid, bool AApprove)
    {
        TPayroll p = Repo.NewPayroll(Company, 2025, AMonth);
        p.PaymentDate = APaid;
        // With no description of its own the list is described by the source, which is the text
        // the test below expects: "Lista płac ... za marzec 2025".
        p.Description.clear();
        Repo.SavePayroll(p, QStringLiteral("anna"));
        Repo.AddEmployees(p.Id, QStringLiteral("anna"));
        if (AApprove)
            Repo.ApprovePayroll(p.Id, QStringLiteral("anna"));
        Repo.FindPayroll(p.Id, p);
        return p;
    }

    std::unique_ptr<TfrmKrPosting> MarchPostingForm(qint32 AYearId) { return PostingForm(AYearId, 3); }
};

// A March list paid on 8 April tells the two posting-date rules apart: by payment date it belongs
// to April, by month end to March.
TEST_F(KrPayrollSourceTest, ApprovedListsByTheirPostingDate)
{
    EXPECT_EQ(MessageOf([] { TKrPayrollSource(nullptr, kpdMonthEnd); }), QString::fromUtf8("Źródło list płac wymaga repozytorium kadr."));
    const TPayroll march = List(3, EncodeDate(2025, 4, 8), true);
    List(4, EncodeDate(2025, 4, 30), false); // a draft, never offered
    TKrPayrollSource byPayment(&Repo, kpdPaymentDate);
    EXPECT_EQ(byPayment.Caption(), QString::fromUtf8("Lista płac"));
    const TKrSourceDocuments april = byPayment.GetDocuments(Company, EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30));
    ASSERT_EQ(april.size(), 1);
    const TKrSourceDocument& d = april.first();
    EXPECT_EQ(d.Id, march.Id);
    EXPECT_EQ(d.DocumentKind, QStringLiteral("LP"));
    // The chosen rule moves the posting date alone; the issue and operation dates stay at the end
    // of the list's month.
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 4, 8));
    EXPECT_EQ(d.IssueDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.OperationDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.Description, QString::fromUtf8("Lista płac %1 za marzec 2025").arg(march.Number));
    EXPECT_EQ(AttributeOf(d, "RODZAJ"), QStringLiteral("LISTA_PLAC"));
    EXPECT_EQ(AttributeOf(d, "MIESIAC"), QStringLiteral("2025-03"));
    EXPECT_EQ(AttributeOf(d, "DATA_WYPLATY"), QStringLiteral("2025-04-08"));
    EXPECT_FALSE(AttributeOf(d, "TERMIN_WYPLATY").startsWith(u'('));
    EXPECT_TRUE(d.Hash.isEmpty());
    ASSERT_EQ(d.Lines.size(), 1);
    EXPECT_EQ(ValueOf(d.Values, "BRUTTO"), Currency::FromInt(5000));
    // 685.50 is 13.71% of 5 000.00, and 388.31 is 9% of the remaining 4 314.50, which is 388.305
    // before rounding.
    EXPECT_EQ(ValueOf(d.Values, "ZUS_UBEZPIECZONY"), Zl("685.50"));
    EXPECT_EQ(ValueOf(d.Values, "ZDROWOTNA"), Zl("388.31"));

    // The same list read under the other rule: absent from April, present in March.
    TKrPayrollSource byMonthEnd(&Repo, kpdMonthEnd);
    EXPECT_TRUE(byMonthEnd.GetDocuments(Company, EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30)).isEmpty()) << "the payment day is never used";
    EXPECT_EQ(byMonthEnd.GetDocuments(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).size(), 1);

    // With the store in the program data the full registry holds the source right after the cash one.
    const std::unique_ptr<TKrSourceRegistry> registry = TKrLinkSources::BuildRegistry(Context->Data(), TKrCompanySourceSettings());
    QList<TKrSourceKind> kinds;
    for (const auto& s : registry->Sources())
        kinds << s->Kind();
    const qsizetype cash = kinds.indexOf(kskCash);
    // Both bounds are asserted before the index is used, so a registry without the cash source
    // ends the test instead of reading outside the list.
    ASSERT_GE(cash, 0);
    ASSERT_LT(cash + 1, kinds.size());
    EXPECT_EQ(kinds[cash + 1], kskPayroll);
    // Works on a copy of the program data, so the fixture's context keeps its payroll store.
    // Contracts is left set, which is why the bills remain while three other sources go.
    TKrProgramData without = Context->Data();
    without.Payroll = nullptr;
    const std::unique_ptr<TKrSourceRegistry> plainRegistry = TKrLinkSources::BuildRegistry(without, TKrCompanySourceSettings());
    QList<TKrSourceKind> plain;
    for (const auto& s : plainRegistry->Sources())
        plain << s->Kind();
    EXPECT_FALSE(plain.contains(kskPayroll));
    EXPECT_EQ(plain.size(), kinds.size() - 3) << "no payroll, ZUS or PIT source; the bills stay over the register";
}

// Follows one list from set-up to turnovers. TKrBooksSetup::Execute comes first, as it gives the
// financial year, the schemes and the category accounts that the plan relies on.
TEST_F(KrPayrollSourceTest, AnApprovedMarchListIsPostedIntoThePayrollJournal)
{
    const TKrBooksSetupResult setup = TKrBooksSetup::Execute(Context.get(), TKrBooksSetup::DefaultOptions(Company, EncodeDate(2025, 1, 1)), BooksUser.Login);
    const TKrSchemes schemes = Context->Schemes().GetSchemes(Company);
    EXPECT_EQ(TKrSchemeArrayHelper::OfSource(schemes, kskPayroll, false).size(), 1);
    EXPECT_EQ(TKrSchemeArrayHelper::OfSource(schemes, kskStock, false).size(), 2) << "both stock templates for a company without any";
    // Counted before the second installation, so that the stored rows can be compared as well as
    // the returned 0.
    const int categories = static_cast<int>(Context->Schemes().GetCategoryAccounts(Company).size());
    EXPECT_EQ(TKrHrSchemes::InstallSchemes(&Context->Schemes(), Company, BooksUser.Login), 0) << "a second set-up adds none";
    EXPECT_EQ(TKrHrSchemes::InstallCategoryAccounts(&Context->Schemes(), Company, BooksUser.Login), 0);
    EXPECT_EQ(static_cast<int>(Context->Schemes().GetCategoryAccounts(Company).size()), categories);

    List(3, EncodeDate(2025, 4, 8), true);
    const std::unique_ptr<TfrmKrPosting> form = MarchPostingForm(setup.Year.Id);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    // Without this flag the loop would pass silently on a plan that holds no payroll list at all.
    bool sawList = false;
    for (const TKrPlanItem& item : form->Plan().Items)
        if (item.Source.Kind == kskPayroll) {
            sawList = true;
            EXPECT_EQ(item.Posting.SchemeName, QString::fromUtf8("Lista płac")) << item.Posting.FirstError().toStdString();
        }
    ASSERT_TRUE(sawList);
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();
    const TKrTurnovers t = Context->Journals().GetTurnovers(Company, setup.Year.Id, 3, 3, false);
    // The gross goes to the debit of 404 and the credit of 230. The contributions withheld from
    // the employee, 685.50 + 388.31 = 1 073.81, then move from 230 to 225.
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("404")).PeriodDebit, Currency::FromInt(5000));
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("230")).PeriodCredit, Currency::FromInt(5000));
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("230")).PeriodDebit, Zl("1073.81")) << "social 685,50 and health 388,31";
    EXPECT_EQ(KrTurnoverOf(t, QStringLiteral("225")).PeriodCredit, Zl("1073.81"))
        << "the list's 1 073,81; the DRA's payer side 1 024,00 is April's, the month the list is paid in";
    int inPayrollJournal = 0;
    // The condition is a bool added to an int, so the loop counts the payroll items that went to
    // journal PL.
    for (const TKrPlanItem& item : form->Plan().Items)
        inPayrollJournal += item.Source.Kind == kskPayroll && item.Posting.Document.JournalCode == QStringLiteral("PL");
    EXPECT_EQ(inPayrollJournal, 1);

    // April has no list of its own, so the 1 024 on 225 comes from the DRA. It is the payer's
    // side, 20.48% of 5 000.
    const std::unique_ptr<TfrmKrPosting> april = PostingForm(setup.Year.Id, 4);
    ASSERT_TRUE(april && april->PreparePlan()) << april->StatusText().toStdString();
    ASSERT_TRUE(april->ExecutePlan()) << april->StatusText().toStdString();
    EXPECT_EQ(KrTurnoverOf(Context->Journals().GetTurnovers(Company, setup.Year.Id, 4, 4, false), QStringLiteral("225")).PeriodCredit,
              Zl("1024"))
        << "the DRA of April holds the list paid on 8 April";
}

// Two approved March bills of a contractor, no payroll list: "Zaksięguj okres" posts the bills, the DRA and
// the PIT advances with the default schemes, and the CIT labour costs read the same month.
TEST_F(KrPayrollSourceTest, MarchBillsTheirDraAndPitArePostedAndReachTheLabourCosts)
{
    const TKrBooksSetupResult setup = TKrBooksSetup::Execute(Context.get(), TKrBooksSetup::DefaultOptions(Company, EncodeDate(2025, 1, 1)), BooksUser.Login);
    const qint32 person = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 contract = KrAddMandateContract(Db.Connection(), Company, person);
    const qint32 first = KrAddMarchBill(Db.Connection(), Company, contract, person, "R/1/2025");
    const qint32 second = KrAddMarchBill(Db.Connection(), Company, contract, person, "R/2/2025");

    const std::unique_ptr<TfrmKrPosting> form = MarchPostingForm(setup.Year.Id);
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    QList<TKrSourceKind> kinds;
    for (const TKrPlanItem& item : form->Plan().Items) {
        kinds << item.Source.Kind;
        EXPECT_FALSE(item.Posting.SchemeName.isEmpty()) << item.Source.Number.toStdString() << item.Posting.FirstError().toStdString();
    }
    EXPECT_EQ(kinds.count(kskContractBill), 2);
    EXPECT_EQ(kinds.count(kskZus), 1);
    EXPECT_EQ(kinds.count(kskPit4), 1);
    EXPECT_FALSE(kinds.contains(kskPayroll)) << "no list in March";
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    const TKrTurnovers t = Context->Journals().GetTurnovers(Company, setup.Year.Id, 3, 3, false);
    // 404 holds the two bills, 405 the payer's contributions and 223 the PIT advances. The credit
    // of 225 joins both sides: 1 024 from the payer and 962.34 withheld from the contractor.
    const struct {
        const char* Account;
        const char* Debit;
        const char* Credit;
    } expected[] = {
        {"404", "5000", "0"}, {"405", "1024", "0"}, {"223", "0", "426"}, {"225", "0", "1986.34"},
    };
    for (const auto& e : expected) {
        const TKrTurnover& a = KrTurnoverOf(t, QString::fromLatin1(e.Account));
        EXPECT_EQ(a.PeriodDebit, Zl(e.Debit)) << e.Account;
        EXPECT_EQ(a.PeriodCredit, Zl(e.Credit)) << e.Account;
    }
    // The difference is compared because the gross and what is withheld meet on this account: 5
    // 000 - 426 - 962.34 = 3 611.66.
    const TKrTurnover& due = KrTurnoverOf(t, QStringLiteral("231"));
    EXPECT_EQ(due.PeriodCredit - due.PeriodDebit, Zl("3611.66")) << "the net to pay of both bills";

    const TKrCitProviderSources cit = TKrLinkCit::Sources(Context.get());
    ASSERT_TRUE(cit.Payroll);
    EXPECT_FALSE(cit.Payroll->GetPayrollItems(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)).isEmpty());
    TKrLaborCostSource labour(KrPayrollLaborCostReads(&Repo, &Db.Connection()));
    // Each cost becomes one text, so kind, source, amount and order are compared at once. A kind
    // that is not expected turns into "other" and shows up in the failure.
    QStringList costs;
    for (const TKrLaborCost& c : labour.GetLaborCosts(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31)))
        if (c.Year == 2025 && c.Month == 3)
            costs << QStringLiteral("%1 %2 %3")
                         .arg(c.Kind == klcContractWages ? "bill" : c.Kind == klcPayerContributions ? "zus" : "other")
                         .arg(c.SourceId)
                         .arg(c.Amount.ToShortString());
    // The contributions have no document Id of their own here: 202503 is the year times 100 plus
    // the month.
    EXPECT_EQ(costs, (QStringList{QStringLiteral("bill %1 2500").arg(first), QStringLiteral("bill %1 2500").arg(second),
                                  QStringLiteral("zus 202503 1024")}));

    // Without the payroll store the CIT side gets no payroll source, which is allowed, whereas
    // building the labour cost reads without a repository is an error.
    TKrProgramData without = Context->Data();
    without.Payroll = nullptr;
    TKrBooksContext plain(without);
    EXPECT_FALSE(TKrLinkCit::Sources(&plain).Payroll);
    EXPECT_EQ(MessageOf([] { KrPayrollLaborCostReads(nullptr, nullptr); }), QStringLiteral("Koszty pracy wymagają repozytorium kadr."));
}

// What the company already has stays: its own trip scheme keeps both trip templates out, a lower-case
// "zasilki" of its own keeps the template's ZASILKI out.
// The ZUS documents and the labour costs of a range read together are the months' own one by one: lists, a
// draft, bills, months with nothing, a range over the turn of the year that starts and ends mid-month.
TEST_F(KrPayrollSourceTest, ZusDocumentsAndLabourCostsOfARangeEqualTheMonthsOneByOne)
{
    const qint32 person = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const qint32 contract = KrAddMandateContract(Db.Connection(), Company, person);
    KrAddMarchBill(Db.Connection(), Company, contract, person, "R/1/2025");
    List(1, EncodeDate(2025, 1, 31), true);
    List(2, EncodeDate(2025, 2, 28), false);
    List(4, EncodeDate(2025, 5, 10), true);

    // Flattens a document with its attributes, values and lines into one text, so that a
    // difference in any of them fails the comparison and can be read in the message.
    const auto text = [](const TKrSourceDocument& d) {
        QStringList t{d.Number, QString::number(d.Id), QString::number(d.IssueDate), QString::number(d.PostingDate), d.Description};
        for (const TKrNamedText& a : d.Attributes)
            t << a.Name + u'=' + a.Text;
        for (const TKrNamedValue& v : d.Values)
            t << v.Name + u'=' + v.Value.ToPlainString();
        for (const TKrSourceLine& l : d.Lines) {
            t << l.Category + u' ' + l.Description;
            for (const TKrNamedValue& v : l.Values)
                t << v.Name + u'=' + v.Value.ToPlainString();
        }
        return t.join(u'|');
    };
    TKrZusSource zus(&Repo);
    QStringList oneByOne;
    // Kept in order of time, because the results are compared as lists and not as sets. The months
    // at both ends hold nothing.
    const int months[][2] = {{2024, 12}, {2025, 1}, {2025, 2}, {2025, 3}, {2025, 4}, {2025, 5}, {2025, 6}};
    for (const auto& m : months) {
        TKrSourceDocument d;
        if (zus.MonthDocument(Company, m[0], m[1], d))
            oneByOne << text(d);
    }
    QStringList together;
    for (const TKrSourceDocument& d : zus.GetDocuments(Company, EncodeDate(2024, 11, 15), EncodeDate(2025, 7, 20)))
        together << text(d);
    // Asserted before the comparison, as two empty lists would be equal and prove nothing.
    ASSERT_EQ(oneByOne.size(), 3) << "January, March and April";
    EXPECT_EQ(together, oneByOne);
    // A ZUS document counts by the end of its month: a range that stops on 30 March misses the
    // document of 31 March, and February has just a draft.
    EXPECT_EQ(zus.GetDocuments(Company, EncodeDate(2025, 2, 1), EncodeDate(2025, 3, 30)).size(), 0) << "March ends after the range";

    TKrLaborCostSource labour(KrPayrollLaborCostReads(&Repo, &Db.Connection()));
    // Keeps the payer's contributions alone, with number, amount and due date; the wages of bills
    // and lists are left out.
    const auto payerCosts = [&](TDateTime AFrom, TDateTime ATo) {
        QStringList t;
        for (const TKrLaborCost& c : labour.GetLaborCosts(Company, AFrom, ATo))
            if (c.Kind == klcPayerContributions)
                t << c.Number + u' ' + c.Amount.ToPlainString() + u' ' + QString::number(c.DueDate);
        return t;
    };
    QStringList monthByMonth;
    // Each range is a single day, the first of the month, and still brings the month's whole cost.
    // Labour costs thus go by the months a range touches, unlike the ZUS documents above. Months
    // without costs add nothing to the list.
    for (const auto& m : months)
        monthByMonth << payerCosts(EncodeDate(m[0], m[1], 1), EncodeDate(m[0], m[1], 1));
    ASSERT_EQ(monthByMonth.size(), 3) << "January, March and April";
    EXPECT_EQ(payerCosts(EncodeDate(2024, 11, 15), EncodeDate(2025, 7, 20)), monthByMonth);
}

// Runs on a company without the books set-up, so the installers start from the two rows saved here
// and their results show exactly what was held back.
TEST_F(KrPayrollSourceTest, InstallingKeepsWhatTheCompanyHas)
{
    // A trip template under another name: it is recognised by its source, not by its name.
    TKrScheme own = TKrHrSchemes::Templates(kutOther)[6];
    own.Name = QStringLiteral("Moja delegacja");
    own.CompanyId = Company;
    Context->Schemes().SaveScheme(own, BooksUser.Login);
    TKrCategoryAccount benefits;
    InitKrCategoryAccount(benefits, Company, kckPayroll);
    // The leading space and the lower case are deliberate, since the comparison of codes has to
    // ignore both.
    benefits.Code = QStringLiteral(" zasilki");
    benefits.AccountNumber = QStringLiteral("229");
    Context->Schemes().SaveCategoryAccount(benefits, BooksUser.Login);

    // 8 templates less the two for trips give 6. The company's one scheme for the source is enough
    // to keep both out.
    EXPECT_EQ(TKrHrSchemes::InstallSchemes(&Context->Schemes(), Company, BooksUser.Login), 6);
    const TKrSchemes trips = TKrSchemeArrayHelper::OfSource(Context->Schemes().GetSchemes(Company), kskBusinessTrip, false);
    ASSERT_EQ(trips.size(), 1);
    EXPECT_EQ(trips.first().Name, QStringLiteral("Moja delegacja"));
    // 20 category accounts less the one the company has under that code give 19.
    EXPECT_EQ(TKrHrSchemes::InstallCategoryAccounts(&Context->Schemes(), Company, BooksUser.Login), 19);
    // Codes are trimmed and compared without case here too, so a second row spelled "ZASILKI"
    // would be counted and fail the test. The company's account 229 must have survived.
    int zasilki = 0;
    for (const TKrCategoryAccount& a : Context->Schemes().GetCategoryAccounts(Company))
        if (a.Kind == kckPayroll && a.Code.trimmed().compare(QStringLiteral("ZASILKI"), Qt::CaseInsensitive) == 0) {
            ++zasilki;
            EXPECT_EQ(a.AccountNumber, QStringLiteral("229"));
        }
    EXPECT_EQ(zasilki, 1);
}

} // namespace
