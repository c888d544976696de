/*
 * Gives every UTF-16 unit a triple of sort weights, kept in one table built on first use, and
 * compares two texts by walking that table level by level. The primary pass decides first; the
 * secondary and tertiary passes run only when the earlier levels tied and the caller has not
 * switched them off. Accent folding works without the table, through two parallel letter strings,
 * and when asked for it runs before the first pass. Case mapping is left to Qt.
 */
#include "platform/data/PolishText.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Paired by index with kPolishPlain: ł at position 3 becomes l at position 3. A letter added to
// one string needs its partner at the same place in the other.
const char16_t kPolishAccented[] = u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ";
const char16_t kPolishPlain[] = u"acelnoszzACELNOSZZ";
// The position is the sort order (a 0, ą 1, b 2), so moving a letter makes indexes already sorted
// by these collations disagree with the comparison.
const char16_t kPolishAlphabet[] = u"aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźż";

// Weights of one UTF-16 unit: Primary 0 means ignorable at the first level (combining marks).
struct TPolishWeights {
    std::uint32_t Primary = 0;
    std::uint16_t Secondary = 0; // diacritic other than the Polish letters' own
    std::uint8_t Tertiary = 0;   // 1 for an upper-case letter
};

class TPolishWeightTable {
public:
    TPolishWeightTable() : FTable(0x10000)
    {
        for (std::uint32_t u = 0; u < 0x10000; ++u)
            FTable[u] = Compute(QChar(static_cast<char16_t>(u)));
    }
    const TPolishWeights& operator[](char16_t c) const { return FTable[c]; }

private:
    static int AlphabetIndex(QChar c)
    {
        for (int i = 0; kPolishAlphabet[i]; ++i)
            if (kPolishAlphabet[i] == c.unicode())
                return i;
        return -1;
    }

    // Primary weights lie in bands: signs from 1, digits from 0x10000, alphabet letters from
    // 0x20000, other letters from 0x30000, surrogates from 0x40000. For example ł has alphabet
    // index 15 and gets 0x2000F.
    static TPolishWeights Compute(QChar c)
    {
        TPolishWeights w;
        if (c.isSurrogate()) {
            w.Primary = 0x40000u + c.unicode();
            return w;
        }
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing) {
            w.Secondary = c.unicode();
            return w;
        }
        QChar lower = c.toLower();
        w.Tertiary = (lower != c) ? 1 : 0;
        // The digit's value is the weight, so the same digit in another script compares equal to
        // the ASCII one.
        if (c.isDigit() && c.digitValue() >= 0) {
            w.Primary = 0x10000u + static_cast<std::uint32_t>(c.digitValue());
            return w;
        }
        if (c.isLetter()) {
            int idx = AlphabetIndex(lower);
            if (idx < 0) {
                // Another accented Latin letter: its base letter at the first level, the accent at the second.
                const QString d = lower.decomposition();
                // Example: é splits into e and U+0301, so it takes the primary weight of e and
                // 0x0301 as its secondary.
                if (d.size() >= 2 && c.decompositionTag() == QChar::Canonical) {
                    idx = AlphabetIndex(d[0]);
                    if (idx >= 0)
                        w.Secondary = d[1].unicode();
                }
            }
            w.Primary = idx >= 0 ? 0x20000u + static_cast<std::uint32_t>(idx) : 0x30000u + lower.unicode();
            return w;
        }
        w.Primary = 1u + c.unicode(); // blanks, punctuation and symbols
        return w;
    }

    std::vector<TPolishWeights> FTable;
};

const TPolishWeightTable& PolishWeights()
{
    static const TPolishWeightTable table;
    return table;
}

// Compares the weights of one level over both texts, skipping units whose weight there is zero
// (ignorable), and answers -1, 0 or 1.
template <typename Get>
int PolishCompareLevel(QStringView A, QStringView B, Get AGet)
{
    const TPolishWeightTable& t = PolishWeights();
    qsizetype i = 0, j = 0;
    for (;;) {
        std::uint32_t wa = 0, wb = 0;
        while (i < A.size() && (wa = AGet(t[A[i].unicode()])) == 0)
            ++i;
        while (j < B.size() && (wb = AGet(t[B[j].unicode()])) == 0)
            ++j;
        const bool endA = i >= A.size(), endB = j >= B.size();
        // The text that ends first sorts first: "ala" comes before "alan".
        if (endA || endB)
            return endA && endB ? 0 : (endA ? -1 : 1);
        if (wa != wb)
            return wa < wb ? -1 : 1;
        ++i;
        ++j;
    }
}

// The per-position secondary and tertiary levels compare the sequence of non-ignorable units
// (base letters with their marks folded in order).
int PolishCompareSecondary(QStringView A, QStringView B)
{
    const TPolishWeightTable& t = PolishWeights();
    qsizetype i = 0, j = 0;
    for (;;) {
        const bool endA = i >= A.size(), endB = j >= B.size();
        if (endA || endB)
            return endA && endB ? 0 : (endA ? -1 : 1);
        // Zero weights take part here, unlike in PolishCompareLevel, so the place of an accent
        // counts: "resumé" sorts before "résume", which already differs at the second unit.
        const std::uint16_t wa = t[A[i].unicode()].Secondary, wb = t[B[j].unicode()].Secondary;
        if (wa != wb)
            return wa < wb ? -1 : 1;
        ++i;
        ++j;
    }
}

} // namespace

QString PolishRemoveAccents(QStringView AText)
{
    QString r = AText.toString();
    for (QChar& c : r) {
        if (c.unicode() < 0x80)
            continue;
        for (int k = 0; kPolishAccented[k]; ++k)
            if (kPolishAccented[k] == c.unicode()) {
                c = QChar(kPolishPlain[k]);
                break;
            }
    }
    return r;
}

int PolishCompare(QStringView A, QStringView B, bool AIgnoreCase, bool AIgnoreAccents)
{
    // Declared outside the block because A and B become views into them and are read until the
    // end.
    QString foldedA, foldedB;
    if (AIgnoreAccents) {
        foldedA = PolishRemoveAccents(A);
        foldedB = PolishRemoveAccents(B);
        A = foldedA;
        B = foldedB;
    }
    if (int r = PolishCompareLevel(A, B, [](const TPolishWeights& w) { return w.Primary; }))
        return r;
    if (!AIgnoreAccents)
        if (int r = PolishCompareSecondary(A, B))
            return r;
    if (!AIgnoreCase)
        if (int r = PolishCompareLevel(A, B, [](const TPolishWeights& w) {
                // One is added so that a lower-case letter weighs 1 and is not skipped as
                // ignorable; an upper-case one weighs 2.
                return w.Primary == 0 ? 0u : 1u + w.Tertiary;
            }))
            return r;
    return 0;
}

QString PolishUpper(QStringView AText)
{
    return AText.toString().toUpper();
}

QString PolishLower(QStringView AText)
{
    return AText.toString().toLower();
}
