#pragma once
// The buyer ("Podmiot2") and third parties ("Podmiot3") of an FA(3) e-invoice as a ready text fragment:
// written from level 0, children indented by two spaces per level, lines ended by CR LF, no final line
// break. The e-invoice writer appends it to its document; the contractor window shows it as a preview.

#include "invoices/model/uInvoiceParty.h"
#include "platform/rtl/Format.h"

#include <QString>

// The text with the five characters XML reserves replaced by their entities ("&" first); nothing else
// is changed.
QString XmlEscape(const QString& AText);

// The one invariant number format of the e-invoice: "." decimals, no grouping, whatever the user's settings.
const TFormatSettings& XmlNumberFormat();
// A number with a FormatFloat pattern in that format; a negative number that rounds to zero is "0".
QString XmlNumber(const QString& APattern, double AValue);

// A percentage share rounded to six decimals, "." as separator, no grouping, trailing zeros dropped.
QString XmlShare(double AValue);

// The fragment of the parties as TInvoiceParties::Normalized gives them: "Podmiot2" of the buyer, then
// one "Podmiot3" per third party in list order.
QString PartiesXml(const TInvoiceParties& AParties);
// The fragment an invoice for the contractor would carry (linked contractors as the record describes them).
QString ContractorPartiesXml(const TContractor& AContractor);

void AppendBuyer(QString& ABuilder, const TInvoiceParties& AParties);
void AppendThirdParty(QString& ABuilder, const TInvoiceParty& AParty);
void AppendIdentification(QString& ABuilder, int ALevel, const TInvoiceParty& AParty);
void AppendAddress(QString& ABuilder, int ALevel, const QString& AName, const TContractorAddress& AAddress);
void AppendContacts(QString& ABuilder, int ALevel, const TPartyContacts& AContacts);
void AppendXmlElement(QString& ABuilder, int ALevel, const QString& AName, const QString& AValue);
void AppendXmlLine(QString& ABuilder, int ALevel, const QString& AText);
