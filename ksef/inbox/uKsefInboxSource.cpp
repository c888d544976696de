/*
 * Ties sending and fetching of invoices to one company's KSeF session. On construction each
 * adapter loads the connection data and any tokens of a remembered session, then builds the sender
 * or downloader that does the work. Those ask for an access token through a callback into
 * AccessToken, which lets the service renew FTokens when needed, so FInfo and FTokens are the
 * state shared by the requests of a run. Finish has to come after the last request, because it
 * hands the service the tokens as they stand then.
 */
#include "ksef/inbox/uKsefInboxSource.h"

namespace {

// The connection data and, when a remembered session is still good, its tokens.
void KsefAdapterOpen(TKsefService* AService, int ACompanyId, TKsefConnectionInfo& AInfo, TKsefTokens& ATokens)
{
    AInfo = AService->GetConnectionInfo(ACompanyId);
    TKsefSession session;
    // When nothing can be restored, ATokens stays as the caller had it, empty in both
    // constructors, and EnsureTokens has to obtain tokens later.
    if (AService->RestoreSession(AInfo, session))
        ATokens = session.Tokens;
}

} // namespace

// ---- gateway -----------------------------------------------------------------------------------------------

TKsefServiceInvoiceGateway::TKsefServiceInvoiceGateway(TKsefService* AService, int ACompanyId) : FService(AService)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Wysyłka faktur wymaga usługi KSeF."));
    KsefAdapterOpen(FService, ACompanyId, FInfo, FTokens);
    // The callback captures this; the adapter owns FSender, so the two go away together.
    FSender = std::make_unique<TKsefInvoiceSender>(&FService->Authenticator(FInfo.Environment), [this] { return AccessToken(); });
    FSender->SellerNip = FInfo.Company.Nip;
}

TKsefServiceInvoiceGateway::~TKsefServiceInvoiceGateway() = default;

QString TKsefServiceInvoiceGateway::AccessToken()
{
    // The result replaces FTokens, so a renewal serves the following requests too.
    FTokens = FService->EnsureTokens(FInfo, FTokens);
    return FTokens.AccessToken.Token();
}

TKsefSendResults TKsefServiceInvoiceGateway::Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink& AOnReference)
{
    FSender->OnReference = AOnReference;
    try {
        TKsefSendResults results = FSender->Send(AInvoices);
        FSender->OnReference = nullptr;
        return results;
    } catch (...) {
        // The sink belongs to this one call, so it is taken off on failure as well; otherwise
        // FSender would keep a callback whose captures may be gone.
        FSender->OnReference = nullptr;
        throw;
    }
}

TKsefSendResult TKsefServiceInvoiceGateway::Refresh(int AKey, const QString& ASessionReference, const QString& AInvoiceReference, bool AUpoOnly)
{
    return FSender->Refresh(AKey, ASessionReference, AInvoiceReference, AUpoOnly);
}

void TKsefServiceInvoiceGateway::Finish()
{
    FService->RememberSession(FInfo, FTokens);
}

// ---- source ------------------------------------------------------------------------------------------------

TKsefServiceInvoiceSource::TKsefServiceInvoiceSource(TKsefService* AService, int ACompanyId) : FService(AService)
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Pobieranie faktur wymaga usługi KSeF."));
    KsefAdapterOpen(FService, ACompanyId, FInfo, FTokens);
    FDownloader =
        std::make_unique<TKsefInvoiceDownloader>(&FService->Authenticator(FInfo.Environment).Api(), [this] { return AccessToken(); });
}

TKsefServiceInvoiceSource::~TKsefServiceInvoiceSource() = default;

QString TKsefServiceInvoiceSource::AccessToken()
{
    FTokens = FService->EnsureTokens(FInfo, FTokens);
    return FTokens.AccessToken.Token();
}

QString TKsefServiceInvoiceSource::LoginStep()
{
    // An empty text tells Fetch that no login is needed, and it then skips Login.
    if (!FService->NeedsAuthentication(FTokens))
        return {};
    switch (FInfo.Credentials.Method) {
    case TKsefAuthMethod::kamToken: return QStringLiteral("Logowanie do KSeF tokenem...");
    case TKsefAuthMethod::kamCertificate:
    case TKsefAuthMethod::kamTestCertificate:
        return QStringLiteral("Logowanie do KSeF podpisem certyfikatem - KSeF sprawdza certyfikat u wystawcy, to może potrwać kilka minut...");
    default: return QStringLiteral("Logowanie do KSeF...");
    }
}

void TKsefServiceInvoiceSource::Login()
{
    AccessToken();
}

TKsefInvoiceMetadataList TKsefServiceInvoiceSource::Query(TKsefInvoiceSubject ASubject, TDateTime AFrom, TDateTime& AHwm)
{
    // Listing goes by the date of permanent storage, not of issue, and AHwm returns the mark for
    // the next listing.
    return FDownloader->QueryAll(ASubject, TKsefInvoiceDateType::kidPermanentStorage, AFrom, 0, AHwm);
}

QByteArray TKsefServiceInvoiceSource::Download(const TKsefInvoiceMetadata& AMetadata)
{
    return FDownloader->Download(AMetadata);
}

void TKsefServiceInvoiceSource::Finish()
{
    FService->RememberSession(FInfo, FTokens);
}
