/*
 * Fetches one day's archive over HTTP straight into a file and sorts the outcome into three: a
 * finished file (true), no file for that day (false, on a 404), or an exception. The constructor
 * settles the base address once, and each download builds its URL from it and the date. A cancel
 * requested by the progress callback is held in a flag beside the transfer and comes before any
 * network error. The target file is kept only when the result is true.
 */
#include "contractors/whitelist/uWhiteListClient.h"
#include "platform/rtl/LibraryText.h"

#include "platform/net/HttpClient.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The daily file is some hundreds of megabytes: three hours is far beyond a working line, and under
// 1 KB/s for the response time-out the download cannot finish anyway.
constexpr int WhiteListDownloadDeadlineMs = 3 * 60 * 60 * 1000;
constexpr int WhiteListMinBytesPerSecond = 1024;

// Shared by the two ways a short body shows up: the client reporting an incomplete body, and a
// finished file whose size differs from the announced one.
[[noreturn]] void WhiteListPartial(std::int64_t AWritten, std::int64_t AAnnounced)
{
    throw EWhiteListError(Format(QStringLiteral("Plik z serwera MF został pobrany tylko częściowo (%d z %d bajtów)."), AWritten, AAnnounced));
}

} // namespace

TWhiteListHttpDownloader::TWhiteListHttpDownloader(const QString& ABaseUrl)
{
    // Blank input counts as empty and selects the default address.
    FBaseUrl = ABaseUrl.trimmed();
    if (FBaseUrl.isEmpty())
        FBaseUrl = QString::fromLatin1(DefaultBaseUrl);
    // BuildUrl joins its parts without a separator, so the slash has to be here.
    if (!FBaseUrl.endsWith(u'/'))
        FBaseUrl += u'/';
}

QString TWhiteListHttpDownloader::BuildUrl(const QString& ABaseUrl, TDateTime ADate)
{
    return ABaseUrl + WhiteListDateText(ADate) + QStringLiteral(".7z");
}

QString TWhiteListHttpDownloader::ConnectionErrorMessage(const QString& ADetails)
{
    QString s = Format(QStringLiteral("Nie można pobrać pliku z serwera MF (%s). Sprawdź połączenie z internetem."),
                       QStringLiteral("plik płaski Wykazu podatników VAT (MF)"));
    // Only the search is done in lower case; the details are appended below in their own spelling.
    const QString lower = ADetails.toLower();
    for (const char* word : {"certyfikat", "certificate", "ssl", "tls", "secure", "zabezpiecz"})
        if (lower.contains(QLatin1String(word))) {
            s += QStringLiteral(" Połączenie szyfrowane zostało odrzucone - program antywirusowy lub zapora może "
                                "przechwytywać połączenia HTTPS.");
            // One hint is enough, even when the details contain several of the words, as in "SSL
            // certificate".
            break;
        }
    if (!ADetails.trimmed().isEmpty())
        s += QStringLiteral(" Szczegóły: ") + ADetails.trimmed();
    return s;
}

bool TWhiteListHttpDownloader::Download(TDateTime ADate, const QString& ATargetFile, const TWhiteListProgressProc& AProgress)
{
    const QString folder = QFileInfo(ATargetFile).absolutePath();
    if (!QDir().mkpath(folder))
        throw EWhiteListError(QStringLiteral("Nie można utworzyć folderu %1.").arg(QDir::toNativeSeparators(folder)));

    THttpRequest request;
    request.Url = QUrl(BuildUrl(FBaseUrl, ADate));
    request.ConnectTimeoutMs = FConnectionTimeout;
    request.ResponseTimeoutMs = FResponseTimeout;
    // The file is large: a long deadline of its own, and a trickle under the low-speed limit ends it early.
    request.DeadlineMs = WhiteListDownloadDeadlineMs;
    request.MinBytesPerSecond = WhiteListMinBytesPerSecond;
    request.UserAgent = "QEV Software";

    bool result = false;
    bool cancelled = false;
    QFile target(ATargetFile);
    // Everything from opening the file to checking its size is inside this block, so that a
    // failure at any step reaches the clean-up in the catch.
    try {
        if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EWhiteListError(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(QDir::toNativeSeparators(ATargetFile), DeviceErrorText(target)));
        THttpResponse response;
        try {
            response = THttpClient::GetToDevice(request, target, [&](qint64 ADone, qint64 ATotal) {
                if (!AProgress)
                    return true;
                bool cancel = false;
                AProgress(TWhiteListProgress{TWhiteListStage::wlsDownload, ADone, ATotal}, cancel);
                // The flag stays set once raised, so the code after the transfer can tell a user's
                // cancel from a failure of the line.
                cancelled = cancelled || cancel;
                return !cancel;
            });
        } catch (const ENetIncompleteBody& e) {
            // A stopped transfer may also look like an incomplete body, so the cancel is tested
            // first.
            if (cancelled)
                throw EWhiteListCancelled(WhiteListCancelledMessage());
            WhiteListPartial(e.Received(), e.Expected());
        } catch (const ENetError& e) {
            if (cancelled)
                throw EWhiteListCancelled(WhiteListCancelledMessage());
            throw EWhiteListError(ConnectionErrorMessage(e.Message()));
        }
        if (cancelled)
            throw EWhiteListCancelled(WhiteListCancelledMessage());
        // Bytes still in the buffer are written out now: a full disk is reported here, and the
        // size compared below is the real one.
        if (!target.flush())
            throw EWhiteListError(QStringLiteral("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(ATargetFile), DeviceErrorText(target)));
        if (response.Status == 200) {
            bool known = false;
            const qint64 announced = response.Header("Content-Length").trimmed().toLongLong(&known);
            // Compared only when the header holds a positive number: 1000 announced and 900 on
            // disk raises, while a missing header skips the check.
            if (known && announced > 0 && target.size() != announced)
                WhiteListPartial(target.size(), announced);
            result = true;
        } else if (response.Status != 404) {
            throw EWhiteListError(Format(QStringLiteral("Serwer MF zwrócił błąd HTTP %d (%s) przy pobieraniu pliku płaskiego z dnia %s."),
                                         response.Status, QString::fromLatin1(response.ReasonPhrase).trimmed(),
                                         FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADate)));
        }
    } catch (...) {
        // The file is closed before it is removed, and the bare throw passes on the same exception
        // with its type.
        target.close();
        QFile::remove(ATargetFile);
        throw;
    }
    target.close();
    // A 404 may have left the server's error page in the target.
    if (!result)
        QFile::remove(ATargetFile);
    return result;
}
