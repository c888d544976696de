/*
 * Turns an invoice into FA(3) XML text and such text back into an invoice. Build writes from top
 * to bottom through a TXmlWriter, and the order of the calls is the order of the elements, which
 * the schema fixes. Reading limits the size, corrects the encoding declaration, parses, and lets
 * TFa3Reader fill a TInvoice from the tree. The reader keeps raw pointers into the document, so
 * the document has to live longer than the reader. Writer and reader mirror each other by element
 * name, so a change to one side usually needs the same change on the other. Schema errors are
 * returned as a list and do not stop the reading.
 */
#include "ksef/uInvoiceXml.h"

#include "db/uProgramTitle.h"
#include "ksef/uKsefContractorXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// For literals with Polish letters: they are stored as UTF-8, and QLatin1String would turn each
// such letter into two wrong characters.
QString S(const char* AUtf8)
{
    return QString::fromUtf8(AUtf8);
}

// One pattern: the part before "%s" and the part after it identify the line when it is read back.
const char* const KGeneratedFooterPattern = "Faktura wystawiona w programie %s (QEV Software)";

// Changes only a to z, whatever the locale: 'p' (0x70) less 0x20 gives 'P' (0x50), so "pln"
// becomes "PLN". Other characters pass unchanged.
QString InvoiceXmlUpperAscii(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// The value must already be in UTC: the Z is added without any conversion. Milliseconds are
// dropped.
QString InvoiceXmlDateTimeUtc(TDateTime AValue)
{
    int y, m, d, h, n, s, ms;
    DecodeDate(AValue, y, m, d);
    DecodeTime(AValue, h, n, s, ms);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, h, n, s);
}

// Writes the net amount of each VAT category and, where the category has tax, the tax amount. On
// an invoice in a foreign currency the tax in PLN follows under the same name with a W at the end,
// for example P_14_1 and then P_14_1W. ReadHead builds the names in the same way.
void InvoiceXmlWriteSummary(TXmlWriter& W, const TInvoice& AInvoice)
{
    // Sorting needs a copy, as the invoice is const.
    TInvoiceSummary summary = AInvoice.Summary;
    SortSummary(summary); // the schema fixes the order of the categories
    const bool foreign = AInvoice.IsForeignCurrency();
    for (const TInvoiceSummaryItem& item : summary) {
        W.Element(VatCategoryNetElement(item.Category), XmlAmount(item.Net));
        if (!VatCategoryHasTax(item.Category))
            continue;
        const QString tax = VatCategoryVatElement(item.Category);
        // In this category the tax is optional: it is written only when it is not zero, and has no
        // PLN amount after it.
        if (item.Category == TVatSummaryCategory::vsc5) {
            if (!item.Vat.IsZero())
                W.Element(tax, XmlAmount(item.Vat));
            continue;
        }
        W.Element(tax, XmlAmount(item.Vat));
        if (foreign)
            W.Element(tax + u'W', XmlAmount(item.VatPln));
    }
}

// Writes one new means of transport. Kind 2 uses the P_22C elements, kind 3 the P_22D ones and any
// other kind the P_22B ones. The reader tells the kind from the presence of P_22C or P_22D, so
// these two are written even with an empty value.
void InvoiceXmlWriteVehicle(TXmlWriter& W, const TInvoiceNewVehicle& V)
{
    W.Open(QStringLiteral("NowySrodekTransportu"));
    W.Element(QStringLiteral("P_22A"), XmlDate(V.ApprovalDate));
    W.Element(QStringLiteral("P_NrWierszaNST"), QString::number(V.LineNo));
    W.Optional(QStringLiteral("P_22BMK"), V.Make);
    W.Optional(QStringLiteral("P_22BMD"), V.Model);
    W.Optional(QStringLiteral("P_22BK"), V.Color);
    W.Optional(QStringLiteral("P_22BNR"), V.RegistrationNo);
    W.Optional(QStringLiteral("P_22BRP"), V.ProductionYear);
    if (V.Kind == 2) {
        W.Element(QStringLiteral("P_22C"), V.MileageOrHours);
        W.Optional(QStringLiteral("P_22C1"), V.HullNo);
    } else if (V.Kind == 3) {
        W.Element(QStringLiteral("P_22D"), V.MileageOrHours);
        W.Optional(QStringLiteral("P_22D1"), V.SerialNo);
    } else {
        W.Element(QStringLiteral("P_22B"), V.MileageOrHours);
        // Four alternative identifiers, of which one is written: the first that is not blank, in
        // this order. With a blank Vin and a BodyNo "X1", P_22B2 is written and the chassis and
        // frame numbers are left out.
        const std::pair<const char*, const QString*> ids[] = {
            {"P_22B1", &V.Vin}, {"P_22B2", &V.BodyNo}, {"P_22B3", &V.ChassisNo}, {"P_22B4", &V.FrameNo}};
        for (const auto& [name, value] : ids)
            if (!value->trimmed().isEmpty()) {
                W.Element(QLatin1String(name), *value);
                break;
            }
        W.Optional(QStringLiteral("P_22BT"), V.VehicleType);
    }
    W.Close(QStringLiteral("NowySrodekTransportu"));
}

// Writes the part of Fa that only corrections have: reason and type, the corrected invoices, the
// parties as they were before, and the amount before the correction. Called right after
// RodzajFaktury, where the schema expects it.
void InvoiceXmlWriteCorrection(TXmlWriter& W, const TInvoice& AInvoice)
{
    W.Optional(QStringLiteral("PrzyczynaKorekty"), AInvoice.CorrectionReason);
    // No type means no element; ReadCorrection turns the missing element back into ctNone.
    if (AInvoice.CorrectionType != TCorrectionType::ctNone)
        W.Element(QStringLiteral("TypKorekty"), QString::number(CorrectionTypeToDb(AInvoice.CorrectionType)));
    for (const TInvoiceCorrectedRef& ref : AInvoice.Corrected) {
        W.Open(QStringLiteral("DaneFaKorygowanej"));
        W.Element(QStringLiteral("DataWystFaKorygowanej"), XmlDate(ref.IssueDate));
        W.Element(QStringLiteral("NrFaKorygowanej"), ref.Number);
        // The schema wants one of two forms: the marker NrKSeF with the KSeF number, or the marker
        // NrKSeFN for an invoice issued outside KSeF.
        if (!ref.KsefNumber.isEmpty()) {
            W.Element(QStringLiteral("NrKSeF"), QStringLiteral("1"));
            W.Element(QStringLiteral("NrKSeFFaKorygowanej"), ref.KsefNumber);
        } else {
            W.Element(QStringLiteral("NrKSeFN"), QStringLiteral("1"));
        }
        W.Close(QStringLiteral("DaneFaKorygowanej"));
    }
    W.Optional(QStringLiteral("OkresFaKorygowanej"), AInvoice.CorrectionPeriod);
    W.Optional(QStringLiteral("NrFaKorygowany"), AInvoice.CorrectedNumber);
    // A negative index means that the invoice has no such party; the seller before the correction
    // is written only when it was changed and therefore stored.
    const int sellerBefore = PartyEntryIndex(AInvoice.Parties, TInvoicePartyKind::ipkSellerBefore);
    if (sellerBefore >= 0)
        TInvoiceXml::WriteSeller(W, AInvoice.Parties[sellerBefore], true);
    // There may be several of these, as the buyer and the third parties can each have earlier
    // data. IDNabywcy ties such an entry to the party it belongs to.
    for (const TInvoicePartyEntry& entry : PartyEntriesOfKind(AInvoice.Parties, TInvoicePartyKind::ipkBuyerBefore)) {
        W.Open(QStringLiteral("Podmiot2K"));
        TInvoiceXml::WriteIdentification(W, entry.Party);
        TInvoiceXml::WriteAddress(W, QStringLiteral("Adres"), entry.Party.Address);
        W.Optional(QStringLiteral("IDNabywcy"), entry.Party.BuyerKey);
        W.Close(QStringLiteral("Podmiot2K"));
    }
    // Only a correction of an advance invoice has the amount before correction, and its rate only
    // in a foreign currency. A rate of 0 means not given.
    if (AInvoice.Kind == TInvoiceKind::ikAdvanceCorrection) {
        W.Element(QStringLiteral("P_15ZK"), XmlAmount(AInvoice.AmountBeforeCorrection));
        if (AInvoice.IsForeignCurrency() && AInvoice.RateBeforeCorrection != 0)
            W.Element(QStringLiteral("KursWalutyZK"), XmlQuantity(AInvoice.RateBeforeCorrection));
    }
}

// Writes the charges, then the deductions, each group followed by its sum, and at the end what
// remains. Charges of 10.00 and 5.00 give two Obciazenia elements and SumaObciazen 15.00.
void InvoiceXmlWriteSettlement(TXmlWriter& W, const TInvoice& AInvoice)
{
    W.Open(QStringLiteral("Rozliczenie"));
    const std::pair<TSettlementEntryKind, std::pair<const char*, const char*>> kinds[] = {
        {TSettlementEntryKind::sekCharge, {"Obciazenia", "SumaObciazen"}},
        {TSettlementEntryKind::sekDeduction, {"Odliczenia", "SumaOdliczen"}}};
    // One pass over the settlements for each kind keeps the groups together, even when the invoice
    // holds the entries mixed.
    for (const auto& [kind, names] : kinds) {
        for (const TInvoiceSettlementItem& item : AInvoice.Settlements) {
            if (item.Kind != kind)
                continue;
            W.Open(QLatin1String(names.first));
            W.Element(QStringLiteral("Kwota"), XmlAmount(item.Amount));
            W.Element(QStringLiteral("Powod"), item.Reason);
            W.Close(QLatin1String(names.first));
        }
        // The sum is computed from the entries and not stored, so the reader does not take it from
        // the file. A zero sum is left out.
        const Currency total = SettlementTotal(AInvoice.Settlements, kind);
        if (!total.IsZero())
            W.Element(QLatin1String(names.second), XmlAmount(total));
    }
    // DoZaplaty and DoRozliczenia exclude each other: an amount to pay wins, and when both are
    // zero neither is written.
    if (!AInvoice.ToPay.IsZero())
        W.Element(QStringLiteral("DoZaplaty"), XmlAmount(AInvoice.ToPay));
    else if (!AInvoice.ToSettle.IsZero())
        W.Element(QStringLiteral("DoRozliczenia"), XmlAmount(AInvoice.ToSettle));
    W.Close(QStringLiteral("Rozliczenie"));
}

// Writes the main element of the invoice. The schema defines it as a sequence, so moving a block
// here makes the file invalid even when the contents stay the same.
void InvoiceXmlWriteFa(TXmlWriter& W, const TInvoice& AInvoice)
{
    const bool correction = IsCorrectionKind(AInvoice.Kind);
    W.Open(QStringLiteral("Fa"));
    W.Element(QStringLiteral("KodWaluty"), InvoiceXmlUpperAscii(AInvoice.CurrencyCode));
    W.Element(QStringLiteral("P_1"), XmlDate(AInvoice.IssueDate));
    W.Optional(QStringLiteral("P_1M"), AInvoice.IssuePlace);
    W.Element(QStringLiteral("P_2"), AInvoice.Number);
    // Of the linked documents only delivery notes belong here; contracts, orders and batches are
    // written by WriteTransactionTerms.
    for (const TInvoiceDocumentRef& doc : AInvoice.Documents)
        if (doc.Kind == TInvoiceDocumentKind::idkDeliveryNote)
            W.Element(QStringLiteral("WZ"), doc.Number);
    // A sale date for the whole invoice and a period exclude each other, and the date wins. A date
    // of 0 means not given; with neither, the element is missing and the lines may carry their own
    // dates in P_6A.
    if (AInvoice.SaleDate != 0) {
        W.Element(QStringLiteral("P_6"), XmlDate(AInvoice.SaleDate));
    } else if (AInvoice.PeriodFrom != 0) {
        W.Open(QStringLiteral("OkresFa"));
        W.Element(QStringLiteral("P_6_Od"), XmlDate(AInvoice.PeriodFrom));
        W.Element(QStringLiteral("P_6_Do"), XmlDate(AInvoice.PeriodTo));
        W.Close(QStringLiteral("OkresFa"));
    }
    InvoiceXmlWriteSummary(W, AInvoice);
    W.Element(QStringLiteral("P_15"), XmlAmount(AInvoice.AmountDue));
    // This rate is for advance invoices and their corrections in a foreign currency. On other
    // invoices the rate stands on each line as KursWaluty.
    if (AInvoice.IsForeignCurrency()
        && (AInvoice.Kind == TInvoiceKind::ikAdvance || AInvoice.Kind == TInvoiceKind::ikAdvanceCorrection)
        && AInvoice.ExchangeRate != 0)
        W.Element(QStringLiteral("KursWalutyZ"), XmlQuantity(AInvoice.ExchangeRate));
    TInvoiceXml::WriteAnnotations(W, AInvoice);
    W.Element(QStringLiteral("RodzajFaktury"), InvoiceKindCode(AInvoice.Kind));
    if (correction)
        InvoiceXmlWriteCorrection(W, AInvoice);
    for (const TInvoiceAdvancePayment& p : AInvoice.AdvancePayments) {
        W.Open(QStringLiteral("ZaliczkaCzesciowa"));
        W.Element(QStringLiteral("P_6Z"), XmlDate(p.PaymentDate));
        W.Element(QStringLiteral("P_15Z"), XmlAmount(p.Amount));
        if (p.ExchangeRate != 0)
            W.Element(QStringLiteral("KursWalutyZW"), XmlQuantity(p.ExchangeRate));
        W.Close(QStringLiteral("ZaliczkaCzesciowa"));
    }
    if (AInvoice.ReceiptInvoice)
        W.Element(QStringLiteral("FP"), QStringLiteral("1"));
    if (AInvoice.RelatedParties)
        W.Element(QStringLiteral("TP"), QStringLiteral("1"));
    // A description with line number 0 concerns the whole invoice, so NrWiersza is left out; the
    // reader gives 0 back for the missing element.
    for (const TInvoiceDescription& d : AInvoice.Descriptions) {
        W.Open(QStringLiteral("DodatkowyOpis"));
        if (d.LineNo > 0)
            W.Element(QStringLiteral("NrWiersza"), QString::number(d.LineNo));
        W.Element(QStringLiteral("Klucz"), d.Key);
        W.Element(QStringLiteral("Wartosc"), d.Value);
        W.Close(QStringLiteral("DodatkowyOpis"));
    }
    for (const TInvoiceAdvanceRef& a : AInvoice.Advances) {
        W.Open(QStringLiteral("FakturaZaliczkowa"));
        // An advance invoice known to KSeF is named by its KSeF number alone; any other gets the
        // marker NrKSeFZN and its own number.
        if (!a.KsefNumber.isEmpty()) {
            W.Element(QStringLiteral("NrKSeFFaZaliczkowej"), a.KsefNumber);
        } else {
            W.Element(QStringLiteral("NrKSeFZN"), QStringLiteral("1"));
            W.Element(QStringLiteral("NrFaZaliczkowej"), a.Number);
        }
        W.Close(QStringLiteral("FakturaZaliczkowa"));
    }
    if (AInvoice.ExciseRefund)
        W.Element(QStringLiteral("ZwrotAkcyzy"), QStringLiteral("1"));
    const bool gross = AInvoice.Calculation == TInvoiceCalculation::icGross;
    // The lines as they were before a correction come first, then those after it. Within each
    // group the order of the invoice is kept.
    for (const bool before : {true, false})
        for (const TInvoiceLine& line : AInvoice.Lines)
            if (line.Before == before)
                TInvoiceXml::WriteLine(W, line, gross, correction);
    if (!AInvoice.Settlements.isEmpty())
        InvoiceXmlWriteSettlement(W, AInvoice);
    TInvoiceXml::WritePayment(W, AInvoice);
    TInvoiceXml::WriteTransactionTerms(W, AInvoice);
    // The order belongs to advance invoices only. Its value is written from OrderValue and not
    // added up from the lines.
    if (IsAdvanceKind(AInvoice.Kind) && !AInvoice.OrderLines.isEmpty()) {
        W.Open(QStringLiteral("Zamowienie"));
        W.Element(QStringLiteral("WartoscZamowienia"), XmlAmount(AInvoice.OrderValue));
        for (const bool before : {true, false})
            for (const TInvoiceLine& line : AInvoice.OrderLines)
                if (line.Before == before)
                    TInvoiceXml::WriteOrderLine(W, line, correction);
        W.Close(QStringLiteral("Zamowienie"));
    }
    W.Close(QStringLiteral("Fa"));
}

// Writes the footer texts, each in an Informacje of its own, and then the registry numbers.
void InvoiceXmlWriteFooter(TXmlWriter& W, const TInvoice& AInvoice)
{
    W.Open(QStringLiteral("Stopka"));
    // The generated line about the program comes last. ReadFooter drops it again, so a file that
    // is read and written once more does not collect several of them.
    for (const QString& text : {AInvoice.Footer, AInvoice.Footer2, GeneratedFooterLine()}) {
        if (text.trimmed().isEmpty())
            continue;
        W.Open(QStringLiteral("Informacje"));
        W.Element(QStringLiteral("StopkaFaktury"), text);
        W.Close(QStringLiteral("Informacje"));
    }
    // An empty Rejestry is avoided: the element is opened when at least one of the four values is
    // there.
    if (!AInvoice.RegistryFullName.isEmpty() || !AInvoice.Krs.isEmpty() || !AInvoice.Regon.isEmpty()
        || !AInvoice.Bdo.isEmpty()) {
        W.Open(QStringLiteral("Rejestry"));
        W.Optional(QStringLiteral("PelnaNazwa"), AInvoice.RegistryFullName);
        W.Optional(QStringLiteral("KRS"), AInvoice.Krs);
        W.Optional(QStringLiteral("REGON"), AInvoice.Regon);
        W.Optional(QStringLiteral("BDO"), AInvoice.Bdo);
        W.Close(QStringLiteral("Rejestry"));
    }
    W.Close(QStringLiteral("Stopka"));
}

} // namespace

// Build declares it as the default namespace on Faktura, so the elements inside need no prefix.
// The reader compares it exactly, and a file of another schema version is therefore not accepted.
QString Fa3Namespace()
{
    return QStringLiteral("http://crd.gov.pl/wzor/2025/06/25/13775/");
}

// --- writer ----------------------------------------------------------------------------------------

void TXmlWriter::Line(const QString& AText)
{
    // Indents by two spaces for each level, so level 2 gives four, and ends the line with CR LF.
    // Nothing is escaped here: the caller passes finished markup.
    if (FLevel > 0)
        FBuilder += QString(FLevel * 2, u' ');
    FBuilder += AText;
    FBuilder += QLatin1String("\r\n");
}

// The tag is written at the present level and only what follows goes deeper. The writer keeps no
// list of open names, so each Open needs a Close with the same name at the right place.
void TXmlWriter::Open(const QString& AName)
{
    Line(u'<' + AName + u'>');
    ++FLevel;
}

// The level drops first, which puts the closing tag under its opening one.
void TXmlWriter::Close(const QString& AName)
{
    --FLevel;
    Line(QLatin1String("</") + AName + u'>');
}

// Writes the element even when the value is empty; this is the method for elements the schema
// requires. The value is escaped, the name is not.
void TXmlWriter::Element(const QString& AName, const QString& AValue)
{
    Line(u'<' + AName + u'>' + XmlEscape(AValue) + QLatin1String("</") + AName + u'>');
}

// Leaves the element out when the value is blank, and otherwise writes the trimmed value. The
// schema does not take most optional elements with an empty content.
void TXmlWriter::Optional(const QString& AName, const QString& AValue)
{
    const QString value = AValue.trimmed();
    if (!value.isEmpty())
        Element(AName, value);
}

// Takes a finished XML fragment of several lines and puts each under the present indentation, on
// top of any the line already has. Blank lines are dropped. Nothing is escaped, so plain text must
// not come this way.
void TXmlWriter::Raw(const QString& AText)
{
    for (const QString& piece : AText.split(QLatin1String("\r\n")))
        if (!piece.trimmed().isEmpty())
            Line(piece);
}

// Amounts are written with two decimals: 12.5 becomes "12.50".
QString XmlAmount(Currency AValue)
{
    return AValue.ToPlainString(2);
}

// Up to eight decimals and none that are not needed: 1.5 stays "1.5" and 2 stays "2".
QString XmlPrice(double AValue)
{
    return XmlNumber(QStringLiteral("0.########"), AValue);
}

// Quantities and exchange rates take up to six decimals.
QString XmlQuantity(double AValue)
{
    return XmlNumber(QStringLiteral("0.######"), AValue);
}

// Only the date part is used; a time of day in the value is ignored.
QString XmlDate(TDateTime AValue)
{
    int y, m, d;
    DecodeDate(AValue, y, m, d);
    return QString::asprintf("%04d-%02d-%02d", y, m, d);
}

// FA(3) writes yes as 1 and no as 2. The reader takes only "1" as yes, so "2" and a missing
// element both read as no.
QString XmlFlag(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("2");
}

// The name put into the generated footer line; the fallback keeps the line complete when the
// program has no title.
QString FooterProgramName()
{
    const QString title = ProgramTitle().trimmed();
    return title.isEmpty() ? QStringLiteral("Solvik") : title;
}

QString GeneratedFooterLine()
{
    return S(KGeneratedFooterPattern).replace(QLatin1String("%s"), FooterProgramName());
}

// Recognises the generated line by the parts of the pattern before and after "%s". The name
// between them is not compared, so lines written under another program title are recognised too.
bool IsGeneratedFooterLine(const QString& AText)
{
    const QString pattern = S(KGeneratedFooterPattern);
    const qsizetype at = pattern.indexOf(QLatin1String("%s"));
    const QString prefix = pattern.left(at), suffix = pattern.mid(at + 2);
    const QString text = AText.trimmed();
    // The length is checked first because prefix and suffix could otherwise share characters in a
    // text shorter than both together.
    return text.size() >= prefix.size() + suffix.size() && text.startsWith(prefix) && text.endsWith(suffix);
}

// Builds the whole file: header, seller, other parties, authorized party, Fa and footer.
// ACreatedUtc has to be in UTC already. No schema check takes place here; SchemaErrors can be run
// on the result.
QString TInvoiceXml::Build(const TInvoice& AInvoice, TDateTime ACreatedUtc, const QString& ASystemInfo)
{
    const TInvoice invoice = AInvoice;
    TXmlWriter W;
    W.Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Open writes a bare name, and this tag has an attribute. So it goes out through Line, and the
    // level is raised here and lowered before the closing tag by hand.
    W.Line(QStringLiteral("<Faktura xmlns=\"%1\">").arg(Fa3Namespace()));
    W.SetLevel(W.Level() + 1);

    W.Open(QStringLiteral("Naglowek"));
    // Also a finished line because of its attributes.
    W.Line(QStringLiteral("<KodFormularza kodSystemowy=\"FA (3)\" wersjaSchemy=\"1-0E\">FA</KodFormularza>"));
    W.Element(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    W.Element(QStringLiteral("DataWytworzeniaFa"), InvoiceXmlDateTimeUtc(ACreatedUtc));
    W.Optional(QStringLiteral("SystemInfo"), ASystemInfo);
    W.Close(QStringLiteral("Naglowek"));

    // Without a seller the element is simply missing; no error is raised here.
    const int seller = PartyEntryIndex(invoice.Parties, TInvoicePartyKind::ipkSeller);
    if (seller >= 0)
        WriteSeller(W, invoice.Parties[seller], false);
    // The remaining parties arrive as finished, already escaped XML, which is why they go through
    // Raw. Their place is between the seller and the authorized party.
    W.Raw(PartiesXml(invoice.GetParties()));

    // The authorized party is written here and not by WriteSeller, as its role and the PU names of
    // its contact elements differ. Its tax number is always a NIP.
    const int authorized = PartyEntryIndex(invoice.Parties, TInvoicePartyKind::ipkAuthorized);
    if (authorized >= 0) {
        const TInvoicePartyEntry& entry = invoice.Parties[authorized];
        const TInvoiceParty& P = entry.Party;
        W.Open(QStringLiteral("PodmiotUpowazniony"));
        W.Optional(QStringLiteral("NrEORI"), P.Eori);
        W.Open(QStringLiteral("DaneIdentyfikacyjne"));
        W.Element(QStringLiteral("NIP"), P.TaxId);
        W.Element(QStringLiteral("Nazwa"), P.Name);
        W.Close(QStringLiteral("DaneIdentyfikacyjne"));
        WriteAddress(W, QStringLiteral("Adres"), P.Address);
        if (P.HasCorrespondenceAddress)
            WriteAddress(W, QStringLiteral("AdresKoresp"), P.CorrespondenceAddress);
        WriteContacts(W, P.Contacts, QStringLiteral("EmailPU"), QStringLiteral("TelefonPU"));
        W.Element(QStringLiteral("RolaPU"), QString::number(entry.AuthorizedRole));
        W.Close(QStringLiteral("PodmiotUpowazniony"));
    }

    InvoiceXmlWriteFa(W, invoice);
    InvoiceXmlWriteFooter(W, invoice);
    W.SetLevel(W.Level() - 1);
    W.Line(QStringLiteral("</Faktura>"));
    return W.Text();
}

// Writes the seller as Podmiot1 or, for a correction, the earlier data as Podmiot1K. The second
// form is shorter: the schema has no EORI number, correspondence address, contacts or taxpayer
// status in it.
void TInvoiceXml::WriteSeller(TXmlWriter& W, const TInvoicePartyEntry& AEntry, bool ABeforeCorrection)
{
    const TInvoiceParty& P = AEntry.Party;
    const QString name = ABeforeCorrection ? QStringLiteral("Podmiot1K") : QStringLiteral("Podmiot1");
    W.Open(name);
    W.Optional(QStringLiteral("PrefiksPodatnika"), AEntry.TaxpayerPrefix);
    if (!ABeforeCorrection)
        W.Optional(QStringLiteral("NrEORI"), P.Eori);
    W.Open(QStringLiteral("DaneIdentyfikacyjne"));
    W.Element(QStringLiteral("NIP"), P.TaxId);
    W.Element(QStringLiteral("Nazwa"), P.Name);
    W.Close(QStringLiteral("DaneIdentyfikacyjne"));
    WriteAddress(W, QStringLiteral("Adres"), P.Address);
    if (!ABeforeCorrection) {
        if (P.HasCorrespondenceAddress)
            WriteAddress(W, QStringLiteral("AdresKoresp"), P.CorrespondenceAddress);
        WriteContacts(W, P.Contacts, QStringLiteral("Email"), QStringLiteral("Telefon"));
        // A status of 0 means none.
        if (AEntry.TaxpayerStatus > 0)
            W.Element(QStringLiteral("StatusInfoPodatnika"), QString::number(AEntry.TaxpayerStatus));
    }
    W.Close(name);
}

// Writes an address under the given element name. Without a first line there is no address, and
// the whole element is left out even when a country or GLN is set. An empty country code is
// written as PL.
void TInvoiceXml::WriteAddress(TXmlWriter& W, const QString& AName, const TContractorAddress& AAddress)
{
    if (AAddress.Line1.trimmed().isEmpty())
        return;
    W.Open(AName);
    W.Element(QStringLiteral("KodKraju"), AAddress.CountryCode.isEmpty() ? QStringLiteral("PL") : AAddress.CountryCode);
    W.Element(QStringLiteral("AdresL1"), AAddress.Line1);
    W.Optional(QStringLiteral("AdresL2"), AAddress.Line2);
    W.Optional(QStringLiteral("GLN"), AAddress.Gln);
    W.Close(AName);
}

// Writes the contacts of a party under element names that depend on the party, such as Email or
// EmailPU.
void TInvoiceXml::WriteContacts(TXmlWriter& W, const TPartyContacts& AContacts, const QString& AEmailName,
                                const QString& APhoneName)
{
    // Counts what has been written, not what has been looked at: with an empty contact followed by
    // four filled ones, the first three filled ones are written. The schema allows three.
    int written = 0;
    for (const TPartyContact& contact : AContacts) {
        if (IsContactEmpty(contact))
            continue;
        if (written == 3)
            break;
        W.Open(QStringLiteral("DaneKontaktowe"));
        W.Optional(AEmailName, contact.Email);
        W.Optional(APhoneName, contact.Phone);
        W.Close(QStringLiteral("DaneKontaktowe"));
        ++written;
    }
}

// Writes the identification of a party by the type of its tax number. The order of the elements
// matters, as the country or EU prefix stands before the number. ReadParty makes the reverse
// choice from the elements it finds.
void TInvoiceXml::WriteIdentification(TXmlWriter& W, const TInvoiceParty& P)
{
    W.Open(QStringLiteral("DaneIdentyfikacyjne"));
    switch (P.TaxIdType) {
    case TTaxIdType::tiNip:
        W.Element(QStringLiteral("NIP"), P.TaxId);
        break;
    case TTaxIdType::tiEuVat:
        W.Element(QStringLiteral("KodUE"), P.TaxIdCountry);
        W.Element(QStringLiteral("NrVatUE"), P.TaxId);
        break;
    case TTaxIdType::tiOther:
        W.Optional(QStringLiteral("KodKraju"), P.TaxIdCountry);
        W.Element(QStringLiteral("NrID"), P.TaxId);
        break;
    // A party with no tax number gets the marker BrakID. An internal number is not written and
    // shares the marker, so such a party reads back as tiNone.
    case TTaxIdType::tiNone:
    case TTaxIdType::tiInternal:
        W.Element(QStringLiteral("BrakID"), QStringLiteral("1"));
        break;
    }
    W.Optional(QStringLiteral("Nazwa"), P.Name);
    W.Close(QStringLiteral("DaneIdentyfikacyjne"));
}

// Writes the required annotations. The three groups inside are never left empty: each has either
// its positive marker with details or the marker ending in N, such as P_19 or P_19N. The reader
// looks only at the positive ones.
void TInvoiceXml::WriteAnnotations(TXmlWriter& W, const TInvoice& I)
{
    W.Open(QStringLiteral("Adnotacje"));
    W.Element(QStringLiteral("P_16"), XmlFlag(I.CashMethod));
    W.Element(QStringLiteral("P_17"), XmlFlag(I.SelfBilling));
    W.Element(QStringLiteral("P_18"), XmlFlag(I.ReverseCharge));
    W.Element(QStringLiteral("P_18A"), XmlFlag(I.SplitPayment));
    W.Open(QStringLiteral("Zwolnienie"));
    // The element name tells the legal basis and its content is the text of the provision.
    if (I.Exemption != TExemptionBasis::ebNone) {
        W.Element(QStringLiteral("P_19"), QStringLiteral("1"));
        W.Element(ExemptionElement(I.Exemption), I.ExemptionText);
    } else {
        W.Element(QStringLiteral("P_19N"), QStringLiteral("1"));
    }
    W.Close(QStringLiteral("Zwolnienie"));
    W.Open(QStringLiteral("NoweSrodkiTransportu"));
    // The flag decides, not the list: vehicles without the flag are not written.
    if (I.NewVehiclesFlag) {
        W.Element(QStringLiteral("P_22"), QStringLiteral("1"));
        W.Element(QStringLiteral("P_42_5"), XmlFlag(I.Art42Section5));
        for (const TInvoiceNewVehicle& v : I.NewVehicles)
            InvoiceXmlWriteVehicle(W, v);
    } else {
        W.Element(QStringLiteral("P_22N"), QStringLiteral("1"));
    }
    W.Close(QStringLiteral("NoweSrodkiTransportu"));
    W.Element(QStringLiteral("P_23"), XmlFlag(I.TriangularProcedure));
    W.Open(QStringLiteral("PMarzy"));
    // The general marker comes first, then one element for the procedure itself.
    if (I.Margin != TMarginProcedure::mpNone) {
        W.Element(QStringLiteral("P_PMarzy"), QStringLiteral("1"));
        W.Element(MarginElement(I.Margin), QStringLiteral("1"));
    } else {
        W.Element(QStringLiteral("P_PMarzyN"), QStringLiteral("1"));
    }
    W.Close(QStringLiteral("PMarzy"));
    W.Close(QStringLiteral("Adnotacje"));
}

// Writes one invoice line. AGross selects the pair P_9B and P_11A (gross price and value) or P_9A
// and P_11 (net); both pairs are never written together. The reader relies on this: a line with
// P_11A and no P_11 makes the invoice a gross one.
void TInvoiceXml::WriteLine(TXmlWriter& W, const TInvoiceLine& L, bool AGross, bool ACorrection)
{
    W.Open(QStringLiteral("FaWiersz"));
    W.Element(QStringLiteral("NrWierszaFa"), QString::number(L.LineNo));
    W.Optional(QStringLiteral("UU_ID"), L.UuId);
    if (L.SaleDate != 0)
        W.Element(QStringLiteral("P_6A"), XmlDate(L.SaleDate));
    W.Optional(QStringLiteral("P_7"), L.Name);
    W.Optional(QStringLiteral("Indeks"), L.Index);
    W.Optional(QStringLiteral("GTIN"), L.Gtin);
    W.Optional(QStringLiteral("PKWiU"), L.Pkwiu);
    W.Optional(QStringLiteral("CN"), L.Cn);
    W.Optional(QStringLiteral("PKOB"), L.Pkob);
    W.Optional(QStringLiteral("P_8A"), L.UnitName);
    // The quantity is written even when it is 0; the discount, rates and amounts further down are
    // left out at 0, and the reader gives 0 back for them.
    W.Element(QStringLiteral("P_8B"), XmlQuantity(L.Quantity));
    if (AGross)
        W.Element(QStringLiteral("P_9B"), XmlPrice(L.GrossPrice));
    else
        W.Element(QStringLiteral("P_9A"), XmlPrice(L.NetPrice));
    if (L.Discount != 0)
        W.Element(QStringLiteral("P_10"), XmlPrice(L.Discount));
    if (AGross)
        W.Element(QStringLiteral("P_11A"), XmlAmount(L.GrossValue));
    else
        W.Element(QStringLiteral("P_11"), XmlAmount(L.NetValue));
    if (!L.VatAmount.IsZero())
        W.Element(QStringLiteral("P_11Vat"), XmlAmount(L.VatAmount));
    W.Optional(QStringLiteral("P_12"), L.VatRate);
    // A rate of the one-stop procedure with at most two decimals. It stands beside the domestic
    // rate in P_12, which is left out when empty.
    if (L.OssRate != 0)
        W.Element(QStringLiteral("P_12_XII"), XmlNumber(QStringLiteral("0.##"), L.OssRate));
    if (L.Annex15)
        W.Element(QStringLiteral("P_12_Zal_15"), QStringLiteral("1"));
    if (!L.ExciseAmount.IsZero())
        W.Element(QStringLiteral("KwotaAkcyzy"), XmlAmount(L.ExciseAmount));
    W.Optional(QStringLiteral("GTU"), L.Gtu);
    W.Optional(QStringLiteral("Procedura"), L.ProcedureCode);
    if (L.ExchangeRate != 0)
        W.Element(QStringLiteral("KursWaluty"), XmlQuantity(L.ExchangeRate));
    // Marks the state before the correction; a line after it has no marker. Outside corrections
    // the marker is not written, whatever the line says.
    if (ACorrection && L.Before)
        W.Element(QStringLiteral("StanPrzed"), QStringLiteral("1"));
    W.Close(QStringLiteral("FaWiersz"));
}

// Writes a line of the order on an advance invoice. The names mostly end in Z, and there is no
// gross price, discount, sale date or exchange rate. The excise comes after the procedure here,
// while WriteLine puts it before GTU. The names must agree with the order column in Fa3LineNames.
void TInvoiceXml::WriteOrderLine(TXmlWriter& W, const TInvoiceLine& L, bool ACorrection)
{
    W.Open(QStringLiteral("ZamowienieWiersz"));
    W.Element(QStringLiteral("NrWierszaZam"), QString::number(L.LineNo));
    W.Optional(QStringLiteral("UU_IDZ"), L.UuId);
    W.Optional(QStringLiteral("P_7Z"), L.Name);
    W.Optional(QStringLiteral("IndeksZ"), L.Index);
    W.Optional(QStringLiteral("GTINZ"), L.Gtin);
    W.Optional(QStringLiteral("PKWiUZ"), L.Pkwiu);
    W.Optional(QStringLiteral("CNZ"), L.Cn);
    W.Optional(QStringLiteral("PKOBZ"), L.Pkob);
    W.Optional(QStringLiteral("P_8AZ"), L.UnitName);
    W.Element(QStringLiteral("P_8BZ"), XmlQuantity(L.Quantity));
    W.Element(QStringLiteral("P_9AZ"), XmlPrice(L.NetPrice));
    W.Element(QStringLiteral("P_11NettoZ"), XmlAmount(L.NetValue));
    if (!L.VatAmount.IsZero())
        W.Element(QStringLiteral("P_11VatZ"), XmlAmount(L.VatAmount));
    W.Optional(QStringLiteral("P_12Z"), L.VatRate);
    if (L.OssRate != 0)
        W.Element(QStringLiteral("P_12Z_XII"), XmlNumber(QStringLiteral("0.##"), L.OssRate));
    if (L.Annex15)
        W.Element(QStringLiteral("P_12Z_Zal_15"), QStringLiteral("1"));
    W.Optional(QStringLiteral("GTUZ"), L.Gtu);
    W.Optional(QStringLiteral("ProceduraZ"), L.ProcedureCode);
    if (!L.ExciseAmount.IsZero())
        W.Element(QStringLiteral("KwotaAkcyzyZ"), XmlAmount(L.ExciseAmount));
    if (ACorrection && L.Before)
        W.Element(QStringLiteral("StanPrzedZ"), QStringLiteral("1"));
    W.Close(QStringLiteral("ZamowienieWiersz"));
}

// Writes how and when the invoice is paid. The block holds, in this order, the payments made, the
// terms, the form of payment, bank accounts, cash discount and payment link.
void TInvoiceXml::WritePayment(TXmlWriter& W, const TInvoice& I)
{
    // With nothing to say about the payment, the element is left out, since an empty one would
    // carry no information.
    if (I.PaymentStatus == TPaymentStatus::psUnpaid && I.PaymentTerms.isEmpty()
        && I.PaymentForm == TPaymentForm::pfNone && I.OtherPaymentDescription.isEmpty() && I.BankAccounts.isEmpty()
        && I.DiscountTerms.isEmpty() && I.PaymentLink.isEmpty() && I.Ipksef.isEmpty())
        return;
    W.Open(QStringLiteral("Platnosc"));
    // A paid invoice has two forms. Without listed payments it gets Zaplacono and one date. With
    // payments it takes the second branch: marker 2 and a ZaplataCzesciowa for each payment.
    const bool paid = I.PaymentStatus == TPaymentStatus::psPaid && I.Payments.isEmpty();
    if (paid) {
        W.Element(QStringLiteral("Zaplacono"), QStringLiteral("1"));
        W.Element(QStringLiteral("DataZaplaty"), XmlDate(I.PaymentDate));
    } else if (I.PaymentStatus != TPaymentStatus::psUnpaid) {
        // 1 means paid in part, 2 means paid in full by several payments. ReadSettlementAndPayment
        // turns these back into the two states.
        W.Element(QStringLiteral("ZnacznikZaplatyCzesciowej"),
                  I.PaymentStatus == TPaymentStatus::psPartiallyPaid ? QStringLiteral("1") : QStringLiteral("2"));
        for (const TInvoicePayment& p : I.Payments) {
            W.Open(QStringLiteral("ZaplataCzesciowa"));
            W.Element(QStringLiteral("KwotaZaplatyCzesciowej"), XmlAmount(p.Amount));
            W.Element(QStringLiteral("DataZaplatyCzesciowej"), XmlDate(p.PaymentDate));
            // A known form is written as its code. A free description is used only when there is
            // no code, together with the marker PlatnoscInna.
            if (p.Form != TPaymentForm::pfNone) {
                W.Element(QStringLiteral("FormaPlatnosci"), QString::number(PaymentFormToDb(p.Form)));
            } else if (!p.OtherDescription.isEmpty()) {
                W.Element(QStringLiteral("PlatnoscInna"), QStringLiteral("1"));
                W.Element(QStringLiteral("OpisPlatnosci"), p.OtherDescription);
            }
            W.Close(QStringLiteral("ZaplataCzesciowa"));
        }
    }
    // A term can be a date, a description such as 14 days from an event, or both; a value of 0
    // leaves the respective part out.
    for (const TInvoicePaymentTerm& t : I.PaymentTerms) {
        W.Open(QStringLiteral("TerminPlatnosci"));
        if (t.DueDate != 0)
            W.Element(QStringLiteral("Termin"), XmlDate(t.DueDate));
        if (t.Quantity != 0) {
            W.Open(QStringLiteral("TerminOpis"));
            W.Element(QStringLiteral("Ilosc"), QString::number(t.Quantity));
            W.Element(QStringLiteral("Jednostka"), t.UnitName);
            W.Element(QStringLiteral("ZdarzeniePoczatkowe"), t.StartEvent);
            W.Close(QStringLiteral("TerminOpis"));
        }
        W.Close(QStringLiteral("TerminPlatnosci"));
    }
    if (I.PaymentForm != TPaymentForm::pfNone) {
        W.Element(QStringLiteral("FormaPlatnosci"), QString::number(PaymentFormToDb(I.PaymentForm)));
    } else if (!I.OtherPaymentDescription.isEmpty()) {
        W.Element(QStringLiteral("PlatnoscInna"), QStringLiteral("1"));
        W.Element(QStringLiteral("OpisPlatnosci"), I.OtherPaymentDescription);
    }
    // The schema puts the seller's own accounts before those of a factor, so the list is passed
    // twice.
    for (const bool factor : {false, true})
        for (const TInvoiceBankAccount& a : I.BankAccounts) {
            if (a.Factor != factor)
                continue;
            const QString name = factor ? QStringLiteral("RachunekBankowyFaktora") : QStringLiteral("RachunekBankowy");
            W.Open(name);
            W.Element(QStringLiteral("NrRB"), a.Number);
            W.Optional(QStringLiteral("SWIFT"), a.Swift);
            if (a.OwnBankType > 0)
                W.Element(QStringLiteral("RachunekWlasnyBanku"), QString::number(a.OwnBankType));
            W.Optional(QStringLiteral("NazwaBanku"), a.BankName);
            W.Optional(QStringLiteral("OpisRachunku"), a.Description);
            W.Close(name);
        }
    // The amount of the discount is text, not a number, since it can be a percentage or a sum.
    if (!I.DiscountTerms.isEmpty()) {
        W.Open(QStringLiteral("Skonto"));
        W.Element(QStringLiteral("WarunkiSkonta"), I.DiscountTerms);
        W.Element(QStringLiteral("WysokoscSkonta"), I.DiscountAmount);
        W.Close(QStringLiteral("Skonto"));
    }
    W.Optional(QStringLiteral("LinkDoPlatnosci"), I.PaymentLink);
    W.Optional(QStringLiteral("IPKSeF"), I.Ipksef);
    W.Close(QStringLiteral("Platnosc"));
}

// Writes contracts, orders, batches and delivery terms, grouped by kind in the order of the
// schema.
void TInvoiceXml::WriteTransactionTerms(TXmlWriter& W, const TInvoice& I)
{
    // Delivery notes are already in Fa as WZ elements. An invoice with no other documents and no
    // terms gets no WarunkiTransakcji at all.
    const bool documents = std::any_of(I.Documents.begin(), I.Documents.end(), [](const TInvoiceDocumentRef& D) {
        return D.Kind != TInvoiceDocumentKind::idkDeliveryNote;
    });
    if (!documents && I.DeliveryTerms.isEmpty() && I.ContractRate == 0 && !I.Intermediary)
        return;
    W.Open(QStringLiteral("WarunkiTransakcji"));
    // For each kind the names of the group, date and number elements. The reader has the same
    // table; both must be changed together.
    const std::pair<TInvoiceDocumentKind, std::array<const char*, 3>> groups[] = {
        {TInvoiceDocumentKind::idkContract, {"Umowy", "DataUmowy", "NrUmowy"}},
        {TInvoiceDocumentKind::idkOrder, {"Zamowienia", "DataZamowienia", "NrZamowienia"}}};
    for (const auto& [kind, names] : groups)
        for (const TInvoiceDocumentRef& d : I.Documents) {
            if (d.Kind != kind)
                continue;
            W.Open(QLatin1String(names[0]));
            if (d.DocumentDate != 0)
                W.Element(QLatin1String(names[1]), XmlDate(d.DocumentDate));
            W.Optional(QLatin1String(names[2]), d.Number);
            W.Close(QLatin1String(names[0]));
        }
    for (const TInvoiceDocumentRef& d : I.Documents)
        if (d.Kind == TInvoiceDocumentKind::idkBatch)
            W.Element(QStringLiteral("NrPartiiTowaru"), d.Number);
    W.Optional(QStringLiteral("WarunkiDostawy"), I.DeliveryTerms);
    // The contract rate and its currency go together, and a rate of 0 leaves out both.
    if (I.ContractRate != 0) {
        W.Element(QStringLiteral("KursUmowny"), XmlQuantity(I.ContractRate));
        W.Element(QStringLiteral("WalutaUmowna"), I.ContractCurrency);
    }
    if (I.Intermediary)
        W.Element(QStringLiteral("PodmiotPosredniczacy"), QStringLiteral("1"));
    W.Close(QStringLiteral("WarunkiTransakcji"));
}

// --- reader ----------------------------------------------------------------------------------------

namespace {

// There is no COM here: the body simply runs on the calling thread.
template <typename F>
auto RunInApartment(F ABody)
{
    return ABody();
}

// False for an empty text. QChar::isDigit would also accept the digits of other scripts, so the
// range is compared directly.
bool Fa3IsDigits(QStringView AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// An optional sign, digits with "." as the optional decimal separator, an optional exponent.
bool Fa3IsNumberText(const QString& AText)
{
    // Checks the whole text by moving p forward step by step. "5.", ".5" and "-1.2e+3" pass; ".",
    // "1,5", "1e" and an empty text do not. This also keeps out words such as "inf" and "nan",
    // which number conversions may accept.
    const QChar* p = AText.constData();
    const QChar* const end = p + AText.size();
    const auto digits = [&p, end] {
        const QChar* const from = p;
        while (p != end && *p >= u'0' && *p <= u'9')
            ++p;
        return p != from;
    };
    if (p != end && (*p == u'+' || *p == u'-'))
        ++p;
    const bool whole = digits();
    if (p != end && *p == u'.') {
        ++p;
        // digits() has to be called first, as it moves p over the decimals. With the operands
        // swapped, "1.5" would leave p at the 5 and be refused.
        if (!digits() && !whole)
            return false;
    } else if (!whole) {
        return false;
    }
    if (p != end && (*p == u'e' || *p == u'E')) {
        ++p;
        if (p != end && (*p == u'+' || *p == u'-'))
            ++p;
        if (!digits())
            return false;
    }
    // Anything left over, such as a unit or a second point, makes the text no number.
    return p == end;
}

// The value of a text Fa3IsNumberText accepted (ASCII only). Both conversions round correctly; the
// standard one makes no locale checks, a dozen times cheaper on an invoice of thousands of lines. What
// it does not take whole (out of range among others) is left to Qt's, as before.
double Fa3NumberValue(const QString& AText, bool& AOk)
{
    std::array<char, 64> chars;
    // std::from_chars does not accept a leading plus, so it is skipped. A minus is left in place.
    qsizetype from = AText.startsWith(u'+') ? 1 : 0;
    const qsizetype size = AText.size() - from;
    if (size > 0 && size <= static_cast<qsizetype>(chars.size())) {
        // The narrowing to char loses nothing, because the text was checked to hold only ASCII.
        for (qsizetype i = 0; i < size; ++i)
            chars[static_cast<size_t>(i)] = static_cast<char>(AText[from + i].unicode());
        double value = 0;
        const char* const end = chars.data() + size;
        const std::from_chars_result r = std::from_chars(chars.data(), end, value);
        // Both conditions are needed: a conversion can succeed on the first part of a text and
        // leave the rest unread.
        if (r.ec == std::errc() && r.ptr == end) {
            AOk = true;
            return value;
        }
    }
    return AText.toDouble(&AOk);
}

// XML turns every line break into LF; the program's texts use CR LF.
QString Fa3CrLf(const QString& AText)
{
    // Everything is first brought to LF and then to CR LF; replacing LF at once would double the
    // CR of an existing CR LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    QString text = AText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

// The longest text the FA(3) schema allows in an element: 3500 for the footer, 512 for the elements of
// type TZnakowy512, 256 (TZnakowy, the longest of the other types) for every other one.
int Fa3MaxTextLength(const QString& AElement)
{
    static const QSet<QString> long512{QStringLiteral("AdresL1"), QStringLiteral("AdresL2"), QStringLiteral("Akapit"),
                                       QStringLiteral("Nazwa"),   QStringLiteral("Opis"),    QStringLiteral("P_7"),
                                       QStringLiteral("P_7Z"),    QStringLiteral("ZNaglowek")};
    if (AElement == QLatin1String("StopkaFaktury"))
        return 3500;
    return long512.contains(AElement) ? 512 : 256;
}

// The trimmed text of an element, refused when longer than the schema allows: a reader of outside files
// takes no 30 MB invoice number.
QString Fa3LimitedText(const TXmlNode& ANode)
{
    const QString text = ANode.Text().trimmed();
    // 256 is the lowest of the limits, so most texts pass without a look at the element name.
    if (text.size() > 256) {
        // The schema counts the text of its token types with runs of white space collapsed.
        const QString name = ANode.Name();
        const int max = Fa3MaxTextLength(name);
        // Collapsing costs a new string and is done only for a text over the limit. A P_7 of 520
        // characters that shrinks to 505 is accepted, and it is returned with its white space as
        // it was.
        const qsizetype length = text.size() > max ? text.simplified().size() : text.size();
        if (length > max)
            throw EInvoiceXml(S("Element %1 ma %2 znaków - schemat FA(3) dopuszcza najwyżej %3.").arg(name).arg(length).arg(max));
    }
    return text;
}

// The text of a number, date or flag as Fa3LimitedText gives it; short ASCII (nearly every such value) is
// seen in a buffer of its own instead of a new string, as an invoice of many lines reads several on each.
// The text is valid while the object lives.
class TFa3ShortText {
public:
    // Copies the text to the buffer while it is ASCII. If the end is not reached within the 64
    // places, or another character turns up, the start is given up and the node is read in the
    // ordinary way, with its length check.
    explicit TFa3ShortText(const TXmlNode& ANode)
    {
        const char* raw = ANode.SingleTextUtf8();
        size_t n = 0;
        if (raw)
            while (n < FBuffer.size() && raw[n] != '\0' && static_cast<unsigned char>(raw[n]) < 0x80) {
                FBuffer[n] = static_cast<char16_t>(raw[n]);
                ++n;
            }
        // The terminating zero inside the buffer's range proves that the whole text was copied.
        // The string then refers to the buffer without owning it.
        if (raw && n < FBuffer.size() && raw[n] == '\0')
            FText = QString::fromRawData(reinterpret_cast<const QChar*>(FBuffer.data()), static_cast<qsizetype>(n)).trimmed();
        else
            FText = Fa3LimitedText(ANode);
    }
    // A copy would hold a string that refers to the buffer of the first object. For the same
    // reason a string taken from Text() must not outlive this one.
    TFa3ShortText(const TFa3ShortText&) = delete;
    TFa3ShortText& operator=(const TFa3ShortText&) = delete;
    const QString& Text() const { return FText; }

private:
    // Left uninitialised: only the copied characters are ever looked at through FText.
    std::array<char16_t, 64> FBuffer;
    QString FText;
};

// A name of the document (UTF-8) against a name asked for; the names asked for are ASCII.
bool Fa3SameName(std::string_view AName, QStringView AWanted)
{
    // Bytes are compared with UTF-16 units. For ASCII both lengths and values agree, and a byte of
    // 0x80 or more in the document equals no ASCII character, so such a name does not match.
    if (AName.size() != static_cast<size_t>(AWanted.size()))
        return false;
    for (size_t i = 0; i < AName.size(); ++i)
        if (static_cast<unsigned char>(AName[i]) != AWanted[static_cast<qsizetype>(i)].unicode())
            return false;
    return true;
}

// The children of an invoice line (FaWiersz) and of an order line (ZamowienieWiersz), which names most of
// them with a "Z" at the end and lacks a few.
enum TFa3LineField {
    // The values serve as indexes into the arrays of names and found nodes, so lfCount has to stay
    // last and no value may be set by hand.
    lfLineNo, lfUuId, lfSaleDate, lfName, lfIndex, lfGtin, lfPkwiu, lfCn, lfPkob, lfUnitName, lfQuantity, lfNetPrice,
    lfGrossPrice, lfDiscount, lfNetValue, lfGrossValue, lfVatAmount, lfVatRate, lfOssRate, lfAnnex15, lfExcise, lfGtu,
    lfProcedure, lfExchangeRate, lfBefore, lfCount
};

// The same table in both directions: Names gives the element name of a field for messages, Fields
// finds the field for a name met in the document.
struct TFa3LineNames {
    std::array<QString, lfCount> Names; // empty: no such child
    // The keys refer to string literals, which last as long as the program, so no text is copied.
    std::unordered_map<std::string_view, TFa3LineField> Fields;
};

const TFa3LineNames& Fa3LineNames(bool AOrder)
{
    // Both tables are built once, on the first call; index 0 is the invoice line and index 1 the
    // order line. The language makes this initialisation safe for several threads.
    static const std::array<TFa3LineNames, 2> names = [] {
        struct TPair {
            TFa3LineField Field;
            const char* Invoice;
            const char* Order;
        };
        // A nullptr stands for a field the order line does not have: its entry in Names stays
        // empty and Fields gets no key for it.
        static const TPair pairs[] = {
            {lfLineNo, "NrWierszaFa", "NrWierszaZam"}, {lfUuId, "UU_ID", "UU_IDZ"}, {lfSaleDate, "P_6A", nullptr},
            {lfName, "P_7", "P_7Z"}, {lfIndex, "Indeks", "IndeksZ"}, {lfGtin, "GTIN", "GTINZ"},
            {lfPkwiu, "PKWiU", "PKWiUZ"}, {lfCn, "CN", "CNZ"}, {lfPkob, "PKOB", "PKOBZ"},
            {lfUnitName, "P_8A", "P_8AZ"}, {lfQuantity, "P_8B", "P_8BZ"}, {lfNetPrice, "P_9A", "P_9AZ"},
            {lfGrossPrice, "P_9B", nullptr}, {lfDiscount, "P_10", nullptr}, {lfNetValue, "P_11", "P_11NettoZ"},
            {lfGrossValue, "P_11A", nullptr}, {lfVatAmount, "P_11Vat", "P_11VatZ"}, {lfVatRate, "P_12", "P_12Z"},
            {lfOssRate, "P_12_XII", "P_12Z_XII"}, {lfAnnex15, "P_12_Zal_15", "P_12Z_Zal_15"},
            {lfExcise, "KwotaAkcyzy", "KwotaAkcyzyZ"}, {lfGtu, "GTU", "GTUZ"}, {lfProcedure, "Procedura", "ProceduraZ"},
            {lfExchangeRate, "KursWaluty", nullptr}, {lfBefore, "StanPrzed", "StanPrzedZ"},
        };
        // Catches a field added to the enumeration without its names. It counts the pairs only, so
        // a field listed twice would not be noticed.
        static_assert(std::size(pairs) == lfCount);
        std::array<TFa3LineNames, 2> r;
        for (const TPair& p : pairs)
            for (int order = 0; order < 2; ++order)
                if (const char* name = order ? p.Order : p.Invoice) {
                    r[order].Names[p.Field] = QString::fromLatin1(name);
                    r[order].Fields.emplace(name, p.Field);
                }
        return r;
    }();
    return names[AOrder ? 1 : 0];
}

// Reads one parsed document into a TInvoice. The methods are const but fill caches, so one reader
// must not be used by several threads at once. The caches hold handles, names and texts that
// belong to the document: use a new reader for each document and keep the document alive
// meanwhile.
class TFa3Reader {
public:
    // Kept as UTF-8, since the parser gives its names in that form and they can be compared
    // without a conversion.
    TFa3Reader() : FNamespace(Fa3Namespace().toUtf8()) {}

    // The first FA(3) child of the name, or along a path of names the first such node in document order.
    TXmlNode SelectNode(const TXmlNode& ANode, const QString& APath) const
    {
        // A missing parent gives a null node, not an error, so optional branches can be asked for
        // without a check at each step.
        if (ANode.IsNull())
            return TXmlNode();
        // A path can branch, so all its nodes are collected and the first taken; a single name
        // stops at the first match.
        if (APath.contains(u'/')) {
            const std::vector<TXmlNode> nodes = SelectNodes(ANode, APath);
            return nodes.empty() ? TXmlNode() : nodes.front();
        }
        for (const auto& [name, child] : ChildrenOf(ANode))
            if (Fa3SameName(name, APath))
                return child;
        return TXmlNode();
    }
    // Every node along the path of FA(3) child names, in document order.
    std::vector<TXmlNode> SelectNodes(const TXmlNode& ANode, const QString& APath) const
    {
        std::vector<TXmlNode> nodes;
        if (ANode.IsNull())
            return nodes;
        // The list starts with the node itself, and each step replaces it by the matching children
        // of all its nodes. For Stopka/Informacje/StopkaFaktury with two Informacje, the list goes
        // from the root to one Stopka, then to two Informacje, then to their texts. An unmatched
        // step leaves it empty.
        nodes.push_back(ANode);
        for (const QStringView step : QStringView(APath).split(u'/')) {
            std::vector<TXmlNode> next;
            for (const TXmlNode& node : nodes)
                for (const auto& [name, child] : ChildrenOf(node))
                    if (Fa3SameName(name, step))
                        next.push_back(child);
            nodes.swap(next);
        }
        return nodes;
    }
    bool NodeExists(const TXmlNode& ANode, const QString& APath) const { return !SelectNode(ANode, APath).IsNull(); }
    // These shortcuts join the search with the conversion below. For a missing element they give
    // an empty text, 0 or false; those that can refuse a value name the path in the message.
    QString NodeText(const TXmlNode& ANode, const QString& APath) const { return Fa3LimitedText(SelectNode(ANode, APath)); }
    bool NodeFlag(const TXmlNode& ANode, const QString& APath) const { return FlagOf(SelectNode(ANode, APath)); }
    int NodeInteger(const TXmlNode& ANode, const QString& APath) const { return IntegerOf(SelectNode(ANode, APath)); }
    double NodeFloat(const TXmlNode& ANode, const QString& APath) const { return FloatOf(SelectNode(ANode, APath), APath); }
    Currency NodeCurrency(const TXmlNode& ANode, const QString& APath) const { return CurrencyOf(SelectNode(ANode, APath), APath); }
    TDateTime NodeDate(const TXmlNode& ANode, const QString& APath) const { return DateOf(SelectNode(ANode, APath), APath); }

    // The values of one found node (a null node reads as missing); AName names it in the messages.
    static bool FlagOf(const TXmlNode& ANode) { return TFa3ShortText(ANode).Text() == QLatin1String("1"); }

    // A text that is no whole number gives 0 and raises nothing, unlike the methods for amounts
    // and dates. Codes and line numbers use 0 for not given.
    static int IntegerOf(const TXmlNode& ANode)
    {
        bool ok = false;
        const int value = TFa3ShortText(ANode).Text().toInt(&ok, 10);
        return ok ? value : 0;
    }

    // A missing or empty element is 0, but a text that is no number raises, so a wrong value does
    // not slip in as zero.
    static double FloatOf(const TXmlNode& ANode, const QString& AName)
    {
        const TFa3ShortText shortText(ANode);
        const QString& text = shortText.Text();
        if (text.isEmpty())
            return 0;
        // The own check comes first and decides the accepted form. A well-formed number can still
        // be out of range: "1e999" passes it, fails in the conversion and raises below.
        bool ok = Fa3IsNumberText(text);
        const double value = ok ? Fa3NumberValue(text, ok) : 0;
        if (!ok || !std::isfinite(value))
            throw EInvoiceXml(S("Nieprawidłowa liczba w elemencie %1: \"%2\".").arg(AName, text));
        return value;
    }

    // Like FloatOf, but for amounts: empty gives zero, anything unreadable or out of range raises
    // with the element name and the text.
    static Currency CurrencyOf(const TXmlNode& ANode, const QString& AName)
    {
        const TFa3ShortText shortText(ANode);
        const QString& text = shortText.Text();
        if (text.isEmpty())
            return Currency();
        try {
            if (Fa3IsNumberText(text)) {
                // A plain decimal goes straight from text to Currency and so avoids the rounding
                // of a double. Only the exponent form, which is rare in invoices, takes the way
                // through a double.
                if (!text.contains(u'e', Qt::CaseInsensitive))
                    return Currency::FromString(text);
                bool ok = false;
                const double value = text.toDouble(&ok);
                if (ok && std::isfinite(value))
                    return Currency::FromDouble(value);
            }
        } catch (const Exception&) {
            // Out of the amount's range: reported below like any other bad amount.
        }
        throw EInvoiceXml(S("Nieprawidłowa kwota w elemencie %1: \"%2\".").arg(AName, text));
    }

    // Gives 0, the program's value for no date, when the element is missing or empty.
    static TDateTime DateOf(const TXmlNode& ANode, const QString& AName)
    {
        const TFa3ShortText shortText(ANode);
        const QString& text = shortText.Text();
        if (text.isEmpty())
            return 0;
        const QStringView view(text);
        // Looks at the digits of the first ten characters and ignores what follows, so a date with
        // a time zone, such as 2026-03-05+01:00, gives 5 March 2026.
        if (text.size() >= 10 && Fa3IsDigits(view.mid(0, 4)) && Fa3IsDigits(view.mid(5, 2)) && Fa3IsDigits(view.mid(8, 2))) {
            const QDate date(view.mid(0, 4).toInt(), view.mid(5, 2).toInt(), view.mid(8, 2).toInt());
            // Digits alone are not enough: 2026-02-30 gets this far and is refused here.
            if (date.isValid())
                return DateTimeFromQDate(date);
        }
        throw EInvoiceXml(S("Nieprawidłowa data w elemencie %1: \"%2\".").arg(AName, text));
    }

    // A missing address gives an empty one, which WriteAddress in turn leaves out.
    TContractorAddress ReadAddress(const TXmlNode& ANode) const
    {
        TContractorAddress a;
        if (ANode.IsNull())
            return a;
        a.CountryCode = NodeText(ANode, QStringLiteral("KodKraju"));
        a.Line1 = NodeText(ANode, QStringLiteral("AdresL1"));
        a.Line2 = NodeText(ANode, QStringLiteral("AdresL2"));
        a.Gln = NodeText(ANode, QStringLiteral("GLN"));
        return a;
    }

    TPartyContacts ReadContacts(const TXmlNode& ANode, const QString& AEmail, const QString& APhone) const
    {
        TPartyContacts contacts;
        for (const TXmlNode& c : SelectNodes(ANode, QStringLiteral("DaneKontaktowe")))
            AddPartyContact(contacts, TPartyContact{NodeText(c, AEmail), NodeText(c, APhone)});
        return contacts;
    }

    // Reads what all parties have in common. Contacts, roles and other details are added by
    // ReadParties, as their element names differ.
    TInvoiceParty ReadParty(const TXmlNode& ANode) const
    {
        TInvoiceParty p;
        const TXmlNode id = SelectNode(ANode, QStringLiteral("DaneIdentyfikacyjne"));
        if (!id.IsNull()) {
            // The type of the tax number follows from the element that is present, tried in this
            // order. A NIP has no country beside it, so PL is set here.
            if (NodeExists(id, QStringLiteral("NIP"))) {
                p.TaxIdType = TTaxIdType::tiNip;
                p.TaxIdCountry = QStringLiteral("PL");
                p.TaxId = NodeText(id, QStringLiteral("NIP"));
            } else if (NodeExists(id, QStringLiteral("NrVatUE"))) {
                p.TaxIdType = TTaxIdType::tiEuVat;
                p.TaxIdCountry = NodeText(id, QStringLiteral("KodUE"));
                p.TaxId = NodeText(id, QStringLiteral("NrVatUE"));
            } else if (NodeExists(id, QStringLiteral("NrID"))) {
                p.TaxIdType = TTaxIdType::tiOther;
                p.TaxIdCountry = NodeText(id, QStringLiteral("KodKraju"));
                p.TaxId = NodeText(id, QStringLiteral("NrID"));
            } else if (NodeExists(id, QStringLiteral("IDWew"))) {
                p.TaxIdType = TTaxIdType::tiInternal;
                p.TaxId = NodeText(id, QStringLiteral("IDWew"));
            } else {
                // The remaining case is the marker BrakID or no number at all.
                p.TaxIdType = TTaxIdType::tiNone;
            }
            p.Name = NodeText(id, QStringLiteral("Nazwa"));
        }
        p.Eori = NodeText(ANode, QStringLiteral("NrEORI"));
        p.Address = ReadAddress(SelectNode(ANode, QStringLiteral("Adres")));
        const TXmlNode koresp = SelectNode(ANode, QStringLiteral("AdresKoresp"));
        // Kept apart from the address, so that an element present but empty is told from a missing
        // one.
        p.HasCorrespondenceAddress = !koresp.IsNull();
        p.CorrespondenceAddress = ReadAddress(koresp);
        p.CustomerNo = NodeText(ANode, QStringLiteral("NrKlienta"));
        p.BuyerKey = NodeText(ANode, QStringLiteral("IDNabywcy"));
        return p;
    }

    // AGrossOnly, when given, tells whether the line has a gross value (P_11A) and no net value (P_11).
    TInvoiceLine ReadLine(const TXmlNode& ANode, bool AOrder, bool* AGrossOnly = nullptr) const
    {
        // A line has some 25 possible children: they are found in one pass over its children, not one
        // search each.
        const TFa3LineNames& names = Fa3LineNames(AOrder);
        // One place per field; a place left null reads as empty text, 0 or false through the
        // functions below.
        std::array<TXmlNode, lfCount> found;
        for (const auto& [name, child] : ChildrenOf(ANode)) {
            const auto at = names.Fields.find(name);
            // The first child of a name is kept, the same choice SelectNode makes. Unknown names
            // are passed over.
            if (at != names.Fields.end() && found[at->second].IsNull())
                found[at->second] = child;
        }
        // Read uses this to tell an invoice calculated from gross values. An order line has no
        // gross value and gives false.
        if (AGrossOnly)
            *AGrossOnly = !AOrder && !found[lfGrossValue].IsNull() && found[lfNetValue].IsNull();
        // Short forms for the conversions; number and amount also pass the element name for their
        // messages. code is meant for values repeated on many lines, text for the others.
        const auto text = [&](TFa3LineField AField) { return Fa3LimitedText(found[AField]); };
        const auto code = [&](TFa3LineField AField) { return CodeText(found[AField]); };
        const auto number = [&](TFa3LineField AField) { return FloatOf(found[AField], names.Names[AField]); };
        const auto amount = [&](TFa3LineField AField) { return CurrencyOf(found[AField], names.Names[AField]); };
        TInvoiceLine l;
        l.LineNo = IntegerOf(found[lfLineNo]);
        l.UuId = text(lfUuId);
        // An order line has neither this element nor a name for it, so the field keeps its
        // default; the same goes for the other AOrder checks below.
        if (!AOrder)
            l.SaleDate = DateOf(found[lfSaleDate], names.Names[lfSaleDate]);
        l.Name = text(lfName);
        l.Index = text(lfIndex);
        l.Gtin = text(lfGtin);
        l.Pkwiu = text(lfPkwiu);
        l.Cn = text(lfCn);
        l.Pkob = text(lfPkob);
        l.UnitName = code(lfUnitName);
        l.Quantity = number(lfQuantity);
        l.NetPrice = number(lfNetPrice);
        if (!AOrder) {
            l.GrossPrice = number(lfGrossPrice);
            l.Discount = number(lfDiscount);
        }
        l.NetValue = amount(lfNetValue);
        if (!AOrder)
            l.GrossValue = amount(lfGrossValue);
        l.VatAmount = amount(lfVatAmount);
        l.VatRate = code(lfVatRate);
        l.OssRate = number(lfOssRate);
        l.Annex15 = FlagOf(found[lfAnnex15]);
        l.ExciseAmount = amount(lfExcise);
        l.Gtu = code(lfGtu);
        l.ProcedureCode = code(lfProcedure);
        if (!AOrder)
            l.ExchangeRate = number(lfExchangeRate);
        l.Before = FlagOf(found[lfBefore]);
        return l;
    }

    // "FormaPlatnosci": missing or not a number is no form; a number outside the codes raises.
    TPaymentForm ReadPaymentForm(const TXmlNode& ANode) const
    {
        bool ok = false;
        const int code = NodeText(ANode, QStringLiteral("FormaPlatnosci")).toInt(&ok, 10);
        return ok ? PaymentFormFromDb(code) : TPaymentForm::pfNone;
    }

    TInvoice Read(const TXmlNode& ARoot) const;

private:
    // Codes repeated on many lines (units, rates, GTU, procedures) share one string, found by the text
    // the document holds, which outlives the reader.
    QString CodeText(const TXmlNode& ANode) const
    {
        // The raw bytes serve as the key, so a hit costs no conversion and no new string. The same
        // code with other white space around it gets an entry of its own with an equal value.
        const char* raw = ANode.SingleTextUtf8();
        const std::string_view key = raw ? std::string_view(raw) : std::string_view();
        // Long texts are not codes and are unlikely to come again; they are read without being
        // stored.
        if (!raw || key.size() > 64)
            return Fa3LimitedText(ANode);
        if (const auto at = FCodes.find(key); at != FCodes.end())
            return at->second;
        QString text = Fa3LimitedText(ANode);
        // The limit keeps a file with many different values from filling the memory. Past it,
        // values are still read correctly, only without being shared.
        if (FCodes.size() < 4096)
            FCodes.emplace(key, text);
        return text;
    }

    void ReadParties(const TXmlNode& ARoot, TInvoice& I) const;
    void ReadHead(const TXmlNode& AFa, TInvoice& I) const;
    void ReadAnnotations(const TXmlNode& AFa, TInvoice& I) const;
    void ReadCorrection(const TXmlNode& AFa, TInvoice& I) const;
    void ReadSettlementAndPayment(const TXmlNode& AFa, TInvoice& I) const;
    void ReadFooter(const TXmlNode& ARoot, TInvoice& I) const;

    // The names point into the document, which outlives the reader.
    using TFa3Children = std::vector<std::pair<std::string_view, TXmlNode>>;
    // The element children in the FA(3) namespace with their names. A node is asked for many children
    // one by one, mostly a few nodes in turn, so the lists of the last few are kept.
    const TFa3Children& ChildrenOf(const TXmlNode& ANode) const
    {
        // The handle identifies the node. On a hit the stored list is given back and the tree is
        // not walked again.
        for (const auto& [handle, children] : FRecent)
            if (handle == ANode.Handle())
                return children;
        // The four places are reused in turn: the fifth different node overwrites the first. The
        // returned reference is therefore good only until the next call with a node not in the
        // list; loops over it must not call this method.
        auto& [handle, children] = FRecent[FNextRecent];
        FNextRecent = (FNextRecent + 1) % FRecent.size();
        handle = ANode.Handle();
        // Clearing keeps the memory of the vector, so later lists mostly need no new allocation.
        children.clear();
        for (TXmlNode child = ANode.FirstElementChild(); !child.IsNull(); child = child.NextElementSibling()) {
            // The children of a document mostly share one namespace declaration: its text is compared once.
            const char* uri = child.NamespaceUriUtf8();
            // Equal pointers mean the same text. Another pointer is compared by content, as the
            // same namespace may be declared more than once; a match becomes the pointer to expect
            // next.
            if (uri != FNamespaceSeen) {
                if (std::strcmp(uri, FNamespace.constData()) != 0)
                    continue;
                FNamespaceSeen = uri;
            }
            children.emplace_back(child.NameUtf8(), child);
        }
        return children;
    }

    QByteArray FNamespace;
    // Points into the document, like the names in the lists and the keys of FCodes.
    mutable const char* FNamespaceSeen = nullptr;
    // Four lists are enough for the usual pattern of a root, Fa, one group and one item being
    // asked in turn.
    mutable std::array<std::pair<void*, TFa3Children>, 4> FRecent;
    mutable size_t FNextRecent = 0;
    mutable std::unordered_map<std::string_view, QString> FCodes;
};

void TFa3Reader::ReadParties(const TXmlNode& ARoot, TInvoice& I) const
{
    using K = TInvoicePartyKind;
    // Adds the parties in the order seller, buyer, third parties, authorized. Each missing one is
    // skipped without an error, so the list can even stay empty.
    const QString email = QStringLiteral("Email"), phone = QStringLiteral("Telefon");
    if (const TXmlNode n = SelectNode(ARoot, QStringLiteral("Podmiot1")); !n.IsNull()) {
        TInvoicePartyEntry e = MakePartyEntry(K::ipkSeller, ReadParty(n));
        e.Party.Contacts = ReadContacts(n, email, phone);
        e.TaxpayerPrefix = NodeText(n, QStringLiteral("PrefiksPodatnika"));
        e.TaxpayerStatus = NodeInteger(n, QStringLiteral("StatusInfoPodatnika"));
        I.Parties.append(e);
    }
    if (const TXmlNode n = SelectNode(ARoot, QStringLiteral("Podmiot2")); !n.IsNull()) {
        TInvoicePartyEntry e = MakePartyEntry(K::ipkBuyer, ReadParty(n));
        e.Party.Contacts = ReadContacts(n, email, phone);
        I.Parties.append(e);
    }
    for (const TXmlNode& n : SelectNodes(ARoot, QStringLiteral("Podmiot3"))) {
        TInvoicePartyEntry e = MakePartyEntry(K::ipkThirdParty, ReadParty(n));
        e.Party.Contacts = ReadContacts(n, email, phone);
        if (NodeExists(n, QStringLiteral("Rola"))) {
            const int code = NodeInteger(n, QStringLiteral("Rola"));
            // Set before the search, so a code that no role has ends as rlOther. The loop goes
            // through the roles and compares their codes, as there is no reverse function here.
            e.Party.Role = TPartyRole::rlOther;
            for (int r = 1; r <= static_cast<int>(TPartyRole::rlEmployee); ++r)
                if (PartyRoleToDb(static_cast<TPartyRole>(r)) == code)
                    e.Party.Role = static_cast<TPartyRole>(r);
        } else {
            // Without Rola the party has a role described in words, which is kept next to rlOther.
            e.Party.Role = TPartyRole::rlOther;
            e.Party.OtherRoleDescription = NodeText(n, QStringLiteral("OpisRoli"));
        }
        // Whether a share was given is kept apart from its value, since 0 alone could not tell a
        // zero share from a missing one.
        e.Party.HasShare = NodeExists(n, QStringLiteral("Udzial"));
        e.Party.Share = NodeFloat(n, QStringLiteral("Udzial"));
        I.Parties.append(e);
    }
    if (const TXmlNode n = SelectNode(ARoot, QStringLiteral("PodmiotUpowazniony")); !n.IsNull()) {
        TInvoicePartyEntry e = MakePartyEntry(K::ipkAuthorized, ReadParty(n));
        e.Party.Contacts = ReadContacts(n, QStringLiteral("EmailPU"), QStringLiteral("TelefonPU"));
        e.AuthorizedRole = NodeInteger(n, QStringLiteral("RolaPU"));
        I.Parties.append(e);
    }
}

void TFa3Reader::ReadHead(const TXmlNode& AFa, TInvoice& I) const
{
    // Reads the first part of Fa: kind, currency, dates, delivery notes and the VAT summary with
    // its totals.
    I.Kind = InvoiceKindFromCode(NodeText(AFa, QStringLiteral("RodzajFaktury")));
    I.CurrencyCode = NodeText(AFa, QStringLiteral("KodWaluty"));
    I.IssueDate = NodeDate(AFa, QStringLiteral("P_1"));
    I.IssuePlace = NodeText(AFa, QStringLiteral("P_1M"));
    I.Number = NodeText(AFa, QStringLiteral("P_2"));
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("WZ")))
        I.Documents.append(TInvoiceDocumentRef{TInvoiceDocumentKind::idkDeliveryNote, Fa3LimitedText(n), 0});
    // Sale date and period exclude each other in the file; the one not there reads as 0.
    I.SaleDate = NodeDate(AFa, QStringLiteral("P_6"));
    I.PeriodFrom = NodeDate(AFa, QStringLiteral("OkresFa/P_6_Od"));
    I.PeriodTo = NodeDate(AFa, QStringLiteral("OkresFa/P_6_Do"));
    // Runs over all summary categories, so vsc11 has to remain the last value of the enumeration.
    // The net element decides whether a category is present; its tax elements are not looked for
    // without it.
    for (int c = 0; c <= static_cast<int>(TVatSummaryCategory::vsc11); ++c) {
        const auto category = static_cast<TVatSummaryCategory>(c);
        const QString netName = VatCategoryNetElement(category);
        if (!NodeExists(AFa, netName))
            continue;
        const Currency net = NodeCurrency(AFa, netName);
        Currency vat, pln;
        if (VatCategoryHasTax(category)) {
            const QString taxName = VatCategoryVatElement(category);
            vat = NodeCurrency(AFa, taxName);
            // The name of the PLN amount is formed as in the writer, by adding a W. On an invoice
            // in PLN the element is missing and gives zero.
            pln = NodeCurrency(AFa, taxName + u'W');
        }
        AddToVatSummary(I.Summary, category, net, vat, pln);
    }
    // The totals are added up from the summary, while the amount due is taken from P_15. A net of
    // 100.00 with 23.00 of VAT gives a gross total of 123.00, whatever P_15 says.
    I.TotalNet = SummaryNet(I.Summary);
    I.TotalVat = SummaryVat(I.Summary);
    I.TotalGross = I.TotalNet + I.TotalVat;
    I.TotalVatPln = SummaryVatPln(I.Summary);
    I.AmountDue = NodeCurrency(AFa, QStringLiteral("P_15"));
    I.ExchangeRate = NodeFloat(AFa, QStringLiteral("KursWalutyZ"));
}

void TFa3Reader::ReadAnnotations(const TXmlNode& AFa, TInvoice& I) const
{
    // Without Adnotacje all flags keep their defaults.
    const TXmlNode a = SelectNode(AFa, QStringLiteral("Adnotacje"));
    if (a.IsNull())
        return;
    I.CashMethod = NodeFlag(a, QStringLiteral("P_16"));
    I.SelfBilling = NodeFlag(a, QStringLiteral("P_17"));
    I.ReverseCharge = NodeFlag(a, QStringLiteral("P_18"));
    I.SplitPayment = NodeFlag(a, QStringLiteral("P_18A"));
    // The basis follows from which element is there. If a file had more than one, the last in this
    // list would be taken.
    for (const TExemptionBasis basis : {TExemptionBasis::ebAct, TExemptionBasis::ebDirective, TExemptionBasis::ebOther}) {
        const QString path = QStringLiteral("Zwolnienie/") + ExemptionElement(basis);
        if (NodeExists(a, path)) {
            I.Exemption = basis;
            I.ExemptionText = NodeText(a, path);
        }
    }
    I.NewVehiclesFlag = NodeFlag(a, QStringLiteral("NoweSrodkiTransportu/P_22"));
    I.Art42Section5 = NodeFlag(a, QStringLiteral("NoweSrodkiTransportu/P_42_5"));
    for (const TXmlNode& n : SelectNodes(a, QStringLiteral("NoweSrodkiTransportu/NowySrodekTransportu"))) {
        TInvoiceNewVehicle v;
        v.ApprovalDate = NodeDate(n, QStringLiteral("P_22A"));
        v.LineNo = NodeInteger(n, QStringLiteral("P_NrWierszaNST"));
        v.Make = NodeText(n, QStringLiteral("P_22BMK"));
        v.Model = NodeText(n, QStringLiteral("P_22BMD"));
        v.Color = NodeText(n, QStringLiteral("P_22BK"));
        v.RegistrationNo = NodeText(n, QStringLiteral("P_22BNR"));
        v.ProductionYear = NodeText(n, QStringLiteral("P_22BRP"));
        // Mirrors the writer: P_22C means kind 2, P_22D kind 3, and anything else is taken as kind
        // 1.
        if (NodeExists(n, QStringLiteral("P_22C"))) {
            v.Kind = 2;
            v.MileageOrHours = NodeText(n, QStringLiteral("P_22C"));
            v.HullNo = NodeText(n, QStringLiteral("P_22C1"));
        } else if (NodeExists(n, QStringLiteral("P_22D"))) {
            v.Kind = 3;
            v.MileageOrHours = NodeText(n, QStringLiteral("P_22D"));
            v.SerialNo = NodeText(n, QStringLiteral("P_22D1"));
        } else {
            v.Kind = 1;
            v.MileageOrHours = NodeText(n, QStringLiteral("P_22B"));
            v.Vin = NodeText(n, QStringLiteral("P_22B1"));
            v.BodyNo = NodeText(n, QStringLiteral("P_22B2"));
            v.ChassisNo = NodeText(n, QStringLiteral("P_22B3"));
            v.FrameNo = NodeText(n, QStringLiteral("P_22B4"));
            v.VehicleType = NodeText(n, QStringLiteral("P_22BT"));
        }
        I.NewVehicles.append(v);
    }
    I.TriangularProcedure = NodeFlag(a, QStringLiteral("P_23"));
    // Each procedure has its own element; with none of them the margin stays at its default.
    for (const TMarginProcedure m : {TMarginProcedure::mpTourism, TMarginProcedure::mpUsedGoods, TMarginProcedure::mpArt,
                                     TMarginProcedure::mpAntiques})
        if (NodeExists(a, QStringLiteral("PMarzy/") + MarginElement(m)))
            I.Margin = m;
}

void TFa3Reader::ReadCorrection(const TXmlNode& AFa, TInvoice& I) const
{
    // Despite its name it runs for every invoice: the first half belongs to corrections and finds
    // nothing on others, while advance payments, flags, descriptions and advance references can
    // stand on other kinds too.
    I.CorrectionReason = NodeText(AFa, QStringLiteral("PrzyczynaKorekty"));
    // The check for presence keeps the 0 of a missing element from being passed on as a code.
    I.CorrectionType = NodeExists(AFa, QStringLiteral("TypKorekty"))
                           ? CorrectionTypeFromDb(NodeInteger(AFa, QStringLiteral("TypKorekty")))
                           : TCorrectionType::ctNone;
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("DaneFaKorygowanej"))) {
        TInvoiceCorrectedRef ref;
        ref.IssueDate = NodeDate(n, QStringLiteral("DataWystFaKorygowanej"));
        ref.Number = NodeText(n, QStringLiteral("NrFaKorygowanej"));
        // The markers NrKSeF and NrKSeFN are not read: an empty KSeF number says the same, and the
        // writer derives them from it.
        ref.KsefNumber = NodeText(n, QStringLiteral("NrKSeFFaKorygowanej"));
        I.Corrected.append(ref);
    }
    I.CorrectionPeriod = NodeText(AFa, QStringLiteral("OkresFaKorygowanej"));
    I.CorrectedNumber = NodeText(AFa, QStringLiteral("NrFaKorygowany"));
    // The seller before the correction is stored as a further entry in Parties, next to the
    // present seller, and told apart by its kind.
    if (const TXmlNode n = SelectNode(AFa, QStringLiteral("Podmiot1K")); !n.IsNull()) {
        TInvoicePartyEntry e = MakePartyEntry(TInvoicePartyKind::ipkSellerBefore, ReadParty(n));
        e.TaxpayerPrefix = NodeText(n, QStringLiteral("PrefiksPodatnika"));
        I.Parties.append(e);
    }
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("Podmiot2K")))
        I.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyerBefore, ReadParty(n)));
    I.AmountBeforeCorrection = NodeCurrency(AFa, QStringLiteral("P_15ZK"));
    I.RateBeforeCorrection = NodeFloat(AFa, QStringLiteral("KursWalutyZK"));
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("ZaliczkaCzesciowa"))) {
        TInvoiceAdvancePayment p;
        p.PaymentDate = NodeDate(n, QStringLiteral("P_6Z"));
        p.Amount = NodeCurrency(n, QStringLiteral("P_15Z"));
        p.ExchangeRate = NodeFloat(n, QStringLiteral("KursWalutyZW"));
        I.AdvancePayments.append(p);
    }
    I.ReceiptInvoice = NodeFlag(AFa, QStringLiteral("FP"));
    I.RelatedParties = NodeFlag(AFa, QStringLiteral("TP"));
    // A missing NrWiersza gives 0, which means that the description concerns the whole invoice.
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("DodatkowyOpis")))
        I.Descriptions.append(TInvoiceDescription{NodeInteger(n, QStringLiteral("NrWiersza")),
                                                  NodeText(n, QStringLiteral("Klucz")), NodeText(n, QStringLiteral("Wartosc"))});
    for (const TXmlNode& n : SelectNodes(AFa, QStringLiteral("FakturaZaliczkowa"))) {
        TInvoiceAdvanceRef ref;
        ref.Number = NodeText(n, QStringLiteral("NrFaZaliczkowej"));
        ref.KsefNumber = NodeText(n, QStringLiteral("NrKSeFFaZaliczkowej"));
        I.Advances.append(ref);
    }
    I.ExciseRefund = NodeFlag(AFa, QStringLiteral("ZwrotAkcyzy"));
}

void TFa3Reader::ReadSettlementAndPayment(const TXmlNode& AFa, TInvoice& I) const
{
    // Reads settlement, payment, transaction terms and order. Each block is optional and leaves
    // the defaults when it is missing. The sums of charges and deductions are not taken over, as
    // the writer computes them again.
    if (const TXmlNode r = SelectNode(AFa, QStringLiteral("Rozliczenie")); !r.IsNull()) {
        const std::pair<TSettlementEntryKind, const char*> kinds[] = {{TSettlementEntryKind::sekCharge, "Obciazenia"},
                                                                      {TSettlementEntryKind::sekDeduction, "Odliczenia"}};
        for (const auto& [kind, name] : kinds)
            for (const TXmlNode& n : SelectNodes(r, QLatin1String(name)))
                I.Settlements.append(TInvoiceSettlementItem{kind, NodeCurrency(n, QStringLiteral("Kwota")),
                                                            NodeText(n, QStringLiteral("Powod"))});
        I.ToPay = NodeCurrency(r, QStringLiteral("DoZaplaty"));
        I.ToSettle = NodeCurrency(r, QStringLiteral("DoRozliczenia"));
    }
    if (const TXmlNode p = SelectNode(AFa, QStringLiteral("Platnosc")); !p.IsNull()) {
        // Zaplacono means paid at once on one date. Otherwise the marker decides: 1 is paid in
        // part, any other value is paid in full by several payments. With neither element the
        // status keeps its default.
        if (NodeText(p, QStringLiteral("Zaplacono")) == QLatin1String("1")) {
            I.PaymentStatus = TPaymentStatus::psPaid;
            I.PaymentDate = NodeDate(p, QStringLiteral("DataZaplaty"));
        } else if (NodeExists(p, QStringLiteral("ZnacznikZaplatyCzesciowej"))) {
            I.PaymentStatus = NodeText(p, QStringLiteral("ZnacznikZaplatyCzesciowej")) == QLatin1String("1")
                                  ? TPaymentStatus::psPartiallyPaid
                                  : TPaymentStatus::psPaid;
        }
        // Read whatever the status is, so listed payments are not lost when the marker is missing.
        for (const TXmlNode& n : SelectNodes(p, QStringLiteral("ZaplataCzesciowa"))) {
            TInvoicePayment pay;
            pay.Amount = NodeCurrency(n, QStringLiteral("KwotaZaplatyCzesciowej"));
            pay.PaymentDate = NodeDate(n, QStringLiteral("DataZaplatyCzesciowej"));
            pay.Form = ReadPaymentForm(n);
            pay.OtherDescription = NodeText(n, QStringLiteral("OpisPlatnosci"));
            I.Payments.append(pay);
        }
        for (const TXmlNode& n : SelectNodes(p, QStringLiteral("TerminPlatnosci"))) {
            TInvoicePaymentTerm t;
            t.DueDate = NodeDate(n, QStringLiteral("Termin"));
            t.Quantity = NodeInteger(n, QStringLiteral("TerminOpis/Ilosc"));
            t.UnitName = NodeText(n, QStringLiteral("TerminOpis/Jednostka"));
            t.StartEvent = NodeText(n, QStringLiteral("TerminOpis/ZdarzeniePoczatkowe"));
            I.PaymentTerms.append(t);
        }
        I.PaymentForm = ReadPaymentForm(p);
        I.OtherPaymentDescription = NodeText(p, QStringLiteral("OpisPlatnosci"));
        // Own accounts come first, then those of the factor, and the flag keeps the two apart, as
        // both go into one list.
        for (const bool factor : {false, true})
            for (const TXmlNode& n :
                 SelectNodes(p, factor ? QStringLiteral("RachunekBankowyFaktora") : QStringLiteral("RachunekBankowy"))) {
                TInvoiceBankAccount a;
                a.Factor = factor;
                a.Number = NodeText(n, QStringLiteral("NrRB"));
                a.Swift = NodeText(n, QStringLiteral("SWIFT"));
                a.OwnBankType = NodeInteger(n, QStringLiteral("RachunekWlasnyBanku"));
                a.BankName = NodeText(n, QStringLiteral("NazwaBanku"));
                a.Description = NodeText(n, QStringLiteral("OpisRachunku"));
                I.BankAccounts.append(a);
            }
        I.DiscountTerms = NodeText(p, QStringLiteral("Skonto/WarunkiSkonta"));
        I.DiscountAmount = NodeText(p, QStringLiteral("Skonto/WysokoscSkonta"));
        I.PaymentLink = NodeText(p, QStringLiteral("LinkDoPlatnosci"));
        I.Ipksef = NodeText(p, QStringLiteral("IPKSeF"));
    }
    if (const TXmlNode w = SelectNode(AFa, QStringLiteral("WarunkiTransakcji")); !w.IsNull()) {
        // The same names as in WriteTransactionTerms: group, date, number.
        const std::pair<TInvoiceDocumentKind, std::array<const char*, 3>> groups[] = {
            {TInvoiceDocumentKind::idkContract, {"Umowy", "DataUmowy", "NrUmowy"}},
            {TInvoiceDocumentKind::idkOrder, {"Zamowienia", "DataZamowienia", "NrZamowienia"}}};
        // These are appended after the delivery notes that ReadHead has already put into the same
        // list.
        for (const auto& [kind, names] : groups)
            for (const TXmlNode& n : SelectNodes(w, QLatin1String(names[0])))
                I.Documents.append(TInvoiceDocumentRef{kind, NodeText(n, QLatin1String(names[2])),
                                                       NodeDate(n, QLatin1String(names[1]))});
        for (const TXmlNode& n : SelectNodes(w, QStringLiteral("NrPartiiTowaru")))
            I.Documents.append(TInvoiceDocumentRef{TInvoiceDocumentKind::idkBatch, Fa3LimitedText(n), 0});
        I.DeliveryTerms = NodeText(w, QStringLiteral("WarunkiDostawy"));
        I.ContractRate = NodeFloat(w, QStringLiteral("KursUmowny"));
        I.ContractCurrency = NodeText(w, QStringLiteral("WalutaUmowna"));
        I.Intermediary = NodeFlag(w, QStringLiteral("PodmiotPosredniczacy"));
    }
    // Order lines use the same reading method as invoice lines, with the other set of names.
    if (const TXmlNode z = SelectNode(AFa, QStringLiteral("Zamowienie")); !z.IsNull()) {
        I.OrderValue = NodeCurrency(z, QStringLiteral("WartoscZamowienia"));
        for (const TXmlNode& n : SelectNodes(z, QStringLiteral("ZamowienieWiersz")))
            I.OrderLines.append(ReadLine(n, true));
    }
}

void TFa3Reader::ReadFooter(const TXmlNode& ARoot, TInvoice& I) const
{
    // Collects the footer texts without the generated line and shares them out over two fields.
    QStringList texts;
    for (const TXmlNode& n : SelectNodes(ARoot, QStringLiteral("Stopka/Informacje/StopkaFaktury"))) {
        const QString text = Fa3LimitedText(n);
        // The generated line is added at each writing and must not become part of the invoice's
        // own text.
        if (!text.isEmpty() && !IsGeneratedFooterLine(text))
            texts << Fa3CrLf(text);
    }
    // The first text goes to Footer, all others to Footer2, one per line: A, B and C give Footer
    // "A" and Footer2 "B" CR LF "C". takeFirst needs a list that is not empty, hence the check.
    if (!texts.isEmpty())
        I.Footer = texts.takeFirst();
    I.Footer2 = texts.join(QLatin1String("\r\n"));
    // May be a null node, in which case the four values read as empty.
    const TXmlNode registers = SelectNode(ARoot, QStringLiteral("Stopka/Rejestry"));
    I.RegistryFullName = NodeText(registers, QStringLiteral("PelnaNazwa"));
    I.Krs = NodeText(registers, QStringLiteral("KRS"));
    I.Regon = NodeText(registers, QStringLiteral("REGON"));
    I.Bdo = NodeText(registers, QStringLiteral("BDO"));
}

TInvoice TFa3Reader::Read(const TXmlNode& ARoot) const
{
    // Name and namespace are both checked, so another kind of document or another version of the
    // form is refused before anything is read.
    if (ARoot.IsNull() || ARoot.Name() != QLatin1String("Faktura") || ARoot.NamespaceUri() != Fa3Namespace())
        throw EInvoiceXml(S("Plik nie jest fakturą w formacie FA(3)."));
    const TXmlNode fa = SelectNode(ARoot, QStringLiteral("Fa"));
    if (fa.IsNull())
        throw EInvoiceXml(S("Brak elementu Fa w pliku faktury."));
    TInvoice I;
    // Starting values: what comes from a file counts as issued, and as calculated from net values
    // until a line shows otherwise.
    I.State = TInvoiceState::isIssued;
    I.Calculation = TInvoiceCalculation::icNet;
    ReadParties(ARoot, I);
    ReadHead(fa, I);
    ReadAnnotations(fa, I);
    ReadCorrection(fa, I);
    const std::vector<TXmlNode> lines = SelectNodes(fa, QStringLiteral("FaWiersz"));
    I.Lines.reserve(static_cast<qsizetype>(lines.size()));
    for (const TXmlNode& n : lines) {
        bool grossOnly = false;
        I.Lines.append(ReadLine(n, false, &grossOnly));
        // One line with only a gross value is enough to switch the whole invoice to gross.
        if (grossOnly)
            I.Calculation = TInvoiceCalculation::icGross;
    }
    // Comes after ReadHead, which keeps the delivery notes ahead of the other documents in the
    // list.
    ReadSettlementAndPayment(fa, I);
    ReadFooter(ARoot, I);
    return I;
}

// The text is already decoded: an encoding named in its declaration no longer applies to the UTF-8
// bytes handed to the parser.
QByteArray Fa3Utf8(const QString& AXml)
{
    // A byte order mark at the start is passed over in the search for the declaration.
    const qsizetype start = AXml.startsWith(QChar(0xFEFF)) ? 1 : 0;
    // The end of the declaration, or -1 when there is none or it is not closed. In that case there
    // is no encoding to change and the text is converted as it is.
    const qsizetype end = QStringView(AXml).mid(start, 5) == QLatin1String("<?xml") ? AXml.indexOf(QLatin1String("?>"), start) : -1;
    if (end <= 0)
        return AXml.toUtf8();
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    // Only this first piece is searched, so the word encoding in the body is left alone. A
    // declaration with encoding="windows-1250" now says UTF-8; one that names no encoding stays as
    // it was.
    const QByteArray head = (QStringView(AXml).left(start).toString() + AXml.mid(start, end - start).replace(encoding, QStringLiteral("encoding=\"UTF-8\""))).toUtf8();
    // Only the declaration is rewritten: the body is encoded straight from the text, not from a copy of it.
    const QStringView body = QStringView(AXml).mid(end);
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace gives an upper bound, not the exact size. The array is made that large, filled
    // without a second allocation, and cut to the bytes really written at the end.
    QByteArray r(head.size() + encoder.requiredSpace(body.size()), Qt::Uninitialized);
    // The declaration goes first; the body starts with the "?>" that closes it, so nothing lies
    // between the two.
    std::memcpy(r.data(), head.constData(), static_cast<size_t>(head.size()));
    char* const last = encoder.appendToBuffer(r.data() + head.size(), body);
    r.truncate(last - r.constData());
    return r;
}

// Parses the text into a document for reading. The size is checked before the conversion to UTF-8,
// which would need as much memory again. It counts characters here, while the parser gets the same
// limit for bytes. A parse error becomes an EInvoiceXml with line and column, so callers have one
// exception type to handle.
TXmlDocument LoadXmlDocument(const QString& AXml)
{
    // KSeF itself takes invoices of at most a few MB; a bigger text is no invoice and is not parsed.
    if (AXml.size() > TInvoiceXml::MaxFileBytes)
        throw EInvoiceXml(S("Plik faktury jest za duży: ma więcej niż %1.").arg(OutsideFileSizeText(TInvoiceXml::MaxFileBytes)));
    try {
        // FA(3) has no mixed content: the indentation between elements is not kept.
        return TXmlDocument::ParseForReading(Fa3Utf8(AXml), TInvoiceXml::MaxFileBytes, TXmlDocument::TLayout::Dropped);
    } catch (const EXmlParseError& e) {
        throw EInvoiceXml(S("Nieprawidłowy plik XML (wiersz %1, kolumna %2): %3")
                              .arg(e.Line())
                              .arg(e.Column())
                              .arg(e.Reason().trimmed()));
    }
}

} // namespace

// Reads an invoice from text and raises EInvoiceXml when it is no FA(3) file or holds an
// unreadable value. The schema is not checked.
TInvoice TInvoiceXml::Parse(const QString& AXml)
{
    return RunInApartment([&AXml] {
        // A named variable, so that it outlives the reader created in the next statement, whose
        // caches point into it.
        const TXmlDocument doc = LoadXmlDocument(AXml);
        return TFa3Reader().Read(doc.Root());
    });
}

// Checks the text against the schema without reading an invoice from it. An empty ACacheDir
// selects the default folder.
QStringList TInvoiceXml::SchemaErrors(const QString& AXml, const QString& ACacheDir)
{
    const QString cache = ACacheDir.isEmpty() ? TXmlSchemaValidator::DefaultCacheDir() : ACacheDir;
    return TXmlSchemaValidator::ValidateFile(AXml, QStringLiteral("FA_3.xsd"), nullptr, cache, true).ErrorList();
}

// Reads and validates with a single parse, which matters for large invoices. Violations of the
// schema do not raise: the invoice comes back together with the list, and the caller decides.
TInvoice TInvoiceXml::ParseValidated(const QString& AXml, QStringList& ASchemaErrors, const QString& ACacheDir)
{
    return RunInApartment([&] {
        const TXmlDocument doc = LoadXmlDocument(AXml);
        // Reading comes first. If it raises, no validation takes place and ASchemaErrors keeps
        // what it held before the call.
        TInvoice invoice = TFa3Reader().Read(doc.Root());
        const QString cache = ACacheDir.isEmpty() ? TXmlSchemaValidator::DefaultCacheDir() : ACacheDir;
        ASchemaErrors = TXmlSchemaValidator::ValidateDocument(doc, QStringLiteral("FA_3.xsd"), nullptr, cache, true).ErrorList();
        return invoice;
    });
}
