#pragma once
// The text operations of the maker's content: folding and query words for search, and the Markdown subset
// of messages, catalogue entries and answers turned into safe HTML (everything escaped; links only to
// http, https and mailto).

#include "server/uAppMessageServer.h"

#include <QString>
#include <QStringList>
#include <vector>

class TAppMessageText {
public:
    // Lower case by the Polish locale, then 28 accented letters to their base letters.
    // Characters with codes up to 32 removed at both ends (what the user types and the server sends).
    static QString TrimText(const QString& AText);
    static QString FoldText(const QString& AText);
    static QString SearchText(const TAppMessage& AMessage);
    // Folded words without % _ [ ], repeats dropped; at most AMaxWords (no limit when 0 or less).
    static QStringList SearchWords(const QString& AQuery, int AMaxWords = 0);

    static QString HtmlEscape(const QString& AText);
    static bool IsSafeUrl(const QString& AUrl);
    static QString InlineHtml(const QString& AText);
    static QString BodyHtml(const QString& AContent);
    static QString PageHtml(const QString& ATitle, const QString& AMeta, const QString& AContent);
};

class TMessageHtmlBuilder {
public:
    explicit TMessageHtmlBuilder(const QString& AContent);
    QString Build();
    int Table(int AIndex);

private:
    void FlushParagraph();
    void CloseLists(int ADepth);
    void ListItem(int AIndent, const QString& ATag, const QString& AText);
    int Blockquote(int AIndex);
    int CodeBlock(int AIndex);
    static bool IsSeparatorRow(const QString& ALine);
    static QStringList SplitRow(const QString& ALine);

    QStringList FLines;
    QString FOut;
    QStringList FParagraph;
    std::vector<bool> FBreakAfter;
    QStringList FLists;
    int FTopHeading = 6;
};
