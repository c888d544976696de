/*
 * Supplies the display texts, period formatting and comparison rules for correction tasks, and
 * builds new ones. The functions keep no state and touch no database; the task-based variants pass
 * the task's fields to the ones taking plain values. Titles, report lines and ledger matching in
 * the runner rest on them, so a change to a text or to the key comparison shows there too.
 */
#include "corrections/uCorrectionTask.h"

#include "platform/rtl/Format.h"

QString CorrectionLedgerKindText(TCorrectionLedgerKind AKind)
{
    switch (AKind) {
    case TCorrectionLedgerKind::clkJpkVat: return QStringLiteral("JPK_VAT");
    case TCorrectionLedgerKind::clkVatUe: return QStringLiteral("VAT-UE");
    case TCorrectionLedgerKind::clkKpir: return QStringLiteral("KPiR");
    case TCorrectionLedgerKind::clkPitAdvance: return QStringLiteral("Zaliczka PIT");
    case TCorrectionLedgerKind::clkJournal: return QStringLiteral("Dziennik ksiąg");
    case TCorrectionLedgerKind::clkZusDra: return QStringLiteral("DRA");
    case TCorrectionLedgerKind::clkZusAnnual: return QStringLiteral("Roczne rozliczenie składki zdrowotnej");
    case TCorrectionLedgerKind::clkZusSmallPlus: return QStringLiteral("Mały ZUS Plus");
    }
    // Reached for a value outside the listed ones; the empty text is returned instead of raising.
    return QString();
}

QString CorrectionEventText(TCorrectionEvent AEvent)
{
    switch (AEvent) {
    case TCorrectionEvent::ceRevertBlocked: return QStringLiteral("Cofnięcie zatwierdzenia w zamkniętym okresie");
    case TCorrectionEvent::ceApprovedInClosedPeriod: return QStringLiteral("Zatwierdzenie w zamkniętym okresie");
    case TCorrectionEvent::ceIncomeChanged: return QStringLiteral("Wykryta różnica");
    case TCorrectionEvent::ceReverted: return QStringLiteral("Cofnięte zatwierdzenie - złożona informacja");
    case TCorrectionEvent::ceChangedInClosedPeriod: return QStringLiteral("Zmiana zatwierdzonego dokumentu");
    }
    return QString();
}

QString CorrectionStateText(TCorrectionState AState)
{
    switch (AState) {
    case TCorrectionState::cstOpen: return QStringLiteral("Do zrobienia");
    case TCorrectionState::cstDone: return QStringLiteral("Zrobione");
    case TCorrectionState::cstDismissed: return QStringLiteral("Oznaczone jako zrobione");
    }
    return QString();
}

QString CorrectionSourceKindText(TCorrectionSourceKind AKind)
{
    // Every kind other than cskPurchase reads as a period, so a new document kind needs its own
    // branch here.
    return AKind == TCorrectionSourceKind::cskPurchase ? QStringLiteral("Dokument zakupu") : QStringLiteral("Okres");
}

QString CorrectionTaskKindText(const TCorrectionTask& ATask) { return CorrectionLedgerKindText(ATask.Kind); }
QString CorrectionTaskEventText(const TCorrectionTask& ATask) { return CorrectionEventText(ATask.Event); }
QString CorrectionTaskStateText(const TCorrectionTask& ATask) { return CorrectionStateText(ATask.State); }
// Done and dismissed tasks both count as not open.
bool CorrectionTaskIsOpen(const TCorrectionTask& ATask) { return ATask.State == TCorrectionState::cstOpen; }

// Month 3 of 2025 gives "03.2025". A month outside 1-12, such as the 0 of a whole-year task, gives
// the year alone, and a year below 1 gives an empty text.
QString CorrectionPeriodText(int AYear, int AMonth)
{
    if (AYear < 1)
        return QString();
    if (AMonth < 1 || AMonth > 12)
        return QString::number(AYear);
    return Format(QStringLiteral("%.2d.%d"), AMonth, AYear);
}

QString CorrectionTaskPeriodText(const TCorrectionTask& ATask) { return CorrectionPeriodText(ATask.Year, ATask.Month); }

// The first day of the period: a whole-year task of 2024 gives 1 January 2024. The year is checked
// first because EncodeDate raises outside 1-9999; such a task gets 0.
TDateTime CorrectionTaskPeriodStart(const TCorrectionTask& ATask)
{
    if (ATask.Year < 1 || ATask.Year > 9999)
        return 0;
    return EncodeDate(ATask.Year, ATask.Month >= 1 && ATask.Month <= 12 ? ATask.Month : 1, 1);
}

// Outer spaces and letter case do not matter, so " Abc" and "abc" name one ledger, and two blank
// keys are equal.
bool SameCorrectionLedgerKey(const QString& A, const QString& B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

// Compares what identifies a task: company, ledger, period, event and source. Label, description,
// details, amount and state are left out, so tasks differing just in these are the same.
bool SameCorrectionTask(const TCorrectionTask& A, const TCorrectionTask& B)
{
    return A.CompanyId == B.CompanyId && A.Kind == B.Kind && A.Year == B.Year && A.Month == B.Month && A.Event == B.Event
           && A.SourceKind == B.SourceKind && A.SourceId == B.SourceId && SameCorrectionLedgerKey(A.LedgerKey, B.LedgerKey);
}

// Copies the arguments unchecked and untrimmed; fields not set here, such as Id and State, keep
// the defaults of TCorrectionTask.
TCorrectionTask NewCorrectionTask(qint32 ACompanyId, const QString& ALedgerKey, TCorrectionLedgerKind AKind, qint32 AYear, qint32 AMonth,
                                  TCorrectionEvent AEvent, TCorrectionSourceKind ASourceKind, qint32 ASourceId,
                                  const QString& ASourceLabel, const QString& ADescription, const QString& ADetails,
                                  Currency AAmount)
{
    TCorrectionTask t;
    t.CompanyId = ACompanyId;
    t.LedgerKey = ALedgerKey;
    t.Kind = AKind;
    t.Year = AYear;
    t.Month = AMonth;
    t.Event = AEvent;
    t.SourceKind = ASourceKind;
    t.SourceId = ASourceId;
    t.SourceLabel = ASourceLabel;
    t.Description = ADescription;
    t.Details = ADetails;
    t.Amount = AAmount;
    return t;
}
