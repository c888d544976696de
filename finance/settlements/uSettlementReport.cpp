#include "finance/settlements/uSettlementReport.h"

#include "platform/rtl/Format.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

constexpr TSettlementBucket SettlementOverdueBuckets[] = {TSettlementBucket::sb1To30, TSettlementBucket::sb31To60,
                                                          TSettlementBucket::sb61To90, TSettlementBucket::sbOver90};

TDateTime SettlementDay(TDateTime ADay) { return ADay == 0 ? 0 : DateOf(ADay); }

QString SettlementItemCurrency(const QString& ACode) { return ACode.isEmpty() ? QStringLiteral("PLN") : ACode.toUpper(); }

// A key for hashing that compares as SettlementSameText does.
QString SettlementFoldKey(const QString& AText)
{
    QString key = AText;
    for (QChar& c : key)
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    return key;
}

QString SettlementBalanceKey(const QString& ATaxId, const QString& ACounterparty)
{
    const QString key = SettlementTaxKey(ATaxId);
    return key.isEmpty() ? ACounterparty : key;
}

void SettlementFillBucket(TSettlementItem& AItem, TDateTime AAsOf)
{
    AItem.Bucket = SettlementBucketOf(AItem.DueDate, AAsOf, AItem.DaysOverdue);
}

bool SettlementIsSide(const TSettlementItem& AItem, TSettlementSide ASide) { return AItem.Side == ASide; }

QString SideTitle(TSettlementSide ASide, bool ASource, bool AHasSurplus)
{
    const bool receivable = ASide == TSettlementSide::ssReceivable;
    if (ASource)
        return receivable ? QStringLiteral("Należności") : QStringLiteral("Zobowiązania");
    if (AHasSurplus)
        return receivable ? QStringLiteral("Należności (faktury sprzedaży, nadpłaty klientów)")
                          : QStringLiteral("Zobowiązania (faktury zakupu, nadpłaty u dostawców)");
    return receivable ? QStringLiteral("Należności (faktury sprzedaży)") : QStringLiteral("Zobowiązania (faktury zakupu)");
}

} // namespace

// ---- items and classification ------------------------------------------------------------------------------

QString TSettlementItem::SideName() const
{
    return Side == TSettlementSide::ssReceivable ? QStringLiteral("należność") : QStringLiteral("zobowiązanie");
}

QString TSettlementItem::KindName() const
{
    if (Surplus)
        return Side == TSettlementSide::ssReceivable ? QStringLiteral("nadpłata klienta") : QStringLiteral("nadpłata u dostawcy");
    return SideName();
}

TSettlementBucket SettlementBucketOf(TDateTime ADueDate, TDateTime AAsOf, int& ADaysOverdue)
{
    ADaysOverdue = 0;
    if (ADueDate == 0)
        return TSettlementBucket::sbNoDueDate;
    const int days = static_cast<int>(std::floor(AAsOf) - std::floor(ADueDate));
    if (days <= 0)
        return TSettlementBucket::sbNotDue;
    ADaysOverdue = days;
    if (days <= 30)
        return TSettlementBucket::sb1To30;
    if (days <= 60)
        return TSettlementBucket::sb31To60;
    if (days <= 90)
        return TSettlementBucket::sb61To90;
    return TSettlementBucket::sbOver90;
}

bool IsOverdueBucket(TSettlementBucket ABucket)
{
    return ABucket == TSettlementBucket::sb1To30 || ABucket == TSettlementBucket::sb31To60 || ABucket == TSettlementBucket::sb61To90
           || ABucket == TSettlementBucket::sbOver90;
}

QString SettlementBucketName(TSettlementBucket ABucket)
{
    switch (ABucket) {
    case TSettlementBucket::sbNotDue: return QStringLiteral("przed terminem");
    case TSettlementBucket::sbNoDueDate: return QStringLiteral("bez terminu");
    case TSettlementBucket::sb1To30: return QStringLiteral("1-30 dni");
    case TSettlementBucket::sb31To60: return QStringLiteral("31-60 dni");
    case TSettlementBucket::sb61To90: return QStringLiteral("61-90 dni");
    default: return QStringLiteral("ponad 90 dni");
    }
}

QString SettlementTaxKey(const QString& ATaxId)
{
    QString key = ATaxId.trimmed();
    key.remove(QLatin1Char('-'));
    key.remove(QLatin1Char(' '));
    return key.toUpper();
}

// ---- builder ------------------------------------------------------------------------------------------------

TSettlementReport TSettlementReportBuilder::FromDocuments(const TInvoiceListItems& AInvoices, const QList<TPurchaseInvoice>& APurchases,
                                                          TDateTime AAsOf)
{
    TSettlementReport report;
    report.AsOf = SettlementDay(AAsOf);
    report.Items.reserve(AInvoices.size() + APurchases.size());
    for (const TInvoiceListItem& row : AInvoices) {
        if (row.State != TInvoiceState::isIssued || row.Outstanding == Currency())
            continue;
        TSettlementItem item;
        item.Side = TSettlementSide::ssReceivable;
        item.DocumentId = row.Id;
        item.Number = row.Number;
        item.Counterparty = row.BuyerName;
        item.TaxId = row.BuyerTaxId;
        item.TaxIdCountry = row.BuyerTaxIdCountry;
        item.IssueDate = SettlementDay(row.IssueDate);
        item.DueDate = SettlementDay(row.DueDate);
        item.Gross = row.AmountDue;
        item.Paid = row.Paid;
        item.Outstanding = row.Outstanding;
        item.CurrencyCode = SettlementItemCurrency(row.CurrencyCode);
        SettlementFillBucket(item, report.AsOf);
        report.Items.append(std::move(item));
    }
    for (const TPurchaseInvoice& p : APurchases) {
        const Currency outstanding = p.TotalGross - p.PaidAmount;
        if (outstanding == Currency())
            continue;
        TSettlementItem item;
        item.Side = TSettlementSide::ssPayable;
        item.DocumentId = p.Id;
        item.Number = p.Number;
        item.Counterparty = p.SupplierName;
        item.TaxId = p.SupplierTaxId;
        item.TaxIdCountry = p.SupplierCountry;
        item.IssueDate = SettlementDay(p.IssueDate);
        item.DueDate = SettlementDay(p.DueDate);
        item.Gross = p.TotalGross;
        item.Paid = p.PaidAmount;
        item.Outstanding = outstanding;
        item.CurrencyCode = SettlementItemCurrency(p.CurrencyCode);
        SettlementFillBucket(item, report.AsOf);
        report.Items.append(std::move(item));
    }
    SortItems(report.Items);
    return report;
}

TSettlementReport TSettlementReportBuilder::FromSource(const QList<TSettlementSourceItem>& AItems, TDateTime AAsOf, const QString& ACaption)
{
    TSettlementReport report;
    report.AsOf = SettlementDay(AAsOf);
    report.SourceCaption = ACaption;
    for (const TSettlementSourceItem& s : AItems) {
        if (s.Outstanding() == Currency())
            continue;
        TSettlementItem item;
        item.Side = s.Receivable ? TSettlementSide::ssReceivable : TSettlementSide::ssPayable;
        item.DocumentId = s.InvoiceId;
        item.Number = s.Number;
        item.Counterparty = s.Counterparty;
        item.TaxId = s.TaxId;
        item.IssueDate = SettlementDay(s.IssueDate);
        item.DueDate = SettlementDay(s.DueDate);
        item.Gross = s.Gross;
        item.Paid = s.Paid;
        item.Outstanding = s.Outstanding();
        item.CurrencyCode = s.Currency();
        SettlementFillBucket(item, report.AsOf);
        item.BookSettlementId = s.SettlementId;
        item.Account = s.Account;
        report.Items.append(std::move(item));
    }
    SortItems(report.Items);
    return report;
}

TSettlementItem TSettlementReportBuilder::SurplusItem(const TSettlementSurplus& ASurplus)
{
    TSettlementItem item;
    item.Side = ASurplus.Receivable ? TSettlementSide::ssReceivable : TSettlementSide::ssPayable;
    item.Surplus = true;
    item.SurplusId = ASurplus.SourceId;
    item.Number = ASurplus.Description.trimmed();
    if (item.Number.isEmpty())
        item.Number = QStringLiteral("Nadpłata");
    item.Counterparty = ASurplus.Counterparty;
    item.TaxId = ASurplus.TaxId.trimmed();
    item.IssueDate = SettlementDay(ASurplus.Date);
    item.Gross = -ASurplus.Amount;
    item.Outstanding = -ASurplus.Amount;
    item.CurrencyCode = ASurplus.Currency();
    item.Bucket = TSettlementBucket::sbNoDueDate;
    return item;
}

void TSettlementReportBuilder::AddSurpluses(TSettlementReport& AReport, const TSettlementSurpluses& ASurpluses)
{
    bool added = false;
    for (const TSettlementSurplus& s : ASurpluses) {
        if (s.Amount <= Currency())
            continue;
        if (AReport.AsOf != 0 && SettlementDay(s.Date) > AReport.AsOf)
            continue;
        AReport.Items.append(SurplusItem(s));
        added = true;
    }
    if (added)
        SortItems(AReport.Items);
}

void TSettlementReportBuilder::SortItems(TSettlementItems& AItems)
{
    std::stable_sort(AItems.begin(), AItems.end(), [](const TSettlementItem& A, const TSettlementItem& B) {
        if (A.DaysOverdue != B.DaysOverdue)
            return A.DaysOverdue > B.DaysOverdue;
        if (A.DueDate != B.DueDate)
            return A.DueDate < B.DueDate;
        return SettlementCompareText(A.Number, B.Number) < 0;
    });
}

// ---- report operations --------------------------------------------------------------------------------------

int TSettlementReport::Count(TSettlementSide ASide) const
{
    return static_cast<int>(std::count_if(Items.cbegin(), Items.cend(), [ASide](const TSettlementItem& I) { return I.Side == ASide; }));
}

QStringList TSettlementReport::Currencies() const
{
    QStringList codes;
    QHash<QString, bool> seen;
    for (const TSettlementItem& item : Items) {
        const QString key = SettlementFoldKey(item.CurrencyCode);
        if (seen.contains(key))
            continue;
        seen.insert(key, true);
        codes.append(item.CurrencyCode);
    }
    std::stable_sort(codes.begin(), codes.end(), [](const QString& A, const QString& B) {
        const bool a = SettlementSameText(A, QStringLiteral("PLN"));
        const bool b = SettlementSameText(B, QStringLiteral("PLN"));
        if (a != b)
            return a;
        return SettlementCompareText(A, B) < 0;
    });
    return codes;
}

Currency TSettlementReport::Total(TSettlementSide ASide, const QString& ACurrency) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (SettlementIsSide(item, ASide) && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

Currency TSettlementReport::BucketTotal(TSettlementSide ASide, const QString& ACurrency, TSettlementBucket ABucket) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (SettlementIsSide(item, ASide) && item.Bucket == ABucket && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

Currency TSettlementReport::OverdueTotal(TSettlementSide ASide, const QString& ACurrency) const
{
    Currency total;
    for (TSettlementBucket bucket : SettlementOverdueBuckets)
        total += BucketTotal(ASide, ACurrency, bucket);
    return total;
}

int TSettlementReport::SurplusCount() const
{
    return static_cast<int>(std::count_if(Items.cbegin(), Items.cend(), [](const TSettlementItem& I) { return I.Surplus; }));
}

Currency TSettlementReport::SurplusTotal(TSettlementSide ASide, const QString& ACurrency) const
{
    Currency total;
    for (const TSettlementItem& item : Items)
        if (item.Surplus && SettlementIsSide(item, ASide) && SettlementSameText(item.CurrencyCode, ACurrency))
            total += item.Outstanding;
    return total;
}

QList<TSettlementBalance> TSettlementReport::Balances() const
{
    QList<TSettlementBalance> balances;
    QHash<QString, qsizetype> index;
    for (const TSettlementItem& item : Items) {
        const QString key = SettlementFoldKey(SettlementBalanceKey(item.TaxId, item.Counterparty)) + QChar(0)
                            + SettlementFoldKey(item.CurrencyCode);
        auto found = index.constFind(key);
        qsizetype at;
        if (found == index.constEnd()) {
            TSettlementBalance b;
            b.Counterparty = item.Counterparty;
            b.TaxId = item.TaxId;
            b.TaxIdCountry = item.TaxIdCountry;
            b.CurrencyCode = item.CurrencyCode;
            at = balances.size();
            balances.append(std::move(b));
            index.insert(key, at);
        } else {
            at = found.value();
        }
        if (item.Side == TSettlementSide::ssPayable)
            balances[at].Payable += item.Outstanding;
        else
            balances[at].Receivable += item.Outstanding;
    }
    std::stable_sort(balances.begin(), balances.end(), [](const TSettlementBalance& A, const TSettlementBalance& B) {
        const int c = SettlementCompareText(A.Counterparty, B.Counterparty);
        if (c != 0)
            return c < 0;
        return SettlementCompareText(A.CurrencyCode, B.CurrencyCode) < 0;
    });
    return balances;
}

TSettlementItems TSettlementReport::Filter(TSettlementSide ASide, bool AOnlyOverdue) const
{
    TSettlementItems result;
    for (const TSettlementItem& item : Items)
        if (item.Side == ASide && (!AOnlyOverdue || IsOverdueBucket(item.Bucket)))
            result.append(item);
    return result;
}

QString TSettlementReport::Summary() const
{
    if (Items.isEmpty())
        return QStringLiteral("Brak niezapłaconych faktur.");
    QStringList parts;
    for (const QString& code : Currencies()) {
        const Currency rs = SurplusTotal(TSettlementSide::ssReceivable, code);
        const Currency ps = SurplusTotal(TSettlementSide::ssPayable, code);
        parts.append(Format(QStringLiteral("%s: należności %s (po terminie %s%s), zobowiązania %s (po terminie %s%s)"), code,
                            PrintAmount(Total(TSettlementSide::ssReceivable, code)),
                            PrintAmount(OverdueTotal(TSettlementSide::ssReceivable, code)),
                            rs == Currency() ? QString() : QStringLiteral(", nadpłaty ") + PrintAmount(rs),
                            PrintAmount(Total(TSettlementSide::ssPayable, code)), PrintAmount(OverdueTotal(TSettlementSide::ssPayable, code)),
                            ps == Currency() ? QString() : QStringLiteral(", nadpłaty ") + PrintAmount(ps)));
    }
    return parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

TPrintDocument TSettlementReport::ToPrintDocument(const QString& ACompanyName) const
{
    QString subtitle = Format(QStringLiteral("%s - na dzień %s"), ACompanyName, PrintDate(AsOf));
    if (!SourceCaption.isEmpty())
        subtitle += QStringLiteral(" (") + SourceCaption + QLatin1Char(')');
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Należności i zobowiązania"), subtitle, true);
    doc.Footer = QStringLiteral("Solvik - QEV Software");
    const QStringList currencies = Currencies();

    for (TSettlementSide side : {TSettlementSide::ssReceivable, TSettlementSide::ssPayable}) {
        const TSettlementItems items = Filter(side, false);
        const bool hasSurplus = std::any_of(items.cbegin(), items.cend(), [](const TSettlementItem& I) { return I.Surplus; });
        TPrintSection section = TPrintSection::Make(SideTitle(side, !SourceCaption.isEmpty(), hasSurplus));
        section.AddColumn(QStringLiteral("Numer"), 18, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Kontrahent"), 30, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("NIP"), 12, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Wystawiona"), 10, TPrintAlign::paCenter);
        section.AddColumn(QStringLiteral("Termin"), 10, TPrintAlign::paCenter);
        section.AddColumn(QStringLiteral("Dni po terminie"), 9, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Brutto"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Zapłacono"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Pozostało"), 12, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Waluta"), 7, TPrintAlign::paCenter);
        for (const TSettlementItem& item : items)
            section.AddRow({item.Number, item.Counterparty, item.TaxId, PrintDate(item.IssueDate), PrintDate(item.DueDate),
                            item.DaysOverdue >= 1 ? QString::number(item.DaysOverdue) : QString(), PrintAmount(item.Gross),
                            PrintAmount(item.Paid), PrintAmount(item.Outstanding), item.CurrencyCode},
                           IsOverdueBucket(item.Bucket));
        for (const QString& code : currencies) {
            const Currency total = Total(side, code);
            if (total == Currency())
                continue;
            section.AddTotal({QStringLiteral("Razem ") + code, QStringLiteral("po terminie: ") + PrintAmount(OverdueTotal(side, code)),
                              QString(), QString(), QString(), QString(), QString(), QString(), PrintAmount(total), code});
        }
        if (items.isEmpty()) {
            section.Notes = side == TSettlementSide::ssReceivable ? QStringLiteral("Brak niezapłaconych faktur sprzedaży.")
                                                                  : QStringLiteral("Brak niezapłaconych faktur zakupu.");
        } else {
            QStringList perCurrency;
            for (const QString& code : currencies) {
                QStringList buckets;
                for (int b = 0; b < SettlementBucketCount; ++b) {
                    const auto bucket = static_cast<TSettlementBucket>(b);
                    const Currency t = BucketTotal(side, code, bucket);
                    if (t != Currency())
                        buckets.append(SettlementBucketName(bucket) + QStringLiteral(": ") + PrintAmount(t));
                }
                if (!buckets.isEmpty())
                    perCurrency.append(code + QStringLiteral(" - ") + buckets.join(QStringLiteral(", ")));
            }
            QString notes = QStringLiteral("Przedziały: ") + perCurrency.join(QStringLiteral("; ")) + QLatin1Char('.');
            if (hasSurplus) {
                QStringList surpluses;
                for (const QString& code : currencies) {
                    const Currency t = SurplusTotal(side, code);
                    if (t != Currency())
                        surpluses.append(code + QLatin1Char(' ') + PrintAmount(t));
                }
                notes += QStringLiteral(" Nierozliczone nadpłaty (kwoty ujemne, przedział „bez terminu”, "
                                        "rozliczenie w wyciągach bankowych): ")
                         + surpluses.join(QStringLiteral("; ")) + QLatin1Char('.');
            }
            section.Notes = notes;
        }
        AddPrintSection(doc, section);
    }

    const QList<TSettlementBalance> balances = Balances();
    TPrintSection section = TPrintSection::Make(QStringLiteral("Salda kontrahentów"));
    section.AddColumn(QStringLiteral("Kontrahent"), 40, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("NIP"), 14, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Należności"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Zobowiązania"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Saldo"), 15, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Waluta"), 8, TPrintAlign::paCenter);
    for (const TSettlementBalance& b : balances)
        section.AddRow({b.Counterparty, b.TaxId, PrintAmount(b.Receivable), PrintAmount(b.Payable), PrintAmount(b.Net()), b.CurrencyCode});
    if (balances.isEmpty()) {
        section.Notes = QStringLiteral("Brak niezapłaconych faktur.");
    } else {
        section.Notes = QStringLiteral("Saldo dodatnie - kontrahent jest winien firmie, ujemne - firma kontrahentowi.");
        if (SurplusCount() >= 1)
            section.Notes += QStringLiteral(" Salda uwzględniają nierozliczone nadpłaty kontrahentów.");
    }
    AddPrintSection(doc, section);
    return doc;
}

// ---- mutual offset ------------------------------------------------------------------------------------------

QString MutualOffsetTaxKey(const QString& ATaxId)
{
    QString key;
    for (QChar c : ATaxId.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            key.append(c);
    if (key.size() == 12 && key.startsWith(QLatin1String("PL")))
        key.remove(0, 2);
    return key;
}

QString CheckMutualOffset(const TSettlementItems& AItems)
{
    if (AItems.size() != 2)
        return QStringLiteral("Zaznacz na liście dwie faktury (Ctrl + kliknięcie) - rozlicza się je parami.");
    const TSettlementItem& a = AItems.at(0);
    const TSettlementItem& b = AItems.at(1);
    if (a.Surplus || b.Surplus)
        return QStringLiteral("Nadpłaty nie rozlicza się wzajemnie z fakturą - nadpłatę rozlicza się w oknie wyciągów bankowych.");
    if (a.Side != TSettlementSide::ssPayable || b.Side != TSettlementSide::ssPayable)
        return QStringLiteral("Rozliczenie wzajemne dotyczy zobowiązań - zaznacz dwie faktury zakupu.");
    if (a.DocumentId == b.DocumentId)
        return QStringLiteral("Zaznacz dwie różne faktury.");
    const QString ka = MutualOffsetTaxKey(a.TaxId);
    const QString kb = MutualOffsetTaxKey(b.TaxId);
    const bool sameSupplier = (!ka.isEmpty() || !kb.isEmpty()) ? ka == kb
                                                               : a.Counterparty.trimmed().compare(b.Counterparty.trimmed(), Qt::CaseInsensitive) == 0;
    if (!sameSupplier)
        return Format(QStringLiteral("Faktury %s i %s mają różnych dostawców - rozliczyć wzajemnie można tylko faktury tego samego dostawcy."),
                      a.Number, b.Number);
    if (!SettlementSameText(a.CurrencyCode, b.CurrencyCode))
        return Format(QStringLiteral("Faktury %s i %s są w różnych walutach."), a.Number, b.Number);
    if (a.Outstanding == Currency() || b.Outstanding == Currency() || b.Outstanding != -a.Outstanding)
        return Format(QStringLiteral("Kwoty pozostałe faktur %s (%s) i %s (%s) nie zerują się - rozliczyć wzajemnie można tylko faktury, "
                                     "których suma wynosi 0,00."),
                      a.Number, PrintAmount(a.Outstanding), b.Number, PrintAmount(b.Outstanding));
    return {};
}

TDateTime MutualOffsetDate(const TSettlementItems& AItems)
{
    TDateTime day = 0;
    for (const TSettlementItem& item : AItems)
        day = std::max(day, SettlementDay(item.IssueDate));
    return day;
}

QList<TPurchasePayment> MutualOffsetPayments(const TSettlementItems& AItems)
{
    const QString reason = CheckMutualOffset(AItems);
    if (!reason.isEmpty())
        throw EArgumentException(reason);
    const TDateTime day = MutualOffsetDate(AItems);
    QList<TPurchasePayment> payments;
    for (int i = 0; i < 2; ++i) {
        TPurchasePayment p;
        p.PurchaseId = AItems.at(i).DocumentId;
        p.PaymentDate = day;
        p.Amount = AItems.at(i).Outstanding;
        p.PaymentForm = TPaymentForm::pfNone;
        p.Notes = QStringLiteral("Rozliczenie wzajemne z fakturą ") + AItems.at(1 - i).Number;
        payments.append(p);
    }
    return payments;
}
