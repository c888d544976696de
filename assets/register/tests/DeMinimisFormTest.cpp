// The de minimis register window, its aid and applicant dialogs and its printouts, on a temporary database
// with the real register, driven the way a user does.

#include "assets/register/uDeMinimisAidForm.h"
#include "assets/register/uDeMinimisForm.h"
#include "assets/register/uDeMinimisPrint.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <poppler-qt6.h>

namespace {

TDateTime DmwDay(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Takes the amount as text with a decimal point, so expected values such as 12345.67 carry no
// binary rounding.
Currency DmwAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// Another de minimis aid confirmed by a certificate, APln at AEuroRate.
TDeMinimisAid DmwOther(int ACompany, TDateTime AGrant, const char* APln, double AEuroRate = 4)
{
    TDeMinimisAid a;
    a.CompanyId = ACompany;
    a.Source = dmsOther;
    a.State = dmtConfirmed;
    a.GrantDate = AGrant;
    a.Grantor = QStringLiteral("Gmina Luboń");
    a.LegalBasis = QStringLiteral("uchwała");
    a.AidForm = QStringLiteral("dotacja");
    a.AssetName = QStringLiteral("Dotacja na szkolenie");
    a.ValuePln = DmwAmount(APln);
    a.EuroRate = AEuroRate;
    a.CertificateNo = QStringLiteral("Z/1");
    a.CertificateDate = AGrant;
    return a;
}

// An aid still in the estimated state. Its value is a fixed figure, not one worked out from the
// other fields: 12345.67 at the rate 4.1234 is 2994.05 euro, the amount the printout tests look
// for.
TDeMinimisAid DmwOneOff(int ACompany, int AAssetId, TDateTime AGrant)
{
    TDeMinimisAid a;
    a.CompanyId = ACompany;
    a.Source = dmsOneOffDepreciation;
    a.State = dmtEstimated;
    a.GrantDate = AGrant;
    a.Grantor = QStringLiteral("Naczelnik Urzędu Skarbowego w Poznaniu");
    a.AssetId = AAssetId;
    a.AssetName = QStringLiteral("Koparka");
    a.InitialValue = DmwAmount("100000");
    a.OneOffAmount = DmwAmount("100000");
    a.OneOffMonth = DmwDay(2025, 3, 1);
    a.StandardRate = Currency::FromInt(20);
    a.TaxRate = Currency::FromInt(32);
    a.DiscountRate = DmwAmount("6.73");
    a.ValuePln = DmwAmount("12345.67");
    a.EuroRate = 4.1234;
    return a;
}

// Registers the migrations of three modules on construction; it must come before the test database
// in TDmwBase.
struct TDmwSteps {
    TDmwSteps()
    {
        RegisterDeMinimisMigrations();
        RegisterFixedAssetMigrations();
        RegisterExchangeRateMigrations();
    }
};

// The common ground of the test fixture and of the window samples below. Members are built from
// top to bottom, so the signed-in user and the migrations are there before the database, and the
// database before the two repositories that point to its connection.
struct TDmwBase {
    TSignedInAdmin SignedIn;
    TDmwSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TDeMinimisRepository Store{&Db.Connection()};
    TFixedAssetRepository Assets{&Db.Connection()};

    TDmwBase() { Store.CreateSchema(); }

    // Reads the company afresh on each call, so a test may alter its copy without touching the
    // next one.
    TCompany Company()
    {
        TCompany c;
        TCompanyRepository(&Db.Connection()).FindById(CompanyId, c);
        return c;
    }

    // Works on its own copy and returns it, because Save fills in the Id that later steps need for
    // selecting or deleting.
    TDeMinimisAid Saved(TDeMinimisAid AAid)
    {
        Store.Save(AAid, QStringLiteral("jan"));
        return AAid;
    }

    // Stores an asset card depreciated by the one-off de minimis method, the kind of card the
    // register offers for adding aid.
    TFixedAsset Card(const char* ANumber, const char* AName)
    {
        TFixedAsset a = NewFixedAsset(CompanyId, fakTangible, DmwDay(2025, 3, 15));
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QString::fromUtf8(AName);
        a.KstSymbol = QStringLiteral("491");
        a.InitialValue = DmwAmount("20000");
        a.Rate = Currency::FromInt(20);
        a.Method = dmOneOffDeMinimis;
        Assets.Save(a);
        return a;
    }

    // Opens the register with the aid, applicant and print callbacks replaced by ones that fail
    // the test, so an unexpected dialog shows up as a failure instead of waiting for a user. A
    // test then puts in its own function for what it expects. Without AWithAssets the window gets
    // no asset repository.
    std::unique_ptr<TfrmDeMinimis> Register(bool ACanEdit = true, bool AWithAssets = true)
    {
        auto w = std::make_unique<TfrmDeMinimis>(nullptr, &Store, AWithAssets ? &Assets : nullptr, Company(), QStringLiteral("jan"), ACanEdit);
        // A fixed today, set before the aids are loaded, keeps the three-year window of the
        // expected sums from moving with the calendar.
        w->Clock() = [] { return DmwDay(2026, 3, 10); };
        w->Editor() = [](TDeMinimisAid&) -> bool { ADD_FAILURE() << "no aid dialog expected"; return false; };
        w->ApplicantEditor() = [](TDeMinimisApplicant&) -> bool { ADD_FAILURE() << "no applicant dialog expected"; return false; };
        w->PrintProc() = [](const TPrintDocument&) { ADD_FAILURE() << "nothing to print expected"; };
        w->LoadAids(0);
        return w;
    }

    // Hands the dialog the aids stored at the moment of the call, so earlier aids that should
    // count towards the limit must be saved first. Without AEuroRate the dialog has no source of
    // euro rates.
    std::unique_ptr<TfrmDeMinimisAid> AidDialog(const TDeMinimisAid& AAid, TEuroRateFunc AEuroRate = nullptr)
    {
        return std::make_unique<TfrmDeMinimisAid>(nullptr, &Store, AAid, Store.GetAids(CompanyId), QStringLiteral("jan"),
                                                  std::move(AEuroRate), TFixedAssets());
    }
};

class DeMinimisFormTest : public ::testing::Test, protected TDmwBase {};

// Gives the value of the first pair with that caption. A missing caption yields the marker
// "<brak>", so a test can tell an absent pair from one with an empty value.
QString DmwPair(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<brak>");
}

} // namespace

// The base is passed along with the window because the window works with pointers into it; the
// repositories and the database have to live as long as the window does.
ARDENO_APP_WINDOW(DeMinimisForm, [] {
    auto base = std::make_shared<TDmwBase>();
    base->Saved(DmwOther(base->CompanyId, DmwDay(2025, 5, 5), "40000"));
    auto w = std::make_unique<TfrmDeMinimis>(nullptr, &base->Store, &base->Assets, base->Company(), QStringLiteral("jan"), true);
    return AppWindowSample(std::unique_ptr<QWidget>(w.release()), base);
});
ARDENO_APP_WINDOW(DeMinimisAidForm, [] {
    auto base = std::make_shared<TDmwBase>();
    return AppWindowSample(std::unique_ptr<QWidget>(base->AidDialog(DmwOneOff(base->CompanyId, 0, DmwDay(2025, 4, 20))).release()), base);
});
ARDENO_APP_WINDOW(DeMinimisApplicantForm, [] {
    auto base = std::make_shared<TDmwBase>();
    const TCompany company = base->Company();
    return AppWindowSample(
        std::unique_ptr<QWidget>(new TfrmDeMinimisApplicant(nullptr, &base->Store, TDeMinimisApplicant::Defaults(company), company)), base);
});

// Checks the limit line against sums worked out by hand at 4 zł for a euro, and what the line says
// once the aid stops counting towards the limit.
TEST_F(DeMinimisFormTest, TheLimitLineCountsTheOtherAidsOfTheThreeYears)
{
    Saved(DmwOther(CompanyId, DmwDay(2024, 6, 1), "800000"));           // 200 000 euro
    Saved(DmwOther(CompanyId, DmwDay(2022, 1, 10), "400000"));          // outside the three years
    // Within the three years and worth 100 000 euro, but cancelled, so it must not show in the
    // sum.
    TDeMinimisAid cancelled = DmwOther(CompanyId, DmwDay(2025, 1, 10), "400000");
    cancelled.State = dmtCancelled;
    Saved(cancelled);

    // 400 000 zł is 100 000 euro, and with the earlier 200 000 this makes exactly 300 000.
    // Reaching the limit is still allowed, so the text keeps its normal colour.
    TDeMinimisAid aid = DmwOther(CompanyId, DmwDay(2025, 4, 1), "400000");
    auto dialog = AidDialog(aid);
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Nowa pomoc"));
    EXPECT_EQ(dialog->EuroInfo()->text(), QStringLiteral("Wartość pomocy: 100 000,00 euro."));
    EXPECT_EQ(dialog->LimitInfo()->text(), QStringLiteral("Pomoc w okresie 3 lat do 01.04.2025 (z tą pozycją): 300 000,00 euro z 300 000,00 euro limitu."));
    EXPECT_EQ(dialog->LimitInfo()->palette().color(QPalette::WindowText), NormalTextColor());

    // Four grosze more are 0.01 euro at this rate, the smallest step over the limit, and enough
    // for the warning and the red text.
    dialog->ValuePlnEdit()->SetValue(400000.04);
    EXPECT_EQ(dialog->LimitInfo()->text(),
              QStringLiteral("Pomoc w okresie 3 lat do 01.04.2025 (z tą pozycją): 300 000,01 euro z 300 000,00 euro limitu. "
                             "PRZEKROCZONY LIMIT - pomoc w tej wysokości nie przysługuje."));
    EXPECT_EQ(dialog->LimitInfo()->palette().color(QPalette::WindowText), QColor(192, 0, 0));

    // Cancelled, the aid leaves its own value out; not de minimis, it gets the note of part D instead.
    dialog->StateCombo()->setCurrentIndex(static_cast<int>(dmtCancelled));
    // The combo is set by the enum's value, so its entries must keep the order of the states. What
    // remains is the earlier aid's 200 000 euro.
    EXPECT_TRUE(dialog->LimitInfo()->text().contains(QStringLiteral("200 000,00 euro z 300 000,00")));
    // Entry 1 is the kind that is not de minimis, as the Source checked below confirms.
    dialog->KindCombo()->setCurrentIndex(1);
    EXPECT_EQ(dialog->LimitInfo()->text(),
              QStringLiteral("Pomoc inna niż de minimis - nie liczy się do limitu 300 000 euro; w formularzu informacji - część D "
                             "(pomoc na te same koszty: ten sam środek trwały)."));
    EXPECT_EQ(dialog->LimitInfo()->palette().color(QPalette::WindowText), NormalTextColor());
    EXPECT_EQ(dialog->Aid().Source, dmsNonDeMinimis);

    // The euro rate is asked of the program's rates for the grant day.
    dialog->EuroRateEdit()->SetValue(QVariant());
    EXPECT_EQ(dialog->EuroInfo()->text(), QStringLiteral("Wartość w euro - podaj kurs euro z dnia udzielenia pomocy."));
    // The dialog was made without a rate function, so there is nothing the button could ask.
    EXPECT_FALSE(dialog->EuroRateButton()->isEnabled());
    // This source knows one day and answers 0 for others; the dialog takes 0 as no rate found,
    // which the second fetch on 2 April shows.
    auto withRates = AidDialog(aid, [](TDateTime ADay) { return ADay == EncodeDate(2025, 4, 1) ? 4.2693 : 0; });
    EXPECT_TRUE(withRates->EuroRateButton()->isEnabled());
    ASSERT_TRUE(withRates->FetchEuroRate());
    EXPECT_DOUBLE_EQ(withRates->Aid().EuroRate, 4.2693);
    withRates->GrantDateEdit()->SetDate(QDate(2025, 4, 2));
    EXPECT_FALSE(withRates->FetchEuroRate());
    EXPECT_EQ(withRates->StatusText(), QStringLiteral("Brak kursu euro NBP z dnia 02.04.2025 w programie - wpisz kurs ręcznie (tabela A NBP)."));
}

// Follows the reference rate through its sources: the provider standing in for the authority is
// asked first, and the program's own table serves when that fails.
TEST_F(DeMinimisFormTest, TheReferenceRateComesFromTheAuthorityOrTheProgramsTable)
{
    // A grant date of 0 means that no day has been given yet.
    TDeMinimisAid aid = DmwOneOff(CompanyId, 0, 0);
    aid.DiscountRate = Currency();
    auto dialog = AidDialog(aid);
    int asked = 0;
    // Counts its calls and fails with a message, which the dialog should quote beside the fallback
    // source.
    dialog->RatesProvider() = [&](TDeMinimisBaseRates&, QString& AError) {
        ++asked;
        AError = QStringLiteral("Brak połączenia z serwerem.");
        return false;
    };
    EXPECT_FALSE(dialog->FetchDiscountRate());
    // Without a day the fetch ends before the provider is asked at all.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Podaj dzień udzielenia pomocy - stopa obowiązuje w tym dniu."));

    dialog->GrantDateEdit()->SetDate(QDate(2025, 3, 15));
    // Falling back on the program's table counts as success and not as an error. The rate is the
    // base rate plus one percentage point, so 6.73 comes from a base of 5.73.
    ASSERT_TRUE(dialog->FetchDiscountRate());
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Stopa referencyjna z dnia 15.03.2025: 6,73% (stopa bazowa + 1 pkt proc.; źródło: tabela "
                                                   "programu (Brak połączenia z serwerem.))."));
    EXPECT_FALSE(dialog->StatusIsError());
    EXPECT_EQ(dialog->Aid().DiscountRate, DmwAmount("6.73"));
    // The value is worked out again from the rate.
    const TDeMinimisAid shown = dialog->Aid();
    // The expected value comes from the same rule the program uses, fed with the dialog's amounts,
    // so this checks that the new rate reached the calculation and not the formula itself.
    EXPECT_EQ(shown.ValuePln, TDeMinimisRules::OneOffAidValue(shown.InitialValue, shown.OneOffAmount, shown.OneOffMonth, 20, 32, 6.73));

    dialog->RatesProvider() = [](TDeMinimisBaseRates& ARates, QString&) {
        // A single base rate of 5.5 from 1 January 2025 gives 6.50 in March, and this time the
        // source named is the authority.
        ARates = {TDeMinimisBaseRate::Make(EncodeDate(2025, 1, 1), 0, 5.5)};
        return true;
    };
    ASSERT_TRUE(dialog->FetchDiscountRate());
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Stopa referencyjna z dnia 15.03.2025: 6,50% (stopa bazowa + 1 pkt proc.; źródło: UOKiK)."));
    // This day lies before the provider's single rate, so the fetch fails and asks for a rate
    // typed by hand.
    dialog->GrantDateEdit()->SetDate(QDate(1990, 1, 1));
    EXPECT_FALSE(dialog->FetchDiscountRate());
    EXPECT_EQ(dialog->StatusText(), QStringLiteral("Brak stopy bazowej z dnia 01.01.1990 - wpisz stopę referencyjną ręcznie (komunikat UOKiK)."));
}

// Goes through the fields that appear, hide or become available with the kind of aid and its
// state, first for an ordinary aid and then for a contribution holiday.
TEST_F(DeMinimisFormTest, TheDialogShowsWhatTheKindAndStateUse)
{
    // The office notice waits for a cancelled aid with a certificate.
    TDeMinimisAid aid = DmwOther(CompanyId, DmwDay(2025, 4, 1), "4000");
    aid.CertificateNo.clear();
    aid.State = dmtEstimated;
    auto dialog = AidDialog(aid);
    EXPECT_FALSE(dialog->KindCombo()->isHidden());
    EXPECT_FALSE(dialog->AssetCombo()->isHidden());
    EXPECT_TRUE(dialog->DateModeCombo()->isHidden());
    // The steps below change one condition at a time: cancelling alone does not enable the box,
    // adding a certificate number does, and leaving the cancelled state disables it again although
    // the number stays.
    EXPECT_FALSE(dialog->OfficeNotifiedCheck()->isEnabled());
    dialog->StateCombo()->setCurrentIndex(static_cast<int>(dmtCancelled));
    EXPECT_FALSE(dialog->OfficeNotifiedCheck()->isEnabled());
    dialog->CertificateNoEdit()->setText(QStringLiteral("Z/7"));
    EXPECT_TRUE(dialog->OfficeNotifiedCheck()->isEnabled());
    dialog->StateCombo()->setCurrentIndex(static_cast<int>(dmtConfirmed));
    EXPECT_FALSE(dialog->OfficeNotifiedCheck()->isEnabled());

    // A contribution holiday: its grant day follows the chosen day, and the euro rate follows the grant day.
    TDeMinimisAid holiday;
    holiday.CompanyId = CompanyId;
    holiday.Source = dmsContributionHoliday;
    holiday.HolidayMonth = DmwDay(2025, 3, 1);
    holiday.PaymentDate = DmwDay(2025, 4, 14);
    holiday.GrantDate = DmwDay(2025, 3, 1);
    holiday.Grantor = QStringLiteral("ZUS");
    holiday.AssetName = QStringLiteral("Zwolnienie ze składek");
    holiday.ValuePln = DmwAmount("1600");
    QList<TDateTime> asked;
    // Notes the days for which a rate is requested, so the test can count the lookups as well as
    // check their result.
    auto holidayDialog = AidDialog(holiday, [&](TDateTime ADay) {
        asked << ADay;
        return 4.25;
    });
    EXPECT_TRUE(holidayDialog->KindCombo()->isHidden());
    EXPECT_TRUE(holidayDialog->AssetCombo()->isHidden());
    EXPECT_FALSE(holidayDialog->DateModeCombo()->isHidden());
    EXPECT_EQ(holidayDialog->PaymentInfo()->text(),
              QStringLiteral("Wartość pomocy - składki społeczne za 03.2025 finansowane z budżetu państwa (deklaracja ZUS). Składki za "
                             "ten miesiąc zapłacono 14.04.2025."));
    // The payment mode takes the grant day from PaymentDate, 14 April; the first-day mode below
    // goes back to the first of HolidayMonth, 1 March.
    holidayDialog->DateModeCombo()->setCurrentIndex(static_cast<int>(gdmPayment));
    EXPECT_EQ(holidayDialog->GrantDateEdit()->Date(), QDate(2025, 4, 14));
    holidayDialog->DateModeCombo()->setCurrentIndex(static_cast<int>(gdmFirstDay));
    EXPECT_EQ(holidayDialog->GrantDateEdit()->Date(), QDate(2025, 3, 1));
    // One lookup for each change of mode and none on opening the dialog, where the grant day was
    // already set.
    EXPECT_EQ(asked, (QList<TDateTime>{DmwDay(2025, 4, 14), DmwDay(2025, 3, 1)}));
    EXPECT_DOUBLE_EQ(holidayDialog->Aid().EuroRate, 4.25);
    EXPECT_EQ(holidayDialog->Aid().DateMode, gdmFirstDay);
}

// Fills the dialog with key presses only, so focus order, number parsing and the default button
// are covered along with saving.
TEST_F(DeMinimisFormTest, AnAidTypedWithTheKeyboardIsSavedWithEnter)
{
    TDeMinimisAid aid;
    aid.CompanyId = CompanyId;
    aid.Source = dmsOther;
    aid.State = dmtEstimated;
    aid.Grantor = QStringLiteral("Gmina Luboń");
    aid.AssetName = QStringLiteral("Dotacja");
    TfrmDeMinimisAid dialog(nullptr, &Store, aid, {}, QStringLiteral("jan"), nullptr, {});
    dialog.show();
    // Key events and focus need an active window; the short wait lets the event loop finish
    // showing it.
    QApplication::setActiveWindow(&dialog);
    QTest::qWait(20);
    // Enter in a field triggers the default button, on which the rest of this test depends.
    EXPECT_TRUE(dialog.SaveButton()->isDefault());
    dialog.GrantDateEdit()->setFocus();
    QTest::keyClicks(dialog.GrantDateEdit(), QStringLiteral("14.05.2025"));
    QTest::keyClick(dialog.GrantDateEdit(), Qt::Key_Tab);
    // The value fields are on the third page, and a field on a hidden page cannot take the focus.
    dialog.findChild<QTabWidget*>()->setCurrentIndex(2);
    dialog.ValuePlnEdit()->setFocus();
    QTest::keyClicks(dialog.ValuePlnEdit(), QStringLiteral("8540,5"));
    QTest::keyClick(dialog.ValuePlnEdit(), Qt::Key_Tab);
    dialog.EuroRateEdit()->setFocus();
    // Without the rate the register refuses and the dialog stays with its message.
    QTest::keyClick(dialog.EuroRateEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj średni kurs euro NBP z dnia udzielenia pomocy."));
    EXPECT_TRUE(dialog.StatusIsError());
    // The focus has stayed in the rate field after the refusal, so typing simply goes on there.
    QTest::keyClicks(dialog.EuroRateEdit(), QStringLiteral("4,2705"));
    QTest::keyClick(dialog.EuroRateEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    const TDeMinimisAids stored = Store.GetAids(CompanyId);
    // A single record shows that the refused first Enter stored nothing.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Id, dialog.SavedAid().Id);
    EXPECT_EQ(stored[0].GrantDate, DmwDay(2025, 5, 14));
    // The typed "8540,5" uses a decimal comma and must arrive as 8540.50.
    EXPECT_EQ(stored[0].ValuePln, DmwAmount("8540.50"));
    EXPECT_DOUBLE_EQ(stored[0].EuroRate, 4.2705);
    EXPECT_EQ(stored[0].CreatedBy, QStringLiteral("jan"));
}

// Checks that the commune identifier is validated before anything is stored, and that data about
// linked companies disappears with the last link.
TEST_F(DeMinimisFormTest, TheApplicantKeepsNoStaleLinksAndATerytOfSevenDigits)
{
    const TCompany company = Company();
    TDeMinimisApplicant applicant = TDeMinimisApplicant::Defaults(company);
    // Links is a bit mask counted from zero: 0b10 sets bit 1, which belongs to GetLinkCheck(1).
    applicant.Links = 0b10;
    applicant.LinkedTaxIds = QStringLiteral("5260250274");
    applicant.LinkedAidEur = Currency::FromInt(1500);
    TfrmDeMinimisApplicant dialog(nullptr, &Store, applicant, company);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Dane do formularza informacji"));
    EXPECT_TRUE(dialog.GetLinkCheck(1)->isChecked());
    // Asking for a link that does not exist gives a null pointer, so a caller must check the
    // result.
    EXPECT_EQ(dialog.GetLinkCheck(5), nullptr);

    // Six digits, one short of the required seven.
    dialog.CommuneEdit()->setText(QStringLiteral("106101"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Identyfikator gminy (TERYT) ma 7 cyfr, np. 1061011 - wyszukiwarka TERYT na stronie GUS."));
    TDeMinimisApplicant stored;
    // The refused save must not leave even a partly filled applicant in the register.
    EXPECT_FALSE(Store.FindApplicant(CompanyId, stored));

    dialog.CommuneEdit()->setText(QStringLiteral("3064011"));
    // This was the one link set. Without it the stored tax numbers and the 1500 euro of the linked
    // companies would describe nobody, so saving clears them both in the database and in the
    // returned record.
    dialog.GetLinkCheck(1)->setChecked(false);
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    ASSERT_TRUE(Store.FindApplicant(CompanyId, stored));
    EXPECT_EQ(stored.CommuneId, QStringLiteral("3064011"));
    EXPECT_EQ(stored.Links, 0);
    EXPECT_TRUE(stored.LinkedTaxIds.isEmpty());
    EXPECT_EQ(stored.LinkedAidEur, Currency());
    EXPECT_EQ(dialog.SavedApplicant().LinkedAidEur, Currency());
}

// Checks which asset cards are offered as candidates, and how the offer moves from card to card
// when one is skipped or saved.
TEST_F(DeMinimisFormTest, CardsWithOneOffDeMinimisAreOfferedOneAfterAnother)
{
    const TFixedAsset first = Card("ST/1", "Koparka");
    const TFixedAsset second = Card("ST/2", "Ładowarka");
    Card("ST/3", "Walec");
    const TFixedAsset returned = Card("ST/4", "Dźwig");
    // Marks the card as returned directly in the table, which takes it off the list of candidates.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE srodek_trwaly SET sposob_zbycia = %1 WHERE id = %2")
                                .arg(DisposalKindCode(dkReturn))
                                .arg(returned.Id));
    const TFixedAsset cancelledAid = Card("ST/5", "Spycharka");
    // Even a cancelled aid ties its card to the register, so ST/5 is not offered again.
    TDeMinimisAid cancelled = DmwOneOff(CompanyId, cancelledAid.Id, DmwDay(2025, 4, 20));
    cancelled.State = dmtCancelled;
    Saved(cancelled);

    auto w = Register();
    // Of five cards ST/1, ST/2 and ST/3 remain: ST/4 was returned and ST/5 already has its aid.
    ASSERT_EQ(w->Candidates().size(), 3);
    EXPECT_EQ(w->FromAssetsButton()->text(), QStringLiteral("Z jednorazowej amortyzacji (3)"));
    // The proposal takes the rate of the register's latest one-off aid when it has one.
    EXPECT_EQ(w->AidFromAsset(first).CompanyId, CompanyId);

    QStringList questions;
    // Answering no ends the round, so the editor is opened once. The two cards named as left, ST/2
    // and ST/3, include the one being proposed.
    w->NextAssetConfirm() = [&](const QString& AQuestion) {
        questions << AQuestion;
        return false;
    };
    int offered = 0;
    w->Editor() = [&](TDeMinimisAid& AAid) {
        ++offered;
        EXPECT_EQ(AAid.AssetId, first.Id);
        return false;
    };
    EXPECT_EQ(w->AddFromAssets(), 0);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(questions, QStringList{QString::fromUtf8("Pominięto kartę %1. Dodać pomoc z następnej karty: %2 (zostało kart: 2)?")
                                         .arg(first.Caption(), second.Caption())});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Bez zmian w rejestrze. Pominięto kart: 1."));

    // Skipping the first and saving the rest: each proposal's limit line sees the aid saved before it.
    w->NextAssetConfirm() = [](const QString&) { return true; };
    QList<int> seen;
    // Stands in for the dialog: it declines the first card and stores the others itself, since the
    // register expects the editor to have saved when it returns true.
    w->Editor() = [&](TDeMinimisAid& AAid) {
        seen << static_cast<int>(Store.GetAids(CompanyId).size());
        if (AAid.AssetId == first.Id)
            return false;
        // The test supplies a euro rate here, as a user would in the dialog.
        AAid.EuroRate = 4.3;
        Store.Save(AAid, QStringLiteral("jan"));
        return true;
    };
    EXPECT_EQ(w->AddFromAssets(), 2);
    // Stored aids at each opening: the cancelled one, still just that after the skipped card, then
    // two once ST/2 is saved.
    EXPECT_EQ(seen, (QList<int>{1, 1, 2}));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano do rejestru pomoc z jednorazowej amortyzacji: 2. Pominięto kart: 1."));
    EXPECT_EQ(w->Aids().size(), 3);
    // The skipped ST/1 stays a candidate for another time.
    EXPECT_EQ(w->FromAssetsButton()->text(), QStringLiteral("Z jednorazowej amortyzacji (1)"));
}

// Takes the register through editing, adding and deleting, with a contribution holiday as the
// entry that may be edited but not deleted.
TEST_F(DeMinimisFormTest, AidsAreAddedEditedAndDeletedButHolidaysStay)
{
    const TDeMinimisAid other = Saved(DmwOther(CompanyId, DmwDay(2025, 5, 5), "40000"));
    TDeMinimisAid holiday;
    holiday.CompanyId = CompanyId;
    holiday.Source = dmsContributionHoliday;
    holiday.HolidayOwnerId = 5;
    holiday.HolidayMonth = DmwDay(2025, 3, 1);
    holiday.GrantDate = DmwDay(2025, 3, 1);
    holiday.Grantor = QStringLiteral("ZUS");
    holiday.AssetName = QStringLiteral("Zwolnienie ze składek");
    holiday.ValuePln = DmwAmount("1600");
    holiday = Saved(holiday);

    auto w = Register();
    EXPECT_EQ(w->TitleText(), QStringLiteral("Rejestr pomocy de minimis"));
    // 40 000 zł at a rate of 4 is 10 000 euro. The holiday has no euro rate and adds nothing to
    // this sum.
    EXPECT_TRUE(w->SummaryText().startsWith(
        QStringLiteral("Pomoc de minimis w okresie 3 lat (do dziś): 10 000,00 euro z 300 000,00 euro - pozostało 290 000,00 euro.")))
        << w->SummaryText().toStdString();
    ASSERT_TRUE(w->SelectAid(holiday.Id));
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    // Called directly as well, because the method must refuse by itself and not rely on the
    // disabled button.
    EXPECT_FALSE(w->DeleteAid());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Wakacje składkowe wpisuje program z deklaracji ZUS - usuń zaznaczenie wakacji składkowych w "
                                              "deklaracji za ten miesiąc albo oznacz pomoc stanem „anulowana”."));
    int edited = 0;
    // Returns true without storing anything; the register trusts that answer for its message.
    w->Editor() = [&](TDeMinimisAid& AAid) {
        ++edited;
        EXPECT_EQ(AAid.Id, holiday.Id);
        return true;
    };
    EXPECT_TRUE(w->EditAid());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano pomoc de minimis."));

    TDeMinimisAid proposed;
    // Keeps the record as the register proposed it before replacing it, so the defaults can be
    // checked afterwards.
    w->Editor() = [&](TDeMinimisAid& AAid) {
        proposed = AAid;
        AAid = DmwOther(CompanyId, DmwDay(2026, 1, 5), "2000");
        Store.Save(AAid, QStringLiteral("jan"));
        return true;
    };
    ASSERT_TRUE(w->AddOther());
    EXPECT_EQ(proposed.Source, dmsOther);
    EXPECT_EQ(proposed.State, dmtConfirmed);
    // The proposed grant day is the fixed today of the register's clock.
    EXPECT_EQ(proposed.GrantDate, DmwDay(2026, 3, 10));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano pomoc de minimis do rejestru."));
    // After adding, the selection stands on the new aid and not on the row chosen before.
    EXPECT_EQ(w->Aids()[w->SelectedIndex()].GrantDate, DmwDay(2026, 1, 5));

    ASSERT_TRUE(w->SelectAid(other.Id));
    QString asked;
    // Keeps the question and agrees, so the wording can be checked after the deletion.
    w->Confirm() = [&](const QString& AQuestion) {
        asked = AQuestion;
        return true;
    };
    ASSERT_TRUE(w->DeleteAid());
    EXPECT_EQ(asked, QStringLiteral("Usunąć z rejestru pomoc „Dotacja na szkolenie” z dnia 05.05.2025? Zwrot środka trwałego lub korektę lepiej "
                                    "oznaczyć stanem „anulowana” - zostaje ślad w rejestrze."));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto pomoc z rejestru."));
    // The holiday and the newly added aid remain.
    EXPECT_EQ(Store.GetAids(CompanyId).size(), 2);
}

// Opens the register without the right to edit: changes must be refused both on the buttons and in
// the methods, while the printouts keep working.
TEST_F(DeMinimisFormTest, WithoutTheRightNothingChangesButEverythingPrints)
{
    const TDeMinimisAid other = Saved(DmwOther(CompanyId, DmwDay(2025, 5, 5), "40000"));
    TDeMinimisAid foreign = DmwOther(CompanyId, DmwDay(2025, 6, 5), "1000");
    foreign.Source = dmsNonDeMinimis;
    foreign = Saved(foreign);
    Card("ST/1", "Koparka");

    auto w = Register(false);
    EXPECT_FALSE(w->FromAssetsButton()->isEnabled());
    EXPECT_FALSE(w->AddOtherButton()->isEnabled());
    // A candidate card exists, so the result of 0 comes from the missing right and not from an
    // empty list.
    EXPECT_EQ(w->AddFromAssets(), 0);
    EXPECT_FALSE(w->AddOther());
    ASSERT_TRUE(w->SelectAid(other.Id));
    EXPECT_TRUE(w->EditButton()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_FALSE(w->EditAid());
    EXPECT_FALSE(w->DeleteAid());

    // The form prints from the default applicant, without the dialog.
    QList<TPrintDocument> printed;
    // Collects the documents instead of showing them, so their content can be examined.
    w->PrintProc() = [&](const TPrintDocument& ADocument) { printed << ADocument; };
    ASSERT_TRUE(w->PrintInformationForm());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Title, QStringLiteral("Formularz informacji przedstawianych przy ubieganiu się o pomoc de minimis"));
    EXPECT_EQ(DmwPair(printed[0].Sections[4], QStringLiteral("Imię i nazwisko")),
              DottedIfEmpty(TDeMinimisApplicant::Defaults(Company()).PersonName));

    ASSERT_TRUE(w->SelectAid(foreign.Id));
    // An aid that is not de minimis has neither the request nor the information form.
    EXPECT_FALSE(w->RequestButton()->isEnabled());
    EXPECT_FALSE(w->InformationFormButton()->isEnabled());
    // The aids are removed behind the window's back, so it has to load the list again before it
    // sees that nothing is left to select.
    Store.Delete(other.Id);
    Store.Delete(foreign.Id);
    w->LoadAids(0);
    EXPECT_FALSE(w->PrintRequest());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zaznacz pomoc na liście."));
    w->PrintRegister();
    // The register itself prints even when empty; the refused request above added no document.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[1].Sections[0].Rows.isEmpty());
}

// Execute blocks until its window closes, so the checks have to run from inside its modal loop.
TEST_F(DeMinimisFormTest, TheRegisterOpensWithItsOwnDialogsAndPreview)
{
    bool checked = false;
    // A zero timer fires once the modal loop is running. It finds the window as the active modal
    // widget, notes the result while the window still exists, and closes it so that Execute can
    // return.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TfrmDeMinimis*>(QApplication::activeModalWidget());
        checked = w && w->Editor() && w->ApplicantEditor() && w->Confirm() && w->NextAssetConfirm() && w->PrintProc()
            && w->TaxOffice() == QStringLiteral("Urzędu Skarbowego w Lesznie") && w->EuroRate() && w->EuroRate()(0) == 4.5
            && w->FromAssetsButton()->isVisible();
        if (w)
            w->reject();
    });
    TfrmDeMinimis::Execute(&Store, &Assets, Company(), QStringLiteral("jan"), true, [](TDateTime) { return 4.5; },
                           QStringLiteral("Urzędu Skarbowego w Lesznie"));
    EXPECT_TRUE(checked);
}

// Builds the request twice from one aid, first estimated without earlier aids and then confirmed
// with some, and then the information sheet that other kinds of aid get.
TEST_F(DeMinimisFormTest, TheRequestNamesThePriorAidsOfItsThreeYears)
{
    TCompany company = Company();
    company.Name = QStringLiteral("Firma Testowa Sp. z o.o.");
    company.ShortName = QStringLiteral("Firma Testowa");
    company.AddressLine1.clear();
    company.AddressLine2 = QStringLiteral("60-001 Poznań");
    company.Nip.clear();
    TDeMinimisAid oneOff = DmwOneOff(CompanyId, 7, DmwDay(2025, 4, 20));
    // The aid is also in the list handed over below; its Id lets the document leave it out of the
    // earlier aids.
    oneOff.Id = 10;

    TPrintDocument doc = DeMinimisRequestDocument(company, oneOff, {oneOff}, QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Wniosek o wydanie zaświadczenia o pomocy de minimis"));
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections[0];
    EXPECT_FALSE(s.HasTable());
    // An empty tax number drops the whole line instead of printing a caption without a value.
    EXPECT_EQ(DmwPair(s, QStringLiteral("NIP")), QStringLiteral("<brak>"));
    EXPECT_EQ(DmwPair(s, QStringLiteral("Adres")), QStringLiteral("60-001 Poznań"));
    EXPECT_EQ(DmwPair(s, QStringLiteral("Wnioskodawca")), QStringLiteral("Firma Testowa Sp. z o.o. (Firma Testowa)"));
    // Without a tax office the line gets dots to be filled in by hand.
    EXPECT_EQ(DmwPair(s, QStringLiteral("Adresat")), QStringLiteral("Naczelnik Urzędu Skarbowego w ..............................................."));
    // While the aid is only estimated, the day and the value carry a note that the applicant
    // assumed or worked them out. Both notes are gone in the confirmed version below.
    EXPECT_EQ(DmwPair(s, QStringLiteral("Dzień udzielenia pomocy")), QStringLiteral("2025.04.20 (przyjęty: termin zapłaty zaliczki za miesiąc odpisu)"));
    EXPECT_EQ(DmwPair(s, QStringLiteral("Wartość pomocy brutto")),
              QStringLiteral("12 345,67 zł = 2 994,05 euro (kurs 4,1234 zł/euro) - wartość wyliczona przez wnioskodawcę"));
    EXPECT_EQ(DmwPair(s, QStringLiteral("Miesiąc dokonania odpisu")), QStringLiteral("2025.03"));
    EXPECT_TRUE(DmwPair(s, QStringLiteral("Sposób wyliczenia")).endsWith(QStringLiteral("stawka podatku 32%, stopa referencyjna 6,73%.")));
    // The three years count back from the grant day inclusive: for 20 April 2025 they begin on 21
    // April 2022.
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Oświadczam, że w okresie 3 lat przed dniem udzielenia pomocy (od 2022.04.21 do 2025.04.20) "
                                                  "nie otrzymałem/am pomocy de minimis.\r\n\r\nZałączniki:\r\n1. ")))
        << s.Notes.toStdString();
    EXPECT_TRUE(s.Notes.endsWith(QStringLiteral("\r\n\r\n..................................................\r\npodpis wnioskodawcy")));

    // Confirmed, with prior aids: a cancelled one and one that is not de minimis are not listed.
    oneOff.State = dmtConfirmed;
    oneOff.CertificateNo = QStringLiteral("ZS/5");
    oneOff.CertificateDate = DmwDay(2025, 6, 1);
    company.Nip = QStringLiteral("5260250274");
    // 40 000 zł at a rate of 4 is 10 000 euro, granted within the three years. The cancelled and
    // the foreign aid are copies of it, so nothing but state and source can keep them off the
    // list.
    TDeMinimisAid prior = DmwOther(CompanyId, DmwDay(2024, 2, 1), "40000");
    prior.Id = 3;
    TDeMinimisAid cancelled = prior;
    cancelled.Id = 4;
    cancelled.State = dmtCancelled;
    TDeMinimisAid foreign = prior;
    foreign.Id = 5;
    foreign.Source = dmsNonDeMinimis;
    doc = DeMinimisRequestDocument(company, oneOff, {oneOff, prior, cancelled, foreign}, QStringLiteral("Urzędu Skarbowego w Lesznie"));
    const TPrintSection& t = doc.Sections[0];
    EXPECT_EQ(DmwPair(t, QStringLiteral("NIP")), QStringLiteral("526-025-02-74"));
    EXPECT_EQ(DmwPair(t, QStringLiteral("Adresat")), QStringLiteral("Naczelnik Urzędu Skarbowego w Lesznie"));
    EXPECT_EQ(DmwPair(t, QStringLiteral("Dzień udzielenia pomocy")), QStringLiteral("2025.04.20"));
    EXPECT_EQ(DmwPair(t, QStringLiteral("Wartość pomocy brutto")), QStringLiteral("12 345,67 zł = 2 994,05 euro (kurs 4,1234 zł/euro)"));
    EXPECT_EQ(DmwPair(t, QStringLiteral("Zaświadczenie")), QStringLiteral("ZS/5 z dnia 2025.06.01"));
    // Of the four aids passed in, one row is left; the requested aid itself is not among its
    // predecessors either.
    ASSERT_EQ(t.Rows.size(), 1);
    EXPECT_EQ(t.Rows.At(0).Cells, (QStringList{"1", "Gmina Luboń", "uchwała dotacja", "2024.02.01", "40 000,00", "10 000,00", "Z/1"}));
    EXPECT_EQ(t.Totals.At(0).Cells, (QStringList{"", "Razem", "", "", "40 000,00", "10 000,00", ""}));
    EXPECT_TRUE(t.Notes.contains(QStringLiteral("otrzymałem/am pomoc de minimis wymienioną w tabeli powyżej - łącznie 10 000,00 euro "
                                                "(limit 300 000 euro).")));

    // Any other kind is an information sheet on that aid.
    doc = DeMinimisRequestDocument(company, prior, {prior}, QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Informacja o pomocy de minimis"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Dotacja na szkolenie"));
    EXPECT_EQ(DmwPair(doc.Sections[0], QStringLiteral("Forma pomocy")), QStringLiteral("dotacja"));
    EXPECT_FALSE(doc.Sections[0].Notes.contains(QStringLiteral("Załączniki")));
}

// Checks the rows and totals of the printed register, and then that the text survives the way into
// a real PDF file.
TEST_F(DeMinimisFormTest, TheRegisterListsEveryAidAndCountsOnlyThoseOfTheLimit)
{
    TDeMinimisAid a = DmwOther(CompanyId, DmwDay(2025, 5, 5), "40000");
    a.Id = 1;
    TDeMinimisAid b = DmwOther(CompanyId, DmwDay(2025, 2, 1), "80000");
    b.Id = 2;
    b.State = dmtCancelled;
    TDeMinimisAid c = DmwOneOff(CompanyId, 7, DmwDay(2024, 4, 20));
    c.Id = 3;
    // The cancelled aid is listed but left out of the total: 10 000.00 and 2 994.05 make 12
    // 994.05, which leaves 287 005.95 of the 300 000 euro.
    const TPrintDocument doc = DeMinimisRegisterDocument(Company(), {a, b, c}, DmwDay(2026, 3, 10));
    EXPECT_TRUE(doc.Landscape);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Firma testowa (NIP 526-025-02-74) - stan na 2026.03.10"));
    const TPrintSection& s = doc.Sections[0];
    ASSERT_EQ(s.Rows.size(), 3);
    EXPECT_EQ(s.Rows.At(0).Cells, (QStringList{"1", "2025.05.05", "Inna pomoc de minimis", "Dotacja na szkolenie", "Gmina Luboń", "40 000,00",
                                               "4,0000", "10 000,00", "potwierdzona zaświadczeniem, nr Z/1"}));
    // The last column joins the state with the certificate number; an aid without a number, as in
    // the row after this one, shows the state alone.
    EXPECT_EQ(s.Rows.Cell(1, 8), QStringLiteral("anulowana, nr Z/1"));
    EXPECT_EQ(s.Rows.Cell(2, 8), QStringLiteral("wyliczona w programie"));
    EXPECT_EQ(s.Totals.At(0).Cells,
              (QStringList{"", "", "", "Pomoc w okresie 3 lat do 2026.03.10", "", "", "", "12 994,05", ""}));
    EXPECT_TRUE(s.Notes.contains(QStringLiteral("Wykorzystano 12 994,05 euro, pozostało 287 005,95 euro.")));
    EXPECT_TRUE(doc.Validate().isEmpty());

    TTempDir dir;
    TPrintReport report;
    report.Prepare(doc);
    const QString path = dir.FilePath(QStringLiteral("rejestr.pdf"));
    report.ExportToPdf(path);
    // Reading the file back with Poppler proves that the text reached the pages, which the
    // document model alone cannot show.
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    ASSERT_TRUE(pdf);
    QString text;
    for (int i = 0; i < pdf->numPages(); ++i)
        text += std::unique_ptr<Poppler::Page>(pdf->page(i))->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Rejestr pomocy de minimis"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12 994,05"))) << text.toStdString();
}

// Checks the answers of the five-part form twice: for an aid tied to an asset with other aid for
// the same costs, and for one without an asset.
TEST_F(DeMinimisFormTest, TheInformationFormAnswersFromTheApplicantAndTheAid)
{
    TCompany company = Company();
    TDeMinimisApplicant applicant = TDeMinimisApplicant::Defaults(company);
    applicant.Separation = QStringLiteral("osobne konta");
    applicant.Pkd = QStringLiteral("43.12Z");
    TDeMinimisAid oneOff = DmwOneOff(CompanyId, 7, DmwDay(2025, 4, 20));
    oneOff.Id = 1;
    TDeMinimisAid sameAsset = DmwOther(CompanyId, DmwDay(2025, 1, 10), "8000");
    sameAsset.Id = 2;
    // The same asset number as in the one-off aid, together with a source that is not de minimis,
    // puts this aid into the table of part D as help for the same costs.
    sameAsset.AssetId = 7;
    sameAsset.Source = dmsNonDeMinimis;

    TPrintDocument doc = DeMinimisInformationFormDocument(company, applicant, oneOff, {oneOff, sameAsset}, DmwDay(2026, 3, 10));
    ASSERT_EQ(doc.Sections.size(), 5);
    const TPrintSection& a = doc.Sections[0];
    EXPECT_EQ(DmwPair(a, QStringLiteral("1. NIP podmiotu")), QStringLiteral("526-025-02-74"));
    EXPECT_EQ(DmwPair(a, QStringLiteral("7. Klasa PKD działalności, w związku z którą podmiot ubiega się o pomoc")),
              QStringLiteral("43.12Z - według PKD 2025"));
    // The applicant has no links, so the questions about linked companies are left out altogether.
    EXPECT_EQ(DmwPair(a, QStringLiteral("9. NIP wszystkich powiązanych przedsiębiorców")), QStringLiteral("<brak>"));
    EXPECT_TRUE(doc.Sections[1].Pairs.isEmpty());
    // The text on separate accounts is filled in, yet the answer is that the question does not
    // apply; the second document below prints that text.
    EXPECT_EQ(DmwPair(doc.Sections[2], QStringLiteral("3. Rozdzielność rachunkowa (w jaki sposób)")),
              QStringLiteral("[ ] tak   [ ] nie   [X] nie dotyczy"));
    const TPrintSection& d = doc.Sections[3];
    EXPECT_EQ(DmwPair(d, QStringLiteral("1. Pomoc przeznaczona na pokrycie dających się zidentyfikować kosztów")),
              QStringLiteral("[X] tak   [ ] nie"));
    EXPECT_EQ(DmwPair(d, QStringLiteral("2. Pomoc inna niż de minimis na te same koszty")), QStringLiteral("[X] tak   [ ] nie"));
    ASSERT_EQ(d.Rows.size(), 1);
    EXPECT_EQ(d.Rows.At(0).Cells, (QStringList{"1", "2025.01.10", "Gmina Luboń", "uchwała", "Dotacja na szkolenie", "dotacja", "8 000,00"}));
    EXPECT_TRUE(d.Notes.startsWith(QStringLiteral("Koszty: Koparka - wartość początkowa 100 000,00 zł (jednorazowy odpis amortyzacyjny "
                                                  "100 000,00 zł). Tabela (pkt 3)")));
    EXPECT_TRUE(d.Notes.endsWith(QStringLiteral("daty) ręcznie.")));
    EXPECT_TRUE(doc.Sections[4].Notes.endsWith(QStringLiteral("\r\npodpis")));

    // An aid of no asset: the costs are not identified; the applicant's links are printed.
    TDeMinimisAid other = DmwOther(CompanyId, DmwDay(2025, 1, 10), "8000");
    // Bit 0 marks the first kind of link, which brings the questions about linked companies into
    // the form.
    applicant.Links = 0b1;
    applicant.LinkedTaxIds = QStringLiteral("7770001111");
    applicant.Agriculture = true;
    doc = DeMinimisInformationFormDocument(company, applicant, other, {other}, DmwDay(2026, 3, 10));
    // With a link present the sum is printed even when it is zero, as 0,00.
    EXPECT_EQ(DmwPair(doc.Sections[0], QStringLiteral("9. Łączna pomoc de minimis powiązanych przedsiębiorców w okresie 3 lat (euro)")),
              QStringLiteral("0,00"));
    EXPECT_EQ(doc.Sections[1].Pairs.size(), 11);
    EXPECT_EQ(DmwPair(doc.Sections[2], QStringLiteral("3. Rozdzielność rachunkowa (w jaki sposób)")), QStringLiteral("[X] tak: osobne konta"));
    // All three boxes stay empty, so that the applicant can tick one by hand.
    EXPECT_EQ(DmwPair(doc.Sections[3], QStringLiteral("2. Pomoc inna niż de minimis na te same koszty")),
              QStringLiteral("[ ] tak   [ ] nie   [ ] nie dotyczy"));
    EXPECT_TRUE(doc.Sections[3].Notes.isEmpty());
}
