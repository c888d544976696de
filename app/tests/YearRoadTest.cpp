// The year's road of a company through the running program: the cash desk, the receivables and an
// interest note, the books' monthly posting, an accrual, a fixed asset from a purchase with its write-offs,
// a CIT advance, the year closing with the next year's opening balance, the financial statement, the
// JPK_KR_PD and JPK_ST_KR files and a restart over the same database, driven by ribbon items, the windows'
// buttons and keys only. The fixture lays down what earlier roads already prove (the company, its books of
// 2025 and 2026, the VAT settings, two issued sales and two approved purchases);
// every step checks the turnovers of the accounts it touched against amounts worked out here, never
// against the program's own sums.

#include "AppTestSupport.h"
#include "assets/register/uFixedAssetRepository.h"
#include "assets/windows/uDepreciationForm.h"
#include "assets/windows/uFixedAssetForm.h"
#include "assets/windows/uFixedAssetsForm.h"
#include "finance/cash/uCashDeskDocumentForm.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "finance/cash/uCashDeskReportsForm.h"
#include "finance/cash/uCashDeskRepository.h"
#include "finance/cash/uCashDesksForm.h"
#include "finance/settlements/uDebtLetterForm.h"
#include "finance/transfers/uTransferRepository.h"
#include "finance/settlements/uSettlementsForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "efiling/testing/EDeclarationFakeServer.h"
#include "efiling/uKrLinkSubmission.h"
#include "ledger/closing/uKrAccrualForm.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/cit/uKrCit8Form.h"
#include "ledger/cit/uKrCit8TaxpayerForm.h"
#include "ledger/closing/uKrYearClosingForm.h"
#include "ledger/cit/uKrCitAdvancesForm.h"
#include "ledger/cit/uKrCitSettingsForm.h"
#include "finance/transfers/uTaxMicroAccount.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrLinkContext.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/statements/uKrJpkForm.h"
#include "ledger/statements/uKrJpkStForm.h"
#include "ledger/statements/uKrJpkSubjectForm.h"
#include "ledger/statements/uKrStatementForm.h"
#include "ledger/statements/uKrStatementNoteForm.h"
#include "ledger/windows/uKrCompanyDataForm.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "ledger/windows/uKrSettlementsForm.h"
#include "platform/testing/FakeClock.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/uAppListFilters.h"
#include "vat/jpk/testing/JpkFakeGateway.h"
#include "vat/register/uVatSettingsRepository.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QProcess>
#include <QItemSelectionModel>
#include <QTableView>
#include <QPlainTextEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

Currency RoadZl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

QString RoadIssueTexts(const TKrJpkIssues& AIssues)
{
    QStringList texts;
    for (const TKrJpkIssue& i : AIssues)
        texts << i.Text;
    return texts.join(u'\n');
}

struct TRoadTurnover {
    QString Account;
    const char* Debit;
    const char* Credit;
    // Only the balance counts: an account whose open items carry one by one.
    bool BalanceOnly = false;
};

class YearRoadTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        if (HasFatalFailure())
            return;
        TDbConnection& connection = Session.Database->UniConnection();
        SaveCompanyAddress();
        const TCompany company = Session.Company;

        SaveMonthlyVatFrom(EncodeDate(2025, 1, 1));

        // The books of 2025 and 2026, as the books' setup makes them.
        SessionSyncBooks(Session);
        ASSERT_TRUE(Session.Books);
        Year2025 = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(company.Id, EncodeDate(2025, 1, 1)),
                                          Session.User.Login)
                       .Year;
        Year2026 = TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(company.Id, EncodeDate(2026, 1, 1)),
                                          Session.User.Login)
                       .Year;
        ASSERT_NE(Year2025.Id, 0);
        ASSERT_NE(Year2026.Id, 0);

        TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&connection, Session.User.Id, Session.User.Login));
        Contractors = std::make_unique<TContractorRepository>(&connection, company.Id);
        Buyer = SaveWarsawContractor(QStringLiteral("Beta"), QStringLiteral("7251801126"));
        Supplier = SaveWarsawContractor(QStringLiteral("Gamma"), QStringLiteral("1234563218"));
        TInvoiceRepository invoices(&connection, company.Id);
        invoices.EnsureDefaultSeries();
        // February's sale stays unpaid past its due day; March's is paid at the cash desk.
        Overdue = Issued(invoices, EncodeDate(2025, 2, 10), EncodeDate(2025, 2, 24), "500.00");
        Sale = Issued(invoices, EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 17), "1000.00");
        Purchase = Approved(QStringLiteral("FS/17/2025"), EncodeDate(2025, 3, 5), QStringLiteral("Materiały biurowe"), "80.00", "18.40",
                            TPurchaseLineUse::pluCost);
        // January's computer set, bought on credit, becomes a fixed asset through the purchase window.
        AssetPurchase = Approved(QStringLiteral("FS/3/2025"), EncodeDate(2025, 1, 15), QStringLiteral("Zestaw komputerowy"), "12000.00",
                                 "2760.00", TPurchaseLineUse::pluFixedAsset);
        // The current account that the tax transfers are drawn on.
        AddCurrentAccount();
    }

    TInvoice Issued(TInvoiceRepository& AInvoices, TDateTime AIssue, TDateTime ADue, const char* ANet)
    {
        TInvoiceLine line;
        line.Name = QStringLiteral("Usługa doradztwa");
        line.UnitName = QStringLiteral("usł");
        line.Quantity = 1;
        line.NetPrice = RoadZl(ANet).ToDouble();
        line.NetValue = RoadZl(ANet);
        line.VatRate = QStringLiteral("23");
        return IssuedInvoiceTo(AInvoices, Buyer, AIssue, ADue, {line});
    }

    TPurchaseInvoice Approved(const QString& ANumber, TDateTime AIssue, const QString& ALine, const char* ANet, const char* AVat,
                              TPurchaseLineUse AUse)
    {
        TPurchaseLine line = MakePurchaseLine(ALine, QStringLiteral("23"), RoadZl(ANet), RoadZl(AVat), AUse);
        if (AUse == TPurchaseLineUse::pluCost)
            line.CostKind = TPurchaseCostKind::pckOther;
        return ApprovedPurchaseFrom(Supplier, ANumber, AIssue, {line});
    }

    QString Analytic(const char* ASynthetic, int AContractor) const
    {
        return QString::fromLatin1(ASynthetic) + u'-' + QStringLiteral("%1").arg(AContractor, 5, 10, QLatin1Char('0'));
    }

    // The turnovers of the months given in 2025's books against the amounts expected (exact decimals).
    // AYearId 0: 2025; AOpening compares the opening balance the turnovers start from instead.
    void ExpectTurnovers(int AFrom, int ATo, const QList<TRoadTurnover>& AExpected, qint32 AYearId = 0, bool AOpening = false)
    {
        const TKrTurnovers turnovers =
            Session.Books->Journals().GetTurnovers(Session.Company.Id, AYearId != 0 ? AYearId : Year2025.Id, AFrom, ATo, false);
        for (const TRoadTurnover& e : AExpected) {
            TKrTurnover found;
            for (const TKrTurnover& t : turnovers)
                if (t.AccountNumber == e.Account)
                    found = t;
            const Currency debit = AOpening ? found.OpeningDebit : found.PeriodDebit;
            const Currency credit = AOpening ? found.OpeningCredit : found.PeriodCredit;
            if (e.BalanceOnly) {
                EXPECT_EQ(debit - credit, RoadZl(e.Debit) - RoadZl(e.Credit)) << e.Account.toStdString() << " months " << AFrom << "-" << ATo;
                continue;
            }
            EXPECT_EQ(debit, RoadZl(e.Debit)) << e.Account.toStdString() << " months " << AFrom << "-" << ATo;
            EXPECT_EQ(credit, RoadZl(e.Credit)) << e.Account.toStdString() << " months " << AFrom << "-" << ATo;
        }
    }

    // "Zaksięguj okres" on a month of 2025, run by its buttons; the plan's new items by source kind.
    QMap<TKrSourceKind, int> PostMonth(int AMonth);
    void CashStretch();
    void PostingStretch();
    void ReceivablesStretch();
    void AccrualStretch();
    void FixedAssetStretch();
    void CitStretch();
    void ApproveMonths(int AFrom, int ATo);
    qint64 DocumentCount()
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM kr_dokument"));
        q.Open();
        return q.Fields(0).AsInt64();
    }
    void ApproveAndCloseMonths();
    void YearClosingStretch();
    void StatementStretch();
    void JpkStretch();
    void Cit8Stretch();
    void RestartStretch();
    qint64 Cit8ReturnCount()
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM kr_cit_zeznanie"));
        q.Open();
        return q.Fields(0).AsInt64();
    }

    // The opening balance of 2026 worked out from the year's operations (see the year closing). The
    // supplier's account opens with its open items, and whether the KW stands paired with the purchase it
    // paid is the books' settlement, not a figure: only its balance is held.
    QList<TRoadTurnover> OpeningOf2026() const
    {
        return {
            {QStringLiteral("100-KG"), "1131.60", "0"}, {Analytic("201", Buyer), "622.77", "0"}, {Analytic("202", Supplier), "0", "14760.00", true},
            {QStringLiteral("221"), "2778.40", "0"},    {QStringLiteral("222"), "0", "345.00"},  {QStringLiteral("640"), "0", "1200.00"},
            {QStringLiteral("010"), "12000.00", "0"},   {QStringLiteral("070"), "0", "2200.00"}, {QStringLiteral("220"), "0", "0"},
            {QStringLiteral("820"), "1972.23", "0"},    {QStringLiteral("700"), "0", "0"},       {QStringLiteral("401"), "0", "0"},
            {QStringLiteral("400"), "0", "0"},          {QStringLiteral("409"), "0", "0"},       {QStringLiteral("870"), "0", "0"},
        };
    }

    QString Saved(const QString& AName, const QString& AText)
    {
        QFile file(Temp.FilePath(AName));
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(AText.toUtf8());
        return file.fileName();
    }

    TFakeClock Clock{QDateTime(QDate(2025, 3, 31), QTime(9, 0))};
    std::unique_ptr<TContractorRepository> Contractors;
    TKrYear Year2025, Year2026;
    int Buyer = 0, Supplier = 0;
    TInvoice Overdue, Sale;
    TPurchaseInvoice Purchase, AssetPurchase;
    QString ReceiptNumber, PaymentNumber;
};

// The desk "KG" is set up in "Kasy"; a KP takes March's sale in cash through the invoice picker, a KW pays
// the small purchase; "Raporty kasowe" makes March's report and closes it, after which a KP dated into the
// closed month is refused with the window still open over it.
void YearRoadTest::CashStretch()
{
    auto* desks = Open<TfrmCashDesks>(QStringLiteral("CASH_DESKS"));
    ASSERT_TRUE(desks);
    const auto deskSaved = OnModal<TfrmCashDesk>([](TfrmCashDesk* AEditor) {
        EXPECT_EQ(AEditor->SymbolEdit()->text(), QStringLiteral("KG"));
        EXPECT_EQ(AEditor->NameEdit()->text(), QStringLiteral("Kasa główna"));
        AEditor->OpeningDateEdit()->SetDate(QDate(2025, 1, 1));
        EXPECT_TRUE(ClickFooter(AEditor, QStringLiteral("Zapisz")));
        EXPECT_FALSE(AEditor->isVisible()) << AEditor->StatusText().toStdString();
    });
    QTest::mouseClick(desks->AddDeskButton(), Qt::LeftButton);
    ASSERT_TRUE(*deskSaved);
    ASSERT_EQ(desks->Desks().size(), 1) << desks->StatusText().toStdString();
    EXPECT_EQ(desks->Desks()[0].Symbol, QStringLiteral("KG"));
    EXPECT_EQ(desks->Desks()[0].ReportPeriod, crpMonth);

    auto* documents = Open<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"));
    ASSERT_TRUE(documents);
    ASSERT_TRUE(documents->AddReceiptButton()->isEnabled()) << documents->StatusText().toStdString();
    const QString saleNumber = Sale.Number;
    const auto receipt = OnModal<TfrmCashDocument>([saleNumber](TfrmCashDocument* AEditor) {
        AEditor->DateEdit()->SetDate(QDate(2025, 3, 20));
        EXPECT_EQ(AEditor->CategoryCombo()->currentText(), QStringLiteral("Należność od odbiorcy"));
        const auto picked = OnModal<TfrmCashSettlement>([saleNumber](TfrmCashSettlement* APicker) {
            int row = -1;
            for (int i = 0; i < APicker->Invoices().size(); ++i)
                if (APicker->Invoices()[i].Number == saleNumber)
                    row = i;
            ASSERT_GE(row, 0) << "the sale is not offered";
            ASSERT_TRUE(LocateGridRow(APicker->View(), row + 1, 0)); // the picker numbers its rows from 1
            EXPECT_EQ(APicker->AmountEdit()->AsCurrency(), RoadZl("1230.00"));
            EXPECT_TRUE(ClickFooter(APicker, QStringLiteral("Wybierz")));
        });
        QTest::mouseClick(AEditor->AddSettlementButton(), Qt::LeftButton);
        EXPECT_TRUE(*picked);
        EXPECT_EQ(AEditor->AmountEdit()->AsCurrency(), RoadZl("1230.00"));
        EXPECT_TRUE(ClickFooter(AEditor, QStringLiteral("Zapisz")));
        EXPECT_FALSE(AEditor->isVisible()) << AEditor->StatusText().toStdString();
    });
    QTest::mouseClick(documents->AddReceiptButton(), Qt::LeftButton);
    ASSERT_TRUE(*receipt);
    ReceiptNumber = QStringLiteral("KP/KG/1/2025");
    EXPECT_EQ(documents->StatusText(), QStringLiteral("Zapisano dowód KP KP/KG/1/2025."));

    const QString purchaseNumber = Purchase.Number;
    const auto payment = OnModal<TfrmCashDocument>([purchaseNumber](TfrmCashDocument* AEditor) {
        AEditor->DateEdit()->SetDate(QDate(2025, 3, 21));
        const auto picked = OnModal<TfrmCashSettlement>([purchaseNumber](TfrmCashSettlement* APicker) {
            int row = -1;
            for (int i = 0; i < APicker->Invoices().size(); ++i)
                if (APicker->Invoices()[i].Number == purchaseNumber)
                    row = i;
            ASSERT_GE(row, 0) << "the purchase is not offered";
            ASSERT_TRUE(LocateGridRow(APicker->View(), row + 1, 0)); // the picker numbers its rows from 1
            EXPECT_TRUE(ClickFooter(APicker, QStringLiteral("Wybierz")));
        });
        QTest::mouseClick(AEditor->AddSettlementButton(), Qt::LeftButton);
        EXPECT_TRUE(*picked);
        EXPECT_EQ(AEditor->AmountEdit()->AsCurrency(), RoadZl("98.40"));
        EXPECT_TRUE(ClickFooter(AEditor, QStringLiteral("Zapisz")));
        EXPECT_FALSE(AEditor->isVisible()) << AEditor->StatusText().toStdString();
    });
    QTest::mouseClick(documents->AddPaymentButton(), Qt::LeftButton);
    ASSERT_TRUE(*payment);
    PaymentNumber = QStringLiteral("KW/KG/1/2025");
    EXPECT_EQ(documents->StatusText(), QStringLiteral("Zapisano dowód KW KW/KG/1/2025."));
    TCashDeskRepository* store = documents->Repository();
    EXPECT_EQ(store->BalanceAt(desks->Desks()[0].Id, EncodeDate(2025, 3, 31)), RoadZl("1131.60"));
    EXPECT_EQ(store->Invoices().PaidAmount(Sale.Id), RoadZl("1230.00"));

    auto* reports = Open<TfrmCashReports>(QStringLiteral("CASH_REPORTS"));
    ASSERT_TRUE(reports);
    reports->EndDateEdit()->SetDate(QDate(2025, 3, 31));
    QTest::mouseClick(reports->NewReportButton(), Qt::LeftButton);
    ASSERT_EQ(reports->Reports().size(), 1) << reports->StatusText().toStdString();
    EXPECT_EQ(reports->Reports()[0].DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(reports->Reports()[0].DateTo, EncodeDate(2025, 3, 31));
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    QTest::mouseClick(reports->CloseReportButton(), Qt::LeftButton);
    EXPECT_EQ(reports->StatusText(), QStringLiteral("Zamknięto raport kasowy ") + reports->Reports()[0].Number + u'.');
    EXPECT_EQ(reports->Reports()[0].State, crsClosed);

    // The closed month takes no more documents: the editor says why and keeps the input.
    Click(QStringLiteral("CASH_DOCUMENTS"));
    QString refusal;
    const auto late = OnModal<TfrmCashDocument>([&refusal](TfrmCashDocument* AEditor) {
        AEditor->DateEdit()->SetDate(QDate(2025, 3, 31));
        AEditor->CategoryCombo()->setCurrentIndex(AEditor->CategoryCombo()->findText(QStringLiteral("Bank lub inna kasa")));
        AEditor->AmountEdit()->SetValue(50.0);
        AEditor->PartyEdit()->setText(QStringLiteral("Bank"));
        AEditor->TitleEdit()->setText(QStringLiteral("Pobranie z banku"));
        EXPECT_TRUE(ClickFooter(AEditor, QStringLiteral("Zapisz")));
        EXPECT_TRUE(AEditor->isVisible());
        EXPECT_TRUE(AEditor->StatusIsError());
        refusal = AEditor->StatusText();
    });
    QTest::mouseClick(documents->AddReceiptButton(), Qt::LeftButton);
    ASSERT_TRUE(*late);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(store->GetDocuments(TCashDocumentFilter::Create(desks->Desks()[0].Id, 0, 0), false).size(), 2) << refusal.toStdString();
}

QMap<TKrSourceKind, int> YearRoadTest::PostMonth(int AMonth)
{
    QMap<TKrSourceKind, int> fresh;
    auto* posting = Open<TfrmKrPosting>(QStringLiteral("KR_POSTING"));
    if (!posting)
        return fresh;
    posting->SelectPeriod(Year2025.Id, AMonth);
    QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
    for (const TKrPlanItem& item : posting->Plan().Items) {
        if (item.Action != kpaNew)
            continue;
        ++fresh[item.Source.Kind];
        if (item.Source.Kind == kskCash) {
            EXPECT_EQ(item.Posting.SchemeName, QStringLiteral("Kasa")) << item.Posting.FirstError().toStdString();
        }
        EXPECT_TRUE(item.Posting.FirstError().isEmpty()) << item.Posting.FirstError().toStdString();
    }
    if (!fresh.isEmpty()) {
        EXPECT_TRUE(posting->ExecuteButton()->isEnabled()) << posting->StatusText().toStdString();
        QTest::mouseClick(posting->ExecuteButton(), Qt::LeftButton);
        // Run again, the month has nothing new.
        QTest::mouseClick(posting->PrepareButton(), Qt::LeftButton);
        EXPECT_EQ(posting->Plan().CountOf(kpaNew), 0) << "month " << AMonth;
    }
    return fresh;
}

// "Zaksięguj okres" for February and March posts the two sales, the purchase and the two cash documents
// (by the "Kasa" scheme); a second run writes nothing.
void YearRoadTest::PostingStretch()
{
    const QMap<TKrSourceKind, int> february = PostMonth(2);
    EXPECT_EQ(february, (QMap<TKrSourceKind, int>{{kskSalesInvoice, 1}}));
    const QMap<TKrSourceKind, int> march = PostMonth(3);
    EXPECT_EQ(march.value(kskSalesInvoice), 1);
    EXPECT_EQ(march.value(kskPurchaseInvoice), 1);
    EXPECT_EQ(march.value(kskCash), 2);
    const qint64 documents = DocumentCount();
    EXPECT_TRUE(PostMonth(3).isEmpty()) << "a second run posts nothing";

    ExpectTurnovers(2, 2, {
                              {Analytic("201", Buyer), "615.00", "0"},
                              {QStringLiteral("700"), "0", "500.00"},
                              {QStringLiteral("222"), "0", "115.00"},
                          });
    ExpectTurnovers(3, 3, {
                              {QStringLiteral("100-KG"), "1230.00", "98.40"},
                              {Analytic("201", Buyer), "1230.00", "1230.00"},
                              {QStringLiteral("700"), "0", "1000.00"},
                              {QStringLiteral("222"), "0", "230.00"},
                              {QStringLiteral("401"), "80.00", "0"},
                              {QStringLiteral("221"), "18.40", "0"},
                              {Analytic("202", Supplier), "98.40", "98.40"},
                          });
    EXPECT_EQ(DocumentCount(), documents);
    EXPECT_EQ(documents, 5) << "two sales, the purchase, the KP and the KW";
}

// "Należności i zobowiązania" on 31.03 shows February's sale 35 days overdue (March's is paid); the
// interest note issued at the statutory rate of the day, 11,25 % (the reference rate 5,75 % and 5,5
// points): 615,00 x 11,25 % x 35 / 365 = 6,63 for it and 1 230,00 x 11,25 % x 3 / 365 = 1,14 for March's
// sale paid three days late, 7,77 in all. Posting March again takes the note in.
void YearRoadTest::ReceivablesStretch()
{
    // The books are the receivables' source. Approving the months settles the KP with the sale it paid and the
    // KW with the purchase, on the cash documents' days: "Rozrachunki" has nothing left to pair by hand.
    ApproveMonths(2, 3);
    auto* pairing = Open<TfrmKrSettlements>(QStringLiteral("KR_SETTLEMENTS"));
    ASSERT_TRUE(pairing);
    ASSERT_TRUE(pairing->SelectAccount(Analytic("201", Buyer)));
    QStringList open;
    for (const TKrSettlement& item : pairing->Settlements())
        open << item.DocumentNumber;
    EXPECT_EQ(open, QStringList{Overdue.Number}) << "only February's sale is owed";
    pairing->OpenOnlyCheck()->setChecked(false);
    const struct {
        QString Account, Invoice, Cash;
    } settledByCash[] = {{Analytic("201", Buyer), Sale.Number, ReceiptNumber}, {Analytic("202", Supplier), Purchase.Number, PaymentNumber}};
    for (const auto& s : settledByCash) {
        ASSERT_TRUE(pairing->SelectAccount(s.Account));
        QStringList settled;
        for (const TKrSettlement& item : pairing->Settlements())
            if ((item.DocumentNumber == s.Invoice || item.DocumentNumber == s.Cash) && item.Remaining().IsZero())
                settled << item.DocumentNumber;
        EXPECT_EQ(settled.size(), 2) << s.Account.toStdString() << ": " << settled.join(u',').toStdString();
    }

    auto* settlements = Open<TfrmSettlements>(QStringLiteral("DOCUMENT_SETTLEMENTS"));
    ASSERT_TRUE(settlements);
    QTest::mouseClick(settlements->RefreshButton(), Qt::LeftButton);
    int row = -1;
    for (int i = 0; i < settlements->Shown().size(); ++i) {
        const TSettlementItem& item = settlements->Shown()[i];
        if (item.Account == Analytic("201", Buyer)) {
            EXPECT_NE(item.Number, Sale.Number) << "a paid sale is no receivable";
            EXPECT_NE(item.Number, ReceiptNumber);
        }
        if (item.Number == Overdue.Number && item.Account == Analytic("201", Buyer))
            row = i;
    }
    ASSERT_GE(row, 0) << settlements->SummaryLabel()->text().toStdString();
    const TSettlementItem overdue = settlements->Shown()[row];
    EXPECT_EQ(overdue.Side, TSettlementSide::ssReceivable);
    EXPECT_EQ(overdue.Outstanding, RoadZl("615.00"));
    EXPECT_EQ(overdue.DaysOverdue, 35);
    settlements->View()->SetFocusedRow(row);
    ASSERT_EQ(settlements->FocusedIndex(), row);

    TDebtLetter letter;
    int savedId = 0;
    const auto note = OnModal<TfrmDebtLetter>([&](TfrmDebtLetter* ALetter) {
        ALetter->Printer() = [](const TPrintDocument&) {};
        EXPECT_EQ(ALetter->NumberEdit()->text(), QStringLiteral("NO/1/2025"));
        ALetter->InterestKindCombo()->setCurrentIndex(ALetter->InterestKindCombo()->findText(QStringLiteral("ustawowe za opóźnienie (KC)")));
        ALetter->CompensationCheck()->setChecked(false);
        QTest::mouseClick(ALetter->PrintButton(), Qt::LeftButton);
        letter = ALetter->Letter();
        savedId = ALetter->SavedId();
        EXPECT_TRUE(ALetter->StatusText().contains(QStringLiteral("zapisano w rejestrze wezwań i not"))) << ALetter->StatusText().toStdString();
    });
    QTest::mouseClick(settlements->InterestNoteButton(), Qt::LeftButton);
    ASSERT_TRUE(*note);
    EXPECT_GT(savedId, 0);
    // February's sale still owing for 35 days, March's paid at the desk 3 days late (18.03 - 20.03).
    const struct {
        QString Number;
        int Days;
        const char* Interest;
    } expected[] = {{Overdue.Number, 35, "6.63"}, {Sale.Number, 3, "1.14"}};
    ASSERT_EQ(letter.Items.size(), 2);
    for (const auto& e : expected) {
        const TDebtLetterItem* item = nullptr;
        for (const TDebtLetterItem& i : letter.Items)
            if (i.Number == e.Number)
                item = &i;
        ASSERT_TRUE(item) << e.Number.toStdString();
        EXPECT_EQ(item->Interest.Kind, TInterestKind::ikStatutory);
        ASSERT_EQ(item->Interest.Periods.size(), 1);
        EXPECT_EQ(item->Interest.Periods[0].Rate, RoadZl("11.25"));
        EXPECT_EQ(item->Interest.Periods[0].Days, e.Days) << e.Number.toStdString();
        EXPECT_EQ(item->Interest.Interest, RoadZl(e.Interest)) << e.Number.toStdString();
    }

    const QMap<TKrSourceKind, int> march = PostMonth(3);
    EXPECT_EQ(march.value(kskNote), 1);
    EXPECT_EQ(march.size(), 1);
    ExpectTurnovers(3, 3, {{Analytic("201", Buyer), "1237.77", "1230.00"}, {QStringLiteral("750-01"), "0", "7.77"}});
}

// "Rozliczenia międzyokresowe": an insurance prepaid for 2025, 1 200,00 spread over twelve months of
// 100,00, each month posted from the window (409 debit, 640 credit).
void YearRoadTest::AccrualStretch()
{
    auto* accruals = Open<TfrmKrAccruals>(QStringLiteral("KR_ACCRUALS"));
    ASSERT_TRUE(accruals);
    const auto saved = OnModal<TfrmKrAccrual>([](TfrmKrAccrual* AEditor) {
        AEditor->NameEdit()->setText(QStringLiteral("Ubezpieczenie OC i mienia 2025"));
        AEditor->AmountEdit()->SetValue(1200.0);
        AEditor->DateFromEdit()->SetDate(QDate(2025, 1, 1));
        AEditor->DateToEdit()->SetDate(QDate(2025, 12, 31));
        AEditor->CounterCombo()->setCurrentText(QStringLiteral("409"));
        EXPECT_EQ(AEditor->AccrualCombo()->currentText().left(3), QStringLiteral("640"));
        QTest::mouseClick(AEditor->SaveButton(), Qt::LeftButton);
        EXPECT_FALSE(AEditor->isVisible()) << AEditor->StatusText().toStdString();
    });
    QTest::mouseClick(accruals->NewButton(), Qt::LeftButton);
    ASSERT_TRUE(*saved);
    ASSERT_EQ(accruals->Accruals().size(), 1) << accruals->StatusText().toStdString();
    const TKrAccrual insurance = accruals->Accruals()[0];
    ASSERT_EQ(insurance.Lines.size(), 12);
    for (const TKrAccrualLine& line : insurance.Lines)
        EXPECT_EQ(line.Amount, RoadZl("100.00"));
    for (int month = 1; month <= 12; ++month) {
        ASSERT_TRUE(accruals->SelectMonth(month));
        QTest::mouseClick(accruals->PostButton(), Qt::LeftButton);
        EXPECT_TRUE(accruals->StatusText().startsWith(QStringLiteral("Utworzono dokument "))) << accruals->StatusText().toStdString();
    }
    QTest::mouseClick(accruals->PostButton(), Qt::LeftButton);
    EXPECT_EQ(accruals->StatusText(), QStringLiteral("Brak pozycji rozliczeń do zaksięgowania w 12/2025."));
    ExpectTurnovers(3, 3, {{QStringLiteral("409"), "100.00", "0"}, {QStringLiteral("640"), "0", "100.00"}});
    ExpectTurnovers(1, 12, {{QStringLiteral("409"), "1200.00", "0"}, {QStringLiteral("640"), "0", "1200.00"}});
}

// "Zakupy": the line of January's computer set becomes a card through the purchase window's asset button
// (the KŚT symbol typed, as a new database has no classification, 20 % a year, taken into use on
// 15.01.2025); "Odpisy..." in "Środki trwałe" generates the write-offs to December: 12 000,00 x 20 % / 12 =
// 200,00 a month from February, eleven in all. "Zaksięguj okres" posts the purchase in January and one
// depreciation document a month from February (400 against 070); a second run posts nothing.
void YearRoadTest::FixedAssetStretch()
{
    auto* purchases = Open<TfrmPurchases>(QStringLiteral("PURCHASES"));
    ASSERT_TRUE(purchases);
    ASSERT_TRUE(purchases->AssetCardCreator);
    ASSERT_TRUE(LocateGridRow(purchases->View(), AssetPurchase.Id, 0)) << "the purchase is not listed";
    TFixedAsset proposed;
    QString cardStatus;
    const auto window = OnModal<TfrmPurchase>([&](TfrmPurchase* AWindow) {
        AWindow->LinesView()->SetFocusedRow(0);
        const auto card = OnModal<TfrmFixedAsset>([&](TfrmFixedAsset* ACard) {
            proposed = ACard->EditedAsset();
            ACard->KstCombo()->setEditText(QStringLiteral("580"));
            for (TDateEdit* date : {ACard->AcquisitionEdit(), ACard->UseEdit(), ACard->EntryEdit()})
                date->SetDate(QDate(2025, 1, 15));
            ACard->RateEdit()->setText(QStringLiteral("20"));
            EXPECT_TRUE(ClickFooter(ACard, QStringLiteral("Zapisz")));
            EXPECT_TRUE(ACard->WasSaved()) << ACard->StatusText().toStdString();
            cardStatus = ACard->StatusText();
        });
        EXPECT_TRUE(AWindow->AssetCardButton()->isEnabled());
        QTest::mouseClick(AWindow->AssetCardButton(), Qt::LeftButton);
        EXPECT_TRUE(*card);
    });
    QTest::mouseClick(purchases->EditButton(), Qt::LeftButton);
    ASSERT_TRUE(*window);
    EXPECT_EQ(proposed.InitialValue, RoadZl("12000.00"));
    TFixedAssetRepository assets(&Session.Database->UniConnection());
    const TFixedAssets cards = assets.GetAssets(Session.Company.Id);
    ASSERT_EQ(cards.size(), 1) << cardStatus.toStdString();
    const TFixedAsset asset = cards[0];
    EXPECT_EQ(asset.PurchaseInvoiceId, AssetPurchase.Id);
    EXPECT_EQ(asset.InitialValue, RoadZl("12000.00"));
    EXPECT_EQ(asset.Rate, RoadZl("20"));
    EXPECT_EQ(asset.UseDate, EncodeDate(2025, 1, 15));
    TPurchaseRepository stored(&Session.Database->UniConnection(), Session.Company.Id);
    EXPECT_EQ(stored.Load(AssetPurchase.Id).Lines[0].FixedAssetId, asset.Id);

    auto* list = Open<TfrmFixedAssets>(QStringLiteral("FIXED_ASSETS"));
    ASSERT_TRUE(list);
    QList<TDepreciationRecord> year;
    const auto generated = OnModal<TfrmDepreciation>([&](TfrmDepreciation* AWriteOffs) {
        AWriteOffs->YearCombo()->setCurrentIndex(AWriteOffs->YearCombo()->findText(QStringLiteral("2025")));
        AWriteOffs->MonthCombo()->setCurrentIndex(AWriteOffs->MonthCombo()->findText(QStringLiteral("12 - "), Qt::MatchStartsWith));
        ASSERT_EQ(AWriteOffs->Year(), 2025);
        ASSERT_EQ(AWriteOffs->Month(), 12);
        QTest::mouseClick(AWriteOffs->GenerateButton(), Qt::LeftButton);
        EXPECT_TRUE(AWriteOffs->StatusText().startsWith(QStringLiteral("Odpisy do "))) << AWriteOffs->StatusText().toStdString();
        AWriteOffs->WholeYearCheck()->setChecked(true);
        for (const TDepreciationRecord& r : AWriteOffs->Records())
            year << r;
    });
    ASSERT_TRUE(ClickButton(list, QStringLiteral("Odpisy...")));
    ASSERT_TRUE(*generated);
    ASSERT_EQ(year.size(), 11);
    for (int i = 0; i < year.size(); ++i) {
        EXPECT_EQ(year[i].Month, i + 2);
        EXPECT_EQ(year[i].Amount, RoadZl("200.00")) << year[i].Month;
    }
    EXPECT_EQ(year.last().Accumulated, RoadZl("2200.00"));
    EXPECT_EQ(year.last().NetValue, RoadZl("9800.00"));

    const qint64 before = DocumentCount();
    EXPECT_EQ(PostMonth(1), (QMap<TKrSourceKind, int>{{kskPurchaseInvoice, 1}}));
    for (int month = 2; month <= 12; ++month)
        EXPECT_EQ(PostMonth(month), (QMap<TKrSourceKind, int>{{kskDepreciation, 1}})) << "month " << month;
    EXPECT_EQ(DocumentCount(), before + 12);
    TDbQuery numbers(Session.Database->UniConnection(),
                     QStringLiteral("SELECT numer_dowodu FROM kr_dokument WHERE numer_dowodu LIKE 'AM/%' ORDER BY numer_dowodu"));
    numbers.Open();
    QStringList posted;
    for (; !numbers.Eof(); numbers.Next())
        posted << numbers.Fields(0).AsString();
    QStringList expected;
    for (int month = 2; month <= 12; ++month)
        expected << QStringLiteral("AM/%1/2025").arg(month, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(posted, expected);

    ExpectTurnovers(1, 1, {
                              {QStringLiteral("010"), "12000.00", "0"},
                              {QStringLiteral("221"), "2760.00", "0"},
                              {Analytic("202", Supplier), "0", "14760.00"},
                              {QStringLiteral("400"), "0", "0"},
                          });
    for (int month = 2; month <= 12; ++month)
        ExpectTurnovers(month, month, {{QStringLiteral("400"), "200.00", "0"}, {QStringLiteral("070"), "0", "200.00"}});
    ExpectTurnovers(1, 12, {{QStringLiteral("400"), "2200.00", "0"}, {QStringLiteral("070"), "0", "2200.00"}});
}

// "Zaliczki CIT" of 2025 at the standard rate of 19 %, the months approved first. "Ustawienia CIT" keeps the
// write-offs' provider on (the card's tax and book plans agree, so it corrects nothing) and has the advance
// posted. January: no revenue, 100,00 of insurance, so no advance. February: revenue 500,00 (the sale)
// against 400,00 of costs (two months of insurance and February's write-off), income 100,00 and an
// advance of 19,00, posted in the buffer as 870 against 220, then approved with the month, and paid by a
// draft tax transfer to the company's micro-account.
void YearRoadTest::CitStretch()
{
    ApproveMonths(1, 2);
    const auto set = OnModal<TfrmKrCitSettings>([this](TfrmKrCitSettings* ASettings) {
        ASettings->YearCombo()->setCurrentIndex(ASettings->YearCombo()->findText(QStringLiteral("2025"), Qt::MatchContains));
        ASSERT_EQ(ASettings->SelectedYear().Id, Year2025.Id);
        bool provider = false;
        for (const auto& p : ASettings->Providers())
            provider = provider || (p && p->Code() == QStringLiteral("AMORTYZACJA"));
        EXPECT_TRUE(provider) << "no write-offs' provider";
        EXPECT_TRUE(CitProviderEnabled(ASettings->ProviderSettings(), QStringLiteral("AMORTYZACJA")));
        ASettings->PostAdvanceCheck()->setChecked(true);
        QTest::mouseClick(ASettings->SaveButton(), Qt::LeftButton);
        EXPECT_FALSE(ASettings->StatusIsError()) << ASettings->StatusText().toStdString();
        EXPECT_TRUE(ASettings->Settings().PostAdvance) << ASettings->StatusText().toStdString();
    });
    Click(QStringLiteral("KR_CIT_SETTINGS"));
    ASSERT_TRUE(*set);

    auto* advances = Open<TfrmKrCitAdvances>(QStringLiteral("KR_CIT_ADVANCES"));
    ASSERT_TRUE(advances);
    advances->YearCombo()->setCurrentIndex(advances->YearCombo()->findText(QStringLiteral("2025"), Qt::MatchContains));
    ASSERT_EQ(advances->Year().Id, Year2025.Id);
    ASSERT_TRUE(ClickButton(advances, QStringLiteral("Przelicz")));
    EXPECT_EQ(advances->StatusText(), QStringLiteral("Przeliczono zaliczki roku."));
    ASSERT_EQ(advances->Advances().size(), 12);
    const TKrCitAdvance january = advances->Advances()[0], february = advances->Advances()[1];
    EXPECT_EQ(january.RevenueOperating, RoadZl("0"));
    EXPECT_EQ(january.CostsOperating, RoadZl("100.00"));
    EXPECT_EQ(january.ToPay, RoadZl("0"));
    EXPECT_EQ(february.RevenueOperating, RoadZl("500.00"));
    EXPECT_EQ(february.CostsOperating, RoadZl("400.00"));
    EXPECT_EQ(february.IncomeOperating, RoadZl("100.00"));
    EXPECT_EQ(february.RateOperating, 19);
    EXPECT_EQ(february.ToPay, RoadZl("19.00"));
    EXPECT_TRUE(february.AutoAdjustments.isEmpty());

    // Saved in period order: January's 0 zł has no posting, February's goes to the buffer.
    for (int period : {1, 2}) {
        ASSERT_TRUE(LocateGridRow(advances->AdvancesView(), period, 0)) << period;
        QTest::mouseClick(advances->SaveButton(), Qt::LeftButton);
        EXPECT_FALSE(advances->StatusIsError()) << advances->StatusText().toStdString();
    }
    EXPECT_TRUE(advances->StatusText().startsWith(QStringLiteral("Zapisano zaliczkę za 02/2025: 19 zł, termin 20.03.2025. Dekret: ")))
        << advances->StatusText().toStdString();
    ASSERT_TRUE(advances->Advances()[0].IsSaved());
    EXPECT_EQ(advances->Advances()[0].DocumentId, 0);
    ASSERT_TRUE(advances->Advances()[1].IsSaved());
    const qint32 document = advances->Advances()[1].DocumentId;
    ASSERT_NE(document, 0);
    const auto state = [this, document] {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT stan FROM kr_dokument WHERE id = :id"));
        q.ParamByName(QStringLiteral("id")).SetAsInteger(document);
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).AsInteger();
    };
    EXPECT_EQ(state(), KrDocumentStateToDb(kdsBuffer));
    ExpectTurnovers(2, 2, {{QStringLiteral("870"), "19.00", "0"}, {QStringLiteral("220"), "0", "19.00"}});

    ASSERT_TRUE(LocateGridRow(advances->AdvancesView(), 2, 0));
    QTest::mouseClick(advances->TransferButton(), Qt::LeftButton);
    EXPECT_TRUE(advances->StatusText().startsWith(QStringLiteral("Utworzono przelew podatkowy "))) << advances->StatusText().toStdString();
    TDbQuery transfer(Session.Database->UniConnection(),
                      QStringLiteral("SELECT kwota, odbiorca_rachunek, okres, symbol_formularza FROM przelew WHERE id_firma = :firma"));
    transfer.ParamByName(QStringLiteral("firma")).SetAsInteger(Session.Company.Id);
    transfer.Open();
    ASSERT_FALSE(transfer.Eof()) << "no transfer";
    EXPECT_EQ(transfer.Fields(0).AsCurrency(), RoadZl("19.00"));
    EXPECT_EQ(transfer.Fields(1).AsString(), TaxMicroAccount(Session.Company.Nip));
    EXPECT_EQ(transfer.Fields(2).AsString(), QStringLiteral("25M02"));
    EXPECT_EQ(transfer.Fields(3).AsString(), QStringLiteral("CIT-8"));
    transfer.Next();
    EXPECT_TRUE(transfer.Eof()) << "one transfer";

    ApproveMonths(2, 2);
    EXPECT_EQ(state(), KrDocumentStateToDb(kdsApproved));
    ExpectTurnovers(1, 2, {{QStringLiteral("870"), "19.00", "0"}, {QStringLiteral("220"), "0", "19.00"}});
}

// "Dokumenty księgowe" approves the buffer of each month given.
void YearRoadTest::ApproveMonths(int AFrom, int ATo)
{
    auto* documents = Open<TfrmKrDocuments>(QStringLiteral("KR_DOCUMENTS"));
    ASSERT_TRUE(documents);
    documents->SelectYear(Year2025.Id);
    for (int month = AFrom; month <= ATo; ++month) {
        documents->SelectPeriod(month);
        if (documents->ApprovePeriodButton()->isEnabled())
            QTest::mouseClick(documents->ApprovePeriodButton(), Qt::LeftButton);
    }
}

// Every month approved, then "Okresy" closes the twelve months.
void YearRoadTest::ApproveAndCloseMonths()
{
    ApproveMonths(1, 12);
    TDbQuery buffer(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM kr_dokument WHERE stan = 1")); // the buffer
    buffer.Open();
    EXPECT_EQ(buffer.Fields(0).AsInt64(), 0);

    auto* periods = Open<TfrmKrPeriods>(QStringLiteral("KR_PERIODS"));
    ASSERT_TRUE(periods);
    periods->SelectYear(Year2025.Id);
    for (int month = 1; month <= 12; ++month) {
        ASSERT_TRUE(periods->SelectPeriod(month));
        QTest::mouseClick(periods->CloseButton(), Qt::LeftButton);
    }
    int closed = 0;
    for (const TKrPeriod& p : Session.Books->Books().GetPeriods(Year2025.Id))
        if (p.IsMonth() && p.Closed)
            ++closed;
    EXPECT_EQ(closed, 12) << periods->StatusText().toStdString();
}

// "Zamknięcie roku": the checks, the confirmations with their notes, the result transfer, the income tax
// of the year taken from the CIT module as 0,00 (the year ends in a loss), which takes February's advance
// back off 870, the opening balance of 2026 and the year closed.
void YearRoadTest::YearClosingStretch()
{
    ApproveAndCloseMonths();
    if (HasFatalFailure())
        return;
    auto* closing = Open<TfrmKrYearClosing>(QStringLiteral("KR_YEAR_CLOSING"));
    ASSERT_TRUE(closing);
    closing->YearCombo()->setCurrentIndex(closing->YearCombo()->findText(QStringLiteral("2025"), Qt::MatchContains));
    for (TKrClosingStep step : {kcsDepreciation, kcsAccruals, kcsFxValuation, kcsInventory, kcsCostSettlement, kcsResultTransfer, kcsIncomeTax,
                                kcsTaxTransfer}) {
        ASSERT_TRUE(closing->SelectStep(step)) << static_cast<int>(step);
        // The cost settlement is not applicable to a plan with costs in group 4 only, and cannot be executed.
        if (step == kcsCostSettlement) {
            EXPECT_EQ(closing->Status().StepState(step).Status, kssNotApplicable);
            EXPECT_FALSE(closing->ExecuteButton()->isEnabled());
        }
        if (!closing->ExecuteButton()->isEnabled() || closing->Status().StepState(step).IsFinished())
            continue;
        std::shared_ptr<bool> dialog;
        if (step == kcsIncomeTax)
            dialog = OnModal<TfrmKrIncomeTax>([](TfrmKrIncomeTax* ATax) {
                // Proposed: the advance booked in the year; the CIT module reckons the year from the books.
                EXPECT_EQ(ATax->AmountEdit()->AsCurrency(), RoadZl("19.00"));
                ASSERT_TRUE(ATax->SourceButton()->isEnabled());
                QTest::mouseClick(ATax->SourceButton(), Qt::LeftButton);
                EXPECT_TRUE(ATax->StatusText().startsWith(QStringLiteral("Kwota z modułu CIT. "))) << ATax->StatusText().toStdString();
                EXPECT_EQ(ATax->AmountEdit()->AsCurrency(), RoadZl("0"));
                EXPECT_TRUE(ClickFooter(ATax, QStringLiteral("Zaksięguj")));
            });
        else if (step <= kcsInventory)
            dialog = OnModal<TfrmKrClosingNote>([](TfrmKrClosingNote* ANote) {
                ANote->NoteMemo()->setPlainText(QStringLiteral("Sprawdzono - protokół 1/2025"));
                EXPECT_TRUE(ClickFooter(ANote, QStringLiteral("Potwierdź")));
            });
        QTest::mouseClick(closing->ExecuteButton(), Qt::LeftButton);
        if (dialog) {
            EXPECT_TRUE(*dialog) << static_cast<int>(step);
        }
        EXPECT_FALSE(closing->StatusIsError()) << closing->StatusText().toStdString();
        EXPECT_TRUE(closing->Status().StepState(step).IsFinished()) << static_cast<int>(step) << ": " << closing->StatusText().toStdString();
    }
    // The gross result: revenue 1 500,00 + 7,77 less costs 80,00 + 1 200,00 + 2 200,00 = -1 972,23. No tax
    // for the year: the advance's 19,00 goes back from 870 against the liability, and 870 has nothing left
    // to carry onto the result.
    EXPECT_EQ(closing->Status().GrossResult, RoadZl("-1972.23"));
    EXPECT_EQ(closing->Status().IncomeTax, RoadZl("0"));
    ExpectTurnovers(1, 99, {
                               {QStringLiteral("700"), "1500.00", "1500.00"},
                               {QStringLiteral("750-01"), "7.77", "7.77"},
                               {QStringLiteral("400"), "2200.00", "2200.00"},
                               {QStringLiteral("070"), "0", "2200.00"},
                               {QStringLiteral("870"), "19.00", "19.00"},
                               {QStringLiteral("220"), "19.00", "19.00"},
                               {QStringLiteral("860"), "3480.00", "1507.77"},
                           });

    // The opening balance of 2026 from the closing balances of 2025, worked out here: the desk 1 230,00 -
    // 98,40; the buyer 615,00 + 1 230,00 + 7,77 - 1 230,00; the supplier's unpaid 14 760,00; input VAT
    // 18,40 + 2 760,00; output VAT 115,00 + 230,00; the accrual's twelve months; the computer set and its
    // eleven write-offs; the loss of 1 972,23 carried to 820. Both sides 18 505,00.
    QTest::mouseClick(closing->OpeningButton(), Qt::LeftButton);
    EXPECT_TRUE(closing->StatusText().startsWith(QStringLiteral("Bilans otwarcia roku 2026 - dokument "))) << closing->StatusText().toStdString();
    EXPECT_EQ(closing->Status().NextYearId, Year2026.Id);
    const QList<TRoadTurnover> opening = OpeningOf2026();
    ExpectTurnovers(1, 1, opening, Year2026.Id, true);
    // Nothing else opens 2026 (a synthetic account shows the sum of its analytic ones).
    for (const TKrTurnover& t : Session.Books->Journals().GetTurnovers(Session.Company.Id, Year2026.Id, 1, 1, false)) {
        if (t.OpeningDebit.IsZero() && t.OpeningCredit.IsZero())
            continue;
        bool listed = false;
        for (const TRoadTurnover& e : opening)
            listed = listed || e.Account == t.AccountNumber || e.Account.startsWith(t.AccountNumber + u'-');
        EXPECT_TRUE(listed) << "the opening balance holds " << t.AccountNumber.toStdString();
    }

    ASSERT_TRUE(closing->SelectStep(kcsCloseYear));
    QTest::mouseClick(closing->CloseYearButton(), Qt::LeftButton);
    TKrYear closed;
    ASSERT_TRUE(Session.Books->Books().FindYear(Year2025.Id, closed));
    EXPECT_TRUE(closed.IsClosed()) << closing->StatusText().toStdString();
}

// "Sprawozdanie finansowe" of 2025 in March 2026: the unit's data typed, a note added, the XML made and
// checked against the built-in e-statement schemas, prepared and approved. Its balance sheet totals
// 13 132,77 on both sides: the computer set's 9 800,00 net, the desk, the buyer and input VAT less the
// accrual's 1 200,00 (written off from 640 with nothing paid onto it in these books), against the
// supplier's 14 760,00, the output VAT and the loss.
void YearRoadTest::StatementStretch()
{
    Clock.Set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    // "Dane spółki": the legal form the statement's header needs.
    auto* data = Open<TfrmKrCompanyData>(QStringLiteral("KR_COMPANY"));
    ASSERT_TRUE(data);
    const int form = data->LegalFormCombo()->findText(QStringLiteral("spółka z ograniczoną odpowiedzialnością"), Qt::MatchContains);
    ASSERT_GE(form, 0);
    data->LegalFormCombo()->setCurrentIndex(form);
    data->KrsEdit()->setText(QStringLiteral("0000123456"));
    QTest::mouseClick(data->SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(data->StatusIsError()) << data->StatusText().toStdString();

    auto* statement = Open<TfrmKrStatement>(QStringLiteral("KR_STATEMENT"));
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->SelectYear(Year2025.Id));
    statement->Recalculate();
    const std::pair<const char*, const char*> values[] = {
        {"WOJEWODZTWO", "mazowieckie"}, {"POWIAT", "Warszawa"}, {"GMINA", "Warszawa"}, {"NR_DOMU", "1"},
        {"MIEJSCOWOSC", "Warszawa"},    {"KOD_POCZTOWY", "00-950"}, {"PKD", "6920Z"}};
    for (const auto& [key, text] : values) {
        QLineEdit* edit = statement->TextEdit(QString::fromLatin1(key));
        ASSERT_TRUE(edit) << key;
        edit->setText(QString::fromUtf8(text));
    }
    QTest::mouseClick(statement->SaveDataButton(), Qt::LeftButton);
    const auto noted = OnModal<TfrmKrStatementNote>([](TfrmKrStatementNote* ANote) {
        ANote->DescriptionMemo()->setPlainText(QStringLiteral("Brak zdarzeń po dniu bilansowym."));
        EXPECT_TRUE(ClickFooter(ANote, QStringLiteral("Zapisz")));
    });
    QTest::mouseClick(statement->AddNoteButton(), Qt::LeftButton);
    ASSERT_TRUE(*noted) << statement->StatusText().toStdString();
    QTest::mouseClick(statement->CreateXmlButton(), Qt::LeftButton);
    ASSERT_FALSE(statement->Xml().isEmpty()) << statement->StatusText().toStdString();
    EXPECT_FALSE(statement->StatusIsError()) << statement->StatusText().toStdString();
    EXPECT_TRUE(statement->XmlLabel()->text().startsWith(QStringLiteral("Plik XML (roboczy): "))) << statement->XmlLabel()->text().toStdString();
    EXPECT_TRUE(statement->Xml().contains(QStringLiteral(">13132.77<"))) << "the balance sheet total";
    // xmllint holds the same file valid against the official schema of its form ("schemat_13817.xsd" is the
    // main file of "wzor-13817"), resolving its imports through the catalog alone.
    const QString schemaFile = statement->Statement().Schema().SchemaFile;
    ASSERT_TRUE(schemaFile.startsWith(QStringLiteral("schemat_"))) << schemaFile.toStdString();
    const QString official = QStringLiteral("sprawozdania/wzor-") + schemaFile.mid(8).chopped(4) + QStringLiteral("/schemat.xsd");
    EXPECT_EQ(XmllintErrors(Saved(QStringLiteral("sprawozdanie-2025.xml"), statement->Xml()), official), QString());
    QTest::mouseClick(statement->PrepareButton(), Qt::LeftButton);
    EXPECT_EQ(statement->Statement().State, kstPrepared) << statement->StatusText().toStdString();
    statement->ApprovedEdit()->SetDate(QDate(2026, 3, 25));
    QTest::mouseClick(statement->ApproveButton(), Qt::LeftButton);
    EXPECT_EQ(statement->Statement().State, kstApproved) << statement->StatusText().toStdString();
}

// JPK_KR_PD and JPK_ST_KR of 2025: the subject typed, the files made, stored and held valid by xmllint
// against their official schemas; JPK_ST_KR holds the computer set.
void YearRoadTest::JpkStretch()
{
    const auto subject = [](TfrmKrJpkSubject* AForm) {
        AForm->TaxOfficeCombo()->setCurrentIndex(AForm->TaxOfficeCombo()->findText(QStringLiteral("1471"), Qt::MatchStartsWith));
        AForm->ProvinceEdit()->setText(QStringLiteral("mazowieckie"));
        AForm->DistrictEdit()->setText(QStringLiteral("Warszawa"));
        AForm->CommuneEdit()->setText(QStringLiteral("Warszawa"));
        AForm->HouseEdit()->setText(QStringLiteral("1"));
        AForm->CityEdit()->setText(QStringLiteral("Warszawa"));
        AForm->PostCodeEdit()->setText(QStringLiteral("00-950"));
        EXPECT_TRUE(ClickFooter(AForm, QStringLiteral("Zapisz")));
        EXPECT_FALSE(AForm->isVisible()) << AForm->StatusText().toStdString();
    };
    auto* jpk = Open<TfrmKrJpk>(QStringLiteral("KR_JPK"));
    ASSERT_TRUE(jpk);
    jpk->SelectYear(Year2025.Id);
    const auto typed = OnModal<TfrmKrJpkSubject>(subject);
    QTest::mouseClick(jpk->SubjectButton(), Qt::LeftButton);
    ASSERT_TRUE(*typed);
    QTest::mouseClick(jpk->CreateButton(), Qt::LeftButton);
    ASSERT_NE(jpk->Current().Id, 0) << jpk->StatusText().toStdString();
    EXPECT_TRUE(jpk->StatusText().startsWith(QStringLiteral("Utworzono plik JPK_KR_PD."))) << jpk->StatusText().toStdString();
    EXPECT_EQ(XmllintErrors(Saved(jpk->Current().FileName, jpk->Current().Xml), QStringLiteral("jpk-kr-pd/Schemat_JPK_KR_PD(1)_v1-1.xsd")),
              QString());

    auto* st = Open<TfrmKrJpkSt>(QStringLiteral("KR_JPK_ST"));
    ASSERT_TRUE(st);
    st->SelectYear(Year2025.Id);
    ASSERT_EQ(st->Assets().size(), 1);
    QTest::mouseClick(st->CreateButton(), Qt::LeftButton);
    ASSERT_NE(st->Current().Id, 0) << st->StatusText().toStdString() << RoadIssueTexts(st->Issues()).toStdString();
    EXPECT_TRUE(st->StatusText().startsWith(QStringLiteral("Utworzono plik JPK_ST_KR."))) << st->StatusText().toStdString();
    EXPECT_EQ(st->Files().size(), 1u);
    EXPECT_TRUE(st->Current().Xml.contains(QStringLiteral("12000.00"))) << "the card's initial value";
    EXPECT_EQ(XmllintErrors(Saved(st->Current().FileName, st->Current().Xml), QStringLiteral("jpk-st-kr/Schemat_JPK_ST_KR(1)_v1-0.xsd")),
              QString());
}

// "Zeznanie CIT-8" of 2025: "Nowe" computes the draft from the books and the taxpayer's data are typed;
// "Utwórz XML" checks it with the program's schemas, whose KodyKrajowUE import is the stand-in (the status
// says so); "Wyślij" sends it signed to the e-Deklaracje fake and "Sprawdź stan" reads its UPO.
void YearRoadTest::Cit8Stretch()
{
    TEDeclarationFakeServer gateway;
    DefaultSendOptionsFunc() = [](TKrGatewaySubmission&, const TKrSubmissionRequest&, TKrSendOptions& AOptions) {
        AOptions.Method = ksmQualified;
        AOptions.Signer = TJpkTestSigner::Create(false);
        return true;
    };
    auto* cit = Open<TfrmKrCit8>(QStringLiteral("KR_CIT8"));
    ASSERT_TRUE(cit);
    cit->SelectYear(Year2025.Id);
    ASSERT_EQ(cit->Year().Id, Year2025.Id);
    ASSERT_EQ(Cit8ReturnCount(), 0);
    ASSERT_TRUE(cit->NewButton()->isEnabled()) << cit->StatusText().toStdString();
    QTest::mouseClick(cit->NewButton(), Qt::LeftButton);
    ASSERT_NE(cit->Current().Id, 0) << cit->StatusText().toStdString();
    EXPECT_EQ(cit->Current().State, c8sDraft);
    EXPECT_EQ(Cit8ReturnCount(), 1);

    const auto typed = OnModal<TfrmKrCit8Taxpayer>([](TfrmKrCit8Taxpayer* AForm) {
        AForm->TaxOfficeCombo()->setCurrentIndex(AForm->TaxOfficeCombo()->findText(QStringLiteral("1471"), Qt::MatchStartsWith));
        AForm->ProvinceEdit()->setText(QStringLiteral("mazowieckie"));
        AForm->DistrictEdit()->setText(QStringLiteral("Warszawa"));
        AForm->CommuneEdit()->setText(QStringLiteral("Warszawa"));
        AForm->StreetEdit()->setText(QStringLiteral("Polna"));
        AForm->HouseEdit()->setText(QStringLiteral("1"));
        AForm->CityEdit()->setText(QStringLiteral("Warszawa"));
        AForm->PostCodeEdit()->setText(QStringLiteral("00-950"));
        EXPECT_TRUE(ClickFooter(AForm, QStringLiteral("Zapisz")));
        EXPECT_FALSE(AForm->isVisible()) << AForm->StatusText().toStdString();
    });
    QTest::mouseClick(cit->TaxpayerButton(), Qt::LeftButton);
    ASSERT_TRUE(*typed);
    EXPECT_EQ(cit->StatusText(), QStringLiteral("Zapisano dane podatnika."));

    QTest::mouseClick(cit->CreateXmlButton(), Qt::LeftButton);
    QStringList errors;
    for (const TKrCit8Issue& i : cit->Issues())
        if (i.IsError)
            errors << i.Text;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(cit->StatusText(), QString::fromUtf8("Utworzono XML zeznania zgodny ze schematem CIT-8 (34) (sprawdzono ze schematem zastępczym "
                                                   "KodyKrajowUE_v3-0E) - zeznanie gotowe do wysyłki."));
    EXPECT_EQ(cit->Current().State, c8sReady);

    ASSERT_TRUE(cit->SendButton()->isEnabled());
    QTest::mouseClick(cit->SendButton(), Qt::LeftButton);
    DefaultSendOptionsFunc() = nullptr;
    ASSERT_EQ(cit->Current().State, c8sSent) << cit->StatusText().toStdString();
    ASSERT_FALSE(gateway.Calls().isEmpty());
    EXPECT_EQ(gateway.Calls().last().Operation, QStringLiteral("sendDocument"));
    EXPECT_EQ(cit->Current().Reference, QStringLiteral("REF-E-DEKL-0001"));

    gateway.SetUpoAnswer({200, QString(), QString(), QString()});
    ASSERT_TRUE(cit->StatusButton()->isEnabled());
    QTest::mouseClick(cit->StatusButton(), Qt::LeftButton);
    EXPECT_EQ(cit->Current().State, c8sAccepted) << cit->StatusText().toStdString();
    EXPECT_TRUE(cit->Current().Upo.contains(QStringLiteral("REF-E-DEKL-0001")));
    EXPECT_EQ(Cit8ReturnCount(), 1);
}

// The program closed and started again over the same database file: a new session and main window find
// everything the road left.
void YearRoadTest::RestartStretch()
{
    RestartProgram();
    ASSERT_TRUE(Main);

    auto* documents = Open<TfrmCashDocuments>(QStringLiteral("CASH_DOCUMENTS"));
    ASSERT_TRUE(documents);
    documents->Dates()->SetRange(TAppDateRange::All());
    QStringList numbers;
    for (const TCashDocument& d : documents->Rows())
        numbers << d.Number;
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{ReceiptNumber, PaymentNumber}));
    auto* reports = Open<TfrmCashReports>(QStringLiteral("CASH_REPORTS"));
    ASSERT_TRUE(reports);
    ASSERT_EQ(reports->Reports().size(), 1);
    EXPECT_EQ(reports->Reports()[0].State, crsClosed);

    auto* accruals = Open<TfrmKrAccruals>(QStringLiteral("KR_ACCRUALS"));
    ASSERT_TRUE(accruals);
    accruals->SelectYear(Year2025.Id);
    ASSERT_EQ(accruals->Accruals().size(), 1);
    EXPECT_EQ(accruals->Accruals()[0].Amount, RoadZl("1200.00"));

    auto* closing = Open<TfrmKrYearClosing>(QStringLiteral("KR_YEAR_CLOSING"));
    ASSERT_TRUE(closing);
    closing->YearCombo()->setCurrentIndex(closing->YearCombo()->findText(QStringLiteral("2025"), Qt::MatchContains));
    EXPECT_EQ(closing->Status().Year.Id, Year2025.Id);
    EXPECT_TRUE(closing->Status().Year.IsClosed());
    EXPECT_EQ(closing->Status().IncomeTax, RoadZl("0"));
    EXPECT_EQ(closing->Status().GrossResult, RoadZl("-1972.23"));
    EXPECT_EQ(closing->Status().NextYearId, Year2026.Id);

    auto* statement = Open<TfrmKrStatement>(QStringLiteral("KR_STATEMENT"));
    ASSERT_TRUE(statement);
    ASSERT_TRUE(statement->SelectYear(Year2025.Id));
    EXPECT_EQ(statement->Statement().State, kstApproved);
    EXPECT_TRUE(statement->Xml().contains(QStringLiteral(">13132.77<")));

    auto* jpk = Open<TfrmKrJpk>(QStringLiteral("KR_JPK"));
    ASSERT_TRUE(jpk);
    jpk->SelectYear(Year2025.Id);
    EXPECT_EQ(jpk->Files().size(), 1u);
    auto* st = Open<TfrmKrJpkSt>(QStringLiteral("KR_JPK_ST"));
    ASSERT_TRUE(st);
    st->SelectYear(Year2025.Id);
    EXPECT_EQ(st->Files().size(), 1u);

    auto* assets = Open<TfrmFixedAssets>(QStringLiteral("FIXED_ASSETS"));
    ASSERT_TRUE(assets);
    ASSERT_EQ(assets->AllItems().size(), 1);
    EXPECT_EQ(assets->AllItems()[0].Asset.PurchaseInvoiceId, AssetPurchase.Id);
    auto* advances = Open<TfrmKrCitAdvances>(QStringLiteral("KR_CIT_ADVANCES"));
    ASSERT_TRUE(advances);
    advances->SelectYear(Year2025.Id);
    ASSERT_GE(advances->Advances().size(), 2);
    EXPECT_TRUE(advances->Advances()[1].IsSaved());
    EXPECT_EQ(advances->Advances()[1].ToPay, RoadZl("19.00"));

    auto* cit = Open<TfrmKrCit8>(QStringLiteral("KR_CIT8"));
    ASSERT_TRUE(cit);
    cit->SelectYear(Year2025.Id);
    ASSERT_EQ(cit->Returns().size(), 1);
    // The return sent and accepted before the restart keeps its XML and its receipt.
    EXPECT_EQ(cit->Returns()[0].State, c8sAccepted);
    EXPECT_FALSE(cit->Returns()[0].Xml.isEmpty());
    EXPECT_TRUE(cit->Returns()[0].Upo.contains(QStringLiteral("REF-E-DEKL-0001")));

    ExpectTurnovers(1, 99, {
                               {QStringLiteral("100-KG"), "1230.00", "98.40"},
                               {QStringLiteral("750-01"), "7.77", "7.77"},
                               {QStringLiteral("409"), "1200.00", "1200.00"},
                               {QStringLiteral("400"), "2200.00", "2200.00"},
                               {QStringLiteral("870"), "19.00", "19.00"},
                               {QStringLiteral("860"), "3480.00", "1507.77"},
                           });
    ExpectTurnovers(1, 1, OpeningOf2026(), Year2026.Id, true);
}

TEST_F(YearRoadTest, TheYearOfACompanyFromTheCashDeskToItsBooks)
{
    Answer = [](const TAppDialogOptions&) { return mrYes; };
    OpenMain();
    CashStretch();
    if (HasFatalFailure())
        return;
    PostingStretch();
    if (HasFatalFailure())
        return;
    ReceivablesStretch();
    if (HasFatalFailure())
        return;
    AccrualStretch();
    if (HasFatalFailure())
        return;
    FixedAssetStretch();
    if (HasFatalFailure())
        return;
    CitStretch();
    if (HasFatalFailure())
        return;
    YearClosingStretch();
    if (HasFatalFailure())
        return;
    StatementStretch();
    if (HasFatalFailure())
        return;
    JpkStretch();
    if (HasFatalFailure())
        return;
    Cit8Stretch();
    if (HasFatalFailure())
        return;
    RestartStretch();
}

} // namespace
