/*
 * Sends invoices to KSeF and gathers each one's status, KSeF number and official receipt (UPO).
 * Send splits the list into an interactive group and up to two batch groups, RunGroup runs each of
 * them, and the results come back in the order of the input. Both ways open an encrypted session,
 * send, close it, poll for statuses and then fetch receipts, which are stored only after the UPO
 * checks at the top accept them. Refresh asks again later about an invoice whose outcome or
 * receipt was not ready. The access token is requested anew for every call that needs it, so a
 * long send does not depend on a single token.
 */
#include "ksef/outbox/uKsefInvoiceSend.h"

#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/XmlSignature.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/xml/Xml.h"
#include "platform/zip/Zip.h"


namespace {

// Compared as an exact string, so a receipt in any other namespace, even one differing only in its
// version, is not recognised.
const char* const kUpoNamespace = "http://upo.schematy.mf.gov.pl/KSeF/v4-3";
// A UPO page is a few hundred kilobytes at most; anything far bigger is not one.
constexpr qint64 kMaxUpoBytes = 64 * 1024 * 1024;

enum { kisInteractive = 0, kisBatchOnline = 1, kisBatchOffline = 2 };

// The root of a KSeF UPO of that session, or a null node.
TXmlNode KisUpoRootOf(const TXmlDocument& ADoc, const QString& ASessionReference)
{
    const TXmlNode root = ADoc.Root();
    if (root.IsNull() || root.Name() != QLatin1String("Potwierdzenie") || root.NamespaceUri() != QLatin1String(kUpoNamespace))
        return TXmlNode();
    const QString session = ASessionReference.trimmed();
    // An empty reference is refused first; otherwise it would match a receipt whose session
    // element is empty.
    if (session.isEmpty() || root.FirstChild(QStringLiteral("NumerReferencyjnySesji")).Text().trimmed() != session)
        return TXmlNode();
    return root;
}

// Why a receipt of ours is not taken as proof: a document of another seller, or a signature that does not hold.
QString KisUpoProofRefusal(const QByteArray& AUpo, const TXmlNode& ARoot, const QString& AWhat, const QString& ASellerNip)
{
    const QString company = ASellerNip.trimmed();
    // Every Dokument is checked, not just the one asked about: a single document of another seller
    // refuses the whole receipt. With an empty company NIP the first Dokument already refuses it.
    for (const TXmlNode& d : ARoot.Children()) {
        if (d.Name() != QLatin1String("Dokument"))
            continue;
        const QString seller = d.FirstChild(QStringLiteral("NipSprzedawcy")).Text().trimmed();
        if (company.isEmpty() || seller != company)
            return Format(QStringLiteral("UPO %s wystawiono dla sprzedawcy o NIP %s, a firma ma NIP %s - UPO nie zapisano."), AWhat,
                          seller.isEmpty() ? QStringLiteral("(brak)") : seller, company.isEmpty() ? QStringLiteral("(brak)") : company);
    }
    // The official receipts may come without a signature; one that is there must hold.
    const TXmlSignatureCheck signature = CheckXmlSignature(AUpo);
    // An unsigned receipt passes both signature tests. A signed one must verify and also cover the
    // whole document, since a valid signature over a fragment says nothing about the rest.
    if (signature.Signed && !signature.Verified)
        return Format(QStringLiteral("Podpis UPO %s jest nieprawidłowy (%s) - UPO nie zapisano."), AWhat, signature.Reason);
    if (signature.Signed && !signature.CoversDocument)
        return Format(QStringLiteral("Podpis UPO %s nie obejmuje całego dokumentu - UPO nie zapisano."), AWhat);
    return QString();
}

} // namespace

// Answers two separate questions. Matches says that the receipt concerns this invoice and session,
// and Refusal says why such a receipt is still no proof. Refusal is filled only when Matches is
// set, so a caller must look at both before storing anything.
TKsefUpoCheck KsefCheckInvoiceUpo(const QByteArray& AUpo, const QString& ASessionReference, const QString& AKsefNumber, const QString& AHash,
                                  const QString& ASellerNip)
{
    TKsefUpoCheck check;
    const QString number = AKsefNumber.trimmed().toUpper();
    const QString hash = AHash.trimmed();
    // Without this an empty number or hash would equal an empty element in the receipt and count
    // as a match.
    if (number.isEmpty() || hash.isEmpty())
        return check;
    try {
        const TXmlDocument doc = TXmlDocument::Parse(AUpo, kMaxUpoBytes);
        const TXmlNode root = KisUpoRootOf(doc, ASessionReference);
        if (root.IsNull())
            return check;
        // Number and hash must agree within the same Dokument, because a receipt may list many
        // invoices. The number is compared in upper case, but the hash exactly, as case is
        // significant in Base64.
        for (const TXmlNode& d : root.Children())
            if (d.Name() == QLatin1String("Dokument") &&
                d.FirstChild(QStringLiteral("NumerKSeFDokumentu")).Text().trimmed().toUpper() == number &&
                d.FirstChild(QStringLiteral("SkrotDokumentu")).Text().trimmed() == hash)
                check.Matches = true;
        if (check.Matches)
            check.Refusal = KisUpoProofRefusal(AUpo, root, QStringLiteral("faktury ") + number, ASellerNip);
    } catch (const EXmlError&) {
        return TKsefUpoCheck(); // not XML: not a receipt
    }
    return check;
}

bool KsefUpoConfirmsInvoice(const QByteArray& AUpo, const QString& ASessionReference, const QString& AKsefNumber, const QString& AHash,
                            const QString& ASellerNip)
{
    const TKsefUpoCheck check = KsefCheckInvoiceUpo(AUpo, ASessionReference, AKsefNumber, AHash, ASellerNip);
    return check.Matches && check.Refusal.isEmpty();
}

// Checks a page of the session's collective receipt. No particular invoice is looked for, only the
// session reference, the seller of every Dokument and the signature.
bool KsefUpoNamesSession(const QByteArray& AUpo, const QString& ASessionReference, const QString& ASellerNip)
{
    try {
        const TXmlDocument doc = TXmlDocument::Parse(AUpo, kMaxUpoBytes);
        const TXmlNode root = KisUpoRootOf(doc, ASessionReference);
        return !root.IsNull() && KisUpoProofRefusal(AUpo, root, QStringLiteral("sesji ") + ASessionReference.trimmed(), ASellerNip).isEmpty();
    } catch (const EXmlError&) {
        return false; // not XML: not a page of this session
    }
}

// A duplicate counts as accepted because KSeF already holds the invoice, under the number given to
// it earlier.
bool SendResultAccepted(const TKsefSendResult& AResult)
{
    return AResult.Status.IsAccepted() || AResult.Status.IsDuplicate();
}

// Without an invoice reference there is nothing to ask KSeF about, so an invoice that was never
// sent is not pending. One that was sent stays pending until its status says accepted, duplicate
// or rejected, also when polling failed.
bool SendResultPending(const TKsefSendResult& AResult)
{
    return !AResult.InvoiceReference.isEmpty() && !SendResultAccepted(AResult) && !AResult.Status.IsRejected();
}

// A duplicate gets the number of the invoice accepted earlier, not one from this session; anything
// still open or rejected gives an empty string.
QString SendResultKsefNumber(const TKsefSendResult& AResult)
{
    if (AResult.Status.IsAccepted())
        return AResult.Status.KsefNumber;
    if (AResult.Status.IsDuplicate())
        return AResult.Status.OriginalKsefNumber;
    return {};
}

// An error noted while sending or checking the receipt goes before the status text, so an accepted
// invoice can still show why its UPO was refused.
QString SendResultErrorText(const TKsefSendResult& AResult)
{
    if (!AResult.Error.isEmpty())
        return AResult.Error;
    if (AResult.Status.IsDuplicate())
        return Format(QStringLiteral("Faktura była już przyjęta w KSeF (numer %s)."), AResult.Status.OriginalKsefNumber);
    return AResult.Status.Text();
}

TKsefInvoiceSender::TKsefInvoiceSender(TKsefAuthenticator* AAuthenticator, TAccessToken AAccessToken)
    : FAuthenticator(AAuthenticator), FAccessToken(std::move(AAccessToken))
{
    if (!AAuthenticator)
        throw EArgumentNilException(QStringLiteral("Wysyłka faktur do KSeF wymaga klienta API."));
    // The member is tested because the parameter has already been moved from.
    if (!FAccessToken)
        throw EArgumentNilException(QStringLiteral("Wysyłka faktur do KSeF wymaga tokena dostępu."));
}

// A Sleep function set by the caller replaces the real pause entirely; the polling loops still
// count the milliseconds they asked for.
void TKsefInvoiceSender::Wait(int AMilliseconds)
{
    if (Sleep)
        Sleep(AMilliseconds);
    else
        WorkSleep(AMilliseconds); // a stop request ends the wait, and the next request ends cancelled

}

// Called first with the session alone and again once the invoice has its own reference, so the
// caller can keep both before the outcome is known.
void TKsefInvoiceSender::Report(int AKey, const QString& ASessionReference, const QString& AInvoiceReference) const
{
    if (OnReference && !ASessionReference.isEmpty())
        OnReference(TKsefSentReference{AKey, ASessionReference, AInvoiceReference});
}

// SHA-256 in Base64, the form in which hashes are compared with the receipts and with the statuses
// of a batch session.
QString TKsefInvoiceSender::HashOf(const QByteArray& AData)
{
    return KsefBase64Encode(KsefSha256(AData));
}

// Files are named by position, 1.xml, 2.xml and so on, not by Key. Results are matched back by
// hash, so the names carry no meaning later.
QByteArray TKsefInvoiceSender::BatchPackage(const TKsefOutgoingInvoices& AInvoices)
{
    TZipWriter zip{QString()};
    for (qsizetype i = 0; i < AInvoices.size(); ++i)
        zip.AddData(QStringLiteral("%1.xml").arg(i + 1), AInvoices[i].Xml);
    return zip.CloseToMemory();
}

// Corrections always go interactively, as SendBatch refuses them. Online and offline invoices go
// in separate batches, because the offline flag belongs to the whole batch session. With
// BatchThreshold 3, four online invoices, two offline and one correction give an interactive group
// of three (the correction and the offline ones) and one online batch of four.
TKsefSendResults TKsefInvoiceSender::Send(const TKsefOutgoingInvoices& AInvoices)
{
    TKsefSendResults results;
    for (const TKsefOutgoingInvoice& invoice : AInvoices) {
        // One result per invoice is prepared up front, so that RunGroup can write into it by
        // index.
        TKsefSendResult r;
        r.Key = invoice.Key;
        results.append(r);
    }
    QList<int> corrections, offline, online;
    for (int i = 0; i < AInvoices.size(); ++i) {
        // Tested before Offline: an offline invoice that is also a correction must land in the
        // interactive group.
        if (!AInvoices[i].HashOfCorrectedInvoice.isEmpty())
            corrections.append(i);
        else if (AInvoices[i].Offline)
            offline.append(i);
        else
            online.append(i);
    }
    // A threshold of zero or less turns batch sending off.
    const auto batched = [this](const QList<int>& AGroup) { return BatchThreshold > 0 && AGroup.size() >= BatchThreshold; };
    const bool onlineBatch = batched(online);
    const bool offlineBatch = batched(offline);
    QList<int> interactive = corrections;
    if (!onlineBatch)
        interactive += online;
    if (!offlineBatch)
        interactive += offline;
    RunGroup(AInvoices, interactive, kisInteractive, results);
    if (onlineBatch)
        RunGroup(AInvoices, online, kisBatchOnline, results);
    if (offlineBatch)
        RunGroup(AInvoices, offline, kisBatchOffline, results);
    return results;
}

// An EKsefError that leaves a whole group, for example when its session cannot be opened, becomes
// the error of each invoice in that group, and the remaining groups still run.
void TKsefInvoiceSender::RunGroup(const TKsefOutgoingInvoices& AInvoices, const QList<int>& AIndexes, int AMode, TKsefSendResults& AResults)
{
    if (AIndexes.isEmpty())
        return;
    TKsefOutgoingInvoices group;
    for (int i : AIndexes)
        group.append(AInvoices[i]);
    TKsefSendResults groupResults;
    try {
        groupResults = AMode == kisInteractive ? SendInteractive(group) : SendBatch(group, AMode == kisBatchOffline);
    } catch (const EKsefError& e) {
        groupResults.clear();
        for (const TKsefOutgoingInvoice& invoice : group) {
            TKsefSendResult r;
            r.Key = invoice.Key;
            r.Error = e.Message();
            groupResults.append(r);
        }
    }
    // Result k of the group belongs to input position AIndexes[k]: with indexes 2 and 0, the first
    // group result goes to position 2. Both senders must therefore return one result per invoice,
    // in the order given.
    for (int k = 0; k < AIndexes.size(); ++k)
        AResults[AIndexes[k]] = groupResults[k];
}

// Called for every attempt to open a session, so each attempt has its own symmetric key. The
// caller has to Clear the data on every way out.
TKsefEncryptionData TKsefInvoiceSender::OpenEncryption()
{
    const TKsefPublicKey key = FAuthenticator->PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption);
    return KsefCreateEncryptionData(key.Certificate, key.PublicKeyId);
}

// Only an accepted invoice is asked about; a duplicate is left without a receipt here. A failure
// never changes the status: the invoice stays accepted and only Upo stays empty.
void TKsefInvoiceSender::FetchInvoiceUpo(TKsefSendResult& AResult, const QString& AHash)
{
    if (!AResult.Status.IsAccepted() || AResult.Status.KsefNumber.isEmpty())
        return;
    AResult.Upo.clear();
    try {
        const QByteArray upo = Api().DownloadInvoiceUpo(FAccessToken(), AResult.SessionReference, AResult.Status.KsefNumber);
        // After sending, the hash comes from the XML that was sent. Refresh has no XML and passes
        // an empty hash, so the one KSeF reported is used.
        const QString hash = AHash.isEmpty() ? AResult.Status.InvoiceHash : AHash;
        // Only the receipt of this very invoice counts; anything else is fetched again later. A receipt of it
        // that is no proof (another seller, a broken signature) is refused with its reason.
        const TKsefUpoCheck check = KsefCheckInvoiceUpo(upo, AResult.SessionReference, AResult.Status.KsefNumber, hash, SellerNip);
        // Three outcomes: a good receipt is stored, a matching but refused one leaves its reason
        // in Error, and one that does not match leaves no trace.
        if (check.Matches && check.Refusal.isEmpty())
            AResult.Upo = QString::fromUtf8(upo);
        else if (!check.Refusal.isEmpty())
            AResult.Error = check.Refusal;
    } catch (const EKsefError&) {
        AResult.Upo.clear(); // left for a later refresh
    }
}

// Sends one by one in a single online session. The session is closed before polling starts, and
// invoices without a reference take no part in the polling.
TKsefSendResults TKsefInvoiceSender::SendInteractive(const TKsefOutgoingInvoices& AInvoices)
{
    TKsefSendResults results;
    for (const TKsefOutgoingInvoice& invoice : AInvoices) {
        TKsefSendResult r;
        r.Key = invoice.Key;
        results.append(r);
    }
    if (AInvoices.isEmpty())
        return results;

    TKsefEncryptionData encryption;
    TKsefOnlineSession session;
    // At most two attempts. Error 21470 on the first one drops the remembered public keys, and
    // OpenEncryption then asks for the key again; any other error, or a second failure, goes to
    // the caller.
    for (int attempt = 0;; ++attempt) {
        try {
            encryption = OpenEncryption();
            session = Api().OpenOnlineSession(FAccessToken(), encryption.EncryptedSymmetricKey, encryption.InitializationVector,
                                              encryption.PublicKeyId);
            break;
        } catch (const EKsefError& e) {
            encryption.Clear();
            if (e.Code() != 21470 || attempt > 0)
                throw;
            FAuthenticator->InvalidatePublicKeys();
        } catch (...) {
            encryption.Clear();
            throw;
        }
    }

    // Reported before the first invoice goes out, so the caller knows the session even if sending
    // breaks off halfway.
    for (const TKsefOutgoingInvoice& invoice : AInvoices)
        Report(invoice.Key, session.ReferenceNumber, QString());
    // A rate limit or a lost connection would hit the following invoices too, so it stops the
    // rest; another KSeF error costs only its own invoice. If the third of five meets the rate
    // limit, the first two keep their references, the third has the error, and the last two are
    // marked as not sent.
    QString stop;
    try {
        for (int i = 0; i < AInvoices.size(); ++i) {
            TKsefSendResult& r = results[i];
            r.SessionReference = session.ReferenceNumber;
            if (!stop.isEmpty()) {
                r.Error = QStringLiteral("Nie wysłano: ") + stop;
                continue;
            }
            const TKsefOutgoingInvoice& invoice = AInvoices[i];
            try {
                r.InvoiceReference = Api().SendOnlineInvoice(FAccessToken(), session.ReferenceNumber, invoice.Xml, encryption.SymmetricKey,
                                                             encryption.InitializationVector, invoice.Offline, invoice.HashOfCorrectedInvoice);
                Report(invoice.Key, session.ReferenceNumber, r.InvoiceReference);
            } catch (const EKsefRateLimit& e) {
                // Handlers are tried in order, so the two specific ones must stay above
                // EKsefError, or sending would not stop.
                r.Error = e.Message();
                stop = e.Message();
            } catch (const EKsefConnectionError& e) {
                r.Error = e.Message();
                stop = e.Message();
            } catch (const EKsefError& e) {
                r.Error = e.Message();
            }
        }
    } catch (...) {
        // Reached by exceptions that the inner handlers do not take. The key is wiped and the
        // session closed before the same exception goes on.
        encryption.Clear();
        try {
            Api().CloseOnlineSession(FAccessToken(), session.ReferenceNumber);
        } catch (const EKsefError&) {
            // the first failure is the one the caller needs to see
        }
        throw;
    }
    // Nothing more is encrypted from here on, so the key does not stay in memory during the
    // polling.
    encryption.Clear();
    try {
        Api().CloseOnlineSession(FAccessToken(), session.ReferenceNumber);
    } catch (const EKsefError&) {
        // KSeF closes an idle session itself; the invoices already sent stand
    }

    // Only the pauses count towards PollTimeout, not the time of the requests. The limit is tested
    // after a round, so there is always at least one: with PollTimeout 1000 the statuses are asked
    // for at once and again after 1000 ms.
    int pause = 1000;
    int waited = 0;
    for (;;) {
        bool pending = false;
        for (int i = 0; i < results.size(); ++i) {
            TKsefSendResult& r = results[i];
            // Settled invoices are skipped, so an accepted one is not asked about, nor its receipt
            // downloaded, in every round.
            if (r.InvoiceReference.isEmpty() || SendResultAccepted(r) || r.Status.IsRejected())
                continue;
            try {
                r.Status = Api().GetSessionInvoiceStatus(FAccessToken(), session.ReferenceNumber, r.InvoiceReference);
                if (r.Status.IsAccepted())
                    FetchInvoiceUpo(r, HashOf(AInvoices[i].Xml));
            } catch (const EKsefError&) {
                // polled again in the next round or by a later refresh
            }
            // After a failed request the status is still the old one, so the invoice counts as
            // pending and the loop goes on.
            pending = pending || SendResultPending(r);
        }
        if (!pending || waited >= PollTimeout)
            break;
        Wait(pause);
        waited += pause;
        pause = NextPause(pause);
    }

    bool anyAccepted = false, anyPending = false;
    for (const TKsefSendResult& r : results) {
        anyAccepted = anyAccepted || SendResultAccepted(r);
        anyPending = anyPending || SendResultPending(r);
    }
    // Asked for only once no invoice is pending and at least one was accepted. The receipt
    // concerns the session, so every result gets the same pages, a rejected one too.
    if (anyAccepted && !anyPending) {
        const QStringList pages = SessionUpo(session.ReferenceNumber, SessionUpoTimeout);
        for (TKsefSendResult& r : results)
            r.SessionUpo = pages;
    }
    return results;
}

// Sends all invoices as one ZIP cut into encrypted parts. A failure while uploading or closing
// marks the whole package as not sent; after closing, each invoice gets its own status, found by
// hash.
TKsefSendResults TKsefInvoiceSender::SendBatch(const TKsefOutgoingInvoices& AInvoices, bool AOffline)
{
    TKsefSendResults results;
    QStringList hashes;
    for (const TKsefOutgoingInvoice& invoice : AInvoices) {
        if (!invoice.HashOfCorrectedInvoice.isEmpty())
            throw EArgumentException(QStringLiteral("Korektę techniczną wysyła się tylko w sesji interaktywnej."));
        TKsefSendResult r;
        r.Key = invoice.Key;
        results.append(r);
        // Kept in the order of the invoices; it is the only link between an invoice and its entry
        // in the session's list.
        hashes.append(HashOf(invoice.Xml));
    }
    if (AInvoices.isEmpty())
        return results;

    const QByteArray package = BatchPackage(AInvoices);
    // At least 1, because a zero step would never end the loop below. A package of 25 bytes with
    // PartSize 10 gives parts of 10, 10 and 5.
    const int partSize = std::max(PartSize, 1);
    QList<QByteArray> plainParts;
    for (qsizetype at = 0; at < package.size(); at += partSize)
        plainParts.append(package.mid(at, partSize));

    TKsefEncryptionData encryption;
    QList<QByteArray> encrypted;
    TKsefBatchSession session;
    for (int attempt = 0;; ++attempt) {
        try {
            encryption = OpenEncryption();
            // A second attempt has a new key, so the parts encrypted with the previous one are
            // dropped and made again from the plain parts.
            encrypted.clear();
            TKsefBatchParts parts;
            for (int i = 0; i < plainParts.size(); ++i) {
                encrypted.append(KsefAesEncrypt(encryption.SymmetricKey, encryption.InitializationVector, plainParts[i]));
                TKsefBatchPart part;
                part.OrdinalNumber = i + 1;
                // Size and hash of a part describe its encrypted bytes, which are what gets
                // uploaded, while the session call below takes the size and hash of the whole
                // plain package.
                part.FileSize = encrypted.last().size();
                part.FileHash = HashOf(encrypted.last());
                AddKsefBatchPart(parts, part);
            }
            session = Api().OpenBatchSession(FAccessToken(), encryption.EncryptedSymmetricKey, encryption.InitializationVector,
                                             encryption.PublicKeyId, package.size(), HashOf(package), parts, AOffline);
            // The parts are already encrypted, so the key is not needed for the upload.
            encryption.Clear();
            break;
        } catch (const EKsefError& e) {
            encryption.Clear();
            if (e.Code() != 21470 || attempt > 0)
                throw;
            FAuthenticator->InvalidatePublicKeys();
        } catch (...) {
            encryption.Clear();
            throw;
        }
    }
    for (TKsefSendResult& r : results) {
        r.SessionReference = session.ReferenceNumber;
        Report(r.Key, session.ReferenceNumber, QString());
    }

    try {
        for (int i = 0; i < encrypted.size(); ++i) {
            // The address is looked up by the part's ordinal number, which starts at 1, so the
            // order in which KSeF lists the uploads does not matter.
            const int index = IndexOfKsefPartUpload(session.Uploads, i + 1);
            if (index < 0)
                throw EKsefError(Format(QStringLiteral("KSeF nie podał adresu wysyłki części %d paczki."), i + 1), 0, 0, QString());
            // The upload goes to KSeF's storage with KSeF's headers only: never the access token.
            Api().UploadBatchPart(session.Uploads[index], encrypted[i]);
        }
        Api().CloseBatchSession(FAccessToken(), session.ReferenceNumber);
    } catch (const EKsefError& e) {
        for (TKsefSendResult& r : results)
            r.Error = QStringLiteral("Nie wysłano paczki faktur: ") + e.Message();
        return results;
    }

    TKsefSessionStatus status;
    int pause = 1000;
    int waited = 0;
    for (;;) {
        try {
            status = Api().GetSessionStatus(FAccessToken(), session.ReferenceNumber);
        } catch (const EKsefError&) {
            // Reset so that a failed request counts as not finished yet; polling goes on until
            // BatchTimeout.
            status = TKsefSessionStatus();
        }
        if (status.IsSuccess() || status.IsFailed() || waited >= BatchTimeout)
            break;
        Wait(pause);
        waited += pause;
        pause = NextPause(pause);
    }

    // Asked for even after a timeout or a failed session, since single invoices may already have a
    // status.
    TKsefInvoiceStatuses statuses;
    try {
        statuses = Api().GetSessionInvoices(FAccessToken(), session.ReferenceNumber);
    } catch (const EKsefError&) {
        statuses.clear();
    }
    for (int i = 0; i < results.size(); ++i) {
        TKsefSendResult& r = results[i];
        const int found = IndexOfKsefInvoiceHash(statuses, hashes[i]);
        if (found >= 0) {
            r.InvoiceReference = statuses[found].ReferenceNumber;
            r.Status = statuses[found];
            Report(r.Key, session.ReferenceNumber, r.InvoiceReference);
            if (r.Status.IsAccepted())
                FetchInvoiceUpo(r, hashes[i]);
        } else if (status.IsFailed()) {
            r.Error = QStringLiteral("Sesja wsadowa odrzucona: ") + status.Text();
        } else {
            // Covers a timeout, a list that could not be fetched and an invoice missing from it.
            // InvoiceReference stays empty, so SendResultPending is false for it.
            r.Error = QStringLiteral("Paczka faktur jeszcze w przetwarzaniu - wyślij ponownie później (KSeF rozpozna fakturę już przyjętą).");
        }
    }
    bool anyAccepted = false;
    for (const TKsefSendResult& r : results)
        anyAccepted = anyAccepted || SendResultAccepted(r);
    // The session has already finished, so a timeout of 0 is enough: one question without waiting.
    if (anyAccepted && status.IsSuccess()) {
        const QStringList pages = SessionUpo(session.ReferenceNumber, 0);
        for (TKsefSendResult& r : results)
            r.SessionUpo = pages;
    }
    return results;
}

// Gives all pages of the session's receipt or none, never a part of them. ATimeout 0 means a
// single status question; a failed question ends the wait with an empty list.
QStringList TKsefInvoiceSender::SessionUpo(const QString& ASessionReference, int ATimeout)
{
    QStringList pages;
    const QString reference = ASessionReference.trimmed();
    if (reference.isEmpty())
        return pages;
    int pause = 1000;
    int waited = 0;
    for (;;) {
        TKsefSessionStatus status;
        try {
            status = Api().GetSessionStatus(FAccessToken(), reference);
        } catch (const EKsefError&) {
            return pages;
        }
        // A successful session may not have its pages listed yet; that case falls through to the
        // wait below.
        if (status.IsSuccess() && !status.UpoPages.isEmpty()) {
            try {
                for (const TKsefUpoPage& page : status.UpoPages) {
                    const QByteArray upo = Api().DownloadSessionUpo(FAccessToken(), reference, page.ReferenceNumber);
                    // A page that is not this session's receipt drops them all, to be fetched again later.
                    if (!KsefUpoNamesSession(upo, reference, SellerNip))
                        return {};
                    pages.append(QString::fromUtf8(upo));
                }
            } catch (const EKsefError&) {
                // Pages downloaded before the failure are dropped, so a partial receipt is not
                // taken for the full one.
                pages.clear();
            }
            return pages;
        }
        if (status.IsFailed() || waited >= ATimeout)
            return pages;
        Wait(pause);
        waited += pause;
        pause = NextPause(pause);
    }
}

// For an invoice sent earlier, known only by its references. Unlike while sending, a KSeF error
// from the status request goes to the caller. With AUpoOnly the status is not asked for and stays
// at its default, and only the session's receipt is fetched.
TKsefSendResult TKsefInvoiceSender::Refresh(int AKey, const QString& ASessionReference, const QString& AInvoiceReference, bool AUpoOnly)
{
    TKsefSendResult r;
    r.Key = AKey;
    r.SessionReference = ASessionReference;
    r.InvoiceReference = AInvoiceReference;
    if (!AUpoOnly) {
        r.Status = Api().GetSessionInvoiceStatus(FAccessToken(), ASessionReference, AInvoiceReference);
        FetchInvoiceUpo(r, QString());
    }
    if (AUpoOnly || SendResultAccepted(r))
        r.SessionUpo = SessionUpo(ASessionReference, 0);
    return r;
}
