// The social fund window over a temporary payroll store: the fund text worked out by hand, entries by kind,
// the reminder of the window's day, grants with their statuses, the rules, the previous program's exemption,
// income statements with the data review, the rights, the printout and the keys.

#include "payroll/additions/windows/uSocialFundForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/tests/SocialFundWindowStore.h"
#include "payroll/additions/windows/tests/WindowGridCells.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/PrintSectionTexts.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

using namespace Qt::StringLiterals;
using socialfundtest::M;

// The default for both kinds of rights below, so a test names only the rights it takes away.
const TUserPermissions SfAll{upView, upAdd, upEdit, upDelete};
const TUserPermissions SfView{upView};
// A fixed day keeps the expected texts stable. It lies after 31 May and before 30 September, so
// the reminder speaks of the rest of the write-off and its September date.
const TDateTime SfToday = EncodeDate(2026, 6, 15);

// Payroll rights and employment rights are passed apart because the window treats them apart: the
// statements of income hang on the employment ones, adding and deleting entries on the payroll
// ones.
TPayrollAccess SfAccess(TUserPermissions APayrolls, TUserPermissions AEmployment = SfAll)
{
    TPayrollAccess a;
    a.UserName = u"płace"_s;
    a.Payrolls = APayrolls;
    a.Employment = AEmployment;
    return a;
}

// Joins the stored rows with a window whose questions and printouts land in lists instead of on
// the screen. The window keeps a pointer to Repo and its callbacks capture this object, so the
// store has to outlive every window it makes.
struct TSocialFundWindowStore : socialfundtest::TSocialFundDialogStore {
    std::unique_ptr<TfrmSocialFund> Window(TUserPermissions APayrolls = SfAll, TUserPermissions AEmployment = SfAll, TDateTime AToday = SfToday)
    {
        auto w = std::make_unique<TfrmSocialFund>(nullptr, &Repo, CompanyRecord, SfAccess(APayrolls, AEmployment), AToday);
        // Agree is read when the question comes, not when the window is made, so a test can refuse
        // first and consent later in the same window.
        w->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Agree;
        };
        w->ShowDocument() = [this](const TPrintDocument& ADocument) { Shown << ADocument; };
        return w;
    }

    // 10 FTEs at 2 943,23: 29 432,30; 75 % of it 22 074,225, to 22 074,23.
    void HandYear()
    {
        // The ten FTEs are stored with the year and take the place of the average of the two
        // contracts. The count on 1 January still comes from the contracts, so the printout shows
        // 10,00 / 2,00.
        TSocialFundYear f = SavedYear(2026, "10");
        f.WriteOffPerEmployee = M("2943.23");
        f.OpeningBalance = M("1500");
        Fund.SaveYear(f, u"anna"_s);
        // The two transfers lie on either side of 31 May: 20 000 counts for both deadlines, the 5
        // 000 of 10 June only for the whole sum due by 30 September.
        SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 5, 20), "20000");
        SavedEntry(TSocialFundEntryKind::sfeTransfer, EncodeDate(2026, 6, 10), "5000");
        SavedEntry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 4, 1), "200");
        SavedEntry(TSocialFundEntryKind::sfeExpense, EncodeDate(2026, 4, 2), "100");
    }

    QStringList Questions;
    QList<TPrintDocument> Shown;
    bool Agree = true;
};

// The store already has an empty TestBody, which lets it be created outside a test as the window
// sample at the end does; each TEST_F overrides that body with its own.
class SocialFundFormTest : public TSocialFundWindowStore {};

// Tabs are addressed by index in the tests: 0 is the fund and 4 the statements of income, in the
// order checked by the first test.
QTabWidget* TabsOf(const TfrmSocialFund& AWindow) { return WindowPart<TLayoutGroup>(&AWindow, "grpTabs")->findChild<QTabWidget*>(); }

} // namespace

// Two states lead to the same refusal: no row for the year, and a row that says the company
// creates no fund. The summary text tells them apart, the refusal does not.
TEST_F(SocialFundFormTest, AYearNotStoredOrWithoutTheFundTakesNoEntry)
{
    auto w = Window();
    EXPECT_EQ(w->SubtitleText(), CompanyRecord.ShortName + u" (NIP "_s + CompanyRecord.NipText() + u") - zakładowy fundusz świadczeń socjalnych"_s);
    QStringList tabs;
    // The captions carry an ampersand for the keyboard shortcut, which has to go before they are
    // compared.
    for (int i = 0; i < TabsOf(*w)->count(); ++i)
        tabs << TabsOf(*w)->tabText(i).remove(u'&');
    EXPECT_EQ(tabs, (QStringList{u"Fundusz"_s, u"Świadczenia"_s, u"Regulamin"_s, u"Zwolnienie z PIT"_s, u"Oświadczenia"_s}));
    EXPECT_EQ(w->Year(), 2026);
    // Anna all year and Jan for three months: 1,25 on average, 2,00 on 1 January.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblFundSummary")->text(), u"Nie zapisano funduszu na 2026 r. - przycisk „Fundusz na rok”. Etaty z umów o pracę: średniorocznie 1,25, 1 "
                                        u"stycznia 2,00 (fundusz obowiązkowy od 50 etatów - art. 3 ust. 1 ustawy o ZFŚS)."_s);
    int opened = 0;
    // The stub counts its calls and would report a saved entry, so a zero count at the end shows
    // that the refusal comes before the editor opens.
    w->EntryEditor() = [&](TSocialFundEntry&) { return ++opened > 0; };
    // The button stays enabled without a fund; the refusal is a message that names the button to
    // use first.
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Dodaj zapis")->isEnabled());
    EXPECT_FALSE(w->AddEntry());
    EXPECT_EQ(w->StatusText(), u"Najpierw zapisz fundusz na 2026 r. (przycisk „Fundusz na rok”)."_s);
    EXPECT_TRUE(w->StatusIsError());

    SavedYear(2026, "0", false);
    // The row was written straight to the store, so the open window knows nothing of it until it
    // loads again.
    w->LoadAll();
    EXPECT_TRUE(WindowPart<QLabel>(w, "lblFundSummary")->text().startsWith(u"Firma nie tworzy funduszu w 2026 r. (odpis na pełny etat "_s)) << WindowPart<QLabel>(w, "lblFundSummary")->text().toStdString();
    EXPECT_TRUE(WindowPart<QLabel>(w, "lblFundSummary")->text().endsWith(u"Etaty 1 stycznia: 2,00."_s));
    EXPECT_FALSE(w->AddEntry());
    EXPECT_EQ(w->StatusText(), u"Najpierw zapisz fundusz na 2026 r. (przycisk „Fundusz na rok”)."_s);
    EXPECT_EQ(opened, 0);
}

// Every figure of the summary comes from HandYear and one benefit of 3 000, so a change to those
// rows means working out the expected texts again.
TEST_F(SocialFundFormTest, TheFundTextIsTheHandComputedSettlement)
{
    HandYear();
    const TSocialBenefitType type = Allowance();
    TSocialBenefitGrant g = Grant(Anna, type.Id, 2026, 3, "3000");
    Fund.SaveGrant(g, u"anna"_s);
    auto w = Window();
    const QString text = WindowPart<QLabel>(w, "lblFundSummary")->text();
    // Balance 1 500 + 25 000 + 200 - 3 000 - 100 = 23 600; missing 29 432,30 - 25 000 = 4 432,30.
    for (const QString& part : {u"Odpis podstawowy 29 432,30 zł (10,00 etatów × 2 943,23 zł) + zwiększenia 0,00 zł = 29 432,30 zł;"_s,
                                u"do 31 maja co najmniej 22 074,23 zł (wpłacono do 31 maja 20 000,00 zł)"_s,
                                u"do 30 września - całość (wpłacono 25 000,00 zł, brakuje 4 432,30 zł)."_s,
                                u"Saldo z poprzedniego roku 1 500,00 zł + wpłaty 25 000,00 zł + inne wpływy 200,00 zł - świadczenia 3 000,00 zł - inne "
                                u"wydatki 100,00 zł = saldo 23 600,00 zł."_s})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();

    // By date: the income, the expense, then the two transfers; each amount in its own column.
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(w, "Data")), 4);
    // A null pointer marks the column that must stay empty in that row; an entry fills either the
    // income or the expense column.
    const struct {
        const char16_t* Kind;
        const char* In;
        const char* Out;
    } rows[] = {{u"Inny wpływ", "200", nullptr}, {u"Inny wydatek", nullptr, "100"}, {u"Wpłata odpisu na rachunek funduszu", "20000", nullptr},
                {u"Wpłata odpisu na rachunek funduszu", "5000", nullptr}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Data"), i, 2), QString::fromUtf16(rows[i].Kind));
        const QVariant in = GetGridValue(WindowPart<TGridTableView>(w, "Data"), i, 3),
                       out = GetGridValue(WindowPart<TGridTableView>(w, "Data"), i, 4);
        // An empty cell may be a null or an invalid value, and both pass. A zero would fail, since
        // it would show an amount where there is none.
        EXPECT_EQ(in.isNull() || !in.isValid(), rows[i].In == nullptr);
        EXPECT_EQ(out.isNull() || !out.isValid(), rows[i].Out == nullptr);
        // The pointer is tested first because M can only take a real text.
        if (rows[i].In) {
            EXPECT_EQ(in.value<Currency>(), M(rows[i].In));
        }
        if (rows[i].Out) {
            EXPECT_EQ(out.value<Currency>(), M(rows[i].Out));
        }
    }

    // The reminder is of the window's day, whatever year is chosen.
    const QString reminder = u"ZFŚS 2026: do "_s + DateToText(EncodeDate(2026, 9, 30)) + u" wpłać pozostały odpis z zwiększeniami - 4 432,30 zł."_s;
    // Paid so far is 25 000 of 29 432,30, which leaves the 4 432,30 of the reminder.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblReminder")->text(), reminder);
    // 2024 has no stored fund, so the summary and the entries change with the year while the
    // reminder must keep its text.
    SelectYearItem(WindowPart<TFilterComboBox>(w, "Rok:"), 2024);
    EXPECT_EQ(w->Year(), 2024);
    EXPECT_EQ(WindowPart<QLabel>(w, "lblReminder")->text(), reminder);
    EXPECT_TRUE(w->Entries().isEmpty());
    EXPECT_TRUE(WindowPart<QLabel>(w, "lblFundSummary")->text().startsWith(u"Nie zapisano funduszu na 2024 r."_s));
}

TEST_F(SocialFundFormTest, EntriesAreAddedEditedAndDeletedKeepingTheFocus)
{
    HandYear();
    auto w = Window();
    // Takes the place of the entry dialog and has its duties: it changes the entry it is given,
    // saves it and returns true to say that something was stored.
    w->EntryEditor() = [this](TSocialFundEntry& A) {
        A.Amount = M("750");
        A.Kind = TSocialFundEntryKind::sfeExpense;
        Fund.SaveEntry(A, u"anna"_s);
        return true;
    };
    ASSERT_TRUE(w->AddEntry());
    EXPECT_EQ(w->StatusText(), u"Zapisano: Inny wydatek - 750,00 zł."_s);
    // The new row must be the selected one after the reload, since the deletion below works on the
    // selection and not on an id.
    const int index = w->SelectedEntryIndex();
    ASSERT_GE(index, 0);
    EXPECT_EQ(w->Entries()[index].EntryDate, SfToday) << "a new entry of this year is dated today";
    EXPECT_TRUE(WindowPart<QPushButton>(w, "Usuń zapis")->isEnabled());

    // A refused question must leave both the entry and the selection as they were, because the
    // next call deletes the same row without selecting it again.
    Agree = false;
    EXPECT_FALSE(w->DeleteEntry());
    EXPECT_EQ(Questions, QStringList{u"Usunąć zapis funduszu: Inny wydatek - 750,00 zł?"_s});
    Agree = true;
    ASSERT_TRUE(w->DeleteEntry());
    EXPECT_EQ(w->StatusText(), u"Usunięto zapis funduszu."_s);
    // Four entries from HandYear plus the added one make five, less the deleted one.
    EXPECT_EQ(w->Entries().size(), 4);
    // Nothing is selected after a deletion, so the edit that follows has no row to open and
    // answers with a message.
    EXPECT_EQ(w->SelectedEntryIndex(), -1);
    EXPECT_FALSE(w->EditEntry());
    EXPECT_EQ(w->StatusText(), u"Zaznacz zapis funduszu na liście."_s);
}

TEST_F(SocialFundFormTest, GrantsReportSkippedPersonsANegativeBalanceAndFollowTheirYear)
{
    SavedYear(2026);
    TSocialBenefitType inactive = SavedType(u"Wczasy"_s);
    // The only type on file is inactive, which counts as having none: neither a single nor a group
    // grant may open the editor.
    inactive.Active = false;
    Fund.SaveBenefitType(inactive, u"anna"_s);
    auto w = Window();
    int opened = 0;
    w->GrantEditor() = [&](TSocialBenefitGrant&, bool, QStringList&) { return ++opened > 0; };
    for (const bool group : {false, true}) {
        EXPECT_FALSE(w->AddGrant(group));
        EXPECT_EQ(w->StatusText(), u"Najpierw dodaj rodzaj świadczenia (zakładka „Regulamin”)."_s);
    }
    EXPECT_EQ(opened, 0);

    const TSocialBenefitType type = Allowance();
    // The type was saved past the window, which would go on refusing grants without this reload.
    w->LoadAll();
    // A group that passed two persons over; the benefits leave the fund below zero.
    w->GrantEditor() = [&](TSocialBenefitGrant& A, bool AGroup, QStringList& ASkipped) {
        // The checks come before the assignments because they are about what the window fills in
        // beforehand: the year and month of its day, here June 2026. The month is then moved to
        // March.
        EXPECT_TRUE(AGroup);
        EXPECT_EQ(A.PayYear, 2026);
        EXPECT_EQ(A.PayMonth, 6);
        A.BenefitTypeId = type.Id;
        A.Amount = M("400");
        A.GrantDate = SfToday;
        A.PayMonth = 3;
        // Only Anna is passed on for saving. The two skipped persons are added by hand, so the
        // message can be checked without setting up real refusals.
        Fund.GrantToGroup(A, {Anna}, u"anna"_s, ASkipped);
        ASkipped << u"Lis Jan - powód"_s << u"Wójcik Ewa - inny"_s;
        return true;
    };
    ASSERT_TRUE(w->AddGrant(true));
    // The year was saved with no opening balance and no entries, so one benefit of 400 takes the
    // balance from zero to -400. The warning follows the skipped persons in the same message.
    EXPECT_EQ(w->StatusText(), u"Zapisano świadczenia dla zaznaczonych pracowników. Pominięto (bez prawa do świadczenia): Lis Jan - powód; Wójcik Ewa - "
                               u"inny. Uwaga: saldo funduszu 2026 r. jest ujemne (-400,00 zł) - świadczenia przekraczają środki funduszu."_s);
    ASSERT_EQ(w->Grants().size(), 1);
    EXPECT_EQ(WindowPart<QLabel>(w, "lblGrantSummary")->text(), u"Świadczenia z funduszu na listach płac 2026 r.: 1, razem 400,00 zł."_s);

    // A grant paid in 2027 switches the year and is focused there.
    SavedYear(2027);
    w->GrantEditor() = [&](TSocialBenefitGrant& A, bool AGroup, QStringList&) {
        EXPECT_FALSE(AGroup);
        // The whole grant is replaced, pay year included, so the window has to take the year from
        // what the editor returns and not from its own list.
        A = Grant(Anna, type.Id, 2027, 1, "100");
        Fund.SaveGrant(A, u"anna"_s);
        return true;
    };
    ASSERT_TRUE(w->AddGrant(false));
    // Without the change of year the saved grant would be missing from the list and could not be
    // selected.
    EXPECT_EQ(w->Year(), 2027);
    ASSERT_GE(w->SelectedGrantIndex(), 0);
    EXPECT_EQ(w->Grants()[w->SelectedGrantIndex()].PayYear, 2027);
    // The balance of 2027 is -100 and not -500: the shortfall of 2026 is not carried over by
    // itself.
    EXPECT_EQ(w->StatusText(), u"Zapisano świadczenie: Nowak Anna - Zapomoga. Uwaga: saldo funduszu 2027 r. jest ujemne (-100,00 zł) - świadczenia "
                               u"przekraczają środki funduszu."_s);
}

TEST_F(SocialFundFormTest, RulesAndExemptionsShowTheirTextsAndRefusals)
{
    SavedYear(2026);
    // A type without thresholds is described as one whose amount is typed in; being inactive as
    // well, it also covers the "nie" of the active column.
    TSocialBenefitType bare = SavedType(u"Bez progów"_s);
    bare.Active = false;
    Fund.SaveBenefitType(bare, u"anna"_s);
    const TSocialBenefitType type = Allowance();
    TSocialBenefitGrant g = Grant(Anna, type.Id, 2026, 3, "100");
    Fund.SaveGrant(g, u"anna"_s);
    // The exempt amount on the program's lists is stored by contract, the one from the previous
    // program by person. Both belong to Anna, so they have to meet in one row.
    ProgramExemptOf(AnnaContract, 2026, "700");
    TSocialPreviousExemption e = NewSocialPreviousExemption(Company, Anna, 2026);
    e.Amount = M("400");
    Fund.SavePreviousExemption(e, u"anna"_s);
    auto w = Window();

    // Rows are found by the id in the hidden first column, so the checks do not depend on how the
    // types are sorted.
    const int bareRow = GridRowOfId(WindowPart<TGridTableView>(w, "Nazwa"), bare.Id);
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), bareRow, 3), u"bez progów - kwota wpisywana"_s);
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), bareRow, 5), u"nie"_s);
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), GridRowOfId(WindowPart<TGridTableView>(w, "Nazwa"), type.Id), 3),
              u"do 2 000,00 zł - 500,00 zł; powyżej - 200,00 zł"_s);
    bool rulesText = false;
    // The text of the rules is looked for among all labels by its beginning and its end, which
    // leaves the middle free to change.
    for (QLabel* l : w->findChildren<QLabel*>())
        rulesText = rulesText || (l->text().startsWith(u"Regulamin funduszu (art. 8 ust. 2"_s) &&
                                  l->text().endsWith(u"zwolnienie z PIT do 4 500,00 zł w roku (art. 21 ust. 1 pkt 38 ustawy o PIT), od nadwyżki "
                                                     u"zryczałtowany podatek 10% (art. 30 ust. 1 pkt 4, PIT-8AR)."_s));
    EXPECT_TRUE(rulesText);

    // The deletion works on the focused row. This type has a grant from above, so it must be
    // refused and both types must remain.
    LocateGridRow(WindowPart<TGridTableView>(w, "Nazwa"), type.Id, 0);
    ASSERT_FALSE(w->DeleteType());
    EXPECT_EQ(w->StatusText(), u"Rodzaj świadczenia „Zapomoga” ma przyznane świadczenia - usuń je albo oznacz rodzaj jako nieaktywny."_s);
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Types().size(), 2);

    // 400 before + 700 on the program's lists exceed 1 000: nothing is left, never less.
    ASSERT_EQ(GridRowCount(w->PreviousView()), 1);
    EXPECT_EQ(GetGridValue(w->PreviousView(), 0, 4).value<Currency>(), M("700"));
    EXPECT_EQ(GetGridValue(w->PreviousView(), 0, 5).value<Currency>(), Currency());
    EXPECT_TRUE(WindowPart<QLabel>(w, "lblPreviousSummary")->text().contains(u"wykorzystane w 2026 r. u poprzedniego programu przed przejściem: pracowników 1, razem 400,00 zł."_s));
    SelectYearItem(WindowPart<TFilterComboBox>(w, "Rok:"), 2025);
    EXPECT_TRUE(w->PreviousExemptions().isEmpty()) << "the exemptions follow the year";
    // Types belong to the company and not to a year, so the change to 2025 empties the exemptions
    // but leaves both types.
    EXPECT_EQ(w->Types().size(), 2);
}

TEST_F(SocialFundFormTest, StatementsShowTheirReviewAndTheReviewDeletesInOneGo)
{
    const TSocialBenefitType type = Allowance();
    // Three years for one person give three outcomes on 1 February 2026: five years from the end
    // of 2020 have passed, 2025 is over without a benefit, and 2026 is still running.
    for (const int year : {2020, 2025, 2026})
        StatementOf(Anna, year, "1800");
    StatementOf(Jan, 2025, "1800");
    // Jan had a benefit paid in 2025: his statement of that year is still needed.
    SavedYear(2025);
    TSocialBenefitGrant g = Grant(Jan, type.Id, 2025, 3, "100");
    // Jan's contract from the store begins in 2026, so he gets one that covers March 2025 before
    // the benefit of that month is saved.
    AddContract(Jan, {u"UP/3/2025"_s, u"2025-01-01"_s, u"2025-12-31"_s});
    Fund.SaveGrant(g, u"anna"_s);
    auto w = Window(SfAll, SfAll, EncodeDate(2026, 2, 1));
    ASSERT_EQ(w->Statements().size(), 4);
    // Takes the grid row from the position in Statements, which holds only while both keep the
    // same order. With no match it returns an empty text, which fails the comparison.
    const auto review = [&](qint32 APerson, int AYear) {
        for (int i = 0; i < w->Statements().size(); ++i)
            if (w->Statements()[i].PersonId == APerson && w->Statements()[i].Year == AYear)
                return GridText(WindowPart<TGridTableView>(w, "Złożone"), i, 6);
        return QString();
    };
    EXPECT_EQ(review(Anna, 2020), u"do usunięcia - upłynęło 5 lat od końca roku (przedawnienie składek i podatku)"_s);
    EXPECT_EQ(review(Anna, 2025), u"do usunięcia - rok minął - bez świadczeń przyznanych w tym roku"_s);
    EXPECT_EQ(review(Anna, 2026), u"potrzebne"_s);
    EXPECT_EQ(review(Jan, 2025), u"potrzebne"_s);
    EXPECT_TRUE(WindowPart<QLabel>(w, "lblStatementSummary")->text().startsWith(u"Oświadczenia: 4, do usunięcia przy przeglądzie danych: 2."_s));
    SelectYearItem(WindowPart<TFilterComboBox>(w, "Rok:"), 2024);
    EXPECT_EQ(w->Statements().size(), 4) << "statements of every year";

    Agree = false;
    // A refused review returns 0, and the table itself is counted to show that no row was lost.
    EXPECT_EQ(w->ReviewStatements(), 0);
    EXPECT_EQ(Questions.last(), u"Przegląd danych funduszu: usunąć 2 zbędnych oświadczeń o dochodach (lata, które minęły, bez świadczeń, i starsze niż "
                                   u"5 lat)?"_s);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM zfss_oswiadczenie"_s), u"4"_s);
    Agree = true;
    EXPECT_EQ(w->ReviewStatements(), 2);
    EXPECT_EQ(w->StatusText(), u"Przegląd danych "_s + DateToText(EncodeDate(2026, 2, 1)) + u": usunięto oświadczeń - 2."_s);
    EXPECT_EQ(w->Statements().size(), 2);
    // Agree is still true here, so an unchanged number of questions shows that an empty review
    // ends before asking and not because of a refusal.
    const int asked = int(Questions.size());
    EXPECT_EQ(w->ReviewStatements(), 0);
    EXPECT_EQ(w->StatusText(), u"Przegląd danych: wszystkie oświadczenia są potrzebne - nic do usunięcia."_s);
    EXPECT_EQ(Questions.size(), asked) << "nothing asked";
}

// Three windows over the same rows differ only in their rights: no employment rights, view only,
// and employment rights without deleting.
TEST_F(SocialFundFormTest, TheRightsDecideWhatIsShownAndChanged)
{
    StatementOf(Anna, 2026, "1800");
    SavedYear(2026);
    SavedEntry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 4, 1), "200");
    Allowance();

    // No right to see employees: the tab is hidden and no statement is read.
    auto blind = Window(SfAll, {});
    EXPECT_FALSE(blind->CanViewStatements());
    EXPECT_FALSE(TabsOf(*blind)->isTabVisible(4));
    EXPECT_TRUE(blind->Statements().isEmpty());
    // One statement is stored, yet the summary counts none, so even the number of statements stays
    // hidden from this user.
    EXPECT_TRUE(WindowPart<QLabel>(blind, "lblStatementSummary")->text().startsWith(u"Oświadczenia: 0, do usunięcia przy przeglądzie danych: 0."_s));
    EXPECT_FALSE(blind->AddStatement());
    EXPECT_EQ(blind->ReviewStatements(), 0);

    // Payroll view only: read-only, adds and deletes off, records still open; nothing is reloaded after them.
    auto view = Window(SfView, SfView);
    EXPECT_EQ(view->StatusText(), u"Tylko podgląd - zmiany wymagają prawa zmian list płac."_s);
    EXPECT_TRUE(TabsOf(*view)->isTabVisible(4));
    for (QPushButton* b : {WindowPart<QPushButton>(view, "Dodaj zapis"), WindowPart<QPushButton>(view, "Przyznaj"),
                           WindowPart<QPushButton>(view, "Przyznaj grupowo"), WindowPart<QPushButton>(view, "btnAddType"), WindowPart<QPushButton>(view, "btnAddPrevious"),
                           WindowPart<QPushButton>(view, "btnAddStatement"), WindowPart<QPushButton>(view, "Przegląd danych - usuń zbędne")})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The year's record may still be opened for reading, so its button stays on while the adding
    // ones are off.
    EXPECT_TRUE(WindowPart<QPushButton>(view, "Fundusz na rok")->isEnabled());
    // The row buttons also depend on a focused row. With one focused, a disabled delete button can
    // only come from the missing right.
    WindowPart<TGridTableView>(view, "Data")->SetFocusedRow(0);
    EXPECT_TRUE(WindowPart<QPushButton>(view, "Edytuj zapis")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(view, "Usuń zapis")->isEnabled());
    int opened = 0;
    view->EntryEditor() = [&](TSocialFundEntry&) { return ++opened > 0; };
    // The editor opens and the stub returns true, but the result is still false: with view rights
    // nothing counts as changed.
    EXPECT_FALSE(view->EditEntry());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(view->DeleteEntry());
    // The right is checked before the question, so the user is not asked about something that
    // would be refused.
    EXPECT_TRUE(Questions.isEmpty());

    // Editing statements without deleting them: the review is not offered.
    auto clerk = Window(SfAll, {upView, upAdd, upEdit});
    // The payroll rights are complete here, so the difference between the two buttons comes from
    // the employment rights alone.
    EXPECT_TRUE(WindowPart<QPushButton>(clerk, "btnAddStatement")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(clerk, "Przegląd danych - usuń zbędne")->isEnabled());
    EXPECT_EQ(clerk->ReviewStatements(), 0);
}

TEST_F(SocialFundFormTest, ThePrintoutHasTheFundAndItsBenefits)
{
    HandYear();
    const TSocialBenefitType type = Allowance();
    TSocialBenefitGrant g = Grant(Anna, type.Id, 2026, 3, "3000");
    Fund.SaveGrant(g, u"anna"_s);
    auto w = Window();
    // The button is found by its caption without the shortcut mark and clicked, which also checks
    // that it leads to ShowDocument. The loop stops at the first match so that only one document
    // is shown.
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == u"Zestawienie"_s) {
            b->click();
            break;
        }
    ASSERT_EQ(Shown.size(), 1);
    const TPrintDocument& doc = Shown.first();
    EXPECT_EQ(doc.Title, u"Zakładowy fundusz świadczeń socjalnych"_s);
    EXPECT_EQ(doc.Subtitle, CompanyRecord.ShortName + u" - 2026 r."_s);
    EXPECT_TRUE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 2);
    EXPECT_EQ(doc.Sections[0].Title, u"Fundusz"_s);
    EXPECT_EQ(doc.Sections[1].Title, u"Świadczenia"_s);
    // A missing caption gives "?", so it is not mistaken for a pair that is there with an empty
    // value.
    const auto pair = [](const TPrintSection& S, const QString& ACaption) {
        for (const TPrintPair& p : S.Pairs)
            if (p.Caption == ACaption)
                return p.Value;
        return u"?"_s;
    };
    EXPECT_EQ(pair(doc.Sections[0], u"Firma tworzy fundusz"_s), u"tak"_s);
    EXPECT_EQ(pair(doc.Sections[0], u"Etaty (średniorocznie / 1 stycznia)"_s), u"10,00 / 2,00"_s);
    EXPECT_EQ(pair(doc.Sections[0], u"Odpis podstawowy i zwiększenia"_s), u"29 432,30"_s);
    // Both transfers together, and in brackets only the one of 20 May.
    EXPECT_EQ(pair(doc.Sections[0], u"Wpłacono (do 31 maja)"_s), u"25 000,00 (20 000,00)"_s);
    EXPECT_EQ(pair(doc.Sections[0], u"Saldo"_s), u"23 600,00"_s);
    ASSERT_EQ(doc.Sections[1].Rows.size(), 1);
    EXPECT_EQ(doc.Sections[1].Rows[0].Cells,
              (QStringList{u"Nowak Anna"_s, u"Zapomoga"_s, SocialBenefitFormCaption(TSocialBenefitForm::sbfCash), u"2026.03"_s, u"3 000,00"_s,
                           w->Grants()[0].PayoutText()}));
    ASSERT_EQ(doc.Sections[1].Totals.size(), 1);
    // The total fills the same six columns as the rows, with the sum under the amounts in the
    // fifth.
    EXPECT_EQ(doc.Sections[1].Totals[0].Cells, (QStringList{u"Razem"_s, {}, {}, {}, u"3 000,00"_s, {}}));

    // A year not stored: "nie", nothing written off, one row without benefits and no total.
    SelectYearItem(WindowPart<TFilterComboBox>(w, "Rok:"), 2025);
    // Report builds the document without passing it to ShowDocument, so another year can be
    // checked with no button pressed.
    const TPrintDocument empty = w->Report();
    EXPECT_EQ(pair(empty.Sections[0], u"Firma tworzy fundusz"_s), u"nie"_s);
    EXPECT_EQ(pair(empty.Sections[0], u"Odpis podstawowy i zwiększenia"_s), u"0,00"_s);
    ASSERT_EQ(empty.Sections[1].Rows.size(), 1);
    EXPECT_EQ(empty.Sections[1].Rows[0].Cells, (QStringList{u"brak świadczeń"_s, {}, {}, {}, {}, {}}));
    EXPECT_TRUE(empty.Sections[1].Totals.isEmpty());
}

// The only test that goes through the real dialogs, from the shortcut to the stored row. Each step
// waits for its condition before it sends keys, because the dialogs open and close in their own
// time.
TEST_F(SocialFundFormTest, TheFundYearAndATransferAreEnteredByKeys)
{
    // Stored without the fund, so that the keys tick it.
    SavedYear(2026, "0", false);
    // No editor is replaced here, so the buttons open the dialogs themselves.
    auto w = std::make_unique<TfrmSocialFund>(nullptr, &Repo, CompanyRecord, SfAccess(SfAll), SfToday);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    TKeyScript script;
    // Looked up again at each use, since the dialog exists only during some of the steps and a
    // kept pointer would outlive it.
    const auto year = [] { return Modal<TfrmSocialFundYear>(); };
    script.Then("the window", [&] { return QApplication::activeWindow() == w.get(); }, [&] { AltFor(w.get(), u"Fundusz na rok"_s); });
    script.Then("the year dialog", [&] { return year() != nullptr; }, [&] {
        AltFor(year(), u"Firma tworzy zakładowy fundusz świadczeń socjalnych w tym roku"_s);
        AltFor(year(), u"Podstawa - przeciętne wynagrodzenie:"_s);
        // Selects what the field already holds so that the typed amount replaces it instead of
        // being added to it.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(u"8000"_s);
        AltFor(year(), u"Odpis 37,5% podstawy"_s);
    });
    // A letter clicks its button a moment later.
    script.Then(
        "the write-off",
        [&] {
            // 37,5% of 8 000 is 3 000. Waiting for this amount and for the tick keeps Return from
            // closing the dialog before the button has done its work.
            return year() && NumberEditAmount(WindowPart<TNumberEdit>(year(), "Odpis podstawowy na pełny etat:")) == M("3000") &&
                   WindowPart<QCheckBox>(year(), "Firma tworzy zakładowy fundusz świadczeń socjalnych w tym roku")->isChecked();
        },
        [&] {
            // Puts the focus back in the amount field, so that Return is not pressed on the
            // write-off button.
            AltFor(year(), u"Podstawa - przeciętne wynagrodzenie:"_s);
            PressKey(Qt::Key_Return);
        });
    // Offscreen nothing gives the window back the keyboard once the dialog is gone.
    script.Then("the year saved", [&] { return !QApplication::activeModalWidget() && w->Summary().CreatesFund; }, [&] {
        QApplication::setActiveWindow(w.get());
        AltFor(w.get(), u"Dodaj zapis"_s);
    });
    const auto entry = [] { return Modal<TfrmSocialFundEntry>(); };
    script.Then("the entry dialog", [&] { return entry() != nullptr; }, [&] {
        // Only the amount is typed. The kind and the date stay as offered, which the checks at the
        // end expect to be a transfer dated on the window's day.
        AltFor(entry(), u"Kwota:"_s);
        TypeText(u"2250"_s);
        PressKey(Qt::Key_Return);
    });
    // Has nothing to press; it only keeps the script running until the entry is in the list.
    script.Then("the entry saved", [&] { return !entry() && w->Entries().size() == 1; }, [] {});
    const QString stuck = script.Run(15000);
    // The script returns the name of the step whose condition was not met in time, and an empty
    // text when all of them passed.
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    TSocialFundYear stored;
    // Read from the store and not from the window, so the check covers what was saved and not only
    // what is shown.
    ASSERT_TRUE(Fund.FindYear(Company, 2026, stored));
    EXPECT_TRUE(stored.CreatesFund);
    EXPECT_EQ(stored.BaseWage, M("8000"));
    EXPECT_EQ(stored.WriteOffPerEmployee, M("3000"));
    EXPECT_EQ(w->Entries()[0].Kind, TSocialFundEntryKind::sfeTransfer);
    EXPECT_EQ(w->Entries()[0].Amount, M("2250"));
    EXPECT_EQ(w->Entries()[0].EntryDate, SfToday);
    EXPECT_EQ(w->StatusText(), u"Zapisano: Wpłata odpisu na rachunek funduszu - 2 250,00 zł."_s);
}

// Needs no store and so no fixture: the constructor has to throw at once on a null repository.
TEST(SocialFundFormArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmSocialFund(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
}

namespace {

// Fills a store of its own with a fund, a benefit and a statement. The store is handed over with
// the window as a shared pointer, because the window goes on reading from it after this function
// returns.
TAppWindowSample SocialFundSample()
{
    auto c = std::make_shared<TSocialFundWindowStore>();
    c->HandYear();
    const TSocialBenefitType type = c->Allowance();
    TSocialBenefitGrant g = c->Grant(c->Anna, type.Id, 2026, 3, "300");
    c->Fund.SaveGrant(g, u"anna"_s);
    c->StatementOf(c->Anna, 2026, "1800");
    return AppWindowSample(c->Window(), c);
}

} // namespace

ARDENO_APP_WINDOW(SocialFundForm, SocialFundSample);
