/*
 * Turns company data into a payer record, lists what that record lacks, and builds a KEDU XML
 * document as one growing string. Each writer method appends to the shared FXml, so the order of
 * calls is the order of elements in the result. BeginKedu comes first, then for each document
 * BeginDocument, its blocks and a Close with the same name, and finally EndKedu. Nothing tracks
 * open elements, so the caller must pair each Open with its Close. MissingData is not called by
 * the writer; checking the payer beforehand is up to the caller.
 */
#include "payroll/declarations/uPayerKeduWriter.h"

#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"

TPayerKeduPayer KeduPayerFromCompany(const TCompany& C, const QString& APesel, qint32 ADocumentType, const QString& ADocumentNumber)
{
    TPayerKeduPayer p;
    p.Nip = DigitsOnly(C.Nip);
    p.Regon = DigitsOnly(C.Regon);
    p.ShortName = !C.ZusShortName.trimmed().isEmpty() ? C.ZusShortName.trimmed() : C.ShortName.trimmed();
    // Both names must be filled for the payer to count as a natural person; with only one, the
    // personal fields below keep their defaults.
    p.NaturalPerson = !C.FirstName.trimmed().isEmpty() && !C.LastName.trimmed().isEmpty();
    if (p.NaturalPerson) {
        p.Pesel = DigitsOnly(APesel);
        p.DocumentType = ADocumentType;
        p.DocumentNumber = NormalizeIdDocumentNumber(ADocumentNumber);
        p.LastName = C.LastName.trimmed();
        p.FirstName = C.FirstName.trimmed();
        // A zero date means none and stays zero, which MissingData reports and Date leaves out.
        p.BirthDate = C.BirthDate == 0 ? TDateTime(0) : DateOf(C.BirthDate);
    }
    return p;
}

TPayerKeduPayer KeduPayerFromCompany(const TCompany& ACompany, const TContractPayerSettings& S)
{
    return KeduPayerFromCompany(ACompany, S.OwnerPesel, S.OwnerIdDocumentType, S.OwnerIdDocumentNumber);
}

bool TPayerKeduPayer::HasIdDocument() const
{
    return NaturalPerson && (DocumentType == 1 || DocumentType == 2) && !NormalizeIdDocumentNumber(DocumentNumber).isEmpty();
}

// Gathers every problem instead of stopping at the first; an empty list means these checks found
// none. REGON may be empty, but not malformed. The short name is required only when the payer is
// not a natural person.
QStringList TPayerKeduPayer::MissingData() const
{
    QStringList r;
    if (Nip.size() != 10 || DigitsOnly(Nip) != Nip)
        r << QStringLiteral("Płatnik: brak poprawnego NIP-u firmy.");
    if (!Regon.isEmpty() && ((Regon.size() != 9 && Regon.size() != 14) || DigitsOnly(Regon) != Regon))
        r << QStringLiteral("Płatnik: REGON ma 9 albo 14 cyfr.");
    if (NaturalPerson) {
        if (!IsValidPesel(Pesel))
            r << QStringLiteral("Płatnik: brak poprawnego PESEL-u właściciela (Ustawienia płatnika).");
        const QString document = ValidateOwnerIdDocument(DocumentType, DocumentNumber);
        if (!document.isEmpty())
            r << QStringLiteral("Płatnik (Ustawienia płatnika): ") + document;
        if (BirthDate == 0)
            r << QStringLiteral("Płatnik: brak daty urodzenia właściciela (dane firmy).");
    } else if (ShortName.isEmpty()) {
        r << QStringLiteral("Płatnik: brak nazwy skróconej firmy.");
    }
    return r;
}

QString TPayerKeduWriter::Text(const QString& AValue, int AMaxLength, bool AUpper)
{
    // Line breaks and tabs of a typed value become blanks; other characters XML forbids go.
    QString t = AValue;
    for (QChar& c : t)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    // Trimming, upper-casing and cutting come before escaping, so AMaxLength counts the characters
    // of the value and a cut can't split an entity such as &amp;. Upper-casing precedes the cut
    // because it can lengthen a text.
    t = XmlAllowedText(t).trimmed();
    if (AUpper)
        t = t.toUpper();
    if (AMaxLength > 0 && t.size() > AMaxLength) {
        int cut = AMaxLength;
        // A cut between the two halves of a surrogate pair would leave an invalid character, so
        // the whole pair is dropped.
        if (t[cut - 1].isHighSurrogate())
            --cut;
        t = t.left(cut).trimmed();
    }
    // The ampersand goes first; otherwise the one in a fresh &lt; would be escaped again into
    // &amp;lt;.
    t.replace(u'&', QStringLiteral("&amp;"));
    t.replace(u'<', QStringLiteral("&lt;"));
    t.replace(u'>', QStringLiteral("&gt;"));
    t.replace(u'"', QStringLiteral("&quot;"));
    return t;
}

void TPayerKeduWriter::Open(const QString& AName, const QString& AAttributes)
{
    FXml += u'<' + AName;
    if (!AAttributes.isEmpty())
        FXml += u' ' + AAttributes;
    FXml += u'>';
}

void TPayerKeduWriter::Close(const QString& AName)
{
    FXml += QStringLiteral("</") + AName + u'>';
}

// An empty text writes no element at all. AText is appended as it stands, so free text has to pass
// through Text first.
void TPayerKeduWriter::Value(const QString& AName, const QString& AText)
{
    if (AText.isEmpty())
        return;
    Open(AName);
    FXml += AText;
    Close(AName);
}

void TPayerKeduWriter::Amount(const QString& AName, Currency AValue)
{
    // Zero and negative amounts are written as 0.00, so the element is always present.
    const Currency v = AValue < Currency::FromRaw(1) ? Currency() : AValue.Round(2, TRoundingMode::HalfAwayFromZero);
    const qint64 cents = v.Raw() / 100;
    // The cents are padded to two digits: 505 cents give "5.05", not "5.5".
    Value(AName, QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0')));
}

void TPayerKeduWriter::Flag(const QString& AName, bool AValue)
{
    Value(AName, AValue ? QStringLiteral("true") : QStringLiteral("false"));
}

void TPayerKeduWriter::Date(const QString& AName, TDateTime AValue)
{
    if (AValue == 0)
        return;
    Value(AName, FormatDateTime(QStringLiteral("yyyy-mm-dd"), AValue));
}

void TPayerKeduWriter::BeginKedu(const TPayerKeduProgram& AProgram)
{
    FXml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Open(QStringLiteral("KEDU"), QStringLiteral("xmlns=\"%1\" wersja_schematu=\"1\"").arg(QString::fromLatin1(KeduNamespace)));
    Open(QStringLiteral("naglowek.KEDU"));
    Open(QStringLiteral("program"));
    Value(QStringLiteral("producent"), Text(AProgram.Producer, 64, false));
    Value(QStringLiteral("symbol"), Text(AProgram.Symbol, 64, false));
    Value(QStringLiteral("wersja"), Text(AProgram.Version, 32, false));
    Close(QStringLiteral("program"));
    Close(QStringLiteral("naglowek.KEDU"));
}

void TPayerKeduWriter::BeginDocument(const QString& AName)
{
    // The number is raised before use, so each document of this writer gets an id one above the
    // last.
    ++FDocumentId;
    Open(AName, QStringLiteral("id_dokumentu=\"%1\"").arg(FDocumentId));
}

void TPayerKeduWriter::Payer(const TPayerKeduPayer& P)
{
    Open(QStringLiteral("II"));
    Value(QStringLiteral("p1"), P.Nip);
    Value(QStringLiteral("p2"), P.Regon);
    if (P.NaturalPerson)
        Value(QStringLiteral("p3"), P.Pesel);
    // The type and number of the identity document are written together or not at all.
    if (P.HasIdDocument()) {
        Value(QStringLiteral("p4"), QString::number(P.DocumentType));
        Value(QStringLiteral("p5"), Text(NormalizeIdDocumentNumber(P.DocumentNumber), 9, true));
    }
    Value(QStringLiteral("p6"), Text(P.ShortName, 31, true));
    if (P.NaturalPerson) {
        Value(QStringLiteral("p7"), Text(P.LastName, 31, true));
        Value(QStringLiteral("p8"), Text(P.FirstName, 22, true));
        Date(QStringLiteral("p9"), P.BirthDate);
    }
    Close(QStringLiteral("II"));
}

void TPayerKeduWriter::Identifier(const QString& AName, int AYear, int AMonth)
{
    Open(AName);
    Value(QStringLiteral("p1"), QStringLiteral("01"));
    // Year and month are zero-padded, so March 2024 gives "2024-03".
    Value(QStringLiteral("p2"), QStringLiteral("%1-%2").arg(AYear, 4, 10, QLatin1Char('0')).arg(AMonth, 2, 10, QLatin1Char('0')));
    Close(AName);
}

void TPayerKeduWriter::InsuranceTitle(const QString& AName, const QString& ACode)
{
    // "011000" is split into "0110", "0" and "0". With a code of four digits the last two parts
    // are empty, and Value omits them.
    const QString digits = DigitsOnly(ACode);
    Open(AName);
    Value(QStringLiteral("p1"), digits.left(4));
    Value(QStringLiteral("p2"), digits.mid(4, 1));
    Value(QStringLiteral("p3"), digits.mid(5, 1));
    Close(AName);
}

// Closes only the root and leaves FXml filled, so call it once, after the last document is closed.
QString TPayerKeduWriter::EndKedu()
{
    Close(QStringLiteral("KEDU"));
    return FXml;
}
