/*
 * Turns a batch of bank transfers into a text file laid out by user-editable templates. A template
 * is scanned for {NAME|modifier|...} expressions; each name is checked against the catalogue,
 * resolved to a typed value, formatted as text and passed through its modifiers from left to
 * right. Header and footer are rendered once with no current transfer, the line template once per
 * transfer, and the finished text is encoded last. Format validation takes the same rendering path
 * with sample data, so a template error is found before a real export.
 */
#include "finance/transfers/uTransferFormat.h"

#include "platform/rtl/CodePage1250.h"

#include "platform/xml/Xml.h"
#include "contractors/uWhiteList.h"
#include "platform/rtl/Format.h"

#include <cerrno>
#include <iconv.h>

namespace {

using TFormatScope = TTransferMnemonicScope;
using TFormatKind = TTransferValueKind;

// What a mnemonic is resolved against. Both pointers are borrowed: Data points to the caller's
// export data and Transfer to a local copy in the calling function, so this object must not
// outlive that call.
struct TTransferRenderLine {
    // Dereferenced without a null check, so whoever builds this struct has to set it first.
    const TTransferExportData* Data = nullptr;
    // Zero-based position in Data->Transfers. Header and footer use -1, and then Transfer stays
    // null.
    int Index = -1;
    const TTransfer* Transfer = nullptr; // the normalised transfer of Index
};

// Being noreturn, it lets callers end a branch or a whole function with this call and have no
// return statement after it.
[[noreturn]] void TransferFormatFail(const QString& AMessage) { throw ETransferFormatError(AMessage); }

// Cuts white space, line breaks included, from the end only, because leading spaces may be part of
// a layout. Templates go through it so that the break added by RenderTransferFile is the one that
// ends the section.
QString TransferTrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

// This builder and the three below set Kind together with the one field that belongs to it.
// FormatMnemonicValue picks the field to read by Kind, so the two must agree.
TMnemonicValue TransferTextValue(const QString& AText)
{
    TMnemonicValue v;
    v.Kind = TFormatKind::vkText;
    v.Text = AText;
    return v;
}

TMnemonicValue TransferAmountValue(Currency AAmount)
{
    TMnemonicValue v;
    v.Kind = TFormatKind::vkAmount;
    v.Amount = AAmount;
    return v;
}

TMnemonicValue TransferDateValue(TDateTime ADate)
{
    TMnemonicValue v;
    v.Kind = TFormatKind::vkDate;
    v.Date = ADate;
    return v;
}

TMnemonicValue TransferNumberValue(std::int64_t ANumber)
{
    TMnemonicValue v;
    v.Kind = TFormatKind::vkInteger;
    v.Number = ANumber;
    return v;
}

// Compares names exactly, so the caller must pass them trimmed and in upper case. File-wide names
// are tested first because they have to work in headers and footers, where there is no current
// transfer.
TMnemonicValue ResolveTransferLineValue(const QString& AName, const TTransferRenderLine& ALine)
{
    const TTransferExportData& d = *ALine.Data;
    if (AName == QLatin1String("DATA_PLIKU")) return TransferDateValue(d.FileDate);
    if (AName == QLatin1String("LICZBA")) return TransferNumberValue(static_cast<std::int64_t>(d.Transfers.size()));
    // Count and total are taken from the transfers as they were passed in, not from normalised
    // copies, and the total is computed again for each {SUMA}.
    if (AName == QLatin1String("SUMA")) return TransferAmountValue(TransfersTotal(d.Transfers));
    if (AName == QLatin1String("NUMER_EKSPORTU")) return TransferNumberValue(d.ExportId);
    if (AName == QLatin1String("NAZWA_FIRMY")) return TransferTextValue(d.Payer.Name);
    if (AName == QLatin1String("ADRES_FIRMY_1")) return TransferTextValue(d.Payer.Address1);
    if (AName == QLatin1String("ADRES_FIRMY_2")) return TransferTextValue(d.Payer.Address2);
    if (AName == QLatin1String("NIP_FIRMY")) return TransferTextValue(d.Payer.Nip);
    if (AName == QLatin1String("DANE_FIRMY"))
        return TransferTextValue(JoinNonEmptyLines({d.Payer.Name, d.Payer.Address1, d.Payer.Address2}));
    // Uses the account of the first transfer for the whole file, and gives empty text when the
    // batch is empty instead of reading front() of an empty vector.
    if (AName == QLatin1String("RACHUNEK_FIRMY"))
        return TransferTextValue(d.Transfers.empty() ? QString() : d.Transfers.front().PayerAccount);
    // Trailing white space of a template is trimmed before rendering, so a tab typed at its end is
    // lost, while {TAB} there survives.
    if (AName == QLatin1String("TAB")) return TransferTextValue(QStringLiteral("\t"));
    // Everything below reads the current transfer. The scope check in RenderTransferExpression
    // already keeps line names out of headers, so this stops a bad index, or a direct
    // ResolveMnemonic call without a valid one. With no transfer, an unknown name also ends here.
    if (!ALine.Transfer)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany przelew pozycji: %d."), ALine.Index));
    const TTransfer& t = *ALine.Transfer;
    // Index counts from 0 and the printed number from 1, so the first transfer shows 1.
    if (AName == QLatin1String("LP")) return TransferNumberValue(ALine.Index + 1);
    if (AName == QLatin1String("ID_PRZELEWU")) return TransferNumberValue(t.Id);
    if (AName == QLatin1String("RODZAJ")) return TransferNumberValue(TransferKindCode(t.Kind));
    if (AName == QLatin1String("RODZAJ_OPIS")) return TransferTextValue(TransferKindText(t.Kind));
    if (AName == QLatin1String("KLASYFIKACJA")) return TransferTextValue(TransferKindClassification(t.Kind));
    if (AName == QLatin1String("DATA")) return TransferDateValue(t.ExecutionDate);
    if (AName == QLatin1String("KWOTA")) return TransferAmountValue(t.Amount);
    if (AName == QLatin1String("WALUTA")) return TransferTextValue(t.CurrencyCode);
    if (AName == QLatin1String("RACHUNEK_ZLECENIODAWCY")) return TransferTextValue(t.PayerAccount);
    if (AName == QLatin1String("BANK_ZLECENIODAWCY")) return TransferTextValue(BankSettlementNumber(t.PayerAccount));
    if (AName == QLatin1String("RACHUNEK_ODBIORCY")) return TransferTextValue(t.RecipientAccount);
    if (AName == QLatin1String("BANK_ODBIORCY")) return TransferTextValue(BankSettlementNumber(t.RecipientAccount));
    if (AName == QLatin1String("NAZWA_ODBIORCY")) return TransferTextValue(t.RecipientName);
    if (AName == QLatin1String("ADRES_ODBIORCY_1")) return TransferTextValue(t.RecipientAddress1);
    if (AName == QLatin1String("ADRES_ODBIORCY_2")) return TransferTextValue(t.RecipientAddress2);
    if (AName == QLatin1String("NIP_ODBIORCY")) return TransferTextValue(t.RecipientNip);
    if (AName == QLatin1String("DANE_ODBIORCY"))
        return TransferTextValue(JoinNonEmptyLines({t.RecipientName, t.RecipientAddress1, t.RecipientAddress2}));
    // BankTitle() is the composed title sent to the bank, while OPIS below gives the plain Title
    // field.
    if (AName == QLatin1String("TYTUL")) return TransferTextValue(t.BankTitle());
    if (AName == QLatin1String("OPIS")) return TransferTextValue(t.Title);
    if (AName == QLatin1String("KWOTA_VAT")) return TransferAmountValue(t.VatAmount);
    if (AName == QLatin1String("NUMER_FAKTURY")) return TransferTextValue(t.InvoiceNumber);
    if (AName == QLatin1String("TYP_IDENTYFIKATORA")) return TransferTextValue(t.TaxIdentifierType);
    if (AName == QLatin1String("IDENTYFIKATOR")) return TransferTextValue(t.TaxIdentifier);
    if (AName == QLatin1String("OKRES")) return TransferTextValue(t.TaxPeriod);
    if (AName == QLatin1String("SYMBOL_FORMULARZA")) return TransferTextValue(t.TaxForm);
    if (AName == QLatin1String("IDENTYFIKACJA_ZOBOWIAZANIA")) return TransferTextValue(t.TaxObligationId);
    if (AName == QLatin1String("UWAGI")) return TransferTextValue(t.Notes);
    // A name that is in the catalogue but has no branch above ends here too, so a new mnemonic
    // must be added in both places.
    TransferFormatFail(Format(QStringLiteral("Nieznany mnemonik {%s}."), AName));
}

// Evaluates the text between one pair of braces. FORMAT works on the typed value and so runs
// before the other modifiers wherever it stands: for 12.50, {KWOTA|ZERA:10|FORMAT:GR} first gives
// 1250 and then 0000001250.
QString RenderTransferExpression(const QString& AExpression, bool AIsLineTemplate, const TTransferRenderLine& ALine)
{
    // The split comes before any argument is read, so a modifier argument cannot contain a "|".
    // That is why LINIE and PODZIEL have it as their default separator: it cannot be typed.
    const QStringList pieces = AExpression.split(u'|');
    const QString name = pieces.first().trimmed().toUpper();
    if (AExpression.trimmed().isEmpty() || name.isEmpty())
        TransferFormatFail(QStringLiteral("Pusty mnemonik {}."));
    TTransferMnemonic mnemonic;
    if (!FindTransferMnemonic(name, mnemonic))
        TransferFormatFail(Format(QStringLiteral("Nieznany mnemonik {%s}."), name));
    // The rule is one-way: file-wide names may be used in a line template, but line names may not
    // be used in a header or footer.
    if (mnemonic.Scope == TFormatScope::msLine && !AIsLineTemplate)
        TransferFormatFail(Format(QStringLiteral("Mnemonik {%s} można użyć tylko w szablonie pozycji."), name));
    bool hasFormat = false;
    QString pattern;
    // First pass: finds the one FORMAT and its pattern, and leaves the other pieces for the second
    // loop.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString upper = pieces[i].trimmed().toUpper();
        if (upper != QLatin1String("FORMAT") && !upper.startsWith(QLatin1String("FORMAT:")))
            continue;
        // A value is turned into text once, so a second pattern would have nothing left to act on.
        if (hasFormat)
            TransferFormatFail(QStringLiteral("Modyfikator FORMAT podano więcej niż raz."));
        hasFormat = true;
        const qsizetype colon = pieces[i].indexOf(u':');
        // Taken from the original piece, not from its upper-case copy, so that literal characters
        // in a date pattern keep their case.
        pattern = colon < 0 ? QString() : pieces[i].mid(colon + 1);
        if (pattern.isEmpty())
            TransferFormatFail(QStringLiteral("Modyfikator FORMAT wymaga wzoru (np. FORMAT:RRRRMMDD)."));
    }
    QString text = FormatMnemonicValue(ResolveTransferLineValue(name, ALine), hasFormat, pattern);
    // Second pass: each modifier receives the result of the one before it, so their order in the
    // template matters.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString trimmed = pieces[i].trimmed();
        // Catches a stray bar, as in {KWOTA|} or {KWOTA||MAX:5}.
        if (trimmed.isEmpty())
            TransferFormatFail(Format(QStringLiteral("Pusty modyfikator w mnemoniku {%s}."), name));
        if (trimmed.toUpper().startsWith(QLatin1String("FORMAT")))
            continue;
        // The piece is passed untrimmed because spaces in an argument count, for example in
        // DOMYSLNIE or USUN.
        text = ApplyModifier(text, pieces[i]);
    }
    return text;
}

// Single left-to-right scan that copies literal text, evaluates {...} and reads {{ and }} as
// literal braces. For example, {{LP}} gives the text {LP}, while {LP} gives the number. Errors
// carry the 1-based position of the brace at fault.
QString RenderTransferTemplateText(const QString& ATemplate, bool AIsLineTemplate, const TTransferRenderLine& ALine,
                                   const QString& ALineBreak)
{
    QString t = ATemplate;
    // Reduces the three kinds of line break to one character. Positions in error messages refer to
    // this reduced text, so a CR LF pair counts as one character.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString out;
    out.reserve(t.size() * 2);
    const qsizetype n = t.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t.at(i);
        if (c == u'{') {
            if (i + 1 < n && t.at(i + 1) == u'{') {
                out += u'{';
                i += 2;
                continue;
            }
            // The first closing brace ends the expression, so a modifier argument cannot contain
            // one.
            const qsizetype close = t.indexOf(u'}', i + 1);
            const QString inner = close < 0 ? QString() : t.mid(i + 1, close - i - 1);
            // Another opening brace or a line end before the closing one means that this
            // expression was left open. The error then points at its start, not at some later
            // brace that happened to close it.
            if (close < 0 || inner.contains(u'{') || inner.contains(u'\n'))
                TransferFormatFail(Format(QStringLiteral("Znak %d: brak zamknięcia mnemonika \"}\"."), static_cast<int>(i + 1)));
            QString value;
            try {
                value = RenderTransferExpression(inner, AIsLineTemplate, ALine);
            } catch (const ETransferFormatError& e) {
                // Throws the same error again with the position in front: in "LP;{XX}" the brace
                // has index 3, so the message starts with "Znak 4:".
                TransferFormatFail(Format(QStringLiteral("Znak %d: %s"), static_cast<int>(i + 1), e.Message()));
            }
            // Neither a line feed nor a carriage return of a value may break the file's lines.
            value.replace(u'\n', u' ').replace(u'\r', u' ');
            // The value is appended to the output and not scanned again, so braces inside transfer
            // data come out as plain characters.
            out += value;
            i = close + 1;
        } else if (c == u'}') {
            if (i + 1 < n && t.at(i + 1) == u'}') {
                out += u'}';
                i += 2;
                continue;
            }
            TransferFormatFail(Format(QStringLiteral("Znak %d: pojedynczy znak \"}\" - użyj }} dla znaku }."), static_cast<int>(i + 1)));
        } else {
            // A break inside the template becomes the one chosen for the file, so a line template
            // of several lines writes several file lines per transfer.
            if (c == u'\n')
                out += ALineBreak;
            else
                out += c;
            ++i;
        }
    }
    return out;
}

// Reads the numeric argument of a modifier and accepts spaces around it. Missing, non-numeric and
// out-of-range values all give the same error. Padding and cutting pass a minimum of 0; line
// widths, counts and indexes pass 1, since a width of 0 could not move through the text.
int TransferModifierNumber(const QString& AName, const QString& AText, int AMin, int AMax)
{
    bool ok = false;
    const int n = AText.trimmed().toInt(&ok);
    if (!ok || n < AMin || n > AMax)
        TransferFormatFail(Format(QStringLiteral("Modyfikator %s wymaga liczby (np. %s:35)."), AName, AName));
    return n;
}

// A failed conversion throws ETransferError instead of returning partial bytes. TestTemplate does
// not encode, so this can first show up during the real export.
QByteArray TransferIconvEncode(const QString& AText, const char* ACodePage)
{
    QByteArray out;
    if (!TryEncodeCodePage(AText, ACodePage, out))
        throw ETransferError(Format(QStringLiteral("Kodowanie %s nie jest dostępne w systemie."), QString::fromLatin1(ACodePage)));
    return out;
}

// Gives one byte per character: Polish letters become their base letters, other characters outside
// ASCII become a question mark. For example, "zł €" gives "zl ?".
QByteArray TransferAsciiEncode(const QString& AText)
{
    const QString text = RemovePolishLetters(AText);
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Skips the second half of a surrogate pair so that one character gives one question mark,
        // not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    }
    return out;
}

TTransfer SampleTransfer(int AId, TTransferKind AKind, TDateTime ADate, const QString& AName, const QString& AAddress1,
                         const QString& AAddress2, const QString& AAccount, const QString& ANip, Currency AAmount, const QString& ATitle)
{
    TTransfer t;
    // Must come first: the assignments below then override whatever defaults it put in.
    InitTransfer(t, 1, ADate);
    t.Id = AId;
    t.Kind = AKind;
    // Built with computed check digits, so the sample account is consistent with the check-digit
    // rule.
    t.PayerAccount = MakeNrb(QStringLiteral("10501445"), QStringLiteral("1000002312345678"));
    t.RecipientName = AName;
    t.RecipientAddress1 = AAddress1;
    t.RecipientAddress2 = AAddress2;
    t.RecipientAccount = AAccount;
    t.RecipientNip = ANip;
    t.Amount = AAmount;
    t.Title = ATitle;
    return t;
}

} // namespace

// Codes ---------------------------------------------------------------------------------------------------

int TransferEncodingCode(TTransferEncoding AEncoding) { return static_cast<int>(AEncoding); }

// Inverse of TransferEncodingCode. The range check is what makes the cast valid, so a new encoding
// needs a higher limit here, plus a case in TransferEncodingText and in EncodeTransferText.
TTransferEncoding TransferEncodingFromCode(int ACode)
{
    if (ACode < 0 || ACode > 4)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznane kodowanie pliku przelewów: %d."), ACode));
    return static_cast<TTransferEncoding>(ACode);
}

QString TransferEncodingText(TTransferEncoding AEncoding)
{
    switch (AEncoding) {
    case TTransferEncoding::teUtf8: return QStringLiteral("UTF-8");
    case TTransferEncoding::teUtf8Bom: return QStringLiteral("UTF-8 z BOM");
    case TTransferEncoding::teWindows1250: return QStringLiteral("Windows-1250");
    case TTransferEncoding::teCp852: return QStringLiteral("CP852 (DOS Latin 2)");
    case TTransferEncoding::teAscii: return QStringLiteral("ASCII (bez polskich znaków)");
    }
    // The switch has no default, so a value cast from outside the listed encodings falls through
    // to this throw.
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznane kodowanie pliku przelewów: %d."), static_cast<int>(AEncoding)));
}

int TransferLineBreakCode(TTransferLineBreak ALineBreak) { return static_cast<int>(ALineBreak); }

TTransferLineBreak TransferLineBreakFromCode(int ACode)
{
    if (ACode < 0 || ACode > 1)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany znak końca linii: %d."), ACode));
    return static_cast<TTransferLineBreak>(ACode);
}

QString TransferLineBreakText(TTransferLineBreak ALineBreak)
{
    // A value other than tlbLf counts as CR LF, both here and in TransferLineBreakChars, so the
    // label and the written characters agree.
    return ALineBreak == TTransferLineBreak::tlbLf ? QStringLiteral("LF (Unix)") : QStringLiteral("CR LF (Windows)");
}

QString TransferLineBreakChars(TTransferLineBreak ALineBreak)
{
    return ALineBreak == TTransferLineBreak::tlbLf ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

// Formats -------------------------------------------------------------------------------------------------

TTransferFileFormat NewTransferFileFormat()
{
    // Starting point for new formats and for the built-in ones, which then override what differs.
    TTransferFileFormat f;
    f.Encoding = TTransferEncoding::teWindows1250;
    f.LineBreak = TTransferLineBreak::tlbCrLf;
    f.FileExtension = QStringLiteral("txt");
    f.Active = true;
    return f;
}

// Returns a cleaned copy and leaves the object unchanged. An extension typed as " .CSV " becomes
// "csv". One leading dot is removed; a second one stays and is refused by Validate. Templates are
// not touched.
TTransferFileFormat TTransferFileFormat::Normalized() const
{
    TTransferFileFormat f = *this;
    f.Name = Name.trimmed();
    f.Description = Description.trimmed();
    f.FileExtension = FileExtension.trimmed().toLower();
    if (f.FileExtension.startsWith(u'.'))
        f.FileExtension.remove(0, 1);
    return f;
}

// Checks a normalised copy and reports the first problem found, with AMessage empty on success.
// The object itself is not cleaned, so a caller that wants the tidy values must take Normalized().
bool TTransferFileFormat::Validate(QString& AMessage) const
{
    const TTransferFileFormat f = Normalized();
    AMessage.clear();
    if (f.Name.isEmpty())
        AMessage = QStringLiteral("Podaj nazwę formatu.");
    else if (f.Name.size() > 100)
        AMessage = Format(QStringLiteral("Nazwa formatu może mieć najwyżej %d znaków."), 100);
    else if (f.FileExtension.isEmpty() || f.FileExtension.size() > 10)
        AMessage = Format(QStringLiteral("Podaj rozszerzenie pliku (do %d znaków), np. pli lub csv."), 10);
    else if (f.LineTemplate.trimmed().isEmpty())
        AMessage = QStringLiteral("Podaj szablon pozycji (przelewu).");
    // Stops before the trial rendering, because the tests below would overwrite the message.
    if (!AMessage.isEmpty())
        return false;
    QString error;
    // Header and footer are tested with line scope off, so a per-transfer mnemonic in them is
    // refused here. An empty header or footer renders to nothing and passes.
    if (!TestTemplate(f.HeaderTemplate, false, error))
        AMessage = QStringLiteral("Nagłówek - ") + error;
    else if (!TestTemplate(f.LineTemplate, true, error))
        AMessage = QStringLiteral("Pozycja - ") + error;
    else if (!TestTemplate(f.FooterTemplate, false, error))
        AMessage = QStringLiteral("Stopka - ") + error;
    if (!AMessage.isEmpty())
        return false;
    // Capitals cannot reach this loop because Normalized() has lowered them. Letters with
    // diacritics, spaces, dots and path separators are refused, as the extension becomes part of a
    // file name.
    for (QChar c : f.FileExtension)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) {
            AMessage = QStringLiteral("Rozszerzenie pliku może zawierać tylko litery łacińskie i cyfry.");
            return false;
        }
    return true;
}

// The templates and file settings are carried over, while the identity is not: Id is cleared and
// BuiltIn dropped, so the copy does not pass for its source. AName is stored as given, with no
// trimming and no check for duplicates.
TTransferFileFormat CopyTransferFileFormat(const TTransferFileFormat& AFormat, const QString& AName)
{
    TTransferFileFormat f = AFormat;
    f.Id = 0;
    f.Name = AName;
    f.BuiltIn = false;
    f.Active = true;
    return f;
}

void AddTransferFileFormat(TTransferFileFormats& AList, const TTransferFileFormat& AFormat) { AList.push_back(AFormat); }

// Compares trimmed names without regard to case, so " csv " finds "CSV". Returns the first match,
// or -1 when there is none.
int IndexOfFormatName(const TTransferFileFormats& AList, const QString& AName)
{
    const QString name = AName.trimmed();
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].Name.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Returns the first match or -1. Formats that share an Id, such as several with 0, cannot be told
// apart this way.
int IndexOfFormatId(const TTransferFileFormats& AList, int AId)
{
    for (size_t i = 0; i < AList.size(); ++i)
        if (AList[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

// Catalogues ----------------------------------------------------------------------------------------------

QString TTransferMnemonic::ScopeText() const
{
    return Scope == TFormatScope::msLine ? QStringLiteral("pozycja") : QStringLiteral("plik");
}

QString TTransferMnemonic::KindText() const
{
    switch (Kind) {
    case TFormatKind::vkAmount: return QStringLiteral("kwota");
    case TFormatKind::vkDate: return QStringLiteral("data");
    case TFormatKind::vkInteger: return QStringLiteral("liczba");
    case TFormatKind::vkText: break;
    }
    // Also the answer for a kind outside the enumeration, so this method does not throw.
    return QStringLiteral("tekst");
}

const std::vector<TTransferMnemonic>& TransferMnemonics()
{
    using S = TFormatScope;
    using K = TFormatKind;
    // Built once on first use and shared by reference afterwards. Names must be in upper case,
    // because the lookup raises its input before comparing. Scope is enforced during rendering,
    // but Kind is descriptive: formatting follows the kind of the resolved value, so keep this
    // column in step with ResolveTransferLineValue.
    static const std::vector<TTransferMnemonic> list = {
        {QStringLiteral("DATA_PLIKU"), S::msFile, K::vkDate, QStringLiteral("Data utworzenia pliku")},
        {QStringLiteral("LICZBA"), S::msFile, K::vkInteger, QStringLiteral("Liczba przelewów w pliku")},
        {QStringLiteral("SUMA"), S::msFile, K::vkAmount, QStringLiteral("Suma kwot przelewów w pliku")},
        {QStringLiteral("NUMER_EKSPORTU"), S::msFile, K::vkInteger, QStringLiteral("Numer eksportu (paczki przelewów) w programie")},
        {QStringLiteral("NAZWA_FIRMY"), S::msFile, K::vkText, QStringLiteral("Nazwa firmy (zleceniodawcy)")},
        {QStringLiteral("ADRES_FIRMY_1"), S::msFile, K::vkText, QStringLiteral("Adres firmy - wiersz 1 (ulica i numer)")},
        {QStringLiteral("ADRES_FIRMY_2"), S::msFile, K::vkText, QStringLiteral("Adres firmy - wiersz 2 (kod pocztowy i miejscowość)")},
        {QStringLiteral("NIP_FIRMY"), S::msFile, K::vkText, QStringLiteral("NIP firmy")},
        {QStringLiteral("DANE_FIRMY"), S::msFile, K::vkText,
         QStringLiteral("Nazwa i adres firmy w kolejnych wierszach - do podziału modyfikatorem LINIE")},
        {QStringLiteral("RACHUNEK_FIRMY"), S::msFile, K::vkText, QStringLiteral("Rachunek firmy (zleceniodawcy) pierwszego przelewu")},
        {QStringLiteral("TAB"), S::msFile, K::vkText, QStringLiteral("Znak tabulacji")},
        {QStringLiteral("LP"), S::msLine, K::vkInteger, QStringLiteral("Numer kolejny przelewu w pliku")},
        {QStringLiteral("ID_PRZELEWU"), S::msLine, K::vkInteger, QStringLiteral("Identyfikator przelewu w programie")},
        {QStringLiteral("RODZAJ"), S::msLine, K::vkInteger, QStringLiteral("Rodzaj przelewu: 1 zwykły, 2 MPP, 3 podatkowy")},
        {QStringLiteral("RODZAJ_OPIS"), S::msLine, K::vkText, QStringLiteral("Rodzaj przelewu słownie")},
        {QStringLiteral("KLASYFIKACJA"), S::msLine, K::vkText,
         QStringLiteral("Klasyfikacja polecenia Elixir: 51 zwykły, 53 MPP, 71 podatkowy")},
        {QStringLiteral("DATA"), S::msLine, K::vkDate, QStringLiteral("Data realizacji przelewu")},
        {QStringLiteral("KWOTA"), S::msLine, K::vkAmount, QStringLiteral("Kwota przelewu")},
        {QStringLiteral("WALUTA"), S::msLine, K::vkText, QStringLiteral("Waluta przelewu (PLN)")},
        {QStringLiteral("RACHUNEK_ZLECENIODAWCY"), S::msLine, K::vkText, QStringLiteral("Rachunek firmy (NRB, 26 cyfr)")},
        {QStringLiteral("BANK_ZLECENIODAWCY"), S::msLine, K::vkText, QStringLiteral("Numer rozliczeniowy banku firmy (8 cyfr z rachunku)")},
        {QStringLiteral("RACHUNEK_ODBIORCY"), S::msLine, K::vkText, QStringLiteral("Rachunek odbiorcy (NRB, 26 cyfr)")},
        {QStringLiteral("BANK_ODBIORCY"), S::msLine, K::vkText, QStringLiteral("Numer rozliczeniowy banku odbiorcy (8 cyfr z rachunku)")},
        {QStringLiteral("NAZWA_ODBIORCY"), S::msLine, K::vkText, QStringLiteral("Nazwa odbiorcy")},
        {QStringLiteral("ADRES_ODBIORCY_1"), S::msLine, K::vkText, QStringLiteral("Adres odbiorcy - wiersz 1")},
        {QStringLiteral("ADRES_ODBIORCY_2"), S::msLine, K::vkText, QStringLiteral("Adres odbiorcy - wiersz 2")},
        {QStringLiteral("NIP_ODBIORCY"), S::msLine, K::vkText, QStringLiteral("NIP odbiorcy")},
        {QStringLiteral("DANE_ODBIORCY"), S::msLine, K::vkText,
         QStringLiteral("Nazwa i adres odbiorcy w kolejnych wierszach - do podziału modyfikatorem LINIE")},
        {QStringLiteral("TYTUL"), S::msLine, K::vkText,
         QStringLiteral("Tytuł przelewu przekazywany do banku (MPP: /VAT/.../IDC/.../INV/...; podatkowy: /TI/.../OKR/.../SFP/...)")},
        {QStringLiteral("OPIS"), S::msLine, K::vkText, QStringLiteral("Tytuł wpisany przez użytkownika (bez pól komunikatu MPP / US)")},
        {QStringLiteral("KWOTA_VAT"), S::msLine, K::vkAmount, QStringLiteral("MPP: kwota VAT")},
        {QStringLiteral("NUMER_FAKTURY"), S::msLine, K::vkText, QStringLiteral("MPP: numer KSeF lub numer faktury (pole INV)")},
        {QStringLiteral("TYP_IDENTYFIKATORA"), S::msLine, K::vkText,
         QStringLiteral("Przelew podatkowy: typ identyfikatora (N, R, P, 1, 2, 3)")},
        {QStringLiteral("IDENTYFIKATOR"), S::msLine, K::vkText, QStringLiteral("Przelew podatkowy: identyfikator zobowiązanego")},
        {QStringLiteral("OKRES"), S::msLine, K::vkText, QStringLiteral("Przelew podatkowy: okres, np. 26M10")},
        {QStringLiteral("SYMBOL_FORMULARZA"), S::msLine, K::vkText, QStringLiteral("Przelew podatkowy: symbol formularza, np. VAT-7")},
        {QStringLiteral("IDENTYFIKACJA_ZOBOWIAZANIA"), S::msLine, K::vkText,
         QStringLiteral("Przelew podatkowy: identyfikacja zobowiązania")},
        {QStringLiteral("UWAGI"), S::msLine, K::vkText,
         QStringLiteral("Uwagi do przelewu (nie trafiają do banku, chyba że w szablonie)")},
    };
    return list;
}

const std::vector<TTransferModifierInfo>& TransferModifiers()
{
    // Descriptions for display. Rendering does not consult this list, as ApplyModifier holds its
    // own chain of names, so a new modifier needs an entry here and a branch there.
    static const std::vector<TTransferModifierInfo> list = {
        {QStringLiteral("FORMAT:wzór"),
         QStringLiteral("Kwota: GR (w groszach), 0.00, 0,00. Data: RRRR, RR, MM, DD, GG, MI, SS (np. RRRRMMDD). Liczba: zera z lewej, "
                        "np. 000000.")},
        {QStringLiteral("MAX:n"), QStringLiteral("Najwyżej n znaków (dłuższy tekst jest obcinany).")},
        {QStringLiteral("DOPELNIJ:n"), QStringLiteral("Spacje z prawej do długości n.")},
        {QStringLiteral("DOPELNIJ_L:n"), QStringLiteral("Spacje z lewej do długości n.")},
        {QStringLiteral("ZERA:n"), QStringLiteral("Zera z lewej do długości n.")},
        {QStringLiteral("WIELKIE"), QStringLiteral("Wielkie litery.")},
        {QStringLiteral("MALE"), QStringLiteral("Małe litery.")},
        {QStringLiteral("BEZ_PL"), QStringLiteral("Bez polskich znaków (ą -> a, Ł -> L).")},
        {QStringLiteral("BEZ_SPACJI"), QStringLiteral("Usuwa spacje.")},
        {QStringLiteral("USUN:znaki"), QStringLiteral("Usuwa podane znaki, np. USUN:\" usuwa cudzysłowy.")},
        {QStringLiteral("CUDZYSLOW"), QStringLiteral("W cudzysłowie; cudzysłów wewnątrz podwojony (CSV).")},
        {QStringLiteral("XML"), QStringLiteral("Znaki specjalne XML (&amp; &lt; &gt; &quot; &apos;).")},
        {QStringLiteral("LINIE:n:s:k"),
         QStringLiteral("Podział na wiersze po n znaków (na granicy słów) połączone separatorem s (domyślnie |), najwyżej k wierszy "
                        "(domyślnie 4). Np. LINIE:35 - format Elixir 4 x 35.")},
        {QStringLiteral("PODZIEL:n:s:k"),
         QStringLiteral("Podział na części po dokładnie n znaków (bez szukania granicy słów) połączone separatorem s (domyślnie |), "
                        "najwyżej k części (domyślnie 4). Np. PODZIEL:35 - tytuł Elixir: bank skleja części, więc tekst (np. numer "
                        "faktury w MPP) pozostaje bez zmian.")},
        {QStringLiteral("LINIA:k:n"), QStringLiteral("Tylko k-ty wiersz podziału po n znaków (domyślnie 35).")},
        {QStringLiteral("DOMYSLNIE:tekst"), QStringLiteral("Tekst wstawiany, gdy wartość jest pusta.")},
    };
    return list;
}

// Accepts any letter case and surrounding spaces. On a miss the output is reset to a default
// object, so a caller that reuses a variable does not see the previous result.
bool FindTransferMnemonic(const QString& AName, TTransferMnemonic& AMnemonic)
{
    const QString name = AName.trimmed().toUpper();
    for (const TTransferMnemonic& m : TransferMnemonics())
        if (m.Name == name) {
            AMnemonic = m;
            return true;
        }
    AMnemonic = TTransferMnemonic();
    return false;
}

// Rendering -----------------------------------------------------------------------------------------------

QString RenderTransferFile(const TTransferFileFormat& AFormat, const TTransferExportData& AData)
{
    // Each section written is followed by one break, so a non-empty file ends with a line break as
    // well. With no transfers, just the header and footer are left.
    const QString lineBreak = TransferLineBreakChars(AFormat.LineBreak);
    QString out;
    // A blank header is left out entirely; otherwise it would add an empty first line. The index
    // of -1 says that there is no current transfer.
    if (!AFormat.HeaderTemplate.trimmed().isEmpty())
        out += RenderTemplate(TransferTrimRight(AFormat.HeaderTemplate), false, AData, -1, lineBreak) + lineBreak;
    // Trimmed once before the loop, since the same template serves every transfer.
    const QString line = TransferTrimRight(AFormat.LineTemplate);
    for (size_t i = 0; i < AData.Transfers.size(); ++i)
        out += RenderTemplate(line, true, AData, static_cast<int>(i), lineBreak) + lineBreak;
    if (!AFormat.FooterTemplate.trimmed().isEmpty())
        out += RenderTemplate(TransferTrimRight(AFormat.FooterTemplate), false, AData, -1, lineBreak) + lineBreak;
    return out;
}

QByteArray RenderTransferFileBytes(const TTransferFileFormat& AFormat, const TTransferExportData& AData)
{
    // Encoding comes last because rendering counts characters of the Unicode text. A field limited
    // to 35 characters can therefore take more than 35 bytes in UTF-8.
    return EncodeTransferText(RenderTransferFile(AFormat, AData), AFormat.Encoding);
}

QString RenderTemplate(const QString& ATemplate, bool AIsLineTemplate, const TTransferExportData& AData, int AIndex,
                       const QString& ALineBreak)
{
    // The transfer is normalised once for all the mnemonics of its line.
    TTransfer normalized;
    TTransferRenderLine line;
    line.Data = &AData;
    line.Index = AIndex;
    // The sign is tested before the cast, because -1 as size_t would be a huge number. An index
    // out of range is no error here: it leaves Transfer null, and the resolver throws if a line
    // mnemonic is then used.
    if (AIndex >= 0 && static_cast<size_t>(AIndex) < AData.Transfers.size()) {
        normalized = NormalizeTransfer(AData.Transfers[static_cast<size_t>(AIndex)]);
        line.Transfer = &normalized;
    }
    // The normalised copy lives in this function, so the rendering has to finish before it
    // returns.
    return RenderTransferTemplateText(ATemplate, AIsLineTemplate, line, ALineBreak);
}

// Evaluates one expression given without its braces. Unlike RenderTemplate, it keeps line breaks
// inside the value, and its errors carry no position.
QString RenderMnemonic(const QString& AExpression, bool AIsLineTemplate, const TTransferExportData& AData, int AIndex)
{
    TTransfer normalized;
    TTransferRenderLine line;
    line.Data = &AData;
    line.Index = AIndex;
    if (AIndex >= 0 && static_cast<size_t>(AIndex) < AData.Transfers.size()) {
        normalized = NormalizeTransfer(AData.Transfers[static_cast<size_t>(AIndex)]);
        line.Transfer = &normalized;
    }
    return RenderTransferExpression(AExpression, AIsLineTemplate, line);
}

// Returns the typed value before formatting, with no modifiers and no scope check.
TMnemonicValue ResolveMnemonic(const QString& AName, const TTransferExportData& AData, int AIndex)
{
    TTransfer normalized;
    TTransferRenderLine line;
    line.Data = &AData;
    line.Index = AIndex;
    if (AIndex >= 0 && static_cast<size_t>(AIndex) < AData.Transfers.size()) {
        normalized = NormalizeTransfer(AData.Transfers[static_cast<size_t>(AIndex)]);
        line.Transfer = &normalized;
    }
    // The resolver compares names exactly, so the clean-up done elsewhere by
    // RenderTransferExpression has to be repeated here.
    return ResolveTransferLineValue(AName.trimmed().toUpper(), line);
}

// Turns a typed value into text. Without a pattern, amounts get two decimals and a point, dates
// RRRR-MM-DD, and integers plain digits. Amounts and integers accept a closed set of patterns,
// while a date pattern may hold any text.
QString FormatMnemonicValue(const TMnemonicValue& AValue, bool AHasFormat, const QString& APattern)
{
    switch (AValue.Kind) {
    case TFormatKind::vkAmount: {
        const QString p = APattern.trimmed().toUpper();
        if (!AHasFormat || p == QLatin1String("0.00"))
            return AValue.Amount.ToPlainString(2);
        if (p == QLatin1String("0,00"))
            return AValue.Amount.ToPlainString(2).replace(u'.', u',');
        // Rounding to two decimals first makes the division exact. Raw() counts ten-thousandths,
        // so 1234.56 is 12345600 and gives 123456 grosze.
        if (p == QLatin1String("GR"))
            return QString::number(AValue.Amount.Round(2).Raw() / 100);
        TransferFormatFail(Format(QStringLiteral("Nieznany format kwoty \"%s\" (dozwolone: GR, 0.00, 0,00)."), APattern));
    }
    case TFormatKind::vkDate:
        // A zero date means that no date is set and gives empty text, even with a pattern, so that
        // DOMYSLNIE can fill the gap.
        if (AValue.Date == 0)
            return {};
        return FormatTemplateDate(AHasFormat ? APattern : QStringLiteral("RRRR-MM-DD"), AValue.Date);
    case TFormatKind::vkInteger: {
        const QString number = QString::number(AValue.Number);
        if (!AHasFormat)
            return number;
        const QString p = APattern.trimmed();
        // The pattern must be made of zeros alone, and their count is the minimum width: 42 with
        // 000000 gives 000042. A longer number is not cut.
        bool zeros = !p.isEmpty();
        for (QChar c : p)
            zeros = zeros && c == u'0';
        if (!zeros)
            TransferFormatFail(Format(QStringLiteral("Nieznany format liczby \"%s\" (dozwolone: zera, np. 000000)."), APattern));
        // The sign goes in front of the padding and is not counted in the width, so -42 with 0000
        // gives -0042.
        if (AValue.Number < 0)
            return u'-' + QString::number(-AValue.Number).rightJustified(p.size(), u'0');
        return number.rightJustified(p.size(), u'0');
    }
    case TFormatKind::vkText:
        // Text has no pattern, so FORMAT on it is reported instead of being silently ignored.
        if (AHasFormat)
            TransferFormatFail(QStringLiteral("Modyfikator FORMAT dotyczy tylko kwot, dat i liczb."));
        return AValue.Text;
    }
    return AValue.Text;
}

// Replaces the date and time tokens in any letter case and copies everything else as it stands.
// For 14 October 2026, 9:30, "RRRRMMDD" gives 20261014 and "RR-MM GG:MI" gives 26-10 09:30. There
// are no invalid patterns: an unknown letter is simply printed.
QString FormatTemplateDate(const QString& APattern, TDateTime ADate)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    DecodeDate(ADate, year, month, day);
    DecodeTime(ADate, hour, minute, second, ms);
    const QString upper = APattern.toUpper();
    // The remainder by 100 shortens the year to two digits and leaves the other parts as they are.
    const auto two = [](int AValue) { return QStringLiteral("%1").arg(AValue % 100, 2, 10, QChar(u'0')); };
    QString out;
    qsizetype i = 0;
    while (i < upper.size()) {
        // The four-letter year has to be tried before RR, or 2026 would come out as 2626.
        if (upper.mid(i, 4) == QLatin1String("RRRR")) {
            out += QStringLiteral("%1").arg(year, 4, 10, QChar(u'0'));
            i += 4;
            continue;
        }
        const QString token = upper.mid(i, 2);
        if (token == QLatin1String("RR")) out += two(year);
        else if (token == QLatin1String("MM")) out += two(month);
        else if (token == QLatin1String("DD")) out += two(day);
        else if (token == QLatin1String("GG")) out += two(hour);
        else if (token == QLatin1String("MI")) out += two(minute);
        else if (token == QLatin1String("SS")) out += two(second);
        else {
            // Moves on by one character, not two, so a token may start right after any literal.
            // The character comes from the original pattern to keep its case.
            out += APattern.at(i);
            ++i;
            continue;
        }
        i += 2;
    }
    return out;
}

// Applies one modifier to text that is already formatted. The name is trimmed and may be in any
// letter case; the argument is kept exactly as typed.
QString ApplyModifier(const QString& AText, const QString& AModifier)
{
    // Splits at the first colon only, so the argument may contain more of them: DOMYSLNIE:a:b
    // inserts "a:b".
    const qsizetype colon = AModifier.indexOf(u':');
    const QString name = (colon < 0 ? AModifier : AModifier.left(colon)).trimmed().toUpper();
    const QString arg = colon < 0 ? QString() : AModifier.mid(colon + 1);
    QString text = AText;
    if (name == QLatin1String("MAX"))
        return text.left(TransferModifierNumber(name, arg, 0, 10000));
    // Padding does not shorten a text that is already longer. For a column of fixed width, put MAX
    // before it, as in MAX:10|DOPELNIJ:10.
    if (name == QLatin1String("DOPELNIJ"))
        return text.leftJustified(TransferModifierNumber(name, arg, 0, 10000), u' ');
    if (name == QLatin1String("DOPELNIJ_L"))
        return text.rightJustified(TransferModifierNumber(name, arg, 0, 10000), u' ');
    if (name == QLatin1String("ZERA"))
        return text.rightJustified(TransferModifierNumber(name, arg, 0, 10000), u'0');
    if (name == QLatin1String("WIELKIE"))
        return text.toUpper();
    if (name == QLatin1String("MALE"))
        return text.toLower();
    if (name == QLatin1String("BEZ_PL"))
        return RemovePolishLetters(text);
    // Removes ordinary spaces; tabs and line breaks stay.
    if (name == QLatin1String("BEZ_SPACJI"))
        return text.remove(u' ');
    if (name == QLatin1String("USUN")) {
        if (arg.isEmpty())
            TransferFormatFail(QStringLiteral("Modyfikator USUN wymaga znaków do usunięcia (np. USUN:\")."));
        // The argument is a set of single characters, not a phrase: USUN:ab removes each "a" and
        // each "b".
        for (QChar c : arg)
            text.remove(c);
        return text;
    }
    // Inner quotes are doubled before the outer ones are added: Biuro "Bilans" becomes "Biuro
    // ""Bilans""". A modifier placed later would work on the added quotes too, so this one
    // normally comes last.
    if (name == QLatin1String("CUDZYSLOW"))
        return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    if (name == QLatin1String("XML"))
        return TransferXmlEscape(text);
    // The two differ just in how they cut: LINIE wraps through SplitTransferLines, PODZIEL cuts at
    // exact positions. Blank arguments take defaults, so LINIE, LINIE:35 and LINIE:35:: all mean
    // at most 4 parts of 35 characters joined by "|".
    if (name == QLatin1String("LINIE") || name == QLatin1String("PODZIEL")) {
        const QStringList parts = colon < 0 ? QStringList() : arg.split(u':');
        const int width = parts.size() > 0 && !parts[0].trimmed().isEmpty() ? TransferModifierNumber(name, parts[0], 1, 10000) : 35;
        // Not trimmed, so a space can serve as the separator. A colon cannot, because it divides
        // the arguments.
        const QString separator = parts.size() > 1 && !parts[1].isEmpty() ? parts[1] : QStringLiteral("|");
        const int count = parts.size() > 2 && !parts[2].trimmed().isEmpty() ? TransferModifierNumber(name, parts[2], 1, 10000) : 4;
        // A separator inside the text would make one more sub-field than the bank reads.
        text.replace(separator, QStringLiteral(" "));
        QStringList pieces;
        if (name == QLatin1String("LINIE")) {
            // Lines beyond the count are dropped without an error.
            pieces = SplitTransferLines(text, width).mid(0, count);
        } else {
            // A line break would take up a place in a part and later be turned into a space
            // anyway, so it is replaced before cutting.
            text.replace(u'\n', u' ');
            // With a width of 35, a text of 80 characters gives parts of 35, 35 and 10. With 4
            // parts the limit is 140 characters, and the rest is dropped. Empty text gives no
            // parts and so an empty result.
            for (qsizetype i = 0; i < text.size() && pieces.size() < count; i += width)
                pieces << text.mid(i, width);
        }
        return pieces.join(separator);
    }
    if (name == QLatin1String("LINIA")) {
        const QStringList parts = colon < 0 ? QStringList() : arg.split(u':');
        if (parts.isEmpty() || parts[0].trimmed().isEmpty())
            TransferFormatFail(QStringLiteral("Modyfikator LINIA wymaga numeru wiersza (np. LINIA:1)."));
        const int index = TransferModifierNumber(name, parts[0], 1, 10000);
        const int width = parts.size() > 1 && !parts[1].trimmed().isEmpty() ? TransferModifierNumber(name, parts[1], 1, 10000) : 35;
        const QStringList lines = SplitTransferLines(text, width);
        // The line number counts from 1. A number past the last line gives empty text, so a
        // template can ask for a third line that short data does not have.
        return index <= lines.size() ? lines[index - 1] : QString();
    }
    // Text made of white space alone counts as empty, even when an earlier padding modifier
    // produced it. The default replaces it unpadded, so put DOMYSLNIE before DOPELNIJ to keep the
    // column width.
    if (name == QLatin1String("DOMYSLNIE"))
        return text.trimmed().isEmpty() ? arg : text;
    if (name == QLatin1String("FORMAT"))
        return text; // applied before every other modifier
    TransferFormatFail(Format(QStringLiteral("Nieznany modyfikator \"%s\"."), name));
}

// Renders with sample data and throws the result away, since the first format error is all that
// matters. Other kinds of exception are not caught and reach the caller.
bool TestTemplate(const QString& ATemplate, bool AIsLineTemplate, QString& AMessage)
{
    AMessage.clear();
    const TTransferExportData data = SampleExportData();
    const QString lineBreak = QStringLiteral("\r\n");
    try {
        if (AIsLineTemplate) {
            // Each sample transfer is tried, so the template meets a standard, a split-payment and
            // a tax transfer, with filled and with empty fields.
            for (size_t i = 0; i < data.Transfers.size(); ++i)
                RenderTemplate(ATemplate, true, data, static_cast<int>(i), lineBreak);
        } else {
            RenderTemplate(ATemplate, false, data, -1, lineBreak);
        }
    } catch (const ETransferFormatError& e) {
        AMessage = e.Message();
        return false;
    }
    return true;
}

QByteArray EncodeTransferText(const QString& AText, TTransferEncoding AEncoding)
{
    switch (AEncoding) {
    case TTransferEncoding::teUtf8: return AText.toUtf8();
    // The three bytes are the UTF-8 byte order mark. They go in front once for the whole text, so
    // this must not be called per line.
    case TTransferEncoding::teUtf8Bom: return QByteArray("\xEF\xBB\xBF") + AText.toUtf8();
    case TTransferEncoding::teWindows1250: return TransferIconvEncode(AText, "CP1250");
    case TTransferEncoding::teCp852: return TransferIconvEncode(AText, "CP852");
    case TTransferEncoding::teAscii: return TransferAsciiEncode(AText);
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznane kodowanie pliku przelewów: %d."), static_cast<int>(AEncoding)));
}

// Built-in formats and sample data ------------------------------------------------------------------------

TTransferFileFormats BuiltInTransferFormats()
{
    // The returned formats carry no templates from elsewhere; both must themselves pass Validate,
    // since their text goes through the same scanner as a user's.
    TTransferFileFormat elixir = NewTransferFileFormat();
    elixir.Name = QStringLiteral("Elixir-O (PLI)");
    elixir.Description = QStringLiteral("Paczka przelewów krajowych w formacie Elixir-O (PLI) - import w bankowości internetowej większości "
                                        "banków. Przelewy zwykłe (51), podzielona płatność (53) i podatkowe (71).");
    elixir.Encoding = TTransferEncoding::teWindows1250;
    elixir.LineBreak = TTransferLineBreak::tlbCrLf;
    elixir.FileExtension = QStringLiteral("pli");
    // Quotes are removed from names and titles because those fields are enclosed in quotes with no
    // escaping, so one inside would end the field early. Party data is wrapped at words, while the
    // title is cut at exact positions so that joining the parts restores it. Amounts are in
    // grosze: 1230 prints as 123000.
    elixir.LineTemplate = QStringLiteral(
        "110,{DATA|FORMAT:RRRRMMDD},{KWOTA|FORMAT:GR},{BANK_ZLECENIODAWCY},0,\"{RACHUNEK_ZLECENIODAWCY}\",\"{RACHUNEK_ODBIORCY}\","
        "\"{DANE_FIRMY|USUN:\"|LINIE:35}\",\"{DANE_ODBIORCY|USUN:\"|LINIE:35}\",0,{BANK_ODBIORCY},\"{TYTUL|USUN:\"|PODZIEL:35}\","
        "\"\",\"\",\"{KLASYFIKACJA}\"");
    elixir.BuiltIn = true;
    elixir.Active = true;

    TTransferFileFormat csv = NewTransferFileFormat();
    csv.Name = QStringLiteral("CSV (Excel, średnik)");
    csv.Description = QStringLiteral("Zestawienie przelewów do arkusza kalkulacyjnego (UTF-8, średnik, wiersz nagłówka).");
    // Excel recognises UTF-8 in a CSV file by the byte order mark; without it, Polish letters may
    // be shown wrongly.
    csv.Encoding = TTransferEncoding::teUtf8Bom;
    csv.LineBreak = TTransferLineBreak::tlbCrLf;
    csv.FileExtension = QStringLiteral("csv");
    // The column titles must stay in the same order and number as the fields of LineTemplate
    // below; nothing in the code compares them.
    csv.HeaderTemplate = QStringLiteral("Lp;Data realizacji;Kwota;Waluta;Rachunek zleceniodawcy;Odbiorca;Adres odbiorcy;NIP odbiorcy;"
                                        "Rachunek odbiorcy;Tytuł;Rodzaj");
    // Free text goes through CUDZYSLOW because it may contain a semicolon or a quote. The decimal
    // comma of the amount needs no quoting, as fields are divided by semicolons.
    csv.LineTemplate = QStringLiteral("{LP};{DATA};{KWOTA|FORMAT:0,00};{WALUTA};{RACHUNEK_ZLECENIODAWCY};{NAZWA_ODBIORCY|CUDZYSLOW};"
                                      "{ADRES_ODBIORCY_1|CUDZYSLOW};{NIP_ODBIORCY};{RACHUNEK_ODBIORCY};{TYTUL|CUDZYSLOW};{RODZAJ_OPIS}");
    csv.BuiltIn = true;
    csv.Active = true;
    return {elixir, csv};
}

TTransferExportData SampleExportData()
{
    // Fictional batch with one transfer of each kind handled here. TestTemplate renders against
    // it, so its make-up decides what a template is tried on: quotes and Polish letters in names,
    // VAT and tax fields, and missing addresses.
    TTransferExportData d;
    d.Payer.Name = QStringLiteral("Przykładowa Firma Anna Nowak");
    d.Payer.Address1 = QStringLiteral("ul. Zielona 12/3");
    d.Payer.Address2 = QStringLiteral("00-950 Warszawa");
    d.Payer.Nip = QStringLiteral("5260250995");
    d.FileDate = EncodeDateTime(2026, 10, 14, 9, 30, 0, 0);
    d.ExportId = 15;
    d.Transfers.push_back(SampleTransfer(101, TTransferKind::tkStandard, EncodeDate(2026, 10, 15),
                                         QStringLiteral("Biuro Rachunkowe \"Bilans\" Ewa Wiśniewska"), QStringLiteral("ul. Długa 5"),
                                         QStringLiteral("30-001 Kraków"), MakeNrb(QStringLiteral("10101010"), QStringLiteral("0024791891100000")),
                                         QStringLiteral("1234563218"), Currency::FromInt(1230),
                                         QStringLiteral("Faktura FV 12/10/2026 - usługi księgowe za wrzesień 2026")));
    TTransfer split = SampleTransfer(102, TTransferKind::tkSplitPayment, EncodeDate(2026, 10, 15),
                                     QStringLiteral("Hurtownia Elektronika Sp. z o.o."), QStringLiteral("ul. Przemysłowa 100"),
                                     QStringLiteral("60-001 Poznań"), MakeNrb(QStringLiteral("11402004"), QStringLiteral("0000300212345678")),
                                     QStringLiteral("5261040828"), Currency::FromInt(18450), QStringLiteral("Zakup towaru"));
    // Consistent with the gross amount: 15000 net plus 23% VAT of 3450 makes 18450.
    split.VatAmount = Currency::FromInt(3450);
    split.InvoiceNumber = QStringLiteral("FV/2026/10/0451");
    d.Transfers.push_back(split);
    // The address lines and the recipient's NIP are left empty on purpose of the trial, so
    // templates are also rendered with blank values.
    TTransfer tax = SampleTransfer(103, TTransferKind::tkTax, EncodeDate(2026, 10, 20), QStringLiteral("Urząd Skarbowy Warszawa-Śródmieście"),
                                   QString(), QString(), MakeNrb(QStringLiteral("10100071"), QStringLiteral("2223147244000000")), QString(),
                                   Currency::FromInt(2765), QStringLiteral("VAT za wrzesień"));
    tax.TaxIdentifierType = QStringLiteral("N");
    tax.TaxIdentifier = QStringLiteral("5260250995");
    tax.TaxPeriod = QStringLiteral("26M09");
    tax.TaxForm = QStringLiteral("VAT-7");
    d.Transfers.push_back(tax);
    return d;
}

// Builds names such as przelewy_20261014_2.csv. A number below 1 is left out, which gives
// przelewy_20261014.csv.
QString DefaultTransferFileName(const TTransferFileFormat& AFormat, TDateTime ADate, int ANumber)
{
    // Normalising drops a leading dot, which would otherwise be doubled by the one added below.
    QString extension = AFormat.Normalized().FileExtension;
    if (extension.isEmpty())
        extension = QStringLiteral("txt");
    QString name = QStringLiteral("przelewy_") + FormatTemplateDate(QStringLiteral("RRRRMMDD"), ADate);
    if (ANumber >= 1)
        name += u'_' + QString::number(ANumber);
    return name + u'.' + extension;
}

// Puts two check digits in front of the bank and account numbers, by the modulo 97 rule used for
// IBAN. Both arguments must be digits without spaces, since characters are not checked. Eight plus
// sixteen digits give the full 26.
QString MakeNrb(const QString& ABankNumber, const QString& AAccountNumber)
{
    const QString digits = ABankNumber + AAccountNumber;
    int rest = 0;
    // The appended 2521 stands for the letters PL and 00 for the check digits not yet known.
    // Taking the remainder after each digit keeps the value small, as a 30-digit number would not
    // fit an integer.
    for (QChar c : digits + QStringLiteral("252100"))
        rest = (rest * 10 + (c.unicode() - u'0')) % 97;
    // The remainder lies between 0 and 96, so the check number lies between 2 and 98 and may need
    // a leading zero: a remainder of 91 gives 07.
    return QStringLiteral("%1").arg(98 - rest, 2, 10, QChar(u'0')) + digits;
}

// Skips the two check digits and takes the next eight, so it relies on the normalised account
// starting with digits and no country code. A shorter account gives a shorter or empty result, not
// an error.
QString BankSettlementNumber(const QString& AAccount) { return NormalizeWhiteListAccount(AAccount).mid(2, 8); }

// Blank entries are skipped so that a missing address line leaves no gap: "Firma", "" and
// "Warszawa" give two lines. The line breaks are there for LINIE and LINIA; any that remain become
// spaces when the template is rendered.
QString JoinNonEmptyLines(const QStringList& ATexts)
{
    QStringList lines;
    for (const QString& t : ATexts)
        if (!t.trimmed().isEmpty())
            lines << t.trimmed();
    return lines.join(u'\n');
}

QString RemovePolishLetters(const QString& AText)
{
    // The two strings are matched by position, so they must keep the same length and order. One
    // letter replaces one letter, hence the text length, and any column width already set, stays
    // the same.
    static const QString from = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString to = QStringLiteral("acelnoszzACELNOSZZ");
    QString r = AText;
    for (QChar& c : r) {
        const qsizetype i = from.indexOf(c);
        if (i >= 0)
            c = to.at(i);
    }
    return r;
}

QString TransferXmlEscape(const QString& AText)
{
    // The two flags have quotes and apostrophes escaped too, so the result can also stand inside
    // an attribute value.
    return XmlEscaped(AText, xefQuote | xefApostrophe);
}
