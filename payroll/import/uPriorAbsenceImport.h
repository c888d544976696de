#pragma once
// Absences from before the program, from an absence table or the RSA reports of a KEDU file: the kind read
// from a name or a ZUS code, touching entries of one person and kind merged, each group checked against the
// contracts and the absences on file, and saved as an absence settled in the previous program.

#include "payroll/import/uPayrollImport.h"
#include "payroll/model/uPayrollAbsence.h"

#include <QList>
#include <QString>
#include <QStringList>

class TPayrollRepository;
struct TKeduRsaEntry;

struct TPriorAbsenceEntry {
    int Row = 0; // file row or ZUS document number; 0 or less unknown
    QString Pesel;
    QString PersonName;
    TAbsenceKind Kind = TAbsenceKind::akSickness;
    TMaternityLeave MaternityLeave = TMaternityLeave::mlMaternity;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    QString Certificate;
    QString Notes;
    QString Source; // "kod 331" of a table row, "RSA 331" of a report; empty for a named kind
    QString Error;
    bool Skip = false;
};
using TPriorAbsenceEntries = QList<TPriorAbsenceEntry>;

struct TPriorAbsenceGroup {
    TPriorAbsenceEntry Entry;
    QStringList Sources;
};

// 1096 days for a parental leave, 366 for every other kind.
int PriorAbsenceMaxDays(TAbsenceKind AKind);
// "Zwolnienie lekarskie 01.03.2025 - 10.03.2025 (10 dni)"; one date for a single day.
QString PriorAbsenceText(TAbsenceKind AKind, TMaternityLeave AVariant, TDateTime AFrom, TDateTime ATo);

struct TPriorAbsenceImport {
    static bool KindOf(const QString& AText, TAbsenceKind& AKind, TMaternityLeave& AVariant);
    static bool RsaKindOf(const QString& ACode, TAbsenceKind& AKind, TMaternityLeave& AVariant);
    static TPriorAbsenceEntry FromRsa(const TKeduRsaEntry& AEntry);
    // The error lines of faulty entries, then one line per group; with ASave each group by itself.
    static TPayrollImportLines Run(TPayrollRepository& ARepository, const TPriorAbsenceEntries& AEntries, qint32 ACompanyId,
                                   const QString& AUser, bool ASave);
};
