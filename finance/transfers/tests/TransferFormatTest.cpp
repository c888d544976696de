/*
 * Checks how transfers become a bank file, from a single mnemonic in braces up to the encoded
 * bytes of a whole file. The tests start from SampleExportData, which holds three transfers,
 * change the fields they care about and compare the result with literal text. Templates are
 * expanded by RenderMnemonic and RenderTemplate, RenderTransferFileBytes joins the lines of a
 * format, and EncodeTransferText fixes the bytes. The last two tests also cover file names,
 * account numbers and the validation of a format. The tests share no data, so their order does not
 * matter.
 */
#include "contractors/uWhiteList.h"
#include "finance/transfers/uTransferFormat.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A negative index gives an empty format, so a misspelt name shows up as a failed comparison in
// the caller and not as a read outside the list.
TTransferFileFormat BuiltInFormat(const QString& AName)
{
    const TTransferFileFormats all = BuiltInTransferFormats();
    const int i = IndexOfFormatName(all, AName);
    return i < 0 ? TTransferFileFormat() : all[static_cast<size_t>(i)];
}

// Cuts the file into lines and checks the line ends on the way. Splitting at LF leaves an empty
// last element when the file ends with LF, and that element is dropped: "a\r\nb\r\n" gives "a\r",
// "b\r" and "", which become "a" and "b".
QList<QByteArray> FileLines(const QByteArray& ABytes)
{
    QList<QByteArray> lines = ABytes.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the file ends with its line break";
    lines.removeLast();
    for (QByteArray& l : lines) {
        EXPECT_TRUE(l.endsWith('\r')) << l.constData();
        // EXPECT_TRUE lets the loop go on, so one byte is cut off even when the check above has
        // failed.
        l.chop(1);
    }
    return lines;
}

// The rendered text, or the message of the template error.
QString RenderOrError(const QString& ATemplate, bool AIsLine, const TTransferExportData& AData, int AIndex)
{
    try {
        // With CR LF as the line break, the table below can show that a bare LF of a template is
        // replaced: "a\nb" comes out as "a\r\nb".
        return RenderTemplate(ATemplate, AIsLine, AData, AIndex, QStringLiteral("\r\n"));
    } catch (const ETransferFormatError& e) {
        // The prefix keeps a thrown message apart from rendered text, so one table can hold both
        // outcomes.
        return QStringLiteral("błąd: ") + e.Message();
    }
}

} // namespace

TEST(TransferFormat, BuiltInFormatsRenderTheSampleData)
{
    const TTransferExportData sample = SampleExportData();
    const QList<QByteArray> elixir = FileLines(RenderTransferFileBytes(BuiltInFormat(QStringLiteral("Elixir-O (PLI)")), sample));
    ASSERT_EQ(elixir.size(), 3); // no header or footer: one line per transfer
    const QByteArray split = elixir[1];
    // The amount is written in grosze, 18450.00 as 1845000. The bank number 10501445 is digits 3
    // to 10 of the payer's account, behind its two check digits.
    EXPECT_TRUE(split.startsWith("110,20261015,1845000,10501445,0,\"12105014451000002312345678\",\"11114020040000300212345678\","))
        << split.constData();
    // The title is cut at 35 characters whatever the words: "/VAT/3450,00/IDC/5261040828/INV/FV/"
    // is 5+7+5+10+5+3 = 35, so the invoice number goes on behind the bar.
    const QString tail = QStringLiteral(",\"Hurtownia Elektronika Sp. z o.o.|ul. Przemysłowa 100|60-001 Poznań\",0,11402004,"
                                        "\"/VAT/3450,00/IDC/5261040828/INV/FV/|2026/10/0451/TXT/Zakup towaru\",\"\",\"\",\"53\"");
    EXPECT_TRUE(split.endsWith(EncodeTransferText(tail, TTransferEncoding::teWindows1250))) << split.constData();
    // The literal is broken after \xB3 because a hex escape takes in all hex digits that follow,
    // and the next letter, "a", is one.
    EXPECT_TRUE(split.contains(",\"Przyk\xB3" "adowa Firma Anna Nowak|ul. Zielona 12/3|00-950 Warszawa\",")) << split.constData();
    // Names wrap between words: the first part has 27 characters and the next word would make it
    // 38, over the 35 allowed. The quotation marks inside the stored name are left out, as they
    // delimit the field here.
    EXPECT_TRUE(elixir[0].contains(",\"Biuro Rachunkowe Bilans Ewa|Wi\x9Cniewska|ul. D\xB3uga 5|30-001 Krak\xF3w\",0,10101010,"))
        << elixir[0].constData();
    // The tax title is also cut at 35: "/TI/N5260250995/OKR/26M09/SFP/VAT-7" is 4+11+5+5+5+5.
    EXPECT_TRUE(elixir[2].endsWith(",\"/TI/N5260250995/OKR/26M09/SFP/VAT-7|/TXT/VAT za wrzesie\xF1\",\"\",\"\",\"71\""))
        << elixir[2].constData();

    const QByteArray csvBytes = RenderTransferFileBytes(BuiltInFormat(QStringLiteral("CSV (Excel, średnik)")), sample);
    EXPECT_TRUE(csvBytes.startsWith("\xEF\xBB\xBFLp;Data realizacji;Kwota;"));
    const QList<QByteArray> csv = FileLines(csvBytes);
    // A header and three transfers, so csv[2] is the second transfer. The UTF-8 mark sits in front
    // of csv[0] and does not touch the line compared below.
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(QString::fromUtf8(csv[2]), QStringLiteral("2;2026-10-15;18450,00;PLN;12105014451000002312345678;\"Hurtownia Elektronika Sp. z o.o.\";"
                                                        "\"ul. Przemysłowa 100\";5261040828;11114020040000300212345678;"
                                                        "\"/VAT/3450,00/IDC/5261040828/INV/FV/2026/10/0451/TXT/Zakup towaru\";Podzielona płatność (MPP)"));
    // Built-in formats pass the same Validate as a user's own, so a mistyped built-in template
    // fails here.
    for (const TTransferFileFormat& f : BuiltInTransferFormats()) {
        QString message;
        EXPECT_TRUE(f.Validate(message)) << message.toStdString();
        EXPECT_TRUE(f.BuiltIn && f.Active);
    }
}

TEST(TransferFormat, TemplatesAndTheirErrors)
{
    TTransferExportData data = SampleExportData();
    data.Payer.Name = QStringLiteral("Firma\rNowak");
    // Index is the zero-based position of the transfer. Rows with Line false stand for a header or
    // footer and pass -1, as no transfer is current there. Positions in messages count from 1: the
    // stray brace of "a}b" is character 2. An error inside a mnemonic is reported at its opening
    // brace, so "x {}" fails at character 3. The first amount is 1230.00, hence 123000 for GR and
    // "123" for MAX:3.
    const struct {
        const char* Template;
        bool Line;
        int Index;
        const char* Expected;
    } cases[] = {
        {"{{KWOTA}}", true, 0, "{KWOTA}"},
        {"a}b", true, 0, "błąd: Znak 2: pojedynczy znak \"}\" - użyj }} dla znaku }."},
        {"{KWOTA", true, 0, "błąd: Znak 1: brak zamknięcia mnemonika \"}\"."},
        {"ab{KWOTA\n}", true, 0, "błąd: Znak 3: brak zamknięcia mnemonika \"}\"."},
        {"{KWOTA}", false, -1, "błąd: Znak 1: Mnemonik {KWOTA} można użyć tylko w szablonie pozycji."},
        {"x {}", true, 0, "błąd: Znak 3: Pusty mnemonik {}."},
        {"{FOO}", true, 0, "błąd: Znak 1: Nieznany mnemonik {FOO}."},
        {"{kwota|format:gr}", true, 0, "123000"},
        {"{KWOTA}/{KWOTA|FORMAT:0,00}", true, 0, "1230.00/1230,00"},
        {"{KWOTA|FORMAT:1.0}", true, 0, "błąd: Znak 1: Nieznany format kwoty \"1.0\" (dozwolone: GR, 0.00, 0,00)."},
        {"{NAZWA_ODBIORCY|FORMAT:X}", true, 0, "błąd: Znak 1: Modyfikator FORMAT dotyczy tylko kwot, dat i liczb."},
        {"{DATA|FORMAT:RRRR|FORMAT:MM}", true, 0, "błąd: Znak 1: Modyfikator FORMAT podano więcej niż raz."},
        {"{DATA|FORMAT:}", true, 0, "błąd: Znak 1: Modyfikator FORMAT wymaga wzoru (np. FORMAT:RRRRMMDD)."},
        {"{DATA|}", true, 0, "błąd: Znak 1: Pusty modyfikator w mnemoniku {DATA}."},
        {"{LP|FORMAT:000}", true, 0, "001"},
        {"{LP|FORMAT:0x0}", true, 0, "błąd: Znak 1: Nieznany format liczby \"0x0\" (dozwolone: zera, np. 000000)."},
        {"{DATA_PLIKU|FORMAT:dd.mm.RRRR GG:MI}", false, -1, "14.10.2026 09:30"},
        {"{LICZBA};{SUMA|FORMAT:0,00};{NUMER_EKSPORTU|FORMAT:0000}", false, -1, "3;22445,00;0015"},
        {"{KWOTA|MAX:3}", true, 0, "123"},
        {"{KWOTA|ZERA:x}", true, 0, "błąd: Znak 1: Modyfikator ZERA wymaga liczby (np. ZERA:35)."},
        {"{KWOTA|NIC}", true, 0, "błąd: Znak 1: Nieznany modyfikator \"NIC\"."},
        {"{KWOTA|USUN:}", true, 0, "błąd: Znak 1: Modyfikator USUN wymaga znaków do usunięcia (np. USUN:\")."},
        {"{TYTUL|LINIA}", true, 0, "błąd: Znak 1: Modyfikator LINIA wymaga numeru wiersza (np. LINIA:1)."},
        {"{NIP_ODBIORCY|DOMYSLNIE:brak:nip}", true, 2, "brak:nip"},
        {"{NAZWA_ODBIORCY|USUN: \"}", true, 0, "BiuroRachunkoweBilansEwaWiśniewska"},
        {"{NAZWA_ODBIORCY|CUDZYSLOW}", true, 0, "\"Biuro Rachunkowe \"\"Bilans\"\" Ewa Wiśniewska\""},
        {"{NAZWA_ODBIORCY|BEZ_PL|WIELKIE|DOPELNIJ:45}|", true, 0, "BIURO RACHUNKOWE \"BILANS\" EWA WISNIEWSKA     |"},
        {"{NAZWA_ODBIORCY|XML}", true, 0, "Biuro Rachunkowe &quot;Bilans&quot; Ewa Wiśniewska"},
        {"{DANE_ODBIORCY}", true, 1, "Hurtownia Elektronika Sp. z o.o. ul. Przemysłowa 100 60-001 Poznań"},
        {"{DANE_ODBIORCY|LINIE:20:/:2}", true, 1, "Hurtownia/Elektronika Sp. z"},
        {"{DANE_ODBIORCY|LINIA:2}", true, 1, "ul. Przemysłowa 100"},
        {"{BANK_ODBIORCY}{TAB}{RODZAJ}", true, 2, "10100071\t3"},
        {"a\nb", false, -1, "a\r\nb"},
        // A carriage return of a value (the payer's data are not normalised) would break the bank's line.
        {"{NAZWA_FIRMY}", false, -1, "Firma Nowak"},
    };
    // In the LINIE:20:/:2 row the first two words would take 21 characters, so the line breaks
    // after the first; "Elektronika Sp. z" has 17, the next word would make 22, and the limit of
    // two lines drops the rest. DOPELNIJ:45 adds five blanks to a name of 40 characters, made
    // visible by the bar behind them. An argument starts at the first colon and keeps later ones,
    // as "brak:nip" shows.
    for (const auto& c : cases)
        EXPECT_EQ(RenderOrError(QString::fromUtf8(c.Template), c.Line, data, c.Index), QString::fromUtf8(c.Expected)) << c.Template;

    // The 1234th transfer outgrows the pattern and stays whole.
    data.Transfers.resize(1234, data.Transfers.front());
    EXPECT_EQ(RenderMnemonic(QStringLiteral("LP|FORMAT:000"), true, data, 1233), QStringLiteral("1234"));
}

TEST(TransferFormat, LongTitlesArePiecedOrWrapped)
{
    TTransferExportData data = SampleExportData();
    QString title;
    // The first ten words have 7 characters with their blank and the later ones 8, so twenty words
    // make 70 + 80 = 150.
    for (int i = 0; title.size() < 150; ++i)
        title += QStringLiteral("słowo%1 ").arg(i);
    title = title.left(150);
    data.Transfers[0].Title = title;
    // PODZIEL cuts at a fixed width and keeps the blanks at the cuts. The title has no bar of its
    // own, so splitting the output at bars gives back exactly the pieces.
    const QStringList pieces = RenderMnemonic(QStringLiteral("TYTUL|PODZIEL:35"), true, data, 0).split(u'|');
    ASSERT_EQ(pieces.size(), 4);
    for (const QString& p : pieces)
        EXPECT_EQ(p.size(), 35);
    EXPECT_EQ(pieces.join(QString()), title.left(140)); // the last 10 characters are dropped
    // LINIE breaks between words, so a line may be shorter than 35 and the blank at a break is
    // gone.
    const QStringList lines = RenderMnemonic(QStringLiteral("TYTUL|LINIE:35"), true, data, 0).split(u'|');
    EXPECT_EQ(lines.size(), 4);
    for (const QString& l : lines) {
        EXPECT_LE(l.size(), 35);
        EXPECT_FALSE(l.startsWith(u' ') || l.endsWith(u' '));
    }
}

TEST(TransferFormat, ASplitPaymentWithALineBreakInItsInvoiceNumberStaysOneLine)
{
    TTransferExportData data = SampleExportData();
    // With the split payment as the only transfer, the one LF and one CR counted below must be the
    // line end of the row itself.
    data.Transfers = {data.Transfers[1]};
    // CR and LF are replaced one by one, which is why two blanks are expected after "2026".
    data.Transfers[0].InvoiceNumber = QStringLiteral("FV/2026\r\n/10/0451");
    data.Transfers[0].RecipientName = QStringLiteral("Hurtownia\rElektronika");
    data.Transfers[0].Title = QStringLiteral("Zakup\ntowaru");
    const QByteArray bytes = RenderTransferFileBytes(BuiltInFormat(QStringLiteral("Elixir-O (PLI)")), data);
    EXPECT_EQ(bytes.count('\n'), 1);
    EXPECT_EQ(bytes.count('\r'), 1);
    EXPECT_TRUE(bytes.contains("/INV/FV/|2026  /10/0451/TXT/Zakup towaru")) << bytes.constData();
}

TEST(TransferFormat, ElixirSubFieldsStayFourOfThirtyFiveWhateverTheTexts)
{
    TTransferExportData data = SampleExportData();
    data.Transfers = {data.Transfers[0]};
    TTransfer& t = data.Transfers[0];
    QString name;
    // The name brings its own bars and is long enough to fill four sub-fields of 35 alone. A bar
    // taken over from a text would count as a separator and add a sub-field.
    for (int i = 0; name.size() < 140; ++i)
        name += QStringLiteral("Nazwa|%1 ").arg(i);
    t.RecipientName = name.left(140);
    t.RecipientAddress1 = QStringLiteral("ul. Prosta|Krzywa 1");
    t.RecipientAddress2 = QStringLiteral("00-001|Warszawa");
    // 18 + 130 = 148 characters, eight more than four sub-fields can hold.
    t.Title = QStringLiteral("Faktura|FV 1|2026 ") + QString(130, u'x');
    data.Payer.Name = QStringLiteral("Firma | Spolka");
    const QList<QByteArray> lines = FileLines(RenderTransferFileBytes(BuiltInFormat(QStringLiteral("Elixir-O (PLI)")), data));
    ASSERT_EQ(lines.size(), 1);
    // Splitting at commas works because the texts set above contain none; a comma inside the
    // quotes would shift the field numbers used below.
    const QList<QByteArray> fields = lines[0].split(',');
    ASSERT_EQ(fields.size(), 15) << lines[0].constData();
    // Field is the zero-based position in the line. The payer has three parts: the name, whose bar
    // must not split it, and two address lines.
    const struct {
        int Field;
        const char* What;
        qsizetype Parts;
    } cases[] = {{7, "payer", 3}, {8, "recipient", 4}, {11, "title", 4}};
    for (const auto& c : cases) {
        QByteArray field = fields[c.Field];
        ASSERT_TRUE(field.startsWith('"') && field.endsWith('"')) << c.What;
        field = field.mid(1, field.size() - 2);
        // The output is Windows-1250 with one byte per character, so the byte sizes checked below
        // are character counts.
        const QList<QByteArray> parts = field.split('|');
        EXPECT_EQ(parts.size(), c.Parts) << c.What << ": " << field.constData();
        for (const QByteArray& p : parts)
            EXPECT_TRUE(!p.isEmpty() && p.size() <= 35) << c.What << ": " << p.constData();
    }
    // 140 characters, three bars and two quotation marks make 145.
    EXPECT_EQ(fields[11].size(), 4 * 35 + 3 + 2) << "the title is pieced at exactly 35";
}

TEST(TransferFormat, EncodingsAndFileNames)
{
    // For ASCII the Polish letters lose their marks ("Łódź" to "Lodz"), while "ä" becomes "?". The
    // emoji takes two UTF-16 units in a QString but must give one "?", not two.
    const struct {
        TTransferEncoding Encoding;
        const char* Text;
        QByteArray Bytes;
    } cases[] = {
        {TTransferEncoding::teWindows1250, "Łódź", QByteArray::fromHex("a3f3649f")},
        {TTransferEncoding::teCp852, "Łódź", QByteArray::fromHex("9da264ab")},
        {TTransferEncoding::teAscii, "Łódź", QByteArray("Lodz")},
        {TTransferEncoding::teUtf8, "Łódź", QByteArray("\xC5\x81\xC3\xB3" "d\xC5\xBA")},
        {TTransferEncoding::teUtf8Bom, "a", QByteArray("\xEF\xBB\xBF" "a")},
        {TTransferEncoding::teCp852, "a€b", QByteArray("a?b")},
        {TTransferEncoding::teWindows1250, "x中y😀z", QByteArray("x?y?z")},
        {TTransferEncoding::teAscii, "ä😀", QByteArray("??")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeTransferText(QString::fromUtf8(c.Text), c.Encoding), c.Bytes) << c.Text;

    const TTransferFileFormat csv = BuiltInFormat(QStringLiteral("CSV (Excel, średnik)"));
    EXPECT_EQ(DefaultTransferFileName(csv, EncodeDate(2026, 10, 14), 15), QStringLiteral("przelewy_20261014_15.csv"));
    // Export number 0 leaves the number out of the name.
    EXPECT_EQ(DefaultTransferFileName(csv, EncodeDate(2026, 10, 14), 0), QStringLiteral("przelewy_20261014.csv"));
    TTransferFileFormat blank = csv;
    // A blank extension falls back to "txt".
    blank.FileExtension = QStringLiteral(" ");
    EXPECT_EQ(DefaultTransferFileName(blank, EncodeDate(2026, 1, 2), 1), QStringLiteral("przelewy_20260102_1.txt"));
    // An NRB is two check digits, the 8-digit bank number and the 16-digit account: 12, 10501445,
    // 1000002312345678.
    const QString nrb = MakeNrb(QStringLiteral("10501445"), QStringLiteral("1000002312345678"));
    EXPECT_EQ(nrb, QStringLiteral("12105014451000002312345678"));
    EXPECT_TRUE(IsValidNrbChecksum(nrb));
    // The country code and the blanks have to be skipped before the bank number is taken.
    EXPECT_EQ(BankSettlementNumber(QStringLiteral("PL12 1050 1445 1000 0023 1234 5678")), QStringLiteral("10501445"));
}

TEST(TransferFormat, ValidationOfAFormat)
{
    TTransferFileFormat good = NewTransferFileFormat();
    good.Name = QStringLiteral("  Mój bank ");
    good.FileExtension = QStringLiteral(" .PLI");
    good.LineTemplate = QStringLiteral("{LP};{KWOTA}");
    // Outer blanks go from both fields; the extension also loses its dot and its capitals, so "
    // .PLI" becomes "pli".
    const TTransferFileFormat n = good.Normalized();
    EXPECT_EQ(n.Name, QStringLiteral("Mój bank"));
    EXPECT_EQ(n.FileExtension, QStringLiteral("pli"));
    // An empty Message marks a valid format. ".PLI" passes as typed, so the user need not tidy it
    // first, and "abcdefghijk" has 11 characters, one over the limit. Template errors start with
    // the name of the template they come from.
    const struct {
        const char* Name;
        const char* Extension;
        const char* Header;
        const char* Line;
        const char* Message;
    } cases[] = {
        {"Mój bank", ".PLI", "", "{LP}", ""},
        {" ", "pli", "", "{LP}", "Podaj nazwę formatu."},
        {"Bank", "", "", "{LP}", "Podaj rozszerzenie pliku (do 10 znaków), np. pli lub csv."},
        {"Bank", "abcdefghijk", "", "{LP}", "Podaj rozszerzenie pliku (do 10 znaków), np. pli lub csv."},
        {"Bank", "pli", "", " ", "Podaj szablon pozycji (przelewu)."},
        {"Bank", "pli", "", "{X}", "Pozycja - Znak 1: Nieznany mnemonik {X}."},
        {"Bank", "p-l", "", "{LP}", "Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry."},
        // The header's error comes before the extension's characters are looked at.
        {"Bank", "p-l", "{KWOTA}", "{LP}", "Nagłówek - Znak 1: Mnemonik {KWOTA} można użyć tylko w szablonie pozycji."},
    };
    for (const auto& c : cases) {
        TTransferFileFormat f = NewTransferFileFormat();
        f.Name = QString::fromUtf8(c.Name);
        f.FileExtension = QString::fromUtf8(c.Extension);
        f.HeaderTemplate = QString::fromUtf8(c.Header);
        f.LineTemplate = QString::fromUtf8(c.Line);
        QString message;
        EXPECT_EQ(f.Validate(message), QString::fromUtf8(c.Message).isEmpty()) << c.Name << c.Extension;
        EXPECT_EQ(message, QString::fromUtf8(c.Message)) << c.Name << c.Extension;
    }
    const TTransferFileFormat copy = CopyTransferFileFormat(BuiltInFormat(QStringLiteral("Elixir-O (PLI)")), QStringLiteral("Kopia"));
    EXPECT_FALSE(copy.BuiltIn);
    // Id 0 marks the copy as not stored yet, so saving it adds a row and leaves the source alone.
    EXPECT_EQ(copy.Id, 0);
    EXPECT_EQ(copy.LineTemplate, BuiltInFormat(QStringLiteral("Elixir-O (PLI)")).LineTemplate);
    // The two totals must be raised whenever a mnemonic or a modifier is added.
    EXPECT_EQ(TransferMnemonics().size(), 38u);
    EXPECT_EQ(TransferModifiers().size(), 16u);
    TTransferMnemonic m;
    // The lookup ignores case and outer blanks, while Token returns the catalogue's own spelling.
    ASSERT_TRUE(FindTransferMnemonic(QStringLiteral(" kwota "), m));
    EXPECT_EQ(m.Token(), QStringLiteral("{KWOTA}"));
    EXPECT_EQ(m.ScopeText() + u'/' + m.KindText(), QStringLiteral("pozycja/kwota"));
}
