#pragma once
// The summary information of intra-Community transactions of a month and its correction: parts, items,
// issues, correction lines and totals, and every rule that decides what an information holds (normalising,
// validation, items from the VAT register, merging manual items, rounding to whole złoty, comparison with
// the JPK_V7 totals, the correction diff and the text form of stored items). Pure functions of records.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "vat/model/uVatRegister.h"

#include <QString>
#include <cstdint>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EVatUeError, Exception);

enum class TVatUeSection : std::uint8_t { vusSupply, vusAcquisition, vusService, vusCallOff };

struct TVatUeSectionHelper {
    static int Number(TVatUeSection ASection);
    static QString Letter(TVatUeSection ASection);
    static QString Caption(TVatUeSection ASection);
    static QString GroupName(TVatUeSection ASection);
    static QString FieldPrefix(TVatUeSection ASection);
    static bool HasAmount(TVatUeSection ASection);
    static bool HasTriangular(TVatUeSection ASection);
    // Raises EArgumentOutOfRange outside 1..4.
    static TVatUeSection FromNumber(int ANumber);
};

enum class TVatUeKind : std::uint8_t { vukInformation, vukCorrection };

// The form registry host of the tax authority; the kinds add their paths.
inline const QString VatUeNamespaceHost = QStringLiteral("http://crd.gov.pl/");

struct TVatUeKindHelper {
    static int Number(TVatUeKind AKind);
    static QString Code(TVatUeKind AKind);
    static QString SystemCode(TVatUeKind AKind);
    static QString Namespace(TVatUeKind AKind);
    // Raises EArgumentOutOfRange outside 1..2.
    static TVatUeKind FromNumber(int ANumber);
};

struct TVatUeItem {
    qint32 Id = 0;
    TVatUeSection Section = TVatUeSection::vusSupply;
    QString CountryCode;
    QString VatNumber;
    Currency Amount;
    bool Triangular = false;
    QString ReplacedVatNumber;
    bool ReturnMovement = false;
    QString CounterpartyName;
    bool Manual = false;
    qint32 EntryCount = 0;
    QString Notes;

    std::int64_t AmountZl() const;
    TVatUeItem Normalized() const;
    QString Key() const;
    QString CountryAndNumber() const;
};

using TVatUeItems = std::vector<TVatUeItem>;

enum class TVatUeIssueSeverity : std::uint8_t { visError, visWarning };

struct TVatUeIssue {
    TVatUeIssueSeverity Severity = TVatUeIssueSeverity::visError;
    QString Message;
    static TVatUeIssue Make(TVatUeIssueSeverity ASeverity, const QString& AMessage) { return {ASeverity, AMessage}; }
};

using TVatUeIssues = std::vector<TVatUeIssue>;

struct TVatUeCorrectionLine {
    TVatUeSection Section = TVatUeSection::vusSupply;
    bool HasBefore = false;
    TVatUeItem Before;
    bool HasAfter = false;
    TVatUeItem After;
    // "Zmiana", "Usunięcie" or "Dodanie".
    QString Caption() const;
};

using TVatUeCorrectionLines = std::vector<TVatUeCorrectionLine>;

struct TVatUeTotals {
    Currency Supply;
    Currency Acquisition;
    Currency Services;

    Currency Value(TVatUeSection ASection) const;
    void Add(const TVatUeTotals& AOther, int ASign);
    bool IsZero() const { return Supply.IsZero() && Acquisition.IsZero() && Services.IsZero(); }
};

struct TVatUeItemArrayHelper {
    static int Count(const TVatUeItems& AItems) { return static_cast<int>(AItems.size()); }
    static void Add(TVatUeItems& AItems, const TVatUeItem& AItem) { AItems.push_back(AItem); }
    // Raises ERangeError outside the list.
    static void Delete(TVatUeItems& AItems, int AIndex);
    static int IndexOfKey(const TVatUeItems& AItems, const QString& AKey);
    // Each item rounded on its own, then summed; raises EOverflow rather than wrap.
    static std::int64_t SumZl(const TVatUeItems& AItems, TVatUeSection ASection);
    static int CountOf(const TVatUeItems& AItems, TVatUeSection ASection);
    static void Sort(TVatUeItems& AItems);
    static QString ToText(const TVatUeItems& AItems);
    static TVatUeItems FromText(const QString& AText);
};

struct TVatUeIssueArrayHelper {
    static int Count(const TVatUeIssues& AIssues) { return static_cast<int>(AIssues.size()); }
    static void Add(TVatUeIssues& AIssues, const TVatUeIssue& AIssue) { AIssues.push_back(AIssue); }
    static void AddError(TVatUeIssues& AIssues, const QString& AMessage);
    static void AddWarning(TVatUeIssues& AIssues, const QString& AMessage);
    static bool HasErrors(const TVatUeIssues& AIssues);
    // Errors first, then warnings, joined by CR LF.
    static QString Text(const TVatUeIssues& AIssues);
};

struct TVatUeCorrectionLineArrayHelper {
    static int Count(const TVatUeCorrectionLines& ALines) { return static_cast<int>(ALines.size()); }
    static void Add(TVatUeCorrectionLines& ALines, const TVatUeCorrectionLine& ALine) { ALines.push_back(ALine); }
};

QString NormalizeVatUeCountry(const QString& ACode);
QString NormalizeVatUeNumber(const QString& ACountry, const QString& ANumber);
bool IsVatUeCountry(const QString& ACode, TVatUeSection ASection);
bool IsValidVatUeNumber(const QString& ANumber);
// Half a złoty away from zero, exact on the amount's integer.
std::int64_t RoundToZl(Currency AAmount);
QString VatUeItemError(const TVatUeItem& AItem);
TVatUeItems VatUeItemsFromRegister(const TVatRegisterEntries& AEntries, TVatUeIssues& AIssues);
TVatUeItems MergeVatUeItems(const TVatUeItems& ARegisterItems, const TVatUeItems& AManualItems, TVatUeIssues& AIssues);
TVatUeTotals VatUeTotalsOfEntry(const TVatRegisterEntry& AEntry);
TVatUeTotals VatUeTotalsOfEntries(const TVatRegisterEntries& AEntries);
// Read with the streaming XML reader; a text that is not well-formed XML or declares a DOCTYPE raises
// EXmlParseError.
TVatUeTotals VatUeTotalsOfJpk(const QString& AXml);
void CompareVatUeTotals(const TVatUeItems& AItems, const TVatUeTotals& ASource, const QString& ASourceCaption,
                        TVatUeIssues& AIssues);
TDateTime VatUeDeadline(int AYear, int AMonth);

struct TVatUeCorrection {
    static TVatUeCorrectionLines Diff(const TVatUeItems& AFiled, const TVatUeItems& ACurrent);
};
