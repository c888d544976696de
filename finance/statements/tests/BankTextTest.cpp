#include "finance/statements/tests/BankStatementTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

QString BankTextStatement(const QString& ABody)
{
    return QStringLiteral(":20:REF1\n:25:PL61109010140000071219812874\n:60F:C250102PLN0,00\n") + ABody + QStringLiteral("\n-");
}

} // namespace

TEST(BankText, OperationsOutliveTheirStatementAndTheTextTheyWereReadFrom)
{
    TBankOperation kept;
    TBankOperation moved;
    {
        auto text = std::make_unique<QString>(BankTextStatement(
            QStringLiteral(":61:250102D12,00NTRF//B1\n:86:020~20Opłata 😀 za fakturę~3010901014~310000071219812874\n"
                           "~32Żaneta Łuk~29ul. Źródlana 5\n:61:250103C7,50NTRF//B2\n:86:wolny tekst")));
        TBankStatements statements = ParseMt940(*text);
        text.reset();
        kept = statements.front().Operations.front();
        moved = std::move(statements.front().Operations.back());
    }
    // Whatever the freed blocks held is overwritten by a second reading.
    const TBankStatements other = ParseMt940(BankTextStatement(QStringLiteral(":61:250104C1,00NTRF//XXXXXXXX\n:86:020~20zzzzzzzzzzzzzzzzzzzzzzzz")));
    ASSERT_EQ(other.front().Operations.size(), 1u);

    EXPECT_EQ(kept.Title, QStringLiteral("Opłata 😀 za fakturę"));
    EXPECT_EQ(kept.CounterpartyName, QStringLiteral("Żaneta Łuk"));
    EXPECT_EQ(kept.CounterpartyAddress, QStringLiteral("ul. Źródlana 5"));
    EXPECT_EQ(kept.CounterpartyAccount, QStringLiteral("109010140000071219812874"));
    EXPECT_EQ(kept.BankReference, QStringLiteral("B1"));
    EXPECT_EQ(kept.Code, QStringLiteral("020"));
    EXPECT_EQ(kept.TransactionType, QStringLiteral("NTRF"));
    EXPECT_EQ(kept.Details, QStringLiteral("020~20Opłata 😀 za fakturę~3010901014~310000071219812874~32Żaneta Łuk~29ul. Źródlana 5"));
    EXPECT_EQ(kept.Key.size(), 64);
    EXPECT_EQ(kept.Key.toUtf8(), kept.Key.toString().toUtf8());
    EXPECT_EQ(kept.Key.toString(), kept.Key.toString().toLower());
    EXPECT_EQ(moved.Title, QStringLiteral("wolny tekst"));
    EXPECT_EQ(moved.Details, moved.Title);
    EXPECT_EQ(moved.BankReference, QStringLiteral("B2"));
}

TEST(BankText, SubFieldsAfterWideCharactersKeepTheirOwnText)
{
    // The name and the address are cut from the details' bytes: what stands before them decides where.
    const struct {
        const char16_t* Fields;
        const char16_t* Name;
        const char16_t* Address;
    } cases[] = {
        {u"~20ąęść~32Nazwa~29Adres", u"Nazwa", u"Adres"},
        {u"~29Ądres~20tytuł~32Nązwa", u"Nązwa", u"Ądres"},          // the address first
        {u"~20𝄞𝄞~32N𝄞~33Ź~29A", u"N𝄞Ź", u"A"},                      // pairs of surrogates; a name of two parts
        {u"~32Pierwsza~32 druga~29ul. Ł", u"Pierwsza druga", u"ul. Ł"}, // a repeated number is joined
        {u"~20\xD800 samotny~32Nazwa~29Adres", u"Nazwa", u"Adres"},   // a lone surrogate: no slicing at all
    };
    for (const auto& c : cases) {
        const TBankStatements s = ParseMt940(BankTextStatement(QStringLiteral(":61:250102D12,00NTRF\n:86:020") + QString::fromUtf16(c.Fields)));
        ASSERT_EQ(s.front().Operations.size(), 1u);
        const TBankOperation& op = s.front().Operations.front();
        EXPECT_EQ(op.CounterpartyName, QString::fromUtf16(c.Name)) << QString::fromUtf16(c.Fields).toStdString();
        EXPECT_EQ(op.CounterpartyAddress, QString::fromUtf16(c.Address)) << QString::fromUtf16(c.Fields).toStdString();
    }

    const QString longTitle(40000, u'ś');
    const TBankStatements big = ParseMt940(BankTextStatement(QStringLiteral(":61:250102D12,00NTRF\n:86:020~20") + longTitle + QStringLiteral("~32Nazwa")));
    EXPECT_EQ(big.front().Operations.front().Title, longTitle);
    EXPECT_EQ(big.front().Operations.front().CounterpartyName, QStringLiteral("Nazwa"));
}

TEST(BankText, CopiesAndEditsStayApart)
{
    const TBankStatements s = ParseMt940(BankTextStatement(QStringLiteral(":61:250102D12,00NTRF\n:86:020~20tytuł~32Nazwa")));
    const TBankOperation& read = s.front().Operations.front();
    TBankOperation copy = read;
    copy.Title = QStringLiteral("inny");
    copy.CounterpartyName += QStringLiteral(" sp. j.");
    copy.Details = QString();
    EXPECT_EQ(read.Title, QStringLiteral("tytuł"));
    EXPECT_EQ(read.CounterpartyName, QStringLiteral("Nazwa"));
    EXPECT_EQ(copy.CounterpartyName, QStringLiteral("Nazwa sp. j."));
    EXPECT_FALSE(read.Details.isEmpty());
    EXPECT_TRUE(copy.Details.isNull());

    // A QString given to a text is shared; changing the QString afterwards leaves the text as it was.
    QString source = QStringLiteral("xxabc");
    source.remove(0, 2); // the text now starts inside its block
    TBankText shared = source;
    source[0] = u'Z';
    EXPECT_EQ(shared, QStringLiteral("abc"));
    source = QString();
    EXPECT_EQ(shared.toString(), QStringLiteral("abc"));
    TBankText edited = shared;
    edited += u'!';
    EXPECT_EQ(shared, QStringLiteral("abc"));
    EXPECT_EQ(edited, QStringLiteral("abc!"));

    // A null text and an empty one stay told apart, as the QStrings they came from.
    EXPECT_TRUE(TBankText(QString()).isNull());
    EXPECT_TRUE(TBankText(QString()).toString().isNull());
    const TBankText empty = QString(QLatin1String(""));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_FALSE(empty.toString().isNull());

    // Texts of no block append nothing to a key's bytes (a statement without a field has such texts).
    QByteArray bytes("k");
    TBankText().AppendUtf8(bytes);
    empty.AppendUtf8(bytes);
    TBankText(QString()).AppendUtf8(bytes);
    EXPECT_EQ(bytes, QByteArray("k"));
}

TEST(BankText, ALargeFilesOperationsOutliveItsReadingInCopies)
{
    // Enough operations for their storage and their texts to leave malloc for blocks of their own.
    constexpr int count = 12000;
    const QString filler(250, u'ż');
    const auto title = [](int i) { return QStringLiteral("Zapłata za fakturę FV/%1/2025, usługi księgowe za miesiąc").arg(i); };
    QString body;
    for (int i = 0; i < count; ++i)
        body += QStringLiteral(":61:250102D%1,00NTRF//B%2\n:86:020~20%3~27%6~32Kontrahent %4 ąę~29ul. Źródlana %5\n")
                    .arg(i + 1)
                    .arg(i)
                    .arg(title(i))
                    .arg(i % 977)
                    .arg(i)
                    .arg(filler);
    TBankOperations copied;
    TBankOperations grown; // through every step of its growth
    {
        const TBankStatements read = ParseMt940(BankTextStatement(body));
        ASSERT_EQ(read.front().Operations.size(), static_cast<std::size_t>(count));
        copied = read.front().Operations;
        for (const TBankOperation& op : read.front().Operations)
            grown.push_back(op);
    }
    // The freed blocks overwritten by a second reading.
    const TBankStatements other = ParseMt940(BankTextStatement(QString(body).replace(u'a', u'x')));
    ASSERT_EQ(other.front().Operations.size(), static_cast<std::size_t>(count));

    QSet<QString> keys;
    for (const TBankOperations* operations : {&copied, &grown}) {
        ASSERT_EQ(operations->size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; i += 997) {
            const TBankOperation& op = (*operations)[static_cast<std::size_t>(i)];
            EXPECT_EQ(op.Title, title(i));
            EXPECT_EQ(op.CounterpartyName, QStringLiteral("Kontrahent %1 ąę").arg(i % 977));
            EXPECT_EQ(op.CounterpartyAddress, QStringLiteral("ul. Źródlana %1").arg(i));
            EXPECT_EQ(op.BankReference, QStringLiteral("B%1").arg(i));
            EXPECT_EQ(op.Amount, Currency::FromInt(-(i + 1)));
        }
    }
    for (std::size_t i = 0; i < copied.size(); ++i) {
        EXPECT_EQ(copied[i].Key, grown[i].Key);
        keys.insert(copied[i].Key);
    }
    EXPECT_EQ(keys.size(), count);
    EXPECT_EQ(other.front().Operations.back().Title, title(count - 1).replace(u'a', u'x'));
}

namespace {

// The text of the I-th of many: lengths from 1 to 700 code units, Polish and a pair of surrogates now and then,
// so the texts fall at every place of their blocks, the first and the last that fit included.
QString BankTextFill(int I)
{
    return I % 5 == 0 ? QStringLiteral("ż") : I % 7 == 0 ? QStringLiteral("𝄞") : QStringLiteral("a");
}

QString BankTextNth(int I)
{
    QString text = QStringLiteral("%1:").arg(I);
    const int length = text.size() + (I * 37) % 700;
    while (text.size() < length)
        text += BankTextFill(I);
    return text;
}

} // namespace

TEST(BankText, TextsOfManyBlocksOutliveTheirArenaWhereverTheyWereWritten)
{
    // Over 4 MB of reserved room: the small blocks, then huge ones 64 KiB at a time, past the first huge block.
    constexpr int count = 9000;
    std::vector<TBankText> texts;
    std::vector<TBankText> copies;
    {
        TBankTextArena arena;
        for (int i = 0; i < count; ++i)
            texts.push_back(arena.Add(BankTextNth(i)));
        for (int i = 0; i < count; i += 2)
            copies.push_back(texts[static_cast<std::size_t>(i)]);
    }
    // Every other text freed, then a second arena of other bytes takes the memory given back.
    for (int i = 0; i < count; i += 2)
        texts[static_cast<std::size_t>(i)] = TBankText();
    TBankTextArena other;
    std::vector<TBankText> others;
    for (int i = 0; i < count; ++i)
        others.push_back(other.Add(QString(1 + i % 700, u'#')));

    for (int i = 1; i < count; i += 2) {
        const TBankText& t = texts[static_cast<std::size_t>(i)];
        ASSERT_EQ(t, BankTextNth(i)) << i;
        EXPECT_EQ(t.Utf8Size(), BankTextNth(i).toUtf8().size()) << i;
        // A slice of a slice, both cut from the end of the text.
        const qsizetype number = QStringLiteral("%1:").arg(i).size();
        const TBankText tail = t.Utf8Slice(number, t.Utf8Size() - number);
        EXPECT_EQ(tail, BankTextNth(i).mid(number)) << i;
        const qsizetype fill = BankTextFill(i).toUtf8().size();
        if (tail.Utf8Size() >= fill) {
            EXPECT_EQ(tail.Utf8Slice(tail.Utf8Size() - fill, fill), BankTextFill(i)) << i;
        }
    }
    for (std::size_t k = 0; k < copies.size(); ++k)
        ASSERT_EQ(copies[k], BankTextNth(static_cast<int>(2 * k))) << 2 * k;
    EXPECT_EQ(others.back(), QString(1 + (count - 1) % 700, u'#'));
}

TEST(BankText, SizesAroundWhatTheTextsWordHoldsReadWhole)
{
    // Bytes of a text in a block: up to ShortMax in its word, longer before its bytes.
    constexpr qsizetype shortMax = TBankText::ShortMax;
    const struct {
        qsizetype Units;
        char16_t Char;
        qsizetype Bytes;
    } cases[] = {
        {shortMax - 1, u'a', shortMax - 1}, {shortMax, u'a', shortMax},         {shortMax + 1, u'a', shortMax + 1},
        {shortMax + 2, u'a', shortMax + 2}, {(shortMax + 2) / 2, u'ś', shortMax + 2}, {100000, u'ż', 200000},
        {5000, u'a', 5000}, // shares a block with the texts around it
    };
    TBankText kept;
    {
        TBankTextArena arena;
        const TBankText before = arena.Add(u"przed");
        for (const auto& c : cases) {
            const QString source(c.Units, c.Char);
            const TBankText t = arena.Add(source);
            const TBankText after = arena.Add(u"po");
            EXPECT_EQ(t.Utf8Size(), c.Bytes) << c.Units;
            EXPECT_EQ(t.size(), c.Units);
            EXPECT_FALSE(t.isEmpty());
            EXPECT_EQ(t.toString(), source) << c.Units;
            EXPECT_EQ(t.toUtf8(), source.toUtf8()) << c.Units;
            QByteArray appended("k");
            t.AppendUtf8(appended);
            EXPECT_EQ(appended, "k" + source.toUtf8()) << c.Units;
            EXPECT_EQ(after, QStringLiteral("po"));
            // A QString of the same length is kept whole, whether its word holds its size or not.
            const TBankText held = source;
            EXPECT_EQ(held.size(), c.Units);
            EXPECT_EQ(held.toString(), source);
            EXPECT_EQ(TBankText(held).Utf8Size(), -1);
            kept = t;
        }
        EXPECT_EQ(before, QStringLiteral("przed"));
    }
    EXPECT_EQ(kept, QString(5000, u'a'));

    // Digests, and bytes too many for a word, read as their hex digits.
    TBankText digest;
    TBankText longHex;
    {
        TBankTextArena arena;
        const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
        digest = arena.AddHex(bytes, sizeof bytes);
        const std::vector<unsigned char> many(shortMax + 1, 0xab);
        longHex = arena.AddHex(many.data(), many.size());
    }
    EXPECT_EQ(digest, QStringLiteral("000fa5ff"));
    EXPECT_EQ(digest.size(), 8);
    EXPECT_EQ(digest.Utf8Size(), -1);
    EXPECT_EQ(digest.toUtf8(), QByteArray("000fa5ff"));
    EXPECT_EQ(longHex.size(), 2 * (shortMax + 1));
    EXPECT_EQ(longHex.toString(), QString(shortMax + 1, u'a').replace(QStringLiteral("a"), QStringLiteral("ab")));
    QByteArray appended;
    longHex.AppendUtf8(appended);
    EXPECT_EQ(appended, QByteArray(shortMax + 1, 'a').replace("a", "ab"));
    EXPECT_THROW(digest.Utf8Slice(0, 1), std::out_of_range);
}

TEST(BankText, SlicesOfALongTextKeepTheirOwnBytes)
{
    // Parts of a text of its own block: near its start, past its first 64 KiB, and longer than a word holds.
    const QString head = QStringLiteral("Początek ");
    const QString middle(70000, u'x');
    const QString far = QStringLiteral("Nazwa Ź");
    const QString whole = head + middle + far;
    TBankText nearPart;
    TBankText farPart;
    TBankText longPart;
    TBankText ofFar;
    {
        TBankTextArena arena;
        const TBankText t = arena.Add(whole);
        const qsizetype headBytes = head.toUtf8().size();
        nearPart = t.Utf8Slice(0, headBytes);
        farPart = t.Utf8Slice(headBytes + middle.size(), far.toUtf8().size());
        longPart = t.Utf8Slice(headBytes, middle.size());
        ofFar = farPart.Utf8Slice(6, 2);
        EXPECT_THROW(t.Utf8Slice(1, t.Utf8Size()), std::out_of_range);
        EXPECT_THROW(t.Utf8Slice(-1, 1), std::out_of_range);
        EXPECT_TRUE(t.Utf8Slice(t.Utf8Size(), 0).isNull());
    }
    TBankTextArena other;
    const TBankText overwrite = other.Add(QString(whole.size(), u'#'));
    EXPECT_EQ(nearPart, head);
    EXPECT_EQ(farPart, far);
    EXPECT_EQ(longPart, middle);
    EXPECT_EQ(longPart.Utf8Size(), middle.size());
    EXPECT_EQ(ofFar, QStringLiteral("Ź"));
    EXPECT_THROW(TBankText(whole).Utf8Slice(0, 1), std::out_of_range);
}
