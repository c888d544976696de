/*
 * Pins down the standard posting schemes and category accounts, and the way modules extend them
 * through registered providers. The built-in lists come first; provider schemes then replace an
 * entry or are appended, while provider accounts only fill gaps. Selection by source kind works on
 * the merged schemes and sorts them. The provider list is shared by the whole program, so the
 * fixture removes its registrations after each test. The last test covers the sample documents and
 * dictionary used for previews.
 */
#include "db/testing/FixedSessionUser.h"
#include "ledger/posting/uKrSchemeEngine.h"
#include "ledger/posting/uKrSchemeTemplates.h"

#include <gtest/gtest.h>

namespace {

QString TplTestProvider() { return QStringLiteral("TestoweWzorce"); }

// Every test leaves the program-wide provider list as it found it.
class KrStandardSchemesTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Runs after a failed assertion too. Both names are removed whether or not the test registered
    // them, since an unknown name is ignored. A test that registers under another name must remove
    // it as well.
    void TearDown() override
    {
        TKrStandardSchemes::UnregisterProvider(TplTestProvider());
        TKrStandardSchemes::UnregisterProvider(QStringLiteral("Drugi"));
    }
};

// The company, id and version are deliberately not zero, so that a test can see them cleared when
// the scheme enters the standard list.
TKrScheme TplProviderScheme(TKrSourceKind AKind, const QString& AName, bool ADefault)
{
    TKrScheme s;
    InitKrScheme(s, 77, AKind);
    s.Id = 5;
    s.Version = 3;
    s.Name = AName;
    s.IsDefault = ADefault;
    s.Description = QStringLiteral("z modułu");
    return s;
}

// Keeps the list order, so tests can check where a scheme was placed as well as whether it is
// there.
QStringList TplNames(const TKrSchemes& ASchemes)
{
    QStringList r;
    for (const TKrScheme& s : ASchemes)
        r << s.Name;
    return r;
}

// Gives an empty string when there is no such entry. The unit type test relies on this for a
// category that one unit type lacks.
QString TplAccountOf(const TKrCategoryAccounts& AAccounts, TKrCategoryKind AKind, const char* ACode)
{
    const int i = TKrCategoryAccountArrayHelper::Find(AAccounts, AKind, QString::fromLatin1(ACode));
    return i < 0 ? QString() : AAccounts.at(i).AccountNumber;
}

} // namespace

TEST_F(KrStandardSchemesTest, BuiltInSchemesPerUnitTypeAreValidAndNumbered)
{
    const TKrSchemes nonProfit = TKrStandardSchemes::BuiltInSchemes(kutNonProfit);
    ASSERT_EQ(nonProfit.size(), 10);
    EXPECT_EQ(nonProfit.first().Name, QStringLiteral("Faktura sprzedaży"));
    for (TKrUnitType unit : {kutMicro, kutSmall, kutOther}) {
        const TKrSchemes schemes = TKrStandardSchemes::BuiltInSchemes(unit);
        ASSERT_EQ(schemes.size(), 12);
        EXPECT_EQ(schemes.first().Name, QStringLiteral("Faktura sprzedaży - UE"));
        // The other unit types get two foreign sales schemes in front of the same ten, so index 4
        // in the non-profit list is index 6 in theirs.
        EXPECT_EQ(schemes.mid(2), nonProfit);
    }
    EXPECT_EQ(TplNames(TKrStandardSchemes::BuiltInSchemes(kutSmall)),
              QStringList({QStringLiteral("Faktura sprzedaży - UE"), QStringLiteral("Faktura sprzedaży - eksport"),
                           QStringLiteral("Faktura sprzedaży"), QStringLiteral("Korekta faktury sprzedaży"),
                           QStringLiteral("Faktura zakupu"), QStringLiteral("Korekta faktury zakupu"),
                           QStringLiteral("Wyciąg bankowy"), QStringLiteral("Raport z kasy fiskalnej"),
                           QStringLiteral("Amortyzacja"), QStringLiteral("Nota odsetkowa wystawiona"),
                           QStringLiteral("Nota odsetkowa otrzymana"), QStringLiteral("Pozostały przychód")}));
    int lines = 0;
    for (const TKrScheme& s : TKrStandardSchemes::BuiltInSchemes(kutSmall)) {
        EXPECT_EQ(s.Validate(), QString()) << s.Name.toStdString();
        EXPECT_TRUE(s.Active);
        // Templates belong to no company and have no row yet, hence the zero id here and the zero
        // company below.
        EXPECT_EQ(s.Id, 0);
        EXPECT_EQ(s.CompanyId, 0);
        for (int i = 0; i < s.Lines.size(); ++i)
            EXPECT_EQ(s.Lines.at(i).Order, i + 1);
        lines += static_cast<int>(s.Lines.size());
    }
    // One term per scheme, in the order of the names above, 47 in all. Changing the lines of one
    // scheme means changing its term.
    EXPECT_EQ(lines, 4 + 4 + 3 + 3 + 3 + 3 + 14 + 3 + 3 + 2 + 2 + 3);

    const TKrScheme eu = TKrStandardSchemes::BuiltInSchemes(kutMicro).first();
    EXPECT_EQ(eu.JournalCode, QStringLiteral("SPR"));
    EXPECT_FALSE(eu.IsDefault);
    EXPECT_EQ(eu.Lines.at(1).AccountPattern, QStringLiteral("{KONTO_POZYCJI}|701"));
    EXPECT_EQ(eu.Lines.at(1).Description, QStringLiteral("Sprzedaż UE {KATEGORIA}"));
    EXPECT_EQ(eu.Lines.at(2).Condition, QStringLiteral("KATEGORIA<>PRODUKTY,USLUGI,INNE"));
    EXPECT_EQ(eu.Lines.at(1).RepeatMode, ksrCategory);
    EXPECT_EQ(eu.Lines.at(3).Side, ksCredit);
    // Index 4 is the bank statement because this list lacks the two foreign sales schemes.
    const TKrScheme bank = nonProfit.at(4);
    EXPECT_EQ(bank.Source, kskBankStatement);
    for (const TKrSchemeLine& l : bank.Lines)
        EXPECT_EQ(l.RepeatMode, ksrLine);
    EXPECT_EQ(bank.Lines.at(12).Condition,
              QStringLiteral("KATEGORIA<>NALEZNOSC,ZOBOWIAZANIE,PROWIZJA,PROWIZJA_FINANSOWA,ODSETKI"));
    EXPECT_EQ(nonProfit.at(6).Lines.at(0).AmountExpression, QStringLiteral("AMORTYZACJA_ST + AMORTYZACJA_WNIP"));
}

TEST_F(KrStandardSchemesTest, ForeignSalesConditionsPickTheCountry)
{
    const TKrSchemes schemes = TKrStandardSchemes::BuiltInSchemes(kutSmall);
    // An empty country and a missing one are separate cases, and neither may pick a foreign
    // scheme. No row expects both schemes to hold, so a document never matches the two at once.
    const struct {
        const char* Country; // nullptr = no attribute KRAJ
        bool Eu;
        bool Export;
    } cases[] = {{"de", true, false}, {"XI", true, false}, {"PL", false, false}, {"US", false, true},
                 {"", false, false},  {nullptr, false, false}};
    for (const auto& c : cases) {
        // Stands in for a document's text attributes. False means the attribute is absent, while
        // true with an empty text means it is present but blank.
        auto texts = [&](const QString& AName, QString& AText) {
            if (AName != QLatin1String("KRAJ") || !c.Country)
                return false;
            AText = QString::fromLatin1(c.Country);
            return true;
        };
        // Scheme 0 is the EU one and scheme 1 the export one, as in the built-in order for this
        // unit type. Lower-case "de" must work as well.
        EXPECT_EQ(ConditionHolds(schemes.at(0).Condition, texts, {}), c.Eu) << (c.Country ? c.Country : "-");
        EXPECT_EQ(ConditionHolds(schemes.at(1).Condition, texts, {}), c.Export) << (c.Country ? c.Country : "-");
    }
}

TEST_F(KrStandardSchemesTest, StandardSchemesOfOneSourceKindInSelectionOrder)
{
    QList<int> orders;
    for (const TKrScheme& s : TKrStandardSchemes::ForSource(kskSalesInvoice, kutSmall))
        orders << s.Order;
    // These are the schemes' own order numbers in rising sequence, although the built-in list puts
    // the EU and export schemes first.
    EXPECT_EQ(orders, QList<int>({3, 4, 5, 10}));
    EXPECT_TRUE(TKrStandardSchemes::ForSource(kskCash, kutSmall).isEmpty());
    // The built-in list has these two the other way round, so the selection sorts and does not
    // merely filter.
    EXPECT_EQ(TplNames(TKrStandardSchemes::ForSource(kskNote, kutNonProfit)),
              QStringList({QStringLiteral("Nota odsetkowa otrzymana"), QStringLiteral("Nota odsetkowa wystawiona")}));
}

TEST_F(KrStandardSchemesTest, CategoryAccountsDependOnTheUnitType)
{
    struct Case {
        TKrUnitType Unit;
        const char* Vat;
        const char* Partner;
        const char* Revenue;
        int Count;
    };
    // The empty partner account means that the non-profit set has no WSPOLNIK entry, which is why
    // it counts 30 and not 31.
    const Case cases[] = {{kutMicro, "222", "240", "700", 31},
                          {kutSmall, "224", "249", "700", 31},
                          {kutOther, "224", "249", "700", 31},
                          {kutNonProfit, "222", "", "720", 30}};
    for (const Case& c : cases) {
        const TKrCategoryAccounts accounts = TKrStandardSchemes::CategoryAccounts(c.Unit);
        EXPECT_EQ(accounts.size(), c.Count);
        EXPECT_EQ(TplAccountOf(accounts, kckBankOperation, "VAT"), QString::fromLatin1(c.Vat));
        EXPECT_EQ(TplAccountOf(accounts, kckBankOperation, "WSPOLNIK"), QString::fromLatin1(c.Partner));
        for (const char* code : {"PRODUKTY", "USLUGI", "INNE"})
            EXPECT_EQ(TplAccountOf(accounts, kckRevenue, code), QString::fromLatin1(c.Revenue));
        EXPECT_EQ(TplAccountOf(accounts, kckRevenue, "TOWARY"), QStringLiteral("730"));
        EXPECT_EQ(TplAccountOf(accounts, kckPurchaseCost, "TOWARY"), QStringLiteral("731"));
        EXPECT_EQ(TplAccountOf(accounts, kckBankOperation, "PRACOWNIK"), QStringLiteral("234-{PRACOWNIK}"));
        // Loops over copies because a template has no company, and one is filled in before
        // validation.
        for (TKrCategoryAccount a : accounts) {
            a.CompanyId = 1;
            EXPECT_EQ(a.Validate(), QString()) << a.Code.toStdString();
            // Stock accounts are left to the providers; the built-in set has none.
            EXPECT_NE(a.Kind, kckStock);
        }
    }
}

TEST_F(KrStandardSchemesTest, ProviderSchemesReplaceByNameOrDefaultOrAreAppended)
{
    EXPECT_THROW(TKrStandardSchemes::RegisterProvider(QStringLiteral("  "), {}, {}, {}), EArgumentException);
    try {
        TKrStandardSchemes::RegisterProvider(QString(), {}, {}, {});
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rejestracja wzorców schematów wymaga nazwy modułu."));
    }

    // Five schemes cover the ways of merging: one replaces by name, one replaces as default, and
    // three find no place to take and are appended.
    TKrSchemes fromModule;
    fromModule << TplProviderScheme(kskDepreciation, QStringLiteral(" AMORTYZACJA "), false)   // by name
               << TplProviderScheme(kskSalesInvoice, QStringLiteral("FAKTURA SPRZEDAŻY"), false) // Ż is not ż
               << TplProviderScheme(kskPurchaseInvoice, QStringLiteral("Zakup z modułu"), true)  // the kind's default
               << TplProviderScheme(kskPurchaseInvoice, QStringLiteral("Zakup dodatkowy"), false)
               << TplProviderScheme(kskCash, QStringLiteral("Raport kasowy"), true);
    // The lambda refers to the local list, so assigning new content to it later changes what the
    // provider returns without another registration.
    TKrStandardSchemes::RegisterProvider(TplTestProvider(), [&](TKrUnitType) { return fromModule; }, {}, {});

    const TKrSchemes schemes = TKrStandardSchemes::Schemes(kutSmall);
    const QStringList names = TplNames(schemes);
    // Two of the five replace built-in entries, so only three are added to the twelve.
    ASSERT_EQ(schemes.size(), 12 + 3);
    // The match ignores outer spaces and ASCII case, but the name itself is kept as the module
    // gave it.
    EXPECT_EQ(names.at(8), QStringLiteral(" AMORTYZACJA "));
    EXPECT_EQ(schemes.at(8).Id, 0);
    EXPECT_EQ(schemes.at(8).CompanyId, 0);
    EXPECT_EQ(schemes.at(8).Version, 0);
    // The module's upper-case name did not match and it is not a default, so the built-in scheme
    // stays and the other one lands at index 12.
    EXPECT_EQ(names.at(2), QStringLiteral("Faktura sprzedaży"));
    // No built-in scheme has this name, but it is the default for purchase invoices, so it takes
    // the place of the built-in default at index 4.
    EXPECT_EQ(names.at(4), QStringLiteral("Zakup z modułu"));
    EXPECT_EQ(names.mid(12), QStringList({QStringLiteral("FAKTURA SPRZEDAŻY"), QStringLiteral("Zakup dodatkowy"),
                                          QStringLiteral("Raport kasowy")}));
    EXPECT_EQ(TplNames(TKrStandardSchemes::ForSource(kskCash, kutSmall)), QStringList({QStringLiteral("Raport kasowy")}));

    // A default under a new name takes the place of the built-in default of its kind.
    fromModule = {TplProviderScheme(kskSalesInvoice, QStringLiteral("FAKTURA SPRZEDAŻY"), true)};
    EXPECT_EQ(TplNames(TKrStandardSchemes::Schemes(kutSmall)).at(2), QStringLiteral("FAKTURA SPRZEDAŻY"));
    EXPECT_EQ(TKrStandardSchemes::Schemes(kutSmall).size(), 12);

    // A provider that fails passes its error on.
    fromModule.clear();
    // The first provider now returns nothing, so the error can come only from this one. It must
    // end the whole call instead of giving a partial list.
    TKrStandardSchemes::RegisterProvider(QStringLiteral("Drugi"), [](TKrUnitType) -> TKrSchemes {
        throw EKrError(QStringLiteral("Moduł niedostępny."));
    }, {}, {});
    EXPECT_THROW(TKrStandardSchemes::Schemes(kutSmall), EKrError);
}

TEST_F(KrStandardSchemesTest, ProviderCategoryAccountsNeverOverrideOnesAlreadyThere)
{
    // Sets an id, a version and a foreign company that must not survive the merge, and takes codes
    // in mixed case with stray spaces.
    auto account = [](TKrCategoryKind AKind, const char* ACode, const char* ANumber) {
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, 5, AKind);
        a.Id = 8;
        a.Version = 2;
        a.Code = QString::fromUtf8(ACode);
        a.AccountNumber = QString::fromLatin1(ANumber);
        return a;
    };
    // The first code clashes with a built-in one, the next two clash with each other once tidied,
    // and the last depends on the unit type.
    TKrStandardSchemes::RegisterProvider(TplTestProvider(), {}, [&](TKrUnitType AUnit) {
        return TKrCategoryAccounts{account(kckRevenue, "towary ", "799"), account(kckStock, " pz", "330"),
                                   account(kckStock, "PZ", "331"),
                                   account(kckRevenue, "licencje", AUnit == kutMicro ? "701" : "702")};
    }, {});
    TKrStandardSchemes::RegisterProvider(QStringLiteral("Drugi"), {}, [&](TKrUnitType) {
        return TKrCategoryAccounts{account(kckRevenue, "LICENCJE", "703"), account(kckStock, "WZ", "332")};
    }, {});
    const TKrCategoryAccounts accounts = TKrStandardSchemes::CategoryAccounts(kutMicro);
    // Six accounts are offered and three are new: PZ, LICENCJE and WZ.
    ASSERT_EQ(accounts.size(), 31 + 3);
    EXPECT_EQ(TplAccountOf(accounts, kckRevenue, "TOWARY"), QStringLiteral("730"));
    // Of two entries with the same kind and code the first wins, so 330 stays and 331 is dropped.
    EXPECT_EQ(TplAccountOf(accounts, kckStock, "PZ"), QStringLiteral("330"));
    // The first provider gave 701 for this unit type; the 703 from the second comes too late.
    EXPECT_EQ(TplAccountOf(accounts, kckRevenue, "LICENCJE"), QStringLiteral("701"));
    EXPECT_EQ(TplAccountOf(accounts, kckStock, "wz"), QStringLiteral("332"));
    // Index 31 is the first place after the built-in accounts. Unlike a scheme name, the code is
    // stored tidied: " pz" became "PZ".
    const TKrCategoryAccount& added = accounts.at(31);
    EXPECT_EQ(added.Code, QStringLiteral("PZ"));
    EXPECT_EQ(added.Id, 0);
    EXPECT_EQ(added.CompanyId, 0);
    EXPECT_EQ(added.Version, 0);
    EXPECT_EQ(accounts.at(32).Code, QStringLiteral("LICENCJE"));
}

TEST_F(KrStandardSchemesTest, RegistrationUnderTheSameNameReplacesInPlace)
{
    // Other modules may have registered already, so sizes and positions below are counted from
    // here.
    const int before = static_cast<int>(TKrStandardSchemes::Providers().size());
    TKrStandardSchemes::RegisterProvider(TplTestProvider(), [](TKrUnitType) {
        return TKrSchemes{TplProviderScheme(kskCash, QStringLiteral("Pierwszy"), true)};
    }, {}, {});
    TKrStandardSchemes::RegisterProvider(QStringLiteral("Drugi"), {}, {}, {});
    // Differs from the first registration only in case and spaces, so it counts as the same name
    // and takes over that entry.
    TKrStandardSchemes::RegisterProvider(QStringLiteral(" testowewzorce "), [](TKrUnitType) {
        return TKrSchemes{TplProviderScheme(kskCash, QStringLiteral("Zastępujący"), true)};
    }, {}, [](const TKrScheme&, TDateTime, TKrSourceDocument&) { return true; });
    const TKrTemplateProviders providers = TKrStandardSchemes::Providers();
    // Three registrations leave two entries, because the third replaced the first.
    ASSERT_EQ(providers.size(), before + 2);
    // The entry keeps its place ahead of the second provider but takes the new spelling, without
    // the spaces.
    EXPECT_EQ(providers.at(before).Name, QStringLiteral("testowewzorce"));
    EXPECT_TRUE(static_cast<bool>(providers.at(before).Sample));
    EXPECT_EQ(providers.at(before + 1).Name, QStringLiteral("Drugi"));
    // Only the replacement's scheme is listed, so the earlier callback is no longer asked.
    EXPECT_EQ(TplNames(TKrStandardSchemes::ForSource(kskCash, kutSmall)), QStringList({QStringLiteral("Zastępujący")}));
    TKrStandardSchemes::UnregisterProvider(QStringLiteral("TESTOWEWZORCE"));
    // Removing an unknown name must neither throw nor touch the other entries.
    TKrStandardSchemes::UnregisterProvider(QStringLiteral("nieznany"));
    EXPECT_EQ(TKrStandardSchemes::Providers().size(), before + 1);
    EXPECT_TRUE(TKrStandardSchemes::ForSource(kskCash, kutSmall).isEmpty());
}

TEST_F(KrStandardSchemesTest, PreviewSamplesSatisfyTheSchemeCondition)
{
    const TDateTime date = EncodeDate(2025, 3, 10);
    // Each row names a scheme condition and the attribute that shows which sample was chosen. For
    // KRAJ<>PL the plain sample, with PL, does not fit, so the variant with DE is taken.
    const struct {
        TKrSourceKind Kind;
        const char* Condition;
        const char* Name;
        const char* Expected;
    } cases[] = {
        {kskSalesInvoice, "KRAJ<>PL", "KRAJ", "DE"},
        {kskSalesInvoice, "RODZAJ=KOR", "RODZAJ", "KOR"},
        {kskSalesInvoice, "KRAJ=FR", "KRAJ", "PL"},    // no variant holds: the plain sample
        {kskSalesInvoice, "KRAJ ~ PL", "KRAJ", "PL"},  // unreadable: the plain sample
        {kskNote, "RODZAJ=OTRZYMANA", "RODZAJ", "OTRZYMANA"},
        {kskSalesInvoice, "", "TERMIN", "2025-03-24"},
    };
    for (const auto& c : cases) {
        TKrScheme s;
        InitKrScheme(s, 1, c.Kind);
        s.Condition = QString::fromLatin1(c.Condition);
        const TKrSourceDocument d = TKrStandardSchemes::SampleDocument(s, date);
        EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(d.Attributes, QString::fromLatin1(c.Name)), QString::fromLatin1(c.Expected))
            << c.Condition;
    }
    const TKrSourceDocument purchase = TKrStandardSchemes::BuiltInSample(kskPurchaseInvoice, date);
    EXPECT_EQ(purchase.Refs.size(), 1);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(purchase.Refs, QStringLiteral("KONTRAHENT")), 2);
    EXPECT_EQ(TKrSchemeEngine::DocumentValue(purchase, QStringLiteral("NETTO")), Currency::FromInt(1000));
    // Payroll yields a general document with a DOK number, described by the caption of its kind.
    const TKrSourceDocument other = TKrStandardSchemes::BuiltInSample(kskPayroll, date);
    EXPECT_EQ(other.Number, QStringLiteral("DOK/1/PRZYKŁAD"));
    EXPECT_EQ(other.Description, KrSourceKindCaption(kskPayroll));

    TKrSampleDictionary dictionary;
    TKrDictionaryItem item;
    ASSERT_TRUE(dictionary.Find(7, kdkContractor, 2, item));
    // The code is the id padded with zeros to five digits.
    EXPECT_EQ(item.Code, QStringLiteral("00002"));
    EXPECT_EQ(item.Name, KrDictionaryKindCaption(kdkContractor) + QStringLiteral(" - obiekt przykładowy 2"));
    // An id of zero finds nothing, even for a kind that has items; the next check does the same
    // for the kind that stands for none.
    EXPECT_FALSE(dictionary.Find(7, kdkContractor, 0, item));
    EXPECT_FALSE(dictionary.Find(7, kdkNone, 2, item));
    EXPECT_EQ(dictionary.GetItems(7, kdkBankAccount).size(), 2);
    EXPECT_TRUE(dictionary.GetItems(7, kdkNone).isEmpty());
}
