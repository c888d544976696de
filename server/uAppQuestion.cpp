/*
 * Holds the rules for support questions that need neither database nor network. User text passes
 * through the cleaning functions first, and the validators measure the cleaned result, so the
 * lengths checked are those that Sanitized later produces. Statuses and senders are translated
 * through one shared lookup each, with separate words for the server and the database. The thread
 * and limit methods only read their own fields and take the current time as an argument. The
 * remaining functions build the area list, the privacy texts, the database identifier and the
 * description of the workstation.
 */
#include "server/uAppQuestion.h"

#include "server/uAppMessageText.h"

#include "db/uAppDateText.h"
#include "shell/uVerbilApp.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

namespace {

struct TAppQuestionStatusTexts {
    const char* Api;
    const char* Db;
    const char* Display;
};
// The row order must follow TAppQuestionStatus, because the enum value is used as the index in
// both directions. A new status also needs the bound 4 raised in the two functions below.
const TAppQuestionStatusTexts QuestionStatusTexts[] = {
    {"new", "nowe", "Czeka na odpowiedź"},
    {"inProgress", "w_toku", "W toku"},
    {"answered", "odpowiedziano", "Odpowiedziano"},
    {"closed", "zamkniete", "Zamknięte"},
};

const TAppQuestionStatusTexts& QuestionStatusOf(TAppQuestionStatus AStatus)
{
    const int i = static_cast<int>(AStatus);
    // A value outside the enum, such as one cast from a bad number, gets the first row instead of
    // reading past the table.
    return QuestionStatusTexts[i >= 0 && i < 4 ? i : 0];
}

// ACode picks the column to compare, so the server and database lookups share one loop. Case and
// outer spaces are ignored: " ANSWERED " matches row 2 of the Api column and gives aqsAnswered.
template <class F>
bool QuestionStatusFrom(const QString& AText, TAppQuestionStatus& AStatus, F ACode)
{
    const QString text = AText.trimmed();
    for (int i = 0; i < 4; ++i)
        if (text.compare(QString::fromUtf8(ACode(QuestionStatusTexts[i])), Qt::CaseInsensitive) == 0) {
            AStatus = static_cast<TAppQuestionStatus>(i);
            return true;
        }
    // AStatus is written on failure too. QuestionRead ignores the result and relies on this
    // default.
    AStatus = TAppQuestionStatus::aqsNew;
    return false;
}

// The word "qev" is the same for server and database; only the client's word differs and comes in
// as AClient. Unknown text gives false with ASender already set to the client.
bool QuestionSenderFrom(const QString& AText, const char* AClient, TAppQuestionSender& ASender)
{
    const QString text = AText.trimmed();
    ASender = TAppQuestionSender::aqfClient;
    if (text.compare(QStringLiteral("qev"), Qt::CaseInsensitive) == 0) {
        ASender = TAppQuestionSender::aqfQev;
        return true;
    }
    return text.compare(QString::fromLatin1(AClient), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AppQuestionStatusApiText(TAppQuestionStatus AStatus) { return QString::fromUtf8(QuestionStatusOf(AStatus).Api); }
QString AppQuestionStatusDbCode(TAppQuestionStatus AStatus) { return QString::fromUtf8(QuestionStatusOf(AStatus).Db); }
QString AppQuestionStatusText(TAppQuestionStatus AStatus) { return QString::fromUtf8(QuestionStatusOf(AStatus).Display); }

QString AppQuestionSenderApiText(TAppQuestionSender ASender)
{
    return ASender == TAppQuestionSender::aqfQev ? QStringLiteral("qev") : QStringLiteral("client");
}

QString AppQuestionSenderDbCode(TAppQuestionSender ASender)
{
    return ASender == TAppQuestionSender::aqfQev ? QStringLiteral("qev") : QStringLiteral("klient");
}

bool TryAppQuestionStatusFromApi(const QString& AText, TAppQuestionStatus& AStatus)
{
    return QuestionStatusFrom(AText, AStatus, [](const TAppQuestionStatusTexts& T) { return T.Api; });
}

bool TryAppQuestionStatusFromDb(const QString& AText, TAppQuestionStatus& AStatus)
{
    return QuestionStatusFrom(AText, AStatus, [](const TAppQuestionStatusTexts& T) { return T.Db; });
}

bool TryAppQuestionSenderFromApi(const QString& AText, TAppQuestionSender& ASender) { return QuestionSenderFrom(AText, "client", ASender); }
bool TryAppQuestionSenderFromDb(const QString& AText, TAppQuestionSender& ASender) { return QuestionSenderFrom(AText, "klient", ASender); }

bool AppQuestionStatusIsOpen(TAppQuestionStatus AStatus) { return AStatus != TAppQuestionStatus::aqsClosed; }

bool TAppQuestionThread::HasUnreadAnswer() const
{
    // ReadRevision is the thread revision the user last marked as read, 0 before the first mark.
    // With Revision 12 and ReadRevision 9 the answer is unread. A later revision makes it unread
    // again as long as the last entry is still from qev.
    return Id > 0 && LastFrom == TAppQuestionSender::aqfQev && ReadRevision < Revision;
}

// Counts the client entries written since the last answer, walking back from the newest, so
// Entries must be in ascending order. Entries qev, client, client give 2, and CanReply then
// refuses a third.
int TAppQuestionThread::PendingClientEntries() const
{
    // Threads from a list carry no entries, so LastFrom is all there is to go by and the result is
    // at most 1. The exact count needs a thread loaded with its entries.
    if (Entries.empty())
        return Id >= 1 && LastFrom == TAppQuestionSender::aqfClient ? 1 : 0;
    int count = 0;
    for (auto it = Entries.rbegin(); it != Entries.rend() && it->From != TAppQuestionSender::aqfQev; ++it)
        ++count;
    return count;
}

bool TAppQuestionThread::CanReply() const
{
    return Id > 0 && Status != TAppQuestionStatus::aqsClosed && PendingClientEntries() < 2;
}

bool TAppQuestionThread::CanClose() const { return Id > 0 && Status != TAppQuestionStatus::aqsClosed; }

int AppQuestionIndexOf(const TAppQuestionThreads& AThreads, qint32 AId)
{
    // With a repeated id the first position wins; -1 means not found.
    for (size_t i = 0; i < AThreads.size(); ++i)
        if (AThreads[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

bool TAppQuestionLimit::IsExhausted(TDateTime ANow) const
{
    if (!IsKnown())
        return false;
    // A known NextAt outweighs the counters: once that moment is reached the limit is open again,
    // even if Used still holds the old count.
    if (NextAt != 0)
        return ANow < NextAt;
    return Used >= Max;
}

int TAppQuestionLimit::Remaining(TDateTime ANow) const
{
    if (!IsKnown())
        return 5;
    if (IsExhausted(ANow))
        return 0;
    // Used may be out of date after NextAt has passed. With Max 5, Used 5 and NextAt yesterday the
    // difference is 0, yet a question is allowed, so at least 1 is reported.
    return std::max(1, Max - Used);
}

QString TAppQuestionLimit::Text(TDateTime ANow) const
{
    // The 5 here must agree with what Remaining returns for an unknown limit.
    if (!IsKnown())
        return QStringLiteral("Limit: %1 pytań w ciągu %2 dni").arg(5).arg(7);
    if (IsExhausted(ANow)) {
        if (NextAt != 0)
            return QStringLiteral("Kolejne pytanie od ") + DateTimeToText(NextAt);
        return QStringLiteral("Wykorzystano limit %1 pytań w ciągu %2 dni").arg(Max).arg(Days);
    }
    return QStringLiteral("Zostało pytań: %1 z %2").arg(Remaining(ANow)).arg(Max);
}

QString AppQuestionCleanLine(const QString& AText)
{
    QString text = AText;
    // Control characters become spaces instead of vanishing, so words on separate lines do not run
    // together.
    for (QChar& c : text)
        if (c.unicode() < 32)
            c = u' ';
    text = TAppMessageText::TrimText(text);
    // One replace pass only halves a run of spaces, so it repeats: four spaces become two, then
    // one.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

QString AppQuestionCleanText(const QString& AText)
{
    QString text = AText;
    // Pairs go first; otherwise the next replace would turn each "\r\n" into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QString out;
    out.reserve(text.size());
    // Line breaks survive, a tab becomes one space, and other control characters, including 127,
    // are dropped.
    for (const QChar c : text) {
        if (c == u'\n')
            out += c;
        else if (c == u'\t')
            out += u' ';
        else if (c.unicode() >= 32 && c.unicode() != 127)
            out += c;
    }
    return TAppMessageText::TrimText(out);
}

// Text that already fits comes back unchanged, trailing spaces included. Only shortened text loses
// the spaces left at the cut, so the result may be shorter than ACount.
QString AppQuestionCut(const QString& AText, int ACount)
{
    if (AText.size() <= ACount)
        return AText;
    QString text = AText.left(ACount);
    while (!text.isEmpty() && text.back().unicode() <= 32)
        text.chop(1);
    return text;
}

// Measures what would be sent, not what was typed: "abc" followed by "\r\n" counts as 3.
int AppQuestionContentLength(const QString& AText) { return static_cast<int>(AppQuestionCleanText(AText).size()); }

QString ValidateAppQuestionSubject(const QString& AText)
{
    const QString text = AppQuestionCleanLine(AText);
    if (text.isEmpty())
        return QStringLiteral("Wpisz temat pytania.");
    if (text.size() > AppQuestionMaxSubject)
        return QStringLiteral("Temat może mieć najwyżej %1 znaków (wpisano %2).").arg(AppQuestionMaxSubject).arg(text.size());
    return {};
}

QString ValidateAppQuestionArea(const QString& AText)
{
    const QString text = AppQuestionCleanLine(AText);
    if (text.isEmpty())
        return QStringLiteral("Wybierz obszar pytania.");
    if (text.size() > AppQuestionMaxArea)
        return QStringLiteral("Obszar może mieć najwyżej %1 znaków.").arg(AppQuestionMaxArea);
    return {};
}

QString ValidateAppQuestionContent(const QString& AText)
{
    const int length = AppQuestionContentLength(AText);
    if (length == 0)
        return QStringLiteral("Wpisz treść.");
    if (length > AppQuestionMaxContent)
        return QStringLiteral("Treść może mieć najwyżej %1 znaków (wpisano %2).").arg(AppQuestionMaxContent).arg(length);
    return {};
}

// Gives the first error in the order subject, area, content, or an empty text when all three pass.
// The author and the technical data are not checked, since Sanitized shortens them.
QString TAppQuestionRequest::Validate() const
{
    QString error = ValidateAppQuestionSubject(Subject);
    if (error.isEmpty())
        error = ValidateAppQuestionArea(Area);
    if (error.isEmpty())
        error = ValidateAppQuestionContent(Content);
    return error;
}

// Subject, area and content are cleaned but not cut, so their length limits hold only if Validate
// has passed. The author's name is cut to its limit without any message.
TAppQuestionRequest TAppQuestionRequest::Sanitized() const
{
    TAppQuestionRequest r;
    r.Subject = AppQuestionCleanLine(Subject);
    r.Area = AppQuestionCleanLine(Area);
    r.Content = AppQuestionCleanText(Content);
    r.AuthorId = AuthorId;
    r.AuthorName = AppQuestionCut(AppQuestionCleanLine(AuthorName), AppQuestionMaxAuthor);
    r.Technical = Technical.Sanitized();
    return r;
}

TAppQuestionTechnical TAppQuestionTechnical::Sanitized() const
{
    return {AppQuestionCut(AppQuestionCleanLine(AppVersion), 40), AppQuestionCut(AppQuestionCleanLine(Os), 100),
            AppQuestionCut(AppQuestionCleanLine(Database), 30)};
}

QString TAppQuestionTechnical::Text() const
{
    const TAppQuestionTechnical t = Sanitized();
    // The three values go into one arg call, which fills all places in a single pass, so a "%2"
    // inside a value is not taken for a place to fill.
    return QStringLiteral("Wersja programu: %1; system: %2; baza: %3")
        .arg(t.AppVersion.isEmpty() ? QStringLiteral("nieznana") : t.AppVersion,
             t.Os.isEmpty() ? QStringLiteral("nieznany") : t.Os, t.Database.isEmpty() ? QStringLiteral("nieznana") : t.Database);
}

QStringList DefaultAppQuestionAreas()
{
    return {QStringLiteral("Ogólne"),          QStringLiteral("Instalacja i aktualizacja"), QStringLiteral("Licencja"),
            QStringLiteral("Faktury i KSeF"),  QStringLiteral("KPiR i ewidencja"),          QStringLiteral("VAT i JPK"),
            QStringLiteral("ZUS"),             QStringLiteral("Pelvan i płace"),            QStringLiteral("Magazyn"),
            QStringLiteral("Księgi rachunkowe"), QStringLiteral("Deklaracje"),              QStringLiteral("Wydruki"),
            QStringLiteral("Inne")};
}

QStringList NormalizeAppQuestionAreas(const QStringList& AAreas)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QStringList result, folded;
    for (const QString& area : AAreas) {
        const QString item = AppQuestionCut(AppQuestionCleanLine(area), AppQuestionMaxArea);
        // The key is made from the shortened item, so names that differ only past the limit count
        // as one. The first spelling stays: "ZUS", " zus " and an empty entry give just "ZUS".
        const QString key = polish.toLower(item);
        if (item.isEmpty() || folded.contains(key))
            continue;
        result << item;
        folded << key;
    }
    return result.isEmpty() ? DefaultAppQuestionAreas() : result;
}

// Missing data falls back step by step: a blank controller or contact is replaced by wording with
// the page address, or by wording without it when that is blank too. A retention below 1 means no
// removal after a number of days.
QString AppQuestionPrivacyText(int ARetentionDays, const QString& AController, const QString& AContact, const QString& APrivacyUrl)
{
    const QString url = APrivacyUrl.trimmed();
    QString controller = AController.trimmed();
    if (controller.isEmpty())
        controller = url.isEmpty() ? QStringLiteral("QEV Software (dane firmy podaje jej polityka prywatności)")
                                   : QStringLiteral("QEV Software (dane firmy na stronie polityki prywatności: %1)").arg(url);
    QString contact = AContact.trimmed();
    if (contact.isEmpty())
        contact = url.isEmpty() ? QStringLiteral("adres podany w polityce prywatności QEV Software") : url;
    QString text = QStringLiteral("Pytanie trafi na serwer QEV Software: temat, treść, Twoja nazwa użytkownika z programu oraz wersja "
                                  "programu, systemu i rodzaj bazy. Nie wpisuj danych osobowych ani danych kontrahentów i pracowników. "
                                  "Odpowiedź zobaczysz w tym oknie. ");
    text += ARetentionDays >= 1
                ? QStringLiteral("Pytanie z odpowiedzią albo zamknięte zostanie usunięte z serwera i z programu po %1 dniach od "
                                 "ostatniego wpisu.")
                      .arg(ARetentionDays)
                : QStringLiteral("Pytanie zostaje na serwerze i w programie, dopóki nie usunie go QEV Software.");
    text += QStringLiteral(" Administratorem danych jest ") + controller + u'.';
    text += QStringLiteral(" Dane służą wyłącznie udzieleniu odpowiedzi na pytanie w ramach pomocy technicznej, na podstawie "
                           "art. 6 ust. 1 lit. b i f RODO oraz § 14 umowy licencyjnej programu; przysługuje Ci prawo dostępu do "
                           "danych, ich sprostowania i usunięcia oraz skargi do Prezesa UODO. Kontakt w sprawie danych: ")
            + contact + u'.';
    return text;
}

QString AppQuestionPrivacyNote(int ARetentionDays)
{
    return QStringLiteral("Na serwer QEV trafią temat, treść, nazwa użytkownika i informacja techniczna - nie wpisuj danych osobowych")
           + (ARetentionDays >= 1 ? QStringLiteral("; usunięcie po %1 dniach od ostatniego wpisu.").arg(ARetentionDays) : QStringLiteral("."));
}

// The lower case matters, because IsValidAppQuestionDatabaseId accepts only lower-case hex digits.
QString NewAppQuestionDatabaseId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

bool IsValidAppQuestionDatabaseId(const QString& AText)
{
    static const QRegularExpression rx(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return rx.match(AText).hasMatch();
}

QString AppQuestionProgramVersion() { return ProgramVersionText(); }

// "Windows 10 Pro", 22631, "23H2" and false give "Windows 11 Pro 23H2 (64-bit)"; mid(10) keeps
// what follows the ten characters of the old name. With no version, trimming removes the joining
// space. An empty name gives an empty text, which the overload below uses as its sign to fall
// back.
QString AppQuestionOsText(const QString& AProductName, int ABuild, const QString& AVersion, bool A32Bit)
{
    QString name = AProductName;
    if (ABuild >= 22000 && name.startsWith(QStringLiteral("Windows 10")))
        name = QStringLiteral("Windows 11") + name.mid(10);
    if (name.isEmpty())
        return {};
    return AppQuestionCut((name + u' ' + AVersion).trimmed() + QStringLiteral(" (") + (A32Bit ? QStringLiteral("32-bit") : QStringLiteral("64-bit"))
                              + u')',
                          100);
}

QString AppQuestionOsText()
{
    const QString arch = QSysInfo::currentCpuArchitecture();
    const bool is32 = arch == QStringLiteral("i386") || arch == QStringLiteral("arm");
    QString name, version;
    QFile release(QStringLiteral("/etc/os-release"));
    // A missing, unreadable or unusually large file leaves the name empty, which leads to Qt's
    // description at the end.
    if (release.open(QIODevice::ReadOnly) && release.size() < 64 * 1024) {
        for (const QByteArray& raw : release.readAll().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            const qsizetype eq = line.indexOf(u'=');
            // Skips lines with no "=" and lines with nothing before it.
            if (eq < 1)
                continue;
            QString value = line.mid(eq + 1).trimmed();
            // Quotes are removed only as a matching pair, so VERSION_ID="12" gives 12.
            if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
                value = value.mid(1, value.size() - 2);
            if (line.left(eq) == QStringLiteral("NAME"))
                name = value;
            else if (line.left(eq) == QStringLiteral("VERSION_ID"))
                version = value;
        }
    }
    // Build 0 keeps the Windows 11 renaming out of play here.
    const QString text = AppQuestionOsText(name, 0, version, is32);
    return text.isEmpty() ? AppQuestionCut(QSysInfo::prettyProductName(), 100) : text;
}
