// The payroll's year of a real user, after March and April are paid: the leaver's employment certificate
// saved in its register and printed, the Z-3 of her sickness printed, the year's PIT-11 of every payee and
// the payer's PIT-4R written and valid against the official schemas, the CIT advance of December with the
// labour costs read from the payroll, and everything there again after the program starts anew. The road's
// shared steps hire the people, read C's sickness and make the lists and D's bills; only ribbon items,
// window buttons and keys drive the year.

#include "PayrollRoadSupport.h"
#include "ledger/cit/uKrCitAdvancesForm.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/windows/uPayerDeclarationsForm.h"
#include "payroll/hr/windows/uEmploymentCertificateForm.h"
#include "payroll/hr/windows/uEmploymentDocumentsForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/windows/uAbsencesForm.h"
#include "payroll/windows/uEmploymentContractForm.h"
#include "payroll/windows/uEmploymentContractsForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppListFilters.h"

#include <QPrintPreviewDialog>
#include <QMap>
#include <QPushButton>
#include <QTabWidget>
#include <QXmlStreamReader>
#include "ui/testing/uAppWindowParts.h"

class PayrollRoadYearTest : public PayrollRoadFixture {
protected:
    void TearDown() override
    {
        TPrintReport::SetPreviewShownHook(nullptr);
        TPrintReport::SetPdfFileNamePicker(nullptr);
        PayrollRoadFixture::TearDown();
    }

    // The company's people and their March and April.
    struct TYearPerson {
        qint32 Id = 0;
        QString Name;
        qint32 ContractId = 0;
    };

    // The company's year up to April through the windows: the payer's settings, A, B and C hired, A saving in
    // PPK, C sick from 16 March to 24 April by her e-ZLA (33 days of sick pay, then ZUS's sickness benefit from
    // 18 April), the March and April lists and D's two bills of March.
    void MakeTheYear()
    {
        ASSERT_NO_FATAL_FAILURE(SavePayerSettings());
        ASSERT_TRUE(Session.Payroll);
        A.Name = QStringLiteral("A");
        B.Name = QStringLiteral("B");
        C.Name = QStringLiteral("C");
        D.Name = QStringLiteral("D");
        for (const auto& [person, hire] : {std::pair{&A, &kHireA}, std::pair{&B, &kHireB}, std::pair{&C, &kHireC}}) {
            SCOPED_TRACE(hire->LastName.toStdString());
            const TEmploymentContract contract = Hire(*hire);
            ASSERT_NE(contract.Id, 0);
            person->Id = contract.PersonId;
            person->ContractId = contract.Id;
        }
        Clock.Set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        ASSERT_NO_FATAL_FAILURE(EnrolInPpk(kHireA));
        Clock.Set(QDateTime(QDate(2026, 3, 23), QTime(9, 0)));
        ASSERT_NO_FATAL_FAILURE(ImportSickLeave(kHireC, QDate(2026, 3, 16), QDate(2026, 4, 24)));
        for (const TAbsence& a : Session.Payroll->GetAbsences(Session.Company.Id, C.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)))
            if (a.Kind == TAbsenceKind::akSickness)
                SickId = a.Id;
        ASSERT_NE(SickId, 0);

        Clock.Set(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
        ASSERT_EQ(MakeMonthPayroll(2026, 3, QStringLiteral("LP/03/2026")).Status, TPayrollStatus::prsApproved);
        D.Id = AddPerson(kPersonD.FirstName, kPersonD.LastName, kPersonD.Pesel, kPersonD.BankAccount);
        ASSERT_NE(D.Id, 0);
        for (const TRoadBill& bill : kBills)
            ASSERT_NO_FATAL_FAILURE(ContractWithBill(bill));
        Clock.Set(QDateTime(QDate(2026, 4, 30), QTime(9, 0)));
        ASSERT_EQ(MakeMonthPayroll(2026, 4, QStringLiteral("LP/04/2026")).Status, TPayrollStatus::prsApproved);
    }

    // The payer's contributions of each month of the lists and bills, and the employer's PPK of the pay whose
    // payments were drafted as transfers, as the test adds them.
    // In the contract's papers the kind "employment certificate" chosen, and its register opened.
    static void OpenCertificates()
    {
        TfrmEmploymentDocuments* papers = Modal<TfrmEmploymentDocuments>();
        AltFor(papers, QStringLiteral("Rodzaj dokumentu:"));
        WindowPart<TFilterComboBox>(papers, "Rodzaj dokumentu:")
            ->setCurrentIndex(WindowPart<TFilterComboBox>(papers, "Rodzaj dokumentu:")
                                  ->findText(EmploymentDocumentKindText(TEmploymentDocumentKind::edkCertificate)));
        AltFor(papers, QString::fromUtf8("Świadectwa pracy..."));
    }

    // The user's click on the tab of that caption.
    static void ShowTab(QWidget* AWindow, const QString& ACaption)
    {
        for (QTabWidget* tabs : AWindow->findChildren<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i).remove(u'&') == ACaption) {
                    tabs->setCurrentIndex(i);
                    return;
                }
        ADD_FAILURE() << "no tab " << ACaption.toStdString();
    }

    // A dialog that should have closed by its save fails the test with what its status line says, and goes.
    static void StillOpen(TAppCodeForm* AForm)
    {
        if (!AForm || !AForm->isVisible())
            return;
        ADD_FAILURE() << AForm->windowTitle().toStdString() << " stays open: " << AForm->StatusText().toStdString();
        if (auto* dialog = qobject_cast<QDialog*>(AForm))
            dialog->reject();
    }

    // The preview of the next printout saves it as a PDF through its own tool bar and closes; the file's text
    // as pdftotext reads it.
    QString PrintedText(const QString& AName, const std::function<void()>& APrint)
    {
        const QString pdf = Temp.FilePath(AName + QStringLiteral(".pdf"));
        bool shown = false;
        TPrintReport::SetPdfFileNamePicker([pdf](QWidget*, const QString&) { return pdf; });
        TPrintReport::SetPreviewShownHook([&shown](QWidget* APreview) {
            shown = qobject_cast<QPrintPreviewDialog*>(APreview) != nullptr;
            if (QAction* save = APreview->findChild<QAction*>(QStringLiteral("actPrintSavePdf")))
                save->trigger();
            static_cast<QDialog*>(APreview)->reject();
        });
        APrint();
        TPrintReport::SetPreviewShownHook(nullptr);
        TPrintReport::SetPdfFileNamePicker(nullptr);
        EXPECT_TRUE(shown) << AName.toStdString() << ": no preview";
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    // The positions of a tax form: every element named P_n with its text.
    static QMap<QString, QString> FormPositions(const QString& AFile)
    {
        QMap<QString, QString> result;
        QFile file(AFile);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name().startsWith(QStringLiteral("P_"))) {
                const QString name = xml.name().toString();
                result.insert(name, xml.readElementText());
            }
        return result;
    }

    // The year's approved payroll items of a person and her approved bills of a kind, as the store keeps them.
    // With the month in which each item was paid.
    QList<std::pair<TPayrollItem, int>> YearItems(qint32 APerson)
    {
        QList<std::pair<TPayrollItem, int>> result;
        for (const TPayroll& list : Session.Payroll->GetPayrolls(Session.Company.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)))
            if (list.Status == TPayrollStatus::prsApproved)
                for (const TPayrollItem& item : Session.Payroll->GetItems(list.Id))
                    if (item.PersonId == APerson)
                        result.append({item, PaidMonth(list.PaymentDate)});
        return result;
    }

    static int PaidMonth(TDateTime ADate)
    {
        int year = 0, month = 0, day = 0;
        DecodeDate(ADate, year, month, day);
        return month;
    }

    TContractBills YearBills(qint32 APerson, TContractKind AKind)
    {
        TContractBills result;
        for (const TContractBill& bill : Session.Payroll->Persons().PersonYearBills(APerson, 2026))
            if (bill.Status == cbsApproved && bill.ContractKind == AKind)
                result.append(bill);
        return result;
    }

    static QString Amount(Currency AValue) { return AValue.ToPlainString(2); }
    static QString Whole(Currency AValue) { return AValue.Round(0).ToPlainString(0); }

    QMap<int, Currency> PayerContributions()
    {
        QMap<int, Currency> result;
        for (const TYearPerson* person : {&A, &B, &C, &D}) {
            for (const TPayroll& list : Session.Payroll->GetPayrolls(Session.Company.Id, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31)))
                if (list.Status == TPayrollStatus::prsApproved)
                    for (const TPayrollItem& item : Session.Payroll->GetItems(list.Id))
                        if (item.PersonId == person->Id)
{
                            // Only what is paid in March or April, whose transfers the road drafted: the contributions
                            // in the DRA of the month the list is paid in, the employer's PPK in the list's month.
                            if (PaidMonth(list.PaymentDate) > 4)
                                continue;
                            result[PaidMonth(list.PaymentDate)] += item.PayerSocial() + item.LaborFund + item.Fgsp + item.Fep;
                            result[list.Month] += item.PpkEmployerTotal();
                        }
            for (const TContractBill& bill : Session.Payroll->Persons().PersonYearBills(person->Id, 2026))
                if (bill.Status == cbsApproved)
                    result[PaidMonth(bill.PaymentDate)] += bill.PayerSocial() + bill.LaborFund + bill.Fgsp;
        }
        return result;
    }

    // The December advance's cost decreases of the payroll, by month, as the CIT advances window shows them.
    QMap<int, Currency> CitPayrollDecreases()
    {
        QMap<int, Currency> result;
        Click(QStringLiteral("KR_CIT_ADVANCES"));
        auto* form = qobject_cast<TfrmKrCitAdvances*>(TAppMdi::FindWindow(QStringLiteral("KR_CIT_ADVANCES")));
        EXPECT_TRUE(form);
        if (!form)
            return result;
        form->YearCombo()->setCurrentIndex(form->YearCombo()->findText(QStringLiteral("2026"), Qt::MatchContains));
        EXPECT_EQ(form->Advances().size(), 12);
        EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
        if (form->Advances().size() != 12)
            return result;
        for (const TKrCitAdjustment& a : form->Advances()[11].AutoAdjustments)
            if (a.ProviderCode == QStringLiteral("PLACE")) {
                EXPECT_EQ(a.Kind, kcaCostDecrease) << a.Description.toStdString();
                result[a.PeriodNumber] += a.Amount;
            }
        form->close();
        return result;
    }

    TYearPerson A, B, C, D;
    qint32 SickId = 0;
};

TEST_F(PayrollRoadYearTest, TheLeaversPapersAndTheYearsFormsAreWrittenAndStayAfterARestart)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    MakeTheYear();
    ASSERT_FALSE(HasFatalFailure());

    // C leaves on 30 April: the contract's end and the way it ended, typed in its window.
    Click(QStringLiteral("PELVAN_UMOWY_O_PRACE"));
    auto* contracts = qobject_cast<TfrmEmploymentContracts*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_UMOWY_O_PRACE")));
    ASSERT_TRUE(contracts);
    ASSERT_TRUE(contracts->SelectContract(C.ContractId));
    {
        TKeyScript script;
        script.Then(QStringLiteral("the contract"), [] { return Modal<TfrmEmploymentContract>() != nullptr; }, [] {
            TfrmEmploymentContract* form = Modal<TfrmEmploymentContract>();
            AltFor(form, QString::fromUtf8("Zakończenie:"));
            TypeText(QStringLiteral("30.04.2026"));
            TFilterComboBox* mode = WindowPart<TFilterComboBox>(form, "Tryb rozwiązania / wygaśnięcia:");
            mode->setCurrentIndex(mode->findText(QStringLiteral("porozumienia stron"), Qt::MatchContains));
            TFilterComboBox* legal = WindowPart<TFilterComboBox>(form, "Podstawa prawna:");
            legal->setCurrentIndex(legal->findText(QStringLiteral("(porozumienie stron)"), Qt::MatchContains));
            TFilterComboBox* side = WindowPart<TFilterComboBox>(form, "Strona inicjująca:");
            side->setCurrentIndex(side->findText(QStringLiteral("pracownik"), Qt::MatchContains));
            EXPECT_EQ(WindowPart<TDateEdit>(form, "Zakończenie:")->text(), QStringLiteral("30.04.2026"));
            // Enter in a field saves with the default button.
            AltFor(form, QString::fromUtf8("Zakończenie:"));
            PressKey(Qt::Key_Return);
            StillOpen(form);
        });
        QTimer::singleShot(0, contracts, [contracts] { WindowPart<QPushButton>(contracts, "Edytuj")->click(); });
        EXPECT_EQ(script.Run(10000), QString());
    }
    TEmploymentContract leaver;
    ASSERT_TRUE(Session.Payroll->FindContract(C.ContractId, leaver));
    EXPECT_EQ(leaver.EndDate, EncodeDate(2026, 4, 30)) << contracts->StatusText().toStdString();
    EXPECT_FALSE(leaver.TerminationModeCode.isEmpty());

    // Her employment certificate: made from the program's data in the register of the contract's papers,
    // saved there and printed.
    QString certificateText;
    qint32 certificateId = 0;
    {
        TKeyScript script;
        script.Then(QStringLiteral("the papers"), [] { return Modal<TfrmEmploymentDocuments>() != nullptr; }, [] { OpenCertificates(); });
        script.Then(QStringLiteral("the register"), [] { return Modal<TfrmEmploymentCertificates>() != nullptr; },
                    [] { AltFor(Modal<TfrmEmploymentCertificates>(), QString::fromUtf8("Nowe świadectwo")); });
        script.Then(QStringLiteral("the certificate"), [] { return Modal<TfrmEmploymentCertificate>() != nullptr; },
                    [] {
                        TfrmEmploymentCertificate* form = Modal<TfrmEmploymentCertificate>();
                        AltFor(form, QStringLiteral("Numer:"));
                        PressKey(Qt::Key_Return);
                        StillOpen(form);
                    });
        script.Then(QStringLiteral("the register again"), [] { return Modal<TfrmEmploymentCertificates>() != nullptr; }, [&] {
            TfrmEmploymentCertificates* form = Modal<TfrmEmploymentCertificates>();
            ASSERT_EQ(form->Items().size(), 1) << form->StatusText().toStdString();
            certificateId = form->Items().first().Id;
            certificateText = PrintedText(QStringLiteral("swiadectwo"), [form] {
                EXPECT_TRUE(WindowPart<QPushButton>(form, "Podgląd wydruku")->isEnabled());
                WindowPart<QPushButton>(form, "Podgląd wydruku")->click();
            });
            PressKey(Qt::Key_Escape);
        });
        script.Then(QStringLiteral("the papers again"), [] { return Modal<TfrmEmploymentDocuments>() != nullptr; },
                    [] { PressKey(Qt::Key_Escape); });
        QTimer::singleShot(0, contracts, [contracts] { WindowPart<QPushButton>(contracts, "Dokumenty kadrowe...")->click(); });
        EXPECT_EQ(script.Run(20000), QString());
    }
    EXPECT_NE(certificateId, 0);
    for (const QString& words : {QString::fromUtf8("Świadectwo pracy nr SP/1/2026"), QStringLiteral("Cezary Cichy"),
                                 QStringLiteral("2026.03.01 - 2026.04.30"), QStringLiteral("art. 30 § 1 pkt 1")})
        EXPECT_TRUE(certificateText.contains(words, Qt::CaseInsensitive)) << words.toStdString() << " not in:\n" << certificateText.toStdString();

    // The Z-3 of her sickness in March, printed from the absences.
    Click(QStringLiteral("PELVAN_NIEOBECNOSCI"));
    auto* absences = qobject_cast<TfrmAbsences*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_NIEOBECNOSCI")));
    ASSERT_TRUE(absences);
    absences->DateFilter()->PresetCombo()->setCurrentIndex(int(drpThisYear));
    ASSERT_TRUE(absences->SelectAbsence(SickId)) << "the sickness of March is on the list";
    const QString z3Text =
        PrintedText(QStringLiteral("z3"), [absences] { WindowPart<QPushButton>(absences, "Zaświadczenie Z-3...")->click(); });
    EXPECT_FALSE(absences->StatusIsError()) << absences->StatusText().toStdString();
    for (const QString& words : {QStringLiteral("Z-3"), QStringLiteral("Cichy"), QStringLiteral("zasiłek chorobowy za okres 2026.04.18 - 2026.04.24")})
        EXPECT_TRUE(z3Text.contains(words, Qt::CaseInsensitive)) << words.toStdString() << " not in:\n" << z3Text.toStdString();

    // The payer's payments of March and April as draft transfers, not sent to the bank yet.
    Click(QStringLiteral("PELVAN_ZUS_PIT"));
    auto* declarations = qobject_cast<TfrmPayerDeclarations*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_ZUS_PIT")));
    ASSERT_TRUE(declarations);
    ShowTab(declarations, QStringLiteral("Przelewy"));
    for (int month : {3, 4}) {
        WindowPart<TFilterComboBox>(declarations, "cmbPaymentYear")->setCurrentIndex(WindowPart<TFilterComboBox>(declarations, "cmbPaymentYear")->findText(QStringLiteral("2026")));
        WindowPart<TFilterComboBox>(declarations, "cmbPaymentMonth")->setCurrentIndex(month - 1);
        WindowPart<QPushButton>(declarations, "Utwórz przelewy robocze")->click();
        EXPECT_FALSE(declarations->StatusIsError()) << declarations->StatusText().toStdString();
    }

    // The year: the payer's PIT-4R and every payee's PIT-11 in January, saved where the user points the file dialog.
    Clock.Set(QDateTime(QDate(2027, 1, 20), QTime(9, 0)));
    const QString forms = Temp.FilePath(QStringLiteral("pit"));
    ASSERT_TRUE(QDir().mkpath(forms));
    declarations->SaveDialog = [forms](const QString& AName) { return forms + u'/' + AName; };
    WindowPart<TFilterComboBox>(declarations, "cmbTaxYear")->setCurrentIndex(WindowPart<TFilterComboBox>(declarations, "cmbTaxYear")->findText(QStringLiteral("2026")));
    ShowTab(declarations, QStringLiteral("PIT za rok"));
    WindowPart<QPushButton>(declarations, "Zapisz PIT-4R...")->click();
    EXPECT_FALSE(declarations->StatusIsError()) << declarations->StatusText().toStdString();
    WindowPart<TFilterComboBox>(declarations, "cmbPit11Year")->setCurrentIndex(WindowPart<TFilterComboBox>(declarations, "cmbPit11Year")->findText(QStringLiteral("2026")));
    ShowTab(declarations, QStringLiteral("PIT-11"));
    ASSERT_EQ(declarations->Pit11().size(), 4) << declarations->Pit11Summary()->text().toStdString();
    for (int row = 0; row < 4; ++row) {
        ASSERT_TRUE(LocateGridRow(declarations->Pit11View(), declarations->Pit11()[row].Person.Id, 0));
        WindowPart<QPushButton>(declarations, "Zapisz PIT-11...")->click();
        EXPECT_FALSE(declarations->StatusIsError()) << declarations->StatusText().toStdString();
    }
    const QString pit4R = forms + QStringLiteral("/PIT-4R_2026.xml");
    ASSERT_TRUE(QFile::exists(pit4R)) << QDir(forms).entryList(QDir::Files).join(u' ').toStdString() << " / "
                                      << declarations->StatusText().toStdString();
    EXPECT_EQ(XmllintErrors(pit4R, QStringLiteral("pit/Schemat_PIT-4R(13)_v1-0E.xsd")).toStdString(), std::string());

    // Each PIT-11 holds the sums of the year's items and bills of its payee.
    const TContractPersons persons = Session.Payroll->Persons().GetPersons(Session.Company.Id, true);
    const auto peselOf = [&persons](qint32 AId) {
        for (const TContractPerson& p : persons)
            if (p.Id == AId)
                return p.Pesel;
        return QString();
    };
    std::array<Currency, 12> employmentAdvances{}, contractAdvances{};
    for (const TYearPerson* person : {&A, &B, &C, &D}) {
        SCOPED_TRACE(person->Name.toStdString());
        const QString file = forms + QStringLiteral("/PIT-11_2026_%1.xml").arg(peselOf(person->Id));
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        EXPECT_EQ(XmllintErrors(file, QStringLiteral("pit/Schemat_PIT-11(29)_v4-0E.xsd")).toStdString(), std::string());
        const QMap<QString, QString> at = FormPositions(file);
        Currency revenue, costs, tax, social, health, exempt;
        for (const auto& [item, paid] : YearItems(person->Id)) {
            revenue += item.TaxRevenue;
            costs += item.Costs;
            tax += item.Tax;
            social += item.InsuredSocial();
            health += item.Health;
            exempt += item.ExemptRevenue;
            employmentAdvances[paid - 1] += item.Tax;
        }
        if (person == &B) {
            // Under 26 his pay is exempt up to the youth limit: no row of taxed revenue, the exempt sum instead.
            EXPECT_EQ(at.value(QStringLiteral("P_110")), Amount(exempt));
            EXPECT_FALSE(exempt.IsZero());
        } else if (person != &D) {
            EXPECT_EQ(at.value(QStringLiteral("P_29")), Amount(revenue));
            EXPECT_EQ(at.value(QStringLiteral("P_30")), Amount(costs));
            EXPECT_EQ(at.value(QStringLiteral("P_31")), Amount(revenue - costs));
            EXPECT_EQ(at.value(QStringLiteral("P_33")), Whole(tax));
        }
        for (const auto& [kind, first] : {std::pair{ckSpecificWork, 54}, std::pair{ckMandate, 58}}) {
            Currency gross, billCosts, billTax;
            for (const TContractBill& bill : YearBills(person->Id, kind)) {
                gross += bill.Gross;
                billCosts += bill.Costs;
                billTax += bill.Tax;
                social += bill.InsuredSocial();
                health += bill.Health;
                contractAdvances[PaidMonth(bill.PaymentDate) - 1] += bill.Tax;
            }
            if (person == &D) {
                EXPECT_EQ(at.value(QStringLiteral("P_%1").arg(first)), Amount(gross)) << first;
                EXPECT_EQ(at.value(QStringLiteral("P_%1").arg(first + 3)), Whole(billTax)) << first;
            }
        }
        // The contributions on exempt pay of the young are not deducted from income: a position of their own.
        EXPECT_EQ(at.value(person == &B ? QStringLiteral("P_97") : QStringLiteral("P_95"), QStringLiteral("0.00")), Amount(social));
        EXPECT_EQ(at.value(QStringLiteral("P_122"), QStringLiteral("0.00")), Amount(health));
    }
    // PIT-4R: the advances withheld in each month of payment, the employees' and the contractors' apart.
    const QMap<QString, QString> pit4RAt = FormPositions(pit4R);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m + 1);
        EXPECT_EQ(pit4RAt.value(QStringLiteral("P_%1").arg(m < 6 ? 16 + m : 28 + m - 6)), Whole(employmentAdvances[m]));
        EXPECT_EQ(pit4RAt.value(QStringLiteral("P_%1").arg(46 + m)), Whole(contractAdvances[m]));
    }

    // The CIT advance of December reads the labour costs from the payroll: the payer's contributions of the
    // DRA of March and April (March's list is paid on 10 April) and the employer's PPK of the pay of April,
    // drafted but never sent, come off the costs of their months.
    const QMap<int, Currency> contributions = PayerContributions();
    const QMap<int, Currency> december = CitPayrollDecreases();
    EXPECT_EQ(december, contributions);

    // The program starts anew over the same database: everything is there.
    Main.reset();
    OpenMain();
    Click(QStringLiteral("PELVAN_UMOWY_O_PRACE"));
    contracts = qobject_cast<TfrmEmploymentContracts*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_UMOWY_O_PRACE")));
    ASSERT_TRUE(contracts);
    WindowPart<TFilterComboBox>(contracts, "Stan:")
        ->setCurrentIndex(WindowPart<TFilterComboBox>(contracts, "Stan:")->findText(QStringLiteral("Wszystkie")));
    ASSERT_TRUE(contracts->SelectContract(C.ContractId));
    EXPECT_EQ(contracts->Items()[contracts->SelectedIndex()].EndDate, EncodeDate(2026, 4, 30));
    {
        int certificates = -1;
        TKeyScript script;
        script.Then(QStringLiteral("the papers"), [] { return Modal<TfrmEmploymentDocuments>() != nullptr; }, [] { OpenCertificates(); });
        script.Then(QStringLiteral("the register"), [] { return Modal<TfrmEmploymentCertificates>() != nullptr; }, [&certificates] {
            certificates = int(Modal<TfrmEmploymentCertificates>()->Items().size());
            PressKey(Qt::Key_Escape);
        });
        script.Then(QStringLiteral("the papers again"), [] { return Modal<TfrmEmploymentDocuments>() != nullptr; },
                    [] { PressKey(Qt::Key_Escape); });
        QTimer::singleShot(0, contracts, [contracts] { WindowPart<QPushButton>(contracts, "Dokumenty kadrowe...")->click(); });
        EXPECT_EQ(script.Run(20000), QString());
        EXPECT_EQ(certificates, 1);
    }
    Click(QStringLiteral("PELVAN_NIEOBECNOSCI"));
    absences = qobject_cast<TfrmAbsences*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_NIEOBECNOSCI")));
    ASSERT_TRUE(absences);
    absences->DateFilter()->PresetCombo()->setCurrentIndex(int(drpLastYear));
    EXPECT_TRUE(absences->SelectAbsence(SickId));
    Click(QStringLiteral("PELVAN_ZUS_PIT"));
    declarations = qobject_cast<TfrmPayerDeclarations*>(TAppMdi::FindWindow(QStringLiteral("PELVAN_ZUS_PIT")));
    ASSERT_TRUE(declarations);
    WindowPart<TFilterComboBox>(declarations, "cmbPit11Year")->setCurrentIndex(WindowPart<TFilterComboBox>(declarations, "cmbPit11Year")->findText(QStringLiteral("2026")));
    EXPECT_EQ(declarations->Pit11().size(), 4);
    EXPECT_EQ(CitPayrollDecreases(), contributions);
}

