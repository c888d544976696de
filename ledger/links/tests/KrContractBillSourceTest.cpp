// Civil-contract bills in the books: the document of a bill, the approved bills of a range from the payroll
// store, oldest payment first, and the payer's ZUS month and withheld PIT advances made of them.

#include "KrContractBillRows.h"

#include "ledger/links/uKrContractBillSource.h"
#include "ledger/links/uKrPayerSources.h"
#include "ledger/links/uKrSourceRegistry.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QList<TKrSourceKind> KindsOf(const TKrSourceRegistry& ARegistry)
{
    QList<TKrSourceKind> kinds;
    for (const IKrDocumentSourcePtr& s : ARegistry.Sources())
        kinds << s->Kind();
    return kinds;
}

Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// A missing attribute reads as (brak), so a failed comparison tells an attribute that was not made
// from one made with an empty text.
QString AttributeOf(const TKrSourceDocument& ADocument, const char* AName)
{
    const int i = TKrNamedTextArrayHelper::IndexOf(ADocument.Attributes, QString::fromLatin1(AName));
    return i < 0 ? QStringLiteral("(brak)") : ADocument.Attributes[i].Text;
}

// The period ends in March but the payment falls in April, so the tests can tell which date a
// field is taken from. Issue and payment carry a time of day (0.25 is six in the morning, 0.5 is
// noon) that the document has to cut off. The kind of contract and the taxation stay at the
// defaults of TContractBill, which DocumentOfABill expects to come out as ZLECENIE and ZALICZKA.
TContractBill MarchBill()
{
    TContractBill b;
    b.Id = 12;
    b.PersonId = 7;
    b.PersonName = QStringLiteral("Lis Jan");
    b.Number = QStringLiteral("R/1/2025");
    b.ContractNumber = QStringLiteral("UZ/1/2025");
    b.IssueDate = EncodeDate(2025, 3, 28) + 0.25;
    b.PaymentDate = EncodeDate(2025, 4, 2) + 0.5;
    b.PeriodTo = EncodeDate(2025, 3, 31);
    b.Gross = Zl("3000");
    b.PensionInsured = Zl("292.80");
    b.DisabilityInsured = Zl("45");
    b.Health = Zl("239.60");
    b.Tax = Zl("256");
    b.PensionPayer = Zl("292.80");
    b.DisabilityPayer = Zl("195");
    b.Accident = Zl("50.10");
    b.LaborFund = Zl("73.50");
    b.Fgsp = Zl("3");
    b.PpkEmployee = Zl("60");
    b.PpkEmployer = Zl("45");
    b.PpkEmployerExtra = Zl("5");
    b.DeductionTotal = Zl("100");
    b.Net = Zl("1906.60");
    return b;
}

// Needs no database: PersonAmounts and DocumentOf are static and work on the bill alone. The first
// half checks the document of MarchBill, the second checks what another contract kind, tax mode or
// missing dates change.
TEST(KrContractBillSourceTest, DocumentOfABill)
{
    EXPECT_EQ(MessageOf([] { TKrContractBillSource(nullptr); }), QString::fromUtf8("Źródło rachunków wymaga repozytorium umów."));

    const TKrHrPersonAmounts a = TKrContractBillSource::PersonAmounts(MarchBill());
    EXPECT_EQ(a.Wages, Zl("3000"));
    // Pension 292.80 and disability 45 of the insured make 337.80; the health contribution of
    // 239.60 is not part of it.
    EXPECT_EQ(a.InsuredZus, Zl("337.80"));
    // The payer's side is 292.80 + 195 + 50.10 for accidents = 537.90. The labour fund of 73.50
    // and the FGSP of 3 stay out. The PPK amount below joins both employer parts, 45 + 5.
    EXPECT_EQ(a.PayerZus, Zl("537.90"));
    EXPECT_EQ(a.PpkEmployer, Zl("50"));
    EXPECT_EQ(a.DeductionsOther, Zl("100")) << "a bill's deductions are all paid on";
    EXPECT_TRUE(a.DeductionsEmployer.IsZero());
    EXPECT_TRUE(a.Benefits.IsZero());

    const TKrSourceDocument d = TKrContractBillSource::DocumentOf(MarchBill());
    EXPECT_EQ(d.Kind, kskContractBill);
    EXPECT_EQ(d.Id, 12);
    EXPECT_EQ(d.DocumentKind, QStringLiteral("RU"));
    EXPECT_EQ(d.Number, QStringLiteral("R/1/2025"));
    // Equality with bare dates proves that the time of day is dropped. The operation and posting
    // days both follow the payment, not the issue.
    EXPECT_EQ(d.IssueDate, EncodeDate(2025, 3, 28));
    EXPECT_EQ(d.OperationDate, EncodeDate(2025, 4, 2));
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 4, 2));
    EXPECT_EQ(d.Description, QStringLiteral("Rachunek R/1/2025 do umowy zlecenia UZ/1/2025 - Lis Jan"));
    EXPECT_TRUE(d.Hash.isEmpty());
    EXPECT_TRUE(d.CurrencyCode.isEmpty());
    EXPECT_EQ(d.Rate, 0);
    ASSERT_EQ(d.Refs.size(), 1);
    EXPECT_EQ(d.Refs[0].Name, QStringLiteral("PRACOWNIK"));
    EXPECT_EQ(d.Refs[0].Id, 7);
    QStringList attributes;
    for (const TKrNamedText& t : d.Attributes)
        attributes << t.Name + u'=' + t.Text;
    // The list is compared whole, so a new, missing or moved attribute fails here. MIESIAC is the
    // month of PeriodTo, March, although the bill is paid in April; DATA_WYPLATY and TERMIN are
    // both the payment day.
    EXPECT_EQ(attributes, (QStringList{QStringLiteral("RODZAJ=RACHUNEK"), QStringLiteral("UMOWA=UZ/1/2025"), QStringLiteral("RODZAJ_UMOWY=ZLECENIE"),
                                       QStringLiteral("OPODATKOWANIE=ZALICZKA"), QStringLiteral("MIESIAC=2025-03"),
                                       QStringLiteral("DATA_WYPLATY=2025-04-02"), QStringLiteral("TERMIN=2025-04-02")}));
    QStringList categories;
    for (const TKrSourceLine& l : d.Lines)
        categories << l.Category;
    // The payer's ZUS of 537.90 gets no line on the bill: such contributions appear in the month's
    // DRA, whose ZUS_PRACODAWCA line is checked in TheDraOfMarchAndItsPitAdvances.
    EXPECT_EQ(categories, (QStringList{QStringLiteral("UMOWY"), QStringLiteral("PPK_PRACODAWCA"), QStringLiteral("POTRACENIA_INNE")}));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("POTRACENIA_INNE")), Zl("100"));
    EXPECT_TRUE(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("POTRACENIA_PRACODAWCA")).IsZero());
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("BRUTTO")), Zl("3000"));

    // The kind of contract, the taxation, a bill without issue date or period.
    const struct {
        TContractKind Kind;
        TContractTaxMode Mode;
        // False clears the issue date and the period end. The expected issue day is then the
        // payment day, 2025-04-02, and the expected month is 2025-04 instead of 2025-03.
        bool Dated;
        const char* Description;
        const char* Contract;
        const char* Taxation;
        TDateTime Issue;
        const char* Month;
    } cases[] = {
        {ckSpecificWork, ctmLumpSum, true, "Rachunek R/1/2025 do umowy o dzieło UZ/1/2025 - Lis Jan", "DZIELO", "RYCZALT", EncodeDate(2025, 3, 28), "2025-03"},
        {ckMandate, ctmExempt, false, "Rachunek R/1/2025 do umowy zlecenia UZ/1/2025 - Lis Jan", "ZLECENIE", "ZWOLNIONY", EncodeDate(2025, 4, 2), "2025-04"},
    };
    for (const auto& c : cases) {
        TContractBill b = MarchBill();
        b.ContractKind = c.Kind;
        b.TaxMode = c.Mode;
        if (!c.Dated)
            b.IssueDate = b.PeriodTo = 0;
        const TKrSourceDocument e = TKrContractBillSource::DocumentOf(b);
        EXPECT_EQ(e.Description, QString::fromUtf8(c.Description));
        EXPECT_EQ(AttributeOf(e, "RODZAJ_UMOWY"), QString::fromLatin1(c.Contract));
        EXPECT_EQ(AttributeOf(e, "OPODATKOWANIE"), QString::fromLatin1(c.Taxation));
        EXPECT_EQ(e.IssueDate, c.Issue);
        EXPECT_EQ(AttributeOf(e, "MIESIAC"), QString::fromLatin1(c.Month));
    }
}

// Adds one person with one mandate contract to the payroll store fixture, as the bill rows refer
// to both. Members are initialised in the order of their declaration, after the base class, so
// Person must stay above Contract, whose initialiser passes the person's id on.
class KrContractBillStoreTest : public TPayrollStoreTest {
protected:
    // Writes a short bill row of 1000 gross and returns its id. APaid and APeriodTo are yyyy-mm-dd
    // texts to which midnight is added; a null APeriodTo is stored as NULL. An approved bill gets
    // stan 2, a draft 1.
    qint32 Bill(const char* ANumber, const char* APaid, const char* APeriodTo, bool AApproved)
    {
        // %6 has no quotes in the statement because its value is either a quoted date or the bare
        // word NULL. The first three arg calls fill %1 to %3, the call with three texts fills %4
        // to %6 at once and the last one %7, so the calls must keep the order of the markers.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, okres_do, brutto, stan) "
                            "VALUES (%1, %2, %3, '%4', '%5 00:00:00.000', %6, 1000, %7)")
                 .arg(Company)
                 .arg(Contract)
                 .arg(Person)
                 .arg(QString::fromLatin1(ANumber), QString::fromLatin1(APaid),
                      APeriodTo ? QStringLiteral("'%1 00:00:00.000'").arg(QString::fromLatin1(APeriodTo)) : QStringLiteral("NULL"))
                 .arg(AApproved ? 2 : 1));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_rachunek")).toInt();
    }

    qint32 Person = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    qint32 Contract = KrAddMandateContract(Db.Connection(), Company, Person);
};

TEST_F(KrContractBillStoreTest, ApprovedBillsOfTheRangeOldestPaymentFirst)
{
    const qint32 december = Bill("R/9/2024", "2024-12-20", nullptr, true);
    const qint32 january = Bill("R/1/2025", "2025-01-05", "2024-12-31", true);
    Bill("R/2/2025", "2025-01-06", nullptr, false); // a draft, never offered
    const qint32 sameDay = Bill("R/3/2025", "2025-01-05", nullptr, true);
    const qint32 later = Bill("R/4/2025", "2025-02-10", nullptr, true);
    Bill("R/5/2025", "2025-02-11", nullptr, true); // after the range

    TKrContractBillSource source(&Repo.Persons());
    EXPECT_EQ(source.Kind(), kskContractBill);
    EXPECT_EQ(source.Caption(), QStringLiteral("Rachunek do umowy"));
    // The last day counts: the bill paid on 2025-02-10 is in, the one of 2025-02-11 is out. The
    // start lies in the year before, so the December bill has to come along with those of 2025.
    const TKrSourceDocuments documents = source.GetDocuments(Company, EncodeDate(2024, 12, 1), EncodeDate(2025, 2, 10));
    QList<qint32> ids;
    for (const TKrSourceDocument& d : documents)
        ids << d.Id;
    EXPECT_EQ(ids, (QList<qint32>{december, january, sameDay, later})) << "over two years, equal days by id";
    ASSERT_GE(documents.size(), 2);
    EXPECT_EQ(documents[1].PostingDate, EncodeDate(2025, 1, 5));
    EXPECT_EQ(AttributeOf(documents[1], "MIESIAC"), QStringLiteral("2024-12"));
    EXPECT_EQ(documents[1].IssueDate, EncodeDate(2025, 1, 5)) << "no issue date: the payment day";

    // An open start (0), a range that ends before it starts and a company without bills each give
    // an empty list, not an error.
    EXPECT_TRUE(source.GetDocuments(Company, 0, EncodeDate(2025, 2, 10)).isEmpty());
    EXPECT_TRUE(source.GetDocuments(Company, EncodeDate(2025, 2, 10), EncodeDate(2025, 1, 1)).isEmpty());
    EXPECT_TRUE(source.GetDocuments(Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126")), EncodeDate(2024, 1, 1), EncodeDate(2025, 12, 31)).isEmpty());
}

// Two equal bills of KrAddMarchBill go through both sources, and each source joins them into one
// document for the month, so the expected amounts are twice those of a single bill.
TEST_F(KrContractBillStoreTest, TheDraOfMarchAndItsPitAdvances)
{
    EXPECT_EQ(MessageOf([] { TKrZusSource(nullptr); }), QString::fromUtf8("Źródło deklaracji ZUS wymaga repozytorium kadr."));
    EXPECT_EQ(MessageOf([] { TKrPit4Source(nullptr); }), QString::fromUtf8("Źródło zaliczek PIT wymaga repozytorium kadr."));
    for (const char* number : {"R/1/2025", "R/2/2025"})
        KrAddMarchBill(Db.Connection(), Company, Contract, Person, number);
    TKrZusSource zus(&Repo);
    TKrPit4Source pit(&Repo);
    EXPECT_EQ(zus.Caption(), QStringLiteral("Deklaracja ZUS"));
    EXPECT_EQ(pit.Caption(), QStringLiteral("Deklaracja PIT-4R"));
    const TKrSourceDocuments dra = zus.GetDocuments(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 6, 30));
    ASSERT_EQ(dra.size(), 1) << "only March has contributions";
    const TKrSourceDocument& d = dra.first();
    EXPECT_EQ(d.Kind, kskZus);
    // Year times 100 plus the month: 2025 * 100 + 3. The PIT document below has the same id, so an
    // id identifies a document only together with its Kind.
    EXPECT_EQ(d.Id, 202503);
    EXPECT_EQ(d.Number, QStringLiteral("DRA 03/2025"));
    EXPECT_EQ(d.DocumentKind, QStringLiteral("DRA"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.IssueDate, EncodeDate(2025, 3, 31));
    EXPECT_EQ(d.Description, QString::fromUtf8("Deklaracja rozliczeniowa ZUS DRA za 03.2025 - składki płatnika"));
    EXPECT_TRUE(d.Hash.isEmpty());
    QStringList values;
    for (const TKrNamedValue& v : d.Values)
        values << v.Name + u'=' + v.Value.ToShortString();
    // The payer's part of a bill is 244 + 162.50 + 41.75 = 448.25, twice that is 896.5; the
    // insured's 244 + 37.50 = 281.50 gives 563. DO_ZAPLATY adds up 896.5 + 122.5 + 5 + 563 +
    // 399.34 = 1986.34. Values of zero are listed too.
    EXPECT_EQ(values, (QStringList{QStringLiteral("ZUS_PLATNIK=896.5"), QStringLiteral("FP=122.5"), QStringLiteral("FGSP=5"),
                                   QStringLiteral("FEP=0"), QStringLiteral("ZUS_UBEZPIECZONY=563"), QStringLiteral("ZDROWOTNA=399.34"),
                                   QStringLiteral("ZASILKI=0"), QStringLiteral("BUDZET=0"), QStringLiteral("DO_ZAPLATY=1986.34")}));
    QStringList lines;
    for (const TKrSourceLine& l : d.Lines)
        lines << l.Category;
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ZUS_PRACODAWCA"), QStringLiteral("FUNDUSZE")}));
    EXPECT_EQ(AttributeOf(d, "RODZAJ"), QStringLiteral("DRA"));
    EXPECT_EQ(AttributeOf(d, "MIESIAC"), QStringLiteral("2025-03"));
    EXPECT_EQ(AttributeOf(d, "TERMIN"), QStringLiteral("2025-04-15"));

    const TKrSourceDocuments pits = pit.GetDocuments(Company, EncodeDate(2025, 1, 1), EncodeDate(2025, 6, 30));
    ASSERT_EQ(pits.size(), 1);
    const TKrSourceDocument& p = pits.first();
    EXPECT_EQ(p.Kind, kskPit4);
    EXPECT_EQ(p.Id, 202503);
    EXPECT_EQ(p.Number, QStringLiteral("PIT 03/2025"));
    EXPECT_EQ(p.Description, QString::fromUtf8("Zaliczki PIT płatnika (PIT-4R, PIT-8AR) pobrane w 03.2025"));
    values.clear();
    for (const TKrNamedValue& v : p.Values)
        values << v.Name + u'=' + v.Value.ToShortString();
    // Twice the tax of 213. Advances on contract bills are kept apart from those on wages, and PIT
    // is the sum of the parts.
    EXPECT_EQ(values, (QStringList{QStringLiteral("ZALICZKI_PRACA=0"), QStringLiteral("ZALICZKI_UMOWY=426"), QStringLiteral("RYCZALT=0"),
                                   QStringLiteral("PIT=426")}));
    EXPECT_EQ(AttributeOf(p, "RODZAJ"), QStringLiteral("PIT4R"));
    EXPECT_EQ(AttributeOf(p, "TERMIN"), QStringLiteral("2025-04-22")) << "the 20th a Sunday, the 21st Easter Monday";
    EXPECT_TRUE(p.Lines.isEmpty());
    EXPECT_TRUE(p.Refs.isEmpty());

    // A month is offered only when its last day lies in the range.
    const struct {
        TDateTime From, To;
        int Count;
    } ranges[] = {
        {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 30), 0},
        {EncodeDate(2025, 3, 31), EncodeDate(2025, 3, 31), 1},
        {EncodeDate(2024, 12, 1), EncodeDate(2025, 3, 31), 1},
        {0, EncodeDate(2025, 3, 31), 0},
        {EncodeDate(2025, 4, 1), EncodeDate(2025, 3, 31), 0},
    };
    // Both sources must agree on each range: the single day of 31 March is enough, 1 to 30 March
    // is not, and an open start or a reversed range gives nothing.
    for (const auto& r : ranges) {
        EXPECT_EQ(zus.GetDocuments(Company, r.From, r.To).size(), r.Count) << HrDateText(r.From).toStdString();
        EXPECT_EQ(pit.GetDocuments(Company, r.From, r.To).size(), r.Count) << HrDateText(r.From).toStdString();
    }
    TKrSourceDocument none;
    // Filled beforehand to show that MonthDocument empties the document it was given when it
    // returns false, here for April, which has no bills.
    none.Number = QStringLiteral("x");
    EXPECT_FALSE(zus.MonthDocument(Company, 2025, 4, none));
    EXPECT_TRUE(none.Number.isEmpty());
}

// The payroll store brings its list, ZUS and PIT sources right after the cash one, then the bills; a
// registry built again is a new one of the same kinds, each once.
TEST_F(KrContractBillStoreTest, TheFullRegistryKeepsItsOrderOneSourcePerKind)
{
    const QList<TKrSourceKind> full{kskSalesInvoice, kskFiscalReport, kskPurchaseInvoice, kskVat, kskBankStatement, kskNote, kskDepreciation,
                                    kskCash, kskPayroll, kskZus, kskPit4, kskContractBill, kskAccrual};
    const std::unique_ptr<TKrSourceRegistry> first =
        KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings(), &Repo, kpdMonthEnd, &Repo.Persons());
    const std::unique_ptr<TKrSourceRegistry> second =
        KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings(), &Repo, kpdMonthEnd, &Repo.Persons());
    EXPECT_EQ(KindsOf(*first), full);
    EXPECT_EQ(KindsOf(*second), full);
    const QList<TKrSourceKind> kinds = KindsOf(*second);
    EXPECT_EQ(std::set<TKrSourceKind>(kinds.begin(), kinds.end()).size(), static_cast<size_t>(kinds.size()));
    // The bills stand at the same position in both registries, but the objects there must differ:
    // two registries do not share a bill source.
    EXPECT_NE(first->Sources()[kinds.indexOf(kskContractBill)], second->Sources()[kinds.indexOf(kskContractBill)]);

    // Bills without a contracts store come from the payroll store's own register.
    const qint32 bill = Bill("R/1/2025", "2025-03-28", "2025-03-31", true);
    const std::unique_ptr<TKrSourceRegistry> payrollOnly = KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings(), &Repo);
    EXPECT_EQ(KindsOf(*payrollOnly), full);
    IKrDocumentSourcePtr bills;
    ASSERT_TRUE(payrollOnly->FindSource(kskContractBill, bills));
    const TKrSourceDocuments march = bills->GetDocuments(Company, EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 31));
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march.first().Id, bill);

    // The temporary registry lives until the end of this statement, and KindsOf returns a list of
    // its own, so nothing refers to the registry afterwards. With neither a payroll nor a
    // contracts store, the payroll, ZUS, PIT and bill kinds are absent.
    const QList<TKrSourceKind> plain = KindsOf(*KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings()));
    EXPECT_EQ(plain, (QList<TKrSourceKind>{kskSalesInvoice, kskFiscalReport, kskPurchaseInvoice, kskVat, kskBankStatement, kskNote,
                                           kskDepreciation, kskCash, kskAccrual}));
    // With a contracts store but no payroll store the bills move up to the place right after cash,
    // because the payroll, ZUS and PIT sources that otherwise stand between are not there.
    const QList<TKrSourceKind> contractsOnly =
        KindsOf(*KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings(), nullptr, kpdMonthEnd, &Repo.Persons()));
    EXPECT_EQ(contractsOnly.indexOf(kskContractBill), contractsOnly.indexOf(kskCash) + 1);
    EXPECT_FALSE(contractsOnly.contains(kskZus));
}

} // namespace
