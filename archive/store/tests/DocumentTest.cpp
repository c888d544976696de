/*
 * Checks the rules of the archive's document record without a database or files: normalising,
 * validation messages, code conversions, KSeF numbers, file extensions and QR code lists. Most
 * cases start from one small valid record, change a field and compare the result with the exact
 * text. Validate normalises a copy of its own, so the inputs here are deliberately untidy. The
 * order of the messages matters too, because the table test looks at the first one only.
 */
#include "archive/store/uDocument.h"

#include "platform/testing/QtPrinters.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The smallest record that passes Validate: a company, a file name and the default currency.
// IsBlank still holds for it, since neither the company nor the file name counts as description.
TArchiveDocument DescribedDocument()
{
    TArchiveDocument d = NewArchiveDocument(1, TDocumentSource::dsoFile);
    d.FileName = QStringLiteral("faktura.pdf");
    return d;
}

// Gives the earliest error in the order of Validate's checks, or an empty string for a valid
// record. A case that breaks two rules would show just the first.
QString FirstError(const TArchiveDocument& ADocument)
{
    const QStringList errors = ADocument.Validate();
    return errors.isEmpty() ? QString() : errors.front();
}

} // namespace

TEST(ArchiveDocument, NewDocumentAndNormalisation)
{
    const TArchiveDocument fresh = NewArchiveDocument(7, TDocumentSource::dsoScanner);
    EXPECT_EQ(fresh.CompanyId, 7);
    EXPECT_EQ(fresh.State, TDocumentState::dstNew);
    EXPECT_EQ(fresh.Kind, TDocumentKind::dkUnknown);
    EXPECT_EQ(fresh.CurrencyCode, QStringLiteral("PLN"));

    TArchiveDocument d = DescribedDocument();
    d.FileName = QStringLiteral("  skan.pdf ");
    // Trimming, removing hyphens and blanks and upper-casing give PL1234563218. That is 12
    // characters, so the prefix is dropped and ten digits remain.
    d.ContractorNip = QStringLiteral(" pl 123-456-32-18");
    d.CurrencyCode = QStringLiteral(" eur ");
    // An amount without HasAmount is reset to zero by Normalized, so 100 must not survive.
    d.GrossAmount = Currency::FromString(QStringLiteral("100"));
    d.HasAmount = false;
    d.KsefNumber = QStringLiteral(" 5265877635-20250626-010080dd2b5e-26 ");
    const TArchiveDocument n = d.Normalized();
    EXPECT_EQ(n.FileName, QStringLiteral("skan.pdf"));
    EXPECT_EQ(n.ContractorNip, QStringLiteral("1234563218"));
    EXPECT_EQ(n.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(n.GrossAmount, Currency());
    EXPECT_EQ(n.KsefNumber, QStringLiteral("5265877635-20250626-010080DD2B5E-26"));
    EXPECT_EQ(d.FileName, QStringLiteral("  skan.pdf ")) << "the record itself stays";
    // Validate accepts the untidy record itself, so callers need not normalise it first.
    EXPECT_TRUE(d.Validate().isEmpty()) << d.Validate().join(QLatin1Char('|')).toStdString();
}

TEST(ArchiveDocument, ValidationMessages)
{
    // Field selects the member that the loop sets, and Value is its text, except for "number",
    // where it is the length to generate. "12-34" loses its hyphen and is judged as a NIP because
    // only digits are left. "PL12345" is too short to lose its prefix and passes as an EU VAT
    // number. The date rows stand on both sides of the upper limit and just below the lower one.
    const struct {
        const char* Field;
        const char* Value;
        const char* Error; // empty: valid
    } cases[] = {
        {"nip", " pl 123-456-32-18", ""},
        {"nip", "1234563219", "NIP kontrahenta 1234563219 jest nieprawidłowy (suma kontrolna)."},
        {"nip", "12-34", "NIP kontrahenta 1234 jest nieprawidłowy (suma kontrolna)."},
        {"nip", "DE123456789", ""},
        {"nip", "PL12345", ""},
        {"nip", "AB12", ""},
        {"nip", "AB1234567890123456789", "Identyfikator kontrahenta AB1234567890123456789 nie jest NIP ani numerem VAT UE."},
        {"currency", "", ""},
        {"currency", "pln", ""},
        {"currency", "PL", "Waluta PL nie jest kodem ISO (np. PLN, EUR)."},
        {"currency", "zł", "Waluta ZŁ nie jest kodem ISO (np. PLN, EUR)."},
        {"date", "2099-12-31", ""},
        {"date", "2100-01-01", "Data dokumentu poza zakresem 2000-2099."},
        {"date", "1999-12-31", "Data dokumentu poza zakresem 2000-2099."},
        {"ksef", "5265877635-20250626-010080DD2B5E-26", ""},
        {"ksef", "5265877635-20250626-010080DD2B5E-27",
         "Numer KSeF 5265877635-20250626-010080DD2B5E-27 jest nieprawidłowy (wzór NIP-RRRRMMDD-12 znaków-2 znaki, suma kontrolna)."},
        {"amount", "-100", "Kwota brutto nie może być ujemna (korekta zmniejszająca - rodzaj „faktura korygująca”)."},
        {"number", "61", "Numer dokumentu może mieć najwyżej 60 znaków."},
    };
    for (const auto& c : cases) {
        TArchiveDocument d = DescribedDocument();
        const QString field = QString::fromLatin1(c.Field), value = QString::fromUtf8(c.Value);
        if (field == QLatin1String("nip"))
            d.ContractorNip = value;
        else if (field == QLatin1String("currency"))
            d.CurrencyCode = value;
        else if (field == QLatin1String("date"))
            d.DocumentDate = DateTimeFromQDate(QDate::fromString(value, Qt::ISODate));
        else if (field == QLatin1String("ksef"))
            d.KsefNumber = value;
        else if (field == QLatin1String("amount")) {
            // The kind is set to a correction to show that a negative amount is refused for that
            // kind as well.
            d.Kind = TDocumentKind::dkCorrectionInvoice;
            d.HasAmount = true;
            d.GrossAmount = Currency::FromString(value);
        } else if (field == QLatin1String("number"))
            d.Number = QString(value.toInt(), QLatin1Char('1'));
        // 61 characters are one over the limit of 60.
        EXPECT_EQ(FirstError(d), QString::fromUtf8(c.Error)) << c.Field << " " << c.Value;
    }

    // A default record lacks both company and file, and the notes are one character too long. The
    // expected list fixes the order of the messages, and no currency error appears in it.
    TArchiveDocument empty;
    empty.Notes = QString(501, QLatin1Char('x'));
    EXPECT_EQ(empty.Validate(), (QStringList{QStringLiteral("Dokument nie ma firmy."), QStringLiteral("Dokument nie ma pliku."),
                                             QStringLiteral("Uwagi mogą mieć najwyżej 500 znaków.")}));
    // HasAmount is false here, so the -100 is reset to zero before the sign is checked.
    TArchiveDocument negativeWithoutAmount = DescribedDocument();
    negativeWithoutAmount.GrossAmount = Currency::FromString(QStringLiteral("-100"));
    EXPECT_TRUE(negativeWithoutAmount.Validate().isEmpty());
}

TEST(ArchiveDocument, CodesKsefNumbersFilesAndQrCodes)
{
    // State codes run from 1 to 4, so 0 is refused below, whereas for kinds 0 is a valid code and
    // 7 is the first one past the end.
    for (int code = 1; code <= 4; ++code)
        EXPECT_EQ(DocumentStateCode(DocumentStateFromCode(code)), code);
    EXPECT_EQ(DocumentKindFromCode(0), TDocumentKind::dkUnknown);
    EXPECT_EQ(DocumentStateText(TDocumentState::dstLinked), QStringLiteral("w programie"));
    EXPECT_EQ(DocumentKindText(TDocumentKind::dkInsurancePolicy), QStringLiteral("polisa"));
    EXPECT_EQ(DocumentSourceText(TDocumentSource::dsoEmail), QStringLiteral("e-mail"));
    EXPECT_EQ(MessageOf<EDocumentError>([] { DocumentStateFromCode(0); }), QStringLiteral("Nieznany stan dokumentu (kod 0)."));
    EXPECT_EQ(MessageOf<EDocumentError>([] { DocumentSourceFromCode(5); }), QStringLiteral("Nieznane źródło dokumentu (kod 5)."));
    EXPECT_EQ(MessageOf<EDocumentError>([] { DocumentKindFromCode(7); }), QStringLiteral("Nieznany rodzaj dokumentu (kod 7)."));

    EXPECT_TRUE(IsValidKsefNumber(QStringLiteral(" 5265877635-20250626-010080dd2b5e-26\t")));
    // Each value fails for a different reason: a wrong checksum, a year before 2021, month 13, the
    // letter G among hex digits, a missing last hyphen, and empty text.
    for (const char* bad : {"5265877635-20250626-010080DD2B5E-27", "5265877635-20201231-010080DD2B5E-26", "5265877635-20251326-010080DD2B5E-26",
                            "5265877635-20250626-010080DD2B5G-26", "5265877635-20250626-010080DD2B5E26", ""})
        EXPECT_FALSE(IsValidKsefNumber(QString::fromLatin1(bad))) << bad;

    for (const char* name : {"a.PDF", "skan.Tiff", "x.jpeg", "y.gif"})
        EXPECT_TRUE(IsSupportedDocumentFile(QString::fromLatin1(name))) << name;
    // In the last name the dot belongs to the folder, so the file has no extension at all.
    for (const char* name : {"a.webp", "b.heic", "bez_rozszerzenia", "folder.pdf/plik"})
        EXPECT_FALSE(IsSupportedDocumentFile(QString::fromLatin1(name))) << name;

    TDocumentRecognition r;
    // Mixed line ends, an empty line and blanks around a code: two trimmed codes must come out.
    r.QrCodes = QStringLiteral("kod1\r\n\r\n  kod2 \n");
    EXPECT_EQ(r.QrCodeList(), (QStringList{QStringLiteral("kod1"), QStringLiteral("kod2")}));
    // A line break inside a code turns into one blank, because the text holds one code per line
    // and QrCodeList would otherwise read two codes.
    EXPECT_EQ(QrCodesText({QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("b\r\nc")}), QStringLiteral("a\r\nb c"));
}

TEST(ArchiveDocument, BlankDescription)
{
    TArchiveDocument d = DescribedDocument();
    // Notes and a currency alone do not count as a description. Each copy below adds one field
    // that does.
    d.Notes = QStringLiteral("tylko uwagi");
    d.CurrencyCode = QStringLiteral("EUR");
    EXPECT_TRUE(d.IsBlank());
    TArchiveDocument dated = d;
    dated.DocumentDate = EncodeDate(2025, 3, 14);
    EXPECT_FALSE(dated.IsBlank());
    TArchiveDocument withNip = d;
    withNip.ContractorNip = QStringLiteral("1234563218");
    EXPECT_FALSE(withNip.IsBlank());
}
