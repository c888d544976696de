// The purchase, KSeF, archive and VAT items of the ribbon in the running program: where they stand for the
// administrator and for a clerk who may only look at the VAT lists, "Zwolnienie z VAT" coming with an exempt
// version saved through "Ustawienia VAT", and every window they open passing the frame's checks at 100, 125
// and 150 %.

#include "AppTestSupport.h"
#include "archive/windows/uDocumentsForm.h"
#include "archive/windows/uOcrSettingsForm.h"
#include "ksef/outbox/uKsefSettingsForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/windows/uPurchasesForm.h"
#include "vat/eu/uJpkFaForm.h"
#include "vat/eu/uVatUeForm.h"
#include "vat/windows/uJpkVatForm.h"
#include "vat/windows/uVatExemptionForm.h"
#include "vat/windows/uVatProportionForm.h"
#include "vat/windows/uVatSettingsForm.h"

#include <QPushButton>

namespace {

class DocumentsRibbonTest : public AppTest {
protected:
    // "Ustawienia VAT" from the ribbon: a new version with the status of the caption saved, the list closed.
    // The text of the editor's check line when the version was not stored.
    QString SaveVersionThroughTheRibbon(const QString& AStatus, const QDate& AFrom)
    {
        QString failure = QStringLiteral("the settings list did not open");
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmVatSettingsList*>(QApplication::activeModalWidget()); }, 3000));
            auto* list = qobject_cast<TfrmVatSettingsList*>(QApplication::activeModalWidget());
            if (!list)
                return;
            failure = QStringLiteral("the version editor did not open");
            QTimer::singleShot(0, [&] {
                static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmVatSettingsVersion*>(QApplication::activeModalWidget()); }, 3000));
                auto* editor = qobject_cast<TfrmVatSettingsVersion*>(QApplication::activeModalWidget());
                if (!editor)
                    return;
                editor->ValidFromEdit()->SetDate(AFrom);
                editor->StatusCombo()->setCurrentIndex(editor->StatusCombo()->findText(AStatus));
                editor->OfficeCombo()->setEditText(QStringLiteral("1471"));
                editor->SaveButton()->click();
                if (editor->isVisible()) {
                    failure = editor->StatusText() + QStringLiteral(" / ") + editor->CheckLabel()->text();
                    editor->reject();
                } else {
                    failure.clear();
                }
            });
            list->AddVersionButton()->click();
            list->reject();
        });
        Click(QStringLiteral("ShowVatSettings"));
        return failure;
    }
};

TEST_F(DocumentsRibbonTest, TheAdministratorFindsEachItemInItsGroupAndTheExemptionAfterAnExemptVersion)
{
    OpenMain();
    const QStringList start = GroupCaptions(QStringLiteral("Start"));
    for (const char* group : {"Zakupy", "KSeF", "Dokumenty"})
        EXPECT_EQ(start.count(QString::fromUtf8(group)), 1) << group;
    EXPECT_EQ(ItemCaptions(QStringLiteral("Zakupy")), QStringList{QStringLiteral("Dokumenty zakupu")});
    EXPECT_EQ(ItemCaptions(QStringLiteral("KSeF")), (QStringList{"Faktury z KSeF", "Ustawienia KSeF"}));
    // No scanner interface on this system: the scanning item would only say so, and is not offered.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Dokumenty")), (QStringList{"Archiwum dokumentów", "Ustawienia OCR"}));
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Podatki")).contains(QStringLiteral("VAT")));
    EXPECT_EQ(ItemCaptions(QStringLiteral("VAT")), (QStringList{"Ewidencja VAT i JPK", "JPK_FA", "VAT-UE", "Proporcja VAT"}));
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Ustawienia")).contains(QStringLiteral("Ustawienia VAT")));

    // An active version changes nothing; an exempt one brings the item at once, with no restart.
    const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    EXPECT_EQ(SaveVersionThroughTheRibbon(QStringLiteral("Czynny podatnik VAT"), month), QString());
    EXPECT_FALSE(ItemCaptions(QStringLiteral("VAT")).contains(QStringLiteral("Zwolnienie z VAT")));
    EXPECT_EQ(SaveVersionThroughTheRibbon(QStringLiteral("Zwolniony podmiotowo (art. 113)"), month.addMonths(1)), QString());
    EXPECT_EQ(ItemCaptions(QStringLiteral("VAT")).count(QStringLiteral("Zwolnienie z VAT")), 1);
    ExpectTabFromRibbonPasses<TfrmVatExemption>(QStringLiteral("VAT_EXEMPTION"), QStringLiteral("VAT_EXEMPTION"));

    // A company change reads the status of the new company.
    TCompany other;
    other.ShortName = QStringLiteral("Beta sp. z o.o.");
    other.Name = QStringLiteral("Beta spółka z ograniczoną odpowiedzialnością");
    other.Nip = QStringLiteral("7251801126");
    Session.Companies->Save(other);
    Main->FExecuteSelectCompany = [&other](TVerbilSession& ASession) {
        ASession.Company = other;
        return true;
    };
    ASSERT_TRUE(Main->ChangeCompany());
    EXPECT_FALSE(ItemCaptions(QStringLiteral("VAT")).contains(QStringLiteral("Zwolnienie z VAT")));
}

TEST_F(DocumentsRibbonTest, AClerkWhoMayOnlyViewJpkVatSeesTheListsButNotTheRegister)
{
    Session.User = Clerk({{QStringLiteral("JPK_VAT"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_EQ(ItemCaptions(QStringLiteral("VAT")), (QStringList{"VAT-UE", "Proporcja VAT"}));
    EXPECT_FALSE(GroupCaptions(QStringLiteral("Podatki")).contains(QStringLiteral("Ustawienia")));
    EXPECT_FALSE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Dokumenty")));
    ExpectTabFromRibbonPasses<TfrmVatUe>(QStringLiteral("VAT_UE"), QStringLiteral("VAT_UE"));
    ExpectModalFromRibbonPasses<TfrmVatProportion>(QStringLiteral("ShowVatProportion"), [](TfrmVatProportion* AForm) {
        EXPECT_FALSE(AForm->SaveButton()->isEnabled());
    });
}

TEST_F(DocumentsRibbonTest, PurchaseAndArchiveWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmPurchases>(QStringLiteral("PURCHASES"), QStringLiteral("PURCHASES"));
    ExpectTabFromRibbonPasses<TfrmDocuments>(QStringLiteral("DOCUMENTS"), QStringLiteral("DOCUMENTS"));
    // No scanner interface here: no scanning item, and no "Skanuj..." in the archive either.
    EXPECT_FALSE(Main->RibbonItem(QStringLiteral("ScanDocument"))->isVisible());
    Click(QStringLiteral("DOCUMENTS"));
    auto* archive = qobject_cast<TfrmDocuments*>(TAppMdi::FindWindow(QStringLiteral("DOCUMENTS")));
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->ScanButton()->isVisibleTo(archive));
    archive->close();
    ExpectModalFromRibbonPasses<TfrmOcrSettings>(QStringLiteral("ShowOcrSettings"));
    ExpectModalFromRibbonPasses<TfrmKsefSettings>(QStringLiteral("ShowKsefSettings"));
}

TEST_F(DocumentsRibbonTest, VatWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmJpkVat>(QStringLiteral("JPK_VAT"), QStringLiteral("JPK_VAT"));
    ExpectTabFromRibbonPasses<TfrmVatUe>(QStringLiteral("VAT_UE"), QStringLiteral("VAT_UE"));
    ExpectModalFromRibbonPasses<TfrmJpkFa>(QStringLiteral("ShowJpkFa"));
    ExpectModalFromRibbonPasses<TfrmVatProportion>(QStringLiteral("ShowVatProportion"));
    ExpectModalFromRibbonPasses<TfrmVatSettingsList>(QStringLiteral("ShowVatSettings"),
                                                     [](TfrmVatSettingsList* AForm) { EXPECT_TRUE(AForm->CanEdit()); });
}

} // namespace
