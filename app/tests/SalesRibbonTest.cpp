// The sales group of "Start": the invoice windows built so far, opened from the ribbon and through the
// documents hub's keys.

#include "AppTestSupport.h"
#include "contractors/windows/uContractorForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include "invoices/windows/ufrmProformas.h"

TEST_F(AppTest, SalesGroupHoldsTheBuiltInvoiceWindowsOnlyAndNeedsTheInvoicesViewRight)
{
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Sprzedaż")));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Sprzedaż")), QStringList{QStringLiteral("Pro forma")});
    Main.reset();

    Session.User = Clerk({{QStringLiteral("KR_JOURNAL"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_FALSE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Sprzedaż")));
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Księgowanie")));
}

TEST_F(AppTest, ProformasOpenFromTheRibbonOnceAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmProformas>(QStringLiteral("PROFORMAS"), QStringLiteral("PROFORMAS"));

    TVerbilDocuments* hub = Main->Documents();
    hub->ShowProformas();
    QWidget* first = TAppMdi::FindWindow(QStringLiteral("PROFORMAS"));
    ASSERT_TRUE(qobject_cast<TfrmProformas*>(first));
    hub->ShowProformas();
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PROFORMAS")), first);
    EXPECT_EQ(TAppMdi::Keys().count(QStringLiteral("PROFORMAS")), 1);
    // Capture mode with the list open: the open list comes to the front, nothing new is made.
    EXPECT_EQ(hub->CreateWindow(QStringLiteral("PROFORMAS")), nullptr);
    TAppMdi::FreeAll();

    std::unique_ptr<QWidget> captured(hub->CreateWindow(QStringLiteral("PROFORMAS")));
    auto* list = qobject_cast<TfrmProformas*>(captured.get());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PROFORMAS")), nullptr);
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, InvoiceWindowsAskForACompanyAndContractorsForADatabase)
{
    OpenMain();
    TVerbilSession noCompany = Session;
    noCompany.Company = TCompany();
    TVerbilDocuments* hub = Main->Documents();
    hub->SetSession(noCompany);
    hub->ShowProformas();
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Wybierz firmę - faktury dotyczą wybranej firmy."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Faktury sprzedaży"));

    // The company's contractor repository: kept for the company, freed for another, refused without a database.
    hub->SetSession(Session);
    TContractorRepository* first = hub->ContractorRepository();
    hub->SetSession(Session);
    EXPECT_EQ(hub->ContractorRepository(), first);
    TVerbilSession empty;
    ClearSession(empty);
    hub->SetSession(empty);
    try {
        hub->ContractorRepository();
        FAIL() << "a repository without a database";
    } catch (const EContractorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak połączenia z bazą danych."));
    }
    EXPECT_EQ(hub->CheckHistory(), nullptr);
    // The FA(3) preview of the contractor card comes from the e-invoice module.
    ASSERT_TRUE(ContractorInvoicePartiesXml());
    TContractor contractor;
    contractor.Name = QStringLiteral("Beta sp. z o.o.");
    contractor.TaxId = QStringLiteral("5260250274");
    EXPECT_TRUE(ContractorInvoicePartiesXml()(contractor).contains(QStringLiteral("5260250274")));
}

TEST_F(AppTest, InvoiceRatesAndPlnValuesComeFromTheSessionsExchangeRates)
{
    TExchangeRate stored;
    stored.CurrencyCode = QStringLiteral("EUR");
    stored.RateDate = EncodeDate(2025, 3, 13);
    stored.Rate = 4.2615;
    stored.TableNo = QStringLiteral("050/A/NBP/2025");
    Session.ExchangeRates->SaveManualRate(stored);
    OpenMain();
    TVerbilDocuments* hub = Main->Documents();
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("EUR"), EncodeDate(2025, 3, 14), Currency::FromString(QStringLiteral("100.00"))),
              Currency::FromString(QStringLiteral("426.15")));
    // The table of the day itself does not count: the last one before the day.
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("EUR"), EncodeDate(2025, 3, 13), Currency::FromInt(100)), Currency::FromInt(-1));
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("USD"), EncodeDate(2025, 3, 14), Currency::FromInt(100)), Currency::FromInt(-1));

    ASSERT_TRUE(InvoiceRateLookup());
    const TInvoiceRate rate = InvoiceRateLookup()(QStringLiteral("EUR"), EncodeDate(2025, 3, 14));
    EXPECT_DOUBLE_EQ(rate.Rate, 4.2615);
    EXPECT_EQ(rate.TableNo, QStringLiteral("050/A/NBP/2025"));
    EXPECT_EQ(rate.RateDate, EncodeDate(2025, 3, 13));
    EXPECT_EQ(InvoiceRateLookup()(QStringLiteral("USD"), EncodeDate(2025, 3, 14)).Rate, 0);
    Main.reset();
    EXPECT_FALSE(InvoiceRateLookup());
}
