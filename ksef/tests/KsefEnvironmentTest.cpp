/*
 * Pins down what the environments stand for, which of them the program offers, how their codes are
 * read and how the invoice verification link is built. The offer depends on a shared run-time
 * flag: one test expects it to be on, and another turns it off through a TKsefEnvironmentSwitch
 * object. The addresses are compared as literals, so a change in the table must be repeated here.
 */
#include "ksef/testing/KsefEnvironmentSwitch.h"
#include "ksef/uKsefEnvironment.h"

#include <gtest/gtest.h>

TEST(KsefEnvironment, CodesNamesAddressesAndFlags)
{
    const TKsefEnvironmentInfo test = KsefEnvironmentInfo(TKsefEnvironment::keTest);
    EXPECT_EQ(test.Code, QStringLiteral("TEST"));
    EXPECT_EQ(test.ApiBaseUrl, QStringLiteral("https://api-test.ksef.mf.gov.pl/v2"));
    EXPECT_EQ(test.QrBaseUrl, QStringLiteral("https://qr-test.ksef.mf.gov.pl"));
    EXPECT_TRUE(test.AllowsSelfSignedCertificates);
    EXPECT_TRUE(test.SharedTestData);
    EXPECT_FALSE(test.IsProduction);
    const TKsefEnvironmentInfo demo = KsefEnvironmentInfo(TKsefEnvironment::keDemo);
    EXPECT_EQ(demo.Name, QStringLiteral("Przedprodukcyjne (Demo)"));
    EXPECT_EQ(demo.ApiBaseUrl, QStringLiteral("https://api-demo.ksef.mf.gov.pl/v2"));
    EXPECT_FALSE(demo.AllowsSelfSignedCertificates);
    const TKsefEnvironmentInfo prod = KsefEnvironmentInfo(TKsefEnvironment::keProduction);
    EXPECT_EQ(prod.Code, QStringLiteral("PROD"));
    EXPECT_EQ(prod.ApiBaseUrl, QStringLiteral("https://api.ksef.mf.gov.pl/v2"));
    EXPECT_EQ(prod.QrBaseUrl, QStringLiteral("https://qr.ksef.mf.gov.pl"));
    EXPECT_TRUE(prod.IsProduction);
    EXPECT_TRUE(IsKsefProduction(TKsefEnvironment::keProduction));
    EXPECT_FALSE(IsKsefProduction(TKsefEnvironment::keDemo));
    EXPECT_EQ(AllKsefEnvironments(), (TKsefEnvironments{TKsefEnvironment::keTest, TKsefEnvironment::keDemo, TKsefEnvironment::keProduction}));
    // A value outside the enumeration has no texts.
    const TKsefEnvironmentInfo none = KsefEnvironmentInfo(static_cast<TKsefEnvironment>(7));
    EXPECT_TRUE(none.Code.isEmpty());
    EXPECT_FALSE(none.IsProduction);
}

TEST(KsefEnvironment, TheProgramOffersEveryEnvironment)
{
    EXPECT_TRUE(KsefTestEnvironmentsBuiltIn);
    EXPECT_TRUE(KsefTestEnvironmentsEnabled.load());
    EXPECT_EQ(AvailableKsefEnvironments(), AllKsefEnvironments());
    // The list and the guard are separate functions; running the guard over the full list shows
    // that it refuses nothing the list offers.
    for (TKsefEnvironment e : AllKsefEnvironments())
        EXPECT_NO_THROW(EnsureKsefEnvironmentAvailable(e)) << KsefEnvironmentCode(e).toStdString();
}

TEST(KsefEnvironment, WithTheSwitchOffOnlyProductionIsAvailable)
{
    // The object needs a name: it then lives to the end of the test, while an unnamed temporary
    // would be destroyed on this line, before the checks run.
    const TKsefEnvironmentSwitch off(false);
    EXPECT_EQ(AvailableKsefEnvironments(), TKsefEnvironments{TKsefEnvironment::keProduction});
    EXPECT_NO_THROW(EnsureKsefEnvironmentAvailable(TKsefEnvironment::keProduction));
    try {
        EnsureKsefEnvironmentAvailable(TKsefEnvironment::keDemo);
        FAIL();
    } catch (const EKsefEnvironment& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Środowisko Przedprodukcyjne (Demo) KSeF jest niedostępne w tej wersji programu - faktury "
                                              "można wysyłać tylko do środowiska produkcyjnego."));
    }
}

TEST(KsefEnvironment, CodesAreReadIgnoringCaseAndBlanks)
{
    struct TCase {
        QString Code;
        bool Found;
        TKsefEnvironment Environment;
    };
    const TCase cases[] = {{QStringLiteral(" demo "), true, TKsefEnvironment::keDemo},
                           {QStringLiteral("Prod"), true, TKsefEnvironment::keProduction},
                           {QStringLiteral("\tTEST\n"), true, TKsefEnvironment::keTest},
                           {QString(), false, TKsefEnvironment::keTest},
                           {QStringLiteral("PRODUKCJA"), false, TKsefEnvironment::keTest}};
    for (const TCase& c : cases) {
        // The variable starts as production so that the failed reads prove something: for an empty
        // code the function returns false and also sets keTest. A caller who overlooks the result
        // thus does not end up on production through a leftover value.
        TKsefEnvironment e = TKsefEnvironment::keProduction;
        EXPECT_EQ(TryKsefEnvironmentFromCode(c.Code, e), c.Found) << c.Code.toStdString();
        EXPECT_EQ(e, c.Environment) << c.Code.toStdString();
    }
    EXPECT_EQ(KsefEnvironmentFromCode(QStringLiteral(" demo ")), TKsefEnvironment::keDemo);
    try {
        KsefEnvironmentFromCode(QStringLiteral(" x "));
        FAIL();
    } catch (const EKsefEnvironment& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznane środowisko KSeF: \" x \" (dozwolone: TEST, DEMO, PROD)."));
    }
}

TEST(KsefEnvironment, VerificationLink)
{
    // 0.75 adds 18 hours to 1 February. The link must still show 01-02-2026, so the time is cut
    // off and not rounded to the next day. The hyphens of the seller's number are dropped.
    EXPECT_EQ(KsefInvoiceVerificationUrl(TKsefEnvironment::keProduction, QStringLiteral("123-456-78-90"), EncodeDate(2026, 2, 1) + 0.75,
                                         QStringLiteral("H")),
              QStringLiteral("https://qr.ksef.mf.gov.pl/invoice/1234567890/01-02-2026/H"));
    EXPECT_EQ(KsefInvoiceVerificationUrl(TKsefEnvironment::keTest, QStringLiteral("123 456 78 90"), EncodeDate(2025, 12, 31),
                                         QStringLiteral("a-_b")),
              QStringLiteral("https://qr-test.ksef.mf.gov.pl/invoice/1234567890/31-12-2025/a-_b"));
    // Hyphens and spaces are the separators accepted above. A country prefix, a tab and dots are
    // refused even though ten digits remain without them, and the second number has just nine
    // digits. The hash is empty here as well, yet the message speaks of the number, so that is
    // checked first.
    for (const QString& nip : {QStringLiteral("PL1234567890"), QStringLiteral("12345 6789"), QStringLiteral("123456789\t0"),
                               QStringLiteral("123.456.78.90")}) {
        try {
            KsefInvoiceVerificationUrl(TKsefEnvironment::keProduction, nip, EncodeDate(2026, 2, 1), QString());
            FAIL() << nip.toStdString();
        } catch (const EKsefEnvironment& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Nieprawidłowy NIP sprzedawcy w adresie weryfikacji faktury: \"%1\".").arg(nip));
        }
    }
    // The number is valid here, which leaves the empty hash as the reason for the refusal.
    EXPECT_THROW(KsefInvoiceVerificationUrl(TKsefEnvironment::keProduction, QStringLiteral("1234567890"), EncodeDate(2026, 2, 1), QString()),
                 EKsefEnvironment);
}
