#pragma once
// The kinds of payroll import, the field catalog of each table kind with its header aliases, the matching
// of a file's headers to fields, the columns remembered per set of headers, and the CSV templates.

#include <QList>
#include <QString>
#include <QStringList>

enum class TPayrollImportKind { pikEmployees, pikWages, pikOpenings, pikAbsences, pikKedu };
using enum TPayrollImportKind;

QString ImportKindCaption(TPayrollImportKind AKind);
QString ImportKindDescription(TPayrollImportKind AKind);
QString ImportTemplateFileName(TPayrollImportKind AKind); // empty for the KEDU kind
bool IsTableKind(TPayrollImportKind AKind);

enum class TPayrollImportFieldType { iftText, iftDate, iftAmount, iftInteger, iftBoolean };
using enum TPayrollImportFieldType;

struct TPayrollImportField {
    QString Key;
    QString Caption;
    TPayrollImportFieldType FieldType = iftText;
    bool Required = false;
    QStringList Synonyms;
    QString Example;
};
using TPayrollImportFieldList = QList<TPayrollImportField>;

TPayrollImportField MakeImportField(const QString& AKey, const QString& ACaption, TPayrollImportFieldType AType, bool ARequired,
                                    const QStringList& ASynonyms, const QString& AExample);

// For each field of a kind's catalog, in its order, the 0-based file column or -1.
using TPayrollImportMapping = QList<int>;

struct TPayrollImportFields {
    static TPayrollImportFieldList ForKind(TPayrollImportKind AKind);
    static int IndexOf(TPayrollImportKind AKind, const QString& AKey);
    // Polish letters to ASCII, only letters, digits and "%", lower case.
    static QString Normalize(const QString& AText);
    static TPayrollImportMapping AutoMap(TPayrollImportKind AKind, const QStringList& AHeaders);
    static QStringList MissingRequired(TPayrollImportKind AKind, const TPayrollImportMapping& AMapping);
    static QStringList Captions(TPayrollImportKind AKind);
    static QList<QStringList> SampleRows(TPayrollImportKind AKind);
    static void SaveTemplate(TPayrollImportKind AKind, const QString& AFileName);
    static QString ColumnsKey(TPayrollImportKind AKind);
    static QString HeaderSignature(const QStringList& AHeaders);
    // The stored text with this set of headers' line first (at most 20 sets kept).
    static QString RememberColumns(const QString& AStored, TPayrollImportKind AKind, const QStringList& AHeaders,
                                   const TPayrollImportMapping& AMapping);
    // True when the set of headers was remembered, even without any column.
    static bool RecallColumns(const QString& AStored, TPayrollImportKind AKind, const QStringList& AHeaders, TPayrollImportMapping& AMapping);
};

inline constexpr int RememberedHeaderSets = 20;
