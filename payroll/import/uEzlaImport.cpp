/*
 * Turns documents read from e-ZLA files into absence records of one company, in two stages with a
 * user's choice between them. Plan loads the company's people, contracts and absences, matches
 * documents to them by PESEL and certificate key, and returns rows that propose a change, a skip
 * or an error, saving nothing itself. Apply then writes the selected rows, each in a transaction
 * of its own. Between the stages the rows carry the complete records to be written, so Apply does
 * no planning again. The lookup tables hold positions in the loaded lists and are valid only until
 * the next Load.
 */
#include "payroll/import/uEzlaImport.h"

#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>
#include <cmath>

namespace {

// Longest note kept, in UTF-16 code units; Cut drops whatever lies beyond it from the end.
constexpr int NotesLimit = 500;

// Drops the time of day, so that comparisons and day loops work on whole days: a value of 14:30
// counts as midnight of the same date.
TDateTime Day(TDateTime AValue)
{
    return std::floor(AValue);
}

QString Short(TDateTime ADate)
{
    return DateToText(ADate);
}

QString Iso(TDateTime ADate)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate);
}

QString Joined(const QStringList& AParts)
{
    return AParts.join(QStringLiteral("; "));
}

QString Cut(const QString& AText)
{
    return AText.left(NotesLimit);
}

// Code unit by code unit, only a-z folded to upper case.
int CompareNames(const QString& A, const QString& B)
{
    const auto fold = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
    };
    const qsizetype n = std::min(A.size(), B.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Letters outside a-z compare by their code value, so Ł (U+0141) sorts after Z (U+005A),
        // and ł is not equal to Ł.
        const char16_t a = fold(A[i]), b = fold(B[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

// Kinds whose first five days PlanNew turns into unpaid absence under code C. Care is not among
// them, which lets the care branch there count on a single prepared record.
bool SplitsForCodeC(TAbsenceKind AKind)
{
    return AKind == TAbsenceKind::akSickness || AKind == TAbsenceKind::akPregnancy || AKind == TAbsenceKind::akCommute
        || AKind == TAbsenceKind::akDonor;
}

} // namespace

QString EzlaImportActionText(TEzlaImportAction AAction)
{
    switch (AAction) {
    case eaAdd: return QStringLiteral("Dodanie");
    case eaInterruptLeave: return QStringLiteral("Przerwanie urlopu");
    case eaUpdate: return QStringLiteral("Zmiana");
    case eaDelete: return QStringLiteral("Usunięcie");
    case eaSkip: return QStringLiteral("Pominięte");
    case eaError: return QStringLiteral("Do wpisania ręcznie");
    }
    return {};
}

// Skipped and failed rows never qualify, and a row already saved stops qualifying, so running
// Apply twice over the same rows does not write them twice.
bool TEzlaImportRow::CanApply() const
{
    return !Done && (Action == eaAdd || Action == eaInterruptLeave || Action == eaUpdate || Action == eaDelete);
}

// Looks for the one part that contains the new last day and runs past it, and returns a shortened
// copy; the list is untouched. With parts 1-5 March and 6-20 March, a new last day of 10 March
// gives 6-10 March. A new last day of 4 March is refused, because the second part would have to
// disappear whole, and 20 March is refused because nothing would be cut. On false AShortened is a
// default record and AError holds the reason.
bool ShortenEzlaAbsences(const TAbsences& AAbsences, TDateTime ANewLast, TAbsence& AShortened, QString& AError)
{
    const TDateTime last = Day(ANewLast);
    AShortened = TAbsence();
    AError.clear();
    // This check runs over all parts before any is shortened; otherwise the first part could be
    // cut while a later one stayed beyond the new end.
    for (const TAbsence& a : AAbsences)
        if (last < Day(a.DateFrom)) {
            AError = QStringLiteral("zwolnienie zapisane w kilku nieobecnościach (kod C) - skróć je ręcznie");
            return false;
        }
    for (const TAbsence& a : AAbsences)
        if (Day(a.DateFrom) <= last && Day(a.DateTo) > last) {
            AShortened = a;
            AShortened.DateTo = last;
            return true;
        }
    AError = QStringLiteral("brak dni do skrócenia");
    return false;
}

// Splits a period, both ends included, into runs of days free of annual leave. For 1-10 March with
// leave on 4-6 March it gives 1-3 and 7-10. The result is empty when leave covers every day or
// when the period ends before it starts.
TDayRanges DaysOutsideLeave(const TAbsences& AAbsences, TDateTime AFrom, TDateTime ATo)
{
    TDayRanges ranges;
    for (TDateTime d = Day(AFrom); d <= Day(ATo); d += 1) {
        const bool inLeave = std::any_of(AAbsences.cbegin(), AAbsences.cend(), [d](const TAbsence& a) {
            return AbsenceKindIsAnnualLeave(a.Kind) && a.Overlaps(d, d);
        });
        if (inLeave)
            continue;
        // Both sides are whole day numbers, so the exact comparison holds; a day right after the
        // last range extends it, and any other day opens a new one.
        if (!ranges.isEmpty() && ranges.last().DateTo == d - 1)
            ranges.last().DateTo = d;
        else
            ranges.append({d, d});
    }
    return ranges;
}

// The cut falls on the end of the joined text, so earlier notes survive and the added one is the
// first to lose characters.
QString AppendEzlaNote(const QString& ANotes, const QString& AText)
{
    const QString notes = ANotes.trimmed();
    return Cut(notes.isEmpty() ? AText : notes + QStringLiteral("; ") + AText);
}

TEzlaImport::TEzlaImport(TPayrollRepository* ARepository, const TCompany& ACompany)
    : FRepository(ARepository), FCompany(ACompany)
{
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Import e-ZLA wymaga repozytorium kadr i płac."));
}

// Care takes precedence over code B, and whatever is neither becomes plain sickness. More specific
// kinds, such as commute, are not derived here; they survive only from absences entered by hand
// (see PlanNew).
TAbsenceKind TEzlaImport::KindOf(const TEzlaDocument& ADocument)
{
    if (ADocument.IsCare())
        return TAbsenceKind::akCare;
    if (ADocument.HasCode(u'B'))
        return TAbsenceKind::akPregnancy;
    return TAbsenceKind::akSickness;
}

// Reads the lists afresh and rebuilds every lookup from them. The lookups store positions, not
// copies, so changing or reordering a list without rebuilding them would point to wrong records.
void TEzlaImport::Load()
{
    FPersons = FRepository->GetEmployees(FCompany.Id, true);
    FContracts = FRepository->GetContracts(FCompany.Id, 0);
    FAbsences = FRepository->GetAbsences(FCompany.Id, 0, 0, 0);
    FPersonByPesel.clear();
    FContractsByPerson.clear();
    FAbsencesByPerson.clear();
    FAbsencesByKey.clear();
    for (int i = 0; i < FPersons.size(); ++i) {
        // Compared by digits alone. When two people share a number the first in the list wins, and
        // people without one are not found by PESEL at all.
        const QString pesel = DigitsOnly(FPersons[i].Pesel);
        if (!pesel.isEmpty() && !FPersonByPesel.contains(pesel))
            FPersonByPesel.insert(pesel, i);
    }
    for (int i = 0; i < FContracts.size(); ++i)
        FContractsByPerson[FContracts[i].PersonId].append(i);
    for (int i = 0; i < FAbsences.size(); ++i) {
        FAbsencesByPerson[FAbsences[i].PersonId].append(i);
        // An absence whose certificate gives no key is reachable only through its person, so
        // hand-entered absences without a number never count as a loaded certificate.
        const QString key = EzlaDocumentKey(FAbsences[i].Certificate);
        if (!key.isEmpty())
            FAbsencesByKey[key].append(i);
    }
    // The order matters beyond display: PlanDocument, PlanLoaded and PlanCorrection take the first
    // and last element of a certificate's absences as its beginning and end.
    const auto byFirstDay = [this](int a, int b) { return Day(FAbsences[a].DateFrom) < Day(FAbsences[b].DateFrom); };
    for (QList<int>& list : FAbsencesByPerson)
        std::stable_sort(list.begin(), list.end(), byFirstDay);
    for (QList<int>& list : FAbsencesByKey)
        std::stable_sort(list.begin(), list.end(), byFirstDay);
}

// Returns a position in FPersons, not a person Id; -1 means nobody was found or the number had no
// digits.
int TEzlaImport::FindPerson(const QString& APesel) const
{
    const QString pesel = DigitsOnly(APesel);
    return pesel.isEmpty() ? -1 : FPersonByPesel.value(pesel, -1);
}

// Copies of the absences stored under one certificate, ordered by first day. There can be several,
// because code C or leave during care splits a certificate into parts.
TAbsences TEzlaImport::AbsencesWithKey(const QString& AKey) const
{
    TAbsences result;
    if (AKey.isEmpty())
        return result;
    for (int i : FAbsencesByKey.value(AKey))
        result.append(FAbsences[i]);
    return result;
}

TAbsences TEzlaImport::PersonAbsences(qint32 APersonId) const
{
    TAbsences result;
    for (int i : FAbsencesByPerson.value(APersonId))
        result.append(FAbsences[i]);
    return result;
}

// Narrows a period to the days under an employment contract. A certificate for 1-20 March with a
// contract ending on 15 March gives 1-15 and a message about the rest. Walking day by day lets
// adjoining contracts count as one: 1-10 and 11-20 leave no gap, while 1-8 and 12-20 are an error,
// since a single period cannot leave out the days between.
TEzlaImport::TClip TEzlaImport::ClipToContracts(qint32 APersonId, TDateTime AFrom, TDateTime ATo) const
{
    const QList<int> contracts = FContractsByPerson.value(APersonId);
    TClip clip;
    TDateTime first = 0, last = 0;
    bool covered = false, uncoveredAfterCovered = false, gap = false;
    for (TDateTime d = Day(AFrom); d <= Day(ATo); d += 1) {
        const bool active = std::any_of(contracts.cbegin(), contracts.cend(), [&](int i) { return FContracts[i].ActiveOn(d); });
        if (active) {
            // Uncovered days become a gap only when a covered day follows them; at the end of the
            // period they are merely clipped.
            if (uncoveredAfterCovered)
                gap = true;
            if (!covered)
                first = d;
            covered = true;
            last = d;
        } else if (covered) {
            uncoveredAfterCovered = true;
        }
    }
    if (!covered) {
        clip.Error = QStringLiteral("zwolnienie %1 - %2 poza okresem umowy o pracę pracownika").arg(Short(AFrom), Short(ATo));
        return clip;
    }
    if (gap) {
        clip.Error = QStringLiteral("zwolnienie obejmuje dni między umowami o pracę - wpisz nieobecności osobno dla każdej umowy");
        return clip;
    }
    QStringList info;
    if (first > Day(AFrom))
        info << QStringLiteral("dni %1 - %2 przed umową o pracę pominięte").arg(Short(AFrom), Short(first - 1));
    if (last < Day(ATo))
        info << QStringLiteral("dni %1 - %2 po zakończeniu umowy o pracę pominięte (zasiłek po ustaniu zatrudnienia wypłaca ZUS)")
                    .arg(Short(last + 1), Short(ATo));
    clip.Ok = true;
    clip.DateFrom = first;
    clip.DateTo = last;
    clip.Info = Joined(info);
    return clip;
}

// Plans how one annual leave gives way to a certificate and records the pieces in the row; nothing
// is saved until ApplyRow. Leave 1-14 March against a certificate for 5-8 March becomes 1-4 and
// 9-14. Against 5-20 March only 1-4 remains, against 1-8 March only 9-14, and a certificate
// covering the whole leave puts it on the delete list.
void TEzlaImport::InterruptLeave(const TAbsence& ALeave, TDateTime AFrom, TDateTime ATo, TEzlaImportRow& ARow,
                                 QStringList& AMessages)
{
    int days = 0;
    Currency hours;
    // Only days of this leave that carry hours are counted, so a day with zero hours inside the
    // certificate's period does not go back to the leave pool.
    for (const TAbsenceDay& d : FRepository->AbsenceDays(ALeave.PersonId))
        if (d.AbsenceId == ALeave.Id && Day(d.Date) >= Day(AFrom) && Day(d.Date) <= Day(ATo) && d.Hours > Currency()) {
            ++days;
            hours += d.Hours;
        }
    const QString hoursText = FormatCurr(QStringLiteral("0.##"), hours);
    const QString note = QStringLiteral("urlop przerwany zwolnieniem lekarskim %1 - %2 (art. 166 KP): %3 dni (%4 godz.) do "
                                        "udzielenia w innym terminie")
                             .arg(Iso(AFrom), Iso(ATo))
                             .arg(days)
                             .arg(hoursText);
    ARow.LeavesBefore.append(ALeave);
    const bool before = Day(ALeave.DateFrom) < Day(AFrom);
    const bool after = Day(ALeave.DateTo) > Day(ATo);
    QString outcome;
    if (before || after) {
        // The kept piece is a copy with the leave's own Id, so it changes the existing record.
        // When leave remains on both sides this is the earlier piece.
        TAbsence kept = ALeave;
        if (before)
            kept.DateTo = Day(AFrom) - 1;
        else
            kept.DateFrom = Day(ATo) + 1;
        kept.Notes = AppendEzlaNote(kept.Notes, note);
        ARow.LeaveChanges.append(kept);
        outcome = QStringLiteral("zostaje %1 - %2").arg(Short(kept.DateFrom), Short(kept.DateTo));
        if (before && after) {
            TAbsence rest = ALeave;
            // The tail must be a new record; with the copied Id and Version it would be a second
            // change to the piece kept above.
            rest.Id = 0;
            rest.Version = 0;
            rest.DateFrom = Day(ATo) + 1;
            // Starts from the original notes, not from those of the kept piece, so the count of
            // days to be granted again appears on one record only.
            rest.Notes = AppendEzlaNote(ALeave.Notes, QStringLiteral("część urlopu po zwolnieniu lekarskim %1 - %2 (art. 166 KP)")
                                                          .arg(Iso(AFrom), Iso(ATo)));
            ARow.LeaveChanges.append(rest);
            outcome += QStringLiteral(" i %1 - %2").arg(Short(rest.DateFrom), Short(rest.DateTo));
        }
    } else {
        ARow.LeaveDeletes.append(ALeave);
        outcome = QStringLiteral("usunięty (w całości w okresie zwolnienia)");
    }
    AMessages << QStringLiteral("przerwanie urlopu (art. 166 KP): %1 %2 - %3 %4; %5 dni (%6 godz.) wraca do puli urlopu")
                     .arg(AbsenceKindText(ALeave.Kind), Short(ALeave.DateFrom), Short(ALeave.DateTo), outcome)
                     .arg(days)
                     .arg(hoursText);
}

// Lists approved payrolls whose period shares at least one day with the given one, each number
// once and separated by commas. Items without a period start are passed over, and an empty result
// means there are none.
QString TEzlaImport::ApprovedPayrolls(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    QStringList numbers;
    const auto reads = PayrollWriteReads();
    for (const TPayrollItem& item : FRepository->GetPersonItems(APersonId))
        if (item.PayrollStatus == TPayrollStatus::prsApproved && item.PeriodFrom != 0 && Day(item.PeriodFrom) <= Day(ATo)
            && Day(item.PeriodTo) >= Day(AFrom) && !numbers.contains(item.PayrollNumber))
            numbers << item.PayrollNumber;
    return numbers.join(QStringLiteral(", "));
}

// Merges the documents, loads current data and gives one row per unreadable document, one per
// certificate, and one per ZLA/K notice that no certificate here took up. Needs only the right to
// view.
TEzlaImportRows TEzlaImport::Plan(const TEzlaDocuments& ADocuments)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upView);
    const TEzlaDocuments documents = MergeEzlaDocuments(ADocuments);
    Load();
    // Notices are gathered before any certificate is planned, so a notice shortens its certificate
    // wherever either stands in the input.
    TEzlaDocuments corrections;
    for (const TEzlaDocument& d : documents)
        if (d.IsEnd && d.Problem.isEmpty())
            corrections.append(d);
    QStringList matched;
    TEzlaImportRows rows;
    for (const TEzlaDocument& d : documents) {
        if (!d.Problem.isEmpty()) {
            TEzlaImportRow row;
            row.Document = d;
            row.Action = eaError;
            row.PersonName = d.FullName();
            row.DateFrom = d.DateFrom;
            row.DateTo = d.DateTo;
            // A document that could not be read has no dependable kind; sickness here only fills
            // the field of a row that cannot be applied.
            row.Kind = TAbsenceKind::akSickness;
            row.Message = QStringLiteral("błąd odczytu: ") + d.Problem;
            rows.append(row);
        } else if (!d.IsEnd) {
            rows.append(PlanDocument(d, corrections, matched));
        }
    }
    // These notices refer to certificates that were not matched in this reading, so they are
    // planned against absences already stored.
    for (const TEzlaDocument& c : corrections)
        if (!matched.contains(c.Key()))
            rows.append(PlanCorrection(c));
    std::stable_sort(rows.begin(), rows.end(), [](const TEzlaImportRow& a, const TEzlaImportRow& b) {
        if (const int byName = CompareNames(a.PersonName, b.PersonName))
            return byName < 0;
        if (Day(a.DateFrom) != Day(b.DateFrom))
            return Day(a.DateFrom) < Day(b.DateFrom);
        return a.Document.Key() < b.Document.Key();
    });
    return rows;
}

// Decides what one certificate should do. The row starts as an error, so each early return that
// sets just a message leaves it for manual entry. The order of checks counts: payer and person
// first, then cancellation, ZLA/K notices, contract dates, and leave during care; only then does a
// stored absence with the same key choose between PlanLoaded and PlanNew.
TEzlaImportRow TEzlaImport::PlanDocument(const TEzlaDocument& ADocument, const TEzlaDocuments& ACorrections,
                                         QStringList& AMatchedKeys)
{
    TEzlaImportRow row;
    row.Document = ADocument;
    row.Action = eaError;
    row.Kind = KindOf(ADocument);
    row.DateFrom = Day(ADocument.DateFrom);
    row.DateTo = Day(ADocument.DateTo);
    row.PersonName = ADocument.FullName();
    QStringList messages, notes;

    const QString companyNip = DigitsOnly(FCompany.Nip);
    // Checked only when both numbers are known, and by digits, so hyphens make no difference. A
    // document without a payer number passes.
    if (!ADocument.PayerNip.isEmpty() && !companyNip.isEmpty() && DigitsOnly(ADocument.PayerNip) != companyNip) {
        row.Message = QStringLiteral("zaświadczenie dla innego płatnika (NIP %1)").arg(ADocument.PayerNip);
        return row;
    }
    const int person = FindPerson(ADocument.Pesel);
    if (person < 0) {
        row.Message = !ADocument.Pesel.isEmpty()
            ? QStringLiteral("brak pracownika z numerem PESEL %1 w firmie").arg(ADocument.Pesel)
            : QStringLiteral("zaświadczenie bez numeru PESEL (paszport %1) - wpisz nieobecność ręcznie").arg(ADocument.Passport);
        return row;
    }
    row.PersonId = FPersons[person].Id;
    row.PersonName = FPersons[person].LastFirstName();

    const QString key = ADocument.Key();
    const TAbsences stored = AbsencesWithKey(key);
    // Cancellation comes before shortening and clipping because deletion concerns the stored
    // records whole, whatever the document's dates now say. Selected is not set here, unlike for
    // the other changes, so the user has to tick the deletion.
    if (ADocument.Status == esCancelled) {
        if (stored.isEmpty()) {
            row.Action = eaSkip;
            row.Message = QStringLiteral("zaświadczenie anulowane - pominięte");
        } else {
            row.Action = eaDelete;
            row.Absences = stored;
            row.DateFrom = Day(stored.first().DateFrom);
            row.DateTo = Day(stored.last().DateTo);
            row.Message = QStringLiteral("zaświadczenie anulowane - zaznacz, aby usunąć nieobecność wczytaną wcześniej");
        }
        return row;
    }

    if (!key.isEmpty())
        for (const TEzlaDocument& c : ACorrections) {
            if (c.Key() != key)
                continue;
            // Marked before the date checks, so the notice gets no second row from Plan even when
            // it is rejected or changes nothing.
            AMatchedKeys << key;
            const TDateTime end = Day(c.DateTo);
            if (end < Day(ADocument.DateFrom)) {
                row.Message = QStringLiteral("ZLA/K: niezdolność ustalona do %1 - przed początkiem zwolnienia, sprawdź w eZUS")
                                  .arg(Short(end));
                return row;
            }
            // Each notice can only shorten, so the earliest end wins: a certificate to 20 March
            // with notices to 15 and 12 March ends on the 12th, and a notice to 25 March has no
            // effect.
            if (end < row.DateTo) {
                row.DateTo = end;
                messages << QStringLiteral("skrócone przez ZLA/K (kontrola lekarza orzecznika ZUS) do %1").arg(Short(end));
                notes << QStringLiteral("ZLA/K: do ") + Iso(end);
            }
        }

    // Clipping follows the notices because a shortened certificate may no longer reach a gap
    // between contracts that would otherwise make it an error.
    const TClip clip = ClipToContracts(row.PersonId, row.DateFrom, row.DateTo);
    if (!clip.Ok) {
        row.Message = clip.Error;
        return row;
    }
    row.DateFrom = clip.DateFrom;
    row.DateTo = clip.DateTo;
    if (!clip.Info.isEmpty())
        messages << clip.Info;

    TDayRanges free;
    int leaveDays = 0;
    QString careText;
    // Care does not interrupt annual leave, so the certificate is fitted around it. The leave days
    // are calendar days left after subtracting the free ranges: 10 days with free ranges of 3 and
    // 4 days give 3. For other kinds the list stays empty and the count zero.
    if (row.Kind == TAbsenceKind::akCare) {
        free = DaysOutsideLeave(PersonAbsences(row.PersonId), row.DateFrom, row.DateTo);
        leaveDays = int(row.DateTo - row.DateFrom) + 1;
        for (const TDayRange& r : free)
            leaveDays -= int(r.DateTo - r.DateFrom) + 1;
        careText = QStringLiteral("opieka w czasie urlopu wypoczynkowego (%1 dni) - urlop trwa (art. 166 KP nie obejmuje opieki), "
                                  "zasiłek opiekuńczy za dni urlopu nie przysługuje; przerwanie urlopu tylko za zgodą "
                                  "pracodawcy - wtedy skróć urlop i wczytaj zaświadczenie ponownie")
                       .arg(leaveDays);
    }
    if (stored.isEmpty())
        PlanNew(row, free, leaveDays, careText, messages, notes);
    else
        PlanLoaded(row, stored, free, messages, notes);
    return row;
}

// Plans a certificate whose key is not stored yet. Overlapping absences other than annual leave
// are settled first, and may end the planning; then leave is interrupted, the records are built
// and split where code C or care requires it, and the warnings are gathered into the row's
// message.
void TEzlaImport::PlanNew(TEzlaImportRow& ARow, const TDayRanges& AFree, int ALeaveDays, const QString& ACareText,
                          QStringList& AMessages, const QStringList& ANotes)
{
    const TEzlaDocument& doc = ARow.Document;
    const bool care = ARow.Kind == TAbsenceKind::akCare;
    if (care && AFree.isEmpty()) {
        ARow.Action = eaSkip;
        ARow.Message = ACareText;
        return;
    }
    TAbsences leaves, others;
    bool continuation = false;
    for (int i : FAbsencesByPerson.value(ARow.PersonId)) {
        const TAbsence& a = FAbsences[i];
        if (a.Overlaps(ARow.DateFrom, ARow.DateTo))
            (AbsenceKindIsAnnualLeave(a.Kind) ? leaves : others).append(a);
        // Measured from the document's own first day, not the clipped one: an incapacity ending on
        // 9 March makes a certificate from 10 March its continuation, which spares it the five
        // unpaid days of code C.
        if (AbsenceKindIsIncapacity(a.Kind) && Day(a.DateTo) == Day(doc.DateFrom) - 1)
            continuation = true;
    }
    if (!others.isEmpty()) {
        const TAbsence& g = others.first();
        // One absence with the same dates, a benefit and no certificate number is taken as this
        // certificate entered by hand, and is completed instead of duplicated. Code C is excluded
        // because it would need the absence split. Any other overlap is left to the user.
        if (others.size() == 1 && g.Certificate.trimmed().isEmpty() && Day(g.DateFrom) == ARow.DateFrom
            && Day(g.DateTo) == ARow.DateTo && AbsenceKindHasBenefit(g.Kind) && !doc.HasCode(u'C')) {
            TAbsence a = g;
            a.Certificate = doc.DisplayNumber();
            // A more specific kind chosen by hand is kept: a commute accident stays one under a
            // plain sickness certificate. Only plain sickness gives way, for example to pregnancy.
            if (g.Kind != TAbsenceKind::akSickness || ARow.Kind == TAbsenceKind::akSickness)
                ARow.Kind = g.Kind;
            else
                a.Kind = ARow.Kind;
            for (const QString& note : ANotes)
                a.Notes = AppendEzlaNote(a.Notes, note);
            ARow.Absences = {a.WithHospital(doc.HospitalFrom, doc.HospitalTo)};
            ARow.Action = eaUpdate;
            ARow.Selected = true;
            ARow.Message = Joined(QStringList{QStringLiteral("uzupełnienie numeru zaświadczenia w nieobecności wpisanej ręcznie")}
                                  + AMessages);
        } else {
            ARow.Message = QStringLiteral("nakłada się na nieobecność %1 (%2 - %3) - popraw ręcznie")
                               .arg(AbsenceKindText(g.Kind), Short(g.DateFrom), Short(g.DateTo));
        }
        return;
    }

    // Only the person's own incapacity interrupts leave; for care the leave goes on and the
    // message explains the days left out.
    if (!care) {
        for (const TAbsence& leave : leaves)
            InterruptLeave(leave, ARow.DateFrom, ARow.DateTo, ARow, AMessages);
    } else if (ALeaveDays > 0) {
        AMessages << ACareText;
    }
    if (doc.HospitalFrom != 0 && doc.HospitalTo != 0)
        AMessages << QStringLiteral("pobyt w szpitalu %1 - %2 (zasiłek chorobowy 70%)").arg(Short(doc.HospitalFrom), Short(doc.HospitalTo));
    QStringList notes = ANotes;
    if (care) {
        AMessages << QStringLiteral("opieka: ") + EzlaKinshipText(doc.Kinship) + QStringLiteral(" - zasiłek opiekuńczy wypłaca ZUS");
    } else if (doc.HasCode(u'D')) {
        AMessages << QStringLiteral("kod D (gruźlica): okres zasiłkowy 270 dni - program przyjmuje 182");
        notes << QStringLiteral("kod D - okres zasiłkowy 270 dni");
    }
    if (doc.Status == esBackdatedPending || doc.Status == esBackdatedUnjustified)
        AMessages << QStringLiteral("status w ZUS: ") + EzlaStatusText(doc.Status);

    TAbsence absence = NewAbsence(FCompany.Id, ARow.PersonId, ARow.Kind, ARow.DateFrom, ARow.DateTo);
    absence.Certificate = doc.DisplayNumber();
    absence.PersonName = ARow.PersonName;
    // Counted from the certificate's first day even if the contract begins later. For a
    // certificate from 1 March day five is 5 March: with a contract from 3 March the unpaid part
    // is 3-5 March, and with one from 6 March there is none.
    const TDateTime dayFive = Day(doc.DateFrom) + 4;
    if (doc.HasCode(u'C') && SplitsForCodeC(ARow.Kind) && !continuation && dayFive >= ARow.DateFrom) {
        TAbsence unpaid = absence;
        unpaid.Kind = TAbsenceKind::akExcusedUnpaid;
        unpaid.DateTo = std::min(ARow.DateTo, dayFive);
        unpaid.Notes = Joined(QStringList{QStringLiteral("e-ZLA kod C (nadużycie alkoholu) - bez wynagrodzenia za pierwsze 5 dni "
                                                         "(art. 16 ustawy zasiłkowej)")}
                              + notes);
        ARow.Absences.append(unpaid);
        // A certificate ending by day five consists of the unpaid part alone; a longer one
        // continues from day six under its own kind.
        if (ARow.DateTo > dayFive) {
            absence.DateFrom = dayFive + 1;
            absence.Notes = Joined(QStringList{QStringLiteral("e-ZLA kod C")} + notes);
            ARow.Absences.append(absence);
        }
        AMessages << QStringLiteral("kod C (nadużycie alkoholu): pierwsze 5 dni bez wynagrodzenia chorobowego - nieobecność "
                                    "usprawiedliwiona niepłatna");
    } else {
        absence.Notes = Joined(notes);
        ARow.Absences.append(absence);
        if (doc.HasCode(u'C') && continuation)
            AMessages << QStringLiteral("kod C - przedłużenie niezdolności, bez 5 dni bez wynagrodzenia");
    }
    // The single care record serves as a template for every free range. It is copied out first
    // because the list it sits in is cleared. Without leave days the record keeps the whole
    // period.
    if (care && ALeaveDays > 0) {
        const TAbsence first = ARow.Absences.first();
        ARow.Absences.clear();
        for (const TDayRange& r : AFree) {
            TAbsence part = first;
            part.DateFrom = r.DateFrom;
            part.DateTo = r.DateTo;
            ARow.Absences.append(part);
        }
    }
    // Done last, once the parts have their final dates; Joined sets no limit on length, so the
    // notes are cut here.
    for (TAbsence& a : ARow.Absences) {
        a.Notes = Cut(a.Notes);
        a = a.WithHospital(doc.HospitalFrom, doc.HospitalTo);
    }
    // ApplyRow writes both actions in the same way; the difference tells the user that existing
    // leave will change.
    ARow.Action = ARow.LeaveChanges.isEmpty() && ARow.LeaveDeletes.isEmpty() ? eaAdd : eaInterruptLeave;
    const QString approved = ApprovedPayrolls(ARow.PersonId, ARow.DateFrom, ARow.DateTo);
    // A warning only: the row stays selected, and its records are unaffected by this check.
    if (!approved.isEmpty())
        AMessages << QStringLiteral("lista płac %1 jest zatwierdzona - przed zapisem cofnij jej zatwierdzenie").arg(approved);
    ARow.Selected = true;
    ARow.Message = Joined(AMessages);
}

// Compares a certificate with what is already stored under its key. The same period is skipped, an
// earlier end shortens the stored part, and any other change is made only when there is a single
// record. For sickness stored as 1-20 March, a document for 1-12 cuts it to the 12th, and one for
// 1-25 extends the same record. Returning with just a message leaves the row an error.
void TEzlaImport::PlanLoaded(TEzlaImportRow& ARow, const TAbsences& AStored, const TDayRanges& AFree,
                             QStringList& AMessages, const QStringList& ANotes)
{
    for (const TAbsence& a : AStored)
        if (a.PersonId != ARow.PersonId) {
            ARow.Message = QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (%1)").arg(a.PersonName);
            return;
        }
    const TDateTime storedFrom = Day(AStored.first().DateFrom);
    const TDateTime storedTo = Day(AStored.last().DateTo);
    // After a code C split the first part is unpaid absence, so the last one shows the
    // certificate's own kind.
    ARow.Kind = AStored.last().Kind;
    TDateTime comparedFrom = ARow.DateFrom, comparedTo = ARow.DateTo;
    // Stored care leaves out leave days, so the comparison must too. Care for 1-10 March with
    // leave on 1-3 is stored as 4-10; compared with 1-10 it would look changed on every reading.
    if (ARow.Document.IsCare() && !AFree.isEmpty()) {
        comparedFrom = AFree.first().DateFrom;
        comparedTo = AFree.last().DateTo;
    }
    if (storedFrom == comparedFrom && storedTo == comparedTo) {
        ARow.Action = eaSkip;
        ARow.Absences = AStored;
        ARow.Message = QStringLiteral("wczytane wcześniej");
        return;
    }
    TAbsence absence;
    if (storedFrom == ARow.DateFrom && storedTo > ARow.DateTo) {
        QString error;
        if (!ShortenEzlaAbsences(AStored, ARow.DateTo, absence, error)) {
            ARow.Message = error;
            return;
        }
    } else if (AStored.size() > 1) {
        ARow.Message = QStringLiteral("zwolnienie zapisane w kilku nieobecnościach (kod C) - zmień okres ręcznie");
        return;
    } else {
        absence = AStored.first();
        absence.DateFrom = ARow.DateFrom;
        absence.DateTo = ARow.DateTo;
    }
    for (const QString& note : ANotes)
        absence.Notes = AppendEzlaNote(absence.Notes, note);
    absence.Notes = Cut(absence.Notes);
    ARow.Absences = {absence.WithHospital(ARow.Document.HospitalFrom, ARow.Document.HospitalTo)};
    ARow.Action = eaUpdate;
    ARow.Selected = true;
    ARow.Message = Joined(QStringList{QStringLiteral("zmiana okresu wczytanego wcześniej: %1 - %2").arg(Short(storedFrom), Short(storedTo))}
                          + AMessages);
}

// Plans a ZLA/K notice against absences stored earlier. With a stored period of 1-20 March, a
// notice to 12 March shortens it, one to 20 March or later is skipped, and one ending before 1
// March stays an error for the user to check.
TEzlaImportRow TEzlaImport::PlanCorrection(const TEzlaDocument& ANotice)
{
    TEzlaImportRow row;
    row.Document = ANotice;
    row.Action = eaError;
    row.Kind = TAbsenceKind::akSickness;
    row.DateTo = Day(ANotice.DateTo);
    row.PersonName = ANotice.FullName();
    // This lookup only fills in rows for which no stored absence is found; otherwise the person is
    // taken from the absence, whatever PESEL the notice carries.
    const int person = FindPerson(ANotice.Pesel);
    if (person >= 0) {
        row.PersonId = FPersons[person].Id;
        row.PersonName = FPersons[person].LastFirstName();
    }
    const TAbsences stored = AbsencesWithKey(ANotice.Key());
    if (stored.isEmpty()) {
        row.Message = QStringLiteral("ZLA/K do zaświadczenia %1, którego nie ma w programie ani w pliku - wczytaj najpierw e-ZLA")
                          .arg(ANotice.DisplayNumber());
        return row;
    }
    row.PersonId = stored.first().PersonId;
    row.PersonName = stored.first().PersonName;
    row.Kind = stored.last().Kind;
    row.DateFrom = Day(stored.first().DateFrom);
    const TDateTime storedEnd = Day(stored.last().DateTo);
    const TDateTime end = Day(ANotice.DateTo);
    // Also makes repeated reading harmless: once the shortening is saved, the same notice meets an
    // equal end date and is skipped.
    if (end >= storedEnd) {
        row.Action = eaSkip;
        row.DateTo = storedEnd;
        row.Absences = stored;
        row.Message = QStringLiteral("ZLA/K uwzględnione wcześniej (zwolnienie do %1)").arg(Short(storedEnd));
        return row;
    }
    if (end < row.DateFrom) {
        row.Message = QStringLiteral("ZLA/K: niezdolność ustalona do %1 - przed początkiem zwolnienia, sprawdź w eZUS").arg(Short(end));
        return row;
    }
    TAbsence absence;
    QString error;
    if (!ShortenEzlaAbsences(stored, end, absence, error)) {
        row.Message = error;
        return row;
    }
    absence.Notes = AppendEzlaNote(absence.Notes, QStringLiteral("ZLA/K: do ") + Iso(end));
    row.Action = eaUpdate;
    // Only the part that changes goes into the row. With parts 1-5 and 6-20 March and a notice to
    // 10 March, the first part is not written again.
    row.Absences = {absence};
    row.Selected = true;
    row.Message = QStringLiteral("skrócenie zwolnienia (ZLA/K - kontrola lekarza orzecznika ZUS): było do %1").arg(Short(storedEnd));
    return row;
}

// Everything a row needs is written in one transaction, so leave cannot stay interrupted without
// the sickness absence that caused it.
void TEzlaImport::ApplyRow(TEzlaImportRow& ARow, const QString& AUser)
{
    RunInTransaction(FRepository->Connection(), [&] {
        if (ARow.Action == eaDelete) {
            for (const TAbsence& a : ARow.Absences)
                FRepository->DeleteAbsence(a.Id);
            return;
        }
        // Leave is removed or shortened before the new absences are saved, so they do not share
        // days with the old leave at any step of the transaction.
        for (const TAbsence& leave : ARow.LeaveDeletes)
            FRepository->DeleteAbsence(leave.Id);
        for (TAbsence& leave : ARow.LeaveChanges)
            FRepository->SaveAbsence(leave, AUser);
        for (TAbsence& a : ARow.Absences)
            FRepository->SaveAbsence(a, AUser);
    });
}

// Writes the selected rows and returns how many were saved. A row refused with EPayrollError keeps
// the reason in Result and the loop goes on; rows saved before it stay saved. Any other exception
// leaves the loop.
int TEzlaImport::Apply(TEzlaImportRows& ARows, const QString& AUser)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, TUserPermissions{upAdd, upEdit}, NoPermissionMessage(upEdit));
    int saved = 0;
    for (TEzlaImportRow& row : ARows) {
        if (!row.Selected || !row.CanApply())
            continue;
        // Checked for each deletion, not up front, so a user without this right can still save the
        // remaining rows.
        if (row.Action == eaDelete && !SessionHasRight(EmploymentContractsFunction, upDelete)) {
            row.Result = NoPermissionMessage(upDelete);
            continue;
        }
        // ApplyRow passes the records to SaveAbsence from the row itself, so the copy has to be
        // taken before the attempt. LeaveDeletes is only read there and needs no restoring.
        const TEzlaImportRow planned = row;
        try {
            ApplyRow(row, AUser);
        } catch (const EPayrollError& e) {
            // The transaction took every write of the row back: so do its records, for a later attempt.
            row.Absences = planned.Absences;
            row.LeaveChanges = planned.LeaveChanges;
            row.Result = e.Message();
            continue;
        }
        // Set only after ApplyRow has returned, so a failed row stays open for another attempt.
        row.Done = true;
        row.Result = row.Action == eaDelete ? QStringLiteral("usunięto") : QStringLiteral("zapisano");
        ++saved;
    }
    return saved;
}
