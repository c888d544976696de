/*
 * Checks the numbering series: how they are saved and chosen, how products are tied to them and
 * how numbers are given out. A series has a pattern and a period, and NextNumber raises a stored
 * counter for the period that contains the given date, then builds the text from the pattern. The
 * counter takes part in the caller's transaction, so a rollback gives the number back. Once a
 * series has numbered invoices its pattern is frozen, and its last number cannot be set below the
 * highest one given in the period.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/uDbTransaction.h"

#include <QSet>
#include <thread>

namespace {

// Keeps the order of the list, so comparisons made with it check the sorting as well as the
// contents.
QStringList Symbols(const TInvoiceSeriesList& AList)
{
    QStringList r;
    for (const TInvoiceSeries& s : AList)
        r << s.Symbol;
    return r;
}

} // namespace

TEST_F(InvoiceStorageTest, SeriesAreSavedCheckedAndFrozenOnceNumbered)
{
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { SavedSeries(QStringLiteral("  "), QStringLiteral("FV/{NR}"), TNumberingPeriod::npContinuous); }),
              Utf8("Podaj symbol serii numeracji."));
    // Without the month, the first invoice of March and that of April would both be FV/1/2026, so
    // a monthly series needs both the month and the year in its pattern.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { SavedSeries(QStringLiteral("FV"), QStringLiteral("FV/{NR}/{RRRR}"), TNumberingPeriod::npMonthly); }),
              Utf8("Wzorzec numeru \"FV/{NR}/{RRRR}\": przy numeracji miesięcznej wzorzec musi zawierać miesiąc i rok ({MM} i {RRRR} "
                   "albo {RR}) - numery z różnych miesięcy nie mogą się powtarzać, np. FV/{NR}/{MM}/{RRRR}."));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { SavedSeries(QString(21, u'S'), QStringLiteral("FV/{NR}"), TNumberingPeriod::npContinuous); }),
              Utf8("Symbol serii numeracji może mieć najwyżej 20 znaków."));

    TInvoiceSeries fv = SavedSeries(QStringLiteral(" FV "), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    EXPECT_GT(fv.Id, 0);
    TInvoiceSeries stored;
    ASSERT_TRUE(Repo.FindSeriesById(fv.Id, stored));
    EXPECT_EQ(stored.Symbol, QStringLiteral("FV")) << "written trimmed";
    EXPECT_EQ(stored.CompanyId, Company);
    // A repeated symbol comes out as EDatabaseError, not as the EInvoiceError of the other checks;
    // code catching only the latter would miss it.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { SavedSeries(QStringLiteral("FV"), QStringLiteral("X/{NR}"), TNumberingPeriod::npContinuous); }),
              Utf8("Seria numeracji o tym symbolu już istnieje w firmie."));

    // One invoice with a number is enough to freeze the series; from here on its pattern cannot be
    // changed.
    InsertInvoiceRow(Db.Connection(), Company, fv.Id, 1, EncodeDate(2026, 3, 2), QStringLiteral("FV/1/03/2026"));
    fv.Pattern = QStringLiteral("FV/{NR:3}/{MM}/{RRRR}");
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveSeries(fv); }),
              Utf8("Seria FV ma już faktury z numerami - nie można zmienić jej rodzaju, wzorca ani okresu numeracji (numery mogłyby "
                   "się powtórzyć). Dodaj nową serię."));
    // The old pattern has to be put back first, or the next save would be refused too. Name and
    // Active stay editable in a frozen series.
    fv.Pattern = stored.Pattern;
    fv.Name = QStringLiteral("Sprzedaż krajowa");
    fv.Active = false;
    Repo.SaveSeries(fv);
    ASSERT_TRUE(Repo.FindSeriesById(fv.Id, stored));
    EXPECT_EQ(stored.Name, Utf8("Sprzedaż krajowa"));
    EXPECT_FALSE(stored.Active);
    EXPECT_TRUE(Repo.GetSeries(true).isEmpty());

    TInvoiceSeries missing = fv;
    missing.Id = 999;
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveSeries(missing); }), Utf8("Seria numeracji o identyfikatorze 999 nie istnieje."));
}

TEST_F(InvoiceStorageTest, DefaultSeriesAndChoicesPerKind)
{
    EXPECT_TRUE(Repo.SeriesChoices(TInvoiceKind::ikVat).isEmpty());
    Repo.EnsureDefaultSeries();
    // The second call has to add nothing: the list below still holds exactly three series.
    Repo.EnsureDefaultSeries();
    const TInvoiceSeriesList all = Repo.GetSeries(false);
    EXPECT_EQ(Symbols(all), QStringList({QStringLiteral("FV"), QStringLiteral("KOR"), QStringLiteral("ZAL")}));
    for (const TInvoiceSeries& s : all) {
        EXPECT_TRUE(s.IsDefault && s.Active) << s.Symbol.toStdString();
        EXPECT_EQ(s.Pattern, s.Symbol + QStringLiteral("/{NR}/{MM}/{RRRR}"));
        EXPECT_EQ(s.Name, InvoiceKindName(s.Kind));
    }

    // A second VAT series marked default takes the mark from FV.
    TInvoiceSeries fx = NewInvoiceSeries(Company, TInvoiceKind::ikVat, QStringLiteral("EXP"), QString(), QStringLiteral("E/{NR}/{RR}"),
                                         TNumberingPeriod::npYearly);
    // A kind has one default series at a time, so saving this one clears the mark on FV. The
    // default is then looked up for a simplified invoice, which shares the series of VAT invoices,
    // just as a settlement correction uses KOR.
    fx.IsDefault = true;
    Repo.SaveSeries(fx);
    TInvoiceSeries def;
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikSimplified, def));
    EXPECT_EQ(def.Symbol, QStringLiteral("EXP"));
    EXPECT_EQ(Symbols(Repo.SeriesChoices(TInvoiceKind::ikSimplified)), QStringList({QStringLiteral("EXP"), QStringLiteral("FV")}));
    ASSERT_TRUE(Repo.FindDefaultSeries(TInvoiceKind::ikSettlementCorrection, def));
    EXPECT_EQ(def.Symbol, QStringLiteral("KOR"));

    // Without an active advance series an advance invoice has no series to be numbered in.
    TInvoiceSeries zal = all[2];
    zal.Active = false;
    Repo.SaveSeries(zal);
    EXPECT_FALSE(Repo.FindDefaultSeries(TInvoiceKind::ikAdvance, def));
    EXPECT_TRUE(Repo.SeriesChoices(TInvoiceKind::ikAdvance).isEmpty());
}

TEST_F(InvoiceStorageTest, ProductsAreTiedToOneSeriesOfEachKind)
{
    const TInvoiceSeries a = SavedSeries(QStringLiteral("A"), QStringLiteral("A/{NR}"), TNumberingPeriod::npContinuous);
    const TInvoiceSeries b = SavedSeries(QStringLiteral("B"), QStringLiteral("B/{NR}"), TNumberingPeriod::npContinuous);
    // A correction series beside two of the default kind: the limit of one series per product
    // holds within a kind, so product 5 can be in B and K at once.
    const TInvoiceSeries k = SavedSeries(QStringLiteral("K"), QStringLiteral("K/{NR}"), TNumberingPeriod::npContinuous,
                                         TInvoiceKind::ikCorrection);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.AssignProduct(a.Id, 0); }), Utf8("Wybierz towar albo usługę z kartoteki."));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.AssignProduct(77, 5); }), Utf8("Seria numeracji o identyfikatorze 77 nie istnieje."));
    Repo.AssignProduct(a.Id, 5);
    Repo.AssignProduct(k.Id, 5);
    Repo.AssignProduct(b.Id, 5);   // moves it from A, keeps it in K
    // Added after product 5 but expected before it: products come back ordered by id, not by when
    // they were assigned.
    Repo.AssignProduct(b.Id, 3);
    QList<int> ids;
    for (const TInvoiceSeriesProduct& p : Repo.SeriesProducts(b.Id))
        ids << p.ProductId;
    EXPECT_EQ(ids, QList<int>({3, 5}));
    EXPECT_TRUE(Repo.SeriesProducts(a.Id).isEmpty());
    // The kind asked for is first brought to the kind of its series, so a simplified invoice finds
    // B and an advance correction finds K.
    EXPECT_EQ(Symbols(Repo.ProductSeries({5}, TInvoiceKind::ikSimplified)), QStringList({QStringLiteral("B")}));
    EXPECT_EQ(Symbols(Repo.ProductSeries({5}, TInvoiceKind::ikAdvanceCorrection)), QStringList({QStringLiteral("K")}));
    // Ids of zero or less are ignored here, while AssignProduct refuses 0 with an error.
    EXPECT_TRUE(Repo.ProductSeries({0, -3}, TInvoiceKind::ikVat).isEmpty());
    Repo.UnassignProduct(b.Id, 5);
    EXPECT_TRUE(Repo.ProductSeries({5}, TInvoiceKind::ikVat).isEmpty());
}

TEST_F(InvoiceStorageTest, NextNumberFollowsThePeriodAndARollbackGivesTheNumberBack)
{
    const TInvoiceSeries daily = SavedSeries(QStringLiteral("D"), QStringLiteral("{RRRR}/{MM}/{DD}/{NR}"), TNumberingPeriod::npDaily);
    int n = 0;
    // The counter belongs to the day: 1, then 2 on 1 March, then 1 again on 2 March. The 23:59 in
    // the third call checks that the time does not push the number into another day.
    EXPECT_EQ(Repo.NextNumber(daily, EncodeDate(2026, 3, 1), n), QStringLiteral("2026/03/01/1"));
    EXPECT_EQ(Repo.NextNumber(daily, EncodeDate(2026, 3, 1), n), QStringLiteral("2026/03/01/2"));
    EXPECT_EQ(Repo.NextNumber(daily, EncodeDateTime(2026, 3, 2, 23, 59, 0, 0), n), QStringLiteral("2026/03/02/1"));
    EXPECT_EQ(n, 1);

    const TInvoiceSeries yearly = SavedSeries(QStringLiteral("R"), QStringLiteral("R/{NR:3}/{RR}"), TNumberingPeriod::npYearly);
    TDbConnection& C = Db.Connection();
    // The number is taken inside a transaction that is then rolled back, so the next call gives
    // R/001/26 again and no gap is left.
    C.StartTransaction();
    EXPECT_EQ(Repo.NextNumber(yearly, EncodeDate(2026, 5, 5), n), QStringLiteral("R/001/26"));
    C.Rollback();
    EXPECT_EQ(Repo.NextNumber(yearly, EncodeDate(2026, 12, 31), n), QStringLiteral("R/001/26"));
    EXPECT_EQ(Repo.NextNumber(yearly, EncodeDate(2027, 1, 1), n), QStringLiteral("R/001/27"));
    // Any day of the year reads the same yearly counter, so 1 January shows the number taken on 31
    // December. A period with no numbers yet gives 0.
    EXPECT_EQ(Repo.GetLastNumber(yearly, EncodeDate(2026, 1, 1)), 1);
    EXPECT_EQ(Repo.GetLastNumber(daily, EncodeDate(2026, 3, 3)), 0);
}

TEST_F(InvoiceStorageTest, LastNumberNeverBelowWhatTheProgramGave)
{
    const TInvoiceSeries fv = SavedSeries(QStringLiteral("FV"), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    // Three rows around the limits: number 12 on the last day of March counts, 40 belongs to
    // April, and the third row has number 0, so the 99 in its text is not taken into account. The
    // highest for March is therefore 12.
    InsertInvoiceRow(Db.Connection(), Company, fv.Id, 12, EncodeDate(2026, 3, 31), QStringLiteral("FV/12/03/2026"));
    InsertInvoiceRow(Db.Connection(), Company, fv.Id, 40, EncodeDate(2026, 4, 1), QStringLiteral("FV/40/04/2026"));
    InsertInvoiceRow(Db.Connection(), Company, fv.Id, 0, EncodeDate(2026, 3, 5), QStringLiteral("FV/99/03/2026"));
    const TDateTime march = EncodeDate(2026, 3, 15);
    EXPECT_EQ(Repo.HighestNumber(fv, march), 12);
    EXPECT_TRUE(Repo.HasNumberedInvoices(fv.Id));

    // 10 is below the 12 already given and would lead to repeated numbers. Setting exactly 12 is
    // allowed and the next one is 13.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SetLastNumber(fv, march, 10); }),
              Utf8("Seria FV ma już w okresie 03.2026 fakturę z numerem 12 nadanym w programie - ostatni numer nie może być niższy."));
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SetLastNumber(fv, march, -1); }), Utf8("Ostatni numer serii nie może być ujemny."));
    Repo.SetLastNumber(fv, march, 12);
    EXPECT_EQ(Repo.GetLastNumber(fv, march), 12);
    int n = 0;
    EXPECT_EQ(Repo.NextNumber(fv, march, n), QStringLiteral("FV/13/03/2026"));
    // Going up is allowed and leaves a gap: after 20 comes 21.
    Repo.SetLastNumber(fv, march, 20);
    EXPECT_EQ(Repo.NextNumber(fv, march, n), QStringLiteral("FV/21/03/2026"));
    // Setting and taking numbers updated one counter row for March instead of adding new ones.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_seria_licznik")), 1);
}

TEST_F(InvoiceStorageTest, TwoWorkstationsNeverGetTheSameNumber)
{
    const TInvoiceSeries fv = SavedSeries(QStringLiteral("FV"), QStringLiteral("FV/{NR}/{MM}/{RRRR}"), TNumberingPeriod::npMonthly);
    constexpr int kEach = 200;
    // Each thread writes only to the element with its own index, so no lock is needed; the main
    // thread reads them after both joins.
    QStringList numbers[2];
    QString failures[2];
    const auto workstation = [&](int AIndex) {
        // An exception leaving a thread function would end the whole program, so it is kept as
        // text and checked after the join.
        try {
            // Each thread opens its own connection and repository, as two workstations would; Db
            // and the series are shared.
            std::unique_ptr<TDbConnection> conn = Db.OpenConnection();
            TInvoiceRepository repo(conn.get(), Company);
            for (int i = 0; i < kEach; ++i) {
                // Each number in a transaction of its own, as an issue takes it.
                RunInTransaction(*conn, [&] {
                    int n = 0;
                    numbers[AIndex] << repo.NextNumber(fv, EncodeDate(2026, 3, 10), n);
                });
            }
        } catch (const Exception& e) {
            failures[AIndex] = e.Message();
        }
    };
    std::thread first(workstation, 0);
    std::thread second(workstation, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], QString());
    EXPECT_EQ(failures[1], QString());
    // The threads take 400 numbers in total. If the set equals FV/1 to FV/400, none was given
    // twice and none was skipped, as a repeated number would leave the set short.
    QSet<QString> all;
    for (const QStringList& list : numbers)
        for (const QString& n : list)
            all.insert(n);
    QSet<QString> expected;
    for (int i = 1; i <= 2 * kEach; ++i)
        expected.insert(QStringLiteral("FV/%1/03/2026").arg(i));
    EXPECT_EQ(all, expected);
    EXPECT_EQ(Repo.GetLastNumber(fv, EncodeDate(2026, 3, 1)), 2 * kEach);
}
