/*
 * Pins down the rules for PPK documents, from database codes to refunds of contributions, with
 * fixed dates and exact messages. A document starts from NewPpkDocument, which prefills its
 * effective day and rates, and is then normalized, validated or turned by PpkMemberChange into an
 * insert, an update or a refusal of a membership row. A resignation can also lead to refund
 * candidates, built from approved payrolls and bills and checked by their own validator. The tests
 * share no state: small builders make each person, membership and document afresh, tied together
 * by person id 7. A date of 0 means the day is not set, and a fraction in a date is a time of day.
 */
#include "payroll/additions/uPpkDocuments.h"

#include "payroll/additions/tests/PpkTestValues.h"

#include "db/uAppDateText.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using K = TPpkDocumentKind;
using S = TPpkTransferSource;
using X = TPpkTransferState;
using F = TPayrollField;

using namespace ppktest;

// Id 7 matches the person given to Member and Doc below, so the three describe one participant. A
// birth date of 0 means unknown, and the tests that use it expect no refusal on account of age.
TContractPerson Person(TDateTime ABirth = 0)
{
    TContractPerson p = NewContractPerson(1);
    p.Id = 7;
    p.LastName = QStringLiteral("Nowak");
    p.FirstName = QStringLiteral("Anna");
    p.BirthDate = ABirth;
    return p;
}

// AResign left at 0 gives a membership that is still contributing; a date there marks the day of
// resignation. AId is what the update case later reads back to show that the same row was kept.
TPpkMember Member(qint32 AId, TDateTime AFrom, TDateTime AResign = 0)
{
    TPpkMember m = NewPpkMember(1, 7, AFrom);
    m.Id = AId;
    m.ResignDate = AResign;
    return m;
}

TPpkDocument Doc(K AKind, TDateTime ADate) { return NewPpkDocument(1, 7, AKind, ADate); }

TEST(PpkDocumentCodes, UnknownKindReadsAsResignationAndUnknownSourceAsNone)
{
    // Codes outside 1-8 must fall back instead of producing an invalid enum value: 0, 9 and -1 all
    // read as a resignation. The fallback hides bad data, so a new kind needs its code added to
    // the reader as well.
    const struct {
        int Code;
        K Kind;
    } kinds[] = {{0, K::pdkResignation}, {1, K::pdkResignation}, {2, K::pdkResume}, {5, K::pdkAccountsStatement},
                 {8, K::pdkTransferInfo}, {9, K::pdkResignation}, {-1, K::pdkResignation}};
    for (const auto& c : kinds)
        EXPECT_EQ(PpkDocumentKindFromDb(c.Code), c.Kind) << c.Code;
    // The round trip relies on the kinds being eight consecutive enumerators from 0. A kind added
    // at the end stays unchecked until the bound is raised.
    for (int ordinal = 0; ordinal < 8; ++ordinal)
        EXPECT_EQ(PpkDocumentKindFromDb(PpkDocumentKindToDb(K(ordinal))), K(ordinal));

    // Here the fallback is neutral: 3, the first code past the known sources, reads as no source
    // at all.
    const struct {
        int Code;
        S Source;
    } sources[] = {{0, S::ptsNone}, {1, S::ptsNewEmployer}, {2, S::ptsInstitutionChange}, {3, S::ptsNone}};
    for (const auto& c : sources)
        EXPECT_EQ(PpkTransferSourceFromDb(c.Code), c.Source) << c.Code;
}

TEST(PpkDocumentDays, DefaultAndEarliestEffectiveDays)
{
    // Contribution changes start on the first of the next month, so 31 January gives 1 February
    // and 15 December crosses into the next year. An enrolment request takes effect the same day,
    // with the time 0.75 dropped. Re-enrolment falls on 1 April of a four-year cycle: 1 April 2027
    // still gives that day, 2 April moves on to 2031, and 10 January 2024 looks ahead to 2027. An
    // earliest day of 0 means no lower bound from this function; re-enrolment has a separate check
    // in ValidatePpkDocument.
    const struct {
        K Kind;
        TDateTime Day;
        TDateTime Default;
        TDateTime Earliest;
    } cases[] = {
        {K::pdkResume, D(2027, 1, 31), D(2027, 2, 1), D(2027, 2, 1)},
        {K::pdkRateChange, D(2026, 12, 15), D(2027, 1, 1), D(2027, 1, 1)},
        {K::pdkEnrolRequest, D(2027, 3, 9) + 0.75, D(2027, 3, 9), D(2027, 3, 9)},
        {K::pdkReenrolInfo, D(2027, 4, 1), D(2027, 4, 1), 0},
        {K::pdkReenrolInfo, D(2027, 4, 2), D(2031, 4, 1), 0},
        {K::pdkReenrolInfo, D(2024, 1, 10), D(2027, 4, 1), 0},
        {K::pdkResignation, D(2027, 1, 31), 0, 0},
        {K::pdkResume, 0, 0, 0},
    };
    // Kind and day are printed with a failure, since several rows share the same kind and could
    // not be told apart otherwise.
    for (const auto& c : cases) {
        EXPECT_EQ(PpkDefaultEffectiveFrom(c.Kind, c.Day), c.Default) << int(c.Kind) << ' ' << c.Day;
        EXPECT_EQ(PpkEarliestEffectiveFrom(c.Kind, c.Day), c.Earliest) << int(c.Kind) << ' ' << c.Day;
    }
    // The factory applies the default day by itself and offers the 2% basic rate to a resume
    // request. A resignation carries no rates, so its basic rate stays zero.
    EXPECT_EQ(Doc(K::pdkResume, D(2027, 1, 31)).EffectiveFrom, D(2027, 2, 1));
    EXPECT_EQ(Doc(K::pdkResume, D(2027, 1, 31)).EmployeeBasic, C("2"));
    EXPECT_EQ(Doc(K::pdkResignation, D(2027, 1, 31)).EmployeeBasic, Currency());
}

TEST(PpkDocumentDays, ReportDeadlineMonthAndObjection)
{
    // The deadline is seven days after submission: 28 January plus 7 is 4 February. A resignation
    // is reported for the month in which it was made.
    TPpkDocument resignation = Doc(K::pdkResignation, D(2027, 1, 28));
    EXPECT_EQ(resignation.ReportDeadline(), D(2027, 2, 4));
    EXPECT_EQ(resignation.ReportMonth(), D(2027, 1, 1));
    // A resume request has no report deadline, hence 0, and belongs to the month its contributions
    // start: submitted on 28 January, it counts for February.
    TPpkDocument resume = Doc(K::pdkResume, D(2027, 1, 28));
    EXPECT_EQ(resume.ReportDeadline(), 0);
    EXPECT_EQ(resume.ReportMonth(), D(2027, 2, 1));
    // The objection period is seven calendar days counted from the date without its time, so noon
    // on 25 February 2027 still gives 4 March, not a fractional day.
    EXPECT_EQ(PpkObjectionDeadline(D(2027, 2, 25) + 0.5), D(2027, 3, 4));
    EXPECT_EQ(PpkMonthText(D(2025, 3, 17)), QStringLiteral("03.2025"));
    EXPECT_EQ(resignation.Caption(), PpkDocumentKindCaption(K::pdkResignation) + QStringLiteral(" z ") +
                                         DateToText(D(2027, 1, 28)));
}

TEST(PpkDocumentNormalize, StatementKeepsOnlyItsInstitutions)
{
    // Every field that an accounts statement does not use is filled on purpose. Normalization must
    // clear them, otherwise values left from another kind of document would be stored with it. The
    // fields it does keep come back tidied: the date loses its 0.4 and the texts lose their outer
    // spaces.
    TPpkDocument d = Doc(K::pdkAccountsStatement, D(2027, 2, 3) + 0.4);
    d.Institutions = QStringLiteral("  Fundusz A; Fundusz B ");
    d.IdentityDocument = QStringLiteral("ABC123456");
    d.EmployeeBasic = C("2");
    d.EmployeeExtra = C("1");
    d.ReportedDate = D(2027, 2, 10);
    d.EffectiveFrom = D(2027, 3, 1);
    d.RelatedId = 5;
    d.TransferSource = S::ptsNewEmployer;
    d.RequestDate = D(2027, 3, 1);
    d.Notes = QStringLiteral(" x ");
    const TPpkDocument n = NormalizePpkDocument(d);
    EXPECT_EQ(n.Date, D(2027, 2, 3));
    EXPECT_EQ(n.Institutions, QStringLiteral("Fundusz A; Fundusz B"));
    EXPECT_TRUE(n.IdentityDocument.isEmpty());
    EXPECT_EQ(n.EmployeeBasic, Currency());
    EXPECT_EQ(n.EmployeeExtra, Currency());
    EXPECT_EQ(n.ReportedDate, 0);
    EXPECT_EQ(n.EffectiveFrom, 0);
    EXPECT_EQ(n.RelatedId, 0);
    EXPECT_EQ(n.TransferSource, S::ptsNone);
    EXPECT_EQ(n.RequestDate, 0);
    EXPECT_EQ(n.Notes, QStringLiteral("x"));

    // For transfer information the source decides which reference survives. A new employer points
    // to a related document and keeps RelatedId; a change of institution points to settings and
    // keeps SettingsId. Both are set here so that each call has one to drop.
    TPpkDocument info = Doc(K::pdkTransferInfo, D(2027, 2, 3));
    info.TransferSource = S::ptsNewEmployer;
    info.RelatedId = 4;
    info.SettingsId = 9;
    const TPpkDocument ni = NormalizePpkDocument(info);
    EXPECT_EQ(ni.RelatedId, 4);
    EXPECT_EQ(ni.SettingsId, 0);
    // The same object can be reused because normalization returns a copy: SettingsId is still 9
    // here although the first result had it cleared.
    info.TransferSource = S::ptsInstitutionChange;
    const TPpkDocument nc = NormalizePpkDocument(info);
    EXPECT_EQ(nc.RelatedId, 0);
    EXPECT_EQ(nc.SettingsId, 9);
}

// Each case starts from a document that would pass, or nearly so, and breaks it at one point, so
// the expected field and message name the rule that stopped it.
TEST(PpkDocumentValidation, RulesInOrder)
{
    // The document is dated 31 January 2027, so 1 February is the first effective day that passes
    // and 31 January is one day too early.
    auto resumeOn = [](TDateTime AEffective) {
        TPpkDocument d = Doc(K::pdkResume, D(2027, 1, 31));
        d.EffectiveFrom = AEffective;
        return d;
    };
    // Delivery on 10 March 2027, with the source and its settings filled in, leaves the request
    // day as the part under test. With 0 the request has not been made yet, which is valid.
    auto info = [](TDateTime ARequest) {
        TPpkDocument d = Doc(K::pdkTransferInfo, D(2027, 3, 10));
        d.TransferSource = S::ptsInstitutionChange;
        d.SettingsId = 3;
        d.RequestDate = ARequest;
        return d;
    };
    TPpkDocument noPerson = resumeOn(D(2027, 2, 1));
    noPerson.PersonId = 0;
    // The missing date is tested on two kinds because the wording differs: transfer information is
    // delivered, while other documents are submitted.
    TPpkDocument noDelivery = info(0);
    noDelivery.Date = 0;
    TPpkDocument noDay = Doc(K::pdkResignation, 0);
    TPpkDocument rateChange = Doc(K::pdkRateChange, D(2027, 5, 5));
    rateChange.EffectiveFrom = D(2027, 5, 20);
    TPpkDocument reenrol = Doc(K::pdkReenrolInfo, D(2027, 3, 1));
    reenrol.EffectiveFrom = D(2027, 4, 2);
    // The rates sit 0.0001 outside their limits, 0.4999 against a minimum of 0.5 and 2.0001
    // against a maximum of 2, so a comparison made after rounding to two places would let them
    // through.
    TPpkDocument lowBasic = resumeOn(D(2027, 2, 1));
    lowBasic.EmployeeBasic = C("0.4999");
    TPpkDocument highExtra = resumeOn(D(2027, 2, 1));
    highExtra.EmployeeExtra = C("2.0001");
    TPpkDocument early = Doc(K::pdkResignation, D(2027, 1, 31));
    early.ReportedDate = D(2027, 1, 30);
    TPpkDocument objection = Doc(K::pdkTransferObjection, D(2027, 1, 31));
    TPpkDocument enrol = Doc(K::pdkEnrolRequest, D(2027, 1, 31));
    enrol.EffectiveFrom = D(2027, 1, 30);
    // 51 characters is one more than the identity document may have.
    TPpkDocument longId = Doc(K::pdkResignation, D(2027, 1, 31));
    longId.IdentityDocument = QString(51, u'A');
    TPpkDocument noBasis = info(0);
    noBasis.TransferSource = S::ptsNone;

    // Messages that contain a date are assembled with DateToText, so they follow the application's
    // date format, while the day itself is fixed here. For the transfer request, delivery on 10
    // March allows an objection up to and including 17 March; a request on that day is refused and
    // 18 March is named as the earliest.
    const struct {
        const char* Name;
        TPpkDocument Document;
        F Field;
        QString Message;
    } cases[] = {
        {"no person", noPerson, F::pfPerson, U("Wybierz pracownika.")},
        {"no delivery", noDelivery, F::pfDateFrom, U("Podaj dzień doręczenia informacji.")},
        {"no day", noDay, F::pfDateFrom, U("Podaj dzień złożenia dokumentu.")},
        {"no effective", resumeOn(0), F::pfDateTo, U("Podaj dzień, od którego naliczane są wpłaty.")},
        {"resume same month", resumeOn(D(2027, 1, 31)), F::pfDateTo,
         U("Wpłaty od miesiąca następującego po miesiącu złożenia (art. 23 ust. 11) - najwcześniej od ") +
             DateToText(D(2027, 2, 1)) + u'.'},
        {"rate change same month", rateChange, F::pfDateTo,
         U("Wpłaty od miesiąca następującego po miesiącu złożenia (art. 27 ust. 3a, 7 i 8) - najwcześniej od ") +
             DateToText(D(2027, 6, 1)) + u'.'},
        {"enrol before request", enrol, F::pfDateTo, U("Umowa o prowadzenie PPK nie może być wcześniejsza niż wniosek.")},
        {"objection without information", objection, F::pfNone,
         U("Wskaż informację o wniosku o wypłatę transferową, której dotyczy brak zgody.")},
        {"re-enrolment not 1 April", reenrol, F::pfDateTo, U("Ponowne wpłaty od 1 kwietnia roku cyklu (art. 23 ust. 6).")},
        {"information without basis", noBasis, F::pfNone,
         U("Wskaż podstawę informacji: oświadczenie uczestnika (art. 19) albo zmianę instytucji finansowej (art. 12).")},
        {"request on day 7", info(D(2027, 3, 17)), F::pfDateTo,
         U("Wniosek o wypłatę transferową składa się po upływie 7 dni od doręczenia informacji bez sprzeciwu - "
           "najwcześniej ") +
             DateToText(D(2027, 3, 18)) + u'.'},
        {"basic below 0.5", lowBasic, F::pfPpkRate,
         U("Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK).")},
        {"extra above 2", highExtra, F::pfPpkRate, U("Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK).")},
        {"passed before submitted", early, F::pfDateTo,
         U("Dzień przekazania instytucji nie może być wcześniejszy niż dzień złożenia dokumentu.")},
        {"identity too long", longId, F::pfNone, U("Dokument tożsamości - najwyżej 50 znaków.")},
    };
    for (const auto& c : cases) {
        const TPayrollValidationResult r = ValidatePpkDocument(c.Document);
        EXPECT_FALSE(r.Valid) << c.Name;
        EXPECT_EQ(r.Field, c.Field) << c.Name;
        EXPECT_EQ(r.Message, c.Message) << c.Name;
    }
    // The accepting side of the same limits: the first allowed effective day, the first allowed
    // request day, and a request day not yet filled in.
    EXPECT_TRUE(ValidatePpkDocument(resumeOn(D(2027, 2, 1))).Valid);
    EXPECT_TRUE(ValidatePpkDocument(info(D(2027, 3, 18))).Valid);
    EXPECT_TRUE(ValidatePpkDocument(info(0)).Valid);
}

// Someone without a membership row still needs one to record the resignation. The inserted row
// starts and ends on the same day, which ResignedFromStart recognises as never having contributed.
// It takes the usual 2% although the document has no rate, and its note is the document's caption.
TEST(PpkDocumentMembers, ResignationWithoutMembershipStartsAndEndsOnItsDay)
{
    const TPpkDocument d = Doc(K::pdkResignation, D(2027, 2, 15));
    const TPpkMemberChange change = PpkMemberChange(d, {}, Person());
    // An error leaves the change without a usable member, so the test stops here and prints the
    // reason instead of failing on every later line.
    ASSERT_TRUE(change.Error.isEmpty()) << change.Error.toStdString();
    EXPECT_EQ(change.Kind, TPpkMemberChangeKind::pmcInsert);
    EXPECT_EQ(change.Member.DateFrom, D(2027, 2, 15));
    EXPECT_EQ(change.Member.ResignDate, D(2027, 2, 15));
    EXPECT_EQ(change.Member.EmployeeBasic, C("2"));
    EXPECT_TRUE(change.Member.ResignedFromStart());
    EXPECT_EQ(change.Member.Notes, d.Caption());
}

// With contributions running, the resignation closes the existing row instead of adding one. Id 3
// and the start in 2024 stay, and the resignation day becomes 10 May 2026.
TEST(PpkDocumentMembers, ResignationEndsTheMembershipInForce)
{
    TPpkMember current = Member(3, D(2024, 1, 1));
    current.EmployeeExtra = C("1");
    const TPpkMemberChange change = PpkMemberChange(Doc(K::pdkResignation, D(2026, 5, 10)), {current}, Person());
    ASSERT_TRUE(change.Error.isEmpty());
    EXPECT_EQ(change.Kind, TPpkMemberChangeKind::pmcUpdate);
    EXPECT_EQ(change.Member.Id, 3);
    EXPECT_EQ(change.Member.DateFrom, D(2024, 1, 1));
    EXPECT_EQ(change.Member.ResignDate, D(2026, 5, 10));
}

TEST(PpkDocumentMembers, SecondResignationInOneCycleWaitsForTheNextFirstOfMarch)
{
    // Resigned 10 May 2025: contributions return on 1 April 2027, the reminder runs from 1 March 2027.
    const TPpkMembers members = {Member(3, D(2024, 1, 1), D(2025, 5, 10))};
    // 1 June 2026 lies before the reminder period, so the earlier resignation still holds. The
    // refusal leaves Kind at pmcNone, and its message gives both the earlier date and the day from
    // which a new declaration is possible.
    const TPpkMemberChange refused = PpkMemberChange(Doc(K::pdkResignation, D(2026, 6, 1)), members, Person());
    EXPECT_EQ(refused.Kind, TPpkMemberChangeKind::pmcNone);
    EXPECT_EQ(refused.Error,
              U("Uczestnik złożył już deklarację rezygnacji z ") + DateToText(D(2025, 5, 10)) +
                  U(" - wpłaty nie są naliczane. Ponowną deklarację składa się po informacji o ponownych wpłatach "
                    "(od 1 marca roku ponownych wpłat - ") +
                  DateToText(D(2027, 3, 1)) + U(")."));

    // 2 March 2027 is past that threshold. The old row is left as history, and the new resignation
    // becomes a second row that starts and ends on its own day.
    const TPpkMemberChange accepted = PpkMemberChange(Doc(K::pdkResignation, D(2027, 3, 2)), members, Person());
    ASSERT_TRUE(accepted.Error.isEmpty()) << accepted.Error.toStdString();
    EXPECT_EQ(accepted.Kind, TPpkMemberChangeKind::pmcInsert);
    EXPECT_EQ(accepted.Member.DateFrom, D(2027, 3, 2));
    EXPECT_EQ(accepted.Member.ResignDate, D(2027, 3, 2));
}

TEST(PpkDocumentMembers, RefusalsOfContributionDocuments)
{
    // The rate change and the resume request are dated 10 February and so take effect on 1 March
    // 2027, while enrolment takes effect on 10 February itself. The memberships below are judged
    // against these days.
    TPpkDocument rateChange = Doc(K::pdkRateChange, D(2027, 2, 10));
    TPpkDocument resume = Doc(K::pdkResume, D(2027, 2, 10));
    TPpkDocument enrol = Doc(K::pdkEnrolRequest, D(2027, 2, 10));
    // Setting MemberId ties the resignation to membership 4, as when a stored document is edited.
    // It is dated one day before that membership starts, so it would end the row before its
    // beginning.
    TPpkDocument ownResignation = Doc(K::pdkResignation, D(2026, 12, 31));
    ownResignation.MemberId = 4;
    // Two rows sit exactly on a boundary. A person born on 1 March 1957 turns 70 on the day
    // contributions would resume and is refused. A membership that starts on 1 March 2027, the
    // same day as the document's effect, already counts as a later one and blocks the request.
    const struct {
        const char* Name;
        TPpkDocument Document;
        TPpkMembers Members;
        TDateTime Birth;
        QString Error;
    } cases[] = {
        {"rate change after resignation from start", rateChange, {Member(3, D(2026, 5, 4), D(2026, 5, 20))}, 0,
         U("Uczestnik bez wpłat (brak umowy o prowadzenie PPK albo rezygnacja) - deklaracja wysokości wpłat wymaga "
           "naliczanych wpłat.")},
        {"resume without membership", resume, {}, 0,
         U("Brak wpisu uczestnika przed dniem od - wniosek o dokonywanie wpłat dotyczy osoby, która złożyła "
           "deklarację rezygnacji (art. 23 ust. 10).")},
        {"resume while contributing", resume, {Member(3, D(2024, 1, 1))}, 0,
         U("Wpłaty uczestnika są naliczane - wniosek o dokonywanie wpłat dotyczy osoby, która złożyła deklarację "
           "rezygnacji (art. 23 ust. 10).")},
        {"resume at 70", resume, {Member(3, D(2024, 1, 1), D(2025, 1, 10))}, D(1957, 3, 1),
         U("Uczestnik ukończył 70 lat - wpłat do PPK się nie dokonuje (art. 15 ust. 1, art. 23 ust. 8).")},
        {"enrol with a contract", enrol, {Member(3, D(2024, 1, 1), D(2025, 1, 10))}, 0,
         U("Uczestnik ma już umowę o prowadzenie PPK (od ") + DateToText(D(2024, 1, 1)) +
             U(") - wznowienie wpłat po rezygnacji: wniosek o dokonywanie wpłat.")},
        {"later membership", resume, {Member(3, D(2024, 1, 1), D(2025, 1, 10)), Member(5, D(2027, 3, 1))}, 0,
         U("Jest już wpis uczestnika od ") + DateToText(D(2027, 3, 1)) +
             U(" (nie wcześniej niż dzień od dokumentu) - popraw go albo usuń przed zapisem dokumentu.")},
        {"own resignation before its start", ownResignation, {Member(4, D(2027, 1, 1))}, 0,
         U("Deklaracja nie może być wcześniejsza niż wpis uczestnika od ") + DateToText(D(2027, 1, 1)) + u'.'},
    };
    // A refusal must also keep Kind at pmcNone, so that a caller acting on Kind writes nothing.
    for (const auto& c : cases) {
        const TPpkMemberChange change = PpkMemberChange(c.Document, c.Members, Person(c.Birth));
        EXPECT_EQ(change.Kind, TPpkMemberChangeKind::pmcNone) << c.Name;
        EXPECT_EQ(change.Error, c.Error) << c.Name;
    }
    // Turns 70 on 2 March 2027, the day after the contributions would begin.
    const TPpkMemberChange young =
        PpkMemberChange(resume, {Member(3, D(2024, 1, 1), D(2025, 1, 10))}, Person(D(1957, 3, 2)));
    EXPECT_TRUE(young.Error.isEmpty()) << young.Error.toStdString();
}

TEST(PpkDocumentMembers, ResumeStartsANewMembershipWithThePreviousEmployerChoice)
{
    // The employer's extra rate is marked as set individually for this person. The document says
    // nothing about it, so a resume that ignored the previous row would lose it.
    TPpkMember previous = Member(3, D(2024, 1, 1), D(2025, 1, 10));
    previous.EmployerExtraOwn = true;
    previous.EmployerExtra = C("0.5");
    TPpkDocument resume = Doc(K::pdkResume, D(2027, 2, 10));
    resume.EmployeeBasic = C("1");
    resume.EmployeeExtra = C("1.5");
    const TPpkMemberChange change = PpkMemberChange(resume, {previous}, Person());
    ASSERT_TRUE(change.Error.isEmpty()) << change.Error.toStdString();
    // Resuming adds a row and leaves the resigned one untouched. The employee's rates come from
    // the request, the employer's from the previous row, and the empty resignation date makes
    // contributions run again from 1 March.
    EXPECT_EQ(change.Kind, TPpkMemberChangeKind::pmcInsert);
    EXPECT_EQ(change.Member.DateFrom, D(2027, 3, 1));
    EXPECT_EQ(change.Member.ResignDate, 0);
    EXPECT_EQ(change.Member.EmployeeBasic, C("1"));
    EXPECT_EQ(change.Member.EmployeeExtra, C("1.5"));
    EXPECT_TRUE(change.Member.EmployerExtraOwn);
    EXPECT_EQ(change.Member.EmployerExtra, C("0.5"));
}

TEST(PpkTransferStatusText, EachState)
{
    // All three dates are filled for every state, so a text that picked the wrong one would show a
    // different day and fail.
    auto status = [](X AState, TDateTime ADeadline, bool ALate = false) {
        TPpkTransferStatus s;
        s.State = AState;
        s.Deadline = ADeadline;
        s.InfoDate = D(2027, 3, 10);
        s.ObjectionDate = D(2027, 3, 12);
        s.RequestDate = D(2027, 3, 20);
        s.Late = ALate;
        return s;
    };
    // Without a deadline the information is due at once and no date appears; with one, the last
    // day is named. The deadline is also shown while an objection is possible, but not once the
    // request can be submitted.
    const struct {
        TPpkTransferStatus Status;
        QString Text;
    } cases[] = {
        {status(X::pxsInform, 0), U("informacja do wydania (niezwłocznie)")},
        {status(X::pxsInform, D(2027, 3, 8)), U("informacja do wydania (do ") + DateToText(D(2027, 3, 8)) + u')'},
        {status(X::pxsWaitObjection, D(2027, 3, 17)),
         U("informacja doręczona ") + DateToText(D(2027, 3, 10)) + U(" - sprzeciw możliwy do ") +
             DateToText(D(2027, 3, 17))},
        {status(X::pxsSubmit, D(2027, 3, 18)), U("wniosek o wypłatę transferową do złożenia (brak sprzeciwu)")},
        {status(X::pxsSubmitted, 0), U("wniosek złożony ") + DateToText(D(2027, 3, 20))},
        {status(X::pxsObjected, 0, true),
         U("sprzeciw ") + DateToText(D(2027, 3, 12)) +
             U(" - środki zostają w dotychczasowej instytucji; oświadczenie po 7 dniach od umowy o prowadzenie PPK")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Status.Text(), c.Text) << int(c.Status.State);
}

TEST(PpkRefundModel, CandidatesAreTheApprovedPaymentsOfTheDeclarationMonth)
{
    TPpkDocument resignation = NewPpkDocument(1, 7, K::pdkResignation, D(2027, 3, 25));
    resignation.Id = 40;
    // The payroll's own month is separate from its payment date: id 12 belongs to December and the
    // other ids to February, though most are paid in March. Each item has 80 + 20 from the
    // employee and 60 from the employer.
    const auto item = [](qint32 AId, TDateTime APaid, TPayrollStatus AStatus = TPayrollStatus::prsApproved, qint32 APerson = 7) {
        TPayrollItem i;
        i.Id = AId;
        i.PersonId = APerson;
        i.PayrollNumber = QStringLiteral("LP/%1").arg(AId);
        i.Year = 2027;
        i.Month = 12 == AId ? 12 : 2;
        i.PaymentDate = APaid;
        i.PayrollStatus = AStatus;
        i.PpkEmployee = C("80");
        i.PpkEmployeeExtra = C("20");
        i.PpkEmployer = C("60");
        return i;
    };
    // With all contributions zero there is nothing to give back, so an approved March payment
    // still yields no candidate.
    TPayrollItem noPpk = item(5, D(2027, 3, 10));
    noPpk.PpkEmployee = noPpk.PpkEmployeeExtra = noPpk.PpkEmployer = Currency();
    TPayrollItem december = item(12, D(2027, 3, 31)); // a list of another month paid on the month's last day
    december.Year = 2026;
    const TPayrollItems items = {item(1, D(2027, 3, 1)),  item(2, D(2027, 2, 28)), item(3, D(2027, 4, 1)),
                                 item(4, D(2027, 3, 10), TPayrollStatus::prsDraft), noPpk,
                                 item(6, D(2027, 3, 10), TPayrollStatus::prsApproved, 8), item(7, D(2027, 3, 15)), december};
    // Bills carry only an employer contribution here, which shows that a candidate does not need
    // an employee part.
    const auto bill = [](qint32 AId, TContractBillStatus AStatus) {
        TContractBill b;
        b.Id = AId;
        b.PersonId = 7;
        b.Number = QStringLiteral("R/%1").arg(AId);
        b.PaymentDate = D(2027, 3, 20);
        b.Status = AStatus;
        b.PpkEmployer = C("15");
        return b;
    };
    // An item already named in an existing refund must not be proposed again, or the same
    // contributions would be paid back twice.
    TPpkRefund refunded;
    refunded.ItemId = 7;

    const TPpkRefunds found =
        PpkRefundCandidatesOf(resignation, items, {bill(30, cbsDraft), bill(31, cbsApproved)}, {refunded});
    // A candidate refers either to a payroll item or to a bill, with 0 in the other id; one list
    // of ids is therefore enough to check both selection and order.
    QList<qint32> sources;
    for (const TPpkRefund& r : found)
        sources << (r.ItemId != 0 ? r.ItemId : r.BillId);
    // 1 March and 31 March are in; February, April, the draft, the empty one, the other person's and the
    // refunded item are not; items before bills.
    EXPECT_EQ(sources, (QList<qint32>{1, 12, 31}));
    // The at() calls below need three elements, so a wrong count has to end the test here.
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(0).DocumentId, 40);
    EXPECT_EQ(found.at(0).EmployeeTotal(), C("100"));
    EXPECT_EQ(found.at(0).EmployerTotal(), C("60"));
    // The proposed payout is the payroll after the source one, counted from the payroll's month
    // and not from its payment date: February 2027 gives 202703. Year times 100 plus month lets
    // one comparison check both.
    EXPECT_EQ(found.at(0).PayYear * 100 + found.at(0).PayMonth, 202703);
    EXPECT_EQ(found.at(1).PayYear * 100 + found.at(1).PayMonth, 202701); // December 2026's list: January
    EXPECT_FALSE(found.at(2).OnPayroll());
    EXPECT_EQ(found.at(2).EmployerTotal(), C("15"));
    // The same payments give nothing for a resume request, since refunds follow from a
    // resignation.
    EXPECT_TRUE(PpkRefundCandidatesOf(NewPpkDocument(1, 7, K::pdkResume, D(2027, 3, 25)), items, {}, {}).isEmpty());
}

TEST(PpkRefundModel, ValidationInOrderAndTexts)
{
    // A refund that passes every rule: one source, 10 from the employee, payout in April 2027.
    // Each case changes a copy of it.
    TPpkRefund ok;
    ok.PersonId = 7;
    ok.ItemId = 1;
    ok.SourceNumber = QStringLiteral("LP/3/2027");
    ok.EmployeeBasic = C("10");
    ok.PayYear = 2027;
    ok.PayMonth = 4;
    // The first case breaks two rules, no person and no source, and expects the person to be
    // reported, which fixes the order. The negative amount is refused although the total stays
    // positive at 9.99, and zeroing the single amount leaves nothing to refund. A month without
    // its year counts as incomplete.
    const struct {
        std::function<void(TPpkRefund&)> Change;
        F Field;
        QString Message;
    } cases[] = {
        {[](TPpkRefund& r) { r.PersonId = 0; r.ItemId = 0; }, F::pfPerson, U("Wybierz pracownika.")},
        {[](TPpkRefund& r) { r.BillId = 2; }, F::pfNone,
         U("Zwrot dotyczy jednej pozycji listy płac albo jednego rachunku zlecenia.")},
        {[](TPpkRefund& r) { r.EmployerExtra = C("-0.01"); }, F::pfComponentAmount, U("Zwrot - wpłaty PPK większe od zera.")},
        {[](TPpkRefund& r) { r.EmployeeBasic = Currency(); }, F::pfComponentAmount, U("Zwrot - wpłaty PPK większe od zera.")},
        {[](TPpkRefund& r) { r.PayYear = 0; }, F::pfMonth,
         U("Zwrot z listy płac - podaj miesiąc listy płac, na której zostanie wypłacony.")},
        {[](TPpkRefund& r) { r.PayMonth = 13; }, F::pfMonth, U("Miesiąc listy płac ze zwrotem: 1-12.")},
        {[](TPpkRefund& r) { r.Notes = QString(501, u'x'); }, F::pfNone, U("Uwagi - najwyżej 500 znaków.")},
    };
    EXPECT_TRUE(ValidatePpkRefund(ok).Valid);
    for (const auto& c : cases) {
        TPpkRefund r = ok;
        c.Change(r);
        const TPayrollValidationResult v = ValidatePpkRefund(r);
        EXPECT_FALSE(v.Valid) << c.Message.toStdString();
        EXPECT_EQ(v.Field, c.Field) << c.Message.toStdString();
        EXPECT_EQ(v.Message, c.Message);
    }
    // Contributions kept by the institution are not paid out, so no payroll month is required.
    TPpkRefund kept = ok;
    kept.PayYear = kept.PayMonth = 0;
    kept.Kept = true;
    EXPECT_TRUE(ValidatePpkRefund(kept).Valid);

    // One refund is followed through its stages: first the planned month, then the number of the
    // payroll that holds it, which replaces the month in the text. Being on a draft does not make
    // it paid; approval does.
    TPpkRefund r = ok;
    r.SourcePaymentDate = D(2027, 3, 10);
    EXPECT_EQ(r.SourceText(), U("LP/3/2027 (wypłata ") + DateToText(D(2027, 3, 10)) + u')');
    EXPECT_EQ(r.PayoutText(), U("lista płac za 04.2027"));
    r.PaidPayrollNumber = QStringLiteral("LP/4/2027");
    EXPECT_EQ(r.PayoutText(), U("LP/4/2027 (robocza)"));
    EXPECT_FALSE(r.IsPaid());
    r.PaidApproved = true;
    EXPECT_EQ(r.PayoutText(), U("LP/4/2027 (zatwierdzona)"));
    EXPECT_TRUE(r.IsPaid());
    EXPECT_EQ(kept.PayoutText(), U("bez zwrotu - wpłaty przekazane instytucji"));
    EXPECT_FALSE(kept.IsPaid());
    // Without a payroll month and without the kept flag the refund is paid separately. No approval
    // is involved then, and the payment day alone makes it paid.
    TPpkRefund separate = ok;
    separate.PayYear = separate.PayMonth = 0;
    EXPECT_EQ(separate.PayoutText(), U("osobno"));
    separate.PaidOn = D(2027, 3, 28);
    EXPECT_EQ(separate.PayoutText(), U("osobno - wypłacono ") + DateToText(D(2027, 3, 28)));
    EXPECT_TRUE(separate.IsPaid());
    // The refund on the payroll and the separate one add 10 each. The kept one also holds 10 but
    // is left out, because that money does not return to the employee.
    EXPECT_EQ(PpkRefundEmployeeSum({r, kept, separate}), C("20"));
}

} // namespace
