// A purchase of a month whose JPK_V7M was accepted cannot simply be un-approved: the purchases window refuses
// and puts the correction on "Korekty do zrobienia"; the administrator runs it from that window, reads the
// report, and the task closes once the correction file is accepted.

#include "CorrectionRoadSupport.h"

#include "db/uAppDateText.h"

#include <QTableView>

namespace {

class CorrectionsRoadTest : public CorrectionRoadBase {};

TEST_F(CorrectionsRoadTest, ABlockedUnApprovalIsCorrectedFromTheListAndClosesOnceAccepted)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    // 1 000,00 net at 23 %: 230,00 input tax.
    const Currency vat = CorrRoadZl("1000.00") * 23 / 100;
    ASSERT_EQ(vat, CorrRoadZl("230.00"));
    const TPurchaseInvoice purchase = ApprovedPurchase(QStringLiteral("FZ 17/12/2026"), EncodeDate(2026, 12, 5), "1000.00", "230.00");
    const TJpkVatSubmission december = DecemberFileThroughTheWindow();
    ASSERT_NE(december.Id, 0);
    AcceptedInProduction(december, QStringLiteral("REF-GRUDZIEN"));

    Clock.AdvanceDays(2);
    // "Dokumenty zakupu": the un-approval is refused and the task is put on the list.
    auto* purchases = Open<TfrmPurchases>(QStringLiteral("PURCHASES"));
    ASSERT_TRUE(purchases);
    ASSERT_EQ(purchases->Items().size(), 1);
    purchases->View()->Table()->setFocus();
    purchases->View()->Table()->selectRow(0);
    QTest::mouseClick(WindowPart<QPushButton>(purchases, "Cofnij zatwierdzenie"), Qt::LeftButton);
    const QString refused = purchases->StatusText();
    EXPECT_TRUE(refused.contains(QString::fromUtf8("Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 12.2026 - usunąć zakup FZ 17/12/2026.")))
        << refused.toStdString();
    EXPECT_TRUE(purchases->StatusIsError());
    TPurchaseRepository stored(&Session.Database->UniConnection(), Session.Company.Id);
    EXPECT_EQ(stored.Load(purchase.Id).State, TPurchaseState::pstApproved);

    // "Podatki" → "Korekty" → "Korekty do zrobienia": the task of December with its tax.
    auto* list = Open<TfrmCorrections>(QStringLiteral("CORRECTIONS"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Tasks().size(), 1u);
    const TCorrectionTask task = list->Tasks().front();
    EXPECT_EQ(std::pair(task.Year, task.Month), std::pair(2026, 12));
    EXPECT_EQ(task.SourceId, purchase.Id);
    EXPECT_EQ(task.Amount, vat);
    EXPECT_TRUE(task.Details.startsWith(QString::fromUtf8("JPK_VAT przyjęty (UPO); podatek naliczony 230,00 zł"))) << task.Details.toStdString();
    EXPECT_EQ(WindowPart<QLabel>(list, QStringLiteral("lblSummary"))->text(), QStringLiteral("Do zrobienia: 1."));

    Clock.AdvanceSeconds(90);
    // "Wykonaj korekty..." with its reason: each step in the report, the list read again.
    const QStringList lines = RunFromTheWindow(list, QString::fromUtf8("faktura anulowana przez dostawcę"));
    const QString all = lines.join(u'\n');
    EXPECT_TRUE(lines.contains(QString::fromUtf8("  otwarcie JPK_VAT 12.2026: otwarto okres 12.2026 do korekty (JPK_VAT %1)").arg(december.FileName)))
        << all.toStdString();
    EXPECT_TRUE(lines.contains(QString::fromUtf8("  dokument: cofnięto zatwierdzenie dokumentu zakupu FZ 17/12/2026 - usunięto wpisy: ewidencja VAT ")
                               + MonthYearToText(2026, 12) + QStringLiteral(" (zakup).")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("  ujęcie JPK_VAT 12.2026: utworzono korektę JPK_VAT "))) << all.toStdString();
    EXPECT_TRUE(all.contains(QString::fromUtf8("(niewysłany) - wyślij go w oknie JPK_VAT"))) << all.toStdString();
    EXPECT_EQ(ReportSummary, QString::fromUtf8("Zamknięte wpisy: 0. Grupy z błędem (wpisy zostają na liście „Korekty do zrobienia”): 0."));
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Wykonano korekty - zamknięte wpisy: 0, grupy z błędem: 0 (szczegóły w raporcie)."));
    EXPECT_EQ(stored.Load(purchase.Id).State, TPurchaseState::pstToCheck);
    ASSERT_EQ(list->Tasks().size(), 1u) << "open until the correction is accepted";

    // The correction is December's one unsent file, without the purchase: nothing left to deduct.
    TJpkVatSubmission correction;
    for (const TJpkVatSubmission& s : TJpkVatSubmissionRepository(&Session.Database->UniConnection()).GetPeriodSubmissions(Session.Company.Id, 2026, 12))
        if (!s.IsSent())
            correction = s;
    ASSERT_NE(correction.Id, 0);
    EXPECT_EQ(correction.Purpose, TJpkVatPurpose::jpCorrection);
    EXPECT_FALSE(correction.Xml.contains(QStringLiteral("FZ 17/12/2026")));
    EXPECT_TRUE(december.Xml.contains(QStringLiteral("FZ 17/12/2026")));

    // Accepted, the next "Odśwież" closes the task.
    AcceptedInProduction(correction, QStringLiteral("REF-KOREKTA"));
    QTest::mouseClick(WindowPart<QPushButton>(list, "Odśwież"), Qt::LeftButton);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Odświeżono listę - zamknięte automatycznie (ewidencja zgodna): 1."));
    EXPECT_TRUE(list->Tasks().empty());
    TCorrectionRepository tasks(&Session.Database->UniConnection());
    EXPECT_EQ(tasks.OpenCount(Session.Company.Id), 0);
    EXPECT_EQ(tasks.Load(task.Id).State, TCorrectionState::cstDone);
}

} // namespace
