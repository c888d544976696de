// The trading company's closed December corrected: the JPK_V7M of December 2026 sent through the JPK
// gateway (the loopback fake) and accepted, the month posted, approved and closed in the books; then a
// purchase of December is raised. "Korekty do zrobienia" lists what that needs; the administrator's run
// opens the month in the register and the books, takes the purchase into the register again, makes the
// unsent JPK_V7M correction and reverses and re-posts the purchase's journal document, whose new entries keep
// the month open until they are approved; the report says each step. The correction is sent and accepted like
// the original, the refresh closes the task, and the accountant re-posts the settlement and closes December.

#include "CorrectionRoadSupport.h"

#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrLinkContext.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/ufrmPurchaseLine.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/jpk/uJpkSendSettings.h"

#include <QCheckBox>
#include <QFile>

namespace {

struct TCorrRoadTurnover {
    QString Account;
    const char* Debit;
    const char* Credit;
};

class TradingRoadCorrectionTest : public CorrectionRoadBase {
protected:
    void SetUp() override
    {
        CorrectionRoadBase::SetUp();
        if (HasFatalFailure())
            return;
        TDbConnection& connection = Session.Database->UniConnection();
        // The authorisation data of a file sent without a signature: the owner and the revenue of 2025.
        TCompany company = Session.Company;
        company.FirstName = QStringLiteral("Jan");
        company.LastName = QStringLiteral("Nowak");
        company.BirthDate = EncodeDate(1980, 5, 17);
        Session.Companies->Save(company);
        Session.Company = company;
        ApplySessionCompany(Session);
        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&connection, Session.User.Id, Session.User.Login));
        TJpkSendSettingsRepository send(&connection);
        send.CreateSchema();
        TJpkSendSettings settings = send.Get(company.Id);
        settings.AuthMethod = TJpkVatAuthMethod::jamAuthData;
        settings.RevenueYear = TJpkSendSettings::RevenueYearFor(0);
        settings.Revenue = CorrRoadZl("85000.00");
        settings.Environment = TJpkEnvironment::jgeProduction;
        send.Save(settings, Session.User.Login);

        // The books of 2026 and 2027, as the books' setup makes them.
        SessionSyncBooks(Session);
        ASSERT_TRUE(Session.Books);
        Year2026 = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(company.Id, EncodeDate(2026, 1, 1)),
                                          Session.User.Login)
                       .Year;
        Year2027 = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(company.Id, EncodeDate(2027, 1, 1)),
                                          Session.User.Login)
                       .Year;
        ASSERT_NE(Year2026.Id, 0);
        ASSERT_NE(Year2027.Id, 0);
    }

    QString SupplierAccount() const { return QStringLiteral("202-") + QStringLiteral("%1").arg(Supplier.Id, 5, 10, QLatin1Char('0')); }

    // "Wyślij" on the file, then "Sprawdź stan" once the fake has its UPO.
    void SendAndAccept(TfrmJpkVat* AJpk, const TJpkVatSubmission& AFile)
    {
        AJpk->SelectSubmission(IndexOfJpkVatSubmission(AJpk->Submissions(), AFile.Id));
        ASSERT_EQ(AJpk->SelectedSubmission().Id, AFile.Id);
        Fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(120, QStringLiteral("Weryfikacja"))}});
        QTest::mouseClick(AJpk->SendButton(), Qt::LeftButton);
        ASSERT_EQ(AJpk->StatusText(), QStringLiteral("Wysłano plik %1 - sprawdź stan za kilka minut.").arg(AFile.FileName));
        EXPECT_TRUE(Fake.Upload().Error.isEmpty()) << Fake.Upload().Error.toStdString();
        Clock.AdvanceSeconds(600);
        Fake.SetStatusSequence({{200, TJpkFakeGateway::StatusBody(200, QString(), QStringLiteral("<UPO>przyjęto</UPO>"))}});
        QTest::mouseClick(AJpk->SendButton(), Qt::LeftButton);
        EXPECT_EQ(AJpk->StatusText(), QString::fromUtf8("Przyjęty (UPO)"));
    }

    // "Zaksięguj okres" on December 2026: the plan's items that write, by source kind and action.
    // AReverse ticks "Storno zatwierdzonych" for a document changed after its entry was approved.
    QMap<std::pair<TKrSourceKind, TKrPlanAction>, int> PostDecember(bool AReverse = false)
    {
        QMap<std::pair<TKrSourceKind, TKrPlanAction>, int> fresh;
        auto* posting = Open<TfrmKrPosting>(QStringLiteral("KR_POSTING"));
        if (!posting)
            return fresh;
        posting->SelectPeriod(Year2026.Id, 12);
        WindowPart<QCheckBox>(posting, "Storno zatwierdzonych")->setChecked(AReverse);
        QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
        for (const TKrPlanItem& item : posting->Plan().Items) {
            if (item.Action != kpaNone)
                ++fresh[std::pair(item.Source.Kind, item.Action)];
            EXPECT_TRUE(item.Posting.FirstError().isEmpty()) << item.Posting.FirstError().toStdString();
        }
        if (!fresh.isEmpty())
            QTest::mouseClick(posting->ExecuteButton(), Qt::LeftButton);
        CloseTab(posting);
        return fresh;
    }

    // "Dokumenty" approves December's buffer, "Okresy" closes the months of 2026 from AFrom in their order.
    void ApproveAndCloseDecember(int AFrom)
    {
        auto* documents = Open<TfrmKrDocuments>(QStringLiteral("KR_DOCUMENTS"));
        ASSERT_TRUE(documents);
        documents->SelectYear(Year2026.Id);
        documents->SelectPeriod(12);
        ASSERT_TRUE(documents->ApprovePeriodButton()->isEnabled()) << documents->StatusText().toStdString();
        QTest::mouseClick(documents->ApprovePeriodButton(), Qt::LeftButton);
        auto* periods = Open<TfrmKrPeriods>(QStringLiteral("KR_PERIODS"));
        ASSERT_TRUE(periods);
        periods->SelectYear(Year2026.Id);
        for (int month = AFrom; month <= 12; ++month) {
            ASSERT_TRUE(periods->SelectPeriod(month));
            QTest::mouseClick(periods->CloseButton(), Qt::LeftButton);
        }
        EXPECT_TRUE(December().Closed) << periods->StatusText().toStdString();
        CloseTab(periods);
        CloseTab(documents);
    }

    TKrPeriod December()
    {
        for (const TKrPeriod& p : Session.Books->Books().GetPeriods(Year2026.Id))
            if (p.IsMonth() && p.Number == 12)
                return p;
        return {};
    }

    void ExpectDecemberTurnovers(const QList<TCorrRoadTurnover>& AExpected, const char* AWhen)
    {
        const TKrTurnovers turnovers = Session.Books->Journals().GetTurnovers(Session.Company.Id, Year2026.Id, 12, 12, false);
        for (const TCorrRoadTurnover& e : AExpected) {
            TKrTurnover found;
            for (const TKrTurnover& t : turnovers)
                if (t.AccountNumber == e.Account)
                    found = t;
            EXPECT_EQ(found.PeriodDebit, CorrRoadZl(e.Debit)) << e.Account.toStdString() << " " << AWhen;
            EXPECT_EQ(found.PeriodCredit, CorrRoadZl(e.Credit)) << e.Account.toStdString() << " " << AWhen;
        }
    }

    TKrDocuments PurchaseDocuments(qint32 APurchase)
    {
        return Session.Books->Journals().FindDocumentsBySource(Session.Company.Id, kskPurchaseInvoice, APurchase);
    }

    // "Dokumenty zakupu": the document opened with Enter, its line's "Netto:" typed in "Edytuj" (the VAT
    // follows from the rate), the line and the document saved. The list's status.
    QString ChangeNetThroughTheWindows(qint32 APurchase, const QString& ANet)
    {
        auto* list = Open<TfrmPurchases>(QStringLiteral("PURCHASES"));
        if (!list)
            return {};
        int row = -1;
        for (int i = 0; i < list->Items().size(); ++i)
            if (list->Items()[i].Id == APurchase)
                row = i;
        EXPECT_GE(row, 0);
        list->View()->Table()->setFocus();
        list->View()->FocusRecord(row);
        auto lineSaved = std::make_shared<bool>(false);
        const auto opened = OnModal<TfrmPurchase>([ANet, lineSaved](TfrmPurchase* AForm) {
            ASSERT_TRUE(WindowPart<TGridTableView>(AForm, "Lp.")->FocusRecord(0));
            const auto line = OnModal<TfrmPurchaseLine>([ANet](TfrmPurchaseLine* ALine) {
                auto* netEdit = WindowPart<TNumberEdit>(ALine, "Netto:");
                netEdit->setFocus();
                netEdit->selectAll();
                QTest::keyClicks(netEdit, ANet);
                QTest::keyClick(netEdit, Qt::Key_Tab);
                EXPECT_TRUE(ClickFooter(ALine, QStringLiteral("Zapisz"))) << ALine->StatusText().toStdString();
            });
            EXPECT_TRUE(ClickButton(AForm, QStringLiteral("Edytuj")));
            *lineSaved = *line;
            EXPECT_TRUE(ClickFooter(AForm, QStringLiteral("Zapisz")));
            EXPECT_FALSE(AForm->isVisible()) << AForm->StatusText().toStdString();
        });
        QTest::keyClick(list->View()->Table(), Qt::Key_Return);
        EXPECT_TRUE(*opened);
        EXPECT_TRUE(*lineSaved);
        const QString status = list->StatusText();
        CloseTab(list);
        return status;
    }

    // The open tab goes now, so that the next click opens the window afresh.
    static void CloseTab(QWidget* AWindow)
    {
        AWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TJpkFakeGateway Fake;
    TKrYear Year2026, Year2027;
};

} // namespace

TEST_F(TradingRoadCorrectionTest, AClosedDecemberIsCorrectedThroughTheListOfCorrections)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    // Bought on 5 December: 1 000,00 net at 23 % = 230,00, 1 230,00 gross.
    const Currency net = CorrRoadZl("1000.00");
    const Currency vat = net * 23 / 100;
    ASSERT_EQ(vat, CorrRoadZl("230.00"));
    TPurchaseInvoice purchase = ApprovedPurchase(QStringLiteral("FZ 17/12/2026"), EncodeDate(2026, 12, 5), "1000.00", "230.00");

    // December's JPK_V7M made, sent and accepted.
    const TJpkVatSubmission december = DecemberFileThroughTheWindow();
    ASSERT_NE(december.Id, 0);
    EXPECT_TRUE(december.Xml.contains(QStringLiteral("<tns:K_42>1000.00</tns:K_42>"))) << december.Xml.toStdString();
    EXPECT_TRUE(december.Xml.contains(QStringLiteral("<tns:K_43>230.00</tns:K_43>")));
    auto* jpk = qobject_cast<TfrmJpkVat*>(TAppMdi::FindWindow(QStringLiteral("JPK_VAT")));
    ASSERT_TRUE(jpk);
    SendAndAccept(jpk, december);
    if (HasFatalFailure())
        return;
    CloseTab(jpk);

    // December in the books: the purchase and the month's VAT settlement posted, approved, the month closed.
    using TCorrRoadPlan = QMap<std::pair<TKrSourceKind, TKrPlanAction>, int>;
    EXPECT_EQ(PostDecember(), (TCorrRoadPlan{{{kskPurchaseInvoice, kpaNew}, 1}, {{kskVat, kpaNew}, 1}}));
    ApproveAndCloseDecember(1);
    if (HasFatalFailure())
        return;
    const Currency gross = net + vat;
    // The input tax goes from 221 to 224 with the settlement of the declaration.
    ExpectDecemberTurnovers({{QStringLiteral("401"), "1000.00", "0"},
                             {QStringLiteral("221"), "230.00", "230.00"},
                             {QStringLiteral("224"), "230.00", "0"},
                             {SupplierAccount(), "0", "1230.00"}},
                            "as posted");
    ASSERT_EQ(PurchaseDocuments(purchase.Id).size(), 1);
    const TKrDocument posted = PurchaseDocuments(purchase.Id).front();
    EXPECT_EQ(posted.DebitTotal(), gross);

    // In January the supplier's invoice turns out to be 1 200,00 net: 276,00 VAT, 1 476,00 gross.
    Clock.AdvanceDays(3);
    const Currency newNet = CorrRoadZl("1200.00");
    const Currency newVat = newNet * 23 / 100;
    ASSERT_EQ(newVat, CorrRoadZl("276.00"));
    const Currency newGross = newNet + newVat;
    const QString changed = ChangeNetThroughTheWindows(purchase.Id, QStringLiteral("1200,00"));
    EXPECT_TRUE(changed.startsWith(QString::fromUtf8("Zapisano fakturę zakupu FZ 17/12/2026. Dodano do listy »Korekty do zrobienia«: ")))
        << changed.toStdString();
    purchase = TPurchaseRepository(&Session.Database->UniConnection(), Session.Company.Id).Load(purchase.Id);
    EXPECT_EQ(purchase.TotalNet, newNet);
    EXPECT_EQ(purchase.TotalVat, newVat);

    // "Korekty do zrobienia": December's VAT register and journal.
    auto* list = Open<TfrmCorrections>(QStringLiteral("CORRECTIONS"));
    ASSERT_TRUE(list);
    TCorrectionTask vatTask, journalTask;
    for (const TCorrectionTask& t : list->Tasks()) {
        EXPECT_EQ(std::pair(t.Year, t.Month), std::pair(2026, 12)) << t.Description.toStdString();
        EXPECT_EQ(t.SourceId, purchase.Id);
        if (t.LedgerKey == QStringLiteral("EwidencjaVAT"))
            vatTask = t;
        else
            journalTask = t;
    }
    ASSERT_EQ(list->Tasks().size(), 2u);
    ASSERT_NE(vatTask.Id, 0);
    ASSERT_NE(journalTask.Id, 0);
    // The input tax grows by 276,00 - 230,00 = 46,00, which lowers the tax.
    EXPECT_EQ(vatTask.Amount, -(newVat - vat));
    EXPECT_TRUE(vatTask.Details.contains(QString::fromUtf8("było 230,00 zł, jest 276,00 zł"))) << vatTask.Details.toStdString();
    EXPECT_TRUE(journalTask.Description.contains(QString::fromUtf8("storno dokumentu %1").arg(posted.Number.trimmed())))
        << journalTask.Description.toStdString();
    EXPECT_EQ(WindowPart<QLabel>(list, QStringLiteral("lblSummary"))->text(), QStringLiteral("Do zrobienia: 2."));

    // The run: every step in the report, in its order.
    Clock.AdvanceSeconds(120);
    const QStringList lines = RunFromTheWindow(list, QString::fromUtf8("faktura korygująca dostawcy"));
    const QString all = lines.join(u'\n');
    QStringList steps;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("  ")))
            steps << line.trimmed().section(u':', 0, 0);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("otwarcie JPK_VAT 12.2026"), QString::fromUtf8("otwarcie Dziennik ksiąg 12.2026"),
                                  QString::fromUtf8("ujęcie JPK_VAT 12.2026"), QString::fromUtf8("ujęcie Dziennik ksiąg 12.2026"),
                                  QString::fromUtf8("zamknięcie JPK_VAT 12.2026"), QString::fromUtf8("zamknięcie Dziennik ksiąg 12.2026"),
                                  QStringLiteral("do zrobienia"), QStringLiteral("zrobione")}))
        << all.toStdString();
    const auto reported = [&](const QString& AText) { return all.contains(AText); };
    EXPECT_TRUE(reported(QString::fromUtf8("otwarto okres 12.2026 do korekty (JPK_VAT %1)").arg(december.FileName))) << all.toStdString();
    EXPECT_TRUE(reported(QString::fromUtf8("Dziennik ksiąg: otwarto okres 12/2026."))) << all.toStdString();
    EXPECT_TRUE(reported(QString::fromUtf8("dokument FZ 17/12/2026: zaktualizowano wpisów: 1; utworzono korektę JPK_VAT "))) << all.toStdString();
    EXPECT_TRUE(reported(QString::fromUtf8("Dziennik ksiąg 12.2026: storno zatwierdzonego dekretu i nowy dekret zakupu FZ 17/12/2026"))) << all.toStdString();
    EXPECT_TRUE(reported(QString::fromUtf8("Dziennik ksiąg: okres 12/2026 zostaje otwarty (Okres 12/2026 ma dokumenty w buforze (2)"))) << all.toStdString();
    EXPECT_EQ(ReportSummary, QString::fromUtf8("Zamknięte wpisy: 1. Grupy z błędem (wpisy zostają na liście „Korekty do zrobienia”): 0."));
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Wykonano korekty - zamknięte wpisy: 1, grupy z błędem: 0 (szczegóły w raporcie)."));
    ASSERT_EQ(list->Tasks().size(), 1u) << "the register's task waits for the correction's acceptance";
    EXPECT_EQ(list->Tasks().front().Id, vatTask.Id);

    // The journal: the approved document, its red storno and the new one, both in the buffer.
    TKrDocuments documents = PurchaseDocuments(purchase.Id);
    ASSERT_EQ(documents.size(), 3u);
    Currency debits;
    int inBuffer = 0;
    for (const TKrDocument& d : documents) {
        const TKrDocument full = Session.Books->Journals().GetDocument(d.Id);
        debits += full.DebitTotal();
        inBuffer += full.IsApproved() ? 0 : 1;
        if (full.Id == posted.Id)
            continue;
        if (full.DebitTotal() < Currency()) {
            EXPECT_EQ(full.DebitTotal(), -gross) << "red storno";
        } else {
            EXPECT_EQ(full.DebitTotal(), newGross);
        }
    }
    EXPECT_EQ(inBuffer, 2);
    // 1 230,00 - 1 230,00 + 1 476,00
    EXPECT_EQ(debits, gross - gross + newGross);
    EXPECT_FALSE(December().Closed) << "open until its buffer is approved";

    // The correction: December's one unsent file with the new amounts, valid against the official schema.
    TJpkVatSubmission correction;
    for (const TJpkVatSubmission& s : TJpkVatSubmissionRepository(&Session.Database->UniConnection()).GetPeriodSubmissions(Session.Company.Id, 2026, 12))
        if (!s.IsSent())
            correction = s;
    ASSERT_NE(correction.Id, 0);
    EXPECT_EQ(correction.Purpose, TJpkVatPurpose::jpCorrection);
    EXPECT_TRUE(correction.Xml.contains(QStringLiteral("<tns:K_42>1200.00</tns:K_42>"))) << correction.Xml.toStdString();
    EXPECT_TRUE(correction.Xml.contains(QStringLiteral("<tns:K_43>276.00</tns:K_43>")));
    const QString saved = Temp.FilePath(correction.FileName);
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(correction.Xml.toUtf8());
    }
    EXPECT_EQ(XmllintErrors(saved, QStringLiteral("jpk/Schemat_JPK_V7M(3)_v1-0E.xsd")), QString());

    // Sent and accepted like the original; "Odśwież" closes the register's task.
    Clock.AdvanceSeconds(600);
    jpk = Open<TfrmJpkVat>(QStringLiteral("JPK_VAT"));
    ASSERT_TRUE(jpk);
    SendAndAccept(jpk, correction);
    if (HasFatalFailure())
        return;
    CloseTab(jpk);
    list = Open<TfrmCorrections>(QStringLiteral("CORRECTIONS"));
    ASSERT_TRUE(list);
    QTest::mouseClick(WindowPart<QPushButton>(list, "Odśwież"), Qt::LeftButton);
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Odświeżono listę - zamknięte automatycznie (ewidencja zgodna): 1."));
    EXPECT_TRUE(list->Tasks().empty());
    TCorrectionRepository tasks(&Session.Database->UniConnection());
    EXPECT_EQ(tasks.OpenCount(Session.Company.Id), 0);
    EXPECT_EQ(tasks.Load(vatTask.Id).State, TCorrectionState::cstDone);
    EXPECT_EQ(tasks.Load(journalTask.Id).State, TCorrectionState::cstDone);

    // The accountant finishes December: the settlement of the corrected declaration, the buffer approved, the month closed.
    EXPECT_EQ(PostDecember(true), (TCorrRoadPlan{{{kskVat, kpaReplace}, 1}}));
    ApproveAndCloseDecember(12);
    ExpectDecemberTurnovers({{QStringLiteral("401"), "1200.00", "0"},
                             {QStringLiteral("221"), "276.00", "276.00"},
                             {QStringLiteral("224"), "276.00", "0"},
                             {SupplierAccount(), "0", "1476.00"}},
                            "after the correction");
}
