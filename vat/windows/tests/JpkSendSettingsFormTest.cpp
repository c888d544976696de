// The JPK send settings dialog offscreen on a temporary store: the defaults, the rows of each method, typed
// revenues, a certificate missing on this computer, the test environment saved back as production, and the
// read-only dialog.

#include "VatWindowsSupport.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"
#include "vat/windows/uJpkSendSettingsForm.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each fixture test gets its own TSendSettingsContext, a temporary database with the settings
// table created in it. Open builds the dialog over that repository, pins the panel's date and
// certificate list, and then loads the panel. The tests drive the panel's controls directly, call
// Save, and compare the status line with what Scalar reads back from rejestr_vat_jpk_wysylka. The
// company data factory is a shared hook, set and cleared within the one test that needs a tax
// return amount.
class TSendRevenueData : public TNoVatCompanyData {
public:
    bool TaxReturnRevenue(qint32, qint32 AYear, Currency& AAmount) override
    {
        // Only 2024 has a revenue, so the 50 000,00 zł in the info text can appear only if the
        // panel, dated May 2026, asks for the year two back.
        if (AYear != 2024)
            return false;
        AAmount = Currency::FromInt(50000);
        return true;
    }
};

TKsefCertificateInfo SendTestCertificate(const char* AName, const char* AThumbprint)
{
    TKsefCertificateInfo c;
    c.DisplayName = QString::fromUtf8(AName);
    c.IssuerDisplayName = QStringLiteral("Centrum Testowe");
    // The expiry lies after the pinned date of May 2026, so the certificate is still valid on the
    // panel's date.
    c.NotAfter = EncodeDate(2030, 1, 1);
    c.Thumbprint = QString::fromLatin1(AThumbprint);
    return c;
}

struct TSendSettingsContext {
    // Members initialise in the order of declaration: the migrations are registered before Db is
    // constructed, Admin comes before the company is added, and Repo takes the address of a
    // connection that already exists. Reordering these lines changes that sequence.
    bool Registered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TJpkSendSettingsRepository Repo{&Db.Connection()};
    // The table exists before a test body runs, so Store can insert into it and a count finds zero
    // rows instead of failing on a missing table.
    TSendSettingsContext() { Repo.CreateSchema(); }
};

TUser SendTestUser()
{
    TUser u;
    u.Login = QStringLiteral("admin");
    u.IsAdmin = true;
    return u;
}

class JpkSendSettingsFormTest : public ::testing::Test {
protected:
    TSendSettingsContext Ctx;
    // Id is replaced with the row id returned by AddCompany. Store binds the same id, so a row
    // inserted by a test is the one the dialog loads.
    TCompany CompanyRecord() const
    {
        TCompany c = VatTestCompany();
        c.Id = Ctx.Company;
        return c;
    }
    // The dialog without reading the store of this computer, as in May 2026.
    std::unique_ptr<TfrmJpkSendSettings> Open(bool ACanEdit = true, const TKsefCertificateInfos& ACertificates = {})
    {
        auto form = std::make_unique<TfrmJpkSendSettings>(nullptr, &Ctx.Repo, CompanyRecord(), SendTestUser(), ACanEdit);
        // Today and the certificates can be set only once the panel exists, so Load follows them,
        // with the constructor's own arguments, and what it shows can depend on both.
        form->Panel()->Today = EncodeDate(2026, 5, 4);
        form->Panel()->SetCertificates(ACertificates);
        form->Panel()->Load(&Ctx.Repo, CompanyRecord(), SendTestUser(), ACanEdit);
        // In Qt isVisible is true only when the widget's whole parent chain is shown, so the
        // checks of visible rows need the dialog shown first.
        form->show();
        return form;
    }
    // The SQL must contain a parameter named :f, which is bound to the context's company; the
    // other values stand as literals in the text.
    void Store(const char* ASql)
    {
        TDbQuery q(Ctx.Db.Connection(), QString::fromUtf8(ASql));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Ctx.Company);
        q.ExecSQL();
    }
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Ctx.Db.Connection(), ASql);
        q.Open();
        // Only the first column of the first row is read. No row gives an invalid QVariant, for
        // which isNull is true just as for a NULL column.
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
};

} // namespace

// The context goes into the sample together with the window: the form was given a pointer to
// ctx->Repo, and the shared pointer keeps the repository and its database alive while the sample
// holds it.
ARDENO_APP_WINDOW(JpkSendSettingsForm, [] {
    auto ctx = std::make_shared<TSendSettingsContext>();
    TCompany c = VatTestCompany();
    c.Id = ctx->Company;
    auto form = std::make_unique<TfrmJpkSendSettings>(nullptr, &ctx->Repo, c, SendTestUser(), true);
    return AppWindowSample(std::unique_ptr<QWidget>(std::move(form)), ctx);
});

TEST_F(JpkSendSettingsFormTest, WithoutAStoredRowTheAuthorisationDataAreOffered)
{
    // The factory has to be in place before Open, because the info text with the amount is built
    // while the panel loads.
    SetVatCompanyDataFactory([](TDbConnection*) { return std::make_shared<TSendRevenueData>(); });
    auto form = Open();
    TJpkSendSettingsPanel* p = form->Panel();
    EXPECT_EQ(p->MethodCombo()->currentText(), QStringLiteral("Dane autoryzujące (kwota przychodu)"));
    EXPECT_TRUE(p->RevenueEdit()->text().isEmpty());
    // Qt marks a caption's shortcut letter with an ampersand, which is removed so that the
    // comparison does not depend on where it stands.
    EXPECT_EQ(p->RevenueItem()->CaptionLabel()->text().remove(QLatin1Char('&')), QStringLiteral("Przychód z zeznania za 2024 r.:"));
    EXPECT_TRUE(p->InfoLabel()->text().contains(QStringLiteral("Dane wysyłki nie są jeszcze zapisane")));
    EXPECT_TRUE(p->InfoLabel()->text().contains(QStringLiteral(" - pole puste: kwota z danych początkowych firmy (50 000,00 zł).")))
        << p->InfoLabel()->text().toStdString();
    EXPECT_TRUE(p->RevenueEdit()->isVisible());
    EXPECT_FALSE(p->CertificateCombo()->isVisible());
    EXPECT_FALSE(p->EnvironmentCombo()->isVisible()) << "one environment offered: no gateway row";

    // Index 1 shows the certificate row in place of the revenue, and index 2 hides both. The test
    // relies on this order of the methods in the list.
    p->MethodCombo()->setCurrentIndex(1);
    EXPECT_FALSE(p->RevenueEdit()->isVisible());
    EXPECT_TRUE(p->CertificateCombo()->isVisible());
    p->MethodCombo()->setCurrentIndex(2);
    EXPECT_FALSE(p->RevenueEdit()->isVisible());
    EXPECT_FALSE(p->CertificateCombo()->isVisible());
    // A failed EXPECT lets the test run on to this line; without it the factory would stay set for
    // the tests that follow.
    ClearVatCompanyDataFactory();
}

TEST_F(JpkSendSettingsFormTest, TypedRevenues)
{
    const QString refused = QStringLiteral("Podaj kwotę przychodu z zeznania (liczba nieujemna) albo zostaw pole puste.");
    // A comma or a dot separates the grosze, and plain or non-breaking spaces group the thousands:
    // "12 345,67" gives 1234567. The zero in the refused rows is not read, as the loop moves on
    // before it.
    struct TCase {
        QString Text;
        bool Accepted;
        qint64 Grosze; // stored revenue; -1 for none
    } cases[] = {
        {QStringLiteral("12 345,67"), true, 1234567},
        {QStringLiteral("12345.67"), true, 1234567},
        {QStringLiteral("1\u00A0000"), true, 100000},
        {QString(), true, -1},
        {QStringLiteral("-5"), false, 0},
        {QStringLiteral("abc"), false, 0},
    };
    for (const TCase& c : cases) {
        // A case starts from what the one before it stored, because all share one database. The
        // empty text thus has to clear the 1000,00 zł saved by the third case.
        auto form = Open();
        form->Panel()->RevenueEdit()->setText(c.Text);
        // Focus is taken off the editor and the window is made active, so that hasFocus below
        // shows that the refused Save moved the focus there.
        form->Panel()->RevenueEdit()->clearFocus();
        QApplication::setActiveWindow(form.get());
        EXPECT_EQ(form->Panel()->Save(), c.Accepted) << c.Text.toStdString();
        if (!c.Accepted) {
            EXPECT_EQ(form->StatusText(), refused) << c.Text.toStdString();
            EXPECT_TRUE(form->StatusIsError());
            EXPECT_TRUE(form->Panel()->RevenueEdit()->hasFocus()) << c.Text.toStdString();
            continue;
        }
        const QVariant year = Scalar(QStringLiteral("SELECT rok_przychodu FROM rejestr_vat_jpk_wysylka"));
        if (c.Grosze < 0) {
            EXPECT_TRUE(year.isNull()) << "empty field stores no revenue";
        } else {
            EXPECT_EQ(year.toInt(), 2024) << c.Text.toStdString();
            // Multiplying by 100 and rounding turns the amount into whole grosze; 12345.67 has no
            // exact double form, so a plain cast could lose one.
            EXPECT_EQ(qRound64(Ctx.Repo.Get(Ctx.Company).Revenue.ToDouble() * 100), c.Grosze) << c.Text.toStdString();
        }
        EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano dane wysyłki JPK_VAT: Dane autoryzujące (kwota przychodu)."));
    }
}

TEST_F(JpkSendSettingsFormTest, StoredTestEnvironmentAndMissingCertificateAreSavedBackSafely)
{
    // The row is inserted by SQL because it holds values that Save replaces: the environment
    // 'TEST' and a revenue of 2023.
    Store("INSERT INTO rejestr_vat_jpk_wysylka (id_firma, sposob_uwierzytelnienia, certyfikat, rok_przychodu, przychod, srodowisko, "
          "zmienil, data_zmiany) VALUES (:f, 2, 'AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12', 2023, 800, 'TEST', 'anna', "
          "'2026-01-02 10:00:00.000')");
    auto form = Open(true, {SendTestCertificate("Jan Kowalski", "CD34CD34CD34CD34CD34CD34CD34CD34CD34CD34")});
    TJpkSendSettingsPanel* p = form->Panel();
    EXPECT_EQ(p->MethodCombo()->currentText(), QStringLiteral("Podpis kwalifikowany"));
    // One row is the certificate present here, at index 0. The other stands for the stored
    // thumbprint that was not found, and it is the one selected.
    EXPECT_EQ(p->CertificateCombo()->count(), 2);
    EXPECT_EQ(p->CertificateCombo()->currentText(), QStringLiteral("Zapisany certyfikat (niedostępny na tym komputerze)"));
    EXPECT_TRUE(p->RevenueEdit()->text().isEmpty()) << "a revenue of 2023 is not offered in 2026";
    EXPECT_TRUE(p->InfoLabel()->text().contains(QStringLiteral(" (anna).")));

    ASSERT_TRUE(p->Save());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano dane wysyłki JPK_VAT: Podpis kwalifikowany."));
    // Saving without touching the list keeps the stored thumbprint, so a save on a computer
    // without the certificate does not lose it.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT certyfikat FROM rejestr_vat_jpk_wysylka")).toString(),
              QStringLiteral("AB12AB12AB12AB12AB12AB12AB12AB12AB12AB12"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT srodowisko FROM rejestr_vat_jpk_wysylka")).toString(), QStringLiteral("PROD"));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT rok_przychodu FROM rejestr_vat_jpk_wysylka")).isNull()) << "the old revenue is cleared";

    p->CertificateCombo()->setCurrentIndex(0);
    ASSERT_TRUE(p->Save());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT certyfikat FROM rejestr_vat_jpk_wysylka")).toString(),
              QStringLiteral("CD34CD34CD34CD34CD34CD34CD34CD34CD34CD34"));
}

TEST_F(JpkSendSettingsFormTest, WithoutTheEditRightNothingChanges)
{
    auto form = Open(false);
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_FALSE(form->StatusIsError());
    // The element type is written out because the pointers have different widget classes, from
    // which a common type could not be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{form->Panel()->MethodCombo(), form->Panel()->RevenueEdit(),
                                                      form->Panel()->CertificateCombo(), form->Panel()->SaveButton()})
        EXPECT_FALSE(w->isEnabled());
    // Save is called past the disabled button and refuses by itself: the status turns from a plain
    // notice into an error, and the count below shows that no row was written.
    EXPECT_FALSE(form->Panel()->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM rejestr_vat_jpk_wysylka")).toInt(), 0);
    // A null repository is refused by an exception from the constructor, even with the edit right.
    EXPECT_THROW(TfrmJpkSendSettings(nullptr, nullptr, CompanyRecord(), SendTestUser(), true), EArgumentException);
}
