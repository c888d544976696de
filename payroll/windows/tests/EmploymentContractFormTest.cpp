// The contract window over a real payroll store: the fields round-trip through
// the controls, the ZUS termination data a fixed-term contract gets by itself,
// the persons offered, the tab a faulty field opens, the read-only mode, and
// Execute handing back a contract saved before a cancel.

#include "payroll/model/uEmploymentTermination.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/windows/uEmploymentContractForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct TContractSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TCompany Company;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

TPayrollAccess AccessWith(TUserPermissions AEmployment)
{
    TPayrollAccess a;
    a.UserName = QStringLiteral("anna");
    a.Employment = AEmployment;
    a.Payrolls = {upView};
    return a;
}

ARDENO_APP_WINDOW(EmploymentContractForm, [] {
    auto store = std::make_shared<TContractSampleStore>();
    store->Company.Id = store->Db.AddCompany();
    store->Company.ShortName = QStringLiteral("Firma testowa");
    store->Company.Nip = QStringLiteral("5260250274");
    const TEmploymentContract c = NewEmploymentContract(store->Company.Id, 0, EncodeDate(2025, 6, 16));
    return AppWindowSample(
        std::make_unique<TfrmEmploymentContract>(nullptr, &store->Repo, store->Company, c, AccessWith({upView, upAdd, upEdit})), store);
});

class EmploymentContractFormTest : public TPayrollStoreTest {
protected:
    EmploymentContractFormTest()
    {
        FCompany.Id = Company;
        FCompany.ShortName = QStringLiteral("Firma testowa");
        FCompany.Nip = QStringLiteral("5260250274");
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    }

    static TPayrollAccess Full() { return AccessWith({upView, upAdd, upEdit, upDelete}); }

    TEmploymentContract Draft(TEmploymentKind AKind = TEmploymentKind::ekIndefinite)
    {
        TEmploymentContract c = NewEmploymentContract(Company, Person, EncodeDate(2025, 3, 1));
        c.Number = QStringLiteral("UP/1/2025");
        c.Kind = AKind;
        c.EndDate = EmploymentKindHasEndDate(AKind) ? EncodeDate(2025, 12, 31) : 0;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Currency::FromString(QStringLiteral("6543.21"));
        return c;
    }

    TEmploymentContract Stored(TEmploymentContract AContract)
    {
        Repo.SaveContract(AContract, QStringLiteral("anna"));
        return AContract;
    }

    std::unique_ptr<TfrmEmploymentContract> Form(const TEmploymentContract& AContract, const TPayrollAccess& AAccess = Full())
    {
        return std::make_unique<TfrmEmploymentContract>(nullptr, &Repo, FCompany, AContract, AAccess);
    }

    void Deactivate(qint32 APersonId) { Exec(QStringLiteral("UPDATE umowa_wykonawca SET aktywny = 0 WHERE id = %1").arg(APersonId)); }

    TCompany FCompany;
    qint32 Person = 0;
};

TEST_F(EmploymentContractFormTest, EveryFieldRoundTripsThroughTheControls)
{
    TEmploymentContract c = Draft(TEmploymentKind::ekFixedTerm);
    c.ConclusionDate = EncodeDate(2025, 2, 20);
    c.SettledFrom = EncodeDate(2025, 4, 1);
    c.WorkPlace = QStringLiteral("Kraków");
    c.WorkTimeNumerator = 3;
    c.WorkTimeDenominator = 4;
    c.CostsKind = TEmploymentCostsKind::eckIncreased;
    c.CopyrightPercent = 40;
    c.SicknessInsuredFrom = EncodeDate(2025, 2, 1);
    c.NoWaitingPeriod = true;
    c.PreviousSickDays = 5;
    c.PriorExperienceMonths = 27;
    c.Education = TEducationLevel::elHigher;
    c.FirstJob = true;
    c.WorkTimeSystem = TWorkTimeSystem::wtsEquivalent;
    c.SettlementMonths = 3;
    c.LimitedNightWork = true;
    c.OccupationCode = QStringLiteral("411003");
    c.TerminationModeCode = QStringLiteral("23R");
    c.TerminationLegalCode = QStringLiteral("402");
    c.TerminationInitiatedBy = 1;
    c.SpecialConditions = true;
    c.FundsExemptTo = EncodeDate(2026, 2, 28);
    c.Notes = QStringLiteral("aneks w drodze");
    c = Stored(c);

    auto f = Form(c);
    EXPECT_EQ(f->PriorYearsEdit()->Value().toInt(), 2);
    EXPECT_EQ(f->PriorMonthsEdit()->Value().toInt(), 3);
    EXPECT_EQ(f->SettlementCombo()->currentText(), QStringLiteral("3 miesiące (kwartał)"));
    EXPECT_TRUE(f->TerminationModeCombo()->currentText().startsWith(QStringLiteral("23R - ")));
    EXPECT_EQ(f->TitleText(), QStringLiteral("Umowa o pracę UP/1/2025"));
    EXPECT_EQ(f->SubtitleText(), QStringLiteral("Firma testowa (NIP 526-025-02-74)"));

    const TEmploymentContract r = f->ReadContract();
    EXPECT_EQ(r.Id, c.Id);
    EXPECT_EQ(r.PersonId, Person);
    EXPECT_EQ(r.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(r.Kind, c.Kind);
    EXPECT_EQ(r.ConclusionDate, c.ConclusionDate);
    EXPECT_EQ(r.StartDate, c.StartDate);
    EXPECT_EQ(r.EndDate, c.EndDate);
    EXPECT_EQ(r.SettledFrom, c.SettledFrom);
    EXPECT_EQ(r.WorkPlace, c.WorkPlace);
    EXPECT_EQ(r.WorkTimeNumerator, 3);
    EXPECT_EQ(r.WorkTimeDenominator, 4);
    EXPECT_EQ(r.MonthlySalary, c.MonthlySalary);
    EXPECT_EQ(r.CostsKind, c.CostsKind);
    EXPECT_EQ(r.CopyrightPercent, 40);
    EXPECT_EQ(r.SicknessInsuredFrom, c.SicknessInsuredFrom);
    EXPECT_TRUE(r.NoWaitingPeriod);
    EXPECT_EQ(r.PreviousSickDays, 5);
    EXPECT_EQ(r.PriorExperienceMonths, 27);
    EXPECT_EQ(r.Education, c.Education);
    EXPECT_TRUE(r.FirstJob);
    EXPECT_EQ(r.WorkTimeSystem, c.WorkTimeSystem);
    EXPECT_EQ(r.SettlementMonths, 3);
    EXPECT_TRUE(r.LimitedNightWork);
    EXPECT_EQ(r.OccupationCode, c.OccupationCode);
    EXPECT_EQ(r.TerminationModeCode, QStringLiteral("23R"));
    EXPECT_EQ(r.TerminationLegalCode, QStringLiteral("402"));
    EXPECT_EQ(r.TerminationInitiatedBy, 1);
    EXPECT_TRUE(r.SpecialConditions);
    EXPECT_EQ(r.FundsExemptTo, c.FundsExemptTo);
    EXPECT_EQ(r.Notes, c.Notes);
}

TEST_F(EmploymentContractFormTest, AContractWithAnEndDateGetsTheExpiryTerminationUnlessItHasSome)
{
    struct Case {
        const char* Name;
        TEmploymentKind Kind;
        QString StoredMode;
        QString Mode;
        QString Legal;
        QString Side;
    };
    const Case cases[] = {
        {"fixed term", TEmploymentKind::ekFixedTerm, {}, "28R", "407", "2 - pracodawca"},
        {"probation", TEmploymentKind::ekProbation, {}, "28R", "407", "2 - pracodawca"},
        {"indefinite", TEmploymentKind::ekIndefinite, {}, "brak danych", "brak danych", "brak danych"},
        {"fixed term with a mode", TEmploymentKind::ekFixedTerm, "23R", "23R", "brak danych", "brak danych"},
    };
    for (const Case& k : cases) {
        TEmploymentContract c = Draft(k.Kind);
        if (k.Kind == TEmploymentKind::ekProbation)
            c.EndDate = EncodeDate(2025, 5, 31);
        c.TerminationModeCode = k.StoredMode;
        auto f = Form(c);
        EXPECT_TRUE(f->TerminationModeCombo()->currentText().startsWith(k.Mode)) << k.Name;
        EXPECT_TRUE(f->TerminationLegalCombo()->currentText().startsWith(k.Legal)) << k.Name;
        EXPECT_EQ(f->TerminationSideCombo()->currentText(), k.Side) << k.Name;
    }

    auto f = Form(Draft(TEmploymentKind::ekFixedTerm));
    ASSERT_TRUE(f->Save());
    const TEmploymentContract saved = Repo.GetContracts(Company, 0).value(0);
    EXPECT_EQ(saved.TerminationModeCode, QStringLiteral("28R"));
    EXPECT_EQ(saved.TerminationLegalCode, QStringLiteral("407"));
    EXPECT_EQ(saved.TerminationInitiatedBy, 2);
}

TEST_F(EmploymentContractFormTest, ChangingANewContractToFixedTermFillsTheTerminationOnce)
{
    auto f = Form(Draft());
    EXPECT_EQ(f->TerminationModeCombo()->currentIndex(), 0);
    f->KindCombo()->setCurrentIndex(static_cast<int>(TEmploymentKind::ekFixedTerm));
    EXPECT_TRUE(f->TerminationModeCombo()->currentText().startsWith(QStringLiteral("28R")));

    f->TerminationSideCombo()->setCurrentIndex(1);
    f->KindCombo()->setCurrentIndex(static_cast<int>(TEmploymentKind::ekProbation));
    EXPECT_EQ(f->TerminationSideCombo()->currentText(), QStringLiteral("1 - pracownik"));
    EXPECT_FALSE(f->SuggestExpiry());
}

TEST_F(EmploymentContractFormTest, OffersActivePersonsAndTheContractsOwnInactiveOne)
{
    const qint32 gone = AddPerson(QStringLiteral("Zieliński"), QStringLiteral("Piotr"));
    const qint32 other = AddPerson(QStringLiteral("Kowalska"), QStringLiteral("Ewa"));
    TEmploymentContract c = Draft();
    c.PersonId = gone;
    Deactivate(gone);
    Deactivate(other);
    auto f = Form(c);
    QStringList items;
    for (int i = 0; i < f->PersonCombo()->count(); ++i)
        items << f->PersonCombo()->itemText(i).section(QStringLiteral(" (PESEL "), 0, 0);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Nowak Anna"), QStringLiteral("Zieliński Piotr")}));
    EXPECT_TRUE(f->PersonCombo()->currentText().startsWith(QStringLiteral("Zieliński Piotr (PESEL ")));
    EXPECT_EQ(f->ReadContract().PersonId, gone);
}

TEST_F(EmploymentContractFormTest, ASettlementPeriodOutsideOneToFourShowsAndSavesAsOneMonth)
{
    for (int months : {0, 6}) {
        TEmploymentContract c = Draft();
        c.SettlementMonths = months;
        auto f = Form(c);
        EXPECT_EQ(f->SettlementCombo()->currentText(), QStringLiteral("1 miesiąc")) << months;
        EXPECT_EQ(f->ReadContract().SettlementMonths, 1) << months;
    }
}

TEST_F(EmploymentContractFormTest, TheLegalTextIsOnlyForTheOtherBasisAndIsDroppedOtherwise)
{
    auto f = Form(Draft());
    const QStringList codes = TerminationLegalCodes();
    f->TerminationLegalCombo()->setCurrentIndex(static_cast<int>(codes.indexOf(QStringLiteral("550"))) + 1);
    EXPECT_TRUE(f->TerminationTextEdit()->isEnabled());
    f->TerminationTextEdit()->setText(QStringLiteral("art. 1 ustawy"));
    EXPECT_EQ(f->ReadContract().TerminationLegalText, QStringLiteral("art. 1 ustawy"));

    f->TerminationLegalCombo()->setCurrentIndex(static_cast<int>(codes.indexOf(QStringLiteral("407"))) + 1);
    EXPECT_FALSE(f->TerminationTextEdit()->isEnabled());
    EXPECT_EQ(f->ReadContract().TerminationLegalText, QString());
}

TEST_F(EmploymentContractFormTest, HourlyPayEnablesOnlyTheRate)
{
    auto f = Form(Draft());
    EXPECT_TRUE(f->SalaryEdit()->isEnabled());
    EXPECT_FALSE(f->RateEdit()->isEnabled());
    f->PayKindCombo()->setCurrentIndex(static_cast<int>(TEmploymentPayKind::epkHourly));
    EXPECT_FALSE(f->SalaryEdit()->isEnabled());
    EXPECT_TRUE(f->RateEdit()->isEnabled());
}

TEST_F(EmploymentContractFormTest, AFaultyFieldSavesNothingAndOpensItsTab)
{
    struct Case {
        const char* Name;
        std::function<void(TfrmEmploymentContract&)> Spoil;
        int Tab;
    };
    const Case cases[] = {
        {"insured after the start", [](TfrmEmploymentContract& f) { SetDateEditValue(f.InsuredFromEdit(), EncodeDate(2025, 3, 2)); },
         TfrmEmploymentContract::tabSickness},
        {"sick days", [](TfrmEmploymentContract& f) { f.PreviousSickDaysEdit()->SetValue(40); }, TfrmEmploymentContract::tabSickness},
        {"termination without a side", [](TfrmEmploymentContract& f) { f.TerminationSideCombo()->setCurrentIndex(0); },
         TfrmEmploymentContract::tabTermination},
        {"no salary", [](TfrmEmploymentContract& f) { f.SalaryEdit()->SetValue(0); }, TfrmEmploymentContract::tabContract},
    };
    for (const Case& k : cases) {
        auto f = Form(Draft(TEmploymentKind::ekFixedTerm));
        f->Tabs()->setCurrentIndex(TfrmEmploymentContract::tabContributions);
        k.Spoil(*f);
        EXPECT_FALSE(f->Save()) << k.Name;
        EXPECT_TRUE(f->StatusIsError()) << k.Name;
        EXPECT_FALSE(f->StatusText().isEmpty()) << k.Name;
        EXPECT_EQ(f->Tabs()->currentIndex(), k.Tab) << k.Name;
    }
    EXPECT_TRUE(Repo.GetContracts(Company, 0).isEmpty());
}

TEST_F(EmploymentContractFormTest, SavingRetitlesTheWindowAndARefusalOfTheStoreStaysOnTheStatusLine)
{
    auto f = Form(Draft());
    EXPECT_EQ(f->TitleText(), QStringLiteral("Nowa umowa o pracę"));
    ASSERT_TRUE(f->Save());
    EXPECT_NE(f->Contract().Id, 0);
    EXPECT_EQ(f->TitleText(), QStringLiteral("Umowa o pracę UP/1/2025"));
    // A second save sends the version the first one got back.
    f->PositionEdit()->setText(QStringLiteral("Główna księgowa"));
    ASSERT_TRUE(f->Save());
    EXPECT_EQ(Repo.GetContracts(Company, 0).value(0).Position, QStringLiteral("Główna księgowa"));

    auto twin = Form(Draft());
    EXPECT_FALSE(twin->Save());
    EXPECT_TRUE(twin->StatusIsError());
    EXPECT_FALSE(twin->StatusText().isEmpty());
    EXPECT_EQ(Repo.GetContracts(Company, 0).size(), 1);
}

TEST_F(EmploymentContractFormTest, ReadOnlyDisablesEveryFieldAndOffersOnlyClose)
{
    const TEmploymentContract c = Stored(Draft(TEmploymentKind::ekFixedTerm));
    auto f = Form(c, AccessWith({upView}));
    EXPECT_EQ(f->StatusText(), QStringLiteral("Tylko podgląd."));
    EXPECT_FALSE(f->StatusIsError());
    for (QWidget* w : std::initializer_list<QWidget*>{f->NumberEdit(), f->KindCombo(), f->PersonCombo(), f->StartEdit(), f->SalaryEdit(),
                                                      f->RateEdit(), f->PriorYearsEdit(), f->SettlementCombo(), f->TerminationModeCombo(),
                                                      f->TerminationTextEdit(), f->ExpiryButton(), f->FundsExemptEdit()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    QStringList footer;
    for (QPushButton* b : f->Footer()->findChildren<QPushButton*>())
        footer << b->text();
    EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
    EXPECT_FALSE(f->Save());
    // Without the right nothing is filled in on opening either.
    EXPECT_EQ(f->TerminationModeCombo()->currentIndex(), 0);
}

TEST_F(EmploymentContractFormTest, ExecuteHandsBackAContractSavedBeforeACancel)
{
    TEmploymentContract c = Draft();
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<TfrmEmploymentContract*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->Save());
        f->reject();
    });
    EXPECT_FALSE(TfrmEmploymentContract::Execute(&Repo, FCompany, c, Full()));
    EXPECT_NE(c.Id, 0);
    EXPECT_EQ(Repo.GetContracts(Company, 0).value(0).Id, c.Id);

    TEmploymentContract untouched = Draft();
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(TfrmEmploymentContract::Execute(&Repo, FCompany, untouched, Full()));
    EXPECT_EQ(untouched.Id, 0);
}

TEST_F(EmploymentContractFormTest, KeyboardTypesANewContractFromTheList)
{
    TfrmEmploymentContracts list(nullptr, &Repo, FCompany, Full(), EncodeDate(2025, 6, 16), QStringList{});
    QString title;
    QTimer::singleShot(0, [&title] {
        auto* f = qobject_cast<TfrmEmploymentContract*>(QApplication::activeModalWidget());
        if (!f) {
            ADD_FAILURE() << "the list opens the contract window";
            return;
        }
        title = f->TitleText();
        const auto type = [](QWidget* AEditor, const QString& AText) {
            AEditor->setFocus();
            QTest::keyClicks(AEditor, AText);
        };
        type(f->PersonCombo(), QStringLiteral("Nowak"));
        QTest::keyClick(f->PersonCombo(), Qt::Key_Return);
        for (TDateEdit* d : {f->ConclusionEdit(), f->StartEdit()}) {
            d->clear();
            type(d, QStringLiteral("01.07.2025"));
        }
        f->SalaryEdit()->clear();
        type(f->SalaryEdit(), QStringLiteral("5432,10"));
        type(f->PositionEdit(), QStringLiteral("Kadrowa"));
        QTest::keyClick(f->PositionEdit(), Qt::Key_Return);
        if (f->isVisible()) {
            ADD_FAILURE() << f->StatusText().toStdString();
            f->MarkSaved();
            f->reject();
        }
    });
    ASSERT_TRUE(list.AddContract());
    EXPECT_EQ(title, QStringLiteral("Nowa umowa o pracę"));
    EXPECT_EQ(list.StatusText(), QStringLiteral("Zapisano umowę o pracę UP/1/2025."));
    const TEmploymentContract saved = Repo.GetContracts(Company, 0).value(0);
    EXPECT_EQ(saved.PersonId, Person);
    EXPECT_EQ(saved.StartDate, EncodeDate(2025, 7, 1));
    EXPECT_EQ(saved.ConclusionDate, EncodeDate(2025, 7, 1));
    EXPECT_EQ(saved.MonthlySalary, Currency::FromString(QStringLiteral("5432.10")));
    EXPECT_EQ(saved.Position, QStringLiteral("Kadrowa"));
    EXPECT_EQ(list.Items().value(list.SelectedIndex()).Id, saved.Id);
}

} // namespace
