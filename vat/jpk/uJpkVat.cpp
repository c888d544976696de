/*
 * Turns a TJpkVatRequest into the XML text of a JPK_VAT file and checks such text afterwards.
 * Build first runs Check and throws its message, then a writer used once puts out header,
 * taxpayer, declaration and register in that order. The declaration is calculated from
 * DeclarationEntries and the rows come from Entries, so a quarterly file can declare months it
 * does not list. CheckConsistency goes the other way, reading the text row by row and adding the
 * amounts again. The schema version, derived from the period, steers namespaces, form numbers and
 * some fields, and both directions rely on the numeric order of TJpkField.
 */
#include "vat/jpk/uJpkVat.h"

#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "platform/xml/XmlStreamElements.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace {

const QString JpkCrdHost = QStringLiteral("http://crd.gov.pl");
// Names longer than this are cut when written, while Check refuses a longer text for the refund
// obligation.
constexpr int JpkMaxTextLength = 240;

QString JpkUtf8(const char* AText) { return QString::fromUtf8(AText); }

void JpkAppendEscaped(QString& AOut, const QString& AText)
{
    // Line breaks and tabs would be kept by the XML; the JPK values take them as spaces.
    XmlAppendEscaped(AOut, AText, xefQuote | xefApostrophe | xefBreaksAsSpaces);
}

// Such an entry gets its row in the register, but its amounts stay out of the control tax, the
// declaration and the figures CheckConsistency expects. All of these must apply the same test, or
// the totals stop agreeing.
bool JpkIsReceiptInvoice(const TVatRegisterEntry& AEntry)
{
    return AEntry.Kind == TVatRegisterKind::vrkSales && AEntry.SalesDocument == TJpkSalesDocument::jsdReceiptInvoice;
}

// Margin fields are written in the rows but have no position in the declaration, so Calculate and
// CheckConsistency pass over them.
bool JpkIsMargin(TJpkField AField)
{
    return AField == TJpkField::jfSalesMargin || AField == TJpkField::jfPurchaseMargin;
}

// The field that opens a base/tax pair has its tax field right after it.
bool JpkOpensPair(TJpkField AField)
{
    using enum TJpkField;
    // jf11 and jf13 are not listed, although a related field follows them too: that second field
    // may be left out on its own, whereas a pair listed here is written whole or not at all.
    switch (AField) {
    case jf15: case jf17: case jf19: case jf23: case jf25: case jf27: case jf29: case jf31: case jf40: case jf42:
        return true;
    default:
        return false;
    }
}

// Works purely on the enum value and checks no range, so it is meaningful only for a field known
// to have a companion right behind it. Inserting an enumerator between a base and its tax would
// break the writer and the row checks alike.
TJpkField JpkNextField(TJpkField AField) { return static_cast<TJpkField>(static_cast<int>(AField) + 1); }

// Dropping the first two characters removes the prefix of the register code, so K_360 becomes
// P_360.
QString JpkPositionName(TJpkField AField) { return QStringLiteral("P_") + JpkFieldCode(AField).mid(2); }

// The row amounts as written: each field rounded to the grosz the way its text is.
TJpkAmounts JpkWrittenAmounts(const TJpkAmounts& AAmounts)
{
    // Rounding must come before adding. Two amounts of 1.004 are written as 1.00 each and add up
    // to 2.00, whereas their raw sum 2.008 would round to 2.01.
    TJpkAmounts r;
    for (TJpkField f : AllJpkFields())
        r.SetValue(f, AAmounts.GetValue(f).Round(2));
    return r;
}

// The value goes in unescaped. The callers here pass constants or codes built from them and from
// numbers; free text would have to go through XmlEscape first.
QString JpkAttribute(const QString& AName, const QString& AValue)
{
    return AName + QStringLiteral("=\"") + AValue + QLatin1Char('"');
}

QString JpkCreatedText(TDateTime ACreatedAt)
{
    // The text ends in a literal Z, so the time has to be converted to UTC first. This can move
    // the date: 01:30 on 1 July at UTC+2 becomes 23:30 on 30 June.
    const QDateTime utc = ToQDateTime(ACreatedAt).toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// ---- writing ---------------------------------------------------------------------------------------------

class TJpkFileWriter {
public:
    // The version is worked out once and then decides every branch of the file. The writer
    // validates nothing itself and counts on Check having accepted the request.
    TJpkFileWriter(const TJpkVatRequest& ARequest) : R(ARequest), Version(ARequest.SchemaVersion()) {}

    QString Write()
    {
        // A size estimate to spare repeated growth: a fixed part plus 640 characters per entry, so
        // 1000 entries reserve 644096.
        W.Reserve(4096 + static_cast<qsizetype>(R.Entries.size()) * 640);
        W.Open(QStringLiteral("tns:JPK"), JpkAttribute(QStringLiteral("xmlns:etd"), JpkVatTypesNamespace(Version)) + u' '
                                              + JpkAttribute(QStringLiteral("xmlns:tns"), JpkVatNamespace(R.Variant, Version)));
        Header();
        Taxpayer();
        if (R.HasDeclaration())
            Declaration();
        Register();
        W.Close(QStringLiteral("tns:JPK"));
        // The prologue declares UTF-8, but the result is a QString, so whoever stores the text
        // must encode it as UTF-8.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n") + W.Text();
    }

private:
    void Header()
    {
        W.Open(QStringLiteral("tns:Naglowek"));
        W.Element(QStringLiteral("tns:KodFormularza"), QStringLiteral("JPK_VAT"),
                  JpkAttribute(QStringLiteral("kodSystemowy"), JpkVatSystemCode(R.Variant, Version)) + u' '
                      + JpkAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E")));
        W.Element(QStringLiteral("tns:WariantFormularza"), QString::number(Version));
        W.Element(QStringLiteral("tns:DataWytworzeniaJPK"), JpkCreatedText(R.CreatedAt));
        // Trimmed before it is cut, so surrounding blanks do not use up the length; a name of
        // blanks alone leaves the element out.
        const QString system = R.SystemName.trimmed();
        if (!system.isEmpty())
            W.Element(QStringLiteral("tns:NazwaSystemu"), system.left(JpkMaxTextLength));
        W.Element(QStringLiteral("tns:CelZlozenia"), QString::number(JpkVatPurposeCode(R.Purpose)),
                  JpkAttribute(QStringLiteral("poz"), QStringLiteral("P_7")));
        W.Element(QStringLiteral("tns:KodUrzedu"), R.TaxOfficeCode);
        W.Element(QStringLiteral("tns:Rok"), QString::number(R.Year));
        W.Element(QStringLiteral("tns:Miesiac"), QString::number(R.Month));
        W.Close(QStringLiteral("tns:Naglowek"));
    }

    void Taxpayer()
    {
        const TCompany& c = R.Taxpayer;
        W.Open(QStringLiteral("tns:Podmiot1"), JpkAttribute(QStringLiteral("rola"), QStringLiteral("Podatnik")));
        // A person's own data take the etd prefix and a company's take tns. The prefixes stand for
        // different namespaces, so swapping them would produce different elements even though the
        // local names look the same.
        if (R.IsNaturalPerson()) {
            W.Open(QStringLiteral("tns:OsobaFizyczna"));
            W.Element(QStringLiteral("etd:NIP"), c.Nip);
            W.Element(QStringLiteral("etd:ImiePierwsze"), c.FirstName.trimmed());
            W.Element(QStringLiteral("etd:Nazwisko"), c.LastName.trimmed());
            W.Element(QStringLiteral("etd:DataUrodzenia"), JpkDateText(c.BirthDate));
            Contact();
            W.Close(QStringLiteral("tns:OsobaFizyczna"));
        } else {
            W.Open(QStringLiteral("tns:OsobaNiefizyczna"));
            W.Element(QStringLiteral("tns:NIP"), c.Nip);
            W.Element(QStringLiteral("tns:PelnaNazwa"), c.Name.trimmed().left(JpkMaxTextLength));
            Contact();
            W.Close(QStringLiteral("tns:OsobaNiefizyczna"));
        }
        W.Close(QStringLiteral("tns:Podmiot1"));
    }

    void Contact()
    {
        // The e-mail is written unconditionally because Check has already demanded one; the phone
        // is optional and an empty element is avoided.
        W.Element(QStringLiteral("tns:Email"), R.Taxpayer.Email.trimmed());
        const QString phone = R.Taxpayer.Phone.trimmed();
        if (!phone.isEmpty())
            W.Element(QStringLiteral("tns:Telefon"), phone);
    }

    // Declaration figures are whole zloty, so they appear as plain integers, unlike the row
    // amounts with two decimals. A zero is written too; callers that want it left out use
    // PositionIfNotZero.
    void Position(const QString& AName, std::int64_t AValue) { W.Element(QStringLiteral("tns:") + AName, QString::number(AValue)); }
    void PositionIfNotZero(const QString& AName, std::int64_t AValue)
    {
        if (AValue != 0)
            Position(AName, AValue);
    }
    void FieldIfNotZero(const TJpkVatDeclaration& D, TJpkField AField) { PositionIfNotZero(JpkPositionName(AField), D.Field(AField)); }
    void FieldPair(const TJpkVatDeclaration& D, TJpkField ABase)
    {
        // One non-zero half is enough to write both. A base of 100 with a tax of 0 gives 100 and
        // an explicit 0.
        const TJpkField tax = JpkNextField(ABase);
        if (D.Field(ABase) != 0 || D.Field(tax) != 0) {
            Position(JpkPositionName(ABase), D.Field(ABase));
            Position(JpkPositionName(tax), D.Field(tax));
        }
    }
    // The first always, the second only when not 0.
    void FieldLeading(const TJpkVatDeclaration& D, TJpkField AFirst)
    {
        // Nothing is written when both are 0. With jf11 at 0 and jf12 at 50 the file gets P_11 as
        // 0 and P_12 as 50, so the second never stands without the first.
        const TJpkField second = JpkNextField(AFirst);
        if (D.Field(AFirst) != 0 || D.Field(second) != 0) {
            Position(JpkPositionName(AFirst), D.Field(AFirst));
            FieldIfNotZero(D, second);
        }
    }

    void Declaration()
    {
        using enum TJpkField;
        // The same calculation that Check examined, run again on the unchanged request, so the
        // figures written are the ones that were accepted.
        const TJpkVatDeclaration d = R.Declaration();
        W.Open(QStringLiteral("tns:Deklaracja"));
        W.Open(QStringLiteral("tns:Naglowek"));
        W.Element(QStringLiteral("tns:KodFormularzaDekl"), R.DeclarationSymbol(),
                  JpkAttribute(QStringLiteral("kodSystemowy"), R.DeclarationSystemCode(Version)) + u' '
                      + JpkAttribute(QStringLiteral("kodPodatku"), QStringLiteral("VAT")) + u' '
                      + JpkAttribute(QStringLiteral("rodzajZobowiazania"), QStringLiteral("Z")) + u' '
                      + JpkAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E")));
        W.Element(QStringLiteral("tns:WariantFormularzaDekl"), QString::number(R.DeclarationVariant(Version)));
        // Integer division maps the closing month to its quarter: (3 + 2) / 3 is 1 and (12 + 2) /
        // 3 is 4. HasDeclaration lets a quarterly request get here only in months 3, 6, 9 and 12.
        if (R.Variant == TJpkVatVariant::jvQuarterly)
            W.Element(QStringLiteral("tns:Kwartal"), QString::number((R.Month + 2) / 3));
        W.Close(QStringLiteral("tns:Naglowek"));

        W.Open(QStringLiteral("tns:PozycjeSzczegolowe"));
        FieldIfNotZero(d, jf10);
        FieldLeading(d, jf11);
        FieldLeading(d, jf13);
        // The calls from here on follow the order in which the positions must appear, which is why
        // single fields interrupt the runs of pairs. Merging the loops would reorder the elements.
        for (TJpkField f : {jf15, jf17, jf19})
            FieldPair(d, f);
        FieldIfNotZero(d, jf21);
        FieldIfNotZero(d, jf22);
        for (TJpkField f : {jf23, jf25, jf27, jf29, jf31})
            FieldPair(d, f);
        for (TJpkField f : {jf33, jf34, jf35, jf36})
            FieldIfNotZero(d, f);
        // P_38 subtracts jf360 in every version. In version 2 Check refuses entries with a value
        // there, so the total cannot contain an amount that the file does not show.
        if (Version >= 3)
            FieldIfNotZero(d, jf360);
        // P_37, P_38, P_48 and P_51 are written even when they are 0; most other positions are
        // left out then.
        Position(QStringLiteral("P_37"), d.P37);
        Position(QStringLiteral("P_38"), d.P38);
        PositionIfNotZero(QStringLiteral("P_39"), d.P39);
        FieldPair(d, jf40);
        FieldPair(d, jf42);
        for (TJpkField f : {jf44, jf45, jf46, jf47})
            FieldIfNotZero(d, f);
        Position(QStringLiteral("P_48"), d.P48);
        // The test is on the relief claimed and not on P49, so a claim that could not be used this
        // time still shows P_49 as 0, with the remainder in P_52.
        if (R.CashRegisterRelief > 0)
            Position(QStringLiteral("P_49"), d.P49);
        Position(QStringLiteral("P_51"), d.P51);
        if (d.P52 > 0)
            Position(QStringLiteral("P_52"), d.P52);
        PositionIfNotZero(QStringLiteral("P_53"), d.P53);
        // The term, the offset and its description belong to a refund and appear only inside this
        // block. Check demands a term for a refund of 1 or more, so an empty element name is not
        // expected here, merely tolerated.
        if (d.P54 > 0) {
            Position(QStringLiteral("P_54"), d.P54);
            const QString term = RefundTermElement(d.RefundTerm);
            if (!term.isEmpty())
                W.Element(QStringLiteral("tns:") + term, QStringLiteral("1"));
            if (d.P60 > 0) {
                W.Element(QStringLiteral("tns:P_59"), QStringLiteral("1"));
                Position(QStringLiteral("P_60"), d.P60);
                W.Element(QStringLiteral("tns:P_61"), d.P61);
            }
        }
        PositionIfNotZero(QStringLiteral("P_62"), d.P62);
        // The elements come out in the order of the enum values, not in the order in which the
        // flags were set.
        for (int i = 0; i < JpkVatDeclarationFlagCount; ++i) {
            const auto flag = static_cast<TJpkVatDeclarationFlag>(i);
            if (d.Flags.Contains(flag))
                W.Element(QStringLiteral("tns:") + DeclarationFlagElement(flag), QStringLiteral("1"));
        }
        // Written together, so a correction that rounds to 0 on one side still shows that side as
        // 0.
        if (d.P68 != 0 || d.P69 != 0) {
            Position(QStringLiteral("P_68"), d.P68);
            Position(QStringLiteral("P_69"), d.P69);
        }
        if (!d.CorrectionReason.isEmpty())
            W.Element(QStringLiteral("tns:P_ORDZU"), d.CorrectionReason);
        W.Close(QStringLiteral("tns:PozycjeSzczegolowe"));
        W.Element(QStringLiteral("tns:Pouczenia"), QStringLiteral("1"));
        W.Close(QStringLiteral("tns:Deklaracja"));
    }

    void KsefElement(const TVatRegisterEntry& E)
    {
        // From version 3 each row carries one marker: either NrKSeF holding the number itself, or
        // an element named after the marker code with the value 1. JpkCheckRow later insists on
        // exactly one of them.
        if (Version < 3)
            return;
        if (E.KsefMarker == TJpkKsefMarker::jkmKsefNumber)
            W.Element(QStringLiteral("tns:NrKSeF"), E.KsefNumber);
        else
            W.Element(QStringLiteral("tns:") + JpkKsefMarkerCode(E.KsefMarker), QStringLiteral("1"));
    }

    static const std::array<QString, JpkFieldCount>& AmountNames()
    {
        // Built once on the first call and shared by all rows, so the prefixed names are not put
        // together again for every amount. The index is the enum value of the field.
        static const std::array<QString, JpkFieldCount> names = [] {
            std::array<QString, JpkFieldCount> a;
            for (TJpkField f : AllJpkFields())
                a[static_cast<size_t>(f)] = QStringLiteral("tns:") + JpkFieldCode(f);
            return a;
        }();
        return names;
    }

    void Amounts(const TVatRegisterEntry& E, int AFirst, int ALast)
    {
        const auto& names = AmountNames();
        // Both bounds are inclusive. The range must not start on the tax half of a pair or end on
        // its base, because a base also reads and writes the field after it.
        for (int i = AFirst; i <= ALast; ++i) {
            const auto f = static_cast<TJpkField>(i);
            const Currency value = E.Amounts.GetValue(f);
            if (JpkOpensPair(f)) {
                const Currency taxValue = E.Amounts.GetValue(JpkNextField(f));
                if (!value.IsZero() || !taxValue.IsZero()) {
                    W.Element(names[static_cast<size_t>(i)], JpkAmountText(value));
                    W.Element(names[static_cast<size_t>(i + 1)], JpkAmountText(taxValue));
                }
                // Steps over the tax field just handled. Without this, a non-zero tax would come
                // round again as a single field and be written twice.
                ++i;
            } else if (!value.IsZero()) {
                W.Element(names[static_cast<size_t>(i)], JpkAmountText(value));
            }
        }
    }

    void Counterparty(const TVatRegisterEntry& E, const QString& ANumberName, const QString& ANameName)
    {
        // The country is given only for foreign counterparties; an empty code and PL both leave
        // the element out.
        if (!E.CounterpartyCountry.isEmpty() && E.CounterpartyCountry != QLatin1String("PL"))
            W.Element(QStringLiteral("tns:KodKrajuNadaniaTIN"), E.CounterpartyCountry);
        W.Element(ANumberName, E.CounterpartyTaxId);
        W.Element(ANameName, E.CounterpartyName);
    }

    void Register()
    {
        W.Open(QStringLiteral("tns:Ewidencja"));
        // The entries are walked twice, first for sales and then for purchases, so the input may
        // mix both kinds. Each kind has its own row numbers from 1 and its own control block.
        int salesRows = 0;
        Currency salesTax;
        for (const TVatRegisterEntry& raw : R.Entries) {
            if (raw.Kind != TVatRegisterKind::vrkSales)
                continue;
            const TVatRegisterEntry e = NormalizeVatRegisterEntry(raw);
            // A receipt invoice is counted as a row although its tax is left out below. Rows with
            // output tax of 23.00 and 46.00 plus a receipt invoice with 10.00 give a count of 3
            // and a tax of 69.00.
            ++salesRows;
            // Totals add the amounts as written, so they never miss the rows by a grosz.
            if (!JpkIsReceiptInvoice(e))
                salesTax += JpkWrittenAmounts(e.Amounts).OutputTax();
            W.Open(QStringLiteral("tns:SprzedazWiersz"));
            W.Element(QStringLiteral("tns:LpSprzedazy"), QString::number(salesRows));
            Counterparty(e, QStringLiteral("tns:NrKontrahenta"), QStringLiteral("tns:NazwaKontrahenta"));
            W.Element(QStringLiteral("tns:DowodSprzedazy"), e.DocumentNumber);
            W.Element(QStringLiteral("tns:DataWystawienia"), JpkDateText(e.IssueDate));
            // A sale date equal to the issue date is left out as redundant; 0 means that there is
            // none.
            if (e.DeliveryDate != 0 && e.DeliveryDate != e.IssueDate)
                W.Element(QStringLiteral("tns:DataSprzedazy"), JpkDateText(e.DeliveryDate));
            KsefElement(e);
            if (e.SalesDocument != TJpkSalesDocument::jsdNone)
                W.Element(QStringLiteral("tns:TypDokumentu"), JpkSalesDocumentCode(e.SalesDocument));
            // The format pads the number to two digits, so group 1 is written as GTU_01.
            for (TJpkGtu g = JpkGtuFirst; g <= JpkGtuLast; ++g)
                if (e.Gtu.Contains(g))
                    W.Element(Format(QStringLiteral("tns:GTU_%.2d"), g), QStringLiteral("1"));
            for (int p = 0; p < JpkProcedureCount; ++p)
                if (e.Procedures.Contains(static_cast<TJpkProcedure>(p)))
                    W.Element(QStringLiteral("tns:") + JpkProcedureCode(static_cast<TJpkProcedure>(p)), QStringLiteral("1"));
            if (e.Correction89a) {
                W.Element(QStringLiteral("tns:KorektaPodstawyOpodt"), QStringLiteral("1"));
                // The due date takes precedence: when it is set, the payment date is not written.
                // Calculate uses the same test to decide whether the entry counts towards P_68 and
                // P_69.
                if (e.Correction89aDueDate != 0)
                    W.Element(QStringLiteral("tns:TerminPlatnosci"), JpkDateText(e.Correction89aDueDate));
                else
                    W.Element(QStringLiteral("tns:DataZaplaty"), JpkDateText(e.Correction89aPaymentDate));
            }
            // Sales fields occupy the enum values below JpkFirstPurchaseField and purchase fields
            // the rest, so the two calls of Amounts split the fields without overlap.
            Amounts(e, 0, JpkFirstPurchaseField - 1);
            W.Close(QStringLiteral("tns:SprzedazWiersz"));
        }
        // Written even when there are no sales rows, with a count of 0, because CheckConsistency
        // reports an absent control block.
        W.Open(QStringLiteral("tns:SprzedazCtrl"));
        W.Element(QStringLiteral("tns:LiczbaWierszySprzedazy"), QString::number(salesRows));
        W.Element(QStringLiteral("tns:PodatekNalezny"), JpkAmountText(salesTax));
        W.Close(QStringLiteral("tns:SprzedazCtrl"));

        int purchaseRows = 0;
        Currency purchaseTax;
        for (const TVatRegisterEntry& raw : R.Entries) {
            if (raw.Kind != TVatRegisterKind::vrkPurchase)
                continue;
            const TVatRegisterEntry e = NormalizeVatRegisterEntry(raw);
            ++purchaseRows;
            // No document kind is left out on the purchase side, so each purchase row adds its
            // rounded input tax.
            purchaseTax += JpkWrittenAmounts(e.Amounts).InputTax();
            W.Open(QStringLiteral("tns:ZakupWiersz"));
            W.Element(QStringLiteral("tns:LpZakupu"), QString::number(purchaseRows));
            Counterparty(e, QStringLiteral("tns:NrDostawcy"), QStringLiteral("tns:NazwaDostawcy"));
            W.Element(QStringLiteral("tns:DowodZakupu"), e.DocumentNumber);
            W.Element(QStringLiteral("tns:DataZakupu"), JpkDateText(e.IssueDate));
            // Unlike the sale date, this one is written even when it equals the issue date.
            if (e.ReceiptDate != 0)
                W.Element(QStringLiteral("tns:DataWplywu"), JpkDateText(e.ReceiptDate));
            KsefElement(e);
            if (e.PurchaseDocument != TJpkPurchaseDocument::jpdNone)
                W.Element(QStringLiteral("tns:DokumentZakupu"), JpkPurchaseDocumentCode(e.PurchaseDocument));
            if (e.Import)
                W.Element(QStringLiteral("tns:IMP"), QStringLiteral("1"));
            Amounts(e, JpkFirstPurchaseField, JpkFieldCount - 1);
            W.Close(QStringLiteral("tns:ZakupWiersz"));
        }
        W.Open(QStringLiteral("tns:ZakupCtrl"));
        W.Element(QStringLiteral("tns:LiczbaWierszyZakupow"), QString::number(purchaseRows));
        W.Element(QStringLiteral("tns:PodatekNaliczony"), JpkAmountText(purchaseTax));
        W.Close(QStringLiteral("tns:ZakupCtrl"));
        W.Close(QStringLiteral("tns:Ewidencja"));
    }

    // Borrowed, not copied: the request must outlive the writer, as it does in Build, where the
    // writer is a local object.
    const TJpkVatRequest& R;
    const int Version;
    // Text gathers here as the methods run, so a second call of Write on the same object would
    // append to the first file.
    JpkVat::TXmlWriter W;
};

// ---- reading back ----------------------------------------------------------------------------------------

QString JpkFinding(const QString& AText) { return JpkUtf8("Niezgodność w pliku JPK_VAT: ") + AText; }

// The children of one element by local name (the first of each name), read once.
using TJpkChildren = QHash<QString, QString>;

TJpkChildren JpkChildrenOf(const TXmlNode& ANode)
{
    TJpkChildren map;
    for (const TXmlNode& child : ANode.Children()) {
        const QString name = child.Name();
        // QHash::insert replaces an existing value, so this test is what lets the first of several
        // equal names win. Only direct children are taken, each with its text trimmed.
        if (!map.contains(name))
            map.insert(name, child.Text().trimmed());
    }
    return map;
}

Currency JpkChildAmount(const TJpkChildren& AChildren, const QString& AName)
{
    // An absent element counts as zero. A caller that must tell absent from 0, as JpkCheckControl
    // does, has to look for the name first.
    Currency value;
    const auto it = AChildren.constFind(AName);
    if (it != AChildren.constEnd())
        Currency::TryFromString(*it, value);
    return value;
}

const std::array<QString, JpkFieldCount>& JpkFieldCodes()
{
    // The same codes as in the writer but without the tns prefix, because elements read back are
    // looked up by local name.
    static const std::array<QString, JpkFieldCount> codes = [] {
        std::array<QString, JpkFieldCount> a;
        for (TJpkField f : AllJpkFields())
            a[static_cast<size_t>(f)] = JpkFieldCode(f);
        return a;
    }();
    return codes;
}

void JpkCheckRow(const TJpkChildren& ARow, bool ASales, int AIndex, int AVersion, QStringList& AFindings)
{
    // Findings quote the row number given in the file; the running count stands in when the row
    // has none.
    const QString lp = ARow.value(ASales ? QStringLiteral("LpSprzedazy") : QStringLiteral("LpZakupu"));
    const QString row = Format(JpkUtf8(ASales ? "wiersz sprzedaży %s" : "wiersz zakupu %s"), lp.isEmpty() ? QString::number(AIndex) : lp);

    // Rows before version 3 carry no KSeF marker, so there is nothing to test for them.
    if (AVersion >= 3) {
        QStringList markers;
        for (const char* name : {"NrKSeF", "OFF", "BFK", "DI"})
            if (ARow.contains(QLatin1String(name)))
                markers << QLatin1String(name);
        if (markers.size() != 1) {
            AFindings << JpkFinding(Format(JpkUtf8("%s ma oznaczenia KSeF: %s (%d), a powinien mieć dokładnie jedno z NrKSeF, OFF, BFK, DI."),
                                           row, markers.isEmpty() ? JpkUtf8("brak") : markers.join(QStringLiteral(", ")),
                                           static_cast<int>(markers.size())));
        } else {
            // Reached only with exactly one marker, so front() is valid. WEW demands DI on both
            // sides and RO on sales only: a sales row of type RO marked BFK gives a finding, one
            // marked DI does not.
            const QString type = ARow.value(ASales ? QStringLiteral("TypDokumentu") : QStringLiteral("DokumentZakupu"));
            const bool needsDi = type == QLatin1String("WEW") || (ASales && type == QLatin1String("RO"));
            if (needsDi && markers.front() != QLatin1String("DI"))
                AFindings << JpkFinding(Format(JpkUtf8("%s (%s) ma oznaczenie %s, a dokument %s wymaga DI."), row, type, markers.front(), type));
        }
    }

    const auto& codes = JpkFieldCodes();
    const int first = ASales ? 0 : JpkFirstPurchaseField;
    const int last = ASales ? JpkFirstPurchaseField - 1 : JpkFieldCount - 1;
    // Looks at presence and not at value, so a tax written as 0.00 satisfies its base. The loop
    // need not skip the tax fields, as JpkOpensPair is false for them.
    for (int i = first; i <= last; ++i) {
        if (!JpkOpensPair(static_cast<TJpkField>(i)))
            continue;
        const QString& base = codes[static_cast<size_t>(i)];
        const QString& tax = codes[static_cast<size_t>(i + 1)];
        const bool hasBase = ARow.contains(base), hasTax = ARow.contains(tax);
        if (hasBase && !hasTax)
            AFindings << JpkFinding(Format(JpkUtf8("%s ma %s (%s) bez %s (brak)."), row, base, ARow.value(base), tax));
        else if (hasTax && !hasBase)
            AFindings << JpkFinding(Format(JpkUtf8("%s ma %s (%s) bez %s (brak)."), row, tax, ARow.value(tax), base));
    }
}

TJpkAmounts JpkRowAmounts(const TJpkChildren& ARow, int AFirst, int ALast)
{
    const auto& codes = JpkFieldCodes();
    // Fields outside the given range keep their initial value, so an amount from the other side of
    // the register cannot slip into the sum.
    TJpkAmounts a;
    for (int i = AFirst; i <= ALast; ++i)
        a.SetValue(static_cast<TJpkField>(i), JpkChildAmount(ARow, codes[static_cast<size_t>(i)]));
    return a;
}

void JpkCheckControl(const TJpkChildren* AControl, const QString& ACountName, int ARows, const QString& ATaxName, Currency ATax,
                     const QString& ARowsText, const QString& ATaxText, QStringList& AFindings)
{
    // A null AControl means that the block is absent; count and tax are then both reported as
    // missing. The count is compared as text, so 07 does not match 7, while the tax is compared as
    // an amount.
    const QString count = AControl ? AControl->value(ACountName) : QString();
    if (count != QString::number(ARows))
        AFindings << JpkFinding(Format(JpkUtf8("%s to %s, a %s jest %d."), ACountName, count.isEmpty() ? JpkUtf8("brak") : count, ARowsText, ARows));
    // Presence is tested apart from the value, so a missing tax is reported even when the rows add
    // up to 0.
    const bool present = AControl && AControl->contains(ATaxName);
    const Currency tax = present ? JpkChildAmount(*AControl, ATaxName) : Currency();
    if (!present || tax != ATax)
        AFindings << JpkFinding(Format(JpkUtf8("%s to %s, a %s to %s."), ATaxName, present ? JpkAmountText(tax) : JpkUtf8("brak"), ATaxText,
                                       JpkAmountText(ATax)));
}

} // namespace

// ---- declaration -----------------------------------------------------------------------------------------

std::int64_t TJpkVatDeclaration::RoundToZloty(Currency AValue) { return TaxWholeZloty(AValue); }

// Adds the exact amounts of all entries, rounds each field once to whole zloty and derives the
// totals from the rounded fields, so the declaration adds up as printed. Three amounts of 0.40 in
// one field give 1.20 and thus 1, while rounding each first would give 0. The arguments are taken
// as they come; judging them is left to Check.
TJpkVatDeclaration TJpkVatDeclaration::Calculate(const TVatRegisterEntries& AEntries, std::int64_t ACarryForward, std::int64_t ARefund,
                                                 TJpkVatRefundTerm ARefundTerm, std::int64_t ACashRegisterRelief)
{
    using enum TJpkField;
    TJpkVatDeclaration d;
    TJpkAmounts total;
    Currency baseCorrection, taxCorrection;
    for (const TVatRegisterEntry& e : AEntries) {
        if (JpkIsReceiptInvoice(e))
            continue;
        total.Add(e.Amounts);
        // Only corrections with a due date are gathered for P_68 and P_69. One that has just a
        // payment date still counts in the ordinary fields through the sum above.
        if (e.Kind == TVatRegisterKind::vrkSales && e.Correction89a && e.Correction89aDueDate != 0) {
            const TJpkAmounts& a = e.Amounts;
            baseCorrection += a.GetValue(jf15) + a.GetValue(jf17) + a.GetValue(jf19);
            taxCorrection += a.GetValue(jf16) + a.GetValue(jf18) + a.GetValue(jf20);
        }
    }
    for (TJpkField f : AllJpkFields())
        if (!JpkIsMargin(f))
            d.Fields[static_cast<std::size_t>(f)] = RoundToZloty(total.GetValue(f));
    auto p = [&d](TJpkField f) { return d.Field(f); };
    // jf12 and jf14 are missing from this sum on purpose: they are parts of jf11 and jf13 and
    // would be counted twice.
    d.P37 = p(jf10) + p(jf11) + p(jf13) + p(jf15) + p(jf17) + p(jf19) + p(jf21) + p(jf22) + p(jf23) + p(jf25) + p(jf27) + p(jf29) + p(jf31);
    // The last three fields reduce the output tax. Check refuses negative values in them, so they
    // cannot raise it by a double minus.
    d.P38 = p(jf16) + p(jf18) + p(jf20) + p(jf24) + p(jf26) + p(jf28) + p(jf30) + p(jf32) + p(jf33) + p(jf34) - p(jf35) - p(jf36) - p(jf360);
    d.P39 = ACarryForward;
    // The surplus carried forward counts like input tax. jf46 is added with its sign, and since
    // Check allows no positive value there, it can only lower the sum.
    d.P48 = d.P39 + p(jf41) + p(jf43) + p(jf44) + p(jf45) + p(jf46) + p(jf47);
    const std::int64_t relief = ACashRegisterRelief >= 1 ? ACashRegisterRelief : 0;
    const std::int64_t difference = d.P38 - d.P48;
    // The relief is used up to the tax due and the rest moves to P52. With P38 at 1000, P48 at 700
    // and a relief of 400, the difference is 300, so P49 is 300, P52 is 100 and P51 is 0.
    if (difference >= 1) {
        d.P49 = std::min(relief, difference);
        d.P52 = relief - d.P49;
        d.P51 = difference - d.P49;
    } else {
        d.P49 = 0;
        d.P51 = 0;
        d.P52 = relief;
    }
    // A surplus can arise only when nothing is payable, and it includes the unused relief. In the
    // example above it is 700 - 1000 + 300 + 100 = 100. With P38 at 500, P48 at 700 and the same
    // relief it is 200 + 0 + 400 = 600.
    if (d.P51 == 0) {
        const std::int64_t surplus = d.P48 - d.P38 + d.P49 + d.P52;
        d.P53 = surplus > 0 ? surplus : 0;
    }
    d.P54 = ARefund;
    d.RefundTerm = ARefundTerm;
    // Goes below zero when the refund exceeds the surplus; Check rules this out by comparing the
    // refund with P53.
    d.P62 = d.P53 - d.P54;
    // Only a net decrease is reported: corrections that add up to zero or more give 0. The sign is
    // decided on the exact sum, before rounding.
    d.P68 = baseCorrection < Currency() ? RoundToZloty(baseCorrection) : 0;
    d.P69 = taxCorrection < Currency() ? RoundToZloty(taxCorrection) : 0;
    return d;
}

// ---- request ---------------------------------------------------------------------------------------------

TJpkVatRequest TJpkVatRequest::Make(TJpkVatVariant AVariant, qint32 AYear, qint32 AMonth, const TCompany& ATaxpayer,
                                    const QString& ATaxOfficeCode)
{
    // Fills in only the identity of the file. Entries, carry-forward, refund, relief and flags
    // keep their defaults until the caller sets them, and CreatedAt is the moment of this call,
    // not of Build.
    TJpkVatRequest r;
    r.Variant = AVariant;
    r.Year = AYear;
    r.Month = AMonth;
    r.Taxpayer = ATaxpayer;
    r.TaxOfficeCode = ATaxOfficeCode;
    r.Purpose = TJpkVatPurpose::jpFiling;
    r.SystemName = QStringLiteral("QEV Solvik");
    r.CreatedAt = Now();
    return r;
}

bool TJpkVatRequest::HasDeclaration() const
{
    // A quarterly taxpayer declares in the last month of the quarter; files for the other two
    // months hold the register alone.
    return Variant == TJpkVatVariant::jvMonthly || Month == 3 || Month == 6 || Month == 9 || Month == 12;
}

bool TJpkVatRequest::IsNaturalPerson() const
{
    // One of the two names is enough. A half-filled pair therefore counts as a person and Check
    // asks for the other half, instead of the file falling back to the company name.
    return !Taxpayer.FirstName.trimmed().isEmpty() || !Taxpayer.LastName.trimmed().isEmpty();
}

// Gives 0 for a period without a schema. Check stops on that, so a file made through Build has
// version 2 or 3.
int TJpkVatRequest::SchemaVersion() const { return JpkVatSchemaVersionFor(Year, Month); }

QString TJpkVatRequest::DeclarationSymbol() const
{
    return Variant == TJpkVatVariant::jvMonthly ? QStringLiteral("VAT-7") : QStringLiteral("VAT-7K");
}

int TJpkVatRequest::DeclarationVariant(int AVersion) const
{
    const bool monthly = Variant == TJpkVatVariant::jvMonthly;
    // The declaration has form numbers of its own, which move together with the schema version but
    // are not equal to it.
    if (AVersion >= 3)
        return monthly ? 23 : 17;
    return monthly ? 22 : 16;
}

QString TJpkVatRequest::DeclarationSystemCode(int AVersion) const
{
    // For example VAT-7 (23) for a monthly file of version 3 and VAT-7K (16) for a quarterly one
    // of version 2.
    return Format(QStringLiteral("%s (%d)"), DeclarationSymbol(), DeclarationVariant(AVersion));
}

TJpkVatDeclaration TJpkVatRequest::Declaration() const
{
    TJpkVatDeclaration d = TJpkVatDeclaration::Calculate(DeclarationEntries, CarryForward, Refund, RefundTerm, CashRegisterRelief);
    // An offset without a positive refund is left out here; Check reports it from the request
    // itself, not from the result.
    if (Refund > 0 && RefundOffset > 0) {
        d.P60 = RefundOffset;
        d.P61 = RefundOffsetObligation.trimmed();
    }
    d.Flags = Flags;
    // A reason left over in a request that is not a correction is dropped, so P_ORDZU appears in
    // corrections only.
    if (Purpose == TJpkVatPurpose::jpCorrection)
        d.CorrectionReason = CorrectionReason.trimmed();
    return d;
}

// ---- codes and texts -------------------------------------------------------------------------------------

int JpkVatSchemaVersionFor(int AYear, int AMonth)
{
    // 0 stands for no schema, as for December 2021 or month 13. Within the range, January 2026
    // gives 2 and February 2026 gives 3.
    if (AYear < 2022 || AYear > 2050 || AMonth < 1 || AMonth > 12)
        return 0;
    if (AYear > 2026 || (AYear == 2026 && AMonth >= 2))
        return 3;
    return 2;
}

QString RefundTermCaption(TJpkVatRefundTerm ATerm)
{
    // There is no default branch, so a compiler can warn when a new term is left out. The throw
    // below is for a number cast to the enum that names none of the terms.
    switch (ATerm) {
    case TJpkVatRefundTerm::jrtNone: return QStringLiteral("Bez zwrotu");
    case TJpkVatRefundTerm::jrt15Days: return QStringLiteral("Na rachunek rozliczeniowy w terminie 15 dni");
    case TJpkVatRefundTerm::jrt25DaysVatAccount: return QStringLiteral("Na rachunek VAT w terminie 25 dni");
    case TJpkVatRefundTerm::jrt25Days: return QStringLiteral("Na rachunek rozliczeniowy w terminie 25 dni (art. 87 ust. 6)");
    case TJpkVatRefundTerm::jrt40Days: return QStringLiteral("Na rachunek rozliczeniowy w terminie 40 dni");
    case TJpkVatRefundTerm::jrt180Days: return QStringLiteral("Na rachunek rozliczeniowy w terminie 180 dni");
    case TJpkVatRefundTerm::jrt60Days: return QStringLiteral("Na rachunek rozliczeniowy w terminie 60 dni (tylko okresy do stycznia 2026)");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany termin zwrotu: %d."), static_cast<int>(ATerm)));
}

// Derived from the enum's numeric value, so reordering TJpkVatPurpose would change the code
// written to CelZlozenia.
int JpkVatPurposeCode(TJpkVatPurpose APurpose) { return static_cast<int>(APurpose) + 1; }

QString JpkVatSystemCode(TJpkVatVariant AVariant, int AVersion)
{
    // For example JPK_V7M (3) for a monthly file of version 3.
    return Format(QStringLiteral("JPK_V7%s (%d)"), AVariant == TJpkVatVariant::jvMonthly ? QStringLiteral("M") : QStringLiteral("K"), AVersion);
}

QString JpkVatNamespace(TJpkVatVariant AVariant, int AVersion)
{
    const bool monthly = AVariant == TJpkVatVariant::jvMonthly;
    // The numbers follow no pattern worth relying on: in version 3 the monthly form has the higher
    // one, in version 2 the lower. Each must match its schema exactly, as a namespace is compared
    // character by character.
    if (AVersion >= 3)
        return JpkCrdHost + (monthly ? QStringLiteral("/wzor/2025/12/19/14090/") : QStringLiteral("/wzor/2025/12/19/14089/"));
    return JpkCrdHost + (monthly ? QStringLiteral("/wzor/2021/12/27/11148/") : QStringLiteral("/wzor/2021/12/27/11149/"));
}

QString JpkVatTypesNamespace(int AVersion)
{
    // Depends on the version alone; monthly and quarterly files share the same type definitions.
    return JpkCrdHost + (AVersion >= 3 ? QStringLiteral("/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/")
                                       : QStringLiteral("/xml/schematy/dziedzinowe/mf/2021/06/08/eD/DefinicjeTypy/"));
}

QString RefundTermElement(TJpkVatRefundTerm ATerm)
{
    // The element numbers do not follow the number of days. An empty result means that no refund
    // is asked for, and the writer then puts out no term element.
    switch (ATerm) {
    case TJpkVatRefundTerm::jrtNone: return QString();
    case TJpkVatRefundTerm::jrt15Days: return QStringLiteral("P_540");
    case TJpkVatRefundTerm::jrt25DaysVatAccount: return QStringLiteral("P_55");
    case TJpkVatRefundTerm::jrt25Days: return QStringLiteral("P_56");
    case TJpkVatRefundTerm::jrt40Days: return QStringLiteral("P_560");
    case TJpkVatRefundTerm::jrt180Days: return QStringLiteral("P_58");
    case TJpkVatRefundTerm::jrt60Days: return QStringLiteral("P_57");
    }
    throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany termin zwrotu: %d."), static_cast<int>(ATerm)));
}

QString DeclarationFlagElement(TJpkVatDeclarationFlag AFlag)
{
    // There is no empty result as there is for refund terms: the writer asks only about flags that
    // are in the set.
    switch (AFlag) {
    case TJpkVatDeclarationFlag::jdfArt119: return QStringLiteral("P_63");
    case TJpkVatDeclarationFlag::jdfArt120: return QStringLiteral("P_64");
    case TJpkVatDeclarationFlag::jdfArt122: return QStringLiteral("P_65");
    case TJpkVatDeclarationFlag::jdfArt136: return QStringLiteral("P_66");
    case TJpkVatDeclarationFlag::jdfArt109b: return QStringLiteral("P_660");
    case TJpkVatDeclarationFlag::jdfArt108d: return QStringLiteral("P_67");
    }
    throw EArgumentOutOfRange(Format(JpkUtf8("Nieznane oznaczenie deklaracji: %d."), static_cast<int>(AFlag)));
}

QString JpkDateText(TDateTime ADate)
{
    // Any time of day is dropped and the parts are padded with zeros, so 5 March 2026 becomes
    // 2026-03-05.
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return Format(QStringLiteral("%.4d-%.2d-%.2d"), y, m, d);
}

// Rows and control sums share this text form. Its two decimals have to stay in step with the
// rounding in JpkWrittenAmounts, or the totals would no longer match the rows.
QString JpkAmountText(Currency AAmount) { return AAmount.ToPlainString(2); }

// ---- writer ----------------------------------------------------------------------------------------------

namespace JpkVat {

QString XmlEscape(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 8);
    JpkAppendEscaped(out, AText);
    return out;
}

void TXmlWriter::Indent()
{
    for (int i = 0; i < FIndent; ++i)
        FBuilder += QLatin1String("  ");
}

void TXmlWriter::Open(const QString& AName, const QString& AAttributes)
{
    // Name and attributes go in as given, so attributes must arrive ready-made, for instance from
    // JpkAttribute. The open names are not remembered, so each Open needs a Close with the same
    // name at the right place.
    Indent();
    FBuilder += u'<';
    FBuilder += AName;
    if (!AAttributes.isEmpty()) {
        FBuilder += u' ';
        FBuilder += AAttributes;
    }
    FBuilder += QLatin1String(">\r\n");
    ++FIndent;
}

void TXmlWriter::Close(const QString& AName)
{
    // Lowered before indenting, so that the closing tag lines up with its opening tag.
    --FIndent;
    Indent();
    FBuilder += QLatin1String("</");
    FBuilder += AName;
    FBuilder += QLatin1String(">\r\n");
}

void TXmlWriter::Element(const QString& AName, const QString& AValue, const QString& AAttributes)
{
    Indent();
    FBuilder += u'<';
    FBuilder += AName;
    if (!AAttributes.isEmpty()) {
        FBuilder += u' ';
        FBuilder += AAttributes;
    }
    FBuilder += u'>';
    // Only the value is escaped, straight into the buffer. The element stays on one line so that
    // no indentation becomes part of its value.
    JpkAppendEscaped(FBuilder, AValue);
    FBuilder += QLatin1String("</");
    FBuilder += AName;
    FBuilder += QLatin1String(">\r\n");
}

} // namespace JpkVat

// ---- builder ---------------------------------------------------------------------------------------------

QString TJpkVatBuilder::Check(const TJpkVatRequest& ARequest)
{
    // Returns the first problem as a message for the user, or an empty text when there is none.
    // The period is judged first because later rules depend on the schema version.
    const TJpkVatRequest& r = ARequest;
    const int version = r.SchemaVersion();
    if (version == 0)
        return JpkUtf8("Okres JPK_V7: miesiąc od stycznia 2022 r. (JPK_V7(2) do stycznia 2026, JPK_V7(3) od lutego 2026).");
    if (version == 3 && r.RefundTerm == TJpkVatRefundTerm::jrt60Days)
        return JpkUtf8("Zwrot w terminie 60 dni (P_57) dotyczy tylko okresów do stycznia 2026 - wybierz inny termin zwrotu.");
    if (version == 2) {
        // Both lists are searched, because an entry can be in the declaration without having a row
        // in this file.
        for (const TVatRegisterEntries* list : {&r.DeclarationEntries, &r.Entries})
            for (const TVatRegisterEntry& e : *list)
                if (!e.Amounts.GetValue(TJpkField::jf360).IsZero())
                    return Format(JpkUtf8("Dokument %s: pole K_360 istnieje dopiero w JPK_V7(3) (od lutego 2026)."), e.DocumentNumber);
    }
    // Tax office code and NIP are matched untrimmed because the writer puts them out untrimmed;
    // the e-mail is trimmed in both places. The patterns are static, so they are compiled once.
    static const QRegularExpression office(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression nip(QStringLiteral("^\\d{10}$"));
    static const QRegularExpression email(QStringLiteral("^.+@.+$"));
    if (!office.match(r.TaxOfficeCode).hasMatch())
        return JpkUtf8("Podaj kod urzędu skarbowego (4 cyfry) w ustawieniach VAT firmy.");
    if (!nip.match(r.Taxpayer.Nip).hasMatch())
        return JpkUtf8("Firma nie ma poprawnego NIP-u - JPK_VAT składa podatnik z numerem NIP.");
    if (!email.match(r.Taxpayer.Email.trimmed()).hasMatch())
        return JpkUtf8("Podaj adres e-mail firmy - jest wymagany w JPK_VAT (Plik → Zmień firmę → Dane firmy, pole „E-mail”).");
    if (r.Taxpayer.Phone.trimmed().size() > 16)
        return JpkUtf8("Numer telefonu firmy może mieć najwyżej 16 znaków.");
    if (r.IsNaturalPerson()) {
        // IsNaturalPerson is already true with one name, so each of them has to be tested here.
        if (r.Taxpayer.FirstName.trimmed().isEmpty() || r.Taxpayer.LastName.trimmed().isEmpty())
            return JpkUtf8("Podaj imię i nazwisko właściciela firmy.");
        if (r.Taxpayer.BirthDate == 0)
            return JpkUtf8("Podaj datę urodzenia właściciela firmy - jest wymagana w JPK_VAT osoby fizycznej.");
    } else if (r.Taxpayer.Name.trimmed().isEmpty()) {
        return JpkUtf8("Podaj pełną nazwę firmy.");
    }
    // Only the register rows must belong to the month of the file. DeclarationEntries are not held
    // to it, since a quarterly declaration takes in the earlier months too.
    for (const TVatRegisterEntry& e : r.Entries) {
        if (e.Year != r.Year || e.Month != r.Month)
            return Format(JpkUtf8("Dokument %s należy do okresu %s, a plik dotyczy %.2d.%d."), e.DocumentNumber, e.PeriodText(), r.Month, r.Year);
        const TVatRegisterValidationResult v = ValidateVatRegisterEntry(e);
        if (v.HasError())
            return Format(QStringLiteral("Dokument %s: %s"), e.DocumentNumber, v.Message);
    }
    // A file with the register alone ignores refund, relief and correction reason, so nothing
    // below applies to it.
    if (!r.HasDeclaration())
        return QString();

    // Calculated before the inputs below have been judged, which works because Calculate accepts
    // any numbers; the rules on single fields and on the refund need its results.
    const TJpkVatDeclaration d = r.Declaration();
    if (r.CarryForward < 0)
        return JpkUtf8("Nadwyżka z poprzedniej deklaracji (P_39) nie może być ujemna.");
    for (TJpkField f : {TJpkField::jf33, TJpkField::jf34, TJpkField::jf35, TJpkField::jf36, TJpkField::jf360, TJpkField::jf47})
        if (d.Field(f) < 0)
            return Format(JpkUtf8("Pole P_%s deklaracji nie może być ujemne."), JpkFieldCode(f).mid(2));
    if (d.Field(TJpkField::jf46) > 0)
        return JpkUtf8("Korekta art. 89b ust. 1 (P_46) nie może być dodatnia.");
    if (r.Refund < 0)
        return JpkUtf8("Kwota zwrotu nie może być ujemna.");
    // The limit is the calculated surplus, including carry-forward and unused relief. Keeping the
    // refund within it also keeps P_62 from going negative.
    if (r.Refund > d.P53)
        return Format(JpkUtf8("Kwota zwrotu (%d zł) przekracza nadwyżkę podatku naliczonego (%d zł)."), r.Refund, d.P53);
    if (r.Refund >= 1 && r.RefundTerm == TJpkVatRefundTerm::jrtNone)
        return JpkUtf8("Wybierz sposób zwrotu nadwyżki podatku.");
    if (r.CashRegisterRelief < 0)
        return JpkUtf8("Kwota ulgi na zakup kas rejestrujących nie może być ujemna.");
    if (r.RefundOffset < 0)
        return JpkUtf8("Kwota zwrotu zaliczanego na poczet przyszłych zobowiązań nie może być ujemna.");
    if (r.RefundOffset > 0) {
        // A negative refund has already been turned away above, so comparing with 0 is enough
        // here.
        if (r.Refund == 0)
            return JpkUtf8("Zaliczenie zwrotu na poczet przyszłych zobowiązań wymaga kwoty zwrotu (P_54).");
        if (r.RefundOffset > r.Refund)
            return Format(JpkUtf8("Kwota zaliczana na poczet przyszłych zobowiązań (%d zł) przekracza kwotę zwrotu (%d zł)."), r.RefundOffset, r.Refund);
        // Measured after trimming, since that is the text the declaration carries. It is refused
        // when too long because, unlike the names, it is not cut on writing.
        const QString obligation = r.RefundOffsetObligation.trimmed();
        if (obligation.isEmpty())
            return JpkUtf8("Podaj rodzaj przyszłego zobowiązania podatkowego (P_61).");
        if (obligation.size() > JpkMaxTextLength)
            return JpkUtf8("Rodzaj przyszłego zobowiązania podatkowego może mieć najwyżej 240 znaków.");
    }
    if (r.Purpose == TJpkVatPurpose::jpCorrection && r.CorrectionReason.trimmed().isEmpty())
        return JpkUtf8("Podaj uzasadnienie przyczyn złożenia korekty (P_ORDZU).");
    return QString();
}

QString TJpkVatBuilder::Build(const TJpkVatRequest& ARequest)
{
    // The message of Check becomes the text of the exception. Schema validation and
    // CheckConsistency are not part of this call; they work on the finished text and are run
    // separately.
    const QString problem = Check(ARequest);
    if (!problem.isEmpty())
        throw EJpkVatError(problem);
    TJpkFileWriter writer(ARequest);
    return writer.Write();
}

TXmlSchemaValidationResult TJpkVatBuilder::Validate(const QString& AXml, TJpkVatVariant AVariant, int AYear, int AMonth,
                                                    const TXmlSchemaValidator* AValidator)
{
    if (!AValidator)
        throw EArgumentNilException(JpkUtf8("Sprawdzanie pliku JPK_VAT wymaga walidatora schematów XSD."));
    // A month of many rows is tens of megabytes: it is checked as it is read, never as a tree.
    return AValidator->ValidateStreaming(AXml, FormCode(AVariant), PeriodDate(AYear, AMonth));
}

QStringList TJpkVatBuilder::CheckConsistency(const TJpkVatRequest& ARequest, const QString& AXml)
{
    // Collects every disagreement instead of stopping at the first; an empty list means that none
    // was found. The text is read independently of the writer's own sums, so an error in those
    // shows up here.
    QStringList findings;
    const int version = ARequest.SchemaVersion();
    bool hasDeclaration = false, hasRegister = false;
    TJpkChildren positions;
    // Optional, so that an absent control block can be told from one that is present but empty.
    std::optional<TJpkChildren> salesCtrl, purchaseCtrl;
    int salesRows = 0, purchaseRows = 0;
    Currency salesTax, purchaseTax;
    // Row by row, so a month of many thousand rows never stands in memory as a tree.
    try {
        // Depth 2 means the children of the sections directly under the root, so a callback gets
        // one register row, one control block or one part of the declaration at a time.
        XmlVisitElementsAtDepth(XmlTextReadProc(AXml), 2, [&](const QString& AParent, const TXmlNode& AElement) {
            const QString name = AElement.Name();
            if (AParent == QLatin1String("Deklaracja")) {
                hasDeclaration = true;
                if (name == QLatin1String("PozycjeSzczegolowe"))
                    positions = JpkChildrenOf(AElement);
                return;
            }
            if (AParent != QLatin1String("Ewidencja"))
                return;
            // Set by any child of Ewidencja, which means that an element without children counts
            // as no register at all.
            hasRegister = true;
            if (name == QLatin1String("SprzedazWiersz")) {
                const TJpkChildren row = JpkChildrenOf(AElement);
                ++salesRows;
                JpkCheckRow(row, true, salesRows, version, findings);
                // FP is how a receipt invoice looks once written. This test is the counterpart of
                // JpkIsReceiptInvoice and keeps the sum comparable with the control tax.
                if (row.value(QStringLiteral("TypDokumentu")) != QLatin1String("FP"))
                    salesTax += JpkRowAmounts(row, 0, JpkFirstPurchaseField - 1).OutputTax();
            } else if (name == QLatin1String("ZakupWiersz")) {
                const TJpkChildren row = JpkChildrenOf(AElement);
                ++purchaseRows;
                JpkCheckRow(row, false, purchaseRows, version, findings);
                purchaseTax += JpkRowAmounts(row, JpkFirstPurchaseField, JpkFieldCount - 1).InputTax();
            } else if (name == QLatin1String("SprzedazCtrl")) {
                salesCtrl = JpkChildrenOf(AElement);
            } else if (name == QLatin1String("ZakupCtrl")) {
                purchaseCtrl = JpkChildrenOf(AElement);
            }
        });
    } catch (const EXmlParseError& e) {
        // Replaces whatever was found so far: findings from rows before the broken place are
        // dropped, as totals of half a file would mean nothing.
        return {JpkFinding(JpkUtf8("plik nie jest poprawnym dokumentem XML (") + e.Message().trimmed() + QStringLiteral(")."))};
    }

    QStringList declarationFindings;
    if (ARequest.HasDeclaration()) {
        if (!hasDeclaration)
            declarationFindings << JpkFinding(Format(JpkUtf8("brak części deklaracyjnej, a plik za %.2d.%d powinien ją mieć."), ARequest.Month, ARequest.Year));
        // Expected values come from the request's declaration entries and not from the rows just
        // read, because a quarterly file lists only its own month.
        TJpkAmounts expected;
        for (const TVatRegisterEntry& e : ARequest.DeclarationEntries)
            if (!JpkIsReceiptInvoice(e))
                expected.Add(e.Amounts);
        for (TJpkField f : AllJpkFields()) {
            if (JpkIsMargin(f))
                continue;
            const QString name = JpkPositionName(f);
            // An absent position counts as 0, since the writer leaves zero positions out.
            const QString text = positions.value(name, QStringLiteral("0"));
            const std::int64_t want = TJpkVatDeclaration::RoundToZloty(expected.GetValue(f));
            bool ok = false;
            const qlonglong written = text.toLongLong(&ok);
            // Text that is not a whole number is a finding in itself: for a sum of 1234.20 the
            // position must read 1234, and 1234.20 would be reported.
            if (!ok || written != want)
                declarationFindings << JpkFinding(Format(JpkUtf8("pozycja %s deklaracji to %s zł, a z ewidencji wynika %d zł."), name, text, want));
        }
    } else if (hasDeclaration) {
        declarationFindings << JpkFinding(Format(JpkUtf8("plik za %.2d.%d zawiera część deklaracyjną, której za ten miesiąc się nie składa."),
                                                 ARequest.Month, ARequest.Year));
    }
    // Row findings were gathered during reading, before the declaration could be judged; they are
    // put behind so that the declaration comes first in the list.
    findings = declarationFindings + findings;
    // Returns at once, because the control checks would only report the same absence several times
    // over.
    if (!hasRegister) {
        findings << JpkFinding(JpkUtf8("brak części ewidencyjnej (Ewidencja)."));
        return findings;
    }
    // An absent block is handed over as a null pointer, which JpkCheckControl reports as missing.
    JpkCheckControl(salesCtrl ? &*salesCtrl : nullptr, QStringLiteral("LiczbaWierszySprzedazy"), salesRows, QStringLiteral("PodatekNalezny"),
                    salesTax, JpkUtf8("wierszy sprzedaży"), JpkUtf8("podatek należny wierszy sprzedaży (bez FP)"), findings);
    JpkCheckControl(purchaseCtrl ? &*purchaseCtrl : nullptr, QStringLiteral("LiczbaWierszyZakupow"), purchaseRows,
                    QStringLiteral("PodatekNaliczony"), purchaseTax, JpkUtf8("wierszy zakupu"), JpkUtf8("podatek naliczony wierszy zakupu"),
                    findings);
    return findings;
}

QString TJpkVatBuilder::FormCode(TJpkVatVariant AVariant)
{
    // Carries no version, unlike JpkVatSystemCode; Validate passes the period date alongside it.
    return AVariant == TJpkVatVariant::jvMonthly ? QStringLiteral("JPK_V7M") : QStringLiteral("JPK_V7K");
}

// The first day stands for the whole month, so February 2026 becomes 1 February 2026, the first
// day on which version 3 applies.
TDateTime TJpkVatBuilder::PeriodDate(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, 1); }

QStringList TJpkVatBuilder::SystemCodes(TJpkVatVariant AVariant)
{
    // Lists both versions regardless of period. A further version has to be added here as well as
    // in JpkVatSchemaVersionFor.
    return {JpkVatSystemCode(AVariant, 2), JpkVatSystemCode(AVariant, 3)};
}
