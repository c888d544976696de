#pragma once
// The VAT correction ledgers: "EwidencjaVAT" (the register with its JPK_V7 file) over a base that compares a
// purchase's register entries with what its document gives now, knows the months a purchase can touch and
// re-imports it. They find nothing by themselves: their tasks come from purchase changes, and the run opens
// the accepted month, re-imports the purchase and generates a new unsent JPK_V7 file.

#include "corrections/uCorrectionLinks.h"
#include "corrections/uCorrectionPurchases.h"
#include "vat/eu/uVatUeRepository.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// Periods as year * 100 + month, each once, ascending.
using TVatCorrectionPeriods = QList<int>;

class TVatCorrectionLedger : public ICorrectionLedger, public ICorrectionPurchaseLedger {
public:
    TVatCorrectionLedger(TDbConnection* AConnection, QString AKey, TCorrectionLedgerKind AKind);

    QString Key() final { return FKey; }
    TCorrectionLedgerKind Kind() final { return FKind; }
    TCorrectionTasks Detect(qint32 ACompanyId) final;
    // The purchase's tasks in the months its ledger has closed, built by the ledger's own texts.
    TCorrectionTasks PurchaseTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent) final;

    virtual TVatRegisterEntries RelevantEntries(const TVatRegisterEntries& AEntries);
    virtual QString EntryKey(const TVatRegisterEntry& AEntry);

    bool SameEntries(const TVatRegisterEntries& A, const TVatRegisterEntries& B);
    TVatCorrectionPeriods CandidatePeriods(const TPurchaseInvoice& AInvoice);
    TVatCorrectionPeriods AffectedPeriods(const TPurchaseInvoice& AInvoice, const TVatRegisterEntries& AEntries);

    TVatRegisterRepository& Register() { return FRegister; }

protected:
    bool HasRegisterTables();
    virtual bool HasLedgerTables();
    // Whether the ledger has closed the month, with the text saying how.
    virtual bool ClosedPeriod(qint32 ACompanyId, int AYear, int AMonth, QString& AReason) = 0;
    virtual TCorrectionTask PurchaseTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, int AYear, int AMonth,
                                         const TVatRegisterEntries& AEntries, const QString& AClosed) = 0;
    virtual TCorrectionTask ChangeTask(const TPurchaseInvoice& AInvoice, int AYear, int AMonth, const TVatRegisterEntries& AOld,
                                       const TVatRegisterEntries& ANew, const QString& AClosed) = 0;
    static bool IsPurchaseTask(const TCorrectionTask& ATask);
    TVatRegisterEntries RegisterEntries(qint32 ACompanyId, qint32 APurchaseId, int AYear, int AMonth);
    TVatRegisterEntries DocumentEntries(qint32 ACompanyId, qint32 APurchaseId, int AYear, int AMonth);
    static TVatCorrectionPeriods EntryPeriods(const TVatRegisterEntries& AEntries);
    static bool HasKindEntry(const TVatRegisterEntries& AEntries, TVatRegisterKind AKind);
    // Whether register and document agree on having entries in the task's month; ARegisterHasEntries tells
    // whether the register has any.
    bool PresenceMatches(const TCorrectionTask& ATask, bool& ARegisterHasEntries);
    static bool NothingToCorrect(const TCorrectionTask& ATask, bool ARegisterHasEntries);
    bool RegisterMatchesDocument(const TCorrectionTask& ATask);
    QString ReimportDocument(const TCorrectionTask& ATask);

    TDbConnection* FConnection;
    TVatRegisterRepository FRegister;

private:
    QString FKey;
    TCorrectionLedgerKind FKind;
    bool FHasRegisterTables = false;
};

class TJpkVatCorrectionLedger : public TVatCorrectionLedger {
public:
    explicit TJpkVatCorrectionLedger(TDbConnection* AConnection);

    bool IsDone(const TCorrectionTask& ATask) override;
    QString Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;

private:
    bool ClosedPeriod(qint32 ACompanyId, int AYear, int AMonth, QString& AReason) override;
    TCorrectionTask PurchaseTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, int AYear, int AMonth,
                                 const TVatRegisterEntries& AEntries, const QString& AClosed) override;
    TCorrectionTask ChangeTask(const TPurchaseInvoice& AInvoice, int AYear, int AMonth, const TVatRegisterEntries& AOld,
                               const TVatRegisterEntries& ANew, const QString& AClosed) override;
    bool AcceptedAfterTask(const TCorrectionTask& ATask);

    TJpkVatSubmissionRepository FSubmissions;
};

// The VAT-UE information: acquisitions of goods (part D) from the self-charged sales side of the register.
// It never opens a period: it generates an unsent information or VAT-UEK beside the filed one.
class TVatUeCorrectionLedger : public TVatCorrectionLedger {
public:
    explicit TVatUeCorrectionLedger(TDbConnection* AConnection);

    TVatRegisterEntries RelevantEntries(const TVatRegisterEntries& AEntries) override;
    QString EntryKey(const TVatRegisterEntry& AEntry) override;

    bool IsDone(const TCorrectionTask& ATask) override;
    QString Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;
    QString Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) override;

private:
    bool HasFileTables();
    bool HasLedgerTables() override;
    // Whether the month's information is filed or awaited, with the text saying which.
    bool ClosedPeriod(qint32 ACompanyId, int AYear, int AMonth, QString& AText) override;
    bool FindAwaitingFile(qint32 ACompanyId, int AYear, int AMonth, TVatUeFile& AFile);
    void EnsureNotAwaiting(qint32 ACompanyId, int AYear, int AMonth);
    TCorrectionTask PurchaseTask(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent, int AYear, int AMonth,
                                 const TVatRegisterEntries& AEntries, const QString& AClosed) override;
    TCorrectionTask ChangeTask(const TPurchaseInvoice& AInvoice, int AYear, int AMonth, const TVatRegisterEntries& AOld,
                               const TVatRegisterEntries& ANew, const QString& AClosed) override;

    TVatUeRepository FFiles;
    bool FHasFileTables = false;
};

// None without a connection or for a provider the VAT register does not support.
std::shared_ptr<ICorrectionLedger> JpkVatLedgerFactory(TDbConnection* AConnection);
std::shared_ptr<ICorrectionLedger> VatUeLedgerFactory(TDbConnection* AConnection);
