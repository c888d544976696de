/*
 * Looks up JPK_KR_PD account markers in three fixed dictionaries and checks the markers set on
 * accounts against them. The code lists and the schema's path rows are merged once into shared
 * read-only tables, which the look-ups reach through a case-folded key. A marker's path then
 * drives the rest: its parts give the caption and display text, its first part the group, and the
 * group the account kind it suits. The account checks sit on top: the field and the unit type
 * choose the dictionary, an unknown or overlong code is an error, and a marker at odds with the
 * account's kind is a warning. Issues come back as a list with Polish texts, and nothing is
 * written to the accounts.
 */
#include "ledger/core/uKrMarkers.h"

#include "platform/rtl/Format.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// 244 codes, in the order of the official list
const char* const KrMarkersOther[] = {
    "BAAI1_W", "BAAI1_A", "BAAI1_U", "BAAI2_W", "BAAI2_A", "BAAI2_U", "BAAI3_W", "BAAI3_A", "BAAI3_U", "BAAI4_W",
    "BAAI4_A", "BAAII1a_W", "BAAII1a_A", "BAAII1a_U", "BAAII1b_W", "BAAII1b_A", "BAAII1b_U", "BAAII1c_W", "BAAII1c_A",
    "BAAII1c_U", "BAAII1d_W", "BAAII1d_A", "BAAII1d_U", "BAAII1e_W", "BAAII1e_A", "BAAII1e_U", "BAAII2_W", "BAAII2_A",
    "BAAII3_W", "BAAII3_A", "BAAIII1_W", "BAAIII1_A", "BAAIII2_W", "BAAIII2_A", "BAAIII3_W", "BAAIII3_A", "BAAIV1_W",
    "BAAIV1_A", "BAAIV1_U", "BAAIV2_W", "BAAIV2_A", "BAAIV2_U", "BAAIV3a_ULA_W", "BAAIV3a_ULA_A", "BAAIV3a_IPW_W",
    "BAAIV3a_IPW_A", "BAAIV3a_UP_W", "BAAIV3a_UP_A", "BAAIV3a_IDAF_W", "BAAIV3a_IDAF_A", "BAAIV3b_ULA_W",
    "BAAIV3b_ULA_A", "BAAIV3b_IPW_W", "BAAIV3b_IPW_A", "BAAIV3b_UP_W", "BAAIV3b_UP_A", "BAAIV3b_IDAF_W",
    "BAAIV3b_IDAF_A", "BAAIV3c_ULA_W", "BAAIV3c_ULA_A", "BAAIV3c_IPW_W", "BAAIV3c_IPW_A", "BAAIV3c_UP_W",
    "BAAIV3c_UP_A", "BAAIV3c_IDAF_W", "BAAIV3c_IDAF_A", "BAAIV4_W", "BAAIV4_A", "BAAV1_W", "BAAV1_A", "BAAV2_W",
    "BAAV2_A", "BABI1", "BABI1_O", "BABI1_A", "BABI2", "BABI2_O", "BABI2_A", "BABI3", "BABI3_O", "BABI3_A", "BABI4",
    "BABI4_O", "BABI4_A", "BABI5", "BABI5_A", "BABII1a_D12", "BABII1a_D12_A", "BABII1a_P12", "BABII1a_P12_A", "BABII1b",
    "BABII1b_A", "BABII2a_D12", "BABII2a_D12_A", "BABII2a_P12", "BABII2a_P12_A", "BABII2b", "BABII2b_A", "BABII3a_D12",
    "BABII3a_D12_A", "BABII3a_P12", "BABII3a_P12_A", "BABII3b", "BABII3b_A", "BABII3c_W", "BABII3c_A", "BABII3d_W",
    "BABII3d_A", "BABIII1a1_ULA_W", "BABIII1a1_ULA_A", "BABIII1a2_IPW_W", "BABIII1a2_IPW_A", "BABIII1a3_UP_W",
    "BABIII1a3_UP_A", "BABIII1a4_IKAF_W", "BABIII1a4_IKAF_A", "BABIII1b1_ULA_W", "BABIII1b1_ULA_A", "BABIII1b2_IPW_W",
    "BABIII1b2_IPW_A", "BABIII1b3_UP_W", "BABIII1b3_UP_A", "BABIII1b4_IKAF_W", "BABIII1b4_IKAF_A", "BABIII1c1_SPKR",
    "BABIII1c2_ISP", "BABIII1c2_ISP_A", "BABIII1c3_IAP", "BABIII1c3_IAP_A", "BABIII2_W", "BABIII2_A", "BABIV",
    "BABIV_A", "BAC", "BAD", "BPAI", "BPAIIWS", "BPAII_INN", "BPAII_ES_ZP", "BPAII_ES_ZR", "BPAIIIAWG", "BPAIII_INN",
    "BPAIVU", "BPAIVUW", "BPAIV_INN", "BPAIV_ES_ZP", "BPAIV_ES_ZR", "BPAV", "BPAV_ES_NZP", "BPAV_ES_NPR", "BPAV_ES_NSP",
    "BPAV_ES_NSR", "BPAVI", "BPAVII", "BPBI1", "BPBI2_D", "BPBI2_K", "BPBI3_D", "BPBI3_K", "BPBII1", "BPBII2",
    "BPBII3a", "BPBII3b", "BPBII3c", "BPBII3d", "BPBII3e", "BPBIII1a_D12", "BPBIII1a_P12", "BPBIII1b", "BPBIII2a_D12",
    "BPBIII2a_P12", "BPBIII2b", "BPBIII3a", "BPBIII3b", "BPBIII3c", "BPBIII3d_D12", "BPBIII3d_P12", "BPBIII3e",
    "BPBIII3f", "BPBIII3g", "BPBIII3h", "BPBIII3i", "BPBIII4", "BPBIV1", "BPBIV2_D", "BPBIV2_K", "RPAI_RKAI_POW",
    "RPAI_RKAI_POZ", "RPAII", "RPAIII", "RPAIV_RKAII_POW", "RPAIV_RKAII_POZ", "RPBI", "RPBII", "RPBIII", "RPBIV_AKC",
    "RPBIV_POZ", "RPBV", "RPBVI", "RPBVI_E", "RPBVII", "RPBVIII_RKBII_POW", "RPBVIII_RKBII_POZ", "RKBI_POW", "RKBI_POZ",
    "RKD", "RKE", "RPDI_RKGI_POW", "RPDI_RKGI_POZ", "RPDII_RKGII", "RPDIII_RKGIII", "RPDIV_RKGIV", "RPDIV_RKGIV_ZCP",
    "RPDIV_RKGIV_WF", "RPDIV_RKGIV_P", "RPEI_RKHI_POW", "RPEI_RKHI_POZ", "RPEII_RKHII", "RPEIII_RKHIII",
    "RPEIII_RKHIII_ZCP", "RPEIII_RKHIII_WF", "RPEIII_RKHIII_P", "RPGIa_RKJIa_POW_k", "RPGIa_RKJIa_POW_p",
    "RPGIb_RKJIb_POZ_k", "RPGIb_RKJIb_POZ_p", "RPGII_RKJII_POW", "RPGII_RKJII_POZ", "RPGIII_RKJIII_POW",
    "RPGIII_RKJIII_POZ", "RPGIV_RKJIV", "RPGV_RKJV_RK", "RPGV_RKJV_POZ", "RPHI_RKKI_POW", "RPHI_RKKI_POZ",
    "RPHII_RKKII_POW", "RPHII_RKKII_POZ", "RPHIII_RKKIII", "RPHIV_RKKIV_RK", "RPHIV_RKKIV_POZ", "RPJ_RKM_B",
    "RPJ_RKM_O", "RPK_RKN", "INNE",
};

// 109 codes, in the order of the official list
const char* const KrMarkersNonProfit[] = {
    "B6AAI1_W", "B6AAI1_A", "B6AAI1_U", "B6AAII1a_W", "B6AAII1a_A", "B6AAII1b_W", "B6AAII1b_A", "B6AAII1b_U",
    "B6AAII1c_W", "B6AAII1c_A", "B6AAII1c_U", "B6AAII1d_W", "B6AAII1d_A", "B6AAII1d_U", "B6AAII1e_W", "B6AAII1e_A",
    "B6AAII1e_U", "B6AAII2_W", "B6AAII2_A", "B6AAII3_W", "B6AAII3_A", "B6AAIII_W", "B6AAIII_A", "B6AAIV1_W",
    "B6AAIV1_A", "B6AAIV1_U", "B6AAIV2_W", "B6AAIV2_A", "B6AAIV2_U", "B6AAIV3_uia_W", "B6AAIV3_uia_A", "B6AAIV3_ipw_W",
    "B6AAIV3_ipw_A", "B6AAIV3_up_W", "B6AAIV3_up_A", "B6AAIV3_inne_W", "B6AAIV3_inne_A", "B6AAIV4_W", "B6AAIV4_A",
    "B6AAV_W", "B6AAV_A", "B6ABI1_W", "B6ABI1_OCE", "B6ABI1_A", "B6ABI2_W", "B6ABI2_OCE", "B6ABI_A", "B6ABI3_W",
    "B6ABI3_A", "B6ABII_W", "B6ABII_A", "B6ABIII_uia_W", "B6ABIII_uia_A", "B6ABIII_ipw_W", "B6ABIII_ipw_A",
    "B6ABIII_up_W", "B6ABIII_up_A", "B6ABIII_inne_W", "B6ABIII_inne_A", "B6ABIV_W", "B6ABIV_A", "B6AC", "B6PAI",
    "B6PAII", "B6PAIII", "B6PAIV", "B6PBI", "B6PBII", "B6PBIII", "B6PBIV", "R6AI_darowizny_PRYW", "R6AI_darowizny_PUBL",
    "R6AI_dotacje", "R6AI_subwencje", "R6AI_ofiarnosc", "R6AI_poddoch", "R6AI_SZ", "R6AI_inne_PRYW", "R6AI_inne_PUBL",
    "R6AII_sprzedaz", "R6AII_inne", "R6AIII_skladki", "R6AIII_inne", "R6BI_poddoch", "R6BII_poddoch", "R6BIII", "R6DI",
    "R6EI", "R6G", "R6I", "R6II", "R6III", "R6IV", "R6JI", "R6JII", "R6JIII", "R6KI", "R6KII", "R6KIII", "R6KIV",
    "R6KVI_RK", "R6KVI_POZ", "R6LI", "R6LII", "R6LIII", "R6LV_RK", "R6LV_POZ", "R6N", "INNE",
};

// 28 codes, in the order of the official list
const char* const KrMarkersIncomeTax[] = {
    "PD1", "PD1_1", "PD1_2", "PD1_3", "PD2", "PD4", "PD4_1", "PD4_2", "PD4_3", "PD5", "PD7", "PD8_1", "PD8_2", "PD1_PB",
    "PD1_PB_1", "PD1_PB_2", "PD1_PB_3", "PD2_PB", "PD3_PB", "PD4_PB", "PD4_PB_1", "PD4_PB_2", "PD4_PB_3", "PD5_PB",
    "PD6_PB", "PD7_PB", "PD8_PB_1", "PD8_PB_2",
};
// The array is taken by reference so that N comes from its type; a code added to a list needs no
// separate count, and a plain pointer does not compile here.
template <std::size_t N>
QStringList KrMarkerList(const char* const (&ACodes)[N])
{
    QStringList r;
    r.reserve(N);
    for (const char* c : ACodes)
        r.append(QString::fromLatin1(c));
    return r;
}

// Only ASCII letters are folded: a non-ASCII letter never matches a code through its upper case.
QString KrMarkerKey(const QString& ACode)
{
    QString r = ACode.trimmed();
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// The statement position of every code, as the official JPK_KR_PD schema documents it.
struct TKrSchemaPath {
    TKrMarkerDictionary Dictionary;
    const char* Code;
    const char* Path;
};
// The included text is spliced in as initializers of this array, so its rows must follow the
// member order: dictionary, code, path.
const TKrSchemaPath KrSchemaPaths[] = {
#include "KrMarkerPaths.inc"
};

// The slot number in each array is the numeric value of TKrMarkerDictionary, so the order of
// assignment in the constructor must agree with that enum; another dictionary needs larger arrays
// and loop bounds. Separate slots also keep apart a code that two lists share, such as INNE. Codes
// and Markers run in the same order, and Index maps a key to its position in Markers.
struct TKrMarkerTables {
    QStringList Codes[3];
    QHash<QString, bool> Keys[3];
    QList<TKrMarker> Markers[3];
    QHash<QString, int> Index[3];

    TKrMarkerTables()
    {
        Codes[0] = KrMarkerList(KrMarkersOther);
        Codes[1] = KrMarkerList(KrMarkersNonProfit);
        Codes[2] = KrMarkerList(KrMarkersIncomeTax);
        for (int i = 0; i < 3; ++i)
            for (const QString& c : Codes[i])
                Keys[i].insert(KrMarkerKey(c), true);
        // First pass: each listed code gets a provisional marker whose path is the code itself, so
        // a look-up finds it even without a schema row.
        for (int i = 0; i < 3; ++i) {
            const auto dictionary = static_cast<TKrMarkerDictionary>(i);
            for (const QString& c : Codes[i]) {
                // The size is read before the append, so it is the position the marker is about to
                // take: the first code gets 0, the second 1. With the two statements swapped, each
                // index would point one place too far.
                Index[i].insert(KrMarkerKey(c), static_cast<int>(Markers[i].size()));
                // Every code has its row in the schema; the code itself stands in only if one went missing.
                Markers[i].append(TKrMarker{dictionary, c, c});
            }
        }
        // Second pass: a schema row replaces the provisional marker in place, so the positions in
        // Index stay valid and the official order is kept. The code's spelling is then the row's.
        // A row whose code is not in the list of its dictionary is skipped, so the lists alone
        // decide which codes exist.
        for (const TKrSchemaPath& k : KrSchemaPaths) {
            const int i = static_cast<int>(k.Dictionary);
            const auto at = Index[i].constFind(KrMarkerKey(QString::fromLatin1(k.Code)));
            if (at != Index[i].constEnd())
                Markers[i][*at] = MakeKrMarker(k.Dictionary, {k.Code, k.Path});
        }
    }
};

// Built once on first use; thread-safe by the rules of function-local statics and read-only afterwards.
const TKrMarkerTables& KrMarkers()
{
    static const TKrMarkerTables tables;
    return tables;
}

} // namespace

// S_12_1 and S_12_2 share the dictionary chosen by the unit type, while S_12_3 has the same one
// for all units. Any unit type other than kutNonProfit falls to kmdOther.
TKrMarkerDictionary MarkerDictionaryFor(TKrMarkerField AField, TKrUnitType AUnitType)
{
    if (AField == kmfS12_3)
        return kmdIncomeTax;
    return AUnitType == kutNonProfit ? kmdNonProfit : kmdOther;
}

QString MarkerDictionaryCaption(TKrMarkerDictionary ADictionary)
{
    switch (ADictionary) {
    case kmdOther:
        return QStringLiteral("Jednostki pozostałe (mikro, małe, inne)");
    case kmdNonProfit:
        return QStringLiteral("Organizacje pożytku publicznego i organizacje pozarządowe");
    case kmdIncomeTax:
        return QStringLiteral("Podatek dochodowy (S_12_3)");
    }
    // Reached only with a value outside the cases above. As the switch has no default label,
    // compilers that check switches over enums can report an enumerator added without a caption.
    return {};
}

// Ignores surrounding blanks and ASCII letter case; a blank code does not exist in any dictionary.
bool MarkerExists(TKrMarkerDictionary ADictionary, const QString& ACode)
{
    const QString key = KrMarkerKey(ACode);
    return !key.isEmpty() && KrMarkers().Keys[static_cast<int>(ADictionary)].contains(key);
}

// The codes in official spelling and order, not the folded keys.
QStringList MarkerDictionaryCodes(TKrMarkerDictionary ADictionary) { return KrMarkers().Codes[static_cast<int>(ADictionary)]; }

QString MarkerFieldName(TKrMarkerField AField)
{
    switch (AField) {
    case kmfS12_1:
        return QStringLiteral("S_12_1");
    case kmfS12_2:
        return QStringLiteral("S_12_2");
    case kmfS12_3:
        return QStringLiteral("S_12_3");
    }
    return {};
}

QString MarkerFieldCaption(TKrMarkerField AField)
{
    switch (AField) {
    case kmfS12_1:
        return QStringLiteral("Znacznik konta (bilans, rachunek zysków i strat) - obowiązkowy");
    case kmfS12_2:
        return QStringLiteral("Dodatkowy znacznik konta (bilans, rachunek zysków i strat)");
    case kmfS12_3:
        return QStringLiteral("Znacznik podatku dochodowego - nieobowiązkowy");
    }
    return {};
}

// Empty for the income tax dictionary, which has no code of this sort; a caller must expect that
// and not take it for an unknown dictionary.
QString MarkerDictionaryCode(TKrMarkerDictionary ADictionary)
{
    switch (ADictionary) {
    case kmdOther:
        return QStringLiteral("ZOiS7");
    case kmdNonProfit:
        return QStringLiteral("ZOiS3");
    case kmdIncomeTax:
        return {};
    }
    return {};
}

// The markers stand in the same order as MarkerDictionaryCodes, so a position in one list is valid
// in the other.
QList<TKrMarker> MarkerDictionary(TKrMarkerDictionary ADictionary) { return KrMarkers().Markers[static_cast<int>(ADictionary)]; }

bool FindMarker(TKrMarkerDictionary ADictionary, const QString& ACode, TKrMarker& AMarker)
{
    // Cleared before the search, so a failed look-up leaves an empty marker and not the one from a
    // previous call.
    AMarker = TKrMarker{};
    const QString key = KrMarkerKey(ACode);
    const int i = static_cast<int>(ADictionary);
    const auto it = KrMarkers().Index[i].constFind(key);
    if (key.isEmpty() || it == KrMarkers().Index[i].constEnd())
        return false;
    AMarker = KrMarkers().Markers[i][*it];
    return true;
}

// A known code comes back in the dictionary's spelling whatever case it was typed in. An unknown
// one is only trimmed and keeps its case, so ValidateMarker can still quote it as entered.
QString NormalizeMarkerCode(TKrMarkerDictionary ADictionary, const QString& ACode)
{
    TKrMarker m;
    return FindMarker(ADictionary, ACode, m) ? m.Code : ACode.trimmed();
}

QStringList TKrMarker::PathParts() const
{
    // Empty parts are kept, so levels hold their positions, and an empty path gives one empty
    // part. The list therefore has at least one element, which Caption relies on when it takes the
    // last.
    QStringList parts = Path.split(u'|');
    for (QString& p : parts)
        p = p.trimmed();
    return parts;
}

QString TKrMarker::Caption() const
{
    return Path.isEmpty() ? QString() : PathParts().constLast();
}

// Drops the upper levels that would repeat on many markers: the first two of a path with three or
// more parts, the first of a path with two. "A|B|C|D" reads "C / D", "A|B" reads "B", and a single
// part stays. Income tax paths are shown whole.
QString TKrMarker::PathText() const
{
    if (Path.trimmed().isEmpty())
        return {};
    QStringList parts = PathParts();
    if (Dictionary != kmdIncomeTax) {
        if (parts.size() >= 3)
            parts = parts.mid(2);
        else if (parts.size() == 2)
            parts = parts.mid(1);
    }
    return parts.join(QStringLiteral(" / "));
}

// Decodes as UTF-8 because the paths may hold Polish letters, so the path rows must be stored in
// that encoding. The braces fill TKrMarker by position and depend on its member order.
TKrMarker MakeKrMarker(TKrMarkerDictionary ADictionary, const TKrMarkerData& AData)
{
    return TKrMarker{ADictionary, QString::fromUtf8(AData.Code), QString::fromUtf8(AData.Path)};
}

// Decided by the first part of the path in any letter case, not by the code's prefix. A marker
// still carrying its own code as the path therefore lands in kmgOther, or in kmgTaxItem in the
// income tax dictionary.
TKrMarkerGroup MarkerGroup(const TKrMarker& AMarker)
{
    const QString first = AMarker.PathParts().value(0);
    const auto is = [&](const char* AGroup) { return first.compare(QLatin1String(AGroup), Qt::CaseInsensitive) == 0; };
    if (AMarker.Dictionary == kmdIncomeTax)
        return is("POZABILANSOWE") ? kmgOffBalance : kmgTaxItem;
    if (is("AKTYWA"))
        return kmgAssets;
    if (is("PASYWA"))
        return kmgLiabilities;
    if (is("WYNIKOWE"))
        return kmgResult;
    return kmgOther;
}

// Compares folded keys in turn and returns the first match, or -1. It searches the given list,
// which may be a filtered one, so the position need not be that of the full dictionary.
int TKrMarkerArrayHelper::IndexOfCode(const QList<TKrMarker>& AArray, const QString& ACode)
{
    const QString key = KrMarkerKey(ACode);
    for (int i = 0; i < AArray.size(); ++i)
        if (KrMarkerKey(AArray.at(i).Code) == key)
            return i;
    return -1;
}

// Keeps two cases apart for the user: no marker gives an empty text, while a code missing from the
// dictionary gives a visible note.
QString MarkerDisplayText(TKrMarkerDictionary ADictionary, const QString& ACode)
{
    if (ACode.trimmed().isEmpty())
        return {};
    TKrMarker m;
    return FindMarker(ADictionary, ACode, m) ? m.Caption() : QStringLiteral("(spoza słownika)");
}

// On false AKind is left as it was, so the caller must test the result before using it. Tax,
// off-balance and ungrouped markers suggest no kind.
bool MarkerAccountKind(const TKrMarker& AMarker, TKrAccountKind& AKind)
{
    switch (MarkerGroup(AMarker)) {
    case kmgAssets:
        AKind = kakAsset;
        return true;
    case kmgLiabilities:
        AKind = kakLiability;
        return true;
    case kmgResult:
        // The second level of the path separates revenue from cost: "Przychody" in any letter case
        // contains the stem and gives kakRevenue. Everything else in the result group, a missing
        // second level included, counts as cost.
        AKind = AMarker.PathParts().value(1).toLower().contains(u"przychod") ? kakRevenue : kakCost;
        return true;
    default:
        return false;
    }
}

// Returns the text as stored on the account, untrimmed; the checks that use it trim or fold it
// themselves.
QString AccountMarker(TKrMarkerField AField, const TKrAccount& AAccount)
{
    switch (AField) {
    case kmfS12_1:
        return AAccount.MarkerS12_1;
    case kmfS12_2:
        return AAccount.MarkerS12_2;
    case kmfS12_3:
        return AAccount.MarkerS12_3;
    }
    return {};
}

// Returns an empty text when there is nothing to report. A blank code passes for every field,
// S_12_1 included, because whether a marker is required depends on the account's place in the
// chart, which CheckAccountMarkers knows and this function does not.
QString ValidateMarker(TKrMarkerField AField, TKrUnitType AUnitType, const QString& ACode)
{
    const QString code = ACode.trimmed();
    const TKrMarkerDictionary dictionary = MarkerDictionaryFor(AField, AUnitType);
    if (code.isEmpty())
        return {};
    // Tested before the dictionary so that an overlong text gets the message about its length: 41
    // characters stop here, 40 go on to the look-up. Surrounding blanks are not counted.
    if (code.size() > 40)
        return Format(QStringLiteral("Znacznik %s może mieć najwyżej %d znaków."), MarkerFieldName(AField), 40);
    if (MarkerExists(dictionary, code))
        return {};
    return Format(QStringLiteral("Znacznika %s „%s” nie ma w słowniku „%s” (schemat JPK_KR_PD)."), MarkerFieldName(AField),
                  code, MarkerDictionaryCaption(dictionary));
}

QString CheckMarkerAgainstAccountKind(TKrAccountKind AKind, TKrMarkerDictionary ADictionary, const QString& ACode)
{
    TKrMarker m;
    // An unknown code gives no warning here, since ValidateMarker already reports it as an error.
    if (ADictionary == kmdIncomeTax || !FindMarker(ADictionary, ACode, m))
        return {};
    const TKrMarkerGroup group = MarkerGroup(m);
    // An account kind in neither of these two sets gets no warning whatever its marker. Within the
    // balance sheet the side is not compared: an asset account with a liabilities marker passes,
    // and so does kakAssetLiability with either.
    const bool result = AKind == kakCost || AKind == kakRevenue;
    const bool balance = AKind == kakAsset || AKind == kakLiability || AKind == kakAssetLiability;
    if ((group == kmgAssets || group == kmgLiabilities) && result)
        return Format(QStringLiteral("Konto wynikowe ma znacznik bilansu %s."), m.Code);
    if (group == kmgResult && balance)
        return Format(QStringLiteral("Konto bilansowe ma znacznik rachunku zysków i strat %s."), m.Code);
    return {};
}

// An account counts as a parent when another account's number names it as its parent. The callers
// must therefore pass the full chart of one year: in a partial list an account whose sub-accounts
// were left out looks like a leaf and is asked for a marker.
QSet<QString> ParentAccountNumbers(const QList<TKrAccount>& AAccounts)
{
    QSet<QString> parents;
    for (const TKrAccount& a : AAccounts) {
        const QString parent = ParentAccountNumber(a.Number);
        if (!parent.isEmpty())
            parents.insert(parent);
    }
    return parents;
}

// Copies the id, number and name, so the issue can be shown after the account list is gone. The
// initializer fills the fields by position.
TKrMarkerIssue MakeMarkerIssue(const TKrAccount& AAccount, TKrMarkerField AField, const QString& AText, bool AIsError)
{
    return TKrMarkerIssue{AAccount.Id, AAccount.Number, AAccount.Name, AField, AText, AIsError};
}

QList<TKrAccount> LeafAccountsWithoutMarker(const QList<TKrAccount>& AAccounts)
{
    const QSet<QString> parents = ParentAccountNumbers(AAccounts);
    QList<TKrAccount> r;
    // The same condition as the missing-marker error in CheckAccountMarkers; the two must change
    // together, or this list and the reported errors will disagree.
    for (const TKrAccount& a : AAccounts)
        if (!parents.contains(a.Number) && a.MarkerS12_1.trimmed().isEmpty())
            r.append(a);
    return r;
}

// Issues follow the order of the accounts and, within an account, the missing marker first and
// then the fields S_12_1 to S_12_3. In a non-profit unit BABI1 is an error, because the code is
// only in the list for other units.
QList<TKrMarkerIssue> CheckAccountMarkers(const QList<TKrAccount>& AAccounts, TKrUnitType AUnitType)
{
    const QSet<QString> parents = ParentAccountNumbers(AAccounts);
    QList<TKrMarkerIssue> r;
    for (const TKrAccount& a : AAccounts) {
        const auto add = [&](TKrMarkerField AField, const QString& AText, bool AIsError) {
            r.append(MakeMarkerIssue(a, AField, AText, AIsError));
        };
        // Only leaf accounts must have S_12_1. A parent account may leave it blank, but a marker
        // it does carry goes through the checks below like any other.
        if (!parents.contains(a.Number) && a.MarkerS12_1.trimmed().isEmpty())
            add(kmfS12_1, QStringLiteral("Brak znacznika S_12_1"), true);
        for (TKrMarkerField field : {kmfS12_1, kmfS12_2, kmfS12_3}) {
            const QString code = AccountMarker(field, a);
            const QString error = ValidateMarker(field, AUnitType, code);
            if (!error.isEmpty()) {
                add(field, error, true);
                // A code that failed validation is not compared with the account's kind, so a
                // field yields at most one issue in this loop.
                continue;
            }
            // Income tax markers name no side of the balance sheet or result, so there is nothing
            // to compare with the kind.
            if (field == kmfS12_3)
                continue;
            const QString warning = CheckMarkerAgainstAccountKind(a.Kind, MarkerDictionaryFor(field, AUnitType), code);
            // A mismatch with the kind is added as a warning, so ErrorCount does not include it.
            if (!warning.isEmpty())
                add(field, warning, false);
        }
    }
    return r;
}

// Counts errors alone; a list holding only warnings gives 0 although it is not empty.
int TKrMarkerIssueArrayHelper::ErrorCount() const
{
    int n = 0;
    for (const TKrMarkerIssue& i : Issues)
        n += i.IsError ? 1 : 0;
    return n;
}

// Joins errors and warnings alike in list order. The number must match exactly, so issues of
// sub-accounts are not gathered under their parent; an account without issues gives an empty text.
QString TKrMarkerIssueArrayHelper::TextsOf(const QString& ANumber) const
{
    QStringList texts;
    for (const TKrMarkerIssue& i : Issues)
        if (i.AccountNumber == ANumber)
            texts.append(i.Text);
    return texts.join(QStringLiteral("; "));
}
