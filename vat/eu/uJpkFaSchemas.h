#pragma once
// The form version of the JPK_FA structure, the validation of a written file against its published schema,
// and the tax offices of the built-in dictionary (read once and kept for the run).

#include "refdata/schemas/uFormVersions.h"
#include "vat/register/uTaxOffices.h"

#include <QString>
#include <QStringList>

class TXmlSchemaRepository;

TFormVersionCheck CheckJpkFaFormVersion(TDateTime ADate);
// The schema errors (each naming its element and line), empty when the text is valid; never raises.
QStringList ValidateJpkFaXml(const QString& AXml, const QString& ACacheDir = QString());
// A schema store to validate against when it holds the main file; nullptr restores the built-in files.
void SetJpkFaSchemaStore(TXmlSchemaRepository* ARepository);
TXmlSchemaRepository* JpkFaSchemaStore();

TTaxOfficeList JpkFaTaxOffices();
QStringList JpkFaTaxOfficeTexts();
QString JpkFaTaxOfficeText(const QString& ACode);
QString JpkFaTaxOfficeCode(const QString& AText);
