#pragma once
// A monthly VAT payer from 2026 on the running program, on 10 January 2027: a supplier, an approved purchase
// of December 2026 taken into the December register through "Ewidencja VAT i JPK", and that month's JPK_V7M
// file made there. The tests take the month on from there (accepted, changed, corrected).

#include "AppTestSupport.h"
#include "contractors/register/uContractorRepository.h"
#include "corrections/uCorrectionRepository.h"
#include "corrections/windows/uCorrectionsForm.h"
#include "platform/testing/FakeClock.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "vat/jpk/uJpkVatRepository.h"
#include "vat/register/uVatSettingsRepository.h"
#include "vat/windows/uJpkVatDeclarationForm.h"
#include "vat/windows/uJpkVatForm.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

inline Currency CorrRoadZl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

class CorrectionRoadBase : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        TDbConnection& connection = Session.Database->UniConnection();
        TCompany company = Session.Company;
        company.Email = QStringLiteral("biuro@alfa.com.pl");
        Session.Companies->Save(company);
        Session.Company = company;
        ApplySessionCompany(Session);
        SaveCompanyAddress();

        SaveMonthlyVatFrom(EncodeDate(2026, 1, 1));
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&connection, Session.User.Id, Session.User.Login));
        const int supplier = SaveWarsawContractor(QStringLiteral("Gamma"), QStringLiteral("1234563218"));
        ASSERT_TRUE(TContractorRepository(&connection, company.Id).FindById(supplier, Supplier));
    }

    // Saved and approved with the purchases' own approval.
    TPurchaseInvoice ApprovedPurchase(const QString& ANumber, TDateTime ADate, const char* ANet, const char* AVat)
    {
        TPurchaseLine line = MakePurchaseLine(QStringLiteral("Materiały biurowe"), QStringLiteral("23"), CorrRoadZl(ANet), CorrRoadZl(AVat),
                                              TPurchaseLineUse::pluCost);
        line.CostKind = TPurchaseCostKind::pckOther;
        return ApprovedPurchaseFrom(Supplier.Id, ANumber, ADate, {line});
    }

    // "Ewidencja VAT i JPK" opens on December: "Wczytaj dokumenty", then "Utwórz plik JPK" with the declaration
    // accepted by Enter. The month's file.
    TJpkVatSubmission DecemberFileThroughTheWindow()
    {
        auto* jpk = Open<TfrmJpkVat>(QStringLiteral("JPK_VAT"));
        EXPECT_TRUE(jpk);
        if (!jpk)
            return {};
        EXPECT_EQ(std::pair(jpk->Year(), jpk->Month()), std::pair(2026, 12));
        QTest::mouseClick(WindowPart<QPushButton>(jpk, "Wczytaj dokumenty"), Qt::LeftButton);
        const auto declared = OnModal<TfrmJpkVatDeclaration>([](TfrmJpkVatDeclaration* AForm) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && AForm->isAncestorOf(focus) ? focus : AForm, Qt::Key_Return);
        });
        QTest::mouseClick(jpk->GenerateButton(), Qt::LeftButton);
        EXPECT_TRUE(*declared);
        EXPECT_EQ(jpk->Submissions().size(), 1u) << jpk->StatusText().toStdString();
        return jpk->Submissions().empty() ? TJpkVatSubmission() : jpk->Submissions().front();
    }

    // The Ministry's answer to a file sent to production: accepted with its UPO.
    void AcceptedInProduction(const TJpkVatSubmission& AFile, const QString& AReference)
    {
        TJpkVatSubmissionRepository files(&Session.Database->UniConnection());
        files.MarkSent(AFile.Id, TJpkEnvironment::jgeProduction, TJpkVatAuthMethod::jamAuthData, AReference, Session.User.Login);
        files.UpdateStatus(AFile.Id, TJpkStatus{200, QStringLiteral("Przetwarzanie dokumentu zakończone poprawnie"), {}, QStringLiteral("<UPO/>"), {}});
    }

    // "Wykonaj korekty..." with the reason typed in its dialog; the report's lines as the window shows them.
    QStringList RunFromTheWindow(TfrmCorrections* AForm, const QString& AReason)
    {
        auto reportLines = std::make_shared<QStringList>();
        auto reportSummary = std::make_shared<QString>();
        const auto asked = OnModal<TfrmCorrectionReason>([AReason](TfrmCorrectionReason* AReasonForm) {
            AReasonForm->ReasonMemo()->setPlainText(AReason);
            EXPECT_TRUE(ClickFooter(AReasonForm, QStringLiteral("Wykonaj korekty")));
        });
        const auto reported = OnModal<TfrmCorrectionsReport>([reportLines, reportSummary](TfrmCorrectionsReport* AReport) {
            *reportSummary = WindowPart<QLabel>(AReport, QStringLiteral("lblReportSummary"))->text();
            *reportLines = WindowPart<QPlainTextEdit>(AReport, QStringLiteral("memReport"))->toPlainText().split(u'\n');
            EXPECT_TRUE(ClickFooter(AReport, QStringLiteral("Zamknij")));
        });
        QTest::mouseClick(WindowPart<QPushButton>(AForm, "Wykonaj korekty..."), Qt::LeftButton);
        EXPECT_TRUE(*asked);
        EXPECT_TRUE(QTest::qWaitFor([reported] { return *reported; }, 10000)) << AForm->StatusText().toStdString();
        ReportSummary = *reportSummary;
        return *reportLines;
    }

    TFakeClock Clock{QDateTime(QDate(2027, 1, 10), QTime(9, 0))};
    TContractor Supplier;
    QString ReportSummary;
};
