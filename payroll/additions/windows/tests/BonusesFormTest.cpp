// The bonuses window over a temporary payroll store: the amount of each grant (from the list or computed),
// the year's summary and printout, starter types, the rights, the sales import from files, and the bonus
// type, grant and sales entry dialogs.

#include "payroll/additions/windows/uBonusesForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/tests/WindowGridCells.h"

#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uPayrollBonusCalc.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// Amounts in the tests are given as text and parsed straight into Currency, so "250.12" never
// passes through a double. The text is read as Latin-1 and the callers use a decimal point, not
// the comma that appears in the displayed amounts.
Currency BnMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

TDateTime BnDay(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

const TUserPermissions BnAll{upView, upAdd, upEdit, upDelete};
const TUserPermissions BnView{upView};
// The default "today" of the tested window. Grants and lists in the tests mostly fall in 2025, so
// a window opened on this date starts on their year without choosing it first.
const TDateTime BnToday = EncodeDate(2025, 6, 15);

// The rights given to the window, which are separate from those of the signed-in user. A test can
// therefore let the window agree to a change and have the store refuse it.
TPayrollAccess BnAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("płace");
    a.Payrolls = ARights;
    return a;
}

// A temporary payroll store with two employed people, usable both as a gtest fixture and as a
// plain object. TestBody() is given an empty body so that the struct is not abstract:
// BnWindowSample() creates it with make_shared outside any test, while the classes generated by
// TEST_F override TestBody() again.
struct TBonusWindowStore : TPayrollStoreTest {
    TBonusWindowStore()
    {
        // Registration is paired with the call in the destructor, so the additions are linked in
        // for exactly as long as this store lives and do not carry over into a test that runs
        // afterwards.
        RegisterPayrollAdditions();
        // The windows take the whole company record rather than its id, and the tests build the
        // expected subtitles from its ShortName, so it is read once here before any window is
        // made.
        Repo.Companies().FindById(Company, CompanyRecord);
        // Anna Nowak gets a PESEL because the sales entry test expects it in the person list's
        // text. The two salaries below differ as well, and percentage bonuses are worked out from
        // them: 10% of 5000 is 500.
        Nowak = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031512342"));
        Lis = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
        NowakContract = Contract(Nowak, "5000");
        LisContract = Contract(Lis, "4000");
    }
    ~TBonusWindowStore() override { UnregisterPayrollAdditions(); }
    void TestBody() override {}

    // Saves a contract running from 1 January 2025, which covers the months of the payroll lists
    // and grants used below. The id is read from the record after SaveContract(), since that is
    // when it has one; List() needs the contract's id, not the person's.
    qint32 Contract(qint32 APerson, const char* ASalary)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson, BnDay(2025, 1, 1));
        c.Number = QStringLiteral("UP/%1").arg(APerson);
        c.Position = QStringLiteral("Handlowiec");
        c.MonthlySalary = BnMoney(ASalary);
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // Saves a bonus type and returns it with its id. AValue counts for the amount and percent
    // methods; a sales type ignores it, and callers pass "0" there. AActive = false makes a type
    // that still exists in the register but cannot be granted.
    TBonusType Type(const QString& AName, TBonusMethod AMethod, const char* AValue, TBonusPeriod APeriod = TBonusPeriod::bnpMonthly,
                    bool AActive = true)
    {
        TBonusType t = TBonusType::New(Company);
        t.Name = AName;
        t.Method = AMethod;
        t.Period = APeriod;
        t.Active = AActive;
        if (AMethod == TBonusMethod::bmSales) {
            t.SalesMode = TBonusSalesMode::bsmTiered;
            // Two tiers: 1% from 0 and 2% from 50 000. In tiered mode each rate applies to its own
            // slice, so sales of 80 000 give 50 000 x 1% + 30 000 x 2% = 500 + 600 = 1100.
            t.Thresholds = {{BnMoney("0"), BnMoney("1")}, {BnMoney("50000"), BnMoney("2")}};
        } else {
            t.Value = BnMoney(AValue);
        }
        Bonus.SaveBonusType(t, QStringLiteral("anna"));
        return t;
    }

    // Saves a grant for May 2025, whatever month it is to be paid in. No payroll list is set here,
    // so the grant has just a pay year and month and its amount stays computed until PaidOn() puts
    // it on a list.
    TBonusGrant Grant(const TBonusType& AType, qint32 APerson, int APayMonth, const char* ASales = "0")
    {
        TBonusGrant g = TBonusGrant::New(Company, AType.Id, APerson);
        g.ForFrom = BnDay(2025, 5, 1);
        g.ForTo = BnDay(2025, 5, 31);
        g.PayYear = 2025;
        g.PayMonth = APayMonth;
        g.Sales = BnMoney(ASales);
        Bonus.SaveBonusGrant(g, QStringLiteral("anna"));
        return g;
    }

    // Creates a payroll list with a single contract on it, which gives PaidOn() exactly one item
    // to write to.
    TPayroll List(int AYear, int AMonth, qint32 AContract, bool AApproved)
    {
        TPayroll p = Repo.NewPayroll(Company, AYear, AMonth);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        Repo.AddItem(p.Id, AContract, QStringLiteral("anna"));
        // Approval comes last because the item has to be on the list first: an approved list is
        // closed to changes such as the group grant refused further down.
        if (AApproved)
            Repo.ApprovePayroll(p.Id, QStringLiteral("anna"));
        // Read back from the store, so that the caller gets the list as it stands after the item
        // and the approval and not the copy saved before them.
        Repo.FindPayroll(p.Id, p);
        return p;
    }

    // The grant paid on the list's item with the amount, as the payroll calculation stores it.
    void PaidOn(const TPayroll& AList, qint32 AGrantId, const char* AAmount)
    {
        // Written straight into the table, past the calculation, so that the stored amount can
        // differ from what the type would compute. The SELECT adds a row for each item of the
        // list, and id_zrodla ties the component to its grant. AAmount goes into the SQL unquoted,
        // so it has to be a plain number with a decimal point.
        Exec(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, kolejnosc, id_zrodla) SELECT p.id, %1, "
                            "'Premia', %2, 90, %3 FROM lista_plac_pozycja p WHERE p.id_lista_plac = %4")
                 .arg(PayComponentKindToDb(TPayComponentKind::pckBonusGrant))
                 .arg(QString::fromLatin1(AAmount))
                 .arg(AGrantId)
                 .arg(AList.Id));
    }

    // Builds the window with its outside contacts replaced: questions are recorded and answered by
    // Agree, printouts are collected in Shown, and the editors are stubs. The callbacks hold this
    // fixture's pointer, so the window must not outlive the fixture.
    std::unique_ptr<TfrmBonuses> Window(TUserPermissions ARights = BnAll, TDateTime AToday = BnToday)
    {
        auto w = std::make_unique<TfrmBonuses>(nullptr, &Repo, CompanyRecord, BnAccess(ARights), AToday);
        // Agree is read when the question is asked, not when the window is built, so a test may
        // change the answer between two calls on the same window.
        w->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Agree;
        };
        w->ShowDocument() = [this](const TPrintDocument& ADocument) { Shown << ADocument; };
        // By default an editor notes that it was opened and returns false, as a cancelled dialog
        // does. A test that expects no dialog checks that Opened is empty; one that needs a result
        // replaces the callback.
        w->TypeEditor() = [this](TBonusType&) { return Fail("type editor"); };
        w->GrantEditor() = [this](TBonusGrant&, bool) { return Fail("grant editor"); };
        w->SalesEditor() = [this](TBonusSales&) { return Fail("sales editor"); };
        return w;
    }

    bool Fail(const char* AWhat)
    {
        Opened << QString::fromLatin1(AWhat);
        return false;
    }

    using TPayrollStoreTest::Company;
    using TPayrollStoreTest::Repo;
    // Works on the same store as the window, so the tests can prepare data and check what was
    // saved without going through the window. A window that is already open does not see such data
    // until it reloads.
    TPayrollBonusRepository Bonus{&Repo};
    TCompany CompanyRecord;
    qint32 Nowak = 0, Lis = 0, NowakContract = 0, LisContract = 0;
    QStringList Questions;
    QStringList Opened;
    QList<TPrintDocument> Shown;
    bool Agree = true;
};

// Adds nothing to the store; it gives the window tests a suite name of their own, apart from the
// import tests that extend the same base.
class BonusesFormTest : public TBonusWindowStore {};

// Copies a printed row into a list so that a whole row can be compared at once. The length comes
// from the row itself, so a missing or extra cell fails the comparison too.
QStringList BnPrintRow(const TPrintRows& ARows, int ARow)
{
    QStringList cells;
    for (int i = 0; i < ARows.CellCount(ARow); ++i)
        cells << ARows.Cell(ARow, i);
    return cells;
}

QStringList BnComboItems(const QComboBox* ACombo)
{
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

} // namespace

// Three grants cover the three sources of an amount: 900 taken from a list, 500 as 10% of the 5000
// salary, and 1100 from the sales tiers. Together they make the 2 500,00 expected in the summary
// line and in the printout.
TEST_F(BonusesFormTest, AGrantShowsTheListsAmountOrTheComputedOneAndTheYearAddsThemUp)
{
    const TBonusType fixed = Type(QStringLiteral("Stała"), TBonusMethod::bmAmount, "1000");
    const TBonusType percent = Type(QStringLiteral("Motywacyjna"), TBonusMethod::bmPercent, "10");
    const TBonusType sales = Type(QStringLiteral("Od obrotu"), TBonusMethod::bmSales, "0");
    // Paid in July on no list, then put on March's approved list with 900 where the type computes 1 000.
    const TBonusGrant paid = Grant(fixed, Lis, 7);
    PaidOn(List(2025, 3, LisContract, true), paid.Id, "900");
    const TBonusGrant computed = Grant(percent, Nowak, 7);
    const TBonusGrant tiered = Grant(sales, Nowak, 7, "80000");

    auto w = Window();
    ASSERT_EQ(w->Grants().size(), 3);
    // Proves that the 900 below can come from nowhere but the list, because the type itself still
    // computes 1000 for this grant. The grid row serves as an index into Grants(), so the two have
    // to keep the same order.
    ASSERT_EQ(Bonus.GrantComputation(w->Grants()[GridRowOfId(WindowPart<TGridTableView>(w, "Rodzaj premii"), paid.Id)]).Amount,
              BnMoney("1000"));
    // Expected cells for each grant: column 7 holds the sales, 8 the threshold text and 9 the
    // amount. A null Sales stands for an empty cell.
    const struct {
        qint32 Id;
        const char* Amount;
        const char* Sales;
        bool HasThreshold;
    } rows[] = {{paid.Id, "900", nullptr, false}, {computed.Id, "500", nullptr, false}, {tiered.Id, "1100", "80000", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Id);
        const int row = GridRowOfId(WindowPart<TGridTableView>(w, "Rodzaj premii"), r.Id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Rodzaj premii"), row, 9).value<Currency>(), BnMoney(r.Amount));
        // The sales cell of a fixed or percentage grant must be null, not zero; a zero would read
        // as a sales bonus without any sales.
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Rodzaj premii"), row, 7).isNull(), r.Sales == nullptr);
        if (r.Sales) {
            EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(w, "Rodzaj premii"), row, 7).value<Currency>(), BnMoney(r.Sales));
        }
        EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Rodzaj premii"), row, 8).isEmpty(), !r.HasThreshold);
    }
    EXPECT_EQ(
        GridText(WindowPart<TGridTableView>(w, "Rodzaj premii"), GridRowOfId(WindowPart<TGridTableView>(w, "Rodzaj premii"), tiered.Id), 8),
        QStringLiteral("schodkowo 1-2%"));
    EXPECT_EQ(WindowPart<QLabel>(w, "lblGrantSummary")->text(),
              QStringLiteral("Premie na listach płac 2025 r.: 3, razem 2 500,00 zł (na listach - kwota z listy, pozostałe - wyliczona)."));

    const TPrintDocument report = w->Report();
    EXPECT_EQ(report.Title, QStringLiteral("Zestawienie premii"));
    EXPECT_EQ(report.Subtitle, CompanyRecord.ShortName + QStringLiteral(" - listy płac 2025 r."));
    EXPECT_TRUE(report.Landscape);
    ASSERT_EQ(report.Sections.size(), 1);
    const TPrintSection& s = report.Sections.first();
    ASSERT_EQ(s.Rows.size(), 3);
    ASSERT_EQ(s.Totals.size(), 1);
    // The totals row has the same eight cells as the data rows, with the sum in cell 6 under the
    // amounts. The sales column is left without a total.
    EXPECT_EQ(BnPrintRow(s.Totals, 0), (QStringList{QStringLiteral("Razem"), {}, {}, {}, {}, {}, QStringLiteral("2 500,00"), {}}));
    // The order of the printed rows is not part of this test, so each row is recognised by the
    // type name in cell 1 and then checked against the figures for that type.
    for (int i = 0; i < 3; ++i) {
        const QStringList cells = BnPrintRow(s.Rows, i);
        if (cells[1] == QStringLiteral("Od obrotu")) {
            EXPECT_EQ(cells[4], QStringLiteral("80 000,00"));
            EXPECT_EQ(cells[5], QStringLiteral("schodkowo 1-2%"));
            EXPECT_EQ(cells[6], QStringLiteral("1 100,00"));
        } else {
            EXPECT_EQ(cells[4], QString()) << "only a sales bonus shows its sales";
            EXPECT_EQ(cells[6], cells[1] == QStringLiteral("Stała") ? QStringLiteral("900,00") : QStringLiteral("500,00"));
        }
    }

    // Another year: its own subtitle, no grants, one "brak premii" row and no totals.
    SelectComboYear(WindowPart<TFilterComboBox>(w, "Lista płac w roku:"), 2024);
    EXPECT_EQ(WindowPart<QLabel>(w, "lblGrantSummary")->text(), QStringLiteral("Brak premii na listach płac 2024 r."));
    const TPrintDocument empty = w->Report();
    EXPECT_EQ(empty.Subtitle, CompanyRecord.ShortName + QStringLiteral(" - listy płac 2024 r."));
    ASSERT_EQ(empty.Sections.first().Rows.size(), 1);
    // The placeholder still fills all eight columns, the other seven with empty text, so the table
    // keeps its shape when there is nothing to print.
    EXPECT_EQ(BnPrintRow(empty.Sections.first().Rows, 0), (QStringList{QStringLiteral("brak premii"), {}, {}, {}, {}, {}, {}, {}}));
    EXPECT_TRUE(empty.Sections.first().Totals.isEmpty());
}

// Goes through one window in sequence: years, refusal without active types, starter types, then a
// grant paid in another year. Each part relies on the state left by the one before, so the steps
// cannot be reordered freely.
TEST_F(BonusesFormTest, YearsTypesAndStarterTypes)
{
    auto w = Window(BnAll, BnDay(2026, 1, 10));
    // The years run from the one after today down to 2020. With today in January 2026 that makes
    // eight entries, 2027 to 2020, and the current year is the one selected.
    EXPECT_EQ(BnComboItems(WindowPart<TFilterComboBox>(w, "Lista płac w roku:")),
              (QStringList{"2027", "2026", "2025", "2024", "2023", "2022", "2021", "2020"}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(w, "Lista płac w roku:")->currentText(), QStringLiteral("2026"));
    SelectComboYear(WindowPart<TFilterComboBox>(w, "Lista płac w roku:"), 2019);
    // 2019 lies below the usual range, so choosing it adds it at the end of the list instead of
    // falling back to a year already there.
    EXPECT_EQ(BnComboItems(WindowPart<TFilterComboBox>(w, "Lista płac w roku:")).last(), QStringLiteral("2019"));
    EXPECT_EQ(w->Year(), 2019);
    // For 2018 the highest year would be 2019, already below the lowest one of 2020, so the range
    // is empty.
    EXPECT_TRUE(YearItems(BnDay(2018, 6, 1)).isEmpty());

    // Only inactive types: no dialog opens.
    Type(QStringLiteral("Dawna"), TBonusMethod::bmAmount, "100", TBonusPeriod::bnpMonthly, false);
    // The type was saved directly in the store after the window had loaded, so the window has to
    // read its data again before it can know of it.
    w->LoadAll();
    // The single and the group grant share the same condition. The stub editors would have noted
    // themselves in Opened, so the empty list afterwards shows that the refusal comes before any
    // dialog.
    for (bool group : {false, true}) {
        EXPECT_FALSE(w->AddGrant(group));
        EXPECT_EQ(w->StatusText(), QStringLiteral("Najpierw dodaj rodzaj premii (zakładka „Rodzaje premii”)."));
        EXPECT_TRUE(w->StatusIsError());
    }
    EXPECT_TRUE(Opened.isEmpty());

    EXPECT_EQ(w->AddStarterTypes(), 3);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano rodzaje premii startowe: 3. Kwoty i nieobecności można zmienić (Edytuj)."));
    // Three starter types and the inactive "Dawna" make four rows; the type list shows inactive
    // types as well.
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(w, "Nazwa")), 4);
    // A repeated run adds no duplicates: 0 means that nothing was left to add, which is a success
    // and differs from the -1 returned on refusal.
    EXPECT_EQ(w->AddStarterTypes(), 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Wszystkie rodzaje premii startowe już są."));

    // The type list's texts.
    const int row = GridRowOfId(WindowPart<TGridTableView>(w, "Nazwa"), Bonus.GetBonusTypes(Company, false).first().Id);
    // Checks that the first type from the store is the one this test made before the columns are
    // read. Otherwise the texts below could be compared with a starter type and fail for a
    // misleading reason.
    ASSERT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), row, 1), QStringLiteral("Dawna"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), row, 7), QStringLiteral("nie")) << "the inactive type";
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), row, 4), QStringLiteral("100,00 zł"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(w, "Nazwa"), row, 6), QStringLiteral("ZUS / PIT"));

    // A new grant paid in another year turns the year there and focuses it.
    w->GrantEditor() = [this](TBonusGrant& AGrant, bool AGroup) {
        EXPECT_FALSE(AGroup);
        const TBonusTypes active = Bonus.GetBonusTypes(Company, true);
        AGrant.TypeId = active.first().Id;
        AGrant.PersonId = Nowak;
        AGrant.ForFrom = BnDay(2025, 3, 1);
        AGrant.ForTo = BnDay(2025, 3, 31);
        AGrant.PayYear = 2025;
        AGrant.PayMonth = 4;
        // The editor itself saves the grant, and returning true tells the window that it is in the
        // store. The window then reloads, so a stub that returned true without saving would leave
        // nothing to focus.
        Bonus.SaveBonusGrant(AGrant, QStringLiteral("płace"));
        return true;
    };
    ASSERT_TRUE(w->AddGrant(false));
    // The window was on 2019. The grant is paid in April 2025, so the year has to change for the
    // new row to be visible and selectable.
    EXPECT_EQ(w->Year(), 2025);
    ASSERT_EQ(w->SelectedGrantIndex(), 0);
    EXPECT_EQ(w->StatusText(), Format(QStringLiteral("Zapisano premię: Nowak Anna - %s."), w->Grants().first().TypeName));
}

TEST_F(BonusesFormTest, DeletesAskAndRefusalsReachTheStatusLine)
{
    const TBonusType type = Type(QStringLiteral("Kwartalna"), TBonusMethod::bmAmount, "300", TBonusPeriod::bnpQuarterly);
    const TBonusGrant g = Grant(type, Nowak, 7);
    auto w = Window();
    WindowPart<TGridTableView>(w, "Nazwa")->SetFocusedRow(GridRowOfId(WindowPart<TGridTableView>(w, "Nazwa"), type.Id));
    // Agree is true here, so the question was answered with yes and the refusal comes from the
    // grant that still uses the type. The type must remain in the grid.
    EXPECT_FALSE(w->DeleteType());
    EXPECT_EQ(Questions.last(), QStringLiteral("Usunąć rodzaj premii: Kwartalna?"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Rodzaj premii „Kwartalna” ma przyznane premie - usuń je albo oznacz rodzaj jako nieaktywny."));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(w, "Nazwa")), 1);

    Agree = false;
    // Clears the refusal left by the previous step; without it the check for an empty status after
    // answering "No" could not pass.
    w->SetStatus(QString());
    WindowPart<TGridTableView>(w, "Rodzaj premii")->SetFocusedRow(GridRowOfId(WindowPart<TGridTableView>(w, "Rodzaj premii"), g.Id));
    EXPECT_FALSE(w->DeleteGrant());
    EXPECT_EQ(Questions.last(), QStringLiteral("Usunąć premię: Nowak Anna - Kwartalna?"));
    EXPECT_EQ(w->StatusText(), QString()) << "No leaves everything";
    Agree = true;
    ASSERT_TRUE(w->DeleteGrant());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto premię."));
    EXPECT_TRUE(w->Grants().isEmpty());

    // The window's rights say yes, the signed-in user's say no: the store refuses and the line says why.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    // -1 tells a refused or failed run from 0, which means that the starter types were already
    // there. The count of types below confirms that nothing was saved on the way.
    EXPECT_EQ(w->AddStarterTypes(), -1);
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_EQ(Bonus.GetBonusTypes(Company, false).size(), 1);
}

TEST_F(BonusesFormTest, WithoutTheEditRightTheWindowOnlyShows)
{
    const TBonusType type = Type(QStringLiteral("Stała"), TBonusMethod::bmAmount, "300");
    // One existing grant is needed so that there is a row to focus and open read-only; with an
    // empty list the edit button would have nothing to act on.
    Grant(type, Nowak, 7);
    auto w = Window(BnView);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(w->StatusIsError());
    for (QPushButton* b : {WindowPart<QPushButton>(w, "Przyznaj"), WindowPart<QPushButton>(w, "Przyznaj grupowo"), WindowPart<QPushButton>(w, "btnDeleteGrant"),
                           WindowPart<QPushButton>(w, "btnAddSales"), WindowPart<QPushButton>(w, "Importuj CSV..."), WindowPart<QPushButton>(w, "btnAddType"), WindowPart<QPushButton>(w, "btnDeleteType"),
                           WindowPart<QPushButton>(w, "Dodaj rodzaje startowe")})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    WindowPart<TGridTableView>(w, "Rodzaj premii")->SetFocusedRow(0);
    // Editing stays available without the edit right because the grant dialog can be opened just
    // for viewing. The adding, deleting and importing buttons have no such use and are off.
    EXPECT_TRUE(WindowPart<QPushButton>(w, "btnEditGrant")->isEnabled());
    // The methods are called directly, past the disabled buttons, to show that each checks the
    // right by itself. A shortcut or another caller therefore gets the same refusal, and no editor
    // opens.
    EXPECT_FALSE(w->AddGrant(false));
    EXPECT_FALSE(w->AddType());
    EXPECT_FALSE(w->AddSales());
    EXPECT_EQ(w->AddStarterTypes(), -1);
    EXPECT_FALSE(w->ImportSalesText(QStringLiteral("Nowak Anna;2025-01;100")));
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_FALSE(w->EditGrant()) << "opens read-only, saves nothing";
    EXPECT_EQ(Opened, QStringList{QStringLiteral("grant editor")});

    // With edit but without delete the three "Usuń" stay off.
    auto editor = Window({upView, upAdd, upEdit});
    WindowPart<TGridTableView>(editor, "Rodzaj premii")->SetFocusedRow(0);
    EXPECT_TRUE(WindowPart<QPushButton>(editor, "Przyznaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(editor, "btnDeleteGrant")->isEnabled());
    // Agree is true, so only the missing delete right can stop this call.
    EXPECT_FALSE(editor->DeleteGrant());
}

// ---- the sales import ---------------------------------------------------------------------------------------

class BonusSalesImportTest : public TBonusWindowStore {
protected:
    // Adds a person whose name is nearly all Polish letters. A file decoded with the wrong
    // encoding would give a different name, and the import would then find no such employee.
    BonusSalesImportTest()
    {
        Zolc = AddPerson(QStringLiteral("Żółć"), QStringLiteral("Łucja"));
        Contract(Zolc, "4500");
    }

    // Writes the bytes exactly as given, so a test decides on the encoding. The file is closed
    // when f goes out of scope, before the path is used. EXPECT is used because the ASSERT macros
    // return without a value and cannot stand in a function that returns one.
    QString File(const char* AName, const QByteArray& ABytes)
    {
        const QString path = Dir.filePath(QString::fromLatin1(AName));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return path;
    }

    // Stands in for the file dialog and runs the import the way the button does. The path is
    // captured by value since the callback stays in the window after this call; an empty path
    // means that the dialog was cancelled.
    bool Import(TfrmBonuses& AWindow, const QString& APath)
    {
        AWindow.ImportFile() = [APath] { return APath; };
        return AWindow.ImportSales();
    }

    QTemporaryDir Dir;
    qint32 Zolc = 0;
};

TEST_F(BonusSalesImportTest, TheThreeEncodingsGiveTheSamePolishNames)
{
    // Every file gets its own month, because a row already in the register is rejected and the
    // second file would otherwise fail as a repeat of the first. The placeholder is replaced in a
    // copy, as QByteArray::replace() changes the array in place.
    const QByteArray utf8 = QStringLiteral("Żółć Łucja;2025-%1;1000\n").toUtf8();
    const struct {
        const char* Name;
        // The first file is the name in Windows-1250. Its opening byte 0xAF cannot start a UTF-8
        // sequence, so the text is not valid UTF-8 and can be told apart from the second file. The
        // third starts with the UTF-8 byte order mark, which must not become part of the name.
        QByteArray Bytes;
    } files[] = {{"cp1250.csv", QByteArray("\xAF\xF3\xB3\xE6 \xA3ucja;2025-01;1000\n")},
                 {"utf8.csv", QByteArray(utf8).replace("%1", "02")},
                 {"bom.csv", QByteArray("\xEF\xBB\xBF") + QByteArray(utf8).replace("%1", "03")}};
    auto w = Window();
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        ASSERT_TRUE(Import(*w, File(f.Name, f.Bytes))) << w->StatusText().toStdString();
        EXPECT_EQ(w->StatusText(), QStringLiteral("Zaimportowano wpisy sprzedaży: 1, razem 1 000,00 zł."));
    }
    ASSERT_EQ(w->Sales().size(), 3);
    for (const TBonusSales& s : w->Sales()) {
        EXPECT_EQ(s.PersonName, QStringLiteral("Żółć Łucja"));
        EXPECT_EQ(s.Source, TBonusSalesSource::bssImport);
    }
    // Three files with 1 000,00 each. The summary counts the entries in the register, while the
    // status line above counts those of a single import.
    EXPECT_EQ(WindowPart<QLabel>(w, "lblSalesSummary")->text(), QStringLiteral("Wpisy sprzedaży: 3, razem 3 000,00 zł."));

    // Cancelling the file dialog does nothing and says nothing.
    w->SetStatus(QString());
    EXPECT_FALSE(Import(*w, QString()));
    EXPECT_EQ(w->StatusText(), QString());
}

// An import is all or nothing: every row is checked before any is saved, so the user can correct
// the file and load it again without sorting out which rows went in.
TEST_F(BonusSalesImportTest, OneBadRowImportsNothingAndTheSecondRunRejectsEveryRow)
{
    auto w = Window();
    const QString good = QStringLiteral("Nowak Anna;2025-01;100\nLis Jan;2025-01;200,50\n");
    EXPECT_FALSE(w->ImportSalesText(good + QStringLiteral("Lis Jan;styczeń;5\n")));
    // Rows are counted from 1 and there is no heading line in this text, so the bad one after two
    // good ones is row 3.
    const QString message = QStringLiteral("Wiersz 3: nieprawidłowy okres „styczeń” (miesiąc RRRR-MM albo daty od i do).");
    EXPECT_EQ(w->StatusText(), QStringLiteral("Nie zaimportowano sprzedaży - błędy: 1 (lista w raporcie). ") + message);
    EXPECT_TRUE(w->StatusIsError());
    // The two correct rows were not saved either, which is what lets the same text be imported
    // successfully a moment later.
    EXPECT_TRUE(Bonus.GetSales(Company, 0, 0, 0).isEmpty());
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_EQ(Shown.first().Title, QStringLiteral("Import sprzedaży - błędy"));
    EXPECT_EQ(Shown.first().Subtitle, CompanyRecord.ShortName);
    EXPECT_FALSE(Shown.first().Landscape);
    ASSERT_EQ(Shown.first().Sections.size(), 1);
    EXPECT_EQ(Shown.first().Sections.first().Title, QStringLiteral("Wiersze z błędami"));
    EXPECT_EQ(BnPrintRow(Shown.first().Sections.first().Rows, 0), QStringList{message});

    ASSERT_TRUE(w->ImportSalesText(good));
    // 100 + 200,50 = 300,50; the decimal comma in the file is accepted.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaimportowano wpisy sprzedaży: 2, razem 300,50 zł."));
    EXPECT_FALSE(w->ImportSalesText(good));
    // The second document belongs to the repeated import. The successful one between them showed
    // nothing, so a report appears only when there are errors to list.
    ASSERT_EQ(Shown.size(), 2);
    EXPECT_EQ(Shown.last().Sections.first().Rows.size(), 2) << "both rows already in the register";
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Nie zaimportowano sprzedaży - błędy: 2 (lista w raporcie).")));
    EXPECT_EQ(Bonus.GetSales(Company, 0, 0, 0).size(), 2);
}

TEST_F(BonusSalesImportTest, AFileThatIsNoRegularFileOrTooLargeIsNotRead)
{
    const QString fifo = Dir.filePath(QStringLiteral("potok.csv"));
    // A named pipe has a name like any file, but opening it for reading waits until someone writes
    // to it. The window has to check the kind of file first; otherwise this test would hang
    // instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = File("duzy.csv", QByteArray());
    // One byte over the limit, the smallest size that must be refused. Resizing an empty file sets
    // its length without building the content in memory.
    ASSERT_TRUE(QFile::resize(large, BonusSalesFileMaxBytes + 1));
    auto w = Window();
    for (const QString& path : {fifo, large, Dir.filePath(QStringLiteral("brak.csv"))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(Import(*w, path));
        EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Nie odczytano pliku: "))) << w->StatusText().toStdString();
        // The fixed beginning "Nie odczytano pliku: " is 21 characters long, so anything longer
        // means that a reason follows it.
        EXPECT_GT(w->StatusText().size(), 21);
        EXPECT_TRUE(w->StatusIsError());
    }
    // A file that could not be read is reported on the status line alone; the error printout is
    // for rows that were read and rejected.
    EXPECT_TRUE(Shown.isEmpty());
    EXPECT_TRUE(Bonus.GetSales(Company, 0, 0, 0).isEmpty());
}

// ---- the dialogs ----------------------------------------------------------------------------------------------

TEST_F(BonusesFormTest, TheTypeDialogKeepsThresholdsSortedAndSavesWhatTheMethodUses)
{
    TfrmBonusType d(nullptr, &Bonus, TBonusType::New(Company), QStringLiteral("płace"), true);
    EXPECT_EQ(d.TitleText(), QStringLiteral("Nowy rodzaj premii"));
    EXPECT_EQ(d.AbsenceKinds(), DefaultBonusAbsenceKinds());
    // The grid has one row per absence kind, in the order of the enum, so int(kind) can be used as
    // the row number below. Checking the first and last of the 20 rows guards that assumption.
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(&d, "Kod")), 20);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&d, "Kod"), 0, 0).toInt(), AbsenceKindToDb(TAbsenceKind::akSickness));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&d, "Kod"), 19, 0).toInt(), AbsenceKindToDb(TAbsenceKind::akHealthLeave));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Kod"), 0, 2), QStringLiteral("Choroba i zasiłki"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Kod"), int(TAbsenceKind::akLeave), 2), QStringLiteral("Urlop wypoczynkowy"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Kod"), int(TAbsenceKind::akUnpaidLeave), 2),
              QStringLiteral("Nieobecności bez wynagrodzenia"));

    WindowPart<QLineEdit>(&d, "Nazwa (składnik listy płac):")->setText(QStringLiteral("  Od obrotu "));
    // The method is chosen by its enum value as the combo index, so the items have to stay in the
    // order of TBonusMethod. The choice also decides which fields are open: thresholds for sales,
    // the single value for the other methods.
    WindowPart<TFilterComboBox>(&d, "Wysokość:")->setCurrentIndex(int(TBonusMethod::bmSales));
    EXPECT_TRUE(WindowPart<TNumberEdit>(&d, "Od kwoty sprzedaży")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(&d, "Kwota albo %:")->isEnabled());
    // Goes through the same fields and method as the user's button. The dialog has no separate
    // "change": a threshold with the same starting amount is replaced, a new one is inserted.
    const auto add = [&](double AFrom, double AValue) {
        WindowPart<TNumberEdit>(&d, "Od kwoty sprzedaży")->SetValue(AFrom);
        WindowPart<TNumberEdit>(&d, "Wartość (% albo zł)")->SetValue(AValue);
        d.AddOrChangeThreshold();
    };
    // A negative start is refused before the list is touched, so no half-accepted threshold
    // remains.
    add(-1, 2);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Próg i wartość nie mogą być ujemne."));
    EXPECT_TRUE(d.Thresholds().isEmpty());
    // The higher threshold is added first on purpose; after 0 is added it must move to second
    // place, which shows that the list sorts itself.
    add(50000, 2);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Próg od 50 000,00 zł zapisany w oknie - zapisz rodzaj premii."));
    add(0, 1);
    // 50000.004 rounds to 50 000,00, so it meets the existing threshold and its value goes from 2
    // to 3. Compared as a double it would have become a third threshold, indistinguishable from
    // the second on screen.
    add(50000.004, 3); // the same grosz: replaces
    ASSERT_EQ(d.Thresholds().size(), 2);
    EXPECT_EQ(d.Thresholds()[0].SalesFrom, BnMoney("0"));
    EXPECT_EQ(d.Thresholds()[1].Value, BnMoney("3"));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Nr"), 1, 3), QStringLiteral("od 50 000,00 zł - 3% sprzedaży"));
    // The stored 3 does not change, only its meaning: 3% of sales becomes a bonus of 3,00 zł. The
    // descriptions have to be rebuilt at once, though no threshold was edited.
    WindowPart<TFilterComboBox>(&d, "Wartość progu:")->setCurrentIndex(int(TBonusSalesValue::bsvAmount));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Nr"), 1, 3), QStringLiteral("od 50 000,00 zł - premia 3,00 zł"));

    // Absences: the default set adds and removes nothing; forfeit from 0 days saves 1.
    d.ClearAbsences();
    d.SetAbsence(TAbsenceKind::akUnexcused, true);
    d.MarkDefaultAbsences();
    // The expected set is the union of the defaults and the kind ticked by hand, so marking the
    // defaults must not clear what the user has already chosen.
    TBonusAbsenceKinds expected = DefaultBonusAbsenceKinds();
    expected.Include(TAbsenceKind::akUnexcused);
    EXPECT_EQ(d.AbsenceKinds(), expected);
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(&d, "Kod"), int(TAbsenceKind::akUnexcused), 1).toBool());
    EXPECT_FALSE(WindowPart<TNumberEdit>(&d, "Utrata od dni nieobecności")->isEnabled());
    WindowPart<TFilterComboBox>(&d, "Sposób:")->setCurrentIndex(int(TBonusAbsenceMode::bamForfeit));
    EXPECT_TRUE(WindowPart<TNumberEdit>(&d, "Utrata od dni nieobecności")->isEnabled());
    WindowPart<TNumberEdit>(&d, "Utrata od dni nieobecności")->SetValue(0);
    // Entered into a field that is off for a sales type, to show that saving leaves out what the
    // chosen method does not use.
    WindowPart<TNumberEdit>(&d, "Kwota albo %:")->SetValue(250);

    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    TBonusType stored;
    ASSERT_TRUE(Bonus.FindBonusType(d.Record().Id, stored));
    EXPECT_EQ(stored.Name, QStringLiteral("Od obrotu"));
    EXPECT_EQ(stored.Value, Currency()) << "a sales type keeps no value";
    EXPECT_EQ(stored.Thresholds.size(), 2);
    // The entered 0 was raised to 1: a bonus is lost from the first day of absence at the
    // earliest, as a limit of 0 would also be reached by someone with no absence at all.
    EXPECT_EQ(stored.ForfeitDays, 1);
    EXPECT_EQ(stored.AbsenceKinds, expected);

    // Turned into an amount type: the value is saved, the thresholds are not.
    TfrmBonusType again(nullptr, &Bonus, stored, QStringLiteral("płace"), true);
    EXPECT_EQ(again.TitleText(), QStringLiteral("Rodzaj premii"));
    // The thresholds are loaded and stay in the dialog; it is the save with another method that
    // drops them.
    EXPECT_EQ(again.Thresholds().size(), 2);
    WindowPart<TFilterComboBox>(&again, "Wysokość:")->setCurrentIndex(int(TBonusMethod::bmAmount));
    WindowPart<TNumberEdit>(&again, "Kwota albo %:")->SetValue(250.12);
    ASSERT_TRUE(again.Save()) << again.StatusText().toStdString();
    // Reads the type back over the old copy, so the checks below see the stored values and not
    // those the dialog was opened with.
    ASSERT_TRUE(Bonus.FindBonusType(stored.Id, stored));
    EXPECT_TRUE(stored.Thresholds.isEmpty());
    EXPECT_EQ(stored.Value, BnMoney("250.12"));
}

TEST_F(BonusesFormTest, AReadOnlyTypeDialogOnlyCloses)
{
    // Despite its name this is a sales type, so it comes with two thresholds. The attempts below
    // to add and remove one would change that count if they worked.
    const TBonusType type = Type(QStringLiteral("Stała"), TBonusMethod::bmSales, "0");
    TfrmBonusType d(nullptr, &Bonus, type, QStringLiteral("płace"), false);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Tylko podgląd."));
    QStringList footer = WindowButtonTexts(&d);
    // WindowButtonTexts() returns the tool buttons inside the dialog too. They are taken out by
    // text, which leaves the footer with "Zamknij" and no save button.
    for (const char* tool : {"Dodaj / zmień", "Usuń", "Zaznacz / odznacz", "Choroba i zasiłki", "Odznacz wszystkie"})
        footer.removeAll(QString::fromUtf8(tool));
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    EXPECT_FALSE(WindowPart<QLineEdit>(&d, "Nazwa (składnik listy płac):")->isEnabled());
    EXPECT_FALSE(WindowPart<TNumberEdit>(&d, "Od kwoty sprzedaży")->isEnabled());
    // The editing methods are called directly although their fields are disabled. Each must leave
    // the record as it was, without even replacing the "Tylko podgląd." status.
    d.ClearAbsences();
    WindowPart<TNumberEdit>(&d, "Od kwoty sprzedaży")->SetValue(1);
    WindowPart<TNumberEdit>(&d, "Wartość (% albo zł)")->SetValue(1);
    d.AddOrChangeThreshold();
    // Removing acts on the focused row, so one is focused first; otherwise the count could stay at
    // 2 merely because there was nothing to remove.
    WindowPart<TGridTableView>(&d, "Nr")->SetFocusedRow(0);
    d.RemoveFocusedThreshold();
    EXPECT_EQ(d.AbsenceKinds(), type.AbsenceKinds);
    EXPECT_EQ(d.Thresholds().size(), 2);
    EXPECT_EQ(d.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(d.Save());
}

TEST_F(BonusesFormTest, TheGrantDialogFollowsThePeriodOfTheType)
{
    const TBonusType quarterly = Type(QStringLiteral("Kwartalna"), TBonusMethod::bmAmount, "300", TBonusPeriod::bnpQuarterly);
    const TBonusType annual = Type(QStringLiteral("Roczna"), TBonusMethod::bmAmount, "300", TBonusPeriod::bnpAnnual);
    const TBonusType monthly = Type(QStringLiteral("Miesięczna"), TBonusMethod::bmPercent, "10");
    // Inactive, so the dialogs must offer three types out of the four in the store.
    Type(QStringLiteral("Dawna"), TBonusMethod::bmAmount, "100", TBonusPeriod::bnpMonthly, false);
    const struct {
        TBonusType Type;
        const char* Item;
        TDateTime From, To;
    } cases[] = {{quarterly, "II kwartał", BnDay(2025, 4, 1), BnDay(2025, 6, 30)},
                 {annual, "cały rok", BnDay(2025, 1, 1), BnDay(2025, 12, 31)},
                 {monthly, "maj", BnDay(2025, 5, 1), BnDay(2025, 5, 31)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        TBonusGrant g = TBonusGrant::New(Company, c.Type.Id, Nowak);
        // A single date in May is enough to pick the period: the second quarter for a quarterly
        // type, the whole of 2025 for an annual one, and May for a monthly one. The dialog then
        // widens it to the full range of that period.
        g.ForTo = BnDay(2025, 5, 20);
        TfrmBonusGrant d(nullptr, &Bonus, CompanyRecord, g, QStringLiteral("płace"), true, false);
        EXPECT_EQ(d.TitleText(), QStringLiteral("Nowa premia"));
        EXPECT_EQ(d.Types().size(), 3) << "the inactive type is not offered";
        EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "cmbIndex")->currentText(), QString::fromUtf8(c.Item));
        EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&d, "od")), c.From);
        EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&d, "do:")), c.To);
    }

    // A monthly grant for May turned quarterly: the fifth item falls back to the first quarter.
    TBonusGrant g = TBonusGrant::New(Company, monthly.Id, Nowak);
    g.ForTo = BnDay(2025, 5, 20);
    TfrmBonusGrant d(nullptr, &Bonus, CompanyRecord, g, QStringLiteral("płace"), true, false);
    // The preview computes the amount from what is in the dialog before anything is saved: 10% of
    // Nowak's 5000 is 500,00 zł.
    EXPECT_EQ(WindowPart<QLabel>(&d, "lblPreview")->text(), monthly.Description() + QStringLiteral(". Kwota premii: 500,00 zł (składnik „") +
                                            BonusComponentName(monthly, d.ReadGrant(), {}) + QStringLiteral("”)."));
    WindowPart<TFilterComboBox>(&d, "Rodzaj premii:")->setCurrentIndex(TBonusTypeArrayHelper::IndexOfId(d.Types(), quarterly.Id));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "cmbIndex")->currentText(), QStringLiteral("I kwartał"));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&d, "do:")), BnDay(2025, 3, 31));
    // Reversed dates: the description alone, and the save is refused.
    SetDateEditValue(WindowPart<TDateEdit>(&d, "od"), BnDay(2025, 4, 1));
    // After the fallback the range ended on 31 March, so a start of 1 April puts it in reverse. No
    // amount can be computed for such a range, and the preview drops that part instead of showing
    // a zero.
    EXPECT_EQ(WindowPart<QLabel>(&d, "lblPreview")->text(), quarterly.Description() + u'.');
    EXPECT_FALSE(d.Save());
    EXPECT_TRUE(d.StatusIsError());
    EXPECT_TRUE(Bonus.GetBonusGrants(Company, 0, 0).isEmpty());
}

TEST_F(BonusesFormTest, TheGrantDialogOffersOnlyDraftListsOfThePayMonthAndGrantsAGroupAtOnce)
{
    const TBonusType type = Type(QStringLiteral("Świąteczna"), TBonusMethod::bmAmount, "300");
    // Three lists, of which one fits: this draft for May. The second is for May but approved, the
    // third is a draft but for June, so each fails on a different condition.
    const TPayroll draft = List(2025, 5, LisContract, false);
    List(2025, 5, NowakContract, true);
    List(2025, 6, LisContract, false);
    TBonusGrant g = TBonusGrant::New(Company, type.Id, 0);
    g.ForTo = BnDay(2025, 4, 30);
    g.PayYear = 2025;
    g.PayMonth = 5;
    TfrmBonusGrant d(nullptr, &Bonus, CompanyRecord, g, QStringLiteral("płace"), true, true);
    EXPECT_EQ(d.TitleText(), QStringLiteral("Premia dla grupy pracowników"));
    // The first item names no particular list; it leaves the grant to the first list of the month
    // that has the employee on it. The draft follows, with its number and payment date.
    EXPECT_EQ(BnComboItems(WindowPart<TFilterComboBox>(&d, "Lista:")),
              (QStringList{QStringLiteral("pierwsza lista płac za miesiąc z pracownikiem"),
                           Format(QStringLiteral("%s (wypłata %s)"), draft.Number, DateToText(draft.PaymentDate))}));
    EXPECT_EQ(d.PersonCombo(), nullptr);
    ASSERT_EQ(d.Persons().size(), 2);

    // Nobody is ticked yet. The group form has no single-person field, so without a tick there is
    // no one to grant to and saving is refused before the store is asked.
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), QStringLiteral("Zaznacz pracowników, którym przyznajesz premię."));
    EXPECT_TRUE(Bonus.GetBonusGrants(Company, 0, 0).isEmpty());

    // Nowak's May list is approved: the store refuses the group and saves nobody.
    d.SetSelected(0, true);
    d.SetSelected(1, true);
    // Lis alone could have been saved, but the group is saved as a whole or not at all. Trying
    // again after a correction therefore cannot give anyone the bonus twice.
    EXPECT_FALSE(d.Save());
    EXPECT_TRUE(d.StatusText().startsWith(QStringLiteral("Lista płac "))) << d.StatusText().toStdString();
    EXPECT_TRUE(Bonus.GetBonusGrants(Company, 0, 0).isEmpty());

    const int nowak = TContractPersonArrayHelper::IndexOf(d.Persons(), Nowak);
    d.SetSelected(nowak, false);
    EXPECT_FALSE(GetGridValue(WindowPart<TGridTableView>(&d, "Premia"), nowak, 1).toBool());
    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    const TBonusGrants saved = Bonus.GetBonusGrants(Company, 0, 0);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().PersonId, Lis);
    // 0 means that no list was chosen, which matches the first item of the combo. The grant is
    // still bound to its pay year and month.
    EXPECT_EQ(saved.first().PayrollId, 0);
    EXPECT_EQ(d.Record().Id, 0) << "the window gets the group's grant without an id";
    EXPECT_EQ(d.Record().PersonId, Lis);
}

TEST_F(BonusesFormTest, TheSalesEntryTakesAWholeMonthAndACorrection)
{
    TBonusSales s = TBonusSales::New(Company, 0);
    TfrmBonusSalesEntry d(nullptr, &Bonus, CompanyRecord, s, QStringLiteral("płace"), true);
    EXPECT_EQ(d.TitleText(), QStringLiteral("Nowy wpis sprzedaży"));
    EXPECT_EQ(d.SubtitleText(), CompanyRecord.ShortName);
    ASSERT_EQ(d.Persons().size(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Pracownik:")->itemText(TContractPersonArrayHelper::IndexOf(d.Persons(), Nowak)),
              QStringLiteral("Nowak Anna (PESEL 85031512342)"));
    SelectComboYear(WindowPart<TFilterComboBox>(&d, "Miesiąc:"), 2025);
    // Months are counted from 0, so 1 is February, and 2025 is not a leap year: the range becomes
    // 1 to 28 February.
    WindowPart<TFilterComboBox>(&d, "cmbMonth")->setCurrentIndex(1);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&d, "Okres od:")), BnDay(2025, 2, 1));
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(&d, "do:")), BnDay(2025, 2, 28));
    // The month merely fills in the dates. Shortening the range by hand afterwards must survive
    // the save and not be widened back to the whole month.
    SetDateEditValue(WindowPart<TDateEdit>(&d, "do:"), BnDay(2025, 2, 14));
    WindowPart<TFilterComboBox>(&d, "Pracownik:")->setCurrentIndex(TContractPersonArrayHelper::IndexOf(d.Persons(), Nowak));
    // A negative amount is valid here as a correction of earlier sales, unlike in the thresholds,
    // where it is refused.
    WindowPart<TNumberEdit>(&d, "Sprzedaż netto (korekta - ujemna):")->SetValue(-120.5);
    ASSERT_TRUE(d.Save()) << d.StatusText().toStdString();
    EXPECT_EQ(d.Record().Amount, BnMoney("-120.5"));
    EXPECT_EQ(d.Record().DateTo, BnDay(2025, 2, 14)) << "the edited range is kept";

    // The window then shows it and reloads the grants.
    auto w = Window(BnAll, BnDay(2025, 2, 10));
    w->SalesEditor() = [&](TBonusSales& A) {
        // The window offers the whole month of its own date, 10 February 2025, as the range of a
        // new entry.
        EXPECT_EQ(A.DateFrom, BnDay(2025, 2, 1));
        EXPECT_EQ(A.DateTo, BnDay(2025, 2, 28));
        // The entry was already saved by the dialog above, so the stub just hands it back, as a
        // real editor would after its own save.
        A = d.Record();
        return true;
    };
    ASSERT_TRUE(w->AddSales());
    // The first dash separates the parts of the text and the second is the minus sign of the
    // amount.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano sprzedaż: Nowak Anna, %1 - -120,50 zł.").arg(d.Record().PeriodText()));
    EXPECT_EQ(w->SelectedSalesIndex(), 0);
}

// Runs the real dialogs with key presses alone, so it also checks the Alt letters, the tab order
// of the pages and that the windows hand their results on.
TEST_F(BonusesFormTest, ATypeIsAddedAndGrantedFromTheKeyboard)
{
    // No fixed date is given, so the year is not known in advance. That is why the last checks
    // compare the window's year with the saved grant's PayYear and not with a number.
    auto w = Window(BnAll, 0);
    w->TypeEditor() = [this](TBonusType& A) { return TfrmBonusType::Execute(&Bonus, A, QStringLiteral("płace"), true); };
    w->GrantEditor() = [this](TBonusGrant& A, bool AGroup) {
        return TfrmBonusGrant::Execute(&Bonus, CompanyRecord, A, QStringLiteral("płace"), true, AGroup);
    };
    w->show();
    QApplication::setActiveWindow(w.get());
    // Key presses reach the active window, so the script must not start until this one is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));

    TKeyScript script;
    // Each step has a name, a condition to wait for and the keys to press once it holds. Waiting
    // on a condition instead of a fixed pause keeps the keys from going to a dialog that has not
    // opened yet.
    script.Then("the types tab", [&] { return QApplication::activeWindow() == w.get(); }, [&] {
        AltFor(w.get(), QStringLiteral("Rodzaje premii"));
        AltFor(w.get(), QStringLiteral("Dodaj"));
    });
    script.Then("the type dialog", [] { return Modal<TfrmBonusType>() != nullptr; }, [] {
        TfrmBonusType* d = Modal<TfrmBonusType>();
        AltFor(d, QStringLiteral("Nazwa (składnik listy płac):"));
        TypeText(QStringLiteral("Premia motywacyjna"));
        AltFor(d, QStringLiteral("Wysokość:"));
        // One step down from the first method, the fixed amount, selects the percentage. The
        // stored bmPercent at the end confirms it.
        PressKey(Qt::Key_Down);
        AltFor(d, QStringLiteral("Kwota albo %:"));
        TypeText(QStringLiteral("10"));
        PressKey(Qt::Key_Return);
    });
    // Waits for the dialog to close and for the type to appear in the window, since the grant that
    // follows needs an active type to be there.
    script.Then("the type saved", [&] { return Modal<TfrmBonusType>() == nullptr && w->Types().size() == 1; }, [&] {
        // No window manager brings the window back after the dialog: the test does.
        QApplication::setActiveWindow(w.get());
        AltFor(w.get(), QStringLiteral("Premie przyznane"));
        AltFor(w.get(), QStringLiteral("Przyznaj"));
    });
    script.Then("the grant dialog", [] { return Modal<TfrmBonusGrant>() != nullptr; }, [] {
        TfrmBonusGrant* d = Modal<TfrmBonusGrant>();
        AltFor(d, QStringLiteral("Pracownik:"));
        PressKey(Qt::Key_Down);
        AltFor(d, QStringLiteral("Zapisz"));
    });
    script.Then("the grant saved", [&] { return Modal<TfrmBonusGrant>() == nullptr && !w->Grants().isEmpty(); }, [] {});
    // Run() returns the name of the step whose condition was not met in time, or an empty text
    // when the whole script went through; the message below shows it with the status line.
    const QString stuck = script.Run(15000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << " / " << w->StatusText().toStdString();
    const TBonusTypes types = Bonus.GetBonusTypes(Company, false);
    ASSERT_EQ(types.size(), 1);
    EXPECT_EQ(types.first().Name, QStringLiteral("Premia motywacyjna"));
    EXPECT_EQ(types.first().Method, TBonusMethod::bmPercent);
    EXPECT_EQ(types.first().Value, BnMoney("10"));
    ASSERT_EQ(w->Grants().size(), 1);
    EXPECT_EQ(w->Grants().first().TypeId, types.first().Id);
    EXPECT_EQ(w->Year(), w->Grants().first().PayYear);
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Zapisano premię: "))) << w->StatusText().toStdString();
}

// Each constructor refuses a missing repository with its own message, so a window without a store
// cannot exist and its methods need not check for one.
TEST(BonusesFormArguments, AMissingStoreIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmBonuses(nullptr, nullptr, TCompany(), TPayrollAccess()); }),
              QStringLiteral("Okno premii wymaga repozytorium kadr i płac."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmBonusType(nullptr, nullptr, TBonusType(), QString(), true); }),
              QStringLiteral("Okno rodzaju premii wymaga repozytorium premii."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmBonusGrant(nullptr, nullptr, TCompany(), TBonusGrant(), QString(), true, false); }),
              QStringLiteral("Okno premii wymaga repozytorium premii."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmBonusSalesEntry(nullptr, nullptr, TCompany(), TBonusSales(), QString(), true); }),
              QStringLiteral("Okno sprzedaży wymaga repozytorium premii."));
}

TEST(BonusesFormTexts, AmountAndAbsenceGroupTexts)
{
    TBonusType t;
    const struct {
        TBonusMethod Method;
        const char* Value;
        int Thresholds;
        const char* Text;
    } cases[] = {{TBonusMethod::bmAmount, "1000", 0, "1 000,00 zł"},
                 {TBonusMethod::bmPercent, "12.5", 0, "12,5% zasadniczego"},
                 {TBonusMethod::bmSales, "0", 2, "od sprzedaży - progi: 2"}};
    for (const auto& c : cases) {
        t.Method = c.Method;
        t.Value = BnMoney(c.Value);
        // Just the number of thresholds appears in the text, so default-made entries are enough
        // and their amounts do not matter.
        t.Thresholds = TBonusThresholds(c.Thresholds);
        EXPECT_EQ(BonusAmountText(t), QString::fromUtf8(c.Text));
    }
    // Leave on demand belongs to the same group as annual leave, so the type dialog lists them
    // under one heading although they are separate kinds.
    EXPECT_EQ(AbsenceGroupText(TAbsenceKind::akLeaveOnDemand), QStringLiteral("Urlop wypoczynkowy"));
    EXPECT_EQ(AbsenceGroupText(TAbsenceKind::akOccasional), QStringLiteral("Inne nieobecności płatne"));
}

namespace {

// AKind chooses the window: 0 the main one, 1 the type dialog, 2 the grant dialog, anything else
// the sales entry. As a template parameter it gives every registration below a function of its own
// that takes no arguments.
template <int AKind>
TAppWindowSample BnWindowSample()
{
    // The windows keep pointers into this store, so it is shared and handed over together with the
    // window; a local object would be gone when this function returns.
    auto context = std::make_shared<TBonusWindowStore>();
    // A sales type with a grant of 80 000 fills the sales and threshold fields too, so the sample
    // windows are not shown half empty.
    const TBonusType type = context->Type(QStringLiteral("Od obrotu"), TBonusMethod::bmSales, "0");
    const TBonusGrant grant = context->Grant(type, context->Nowak, 7, "80000");
    std::unique_ptr<QWidget> w;
    if (AKind == 0)
        w = context->Window();
    else if (AKind == 1)
        w = std::make_unique<TfrmBonusType>(nullptr, &context->Bonus, type, QStringLiteral("anna"), true);
    else if (AKind == 2)
        w = std::make_unique<TfrmBonusGrant>(nullptr, &context->Bonus, context->CompanyRecord, grant, QStringLiteral("anna"), true, false);
    else
        w = std::make_unique<TfrmBonusSalesEntry>(nullptr, &context->Bonus, context->CompanyRecord, TBonusSales::New(context->Company, 0),
                                                  QStringLiteral("anna"), true);
    return AppWindowSample(std::move(w), context);
}

} // namespace

// Registers the four windows in the catalog, each with a store of its own, so what happens in one
// sample does not affect another.
ARDENO_APP_WINDOW(BonusesForm, (BnWindowSample<0>));
ARDENO_APP_WINDOW(BonusTypeForm, (BnWindowSample<1>));
ARDENO_APP_WINDOW(BonusGrantForm, (BnWindowSample<2>));
ARDENO_APP_WINDOW(BonusSalesEntryForm, (BnWindowSample<3>));
