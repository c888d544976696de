#pragma once
// Reading the recognised text of a scanned cost document: text folded for matching, readers of amounts,
// dates, currencies, tax numbers and names, the proposal of the document's header fields from the text,
// and the operations that apply such a proposal to an archive document. Pure functions without state.
// Every keyword and pattern is matched against the folded form (UpperAsciiText), which keeps the length
// of the text, so a position found there also holds in the text as recognised.

#include "archive/store/uDocument.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

// --- text and values -------------------------------------------------------------------------------------

// Upper case character by character (the simple mapping, so the length never changes), Polish letters
// folded to ASCII, the no-break space turned into a space.
QString UpperAsciiText(const QString& S);
// CR LF, CR and LF all end a line; empty lines stay, so line numbers follow the text.
QStringList SplitTextLines(const QString& S);
bool ContainsAnyText(const QString& S, const QStringList& Words);
// A letter O standing among digits, as text recognition misreads a zero, turned into 0.
QString FixOcrZeros(const QString& S);

// A text that is exactly one amount with two decimals ("1 234,56", "1.234,56", "1,234.56"); no sign.
bool ParseAmountText(const QString& S, Currency& Amount);
// The last amount of a line that reads as one.
bool LastAmountInLine(const QString& Line, Currency& Amount);
// A table cell: an amount with an optional currency before or after it ("PLN 1 200,00", "12,50 zł").
bool ParseAmountCell(const QString& S, Currency& Amount);

// One capturing group with every month name, month 1 first.
QString MonthNamesPattern();
// 1-12 for a month name, 0 for anything else.
int MonthNumberOf(const QString& Word);
// The dates of one folded line in reading order, years 2000-2099 only; each is a whole day.
std::vector<TDateTime> DatesInLine(const QString& Line);
// Dates whose day and month stand on one line and the year alone on a later line.
std::vector<TDateTime> DatesAcrossLines(const QStringList& Lines);
bool FirstDateInText(const QString& S, TDateTime& Date);

// The currency named in a folded text; codes win over "ZL" and symbols, in the codes' table order.
bool DetectCurrencyCode(const QString& S, QString& Code);
bool CurrencyInText(const QString& S, QString& Code);
// Every Polish NIP (ten digits) and EU VAT number of the text except the company's own, once each,
// in reading order.
QStringList TaxIdsInText(const QString& S, const QString& OwnNip);
// The text cites an act, a regulation or general terms.
bool IsLegalReference(const QString& S);
// A contractor name cut before its address.
QString CleanContractorName(const QString& Name);

// --- header field proposal -------------------------------------------------------------------------------

enum class TDocumentProposalField { dpfKind, dpfNumber, dpfDate, dpfNip, dpfContractor, dpfAmount, dpfCurrency, dpfKsefNumber };

// A set of proposal fields in one byte, bit n for the field of ordinal n.
class TDocumentProposalFields {
public:
    constexpr TDocumentProposalFields() noexcept = default;
    TDocumentProposalFields(std::initializer_list<TDocumentProposalField> AFields) noexcept;
    static constexpr TDocumentProposalFields FromBits(quint8 ABits) noexcept { TDocumentProposalFields s; s.FBits = ABits; return s; }

    constexpr quint8 Bits() const noexcept { return FBits; }
    constexpr bool IsEmpty() const noexcept { return FBits == 0; }
    bool Contains(TDocumentProposalField AField) const noexcept { return (FBits & Bit(AField)) != 0; }
    void Include(TDocumentProposalField AField) noexcept { FBits = static_cast<quint8>(FBits | Bit(AField)); }
    void Exclude(TDocumentProposalField AField) noexcept { FBits = static_cast<quint8>(FBits & ~Bit(AField)); }

    friend constexpr bool operator==(TDocumentProposalFields A, TDocumentProposalFields B) noexcept = default;

private:
    static quint8 Bit(TDocumentProposalField AField) noexcept { return static_cast<quint8>(1u << static_cast<unsigned>(AField)); }
    quint8 FBits = 0;
};

struct TDocumentProposal {
    TDocumentProposalFields Fields; // a value outside Fields is not used
    TDocumentKind Kind = TDocumentKind::dkUnknown;
    QString Number;          // at most 60 characters
    TDateTime DocumentDate = 0;
    QString ContractorNip;   // ten digits, or an EU prefix and the number
    QString ContractorName;  // at most 200 characters
    Currency GrossAmount;
    QString CurrencyCode;
    QString TemplateNip;     // the supplier template used; empty when none
    QString TemplateName;
    TDocumentProposalFields TemplateFields;
    QString KsefNumber;
    QString KsefText;
};

// The header fields found in the recognised text of all pages; OwnNip is the company's NIP in any format.
// A blank text gives an empty proposal. Never raises on any text.
TDocumentProposal ProposeDocumentFields(const QString& Text, const QString& OwnNip);
// The seller's name from the line of its tax number, or the name line just above it, when no label or
// legal form names the seller; empty when the text holds neither.
QString SellerNameNearNip(const QString& Text, const QString& Nip);

// --- applying a proposal ---------------------------------------------------------------------------------

// Raises EDocumentError for a value outside the enumeration.
QString ProposalFieldCaption(TDocumentProposalField Field);
// The members' captions in the enumeration's order, joined with ", ".
QString ProposalFieldsCaption(TDocumentProposalFields Fields);
void ClearProposal(TDocumentProposal& Proposal);
bool ProposalIsEmpty(const TDocumentProposal& Proposal);
bool HasTemplate(const TDocumentProposal& Proposal);
// The line telling the user which supplier template filled the proposal; empty without one.
QString TemplateCaption(const TDocumentProposal& Proposal);
// Fills only what the document lacks; returns exactly the fields it filled.
TDocumentProposalFields ApplyProposal(const TDocumentProposal& Proposal, TArchiveDocument& Document);
// The proposed fields whose value differs from one the document already holds (names are not compared).
TDocumentProposalFields ProposalConflicts(const TDocumentProposal& Proposal, const TArchiveDocument& Document);
// Overwrites the listed fields with the proposed values (the caller passes confirmed conflicts); a listed
// field that the proposal does not carry is left alone.
void ApplyProposalFields(const TDocumentProposal& Proposal, TArchiveDocument& Document, TDocumentProposalFields Which);
// Upper case, letters and digits only, without a leading "PL": the form in which tax numbers compare.
QString TaxIdKey(const QString& S);
