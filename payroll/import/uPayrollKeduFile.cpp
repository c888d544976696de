/*
 * Reads the text of a KEDU file into persons, RCA months and RSA entries. LoadFromFile checks the
 * size and decodes the bytes, then Parse walks the children of the root and picks a reader by
 * element name. The Kedu helpers below it go from block to field and answer a missing node with an
 * empty value, so the readers chain them without tests of their own. RCA documents are merely
 * noted during the walk and read from the same bytes afterwards. A file that yields no person, RCA
 * month or RSA entry is refused with EPayrollError.
 */
#include "payroll/import/uPayrollKeduFile.h"

#include "payroll/import/uImportXml.h"

#include "payroll/import/uPayrollImportValues.h"
#include "payroll/import/uPayrollTableFile.h"
#include "payroll/model/uPayrollTypes.h"
#include "platform/xml/Xml.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Shifts a to z by 32 and leaves other characters alone, so "ż" stays "ż" while "z" becomes "Z".
QString AsciiUpper(const QString& AText)
{
    QString upper = AText;
    for (QChar& c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return upper;
}

// A person's document of the file by its kind and number; the person's country only as the document gives it.
TKeduPersonData KeduPersonDocument(const QString& AKind, int AOrdinal)
{
    TKeduPersonData p;
    p.Document = AKind;
    p.DocumentNo = AOrdinal;
    p.Person.CountryCode.clear();
    return p;
}

// ZUA and ZZA share blocks III to V, but the later blocks are numbered differently, so the kind
// decides where the branch and the addresses are read.
TKeduPersonData Registration(const TXmlNode& ADocument, const char* AKind, int AOrdinal)
{
    TKeduPersonData p = KeduPersonDocument(QString::fromLatin1(AKind), AOrdinal);
    KeduIdentity(KeduChild(ADocument, QStringLiteral("III")), p.Person);
    KeduPersonExtra(KeduChild(ADocument, QStringLiteral("IV")), p.Person);
    p.InsuranceCode = KeduCompound(KeduChild(KeduChild(ADocument, QStringLiteral("V")), QStringLiteral("p1")));
    const bool zua = p.Document == QStringLiteral("ZUA");
    p.EventDate = KeduDate(KeduChild(ADocument, QStringLiteral("VI")), QStringLiteral("p1"));
    // Zero is KeduDate's answer for no date. A ZUA without a usable date in block VI takes the one
    // in VII, the block that also holds its branch.
    if (zua && p.EventDate == 0)
        p.EventDate = KeduDate(KeduChild(ADocument, QStringLiteral("VII")), QStringLiteral("p1"));
    p.Person.NfzBranch = AsciiUpper(KeduText(KeduChild(ADocument, zua ? QStringLiteral("VII") : QStringLiteral("VI")), QStringLiteral("p2")));
    KeduAddresses(KeduChild(ADocument, zua ? QStringLiteral("XI") : QStringLiteral("VIII")),
                  KeduChild(ADocument, zua ? QStringLiteral("XII") : QStringLiteral("IX")), p.Person);
    return p;
}

} // namespace

// Direct children in document order, without deeper levels. A null node gives an empty list, so a
// caller can loop over the result of a failed lookup.
QList<TXmlNode> KeduElements(const TXmlNode& ANode)
{
    QList<TXmlNode> list;
    if (ANode.IsNull())
        return list;
    for (TXmlNode n = ANode.FirstElementChild(); !n.IsNull(); n = n.NextElementSibling())
        list << n;
    return list;
}

// The view passed on points into the local byte array, which therefore has to stay alive until
// ImportChild returns.
TXmlNode KeduChild(const TXmlNode& ANode, const QString& AName)
{
    const QByteArray name = AName.toLatin1();
    return ImportChild(ANode, QLatin1StringView(name));
}

QString KeduText(const TXmlNode& ANode, const QString& AName)
{
    const TXmlNode n = KeduChild(ANode, AName);
    return n.IsNull() ? QString() : n.Text().trimmed();
}

// Zero stands for both a missing and an unreadable date; the caller can't tell them apart.
TDateTime KeduDate(const TXmlNode& ANode, const QString& AName)
{
    TDateTime date = 0;
    return TPayrollImportValues::TryDate(KeduText(ANode, AName), date) ? date : 0;
}

// A code split over p1, p2 and p3 is joined without separators: "0110", "0" and "0" give "011000".
// When all three are empty the node's own text is used, reduced to digits.
QString KeduCompound(const TXmlNode& ANode)
{
    const QString joined = KeduText(ANode, QStringLiteral("p1")) + KeduText(ANode, QStringLiteral("p2")) + KeduText(ANode, QStringLiteral("p3"));
    if (!joined.isEmpty())
        return joined;
    return ANode.IsNull() ? QString() : DigitsOnly(ANode.Text());
}

void KeduIdentity(const TXmlNode& ABlock, TContractPerson& APerson)
{
    APerson.Pesel = DigitsOnly(KeduText(ABlock, QStringLiteral("p1")));
    APerson.LastName = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p5")));
    APerson.FirstName = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p6")));
    APerson.BirthDate = KeduDate(ABlock, QStringLiteral("p7"));
}

// Polish citizenship is stored as an empty text, whichever of the two spellings the document has;
// another one is kept with its ASCII letters in capitals.
void KeduPersonExtra(const TXmlNode& ABlock, TContractPerson& APerson)
{
    APerson.SecondName = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p1")));
    APerson.FamilyName = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p2")));
    const QString citizenship = AsciiUpper(KeduText(ABlock, QStringLiteral("p3")));
    APerson.Citizenship = citizenship == QStringLiteral("POLSKIE") || citizenship == QStringLiteral("POLSKA") ? QString() : citizenship;
}

// The phone is handed back apart from the address, because KeduAddresses chooses the two
// independently.
TPersonAddress KeduAddress(const TXmlNode& ABlock, QString& APhone)
{
    TPersonAddress a;
    a.PostalCode = TPayrollImportValues::PostalCode(KeduText(ABlock, QStringLiteral("p1")));
    a.City = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p2")));
    a.Commune = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p3")));
    a.Street = TPayrollImportValues::NameCase(KeduText(ABlock, QStringLiteral("p4")));
    a.HouseNumber = KeduText(ABlock, QStringLiteral("p5"));
    a.FlatNumber = KeduText(ABlock, QStringLiteral("p6"));
    APhone = KeduText(ABlock, QStringLiteral("p7"));
    return a;
}

// A filled second address becomes the residence and the first is then kept as the registered one.
// With an empty second address the first is the residence and Registered is left untouched. The
// first block's phone is preferred even when the second address was chosen.
void KeduAddresses(const TXmlNode& AFirst, const TXmlNode& ASecond, TContractPerson& APerson)
{
    QString firstPhone, secondPhone;
    const TPersonAddress first = KeduAddress(AFirst, firstPhone);
    const TPersonAddress second = KeduAddress(ASecond, secondPhone);
    TPersonAddress chosen = first;
    if (!second.IsEmpty()) {
        chosen = second;
        APerson.Registered = first;
    }
    APerson.SetResidenceAddress(chosen);
    // KeduPersonDocument emptied the country, so "PL" is set when there is a city and no country
    // has been given by then.
    if (!chosen.City.isEmpty() && APerson.CountryCode.isEmpty())
        APerson.CountryCode = QStringLiteral("PL");
    APerson.Phone = !firstPhone.isEmpty() ? firstPhone : secondPhone;
}

TPayrollKeduFile TPayrollKeduFile::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EPayrollError(QStringLiteral("Nie można odczytać pliku %1: %2").arg(AFileName, f.errorString()));
    // Tested before readAll, so an oversized file is not taken into memory.
    if (f.size() > RcaMaxFileBytes)
        ThrowKeduFileTooLarge(AFileName);
    QString encoding;
    return Parse(DecodeTableText(f.readAll(), encoding), AFileName);
}

TPayrollKeduFile TPayrollKeduFile::Parse(const QString& AText, const QString& AFileName)
{
    TPayrollKeduFile file;
    file.FileName = AFileName;
    // Kept for the whole method, since ParseRcaReports at the end reads the same bytes again.
    const QByteArray bytes = ImportXmlBytes(AText);
    const TXmlDocument doc = ParseKeduXml(bytes, AFileName);
    const TXmlNode root = doc.Root();
    if (root.Name().compare(QStringLiteral("KEDU"), Qt::CaseInsensitive) != 0)
        throw EPayrollError(QString::fromUtf8("%1 nie jest plikiem KEDU (Płatnik, program płacowy).").arg(ImportShortName(AFileName)));
    int ordinal = 0;
    bool rca = false;
    for (const TXmlNode& d : KeduElements(root)) {
        const QString name = d.Name().toUpper();
        if (name == QStringLiteral("NAGLOWEK.KEDU"))
            continue;
        // Counts the documents that are skipped or read later too, so the number is the place in
        // the file: after the header, a ZUA, an RCA and an RSA get 1, 2 and 3.
        ++ordinal;
        if (name == QStringLiteral("ZUSZUA") || name == QStringLiteral("ZUSZZA")) {
            file.Persons << Registration(d, name == QStringLiteral("ZUSZUA") ? "ZUA" : "ZZA", ordinal);
        } else if (name == QStringLiteral("ZUSZWUA")) {
            TKeduPersonData p = KeduPersonDocument(QStringLiteral("ZWUA"), ordinal);
            KeduIdentity(KeduChild(d, QStringLiteral("III")), p.Person);
            const TXmlNode iv = KeduChild(d, QStringLiteral("IV"));
            p.InsuranceCode = KeduCompound(KeduChild(iv, QStringLiteral("p1")));
            p.EventDate = KeduDate(iv, QStringLiteral("p2"));
            file.Persons << p;
        } else if (name == QStringLiteral("ZUSZIUA")) {
            TKeduPersonData p = KeduPersonDocument(QStringLiteral("ZIUA"), ordinal);
            // Block III holds the identity before the change and IV the one after it. Of the old
            // one just the PESEL is kept; the person is filled from IV.
            TContractPerson previous;
            KeduIdentity(KeduChild(d, QStringLiteral("III")), previous);
            p.PreviousPesel = previous.Pesel;
            KeduIdentity(KeduChild(d, QStringLiteral("IV")), p.Person);
            file.Persons << p;
        } else if (name == QStringLiteral("ZUSRCA")) {
            // A flag is enough: ParseRcaReports takes the whole file, and calling it here would
            // repeat the months when there are several RCA documents.
            rca = true;
        } else if (name == QStringLiteral("ZUSRSA")) {
            int year = 0, month = 0;
            TPayrollImportValues::TryPeriod(KeduText(KeduChild(KeduChild(d, QStringLiteral("I")), QStringLiteral("p1")), QStringLiteral("p2")), year, month);
            for (const TXmlNode& block : KeduElements(d)) {
                if (block.Name().compare(QStringLiteral("III"), Qt::CaseInsensitive) != 0)
                    continue;
                TKeduRsaEntry e;
                e.DocumentNo = ordinal;
                e.Year = year;
                e.Month = month;
                const TXmlNode a = KeduChild(block, QStringLiteral("A"));
                const TXmlNode b = KeduChild(block, QStringLiteral("B"));
                e.LastName = KeduText(a, QStringLiteral("p1"));
                e.FirstName = KeduText(a, QStringLiteral("p2"));
                // p3 tells what kind of identifier p4 holds. For a kind other than P the PESEL
                // stays empty, so another document's number is not taken for one.
                if (KeduText(a, QStringLiteral("p3")).compare(QStringLiteral("P"), Qt::CaseInsensitive) == 0)
                    e.Pesel = DigitsOnly(KeduText(a, QStringLiteral("p4")));
                e.InsuranceCode = KeduCompound(KeduChild(b, QStringLiteral("p1")));
                e.Code = KeduText(b, QStringLiteral("p2"));
                e.DateFrom = KeduDate(b, QStringLiteral("p3"));
                e.DateTo = KeduDate(b, QStringLiteral("p4"));
                // An entry whose days or amount can't be read is still listed, with zero in that
                // place.
                if (!TPayrollImportValues::TryInteger(KeduText(b, QStringLiteral("p5")), e.Days))
                    e.Days = 0;
                if (!TPayrollImportValues::TryAmount(KeduText(b, QStringLiteral("p6")), e.Amount))
                    e.Amount = Currency();
                file.Rsa << e;
            }
        } else {
            ++file.Other;
        }
    }
    if (rca)
        file.Rca = ParseRcaReports(bytes, AFileName);
    // Other is left out of the test: a file with nothing but skipped documents is refused too.
    if (file.Persons.isEmpty() && file.Rca.isEmpty() && file.Rsa.isEmpty())
        throw EPayrollError(QString::fromUtf8("%1 nie zawiera zgłoszeń ZUS ZUA / ZZA / ZWUA / ZIUA ani raportów RCA / RSA.").arg(ImportShortName(AFileName)));
    return file;
}
