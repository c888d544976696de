#pragma once
// The ledger's annual files sent to the tax authority and still waiting for their final status: the
// JPK_KR_PD and JPK_ST_KR files, as far as the collector of official receipts needs them (the CIT-8
// returns have their record and store interface in the income-tax module). The stores and windows
// implement the interfaces here and fill the refresh slots when they are built.

#include "ledger/core/uKrSubmission.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <functional>
#include <vector>

enum class TKrJpkState { kjsCreated, kjsSent, kjsAccepted, kjsRejected };
using enum TKrJpkState;
enum class TKrJpkPurpose { kjpFiling, kjpCorrection };
using enum TKrJpkPurpose;

// One key/value pair of a JPK file's data: "Podmiot." keys the subject, "Naglowek." keys the header, the
// rest (such as "RPD.K_1") amounts entered by hand.
struct TKrJpkValue {
    QString Key;
    QString Value;
};
using TKrJpkValues = QList<TKrJpkValue>;

// One stored JPK_KR_PD or JPK_ST_KR file of a fiscal year. DataJson, LoadDataJson and New are defined with
// the value helpers in ledger/statements/uKrJpk.
struct TKrJpkFile {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    QString Structure;
    QString SchemaVersion;
    TKrJpkPurpose Purpose = kjpFiling;
    qint32 CorrectedId = 0;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString FileName;
    // The text as read with the record; a stored text above KrJpkInlineXmlLength is left empty here and read
    // from the store on demand (XmlLength tells there is one).
    QString Xml;
    qint64 XmlLength = 0;
    QString Sha256;
    TKrJpkValues Data;
    qint32 DocumentCount = 0;
    qint32 EntryCount = 0;
    Currency DebitTotal;
    Currency CreditTotal;
    TKrJpkState State = kjsCreated;
    QString Reference;
    TDateTime SentAt = 0;
    QString Upo;
    QString StatusMessage;
    TKrGateway Gateway = kgwProduction;
    TKrSignMethod SignMethod = ksmNone;
    qint32 StatusCode = 0;
    TDateTime StatusAt = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    qint32 Version = 0;

    // A cleared created filing of "JPK_KR_PD" with the dates cut to whole days.
    static TKrJpkFile New(qint32 ACompanyId, qint32 AYearId, TDateTime ADateFrom, TDateTime ADateTo);
    // Sent or accepted: a correction can be made of it.
    bool IsSubmitted() const;
    // Sent, accepted or rejected on the test gateway: it never reached the tax office.
    bool IsTestSubmission() const;
    // "JPK_KR_PD - złożenie", "JPK_ST_KR - korekta"; an empty structure reads as JPK_KR_PD.
    QString Caption() const;
    // The data as one compact JSON object in plain ASCII; {} without data.
    QString DataJson() const;
    // Replaces the data from stored JSON; blanks give none, anything but an object raises EKrJpkError.
    void LoadDataJson(const QString& AText);
};

// A store of JPK files (one per structure).
class IKrJpkFileStore {
public:
    virtual ~IKrJpkFileStore() = default;
    // Sent files with a reference number, of the company (0: all), without test-gateway sends unless
    // included, oldest send first.
    virtual std::vector<TKrJpkFile> GetPendingFiles(qint32 ACompanyId, bool AIncludeTestGateway) = 0;
    // Stores the gateway's answer; False (nothing stored) for a cancelled or failed answer. AText starts
    // as the answer's text; a file already accepted or rejected keeps its state and its stored message.
    virtual bool ApplyFileStatus(qint32 AFileId, const TKrSubmissionResult& AResult, const QString& AUserName,
                                 TKrJpkState& AState, QString& AText) = 0;
};

// Refreshes the open windows of one company (0: any) and gives how many there were.
using TKrRefreshOpenFunc = std::function<int(qint32 ACompanyId)>;
// The slots the CIT-8, JPK_KR_PD and JPK_ST_KR windows fill while they are registered.
TKrRefreshOpenFunc& KrCit8RefreshOpenSlot();
TKrRefreshOpenFunc& KrJpkRefreshOpenSlot();
TKrRefreshOpenFunc& KrJpkStRefreshOpenSlot();
// The slot's answer; 0 while it is empty.
int KrRefreshOpen(const TKrRefreshOpenFunc& ASlot, qint32 ACompanyId);
