/*
 * Holds the rules for PPK documents and contribution refunds as functions over records the caller
 * passes in, with no database access of its own. A draft is filled with defaults, then normalised
 * so that fields foreign to its kind are emptied, and validated on that normalised copy. Documents
 * that affect contributions are then turned into one membership entry to insert or update, or into
 * a refusal text. A resignation also yields refund proposals from approved payroll items and bills
 * paid in its month, and the last functions check refunds and total them.
 */
#include "payroll/additions/uPpkDocuments.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"

#include <QDate>

namespace {

using K = TPpkDocumentKind;
using F = TPayrollField;

// Cuts the time of day so that dates compare as whole days; 0 stands for "no date" throughout and
// is passed on unchanged.
TDateTime DocDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

TDateTime DocFirstOfMonth(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return EncodeDate(d.year(), d.month(), 1);
}

TDateTime DocFirstOfNextMonth(TDateTime ADate)
{
    // Qt clamps the day when adding a month, so 31 January 2025 becomes 28 February and the result
    // is 1 February 2025; December rolls into January of the next year.
    const QDate d = ToQDate(ADate).addMonths(1);
    return EncodeDate(d.year(), d.month(), 1);
}

QString DocText(const char* AText) { return QString::fromUtf8(AText); }

TPayrollValidationResult DocFail(F AField, const QString& AMessage) { return PayrollValidationError(AField, AMessage); }

// A non-empty Error is what marks a refusal: PpkMemberChange stops on it before it sets Kind, so
// each refusal needs a text.
TPpkMemberChange DocRefuse(const QString& AMessage)
{
    TPpkMemberChange change;
    change.Error = AMessage;
    return change;
}

// Currency keeps four decimals in its raw value, so 5000 is 0.5; together with DocTwo it bounds
// the employee's basic rate in percent.
const Currency DocHalf = Currency::FromRaw(5000);
const Currency DocTwo = Currency::FromInt(2);

} // namespace

// Stored codes follow the order of the enum, shifted by one to start at 1. Reordering or inserting
// kinds would change the meaning of rows already saved; a new kind belongs at the end, with the
// upper limit in PpkDocumentKindFromDb raised as well.
int PpkDocumentKindToDb(TPpkDocumentKind AValue) { return int(AValue) + 1; }

TPpkDocumentKind PpkDocumentKindFromDb(int ACode)
{
    // A code outside 1 to 8 is read as a resignation instead of raising an error.
    if (ACode < 1 || ACode > 8)
        return K::pdkResignation;
    return TPpkDocumentKind(ACode - 1);
}

QString PpkDocumentKindCaption(TPpkDocumentKind AValue)
{
    switch (AValue) {
    case K::pdkResignation: return DocText("Deklaracja o rezygnacji z dokonywania wpłat do PPK");
    case K::pdkResume: return DocText("Wniosek o dokonywanie wpłat do PPK (wznowienie)");
    case K::pdkEnrolRequest: return DocText("Wniosek o zawarcie umowy o prowadzenie PPK (55+)");
    case K::pdkRateChange: return DocText("Deklaracja wysokości wpłat (dodatkowa, obniżona podstawowa)");
    case K::pdkAccountsStatement: return DocText("Oświadczenie o umowach o prowadzenie PPK u innych pracodawców");
    case K::pdkTransferObjection: return DocText("Brak zgody na wniosek o wypłatę transferową (sprzeciw)");
    case K::pdkReenrolInfo: return DocText("Informacja o ponownym dokonywaniu wpłat");
    case K::pdkTransferInfo: return DocText("Informacja o wniosku o wypłatę transferową");
    }
    return {};
}

QString PpkDocumentKindBasis(TPpkDocumentKind AValue)
{
    switch (AValue) {
    case K::pdkResignation: return DocText("art. 23 ust. 2");
    case K::pdkResume: return DocText("art. 23 ust. 10");
    case K::pdkEnrolRequest: return DocText("art. 15 ust. 2");
    case K::pdkRateChange: return DocText("art. 27 ust. 4 i 6");
    case K::pdkAccountsStatement: return DocText("art. 19 ust. 1");
    case K::pdkTransferObjection: return DocText("art. 19 ust. 3, art. 12 ust. 3");
    case K::pdkReenrolInfo: return DocText("art. 23 ust. 5");
    case K::pdkTransferInfo: return DocText("art. 19 ust. 2, art. 12 ust. 2 pkt 2");
    }
    return {};
}

// For these kinds the document's Date is the day the information was delivered to the person, not
// the day a paper was handed in; PpkObjectionDeadline counts from it.
bool IsPpkEmployerInfo(TPpkDocumentKind AKind) { return AKind == K::pdkReenrolInfo || AKind == K::pdkTransferInfo; }

// Only these kinds pass through PpkMemberChange to a membership entry; for the others it returns
// an empty change without an error.
bool IsPpkMemberDocument(TPpkDocumentKind AKind)
{
    return AKind == K::pdkResignation || AKind == K::pdkResume || AKind == K::pdkEnrolRequest ||
           AKind == K::pdkRateChange;
}

// Only these kinds keep a ReportedDate through normalisation. An enrolment request changes the
// membership too, yet is not among them.
bool IsPpkReportedDocument(TPpkDocumentKind AKind)
{
    return AKind == K::pdkResignation || AKind == K::pdkResume || AKind == K::pdkRateChange;
}

// A resignation is absent because it works from its own Date; NormalizePpkDocument clears
// EffectiveFrom for the kinds not listed here.
bool PpkHasEffectiveFrom(TPpkDocumentKind AKind)
{
    return AKind == K::pdkResume || AKind == K::pdkEnrolRequest || AKind == K::pdkRateChange ||
           AKind == K::pdkReenrolInfo;
}

bool PpkHasRates(TPpkDocumentKind AKind)
{
    return AKind == K::pdkResume || AKind == K::pdkEnrolRequest || AKind == K::pdkRateChange;
}

int PpkTransferSourceToDb(TPpkTransferSource AValue) { return int(AValue); }

// Codes other than 1 and 2 become ptsNone, which ValidatePpkDocument refuses for a transfer
// information.
TPpkTransferSource PpkTransferSourceFromDb(int ACode)
{
    if (ACode == 1 || ACode == 2)
        return TPpkTransferSource(ACode);
    return TPpkTransferSource::ptsNone;
}

QString PpkTransferSourceCaption(TPpkTransferSource AValue)
{
    switch (AValue) {
    case TPpkTransferSource::ptsNone: return {};
    case TPpkTransferSource::ptsNewEmployer: return DocText("Oświadczenie uczestnika o umowach PPK (art. 19)");
    case TPpkTransferSource::ptsInstitutionChange: return DocText("Zmiana instytucji finansowej (art. 12)");
    }
    return {};
}

// Counts seven days from the day of the resignation, so one dated 10 March gives 17 March. Other
// kinds and an undated resignation give 0, meaning no deadline.
TDateTime TPpkDocument::ReportDeadline() const
{
    return Kind == K::pdkResignation && Date != 0 ? DocDay(Date) + 7 : 0;
}

// A resignation belongs to the month it was handed in, other kinds to the month their
// contributions start; 0 when that day is missing.
TDateTime TPpkDocument::ReportMonth() const
{
    const TDateTime day = Kind == K::pdkResignation ? Date : EffectiveFrom;
    return day == 0 ? 0 : DocFirstOfMonth(day);
}

QString TPpkDocument::Caption() const
{
    return PpkDocumentKindCaption(Kind) + QStringLiteral(" z ") + DateToText(DocDay(Date));
}

int TPpkDocumentArrayHelper::IndexOfId(const TPpkDocuments& A, qint32 AId)
{
    return TRecordArrayHelper<TPpkDocument>::IndexOf(A, AId);
}

TPpkDocuments TPpkDocumentArrayHelper::OfKind(const TPpkDocuments& A, TPpkDocumentKind AKind)
{
    return RecordsWhere(A, [AKind](const TPpkDocument& d) { return d.Kind == AKind; });
}

bool TPpkDocumentArrayHelper::FindRelated(const TPpkDocuments& A, TPpkDocumentKind AKind, qint32 ARelatedId,
                                          TPpkDocument& ADocument)
{
    // Documents without a link hold 0 in RelatedId, so searching for 0 would match an unrelated
    // one.
    if (ARelatedId == 0)
        return false;
    for (const TPpkDocument& d : A)
        if (d.Kind == AKind && d.RelatedId == ARelatedId) {
            ADocument = d;
            return true;
        }
    return false;
}

// Finds the information already given to a person about one particular institution change. The
// first match in list order wins, and ADocument stays untouched when nothing is found.
bool TPpkDocumentArrayHelper::FindSettingsInfo(const TPpkDocuments& A, qint32 APersonId, qint32 ASettingsId,
                                               TPpkDocument& ADocument)
{
    for (const TPpkDocument& d : A)
        if (d.Kind == K::pdkTransferInfo && d.TransferSource == TPpkTransferSource::ptsInstitutionChange &&
            d.PersonId == APersonId && d.SettingsId == ASettingsId) {
            ADocument = d;
            return true;
        }
    return false;
}

QString TPpkTransferStatus::Text() const
{
    QString text;
    switch (State) {
    case TPpkTransferState::pxsInform:
        // A Deadline of 0 means there is no fixed last day, and the text then asks for the
        // information to be given without delay.
        text = DocText("informacja do wydania") +
               (Deadline != 0 ? QStringLiteral(" (do ") + DateToText(Deadline) + u')' : DocText(" (niezwłocznie)"));
        break;
    case TPpkTransferState::pxsWaitObjection:
        text = DocText("informacja doręczona ") + DateToText(InfoDate) + DocText(" - sprzeciw możliwy do ") +
               DateToText(Deadline);
        break;
    case TPpkTransferState::pxsSubmit: text = DocText("wniosek o wypłatę transferową do złożenia (brak sprzeciwu)"); break;
    case TPpkTransferState::pxsSubmitted: text = DocText("wniosek złożony ") + DateToText(RequestDate); break;
    case TPpkTransferState::pxsObjected:
        text = DocText("sprzeciw ") + DateToText(ObjectionDate) + DocText(" - środki zostają w dotychczasowej instytucji");
        break;
    }
    // Lateness is independent of the state, so the remark is appended to whichever text the switch
    // chose.
    if (Late)
        text += DocText("; oświadczenie po 7 dniach od umowy o prowadzenie PPK");
    return text;
}

// Builds an unsaved draft whose start day and rate fit its kind. The caller may still change the
// fields, so the result has to pass ValidatePpkDocument like typed input.
TPpkDocument NewPpkDocument(qint32 ACompanyId, qint32 APersonId, TPpkDocumentKind AKind, TDateTime ADate)
{
    TPpkDocument d;
    d.CompanyId = ACompanyId;
    d.PersonId = APersonId;
    d.Kind = AKind;
    d.Date = DocDay(ADate);
    d.EffectiveFrom = PpkDefaultEffectiveFrom(AKind, ADate);
    if (PpkHasRates(AKind))
        d.EmployeeBasic = DocTwo;
    return d;
}

// Clears what the kind does not use and cuts dates to whole days, so values left over after the
// user switches the kind are neither validated nor applied. It works on a copy and can be repeated
// without further effect; Id, PersonId and MemberId are kept. A new field that belongs to some
// kinds only needs its clearing rule here.
TPpkDocument NormalizePpkDocument(const TPpkDocument& ADocument)
{
    TPpkDocument d = ADocument;
    d.Date = DocDay(d.Date);
    d.EffectiveFrom = PpkHasEffectiveFrom(d.Kind) ? DocDay(d.EffectiveFrom) : 0;
    if (!PpkHasRates(d.Kind)) {
        d.EmployeeBasic = Currency();
        d.EmployeeExtra = Currency();
    }
    d.IdentityDocument = d.Kind == K::pdkResignation ? d.IdentityDocument.trimmed() : QString();
    d.Institutions = d.Kind == K::pdkAccountsStatement ? d.Institutions.trimmed() : QString();
    if (d.Kind == K::pdkTransferInfo) {
        d.RequestDate = DocDay(d.RequestDate);
        // Only an institution change points to PPK settings; an information based on the
        // participant's statement points to that statement through RelatedId instead.
        if (d.TransferSource != TPpkTransferSource::ptsInstitutionChange)
            d.SettingsId = 0;
    } else {
        d.TransferSource = TPpkTransferSource::ptsNone;
        d.SettingsId = 0;
        d.RequestDate = 0;
    }
    // An objection links to the information it answers, and a new-employer information links to
    // the participant's statement. Other links are dropped, so FindRelated cannot meet stale ones.
    const bool keepsRelated = d.Kind == K::pdkTransferObjection ||
                              (d.Kind == K::pdkTransferInfo && d.TransferSource == TPpkTransferSource::ptsNewEmployer);
    if (!keepsRelated)
        d.RelatedId = 0;
    d.ReportedDate = IsPpkReportedDocument(d.Kind) ? DocDay(d.ReportedDate) : 0;
    d.Notes = d.Notes.trimmed();
    return d;
}

// Returns the first 1 April of the four-year cycle counted from 2023 that is not before the given
// day. 1 April 2023 gives itself, 2 April 2023 gives 1 April 2027, and days before the cycle began
// give 1 April 2023.
TDateTime PpkReenrolDayFrom(TDateTime ADate)
{
    const TDateTime day = DocDay(ADate);
    int year = 2023;
    while (EncodeDate(year, 4, 1) < day)
        year += 4;
    return EncodeDate(year, 4, 1);
}

// Proposes a start day for a new draft. Re-enrolment takes the next cycle day; the other kinds
// start as early as they are allowed to, and kinds without a start day get 0.
TDateTime PpkDefaultEffectiveFrom(TPpkDocumentKind AKind, TDateTime ADate)
{
    if (ADate == 0)
        return 0;
    if (AKind == K::pdkReenrolInfo)
        return PpkReenrolDayFrom(ADate);
    return PpkEarliestEffectiveFrom(AKind, ADate);
}

// Lower bound for the start of contributions. A resume or rate change handed in on 10 March counts
// from 1 April, while an enrolment request may count from its own day. 0 means that no bound is
// defined here, not that every day is valid.
TDateTime PpkEarliestEffectiveFrom(TPpkDocumentKind AKind, TDateTime ADate)
{
    if (ADate == 0)
        return 0;
    switch (AKind) {
    case K::pdkResume:
    case K::pdkRateChange: return DocFirstOfNextMonth(ADate);
    case K::pdkEnrolRequest: return DocDay(ADate);
    default: return 0;
    }
}

// This is the last day on which an objection is still possible, so a transfer request fits from
// the day after it. The argument must be a real delivery day, as 0 is not treated as "no date"
// here.
TDateTime PpkObjectionDeadline(TDateTime ADeliveryDate) { return DocDay(ADeliveryDate) + 7; }

QString PpkMonthText(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return QStringLiteral("%1.%2").arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Checks a normalised copy, so the caller's document stays as it was and a caller that stores it
// must normalise it too. The first broken rule is returned with the field to point at. Person and
// dates come first because the later rules calculate from them. Existing memberships are not
// looked at here; PpkMemberChange checks against those.
TPayrollValidationResult ValidatePpkDocument(const TPpkDocument& ADocument)
{
    const TPpkDocument d = NormalizePpkDocument(ADocument);
    if (d.PersonId == 0)
        return DocFail(F::pfPerson, DocText("Wybierz pracownika."));
    if (d.Date == 0)
        return DocFail(F::pfDateFrom, IsPpkEmployerInfo(d.Kind) ? DocText("Podaj dzień doręczenia informacji.")
                                                                : DocText("Podaj dzień złożenia dokumentu."));
    if (PpkHasEffectiveFrom(d.Kind) && d.EffectiveFrom == 0)
        return DocFail(F::pfDateTo, d.Kind == K::pdkReenrolInfo
                                        ? DocText("Podaj dzień ponownych wpłat (1 kwietnia roku cyklu).")
                                        : DocText("Podaj dzień, od którego naliczane są wpłaty."));
    switch (d.Kind) {
    case K::pdkResume:
    case K::pdkRateChange: {
        const TDateTime earliest = PpkEarliestEffectiveFrom(d.Kind, d.Date);
        // Only an earlier start is refused; a later one is accepted. For a document of 31 January,
        // 1 February passes and 31 January does not.
        if (earliest > d.EffectiveFrom)
            return DocFail(F::pfDateTo,
                           Format(DocText("Wpłaty od miesiąca następującego po miesiącu złożenia (%s) - najwcześniej od %s."),
                                  d.Kind == K::pdkResume ? DocText("art. 23 ust. 11") : DocText("art. 27 ust. 3a, 7 i 8"),
                                  DateToText(earliest)));
        break;
    }
    case K::pdkEnrolRequest:
        if (d.EffectiveFrom < d.Date)
            return DocFail(F::pfDateTo, DocText("Umowa o prowadzenie PPK nie może być wcześniejsza niż wniosek."));
        break;
    case K::pdkAccountsStatement:
        if (d.Institutions.isEmpty())
            return DocFail(F::pfInstitution,
                           DocText("Wpisz instytucje finansowe, z którymi inni pracodawcy zawarli umowy o prowadzenie "
                                   "PPK w imieniu uczestnika (art. 19 ust. 1)."));
        break;
    case K::pdkTransferObjection:
        if (d.RelatedId == 0)
            return DocFail(F::pfNone,
                           DocText("Wskaż informację o wniosku o wypłatę transferową, której dotyczy brak zgody."));
        break;
    case K::pdkReenrolInfo: {
        const QDate e = ToQDate(d.EffectiveFrom);
        if (e.month() != 4 || e.day() != 1)
            return DocFail(F::pfDateTo, DocText("Ponowne wpłaty od 1 kwietnia roku cyklu (art. 23 ust. 6)."));
        break;
    }
    case K::pdkTransferInfo:
        if (d.TransferSource == TPpkTransferSource::ptsNone)
            return DocFail(F::pfNone, DocText("Wskaż podstawę informacji: oświadczenie uczestnika (art. 19) albo zmianę "
                                              "instytucji finansowej (art. 12)."));
        if (d.TransferSource == TPpkTransferSource::ptsNewEmployer && d.RelatedId == 0)
            return DocFail(F::pfNone,
                           DocText("Wskaż oświadczenie uczestnika o umowach o prowadzenie PPK (art. 19 ust. 1)."));
        if (d.TransferSource == TPpkTransferSource::ptsInstitutionChange && d.SettingsId == 0)
            return DocFail(F::pfInstitution, DocText("Wskaż zmianę instytucji finansowej (ustawienia PPK)."));
        // Information delivered on the 1st can be objected to until the 8th, so a request on the
        // 8th is refused and the 9th is the first accepted day. A RequestDate of 0 means that no
        // request has been made yet and passes.
        if (d.RequestDate != 0 && d.RequestDate <= d.Date + 7)
            return DocFail(F::pfDateTo,
                           Format(DocText("Wniosek o wypłatę transferową składa się po upływie 7 dni od doręczenia "
                                          "informacji bez sprzeciwu - najwcześniej %s."),
                                  DateToText(d.Date + 8)));
        break;
    default: break;
    }
    if (PpkHasRates(d.Kind)) {
        // Both ends are allowed: 0.5 and 2 pass. The extra rate below runs from 0 to 2 in the same
        // way.
        if (d.EmployeeBasic < DocHalf || d.EmployeeBasic > DocTwo)
            return DocFail(F::pfPpkRate,
                           DocText("Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK)."));
        if (d.EmployeeExtra < Currency() || d.EmployeeExtra > DocTwo)
            return DocFail(F::pfPpkRate, DocText("Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK)."));
    }
    // Normalisation has already set ReportedDate to 0 for kinds that are not reported, so this
    // concerns resignations, resumes and rate changes only.
    if (d.ReportedDate != 0 && d.ReportedDate < d.Date)
        return DocFail(F::pfDateTo,
                       DocText("Dzień przekazania instytucji nie może być wcześniejszy niż dzień złożenia dokumentu."));
    // Lengths are measured after normalisation, so surrounding spaces do not count and texts
    // cleared for this kind cannot fail.
    if (d.IdentityDocument.size() > 50)
        return DocFail(F::pfNone, Format(DocText("Dokument tożsamości - najwyżej %d znaków."), 50));
    if (d.Institutions.size() > 500)
        return DocFail(F::pfInstitution, Format(DocText("Instytucje finansowe - najwyżej %d znaków."), 500));
    if (d.Notes.size() > 500)
        return DocFail(F::pfNone, Format(DocText("Uwagi - najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}

namespace {

// Works out the entry for a resume, rate change or enrolment request. AOthers holds the person's
// entries without the one this document made earlier, so saving the document again does not
// collide with its own result. The refusals run first; the entry is built only once none applies.
TPpkMemberChange DocContributionChange(const TPpkDocument& d, bool AHasOwn, const TPpkMember& AOwn,
                                       const TPpkMembers& AOthers, const TContractPerson& APerson)
{
    const TDateTime from = d.EffectiveFrom;
    if (from == 0)
        return DocRefuse(DocText("Podaj dzień, od którego naliczane są wpłaty."));
    // Age is tested on the first day of contributions, not on the day the document was handed in.
    // Without a known birth date the check is skipped.
    if (APerson.BirthDate != 0 && HasReachedAge(APerson.BirthDate, from, 70))
        return DocRefuse(
            DocText("Uczestnik ukończył 70 lat - wpłat do PPK się nie dokonuje (art. 15 ust. 1, art. 23 ust. 8)."));
    TPpkMember previous;
    // The day before the start shows the state this document is meant to change; looking at the
    // start day itself could find an entry that begins with it.
    const bool hasPrevious = TPpkMemberArrayHelper::FindOn(AOthers, d.PersonId, from - 1, previous);
    if (d.Kind == K::pdkResume) {
        if (!hasPrevious)
            return DocRefuse(DocText("Brak wpisu uczestnika przed dniem od - wniosek o dokonywanie wpłat dotyczy osoby, "
                                     "która złożyła deklarację rezygnacji (art. 23 ust. 10)."));
        // A resignation date on the previous entry does not settle this, so the calculated rates
        // decide whether contributions are running on that day.
        if (CalcPpkRates(AOthers, {}, APerson, from - 1).Active)
            return DocRefuse(DocText("Wpłaty uczestnika są naliczane - wniosek o dokonywanie wpłat dotyczy osoby, która "
                                     "złożyła deklarację rezygnacji (art. 23 ust. 10)."));
    } else if (d.Kind == K::pdkRateChange) {
        // A rate change needs running contributions to alter, so a missing entry or one with a
        // resignation date is refused; after a resignation the way back is the resume request.
        if (!hasPrevious || previous.ResignedFromStart() || previous.ResignDate != 0)
            return DocRefuse(DocText("Uczestnik bez wpłat (brak umowy o prowadzenie PPK albo rezygnacja) - deklaracja "
                                     "wysokości wpłat wymaga naliczanych wpłat."));
    } else {
        // Enrolment is for a person without any membership; EarliestPpkMembership gives 0 in that
        // case, otherwise its day appears in the refusal.
        const TDateTime first = EarliestPpkMembership(AOthers, d.PersonId);
        if (first != 0)
            return DocRefuse(Format(DocText("Uczestnik ma już umowę o prowadzenie PPK (od %s) - wznowienie wpłat po "
                                            "rezygnacji: wniosek o dokonywanie wpłat."),
                                    DateToText(first)));
    }
    // The new entry has to be the person's latest one. With a start on 1 April, an entry from 31
    // March is left alone, while one from 1 April or later blocks the save until the user sorts it
    // out.
    for (const TPpkMember& m : AOthers)
        if (DocDay(m.DateFrom) >= from)
            return DocRefuse(Format(DocText("Jest już wpis uczestnika od %s (nie wcześniej niż dzień od dokumentu) - "
                                            "popraw go albo usuń przed zapisem dokumentu."),
                                    DateToText(DocDay(m.DateFrom))));
    TPpkMemberChange change;
    // Saving again rewrites the entry made before, keeping its Id and the fields the document does
    // not carry.
    if (AHasOwn)
        change.Member = AOwn;
    else {
        change.Member = NewPpkMember(d.CompanyId, d.PersonId, from);
        // The document states only the employee's rates, so the employer's extra contribution is
        // taken over from the previous entry; otherwise it would fall back to the defaults of a
        // new entry.
        if (hasPrevious) {
            change.Member.EmployerExtraOwn = previous.EmployerExtraOwn;
            change.Member.EmployerExtra = previous.EmployerExtra;
        }
    }
    change.Member.DateFrom = from;
    // These kinds make contributions run, so a resignation date left in a reused entry must not
    // survive.
    change.Member.ResignDate = 0;
    change.Member.EmployeeBasic = d.EmployeeBasic;
    change.Member.EmployeeExtra = d.EmployeeExtra;
    return change;
}

// A resignation ends up in one of three places: in the entry this document is already linked to,
// as an end date on the entry with running contributions, or in a new entry that starts and
// resigns on the same day. The last form records a resignation where there are no contributions to
// stop.
TPpkMemberChange DocResignationChange(const TPpkDocument& d, bool AHasOwn, const TPpkMember& AOwn,
                                      const TPpkMembers& AOthers, const TContractPerson& APerson)
{
    const TDateTime day = d.Date;
    TPpkMemberChange change;
    if (AHasOwn) {
        change.Member = AOwn;
        // An entry that consists only of the resignation moves as a whole, with both dates taking
        // the new day. An entry that had contributions keeps its start, so the resignation may not
        // precede it.
        if (AOwn.ResignedFromStart())
            change.Member.DateFrom = day;
        else if (day < DocDay(AOwn.DateFrom))
            return DocRefuse(Format(DocText("Deklaracja nie może być wcześniejsza niż wpis uczestnika od %s."),
                                    DateToText(DocDay(AOwn.DateFrom))));
        change.Member.ResignDate = day;
    } else {
        TPpkMember current;
        const bool hasCurrent = TPpkMemberArrayHelper::FindOn(AOthers, d.PersonId, day, current);
        // The running entry is copied with its Id and only gains an end date, so PpkMemberChange
        // reports an update and the history stays in one entry.
        if (hasCurrent && !current.ResignedFromStart() && current.ResignDate == 0) {
            change.Member = current;
            change.Member.ResignDate = day;
        } else {
            if (hasCurrent && current.ResignDate != 0) {
                const TDateTime earlier = DocDay(current.ResignDate);
                const TDateTime reenrol = NextPpkReenrolDate(earlier);
                // A repeated resignation is pointless while the earlier one still holds: both days
                // lead to the same next re-enrolment date and no contributions are calculated on
                // the new day. If either condition fails, the new declaration gets an entry of its
                // own.
                if (day >= earlier && NextPpkReenrolDate(day) == reenrol &&
                    !CalcPpkRates(AOthers, {}, APerson, day).Active)
                    return DocRefuse(Format(
                        DocText("Uczestnik złożył już deklarację rezygnacji z %s - wpłaty nie są naliczane. Ponowną "
                                "deklarację składa się po informacji o ponownych wpłatach (od 1 marca roku ponownych "
                                "wpłat - %s)."),
                        DateToText(earlier), DateToText(EncodeDate(ToQDate(reenrol).year(), 3, 1))));
            }
            change.Member = NewPpkMember(d.CompanyId, d.PersonId, day);
            // The rates of the entry in force are carried over, so the resignation entry does not
            // replace them with defaults.
            if (hasCurrent) {
                change.Member.EmployeeBasic = current.EmployeeBasic;
                change.Member.EmployeeExtra = current.EmployeeExtra;
                change.Member.EmployerExtraOwn = current.EmployerExtraOwn;
                change.Member.EmployerExtra = current.EmployerExtra;
            }
            change.Member.ResignDate = day;
        }
    }
    // A later entry with contributions would contradict this resignation, so the user has to
    // settle it first. Later entries that are themselves resignations from their first day do not
    // block.
    for (const TPpkMember& m : AOthers)
        if (DocDay(m.DateFrom) > day && !m.ResignedFromStart())
            return DocRefuse(Format(DocText("Po dniu deklaracji jest wpis uczestnika od %s - usuń go albo popraw przed "
                                            "zapisem deklaracji."),
                                    DateToText(DocDay(m.DateFrom))));
    return change;
}

} // namespace

// Only calculates the change; applying it is up to the caller, who must look at Error first. An
// empty Error with a default Kind also comes back for documents that do not touch the membership.
TPpkMemberChange PpkMemberChange(const TPpkDocument& ADocument, const TPpkMembers& AMembers,
                                 const TContractPerson& APerson)
{
    const TPpkDocument d = NormalizePpkDocument(ADocument);
    if (!IsPpkMemberDocument(d.Kind))
        return {};
    TPpkMember own;
    bool hasOwn = false;
    TPpkMembers others;
    for (const TPpkMember& m : AMembers) {
        if (m.PersonId != d.PersonId)
            continue;
        // A document not yet linked to an entry has MemberId 0, so all the person's entries count
        // as others. The same happens when the linked entry is no longer in the list, and the
        // document is then treated like a first save.
        if (d.MemberId != 0 && m.Id == d.MemberId) {
            own = m;
            hasOwn = true;
        } else
            others.append(m);
    }
    TPpkMemberChange change = d.Kind == K::pdkResignation ? DocResignationChange(d, hasOwn, own, others, APerson)
                                                          : DocContributionChange(d, hasOwn, own, others, APerson);
    if (!change.Error.isEmpty())
        return change;
    // The document's caption serves as a note that tells where the entry came from; a note already
    // present is kept, even if the document's date has changed since.
    if (change.Member.Notes.isEmpty())
        change.Member.Notes = d.Caption();
    // A change built on an existing entry carries that entry's Id, and this alone separates an
    // update from an insert.
    change.Kind = change.Member.Id != 0 ? TPpkMemberChangeKind::pmcUpdate : TPpkMemberChangeKind::pmcInsert;
    return change;
}

// A kept refund never counts as paid. One settled through payroll is paid once its list is found
// and approved, so a draft list is not enough; a separate one is paid once it has a payout day.
bool TPpkRefund::IsPaid() const
{
    if (Kept)
        return false;
    return OnPayroll() ? !PaidPayrollNumber.isEmpty() && PaidApproved : PaidOn != 0;
}

QString TPpkRefund::SourceText() const
{
    if (SourcePaymentDate == 0)
        return SourceNumber;
    return SourceNumber + DocText(" (wypłata ") + DateToText(DocDay(SourcePaymentDate)) + u')';
}

QString TPpkRefund::PayoutText() const
{
    if (Kept)
        return DocText("bez zwrotu - wpłaty przekazane instytucji");
    if (OnPayroll()) {
        // The list that really pays the refund is shown with its state; until there is one, the
        // planned month is shown, for example 03.2025.
        if (!PaidPayrollNumber.isEmpty())
            return PaidPayrollNumber + (PaidApproved ? DocText(" (zatwierdzona)") : DocText(" (robocza)"));
        return Format(DocText("lista płac za %.2d.%d"), PayMonth, PayYear);
    }
    return PaidOn != 0 ? DocText("osobno - wypłacono ") + DateToText(DocDay(PaidOn)) : DocText("osobno");
}

int TPpkRefundArrayHelper::IndexOfId(const TPpkRefunds& A, qint32 AId)
{
    return TRecordArrayHelper<TPpkRefund>::IndexOf(A, AId);
}

bool TPpkRefundArrayHelper::HasItem(const TPpkRefunds& A, qint32 AItemId)
{
    // A refund of a bill has no item, so its ItemId is 0; without the test for 0, an unsaved item
    // would seem to be refunded already. HasBill guards the opposite case in the same way.
    for (const TPpkRefund& r : A)
        if (AItemId != 0 && r.ItemId == AItemId)
            return true;
    return false;
}

bool TPpkRefundArrayHelper::HasBill(const TPpkRefunds& A, qint32 ABillId)
{
    for (const TPpkRefund& r : A)
        if (ABillId != 0 && r.BillId == ABillId)
            return true;
    return false;
}

// Proposes one refund for each approved payroll item or bill of the person paid in the calendar
// month of the resignation, if it carries PPK contributions and has no refund in AExisting.
// Nothing is saved, and documents of other kinds give an empty list. Kept refunds in AExisting
// count as well, so a source already decided on is not proposed again.
TPpkRefunds PpkRefundCandidatesOf(const TPpkDocument& ADocument, const TPayrollItems& AItems, const TContractBills& ABills,
                                  const TPpkRefunds& AExisting)
{
    const TPpkDocument d = NormalizePpkDocument(ADocument);
    TPpkRefunds result;
    if (d.Kind != K::pdkResignation || d.Date == 0 || d.PersonId == 0)
        return result;
    const TDateTime first = DocFirstOfMonth(d.Date);
    const TDateTime last = DocFirstOfNextMonth(d.Date) - 1;
    // The payment day decides, not the month the pay is for. With a resignation on 14 March 2025
    // the range is 1 to 31 March, so February's pay paid on 10 March is included, and so is pay
    // from after the 14th.
    const auto inMonth = [&](TDateTime ADay) { return ADay != 0 && DocDay(ADay) >= first && DocDay(ADay) <= last; };
    const auto base = [&](const TPayoutResults& ASource, TDateTime APaid) {
        TPpkRefund r;
        r.CompanyId = d.CompanyId;
        r.PersonId = d.PersonId;
        // Still 0 if the document has not been saved, so a caller that stores these refunds after
        // a first save has to fill in the new Id.
        r.DocumentId = d.Id;
        r.SourcePaymentDate = DocDay(APaid);
        r.EmployeeBasic = ASource.PpkEmployee;
        r.EmployeeExtra = ASource.PpkEmployeeExtra;
        r.EmployerBasic = ASource.PpkEmployer;
        r.EmployerExtra = ASource.PpkEmployerExtra;
        return r;
    };
    for (const TPayrollItem& item : AItems) {
        if (item.PersonId != d.PersonId || item.PayrollStatus != TPayrollStatus::prsApproved ||
            !inMonth(item.PaymentDate) || item.PpkTotal() <= Currency() || TPpkRefundArrayHelper::HasItem(AExisting, item.Id))
            continue;
        TPpkRefund r = base(item, item.PaymentDate);
        r.ItemId = item.Id;
        r.SourceNumber = item.PayrollNumber;
        // The refund is planned for the payroll month after the item's own, whatever its payment
        // day: an item for 12.2024 is planned for 01.2025.
        const QDate next = QDate(item.Year, item.Month, 1).addMonths(1);
        r.PayYear = next.year();
        r.PayMonth = next.month();
        r.PersonName = item.PersonName;
        result.append(r);
    }
    for (const TContractBill& bill : ABills) {
        if (bill.PersonId != d.PersonId || bill.Status != TContractBillStatus::cbsApproved || !inMonth(bill.PaymentDate) ||
            bill.PpkEmployeeTotal() + bill.PpkEmployerTotal() <= Currency() ||
            TPpkRefundArrayHelper::HasBill(AExisting, bill.Id))
            continue;
        // No payroll month is set for a bill; ValidatePpkRefund demands one only for refunds of
        // payroll items.
        TPpkRefund r = base(bill, bill.PaymentDate);
        r.BillId = bill.Id;
        r.SourceNumber = bill.Number;
        r.PersonName = bill.PersonName;
        result.append(r);
    }
    return result;
}

TPayrollValidationResult ValidatePpkRefund(const TPpkRefund& ARefund)
{
    if (ARefund.PersonId == 0)
        return DocFail(F::pfPerson, DocText("Wybierz pracownika."));
    // Both sides are equal when both sources are set or neither is, so exactly one passes.
    // DocRefundSources relies on this, as it looks at the bill only when there is no item.
    if ((ARefund.ItemId != 0) == (ARefund.BillId != 0))
        return DocFail(F::pfNone, DocText("Zwrot dotyczy jednej pozycji listy płac albo jednego rachunku zlecenia."));
    const Currency zero;
    // Single parts may be zero but not negative, and together they must exceed zero; without the
    // sign check a negative part could hide behind a larger positive one.
    if (ARefund.EmployeeBasic < zero || ARefund.EmployeeExtra < zero || ARefund.EmployerBasic < zero ||
        ARefund.EmployerExtra < zero || ARefund.EmployeeTotal() + ARefund.EmployerTotal() <= zero)
        return DocFail(F::pfComponentAmount, DocText("Zwrot - wpłaty PPK większe od zera."));
    // An item's refund goes out through a payroll list and so needs its month, unless the
    // contributions are kept and nothing is paid out.
    if (ARefund.ItemId != 0 && !ARefund.OnPayroll() && !ARefund.Kept)
        return DocFail(F::pfMonth, DocText("Zwrot z listy płac - podaj miesiąc listy płac, na której zostanie wypłacony."));
    if (ARefund.OnPayroll() && (ARefund.PayMonth < 1 || ARefund.PayMonth > 12))
        return DocFail(F::pfMonth, DocText("Miesiąc listy płac ze zwrotem: 1-12."));
    if (ARefund.Notes.trimmed().size() > 500)
        return DocFail(F::pfNone, Format(DocText("Uwagi - najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}

namespace {

// Collects the ids of the refunded items and bills in separate lists, because the two kinds of id
// may overlap. AWithKept decides whether sources whose contributions stayed with the institution
// are listed too.
TPpkExclusions DocRefundSources(const TPpkRefunds& ARefunds, bool AWithKept)
{
    TPpkExclusions result;
    for (const TPpkRefund& r : ARefunds) {
        if (r.Kept && !AWithKept)
            continue;
        if (r.ItemId != 0)
            result.ItemIds.append(r.ItemId);
        else if (r.BillId != 0)
            result.BillIds.append(r.BillId);
    }
    return result;
}

// The part of the refunds paid back (a kept one stays in the account).
Currency DocRefundedSum(const TPpkRefunds& ARefunds, Currency (TPpkRefund::*APart)() const)
{
    // The member pointer picks the employee's or the employer's total, so both sums leave out kept
    // refunds by the same rule.
    Currency sum;
    for (const TPpkRefund& r : ARefunds)
        if (!r.Kept)
            sum += (r.*APart)();
    return sum;
}

} // namespace

// Sources whose contributions were really given back. Kept ones are left out, since their
// contributions stay in the account.
TPpkExclusions PpkRefundExclusions(const TPpkRefunds& ARefunds) { return DocRefundSources(ARefunds, false); }

// Sources with any refund decision, kept ones included; swapping this with PpkRefundExclusions
// would change how kept contributions are treated.
TPpkExclusions PpkRefundSources(const TPpkRefunds& ARefunds) { return DocRefundSources(ARefunds, true); }

Currency PpkRefundEmployeeSum(const TPpkRefunds& ARefunds) { return DocRefundedSum(ARefunds, &TPpkRefund::EmployeeTotal); }

Currency PpkRefundEmployerSum(const TPpkRefunds& ARefunds) { return DocRefundedSum(ARefunds, &TPpkRefund::EmployerTotal); }
