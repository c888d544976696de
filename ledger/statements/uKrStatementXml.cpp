/*
 * Writes a financial statement as an e-statement XML text and reads such a file back to supply
 * previous-year amounts. For writing, LoadInput gathers the calculated parts, texts and notes, and
 * Build refuses incomplete input through MissingData before it appends the sections in document
 * order to one string. For reading, both Read overloads drive a pull reader whose start, text and
 * end nodes go to TStStreamReader; it shares them out to one walker per part and to captures that
 * gather the few texts needed. ApplyComparative then matches the items read to the statement's
 * positions and stores the file's current amounts as the previous year's.
 */
#include "ledger/statements/uKrStatementXml.h"

#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "ledger/statements/uKrSubjectData.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "platform/xml/XmlPullReader.h"

#include <QDate>
#include <QStringDecoder>
#include <QRegularExpression>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TStXmlTexts = TKrStatementTextArrayHelper;

QString StXmlText(const TKrStatementXmlInput& AInput, const char* AKey)
{
    return TStXmlTexts::TextOf(AInput.Texts, QString::fromLatin1(AKey));
}

QString StXmlCompanyName(const TCompany& ACompany)
{
    // A name made only of blanks counts as missing, so the short name takes its place; MissingData
    // complains only when both are blank.
    const QString name = ACompany.Name.trimmed();
    return name.isEmpty() ? ACompany.ShortName.trimmed() : name;
}

QString StXmlDate(TDateTime ADate)
{
    return ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

// In thousands the amount goes out as a whole number without decimals, otherwise with exactly two.
// Half-even rounding sends a tie to the even digit: 0.125 becomes "0.12" and 0.135 becomes "0.14".
QString StXmlAmount(Currency AAmount, bool AThousands)
{
    if (AThousands)
        return QString::number(TKrStatementCalculator::RoundToThousands(AAmount));
    return AAmount.Round(2, TRoundingMode::HalfEven).ToPlainString(2);
}

// Whatever is not "2" gives "1", a blank text included; where a blank has to mean "2",
// StXmlChoiceOrNo is used instead.
QString StXmlChoice(const QString& AText)
{
    return AText.trimmed() == u"2" ? QStringLiteral("2") : QStringLiteral("1");
}

// Empty when the text is not a non-negative number.
QString StXmlEmployment(const QString& AText)
{
    // A decimal comma is accepted and a blank counts as zero: "12,5" ends as "12.50" and "" as
    // "0.00".
    QString t = AText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        t = QStringLiteral("0");
    // Digits are needed on at least one side of the point, so "5." and ".5" pass while "." and "1
    // 200" do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return {};
    // The pattern lets a sign through, so "-1" is refused only here, by its value.
    Currency value;
    if (!Currency::TryFromString(t, value) || value < Currency())
        return {};
    return value.Round(2, TRoundingMode::HalfEven).ToPlainString(2);
}

// Collects the document as text. Only Element escapes its value; Raw, Open and Close append what
// they get, so their callers must pass ready markup or plain names, and must pair each opening tag
// with its closing one themselves.
class TStXmlWriter {
public:
    QString Out;

    void Raw(const QString& AText) { Out += AText; }
    void Raw(const char* AText) { Out += QString::fromUtf8(AText); }
    void Open(const QString& AName) { Out += u'<' + AName + u'>'; }
    void Close(const QString& AName) { Out += QStringLiteral("</") + AName + u'>'; }
    void Element(const QString& AName, const QString& AValue)
    {
        Open(AName);
        XmlAppendEscaped(Out, AValue, xefQuote);
        Close(AName);
    }
    // A blank value leaves the whole element out, whereas Element writes an empty one. The value
    // is trimmed here, which Element does not do.
    void Optional(const QString& AName, const QString& AValue)
    {
        const QString v = AValue.trimmed();
        if (!v.isEmpty())
            Element(AName, v);
    }
    void Line() { Out += QStringLiteral("\r\n"); }
};

// In thousands the test uses the same rounding as StXmlAmount, so a line whose two amounts would
// both be written as 0 does not count as having one. Either year is enough to show the line.
bool StXmlNonZero(const TKrStatementLine& ALine, bool AThousands)
{
    const Currency current = ALine.Value();
    if (AThousands)
        return TKrStatementCalculator::RoundToThousands(current) != 0
               || TKrStatementCalculator::RoundToThousands(ALine.Previous) != 0;
    return !current.IsZero() || !ALine.Previous.IsZero();
}

// The lines a part writes: those with an amount, the required ones, and every ancestor of them.
QList<bool> StXmlEmitted(const TKrStatementLines& ALines, const std::function<bool(const TKrStatementLine&)>& ANonZero)
{
    QList<bool> shown(ALines.size(), false);
    // Going from the end lets one pass reach every ancestor, provided parents stand before their
    // children in the list. With A, A_I and A_I_1, where only the last has an amount, A_I_1 marks
    // A_I, and A_I, visited next, marks A.
    for (qsizetype i = ALines.size() - 1; i >= 0; --i) {
        const TKrStatementLine& line = ALines.at(i);
        if (line.Position.Required || ANonZero(line))
            shown[i] = true;
        if (shown.at(i) && !line.Position.Parent.isEmpty()) {
            // A parent that is not in the list is passed over; the line itself is then not written
            // either, since StXmlPositions reaches a line only through its parent.
            const int parent = TKrStatementLineArrayHelper::IndexOf(ALines, line.Position.Parent);
            if (parent >= 0)
                shown[parent] = true;
        }
    }
    return shown;
}

// Turns the flat list into nested elements by matching Parent to Element. Siblings are written in
// list order, so that order is the order in the file. The same routine serves the balance, income,
// equity and cash flow; only the prefix differs.
void StXmlPositions(TStXmlWriter& AWriter, const QString& APrefix, const TKrStatementLines& ALines, bool AThousands)
{
    // In thousands, the rounded lines, whose parts still add up to their parents.
    const TKrStatementLines lines = AThousands ? TKrStatementCalculator::InThousands(ALines) : ALines;
    // The test must run on the rounded copy, not on ALines, so that the choice of lines agrees
    // with the amounts written for them.
    const QList<bool> shown =
        StXmlEmitted(lines, [AThousands](const TKrStatementLine& ALine) { return StXmlNonZero(ALine, AThousands); });
    // A std::function held by name lets the lambda call itself. It captures the locals by
    // reference, which is sound because it is not kept after this method returns.
    const std::function<void(const QString&)> writeNode = [&](const QString& AParent) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TKrStatementLine& line = lines.at(i);
            // Lines of the top level have an empty Parent, which equals the null string passed by
            // the first call.
            if (!shown.at(i) || line.Position.Parent != AParent)
                continue;
            const QString name = APrefix + line.Position.Element;
            AWriter.Open(name);
            // A container has no amounts of its own, only the positions nested in it.
            if (!line.Position.Container) {
                AWriter.Element(QStringLiteral("dtsf:KwotaA"), StXmlAmount(line.Value(), AThousands));
                AWriter.Element(QStringLiteral("dtsf:KwotaB"), StXmlAmount(line.Previous, AThousands));
            }
            // Nested positions go after this one's amounts and before its closing tag. Parent
            // holds the bare element name, so it is passed without the prefix.
            writeNode(line.Position.Element);
            AWriter.Close(name);
        }
    };
    writeNode(QString());
}

// The child names are built from the given one: "P_5" yields P_5A, P_5B and P_5C. The description
// in C is left out when blank, which MissingData allows only while the answer in B is not "2".
void StXmlContinuation(TStXmlWriter& AWriter, const TKrStatementXmlInput& AInput, const QString& AName)
{
    AWriter.Open(AName);
    AWriter.Element(AName + u'A', StXmlChoice(StXmlText(AInput, "KONTYNUACJA")));
    AWriter.Element(AName + u'B', StXmlChoice(StXmlText(AInput, "ZAGROZENIE")));
    AWriter.Optional(AName + u'C', StXmlText(AInput, "ZAGROZENIE_OPIS"));
    AWriter.Close(AName);
}

// A, B and C are written even if empty, since MissingData demands their texts beforehand; only the
// remaining rules in D may be absent.
void StXmlPolicies(TStXmlWriter& AWriter, const TKrStatementXmlInput& AInput, const QString& AName)
{
    AWriter.Open(AName);
    AWriter.Element(AName + u'A', StXmlText(AInput, "ZASADY_WYCENY"));
    AWriter.Element(AName + u'B', StXmlText(AInput, "ZASADY_WYNIKU"));
    AWriter.Element(AName + u'C', StXmlText(AInput, "ZASADY_SPORZADZENIA"));
    AWriter.Optional(AName + u'D', StXmlText(AInput, "ZASADY_POZOSTALE"));
    AWriter.Close(AName);
}

// Differs from StXmlChoice in the blank case alone: no answer means "2" here. A text such as "1"
// still gives "1".
QString StXmlChoiceOrNo(const QString& AText)
{
    return AText.trimmed().isEmpty() ? QStringLiteral("2") : StXmlChoice(AText);
}

// Writes the general information in a fixed order, with element numbers that depend on the
// structure. It checks nothing itself and relies on Build having called MissingData.
void StXmlIntroduction(TStXmlWriter& AWriter, const TKrStatementXmlInput& AInput)
{
    const TKrStatementStructure structure = AInput.Statement.Structure;
    AWriter.Raw("<P_1><P_1A>");
    AWriter.Element(QStringLiteral("dtsf:NazwaFirmy"), StXmlCompanyName(AInput.Company));
    AWriter.Raw("<dtsf:Siedziba><dtsf:AdresPol>");
    AWriter.Element(QStringLiteral("dtsf:KodKraju"), QStringLiteral("PL"));
    AWriter.Element(QStringLiteral("dtsf:Wojewodztwo"), StXmlText(AInput, "WOJEWODZTWO"));
    AWriter.Element(QStringLiteral("dtsf:Powiat"), StXmlText(AInput, "POWIAT"));
    AWriter.Element(QStringLiteral("dtsf:Gmina"), StXmlText(AInput, "GMINA"));
    AWriter.Optional(QStringLiteral("dtsf:Ulica"), StXmlText(AInput, "ULICA"));
    AWriter.Element(QStringLiteral("dtsf:NrDomu"), StXmlText(AInput, "NR_DOMU"));
    AWriter.Optional(QStringLiteral("dtsf:NrLokalu"), StXmlText(AInput, "NR_LOKALU"));
    AWriter.Element(QStringLiteral("dtsf:Miejscowosc"), StXmlText(AInput, "MIEJSCOWOSC"));
    AWriter.Element(QStringLiteral("dtsf:KodPocztowy"), StXmlText(AInput, "KOD_POCZTOWY"));
    AWriter.Raw("</dtsf:AdresPol></dtsf:Siedziba></P_1A>");

    AWriter.Raw("<P_1B>");
    // The code typed in the texts wins over the one derived from the company's legal form. When
    // neither gives a code, the form is named in words after InneWybor, so exactly one of the two
    // shapes is written.
    QString code = StXmlText(AInput, "FORMA_PRAWNA").trimmed();
    if (code.isEmpty())
        code = KrLegalFormStatementCode(AInput.CompanyData.LegalForm);
    if (!code.isEmpty()) {
        AWriter.Element(QStringLiteral("FormaPrawna"), code);
    } else {
        AWriter.Element(QStringLiteral("InneWybor"), QStringLiteral("1"));
        AWriter.Element(QStringLiteral("InneNazwa"), KrLegalFormCaption(AInput.CompanyData.LegalForm));
    }
    AWriter.Raw("</P_1B>");

    // For kssOther the activity code takes P_1C, which moves NIP and KRS one letter on, to P_1D
    // and P_1E.
    if (structure == kssOther) {
        AWriter.Raw("<P_1C>");
        // The code is written without dots and in capitals, so "62.10.a" becomes "6210A". The
        // change is made to the temporary text, not to the stored one.
        AWriter.Element(QStringLiteral("dtsf:KodPKD"), StXmlText(AInput, "PKD").remove(QLatin1Char('.')).toUpper());
        AWriter.Raw("</P_1C>");
        AWriter.Element(QStringLiteral("P_1D"), AInput.Company.Nip);
        AWriter.Optional(QStringLiteral("P_1E"), AInput.CompanyData.Krs);
    } else {
        AWriter.Element(QStringLiteral("P_1C"), AInput.Company.Nip);
        AWriter.Optional(QStringLiteral("P_1D"), AInput.CompanyData.Krs);
    }
    AWriter.Raw("</P_1>");

    AWriter.Raw("<P_3>");
    AWriter.Element(QStringLiteral("dtsf:DataOd"), StXmlDate(AInput.Year.DateFrom));
    AWriter.Element(QStringLiteral("dtsf:DataDo"), StXmlDate(AInput.Year.DateTo));
    AWriter.Raw("</P_3>");

    // An unusable number would come back empty here; MissingData runs the same function first, so
    // Build does not get this far with one.
    const QString employment = StXmlEmployment(StXmlText(AInput, "ZATRUDNIENIE"));
    const QString audit = StXmlChoiceOrNo(StXmlText(AInput, "BADANIE"));
    // The same answers carry other numbers in each structure: employment is P_7 for micro and
    // small units, P_8 for other ones and P_6 for non-profit ones. The simplifications exist only
    // for micro and small, the combined-data answer only for kssOther.
    switch (structure) {
    case kssMicro:
    case kssSmall:
        AWriter.Element(QStringLiteral("P_4"), StXmlText(AInput, "UPROSZCZENIA"));
        StXmlContinuation(AWriter, AInput, QStringLiteral("P_5"));
        StXmlPolicies(AWriter, AInput, QStringLiteral("P_6"));
        AWriter.Element(QStringLiteral("P_7"), employment);
        AWriter.Element(QStringLiteral("P_8"), audit);
        break;
    case kssOther:
        AWriter.Element(QStringLiteral("P_4"), StXmlChoiceOrNo(StXmlText(AInput, "DANE_LACZNE")));
        StXmlContinuation(AWriter, AInput, QStringLiteral("P_5"));
        StXmlPolicies(AWriter, AInput, QStringLiteral("P_7"));
        AWriter.Element(QStringLiteral("P_8"), employment);
        AWriter.Element(QStringLiteral("P_9"), audit);
        break;
    case kssNonProfit:
        StXmlContinuation(AWriter, AInput, QStringLiteral("P_4"));
        StXmlPolicies(AWriter, AInput, QStringLiteral("P_5"));
        AWriter.Element(QStringLiteral("P_6"), employment);
        AWriter.Element(QStringLiteral("P_7"), audit);
        break;
    }
}

// Every line is written in list order, zero amounts included, unlike in StXmlPositions. RB holds
// the current year and RP the previous one.
void StXmlTaxNote(TStXmlWriter& AWriter, const TKrStatementSchema& ASchema, const TKrStatementLines& ALines,
                  bool AThousands)
{
    AWriter.Open(ASchema.TaxNoteElement);
    for (const TKrStatementLine& line : ALines) {
        const QString name = QStringLiteral("dtsf:") + line.Position.Element;
        const QString current = StXmlAmount(line.Value(), AThousands);
        const QString previous = StXmlAmount(line.Previous, AThousands);
        AWriter.Open(name);
        const QString& e = line.Position.Element;
        // These three items hold their amounts straight in RB and RP; the others wrap them in
        // Kwota, with KwotaA inside each side. TStStreamReader::StartTax knows both shapes by
        // their depth, so a change here has to be made there too.
        if (e == u"P_ID_1" || e == u"P_ID_10" || e == u"P_ID_11") {
            AWriter.Element(QStringLiteral("dtsf:RB"), current);
            AWriter.Element(QStringLiteral("dtsf:RP"), previous);
        } else {
            AWriter.Raw("<dtsf:Kwota><dtsf:RB>");
            AWriter.Element(QStringLiteral("dtsf:KwotaA"), current);
            AWriter.Raw("</dtsf:RB><dtsf:RP>");
            AWriter.Element(QStringLiteral("dtsf:KwotaA"), previous);
            AWriter.Raw("</dtsf:RP></dtsf:Kwota>");
        }
        AWriter.Close(name);
    }
    AWriter.Close(ASchema.TaxNoteElement);
}

// The leading blank lets attributes be appended one after another to an element name. The value
// stands between double quotes, hence the escaping with xefQuote.
QString StXmlAttribute(const QString& AName, const QString& AValue)
{
    return u' ' + AName + QStringLiteral("=\"") + XmlEscaped(AValue, xefQuote) + u'"';
}

} // namespace

QString KrStatementDtsfNamespace()
{
    return QString::fromLatin1(KrStatementSchemaHost)
           + QStringLiteral("/xml/schematy/dziedzinowe/mf/2025/07/31/eD/StrukturyDanychSprFin/");
}

QString KrStatementJinNamespace()
{
    return QString::fromLatin1(KrStatementSchemaHost)
           + QStringLiteral("/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaInnaStruktury/");
}

// Also used by the validator, so the check and the reading start from the same text. The
// declaration is recognised only at the very start, which is why the byte-order mark has to go
// first.
QString KrStatementXmlWithoutDeclaration(const QString& AXml)
{
    QString text = AXml;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        // A declaration without its end leaves an empty text; otherwise the text goes on right
        // after the two characters of "?>".
        text = end < 0 ? QString() : text.mid(end + 2);
    }
    return text;
}

// ---- Writing ----

TKrStatementXmlInput TKrStatementXml::LoadInput(TKrStatementRepository& AStore, const TKrStatement& AStatement,
                                                TDateTime APreparedAt)
{
    // The amounts are calculated anew from the books, not taken from a stored XML. The year, the
    // options and all parts come from this one result, so they agree with each other.
    const TKrStatementResult result = AStore.Calculate(AStatement);
    TKrStatementXmlInput input;
    input.Statement = AStatement;
    input.Year = result.Year;
    AStore.Core().Companies().FindById(AStatement.CompanyId, input.Company);
    input.CompanyData = AStore.Core().GetCompanyData(AStatement.CompanyId);
    // A statement without an Id has nothing stored under it; its notes stay empty and MissingData
    // will report that.
    if (AStatement.Id != 0) {
        input.Texts = AStore.GetTexts(AStatement.Id);
        // Has to follow GetTexts, whose assignment replaces the whole list and would discard
        // anything filled in before.
        KrFillStatementTexts(KrSubjectDataOf(input.Company, input.CompanyData, QString()), input.Texts);
        input.Notes = AStore.GetNotes(AStatement.Id);
    }
    input.Balance = result.Balance;
    input.Income = result.Income;
    input.CashFlow = result.CashFlow;
    input.Equity = result.Equity;
    input.Tax = result.Tax;
    input.Options = result.Options;
    input.PreparedAt = APreparedAt;
    return input;
}

// Collects every gap instead of stopping at the first, so the user sees them all in one message.
// An empty list is Build's condition for writing. These are checks of presence and simple form;
// the published schema is checked by TKrStatementValidator.
QStringList TKrStatementXml::MissingData(const TKrStatementXmlInput& AInput)
{
    QStringList missing;
    const auto add = [&missing](const char* ACaption) { missing << QString::fromUtf8(ACaption); };
    const auto empty = [&AInput](const char* AKey) { return StXmlText(AInput, AKey).trimmed().isEmpty(); };
    const TKrStatementStructure structure = AInput.Statement.Structure;

    // Joining the names means that either one is enough, in line with StXmlCompanyName.
    if ((AInput.Company.Name + AInput.Company.ShortName).trimmed().isEmpty())
        add("nazwa firmy");
    // The number is measured as stored, so one written with dashes, such as "123-456-78-90" with
    // 13 characters, is reported.
    if (AInput.Company.Nip.size() != 10 || AInput.Company.Nip.startsWith(QLatin1Char('0')))
        add("NIP firmy (10 cyfr)");
    // The KRS number is optional: its length matters only when one is given, and StXmlIntroduction
    // leaves out an empty one.
    if (!AInput.CompanyData.Krs.isEmpty() && AInput.CompanyData.Krs.size() != 10)
        add("numer KRS (10 cyfr)");
    static const std::pair<const char*, const char*> seat[] = {
        {"WOJEWODZTWO", "województwo siedziby"}, {"POWIAT", "powiat siedziby"},
        {"GMINA", "gmina siedziby"}, {"NR_DOMU", "numer domu siedziby"},
        {"MIEJSCOWOSC", "miejscowość siedziby"}, {"KOD_POCZTOWY", "kod pocztowy siedziby"}};
    for (const auto& [key, caption] : seat)
        if (empty(key))
            add(caption);
    // Follows the choice in StXmlIntroduction, which needs either a code from the texts or a legal
    // form to derive or name.
    if (empty("FORMA_PRAWNA") && AInput.CompanyData.LegalForm == klfNone)
        add("forma prawna (dane spółki)");
    // Only kssOther writes an activity code, so the other structures are not asked for one.
    if (structure == kssOther && empty("PKD"))
        add("podstawowa działalność - kod PKD (np. 6210A)");
    if ((structure == kssMicro || structure == kssSmall) && empty("UPROSZCZENIA"))
        add("zastosowane uproszczenia");
    if (empty("ZASADY_WYCENY"))
        add("zasady - metody wyceny aktywów i pasywów");
    if (empty("ZASADY_WYNIKU"))
        add("zasady - ustalenie wyniku finansowego");
    if (empty("ZASADY_SPORZADZENIA"))
        add("zasady - sposób sporządzenia sprawozdania");
    // The description becomes compulsory only with the answer "2"; with any other answer it may
    // stay blank.
    if (StXmlText(AInput, "ZAGROZENIE").trimmed() == u"2" && empty("ZAGROZENIE_OPIS"))
        add("opis zagrożenia kontynuacji działalności");
    // A blank does not land here because StXmlEmployment reads it as zero; only a negative or
    // malformed number does.
    if (StXmlEmployment(StXmlText(AInput, "ZATRUDNIENIE")).isEmpty())
        add("średnioroczne zatrudnienie (liczba nieujemna)");
    if (AInput.Notes.isEmpty())
        add("informacja dodatkowa (co najmniej jedna pozycja)");
    // Each faulty note gets its own entry with its Lp, so several can be corrected at once.
    for (const TKrStatementNote& note : AInput.Notes) {
        const QString error = note.Validate();
        if (!error.isEmpty())
            missing << Format(QStringLiteral("informacja dodatkowa poz. %d: %s"), note.Lp, error);
    }
    return missing;
}

// Raises EKrStatementError naming all missing data before anything is written, so a caller gets
// either a whole document or none. The steps below append to one string, and their order is the
// order of the sections in the file.
QString TKrStatementXml::Build(const TKrStatementXmlInput& AInput)
{
    const QStringList missing = MissingData(AInput);
    if (!missing.isEmpty())
        throw EKrStatementError(QStringLiteral("Brak danych sprawozdania: ") + missing.join(QStringLiteral(", "))
                                + u'.');
    const TKrStatementSchema schema = AInput.Statement.Schema();
    const bool thousands = AInput.Statement.InThousands;
    const QString p = schema.StructPrefix + u':';
    // A zero date means that none was given, and today's date is taken.
    const TDateTime prepared = AInput.PreparedAt != 0 ? AInput.PreparedAt : Date();

    TStXmlWriter w;
    w.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.Line();
    w.Raw(QStringLiteral("<Dokument") + StXmlAttribute(QStringLiteral("xmlns"), schema.Namespace)
          + StXmlAttribute(QStringLiteral("xmlns:dtsf"), KrStatementDtsfNamespace())
          + StXmlAttribute(QStringLiteral("xmlns:") + schema.StructPrefix, schema.StructNamespace));
    // The equity and cash flow parts use the jin prefix in every structure. When the structure's
    // own prefix is already jin, a second declaration on the same element would repeat an
    // attribute, which XML forbids.
    if (!AInput.Options.ExtraParts().isEmpty() && schema.StructPrefix != u"jin")
        w.Raw(StXmlAttribute(QStringLiteral("xmlns:jin"), KrStatementJinNamespace()));
    w.Raw(">");
    w.Line();
    w.Raw("<OpisDokumentu/><DaneDokumentu/>");
    w.Line();
    w.Raw("<TrescDokumentu format=\"text/xml\" kodowanie=\"XML\">");
    w.Line();
    w.Open(schema.RootElement);
    w.Line();

    w.Open(QStringLiteral("Naglowek"));
    w.Element(QStringLiteral("dtsf:OkresOd"), StXmlDate(AInput.Year.DateFrom));
    w.Element(QStringLiteral("dtsf:OkresDo"), StXmlDate(AInput.Year.DateTo));
    w.Element(QStringLiteral("dtsf:DataSporzadzenia"), StXmlDate(prepared));
    // This element has attributes, so Open cannot write its start tag; its text is therefore
    // escaped and appended by hand as well.
    w.Raw(u'<' + p + QStringLiteral("KodSprawozdania") + StXmlAttribute(QStringLiteral("kodSystemowy"), schema.FormCode)
          + StXmlAttribute(QStringLiteral("wersjaSchemy"), schema.SchemaVersion) + u'>');
    XmlAppendEscaped(w.Out, schema.ReportCode, xefQuote);
    w.Close(p + QStringLiteral("KodSprawozdania"));
    w.Element(p + QStringLiteral("WariantSprawozdania"), QStringLiteral("2"));
    w.Close(QStringLiteral("Naglowek"));
    w.Line();

    w.Open(schema.IntroElement);
    StXmlIntroduction(w, AInput);
    w.Close(schema.IntroElement);
    w.Line();

    w.Open(schema.BalanceElement);
    StXmlPositions(w, p, AInput.Balance, thousands);
    w.Close(schema.BalanceElement);
    w.Line();

    w.Open(schema.IncomeElement);
    // The comparative and calculation variants get a wrapper element inside the section, while the
    // plain form has its positions directly in it. The reader tells the variants apart by this
    // wrapper.
    const TKrStatementPart incomePart = AInput.Statement.IncomePart();
    if (incomePart == kspIncomeComparative || incomePart == kspIncomeCalculation) {
        const QString wrapper = p + (incomePart == kspIncomeComparative ? QStringLiteral("RZiSPor") : QStringLiteral("RZiSKalk"));
        w.Open(wrapper);
        StXmlPositions(w, p, AInput.Income, thousands);
        w.Close(wrapper);
    } else {
        StXmlPositions(w, p, AInput.Income, thousands);
    }
    w.Close(schema.IncomeElement);
    w.Line();

    const QString jin = QStringLiteral("jin:");
    // Both the option and some lines are required, so a part that is switched on but has no lines
    // leaves no empty section.
    if (AInput.Options.EquityChanges && !AInput.Equity.isEmpty()) {
        w.Open(schema.EquityElement);
        StXmlPositions(w, jin, AInput.Equity, thousands);
        w.Close(schema.EquityElement);
        w.Line();
    }
    if (AInput.Options.CashFlow != kcmNone && !AInput.CashFlow.isEmpty()) {
        // The first line's part, not the option, decides the wrapper, so the name matches the
        // positions actually given. The list must therefore hold lines of a single method.
        const QString flows = jin + (AInput.CashFlow.first().Position.Part == kspCashFlowDirect
                                         ? QStringLiteral("PrzeplywyBezp") : QStringLiteral("PrzeplywyPosr"));
        w.Open(schema.CashFlowElement);
        w.Open(flows);
        StXmlPositions(w, jin, AInput.CashFlow, thousands);
        w.Close(flows);
        w.Close(schema.CashFlowElement);
        w.Line();
    }

    w.Open(schema.NotesElement);
    for (const TKrStatementNote& note : AInput.Notes) {
        w.Open(schema.NoteItemElement);
        w.Element(QStringLiteral("dtsf:Opis"), note.Description);
        // A note without a file consists of its description alone.
        if (note.HasFile()) {
            w.Raw("<dtsf:Plik>");
            w.Element(QStringLiteral("dtsf:Nazwa"), note.FileName);
            w.Element(QStringLiteral("dtsf:Zawartosc"), note.Content);
            w.Raw("</dtsf:Plik>");
        }
        w.Close(schema.NoteItemElement);
    }
    // The tax note goes inside the notes section, after its items, and so lies two levels below
    // the root element, the depth at which StartSectionChild looks for it.
    if (AInput.Options.TaxReconciliation && !AInput.Tax.isEmpty())
        StXmlTaxNote(w, schema, AInput.Tax, thousands);
    w.Close(schema.NotesElement);
    w.Line();

    w.Close(schema.RootElement);
    w.Line();
    w.Raw("</TrescDokumentu>");
    w.Line();
    w.Raw("</Dokument>");
    w.Line();
    return w.Out;
}

// ---- Reading ----

namespace {

// A plain decimal with "." only: grouping and commas are not amounts of the file.
bool StXmlReadNumber(const QString& AText, Currency& AValue)
{
    // A sign is allowed because a loss is negative: "-12.50" is read, while "1 234.50" and
    // "1234,50" are refused.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(AText).hasMatch())
        return false;
    return Currency::TryFromString(AText, AValue);
}

// The variant in thousands has the same base name with a four-letter ending, so
// "JednostkaMalaWTys" gives "JednostkaMala". ABase is changed even when the answer is false and
// means something only after a true one.
bool StXmlIsUnit(const QString& AName, QString& ABase)
{
    ABase = AName.endsWith(QLatin1String("WTys")) ? AName.left(AName.size() - 4) : AName;
    return ABase == u"JednostkaMikro" || ABase == u"JednostkaMala" || ABase == u"JednostkaInna"
           || ABase == u"JednostkaOp";
}

} // namespace

namespace {

// Reading last year's file node after node (a 64 MB file never becomes a tree): the positions of each part
// are walked as the tree reader did, the part's children in document order, a position before the
// positions nested in it.

// Text kept of one element: an amount or a date longer than this is not one.
constexpr qsizetype StStreamTextCap = 4096;

// A piece that would exceed the cap is dropped whole and so are all after it; the text then holds
// a beginning only, and readers of amounts and dates must look at Overflow first. Exactly 4096
// characters still fit.
struct TStStreamText {
    QString Text;
    bool Overflow = false;
    void Add(const QString& APiece)
    {
        if (Overflow)
            return;
        if (Text.size() + APiece.size() > StStreamTextCap)
            Overflow = true;
        else
            Text += APiece;
    }
};

// An unreadable amount becomes zero and is counted, so reading goes on and the user is told later.
// An empty element falls under this too, since the number pattern needs a digit.
bool StStreamAmount(const TStStreamText& AText, Currency& AValue, int& AUnreadable)
{
    if (AText.Overflow || !StXmlReadNumber(AText.Text.trimmed(), AValue)) {
        ++AUnreadable;
        AValue = Currency();
        return false;
    }
    return true;
}

// The elements whose text is being gathered: each gets every text under it.
class TStStreamCaptures {
public:
    // The target is not owned and must stay at its address until End closes the element at this
    // depth.
    void Start(int ADepth, TStStreamText* AInto) { FOpen.push_back({ADepth, AInto}); }
    void Text(int ADepth, const QString& AText)
    {
        // Text goes to each open element above it, not just the nearest: RB of a tax item also
        // receives the text of a KwotaA inside it.
        for (const TOpen& o : FOpen)
            if (ADepth > o.Depth)
                o.Into->Add(AText);
    }
    void End(int ADepth)
    {
        // Elements are opened in document order, so the deepest stand at the back and popping from
        // there is enough.
        while (!FOpen.empty() && FOpen.back().Depth >= ADepth)
            FOpen.pop_back();
    }
    // Lets the reader pass over texts that nobody gathers, such as the contents of attached files.
    bool Any() const { return !FOpen.empty(); }

private:
    struct TOpen {
        int Depth;
        TStStreamText* Into;
    };
    std::vector<TOpen> FOpen;
};

// The positions under one element: a child with a KwotaA child is a position (KwotaA the current year,
// KwotaB the previous one), the detail positions and the amounts themselves are not walked into.
class TStStreamWalker {
public:
    explicit TStStreamWalker(TKrStatementPart APart) : FPart(APart) {}
    // Stays true after the section has ended. The first section of a kind is thus the only one
    // walked, and Result can still ask which ones were there.
    bool Started() const { return FRoot >= 0; }
    bool Open() const { return FRoot >= 0 && !FDone; }
    void Begin(int ADepth) { FRoot = ADepth; }
    void Start(const QString& AName, int ADepth, TStStreamCaptures& ACaptures)
    {
        // The root's own start arrives just after Begin and is turned away by its depth. Below a
        // skipped element nothing is looked at until that element ends.
        if (!Open() || ADepth <= FRoot || (FSkip >= 0 && ADepth > FSkip))
            return;
        TFrame* parent = FFrames.empty() ? nullptr : &FFrames.back();
        const bool isA = AName == u"KwotaA", isB = AName == u"KwotaB";
        // Amounts and detail positions close off everything under them. KwotaB1 is skipped without
        // being gathered, and of several KwotaA or KwotaB in one position only the first counts.
        if (isA || isB || AName == u"KwotaB1" || AName.startsWith(QLatin1String("PozycjaUszczegolawiajaca"))) {
            FSkip = ADepth;
            if (parent && isA && !parent->HasA) {
                parent->HasA = true;
                ACaptures.Start(ADepth, &parent->A);
            } else if (parent && isB && !parent->HasB) {
                parent->HasB = true;
                ACaptures.Start(ADepth, &parent->B);
            }
            return;
        }
        // Any other element gets a frame, because whether it is a position is known only once a
        // KwotaA has turned up inside it.
        TFrame& f = FFrames.emplace_back();
        f.Name = AName;
        // Nested positions finish earlier than the one around them, so its place is noted at the
        // start. With A around A_I, both note 0; A_I is added first, then A is inserted at 0,
        // which gives A, A_I.
        f.Index = static_cast<int>(FItems.size());
    }
    void End(int ADepth)
    {
        if (!Open() || ADepth < FRoot)
            return;
        // The end of the root closes the walker for good; a later section of the same kind finds
        // it started and is ignored.
        if (ADepth == FRoot) {
            FDone = true;
            return;
        }
        // Skipped elements had no frame pushed, so their ends must not pop one; only the end at
        // the skipped depth resumes the walk.
        if (FSkip >= 0) {
            if (ADepth == FSkip)
                FSkip = -1;
            return;
        }
        TFrame& f = FFrames.back();
        // An element without a KwotaA, such as a grouping one, yields no item, though the
        // positions inside it are kept.
        if (f.HasA) {
            TKrStatementImportItem item;
            item.Part = FPart;
            item.Element = f.Name;
            StStreamAmount(f.A, item.Current, FUnreadable);
            // A missing KwotaB leaves the previous amount at zero without counting as unreadable;
            // one that is present but malformed does count.
            if (f.HasB)
                StStreamAmount(f.B, item.Previous, FUnreadable);
            // Only positions nested in this one came after its start.
            FItems.insert(f.Index, item);
        }
        FFrames.pop_back();
    }
    // Unreadable amounts are added only for walkers whose items are taken. A walker that was not
    // begun adds nothing.
    void TakeInto(TKrStatementImportItems& AItems, int& AUnreadable) const
    {
        AItems.append(FItems);
        AUnreadable += FUnreadable;
    }

private:
    struct TFrame {
        QString Name;
        int Index = 0;
        bool HasA = false;
        bool HasB = false;
        TStStreamText A;
        TStStreamText B;
    };
    TKrStatementPart FPart;
    int FRoot = -1;
    bool FDone = false;
    int FSkip = -1;
    // Adding or removing a frame at the end of a deque leaves the others at their addresses, which
    // matters because captures hold pointers to a frame's A and B.
    std::deque<TFrame> FFrames;
    TKrStatementImportItems FItems;
    int FUnreadable = 0;
};

// RB or RP of a tax item: its text, or the text of its first KwotaA.
struct TStStreamTaxAmount {
    // Whole gathers all text under the element and Inner only that of its first KwotaA, which wins
    // when there is one. Depth lets StartTax recognise a KwotaA that is a direct child.
    bool Present = false;
    TStStreamText Whole;
    bool HasInner = false;
    TStStreamText Inner;
    int Depth = -1;
    Currency Value(int& AUnreadable) const
    {
        Currency v;
        // An absent element gives zero quietly, while one that is there but empty or malformed is
        // counted as unreadable.
        if (Present)
            StStreamAmount(HasInner ? Inner : Whole, v, AUnreadable);
        return v;
    }
};

struct TStStreamTaxSide {
    TStStreamTaxAmount Rb;
    TStStreamTaxAmount Rp;
};

// Sorts nodes by their depth below the unit element: sections at level 1, their wrappers and the
// tax note at level 2, tax items from level 3. The flags and walkers are not reset, so one object
// reads one file.
class TStStreamReader {
public:
    TKrStatementImport Read(const TXmlDocument::TReadProc& ARead)
    {
        TXmlPullReader reader(ARead);
        while (reader.Read()) {
            const TXmlPullReader::TNodeKind kind = reader.Kind();
            if (kind == TXmlPullReader::TNodeKind::xnkElement) {
                const int depth = reader.Depth();
                Start(reader.LocalName(), depth);
                // An empty element brings no end node of its own. Without this call its frame,
                // skip or capture would stay open and the depths of all that follows would be
                // misread.
                if (reader.IsEmptyElement())
                    End(depth);
            } else if (kind == TXmlPullReader::TNodeKind::xnkEndElement) {
                End(reader.Depth());
            } else if (kind == TXmlPullReader::TNodeKind::xnkText && FCaptures.Any()) {
                // The value is fetched only while something is being gathered, which keeps large
                // attachments out of these strings.
                FCaptures.Text(reader.Depth(), reader.Value());
            }
        }
        return Result();
    }

private:
    void Start(const QString& AName, int ADepth)
    {
        // The unit is looked for at any depth, so the elements around it do not matter. The first
        // one found fixes FBase and the depth all levels are counted from.
        if (FUnit < 0) {
            if (StXmlIsUnit(AName, FBase))
                FUnit = ADepth;
            return;
        }
        if (FUnitDone || ADepth <= FUnit)
            return;
        const int level = ADepth - FUnit;
        if (level == 1)
            StartSection(AName, ADepth);
        else if (level == 2)
            StartSectionChild(AName, ADepth);
        else if (FInTaxNote)
            StartTax(AName, ADepth, level);
        // The walkers come after the section handlers, since those call Begin for this very
        // element and everything below it has to find its walker open.
        for (TStStreamWalker* w : Walkers())
            w->Start(AName, ADepth, FCaptures);
    }
    void StartSection(const QString& AName, int ADepth)
    {
        // The tax note is accepted once in each section, so a new section allows it again.
        FNoteSeen = false;
        if (AName == u"Naglowek" && !FHeaderSeen)
            FHeaderSeen = FInHeader = true;
        else if (AName.startsWith(QLatin1String("Bilans")) && !FBalance.Started())
            FBalance.Begin(ADepth);
        else if (AName.startsWith(QLatin1String("RZiS")) && !FIncome.Started()) {
            // The section is walked from here even if a variant wrapper follows inside it;
            // StartSectionChild then begins a second walker on the wrapper and Result takes just
            // one of them.
            FIncome.Begin(ADepth);
            FInIncome = true;
        } else if (AName.startsWith(QLatin1String("ZestZmianWKapitale")) && !FEquity.Started())
            FEquity.Begin(ADepth);
        else if (AName.startsWith(QLatin1String("RachPrzeplywow")) && !FCashSeen)
            FCashSeen = FInCash = true;
    }
    void StartSectionChild(const QString& AName, int ADepth)
    {
        // The first element of each name is used. The flags tell a missing element from an empty
        // one, which Date treats differently.
        if (FInHeader) {
            TStStreamText* into = nullptr;
            if (AName == u"KodSprawozdania" && !FHasCode)
                FHasCode = true, into = &FCode;
            else if (AName == u"OkresOd" && !FHasFrom)
                FHasFrom = true, into = &FFrom;
            else if (AName == u"OkresDo" && !FHasTo)
                FHasTo = true, into = &FTo;
            if (into)
                FCaptures.Start(ADepth, into);
        }
        if (FInIncome && AName == u"RZiSPor" && !FComparative.Started())
            FComparative.Begin(ADepth);
        if (FInIncome && AName == u"RZiSKalk" && !FCalculation.Started())
            FCalculation.Begin(ADepth);
        // The cash flow section has no walker of its own; the walk starts at the wrapper, which
        // also names the method.
        if (FInCash && AName == u"PrzeplywyPosr" && !FIndirect.Started())
            FIndirect.Begin(ADepth);
        if (FInCash && AName == u"PrzeplywyBezp" && !FDirect.Started())
            FDirect.Begin(ADepth);
        if (AName == u"InformacjaDodatkowaDotyczacaPodatkuDochodowego" && !FNoteSeen)
            FNoteSeen = FInTaxNote = true;
    }
    // Under the note: P_ID_ items (level 3), their Kwota, RB and RP (4), RB and RP of Kwota or KwotaA of
    // RB and RP (5), KwotaA of Kwota's RB and RP (6).
    void StartTax(const QString& AName, int ADepth, int ALevel)
    {
        // Both sides are cleared for each item, or an item lacking RB or RP would inherit the
        // amounts of the one before. Elements with another name switch FTaxItem off and their
        // content is ignored.
        if (ALevel == 3) {
            FTaxItem = AName.startsWith(QLatin1String("P_ID_"));
            if (FTaxItem) {
                FTaxName = AName;
                FDirectSide = {};
                FKwotaSide = {};
                FHasKwota = false;
                FKwotaDepth = -1;
            }
            return;
        }
        if (!FTaxItem)
            return;
        if (ALevel == 4 && AName == u"Kwota" && !FHasKwota) {
            FHasKwota = true;
            FKwotaDepth = ADepth;
            return;
        }
        // At level 4 an RB or RP belongs to the item itself, at level 5 to its Kwota, and the
        // latter only while that Kwota is open.
        TStStreamTaxSide* side = nullptr;
        if (ALevel == 4)
            side = &FDirectSide;
        else if (ALevel == 5 && FKwotaDepth >= 0)
            side = &FKwotaSide;
        if (side) {
            TStStreamTaxAmount* amount = AName == u"RB" ? &side->Rb : AName == u"RP" ? &side->Rp : nullptr;
            if (amount && !amount->Present) {
                amount->Present = true;
                amount->Depth = ADepth;
                FCaptures.Start(ADepth, &amount->Whole);
            }
        }
        if (AName != u"KwotaA")
            return;
        for (TStStreamTaxSide* s : {&FDirectSide, &FKwotaSide})
            for (TStStreamTaxAmount* a : {&s->Rb, &s->Rp})
                if (a->Present && a->Depth == ADepth - 1 && !a->HasInner) {
                    a->HasInner = true;
                    FCaptures.Start(ADepth, &a->Inner);
                }
    }
    void End(int ADepth)
    {
        // Captures are closed before the walkers, so none is left pointing into a frame that is
        // about to be popped.
        FCaptures.End(ADepth);
        for (TStStreamWalker* w : Walkers())
            w->End(ADepth);
        if (FUnit < 0 || FUnitDone)
            return;
        const int level = ADepth - FUnit;
        if (level == 0) {
            FUnitDone = true;
        } else if (level == 1) {
            FInHeader = FInIncome = FInCash = false;
            FInTaxNote = false;
        } else if (level == 2) {
            FInTaxNote = false;
        } else if (FInTaxNote && level == 3 && FTaxItem) {
            // The item is settled only at its end, when both shapes have had their chance; a Kwota
            // wins over a direct RB and RP. An RB of "500.00" and an RP of "300.00" give Current
            // 500 and Previous 300.
            FTaxItem = false;
            const TStStreamTaxSide& side = FHasKwota ? FKwotaSide : FDirectSide;
            TKrStatementImportItem item;
            item.Part = kspIncomeTax;
            item.Element = FTaxName;
            item.Current = side.Rb.Value(FUnreadable);
            item.Previous = side.Rp.Value(FUnreadable);
            FTax.append(item);
        } else if (FInTaxNote && level == 4 && ADepth == FKwotaDepth) {
            FKwotaDepth = -1; // a later Kwota is not the item's
        }
    }
    // Every walker sees every node and ignores those outside its own section. A new walker needs
    // the array size raised and its items taken in Result.
    std::array<TStStreamWalker*, 7> Walkers()
    {
        return {&FBalance, &FIncome, &FComparative, &FCalculation, &FEquity, &FIndirect, &FDirect};
    }
    // A missing date is zero and not reported; one that is present but not a real day in the form
    // yyyy-MM-dd is zero too, but adds to FUnreadable.
    TDateTime Date(bool AHas, const TStStreamText& AText)
    {
        if (!AHas)
            return 0;
        const QDate d = AText.Overflow ? QDate() : QDate::fromString(AText.Text.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) {
            ++FUnreadable;
            return 0;
        }
        return DateTimeFromQDate(d);
    }
    TKrStatementImport Result()
    {
        if (FUnit < 0)
            throw EKrStatementError(QString::fromUtf8(
                "Plik nie jest e-Sprawozdaniem finansowym (brak elementu jednostki: mikro, mała, inna, organizacja)."));
        TKrStatementImport result;
        // StXmlIsUnit accepts just four base names, so the last branch can only mean JednostkaOp.
        result.Structure = FBase == u"JednostkaMikro" ? kssMicro
                           : FBase == u"JednostkaMala" ? kssSmall
                           : FBase == u"JednostkaInna" ? kssOther
                                                       : kssNonProfit;
        // A default from the structure, replaced below when the income section holds a variant
        // wrapper.
        result.IncomePart = (result.Structure == kssMicro || result.Structure == kssNonProfit) ? kspIncome
                                                                                               : kspIncomeComparative;
        if (FHeaderSeen) {
            if (FHasCode)
                result.ReportCode = FCode.Text.trimmed();
            // The report code alone decides whether amounts are in thousands; a file without one
            // is read as plain złote.
            result.InThousands = result.ReportCode.contains(QLatin1String("Tysiacach"), Qt::CaseInsensitive);
            result.PeriodFrom = Date(FHasFrom, FFrom);
            result.PeriodTo = Date(FHasTo, FTo);
        }
        // Copied only after the dates, because Date may still raise the count; the tax items were
        // already counted at their ends.
        int unreadable = FUnreadable;
        FBalance.TakeInto(result.Items, unreadable);
        if (FIncome.Started()) {
            // The section walker has passed over the same positions as the wrapper's, so taking
            // both would double the items. The comparative variant comes first if the file has
            // both wrappers.
            if (FComparative.Started()) {
                result.IncomePart = kspIncomeComparative;
                FComparative.TakeInto(result.Items, unreadable);
            } else if (FCalculation.Started()) {
                result.IncomePart = kspIncomeCalculation;
                FCalculation.TakeInto(result.Items, unreadable);
            } else {
                FIncome.TakeInto(result.Items, unreadable);
            }
        }
        FEquity.TakeInto(result.Items, unreadable);
        // Only one cash flow method is taken, the indirect one if present; an unstarted direct
        // walker adds nothing.
        if (FIndirect.Started())
            FIndirect.TakeInto(result.Items, unreadable);
        else
            FDirect.TakeInto(result.Items, unreadable);
        result.Items.append(FTax);
        if (result.Items.isEmpty())
            throw EKrStatementError(QStringLiteral("W pliku nie ma kwot bilansu ani rachunku zysków i strat."));
        // Amounts leave here in złote whatever the file used: 12 in a file in thousands becomes
        // 12000. InThousands remains set only as information, so callers must not multiply again.
        const std::int64_t factor = result.InThousands ? 1000 : 1;
        for (TKrStatementImportItem& item : result.Items) {
            item.Current = item.Current * factor;
            item.Previous = item.Previous * factor;
        }
        result.Unreadable = unreadable;
        return result;
    }

    TStStreamCaptures FCaptures;
    int FUnit = -1;
    bool FUnitDone = false;
    QString FBase;
    bool FHeaderSeen = false, FInHeader = false;
    bool FHasCode = false, FHasFrom = false, FHasTo = false;
    TStStreamText FCode, FFrom, FTo;
    bool FInIncome = false, FCashSeen = false, FInCash = false;
    TStStreamWalker FBalance{kspBalance};
    TStStreamWalker FIncome{kspIncome};
    TStStreamWalker FComparative{kspIncomeComparative};
    TStStreamWalker FCalculation{kspIncomeCalculation};
    TStStreamWalker FEquity{kspEquity};
    TStStreamWalker FIndirect{kspCashFlowIndirect};
    TStStreamWalker FDirect{kspCashFlowDirect};
    bool FNoteSeen = false, FInTaxNote = false, FTaxItem = false, FHasKwota = false;
    int FKwotaDepth = -1;
    QString FTaxName;
    TStStreamTaxSide FDirectSide, FKwotaSide;
    TKrStatementImportItems FTax;
    int FUnreadable = 0;
};

// The stream with its byte-order mark and XML declaration left out: the text is UTF-8 whatever the
// declaration says.
class TStUtf8Source {
public:
    // Sits between the caller's read function and the XML reader. The first Read takes in the head
    // of the file, drops what is not wanted and hands out the rest before it asks the source for
    // more.
    explicit TStUtf8Source(TKrStatementReadProc ARead) : FRead(std::move(ARead)) {}
    qint64 Read(char* ABuffer, qint64 ASize)
    {
        if (!FStarted)
            Begin();
        // The rest of the head may be shorter than asked for, so a short read does not mean the
        // end; only 0 does. These bytes were checked in Begin and must not pass through the
        // decoder twice.
        if (FPending < FHead.size()) {
            const qint64 n = std::min<qint64>(ASize, FHead.size() - FPending);
            std::memcpy(ABuffer, FHead.constData() + FPending, static_cast<size_t>(n));
            FPending += n;
            return n;
        }
        if (FEmpty)
            return 0;
        const qint64 n = FRead(ABuffer, ASize);
        Check(ABuffer, n);
        return n;
    }

private:
    void Check(const char* AData, qint64 ASize)
    {
        // A sequence cut at the end of the file is the XML reader's to refuse.
        if (ASize > 0) {
            // Decoded only to find errors; the text is thrown away and the reader gets the bytes
            // unchanged. In Qt the conversion is lazy and happens when the result becomes a
            // QString, so this variable is needed. The pieces must come in file order because the
            // decoder remembers an unfinished sequence.
            const QString decoded = FDecoder.decode(QByteArrayView(AData, ASize)); // decoding happens only here
            Q_UNUSED(decoded);
        }
        if (FDecoder.hasError())
            throw EKrStatementError(QStringLiteral("Plik nie jest tekstem UTF-8: niepoprawna sekwencja bajtów UTF-8."));
    }
    // Reads as far as the end of the declaration (which holds no "?>" of its own).
    void Begin()
    {
        FStarted = true;
        char buffer[4096];
        for (;;) {
            const qint64 n = FRead(buffer, sizeof buffer);
            if (n <= 0)
                break;
            FHead.append(buffer, n);
            // Eight bytes are a three-byte mark plus the five of "<?xml", enough to decide. With
            // fewer, reading goes on, as a short first read could hide a declaration.
            if (FHead.size() >= 8 && !HeadIsDeclaration())
                break;
            if (FHead.indexOf("?>") >= 0)
                break;
            // The limit is 16 times 4096, that is 65536 bytes.
            if (FHead.size() > StStreamTextCap * 16) {
                // A declaration that never ends leaves nothing to read, as in the text reader.
                FHead.clear();
                // The source may still hold bytes, so this flag is what makes every later Read
                // report the end.
                FEmpty = true;
                return;
            }
        }
        // Done before anything is cut, so that the decoder sees the file from its first byte and
        // the declaration is checked as well.
        Check(FHead.constData(), FHead.size());
        if (FHead.startsWith("\xEF\xBB\xBF"))
            FHead.remove(0, 3);
        if (HeadIsDeclaration()) {
            const qsizetype end = FHead.indexOf("?>");
            // A file that ends inside its declaration leaves nothing, just as
            // KrStatementXmlWithoutDeclaration does with a text.
            FHead = end < 0 ? QByteArray() : FHead.mid(end + 2);
        }
    }
    bool HeadIsDeclaration() const
    {
        // Compares at most five bytes after the mark, so a head that is still too short is simply
        // not a declaration yet.
        const QByteArray head = FHead.startsWith("\xEF\xBB\xBF") ? FHead.mid(3, 5) : FHead.left(5);
        return head.compare("<?xml", Qt::CaseInsensitive) == 0;
    }

    TKrStatementReadProc FRead;
    QStringDecoder FDecoder{QStringConverter::Utf8}; // keeps a sequence split between two pieces
    bool FStarted = false;
    bool FEmpty = false;
    QByteArray FHead;
    qint64 FPending = 0;
};

} // namespace

TKrStatementImport TKrStatementXml::Read(const TKrStatementReadProc& ARead)
{
    // Shared ownership lets copies of the lambda work on one source, with one position and one
    // decoder state.
    auto source = std::make_shared<TStUtf8Source>(ARead);
    try {
        return TStStreamReader().Read([source](char* ABuffer, qint64 ASize) { return source->Read(ABuffer, ASize); });
    } catch (const EXmlParseError& e) {
        // Only parse errors are translated; the errors for a wrong encoding or a file of another
        // kind are EKrStatementError already and pass through.
        throw EKrStatementError(QStringLiteral("Plik nie jest poprawnym XML: ") + e.Reason().trimmed());
    }
}

TKrStatementImport TKrStatementXml::Read(const QString& AXml)
{
    // The text is decoded already, so no UTF-8 check is needed and only the declaration is cut
    // off.
    const QString text = KrStatementXmlWithoutDeclaration(AXml);
    try {
        return TStStreamReader().Read(TXmlPullReader::TextSource(text));
    } catch (const EXmlParseError& e) {
        throw EKrStatementError(QStringLiteral("Plik nie jest poprawnym XML: ") + e.Reason().trimmed());
    }
}

// Differences between the file and the statement become warnings and the transfer goes on with
// what fits; an error is raised only when nothing does. Items are matched by structure, part and
// element name.
TKrStatementComparativeReport TKrStatementXml::ApplyComparative(TKrStatementRepository& AStore,
                                                                const TKrStatement& AStatement,
                                                                const TKrStatementImport& AImport, const QString& AUser)
{
    TKrStatementComparativeReport report;
    const TKrStatementPart incomePart = AStatement.IncomePart();
    if (AImport.Structure != AStatement.Structure)
        report.Warnings << Format(QStringLiteral("Plik ma strukturę „%s”, sprawozdanie - „%s”: przeniesiono tylko pozycje "
                                                 "o tych samych elementach."),
                                  KrStatementStructureCaption(AImport.Structure),
                                  KrStatementStructureCaption(AStatement.Structure));
    if (AImport.IncomePart != incomePart)
        report.Warnings << Format(QStringLiteral("Plik ma „%s”, sprawozdanie - „%s”: kwot rachunku zysków i strat nie "
                                                 "przeniesiono."),
                                  KrStatementPartCaption(AImport.IncomePart), KrStatementPartCaption(incomePart));
    // Only a notice: the reader has multiplied the amounts already.
    if (AImport.InThousands && !AStatement.InThousands)
        report.Warnings << QStringLiteral("Plik w tysiącach złotych - kwoty przeliczone na złote (× 1000).");
    if (AImport.Unreadable > 0)
        report.Warnings << Format(QStringLiteral("Kwoty nieczytelne w pliku (przyjęto 0): %d."), AImport.Unreadable);

    const TKrStatementOptions options = AStore.GetOptions(AStatement);
    QList<TKrStatementPart> refused;
    TKrStatementAmounts amounts;
    for (const TKrStatementImportItem& item : AImport.Items) {
        // Skipped without a word for each item, since the warning about differing income variants
        // was given above.
        if (KrStatementPartIsIncome(item.Part) && item.Part != incomePart)
            continue;
        if (KrStatementPartIsExtra(item.Part) && !options.Includes(item.Part)) {
            // Remembering the part keeps the warning to one per part, however many positions it
            // has.
            if (!refused.contains(item.Part)) {
                refused << item.Part;
                report.Warnings << Format(QStringLiteral("Plik zawiera część „%s”, której sprawozdanie nie sporządza "
                                                         "(ustawienia części dodatkowych) - kwot nie przeniesiono."),
                                          KrStatementPartCaption(item.Part));
            }
            continue;
        }
        TKrStatementPosition position;
        // The position is looked up in the statement's own structure, not the file's; names it
        // lacks are listed in the report.
        if (!FindStatementPosition(AStatement.Structure, item.Part, item.Element, position)) {
            report.Unmatched << item.Element;
            continue;
        }
        TKrStatementAmount amount;
        amount.StatementId = AStatement.Id;
        amount.Part = item.Part;
        amount.Element = item.Element;
        // Last year's current amount is this year's comparative one. A file with KwotaA 1000 and
        // KwotaB 800 gives Previous 1000; the 800 belongs to a year further back and is not used.
        amount.Previous = item.Current;
        amount.HasPrevious = true;
        amounts << amount;
    }
    // Has to come before the store is called: SetPreviousAmounts replaces all previous-year
    // amounts, so an empty list would wipe out those already entered.
    if (amounts.isEmpty())
        throw EKrStatementError(QStringLiteral("W pliku nie ma pozycji odpowiadających pozycjom sprawozdania."));
    AStore.SetPreviousAmounts(AStatement.Id, amounts, AUser);
    report.Imported = static_cast<int>(amounts.size());
    return report;
}
