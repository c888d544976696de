/*
 * Takes one certificate request through KSeF: Start checks the limits, fetches the subject data,
 * makes a key, files the request and passes on to Complete, which polls the status, then downloads
 * and checks the certificate. Complete needs only the reference number and the key blob, so a
 * pending request can be finished later by calling it alone. Up to the filing, API calls run
 * through RefusalForTokenSession, which turns KSeF's refusal of the session into a request to sign
 * in with a signature.
 */
#include "ksef/uKsefEnrollment.h"

#include "platform/rtl/Format.h"

#include <QThread>

// AApi is borrowed, never deleted here, and must outlive this object. The token is a function,
// asked again before each API call, so a token renewed during the wait is picked up.
TKsefCertificateEnrollment::TKsefCertificateEnrollment(TKsefApiClient* AApi, const TAccessToken& AAccessToken, TKsefCertificateType AType)
    : FApi(AApi), FAccessToken(AAccessToken), FCertificateType(AType)
{
    if (!AApi)
        throw EArgumentNilException(QStringLiteral("Wniosek o certyfikat KSeF wymaga klienta API."));
    if (!AAccessToken)
        throw EArgumentNilException(QStringLiteral("Wniosek o certyfikat KSeF wymaga tokena dostępu."));
}

QString TKsefCertificateEnrollment::SignatureRequiredText()
{
    return QStringLiteral("KSeF nie przyjmuje wniosku o certyfikat KSeF po logowaniu tokenem KSeF. Wniosek wymaga jednorazowego logowania "
                          "podpisem: certyfikatem kwalifikowanym albo pieczęcią kwalifikowaną z magazynu certyfikatów programu albo podpisem poza "
                          "programem (podpis kwalifikowany, pieczęć kwalifikowana albo podpis zaufany - Profil Zaufany). Zaloguj się "
                          "podpisem i złóż wniosek ponownie.");
}

template <typename F>
auto TKsefCertificateEnrollment::RefusalForTokenSession(F&& ACall) -> decltype(ACall())
{
    try {
        // Returns whatever ACall returns, so one wrapper serves the limits, the subject data and
        // the filing.
        return ACall();
    } catch (const EKsefConnectionError&) {
        // A connection failure passes on unchanged; its handler stands first so that it never
        // reaches the test of codes below.
        throw;
    } catch (const EKsefError& e) {
        // 25001 is KSeF's refusal of a token session; API 2.6.0 answers the request itself with 25002 instead.
        if (e.Code() != 25001 && e.Code() != 25002)
            throw;
        throw EKsefEnrollmentNeedsSignature(SignatureRequiredText() + QStringLiteral(" Odpowiedź KSeF: ") + e.Message());
    }
}

TKsefOfflineEnrollmentResult TKsefCertificateEnrollment::Start(const QString& AName)
{
    TKsefOfflineEnrollmentResult result;
    // Asked before a key is made or anything is filed, so an exhausted limit ends the attempt with
    // nothing to clean up.
    result.Limits = RefusalForTokenSession([&] { return FApi->GetCertificateLimits(FAccessToken()); });
    const TKsefCertificateLimits& limits = result.Limits;
    if (!limits.CanRequest)
        throw EKsefOfflineCertificate(Format(QStringLiteral("KSeF nie przyjmie teraz wniosku o certyfikat - wykorzystano limit (wnioski: "
                                                            "pozostało %d z %d, aktywne certyfikaty: pozostało %d z %d). Unieważnij "
                                                            "niepotrzebny certyfikat."),
                                             limits.EnrollmentRemaining, limits.EnrollmentLimit, limits.CertificateRemaining,
                                             limits.CertificateLimit));
    const TKsefEnrollmentData data = RefusalForTokenSession([&] { return FApi->GetEnrollmentData(FAccessToken()); });
    QByteArray csr;
    {
        // The key object lives only in this block. The blob must be exported before it closes,
        // since afterwards the blob is all that remains of the private key.
        const std::unique_ptr<TKsefOfflineKey> key = TKsefOfflineKey::Generate();
        csr = key->BuildCsr(data);
        result.KeyBlob = key->ExportBlob();
    }
    result.ReferenceNumber =
        RefusalForTokenSession([&] { return FApi->EnrollCertificate(FAccessToken(), AName, FCertificateType, csr, 0); });
    // Complete returns a new result without limits, and the handler below builds another; the
    // limits are set aside here and put back on both paths.
    const TKsefCertificateLimits kept = result.Limits;
    try {
        if (Filed)
            Filed(result.ReferenceNumber, result.KeyBlob);
        result = Complete(result.ReferenceNumber, result.KeyBlob);
    } catch (const std::exception& e) {
        // KSeF has the request: the caller must get its number and key to finish it later.
        TKsefOfflineEnrollmentResult pending;
        // When Filed or Complete throws, the assignment from Complete has not happened, so result
        // still holds the number and key of the filed request.
        pending.ReferenceNumber = result.ReferenceNumber;
        pending.KeyBlob = result.KeyBlob;
        const auto* own = dynamic_cast<const Exception*>(&e);
        pending.Status.Description = own ? own->Message() : QString::fromUtf8(e.what());
        result = pending;
    }
    result.Limits = kept;
    return result;
}

TKsefOfflineEnrollmentResult TKsefCertificateEnrollment::Complete(const QString& AReferenceNumber, const QByteArray& AKeyBlob)
{
    TKsefOfflineEnrollmentResult result;
    result.ReferenceNumber = AReferenceNumber;
    result.KeyBlob = AKeyBlob;
    int waited = 0;
    int delay = 1000;
    for (;;) {
        result.Status = FApi->GetEnrollmentStatus(FAccessToken(), AReferenceNumber);
        // Tested after the query, so even a Timeout of 0 asks once, and each sleep is followed by
        // another query.
        if (!result.Status.IsPending() || waited >= Timeout)
            break;
        if (Sleep)
            Sleep(delay);
        else
            QThread::msleep(static_cast<unsigned long>(delay));
        // Adds up the requested delays, not the time spent in API calls. Delays run 1, 2, 4, then
        // 5 seconds; with a Timeout of 60000 the sum passes from 57000 to 62000, and the query
        // after that is the last.
        waited += delay;
        delay = 2 * delay >= 5000 ? 5000 : 2 * delay;
    }
    // A request still pending or turned down is not an exception: the caller gets a result without
    // a certificate and reads the reason from Status.
    if (!result.Status.IsIssued())
        return result;
    result.SerialNumber = result.Status.CertificateSerialNumber;
    const TKsefIssuedCertificates issued = FApi->RetrieveCertificates(FAccessToken(), {result.SerialNumber});
    const int index = IndexOfKsefIssuedCertificate(issued, result.SerialNumber);
    // From here on exceptions reach a direct caller of Complete, while Start turns them into a
    // pending result.
    if (index < 0)
        throw EKsefOfflineCertificate(Format(QStringLiteral("KSeF nie zwrócił certyfikatu %s."), result.SerialNumber));
    result.CertificateDer = issued[index].Der;
    const std::unique_ptr<TKsefOfflineKey> key = TKsefOfflineKey::Import(AKeyBlob);
    // A certificate is of use only with the private key it was issued for, so it is compared with
    // the key in the blob before being handed out.
    if (!key->PublicKeyMatches(result.CertificateDer))
        throw EKsefOfflineCertificate(Format(QStringLiteral("Certyfikat %s nie pasuje do klucza z wniosku (%s)."), result.SerialNumber,
                                             key->Algorithm() == TKsefKeyAlgorithm::kkaRsa ? QStringLiteral("RSA")
                                                                                            : QStringLiteral("ECDSA P-256")));
    return result;
}
