/*
 * Turns collected asset rows into the text of a JPK_ST_KR file, fills the file record from the
 * same data and checks a finished text against the XSD. The header comes from writers shared with
 * JPK_KR_PD, then each asset becomes one ST_KR element. The builder does not run the checks of
 * TKrJpkStGenerator, but replaces bad codes and empty texts with fallbacks. The schema check is a
 * separate call and depends on the repository set through SetKrJpkStSchemaRepository.
 */
#include "ledger/statements/uKrJpkStXml.h"

#include "ledger/statements/uKrJpkXmlWriter.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <limits>

namespace {

// Held but not owned, as nothing here deletes it. It must outlive the checks that use it.
TXmlSchemaRepository* GKrJpkStSchemas = nullptr;

const QString JpkStNoDuty = QString::fromUtf8("brak obowiązku");

QString JpkStCode(const QString& ACode, bool AValid) { return AValid ? ACode : QStringLiteral("I"); }

} // namespace

QString KrJpkStCleanText(const QString& AText, const QString& ADefault, int ALength)
{
    // The first pass has no length limit, so that whether the default is needed is decided on the
    // whole cleaned text. The second pass applies the limit to the text and the default alike.
    QString r = KrJpkCleanText(AText, std::numeric_limits<int>::max());
    if (r.isEmpty())
        r = ADefault;
    return KrJpkCleanText(r, ALength);
}

// The year is that of the last day, so a year from 2024-07-01 to 2025-06-30 is named 2025. A
// correction for NIP 1234567890 then gives JPK_ST_KR_1234567890_2025_korekta.xml.
QString KrJpkStFileName(const QString& ANip, const TKrJpkFile& AFile)
{
    return Format(QStringLiteral("JPK_ST_KR_%s_%s%s.xml"), DigitsOnly(ANip), FormatDateTime(QStringLiteral("yyyy"), AFile.DateTo),
                  AFile.Purpose == kjpCorrection ? QStringLiteral("_korekta") : QString());
}

// Elements go out in the order of these lines and the text is later validated against the XSD, so
// moving a line can make a good file fail. AFile must already hold its purpose, dates and subject
// data, because the header and the file name read them.
QString BuildKrJpkStXml(const TKrJpkStData& AData, TKrJpkFile& AFile, TDateTime ACreatedAt)
{
    // About 1 500 characters per row: one allocation for the whole register.
    TKrJpkXmlWriter w(4096 + AData.Assets.size() * 1500);
    const TKrJpkValues& v = AFile.Data;
    KrJpkWriteHeaderStart(w, KrJpkStNamespace, QStringLiteral("JPK_ST_KR (1)"), QStringLiteral("1-0"), QStringLiteral("JPK_ST"), AFile,
                          ACreatedAt);
    w.Date(2, QStringLiteral("RokDataOd"), AData.Year.DateFrom);
    w.Date(2, QStringLiteral("RokDataDo"), AData.Year.DateTo);
    const QString taxFrom = KrJpkGetValue(v, QStringLiteral("Naglowek.RokPdDataOd")).trimmed();
    const QString taxTo = KrJpkGetValue(v, QStringLiteral("Naglowek.RokPdDataDo")).trimmed();
    // The tax year is written as a pair or not at all, so one date without the other is left out.
    if (!taxFrom.isEmpty() && !taxTo.isEmpty()) {
        w.Element(2, QStringLiteral("RokPdDataOd"), taxFrom);
        w.Element(2, QStringLiteral("RokPdDataDo"), taxTo);
    }
    // The last argument leaves out Znacznik_EST, which belongs to the JPK_KR_PD file.
    KrJpkWriteHeaderEnd(w, AData.Company, v, false);

    for (const TKrJpkStAsset& a : AData.Assets) {
        w.Open(1, QStringLiteral("ST_KR"));
        w.Element(2, QStringLiteral("E_1"), KrJpkStCleanText(a.InventoryNumber, JpkStNoDuty, 256));
        // A row has either E_2 or E_3 for its acquisition date, chosen by whether the asset is
        // intangible.
        w.BoundedDate(2, a.Intangible ? QStringLiteral("E_3") : QStringLiteral("E_2"), a.AcquisitionDate);
        w.BoundedDate(2, QStringLiteral("E_4"), a.UseDate);
        w.Element(2, QStringLiteral("E_5"), KrJpkStCleanText(a.EntryDocument, JpkStNoDuty, 256));
        w.Element(2, QStringLiteral("E_6"), JpkStCode(a.AcquisitionKind, IsKrJpkStAcquisitionCode(a.AcquisitionKind)));
        w.Element(2, QStringLiteral("E_7"), KrJpkStCleanText(a.Name, JpkStNoDuty, 256));
        // A symbol of spaces leaves the element out instead of writing "brak obowiązku", hence the
        // empty default inside.
        if (!a.KstSymbol.trimmed().isEmpty())
            w.Element(2, QStringLiteral("E_8"), KrJpkStCleanText(a.KstSymbol, {}, 256));
        if (a.TaxMethods.isEmpty())
            w.Element(2, QStringLiteral("E_9_1"), QStringLiteral("X"));
        // A fourth method and later ones are not written. Index 0 becomes E_9_1 and index 2
        // becomes E_9_3.
        for (qsizetype i = 0; i < a.TaxMethods.size() && i < 3; ++i)
            w.Element(2, QStringLiteral("E_9_") + QString::number(i + 1), a.TaxMethods[i]);
        w.Amount(2, QStringLiteral("E_10A"), a.TaxRateListed);
        w.Amount(2, QStringLiteral("E_10B"), a.TaxOneOffAmount);
        if (a.TaxRateApplied > Currency())
            w.Amount(2, QStringLiteral("E_11"), a.TaxRateApplied);
        w.Amount(2, QStringLiteral("E_12"), a.TaxInitialValue);
        // A change of value may be a decrease, so it is tested against zero and not for being
        // positive: -500.00 is written, 0.00 is not.
        if (!a.TaxValueChange.IsZero())
            w.Amount(2, QStringLiteral("E_15"), a.TaxValueChange);
        if (a.TaxOpeningAccumulated > Currency())
            w.Amount(2, QStringLiteral("E_16"), a.TaxOpeningAccumulated);
        w.Element(2, QStringLiteral("E_17"), JpkStCode(a.Frequency, IsKrJpkStFrequencyCode(a.Frequency)));
        if (a.TaxNonDeductible > Currency())
            w.Amount(2, QStringLiteral("E_18"), a.TaxNonDeductible);
        w.Amount(2, QStringLiteral("E_19"), a.TaxYear);
        w.Amount(2, QStringLiteral("E_20"), a.TaxAccumulated);
        w.Amount(2, QStringLiteral("E_21"), a.BalanceInitialValue);
        if (!a.BalanceValueChange.IsZero())
            w.Amount(2, QStringLiteral("E_24"), a.BalanceValueChange);
        w.Amount(2, QStringLiteral("E_25A"), a.BalanceRate);
        w.Amount(2, QStringLiteral("E_25B"), a.BalanceOneOffAmount);
        w.Amount(2, QStringLiteral("E_26"), a.BalanceYear);
        w.Amount(2, QStringLiteral("E_27"), a.BalanceAccumulated);
        if (a.IsRemoved()) {
            w.BoundedDate(2, QStringLiteral("E_28"), a.RemovalDate);
            w.Element(2, QStringLiteral("E_29"), JpkStCode(a.RemovalReason, IsKrJpkStRemovalCode(a.RemovalReason)));
            w.Element(2, QStringLiteral("E_30"), KrJpkStCleanText(a.RemovalDocument, JpkStNoDuty, 256));
            // The group is opened only when there is a number to put in it, so no empty KSeF
            // element appears.
            if (!a.KsefNumbers.isEmpty()) {
                w.Open(2, QStringLiteral("KSeF"));
                for (const QString& n : a.KsefNumbers)
                    w.Element(3, QStringLiteral("E_31"), n.trimmed());
                w.Close(2, QStringLiteral("KSeF"));
            }
        }
        // The flag is written for both answers, 1 for yes and 2 for no.
        w.Element(2, QStringLiteral("E_32"), a.Reclassified ? QStringLiteral("1") : QStringLiteral("2"));
        w.Close(1, QStringLiteral("ST_KR"));
    }
    w.Line(0, QStringLiteral("</JPK>"));

    const QString xml = w.Take();
    AFile.Structure = QStringLiteral("JPK_ST_KR");
    AFile.SchemaVersion = QStringLiteral("JPK_ST_KR (1) 1-0");
    AFile.FileName = KrJpkStFileName(AData.Company.Nip, AFile);
    AFile.Xml = xml;
    // The hash is taken from the very text stored above, so any later change to Xml needs a new
    // hash.
    AFile.Sha256 = SchemaContentHash(xml);
    AFile.DocumentCount = static_cast<qint32>(AData.Assets.size());
    // An asset register has no journal entries. DocumentCount carries the rows, and the two totals
    // below carry the year's tax and balance write-offs.
    AFile.EntryCount = 0;
    AFile.DebitTotal = KrJpkStTaxYearTotal(AData.Assets);
    AFile.CreditTotal = KrJpkStBalanceYearTotal(AData.Assets);
    return xml;
}

QString CheckKrJpkStXml(const QString& AXml)
{
    // Asked first so that a program without the schema answers with a message of its own, not with
    // a fault of the file.
    if (!TXmlSchemaValidator::IsFileAvailable(KrJpkStSchemaFile, GKrJpkStSchemas))
        return Format(QString::fromUtf8("Brak schematu XSD %s (%s) w schematach programu - nie można sprawdzić zgodności pliku."),
                      QStringLiteral("JPK_ST_KR (1)"), KrJpkStSchemaFile);
    // Streamed: a register of tens of thousands of rows is never held as a tree.
    return TXmlSchemaValidator::ValidateFileStreaming(AXml, KrJpkStSchemaFile, GKrJpkStSchemas, QString(), false).Error;
}

TXmlSchemaRepository* KrJpkStSchemaRepository() { return GKrJpkStSchemas; }

void SetKrJpkStSchemaRepository(TXmlSchemaRepository* ARepository) { GKrJpkStSchemas = ARepository; }
