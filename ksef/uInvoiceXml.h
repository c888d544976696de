#pragma once
// The FA(3) e-invoice: the small text writer it is written with, the value formats of its elements,
// the writer (Build) of a sales invoice and the reader (Parse) of FA(3) files of any issuer.
// Numbers are always written and read in one invariant form ("." decimals, no grouping).

#include "invoices/model/uInvoice.h"

#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EInvoiceXml, Exception);

// The FA(3) target namespace.
QString Fa3Namespace();

// Plain XML text, one line per call, two spaces of indentation per level, lines ended by CR LF. Keeps no
// tree and checks nothing.
class TXmlWriter {
public:
    void Line(const QString& AText);
    void Open(const QString& AName);
    void Close(const QString& AName);
    // Always the long form, also for an empty value; the value is escaped, not trimmed.
    void Element(const QString& AName, const QString& AValue);
    // Element with the trimmed value when that is not empty; otherwise nothing.
    void Optional(const QString& AName, const QString& AValue);
    // A ready fragment: each non-blank CR LF separated piece through Line, its own indentation kept.
    void Raw(const QString& AText);
    QString Text() const { return FBuilder; }
    // The nesting level; the owner of a line with attributes (the root) moves it itself.
    int Level() const { return FLevel; }
    void SetLevel(int ALevel) { FLevel = ALevel; }

private:
    QString FBuilder;
    int FLevel = 0;
};

QString XmlAmount(Currency AValue);  // "0.00"
QString XmlPrice(double AValue);     // "0.########"
QString XmlQuantity(double AValue);  // "0.######"
QString XmlDate(TDateTime AValue);   // yyyy-mm-dd, the time of day ignored
QString XmlFlag(bool AValue);        // "1" yes, "2" no

// The program named in the attribution line: the program title of this run, or "Solvik".
QString FooterProgramName();
// The attribution line every written invoice carries as its last footer text.
QString GeneratedFooterLine();
// Whether the trimmed text is an attribution line (of any program name).
bool IsGeneratedFooterLine(const QString& AText);

class TInvoiceXml {
public:
    // The FA(3) document of the invoice; the creation time is UTC. Validates nothing (the invoice
    // validation does that before issuing).
    static QString Build(const TInvoice& AInvoice, TDateTime ACreatedUtc, const QString& ASystemInfo);
    // The largest FA(3) document read; a bigger one is refused unparsed.
    static constexpr qint64 MaxFileBytes = qint64(10) * 1024 * 1024;
    // The invoice of an FA(3) document; raises EInvoiceXml (and EInvoiceType for unknown codes). A text
    // longer than its element's schema limit is refused.
    static TInvoice Parse(const QString& AXml);
    // The errors of the text against the official FA(3) schema, empty when it is valid. Run before a
    // file is stored for sending. An empty cache folder means the user's schema cache.
    static QStringList SchemaErrors(const QString& AXml, const QString& ACacheDir = QString());
    // Parse and SchemaErrors of the same text from one parsed document: the invoice, its schema errors
    // into ASchemaErrors (emptied when it is valid). Raises as Parse does.
    static TInvoice ParseValidated(const QString& AXml, QStringList& ASchemaErrors, const QString& ACacheDir = QString());

    static void WriteSeller(TXmlWriter& AWriter, const TInvoicePartyEntry& AEntry, bool ABeforeCorrection);
    static void WriteAddress(TXmlWriter& AWriter, const QString& AName, const TContractorAddress& AAddress);
    static void WriteContacts(TXmlWriter& AWriter, const TPartyContacts& AContacts, const QString& AEmailName,
                              const QString& APhoneName);
    static void WriteIdentification(TXmlWriter& AWriter, const TInvoiceParty& AParty);
    static void WriteAnnotations(TXmlWriter& AWriter, const TInvoice& AInvoice);
    static void WriteLine(TXmlWriter& AWriter, const TInvoiceLine& ALine, bool AGross, bool ACorrection);
    static void WriteOrderLine(TXmlWriter& AWriter, const TInvoiceLine& ALine, bool ACorrection);
    static void WritePayment(TXmlWriter& AWriter, const TInvoice& AInvoice);
    static void WriteTransactionTerms(TXmlWriter& AWriter, const TInvoice& AInvoice);
};
