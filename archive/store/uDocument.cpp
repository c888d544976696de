/*
 * Implements the rules of a document record: its codes and texts, clean-up and validation, QR code
 * lists, accepted file types and user rights. Validate runs on the result of Normalized, so its
 * limits and patterns apply to tidied values while the caller's record stays as typed. Validation
 * problems are returned as a list of messages, whereas an unknown numeric code throws
 * EDocumentError. The conversions from codes and the text tables both lean on the order of the
 * enum values, so an enum, its table and its range check have to change together.
 */
#include "archive/store/uDocument.h"

#include "db/uCompany.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// Indexed by the enum value, not by the code: code 1 is entry 0. A new state needs its text at the
// matching place and a higher limit in DocumentStateFromCode.
const char* const DocumentStateTexts[] = {"do opisania", "opisany", "w programie", "odrzucony"};
// For kinds the index equals the code, so entry 0 is the text for an undetermined document.
const char* const DocumentKindTexts[] = {"nieokreślony", "faktura zakupu", "faktura korygująca", "paragon", "polisa", "umowa", "inny"};
const char* const DocumentSourceTexts[] = {"plik", "folder", "skaner", "e-mail"};

// Works by the default locale and covers letters outside ASCII: "zł" becomes "ZŁ".
QString DocumentUpper(const QString& AText) { return QLocale().toUpper(AText); }

// Accepts ASCII digits only and returns false for empty text, which the loop alone would let
// through.
bool DocumentAllDigits(const QString& AText)
{
    for (const QChar c : AText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !AText.isEmpty();
}

} // namespace

int DocumentStateCode(TDocumentState AState) { return static_cast<int>(AState) + 1; }

// The cast itself checks nothing, so the range must be tested first. Code 4 becomes value 3, the
// last entry of the text table.
TDocumentState DocumentStateFromCode(int ACode)
{
    if (ACode < 1 || ACode > 4)
        throw EDocumentError(Format(QStringLiteral("Nieznany stan dokumentu (kod %d)."), ACode));
    return static_cast<TDocumentState>(ACode - 1);
}

// Does not check the index: the value must be one of the four states, as DocumentStateFromCode
// ensures for numbers.
QString DocumentStateText(TDocumentState AState) { return QString::fromUtf8(DocumentStateTexts[static_cast<int>(AState)]); }

// No shift by one here, unlike states and sources, because 0 is itself a valid code.
int DocumentKindCode(TDocumentKind AKind) { return static_cast<int>(AKind); }

TDocumentKind DocumentKindFromCode(int ACode)
{
    // The limit 6 goes with the seven kind texts, 0 to 6.
    if (ACode < 0 || ACode > 6)
        throw EDocumentError(Format(QStringLiteral("Nieznany rodzaj dokumentu (kod %d)."), ACode));
    return static_cast<TDocumentKind>(ACode);
}

QString DocumentKindText(TDocumentKind AKind) { return QString::fromUtf8(DocumentKindTexts[static_cast<int>(AKind)]); }

int DocumentSourceCode(TDocumentSource ASource) { return static_cast<int>(ASource) + 1; }

TDocumentSource DocumentSourceFromCode(int ACode)
{
    if (ACode < 1 || ACode > 4)
        throw EDocumentError(Format(QStringLiteral("Nieznane źródło dokumentu (kod %d)."), ACode));
    return static_cast<TDocumentSource>(ACode - 1);
}

QString DocumentSourceText(TDocumentSource ASource) { return QString::fromUtf8(DocumentSourceTexts[static_cast<int>(ASource)]); }

// Fields not set here keep the defaults of the record, such as state new and currency PLN.
TArchiveDocument NewArchiveDocument(qint32 ACompanyId, TDocumentSource ASource)
{
    TArchiveDocument d;
    d.CompanyId = ACompanyId;
    d.Source = ASource;
    return d;
}

// Returns a tidied copy and leaves the record alone. Number, names and notes are only trimmed,
// while currency, NIP and KSeF number are also upper-cased.
TArchiveDocument TArchiveDocument::Normalized() const
{
    TArchiveDocument d = *this;
    d.FileName = FileName.trimmed();
    d.Number = Number.trimmed();
    d.ContractorName = ContractorName.trimmed();
    d.Notes = Notes.trimmed();
    d.CurrencyCode = DocumentUpper(CurrencyCode.trimmed());
    if (d.CurrencyCode.isEmpty())
        d.CurrencyCode = QStringLiteral("PLN");
    QString nip = ContractorNip.trimmed();
    nip.remove(QLatin1Char('-'));
    nip.remove(QLatin1Char(' '));
    nip = DocumentUpper(nip);
    // The prefix goes only when ten characters follow it: PL1234563218 becomes 1234563218, but
    // PL12345 stays whole and is later judged as an EU VAT number. The upper-casing must come
    // first, or "pl" would not match.
    if (nip.startsWith(QLatin1String("PL")) && nip.size() == 12)
        nip = nip.mid(2);
    d.ContractorNip = nip;
    // Keeps a leftover amount from counting once the flag is off; Validate relies on this for its
    // sign check.
    if (!HasAmount)
        d.GrossAmount = Currency();
    QString ksef = KsefNumber.trimmed();
    ksef.remove(QLatin1Char(' '));
    d.KsefNumber = DocumentUpper(ksef);
    return d;
}

// Collects all problems instead of stopping at the first; an empty list means valid. Lengths are
// measured after trimming, so outer blanks do not count towards a limit.
QStringList TArchiveDocument::Validate() const
{
    const TArchiveDocument d = Normalized();
    QStringList errors;
    if (d.CompanyId < 1)
        errors << QStringLiteral("Dokument nie ma firmy.");
    if (d.FileName.isEmpty())
        errors << QStringLiteral("Dokument nie ma pliku.");
    if (d.FileName.size() > 260)
        errors << Format(QStringLiteral("Nazwa pliku może mieć najwyżej %d znaków."), 260);
    if (d.Number.size() > 60)
        errors << Format(QStringLiteral("Numer dokumentu może mieć najwyżej %d znaków."), 60);
    if (!d.ContractorNip.isEmpty()) {
        // Digits alone are taken as a Polish NIP and must pass the checksum, as 1234563219 does
        // not. Anything else needs only the looser form of an EU VAT number, and an empty field is
        // allowed.
        if (DocumentAllDigits(d.ContractorNip)) {
            if (!IsValidNip(d.ContractorNip))
                errors << Format(QStringLiteral("NIP kontrahenta %s jest nieprawidłowy (suma kontrolna)."), d.ContractorNip);
        } else if (!IsEuVatNumber(d.ContractorNip)) {
            errors << Format(QStringLiteral("Identyfikator kontrahenta %s nie jest NIP ani numerem VAT UE."), d.ContractorNip);
        }
    }
    if (d.ContractorName.size() > 200)
        errors << Format(QStringLiteral("Nazwa kontrahenta może mieć najwyżej %d znaków."), 200);
    if (d.Notes.size() > 500)
        errors << Format(QStringLiteral("Uwagi mogą mieć najwyżej %d znaków."), 500);
    if (d.HasAmount && d.GrossAmount < Currency())
        errors << QStringLiteral("Kwota brutto nie może być ujemna (korekta zmniejszająca - rodzaj „faktura korygująca”).");
    static const QRegularExpression iso(QStringLiteral("^[A-Z]{3}$"));
    // The currency cannot be empty at this point, since Normalized puts PLN in its place.
    if (!iso.match(d.CurrencyCode).hasMatch())
        errors << Format(QStringLiteral("Waluta %s nie jest kodem ISO (np. PLN, EUR)."), d.CurrencyCode);
    // Zero stands for no date. DateOf drops the time for the upper limit, so 2099-12-31 at 15:00
    // still passes; the lower limit does not need it, as a time only moves the value up.
    if (d.DocumentDate != 0 && (d.DocumentDate < EncodeDate(2000, 1, 1) || DateOf(d.DocumentDate) > EncodeDate(2099, 12, 31)))
        errors << QStringLiteral("Data dokumentu poza zakresem 2000-2099.");
    if (!d.KsefNumber.isEmpty() && !IsValidKsefNumber(d.KsefNumber))
        errors << Format(QStringLiteral("Numer KSeF %s jest nieprawidłowy (wzór NIP-RRRRMMDD-12 znaków-2 znaki, suma kontrolna)."),
                         d.KsefNumber);
    return errors;
}

// Tells whether a description has been started. File name, notes, currency, state and source are
// left out on purpose of the question, so a document with only notes is still blank.
bool TArchiveDocument::IsBlank() const
{
    return Kind == TDocumentKind::dkUnknown && Number.trimmed().isEmpty() && DocumentDate == 0 && ContractorNip.trimmed().isEmpty()
        && ContractorName.trimmed().isEmpty() && !HasAmount && KsefNumber.trimmed().isEmpty();
}

// Returns the extension in lower case with its dot. lastIndexOf gives -1 when nothing is found, so
// a name without dot or slash compares -1 with -1 and yields empty text. In "folder.pdf/plik" the
// dot is at 6 and the slash at 10, so the dot is not taken for an extension.
QString TArchiveDocument::Extension() const
{
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    return dot > slash ? FileName.mid(dot).toLower() : QString();
}

int ArchiveDocumentCount(const TArchiveDocuments& ADocuments) { return static_cast<int>(ADocuments.size()); }

void AppendArchiveDocument(TArchiveDocuments& ADocuments, const TArchiveDocument& ADocument) { ADocuments.push_back(ADocument); }

TDocumentFilter TDocumentFilter::ForCompany(qint32 ACompanyId)
{
    TDocumentFilter f;
    f.CompanyId = ACompanyId;
    return f;
}

// Splits at the line feed and trims each part, which also removes the carriage return, so both
// kinds of line end are read. Blank lines are dropped.
QStringList TDocumentRecognition::QrCodeList() const
{
    QStringList codes;
    for (const QString& line : QrCodes.split(QLatin1Char('\n'))) {
        const QString code = line.trimmed();
        if (!code.isEmpty())
            codes << code;
    }
    return codes;
}

// The counterpart of QrCodeList: one code per line, joined with CRLF and with no line end after
// the last.
QString QrCodesText(const QStringList& ACodes)
{
    QStringList lines;
    for (const QString& code : ACodes) {
        QString text = code.trimmed();
        if (text.isEmpty())
            continue;
        // The pair has to be replaced before the single characters, otherwise "b\r\nc" would get
        // two blanks instead of one.
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << text;
    }
    return lines.join(QLatin1String("\r\n"));
}

// Entries are in lower case with the dot, the form that Extension returns; an entry written
// otherwise would not match.
const QStringList& SupportedDocumentExtensions()
{
    static const QStringList extensions = {QStringLiteral(".pdf"), QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".jpeg"),
                                           QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".bmp"), QStringLiteral(".gif")};
    return extensions;
}

bool IsSupportedDocumentFile(const QString& AFileName)
{
    // A temporary record is filled only to reuse the rule in Extension.
    TArchiveDocument d;
    d.FileName = AFileName;
    const QString extension = d.Extension();
    return !extension.isEmpty() && SupportedDocumentExtensions().contains(extension);
}

// Checks the form alone: two letters and 2 to 18 more characters, so 4 to 20 in total. AB12 passes
// and a text of 21 characters fails. Neither the country code nor a check digit is tested.
bool IsEuVatNumber(const QString& AText)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z]{2}[A-Za-z0-9+*]{2,18}$"));
    return form.match(AText).hasMatch();
}

bool IsValidKsefNumber(const QString& AText)
{
    QString text = AText;
    // Control characters are cut from both ends along with blanks, which trimmed() alone would not
    // do for those that are not white space.
    while (!text.isEmpty() && (text.front().isSpace() || text.front().category() == QChar::Other_Control))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back().isSpace() || text.back().category() == QChar::Other_Control))
        text.chop(1);
    text = text.toUpper();
    // The lengths follow from the groups: 10+8+12+2 and three hyphens make 35, while 10+8+6+6+2
    // and four hyphens make 36. Testing the size as well ties each pattern to its exact length.
    static const QRegularExpression short35(QStringLiteral(R"(^\d{10}-\d{8}-[0-9A-F]{12}-[0-9A-F]{2}$)"));
    static const QRegularExpression long36(QStringLiteral(R"(^\d{10}-\d{8}-[0-9A-F]{6}-[0-9A-F]{6}-[0-9A-F]{2}$)"));
    if (!((text.size() == 35 && short35.match(text).hasMatch()) || (text.size() == 36 && long36.match(text).hasMatch())))
        return false;
    // Ten digits and a hyphen come first, so the year starts at 11, the month at 15 and the day at
    // 17. QDate then rejects dates that do not exist, such as month 13.
    const int year = text.mid(11, 4).toInt();
    if (year < 2021 || year > 2099 || !QDate(year, text.mid(15, 2).toInt(), text.mid(17, 2).toInt()).isValid())
        return false;
    // The checksum covers the text before the last hyphen: dropping three characters removes "-26"
    // and leaves 32 of 35. It is compared with the last two digits, already in upper case.
    return KsefChecksum(text.left(text.size() - 3)) == text.right(2);
}

// A repeated call does nothing, so the group given by the first registration stays in force.
void RegisterDocumentFunctions(const QString& AGroup)
{
    const QString code = QString::fromLatin1(DocumentsFunctionCode);
    if (IsAppFunctionRegistered(code))
        return;
    TUserPermissions rights;
    rights.Include(TUserPermission::upView);
    rights.Include(TUserPermission::upAdd);
    rights.Include(TUserPermission::upEdit);
    rights.Include(TUserPermission::upDelete);
    RegisterAppFunction(code, QStringLiteral("Archiwum dokumentów (skany spoza KSeF)"), AGroup, rights);
}

bool CanViewDocuments(const TUser& AUser)
{
    return AUser.HasPermission(QString::fromLatin1(DocumentsFunctionCode), TUserPermission::upView);
}

// Asks for the edit right alone; the add and delete rights registered above are not looked at
// here.
bool CanEditDocuments(const TUser& AUser)
{
    return AUser.HasPermission(QString::fromLatin1(DocumentsFunctionCode), TUserPermission::upEdit);
}
