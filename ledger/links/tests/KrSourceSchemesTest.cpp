/*
 * Checks the schemes and category accounts of TKrSourceSchemes, first as plain templates and then
 * as Install writes them for a company. The small helpers turn lines and category accounts into
 * short texts, so that a whole scheme is compared in one step, order included. The provider is
 * registered through static calls and so outlives any one object; tests that need it hold a guard
 * that takes it out again. The fixture tests save schemes of their own where needed, run Install,
 * read the result back through Context.Schemes() and run Install again to see that nothing more is
 * added. The last one carries a purchase invoice through the source document and the engine to the
 * posted entries.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "ledger/links/uKrLinkSourceSchemes.h"
#include "ledger/links/uKrPurchaseSource.h"
#include "ledger/posting/uKrSchemeEngine.h"
#include "ledger/posting/uKrSchemeTemplates.h"

namespace {

// "D 222 VAT_NALEZNY" for each line of the scheme.
QStringList KrSchemeLineTexts(const TKrScheme& AScheme)
{
    // The texts keep the order of AScheme.Lines, so comparing two lists also checks the sequence.
    // Any side other than ksDebit is shown as C. Conditions, repeat modes and descriptions are not
    // part of the text and need checks of their own.
    QStringList r;
    for (const TKrSchemeLine& l : AScheme.Lines)
        r << QString::fromLatin1(l.Side == ksDebit ? "D " : "C ") + l.AccountPattern + QLatin1Char(' ') + l.AmountExpression;
    return r;
}

// Gives "NKUP=408" for each account, in list order. Kind is left out, so two accounts of different
// kinds with the same code and number look alike here.
QStringList KrCategoryCodes(const TKrCategoryAccounts& AAccounts)
{
    QStringList r;
    for (const TKrCategoryAccount& a : AAccounts)
        r << a.Code + QLatin1Char('=') + a.AccountNumber;
    return r;
}

// Compares the name exactly, case and spaces included, and ignores Active. The pointer leads into
// ASchemes: where the argument is a temporary list, it may only be compared with nullptr in the
// same statement.
const TKrScheme* KrSchemeNamed(const TKrSchemes& ASchemes, TKrSourceKind AKind, const QString& AName)
{
    for (const TKrScheme& s : ASchemes)
        if (s.Source == AKind && s.Name == AName)
            return &s;
    return nullptr;
}

// Here the two sides balance only as a whole: with VAT_NALEZNY 300, VAT_NALICZONY 200,
// VAT_ZOBOWIAZANIE 100 and the rest zero, 222 is debited 300 while 221 and 224 are credited 200
// and 100.
const QStringList KrVatWith224{QStringLiteral("D 222 VAT_NALEZNY"),        QStringLiteral("C 221 VAT_NALICZONY"),
                               QStringLiteral("C 224 VAT_ZOBOWIAZANIE"),   QStringLiteral("D 224 VAT_NADWYZKA"),
                               QStringLiteral("C 760 ZAOKRAGLENIE_PRZYCHOD"), QStringLiteral("D 761 ZAOKRAGLENIE_KOSZT")};
// Without 224 each amount stands once as debit and once as credit, so every pair balances by
// itself. The balance left on 222 after the input VAT is moved there takes the place of the 224
// lines.
const QStringList KrVatWithout224{QStringLiteral("D 222 VAT_NALICZONY"),        QStringLiteral("C 221 VAT_NALICZONY"),
                                  QStringLiteral("D 222 ZAOKRAGLENIE_PRZYCHOD"), QStringLiteral("C 760 ZAOKRAGLENIE_PRZYCHOD"),
                                  QStringLiteral("D 761 ZAOKRAGLENIE_KOSZT"),    QStringLiteral("C 222 ZAOKRAGLENIE_KOSZT")};

// Registers the provider for the test's life, as the running program does.
struct TKrSourceTemplatesRegistered {
    // The guard's destructor also runs when an ASSERT_ leaves the test early, so a failed test
    // does not leave the provider registered for the next one.
    TKrSourceTemplatesRegistered() { TKrSourceSchemes::RegisterTemplates(); }
    ~TKrSourceTemplatesRegistered() { TKrSourceSchemes::UnregisterTemplates(); }
};

} // namespace

// Works without a database: the loop compares what all four unit types get, then single templates
// are checked in detail, and the end covers registration.
TEST(KrSourceSchemes, TemplatesAndCategoryAccountsFollowTheUnitType)
{
    // Categories are compared as ordered lists. ZALICZKI is absent for kutMicro and NKUP for
    // kutNonProfit, and those two types are also the ones without account 224.
    const struct {
        TKrUnitType Type;
        bool With224;
        QStringList Categories;
    } cases[] = {
        {kutMicro, false, {"SRODKI_TRWALE=010", "WNIP=020", "NKUP=408", "ZBYCIE_ST=760"}},
        {kutSmall, true, {"SRODKI_TRWALE=010", "WNIP=020", "NKUP=408", "ZALICZKI=845", "ZBYCIE_ST=760"}},
        {kutOther, true, {"SRODKI_TRWALE=010", "WNIP=020", "NKUP=408", "ZALICZKI=845", "ZBYCIE_ST=760"}},
        {kutNonProfit, false, {"SRODKI_TRWALE=010", "WNIP=020", "ZALICZKI=845", "ZBYCIE_ST=760"}},
    };
    for (const auto& c : cases) {
        // The checks below rely on fixed positions: 0 VAT, 1 self-assessed purchase, 2 cash, 3
        // depreciation, 4 accruals. A template inserted in between would shift every index used in
        // this test.
        const TKrSchemes t = TKrSourceSchemes::Templates(c.Type);
        // ASSERT and not EXPECT, because t[4] is read next and a shorter list would be indexed
        // past its end.
        ASSERT_EQ(t.size(), 5);
        EXPECT_EQ(t[4].Source, kskAccrual);
        EXPECT_EQ(KrSchemeLineTexts(t[4]), (QStringList{"D {KONTO_POZYCJI} WN", "C {KONTO_POZYCJI} MA"}));
        EXPECT_EQ(t[2].Source, kskCash);
        EXPECT_EQ(t[3].Source, kskDepreciation);
        EXPECT_EQ(t[3].Name, QString::fromUtf8("Amortyzacja i środki trwałe"));
        ASSERT_EQ(t[3].Lines.size(), 21);
        // The second line carries the account that varies with the unit type: 400 for
        // kutNonProfit, which has no NKUP category, and 408 for the others, equal to their NKUP
        // account.
        EXPECT_EQ(KrSchemeLineTexts(t[3])[1], QStringLiteral("D %1 AMORTYZACJA_NKUP").arg(c.Type == kutNonProfit ? "400" : "408"))
            << static_cast<int>(c.Type);
        EXPECT_EQ(t[0].Source, kskVat);
        EXPECT_EQ(t[0].Name, QStringLiteral("Rozliczenie VAT"));
        EXPECT_EQ(KrSchemeLineTexts(t[0]), c.With224 ? KrVatWith224 : KrVatWithout224) << static_cast<int>(c.Type);
        // Both sides are booleans: the description must open with this remark exactly when the
        // variant has no 224, so a remark on the wrong variant fails as well.
        EXPECT_EQ(t[0].Description.startsWith(QStringLiteral("Plan bez konta 224")), !c.With224);
        EXPECT_EQ(KrCategoryCodes(TKrSourceSchemes::CategoryAccounts(c.Type)), c.Categories) << static_cast<int>(c.Type);
        for (const TKrScheme& s : t) {
            // A template belongs to no company and has no id yet. Code that saves one directly has
            // to set CompanyId first, as the tests below do.
            EXPECT_EQ(s.CompanyId, 0);
            EXPECT_EQ(s.Id, 0);
            EXPECT_TRUE(s.Active);
            // Order counts from 1 without gaps, while the index counts from 0.
            for (int i = 0; i < s.Lines.size(); ++i)
                EXPECT_EQ(s.Lines[i].Order, i + 1);
        }
    }

    // Copied by value, since the list it is taken from is a temporary that ends with this
    // statement.
    const TKrScheme self = TKrSourceSchemes::Templates(kutSmall)[1];
    EXPECT_EQ(self.Source, kskPurchaseInvoice);
    EXPECT_EQ(self.Name, QStringLiteral("Faktura zakupu - samonaliczenie VAT"));
    EXPECT_EQ(self.Condition, QStringLiteral("SAMONALICZENIE=TAK"));
    EXPECT_EQ(self.JournalCode, QStringLiteral("ZAK"));
    EXPECT_FALSE(self.IsDefault);
    EXPECT_EQ(self.Order, 4);
    // The lines balance when BRUTTO holds what the supplier is owed, without VAT. With NETTO 1000,
    // VAT 230, VAT_NIEODLICZONY 115 and BRUTTO 1000 the debits are 1115 and 115, the credits 230
    // and 1000, so 1230 on each side.
    EXPECT_EQ(KrSchemeLineTexts(self),
              (QStringList{QStringLiteral("D {KONTO_POZYCJI}|{KONTO_KATEGORII} NETTO + VAT_NIEODLICZONY"),
                           QStringLiteral("D 221 VAT - VAT_NIEODLICZONY"), QStringLiteral("C 222 VAT"),
                           QStringLiteral("C 202-{KONTRAHENT} BRUTTO")}));
    EXPECT_EQ(self.Lines[0].RepeatMode, ksrCategory);

    const TKrScheme depreciation = TKrSourceSchemes::DepreciationTemplate(QStringLiteral("408"));
    EXPECT_EQ(depreciation.JournalCode, QStringLiteral("ST"));
    EXPECT_TRUE(depreciation.IsDefault);
    EXPECT_EQ(depreciation.Order, 10);
    const QStringList lines = KrSchemeLineTexts(depreciation);
    // This line takes what the second line does not: with AMORTYZACJA_ST 100, AMORTYZACJA_WNIP 50
    // and AMORTYZACJA_NKUP 30, 120 goes to 400 and 30 to the account passed in, 150 together. When
    // that account is 400 too, both parts meet there.
    EXPECT_EQ(lines.first(), QStringLiteral("D 400 AMORTYZACJA_ST + AMORTYZACJA_WNIP - AMORTYZACJA_NKUP"));
    // Index 15 is the sixteenth line. The test of the older scheme removes exactly these two, so
    // moving them in the template means changing its indexes as well.
    EXPECT_EQ(lines.mid(15, 2), (QStringList{QStringLiteral("D 761 ZBYCIE_VAT"), QStringLiteral("C 222 ZBYCIE_VAT")}));
    EXPECT_EQ(lines.last(), QStringLiteral("C 080 ROZCHOD_BUDOWY"));
    EXPECT_EQ(depreciation.Lines[15].Description, QString::fromUtf8("VAT należny od wycofania, darowizny środka trwałego {NUMER}"));

    const TKrScheme cash = TKrSourceSchemes::Templates(kutMicro)[2];
    EXPECT_EQ(cash.Name, QStringLiteral("Kasa"));
    EXPECT_EQ(cash.JournalCode, QStringLiteral("KASA"));
    EXPECT_TRUE(cash.IsDefault);
    EXPECT_EQ(cash.Order, 10);
    EXPECT_TRUE(cash.Condition.isEmpty());
    // The lines on 100 take both directions of cash, and each contra account has a line per
    // direction. A receipt of 50 from a debtor gives D 100 and C 201, a payment gives the reverse.
    EXPECT_EQ(KrSchemeLineTexts(cash),
              (QStringList{QStringLiteral("D 100-{KASA} WPLYW"), QStringLiteral("C 100-{KASA} WYDATEK"), QStringLiteral("C 201-{KONTRAHENT} WPLYW"),
                           QStringLiteral("D 201-{KONTRAHENT} WYDATEK"), QStringLiteral("D 202-{KONTRAHENT} WYDATEK"),
                           QStringLiteral("C 202-{KONTRAHENT} WPLYW"), QStringLiteral("D {KONTO_POZYCJI}|{KONTO_KATEGORII} WYDATEK"),
                           QStringLiteral("C {KONTO_POZYCJI}|{KONTO_KATEGORII} WPLYW")}));
    // The conditions run parallel to the lines above: none on the two cash lines, then one
    // KATEGORIA condition per pair. The last pair names both earlier categories as excluded, so a
    // document line does not hit two contra accounts.
    QStringList conditions;
    for (const TKrSchemeLine& l : cash.Lines) {
        EXPECT_EQ(l.RepeatMode, ksrLine);
        EXPECT_EQ(l.Description, QStringLiteral("{POZYCJA}"));
        conditions << l.Condition;
    }
    EXPECT_EQ(conditions, (QStringList{QString(), QString(), QStringLiteral("KATEGORIA=NALEZNOSC"), QStringLiteral("KATEGORIA=NALEZNOSC"),
                                       QStringLiteral("KATEGORIA=ZOBOWIAZANIE"), QStringLiteral("KATEGORIA=ZOBOWIAZANIE"),
                                       QStringLiteral("KATEGORIA<>NALEZNOSC,ZOBOWIAZANIE"), QStringLiteral("KATEGORIA<>NALEZNOSC,ZOBOWIAZANIE")}));

    // Registered, the provider's schemes join the standard list; unregistered they leave it.
    {
        // The object needs a name to live until the closing brace; an unnamed one would unregister
        // at the end of its own statement. The check after the block depends on the destructor
        // having run.
        TKrSourceTemplatesRegistered registered;
        EXPECT_NE(KrSchemeNamed(TKrStandardSchemes::Schemes(kutSmall), kskVat, QStringLiteral("Rozliczenie VAT")), nullptr);
        // The second argument keeps the provider's schemes out even while it is registered, and
        // the name has to be recognised despite the spaces around it.
        EXPECT_EQ(KrSchemeNamed(TKrStandardSchemes::Schemes(kutSmall, {QStringLiteral(" verbilzrodla ")}), kskVat,
                                QStringLiteral("Rozliczenie VAT")),
                  nullptr);
    }
    EXPECT_EQ(KrSchemeNamed(TKrStandardSchemes::Schemes(kutSmall), kskVat, QStringLiteral("Rozliczenie VAT")), nullptr);
}

// The provider is registered as in the program: what the company gets still follows its chart.
TEST_F(KrLinkTest, CompanyWithoutYearsGetsTheVatSettlementWithout224AndNoSourceCategoryAccount)
{
    TKrSourceTemplatesRegistered registered;
    // Firm has no year and thus no chart here, so Install cannot look up which accounts exist and
    // falls back to the variants that need neither 224 nor 408.
    const TKrSchemeInstallCounts first =
        TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, QStringLiteral("ewa"));
    EXPECT_GT(first.StandardSchemes, 0);
    // Equals the number of templates. The depreciation scheme is among the five although it takes
    // the place of an existing one.
    EXPECT_EQ(first.SourceSchemes, 5);
    EXPECT_EQ(first.SourceCategoryAccounts, 0);
    // The standard three-line depreciation scheme is replaced in place; without a chart N is 400.
    const TKrSchemes depreciation = TKrSchemeArrayHelper::OfSource(Context.Schemes().GetSchemes(Firm.Id), kskDepreciation, false);
    // Exactly one proves the replacement, since an added scheme would make two. The false brings
    // in inactive schemes as well, so a leftover that was merely switched off would be counted
    // too.
    ASSERT_EQ(depreciation.size(), 1);
    EXPECT_EQ(depreciation[0].Name, QString::fromUtf8("Amortyzacja i środki trwałe"));
    EXPECT_EQ(depreciation[0].Lines.size(), 21);
    EXPECT_GT(depreciation[0].Version, 1) << "saved over the old scheme";
    EXPECT_EQ(KrSchemeLineTexts(depreciation[0])[1], QStringLiteral("D 400 AMORTYZACJA_NKUP"));

    const TKrSchemes schemes = Context.Schemes().GetSchemes(Firm.Id);
    const TKrSchemes vat = TKrSchemeArrayHelper::OfSource(schemes, kskVat, false);
    ASSERT_EQ(vat.size(), 1);
    EXPECT_EQ(KrSchemeLineTexts(vat[0]), KrVatWithout224);
    EXPECT_EQ(vat[0].CompanyId, Firm.Id);
    ASSERT_NE(KrSchemeNamed(schemes, kskPurchaseInvoice, QStringLiteral("Faktura zakupu - samonaliczenie VAT")), nullptr);
    ASSERT_NE(KrSchemeNamed(schemes, kskCash, QStringLiteral("Kasa")), nullptr);
    // The kutSmall list contains the codes of all the unit types, so it is the widest to compare
    // with. Each stored account must be absent from it, which Find reports as -1.
    for (const TKrCategoryAccount& a : Context.Schemes().GetCategoryAccounts(Firm.Id))
        EXPECT_EQ(TKrCategoryAccountArrayHelper::Find(TKrSourceSchemes::CategoryAccounts(kutSmall), a.Kind, a.Code), -1)
            << a.Code.toStdString();

    // The second run must find everything in place. Adding up all four counts makes one check
    // enough for schemes and category accounts, standard and source alike.
    const TKrSchemeInstallCounts second =
        TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, QStringLiteral("ewa"));
    EXPECT_EQ(second.StandardSchemes + second.StandardCategoryAccounts + second.SourceSchemes + second.SourceCategoryAccounts, 0);
}

// Saves one variant of each of the five schemes before Install runs, each differing from its
// template in some way, and expects Install to accept all of them as present.
TEST_F(KrLinkTest, PresentSchemesAndCategoryAccountsAreKept)
{
    // An inactive VAT scheme counts; another purchase scheme does not stand for the self-assessed one.
    TKrScheme own = TKrSourceSchemes::VatSettlementTemplate(false);
    own.CompanyId = Firm.Id;
    own.Name = QStringLiteral("VAT po mojemu");
    own.Active = false;
    Context.Schemes().SaveScheme(own, QStringLiteral("ewa"));
    TKrScheme self = TKrSourceSchemes::SelfChargedPurchaseTemplate();
    self.CompanyId = Firm.Id;
    // Differs from the template's name only in case and outer spaces, so the purchase scheme has
    // to be recognised by a comparison that ignores both.
    self.Name = QStringLiteral("  faktura zakupu - SAMONALICZENIE vat ");
    Context.Schemes().SaveScheme(self, QStringLiteral("ewa"));
    // An inactive cash scheme of another name counts as present too.
    TKrScheme cash = TKrSourceSchemes::CashTemplate();
    cash.CompanyId = Firm.Id;
    cash.Name = QStringLiteral("Kasa wyłączona");
    cash.Active = false;
    Context.Schemes().SaveScheme(cash, QStringLiteral("ewa"));
    // A depreciation scheme of its own beside the standard one: neither is replaced.
    TKrScheme mine = TKrSourceSchemes::DepreciationTemplate(QStringLiteral("400"));
    mine.CompanyId = Firm.Id;
    mine.Name = QStringLiteral("Amortyzacja po mojemu");
    Context.Schemes().SaveScheme(mine, QStringLiteral("ewa"));
    TKrScheme accruals = TKrSourceSchemes::AccrualTemplate();
    accruals.CompanyId = Firm.Id;
    accruals.Name = QStringLiteral("RMK po mojemu");
    Context.Schemes().SaveScheme(accruals, QStringLiteral("ewa"));

    const TKrSchemeInstallCounts counts =
        TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, QStringLiteral("ewa"));
    // Zero means each of the five was taken as present. The sizes below would be 2 if Install had
    // added its own beside the saved one.
    EXPECT_EQ(counts.SourceSchemes, 0);
    const TKrSchemes schemes = Context.Schemes().GetSchemes(Firm.Id);
    EXPECT_EQ(TKrSchemeArrayHelper::OfSource(schemes, kskVat, false).size(), 1);
    EXPECT_EQ(TKrSchemeArrayHelper::OfSource(schemes, kskCash, false).size(), 1);
    EXPECT_EQ(TKrSchemeArrayHelper::OfSource(schemes, kskAccrual, false).size(), 1);
    // KrSchemeNamed compares exactly and the saved name is spelled differently, so nullptr shows
    // that no second scheme was added and the saved one was not renamed.
    EXPECT_EQ(KrSchemeNamed(schemes, kskPurchaseInvoice, QStringLiteral("Faktura zakupu - samonaliczenie VAT")), nullptr);
    EXPECT_EQ(KrSchemeNamed(schemes, kskDepreciation, QString::fromUtf8("Amortyzacja i środki trwałe")), nullptr);
}

TEST_F(KrLinkTest, AnOlderDepreciationSchemeGetsTheDisposalVatLines)
{
    TKrScheme old = TKrSourceSchemes::DepreciationTemplate(QStringLiteral("408"));
    old.CompanyId = Firm.Id;
    // The higher index goes first. Removing 15 first would move the second VAT line down to 15,
    // and removeAt(16) would then drop the line after it.
    old.Lines.removeAt(16);
    old.Lines.removeAt(15);
    Context.Schemes().SaveScheme(old, QStringLiteral("ewa"));

    const TKrSchemeInstallCounts first = TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, QStringLiteral("ewa"));
    // Found by id, which SaveScheme writes into old. If Install had stored a new scheme instead of
    // extending this one, read would still have 19 lines and the next check would stop the test.
    TKrScheme read;
    for (const TKrScheme& s : Context.Schemes().GetSchemes(Firm.Id))
        if (s.Id == old.Id)
            read = s;
    ASSERT_EQ(read.Lines.size(), 21);
    const QStringList lines = KrSchemeLineTexts(read);
    // The lines are appended at 19 and 20 and not put back at 15 and 16, so the existing lines
    // keep their places.
    EXPECT_EQ(lines.mid(19), (QStringList{QStringLiteral("D 761 ZBYCIE_VAT"), QStringLiteral("C 222 ZBYCIE_VAT")}));
    // The shortened scheme still ended with Order 21 when it was built, so counting on from there
    // would give 23. The expected 21 matches the number of lines.
    EXPECT_EQ(read.Lines.last().Order, 21);
    EXPECT_EQ(read.Lines.last().Description, QString::fromUtf8("VAT należny od wycofania, darowizny środka trwałego {NUMER}"));
    EXPECT_GE(first.SourceSchemes, 1);
    const TKrSchemeInstallCounts second = TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, QStringLiteral("ewa"));
    EXPECT_EQ(second.StandardSchemes + second.StandardCategoryAccounts + second.SourceSchemes + second.SourceCategoryAccounts, 0);
}

TEST_F(KrBooksFlowTest, CompanyWithAChartGetsThe224VariantTheCategoryAccountsAndPostsSelfAssessedVat)
{
    // The set-up of the fixture ran the installer on the chart of the template, which has 224, 408, 845.
    const TKrSchemes vat = TKrSchemeArrayHelper::OfSource(Context.Schemes().GetSchemes(Firm.Id), kskVat, false);
    ASSERT_EQ(vat.size(), 1);
    EXPECT_EQ(KrSchemeLineTexts(vat[0]), KrVatWith224);
    // Looks each expected account up by kind and code. This is the opposite of the company without
    // a chart, where none of them may be stored.
    for (const TKrCategoryAccount& expected : TKrSourceSchemes::CategoryAccounts(kutSmall)) {
        TKrCategoryAccount stored;
        ASSERT_TRUE(Context.Schemes().FindCategoryAccount(Firm.Id, expected.Kind, expected.Code, stored))
            << expected.Code.toStdString();
        EXPECT_EQ(stored.AccountNumber, expected.AccountNumber);
    }
    const TKrSchemeInstallCounts again =
        TKrSourceSchemes::Install(&Context.Books(), &Context.Schemes(), Firm.Id, Admin.Login);
    EXPECT_EQ(again.StandardSchemes + again.StandardCategoryAccounts + again.SourceSchemes + again.SourceCategoryAccounts, 0);

    // An intra-EU acquisition: cost and input VAT against output VAT, the supplier owed the net.
    const int beta = SavedContractor(QStringLiteral("Beta"), QStringLiteral("1234563218"));
    TPurchaseInvoice wnt = NewPurchaseInvoice(Firm.Id, EncodeDate(2026, 3, 3));
    wnt.Id = 1;
    wnt.Number = QStringLiteral("DE/5");
    wnt.PurchaseDate = EncodeDate(2026, 3, 3);
    wnt.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    wnt.SupplierCountry = QStringLiteral("DE");
    TPurchaseLine line = MakePurchaseLine(QString::fromUtf8("Części"), QStringLiteral("23"), KrMoney("1000.00"), KrMoney("230.00"),
                                          TPurchaseLineUse::pluCost);
    line.CostKind = TPurchaseCostKind::pckOther;
    // The first line of the scheme uses {KONTO_POZYCJI}|{KONTO_KATEGORII}; an account given on the
    // invoice line has to win over the one of the category.
    line.AccountNumber = QStringLiteral("402");
    wnt.Lines = {line};
    // With the totals emptied, the amounts 1000.00 and 230.00 stand only on the invoice line, so
    // the entries below must be derived from it.
    wnt.Amounts.clear();
    const TKrSourceDocument source =
        TKrPurchaseInvoiceSource::FromPurchase(wnt, beta, DefaultKrPurchaseSourceOptions(), {});
    TKrSchemeEngine engine(&Context.Books(), &Context.Schemes(), Context.Dictionary(), Admin.Login);
    // No scheme is named in the call. The engine picks one by source kind and condition, and
    // SchemeName tells which it took.
    const TKrPostingResult posted = engine.BuildAuto(Firm.Id, source, false);
    ASSERT_TRUE(posted.Succeeded()) << posted.FirstError().toStdString();
    EXPECT_EQ(posted.SchemeName, QStringLiteral("Faktura zakupu - samonaliczenie VAT"));
    QStringList entries;
    for (const TKrEntry& e : posted.Document.Entries)
        entries << QString::fromLatin1(e.Side == ksDebit ? "D " : "C ") + e.AccountNumber + QLatin1Char(' ') + e.Amount.ToPlainString();
    // All VAT is deductible, so NETTO + VAT_NIEODLICZONY is 1000 + 0 and 221 gets the full 230;
    // debits and credits are both 1230. The contractor's part is padded to five digits, so id 7
    // would give 202-00007.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("D 402 1000.00"), QStringLiteral("D 221 230.00"), QStringLiteral("C 222 230.00"),
                                    QStringLiteral("C 202-%1 1000.00").arg(beta, 5, 10, QLatin1Char('0'))}));
}
