/*
 * Supplies the rules and Polish texts around a company's KSeF settings: how login methods and
 * certificate kinds are stored as numbers, whether credentials are usable, and when a token or
 * certificate runs out. The functions that look for a problem or a warning return an empty string
 * when there is nothing to say. Date rules come in layers: small functions fix the limits, and the
 * text functions and TKsefCredentials build on them. The once-a-day variants share remembered days
 * across the whole process, which ResetKsefWarningMemory clears.
 */
#include "ksef/uKsefSettings.h"

#include "ksef/uKsefCertificate.h"
#include "platform/rtl/Format.h"

#include <atomic>
#include <cmath>

namespace {

// Day number of the last warning shown; 0 means none yet.
std::atomic<int> gKsefTokenWarningDay{0};
// Slot 0 is for the authentication certificate and slot 1 for the offline one, as chosen in
// KsefCertificateExpiryWarningOnce.
std::atomic<int> gKsefCertificateWarningDay[2] = {0, 0};

int SettingsDayNumber(TDateTime AValue)
{
    // The whole part is the day and the fraction the time, so 46000.25 and 46000.75 are both day
    // 46000.
    return static_cast<int>(std::floor(AValue));
}

// The warning once a day: an atomic exchange of the remembered day, so two threads warn at most once.
QString SettingsOnce(std::atomic<int>& ASlot, const QString& AWarning, TDateTime ANow)
{
    // Returns before touching the slot, so a check with nothing to report does not use up the
    // day's warning.
    if (AWarning.isEmpty())
        return {};
    const int day = SettingsDayNumber(ANow);
    // Exchange stores today and returns the earlier value. With 0 in the slot, day 46000 returns
    // the warning; the next call finds 46000 and returns nothing. Only the day is compared, not
    // the warning's text.
    return ASlot.exchange(day) == day ? QString() : AWarning;
}

const QString& SettingsBullets()
{
    // The number of bullets is fixed, so a preview does not give away the token's length.
    static const QString bullets(8, QChar(0x2022));
    return bullets;
}

} // namespace

TDateTime KsefObligationDateLarge() { return EncodeDate(2026, 2, 1); }
TDateTime KsefObligationDateGeneral() { return EncodeDate(2026, 4, 1); }
TDateTime KsefObligationDateSmall() { return EncodeDate(2027, 1, 1); }
// Applies where a company has no date of its own, see KsefObligationFrom.
TDateTime KsefDefaultObligationDate() { return KsefObligationDateGeneral(); }

TDateTime KsefTokenLoginEndDate()
{
    const QString text = QLatin1String(KsefTokenLoginEndDateText);
    // Cuts the year from position 0, the month from 5 and the day from 8, so the constant must
    // keep the form YYYY-MM-DD.
    return EncodeDate(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
}

TDateTime KsefTokenWarningStart()
{
    // Going one day past the end before stepping back a month gives a full calendar month. For an
    // end on 31 December this is 1 January less a month, so 1 December; without the extra day it
    // would be 30 November.
    return DateTimeFromQDate(ToQDate(KsefTokenLoginEndDate() + 1).addMonths(-1));
}

QString KsefRegulationNote()
{
    return QStringLiteral("Projekt zmiany przepisów przewiduje dłuższy termin, ale nie został jeszcze przyjęty - do tego czasu obowiązuje ta data.");
}

QString KsefAuthMethodText(TKsefAuthMethod AMethod)
{
    switch (AMethod) {
    case TKsefAuthMethod::kamToken: return QStringLiteral("Token KSeF");
    case TKsefAuthMethod::kamCertificate: return QStringLiteral("Certyfikat (podpis XAdES)");
    case TKsefAuthMethod::kamExternalSignature: return QStringLiteral("Podpis poza programem (plik XML)");
    case TKsefAuthMethod::kamTestCertificate: return QStringLiteral("Certyfikat testowy (tylko środowisko testowe)");
    case TKsefAuthMethod::kamKsefCertificate: return QStringLiteral("Certyfikat KSeF zapisany w programie");
    }
    return {};
}

// The stored code is the enumerator's value plus 1, which makes the order of TKsefAuthMethod part
// of the database format. Add new methods at the end and raise the limit in
// TryKsefAuthMethodFromDb.
int KsefAuthMethodToDb(TKsefAuthMethod AMethod)
{
    return static_cast<int>(AMethod) + 1;
}

bool TryKsefAuthMethodFromDb(int ACode, TKsefAuthMethod& AMethod)
{
    if (ACode >= 1 && ACode <= 5) {
        AMethod = static_cast<TKsefAuthMethod>(ACode - 1);
        return true;
    }
    // An unknown code still leaves a defined method in the output, so the caller has to look at
    // the result to tell it from a stored token method.
    AMethod = TKsefAuthMethod::kamToken;
    return false;
}

// Only the test certificate depends on the environment; the other methods are allowed everywhere.
bool IsKsefAuthMethodAllowed(TKsefAuthMethod AMethod, TKsefEnvironment AEnvironment)
{
    return AMethod != TKsefAuthMethod::kamTestCertificate || KsefEnvironmentInfo(AEnvironment).AllowsSelfSignedCertificates;
}

int KsefAuthMethodCount(const TKsefAuthMethods& AMethods)
{
    return static_cast<int>(AMethods.size());
}

// Appends without looking for duplicates, so the order of the calls is the order of the list.
void AddKsefAuthMethod(TKsefAuthMethods& AMethods, TKsefAuthMethod AMethod)
{
    AMethods.append(AMethod);
}

TKsefAuthMethod KsefAuthMethodAt(const TKsefAuthMethods& AMethods, int AIndex)
{
    // Checked here to give a readable error. For an empty list the message shows the range 0..-1.
    if (AIndex < 0 || AIndex >= AMethods.size())
        throw ERangeError(Format(QStringLiteral("Indeks %d poza zakresem tablicy (0..%d)."), AIndex, static_cast<int>(AMethods.size()) - 1));
    return AMethods[AIndex];
}

int IndexOfKsefAuthMethod(const TKsefAuthMethods& AMethods, TKsefAuthMethod AMethod)
{
    return static_cast<int>(AMethods.indexOf(AMethod));
}

int KsefCertificateOriginToDb(TKsefCertificateOrigin AOrigin)
{
    return static_cast<int>(AOrigin) + 1;
}

// Unlike the login method, an unknown origin has no fallback and throws.
TKsefCertificateOrigin KsefCertificateOriginFromDb(int ACode)
{
    if (ACode == 1 || ACode == 2)
        return static_cast<TKsefCertificateOrigin>(ACode - 1);
    throw EKsefSettingsError(Format(QStringLiteral("Nieznane pochodzenie certyfikatu KSeF w bazie: %d."), ACode));
}

QString KsefCertificateOriginText(TKsefCertificateOrigin AOrigin)
{
    return AOrigin == TKsefCertificateOrigin::kcoImported ? QStringLiteral("wczytany z pliku") : QStringLiteral("zamówiony w programie");
}

int KsefCertificatePurposeToDb(TKsefCertificateType APurpose)
{
    return static_cast<int>(APurpose) + 1;
}

// Accepts codes 1 and 2, the reverse of KsefCertificatePurposeToDb, and throws on others.
TKsefCertificateType KsefCertificatePurposeFromDb(int ACode)
{
    if (ACode == 1 || ACode == 2)
        return static_cast<TKsefCertificateType>(ACode - 1);
    throw EKsefSettingsError(Format(QStringLiteral("Nieznane przeznaczenie certyfikatu KSeF w bazie: %d."), ACode));
}

QString KsefCertificatePurposeText(TKsefCertificateType APurpose)
{
    return APurpose == TKsefCertificateType::kctOffline ? QStringLiteral("trybu offline (kod QR II)") : QStringLiteral("do uwierzytelniania");
}

// ---- credentials ----

void TKsefCredentials::SetTokenText(const QString& AText)
{
    QByteArray bytes = AText.toUtf8();
    FToken = TKsefSecret::FromUtf8(bytes);
    // The preview is taken now, while the plain bytes are at hand, so showing it later needs no
    // decryption. The wipe follows last because both steps read the bytes.
    FTokenPreview = PreviewOf(bytes);
    TKsefSecret::Wipe(bytes);
}

void TKsefCredentials::AssignToken(const TKsefSecret& ASecret, const QString& APreview)
{
    FToken = ASecret;
    // The preview is taken as given and not checked against the secret, but an empty secret never
    // keeps one.
    FTokenPreview = ASecret.IsEmpty() ? QString() : APreview;
}

QString TKsefCredentials::PreviewOf(const QByteArray& AUtf8)
{
    if (AUtf8.isEmpty())
        return {};
    // Short tokens show no characters at all. From 13 bytes on, the first 6 and last 4 are shown,
    // which leaves at least 3 hidden. Sizes are bytes of UTF-8.
    if (AUtf8.size() <= 12)
        return SettingsBullets();
    return QString::fromUtf8(AUtf8.left(6)) + SettingsBullets() + QString::fromUtf8(AUtf8.right(4));
}

// The standing notice: for a token there is a text on any day, for a KSeF certificate only once it
// is close to expiry or expired.
QString TKsefCredentials::ExpiryNotice(TDateTime ANow) const
{
    if (Method == TKsefAuthMethod::kamToken)
        return KsefTokenDeadlineText(TKsefAuthMethod::kamToken, ANow);
    if (Method == TKsefAuthMethod::kamKsefCertificate)
        return KsefCertificateStateText(TKsefCertificateType::kctAuthentication, KsefCertificate.ValidTo, ANow);
    return {};
}

// Narrower than ExpiryNotice: it speaks only inside the warning period and is silent again once
// the deadline has passed.
QString TKsefCredentials::ExpiryWarning(TDateTime ANow) const
{
    if (Method == TKsefAuthMethod::kamToken)
        return KsefTokenDeadlineWarning(TKsefAuthMethod::kamToken, ANow);
    if (Method == TKsefAuthMethod::kamKsefCertificate)
        return KsefCertificateExpiryWarning(TKsefCertificateType::kctAuthentication, KsefCertificate.ValidTo, ANow);
    return {};
}

void AddKsefCredentials(TKsefCredentialsList& AList, const TKsefCredentials& ACredentials)
{
    AList.append(ACredentials);
}

// The first entry for the environment wins. Without one the output is reset, so no values of an
// earlier lookup remain in it.
bool CredentialsForEnvironment(const TKsefCredentialsList& ACredentials, TKsefEnvironment AEnvironment, TKsefCredentials& ACredential)
{
    for (const TKsefCredentials& item : ACredentials)
        if (item.Environment == AEnvironment) {
            ACredential = item;
            return true;
        }
    ACredential = TKsefCredentials();
    return false;
}

TDateTime KsefObligationFrom(const TKsefCompanySettings& ASettings)
{
    // Zero or less counts as not set; a stored date loses its time of day.
    return ASettings.ObligationFrom > 0 ? DateOf(ASettings.ObligationFrom) : KsefDefaultObligationDate();
}

// Returns the first problem found, or an empty string when the credentials can be used. The
// company and the environment are checked before the details of the method.
QString KsefCredentialsProblem(const TKsefCredentials& ACredentials)
{
    if (ACredentials.CompanyId <= 0)
        return QStringLiteral("Wybierz firmę, której dotyczą dane dostępowe KSeF.");
    if (!IsKsefAuthMethodAllowed(ACredentials.Method, ACredentials.Environment))
        return Format(QStringLiteral("Metoda \"%s\" jest niedostępna w środowisku %s - certyfikat samopodpisany Ministerstwo Finansów "
                                     "przyjmuje tylko w środowisku testowym."),
                      KsefAuthMethodText(ACredentials.Method), KsefEnvironmentName(ACredentials.Environment));
    switch (ACredentials.Method) {
    case TKsefAuthMethod::kamToken: {
        QByteArray token = ACredentials.Token().RevealUtf8();
        // Starts as true, so an empty token also ends in the request to enter one.
        bool allBlank = true;
        bool anyBlank = false;
        for (char c : token) {
            // The cast matters where char is signed: byte 196 of a Polish letter would be -60 and
            // pass for a blank below 33.
            const auto b = static_cast<unsigned char>(c);
            allBlank = allBlank && b < 33;
            anyBlank = anyBlank || b < 33 || b == 127;
        }
        // Taken before the wipe, which empties the array. The token is wiped before any of the
        // returns below.
        const qsizetype length = token.size();
        TKsefSecret::Wipe(token);
        if (allBlank)
            return QStringLiteral("Wpisz token KSeF wygenerowany w Aplikacji Podatnika KSeF.");
        // Counts bytes: 1000 passes, 1001 does not.
        if (length > 1000)
            return Format(QStringLiteral("Token KSeF jest za długi (najwyżej %d znaków)."), 1000);
        if (anyBlank)
            return QStringLiteral("Token KSeF nie może zawierać spacji ani znaków sterujących - skopiuj go ponownie w całości.");
        return {};
    }
    case TKsefAuthMethod::kamCertificate:
        // A SHA-1 thumbprint is 20 bytes, so 40 hexadecimal digits once normalized.
        if (NormalizeKsefThumbprint(ACredentials.CertificateThumbprint).size() != 40)
            return Format(QStringLiteral("Wybierz certyfikat z magazynu certyfikatów programu (folder „%s”)."), KsefCertificateFolder());
        return {};
    case TKsefAuthMethod::kamKsefCertificate:
        if (ACredentials.KsefCertificate.IsEmpty())
            return QStringLiteral("Brak certyfikatu KSeF zapisanego w programie - zamów certyfikat w programie albo wczytaj go z plików z "
                                  "Aplikacji Podatnika KSeF.");
        // Validity is kept in UTC, so the present time is taken in UTC as well.
        if (ACredentials.KsefCertificate.IsExpired(KsefUtcNow()))
            return KsefCertificateExpiredText(TKsefCertificateType::kctAuthentication, ACredentials.KsefCertificate.ValidTo);
        return {};
    // These methods have no stored data that is checked here.
    case TKsefAuthMethod::kamExternalSignature:
    case TKsefAuthMethod::kamTestCertificate: return {};
    }
    return {};
}

// ---- token deadline ----

bool KsefTokenLoginEnded(TDateTime ADate)
{
    // The end date itself still allows login: at 23:59 that day the result is false, at midnight
    // it turns true.
    return DateOf(ADate) > KsefTokenLoginEndDate();
}

QString KsefTokenLoginEndText()
{
    return DateToStr(KsefTokenLoginEndDate());
}

QString KsefRecommendedMethodsText()
{
    return Format(QStringLiteral("„%s” (zalecane - certyfikat KSeF zamówiony w programie albo wczytany z plików z Aplikacji Podatnika KSeF), "
                                 "„%s” (certyfikat KSeF z magazynu certyfikatów programu, kwalifikowany podpis albo kwalifikowana pieczęć elektroniczna) "
                                 "albo „%s”"),
                  KsefAuthMethodText(TKsefAuthMethod::kamKsefCertificate), KsefAuthMethodText(TKsefAuthMethod::kamCertificate),
                  KsefAuthMethodText(TKsefAuthMethod::kamExternalSignature));
}

// Before the end it announces the deadline with the note on the draft regulation; afterwards it
// reports the deadline as past and leaves the note out.
QString KsefTokenDeadlineText(TKsefAuthMethod AMethod, TDateTime ANow)
{
    if (AMethod != TKsefAuthMethod::kamToken)
        return {};
    if (KsefTokenLoginEnded(ANow))
        return Format(QStringLiteral("Tokenem KSeF była możliwość logowania do %s (rozporządzenie w sprawie korzystania z KSeF) - KSeF może "
                                     "odrzucić token. Wybierz inną metodę: %s."),
                      KsefTokenLoginEndText(), KsefRecommendedMethodsText());
    return Format(QStringLiteral("Tokenem KSeF jest możliwość logowania do %s (rozporządzenie w sprawie korzystania z KSeF). Potem trzeba "
                                 "przejść na inną metodę: %s."),
                  KsefTokenLoginEndText(), KsefRecommendedMethodsText()) +
           QLatin1Char(' ') + KsefRegulationNote();
}

QString KsefTokenDeadlineWarning(TKsefAuthMethod AMethod, TDateTime ANow)
{
    const TDateTime day = DateOf(ANow);
    // Both ends of the period are included. The time of day was removed above, so the warning
    // lasts through the whole last day.
    if (AMethod != TKsefAuthMethod::kamToken || day < KsefTokenWarningStart() || day > KsefTokenLoginEndDate())
        return {};
    return Format(QStringLiteral("Tokenem KSeF jest możliwość logowania tylko do %s. Przed tą datą zmień metodę uwierzytelniania w "
                                 "ustawieniach KSeF firmy (zakładka „Dane dostępowe”) na %s."),
                  KsefTokenLoginEndText(), KsefRecommendedMethodsText()) +
           QLatin1Char(' ') + KsefRegulationNote();
}

QString KsefTokenDeadlineWarningOnce(TKsefAuthMethod AMethod, TDateTime ANow)
{
    return SettingsOnce(gKsefTokenWarningDay, KsefTokenDeadlineWarning(AMethod, ANow), ANow);
}

// Takes no date: the wording treats the deadline as past whenever it is called.
QString KsefTokenRejectedText(const QString& AResponse)
{
    return Format(QStringLiteral("KSeF odrzucił logowanie tokenem. Tokenem KSeF była możliwość logowania do %s - zmień metodę "
                                 "uwierzytelniania w ustawieniach KSeF firmy (zakładka „Dane dostępowe”) na %s. Odpowiedź KSeF: %s"),
                  KsefTokenLoginEndText(), KsefRecommendedMethodsText(), AResponse);
}

// ---- certificate expiry ----

TDateTime KsefLocalDate(TDateTime AUtc)
{
    // The conversion must precede the cut to a date: 23:30 UTC on 31 May is already 1 June at
    // UTC+2.
    return DateOf(KsefUtcToLocal(AUtc));
}

QString KsefLocalDateText(TDateTime AUtc)
{
    return AUtc == 0 ? QString() : DateToStr(KsefLocalDate(AUtc));
}

TDateTime KsefCertificateWarningFrom(TDateTime AValidTo)
{
    // For a certificate valid to 30 June the warnings start on 31 May.
    return KsefLocalDate(AValidTo) - 30;
}

bool KsefCertificateExpired(TDateTime AValidTo, TDateTime ANow)
{
    // Compares exact moments, not days, so a certificate can expire in the middle of its last day.
    // A missing date never counts as expired.
    return AValidTo > 0 && ANow > KsefUtcToLocal(AValidTo);
}

int KsefCertificateDaysLeft(TDateTime AValidTo, TDateTime ANow)
{
    // Both sides are whole days held as floating point, so the difference is rounded, not
    // truncated. From 28 June, at any hour, to 30 June gives 2, and the last day gives 0.
    return static_cast<int>(std::lround(KsefLocalDate(AValidTo) - DateOf(ANow)));
}

QString KsefDaysLeftText(int ADays)
{
    // Polish needs "dzień" for 1 and "dni" for larger numbers; 0 or less is worded as the last
    // day.
    if (ADays > 0)
        return Format(QStringLiteral("jeszcze %d %s"), ADays, ADays == 1 ? QStringLiteral("dzień") : QStringLiteral("dni"));
    return QStringLiteral("to ostatni dzień");
}

// Returns a fragment without a capital letter or full stop, because the callers place it inside
// their own sentences.
QString KsefCertificateRenewalText(TKsefCertificateType APurpose)
{
    if (APurpose == TKsefCertificateType::kctOffline)
        return QStringLiteral("zamów nowy certyfikat offline w ustawieniach KSeF firmy albo wczytaj nowy z plików z Aplikacji Podatnika KSeF");
    return QStringLiteral("zamów nowy certyfikat w ustawieniach KSeF firmy (zakładka „Dane dostępowe”) albo wczytaj nowy z plików z "
                          "Aplikacji Podatnika KSeF");
}

QString KsefCertificateExpiredText(TKsefCertificateType APurpose, TDateTime AValidTo)
{
    if (AValidTo <= 0)
        return {};
    if (APurpose == TKsefCertificateType::kctOffline)
        return Format(QStringLiteral("Certyfikat KSeF trybu offline wygasł %s - nie ma możliwości wystawiania faktur w trybie offline z kodem "
                                     "QR II. Aby je wystawiać, %s."),
                      KsefLocalDateText(AValidTo), KsefCertificateRenewalText(APurpose));
    return Format(QStringLiteral("Certyfikat KSeF do uwierzytelniania wygasł %s - KSeF go nie przyjmie. Aby logować się do KSeF, %s."),
                  KsefLocalDateText(AValidTo), KsefCertificateRenewalText(APurpose));
}

QString KsefCertificateExpiryWarning(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow)
{
    // Speaks from 30 days before the last day up to the exact moment of expiry. For a certificate
    // ending on 30 June at 12:00 local time, 10:00 that day still warns with "to ostatni dzień",
    // and 12:01 returns nothing.
    if (AValidTo <= 0 || DateOf(ANow) < KsefCertificateWarningFrom(AValidTo) || KsefCertificateExpired(AValidTo, ANow))
        return {};
    const QString days = KsefDaysLeftText(KsefCertificateDaysLeft(AValidTo, ANow));
    if (APurpose == TKsefCertificateType::kctOffline)
        return Format(QStringLiteral("Certyfikat KSeF trybu offline (kod QR II faktur offline) jest ważny do %s (%s). Przed tą datą %s."),
                      KsefLocalDateText(AValidTo), days, KsefCertificateRenewalText(APurpose));
    return Format(QStringLiteral("Certyfikat KSeF do uwierzytelniania jest ważny do %s (%s). Przed tą datą %s - po wygaśnięciu logowanie "
                                 "do KSeF tym certyfikatem nie będzie możliwe."),
                  KsefLocalDateText(AValidTo), days, KsefCertificateRenewalText(APurpose));
}

QString KsefCertificateStateText(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow)
{
    // The two texts exclude each other. With no date, or too early for a warning, the second
    // branch gives an empty string.
    return KsefCertificateExpired(AValidTo, ANow) ? KsefCertificateExpiredText(APurpose, AValidTo)
                                                  : KsefCertificateExpiryWarning(APurpose, AValidTo, ANow);
}

QString KsefCertificateExpiryWarningOnce(TKsefCertificateType APurpose, TDateTime AValidTo, TDateTime ANow)
{
    // Separate slots keep a warning about one certificate from silencing the other on the same
    // day.
    const int slot = APurpose == TKsefCertificateType::kctOffline ? 1 : 0;
    return SettingsOnce(gKsefCertificateWarningDay[slot], KsefCertificateExpiryWarning(APurpose, AValidTo, ANow), ANow);
}

// Lets the next warning of each kind appear again on the same day. Each slot is cleared on its
// own, not all three in one step.
void ResetKsefWarningMemory()
{
    gKsefTokenWarningDay = 0;
    gKsefCertificateWarningDay[0] = 0;
    gKsefCertificateWarningDay[1] = 0;
}
