/*
 * Feeds bank statement texts to the parser and checks what comes out, first the small steps
 * (amounts, dates, header roles, layouts, cell splitting), then whole files. The whole texts go
 * through ParseStatementText, which picks the format itself and reports its name beside the
 * statements, so each check covers recognition as well as reading. Later tests cover files with
 * several accounts, files without a usable header, refused texts with their messages, and reading
 * from disk under a size cap. The tests share no state, and each builds its input in its own body.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankStatementCsv.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Takes the general entry point rather than a CSV one, so a text that is really MT940 comes back
// as MT940 and the name left in AFormat can be compared.
TBankStatements CsvStatementsOf(const QString& AText, QString& AFormat)
{
    return ParseStatementText(AText, AFormat);
}

// Joins with CRLF and adds nothing after the last line, so the last row of these texts ends
// without a line break. The literals are decoded as UTF-8 because headers and titles hold Polish
// letters.
QString CsvLines(std::initializer_list<const char*> ALines)
{
    QStringList r;
    for (const char* l : ALines)
        r.append(QString::fromUtf8(l));
    return r.join(QStringLiteral("\r\n"));
}

} // namespace

TEST(BankStatementCsv, AmountsAndDatesInLocalForms)
{
    // Value is compared only when Reads is true; the "0" in the refused rows is a filler. Both
    // separator styles occur: in "-1.234,56" the comma is the decimal mark, in "1,234.56" the
    // point is. "12,345,67" is refused because its two commas fit neither style.
    struct AmountCase {
        QString Text;
        bool Reads;
        const char* Value;
    } amounts[] = {
        {QStringLiteral("1\u00A0234,56"), true, "1234.56"},
        {QStringLiteral("-1.234,56"), true, "-1234.56"},
        {QStringLiteral("1,234.56"), true, "1234.56"},
        {QStringLiteral("1'234.56"), true, "1234.56"},
        {QStringLiteral("100,00 PLN"), true, "100"},
        {QStringLiteral("+5"), true, "5"},
        {QStringLiteral("(100)"), false, "0"},
        {QStringLiteral("12,345,67"), false, "0"},
        {QStringLiteral("PLN"), false, "0"},
    };
    // The return value is checked for each text, the parsed amount only after a success, so
    // nothing here fixes what v holds after a refusal.
    for (const AmountCase& c : amounts) {
        Currency v;
        EXPECT_EQ(TryParseCsvAmount(c.Text, v), c.Reads) << c.Text.toStdString();
        if (c.Reads) {
            EXPECT_EQ(v, Currency::FromString(QLatin1String(c.Value))) << c.Text.toStdString();
        }
    }

    // Value has two jobs: it is the expected day, and 0 means the text must be refused. A time
    // after the day is dropped, while a two-digit year, 30 February and a run of seven digits are
    // refused.
    struct DateCase {
        const char* Text;
        TDateTime Value; // 0: no date
    } dates[] = {
        {"2025-01-31", StatementDay(2025, 1, 31)}, {"31.01.2025", StatementDay(2025, 1, 31)},
        {"31/1/2025", StatementDay(2025, 1, 31)},  {"20250131", StatementDay(2025, 1, 31)},
        {"2025-01-31 10:15", StatementDay(2025, 1, 31)}, {"31.01.25", 0}, {"2025-02-30", 0}, {"2025013", 0},
    };
    for (const DateCase& c : dates) {
        TDateTime v = 0;
        EXPECT_EQ(TryParseCsvDate(QLatin1String(c.Text), v), c.Value != 0) << c.Text;
        if (c.Value != 0) {
            EXPECT_EQ(v, c.Value) << c.Text;
        }
    }
}

TEST(BankStatementCsv, HeadersGetTheirRoles)
{
    // Many of these differ by one word that changes the role: "Kwota w walucie" is the foreign
    // amount but "Kwota w walucie rachunku" has no role, and "Rachunek" is the own account but "Nr
    // rachunku" the other party's. A looser match in CsvColumnRole would break one of each pair.
    struct Case {
        const char* Header;
        TBankCsvColumn Role;
    } cases[] = {
        {"Kwota", bccAmount}, {"Kwota operacji", bccAmount}, {"Kwota Wn", bccDebit}, {"Kwota obciążenia", bccDebit},
        {"Kwota Ma", bccCredit}, {"Kwota uznania", bccCredit}, {"Kwota w walucie", bccForeignAmount},
        {"Kwota w walucie rachunku", bccNone}, {"Kwota blokady", bccNone}, {"Kwota prowizji", bccNone},
        {"Data", bccOperationDate}, {"Data zlecenia", bccOperationDate}, {"Data księgowania", bccBookingDate},
        {"Rachunek", bccOwnAccount}, {"Numer karty", bccOwnAccount}, {"Nr rachunku", bccPartyAccount}, {"IBAN", bccPartyAccount},
        {"Rachunek nadawcy / odbiorcy", bccPartyAccount}, {"Nadawca / Odbiorca", bccParty}, {"Kwota (PLN)", bccAmount},
        {"Saldo po operacji", bccBalance}, {"Waluta", bccCurrency}, {"Nr transakcji", bccReference}, {"Uwagi", bccNone},
    };
    // CsvColumnRole gets the normalized text, as in "Kwota (PLN)", which has to end up with the
    // same role as "Kwota".
    for (const Case& c : cases)
        EXPECT_EQ(CsvColumnRole(NormalizeCsvHeader(QString::fromUtf8(c.Header))), c.Role) << c.Header;

    // The header form lower-cases and closes up the spaces round the slash. The label form below
    // also folds the Polish letter, reduces a double space to one and drops the bracketed
    // currency.
    EXPECT_EQ(NormalizeCsvHeader(QStringLiteral(" Nadawca / Odbiorca ")), QStringLiteral("nadawca/odbiorca"));
    EXPECT_EQ(NormalizeCsvLabel(QStringLiteral(" Saldo  końcowe (PLN) ")), QStringLiteral("saldo koncowe"));

    // Cells are counted from 0: "Tytuł" is 3 and "Opis" is 4. The second "Data operacji", cell 2,
    // must not add to the count of operation dates.
    const TCsvLayout twoDates = MakeCsvLayout(SplitCsvLine(QStringLiteral("Data operacji;Kwota;Data operacji;Tytuł;Opis"), u';'), u';');
    EXPECT_EQ(twoDates.Count(bccOperationDate), 1) << "a second date column of one kind is ignored";
    EXPECT_EQ(twoDates.IndexOf(bccType), 4) << "description beside a title and no type column reads as the type";

    // Either separator yields a "Data" and a "Kwota" cell from this line. The semicolon gives
    // three cells and the comma four, so the number of cells alone cannot be what ties.
    TCsvLayout tie;
    ASSERT_TRUE(FindCsvLayout({QStringLiteral("Data;Kwota;Tytuł,Waluta,Data,Kwota")}, tie));
    EXPECT_EQ(tie.Separator, u';') << "equal counts keep the semicolon";

    // Four rules in one line: a separator inside quotes belongs to the cell, a doubled quote there
    // stands for one, quotes in the middle of a plain cell vanish, and a separator at the end adds
    // an empty last cell.
    EXPECT_EQ(SplitCsvLine(QStringLiteral("a;\"b;\"\"c\"\"\";x\"y\"z;"), u';'),
              (QStringList{QStringLiteral("a"), QStringLiteral("b;\"c\""), QStringLiteral("xyz"), QString()}));
}

TEST(BankStatementCsv, BanksAreRecognisedAndTheirRowsRead)
{
    // The First fields describe the first operation of the result, not the first row of the text.
    // The mBank text lists 3 January before 2 January, and its expected amount is the -10.5 of 2
    // January.
    struct Case {
        QString Text;
        const char* Format;
        // Counts rows that became operations. The Millennium text has two rows, but the second is
        // empty in both the debit and the credit column, so 1 is expected.
        size_t Operations;
        // The amount carries its sign even where the bank uses two columns: 50.00 under
        // "Obciążenia" is expected as -50.
        const char* FirstAmount;
        // The title may come from elsewhere than a title column: PKO BP has it behind "Tytuł:" in
        // the description cell, and the mBank fee, whose title is empty, takes the description
        // "OPŁATA".
        const char* FirstTitle;
        // Digits only: the country letters, spaces and apostrophes of the source are gone. An
        // empty string means the row names no account.
        const char* FirstCounterpartyAccount;
    } cases[] = {
        {CsvLines({"\"Data operacji\";\"Data księgowania\";\"Kwota\";\"Typ transakcji\";\"Opis transakcji\"",
                   "\"2025-02-10\";\"2025-02-11\";\"-1.234,56\";\"Przelew z rachunku\";\"Tytuł: Czynsz luty\";\"Nazwa odbiorcy: Jan Kowalski\";"
                   "\"Rachunek odbiorcy: PL61 1090 1014 0000 0712 1981 2874\"",
                   "\"2025-02-12\";\"2025-02-12\";\"10,00\";\"Wpłata\";\"\"", "\"2025-02-12\";\"2025-02-12\";\"10,00\";\"Wpłata\";\"\""}),
         "CSV (PKO BP)", 3, "-1234.56", "Czynsz luty", "61109010140000071219812874"},
        {CsvLines({"mBank S.A. Bankowość Detaliczna;", "#Numer rachunku;", "61 1090 1014 0000 0712 1981 2874;", "#Waluta;", "PLN;", ";",
                   "#Data operacji;#Opis operacji;#Tytuł;#Nadawca/Odbiorca;#Numer konta;#Kwota;#Saldo po operacji;",
                   "2025-01-03;PRZELEW PRZYCHODZĄCY;\"FV 2/2025\";\"ACME SP. Z O.O.\";'12 1020 1026 0000 0402 0012 3456';1 000,00 PLN;1 500,00 PLN;",
                   "2025-01-02;OPŁATA;\"\";\"\";'';-10,50 PLN;500,00 PLN;"}),
         "CSV (mBank)", 2, "-10.5", "OPŁATA", ""},
        {CsvLines({"Data księgowania;Data waluty;Rachunek źródłowy;Rachunek docelowy;Kwota operacji;Waluta;Tytuł;Kwota w walucie;Waluta płatności",
                   "2025-03-01;2025-03-01;PL61109010140000071219812874;12102010260000040200123456;-200,00;PLN;Zakup;50,00;eur"}),
         "CSV (Pekao)", 1, "-200", "Zakup", "12102010260000040200123456"},
        {CsvLines({"Numer rachunku/karty,Data transakcji,Data rozliczenia,Rodzaj transakcji,Na konto/Z konta,Odbiorca/Zleceniodawca,Opis,"
                   "Obciążenia,Uznania,Saldo,Waluta",
                   "PL61109010140000071219812874,2025-04-01,2025-04-02,PRZELEW,12102010260000040200123456,JAN,Zwrot,50.00,,950.00,PLN",
                   "PL61109010140000071219812874,2025-04-03,2025-04-03,X,,,,,,950.00,PLN"}),
         "CSV (Millennium)", 1, "-50", "Zwrot", "12102010260000040200123456"},
        {CsvLines({"Data;Kwota;Tytuł", "2025-01-05;7,00;Odsetki"}), "CSV", 1, "7", "Odsetki", ""},
    };
    for (const Case& c : cases) {
        QString format;
        const TBankStatements s = CsvStatementsOf(c.Text, format);
        EXPECT_EQ(format, QString::fromUtf8(c.Format));
        // Both sizes are asserted, not merely expected, because front() on an empty list would be
        // undefined.
        ASSERT_EQ(s.size(), 1u) << c.Format;
        ASSERT_EQ(s.front().Operations.size(), c.Operations) << c.Format;
        const TBankOperation& op = s.front().Operations.front();
        EXPECT_EQ(op.Amount, Currency::FromString(QLatin1String(c.FirstAmount))) << c.Format;
        EXPECT_EQ(op.Title, QString::fromUtf8(c.FirstTitle)) << c.Format;
        EXPECT_EQ(op.CounterpartyAccount, QLatin1String(c.FirstCounterpartyAccount)) << c.Format;
        // Parsing the same text twice must give the same keys in the same order. A key drawn from
        // anything but the text, such as a clock or a random number, would fail here.
        const TBankStatements again = CsvStatementsOf(c.Text, format);
        for (size_t i = 0; i < c.Operations; ++i)
            EXPECT_EQ(again.front().Operations[i].Key, s.front().Operations[i].Key) << c.Format << " " << i;
    }

    QString format;
    const TBankStatements pko = CsvStatementsOf(cases[0].Text, format);
    // A reference into pko, which is a named local and so stays alive for all the checks below.
    const TBankOperation& rent = pko.front().Operations.front();
    EXPECT_EQ(rent.CounterpartyName, QStringLiteral("Jan Kowalski")) << "labelled cells beyond the header";
    EXPECT_EQ(rent.ValueDate, StatementDay(2025, 2, 10));
    EXPECT_EQ(rent.BookingDate, StatementDay(2025, 2, 11));
    // Details start with the cells in column order, each behind its normalized header, while the
    // value keeps the file's own spelling, as in "-1.234,56".
    EXPECT_TRUE(rent.Details.startsWith(QStringLiteral("data operacji: 2025-02-10; data ksiegowania: 2025-02-11; kwota: -1.234,56;")));
    // Rows 2 and 3 of this text are equal character by character, so a key made of the row's text
    // alone would be the same for both.
    EXPECT_NE(pko.front().Operations[1].Key, pko.front().Operations[2].Key) << "identical rows are counted apart";

    const TBankStatements mbank = CsvStatementsOf(cases[1].Text, format);
    const TBankStatement& m = mbank.front();
    EXPECT_EQ(m.Account, QStringLiteral("61109010140000071219812874")) << "the account above the header";
    EXPECT_EQ(m.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(m.Reference, QStringLiteral("CSV 20250102-20250103")) << "newest first comes out oldest first";
    EXPECT_TRUE(m.HasOpening && m.HasClosing);
    // The opening balance is worked out from the oldest row: its balance 500.00 less its amount
    // -10.50 gives 510.50. The closing one is the newest row's balance, and 510.50 - 10.50 +
    // 1000.00 = 1500.00, so the statement balances.
    EXPECT_EQ(m.OpeningBalance, Currency::FromString(QStringLiteral("510.50")));
    EXPECT_EQ(m.ClosingBalance, Currency::FromInt(1500));
    EXPECT_TRUE(IsStatementBalanced(m));
    EXPECT_EQ(m.Operations[1].CounterpartyAccount, QStringLiteral("12102010260000040200123456"));

    // Copied by value on purpose: the statements are a temporary that ends with this line, and a
    // reference into it would dangle.
    const TBankOperation pekao = CsvStatementsOf(cases[2].Text, format).front().Operations.front();
    // The file says 50,00 without a sign beside an amount of -200,00, so the foreign amount turns
    // negative too. The code "eur" is raised to upper case.
    EXPECT_EQ(pekao.ForeignAmount, Currency::FromInt(-50)) << "the sign of the amount";
    EXPECT_EQ(pekao.ForeignCurrency, QStringLiteral("EUR"));
}

TEST(BankStatementCsv, OwnAccountsAndCurrenciesMakeStatements)
{
    // Above the header stand two labelled accounts and a currency for the whole file. The rows run
    // from newest to oldest and name their account by its label, not its number. The last row has
    // no readable day and must yield no operation.
    const QString text = CsvLines({
        "\"Lista transakcji\"",
        "\"Konto główne\";\"PL61 1090 1014 0000 0712 1981 2874\"",
        "\"Konto oszczędnościowe\";\"12 1020 1026 0000 0402 0012 3456\"",
        "\"Waluta\";\"EUR\"",
        "\"Data transakcji\";\"Data księgowania\";\"Dane kontrahenta\";\"Tytuł\";\"Nr rachunku\";\"Nr transakcji\";"
        "\"Kwota transakcji (waluta rachunku)\";\"Waluta\";\"Konto\"",
        "\"2025-05-03\";\"2025-05-03\";\"ACME\";\"Faktura 7\";\"PL12 1020 1026 0000 0402 0012 3456\";\"TR-3\";\"-15,00\";\"PLN\";\"Konto oszczędnościowe\"",
        "\"2025-05-02\";\"2025-05-02\";\"Gamma\";\"Wpłata\";\"\";\"TR-2\";\"5,00\";\"PLN\";\"\"",
        "\"2025-05-01\";\"2025-05-01\";\"Beta\";\"Zwrot\";\"\";\"TR-1\";\"20,00\";\"\";\"Konto główne\"",
        "\"bez daty\";\"\";\"\";\"\";\"\";\"\";\"1,00\";\"\";\"\"",
    });
    QString format;
    const TBankStatements s = CsvStatementsOf(text, format);
    EXPECT_EQ(format, QStringLiteral("CSV (ING Bank Śląski)"));
    // One statement for each pair of account and currency. The three dated rows form three
    // different pairs, though only two accounts are involved.
    ASSERT_EQ(s.size(), 3u);
    // Here the statements run from the row of 1 May to that of 3 May, the reverse of the file. The
    // currency cell of a row wins over the file's EUR, which serves only the row where that cell
    // is empty.
    struct Expected {
        const char* Account;
        const char* Currency;
        const char* Title;
    } expected[] = {
        {"61109010140000071219812874", "EUR", "Zwrot"},     // own account by its label, the file's currency
        {"61109010140000071219812874", "PLN", "Wpłata"},    // no own account: the first one above the header
        {"12102010260000040200123456", "PLN", "Faktura 7"}, // the label of the second account
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i].Account, QLatin1String(expected[i].Account)) << i;
        EXPECT_EQ(s[i].CurrencyCode, QLatin1String(expected[i].Currency)) << i;
        ASSERT_EQ(s[i].Operations.size(), 1u) << i;
        EXPECT_EQ(s[i].Operations.front().Title, QString::fromUtf8(expected[i].Title)) << i;
        EXPECT_FALSE(s[i].HasOpening || s[i].HasClosing) << "no balance column";
    }
    EXPECT_EQ(s[2].Operations.front().Reference, QStringLiteral("TR-3"));
    EXPECT_EQ(s[2].Operations.front().CounterpartyName, QStringLiteral("ACME"));
}

TEST(BankStatementCsv, HeaderlessFilesAndFilesWithoutRows)
{
    // The row follows the column order that is also read without a header, so the amount comes out
    // as -5 whichever way the text is taken.
    const QString header = QStringLiteral("Nr,Data operacji,Data księgowania,Tytuł,Kontrahent,Rachunek kontrahenta,Kwota,Saldo");
    const QString row = QStringLiteral("1,2025-01-02,2025-01-03,Tytuł,Kontrahent,,-5.00,10.00");
    for (const int preamble : {60, 61}) {
        QStringList lines;
        for (int i = 0; i < preamble; ++i)
            lines << QStringLiteral("Zestawienie operacji %1").arg(i);
        lines << header << row;
        QString format;
        const TBankStatements s = CsvStatementsOf(lines.join(u'\n'), format);
        EXPECT_EQ(format, preamble == 60 ? QStringLiteral("CSV") : QStringLiteral("CSV (Santander)")) << preamble;
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s.front().Operations.front().Amount, Currency::FromInt(-5)) << preamble;
    }

    // The first line carries the account and the currency instead of a header. The rows write the
    // day with dashes and with dots, and the last line is too short to be an operation and is left
    // out without failing the file.
    const QString santander = CsvLines({"2025-06-30,2025-06-01,'61 1090 1014 0000 0712 1981 2874',Firma,EUR,100.00",
                                        "1,30-06-2025,30-06-2025,Przelew za FV,Jan Nowak,12 1020 1026 0000 0402 0012 3456,-12.50,87.50",
                                        "2,29.06.2025,29.06.2025,Wpłata,Ewa,,100,100", "krótki,wiersz"});
    QString format;
    const TBankStatements s = CsvStatementsOf(santander, format);
    EXPECT_EQ(format, QStringLiteral("CSV (Santander)"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s.front().Account, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(s.front().CurrencyCode, QStringLiteral("EUR"));
    ASSERT_EQ(s.front().Operations.size(), 2u);
    EXPECT_EQ(s.front().Operations[0].Title, QStringLiteral("Wpłata")) << "oldest first";
    // The oldest row is the second one: balance 100 after an amount of 100 means 0 before it. The
    // closing balance is that of the newest row, 100 - 12.50 = 87.50.
    EXPECT_EQ(s.front().OpeningBalance, Currency()) << "100 minus 100";
    EXPECT_EQ(s.front().ClosingBalance, Currency::FromString(QStringLiteral("87.50")));

    // Only the beginning of the message is compared, since what follows the dash is not fixed
    // here. The three texts are a header with no rows, nothing at all, and a row whose day cannot
    // be read.
    const QString noRow = QStringLiteral("Nie rozpoznano operacji w pliku CSV - ");
    for (const QString& text : {QStringLiteral("Data;Kwota;Tytuł\n"), QStringLiteral(""), QStringLiteral("Data;Kwota;Tytuł\n(brak);x;y")})
        EXPECT_TRUE(MessageOf<EBankStatementError>([&] { CsvStatementsOf(text, format); }).startsWith(noRow)) << text.toStdString();
}

// An MT940 cut short is refused for what the MT940 reader missed, not with the CSV reader's words.
TEST(BankStatementCsv, AnMt940FragmentSaysWhatTheMt940ReaderMissed)
{
    // Has balances, an operation and its description, but neither :20: nor :25:, the two fields
    // named in the expected message.
    const QString body = QStringLiteral(":60F:C250101PLN100,00\r\n:61:2501020102D12,50NTRFNONREF\r\n:86:Przelew\r\n:62F:C250102PLN87,50\r\n");
    QString format;
    // The second fragment starts with a line of plain text, so recognition must not depend on an
    // MT940 field opening the file.
    for (const QString& fragment : {body, QStringLiteral("Wyciąg z dnia 02.01.2025\r\n") + body}) {
        const QString message = MessageOf<EBankStatementError>([&] { CsvStatementsOf(fragment, format); });
        EXPECT_EQ(message, QStringLiteral("Plik wygląda na wyciąg MT940 (ma pola sald albo operacji), ale brakuje w nim pól :20: (numer "
                                          "wyciągu) i :25: (numer rachunku) - to nie jest cały wyciąg. Wyeksportuj z banku cały plik MT940."));
    }
    // Whole, it is read as MT940.
    const TBankStatements whole = CsvStatementsOf(QStringLiteral(":20:WYCIAG1\r\n:25:PL61109010140000071219812874\r\n") + body, format);
    // The same body with only the two fields put in front, which shows that their absence alone
    // caused the refusal above.
    EXPECT_EQ(format, QStringLiteral("MT940"));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole.front().Operations.size(), 1u);
}

TEST(BankStatementCsv, StatementFilesAreReadWithinTheirCap)
{
    // Holds the files made below; a path in it that was never written serves as the missing file.
    TTempDir dir;
    QString format;
    const QString missing = dir.FilePath(QStringLiteral("brak.sta"));
    EXPECT_EQ(MessageOf<EBankStatementError>([&] { ParseStatementFile(missing, format); }),
              QStringLiteral("Plik ") + missing + QStringLiteral(" nie istnieje."));

    // Sparse: all zeros, so reading it would give another message than the cap's.
    const QString big = dir.FilePath(QStringLiteral("duzy.sta"));
    {
        // The inner block closes the file before it is parsed. Its 65 MB lie just above the cap of
        // 64 MB.
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(65LL * 1024 * 1024));
    }
    EXPECT_EQ(MessageOf<EBankStatementError>([&] { ParseStatementFile(big, format); }),
              QStringLiteral("Plik ") + big + QStringLiteral(" jest za duży na wyciąg bankowy (najwyżej 64 MB)."));

    // Reading succeeds although the balances do not add up: IsStatementBalanced is a separate
    // question and not a condition for getting the statement.
    const TBankStatements s = ParseStatementFile(StatementSamplePath("with_newline_in_tnr.sta"), format);
    EXPECT_EQ(format, QStringLiteral("MT940"));
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s.front().Operations.size(), 2u);
    EXPECT_FALSE(IsStatementBalanced(s.front()));
}
