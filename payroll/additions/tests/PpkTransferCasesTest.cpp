// Transfer-payment cases and the day's reminders computed from documents, memberships and settings in memory:
// the days are counted by hand in the cases.

#include "payroll/additions/uPpkDocumentRepository.h"

#include "payroll/additions/tests/PpkTestValues.h"

#include "db/uAppDateText.h"

#include <gtest/gtest.h>

namespace {

using namespace ppktest;
using K = TPpkDocumentKind;
using X = TPpkTransferState;
using N = TPpkNoticeKind;

// Institution "PFR TFI" from 2026, "Nowa TFI" from 1 March 2027; persons 7 (Nowak) and 8 (Kowal) contracted in
// February 2026, person 9 only after the change.
struct TCaseData {
    // BuildPpkTransferStatuses takes these four lists and a day, so a case needs no database. The
    // constructor fills members, settings and persons; the documents start empty and are what a
    // test varies.
    TPpkDocuments Documents;
    TPpkMembers Members;
    TPpkSettingsList Settings;
    TContractPersons Persons;

    TCaseData()
    {
        // The second settings replace the first on 1 March 2027, and that day is the institution
        // change the cases count from. Their Id matters: an information about the change points at
        // it through SettingsId.
        TPpkSettings first = NewPpkSettings(1, D(2026, 1, 1));
        first.Id = 1;
        first.Institution = QStringLiteral("PFR TFI");
        TPpkSettings second = NewPpkSettings(1, D(2027, 3, 1));
        second.Id = 2;
        second.Institution = QStringLiteral("Nowa TFI");
        Settings = {first, second};
        const auto member = [&](qint32 APerson, TDateTime AFrom) {
            TPpkMember m = NewPpkMember(1, APerson, AFrom);
            m.Id = APerson;
            Members.append(m);
        };
        member(7, D(2026, 2, 2));
        member(8, D(2026, 2, 16));
        member(9, D(2027, 4, 1));
        const auto person = [&](qint32 AId, const char* ALast) {
            TContractPerson p = NewContractPerson(1);
            p.Id = AId;
            p.LastName = QString::fromLatin1(ALast);
            p.FirstName = QStringLiteral("Anna");
            Persons.append(p);
        };
        person(7, "Nowak");
        person(8, "Kowal");
        person(9, "Lis");
    }

    // Added newest first, as the store reads them; the reference lasts until the next Add.
    TPpkDocument& Add(qint32 AId, qint32 APerson, K AKind, TDateTime ADay)
    {
        TPpkDocument d = NewPpkDocument(1, APerson, AKind, ADay);
        d.Id = AId;
        Documents.append(d);
        return Documents.last();
    }

    // Without AEmployed nobody is dropped as not employed, so persons 7 and 8 both keep their
    // change case. A test passes a function when somebody has to have left.
    TPpkTransferStatuses Statuses(TDateTime AToday, const TPpkEmployedFunc& AEmployed = {}) const
    {
        return BuildPpkTransferStatuses(Documents, Members, Settings, Persons, AToday, AEmployed);
    }
};

// Gives the first match, or nullptr when the person has no case of that source. The pointer leads
// into AStatuses, so callers keep the list in a variable for as long as they use it.
const TPpkTransferStatus* OfPerson(const TPpkTransferStatuses& AStatuses, qint32 APerson, TPpkTransferSource ASource)
{
    for (const TPpkTransferStatus& s : AStatuses)
        if (s.PersonId == APerson && s.Source == ASource)
            return &s;
    return nullptr;
}

TEST(PpkTransferCases, StatementAndInstitutionChangeWithoutInformation)
{
    TCaseData data;
    // The statement of 15 March precedes the contract of 1 April, so the seven days have not run
    // out and Late stays false.
    data.Add(1, 9, K::pdkAccountsStatement, D(2027, 3, 15)).Institutions = QStringLiteral("Inna TFI");
    data.Add(2, 7, K::pdkAccountsStatement, D(2027, 3, 1));
    const TPpkTransferStatuses statuses = data.Statuses(D(2027, 3, 15));
    ASSERT_EQ(statuses.size(), 4); // the statements first, then the change for 7 and 8 (9 came after it)
    const TPpkTransferStatus& s = statuses.first();
    EXPECT_EQ(s.PersonId, 9);
    EXPECT_EQ(s.Source, TPpkTransferSource::ptsNewEmployer);
    EXPECT_EQ(s.State, X::pxsInform);
    EXPECT_EQ(s.Deadline, 0);
    EXPECT_EQ(s.Institutions, QStringLiteral("Inna TFI"));
    EXPECT_EQ(s.NewInstitution, QStringLiteral("Nowa TFI"));
    EXPECT_FALSE(s.Late);
    EXPECT_EQ(s.Text(), U("informacja do wydania (niezwłocznie)"));
    // Contracted 2 February 2026: 1 March 2027 is long after the seven days, under the old institution.
    EXPECT_TRUE(statuses.at(1).Late);
    EXPECT_EQ(statuses.at(1).NewInstitution, QStringLiteral("Nowa TFI"));

    const TPpkTransferStatus* change = OfPerson(statuses, 8, TPpkTransferSource::ptsInstitutionChange);
    ASSERT_NE(change, nullptr);
    // This 2 is the Id of the second settings. The document that also has Id 2 is person 7's
    // statement and plays no part in this case.
    EXPECT_EQ(change->SourceId, 2);
    EXPECT_EQ(change->SourceDate, D(2027, 3, 1));
    EXPECT_EQ(change->Institutions, QStringLiteral("PFR TFI"));
    EXPECT_EQ(change->NewInstitution, QStringLiteral("Nowa TFI"));
    EXPECT_EQ(change->State, X::pxsInform);
    EXPECT_EQ(change->Deadline, D(2027, 3, 8));
    EXPECT_NE(OfPerson(statuses, 7, TPpkTransferSource::ptsInstitutionChange), nullptr);
    EXPECT_EQ(OfPerson(statuses, 9, TPpkTransferSource::ptsInstitutionChange), nullptr);
}

TEST(PpkTransferCases, StateOfAnInformationByTheDay)
{
    struct TCase {
        TDateTime Today;
        // 0 means no request yet. The last two rows share 20 March, a day that would otherwise
        // give pxsSubmit, so the request date in one and the objection in the other decide the
        // state.
        TDateTime Request;
        bool Objection;
        X State;
        // 10 March + 7 days = 17 March while waiting, then the day after. It does not move with
        // Today: on 30 April it is still 18 March. Once the request is made or an objection filed
        // it is 0.
        TDateTime Deadline;
    };
    // Delivered on 10 March: objections up to the 17th, the request from the 18th.
    const TCase cases[] = {
        {D(2027, 3, 10), 0, false, X::pxsWaitObjection, D(2027, 3, 17)},
        {D(2027, 3, 17), 0, false, X::pxsWaitObjection, D(2027, 3, 17)},
        {D(2027, 3, 18), 0, false, X::pxsSubmit, D(2027, 3, 18)},
        {D(2027, 4, 30), 0, false, X::pxsSubmit, D(2027, 3, 18)},
        {D(2027, 3, 20), D(2027, 3, 19), false, X::pxsSubmitted, 0},
        {D(2027, 3, 20), 0, true, X::pxsObjected, 0},
    };
    for (const TCase& c : cases) {
        TCaseData data;
        data.Add(1, 7, K::pdkAccountsStatement, D(2027, 3, 3));
        TPpkDocument& info = data.Add(2, 7, K::pdkTransferInfo, D(2027, 3, 10));
        // For a new employer's accounts the information points at the statement through RelatedId;
        // for a change of institution it names the settings through SettingsId, as the next test
        // does.
        info.TransferSource = TPpkTransferSource::ptsNewEmployer;
        info.RelatedId = 1;
        info.RequestDate = c.Request;
        // The objection points at the information, Id 2, not at the statement. It is added after
        // info is filled in, since the append may move the element info refers to.
        if (c.Objection)
            data.Add(3, 7, K::pdkTransferObjection, D(2027, 3, 12)).RelatedId = 2;
        const TPpkTransferStatuses statuses = data.Statuses(c.Today);
        const TPpkTransferStatus* s = OfPerson(statuses, 7, TPpkTransferSource::ptsNewEmployer);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->State, c.State) << DateToText(c.Today).toStdString();
        EXPECT_EQ(s->Deadline, c.Deadline) << DateToText(c.Today).toStdString();
        EXPECT_EQ(s->InfoId, 2);
        EXPECT_EQ(s->InfoDate, D(2027, 3, 10));
    }
}

TEST(PpkTransferCases, OldChangesListOnlyInformedPersonsAndRecentOnesOnlyTheEmployed)
{
    TCaseData data;
    // Person 8 was informed on 5 March, so objections could come up to the 12th and by 2 July the
    // request is due. Person 7 has no information and drops out of the old change.
    TPpkDocument& info = data.Add(5, 8, K::pdkTransferInfo, D(2027, 3, 5));
    info.TransferSource = TPpkTransferSource::ptsInstitutionChange;
    info.SettingsId = 2;

    // 2 July moved back three months is 2 April: the change of 1 March is old.
    const TPpkTransferStatuses old = data.Statuses(D(2027, 7, 2));
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old.first().PersonId, 8);
    EXPECT_EQ(old.first().State, X::pxsSubmit);
    EXPECT_EQ(old.first().PersonName, QStringLiteral("Kowal Anna"));
    // On 1 June it is still recent, but 7 had left before the change.
    const TPpkTransferStatuses recent =
        data.Statuses(D(2027, 6, 1), [](qint32 APerson, TDateTime ADay) { return APerson != 7 || ADay < D(2027, 2, 1); });
    // 1 June moved back three months is 1 March, the day of the change itself. The function
    // answers true for 7 only before 1 February 2027, so on 1 March 7 no longer counts as
    // employed, while 8 does.
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent.first().PersonId, 8);
}

TEST(PpkDocumentReminders, DeclarationsCasesAndRefundsInThreeGroups)
{
    TCaseData data;
    // A declaration with a ReportedDate has been passed on already, so it gives no reminder.
    data.Add(3, 9, K::pdkResignation, D(2027, 3, 9)).ReportedDate = D(2027, 3, 10);
    // A copy, not the reference: the Adds below may move the elements, and the expected text needs
    // ReportMonth() at the end.
    const TPpkDocument resignation = data.Add(1, 7, K::pdkResignation, D(2027, 3, 8));
    data.Add(4, 7, K::pdkRateChange, D(2027, 3, 2)).EffectiveFrom = D(2027, 4, 1);
    data.Add(2, 8, K::pdkResignation, D(2026, 8, 15)); // seven months ago: no longer reminded

    TPpkRefund onPayroll;
    onPayroll.PersonId = 7;
    onPayroll.ItemId = 11;
    onPayroll.SourceNumber = QStringLiteral("LP/3/2027");
    onPayroll.SourcePaymentDate = D(2027, 3, 5);
    onPayroll.EmployeeBasic = C("100");
    onPayroll.EmployeeExtra = C("25.50");
    onPayroll.PayYear = 2027;
    onPayroll.PayMonth = 4;
    // A number in PaidPayrollNumber means the refund is already on a list, so this one is not
    // reminded.
    TPpkRefund onList = onPayroll;
    onList.PaidPayrollNumber = QStringLiteral("LP/4/2027");
    // A refund from a bill has BillId in place of ItemId and no payroll month, so its text names
    // the bill.
    TPpkRefund separate = onPayroll;
    separate.ItemId = 0;
    separate.BillId = 12;
    separate.SourceNumber = QStringLiteral("R/3/2027");
    separate.PayYear = separate.PayMonth = 0;
    TPpkRefund kept = separate;
    kept.Kept = true;

    const TPpkNotices notices =
        PpkDocumentNotices(data.Documents, {onPayroll, onList, separate, kept}, data.Members, data.Settings, data.Persons,
                           D(2027, 3, 15), {});
    QList<N> kinds;
    for (const TPpkNotice& n : notices)
        kinds << n.Kind;
    // The declarations not passed, the change for 7 and 8, then the two refunds still to pay.
    EXPECT_EQ(kinds, (QList<N>{N::pnkReport, N::pnkReport, N::pnkInstitutionChange, N::pnkInstitutionChange, N::pnkRefund,
                               N::pnkRefund}));
    // ASSERT, because at() below needs six elements; the comparison above records a failure but
    // lets the test run on.
    ASSERT_EQ(notices.size(), 6);
    // 8 March + 7 days = 15 March, which is also the day asked about: a declaration due today is
    // still reminded.
    EXPECT_EQ(notices.at(0).Date, D(2027, 3, 15));
    EXPECT_EQ(notices.at(0).PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(notices.at(0).Text, U("Deklarację rezygnacji z ") + DateToText(D(2027, 3, 8)) +
                                      U(" przekaż instytucji finansowej do ") + DateToText(D(2027, 3, 15)) +
                                      U(" (art. 23 ust. 3) - „Zapisz plik deklaracji...” za ") +
                                      PpkMonthText(resignation.ReportMonth()) + u'.');
    EXPECT_EQ(notices.at(1).Date, 0);
    EXPECT_TRUE(notices.at(1).Text.startsWith(U("Deklaracja wysokości wpłat z ") + DateToText(D(2027, 3, 2)) +
                                              U(" - wpłaty od ") + DateToText(D(2027, 4, 1))));
    EXPECT_EQ(notices.at(2).Date, D(2027, 3, 8));
    EXPECT_EQ(notices.at(4).Text,
              U("Zwrot wpłat PPK ") + FormatZloty(C("125.50")) + U(" (deklaracja rezygnacji; LP/3/2027 (wypłata ") +
                  DateToText(D(2027, 3, 5)) +
                  U(")) - doliczany do pierwszej pozycji osoby na liście płac za 04.2027; dodaj osobę do tej listy."));
    EXPECT_TRUE(notices.at(5).Text.startsWith(U("Zwrot wpłat PPK ") + FormatZloty(C("125.50")) + U(" z rachunku R/3/2027")));
}

TEST(PpkDocumentReminders, ReenrolRemindersOfAnInformedYearAreDropped)
{
    TCaseData data;
    data.Add(1, 7, K::pdkReenrolInfo, D(2027, 2, 20)); // effective 1 April 2027
    const auto notice = [](qint32 APerson, N AKind, TDateTime ADay) {
        TPpkNotice n;
        n.PersonId = APerson;
        n.Kind = AKind;
        n.Date = ADay;
        return n;
    };
    // The notice to go is person 7's pnkReenrol of 1 April 2027. The other three differ from it in
    // the person, in the kind and year, or in the kind alone, and stay in the order given.
    const TPpkNotices notices = {notice(7, N::pnkReenrol, D(2027, 4, 1)), notice(8, N::pnkReenrol, D(2027, 4, 1)),
                                 notice(7, N::pnkReenrolOnRequest, D(2031, 4, 1)), notice(7, N::pnkIncome, D(2027, 4, 1))};
    const TPpkNotices left = FilterPpkReenrolNotices(notices, data.Documents);
    ASSERT_EQ(left.size(), 3);
    EXPECT_EQ(left.at(0).PersonId, 8);
    EXPECT_EQ(left.at(1).Date, D(2031, 4, 1));
    EXPECT_EQ(left.at(2).Kind, N::pnkIncome);
}

} // namespace
