#pragma once
// Tabular printout assembled in memory before the print report lays it out on pages,
// and the formatters every printout uses for amounts, integers, dates and months.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

ARDENO_DECLARE_EXCEPTION(EPrintDocumentError, Exception);

enum class TPrintAlign { paLeft, paCenter, paRight };

struct TPrintColumn {
    QString Caption;
    double Width = 1.0; // relative: only proportions within one table matter
    TPrintAlign Align = TPrintAlign::paLeft;
};

struct TPrintRow {
    QStringList Cells;
    bool Bold = false;
};

struct TPrintPair {
    QString Caption;
    QString Value;
};

struct TPrintSection {
    QString Title;
    QList<TPrintPair> Pairs;
    QList<TPrintColumn> Columns;
    QList<TPrintRow> Rows;
    QList<TPrintRow> Totals;
    QString Notes;

    static TPrintSection Make(const QString& ATitle);
    void AddPair(const QString& ACaption, const QString& AValue);
    void AddColumn(const QString& ACaption, double AWidth, TPrintAlign AAlign);
    void AddRow(const QStringList& ACells, bool ABold = false);
    void AddTotal(const QStringList& ACells);
    bool HasTable() const { return !Columns.isEmpty(); }
};

struct TPrintDocument {
    QString Title;
    QString Subtitle;
    bool Landscape = false;
    QString Footer;
    QList<TPrintSection> Sections;

    static TPrintDocument Make(const QString& ATitle, const QString& ASubtitle, bool ALandscape);
    // First problem that keeps the document from printing, or an empty string.
    QString Validate() const;
    // Plain text, CR LF after every line; the footer is not part of it.
    QString Text() const;
};

// Appends a copy: later changes to ASection do not reach the document.
void AddPrintSection(TPrintDocument& ADocument, const TPrintSection& ASection);

QString PrintAmount(Currency AAmount);
// Amounts typed as plain numbers are taken as the program's fixed-point amount first.
inline QString PrintAmount(double AAmount) { return PrintAmount(Currency::FromDouble(AAmount)); }
QString PrintInteger(std::int64_t AValue);
QString PrintDate(TDateTime ADate);
QString PrintDateTime(TDateTime ADateTime);
QString PrintMonth(int AYear, int AMonth);
