/*
 * Reads a document's fields at the places a supplier's template remembers. The layout text becomes
 * words, rows and pages; runs of up to four words in a row are the candidates, and
 * TryReadFieldValue decides which of them can hold a field. FindTemplateFieldValue searches around
 * the remembered label first and falls back to the remembered box. ProposeFromTemplate gathers the
 * values, and ProposeWithTemplate fills the gaps from a generic proposal. The learning code uses
 * the same span readers, so a change to them alters both what is learned and what is found.
 */
#include "ocr/uDocumentTemplate.h"

#include "platform/rtl/Rounding.h"

#include <cmath>

namespace {

// A place in fractions of the page width and height, not in pixels.
struct TDtPoint {
    double X = 0;
    double Y = 0;
};

// Amounts are measured by their right edge: in a right-aligned column a longer figure grows to the
// left, and its left edge moves.
bool DtIsAmount(const TDocumentTemplateField& AField)
{
    return AField.Field == TDocumentProposalField::dpfAmount;
}

// Sum of the horizontal and vertical offsets: 0.03 across and 0.02 down make 0.05.
double DtDistance(TDtPoint A, TDtPoint B)
{
    return std::abs(A.X - B.X) + std::abs(A.Y - B.Y);
}

// Distances are compared with the limits as kept to the template's precision, so that a value exactly at
// the limit is not lost to binary noise.
bool DtWithin(double ADistance, double ALimit)
{
    // Rounds to five decimals first, so 0.060004 still passes a limit of 0.06.
    return RoundTo(ADistance, -5, TRoundingMode::HalfEven) <= ALimit;
}

// The reference point of a run: its top, with the right edge for an amount and the left edge for
// other fields. DtValueBoxPoint must pick the same corner of the remembered box, or the distances
// lose their meaning.
TDtPoint DtSpanPoint(const TLayoutData& AData, const TWordSpan& ASpan, bool AAmount)
{
    const TDocumentPageSize size = AData.PageSize(AData.Rows[ASpan.Row].Page);
    // The cast keeps the division from being done in integers, where nearly every fraction would
    // become 0; 1240 of 2480 has to give 0.5.
    return TDtPoint{(AAmount ? ASpan.Bounds.Right : ASpan.Bounds.Left) / static_cast<double>(size.Width),
                    ASpan.Bounds.Top / static_cast<double>(size.Height)};
}

TDtPoint DtValueBoxPoint(const TDocumentTemplateBox& ABox, bool AAmount)
{
    return TDtPoint{AAmount ? ABox.Right : ABox.Left, ABox.Top};
}

// A label on the left is measured by its right edge, the one facing the value; a label above by
// its left edge, except for amounts. The remembered and the found label both pass through here, so
// their difference is a true shift.
TDtPoint DtAnchorBoxPoint(const TDocumentTemplateBox& ABox, const TDocumentTemplateField& AField)
{
    const bool right = DtIsAmount(AField) || AField.AnchorKind == TDocumentAnchorKind::dakLeft;
    return TDtPoint{right ? ABox.Right : ABox.Left, ABox.Top};
}

QString DtTrimmedWord(const TDocumentLayoutWord& AWord)
{
    return OcrTrimText(AWord.Text);
}

// Keeps the readable run closest to a target point. One instance serves one search, as nothing
// resets it.
struct TDtBest {
    bool Found = false;
    double Distance = 0;
    TWordSpan Span;
    TFieldValue Value;

    void Offer(const TLayoutData& AData, const TDocumentTemplateField& AField, const TWordSpan& ASpan, TDtPoint ATarget)
    {
        TFieldValue value;
        // Unreadable runs are dropped before their distance is measured, so a nearby plain word
        // cannot push out a value further away.
        if (!TryReadFieldValue(AData, AField, ASpan, value))
            return;
        const double distance = DtDistance(DtSpanPoint(AData, ASpan, DtIsAmount(AField)), ATarget);
        // On equal distances the run offered first stays, which makes the result follow reading
        // order.
        if (!Found || distance < Distance) {
            Found = true;
            Distance = distance;
            Span = ASpan;
            Value = value;
        }
    }
};

} // namespace

// Rows are built from Words, so the words must be read first. Spans index the words within a row,
// not the Words list.
TLayoutData LayoutDataFromText(const QString& ALayoutText)
{
    TLayoutData data;
    data.Words = LayoutWordsFromText(ALayoutText);
    data.Rows = BuildRows(data.Words);
    data.Pages = LayoutPagesFromText(ALayoutText);
    return data;
}

// The row and both word indexes must exist, with AFirst not above ALast; nothing is checked here.
// The bounds enclose all words of the run.
TWordSpan MakeWordSpan(const TLayoutData& AData, int32_t ARow, int32_t AFirst, int32_t ALast)
{
    TWordSpan span{ARow, AFirst, ALast, {}};
    const QList<TDocumentLayoutWord>& words = AData.Rows[ARow].Words;
    span.Bounds = words[AFirst].Bounds;
    for (int32_t i = AFirst + 1; i <= ALast; ++i) {
        span.Bounds.Left = std::min(span.Bounds.Left, words[i].Bounds.Left);
        span.Bounds.Top = std::min(span.Bounds.Top, words[i].Bounds.Top);
        span.Bounds.Right = std::max(span.Bounds.Right, words[i].Bounds.Right);
        span.Bounds.Bottom = std::max(span.Bounds.Bottom, words[i].Bounds.Bottom);
    }
    return span;
}

// A row of five words gives 4 + 4 + 3 + 2 + 1 = 14 runs. An empty row gives none, because last is
// then -1.
QList<TWordSpan> CandidateSpans(const TLayoutData& AData, int32_t ARow)
{
    QList<TWordSpan> spans;
    const int32_t last = static_cast<int32_t>(AData.Rows[ARow].Words.size()) - 1;
    for (int32_t j = 0; j <= last; ++j)
        for (int32_t k = j; k <= std::min(j + 3, last); ++k)
            spans << MakeWordSpan(AData, ARow, j, k);
    return spans;
}

// Folds the word and strips signs from its ends only: "Nr:" becomes "NR" and "(12/2024)" becomes
// "12/2024", with the slash inside kept. A word made of signs alone becomes empty, which callers
// take as punctuation.
QString NormalizeLayoutWord(const QString& AText)
{
    static const QString strip = QStringLiteral(".,:;!?()[]\"'*#-/|");
    const QString folded = UpperAsciiText(OcrTrimText(AText));
    qsizetype first = 0, last = folded.size();
    while (first < last && strip.contains(folded[first]))
        ++first;
    while (last > first && strip.contains(folded[last - 1]))
        --last;
    return folded.mid(first, last - first);
}

QString SpanRawText(const TLayoutData& AData, const TWordSpan& ASpan)
{
    QStringList texts;
    for (int32_t i = ASpan.First; i <= ASpan.Last; ++i)
        texts << AData.Rows[ASpan.Row].Words[i].Text;
    return texts.join(u' ');
}

// Punctuation words are left out, so "Nr :" and "Nr" give the same label. FindAnchorSpans splits
// the stored text at these spaces again.
QString SpanLabelText(const TLayoutData& AData, const TWordSpan& ASpan)
{
    QStringList texts;
    for (int32_t i = ASpan.First; i <= ASpan.Last; ++i) {
        const QString word = NormalizeLayoutWord(AData.Rows[ASpan.Row].Words[i].Text);
        if (!word.isEmpty())
            texts << word;
    }
    return texts.join(u' ');
}

// Signs are cut only from the outer ends of the run: "#FV/12," becomes "FV/12".
QString SpanValueText(const TLayoutData& AData, const TWordSpan& ASpan, const QString& ASeparator)
{
    QStringList texts;
    for (int32_t i = ASpan.First; i <= ASpan.Last; ++i) {
        QString word = DtTrimmedWord(AData.Rows[ASpan.Row].Words[i]);
        if (i == ASpan.First)
            while (!word.isEmpty() && QStringLiteral("#:(").contains(word.front()))
                word.remove(0, 1);
        if (i == ASpan.Last)
            while (!word.isEmpty() && QStringLiteral(".,;:)").contains(word.back()))
                word.chop(1);
        // A word with nothing left spoils the whole run, so a stray colon cannot become part of a
        // number; the shorter run without it is a candidate of its own.
        if (word.isEmpty())
            return QString();
        texts << word;
    }
    return texts.join(ASeparator);
}

bool HasDigit(const QString& AText)
{
    return std::any_of(AText.cbegin(), AText.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The form in which numbers are compared: folded and without spaces, so differences in case and
// spacing do not matter.
QString NumberKey(const QString& AText)
{
    QString key = UpperAsciiText(AText);
    key.remove(u' ');
    return key;
}

// Accepts only the tightest run that holds a date. ADate is unchanged on failure.
bool TryReadSpanDate(const TLayoutData& AData, const TWordSpan& ASpan, TDateTime& ADate)
{
    // A run must end in a word with a digit, which rules out text trailing behind the value.
    if (!HasDigit(AData.Rows[ASpan.Row].Words[ASpan.Last].Text))
        return false;
    TDateTime date = 0;
    if (!FirstDateInText(SpanRawText(AData, ASpan), date))
        return false;
    if (ASpan.Last > ASpan.First) {
        TDateTime other = 0;
        // If the run still holds a date without its first or last word, that shorter run is the
        // right one. "Data 12.05.2024" is refused because "12.05.2024" alone suffices.
        if (FirstDateInText(SpanRawText(AData, MakeWordSpan(AData, ASpan.Row, ASpan.First + 1, ASpan.Last)), other) ||
            FirstDateInText(SpanRawText(AData, MakeWordSpan(AData, ASpan.Row, ASpan.First, ASpan.Last - 1)), other))
            return false;
    }
    ADate = date;
    return true;
}

// Accepts an amount only from the run that covers all of it and nothing more, so that neither part
// of a figure nor its neighbours slip in.
bool TryReadSpanAmount(const TLayoutData& AData, const TWordSpan& ASpan, Currency& AAmount)
{
    if (!HasDigit(AData.Rows[ASpan.Row].Words[ASpan.Last].Text))
        return false;
    Currency amount;
    if (!ParseAmountCell(SpanRawText(AData, ASpan), amount))
        return false;
    Currency other;
    // A shorter run with the same amount means this one carries a surplus word. Only equality
    // counts: "1 234,56" without its first word reads 234,56, a different amount, so the full run
    // stands.
    if (ASpan.Last > ASpan.First &&
        ((ParseAmountCell(SpanRawText(AData, MakeWordSpan(AData, ASpan.Row, ASpan.First, ASpan.Last - 1)), other) && other == amount) ||
         (ParseAmountCell(SpanRawText(AData, MakeWordSpan(AData, ASpan.Row, ASpan.First + 1, ASpan.Last)), other) && other == amount)))
        return false;
    // If the word before also fits, this run is only the tail of a larger figure: "234,56" after a
    // "1" is refused in favour of "1 234,56".
    if (ASpan.First > 0 && ParseAmountCell(SpanRawText(AData, MakeWordSpan(AData, ASpan.Row, ASpan.First - 1, ASpan.Last)), other))
        return false;
    AAmount = amount;
    return true;
}

// Fills only the member of AValue that belongs to the field. Kind, contractor and currency have no
// place on the page and give false.
bool TryReadFieldValue(const TLayoutData& AData, const TDocumentTemplateField& AField, const TWordSpan& ASpan, TFieldValue& AValue)
{
    switch (AField.Field) {
    case TDocumentProposalField::dpfNumber: {
        // A number has no format of its own to check, so the run must have as many words as the
        // learned one; a count of 0 is treated as 1.
        if (ASpan.Last - ASpan.First + 1 != std::max(AField.WordCount, 1))
            return false;
        // Follows the learned spelling: words are joined with a space only if the remembered
        // number had one.
        const QString text = SpanValueText(AData, ASpan, AField.Value.contains(u' ') ? QStringLiteral(" ") : QString());
        if (text.isEmpty() || !HasDigit(text) || text.size() > 60)
            return false;
        AValue.Text = text;
        return true;
    }
    case TDocumentProposalField::dpfDate:
        return TryReadSpanDate(AData, ASpan, AValue.Date);
    case TDocumentProposalField::dpfAmount: {
        Currency amount;
        // Negative amounts are refused, while zero is accepted.
        if (!TryReadSpanAmount(AData, ASpan, amount) || amount < Currency())
            return false;
        AValue.Amount = amount;
        return true;
    }
    default:
        return false;
    }
}

// Finds each place where the label's words follow one another in a row, ignoring case and
// punctuation. An empty label finds nothing.
QList<TWordSpan> FindAnchorSpans(const TLayoutData& AData, const QString& AAnchor)
{
    QList<TWordSpan> spans;
    const QStringList pieces = AAnchor.split(u' ', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return spans;
    for (int32_t r = 0; r < AData.Rows.size(); ++r) {
        // Each folded word keeps its index in the row, because skipped punctuation shifts the
        // positions. "Nr : faktury" matches "NR FAKTURY" at list positions 0 and 1, yet the span
        // runs from word 0 to word 2.
        QList<std::pair<QString, int32_t>> words;
        const QList<TDocumentLayoutWord>& rowWords = AData.Rows[r].Words;
        for (int32_t i = 0; i < rowWords.size(); ++i) {
            const QString folded = NormalizeLayoutWord(rowWords[i].Text);
            if (!folded.isEmpty())
                words << std::pair(folded, i);
        }
        for (qsizetype start = 0; start + pieces.size() <= words.size(); ++start) {
            bool match = true;
            for (qsizetype p = 0; p < pieces.size() && match; ++p)
                match = words[start + p].first == pieces[p];
            if (match)
                spans << MakeWordSpan(AData, r, words[start].second, words[start + pieces.size() - 1].second);
        }
    }
    return spans;
}

// Looks for the value around one occurrence of the label. ASpan and AValue are written only on
// success.
bool FindValueNearAnchor(const TLayoutData& AData, const TDocumentTemplateField& AField, const TWordSpan& AAnchor, TWordSpan& ASpan,
                         TFieldValue& AValue)
{
    const TDocumentLayoutRow& anchorRow = AData.Rows[AAnchor.Row];
    const TDocumentPageSize size = AData.PageSize(anchorRow.Page);
    const TDtPoint box = DtValueBoxPoint(AField.Box, DtIsAmount(AField));
    const TDtPoint anchorBox = DtAnchorBoxPoint(AField.AnchorBox, AField);
    const TDtPoint found = DtAnchorBoxPoint(PageFractionBox(AAnchor.Bounds, size.Width, size.Height), AField);
    // Moves the remembered distance to where the label stands now: with the label at 0.20 and the
    // value at 0.25 when learned, a label found at 0.22 puts the value at 0.27.
    const TDtPoint expected{found.X + (box.X - anchorBox.X), found.Y + (box.Y - anchorBox.Y)};
    TDtBest best;
    if (AField.AnchorKind == TDocumentAnchorKind::dakLeft) {
        // Only runs that start after the label are offered. There is no distance limit here, as
        // the shared row already ties the value to the label.
        for (const TWordSpan& span : CandidateSpans(AData, AAnchor.Row))
            if (span.First > AAnchor.Last)
                best.Offer(AData, AField, span, expected);
    } else if (AField.AnchorKind == TDocumentAnchorKind::dakAbove) {
        // The learned gap between label and value in units of this page, not below 0 in case the
        // two boxes overlapped.
        const int32_t gap = std::max(OcrRound((AField.Box.Top - AField.AnchorBox.Bottom) * size.Height), 0);
        const int32_t rowHeight = std::max(anchorRow.Bottom - anchorRow.Top, 1);
        // Allows two row heights beyond the learned gap: a label ending at 1000 with a gap of 35
        // and a height of 40 reaches down to 1115. The sum is made in 64 bits so that it cannot
        // overflow.
        const int64_t limit = static_cast<int64_t>(anchorRow.Bottom) + gap + 2LL * rowHeight;
        for (int32_t r = AAnchor.Row + 1; r < AData.Rows.size(); ++r) {
            if (AData.Rows[r].Page != anchorRow.Page || AData.Rows[r].Top > limit)
                break;
            for (const TWordSpan& span : CandidateSpans(AData, r))
                best.Offer(AData, AField, span, expected);
        }
        // Several rows were searched, so the nearest readable value may still belong to something
        // else; further than 0.15 from the expected point it is refused.
        if (best.Found && !DtWithin(best.Distance, 0.15))
            return false;
    }
    if (!best.Found)
        return false;
    ASpan = best.Span;
    AValue = best.Value;
    return true;
}

// The way without a label: the readable run nearest to the remembered box on the remembered page,
// where a page below 1 is read as 1.
bool FindValueByBox(const TLayoutData& AData, const TDocumentTemplateField& AField, TWordSpan& ASpan, TFieldValue& AValue)
{
    const int32_t page = std::max(AField.Page, 1);
    const TDtPoint target = DtValueBoxPoint(AField.Box, DtIsAmount(AField));
    TDtBest best;
    for (int32_t r = 0; r < AData.Rows.size(); ++r)
        if (AData.Rows[r].Page == page)
            for (const TWordSpan& span : CandidateSpans(AData, r))
                best.Offer(AData, AField, span, target);
    // With no label to confirm the value, the limit is much tighter than the 0.15 used below a
    // label.
    if (!best.Found || !DtWithin(best.Distance, 0.06))
        return false;
    ASpan = best.Span;
    AValue = best.Value;
    return true;
}

// Tries the occurrences of the label one by one, the closest to its remembered place first, and
// takes the first that yields a value. Without a usable label, or when none yields anything, the
// box decides.
bool FindTemplateFieldValue(const TLayoutData& AData, const TDocumentTemplateField& AField, TWordSpan& ASpan, TFieldValue& AValue)
{
    if (AField.AnchorKind != TDocumentAnchorKind::dakNone && !AField.Anchor.isEmpty()) {
        struct TKeyed {
            double Key;
            TWordSpan Span;
        };
        QList<TKeyed> occurrences;
        for (const TWordSpan& span : FindAnchorSpans(AData, AField.Anchor)) {
            const int32_t page = AData.Rows[span.Row].Page;
            const TDocumentPageSize size = AData.PageSize(page);
            const TDocumentTemplateBox box = PageFractionBox(span.Bounds, size.Width, size.Height);
            // Another page costs as much as a shift by a whole page width or height, so the same
            // page is normally tried first.
            occurrences << TKeyed{std::abs(box.Left - AField.AnchorBox.Left) + std::abs(box.Top - AField.AnchorBox.Top) +
                                      (page != AField.Page ? 1.0 : 0.0),
                                  span};
        }
        // Stable, so equally distant occurrences keep their reading order.
        std::stable_sort(occurrences.begin(), occurrences.end(), [](const TKeyed& A, const TKeyed& B) { return A.Key < B.Key; });
        for (const TKeyed& occurrence : occurrences)
            if (FindValueNearAnchor(AData, AField, occurrence.Span, ASpan, AValue))
                return true;
    }
    return FindValueByBox(AData, AField, ASpan, AValue);
}

// Makes a proposal from the template alone. Tax id, kind, contractor and currency come from its
// stored values, while number, date and amount must be found on the pages and are left out
// otherwise.
TDocumentProposal ProposeFromTemplate(const TDocumentTemplate& ATemplate, const QString& ALayoutText)
{
    using F = TDocumentProposalField;
    TDocumentProposal p;
    p.TemplateNip = ATemplate.Nip;
    p.TemplateName = CleanContractorName(ATemplate.Name);
    if (!ATemplate.Nip.isEmpty()) {
        p.ContractorNip = ATemplate.Nip;
        p.Fields.Include(F::dpfNip);
    }
    const TLayoutData data = LayoutDataFromText(ALayoutText);
    // The currency waits until all fields are done, because the row of the amount may name another
    // one and the order of the fields is not fixed.
    QString templateCurrency;
    int32_t amountRow = -1;
    for (const TDocumentTemplateField& field : ATemplate.Fields) {
        switch (field.Field) {
        case F::dpfKind: {
            bool ok = false;
            const int code = field.Value.trimmed().toInt(&ok);
            // The stored kind is free text, so anything but a whole number from 1 to 6 is ignored.
            if (ok && code >= 1 && code <= 6) {
                p.Kind = DocumentKindFromCode(code);
                p.Fields.Include(F::dpfKind);
            }
            break;
        }
        case F::dpfContractor:
            if (!field.Value.trimmed().isEmpty()) {
                p.ContractorName = CleanContractorName(field.Value.trimmed()).left(200);
                p.Fields.Include(F::dpfContractor);
            }
            break;
        case F::dpfCurrency:
            templateCurrency = field.Value.trimmed().toUpper();
            break;
        case F::dpfNumber:
        case F::dpfDate:
        case F::dpfAmount: {
            // Without rows there is nowhere to look, and a date whose label cites a legal act is
            // not the document's date.
            if (data.Rows.isEmpty() || (field.Field == F::dpfDate && IsLegalReference(field.Anchor)))
                break;
            TWordSpan span;
            TFieldValue value;
            if (!FindTemplateFieldValue(data, field, span, value))
                break;
            // The same check for the row where the value was found, as the box search may land in
            // a row without the label.
            if (field.Field == F::dpfDate && IsLegalReference(data.Rows[span.Row].Text()))
                break;
            if (field.Field == F::dpfNumber)
                p.Number = value.Text;
            else if (field.Field == F::dpfDate)
                p.DocumentDate = value.Date;
            else {
                p.GrossAmount = value.Amount;
                amountRow = span.Row;
            }
            p.Fields.Include(field.Field);
            break;
        }
        case F::dpfNip:
        case F::dpfKsefNumber:
            break;
        }
    }
    QString currency = templateCurrency;
    QString detected;
    // A currency printed beside the amount outweighs the remembered one, so a supplier's invoice
    // in euro is not proposed in its usual zloty.
    if (amountRow >= 0 && CurrencyInText(data.Rows[amountRow].Text(), detected))
        currency = detected;
    if (!currency.isEmpty()) {
        p.CurrencyCode = currency;
        p.Fields.Include(F::dpfCurrency);
    }
    // Marks everything proposed so far as coming from the template; ProposeWithTemplate relies on
    // this mark and removes it where it overrides a value.
    p.TemplateFields = p.Fields;
    return p;
}

// Values from the template go first and the generic ones fill the gaps, with two exceptions:
// correction invoices, and the currency of a generic amount.
TDocumentProposal ProposeWithTemplate(const TDocumentTemplate& ATemplate, const QString& ALayoutText, const TDocumentProposal& AGeneric)
{
    using F = TDocumentProposalField;
    TDocumentProposal p = ProposeFromTemplate(ATemplate, ALayoutText);
    const TDocumentProposal& g = AGeneric;
    // The template knows only the kind it last learned, so a correction recognised in this
    // document takes precedence.
    if (g.Fields.Contains(F::dpfKind) && g.Kind == TDocumentKind::dkCorrectionInvoice && p.Kind != TDocumentKind::dkCorrectionInvoice) {
        p.Kind = TDocumentKind::dkCorrectionInvoice;
        p.Fields.Include(F::dpfKind);
        p.TemplateFields.Exclude(F::dpfKind);
    }
    // Copies a generic value only where the template gave none. TemplateFields stays as it is, so
    // the filled field does not pass for one read by the template.
    const auto fill = [&](F AField, auto ACopy) {
        if (!p.Fields.Contains(AField) && g.Fields.Contains(AField)) {
            ACopy();
            p.Fields.Include(AField);
        }
    };
    fill(F::dpfKind, [&] { p.Kind = g.Kind; });
    fill(F::dpfNumber, [&] { p.Number = g.Number; });
    fill(F::dpfDate, [&] { p.DocumentDate = g.DocumentDate; });
    fill(F::dpfNip, [&] { p.ContractorNip = g.ContractorNip; });
    fill(F::dpfContractor, [&] { p.ContractorName = g.ContractorName; });
    // Amount and currency travel together: when the amount is generic, its currency replaces the
    // remembered one, or a sum read in EUR could be shown as PLN.
    if (!p.Fields.Contains(F::dpfAmount) && g.Fields.Contains(F::dpfAmount)) {
        p.GrossAmount = g.GrossAmount;
        p.Fields.Include(F::dpfAmount);
        if (g.Fields.Contains(F::dpfCurrency)) {
            p.CurrencyCode = g.CurrencyCode;
            p.Fields.Include(F::dpfCurrency);
            p.TemplateFields.Exclude(F::dpfCurrency);
        }
    }
    // Reached with effect only if neither the template nor the amount step above supplied a
    // currency.
    fill(F::dpfCurrency, [&] { p.CurrencyCode = g.CurrencyCode; });
    return p;
}
