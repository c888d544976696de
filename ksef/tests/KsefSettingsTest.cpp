/*
 * Checks the rules for KSeF login data: which credentials are accepted, how stored codes map to
 * enums, how a secret is shown, and when deadline or expiry warnings appear. The cases build
 * credentials in memory and compare exact Polish texts, so rewording a message means changing it
 * here too. Warning functions take the current time as an argument, which lets the cases probe the
 * minutes around a limit. The "Once" variants share remembered state between calls, so the cases
 * that use them reset it first.
 */
#include "KsefApiTestSupport.h"
#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefSettings.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Everything except the token is already acceptable here, so a problem reported for the result
// comes from the token text alone.
TKsefCredentials TokenCredentials(const QString& AToken)
{
    TKsefCredentials credentials;
    credentials.CompanyId = 1;
    credentials.Environment = TKsefEnvironment::keTest;
    credentials.Method = TKsefAuthMethod::kamToken;
    credentials.SetTokenText(AToken);
    return credentials;
}

// The default hour is noon, well away from midnight; cases about a day boundary pass the hour
// themselves.
TDateTime Day(int AYear, int AMonth, int ADay, int AHour = 12) { return EncodeDateTime(AYear, AMonth, ADay, AHour, 0, 0, 0); }

} // namespace

TEST(KsefSettings, CredentialsProblems)
{
    struct TCase {
        QString Token;
        // An empty string means the token is accepted.
        QString Problem;
    };
    const QString blank = QStringLiteral("Wpisz token KSeF wygenerowany w Aplikacji Podatnika KSeF.");
    const QString spaces = QStringLiteral("Token KSeF nie może zawierać spacji ani znaków sterujących - skopiuj go ponownie w całości.");
    const TCase cases[] = {
        {QString(), blank},
        {QStringLiteral("   "), blank},
        {QStringLiteral(" \t\r\n"), blank},
        {QStringLiteral("abc def"), spaces},
        {QStringLiteral("abc\tdef"), spaces},
        {QStringLiteral("abc") + QChar(127), spaces},
        {QStringLiteral(" abc"), spaces}, // the text is kept as typed
        {QString(1000, QLatin1Char('a')), QString()},
        {QString(1001, QLatin1Char('a')), QStringLiteral("Token KSeF jest za długi (najwyżej 1000 znaków).")},
        {QString(500, QChar(0x0142)) + QLatin1Char('a'), QStringLiteral("Token KSeF jest za długi (najwyżej 1000 znaków).")}, // bytes count
        {QStringLiteral("20260201-EC-0123|nip-5265877635|ąę"), QString()},
    };
    // Only the first 20 characters go into the failure message, because some tokens here have 1000
    // or more.
    for (const TCase& c : cases)
        EXPECT_EQ(KsefCredentialsProblem(TokenCredentials(c.Token)), c.Problem) << c.Token.left(20).toStdString();

    TKsefCredentials other = TokenCredentials(QStringLiteral("x"));
    // The token is still valid, so the missing company is the only thing left to report.
    other.CompanyId = 0;
    EXPECT_EQ(KsefCredentialsProblem(other), QStringLiteral("Wybierz firmę, której dotyczą dane dostępowe KSeF."));
    other.CompanyId = 7;
    other.Method = TKsefAuthMethod::kamTestCertificate;
    // The same method is refused in production and accepted in the test environment a few lines
    // below, so the check depends on the pair and not on the method alone.
    other.Environment = TKsefEnvironment::keProduction;
    EXPECT_EQ(KsefCredentialsProblem(other),
              QStringLiteral("Metoda \"Certyfikat testowy (tylko środowisko testowe)\" jest niedostępna w środowisku Produkcyjne - certyfikat "
                             "samopodpisany Ministerstwo Finansów przyjmuje tylko w środowisku testowym."));
    other.Environment = TKsefEnvironment::keTest;
    EXPECT_TRUE(KsefCredentialsProblem(other).isEmpty());
    other.Method = TKsefAuthMethod::kamCertificate;
    other.CertificateThumbprint = QStringLiteral("ab:cd");
    EXPECT_EQ(KsefCredentialsProblem(other),
              QStringLiteral("Wybierz certyfikat z magazynu certyfikatów programu (folder „%1”).").arg(KsefCertificateFolder()));
    // Forty hexadecimal characters pass as a thumbprint, while the short text with a colon above
    // is treated as if no certificate had been chosen.
    other.CertificateThumbprint = QString(40, QLatin1Char('a'));
    EXPECT_TRUE(KsefCredentialsProblem(other).isEmpty());
    // The store thumbprint set above does not help this method: it needs the certificate held in
    // KsefCertificate, which is still empty.
    other.Method = TKsefAuthMethod::kamKsefCertificate;
    EXPECT_TRUE(KsefCredentialsProblem(other).startsWith(QStringLiteral("Brak certyfikatu KSeF zapisanego w programie")));
    other.KsefCertificate.Id = 3;
    other.KsefCertificate.CertificateDer = "x";
    // This call takes no time argument, so a date long past keeps the result the same on whatever
    // day the test runs.
    other.KsefCertificate.ValidTo = Day(2020, 1, 1);
    EXPECT_TRUE(KsefCredentialsProblem(other).startsWith(QStringLiteral("Certyfikat KSeF do uwierzytelniania wygasł ")));
}

TEST(KsefSettings, MethodsCodesAndPreviews)
{
    // Starts from a value other than kamToken, so the next two lines show that a failed conversion
    // overwrites the output with kamToken instead of leaving it alone.
    TKsefAuthMethod method = TKsefAuthMethod::kamCertificate;
    EXPECT_FALSE(TryKsefAuthMethodFromDb(0, method));
    EXPECT_EQ(method, TKsefAuthMethod::kamToken);
    EXPECT_FALSE(TryKsefAuthMethodFromDb(6, method));
    EXPECT_TRUE(TryKsefAuthMethodFromDb(5, method));
    EXPECT_EQ(method, TKsefAuthMethod::kamKsefCertificate);
    EXPECT_EQ(KsefAuthMethodToDb(TKsefAuthMethod::kamExternalSignature), 3);
    EXPECT_EQ(KsefAuthMethodText(TKsefAuthMethod::kamKsefCertificate), QStringLiteral("Certyfikat KSeF zapisany w programie"));
    // A value outside the enum gives an empty text, not an error.
    EXPECT_EQ(KsefAuthMethodText(static_cast<TKsefAuthMethod>(9)), QString());
    TKsefAuthMethods methods;
    AddKsefAuthMethod(methods, TKsefAuthMethod::kamToken);
    AddKsefAuthMethod(methods, TKsefAuthMethod::kamCertificate);
    EXPECT_EQ(KsefAuthMethodCount(methods), 2);
    EXPECT_EQ(IndexOfKsefAuthMethod(methods, TKsefAuthMethod::kamCertificate), 1);
    EXPECT_EQ(IndexOfKsefAuthMethod(methods, TKsefAuthMethod::kamKsefCertificate), -1);
    // Indexes start at 0, so two methods allow 0..1 and index 2 is the first one refused.
    EXPECT_EQ(MessageOf([&] { KsefAuthMethodAt(methods, 2); }), QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
    EXPECT_EQ(MessageOf([] { KsefCertificateOriginFromDb(3); }), QStringLiteral("Nieznane pochodzenie certyfikatu KSeF w bazie: 3."));
    EXPECT_EQ(MessageOf([] { KsefCertificatePurposeFromDb(0); }), QStringLiteral("Nieznane przeznaczenie certyfikatu KSeF w bazie: 0."));
    EXPECT_EQ(KsefCertificatePurposeFromDb(2), TKsefCertificateType::kctOffline);
    EXPECT_EQ(KsefCertificateOriginText(KsefCertificateOriginFromDb(2)), QStringLiteral("wczytany z pliku"));

    const QString bullets(8, QChar(0x2022));
    EXPECT_EQ(TKsefCredentials::PreviewOf({}), QString());
    // Twelve characters are masked completely. From thirteen on, the first six and last four are
    // shown, so at least three stay hidden. The bullets always number eight in these cases, so
    // they don't give away the token's length.
    EXPECT_EQ(TKsefCredentials::PreviewOf("123456789012"), bullets);
    EXPECT_EQ(TKsefCredentials::PreviewOf("1234567890123"), QStringLiteral("123456") + bullets + QStringLiteral("0123"));
    TKsefCredentials credentials = TokenCredentials(QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(credentials.Token().Reveal(), QStringLiteral("abcdefghijklmnop"));
    EXPECT_EQ(credentials.TokenPreview(), QStringLiteral("abcdef") + bullets + QStringLiteral("mnop"));
    // With an empty secret the supplied preview "x" is not shown, so a preview can't suggest a
    // token that isn't there.
    credentials.AssignToken(TKsefSecret(), QStringLiteral("x"));
    EXPECT_TRUE(credentials.TokenPreview().isEmpty());

    TKsefCredentialsList list;
    credentials.Environment = TKsefEnvironment::keDemo;
    AddKsefCredentials(list, credentials);
    TKsefCredentials found;
    EXPECT_TRUE(CredentialsForEnvironment(list, TKsefEnvironment::keDemo, found));
    EXPECT_FALSE(CredentialsForEnvironment(list, TKsefEnvironment::keProduction, found));
    // The successful lookup had put company 1 into found; the failed one must clear it, or a
    // caller could go on with data from another environment.
    EXPECT_EQ(found.CompanyId, 0);
    TKsefCompanySettings settings;
    // Settings without a date fall back to 1 April 2026.
    EXPECT_EQ(KsefObligationFrom(settings), EncodeDate(2026, 4, 1));
    // The time of day is dropped: 14:30 on 15 May gives midnight of 15 May.
    settings.ObligationFrom = EncodeDateTime(2026, 5, 15, 14, 30, 0, 0);
    EXPECT_EQ(KsefObligationFrom(settings), EncodeDate(2026, 5, 15));
}

TEST(KsefSettings, TokenDeadlineAndWarningsOnceADay)
{
    ResetKsefWarningMemory();
    const struct {
        TDateTime Now;
        // Not the opposite of Ended: both are false before December 2026, and after the deadline
        // the warning stops because the ended text takes its place.
        bool Warns;
        bool Ended;
    } cases[] = {{Day(2026, 11, 30, 23), false, false}, {Day(2026, 12, 1, 0), true, false}, {Day(2026, 12, 31, 23), true, false},
                 {Day(2027, 1, 1, 0), false, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(!KsefTokenDeadlineWarning(TKsefAuthMethod::kamToken, c.Now).isEmpty(), c.Warns);
        EXPECT_EQ(KsefTokenLoginEnded(c.Now), c.Ended);
        const QString text = KsefTokenDeadlineText(TKsefAuthMethod::kamToken, c.Now);
        EXPECT_EQ(text.startsWith(QStringLiteral("Tokenem KSeF była możliwość logowania do 31.12.2026")), c.Ended);
        EXPECT_EQ(text.endsWith(KsefRegulationNote()), !c.Ended);
    }
    // The date lies inside the warning window, so the empty result comes from the method.
    EXPECT_TRUE(KsefTokenDeadlineWarning(TKsefAuthMethod::kamCertificate, Day(2026, 12, 10)).isEmpty());
    EXPECT_TRUE(KsefTokenDeadlineWarning(TKsefAuthMethod::kamToken, Day(2026, 12, 10))
                    .startsWith(QStringLiteral("Tokenem KSeF jest możliwość logowania tylko do 31.12.2026. Przed tą datą zmień metodę "
                                               "uwierzytelniania w ustawieniach KSeF firmy (zakładka „Dane dostępowe”) na „Certyfikat KSeF "
                                               "zapisany w programie” (zalecane")));
    EXPECT_FALSE(KsefTokenDeadlineWarningOnce(TKsefAuthMethod::kamToken, Day(2026, 12, 10, 8)).isEmpty());
    // Ten hours later on the same date the warning stays silent; the next date brings it back.
    EXPECT_TRUE(KsefTokenDeadlineWarningOnce(TKsefAuthMethod::kamToken, Day(2026, 12, 10, 18)).isEmpty());
    EXPECT_FALSE(KsefTokenDeadlineWarningOnce(TKsefAuthMethod::kamToken, Day(2026, 12, 11, 8)).isEmpty());
    EXPECT_TRUE(KsefTokenRejectedText(QStringLiteral("401")).endsWith(QStringLiteral("„Podpis poza programem (plik XML)”. Odpowiedź KSeF: 401")));
}

TEST(KsefSettings, CertificateExpiryWarnings)
{
    ResetKsefWarningMemory();
    // At 10:00 UTC the local date is still the 20th in Poland, which the expected texts below rely
    // on.
    const TDateTime validTo = EncodeDateTime(2027, 3, 20, 10, 0, 0, 0); // UTC
    const TDateTime expiryLocal = KsefUtcToLocal(validTo);
    const auto purpose = TKsefCertificateType::kctAuthentication;
    // Thirty days before 20 March 2027 is 18 February, counted from midnight and without the
    // expiry hour.
    EXPECT_EQ(KsefCertificateWarningFrom(validTo), EncodeDate(2027, 2, 18));
    EXPECT_TRUE(KsefCertificateExpiryWarning(purpose, validTo, Day(2027, 2, 17, 23)).isEmpty());
    // Days are counted between dates: midnight on 18 February is over 30 days before the expiry
    // moment, yet the text says 30.
    EXPECT_TRUE(KsefCertificateExpiryWarning(purpose, validTo, Day(2027, 2, 18, 0)).contains(QStringLiteral("(jeszcze 30 dni)")));
    EXPECT_TRUE(KsefCertificateExpiryWarning(purpose, validTo, Day(2027, 3, 19)).contains(QStringLiteral("(jeszcze 1 dzień)")));
    // TDateTime counts in days, so 1.0 / 1440 is one minute. The warning holds until the last
    // minute and is empty one minute after expiry, when the expired text takes over.
    const QString lastDay = KsefCertificateExpiryWarning(purpose, validTo, expiryLocal - 1.0 / 1440);
    EXPECT_EQ(lastDay, QStringLiteral("Certyfikat KSeF do uwierzytelniania jest ważny do 20.03.2027 (to ostatni dzień). Przed tą datą zamów nowy "
                                      "certyfikat w ustawieniach KSeF firmy (zakładka „Dane dostępowe”) albo wczytaj nowy z plików z Aplikacji "
                                      "Podatnika KSeF - po wygaśnięciu logowanie do KSeF tym certyfikatem nie będzie możliwe."));
    const TDateTime after = expiryLocal + 1.0 / 1440;
    EXPECT_TRUE(KsefCertificateExpiryWarning(purpose, validTo, after).isEmpty());
    EXPECT_EQ(KsefCertificateStateText(TKsefCertificateType::kctOffline, validTo, after),
              QStringLiteral("Certyfikat KSeF trybu offline wygasł 20.03.2027 - nie ma możliwości wystawiania faktur w trybie offline z kodem QR "
                             "II. Aby je wystawiać, zamów nowy certyfikat offline w ustawieniach KSeF firmy albo wczytaj nowy z plików z "
                             "Aplikacji Podatnika KSeF."));
    // A zero date means no expiry is known, so it must not be reported as a certificate that
    // expired long ago.
    EXPECT_TRUE(KsefCertificateExpiredText(purpose, 0).isEmpty());

    // Once a day per purpose.
    EXPECT_FALSE(KsefCertificateExpiryWarningOnce(purpose, validTo, Day(2027, 3, 1, 8)).isEmpty());
    EXPECT_TRUE(KsefCertificateExpiryWarningOnce(purpose, validTo, Day(2027, 3, 1, 9)).isEmpty());
    // Authentication was already reported that morning, but the offline purpose is remembered
    // separately and still gets its own warning.
    EXPECT_FALSE(KsefCertificateExpiryWarningOnce(TKsefCertificateType::kctOffline, validTo, Day(2027, 3, 1, 9)).isEmpty());

    TKsefCredentials credentials;
    credentials.Method = TKsefAuthMethod::kamKsefCertificate;
    credentials.KsefCertificate.ValidTo = validTo;
    EXPECT_EQ(credentials.ExpiryWarning(Day(2027, 3, 19)), KsefCertificateExpiryWarning(purpose, validTo, Day(2027, 3, 19)));
    EXPECT_EQ(credentials.ExpiryNotice(after), KsefCertificateExpiredText(purpose, validTo));
    // The expired certificate stays in the credentials; changing only the method silences the
    // notice, since this login doesn't use it.
    credentials.Method = TKsefAuthMethod::kamExternalSignature;
    EXPECT_TRUE(credentials.ExpiryNotice(after).isEmpty());
}
