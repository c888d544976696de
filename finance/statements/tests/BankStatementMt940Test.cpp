/*
 * Feeds statement texts, one from a sample file and the others built in place, to the MT940 reader
 * and compares what comes back field by field. Short bodies go through Mt940Message, which puts a
 * header and balances around them, and OnlyOperation, which hands back the one operation read.
 * Texts meant to be refused are mostly parsed inside MessageOf, so that the wording of the error
 * is compared too. Operation keys have tests of their own, since a key depends on the account and
 * on how many identical operations stand before it in the text.
 */
#include "finance/statements/tests/BankStatementTestSupport.h"
#include "finance/statements/uBankStatementCsv.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// The body goes between a header with the account and opening balance and a closing balance, so a
// caller writes just the :61: and :86: lines it is about. Both balances are 100,00 whatever the
// body holds, so a statement with an operation of 12,00 does not add up; callers look at the
// operation and not at the balance.
QString Mt940Message(const QString& ABody)
{
    return QStringLiteral(":20:REF1\n:25:PL61109010140000071219812874\n:28C:5/1\n:60F:C250102PLN100,00\n") + ABody
           + QStringLiteral("\n:62F:C250102PLN100,00\n-");
}

TBankOperation OnlyOperation(const QString& ABody)
{
    const TBankStatements s = ParseMt940(Mt940Message(ABody));
    // front() on an empty vector is undefined, so both sizes are checked first. Another number of
    // statements or operations gives a default operation, which then fails the caller's comparison
    // with a non-empty value. A refused text throws out of ParseMt940 and does not get here.
    if (s.size() != 1 || s.front().Operations.size() != 1)
        return {};
    return s.front().Operations.front();
}

} // namespace

TEST(BankStatementMt940, MbankSampleReadsWithItsBalancesAndKeys)
{
    const QString text = StatementSampleText("mt940.sta");
    QString format;
    // The general entry is used here: it finds the format itself and reports it through the second
    // argument, while the tests below mostly call ParseMt940 directly.
    const TBankStatements s = ParseStatementText(text, format);
    EXPECT_EQ(format, QStringLiteral("MT940"));
    ASSERT_EQ(s.size(), 1u);
    const TBankStatement& st = s.front();
    EXPECT_EQ(st.Account, QStringLiteral("29114010810000267002001002"));
    EXPECT_EQ(st.Reference, QStringLiteral("ST170119CYC/1"));
    EXPECT_EQ(st.Number, QStringLiteral("1/1"));
    EXPECT_EQ(st.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_TRUE(st.HasOpening && st.HasClosing);
    EXPECT_EQ(st.OpeningBalance, Currency::FromString(QStringLiteral("0.40")));
    EXPECT_EQ(st.ClosingBalance, Currency::FromString(QStringLiteral("0.43")));
    // The opening 0.40 and three operations of 0.01 give the closing 0.43.
    EXPECT_TRUE(IsStatementBalanced(st));
    ASSERT_EQ(st.Operations.size(), 3u);
    for (const TBankOperation& op : st.Operations) {
        EXPECT_EQ(op.Amount, Currency::FromString(QStringLiteral("0.01")));
        EXPECT_EQ(op.ValueDate, StatementDay(2017, 1, 19));
        EXPECT_EQ(op.BookingDate, StatementDay(2017, 1, 19));
        EXPECT_EQ(op.TransactionType, QStringLiteral("NTRF"));
        EXPECT_TRUE(op.Reference.isEmpty()) << "NONREF is kept as empty";
        // mBank's :86: is free text: all of it is the title, nothing is split out of it.
        EXPECT_EQ(op.Title, op.Details);
        EXPECT_TRUE(op.CounterpartyName.isEmpty());
        EXPECT_TRUE(op.CounterpartyAccount.isEmpty());
    }
    const TBankOperation& first = st.Operations.front();
    EXPECT_EQ(first.BankReference, QStringLiteral("MB170119012058"));
    EXPECT_EQ(first.Title, QStringLiteral("911 TRANSAKCJA COLLECT; ID IPH: XX000000000001; Z RACH.: 56114010810000267002001001; OD: JAN NOWAK "
                                          "UL. NIJAKA 1 M 2 31-234 KRAKOW; TYT.: PRZELEW SRODKOW   ; TNR: 179171073864111.010001"));
    // The key is pinned as a literal because the repository recognises stored operations by it: if
    // the recipe changed, a statement imported before would come in again as new.
    EXPECT_EQ(first.Key, QStringLiteral("66b0766c54d6190efef2e4a7f26b20315fe4d4de2d531892a3fb76ab437214e2"));

    // A second parse of the same text must give the same keys, so the counting of identical
    // operations starts afresh with each call. The first two operations share amount and dates,
    // and still their keys differ.
    const TBankStatements again = ParseMt940(text);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(again.front().Operations[i].Key, st.Operations[i].Key) << i;
    EXPECT_NE(st.Operations[0].Key, st.Operations[1].Key);
}

// The entry date is month and day without a year, so the year comes from the value date and shifts
// by one when the two lie across the turn of the year: 161231 with 0102 gives 2017-01-02. An R
// before the mark is a reversal and turns the sign round, so RC2,50 is -2.5 and RD2, is 2.
TEST(BankStatementMt940, EntryDateAndMarkGiveBookingDateAndSign)
{
    struct Case {
        const char* Line;
        TDateTime Booking;
        const char* Amount;
        bool Reversal;
    } cases[] = {
        {"1612310102C1,00NTRF", StatementDay(2017, 1, 2), "1", false},  // entry in the next year
        {"1701021231D1,00NTRF", StatementDay(2016, 12, 31), "-1", false}, // entry in the year before
        {"1601300230C1,00NTRF", StatementDay(2016, 1, 30), "1", false},   // 30 February: the value date stays
        {"160130RC2,50NTRF", StatementDay(2016, 1, 30), "-2.5", true},
        {"160130RD2,NTRF", StatementDay(2016, 1, 30), "2", true},       // nothing after the comma: whole units
        {"160130DN3,10NTRF", StatementDay(2016, 1, 30), "-3.1", false}, // funds code N
    };
    for (const Case& c : cases) {
        // The line is placed without an :86: field, so these values come from :61: alone.
        const TBankOperation op = OnlyOperation(QStringLiteral(":61:") + QLatin1String(c.Line));
        EXPECT_EQ(op.BookingDate, c.Booking) << c.Line;
        EXPECT_EQ(op.Amount, Currency::FromString(QLatin1String(c.Amount))) << c.Line;
        EXPECT_EQ(op.Reversal, c.Reversal) << c.Line;
    }
}

// After the four characters of the type, the text up to // is the customer's reference and the
// text after it the bank's. Both lose their outer spaces while inner ones stay, so "ABC 12 //  XYZ
// " gives "ABC 12" and "XYZ". The word nonref stands for no reference in small letters as well as
// in capitals.
TEST(BankStatementMt940, ReferencesOfTheStatementLine)
{
    struct Case {
        const char* Line;
        const char* Reference;
        const char* BankReference;
    } cases[] = {
        {"250102C1,00NTRFnonref//B1", "", "B1"},
        {"250102C1,00NTRFABC 12 //  XYZ ", "ABC 12", "XYZ"},
        {"250102C1,00NTRFABC", "ABC", ""},
    };
    for (const Case& c : cases) {
        const TBankOperation op = OnlyOperation(QStringLiteral(":61:") + QLatin1String(c.Line));
        EXPECT_EQ(op.Reference, QLatin1String(c.Reference)) << c.Line;
        EXPECT_EQ(op.BankReference, QLatin1String(c.BankReference)) << c.Line;
    }
}

// A day that does not exist is an error in the value date, as 160230 here, though the same day as
// an entry date is passed over in favour of the value date. The last text has :20: and :25: but
// neither an operation nor a balance, which is too little to count as a statement.
TEST(BankStatementMt940, BadTextIsRefusedWithItsMessage)
{
    struct Case {
        QString Text;
        QString Message;
        // When set, just the start of the message is compared, since the text of the offending
        // line follows it.
        bool Prefix;
    } cases[] = {
        {Mt940Message(QStringLiteral(":61:160230C1,00NTRF")), QStringLiteral("Błędna data w wyciągu: 160230"), false},
        {Mt940Message(QStringLiteral(":61:250102C100NTRF")), QStringLiteral("Błędny wiersz operacji (:61:) w wyciągu: "), true},
        {QStringLiteral(":20:X\n:25:123\n:60F:X250102PLN1,00\n"), QStringLiteral("Błędne saldo w wyciągu: X250102PLN1,00"), false},
        {QStringLiteral(":20:X\n:25:PL61109010140000071219812874\n-"),
         QStringLiteral("Plik nie zawiera wyciągu w formacie MT940 (brak pól :20:, :25:, :61:). Pobierz z banku wyciąg w formacie MT940."), false},
    };
    for (const Case& c : cases) {
        const QString m = MessageOf<EBankStatementError>([&] { ParseMt940(c.Text); });
        if (c.Prefix)
            EXPECT_TRUE(m.startsWith(c.Message)) << m.toStdString();
        else
            EXPECT_EQ(m, c.Message);
    }
}

// The parts follow one another without separators, so each must have its exact shape or the cut
// would fall in the wrong place: six digits of value date, four or none of entry date, the mark,
// the amount with its comma, the type. In CR1,00 the R stands after the mark and is a funds code,
// while in RC2,50 it stands before it and means a reversal. The size of an amount is judged after
// its leading zeros, which is why the 19 digits before the comma in 0000000000000000001,5 pass and
// 1234567890123456,00 does not.
TEST(BankStatementMt940, OperationLineIsCutOnlyWhenEveryPartIsWellFormed)
{
    struct Case {
        const char* Line;
        bool Read;
        const char* Type;
    } cases[] = {
        {"250102C1,00NTRF", true, "NTRF"},
        {"250102C1,00N0A9", true, "N0A9"},      // type: a capital letter and three letters or digits
        {"250102C1234567890123456,00NTRF", false, ""}, // too large an amount is refused, not wrapped
        {"250102C0000000000000000001,5NTRF", true, "NTRF"}, // leading zeros are no size
        {"250102C1,001NTRF", false, ""},        // three decimals
        {"2501020C1,00NTRF", false, ""},        // an entry date of one digit
        {"250102010C1,00NTRF", false, ""},      // ... of three
        {"25010C1,00NTRF", false, ""},          // a short value date
        {"250102X1,00NTRF", false, ""},         // no mark
        {"250102C,00NTRF", false, ""},          // no whole units
        {"250102C1.00NTRF", false, ""},         // a point instead of the comma
        {"250102C1,00Ntrf", false, ""},         // a type in lower case
        {"250102C1,00NTR", false, ""},          // a type of three characters
        {"250102CR1,00NTRF", true, "NTRF"},     // R after the mark is the funds code
        {"\u0662\u0665\u0660\u0661\u0660\u0662C1,00NTRF", false, ""}, // digits of another script
    };
    for (const Case& c : cases) {
        // fromUtf8 is needed for the last case, whose digits lie outside Latin-1. A reader that
        // asks for a digit in the Unicode sense would take them for a date, so the test holds it
        // to 0 to 9.
        const QString line = QStringLiteral(":61:") + QString::fromUtf8(c.Line);
        if (c.Read) {
            EXPECT_EQ(OnlyOperation(line).TransactionType, QLatin1String(c.Type)) << c.Line;
        } else {
            const QString m = MessageOf<EBankStatementError>([&] { ParseMt940(Mt940Message(line)); });
            // Just the common stem is compared, because a bad line may be refused over its date
            // (Błędna data) or over its shape (Błędny wiersz).
            EXPECT_TRUE(m.startsWith(QStringLiteral("Błędn"))) << c.Line << ": " << m.toStdString();
        }
    }
}

// Sub-fields are joined as they stand, so the spaces at their edges matter: "FV 1/2025 ", the
// repeated "X" and " zapłata" give "FV 1/2025 X zapłata". The line break before ~31 adds nothing
// to the account, which is the 8 digits of ~30 and the 16 of ~31. Sub-field 00 stays out of the
// title when 20 is there, and a number with no place of its own, as 60, is found in Details alone.
TEST(BankStatementMt940, StructuredInformationFieldFillsTheOperation)
{
    const TBankOperation op = OnlyOperation(QStringLiteral(":61:250102D12,00NTRF\n"
                                                           ":86:020~00PRZELEW~20FV 1/2025 ~21 zapłata~20X~3010901014\n"
                                                           "~311234567890123456~32ACME ~33SP. Z O.O.~29ul. Długa 1~60nieistotne"));
    EXPECT_EQ(op.Code, QStringLiteral("020"));
    EXPECT_EQ(op.Title, QStringLiteral("FV 1/2025 X zapłata")) << "a repeated number is appended to the first";
    EXPECT_EQ(op.CounterpartyAccount, QStringLiteral("109010141234567890123456")) << "sort code 30 and account 31";
    EXPECT_EQ(op.CounterpartyAccount.size(), 24);
    EXPECT_EQ(op.CounterpartyName, QStringLiteral("ACME SP. Z O.O."));
    EXPECT_EQ(op.CounterpartyAddress, QStringLiteral("ul. Długa 1"));
    EXPECT_TRUE(op.Details.contains(QStringLiteral("~60nieistotne")));

    // The field may start with the separator, without a code, and the separator may be another
    // character, here ^. With no sub-field 20 the title comes from 00, the name from 27 and 28,
    // and the account from 38 without its spaces and PL.
    const TBankOperation fromZero = OnlyOperation(QStringLiteral(":61:250102D12,00NTRF\n:86:^00Opłata ^27JAN ^28KOWALSKI^38PL61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(fromZero.Title, QStringLiteral("Opłata"));
    EXPECT_EQ(fromZero.CounterpartyName, QStringLiteral("JAN KOWALSKI"));
    EXPECT_EQ(fromZero.CounterpartyAccount, QStringLiteral("61109010140000071219812874"));

    // A separator at the fifth character is no separator: a four-character code means free text.
    const TBankOperation free = OnlyOperation(QStringLiteral(":61:250102D12,00NTRF\n:86:1234~20tekst\n dalej"));
    EXPECT_TRUE(free.Code.isEmpty());
    // The two spaces are the line break, read as one space, and the space that opens the next
    // line.
    EXPECT_EQ(free.Title, QStringLiteral("1234~20tekst  dalej"));
    EXPECT_EQ(free.Title, free.Details);
}

// Sub-field 38 comes first, and 30 and 31 do not count once it holds an account. When nothing is
// left of it after spaces and dashes are dropped, as in " - ", they are used. A complete account
// in 31 stands alone, so neither the 99999999 nor the X of sub-field 30 is put before it; a
// shorter one follows the sort code, as 10901014 and 12345678 do.
TEST(BankStatementMt940, CounterpartyAccountFromItsSubFields)
{
    const struct {
        // PL is dropped just before a full Polish number of 26 digits: PL6110901014 is too short
        // and keeps it, and so does the full number with ó behind it. Letters become capitals
        // beyond ASCII too, so żółw reads as ŻÓŁW.
        const char* Fields;
        const char* Account;
    } cases[] = {
        {"~38pl61 1090-1014 0000 0712 1981 2874~3010901014~31999", "61109010140000071219812874"},
        {"~38 - ~3099999999~3161109010140000071219812874", "61109010140000071219812874"},
        {"~30X~31PL61109010140000071219812874", "61109010140000071219812874"},
        {"~31PL6110901014", "PL6110901014"},
        {"~3010901014~311234 5678", "1090101412345678"},
        {"~38PL61 1090 1014 0000 0712 1981 2874 ó", "PL61109010140000071219812874Ó"},
        {"~30żółw~3112", "ŻÓŁW12"},
        {"~20tylko tytuł", ""},
    };
    for (const auto& c : cases) {
        const TBankOperation op = OnlyOperation(QStringLiteral(":61:250102D12,00NTRF\n:86:020") + QString::fromUtf8(c.Fields));
        EXPECT_EQ(op.CounterpartyAccount, QString::fromUtf8(c.Account)) << c.Fields;
    }
}

TEST(BankStatementMt940, MessagesFieldsAndIdenticalOperations)
{
    // Statement A stands in SWIFT blocks and ends with -}, B has no terminator and ends where
    // :20:C begins, and C has no operation at all. The slash before the account in A is dropped
    // like the PL.
    const QString text = QStringLiteral("{1:F01XXX}{2:I940}{4:\n:20:A\n:25:/PL61109010140000071219812874\n:28C:1\n:60F:C250101PLN0,00\n"
                                        ":86:przed operacją\n:61:250102C5,00NTRF\n:86:pierwszy\n:86:drugi\n"
                                        ":61:250102C5,00NTRF\n:86:pierwszy\n:62F:C250102EUR10,00\n-}\n"
                                        ":20:B\n:25:PL61109010140000071219812874\n:61:250103C1,00NTRF\n"
                                        ":20:C\n:25:PL61109010140000071219812874\n:62F:C250103PLN11,00\n");
    const TBankStatements s = ParseMt940(text);
    ASSERT_EQ(s.size(), 3u) << "a terminator and a :20: after operations both end a statement";
    EXPECT_EQ(s[0].CurrencyCode, QStringLiteral("PLN")) << ":62F: in another currency does not replace it";
    EXPECT_EQ(s[0].Account, QStringLiteral("61109010140000071219812874"));
    ASSERT_EQ(s[0].Operations.size(), 2u);
    EXPECT_EQ(s[0].Operations[0].Title, QStringLiteral("pierwszy")) << "a second :86: is ignored, one before any :61: too";
    EXPECT_NE(s[0].Operations[0].Key, s[0].Operations[1].Key) << "identical operations are counted apart";
    // The base joins account, value date, booking date, amount and title with bars, and fields
    // missing from the text leave their places empty. The amount is written with a point and two
    // decimals, so 5,00 becomes 5.00. The number 2 says this is the second operation with that
    // base; without it both would get one key.
    EXPECT_EQ(s[0].Operations[1].Key, BankOperationKey(QStringLiteral("61109010140000071219812874|20250102|20250102|5.00|||pierwszy|"), 2));
    EXPECT_EQ(s[1].Reference, QStringLiteral("B"));
    EXPECT_EQ(s[2].Reference, QStringLiteral("C")) << "a statement with only a closing balance is kept";
    EXPECT_TRUE(s[2].HasClosing && !s[2].HasOpening);
}

TEST(BankStatementMt940, IdenticalOperationsAreCountedOverTheWholeFile)
{
    // The second statement has more operations than the first one's counters have room for; its last
    // operation repeats the first statement's only one.
    QString text = QStringLiteral(":20:A\n:25:PL61109010140000071219812874\n:61:250102C5,00NTRF\n:86:x\n-\n"
                                  ":20:B\n:25:PL61109010140000071219812874\n");
    // Amounts and titles run together from 1 to 40, so no two of these operations share a base and
    // each is counted 1. The one with 5,00 is no repeat of the first statement's, since its day is
    // 250103 and its title t5.
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral(":61:250103C%1,00NTRF\n:86:t%1\n").arg(i);
    text += QStringLiteral(":61:250102C5,00NTRF\n:86:x\n-\n");
    const TBankStatements s = ParseMt940(text);
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[1].Operations.size(), 41u);
    const QString x = QStringLiteral("61109010140000071219812874|20250102|20250102|5.00|||x|");
    EXPECT_EQ(s[0].Operations[0].Key, BankOperationKey(x, 1));
    EXPECT_EQ(s[1].Operations[0].Key, BankOperationKey(QStringLiteral("61109010140000071219812874|20250103|20250103|1.00|||t1|"), 1));
    EXPECT_EQ(s[1].Operations[39].Key, BankOperationKey(QStringLiteral("61109010140000071219812874|20250103|20250103|40.00|||t40|"), 1));
    // The count goes on from the first statement to the second within one call, so the repeat gets
    // 2 and not 1.
    EXPECT_EQ(s[1].Operations[40].Key, BankOperationKey(x, 2));
}

// Keys can be made only once a statement has been read to its end, because :25: may follow its
// operations. Statement B names its account after two of three operations, and its first one,
// equal to that of A, must be counted 2 under that account. Statement C names none and does not
// inherit B's, so its base starts with an empty place.
TEST(BankStatementMt940, AnAccountGivenAfterOperationsIsInAllTheirKeys)
{
    const QString text = QStringLiteral(":20:A\n:25:PL61109010140000071219812874\n:61:250102C5,00NTRF\n:86:x\n-\n"
                                        ":20:B\n:61:250102C5,00NTRF\n:86:x\n:61:250102C2,00NTRF\n:86:z\n"
                                        ":25:PL61109010140000071219812874\n:61:250103C1,00NTRF\n:86:y\n-\n"
                                        ":20:C\n:61:250102C5,00NTRF\n:86:x\n-\n");
    const TBankStatements s = ParseMt940(text);
    ASSERT_EQ(s.size(), 3u);
    ASSERT_EQ(s[1].Operations.size(), 3u);
    const QString x = QStringLiteral("61109010140000071219812874|20250102|20250102|5.00|||x|");
    EXPECT_EQ(s[0].Operations[0].Key, BankOperationKey(x, 1));
    EXPECT_EQ(s[1].Operations[0].Key, BankOperationKey(x, 2)) << "counted with the first statement's, under the account given later";
    EXPECT_EQ(s[1].Operations[1].Key, BankOperationKey(QStringLiteral("61109010140000071219812874|20250102|20250102|2.00|||z|"), 1));
    EXPECT_EQ(s[1].Operations[2].Key, BankOperationKey(QStringLiteral("61109010140000071219812874|20250103|20250103|1.00|||y|"), 1));
    EXPECT_EQ(s[2].Operations[0].Key, BankOperationKey(QStringLiteral("|20250102|20250102|5.00|||x|"), 1)) << "no account, another base";
}

// A tag counts only at the start of a line. The CSV text has :20: there but :61: in the middle,
// and in the last text :25: alone starts a line; neither is enough. An account is not needed, as
// the second text shows with :20: and :60F: behind its block headers.
TEST(BankStatementMt940, SignatureTellsMt940FromCsv)
{
    EXPECT_TRUE(IsMt940Text(QStringLiteral(":20:X\r\n:25:Y\r\n:61:250102C1,00NTRF")));
    EXPECT_TRUE(IsMt940Text(QStringLiteral("{1:F01}{4:\n:20:X\n:60F:C250102PLN1,00")));
    EXPECT_FALSE(IsMt940Text(QStringLiteral("Data;Kwota\n:20:X;:61:1")));
    EXPECT_FALSE(IsMt940Text(QStringLiteral("x:20:X\n:25:Y\nz:61:Z")));
}

TEST(BankStatementText, DecodingAccountsAndAmounts)
{
    // A UTF-8 byte order mark is dropped and does not become the first character.
    EXPECT_EQ(DecodeStatementText(QByteArray("\xEF\xBB\xBFZa\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87")), QStringLiteral("Zażółć"));
    // These bytes are not valid UTF-8 and are read as Windows-1250. The literal is split before
    // the d because a hex escape takes in every hex digit that follows, and d is one.
    EXPECT_EQ(DecodeStatementText(QByteArray("Za\xBF\xF3\xB3\xE6 \xA3\xF3" "d\x9F \x8C\x9C")), QStringLiteral("Zażółć Łódź Śś"));

    // The country prefix is dropped from the Polish number alone; the German, British and French
    // ones keep theirs. Spaces and dashes go, and small letters become capitals.
    struct AccountCase {
        const char* Text;
        const char* Normalized;
    } accounts[] = {
        {"PL61 1090 1014 0000 0712 1981 2874", "61109010140000071219812874"},
        {"de89-3704-0044-0532-0130-00", "DE89370400440532013000"},
        {"GB29NWBK60161331926819XX", "GB29NWBK60161331926819XX"},
        {"FR7630006000011234567890189", "FR7630006000011234567890189"},
    };
    for (const AccountCase& c : accounts)
        EXPECT_EQ(NormalizeBankAccount(QString::fromUtf8(c.Text)), QLatin1String(c.Normalized)) << c.Text;

    EXPECT_EQ(ParseStatementAmount(QStringLiteral(" 12, ")), Currency::FromInt(12));
    // Three decimals are fine for this function, while the :61: line refuses 1,001: the limit of
    // two belongs to the cutting of that line.
    EXPECT_EQ(ParseStatementAmount(QStringLiteral("0,015")), Currency::FromString(QStringLiteral("0.015")));
    // A space between digits, an exponent, an empty text and a second comma are refused, and the
    // message ends with the text as given, so for the empty one nothing follows the colon and
    // space.
    for (const char* bad : {"1 234,00", "1e3", "", "1,2,3"})
        EXPECT_EQ(MessageOf<EBankStatementError>([&] { ParseStatementAmount(QLatin1String(bad)); }),
                  QStringLiteral("Błędna kwota w wyciągu: ") + QLatin1String(bad));
    // A date is six digits, year, month and day: one text is too long, one has a letter and one
    // names month 13.
    for (const char* bad : {"1601301", "16013a", "161301"})
        EXPECT_THROW(ParseStatementDate(QLatin1String(bad)), EBankStatementError) << bad;
}

TEST(BankStatementText, SplitPaymentMessageOfTheTitle)
{
    TBankOperation op;
    // The marks are recognised in small letters too. The invoice number runs up to /txt/ and not
    // to the next slash, since such numbers have slashes of their own.
    op.Title = QStringLiteral("/vat/23,45/idc/5260250274/inv/FV/1/2025/txt/zapłata");
    ParseSplitPayment(op);
    EXPECT_TRUE(op.SplitPayment);
    EXPECT_EQ(op.SplitVat, Currency::FromString(QStringLiteral("23.45")));
    EXPECT_EQ(op.SplitTaxId, QStringLiteral("5260250274"));
    EXPECT_EQ(op.SplitInvoice, QStringLiteral("FV/1/2025")) << "slashes of the invoice number survive";

    // Without /INV/ the title is no split payment, even with the amount and tax number given.
    TBankOperation noInvoice;
    noInvoice.Title = QStringLiteral("/VAT/10,00/IDC/123/TXT/x");
    ParseSplitPayment(noInvoice);
    EXPECT_FALSE(noInvoice.SplitPayment);

    // A missing /IDC/ does not matter, and an unreadable amount leaves the flag set with zero VAT.
    TBankOperation badVat;
    badVat.Title = QStringLiteral("/VAT/dużo/INV/F1");
    ParseSplitPayment(badVat);
    EXPECT_TRUE(badVat.SplitPayment);
    EXPECT_TRUE(badVat.SplitVat.IsZero()) << "a VAT value that is no number is no error";
    EXPECT_EQ(badVat.SplitInvoice, QStringLiteral("F1"));
}

TEST(BankStatementMt940, EveryKindOfLineEndReadsAlike)
{
    QString text = StatementSampleText("mt940.sta");
    // The sample is brought to bare line feeds first, so the variants start from one known text.
    // CR LF has to be replaced before the single CR, or each pair would become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const TBankStatements expected = ParseMt940(text);
    // With nothing read here the loops below would compare nothing and still pass.
    ASSERT_FALSE(expected.empty());
    QString crlf = text, cr = text, mixed = text, noLastBreak = text;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    cr.replace(u'\n', u'\r');
    // Turns every other line break found into CR LF. The search goes on from i + 2 because after a
    // replacement the line feed stands at i + 1 and would be found again.
    for (qsizetype i = mixed.indexOf(u'\n'), n = 0; i >= 0; i = mixed.indexOf(u'\n', i + 2), ++n)
        if (n % 2 == 0)
            mixed.replace(i, 1, QStringLiteral("\r\n"));
    while (noLastBreak.endsWith(u'\n'))
        noLastBreak.chop(1);
    // The last variant puts two spaces before each line break, and Details must still come out
    // equal, so spaces at line ends may not reach the text.
    const struct {
        const char* Name;
        QString Text;
    } cases[] = {{"CR LF", crlf}, {"CR", cr}, {"mixed", mixed}, {"no last line break", noLastBreak}, {"spaces at line ends", QString(text).replace(u'\n', QStringLiteral("  \n"))}};
    for (const auto& c : cases) {
        const TBankStatements got = ParseMt940(c.Text);
        // The sizes are asserted because the loops index expected by positions in got.
        ASSERT_EQ(got.size(), expected.size()) << c.Name;
        for (std::size_t s = 0; s < got.size(); ++s) {
            ASSERT_EQ(got[s].Operations.size(), expected[s].Operations.size()) << c.Name;
            EXPECT_EQ(got[s].ClosingBalance, expected[s].ClosingBalance) << c.Name;
            for (std::size_t o = 0; o < got[s].Operations.size(); ++o) {
                EXPECT_EQ(got[s].Operations[o].Key, expected[s].Operations[o].Key) << c.Name;
                EXPECT_EQ(got[s].Operations[o].Details, expected[s].Operations[o].Details) << c.Name;
            }
        }
    }
}
