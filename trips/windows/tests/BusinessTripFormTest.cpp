/*
 * Drives the business trip window with fake dialogs and checks what it shows against what the
 * repository then holds. The fixture keeps a stored trip, an admin user and a repository; its
 * tests store items through that repository, open the window and act on it by its methods or
 * captioned widgets. The window's confirmation and item editors are callbacks replaced by lambdas:
 * an editor stores the item itself and returns true, and the window then reloads, while false
 * means cancelled. Results are read from the status line, the grids and a fresh read of the trip.
 * One test works by keys alone, and the last ones check a sample foreign trip for Alt letters and
 * a steady width.
 */
#include "trips/windows/uBusinessTripForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "trips/uBusinessTripHooks.h"
#include "trips/windows/uBusinessTripItemForms.h"
#include "trips/windows/uBusinessTripPrints.h"

#include "TripWindowsSupport.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TFunctionPermission Grant(const QString& AFunction, TUserPermissions ARights)
{
    TFunctionPermission p;
    p.FunctionCode = AFunction;
    p.Permissions = ARights;
    return p;
}

// The rows of a grid as "a | b | ..." lines of their shown texts.
QString GridTexts(const TGridTableView* AView, int AColumn)
{
    // No rows give an empty string and a single row gives its text without a separator, so
    // comparing the result with "EUR" also proves that the grid has exactly one row.
    QStringList rows;
    for (int r = 0; r < GridRowCount(AView); ++r)
        rows << GetGridValue(AView, r, AColumn).toString();
    return rows.join(QStringLiteral(" | "));
}

// The inherited Trip is already stored as DS/1/2025 and runs from 3 March 2025 08:00 to 5 March
// 20:00 for the employee with id 12. Tests rely on these values for proposed dates, preselected
// persons and the texts of messages.
class BusinessTripFormTest : public ::testing::Test, public TTripDialogBook {
protected:
    BusinessTripFormTest()
    {
        // Admin is a copy, so User keeps its ordinary rights for the helpers that write directly
        // to the repository. Company is a copy as well, and a test that changes it has to do so
        // before Open, which hands it to the window's constructor.
        Admin = User;
        Admin.IsAdmin = true;
        Company = Repo->CompanyOf(CompanyId);
    }

    std::unique_ptr<TfrmBusinessTrip> Open(const TBusinessTrip& ATrip, const TUser& AUser)
    {
        auto form = std::make_unique<TfrmBusinessTrip>(nullptr, Repo.get(), Company, AUser, ATrip);
        // Replaces the question box, which would otherwise wait for a person. The question is
        // recorded and Answer decides the outcome. The lambda holds the fixture by pointer, so a
        // form must not outlive its test; the forms opened here are locals of the test body.
        form->Confirm = [this](const QString& AMessage) {
            Questions << AMessage;
            return Answer;
        };
        return form;
    }
    // Passes the Trip kept in memory, which does not follow what the helpers below store. Tests
    // that need a changed header or state pass Reload() or call LoadTrip instead.
    std::unique_ptr<TfrmBusinessTrip> Open() { return Open(Trip, Admin); }

    // The three Saved helpers write past any open window. An open form shows the new item only
    // after it loads the trip again, so most tests call them before Open.
    TTripStage SavedStage(const char* ACode, TDateTime AStart)
    {
        TTripStage s;
        s.TripId = Trip.Id;
        s.CountryCode = QString::fromLatin1(ACode);
        s.StartAt = AStart;
        Repo->SaveStage(s, User);
        return s;
    }
    TTripCost SavedCost(TTripCostKind AKind, const char* AAmount, const char* ACurrency, const QString& ADescription = QString())
    {
        TTripCost c = TTripCost::New(Trip.Id, AKind);
        // 4 March is the middle day of the stored trip, so the cost falls inside the journey.
        c.Date = EncodeDate(2025, 3, 4);
        c.Description = ADescription;
        c.Amount = TripAmount(AAmount);
        c.Currency = QString::fromLatin1(ACurrency);
        Repo->SaveCost(c, User);
        return c;
    }
    TTripAdvance SavedAdvance(const char* AAmount)
    {
        TTripAdvance a;
        a.TripId = Trip.Id;
        a.Date = EncodeDate(2025, 3, 1);
        a.Amount = TripAmount(AAmount);
        a.Currency = QStringLiteral("PLN");
        Repo->SaveAdvance(a, User);
        return a;
    }
    // ASSERT_TRUE in a helper ends only the helper; the calling test goes on with no row focused
    // and then usually fails at its next check. Grids open without a focused row, so this has to
    // come before a delete.
    void Focus(TGridTableView* AView, int ARow) { ASSERT_TRUE(AView->FocusRecord(ARow)); }

    TUser Admin;
    TCompany Company;
    QStringList Questions;
    bool Answer = true;
};

TEST_F(BusinessTripFormTest, AWindowWithoutTheRepositoryIsRefused)
{
    // The exception has to leave the constructor itself, since the lambda does nothing but build a
    // temporary window. Both its type and its text are compared.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmBusinessTrip(nullptr, nullptr, Company, Admin, Trip); }),
              QString::fromUtf8("Okno delegacji wymaga repozytorium delegacji."));
}

// ---- header, rights and persons ------------------------------------------------------------------------------

TEST_F(BusinessTripFormTest, TheRightsAndTheStateDecideWhatCanChange)
{
    // The permission list is replaced, not extended, so this user can view and print trips and has
    // no right to add or edit them.
    TUser viewer = User;
    viewer.Permissions = {Grant(TripFunction, {upView, upPrint})};
    TBusinessTrip fresh = TBusinessTrip::New(CompanyId, tpkEmployee, EncodeDate(2025, 3, 10));
    {
        // The block destroys this window before the next one opens on another trip with another
        // user.
        auto form = Open(fresh, viewer);
        EXPECT_EQ(form->StatusText(), QString::fromUtf8("Brak prawa „Delegacje - podróże służbowe” (dodawanie) - tylko podgląd."));
        EXPECT_FALSE(form->StatusIsError());
        // The list type is spelled out because the elements are pointers to different widget
        // classes, from which a plain braced list could not deduce a common type.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 WindowPart<TFilterComboBox>(form, "Rodzaj osoby:"), WindowPart<QLineEdit>(form, "Imię i nazwisko"),
                 WindowPart<QLineEdit>(form, "Cel podróży:"), WindowPart<TDateEdit>(form, "Wyjazd:"), form->ForeignEndEdit(),
                 WindowPart<QLineEdit>(form, "Rachunek do przelewu:"), WindowPart<QPushButton>(form, "Zapisz")})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        // Two reasons apply here: the user lacks the right and the trip is not stored. The status
        // line names the right, while the item buttons explain that the trip must be saved first.
        for (QPushButton* b : {form->AddStageButton(), form->AddAdvanceButton(), form->RateButton(), form->TransportButtons()[0]}) {
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
            EXPECT_EQ(b->toolTip(), QString::fromUtf8("Najpierw zapisz delegację - pozycje zapisują się od razu w bazie."));
        }
        EXPECT_FALSE(WindowPart<QPushButton>(form, "Drukuj polecenie")->isEnabled()) << "nothing stored to print";
        // The read-only reason shown on opening is plain information. Trying to save anyway turns
        // the status line into an error.
        EXPECT_FALSE(form->Save());
        EXPECT_TRUE(form->StatusIsError());
    }
    {
        auto form = Open(Trip, Admin);
        EXPECT_TRUE(form->CanEdit());
        EXPECT_TRUE(WindowPart<QLineEdit>(form, "Cel podróży:")->isEnabled());
        EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Rodzaj osoby:")->isEnabled()) << "the person kind is fixed once stored";
        EXPECT_TRUE(form->AddStageButton()->isEnabled());
        EXPECT_TRUE(form->AddStageButton()->toolTip().isEmpty());
        EXPECT_FALSE(form->ReopenButton()->isEnabled()) << "an order has no settlement to take back";
        EXPECT_TRUE(form->TitleText().startsWith(QStringLiteral("Delegacja DS/1/2025 - "))) << form->TitleText().toStdString();
    }
    // Writes state 3, approved, straight into the table without going through settling and
    // approval. The Trip in memory still holds the old state, hence the Reload below.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = 3 WHERE id = %1").arg(Trip.Id));
    // The viewer has no right to edit either, but for an approved trip the state is the reason
    // given, not the missing right.
    auto form = Open(Reload(), viewer);
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Delegacja jest zatwierdzona - zmiany po cofnięciu zatwierdzenia (lista delegacji)."));
    EXPECT_TRUE(form->TitleText().endsWith(QStringLiteral(" - zatwierdzona"))) << form->TitleText().toStdString();
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Cel podróży:")->isEnabled());
    EXPECT_FALSE(form->AddStageButton()->isEnabled());
    EXPECT_EQ(form->AddStageButton()->toolTip(), form->ReadOnlyReason()) << "a stored trip's hint is the reason";
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Drukuj polecenie")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Drukuj rozliczenie")->isEnabled());
    // Called past their disabled buttons, so the refusal has to come from the methods themselves.
    // Printing stays available above because it changes nothing.
    EXPECT_FALSE(form->Settle());
    EXPECT_FALSE(form->AddCost(tckTicket));
}

TEST_F(BusinessTripFormTest, TheOwnerIsOfferedFromTheCompanyAndAKindChangeClearsThePerson)
{
    // The stray spaces check that both names are trimmed before they are joined: " Jan " and
    // "Kowalski " must be offered as "Jan Kowalski".
    Company.FirstName = QStringLiteral(" Jan ");
    Company.LastName = QStringLiteral("Kowalski ");
    TBusinessTrip fresh = TBusinessTrip::New(CompanyId, tpkOwner, EncodeDate(2025, 3, 10));
    auto form = Open(fresh, Admin);
    ASSERT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->count(), 1);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->itemText(0), QStringLiteral("Jan Kowalski"));
    // A single offer is still not preselected on a new trip; the name and position are filled in
    // only once it is picked.
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->currentIndex(), -1);
    const QString ownerInfo = WindowPart<QLabel>(form, "lblTripInfo")->text();
    EXPECT_TRUE(ownerInfo.startsWith(QString::fromUtf8("Właściciel i osoba współpracująca:"))) << ownerInfo.toStdString();
    WindowPart<TFilterComboBox>(form, "Z listy:")->setCurrentIndex(0);
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Imię i nazwisko")->text(), QStringLiteral("Jan Kowalski"));
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Stanowisko:")->text(), QString::fromUtf8("Właściciel"));
    // The owner comes from the company's data and not from a list of persons with ids, so the id
    // stays 0 even after the pick.
    EXPECT_EQ(form->ReadTrip().PersonId, 0);

    // The enum value serves as the list index, so the entries of this list must stay in the order
    // of TTripPersonKind.
    WindowPart<TFilterComboBox>(form, "Rodzaj osoby:")->setCurrentIndex(static_cast<int>(tpkOther));
    EXPECT_TRUE(WindowPart<QLineEdit>(form, "Imię i nazwisko")->text().isEmpty());
    EXPECT_TRUE(WindowPart<QLineEdit>(form, "Stanowisko:")->text().isEmpty());
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->count(), 0);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Z listy:")->isEnabled());
    EXPECT_EQ(form->ReadTrip().PersonKind, tpkOther);
    EXPECT_EQ(form->ReadTrip().PersonId, 0);
    EXPECT_TRUE(WindowPart<QLabel>(form, "lblTripInfo")->text().startsWith(QString::fromUtf8("Podróż do miejscowości pobytu stałego")));
}

TEST_F(BusinessTripFormTest, APersonFromTheHookBringsPositionAccountAndConsent)
{
    // Set before Open because the window fills its person list while opening. Id 12 matches the
    // person of the stored trip and is therefore selected; id 14 has no position, account or extra
    // information, which exercises the empty cases. Other person kinds get an empty list.
    TripPersonsHook = [](qint32, TTripPersonKind AKind) {
        TTripPersonOptions o;
        if (AKind == tpkEmployee) {
            TTripPersonOption p = TTripPersonOption::Make(tpkEmployee, 12, QStringLiteral("Anna Kowalska"), QStringLiteral("Księgowa"));
            p.BankAccount = QStringLiteral("PL61109010140000071219812874");
            p.Info = QStringLiteral("umowa o pracę");
            o.push_back(p);
            o.push_back(TTripPersonOption::Make(tpkEmployee, 14, QStringLiteral("Piotr Zieliński"), QString()));
        }
        return o;
    };
    // The text is padded with spaces to check that the label shows it trimmed. An empty answer, as
    // for person 12, leaves the label empty.
    TripConsentHook = [](qint32, qint32 APersonId, TDateTime, TDateTime) {
        return APersonId == 14 ? QStringLiteral("  Rodzic dziecka do lat 4 - zgoda na delegację wymagana. ") : QString();
    };
    auto form = Open();
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->currentIndex(), 0) << "the stored person is selected by id";
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Z listy:")->itemText(0), QStringLiteral("Anna Kowalska - umowa o pracę"));
    EXPECT_TRUE(WindowPart<QLineEdit>(form, "Imię i nazwisko")->isReadOnly()) << "an employee's name comes from the list";
    // Only the end is compared, since the account sentence is appended to the general information
    // for the person kind.
    EXPECT_TRUE(WindowPart<QLabel>(form, "lblTripInfo")->text().endsWith(
        QStringLiteral(" Rachunek z kartoteki osoby: PL61109010140000071219812874 - przelew na ten rachunek.")));
    EXPECT_TRUE(WindowPart<QLabel>(form, "lblConsent")->text().isEmpty());
    WindowPart<QLineEdit>(form, "Stanowisko:")->setText(QStringLiteral("Starsza księgowa"));
    WindowPart<TFilterComboBox>(form, "Z listy:")->setCurrentIndex(1);
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Imię i nazwisko")->text(), QString::fromUtf8("Piotr Zieliński"));
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Stanowisko:")->text(), QStringLiteral("Starsza księgowa"))
        << "an empty position keeps the typed one";
    EXPECT_EQ(WindowPart<QLabel>(form, "lblConsent")->text(), QStringLiteral("Rodzic dziecka do lat 4 - zgoda na delegację wymagana."));
    EXPECT_EQ(form->ReadTrip().PersonId, 14);
}

TEST_F(BusinessTripFormTest, SavingNumbersANewTripAndAFailedSaveKeepsWhatWasTyped)
{
    // Trips are numbered per company: the fixture's company already has DS/1/2025, and the first
    // trip of this new one gets the same number again.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    Company = Repo->CompanyOf(other);
    TBusinessTrip fresh = TBusinessTrip::New(other, tpkOther, EncodeDate(2025, 4, 2));
    auto form = Open(fresh, Admin);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Nowa delegacja"));
    WindowPart<QLineEdit>(form, "Imię i nazwisko")->setText(QStringLiteral("Ewa Lis"));
    WindowPart<QLineEdit>(form, "Miejscowość docelowa (trasa):")->setText(QStringLiteral("Gdańsk"));
    SetEditDate(WindowPart<TDateEdit>(form, "Wyjazd:"), TripAt(2025, 4, 7, 6));
    SetEditDate(WindowPart<TDateEdit>(form, "Powrót:"), TripAt(2025, 4, 8, 22));
    // A foreign end is typed although the trip has no stages. Saving drops it, and the stored trip
    // read back below has 0 there.
    SetEditDate(form->ForeignEndEdit(), TripAt(2025, 4, 8, 20));
    // The purpose is the one thing still missing. The refused save must leave the id at 0,
    // WasChanged false and the typed name in its field, so the user can complete the form and try
    // again.
    EXPECT_FALSE(form->Save()) << "no purpose";
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj cel podróży."));
    EXPECT_FALSE(form->WasChanged());
    EXPECT_EQ(WindowPart<QLineEdit>(form, "Imię i nazwisko")->text(), QStringLiteral("Ewa Lis"));
    EXPECT_EQ(form->Trip().Id, 0);

    WindowPart<QLineEdit>(form, "Cel podróży:")->setText(QStringLiteral("Audyt"));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano delegację DS/1/2025 - dodaj etapy, koszty i zaliczki."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(form->WasChanged());
    // Read from the repository and not from the form, to prove what was really stored.
    const TBusinessTrip stored = Repo->Get(form->Trip().Id);
    EXPECT_EQ(stored.ForeignEndAt, 0) << "no stages, no foreign part";
    EXPECT_EQ(stored.DepartureAt, TripAt(2025, 4, 7, 6));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Rodzaj osoby:")->isEnabled());
    EXPECT_TRUE(form->AddStageButton()->isEnabled());
    // Saving again keeps the number and gives the shorter message; the hint to add stages, costs
    // and advances belongs to the first save alone.
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano delegację DS/1/2025."));
}

TEST_F(BusinessTripFormTest, UnsavedHeaderEditsReachNeitherThePreviewNorThePrintout)
{
    QStringList printed;
    TripPrintPresenter = [&](const TPrintDocument& ADocument) { printed << ADocument.Title; };
    auto form = Open();
    // Taken before the edits, so that the comparison below shows whether the preview moved.
    const Currency due = form->Settlement().Totals.TotalPln;
    const QString summary = form->SummaryLabel()->text();
    // Moves the return from 5 to 9 March, which stretches the journey from 60 to 156 hours. A
    // preview that read the unsaved fields would count more days and a larger diet, so an
    // unchanged total proves that it uses the loaded trip.
    SetEditDate(WindowPart<TDateEdit>(form, "Powrót:"), TripAt(2025, 3, 9, 20));
    WindowPart<QLineEdit>(form, "Cel podróży:")->setText(QStringLiteral("Inny cel"));
    EXPECT_EQ(form->Settlement().Totals.TotalPln, due);
    EXPECT_EQ(form->SummaryLabel()->text(), summary);
    EXPECT_EQ(form->Trip().ReturnAt, TripAt(2025, 3, 5, 20));
    ASSERT_TRUE(form->PrintOrder());
    ASSERT_TRUE(form->PrintSettlement());
    EXPECT_EQ(printed.size(), 2);
    EXPECT_EQ(Repo->Get(Trip.Id).Purpose, QStringLiteral("Targi")) << "printing stores nothing";
    // The presenter is set outside the form and captures the local list by reference, so it is
    // cleared before that list goes out of scope.
    TripPrintPresenter = nullptr;
}

// ---- item tabs -------------------------------------------------------------------------------------------------

TEST_F(BusinessTripFormTest, NewItemsStartFromTheTripsDates)
{
    // These keep what the window proposes to its editors. They are declared before the form, so
    // they are still alive whenever it calls the lambdas that refer to them.
    TTripStage proposed;
    TTripCost cost;
    auto form = Open();
    form->StageEditor = [&](const TBusinessTrip&, TTripStage& AStage) {
        proposed = AStage;
        return false;
    };
    form->CostEditor = [&](const TBusinessTrip&, TTripCost& ACost) {
        cost = ACost;
        return false;
    };
    EXPECT_FALSE(form->AddStage());
    EXPECT_EQ(proposed.StartAt, TripAt(2025, 3, 3, 8)) << "no stages: the departure";
    EXPECT_EQ(proposed.TripId, Trip.Id);
    EXPECT_FALSE(form->AddCost(tckMileage));
    EXPECT_EQ(cost.Kind, tckMileage);
    // Mileage starts on the day of departure without its hour: 3 March 08:00 becomes 3 March. A
    // ticket gets no proposed date, and its 0 leaves the day for the user to enter.
    EXPECT_EQ(cost.Date, EncodeDate(2025, 3, 3));
    EXPECT_FALSE(form->AddCost(tckTicket));
    EXPECT_EQ(cost.Date, 0);
    EXPECT_FALSE(form->WasChanged()) << "a cancelled editor changes nothing";

    SavedStage("DE", TripAt(2025, 3, 3, 14));
    // The stage is stored first because a foreign end does not survive a save while the trip has
    // no stages. The window is already open, so it sees both changes only after LoadTrip.
    Trip.ForeignEndAt = TripAt(2025, 3, 5, 12);
    Repo->Save(Trip, User);
    form->LoadTrip(Trip.Id);
    EXPECT_FALSE(form->AddStage());
    EXPECT_EQ(proposed.StartAt, TripAt(2025, 3, 5, 11)) << "an hour before the return border crossing";
    // The stage arrives with its trip and start already filled in; the editor adds the country and
    // stores it. Returning true makes the window reload, which is why the grid then has two rows.
    form->StageEditor = [&](const TBusinessTrip&, TTripStage& AStage) {
        AStage.CountryCode = QStringLiteral("AT");
        AStage.CountryName = QStringLiteral("Austria");
        Repo->SaveStage(AStage, User);
        return true;
    };
    ASSERT_TRUE(form->AddStage());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dodano etap: Austria (AT)."));
    EXPECT_EQ(GridRowCount(form->StageView()), 2) << "reloaded after the store";
    EXPECT_TRUE(form->WasChanged());
}

TEST_F(BusinessTripFormTest, TheCostGridsSplitByKindAndADeleteAsksWithTheDescription)
{
    SavedCost(tckTicket, "120", "PLN", QStringLiteral("PKP IC"));
    // A lump sum carries a quantity and no amount, the reverse of the ticket stored above. The
    // grid has to leave the unused cell invalid instead of showing a zero.
    TTripCost lump = TTripCost::New(Trip.Id, tckLodgingLumpSum);
    lump.Quantity = Currency::FromInt(2);
    Repo->SaveCost(lump, User);
    SavedCost(tckOther, "35", "PLN", QStringLiteral("Parking"));
    auto form = Open();
    // The ticket and the lodging lump sum share the transport grid, in the order they were stored:
    // row 0 is the ticket and row 1 the lump sum. The remaining cost goes to the other grid.
    ASSERT_EQ(GridRowCount(form->TransportView()), 2);
    ASSERT_EQ(GridRowCount(form->OtherView()), 1);
    EXPECT_EQ(GetGridValue(form->TransportView(), 1, 1).toString(), TripCostKindCaption(tckLodgingLumpSum));
    EXPECT_EQ(GetGridValue(form->TransportView(), 1, 4).toDouble(), 2.0);
    EXPECT_FALSE(GetGridValue(form->TransportView(), 1, 5).isValid()) << "a lump sum has no amount";
    EXPECT_TRUE(GetGridValue(form->TransportView(), 1, 6).toString().isEmpty());
    EXPECT_EQ(GetGridValue(form->TransportView(), 1, 7).toString(), QStringLiteral("kraj"));
    EXPECT_TRUE(GetGridValue(form->TransportView(), 0, 7).toString().isEmpty()) << "a ticket has no country";
    EXPECT_FALSE(GetGridValue(form->TransportView(), 0, 4).isValid());

    // The argument chooses the grid: true takes the focused row of the transport grid, false that
    // of the other costs. Without a focused row it returns before asking, so only one question is
    // counted below.
    EXPECT_FALSE(form->DeleteSelectedCost(true)) << "no focused row";
    Focus(form->OtherView(), 0);
    Answer = false;
    EXPECT_FALSE(form->DeleteSelectedCost(false));
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], QString::fromUtf8("Usunąć koszt „Inny wydatek - Parking”?"));
    EXPECT_EQ(Reload().Costs.size(), 3u);
    Answer = true;
    ASSERT_TRUE(form->DeleteSelectedCost(false));
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Usunięto koszt: Inny wydatek."));
    EXPECT_EQ(GridRowCount(form->OtherView()), 0);
    EXPECT_EQ(Reload().Costs.size(), 2u);
}

TEST_F(BusinessTripFormTest, MealsOpenForTheFocusedDayOnly)
{
    // Stays -1 until the editor is opened, since day numbers start at 1.
    int opened = -1;
    auto form = Open();
    form->MealsEditor = [&](const TBusinessTrip&, const TTripDay& ADay, const TTripDays& ADays) {
        opened = ADay.Number;
        EXPECT_EQ(ADays.size(), form->Settlement().Days.size());
        return false;
    };
    ASSERT_GE(GridRowCount(form->DayView()), 2);
    form->MealsButton()->click();
    EXPECT_EQ(opened, -1) << "no focused day";
    // The row count is one past the last valid row index, so this checks the upper bound.
    EXPECT_FALSE(form->EditMeals(GridRowCount(form->DayView())));
    Focus(form->DayView(), 1);
    // The handler is given the viewport because that is the widget a table receives its mouse
    // events on. Row 1 holds day 2, as rows count from 0 and days from 1.
    form->GridDblClick(form->DayView()->Table()->viewport());
    EXPECT_EQ(opened, 2);
}

TEST_F(BusinessTripFormTest, TheAdvanceGridSumsOnlyThePlnValue)
{
    SavedAdvance("300");
    SavedAdvance("150.50");
    auto form = Open();
    EXPECT_EQ(form->AdvanceSummaryLabel()->text(), QString::fromUtf8("Zaliczki: 450,50 zł"));
    // Amounts in different currencies cannot be added up, so only the column converted to PLN may
    // get a sum. The stage, day and transport grids must have no summed column at all.
    UpdateAutoSummary(form->AdvanceView());
    QStringList summed;
    for (int i = 0; i < form->AdvanceView()->ColumnCount(); ++i)
        if (ColumnQualifiesForAutoSum(form->AdvanceView()->Column(i)))
            summed << form->AdvanceView()->Column(i)->Caption();
    EXPECT_EQ(summed, QStringList{QString::fromUtf8("Kwota zł")});
    for (TGridTableView* view : {form->StageView(), form->DayView(), form->TransportView()})
        for (int i = 0; i < view->ColumnCount(); ++i)
            EXPECT_FALSE(ColumnQualifiesForAutoSum(view->Column(i))) << view->Column(i)->Caption().toStdString();

    Focus(form->AdvanceView(), 1);
    ASSERT_TRUE(form->DeleteSelectedAdvance());
    // value(0) yields an empty string if no question was asked, so the check fails with a message
    // instead of reading past the end of the list.
    EXPECT_EQ(Questions.value(0), QString::fromUtf8("Usunąć zaliczkę 150,50 zł z 01.03.2025?"));
    EXPECT_EQ(form->AdvanceSummaryLabel()->text(), QString::fromUtf8("Zaliczki: 300,00 zł"));
}

// ---- settlement tab ---------------------------------------------------------------------------------------------

TEST_F(BusinessTripFormTest, AMissingRateEndsTheSummaryAndIsOfferedForEntry)
{
    // No rate for EUR is stored with the trip, so the 80 EUR cannot be turned into PLN and the
    // currency is listed as missing.
    SavedCost(tckLodgingBill, "80", "EUR");
    TTripCurrencyRate edited;
    auto form = Open();
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral(" (brak kursu: EUR)"))) << form->SummaryLabel()->text().toStdString();
    EXPECT_TRUE(form->SummaryLabel()->text().contains(QStringLiteral("; bez PIT i ZUS ")));
    // The day of settlement becomes the proposed date of a new rate, so it has to be set before
    // EditRate.
    SetEditDate(form->SettlementDateEdit(), EncodeDate(2025, 3, 12));
    form->RateEditor = [&](TTripCurrencyRate& ARate) {
        // Copied before the changes below, so the test sees the window's proposal: no id yet, the
        // missing currency and the settlement date.
        edited = ARate;
        ARate.Rate = 4.2512;
        ARate.Table = QStringLiteral("048/A/NBP/2025");
        Repo->SaveRate(ARate, User);
        return true;
    };
    // An empty currency lets the window choose, and it offers the one whose rate is missing.
    ASSERT_TRUE(form->EditRate(QString()));
    EXPECT_EQ(edited.Currency, QStringLiteral("EUR"));
    EXPECT_EQ(edited.RateDate, EncodeDate(2025, 3, 12));
    EXPECT_EQ(edited.Id, 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano kurs EUR."));
    EXPECT_EQ(GridTexts(form->RateView(), 1), QStringLiteral("EUR"));
    // A rate entered here counts as manual even though it carries a table number.
    EXPECT_EQ(GetGridValue(form->RateView(), 0, 5).toString(), QString::fromUtf8("ręczny"));
    EXPECT_FALSE(form->SummaryLabel()->text().contains(QStringLiteral("brak kursu")));

    Focus(form->RateView(), 0);
    ASSERT_TRUE(form->DeleteSelectedRate());
    EXPECT_EQ(Questions.value(0), QString::fromUtf8("Usunąć kurs EUR? Przy rozliczeniu program pobierze go ponownie (zaliczka / NBP)."));
    EXPECT_EQ(GridRowCount(form->RateView()), 0);
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Usunięto kurs EUR."));
}

TEST_F(BusinessTripFormTest, TheSummaryNamesTheTaxEffectAndThePayrollMonth)
{
    // Each case names a text the summary must contain and one it must not. The payroll month is
    // set in all three, so the transfer case also proves that the month appears only when payment
    // goes through payroll.
    const struct {
        const char* Name;
        TTripPersonKind Kind;
        TTripPayoutMethod Method;
        const char* Contains;
        const char* Lacks;
    } cases[] = {
        {"owner", tpkOwner, tpmTransfer, "; koszt podatkowy ", "bez PIT"},
        {"employee by transfer", tpkEmployee, tpmTransfer, "; bez PIT i ZUS ", "lista płac"},
        {"employee by payroll", tpkEmployee, tpmPayroll, " (lista płac 03.2025)", "koszt podatkowy"},
    };
    for (const auto& c : cases) {
        TBusinessTrip t = Trip;
        // With id 0 the copy is an unsaved trip, so the window works from the kind and payout
        // method set here and the stored trip stays as it was.
        t.Id = 0;
        t.PersonKind = c.Kind;
        t.PayoutMethod = c.Method;
        t.PayrollYear = 2025;
        t.PayrollMonth = 3;
        auto form = Open(t, Admin);
        const QString text = form->SummaryLabel()->text();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("Należność "))) << c.Name;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.Contains))) << c.Name << ": " << text.toStdString();
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.Lacks))) << c.Name;
        EXPECT_EQ(form->WarningView()->EmptyText(), QStringLiteral("<Brak uwag>")) << c.Name;
        EXPECT_EQ(GridRowCount(form->WarningView()), 0);
    }
}

TEST_F(BusinessTripFormTest, SettleAndReopenFollowTheStoredState)
{
    auto form = Open();
    // Zero empties the date field, which makes the settlement fail on its first requirement.
    SetEditDate(form->SettlementDateEdit(), 0);
    EXPECT_FALSE(form->Settle());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj dzień rozliczenia."));
    EXPECT_TRUE(form->StatusIsError());
    // This differs from a refused Save, which leaves WasChanged false. The state itself must still
    // be that of an order.
    EXPECT_TRUE(form->WasChanged()) << "a failed settle still counts";
    EXPECT_EQ(form->Trip().State, tsOrder);

    SetEditDate(form->SettlementDateEdit(), EncodeDate(2025, 3, 10));
    ASSERT_TRUE(form->Settle()) << form->StatusText().toStdString();
    EXPECT_EQ(form->Trip().State, tsSettled);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Rozliczono delegację DS/1/2025: "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->ReopenButton()->isEnabled());
    EXPECT_TRUE(form->TitleText().endsWith(QStringLiteral(" - rozliczona"))) << form->TitleText().toStdString();
    ASSERT_TRUE(form->Reopen());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Cofnięto rozliczenie delegacji DS/1/2025."));
    EXPECT_EQ(Reload().State, tsOrder);
    EXPECT_FALSE(form->ReopenButton()->isEnabled());
    // The trip is an order again, so there is no settlement left to take back and the call returns
    // false.
    EXPECT_FALSE(form->Reopen());
}

TEST_F(BusinessTripFormTest, ARefusedWriteLandsInTheStatusLine)
{
    SavedCost(tckOther, "35", "PLN", QStringLiteral("Parking"));
    auto form = Open();
    // Set only after the cost is stored and the window is open. The window runs for an admin and
    // lets the delete through, so the refusal comes from the session during the write; the row,
    // the stored cost and WasChanged must all stay as they were.
    Session->SetRefused({TripFunction + QStringLiteral(":usuwanie"), TripFunction + QStringLiteral(":edycja")});
    Focus(form->OtherView(), 0);
    EXPECT_FALSE(form->DeleteSelectedCost(false));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_EQ(GridRowCount(form->OtherView()), 1);
    EXPECT_EQ(Reload().Costs.size(), 1u);
    EXPECT_FALSE(form->WasChanged());
}

// ---- keys alone --------------------------------------------------------------------------------------------------

TEST_F(BusinessTripFormTest, ATripIsTypedSavedGivenATicketAndSettledByKeys)
{
    // Offers exactly one employee, so a single Down key in the list is enough to pick him.
    TripPersonsHook = [](qint32, TTripPersonKind AKind) {
        TTripPersonOptions o;
        if (AKind == tpkEmployee)
            o.push_back(TTripPersonOption::Make(tpkEmployee, 21, QStringLiteral("Marek Wiśniewski"), QStringLiteral("Handlowiec")));
        return o;
    };
    const int other = Db.AddCompany(QStringLiteral("Trzecia"), QStringLiteral("7740001454"));
    Company = Repo->CompanyOf(other);
    TfrmBusinessTrip form(nullptr, Repo.get(), Company, Admin, TBusinessTrip::New(other, tpkEmployee, EncodeDate(2025, 3, 20)));
    // Stores the ticket at once without opening a second dialog, so the key script only has to
    // deal with the trip window.
    form.CostEditor = [&](const TBusinessTrip&, TTripCost& ACost) {
        ACost.Amount = TripAmount("89.90");
        ACost.Description = QStringLiteral("PKP IC");
        Repo->SaveCost(ACost, User);
        return true;
    };
    TKeyScript script;
    // A step waits until its condition holds and only then presses its keys. The later conditions
    // look at the loaded trip, its id, its costs and its state, so no key is sent before the
    // previous action has taken effect.
    script.Then("the trip window", [] { return Modal<TfrmBusinessTrip>() != nullptr; }, [] {
        TfrmBusinessTrip* f = Modal<TfrmBusinessTrip>();
        AltFor(f, QStringLiteral("Z listy:"));
        PressKey(Qt::Key_Down);
        AltFor(f, QStringLiteral("Cel podróży:"));
        TypeText(QStringLiteral("Spotkanie z klientem"));
        AltFor(f, QStringLiteral("Miejscowość docelowa (trasa):"));
        TypeText(QStringLiteral("Poznań"));
        AltFor(f, QStringLiteral("Wyjazd:"));
        TypeText(QStringLiteral("17.03.2025 07:00"));
        // Tab leads from the departure to the return, so this also checks that the two fields
        // follow each other in the tab order.
        PressKey(Qt::Key_Tab);
        TypeText(QStringLiteral("17.03.2025 21:30"));
        AltFor(f, QStringLiteral("Zapisz"));
    });
    script.Then("saved", [&] { return form.Trip().Id > 0; }, [] {
        TfrmBusinessTrip* f = Modal<TfrmBusinessTrip>();
        AltFor(f, QStringLiteral("Przejazdy i noclegi"));
        AltFor(f, QStringLiteral("Bilet"));
    });
    script.Then("the ticket", [&] { return form.Trip().Costs.size() == 1; }, [] {
        TfrmBusinessTrip* f = Modal<TfrmBusinessTrip>();
        AltFor(f, QStringLiteral("Rozliczenie"));
        AltFor(f, QStringLiteral("Rozlicz"));
    });
    script.Then("settled", [&] { return form.Trip().State == tsSettled; }, [] { AltFor(Modal<TfrmBusinessTrip>(), QStringLiteral("Zamknij")); });
    script.Then("the window closed", [] { return !QApplication::activeModalWidget(); }, [] {});
    // exec() blocks until the window closes. Queued with a zero timer, it starts once script.Run
    // lets events through, and the script can then work on the open window. The result names the
    // step that never came true, or is empty.
    QTimer::singleShot(0, [&] { form.exec(); });
    const QString stuck = script.Run(20000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << form.StatusText().toStdString();
    const TBusinessTrip stored = Repo->Get(form.Trip().Id);
    EXPECT_EQ(stored.PersonId, 21);
    EXPECT_EQ(stored.PersonName, QString::fromUtf8("Marek Wiśniewski"));
    EXPECT_EQ(stored.PersonPosition, QStringLiteral("Handlowiec"));
    EXPECT_EQ(stored.Purpose, QStringLiteral("Spotkanie z klientem"));
    EXPECT_EQ(stored.DepartureAt, TripAt(2025, 3, 17, 7));
    EXPECT_EQ(stored.ReturnAt, TripAt(2025, 3, 17, 21, 30));
    ASSERT_EQ(stored.Costs.size(), 1u);
    EXPECT_EQ(stored.Costs[0].Kind, tckTicket);
    EXPECT_EQ(stored.State, tsSettled);
    EXPECT_TRUE(form.WasChanged());
}

// ---- the frame's checks ------------------------------------------------------------------------------------------

TAppWindowSample ForeignTripSample()
{
    // The window keeps only a plain pointer to the repository, so the book that owns it is handed
    // to the sample together with the form and has to live at least as long.
    auto book = std::make_shared<TTripDialogBook>();
    TTripStage s;
    s.TripId = book->Trip.Id;
    s.CountryCode = QStringLiteral("DE");
    s.City = QStringLiteral("Berlin");
    s.StartAt = TripAt(2025, 3, 3, 13);
    // The stage goes in before the foreign end is saved, since a trip without stages loses that
    // date. The trip is then read again so that the save works on its current data.
    book->Repo->SaveStage(s, book->User);
    TBusinessTrip t = book->Reload();
    t.ForeignEndAt = TripAt(2025, 3, 5, 15);
    book->Repo->Save(t, book->User);
    for (TTripCostKind kind : {tckTicket, tckLodgingBill, tckOther}) {
        TTripCost c = TTripCost::New(t.Id, kind);
        c.Date = EncodeDate(2025, 3, 4);
        c.Amount = TripAmount("120");
        // The hotel bill in EUR beside costs in PLN gives the sample two currencies to settle.
        c.Currency = kind == tckLodgingBill ? QStringLiteral("EUR") : QStringLiteral("PLN");
        c.Description = QStringLiteral("Hotel przy targach");
        book->Repo->SaveCost(c, book->User);
    }
    TTripAdvance a;
    a.TripId = t.Id;
    a.Date = EncodeDate(2025, 3, 1);
    a.Amount = TripAmount("200");
    a.Currency = QStringLiteral("EUR");
    a.Rate = 4.1812;
    book->Repo->SaveAdvance(a, book->User);
    TTripCurrencyRate r;
    r.TripId = t.Id;
    r.Currency = QStringLiteral("EUR");
    // The same rate as on the advance, so nothing is missing: the 200 EUR advance is worth 836.24
    // PLN and the 120 EUR bill 501.74 PLN.
    r.Rate = 4.1812;
    r.RateDate = EncodeDate(2025, 2, 28);
    r.Table = QStringLiteral("041/A/NBP/2025");
    book->Repo->SaveRate(r, book->User);
    // An admin gets the fields and buttons enabled, so the checks meet the window in its editable
    // form.
    TUser admin = book->User;
    admin.IsAdmin = true;
    auto form = std::make_unique<TfrmBusinessTrip>(nullptr, book->Repo.get(), book->Repo->CompanyOf(book->CompanyId), admin, book->Reload());
    return AppWindowSample(std::move(form), book);
}

ARDENO_APP_WINDOW(BusinessTripForm, ForeignTripSample);

} // namespace

// The window has more captions than letters: the fields a trip is told by keep theirs, each taking the
// keyboard to its editor, and so do the tabs.
TEST(BusinessTripFormLetters, ThePersonsKindPositionAndOrderDateAnswerToAlt)
{
    TAppWindowSample sample = ForeignTripSample();
    // A borrowed pointer: the sample still owns the window and must stay in scope to the end of
    // the test.
    QWidget* form = sample.Window.get();
    form->show();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    EXPECT_EQ(CaptionsWithoutLetter(form, {QStringLiteral("Rodzaj osoby:"), QStringLiteral("Stanowisko:"), QStringLiteral("Data polecenia:"),
                                           QString::fromUtf8("Podróż"), QStringLiteral("Etapy i posiłki"), QStringLiteral("Rozliczenie"),
                                           QStringLiteral("Rozlicz")}),
              QStringList());
    // In Qt the ampersand marks the Alt letter, here S. The label is found by its caption without
    // that mark.
    EXPECT_EQ(WindowPart<QLabel>(form, "Stanowisko")->text().toStdString(), "&Stanowisko:");
    EXPECT_EQ(LabelLetterFaults(form), QStringList());
}

// A long message in the status line wraps in the footer, and turning the pages keeps the window's width: the
// window never widens for a text.
TEST(BusinessTripFormWidth, StaysAsItOpenedWithALongStatusOnEveryPage)
{
    // Created before the window, so that the window is opened and fitted on a screen of this size.
    TOffscreenScreenSize screen(QSize(1366, 768));
    ASSERT_TRUE(screen.Applied());
    TAppWindowSample sample = ForeignTripSample();
    auto* form = qobject_cast<TfrmBusinessTrip*>(sample.Window.get());
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The width is taken only after the window has finished fitting itself; measured earlier, it
    // could differ later for reasons unrelated to the message.
    WaitForFormFit(form);
    const int width = form->width();
    // Deliberately far longer than the footer is wide, so it has to wrap. It is set after the
    // width was recorded and stays in place while the pages are turned.
    form->SetStatus(QString::fromUtf8("Nie zapisano delegacji: kurs waluty EUR z tabeli 041/A/NBP/2025 z dnia 28.02.2025 nie obejmuje "
                                      "dnia rozliczenia, a zaliczki w walucie wymagają kursu z dnia ich wypłaty - popraw kurs i zapisz ponownie."),
                    true);
    auto* tabs = form->findChild<QTabWidget*>();
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Lets the events of the page change be handled before the size is compared, so a late
        // change of layout is not missed.
        QTest::qWait(30);
        WaitForFormFit(form);
        EXPECT_EQ(form->width(), width) << tabs->tabText(i).toStdString();
    }
}
