// e-ZLA files over committed fixtures (synthetic persons): archives made once by 7-Zip (WinZip AES-256) and
// Info-ZIP, the XML forms and the eZUS list written from their published layouts.

#include "payroll/import/uEzlaFiles.h"

#include "platform/testing/MessageOf.h"
#include "platform/zip/Zip.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString DataPath(const char* AName)
{
    return QStringLiteral(ARDENO_SOURCE_DIR "/payroll/import/tests/data/") + QString::fromLatin1(AName);
}

// A fixture that cannot be opened fails the test by name but does not stop it; the caller goes on
// with empty bytes.
QByteArray Fixture(const char* AName)
{
    QFile f(DataPath(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName;
    return f.readAll();
}

// The archive holds the entries in the order given, and the tests below rely on that order when
// they index the documents read.
QByteArray Zip(const std::vector<std::pair<QString, QByteArray>>& AEntries)
{
    TZipWriter w{QString()};
    for (const auto& [name, data] : AEntries)
        w.AddData(name, data);
    return w.CloseToMemory();
}

TEST(EzlaFilesTest, XmlDocumentsOfEveryKind)
{
    const TEzlaDocuments form = ReadEzlaData(Fixture("zla.xml"), QStringLiteral("zla.xml"), QString());
    // ASSERT and not EXPECT, here and at the other size checks, because the lines after it index
    // the list and would run past its end.
    ASSERT_EQ(form.size(), 1);
    const TEzlaDocument& f = form[0];
    EXPECT_EQ(f.Series, QStringLiteral("ZA"));
    EXPECT_EQ(f.Number, QStringLiteral("0123456"));
    EXPECT_EQ(f.Pesel, QStringLiteral("85031510002"));
    EXPECT_EQ(f.FullName(), QStringLiteral("Nowak Anna"));
    EXPECT_EQ(f.DateFrom, EncodeDate(2025, 3, 3));
    EXPECT_EQ(f.DateTo, EncodeDate(2025, 3, 7));
    EXPECT_EQ(f.Codes, QStringLiteral("AB"));
    EXPECT_EQ(f.Indication, 1);
    EXPECT_EQ(f.PayerNip, QStringLiteral("5260250274"));
    EXPECT_EQ(f.IssueDate, EncodeDate(2025, 3, 3));
    // A single form carries no status, while the documents of the report further down do.
    EXPECT_EQ(f.Status, esNone);
    EXPECT_TRUE(f.Problem.isEmpty()) << f.Problem.toStdString();

    const TEzlaDocuments end = ReadEzlaData(Fixture("zlak.xml"), QStringLiteral("zlak.xml"), QString());
    ASSERT_EQ(end.size(), 1);
    // An end document is told apart by IsEnd and has its own last day: 5 March here, while the
    // certificate above runs to 7 March.
    EXPECT_TRUE(end[0].IsEnd);
    EXPECT_EQ(end[0].Key(), QStringLiteral("ZA123456"));
    EXPECT_EQ(end[0].DateTo, EncodeDate(2025, 3, 5));
    EXPECT_EQ(end[0].PayerNip, QStringLiteral("5260250274"));

    const TEzlaDocuments report = ReadEzlaData(Fixture("raport.xml"), QStringLiteral("raport.xml"), QString());
    ASSERT_EQ(report.size(), 2);
    EXPECT_TRUE(report[0].PayerNip.isEmpty()) << "a payer NIP of 9 digits is not kept";
    EXPECT_EQ(report[0].Codes, QStringLiteral("BC"));
    EXPECT_EQ(report[0].Indication, 2);
    EXPECT_EQ(report[0].Kinship, 1);
    EXPECT_EQ(report[0].CareBirthDate, EncodeDate(2019, 6, 1));
    EXPECT_EQ(report[0].Status, esIssued);
    EXPECT_TRUE(report[1].IsEnd) << "a holder named with a final capital K";
    // This holder is identified by passport, so Pesel has to stay empty and not take the
    // passport's text.
    EXPECT_EQ(report[1].Passport, QStringLiteral("AB1234567"));
    EXPECT_TRUE(report[1].Pesel.isEmpty());
    EXPECT_EQ(report[1].DateTo, EncodeDate(2025, 3, 5));

    const TEzlaDocuments package = ReadEzlaData(Fixture("paczka.xml"), QStringLiteral("paczka.xml"), QString());
    ASSERT_EQ(package.size(), 2);
    // Polish letters of a UTF-8 document have to arrive unchanged; the same name is used again
    // below in another encoding.
    EXPECT_EQ(package[0].LastName, QString::fromUtf8("Żółkiewska"));
    EXPECT_EQ(package[0].Kinship, 2);
    EXPECT_EQ(package[1].Key(), QStringLiteral("ZC1111110"));
    EXPECT_EQ(package[1].Status, esCancelled);
    EXPECT_EQ(package[1].StatusText, QStringLiteral("Anulowane (ZUS AZLA)"));

    // Message is only the start of the expected text. Two rows end at the colon because the
    // parser's own detail follows it. The DOCTYPE row expects the same refusal as malformed text,
    // so its entity never becomes content.
    const struct {
        const char* What;
        QByteArray Text;
        const char* Message;
    } refusals[] = {
        {"not XML", "<Dokument><TrescDokumentu>", "zla.xml nie jest poprawnym plikiem XML: "},
        {"unknown root", "<faktura/>", "zla.xml nie jest zaświadczeniem e-ZLA ani raportem e-ZLA z ZUS (element faktura)."},
        {"neither form nor ZLA/K", "<Dokument><TrescDokumentu><X/></TrescDokumentu></Dokument>", "zla.xml nie jest zaświadczeniem e-ZLA ani ZLA/K."},
        {"a DOCTYPE", "<!DOCTYPE Dokument [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Dokument>&x;</Dokument>", "zla.xml nie jest poprawnym plikiem XML: "},
    };
    for (const auto& r : refusals) {
        // The name is passed as a full Windows path, yet the messages begin with "zla.xml": the
        // folder is left out of what the user reads.
        const QString m = MessageOf([&] { ReadEzlaData(r.Text, QStringLiteral("C:\\eZUS\\zla.xml"), QString()); });
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(r.Message))) << r.What << ": " << m.toStdString();
    }
    // A Windows-1250 document that says so keeps its Polish letters.
    QByteArray cp1250 = Fixture("paczka.xml");
    // The declaration and the bytes have to change together. In Windows-1250 the bytes AF F3 B3
    // are the first three letters of the name, and they would not be valid UTF-8.
    cp1250.replace("encoding=\"UTF-8\"", "encoding=\"windows-1250\"");
    cp1250.replace(QString::fromUtf8("Żółkiewska").toUtf8(), QByteArray("\xAF\xF3\xB3kiewska"));
    EXPECT_EQ(ReadEzlaData(cp1250, QStringLiteral("paczka.xml"), QString())[0].LastName, QString::fromUtf8("Żółkiewska"));
}

TEST(EzlaFilesTest, TheEzusListInEveryEncoding)
{
    const TEzlaDocuments utf8 = ReadEzlaData(Fixture("lista.csv"), QStringLiteral("lista.csv"), QString());
    ASSERT_EQ(utf8.size(), 2) << "the blank line gives no record";
    EXPECT_EQ(utf8[0].LastName, QString::fromUtf8("Żółkiewska"));
    EXPECT_EQ(utf8[0].PayerNip, QStringLiteral("5260250274"));
    EXPECT_EQ(utf8[0].Status, esIssued);
    EXPECT_TRUE(utf8[0].Problem.isEmpty()) << utf8[0].Problem.toStdString();
    // The date has month 13, which makes the record a problem but does not drop it: its codes and
    // status are still read, as the next lines check.
    EXPECT_EQ(utf8[1].Problem, QString::fromUtf8("nieprawidłowa data „2025-13-05” (koniec niezdolności)")) << "no second problem on top";
    EXPECT_EQ(utf8[1].Codes, QStringLiteral("BD"));
    EXPECT_EQ(utf8[1].Status, esBackdatedUnjustified);

    // The UTF-8 reading is the yardstick for the other encodings. An ASSERT inside the lambda
    // leaves only the lambda, so the remaining comparisons still run.
    const auto same = [&](const TEzlaDocuments& AOther, const char* AWhat) {
        ASSERT_EQ(AOther.size(), utf8.size()) << AWhat;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            EXPECT_EQ(AOther[i].LastName, utf8[i].LastName) << AWhat;
            EXPECT_EQ(AOther[i].Key(), utf8[i].Key()) << AWhat;
            EXPECT_EQ(AOther[i].Problem, utf8[i].Problem) << AWhat;
        }
    };
    same(ReadEzlaData(Fixture("lista-1250.csv"), QStringLiteral("lista-1250.csv"), QString()), "Windows-1250");
    // Left in place, the byte order mark would stick to the first column's name and that column
    // would not be recognised.
    same(ReadEzlaData("\xEF\xBB\xBF" + Fixture("lista.csv"), QStringLiteral("lista.csv"), QString()), "UTF-8 with a BOM");

    // Short column names; commas on the first line win, semicolons inside quotes stay in their field.
    const TEzlaDocuments shortNames = ParseEzlaCsv(
        QStringLiteral("seria,numer,paszport,niezdolnosc od,niezdolnosc do,status\n\"ZA\",\"1;2\",AB123,5.3.2025,7.3.2025,\"anulowane; bo tak\"\n"),
        QStringLiteral("l.csv"));
    // The header has six names and five commas and no semicolon, so the comma separates fields. A
    // passport column is enough here: the missing pesel column is not refused.
    ASSERT_EQ(shortNames.size(), 1);
    EXPECT_EQ(shortNames[0].Number, QStringLiteral("1;2"));
    EXPECT_EQ(shortNames[0].Passport, QStringLiteral("AB123"));
    // The status is recognised by its word although more text follows it in the field.
    EXPECT_EQ(shortNames[0].Status, esCancelled);

    const TEzlaDocuments broken = ParseEzlaCsv(QStringLiteral("seria;numer;pesel;data poczatku niezdolnosci;data konca niezdolnosci\n   \nZA;1;85031510002;2025-03-01\n"),
                                               QStringLiteral("l.csv"));
    ASSERT_EQ(broken.size(), 1) << "a record of one blank field is skipped, but counted";
    // The header is record 1 and the blank one record 2, so the short record is reported as 3. It
    // has four fields where the header names five columns.
    EXPECT_EQ(broken[0].Problem, QString::fromUtf8("wiersz 3: 4 pól zamiast 5 - plik uszkodzony, pobierz go ponownie z eZUS"));

    // A missing column refuses the whole file on its header, so the empty dates of the data line
    // are never reported. Only the file name, not its folder, appears in the message.
    EXPECT_EQ(MessageOf([] { ParseEzlaCsv(QStringLiteral("seria;numer;data poczatku niezdolnosci;data konca niezdolnosci\nZA;1;;\n"), QStringLiteral("C:\\x\\l.csv")); }),
              QStringLiteral("Plik l.csv nie jest zestawieniem e-ZLA z eZUS (brak kolumn: pesel)."));
    // With nothing recognised, all the required columns are listed in one message, so the user
    // learns of them together.
    EXPECT_EQ(MessageOf([] { ParseEzlaCsv(QStringLiteral("a;b\n"), QStringLiteral("l.csv")); }),
              QString::fromUtf8("Plik l.csv nie jest zestawieniem e-ZLA z eZUS (brak kolumn: seria, numer, data poczatku niezdolnosci, data konca niezdolnosci, pesel)."));
    // Line ends alone count as an empty file, not as a file with missing columns.
    EXPECT_EQ(MessageOf([] { ParseEzlaCsv(QStringLiteral("\r\n\r\n"), QStringLiteral("l.csv")); }), QStringLiteral("Plik l.csv jest pusty."));
    // Inside quotes a line break belongs to the field and a doubled quote gives one, so the first
    // record has two fields. The empty line gives no record, but a lone semicolon gives one of two
    // empty fields.
    EXPECT_EQ(SplitEzlaCsv(QStringLiteral("a;\"b\r\nc\"\"d\"\r\n\r\n;\n"), u';'),
              (QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b\r\nc\"d")}, {QString(), QString()}}));
}

TEST(EzlaFilesTest, ArchivesWithPasswordsAndNesting)
{
    const TEzlaDocuments both = ReadEzlaFile(DataPath("ezla-aes.zip"), QStringLiteral("Haslo-eZUS"));
    // Two records come from the list and one from the certificate, so index 2 is the certificate.
    ASSERT_EQ(both.size(), 3);
    // 7-Zip stored the list first.
    EXPECT_EQ(both[0].Source, QStringLiteral("ezla-aes.zip/lista.csv"));
    EXPECT_EQ(both[2].Source, QStringLiteral("ezla-aes.zip/zla.xml"));
    EXPECT_EQ(both[2].FullName(), QStringLiteral("Nowak Anna"));
    // No password and a wrong one raise the same exception type, so a caller can ask for the
    // password in both cases with one handler.
    for (const QString& password : {QString(), QStringLiteral("zle")}) {
        EXPECT_THROW(ReadEzlaFile(DataPath("ezla-aes.zip"), password), EEzlaPasswordError);
    }
    EXPECT_EQ(MessageOf([] { ReadEzlaFile(DataPath("ezla-aes.zip"), QString()); }), QStringLiteral("Plik lista.csv w archiwum ZIP jest zaszyfrowany - podaj hasło."));
    // At the top level an archive without usable files is an error for the whole reading; compare
    // the nested one below.
    EXPECT_EQ(MessageOf([] { ReadEzlaFile(DataPath("tylko-pdf.zip"), QString()); }), QStringLiteral("Archiwum tylko-pdf.zip nie zawiera plików e-ZLA (XML, CSV)."));

    const TEzlaDocuments nested = ReadEzlaFile(DataPath("zagniezdzone.zip"), QString());
    ASSERT_EQ(nested.size(), 2);
    // The inner archive without usable files becomes a record with a Problem and its path as
    // Source, so the certificate beside it is still delivered.
    EXPECT_EQ(nested[0].Source, QStringLiteral("zagniezdzone.zip/inner.zip"));
    EXPECT_EQ(nested[0].Problem, QStringLiteral("Archiwum zagniezdzone.zip/inner.zip nie zawiera plików e-ZLA (XML, CSV)."));
    EXPECT_EQ(nested[1].Key(), QStringLiteral("ZA123456"));

    // A broken XML entry is one problem; the rest is read.
    const QByteArray mixed = Zip({{QStringLiteral("zly.xml"), "<Dokument>"}, {QStringLiteral("lista.csv"), Fixture("lista.csv")}});
    const TEzlaDocuments read = ReadEzlaData(mixed, QStringLiteral("paczka.zip"), QString());
    // One problem record for the broken XML plus the two records of the list. They follow the
    // order of the entries, so the problem comes first.
    ASSERT_EQ(read.size(), 3);
    EXPECT_TRUE(read[0].Problem.startsWith(QStringLiteral("paczka.zip/zly.xml nie jest poprawnym plikiem XML: "))) << read[0].Problem.toStdString();
    EXPECT_EQ(read[1].Source, QStringLiteral("paczka.zip/lista.csv"));

    EXPECT_TRUE(MessageOf([] { ReadEzlaFile(DataPath("brak.zip"), QString()); }).startsWith(QStringLiteral("Nie można odczytać pliku ")));
    // The bytes open with the ZIP signature but hold no archive behind it, so the refusal comes
    // from opening the archive.
    EXPECT_EQ(MessageOf([] { ReadEzlaData(QByteArray("PK\x03\x04 uszkodzone", 16), QStringLiteral("C:\\x\\p.zip"), QString()); }),
              QStringLiteral("p.zip: To nie jest archiwum ZIP albo archiwum jest uszkodzone."));
}

// Limits against hostile archives.
TEST(EzlaFilesTest, HostileArchivesAreCapped)
{
    // Archives a1.zip holding a2.zip ... the innermost holding the certificate.
    const auto nested = [](int ALevels) {
        QByteArray archive = Fixture("zla.xml");
        QString entry = QStringLiteral("zla.xml");
        // Built from the inside out. With two levels the first pass wraps zla.xml, the second
        // wraps that archive as a2.zip, and the caller names the outermost one a1.zip.
        for (int level = ALevels; level >= 1; --level) {
            archive = Zip({{entry, archive}});
            entry = QStringLiteral("a%1.zip").arg(level);
        }
        return archive;
    };
    // One level over the limit: the fifth archive is reported by its path and not opened, so its
    // certificate does not appear.
    const TEzlaDocuments deep = ReadEzlaData(nested(5), QStringLiteral("a1.zip"), QString());
    ASSERT_EQ(deep.size(), 1);
    EXPECT_EQ(deep[0].Source, QStringLiteral("a1.zip/a2.zip/a3.zip/a4.zip/a5.zip"));
    EXPECT_EQ(deep[0].Problem, QString::fromUtf8("archiwum ZIP zagnieżdżone zbyt głęboko (najwyżej 4 poziomy)"));
    // Exactly four levels are still read, so the limit includes the fourth.
    const TEzlaDocuments four = ReadEzlaData(nested(4), QStringLiteral("a1.zip"), QString());
    ASSERT_EQ(four.size(), 1);
    EXPECT_EQ(four[0].Source, QStringLiteral("a1.zip/a2.zip/a3.zip/a4.zip/zla.xml"));
    EXPECT_TRUE(four[0].Problem.isEmpty()) << four[0].Problem.toStdString();

    // 1 GiB of zeros deflated into 1 MiB: refused by its recorded size, nothing unpacked.
    const TEzlaDocuments bomb = ReadEzlaFile(DataPath("zera.zip"), QString());
    // The oversized entry is reported as a record, not thrown, whereas the two limits below refuse
    // the whole archive.
    ASSERT_EQ(bomb.size(), 1);
    EXPECT_TRUE(bomb[0].Problem.startsWith(QStringLiteral("Plik zera.xml w archiwum zera.zip jest za duży"))) << bomb[0].Problem.toStdString();

    std::vector<std::pair<QString, QByteArray>> many;
    // The loop includes its upper bound, so the archive has one entry more than allowed, 2001 with
    // the limit of 2000. They are PDF files, which shows that entries count even when they would
    // not be read.
    for (int i = 0; i <= EzlaMaxArchiveEntries; ++i)
        many.emplace_back(QStringLiteral("z%1.pdf").arg(i), QByteArray("x"));
    EXPECT_EQ(MessageOf([&] { ReadEzlaData(Zip(many), QStringLiteral("duze.zip"), QString()); }),
              QString::fromUtf8("Archiwum duze.zip jest za duże jak na paczkę e-ZLA z eZUS (najwyżej 2000 plików) - pobierz je ponownie."));

    // Entries under the per-entry cap that together unpack to more than one reading may hold.
    std::vector<std::pair<QString, QByteArray>> big;
    // Five lists of 15 MB make 75 MB, over the 64 MB allowed in all; four would make 60 MB and
    // stay under it. The limit is on unpacked size, since blanks deflate to very little.
    for (int i = 0; i < 5; ++i)
        big.emplace_back(QStringLiteral("lista%1.csv").arg(i), QByteArray(15 * 1024 * 1024, ' '));
    EXPECT_EQ(MessageOf([&] { ReadEzlaData(Zip(big), QStringLiteral("duze.zip"), QString()); }),
              QString::fromUtf8("Archiwum duze.zip jest za duże jak na paczkę e-ZLA z eZUS (najwyżej 64 MB po rozpakowaniu) - pobierz je ponownie."));
}

} // namespace
