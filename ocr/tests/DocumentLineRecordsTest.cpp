/*
 * Checks the records that hold proposed document lines and the texts made from them. Lines are
 * written to JSON and read back, rates are turned from scanned text into fixed codes and from
 * codes into percentages or display text, and amounts are formatted for people. A proposal then
 * combines its source, its lines and the amount to pay into one summary sentence. The JSON reader
 * takes all lines or none, so a caller is not left with half a list.
 */
#include "ocr/uDocumentLines.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as text with a decimal point, which keeps the expected values exact where a
// double could bring rounding into the comparison.
TDocumentLineProposal LineOf(const QString& AName, double AQuantity, const char* AUnitNet, const char* ANet, const QString& ARate,
                             const char* AVat, const char* AGross)
{
    TDocumentLineProposal line;
    line.Name = AName;
    line.Quantity = AQuantity;
    line.UnitName = QStringLiteral("szt");
    line.UnitNet = Currency::FromString(QLatin1String(AUnitNet));
    line.Net = Currency::FromString(QLatin1String(ANet));
    line.Rate = ARate;
    line.Vat = Currency::FromString(QLatin1String(AVat));
    line.Gross = Currency::FromString(QLatin1String(AGross));
    return line;
}

// A null AExpected means that the amount to pay is unknown, while "0" is a known amount of zero.
// Net equals gross and VAT is zero, so the sum of a proposal is simply the sum of AGross.
TDocumentLinesProposal ProposalOf(TDocumentLinesSource ASource, const QList<const char*>& AGross, const char* AExpected)
{
    TDocumentLinesProposal proposal;
    proposal.Source = ASource;
    for (const char* gross : AGross)
        proposal.Lines << LineOf(QStringLiteral("x"), 1, gross, gross, QStringLiteral("zw"), "0", gross);
    proposal.HasExpected = AExpected != nullptr;
    if (AExpected)
        proposal.Expected = Currency::FromString(QLatin1String(AExpected));
    return proposal;
}

} // namespace

TEST(DocumentLineRecordsTest, LinesJsonIsPlainAsciiInMemberOrderAndReadsBackEqual)
{
    EXPECT_EQ(LinesToJson({}), QStringLiteral("{\"ver\":1,\"lines\":[]}"));
    // The leftover line shows that reading an empty list clears what the caller passed in and does
    // not append to it.
    QList<TDocumentLineProposal> read{LineOf("stale", 1, "1", "1", "23", "0", "1")};
    EXPECT_TRUE(TDocumentLineParser::LinesFromText(LinesToJson({}), read));
    EXPECT_TRUE(read.isEmpty());

    const QList<TDocumentLineProposal> lines{
        LineOf(QStringLiteral("Usługa \"A\"\t\\"), 0.1, "12.3456", "100", QStringLiteral("23"), "23", "123"),
        LineOf(QStringLiteral("Rabat"), 2.5, "-3.10", "-6.2", QStringLiteral("np I"), "0", "-6.2")};
    const QString json = LinesToJson(lines);
    EXPECT_EQ(json, QStringLiteral("{\"ver\":1,\"lines\":[{\"name\":\"Us\\u0142uga \\\"A\\\"\\u0009\\\\\",\"quantity\":\"0.1\",\"unit\":"
                                   "\"szt\",\"unitNet\":\"12.3456\",\"net\":\"100\",\"rate\":\"23\",\"vat\":\"23\",\"gross\":\"123\"},"
                                   "{\"name\":\"Rabat\",\"quantity\":\"2.5\",\"unit\":\"szt\",\"unitNet\":\"-3.1\",\"net\":\"-6.2\","
                                   "\"rate\":\"np I\",\"vat\":\"0\",\"gross\":\"-6.2\"}]}"));
    ASSERT_TRUE(TDocumentLineParser::LinesFromText(json, read));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].Name, lines[0].Name);
    EXPECT_EQ(read[0].Quantity, 0.1);
    // Currency counts in ten-thousandths, so 12.3456 is the raw value 123456 and all four decimals
    // survive the round trip.
    EXPECT_EQ(read[0].UnitNet, Currency::FromRaw(123456));
    EXPECT_EQ(read[1].Rate, QStringLiteral("np I"));
    EXPECT_EQ(read[1].Gross, Currency::FromString("-6.2"));
}

TEST(DocumentLineRecordsTest, OneUnreadableLineLeavesNoLinesAtAll)
{
    const QString good = QStringLiteral("{\"name\":\"a\",\"quantity\":\"1\",\"unit\":\"szt\",\"unitNet\":\"1\",\"net\":\"1\","
                                        "\"rate\":\"23\",\"vat\":\"0.23\",\"gross\":\"1.23\"}");
    const QString withoutVat = QStringLiteral("{\"name\":\"b\",\"quantity\":\"1\",\"unit\":\"szt\",\"unitNet\":\"1\",\"net\":\"1\","
                                              "\"rate\":\"23\",\"gross\":\"1.23\"}");
    QString decimalComma = good;
    decimalComma.replace(QStringLiteral("\"1.23\""), QStringLiteral("\"1,23\""));
    // The value is a correct number but not a JSON string, and the reader takes amounts only as
    // strings.
    QString numberValue = good;
    numberValue.replace(QStringLiteral("\"net\":\"1\""), QStringLiteral("\"net\":1"));
    QString infinite = good;
    infinite.replace(QStringLiteral("\"quantity\":\"1\""), QStringLiteral("\"quantity\":\"inf\""));
    const auto wrap = [](const QString& ALines) { return QStringLiteral("{\"ver\":1,\"lines\":[") + ALines + QStringLiteral("]}"); };
    // The first and fifth texts begin with a good line, so they show that lines already read are
    // thrown away when a later one fails.
    for (const QString& text : {wrap(good + u',' + withoutVat), wrap(decimalComma), wrap(numberValue), wrap(infinite),
                                wrap(good + QStringLiteral(",7")), QStringLiteral("{\"lines\":{}}"), QStringLiteral("[]"),
                                QStringLiteral("{\"lines\":["), QStringLiteral(" \r\n")}) {
        // One default line is put in first, because an empty list afterwards would prove nothing
        // if it had been empty before.
        QList<TDocumentLineProposal> read{TDocumentLineProposal{}};
        EXPECT_FALSE(TDocumentLineParser::LinesFromText(text, read)) << text.toStdString();
        EXPECT_TRUE(read.isEmpty()) << text.toStdString();
    }
    QList<TDocumentLineProposal> read;
    // A missing version and an unknown member are both accepted. Only the lines themselves are
    // read strictly.
    EXPECT_TRUE(TDocumentLineParser::LinesFromText(QStringLiteral("{\"lines\":[") + good + QStringLiteral("],\"extra\":5}"), read));
    EXPECT_EQ(read.size(), 1);
}

TEST(DocumentLineRecordsTest, RateCodesTexts)
{
    EXPECT_EQ(DocumentLineRateCodes(), (QStringList{"", "23", "8", "5", "0 KR", "zw", "np I", "oo"}));
    // The letter O before a percent sign is read as zero, a common slip in recognised text. The
    // code zw counts as a word of its own but not as the start of zwolniony, and 5,5% must not be
    // cut down to 5. A percentage such as 22 is accepted although it is not in the list of codes,
    // while 18 is refused.
    const std::pair<const char*, const char*> parsed[] = {
        {"O%", "0 KR"},           {"0 %", "0 KR"},      {"stawka zw.", "zw"}, {"zwolniony", ""},   {"REVERSE charge", "np I"},
        {"odwrotne obciążenie", "np I"}, {"NP", "np I"}, {"5,5%", ""},        {"18%", ""},         {"VAT 23% 46,00", "23"},
        {" 8 ", "8"},             {"22%", "22"},        {"oo", "oo"},        {"", ""},            {"POZ", ""}};
    for (const auto& [text, code] : parsed)
        EXPECT_EQ(ParseVatRate(QString::fromUtf8(text)), QLatin1String(code)) << text;

    // Here the input is already a rate, so a bare number such as 23 passes and 7 % is kept as 7,
    // with letter case brought to that of the code.
    const std::pair<const char*, const char*> normalized[] = {{"22%", "22"}, {" 0% ", "0 KR"}, {"ZW", "zw"}, {"", ""},
                                                              {"23", "23"},  {"NP i", "np I"}, {"7 %", "7"}};
    for (const auto& [text, code] : normalized)
        EXPECT_EQ(NormalizeVatRate(QLatin1String(text)), QLatin1String(code)) << text;

    // Starting at -1 makes the zero expected for "0 KR" a value that the call must have written.
    int percent = -1;
    EXPECT_TRUE(TryRatePercent(QStringLiteral("0 KR"), percent));
    EXPECT_EQ(percent, 0);
    EXPECT_TRUE(TryRatePercent(QStringLiteral("23"), percent));
    EXPECT_EQ(percent, 23);
    for (const char* code : {"zw", "np I", "", "-5", "2 3"})
        EXPECT_FALSE(TryRatePercent(QLatin1String(code), percent)) << code;
    EXPECT_EQ(VatRateText(QStringLiteral("22")), QStringLiteral("22%"));
    EXPECT_EQ(VatRateText(QStringLiteral("0 KR")), QStringLiteral("0%"));
    EXPECT_EQ(VatRateText(QStringLiteral("np I")), QStringLiteral("np I"));

    // The third decimal is rounded off for display, so 1234567.891 ends in 89, and the minus
    // survives on amounts below one.
    EXPECT_EQ(FormatLineAmount(Currency::FromDouble(-1234567.891)), QStringLiteral("-1 234 567,89"));
    EXPECT_EQ(FormatLineAmount(Currency::FromString("1234.5")), QStringLiteral("1 234,50"));
    EXPECT_EQ(FormatLineAmount(Currency::FromString("-0.4")), QStringLiteral("-0,40"));
    EXPECT_EQ(FormatLineAmount(Currency()), QStringLiteral("0,00"));
}

TEST(DocumentLineRecordsTest, SummaryNamesTheSourceTheSignsAndTheMatch)
{
    using S = TDocumentLinesSource;
    TDocumentLinesProposal none = ProposalOf(S::dlsNone, {}, "10");
    // The flag is set to show that a proposal without a source ignores it and gives only the
    // advice to type the lines in.
    none.NegativeMerged = true;
    EXPECT_EQ(none.Summary(), QStringLiteral("Pozycji nie odczytano z rozpoznanego tekstu (ani tabeli pozycji, ani podsumowania "
                                             "stawek) - wpisz je z podglądem skanu."));

    // The sum is 100.03, and 0.03 over the amount to pay still counts as a match. The next case is
    // 0.06 over and is reported as a difference.
    EXPECT_EQ(ProposalOf(S::dlsTable, {"50", "50.03"}, "100").Summary(),
              QStringLiteral("Pozycje z rozpoznanego tekstu: 2, suma zgodna z kwotą do zapłaty - sprawdź z podglądem skanu."));
    EXPECT_EQ(ProposalOf(S::dlsRates, {"1000", "100.06"}, "1100").Summary(),
              QStringLiteral("Pozycje według stawek z podsumowania skanu: 2, suma brutto 1 100,06 różni się od kwoty do zapłaty "
                             "1 100,00 o 0,06 - sprawdź z podglądem skanu."));
    // Without an amount to pay the summary says nothing about the sum. NegatedLine counts from 1,
    // so it can be printed as it is.
    TDocumentLinesProposal edited = ProposalOf(S::dlsEdited, {"5"}, nullptr);
    edited.NegatedLine = 1;
    edited.NegativeMerged = true;
    EXPECT_EQ(edited.Summary(), QStringLiteral("Pozycje poprawione ręcznie: 1, pozycja 1 z kwotą ujemną (minus nieodczytany - wynika z "
                                               "kwoty do zapłaty), kwoty ujemne odjęte od pozycji tej samej stawki (faktura nie może "
                                               "mieć ujemnych kwot) - sprawdź z podglądem skanu."));
    TDocumentLinesProposal learned = ProposalOf(S::dlsTable, {}, "0");
    learned.FromTemplate = true;
    EXPECT_FALSE(learned.MatchesExpected()) << "no lines never match, not even an amount to pay of zero";
    EXPECT_TRUE(learned.Summary().startsWith(QStringLiteral("Pozycje z rozpoznanego tekstu według wzorca dostawcy: 0, suma brutto 0,00")));
}
