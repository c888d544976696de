/*
 * Brings in employees' absences from before the program began to settle their contracts, from RSA
 * report entries or from rows of a table. Both sources are first turned into entries that carry
 * their own error text. Run reports the faulty entries, joins adjoining good ones of one person
 * and kind into groups, and hands the groups one by one to a TGroupRun. That object checks a group
 * against the contracts and the absences on file, then adds, extends or leaves alone an absence.
 * It remembers each accepted result, so the order of groups matters, and a run without saving
 * takes the same path minus the write.
 */
#include "payroll/import/uPriorAbsenceImport.h"

#include "payroll/import/uPayrollImportValues.h"
#include "payroll/import/uPayrollKeduFile.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace {

using AK = TAbsenceKind;
using ML = TMaternityLeave;

QString DatesText(TDateTime AFrom, TDateTime ATo)
{
    return DateOf(AFrom) == DateOf(ATo) ? DateToText(AFrom) : DateToText(AFrom) + QStringLiteral(" - ") + DateToText(ATo);
}

// Both end days count: the 1st to the 1st is 1 day, the 1st to the 10th is 10. The length limits
// are compared with this count.
int DaysOf(TDateTime AFrom, TDateTime ATo)
{
    return int(DateOf(ATo) - DateOf(AFrom)) + 1;
}

// The variant counts only for maternity; for other kinds two absences match whatever their
// variants say.
bool SameKind(AK AKind, ML AVariant, AK BKind, ML BVariant)
{
    return AKind == BKind && (AKind != AK::akMaternity || AVariant == BVariant);
}

// The words are read as Latin-1 and compared with normalized text, so they must be plain ASCII,
// lower case and without spaces, as in KeyWords.
bool ContainsAny(const QString& AText, std::initializer_list<const char*> AWords)
{
    for (const char* w : AWords)
        if (AText.contains(QString::fromLatin1(w)))
            return true;
    return false;
}

// One rule of the key word table: a hit on any one of Words gives Kind. Variant has a meaning only
// beside akMaternity, so other rules leave the default.
struct TKeyWord {
    std::initializer_list<const char*> Words;
    AK Kind;
    ML Variant = ML::mlMaternity;
};

// Tried in this order: "urlop opiekuńczy" must be the carer's leave before "opiek" makes it a care.
const TKeyWord KeyWords[] = {
    {{"poratowania"}, AK::akHealthLeave},
    {{"wdrodze"}, AK::akCommute},
    {{"wypadekprzypracy", "zawodow", "wypadkow"}, AK::akWorkAccident},
    {{"rehabilit"}, AK::akRehabilitation},
    {{"ojcowsk"}, AK::akMaternity, ML::mlPaternity},
    {{"rodzicielsk"}, AK::akMaternity, ML::mlParental},
    {{"macierzynsk"}, AK::akMaternity, ML::mlMaternity},
    {{"wychowawcz"}, AK::akParentalLeave},
    {{"urlopopiekunczy", "1731"}, AK::akCarerLeave},
    {{"188", "do14"}, AK::akChildCare},
    {{"opiek"}, AK::akCare},
    {{"silawyzsza", "1481"}, AK::akForceMajeure},
    {{"nazadanie"}, AK::akLeaveOnDemand},
    {{"okolicznosciow"}, AK::akOccasional},
    {{"wypoczynkow"}, AK::akLeave},
    {{"bezplatn"}, AK::akUnpaidLeave},
    {{"nieusprawiedliwion"}, AK::akUnexcused},
    {{"usprawiedliwion"}, AK::akExcusedUnpaid},
    {{"ciaz"}, AK::akPregnancy},
    {{"chorob", "zwolnienielekarskie", "niezdolnosc", "ezla"}, AK::akSickness},
};

// Works through the groups of one run. It keeps references to the repository and the user name, so
// both must outlive it, and it reads the employee list once, when built.
class TGroupRun {
public:
    TGroupRun(TPayrollRepository& ARepo, qint32 ACompanyId, const QString& AUser, bool ASave)
        : FRepo(ARepo), FCompany(ACompanyId), FUser(AUser), FSave(ASave), FPersons(ARepo.GetEmployees(ACompanyId, true)), FByPesel(FPersons)
    {
    }

    // Decides one group and returns its report line. Failures it foresees, and an Exception from
    // the write, become a piaError line, so the remaining groups still get their turn.
    TPayrollImportLine Line(const TPriorAbsenceGroup& AGroup)
    {
        const TPriorAbsenceEntry& g = AGroup.Entry;
        QString d = PriorAbsenceText(g.Kind, g.MaternityLeave, g.DateFrom, g.DateTo);
        const QString sources = AGroup.Sources.isEmpty() ? QString() : QStringLiteral(" (") + AGroup.Sources.join(QStringLiteral(", ")) + u')';
        d += sources;
        const int index = FByPesel.IndexOf(g.Pesel);
        if (index < 0)
            return MakeImportLine(g.Row, g.PersonName, g.Pesel, piaError,
                                  d + QStringLiteral(" - brak osoby w kartotece (najpierw import pracowników i umów o pracę)."));
        const TContractPerson& person = FPersons[index];
        const auto line = [&](TPayrollImportAction AAction, const QString& AText) {
            return MakeImportLine(g.Row, person.LastFirstName(), g.Pesel, AAction, AText);
        };
        // The absences of a person are read at that person's first group and then kept up to date
        // here. Reading them again in a run without saving would lose what earlier groups had
        // added.
        if (!FAbsences.contains(person.Id))
            FAbsences.insert(person.Id, FRepo.GetAbsences(FCompany, person.Id, 0, 0));
        // A reference into the hash, valid because nothing is inserted into FAbsences further down
        // in this call.
        TAbsences& onFile = FAbsences[person.Id];
        const TEmploymentContracts contracts = FRepo.GetContracts(FCompany, person.Id);

        // Zero means "no such day". The walk finds the first day settled in the program and the
        // last day before it: for 10-20 March with a contract settled from the 15th they are the
        // 15th and the 14th. It still goes on to the end, because each day must fall within a
        // contract.
        TDateTime firstProgramDay = 0, lastPriorDay = 0;
        for (TDateTime day = DateOf(g.DateFrom); day <= DateOf(g.DateTo); day += 1) {
            bool active = false, settled = false;
            for (const TEmploymentContract& c : contracts)
                if (c.ActiveOn(day)) {
                    active = true;
                    // Contracts may overlap, and one of them being settled on the day is enough.
                    settled = settled || c.IsSettledOn(day);
                }
            if (!active)
                return line(piaError, QStringLiteral("%1 - dzień %2 poza umową o pracę pracownika (najpierw przebieg zatrudnienia: import "
                                                     "pracowników i umów albo „Przebieg zatrudnienia...”).")
                                          .arg(d, DateToText(day)));
            if (settled && firstProgramDay == 0)
                firstProgramDay = day;
            // Stops moving once a settled day has been met, so the part to import is one unbroken
            // stretch from the group's start.
            if (firstProgramDay == 0)
                lastPriorDay = day;
        }
        // The very first day is already settled in the program, so nothing is left to import.
        if (lastPriorDay == 0)
            return line(piaError, QStringLiteral("%1 - okres rozliczany w programie (umowa - „W programie od”): nieobecność wpisz w programie.").arg(d));

        // Ends at lastPriorDay, not at the group's own end; the days cut off are only mentioned in
        // the report, through tail.
        TAbsence absence = NewAbsence(FCompany, person.Id, g.Kind, g.DateFrom, lastPriorDay);
        absence.MaternityLeave = g.MaternityLeave;
        absence.Certificate = g.Certificate;
        absence.Notes = g.Notes;
        // This mark is what lets a later group or import recognise the absence and extend it.
        absence.PriorProgram = true;
        const QString tail = firstProgramDay == 0
                                 ? QString()
                                 : QStringLiteral("; dni od %1 rozliczane w programie - wpisz je jako nieobecność w programie").arg(DateToText(firstProgramDay));

        TPayrollImportAction action = piaNew;
        TAbsence toWrite = absence;
        QString error;
        bool continued = false;
        const int limit = PriorAbsenceMaxDays(g.Kind);
        for (const TAbsence& a : onFile) {
            // The added day makes neighbours count as touching: one on file until the 5th touches
            // one that starts on the 6th. Such a neighbour may be extended, while one of another
            // kind is an error only if it overlaps.
            const bool touches = DateOf(a.DateFrom) <= DateOf(absence.DateTo) + 1 && DateOf(a.DateTo) + 1 >= DateOf(absence.DateFrom);
            if (!touches)
                continue;
            // An absence of the same kind without the PriorProgram mark is never extended; it goes
            // to the overlap test below.
            if (a.PriorProgram && SameKind(a.Kind, a.MaternityLeave, absence.Kind, absence.MaternityLeave)) {
                // A group changes at most one absence on file. A second match would mean merging
                // two stored absences, which is left to the user.
                if (continued) {
                    error = QStringLiteral("łączy się z kolejną nieobecnością z kartoteki (%1) - popraw nieobecności ręcznie.")
                                .arg(DatesText(a.DateFrom, a.DateTo));
                    break;
                }
                continued = true;
                // Already covered by the absence on file. The loop goes on, since another absence
                // may still clash.
                if (a.DateFrom <= absence.DateFrom && a.DateTo >= absence.DateTo) {
                    action = piaUnchanged;
                    toWrite = a;
                    continue;
                }
                // Starts as a copy of the stored absence, so it keeps its Id, notes and any
                // certificate, and only the dates widen: 1-5 on file and 6-10 imported give 1-10.
                TAbsence extended = a;
                extended.DateFrom = std::min(a.DateFrom, absence.DateFrom);
                extended.DateTo = std::max(a.DateTo, absence.DateTo);
                if (extended.Certificate.isEmpty())
                    extended.Certificate = absence.Certificate;
                // Run limited the group alone; together with the days on file it can still be too
                // long.
                if (DaysOf(extended.DateFrom, extended.DateTo) > limit) {
                    error = QStringLiteral("razem z nieobecnością z kartoteki (%1) dłuższa niż %2 dni - podziel ją ręcznie.")
                                .arg(DatesText(a.DateFrom, a.DateTo))
                                .arg(limit);
                    break;
                }
                action = piaUpdate;
                toWrite = extended;
            } else if (a.Overlaps(absence.DateFrom, absence.DateTo)) {
                error = QStringLiteral("nakłada się na inną nieobecność pracownika (%1, %2).")
                            .arg(AbsenceKindText(a.Kind), DatesText(a.DateFrom, a.DateTo));
                break;
            }
        }
        // Checks what would end up on file, so for an extension the whole widened absence and not
        // just the imported part.
        if (error.isEmpty()) {
            const TAbsenceValidationResult v = ValidateAbsence(toWrite);
            if (!v.Valid)
                error = v.Message;
        }
        if (!error.isEmpty())
            return line(piaError, d + QStringLiteral(" - ") + error);
        // A failed write returns from here, before the list below is updated, so later groups are
        // not compared with an absence that was not stored.
        if (FSave && action != piaUnchanged) {
            try {
                // Within an import's transaction: a failed absence undoes only its own writes.
                RunInSavepoint(FRepo.Connection(), [&] { FRepo.SaveAbsence(toWrite, FUser); });
            } catch (const Exception& e) {
                return line(piaError, d + QStringLiteral(" - zapis: ") + e.Message());
            }
        }
        // Later groups of the person are checked against this one as if it were written.
        const int stored = toWrite.Id != 0 ? TAbsenceArrayHelper::IndexOf(onFile, toWrite.Id) : -1;
        // An extended absence replaces its old copy; without a match by Id it is appended.
        if (stored >= 0)
            onFile[stored] = toWrite;
        else
            onFile.append(toWrite);

        switch (action) {
        case piaUpdate:
            return line(action, QStringLiteral("przedłużenie nieobecności z kartoteki do ") + DatesText(toWrite.DateFrom, toWrite.DateTo)
                                    + QStringLiteral(": ") + d + tail);
        case piaUnchanged: return line(action, QStringLiteral("nieobecność jest w kartotece: ") + d);
        default: break;
        }
        // Built anew from toWrite instead of using d, because d shows the group's full dates and
        // the end may have been cut at lastPriorDay.
        return line(piaNew, PriorAbsenceText(toWrite.Kind, toWrite.MaternityLeave, toWrite.DateFrom, toWrite.DateTo) + sources + tail);
    }

private:
    TPayrollRepository& FRepo;
    qint32 FCompany;
    // A reference, not a copy: the caller's string must live as long as this object.
    const QString& FUser;
    bool FSave;
    // Must stay declared before FByPesel, which is built from it, as members are initialised in
    // order of declaration. Positions found by FByPesel index this list, so it must not be
    // reordered or shortened.
    TContractPersons FPersons;
    const TPersonsByPesel FByPesel;
    QHash<qint32, TAbsences> FAbsences;
};

} // namespace

// The longest absence, in days with both ends counted, that joining may produce. It applies both
// when entries are grouped and when an absence on file is extended; a length equal to the limit
// passes.
int PriorAbsenceMaxDays(TAbsenceKind AKind)
{
    return AKind == AK::akParentalLeave ? 1096 : 366;
}

QString PriorAbsenceText(TAbsenceKind AKind, TMaternityLeave AVariant, TDateTime AFrom, TDateTime ATo)
{
    const QString kind = AKind == AK::akMaternity ? MaternityLeaveText(AVariant) : AbsenceKindText(AKind);
    return QStringLiteral("%1 %2 (%3 dni)").arg(kind, DatesText(AFrom, ATo)).arg(DaysOf(AFrom, ATo));
}

// On an unknown code returns false and leaves AKind as it was, but AVariant is reset in either
// case. A code carries no variant, so 311 gives mlMaternity.
bool TPriorAbsenceImport::RsaKindOf(const QString& ACode, TAbsenceKind& AKind, TMaternityLeave& AVariant)
{
    static const QHash<QString, AK> codes = {
        {QStringLiteral("331"), AK::akSickness},      {QStringLiteral("332"), AK::akSickness},       {QStringLiteral("333"), AK::akSickness},
        {QStringLiteral("334"), AK::akSickness},      {QStringLiteral("313"), AK::akSickness},       {QStringLiteral("314"), AK::akWorkAccident},
        {QStringLiteral("312"), AK::akCare},          {QStringLiteral("311"), AK::akMaternity},      {QStringLiteral("321"), AK::akRehabilitation},
        {QStringLiteral("322"), AK::akRehabilitation}, {QStringLiteral("111"), AK::akUnpaidLeave},   {QStringLiteral("121"), AK::akParentalLeave},
        {QStringLiteral("122"), AK::akParentalLeave}, {QStringLiteral("131"), AK::akCarerLeave},     {QStringLiteral("151"), AK::akExcusedUnpaid},
        {QStringLiteral("152"), AK::akUnexcused},
    };
    AVariant = ML::mlMaternity;
    const auto it = codes.constFind(ACode.trimmed());
    if (it == codes.cend())
        return false;
    AKind = it.value();
    return true;
}

// Goes from the most exact test to the loosest: a three-digit code, the full name of a kind or
// maternity variant, then parts of words. Returns false for empty or unrecognised text, with AKind
// untouched.
bool TPriorAbsenceImport::KindOf(const QString& AText, TAbsenceKind& AKind, TMaternityLeave& AVariant)
{
    AVariant = ML::mlMaternity;
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    static const QRegularExpression threeDigits(QStringLiteral("^\\d{3}$"));
    // Three digits alone are a report code or nothing: "188" fails here, while "art. 188" goes on
    // to the key words and gives akChildCare.
    if (threeDigits.match(text).hasMatch())
        return RsaKindOf(text, AKind, AVariant);
    const QString t = TPayrollImportFields::Normalize(text);
    // Relies on the kinds being numbered without gaps up to akHealthLeave; one numbered above it
    // would not be found by its full name. The loop over variants depends on mlPaternity in the
    // same way.
    for (int k = 0; k <= int(AK::akHealthLeave); ++k)
        if (t == TPayrollImportFields::Normalize(AbsenceKindText(AK(k)))) {
            AKind = AK(k);
            return true;
        }
    for (int v = 0; v <= int(ML::mlPaternity); ++v)
        if (t == TPayrollImportFields::Normalize(MaternityLeaveText(ML(v)))) {
            AKind = AK::akMaternity;
            AVariant = ML(v);
            return true;
        }
    if (t.contains(QStringLiteral("poratowania"))) {
        AKind = AK::akHealthLeave;
        return true;
    }
    // Needs both words, so it can't be a row of KeyWords, and must come before them, where "ciaz"
    // alone gives akPregnancy.
    if (t.contains(QStringLiteral("badan")) && t.contains(QStringLiteral("ciaz"))) {
        AKind = AK::akPrenatalExam;
        return true;
    }
    if (t.contains(QStringLiteral("dawc"))) {
        AKind = AK::akDonor;
        return true;
    }
    // The first hit wins, so a word that contains another must stand earlier: "nieusprawiedliwion"
    // before "usprawiedliwion". Likewise "choroba zawodowa" is caught by "zawodow" before "chorob"
    // could make it akSickness.
    for (const TKeyWord& w : KeyWords)
        if (ContainsAny(t, w.Words)) {
            AKind = w.Kind;
            AVariant = w.Variant;
            return true;
        }
    // Compared as a whole, since so short a text could turn up by chance inside a longer
    // description.
    if (t == QStringLiteral("l4")) {
        AKind = AK::akSickness;
        return true;
    }
    return false;
}

// Doesn't throw on a bad entry: the reason goes into Error, and Run turns it into a report line.
// The document number serves as Row, so it also sets the order of the report.
TPriorAbsenceEntry TPriorAbsenceImport::FromRsa(const TKeduRsaEntry& AEntry)
{
    TPriorAbsenceEntry e;
    e.Row = AEntry.DocumentNo;
    e.Pesel = AEntry.Pesel;
    e.PersonName = TPayrollImportValues::NameCase((AEntry.LastName + u' ' + AEntry.FirstName).trimmed());
    e.DateFrom = AEntry.DateFrom;
    e.DateTo = AEntry.DateTo;
    e.Source = QStringLiteral("RSA ") + AEntry.Code;
    // The month is padded to two digits: year 2024 and month 3 give "2024-03".
    e.Notes = QStringLiteral("Raport ZUS RSA %1-%2").arg(AEntry.Year).arg(AEntry.Month, 2, 10, QChar(u'0'));
    // Tested before the lookup, because 329 is not in the table of codes and would otherwise be
    // reported as an error. A skipped entry leaves no line in the report.
    if (AEntry.Code.trimmed() == QStringLiteral("329")) {
        e.Skip = true;
        return e;
    }
    if (!RsaKindOf(AEntry.Code, e.Kind, e.MaternityLeave))
        e.Error = QStringLiteral("kod %1 raportu RSA bez odpowiednika w programie - nieobecność wpisz ręcznie.").arg(AEntry.Code);
    else if (AEntry.DateFrom == 0 || AEntry.DateTo == 0 || DateOf(AEntry.DateFrom) > DateOf(AEntry.DateTo))
        e.Error = QStringLiteral("kod %1 raportu RSA bez poprawnego okresu od - do.").arg(AEntry.Code);
    return e;
}

// Lines for faulty entries come first, in the order of input, followed by one line for each group.
// A bad entry doesn't hold back the good ones.
TPayrollImportLines TPriorAbsenceImport::Run(TPayrollRepository& ARepository, const TPriorAbsenceEntries& AEntries, qint32 ACompanyId,
                                             const QString& AUser, bool ASave)
{
    TGroupRun run(ARepository, ACompanyId, AUser, ASave);
    TPayrollImportLines lines;
    TPriorAbsenceEntries good;
    for (const TPriorAbsenceEntry& e : AEntries) {
        if (e.Skip)
            continue;
        if (!e.Error.isEmpty())
            lines << MakeImportLine(e.Row, e.PersonName, e.Pesel, piaError, e.Source.isEmpty() ? e.Error : e.Source + QStringLiteral(": ") + e.Error);
        else
            good << e;
    }
    // Brings entries that may be joined next to each other, by ascending start, because the loop
    // below compares an entry only with the last group.
    std::stable_sort(good.begin(), good.end(), [](const TPriorAbsenceEntry& a, const TPriorAbsenceEntry& b) {
        if (a.Pesel != b.Pesel)
            return a.Pesel < b.Pesel;
        if (a.Kind != b.Kind)
            return int(a.Kind) < int(b.Kind);
        if (DateOf(a.DateFrom) != DateOf(b.DateFrom))
            return DateOf(a.DateFrom) < DateOf(b.DateFrom);
        return a.Row < b.Row;
    });
    QList<TPriorAbsenceGroup> groups;
    for (const TPriorAbsenceEntry& e : good) {
        if (!groups.isEmpty()) {
            TPriorAbsenceGroup& g = groups.last();
            TPriorAbsenceEntry& ge = g.Entry;
            // The later of the two ends, so an entry lying wholly inside the group doesn't shorten
            // it.
            const TDateTime last = std::max(DateOf(ge.DateTo), DateOf(e.DateTo));
            // Overlapping or directly following entries are joined: 1-31 January and 1-10 February
            // become one group of 41 days. An entry that would take the group over the limit
            // starts a new one.
            if (ge.Pesel == e.Pesel && SameKind(ge.Kind, ge.MaternityLeave, e.Kind, e.MaternityLeave)
                && DateOf(e.DateFrom) <= DateOf(ge.DateTo) + 1 && DaysOf(ge.DateFrom, last) <= PriorAbsenceMaxDays(e.Kind)) {
                ge.DateTo = last;
                if (ge.Certificate.isEmpty())
                    ge.Certificate = e.Certificate;
                if (!e.Source.isEmpty() && !g.Sources.contains(e.Source))
                    g.Sources << e.Source;
                // The group is reported under the lowest row number of its entries; zero or less
                // means the row is unknown.
                if (e.Row > 0 && (ge.Row <= 0 || e.Row < ge.Row))
                    ge.Row = e.Row;
                continue;
            }
        }
        TPriorAbsenceGroup g;
        // Notes come from this first entry alone; those of entries joined later are dropped,
        // whereas their sources are collected.
        g.Entry = e;
        if (!e.Source.isEmpty())
            g.Sources << e.Source;
        groups << g;
    }
    // Back from the order needed for joining to the order of the source, which is then the order
    // of both the report and the writes.
    std::stable_sort(groups.begin(), groups.end(), [](const TPriorAbsenceGroup& a, const TPriorAbsenceGroup& b) {
        if (a.Entry.Row != b.Entry.Row)
            return a.Entry.Row < b.Entry.Row;
        return DateOf(a.Entry.DateFrom) < DateOf(b.Entry.DateFrom);
    });
    for (const TPriorAbsenceGroup& g : groups)
        lines << run.Line(g);
    return lines;
}

// Turns each table row into an entry, faulty ones included, and leaves grouping, checks and
// writing to Run.
TPayrollImportResult TPayrollImporter::RunAbsences(const TPayrollTableFile& ATable, const TPayrollImportMapping& AMapping,
                                                   const TPayrollImportSettings& ASettings, const QString& AUser, bool ASave)
{
    RequireImportRight(ASave);
    const TRowValues values = TRowValues::Create(pikAbsences, ATable, AMapping);
    const auto v = [&](int ARow, const char* AKey) { return values.Value(ARow, QString::fromLatin1(AKey)); };
    const auto caption = [&](const char* AKey) { return values.Caption(QString::fromLatin1(AKey)); };
    static const QRegularExpression threeDigits(QStringLiteral("^\\d{3}$"));
    TPriorAbsenceEntries entries;
    for (int r = 0; r < ATable.RowCount(); ++r) {
        TPriorAbsenceEntry e;
        e.Row = values.FileRow(r);
        // Separators typed into the number are dropped, so differently written copies of one PESEL
        // still group together.
        e.Pesel = DigitsOnly(v(r, "pesel"));
        e.PersonName = TPayrollImportValues::NameCase((v(r, "nazwisko") + u' ' + v(r, "imie")).trimmed());
        e.Certificate = v(r, "zaswiadczenie");
        e.Notes = v(r, "uwagi");
        // Without notes of its own, the absence records the name of the file it came from, without
        // the folder.
        if (e.Notes.isEmpty() && !ASettings.SourceName.isEmpty())
            e.Notes = QStringLiteral("Z pliku ") + QFileInfo(ASettings.SourceName).fileName();
        const QString kind = v(r, "rodzaj"), from = v(r, "od");
        QString to = v(r, "do");
        // An empty end date means an absence of one day.
        if (to.isEmpty())
            to = from;
        // The conditions also fill the entry: KindOf and TryDate write into e as the chain goes
        // down. It stops at the first problem, so a row gets one error, and the order of dates is
        // compared only once both have been read.
        if (e.Pesel.isEmpty())
            e.Error = QStringLiteral("Brak PESEL-u.");
        else if (!TPriorAbsenceImport::KindOf(kind, e.Kind, e.MaternityLeave))
            e.Error = QStringLiteral("%1: nieznany rodzaj „%2” (np. zwolnienie lekarskie, zasiłek opiekuńczy, urlop bezpłatny, urlop "
                                     "wychowawczy albo kod ZUS z raportu RSA: 331, 313, 111, 121).")
                          .arg(caption("rodzaj"), kind);
        else if (!TPayrollImportValues::TryDate(from, e.DateFrom))
            e.Error = QStringLiteral("%1: „%2” nie jest datą.").arg(caption("od"), from);
        else if (!TPayrollImportValues::TryDate(to, e.DateTo))
            e.Error = QStringLiteral("%1: „%2” nie jest datą.").arg(caption("do"), to);
        else if (DateOf(e.DateFrom) > DateOf(e.DateTo))
            e.Error = QStringLiteral("%1 wcześniejsza niż %2.").arg(caption("do"), caption("od"));
        // Set only when the kind was given as a code, so that the report shows the codes behind a
        // joined absence, such as "kod 331, kod 313".
        if (threeDigits.match(kind).hasMatch())
            e.Source = QStringLiteral("kod ") + kind;
        entries << e;
    }
    TPayrollImportResult result;
    result.Lines = TPriorAbsenceImport::Run(*FPayroll, entries, ASettings.CompanyId, AUser, ASave);
    return result;
}
