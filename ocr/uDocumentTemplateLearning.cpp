/*
 * Teaches a supplier's template from a saved document and the page layout recognised for it.
 * LearnSupplierTemplate first replays the existing template on that layout to see which fields it
 * would have read correctly, then learns each field afresh. For number, date and amount, the saved
 * value is searched among the runs of words, each run found gets a label to its left or above, and
 * the best scored one is stored with its places as page fractions. Kind, contractor and currency
 * are kept as plain values without a place. The result goes out through ATemplate and AResult, and
 * storing it is left to the caller.
 */
#include "ocr/uDocumentTemplate.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QRegularExpression>

namespace {

using F = TDocumentProposalField;

// The order here becomes the order of Fields in a learned template. The tax id is not in the list
// because it is kept as the template's own Nip.
const F DtLearnedKinds[] = {F::dpfKind, F::dpfNumber, F::dpfDate, F::dpfContractor, F::dpfAmount, F::dpfCurrency};

// A word with a digit is taken for a value, and one that folds to nothing is bare punctuation;
// neither may become part of a label.
bool DtIsLabelWord(const TDocumentLayoutWord& AWord)
{
    return !HasDigit(AWord.Text) && !NormalizeLayoutWord(AWord.Text).isEmpty();
}

// The pointer leads into ATemplate.Fields, so it holds only while that list lives unchanged. Null
// means the template has no such field.
const TDocumentTemplateField* DtFieldOf(const TDocumentTemplate& ATemplate, F AKind)
{
    for (const TDocumentTemplateField& f : ATemplate.Fields)
        if (f.Field == AKind)
            return &f;
    return nullptr;
}

// Fills a throwaway template so that messages name a supplier exactly as TemplateCaption does.
QString DtSupplierText(const QString& AName, const QString& ANip)
{
    TDocumentTemplate t;
    t.Name = AName;
    t.Nip = ANip;
    return TemplateCaption(t);
}

} // namespace

// An error gives its reason; an ordinary refusal gives an empty text although Reason is filled, so
// a caller who wants to show why nothing was learned must read Reason itself.
QString TDocumentTemplateLearnResult::Message() const
{
    if (IsError)
        return Reason;
    if (!Learned)
        return QString();
    // Works on a copy, because the tax id is left out of the caption only: the supplier text is
    // already built from it.
    TDocumentProposalFields fields = Fields;
    fields.Exclude(F::dpfNip);
    QString text = ProposalFieldsCaption(fields);
    if (HasTable)
        text = text.isEmpty() ? QStringLiteral("pozycje") : text + QStringLiteral(", pozycje");
    QString message = Format(Created ? QStringLiteral("Zapamiętano wzorzec dostawcy %s: %s.") : QStringLiteral("Zaktualizowano wzorzec dostawcy %s: %s."),
                             DtSupplierText(Name, Nip), text);
    // Hits are told only when this document counted and at least one field could be compared, for
    // example 3 of 4.
    if (Counted && Compared > 0)
        message += Format(QStringLiteral(" Trafienia wzorca w tym dokumencie: %d z %d."), Hits, Compared);
    return message;
}

// Folds the text first, then cuts it at everything but letters and digits; repeated tokens stay.
// "ABC-Trade Sp. z o.o." gives ABC and TRADE for a minimum length of 3, and also SP, Z, O, O for
// 1.
QStringList NameTokens(const QString& AText, int AMinLength)
{
    static const QRegularExpression token(QStringLiteral("[A-Z0-9]+"));
    QStringList tokens;
    auto it = token.globalMatch(UpperAsciiText(AText));
    while (it.hasNext()) {
        const QString t = it.next().captured(0);
        if (t.size() >= AMinLength)
            tokens << t;
    }
    return tokens;
}

// Looks for the tokens anywhere on the pages, in any order, and asks for at least 60 percent of
// them: 3 of 5 pass, 2 of 4 do not. This tolerates a few misread or omitted words.
bool ContractorNameInLayout(const TLayoutData& AData, const QString& AName)
{
    // Short tokens such as SP or Z turn up on many pages and would prove little, so they count
    // only when the name has nothing longer.
    QStringList name = NameTokens(AName, 3);
    if (name.isEmpty())
        name = NameTokens(AName, 1);
    if (name.isEmpty())
        return false;
    QSet<QString> layout;
    for (const TDocumentLayoutWord& word : AData.Words)
        for (const QString& t : NameTokens(word.Text, 1))
            layout.insert(t);
    const auto found = std::count_if(name.cbegin(), name.cend(), [&layout](const QString& t) { return layout.contains(t); });
    return static_cast<double>(found) / static_cast<double>(name.size()) >= 0.6;
}

// Accepts the code itself or whatever CurrencyInText recognises as the same currency. The pattern
// refuses letters on either side but allows digits, so PLN is found in "100PLN" and not inside a
// longer word.
bool CurrencyInLayout(const TLayoutData& AData, const QString& ACode)
{
    if (ACode.isEmpty())
        return false;
    // The code comes from the document: escaped, so none of its characters can change the pattern.
    const QRegularExpression code(QStringLiteral("(?<![A-Z])") + QRegularExpression::escape(ACode) + QStringLiteral("(?![A-Z])"));
    for (const TDocumentLayoutRow& row : AData.Rows) {
        if (code.match(row.UpperText()).hasMatch())
            return true;
        QString detected;
        if (CurrencyInText(row.Text(), detected) && detected.compare(ACode, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the text kept in the field's Value. ProposeFromTemplate turns it back into a proposal for
// kind, contractor and currency, so a change of format here must be matched there.
QString TemplateFieldValueText(F AKind, const TArchiveDocument& ADocument)
{
    switch (AKind) {
    case F::dpfKind:
        return QString::number(DocumentKindCode(ADocument.Kind));
    case F::dpfNumber:
        return ADocument.Number.trimmed();
    case F::dpfDate:
        return ToQDate(ADocument.DocumentDate).toString(QStringLiteral("yyyy-MM-dd"));
    case F::dpfContractor:
        return ADocument.ContractorName.trimmed();
    case F::dpfAmount:
        return ADocument.GrossAmount.ToShortString();
    case F::dpfCurrency:
        return ADocument.CurrencyCode.toUpper();
    default:
        return QString();
    }
}

// Tells whether the saved document can teach or test this field. A currency counts only together
// with an amount, and a date of 0 means no date.
bool DocumentHasFieldValue(const TArchiveDocument& ADocument, F AKind)
{
    switch (AKind) {
    case F::dpfKind:
        return ADocument.Kind != TDocumentKind::dkUnknown;
    case F::dpfNumber:
        return !ADocument.Number.trimmed().isEmpty();
    case F::dpfDate:
        return ADocument.DocumentDate != 0;
    case F::dpfContractor:
        return !ADocument.ContractorName.trimmed().isEmpty();
    case F::dpfAmount:
        return ADocument.HasAmount;
    case F::dpfCurrency:
        return ADocument.HasAmount && !ADocument.CurrencyCode.trimmed().isEmpty();
    default:
        return false;
    }
}

// A field absent from the proposal never agrees. Numbers are compared by NumberKey, so "FV
// 12/2024" agrees with "fv12/2024"; contractor and currency ignore case, while date and amount
// must be equal.
bool ProposalFieldAgrees(const TDocumentProposal& AProposal, const TArchiveDocument& ADocument, F AKind)
{
    if (!AProposal.Fields.Contains(AKind))
        return false;
    switch (AKind) {
    case F::dpfKind:
        return AProposal.Kind == ADocument.Kind;
    case F::dpfNumber:
        return NumberKey(AProposal.Number) == NumberKey(ADocument.Number);
    case F::dpfDate:
        return AProposal.DocumentDate == ADocument.DocumentDate;
    case F::dpfContractor:
        return AProposal.ContractorName.trimmed().toLower() == ADocument.ContractorName.trimmed().toLower();
    case F::dpfAmount:
        return AProposal.GrossAmount == ADocument.GrossAmount;
    case F::dpfCurrency:
        return AProposal.CurrencyCode.compare(ADocument.CurrencyCode, Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

// Returns every run that reads as the saved value, by row, then first word, then length;
// LearnAnchoredField relies on this order to settle ties. Fields other than number, date and
// amount give an empty list.
QList<TWordSpan> FindValueSpans(const TLayoutData& AData, F AKind, const TArchiveDocument& ADocument)
{
    QList<TWordSpan> spans;
    const QString numberKey = NumberKey(ADocument.Number);
    for (int32_t r = 0; r < AData.Rows.size(); ++r)
        for (const TWordSpan& span : CandidateSpans(AData, r)) {
            bool holds = false;
            if (AKind == F::dpfNumber) {
                // The words are joined without a separator, so a number split by recognition into
                // "FV" and "12/2024" still matches. An empty saved number matches nothing.
                holds = !numberKey.isEmpty() && numberKey == NumberKey(SpanValueText(AData, span, QString()));
            } else if (AKind == F::dpfDate) {
                TDateTime date = 0;
                holds = TryReadSpanDate(AData, span, date) && date == ADocument.DocumentDate;
            } else if (AKind == F::dpfAmount) {
                Currency amount;
                holds = TryReadSpanAmount(AData, span, amount) && amount == ADocument.GrossAmount;
            }
            if (holds)
                spans << span;
        }
    return spans;
}

// Takes up to four words that end just before the value. In "Nr faktury : 12/2024" the colon is
// skipped and the label becomes "Nr faktury". ALabel stays untouched when the answer is false.
bool FindLabelLeft(const TLayoutData& AData, const TWordSpan& AValue, TWordSpan& ALabel)
{
    const QList<TDocumentLayoutWord>& words = AData.Rows[AValue.Row].Words;
    int32_t last = AValue.First - 1;
    while (last >= 0 && NormalizeLayoutWord(words[last].Text).isEmpty())
        --last;
    // A word with a digit next to the value is another value, not its label. The distance between
    // label and value is not limited, so a label at the far side of the row still counts.
    if (last < 0 || HasDigit(words[last].Text))
        return false;
    int32_t first = last;
    // Grows to the left while the words stand close together. With characters 8 wide a gap of 24
    // still joins two words, and 25 ends the label.
    while (last - first + 1 < 4 && first > 0) {
        const TDocumentLayoutWord& before = words[first - 1];
        if (!DtIsLabelWord(before) || words[first].Bounds.Left - before.Bounds.Right > 3 * CharWidth(before))
            break;
        --first;
    }
    ALabel = MakeWordSpan(AData, AValue.Row, first, last);
    return true;
}

// Looks only at the row directly above, on the same page, for up to four neighbouring words that
// stand over the value.
bool FindLabelAbove(const TLayoutData& AData, const TWordSpan& AValue, TWordSpan& ALabel)
{
    if (AValue.Row == 0)
        return false;
    const TDocumentLayoutRow& row = AData.Rows[AValue.Row];
    const TDocumentLayoutRow& above = AData.Rows[AValue.Row - 1];
    if (above.Page != row.Page || above.Words.isEmpty())
        return false;
    // The height of the value's row is the measure for the tolerances below, at least 1 so that a
    // flat row does not reduce them to nothing. A row 20 high allows a gap of 40 to the row above.
    const int32_t h = std::max(row.Bottom - row.Top, 1);
    if (row.Top - above.Bottom > 2 * h)
        return false;
    // Widens the value by one row height on each side, since a label is seldom aligned exactly:
    // 300 to 380 with a height of 20 accepts words touching 280 to 400.
    const int32_t left = AValue.Bounds.Left - h;
    const int32_t right = AValue.Bounds.Right + h;
    const auto qualifies = [&](const TDocumentLayoutWord& AWord) {
        return AWord.Bounds.Right >= left && AWord.Bounds.Left <= right && DtIsLabelWord(AWord);
    };
    int32_t first = -1;
    for (int32_t i = 0; i < above.Words.size(); ++i)
        if (qualifies(above.Words[i])) {
            first = i;
            break;
        }
    if (first < 0)
        return false;
    // Stops at the first word that does not qualify, so the label stays one unbroken run, as
    // MakeWordSpan needs.
    int32_t last = first;
    while (last + 1 < above.Words.size() && last - first + 1 < 4 && qualifies(above.Words[last + 1]))
        ++last;
    ALabel = MakeWordSpan(AData, AValue.Row - 1, first, last);
    return true;
}

// Having a label is worth 10 and the wording moves the score by 3 at most, so any labelled place
// beats one without a label.
int AnchorLabelScore(F AKind, bool AHasLabel, const QString& ALabel)
{
    int score = AHasLabel ? 10 : 0;
    // The padding lets patterns such as " NR " match whole words at either end of the label too.
    const QString text = u' ' + ALabel + u' ';
    if (AKind == F::dpfNumber) {
        if (ContainsAnyText(text, {" NR ", "NUMER", "NUMBER", " NO ", "FAKTUR", "INVOICE", "SYMBOL", "DOKUMENT", "RACHUN"}))
            score += 1;
    } else if (AKind == F::dpfDate) {
        if (ContainsAnyText(text, {"WYSTAW", "ISSUE", "INVOICE DATE", "DATE ISSUED", "DATA DOKUMENTU", "DATA FAKTURY"}))
            score += 3;
        else if (ContainsAnyText(text, {" DATA ", " DATE ", " DNIA "}))
            score += 1;
        // Due, sale and delivery dates may equal the issue date, so their labels lose points:
        // "DATA SPRZEDAZY" ends at 10 + 1 - 2 = 9, while "DATA WYSTAWIENIA" reaches 13.
        if (ContainsAnyText(text, {"DUE", "TERMIN", "PLATNOS", "SPRZEDAZ", "DOSTAW", "WYKONANIA"}))
            score -= 2;
    } else if (AKind == F::dpfAmount) {
        // Wording for the sum to pay outranks that for totals: "DO ZAPLATY" gives 13, "SUMA" 12
        // and "RAZEM" 11.
        if (ContainsAnyText(text, {"DO ZAPLATY", "ZAPLACONO", "NALEZNOSC", "AMOUNT DUE", "AMOUNT PAID", "BALANCE DUE", "TOTAL DUE"}))
            score += 3;
        else if (ContainsAnyText(text, {"BRUTTO", "SUMA", "TOTAL"}))
            score += 2;
        else if (ContainsAnyText(text, {"RAZEM", "OGOLEM"}))
            score += 1;
    }
    return score;
}

// Chooses the place to remember when the saved value is printed more than once. AField is written
// only on success.
bool LearnAnchoredField(const TLayoutData& AData, F AKind, const TArchiveDocument& ADocument, TDocumentTemplateField& AField)
{
    const QList<TWordSpan> spans = FindValueSpans(AData, AKind, ADocument);
    int best = -2147483647;
    bool chosen = false;
    TWordSpan value, label;
    TDocumentAnchorKind anchorKind = TDocumentAnchorKind::dakNone;
    QString labelText;
    for (const TWordSpan& span : spans) {
        // A date in a row that cites a legal act is not the document's own; ProposeFromTemplate
        // refuses such rows as well.
        if (AKind == F::dpfDate && IsLegalReference(AData.Rows[span.Row].Text()))
            continue;
        TWordSpan found;
        TDocumentAnchorKind kind = TDocumentAnchorKind::dakNone;
        // The label on the left is tried first, and the row above is consulted only without one.
        if (FindLabelLeft(AData, span, found))
            kind = TDocumentAnchorKind::dakLeft;
        else if (FindLabelAbove(AData, span, found))
            kind = TDocumentAnchorKind::dakAbove;
        const QString text = kind != TDocumentAnchorKind::dakNone ? SpanLabelText(AData, found) : QString();
        const int score = AnchorLabelScore(AKind, kind != TDocumentAnchorKind::dakNone, text);
        // On equal scores the first place wins for number and date, but the last one for an
        // amount, as the final sum tends to stand below the partial ones.
        if (score > best || (score == best && AKind == F::dpfAmount)) {
            best = score;
            chosen = true;
            value = span;
            label = found;
            anchorKind = kind;
            labelText = text;
        }
    }
    if (!chosen)
        return false;
    const int32_t page = AData.Rows[value.Row].Page;
    const TDocumentPageSize size = AData.PageSize(page);
    AField = TDocumentTemplateField();
    AField.Field = AKind;
    AField.Value = TemplateFieldValueText(AKind, ADocument);
    AField.Page = page;
    // Fractions of the page make places comparable between scans of different size.
    AField.Box = PageFractionBox(value.Bounds, size.Width, size.Height);
    // TryReadFieldValue accepts a number only from a run of exactly this many words.
    AField.WordCount = value.Last - value.First + 1;
    AField.AnchorKind = anchorKind;
    if (anchorKind != TDocumentAnchorKind::dakNone) {
        AField.Anchor = labelText;
        AField.AnchorBox = PageFractionBox(label.Bounds, size.Width, size.Height);
    }
    return true;
}

// AField is filled before the checks, so its content may be used only when the result is true.
// Contractor and currency must also be found on the pages; the kind is taken from the document as
// it is.
bool LearnTemplateField(const TLayoutData& AData, F AKind, const TArchiveDocument& ADocument, TDocumentTemplateField& AField)
{
    AField = TDocumentTemplateField();
    AField.Field = AKind;
    AField.Value = TemplateFieldValueText(AKind, ADocument);
    switch (AKind) {
    case F::dpfKind:
        return ADocument.Kind != TDocumentKind::dkUnknown;
    case F::dpfContractor:
        return !ADocument.ContractorName.trimmed().isEmpty() && ContractorNameInLayout(AData, ADocument.ContractorName);
    case F::dpfCurrency:
        return ADocument.HasAmount && CurrencyInLayout(AData, ADocument.CurrencyCode);
    case F::dpfNumber:
    case F::dpfDate:
    case F::dpfAmount:
        return LearnAnchoredField(AData, AKind, ADocument, AField);
    default:
        return false;
    }
}

// Returns false with a Reason when nothing can be learned, and ATemplate is then a plain copy of
// AExisting. Id and the created and modified members are not set here; a new template leaves with
// Id 0.
bool LearnSupplierTemplate(const TArchiveDocument& ADocument, const TDocumentRecognition& ARecognition,
                           const QList<TDocumentLineProposal>& ALines, const TDocumentTemplate& AExisting,
                           TDocumentTemplate& ATemplate, TDocumentTemplateLearnResult& AResult)
{
    AResult.Clear();
    ATemplate = AExisting;
    const TArchiveDocument document = ADocument.Normalized();
    AResult.Nip = NormalizeTaxId(document.ContractorNip);
    AResult.Name = !document.ContractorName.trimmed().isEmpty() ? document.ContractorName : AExisting.Name;
    if (AResult.Nip.isEmpty()) {
        AResult.Reason = QStringLiteral("Dokument bez NIP-u kontrahenta - bez wzorca dostawcy.");
        return false;
    }
    const TLayoutData data = LayoutDataFromText(ARecognition.Layout);
    if (data.Words.isEmpty()) {
        AResult.Reason = QStringLiteral("Rozpoznanie bez układu stron (dokument rozpoznany przed zapisem układu - rozpoznaj go ponownie) - "
                                        "bez wzorca dostawcy.");
        return false;
    }
    const bool isNew = AExisting.Id == 0;
    // A document counts once: saving it again while its id is still in Documents relearns the
    // places but leaves UseCount and the hits alone.
    AResult.Counted = !isNew && !AExisting.HasDocument(document.Id);
    // The old template is tried before anything is relearned; places just taken from this document
    // would agree with it and prove nothing.
    const TDocumentProposal previous = isNew ? TDocumentProposal() : ProposeFromTemplate(AExisting, ARecognition.Layout);

    QList<TDocumentTemplateField> fields;
    for (const F kind : DtLearnedKinds) {
        const TDocumentTemplateField* old = DtFieldOf(AExisting, kind);
        const bool has = DocumentHasFieldValue(document, kind);
        const bool agrees = has && old && ProposalFieldAgrees(previous, document, kind);
        // Only fields known to both the template and the document are compared. Four such fields
        // with one misread give Compared 4 and Hits 3.
        if (AResult.Counted && old && has) {
            ++AResult.Compared;
            if (agrees)
                ++AResult.Hits;
        }
        if (has) {
            TDocumentTemplateField learned;
            // The newest place replaces the old one, and the hit count is carried over.
            if (LearnTemplateField(data, kind, document, learned)) {
                learned.Hits = (old ? old->Hits : 0) + (AResult.Counted && agrees ? 1 : 0);
                fields << learned;
            } else if (agrees) {
                // The value was not found afresh, yet the old entry still produced it, so that
                // entry stays. If it did not agree either, the field drops out of the template.
                TDocumentTemplateField kept = *old;
                if (AResult.Counted)
                    ++kept.Hits;
                fields << kept;
            }
        } else if (old) {
            // The document says nothing about this field, which is no reason to forget it.
            fields << *old;
        }
    }

    // The known table stays unless this document's lines teach a new one.
    TDocumentTableTemplate table = AExisting.Table;
    TDocumentTableTemplate learnedTable;
    if (!ALines.isEmpty() && TDocumentLineParser::LearnTable(ARecognition.Layout, ALines, learnedTable))
        table = learnedTable;
    const bool placed = std::any_of(fields.cbegin(), fields.cend(), [](const TDocumentTemplateField& f) {
        return f.Field == F::dpfNumber || f.Field == F::dpfDate || f.Field == F::dpfAmount;
    });
    // A new template needs at least one remembered place or a table; kind, name and currency alone
    // do not justify one. An existing template is updated regardless.
    if (isNew && !placed && table.IsEmpty()) {
        AResult.Reason = QStringLiteral("Numeru, daty ani kwoty z opisu nie odnaleziono w rozpoznanym układzie - bez wzorca dostawcy.");
        return false;
    }
    ATemplate.Nip = AResult.Nip;
    ATemplate.Name = AResult.Name.left(200);
    ATemplate.Fields = fields;
    ATemplate.Table = table;
    if (AResult.Counted) {
        ++ATemplate.UseCount;
        ATemplate.HitCount += AResult.Hits;
    }
    // Must come after Counted has been worked out, since that test asks whether the id is already
    // listed.
    ATemplate.AddDocument(document.Id);
    AResult.Learned = true;
    AResult.Created = isNew;
    for (const TDocumentTemplateField& f : fields)
        AResult.Fields.Include(f.Field);
    AResult.HasTable = !table.IsEmpty();
    return true;
}
