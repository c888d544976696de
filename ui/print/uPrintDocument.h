#pragma once
// Tabular printout assembled in memory before the print report lays it out on pages,
// and the formatters every printout uses for amounts, integers, dates and months.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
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

// The rows of one table, packed: all cells of all rows as one UTF-8 buffer with the end offset of each
// cell. A journal of a hundred thousand rows takes a tenth of what a list of string lists would.
// Copies share the data until one of them is changed.
class TPrintRows {
public:
    class const_iterator {
    public:
        using value_type = TPrintRow;
        using difference_type = qsizetype;
        const_iterator(const TPrintRows* ARows, qsizetype AIndex) : FRows(ARows), FIndex(AIndex) {}
        TPrintRow operator*() const { return FRows->At(FIndex); }
        const_iterator& operator++() { ++FIndex; return *this; }
        bool operator==(const const_iterator& AOther) const { return FIndex == AOther.FIndex; }
        bool operator!=(const const_iterator& AOther) const { return FIndex != AOther.FIndex; }

    private:
        const TPrintRows* FRows;
        qsizetype FIndex;
    };

    void Append(const QStringList& ACells, bool ABold = false);
    qsizetype size() const { return FBold.size(); }
    bool isEmpty() const { return FBold.isEmpty(); }
    int CellCount(qsizetype ARow) const;
    QString Cell(qsizetype ARow, int ACell) const; // empty outside the row
    bool Bold(qsizetype ARow) const { return FBold.at(ARow); }
    void SetBold(qsizetype ARow, bool ABold) { FBold[ARow] = ABold; }
    TPrintRow At(qsizetype ARow) const;
    TPrintRow operator[](qsizetype ARow) const { return At(ARow); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    QByteArray FText;
    QList<quint32> FCellEnds;  // end of each cell in FText
    QList<quint32> FRowEnds;   // end of each row in FCellEnds
    QList<bool> FBold;
};

struct TPrintPair {
    QString Caption;
    QString Value;
};

struct TPrintSection {
    QString Title;
    QList<TPrintPair> Pairs;
    QList<TPrintColumn> Columns;
    TPrintRows Rows;
    TPrintRows Totals;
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
