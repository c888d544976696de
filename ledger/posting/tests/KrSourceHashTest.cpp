/*
 * Pins down the exact text that TKrSourceHash builds from a source document and the digest that
 * goes with it. One sales invoice serves as the fixed sample: its text and digest are literals, so
 * a change of field order, separators or number format fails here. The other tests feed in awkward
 * values, then alter the sample one property at a time to show which edits give a different
 * digest. The locale test changes process-wide state and resets it at its end, because later tests
 * run in the same process.
 */
#include "ledger/posting/uKrSchemes.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <clocale>
#include <functional>

namespace {

// Amounts start as text, so a value such as 0.0001 is never written here as a double; Latin-1 is
// enough for digits, sign and point.
Currency HashAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The sales invoice whose fingerprint is frozen: stored fingerprints are compared for years.
TKrSourceDocument HashInvoice()
{
    TKrSourceDocument d;
    d.Kind = kskSalesInvoice;
    d.Id = 15;
    d.DocumentKind = QStringLiteral("FV");
    d.Number = QStringLiteral("FV/1/2025");
    d.IssueDate = EncodeDate(2025, 1, 31);
    d.PostingDate = EncodeDate(2025, 1, 31);
    d.ContractorId = 7;
    // Filled in although the expected text leaves it out: only the id 7 stands for the contractor.
    d.ContractorName = QStringLiteral("Firma Testowa sp. z o.o.");
    d.CurrencyCode = QStringLiteral("PLN");
    d.Rate = 1;
    d.Values = {{QStringLiteral("NETTO"), HashAmount("100")}, {QStringLiteral("VAT"), HashAmount("23")},
                {QStringLiteral("BRUTTO"), HashAmount("123")}};
    d.Refs = {{QStringLiteral("KONTRAHENT"), 7}};
    TKrSourceLine line;
    line.Category = QStringLiteral("TOWAR");
    line.VatRate = QStringLiteral("23");
    line.Description = QStringLiteral("Usługa");
    line.Values = {{QStringLiteral("NETTO"), HashAmount("100")}, {QStringLiteral("VAT"), HashAmount("23")}};
    d.Lines = {line};
    return d;
}

// The first record holds kind, id, document kind, number, issue date, operation date, posting
// date, contractor id, currency, rate and description. The empty field between the two dates is
// the operation date, which the invoice does not set. An L record holds category, VAT rate,
// description, project id and account number before its values.
const char* const HashInvoiceText = "1|15|FV|FV/1/2025|20250131||20250131|7|PLN|1|\r\n"
                                    "V:NETTO=100\r\n"
                                    "V:VAT=23\r\n"
                                    "V:BRUTTO=123\r\n"
                                    "R:KONTRAHENT=7\r\n"
                                    "L:TOWAR|23|Usługa|0||NETTO=100|VAT=23\r\n";
const char* const HashInvoiceDigest = "6f2c862ee6abe48e20ece8b81bf9cd00feb6a8b58461f47de71c983976449b1c";

} // namespace

TEST(KrSourceHash, TheExampleInvoiceKeepsItsDigestWhateverTheLocale)
{
    const TKrSourceDocument invoice = HashInvoice();
    // The text is checked before the digest because a mismatch here shows which field differs,
    // while a digest only tells that something does.
    EXPECT_EQ(TKrSourceHash::CanonicalText(invoice), QByteArray(HashInvoiceText));
    EXPECT_EQ(TKrSourceHash::Compute(invoice), QLatin1String(HashInvoiceDigest));

    // The program's own format settings are Polish (decimal comma, dd.mm.yyyy); the process locale and
    // Qt's default locale must not enter the text either.
    const QLocale before = QLocale();
    for (const QLocale& locale : {QLocale(QLocale::Polish, QLocale::Poland), QLocale::c(), QLocale(QLocale::German)}) {
        QLocale::setDefault(locale);
        // setlocale leaves the locale as it was when the system does not know the name, so the
        // test also passes where C.UTF-8 is not installed.
        for (const char* cLocale : {"C", "C.UTF-8"}) {
            std::setlocale(LC_ALL, cLocale);
            EXPECT_EQ(TKrSourceHash::Compute(invoice), QLatin1String(HashInvoiceDigest)) << locale.name().toStdString();
        }
    }
    QLocale::setDefault(before);
    std::setlocale(LC_ALL, "C");
}

TEST(KrSourceHash, NumbersDatesAndTextsHaveFixedFormats)
{
    TKrSourceDocument d;
    d.Kind = kskBusinessTrip;
    d.Id = -3;
    d.DocumentKind = QStringLiteral("dk");
    // Blanks and the separator are written as they are, neither trimmed nor escaped.
    d.Number = QStringLiteral(" a|b ");
    // The time 13:45 must vanish: the text holds only 20240229.
    d.IssueDate = EncodeDateTime(2024, 2, 29, 13, 45, 0, 0);
    d.OperationDate = EncodeDate(1999, 12, 1);
    d.ContractorId = 0;
    d.CurrencyCode = QStringLiteral("eur");
    d.Rate = 4.1234;
    d.Description = QStringLiteral("Opis ZŁ 😀");
    // Names of values, references and attributes are upper-cased, Polish letters included, while
    // the currency code and texts keep their case. The lowest raw value, -9223372036854775808,
    // counts ten-thousandths and so reads -922337203685477.5808.
    d.Values = {{QStringLiteral("netto"), HashAmount("100.5")}, {QStringLiteral("v2"), HashAmount("-12.34")},
                {QStringLiteral("Ma\u0142e"), HashAmount("0.0001")}, {QStringLiteral("ZERO"), Currency()},
                {QStringLiteral("MAX"), Currency::FromRaw(std::numeric_limits<std::int64_t>::min())}};
    d.Refs = {{QStringLiteral("projekt"), -1}};
    d.Attributes = {{QStringLiteral("kraj"), QStringLiteral("de")}};
    TKrSourceLine line;
    line.ProjectId = 12;
    line.AccountNumber = QStringLiteral("402-01");
    line.Refs = {{QStringLiteral("pojazd"), 4}};
    line.Attributes = {{QStringLiteral("termin"), QStringLiteral("x=y")}};
    line.Values = {{QStringLiteral("kwota"), HashAmount("1.2")}};
    d.Lines = {line, TKrSourceLine()};
    // The literal is split after \x82 because a hex escape swallows every hex digit that follows,
    // and the E of MAŁE is one. The untouched second line still gets its own L record, with
    // project 0.
    EXPECT_EQ(TKrSourceHash::CanonicalText(d).toStdString(),
              std::string("21|-3|dk| a|b |20240229|19991201||0|eur|4.1234|Opis Z\xc5\x81 \xf0\x9f\x98\x80\r\n"
                         "V:NETTO=100.5\r\n"
                         "V:V2=-12.34\r\n"
                         "V:MA\xc5\x82" "E=0.0001\r\n"
                         "V:ZERO=0\r\n"
                         "V:MAX=-922337203685477.5808\r\n"
                         "R:PROJEKT=-1\r\n"
                         "A:KRAJ=de\r\n"
                         "L:|||12|402-01|KWOTA=1.2|R:POJAZD=4|A:TERMIN=x=y\r\n"
                         "L:|||0|\r\n"));

    // Rates keep 15 significant digits: 0.1 + 0.2 is stored as 0.30000000000000004 and must still
    // read 0.3.
    const std::pair<double, const char*> rates[] = {
        {1.0, "1"}, {0.1 + 0.2, "0.3"}, {4.12345678901234567, "4.12345678901235"}, {0, "0"}, {1e20, "1E20"}};
    for (const auto& [rate, text] : rates) {
        TKrSourceDocument r;
        r.Rate = rate;
        EXPECT_EQ(TKrSourceHash::CanonicalText(r), QByteArray("0|0||||||0||") + text + "|\r\n") << text;
    }
}

TEST(KrSourceHash, WhatChangesTheFingerprintAndWhatDoesNot)
{
    const QString original = TKrSourceHash::Compute(HashInvoice());
    struct Case {
        const char* What;
        std::function<void(TKrSourceDocument&)> Change;
        bool Changes;
    };
    // The time of day case adds 0.75 of a day, which is 18:00 on the same date, so the written
    // date stays 20250131.
    const Case cases[] = {
        {"contractor name", [](TKrSourceDocument& d) { d.ContractorName = QStringLiteral("Inna nazwa"); }, false},
        {"own hash", [](TKrSourceDocument& d) { d.Hash = QStringLiteral("abc"); }, false},
        {"value name case", [](TKrSourceDocument& d) { d.Values[0].Name = QStringLiteral("netto"); }, false},
        {"line value name case", [](TKrSourceDocument& d) { d.Lines[0].Values[1].Name = QStringLiteral("vat"); }, false},
        {"time of day", [](TKrSourceDocument& d) { d.PostingDate += 0.75; }, false},
        {"order of two values", [](TKrSourceDocument& d) { d.Values.swapItemsAt(0, 1); }, true},
        {"order of two lines",
         [](TKrSourceDocument& d) {
             // The sample has a single line, so a second one is added first. That alone changes
             // the digest, hence the separate comparison before and after the swap, which isolates
             // the order.
             d.Lines.append(d.Lines.first());
             d.Lines[1].Category = QStringLiteral("USLUGA");
             const QString once = TKrSourceHash::Compute(d);
             d.Lines.swapItemsAt(0, 1);
             EXPECT_NE(TKrSourceHash::Compute(d), once);
         },
         true},
        {"description case", [](TKrSourceDocument& d) { d.Lines[0].Description = QStringLiteral("usługa"); }, true},
        {"amount by a grosz", [](TKrSourceDocument& d) { d.Values[2].Value = HashAmount("123.01"); }, true},
        {"operation date", [](TKrSourceDocument& d) { d.OperationDate = EncodeDate(2025, 1, 30); }, true},
        {"rate", [](TKrSourceDocument& d) { d.Rate = 1.0001; }, true},
        {"blank around the number", [](TKrSourceDocument& d) { d.Number += u' '; }, true},
    };
    for (const Case& c : cases) {
        // A fresh invoice for each case keeps the changes from adding up.
        TKrSourceDocument d = HashInvoice();
        c.Change(d);
        EXPECT_EQ(TKrSourceHash::Compute(d) != original, c.Changes) << c.What;
    }
    TKrSourceDocument bare;
    // The kind enters the text as its number, 4 here and 1 for the sales invoice, so renumbering
    // the enumeration would change fingerprints.
    bare.Kind = kskCash;
    bare.Id = 1;
    EXPECT_EQ(TKrSourceHash::CanonicalText(bare), QByteArray("4|1||||||0||0|\r\n"));
    EXPECT_EQ(TKrSourceHash::Compute(bare).size(), 64);
}
