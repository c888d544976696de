#pragma once
// One entry of the list "Korekty do zrobienia": a correction one ledger needs in one period of one company
// because of one event on a source document or on the period itself; its enumerations, texts and the
// subsystem's exception.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

// Polish messages shown to the user unchanged.
ARDENO_DECLARE_EXCEPTION(ECorrectionError, Exception);

enum class TCorrectionLedgerKind { clkJpkVat, clkVatUe, clkKpir, clkPitAdvance, clkJournal, clkZusDra, clkZusAnnual, clkZusSmallPlus };
enum class TCorrectionEvent { ceRevertBlocked, ceApprovedInClosedPeriod, ceIncomeChanged, ceReverted, ceChangedInClosedPeriod };
enum class TCorrectionSourceKind { cskNone, cskPurchase };
enum class TCorrectionState { cstOpen, cstDone, cstDismissed };

struct TCorrectionTask {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString LedgerKey;
    TCorrectionLedgerKind Kind = TCorrectionLedgerKind::clkJpkVat;
    qint32 Year = 0;
    // 1..12; 0 for the whole year.
    qint32 Month = 0;
    TCorrectionEvent Event = TCorrectionEvent::ceRevertBlocked;
    TCorrectionSourceKind SourceKind = TCorrectionSourceKind::cskNone;
    qint32 SourceId = 0;
    QString SourceLabel;
    QString Description;
    QString Details;
    Currency Amount;
    TCorrectionState State = TCorrectionState::cstOpen;
    TDateTime CreatedAt = 0;
    QString CreatedBy;
    TDateTime ClosedAt = 0;
    QString ClosedBy;
    QString CloseNote;
};

using TCorrectionTasks = QList<TCorrectionTask>;

QString CorrectionLedgerKindText(TCorrectionLedgerKind AKind);
QString CorrectionEventText(TCorrectionEvent AEvent);
QString CorrectionStateText(TCorrectionState AState);
QString CorrectionSourceKindText(TCorrectionSourceKind AKind);

QString CorrectionTaskKindText(const TCorrectionTask& ATask);
QString CorrectionTaskEventText(const TCorrectionTask& ATask);
QString CorrectionTaskStateText(const TCorrectionTask& ATask);
bool CorrectionTaskIsOpen(const TCorrectionTask& ATask);

// "03.2025"; the year alone for a month outside 1..12; empty for a year below 1.
QString CorrectionPeriodText(int AYear, int AMonth);
QString CorrectionTaskPeriodText(const TCorrectionTask& ATask);
// The first day of the period (January for a whole year); zero outside years 1..9999.
TDateTime CorrectionTaskPeriodStart(const TCorrectionTask& ATask);

// The same correction: company, kind, period, event and source equal, keys equal trimmed and ignoring case.
bool SameCorrectionTask(const TCorrectionTask& A, const TCorrectionTask& B);
bool SameCorrectionLedgerKey(const QString& A, const QString& B);

TCorrectionTask NewCorrectionTask(qint32 ACompanyId, const QString& ALedgerKey, TCorrectionLedgerKind AKind, qint32 AYear, qint32 AMonth,
                                  TCorrectionEvent AEvent, TCorrectionSourceKind ASourceKind, qint32 ASourceId,
                                  const QString& ASourceLabel, const QString& ADescription, const QString& ADetails,
                                  Currency AAmount);
