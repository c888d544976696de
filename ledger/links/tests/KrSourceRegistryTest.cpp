/*
 * Checks the wiring between the program's data and the accounting books: which document sources
 * and dictionaries are registered, whose exchange rates apply, how contractors are named for JPK
 * files, and how purchase documents use the books' accounts and journal. Tests on the shared
 * fixture start from a Context that has already installed these links. The plain tests build their
 * own objects, and one of them watches the links appear and vanish with a context. The function
 * for picking an account is held by a class rather than an object, so the test that sets it also
 * removes it.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "db/uDbMigrations.h"

#include "ledger/links/uKrLinkDictionaries.h"
#include "ledger/links/uKrLinkPurchaseAccounts.h"
#include "ledger/links/uKrLinkPurchaseRevert.h"
#include "ledger/links/uKrLinkSources.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uKrSourceRegistry.h"
#include "ledger/statements/uKrJpkGenerator.h"
#include "platform/testing/MessageOf.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "vat/register/uTaxOffices.h"

TEST_F(KrBooksFlowTest, RegistryHoldsSalesPurchasesVatBankNotesDepreciationAndCashThenTheirDictionaries)
{
    EXPECT_EQ(MessageOf([] { KrSourceRegistryStandard(nullptr, DefaultKrSourceSettings()); }),
              QString::fromUtf8("Rejestr źródeł ksiąg wymaga połączenia z bazą danych."));

    auto captions = [&] {
        QStringList r;
        for (const IKrDocumentSourcePtr& s : Context.DocumentSources())
            r << s->Caption();
        return r;
    };
    const QStringList expected{QString::fromUtf8("Faktury sprzedaży i korekty"), QStringLiteral("Raporty dobowe z kas fiskalnych"),
                               QStringLiteral("Faktury zakupu i korekty"),
                               QStringLiteral("Rozliczenie VAT (deklaracje JPK_V7)"), QString::fromUtf8("Wyciągi bankowe"),
                               QStringLiteral("Noty odsetkowe"), QString::fromUtf8("Amortyzacja i środki trwałe"),
                               QStringLiteral("Dowody kasowe KP / KW"), QString::fromUtf8("Rozliczenia międzyokresowe (RMK, RMP)"),
                               QStringLiteral("Delegacja")};
    EXPECT_EQ(captions(), expected);
    Context.SourcesChanged();
    EXPECT_EQ(captions(), expected) << "a rebuild registers no kind twice";
    // The standard registry holds nine sources where the context lists ten. Adding another sales
    // source replaces the one of the same kind, so the size stays nine and sales stays first.
    std::unique_ptr<TKrSourceRegistry> registry = KrSourceRegistryStandard(&Db.Connection(), DefaultKrSourceSettings());
    registry->AddSource(std::make_shared<TKrSalesInvoiceSource>(&Db.Connection(), DefaultKrSalesSourceOptions()));
    ASSERT_EQ(registry->Sources().size(), 9);
    EXPECT_EQ(registry->Sources()[0]->Kind(), kskSalesInvoice) << "replaced in place";
    EXPECT_TRUE(registry->DictionaryObject().HasKind(kdkContractor));
    EXPECT_TRUE(registry->DictionaryObject().HasKind(kdkBankAccount));
    EXPECT_TRUE(registry->DictionaryObject().HasKind(kdkCash));
    QList<TKrDictionaryKind> dictionaries;
    for (const IKrDictionaryProviderPtr& p : registry->DictionaryObject().Providers())
        dictionaries << p->Kind();
    EXPECT_EQ(dictionaries, (QList<TKrDictionaryKind>{kdkContractor, kdkBankAccount, kdkFixedAsset, kdkVehicle, kdkProject, kdkTaxOffice,
                                                      kdkCurrency, kdkEmployee, kdkCash}));
    TKrSourceSettings taxPlan = DefaultKrSourceSettings();
    taxPlan.DepreciationPlan = kdpTax;
    IKrDocumentSourcePtr depreciation;
    // The registry is a temporary that is gone before the caption is read, so the pointer filled
    // in by FindSource has to keep the source alive.
    ASSERT_TRUE(KrSourceRegistryStandard(&Db.Connection(), taxPlan)->FindSource(kskDepreciation, depreciation));
    EXPECT_EQ(depreciation->Caption(), u"Amortyzacja (plan podatkowy)");

    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    TKrDictionaryItem item;
    ASSERT_TRUE(Context.Dictionary()->Find(Firm.Id, kdkContractor, alfa, item));
    // The code is the id padded with zeros to five digits, so id 1 becomes 00001.
    EXPECT_EQ(item.Code, QStringLiteral("%1").arg(alfa, 5, 10, QLatin1Char('0')));
    EXPECT_EQ(item.Name, QStringLiteral("Alfa sp. z o.o."));
    EXPECT_FALSE(Context.Dictionary()->Find(Firm.Id, kdkContractor, 999, item));
    EXPECT_FALSE(Context.Dictionary()->Find(Firm.Id, kdkBankAccount, 1, item));
}

TEST_F(KrBooksFlowTest, SourcesTakeTheSettingsRatesElseTheProgramsElseTheStoredOnes)
{
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    TInvoice inv = IssuedInvoice(EncodeDate(2026, 3, 10), alfa, QStringLiteral("Serwis"), QStringLiteral("h"), "100.00");
    // Turns the issued invoice into a euro one without a rate of its own, so the rate has to come
    // from outside the document.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE faktura SET waluta = 'EUR', kurs_waluty = NULL WHERE id = %1").arg(inv.Id))
        .ExecSQL();
    // Builds a new registry on each call, so changes made to the data and settings between calls
    // take effect. The first source is the sales one. No document gives an empty string, which
    // cannot be mistaken for the 0.00 of a missing rate.
    auto marchNet = [&](const TKrProgramData& AData, const TKrCompanySourceSettings& ASettings) {
        std::unique_ptr<TKrSourceRegistry> r = TKrLinkSources::BuildRegistry(AData, ASettings);
        const TKrSourceDocuments docs = r->Sources()[0]->GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
        return docs.isEmpty() ? QString() : TKrNamedValueArrayHelper::ValueOf(docs[0].Values, QStringLiteral("NETTO")).ToPlainString();
    };
    TKrProgramData data{&Db.Connection(), &Companies, QStringLiteral("Ardeno"), {}};
    TKrCompanySourceSettings settings;
    InitKrCompanySourceSettings(settings);
    EXPECT_EQ(marchNet(data, settings), QStringLiteral("0.00")) << "no stored rate";
    // The program's rate applies while the settings have none: 100.00 at 4.0 gives 400.00.
    data.Rates = [](const QString&, TDateTime, double& ARate) {
        ARate = 4.0;
        return true;
    };
    EXPECT_EQ(marchNet(data, settings), QStringLiteral("400.00"));
    // The settings' rate goes before the program's, which is still set. It answers only for EUR on
    // 10 March, the date the invoice was created with, so 450.00 also shows which currency and day
    // the source asks for.
    settings.Sources.Rates = [](const QString& ACurrency, TDateTime ADay, double& ARate) {
        ARate = ACurrency.trimmed() == QLatin1String("EUR") && ADay == EncodeDate(2026, 3, 10) ? 4.5 : 0;
        return ARate > 0;
    };
    EXPECT_EQ(marchNet(data, settings), QStringLiteral("450.00"));
}

TEST_F(KrBooksFlowTest, JpkPartiesAreCodedByIdAndNamedByTheirTaxCountry)
{
    EXPECT_EQ(MessageOf([] { TKrContractorJpkParties(nullptr); }),
              QString::fromUtf8("Kontrahenci JPK wymagają połączenia z bazą danych."));
    // Seven contractors give ids 1 to 7, which the fixed ids below rely on. The assertion stops
    // the test if the numbering differs.
    int last = 0;
    for (int i = 0; i < 7; ++i)
        last = SavedContractor(QStringLiteral("K%1").arg(i), QStringLiteral("7251801126"));
    ASSERT_EQ(last, 7);
    // The padding, the lower case and the blank full name are there to be cleaned up: the lookup
    // is expected to trim the values and to turn the country into DE.
    TDbQuery(Db.Connection(), QStringLiteral("UPDATE kontrahent SET rodzaj_identyfikatora = 2, kraj_identyfikatora = ' de ', "
                                             "identyfikator_podatkowy = ' 123456789 ', nazwa = '  ' WHERE id = 7"))
        .ExecSQL();
    const std::shared_ptr<IKrJpkParties> parties = Context.JpkParties();
    TKrJpkParty party;
    ASSERT_TRUE(parties->Find(Firm.Id, 7, party));
    EXPECT_EQ(party.ContractorId, 7);
    EXPECT_EQ(party.Code, QStringLiteral("00007"));
    EXPECT_EQ(party.CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(party.TaxId, QStringLiteral("123456789"));
    EXPECT_EQ(party.Name, QStringLiteral("K6")) << "the short name without a full one";
    ASSERT_TRUE(parties->Find(Firm.Id, 1, party));
    EXPECT_EQ(party.CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(party.TaxId, QStringLiteral("7251801126"));
    EXPECT_FALSE(parties->Find(Firm.Id, 0, party));
    EXPECT_FALSE(parties->Find(Firm.Id, 99, party));
    // The last successful lookup filled party with contractor 1. A miss has to empty it, or a
    // caller could go on using the earlier contractor's code.
    EXPECT_TRUE(party.Code.isEmpty());
}

TEST_F(KrBooksFlowTest, TheJpkKrPdFileNamesContractorsByTheRegistersCodes)
{
    int id = 0;
    // Saves contractors until the last id reaches 42, the id the document uses. Two digits make
    // the padding to 00042 visible.
    while (id < 42)
        id = SavedContractor(QStringLiteral("K%1").arg(id), QStringLiteral("7251801126"));
    TKrDocument d;
    InitKrDocument(d, Firm.Id, Year.Id);
    d.PostingDate = EncodeDate(2026, 3, 5);
    d.JournalCode = QStringLiteral("PK");
    d.DocumentKind = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("PK/1");
    d.Description = QStringLiteral("Rozliczenie");
    d.ContractorId = 42;
    for (const TKrSide side : {ksDebit, ksCredit}) {
        TKrEntry e;
        e.Side = side;
        e.AccountNumber = side == ksDebit ? QStringLiteral("100") : QStringLiteral("201");
        e.Amount = KrMoney("10.00");
        d.Entries.append(e);
    }
    Context.Journals().Save(d, Admin.Login);
    Context.Journals().Approve(d.Id, Admin.Login);
    const std::shared_ptr<IKrJpkParties> parties = Context.JpkParties();
    // The generator gets a bare pointer, so parties must outlive it; being declared first, it is
    // destroyed later.
    TKrJpkGenerator generator(&Context.Books(), &Context.Journals(), parties.get());
    const TKrJpkData data = generator.Collect(Firm, Year.Id);
    // Of all the contractors saved above, only the one named in the approved document is
    // collected.
    ASSERT_EQ(data.Parties.size(), 1);
    EXPECT_EQ(data.Parties[0].Code, QStringLiteral("00042"));
    EXPECT_EQ(data.Parties[0].TaxId, QStringLiteral("7251801126"));
    EXPECT_EQ(data.Parties[0].CountryCode, QStringLiteral("PL"));
    EXPECT_TRUE(data.PartiesAdapter);
}

TEST_F(KrBooksFlowTest, PurchaseLineAccountIsALowestLevelAccountOfTheYear)
{
    std::shared_ptr<IPurchaseAccounts> accounts = CreatePurchaseAccounts(&Db.Connection());
    ASSERT_TRUE(accounts) << "installed while the context exists";
    const int alfa = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    TKrAccount parent, sub;
    ASSERT_TRUE(Context.Books().FindAccountByNumber(Year.Id, QStringLiteral("201"), parent));
    InitKrAccount(sub, Firm.Id, Year.Id);
    // With a subaccount such as 201-00001 in the plan, 201 is no longer an account of the lowest
    // level, which the first refusal below relies on.
    sub.Number = QStringLiteral("201-%1").arg(alfa, 5, 10, QLatin1Char('0'));
    sub.Name = QStringLiteral("Alfa");
    sub.Kind = parent.Kind;
    Context.Books().SaveAccount(sub, Admin.Login);

    const TDateTime march = EncodeDate(2026, 3, 5);
    TPurchaseAccount account;
    // An empty message means the account is accepted. The spaces around 402 are dropped and the
    // name is filled in from the plan.
    EXPECT_EQ(accounts->CheckAccount(Firm.Id, march, QStringLiteral(" 402 "), account), QString());
    EXPECT_EQ(account.Number, QStringLiteral("402"));
    EXPECT_EQ(account.Name, QString::fromUtf8("Usługi obce"));
    // One row for each ground of refusal: an account with subaccounts, a blank number, a day
    // outside the books' years and a number missing from the plan.
    const struct {
        TDateTime Day;
        QString Number, Expected;
    } refused[] = {
        {march, QStringLiteral("201"), QString::fromUtf8("Konto 201 ma analitykę - wskaż konto najniższego poziomu.")},
        {march, QStringLiteral("  "),
         QString::fromUtf8("Podaj numer konta księgowego albo zostaw pole puste (konto kategorii kosztu ze schematu).")},
        {EncodeDate(2025, 12, 31), QStringLiteral("402"),
         QString::fromUtf8("Firma nie ma roku obrotowego ksiąg rachunkowych obejmującego dzień 31.12.2025.")},
        {march, QStringLiteral("999"), QString::fromUtf8("Konta 999 nie ma w planie kont roku obrotowego ") + Year.DisplayName() + u'.'},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(accounts->CheckAccount(Firm.Id, r.Day, r.Number, account), r.Expected) << r.Number.toStdString();
        // In the first round account still holds the accepted 402, so the refusal itself has to
        // clear it.
        EXPECT_TRUE(account.Number.isEmpty());
    }
    EXPECT_EQ(accounts->CheckAccount(Firm.Id, march, sub.Number.toLower(), account), QString());
    EXPECT_EQ(account.Number, sub.Number);
    EXPECT_TRUE(accounts->HasBooks(Firm.Id, march));
    EXPECT_FALSE(accounts->HasBooks(Firm.Id, EncodeDate(2025, 12, 31)));
    EXPECT_FALSE(accounts->HasBooks(0, march));

    QString offered;
    // Takes the place of the account window. It notes what it was offered, ending in 1 when more
    // than 50 accounts were passed, then acts as a cancel when started from 402 and picks 401
    // otherwise.
    TKrPurchaseAccounts::SetPickFunction([&](const TKrAccounts& AAccounts, const TKrYear& AYear, QString& ANumber) {
        offered = ANumber + QLatin1Char('/') + AYear.DisplayName() + QLatin1Char('/') + QString::number(AAccounts.size() > 50);
        if (ANumber == QLatin1String("402"))
            return false;
        ANumber = QStringLiteral("401");
        return true;
    });
    account = MakePurchaseAccount(QStringLiteral("402"), QString());
    EXPECT_FALSE(accounts->PickAccount(Firm.Id, march, account));
    EXPECT_EQ(account.Number, QStringLiteral("402")) << "a cancelled pick changes nothing";
    EXPECT_EQ(offered, QStringLiteral("402/") + Year.DisplayName() + QStringLiteral("/1"));
    account = TPurchaseAccount();
    EXPECT_TRUE(accounts->PickAccount(Firm.Id, march, account));
    EXPECT_EQ(account.Number, QStringLiteral("401"));
    // The pick function set only the number, so the name must have been looked up after it
    // returned.
    EXPECT_FALSE(account.Name.isEmpty());
    offered.clear();
    EXPECT_FALSE(accounts->PickAccount(Firm.Id, EncodeDate(2025, 12, 31), account));
    EXPECT_TRUE(offered.isEmpty()) << "no year, no window";
    // The function captures offered by reference, so it has to be removed before this test's
    // locals go out of scope.
    TKrPurchaseAccounts::SetPickFunction({});

    EXPECT_EQ(MessageOf([] { TKrPurchaseAccounts(nullptr); }),
              QString::fromUtf8("Konta księgowe pozycji zakupu wymagają połączenia z bazą danych."));
}

TEST(KrPurchaseLinks, ContextInstallsTheLinksForItsLifeOnly)
{
    TSignedInAdmin admin;
    RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase db;
    TCompanyRepository companies(&db.Connection());
    {
        // The inner block bounds the life of the context: both links are present inside it and
        // gone right after it.
        TKrBooksContext context(TKrProgramData{&db.Connection(), &companies, QStringLiteral("Ardeno"), {}});
        EXPECT_TRUE(CreatePurchaseAccounts(&db.Connection()));
        EXPECT_TRUE(IsPurchaseRevertLedgerRegistered(QStringLiteral("VerbilDziennik")));

        // A second journal over the same database. Unregistering it must not remove the link that
        // the context registered for its own journal, and the lower-case name in the check shows
        // that the lookup ignores case.
        TKrRepository otherBooks(&db.Connection(), &companies);
        TKrJournalRepository other(&otherBooks);
        TKrPurchaseRevert::Unregister(&other);
        EXPECT_TRUE(IsPurchaseRevertLedgerRegistered(QStringLiteral("verbildziennik"))) << "another journal leaves it";
        EXPECT_EQ(MessageOf([] { TKrPurchaseRevert::Register(nullptr); }),
                  QString::fromUtf8("Rejestracja dziennika ksiąg przy cofaniu zatwierdzenia zakupu wymaga repozytorium dziennika."));
    }
    EXPECT_FALSE(CreatePurchaseAccounts(&db.Connection()));
    EXPECT_FALSE(IsPurchaseRevertLedgerRegistered(QStringLiteral("VerbilDziennik")));
    EXPECT_EQ(MessageOf([] { TKrPurchaseRevertLedger(nullptr); }),
              QString::fromUtf8("Cofnięcie zatwierdzenia dokumentu zakupu w księgach wymaga repozytorium dziennika."));
    UnregisterKrJournalModule();
}

TEST(KrPurchaseLinks, CurrentDocumentsLeaveOutStornoPairs)
{
    TKrDocuments docs(4);
    for (int i = 0; i < docs.size(); ++i)
        docs[i].Id = i + 1;
    docs[2].CorrectedDocumentId = 1; // storno of the first
    docs[3].CorrectedDocumentId = 9; // storno of a document outside the list
    // Document 3 reverses 1, so both leave the list. Document 4 reverses 9, which is not in the
    // list, and leaves on its own. Only 2 is still current.
    const TKrDocuments current = TKrPurchaseRevertLedger::CurrentOf(docs);
    ASSERT_EQ(current.size(), 1);
    EXPECT_EQ(current[0].Id, 2);
}

TEST(KrLinkDictionaries, TaxOfficesByTheirCodeAsNumber)
{
    TKrTaxOfficeDictionary offices;
    const TKrDictionaryItems items = offices.GetItems(1);
    ASSERT_FALSE(items.isEmpty());
    TKrDictionaryItem item;
    ASSERT_TRUE(offices.Find(1, items.first().Id, item));
    EXPECT_EQ(item.Code, items.first().Code);
    // The id is the code read as a number: 0271 has the id 271, and the leading zero survives only
    // in the code.
    EXPECT_EQ(item.Code.toInt(), item.Id);
    if (IndexOfTaxOffice(TaxOfficeList(), QStringLiteral("0271")) >= 0) {
        ASSERT_TRUE(offices.Find(1, 271, item));
        EXPECT_EQ(item.Id, 271);
        EXPECT_EQ(item.Code, QStringLiteral("0271"));
    }
    EXPECT_FALSE(offices.Find(1, 0, item));
    EXPECT_FALSE(offices.Find(1, 99999, item));
}

TEST_F(KrBooksFlowTest, CurrenciesByTheirIsoNumberStoredElseBuiltIn)
{
    EXPECT_EQ(TKrCurrencyDictionary::NumericCode(QStringLiteral(" eur ")), 978);
    EXPECT_EQ(TKrCurrencyDictionary::NumericCode(QStringLiteral("XDR")), 960);
    // The zloty is left out in both directions: PLN gives 0, and its ISO number 985 gives no
    // letters.
    EXPECT_EQ(TKrCurrencyDictionary::NumericCode(QStringLiteral("PLN")), 0);
    EXPECT_EQ(TKrCurrencyDictionary::LetterCode(985), QString());
    EXPECT_EQ(TKrCurrencyDictionary::LetterCode(36), QStringLiteral("AUD"));

    TKrCurrencyDictionary currencies(&Db.Connection());
    if (!TableExists(Db.Connection(), QStringLiteral("kurs_waluty")))
        TExchangeRateRepository(&Db.Connection()).CreateSchema();
    // Emptied so that the first half of the test sees no stored rates and falls back on the
    // built-in table.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM kurs_waluty"));
    TKrDictionaryItems items = currencies.GetItems(Firm.Id);
    ASSERT_EQ(items.size(), 33) << "no stored rates: the built-in table";
    EXPECT_EQ(items[9].Id, 978);
    EXPECT_EQ(items[9].Code, QStringLiteral("EUR"));
    EXPECT_EQ(items[9].Name, QStringLiteral("EUR"));
    TKrDictionaryItem item;
    ASSERT_TRUE(currencies.Find(Firm.Id, 840, item));
    EXPECT_EQ(item.Code, QStringLiteral("USD"));
    EXPECT_FALSE(currencies.Find(Firm.Id, 985, item));

    // One currency from the built-in table and one outside it. Once rates are stored, the list is
    // limited to their currencies, so the 33 entries shrink to USD alone.
    for (const char* code : {"USD", "XYZ"})
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kurs_waluty (waluta, data_kursu, kurs, zrodlo, data_wprowadzenia) "
                                               "VALUES ('%1', '2026-03-02', 4.0, 1, '2026-03-02')")
                                    .arg(QLatin1String(code)));
    items = currencies.GetItems(Firm.Id);
    ASSERT_EQ(items.size(), 1) << "a stored currency outside the table is left out";
    EXPECT_EQ(items[0].Id, 840);
}
