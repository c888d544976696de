#pragma once
// The JPK_MAG structures and their official schemas: the tax offices of each structure's dictionary, the
// caption of an office and the code in a caption, the form version in force on a day, and the check of a
// written file against its XSD, through the session's schema store when it holds the file.

#include "refdata/schemas/uFormVersions.h"
#include "stock/jpk/uStockJpkMag.h"

#include <QList>
#include <QString>
#include <QStringList>

class TXmlSchemaRepository;

struct TStockJpkMagTaxOffice {
    QString Code; // four digits
    QString Name;

    QString Caption() const;
};
using TStockJpkMagTaxOffices = QList<TStockJpkMagTaxOffice>;

struct TStockJpkMagSchemas {
    // Sorted by code; empty when the dictionary is not among the built-in files.
    static TStockJpkMagTaxOffices TaxOffices(TStockJpkMagVersion AVersion);
    static QStringList TaxOfficeCaptions(const TStockJpkMagTaxOffices& AOffices);
    static int IndexOfTaxOffice(const TStockJpkMagTaxOffices& AOffices, const QString& ACode);
    static QString TaxOfficeCaption(const QString& ACode);
    static QString TaxOfficeCode(const QString& AText);
    static TFormVersionCheck FormCheck(TDateTime ADay);
    // The schema errors, empty when the text is valid; never raises.
    static QStringList ValidateXml(const QString& AXml, TStockJpkMagVersion AVersion, const QString& ACacheDir = QString());
};

// The session's schema store, set at start-up and cleared at shutdown; nullptr: the built-in files.
void SetStockJpkMagSchemaStore(TXmlSchemaRepository* ARepository);
TXmlSchemaRepository* StockJpkMagSchemaStore();
