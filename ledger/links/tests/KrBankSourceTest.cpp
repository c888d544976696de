/*
 * Checks how bank operations become source documents for the books. The first two tests work in
 * memory: they run the classifier and the party and tax lookups on hand-made operations. The
 * others import statements into the temporary database and read them back through the bank source,
 * which groups the operations by statement and month, classifies them and converts foreign amounts
 * when a rate is found. The last test follows people from the civil-contract register to the bank,
 * the cash desks and the employee dictionary.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "finance/transfers/uTransferRepository.h"
#include "ledger/links/uKrBankSource.h"
#include "ledger/links/uKrCashSource.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "payroll/contracts/uCivilContractRepository.h"

namespace {

// Kept as bare digits. The ledger case below puts PL in front of it and must still be recognised
// as the firm's own account.
const QString KrOwnAccount = QStringLiteral("61109010140000071219812874");
// The counterparty account of the three tax payments in the table. It marks them as tax, and the
// form symbol in the title then separates VAT, PIT and the rest.
const QString KrTaxMicroAccount = QStringLiteral("83101000712221234567890123");

// The settlement state and document kind keep their defaults; cases that need a settled operation
// set them afterwards.
TStoredBankOperation KrBankOp(const char* AAmount, const QString& ATitle, const QString& ACounterparty = {},
                              const QString& AAccount = {})
{
    TStoredBankOperation op;
    op.Operation.Amount = KrMoney(AAmount);
    op.Operation.Title = ATitle;
    op.Operation.CounterpartyName = ACounterparty;
    op.Operation.CounterpartyAccount = AAccount;
    return op;
}

// Puts the whole outcome in one text, so one comparison covers it all. NALEZNOSC/KONTRAHENT/11/0
// is contractor 11 with no employee.
QString KrRuleText(const TKrBankRule& ARule)
{
    return ARule.Category + QLatin1Char('/') + ARule.Rule + QLatin1Char('/') + QString::number(ARule.ContractorId) + QLatin1Char('/')
           + QString::number(ARule.EmployeeId);
}

// The name is normalised here because the search compares normalised names. Accounts are stored as
// given, so callers pass bare digits without blanks or the country letters.
TKrBankParty KrParty(qint32 AId, const char* AName, const char* ATaxId, QStringList AAccounts)
{
    return {AId, TKrSourceTools::NormalizeText(QString::fromUtf8(AName)), QString::fromLatin1(ATaxId), std::move(AAccounts)};
}

Currency KrLineValue(const TKrSourceLine& ALine, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(ALine.Values, QString::fromLatin1(AName));
}

} // namespace

TEST(KrBankSource, OperationsAreClassifiedByTheFirstRuleThatHolds)
{
    TKrBankContext context;
    context.OwnAccounts = {KrOwnAccount};
    context.OwnerNames = {QStringLiteral("Jan Nowak")};
    // Contractors 11 and 14 share name, tax id and account, so any match on them must give 11, the
    // earlier one. AB and ABC test the shortest name that may match: two letters are too few,
    // three are enough.
    context.Contractors = {KrParty(11, "Alfa sp. z o.o.", "7251801126", {QStringLiteral("12105000997603123456789123")}),
                           KrParty(12, "AB", "", {}), KrParty(13, "ABC", "", {}),
                           KrParty(14, "Alfa sp. z o.o.", "7251801126", {QStringLiteral("12105000997603123456789123")})};
    context.Employees = {KrParty(21, "Anna Kowalska", "", {QStringLiteral("27114020040000350230599137")})};

    TStoredBankOperation sale = KrBankOp("1230.00", QStringLiteral("FV/1"), QStringLiteral("Alfa"));
    sale.State = bosSettled;
    sale.DocumentKind = bdkSale;
    // The copy keeps the settled state of the sale, and the ZUS case below also keeps the negative
    // amount of this one.
    TStoredBankOperation purchase = sale;
    purchase.DocumentKind = bdkPurchase;
    purchase.Operation.Amount = KrMoney("-100.00");
    TStoredBankOperation zus = purchase;
    zus.DocumentKind = bdkZus;
    // Settled on a ledger record: the other rules decide.
    TStoredBankOperation ledger = KrBankOp("-50.00", QStringLiteral("Przelew"), QString(), QStringLiteral("PL") + KrOwnAccount);
    ledger.State = bosSettled;
    ledger.DocumentKind = bdkLedger;
    TStoredBankOperation split = KrBankOp("123.00", QStringLiteral("Zapłata"), QStringLiteral("Nieznany"));
    // Neither the name nor an account leads to a contractor here, so contractor 11 can be found by
    // the tax id alone, with its dashes ignored.
    split.Operation.SplitTaxId = QStringLiteral("725-180-11-26");

    // The sign picks the side: 500.00 from contractor 11 is NALEZNOSC, -500.00 to the same one is
    // ZOBOWIAZANIE. For a known employee the title decides: a contract gives UMOWY, a business
    // trip PRACOWNIK, anything else here WYNAGRODZENIA. A fee stays PROWIZJA in both directions,
    // so a refunded one is not taken for a customer's payment. The last two cases show what is
    // left when no rule recognises the operation.
    const struct {
        TStoredBankOperation Operation;
        const char* Expected;
    } cases[] = {
        {sale, "NALEZNOSC/FAKTURA_SPRZEDAZY/5/0"},
        {purchase, "ZOBOWIAZANIE/FAKTURA_ZAKUPU/5/0"},
        {zus, "ZUS/ZAPLATA_ZUS/0/0"},
        {ledger, "PRZELEW_WLASNY/RACHUNEK_WLASNY/0/0"},
        {KrBankOp("-900.00", QStringLiteral("Składki 03/2026"), QStringLiteral("ZUS")), "ZUS/RACHUNEK_ZUS/0/0"},
        {KrBankOp("-230.00", QStringLiteral("/TI/N5260250274/OKR/26M03/SFP/VAT-7/TXT/VAT"), QString(), KrTaxMicroAccount),
         "VAT/PODATEK/0/0"},
        {KrBankOp("-120.00", QStringLiteral("/TI/N5260250274/OKR/26M03/SFP/PIT4R/TXT/zaliczka"), QString(), KrTaxMicroAccount),
         "PIT/PODATEK/0/0"},
        {KrBankOp("-19.00", QStringLiteral("/TI/N5260250274/OKR/26M03/SFP/PCC-3/TXT/umowa"), QString(), KrTaxMicroAccount),
         "PODATKI_INNE/PODATEK/0/0"},
        {KrBankOp("-300.00", QStringLiteral("Rachunek do umowy zlecenia 2/2026"), QStringLiteral("Anna Kowalska")), "UMOWY/OSOBA/0/21"},
        {KrBankOp("-80.00", QString::fromUtf8("Rozliczenie delegacji Kraków"), QString(), QStringLiteral("27 1140 2004 0000 3502 3059 9137")),
         "PRACOWNIK/OSOBA/0/21"},
        {KrBankOp("-5000.00", QStringLiteral("Za marzec"), QStringLiteral("ANNA KOWALSKA")), "WYNAGRODZENIA/OSOBA/0/21"},
        {KrBankOp("500.00", QStringLiteral("Zaliczka"), QString(), QStringLiteral("PL12105000997603123456789123")),
         "NALEZNOSC/KONTRAHENT/11/0"},
        {KrBankOp("-500.00", QStringLiteral("Zwrot"), QStringLiteral("alfa sp. z o.o.")), "ZOBOWIAZANIE/KONTRAHENT/11/0"},
        {split, "NALEZNOSC/KONTRAHENT/11/0"},
        {KrBankOp("10.00", QStringLiteral("Wpłata"), QStringLiteral("AB")), "NALEZNOSC/WPLYW_NIEROZPOZNANY/0/0"},
        {KrBankOp("10.00", QStringLiteral("Wpłata"), QStringLiteral("ABC")), "NALEZNOSC/KONTRAHENT/13/0"},
        {KrBankOp("2000.00", QStringLiteral("Dopłata do kapitału"), QStringLiteral("Jan Nowak")), "WSPOLNIK/WSPOLNIK/0/0"},
        {KrBankOp("-400.00", QString::fromUtf8("Wypłata z bankomatu")), "GOTOWKA/GOTOWKA/0/0"},
        {KrBankOp("-400.00", QStringLiteral("Wyplata ATM 1234")), "GOTOWKA/GOTOWKA/0/0"},
        {KrBankOp("0.42", QStringLiteral("Kapitalizacja")), "ODSETKI/ODSETKI/0/0"},
        {KrBankOp("-25.00", QStringLiteral("Prowizja od kredytu obrotowego")), "PROWIZJA_FINANSOWA/PROWIZJA/0/0"},
        {KrBankOp("-10.00", QString::fromUtf8("Opłata za prowadzenie rachunku")), "PROWIZJA/PROWIZJA/0/0"},
        {KrBankOp("10.00", QString::fromUtf8("Zwrot opłaty za przelew")), "PROWIZJA/PROWIZJA/0/0"},
        {KrBankOp("-6000.00", QStringLiteral("Wynagrodzenie 03/2026")), "WYNAGRODZENIA/WYNAGRODZENIE/0/0"},
        {KrBankOp("-700.00", QString::fromUtf8("Umowa o dzieło 4/2026")), "UMOWY/UMOWA/0/0"},
        {KrBankOp("70.00", QStringLiteral("Przelew")), "NALEZNOSC/WPLYW_NIEROZPOZNANY/0/0"},
        {KrBankOp("-70.00", QStringLiteral("Przelew")), "POZOSTALE_KOSZTY/WYDATEK_BEZ_DOKUMENTU/0/0"},
    };
    // Searched one by one and through the index: the same first party.
    for (const bool indexed : {false, true}) {
        // The index is built on the second pass because it stays in the context; built earlier, it
        // would leave the plain search untested.
        if (indexed)
            IndexContext(context);
        // The 5 is the contractor of the settled document. It shows up in the sale and purchase
        // results; the other cases must ignore it, the settled ZUS payment included.
        for (const auto& c : cases)
            EXPECT_EQ(KrRuleText(ClassifyBankOperation(c.Operation, context, 5)), QString::fromLatin1(c.Expected))
                << c.Operation.Operation.Title.toStdString() << (indexed ? " (indexed)" : "");
    }
}

TEST(KrBankSource, PartiesAndTaxCategoriesAreFoundOnNormalisedTexts)
{
    // The searches give a position in this list and not the party's id: Beta has id 1 but is found
    // at 0. No match is -1.
    const TKrBankParties parties = {KrParty(1, "Beta", "1234563218", {QStringLiteral("12105000997603123456789123")}),
                                    KrParty(2, "Gamma", "PL5260250274", {})};
    EXPECT_EQ(FindPartyByAccount(parties, QStringLiteral("PL 1210 5000 9976 0312 3456 7891 23")), 0);
    // A blank account is no account, so it must not match Gamma, who has none.
    EXPECT_EQ(FindPartyByAccount(parties, QStringLiteral("  ")), -1);
    // Blanks, dashes, letter case and the PL prefix do not count on either side: Gamma's own tax
    // id is stored with the prefix.
    EXPECT_EQ(FindPartyByTaxId(parties, QStringLiteral(" pl 526-025-02-74 ")), 1);
    // A lone dash is empty once cleaned, and an empty tax id matches nobody.
    EXPECT_EQ(FindPartyByTaxId(parties, QStringLiteral("-")), -1);
    EXPECT_EQ(FindPartyByName(parties, QStringLiteral("  GAMMA ")), 1);
    EXPECT_EQ(FindPartyByName(parties, QStringLiteral("Delta")), -1);

    // The symbol is found in any letter case, both in a structured title and in plain words, but
    // as a word of its own: Spitsbergen contains "pit" and still falls under PODATKI_INNE.
    const struct {
        const char* Title;
        const char* Category;
    } taxes[] = {
        {"/TI/N1/OKR/26M03/SFP/VAT-7/TXT/x", "VAT"}, {"Podatek vat za marzec", "VAT"},   {"/SFP/CIT-8/", "CIT"},
        {"zaliczka na pit za 03", "PIT"},           {"/SFP/PPE/TXT/ryczalt", "PODATKI_INNE"}, {"Podatek od nieruchomości", "PODATKI_INNE"},
        {"Spitsbergen 2026", "PODATKI_INNE"},
    };
    for (const auto& t : taxes)
        EXPECT_EQ(BankTaxCategory(QString::fromUtf8(t.Title)), QString::fromLatin1(t.Category)) << t.Title;
}

// Adds real accounts and imported statements to the books fixture, so the bank source reads them
// from the database as it does in the program.
class KrBankStatementsTest : public KrBooksFlowTest {
protected:
    // The company's PLN account as typed, with blanks and without the country letters.
    int SavedAccount(const QString& ANumber, const QString& ACurrency)
    {
        TTransferRepository transfers(&Db.Connection());
        TCompanyBankAccount a;
        a.CompanyId = Firm.Id;
        a.Name = QString::fromUtf8("Rachunek ") + ACurrency;
        a.AccountNumber = ANumber;
        a.CurrencyCode = ACurrency;
        a.Active = true;
        transfers.SaveAccount(a);
        return a.Id;
    }

    static TBankOperation Op(TDateTime ADay, const char* AAmount, const QString& ATitle, const QString& ACounterparty = {})
    {
        // Shared by all calls in the process, so operations of different statements and tests get
        // different keys.
        static int key = 0;
        TBankOperation op;
        op.ValueDate = ADay;
        op.BookingDate = ADay;
        op.Amount = KrMoney(AAmount);
        op.Title = ATitle;
        op.CounterpartyName = ACounterparty;
        // The counter is padded with zeros to 64 characters: the third operation gets 63 zeros and
        // a 3.
        op.Key = QStringLiteral("%1").arg(++key, 64, 10, QLatin1Char('0'));
        return op;
    }

    // The stored id of the statement.
    int Imported(const QString& AAccount, const QString& ANumber, const QString& ACurrency, TBankOperations AOperations)
    {
        TBankStatement s;
        s.Account = AAccount;
        s.Number = ANumber;
        // Gives the statements of one test different references, even when one has no number. The
        // counter starts again with each test, as does the database.
        s.Reference = QStringLiteral("REF-%1").arg(++FStatements);
        s.CurrencyCode = ACurrency;
        s.Operations = std::move(AOperations);
        TBankStatementRepository(&Db.Connection(), Firm.Id).Import({s}, QStringLiteral("wyciag.sta"), Admin.Login);
        // The import's own result is not used: the statement just stored is taken to be the one
        // with the highest id.
        return static_cast<int>(KrLinkCount(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM wyciag")));
    }

    int FStatements = 0;
};

// The document id is the statement id times 100 plus the month, so statement 7 gives 703 for March
// and 704 for April. A statement that runs over the month's end thus becomes two documents with
// different ids.
TEST_F(KrBankStatementsTest, OperationsAreGroupedByStatementAndMonthOldestFirst)
{
    // Typed with blanks and without PL, while the statements carry PL and no blanks. The source
    // must still link the two, which shows as "own" in the heads below.
    const int pln = SavedAccount(QStringLiteral("61 1090 1014 0000 0712 1981 2874"), QStringLiteral("PLN"));
    const QString statementAccount = QStringLiteral("PL61109010140000071219812874");
    // Three operations but one March line: the February one lies outside the range and the zero
    // amount is left out. The blanks around the number are dropped as well.
    const int first = Imported(statementAccount, QStringLiteral(" 1/2026 "), QStringLiteral("PLN"),
                               {Op(EncodeDate(2026, 2, 27), "5.00", QStringLiteral("Luty")),
                                Op(EncodeDate(2026, 3, 10), "0.00", QStringLiteral("Zero")),
                                Op(EncodeDate(2026, 3, 5), "100.00", QStringLiteral("Przelew"), QStringLiteral("Nieznany"))});
    const int spanning = Imported(statementAccount, QStringLiteral("3/2026"), QStringLiteral("PLN"),
                                  {Op(EncodeDate(2026, 3, 28), "-10.00", QStringLiteral("Przelew")),
                                   Op(EncodeDate(2026, 3, 30), "20.00", QStringLiteral("Przelew")),
                                   Op(EncodeDate(2026, 4, 2), "-5.00", QStringLiteral("Przelew")),
                                   Op(EncodeDate(2026, 4, 3), "7.00", QStringLiteral("Przelew"))});
    // Without a number the document is called WB/ and the statement's id.
    const int unnumbered = Imported(statementAccount, QString(), QStringLiteral("PLN"),
                                    {Op(EncodeDate(2026, 3, 20), "-50.00", QStringLiteral("Przelew"))});
    // This account is not saved for the company, so the document has no RACHUNEK reference and
    // shows "-" in the heads.
    const int euro = Imported(QStringLiteral("PL27114020040000350230599137"), QStringLiteral("E/1"), QStringLiteral("EUR"),
                              {Op(EncodeDate(2026, 3, 15), "-100.00", QStringLiteral("Hosting"))});

    // The rate lookup fails for every currency and day, which shows what happens to a foreign
    // amount without a rate.
    TKrBankStatementSource noRates(&Db.Connection(), {}, [](const QString&, TDateTime, double&) { return false; });
    EXPECT_EQ(noRates.Caption(), QStringLiteral("Wyciągi bankowe"));
    const TKrSourceDocuments march = noRates.GetDocuments(Firm.Id, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31));
    QStringList heads;
    for (const TKrSourceDocument& d : march)
        heads << QStringLiteral("%1 %2 %3 %4-%5 %6 lines %7")
                     .arg(d.Id)
                     .arg(d.Number, TKrNamedIdArrayHelper::IdOf(d.Refs, QStringLiteral("RACHUNEK")) == pln ? QStringLiteral("own")
                                                                                                         : QStringLiteral("-"),
                          TKrSourceTools::DateText(d.OperationDate), TKrSourceTools::DateText(d.PostingDate), d.CurrencyCode)
                     .arg(d.Lines.size());
    // Ordered by the first operation's date and not by import: the EUR statement came in last but
    // stands second. The double space before "lines" is the empty currency code of the PLN
    // documents.
    EXPECT_EQ(heads, (QStringList{
                         QStringLiteral("%1 1/2026 own 2026-03-05-2026-03-05  lines 1").arg(first * 100 + 3),
                         QStringLiteral("%1 E/1 - 2026-03-15-2026-03-15 EUR lines 1").arg(euro * 100 + 3),
                         QStringLiteral("%1 WB/%2 own 2026-03-20-2026-03-20  lines 1").arg(unnumbered * 100 + 3).arg(unnumbered),
                         QStringLiteral("%1 3/2026 own 2026-03-28-2026-03-30  lines 2").arg(spanning * 100 + 3),
                     }));
    ASSERT_EQ(march.size(), 4);
    EXPECT_EQ(march[0].Description, QStringLiteral("Wyciąg bankowy 1/2026, rachunek PL61109010140000071219812874"));
    EXPECT_EQ(march[0].Lines[0].Description, QStringLiteral("Nieznany - Przelew"));
    EXPECT_EQ(march[0].Lines[0].Category, QStringLiteral("NALEZNOSC"));
    EXPECT_EQ(KrLineValue(march[0].Lines[0], "WPLYW"), KrMoney("100.00"));
    EXPECT_FALSE(march[0].Hash.isEmpty());
    // The document itself carries no amounts; they are on its lines.
    EXPECT_TRUE(march[0].Values.isEmpty());
    const TKrSourceLine& eurLine = march[1].Lines[0];
    // Without a rate the line gets a category of its own instead of the usual one. WYDATEK then
    // holds the unconverted 100.00, and no WYDATEK_WALUTA is added.
    EXPECT_EQ(eurLine.Category, QStringLiteral("BRAK_KURSU"));
    EXPECT_EQ(KrLineValue(eurLine, "WYDATEK"), KrMoney("100.00"));
    EXPECT_FALSE(TKrNamedValueArrayHelper::Has(eurLine.Values, QStringLiteral("WYDATEK_WALUTA")));
    const TKrSourceLine& other = march[2].Lines[0];
    EXPECT_EQ(other.Category, QStringLiteral("POZOSTALE_KOSZTY"));
    // The rule that decided is kept as an attribute beside the category, so operations of one
    // category can still be told apart.
    EXPECT_EQ(TKrNamedTextArrayHelper::TextOf(other.Attributes, QStringLiteral("OPERACJA")), QStringLiteral("WYDATEK_BEZ_DOKUMENTU"));
    // Amounts on lines are positive: the sign has already chosen between WPLYW and WYDATEK, so
    // -50.00 is WYDATEK 50.00.
    EXPECT_EQ(KrLineValue(other, "WYDATEK"), KrMoney("50.00"));

    const TKrSourceDocuments april = noRates.GetDocuments(Firm.Id, EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 30));
    ASSERT_EQ(april.size(), 1);
    EXPECT_EQ(april[0].Id, spanning * 100 + 4);
    // The operation date is the earliest in the month's group and the posting date the latest,
    // here 2 and 3 April. The March part of the same statement had 28 and 30 March.
    EXPECT_EQ(april[0].OperationDate, EncodeDate(2026, 4, 2));
    EXPECT_EQ(april[0].PostingDate, EncodeDate(2026, 4, 3));
    EXPECT_EQ(april[0].Lines.size(), 2);

    // With a rate the EUR line is in złoty and keeps the currency amount beside it.
    TKrBankStatementSource rated(&Db.Connection(), {}, [](const QString& ACode, TDateTime ADay, double& ARate) {
        // Gives a rate for EUR on 15 March and for nothing else, so the conversion succeeds only
        // if the source asks with the operation's own currency and day.
        ARate = ACode == QStringLiteral("EUR") && ADay == EncodeDate(2026, 3, 15) ? 4.2985 : 0;
        return ARate > 0;
    });
    // Both ends of the range count, so a single day finds its operation.
    const TKrSourceLine converted = rated.GetDocuments(Firm.Id, EncodeDate(2026, 3, 15), EncodeDate(2026, 3, 15))[0].Lines[0];
    EXPECT_EQ(converted.Category, QStringLiteral("POZOSTALE_KOSZTY"));
    EXPECT_EQ(KrLineValue(converted, "WYDATEK_WALUTA"), KrMoney("100.00"));
    // 100.00 at 4.2985 is 429.85.
    EXPECT_EQ(KrLineValue(converted, "WYDATEK"), KrMoney("429.85"));

}

// The people of the civil-contract register, inactive ones included, reach the bank context, the cash desks
// and the employee items; nobody while the register's table is missing.
TEST_F(KrBankStatementsTest, PersonsOfTheCivilContractRegisterReachTheBankCashAndDictionary)
{
    TBankStatementRepository statements(&Db.Connection(), Firm.Id);
    TKrBankStatementSource bank(&Db.Connection(), {});
    TKrCashDeskPeople cash(&Db.Connection());
    TKrEmployeeDictionary employees(&Db.Connection());
    TKrDictionaryItem item;
    // The register's table does not exist yet. Each reader must answer with nobody instead of
    // failing on the query.
    EXPECT_TRUE(bank.BuildContext(Firm.Id, statements).Employees.isEmpty());
    EXPECT_TRUE(cash.Employees(Firm.Id).isEmpty());
    EXPECT_TRUE(employees.GetItems(Firm.Id).isEmpty());
    EXPECT_FALSE(employees.Find(Firm.Id, 7, item));

    TCivilContractRepository(&Db.Connection()).CreateSchema();
    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    // Writes straight to the table. A null account is stored as NULL, which differs from the blank
    // text of person 8, and the last digit of the id completes the eleven digits of pesel.
    auto person = [&](int AId, qint32 ACompany, const char* AFirst, const char* ALast, const char* AAccount, bool AActive) {
        TDbQuery(Db.Connection(), QStringLiteral("INSERT INTO umowa_wykonawca (id, id_firma, imie, nazwisko, pesel, kod_kraju, rachunek, aktywny) "
                                                 "VALUES (%1, %2, '%3', '%4', '%5', 'PL', %6, %7)")
                                      .arg(AId)
                                      .arg(ACompany)
                                      .arg(QString::fromUtf8(AFirst), QString::fromUtf8(ALast), QStringLiteral("8501011234%1").arg(AId % 10),
                                           AAccount ? QStringLiteral("'%1'").arg(QString::fromLatin1(AAccount)) : QStringLiteral("NULL"))
                                      .arg(AActive ? 1 : 0))
            .ExecSQL();
    };
    // The three people cover an account typed with blanks, an inactive person with a blank
    // account, and a person of another company who must stay out of the firm's lists.
    person(7, Firm.Id, "Anna", "Kowalska", " 27 1140 2004 0000 3502 3059 9137 ", true);
    person(8, Firm.Id, "Jan", "Lis", "   ", false);
    person(9, other, "Ewa", "Obca", nullptr, true);

    // The same source that found nobody before is asked again, as are the desks and the dictionary
    // below. They must therefore notice the new table and not remember that it was missing.
    const TKrBankContext context = bank.BuildContext(Firm.Id, statements);
    ASSERT_EQ(context.Employees.size(), 2);
    EXPECT_EQ(context.Employees[0].Id, 7);
    EXPECT_EQ(context.Employees[0].Name, TKrSourceTools::NormalizeText(QStringLiteral("Anna Kowalska")));
    EXPECT_EQ(context.Employees[0].Accounts, QStringList{QStringLiteral("27114020040000350230599137")});
    EXPECT_EQ(context.Employees[1].Id, 8) << "inactive included";
    EXPECT_TRUE(context.Employees[1].Accounts.isEmpty()) << "a blank account is no account";
    // The counterparty name is left empty, so the account alone leads to person 7, although the
    // register holds it with blanks and the operation with PL.
    const TKrBankRule paid = ClassifyBankOperation(
        KrBankOp("-300.00", QStringLiteral("Rachunek do umowy zlecenia 2/2026"), QString(), QStringLiteral("PL27114020040000350230599137")), context, 0);
    EXPECT_EQ(paid.EmployeeId, 7) << KrRuleText(paid).toStdString();

    const TCashPersons people = cash.Employees(Firm.Id);
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].Id, 7);
    EXPECT_EQ(people[0].Name, QStringLiteral("Anna Kowalska"));
    EXPECT_EQ(people[1].Name, QStringLiteral("Jan Lis"));

    QStringList codes;
    for (const TKrDictionaryItem& i : employees.GetItems(Firm.Id))
        codes << i.Code + u' ' + i.Name;
    // The code is the person's id padded to four digits, so 7 becomes 0007.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("0007 Anna Kowalska"), QStringLiteral("0008 Jan Lis")}));
    // Asks through the context's dictionary and not the local object, so it also needs the
    // employee kind to be registered there.
    ASSERT_TRUE(Context.Dictionary()->Find(Firm.Id, kdkEmployee, 7, item)) << "registered with the books";
    EXPECT_EQ(item.Code, QStringLiteral("0007"));
    EXPECT_FALSE(employees.Find(Firm.Id, 9, item)) << "a person of another company";
    // The item still held 0007 from the search above; a failed Find must clear it, so that a
    // caller does not go on with the previous person.
    EXPECT_TRUE(item.Code.isEmpty());
    // The same id is found once its own company is asked for, so the refusal above came from the
    // company and not from a missing row.
    EXPECT_TRUE(employees.Find(other, 9, item));
}
