/*
 * Turns the choices of an annual statement into stored codes, captions, e-statement element names
 * and default answers, and reads stored codes and texts back. A year's unit type gives the
 * structure; the structure with the income variant gives the income part, and with the unit of
 * money it gives the schema. Options travel as keyed texts: they start from defaults and each
 * valid stored answer then replaces its default. Several tables are indexed by the numeric value
 * of an enumerator, so their order has to follow the enums in the header. The functions keep no
 * changing state, and the array helpers work on the lists passed to them.
 */
#include "ledger/statements/uKrStatement.h"

#include "ledger/core/uKrEnumInfo.h"
#include "ledger/statements/uKrSubjectData.h"
#include "platform/rtl/Format.h"

namespace {

// Captions stand in the order of the TKrStatementStructure enumerators; a new structure needs its
// caption at the same place, the count 4 raised, and a row in KrStatementSchemaFor.
const TKrEnumInfo<TKrStatementStructure, 4, EKrStatementError> Structures{
    1,
    {"Jednostka mikro (załącznik nr 4)", "Jednostka mała (załącznik nr 5)", "Jednostka inna (załącznik nr 1)",
     "Organizacja (załącznik nr 6)"},
    "Nieznany kod struktury sprawozdania: %d."};
// Eight captions in the order of TKrStatementPart. The three income parts come side by side: two
// for the variants and one for the structures that have no variant.
const TKrEnumInfo<TKrStatementPart, 8, EKrStatementError> Parts{
    1,
    {"Bilans", "Rachunek zysków i strat (wariant porównawczy)", "Rachunek zysków i strat (wariant kalkulacyjny)",
     "Rachunek zysków i strat", "Rachunek przepływów pieniężnych (metoda pośrednia)",
     "Rachunek przepływów pieniężnych (metoda bezpośrednia)", "Zestawienie zmian w kapitale (funduszu) własnym",
     "Rozliczenie podatku dochodowego (informacja dodatkowa)"},
    "Nieznany kod części sprawozdania: %d."};
const TKrEnumInfo<TKrStatementState, 4, EKrStatementError> States{
    1, {"Robocze", "Sporządzone", "Zatwierdzone", "Złożone"}, "Nieznany kod stanu sprawozdania: %d."};

// Both arrays are indexed by the enumerator's number, and KrStatementSideFromCode walks exactly
// five codes. A new side needs an entry in each array and a higher loop bound.
constexpr const char* SideCodes[] = {"A", "P", "R", "K", "E"};
constexpr const char* SideCaptions[] = {"Aktywa (saldo Wn - Ma)", "Pasywa (saldo Ma - Wn)", "Przychody (obroty Ma - Wn)",
                                        "Koszty (obroty Wn - Ma)", "Wyliczana z innych pozycji"};

// The literals here hold Polish letters as UTF-8 bytes, so they have to be decoded as UTF-8; a
// Latin-1 conversion would garble them.
QString U(const char* AText)
{
    return QString::fromUtf8(AText);
}

} // namespace

int KrStatementStructureCode(TKrStatementStructure AValue) { return Structures.ToDb(AValue); }
TKrStatementStructure KrStatementStructureFromCode(int ACode) { return Structures.FromDb(ACode); }
QString KrStatementStructureCaption(TKrStatementStructure AValue) { return Structures.Caption(AValue); }

// A unit type other than micro, small or other falls to the non-profit structure, so a unit type
// added later lands there silently until it gets a case.
TKrStatementStructure KrStatementStructureOfUnit(TKrUnitType AUnitType)
{
    switch (AUnitType) {
    case kutMicro: return kssMicro;
    case kutSmall: return kssSmall;
    case kutOther: return kssOther;
    default: return kssNonProfit;
    }
}

// The way back from KrStatementStructureOfUnit: the four structures return to the unit type they
// came from. The switch has no default, which lets a compiler warn about an enumerator left out;
// the return after it also serves a value outside the enum.
TKrUnitType KrUnitTypeOfStructure(TKrStatementStructure AStructure)
{
    switch (AStructure) {
    case kssMicro: return kutMicro;
    case kssSmall: return kutSmall;
    case kssOther: return kutOther;
    case kssNonProfit: break;
    }
    return kutNonProfit;
}

int KrStatementPartCode(TKrStatementPart AValue) { return Parts.ToDb(AValue); }
TKrStatementPart KrStatementPartFromCode(int ACode) { return Parts.FromDb(ACode); }
QString KrStatementPartCaption(TKrStatementPart AValue) { return Parts.Caption(AValue); }

bool KrStatementPartIsIncome(TKrStatementPart APart)
{
    return APart == kspIncomeComparative || APart == kspIncomeCalculation || APart == kspIncome;
}

bool KrStatementPartIsExtra(TKrStatementPart APart)
{
    return APart == kspCashFlowIndirect || APart == kspCashFlowDirect || APart == kspEquity || APart == kspIncomeTax;
}

// Micro and non-profit statements have a single income layout, so AVariant is ignored for them.
// For the small and other structures a variant that is not kivCalculation gives the comparative
// part.
TKrStatementPart KrStatementIncomePart(TKrStatementStructure AStructure, TKrIncomeVariant AVariant)
{
    if (AStructure == kssMicro || AStructure == kssNonProfit)
        return kspIncome;
    return AVariant == kivCalculation ? kspIncomeCalculation : kspIncomeComparative;
}

QString KrStatementSideCode(TKrStatementSide ASide) { return U(SideCodes[static_cast<int>(ASide)]); }

// Compares with each stored letter and returns its index as the enumerator. An empty text, "a" or
// "A " matches nothing and raises EKrStatementError, since nothing is trimmed or folded here.
TKrStatementSide KrStatementSideFromCode(const QString& ACode)
{
    for (int i = 0; i < 5; ++i)
        if (ACode == QLatin1String(SideCodes[i]))
            return static_cast<TKrStatementSide>(i);
    throw EKrStatementError(Format(U("Nieznana strona pozycji sprawozdania: %s."), ACode));
}

QString KrStatementSideCaption(TKrStatementSide ASide) { return U(SideCaptions[static_cast<int>(ASide)]); }

int KrStatementStateCode(TKrStatementState AValue) { return States.ToDb(AValue); }
TKrStatementState KrStatementStateFromCode(int ACode) { return States.FromDb(ACode); }
QString KrStatementStateCaption(TKrStatementState AValue) { return States.Caption(AValue); }

QString KrCashFlowMethodCaption(TKrCashFlowMethod AMethod)
{
    switch (AMethod) {
    case kcmIndirect: return U("Metoda pośrednia");
    case kcmDirect: return U("Metoda bezpośrednia");
    case kcmNone: break;
    }
    return U("Nie sporządza");
}

// The codes do not follow the enum's numbers: kcmNone is 0 in the enum but is stored as "3".
// Convert through this pair of functions, not by a cast.
QString KrCashFlowMethodCode(TKrCashFlowMethod AMethod)
{
    switch (AMethod) {
    case kcmIndirect: return QStringLiteral("1");
    case kcmDirect: return QStringLiteral("2");
    case kcmNone: break;
    }
    return QStringLiteral("3");
}

bool KrCashFlowMethodFromCode(const QString& ACode, TKrCashFlowMethod& AMethod)
{
    const QString code = ACode.trimmed();
    // Set before the tests, so the caller's value is overwritten even when the function returns
    // false. A caller that wants to keep its old value has to pass a separate variable, as
    // TKrStatementOptions::FromTexts does.
    AMethod = kcmNone;
    if (code == QLatin1String("1"))
        AMethod = kcmIndirect;
    else if (code == QLatin1String("2"))
        AMethod = kcmDirect;
    else if (code != QLatin1String("3"))
        return false;
    return true;
}

// This overload and the two after it only translate the structure to its unit type and pass the
// call on, so the marker rules stay in one place, keyed by unit type.
TKrMarkerDictionary MarkerDictionaryFor(TKrMarkerField AField, TKrStatementStructure AStructure)
{
    return MarkerDictionaryFor(AField, KrUnitTypeOfStructure(AStructure));
}

QString ValidateMarker(TKrMarkerField AField, TKrStatementStructure AStructure, const QString& ACode)
{
    return ValidateMarker(AField, KrUnitTypeOfStructure(AStructure), ACode);
}

QList<TKrMarkerIssue> CheckAccountMarkers(const QList<TKrAccount>& AAccounts, TKrStatementStructure AStructure)
{
    return CheckAccountMarkers(AAccounts, KrUnitTypeOfStructure(AStructure));
}

// ---- Schema ----

QString TKrStatementSchema::Caption() const
{
    return Format(U("%s, %s"), FormCode, InThousands ? U("w tysiącach złotych") : U("w złotych"));
}

// Cuts the form code before its bracketed number: in "SFJMIZ (2)" the text " (" is found at 6,
// which leaves "SFJMIZ". A code without a bracket is returned whole.
QString TKrStatementSchema::FormSymbol() const
{
    const int at = FormCode.indexOf(QLatin1String(" ("));
    return at < 0 ? FormCode : FormCode.left(at);
}

// Picks the row by structure and, for the members that hold two texts, the column by unit of
// money. Micro in thousands takes row 0, column 1: schema file "schemat_13819.xsd", form "SFJMIT
// (2)" and root "JednostkaMikroWTys". AStructure is used as an index without a check, so it must
// be one of the four enumerators.
TKrStatementSchema KrStatementSchemaFor(TKrStatementStructure AStructure, bool AInThousands)
{
    // Members with two entries differ by unit of money: index 0 for złoty, 1 for thousands. The
    // single ones are shared by both forms of a structure.
    struct TRow {
        const char* Path[2];
        const char* File[2];
        const char* Form[2];
        const char* Report[2];
        const char* Struct;
        const char* Prefix;
        const char* Root;
        const char* Intro;
        const char* Balance;
        const char* Income;
        const char* Notes;
        const char* NoteItem;
    };
    // The rows follow the enumerator order of TKrStatementStructure. Each path belongs with the
    // schema file of the same column: the number in the path returns in the file name, so change
    // the two together.
    static const TRow Rows[4] = {
        {{"/wzor/2025/08/12/13821/", "/wzor/2025/08/11/13819/"}, {"schemat_13821.xsd", "schemat_13819.xsd"},
         {"SFJMIZ (2)", "SFJMIT (2)"}, {"SprFinJednostkaMikroWZlotych", "SprFinJednostkaMikroWTysiacach"},
         "/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaMikroStruktury/", "jmi", "JednostkaMikro",
         "InformacjeOgolneJednostkaMikro", "BilansJednostkaMikro", "RZiSJednostkaMikro",
         "InformacjeUzupelniajaceDoBilansuJednostkaMikro", "InformacjeUzupelniajaceDoBilansu"},
        {{"/wzor/2025/08/07/13818/", "/wzor/2025/09/10/13846/"}, {"schemat_13818.xsd", "schemat_13846.xsd"},
         {"SFJMAZ (2)", "SFJMAT (2)"}, {"SprFinJednostkaMalaWZlotych", "SprFinJednostkaMalaWTysiacach"},
         "/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaMalaStruktury/", "jma", "JednostkaMala",
         "WprowadzenieDoSprawozdaniaFinansowegoJednostkaMala", "BilansJednostkaMala", "RZiSJednostkaMala",
         "DodatkoweInformacjeIObjasnieniaJednostkaMala", "DodatkoweInformacjeIObjasnienia"},
        {{"/wzor/2025/08/07/13817/", "/wzor/2025/08/04/13810/"}, {"schemat_13817.xsd", "schemat_13810.xsd"},
         {"SFJINZ (2)", "SFJINT (2)"}, {"SprFinJednostkaInnaWZlotych", "SprFinJednostkaInnaWTysiacach"},
         "/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaInnaStruktury/", "jin", "JednostkaInna",
         "WprowadzenieDoSprawozdaniaFinansowego", "Bilans", "RZiS", "DodatkoweInformacjeIObjasnieniaJednostkaInna",
         "DodatkoweInformacjeIObjasnienia"},
        {{"/wzor/2025/08/12/13822/", "/wzor/2025/08/12/13820/"}, {"schemat_13822.xsd", "schemat_13820.xsd"},
         {"SFJOPZ (2)", "SFJOPT (2)"}, {"SprFinOpWZlotych", "SprFinOpWTysiacach"},
         "/xml/schematy/dziedzinowe/mf/2025/07/31/eD/JednostkaOpStruktury/", "jop", "JednostkaOp",
         "WprowadzenieDoSprawozdaniaFinansowegoJednostkaOp", "BilansJednostkaOp", "RZiSJednostkaOp",
         "InformacjaDodatkowaJednostkaOp", "InformacjaDodatkowa"},
    };
    const TRow& r = Rows[static_cast<int>(AStructure)];
    const int u = AInThousands ? 1 : 0;
    const QString host = U(KrStatementSchemaHost);
    TKrStatementSchema s;
    s.Structure = AStructure;
    s.InThousands = AInThousands;
    s.Namespace = host + U(r.Path[u]);
    s.SchemaFile = U(r.File[u]);
    s.FormCode = U(r.Form[u]);
    s.SchemaVersion = QStringLiteral("1-0E");
    s.ReportCode = U(r.Report[u]);
    s.StructNamespace = host + U(r.Struct);
    s.StructPrefix = U(r.Prefix);
    // The table holds only the złoty root; the form in thousands has the same name with "WTys"
    // added. The other element names do not change with the unit of money.
    s.RootElement = U(r.Root) + (AInThousands ? QStringLiteral("WTys") : QString());
    s.IntroElement = U(r.Intro);
    s.BalanceElement = U(r.Balance);
    s.IncomeElement = U(r.Income);
    s.NotesElement = U(r.Notes);
    s.NoteItemElement = U(r.NoteItem);
    // Equity and cash flow names are not in the table because they depend on the structure in
    // different ways: only kssOther has the short equity name, while kssOther and kssNonProfit
    // share the short cash flow name.
    s.EquityElement = AStructure == kssOther ? U("ZestZmianWKapitale") : U("ZestZmianWKapitaleJednostkaInna");
    s.CashFlowElement = (AStructure == kssOther || AStructure == kssNonProfit) ? U("RachPrzeplywow")
                                                                                : U("RachPrzeplywowJednostkaInna");
    s.TaxNoteElement = U("InformacjaDodatkowaDotyczacaPodatkuDochodowego");
    return s;
}

// ---- Statement ----

TKrStatement NewKrStatement(const TKrYear& AYear)
{
    TKrStatement s;
    s.CompanyId = AYear.CompanyId;
    s.YearId = AYear.Id;
    s.Structure = KrStatementStructureOfUnit(AYear.UnitType);
    s.IncomeVariant = AYear.IncomeVariant;
    s.InThousands = AYear.InThousands;
    s.State = kstDraft;
    return s;
}

// Derives the symbol by splitting Element at underscores, dropping a leading "Aktywa" or "Pasywa"
// and joining the rest with dots. 'Pasywa_B_III_2_C' splits into five parts, loses the first, and
// its last "C" follows "2" and so becomes "c": "B.III.2.c". An explicit Code is returned as it
// stands, without this treatment.
QString KrStatementDisplayCode(const TKrStatementPosition& APosition)
{
    if (APosition.Code == QLatin1String("-"))
        return {};
    if (!APosition.Code.isEmpty())
        return APosition.Code;
    const QStringList parts = APosition.Element.split(QLatin1Char('_'));
    int start = 0;
    if (!parts.isEmpty() && (parts.first().compare(QLatin1String("Aktywa"), Qt::CaseInsensitive) == 0
                             || parts.first().compare(QLatin1String("Pasywa"), Qt::CaseInsensitive) == 0))
        start = 1;
    // Nothing is printed when only the side's name was there, as in "Aktywa" alone, or when the
    // last part is exactly "J". This comes before the loop, so a closing "J" suppresses the whole
    // symbol and not just its last letter.
    if (start >= parts.size() || parts.last() == QLatin1String("J"))
        return {};
    QStringList taken;
    for (int i = start; i < parts.size(); ++i) {
        QString p = parts.at(i);
        // Only the first character of the part before is looked at, and only ASCII digits count,
        // since QChar::isDigit also accepts digits of other scripts. The part at start has nothing
        // before it that counts, so it keeps its case.
        const bool afterDigit = i > start && !parts.at(i - 1).isEmpty() && parts.at(i - 1).at(0).isDigit()
                                && parts.at(i - 1).at(0).unicode() < 128;
        // Only a single letter A to Z directly after a numbered part is lowered. Roman numerals
        // such as "II" have two characters and stay, and a lone "I" after a letter stays as well.
        if (p.size() == 1 && p.at(0) >= QLatin1Char('A') && p.at(0) <= QLatin1Char('Z') && afterDigit)
            p = p.toLower();
        taken << p;
    }
    return taken.join(QLatin1Char('.'));
}

// Without a symbol the name stands alone, so no leading space appears.
QString TKrStatementLine::DisplayName() const
{
    const QString code = DisplayCode();
    return code.isEmpty() ? Position.Name : code + QLatin1Char(' ') + Position.Name;
}

// Says whether the record holds anything entered. HasPrevious is tested and not Previous, so a
// previous amount of 0 that was given on purpose still counts as content. A note made of spaces
// alone does not.
bool TKrStatementAmount::IsEmpty() const
{
    return Correction == Currency() && !HasPrevious && CorrectionNote.trimmed().isEmpty();
}

// ---- Notes and issues ----

QString KrStatementNoteFileName(const QString& AFileName)
{
    QString name = AFileName;
    // The later of the two separators wins, so paths that mix both kinds work. Both searches give
    // -1 when nothing is found, and the name is then left whole.
    const int slash = std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // The two strings are paired by position: the letter found at an index in Polish is replaced
    // by the one at the same index in Latin. They must stay equally long and in the same order.
    static const QString Polish = U("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    static const QString Latin = U("acelnoszzACELNOSZZ");
    QString r;
    r.reserve(name.size());
    for (QChar c : name) {
        const int at = Polish.indexOf(c);
        if (at >= 0)
            c = Latin.at(at);
        // Works on UTF-16 units, so a character outside the basic plane, such as an emoji, becomes
        // two underscores.
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                        || u == '.' || u == '-';
        r.append(ok ? c : QLatin1Char('_'));
    }
    // Keeps the end of a long name, because the extension is there. Two long names that differ
    // only at the start can therefore become the same.
    if (r.size() > 55)
        r = r.right(55);
    // Filled up from the left, again to leave the extension alone: "a.b" becomes "__a.b" and an
    // empty name becomes five underscores.
    while (r.size() < 5)
        r.prepend(QLatin1Char('_'));
    return r;
}

// Returns the message for the first rule broken, or an empty text when the note passes. The
// description is checked for being blank after trimming, but its length is counted untrimmed. A
// note without a file name is accepted, and Content is not looked at.
QString TKrStatementNote::Validate() const
{
    if (Description.trimmed().isEmpty())
        return U("Podaj opis pozycji informacji dodatkowej.");
    if (Description.size() > 3500)
        return U("Opis pozycji informacji dodatkowej może mieć najwyżej 3500 znaków.");
    // A name is valid exactly when cleaning it changes nothing, so the rule for characters and
    // length is written only once, in KrStatementNoteFileName.
    if (!FileName.isEmpty() && FileName != KrStatementNoteFileName(FileName))
        return U("Nazwa pliku może zawierać tylko litery łacińskie, cyfry i znaki „_ . -” (5-55 znaków).");
    return {};
}

QString TKrStatementIssue::KindText() const
{
    return IsError ? U("Błąd") : U("Uwaga");
}

// ---- Options ----

bool KrLegalFormNeedsTaxReconciliation(TKrLegalForm ALegalForm)
{
    switch (ALegalForm) {
    case klfLimitedLiability:
    case klfJointStock:
    case klfSimpleJointStock:
    case klfLimitedPartnership:
    case klfLimitedJointStockPartnership:
    case klfFoundation:
    case klfAssociation:
        return true;
    default:
        return false;
    }
}

// An audit adds the indirect cash flow and the equity changes only to the kssOther structure; an
// audited small unit gets neither. The tax reconciliation follows from the legal form alone.
TKrStatementOptions TKrStatementOptions::Defaults(TKrStatementStructure AStructure, TKrLegalForm ALegalForm,
                                                  bool AAudited)
{
    TKrStatementOptions o;
    if (AAudited && AStructure == kssOther) {
        o.CashFlow = kcmIndirect;
        o.EquityChanges = true;
    }
    o.TaxReconciliation = KrLegalFormNeedsTaxReconciliation(ALegalForm);
    return o;
}

// Builds the defaults first and then lets valid stored answers replace them, so a statement with
// missing texts still gets sensible options. With "BADANIE" at "1" and kssOther the cash flow
// starts as indirect, and a stored "RPP" of "3" then turns it off.
TKrStatementOptions TKrStatementOptions::FromTexts(const TKrStatementTexts& ATexts, TKrStatementStructure AStructure,
                                                   TKrLegalForm ALegalForm)
{
    using H = TKrStatementTextArrayHelper;
    const bool audited = H::TextOf(ATexts, QStringLiteral("BADANIE")).trimmed() == QLatin1String("1");
    TKrStatementOptions o = Defaults(AStructure, ALegalForm, audited);
    // A variable of its own, because KrCashFlowMethodFromCode writes kcmNone even when it fails.
    // Passing o.CashFlow directly would wipe the default whenever "RPP" is missing.
    TKrCashFlowMethod method;
    if (KrCashFlowMethodFromCode(H::TextOf(ATexts, QStringLiteral("RPP")), method))
        o.CashFlow = method;
    // "1" means yes and "2" means no. An empty or different text leaves the default in place, so
    // "not answered" is kept apart from "no".
    const auto flag = [&](const char* AKey, bool& AValue) {
        const QString t = H::TextOf(ATexts, QLatin1String(AKey)).trimmed();
        if (t == QLatin1String("1") || t == QLatin1String("2"))
            AValue = t == QLatin1String("1");
    };
    flag("ZZWK", o.EquityChanges);
    flag("ROZLICZENIE_PODATKU", o.TaxReconciliation);
    return o;
}

// The counterpart of FromTexts. All three keys are written with an explicit answer, also for "no",
// so reading them back gives the same options whatever the defaults would be. "BADANIE" is not
// among them, as it is an input and not an option.
TKrStatementTexts TKrStatementOptions::ToTexts() const
{
    return {{QStringLiteral("RPP"), KrCashFlowMethodCode(CashFlow)},
            {QStringLiteral("ZZWK"), EquityChanges ? QStringLiteral("1") : QStringLiteral("2")},
            {QStringLiteral("ROZLICZENIE_PODATKU"), TaxReconciliation ? QStringLiteral("1") : QStringLiteral("2")}};
}

// With kcmNone this also answers kspCashFlowIndirect, so check CashFlow first, as ExtraParts does.
TKrStatementPart TKrStatementOptions::CashFlowPart() const
{
    return CashFlow == kcmDirect ? kspCashFlowDirect : kspCashFlowIndirect;
}

// Only the four extra parts depend on the options. The balance and each of the three income parts
// give true; which income part a statement uses is decided by KrStatementIncomePart.
bool TKrStatementOptions::Includes(TKrStatementPart APart) const
{
    switch (APart) {
    case kspCashFlowIndirect: return CashFlow == kcmIndirect;
    case kspCashFlowDirect: return CashFlow == kcmDirect;
    case kspEquity: return EquityChanges;
    case kspIncomeTax: return TaxReconciliation;
    default: return true;
    }
}

// The order of the result is equity changes, cash flow, tax, which is not the order of the enum.
// At most one cash flow part is listed.
QList<TKrStatementPart> TKrStatementOptions::ExtraParts() const
{
    QList<TKrStatementPart> r;
    if (EquityChanges)
        r << kspEquity;
    if (CashFlow != kcmNone)
        r << CashFlowPart();
    if (TaxReconciliation)
        r << kspIncomeTax;
    return r;
}

// ---- Tax data ----

QStringList KrStatementTaxLetters()
{
    return {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"};
}

namespace {

// Finds the field behind a letter, ignoring case and surrounding spaces: "j " becomes "J", index
// 9, TaxBase. The pointer leads into AData and is valid only as long as AData is; nullptr stands
// for an unknown letter.
Currency* TaxField(TKrStatementTaxData& AData, const QString& ALetter)
{
    Currency* fields[] = {&AData.GrossResult,        &AData.ExemptRevenue,        &AData.NonTaxableRevenue,
                          &AData.TaxableRevenuePrior, &AData.NonDeductibleCosts,  &AData.NonDeductibleCurrent,
                          &AData.DeductiblePrior,    &AData.Losses,               &AData.OtherChanges,
                          &AData.TaxBase,            &AData.Tax};
    const int at = KrStatementTaxLetters().indexOf(ALetter.trimmed().toUpper());
    return at < 0 ? nullptr : fields[at];
}

} // namespace

Currency TKrStatementTaxData::ValueOf(const QString& ALetter) const
{
    // The cast lets one look-up serve reading and writing; here the field is only read, so the
    // const promise holds.
    const Currency* f = TaxField(const_cast<TKrStatementTaxData&>(*this), ALetter);
    return f ? *f : Currency();
}

void TKrStatementTaxData::SetValue(const QString& ALetter, Currency AValue)
{
    if (Currency* f = TaxField(*this, ALetter))
        *f = AValue;
}

// In letters this is A + D + E + F + I - B - C - G - H. The stored TaxBase and Tax are neither
// read nor changed. A gross result of 1000 with exempt revenue of 200 and non-deductible costs of
// 50 gives 850. The result is not cut at zero, so a loss stays negative.
Currency TKrStatementTaxData::ComputedBase() const
{
    return GrossResult + TaxableRevenuePrior + NonDeductibleCosts + NonDeductibleCurrent + OtherChanges
           - ExemptRevenue - NonTaxableRevenue - DeductiblePrior - Losses;
}

// ---- General information ----

QString KrLegalFormStatementCode(TKrLegalForm ALegalForm)
{
    switch (ALegalForm) {
    case klfLimitedLiability: return QStringLiteral("17");
    case klfJointStock: return QStringLiteral("16");
    case klfSimpleJointStock: return QStringLiteral("PA");
    case klfLimitedPartnership: return QStringLiteral("20");
    case klfLimitedJointStockPartnership: return QStringLiteral("21");
    case klfGeneralPartnership: return QStringLiteral("18");
    case klfProfessionalPartnership: return QStringLiteral("15");
    case klfCivilPartnership: return QStringLiteral("19");
    case klfFoundation: return QStringLiteral("48");
    case klfAssociation: return QStringLiteral("55");
    case klfSoleTrader: return QStringLiteral("OG");
    default: return {};
    }
}

TKrStatementTexts KrStatementDefaultTexts(const TCompanySeat& ASeat, TKrStatementStructure AStructure, TKrLegalForm ALegalForm)
{
    using H = TKrStatementTextArrayHelper;
    TKrStatementTexts t;
    TKrSubjectData subject;
    subject.Seat = ASeat;
    subject.LegalForm = ALegalForm;
    // The company's data goes in first. SetText replaces a key that is already there, so the
    // answers below win if this call has filled one of the same keys.
    KrFillStatementTexts(subject, t);
    H::SetText(t, QStringLiteral("KONTYNUACJA"), QStringLiteral("1"));
    H::SetText(t, QStringLiteral("ZAGROZENIE"), QStringLiteral("1"));
    // With "2" here TKrStatementOptions::FromTexts treats the new statement as not audited, so
    // cash flow and equity changes start switched off.
    H::SetText(t, QStringLiteral("BADANIE"), QStringLiteral("2"));
    H::SetText(t, QStringLiteral("DANE_LACZNE"), QStringLiteral("2"));
    H::SetText(t, QStringLiteral("ZATRUDNIENIE"), QStringLiteral("0"));
    // Only the micro and small structures have a text on simplifications; for the other two this
    // function sets none.
    if (AStructure == kssMicro)
        H::SetText(t, QStringLiteral("UPROSZCZENIA"),
                   U("Jednostka sporządza sprawozdanie finansowe według załącznika nr 4 do ustawy o rachunkowości "
                     "(uproszczenia dla jednostek mikro)."));
    else if (AStructure == kssSmall)
        H::SetText(t, QStringLiteral("UPROSZCZENIA"),
                   U("Jednostka sporządza sprawozdanie finansowe według załącznika nr 5 do ustawy o rachunkowości "
                     "(uproszczenia dla jednostek małych)."));
    H::SetText(t, QStringLiteral("ZASADY_WYCENY"),
               U("Aktywa i pasywa wycenia się według zasad określonych w ustawie o rachunkowości: środki trwałe i "
                 "wartości niematerialne i prawne - według cen nabycia pomniejszonych o odpisy amortyzacyjne; "
                 "należności i zobowiązania - w kwocie wymaganej zapłaty; środki pieniężne - w wartości nominalnej."));
    H::SetText(t, QStringLiteral("ZASADY_WYNIKU"),
               U("Wynik finansowy ustala się w wariancie rachunku zysków i strat wybranym w zasadach rachunkowości "
                 "jednostki."));
    H::SetText(t, QStringLiteral("ZASADY_SPORZADZENIA"),
               U("Sprawozdanie finansowe sporządzono na podstawie ksiąg rachunkowych prowadzonych w programie Ardeno, "
                 "według wzoru odpowiedniego dla typu jednostki."));
    return t;
}

// ---- Array helpers ----

int TKrStatementPositionArrayHelper::IndexOf(const TKrStatementPositions& A, const QString& AElement)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Element == AElement)
            return i;
    return -1;
}

int TKrStatementLineArrayHelper::IndexOf(const TKrStatementLines& A, const QString& AElement)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Position.Element == AElement)
            return i;
    return -1;
}

// An element that is not in the list reads as 0, the same as a line whose value is 0. Use IndexOf
// where the difference matters.
Currency TKrStatementLineArrayHelper::ValueOf(const TKrStatementLines& A, const QString& AElement)
{
    const int i = IndexOf(A, AElement);
    return i < 0 ? Currency() : A.at(i).Value();
}

Currency TKrStatementLineArrayHelper::PreviousOf(const TKrStatementLines& A, const QString& AElement)
{
    const int i = IndexOf(A, AElement);
    return i < 0 ? Currency() : A.at(i).Previous;
}

// Matches part and element together, so amounts of different parts can share one list even when
// their element names are equal.
int TKrStatementAmountArrayHelper::IndexOf(const TKrStatementAmounts& A, TKrStatementPart APart,
                                           const QString& AElement)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Part == APart && A.at(i).Element == AElement)
            return i;
    return -1;
}

// Keys are compared without regard to case. A missing key and a key with an empty text both give
// an empty text.
QString TKrStatementTextArrayHelper::TextOf(const TKrStatementTexts& A, const QString& AKey)
{
    for (const TKrStatementText& t : A)
        if (t.Key.compare(AKey, Qt::CaseInsensitive) == 0)
            return t.Text;
    return {};
}

// Replaces the text of the first matching key, keeping that entry's place and spelling; otherwise
// appends a new entry with the key in upper case. An empty text is stored too and does not remove
// the entry.
void TKrStatementTextArrayHelper::SetText(TKrStatementTexts& A, const QString& AKey, const QString& AText)
{
    for (TKrStatementText& t : A)
        if (t.Key.compare(AKey, Qt::CaseInsensitive) == 0) {
            t.Text = AText;
            return;
        }
    A.append({AKey.toUpper(), AText});
}

// Id starts at 0 in a new note, so with several notes that still have 0 the first of them is
// returned.
int TKrStatementNoteArrayHelper::IndexOf(const TKrStatementNotes& A, qint32 AId)
{
    for (int i = 0; i < A.size(); ++i)
        if (A.at(i).Id == AId)
            return i;
    return -1;
}

void TKrStatementIssueArrayHelper::AddIssue(TKrStatementIssues& A, bool AIsError, const QString& AText,
                                            const QString& AAccountNumber)
{
    A.append({AIsError, AText, AAccountNumber});
}

// Warnings are left out of the count, so 0 does not mean that the list is empty.
int TKrStatementIssueArrayHelper::ErrorCount(const TKrStatementIssues& A)
{
    int n = 0;
    for (const TKrStatementIssue& i : A)
        n += i.IsError ? 1 : 0;
    return n;
}

// One entry per issue in list order, as in Texts, so the same index in both results belongs to the
// same issue.
QStringList TKrStatementIssueArrayHelper::KindTexts(const TKrStatementIssues& A)
{
    QStringList r;
    for (const TKrStatementIssue& i : A)
        r << i.KindText();
    return r;
}

QStringList TKrStatementIssueArrayHelper::Texts(const TKrStatementIssues& A)
{
    QStringList r;
    for (const TKrStatementIssue& i : A)
        r << i.Text;
    return r;
}
