/*
 * Builds the PPK files for contributions, declarations and registrations, each as XML or CSV.
 * Content picks the format: CSV text is encoded in code page 1250, while XML text goes out in
 * UTF-8 with the time of generation. The XML of all three files runs through one participant loop
 * and one writer, which keeps the indentation depth and must be opened and closed in pairs. CSV
 * rows are matched to their headers by position alone, so a column has to be added to both at the
 * same place. Dates, amounts and names pass through shared text functions, where an empty text
 * means there is nothing to write.
 */
#include "payroll/model/uPpkFile.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rounding.h"
#include "platform/xml/Xml.h"

namespace {

// Ends the lines of the CSV and the XML alike.
const QString Crlf = QStringLiteral("\r\n");

QString Cut(const QString& AText, int ALength)
{
    return AText.left(ALength);
}

QString IntText(qint64 AValue)
{
    return QString::number(AValue);
}

// Ten columns, in the order in which PpkDeclarationsCsv fills its rows.
QStringList DeclarationHeader()
{
    return {QStringLiteral("LP"), QStringLiteral("NR_PESEL"), QStringLiteral("DOK_TOZSAMOSCI_RODZAJ"), QStringLiteral("DOK_TOZSAMOSCI_SERIA_NUMER"),
            QStringLiteral("UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY"), QStringLiteral("NAZWISKO"), QStringLiteral("IMIE"),
            QStringLiteral("DATA_DEKLARACJI"), QStringLiteral("TYP_DEKLARACJI"), QStringLiteral("PROCENT_SKLADKI")};
}

} // namespace

// ---- identity -----------------------------------------------------------------------------------------

TPpkIdentity TPpkIdentity::FromPerson(const TContractPerson& APerson)
{
    // Names and PESEL are brought into file form once, here, so the writers use them as they are.
    // Country stays empty when the citizenship is not recognised, which Check reports.
    TPpkIdentity r;
    r.PersonId = APerson.Id;
    r.FirstName = PpkClipName(APerson.FirstName);
    r.SecondName = PpkClipName(APerson.SecondName);
    r.LastName = PpkClipName(APerson.LastName);
    r.Pesel = DigitsOnly(APerson.Pesel);
    r.BirthDate = APerson.BirthDate;
    r.Female = APerson.IsFemale();
    r.Country = PpkCountryCode(APerson.Citizenship);
    return r;
}

QString TPpkIdentity::FullName() const
{
    // Trimming removes the space left over when one of the two names is missing.
    return (FirstName + u' ' + LastName).trimmed();
}

// Adds to both lists without clearing them, so one pair can collect the messages of many people. A
// missing PESEL is an error, an unknown country only a warning. ACitizenship is passed in because
// Country is empty in that case and the message needs the text that was entered.
void TPpkIdentity::Check(const QString& ACitizenship, QStringList& AErrors, QStringList& AWarnings) const
{
    if (Pesel.isEmpty())
        AErrors << FullName() + QStringLiteral(" - brak numeru PESEL (cudzoziemiec bez PESEL-u: plik wymaga ")
                       + QStringLiteral("dokumentu tożsamości - wpisz uczestnika w serwisie instytucji).");
    if (Country.isEmpty())
        AWarnings << FullName() + QStringLiteral(" - nie rozpoznano kodu kraju obywatelstwa „") + ACitizenship
                         + QStringLiteral("” (w pliku bez OBYW - identyfikacja po PESEL-u).");
}

bool TPpkDeclaration::HasPercent() const
{
    // The comparison is exact, Polish letter included. For other kinds the CSV leaves the
    // percentage empty and the XML omits its element.
    return Kind == QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD") || Kind == QStringLiteral("UCZ_ZMIANA_SKŁADKI_DOD");
}

// ---- text functions -----------------------------------------------------------------------------------

QString PpkClipName(const QString& AText)
{
    // Trimming comes first so that leading spaces do not use up part of the 50 characters.
    return AText.trimmed().left(50);
}

QString PpkXmlEscape(const QString& AText)
{
    // A typed name can carry a control character or half a surrogate pair; either makes the file unreadable.
    return XmlEscaped(AText, xefQuote);
}

QString PpkDateText(TDateTime ADate)
{
    // A date of 0 means no date. The empty text makes Element skip the tag, and in CSV it gives an
    // empty quoted field. 5 March 2024 becomes 2024-03-05.
    if (ADate == 0)
        return {};
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
}

QString PpkPeriodText(int AYear, int AMonth)
{
    // March 2025 gives 2025-03; the zero padding also keeps file names in month order.
    return QStringLiteral("%1-%2").arg(AYear, 4, 10, QLatin1Char('0')).arg(AMonth, 2, 10, QLatin1Char('0'));
}

QString PpkAmountText(Currency AValue, bool ACsv)
{
    // Rounding has to come before the division, which only cuts digits off: 1.999 would otherwise
    // become 1.99 instead of 2.00.
    const Currency v = AValue.Round(2, TRoundingMode::HalfAwayFromZero);
    // Raw counts ten-thousandths. For -12.345 the rounded value is -12.35, Raw is -123500 and
    // cents is -1235, which gives whole 12 and part 35: "-12,35" in CSV and "-12.35" in XML.
    const qint64 cents = v.Raw() / 100;
    const qint64 whole = (cents < 0 ? -cents : cents) / 100;
    const qint64 part = (cents < 0 ? -cents : cents) % 100;
    // The sign is written separately because whole is 0 for amounts under one: -0.50 has cents -50
    // and would lose its minus.
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(whole) + (ACsv ? u',' : u'.')
           + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

QString PpkSexCode(const TPpkIdentity& AIdentity)
{
    // Without a PESEL the sex is left out, although the identity still holds a value for it.
    if (AIdentity.Pesel.isEmpty())
        return {};
    return AIdentity.Female ? QStringLiteral("K") : QStringLiteral("M");
}

QString PpkCountryCode(const QString& ACitizenship)
{
    const QString t = ACitizenship.trimmed().toLower();
    // No citizenship entered counts as Polish; only a text that is there but not recognised gives
    // an empty code.
    if (t.isEmpty())
        return QStringLiteral("PL");
    // Two letters are taken as a ready country code and only put in upper case, without a look at
    // the table.
    if (t.size() == 2 && t[0].isLetter() && t[1].isLetter())
        return t.toUpper();
    // Prefixes let one row match both the country and the adjective, as "ukrai" does. Where the
    // stem changes there are two rows, such as "litw" and "litew". They must be in lower case like
    // t, and the first match wins, so a longer prefix has to stand before a shorter one it starts
    // with.
    static const struct {
        const char* Prefix;
        const char* Code;
    } prefixes[] = {{"pols", "PL"},   {"ukrai", "UA"},   {"biało", "BY"},   {"rosj", "RU"},    {"rosyj", "RU"},  {"niem", "DE"},  {"gruz", "GE"},
                    {"mołda", "MD"},  {"litw", "LT"},    {"litew", "LT"},   {"łotw", "LV"},    {"łotew", "LV"},  {"czes", "CZ"},  {"czech", "CZ"},
                    {"słowac", "SK"}, {"wietnam", "VN"}, {"indi", "IN"},    {"indyj", "IN"},   {"filipi", "PH"}, {"kazach", "KZ"}, {"uzbe", "UZ"},
                    {"armen", "AM"},  {"armeń", "AM"},   {"turc", "TR"},    {"turec", "TR"},   {"chiń", "CN"},   {"chin", "CN"}};
    for (const auto& p : prefixes)
        if (t.startsWith(QString::fromUtf8(p.Prefix)))
            return QString::fromLatin1(p.Code);
    return {};
}

QString PpkMobilePhone(const QString& APhone)
{
    QString d = DigitsOnly(APhone);
    // The length is tested together with the prefix, so a nine-digit number that happens to begin
    // with 48 keeps all its digits. Only 11 digits after 48, or 13 after 0048, are shortened to
    // the last nine.
    if (d.size() == 13 && d.startsWith(QStringLiteral("0048")))
        d = d.right(9);
    else if (d.size() == 11 && d.startsWith(QStringLiteral("48")))
        d = d.right(9);
    // Any other length gives an empty text, not a partial number.
    return d.size() == 9 ? d : QString();
}

QStringList PpkEmployerErrors(const QString& ANip, const QString& ARegon)
{
    // One of the two numbers is enough; the XML writer omits the one that is empty.
    if (ANip.isEmpty() && ARegon.isEmpty())
        return {QStringLiteral("Firma bez NIP-u i REGON-u - uzupełnij dane firmy (identyfikacja pracodawcy w pliku).")};
    return {};
}

QString PpkFileName(const QString& AKind, int AYear, int AMonth, const QString& AInstitution, const QString& AExtension)
{
    QString cleaned;
    // A run of other characters becomes one underscore, and none is put at the start: "Plan (A)
    // 2." gives "Plan_A_2_", and the loop below removes the last underscore.
    for (const QChar c : AInstitution.trimmed()) {
        if (c.isLetterOrNumber())
            cleaned += c;
        else if (!cleaned.isEmpty() && !cleaned.endsWith(u'_'))
            cleaned += u'_';
    }
    while (cleaned.endsWith(u'_'))
        cleaned.chop(1);
    QString name = QStringLiteral("PPK_") + AKind + u'_' + PpkPeriodText(AYear, AMonth);
    if (!cleaned.isEmpty())
        name += u'_' + cleaned;
    // The limit of 80 includes the extension, so a four-character one leaves 76 for the rest. The
    // cut is made at the end, which shortens the institution and keeps the kind and the period; an
    // underscore bared by the cut is removed.
    if (name.size() + AExtension.size() > 80) {
        name = name.left(80 - AExtension.size());
        while (name.endsWith(u'_'))
            name.chop(1);
    }
    return name + AExtension;
}

QString PpkCsvLine(const QStringList& AFields)
{
    QStringList quoted;
    quoted.reserve(AFields.size());
    // Each field is quoted, even an empty one, so a semicolon inside a value does not split it. A
    // quote inside is doubled: a"b becomes "a""b". The copy is needed because replace changes the
    // text in place.
    for (QString f : AFields)
        quoted << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return quoted.join(u';') + Crlf;
}

QString PpkDeclarationsCsv(const QList<TPpkDeclarant>& ADeclarants)
{
    QString r;
    int number = 0;
    for (const TPpkDeclarant& d : ADeclarants)
        for (const TPpkDeclaration& x : d.Declarations) {
            // The header is written with the first declaration, so a list without any gives an
            // empty text and not a lone header. The number is still 0 here because it grows only
            // in the row below, and it runs on across people.
            if (number == 0)
                r += PpkCsvLine(DeclarationHeader());
            // The two empty fields hold the places of the identity document's kind and number;
            // without them the later values would move under the wrong headers.
            r += PpkCsvLine({IntText(++number), d.Identity.Pesel, {}, {}, IntText(d.Identity.PersonId), d.Identity.LastName, d.Identity.FirstName,
                             PpkDateText(x.Date), x.Kind, x.HasPercent() ? PpkAmountText(x.Percent, true) : QString()});
        }
    return r;
}

QByteArray PpkCp1250Bytes(const QString& AText)
{
    return EncodeCp1250(AText);
}

// The institutions read CSV in their Windows code page and XML in UTF-8.
template <class TFile>
QByteArray PpkFileContent(const TFile& AFile, TDateTime AGenerated)
{
    // AGenerated matters only for XML. TFile needs Format, CsvText and XmlText, which is how the
    // three files share this choice.
    return AFile.Format == TPpkFileFormat::pffCsv ? PpkCp1250Bytes(AFile.CsvText()) : AFile.XmlText(AGenerated).toUtf8();
}

// ---- the XML writer -----------------------------------------------------------------------------------

TPpkXmlWriter::TPpkXmlWriter(const QString& ANip, const QString& ARegon, const QString& AContractNumber, TDateTime AGenerated)
{
    // The constructor writes everything up to the first participant and leaves PPK and
    // DANE_UCZESTNIKA open for Finish to close.
    Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    Line(QStringLiteral("<PPK wersja=\"1.0\">"));
    // Set by hand because the root tag has an attribute and so was written with Line, not with
    // Open, which would have raised the depth.
    FDepth = 1;
    Element(QStringLiteral("WERSJA"), QStringLiteral("GRUPA_PPK 2.00"));
    // In this pattern mm is the month and nn the minutes.
    Element(QStringLiteral("GENERACJA"), FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), AGenerated));
    Open(QStringLiteral("PRACODAWCA"));
    Element(QStringLiteral("NIP"), ANip);
    Element(QStringLiteral("REGON"), ARegon);
    Element(QStringLiteral("NR_UMOWY_PPK"), AContractNumber);
    Close(QStringLiteral("PRACODAWCA"));
    Open(QStringLiteral("DANE_UCZESTNIKA"));
}

void TPpkXmlWriter::Line(const QString& AText)
{
    // Two spaces for each open level.
    FText += QString(FDepth * 2, u' ') + AText + Crlf;
}

void TPpkXmlWriter::Open(const QString& AName)
{
    Line(u'<' + AName + u'>');
    // Raised after the tag is written, while Close lowers it before writing, so both tags of a
    // pair have the same indent.
    ++FDepth;
}

void TPpkXmlWriter::Close(const QString& AName)
{
    // The name is not compared with the element that is open, so callers must close in reverse
    // order themselves.
    --FDepth;
    Line(QStringLiteral("</") + AName + u'>');
}

void TPpkXmlWriter::Element(const QString& AName, const QString& AValue)
{
    // Empty values leave no tag at all, so callers can pass optional data without testing it. An
    // amount is never empty: zero is written as 0.00.
    if (AValue.isEmpty())
        return;
    Line(u'<' + AName + u'>' + PpkXmlEscape(AValue) + QStringLiteral("</") + AName + u'>');
}

void TPpkXmlWriter::OpenParticipant(const TPpkIdentity& I)
{
    // Stays open on return, so the caller can add the participant's contents and must then close
    // UCZESTNIK.
    Open(QStringLiteral("UCZESTNIK"));
    Element(QString::fromLatin1(PpkPersonnelIdElement), IntText(I.PersonId));
    Element(QStringLiteral("IMIE"), I.FirstName);
    Element(QStringLiteral("IMIE_2"), I.SecondName);
    Element(QStringLiteral("NAZWISKO"), I.LastName);
    Element(QStringLiteral("PLEC"), PpkSexCode(I));
    Element(QStringLiteral("OBYW"), I.Country);
    Element(QStringLiteral("NR_PESEL"), I.Pesel);
    Element(QStringLiteral("DATA_UR"), PpkDateText(I.BirthDate));
}

void TPpkXmlWriter::WriteDeclarations(const TPpkDeclarations& ADeclarations)
{
    // Without declarations the surrounding element is omitted too, not written empty.
    if (ADeclarations.isEmpty())
        return;
    Open(QStringLiteral("DANE_DEKLARACJI"));
    for (const TPpkDeclaration& d : ADeclarations) {
        Open(QStringLiteral("DEKLARACJA"));
        Element(QStringLiteral("DATA_DEKLARACJI"), PpkDateText(d.Date));
        Element(QStringLiteral("TYP_DEKLARACJI"), d.Kind);
        if (d.HasPercent())
            Element(QStringLiteral("PROCENT_SKLADKI"), PpkAmountText(d.Percent, false));
        Close(QStringLiteral("DEKLARACJA"));
    }
    Close(QStringLiteral("DANE_DEKLARACJI"));
}

// To be called once, after the last participant: a second call would add the closing tags again.
QString TPpkXmlWriter::Finish()
{
    Close(QStringLiteral("DANE_UCZESTNIKA"));
    Close(QStringLiteral("PPK"));
    return FText;
}

// A file's XML: its employer, then each of AEntries as a participant, AWrite(writer, entry) writing what
// follows the participant's identity.
template <class TFile, class TEntries, class TWrite>
QString PpkParticipantsXml(const TFile& AFile, const TEntries& AEntries, TDateTime AGenerated, TWrite AWrite)
{
    TPpkXmlWriter w(AFile.Nip, AFile.Regon, AFile.ContractNumber, AGenerated);
    for (const auto& entry : AEntries) {
        w.OpenParticipant(entry.Identity);
        // AWrite has to close whatever it opens, because the next line closes UCZESTNIK whatever
        // is still open.
        AWrite(w, entry);
        w.Close(QStringLiteral("UCZESTNIK"));
    }
    return w.Finish();
}

// ---- contribution file --------------------------------------------------------------------------------

QString TPpkFile::Period() const
{
    return PpkPeriodText(Year, Month);
}

Currency TPpkFile::Total() const
{
    Currency r;
    for (const TPpkFileParticipant& p : Participants)
        r += p.Total();
    return r;
}

QString TPpkFile::FileName() const
{
    return PpkFileName(QStringLiteral("skladka"), Year, Month, Institution, PpkFileExtension(Format));
}

QString TPpkFile::XmlText(TDateTime AGenerated) const
{
    return PpkParticipantsXml(*this, Participants, AGenerated, [&](TPpkXmlWriter& w, const TPpkFileParticipant& p) {
        // The four amounts are written even when they are zero, and the period repeats for each
        // participant because the employer's part of the file does not hold it.
        w.Open(QStringLiteral("SKLADKA"));
        w.Element(QStringLiteral("SKL_ZA_OKRES"), Period());
        w.Element(QStringLiteral("UCZ_WAR_POD"), PpkAmountText(p.EmployeeBasic, false));
        w.Element(QStringLiteral("UCZ_WAR_DOD"), PpkAmountText(p.EmployeeExtra, false));
        w.Element(QStringLiteral("FIR_WAR_POD"), PpkAmountText(p.EmployerBasic, false));
        w.Element(QStringLiteral("FIR_WAR_DOD"), PpkAmountText(p.EmployerExtra, false));
        w.Element(QStringLiteral("UCZ_OBNIZ_SKL_POD"), p.Reduced ? QStringLiteral("T") : QStringLiteral("N"));
        w.Close(QStringLiteral("SKLADKA"));
    });
}

QString TPpkFile::CsvText() const
{
    // Sixteen columns, matched by the row below. Unlike the declarations, this header is written
    // even when there are no participants.
    QString r = PpkCsvLine({QStringLiteral("LP"), QStringLiteral("NR_PESEL"), QStringLiteral("DOK_TOZSAMOSCI_RODZAJ"),
                            QStringLiteral("DOK_TOZSAMOSCI_SERIA_NUMER"), QStringLiteral("UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY"),
                            QStringLiteral("NAZWISKO"), QStringLiteral("IMIE"), QStringLiteral("WARTOSC_PODST_PRACOWNIKA"),
                            QStringLiteral("WARTOSC_DODATK_PRACOWNIKA"), QStringLiteral("WARTOSC_PODST_PRACODAWCY"),
                            QStringLiteral("WARTOSC_DODATK_PRACODAWCY"), QStringLiteral("UCZ_OBNIZ_SKL_POD"), QStringLiteral("ZA_MIESIAC"),
                            QStringLiteral("ZA_ROK"), QStringLiteral("PZIF_RACH_PPK"), QStringLiteral("ID_EPPK_UCZESTNIKA")});
    int number = 0;
    // Month and year go into separate columns as plain numbers, so March is 3 and not 03. The
    // empty fields stand for the identity document and, at the end, for the two account
    // identifiers.
    for (const TPpkFileParticipant& p : Participants)
        r += PpkCsvLine({IntText(++number), p.Identity.Pesel, {}, {}, IntText(p.Identity.PersonId), p.Identity.LastName, p.Identity.FirstName,
                         PpkAmountText(p.EmployeeBasic, true), PpkAmountText(p.EmployeeExtra, true), PpkAmountText(p.EmployerBasic, true),
                         PpkAmountText(p.EmployerExtra, true), p.Reduced ? QStringLiteral("T") : QStringLiteral("N"), IntText(Month), IntText(Year),
                         {}, {}});
    return r;
}

QByteArray TPpkFile::Content(TDateTime AGenerated) const
{
    return PpkFileContent(*this, AGenerated);
}

// ---- declaration file ---------------------------------------------------------------------------------

QString TPpkDeclarationFile::FileName() const
{
    return PpkFileName(QStringLiteral("deklaracje"), Year, Month, Institution, PpkFileExtension(Format));
}

QString TPpkDeclarationFile::XmlText(TDateTime AGenerated) const
{
    return PpkParticipantsXml(*this, Declarants, AGenerated,
                              [](TPpkXmlWriter& w, const TPpkDeclarant& d) { w.WriteDeclarations(d.Declarations); });
}

QString TPpkDeclarationFile::CsvText() const
{
    return PpkDeclarationsCsv(Declarants);
}

QByteArray TPpkDeclarationFile::Content(TDateTime AGenerated) const
{
    return PpkFileContent(*this, AGenerated);
}

// ---- registration file --------------------------------------------------------------------------------

QString TPpkRegistrationFile::FileName() const
{
    return PpkFileName(QStringLiteral("rejestracja"), Year, Month, Institution, PpkFileExtension(Format));
}

QString TPpkRegistrationFile::DeclarationFileName() const
{
    // The extension is fixed as CSV because only that format puts the declarations in a second
    // file; the XML holds them beside each registration.
    return PpkFileName(QStringLiteral("rejestracja_deklaracje"), Year, Month, Institution, PpkFileExtension(TPpkFileFormat::pffCsv));
}

QString TPpkRegistrationFile::XmlText(TDateTime AGenerated) const
{
    return PpkParticipantsXml(*this, Registrants, AGenerated, [](TPpkXmlWriter& w, const TPpkRegistrant& r) {
        w.Open(QStringLiteral("REJESTRACJA"));
        int y = 0, m = 0, d = 0;
        // Decoded only when a date is set; otherwise the element gets an empty text and is
        // omitted.
        if (r.ObligationDate != 0)
            DecodeDate(r.ObligationDate, y, m, d);
        // The XML takes the year and month alone, while CsvText writes the same date in full.
        w.Element(QStringLiteral("DATA_OBOWIAZKU"), r.ObligationDate != 0 ? PpkPeriodText(y, m) : QString());
        w.Element(QStringLiteral("DATA_ZATRUDNIENIA"), PpkDateText(r.EmploymentDate));
        w.Element(QStringLiteral("KONTAKT_EMAIL"), r.Email);
        w.Element(QStringLiteral("KONTAKT_TEL"), r.Phone);
        w.Element(QStringLiteral("ADR_ZAM_KRAJ"), r.Country);
        w.Element(QStringLiteral("ADR_ZAM_KOD_POCZ"), r.PostalCode);
        w.Element(QStringLiteral("ADR_ZAM_POCZ"), r.Post);
        w.Element(QStringLiteral("ADR_ZAM_MSC"), r.City);
        w.Element(QStringLiteral("ADR_ZAM_ULICA"), r.Street);
        w.Element(QStringLiteral("ADR_ZAM_NR_DOMU"), r.HouseNumber);
        w.Element(QStringLiteral("ADR_ZAM_NR_MIESZ"), r.FlatNumber);
        w.Element(QStringLiteral("FIR_SKL_DOD_PROCENT"), PpkAmountText(r.EmployerExtra, false));
        w.Close(QStringLiteral("REJESTRACJA"));
        // Written after REJESTRACJA is closed, so the declarations stand beside it inside the
        // participant.
        w.WriteDeclarations(r.Declarations);
    });
}

QString TPpkRegistrationFile::CsvText() const
{
    // Thirty-two columns. A change here needs the same change in the row below, where a slip would
    // shift values without any error.
    QString r = PpkCsvLine(
        {QStringLiteral("LP"), QStringLiteral("IMIE"), QStringLiteral("IMIE_2"), QStringLiteral("NAZWISKO"), QStringLiteral("OBYWATELSTWO"),
         QStringLiteral("NR_PESEL"), QStringLiteral("PLEC"), QStringLiteral("DOK_TOZSAMOSCI_RODZAJ"), QStringLiteral("DOK_TOZSAMOSCI_SERIA_NUMER"),
         QStringLiteral("DATA_URODZENIA"), QStringLiteral("KONTAKT_EMAIL"), QStringLiteral("KONTAKT_TELEFON"),
         QStringLiteral("UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY"), QStringLiteral("DATA_ZATRUDNIENIA"),
         QStringLiteral("FIRMA_DZIAL_OSOBA_UPRAWNIONA_DO_DANYCH"), QStringLiteral("ADR_ZAMIESZKANIA_ULICA"), QStringLiteral("ADR_ZAMIESZKANIA_NR_DOMU"),
         QStringLiteral("ADR_ZAMIESZKANIA_NR_MIESZ"), QStringLiteral("ADR_ZAMIESZKANIA_KOD_POCZ"), QStringLiteral("ADR_ZAMIESZKANIA_POCZ"),
         QStringLiteral("ADR_ZAMIESZKANIA_MSC"), QStringLiteral("ADR_ZAMIESZKANIA_KRAJ"), QStringLiteral("ADR_KORESPOND_ULICA"),
         QStringLiteral("ADR_KORESPOND_NR_DOMU"), QStringLiteral("ADR_KORESPOND_NR_MIESZ"), QStringLiteral("ADR_KORESPOND_KOD_POCZ"),
         QStringLiteral("ADR_KORESPOND_POCZ"), QStringLiteral("ADR_KORESPOND_MSC"), QStringLiteral("ADR_KORESPOND_KRAJ"),
         QStringLiteral("DATA_OBOWIAZKU"), QStringLiteral("PRACODAWCA_WPLATA_DOD_PROCENT"), QStringLiteral("PRACODAWCA_WPLATA_DOD_OPIS")});
    int number = 0;
    for (const TPpkRegistrant& g : Registrants) {
        const TPpkIdentity& i = g.Identity;
        // The run of seven empty fields is the correspondence address. Street, house, flat and
        // city are cut to fixed lengths only in this format; the XML writes them whole.
        r += PpkCsvLine({IntText(++number), i.FirstName, i.SecondName, i.LastName, i.Country, i.Pesel, PpkSexCode(i), {}, {},
                         PpkDateText(i.BirthDate), g.Email, g.Phone, IntText(i.PersonId), PpkDateText(g.EmploymentDate), {}, Cut(g.Street, 100),
                         Cut(g.HouseNumber, 15), Cut(g.FlatNumber, 15), g.PostalCode, g.Post, Cut(g.City, 40), g.Country, {}, {}, {}, {}, {}, {}, {},
                         PpkDateText(g.ObligationDate), PpkAmountText(g.EmployerExtra, true), {}});
    }
    return r;
}

QString TPpkRegistrationFile::DeclarationsCsvText() const
{
    // Registrants are reshaped into declarants so that both kinds of declaration CSV come from the
    // same builder. A registrant without declarations adds no row and takes no number.
    QList<TPpkDeclarant> declarants;
    for (const TPpkRegistrant& r : Registrants)
        declarants.append({r.Identity, r.Declarations});
    return PpkDeclarationsCsv(declarants);
}

QByteArray TPpkRegistrationFile::Content(TDateTime AGenerated) const
{
    return PpkFileContent(*this, AGenerated);
}

QByteArray TPpkRegistrationFile::DeclarationContent() const
{
    // Empty bytes mean there is no second file to save: in XML the declarations are already in the
    // main file, and a CSV without declarations has nothing to list.
    if (Format != TPpkFileFormat::pffCsv || DeclarationCount() == 0)
        return {};
    return PpkCp1250Bytes(DeclarationsCsvText());
}
