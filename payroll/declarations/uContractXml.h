#pragma once
// What the payer's annual tax declarations (PIT-4R, PIT-8AR) and the payee's PIT-11 share: an indenting XML
// writer, the payer and its XML block, the collected refusal of missing data, the form-version gate, and the
// text forms of amounts, dates and deadlines.

#include "db/uCompany.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "refdata/schemas/uFormVersions.h"

#include <QString>
#include <QStringList>

class TContractXml {
public:
    // Writes the XML declaration line.
    TContractXml();
    // & < > " escaped (the apostrophe stays); characters XML cannot hold are dropped.
    static QString Escape(const QString& AText);
    // AAttributes ready-made: each as a blank, its name, "=" and the value in double quotes.
    void Open(const QString& AName, const QString& AAttributes = {});
    void Close();
    // An empty value gives an empty start and end tag on one line.
    void Element(const QString& AName, const QString& AValue, const QString& AAttributes = {});
    const QString& Text() const { return FText; }

private:
    QString Indent() const { return QString(int(FStack.size()) * 2, u' '); }

    QString FText;
    QStringList FStack;
};

struct TContractPayer {
    QString Nip;
    bool NaturalPerson = false;
    QString FirstName;
    QString LastName;
    TDateTime BirthDate = 0;
    QString FullName;
    QString TaxOfficeCode;

    // The payer's problems in order; the tax office is the forms' own check.
    QStringList MissingData() const;
};

TContractPayer ContractPayerFromCompany(const TCompany& ACompany, const QString& ATaxOfficeCode);
// ECivilContractError "<title>:" and the problems one per "- " line, when there are any.
void RaiseMissingData(const QStringList& AProblems, const QString& ATitle);
void WritePayerBlock(TContractXml& AWriter, const TContractPayer& APayer, const QString& ARole);

// "Nieznany dokument płatnika: %s." (an argument error) for a code outside the program's table.
TFormVersionCheck CheckPayerFormVersion(const QString& ADocumentCode, int AYear);
// ECivilContractError with the check's message when the year's form cannot be generated.
void EnsurePayerFormVersion(const QString& ADocumentCode, int AYear);

QString XmlAmountText(Currency AAmount);      // 1234.50
QString XmlWholeAmountText(Currency AAmount); // whole złoty, halves away from zero
QString XmlDateText(TDateTime ADate);         // 2025-01-31
QString FirstGivenName(const QString& ANames);

// 31 January of the next year, or the next business day.
TDateTime AnnualDeclarationDeadline(int AYear);
// The last day of February of the next year, or the next business day.
TDateTime Pit11TaxpayerDeadline(int AYear);
