/*
 * Translates payroll codes between storage and enumeration values and guards list indexes,
 * throwing on anything out of range instead of falling back to a default.
 */
#include "payroll/model/uPayrollTypes.h"

#include "platform/rtl/Format.h"

int PayrollCodeOrdinal(int ACode, int AFirst, int ALast, const char* AUnknown)
{
    if (ACode < AFirst || ACode > ALast)
        throw EPayrollError(Format(QString::fromUtf8(AUnknown), ACode));
    // With AFirst 1 and ALast 3, code 3 gives 2 and code 4 has already thrown.
    return ACode - AFirst;
}

int WorkTimeSystemToDb(TWorkTimeSystem AValue) { return int(AValue) + 1; }

TWorkTimeSystem WorkTimeSystemFromDb(int ACode)
{
    // These pairs mirror WorkTimeSystemToDb, so a new value must be added in both.
    switch (ACode) {
    case 1:
        return TWorkTimeSystem::wtsBasic;
    case 2:
        return TWorkTimeSystem::wtsEquivalent;
    default:
        throw EPayrollError(Format(QStringLiteral("Nieznany system czasu pracy: %d."), ACode));
    }
}

QString WorkTimeSystemText(TWorkTimeSystem AValue)
{
    return AValue == TWorkTimeSystem::wtsEquivalent ? QString::fromUtf8("Równoważny (do 12 godz. na dobę)")
                                   : QString::fromUtf8("Podstawowy (8 godz. na dobę)");
}

int WorkTimeSystemMaxShiftMinutes(TWorkTimeSystem AValue) { return AValue == TWorkTimeSystem::wtsEquivalent ? 720 : 480; }

void CheckRecordIndex(int AIndex, int ACount)
{
    // For an empty list index 0 fails too, and the message shows 0..-1.
    if (AIndex < 0 || AIndex >= ACount)
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, ACount - 1));
}
