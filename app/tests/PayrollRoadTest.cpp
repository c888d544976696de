// The payroll road of a company with employees through the running program: the payer's settings, three
// employees hired through their windows (one saving in PPK, one sick for five days by an e-ZLA certificate
// read from a password-protected archive), March's payroll list made, calculated and approved with a
// payslip printed, a contractor's two bills, the ZUS month's KEDU file, the PPK file and the payments as
// transfers, a business trip settled through April's list, and both months posted to the books. Every
// amount is checked against a computation worked out here from the 2026 rates and the rounding the law
// prescribes, never against the program's own sums.

#include "PayrollRoadSupport.h"
#include "payroll/contracts/windows/uPayerDeclarationsForm.h"
#include "finance/cash/uCashDesksForm.h"
#include "finance/transfers/uTransfersForm.h"
#include "trips/windows/uBusinessTripForm.h"
#include "trips/windows/uBusinessTripItemForms.h"
#include "trips/windows/uBusinessTripsForm.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/data/DbQuery.h"
#include "ui/print/uPrintReport.h"

#include <QXmlStreamReader>
#include <QToolBar>
#include "ui/testing/uAppWindowParts.h"

namespace {

// One item of a list as worked out by hand.
struct TRoadItem {
    const TRoadHire* Hire;
    const char* Gross;
    const char* PensionInsured;
    const char* DisabilityInsured;
    const char* Sickness;
    const char* PensionPayer;
    const char* DisabilityPayer;
    const char* Accident;
    const char* LaborFund;
    const char* Fgsp;
    const char* Health;
    const char* Costs;
    const char* TaxBase;
    const char* Tax;
    const char* PpkEmployee;
    const char* PpkEmployer;
    const char* Net;
};

// March 2026. Social insurance of the insured 9,76 + 1,5 + 2,45 %, of the payer 9,76 + 6,5 + accident 1,67 %,
// the Labour Fund 2,45 % and the FGŚP 0,10 % of the base, each rounded to the grosz; health 9 % of the base
// less the insured's social insurance, plus the sick pay; costs 250,00 zł; the advance 12 % of the base
// rounded to the złoty, itself rounded to the złoty; no PIT-2, so no reducing amount.
//  A: PPK 2 % and 1,5 % of 6 000,00; the employer's part is taxed when paid, in April.
//     base 6 000,00 - 822,60 - 250,00 = 4 927,40 -> 4 927; 12 % = 591,24 -> 591.
//     net 6 000,00 - 822,60 - 465,97 - 591,00 - 120,00 = 4 000,43.
//  B: under 26, the whole pay exempt from tax (within 85 528,00 zł a year), so neither costs nor advance.
//     health (4 806,00 - 658,91) × 9 % = 373,2381 -> 373,24; net 4 806,00 - 658,91 - 373,24 = 3 773,85.
//  C: sick 16-20 March. The pay less 8 000,00 / 30 × 5 = 1 333,33: 6 666,67. Sick pay 80 % of the
//     full month's pay after 13,71 %: 8 000,00 × 0,8629 = 6 903,20; × 80 % / 30 = 184,0853 -> 184,09 a day;
//     × 5 = 920,45. Gross 7 587,12; social from 6 666,67; health (6 666,67 - 914,00 + 920,45) × 9 % =
//     600,5808 -> 600,58; base 7 587,12 - 914,00 - 250,00 = 6 423,12 -> 6 423; 12 % = 770,76 -> 771.
//     net 7 587,12 - 914,00 - 600,58 - 771,00 = 5 301,54.
const TRoadItem kMarch[] = {
    {&kHireA, "6000.00", "585.60", "90.00", "147.00", "585.60", "390.00", "100.20", "147.00", "6.00", "465.97", "250.00", "4927.00",
     "591.00", "120.00", "90.00", "4000.43"},
    {&kHireB, "4806.00", "469.07", "72.09", "117.75", "469.07", "312.39", "80.26", "117.75", "4.81", "373.24", "0.00", "0.00", "0.00",
     "0.00", "0.00", "3773.85"},
    {&kHireC, "7587.12", "650.67", "100.00", "163.33", "650.67", "433.33", "111.33", "163.33", "6.67", "600.58", "250.00",
     "6423.00", "771.00", "0.00", "0.00", "5301.54"},
};

// April 2026, paid on 10 May. A: the employer's PPK of March (90,00) is taxed now: base 6 000,00 - 822,60 -
// 250,00 + 90,00 = 5 017,40 -> 5 017; 12 % = 602,04 -> 602; the trip's 58,00 is paid with the pay, free of
// tax and contributions: net 6 000,00 - 822,60 - 465,97 - 602,00 - 120,00 + 58,00 = 4 047,43.
// B as in March. C a whole month: social 780,80 + 120,00 + 196,00 = 1 096,80; health 6 903,20 × 9 % =
// 621,288 -> 621,29; base 6 653,20 -> 6 653; 12 % = 798,36 -> 798; net 5 483,91.
const TRoadItem kApril[] = {
    {&kHireA, "6000.00", "585.60", "90.00", "147.00", "585.60", "390.00", "100.20", "147.00", "6.00", "465.97", "250.00", "5017.00",
     "602.00", "120.00", "90.00", "4047.43"},
    {&kHireB, "4806.00", "469.07", "72.09", "117.75", "469.07", "312.39", "80.26", "117.75", "4.81", "373.24", "0.00", "0.00", "0.00",
     "0.00", "0.00", "3773.85"},
    {&kHireC, "8000.00", "780.80", "120.00", "196.00", "780.80", "520.00", "133.60", "196.00", "8.00", "621.29", "250.00", "6653.00",
     "798.00", "0.00", "0.00", "5483.91"},
};

class PayrollRoadTest : public PayrollRoadFixture {
protected:
    void TearDown() override
    {
        TPrintReport::SetPdfFileNamePicker(nullptr);
        TPrintReport::SetPreviewShownHook(nullptr);
        PayrollRoadFixture::TearDown();
    }

    void ExpectBills(qint32 APersonId)
    {
        const TContractBills bills = Session.Payroll->Persons().GetBills(Session.Company.Id, TContractBillFilter());
        for (const TRoadBill& e : kBills) {
            SCOPED_TRACE(e.Kind == ckMandate ? "mandate" : "specific work");
            const TContractBill* found = nullptr;
            for (const TContractBill& b : bills)
                if (b.PersonId == APersonId && b.ContractKind == e.Kind)
                    found = &b;
            ASSERT_TRUE(found);
            EXPECT_EQ(found->Status, cbsApproved);
            const std::pair<const char*, Currency> got[] = {
                {"Gross", found->Gross},           {"PensionInsured", found->PensionInsured}, {"DisabilityInsured", found->DisabilityInsured},
                {"PensionPayer", found->PensionPayer}, {"DisabilityPayer", found->DisabilityPayer}, {"Accident", found->Accident},
                {"LaborFund", found->LaborFund},   {"Fgsp", found->Fgsp},                     {"Health", found->Health},
                {"Costs", found->Costs},           {"TaxBase", found->TaxBase},               {"Tax", found->Tax},
                {"Net", found->Net},
            };
            const char* want[] = {e.Gross, e.PensionInsured, e.DisabilityInsured, e.PensionPayer, e.DisabilityPayer, e.Accident, e.LaborFund,
                                  e.Fgsp,  e.Health,         e.Costs,             e.TaxBase,      e.Tax,             e.Net};
            for (size_t k = 0; k < std::size(got); ++k)
                EXPECT_EQ(got[k].second, RoadAmount(want[k])) << got[k].first << ": " << got[k].second.ToDouble();
            EXPECT_EQ(found->Sickness, Currency()) << "no voluntary sickness insurance";
        }
    }

    // "Listy płac": the list opened, the item chosen, "Pasek wypłaty" and the preview's "Zapisz jako PDF".
    QString PrintPayslip(qint32 APayrollId, qint32 AItemId)
    {
        const QString path = Temp.FilePath(QStringLiteral("pasek.pdf"));
        TPrintReport::SetPdfFileNamePicker([path](QWidget*, const QString&) { return path; });
        bool previewed = false;
        TPrintReport::SetPreviewShownHook([&previewed](QWidget* APreview) {
            previewed = true;
            for (QToolBar* bar : APreview->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->objectName() == QStringLiteral("actPrintSavePdf"))
                        a->trigger();
            APreview->close();
        });
        auto* payrolls = Open<TfrmPayrolls>(QStringLiteral("PELVAN_LISTY_PLAC"));
        if (!payrolls || !payrolls->SelectPayroll(APayrollId))
            return QString();
        const auto seen = OnModal<TfrmPayroll>([AItemId](TfrmPayroll* AForm) {
            EXPECT_TRUE(AForm->SelectItem(AItemId));
            QTest::mouseClick(WindowPart<QPushButton>(AForm, "Pasek wypłaty"), Qt::LeftButton);
            ClickButton(AForm, QStringLiteral("Zamknij"));
        });
        QTest::mouseClick(WindowPart<QPushButton>(payrolls, "Otwórz"), Qt::LeftButton);
        EXPECT_TRUE(*seen);
        EXPECT_TRUE(previewed) << "no print preview";
        return path;
    }

    // The ZUS contributions by the hand tables: social of both sides, health, the Labour Fund and the FGŚP of
    // every item given and, unless told otherwise, of every bill.
    static Currency HandContributions(const TRoadItem* AFrom, const TRoadItem* ATo, bool ABills = true)
    {
        Currency sum;
        for (const TRoadItem* e = AFrom; e != ATo; ++e)
            for (const char* a : {e->PensionInsured, e->DisabilityInsured, e->Sickness, e->PensionPayer, e->DisabilityPayer, e->Accident,
                                  e->LaborFund, e->Fgsp, e->Health})
                sum += RoadAmount(a);
        for (const TRoadBill& b : kBills)
            if (ABills)
            for (const char* a : {b.PensionInsured, b.DisabilityInsured, b.PensionPayer, b.DisabilityPayer, b.Accident, b.LaborFund, b.Fgsp,
                                  b.Health})
                sum += RoadAmount(a);
        return sum;
    }

    // The text of the element at the path (local names) under the first element of that name; null when absent.
    static QString XmlText(const QByteArray& AXml, const QString& ADocumentName, const QStringList& APath)
    {
        QXmlStreamReader r(AXml);
        QStringList at;
        bool inside = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement()) {
                if (!inside && r.name() == ADocumentName) {
                    inside = true;
                    continue;
                }
                if (inside) {
                    at << r.name().toString();
                    if (at == APath)
                        return r.readElementText();
                }
            } else if (r.isEndElement() && inside) {
                if (at.isEmpty())
                    return QString();
                at.removeLast();
            }
        }
        return QString();
    }

    // "Zaksięguj okres" on a month of 2026 by its buttons; the plan's new items by source kind, each without errors.
    QMap<TKrSourceKind, int> PostMonth(int AMonth)
    {
        QMap<TKrSourceKind, int> fresh;
        auto* posting = Open<TfrmKrPosting>(QStringLiteral("KR_POSTING"));
        if (!posting)
            return fresh;
        posting->SelectPeriod(Year2026.Id, AMonth);
        QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
        for (const TKrPlanItem& item : posting->Plan().Items) {
            if (item.Action != kpaNew)
                continue;
            ++fresh[item.Source.Kind];
            EXPECT_EQ(KrEntriesSideTotal(item.Posting.Document.Entries, ksDebit), KrEntriesSideTotal(item.Posting.Document.Entries, ksCredit))
                << item.Number().toStdString() << " balances";
            EXPECT_TRUE(item.Posting.FirstError().isEmpty()) << item.Number().toStdString() << ": " << item.Posting.FirstError().toStdString();
        }
        if (!fresh.isEmpty()) {
            EXPECT_TRUE(posting->ExecuteButton()->isEnabled()) << posting->StatusText().toStdString();
            QTest::mouseClick(posting->ExecuteButton(), Qt::LeftButton);
            QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
            EXPECT_EQ(posting->Plan().CountOf(kpaNew), 0) << "month " << AMonth << " again";
        }
        return fresh;
    }

    // "Kasy": the main cash desk from the year's start with 1 000,00 zł in it.
    void OpenCashDesk()
    {
        auto* desks = Open<TfrmCashDesks>(QStringLiteral("CASH_DESKS"));
        ASSERT_TRUE(desks);
        QString status;
        const auto saved = OnModal<TfrmCashDesk>([&status](TfrmCashDesk* AEditor) {
            AEditor->OpeningDateEdit()->SetDate(QDate(2026, 1, 1));
            AEditor->OpeningBalanceEdit()->SetValue(1000);
            ClickButton(AEditor, QStringLiteral("Zapisz"));
            if (AEditor->isVisible())
                status = AEditor->StatusText();
        });
        QTest::mouseClick(desks->AddDeskButton(), Qt::LeftButton);
        ASSERT_TRUE(*saved);
        ASSERT_EQ(status, QString());
    }

    // "Delegacje": A's two days in Kraków from 13 April 8:00 to 14 April 18:00 by train, with an advance of
    // 200,00 zł paid from the cash desk, settled on 15 April and paid through April's payroll list (paid in May).
    void TripStretch()
    {
        auto* trips = Open<TfrmBusinessTrips>(QStringLiteral("DELEGACJE"));
        ASSERT_TRUE(trips);
        QStringList faults;
        const auto seen = OnModal<TfrmBusinessTrip>([&faults](TfrmBusinessTrip* AForm) {
            if (!Pick(WindowPart<TFilterComboBox>(AForm, "Z listy:"), QStringLiteral("Adamski")))
                faults << QStringLiteral("A is not offered");
            Type(WindowPart<QLineEdit>(AForm, "Cel podróży:"), QStringLiteral("Szkolenie z rozliczania płac"));
            Type(WindowPart<QLineEdit>(AForm, "Miejscowość docelowa (trasa):"), QString::fromUtf8("Kraków"));
            Type(WindowPart<QLineEdit>(AForm, "Rozpoczęcie i zakończenie:"), QStringLiteral("Warszawa"));
            WindowPart<TDateEdit>(AForm, "Wyjazd:")->SetDateTime(QDateTime(QDate(2026, 4, 13), QTime(8, 0)));
            WindowPart<TDateEdit>(AForm, "Powrót:")->SetDateTime(QDateTime(QDate(2026, 4, 14), QTime(18, 0)));
            QTest::mouseClick(WindowPart<QPushButton>(AForm, "Zapisz"), Qt::LeftButton);
            if (AForm->StatusIsError())
                faults << QStringLiteral("save: ") + AForm->StatusText();
            const auto ticket = OnModal<TfrmTripCost>([&faults](TfrmTripCost* ACost) {
                WindowPart<TDateEdit>(ACost, "Data:")->SetDate(QDate(2026, 4, 13));
                Type(WindowPart<QLineEdit>(ACost, "Numer dokumentu:"), QStringLiteral("PKP 0413/77"));
                Type(WindowPart<QLineEdit>(ACost, "edtDescription"), QString::fromUtf8("Bilet Warszawa - Kraków - Warszawa"));
                WindowPart<TNumberEdit>(ACost, "Kwota:")->SetValue(150);
                ClickButton(ACost, QStringLiteral("Zapisz"));
                if (ACost->isVisible())
                    faults << QStringLiteral("ticket: ") + ACost->StatusText();
            });
            for (QPushButton* b : AForm->findChildren<QPushButton*>())
                if (b->text().remove(u'&') == QStringLiteral("Bilet"))
                    QTest::mouseClick(b, Qt::LeftButton);
            if (!*ticket)
                faults << QStringLiteral("no ticket window");
            const auto advanced = OnModal<TfrmTripAdvance>([&faults](TfrmTripAdvance* AAdvance) {
                WindowPart<TDateEdit>(AAdvance, "Dzień wypłaty:")->SetDate(QDate(2026, 4, 10));
                WindowPart<TFilterComboBox>(AAdvance, "Forma:")->setCurrentIndex(static_cast<int>(tpfCash));
                WindowPart<TNumberEdit>(AAdvance, "Kwota:")->SetValue(200);
                WindowPart<QCheckBox>(AAdvance, "Utwórz dokument wypłaty w kasie / przelew")->setChecked(true);
                ClickButton(AAdvance, QStringLiteral("Zapisz"));
                if (AAdvance->isVisible())
                    faults << QStringLiteral("advance: ") + AAdvance->StatusText();
            });
            QTest::mouseClick(AForm->AddAdvanceButton(), Qt::LeftButton);
            if (!*advanced)
                faults << QStringLiteral("no advance window");
            AForm->SettlementDateEdit()->SetDate(QDate(2026, 4, 15));
            QTest::mouseClick(AForm->SettleButton(), Qt::LeftButton);
            if (AForm->StatusIsError())
                faults << QStringLiteral("settle: ") + AForm->StatusText();
            EXPECT_EQ(AForm->StatusText(), QString::fromUtf8("Rozliczono delegację DS/1/2026: do wypłaty 58,00 zł."));
            ClickButton(AForm, QStringLiteral("Zamknij"));
        });
        QTest::mouseClick(WindowPart<QPushButton>(trips, "Dodaj"), Qt::LeftButton);
        ASSERT_TRUE(*seen);
        ASSERT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        QTest::mouseClick(WindowPart<QPushButton>(trips, "Zatwierdź"), Qt::LeftButton);
        EXPECT_EQ(trips->StatusText(), QString::fromUtf8("Zatwierdzono delegację DS/1/2026."));
        const auto planned = OnModal<TfrmTripPayout>([&faults](TfrmTripPayout* APayout) {
            WindowPart<TFilterComboBox>(APayout, "Sposób wypłaty:")->setCurrentIndex(static_cast<int>(tpmPayroll));
            WindowPart<TNumberEdit>(APayout, "Lista płac - rok:")->SetValue(2026);
            WindowPart<TNumberEdit>(APayout, "miesiąc wypłaty:")->SetValue(5);
            ClickButton(APayout, QStringLiteral("Zapisz"));
            if (APayout->isVisible())
                faults << QStringLiteral("payout: ") + APayout->StatusText();
        });
        QTest::mouseClick(WindowPart<QPushButton>(trips, "Sposób wypłaty..."), Qt::LeftButton);
        EXPECT_TRUE(*planned);
        ASSERT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        EXPECT_EQ(trips->StatusText(), QString::fromUtf8("Zapisano sposób wypłaty delegacji DS/1/2026."));
    }

    qint64 DocumentCount()
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
        q.Open();
        return q.Fields(0).AsInt64();
    }

    static QString PdfText(const QString& APath)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), APath, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    void ExpectItems(qint32 APayrollId, const TRoadItem* AFrom, const TRoadItem* ATo)
    {
        const QMap<QString, TPayrollItem> items = ItemsByPesel(APayrollId);
        EXPECT_EQ(items.size(), ATo - AFrom);
        for (const TRoadItem* e = AFrom; e != ATo; ++e) {
            SCOPED_TRACE(e->Hire->LastName.toStdString());
            ASSERT_TRUE(items.contains(e->Hire->Pesel));
            const TPayrollItem& i = items[e->Hire->Pesel];
            const std::pair<const char*, Currency> got[] = {
                {"Gross", i.Gross},
                {"PensionInsured", i.PensionInsured},
                {"DisabilityInsured", i.DisabilityInsured},
                {"Sickness", i.Sickness},
                {"PensionPayer", i.PensionPayer},
                {"DisabilityPayer", i.DisabilityPayer},
                {"Accident", i.Accident},
                {"LaborFund", i.LaborFund},
                {"Fgsp", i.Fgsp},
                {"Health", i.Health},
                {"Costs", i.Costs},
                {"TaxBase", i.TaxBase},
                {"Tax", i.Tax},
                {"PpkEmployee", i.PpkEmployeeTotal()},
                {"PpkEmployer", i.PpkEmployerTotal()},
                {"Net", i.Net},
            };
            const char* want[] = {e->Gross, e->PensionInsured, e->DisabilityInsured, e->Sickness, e->PensionPayer, e->DisabilityPayer,
                                  e->Accident, e->LaborFund, e->Fgsp, e->Health, e->Costs, e->TaxBase, e->Tax, e->PpkEmployee,
                                  e->PpkEmployer, e->Net};
            for (size_t k = 0; k < std::size(got); ++k)
                EXPECT_EQ(got[k].second, RoadAmount(want[k])) << got[k].first << ": " << got[k].second.ToDouble();
        }
    }
};

} // namespace

TEST_F(PayrollRoadTest, MarchAndAprilFromHiringToTheBooks)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    ASSERT_NO_FATAL_FAILURE(SavePayerSettings());
    for (const TRoadHire& hire : {kHireA, kHireB, kHireC}) {
        SCOPED_TRACE(hire.LastName.toStdString());
        ASSERT_NE(Hire(hire).Id, 0);
    }
    Clock.Set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    ASSERT_NO_FATAL_FAILURE(EnrolInPpk(kHireA));
    Clock.Set(QDateTime(QDate(2026, 3, 23), QTime(9, 0)));
    ASSERT_NO_FATAL_FAILURE(ImportSickLeave(kHireC));

    Clock.Set(QDateTime(QDate(2026, 3, 31), QTime(9, 0)));
    const TPayroll march = MakeMonthPayroll(2026, 3, QStringLiteral("LP/03/2026"));
    ASSERT_NE(march.Id, 0);
    EXPECT_EQ(march.PaymentDate, EncodeDate(2026, 4, 10)) << "the payer's pay day";
    ExpectItems(march.Id, std::begin(kMarch), std::end(kMarch));

    // A's payslip, printed to PDF, shows the net pay.
    const QString payslip = PrintPayslip(march.Id, ItemsByPesel(march.Id).value(kHireA.Pesel).Id);
    ASSERT_TRUE(QFile::exists(payslip));
    const QString text = PdfText(payslip);
    // Thousands are grouped by a space of either kind.
    QString digits = text;
    digits.remove(u' ').remove(QChar(0x00A0));
    EXPECT_TRUE(digits.contains(QStringLiteral("4000,43"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Adamski"))) << text.toStdString();

    // D's bills for March.
    const qint32 d = AddPerson(kPersonD.FirstName, kPersonD.LastName, kPersonD.Pesel, kPersonD.BankAccount);
    ASSERT_NE(d, 0);
    for (const TRoadBill& bill : kBills)
        ASSERT_NO_FATAL_FAILURE(ContractWithBill(bill));
    ExpectBills(d);

    // The ZUS month in "ZUS i PIT płatnika": the KEDU file of March's DRA and reports.
    Clock.Set(QDateTime(QDate(2026, 4, 10), QTime(8, 0)));
    auto* payer = Open<TfrmPayerDeclarations>(QStringLiteral("PELVAN_ZUS_PIT"));
    ASSERT_TRUE(payer);
    QString proposed;
    payer->SaveDialog = [this, &proposed](const QString& AName) {
        proposed = AName;
        return Temp.FilePath(AName);
    };
    EXPECT_EQ(WindowPart<TFilterComboBox>(payer, "cmbZusMonth")->currentIndex(), 2) << "last month is offered";
    QTest::mouseClick(WindowPart<QPushButton>(payer, "Zapisz plik KEDU (DRA i RCA)..."), Qt::LeftButton);
    EXPECT_EQ(proposed, QStringLiteral("KEDU_DRA_2026-03.xml")) << payer->StatusText().toStdString();
    QFile kedu(Temp.FilePath(QStringLiteral("KEDU_DRA_2026-03.xml")));
    ASSERT_TRUE(kedu.open(QIODevice::ReadOnly)) << payer->StatusText().toStdString();
    const QByteArray dra = kedu.readAll();
    kedu.close();
    // The ZUS month is the month of payment: March's DRA holds D's bills paid in March; March's list, paid on
    // 10 April, is April's.
    const Currency contributions = HandContributions(std::begin(kMarch), std::end(kMarch));
    EXPECT_EQ(contributions, RoadAmount("8532.01"));
    const Currency marchDra = HandContributions(std::begin(kMarch), std::begin(kMarch));
    const Currency aprilDra = HandContributions(std::begin(kMarch), std::end(kMarch), false);
    EXPECT_EQ(marchDra + aprilDra, contributions);
    EXPECT_EQ(XmlText(dra, QStringLiteral("ZUSDRA"), {QStringLiteral("IX"), QStringLiteral("p2")}), QStringLiteral("1118.30"));
    EXPECT_EQ(marchDra, RoadAmount("1118.30"));
    EXPECT_EQ(XmlText(dra, QStringLiteral("ZUSDRA"), {QStringLiteral("III"), QStringLiteral("p1")}), QStringLiteral("1")) << "D alone";
    EXPECT_EQ(dra.count("<ZUSRCA"), 1) << "one report of the insured";
    EXPECT_EQ(XmllintErrors(kedu.fileName(), QStringLiteral("kedu/kedu_5_7.xsd")), QString());

    // The PPK contributions file of April's payments (March's pay paid on 10 April).
    auto* ppk = Open<TfrmPpk>(QStringLiteral("PELVAN_PPK"));
    ASSERT_TRUE(ppk);
    QMap<QString, QByteArray> ppkFiles;
    ppk->SaveFile() = [&ppkFiles](const QString& AName, const QByteArray& ABytes) {
        ppkFiles.insert(AName, ABytes);
        return true;
    };
    WindowPart<TFilterComboBox>(ppk, "Wypłaty w miesiącu:")
        ->setCurrentIndex(WindowPart<TFilterComboBox>(ppk, "Wypłaty w miesiącu:")->findText(QStringLiteral("2026")));
    WindowPart<TFilterComboBox>(ppk, "cmbMonth")->setCurrentIndex(3);
    WindowPart<QPushButton>(ppk, "Zapisz plik wpłat...")->click();
    ASSERT_EQ(ppkFiles.size(), 1) << ppk->StatusText().toStdString();
    const QString ppkFile = QString::fromUtf8(ppkFiles.first());
    EXPECT_TRUE(ppkFile.contains(QStringLiteral("<NR_PESEL>") + kHireA.Pesel + QStringLiteral("</NR_PESEL>"))) << ppkFile.toStdString();
    EXPECT_TRUE(ppkFile.contains(QStringLiteral("<UCZ_WAR_POD>120.00</UCZ_WAR_POD>")));
    EXPECT_TRUE(ppkFile.contains(QStringLiteral("<FIR_WAR_POD>90.00</FIR_WAR_POD>")));
    EXPECT_EQ(ppkFile.count(QStringLiteral("<UCZESTNIK>")), 1) << "only A saves in PPK";

    // The payer's payments as draft transfers: in March D's bills, the ZUS of March (the bills') and the tax
    // withheld from the bills; in April the net pay of March's list, its ZUS, its tax and the PPK contributions.
    Click(QStringLiteral("PELVAN_ZUS_PIT"));
    Currency itemsTax;
    for (const TRoadItem& e : kMarch)
        itemsTax += RoadAmount(e.Tax);
    struct TExpectedPayment {
        int Month;
        TPayerPaymentKind Kind;
        QString Recipient;
        Currency Amount;
    };
    const QList<TExpectedPayment> expected = {
        {3, ppkSalary, QStringLiteral("Dariusz Dudek"), RoadAmount(kBills[0].Net)},
        {3, ppkSalary, QStringLiteral("Dariusz Dudek"), RoadAmount(kBills[1].Net)},
        {3, ppkZus, QString::fromUtf8("ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH"), marchDra},
        {3, ppkPit4R, QString::fromUtf8("URZĄD SKARBOWY"), RoadAmount(kBills[0].Tax) + RoadAmount(kBills[1].Tax)},
        {4, ppkSalary, QStringLiteral("Adam Adamski"), RoadAmount(kMarch[0].Net)},
        {4, ppkSalary, QStringLiteral("Bartosz Borowy"), RoadAmount(kMarch[1].Net)},
        {4, ppkSalary, QStringLiteral("Cezary Cichy"), RoadAmount(kMarch[2].Net)},
        {4, ppkZus, QString::fromUtf8("ZAKŁAD UBEZPIECZEŃ SPOŁECZNYCH"), aprilDra},
        {4, ppkPit4R, QString::fromUtf8("URZĄD SKARBOWY"), itemsTax},
        {4, ppkPpk, QStringLiteral("Fundusz PPK S.A."), RoadAmount("210.00")},
    };
    int created = 0;
    for (int month : {3, 4}) {
        SCOPED_TRACE(month);
        WindowPart<TFilterComboBox>(payer, "cmbPaymentMonth")->setCurrentIndex(month - 1);
        QStringList got, want;
        for (const TPayerPayment& p : payer->Payments())
            got << QStringLiteral("%1 %2 %3").arg(int(p.Kind)).arg(p.RecipientName).arg(p.Amount.ToDouble(), 0, 'f', 2);
        for (const TExpectedPayment& e : expected)
            if (e.Month == month)
                want << QStringLiteral("%1 %2 %3").arg(int(e.Kind)).arg(e.Recipient).arg(e.Amount.ToDouble(), 0, 'f', 2);
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        QTest::mouseClick(WindowPart<QPushButton>(payer, "Utwórz przelewy robocze"), Qt::LeftButton);
        EXPECT_FALSE(payer->StatusIsError()) << payer->StatusText().toStdString();
        created += static_cast<int>(want.size());
    }
    // The transfers list holds them as drafts, each once.
    auto* transfers = Open<TfrmTransfers>(QStringLiteral("TRANSFERS"));
    ASSERT_TRUE(transfers);
    QStringList listed, planned;
    for (const TTransfer& t : transfers->Transfers())
        listed << QStringLiteral("%1 %2").arg(t.RecipientName).arg(t.Amount.ToDouble(), 0, 'f', 2);
    for (const TExpectedPayment& e : expected)
        planned << QStringLiteral("%1 %2").arg(e.Recipient).arg(e.Amount.ToDouble(), 0, 'f', 2);
    listed.sort();
    planned.sort();
    EXPECT_EQ(listed, planned);
    EXPECT_EQ(created, static_cast<int>(expected.size()));

    // "Zaksięguj okres": March takes the list, both bills, the DRA and the tax withheld from the bills; April
    // the tax withheld from March's pay, paid on 10 April. Each once: a second run of either month adds nothing.
    EXPECT_EQ(PostMonth(3), (QMap<TKrSourceKind, int>{{kskPayroll, 1}, {kskContractBill, 2}, {kskZus, 1}, {kskPit4, 1}}));
    EXPECT_TRUE(PostMonth(3).isEmpty());
    EXPECT_EQ(DocumentCount(), 5);

    // A's trip, paid through April's list.
    Clock.Set(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
    ASSERT_NO_FATAL_FAILURE(OpenCashDesk());
    ASSERT_NO_FATAL_FAILURE(TripStretch());
    Clock.Set(QDateTime(QDate(2026, 4, 30), QTime(9, 0)));
    const TPayroll april = MakeMonthPayroll(2026, 4, QStringLiteral("LP/04/2026"));
    ASSERT_NE(april.Id, 0);
    ExpectItems(april.Id, std::begin(kApril), std::end(kApril));
    // April takes the advance's cash withdrawal, the April list, April's DRA, the tax of March's list and the
    // trip, each once.
    EXPECT_EQ(PostMonth(4), (QMap<TKrSourceKind, int>{{kskCash, 1}, {kskPayroll, 1}, {kskZus, 1}, {kskPit4, 1}, {kskBusinessTrip, 1}}));
    EXPECT_TRUE(PostMonth(4).isEmpty());
    EXPECT_EQ(DocumentCount(), 10);

    // The payer's side of March's list goes with April's DRA, the month it is paid in.
    Currency gross, insured, listPayer, payerSocial, funds, ppkEmployee, ppkEmployer;
    for (const TRoadItem& e : kMarch) {
        gross += RoadAmount(e.Gross);
        insured += RoadAmount(e.PensionInsured) + RoadAmount(e.DisabilityInsured) + RoadAmount(e.Sickness) + RoadAmount(e.Health);
        listPayer += RoadAmount(e.PensionPayer) + RoadAmount(e.DisabilityPayer) + RoadAmount(e.Accident) + RoadAmount(e.LaborFund) +
                     RoadAmount(e.Fgsp);
        ppkEmployee += RoadAmount(e.PpkEmployee);
        ppkEmployer += RoadAmount(e.PpkEmployer);
    }
    Currency bills, billsInsured, billsTax;
    for (const TRoadBill& b : kBills) {
        bills += RoadAmount(b.Gross);
        billsInsured += RoadAmount(b.PensionInsured) + RoadAmount(b.DisabilityInsured) + RoadAmount(b.Health);
        payerSocial += RoadAmount(b.PensionPayer) + RoadAmount(b.DisabilityPayer) + RoadAmount(b.Accident);
        funds += RoadAmount(b.LaborFund) + RoadAmount(b.Fgsp);
        billsTax += RoadAmount(b.Tax);
    }
    EXPECT_EQ(gross, RoadAmount("18393.12"));
    // 404 the pay, 405 the employer's contributions and PPK, 225 ZUS (the insured side and March's DRA), 226 PPK, 223 PIT, 230
    // the employees, 231 the contractors.
    ExpectTurnovers(3, 3, {
                              {QStringLiteral("404"), gross + bills, Currency()},
                              {QStringLiteral("405"), payerSocial + funds + ppkEmployer, Currency()},
                              {QStringLiteral("225"), Currency(), contributions - listPayer},
                              {QStringLiteral("226"), Currency(), ppkEmployee + ppkEmployer},
                              {QStringLiteral("223"), Currency(), billsTax},
                              {QStringLiteral("230"), insured + ppkEmployee, gross},
                              {QStringLiteral("231"), billsInsured + billsTax, bills},
                          });
    Currency aprilGross, aprilInsured, aprilPpk;
    for (const TRoadItem& e : kApril) {
        aprilGross += RoadAmount(e.Gross);
        aprilInsured += RoadAmount(e.PensionInsured) + RoadAmount(e.DisabilityInsured) + RoadAmount(e.Sickness) + RoadAmount(e.Health);
        aprilPpk += RoadAmount(e.PpkEmployee) + RoadAmount(e.PpkEmployer);
    }
    // The trip: two per diems of 45,00 zł (the second day's 10 hours are more than 8), the local transport
    // lump sum of 20 % of a per diem for each day and the ticket: 90,00 + 18,00 + 150,00 = 258,00; the
    // advance of 200,00 from the cash desk, 58,00 paid with April's pay. 406 the trip's costs, 234 the
    // employee's advances, 100-KG the cash desk.
    const Currency tripCosts = RoadAmount("90.00") + RoadAmount("18.00") + RoadAmount("150.00");
    const Currency advance = RoadAmount("200.00");
    ExpectTurnovers(4, 4, {
                              {QStringLiteral("404"), aprilGross, Currency()},
                              {QStringLiteral("405"), listPayer + RoadAmount(kApril[0].PpkEmployer), Currency()},
                              {QStringLiteral("225"), Currency(), aprilInsured + listPayer},
                              {QStringLiteral("226"), Currency(), aprilPpk},
                              {QStringLiteral("223"), Currency(), itemsTax},
                              {QStringLiteral("230"), aprilInsured + RoadAmount(kApril[0].PpkEmployee) + itemsTax,
                               aprilGross + tripCosts - advance},
                              {QStringLiteral("406"), tripCosts, Currency()},
                              {QStringLiteral("234-0001"), advance + (tripCosts - advance), tripCosts},
                              {QStringLiteral("100-KG"), Currency(), advance},
                          });
}
