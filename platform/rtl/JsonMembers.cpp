/*
 * Splits the text of a JSON object into its members by moving one position forward through it,
 * without building a document. Each key is decoded through JsonValueOfText, while its value stays
 * raw text, which a caller can pass to that same function later. So {"b": 1, "a": [2, 3]} gives b
 * with "1", then a with "[2, 3]".
 */
#include "platform/rtl/JsonMembers.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

class TJsonMemberScanner {
public:
    explicit TJsonMemberScanner(const QString& AText) : FText(AText) {}

    std::vector<std::pair<QString, QString>> Read()
    {
        std::vector<std::pair<QString, QString>> result;
        Space();
        if (!Take(u'{'))
            return result;
        Space();
        while (Peek() == u'"') {
            // Token() returns the key with its quotes, so parsing it as a value both strips them
            // and decodes its escapes.
            const QString key = JsonValueOfText(Token()).toString();
            Space();
            Take(u':');
            Space();
            result.emplace_back(key, Token());
            Space();
            if (!Take(u','))
                break;
            Space();
        }
        return result;
    }

private:
    // Past the end this gives a null QChar, which equals none of the characters looked for, so the
    // scan stops there.
    QChar Peek() const { return FPos < FText.size() ? FText[FPos] : QChar(); }
    bool Take(char16_t AChar)
    {
        if (Peek() != AChar)
            return false;
        ++FPos;
        return true;
    }
    void Space()
    {
        while (FPos < FText.size() && (FText[FPos] == u' ' || FText[FPos] == u'\t' || FText[FPos] == u'\n' || FText[FPos] == u'\r'))
            ++FPos;
    }
    // One whole value (string, number, literal, object or array).
    QString Token()
    {
        const qsizetype start = FPos;
        const qsizetype n = FText.size();
        if (Peek() == u'"') {
            ++FPos;
            while (FPos < n) {
                const QChar c = FText[FPos++];
                // Steps over the escaped character, so that \" does not end the string.
                if (c == u'\\')
                    ++FPos;
                else if (c == u'"')
                    break;
            }
        } else if (Peek() == u'{' || Peek() == u'[') {
            // Both bracket kinds share one count, which is enough for well-formed text. Brackets
            // inside strings are not counted: [{"a":"]"}] goes 1, 2, 1, 0.
            int depth = 0;
            bool inString = false;
            while (FPos < n) {
                const QChar c = FText[FPos++];
                if (inString) {
                    if (c == u'\\')
                        ++FPos;
                    else if (c == u'"')
                        inString = false;
                } else if (c == u'"') {
                    inString = true;
                } else if (c == u'{' || c == u'[') {
                    ++depth;
                } else if ((c == u'}' || c == u']') && --depth == 0) {
                    break;
                }
            }
        } else {
            while (FPos < n && !QStringLiteral(",}] \t\n\r").contains(FText[FPos]))
                ++FPos;
        }
        return FText.mid(start, FPos - start);
    }

    // A reference, so the text must outlive the scanner.
    const QString& FText;
    qsizetype FPos = 0;
};

} // namespace

std::vector<std::pair<QString, QString>> JsonMembersInOrder(const QString& AObjectText)
{
    return TJsonMemberScanner(AObjectText).Read();
}

QJsonValue JsonValueOfText(const QString& AValueText)
{
    // The brackets are there because QJsonDocument takes only an array or object at the top level.
    // Text that does not parse gives an Undefined value.
    return QJsonDocument::fromJson((QStringLiteral("[") + AValueText + QStringLiteral("]")).toUtf8()).array().at(0);
}
