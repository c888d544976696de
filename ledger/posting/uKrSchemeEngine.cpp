#include "ledger/posting/uKrSchemeEngine.h"

#include "platform/rtl/Format.h"

#include <array>

namespace {

// Digits only, at least one: the parts of a date written yyyy-mm-dd.
bool EngTryDigits(const QString& AText, int& AValue)
{
    if (AText.isEmpty() || AText.size() > 9)
        return false;
    int v = 0;
    for (QChar c : AText) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    AValue = v;
    return true;
}

// The document's own text when it has no description: the caption of its kind and its number.
QString EngDefaultText(const TKrSourceDocument& ASource)
{
    const QString description = ASource.Description.trimmed();
    if (!description.isEmpty())
        return description;
    return (KrSourceKindCaption(ASource.Kind) + u' ' + ASource.Number).trimmed();
}

// At most AMax UTF-16 units, never ending inside a surrogate pair.
QString EngCut(const QString& AText, qsizetype AMax)
{
    if (AText.size() <= AMax)
        return AText;
    qsizetype n = AMax;
    if (AText.at(n - 1).isHighSurrogate())
        --n;
    return AText.left(n);
}

} // namespace

bool TKrSchemeEngine::FindText(const TKrNamedTexts& ATexts, const QString& AName, QString& AText)
{
    const int i = TKrNamedTextArrayHelper::IndexOf(ATexts, AName);
    AText = i < 0 ? QString() : ATexts.at(i).Text;
    return i >= 0;
}

bool TKrSchemeEngine::DocumentText(const TKrSourceDocument& ASource, const QString& AName, QString& AText)
{
    const QString name = KrUpperAscii(AName.trimmed());
    if (FindText(ASource.Attributes, name, AText))
        return true;
    if (name == QLatin1String("WALUTA")) {
        const QString code = KrUpperAscii(ASource.CurrencyCode.trimmed());
        AText = code.isEmpty() ? QStringLiteral("PLN") : code;
        return true;
    }
    if (name == QLatin1String("RODZAJ_DOWODU")) {
        AText = ASource.DocumentKind;
        return true;
    }
    if (name == QLatin1String("NUMER")) {
        AText = ASource.Number;
        return true;
    }
    AText.clear();
    return false;
}

Currency TKrSchemeEngine::DocumentValue(const TKrSourceDocument& ASource, const QString& AName)
{
    if (TKrNamedValueArrayHelper::Has(ASource.Values, AName))
        return TKrNamedValueArrayHelper::ValueOf(ASource.Values, AName);
    Currency total;
    for (const TKrSourceLine& line : ASource.Lines)
        total += TKrNamedValueArrayHelper::ValueOf(line.Values, AName);
    return total;
}

TDateTime TKrSchemeEngine::PostingDateOf(const TKrSourceDocument& ASource)
{
    for (TDateTime d : {ASource.PostingDate, ASource.OperationDate, ASource.IssueDate})
        if (DateOf(d) != 0)
            return DateOf(d);
    return 0;
}

TDateTime TKrSchemeEngine::DueDateOf(const TKrSourceDocument& ASource, QString& AError)
{
    AError.clear();
    const QString term = TKrNamedTextArrayHelper::TextOf(ASource.Attributes, QStringLiteral("TERMIN")).trimmed();
    if (!term.isEmpty()) {
        const QStringList parts = term.split(u'-');
        int y = 0, m = 0, d = 0;
        if (parts.size() == 3 && parts.at(0).size() == 4 && EngTryDigits(parts.at(0), y) && EngTryDigits(parts.at(1), m) &&
            EngTryDigits(parts.at(2), d) && y >= 1900 && y <= 2099 && m >= 1 && m <= 12 && d >= 1 && d <= 31 &&
            QDate::isValid(y, m, d))
            return EncodeDate(y, m, d);
        AError = Format(QStringLiteral("Niepoprawny termin płatności „%s” (cecha %s, oczekiwany zapis rrrr-mm-dd) - "
                                       "dokument bez terminu."),
                        term, QStringLiteral("TERMIN"));
        return 0;
    }
    if (!TKrNamedValueArrayHelper::Has(ASource.Values, QStringLiteral("TERMIN_DNI")))
        return 0;
    const Currency days = TKrNamedValueArrayHelper::ValueOf(ASource.Values, QStringLiteral("TERMIN_DNI"));
    const TDateTime base = DateOf(ASource.IssueDate) != 0 ? DateOf(ASource.IssueDate) : PostingDateOf(ASource);
    const bool whole = days.Raw() % Currency::Scale == 0;
    if (whole && days >= Currency() && days <= Currency::FromInt(3650) && base != 0)
        return base + static_cast<double>(days.Trunc());
    AError = Format(QStringLiteral("Niepoprawny termin płatności w dniach (%s = %s) - dokument bez terminu."),
                    QStringLiteral("TERMIN_DNI"), CurrToStr(days));
    return 0;
}

TKrDocument TKrSchemeEngine::BaseDocument(qint32 ACompanyId, const TKrSourceDocument& ASource)
{
    TKrDocument doc;
    InitKrDocument(doc, ACompanyId, 0);
    doc.DocumentKind = ASource.DocumentKind;
    doc.DocumentNumber = ASource.Number;
    doc.PostingDate = PostingDateOf(ASource);
    doc.OperationDate = DateOf(ASource.OperationDate) != 0 ? DateOf(ASource.OperationDate) : doc.PostingDate;
    doc.DocumentDate = DateOf(ASource.IssueDate) != 0 ? DateOf(ASource.IssueDate) : doc.PostingDate;
    doc.ContractorId = ASource.ContractorId;
    doc.Description = EngDefaultText(ASource);
    doc.CurrencyCode = ASource.CurrencyCode;
    doc.Rate = ASource.Rate;
    doc.Source = ASource.Kind;
    doc.SourceId = ASource.Id;
    doc.SourceHash = ASource.Hash.isEmpty() ? TKrSourceHash::Compute(ASource) : ASource.Hash;
    QString warning; // reported by the engine when it builds; the header carries no warning
    doc.DueDate = DueDateOf(ASource, warning);
    return doc;
}

QString TKrSchemeEngine::EntryText(const TKrSourceDocument& ASource, const TLineContext& AContext, const QString& ATemplate)
{
    const QString fallback = EngDefaultText(ASource);
    if (ATemplate.trimmed().isEmpty())
        return EngCut(fallback, 200);
    const std::array<std::pair<QString, const QString*>, 6> placeholders{{
        {QStringLiteral("{NUMER}"), &ASource.Number},
        {QStringLiteral("{OPIS}"), &ASource.Description},
        {QStringLiteral("{KONTRAHENT}"), &ASource.ContractorName},
        {QStringLiteral("{KATEGORIA}"), &AContext.Category},
        {QStringLiteral("{STAWKA}"), &AContext.VatRate},
        {QStringLiteral("{POZYCJA}"), &AContext.Description},
    }};
    // One pass over the template: a value put in is never searched for placeholders again, so a
    // contractor named "{NUMER}" stays as it is.
    QString text;
    text.reserve(ATemplate.size() + 64);
    for (qsizetype i = 0; i < ATemplate.size();) {
        bool replaced = false;
        if (ATemplate.at(i) == u'{')
            for (const auto& [tag, value] : placeholders)
                if (KrUpperAscii(ATemplate.mid(i, tag.size())) == tag) {
                    text += *value;
                    i += tag.size();
                    replaced = true;
                    break;
                }
        if (!replaced)
            text += ATemplate.at(i++);
    }
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text = text.trimmed();
    return EngCut(text.isEmpty() ? fallback : text, 200);
}
