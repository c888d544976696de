// The PPK window over a temporary payroll store: the participants' state, the month's summary, the files for
// the institutions, the rights, and the entry and settings dialogs.

#include "payroll/additions/windows/uPpkForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbMonitor.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the PPK window and its two dialogs over a temporary payroll store and compares what they
// show, save and refuse with the store's own results. A test first stores settings, entries and
// pay lists, recalculates the employee, and only then opens a window, because the window already
// holds the month's data once built; later changes need LoadMonth. Window() replaces the file
// prompt and the clock, so written files land in Saved with a fixed time and can be compared byte
// for byte with what the repository builds. The same store also feeds the window samples
// registered at the end.
Currency Pct(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// The rights go to Payrolls alone and the other fields of the access record keep their defaults.
// This is only what the window believes; the repository checks the signed-in user separately,
// which the rights test relies on.
TPayrollAccess PkAccess(TUserPermissions ARights)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("płace");
    a.Payrolls = ARights;
    return a;
}

const TUserPermissions PkAll{upView, upAdd, upEdit, upDelete};

// Holds the seeded rows and the window factory apart from the googletest fixture, because
// PkWindowSample also creates this store directly with make_shared. It must outlive each window it
// makes: the window keeps a pointer to Repo and a save hook that captures this.
struct TPpkWindowStore : TPayrollRowsTest {
    TPpkWindowStore()
    {
        // CompanyRecord is read back from the store, so the windows and the expected subtitle use
        // the same name and NIP.
        Repo.Companies().FindById(Company, CompanyRecord);
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // One employee with one contract is the base state. Several tests fetch the contract with
        // an unfiltered SELECT id, which is unambiguous only while this is the single row in the
        // contract table.
        AddContract(Anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    }
    // TestBody is pure virtual in googletest, so this empty body is what allows the store to be
    // created outside a test. TEST_F overrides it in the classes it generates.
    void TestBody() override {}

    // Stores a settings version valid from AFrom. Calling it twice with different dates makes a
    // change of institution: 1 January and 15 March put a pay day of 10 March under the first and
    // 20 March under the second. The record is returned after saving, so its Id can serve a later
    // delete.
    TPpkSettings Settings(TDateTime AFrom, const QString& AInstitution)
    {
        TPpkSettings s = NewPpkSettings(Company, AFrom);
        s.Institution = AInstitution;
        Repo.SavePpkSettings(s, QStringLiteral("anna"));
        return s;
    }

    // Stores an entry that takes the defaults of NewPpkMember except for the employee's extra
    // rate, given as text with a decimal point. The returned record has the Id by which RowOf
    // finds its grid row.
    TPpkMember Member(qint32 APerson, TDateTime AFrom, const char* AExtra = "0")
    {
        TPpkMember m = NewPpkMember(Company, APerson, AFrom);
        m.EmployeeExtra = Pct(AExtra);
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        return m;
    }

    // Builds the window for 20 March 2025 with full rights unless told otherwise, which makes
    // March 2025 the month the tests see first.
    std::unique_ptr<TfrmPpk> Window(TUserPermissions ARights = PkAll, TDateTime AToday = EncodeDate(2025, 3, 20))
    {
        auto w = std::make_unique<TfrmPpk>(nullptr, &Repo, CompanyRecord, PkAccess(ARights), AToday);
        // Stands in for the file prompt. The file is recorded before the answer is given, so a
        // cancelled save also counts in Saved: with CancelAt = 2 the first call returns true, the
        // second returns false and Saved holds two files.
        w->SaveFile() = [this](const QString& AName, const QByteArray& ABytes) {
            Saved.append({AName, ABytes});
            return Saved.size() != CancelAt;
        };
        // The content of a file depends on the time of writing. Tests that compare bytes must pass
        // this same moment, 2 April 2025 10:30, to Content().
        w->Clock() = [] { return EncodeDateTime(2025, 4, 2, 10, 30, 0, 0); };
        return w;
    }

    using TPayrollRowsTest::Company;
    using TPayrollRowsTest::Repo;
    TCompany CompanyRecord;
    qint32 Anna = 0;
    // File name and bytes in the order the window saved them. A test that saves twice clears the
    // list in between, because CancelAt is compared with its size.
    QList<QPair<QString, QByteArray>> Saved;
    // The one-based number of the save to cancel. The default -1 never matches, since the list has
    // at least one item when it is compared.
    qsizetype CancelAt = -1;
};

class PpkFormTest : public TPpkWindowStore {};

QString Cell(TGridTableView* AView, int ARow, int AColumn) { return GetGridValue(AView, ARow, AColumn).toString(); }

// The statements run on any connection while it lives.
struct TStatementCount {
    // Registers a monitor whose callback writes to this object, and the destructor removes it, so
    // counting covers exactly the object's lifetime. Only Execute events count; other trace events
    // are passed over.
    TStatementCount()
        : Id(AddSqlMonitor([this](const TDbMonitorEvent& AEvent) {
              if (AEvent.Flag == TDbTraceFlag::Execute)
                  ++Statements;
          }))
    {
    }
    ~TStatementCount() { RemoveSqlMonitor(Id); }
    // Copying is forbidden because the callback holds the address of this object and a copy's
    // destructor would remove the same monitor a second time.
    TStatementCount(const TStatementCount&) = delete;
    TStatementCount& operator=(const TStatementCount&) = delete;
    int Statements = 0;
    int Id = 0;
};

// Finds a row by the record Id kept in column 0, so the tests do not depend on the grid's sort
// order. The result is -1 when no row has the Id.
int RowOf(TGridTableView* AView, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AView); ++i)
        if (GetGridValue(AView, i, 0).toInt() == AId)
            return i;
    return -1;
}

} // namespace

// StateText is static and works from its three arguments, so this needs neither store nor window.
// The rates are set by hand instead of being derived from the entry.
TEST(PpkStateText, ReadsTheRatesTheResignationOrTheStart)
{
    TPpkMember m = NewPpkMember(1, 1, EncodeDate(2025, 3, 1));
    TPpkRates active;
    active.Active = true;
    active.EmployeeBasic = Pct("2");
    active.EmployeeExtra = Pct("1");
    active.EmployerBasic = Pct("1.5");
    TPpkRates reenrolled = active;
    // A zero extra rate drops the "+ 1%" part from the text, so the second case covers both the
    // shortened rates and the note on contributions resumed by law.
    reenrolled.EmployeeExtra = Currency();
    reenrolled.Reenrolled = true;
    TPpkMember resigned = m;
    resigned.ResignDate = EncodeDate(2025, 3, 10);
    // Active rates win and give the rates text. With inactive rates the entry and the day decide:
    // 28 February is before the start of 1 March and reads "od 01.03.2025", a resignation reads as
    // such with the date contributions resume, and a started entry without either reads "bez
    // wpłat".
    const struct {
        TPpkRates Rates;
        TPpkMember Member;
        TDateTime Day;
        const char16_t* Text;
    } cases[] = {
        {active, m, EncodeDate(2025, 3, 20), u"wpłaty: pracownik 2% + 1%, pracodawca 1,5%"},
        {reenrolled, m, EncodeDate(2025, 3, 20), u"wpłaty: pracownik 2%, pracodawca 1,5% (ponowne wpłaty z mocy ustawy)"},
        {TPpkRates(), m, EncodeDate(2025, 2, 28), u"od 01.03.2025"},
        {TPpkRates(), resigned, EncodeDate(2025, 3, 20), u"rezygnacja od 01.03.2025; ponowne wpłaty od 01.04.2027"},
        {TPpkRates(), m, EncodeDate(2025, 3, 20), u"bez wpłat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmPpk::StateText(c.Rates, c.Member, c.Day), QString::fromUtf16(c.Text));
}

TEST_F(PpkFormTest, ThreeEntriesOfOnePersonReadEarlierCurrentAndFuture)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    const TPpkMember older = Member(Anna, EncodeDate(2025, 1, 1));
    const TPpkMember current = Member(Anna, EncodeDate(2025, 3, 1), "1");
    const TPpkMember later = Member(Anna, EncodeDate(2025, 6, 1));
    // Adding 0.75 makes the moment 18:00. Today() has to drop the time, otherwise comparisons with
    // whole dates would depend on the hour.
    auto w = Window(PkAll, EncodeDate(2025, 3, 20) + 0.75);
    EXPECT_EQ(w->Today(), EncodeDate(2025, 3, 20));
    EXPECT_EQ(w->SubtitleText(), CompanyRecord.ShortName + QStringLiteral(" (NIP ") + CompanyRecord.NipText() + u')');
    TGridTableView* v = WindowPart<TGridTableView>(w, "Rezygnacja (deklaracja)");
    ASSERT_EQ(GridRowCount(v), 3);
    // Column 7 is the state. On 20 March the entry of 1 March is in force, so the one of January
    // counts as earlier even though it has no end date of its own, and the one of June shows only
    // its start.
    EXPECT_EQ(Cell(v, RowOf(v, older.Id), 7), QStringLiteral("wpis wcześniejszy"));
    EXPECT_EQ(Cell(v, RowOf(v, current.Id), 7), QStringLiteral("wpłaty: pracownik 2% + 1%, pracodawca 1,5%"));
    EXPECT_EQ(Cell(v, RowOf(v, later.Id), 7), QStringLiteral("od 01.06.2025"));
}

TEST_F(PpkFormTest, TheMonthSummaryNamesEachInstitutionItsDraftsAndTheDueDay)
{
    // Opened before anything is stored, so this window covers a month without contributions. The
    // later steps use a new window, which reads the rows added meanwhile.
    auto empty = Window();
    EXPECT_EQ(WindowPart<QLabel>(empty, "lblMonthSummary")->text(), QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w marzec 2025."));

    // Two institutions in March: the first list approved, the second still a draft; a third payment falls on
    // a day without settings.
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    Settings(EncodeDate(2025, 3, 15), QStringLiteral("Nowa TFI"));
    Member(Anna, EncodeDate(2025, 1, 1));
    const qint32 contract = Scalar(QStringLiteral("SELECT id FROM umowa_o_prace")).toInt();
    const qint32 first = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10"));
    const qint32 second = AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-03-20"));
    ItemOn(first, contract);
    ItemOn(second, contract);
    // Both items are recalculated while their lists are still drafts, and one list is approved
    // afterwards with plain SQL. In this table state 2 is approved, as the grid's "zatwierdzona"
    // confirms below.
    Repo.RecalculatePerson(Anna, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(first));

    auto w = Window();
    ASSERT_EQ(w->MonthData().Groups.size(), 2);
    const QString text = WindowPart<QLabel>(w, "lblMonthSummary")->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Wpłaty z wynagrodzeń wypłaconych w marzec 2025 (listy zatwierdzone) - PFR TFI: ")))
        << text.toStdString();
    // The second institution has only a draft list, so its approved amounts are 0,00 and its
    // contributions appear after "listy robocze". Merging the two would announce money from a list
    // that can still change.
    EXPECT_TRUE(text.contains(QStringLiteral("; Nowa TFI: 0,00 zł (pracownicy 0,00 zł, pracodawca 0,00 zł); listy robocze ")))
        << text.toStdString();
    // Wages paid in March are due at the institution by the 15th of the next month, here 15 April
    // 2025.
    EXPECT_TRUE(text.contains(QStringLiteral("Termin wpłaty do instytucji: 15.04.2025 (art. 28 ust. 4 ustawy o PPK)"))) << text.toStdString();
    EXPECT_EQ(Cell(WindowPart<TGridTableView>(w, "Lista płac"), 0, 4) + u'|' + Cell(WindowPart<TGridTableView>(w, "Lista płac"), 1, 4),
              QStringLiteral("zatwierdzona|robocza"));

    // Appending the year and moving both combos must not fire a load of its own: one month read, the
    // same statements as a single reload.
    int setMonth = 0;
    {
        // The inner block ends this count before the reload is measured, so the figure is copied
        // out while the counter still exists.
        const TStatementCount count;
        w->SetMonth(2018, 5);
        setMonth = count.Statements;
    }
    const TStatementCount reload;
    w->LoadMonth();
    // Without this check the equality below would also hold for 0 and 0, for instance if the
    // monitor reported nothing.
    EXPECT_GT(reload.Statements, 0);
    EXPECT_EQ(setMonth, reload.Statements);
    EXPECT_EQ(
        WindowPart<TFilterComboBox>(w, "Wypłaty w miesiącu:")->itemText(WindowPart<TFilterComboBox>(w, "Wypłaty w miesiącu:")->count() - 1),
        QStringLiteral("2018"));
    // Year and month are folded into one number: 2018 * 100 + 5 = 201805. The year 2018 was not in
    // the combo, so SetMonth appended it as the last item.
    EXPECT_EQ(w->MonthData().Year * 100 + w->MonthData().Month, 201805);
    EXPECT_EQ(WindowPart<QLabel>(w, "lblMonthSummary")->text(), QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w maj 2018."));
}

TEST_F(PpkFormTest, TheMonthFileGoesOutPerInstitutionByteForByte)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    Settings(EncodeDate(2025, 3, 15), QStringLiteral("Nowa TFI"));
    Member(Anna, EncodeDate(2025, 1, 1));
    const qint32 contract = Scalar(QStringLiteral("SELECT id FROM umowa_o_prace")).toInt();
    ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10")), contract);
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-03-20")), contract);
    Repo.RecalculatePerson(Anna, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2"));

    auto w = Window();
    // The status is emptied first, so the check after the cancelled save shows that cancelling
    // writes no message, neither success nor error.
    w->SetStatus(QString());
    // The first institution's file is accepted and the second prompt is cancelled; the whole
    // operation then reports false.
    CancelAt = 2;
    EXPECT_FALSE(w->SaveMonthFile());
    EXPECT_EQ(w->StatusText(), QString());

    Saved.clear();
    CancelAt = -1;
    ASSERT_TRUE(w->SaveMonthFile());
    ASSERT_EQ(Saved.size(), 2);
    // The same moment as the window's clock; any other value could change the bytes expected from
    // Content().
    const TDateTime at = EncodeDateTime(2025, 4, 2, 10, 30, 0, 0);
    for (int i = 0; i < 2; ++i) {
        // The group index i orders the institutions the same way in the repository and in the
        // window, so Saved[0] belongs to PFR TFI and Saved[1] to Nowa TFI.
        const TPpkFile file = Repo.PpkFile(Company, 2025, 3, i);
        EXPECT_EQ(Saved[i].first, file.FileName());
        EXPECT_EQ(Saved[i].second, file.Content(at));
    }
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Zapisano plik wpłat PPK (wypłaty w marzec 2025): PFR TFI - uczestników 1, razem ")))
        << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral("; Nowa TFI - uczestników 1, razem "))) << w->StatusText().toStdString();
}

TEST_F(PpkFormTest, AFileErrorNamesItsInstitutionWhenTheMonthHasSeveral)
{
    // The list paid under the second institution is still a draft: its file has nothing to report.
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    const TPpkSettings second = Settings(EncodeDate(2025, 3, 15), QStringLiteral("Nowa TFI"));
    Member(Anna, EncodeDate(2025, 1, 1));
    const qint32 contract = Scalar(QStringLiteral("SELECT id FROM umowa_o_prace")).toInt();
    const qint32 first = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10"));
    ItemOn(first, contract);
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-03-20")), contract);
    Repo.RecalculatePerson(Anna, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(first));
    // Asks the repository directly why a group's file cannot be built, so the test follows its
    // wording instead of repeating it. An empty result means the file was built without an error.
    const auto errorOf = [&](int AGroup) {
        try {
            Repo.PpkFile(Company, 2025, 3, AGroup);
        } catch (const EPpkFileError& E) {
            return E.Message();
        }
        return QString();
    };

    auto w = Window();
    const QString refusal = errorOf(1);
    // An empty refusal would reduce the comparison below to the institution's prefix, so the test
    // stops here if the repository raised no error.
    ASSERT_FALSE(refusal.isEmpty());
    EXPECT_FALSE(w->SaveMonthFile());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Nowa TFI: ") + refusal) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusIsError());
    // The files are handled one after another: the approved first group is written before the
    // second one fails, and the false result does not take it back.
    ASSERT_EQ(Saved.size(), 1);
    const TPpkFile written = Repo.PpkFile(Company, 2025, 3, 0);
    EXPECT_EQ(Saved[0].first, written.FileName());
    EXPECT_EQ(Saved[0].second, written.Content(EncodeDateTime(2025, 4, 2, 10, 30, 0, 0)));

    // With one institution left the message stands alone.
    Repo.DeletePpkSettings(second.Id);
    // With the later settings gone both pay days fall under PFR TFI, and setting the two lists
    // back to drafts leaves that single group with nothing to report.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 1"));
    // The window still holds the two groups it read when it was built; the reload makes it see the
    // deleted settings and the changed lists.
    w->LoadMonth();
    ASSERT_EQ(w->MonthData().Groups.size(), 1);
    Saved.clear();
    EXPECT_FALSE(w->SaveMonthFile());
    EXPECT_EQ(w->StatusText(), errorOf(0));
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_TRUE(Saved.isEmpty());
}

TEST_F(PpkFormTest, PayDaysBeforeTheSettingsFormAGroupWithoutInstitution)
{
    // The settings start on 15 March, so the payment of 10 March has no institution and that of 20
    // March has one. The first must stay visible as its own group rather than disappear or join
    // the other.
    Settings(EncodeDate(2025, 3, 15), QStringLiteral("Nowa TFI"));
    Member(Anna, EncodeDate(2025, 1, 1));
    const qint32 contract = Scalar(QStringLiteral("SELECT id FROM umowa_o_prace")).toInt();
    ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10")), contract);
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-03-20")), contract);
    Repo.RecalculatePerson(Anna, 0, true);
    // Approving both lists keeps drafts out of the picture, so the text must not mention "listy
    // robocze".
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2"));
    auto w = Window();
    ASSERT_EQ(w->MonthData().Groups.size(), 2);
    const QString text = WindowPart<QLabel>(w, "lblMonthSummary")->text();
    EXPECT_TRUE(text.contains(QStringLiteral("brak instytucji w ustawieniach: "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("listy robocze"))) << text.toStdString();
}

TEST_F(PpkFormTest, DeclarationsSavedWithoutTheRightMarkNoDocuments)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    Member(Anna, EncodeDate(2025, 1, 1));
    // A second entry for the same employee, starting on the day of the resignation declaration,
    // gives March something to declare. The January entry stays in the store.
    TPpkMember resigned = NewPpkMember(Company, Anna, EncodeDate(2025, 3, 10));
    resigned.ResignDate = EncodeDate(2025, 3, 10);
    Repo.SavePpkMember(resigned, QStringLiteral("anna"));
    auto w = Window({upView});
    ASSERT_TRUE(w->SaveDeclarationsFile()) << w->StatusText().toStdString();
    ASSERT_EQ(Saved.size(), 1);
    EXPECT_EQ(Saved[0].second, Repo.PpkDeclarationFiles(Company, 2025, 3).first().Content(EncodeDateTime(2025, 4, 2, 10, 30, 0, 0)));
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Zapisano plik deklaracji PPK (marzec 2025): PFR TFI - uczestników 1, deklaracji ")))
        << w->StatusText().toStdString();
    // A viewer may save the file but not change entries, so the status must not say that the
    // documents were marked as handed over.
    EXPECT_FALSE(w->StatusText().contains(QStringLiteral(" Dokumenty przekazane instytucji")));
}

TEST_F(PpkFormTest, ACancelledDeclarationsSaveEndsWithoutAStatusAndAReadOnlyEntryOnlyShows)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    const TPpkMember m = Member(Anna, EncodeDate(2025, 1, 1));
    TPpkMember resigned = NewPpkMember(Company, Anna, EncodeDate(2025, 3, 10));
    resigned.ResignDate = EncodeDate(2025, 3, 10);
    Repo.SavePpkMember(resigned, QStringLiteral("anna"));
    auto w = Window();
    CancelAt = 1;
    EXPECT_FALSE(w->SaveDeclarationsFile());
    // The hook records a file before it answers, so one saved item here means the prompt was
    // reached, not that a file was accepted.
    EXPECT_EQ(Saved.size(), 1);
    EXPECT_EQ(w->StatusText(), QString());

    // The false argument opens the entry for viewing only. Save() then refuses, and the store
    // keeps just the two entries made above.
    TfrmPpkMember entry(nullptr, &Repo, CompanyRecord, m, QStringLiteral("anna"), false, EncodeDate(2025, 3, 20));
    EXPECT_EQ(entry.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(WindowPart<TDateEdit>(&entry, "Od dnia:")->isEnabled());
    EXPECT_FALSE(entry.Save());
    EXPECT_EQ(Repo.GetPpkMembers(Company, 0).size(), 2);
}

TEST_F(PpkFormTest, ACsvRegistrationWithDeclarationsSavesTwoFiles)
{
    TPpkSettings csv = NewPpkSettings(Company, EncodeDate(2025, 1, 1));
    csv.Institution = QStringLiteral("PFR TFI");
    // The CSV format is what splits a registration into two files: the registration itself and,
    // after it, the declared contributions. The test checks both names and their order.
    csv.FileFormat = TPpkFileFormat::pffCsv;
    Repo.SavePpkSettings(csv, QStringLiteral("anna"));
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET miejscowosc = 'Kraków', kod_pocztowy = '30-001', poczta = 'Kraków', ulica = 'Długa', "
                        "nr_domu = '1', telefon = '600100200', email = 'anna@example.pl' WHERE id = %1")
             .arg(Anna));
    Member(Anna, EncodeDate(2025, 3, 1), "1");
    auto w = Window();
    ASSERT_TRUE(w->SaveRegistrationFile()) << w->StatusText().toStdString();
    const TPpkRegistrationFile file = Repo.PpkRegistrationFiles(Company, 2025, 3).first();
    ASSERT_EQ(Saved.size(), 2);
    EXPECT_EQ(Saved[0].first + u'|' + Saved[1].first, file.FileName() + u'|' + file.DeclarationFileName());
    EXPECT_EQ(Saved[1].second, file.DeclarationContent());
    EXPECT_TRUE(w->StatusText().startsWith(
        QStringLiteral("Zapisano plik zgłoszenia PPK (umowy o prowadzenie PPK od dnia w marzec 2025): PFR TFI - uczestników 1, deklaracje wpłat ")))
        << w->StatusText().toStdString();
}

TEST_F(PpkFormTest, AMonthWithoutContributionsSavesNothing)
{
    auto w = Window();
    EXPECT_FALSE(w->SaveMonthFile());
    EXPECT_TRUE(Saved.isEmpty());
    // An empty month reads as an error with the same sentence as the summary label, whereas a
    // cancelled save leaves the status empty.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Brak wpłat PPK z wynagrodzeń wypłaconych w marzec 2025."));
    EXPECT_TRUE(w->StatusIsError());
}

TEST_F(PpkFormTest, TheRightsDecideTheButtonsAndTheRepositoryHasTheLastWord)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    const TPpkMember entry = Member(Anna, EncodeDate(2025, 1, 1));

    auto viewer = Window({upView});
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(viewer->StatusIsError());
    // The row is focused from code, so UpdateButtons is called explicitly before the button states
    // are read.
    LocateGridRow(WindowPart<TGridTableView>(viewer, "Rezygnacja (deklaracja)"), entry.Id, 0);
    viewer->UpdateButtons();
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "btnAddMember")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "btnDeleteMember")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "btnEditMember")->isEnabled());
    EXPECT_FALSE(viewer->AddMember());
    bool opened = false;
    // Stands in for the entry dialog and answers true as if something had been saved. EditMember
    // must still return false for a viewer: the button opens the entry for reading, which is why
    // it stays enabled.
    viewer->MemberEditor() = [&](TPpkMember&) { return opened = true; };
    EXPECT_FALSE(viewer->EditMember());
    EXPECT_TRUE(opened);

    auto editor = Window({upView, upAdd, upEdit});
    LocateGridRow(WindowPart<TGridTableView>(editor, "Rezygnacja (deklaracja)"), entry.Id, 0);
    editor->UpdateButtons();
    EXPECT_TRUE(WindowPart<QPushButton>(editor, "btnAddMember")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(editor, "btnEditMember")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(editor, "btnDeleteMember")->isEnabled());

    // The window believes in the right, the signed-in user lacks it: the repository refuses and nothing changes.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    auto w = Window();
    LocateGridRow(WindowPart<TGridTableView>(w, "Rezygnacja (deklaracja)"), entry.Id, 0);
    // Answers the question before deleting with yes, so the refusal that follows can only come
    // from beyond the confirmation and no message box blocks the test.
    w->Confirm() = [](const QString&) { return true; };
    EXPECT_FALSE(w->DeleteMember());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_FALSE(w->StatusText().isEmpty());
    // The entry still exists, so the refused delete left the table as it was.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ppk_uczestnik")), QStringLiteral("1"));
}

TEST_F(PpkFormTest, AddingSettingsPrefillsTheVersionInForce)
{
    TPpkSettings current = NewPpkSettings(Company, EncodeDate(2025, 1, 1));
    current.Institution = QStringLiteral("PFR TFI");
    current.Account = QStringLiteral("60102010260000042270201111");
    current.ContractNumber = QStringLiteral("U/1");
    current.EmployerExtra = Pct("0.5");
    current.IncomeMoment = TPpkIncomeMoment::pimSameMonth;
    current.FileFormat = TPpkFileFormat::pffCsv;
    Repo.SavePpkSettings(current, QStringLiteral("anna"));
    auto w = Window();
    TPpkSettings offered;
    qint32 saved = 0;
    // Stands in for the settings dialog: it copies what the window offers before saving it, then
    // keeps the Id so the test can check which row is selected afterwards.
    w->SettingsEditor() = [&](TPpkSettings& A) {
        offered = A;
        Repo.SavePpkSettings(A, QStringLiteral("anna"));
        saved = A.Id;
        return true;
    };
    ASSERT_TRUE(w->AddSettings());
    EXPECT_EQ(offered.ValidFrom, EncodeDate(2025, 3, 20));
    // The trailing separator with nothing after it shows that the contract number starts empty,
    // while the institution and the account are carried over from the version in force.
    EXPECT_EQ(offered.Institution + u'|' + offered.Account + u'|' + offered.ContractNumber, current.Institution + u'|' + current.Account + u'|');
    EXPECT_EQ(offered.EmployerExtra, Pct("0.5"));
    EXPECT_EQ(offered.IncomeMoment, TPpkIncomeMoment::pimSameMonth);
    // The file format is not carried over either: the stored version uses CSV and the new one is
    // offered with XML. The new version starts on the window's day, 20 March.
    EXPECT_EQ(offered.FileFormat, TPpkFileFormat::pffXml);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano ustawienia PPK od 20.03.2025."));
    EXPECT_EQ(w->SelectedSettingsIndex(), TPpkSettingsArrayHelper::IndexOf(w->Settings(), saved));
}

TEST_F(PpkFormTest, TheSettingsDialogReadsItsFieldsAndSaves)
{
    TfrmPpkSettings fresh(nullptr, &Repo, NewPpkSettings(Company, EncodeDate(2025, 3, 1)), QStringLiteral("anna"), true);
    EXPECT_EQ(fresh.TitleText(), QStringLiteral("Nowe ustawienia PPK"));
    WindowPart<QLineEdit>(&fresh, "Instytucja finansowa")->setText(QStringLiteral("  PFR TFI "));
    WindowPart<TFilterComboBox>(&fresh, "Format pliku wpłat")->setCurrentIndex(1);
    WindowPart<TNumberEdit>(&fresh, "Wpłata dodatkowa pracodawcy (% wynagrodzenia, 0-2,5):")->setText(QStringLiteral("1,5"));
    // With nothing chosen in the combo, ReadSettings falls back to pimNextMonth.
    WindowPart<TFilterComboBox>(&fresh, "Przychód pracownika z wpłat pracodawcy (PIT)")->setCurrentIndex(-1);
    const TPpkSettings read = fresh.ReadSettings();
    EXPECT_EQ(read.Institution, QStringLiteral("PFR TFI"));
    EXPECT_EQ(read.FileFormat, TPpkFileFormat::pffCsv);
    EXPECT_EQ(read.EmployerExtra, Pct("1.5"));
    EXPECT_EQ(read.IncomeMoment, TPpkIncomeMoment::pimNextMonth);
    ASSERT_TRUE(fresh.Save());
    EXPECT_NE(fresh.Record().Id, 0);
    EXPECT_EQ(Repo.GetPpkSettings(Company).first().FileFormat, TPpkFileFormat::pffCsv);

    TfrmPpkSettings again(nullptr, &Repo, fresh.Record(), QStringLiteral("anna"), false);
    EXPECT_EQ(again.TitleText(), QStringLiteral("Ustawienia PPK"));
    // Typed as "1,5" and stored as 1.5, the rate comes back with two decimals.
    EXPECT_EQ(WindowPart<TNumberEdit>(&again, "Wpłata dodatkowa pracodawcy (% wynagrodzenia, 0-2,5):")->text(), QStringLiteral("1,50"));
    EXPECT_EQ(again.StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(again.Save());
}

TEST_F(PpkFormTest, TheEntryDialogExplainsTheResignationAndTheAgeRule)
{
    const qint32 older = AddPerson(QStringLiteral("Zięba"), QStringLiteral("Jan"), 0, QStringLiteral("70051012347"));
    // The birth date drives the age rule: the person turns 55 on 10 May 2025, so an entry from
    // that day shows the note and one from 9 May shows nothing.
    Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '1970-05-10 00:00:00.000' WHERE id = %1").arg(older));
    AddContract(older, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-02")});
    TPpkMember m = NewPpkMember(Company, Anna, EncodeDate(2025, 3, 1));
    TfrmPpkMember dialog(nullptr, &Repo, CompanyRecord, m, QStringLiteral("anna"), true, EncodeDate(2025, 3, 20));
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), QStringLiteral("Nowy wpis PPK|") + CompanyRecord.ShortName);
    ASSERT_EQ(dialog.Persons().size(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Pracownik:")->currentIndex(), 0);

    // Person is an index in the combo, 0 for Nowak and 1 for Zięba. A declaration on 10 March 2025
    // resumes contributions on 1 April 2027, while one on 1 March 2027 comes after that round's
    // information date of 28 February and moves to the next, 1 April 2031.
    const struct {
        TDateTime From;
        TDateTime Resign;
        int Person;
        const char16_t* Text;
    } cases[] = {
        {EncodeDate(2025, 3, 1), EncodeDate(2025, 3, 10), 0, u"Wpis bez wpłat (deklaracja rezygnacji). Ponowne wpłaty z mocy ustawy od 01.04.2027 "
                                                              u"(informacja do 28.02.2027 - art. 23 ust. 5-6)."},
        {EncodeDate(2025, 1, 1), EncodeDate(2027, 3, 1), 0, u"Wpłaty od 01.01.2025 do końca miesiąca przed deklaracją (01.03.2027). Ponowne "
                                                              u"wpłaty z mocy ustawy od 01.04.2031 (informacja do 28.02.2031 - art. 23 ust. 5-6)."},
        {EncodeDate(2025, 5, 10), 0, 1, u"Pracownik ma ukończone 55 lat - zapis tylko na jego wniosek (art. 15 ust. 2)."},
        {EncodeDate(2025, 5, 9), 0, 1, u""},
    };
    for (const auto& c : cases) {
        WindowPart<TFilterComboBox>(&dialog, "Pracownik:")->setCurrentIndex(c.Person);
        // A value of 0 empties the field, so the resignation of an earlier case does not reach the
        // age cases. The label is read once person and both dates are set.
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Deklaracja rezygnacji z dnia"), c.Resign);
        SetDateEditValue(WindowPart<TDateEdit>(&dialog, "Od dnia:"), c.From);
        EXPECT_EQ(WindowPart<QLabel>(&dialog, "lblState")->text(), QString::fromUtf16(c.Text));
    }

    // A rate change alone leaves the state as it was; an unticked employer rate saves 0.
    WindowPart<QCheckBox>(&dialog, "Indywidualna wpłata dodatkowa pracodawcy")->setChecked(true);
    EXPECT_TRUE(WindowPart<TNumberEdit>(&dialog, "edtEmployerExtra")->isEnabled());
    WindowPart<TNumberEdit>(&dialog, "edtEmployerExtra")->setText(QStringLiteral("1"));
    // The edit keeps the typed 1 but is disabled, and ReadMember has to follow the tick box rather
    // than the text left in the edit.
    WindowPart<QCheckBox>(&dialog, "Indywidualna wpłata dodatkowa pracodawcy")->setChecked(false);
    EXPECT_FALSE(WindowPart<TNumberEdit>(&dialog, "edtEmployerExtra")->isEnabled());
    EXPECT_EQ(dialog.ReadMember().EmployerExtra, Currency());
    WindowPart<TNumberEdit>(&dialog, "Podstawowa pracownika (2 albo obniżona 0,5-2):")->setText(QStringLiteral("1,5"));
    EXPECT_EQ(dialog.ReadMember().EmployeeBasic, Pct("1.5"));
    WindowPart<TNumberEdit>(&dialog, "Dodatkowa pracownika (0-2):")->setText(QString());
    EXPECT_EQ(dialog.ReadMember().EmployeeExtra, Currency());
    ASSERT_TRUE(dialog.Save());
    EXPECT_EQ(dialog.Record().PersonId, Repo.GetPpkMembers(Company, 0).first().PersonId);
}

TEST_F(PpkFormTest, AnEntryIsAddedFromTheKeyboard)
{
    Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    auto w = Window();
    w->show();
    QString dialogTitle, status;
    // Must be scheduled before the button is clicked: the click returns only when the modal dialog
    // closes, so this runs inside the dialog's own event loop. If no dialog shows up within 3
    // seconds it gives up, and the empty title fails the test.
    QTimer::singleShot(0, [&] {
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* d = qobject_cast<TfrmPpkMember*>(QApplication::activeModalWidget());
        if (!d)
            return;
        dialogTitle = d->TitleText();
        const auto type = [](QWidget* AEditor, const QString& AText) {
            AEditor->setFocus();
            QTest::keyClicks(AEditor, AText);
        };
        type(WindowPart<TFilterComboBox>(d, "Pracownik:"), QStringLiteral("Nowak"));
        QTest::keyClick(WindowPart<TFilterComboBox>(d, "Pracownik:"), Qt::Key_Return);
        // The dialog opens with default values, so each field is cleared before typing; otherwise
        // the keys would mix with the text already there.
        WindowPart<TDateEdit>(d, "Od dnia:")->clear();
        type(WindowPart<TDateEdit>(d, "Od dnia:"), QStringLiteral("01.04.2025"));
        WindowPart<TNumberEdit>(d, "Podstawowa pracownika (2 albo obniżona 0,5-2):")->clear();
        type(WindowPart<TNumberEdit>(d, "Podstawowa pracownika (2 albo obniżona 0,5-2):"), QStringLiteral("1,5"));
        WindowPart<TNumberEdit>(d, "Dodatkowa pracownika (0-2):")->clear();
        type(WindowPart<TNumberEdit>(d, "Dodatkowa pracownika (0-2):"), QStringLiteral("0,5"));
        QTest::keyClick(WindowPart<TNumberEdit>(d, "Dodatkowa pracownika (0-2):"), Qt::Key_Return);
        // Return in the last field should save and close. A dialog still visible was refused: its
        // message is kept for the check below and it is rejected so that the click can return.
        if (d->isVisible()) {
            status = d->StatusText();
            d->reject();
        }
    });
    // Held in a variable so that it stays in force during the click; it ends a dialog left open
    // after 8 seconds instead of letting the test hang.
    const auto net = CloseModalsAfter(8000);
    WindowPart<QPushButton>(w, "btnAddMember")->click();
    EXPECT_EQ(dialogTitle, QStringLiteral("Nowy wpis PPK"));
    EXPECT_EQ(status, QString());
    ASSERT_EQ(w->Members().size(), 1);
    const TPpkMember m = w->Members().first();
    EXPECT_EQ(m.PersonId, Anna);
    EXPECT_EQ(m.DateFrom, EncodeDate(2025, 4, 1));
    EXPECT_EQ(m.EmployeeBasic, Pct("1.5"));
    EXPECT_EQ(m.EmployeeExtra, Pct("0.5"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano wpis PPK: Nowak Anna od 01.04.2025."));
    EXPECT_EQ(w->SelectedMemberIndex(), 0);
}

// The constructors must raise the argument error for a missing repository themselves, before any
// row is read through the null pointer.
TEST(PpkFormArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmPpk(nullptr, nullptr, TCompany(), TPayrollAccess()), EArgumentNilException);
    EXPECT_THROW(TfrmPpkSettings(nullptr, nullptr, TPpkSettings(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmPpkMember(nullptr, nullptr, TCompany(), TPpkMember(), QString(), true), EArgumentNilException);
}

namespace {

// AKind selects the window: 0 the main window, 1 the entry dialog and any other value the settings
// dialog. Settings and an entry are stored first, so none of them opens over an empty store.
template <int AKind>
TAppWindowSample PkWindowSample()
{
    auto context = std::make_shared<TPpkWindowStore>();
    context->Settings(EncodeDate(2025, 1, 1), QStringLiteral("PFR TFI"));
    const TPpkMember m = context->Member(context->Anna, EncodeDate(2025, 1, 1));
    std::unique_ptr<QWidget> w;
    if (AKind == 0)
        w = context->Window();
    else if (AKind == 1)
        w = std::make_unique<TfrmPpkMember>(nullptr, &context->Repo, context->CompanyRecord, m, QStringLiteral("anna"), true);
    else
        w = std::make_unique<TfrmPpkSettings>(nullptr, &context->Repo, context->Repo.GetPpkSettings(context->Company).first(),
                                              QStringLiteral("anna"), true);
    // The store is handed over together with the window, because the window works through a
    // pointer to its Repo and must not outlive it.
    return AppWindowSample(std::move(w), context);
}

} // namespace

// The number has to agree with the branches of PkWindowSample; a new window needs a branch there
// as well as a line here.
ARDENO_APP_WINDOW(PpkForm, (PkWindowSample<0>));
ARDENO_APP_WINDOW(PpkMemberForm, (PkWindowSample<1>));
ARDENO_APP_WINDOW(PpkSettingsForm, (PkWindowSample<2>));
