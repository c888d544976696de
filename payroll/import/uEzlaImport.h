#pragma once
// e-ZLA certificates turned into absences of the company's employees: a plan that writes nothing (one row per
// certificate with its decision, the absences and leave changes to write and the remarks), then the saving of
// the rows the user ticked, each row as one unit of work through the payroll repository.

#include "payroll/import/uEzla.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"

#include "db/uCompany.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TPayrollRepository;

enum class TEzlaImportAction { eaAdd, eaInterruptLeave, eaUpdate, eaDelete, eaSkip, eaError };
using enum TEzlaImportAction;

QString EzlaImportActionText(TEzlaImportAction AAction);

struct TEzlaImportRow {
    TEzlaDocument Document;
    qint32 PersonId = 0;
    QString PersonName;
    TEzlaImportAction Action = eaError;
    TAbsenceKind Kind = TAbsenceKind::akSickness;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
    TAbsences Absences;
    TAbsences LeaveChanges; // a part with id 0 is a new leave record
    TAbsences LeaveDeletes;
    TAbsences LeavesBefore; // each interrupted leave as stored
    QString Message;
    bool Selected = false;
    bool Done = false;
    QString Result;

    bool CanApply() const;
};
using TEzlaImportRows = QList<TEzlaImportRow>;

struct TDayRange {
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0;
};
using TDayRanges = QList<TDayRange>;

// The stored parts of one certificate (by first day) ending on ANewLast; false with AError when they cannot.
bool ShortenEzlaAbsences(const TAbsences& AAbsences, TDateTime ANewLast, TAbsence& AShortened, QString& AError);
// The runs of days from AFrom to ATo on which none of AAbsences of an annual-leave kind lies.
TDayRanges DaysOutsideLeave(const TAbsences& AAbsences, TDateTime AFrom, TDateTime ATo);
// The text after the trimmed notes, "; " between, cut to 500 characters.
QString AppendEzlaNote(const QString& ANotes, const QString& AText);

class TEzlaImport {
public:
    // EArgumentNilException without a repository.
    TEzlaImport(TPayrollRepository* ARepository, const TCompany& ACompany);

    static TAbsenceKind KindOf(const TEzlaDocument& ADocument);
    // Needs the view right on the employment contracts; reads the company's data afresh, writes nothing.
    TEzlaImportRows Plan(const TEzlaDocuments& ADocuments);
    // Saves the ticked rows that can be applied, each in one transaction; returns how many were saved.
    int Apply(TEzlaImportRows& ARows, const QString& AUser);

private:
    struct TClip {
        bool Ok = false;
        TDateTime DateFrom = 0;
        TDateTime DateTo = 0;
        QString Info;
        QString Error;
    };

    void Load();
    // -1 when no loaded employee has that PESEL.
    int FindPerson(const QString& APesel) const;
    TAbsences AbsencesWithKey(const QString& AKey) const;
    TAbsences PersonAbsences(qint32 APersonId) const;
    TClip ClipToContracts(qint32 APersonId, TDateTime AFrom, TDateTime ATo) const;
    void InterruptLeave(const TAbsence& ALeave, TDateTime AFrom, TDateTime ATo, TEzlaImportRow& ARow, QStringList& AMessages);
    QString ApprovedPayrolls(qint32 APersonId, TDateTime AFrom, TDateTime ATo);
    TEzlaImportRow PlanDocument(const TEzlaDocument& ADocument, const TEzlaDocuments& ACorrections, QStringList& AMatchedKeys);
    void PlanNew(TEzlaImportRow& ARow, const TDayRanges& AFree, int ALeaveDays, const QString& ACareText,
                 QStringList& AMessages, const QStringList& ANotes);
    void PlanLoaded(TEzlaImportRow& ARow, const TAbsences& AStored, const TDayRanges& AFree, QStringList& AMessages,
                    const QStringList& ANotes);
    TEzlaImportRow PlanCorrection(const TEzlaDocument& ANotice);
    void ApplyRow(TEzlaImportRow& ARow, const QString& AUser);

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TContractPersons FPersons;
    TEmploymentContracts FContracts;
    TAbsences FAbsences;
    QHash<QString, int> FPersonByPesel;
    QHash<qint32, QList<int>> FContractsByPerson;
    QHash<qint32, QList<int>> FAbsencesByPerson; // by first day
    QHash<QString, QList<int>> FAbsencesByKey;   // by first day
};
