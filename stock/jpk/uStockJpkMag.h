#pragma once
// The JPK_MAG file of one warehouse and period in its two structures: the records one file is made of, the
// vocabulary of structures, sections and stock-keeping methods, the writer with its text cleaning and
// formats, and the builder that turns stock documents and stocktakings into those records and checks them
// before the file is written. No storage, no rights: the caller reads the data and shows the notes.

#include "db/uCompany.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "stock/uStockDocumentModel.h"
#include "stock/uStockInventory.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

ARDENO_DECLARE_EXCEPTION(EStockJpkMagError, Exception);

enum class TStockJpkMagVersion { jmv1, jmv2 };
enum class TStockJpkMagSection { jmsPZ, jmsPW, jmsWZ, jmsRW, jmsMM, jmsMMWE, jmsMMWY };
enum class TStockJpkMagMethod { jmmQuantityValue, jmmQuantity, jmmValue, jmmCostAtPurchase };
enum class TStockJpkMagCountSource { jcsInventory, jcsProgram };
enum class TStockJpkMagCountState { jcstInFile, jcstNoTimes, jcstOpen, jcstDuplicate, jcstNoLines };
using TStockJpkMagSections = QList<TStockJpkMagSection>;

// The day JPK_MAG (2) replaces JPK_MAG (1).
TDateTime StockJpkMagSwitchDay();

inline const QString StockJpkMagFormCode = QStringLiteral("JPK_MAG");

struct TStockJpkMagSubject {
    QString Nip; // digits only
    QString FullName;
    QString Regon;
    QString TaxOfficeCode;
    QString CountryCode; // empty: Poland
    QString Province;
    QString District;
    QString Commune;
    QString Street;
    QString HouseNumber;
    QString FlatNumber;
    QString City;
    QString PostCode;
    QString PostOffice;

    bool IsPolish() const;
};

// Quantity and Value already signed for the file; Price per unit of UnitName.
struct TStockJpkMagLine {
    QString ProductCode;
    QString ProductName;
    QString UnitName;
    Currency Quantity;
    Currency Price;
    Currency Value;
};
using TStockJpkMagLines = QList<TStockJpkMagLine>;

struct TStockJpkMagDocument {
    TStockJpkMagSection Section = TStockJpkMagSection::jmsPZ;
    int DocumentId = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    QString Number;
    TDateTime Date = 0;
    QString Party;
    QString InvoiceNumber;
    TDateTime InvoiceDate = 0;
    QString KsefNumber;
    QString FromPlace;
    QString ToPlace;
    TStockJpkMagLines Lines;

    Currency Value() const;
    Currency Quantity() const;
    bool IsReceipt() const;
};
using TStockJpkMagDocuments = QList<TStockJpkMagDocument>;

struct TStockJpkMagCountLine {
    int ProductId = 0;
    QString ProductCode;
    QString ProductName;
    QString UnitName;
    Currency Quantity;
    Currency Price;

    Currency Value() const;
};
using TStockJpkMagCountLines = QList<TStockJpkMagCountLine>;

struct TStockJpkMagCount {
    TStockJpkMagCountSource Source = TStockJpkMagCountSource::jcsInventory;
    int Id = 0;
    QString Number;
    TDateTime Date = 0;
    TDateTime CountStart = 0; // 0: not set
    TDateTime CountEnd = 0;
    bool Closed = false;
    QString Description;
    int Version = 0;
    TStockJpkMagCountLines Lines;
    int SkippedLines = 0;
    TStockJpkMagCountState State = TStockJpkMagCountState::jcstInFile;
    QString DuplicateOf;

    bool HasTimes() const;
    Currency Value() const;
    int Key() const;
    QString Caption() const;
    QString StateText() const;

    static TStockJpkMagCount FromInventory(const TStockInventory& AInventory);
};
using TStockJpkMagCounts = QList<TStockJpkMagCount>;

struct TStockJpkMagData {
    TStockJpkMagVersion Version = TStockJpkMagVersion::jmv1;
    TDateTime CreatedAt = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TStockJpkMagSubject Subject;
    QString Warehouse;
    QString WarehouseCode; // empty for the main warehouse
    TStockJpkMagMethod Method = TStockJpkMagMethod::jmmQuantityValue;
    TStockJpkMagDocuments Documents;   // in file order
    TStockJpkMagCounts Inventories;    // written as INW, in file order
};

// An error stops the file; a warning is only shown.
struct TStockJpkMagIssue {
    bool IsError = false;
    QString Text;
};
using TStockJpkMagIssues = QList<TStockJpkMagIssue>;

void AddStockJpkMagError(TStockJpkMagIssues& AIssues, const QString& AText);
void AddStockJpkMagWarning(TStockJpkMagIssues& AIssues, const QString& AText);
int StockJpkMagErrorCount(const TStockJpkMagIssues& AIssues);
bool HasStockJpkMagErrors(const TStockJpkMagIssues& AIssues);
QStringList StockJpkMagIssueKinds(const TStockJpkMagIssues& AIssues); // "Błąd" / "Uwaga"
QStringList StockJpkMagIssueTexts(const TStockJpkMagIssues& AIssues);

// What the invoice modules tell about one invoice.
struct TStockJpkMagInvoice {
    QString Number;
    TDateTime Date = 0;
    QString KsefNumber;
    QString PartyName;
};
// ssSalesInvoice or ssPurchaseInvoice and the invoice's id; false when the invoice is not known.
using TStockJpkMagInvoiceFunc = std::function<bool(TStockSource AKind, int AId, TStockJpkMagInvoice& AInvoice)>;

// Stock counts kept outside the stocktaking sheets.
class IStockJpkMagCounts {
public:
    virtual ~IStockJpkMagCounts() = default;
    // The counts of a warehouse between two days, both inclusive (0: open bound).
    virtual void GetCounts(int AWarehouseId, TDateTime AFrom, TDateTime ATo, TStockJpkMagCounts& ACounts) = 0;
    virtual bool CanEditTimes(const TStockJpkMagCount& ACount) = 0;
    virtual void SaveTimes(const TStockJpkMagCount& ACount, const QString& AUser) = 0;
};
using IStockJpkMagCountsPtr = std::shared_ptr<IStockJpkMagCounts>;

struct TStockJpkMagBuilder {
    // Vocabulary.
    static QString VersionName(TStockJpkMagVersion AVersion);
    static QString VersionCaption(TStockJpkMagVersion AVersion);
    static QString SchemaFileName(TStockJpkMagVersion AVersion);
    static TStockJpkMagSections VersionSections(TStockJpkMagVersion AVersion);
    static QString Namespace(TStockJpkMagVersion AVersion);
    static QString EtdNamespace(TStockJpkMagVersion AVersion);
    static TDateTime LastDay(TStockJpkMagVersion AVersion);
    static QString SectionSymbol(TStockJpkMagSection ASection);
    static QString SectionCaption(TStockJpkMagSection ASection);
    static QString MethodCaption(TStockJpkMagMethod AMethod);
    // EStockJpkMagError outside 1 to 4.
    static TStockJpkMagMethod MethodFromNumber(int ANumber);

    // Control characters to spaces, runs of spaces to one, trimmed, the default when empty, cut to
    // AMaxLength characters (a surrogate pair counts as one and is never split).
    static QString CleanText(const QString& AText, const QString& ADefault = QString(), int AMaxLength = 256);

    // The file's text, CR LF after every line; EStockJpkMagError before anything is written.
    static QString Build(const TStockJpkMagData& AData);
    static QString DefaultFileName(const TStockJpkMagData& AData);

    // Builder: documents of one warehouse (0 = lines without a warehouse) into the file's sections.
    static TStockJpkMagDocuments FromDocuments(const TStockDocuments& ADocuments, int AWarehouseId, TStockJpkMagVersion AVersion,
                                               const TStockJpkMagInvoiceFunc& AInvoices, TStockJpkMagIssues& AIssues);
    static TStockJpkMagCounts PeriodCounts(const TStockInventories& AInventories, const TStockJpkMagCounts& AProgramCounts);
    static TStockJpkMagCounts FileCounts(const TStockJpkMagCounts& ACounts, bool AHasInventorySection, TStockJpkMagIssues& AIssues);
    // Every check runs; never raises.
    static TStockJpkMagIssues Validate(const TStockJpkMagData& AData);
    static TStockJpkMagSubject SubjectFromCompany(const TCompany& ACompany);
    // The first error, empty when the subject is acceptable.
    static QString ValidateSubject(const TStockJpkMagSubject& ASubject, TStockJpkMagVersion AVersion);
    static TStockJpkMagVersion VersionInForce(TDateTime ADay);
};
