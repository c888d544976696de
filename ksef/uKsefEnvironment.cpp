/*
 * Holds the fixed facts of each KSeF environment and builds the invoice verification link from
 * them. KsefEnvironmentInfo is the single source of codes, names and addresses, and
 * AllKsefEnvironments is the list that the code lookup and the availability filter walk. Whether
 * an environment may be used depends on an atomic flag read anew on each check. Recognising a code
 * does not test availability, so a caller that has parsed one must still call
 * EnsureKsefEnvironmentAvailable where that matters.
 */
#include "ksef/uKsefEnvironment.h"

#include "platform/rtl/Format.h"

// Stands above the flag, which takes its starting value from it. The extern declaration in the
// header gives this constant external linkage; a namespace-level const would otherwise be local to
// its source file.
const bool KsefTestEnvironmentsBuiltIn = ARDENO_KSEF_TEST_ENVIRONMENTS != 0;
std::atomic<bool> KsefTestEnvironmentsEnabled{KsefTestEnvironmentsBuiltIn};

namespace {

// Hosts published by the operator of KSeF 2.0.
constexpr const char* kKsefApiTest = "https://api-test.ksef.mf.gov.pl/v2";
constexpr const char* kKsefApiDemo = "https://api-demo.ksef.mf.gov.pl/v2";
constexpr const char* kKsefApiProd = "https://api.ksef.mf.gov.pl/v2";
// The verification hosts carry no final slash, because KsefInvoiceVerificationUrl adds "/invoice/"
// itself.
constexpr const char* kKsefQrTest = "https://qr-test.ksef.mf.gov.pl";
constexpr const char* kKsefQrDemo = "https://qr-demo.ksef.mf.gov.pl";
constexpr const char* kKsefQrProd = "https://qr.ksef.mf.gov.pl";

// Trims blanks and control characters at both ends.
QString KsefEnvTrim(const QString& AText)
{
    qsizetype from = 0;
    qsizetype to = AText.size();
    // Everything up to code 32 goes, so tabs and line ends too, but a no-break space (160) stays.
    // A text of blanks only ends with from equal to to and gives an empty string.
    while (from < to && AText[from].unicode() <= 32)
        ++from;
    while (to > from && AText[to - 1].unicode() <= 32)
        --to;
    return AText.mid(from, to - from);
}

// Ignores case for a to z only: "prod" equals "PROD", since 'p' (112) less 32 is 'P' (80), while
// "ł" and "Ł" remain different.
bool KsefEnvSameAscii(const QString& A, const QString& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode();
        char16_t b = B[i].unicode();
        if (a >= u'a' && a <= u'z')
            a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z')
            b = static_cast<char16_t>(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

TKsefEnvironmentInfo KsefEnvironmentInfo(TKsefEnvironment AEnvironment)
{
    // The three flags start as false, so each case sets only those that are true for it.
    TKsefEnvironmentInfo info;
    info.Environment = AEnvironment;
    // A new environment needs a case here and an entry in AllKsefEnvironments; without the case
    // its code and addresses would be empty.
    switch (AEnvironment) {
    case TKsefEnvironment::keTest:
        info.Code = QStringLiteral("TEST");
        info.Name = QStringLiteral("Testowe");
        info.Description = QStringLiteral("Środowisko testowe KSeF: dane fikcyjne, widoczne dla innych użytkowników środowiska - "
                                          "nie wysyłaj prawdziwych faktur ani danych rzeczywistych firm. Dopuszczalne "
                                          "certyfikaty samopodpisane.");
        info.ApiBaseUrl = QLatin1String(kKsefApiTest);
        info.QrBaseUrl = QLatin1String(kKsefQrTest);
        info.AllowsSelfSignedCertificates = true;
        info.SharedTestData = true;
        break;
    // Sets none of the flags: the demo environment is not production, yet self-signed certificates
    // are not allowed either.
    case TKsefEnvironment::keDemo:
        info.Code = QStringLiteral("DEMO");
        info.Name = QStringLiteral("Przedprodukcyjne (Demo)");
        info.Description = QStringLiteral("Środowisko przedprodukcyjne KSeF: uwierzytelnienie i uprawnienia jak na produkcji, "
                                          "faktury bez mocy prawnej - do sprawdzenia konfiguracji przed pracą produkcyjną.");
        info.ApiBaseUrl = QLatin1String(kKsefApiDemo);
        info.QrBaseUrl = QLatin1String(kKsefQrDemo);
        break;
    case TKsefEnvironment::keProduction:
        info.Code = QStringLiteral("PROD");
        info.Name = QStringLiteral("Produkcyjne");
        info.Description = QStringLiteral("Środowisko produkcyjne KSeF: faktury wysłane tutaj mają pełną moc prawną.");
        info.ApiBaseUrl = QLatin1String(kKsefApiProd);
        info.QrBaseUrl = QLatin1String(kKsefQrProd);
        info.IsProduction = true;
        break;
    }
    return info;
}

QString KsefEnvironmentCode(TKsefEnvironment AEnvironment) { return KsefEnvironmentInfo(AEnvironment).Code; }
QString KsefEnvironmentName(TKsefEnvironment AEnvironment) { return KsefEnvironmentInfo(AEnvironment).Name; }
bool IsKsefProduction(TKsefEnvironment AEnvironment) { return AEnvironment == TKsefEnvironment::keProduction; }

TKsefEnvironments AllKsefEnvironments()
{
    // This order is also the order in which AvailableKsefEnvironments lists them.
    return {TKsefEnvironment::keTest, TKsefEnvironment::keDemo, TKsefEnvironment::keProduction};
}

int KsefEnvironmentCount(const TKsefEnvironments& AEnvironments) { return static_cast<int>(AEnvironments.size()); }
void AddKsefEnvironment(TKsefEnvironments& AEnvironments, TKsefEnvironment AEnvironment) { AEnvironments.append(AEnvironment); }

bool IsKsefEnvironmentAvailable(TKsefEnvironment AEnvironment)
{
    // Production passes whatever the flag says, so the list of available environments is never
    // empty.
    return IsKsefProduction(AEnvironment) || KsefTestEnvironmentsEnabled.load();
}

TKsefEnvironments AvailableKsefEnvironments()
{
    TKsefEnvironments result;
    for (TKsefEnvironment e : AllKsefEnvironments())
        if (IsKsefEnvironmentAvailable(e))
            AddKsefEnvironment(result, e);
    return result;
}

void EnsureKsefEnvironmentAvailable(TKsefEnvironment AEnvironment)
{
    if (!IsKsefEnvironmentAvailable(AEnvironment))
        throw EKsefEnvironment(Format(QStringLiteral("Środowisko %s KSeF jest niedostępne w tej wersji programu - faktury można "
                                                     "wysyłać tylko do środowiska produkcyjnego."),
                                      KsefEnvironmentName(AEnvironment)));
}

bool TryKsefEnvironmentFromCode(const QString& ACode, TKsefEnvironment& AEnvironment)
{
    const QString code = KsefEnvTrim(ACode);
    for (TKsefEnvironment e : AllKsefEnvironments()) {
        // The code is compared with the one in each environment's record, so " demo " is accepted
        // as DEMO.
        if (KsefEnvSameAscii(code, KsefEnvironmentCode(e))) {
            AEnvironment = e;
            return true;
        }
    }
    // The output is set on failure too, so it has a defined value. Callers must go by the return
    // value, because keTest is also a genuine answer.
    AEnvironment = TKsefEnvironment::keTest;
    return false;
}

TKsefEnvironment KsefEnvironmentFromCode(const QString& ACode)
{
    // Left without a value because TryKsefEnvironmentFromCode assigns it on both of its paths.
    TKsefEnvironment e;
    if (!TryKsefEnvironmentFromCode(ACode, e))
        throw EKsefEnvironment(Format(QStringLiteral("Nieznane środowisko KSeF: \"%s\" (dozwolone: TEST, DEMO, PROD)."), ACode));
    return e;
}

QString KsefInvoiceVerificationUrl(TKsefEnvironment AEnvironment, const QString& ASellerNip, TDateTime AIssueDate,
                                   const QString& AHash)
{
    QString nip = ASellerNip;
    nip.remove(QLatin1Char('-'));
    nip.remove(QLatin1Char(' '));
    // Hyphens and spaces are already gone, so "123-456-78-90" passes as "1234567890", while
    // "PL1234567890" fails on its length. Only length and digits are tested, not the check digit.
    bool digits = nip.size() == 10;
    for (QChar c : nip)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        throw EKsefEnvironment(
            Format(QStringLiteral("Nieprawidłowy NIP sprzedawcy w adresie weryfikacji faktury: \"%s\"."), ASellerNip));
    // The hash goes into the path as given, with no encoding, so the caller must supply it in a
    // form that fits a URL path.
    if (AHash.isEmpty())
        throw EKsefEnvironment(QStringLiteral("Brak skrótu faktury w adresie weryfikacji faktury."));
    int y = 0, m = 0, d = 0;
    DecodeDate(AIssueDate, y, m, d);
    // Day first, padded with zeros: d = 5, m = 3, y = 2026 gives "05-03-2026". With the tax number
    // above, the path becomes "/invoice/1234567890/05-03-2026/" followed by the hash.
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(d, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(y, 4, 10, QLatin1Char('0'));
    return KsefEnvironmentInfo(AEnvironment).QrBaseUrl + QStringLiteral("/invoice/") + nip + QLatin1Char('/') + date +
           QLatin1Char('/') + AHash;
}
