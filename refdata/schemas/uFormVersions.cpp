/*
 * Decides which version of a form covers a date and whether the caller's list of supported forms
 * includes it. The forms come from a process-wide register under a mutex, set from outside or
 * filled with built-in entries on the first read; readers work on copies. CheckFormVersion makes
 * the choice, the year and month variants hand it the first day of their period, and
 * CheckStoredFormVersion turns any outcome but current into an exception. User messages are
 * composed from the check's fields when asked for.
 */
#include "refdata/schemas/uFormVersions.h"

#include "db/uAppDateText.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace {

QMutex FormRegisterLock;
TXmlSchemaFiles FormRegisterFiles;
// Tells a register set to an empty list from one not set yet. After an empty list is set, the
// built-in entries do not come back.
bool FormRegisterLoaded = false;

int FormYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

QString FormMonthText(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return MonthYearToText(y, m);
}

// An entry may name either the form code or its file name, in any letter case. Blank entries are
// skipped, as they would otherwise match a form whose code is empty.
bool FormSupported(const TXmlSchemaFile& AForm, const QStringList& ASupported)
{
    for (const QString& s : ASupported) {
        const QString t = s.trimmed();
        if (!t.isEmpty() && (t.compare(AForm.Code, Qt::CaseInsensitive) == 0 || t.compare(AForm.FileName, Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

} // namespace

// A day comes back as a bare date, because the sentences using it supply their own word before it;
// PeriodCaption adds "dnia" for that reason.
QString FormPeriodText(TFormPeriodKind AKind, TDateTime ADate)
{
    switch (AKind) {
    case TFormPeriodKind::fpkMonth:
        return QStringLiteral("okresu ") + FormMonthText(ADate);
    case TFormPeriodKind::fpkYear:
        return QStringLiteral("roku ") + QString::number(FormYearOf(ADate));
    default:
        return DateToText(ADate);
    }
}

QString TFormVersionCheck::PeriodCaption() const
{
    return PeriodKind == TFormPeriodKind::fpkDay ? QStringLiteral("dnia ") + DateToText(Date) : FormPeriodText(PeriodKind, Date);
}

QString TFormVersionCheck::Message() const
{
    switch (Status) {
    case TFormVersionStatus::fvsCurrent:
        return QString();
    case TFormVersionStatus::fvsNewerForm:
        return QString::fromUtf8("Dla %1 obowiązuje nowy wzór %2%3, którego ta wersja programu nie obsługuje - zaktualizuj program.")
            .arg(PeriodCaption(), Code,
                 ValidFrom != 0 ? QStringLiteral(" (od ") + FormPeriodText(PeriodKind, ValidFrom) + QLatin1Char(')') : QString());
    case TFormVersionStatus::fvsExpired:
        return QString::fromUtf8("Wzór %1 obowiązuje do %2. Dla %3 obowiązuje nowy wzór, którego ta wersja programu nie obsługuje - "
                                 "zaktualizuj program.")
            .arg(ExpiredCode, DateToText(ExpiredTo), PeriodCaption());
    // This status covers two cases, told apart by Code. A filled Code means a version applies but
    // the program does not support it; an empty one means no version covers the date, and the
    // earliest known start is added if there is one.
    case TFormVersionStatus::fvsNoForm:
        if (!Code.isEmpty())
            return QString::fromUtf8("Dla %1 obowiązuje wzór %2, którego program nie obsługuje.").arg(PeriodCaption(), Code);
        if (FirstValidFrom != 0)
            return QString::fromUtf8("Program nie ma wzoru %1 dla %2 (wzory od %3).")
                .arg(Structure, PeriodCaption(), FormPeriodText(PeriodKind, FirstValidFrom));
        return QString::fromUtf8("Program nie ma wzoru %1 dla %2.").arg(Structure, PeriodCaption());
    }
    return QString();
}

QString TFormVersionCheck::SendBlockedMessage() const
{
    return IsCurrent() ? QString() : QString::fromUtf8("Wysyłka wstrzymana. ") + Message();
}

// Keeps the main files without their content, ordered by Id, and for names equal but for letter
// case keeps the last one. With Id 3 "A.xsd" and Id 7 "a.xsd", just Id 7 remains. The sort is
// stable, so with equal Ids the later input row wins. CheckFormVersion relies on this order to
// settle ties.
TXmlSchemaFiles LatestMainFiles(const TXmlSchemaFiles& AFiles)
{
    TXmlSchemaFiles mains;
    for (const TXmlSchemaFile& f : AFiles)
        if (f.IsMain()) {
            mains.push_back(f);
            mains.back().Content.clear();
        }
    std::stable_sort(mains.begin(), mains.end(), [](const TXmlSchemaFile& a, const TXmlSchemaFile& b) { return a.Id < b.Id; });
    TXmlSchemaFiles result;
    for (size_t i = 0; i < mains.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < mains.size() && !later; ++j)
            later = mains[j].FileName.compare(mains[i].FileName, Qt::CaseInsensitive) == 0;
        if (!later)
            result.push_back(mains[i]);
    }
    return result;
}

void SetFormVersionRegister(const TXmlSchemaFiles& AFiles)
{
    // The filtering is done before the lock is taken, so readers wait no longer than the swap
    // takes.
    TXmlSchemaFiles latest = LatestMainFiles(AFiles);
    QMutexLocker lock(&FormRegisterLock);
    FormRegisterFiles = std::move(latest);
    FormRegisterLoaded = true;
}

TXmlSchemaFiles FormVersionRegister()
{
    // The first load happens under the same lock, so two threads cannot both load it, and a
    // built-in load cannot overwrite a list set meanwhile. The return value is a copy made before
    // the lock is released.
    QMutexLocker lock(&FormRegisterLock);
    if (!FormRegisterLoaded) {
        FormRegisterFiles = LatestMainFiles(BuiltInMainSchemaFiles());
        FormRegisterLoaded = true;
    }
    return FormRegisterFiles;
}

TXmlSchemaFiles FormVersionsOf(const QString& AStructure)
{
    const QString s = AStructure.trimmed();
    TXmlSchemaFiles result;
    for (const TXmlSchemaFile& f : FormVersionRegister())
        if (f.Structure.compare(s, Qt::CaseInsensitive) == 0)
            result.push_back(f);
    return result;
}

TFormVersionCheck CheckFormVersion(const QString& AStructure, TDateTime ADate, const QStringList& ASupported,
                                   TFormPeriodKind AKind)
{
    // With nothing supported, any applicable form would be reported as newer than the program and
    // the user told to update, so a list of blanks is refused as a caller's mistake.
    if (std::none_of(ASupported.begin(), ASupported.end(), [](const QString& s) { return !s.trimmed().isEmpty(); }))
        throw EArgumentException(QString::fromUtf8("Sprawdzenie wzoru %1 wymaga listy wzorów obsługiwanych przez program.").arg(AStructure));
    TFormVersionCheck r;
    r.Structure = AStructure.trimmed();
    r.Date = DateOf(ADate);
    r.PeriodKind = AKind;
    const TXmlSchemaFiles forms = FormVersionsOf(r.Structure);

    // A form with no start date reaches back without limit, so there is no earliest start to
    // report and FirstValidFrom returns to 0. With starts in 2024 and 2026 it is the 2024 day.
    bool open = forms.empty();
    for (const TXmlSchemaFile& f : forms) {
        if (f.ValidFrom == 0)
            open = true;
        else if (r.FirstValidFrom == 0 || DateOf(f.ValidFrom) < r.FirstValidFrom)
            r.FirstValidFrom = DateOf(f.ValidFrom);
    }
    if (open)
        r.FirstValidFrom = 0;

    // Among forms covering the date the latest start wins; on equal starts >= takes the later row,
    // which has the higher Id. The pointer refers into forms, so that list must outlive it.
    const TXmlSchemaFile* applicable = nullptr;
    for (const TXmlSchemaFile& f : forms)
        if (f.AppliesTo(r.Date) && (!applicable || DateOf(f.ValidFrom) >= DateOf(applicable->ValidFrom)))
            applicable = &f;
    if (!applicable) {
        // Nothing covers the date, so the version that ended last before it is reported. For 1
        // March 2026, with ends on 31 December 2024 and 31 December 2025, it is the latter. If
        // none has ended, the date falls before the known versions or there are none.
        const TXmlSchemaFile* expired = nullptr;
        for (const TXmlSchemaFile& f : forms)
            if (f.ValidTo != 0 && r.Date > DateOf(f.ValidTo) && (!expired || DateOf(f.ValidTo) >= DateOf(expired->ValidTo)))
                expired = &f;
        if (!expired) {
            r.Status = TFormVersionStatus::fvsNoForm;
        } else {
            r.Status = TFormVersionStatus::fvsExpired;
            r.ExpiredCode = expired->Code;
            r.ExpiredTo = DateOf(expired->ValidTo);
        }
        return r;
    }
    r.Code = applicable->Code;
    r.FileName = applicable->FileName;
    r.ValidFrom = DateOf(applicable->ValidFrom);
    r.ValidTo = DateOf(applicable->ValidTo);
    if (FormSupported(*applicable, ASupported)) {
        r.Status = TFormVersionStatus::fvsCurrent;
        return r;
    }
    // The applicable form is unsupported, and the newest supported start tells why. Applicable
    // from 2024 and supported from 2022: the program is behind, so fvsNewerForm. Applicable from
    // 2024 and supported from 2026: the program has moved past that form, and an update is not
    // advised, so fvsNoForm with Code filled.
    bool anySupported = false;
    TDateTime latest = 0;
    for (const TXmlSchemaFile& f : forms)
        if (FormSupported(f, ASupported)) {
            if (!anySupported || DateOf(f.ValidFrom) > latest)
                latest = DateOf(f.ValidFrom);
            anySupported = true;
        }
    r.Status = (!anySupported || !(latest > r.ValidFrom)) ? TFormVersionStatus::fvsNewerForm : TFormVersionStatus::fvsNoForm;
    return r;
}

// The form in force on 1 January decides for the whole year; one that starts in July is not picked
// for that year.
TFormVersionCheck CheckFormVersionForYear(const QString& AStructure, int AYear, const QStringList& ASupported)
{
    return CheckFormVersion(AStructure, EncodeDate(AYear, 1, 1), ASupported, TFormPeriodKind::fpkYear);
}

TFormVersionCheck CheckFormVersionForMonth(const QString& AStructure, int AYear, int AMonth, const QStringList& ASupported)
{
    return CheckFormVersion(AStructure, EncodeDate(AYear, AMonth, 1), ASupported, TFormPeriodKind::fpkMonth);
}

// The stored code serves as the whole supported list, so the check passes when the form applying
// to the date is the one the file was made with. The blank test comes first because
// CheckFormVersion would raise EArgumentException for it instead of EFormVersionError.
void CheckStoredFormVersion(const QString& AStructure, TDateTime ADate, const QString& AStoredCode, TFormPeriodKind AKind)
{
    if (AStoredCode.trimmed().isEmpty())
        throw EFormVersionError(
            QString::fromUtf8("Wysyłka wstrzymana. Plik %1 nie ma zapisanego wzoru - utwórz go ponownie.").arg(AStructure));
    const TFormVersionCheck r = CheckFormVersion(AStructure, ADate, QStringList{AStoredCode}, AKind);
    if (!r.IsCurrent())
        throw EFormVersionError(r.SendBlockedMessage());
}
