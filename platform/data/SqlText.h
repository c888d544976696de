#pragma once
// Named parameters (":name") in SQL text: found outside literals, quoted names and comments.

#include <QString>
#include <QStringList>
#include <vector>

struct TSqlParamLayout {
    QStringList Names;            // distinct names in order of first use (compared without case)
    QString PositionalSql;        // every parameter replaced by "?"
    QString NumberedSql;          // every parameter replaced by "?N", N = 1 + index in Names
    std::vector<int> Occurrences; // index in Names of each "?" of PositionalSql
};

TSqlParamLayout ParseSqlParams(const QString& ASql);

// First keyword of a statement, upper-cased ("SELECT", "INSERT", "WITH", ...), comments skipped.
QString SqlFirstKeyword(const QString& ASql);
