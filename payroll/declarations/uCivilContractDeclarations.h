#pragma once
// The payer's annual declarations of the tax withheld — PIT-4R (13) for advances, PIT-8AR (14) for the
// flat-rate tax — and each payee's PIT-11 (29): the records summed from civil-contract bills (the payroll side
// is merged in by the payer's year) and the XML documents. Pure: no SQL.

#include "payroll/declarations/uContractXml.h"
#include "payroll/model/uCivilContract.h"

#include <QList>
#include <QString>
#include <array>

struct TContractYearTax {
    int Year = 0;
    std::array<Currency, 12> Advances{};
    std::array<Currency, 12> LumpSum{};
    std::array<Currency, 12> EmploymentAdvances{};
    std::array<int, 12> EmploymentTaxpayers{};

    Currency AdvanceTotal() const;
    Currency LumpSumTotal() const;
    Currency EmploymentAdvanceTotal() const;
    bool HasEmployment() const;
    // Contract and employment advances of the month (1-12).
    Currency MonthAdvance(int AMonth) const;
};

// The approved bills paid in the year, by month of payment.
TContractYearTax ContractYearTax(const TContractBills& ABills, int AYear);
// Twelve "P_n" … "P_n+11", whole złoty or with two decimals; zero months too.
void WriteMonthPositions(TContractXml& AWriter, int AFirst, const std::array<Currency, 12>& AAmounts, bool AWholeZloty);

struct TPit11Row {
    Currency Revenue;
    Currency Costs;
    Currency Income; // never below 0, recomputed from the totals
    Currency Advance;
    Currency CopyrightRevenue;
    Currency CopyrightCosts;

    void Add(Currency ARevenue, Currency ACosts, Currency AAdvance);
    void AddCopyright(Currency ARevenue, Currency ACosts);
    void AddRow(const TPit11Row& ARow);
    bool IsEmpty() const;
};

struct TContractPit11 {
    int Year = 0;
    TContractPerson Person;
    TPit11Row Employment, EmploymentYouth, EmploymentSenior;
    int EmploymentCostsCode = 0;
    TPit11Row SpecificWork, Mandate, MandateYouth, MandateSenior;
    TPit11Row Maternity, MaternityYouth, MaternitySenior, OtherSources;
    Currency SocialDeductible;
    Currency SocialYouthSenior;
    Currency SocialExempt;
    Currency ExemptYouth, ExemptOther, ExemptYouthEmployment, ExemptOtherEmployment, ExemptYouthMaternity, ExemptOtherMaternity;
    bool ExemptReturn = false;
    bool ExemptFamily = false;
    bool ExemptSenior = false;
    Currency Health;
    int BillCount = 0;
    int EmploymentItemCount = 0;

    bool HasEmployment() const;
    bool IsEmpty() const;
    Currency TotalAdvance() const;
    Currency ExemptYouthTotal() const;
    Currency ExemptOtherTotal() const;
    // The payee's problems, each "Podatnik <name>: …", and the year's.
    QStringList MissingData() const;
};

// The civil-contract part of a person's PIT-11 from the person's bills.
TContractPit11 ContractPit11(const TContractPerson& APerson, const TContractBills& ABills, int AYear);
// From the day the person turns 60 (a woman, by the PESEL) or 65; false without a birth date.
bool ReachedRetirementAge(const TContractPerson& APerson, TDateTime ADate);

// Whether the PIT-11 schema accepts the tax office (the specialised offices such as 1471 it does not).
bool Pit11AcceptsTaxOffice(const QString& ACode);

class TCivilContractDeclarations {
public:
    static QString Pit4RXml(const TContractPayer& APayer, const TContractYearTax& ATax, bool ACorrection);
    static QString Pit8ARXml(const TContractPayer& APayer, const TContractYearTax& ATax, bool ACorrection);
    static QString Pit11Xml(const TContractPayer& APayer, const TContractPit11& APit, bool ACorrection);

    // The check of a tax file ("PIT-11", "PIT-4R", "PIT-8AR") against the program's built-in official schema
    // before it is saved or sent: the first error in Polish with its position, empty when the file is valid
    // or when the program holds no schema for the form (MissingSchemaNote then says so).
    static QString SchemaErrors(const QString& ADocument, const QString& AXml);
    // "Brak schematu PIT-8AR (14) w programie - plik nie został sprawdzony schematem." for a form whose schema
    // the program does not hold; empty for one it checks.
    static QString MissingSchemaNote(const QString& ADocument);
};

// The forms' namespaces, as their published schemas declare them.
inline constexpr const char* Pit4RNamespace = "http://crd.gov.pl/wzor/2023/11/07/12978/";
inline constexpr const char* Pit8ARNamespace = "http://crd.gov.pl/wzor/2024/10/10/13525/";
inline constexpr const char* Pit11Namespace = "http://crd.gov.pl/wzor/2024/10/15/13535/";
inline constexpr const char* EtdTypes2022Namespace = "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/";
inline constexpr const char* EtdTypes2024Namespace = "http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2024/07/08/eD/DefinicjeTypy/";
