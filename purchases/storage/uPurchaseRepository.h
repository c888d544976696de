#pragma once
// The store of one company's purchase invoices: the header faktura_zakupu and its six child tables
// (amounts, payments, the FA(3) file, lines, line parts, attachments), their migration modules, the
// queries other modules make, versioned saving, payments, attachments and the original file.
// Every write asks the session user for its right on "PURCHASES".

#include "purchases/model/uPurchaseInvoice.h"
#include "purchases/model/uPurchaseProducts.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TDbQuery;
class TDbRow;

ARDENO_DECLARE_EXCEPTION(EPurchaseConflict, EPurchaseError);

struct TPurchaseListFilter {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString Text;
    int StateCode = 0;
    bool IncludeRejected = false;
};

struct TPurchaseAttachment {
    int Id = 0;
    int PurchaseId = 0;
    QString FileName;
    QString Description;
    int Size = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};

inline constexpr int PurchaseAttachmentMaxBytes = 10485760;
// The stored name of an attached file: the name part of the path, trimmed, at most 260 characters.
QString PurchaseAttachmentName(const QString& AFileName);
// The refusal of a file over PurchaseAttachmentMaxBytes.
QString PurchaseAttachmentTooLargeMessage(const QString& AName, qint64 ASize);

// Called after a purchase was saved, with the saved purchase (its id filled) and whether it had no id
// before. Set and cleared on the main thread.
using TPurchaseSavedHook = std::function<void(const TPurchaseInvoice& AInvoice, bool AIsNew)>;
TPurchaseSavedHook& PurchaseSavedHook();
// Calls the hook when one is set and ignores its exceptions, since the purchase is stored by then.
void NotifyPurchaseSaved(const TPurchaseInvoice& AInvoice, bool AIsNew);

class TPurchaseRepository {
public:
    // Raises EArgumentNilException without a connection, EPurchaseError for another provider or a company
    // id below 1.
    TPurchaseRepository(TDbConnection* AConnection, int ACompanyId);

    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    int CompanyId() const { return FCompanyId; }
    const QStringList& CorrectionNotes() const { return FCorrectionNotes; }
    bool NotifyChanges() const { return FNotifyChanges; }
    void SetNotifyChanges(bool AValue) { FNotifyChanges = AValue; }

    bool SchemaExists();
    // Migrates "Firmy", "Kontrahenci", "Pojazdy", "Zakupy" and "ZakupyVerbil" in that order.
    void CreateSchema();

    // Queries.
    QList<TPurchaseInvoice> List(const TPurchaseListFilter& AFilter);
    bool FindById(int AId, TPurchaseInvoice& AInvoice);
    TPurchaseInvoice Load(int AId);
    // The purchases of AIds in their order, each as Load reads it, with one query per table for each batch.
    QList<TPurchaseInvoice> LoadMany(const QList<int>& AIds);
    QList<TPurchaseInvoice> GetForVatPeriod(int AYear, int AMonth);
    // The VAT months AFirstMonth to ALastMonth of AYear one after another, each as GetForVatPeriod gives it.
    QList<TPurchaseInvoice> GetForVatPeriods(int AYear, int AFirstMonth, int ALastMonth);
    QList<TPurchaseInvoice> GetForOutputTaxPeriod(int AYear, int AMonth);
    QList<TPurchaseInvoice> GetApproved(TDateTime AFrom, TDateTime ATo, bool AWithFile);
    QList<TPurchaseInvoice> GetWithProjects(int AProjectId);
    bool FindDuplicate(const TPurchaseInvoice& AInvoice, TPurchaseInvoice& AExisting);
    bool FindByNumberAndName(const QString& ANumber, const QString& ASupplierName, TPurchaseInvoice& AExisting, int AExceptId);
    bool FindByKsefNumber(const QString& AKsefNumber, TPurchaseInvoice& AInvoice);
    bool FindForLedgerDocument(const QString& ANumber, const QString& AKsefNumber, const QString& ATaxId, TDateTime ADate,
                               TPurchaseInvoice& AInvoice);
    QList<TPurchaseInvoice> GetCorrections(const TPurchaseInvoice& AInvoice);
    QList<int> SupplierVehicleIds(const TPurchaseInvoice& AInvoice);
    QList<TPurchaseProductLink> SupplierProductLinks(const TPurchaseInvoice& AInvoice);
    // Equal for two invoices exactly when SupplierProductLinks reads the same supplier's lines for both.
    static QString SupplierLinksKey(const TPurchaseInvoice& AInvoice);
    int ProductLineCount(int AProductId);
    bool IsInVatRegister(int AInvoiceId);
    TPurchaseVatRules VatRules(const TPurchaseInvoice& AInvoice);

    // Saving.
    void Save(TPurchaseInvoice& AInvoice, const QString& AUser);
    void Delete(int AId);
    void SetContractor(int AInvoiceId, int AContractorId, const QString& AUser);
    void SetRejected(int AInvoiceId, bool ARejected, const QString& AReason, const QString& AUser);
    void SetPreviousProgram(int AInvoiceId, bool AValue, const QString& AUser);
    void SetLineFixedAsset(int AInvoiceId, int APosition, int AFixedAssetId, const QString& AUser);
    void SetLineProducts(int AInvoiceId, const QList<int>& APositions, const QList<int>& AProductIds, const QString& AUser);

    // Payments, attachments and the FA(3) file.
    QList<TPurchasePayment> GetPayments(int AInvoiceId);
    QList<TPurchasePayment> GetPaymentsInPeriod(TDateTime AFrom, TDateTime ATo);
    void AddPayment(TPurchasePayment& APayment, const QString& AUser);
    void AddPayments(QList<TPurchasePayment>& APayments, const QString& AUser);
    void DeletePayment(int APaymentId);
    void DeletePayment(int APaymentId, const QString& AUser);
    QList<TPurchaseAttachment> GetAttachments(int AInvoiceId);
    TPurchaseAttachment AddAttachment(int AInvoiceId, const QString& AFileName, const QString& ADescription, const QByteArray& AData,
                                      const QString& AUser);
    QByteArray AttachmentData(int AAttachmentId);
    void DeleteAttachment(int AAttachmentId);
    QString LoadXml(int AInvoiceId);
    void SaveXml(int AInvoiceId, const QString& AXml, const QString& ASource);

private:
    using TParamSetter = std::function<void(TDbQuery&)>;

    void RunInTransaction(const std::function<void()>& ABody);

    QString SelectSql() const;
    TPurchaseInvoice ReadHeader(const TDbRow& ARow) const;
    // Amounts, lines with their parts, lines from the stored file or from the amounts, for all of AInvoices
    // (headers already read) with one query per child table.
    void LoadChildren(QList<TPurchaseInvoice>& AInvoices);
    QList<TPurchaseLine> LinesFromStoredXml(const TPurchaseInvoice& AInvoice, const QString& AXml) const;
    // The purchases of AIds in their order, read in batches; AKeep (given the header) leaves out the others
    // before their rows are read.
    QList<TPurchaseInvoice> LoadIds(const QList<int>& AIds, const std::function<bool(const TPurchaseInvoice&)>& AKeep = {});
    QList<int> ReadIds(TDbQuery& AQuery);
    Currency SumOfPayments(int AInvoiceId);
    QString StoredXml(int AInvoiceId);
    void RequireExists(int AInvoiceId);

    void WriteHeaderParams(TDbQuery& AQuery, const TPurchaseInvoice& AInvoice) const;
    void WriteAmounts(const TPurchaseInvoice& AInvoice);
    void WriteLines(const TPurchaseInvoice& AInvoice);
    void StampChange(int AInvoiceId, const QString& AUser);

    bool CorrectionHookActive() const;
    bool LedgerDataDiffers(const TPurchaseInvoice& ABefore, const TPurchaseInvoice& AAfter) const;
    void RunCorrectionHook(const TPurchaseInvoice& AInvoice, const QString& AUser);
    bool IsApprovedForBooks(int AInvoiceId, bool AIncludeOutside);
    bool LoadIfApproved(int AInvoiceId, TPurchaseInvoice& ABefore);
    void NoteCorrectionsAfterChange(const TPurchaseInvoice& ABefore, const QString& AUser);
    void NotePaymentChange(int AInvoiceId, const QString& AUser);

    // Rights of the session user on "PURCHASES"; a refusal writes nothing.
    void RequireAddRight();
    void RequireEditRight();
    void RequireDeleteRight();
    // The file and payments of a purchase this store added in the transaction still open belong to that
    // new document's save: its add right is enough for them. Any other purchase's need the edit right.
    void RequireEditRightOf(int APurchaseId);

    TDbConnection* FConnection;
    bool FIsSqlServer;
    int FCompanyId;
    QStringList FCorrectionNotes;
    bool FNotifyChanges;
    int FPaymentBatch;
    QList<int> FBatchInvoiceIds;
    QHash<int, quint64> FAddedInTransaction;
};

// Registers modules "Zakupy" and "ZakupyVerbil" with the global migrator (once).
bool RegisterPurchaseMigrations();
