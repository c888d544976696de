#pragma once
// The JPK_FA(4) file of issued invoices that a tax office may demand: its records, the writer with its
// control sums, the file name, the value formats, the issue list and the checks of the subject and data.

#include "db/uCompany.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

ARDENO_DECLARE_EXCEPTION(EJpkFaError, Exception);

enum class TJpkFaScope { jfsOutsideKsef = 0, jfsAll = 1 };
QString JpkFaScopeText(TJpkFaScope AScope);

inline const QString JpkFaNamespace = QStringLiteral("http://jpk.mf.gov.pl/wzor/2022/02/17/02171/");
inline const QString JpkFaEtdNamespace =
    QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2018/08/24/eD/DefinicjeTypy/");
inline const QString JpkFaSystemCode = QStringLiteral("JPK_FA (4)");
inline const QString JpkFaFormCode = QStringLiteral("JPK_FA");
inline const QString JpkFaSchemaVersion = QStringLiteral("1-0");
inline const QString JpkFaMainSchemaFile = QStringLiteral("Schemat_JPK_FA(4)_v1-0.xsd");
constexpr int JpkFaFormVariant = 4;
constexpr int JpkFaPurpose = 1;

QStringList JpkFaStructures();
TDateTime JpkFaValidFrom();   // 1 July 2016
TDateTime JpkFaValidTo();     // 1 January 2030

struct TJpkFaSubject {
    QString Nip;
    QString FullName;
    QString TaxOfficeCode;
    QString CountryCode;
    QString Province;
    QString District;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    QString City;
    QString PostCode;

    bool IsDomestic() const;
};

struct TJpkFaLine {
    QString Name;
    QString UnitName;
    double Quantity = 0;
    bool GrossMethod = false;
    Currency Price;
    Currency Discount;
    Currency NetValue;
    Currency GrossValue;
    Currency VatAmount;
    QString Rate;
    double OssRate = 0;
    bool Storno = false;
};
using TJpkFaLines = QList<TJpkFaLine>;

struct TJpkFaAmountEntry {
    bool Present = false;
    Currency Net;
    Currency Vat;
    Currency VatPln;
};

struct TJpkFaInvoice {
    int InvoiceId = 0;
    TInvoiceKind Kind = TInvoiceKind::ikVat;
    bool External = false;
    QString KsefNumber;
    QString KsefText;
    QString CurrencyCode = QStringLiteral("PLN");
    TDateTime IssueDate = 0;
    QString Number;
    QString BuyerName, BuyerAddress, SellerName, SellerAddress, SellerPrefix, SellerTaxId, BuyerPrefix, BuyerTaxId;
    TDateTime SaleDate = 0;
    std::array<TJpkFaAmountEntry, 7> Amounts;   // entry n-1 feeds P_13_n
    Currency AmountDue;
    bool CashMethod = false, SelfBilling = false, ReverseCharge = false, SplitPayment = false;
    TExemptionBasis Exemption = TExemptionBasis::ebNone;
    QString ExemptionText;
    bool Enforcement = false;
    QString EnforcementName, EnforcementAddress;
    bool Representative = false;
    QString RepresentativeName, RepresentativeAddress, RepresentativeTaxId;
    bool NewVehicle = false;
    TDateTime VehicleDate = 0;
    QString VehicleMileage, VehicleHours;
    bool Triangular = false;
    bool MarginTourism = false, MarginGoods = false;
    QString MarginText;
    QString FileKind = QStringLiteral("VAT");
    QString CorrectionReason, CorrectedNumber, CorrectionPeriod;
    QString AdvanceNumbers;
    TJpkFaLines Lines;
    Currency OrderValue;
    TJpkFaLines OrderLines;
    Currency TotalNet, TotalVat, TotalGross;
    Currency NetPln, VatPln, GrossPln;

    bool IsForeignCurrency() const;
    bool HasOrder() const { return !OrderLines.isEmpty(); }
};
using TJpkFaInvoices = QList<TJpkFaInvoice>;

struct TJpkFaIssue {
    bool IsError = false;
    QString Text;
};
using TJpkFaIssues = QList<TJpkFaIssue>;

void AddJpkFaError(TJpkFaIssues& AIssues, const QString& AText);
void AddJpkFaWarning(TJpkFaIssues& AIssues, const QString& AText);
int JpkFaIssueCount(const TJpkFaIssues& AIssues);
int JpkFaErrorCount(const TJpkFaIssues& AIssues);
bool HasJpkFaErrors(const TJpkFaIssues& AIssues);
QStringList JpkFaIssueKinds(const TJpkFaIssues& AIssues);   // "Błąd" / "Uwaga"
QStringList JpkFaIssueTexts(const TJpkFaIssues& AIssues);

struct TJpkFaData {
    TDateTime CreatedAt = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TJpkFaSubject Subject;
    TJpkFaScope Scope = TJpkFaScope::jfsOutsideKsef;
    TJpkFaInvoices Invoices;
};

// The whole file, CR LF line ends; EJpkFaError without an invoice or without any row.
QString BuildJpkFaXml(const TJpkFaData& AData);
QString JpkFaFileName(const TJpkFaData& AData);

int JpkFaInvoiceCount(const TJpkFaInvoices& AInvoices);
int JpkFaLineCount(const TJpkFaInvoices& AInvoices);
Currency JpkFaInvoicesValue(const TJpkFaInvoices& AInvoices);
Currency JpkFaLinesValue(const TJpkFaInvoices& AInvoices);
int JpkFaOrderCount(const TJpkFaInvoices& AInvoices);
Currency JpkFaOrdersValue(const TJpkFaInvoices& AInvoices);
Currency JpkFaGrossPlnTotal(const TJpkFaInvoices& AInvoices);

// Cleans a text for the file: control characters to spaces, runs of spaces to one, trimmed, the default
// when empty, cut to AMaxLength characters (a surrogate pair is never split).
QString JpkFaText(const QString& AText, const QString& ADefault = QString(), int AMaxLength = 256);
QString JpkFaXmlEscape(const QString& AText);
QString JpkFaDate(TDateTime ADate);
QString JpkFaDateTime(TDateTime AValue);
QString JpkFaBool(bool AValue);
QString JpkFaAmount(Currency AValue);
QString JpkFaQuantity(double AValue);

// The filing company and its checks.
TJpkFaSubject JpkFaSubjectFromCompany(const TCompany& ACompany);
QString ValidateJpkFaSubject(const TJpkFaSubject& ASubject);   // the first message, empty when valid
TJpkFaIssues ValidateJpkFaData(const TJpkFaData& AData);       // errors only
