/*
 * Scans SQL text once from left to right and cuts it into runs, so that a ":name" counts as a
 * parameter only where SQL itself would read one. Each run goes unchanged into two outputs at
 * once, which differ only in how a parameter is written. The second function steps over leading
 * blanks and comments to reach the word that tells what kind of statement it is.
 */
#include "platform/data/SqlText.h"

namespace {

bool SqlParamIsNameChar(QChar c)
{
    return c == u'_' || c.isLetterOrNumber();
}

} // namespace

TSqlParamLayout ParseSqlParams(const QString& ASql)
{
    TSqlParamLayout r;
    r.PositionalSql.reserve(ASql.size());
    r.NumberedSql.reserve(ASql.size());
    const qsizetype n = ASql.size();
    qsizetype i = 0;
    auto copyRun = [&](qsizetype from, qsizetype to) {
        const QStringView run = QStringView(ASql).mid(from, to - from);
        r.PositionalSql += run;
        r.NumberedSql += run;
    };
    while (i < n) {
        const QChar c = ASql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            while (end < n) {
                if (ASql[end] == close) {
                    // 'a'':b' is one literal, so :b stays text; a bracketed name ends at its first
                    // "]". An unclosed quote runs to the end of the text.
                    if (close != u']' && end + 1 < n && ASql[end + 1] == close) {
                        end += 2; // doubled quote inside the literal
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
            copyRun(i, end);
        } else if (c == u'-' && i + 1 < n && ASql[i + 1] == u'-') {
            while (end < n && ASql[end] != u'\n')
                ++end;
            copyRun(i, end);
        } else if (c == u'/' && i + 1 < n && ASql[i + 1] == u'*') {
            end = ASql.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            copyRun(i, end);
        } else if (c == u':' && i + 1 < n && ASql[i + 1] == u':') {
            end = i + 2; // a cast, not a parameter
            copyRun(i, end);
        } else if (c == u':' && i + 1 < n && SqlParamIsNameChar(ASql[i + 1])) {
            while (end < n && SqlParamIsNameChar(ASql[end]))
                ++end;
            const QString name = ASql.mid(i + 1, end - i - 1);
            int index = -1;
            // ":Id + :ID" gives one name, Id, the occurrences 0 and 0, and the texts "? + ?" and
            // "?1 + ?1".
            for (int k = 0; k < r.Names.size(); ++k)
                if (r.Names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    index = k;
                    break;
                }
            if (index < 0) {
                index = static_cast<int>(r.Names.size());
                r.Names.append(name);
            }
            r.Occurrences.push_back(index);
            r.PositionalSql += u'?';
            r.NumberedSql += u'?' + QString::number(index + 1);
        } else {
            // A lone "-", "/" or ":" also lands here; end is already past it, so the scan moves
            // on.
            while (end < n) {
                const QChar d = ASql[end];
                if (d == u'\'' || d == u'"' || d == u'`' || d == u'[' || d == u'-' || d == u'/' || d == u':')
                    break;
                ++end;
            }
            copyRun(i, end);
        }
        i = end;
    }
    return r;
}

QString SqlFirstKeyword(const QString& ASql)
{
    const qsizetype n = ASql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = ASql[i];
        // "(SELECT 1)" therefore gives SELECT.
        if (c.isSpace() || c == u'(' || c == u';') {
            ++i;
        } else if (c == u'-' && i + 1 < n && ASql[i + 1] == u'-') {
            while (i < n && ASql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && ASql[i + 1] == u'*') {
            const qsizetype e = ASql.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    qsizetype e = i;
    // The result is empty when no letter or underscore stands here.
    while (e < n && (ASql[e].isLetter() || ASql[e] == u'_'))
        ++e;
    return ASql.mid(i, e - i).toUpper();
}
