/*
 * Checks the writing, validating and reading of VAT-UE informations and VAT-UEK corrections. Three
 * helpers make sample documents; Build turns each into text that must equal a golden file from the
 * Qt resources, and the readers take the golden text apart again. Validate and Build are tested as
 * a pair, since Build throws the message that Validate returns. The later tests start from the
 * same sample documents and golden files and change one part, so an edit to a sample reaches well
 * beyond the golden comparison.
 */
#include "vat/eu/uVatUeXml.h"
#include "platform/testing/MessageOf.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Amounts are given as text so that a value such as 2000.49 does not pass through a binary
// fraction first.
Currency XmlZl(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// AFlag sets Triangular whatever the section. It shows in the keys of C and D as a last part of 2
// instead of 1, while the E item for AT sets it and reads back without such a part.
TVatUeItem XmlItem(TVatUeSection ASection, const QString& ACountry, const QString& ANumber, const char* AAmount = "0", bool AFlag = false)
{
    TVatUeItem i;
    i.Section = ASection;
    i.CountryCode = ACountry;
    i.VatNumber = ANumber;
    i.Amount = XmlZl(AAmount);
    i.Triangular = AFlag;
    return i;
}

// A file that cannot be opened gives an empty string, so callers have to notice that themselves.
// It is opened without text mode, which keeps the CR LF line ends that the comparison needs.
QString Golden(const QString& AName)
{
    QFile f(QStringLiteral(":/vateu/") + AName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// A business with its owner's names filled in is treated as a natural person, and then first name,
// last name and birth date are all required. The items cover the four sections, with prefixes,
// spaces and lower case left in the numbers for the writer to tidy.
TVatUeDocument PersonDocument()
{
    TVatUeDocument d;
    d.Year = 2025;
    d.Month = 3;
    d.TaxOfficeCode = QStringLiteral("1471");
    d.Taxpayer.Kind = TCompanyKind::ckBusiness;
    d.Taxpayer.Nip = QStringLiteral("5260250274");
    d.Taxpayer.Name = QStringLiteral("Usługi Jan Kowalski");
    d.Taxpayer.FirstName = QStringLiteral(" Jan ");
    d.Taxpayer.LastName = QStringLiteral("Kowalski");
    d.Taxpayer.BirthDate = EncodeDate(1980, 5, 14);
    // Reads back as F|NL|123456789B01|987654321B02|1: the NL prefix is gone from the number, and
    // the closing 1 says that no return is marked.
    TVatUeItem replaced = XmlItem(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("NL123456789B01"));
    replaced.ReplacedVatNumber = QStringLiteral("987654321B02");
    replaced.ReturnMovement = true; // dropped beside a replaced number
    // The counterpart without a replaced number: its key F|CZ|12345678||2 has an empty part there
    // and ends in 2 for the return.
    TVatUeItem returned = XmlItem(TVatUeSection::vusCallOff, QStringLiteral("cz"), QStringLiteral("12345678"));
    returned.ReturnMovement = true;
    // Out of order on purpose: an information is written sorted.
    d.Items = {replaced,
               XmlItem(TVatUeSection::vusService, QStringLiteral("GR"), QStringLiteral("094259216"), "800"),
               XmlItem(TVatUeSection::vusSupply, QStringLiteral("FR"), QStringLiteral("12345678901"), "499.50", true),
               XmlItem(TVatUeSection::vusAcquisition, QStringLiteral("IT"), QStringLiteral("12345678901"), "2000.49", true),
               returned,
               XmlItem(TVatUeSection::vusSupply, QStringLiteral("de"), QStringLiteral("de 123 456 789"), "1234.50"),
               XmlItem(TVatUeSection::vusService, QStringLiteral("AT"), QStringLiteral("u12345678"), "-100", true)};
    return d;
}

TVatUeDocument CompanyDocument()
{
    TVatUeDocument d;
    d.Year = 2026;
    d.Month = 11;
    d.TaxOfficeCode = QStringLiteral("0202");
    d.Taxpayer.Kind = TCompanyKind::ckBusiness; // a sole trader without the owner's names is written as a company
    d.Taxpayer.Nip = QStringLiteral("5260250274");
    // Padding, quotes, an ampersand, angle brackets, an apostrophe and a Polish letter in one name
    // put both trimming and escaping to the test.
    d.Taxpayer.Name = QStringLiteral("  Handel \"Bałtyk\" & Syn <sp. z o.o.> O'Neil ");
    // XI is accepted here because section D is about goods; the validation test shows the same
    // code refused in E.
    d.Items = {XmlItem(TVatUeSection::vusAcquisition, QStringLiteral("XI"), QStringLiteral("123456789"), "45"),
               XmlItem(TVatUeSection::vusSupply, QStringLiteral("SK"), QStringLiteral("SK2020202020"), "10000")};
    return d;
}

// One line for each shape a correction can take. HasBefore and HasAfter decide it: both make a
// change, only after an addition, only before a deletion. The lines go into Corrections and Items
// stays empty.
TVatUeDocument CorrectionDocument()
{
    TVatUeDocument d;
    d.Kind = TVatUeKind::vukCorrection;
    d.Year = 2025;
    d.Month = 12;
    d.TaxOfficeCode = QStringLiteral("1471");
    d.Taxpayer.Nip = QStringLiteral("5260250274");
    d.Taxpayer.Name = QStringLiteral("Handel Bałtyk sp. z o.o.");
    TVatUeCorrectionLine change;
    change.Section = TVatUeSection::vusSupply;
    change.HasBefore = change.HasAfter = true;
    change.Before = XmlItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123456789"), "1234.50");
    change.After = XmlItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123456789"), "2000");
    TVatUeCorrectionLine addition;
    addition.Section = TVatUeSection::vusService;
    addition.HasAfter = true;
    addition.After = XmlItem(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("12345678901"), "300");
    TVatUeCorrectionLine deletion;
    deletion.Section = TVatUeSection::vusCallOff;
    deletion.HasBefore = true;
    deletion.Before = XmlItem(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("123456789B01"));
    d.Corrections = {change, addition, deletion};
    return d;
}

} // namespace

TEST(VatUeXmlTest, DocumentsAreWrittenAsTheGoldenFilesAndReadBack)
{
    const struct {
        const char* File;
        TVatUeDocument Document;
    } cases[] = {{"VAT-UE_osoba_fizyczna.xml", PersonDocument()}, {"VAT-UE_firma.xml", CompanyDocument()}, {"VAT-UEK_korekta.xml", CorrectionDocument()}};
    // The directory and the files written into it are removed when this object goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        const QString golden = Golden(QString::fromLatin1(c.File));
        ASSERT_FALSE(golden.isEmpty()) << c.File;
        const QString text = TVatUeXml::Build(c.Document);
        EXPECT_EQ(text, golden) << c.File;
        EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")));
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(u'\n')) << "every line ends with CR LF";

        // Well-formed for an outside tool too.
        const QString path = dir.filePath(QString::fromLatin1(c.File));
        QFile f(path);
        // Without the Text flag Qt leaves the line ends alone, so the tool sees the same bytes on
        // every platform.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        // Closing flushes the buffer; xmllint is another process and could otherwise find the file
        // short or empty.
        f.close();
        // execute returns the exit code, or a negative value when the program cannot be started,
        // so the test also fails on a machine without xmllint. --nonet keeps the tool from
        // fetching anything over the network.
        EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path}), 0) << c.File;

        const TVatUeXmlHeader h = TVatUeXml::ReadHeader(text);
        EXPECT_EQ(h.Kind, c.Document.Kind);
        EXPECT_EQ(h.Year, c.Document.Year);
        EXPECT_EQ(h.Month, c.Document.Month);
        EXPECT_EQ(h.Nip, QStringLiteral("5260250274"));
        EXPECT_EQ(h.TaxOfficeCode, c.Document.TaxOfficeCode);
    }
    // Pins the golden file itself. The comparison above would still pass if the writer and the
    // file were both changed to another form variant.
    EXPECT_TRUE(Golden(QStringLiteral("VAT-UE_osoba_fizyczna.xml")).contains(QStringLiteral(
        "<KodFormularza kodSystemowy=\"VAT-UE (5)\" wersjaSchemy=\"2-0E\">VAT-UE</KodFormularza>\r\n    <WariantFormularza>5</WariantFormularza>\r\n"
        "    <Rok>2025</Rok>\r\n    <Miesiac>3</Miesiac>")));

    // Reading starts from the golden text, not from the document, so the values are those left
    // after the writer has sorted, tidied and rounded them.
    const TVatUeItems items = TVatUeXml::ReadItems(Golden(QStringLiteral("VAT-UE_osoba_fizyczna.xml")));
    QStringList read;
    for (const TVatUeItem& i : items)
        read.append(i.Key() + u'=' + QString::number(i.AmountZl()));
    // Amounts are whole zlotys with halves going up: 1234.50 gives 1235, 499.50 gives 500 and
    // 2000.49 gives 2000. The order is by section and then country, and Greece, entered as GR,
    // comes back as EL.
    EXPECT_EQ(read, (QStringList{QStringLiteral("C|DE|123456789|1=1235"), QStringLiteral("C|FR|12345678901|2=500"),
                                 QStringLiteral("D|IT|12345678901|2=2000"), QStringLiteral("E|AT|U12345678=-100"), QStringLiteral("E|EL|094259216=800"),
                                 QStringLiteral("F|CZ|12345678||2=0"), QStringLiteral("F|NL|123456789B01|987654321B02|1=0")}));

    const TVatUeCorrectionLines lines = TVatUeXml::ReadCorrections(Golden(QStringLiteral("VAT-UEK_korekta.xml")));
    ASSERT_EQ(lines.size(), 3u);
    QStringList captions;
    for (const TVatUeCorrectionLine& l : lines)
        captions.append(l.Caption() + u' ' + TVatUeSectionHelper::Letter(l.Section));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Zmiana C"), QStringLiteral("Dodanie E"), QStringLiteral("Usunięcie F")}));
    // The side before the change is rounded like any other amount, 1234.50 to 1235.
    EXPECT_EQ(lines[0].Before.AmountZl(), 1235);
    EXPECT_EQ(lines[0].After.AmountZl(), 2000);
    EXPECT_EQ(lines[2].Before.CountryAndNumber(), QStringLiteral("NL123456789B01"));
    EXPECT_FALSE(lines[2].Before.ReturnMovement);
}

TEST(VatUeXmlTest, LongNameIsCutEscapedAndCleanedOfForbiddenCharacters)
{
    TVatUeDocument d = CompanyDocument();
    // Seven characters before the padding: the five visible ones, the bell and the tab.
    QString name = QStringLiteral("A&B<C") + QChar(0x0007) + u'\t';
    name += QString(300 - name.size(), u'x');
    d.Taxpayer.Name = name;
    const QString text = TVatUeXml::Build(d);
    // The bell is dropped, as every writer drops what XML forbids; the tab stays.
    const QString expected = QStringLiteral("A&amp;B&lt;C\t") + QString(240 - 7, u'x');
    // The limit of 240 counts the raw name, before the bell is dropped and before escaping
    // lengthens it. Seven leading characters and 233 x fill it, so 239 characters remain in the
    // file, not counting the growth through escapes.
    EXPECT_TRUE(text.contains(QStringLiteral("<etd:PelnaNazwa>") + expected + QStringLiteral("</etd:PelnaNazwa>\r\n")));
    // The element is found by its name without the etd prefix, and the value comes back unescaped.
    EXPECT_EQ(TVatUeXml::ElementValue(text, QStringLiteral("PelnaNazwa")), QStringLiteral("A&B<C\t") + QString(233, u'x'));

    // A character outside the basic plane across the cut is left out whole, never half.
    d.Taxpayer.Name = QString(239, u'n') + QString::fromUcs4(U"\U0001F600") + QStringLiteral("zz");
    // The emoji takes two UTF-16 units, here the 240th and 241st. A plain cut at 240 would keep
    // half of the pair, so the name ends at 239.
    const QString cut = TVatUeXml::ElementValue(TVatUeXml::Build(d), QStringLiteral("PelnaNazwa"));
    EXPECT_EQ(cut, QString(239, u'n'));
    // One n fewer and the pair fills units 239 and 240 exactly; it stays, and just the "zz" is
    // cut.
    d.Taxpayer.Name = QString(238, u'n') + QString::fromUcs4(U"\U0001F600") + QStringLiteral("zz");
    EXPECT_EQ(TVatUeXml::ElementValue(TVatUeXml::Build(d), QStringLiteral("PelnaNazwa")).size(), 240);

    // The double quote and the closing bracket are escaped, while the apostrophe and the line end
    // pass unchanged.
    EXPECT_EQ(EscapeXmlText(QStringLiteral("a\"b'c>\r\n")), QStringLiteral("a&quot;b'c&gt;\r\n"));
    // If the ampersand were replaced first, "&amp;lt;" would turn into "&lt;" and then wrongly
    // into "<".
    EXPECT_EQ(UnescapeXmlText(QStringLiteral("&amp;lt; &lt;&apos;&quot;&gt;")), QStringLiteral("&lt; <'\">")) << "the ampersand last";
}

TEST(VatUeXmlTest, ValidationRefusesWhatCannotBeFiled)
{
    // The document is taken by value and the default is built anew for each call, so a change made
    // for one case cannot reach another.
    auto with = [](const std::function<void(TVatUeDocument&)>& AChange, TVatUeDocument ADocument = PersonDocument()) {
        AChange(ADocument);
        return ADocument;
    };
    TVatUeCorrectionLine empty;
    // Both sides are flagged but the one before is left blank. Validation has to pass over it and
    // report the side after, where XI is used for a service.
    TVatUeCorrectionLine blankSides;
    blankSides.HasBefore = blankSides.HasAfter = true;
    blankSides.After = XmlItem(TVatUeSection::vusService, QStringLiteral("XI"), QStringLiteral("1"), "5");
    // Each case spoils one thing in a document that otherwise passes, so the message can be traced
    // to that change. The year has an upper bound as well as a lower one. The wrong NIP differs in
    // its check digit: the weighted sum of the first nine digits is 169, 169 mod 11 is 4, and
    // 5260250275 ends in 5.
    const struct {
        const char* Case;
        // The order matters: the merge check after the loop takes the "twice" case by its index
        // 10, so a case added ahead of it shifts that index. The item there repeats one entered as
        // "de 123 456 789" with another amount, which shows that duplicates are compared after
        // tidying and without regard to the amount.
        TVatUeDocument Document;
        const char* Message;
    } cases[] = {
        {"year 2031", with([](TVatUeDocument& d) { d.Year = 2031; }), "Informację VAT-UE(5) składa się za okresy od stycznia 2021 r."},
        {"year 2020", with([](TVatUeDocument& d) { d.Year = 2020; }), "Informację VAT-UE(5) składa się za okresy od stycznia 2021 r."},
        {"month 13", with([](TVatUeDocument& d) { d.Month = 13; }), "Miesiąc informacji VAT-UE musi być z zakresu 1-12."},
        {"office 147", with([](TVatUeDocument& d) { d.TaxOfficeCode = QStringLiteral("147"); }), "Podaj kod urzędu skarbowego (4 cyfry) w ustawieniach VAT firmy."},
        {"nip", with([](TVatUeDocument& d) { d.Taxpayer.Nip = QStringLiteral("5260250275"); }), "Nieprawidłowy NIP firmy."},
        {"first name missing", with([](TVatUeDocument& d) { d.Taxpayer.FirstName = QStringLiteral(" "); }),
         "Podaj pierwsze imię właściciela firmy (najwyżej 30 znaków)."},
        {"last name missing", with([](TVatUeDocument& d) { d.Taxpayer.LastName.clear(); }), "Podaj nazwisko właściciela firmy (najwyżej 81 znaków)."},
        {"birth date unset", with([](TVatUeDocument& d) { d.Taxpayer.BirthDate = 0; }), "Podaj datę urodzenia właściciela firmy."},
        {"company without a name", with([](TVatUeDocument& d) { d.Taxpayer.Name = QStringLiteral("  "); }, CompanyDocument()), "Podaj pełną nazwę firmy."},
        {"no items", with([](TVatUeDocument& d) { d.Items.clear(); }),
         "Informacja VAT-UE nie ma pozycji - za okres bez transakcji wewnątrzwspólnotowych jej się nie składa."},
        {"twice", with([](TVatUeDocument& d) { d.Items.push_back(XmlItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123456789"), "1")); }),
         "Pozycja C DE123456789 występuje dwa razy."},
        {"bad item", with([](TVatUeDocument& d) { d.Items[1].CountryCode = QStringLiteral("XI"); }),
         "Pozycja E XI094259216: kod XI (Irlandia Północna) dotyczy tylko towarów."},
        {"correction without lines", with([](TVatUeDocument& d) { d.Corrections.clear(); }, CorrectionDocument()),
         "Korekta VAT-UEK nie ma pozycji - dane nie różnią się od złożonej informacji."},
        {"line without sides", with([&](TVatUeDocument& d) { d.Corrections.push_back(empty); }, CorrectionDocument()),
         "Pozycja korekty bez części BYŁO i JEST."},
        {"blank before, bad after", with([&](TVatUeDocument& d) { d.Corrections.insert(d.Corrections.begin(), blankSides); }, CorrectionDocument()),
         "Pozycja E XI1: kod XI (Irlandia Północna) dotyczy tylko towarów."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TVatUeXml::Validate(c.Document), QString::fromUtf8(c.Message)) << c.Case;
        // Build must refuse with the very text Validate returns, so a caller that skips validation
        // still gets the reason.
        EXPECT_EQ(MessageOf<EVatUeXmlError>([&] { TVatUeXml::Build(c.Document); }), QString::fromUtf8(c.Message)) << c.Case;
    }
    // The same two items merged first are one line and pass.
    TVatUeDocument merged = cases[10].Document;
    TVatUeIssues issues;
    // Merging is the step that makes duplicates acceptable; Validate itself reports them and
    // leaves the document as it is.
    merged.Items = MergeVatUeItems(merged.Items, {}, issues);
    EXPECT_TRUE(TVatUeXml::Validate(merged).isEmpty());
    EXPECT_EQ(TVatUeXml::SchemaFiles(TVatUeKind::vukCorrection), QStringList{QStringLiteral("VAT-UEK_5.xsd")});
}

TEST(VatUeXmlTest, ReadersRefuseForeignFilesAndReadBadNumbersAsZero)
{
    const QString info = Golden(QStringLiteral("VAT-UE_osoba_fizyczna.xml"));
    const QString correction = Golden(QStringLiteral("VAT-UEK_korekta.xml"));
    // Just the namespace changes, while the form code and the variant element keep saying 5. The
    // refusal below therefore rests on the namespace.
    QString variant4 = info;
    variant4.replace(QStringLiteral("wzor/2021/01/12/10293/"), QStringLiteral("wzor/2017/01/11/3846/"));
    EXPECT_EQ(MessageOf<EVatUeXmlError>([&] { TVatUeXml::ReadHeader(variant4); }), QStringLiteral("Plik nie ma postaci VAT-UE (5) (wariant 5)."));
    EXPECT_EQ(MessageOf<EVatUeXmlError>([&] { TVatUeXml::ReadHeader(QStringLiteral("<Deklaracja><KodFormularza>PIT-37</KodFormularza></Deklaracja>")); }),
              QStringLiteral("Plik nie jest informacją podsumowującą VAT-UE ani jej korektą VAT-UEK."));
    // Each reader accepts one kind of document, so a correction is refused here and not returned
    // as an empty list.
    EXPECT_EQ(MessageOf<EVatUeXmlError>([&] { TVatUeXml::ReadItems(correction); }), QStringLiteral("Pozycje odczytuje się z informacji VAT-UE, nie z korekty."));
    EXPECT_EQ(MessageOf<EVatUeXmlError>([&] { TVatUeXml::ReadCorrections(info); }), QStringLiteral("Pozycje BYŁO / JEST odczytuje się z korekty VAT-UEK."));

    // 2147483648 is one more than a 32-bit int can hold. A year that is not a whole number in
    // range reads as 0 instead of raising an error, so callers of ReadHeader have to expect a
    // zero.
    const struct {
        const char* Rok;
        int Year;
    } years[] = {{"99999999999999999999", 0}, {"2147483648", 0}, {"2025", 2025}, {"2025.0", 0}, {"x", 0}};
    for (const auto& c : years) {
        QString text = info;
        // Depends on the exact <Rok> text in the golden file. If that changed, nothing would be
        // replaced and the rows expecting 0 would fail.
        text.replace(QStringLiteral("<Rok>2025</Rok>"), QStringLiteral("<Rok>%1</Rok>").arg(QString::fromLatin1(c.Rok)));
        EXPECT_EQ(TVatUeXml::ReadHeader(text).Year, c.Year) << c.Rok;
    }

    // Amounts: not a whole number, or out of range, read as 0; prefixes and attributes on fields are taken.
    const QString body = QStringLiteral(
        "<?xml version=\"1.0\"?><v:Deklaracja xmlns:v=\"http://crd.gov.pl/wzor/2021/01/12/10293/\"><v:KodFormularza kodSystemowy=\"VAT-UE (5)\">VAT-UE</v:KodFormularza>"
        "<v:Grupa1><v:P_Da>de</v:P_Da><v:P_Db>1</v:P_Db><v:P_Dc>12.50</v:P_Dc><v:P_Dd>2</v:P_Dd></v:Grupa1>"
        "<v:Grupa3><v:P_Ua>FR</v:P_Ua><v:P_Ub>2</v:P_Ub><v:P_Uc>99999999999999999999</v:P_Uc><v:P_Ud>2</v:P_Ud></v:Grupa3>"
        "<v:Grupa2><v:P_Na a=\"1\">IT</v:P_Na><v:P_Nb>3</v:P_Nb><v:P_Nc>-7</v:P_Nc></v:Grupa2>"
        "<v:Grupa4><v:P_Ca></v:P_Ca><v:P_Cb></v:P_Cb></v:Grupa4><v:Grupa1 x=\"1\"><v:P_Da>AT</v:P_Da><v:P_Db>9</v:P_Db></v:Grupa1>"
        "</v:Deklaracja>");
    // Items come out in the order of the groups in the text, not sorted by section: Grupa1 gives
    // C, Grupa3 gives E, and Grupa2, placed last, gives the third item.
    const TVatUeItems items = TVatUeXml::ReadItems(body);
    ASSERT_EQ(items.size(), 3u) << "an empty group gives no item; a group tag with attributes is not read";
    // The country "de" is raised to upper case, the number is 1, and the closing 2 comes from
    // P_Dd, the triangular mark.
    EXPECT_EQ(items[0].Key(), QStringLiteral("C|DE|1|2"));
    // "12.50" is not a whole number, so the amount becomes zero while the item itself is kept.
    EXPECT_EQ(items[0].Amount, Currency());
    EXPECT_EQ(items[1].Key(), QStringLiteral("E|FR|2"));
    // Twenty nines are beyond the range and also give zero.
    EXPECT_EQ(items[1].Amount, Currency());
    // A negative whole amount is valid and keeps its sign.
    EXPECT_EQ(items[2].Amount, Currency::FromInt(-7));
}
