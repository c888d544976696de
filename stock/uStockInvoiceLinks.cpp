// Issues WZ typed by hand before the sales invoice exists, found by the number users write, and the link of
// such an issue to the invoice issued for it. The link is on the header alone; every change of it raises
// the issue's version, so a window holding the issue open gets a conflict on its next save.

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextRules.h"

namespace {

// A WZ of the company without a source: neither an invoice's own issue nor a retail one.
QString ExternalIssueCondition()
{
    // COALESCE makes a NULL zrodlo count as 0, so rows with no source recorded match too. The text
    // relies on the alias d and leaves :id_firma for the caller to bind.
    return QStringLiteral("d.id_firma = :id_firma AND d.rodzaj = %1 AND COALESCE(d.zrodlo, 0) = 0")
        .arg(StockDocumentKindCode(TStockDocumentKind::sdkSale));
}

// The id comes last to settle ties, so the order is fixed even when date and number agree.
const QString IssueOrder = QStringLiteral(" ORDER BY d.data, d.numer_kolejny, d.id");

// "WZ 12/2025" as users write it: sequence and year, both whole numbers.
bool ParseIssueNumber(const QString& ANumber, int& ASequence, int& AYear)
{
    QString text = ANumber.trimmed().toUpper();
    // Spaces inside go too, so " wz 12 / 2025 " becomes "WZ12/2025", which gives sequence 12 and
    // year 2025.
    text.remove(QLatin1Char(' '));
    if (!text.startsWith(QStringLiteral("WZ")))
        return false;
    const QString rest = text.mid(2);
    const int slash = rest.indexOf(QLatin1Char('/'));
    // Below 1 covers both a missing slash (-1) and a missing sequence, as in "WZ/2025" (0).
    if (slash < 1)
        return false;
    bool sequenceOk = false;
    bool yearOk = false;
    ASequence = rest.left(slash).toInt(&sequenceOk);
    // Everything after the first slash must be a number, so "WZ 12/2025/1" fails here. Both
    // outputs are already overwritten by then and mean something only when the result is true.
    AYear = rest.mid(slash + 1).toInt(&yearOk);
    return sequenceOk && yearOk;
}

} // namespace

// APartyId 0 means no filter by party. Names and values are parallel lists: each placeholder added
// to the condition needs an entry in both, at the same position.
TStockDocuments TProductRepository::GetExternalIssues(int ACompanyId, bool AUninvoicedOnly, int APartyId)
{
    QString condition = ExternalIssueCondition();
    QStringList names{QStringLiteral("id_firma")};
    QList<int> values{ACompanyId};
    if (AUninvoicedOnly)
        condition += QStringLiteral(" AND d.id_faktura_wz IS NULL");
    if (APartyId != 0) {
        condition += QStringLiteral(" AND d.id_kontrahent = :id_kontrahent");
        names << QStringLiteral("id_kontrahent");
        values << APartyId;
    }
    return DocumentsWhere(condition + IssueOrder, names, values);
}

// ADocument is reset first, so after false it holds an empty document and not the caller's earlier
// one.
bool TProductRepository::FindExternalIssue(int ACompanyId, const QString& ANumber, TStockDocument& ADocument)
{
    ADocument = TStockDocument();
    int sequence = 0;
    int year = 0;
    if (!ParseIssueNumber(ANumber, sequence, year))
        return false;
    const TStockDocuments found = DocumentsWhere(ExternalIssueCondition() + QStringLiteral(" AND d.rok = :rok AND d.numer_kolejny = :numer") + IssueOrder,
                                                 {QStringLiteral("id_firma"), QStringLiteral("rok"), QStringLiteral("numer")},
                                                 {ACompanyId, year, sequence});
    if (found.isEmpty())
        return false;
    ADocument = found.first();
    return true;
}

TStockDocuments TProductRepository::GetInvoiceIssues(int ACompanyId, int AInvoiceId)
{
    // 0 stands for an invoice not saved yet, which can have no issues.
    if (AInvoiceId == 0)
        return {};
    return DocumentsWhere(QStringLiteral("d.id_firma = :id_firma AND d.id_faktura_wz = :id_faktura") + IssueOrder,
                          {QStringLiteral("id_firma"), QStringLiteral("id_faktura")}, {ACompanyId, AInvoiceId});
}

// Makes the invoice's links match the given numbers. With issues 1 and 2 linked and numbers that
// resolve to 2 and 3, issue 1 is unlinked while 2 and 3 are written. An entry that can't be linked
// only adds a warning, and the others go on.
TStockDocuments TProductRepository::LinkInvoice(int ACompanyId, const QStringList& ANumbers, int AInvoiceId, const QString& AInvoiceNumber,
                                                QStringList& AWarnings)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    // 1.
    AWarnings.clear();
    if (AInvoiceId == 0)
        throw EProductError(QStringLiteral("Wydanie łączy się tylko z zapisaną fakturą."));
    // 2.
    TStockDocuments toLink;
    // Collected locally and handed over at the end, so AWarnings stays empty if an exception
    // leaves the method.
    QStringList warnings;
    for (const QString& entry : ANumbers) {
        const QString number = entry.trimmed();
        if (number.isEmpty())
            continue;
        TStockDocument issue;
        if (!FindExternalIssue(ACompanyId, number, issue)) {
            warnings << Format(QStringLiteral("nie znaleziono wydania zewnętrznego %s"), number);
            continue;
        }
        // An issue already linked to this same invoice passes, otherwise saving the invoice again
        // would drop its link.
        if (issue.InvoiceId != 0 && issue.InvoiceId != AInvoiceId) {
            warnings << Format(QStringLiteral("do wydania %s wystawiono już fakturę %s"), StockDocumentNumber(issue), issue.InvoiceNumber);
            continue;
        }
        // "WZ 12/2025" and "wz12/2025" find the same issue; a second entry would raise its version
        // twice.
        if (IndexOfStockDocument(toLink, issue.Id) < 0)
            toLink.append(issue);
    }
    // 3.-5.
    const TStockDocuments current = GetInvoiceIssues(ACompanyId, AInvoiceId);
    TStockDocuments result;
    // An empty list still has work to do when links exist: they are all removed.
    if (!toLink.isEmpty() || !current.isEmpty()) {
        const QString invoiceNumber = NormalizeWhitespace(AInvoiceNumber);
        InTransaction([&] {
            TDbQuery unlink(*FConnection, QStringLiteral("UPDATE magazyn_dokument SET id_faktura_wz = NULL, numer_faktury_wz = NULL, "
                                                         "wersja = wersja + 1 WHERE id = :id"));
            for (const TStockDocument& d : current)
                if (IndexOfStockDocument(toLink, d.Id) < 0) {
                    SetParamInt(unlink, QStringLiteral("id"), d.Id);
                    unlink.ExecSQL();
                }
            TDbQuery link(*FConnection, QStringLiteral("UPDATE magazyn_dokument SET id_faktura_wz = :id_faktura, numer_faktury_wz = :numer, "
                                                       "wersja = wersja + 1 WHERE id = :id"));
            // Issues that keep their link are written as well, which refreshes the stored invoice
            // number and raises their version.
            for (const TStockDocument& d : toLink) {
                SetParamInt(link, QStringLiteral("id_faktura"), AInvoiceId);
                SetParamText(link, QStringLiteral("numer"), invoiceNumber);
                SetParamInt(link, QStringLiteral("id"), d.Id);
                link.ExecSQL();
            }
        });
        // Read again because the copies in toLink still carry the old link and version.
        for (const TStockDocument& d : toLink)
            result.append(RequireDocument(d.Id));
    }
    AWarnings = warnings;
    return result;
}

// Returns the number of issues found linked before the update; with none, no transaction is
// started.
int TProductRepository::UnlinkInvoice(int ACompanyId, int AInvoiceId)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const int count = static_cast<int>(GetInvoiceIssues(ACompanyId, AInvoiceId).size());
    if (count == 0)
        return 0;
    InTransaction([&] {
        // The condition has to stay the same as in GetInvoiceIssues, or the returned count would
        // not describe the rows changed.
        ExecSql(QStringLiteral("UPDATE magazyn_dokument SET id_faktura_wz = NULL, numer_faktury_wz = NULL, wersja = wersja + 1 "
                               "WHERE id_firma = :id_firma AND id_faktura_wz = :id_faktura"),
                {QStringLiteral("id_firma"), QStringLiteral("id_faktura")}, {ACompanyId, AInvoiceId});
    });
    return count;
}
