#include "ledger/statements/uKrStatementXml.h"

#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"

#include <QDate>
#include <QRegularExpression>

#include <functional>

namespace {

using TStXmlTexts = TKrStatementTextArrayHelper;

QString StXmlText(const TKrStatementXmlInput& AInput, const char* AKey)
{
    return TStXmlTexts::TextOf(AInput.Texts, QString::fromLatin1(AKey));
}

QString StXmlCompanyName(const TCompany& ACompany)
{
    const QString name = ACompany.Name.trimmed();
    return name.isEmpty() ? ACompany.ShortName.trimmed() : name;
}

QString StXmlDate(TDateTime ADate)
{
    return ToQDate(ADate).toString(QStringLiteral("yyyy-MM-dd"));
}

QString StXmlAmount(Currency AAmount, bool AThousands)
{
    if (AThousands)
        return QString::number(TKrStatementCalculator::RoundToThousands(AAmount));
    return AAmount.Round(2, TRoundingMode::HalfEven).ToPlainString(2);
}

QString StXmlChoice(const QString& AText)
{
    return AText.trimmed() == u"2" ? QStringLiteral("2") : QStringLiteral("1");
}

// Empty when the text is not a non-negative number.
QString StXmlEmployment(const QString& AText)
{
    QString t = AText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        t = QStringLiteral("0");
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(t).hasMatch())
        return {};
    Currency value;
    if (!Currency::TryFromString(t, value) || value < Currency())
        return {};
    return value.Round(2, TRoundingMode::HalfEven).ToPlainString(2);
}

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
    void Optional(const QString& AName, const QString& AValue)
    {
        const QString v = AValue.trimmed();
        if (!v.isEmpty())
            Element(AName, v);
    }
    void Line() { Out += QStringLiteral("\r\n"); }
};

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
    for (qsizetype i = ALines.size() - 1; i >= 0; --i) {
        const TKrStatementLine& line = ALines.at(i);
        if (line.Position.Required || ANonZero(line))
            shown[i] = true;
        if (shown.at(i) && !line.Position.Parent.isEmpty()) {
            const int parent = TKrStatementLineArrayHelper::IndexOf(ALines, line.Position.Parent);
            if (parent >= 0)
                shown[parent] = true;
        }
    }
    return shown;
}

void StXmlPositions(TStXmlWriter& AWriter, const QString& APrefix, const TKrStatementLines& ALines, bool AThousands)
{
    const QList<bool> shown =
        StXmlEmitted(ALines, [AThousands](const TKrStatementLine& ALine) { return StXmlNonZero(ALine, AThousands); });
    const std::function<void(const QString&)> writeNode = [&](const QString& AParent) {
        for (qsizetype i = 0; i < ALines.size(); ++i) {
            const TKrStatementLine& line = ALines.at(i);
            if (!shown.at(i) || line.Position.Parent != AParent)
                continue;
            const QString name = APrefix + line.Position.Element;
            AWriter.Open(name);
            if (!line.Position.Container) {
                AWriter.Element(QStringLiteral("dtsf:KwotaA"), StXmlAmount(line.Value(), AThousands));
                AWriter.Element(QStringLiteral("dtsf:KwotaB"), StXmlAmount(line.Previous, AThousands));
            }
            writeNode(line.Position.Element);
            AWriter.Close(name);
        }
    };
    writeNode(QString());
}

void StXmlContinuation(TStXmlWriter& AWriter, const TKrStatementXmlInput& AInput, const QString& AName)
{
    AWriter.Open(AName);
    AWriter.Element(AName + u'A', StXmlChoice(StXmlText(AInput, "KONTYNUACJA")));
    AWriter.Element(AName + u'B', StXmlChoice(StXmlText(AInput, "ZAGROZENIE")));
    AWriter.Optional(AName + u'C', StXmlText(AInput, "ZAGROZENIE_OPIS"));
    AWriter.Close(AName);
}

void StXmlPolicies(TStXmlWriter& AWriter, const TKrStatementXmlInput& AInput, const QString& AName)
{
    AWriter.Open(AName);
    AWriter.Element(AName + u'A', StXmlText(AInput, "ZASADY_WYCENY"));
    AWriter.Element(AName + u'B', StXmlText(AInput, "ZASADY_WYNIKU"));
    AWriter.Element(AName + u'C', StXmlText(AInput, "ZASADY_SPORZADZENIA"));
    AWriter.Optional(AName + u'D', StXmlText(AInput, "ZASADY_POZOSTALE"));
    AWriter.Close(AName);
}

QString StXmlChoiceOrNo(const QString& AText)
{
    return AText.trimmed().isEmpty() ? QStringLiteral("2") : StXmlChoice(AText);
}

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

    if (structure == kssOther) {
        AWriter.Raw("<P_1C>");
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

    const QString employment = StXmlEmployment(StXmlText(AInput, "ZATRUDNIENIE"));
    const QString audit = StXmlChoiceOrNo(StXmlText(AInput, "BADANIE"));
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

QString KrStatementXmlWithoutDeclaration(const QString& AXml)
{
    QString text = AXml;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        const qsizetype end = text.indexOf(QLatin1String("?>"));
        text = end < 0 ? QString() : text.mid(end + 2);
    }
    return text;
}

// ---- Writing ----

TKrStatementXmlInput TKrStatementXml::LoadInput(TKrStatementRepository& AStore, const TKrStatement& AStatement,
                                                TDateTime APreparedAt)
{
    const TKrStatementResult result = AStore.Calculate(AStatement);
    TKrStatementXmlInput input;
    input.Statement = AStatement;
    input.Year = result.Year;
    AStore.Core().Companies().FindById(AStatement.CompanyId, input.Company);
    input.CompanyData = AStore.Core().GetCompanyData(AStatement.CompanyId);
    if (AStatement.Id != 0) {
        input.Texts = AStore.GetTexts(AStatement.Id);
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

QStringList TKrStatementXml::MissingData(const TKrStatementXmlInput& AInput)
{
    QStringList missing;
    const auto add = [&missing](const char* ACaption) { missing << QString::fromUtf8(ACaption); };
    const auto empty = [&AInput](const char* AKey) { return StXmlText(AInput, AKey).trimmed().isEmpty(); };
    const TKrStatementStructure structure = AInput.Statement.Structure;

    if ((AInput.Company.Name + AInput.Company.ShortName).trimmed().isEmpty())
        add("nazwa firmy");
    if (AInput.Company.Nip.size() != 10 || AInput.Company.Nip.startsWith(QLatin1Char('0')))
        add("NIP firmy (10 cyfr)");
    if (!AInput.CompanyData.Krs.isEmpty() && AInput.CompanyData.Krs.size() != 10)
        add("numer KRS (10 cyfr)");
    static const std::pair<const char*, const char*> seat[] = {
        {"WOJEWODZTWO", "województwo siedziby"}, {"POWIAT", "powiat siedziby"},
        {"GMINA", "gmina siedziby"}, {"NR_DOMU", "numer domu siedziby"},
        {"MIEJSCOWOSC", "miejscowość siedziby"}, {"KOD_POCZTOWY", "kod pocztowy siedziby"}};
    for (const auto& [key, caption] : seat)
        if (empty(key))
            add(caption);
    if (empty("FORMA_PRAWNA") && AInput.CompanyData.LegalForm == klfNone)
        add("forma prawna (dane spółki)");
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
    if (StXmlText(AInput, "ZAGROZENIE").trimmed() == u"2" && empty("ZAGROZENIE_OPIS"))
        add("opis zagrożenia kontynuacji działalności");
    if (StXmlEmployment(StXmlText(AInput, "ZATRUDNIENIE")).isEmpty())
        add("średnioroczne zatrudnienie (liczba nieujemna)");
    if (AInput.Notes.isEmpty())
        add("informacja dodatkowa (co najmniej jedna pozycja)");
    for (const TKrStatementNote& note : AInput.Notes) {
        const QString error = note.Validate();
        if (!error.isEmpty())
            missing << Format(QStringLiteral("informacja dodatkowa poz. %d: %s"), note.Lp, error);
    }
    return missing;
}

QString TKrStatementXml::Build(const TKrStatementXmlInput& AInput)
{
    const QStringList missing = MissingData(AInput);
    if (!missing.isEmpty())
        throw EKrStatementError(QStringLiteral("Brak danych sprawozdania: ") + missing.join(QStringLiteral(", "))
                                + u'.');
    const TKrStatementSchema schema = AInput.Statement.Schema();
    const bool thousands = AInput.Statement.InThousands;
    const QString p = schema.StructPrefix + u':';
    const TDateTime prepared = AInput.PreparedAt != 0 ? AInput.PreparedAt : Date();

    TStXmlWriter w;
    w.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.Line();
    w.Raw(QStringLiteral("<Dokument") + StXmlAttribute(QStringLiteral("xmlns"), schema.Namespace)
          + StXmlAttribute(QStringLiteral("xmlns:dtsf"), KrStatementDtsfNamespace())
          + StXmlAttribute(QStringLiteral("xmlns:") + schema.StructPrefix, schema.StructNamespace));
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
    if (AInput.Options.EquityChanges && !AInput.Equity.isEmpty()) {
        w.Open(schema.EquityElement);
        StXmlPositions(w, jin, AInput.Equity, thousands);
        w.Close(schema.EquityElement);
        w.Line();
    }
    if (AInput.Options.CashFlow != kcmNone && !AInput.CashFlow.isEmpty()) {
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
        if (note.HasFile()) {
            w.Raw("<dtsf:Plik>");
            w.Element(QStringLiteral("dtsf:Nazwa"), note.FileName);
            w.Element(QStringLiteral("dtsf:Zawartosc"), note.Content);
            w.Raw("</dtsf:Plik>");
        }
        w.Close(schema.NoteItemElement);
    }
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

struct TStXmlReadState {
    int Unreadable = 0;
};

// A plain decimal with "." only: grouping and commas are not amounts of the file.
bool StXmlReadNumber(const QString& AText, Currency& AValue)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!number.match(AText).hasMatch())
        return false;
    return Currency::TryFromString(AText, AValue);
}

TXmlNode StXmlChild(const TXmlNode& ANode, const QString& AName, bool AByPrefix = false)
{
    for (const TXmlNode& c : ANode.Children()) {
        const QString n = c.Name();
        if (AByPrefix ? n.startsWith(AName) : n == AName)
            return c;
    }
    return TXmlNode();
}

Currency StXmlTextAmount(const TXmlNode& ANode, TStXmlReadState& AState)
{
    Currency value;
    if (!StXmlReadNumber(ANode.Text().trimmed(), value)) {
        ++AState.Unreadable;
        return Currency();
    }
    return value;
}

Currency StXmlChildAmount(const TXmlNode& ANode, const QString& AName, TStXmlReadState& AState)
{
    const TXmlNode child = StXmlChild(ANode, AName);
    return child.IsNull() ? Currency() : StXmlTextAmount(child, AState);
}

TDateTime StXmlReadDate(const TXmlNode& ANode, TStXmlReadState& AState)
{
    if (ANode.IsNull())
        return 0;
    const QDate d = QDate::fromString(ANode.Text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) {
        ++AState.Unreadable;
        return 0;
    }
    return DateTimeFromQDate(d);
}

bool StXmlIsUnit(const QString& AName, QString& ABase)
{
    ABase = AName.endsWith(QLatin1String("WTys")) ? AName.left(AName.size() - 4) : AName;
    return ABase == u"JednostkaMikro" || ABase == u"JednostkaMala" || ABase == u"JednostkaInna"
           || ABase == u"JednostkaOp";
}

TXmlNode StXmlFindUnit(const TXmlNode& ANode, QString& ABase)
{
    for (const TXmlNode& c : ANode.Children()) {
        if (StXmlIsUnit(c.Name(), ABase))
            return c;
        const TXmlNode inner = StXmlFindUnit(c, ABase);
        if (!inner.IsNull())
            return inner;
    }
    return TXmlNode();
}

void StXmlWalk(const TXmlNode& ANode, TKrStatementPart APart, std::int64_t AFactor, TKrStatementImport& AImport,
               TStXmlReadState& AState)
{
    for (const TXmlNode& c : ANode.Children()) {
        const QString n = c.Name();
        if (n.startsWith(QLatin1String("PozycjaUszczegolawiajaca")) || n == u"KwotaA" || n == u"KwotaB"
            || n == u"KwotaB1")
            continue;
        if (!StXmlChild(c, QStringLiteral("KwotaA")).IsNull()) {
            TKrStatementImportItem item;
            item.Part = APart;
            item.Element = n;
            item.Current = StXmlChildAmount(c, QStringLiteral("KwotaA"), AState) * AFactor;
            item.Previous = StXmlChildAmount(c, QStringLiteral("KwotaB"), AState) * AFactor;
            AImport.Items.append(item);
        }
        StXmlWalk(c, APart, AFactor, AImport, AState);
    }
}

Currency StXmlTaxAmount(const TXmlNode& AAmount, const QString& AName, TStXmlReadState& AState)
{
    const TXmlNode child = StXmlChild(AAmount, AName);
    if (child.IsNull())
        return Currency();
    const TXmlNode inner = StXmlChild(child, QStringLiteral("KwotaA"));
    return inner.IsNull() ? StXmlTextAmount(child, AState) : StXmlTextAmount(inner, AState);
}

} // namespace

TKrStatementImport TKrStatementXml::Read(const QString& AXml)
{
    TXmlDocument doc;
    try {
        doc = TXmlDocument::ParseForReading(KrStatementXmlWithoutDeclaration(AXml).toUtf8());
    } catch (const EXmlParseError& e) {
        throw EKrStatementError(QStringLiteral("Plik nie jest poprawnym XML: ") + e.Reason().trimmed());
    }
    QString base;
    TXmlNode unit = doc.Root();
    // Structure (1) files have the unit element as their root.
    if (unit.IsNull() || !StXmlIsUnit(unit.Name(), base))
        unit = StXmlFindUnit(doc.Root(), base);
    if (unit.IsNull())
        throw EKrStatementError(QString::fromUtf8(
            "Plik nie jest e-Sprawozdaniem finansowym (brak elementu jednostki: mikro, mała, inna, organizacja)."));

    TKrStatementImport result;
    TStXmlReadState state;
    result.Structure = base == u"JednostkaMikro" ? kssMicro
                       : base == u"JednostkaMala" ? kssSmall
                       : base == u"JednostkaInna" ? kssOther
                                                  : kssNonProfit;
    result.IncomePart = (result.Structure == kssMicro || result.Structure == kssNonProfit) ? kspIncome
                                                                                           : kspIncomeComparative;
    const TXmlNode header = StXmlChild(unit, QStringLiteral("Naglowek"));
    if (!header.IsNull()) {
        const TXmlNode code = StXmlChild(header, QStringLiteral("KodSprawozdania"));
        if (!code.IsNull())
            result.ReportCode = code.Text().trimmed();
        result.InThousands = result.ReportCode.contains(QLatin1String("Tysiacach"), Qt::CaseInsensitive);
        result.PeriodFrom = StXmlReadDate(StXmlChild(header, QStringLiteral("OkresOd")), state);
        result.PeriodTo = StXmlReadDate(StXmlChild(header, QStringLiteral("OkresDo")), state);
    }
    const std::int64_t factor = result.InThousands ? 1000 : 1;

    const TXmlNode balance = StXmlChild(unit, QStringLiteral("Bilans"), true);
    if (!balance.IsNull())
        StXmlWalk(balance, kspBalance, factor, result, state);
    const TXmlNode income = StXmlChild(unit, QStringLiteral("RZiS"), true);
    if (!income.IsNull()) {
        const TXmlNode comparative = StXmlChild(income, QStringLiteral("RZiSPor"));
        const TXmlNode calculation = StXmlChild(income, QStringLiteral("RZiSKalk"));
        if (!comparative.IsNull()) {
            result.IncomePart = kspIncomeComparative;
            StXmlWalk(comparative, kspIncomeComparative, factor, result, state);
        } else if (!calculation.IsNull()) {
            result.IncomePart = kspIncomeCalculation;
            StXmlWalk(calculation, kspIncomeCalculation, factor, result, state);
        } else {
            StXmlWalk(income, kspIncome, factor, result, state);
        }
    }
    const TXmlNode equity = StXmlChild(unit, QStringLiteral("ZestZmianWKapitale"), true);
    if (!equity.IsNull())
        StXmlWalk(equity, kspEquity, factor, result, state);
    const TXmlNode cash = StXmlChild(unit, QStringLiteral("RachPrzeplywow"), true);
    if (!cash.IsNull()) {
        const TXmlNode indirect = StXmlChild(cash, QStringLiteral("PrzeplywyPosr"));
        const TXmlNode direct = StXmlChild(cash, QStringLiteral("PrzeplywyBezp"));
        if (!indirect.IsNull())
            StXmlWalk(indirect, kspCashFlowIndirect, factor, result, state);
        else if (!direct.IsNull())
            StXmlWalk(direct, kspCashFlowDirect, factor, result, state);
    }
    for (const TXmlNode& section : unit.Children()) {
        const TXmlNode note = StXmlChild(section, QStringLiteral("InformacjaDodatkowaDotyczacaPodatkuDochodowego"));
        if (note.IsNull())
            continue;
        for (const TXmlNode& e : note.Children()) {
            if (!e.Name().startsWith(QLatin1String("P_ID_")))
                continue;
            const TXmlNode wrapped = StXmlChild(e, QStringLiteral("Kwota"));
            const TXmlNode k = wrapped.IsNull() ? e : wrapped;
            TKrStatementImportItem item;
            item.Part = kspIncomeTax;
            item.Element = e.Name();
            item.Current = StXmlTaxAmount(k, QStringLiteral("RB"), state) * factor;
            item.Previous = StXmlTaxAmount(k, QStringLiteral("RP"), state) * factor;
            result.Items.append(item);
        }
    }
    if (result.Items.isEmpty())
        throw EKrStatementError(QStringLiteral("W pliku nie ma kwot bilansu ani rachunku zysków i strat."));
    result.Unreadable = state.Unreadable;
    return result;
}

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
    if (AImport.InThousands && !AStatement.InThousands)
        report.Warnings << QStringLiteral("Plik w tysiącach złotych - kwoty przeliczone na złote (× 1000).");
    if (AImport.Unreadable > 0)
        report.Warnings << Format(QStringLiteral("Kwoty nieczytelne w pliku (przyjęto 0): %d."), AImport.Unreadable);

    const TKrStatementOptions options = AStore.GetOptions(AStatement);
    QList<TKrStatementPart> refused;
    TKrStatementAmounts amounts;
    for (const TKrStatementImportItem& item : AImport.Items) {
        if (KrStatementPartIsIncome(item.Part) && item.Part != incomePart)
            continue;
        if (KrStatementPartIsExtra(item.Part) && !options.Includes(item.Part)) {
            if (!refused.contains(item.Part)) {
                refused << item.Part;
                report.Warnings << Format(QStringLiteral("Plik zawiera część „%s”, której sprawozdanie nie sporządza "
                                                         "(ustawienia części dodatkowych) - kwot nie przeniesiono."),
                                          KrStatementPartCaption(item.Part));
            }
            continue;
        }
        TKrStatementPosition position;
        if (!FindStatementPosition(AStatement.Structure, item.Part, item.Element, position)) {
            report.Unmatched << item.Element;
            continue;
        }
        TKrStatementAmount amount;
        amount.StatementId = AStatement.Id;
        amount.Part = item.Part;
        amount.Element = item.Element;
        amount.Previous = item.Current;
        amount.HasPrevious = true;
        amounts << amount;
    }
    if (amounts.isEmpty())
        throw EKrStatementError(QStringLiteral("W pliku nie ma pozycji odpowiadających pozycjom sprawozdania."));
    AStore.SetPreviousAmounts(AStatement.Id, amounts, AUser);
    report.Imported = static_cast<int>(amounts.size());
    return report;
}
