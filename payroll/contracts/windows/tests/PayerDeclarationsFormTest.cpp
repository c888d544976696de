// The payer's ZUS and PIT window over a store: the March month of two mandate bills saved by keys alone, the
// summaries and year lists, registrations with RUD and the quick search, the PIT files and the send history's
// duplicate check, the month's payments as draft transfers and the UPO of a send through the fake gateway.

#include "payroll/contracts/windows/uPayerDeclarationsForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "efiling/uPelvanEDeclarations.h"
#include "payroll/storage/tests/PayrollTestRows.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WholeFile.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppPrzerwijPresser.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppGridSearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/stat.h>

// Drives the declarations window against a seeded store and compares grid cells, status texts,
// stored rows and produced XML with known figures. The base fixture writes people, contracts,
// bills and payroll items straight into the tables; Window() then opens the form for a fixed
// "today" and swaps its save, print and question callbacks for recorders which the tests read
// back. That date picks the default year and month of each tab, so the seeded dates and the
// window's date belong together. Callbacks for sending, fetching a state and creating transfers
// are bound after construction, and lists that depend on them are loaded again. Derived fixtures
// add a set of payments and a real send dialog talking to a fake gateway, and the last block
// offers a sample window to the window catalog.
ARDENO_DECLARE_EXCEPTION(ETestTransferError, Exception);

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// Builds an amount from its decimal text with a dot, so expected values such as 1986.34 are
// compared exactly and do not pass through a binary double.
Currency Dc(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Gives the same rates for every date, so the figures do not depend on the day a test plays. Just
// the accident rate is set; the other rates stay as TContractRates initialises them.
struct TAccidentRates : IContractRatesProvider {
    TContractRates RatesOn(TDateTime) override
    {
        TContractRates r;
        // 1.67 % of the bills' base of 2500 is 41.75, the accident contribution that Bill stores.
        // The KEDU comparison passes the same 1.67, so the three places change together.
        r.Accident = Dc("1.67");
        return r;
    }
};

// Shared ground of the window tests: a company with its payer settings, helpers that seed rows,
// and recorders for what the window would hand to the user. The recorders are filled by lambdas
// holding this fixture's pointer, so a window must not outlive the test that made it.
class PayerDeclarationsFormTest : public TPayrollRowsTest {
protected:
    PayerDeclarationsFormTest()
    {
        // The rates come first, before a window or a month's calculation can ask the repository
        // for them.
        Repo.Persons().SetRates(std::make_shared<TAccidentRates>());
        TCompanyRepository(&Db.Connection()).FindById(Company, Firm);
        // NIP and short name are changed in the Firm object alone, not in the company's row. Code
        // that needs them has to get Firm, as Window() passes it; the NIP comes back in the text
        // of the tax payment row.
        Firm.Nip = QStringLiteral("5260250274");
        Firm.ShortName = QStringLiteral("Firma testowa");
        Sends.CreateSchema();
        // The settings are read, changed in one field and saved whole, so whatever else the
        // company's settings hold is kept. Tests that add a benefits payer or a ZUS account do the
        // same.
        TContractPayerSettings settings = Repo.Persons().GetPayerSettings(Company);
        settings.TaxOfficeCode = QStringLiteral("1471");
        Repo.Persons().SavePayerSettings(settings, QStringLiteral("anna"));
    }

    // Opens the window as the user "kadry" with every right used here unless a test passes fewer.
    // AToday replaces the clock: 10 April 2025 opens the ZUS tab on March 2025, while 15 January
    // 2025 opens it on December 2024.
    std::unique_ptr<TfrmPayerDeclarations> Window(TDateTime AToday, std::initializer_list<TUserPermission> ARights = {upView, upAdd, upEdit, upSend})
    {
        auto form = std::make_unique<TfrmPayerDeclarations>(nullptr, &Repo, Firm,
                                                            TCivilContractAccess{QStringLiteral("kadry"), {}, TUserPermissions(ARights)}, AToday);
        // Replaces the window's own saving, so no dialog opens and no file is written. Names pile
        // up in order, while SavedXml keeps the last content alone. Tests of the real saving build
        // the form themselves, because this assignment would hide it.
        form->SaveXml = [this](const QString& AName, const QString& AXml) {
            Saved << AName;
            SavedXml = AXml;
            return true;
        };
        form->ShowDocument = [this](const TPrintDocument& ADocument) { Printed << ADocument.Title; };
        // Questions are recorded and answered with the current value of Answer, so a test can
        // refuse first and accept later on the same window.
        form->Confirm = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Answer;
        };
        return form;
    }

    // A person with everything a KEDU registration needs.
    qint32 Payee(const QString& ALastName, const QString& AFirstName)
    {
        const qint32 id = AddPerson(ALastName, AFirstName);
        Exec(QStringLiteral("UPDATE umowa_wykonawca SET ulica = 'Długa', nr_domu = '7', kod_pocztowy = '00-950', miejscowosc = 'Warszawa', "
                            "gmina = 'Warszawa', oddzial_nfz = '07R', kod_urzedu = '1435', rachunek = '61109010140000071219812874' WHERE id = %1")
                 .arg(id));
        // The birth date is taken from the person's own PESEL, so the two fields agree however
        // AddPerson picked the number.
        Exec(QStringLiteral("UPDATE umowa_wykonawca SET data_urodzenia = '%1 00:00:00.000' WHERE id = %2").arg(BirthOf(id)).arg(id));
        return id;
    }

    // Reads the stored PESEL and decodes the date it carries, in the yyyy-MM-dd form the SQL text
    // above needs. The person must already be in the table.
    QString BirthOf(qint32 APerson)
    {
        TDateTime born = 0;
        PeselBirthDate(Scalar(QStringLiteral("SELECT pesel FROM umowa_wykonawca WHERE id = %1").arg(APerson)), born);
        return ToQDate(born).toString(QStringLiteral("yyyy-MM-dd"));
    }

    // A civil contract: kind 1 a mandate, 2 specific work.
    qint32 CivilContract(qint32 APerson, int AKind, const QString& AStart)
    {
        // Conclusion and start get the same day, because a chained arg() fills both places marked
        // %5 at once. The counter gives each contract of a test its own number: U/1, U/2 and so
        // on.
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota, kod_zawodu) VALUES (%1, %2, %3, 'U/%4', '%5 00:00:00.000', '%5 00:00:00.000', 'Prace', 1, 3000, "
                            "'331301')")
                 .arg(Company)
                 .arg(APerson)
                 .arg(AKind)
                 .arg(++Contracts)
                 .arg(AStart));
        // The highest id is the row just inserted, as the test adds its contracts one after
        // another. It would not hold with a second writer between the two statements.
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa")).toInt();
    }

    // An approved March 2025 mandate bill of 2 500,00 insured for pension, disability and accident, paid on ADay.
    void MarchBill(qint32 APerson, qint32 AContract, int ADay)
    {
        // The day is padded to two digits, so day 5 would give 2025-03-05 and the date text keeps
        // its fixed width.
        Bill(APerson, AContract, QStringLiteral("2025-03-%1").arg(ADay, 2, 10, QLatin1Char('0')), 1);
    }

    // The same bill paid on APaid (yyyy-mm-dd), its tax an advance (1) or the flat-rate tax (2).
    void Bill(qint32 APerson, qint32 AContract, const QString& APaid, int ATaxMode)
    {
        // The figures fit one another: from 2500, pension is 244 on each side, disability 37.50
        // and 162.50, accident 41.75, together 729.75 of social contributions. The health base is
        // 2500 - 244 - 37.50 = 2218.50 and 9 % of it rounds to 199.67. With FP 61.25 and FGŚP 2.50
        // one bill owes ZUS 993.17. The closing 2 is the approved state; without it the bill would
        // not count in the month.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, do_wyplaty, "
                            "tytul_ubezpieczenia, kod_tytulu, podstawa_emerytalna, podstawa_spoleczna, podstawa_zdrowotna, "
                            "emerytalna_ubezpieczony, emerytalna_platnik, rentowa_ubezpieczony, rentowa_platnik, wypadkowa, fp, fgsp, "
                            "zdrowotna, podatek, opodatkowanie, stan) VALUES (%1, %2, %3, 'R/%4', '%5 00:00:00.000', 2500, 1800, 2, '041100', "
                            "2500, 2500, 2218.50, 244, 244, 37.50, 162.50, 41.75, 61.25, 2.50, 199.67, 213, %6, 2)")
                 .arg(Company)
                 .arg(AContract)
                 .arg(APerson)
                 .arg(++Bills)
                 .arg(APaid)
                 .arg(ATaxMode));
    }

    // Two bills of one person, paid at both ends of the window's month, so that summing per person
    // shows: one insured, twice 993.17 = 1986.34 for ZUS and twice 213 = 426 of tax advances.
    // Returns the person's id, which is also the key of the PIT-11 row.
    qint32 TwoMarchBills()
    {
        const qint32 anna = Payee(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        const qint32 contract = CivilContract(anna, 1, QStringLiteral("2025-03-01"));
        MarchBill(anna, contract, 10);
        MarchBill(anna, contract, 31);
        return anna;
    }

    // An approved March 2025 list with one item of the contract, its figures as a calculation would store them.
    void ApprovedMarchItem(qint32 AContract, const std::function<void(TPayrollItem&)>& AFill)
    {
        // The order matters: the list must exist before its item, and the item needs the id from
        // InsertItem before its figures can be updated. The approval is written last, straight
        // into the table, so no calculation runs and the figures stay exactly as AFill left them.
        const qint32 list = AddPayroll(QStringLiteral("LP/%1/2025").arg(++Lists), 2025, 3, QStringLiteral("2025-03-31"));
        // A bare list object with just the id and the company, enough for NewPayrollItem to
        // prepare an item; the stored list row is the one AddPayroll made.
        TPayroll p;
        p.Id = list;
        p.CompanyId = Company;
        TPayrollItem item = NewPayrollItem(p, Contract(AContract));
        item.Id = Repo.InsertItem(item);
        AFill(item);
        Repo.UpdateItemCalculation(item);
        Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(list));
    }

    // Puts one send into the history as if the gateway had already answered. Add supplies the id
    // and UpdateStatus then changes the stored row, so the returned object still has no status or
    // UPO from that step: use its Id and read the rest from the repository.
    TPayerSend StoredSend(const QString& ADocument, int AYear, qint32 APerson, int AStatus, const QString& AReference = QStringLiteral("REF-1"),
                          const QString& AUpo = {})
    {
        TPayerSend s;
        s.CompanyId = Company;
        s.Document = ADocument;
        s.Year = AYear;
        s.PersonId = APerson;
        s.Environment = QStringLiteral("TEST");
        s.ReferenceId = AReference;
        s.SentAt = EncodeDate(2026, 2, 10);
        s.SentBy = QStringLiteral("kadry");
        Sends.Add(s);
        // The state is dated 11 February at noon, a day after the send. The two differ on purpose
        // of comparison: the refusal of a second send must quote this moment and not SentAt.
        Sends.UpdateStatus(s.Id, AStatus, QString(), AUpo, EncodeDate(2026, 2, 11) + 0.5);
        return s;
    }

    // Company data handed to the windows. Change it before calling Window(), as BoundWindow does
    // with the payer's personal data.
    TCompany Firm;
    // The same history table the windows use once a test sets their SendRepository; until then a
    // window knows nothing of it.
    TPayerSendRepository Sends{&Db.Connection()};
    // Proposed file names in the order of saving. Tests clear it between steps, so that an empty
    // list proves a refused action wrote nothing.
    QStringList Saved;
    QString SavedXml;
    QStringList Printed;
    QStringList Questions;
    // The reply of the Confirm callback: true lets the action go on, false plays a user who
    // refuses.
    bool Answer = true;
    // The three counters feed the numbers of contracts, payroll lists and bills, so repeated
    // helper calls in one test do not give two documents the same number.
    int Contracts = 0;
    int Lists = 0;
    int Bills = 0;
};

// Goes the whole way with the keyboard alone: pick the year, wait for the month, save, close. Each
// script step has a condition to wait for and an action to do once it holds, so the keys follow
// the window's state and not a fixed delay.
TEST_F(PayerDeclarationsFormTest, KeyboardAloneSetsMarchOfTwoBillsAndSavesItsKeduFile)
{
    TwoMarchBills();
    auto form = Window(EncodeDate(2026, 4, 10));
    ASSERT_EQ(WindowPart<TFilterComboBox>(form, "cmbZusMonth")->currentIndex(), 2) << "March of the previous month";
    ASSERT_EQ(WindowPart<TFilterComboBox>(form, "cmbZusYear")->currentText(), QStringLiteral("2026"));
    form->show();
    QApplication::setActiveWindow(form.get());
    TKeyScript script;
    script.Then("the window", [&] { return form->isActiveWindow(); }, [&] {
        // The letter of the "Rok:" label moves the focus to the year list. Years run downwards, so
        // one press of Down goes from 2026 to 2025 while the month stays March.
        AltFor(form.get(), QStringLiteral("Rok:"));
        PressKey(Qt::Key_Down);
    });
    // The save must wait until the chosen year is loaded; pressed earlier it would write the empty
    // March of 2026.
    script.Then("March 2025 loaded", [&] { return form->Zus().Year == 2025; }, [&] {
        AltFor(form.get(), QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."));
    });
    script.Then("the file saved", [&] { return !Saved.isEmpty(); }, [] { PressKey(Qt::Key_Escape); });
    script.Then("the window closed", [&] { return !form->isVisible(); }, [] {});
    // Run gives back the name of the step it could not pass, or an empty text when the script
    // reached its end, so a failure tells where the keyboard path broke.
    const QString stuck = script.Run(10000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();

    // Two bills, one row: the source grid adds up what one person was paid in the month.
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Źródło")), 1);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Źródło"), 0, 6 + 10).value<Currency>(), Dc("1986.34")) << "Razem";
    // Social contributions 2 x 729.75 = 1459.50, health 2 x 199.67 = 399.34, FP 2 x 61.25 = 122.50
    // and FGŚP 2 x 2.50 = 5.00, together 1986.34. The term is the 15th of the following month.
    EXPECT_EQ(form->ZusSummary()->text(),
              QString::fromUtf8("Ubezpieczonych: 1. Do ZUS razem 1 986,34 zł: społeczne 1 459,50 zł, zdrowotna 399,34 zł, FP i FS 122,50 zł, "
                                "FGŚP 5,00 zł. Termin opłacenia i złożenia DRA: 15.04.2025."));
    EXPECT_EQ(Saved, QStringList{QStringLiteral("KEDU_DRA_2025-03.xml")});
    const TPayerKeduPayer payer = KeduPayerFromCompany(Firm, Repo.Persons().GetPayerSettings(Company));
    // The saved text must equal a file built directly from the same payer, month, accident rate
    // and day. This checks that the window passes the right inputs on, whatever the KEDU layout
    // is.
    EXPECT_EQ(SavedXml, ZusMonthKedu(payer, TPayerDeclarations::ZusMonth(Repo, Company, 2025, 3), {}, Dc("1.67"), EncodeDate(2026, 4, 10),
                                     {QStringLiteral("QEV Software"), QString::fromUtf8("Pelvan i Płace"), QStringLiteral("1.0")}));
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("1986.34")));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano plik KEDU_DRA_2025-03.xml (DRA i raporty RCA: 1 osób)"))) << form->StatusText().toStdString();
    EXPECT_FALSE(form->StatusText().contains(QString::fromUtf8("osobnej DRA właściciela"))) << "a firm's file holds no owner's blocks";
}

// Works on a real file, so the form is built here and not by Window(), whose recorder would take
// the place of the saving under test. The first save makes the file, the second one fails midway.
TEST_F(PayerDeclarationsFormTest, AKeduSaveFailingHalfwayLeavesThePreviousFile)
{
    TwoMarchBills();
    TfrmPayerDeclarations form(nullptr, &Repo, Firm, TCivilContractAccess{QStringLiteral("kadry"), {}, TUserPermissions{upView, upAdd, upEdit, upSend}},
                               EncodeDate(2025, 4, 10));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KEDU_DRA_2025-03.xml"));
    form.SaveDialog = [&](const QString&) { return path; };
    ASSERT_TRUE(form.SaveKedu()) << form.StatusText().toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray previous = saved.readAll();
    saved.close();
    EXPECT_TRUE(previous.contains("1986.34"));
    // Neither the group nor other users may read a file full of personal data; the mask leaves an
    // empty set when both bits are off.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The disk fails after the temporary file got half of the new file: the old file stays whole.
    SetWholeFileWriteHook([] { throw EStreamError(QString::fromUtf8("Nie można zapisać pliku: brak miejsca na dysku.")); });
    EXPECT_FALSE(form.SaveKedu());
    // The hook belongs to the whole process, so it is taken off before anything else is checked.
    // The line above is an EXPECT and does not leave the test, which guarantees that this one is
    // reached.
    SetWholeFileWriteHook({});
    EXPECT_EQ(form.StatusText(), QString::fromUtf8("Nie można zapisać pliku: brak miejsca na dysku."));
    EXPECT_TRUE(form.StatusIsError());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), previous);
    saved.close();
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up as a second entry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KEDU_DRA_2025-03.xml")});
}

// A window opened in January shows where each tab starts. ZUS, payments, PIT-11 and the send
// history look back to 2024, while the tax tab starts in the current 2025. The year list runs from
// next year down to 2019.
TEST_F(PayerDeclarationsFormTest, YearListsSelectionsAndTheSummaryOfAnEmptyMonth)
{
    auto form = Window(EncodeDate(2025, 1, 15));
    QStringList years;
    for (int i = 0; i < WindowPart<TFilterComboBox>(form, "Rok deklaracji")->count(); ++i)
        years << WindowPart<TFilterComboBox>(form, "Rok deklaracji")->itemText(i);
    EXPECT_EQ(years, (QStringList{"2026", "2025", "2024", "2023", "2022", "2021", "2020", "2019"}));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbZusYear")->currentText(), QStringLiteral("2024"));
    // Month lists count from 0, so 11 is December: the month before January 2025 also steps back a
    // year.
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbZusMonth")->currentIndex(), 11);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbPaymentYear")->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbPaymentMonth")->currentIndex(), 11);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbTaxYear")->currentText(), QStringLiteral("2025"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbPit11Year")->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Rok deklaracji")->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(form->ZusSummary()->text(), QString::fromUtf8("Brak zatwierdzonych rachunków i list płac w miesiącu."));
    // One call moves both the tax tab and the PIT-11 tab, which started on different years.
    form->SetTaxYear(2023);
    EXPECT_EQ(form->Tax().Year, 2023);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "cmbPit11Year")->currentText(), QStringLiteral("2023"));
    // Row 11 is December 2023. Its tax would be due on 20 January 2024, a Saturday, so the term
    // moves to Monday the 22nd.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Nr"), 11, 7).toDate(), QDate(2024, 1, 22))
        << "December's tax is due on the next business day of January";
}

// When another program files the DRA, the window must hide its button and also refuse a direct
// SaveKedu call, since an action can be reached without the button. The user here has every right,
// so the refusal comes from the note alone.
TEST_F(PayerDeclarationsFormTest, ProgramDraInfoHidesTheKeduButtonAndRefusesTheFile)
{
    TwoMarchBills();
    auto form = Window(EncodeDate(2025, 4, 10));
    form->show();
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Zapisz plik KEDU (DRA i RCA)...")->isVisible());
    // The spaces around the note are there to be trimmed: the same clean text is expected after
    // the summary and again as the refusal.
    form->SetProgramDraInfo(QStringLiteral("  DRA składa program księgowy.  "));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Zapisz plik KEDU (DRA i RCA)...")->isVisible());
    EXPECT_TRUE(form->ZusSummary()->text().endsWith(QString::fromUtf8("15.04.2025. DRA składa program księgowy.")));
    EXPECT_FALSE(form->SaveKedu());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("DRA składa program księgowy."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(Saved.isEmpty());
}

// When the payer pays benefits itself, they are set off against the contributions. The month is
// made so small that benefits win, and the summary has to announce a refund instead of an amount
// to pay.
TEST_F(PayerDeclarationsFormTest, BenefitsAboveTheContributionsAreToBeRefunded)
{
    const qint32 anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = AddContract(anna, {QStringLiteral("UP/1/2024"), QStringLiteral("2024-01-01")});
    // The sickness starts in February and runs until 20 March, so a long absence is already under
    // way when the month of the declaration begins.
    TAbsence sick = NewAbsence(Company, anna, TAbsenceKind::akSickness, EncodeDate(2025, 2, 3), EncodeDate(2025, 3, 20));
    Repo.SaveAbsence(sick, QStringLiteral("anna"));
    TContractPayerSettings settings = Repo.Persons().GetPayerSettings(Company);
    // The benefits must be the payer's own cost to appear in its declaration at all; this setting
    // says so and is saved before the window loads the month.
    settings.BenefitsPayer = bpPayer;
    Repo.Persons().SavePayerSettings(settings, QStringLiteral("anna"));
    ApprovedMarchItem(contract, [](TPayrollItem& AItem) {
        AItem.InsuranceCode = QStringLiteral("011000");
        // A base of 300 gives 29.28 of pension on each side (9.76 %), 58.56 together, kept low so
        // that the benefits exceed it.
        AItem.PensionBase = AItem.SocialBase = AItem.HealthBase = Dc("300");
        AItem.PensionInsured = AItem.PensionPayer = Dc("29.28");
    });

    auto form = Window(EncodeDate(2025, 4, 10));
    const TPayerZusMonth& m = form->Zus();
    // Stops the test if the seeded month does not have the surplus, because the refund text
    // checked next would then mean nothing.
    ASSERT_GT(m.BenefitsTotal(), m.Totals.ZusTotal());
    EXPECT_TRUE(form->ZusSummary()->text().endsWith(
        QStringLiteral(") - do zwrotu z ZUS ") + FormatZloty(m.BenefitsTotal() - m.Totals.ZusTotal()) + QLatin1Char('.')))
        << form->ZusSummary()->text().toStdString();
}

// Follows three registrations, a RUD and a ZUA of one person and a ZUA of another, through filing,
// the pending switch and the search. Registrations() follows the pending switch but not the
// search, while the pending file takes just the rows the search leaves on the grid.
TEST_F(PayerDeclarationsFormTest, RegistrationsMarkRudFiledRefuseItsKeduAndThePendingFileHoldsWhatTheSearchLeft)
{
    const qint32 anna = Payee(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 ewa = Payee(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 rud = CivilContract(anna, 2, QStringLiteral("2025-03-03"));
    CivilContract(anna, 1, QStringLiteral("2025-03-05"));
    CivilContract(ewa, 1, QStringLiteral("2025-03-06"));
    auto form = Window(EncodeDate(2025, 3, 10));
    form->show();
    ASSERT_EQ(form->Registrations().size(), 3);
    int rudKey = 0;
    for (int i = 0; i < form->Registrations().size(); ++i)
        if (form->Registrations()[i].Kind == TContractRegistrationKind::crkRud)
            rudKey = i + 1;
    ASSERT_GT(rudKey, 0);

    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Umowa"), rudKey, 0));
    EXPECT_FALSE(form->SaveRegistrationKedu());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU."));
    EXPECT_TRUE(form->StatusIsError());
    Answer = false;
    EXPECT_FALSE(form->MarkFiled());
    // The filing date offered is the window's today, 10 March 2025, and the same day is later
    // expected in the contract.
    EXPECT_EQ(Questions, QStringList{QString::fromUtf8("Oznaczyć ZUS RUD - Nowak Anna jako złożone 10.03.2025?")});
    EXPECT_EQ(form->Registrations().size(), 3) << "a refusal marks nothing";
    Answer = true;
    ASSERT_TRUE(form->MarkFiled());
    EXPECT_TRUE(form->StatusText().startsWith(QString::fromUtf8("Zapisano złożenie ZUS RUD - Nowak Anna (10.03.2025)")));
    TCivilContract stored;
    ASSERT_TRUE(Repo.Persons().FindContract(rud, stored));
    // Filing the RUD fills its own date and leaves the ZUS registration date at 0; the two must
    // not be mixed up, or a contract would count as registered for insurance.
    EXPECT_EQ(stored.RudSentOn, EncodeDate(2025, 3, 10));
    EXPECT_EQ(stored.ZusRegisteredOn, 0);
    EXPECT_EQ(form->Registrations().size(), 2) << "the filed RUD leaves the pending list";
    form->SetPendingOnly(false);
    ASSERT_EQ(form->Registrations().size(), 3);
    // All three registrations are listed now, but the file holds two: the RUD does not belong in a
    // KEDU file.
    EXPECT_TRUE(form->SavePendingKedu());
    EXPECT_TRUE(form->StatusText().contains(QString::fromUtf8("(dokumentów: 2)"))) << "the RUD is skipped: " << form->StatusText().toStdString();

    form->RegistrationSearch()->SetSearchText(QStringLiteral("Adamska"));
    form->RegistrationSearch()->Apply();
    // Column 0 holds the row's key. After the search the focus must already be on the match, since
    // SaveRegistrationKedu works on the current row.
    const int found = FocusedGridInt(WindowPart<TGridTableView>(form, "Umowa"), 0);
    ASSERT_GT(found, 0) << "the found registration is the current row";
    EXPECT_EQ(form->Registrations()[found - 1].Person.Id, ewa);
    EXPECT_TRUE(form->SaveRegistrationKedu()) << form->StatusText().toStdString();
    Saved.clear();
    EXPECT_TRUE(form->SavePendingKedu());
    EXPECT_TRUE(form->StatusText().contains(QString::fromUtf8("(dokumentów: 1)"))) << form->StatusText().toStdString();
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("ADAMSKA")));
    EXPECT_FALSE(SavedXml.contains(QStringLiteral("NOWAK")));

    form->RegistrationSearch()->SetSearchText(QStringLiteral("Nowak"));
    form->RegistrationSearch()->Apply();
    // The search for Nowak stays on while the list goes back to pending ones. Once her ZUA is
    // marked, the list still has Adamska's, yet the grid is empty and the file is refused.
    form->SetPendingOnly(true);
    Saved.clear();
    int annaKey = 0;
    for (int i = 0; i < form->Registrations().size(); ++i)
        if (form->Registrations()[i].Person.Id == anna)
            annaKey = i + 1;
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Umowa"), annaKey, 0));
    ASSERT_TRUE(form->MarkFiled());
    EXPECT_EQ(form->Registrations().size(), 1) << "Ewa's ZUA is pending, outside the search";
    EXPECT_FALSE(form->SavePendingKedu());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Na liście nie ma niezłożonych zgłoszeń ZUA / ZZA / ZWUA."));
    EXPECT_TRUE(Saved.isEmpty());
}

// An employee's registration is marked in the payroll's filings, under the user of the window.
TEST_F(PayerDeclarationsFormTest, AnEmployeesRegistrationIsMarkedFiledInThePayrollsFilings)
{
    const qint32 ewa = Payee(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    AddContract(ewa, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-03-03")});
    auto form = Window(EncodeDate(2025, 3, 12));
    ASSERT_EQ(form->Registrations().size(), 1);
    // The contract started on 3 March and the window is opened on the 12th, so the unfiled
    // registration is already shown as late.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Umowa"), 0, 9).toString(), QStringLiteral("po terminie"));
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Umowa"), 1, 0));
    ASSERT_TRUE(form->MarkFiled()) << form->StatusText().toStdString();
    // The marking is read back from the payroll's own filings and not from the window, with the
    // person and the window's today as the date.
    const TPayrollZusFilings filings = Repo.GetZusFilings(Company);
    ASSERT_EQ(filings.size(), 1);
    EXPECT_EQ(filings[0].PersonId, ewa);
    EXPECT_EQ(filings[0].FiledOn, EncodeDate(2025, 3, 12));
    EXPECT_TRUE(form->Registrations().isEmpty()) << "nothing pending is left";
    form->SetPendingOnly(false);
    ASSERT_EQ(form->Registrations().size(), 1);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Umowa"), 0, 9).toString(), QString::fromUtf8("złożono"));
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Umowa"), 1, 0));
    EXPECT_FALSE(form->MarkFiled()) << "already filed";
}

// Rights are checked twice over: the buttons are grey, and the actions called directly still
// refuse. Printing stays open to the user, as it changes nothing.
TEST_F(PayerDeclarationsFormTest, ViewOnlyUserSeesEverythingButWritesNothing)
{
    TwoMarchBills();
    auto form = Window(EncodeDate(2025, 4, 10), {upView});
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Tylko podgląd - pliki i zgłoszenia wymagają prawa zmian deklaracji płatnika."));
    for (QPushButton* b :
         {WindowPart<QPushButton>(form, "Zapisz plik KEDU (DRA i RCA)..."), WindowPart<QPushButton>(form, "Zapisz plik KEDU..."),
          WindowPart<QPushButton>(form, "Zapisz plik KEDU (niezłożone z listy)..."), WindowPart<QPushButton>(form, "Oznacz jako złożone"),
          WindowPart<QPushButton>(form, "Zapisz PIT-4R..."), WindowPart<QPushButton>(form, "Zapisz PIT-8AR..."),
          WindowPart<QPushButton>(form, "Zapisz PIT-11...")})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Drukuj PIT-11...")->isEnabled());
    EXPECT_FALSE(form->SaveKedu());
    EXPECT_FALSE(form->SavePit4R());
    EXPECT_TRUE(Saved.isEmpty());
}

// With two bills taxed as advances the year has 2 x 213 = 426 for PIT-4R and nothing for PIT-8AR.
// Save and send must give the same refusals, so both go through one loop.
TEST_F(PayerDeclarationsFormTest, PitFilesAndTheirRefusals)
{
    const qint32 anna = TwoMarchBills();
    auto form = Window(EncodeDate(2026, 2, 10));
    // In February 2026 the tax tab opens on 2026, where nothing was paid, so the year of the bills
    // has to be chosen first.
    form->SetTaxYear(2025);
    ASSERT_EQ(form->Tax().AdvanceTotal(), Dc("426"));
    EXPECT_TRUE(form->TaxSummary()->text().startsWith(QString::fromUtf8("Zaliczki w roku: 426,00 zł (stosunek pracy 0,00 zł, zlecenia i dzieła 426,00 zł)")));

    ASSERT_TRUE(form->SavePit4R()) << form->StatusText().toStdString();
    EXPECT_EQ(Saved, QStringList{QStringLiteral("PIT-4R_2025.xml")});
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zapisano plik PIT-4R_2025.xml. Wysyłka do e-Deklaracji - po sprawdzeniu pliku."));

    int sent = 0;
    // The send callback counts its calls and reports success, so sent staying at 0 proves that a
    // refusal comes before anything would leave the program.
    form->SetSendDocument([&](const QString&, int, qint32, const QString&, bool, const QString&) { return ++sent > 0; });
    const QString refusal = QString::fromUtf8("W 2025 r. nie pobrano podatku zryczałtowanego - PIT-8AR nie składa się.");
    Saved.clear();
    for (const auto& [what, action] : {std::pair<const char*, std::function<bool()>>{"save", [&] { return form->SavePit8AR(); }},
                                       {"send", [&] { return form->SendPit8AR(); }}}) {
        EXPECT_FALSE(action()) << what;
        EXPECT_EQ(form->StatusText(), refusal) << what;
    }
    EXPECT_TRUE(Saved.isEmpty());
    EXPECT_EQ(sent, 0);

    // Row -1 takes the focus off the list. The PIT-11 actions work on the focused person and have
    // to ask for one instead of taking the first row.
    form->Pit11View()->SetFocusedRow(-1);
    for (const auto& [what, action] : {std::pair<const char*, std::function<bool()>>{"save", [&] { return form->SavePit11(); }},
                                       {"print", [&] { return form->PrintPit11(); }},
                                       {"send", [&] { return form->SendPit11(); }}}) {
        EXPECT_FALSE(action()) << what;
        EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zaznacz osobę na liście.")) << what;
    }
    ASSERT_EQ(form->Pit11().size(), 1);
    ASSERT_TRUE(LocateGridRow(form->Pit11View(), anna, 0));
    EXPECT_TRUE(form->PrintPit11());
    EXPECT_EQ(Printed, QStringList{QStringLiteral("PIT-11 za 2025 r.")});
}

// The form register as the program loads it, from the schema store, which holds no PIT-8AR schema: the year's
// three files are made for 2026 all the same.
TEST_F(PayerDeclarationsFormTest, TheThreePitFilesOf2026AreSaved)
{
    // The schema store has to be filled before the window makes its first file. For PIT-8AR it has
    // nothing, which must end in a remark in the status and not in a refusal.
    TXmlSchemaRepository store(&Db.Connection());
    store.CreateSchema();
    store.AddMissingBuiltIn();
    const qint32 anna = Payee(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    const qint32 contract = CivilContract(anna, 1, QStringLiteral("2026-03-01"));
    // One bill per kind of tax: the March one is an advance and goes to PIT-4R, the April one is
    // the flat-rate tax of 213 and is the whole of PIT-8AR.
    Bill(anna, contract, QStringLiteral("2026-03-10"), 1);
    Bill(anna, contract, QStringLiteral("2026-04-10"), 2);
    auto form = Window(EncodeDate(2027, 1, 20));
    form->SetTaxYear(2026);
    ASSERT_EQ(form->Tax().LumpSumTotal(), Dc("213"));

    ASSERT_TRUE(form->SavePit4R()) << form->StatusText().toStdString();
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("<Rok>2026</Rok>")));
    ASSERT_TRUE(form->SavePit8AR()) << form->StatusText().toStdString();
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("wersjaSchemy=\"1-0E\">PIT-8AR</KodFormularza>"))) << SavedXml.toStdString();
    EXPECT_TRUE(form->StatusText().endsWith(QString::fromUtf8(" Brak schematu PIT-8AR (14) w programie - plik nie został sprawdzony schematem.")))
        << form->StatusText().toStdString();
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("<Rok>2026</Rok>")));
    ASSERT_TRUE(LocateGridRow(form->Pit11View(), anna, 0));
    ASSERT_TRUE(form->SavePit11()) << form->StatusText().toStdString();
    // The PIT-11 is named after the person's PESEL, read here from the table, so files of several
    // people for one year do not share a name.
    EXPECT_EQ(Saved, (QStringList{QStringLiteral("PIT-4R_2026.xml"), QStringLiteral("PIT-8AR_2026.xml"),
                                  QStringLiteral("PIT-11_2026_%1.xml").arg(Scalar(QStringLiteral("SELECT pesel FROM umowa_wykonawca WHERE id = %1").arg(anna)))}));
}

// The save dialog may give another name than the one proposed: the status names the file written.
TEST_F(PayerDeclarationsFormTest, TheStatusNamesTheFileTheUserChose)
{
    TwoMarchBills();
    QTemporaryDir dir;
    auto form = std::make_unique<TfrmPayerDeclarations>(nullptr, &Repo, Firm,
                                                        TCivilContractAccess{QStringLiteral("kadry"), {}, TUserPermissions({upView, upAdd, upEdit})},
                                                        EncodeDate(2026, 4, 10));
    QString chosen;
    // The dialog holds a reference to chosen and reads it at each save, so the test changes the
    // user's answer by assigning a new name. The name proposed by the window is ignored on
    // purpose.
    form->SaveDialog = [&](const QString&) { return dir.filePath(chosen); };
    form->SetTaxYear(2025);
    chosen = QStringLiteral("zaliczki roczne.xml");
    ASSERT_TRUE(form->SavePit4R()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zapisano plik zaliczki roczne.xml. Wysyłka do e-Deklaracji - po sprawdzeniu pliku."));
    form->SetZusPeriod(2025, 3);
    chosen = QStringLiteral("marzec.xml");
    ASSERT_TRUE(form->SaveKedu()) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zapisano plik marzec.xml (DRA"))) << form->StatusText().toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(chosen)));
}

// The send history decides whether a PIT-11 may go out again: a rejected one does not count, an
// accepted one stops the next send, and the correction box opens the way. The right to send is
// checked separately on a second window.
TEST_F(PayerDeclarationsFormTest, AnAcceptedPit11BlocksASecondSendUnlessItIsACorrection)
{
    const qint32 anna = TwoMarchBills();
    auto form = Window(EncodeDate(2026, 2, 10));
    form->SendRepository = &Sends;
    QStringList calls;
    // Each call is written down as one line. Without a correction the last part is empty, which is
    // why the first expected line ends with a space.
    form->SetSendDocument([&](const QString& ADocument, int AYear, qint32 APerson, const QString& AName, bool ACorrection, const QString& AXml) {
        calls << Format(QStringLiteral("%s %d %d %s %s"), ADocument, AYear, APerson, AName, ACorrection ? QStringLiteral("korekta") : QString());
        EXPECT_TRUE(AXml.contains(QStringLiteral("PIT-11")));
        return true;
    });
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Wyślij PIT-11...")->isEnabled());
    ASSERT_TRUE(LocateGridRow(form->Pit11View(), anna, 0));

    StoredSend(QStringLiteral("PIT-11"), 2025, anna, 401);
    EXPECT_TRUE(form->SendPit11()) << "a rejected send does not block: " << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Wysłano PIT-11 za 2025 - stan w zakładce e-Deklaracje (pobierz UPO)."));
    // The document's name is stored in small letters to show that the duplicate check ignores
    // case. The rejected send of 401 is still in the history beside it.
    StoredSend(QStringLiteral("pit-11"), 2025, anna, 200);
    EXPECT_FALSE(form->SendPit11());
    EXPECT_EQ(form->StatusText(),
              Format(QString::fromUtf8("PIT-11 za 2025 już przyjęty (UPO z %s) - kolejna wysyłka tylko jako korekta (zaznacz „Korekta”)."),
                     DateTimeToText(EncodeDate(2026, 2, 11) + 0.5)));
    EXPECT_TRUE(form->StatusIsError());
    WindowPart<QCheckBox>(form, "chkPit11Correction")->setChecked(true);
    EXPECT_TRUE(form->SendPit11());
    // Two lines for three attempts: the blocked one did not reach the callback.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("PIT-11 2025 %1 Nowak Anna ").arg(anna), QStringLiteral("PIT-11 2025 %1 Nowak Anna korekta").arg(anna)}));

    // Here the send function is bound but the right is missing. The button stays grey and a direct
    // call is refused as well, so binding a function does not grant the right.
    auto noRight = Window(EncodeDate(2026, 2, 10), {upView, upAdd, upEdit});
    noRight->SetSendDocument([&](const QString&, int, qint32, const QString&, bool, const QString&) { return true; });
    EXPECT_FALSE(WindowPart<QPushButton>(noRight, "Wyślij PIT-11...")->isEnabled());
    EXPECT_FALSE(noRight->SendPit4R());
    EXPECT_EQ(noRight->StatusText(), QString::fromUtf8("Wysyłka deklaracji wymaga prawa „Wysyłka” do deklaracji płatnika."));
}

// Income from a payroll list alone must land in the employment column (3) and leave the contract
// column (4) at zero, with a remark pointing to the employment lines of the form.
TEST_F(PayerDeclarationsFormTest, APayrollOnlyPersonIsNotedAsEmployment)
{
    const qint32 ewa = AddPerson(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
    const qint32 contract = AddContract(ewa, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
    ApprovedMarchItem(contract, [](TPayrollItem& AItem) {
        AItem.TaxRevenue = Dc("5000");
        AItem.Tax = Dc("300");
    });
    auto form = Window(EncodeDate(2026, 2, 10));
    ASSERT_EQ(GridRowCount(form->Pit11View()), 1);
    EXPECT_TRUE(GetGridValue(form->Pit11View(), 0, 9).toString().startsWith(QStringLiteral("stosunek pracy (wiersz 1-3)")));
    EXPECT_EQ(GetGridValue(form->Pit11View(), 0, 4).value<Currency>(), Currency()) << "no contract revenue";
    EXPECT_GT(GetGridValue(form->Pit11View(), 0, 3).value<Currency>(), Currency());
}

// Adds the rows of a month with several kinds of payment. The transfer callbacks are left unbound,
// so each test decides whether transfers are available.
class PayerPaymentsFormTest : public PayerDeclarationsFormTest {
protected:
    // Five payments of March: the net pay of three bills, the ZUS transfer and the PIT-4R advances.
    void FiveMarchPayments()
    {
        // The company's ZUS account has to be saved before the window opens, as it is the account
        // the ZUS payment of the month goes to.
        TContractPayerSettings settings = Repo.Persons().GetPayerSettings(Company);
        settings.ZusAccount = QStringLiteral("93600000020260017556000000");
        Repo.Persons().SavePayerSettings(settings, QStringLiteral("anna"));
        TwoMarchBills();
        const qint32 ewa = Payee(QStringLiteral("Adamska"), QStringLiteral("Ewa"));
        MarchBill(ewa, CivilContract(ewa, 1, QStringLiteral("2025-03-01")), 20);
    }
};

// With neither PaymentKeys nor CreatePayment set the list still shows what is owed, but the button
// is off, CreatePayments returns 0 and the summary explains why.
TEST_F(PayerPaymentsFormTest, WithoutATransferFunctionTheListIsAStatement)
{
    FiveMarchPayments();
    auto form = Window(EncodeDate(2025, 4, 10));
    ASSERT_FALSE(form->Payments().isEmpty());
    EXPECT_TRUE(form->PaymentSummary()->text().endsWith(QString::fromUtf8(" Przelewy niedostępne w programie - zestawienie płatności.")));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Utwórz przelewy robocze")->isEnabled());
    EXPECT_EQ(form->CreatePayments(), 0);
    // Counting the tax rows makes sure the loop really checked one. Grid row i and Payments()[i]
    // are the same payment, and the account is described by the company's NIP.
    int taxRows = 0;
    for (int i = 0; i < form->Payments().size(); ++i)
        if (IsTaxPaymentKind(form->Payments()[i].Kind)) {
            ++taxRows;
            EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Rodzaj"), i, 3).toString(),
                      QStringLiteral("mikrorachunek podatkowy (NIP 5260250274)"));
        }
    EXPECT_EQ(taxRows, 1) << "the PIT-4R of the bills";
}

// The second transfer fails, so the run must stop there, keep the first one and name the payment
// that failed. It returns the number created, 1, and not the number tried.
TEST_F(PayerPaymentsFormTest, TheFirstFailingTransferStopsAndAKeyInOtherCaseCounts)
{
    FiveMarchPayments();
    QStringList created;
    auto form = Window(EncodeDate(2025, 4, 10));
    // Plays the store of transfers already made. Giving the keys back in capitals proves that the
    // window matches them to its payments without regard to case.
    form->PaymentKeys = [&] {
        QStringList keys;
        for (const QString& k : created)
            keys << k.toUpper();
        return keys;
    };
    form->CreatePayment = [&](const TPayerPayment& APayment) {
        // One key in the list means this is the second payment, and throwing before the key is
        // added leaves created with the successful one alone.
        if (created.size() == 1)
            throw ETestTransferError(QString::fromUtf8("Nieprawidłowy rachunek."));
        created << APayment.Key;
    };
    // The window loaded its payments when it was built, before these callbacks existed, so they
    // are loaded again to become open for transfer.
    form->LoadPayments();
    int open = 0;
    for (const TPayerPayment& p : form->Payments())
        open += p.CanTransfer() ? 1 : 0;
    // Three net pays, one ZUS transfer and one tax payment.
    ASSERT_EQ(open, 5);
    ASSERT_TRUE(WindowPart<QPushButton>(form, "Utwórz przelewy robocze")->isEnabled());
    EXPECT_EQ(form->CreatePayments(), 1);
    ASSERT_EQ(created.size(), 1);
    const TPayerPayment* second = nullptr;
    int firstRow = -1;
    // Finds the first two payments that can be transferred, skipping others, because
    // CreatePayments works in list order. The first still passes CanTransfer after its transfer
    // was made, so seen == 0 gives its row and seen == 1 the payment that failed.
    for (int i = 0, seen = 0; i < form->Payments().size(); ++i) {
        const TPayerPayment& p = form->Payments()[i];
        if (!p.CanTransfer())
            continue;
        if (seen == 0)
            firstRow = i;
        if (seen++ == 1)
            second = &p;
    }
    ASSERT_TRUE(second);
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Nie utworzono przelewu (%s, %s): Nieprawidłowy rachunek."), PayerPaymentKindText(second->Kind),
                                         second->RecipientName));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Rodzaj"), firstRow, 7).toString(), QStringLiteral("przelew utworzony"))
        << "the upper-cased key counts";
    EXPECT_TRUE(form->PaymentSummary()->text().endsWith(QString::fromUtf8(" Przelewy eksportuje się do banku w oknie „Przelewy”.")));
}

// A fixture of its own name for the send history; it adds nothing to its base.
class PayerSendsFormTest : public PayerDeclarationsFormTest {};

// A UPO can be saved once a document is accepted, under a name made of the document, the year and
// the gateway's reference. Three sends cover the waiting state, an ordinary reference and one with
// characters that would act as a path.
TEST_F(PayerSendsFormTest, TheUpoOfAnAcceptedSendIsSavedUnderASafeName)
{
    auto form = Window(EncodeDate(2026, 2, 10));
    form->SendRepository = &Sends;
    const TPayerSend pending = StoredSend(QStringLiteral("PIT-4R"), 2025, 0, 300);
    const TPayerSend accepted = StoredSend(QStringLiteral("PIT-11"), 2025, 7, 200, QStringLiteral("AB12-cd_3"), QStringLiteral("<upo/>"));
    const TPayerSend steering = StoredSend(QStringLiteral("PIT-11"), 2025, 8, 200, QStringLiteral("../../etc/x y"), QStringLiteral("<upo/>"));
    // SendRepository was set after the window was built, so the history has to be loaded by hand
    // to show the three rows.
    form->LoadSends();
    ASSERT_EQ(form->Sends().size(), 3);
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Rok"), pending.Id, 0));
    EXPECT_FALSE(form->SaveSelectedUpo());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("UPO jest dostępne dla dokumentu przyjętego - pobierz stan i UPO."));
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Rok"), accepted.Id, 0));
    EXPECT_TRUE(form->SaveSelectedUpo());
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Rok"), steering.Id, 0));
    EXPECT_TRUE(form->SaveSelectedUpo());
    // Letters, digits, hyphens and underscores stay; other characters become underscores one for
    // one. The six characters "../../" give six of them, and with the separator after 2025 there
    // are seven in a row.
    EXPECT_EQ(Saved, (QStringList{QStringLiteral("UPO_PIT-11_2025_AB12-cd_3.xml"), QStringLiteral("UPO_PIT-11_2025_______etc_x_y.xml")}));
    EXPECT_EQ(SavedXml, QStringLiteral("<upo/>"));
}

// Checks the SaveXml the window has by itself, so Window() is not used. The user may just view:
// the rights are checked by the actions that call SaveXml, not by SaveXml.
TEST_F(PayerSendsFormTest, TheDefaultSaveWritesUtf8WithoutAMarkPrivateToTheUser)
{
    QTemporaryDir dir;
    auto form = std::make_unique<TfrmPayerDeclarations>(nullptr, &Repo, Firm, TCivilContractAccess{QStringLiteral("kadry"), {}, {upView}},
                                                        EncodeDate(2026, 2, 10));
    QString proposed;
    form->SaveDialog = [&](const QString& AName) {
        proposed = AName;
        return dir.filePath(QStringLiteral("plik.xml"));
    };
    ASSERT_TRUE(form->SaveXml(QStringLiteral("PIT-4R_2025.xml"), QString::fromUtf8("<a>zażółć</a>")));
    EXPECT_EQ(proposed, QStringLiteral("PIT-4R_2025.xml"));
    QFile file(dir.filePath(QStringLiteral("plik.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text has 13 characters, four of them Polish letters of two bytes, so the file has 17
    // bytes. A byte order mark would add three more and break the comparison.
    EXPECT_EQ(file.readAll(), QString::fromUtf8("<a>zażółć</a>").toUtf8());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An empty path is how the dialog reports a cancel; the save then returns false.
    form->SaveDialog = [](const QString&) { return QString(); };
    EXPECT_FALSE(form->SaveXml(QStringLiteral("x.xml"), QStringLiteral("<a/>"))) << "a cancelled dialog";
}

// The gateway's exchange of "Pobierz stan i UPO" runs on a worker: the main thread's loop turns meanwhile.
TEST_F(PayerSendsFormTest, TheStateIsFetchedOffTheWindowsThreadAndARejectionShowsAsAnError)
{
    TEDeclarationFakeServer gateway;
    gateway.SetUpoAnswer({408, QStringLiteral("Dokument odrzucony"), {}, {}});
    auto form = Window(EncodeDate(2026, 2, 10));
    form->SendRepository = &Sends;
    bool turnedDuringExchange = false;
    form->RequestUpo = [&](const TPayerSend& ASend) {
        // The timer is queued on the main thread before the exchange starts. It can fire during
        // the exchange if the window's loop keeps turning, and it then sees the background work
        // running; otherwise the flag stays false.
        QTimer::singleShot(0, [&] { turnedDuringExchange = TAppBackgroundWork::RunningCount() > 0; });
        TPayerSend fresh;
        RefreshPayerSendStatus(fresh, &Sends, ASend, nullptr);
        return true;
    };
    form->LoadSends();
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Pobierz stan i UPO")->isEnabled());
    // The send carries the reference that the fake gateway uses. It is added after the first load,
    // so the history is loaded once more before its row can be found.
    const TPayerSend sent = StoredSend(QStringLiteral("PIT-11"), 2025, 7, 300, QStringLiteral("REF-E-DEKL-0001"));
    form->LoadSends();
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Rok"), sent.Id, 0));
    form->show();
    EXPECT_TRUE(form->RequestSelectedUpo());
    EXPECT_TRUE(turnedDuringExchange) << "the exchange ran on the window's thread";
    TPayerSend stored;
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_EQ(stored.Status, 408);
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("PIT-11 za 2025: %s."), stored.StateText()));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(FocusedGridInt(WindowPart<TGridTableView>(form, "Rok"), 0), sent.Id) << "the row is focused again";

    // The next exchange fails as a whole, unlike the rejection above, which was a proper answer:
    // there the request returned true with an error status, here it returns false.
    gateway.FailNext(QStringLiteral("Awaria bramki"));
    EXPECT_FALSE(form->RequestSelectedUpo());
    EXPECT_TRUE(form->StatusIsError());
}

// The send dialog as the opener binds it, answered by the user: the payer's own data authorise the send.
class PayerSendPanelTest : public PayerDeclarationsFormTest {
protected:
    // The personal data are put into Firm before the window and the send dialog get it, as
    // authorisation without a signature rests on the payer's own name and birth date. The
    // callbacks come next and LoadSends last, so the history is read from the bound repository.
    std::unique_ptr<TfrmPayerDeclarations> BoundWindow()
    {
        Firm.FirstName = QStringLiteral("Jan");
        Firm.LastName = QStringLiteral("Kowalski");
        Firm.BirthDate = EncodeDate(1980, 5, 17);
        auto form = Window(EncodeDate(2026, 2, 10));
        form->SendRepository = &Sends;
        // Turns the window's arguments into a request and opens the real send dialog. The result
        // of Execute goes back to the window, which words its status by it.
        form->SetSendDocument([this](const QString& ADocument, int AYear, qint32 APersonId, const QString& APersonName, bool ACorrection,
                                     const QString& AXml) {
            const TPelvanSendRequest request = PelvanSendRequest(Company, ADocument, AYear, APersonId, APersonName, ACorrection, AXml);
            TPayerSend sent;
            return TfrmPelvanEDeclarationSend::Execute(&Sends, Firm, request, QStringLiteral("kadry"), true, sent);
        });
        form->RequestUpo = [this](const TPayerSend& ASend) {
            TPayerSend fresh;
            // The refresh writes the new state to the history through Sends; fresh is dropped, so
            // the window has to read the row from there.
            RefreshPayerSendStatus(fresh, &Sends, ASend, nullptr);
            return true;
        };
        form->LoadSends();
        return form;
    }

    // "Wyślij PIT-11..." pressed, then "Wyślij" of the send dialog with the authorisation data; ABeforeSend
    // runs just before that press.
    bool SendPit11ByTheDialog(TfrmPayerDeclarations& AForm, const std::function<void()>& ABeforeSend = {})
    {
        bool sent = false;
        TKeyScript script;
        // SendPit11 does not return until the dialog is closed, so the following steps run inside
        // this call, from the dialog's own event loop. sent gets its value when the dialog has
        // gone.
        script.Then("the window", [] { return true; }, [&] { sent = AForm.SendPit11(); });
        script.Then("the send dialog", [] { return Modal<TfrmPelvanEDeclarationSend>() != nullptr; }, [&] {
            TfrmPelvanEDeclarationSend* dialog = Modal<TfrmPelvanEDeclarationSend>();
            // Answers the dialog's question with yes; otherwise a message box would wait for a
            // user.
            dialog->ConfirmFunc = [](const QString&) { return true; };
            dialog->SendControls()->SetMethod(TEDeclarationSendMethod::esmAuthData);
            // Runs straight before the click so that a timer queued here fires during the exchange
            // and not while the dialog is merely open.
            if (ABeforeSend)
                ABeforeSend();
            dialog->SendButton()->click();
        });
        script.Then("the window again", [] { return QApplication::activeModalWidget() == nullptr; }, [] {});
        // Waiting for no modal window at the end makes sure the dialog closed by itself. A step
        // that gets stuck fails the test under its own name.
        EXPECT_EQ(script.Run(20000), QString());
        return sent;
    }
};

// Against the fake e-Deklaracje: the PIT-11 goes out from the dialog with its exchange on a worker under the
// panel's wait, the state brings the receipt into the history and the UPO is saved under the send's name.
TEST_F(PayerSendPanelTest, APit11IsSentItsStateFetchedAndItsUpoSavedThroughThePanel)
{
    TEDeclarationFakeServer gateway;
    const qint32 anna = TwoMarchBills();
    auto form = BoundWindow();
    form->show();
    ASSERT_TRUE(LocateGridRow(form->Pit11View(), anna, 0));
    EXPECT_EQ(form->SendPanel().Kind().Title, QStringLiteral("e-Deklaracje"));

    // The flag turns true if the main thread's loop runs the timer while background work is going
    // on, which shows that the dialog does not freeze during the exchange.
    bool offThread = false;
    ASSERT_TRUE(SendPit11ByTheDialog(*form, [&] { QTimer::singleShot(0, [&] { offThread = TAppBackgroundWork::RunningCount() > 0; }); }))
        << form->StatusText().toStdString();
    EXPECT_TRUE(offThread) << "the send's exchange ran on the window's thread";
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Wysłano PIT-11 za 2025 - stan w zakładce e-Deklaracje (pobierz UPO)."));
    // Exactly one call shows that sending does not ask for the state too; that request comes from
    // RequestSelectedUpo further down.
    ASSERT_EQ(gateway.Calls().size(), 1);
    EXPECT_EQ(gateway.Calls()[0].Operation, QStringLiteral("sendUnsignDocument"));
    EXPECT_TRUE(QString::fromUtf8(gateway.Calls()[0].Document).contains(QStringLiteral("PIT-11")));
    // The history is listed by the year of the declaration, 2025, and not by the year of sending,
    // 2026.
    WindowPart<TFilterComboBox>(form, "Rok deklaracji")->setCurrentIndex(WindowPart<TFilterComboBox>(form, "Rok deklaracji")->findText(QStringLiteral("2025")));
    ASSERT_EQ(form->Sends().size(), 1) << "the dialog's send is in the history the window lists";
    const TPayerSend sent = form->Sends()[0];
    EXPECT_EQ(sent.ReferenceId, QStringLiteral("REF-E-DEKL-0001"));
    EXPECT_EQ(sent.PersonId, anna);

    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Rok"), sent.Id, 0));
    EXPECT_FALSE(form->SaveSelectedUpo()) << "no receipt before the state is asked";
    EXPECT_TRUE(Saved.isEmpty());
    ASSERT_TRUE(form->RequestSelectedUpo()) << form->StatusText().toStdString();
    EXPECT_EQ(gateway.Calls().last().Operation, QStringLiteral("requestUPO"));
    EXPECT_EQ(gateway.Calls().last().RefId, QStringLiteral("REF-E-DEKL-0001"));
    TPayerSend stored;
    // The state is read from the store, because the refresh keeps its result there; the status
    // text is then compared with the stored state's own wording.
    ASSERT_TRUE(Sends.FindSend(sent.Id, stored));
    EXPECT_TRUE(stored.IsAccepted());
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("PIT-11 za 2025: %s."), stored.StateText()));
    EXPECT_FALSE(form->StatusIsError());

    // A marker text set beforehand: if saving the UPO wrote a status of its own, the marker would
    // be gone.
    form->SetStatus(QStringLiteral("przed zapisem"));
    ASSERT_TRUE(form->SaveSelectedUpo());
    EXPECT_EQ(Saved, QStringList{QStringLiteral("UPO_PIT-11_2025_REF-E-DEKL-0001.xml")});
    EXPECT_EQ(SavedXml, stored.Upo);
    EXPECT_TRUE(SavedXml.contains(QStringLiteral("REF-E-DEKL-0001")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("przed zapisem")) << "saving the UPO says nothing of its own";
}

// A gateway that never answers: "Przerwij" ends the send, the dialog closes and the window says the send was
// stopped, with nothing in the history; without the send right nobody asks the gateway for a state.
TEST_F(PayerSendPanelTest, PrzerwijStopsTheSendAndNoStateIsAskedWithoutTheRight)
{
    TEDeclarationFakeServer gateway;
    const qint32 anna = TwoMarchBills();
    auto form = BoundWindow();
    form->show();
    ASSERT_TRUE(LocateGridRow(form->Pit11View(), anna, 0));
    // The send goes to a second local server that stays silent, so that the wait lasts long enough
    // to be interrupted.
    TLoopbackTrickleServer silent(1, 120000);
    TEDeclarationEndpoints endpoints = EDeclarationEndpoints();
    // Keeps the addresses that lead to the fake gateway. They are shared by the whole process and
    // have to be put back after the silent server was used.
    const TEDeclarationEndpoints fake = endpoints;
    endpoints.UrlOverride = QStringLiteral("http://127.0.0.1:%1/uslugi/dokumenty").arg(silent.Port());
    SetEDeclarationEndpoints(endpoints);
    // Must exist before the send starts, since the send blocks this function until the dialog
    // closes. It remembers the step shown when it pressed the button.
    TAppPrzerwijPresser presser(800);
    EXPECT_FALSE(SendPit11ByTheDialog(*form));
    // Put back before the first ASSERT that follows, which could leave the test early and let
    // later tests talk to the silent server.
    SetEDeclarationEndpoints(fake);
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Wysyłanie PIT-11 za 2025 do e-Deklaracji..."));
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Przerwano wysyłkę PIT-11 za 2025 - nie zapisano jej w historii wysyłek."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(Sends.GetSends(Company, 0).isEmpty());

    const TPayerSend sent = StoredSend(QStringLiteral("PIT-11"), 2025, anna, 300, QStringLiteral("REF-E-DEKL-0001"));
    auto viewer = std::make_unique<TfrmPayerDeclarations>(nullptr, &Repo, Firm, TCivilContractAccess{QStringLiteral("kadry"), {}, {upView}},
                                                          EncodeDate(2026, 2, 10));
    viewer->SendRepository = &Sends;
    // Throws if it is called at all, so a window that asked in spite of the missing right would
    // show this text in place of the refusal expected below.
    viewer->RequestUpo = [](const TPayerSend&) -> bool { throw EPayerSendError(QStringLiteral("zapytano bramkę")); };
    viewer->LoadSends();
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(viewer, "Rok"), sent.Id, 0));
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Pobierz stan i UPO")->isEnabled());
    EXPECT_FALSE(viewer->RequestSelectedUpo());
    EXPECT_EQ(viewer->StatusText(), QString::fromUtf8("Wysyłka deklaracji wymaga prawa „Wysyłka” do deklaracji płatnika."));
    // The interrupted send went to the silent server and the viewer asked for nothing, so the fake
    // gateway has no calls on record.
    EXPECT_TRUE(gateway.Calls().isEmpty());
}

} // namespace

namespace {

// Uses the store fixture outside a running test. TestBody is pure virtual in googletest and needs
// a body before an object can be made, and the using lines open the protected members. No runner
// calls SetUp on it, so the window can rely just on what construction prepared.
struct TPayerDeclarationsWindowContext : TPayrollStoreTest {
    void TestBody() override {}
    using TPayrollStoreTest::Company;
    using TPayrollStoreTest::Repo;
};

} // namespace

// Gives the window catalog a sample opened on 10 April 2025 with every right, without bills or
// contracts of its own. The send and transfer callbacks stay unbound.
ARDENO_APP_WINDOW(PayerDeclarationsForm, [] {
    auto context = std::make_shared<TPayerDeclarationsWindowContext>();
    TCompany c;
    c.Id = context->Company;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Nip = QStringLiteral("5260250274");
    auto form = std::make_unique<TfrmPayerDeclarations>(nullptr, &context->Repo, c,
                                                        TCivilContractAccess{QStringLiteral("kadry"), {}, {upView, upAdd, upEdit, upSend}},
                                                        EncodeDate(2025, 4, 10));
    // The form holds a pointer to the context's repository, so the context travels with it and has
    // to live at least as long as the window.
    return AppWindowSample(std::move(form), context);
});
