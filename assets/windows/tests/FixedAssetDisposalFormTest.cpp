// The disposal window over the real register, the real VAT register and, for a sale, the real invoice drafts.

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "assets/windows/uFixedAssetDisposalForm.h"

#include "assets/windows/uAssetSaleInvoicing.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "invoices/storage/uProjectRevenues.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the disposal window through sales, donations and withdrawals, checking the card, the VAT
// entry and the invoice each one leaves behind. TDisposalBase supplies the database, the
// repositories, a standard laptop card and windows with or without a VAT register and an invoice
// function. A save writes the card first and then posts the VAT or creates the invoice, so several
// tests look at the state where the card is saved and the second step has failed. Most tests call
// the window directly; those of Execute act from a timer inside its modal loop, and the last one
// uses the keyboard. Cards are reread from the register, because the window keeps its own copy.
struct TDisposalSteps {
    // Covers the tables of the neighbouring modules as well as the assets, and runs before Db is
    // built because Steps is declared above it.
    TDisposalSteps()
    {
        RegisterFixedAssetMigrations();
        RegisterExchangeRateMigrations();
        RegisterVatRegisterMigrations();
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
    }
};

// The internal document number the window proposes for the standard laptop: "WEW/" in front of its
// inventory number ST/2025/001.
const QString WewLaptop = QStringLiteral("WEW/ST/2025/001");

struct TDisposalBase {
    TSignedInAdmin Admin;
    TDisposalSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // Both repositories point into Db, so they stay declared below it and are destroyed before it.
    TFixedAssetRepository Repo{&Db.Connection()};
    TVatRegisterRepository Vat{&Db.Connection()};

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // The 12 000 zł laptop at 20 % from 10.03.2025 with its 2 760 zł VAT deducted in full.
    TFixedAsset StoredLaptop(const QString& ANumber = QStringLiteral("ST/2025/001"), Currency AInputVat = Currency::FromInt(2760))
    {
        TFixedAsset a = NewFixedAsset(CompanyId, fakTangible, EncodeDate(2025, 3, 10));
        a.InventoryNumber = ANumber;
        a.Name = QStringLiteral("Laptop");
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = Currency::FromInt(12000);
        a.Rate = Currency::FromInt(20);
        a.InputVat = AInputVat;
        a.VatDeductionPercent = Currency::FromInt(100);
        // The save works on a itself, so the returned card has the id by which the tests find it
        // again.
        Repo.Save(a);
        return a;
    }

    // Reads the card anew, so the checks see what was stored and not the window's copy. If the
    // card is gone the test is marked as failed and an empty card is returned.
    TFixedAsset Reread(const TFixedAsset& AAsset)
    {
        TFixedAsset a;
        EXPECT_TRUE(Repo.FindById(AAsset.Id, a));
        return a;
    }

    std::unique_ptr<TfrmFixedAssetDisposal> Window(const TFixedAsset& AAsset, bool AWithVat = true,
                                                   const TFixedAssetSaleInvoiceFunc& AInvoicing = nullptr)
    {
        // A null register stands for a user without the right to change VAT, and a null function
        // for no invoicing. The fixed day 15.06.2025 takes the place of today, so the proposed
        // date does not depend on when the tests run.
        return std::make_unique<TfrmFixedAssetDisposal>(nullptr, &Repo, AAsset, Company(), AWithVat ? &Vat : nullptr, AInvoicing,
                                                        EncodeDate(2025, 6, 15));
    }

    qint64 Count(const QString& ATable)
    {
        // A table name cannot be a bound parameter, so it is joined to the statement; the callers
        // pass a literal.
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).Value().toLongLong();
    }

    // A JPK_VAT file accepted by the ministry closes its month.
    void AcceptedJpk(int AYear, int AMonth) { AddAcceptedJpk(Db.Connection(), CompanyId, AYear, AMonth, QStringLiteral("2025-07-10 10:00:00.000")); }
};

class FixedAssetDisposalFormTest : public ::testing::Test, protected TDisposalBase {};

// The donation of the laptop typed in: 5 000 zł market value at 23 %.
void TypeDonation(TfrmFixedAssetDisposal& AWindow, TDateTime ADay = EncodeDate(2025, 6, 10))
{
    // The kind is set first because choosing it also proposes the document number and shows the
    // VAT controls. With 5 000 zł at the opening rate of 23 % the VAT is 1 150 zł.
    AWindow.SetKind(dkDonation);
    AWindow.DateEdit()->SetDate(ToQDate(ADay));
    AWindow.ValueEdit()->SetValue(5000);
}

} // namespace

ARDENO_APP_WINDOW(FixedAssetDisposalForm, [] {
    auto base = std::make_shared<TDisposalBase>();
    // The window points at the repositories inside base, so base is handed on with it below.
    auto w = base->Window(base->StoredLaptop());
    w->SetKind(dkDonation);
    return AppWindowSample(std::unique_ptr<QWidget>(w.release()), base);
});

TEST_F(FixedAssetDisposalFormTest, OpeningValues)
{
    EXPECT_EQ(MessageOf([&] { TfrmFixedAssetDisposal w(nullptr, nullptr, TFixedAsset(), Company(), &Vat, nullptr, 0); }),
              QString::fromUtf8("Zbycie środka trwałego wymaga ewidencji środków trwałych."));

    // The tick for charging VAT should follow the card: off when no input VAT was recorded, on for
    // 2 760 zł.
    struct TCase {
        Currency InputVat;
        bool Charged;
    } cases[] = {{Currency(), false}, {Currency::FromInt(2760), true}};
    for (const TCase& c : cases) {
        TFixedAsset a = StoredLaptop(QStringLiteral("ST/2025/001"), c.InputVat);
        auto w = Window(a, false);
        EXPECT_EQ(w->TitleText(), QStringLiteral("Zbycie / wycofanie"));
        EXPECT_EQ(w->SubtitleText(), QStringLiteral("ST/2025/001 Laptop (580)"));
        EXPECT_EQ(w->ChargeVatCheck()->isChecked(), c.Charged);
        EXPECT_EQ(w->SelectedKind(), dkSale);
        EXPECT_EQ(w->DateEdit()->Date(), QDate(2025, 6, 15));
        EXPECT_EQ(w->SelectedRate(), QStringLiteral("23"));
        EXPECT_TRUE(w->DocumentEdit()->text().isEmpty());
        // Without a VAT register or invoice function: nothing to tick, and the user is told where to go.
        EXPECT_FALSE(w->PostVatCheck()->isChecked());
        EXPECT_FALSE(w->CreateInvoiceCheck()->isChecked());
        EXPECT_FALSE(w->CreateInvoiceCheck()->isEnabled());
        EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8("Fakturę wystaw w module faktur - pozycja z numerem inwentarzowym ST/2025/001.")))
            << w->InfoText().toStdString();
        // The next round stores a card with the same inventory number, so this one is removed
        // first.
        Repo.Delete(a.Id);
    }
}

TEST_F(FixedAssetDisposalFormTest, ALiquidatedCardOpensAsASaleThatReplacesIt)
{
    // The card is stored already liquidated. The window does not offer that kind, so it opens on a
    // sale, keeps the day and drops the old reason, and warns that saving will replace the entry.
    TFixedAsset a = StoredLaptop();
    a.DisposalDate = EncodeDate(2025, 5, 20);
    a.DisposalKind = dkLiquidation;
    a.DisposalReason = QString::fromUtf8("zniszczenie");
    Repo.Save(a);
    auto w = Window(a);
    EXPECT_EQ(w->SelectedKind(), dkSale);
    EXPECT_EQ(w->DateEdit()->Date(), QDate(2025, 5, 20));
    EXPECT_EQ(w->ValueEdit()->AsCurrency(), Currency());
    EXPECT_TRUE(w->DocumentEdit()->text().isEmpty());
    EXPECT_TRUE(w->InfoText().startsWith(QString::fromUtf8("Karta ma wyksięgowanie „Likwidacja” z 20.05.2025 - zapis je zastąpi.")))
        << w->InfoText().toStdString();
    EXPECT_TRUE(w->InfoIsWarning());

    // Sold for nothing is no sale.
    EXPECT_FALSE(w->SaveDisposal());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj cenę sprzedaży netto."));
    // The refusal comes before anything is written, so the liquidation is still on the card.
    EXPECT_EQ(Reread(a).DisposalKind, dkLiquidation);

    w->ValueEdit()->SetValue(800);
    w->DocumentEdit()->setText(QStringLiteral("FV/12/05/2025"));
    ASSERT_TRUE(w->SaveDisposal()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano: sprzedaż ST/2025/001 Laptop (580) z 20.05.2025."));
    EXPECT_FALSE(w->StatusIsError());
    const TFixedAsset stored = Reread(a);
    EXPECT_EQ(stored.DisposalKind, dkSale);
    EXPECT_EQ(stored.DisposalValue, Currency::FromInt(800));
    // 23 % of 800 zł is 184 zł.
    EXPECT_EQ(stored.DisposalVat, Currency::FromInt(184));
    // For a sale the document number is kept in DisposalReason, where the liquidation had its
    // reason.
    EXPECT_EQ(stored.DisposalReason, QStringLiteral("FV/12/05/2025"));
    // Once the sale has replaced the liquidation there is nothing left to warn about.
    EXPECT_FALSE(w->InfoIsWarning()) << w->InfoText().toStdString();
}

TEST_F(FixedAssetDisposalFormTest, SwitchingKindsProposesTheInternalNumberOnlyWhereItFits)
{
    auto w = Window(StoredLaptop());
    EXPECT_EQ(TLayoutItem::Of(w->ValueEdit())->CaptionLabel()->text(), QString::fromUtf8("Cena sprzedaży netto (zł):"));
    // The window is never shown here, so isVisible would be false for all its controls.
    // isVisibleTo asks whether the control would appear if the window did.
    EXPECT_FALSE(w->ChargeVatCheck()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->PostVatCheck()->isVisibleTo(w.get()));

    w->SetKind(dkDonation);
    // The proposal is made from the inventory number when the kind needs an internal document.
    EXPECT_EQ(w->DocumentEdit()->text(), WewLaptop);
    EXPECT_EQ(TLayoutItem::Of(w->ValueEdit())->CaptionLabel()->text(), QString::fromUtf8("Wartość rynkowa netto (zł):"));
    EXPECT_EQ(TLayoutItem::Of(w->DocumentEdit())->CaptionLabel()->text(), QString::fromUtf8("Dowód wewnętrzny:"));
    EXPECT_TRUE(w->ChargeVatCheck()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->PostVatCheck()->isChecked());
    EXPECT_FALSE(w->CreateInvoiceCheck()->isVisibleTo(w.get()));
    // The untouched proposal goes with a sale, and comes back for a transfer.
    w->SetKind(dkSale);
    EXPECT_TRUE(w->DocumentEdit()->text().isEmpty());
    w->SetKind(dkWithdrawal);
    EXPECT_EQ(w->DocumentEdit()->text(), WewLaptop);
    // A number the user typed stays in both directions.
    w->DocumentEdit()->setText(QStringLiteral("WEW/7/2025"));
    w->SetKind(dkSale);
    EXPECT_EQ(w->DocumentEdit()->text(), QStringLiteral("WEW/7/2025"));
    w->SetKind(dkDonation);
    EXPECT_EQ(w->DocumentEdit()->text(), QStringLiteral("WEW/7/2025"));
    // A kind the window does not record changes nothing.
    w->SetKind(dkLiquidation);
    // The donation chosen before stays selected, and no error is raised.
    EXPECT_EQ(w->SelectedKind(), dkDonation);
}

TEST_F(FixedAssetDisposalFormTest, TheVatOfATransfer)
{
    auto w = Window(StoredLaptop());
    TypeDonation(*w);
    // The net value is 5 000 zł throughout, so 8 % gives 400 zł. "0 KR" and "zw" both give no tax,
    // but only "zw" marks the card exempt. The row without a charge must stay last, because the
    // warning checked after the loop depends on the state it leaves.
    struct TCase {
        bool Charge;
        const char* Rate;
        const char* Summary;
        Currency Vat;
        bool Exempt;
    } cases[] = {
        {true, "23", "VAT 1 150,00 zł, brutto 6 150,00 zł", Currency::FromInt(1150), false},
        {true, "8", "VAT 400,00 zł, brutto 5 400,00 zł", Currency::FromInt(400), false},
        {true, "0 KR", "VAT 0,00 zł, brutto 5 000,00 zł", Currency(), false},
        {true, "zw", "zwolnione z VAT, brutto 5 000,00 zł", Currency(), true},
        {false, "23", "bez VAT", Currency(), false},
    };
    for (const TCase& c : cases) {
        w->ChargeVatCheck()->setChecked(c.Charge);
        // The combo is set by position, which relies on its entries standing in the order of
        // DisposalVatRates.
        w->RateCombo()->setCurrentIndex(DisposalVatRates().indexOf(QString::fromUtf8(c.Rate)));
        EXPECT_EQ(w->VatText(), QString::fromUtf8(c.Summary)) << c.Rate;
        // EditedAsset gives the card as it would be saved, without writing it, so all the cases
        // can share one window.
        const TFixedAsset e = w->EditedAsset();
        EXPECT_EQ(e.DisposalVat, c.Vat) << c.Rate;
        EXPECT_EQ(e.DisposalVatExempt, c.Exempt) << c.Rate;
        // Without a charge neither a rate nor a VAT entry has any meaning, so both controls are
        // locked.
        EXPECT_EQ(w->RateCombo()->isEnabled(), c.Charge);
        EXPECT_EQ(w->PostVatCheck()->isEnabled(), c.Charge);
    }
    // Not charged although the VAT was deducted: a warning.
    EXPECT_TRUE(w->InfoText().contains(QString::fromUtf8(
        "VAT: bez podatku - przy nabyciu nie przysługiwało prawo do odliczenia (art. 7 ust. 2). Uwaga: na karcie jest odliczony VAT "
        "naliczony przy nabyciu - przekazanie podlega VAT.")))
        << w->InfoText().toStdString();
    EXPECT_TRUE(w->InfoIsWarning());

    // Charged without the right to change the VAT register: recorded by hand.
    auto view = Window(StoredLaptop(QStringLiteral("ST/2025/002")), false);
    TypeDonation(*view);
    // There is no register to post to, so the box is locked although VAT is charged, and the
    // information line has to send the user to enter the document by hand.
    EXPECT_FALSE(view->PostVatCheck()->isEnabled());
    EXPECT_TRUE(view->InfoText().endsWith(QString::fromUtf8(
        "dowód wewnętrzny w ewidencji sprzedaży za 06.2025, bez faktury. Bez prawa zmian ewidencji VAT (JPK_VAT) - dowód ujmij ręcznie w "
        "ewidencji VAT.")))
        << view->InfoText().toStdString();
    EXPECT_TRUE(view->InfoIsWarning());
}

TEST_F(FixedAssetDisposalFormTest, TheInformationLine)
{
    // At 20 % the 12 000 zł card loses 2 400 zł a year, or 200 zł a month, counted from the month
    // after it came into use. Three months to June leave 11 400 zł.
    TFixedAsset a = StoredLaptop();
    auto w = Window(a);
    w->SetKind(dkWithdrawal);
    w->DateEdit()->SetDate(QDate(2025, 6, 10));
    w->ValueEdit()->SetValue(5000);
    // April to June at 200 zł a month.
    EXPECT_EQ(w->InfoText(),
              QString::fromUtf8("Wartość niezamortyzowana na dzień 10.06.2025: 11 400,00 zł. PIT: bez przychodu, wartość niezamortyzowana nie "
                                "jest kosztem; sprzedaż wycofanego środka przed upływem 6 lat od pierwszego dnia miesiąca po wycofaniu - "
                                "przychód z działalności (art. 14 ust. 2 pkt 1 ustawy o PIT). VAT: nieodpłatne przekazanie (art. 7 ust. 2 "
                                "ustawy o VAT) - podstawa: wartość rynkowa z dnia przekazania (art. 29a ust. 2), dowód wewnętrzny w "
                                "ewidencji sprzedaży za 06.2025, bez faktury."));
    EXPECT_FALSE(w->InfoIsWarning());
    // No day is no disposal yet: nothing to explain, nothing to save.
    w->DateEdit()->SetDate(QDate());
    EXPECT_TRUE(w->InfoText().isEmpty()) << w->InfoText().toStdString();
    // The empty date is caught by the save as well, so the blank information line is not the only
    // sign that something is missing.
    EXPECT_FALSE(w->SaveDisposal());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj dzień zbycia / przekazania."));

    // A machine with deducted VAT sold exempt within its correction period.
    TFixedAsset m = NewFixedAsset(CompanyId, fakTangible, EncodeDate(2023, 3, 10));
    m.InventoryNumber = QStringLiteral("ST/2023/004");
    m.Name = QStringLiteral("Tokarka");
    m.KstSymbol = QStringLiteral("580");
    m.InitialValue = Currency::FromInt(100000);
    m.Rate = Currency::FromInt(10);
    // The correction period of five years runs from 2023 to 2027, one fifth of the VAT for each
    // year: 23 000 / 5 = 4 600 zł. A sale in 2025 leaves three of them, 2025 to 2027, which makes
    // 13 800 zł.
    m.InputVat = Currency::FromInt(23000);
    m.VatDeductionPercent = Currency::FromInt(100);
    Repo.Save(m);
    auto sale = Window(m);
    sale->DateEdit()->SetDate(QDate(2025, 6, 10));
    sale->ValueEdit()->SetValue(40000);
    // The exempt rate is what calls for the correction: the VAT was deducted in full, and the
    // remaining years now count as exempt use.
    sale->RateCombo()->setCurrentIndex(DisposalVatRates().indexOf(QStringLiteral("zw")));
    EXPECT_TRUE(sale->InfoText().contains(QString::fromUtf8(
        "Korekta VAT art. 91 ust. 4-6: -13 800,00 zł za 06.2025 (okno „Korekty VAT (art. 91)”).")))
        << sale->InfoText().toStdString();
}

TEST_F(FixedAssetDisposalFormTest, ADonationIsRecordedWithItsInternalDocument)
{
    TFixedAsset a = StoredLaptop();
    auto w = Window(a);
    TypeDonation(*w);
    // Removes the number the window has just proposed, to show that the save requires one and
    // writes neither card nor entry without it.
    w->DocumentEdit()->clear();
    EXPECT_FALSE(w->SaveDisposal());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj numer dowodu wewnętrznego (np. WEW/ST/2025/001)."));
    EXPECT_FALSE(Reread(a).IsDisposed());
    EXPECT_FALSE(w->WasSaved());

    w->DocumentEdit()->setText(WewLaptop);
    ASSERT_TRUE(w->SaveDisposal()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(),
              QString::fromUtf8("Zapisano: darowizna, nieodpłatne przekazanie ST/2025/001 Laptop (580) z 10.06.2025. Dowód WEW/ST/2025/001 "
                                "ujęty w ewidencji sprzedaży VAT za 06.2025."));
    EXPECT_FALSE(w->ResultIsError());
    TVatRegisterEntry entry;
    ASSERT_TRUE(Vat.FindSalesByNumber(CompanyId, WewLaptop, entry));
    // The net value goes to jf19 and its tax to jf20, the fields used for sales at 23 %.
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf19), Currency::FromInt(5000));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf20), Currency::FromInt(1150));
    EXPECT_EQ(entry.Notes, QString::fromUtf8("Darowizna, nieodpłatne przekazanie ST/2025/001 Laptop (580): wartość rynkowa 5 000,00 zł, "
                                             "VAT 23% 1 150,00 zł."));
    const TFixedAsset stored = Reread(a);
    EXPECT_EQ(stored.DisposalVatEntryId, entry.Id);
    EXPECT_EQ(stored.DisposalKind, dkDonation);
    EXPECT_EQ(stored.DisposalVat, Currency::FromInt(1150));
    // Writing the link to the entry saves the card again after the disposal itself. The window has
    // to take over the resulting version, or its next save would look like a conflict with another
    // user.
    EXPECT_EQ(w->Asset().Version, stored.Version);

    // Recorded: the window is locked and says where to change it.
    auto again = Window(stored);
    EXPECT_TRUE(again->IsPosted());
    EXPECT_EQ(again->SelectedKind(), dkDonation);
    EXPECT_EQ(again->ValueEdit()->AsCurrency(), Currency::FromInt(5000));
    EXPECT_FALSE(again->SaveButton()->isEnabled());
    EXPECT_FALSE(again->KindCombo()->isEnabled());
    EXPECT_TRUE(again->InfoText().contains(QString::fromUtf8("Ujęto w ewidencji VAT (dowód WEW/ST/2025/001) - zmiany w ewidencji VAT.")));
    // Called past the disabled button: the method refuses a posted disposal on its own.
    EXPECT_FALSE(again->SaveDisposal());
    EXPECT_EQ(again->StatusText(),
              QString::fromUtf8("Zbycie jest już ujęte (faktura albo ewidencja VAT) - zmiany w module faktur, ewidencji VAT i na karcie."));

    // The document deleted from the VAT register no longer locks it.
    Vat.Delete(entry.Id);
    // stored still carries the id of the deleted entry. The window opens unlocked because that
    // entry no longer exists, not because the link was cleared.
    auto unlocked = Window(stored);
    EXPECT_FALSE(unlocked->IsPosted());
    EXPECT_TRUE(unlocked->SaveButton()->isEnabled());
    ASSERT_TRUE(unlocked->SaveDisposal()) << unlocked->StatusText().toStdString();
    ASSERT_TRUE(Vat.FindSalesByNumber(CompanyId, WewLaptop, entry));
    // The second save posts a new entry under the same number and puts its id on the card in place
    // of the old one.
    EXPECT_EQ(Reread(a).DisposalVatEntryId, entry.Id);
}

TEST_F(FixedAssetDisposalFormTest, AClosedVatMonthKeepsTheCardSavedAndTheWindowOpen)
{
    AcceptedJpk(2025, 6);
    TFixedAsset a = StoredLaptop();
    // Execute blocks in its own event loop, so the steps are queued beforehand. The timer fires
    // once that loop runs, and finds the dialog as the active modal window.
    QTimer::singleShot(0, [this] {
        auto* w = qobject_cast<TfrmFixedAssetDisposal*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        TypeDonation(*w);
        // The result is false although the card has been written: the accepted June file blocks
        // the VAT entry, and the window stays open so that the save can be repeated.
        EXPECT_FALSE(w->SaveDisposal());
        EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano zbycie na karcie, ale nie ujęto VAT: ")
                                       + TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2025, 6));
        EXPECT_TRUE(w->StatusIsError());
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->IsPosted());
        // The month opened again: "Zapisz" records what failed.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
        // The day is changed between the two saves, so the card checked after Execute shows that
        // the second save updated the disposal as well as posting its VAT.
        w->DateEdit()->SetDate(QDate(2025, 6, 11));
        EXPECT_TRUE(w->SaveDisposal()) << w->StatusText().toStdString();
        // June is closed again for the second part of the test. The entry just posted is not
        // affected.
        AcceptedJpk(2025, 6);
        w->reject();
    });
    QString text;
    // Starts as true so that the false expected below must have been set by Execute.
    bool isError = true;
    TFixedAsset card = a;
    // The dialog was closed with reject, yet Execute returns true: what counts is that something
    // was saved, not which way the window was left.
    ASSERT_TRUE(TfrmFixedAssetDisposal::Execute(&Repo, card, Company(), &Vat, nullptr, text, isError));
    EXPECT_FALSE(isError);
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(" Dowód WEW/ST/2025/001 ujęty w ewidencji sprzedaży VAT za 06.2025."))) << text.toStdString();
    EXPECT_EQ(card.DisposalDate, EncodeDate(2025, 6, 11));
    EXPECT_NE(card.DisposalVatEntryId, 0);

    // Closed and left: the caller hears of the saved card and of the failure.
    const TFixedAsset other = StoredLaptop(QStringLiteral("ST/2025/002"));
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<TfrmFixedAssetDisposal*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        TypeDonation(*w);
        EXPECT_FALSE(w->SaveDisposal());
        // Leaves the window after the failed posting, with the disposal on the card but no VAT
        // entry.
        w->reject();
    });
    card = other;
    ASSERT_TRUE(TfrmFixedAssetDisposal::Execute(&Repo, card, Company(), &Vat, nullptr, text, isError));
    EXPECT_TRUE(isError);
    // The caller gets both halves in one text: first what was saved, then why the VAT was not
    // recorded.
    EXPECT_EQ(text, QString::fromUtf8("Zapisano: darowizna, nieodpłatne przekazanie ST/2025/002 Laptop (580) z 10.06.2025. Nie ujęto VAT: ")
                        + TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2025, 6));
    EXPECT_EQ(card.DisposalKind, dkDonation);
    EXPECT_EQ(card.DisposalVatEntryId, 0);
    EXPECT_EQ(Reread(other).DisposalKind, dkDonation);

    // Closed without a save: nothing for the caller.
    QTimer::singleShot(0, [] {
        if (auto* w = qobject_cast<TfrmFixedAssetDisposal*>(QApplication::activeModalWidget()))
            w->reject();
    });
    TFixedAsset untouched = StoredLaptop(QStringLiteral("ST/2025/003"));
    // Kept for comparison, since Execute receives the card itself and could change it.
    const TFixedAsset before = untouched;
    EXPECT_FALSE(TfrmFixedAssetDisposal::Execute(&Repo, untouched, Company(), &Vat, nullptr, text, isError));
    // text and isError still hold the failure of the previous call, so Execute has to clear them
    // even when nothing was saved.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(isError);
    EXPECT_EQ(untouched.Version, before.Version);
}

// The card cannot take the entry's link (another workstation changed it meanwhile) and the entry could not be
// deleted either: the entry never stays.
TEST_F(FixedAssetDisposalFormTest, ACardThatCannotTakeTheLinkLeavesNoVatEntry)
{
    TFixedAsset a = StoredLaptop();
    // Raises the card's version as soon as the VAT entry is inserted, which falls between saving
    // the disposal and writing the link. The link then meets a version it does not expect, as if
    // another workstation had saved the card.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER t_other_station AFTER INSERT ON rejestr_vat BEGIN "
                                           "UPDATE srodek_trwaly SET wersja = wersja + 1; END"));
    // Makes every delete from the VAT register fail, so removing the entry afterwards cannot work.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER t_no_delete BEFORE DELETE ON rejestr_vat BEGIN "
                                           "SELECT RAISE(ABORT, 'delete refused'); END"));
    auto w = Window(a);
    TypeDonation(*w);
    EXPECT_FALSE(w->SaveDisposal());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano zbycie na karcie, ale nie ujęto VAT: Kartę zmienił w międzyczasie inny użytkownik - "
                                                 "otwórz ją ponownie."));
    // With deleting refused, the table can be empty only because the insert itself was undone.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0);
    const TFixedAsset stored = Reread(a);
    EXPECT_EQ(stored.DisposalKind, dkDonation);
    EXPECT_EQ(stored.DisposalVatEntryId, 0);
    // The trigger's change of version has to be undone together with the insert. If it remained,
    // the window's copy could fall behind the register and a repeated save would be refused.
    EXPECT_EQ(stored.Version, w->Asset().Version);
    // Both are true at once: the disposal is on the card, and the VAT part failed.
    EXPECT_TRUE(w->WasSaved());
    EXPECT_TRUE(w->ResultIsError());
}

TEST_F(FixedAssetDisposalFormTest, ASaleCreatesItsInvoice)
{
    // The invoice window saves a working invoice: its id on the card, no number.
    auto invoicing = std::make_shared<TAssetSaleInvoicing>(std::make_unique<TInvoiceRepository>(&Db.Connection(), CompanyId), nullptr,
                                                           TDocumentDraftOwner{CompanyId, 1, QStringLiteral("jan"),
                                                                               QStringLiteral("STANOWISKO-1"), true});
    invoicing->Repository()->EnsureDefaultSeries();
    // Replaces the invoice window: it commits the prepared draft as a user pressing save would,
    // and passes the new id back through ASavedId.
    invoicing->ExecuteFunc() = [](TInvoiceDraftDefinition*, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo, int& ASavedId) {
        ASavedId = ADrafts->Commit(AInfo.Id);
        return TInvoiceFormOutcome::ifoSaved;
    };
    TAssetSaleData sold;
    // Joins the two modules: the sale data are made from the card as the disposal window saved it,
    // and the invoicing fills in AId and ANumber. sold is kept outside so that the test can
    // inspect what was passed on.
    const TFixedAssetSaleInvoiceFunc viaDrafts = [&](const TFixedAsset& AAsset, int& AId, QString& ANumber) {
        sold = TAssetSaleData::Make(AAsset.Name, AAsset.InventoryNumber, AAsset.DisposalDate, AAsset.DisposalValue, AAsset.DisposalVatRate);
        return invoicing->CreateInvoice(sold, AId, ANumber);
    };
    TFixedAsset a = StoredLaptop();
    auto w = Window(a, true, viaDrafts);
    // Passing an invoice function is enough to have the box ticked; without one it is clear and
    // disabled, as the test of the opening values shows.
    EXPECT_TRUE(w->CreateInvoiceCheck()->isChecked());
    w->DateEdit()->SetDate(QDate(2025, 6, 12));
    w->ValueEdit()->SetValue(3000);
    ASSERT_TRUE(w->SaveDisposal()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zapisano: sprzedaż ST/2025/001 Laptop (580) z 12.06.2025. Zapisano fakturę roboczą - wystaw ją "
                                                 "w module faktur."));
    EXPECT_FALSE(w->ResultIsError());
    EXPECT_EQ(sold.Net, Currency::FromInt(3000));
    EXPECT_EQ(sold.SaleDate, EncodeDate(2025, 6, 12));
    TFixedAsset stored = Reread(a);
    ASSERT_NE(stored.DisposalInvoiceId, 0);
    TInvoice invoice;
    ASSERT_TRUE(invoicing->Repository()->FindById(stored.DisposalInvoiceId, invoice));
    EXPECT_EQ(invoice.Lines[0].Name, QStringLiteral("Laptop (nr inw. ST/2025/001)"));
    // A working invoice has no number yet, so the card has the link but no document number.
    EXPECT_TRUE(stored.DisposalReason.isEmpty());
    auto posted = Window(stored, true, viaDrafts);
    EXPECT_TRUE(posted->IsPosted());
    EXPECT_TRUE(posted->InfoText().contains(QString::fromUtf8("Faktura sprzedaży zapisana - zmiany w module faktur.")));

    // An issued invoice gives its number to the card; one not saved leaves the card without a link.
    struct TCase {
        // Saved is what the invoice function returns, Id and Number what it hands back. The last
        // row reports success with id 0, which must count as not saved, just like the plain
        // failure above it.
        bool Saved;
        int Id;
        const char* Number;
        const char* Text;
        bool Error;
    } cases[] = {
        {true, 77, "FV/3/06/2025", " Wystawiono fakturę FV/3/06/2025.", false},
        {false, 0, "", " Faktura sprzedaży nie została zapisana - wystaw ją w module faktur (pozycja z numerem ST/2025/009).", true},
        {true, 0, "", " Faktura sprzedaży nie została zapisana - wystaw ją w module faktur (pozycja z numerem ST/2025/009).", true},
    };
    for (const TCase& c : cases) {
        const TFixedAsset b = StoredLaptop(QStringLiteral("ST/2025/009"));
        auto s = Window(b, true, [&](const TFixedAsset&, int& AId, QString& ANumber) {
            AId = c.Id;
            ANumber = QString::fromUtf8(c.Number);
            return c.Saved;
        });
        s->ValueEdit()->SetValue(3000);
        // A missing invoice does not make the save fail, unlike a VAT entry that could not be
        // posted: it returns true, and the trouble shows in the text and the error flags.
        ASSERT_TRUE(s->SaveDisposal()) << c.Text;
        EXPECT_TRUE(s->StatusText().endsWith(QString::fromUtf8(c.Text))) << s->StatusText().toStdString();
        EXPECT_EQ(s->ResultIsError(), c.Error);
        EXPECT_EQ(s->StatusIsError(), c.Error);
        const TFixedAsset r = Reread(b);
        EXPECT_EQ(r.DisposalKind, dkSale);
        EXPECT_EQ(r.DisposalInvoiceId, c.Error ? 0 : c.Id);
        EXPECT_EQ(r.DisposalReason, QString::fromUtf8(c.Number));
        // Frees the inventory number ST/2025/009 for the next case.
        Repo.Delete(b.Id);
    }
}

TEST_F(FixedAssetDisposalFormTest, ADonationWithItsInternalDocumentIsSavedByKeys)
{
    TFixedAsset a = StoredLaptop();
    auto w = Window(a);
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FocusControl(w->KindCombo());
    // Two steps down from the opening sale reach the donation, so this depends on the order of the
    // entries in the combo.
    QTest::keyClick(w->KindCombo(), Qt::Key_Down);
    QTest::keyClick(w->KindCombo(), Qt::Key_Down);
    ASSERT_EQ(w->SelectedKind(), dkDonation);
    EXPECT_EQ(w->DocumentEdit()->text(), WewLaptop);
    TabTo(w->DateEdit());
    // The field already holds the proposed 15.06.2025; selecting all of it makes the typed date
    // replace it.
    QTest::keyClick(w->DateEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->DateEdit(), "10.06.2025");
    TabTo(w->ValueEdit());
    QTest::keyClicks(w->ValueEdit(), "5000");
    TabTo(w->ChargeVatCheck());
    EXPECT_TRUE(w->ChargeVatCheck()->isChecked());
    // The focus passes through the field without typing, which must leave the proposed number as
    // it is. The entry is later found under that number.
    TabTo(w->DocumentEdit());
    TabTo(w->PostVatCheck());
    EXPECT_TRUE(w->PostVatCheck()->isChecked());
    EXPECT_EQ(w->VatText(), QString::fromUtf8("VAT 1 150,00 zł, brutto 6 150,00 zł"));
    TabTo(w->SaveButton());
    QTest::keyClick(w->SaveButton(), Qt::Key_Space);
    // Saving with the button closes the window as accepted. After a direct call of SaveDisposal in
    // the tests of Execute it had to be closed by hand.
    EXPECT_EQ(w->result(), QDialog::Accepted) << w->StatusText().toStdString();
    TVatRegisterEntry entry;
    ASSERT_TRUE(Vat.FindSalesByNumber(CompanyId, WewLaptop, entry));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf20), Currency::FromInt(1150));
    const TFixedAsset stored = Reread(a);
    EXPECT_EQ(stored.DisposalDate, EncodeDate(2025, 6, 10));
    EXPECT_EQ(stored.DisposalVatEntryId, entry.Id);
}
