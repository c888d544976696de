#pragma once
// The rows of one SELECT read straight from SQLite's statement: a value is taken from its column when it is
// asked for, with no QVariant made per column and no row read ahead. For the few reads of very many rows
// where that copying is much of the time; every other read goes through TDbQuery. SQLite connections only.

#include "platform/data/DbConnection.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The pages an SQLite connection has cached and no statement is using leave memory (they are read again
// when needed); nothing for a closed connection or another provider.
void SQLiteReleaseCachedPages(TDbConnection& AConnection);

class TSQLiteRows {
public:
    // Prepares ASql on AConnection, an open SQLite connection; raises EDatabaseError.
    TSQLiteRows(TDbConnection& AConnection, const QString& ASql);
    ~TSQLiteRows();
    TSQLiteRows(const TSQLiteRows&) = delete;
    TSQLiteRows& operator=(const TSQLiteRows&) = delete;

    // A parameter named ":AName" in the text; a name the text does not have is passed over.
    void SetInt(const QString& AName, qint64 AValue);
    // Bound as TDbQuery binds a text and a date parameter, so the statement compares as it does there.
    void SetText(const QString& AName, const QString& AValue);
    void SetDateTime(const QString& AName, TDateTime AValue);

    // The result column named AName (as SQLite names it, without regard to case), or -1.
    int ColumnIndex(const char* AName) const;
    // Whether column AColumn is named AName (without regard to case).
    bool ColumnNamed(int AColumn, const char* AName) const;

    // Runs the statement and stands on its first row; raises EDatabaseError.
    void Open();
    bool Eof() const { return FEof; }
    void Next();

    // The current row's values exactly as TDbField gives them: NULL is the empty text, zero or the zero date.
    bool IsNull(int AColumn) const;
    QString AsString(int AColumn) const;
    qint32 AsInteger(int AColumn) const;
    qint64 AsInt64(int AColumn) const;
    double AsFloat(int AColumn) const;
    TDateTime AsDateTime(int AColumn) const;
    Currency AsCurrency(int AColumn) const;
    // The column's text as SQLite holds it (UTF-8), valid until the next step, for readers that share or
    // parse repeated texts without making a QString each time; false for a value that is not text.
    bool TextBytes(int AColumn, QByteArrayView& ABytes) const;

    const QString& Sql() const { return FSql; }

private:
    void Step();
    int ParamIndex(const QString& AName) const;
    void Check(int AResult) const;

    TDbConnection& FConnection;
    QString FSql;
    void* FStatement = nullptr;
    bool FEof = true;
};

// The current row of TSQLiteRows read by column name with TDbRow's calls, for a reader written once for both
// (a template over the row). The names come in the same order in every row, so the next one is tried first;
// a name the statement has not raises EDatabaseError, as TDbRow does.
class TSQLiteNamedRow {
public:
    explicit TSQLiteNamedRow(const TSQLiteRows& ARows);
    TSQLiteNamedRow(const TSQLiteNamedRow&) = delete;
    TSQLiteNamedRow& operator=(const TSQLiteNamedRow&) = delete;

    bool IsNull(const char* AName) const { return FRows.IsNull(Column(AName)); }
    QString Text(const char* AName) const { return FRows.AsString(Column(AName)); }
    qint32 Int(const char* AName) const { return FRows.AsInteger(Column(AName)); }
    double Float(const char* AName) const { return FRows.AsFloat(Column(AName)); }
    Currency Money(const char* AName) const { return FRows.AsCurrency(Column(AName)); }
    TDateTime DateTime(const char* AName) const { return FRows.AsDateTime(Column(AName)); }

private:
    struct TEntry {
        const char* Name; // the caller's pointer, compared first
        std::string Text; // the name itself: the pointer may since hold another name
        int Column;
        bool Is(const char* AName) const { return Name == AName && std::strcmp(Text.c_str(), AName) == 0; }
    };
    int Column(const char* AName) const
    {
        if (FNext < FEntries.size() && FEntries[FNext].Is(AName))
            return FEntries[FNext++].Column;
        // The column just read, read again (its null test, then its value).
        if (FNext > 0 && FEntries[FNext - 1].Is(AName))
            return FEntries[FNext - 1].Column;
        return Find(AName);
    }
    int Find(const char* AName) const;

    const TSQLiteRows& FRows;
    mutable std::vector<TEntry> FEntries;
    mutable size_t FNext = 0;
    // The names earlier rows of the same text asked for, in their order, with their columns.
    std::shared_ptr<std::vector<std::pair<std::string, int>>> FKnown;
    bool FVerify; // a "*" in the text: its columns follow the table's
};
