/*
 * Builds the buyer and third-party sections of an e-invoice by appending finished lines to one
 * string. PartiesXml normalises the parties, then runs AppendBuyer once and AppendThirdParty for
 * each third party; both leave their common block to AppendPartyData, which calls the
 * identification, address and contact writers. Each line passes through AppendXmlLine, so
 * indentation and line ends are decided in one place, and element values are escaped in
 * AppendXmlElement. The order of the calls is the order of the elements, so moving a call changes
 * the structure of the document.
 */
#include "ksef/uKsefContractorXml.h"

#include "platform/xml/Xml.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"

namespace {

// The schema allows three contact entries per party; the rest cannot be sent.
constexpr int KPartyContactsMax = 3;

} // namespace

const TFormatSettings& XmlNumberFormat()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; C++ makes this first initialisation thread-safe.
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.ThousandSeparator = QChar();
        return s;
    }();
    return settings;
}

QString XmlEscape(const QString& AText)
{
    return XmlEscaped(AText, xefQuote | xefApostrophe);
}

QString XmlNumber(const QString& APattern, double AValue)
{
    const QString text = FormatFloat(APattern, AValue, XmlNumberFormat());
    // The finished text is tested because only then is it known what rounding left: -0.0000001
    // under "0.######" loses all its digits but may keep its sign.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString XmlShare(double AValue)
{
    // Rounding is done before formatting so that ties go away from zero by an explicit rule. A
    // share of 33.33333333 becomes "33.333333", and 50 becomes "50".
    return XmlNumber(QStringLiteral("0.######"), RoundTo(AValue, -6, TRoundingMode::HalfAwayFromZero));
}

// AText goes in unescaped because it carries tags; a caller that puts a value into it must escape
// the value first.
void AppendXmlLine(QString& ABuilder, int ALevel, const QString& AText)
{
    // Level 2 gives four spaces. The test also keeps a negative level from becoming a negative
    // repeat count.
    if (ALevel > 0)
        ABuilder += QString(ALevel * 2, u' ');
    ABuilder += AText;
    ABuilder += QLatin1String("\r\n");
}

void AppendXmlElement(QString& ABuilder, int ALevel, const QString& AName, const QString& AValue)
{
    // AName is written as it stands and must be a valid element name. An empty value still gives
    // an element with nothing between its tags, which is why callers test optional fields before
    // calling.
    AppendXmlLine(ABuilder, ALevel, u'<' + AName + u'>' + XmlEscape(AValue) + QLatin1String("</") + AName + u'>');
}

void AppendIdentification(QString& ABuilder, int ALevel, const TInvoiceParty& AParty)
{
    AppendXmlLine(ABuilder, ALevel, QStringLiteral("<DaneIdentyfikacyjne>"));
    const int inner = ALevel + 1;
    // TaxIdType alone decides which identifier is written. There is no default case, so a new type
    // without its own case would leave the section with no identifier at all.
    switch (AParty.TaxIdType) {
    case TTaxIdType::tiNip:
        AppendXmlElement(ABuilder, inner, QStringLiteral("NIP"), AParty.TaxId);
        break;
    case TTaxIdType::tiEuVat:
        // Country prefix and number are separate elements: DE and 123456789 give KodUE "DE", then
        // NrVatUE "123456789".
        AppendXmlElement(ABuilder, inner, QStringLiteral("KodUE"), AParty.TaxIdCountry);
        AppendXmlElement(ABuilder, inner, QStringLiteral("NrVatUE"), AParty.TaxId);
        break;
    case TTaxIdType::tiOther:
        if (!AParty.TaxIdCountry.isEmpty())
            AppendXmlElement(ABuilder, inner, QStringLiteral("KodKraju"), AParty.TaxIdCountry);
        AppendXmlElement(ABuilder, inner, QStringLiteral("NrID"), AParty.TaxId);
        break;
    case TTaxIdType::tiNone:
        // The flag "1" stands in place of an identifier and TaxId is ignored. Buyers with an
        // internal identifier also arrive here, because AppendBuyer changes their type.
        AppendXmlElement(ABuilder, inner, QStringLiteral("BrakID"), QStringLiteral("1"));
        break;
    case TTaxIdType::tiInternal:
        AppendXmlElement(ABuilder, inner, QStringLiteral("IDWew"), AParty.TaxId);
        break;
    }
    if (!AParty.Name.isEmpty())
        AppendXmlElement(ABuilder, inner, QStringLiteral("Nazwa"), AParty.Name);
    AppendXmlLine(ABuilder, ALevel, QStringLiteral("</DaneIdentyfikacyjne>"));
}

void AppendAddress(QString& ABuilder, int ALevel, const QString& AName, const TContractorAddress& AAddress)
{
    // The first line decides whether there is an address: without it the whole element is left
    // out, even when a country, second line or GLN is filled in.
    if (AAddress.Line1.isEmpty())
        return;
    AppendXmlLine(ABuilder, ALevel, u'<' + AName + u'>');
    const int inner = ALevel + 1;
    // The country code is required; an address without one is a Polish address.
    AppendXmlElement(ABuilder, inner, QStringLiteral("KodKraju"),
                     AAddress.CountryCode.isEmpty() ? QStringLiteral("PL") : AAddress.CountryCode);
    AppendXmlElement(ABuilder, inner, QStringLiteral("AdresL1"), AAddress.Line1);
    if (!AAddress.Line2.isEmpty())
        AppendXmlElement(ABuilder, inner, QStringLiteral("AdresL2"), AAddress.Line2);
    if (!AAddress.Gln.isEmpty())
        AppendXmlElement(ABuilder, inner, QStringLiteral("GLN"), AAddress.Gln);
    AppendXmlLine(ABuilder, ALevel, QLatin1String("</") + AName + u'>');
}

void AppendContacts(QString& ABuilder, int ALevel, const TPartyContacts& AContacts)
{
    // Counts the entries written, not the positions in the list, so blank contacts do not use up
    // the limit. Of five contacts with the second blank, the first, third and fourth are sent and
    // the fifth is dropped.
    int written = 0;
    for (const TPartyContact& contact : AContacts) {
        if (IsContactEmpty(contact))
            continue;
        if (written == KPartyContactsMax)
            break;
        AppendXmlLine(ABuilder, ALevel, QStringLiteral("<DaneKontaktowe>"));
        if (!contact.Email.isEmpty())
            AppendXmlElement(ABuilder, ALevel + 1, QStringLiteral("Email"), contact.Email);
        if (!contact.Phone.isEmpty())
            AppendXmlElement(ABuilder, ALevel + 1, QStringLiteral("Telefon"), contact.Phone);
        AppendXmlLine(ABuilder, ALevel, QStringLiteral("</DaneKontaktowe>"));
        ++written;
    }
}

namespace {

// What "Podmiot2" and "Podmiot3" share, in their common order: EORI, identification, addresses, contacts.
void AppendPartyData(QString& ABuilder, const TInvoiceParty& AParty)
{
    if (!AParty.Eori.isEmpty())
        AppendXmlElement(ABuilder, 1, QStringLiteral("NrEORI"), AParty.Eori);
    AppendIdentification(ABuilder, 1, AParty);
    AppendAddress(ABuilder, 1, QStringLiteral("Adres"), AParty.Address);
    // The flag alone does not guarantee the element: AppendAddress still omits it when the
    // correspondence address has no first line.
    if (AParty.HasCorrespondenceAddress)
        AppendAddress(ABuilder, 1, QStringLiteral("AdresKoresp"), AParty.CorrespondenceAddress);
    AppendContacts(ABuilder, 1, AParty.Contacts);
}

} // namespace

void AppendBuyer(QString& ABuilder, const TInvoiceParties& AParties)
{
    // A copy, so that the changed identifier type stays out of the caller's data; the JST and GV
    // flags below are still worked out from the unchanged AParties.
    TInvoiceParty buyer = AParties.Buyer;
    // The buyer's identification has no internal identifier: such a buyer is sent without one.
    if (buyer.TaxIdType == TTaxIdType::tiInternal)
        buyer.TaxIdType = TTaxIdType::tiNone;
    AppendXmlLine(ABuilder, 0, QStringLiteral("<Podmiot2>"));
    AppendPartyData(ABuilder, buyer);
    if (!buyer.CustomerNo.isEmpty())
        AppendXmlElement(ABuilder, 1, QStringLiteral("NrKlienta"), buyer.CustomerNo);
    if (!buyer.BuyerKey.isEmpty())
        AppendXmlElement(ABuilder, 1, QStringLiteral("IDNabywcy"), buyer.BuyerKey);
    AppendXmlElement(ABuilder, 1, QStringLiteral("JST"), QString::number(JstFlag(AParties)));
    AppendXmlElement(ABuilder, 1, QStringLiteral("GV"), QString::number(GvFlag(AParties)));
    AppendXmlLine(ABuilder, 0, QStringLiteral("</Podmiot2>"));
}

void AppendThirdParty(QString& ABuilder, const TInvoiceParty& AParty)
{
    AppendXmlLine(ABuilder, 0, QStringLiteral("<Podmiot3>"));
    // For a third party this key opens the section, while AppendBuyer writes it near the end, so
    // it cannot move into the shared AppendPartyData.
    if (!AParty.BuyerKey.isEmpty())
        AppendXmlElement(ABuilder, 1, QStringLiteral("IDNabywcy"), AParty.BuyerKey);
    AppendPartyData(ABuilder, AParty);
    // A role is sent either as its number or, for rlOther, as a flag with a description. The
    // number comes from PartyRoleToDb, so renumbering the roles there would also change the
    // e-invoices.
    if (AParty.Role != TPartyRole::rlOther) {
        AppendXmlElement(ABuilder, 1, QStringLiteral("Rola"), QString::number(PartyRoleToDb(AParty.Role)));
    } else {
        AppendXmlElement(ABuilder, 1, QStringLiteral("RolaInna"), QStringLiteral("1"));
        AppendXmlElement(ABuilder, 1, QStringLiteral("OpisRoli"), AParty.OtherRoleDescription);
    }
    // HasShare is tested rather than the value, so a share of 0 can be sent.
    if (AParty.HasShare)
        AppendXmlElement(ABuilder, 1, QStringLiteral("Udzial"), XmlShare(AParty.Share));
    if (!AParty.CustomerNo.isEmpty())
        AppendXmlElement(ABuilder, 1, QStringLiteral("NrKlienta"), AParty.CustomerNo);
    AppendXmlLine(ABuilder, 0, QStringLiteral("</Podmiot3>"));
}

QString PartiesXml(const TInvoiceParties& AParties)
{
    const TInvoiceParties parties = AParties.Normalized();
    QString builder;
    builder.reserve(1024);
    AppendBuyer(builder, parties);
    for (const TInvoiceParty& party : parties.ThirdParties)
        AppendThirdParty(builder, party);
    // The last section leaves a CR LF behind; this cuts it off, and line breaks inside the
    // fragment stay.
    qsizetype end = builder.size();
    while (end > 0 && builder.at(end - 1).unicode() <= 32)
        --end;
    builder.truncate(end);
    return builder;
}

QString ContractorPartiesXml(const TContractor& AContractor)
{
    return PartiesXml(InvoicePartiesFromContractor(AContractor));
}
