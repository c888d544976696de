/*
 * Validates JPK_FA text against its schema, picks the form version for a date and serves the tax
 * offices of the built-in dictionary. The office functions all draw on one list, parsed at first
 * use and kept behind a mutex. The schema store is a plain pointer this code does not own, so it
 * must outlive its use here or be reset to nullptr.
 */
#include "vat/eu/uJpkFaSchemas.h"

#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/eu/uJpkFa.h"

#include <QMutex>
#include <QMutexLocker>
#include <optional>

namespace {

QMutex GOfficesLock;
std::optional<TTaxOfficeList> GOffices;
TXmlSchemaRepository* GStore = nullptr;

const QString KOfficeDictionary = QStringLiteral("KodyUrzedowSkarbowych_v5-0E.xsd");

} // namespace

TFormVersionCheck CheckJpkFaFormVersion(TDateTime ADate)
{
    return CheckFormVersion(JpkFaFormCode, ADate, JpkFaStructures(), TFormPeriodKind::fpkDay);
}

void SetJpkFaSchemaStore(TXmlSchemaRepository* ARepository) { GStore = ARepository; }

TXmlSchemaRepository* JpkFaSchemaStore() { return GStore; }

QStringList ValidateJpkFaXml(const QString& AXml, const QString& ACacheDir)
{
    try {
        TXmlSchemaRepository* store =
            GStore && TXmlSchemaValidator::IsFileAvailable(JpkFaMainSchemaFile, GStore) ? GStore : nullptr;
        // A file of a year's invoices is checked as it is read: no tree beside the text.
        return TXmlSchemaValidator::ValidateFileStreaming(AXml, JpkFaMainSchemaFile, store, ACacheDir, true).ErrorList();
    } catch (const std::exception& e) {
        // A failure to prepare the check becomes one list entry, since an empty list means a valid
        // file.
        return {QStringLiteral("Nie można przygotować schematu %1: %2").arg(JpkFaSystemCode, QString::fromUtf8(e.what()))};
    }
}

TTaxOfficeList JpkFaTaxOffices()
{
    QMutexLocker lock(&GOfficesLock);
    // The lock is held through the copy in the return. A dictionary that is not found is kept as
    // an empty list, so it is not looked for again.
    if (!GOffices) {
        TXmlSchemaFile file;
        GOffices = FindBuiltInSchema(KOfficeDictionary, file) ? TTaxOffices::FromSchema(file.Content) : TTaxOfficeList();
    }
    return *GOffices;
}

QStringList JpkFaTaxOfficeTexts()
{
    QStringList r;
    for (const TTaxOffice& o : JpkFaTaxOffices())
        r << o.DisplayText();
    return r;
}

QString JpkFaTaxOfficeText(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {};
    for (const TTaxOffice& o : JpkFaTaxOffices())
        if (o.Code == code)
            return o.DisplayText();
    // An unknown code comes back as typed.
    return code;
}

QString JpkFaTaxOfficeCode(const QString& AText) { return TaxOfficeCodeFromText(AText); }
