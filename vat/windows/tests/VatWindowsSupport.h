#pragma once
// What the tests of the VAT windows share: a company, register entries, and lookups in print documents.

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "vat/model/uVatRegister.h"

#include <QString>
#include <gtest/gtest.h>

// An exact amount from its text: "98500", "0.15".
inline Currency Zl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

inline TCompany VatTestCompany()
{
    TCompany c;
    c.Id = 1;
    c.ShortName = QStringLiteral("Alfa");
    c.Name = QStringLiteral("Alfa sp. z o.o.");
    c.Nip = QStringLiteral("5265877635");
    return c;
}

inline TVatRegisterEntry VatTestSale(const QString& ANumber, int AYear = 2026, int AMonth = 3)
{
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, 1, TVatRegisterKind::vrkSales, AYear, AMonth);
    e.DocumentNumber = ANumber;
    e.IssueDate = EncodeDate(AYear, AMonth, 5);
    e.CounterpartyName = QStringLiteral("Nabywca");
    e.CounterpartyTaxId = QStringLiteral("5260001246");
    e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
    return e;
}

inline const TPrintSection* FindSection(const TPrintDocument& ADoc, const QString& ATitlePrefix)
{
    for (const TPrintSection& s : ADoc.Sections)
        if (s.Title.startsWith(ATitlePrefix))
            return &s;
    return nullptr;
}

// The value of a pair; "<none>" when the section has no such pair.
inline QString PairValue(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<none>");
}

// The row whose first cell is AKey; empty when none.
inline QStringList RowOf(const TPrintSection& ASection, const QString& AKey)
{
    for (qsizetype i = 0; i < ASection.Rows.size(); ++i)
        if (ASection.Rows.Cell(i, 0) == AKey)
            return ASection.Rows[i].Cells;
    return {};
}
