// The contractors list: search and filters, the commands, and the registry check against the loopback
// fakes, in the background and on the calling thread, with its stop and the close during a check.

#include "contractors/registries/tests/ContractorRegistryTestSupport.h"
#include "contractors/windows/ufrmContractors.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

// Fixture for the list window. It owns the window through Form, so a test can destroy it in the
// middle of a check. Dialogs shown through the app dialog handler are recorded in Dialogs and
// answered from the Answers queue in order, so answers must be queued before the click that asks.
class ContractorsListTest : public TContractorRegistryTest {
protected:
    // The base class goes first, because the clock handler reads its Clock at each call. An empty
    // Answers queue yields mrCancel, so an unplanned question is declined instead of blocking the
    // test.
    void SetUp() override
    {
        TContractorRegistryTest::SetUp();
        SetNowProvider([this] { return ToQDateTime(Clock); });
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs << AOptions;
            return Answers.isEmpty() ? mrCancel : Answers.takeFirst();
        });
    }
    // The order matters: the window goes first, then the pool gets up to 30 s to finish, then
    // posted events are delivered while the dialog and clock handlers still exist. Both handlers
    // capture this fixture, so they are removed before it is torn down.
    void TearDown() override
    {
        Form.reset();
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        SetAppDialogHandler(nullptr);
        SetNowProvider(nullptr);
        TContractorRegistryTest::TearDown();
    }
    TCompany Company() const
    {
        TCompany c;
        c.Id = CompanyId;
        c.ShortName = QStringLiteral("Firma testowa");
        c.Nip = QStringLiteral("5260250274");
        return c;
    }
    // Without the edit right the window gets no registry at all, only the history. The fixture
    // keeps ownership, and the returned pointer is valid until Form is reset or Open runs again.
    TfrmContractors* Open(bool ACanEdit = true)
    {
        Form = std::make_unique<TfrmContractors>();
        Form->Initialize(Contractors.get(), Company(), ACanEdit);
        if (ACanEdit)
            Form->SetRegistry(Registry.get());
        Form->SetHistory(History.get());
        Form->show();
        return Form.get();
    }
    // NIP contractors the white list knows as active taxpayers.
    void AddListed(int ACount)
    {
        // For i = 0 this gives the short name K01 and the white-list name FIRMA 1. The padding to
        // two digits keeps text order equal to numeric order for the counts used here.
        for (int i = 0; i < ACount; ++i) {
            const QString nip = RegistryTestNip(i + 1);
            AddContractor(nip, QString(), QStringLiteral("K%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            WhiteList.AddSubject(TFakeWhiteListServer::Subject(nip, QStringLiteral("FIRMA %1").arg(i + 1), QStringLiteral("Czynny")));
        }
    }
    // Waiting processes events, which lets a background run hand its result to the window. A
    // destroyed window counts as idle; false means the check was still running after 30 s.
    bool WaitIdle() { return QTest::qWaitFor([this] { return !Form || !Form->Busy(); }, 30000); }
    QStringList Captions(const TAppDialogOptions& AOptions) const
    {
        QStringList r;
        for (TAppDialogButton b : AOptions.EffectiveButtons())
            r << AOptions.EffectiveCaption(b);
        return r;
    }

    std::unique_ptr<TfrmContractors> Form;
    QList<TAppDialogOptions> Dialogs;
    QList<int> Answers;
};

TEST_F(ContractorsListTest, CheckPlanCountsTheQueries)
{
    // The items carry nothing but a NIP, and the plan text is built from them alone, with no
    // window or server.
    const auto plan = [](int ANips) {
        TContractorCheckItems items;
        for (int i = 0; i < ANips; ++i) {
            TContractorCheckItem item;
            item.Contractor.TaxId = RegistryTestNip(i + 1);
            items << item;
        }
        return TfrmContractors::CheckPlanText(items);
    };
    // The three sizes sit around the batch limits: with 30 NIPs per white-list query and 20 per
    // REGON query, 45 needs 2 and 3, 30 still fits in 1 and 2, and 31 tips the white list over to
    // 2. VIES takes one number per query.
    EXPECT_EQ(plan(45), QStringLiteral("45 (NIP-ów: 45 - zapytań do Wykazu VAT: 2, do REGON: 3, do VIES: 45)"));
    EXPECT_EQ(plan(30), QStringLiteral("30 (NIP-ów: 30 - zapytań do Wykazu VAT: 1, do REGON: 2, do VIES: 30)"));
    EXPECT_EQ(plan(31), QStringLiteral("31 (NIP-ów: 31 - zapytań do Wykazu VAT: 2, do REGON: 2, do VIES: 31)"));
}

TEST_F(ContractorsListTest, CheckOfAllShownRunsInTheBackgroundAndSavesTheStatuses)
{
    AddListed(45);
    Open();
    // One row selected out of 45 is what makes the dialog offer both scopes, the selected and all
    // shown.
    Form->SelectContractor(3);
    Answers << mrNo; // "Wszyscy"
    Form->CheckButton()->click();

    ASSERT_EQ(Dialogs.size(), 1);
    const TAppDialogOptions& dialog = Dialogs.first();
    EXPECT_EQ(dialog.Title, QStringLiteral("Sprawdzenie w rejestrach"));
    EXPECT_TRUE(dialog.Message.contains(QStringLiteral("45 (NIP-ów: 45 - zapytań do Wykazu VAT: 2, do REGON: 3, do VIES: 45)")));
    EXPECT_TRUE(dialog.Message.startsWith(QStringLiteral("Zaznaczeni kontrahenci: 1 (NIP-ów: 1")));
    EXPECT_EQ(Captions(dialog), (QStringList{QStringLiteral("Zaznaczeni (1)"), QStringLiteral("Wszyscy (45)"), QStringLiteral("Anuluj")}));
    // The preselected button is "Wszyscy", the same mrNo that the test answers with.
    EXPECT_EQ(dialog.EffectiveDefaultButton(), TAppDialogButton::dbNo);

    // The click has returned while the run goes on, so these lines see the window in its busy
    // state: the check button has become the stop button and editing is locked.
    EXPECT_TRUE(Form->Busy());
    EXPECT_EQ(Form->CheckButton()->text(), QStringLiteral("Przerwij"));
    EXPECT_FALSE(Form->EditButton()->isEnabled());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Status VAT sprawdzony: 45"))) << Form->StatusText().toStdString();
    EXPECT_FALSE(Form->StatusIsError());
    EXPECT_EQ(Form->CheckButton()->text(), QStringLiteral("Sprawdź w rejestrach"));
    // The picture is kept among the test artifacts for viewing; nothing is asserted on it.
    const QString dir = TestArtifactsDir() + QStringLiteral("/contractors");
    QDir().mkpath(dir);
    Form->grab().save(dir + QStringLiteral("/ContractorsList.png"));
    // Two requests for 45 NIPs, just as the plan in the dialog announced.
    EXPECT_EQ(WhiteList.Requests().size(), 2);
    // The fake lists all 45 as "Czynny", which is stored as status 1. The history is held only to
    // a lower bound of one row per contractor.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE status_vat = 1")), 45);
    EXPECT_GE(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie")), 45);

    // All rows selected: no choice, only "Sprawdź".
    for (int i = 0; i < Form->Contractors().size(); ++i)
        Form->Grid()->SelectRecord(i);
    // The reference "dialog" above points into this list, so it must not be used after the clear.
    Dialogs.clear();
    Answers << mrCancel;
    Form->CheckButton()->click();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_TRUE(Dialogs.first().Message.startsWith(QStringLiteral("Sprawdzić w rejestrach kontrahentów: 45 (")));
    EXPECT_EQ(Captions(Dialogs.first()), (QStringList{QStringLiteral("Sprawdź"), QStringLiteral("Anuluj")}));
    EXPECT_FALSE(Form->Busy());
}

TEST_F(ContractorsListTest, SelectedCheckOnTheCallingThread)
{
    AddListed(3);
    Open();
    // With the background off the click returns only when the check is finished, so Busy is
    // already false and no wait is needed.
    Form->SetRunInBackground(false);
    Form->SelectContractor(1);
    Answers << mrYes; // "Zaznaczeni (1)"
    Form->CheckButton()->click();
    EXPECT_FALSE(Form->Busy());
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Status VAT sprawdzony: 1 (czynni: 1"))) << Form->StatusText().toStdString();
    // Three contractors are known to the white list, but only the selected one was asked about:
    // one stored status and one VIES request.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE status_vat = 1")), 1);
    EXPECT_EQ(Vies.Requests().size(), 1);
}

TEST_F(ContractorsListTest, SearchAndTheOverdueFilter)
{
    TContractor a = AddContractor(QStringLiteral("1234563218"), QString(), QStringLiteral("Alfa"));
    TContractor due = AddContractor(RegistryTestNip(2), QString(), QStringLiteral("Beta"));
    due.VatStatus = TVatStatus::vsActive;
    // 31 days is the first age past the 30-day limit; the contractor below sits exactly on it. The
    // one above keeps no check date at all.
    due.VatStatusDate = Clock - 31;
    // AddContractor has already stored the row; this second save writes the changed status and
    // date.
    Contractors->Save(due, QString());
    TContractor fresh = AddContractor(RegistryTestNip(3), QString(), QStringLiteral("Gamma"));
    fresh.VatStatus = TVatStatus::vsActive;
    fresh.VatStatusDate = Clock - 30;
    fresh.Address.Line1 = QStringLiteral("ul. Świętokrzyska 12");
    Contractors->Save(fresh, QString());
    Open();
    ASSERT_EQ(Form->Contractors().size(), 3);

    // The dash is ignored in the match: "123-456" finds the NIP 1234563218.
    Form->SearchEdit()->setText(QStringLiteral("123-456"));
    ASSERT_EQ(Form->Contractors().size(), 1);
    EXPECT_EQ(Form->Contractors().first().Id, a.Id);
    // The overdue count covers the whole list, not the rows shown: 2 are Alfa, never checked, and
    // Beta, 31 days old, though only Alfa matches the search.
    EXPECT_EQ(Form->SummaryText(), QStringLiteral("Kontrahentów: 3, wyświetlono: 1 (szukaj: „123-456”), bez sprawdzenia VAT od ponad 30 "
                                                  "dni: 2."));
    // The text occurs only in Gamma's address, in mixed case, so the search must reach the address
    // and fold Polish letters too.
    Form->SearchEdit()->setText(QStringLiteral("ŚWIĘTOKRZYSKA"));
    ASSERT_EQ(Form->Contractors().size(), 1);
    EXPECT_EQ(Form->Contractors().first().Id, fresh.Id);
    Form->SearchEdit()->setText(QStringLiteral("beta"));
    ASSERT_EQ(Form->Contractors().size(), 1);

    // The search is emptied first so that the overdue filter is judged on its own.
    Form->SearchEdit()->clear();
    Form->OverdueCheck()->setChecked(true);
    QList<int> shown;
    for (const TContractor& c : Form->Contractors())
        shown << c.Id;
    EXPECT_EQ(shown, (QList<int>{a.Id, due.Id})); // never checked and 31 days; 30 days is not overdue
}

TEST_F(ContractorsListTest, NothingToCheckGivesAnErrorWithoutDialog)
{
    TContractor c = AddContractor(RegistryTestNip(1));
    c.IsActive = false;
    Contractors->Save(c, QString());
    Open();
    // The inactive row is brought into the list so that the error proves the check passes over it,
    // not merely that the list is empty.
    Form->InactiveCheck()->setChecked(true);
    ASSERT_EQ(Form->Contractors().size(), 1);
    Form->CheckButton()->click();
    EXPECT_TRUE(Dialogs.isEmpty());
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Brak aktywnych kontrahentów z NIP-em lub numerem VAT UE na liście."));
    EXPECT_TRUE(Form->StatusIsError());
}

TEST_F(ContractorsListTest, ClosingDuringACheckWaitsOrStopsAndSavesWhatArrived)
{
    AddListed(12);
    // The delay keeps the run going long enough for both attempts to close the window.
    Vies.SetDelayMs(250);
    Open();
    Answers << mrNo;
    Form->SelectContractor(0);
    Form->CheckButton()->click();
    ASSERT_TRUE(Form->Busy());
    // The white list has answered; the slow VIES queries run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return WhiteList.Requests().size() == 1 && Vies.Requests().size() > 0; }, 20000));

    Dialogs.clear();
    Answers << mrCancel; // "Czekaj"
    // A refused close returns false and leaves the run untouched: still busy and not cancelling.
    EXPECT_FALSE(Form->close());
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Captions(Dialogs.first()), (QStringList{QStringLiteral("Przerwij i zamknij"), QStringLiteral("Czekaj")}));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_TRUE(Form->Busy());
    EXPECT_FALSE(Form->CheckCancelling());

    Answers << mrYes; // "Przerwij i zamknij"
    // close() returns false even after consent, because the window must stay until the results
    // received so far are saved. It then closes by itself, which the wait below observes.
    EXPECT_FALSE(Form->close());
    EXPECT_TRUE(Form->CheckCancelling());
    EXPECT_FALSE(Form->CheckButton()->isEnabled());
    EXPECT_EQ(Form->StatusText(),
              QStringLiteral("Przerywanie sprawdzania - okno zamknie się po zapisaniu wyników otrzymanych do tej pory."));
    EXPECT_TRUE(Form->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, 30000));
    EXPECT_FALSE(Form->Busy());
    // Fewer than 12 VIES requests shows that the run really stopped early. All 12 statuses are
    // stored all the same, since the single white-list request had answered for every NIP before
    // the stop.
    EXPECT_LT(Vies.Requests().size(), 12);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE status_vat = 1")), 12);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Sprawdzenie kontrahentów w rejestrach: Sprawdzanie przerwane")));
}

TEST_F(ContractorsListTest, WindowGoneDuringACheckSavesNothing)
{
    AddListed(8);
    // The slow REGON answer holds the run at an early question while the window is destroyed.
    Regon.SetDelayMs(300);
    Open();
    Answers << mrNo;
    Form->SelectContractor(0);
    Form->CheckButton()->click();
    ASSERT_TRUE(Form->Busy());
    // Destroying the window bypasses close(), so nobody is asked and no results are awaited.
    Form.reset();
    // The worker must end and its posted events be delivered before counting; otherwise a late
    // save could slip past the zero checks.
    QThreadPool::globalInstance()->waitForDone(30000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE status_vat <> 0")), 0);
    EXPECT_EQ(WhiteList.Requests().size(), 0) << "the run stopped before its next question";
}

TEST_F(ContractorsListTest, WithoutTheEditRightTheCardOnlyShows)
{
    const TContractor c = AddContractor(RegistryTestNip(1), QString(), QStringLiteral("Alfa"));
    Open(false);
    EXPECT_FALSE(Form->AddContractorButton()->isEnabled());
    EXPECT_FALSE(Form->DeleteButton()->isEnabled());
    EXPECT_FALSE(Form->CheckButton()->isVisible());
    QString cardStatus;
    bool opened = false;
    // The card is modal, so the click on Edit below does not return until it closes. The zero
    // timer fires inside the card's own event loop and works on it from there.
    QTimer::singleShot(0, [&] {
        auto* card = qobject_cast<TfrmContractor*>(QApplication::activeModalWidget());
        // Without a card "opened" stays false and the test fails on that, instead of using a null
        // pointer.
        if (!card)
            return;
        opened = true;
        card->ShortNameEdit()->setText(QStringLiteral("Zmieniony"));
        card->SaveButton()->click();
        cardStatus = card->StatusText();
        // Ends the modal loop; without it the click on Edit would never return.
        card->reject();
    });
    Form->EditButton()->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(cardStatus, QStringLiteral("Tylko podgląd - brak uprawnień do zmian kontrahentów."));
    TContractor stored;
    // Read back from the repository, because the card's message alone would not prove that nothing
    // was written.
    ASSERT_TRUE(Contractors->FindById(c.Id, stored));
    EXPECT_EQ(stored.ShortName, QStringLiteral("Alfa"));
}

TEST_F(ContractorsListTest, AddEditAndDeleteThroughTheEditor)
{
    const TContractor a = AddContractor(RegistryTestNip(1), QString(), QStringLiteral("Alfa"));
    AddContractor(RegistryTestNip(2), QString(), QStringLiteral("Beta"));
    Open();
    // Replaces the modal card. Id 0 marks a new contractor; the editor saves by itself, and its
    // true result tells the list that something was stored.
    Form->ContractorEditor() = [this](TContractor& AContractor) {
        if (AContractor.Id == 0) {
            AContractor.ShortName = QStringLiteral("Nowy");
            AContractor.Name = QStringLiteral("Nowy sp. z o.o.");
            AContractor.TaxId = RegistryTestNip(5);
            AContractor.Address.Line1 = QStringLiteral("ul. Polna 2");
            AContractor.Address.Line2 = QStringLiteral("00-001 Warszawa");
        } else {
            AContractor.Name = QStringLiteral("Zmieniona nazwa");
        }
        Contractors->Save(AContractor, QString());
        return true;
    };
    ASSERT_TRUE(Form->AddContractor());
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Dodano kontrahenta Nowy."));
    EXPECT_EQ(Form->SelectedContractor().ShortName, QStringLiteral("Nowy"));
    ASSERT_TRUE(Form->EditContractor(0));
    EXPECT_EQ(Form->SelectedContractor().Name, QStringLiteral("Zmieniona nazwa"));
    // All three count as overdue, since none of them has ever been checked.
    EXPECT_EQ(Form->SummaryText(), QStringLiteral("Kontrahentów: 3, bez sprawdzenia VAT od ponad 30 dni: 3."));

    // Deleting asks first, with "Usuń" and No as the default; afterwards the first row is selected.
    Form->SelectContractor(1);
    Answers << mrYes;
    Form->DeleteButton()->click();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs.first().Message, QStringLiteral("Usunąć kontrahenta Beta z kartoteki?"));
    EXPECT_EQ(Dialogs.first().EffectiveDefaultButton(), TAppDialogButton::dbNo);
    EXPECT_EQ(Form->StatusText(), QStringLiteral("Usunięto kontrahenta Beta."));
    // Three contractors less Beta leaves two, with Alfa on row 0.
    EXPECT_EQ(Form->Contractors().size(), 2);
    EXPECT_EQ(Form->SelectedIndex(), 0);
    EXPECT_EQ(Form->SelectedContractor().Id, a.Id);
}
