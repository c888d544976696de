/*
 * Fetches the maker's questions and answers, stores them, and finds entries by search or as
 * suggestions for a typed question. The HTTP client posts a request and extracts the reply text,
 * the updater checks and parses it page by page, and ApplyDownload passes the collected entries
 * and their revision to the repository. Entries travel as TAppMessage, with the question in Title
 * and the answer in Content, so most of the work is done by code shared with messages. Both
 * searches match against the szukaj column, so query words must be folded the same way as its
 * text.
 */
#include "server/uAppFaq.h"

#include "server/uAppMessageText.h"
#include "server/uServerMigrations.h"

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"

#include <QCollator>
#include <QJsonDocument>
#include <QLocale>
#include <algorithm>

namespace {

// The values are positional, so their order must follow the fields of TAppContentListTexts; a
// swapped pair of texts would still compile. Keep the %1 markers, which take the entry number and
// the bad date.
const TAppContentListTexts& FaqListTexts()
{
    static const TAppContentListTexts texts{
        QStringLiteral("faq"),
        false,
        QStringLiteral("Pytania i odpowiedzi z serwera mają nieprawidłowy podpis - pominięto je."),
        QStringLiteral("Nieprawidłowe dane pytań i odpowiedzi z serwera."),
        QStringLiteral("Pytania i odpowiedzi z serwera dotyczą innego zapytania - pominięto je."),
        QStringLiteral("Dane z serwera nie są pytaniami i odpowiedziami - pominięto je."),
        QStringLiteral("Nieprawidłowa rewizja pytań i odpowiedzi z serwera."),
        QStringLiteral("Dane z serwera nie zawierają listy pytań i odpowiedzi."),
        QStringLiteral("Nieprawidłowy numer pytania i odpowiedzi z serwera."),
        QStringLiteral("Wpis %1 z serwera nie ma pytania."),
        QStringLiteral("Nieprawidłowa data w pytaniach i odpowiedziach z serwera: %1."),
    };
    return texts;
}

// The query must stand on a row and select FaqListColumns. Pass true for AContent only when tresc
// is selected as well; otherwise Content stays empty, as in lists.
TAppMessage FaqRead(const TDbQuery& Q, bool AContent)
{
    TAppMessage m;
    m.Id = Q.FieldByName(QStringLiteral("id_wiadomosci")).AsInteger();
    m.Revision = Q.FieldByName(QStringLiteral("rewizja")).AsInt64();
    m.Title = Q.FieldByName(QStringLiteral("pytanie")).AsString();
    m.Category = Q.FieldByName(QStringLiteral("kategoria")).AsString();
    m.PublishedAt = Q.FieldByName(QStringLiteral("opublikowano")).AsDateTime();
    if (AContent)
        m.Content = Q.FieldByName(QStringLiteral("tresc")).AsString();
    return m;
}

// Must hold every column that FaqRead reads unconditionally. Callers append further columns with a
// leading comma.
const QString FaqListColumns = QStringLiteral("id_wiadomosci, rewizja, pytanie, kategoria, opublikowano");

// Written in lower case without Polish diacritics, because SuggestWords compares whole folded
// words exactly. Words under three letters need no entry, as they are dropped by length.
const QStringList& FaqStopWords()
{
    static const QStringList words{
        QStringLiteral("jak"),   QStringLiteral("czy"),   QStringLiteral("sie"),    QStringLiteral("nie"),   QStringLiteral("dla"),
        QStringLiteral("oraz"),  QStringLiteral("albo"),  QStringLiteral("lub"),    QStringLiteral("ale"),   QStringLiteral("jest"),
        QStringLiteral("tak"),   QStringLiteral("gdy"),   QStringLiteral("jaki"),   QStringLiteral("jaka"),  QStringLiteral("jakie"),
        QStringLiteral("jakiej"), QStringLiteral("jakim"), QStringLiteral("ktory"), QStringLiteral("ktora"), QStringLiteral("ktore"),
        QStringLiteral("kiedy"), QStringLiteral("gdzie"), QStringLiteral("jesli"),  QStringLiteral("jezeli"), QStringLiteral("czym"),
        QStringLiteral("jako"),  QStringLiteral("aby"),   QStringLiteral("zeby"),   QStringLiteral("przy"),  QStringLiteral("bez"),
        QStringLiteral("pod"),   QStringLiteral("nad"),   QStringLiteral("mam"),    QStringLiteral("moge")};
    return words;
}

bool FaqTrimChar(QChar c)
{
    static const QString chars = QString::fromUtf8(".,;:!?()\"'-/„”«»");
    return chars.contains(c);
}

// Each stem adds a LIKE condition and a parameter to the query in Suggest, so this bounds the
// statement for a long text.
constexpr int FaqMaxStems = 12;

} // namespace

// The kind field tells this request from one for messages, since both the address and the reply
// field carry the name "messages".
QByteArray TAppFaqHttpServer::RequestBody(const QString& AProduct, qint64 ASince)
{
    return MakerServerJsonBody(
        {{QStringLiteral("product"), AProduct}, {QStringLiteral("since"), ASince}, {QStringLiteral("kind"), QStringLiteral("faq")}});
}

// The path is appended without a separator, so FBaseUrl has to end with a slash.
QString TAppFaqHttpServer::Faq(const QString& AProduct, qint64 ASince)
{
    const TGatewayReply reply = MakerServerPost(FBaseUrl + QStringLiteral("messages"), RequestBody(AProduct, ASince));
    return ParseResponse(reply.Status, TAppMessageHttpServer::ReplyText(reply));
}

// Takes out one case before the shared parser: ok is true but messages is missing, empty or not a
// string, as in {"ok":true}. That gets an error naming questions and answers. Other replies,
// including bodies that aren't JSON and refusals, go to the message parser with the status code.
QString TAppFaqHttpServer::ParseResponse(int AStatusCode, const QString& ABody)
{
    const QJsonDocument doc = QJsonDocument::fromJson(ABody.toUtf8());
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        const QJsonValue ok = o.value(QStringLiteral("ok")), list = o.value(QStringLiteral("messages"));
        if (ok.isBool() && ok.toBool() && (!list.isString() || list.toString().isEmpty()))
            throw EAppMessageError(QStringLiteral("Serwer QEV nie zwrócił pytań i odpowiedzi."));
    }
    return TAppMessageHttpServer::ParseResponse(AStatusCode, ABody, QStringLiteral("messages"));
}

// The three texts cover a missing connection, an unsupported database and an empty product code,
// in that order. The state is kept under its own table name, apart from the entries.
TAppFaqRepository::TAppFaqRepository(TDbConnection* AConnection, const QString& AProduct)
    : TAppContentStore(AConnection, AProduct,
                       {QStringLiteral("Pytania i odpowiedzi wymagają połączenia z bazą danych."),
                        QStringLiteral("Pytania i odpowiedzi są obsługiwane w bazach SQL Server i SQLite (wybrano: %1)."),
                        QStringLiteral("Pytania i odpowiedzi wymagają kodu programu.")},
                       AppFaqModule(), QStringLiteral("pytanie_odpowiedz_stan"))
{
}

// The static table description holds nothing specific to one repository, so instances can share
// it. Connection, product and state are passed separately on each call.
TAppMessageApplyResult TAppFaqRepository::Apply(const TAppMessages& AItems, qint64 ARevision)
{
    static const TAppContentTable table{QStringLiteral("pytanie_odpowiedz"), QStringLiteral("pytanie"), false,
                                        QStringLiteral("Wpis %1 z serwera nie ma pytania."), TitleLength, CategoryLength};
    return ApplyAppContent(*FConnection, FProduct, table, State(), AItems, ARevision);
}

// Every word must occur somewhere in szukaj; a query without words lists the whole product. Two
// words give "szukaj LIKE :w0 AND szukaj LIKE :w1". The words themselves go in as parameters and
// never into the SQL text.
TAppMessages TAppFaqRepository::List(const QString& AQuery) const
{
    const QStringList words = TAppMessageText::SearchWords(AQuery, 20);
    QString sql = QStringLiteral("SELECT ") + FaqListColumns + QStringLiteral(" FROM pytanie_odpowiedz WHERE produkt = :produkt");
    for (int i = 0; i < words.size(); ++i)
        sql += QStringLiteral(" AND szukaj LIKE :w%1").arg(i);
    TDbQuery q(*FConnection, sql);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    for (int i = 0; i < words.size(); ++i)
        SetParamTextAsIs(q, QStringLiteral("w%1").arg(i), u'%' + words.at(i) + u'%');
    TAppMessages list;
    for (q.Open(); !q.Eof(); q.Next())
        list.push_back(FaqRead(q, false));
    // Sorted here and not by ORDER BY, so the order doesn't depend on the database's collation.
    SortByCategory(list);
    return list;
}

// AItem is cleared first, so it is empty and not stale when the result is false. Unlike List, this
// also loads the answer's text.
bool TAppFaqRepository::Find(qint32 AId, TAppMessage& AItem) const
{
    AItem = {};
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + FaqListColumns
                                 + QStringLiteral(", tresc FROM pytanie_odpowiedz WHERE produkt = :produkt AND id_wiadomosci = :id"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AItem = FaqRead(q, true);
    return true;
}

// COUNT(*) yields one row even for an empty table, so no Eof check is needed.
qint32 TAppFaqRepository::Count() const
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM pytanie_odpowiedz WHERE produkt = :produkt"));
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Turns free text into at most FaqMaxStems distinct stems, in the order of the text. For example
// "(korekta)," is trimmed to "korekta" and, having 7 letters, cut to "korek".
QStringList TAppFaqRepository::SuggestWords(const QString& AText)
{
    QStringList stems;
    for (QString word : TAppMessageText::SearchWords(AText)) {
        // b and e bound the part to keep, with e exclusive. A word made up of punctuation ends
        // with b == e, becomes empty and is dropped by the length test.
        qsizetype b = 0, e = word.size();
        while (b < e && FaqTrimChar(word.at(b)))
            ++b;
        while (e > b && FaqTrimChar(word.at(e - 1)))
            --e;
        word = word.mid(b, e - b);
        // Tested before the ending is cut, because the stop words are whole words: "jakiej" would
        // no longer match once shortened.
        if (word.size() < 3 || FaqStopWords().contains(word))
            continue;
        // Cutting the ending lets inflected forms meet: "konto" and "konta" both become "kont".
        // Words of 3 or 4 letters stay whole, so no stem is shorter than three letters.
        if (word.size() >= 7)
            word.chop(2);
        else if (word.size() >= 5)
            word.chop(1);
        // Duplicates are checked after shortening, so two forms of one word don't count twice in
        // the ranking.
        if (!stems.contains(word))
            stems << word;
        if (stems.size() >= FaqMaxStems)
            break;
    }
    return stems;
}

// One matching stem is enough to select an entry; the ranking then puts the best ones first.
// Without stems the method must return early, since the condition would be left as an empty pair
// of brackets.
TAppMessages TAppFaqRepository::Suggest(const QString& AText, int AMax) const
{
    if (AMax <= 0)
        return {};
    const QStringList stems = SuggestWords(AText);
    if (stems.isEmpty())
        return {};
    QString sql = QStringLiteral("SELECT ") + FaqListColumns + QStringLiteral(", szukaj FROM pytanie_odpowiedz WHERE produkt = :produkt AND (");
    for (int i = 0; i < stems.size(); ++i)
        sql += (i ? QStringLiteral(" OR ") : QString()) + QStringLiteral("szukaj LIKE :s%1").arg(i);
    sql += u')';
    TDbQuery q(*FConnection, sql);
    SetParamTextAsIs(q, QStringLiteral("produkt"), FProduct);
    for (int i = 0; i < stems.size(); ++i)
        SetParamTextAsIs(q, QStringLiteral("s%1").arg(i), u'%' + stems.at(i) + u'%');
    struct TScored {
        TAppMessage Item;
        int Hits = 0, TitleHits = 0;
    };
    std::vector<TScored> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        TScored s{FaqRead(q, false)};
        const QString search = q.FieldByName(QStringLiteral("szukaj")).AsString();
        const QString title = TAppMessageText::FoldText(s.Item.Title);
        // The query tells only that some stem matched, so the matches are counted here. Each stem
        // counts once however often it occurs: with three stems, two in the search text and one of
        // them in the title, Hits is 2 and TitleHits is 1.
        for (const QString& stem : stems) {
            s.Hits += search.contains(stem) ? 1 : 0;
            s.TitleHits += title.contains(stem) ? 1 : 0;
        }
        rows.push_back(std::move(s));
    }
    // More matched stems win, then more in the title, then the newer entry. The id settles the
    // remaining ties, because std::sort doesn't keep the order of equal rows.
    std::sort(rows.begin(), rows.end(), [](const TScored& a, const TScored& b) {
        if (a.Hits != b.Hits)
            return a.Hits > b.Hits;
        if (a.TitleHits != b.TitleHits)
            return a.TitleHits > b.TitleHits;
        if (a.Item.PublishedAt != b.Item.PublishedAt)
            return a.Item.PublishedAt > b.Item.PublishedAt;
        return a.Item.Id < b.Item.Id;
    });
    TAppMessages result;
    // The limit is applied after sorting, since the best entry may be in any row; a limit in the
    // SQL could cut it off. The items are moved out, so rows must not be used afterwards.
    for (size_t i = 0; i < rows.size() && static_cast<int>(i) < AMax; ++i)
        result.push_back(std::move(rows[i].Item));
    return result;
}

// Polish collation puts letters such as ł in their alphabetical place. Categories or titles that
// differ only in case compare as equal, and the id then fixes their order.
void TAppFaqRepository::SortByCategory(TAppMessages& AItems)
{
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(AItems.begin(), AItems.end(), [&](const TAppMessage& a, const TAppMessage& b) {
        if (const int c = collator.compare(a.Category, b.Category); c != 0)
            return c < 0;
        if (const int c = collator.compare(a.Title, b.Title); c != 0)
            return c < 0;
        return a.Id < b.Id;
    });
}

// AProduct and ASince must be the values sent with the request, as a page that answers another
// query is refused.
TAppMessagePage TAppFaqUpdater::ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct, qint64 ASince)
{
    return ParseAppContentPage(AToken, APublicKey, AProduct, ASince, FaqListTexts());
}

TDateTime TAppFaqUpdater::ParseDate(const QString& AText) { return ParseAppContentDate(AText, FaqListTexts().BadDate); }

TAppMessageDownload TAppFaqUpdater::Download(IAppFaqServer* AServer, const QByteArray& APublicKey, const QString& AProduct, qint64 ASince)
{
    // A missing server is reported in the result and not thrown. Revision equals Since, so the
    // result claims no progress.
    if (!AServer) {
        TAppMessageDownload none;
        none.Since = none.Revision = ASince;
        none.Error = QStringLiteral("Brak serwera QEV do pobierania pytań i odpowiedzi.");
        return none;
    }
    // Each page is requested and checked with the current cursor, not with the initial ASince,
    // which holds for the first page only.
    return DownloadAppContent(ASince, [&](qint64 ACursor) {
        return ParsePage(AServer->Faq(AProduct, ACursor), APublicKey, AProduct, ACursor);
    });
}

void TAppFaqUpdater::StartDownload(std::shared_ptr<IAppFaqServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                                   qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel, TAppMessageDownloadDoneProc AOnDone)
{
    // The task captures copies, and the shared pointer keeps the server alive until the work ends,
    // even if the caller has released it.
    StartAppContentTask([AServer, APublicKey, AProduct, ASince]() { return Download(AServer.get(), APublicKey, AProduct, ASince); },
                        std::move(ACancel), std::move(AOnDone));
}

// The shared routine reaches the repository through these callbacks and decides which of them to
// run. The last text is the beginning of the message for a failed write.
TAppMessageUpdateResult TAppFaqUpdater::ApplyDownload(TAppFaqRepository& ARepository, const TAppMessageDownload& ADownload)
{
    return ApplyAppContentDownload(
        ADownload, [&] { return ARepository.Revision(); }, [&] { ARepository.MarkChecked(); },
        [&] { return ARepository.Apply(ADownload.Messages, ADownload.Revision); },
        QStringLiteral("Nie zapisano pytań i odpowiedzi w bazie: "));
}

QString TAppFaqUpdater::Summary(const TAppMessageUpdateResult& AResult)
{
    // An error replaces the counts, so a failed update is not shown as one with zero changes.
    if (!AResult.Error.isEmpty())
        return QStringLiteral("Pytania i odpowiedzi z serwera QEV: ") + AResult.Error;
    // Each arg() fills the lowest marker left, so the calls must stay in the order added, updated,
    // removed.
    return QStringLiteral("Pytania i odpowiedzi z serwera QEV: nowych %1, zmienionych %2, wycofanych %3.")
        .arg(AResult.Applied.Added)
        .arg(AResult.Applied.Updated)
        .arg(AResult.Applied.Removed);
}
