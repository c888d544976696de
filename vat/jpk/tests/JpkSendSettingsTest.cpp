/*
 * Exercises the per-company settings for sending JPK_VAT: defaults, validation on save, sealing of
 * the revenue, the right to edit, and the reading and printing of amounts. The fixture signs in an
 * administrator, adds one company and creates the settings table, after which the tests call Repo
 * and look at the raw row through Scalar. Save also changes the settings object it is given, so
 * later steps depend on what earlier saves left in it. The company data factory is state shared
 * between tests, which is why it is cleared after each one.
 */
#include "vat/jpk/uJpkSendSettings.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "db/uFileEncryption.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbTypes.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"
#include "vat/register/uVatSettingsRepository.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Company data that knows one tax return, or fails like a broken store.
class TRevenueCompanyData : public TNoVatCompanyData {
public:
    // The single year for which a tax return is known. Asking for a different one is answered with
    // false.
    qint32 Year = 0;
    Currency Revenue;
    bool Fail = false;
    bool TaxReturnRevenue(qint32, qint32 AYear, Currency& AAmount) override
    {
        // Fail is looked at before the year, so the exception is thrown even for a year that is
        // known. The last step of the revenue test asks for 2023 again and relies on this.
        if (Fail)
            throw EDatabaseError(QStringLiteral("Baza danych jest uszkodzona."));
        // AAmount is left as it came in when the year does not match, so clearing it is up to the
        // caller.
        if (AYear != Year)
            return false;
        AAmount = Revenue;
        return true;
    }
};

class JpkSendSettingsTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so this runs the registration before Db is
    // constructed on the next line. The bool only gives the call a place in that order.
    bool FRegistered = RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    // Company and Repo both use Db in their initialisers and must stay below it.
    int Company = Db.AddCompany();
    TJpkSendSettingsRepository Repo{&Db.Connection()};

    // The tests query rejestr_vat_jpk_wysylka with plain SQL, some before the first Save, so the
    // table has to exist from the start.
    void SetUp() override { Repo.CreateSchema(); }
    // The factory outlives a test object, so without this the lambda set by one test would answer
    // in the next. Google Test runs TearDown after a failed assertion too.
    void TearDown() override { ClearVatCompanyDataFactory(); }

    // Gives the first column of the first row. No row at all gives an empty QVariant, which is
    // null just like a stored NULL, so a test that expects null needs something else, such as
    // Stored or a row count, to show that the row is there.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
};

} // namespace

TEST_F(JpkSendSettingsTest, WithoutARowTheDefaultsAnswer)
{
    // The first pass reads an existing but empty table, the second a database without the table.
    // Both must give the same defaults with Stored false.
    for (int pass = 0; pass < 2; ++pass) {
        const TJpkSendSettings s = Repo.Get(Company);
        EXPECT_EQ(s.CompanyId, Company);
        EXPECT_EQ(s.AuthMethod, TJpkVatAuthMethod::jamAuthData);
        EXPECT_EQ(s.Environment, TJpkEnvironment::jgeProduction);
        EXPECT_EQ(s.RevenueYear, 0);
        EXPECT_EQ(s.Revenue, Currency());
        EXPECT_FALSE(s.Stored);
        if (pass == 0) {
            Db.Connection().ExecSQL(QStringLiteral("DROP TABLE rejestr_vat_jpk_wysylka"));
            // The table was dropped with plain SQL, so the table cache is told to forget this
            // connection before SchemaExists is asked.
            TDbTableCache::Forget(Db.Connection());
            EXPECT_FALSE(Repo.SchemaExists());
        }
    }
}

TEST_F(JpkSendSettingsTest, SaveChecksThenStoresOneRowPerCompany)
{
    TJpkSendSettings s = TJpkSendSettings::Defaults(Company);
    // Defaults come with jamAuthData, so the missing method has to be set by hand to reach this
    // refusal.
    s.AuthMethod = TJpkVatAuthMethod::jamNone;
    EXPECT_EQ(MessageOf<EJpkSendSettingsError>([&] { Repo.Save(s, QStringLiteral("jan")); }),
              QStringLiteral("Wybierz sposób uwierzytelnienia wysyłki JPK_VAT."));
    s.AuthMethod = TJpkVatAuthMethod::jamAuthData;
    s.RevenueYear = 2024;
    // The sign is checked because a year is set. The same kind of negative amount passes further
    // down, where the year is 0.
    s.Revenue = Currency::FromInt(-1);
    EXPECT_EQ(MessageOf<EJpkSendSettingsError>([&] { Repo.Save(s, QStringLiteral("jan")); }),
              QStringLiteral("Przychód z zeznania nie może być ujemny."));
    // Neither of the two refused saves may leave a row behind.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM rejestr_vat_jpk_wysylka")).toInt(), 0);

    // A revenue without a year is not stored, even a negative one.
    for (const Currency revenue : {Currency::FromInt(500), Currency::FromInt(-3)}) {
        // Both fields are set again on each pass because Save clears a revenue that has no year in
        // the caller's object as well: after the call s.Revenue is zero, not 500 or -3.
        s.RevenueYear = 0;
        s.Revenue = revenue;
        Repo.Save(s, QStringLiteral("jan"));
        EXPECT_TRUE(Scalar(QStringLiteral("SELECT rok_przychodu FROM rejestr_vat_jpk_wysylka")).isNull());
        EXPECT_TRUE(Scalar(QStringLiteral("SELECT przychod FROM rejestr_vat_jpk_wysylka")).isNull());
        EXPECT_EQ(s.RevenueYear, 0);
        EXPECT_EQ(s.Revenue, Currency());
        EXPECT_TRUE(s.Stored);
    }

    s.AuthMethod = TJpkVatAuthMethod::jamQualifiedSignature;
    s.CertificateThumbprint = QStringLiteral("AB12");
    s.Environment = TJpkEnvironment::jgeTest;
    s.RevenueYear = 2024;
    s.Revenue = Currency::FromString(QStringLiteral("12345.67"));
    // This is the third successful save for the same company. The count of 1 below shows that it
    // replaced the row instead of adding one.
    Repo.Save(s, QStringLiteral("ewa"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM rejestr_vat_jpk_wysylka")).toInt(), 1);
    const TJpkSendSettings back = Repo.Get(Company);
    EXPECT_EQ(back.AuthMethod, TJpkVatAuthMethod::jamQualifiedSignature);
    EXPECT_EQ(back.CertificateThumbprint, QStringLiteral("AB12"));
    EXPECT_EQ(back.Environment, TJpkEnvironment::jgeTest);
    EXPECT_EQ(back.RevenueYear, 2024);
    EXPECT_EQ(back.Revenue, Currency::FromString(QStringLiteral("12345.67")));
    EXPECT_EQ(back.ModifiedBy, QStringLiteral("ewa"));
    // The test never assigns a modification time, so a value above zero must come from saving.
    EXPECT_GT(back.ModifiedAt, 0);
    EXPECT_TRUE(back.Stored);
    EXPECT_TRUE(back.HasRevenueFor(2024));
    EXPECT_FALSE(back.HasRevenueFor(2023));

    // The revenue is kept sealed, never in the clear.
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT przychod FROM rejestr_vat_jpk_wysylka")).isNull());
    // The column holds Base64 text, so it is decoded before the bytes are examined. Searching the
    // Base64 itself for digits would prove nothing about the content.
    const QString sealed = Scalar(QStringLiteral("SELECT przychod_zapieczetowany FROM rejestr_vat_jpk_wysylka")).toString();
    EXPECT_TRUE(TFileEncryption::IsEncrypted(QByteArray::fromBase64(sealed.toLatin1()))) << sealed.toStdString();
    EXPECT_FALSE(QString::fromLatin1(QByteArray::fromBase64(sealed.toLatin1())).contains(QStringLiteral("12345")));

    // Half a pair reads as no revenue.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk_wysylka SET przychod = NULL, przychod_zapieczetowany = NULL"));
    EXPECT_EQ(Repo.Get(Company).RevenueYear, 0);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk_wysylka SET przychod = 10, rok_przychodu = NULL"));
    EXPECT_EQ(Repo.Get(Company).Revenue, Currency());
}

// A row an earlier version wrote in the clear is read and sealed at once; a seal this installation cannot open is
// said so, never read as no revenue.
TEST_F(JpkSendSettingsTest, ClearRevenueOfAnEarlierVersionIsSealedWhenRead)
{
    // Written with plain SQL because Save leaves przychod empty, and this test needs an amount in
    // that column.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat_jpk_wysylka (id_firma, sposob_uwierzytelnienia, rok_przychodu, przychod, "
                                           "srodowisko, zmienil, data_zmiany) VALUES (%1, 1, 2023, 800.5, 'PROD', 'anna', "
                                           "'2026-01-02 10:00:00.000')")
                                .arg(Company));
    const TJpkSendSettings old = Repo.Get(Company);
    EXPECT_EQ(old.RevenueYear, 2023);
    EXPECT_EQ(old.Revenue, Currency::FromString(QStringLiteral("800.50")));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT przychod FROM rejestr_vat_jpk_wysylka")).isNull()) << "sealed on reading";
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT przychod_zapieczetowany FROM rejestr_vat_jpk_wysylka")).toString().isEmpty());
    // By now the clear column is null, so this second read gets its 800.50 from the sealed one.
    EXPECT_EQ(Repo.Get(Company).Revenue, Currency::FromString(QStringLiteral("800.50")));
    // Sealing during a read is not an edit: the name of the last user to change the row stays.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT zmienil FROM rejestr_vat_jpk_wysylka")).toString(), QStringLiteral("anna"));

    // Encrypted with a key made up for the test, so the value has the form of a seal but does not
    // open with the key the repository uses.
    const QString foreign = QString::fromLatin1(TFileEncryption::Encrypt("800.50", QByteArray(32, 'k')).toBase64());
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk_wysylka SET przychod_zapieczetowany = '%1'").arg(foreign));
    EXPECT_TRUE(MessageOf<EJpkSendSettingsError>([&] { Repo.Get(Company); })
                    .startsWith(QStringLiteral("Nie można odczytać zapisanego przychodu z zeznania - wpisz go ponownie")));
}

TEST_F(JpkSendSettingsTest, SaveNeedsTheEditRightOnTaxSettings)
{
    // Neither viewing the tax settings nor editing JPK_VAT is enough; the edit right must be on
    // the tax settings function itself.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {VatSettingsFunctionCode + QStringLiteral(":podglad"), QStringLiteral("JPK_VAT:edycja")});
    TJpkSendSettings s = TJpkSendSettings::Defaults(Company);
    EXPECT_EQ(MessageOf<ESessionRights>([&] { Repo.Save(s, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM rejestr_vat_jpk_wysylka")).toInt(), 0);
    // The same user and the same settings object now succeed, so the refusal above came from the
    // rights alone.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {VatSettingsFunctionCode + QStringLiteral(":edycja")});
    Repo.Save(s, QStringLiteral("ola"));
    EXPECT_TRUE(s.Stored);
}

TEST_F(JpkSendSettingsTest, AmountsTypedByTheUser)
{
    // Amount is compared only where Ok is true; in the refused rows it is a filler.
    struct TCase {
        QString Text;
        bool Ok;
        const char* Amount;
    };
    // Blanks, including the no-break space, may group digits, and either a comma or a dot may mark
    // the decimals, but not both in one text. Empty text counts as zero. A leading plus is
    // accepted, while a minus, letters, an exponent or a lone comma are refused.
    const QList<TCase> cases = {
        {QString(), true, "0"},
        {QStringLiteral("12 345,67"), true, "12345.67"},
        {QStringLiteral("12") + QChar(0x00A0) + QStringLiteral("345,67"), true, "12345.67"},
        {QStringLiteral("1234.5"), true, "1234.5"},
        {QStringLiteral("1.234,56"), false, "0"},
        {QStringLiteral("-5"), false, "0"},
        {QStringLiteral("12a"), false, "0"},
        {QStringLiteral("1e3"), false, "0"},
        {QStringLiteral("+5"), true, "5"},
        {QStringLiteral("5-"), false, "0"},
        {QStringLiteral(","), false, "0"},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that a successful parse really writes its result: the empty text
        // must turn 99 into 0.
        Currency v = Currency::FromInt(99);
        EXPECT_EQ(TJpkSendSettings::TryParseAmount(c.Text, v), c.Ok) << c.Text.toStdString();
        if (c.Ok) {
            EXPECT_EQ(v, Currency::FromString(QString::fromLatin1(c.Amount))) << c.Text.toStdString();
        }
    }
    EXPECT_EQ(TJpkSendSettings::FormatAmount(Currency::FromString(QStringLiteral("1234567.5"))), QStringLiteral("1 234 567,50"));
    EXPECT_EQ(TJpkSendSettings::FormatAmount(Currency()), QStringLiteral("0,00"));
    // A date in January 2026 leads to the revenue of 2024, two years back, not to that of the year
    // just ended.
    EXPECT_EQ(TJpkSendSettings::RevenueYearFor(EncodeDate(2026, 1, 10)), 2024);
}

TEST_F(JpkSendSettingsTest, RevenueComesFromTheSettingsThenTheCompanyData)
{
    auto data = std::make_shared<TRevenueCompanyData>();
    data->Year = 2023;
    data->Revenue = Currency::FromInt(80000);
    // The lambda keeps a shared pointer, so the repository works with the same object as the test,
    // and setting Fail later takes effect without a new factory.
    SetVatCompanyDataFactory([data](TDbConnection*) { return data; });
    TJpkSendSettings s = TJpkSendSettings::Defaults(Company);
    s.RevenueYear = 2024;
    s.Revenue = Currency::FromInt(90000);

    Currency amount;
    QString source;
    // The settings own the year 2024, so their 90,000 is used. The company data is the fallback
    // and answers for 2023 with 80,000.
    EXPECT_TRUE(Repo.RevenueFor(s, 2024, amount, source));
    EXPECT_EQ(amount, Currency::FromInt(90000));
    EXPECT_EQ(source, QStringLiteral("ustawienia wysyłki"));
    EXPECT_TRUE(Repo.RevenueFor(s, 2023, amount, source));
    EXPECT_EQ(amount, Currency::FromInt(80000));
    EXPECT_EQ(source, QStringLiteral("dane początkowe"));
    // Neither source knows 2022. Both variables still hold the 2023 answer at this point, so
    // RevenueFor must reset them when it returns false.
    EXPECT_FALSE(Repo.RevenueFor(s, 2022, amount, source));
    EXPECT_EQ(amount, Currency());
    EXPECT_TRUE(source.isEmpty());
    // A failing store must come out as "no revenue" for a year it answered a moment ago, not as an
    // exception.
    data->Fail = true;
    EXPECT_FALSE(Repo.RevenueFor(s, 2023, amount, source));
}
