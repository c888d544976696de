/*
 * Turns the raw texts of a sick-leave certificate into comparable values and joins several
 * readings of one certificate into a single document. Readers fill a TEzlaDocument through the
 * parsing functions here, and a date that cannot be read is noted in the document's Problem
 * instead of stopping the reading. Once the documents are filled, MergeEzlaDocuments groups them
 * by a key made of series and number, and passes a document with a problem through unchanged.
 * Calls share nothing but constant lookup strings and patterns.
 */
#include "payroll/import/uEzla.h"

#include <QHash>
#include <QRegularExpression>

void TEzlaDocument::AddProblem(const QString& AText)
{
    Problem = Problem.isEmpty() ? AText : Problem + QStringLiteral("; ") + AText;
}

QString TEzlaDocument::Key() const
{
    return EzlaDocumentKey(Series + u' ' + Number);
}

QString TEzlaDocument::DisplayNumber() const
{
    return (Series.trimmed().toUpper() + u' ' + Number.trimmed()).trimmed();
}

QString TEzlaDocument::FullName() const
{
    return (LastName.trimmed() + u' ' + FirstName.trimmed()).trimmed();
}

bool TEzlaDocument::HasCode(QChar ACode) const
{
    // Codes holds capitals, so a small letter is moved by 32, the ASCII distance between the
    // cases: "b" (98) becomes "B" (66).
    const QChar code = ACode >= u'a' && ACode <= u'z' ? QChar(ACode.unicode() - 32) : ACode;
    return Codes.contains(code);
}

bool TEzlaDocument::IsCare() const
{
    // A birth date alone is enough, so a certificate whose kinship code was not recognised and
    // became 0 still counts as care.
    return Kinship >= 1 || CareBirthDate != 0;
}

QString EzlaNormalizeText(const QString& AText)
{
    // The two strings pair up by position, so a letter added to one needs its counterpart at the
    // same index in the other: "ł" is at 3, and so is its "l".
    static const QString from = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString text = AText;
    for (QChar& c : text) {
        const qsizetype at = from.indexOf(c);
        if (at >= 0)
            c = to[at];
    }
    text = text.toLower();
    QString result;
    bool gap = false;
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            // A space is written only when the next letter or digit arrives, so separators at
            // either end vanish and a run of them gives one space: " Data - końca:" becomes "data
            // konca".
            if (gap && !result.isEmpty())
                result += u' ';
            gap = false;
            result += c;
        } else {
            gap = true;
        }
    }
    return result;
}

bool TryParseEzlaDate(const QString& AText, TDateTime& ADate)
{
    // This pattern has no end anchor, so "2024-03-05T10:15" passes and its time is dropped, while
    // the dotted form must match to the end.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QString text = AText.trimmed();
    ADate = 0;
    if (text.isEmpty())
        return true;
    QDate date;
    if (const QRegularExpressionMatch m = iso.match(text); m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    else if (const QRegularExpressionMatch d = dotted.match(text); d.hasMatch())
        date = QDate(d.captured(3).toInt(), d.captured(2).toInt(), d.captured(1).toInt());
    // Catches two cases: a text that matched neither pattern, and one that matched but names no
    // real day, such as "2024-02-30". ADate is already 0 by then.
    if (!date.isValid())
        return false;
    ADate = DateTimeFromQDate(date);
    return true;
}

void EzlaReadDate(TEzlaDocument& ADocument, TDateTime& AField, const QString& AText, const QString& ALabel)
{
    if (!TryParseEzlaDate(AText, AField)) {
        AField = 0;
        ADocument.AddProblem(QString::fromUtf8("nieprawidłowa data „%1” (%2)").arg(AText.trimmed(), ALabel));
    }
}

QString EzlaLetterCodes(const QString& AText)
{
    const QString upper = AText.toUpper();
    QString codes;
    // Walking the fixed alphabet instead of the text sorts the letters and drops repeats: "d, b,
    // D" gives "BD".
    for (const QChar c : QStringLiteral("ABCDE"))
        if (upper.contains(c))
            codes += c;
    return codes;
}

bool EzlaIsYes(const QString& AText)
{
    const QString t = AText.trimmed().toLower();
    return t == QStringLiteral("tak") || t == QStringLiteral("true") || t == QStringLiteral("1") || t == QStringLiteral("t") || t == QStringLiteral("x");
}

bool EzlaIsNo(const QString& AText)
{
    const QString t = AText.trimmed().toLower();
    return t.isEmpty() || t == QStringLiteral("nie") || t == QStringLiteral("false") || t == QStringLiteral("0") || t == QStringLiteral("n");
}

int EzlaKinship(const QString& AText)
{
    // The digits are judged together: "kod 2" gives 2, but "12" is none of the codes and gives 0.
    const QString digits = DigitsOnly(AText);
    return digits == QStringLiteral("1") || digits == QStringLiteral("2") || digits == QStringLiteral("3") ? digits.toInt() : 0;
}

QString EzlaKinshipText(int AKinship)
{
    switch (AKinship) {
    case 1:
        return QStringLiteral("dziecko");
    case 2:
        return QString::fromUtf8("członek rodziny (małżonek, rodzice, teściowie, dziadkowie, wnuki, rodzeństwo)");
    case 3:
        return QStringLiteral("inna osoba");
    default:
        return QString();
    }
}

TEzlaStatus EzlaStatusOf(const QString& AText)
{
    const QString t = EzlaNormalizeText(AText);
    if (t.isEmpty())
        return esNone;
    // The order of the tests decides a text that holds several of these words: cancellation first,
    // then correction, then backdating.
    if (t.contains(QStringLiteral("anul")))
        return esCancelled;
    if (t.contains(QStringLiteral("skoryg")))
        return esCorrected;
    // The backdating words come before "wystaw": "wystawione wstecznie" is about the backdating.
    if (t.contains(QStringLiteral("wsteczn"))) {
        // Has to be asked before the plain "uzasad", which is also found inside "nieuzasadnione".
        if (t.contains(QStringLiteral("nie uzasad")) || t.contains(QStringLiteral("nieuzasad")))
            return esBackdatedUnjustified;
        if (t.contains(QStringLiteral("uzasad")))
            return esBackdatedJustified;
        return esBackdatedPending;
    }
    if (t.contains(QStringLiteral("wystaw")) || t.contains(QStringLiteral("archiw")))
        return esIssued;
    return esOther;
}

QString EzlaStatusText(TEzlaStatus AStatus)
{
    switch (AStatus) {
    case esNone:
        return QString();
    case esIssued:
        return QStringLiteral("Wystawione");
    case esCancelled:
        return QStringLiteral("Anulowane");
    case esCorrected:
        return QStringLiteral("Skorygowane (ZLA/K)");
    case esBackdatedPending:
        return QString::fromUtf8("Wsteczne - do wyjaśnienia");
    case esBackdatedJustified:
        return QStringLiteral("Wsteczne - uzasadnione");
    case esBackdatedUnjustified:
        return QStringLiteral("Wsteczne - nieuzasadnione");
    case esOther:
        return QStringLiteral("Inny");
    }
    return QString();
}

QString EzlaDocumentKey(const QString& AText)
{
    QString digits = DigitsOnly(AText);
    // Letters alone make no key. Merging then leaves such a document as it is.
    if (digits.isEmpty())
        return QString();
    // Stops at the last digit, so a number made of zeros keeps one "0".
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    QString letters;
    for (const QChar c : EzlaNormalizeText(AText).toUpper())
        if (c >= u'A' && c <= u'Z')
            letters += c;
    return letters + digits;
}

TEzlaDocuments MergeEzlaDocuments(const TEzlaDocuments& ADocuments)
{
    TEzlaDocuments result;
    result.reserve(ADocuments.size());
    // The first document without a problem of each key and kind, by its place in the result: a list of
    // thousands is merged in one pass.
    QHash<QString, qsizetype> first;
    for (const TEzlaDocument& d : ADocuments) {
        const QString key = d.Key();
        // A document with a problem is neither merged nor remembered as a target, so its doubtful
        // values cannot fill the gaps of another one.
        if (!d.Problem.isEmpty() || key.isEmpty()) {
            result << d;
            continue;
        }
        // The prefix keeps a ZLA/K notice apart from the certificate with the same series and
        // number.
        const QString slot = (d.IsEnd ? QStringLiteral("K:") : QStringLiteral("Z:")) + key;
        const auto found = first.constFind(slot);
        if (found == first.constEnd()) {
            // The size before the append is the index the document is about to get. It stays right
            // because the result only grows at its end.
            first.insert(slot, result.size());
            result << d;
            continue;
        }
        TEzlaDocument* kept = &result[*found];
        // Only empty fields are filled, so the earliest reading that has a value wins.
        for (auto [field, value] : {std::pair{&kept->Pesel, &d.Pesel}, std::pair{&kept->Passport, &d.Passport},
                                    std::pair{&kept->FirstName, &d.FirstName}, std::pair{&kept->LastName, &d.LastName},
                                    std::pair{&kept->PayerNip, &d.PayerNip}})
            if (field->isEmpty())
                *field = *value;
        for (auto [field, value] : {std::pair{&kept->DateFrom, d.DateFrom}, std::pair{&kept->HospitalFrom, d.HospitalFrom},
                                    std::pair{&kept->HospitalTo, d.HospitalTo}, std::pair{&kept->CareBirthDate, d.CareBirthDate},
                                    std::pair{&kept->IssueDate, d.IssueDate}})
            if (*field == 0)
                *field = value;
        if (kept->Indication == 0)
            kept->Indication = d.Indication;
        if (kept->Kinship == 0)
            kept->Kinship = d.Kinship;
        // The earliest end of two ZLA/K notices wins.
        if (kept->DateTo == 0 || (kept->IsEnd && d.DateTo != 0 && d.DateTo < kept->DateTo))
            kept->DateTo = d.DateTo;
        // Filtering the joined letters again keeps the order and removes repeats: "AC" and "B"
        // give "ABC".
        kept->Codes = EzlaLetterCodes(kept->Codes + d.Codes);
        // A cancellation always wins.
        if (d.Status == esCancelled || kept->Status == esNone) {
            // Status and text move together so that both describe the same reading. A cancellation
            // already kept is not replaced by a later status, because it is not esNone.
            kept->Status = d.Status;
            kept->StatusText = d.StatusText;
        }
    }
    return result;
}
