/*
 * Drives the CIT advances window over a test database, while turnovers, providers, transfers and
 * questions are answered by in-memory replacements. A test takes the TCitAdvancesBook of its
 * fixture, opens a window with Window(), focuses a period, calls an action and compares the
 * window's status with what the repositories hold afterwards. The book and its windows share one
 * turnover source, so a change to it shows in the next calculation. Rights are given twice: the
 * access record steers the window, the session user steers the repositories.
 */
#include "ledger/cit/uKrCitAdvancesForm.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/cit/uKrCitTransfer.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppGrid.h"
#include "ui/uAppMnemonics.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

// Only the cumulative columns are filled, because the source below answers with totals since the
// start of the year. Revenue belongs in the credit and costs in the debit.
TKrTurnover CitAdvTurnover(const char* ANumber, TKrTaxCategory ACategory, Currency ADebit, Currency ACredit)
{
    TKrTurnover t;
    t.AccountNumber = QString::fromLatin1(ANumber);
    t.TaxCategory = ACategory;
    t.IncomeSource = kisOperating;
    t.CumulativeDebit = ADebit;
    t.CumulativeCredit = ACredit;
    return t;
}

// The books' cumulative revenue and costs up to each period, from the period given on.
class TCitAdvTurnovers : public IKrTurnoverSource {
public:
    // Keyed by the last period the totals cover. A period without an entry takes those of the
    // nearest earlier one.
    std::map<int, TKrTurnovers> UpTo;
    // Holds the flag of the latest call, so a test can tell whether the window's check box reached
    // the calculation.
    bool LastApprovedOnly = false;
    TKrTurnovers GetTurnovers(qint32, qint32, int, int APeriodTo, bool AApprovedOnly) override
    {
        LastApprovedOnly = AApprovedOnly;
        // upper_bound finds the first entry after the period asked for, so the one before it is
        // the latest that applies. With entries for 1 and 2, period 12 gets those of 2. The
        // comparison with begin() has to come first, since nothing precedes the first entry; such
        // a period gets empty turnovers.
        auto it = UpTo.upper_bound(APeriodTo);
        return it == UpTo.begin() ? TKrTurnovers{} : std::prev(it)->second;
    }
    // Replaces the whole entry of the period. The amounts are cumulative: 10000 for period 1 and
    // 20000 for period 2 mean 10 000 zł earned in each of the two months.
    void Set(int APeriod, const char* ARevenue, const char* ACosts)
    {
        UpTo[APeriod] = {CitAdvTurnover("700", ktcTaxableRevenue, Currency(), Zl(ARevenue)),
                         CitAdvTurnover("401", ktcDeductibleCost, Zl(ACosts), Currency())};
    }
};

// Ignores the context and hands out the same Items at each call, so the period an item belongs to
// is the one set in the item itself.
class TCitAdvProvider : public IKrCitAdjustmentProvider {
public:
    TKrCitAdjustments Items;
    QString Code() const override { return QStringLiteral("ODSETKI"); }
    QString Name() const override { return QStringLiteral("Noty odsetkowe"); }
    TKrCitAdjustmentOrigin Origin() const override { return kaoInterest; }
    QString Description() const override { return QString(); }
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext&) override { return Items; }
};

// Records each request before answering, so a test can check what was sent even when the answer is
// a refusal. The text in AInfo is what the window then shows as its status.
class TCitAdvTransfer : public IKrCitTransferTarget {
public:
    QList<TKrCitTransferRequest> Requests;
    bool Answer = true;
    bool CreateTransfer(const TKrCitTransferRequest& ARequest, QString& AInfo) override
    {
        Requests.append(ARequest);
        AInfo = Answer ? QStringLiteral("Utworzono przelew.") : QStringLiteral("Przelew nie powstał: brak rachunku.");
        return Answer;
    }
};

// These rights govern the window. The repositories check the signed-in session user instead, so a
// test can allow an action in one place and have it refused in the other.
TKrCitAccess CitAdvAccess(TUserPermissions ARights = {upView, upAdd, upEdit, upDelete})
{
    TKrCitAccess a;
    a.UserName = QStringLiteral("ania");
    a.Cit = ARights;
    return a;
}

// A company of 2026 keeping books with the tax accounts, the journals and 10 000 zł of revenue a month
// for January and February; nothing more after.
struct TCitAdvancesBook {
    TSignedInAdmin SignedIn; // first, so the book's own writes pass the rights checks
    TTestDatabase Db;
    // Each repository takes the address of a member declared above it. The order of declaration is
    // therefore the order of construction, and on destruction the database goes after the
    // repositories that use it.
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Books};
    TKrCitRepository Cit{&Books};
    // Passed to the windows as a shared pointer, so a Set() made while a window is open is seen
    // the next time it reads the books.
    std::shared_ptr<TCitAdvTurnovers> Turnovers = std::make_shared<TCitAdvTurnovers>();
    TCompany Company;
    TKrYear Year;

    TCitAdvancesBook()
    {
        Cit.CreateSchema();
        Journals.CreateSchema();
        // The clock of the books is fixed on the same day as the window's clock in Window(), so
        // results don't depend on the real date.
        Books.SetClock([] { return EncodeDateTime(2026, 3, 2, 9, 0, 0, 0); });
        Companies.FindById(Db.AddCompany(QStringLiteral("Alfa"), QStringLiteral("1234563218")), Company);
        InitKrYear(Year, Company.Id, D(2026, 1, 1), D(2026, 12, 31));
        // The year is created before the chart of accounts, because each account is initialised
        // with its id.
        Books.CreateYear(Year, QStringLiteral("test"));
        Journals.EnsureDefaultJournals(Company.Id, QStringLiteral("test"));
        TKrAccounts chart;
        for (const char* number : {"870", "220"}) {
            TKrAccount a;
            InitKrAccount(a, Company.Id, Year.Id);
            a.Number = QString::fromLatin1(number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = a.Number == QStringLiteral("870") ? kakCost : kakLiability;
            chart.append(a);
        }
        Books.AddAccounts(chart, QStringLiteral("test"));
        // At 19% January owes 1 900 zł. February's tax to date is 3 800 zł, less the 1 900 zł of
        // January, which leaves 1 900 zł. Later periods keep the total of 20 000 zł and so have
        // nothing to pay, which makes 3 800 zł for the year.
        Turnovers->Set(1, "10000", "0");
        Turnovers->Set(2, "20000", "0");
    }

    // Opens a window that can run unattended: questions are answered yes, the day is fixed and no
    // provider adds items. Recalculate() comes last, because the figures have to be worked out
    // again once the providers are cleared.
    std::unique_ptr<TfrmKrCitAdvances> Window(const TKrCitAccess& AAccess = CitAdvAccess())
    {
        auto form = std::make_unique<TfrmKrCitAdvances>(nullptr, &Books, &Cit, Company, AAccess, Turnovers, Year.Id);
        form->Confirm() = [](const QString&) { return true; };
        form->Clock() = [] { return D(2026, 3, 2); };
        form->Calculator().SetProviders({});
        form->Recalculate();
        return form;
    }

    // Reads the settings, changes one flag and saves them back, so the other settings keep their
    // values. The tests call it before they open a window.
    void PostAdvances()
    {
        TKrCitSettings s = Cit.GetSettings(Year.Id);
        s.PostAdvance = true;
        Cit.SaveSettings(s, QStringLiteral("ania"));
    }
};

class KrCitAdvancesFormTest : public ::testing::Test {
protected:
    TCitAdvancesBook B;

    // Selects the row whose first column holds the period number. A failed ASSERT here ends this
    // helper and marks the test as failed, but the calling test runs on.
    static void Focus(TfrmKrCitAdvances& AForm, qint32 APeriod)
    {
        ASSERT_TRUE(LocateGridRow(AForm.AdvancesView(), APeriod, 0)) << APeriod;
    }
    // Reads the advances from the database at each call, independently of the list the window
    // keeps in memory.
    TKrCitAdvances Stored() { return B.Cit.GetAdvances(B.Year.Id); }
    static QString Cell(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }
    static bool EndsWith(const QString& AText, const QString& AEnd) { return AText.endsWith(AEnd); }
};

TEST_F(KrCitAdvancesFormTest, WithoutStoresWithoutYearsAndWithoutTheEditRight)
{
    // A missing repository is refused in the constructor, so no window exists that could fail
    // later on its first use.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] {
                  TfrmKrCitAdvances(nullptr, &B.Books, nullptr, B.Company, CitAdvAccess(), B.Turnovers, 0);
              }),
              QStringLiteral("Okno zaliczek CIT wymaga repozytoriów ksiąg i CIT."));

    TCompany bare;
    B.Companies.FindById(B.Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("5260250274")), bare);
    // The second company has no year and the id passed is 0, so there is nothing to calculate. The
    // window still opens and explains itself in the status.
    TfrmKrCitAdvances empty(nullptr, &B.Books, &B.Cit, bare, CitAdvAccess(), B.Turnovers, 0);
    EXPECT_EQ(empty.StatusText(), QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."));
    EXPECT_TRUE(empty.StatusIsError());
    EXPECT_EQ(GridRowCount(empty.AdvancesView()), 0);
    for (QPushButton* b : {empty.SaveButton(), empty.DeleteButton(), empty.PaidButton(), empty.TransferButton(),
                           empty.InterestButton(), empty.AddAdjustmentButton(), empty.EditAdjustmentButton(),
                           empty.DeleteAdjustmentButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // The methods refuse on their own when called directly; a disabled button is not the sole
    // barrier.
    EXPECT_FALSE(empty.SaveAdvance());
    EXPECT_FALSE(empty.AddAdjustment());

    // The rights here are to view and to add, without edit. Saving an advance is closed, while
    // interest and new adjustments stay open.
    auto viewer = B.Window(CitAdvAccess({upView, upAdd}));
    EXPECT_EQ(viewer->StatusText(),
              QString::fromUtf8("Tylko podgląd - zapis zaliczek wymaga prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
    EXPECT_FALSE(viewer->StatusIsError());
    Focus(*viewer, 1);
    EXPECT_FALSE(viewer->SaveButton()->isEnabled());
    EXPECT_TRUE(viewer->InterestButton()->isEnabled());
    EXPECT_TRUE(viewer->AddAdjustmentButton()->isEnabled());
    EXPECT_FALSE(viewer->SaveAdvance());
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(KrCitAdvancesFormTest, AdvancesAreSavedInPeriodOrderAndThePostingNeedsTheJournal)
{
    B.PostAdvances();
    auto form = B.Window();
    ASSERT_EQ(form->Advances().size(), 12);
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Zaliczki miesięczne, stawka 19%. Okresów: 12, zapisanych: 0, zaliczki roku: 3 800 zł."));

    // January is not stored yet, so February is refused both by its button and by the method. The
    // later advance depends on the amount of the earlier one.
    Focus(*form, 2);
    EXPECT_FALSE(form->SaveButton()->isEnabled());
    EXPECT_FALSE(form->SaveAdvance());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw zapisz zaliczkę za 01/2026 - zaliczki zapisuje się kolejno."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(Stored().isEmpty());

    // The statement of the focused period, line by line.
    ASSERT_EQ(GridRowCount(form->StatementView()), 24);
    EXPECT_EQ(Cell(form->StatementView(), 9, 1), QStringLiteral("Podatek 19% (inne niż zyski kapitałowe)"));
    // 19% of the 20 000 zł earned to the end of February gives 3 800 zł in row 21. Row 22 holds 1
    // 900 zł although January is not stored at this point.
    EXPECT_EQ(GetGridValue(form->StatementView(), 21, 2).value<Currency>(), Zl("3800"));
    EXPECT_EQ(GetGridValue(form->StatementView(), 22, 2).value<Currency>(), Zl("1900"));
    EXPECT_EQ(Cell(form->StatementView(), 23, 1), QStringLiteral("Zaliczka za 02/2026 - termin 20.03.2026"));

    Focus(*form, 1);
    EXPECT_TRUE(form->SaveButton()->isEnabled());
    EXPECT_TRUE(form->SaveAdvance());
    // Posting is switched on but the window was given no journal. The advance is kept all the
    // same, with document id 0, and the status is flagged as an error so that the missing posting
    // is noticed.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano zaliczkę za 01/2026: 1 900 zł, termin 20.02.2026. Dekret zaliczki nie "
                                                 "powstał - program nie przekazał dziennika."));
    EXPECT_TRUE(form->StatusIsError());
    ASSERT_EQ(Stored().size(), 1);
    EXPECT_EQ(Stored()[0].ToPay, Zl("1900"));
    EXPECT_EQ(Stored()[0].DocumentId, 0);
    EXPECT_EQ(form->SelectedAdvance(), 0);
    EXPECT_EQ(Cell(form->AdvancesView(), 0, 14), QStringLiteral("Zapisana"));
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Zaliczki miesięczne, stawka 19%. Okresów: 12, zapisanych: 1, zaliczki roku: 3 800 zł."));

    // Saved again unchanged; the later period may follow now.
    Focus(*form, 2);
    EXPECT_TRUE(form->SaveButton()->isEnabled());
    // February can be saved now but has no stored record yet, so there is nothing to delete.
    EXPECT_FALSE(form->DeleteButton()->isEnabled());

    // Only the amounts to pay add up over the year.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The footer is read from a window that is on screen and after its summary was refreshed. The
    // sum is 1 900 + 1 900 and ten periods of zero.
    UpdateAutoSummary(form->AdvancesView());
    TGridSummaryCollection& footer = form->AdvancesView()->FooterSummary();
    ASSERT_EQ(footer.Count(), 1);
    EXPECT_EQ(footer.Item(0).Column->Caption(), QStringLiteral("Do zapłaty"));
    EXPECT_EQ(form->AdvancesView()->FooterText(footer.Item(0).Column), QStringLiteral("3 800,00"));
    form->close();
}

TEST_F(KrCitAdvancesFormTest, TheApprovedOnlyCheckRecalculatesAtOnceAndSavedPeriodsKeepTheirFigures)
{
    auto form = B.Window();
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    B.Turnovers->Set(1, "5000", "0");
    B.Turnovers->Set(2, "5000", "0");
    // Ticking the box has to start the calculation by itself; the test makes no call to
    // Recalculate().
    form->ApprovedOnlyCheck()->setChecked(true);
    EXPECT_TRUE(B.Turnovers->LastApprovedOnly);
    // January is stored, so it keeps 1 900 zł although 19% of 5 000 zł is 950 zł. February would
    // come to 950 - 1 900, and the shortfall is shown as zero, not as a negative advance.
    EXPECT_EQ(form->Advances()[0].ToPay, Zl("1900"));
    EXPECT_EQ(form->Advances()[1].ToPay, Zl("0")); // 950 of tax, 1 900 paid before
}

TEST_F(KrCitAdvancesFormTest, ThePostingIsMadeAndRemovedWithTheAdvanceOrNotAtAll)
{
    B.PostAdvances();
    auto form = B.Window();
    form->Posting() = std::make_shared<TKrCitJournalPosting>(&B.Journals);
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    EXPECT_FALSE(form->StatusIsError());
    // The number is given by the journal, so the document is looked up by its id and the expected
    // texts are put together from what is found.
    const qint32 document = Stored()[0].DocumentId;
    ASSERT_NE(document, 0);
    TKrDocument d;
    ASSERT_TRUE(B.Journals.FindDocument(document, d));
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Zapisano zaliczkę za 01/2026: 1 900 zł, termin 20.02.2026. Dekret: %s (bufor)."),
                                         d.Number));
    EXPECT_EQ(Cell(form->AdvancesView(), 0, 15), d.Number + QStringLiteral(" (bufor)"));

    QString question;
    form->Confirm() = [&](const QString& AQuestion) {
        question = AQuestion;
        return true;
    };

    // The store refuses after the buffer document went: the document comes back with the refusal.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:edycja"),
                                                              QStringLiteral("KR_JOURNAL:podglad"), QStringLiteral("KR_JOURNAL:kasowanie")});
    EXPECT_FALSE(form->DeleteAdvance());
    EXPECT_EQ(question, QStringLiteral("Usunąć zapis zaliczki za 01/2026? Okres zostanie wyliczony od nowa, a dekret zaliczki usunięty z "
                                       "bufora."));
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upDelete));
    EXPECT_TRUE(form->StatusIsError());
    // The document is found under its old id and the advance still points to it, so a refused
    // delete leaves the journal and the advances in agreement.
    EXPECT_TRUE(B.Journals.FindDocument(document, d));
    ASSERT_EQ(Stored().size(), 1);
    EXPECT_EQ(Stored()[0].DocumentId, document);
    // Without this the deletion of February further down would run as ola, who has no right to
    // delete in KR_CIT.
    TFixedSessionUser::Install(QStringLiteral("admin"), true);

    // An approved posting stays, and so does the advance.
    B.Journals.Approve(document, QStringLiteral("ania"));
    // The approval was made directly in the journal, so the window recalculates before the delete
    // is tried.
    form->Recalculate();
    Focus(*form, 1);
    EXPECT_FALSE(form->DeleteAdvance());
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Dekret zaliczki %s jest zatwierdzony - najpierw wykonaj jego storno w "
                                                        "dokumentach księgowych."),
                                         d.Number));
    EXPECT_TRUE(form->StatusIsError());
    ASSERT_EQ(Stored().size(), 1);

    // A posting in the buffer goes with the advance.
    TKrCitAdvance second = form->Advances()[1];
    Focus(*form, 2);
    ASSERT_TRUE(form->SaveAdvance());
    const qint32 secondDocument = Stored()[1].DocumentId;
    ASSERT_NE(secondDocument, 0);
    Focus(*form, 2);
    EXPECT_TRUE(form->DeleteAdvance());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto zapis zaliczki za 02/2026."));
    EXPECT_FALSE(B.Journals.FindDocument(secondDocument, d));
    EXPECT_EQ(Stored().size(), 1);
    EXPECT_EQ(form->SelectedAdvance(), 1);
    // After the deletion the period is worked out anew, and with unchanged books it must give the
    // amount copied before the save.
    EXPECT_EQ(form->Advances()[1].State, kasCalculated);
    EXPECT_EQ(form->Advances()[1].ToPay, second.ToPay);

    // Without the journal a posted advance is not deleted.
    form->Posting().reset();
    form->Recalculate();
    Focus(*form, 1);
    EXPECT_FALSE(form->DeleteAdvance());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Zaliczka ma dekret w dzienniku, a program nie przekazał dziennika - zapisu nie usunięto."));
    // With no journal to ask for the number, the column falls back to the id of the document.
    EXPECT_EQ(Cell(form->AdvancesView(), 0, 15), Format(QStringLiteral("dokument %d"), document));
}

TEST_F(KrCitAdvancesFormTest, ARecalculatedAmountAsksBeforeTheDocumentIsReplaced)
{
    B.PostAdvances();
    auto form = B.Window();
    form->Posting() = std::make_shared<TKrCitJournalPosting>(&B.Journals);
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    const qint32 first = Stored()[0].DocumentId;
    TKrDocument d;
    ASSERT_TRUE(B.Journals.FindDocument(first, d));
    // Both variables are captured by reference: the list collects the questions, and changing
    // answer later turns the same handler from No to Yes.
    QStringList questions;
    bool answer = false;
    form->Confirm() = [&](const QString& AQuestion) {
        questions << AQuestion;
        return answer;
    };

    // Saved again with the books unchanged: nothing to ask, the document stays.
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Stored()[0].DocumentId, first);

    // The books of January grew: the new amount is asked about, and No leaves everything as it was.
    B.Turnovers->Set(1, "15000", "0");
    // There is no Recalculate() before the save, so the save has to read the books again by
    // itself. 19% of 15 000 zł is 2 850 zł against the 1 900 zł stored.
    Focus(*form, 1);
    EXPECT_FALSE(form->SaveAdvance());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], Format(QStringLiteral("Zaliczka za 01/2026 po przeliczeniu wynosi 2 850 zł zamiast 1 900 zł. Zapisać nową "
                                                  "kwotę i zmienić dekret %s (bufor)?"),
                                   d.Number));
    EXPECT_EQ(Stored()[0].ToPay, Zl("1900"));
    EXPECT_EQ(Stored()[0].DocumentId, first);
    EXPECT_TRUE(B.Journals.FindDocument(first, d));

    // Yes: the amount and the document change together.
    answer = true;
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    ASSERT_EQ(Stored().size(), 1);
    EXPECT_EQ(Stored()[0].ToPay, Zl("2850"));
    const qint32 second = Stored()[0].DocumentId;
    ASSERT_NE(second, 0);
    // The buffer document is replaced, not altered: the old id is gone and a new document holds
    // the new amount. The advance has to point to the new id.
    EXPECT_FALSE(B.Journals.FindDocument(first, d));
    ASSERT_TRUE(B.Journals.FindDocument(second, d));
    ASSERT_EQ(d.Entries.size(), 2);
    EXPECT_EQ(d.Entries[0].Amount, Zl("2850"));
    EXPECT_EQ(form->StatusText(),
              Format(QStringLiteral("Zapisano zaliczkę za 01/2026: 2 850 zł, termin 20.02.2026. Dekret: %s (bufor)."), d.Number));
    EXPECT_FALSE(form->StatusIsError());

    // An approved document is not replaced: the refusal keeps the saved amount and its document.
    B.Journals.Approve(second, QStringLiteral("ania"));
    ASSERT_TRUE(B.Journals.FindDocument(second, d));
    B.Turnovers->Set(1, "20000", "0");
    form->Recalculate();
    Focus(*form, 1);
    EXPECT_FALSE(form->SaveAdvance());
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Dekret zaliczki %s jest zatwierdzony - najpierw wykonaj jego storno w "
                                                        "dokumentach księgowych."),
                                         d.Number));
    EXPECT_TRUE(form->StatusIsError());
    // The books would now give 19% of 20 000 zł, which is 3 800 zł. The stored amount must still
    // match the approved document.
    EXPECT_EQ(Stored()[0].ToPay, Zl("2850"));
    EXPECT_EQ(Stored()[0].DocumentId, second);

    // Once a later period is saved against it, the amount of January stays as saved.
    B.Turnovers->Set(1, "15000", "0");
    // With January back at 15 000 zł its saved 2 850 zł agrees with the books again. February then
    // gets 3 800 - 2 850 = 950 zł.
    form->Recalculate();
    Focus(*form, 2);
    ASSERT_TRUE(form->SaveAdvance());
    B.Turnovers->Set(1, "20000", "0");
    questions.clear();
    Focus(*form, 1);
    // February was worked out with January's 2 850 zł deducted, so a new amount for January would
    // make the stored February wrong. This is checked before the user is asked, hence the empty
    // list of questions.
    EXPECT_FALSE(form->SaveAdvance());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw usuń zapis zaliczki za późniejszy okres (02/2026)."));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(Stored()[0].ToPay, Zl("2850"));
}

TEST_F(KrCitAdvancesFormTest, ASaveFromAStaleWindowIsRefused)
{
    B.PostAdvances();
    // Both windows load their advances now, before anything is stored, and share the same
    // repositories. The second one therefore holds an outdated picture once the first has saved.
    auto mine = B.Window();
    auto other = B.Window(); // another workstation with the same year open
    mine->Posting() = std::make_shared<TKrCitJournalPosting>(&B.Journals);
    other->Posting() = std::make_shared<TKrCitJournalPosting>(&B.Journals);
    const QString conflict = QString::fromUtf8("Zaliczkę CIT za 01/2026 zmienił w międzyczasie inny użytkownik. Odśwież dane i "
                                               "wprowadź zmiany ponownie.");
    Focus(*mine, 1);
    ASSERT_TRUE(mine->SaveAdvance());
    const TKrCitAdvances saved = Stored();
    ASSERT_NE(saved[0].DocumentId, 0);

    // The other window still shows January as calculated: its save would have replaced the advance and
    // posted a second document.
    Focus(*other, 1);
    EXPECT_FALSE(other->SaveAdvance());
    EXPECT_EQ(other->StatusText(), conflict);
    EXPECT_TRUE(other->StatusIsError());
    ASSERT_EQ(Stored().size(), 1);
    // The same id shows that the stored advance was not replaced, and the count below that no
    // second document was left in the journal.
    EXPECT_EQ(Stored()[0].Id, saved[0].Id);
    TKrDocumentFilter filter;
    filter.YearId = B.Year.Id;
    EXPECT_EQ(B.Journals.GetDocuments(B.Company.Id, filter).size(), 1);

    // After "Przelicz" it sees the saved advance and may save it again.
    ASSERT_TRUE(other->Recalculate());
    Focus(*other, 1);
    EXPECT_TRUE(other->SaveAdvance());
    // Once reloaded, the save is accepted, and because the amount is unchanged the existing
    // document is kept.
    EXPECT_EQ(Stored()[0].DocumentId, saved[0].DocumentId);
    EXPECT_EQ(B.Journals.GetDocuments(B.Company.Id, filter).size(), 1);
}

TEST_F(KrCitAdvancesFormTest, NoPostingForNothingToPayAndTheDeleteWaitsForTheLaterPeriod)
{
    B.PostAdvances();
    auto form = B.Window();
    form->Posting() = std::make_shared<TKrCitJournalPosting>(&B.Journals);
    // The order matters, since a period can be saved only after the one before it. March still has
    // revenue of 20 000 zł, so its tax of 3 800 zł is covered by the two advances of 1 900 zł.
    for (int period : {1, 2, 3}) {
        Focus(*form, period);
        ASSERT_TRUE(form->SaveAdvance()) << period;
    }
    // March has nothing to pay: no document, no note.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano zaliczkę za 03/2026: 0 zł, termin 20.04.2026."));
    EXPECT_EQ(Stored()[2].DocumentId, 0);

    Focus(*form, 2);
    int asked = 0;
    // The first question is answered No and later ones Yes, so one handler serves both attempts.
    form->Confirm() = [&](const QString&) { return ++asked > 1; };
    EXPECT_FALSE(form->DeleteAdvance()); // answered No
    EXPECT_EQ(Stored().size(), 3);
    EXPECT_FALSE(form->DeleteAdvance());
    // The second question was asked and answered Yes before the refusal, so when deleting, the
    // check for a later stored period comes after the confirmation.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw usuń zapis zaliczki za późniejszy okres (03/2026)."));
    EXPECT_EQ(Stored().size(), 3);
}

TEST_F(KrCitAdvancesFormTest, PaidAdvancesTheirPaymentTakenBackAndTheInterestRequest)
{
    auto form = B.Window();
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());

    // Unpaid and overdue: the debt alone, counted up to the window's day.
    TArrearsInterestRequest unpaid = form->InterestRequest();
    // The due date of 20 February has passed on the window's day, 2 March. With no payment
    // recorded, that day is the end of the count.
    EXPECT_EQ(unpaid.Kind, TArrearsInterestKind::aikTax);
    EXPECT_EQ(unpaid.CalculationDate, D(2026, 3, 2));
    ASSERT_EQ(unpaid.Debts.size(), 1);
    EXPECT_TRUE(unpaid.Debts[0].Payments.isEmpty());

    // The fraction stands for the time of day. PaidAt must come out as the bare date, so the time
    // is cut off before it is stored.
    form->Clock() = [] { return D(2026, 3, 5) + 0.6; };
    ASSERT_TRUE(form->TogglePaid());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaliczka za 01/2026 zapłacona 05.03.2026."));
    EXPECT_EQ(Stored()[0].State, kasPaid);
    EXPECT_EQ(Stored()[0].PaidAt, D(2026, 3, 5));
    // A paid advance can be neither saved again nor deleted until the payment is taken back. The
    // paid button stays on, because it is the way to do that.
    EXPECT_FALSE(form->SaveButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    EXPECT_TRUE(form->PaidButton()->isEnabled());

    const TArrearsInterestRequest paid = form->InterestRequest();
    EXPECT_EQ(paid.Title, QStringLiteral("Zaliczka na podatek dochodowy od osób prawnych za 01/2026 - Alfa"));
    ASSERT_EQ(paid.Debts.size(), 1);
    EXPECT_EQ(paid.Debts[0].Description, QStringLiteral("Zaliczka CIT za 01/2026"));
    EXPECT_EQ(paid.Debts[0].Amount, Zl("1900"));
    EXPECT_EQ(paid.Debts[0].DueDate, D(2026, 2, 20));
    // The payment carries the full amount and its date, 5 March, which is 13 days after the due
    // date of 20 February.
    ASSERT_EQ(paid.Debts[0].Payments.size(), 1);
    EXPECT_EQ(paid.Debts[0].Payments[0].PaymentDate, D(2026, 3, 5));
    EXPECT_EQ(paid.Debts[0].Payments[0].Amount, Zl("1900"));

    QList<TArrearsInterestRequest> shown;
    form->InterestViewer() = [&](const TArrearsInterestRequest& ARequest) { shown.append(ARequest); };
    EXPECT_TRUE(form->OpenInterest());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Debts[0].Payments.size(), 1);

    // The second call undoes the first: the state returns to saved and the payment disappears from
    // the interest request.
    ASSERT_TRUE(form->TogglePaid());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Cofnięto zapłatę zaliczki za 01/2026."));
    EXPECT_EQ(Stored()[0].State, kasSaved);
    EXPECT_TRUE(form->InterestRequest().Debts[0].Payments.isEmpty());

    // Nothing to pay in March: no interest, and the viewer is not asked.
    Focus(*form, 3);
    EXPECT_FALSE(form->InterestButton()->isEnabled());
    // InterestRequest() throws when there is nothing to pay, while OpenInterest() turns the same
    // message into an error status and returns false.
    EXPECT_EQ(MessageOf<EArgumentException>([&] { form->InterestRequest(); }),
              QStringLiteral("Zaliczka za 03/2026 wynosi 0 zł - bez odsetek."));
    EXPECT_FALSE(form->OpenInterest());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaliczka za 03/2026 wynosi 0 zł - bez odsetek."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(KrCitAdvancesFormTest, TheTransferGoesOutForASavedUnpaidAdvanceOnly)
{
    auto form = B.Window();
    Focus(*form, 1);
    // With no transfer target the button is off, and a direct call names the module that is
    // needed.
    EXPECT_FALSE(form->TransferButton()->isEnabled());
    EXPECT_FALSE(form->CreateTransfer());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przelew zaliczki wymaga modułu Przelewy."));

    auto target = std::make_shared<TCitAdvTransfer>();
    form->Transfer() = target;
    // The refusal comes before the target is called, so no request exists for an advance that
    // isn't stored.
    EXPECT_FALSE(form->CreateTransfer());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw zapisz zaliczkę za 01/2026."));
    EXPECT_TRUE(target->Requests.isEmpty());

    ASSERT_TRUE(form->SaveAdvance());
    EXPECT_TRUE(form->TransferButton()->isEnabled());
    EXPECT_TRUE(form->CreateTransfer());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono przelew."));
    EXPECT_FALSE(form->StatusIsError());
    ASSERT_EQ(target->Requests.size(), 1);
    // This refers to an element inside the target's list. The next CreateTransfer() appends to
    // that list, so r must not be read after it.
    const TKrCitTransferRequest& r = target->Requests[0];
    EXPECT_EQ(r.Nip, QStringLiteral("1234563218"));
    EXPECT_EQ(r.Amount, Zl("1900"));
    EXPECT_EQ(r.PeriodYear, 2026);
    EXPECT_EQ(r.PeriodMonth, 1);
    EXPECT_EQ(r.DueDate, D(2026, 2, 20));
    EXPECT_EQ(r.Description, QStringLiteral("Zaliczka CIT za 01/2026"));

    // The target is asked again although a transfer was already made, so the first one doesn't
    // block another. Its refusal text goes to the status unchanged and is marked as an error.
    target->Answer = false;
    EXPECT_FALSE(form->CreateTransfer());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przelew nie powstał: brak rachunku."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(KrCitAdvancesFormTest, ManualAdjustmentsThroughTheEditorAndTheProvidersItems)
{
    auto form = B.Window();
    Focus(*form, 2);
    int edited = 0;
    // Takes the place of the dialog and, as a dialog would have to, saves the adjustment itself
    // before returning true. The window then reloads the list and selects the new entry.
    form->AdjustmentEditor() = [&](TKrCitAdjustment& A) {
        ++edited;
        EXPECT_EQ(A.PeriodNumber, 2); // the focused period
        A.Amount = Zl("1000");
        A.Description = QStringLiteral("Kary umowne");
        A.Kind = kcaRevenueIncrease;
        B.Cit.SaveAdjustment(A, QStringLiteral("ania"));
        return true;
    };
    EXPECT_TRUE(form->AddAdjustment());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano korektę: Kary umowne."));
    ASSERT_EQ(form->Adjustments().size(), 1);
    EXPECT_EQ(form->SelectedAdjustment(), 0);
    EXPECT_EQ(Cell(form->AdjustmentsView(), 0, 2), QStringLiteral("Zwiększenie przychodów"));
    // 21 000 of income up to February.
    EXPECT_EQ(form->Advances()[1].Tax, Zl("3990"));

    QString question;
    form->Confirm() = [&](const QString& AQuestion) {
        question = AQuestion;
        return true;
    };
    // Deleting works on the selected row, so the adjustment is first located by its id in column
    // 0.
    LocateGridRow(form->AdjustmentsView(), form->Adjustments()[0].Id, 0);
    EXPECT_TRUE(form->DeleteAdjustment());
    EXPECT_EQ(question, QString::fromUtf8("Usunąć korektę „Kary umowne” (Zwiększenie przychodów)?"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto korektę: Kary umowne."));
    EXPECT_TRUE(B.Cit.GetAdjustments(B.Year.Id).isEmpty());
    EXPECT_EQ(edited, 1);
    // The list is empty after the deletion, so nothing is selected. The refusal comes before the
    // editor is opened, and the counter stays at 1.
    EXPECT_FALSE(form->EditAdjustment());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz korektę na liście."));
    EXPECT_EQ(edited, 1);

    // The provider's items of a period: named by the provider, with their effect on income.
    auto provider = std::make_shared<TCitAdvProvider>();
    TKrCitAdjustment item;
    InitKrCitAdjustment(item, B.Company.Id, B.Year.Id, 1);
    item.Kind = kcaRevenueDecrease;
    item.Amount = Zl("250");
    item.Description = QStringLiteral("Nota 1/2026");
    provider->Items = {item};
    // Setting the provider doesn't touch the figures already on show; they follow with the
    // recalculation.
    form->Calculator().SetProviders({provider});
    ASSERT_TRUE(form->Recalculate());
    Focus(*form, 1);
    ASSERT_EQ(GridRowCount(form->AutoView()), 1);
    // The column shows the provider's name, not its code ODSETKI. The item's amount is a positive
    // 250 and its kind, a decrease of revenue, gives the effect on income its minus sign.
    EXPECT_EQ(Cell(form->AutoView(), 0, 2), QStringLiteral("Noty odsetkowe"));
    EXPECT_EQ(GetGridValue(form->AutoView(), 0, 6).value<Currency>(), Zl("-250"));
    EXPECT_EQ(GetGridValue(form->StatementView(), 20, 2).value<Currency>(), Zl("-250"));
}

TEST_F(KrCitAdvancesFormTest, AClosedYearKeepsItsAdvancesButTakesAdjustments)
{
    {
        // The inner block destroys this window before the year is closed, so the next one is
        // opened on a year that is already closed.
        auto form = B.Window();
        Focus(*form, 1);
        ASSERT_TRUE(form->SaveAdvance());
    }
    B.Books.SetYearState(B.Year.Id, kysClosed, QStringLiteral("test"));
    auto form = B.Window();
    // With a target present, the disabled transfer button can be put down to the closed year and
    // not to a missing module.
    form->Transfer() = std::make_shared<TCitAdvTransfer>();
    form->Recalculate();
    Focus(*form, 1);
    EXPECT_TRUE(form->Year().IsClosed());
    for (QPushButton* b : {form->SaveButton(), form->DeleteButton(), form->PaidButton(), form->TransferButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(form->InterestButton()->isEnabled());
    EXPECT_TRUE(form->AddAdjustmentButton()->isEnabled());
    // The direct calls are refused as well, and the stored state shows that nothing was written.
    EXPECT_FALSE(form->TogglePaid());
    EXPECT_FALSE(form->DeleteAdvance());
    EXPECT_EQ(Stored()[0].State, kasSaved);
}

// The default editor is the adjustment dialog, read-only for an adjustment the user may not edit.
TEST_F(KrCitAdvancesFormTest, TheAdjustmentDialogOpensWithTheUsersRight)
{
    TKrCitAdjustment stored;
    InitKrCitAdjustment(stored, B.Company.Id, B.Year.Id, 1);
    stored.Amount = Zl("100");
    stored.Description = QStringLiteral("Darowizna");
    B.Cit.SaveAdjustment(stored, QStringLiteral("ania"));
    for (const bool canEdit : {false, true}) {
        auto form = B.Window(canEdit ? CitAdvAccess() : CitAdvAccess({upView, upAdd}));
        form->Recalculate();
        ASSERT_TRUE(LocateGridRow(form->AdjustmentsView(), stored.Id, 0));
        // Stays empty if the dialog is not found, which keeps that case apart from a dialog that
        // opened read-only.
        std::optional<bool> seen;
        // The timer has to be set before EditAdjustment(), which doesn't return while its modal
        // dialog is open. The callback runs inside the dialog's own event loop, reads the dialog
        // and rejects it so that the call can return.
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
            if (auto* dialog = qobject_cast<TfrmKrCitAdjustment*>(QApplication::activeModalWidget())) {
                seen = dialog->CanEdit();
                EXPECT_EQ(dialog->Adjustment().Id, stored.Id);
                dialog->reject();
            }
        });
        // A rejected dialog counts as no change, so the result is false even when the user may
        // edit.
        EXPECT_FALSE(form->EditAdjustment());
        ASSERT_TRUE(seen.has_value()) << canEdit;
        EXPECT_EQ(*seen, canEdit);
    }
}

TEST_F(KrCitAdvancesFormTest, RefusalsOfTheStoreAreShownInTheErrorColour)
{
    // The window lets a user with the edit right delete; the store asks for the delete right as well.
    auto form = B.Window();
    Focus(*form, 1);
    ASSERT_TRUE(form->SaveAdvance());
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("KR_CIT:podglad"), QStringLiteral("KR_CIT:dodawanie")});
    Focus(*form, 1);
    // The window was opened with the edit right, so the call gets as far as the repository. There
    // the session user ola holds just view and add, and the refusal is shown in the status instead
    // of escaping as an exception.
    EXPECT_FALSE(form->TogglePaid());
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(upEdit));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Stored()[0].State, kasSaved);
    TFixedSessionUser::Install(QStringLiteral("admin"), true);
}

TEST_F(KrCitAdvancesFormTest, KeyboardFocusesAPeriodAndSavesItsAdvance)
{
    auto form = B.Window();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Key presses and the Alt shortcut need an active window, so the test waits for activation
    // before it sends them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTableView* table = form->AdvancesView()->Table();
    table->setFocus();
    // Ctrl+Home goes to the top, and Down followed by Up comes back to the first row. This makes
    // the current row change by keyboard, whatever row was current before.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Up);
    // The window may take up the new row a little after the key press, so the selection is waited
    // for instead of read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->SelectedAdvance() == 0; }, 2000));
    ASSERT_TRUE(form->SaveButton()->isEnabled());
    // The letter is taken from the button's text, so a different mnemonic doesn't break the test.
    // It is checked for null before use, because a button without one can't be reached this way.
    const QChar letter = MnemonicLetter(form->SaveButton()->text());
    ASSERT_FALSE(letter.isNull()) << form->SaveButton()->text().toStdString();
    QTest::keyClick(form.get(), letter.toLatin1(), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Stored().isEmpty(); }, 2000));
    // Posting is off in this test, so the status ends with the due date and has no note about a
    // document.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano zaliczkę za 01/2026: 1 900 zł, termin 20.02.2026."));
    form->close();
}

} // namespace

// Supplies a sample of the window together with its book. The window works with pointers to the
// book's repositories, so the shared pointer is handed over with it to keep the book in existence
// while the window is in use.
ARDENO_APP_WINDOW(KrCitAdvancesForm, [] {
    auto book = std::make_shared<TCitAdvancesBook>();
    std::unique_ptr<QWidget> form = book->Window();
    return AppWindowSample(std::move(form), book);
});
