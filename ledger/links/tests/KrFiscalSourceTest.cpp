/*
 * Tests how a daily report of a fiscal register becomes a source document for the ledger and how
 * that document ends up on accounts. Two tests work on values in memory: one turns a report
 * straight into a document, the other resolves the cash desk for a device number. The two database
 * tests store reports, read them back by period and post one through the posting form. In those
 * the tables, the desk and its assignment build up in steps, because they decide whether a
 * document gets a KASA reference, a hint or neither.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/links/uKrFiscalSource.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/testing/MessageOf.h"

namespace {

TFiscalDailyReport KfReport(int ANo, TDateTime ADay, const QString& ADevice = QStringLiteral("ABC12345678"), bool ADraft = false)
{
    TFiscalDailyReport r;
    r.ReportNo = ANo;
    r.SaleDate = ADay;
    r.DeviceNo = ADevice;
    r.Draft = ADraft;
    // Each rate holds gross and then VAT, so the net of the first is 123.00 - 23.00 = 100.00, the
    // NETTO the tests expect. The second rate is all zero to show that a rate without sales adds
    // no line.
    r.Rates = {MakeFiscalRateTotal(QStringLiteral("23"), KrMoney("123.00"), KrMoney("23.00")),
               MakeFiscalRateTotal(QStringLiteral("8"), KrMoney("0"), KrMoney("0"))};
    return r;
}

// The register's card, so that its final reports can be stored.
void KfRegisterCard(TFiscalRepository& AFiscal)
{
    TFiscalDevice device;
    device.DeviceNo = QStringLiteral("ABC12345678");
    device.RegistrationNo = QStringLiteral("EW-1");
    // The start date lies before every report date used here, the earliest being 14 March 2026.
    device.ActiveFrom = EncodeDate(2024, 1, 1);
    AFiscal.SaveDevice(device);
}

} // namespace

TEST(KrFiscalSource, ReportBecomesOneDocumentWithALinePerRateThatSold)
{
    TFiscalDailyReport report = KfReport(45, EncodeDate(2026, 4, 2));
    // The report is never stored in this test, so its id is set by hand to see it carried over to
    // the document.
    report.Id = 9;
    const TKrSourceDocument d = TKrFiscalReportSource::FromReport(report, QStringLiteral("TOWARY"), 0, QString());
    EXPECT_EQ(d.Kind, kskFiscalReport);
    EXPECT_EQ(d.Id, 9);
    EXPECT_EQ(d.DocumentKind, QStringLiteral("RF"));
    EXPECT_EQ(d.Number, QStringLiteral("RF/45/ABC12345678"));
    EXPECT_EQ(d.Description, QStringLiteral("Raport dobowy nr 45 kasy ABC12345678"));
    EXPECT_EQ(d.PostingDate, EncodeDate(2026, 4, 2));
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(d.Attributes, QStringLiteral("KASA_FISKALNA")), QStringLiteral("ABC12345678"));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("NETTO")), KrMoney("100.00"));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("VAT")), KrMoney("23.00"));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Values, QStringLiteral("BRUTTO")), KrMoney("123.00"));
    ASSERT_EQ(d.Lines.size(), 1) << "the rate that sold nothing gives no line";
    EXPECT_EQ(d.Lines[0].Description, QString::fromUtf8("Sprzedaż w stawce 23"));
    EXPECT_EQ(d.Lines[0].Category, QStringLiteral("TOWARY"));
    EXPECT_EQ(d.Lines[0].VatRate, QStringLiteral("23"));
    EXPECT_EQ(TKrNamedValueArrayHelper::ValueOf(d.Lines[0].Values, QStringLiteral("NETTO")), KrMoney("100.00"));
    EXPECT_FALSE(d.Hash.isEmpty());
    EXPECT_TRUE(d.Refs.isEmpty());

    // The same report with desk 7 and a hint: the desk wins and the hint text is dropped. The hash
    // must differ from the first document's, so a changed desk assignment shows up as a changed
    // document.
    const TKrSourceDocument withDesk = TKrFiscalReportSource::FromReport(report, QStringLiteral("TOWARY"), 7, QStringLiteral("x"));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(withDesk.Refs, QStringLiteral("KASA")), 7);
    EXPECT_FALSE((TKrNamedTextArrayHelper::IndexOf(withDesk.Attributes, QStringLiteral("WSKAZOWKA_KASA")) >= 0)) << "a desk needs no hint";
    EXPECT_NE(withDesk.Hash, d.Hash);
}

TEST(KrFiscalSource, CashDeskOfARegister)
{
    // The default entry, the one with an empty device number, stands first on purpose. A search
    // that stopped at the first usable entry would return 3 for ABC12345678 instead of 7.
    const TKrFiscalCashDesks byRegister{InitKrFiscalCashDesk(QString(), 3), InitKrFiscalCashDesk(QStringLiteral("ABC12345678"), 7)};
    // Desk 0 means no desk, so the register's own entry is passed over and the default 3 is taken.
    const TKrFiscalCashDesks zeroFirst{InitKrFiscalCashDesk(QStringLiteral("ABC12345678"), 0), InitKrFiscalCashDesk(QString(), 3)};
    const struct {
        const char* Case;
        TKrFiscalCashDesks Desks;
        const char* Device;
        qint32 Desk;
    } cases[] = {
        {"its own entry", byRegister, "ABC12345678", 7},
        {"written with spaces in lower case", byRegister, "abc 123 456 78", 7},
        {"another register takes the default", byRegister, "XYZ00000001", 3},
        {"an entry with desk 0 does not hide the default", zeroFirst, "ABC12345678", 3},
        {"no assignment", {}, "ABC12345678", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CashDeskForDevice(c.Desks, QString::fromUtf8(c.Device)), c.Desk) << c.Case;
    const TKrFiscalCashDesks spaced{InitKrFiscalCashDesk(QStringLiteral("abc 123 456 78"), 5)};
    EXPECT_EQ(CashDeskForDevice(spaced, QStringLiteral("ABC12345678")), 5) << "the entry is normalised too";
}

TEST_F(KrBooksFlowTest, FiscalReportsOfThePeriodWithTheirDesksOrHints)
{
    EXPECT_EQ(MessageOf([] { TKrFiscalReportSource(nullptr, QString()); }),
              QString::fromUtf8("Źródło raportów z kas fiskalnych wymaga połączenia z bazą danych."));
    TKrFiscalReportSource source(&Db.Connection(), QString());
    EXPECT_EQ(source.Category(), QStringLiteral("TOWARY"));
    // The category is trimmed and put in upper case, while an empty one falls back to TOWARY.
    EXPECT_EQ(TKrFiscalReportSource(&Db.Connection(), QStringLiteral(" uslugi ")).Category(), QStringLiteral("USLUGI"));
    // The read comes before CreateSchema on purpose: with no report table it must give an empty
    // list and must not create the table as a side effect.
    EXPECT_TRUE(source.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30)).isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'raport_dobowy'")), 0) << "nothing created";

    TFiscalRepository fiscal(&Db.Connection(), Firm.Id);
    fiscal.CreateSchema();
    KfRegisterCard(fiscal);
    // The reports sit around the period's edge: 31 March is one day early, 1 April is the first
    // day and counts, and 2 April is in range but a draft. The loop variable is a copy, which
    // gives SaveReport an object it may change.
    for (TFiscalDailyReport r : {KfReport(1, EncodeDate(2026, 3, 31)), KfReport(2, EncodeDate(2026, 4, 1)),
                                 KfReport(3, EncodeDate(2026, 4, 2), QStringLiteral("ABC12345678"), true)})
        fiscal.SaveReport(r, QStringLiteral("admin"));
    TKrSourceDocuments docs = source.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    ASSERT_EQ(docs.size(), 1) << "the March report and the draft are left out";
    EXPECT_EQ(docs[0].Number, QStringLiteral("RF/2/ABC12345678"));
    EXPECT_FALSE((TKrNamedTextArrayHelper::IndexOf(docs[0].Attributes, QStringLiteral("WSKAZOWKA_KASA")) >= 0)) << "a company without desks";

    TCashDeskRepository cash(&Db.Connection(), Firm.Id);
    cash.CreateSchema();
    // The single attribute allowed here is the register number, so a hint would show up as a
    // second one. Empty cash tables therefore count the same as no tables.
    EXPECT_TRUE(source.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30))[0].Attributes.size() == 1)
        << "the cash tables alone keep no desk";
    TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QString::fromUtf8("Kasa główna");
    cash.SaveDesk(desk, QStringLiteral("admin"));
    // Now that the company has a desk, a register without an assigned one gets the hint, and Refs
    // stays empty until SetDesks is called.
    docs = source.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    ASSERT_EQ(docs.size(), 1);
    EXPECT_TRUE(docs[0].Refs.isEmpty());
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(docs[0].Attributes, QStringLiteral("WSKAZOWKA_KASA")),
              QString::fromUtf8("kasa fiskalna ABC12345678 nie ma przypisanej kasy gotówkowej - przypisz kasę w ustawieniach "
                                "źródła „Raporty dobowe z kas fiskalnych” (utarg na analitykę kasy jak w dowodach KP / KW)."));
    // The desks are changed on the existing source, and the next GetDocuments must already use
    // them. The entry is written with spaces and still has to match the stored device number.
    source.SetDesks({InitKrFiscalCashDesk(QStringLiteral("abc 123 456 78"), desk.Id)});
    docs = source.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(docs[0].Refs, QStringLiteral("KASA")), desk.Id);
    EXPECT_FALSE((TKrNamedTextArrayHelper::IndexOf(docs[0].Attributes, QStringLiteral("WSKAZOWKA_KASA")) >= 0));
}

TEST_F(KrBooksFlowTest, FinalReportIsPostedToTheCashDeskOfItsRegister)
{
    TCashDeskRepository cash(&Db.Connection(), Firm.Id);
    cash.CreateSchema();
    TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
    desk.Symbol = QStringLiteral("KG");
    desk.Name = QString::fromUtf8("Kasa główna");
    cash.SaveDesk(desk, QStringLiteral("admin"));
    TFiscalRepository fiscal(&Db.Connection(), Firm.Id);
    fiscal.CreateSchema();
    KfRegisterCard(fiscal);
    TFiscalDailyReport report = KfReport(12, EncodeDate(2026, 3, 14));
    fiscal.SaveReport(report, QStringLiteral("admin"));
    // The settings are loaded, changed in one field and saved whole, so the company's other source
    // settings are kept.
    TKrCompanySourceSettings settings = Context.Settings().Load(Firm.Id);
    settings.Sources.FiscalDesks = {InitKrFiscalCashDesk(QStringLiteral("ABC12345678"), desk.Id)};
    Context.Settings().Save(Firm.Id, settings, QStringLiteral("admin"));
    // Has to follow the save and come before DocumentSources, so that the sources checked below
    // reflect the new desk assignment.
    Context.SourcesChanged();
    // Captions are collected in a list rather than stopping at the first match, so a source
    // registered twice would fail the comparison.
    QStringList fiscalCaptions;
    for (const IKrDocumentSourcePtr& s : Context.DocumentSources())
        if (s->Kind() == kskFiscalReport)
            fiscalCaptions << s->Caption();
    EXPECT_EQ(fiscalCaptions, QStringList{QStringLiteral("Raporty dobowe z kas fiskalnych")});

    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
    ASSERT_GE(index, 0);
    std::unique_ptr<TfrmKrPosting> form(qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(Context)));
    ASSERT_TRUE(form);
    // Answers yes to each question the form asks, so the run needs no user.
    form->Confirm() = [](const QString&) { return true; };
    form->SelectPeriod(Year.Id, 3);
    // The plan is prepared before it is executed, and ASSERT stops the test if preparing fails.
    // The status text then tells why.
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    const TKrTurnovers t = MarchTurnovers();
    // The gross goes to the desk's account, 100 followed by the symbol KG, while net and VAT are
    // credited: 123.00 = 100.00 + 23.00, so the entry balances.
    const struct {
        const char *Account, *Debit, *Credit;
    } expected[] = {{"100-KG", "123.00", "0"}, {"730", "0", "100.00"}, {"222", "0", "23.00"}};
    for (const auto& e : expected) {
        const TKrTurnover turnover = KrTurnoverOf(t, QString::fromLatin1(e.Account));
        EXPECT_EQ(turnover.PeriodDebit, KrMoney(e.Debit)) << e.Account;
        EXPECT_EQ(turnover.PeriodCredit, KrMoney(e.Credit)) << e.Account;
    }
}
