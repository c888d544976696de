/*
 * Turns a source document into a ledger document by a posting scheme and collects the problems
 * found as issues beside it. BuildAuto takes the company's own schemes or the standard ones,
 * selects one and hands it to Build. Build checks year and period, groups the source lines into
 * contexts for each position, and for each context works out the amount and resolves the account
 * pattern. Years, accounts, categories and schemes are cached between calls, so ClearCache has to
 * come first when the books may have changed.
 */
#include "ledger/posting/uKrSchemeEngine.h"

#include "db/uAppDateText.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <array>

namespace {

// Digits only, at least one: the parts of a date written yyyy-mm-dd.
bool EngTryDigits(const QString& AText, int& AValue)
{
    // Nine digits at most keep the sum below within an int: 999999999 still fits.
    if (AText.isEmpty() || AText.size() > 9)
        return false;
    int v = 0;
    for (QChar c : AText) {
        // Compared with the ASCII digits directly, so signs, spaces and digits of other scripts
        // are refused.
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
    // The unit at n - 1 is the last one kept. When a limit of 200 would keep only the first half
    // of a pair, the text ends at 199 units.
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
    // Attributes come first, so one named NUMER or WALUTA hides the document's own field of that
    // name.
    const QString name = KrUpperAscii(AName.trimmed());
    if (FindText(ASource.Attributes, name, AText))
        return true;
    if (name == QLatin1String("WALUTA")) {
        const QString code = KrUpperAscii(ASource.CurrencyCode.trimmed());
        // A document without a currency counts as PLN, so a condition on WALUTA can be written
        // without a case for the empty code.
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
    // False tells an unknown name apart from a known one with an empty text.
    AText.clear();
    return false;
}

Currency TKrSchemeEngine::DocumentValue(const TKrSourceDocument& ASource, const QString& AName)
{
    // A value given on the document wins even when it is 0; the lines are summed only when the
    // document does not carry the name. Lines of 100 and 23 then give 123.
    if (TKrNamedValueArrayHelper::Has(ASource.Values, AName))
        return TKrNamedValueArrayHelper::ValueOf(ASource.Values, AName);
    Currency total;
    for (const TKrSourceLine& line : ASource.Lines)
        total += TKrNamedValueArrayHelper::ValueOf(line.Values, AName);
    return total;
}

TDateTime TKrSchemeEngine::PostingDateOf(const TKrSourceDocument& ASource)
{
    // The first date that is set wins, in this order, and its time of day is dropped. 0 means that
    // the document has no usable date, which Build reports as an error.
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
        // The year needs four digits, while month and day may have one, so 2024-3-5 is accepted.
        // The ranges are checked before the calendar check, which refuses days such as 2023-02-30.
        if (parts.size() == 3 && parts.at(0).size() == 4 && EngTryDigits(parts.at(0), y) && EngTryDigits(parts.at(1), m) &&
            EngTryDigits(parts.at(2), d) && y >= 1900 && y <= 2099 && m >= 1 && m <= 12 && d >= 1 && d <= 31 &&
            QDate::isValid(y, m, d))
            return EncodeDate(y, m, d);
        // A term that cannot be read ends the search: TERMIN_DNI is not tried in its place, and
        // the caller gets the reason together with date 0.
        AError = Format(QStringLiteral("Niepoprawny termin płatności „%s” (cecha %s, oczekiwany zapis rrrr-mm-dd) - "
                                       "dokument bez terminu."),
                        term, QStringLiteral("TERMIN"));
        return 0;
    }
    if (!TKrNamedValueArrayHelper::Has(ASource.Values, QStringLiteral("TERMIN_DNI")))
        return 0;
    const Currency days = TKrNamedValueArrayHelper::ValueOf(ASource.Values, QStringLiteral("TERMIN_DNI"));
    // Days count from the issue date, or from the posting date when there is no issue date. An
    // issue date of 1 March and 14 days give 15 March.
    const TDateTime base = DateOf(ASource.IssueDate) != 0 ? DateOf(ASource.IssueDate) : PostingDateOf(ASource);
    // The remainder of the raw fixed-point value shows a fraction, so 14.5 days is refused rather
    // than cut to 14.
    const bool whole = days.Raw() % Currency::Scale == 0;
    if (whole && days >= Currency() && days <= Currency::FromInt(3650) && base != 0)
        return base + static_cast<double>(days.Trunc());
    AError = Format(QStringLiteral("Niepoprawny termin płatności w dniach (%s = %s) - dokument bez terminu."),
                    QStringLiteral("TERMIN_DNI"), CurrToStr(days));
    return 0;
}

TKrDocument TKrSchemeEngine::BaseDocument(qint32 ACompanyId, const TKrSourceDocument& ASource)
{
    // Year and period are not set here. Build fills them in once it has found both open, so a
    // result that failed earlier still shows number, dates and contractor.
    TKrDocument doc;
    InitKrDocument(doc, ACompanyId, 0);
    doc.DocumentKind = ASource.DocumentKind;
    doc.DocumentNumber = ASource.Number;
    doc.PostingDate = PostingDateOf(ASource);
    // Operation and document date fall back to the posting date, which may itself be 0 when the
    // source has no date at all.
    doc.OperationDate = DateOf(ASource.OperationDate) != 0 ? DateOf(ASource.OperationDate) : doc.PostingDate;
    doc.DocumentDate = DateOf(ASource.IssueDate) != 0 ? DateOf(ASource.IssueDate) : doc.PostingDate;
    doc.ContractorId = ASource.ContractorId;
    doc.Description = EngDefaultText(ASource);
    doc.CurrencyCode = ASource.CurrencyCode;
    doc.Rate = ASource.Rate;
    doc.Source = ASource.Kind;
    doc.SourceId = ASource.Id;
    // A hash supplied with the source is kept as it is and computed only when empty. It travels
    // with the ledger document and comes back from the posting store as its SourceHash.
    doc.SourceHash = ASource.Hash.isEmpty() ? TKrSourceHash::Compute(ASource) : ASource.Hash;
    QString warning; // reported by the engine when it builds; the header carries no warning
    doc.DueDate = DueDateOf(ASource, warning);
    return doc;
}

namespace {

// AText starts with ATag (upper-case ASCII) when its ASCII letters are upper-cased, as KrUpperAscii does.
bool EngSameAsciiUpper(QStringView AText, const QString& ATag)
{
    if (AText.size() < ATag.size())
        return false;
    for (qsizetype k = 0; k < ATag.size(); ++k) {
        // Only the template side is upper-cased, one unit at a time and without a copy, so {numer}
        // matches {NUMER}.
        char16_t c = AText.at(k).unicode();
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != ATag.at(k).unicode())
            return false;
    }
    return true;
}

} // namespace

QString TKrSchemeEngine::EntryText(const TKrSourceDocument& ASource, const TLineContext& AContext, const QString& ATemplate)
{
    const QString fallback = EngDefaultText(ASource);
    if (ATemplate.trimmed().isEmpty())
        return EngCut(fallback, 200);
    // The table holds pointers to the texts, not copies. The last three come from the context and
    // are empty when the position runs once for the whole document.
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
    const QStringView tmpl(ATemplate);
    for (qsizetype i = 0; i < tmpl.size();) {
        const qsizetype brace = tmpl.indexOf(u'{', i);
        if (brace < 0) {
            text += tmpl.sliced(i);
            break;
        }
        text += tmpl.sliced(i, brace - i);
        // The text before the brace is already copied, and i now stands on the brace. "Faktura
        // {NUMER}" with number 12/A becomes "Faktura 12/A".
        i = brace;
        bool replaced = false;
        for (const auto& [tag, value] : placeholders)
            if (EngSameAsciiUpper(tmpl.sliced(i), tag)) {
                text += *value;
                i += tag.size();
                replaced = true;
                break;
            }
        // A brace that opens no known placeholder is copied as plain text. Stepping past it also
        // keeps the loop moving, since the next search would find the same brace again.
        if (!replaced)
            text += tmpl.at(i++);
    }
    // A placeholder with an empty value leaves the spaces on both of its sides next to each other;
    // the pair is joined into one.
    if (text.contains(QLatin1String("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text = text.trimmed();
    // A template whose placeholders were all empty may leave nothing, and the entry then gets the
    // document's default text.
    return EngCut(text.isEmpty() ? fallback : text, 200);
}

// ---- The engine ----

namespace {

TKrSchemeEngine::TLineContext EngLineContext(const TKrSourceLine& ALine)
{
    TKrSchemeEngine::TLineContext c;
    c.HasLine = true;
    // Category, rate and account are brought to one spelling here because ContextsOf compares them
    // as grouping keys; " a" and "A" have to land in the same group.
    c.Category = KrUpperAscii(ALine.Category.trimmed());
    c.VatRate = ALine.VatRate.trimmed();
    c.AccountNumber = NormalizeAccountNumber(ALine.AccountNumber);
    c.Description = ALine.Description;
    c.ProjectId = ALine.ProjectId;
    // A name that occurs twice on one line is added up, not overwritten: 10 and 5 give 15.
    for (const TKrNamedValue& v : ALine.Values)
        TKrNamedValueArrayHelper::SetValue(c.Values, v.Name, TKrNamedValueArrayHelper::ValueOf(c.Values, v.Name) + v.Value);
    // A zero id counts as not given. Of several ids with one name the last one that is not zero
    // stays.
    for (const TKrNamedId& r : ALine.Refs)
        if (r.Id != 0)
            TKrNamedIdArrayHelper::SetId(c.Refs, r.Name, r.Id);
    for (const TKrNamedText& a : ALine.Attributes)
        TKrNamedTextArrayHelper::SetText(c.Attributes, a.Name, a.Text);
    return c;
}

// A further line joins its group: amounts add up, what the two do not share is dropped.
void EngMerge(TKrSchemeEngine::TLineContext& AGroup, const TKrSchemeEngine::TLineContext& AOther)
{
    // Values add up by name, and a name the group did not have yet is taken over from the joining
    // line.
    for (const TKrNamedValue& v : AOther.Values)
        TKrNamedValueArrayHelper::SetValue(AGroup.Values, v.Name, TKrNamedValueArrayHelper::ValueOf(AGroup.Values, v.Name) + v.Value);
    // A text that differs is cleared and not filled again by later lines, so a group does not show
    // the description of just one of its lines.
    if (AGroup.Description != AOther.Description)
        AGroup.Description.clear();
    // Rates can differ when lines are grouped by category: 23 and 8 in one group leave the rate
    // empty.
    if (AGroup.VatRate != AOther.VatRate)
        AGroup.VatRate.clear();
    if (AGroup.Category != AOther.Category)
        AGroup.Category.clear();
    // Lines of different projects leave the group without a project, and its entry is then posted
    // without one.
    if (AGroup.ProjectId != AOther.ProjectId)
        AGroup.ProjectId = 0;
    // A reference stays only when both lines name the same id. One that only the joining line has
    // is not added, as the earlier lines of the group do not share it.
    AGroup.Refs.removeIf([&](const TKrNamedId& r) { return TKrNamedIdArrayHelper::IdOf(AOther.Refs, r.Name) != r.Id; });
    AGroup.Attributes.removeIf([&](const TKrNamedText& a) {
        // The name is looked up first because the text alone cannot tell a missing attribute from
        // an empty one.
        return TKrNamedTextArrayHelper::IndexOf(AOther.Attributes, a.Name) < 0
               || TKrNamedTextArrayHelper::TextOf(AOther.Attributes, a.Name) != a.Text;
    });
}

} // namespace

TKrSchemeEngine::TKrSchemeEngine(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, std::shared_ptr<IKrDictionary> ADictionary,
                                 const QString& AUser)
    : FBooks(ABooks), FSchemes(ASchemes), FDictionary(std::move(ADictionary)), FUser(AUser)
{
    // Only the books are required. Without a scheme repository the standard schemes and category
    // accounts are used; without a dictionary the positions that need an analytic account by
    // dictionary object end in an error.
    if (!ABooks)
        throw EArgumentNilException(QStringLiteral("Silnik schematów wymaga repozytorium ksiąg."));
}

void TKrSchemeEngine::ClearCache()
{
    // The caches reload only when another company, year or unit type is asked for, so changes made
    // elsewhere stay unseen until this runs. The derived account indexes go together with the
    // chart, since they hold positions in it.
    FYearsCompany = 0;
    FYears.clear();
    FPeriodsYear = 0;
    FPeriods.clear();
    FAccountsYear = 0;
    FAccounts.clear();
    FParents.clear();
    FParentUsage.clear();
    FAccountByNumber.clear();
    FAccountByObject.clear();
    FPatternVariants.clear();
    FCategoriesCompany = 0;
    FCategories.clear();
    FStandardLoaded = false;
    FStandardCategories.clear();
    FSchemesCompany = 0;
    FCompanySchemes.clear();
    FStandardSchemes.clear();
}

const TKrYears& TKrSchemeEngine::YearsOf(qint32 ACompanyId)
{
    // Id 0 marks an empty cache, so a request for company 0 is read afresh rather than taken for a
    // hit. The same test guards the other caches kept by company or year.
    if (FYearsCompany != ACompanyId || ACompanyId == 0) {
        FYears = FBooks->GetYears(ACompanyId);
        // The order by start date matters to YearOfDate, which lets the last matching year win.
        std::stable_sort(FYears.begin(), FYears.end(), [](const TKrYear& A, const TKrYear& B) { return A.DateFrom < B.DateFrom; });
        FYearsCompany = ACompanyId;
    }
    return FYears;
}

const TKrPeriods& TKrSchemeEngine::PeriodsOf(qint32 AYearId)
{
    if (FPeriodsYear != AYearId || AYearId == 0) {
        FPeriods = FBooks->GetPeriods(AYearId);
        FPeriodsYear = AYearId;
    }
    return FPeriods;
}

void TKrSchemeEngine::IndexAccount(int AIndex)
{
    const TKrAccount& a = FAccounts.at(AIndex);
    // The maps hold positions in FAccounts, not pointers, so they stay valid when the list grows.
    // An insert replaces an earlier entry with the same key, so the account indexed last is the
    // one found.
    FAccountByNumber.insert(a.Number, AIndex);
    if (a.ParentId != 0) {
        // This set holds the ids of accounts that have children; the resolver refuses to post to
        // them.
        FParents.insert(a.ParentId);
        if (a.ObjectId != 0)
            FAccountByObject.insert(qMakePair(a.ParentId, a.ObjectId), AIndex);
    }
}

const TKrAccounts& TKrSchemeEngine::AccountsOf(qint32 AYearId)
{
    if (FAccountsYear != AYearId || AYearId == 0) {
        // The chart and everything derived from it are rebuilt together, because positions and ids
        // of one year mean nothing in another.
        FAccounts = FBooks->GetAccounts(AYearId);
        FParents.clear();
        FParentUsage.clear();
        FAccountByNumber.clear();
        FAccountByObject.clear();
        // The first account of a number or an object wins, as a search from the start of the chart would find it.
        for (int i = static_cast<int>(FAccounts.size()) - 1; i >= 0; --i)
            IndexAccount(i);
        FAccountsYear = AYearId;
    }
    return FAccounts;
}

const TKrCategoryAccounts& TKrSchemeEngine::CategoriesOf(qint32 ACompanyId)
{
    if (FCategoriesCompany != ACompanyId || ACompanyId == 0) {
        // Without a scheme repository the list is empty, and the search for a category goes on to
        // the standard accounts.
        FCategories = FSchemes ? FSchemes->GetCategoryAccounts(ACompanyId) : TKrCategoryAccounts();
        FCategoriesCompany = ACompanyId;
    }
    return FCategories;
}

const TKrCategoryAccounts& TKrSchemeEngine::StandardCategoriesOf(TKrUnitType AUnitType)
{
    // The unit type alone cannot show that nothing is loaded yet, hence the separate flag.
    if (!FStandardLoaded || FStandardUnitType != AUnitType) {
        FStandardCategories = TKrStandardSchemes::CategoryAccounts(AUnitType);
        FStandardUnitType = AUnitType;
        FStandardLoaded = true;
    }
    return FStandardCategories;
}

const TKrSchemes& TKrSchemeEngine::CompanySchemesOf(qint32 ACompanyId)
{
    if (FSchemesCompany != ACompanyId || ACompanyId == 0) {
        FCompanySchemes = FSchemes ? FSchemes->GetSchemes(ACompanyId) : TKrSchemes();
        FSchemesCompany = ACompanyId;
    }
    return FCompanySchemes;
}

bool TKrSchemeEngine::YearOfDate(qint32 ACompanyId, TDateTime ADate, TKrYear& AYear)
{
    bool found = false;
    // The loop does not stop at the first hit. If two years contain the date, the one that starts
    // later is returned; without a hit AYear stays untouched.
    for (const TKrYear& y : YearsOf(ACompanyId))
        if (y.Contains(ADate)) {
            AYear = y;
            found = true;
        }
    return found;
}

TKrSchemes TKrSchemeEngine::SchemesFor(qint32 ACompanyId, TKrSourceKind AKind, bool& AStandard, TKrUnitType AUnitType)
{
    if (FSchemes) {
        const TKrSchemes& own = CompanySchemesOf(ACompanyId);
        // Own and standard schemes are not mixed. Once the first query finds something, the
        // company's own list is returned, even when the second, narrower query leaves it empty;
        // BuildAuto then reports that no scheme fits.
        if (!TKrSchemeArrayHelper::OfSource(own, AKind, false).isEmpty()) {
            AStandard = false;
            return TKrSchemeArrayHelper::OfSource(own, AKind, true);
        }
    }
    AStandard = true;
    // Built from the templates once: they are the same for every document of a run.
    const auto key = qMakePair(static_cast<int>(AKind), static_cast<int>(AUnitType));
    auto standard = FStandardSchemes.constFind(key);
    if (standard == FStandardSchemes.constEnd())
        standard = FStandardSchemes.insert(key, TKrStandardSchemes::ForSource(AKind, AUnitType));
    return *standard;
}

bool TKrSchemeEngine::SelectScheme(const TKrSchemes& ACandidates, const TKrSourceDocument& ASource, TKrScheme& AScheme)
{
    const TKrTextLookup texts = [&](const QString& AName, QString& AText) { return DocumentText(ASource, AName, AText); };
    const TKrValueLookup values = [&](const QString& AName) { return DocumentValue(ASource, AName); };
    for (const TKrScheme& s : ACandidates) {
        // Default schemes are held back for the second pass, so a default early in the list cannot
        // win over a later scheme whose condition holds.
        if (s.IsDefault || s.Source != ASource.Kind || !s.Active)
            continue;
        bool holds = false;
        try {
            holds = ConditionHolds(s.Condition, texts, values);
        } catch (const EKrError&) {
            // A condition that cannot be read does not hold; Build reports it when the scheme is used.
            holds = false;
        }
        if (holds) {
            // The first match wins, so the order of the candidates decides between schemes whose
            // conditions both hold.
            AScheme = s;
            return true;
        }
    }
    for (const TKrScheme& s : ACandidates)
        if (s.IsDefault && s.Source == ASource.Kind && s.Active) {
            // The condition of a default scheme is not tested here. Build tests it and adds a
            // warning when it does not hold.
            AScheme = s;
            return true;
        }
    AScheme = TKrScheme();
    return false;
}

TKrPostingResult TKrSchemeEngine::BuildAuto(qint32 ACompanyId, const TKrSourceDocument& ASource, bool ACreateAccounts)
{
    const TDateTime date = PostingDateOf(ASource);
    // The unit type only picks the set of standard schemes. Without a date or a matching year the
    // small-unit set serves, and Build then stops with an error about the date or the year.
    TKrUnitType unitType = kutSmall;
    TKrYear year;
    if (date != 0 && YearOfDate(ACompanyId, date, year))
        unitType = year.UnitType;
    bool standard = false;
    const TKrSchemes candidates = SchemesFor(ACompanyId, ASource.Kind, standard, unitType);
    TKrScheme scheme;
    if (SelectScheme(candidates, ASource, scheme)) {
        TKrPostingResult r = Build(ACompanyId, ASource, scheme, ACreateAccounts);
        if (standard)
            TKrPostingIssueArrayHelper::AddIssue(
                r.Issues, kikInfo,
                Format(QStringLiteral("Użyto schematu wzorcowego „%s” - firma nie ma własnych schematów źródła „%s”."), scheme.Name,
                       KrSourceKindCaption(ASource.Kind)),
                0);
        return r;
    }
    TKrPostingResult r;
    // The header is still filled in, so the failed result can be recognised by number, date and
    // contractor.
    r.Document = BaseDocument(ACompanyId, ASource);
    TKrPostingIssueArrayHelper::AddIssue(
        r.Issues, kikError,
        Format(QStringLiteral("Brak schematu księgowania dla dokumentu %s (%s) - żaden aktywny schemat źródła nie spełnia warunku i nie "
                              "ma schematu domyślnego."),
               ASource.Number, KrSourceKindCaption(ASource.Kind)),
        0);
    return r;
}

QList<TKrSchemeEngine::TLineContext> TKrSchemeEngine::ContextsOf(const TKrSourceDocument& ASource, TKrSchemeRepeat AMode) const
{
    QList<TLineContext> contexts;
    if (AMode == ksrDocument) {
        // One context with HasLine false stands for the whole document, even one without lines. In
        // the other modes a document without lines gives no context, and the position makes no
        // entry.
        contexts.append(TLineContext());
        return contexts;
    }
    QStringList keys;
    for (const TKrSourceLine& line : ASource.Lines) {
        const TLineContext c = EngLineContext(line);
        if (AMode == ksrLine) {
            contexts.append(c);
            continue;
        }
        // The account is part of the category key, so lines of category A with accounts 401 and
        // 402 get the keys A|401 and A|402 and stay two groups.
        const QString key = AMode == ksrVatRate ? c.VatRate : c.Category + u'|' + c.AccountNumber;
        // Keys and contexts grow in step, so the index of a key is also the index of its group.
        // Groups keep the order in which their first lines appear.
        const qsizetype i = keys.indexOf(key);
        if (i < 0) {
            keys.append(key);
            contexts.append(c);
        } else {
            EngMerge(contexts[i], c);
        }
    }
    return contexts;
}

TKrPostingResult TKrSchemeEngine::Build(qint32 ACompanyId, const TKrSourceDocument& ASource, const TKrScheme& AScheme,
                                        bool ACreateAccounts)
{
    auto add = [](TKrPostingResult& R, TKrIssueKind AKind, const QString& AText, int ALine = 0) {
        TKrPostingIssueArrayHelper::AddIssue(R.Issues, AKind, AText, ALine);
    };
    // 1-2. The header and the due date.
    TKrPostingResult r;
    // Scheme and header are set before the first check, so a result that stops early still names
    // them. Problems with date, year or period end the build; problems of single positions are
    // collected, so the user sees them together.
    r.SchemeId = AScheme.Id;
    r.SchemeName = AScheme.Name;
    r.Document = BaseDocument(ACompanyId, ASource);
    r.Document.JournalCode = KrUpperAscii(AScheme.JournalCode.trimmed());
    QString dueWarning;
    // BaseDocument has already set the due date but dropped the warning, so it is worked out once
    // more just for its text.
    DueDateOf(ASource, dueWarning);
    if (!dueWarning.isEmpty())
        add(r, kikWarning, dueWarning);

    // 3-6. The year and the period.
    const TDateTime date = r.Document.PostingDate;
    if (date == 0) {
        add(r, kikError, QStringLiteral("Dokument źródłowy nie ma daty księgowania."));
        return r;
    }
    TKrYear year;
    if (!YearOfDate(ACompanyId, date, year)) {
        add(r, kikError, Format(QStringLiteral("Brak roku obrotowego firmy obejmującego datę %s."), DateToText(date)));
        return r;
    }
    if (year.IsClosed()) {
        add(r, kikError, Format(QStringLiteral("Rok obrotowy %s jest zamknięty."), year.DisplayName()));
        return r;
    }
    const TKrPeriods& periods = PeriodsOf(year.Id);
    // An open year is not enough: the date also needs a period of its own, and that period must be
    // open too.
    const int pi = TKrPeriodArrayHelper::IndexOfDate(periods, date);
    if (pi < 0) {
        add(r, kikError, Format(QStringLiteral("Brak okresu roku %s dla daty %s."), year.DisplayName(), DateToText(date)));
        return r;
    }
    const TKrPeriod period = periods.at(pi);
    if (period.Closed) {
        add(r, kikError,
            Format(QStringLiteral("Okres %s jest zamknięty - dokument nie może zostać zaksięgowany."), period.Caption()));
        return r;
    }
    r.Document.YearId = year.Id;
    r.Document.PeriodId = period.Id;

    // 7-8. The positions and the scheme's condition.
    if (AScheme.Lines.isEmpty()) {
        add(r, kikError, Format(QStringLiteral("Schemat „%s” nie ma pozycji."), AScheme.Name));
        return r;
    }
    {
        const TKrTextLookup texts = [&](const QString& AName, QString& AText) { return DocumentText(ASource, AName, AText); };
        const TKrValueLookup values = [&](const QString& AName) { return DocumentValue(ASource, AName); };
        try {
            // A scheme can be passed in directly, or be a default one, so its condition may not
            // hold here. That only warns, while a condition that cannot be read is an error; in
            // both cases the positions are still worked out.
            if (!ConditionHolds(AScheme.Condition, texts, values))
                add(r, kikWarning,
                    Format(QStringLiteral("Warunek schematu „%s” (%s) nie jest spełniony dla tego dokumentu."), AScheme.Name,
                           AScheme.Condition));
        } catch (const EKrError& e) {
            add(r, kikError, QStringLiteral("Warunek schematu: ") + e.Message());
        }
    }

    // 9. Every position over its contexts.
    TKrSchemeLines lines = AScheme.Lines;
    // The scheme is passed as const, so a copy of its positions is sorted.
    TKrSchemeLineArrayHelper::SortByOrder(lines);
    // The contexts depend only on the document and the repeat mode: grouped once for all positions of that mode.
    QList<std::pair<TKrSchemeRepeat, QList<TLineContext>>> contextsByMode;
    for (int li = 0; li < lines.size(); ++li) {
        const TKrSchemeLine& line = lines.at(li);
        // This number goes into the issues. A position without a usable order is named by its
        // place in the sorted list, so index 2 with order 0 is reported as 3.
        const int number = line.Order >= 1 ? line.Order : li + 1;
        auto grouped = std::find_if(contextsByMode.begin(), contextsByMode.end(),
                                    [&](const auto& AGrouped) { return AGrouped.first == line.RepeatMode; });
        if (grouped == contextsByMode.end()) {
            contextsByMode.append({line.RepeatMode, ContextsOf(ASource, line.RepeatMode)});
            // The append may move the list's storage, so the iterator is taken again from the end.
            grouped = contextsByMode.end() - 1;
        }
        for (const TLineContext& ctx : grouped->second) {
            const TKrValueLookup values = [&](const QString& AName) {
                // A line or group context answers only from its own values and does not fall back
                // to the document. With a fallback, a total of 1000 would be posted once for each
                // context that lacks the value.
                return ctx.HasLine ? TKrNamedValueArrayHelper::ValueOf(ctx.Values, AName) : DocumentValue(ASource, AName);
            };
            const TKrTextLookup texts = [&](const QString& AName, QString& AText) {
                if (!ctx.HasLine)
                    return DocumentText(ASource, AName, AText);
                const QString name = KrUpperAscii(AName.trimmed());
                // On a line context these names win over attributes, the other way round than in
                // DocumentText. Texts, unlike values, do fall back to the document when the line
                // has none.
                if (name == QLatin1String("KATEGORIA"))
                    AText = ctx.Category;
                else if (name == QLatin1String("STAWKA") || name == QLatin1String("STAWKA_VAT"))
                    AText = ctx.VatRate;
                else if (name == QLatin1String("KONTO"))
                    AText = ctx.AccountNumber;
                else if (name == QLatin1String("POZYCJA"))
                    AText = ctx.Description;
                else if (!FindText(ctx.Attributes, name, AText))
                    return DocumentText(ASource, name, AText);
                return true;
            };
            try {
                // A position whose condition does not hold is left out without an issue, as this
                // is how a scheme chooses between positions.
                if (!ConditionHolds(line.Condition, texts, values))
                    continue;
                // Rounding comes before the test for zero, so an amount that rounds to nothing
                // makes no entry, and no account is resolved or created for it.
                const Currency amount = RoundAmount(EvaluateAmountExpression(line.AmountExpression, values));
                if (amount == Currency())
                    continue;
                TResolvedAccount account;
                // ResolveAccount has already written the reason into the issues, so the loop just
                // moves on to the next context.
                if (!ResolveAccount(ACompanyId, year, ASource, ctx, line.AccountPattern, ACreateAccounts, number, r.Issues, account))
                    continue;
                const int e = r.Document.AddEntry(line.Side, account.Id, amount, EntryText(ASource, ctx, line.Description));
                // The number is stored beside the id because an account that is only planned has
                // id 0, and the number is then all that identifies it.
                r.Document.Entries[e].AccountNumber = account.Number;
                r.Document.Entries[e].ProjectId = ctx.ProjectId;
            } catch (const EKrError& e) {
                // Only this context loses its entry; the error stands under the position's number
                // and the loop goes on.
                add(r, kikError, e.Message(), number);
            }
        }
    }

    // 10. Entries and balance.
    if (!TKrPostingIssueArrayHelper::HasErrors(r.Issues)) {
        // Entries and balance are judged only without earlier errors. A position that failed
        // leaves its entry out, and the difference reported would only repeat that failure in
        // another form.
        if (r.Document.Entries.isEmpty())
            add(r, kikError, QStringLiteral("Dekret nie ma zapisów - wszystkie kwoty pozycji schematu są równe 0."));
        else if (!r.Document.IsBalanced())
            add(r, kikError,
                Format(QStringLiteral("Dekret nie bilansuje się: Wn %s, Ma %s, różnica %s."), FormatAmount(r.Document.DebitTotal()),
                       FormatAmount(r.Document.CreditTotal()), FormatAmount(r.Document.Difference())));
    }
    return r;
}

// ---- Account resolution ----

bool TKrSchemeEngine::ResolveAccount(qint32 ACompanyId, const TKrYear& AYear, const TKrSourceDocument& ASource,
                                     const TLineContext& AContext, const QString& APattern, bool ACreateAccounts, int ALine,
                                     TKrPostingIssues& AIssues, TResolvedAccount& AAccount)
{
    // The variants of a pattern are tried in order and the first that resolves wins. Each collects
    // issues in its own list, so the complaints of variants passed over do not reach the result;
    // if none resolves, those of the last one tried are reported.
    TKrPostingIssues last;
    // Split once per pattern: every line of every document resolves its scheme position's pattern.
    auto split = FPatternVariants.constFind(APattern);
    if (split == FPatternVariants.constEnd())
        split = FPatternVariants.insert(APattern, AccountPatternVariants(APattern));
    const QStringList variants = *split; // shared, not copied
    for (const QString& variant : variants) {
        TKrPostingIssues own;
        bool hinted = false;
        TResolvedAccount found;
        if (ResolveAccountVariant(ACompanyId, AYear, ASource, AContext, variant, ACreateAccounts, ALine, own, found, hinted)) {
            // A variant that succeeded can still carry notes, such as the use of a standard
            // category account or an account to be created.
            for (const TKrPostingIssue& i : own)
                TKrPostingIssueArrayHelper::AddIssue(AIssues, i.Kind, i.Text, i.SchemeLine);
            AAccount = found;
            return true;
        }
        last = own;
        // A hint explains why the object is missing. Trying further variants could replace that
        // explanation with a less useful error, or post to a fallback account in spite of it.
        if (hinted)
            break;
    }
    for (const TKrPostingIssue& i : last)
        TKrPostingIssueArrayHelper::AddIssue(AIssues, i.Kind, i.Text, i.SchemeLine);
    return false;
}

bool TKrSchemeEngine::ResolveAccountVariant(qint32 ACompanyId, const TKrYear& AYear, const TKrSourceDocument& ASource,
                                            const TLineContext& AContext, const QString& AVariant, bool ACreateAccounts, int ALine,
                                            TKrPostingIssues& AIssues, TResolvedAccount& AAccount, bool& AHinted)
{
    // Set to true only when the source itself explains the missing dictionary object; the caller
    // then stops trying variants.
    AHinted = false;
    auto fail = [&](const QString& AText) {
        TKrPostingIssueArrayHelper::AddIssue(AIssues, kikError, AText, ALine);
        return false;
    };
    const QString categoryTag = QStringLiteral("{KONTO_KATEGORII}");
    const QString lineTag = QStringLiteral("{KONTO_POZYCJI}");
    QString v = AVariant;
    // 1. The category account.
    if (v.contains(categoryTag)) {
        // The two texts separate a gap in the data, a line without a category, from a scheme
        // position that is not repeated by line or category.
        if (AContext.Category.isEmpty())
            return fail(AContext.HasLine ? QStringLiteral("Pozycja dokumentu nie ma kategorii (wzór konta {KONTO_KATEGORII}).")
                                         : QStringLiteral("Wzór {KONTO_KATEGORII} wymaga powtarzania dla pozycji albo kategorii."));
        const TKrCategoryKind kind = KrCategoryKindOfSource(ASource.Kind);
        QString number;
        const TKrCategoryAccounts& own = CategoriesOf(ACompanyId);
        // The company's own account for the category comes first. The standard one for the year's
        // unit type is the second choice and leaves a note, so the user can see where the number
        // came from.
        int i = TKrCategoryAccountArrayHelper::Find(own, kind, AContext.Category);
        if (i >= 0) {
            number = own.at(i).AccountNumber;
        } else {
            const TKrCategoryAccounts& standard = StandardCategoriesOf(AYear.UnitType);
            i = TKrCategoryAccountArrayHelper::Find(standard, kind, AContext.Category);
            if (i < 0)
                return fail(Format(QStringLiteral("Brak konta dla kategorii „%s” (%s) - uzupełnij konta kategorii."), AContext.Category,
                                   KrCategoryKindCaption(kind)));
            number = standard.at(i).AccountNumber;
            TKrPostingIssueArrayHelper::AddIssue(
                AIssues, kikInfo,
                Format(QStringLiteral("Kategoria „%s” (%s) - wzorcowe konto %s (firma nie ma własnego konta tej kategorii)."),
                       AContext.Category, KrCategoryKindCaption(kind), number),
                ALine);
        }
        // The tag is replaced by the number inside the pattern, so text around it stays: with
        // account 402, "{KONTO_KATEGORII}-01" becomes "402-01".
        v.replace(v.indexOf(categoryTag), categoryTag.size(), number);
    }
    // 2. The line's own account.
    if (v.contains(lineTag)) {
        if (AContext.AccountNumber.isEmpty())
            return fail(QStringLiteral("Pozycja dokumentu nie ma wskazanego konta (wzór konta {KONTO_POZYCJI})."));
        v.replace(v.indexOf(lineTag), lineTag.size(), AContext.AccountNumber);
    }
    // 3-4. A plain account of the chart.
    const TKrAccounts& accounts = AccountsOf(AYear.Id);
    QString base, marker;
    // The split comes after both replacements, so a dictionary marker may follow an account taken
    // from the category or the line. Without a marker the text must be a complete account number.
    if (!SplitDictionaryPattern(v, base, marker)) {
        const QString error = ValidateAccountNumber(v);
        if (!error.isEmpty())
            return fail(Format(QStringLiteral("Konto „%s”: %s"), v, error));
        const QString number = NormalizeAccountNumber(v);
        // -1 stands for a missing number because 0 is the position of the first account.
        const int i = FAccountByNumber.value(number, -1);
        if (i < 0)
            return fail(Format(QStringLiteral("Brak konta %s w planie kont roku %s."), v, AYear.DisplayName()));
        const TKrAccount& a = accounts.at(i);
        // Only the lowest level takes entries. An account counts as a parent as soon as one other
        // account of the chart names it.
        if (FParents.contains(a.Id))
            return fail(Format(QStringLiteral("Konto %s ma konta analityczne - zapis wymaga konta najniższego poziomu."), a.Number));
        if (!a.Active)
            return fail(Format(QStringLiteral("Konto %s jest nieaktywne."), a.Number));
        AAccount = {a.Id, a.Number};
        return true;
    }
    // 5. A sub-account of an analytic dictionary.
    TKrDictionaryKind kind = kdkNone;
    if (!KrDictionaryKindFromCode(marker, kind))
        return fail(Format(QStringLiteral("Nieznany znacznik {%s} we wzorze konta."), marker));
    // The most specific source comes first: the reference of the line or group, then that of the
    // document, then the contractor or project field. A group whose lines named different objects
    // has lost its reference and goes on to the document's.
    qint32 id = TKrNamedIdArrayHelper::IdOf(AContext.Refs, marker);
    if (id == 0)
        id = TKrNamedIdArrayHelper::IdOf(ASource.Refs, marker);
    if (id == 0 && kind == kdkContractor)
        id = ASource.ContractorId;
    if (id == 0 && kind == kdkProject)
        id = AContext.ProjectId;
    const QString caption = KrDictionaryKindCaption(kind);
    if (id == 0) {
        const QString hintName = QStringLiteral("WSKAZOWKA_") + marker;
        QString hint;
        // The hint is looked for in the same order as the reference, line before document. Its
        // name is built from the marker, so each dictionary can have its own.
        if (!FindText(AContext.Attributes, hintName, hint))
            hint = TKrNamedTextArrayHelper::TextOf(ASource.Attributes, hintName);
        hint = hint.trimmed();
        if (!hint.isEmpty()) {
            AHinted = true;
            return fail(Format(QStringLiteral("Dokument nie wskazuje obiektu słownika „%s” (wzór konta %s): %s"), caption, AVariant, hint));
        }
        return fail(Format(QStringLiteral("Dokument nie wskazuje obiektu słownika „%s” (wzór konta %s)."), caption, AVariant));
    }
    if (!FDictionary)
        return fail(Format(QStringLiteral("Program nie przekazał słownika analityki „%s” - konto %s-{%s} nie może zostać ustalone."),
                           caption, base, marker));
    TKrDictionaryItem item;
    if (!FDictionary->Find(ACompanyId, kind, id, item))
        return fail(Format(QStringLiteral("Nie znaleziono obiektu słownika „%s” (id %d)."), caption, id));
    // Kind and id are set to what was asked for, whatever the dictionary filled in, because the
    // account is searched and created under them.
    item.Kind = kind;
    item.Id = id;
    return ResolveDictionaryAccount(AYear, base, item, ACreateAccounts, ALine, AIssues, AAccount);
}

bool TKrSchemeEngine::ResolveDictionaryAccount(const TKrYear& AYear, const QString& ABase, const TKrDictionaryItem& AItem,
                                               bool ACreateAccounts, int ALine, TKrPostingIssues& AIssues, TResolvedAccount& AAccount)
{
    auto fail = [&](const QString& AText) {
        TKrPostingIssueArrayHelper::AddIssue(AIssues, kikError, AText, ALine);
        return false;
    };
    // Called for its effect: it loads the chart and the indexes used below when they are not those
    // of this year.
    AccountsOf(AYear.Id);
    const int bi = FAccountByNumber.value(NormalizeAccountNumber(ABase), -1);
    if (bi < 0)
        return fail(Format(QStringLiteral("Brak konta %s w planie kont roku %s."), ABase, AYear.DisplayName()));
    // A copy, not a reference, because the append further down can move the accounts while the
    // parent is still needed.
    const TKrAccount parent = FAccounts.at(bi);
    // The analytics of an account belong to one dictionary. Without this check object 7 of one
    // dictionary could be taken for object 7 of another, as the index by object knows only parent
    // and id.
    if (parent.Dictionary != AItem.Kind) {
        if (parent.Dictionary != kdkNone)
            return fail(Format(QStringLiteral("Konto %s ma analitykę ze słownika „%s”, a nie „%s”."), parent.Number,
                               KrDictionaryKindCaption(parent.Dictionary), KrDictionaryKindCaption(AItem.Kind)));
        return fail(Format(QStringLiteral("Konto %s nie ma analityki ze słownika „%s” - ustaw słownik w planie kont."), parent.Number,
                           KrDictionaryKindCaption(AItem.Kind)));
    }
    // The account is found by the object's id, not by its number or name, so a renamed object
    // keeps its account.
    const int ci = FAccountByObject.value(qMakePair(parent.Id, AItem.Id), -1);
    if (ci >= 0) {
        const TKrAccount& a = FAccounts.at(ci);
        if (FParents.contains(a.Id))
            return fail(Format(QStringLiteral("Konto %s ma konta analityczne - zapis wymaga konta najniższego poziomu."), a.Number));
        if (!a.Active)
            return fail(Format(QStringLiteral("Konto %s jest nieaktywne."), a.Number));
        AAccount = {a.Id, a.Number};
        return true;
    }
    if (!FParents.contains(parent.Id)) {
        // Entries on the synthetic account (an opening balance typed there) stop its first analytic account.
        auto usage = FParentUsage.constFind(parent.Id);
        // An empty text means that the account is free, and that answer is cached too. The search
        // therefore goes by iterator, as a value alone would not show whether the books were
        // already asked.
        if (usage == FParentUsage.constEnd())
            usage = FParentUsage.insert(parent.Id, FBooks->AccountUsage(parent.Id));
        if (!usage->isEmpty())
            return fail(Format(QStringLiteral("Konto %s %s - nie można dodać do niego analityki %s. Przenieś jego saldo na konto "
                                              "analityczne dokumentem korygującym bilans otwarcia („Korekta BO”)."),
                               parent.Number, *usage, KrDictionaryAccountNumber(parent, AItem)));
    }
    if (!ACreateAccounts) {
        // When only planning, nothing is written: the entry carries id 0 and the number the
        // account would get. A document with such an entry has to be built again with account
        // creation before it can be posted to a real account.
        AAccount.Id = 0;
        AAccount.Number = KrDictionaryAccountNumber(parent, AItem);
        TKrPostingIssueArrayHelper::AddIssue(
            AIssues, kikInfo,
            Format(QStringLiteral("Konto %s (%s) zostanie utworzone w planie kont przy zaksięgowaniu."), AAccount.Number,
                   AItem.Name.trimmed()),
            ALine);
        return true;
    }
    TKrAccount created;
    try {
        // The books may return an account that already exists, which is why the result is checked
        // against the cached chart before it is added.
        created = FBooks->EnsureDictionaryAccount(AYear.Id, parent.Number, AItem, FUser);
    } catch (const EKrError& e) {
        return fail(e.Message());
    }
    // By its number, not a walk through the chart: a month's posting creates thousands of accounts.
    const int known = FAccountByNumber.value(created.Number, -1);
    // The same number and id mean that the chart already has the account, and adding it would
    // duplicate it. The same number under another id is added, and the index then points to the
    // new one.
    if (known < 0 || FAccounts.at(known).Id != created.Id) {
        FAccounts.append(created);
        IndexAccount(static_cast<int>(FAccounts.size()) - 1);
        // The parent now has a child, so it no longer takes entries itself, and the check of its
        // usage above is skipped for the next object.
        FParents.insert(parent.Id);
    }
    AAccount = {created.Id, created.Number};
    return true;
}
