/*
 * Supplies the tax offices of each JPK_MAG structure and checks finished file text against that
 * structure's XSD. The first request for a structure parses its built-in office dictionary, and
 * later requests, which captions also go through, get the kept list under one mutex. Validation
 * takes its schemas from a store that other code registers here through an atomic pointer, or from
 * the built-in files when that store cannot serve the main schema.
 */
#include "stock/jpk/uStockJpkMagSchemas.h"

#include "refdata/schemas/uXmlSchemaValidator.h"
#include "vat/register/uTaxOffices.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <optional>

namespace {

QMutex GMagOfficesLock;
// Indexed by the numeric value of TStockJpkMagVersion (jmv1 is 0, jmv2 is 1), so a new structure
// needs a larger array. The optional tells "not read yet" from "read and empty": a dictionary that
// was not found is remembered as an empty list and not looked for again.
std::optional<TStockJpkMagTaxOffices> GMagOffices[2];
std::atomic<TXmlSchemaRepository*> GMagStore{nullptr};

QString OfficeDictionary(TStockJpkMagVersion AVersion)
{
    return AVersion == TStockJpkMagVersion::jmv1 ? QStringLiteral("KodyUrzedowSkarbowych_v4-0E.xsd")
                                                 : QStringLiteral("KodyUrzedowSkarbowych_v8-0E.xsd");
}

TStockJpkMagTaxOffices ReadOffices(TStockJpkMagVersion AVersion)
{
    TXmlSchemaFile file;
    if (!FindBuiltInSchema(OfficeDictionary(AVersion), file))
        return {};
    TStockJpkMagTaxOffices r;
    // FromSchema sorts by code ordinally and keeps the first of a repeated code.
    for (const TTaxOffice& o : TTaxOffices::FromSchema(file.Content))
        r.append({o.Code, FormatTaxOfficeName(o.Name)});
    return r;
}

} // namespace

QString TStockJpkMagTaxOffice::Caption() const { return Name.isEmpty() ? Code : Code + QStringLiteral(" - ") + Name; }

TStockJpkMagTaxOffices TStockJpkMagSchemas::TaxOffices(TStockJpkMagVersion AVersion)
{
    // Held through the parsing too, so two threads asking first do not both read the dictionary,
    // and until the returned list has been copied out of the cache.
    QMutexLocker lock(&GMagOfficesLock);
    std::optional<TStockJpkMagTaxOffices>& cached = GMagOffices[static_cast<int>(AVersion)];
    if (!cached)
        cached = ReadOffices(AVersion);
    return *cached;
}

QStringList TStockJpkMagSchemas::TaxOfficeCaptions(const TStockJpkMagTaxOffices& AOffices)
{
    QStringList r;
    for (const TStockJpkMagTaxOffice& o : AOffices)
        r << o.Caption();
    return r;
}

int TStockJpkMagSchemas::IndexOfTaxOffice(const TStockJpkMagTaxOffices& AOffices, const QString& ACode)
{
    const QString code = ACode.trimmed();
    for (qsizetype i = 0; i < AOffices.size(); ++i)
        if (AOffices[i].Code == code)
            return static_cast<int>(i);
    return -1;
}

QString TStockJpkMagSchemas::TaxOfficeCaption(const QString& ACode)
{
    const QString code = ACode.trimmed();
    if (code.isEmpty())
        return {};
    // The dictionary of the second structure is used whatever file is being made. A code it lacks
    // comes back trimmed instead of being lost.
    const TStockJpkMagTaxOffices offices = TaxOffices(TStockJpkMagVersion::jmv2);
    const int i = IndexOfTaxOffice(offices, code);
    return i >= 0 ? offices[i].Caption() : code;
}

QString TStockJpkMagSchemas::TaxOfficeCode(const QString& AText) { return TaxOfficeCodeFromText(AText); }

TFormVersionCheck TStockJpkMagSchemas::FormCheck(TDateTime ADay)
{
    return CheckFormVersion(StockJpkMagFormCode, ADay,
                            {TStockJpkMagBuilder::VersionName(TStockJpkMagVersion::jmv1), TStockJpkMagBuilder::VersionName(TStockJpkMagVersion::jmv2)},
                            TFormPeriodKind::fpkDay);
}

// libxml2 needs nothing set up per thread, so the validation starts at once.
QStringList TStockJpkMagSchemas::ValidateXml(const QString& AXml, TStockJpkMagVersion AVersion, const QString& ACacheDir)
{
    try {
        const QString main = TStockJpkMagBuilder::SchemaFileName(AVersion);
        // Loaded once, so the availability check and the validation use the same store even if
        // another thread replaces it meanwhile. The pointer does not own the store, which must
        // outlive a running validation.
        TXmlSchemaRepository* store = GMagStore.load();
        if (store && !TXmlSchemaValidator::IsFileAvailable(main, store))
            store = nullptr;
        // A warehouse-year is checked as it is read: no tree beside the text.
        return TXmlSchemaValidator::ValidateFileStreaming(AXml, main, store, ACacheDir, true).ErrorList();
    } catch (const Exception& e) {
        // A failed preparation becomes an entry in the list, so an empty list is left to mean that
        // the check ran and found no errors.
        return {QStringLiteral("Nie można przygotować schematu %1: %2").arg(TStockJpkMagBuilder::VersionName(AVersion), e.Message())};
    } catch (const std::exception& e) {
        return {QStringLiteral("Nie można przygotować schematu %1: %2").arg(TStockJpkMagBuilder::VersionName(AVersion), QString::fromUtf8(e.what()))};
    }
}

void SetStockJpkMagSchemaStore(TXmlSchemaRepository* ARepository) { GMagStore.store(ARepository); }

TXmlSchemaRepository* StockJpkMagSchemaStore() { return GMagStore.load(); }
