// The pay-component dictionary over the payroll store: a template added by keys, the summary counting the
// templates in use, the starter templates added once, a view-only user, and the template dialog's kinds,
// its method kept while contracts use the template and the values of the other methods dropped.

#include "payroll/contracts/windows/uPayComponentCatalogForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the dictionary list, the template dialog and the contract component dialog against a real
// payroll store, finding editors by their captions and sending keys or calling methods directly.
// The list's Editor and Confirm hooks stand in for modal windows, so a whole add or delete runs
// inside one test call. Results are checked both in the window and, where something is saved, in
// the catalog. The last part builds sample windows over a store context of their own, which has to
// outlive the form using it.
QPushButton* TemplateFooterButton(QWidget* AForm, const QString& ACaption)
{
    // The mnemonic ampersand is removed before comparing captions. isHidden is used because
    // isVisible would be false for every button of a dialog that has not been shown.
    for (QPushButton* button : AForm->findChildren<QPushButton*>())
        if (button->text().remove(u'&') == ACaption && !button->isHidden())
            return button;
    return nullptr;
}

class PayComponentCatalogFormTest : public TPayrollStoreTest {
protected:
    // Registers the payroll additions while the fixture object exists. The member is built after
    // the base class and destroyed before it, and GoogleTest creates a new fixture object for each
    // test, so every registration is paired with its removal.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    TCompany CompanyRow()
    {
        TCompany c;
        c.Id = Company;
        c.ShortName = QStringLiteral("Firma testowa");
        c.Nip = QStringLiteral("5260250274");
        return c;
    }

    // The form gets a raw pointer to the fixture's Repo, so it must not outlive the test. The
    // default rights allow everything; a test narrows them by passing its own set.
    std::unique_ptr<TfrmPayComponentTemplates> Dictionary(TUserPermissions APayrolls = {upView, upAdd, upEdit, upDelete})
    {
        return std::make_unique<TfrmPayComponentTemplates>(nullptr, &Repo, CompanyRow(), TPayrollAccess{QStringLiteral("kadry"), {}, APayrolls});
    }

    // Callers look templates up by the Id of the returned record, so SaveTemplate has to write the
    // new Id back into t before it is returned.
    TPayComponentTemplate Saved(const QString& AName, TPayComponentKind AKind = TPayComponentKind::pckBonus, bool AActive = true)
    {
        TPayComponentTemplate t = NewPayComponentTemplate(Company, AKind);
        t.Name = AName;
        t.Active = AActive;
        Catalog.SaveTemplate(t, QStringLiteral("kadry"));
        return t;
    }

    TPayComponentCatalog Catalog{&Repo};
};

} // namespace

TEST_F(PayComponentCatalogFormTest, KeyboardAddsAnAwardWhoseKindClearsTheFixedAndSicknessFlags)
{
    auto list = Dictionary();
    // Replaces the dialog the list would open. The lambda follows the contract of the hook: it
    // puts the edited record into ATemplate and returns true only when the dialog was accepted.
    list->Editor() = [this](TPayComponentTemplate& ATemplate) {
        TfrmPayComponentTemplate dialog(nullptr, &Catalog, ATemplate, QStringLiteral("kadry"), true);
        EXPECT_EQ(dialog.TitleText(), QString::fromUtf8("Nowy składnik wynagrodzenia"));
        EXPECT_TRUE(WindowPart<QCheckBox>(&dialog, "Składnik stały (należny za miesiąc, nie zależy od wyników)")->isChecked() &&
                    WindowPart<QCheckBox>(&dialog, "Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków")->isChecked())
            << "a new allowance";
        WindowPart<QLineEdit>(&dialog, "Nazwa:")->setFocus();
        QTest::keyClicks(WindowPart<QLineEdit>(&dialog, "Nazwa:"), QStringLiteral("Nagroda roczna"));
        WindowPart<TFilterComboBox>(&dialog, "Rodzaj:")->setFocus();
        // One step down from the allowance lands on the award, and the change of kind must reset
        // the flags at once, without a save.
        QTest::keyClick(WindowPart<TFilterComboBox>(&dialog, "Rodzaj:"), Qt::Key_Down);
        EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Rodzaj:")->currentText(), QStringLiteral("Nagroda"));
        EXPECT_FALSE(WindowPart<QCheckBox>(&dialog, "Składnik stały (należny za miesiąc, nie zależy od wyników)")->isChecked());
        EXPECT_FALSE(WindowPart<QCheckBox>(&dialog, "Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków")->isChecked());
        // Contributions and tax are not touched by the change of kind; only the fixed and sickness
        // flags differ between the two.
        EXPECT_TRUE(WindowPart<QCheckBox>(&dialog, "Oskładkowany - podstawa składek ZUS")->isChecked() &&
                    WindowPart<QCheckBox>(&dialog, "Opodatkowany - przychód w PIT")->isChecked());
        // Going back must set both flags again, which shows that the kind applies its defaults in
        // both directions and does not merely clear them.
        QTest::keyClick(WindowPart<TFilterComboBox>(&dialog, "Rodzaj:"), Qt::Key_Up);
        EXPECT_TRUE(WindowPart<QCheckBox>(&dialog, "Składnik stały (należny za miesiąc, nie zależy od wyników)")->isChecked() &&
                    WindowPart<QCheckBox>(&dialog, "Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków")->isChecked())
            << "back to an allowance";
        // The award is chosen once more, because it is the kind expected in the store at the end.
        QTest::keyClick(WindowPart<TFilterComboBox>(&dialog, "Rodzaj:"), Qt::Key_Down);
        // Enter in the name reaches "Zapisz", the default button.
        dialog.show();
        WindowPart<QLineEdit>(&dialog, "Nazwa:")->setFocus();
        QTest::keyClick(WindowPart<QLineEdit>(&dialog, "Nazwa:"), Qt::Key_Return);
        // A refused save leaves another result, and the status text then tells the reason in the
        // failure message.
        EXPECT_EQ(dialog.result(), mrOk) << dialog.StatusText().toStdString();
        ATemplate = dialog.Record();
        return dialog.result() == mrOk;
    };
    list->show();
    WindowPart<QPushButton>(list, "Nowy składnik")->setFocus();
    // Space presses the focused button. The hook runs within this call, so the status and the
    // stored rows can be checked straight after it.
    QTest::keyClick(WindowPart<QPushButton>(list, "Nowy składnik"), Qt::Key_Space);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Zapisano składnik „Nagroda roczna”."));
    const TPayComponentTemplates stored = Catalog.GetTemplates(Company, false);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Kind, TPayComponentKind::pckAward);
    // The flags cleared in the dialog must also arrive in the store, not just in the check boxes.
    EXPECT_FALSE(stored[0].Fixed || stored[0].SicknessBase);
    EXPECT_EQ(list->SelectedIndex(), 0);
}

TEST_F(PayComponentCatalogFormTest, TheSummaryCountsTemplatesInUseAndStartersComeOnce)
{
    // Numbers 0, 1 and 2 are saved as inactive and 3 to 9 as active, which gives the 7 in use out
    // of 10 in the summary.
    for (int i = 0; i < 10; ++i)
        Saved(QStringLiteral("Składnik %1").arg(i), TPayComponentKind::pckBonus, i >= 3);
    // Built after the templates are saved, so that they are there when the list first loads.
    auto list = Dictionary();
    EXPECT_EQ(list->SummaryText(), QString::fromUtf8("Składników w słowniku: 10 (używanych: 7)."));

    // The 13 starters join the 10 templates already there, making 23. The second call finds them
    // present and returns 0, which is a different answer from the -1 given to a user without
    // rights.
    EXPECT_EQ(list->AddStarterTemplates(), 13);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Dodano składniki startowe: 13. Cechy i uwagi można zmienić (Edytuj)."));
    EXPECT_EQ(list->Items().size(), 23);
    EXPECT_EQ(list->AddStarterTemplates(), 0);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Wszystkie składniki startowe są już w słowniku."));

    ASSERT_TRUE(list->SelectTemplate(list->Items().first().Id));
    QStringList asked;
    // Answers yes in place of the message box and records the question, so the comparison below
    // also proves that it was asked exactly once.
    list->Confirm() = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    // Taken before the deletion, since the first item is a different template afterwards.
    const QString name = list->Items().first().Name;
    EXPECT_TRUE(list->DeleteTemplate());
    EXPECT_EQ(asked, QStringList{QString::fromUtf8("Usunąć składnik „%1” ze słownika?").arg(name)});
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Usunięto składnik „%1”.").arg(name));
    EXPECT_EQ(list->Items().size(), 22);
}

TEST_F(PayComponentCatalogFormTest, AViewOnlyUserOnlyLooks)
{
    Saved(QStringLiteral("Premia kwartalna"));
    auto list = Dictionary({upView});
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian list płac."));
    EXPECT_FALSE(WindowPart<QPushButton>(list, "Nowy składnik")->isEnabled() ||
                 WindowPart<QPushButton>(list, "Dodaj składniki startowe")->isEnabled() ||
                 WindowPart<QPushButton>(list, "Usuń")->isEnabled());
    // Editing stays open to a view-only user; the dialog blocks the changes itself when its last
    // argument is false, as checked further down.
    EXPECT_TRUE(WindowPart<QPushButton>(list, "Edytuj")->isEnabled());
    // Called directly, past the disabled buttons: the methods must check the rights on their own,
    // and the store must still hold one template afterwards.
    EXPECT_EQ(list->AddStarterTemplates(), -1);
    EXPECT_FALSE(list->AddTemplate());
    EXPECT_EQ(Catalog.GetTemplates(Company, false).size(), 1);

    TfrmPayComponentTemplate dialog(nullptr, &Catalog, list->Items().first(), QStringLiteral("kadry"), false);
    EXPECT_EQ(dialog.StatusText(), QString::fromUtf8("Tylko podgląd."));
    EXPECT_FALSE(WindowPart<QLineEdit>(&dialog, "Nazwa:")->isEnabled() || WindowPart<TFilterComboBox>(&dialog, "Sposób:")->isEnabled() ||
                 WindowPart<TNumberEdit>(&dialog, "Kwota podpowiadana:")->isEnabled());
    // The helper skips hidden buttons, so this holds whether the button is hidden or not created
    // at all.
    EXPECT_EQ(TemplateFooterButton(&dialog, QStringLiteral("Zapisz")), nullptr);
    // Saving is refused even when called from code, not only by the lack of a button.
    EXPECT_FALSE(dialog.Save());
}

TEST_F(PayComponentCatalogFormTest, TheDialogStoresAForeignKindAsAnAllowanceAndDropsTheOtherMethodsValues)
{
    EXPECT_EQ(TfrmPayComponentTemplate::KindIndex(TPayComponentKind::pckAward), 2);
    // The basic kind is not among the dialog's choices, hence -1; the dialog below has to cope
    // with a record of that kind.
    EXPECT_EQ(TfrmPayComponentTemplate::KindIndex(TPayComponentKind::pckBasic), -1);

    TPayComponentTemplate basic = NewPayComponentTemplate(Company, TPayComponentKind::pckAllowance);
    // Set after the record is built, so everything else in it still has the defaults of an
    // allowance.
    basic.Kind = TPayComponentKind::pckBasic;
    basic.Name = QStringLiteral("Dodatek nocny");
    TfrmPayComponentTemplate first(nullptr, &Catalog, basic, QStringLiteral("kadry"), true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&first, "Rodzaj:")->currentText(), QStringLiteral("Dodatek"));
    // Reading the dialog gives the kind that is shown, so saving such a record turns it into an
    // allowance.
    EXPECT_EQ(first.ReadTemplate().Kind, TPayComponentKind::pckAllowance);

    // Lists what must survive for each method; a zero marks a value that belongs to another
    // method. Percent serves two methods: the rate per year for seniority and the share of the
    // basic salary.
    const struct {
        TPayComponentMethod Method;
        const char* Amount;
        const char* Percent;
        int From;
        const char* Max;
    } cases[] = {
        {TPayComponentMethod::pcmSeniority, "0", "1", 5, "20"},
        {TPayComponentMethod::pcmBasicPercent, "0", "12.5", 0, "0"},
        {TPayComponentMethod::pcmAmount, "300", "0", 0, "0"},
    };
    for (const auto& c : cases) {
        TfrmPayComponentTemplate dialog(nullptr, &Catalog, basic, QStringLiteral("kadry"), true);
        // Relies on the combo box listing the methods in the order of the enum values.
        WindowPart<TFilterComboBox>(&dialog, "Sposób:")->setCurrentIndex(int(c.Method));
        // Every editor holds something, enabled or not.
        WindowPart<TNumberEdit>(&dialog, "Kwota podpowiadana:")->SetValue(300);
        WindowPart<TNumberEdit>(&dialog, "Procent (%):")->SetValue(c.Method == TPayComponentMethod::pcmBasicPercent ? 12.5 : 1);
        WindowPart<TNumberEdit>(&dialog, "Od lat stażu")->SetValue(5);
        WindowPart<TNumberEdit>(&dialog, "Najwyżej (%)")->SetValue(20);
        // The amount can be edited only under the amount method and the upper limit only under
        // seniority, although both editors were filled above.
        EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Kwota podpowiadana:")->isEnabled(), c.Method == TPayComponentMethod::pcmAmount);
        EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Najwyżej (%)")->isEnabled(), c.Method == TPayComponentMethod::pcmSeniority);
        // The values are dropped on reading, not in the editors. With the amount method, 300 stays
        // while the percent 1, the 5 years and the limit of 20 come back as zero.
        const TPayComponentTemplate t = dialog.ReadTemplate();
        EXPECT_EQ(t.Amount, Currency::FromString(QString::fromLatin1(c.Amount))) << int(c.Method);
        EXPECT_EQ(t.Percent, Currency::FromString(QString::fromLatin1(c.Percent))) << int(c.Method);
        EXPECT_EQ(t.SeniorityFrom, c.From) << int(c.Method);
        EXPECT_EQ(t.PercentMax, Currency::FromString(QString::fromLatin1(c.Max))) << int(c.Method);
    }
    TPayComponentTemplate percent = basic;
    percent.Method = TPayComponentMethod::pcmBasicPercent;
    percent.Percent = Currency::FromString(QStringLiteral("12.5"));
    TfrmPayComponentTemplate stored(nullptr, &Catalog, percent, QStringLiteral("kadry"), true);
    ASSERT_TRUE(stored.Save()) << stored.StatusText().toStdString();
    // Currency keeps four decimal places in an integer, so 12.5 is stored as 12.5 * 10000 =
    // 125000.
    EXPECT_EQ(stored.Record().Percent.Raw(), 125000);
    EXPECT_EQ(stored.Record().Kind, TPayComponentKind::pckAllowance);
}

TEST_F(PayComponentCatalogFormTest, AMethodUsedByContractsCannotChange)
{
    TPayComponentTemplate used = Saved(QStringLiteral("Dodatek funkcyjny"), TPayComponentKind::pckAllowance);
    // Set by hand in place of real contracts: the dialog goes by the count in the record it is
    // given.
    used.UsageCount = 2;
    TfrmPayComponentTemplate dialog(nullptr, &Catalog, used, QStringLiteral("kadry"), true);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&dialog, "Sposób:")->isEnabled());
    EXPECT_EQ(WindowPart<TFilterComboBox>(&dialog, "Sposób:")->toolTip(),
              QString::fromUtf8("Składnik jest w umowach o pracę - sposobu nie ma możliwości zmiany"));
    // Only the method is locked; the name can still be changed while contracts use the template.
    EXPECT_TRUE(WindowPart<QLineEdit>(&dialog, "Nazwa:")->isEnabled());
    EXPECT_EQ(dialog.TitleText(), QString::fromUtf8("Składnik wynagrodzenia"));
}

TEST_F(PayComponentCatalogFormTest, TheContractDialogOffersActiveTemplatesAndProposesOnlyIntoEmptyEditors)
{
    const qint32 person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
    // The start on the 5th matters for the seniority check below, which is made for the 1st of a
    // month.
    TEmploymentContract contract = NewEmploymentContract(Company, person, EncodeDate(2016, 3, 5));
    contract.Number = QStringLiteral("UP/1/2016");
    contract.Position = QStringLiteral("Specjalista");
    contract.MonthlySalary = Currency::FromInt(6000);
    Repo.SaveContract(contract, QStringLiteral("kadry"));
    TContractPayComponent fresh;
    // Possible only after SaveContract, which gives the contract its Id.
    fresh.ContractId = contract.Id;

    {
        // Has to run before the first template is saved, as it checks the messages shown for an
        // empty dictionary.
        TfrmContractPayComponent empty(nullptr, &Catalog, &Repo, contract, fresh, QStringLiteral("kadry"), true);
        EXPECT_EQ(empty.StatusText(), QString::fromUtf8("Słownik składników firmy jest pusty - dodaj składnik przyciskiem „Nowy w słowniku...”."));
        EXPECT_EQ(WindowPart<QLabel>(&empty, "lblInfo")->text(), QString::fromUtf8("Wybierz składnik ze słownika składników wynagrodzenia firmy."));
    }

    TPayComponentTemplate amount = NewPayComponentTemplate(Company, TPayComponentKind::pckAllowance);
    amount.Name = QStringLiteral("Dodatek funkcyjny");
    amount.Amount = Currency::FromInt(300);
    Catalog.SaveTemplate(amount, QStringLiteral("kadry"));
    // Inactive from the start: it must be missing for a new component and present for one that
    // already uses it.
    const TPayComponentTemplate retired = Saved(QStringLiteral("Dodatek wycofany"), TPayComponentKind::pckAllowance, false);
    TPayComponentTemplate seniority = NewPayComponentTemplate(Company, TPayComponentKind::pckAllowance);
    seniority.Name = QStringLiteral("Dodatek stażowy");
    seniority.Method = TPayComponentMethod::pcmSeniority;
    // One percent for each full year, counted from 5 years and limited to 20 percent. Nine years
    // therefore give 9 percent, inside both limits.
    seniority.Percent = Currency::FromInt(1);
    seniority.SeniorityFrom = 5;
    seniority.PercentMax = Currency::FromInt(20);
    Catalog.SaveTemplate(seniority, QStringLiteral("kadry"));

    // The last argument supplies today's date, so the seniority in the info text does not depend
    // on the day the test is run.
    TfrmContractPayComponent dialog(nullptr, &Catalog, &Repo, contract, fresh, QStringLiteral("kadry"), true,
                                    [] { return EncodeDate(2026, 3, 10); });
    EXPECT_EQ(TPayComponentTemplateArrayHelper::IndexOf(dialog.Templates(), retired.Id), -1) << "not for a new component";
    ASSERT_TRUE(dialog.SelectTemplate(amount.Id));
    // The editor was empty, so the template's amount of 300 is proposed.
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Kwota za pełny miesiąc:")->AsDouble(), 300);
    // Clearing the choice first makes the next SelectTemplate a real change. Otherwise the same
    // template would stay selected and the typed 250 would not be put to the test.
    WindowPart<TFilterComboBox>(&dialog, "Składnik ze słownika:")->setCurrentIndex(-1);
    WindowPart<TNumberEdit>(&dialog, "Kwota za pełny miesiąc:")->SetValue(250);
    ASSERT_TRUE(dialog.SelectTemplate(amount.Id));
    EXPECT_EQ(WindowPart<TNumberEdit>(&dialog, "Kwota za pełny miesiąc:")->AsDouble(), 250) << "a typed amount stays";

    ASSERT_TRUE(dialog.SelectTemplate(seniority.Id));
    EXPECT_FALSE(WindowPart<TNumberEdit>(&dialog, "Kwota za pełny miesiąc:")->isEnabled() ||
                 WindowPart<TNumberEdit>(&dialog, "% wynagrodzenia zasadniczego:")->isEnabled());
    // Nine full years on 1 March 2026, ten only from the 5th.
    EXPECT_TRUE(WindowPart<QLabel>(&dialog, "lblInfo")->text().contains(QString::fromUtf8("staż pracownika w 1. dniu bieżącego miesiąca: 9 - 9%.")))
        << WindowPart<QLabel>(&dialog, "lblInfo")->text().toStdString();
    const TContractPayComponent read = dialog.ReadComponent();
    EXPECT_EQ(read.TemplateId, seniority.Id);
    // The amount reads as zero although 250 was typed for the previous template; seniority passes
    // on just the yearly percent.
    EXPECT_TRUE(read.Amount.IsZero() && read.Percent.IsZero());
    EXPECT_EQ(read.YearPercent, Currency::FromInt(1));

    // Stands for a component added while the template was still active.
    TContractPayComponent old = fresh;
    old.TemplateId = retired.Id;
    TfrmContractPayComponent kept(nullptr, &Catalog, &Repo, contract, old, QStringLiteral("kadry"), true);
    EXPECT_GE(TPayComponentTemplateArrayHelper::IndexOf(kept.Templates(), retired.Id), 0) << "kept for the component using it";
    TPayComponentTemplate shown;
    // SelectedTemplate returns false without a selection, so shown is read only after this check.
    ASSERT_TRUE(kept.SelectedTemplate(shown));
    EXPECT_EQ(shown.Id, retired.Id);
}

namespace {

// Reuses the test fixture as a plain store for the sample windows. It is created with make_shared
// and not by the test runner, so nothing here calls SetUp, and the store must be usable as soon as
// the object is constructed.
struct TPayComponentWindowContext : TPayrollStoreTest {
    // TestBody is pure virtual in testing::Test; without this empty override the struct could not
    // be instantiated.
    void TestBody() override {}
    using TPayrollStoreTest::Company;
    using TPayrollStoreTest::Repo;
    // Points to Repo in the base class, which is built before this member and destroyed after it.
    TPayComponentCatalog Catalog{&Repo};
};

TCompany SampleCompany(qint32 AId)
{
    TCompany c;
    c.Id = AId;
    c.ShortName = QStringLiteral("Firma testowa");
    return c;
}

} // namespace

// The form works on a raw pointer into the context, so the shared context is handed over together
// with the form. Keeping the form alone would leave it with a dangling store.
ARDENO_APP_WINDOW(PayComponentTemplatesForm, [] {
    auto context = std::make_shared<TPayComponentWindowContext>();
    auto form = std::make_unique<TfrmPayComponentTemplates>(nullptr, &context->Repo, SampleCompany(context->Company),
                                                            TPayrollAccess{QStringLiteral("kadry"), {}, {upView, upAdd, upEdit}});
    return AppWindowSample(std::move(form), context);
});

ARDENO_APP_WINDOW(ContractPayComponentForm, [] {
    auto context = std::make_shared<TPayComponentWindowContext>();
    // The contract is not saved and has no person behind it (0); the dialog is only displayed,
    // with an empty component and an empty dictionary.
    TEmploymentContract contract = NewEmploymentContract(context->Company, 0, EncodeDate(2025, 1, 1));
    contract.Number = QStringLiteral("UP/1/2025");
    auto form = std::make_unique<TfrmContractPayComponent>(nullptr, &context->Catalog, &context->Repo, contract, TContractPayComponent(),
                                                           QStringLiteral("kadry"), true);
    return AppWindowSample(std::move(form), context);
});

// Shows the dialog for a new allowance that is not stored yet, with editing allowed.
ARDENO_APP_WINDOW(PayComponentTemplateForm, [] {
    auto context = std::make_shared<TPayComponentWindowContext>();
    auto form = std::make_unique<TfrmPayComponentTemplate>(nullptr, &context->Catalog,
                                                           NewPayComponentTemplate(context->Company, TPayComponentKind::pckAllowance),
                                                           QStringLiteral("kadry"), true);
    return AppWindowSample(std::move(form), context);
});
