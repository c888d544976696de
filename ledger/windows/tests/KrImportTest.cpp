/*
 * Checks the chart importer from raw bytes to stored accounts. The first tests take the decoding,
 * amount and CSV helpers one by one; the later ones run TKrImporter, whose Analyze calls turn a
 * file into rows and messages without throwing on bad content, and whose Import then writes the
 * accounts and hands the opening balance to the document writer. The writer is set before the
 * analysis, because the analysis already reports when there is none. Other tests cover JPK files,
 * refused files, streaming against whole reading, and fuzzed input.
 */
#include "platform/testing/FileFuzz.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/tests/KrImportFixture.h"
#include "platform/xml/Xml.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class KrImportTest : public KrImportFixture {};

// Bytes 80-FF as iconv decodes them one at a time; -1 for a byte iconv refuses.
QList<int> KrIconvHigh(const char* AEncoding)
{
    QList<int> r;
    for (int b = 0x80; b <= 0xFF; ++b) {
        QProcess p;
        p.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QLatin1String(AEncoding), QStringLiteral("-t"), QStringLiteral("UTF-16LE")});
        p.write(QByteArray(1, static_cast<char>(b)));
        // Signals end of input. Without it iconv would go on waiting for more bytes and
        // waitForFinished would run into its timeout.
        p.closeWriteChannel();
        p.waitForFinished();
        const QByteArray out = p.readAllStandardOutput();
        // Joins the two little-endian bytes: A3 comes back as 41 01, which gives 0x0141, the
        // letter Ł. The casts to unsigned char keep a byte of 80 or more from being sign-extended.
        r << (p.exitCode() == 0 && out.size() == 2 ? (static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8)) : -1);
    }
    return r;
}

} // namespace

TEST(KrImportDecodeTest, DecodesByBomUtf8AndTheTwoCodePages)
{
    struct TCase {
        QByteArray Bytes;
        const char* Encoding;
        QString Text;
    };
    // The UTF-16 cases pass their length because they contain zero bytes, at which a QByteArray
    // built from a bare literal would stop. In the UTF-8 case the letter d is written \x64, since
    // a plain d after \xB3 would be read as one more hex digit. ą is B1 in ISO-8859-2 and B9 in
    // Windows-1250, so the two code page cases tell the tables apart.
    const TCase cases[] = {
        {QByteArray("\xEF\xBB\xBFKonto;Nazwa"), "UTF-8 z BOM", QStringLiteral("Konto;Nazwa")},
        {QByteArray("\xFF\xFE\x41\x01\x42\x00", 6), "UTF-16", QStringLiteral("ŁB")},
        {QByteArray("Nazwa;\xC5\x81\xC3\xB3\x64\xC5\xBA"), "UTF-8", QStringLiteral("Nazwa;Łódź")},
        {QByteArray(), "UTF-8", QString()},
        {QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>\xA3\xB1</a>"), "ISO-8859-2",
         QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><a>Łą</a>")},
        {QByteArray("Konto;Nazwa\r\n201;\xA3\xB9\x6B\x61"), "Windows-1250", QStringLiteral("Konto;Nazwa\r\n201;Łąka")},
        // An odd byte after FF FE is never read past: it shows as a replacement character.
        {QByteArray("\xFF\xFE\x41\x00\x42", 5), "UTF-16", QStringLiteral("A") + QChar(QChar::ReplacementCharacter)},
    };
    for (const TCase& c : cases) {
        QString encoding;
        EXPECT_EQ(DecodeImportBytes(c.Bytes, encoding), c.Text) << c.Encoding;
        EXPECT_EQ(encoding, QLatin1String(c.Encoding));
    }
    // "iso-8859-2" only counts in the first 200 bytes.
    QString encoding;
    // The 200 spaces push the name to offset 200, just outside the searched part. The A3 is needed
    // too: without it the bytes would be plain ASCII, hence valid UTF-8, and no code page would be
    // chosen.
    DecodeImportBytes(QByteArray(200, ' ') + "iso-8859-2 \xA3", encoding);
    EXPECT_EQ(encoding, QStringLiteral("Windows-1250"));
}

TEST(KrImportDecodeTest, CodePageTablesAgreeWithIconvOverEveryByte)
{
    // Holds the 256 byte values in order, so position b of a decoded string is the character for
    // byte b, as long as each byte gives exactly one character.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString cp1250 = DecodeCodePage1250(all);
    const QString iso = DecodeCodePage28592(all);
    for (int b = 0; b < 0x80; ++b) {
        EXPECT_EQ(cp1250[b].unicode(), b);
        EXPECT_EQ(iso[b].unicode(), b);
    }
    const QList<int> iconv1250 = KrIconvHigh("CP1250");
    const QList<int> iconvIso = KrIconvHigh("ISO-8859-2");
    QList<int> unassigned;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // Bytes CP1250 leaves unassigned map to the C1 control of the same value, as Windows maps them.
        if (iconv1250[b - 0x80] < 0) {
            unassigned << b;
            EXPECT_EQ(cp1250[b].unicode(), b);
        } else {
            EXPECT_EQ(cp1250[b].unicode(), iconv1250[b - 0x80]) << b;
        }
        // ISO-8859-2 has no branch for refused bytes: a -1 from iconv can never equal a character
        // code, so it would fail here.
        EXPECT_EQ(iso[b].unicode(), iconvIso[b - 0x80]) << b;
    }
    // Also guards against an iconv that could not run: then the upper 128 bytes would come back as
    // -1 and land in this list.
    EXPECT_EQ(unassigned, (QList<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
}

TEST(KrImportDecodeTest, ParsesAmountsAndRefusesWhatIsNoAmount)
{
    struct TCase {
        const char* Text;
        bool Valid;
        const char* Amount;
    };
    // Where both separators occur, the last one is the decimal mark. A repeated separator can only
    // group, so 1,234,567 is a whole number, while 1,234 could be either 1.234 or 1234 and is
    // refused rather than guessed. Blank text is a valid zero. The last rows fix the upper limit:
    // ,58 is accepted and ,59 refused.
    const TCase cases[] = {
        {"1 234,56", true, "1234.56"},   {"1.234,56", true, "1234.56"},  {"1,234.56", true, "1234.56"},
        {"1,234,567", true, "1234567"},  {"", true, "0"},                {"  ", true, "0"},
        {"-0,5", true, "-0.5"},          {"+12", true, "12"},            {"1'234.5", true, "1234.5"},
        {"1,234", false, "0"},           {"1.234", false, "0"},          {"12,345.678", false, "0"},
        {"(100)", false, "0"},           {"1e5", false, "0"},            {"-", false, "0"},
        {"100 zł", false, "0"},          {".", false, "0"},              {"1.2.3,4,5", false, "0"},
        {"922337203685477,59", false, "0"}, {"999999999999999999", false, "0"},
        {"922337203685477,58", true, "922337203685477.58"},
    };
    for (const TCase& c : cases) {
        // Starts from 7 so that a parser which left the amount untouched would be noticed: both
        // refused and blank texts must set it to 0.
        Currency amount = Currency::FromInt(7);
        EXPECT_EQ(ParseImportAmount(QString::fromUtf8(c.Text), amount), c.Valid) << c.Text;
        EXPECT_EQ(amount, Currency::FromString(QLatin1String(c.Amount))) << c.Text;
    }
}

TEST(KrImportDecodeTest, CsvRecordsSeparatorAndColumns)
{
    // Blank lines are skipped and only the header is counted, so commas in the amounts of later
    // rows do not matter.
    EXPECT_EQ(DetectCsvSeparator(QStringLiteral("\r\n  \nNumer;Nazwa;BO Wn;BO Ma\n201;x;1,5;2,5,3")), u';');
    // Outside the quotes there are two commas and no semicolon; the two semicolons inside the
    // quotes must not count.
    EXPECT_EQ(DetectCsvSeparator(QStringLiteral("Numer,Nazwa,\"a;b;c\"\n")), u',');
    // One of each is a tie, which the semicolon wins.
    EXPECT_EQ(DetectCsvSeparator(QStringLiteral("Numer,Nazwa;BO")), u';');

    const TKrCsvRecords r =
        ParseCsv(QStringLiteral("Konto;Numer;Opis;Nazwa\r\n201;\"Rozrachunki \"\"A\"\"\r\nkrajowe\";x\n\n700;y"), u';');
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[1].Fields, (QStringList{"201", "Rozrachunki \"A\"\r\nkrajowe", "x"}));
    EXPECT_EQ(r[1].Line, 2);
    EXPECT_TRUE(r[2].IsEmpty());
    EXPECT_EQ(r[2].Line, 4);
    EXPECT_EQ(r[3].Line, 5);
    // Reading past the last field gives an empty string, so short rows need no length check by the
    // caller.
    EXPECT_EQ(r[3].Field(5), QString());
    const TKrCsvColumns c = FindCsvColumns(r[0]);
    // Konto and Numer both name the number column, and Opis and Nazwa the name column; the
    // leftmost match wins, giving 0 and 2. A column that is missing is -1.
    EXPECT_EQ(c.Number, 0);
    EXPECT_EQ(c.Name, 2);
    EXPECT_EQ(c.OpeningDebit, -1);

    EXPECT_EQ(NormalizeImportKey(QStringLiteral("Numer konta")), QStringLiteral("numerkonta"));
    EXPECT_EQ(NormalizeImportKey(QStringLiteral("S_12_1")), QStringLiteral("s121"));
    EXPECT_EQ(NormalizeImportKey(QStringLiteral("Łącznie")), QStringLiteral("lacznie"));
    // The whole label has to be a known one; a summary word followed by something else, such as a
    // year, stays an ordinary row.
    EXPECT_TRUE(IsSummaryLabel(QStringLiteral("Suma BO")));
    EXPECT_FALSE(IsSummaryLabel(QStringLiteral("Razem 2024")));
    EXPECT_EQ(NormalizeImportAccountNumber(QStringLiteral(" 201 / 01. ")), QStringLiteral("201-01"));
    // The part after the parent's number becomes a new segment: 20101 under 201 leaves 01, hence
    // 201-01. A number that does not begin with the parent's is returned unchanged.
    EXPECT_EQ(AttachToParentNumber(QStringLiteral("20101"), QStringLiteral("201")), QStringLiteral("201-01"));
    EXPECT_EQ(AttachToParentNumber(QStringLiteral("301"), QStringLiteral("201")), QStringLiteral("301"));
}

TEST_F(KrImportTest, CsvFromDiskImportedWithTheJournalsWriterOnce)
{
    TKrJournalRepository journal(&Repo);
    TKrImporter importer(&Repo, Year.Id);
    // Connects the importer to the real journal, so the opening balance is stored and a second one
    // can be refused.
    importer.SetDocumentWriter(KrJournalDocumentWriter(&journal));
    const QString file = WriteFile(QStringLiteral("plan.csv"), KrImportSampleCsv().toUtf8());
    const TKrImportAnalysis a = importer.AnalyzeFile(file);
    EXPECT_EQ(a.SummaryText(), QStringLiteral("CSV (UTF-8, separator „;”): kont w pliku 2 (nowe 2, istniejące 0, z błędem 0), "
                                              "konta nadrzędne do utworzenia: 2; BO Wn 100,00, Ma 100,00."));
    EXPECT_TRUE(a.CanImport());
    EXPECT_EQ(a.ContentHash.size(), 64);

    const TKrImportReport report = importer.Import(a, QStringLiteral("Ewa"));
    QStringList added;
    for (const TKrAccount& acc : report.Added)
        added << acc.Number;
    // Accounts are added level by level, so a parent exists before its sub-accounts: 860 comes
    // ahead of 201-01, although the file lists 201-01-01 first.
    EXPECT_EQ(added, (QStringList{"201", "860", "201-01", "201-01-01"}));
    EXPECT_EQ(KrAccountKindCaption(report.Added[1].Kind), QStringLiteral("Bilansowe aktywno-pasywne"));
    // The CSV has no row for the generated parent, so its name is made from its number.
    EXPECT_EQ(report.Added[0].Name, QStringLiteral("Konto 201"));
    EXPECT_TRUE(report.OpeningPassed);
    EXPECT_EQ(report.SummaryText(),
              QStringLiteral("Dodano kont: 4, pominięto istniejących: 0; bilans otwarcia przekazany do zapisu (Wn = Ma = 100,00)."));
    ASSERT_EQ(Count(QStringLiteral("kr_dokument")), 1);
    // The report carries the id the journal gave the document, which makes it possible to load it
    // back and check what was really stored.
    const TKrDocument d = journal.GetDocument(report.OpeningBalance.Id);
    EXPECT_EQ(d.DocumentNumber, QStringLiteral("BO 2025"));
    EXPECT_EQ(d.State, kdsBuffer);
    EXPECT_EQ(d.Source, kskOpeningBalance);
    ASSERT_EQ(d.Entries.size(), 2);
    EXPECT_EQ(d.Entries[0].AccountNumber, QStringLiteral("201-01-01"));
    EXPECT_EQ(d.Entries[0].Side, ksDebit);
    EXPECT_EQ(d.Entries[1].AccountNumber, QStringLiteral("860"));

    // The same analysis again: the accounts exist now, and the journal refuses the second balance, so
    // nothing of the second import stays.
    const qint64 accounts = Count(QStringLiteral("kr_konto"));
    try {
        // Reuses the analysis made before the first import, so its rows still say "new" for
        // accounts that now exist; Import has to cope with that as well.
        importer.Import(a, QStringLiteral("Ewa"));
        FAIL() << "a second opening balance was accepted";
    } catch (const EKrError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ten bilans otwarcia został już wprowadzony (dokument"))) << e.Message().toStdString();
    }
    EXPECT_EQ(Count(QStringLiteral("kr_konto")), accounts);
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), 1);
}

TEST_F(KrImportTest, AWriterThatRaisesLeavesTheChartAsItWas)
{
    TKrImporter importer(&Repo, Year.Id);
    // Fails at the moment the balance is handed over. No account may remain afterwards, so the
    // chart and the document succeed or fail together.
    importer.SetDocumentWriter([](TKrDocument&, const QString&) { throw EKrError(QStringLiteral("Zapis odrzucony.")); });
    const TKrImportAnalysis a = importer.AnalyzeText(KrImportSampleCsv(), QStringLiteral("plan.csv"));
    EXPECT_THROW(importer.Import(a, QStringLiteral("Ewa")), EKrError);
    EXPECT_EQ(Count(QStringLiteral("kr_konto")), 0);

    // Without a writer only the chart is imported.
    importer.SetDocumentWriter({});
    // The text is analysed again because the warning about the missing writer is produced by the
    // analysis, and has to appear before the user decides to import.
    const TKrImportAnalysis chartOnly = importer.AnalyzeText(KrImportSampleCsv(), QStringLiteral("plan.csv"));
    EXPECT_EQ(chartOnly.Messages.first().Text,
              QStringLiteral("Zapis dokumentów księgowych jest niedostępny - bilans otwarcia nie zostanie zapisany, import "
                             "obejmie tylko plan kont."));
    const TKrImportReport report = importer.Import(chartOnly, QStringLiteral("Ewa"));
    EXPECT_EQ(report.Added.size(), 4);
    // A skipped balance is reported separately, so the summary does not claim that it was passed
    // on.
    EXPECT_TRUE(report.OpeningSkipped);
    EXPECT_EQ(report.SummaryText(), QStringLiteral("Dodano kont: 4, pominięto istniejących: 0; bilans otwarcia nie został zapisany."));
}

TEST_F(KrImportTest, RowsStatesKindsAndOpeningChecks)
{
    // Already in the chart, so row 130 of the file must come out as existing and not as new.
    AddAccount(QStringLiteral("130"), kakAsset);
    TKrImporter importer(&Repo, Year.Id);
    // Accepts the document and does nothing; the balance checks run as they do when a writer is
    // present, without a journal.
    importer.SetDocumentWriter([](TKrDocument&, const QString&) {});
    const TKrImportAnalysis a = importer.AnalyzeText(
        QStringLiteral("Numer;Nazwa;Rodzaj;BO Wn;BO Ma\n"
                       "130;Rachunek bieżący;;50;\n"        // 2 existing, still in the balance
                       "401;Zużycie materiałów;;;\n"          // 3
                       "401.01;Paliwo;;;\n"                   // 4
                       "700;Sprzedaż;;;\n711;Koszt;;;\n870;Podatek;;;\n820;Rozliczenie;;;\n075;Umorzenie;;;\n010;ŚT;;;\n"
                       "401;Powtórka;;;\n"                   // 12 repeated
                       "202-01;Krajowi;Aktywne;;\n202-02;Zagraniczni;Pasywne;;\n"
                       "301;;;;\n301-01;Bez rodzica;;;\n"      // 15, 16: faulty parent
                       "240;Inne;;-5;\n"                      // 17 negative
                       "Razem;;;50;\n"                         // 18 summary
                       "860;Wynik;;;50\n"),
        QStringLiteral("plan.csv"));
    auto row = [&](const char* ANumber) -> const TKrImportRow& {
        for (const TKrImportRow& r : a.Rows)
            if (r.Number == QLatin1String(ANumber) && !r.Generated)
                return r;
        static TKrImportRow none;
        ADD_FAILURE() << ANumber;
        return none;
    };
    EXPECT_EQ(row("130").State, kirExisting);
    EXPECT_TRUE(row("130").InOpening);
    EXPECT_EQ(row("401").KindSource, kiksGroup);
    // The sub-account takes its kind from 401, whose own kind was derived from its account group.
    EXPECT_EQ(row("401-01").KindSource, kiksParent);
    struct TKindCase {
        const char* Number;
        TKrAccountKind Kind;
    };
    // The first digit is not enough to settle the kind: 700 is revenue but 711 a cost, 820 a
    // liability but 870 a cost, and 010 an asset but 075 a liability. For 202-01 and 202-02 the
    // file says Aktywne and Pasywne, yet both are expected as kakAssetLiability.
    for (const TKindCase& c : {TKindCase{"401", kakCost}, {"401-01", kakCost}, {"700", kakRevenue}, {"711", kakCost}, {"870", kakCost},
                               {"820", kakLiability}, {"075", kakLiability}, {"010", kakAsset}, {"860", kakAssetLiability},
                               {"202-01", kakAssetLiability}, {"202-02", kakAssetLiability}})
        EXPECT_EQ(row(c.Number).Kind, c.Kind) << c.Number;
    // 401-01 needs no generated parent because 401 is in the file, and 301 is not generated
    // because the file has it, though with an error.
    EXPECT_EQ(a.GeneratedCount(), 1); // 202
    EXPECT_EQ(a.ErrorRowCount(), 4);  // the repeat, 301, 301-01 and 240
    EXPECT_TRUE(a.OpeningBlocked);    // 240 has an amount
    // Balanced and blocked are independent: the 50 of account 130 meets the 50 of 860, since
    // neither the faulty 240 nor the summary row is added. The block comes only from the error row
    // that has an amount.
    EXPECT_TRUE(a.IsBalanced());
    EXPECT_EQ(a.TotalDebit, Currency::FromInt(50));
    const QStringList texts = KrImportMessageTexts(a.Messages);
    EXPECT_TRUE(texts.contains(QStringLiteral("Wiersz 11, konto 401: Konto 401 występuje w pliku więcej niż raz (wiersz 3) - wiersz pominięty.")))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Wiersz 15, konto 301-01: Konto nadrzędne 301 ma błąd w pliku (wiersz 14) - konto pominięte.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Wiersz 17: Wiersz podsumowania „Razem” pominięty.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Wiersze z błędami mają kwoty BO (16) - dokument bilansu otwarcia nie zostanie przekazany do zapisu.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Wiersz 16, konto 240: Kwota BO Wn nie może być ujemna.")));
    // Messages about the whole file come first, the others by line.
    for (int i = 1; i < a.Messages.size(); ++i)
        EXPECT_LE(a.Messages[i - 1].Line, a.Messages[i].Line);

    // A parent row whose amount disagrees with its sub-accounts blocks the balance; one that agrees is left out.
    const TKrImportAnalysis agree = importer.AnalyzeText(
        QStringLiteral("Numer;Nazwa;BO Wn;BO Ma\n201;Odbiorcy;100;\n201-01;A;60;\n201-02;B;40;\n860;Wynik;;100\n"), QString());
    EXPECT_FALSE(agree.OpeningBlocked);
    // 60 and 40 add up to the parent's 100, so the parent stays out of the balance and the total
    // is 100 instead of 200.
    EXPECT_FALSE(agree.Rows[0].InOpening);
    EXPECT_EQ(agree.TotalDebit, Currency::FromInt(100));
    const TKrImportAnalysis differ = importer.AnalyzeText(
        QStringLiteral("Numer;Nazwa;BO Wn;BO Ma\n201;Odbiorcy;100;\n201-01;A;60;\n201-02;B;30;\n860;Wynik;;90\n"), QString());
    // Here 60 and 30 give 90 against the parent's 100. The 90 of account 860 would balance the
    // sub-accounts, but the disagreement alone is enough to block.
    EXPECT_TRUE(differ.OpeningBlocked);

    // Totals past the amount range are refused, never wrapped.
    const TKrImportAnalysis huge = importer.AnalyzeText(
        QStringLiteral("Numer;Nazwa;BO Wn;BO Ma\n201;A;900000000000000;\n202;B;900000000000000;\n860;C;;1\n"), QString());
    // Each amount of 900000000000000 can be parsed on its own; it is their sum, 1800000000000000,
    // that leaves the range.
    EXPECT_TRUE(huge.OpeningBlocked);
    EXPECT_TRUE(KrImportMessageTexts(huge.Messages).contains(
        QStringLiteral("Suma bilansu otwarcia przekracza zakres kwot - dokument BO nie zostanie przekazany do zapisu.")));
}

TEST_F(KrImportTest, UnreadableEmptyAndUnrecognisedFiles)
{
    TKrImporter importer(&Repo, Year.Id);
    // Message is only the beginning of the expected text, because the XML errors continue with
    // detail from the parser.
    struct TCase {
        QByteArray Bytes;
        const char* Message;
    };
    // A byte order mark alone, or nothing but white space, counts as empty. The CSV case has a
    // header without an account number column. Well-formed XML is then told apart by its root
    // element and, for a JPK, by the form code in its header.
    const TCase cases[] = {
        {QByteArray("\xEF\xBB\xBF"), "Plik jest pusty."},
        {QByteArray(" \r\n\t"), "Plik jest pusty."},
        {QByteArray("Nazwa;Rodzaj\nA;B"), "Nie rozpoznano pliku: pierwszy wiersz pliku CSV musi zawierać nazwy kolumn"},
        {QByteArray("<a><b></a>"), "Plik nie jest poprawnym plikiem XML: "},
        {QByteArray("<?xml version=\"1.0\"<Faktura/>"), "Plik nie jest poprawnym plikiem XML: "},
        {QByteArray("<Faktura xmlns=\"x\"/>"), "Plik XML nie jest plikiem JPK (element główny Faktura) - obsługiwane są JPK_KR i JPK_KR_PD."},
        {QByteArray("<JPK><Naglowek><KodFormularza kodSystemowy=\"JPK_WB (1)\">JPK_WB</KodFormularza></Naglowek></JPK>"),
         "Plik JPK JPK_WB (1) nie jest plikiem JPK_KR ani JPK_KR_PD."},
    };
    for (const TCase& c : cases) {
        const TKrImportAnalysis a = importer.AnalyzeBytes(c.Bytes, QStringLiteral("plik.txt"));
        EXPECT_FALSE(a.Recognized()) << c.Message;
        // Stops the test when the count is wrong, since the next line reads the first message.
        ASSERT_EQ(a.Messages.size(), 1) << c.Message;
        EXPECT_TRUE(a.Messages[0].Text.startsWith(QString::fromUtf8(c.Message))) << a.Messages[0].Text.toStdString();
        EXPECT_EQ(a.SummaryText(), QStringLiteral("Plik nie został rozpoznany."));
    }

    // A missing file ends up as a message in the analysis, just like bad content, so callers have
    // one way to handle failures.
    const TKrImportAnalysis missing = importer.AnalyzeFile(Dir.filePath(QStringLiteral("brak.csv")));
    ASSERT_EQ(missing.Messages.size(), 1);
    EXPECT_EQ(missing.Messages[0].Text, QStringLiteral("Nie można odczytać pliku brak.csv: plik nie istnieje"));

    // A file above the cap is not read at all (a sparse file: no disk space is taken).
    QFile big(Dir.filePath(QStringLiteral("duzy.csv")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above the cap, the smallest size that must be refused.
    ASSERT_TRUE(big.resize(TKrImporter::MaxFileSize + 1));
    big.close();
    const TKrImportAnalysis tooBig = importer.AnalyzeFile(big.fileName());
    ASSERT_EQ(tooBig.Messages.size(), 1);
    EXPECT_EQ(tooBig.Messages[0].Text, QStringLiteral("Nie można odczytać pliku duzy.csv: plik ma więcej niż 256 MiB"));
    // No hash, because the content was never read.
    EXPECT_TRUE(tooBig.ContentHash.isEmpty());

    // A device that never ends and a FIFO nobody writes to are refused at once, unread.
    const QString fifo = Dir.filePath(QStringLiteral("kolejka.csv"));
    // Opening a FIFO for reading normally blocks until something opens it for writing, so the test
    // would hang if the importer opened it before checking what kind of file it is. /dev/zero
    // reports no length, so the size cap alone would not stop it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("/dev/zero"), fifo}) {
        const TKrImportAnalysis special = importer.AnalyzeFile(path);
        ASSERT_EQ(special.Messages.size(), 1) << path.toStdString();
        EXPECT_EQ(special.Messages[0].Text,
                  QStringLiteral("Nie można odczytać pliku %1: to nie jest zwykły plik").arg(QFileInfo(path).fileName()));
    }
}

TEST_F(KrImportTest, JpkKrFixturePassesTheSchemaAndImports)
{
    const QByteArray bytes = ReadResource(QStringLiteral(":/krimport/jpk_kr.xml"));
    QString output;
    // The fixture is validated first, so a failure further down points at the importer and not at
    // a badly formed sample.
    EXPECT_EQ(XmllintJpkKr(bytes, &output), 0) << output.toStdString();

    TKrImporter importer(&Repo, Year.Id);
    // Stores nothing and only sets an id on the document, which is enough for Import to finish
    // without a journal.
    importer.SetDocumentWriter([](TKrDocument& ADocument, const QString&) { ADocument.Id = 1; });
    const TKrImportAnalysis a = importer.AnalyzeBytes(bytes, QStringLiteral("jpk_kr.xml"));
    EXPECT_EQ(a.FileFormat, kifJpkKr);
    EXPECT_EQ(a.FileDateFrom, EncodeDate(2025, 1, 1));
    QStringList numbers;
    for (const TKrImportRow& r : a.Rows)
        numbers << r.Number + u'/' + r.StateCaption();
    EXPECT_EQ(numbers, (QStringList{"201/nowe (nadrzędne)", "201-01/nowe", "201-01-01/nowe", "860/nowe"}));
    // The JPK itself names the parent account, so the generated row gets a real name, not one made
    // from its number as with the CSV.
    EXPECT_EQ(a.Rows[0].Name, QStringLiteral("Rozrachunki z odbiorcami"));
    const QStringList texts = KrImportMessageTexts(a.Messages);
    // The number is split by the parent given in the file: 20101 under 201 becomes 201-01, by the
    // same rule as AttachToParentNumber.
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Pozycja ZOiS 1, konto 201-01: Numer konta „20101” zapisano jako 201-01 (konto nadrzędne 201 z pliku).")))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Pozycja ZOiS 1, konto 201-01: BO konta z analityką pominięte - równe sumie BO kont analitycznych z pliku.")));
    EXPECT_FALSE(a.OpeningBlocked);
    // The amount on 201-01 repeats the sum of its sub-accounts and is left out, so the 250 is
    // counted once.
    EXPECT_EQ(a.TotalDebit, Currency::FromInt(250));
    EXPECT_EQ(a.Rows[3].Kind, kakAssetLiability);
    // The kind of 860 is taken from the file here, while in the CSV test kinds come from the group
    // or the parent.
    EXPECT_EQ(a.Rows[3].KindSource, kiksFile);
    const TKrImportReport report = importer.Import(a, QStringLiteral("Ewa"));
    EXPECT_EQ(report.Added.size(), 4);
    // Entries go to the lowest accounts only: 201 and 201-01 are created but get none.
    ASSERT_EQ(report.OpeningBalance.Entries.size(), 2);
    EXPECT_EQ(report.OpeningBalance.Entries[0].AccountNumber, QStringLiteral("201-01-01"));
}

TEST_F(KrImportTest, JpkKrPdSectionsAndMarkers)
{
    TKrImporter importer(&Repo, Year.Id);
    // Mixes sections in one file: one ZOiS7 row with a marker outside the dictionary and two ZOiS3
    // rows, the last without amounts. Amounts appear both with and without a decimal comma.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n"
        "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2024/09/04/09041/\"><Naglowek>"
        "<KodFormularza kodSystemowy=\"JPK_KR_PD (1)\" wersjaSchemy=\"1-0\">JPK_KR_PD</KodFormularza>"
        "<RokDataOd>2024-01-01</RokDataOd><RokDataDo>2024-12-31</RokDataDo></Naglowek>"
        "<ZOiS><ZOiS7><S_1>010</S_1><S_2>Środki trwałe</S_2><S_4>1000,00</S_4><S_5>0</S_5><S_12_1>zzz</S_12_1>"
        "<S_12_3>abc</S_12_3></ZOiS7>"
        "<ZOiS3><S_1>020</S_1><S_2>WNiP</S_2><S_4>0</S_4><S_5>1000</S_5><S_12_1>x</S_12_1></ZOiS3>"
        "<ZOiS3><S_1>030</S_1><S_2>Inne</S_2><S_12_2>y</S_12_2></ZOiS3></ZOiS></JPK>");
    // The bytes really are Windows-1250, as the declaration says, so the Polish name checked below
    // proves that they were decoded and not merely labelled.
    const TKrImportAnalysis a = importer.AnalyzeBytes(KrEncode1250(xml), QStringLiteral("pd.xml"));
    EXPECT_EQ(a.FileFormat, kifJpkKrPd);
    EXPECT_EQ(a.Encoding, QStringLiteral("Windows-1250"));
    ASSERT_EQ(a.Rows.size(), 3);
    EXPECT_EQ(a.Rows[0].Name, QStringLiteral("Środki trwałe"));
    EXPECT_TRUE(a.Rows[0].MarkerS12_1.isEmpty()); // not in the dictionary: cleared with a warning
    EXPECT_TRUE(a.Rows[1].MarkerS12_1.isEmpty()); // ZOiS3 is not the year's dictionary
    const QStringList texts = KrImportMessageTexts(a.Messages);
    // Two rows come from ZOiS3, but the warning is given once for the section.
    EXPECT_EQ(texts.filter(QStringLiteral("Sekcja ZOiS3")).size(), 1) << texts.join(u'\n').toStdString();
    // A file for another year is only a warning; its rows are still read.
    EXPECT_TRUE(texts.filter(QStringLiteral("Plik dotyczy roku obrotowego 01.01.2024 - 31.12.2024, import do roku 2025")).size() == 1);
    EXPECT_TRUE(texts.filter(QStringLiteral("Znacznik S_12_1 „zzz” spoza słownika")).size() == 1);
    // 1000 on one side of 010 meets 1000 on the other side of 020, and the missing amounts of 030
    // count as zero.
    EXPECT_TRUE(a.IsBalanced());
}

TEST_F(KrImportTest, ExternalEntityFileIsNeverRead)
{
    // The file exists and can be read, so an importer that expanded the entity would have
    // something to show.
    const QString secret = WriteFile(QStringLiteral("tajne.txt"), "TAJNE-HASLO-1234");
    // The entity is used both as account number and as name, so its content could surface in a row
    // or in a message.
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE JPK [<!ENTITY x SYSTEM \"file://%1\">]>\n"
                                       "<JPK xmlns=\"http://jpk.mf.gov.pl/wzor/2016/03/09/03091/\"><ZOiS><KodKonta>&x;</KodKonta>"
                                       "<OpisKonta>&x;</OpisKonta></ZOiS></JPK>")
                            .arg(secret);
    TKrImporter importer(&Repo, Year.Id);
    const TKrImportAnalysis a = importer.AnalyzeFile(WriteFile(QStringLiteral("xxe.xml"), xml.toUtf8()));
    ASSERT_EQ(a.Messages.size(), 1);
    EXPECT_TRUE(a.Messages[0].Text.startsWith(QStringLiteral("Plik nie jest poprawnym plikiem XML: "))) << a.Messages[0].Text.toStdString();
    EXPECT_TRUE(a.Rows.isEmpty());
    // The parser's own error text is part of the message, so it too must not quote the referenced
    // file.
    for (const TKrImportMessage& m : a.Messages)
        EXPECT_FALSE(m.DisplayText().contains(QStringLiteral("TAJNE")));
}

TEST_F(KrImportTest, AFileReadStreamingGivesWhatItsBytesGiveReadWhole)
{
    // A file from disk is read streaming (its journal parsed past, never held); whatever it holds, the
    // analysis must be the one of the same bytes read whole, or the file falls back to that reading.
    const QByteArray jpk = ReadResource(QStringLiteral(":/krimport/jpk_kr.xml"));
    // Drops the XML declaration, so that a case can put a prolog of its own in front.
    const QByteArray body = jpk.mid(jpk.indexOf("<JPK"));
    QByteArray polish = jpk;
    // The dash and the Polish letters exist in Windows-1250 too, so the same text serves the UTF-8
    // and the code page cases.
    polish.replace("Odbiorcy krajowi", "Odbiorcy krajowi – Łódź");
    QByteArray brokenJournal = jpk;
    // The fault sits inside the journal, whose content the importer does not keep. It is found
    // only if the journal is still parsed while being skipped.
    brokenJournal.replace("</JPK>", "<Dziennik><KontoZapis></Dziennik></JPK>");
    QByteArray flood = jpk;
    QByteArray attributes;
    // The loop includes the limit itself, which makes one attribute more than an element may have.
    for (int i = 0; i <= TXmlDocument::MaxAttributesPerElement; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    flood.replace("<DataOd>", "<DataOd" + attributes + ">");
    // Bytes past long ASCII runs: a valid four-byte character, a surrogate and an overlong form.
    const auto named = [&jpk](const QByteArray& ATail) { return QByteArray(jpk).replace("Odbiorcy krajowi", "Odbiorcy krajowi" + ATail); };
    const QString badXml = QStringLiteral("Plik nie jest poprawnym plikiem XML: ");
    // The last two broken forms are expected to end differently. The surrogate stays in UTF-8 and
    // shows as three replacement characters; the overlong C0 AF makes the text be read as
    // Windows-1250, where those bytes are U+0154 and U+017B.
    const struct {
        const char* Name;
        QByteArray Bytes;
        QString Expected; // a row name, or the start of the only message
    } cases[] = {
        {"utf8.xml", polish, QStringLiteral("Odbiorcy krajowi – Łódź")},
        {"bom.xml", "\xEF\xBB\xBF  \n" + polish, QStringLiteral("Odbiorcy krajowi – Łódź")},
        {"declared-1250.xml", "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n" + body, QStringLiteral("Odbiorcy krajowi")},
        {"cp1250.xml", KrEncode1250(QString::fromUtf8(polish).replace(QStringLiteral("UTF-8"), QStringLiteral("windows-1250"))),
         QStringLiteral("Odbiorcy krajowi – Łódź")},
        {"broken-journal.xml", brokenJournal, badXml},
        {"doctype.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE JPK>\n" + body, badXml},
        {"flood.xml", flood, badXml},
        {"four-byte.xml", named("\xF0\x9F\x98\x80"), QStringLiteral("Odbiorcy krajowi") + QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"surrogate.xml", named("\xED\xA0\x80"), QStringLiteral("Odbiorcy krajowi\uFFFD\uFFFD\uFFFD")},
        {"overlong.xml", named("\xC0\xAF"), QStringLiteral("Odbiorcy krajowi\u0154\u017B")},
        {"plan.csv", KrImportSampleCsv().toUtf8(), QStringLiteral("Odbiorca Beta sp. z o.o.")},
    };
    // Flattens a row to number, name, debit and state, so two analyses can be compared as lists
    // and a mismatch is readable in the output.
    const auto rows = [](const TKrImportAnalysis& A) {
        QStringList r;
        for (const TKrImportRow& row : A.Rows)
            r << row.Number + u'|' + row.Name + u'|' + row.OpeningDebit.ToPlainString(2) + u'|' + row.StateCaption();
        return r;
    };
    TKrImporter importer(&Repo, Year.Id);
    for (const auto& c : cases) {
        const QString file = WriteFile(QString::fromLatin1(c.Name), c.Bytes);
        const TKrImportAnalysis streamed = importer.AnalyzeFile(file);
        // Gets the same path as AnalyzeFile, so a file name in a message cannot make the two
        // results differ.
        const TKrImportAnalysis whole = importer.AnalyzeBytes(c.Bytes, file);
        EXPECT_EQ(streamed.FileFormat, whole.FileFormat) << c.Name;
        EXPECT_EQ(streamed.Encoding, whole.Encoding) << c.Name;
        EXPECT_EQ(streamed.ContentHash, whole.ContentHash) << c.Name;
        EXPECT_EQ(rows(streamed), rows(whole)) << c.Name;
        const QStringList texts = KrImportMessageTexts(streamed.Messages);
        EXPECT_EQ(texts, KrImportMessageTexts(whole.Messages)) << c.Name;
        EXPECT_EQ(streamed.TotalDebit, whole.TotalDebit) << c.Name;
        // The shared prefix doubles as the marker of a case that must fail; the other cases expect
        // a row name.
        if (c.Expected == badXml) {
            ASSERT_EQ(texts.size(), 1) << c.Name;
            EXPECT_TRUE(texts[0].startsWith(badXml)) << texts[0].toStdString();
        } else {
            // The bars on both sides match the entire name field, so a name with a tail lost or
            // added is not accepted.
            EXPECT_TRUE(rows(streamed).filter(u'|' + c.Expected + u'|').size() == 1) << c.Name << rows(streamed).join(u'\n').toStdString();
        }
    }
}

// A chart file is outside input: a hundred and more misplaced "]]>", read whole or streaming, and mutations
// of a real JPK_KR become messages of the analysis, never a crash.
TEST_F(KrImportTest, MalformedAndFuzzedChartFilesBecomeMessages)
{
    const QByteArray valid = ReadResource(QStringLiteral(":/krimport/jpk_kr.xml"));
    TKrImporter importer(&Repo, Year.Id);
    // Each case goes through both readers, since the error has to be found whether or not the text
    // is held whole.
    for (const QByteArray& file : MisplacedCdataEndCases(valid)) {
        const QString path = Dir.filePath(QStringLiteral("zepsuty.xml"));
        QFile f(path);
        // The same path is used for each case; Truncate keeps the end of a longer earlier case
        // from surviving.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(file);
        // Closing flushes the buffer; AnalyzeFile would otherwise read an incomplete file.
        f.close();
        for (const TKrImportAnalysis& a : {importer.AnalyzeFile(path), importer.AnalyzeBytes(file, QStringLiteral("zepsuty.xml"))}) {
            const QString texts = KrImportMessageTexts(a.Messages).join(u'\n');
            EXPECT_TRUE(a.Rows.isEmpty());
            EXPECT_TRUE(texts.contains(QStringLiteral("Tekst zawiera niedozwolony ciąg ]]>."))) << texts.toStdString();
        }
    }
    int withRows = 0;
    // The lambda checks no result: it is enough that the analysis returns for each mutated input,
    // and it counts those that still gave rows.
    RunFileFuzz("plan kont", valid, 29, 1000, [&](const QByteArray& AData) {
        withRows += importer.AnalyzeBytes(AData, QStringLiteral("plan.xml")).Rows.isEmpty() ? 0 : 1;
    });
    // Shows that some mutations got as far as reading rows; if the parser had turned them all
    // away, the run would say little about the code behind it.
    EXPECT_GT(withRows, 0);
}
