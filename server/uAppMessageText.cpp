/*
 * Turns message text in a small Markdown dialect into an HTML page, and folds message and query
 * text for a search that ignores case and accents. PageHtml adds title, meta line and styles
 * around BodyHtml, which runs a one-use TMessageHtmlBuilder: its constructor normalises the lines,
 * then Build walks them once and appends to FOut. Build holds either an open paragraph or open
 * lists, never both, and closes one before starting the other. Block text goes through InlineHtml,
 * which escapes before it adds tags; code blocks are only escaped, and quotes recurse through
 * BodyHtml.
 */
#include "server/uAppMessageText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <deque>

namespace {

// A fixed locale keeps lower-casing the same whatever the system language; under a Turkish locale,
// for example, "I" would not become "i".
const QLocale& PolishLocale()
{
    static const QLocale locale(QLocale::Polish, QLocale::Poland);
    return locale;
}

QString TrimLow(const QString& AText) { return TAppMessageText::TrimText(AText); }

QString TrimLowStart(const QString& AText)
{
    qsizetype b = 0;
    while (b < AText.size() && AText.at(b).unicode() <= 32)
        ++b;
    return AText.mid(b);
}

// Keeps the leading blanks, which Build needs to measure the indent of a list item.
QString TrimLowEnd(const QString& AText)
{
    qsizetype e = AText.size();
    while (e > 0 && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.left(e);
}

// The cache compares the pointer, not the text, so APattern must be a constant that never changes,
// like those below. Each thread has its own cache and needs no lock; a deque keeps returned
// references valid when later patterns are appended.
const QRegularExpression& Rx(const char* APattern)
{
    // Patterns live as long as the program; ASCII word characters and whitespace (no Unicode properties).
    thread_local std::deque<std::pair<const char*, QRegularExpression>> cache;
    for (const auto& [p, rx] : cache)
        if (p == APattern)
            return rx;
    cache.emplace_back(APattern, QRegularExpression(QString::fromUtf8(APattern)));
    return cache.back().second;
}

// The patterns, by name.
const char* const HeadingLineRx = "^(#{1,6})\\s";
// A closing run of # is left out of the text: "## Zmiany ##" gives level 2 and "Zmiany".
const char* const HeadingRx = "^(#{1,6})\\s+(.*?)\\s*#*$";
const char* const RuleRx = "^(-{3,}|\\*{3,}|_{3,})$";
// Numbers have at most three digits, so a line starting "2024. " stays a paragraph. Group 1 is the
// indent, 2 the marker, 3 the text.
const char* const ListItemRx = "^(\\s*)([-*+]|\\d{1,3}[.)])\\s+(.*)$";
// Each column needs at least three dashes; colons at its ends set the alignment, as in "| --- |
// :---: |".
const char* const AlignRowRx = "^\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?$";
// Accepts amounts such as "1 234,50 zł" or "-12%", with ordinary or no-break spaces between the
// digits.
const char* const NumberCellRx = "^[-+]?\\d[\\d\\s\u00a0.]*(,\\d+)?\\s*(zł|PLN|%)?$";
const char* const EscapeRx = "\\\\([\\\\`*_{}\\[\\]()#+\\-.!|~])";
const char* const CodeRx = "`([^`]+)`";
const char* const LinkRx = "\\[([^\\]]+)\\]\\(([^)\\s]+)\\)";
const char* const BareLinkRx = "(https?://[^\\s<\x01]+[^\\s<.,;:!?)\x01])";
const char* const StrongRx = "\\*\\*(?=\\S)(.+?)(?<=\\S)\\*\\*";
// The look-arounds refuse a star next to a word character or another star, so "2*3*4" is left
// alone.
const char* const EmphasisRx = "(?<![\\w*])\\*(?=\\S)(.+?)(?<=\\S)\\*(?![\\w*])";
const char* const PlaceholderRx = "\x01(\\d+)\x02";

// Holds finished HTML out of reach of the later inline patterns. The text carries a placeholder
// instead: character 1, the index in FPieces, character 2.
class TInlineStash {
public:
    QString Restore(const QString& AText) const
    {
        QString out;
        qsizetype last = 0;
        auto it = Rx(PlaceholderRx).globalMatch(AText);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += AText.mid(last, m.capturedStart() - last);
            const qsizetype index = m.captured(1).toLongLong();
            // An index without a piece yields nothing, so no placeholder characters reach the
            // page.
            out += index >= 0 && index < FPieces.size() ? FPieces.at(index) : QString();
            last = m.capturedEnd();
        }
        return out + AText.mid(last);
    }
    QString Protect(const QString& AHtml)
    {
        // Expanding earlier placeholders first means that no stored piece contains one, so a
        // single Restore pass at the end is enough. An escaped star inside a code span relies on
        // this.
        FPieces << Restore(AHtml);
        return QChar(1) + QString::number(FPieces.size() - 1) + QChar(2);
    }

private:
    QStringList FPieces;
};

// Replaces every match of APattern by what AReplace makes of it, left to right.
template <class F>
QString ReplaceEach(const QString& AText, const char* APattern, F AReplace)
{
    QString out;
    qsizetype last = 0;
    auto it = Rx(APattern).globalMatch(AText);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += AText.mid(last, m.capturedStart() - last);
        // Matches are looked up in AText, not in the growing result, so inserted text is not
        // matched again in the same pass.
        out += AReplace(m);
        last = m.capturedEnd();
    }
    return out + AText.mid(last);
}

// The classes meta and num are written by PageHtml and Table; rename them in both places. h1 is
// the page title, body headings start at h2.
const QString StyleSheet = QStringLiteral(
    "body{font-family:\"Segoe UI\",Arial,sans-serif;font-size:10pt;color:#202020;background:#ffffff;margin:14px 20px;line-height:1.45}"
    "h1{font-size:15pt;color:#1a5fa8;margin:0 0 2px 0;font-weight:600}"
    ".meta{color:#707070;font-size:9pt;margin:0 0 14px 0}"
    "h2{font-size:12.5pt;color:#1a5fa8;margin:18px 0 6px 0;font-weight:600}"
    "h3{font-size:11pt;margin:14px 0 4px 0;font-weight:600}"
    "h4,h5,h6{font-size:10pt;margin:12px 0 4px 0;font-weight:600}"
    "p{margin:6px 0}"
    "ul,ol{margin:4px 0 6px 0;padding-left:24px}"
    "li{margin:2px 0}"
    "table{border-collapse:collapse;margin:8px 0}"
    "th,td{border:1px solid #c8c8c8;padding:4px 8px;vertical-align:top}"
    "th{background:#eef3f9;text-align:left}"
    "td.num{text-align:right;white-space:nowrap}"
    "blockquote{margin:8px 0;padding:4px 12px;border-left:4px solid #e0a800;background:#fff8e1}"
    "code{font-family:Consolas,monospace;background:#f2f2f2;padding:0 3px}"
    "pre{font-family:Consolas,monospace;background:#f6f6f6;padding:8px;white-space:pre-wrap}"
    "hr{border:0;border-top:1px solid #d0d0d0;margin:12px 0}"
    "a{color:#1a5fa8}");

} // namespace

// Cuts every character up to code 32 at both ends, control characters included; a no-break space
// stays. Text made only of such characters becomes empty.
QString TAppMessageText::TrimText(const QString& AText)
{
    qsizetype b = 0, e = AText.size();
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

QString TAppMessageText::FoldText(const QString& AText)
{
    // The two strings pair by position and must keep equal length. Only lower-case letters are
    // listed, so lower-casing comes first: "Żółć" becomes "żółć", then "zolc".
    static const QString from = QString::fromUtf8("ąćęłńóśźżäöüéèáíúýčřšžťďňôůë");
    static const QString to = QStringLiteral("acelnoszzaoueeaiuycrsztdnoue");
    QString text = PolishLocale().toLower(AText);
    for (QChar& c : text) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return text;
}

QString TAppMessageText::SearchText(const TAppMessage& AMessage)
{
    // Search words never contain a space, so a match cannot run from one field into the next.
    return FoldText(AMessage.Title) + u' ' + FoldText(AMessage.Category) + u' ' + FoldText(AMessage.Content);
}

QStringList TAppMessageText::SearchWords(const QString& AQuery, int AMaxWords)
{
    QString text = FoldText(AQuery);
    // The LIKE wildcards and brackets become separators, so "100%_vat" gives the words "100" and
    // "vat".
    for (QChar& c : text)
        if (c == u'%' || c == u'_' || c == u'[' || c == u']' || c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    QStringList words;
    QSet<QString> seen;
    for (const QString& w : text.split(u' ', Qt::SkipEmptyParts)) {
        // Duplicates are judged after folding: "Żółw zolw" is one word and counts once towards
        // AMaxWords.
        if (seen.contains(w))
            continue;
        seen.insert(w);
        words << w;
        // Zero or a negative AMaxWords means no limit.
        if (AMaxWords > 0 && words.size() >= AMaxWords)
            break;
    }
    return words;
}

// Works character by character, so an ampersand it writes is not escaped again. Apostrophes pass
// unchanged; attribute values built from the result must therefore stand in double quotes.
QString TAppMessageText::HtmlEscape(const QString& AText)
{
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

// Accepts just these three prefixes, in any letter case. A relative address, another scheme or a
// leading blank gives false.
bool TAppMessageText::IsSafeUrl(const QString& AUrl)
{
    const QString url = PolishLocale().toLower(AUrl);
    return url.startsWith(QStringLiteral("http://")) || url.startsWith(QStringLiteral("https://"))
           || url.startsWith(QStringLiteral("mailto:"));
}

// The order of the passes matters: each one stashes what the following ones must not touch, and
// the stash is emptied at the end.
QString TAppMessageText::InlineHtml(const QString& AText)
{
    QString text = AText;
    // Characters 1 and 2 delimit placeholders, so they must not come in with the message.
    text.remove(QChar(1));
    text.remove(QChar(2));
    // Escaping comes before any tag is added; later it would escape the tags too. It also turns a
    // quote in a link target into &quot;, which cannot end the href attribute.
    text = HtmlEscape(text);
    TInlineStash stash;
    // Escaped characters go first, so "\*" no longer looks like a star to the emphasis patterns.
    text = ReplaceEach(text, EscapeRx, [&](const QRegularExpressionMatch& m) { return stash.Protect(m.captured(1)); });
    // Code is stashed before links and emphasis, so their marks inside it are shown as typed.
    text = ReplaceEach(text, CodeRx, [&](const QRegularExpressionMatch& m) {
        return stash.Protect(QStringLiteral("<code>") + m.captured(1) + QStringLiteral("</code>"));
    });
    text = ReplaceEach(text, LinkRx, [&](const QRegularExpressionMatch& m) {
        const QString label = m.captured(1), target = m.captured(2);
        // A refused target leaves only the label, still open to the passes below.
        if (!IsSafeUrl(target))
            return label;
        return stash.Protect(QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + label + QStringLiteral("</a>"));
    });
    // Runs after the bracketed links are stashed, otherwise their targets would be linked a second
    // time.
    text = ReplaceEach(text, BareLinkRx, [&](const QRegularExpressionMatch& m) {
        const QString url = m.captured(1);
        return stash.Protect(QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + url + QStringLiteral("</a>"));
    });
    // Double stars go before single ones. These tags stay in the text unstashed, so emphasis can
    // still apply within them.
    text = ReplaceEach(text, StrongRx, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("<strong>") + m.captured(1) + QStringLiteral("</strong>");
    });
    text = ReplaceEach(text, EmphasisRx, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("<em>") + m.captured(1) + QStringLiteral("</em>");
    });
    return stash.Restore(text);
}

QString TAppMessageText::BodyHtml(const QString& AContent)
{
    TMessageHtmlBuilder builder(AContent);
    return builder.Build();
}

QString TAppMessageText::PageHtml(const QString& ATitle, const QString& AMeta, const QString& AContent)
{
    // The page declares UTF-8, so it must be encoded that way when handed over as bytes. An empty
    // ATitle still gives a title element but no h1.
    QString page = QStringLiteral("<!DOCTYPE html><html><head><meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\">"
                                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>")
                   + HtmlEscape(ATitle) + QStringLiteral("</title><style>") + StyleSheet + QStringLiteral("</style></head><body>");
    if (!ATitle.isEmpty())
        page += QStringLiteral("<h1>") + HtmlEscape(ATitle) + QStringLiteral("</h1>");
    if (!AMeta.isEmpty())
        page += QStringLiteral("<div class=\"meta\">") + HtmlEscape(AMeta) + QStringLiteral("</div>");
    return page + BodyHtml(AContent) + QStringLiteral("</body></html>");
}

TMessageHtmlBuilder::TMessageHtmlBuilder(const QString& AContent)
{
    QString text = AContent;
    // CRLF must go first: replacing the lone CR earlier would turn each CRLF into two line ends
    // and split every paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // One tab counts as four columns, which is two list levels in ListItem.
    text.replace(u'\t', QStringLiteral("    "));
    FLines = text.split(u'\n');
    // Finds the highest heading level used, so that Build can map it to h2. Lines between fences
    // are skipped, as a # there is code.
    bool fence = false;
    for (const QString& line : FLines) {
        const QString trimmed = TrimLow(line);
        if (trimmed.startsWith(QStringLiteral("```"))) {
            fence = !fence;
            continue;
        }
        if (fence)
            continue;
        const QRegularExpressionMatch m = Rx(HeadingLineRx).match(trimmed);
        if (m.hasMatch())
            FTopHeading = std::min(FTopHeading, static_cast<int>(m.captured(1).size()));
    }
}

// Every branch moves i past at least one line, and the block helpers return the first line they
// did not use. FOut is not cleared, so call it once per builder.
QString TMessageHtmlBuilder::Build()
{
    int i = 0;
    const int count = static_cast<int>(FLines.size());
    while (i < count) {
        const QString& line = FLines.at(i);
        const QString raw = TrimLowEnd(line);
        const QString text = TrimLowStart(raw);
        const int indent = static_cast<int>(raw.size() - text.size());
        if (text.isEmpty()) {
            // A blank line ends the paragraph but leaves lists open, so items separated by blank
            // lines stay in one list.
            FlushParagraph();
            ++i;
            continue;
        }
        if (text.startsWith(QStringLiteral("```"))) {
            FlushParagraph();
            CloseLists(0);
            i = CodeBlock(i);
            continue;
        }
        const QRegularExpressionMatch heading = Rx(HeadingRx).match(text);
        if (heading.hasMatch()) {
            FlushParagraph();
            CloseLists(0);
            // The top heading becomes h2, below the h1 of the page title. With "##" as the highest
            // level, "##" gives 2 - 2 + 2 = h2 and "###" h3; deeper results stop at h6.
            const int n = std::min(6, static_cast<int>(heading.captured(1).size()) - FTopHeading + 2);
            FOut += QStringLiteral("<h%1>").arg(n) + TAppMessageText::InlineHtml(heading.captured(2)) + QStringLiteral("</h%1>\n").arg(n);
            ++i;
            continue;
        }
        if (Rx(RuleRx).match(text).hasMatch()) {
            FlushParagraph();
            CloseLists(0);
            FOut += QStringLiteral("<hr>\n");
            ++i;
            continue;
        }
        if (text.startsWith(u'|')) {
            FlushParagraph();
            CloseLists(0);
            i = Table(i);
            continue;
        }
        if (text.startsWith(u'>')) {
            FlushParagraph();
            CloseLists(0);
            i = Blockquote(i);
            continue;
        }
        // Matched against raw, because text has already lost the indent that decides the depth.
        const QRegularExpressionMatch item = Rx(ListItemRx).match(raw);
        if (item.hasMatch()) {
            FlushParagraph();
            const QString marker = item.captured(2);
            const bool bullet = marker == QStringLiteral("-") || marker == QStringLiteral("*") || marker == QStringLiteral("+");
            ListItem(static_cast<int>(item.captured(1).size()), bullet ? QStringLiteral("ul") : QStringLiteral("ol"), item.captured(3));
            ++i;
            continue;
        }
        // An indented line after an item continues that item, whose li is still open; an
        // unindented one falls through and closes the lists.
        if (!FLists.isEmpty() && indent > 0 && FParagraph.isEmpty()) {
            FOut += u' ' + TAppMessageText::InlineHtml(text);
            ++i;
            continue;
        }
        // Lists write to FOut at once while a paragraph waits in FParagraph, so they must be
        // closed before its first line is collected.
        CloseLists(0);
        QString paragraphLine = text;
        // Two trailing blanks ask for a line break, tested on the untrimmed line; a final
        // backslash does the same and is removed.
        bool hardBreak = line.endsWith(QStringLiteral("  "));
        if (paragraphLine.endsWith(u'\\')) {
            hardBreak = true;
            paragraphLine.chop(1);
            paragraphLine = TrimLowEnd(paragraphLine);
        }
        FParagraph << paragraphLine;
        // FBreakAfter runs parallel to FParagraph, one flag per line; both are filled here and
        // cleared together.
        FBreakAfter.push_back(hardBreak);
        ++i;
    }
    FlushParagraph();
    CloseLists(0);
    return FOut;
}

void TMessageHtmlBuilder::FlushParagraph()
{
    if (FParagraph.isEmpty())
        return;
    FOut += QStringLiteral("<p>");
    for (qsizetype i = 0; i < FParagraph.size(); ++i) {
        // Each line is converted on its own, so a mark opened on one line cannot be closed on the
        // next. A break after the last line is dropped.
        FOut += TAppMessageText::InlineHtml(FParagraph.at(i));
        if (i + 1 < FParagraph.size())
            FOut += FBreakAfter[static_cast<size_t>(i)] ? QStringLiteral("<br>") : QStringLiteral(" ");
    }
    FOut += QStringLiteral("</p>\n");
    FParagraph.clear();
    FBreakAfter.clear();
}

// ADepth is the number of lists left open. Each entry of FLists has one open li, hence the paired
// closing tags.
void TMessageHtmlBuilder::CloseLists(int ADepth)
{
    while (FLists.size() > ADepth) {
        FOut += QStringLiteral("</li></") + FLists.last() + QStringLiteral(">\n");
        FLists.removeLast();
    }
}

void TMessageHtmlBuilder::ListItem(int AIndent, const QString& ATag, const QString& AText)
{
    // Two columns make one level, but never more than one below the open lists: an indent of 8
    // under a single list gives min(4, 1) = 1.
    const int depth = std::min(AIndent / 2, static_cast<int>(FLists.size()));
    CloseLists(depth + 1);
    // A change between bullets and numbers at the same depth ends the old list and starts a new
    // one.
    if (FLists.size() == depth + 1 && FLists.last() != ATag)
        CloseLists(depth);
    if (FLists.size() == depth + 1) {
        FOut += QStringLiteral("</li>\n<li>");
    } else {
        // A deeper list opens inside the parent's unclosed li, which is where HTML wants it.
        FOut += u'<' + ATag + QStringLiteral(">\n<li>");
        FLists << ATag;
    }
    FOut += TAppMessageText::InlineHtml(AText);
}

// AIndex is the opening fence; anything after its backticks is ignored. Without a closing fence
// the block runs to the end of the content.
int TMessageHtmlBuilder::CodeBlock(int AIndex)
{
    FOut += QStringLiteral("<pre>");
    int i = AIndex + 1;
    while (i < FLines.size() && !TrimLowStart(FLines.at(i)).startsWith(QStringLiteral("```"))) {
        FOut += TAppMessageText::HtmlEscape(FLines.at(i)) + u'\n';
        ++i;
    }
    FOut += QStringLiteral("</pre>\n");
    return i < FLines.size() ? i + 1 : i;
}

int TMessageHtmlBuilder::Blockquote(int AIndex)
{
    QString inner;
    int i = AIndex;
    while (i < FLines.size()) {
        const QString text = TrimLowStart(FLines.at(i));
        if (!text.startsWith(u'>'))
            break;
        // Removes one ">" and one blank per line, so ">> a" leaves "> a" and becomes a quote
        // within the quote. The nested builder works out its own top heading.
        QString rest = text.mid(1);
        if (rest.startsWith(u' '))
            rest.remove(0, 1);
        inner += rest + u'\n';
        ++i;
    }
    FOut += QStringLiteral("<blockquote>") + TAppMessageText::BodyHtml(inner) + QStringLiteral("</blockquote>\n");
    return i;
}

bool TMessageHtmlBuilder::IsSeparatorRow(const QString& ALine) { return Rx(AlignRowRx).match(TrimLow(ALine)).hasMatch(); }

QStringList TMessageHtmlBuilder::SplitRow(const QString& ALine)
{
    QString line = TrimLow(ALine);
    // An escaped pipe is hidden before the edges are cut and the row is split, then put back: "| a
    // \| b | c |" gives "a | b" and "c".
    line.replace(QStringLiteral("\\|"), QChar(1));
    if (line.startsWith(u'|'))
        line.remove(0, 1);
    if (line.endsWith(u'|'))
        line.chop(1);
    QStringList cells = line.split(u'|');
    for (QString& cell : cells)
        cell = TrimLow(cell.replace(QChar(1), u'|'));
    return cells;
}

int TMessageHtmlBuilder::Table(int AIndex)
{
    QStringList rows;
    int i = AIndex;
    while (i < FLines.size() && TrimLowStart(FLines.at(i)).startsWith(u'|'))
        rows << FLines.at(i++);
    // Only an alignment row in second place makes the first row a header; otherwise all rows are
    // data.
    const bool header = rows.size() >= 2 && IsSeparatorRow(rows.at(1));
    QStringList align;
    if (header) {
        for (const QString& cell : SplitRow(rows.at(1))) {
            const bool left = cell.startsWith(u':'), right = cell.endsWith(u':');
            align << (left && right ? QStringLiteral("center") : right ? QStringLiteral("right") : left ? QStringLiteral("left") : QString());
        }
    }
    const auto cellHtml = [&](const QString& ATag, int AColumn, const QString& AText) {
        QString attr;
        // Alignment from the header wins; the number style is for td cells in columns without one,
        // including those beyond the alignment row.
        if (AColumn < align.size() && !align.at(AColumn).isEmpty())
            attr = QStringLiteral(" style=\"text-align:") + align.at(AColumn) + u'"';
        else if (ATag == QStringLiteral("td") && Rx(NumberCellRx).match(AText).hasMatch())
            attr = QStringLiteral(" class=\"num\"");
        return u'<' + ATag + attr + u'>' + TAppMessageText::InlineHtml(AText) + QStringLiteral("</") + ATag + u'>';
    };
    const auto rowHtml = [&](const QString& ATag, const QString& ARow) {
        QString out;
        const QStringList cells = SplitRow(ARow);
        for (int c = 0; c < cells.size(); ++c)
            out += cellHtml(ATag, c, cells.at(c));
        return out;
    };
    FOut += QStringLiteral("<table>\n");
    if (header)
        FOut += QStringLiteral("<thead><tr>") + rowHtml(QStringLiteral("th"), rows.at(0)) + QStringLiteral("</tr></thead>\n");
    FOut += QStringLiteral("<tbody>\n");
    // With a header, rows 0 and 1 are already used. Short rows are not filled up with empty cells.
    for (qsizetype r = header ? 2 : 0; r < rows.size(); ++r)
        FOut += QStringLiteral("<tr>") + rowHtml(QStringLiteral("td"), rows.at(r)) + QStringLiteral("</tr>\n");
    FOut += QStringLiteral("</tbody></table>\n");
    return i;
}
