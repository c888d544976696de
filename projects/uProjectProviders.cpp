/*
 * Collects a project's costs and revenues from the documents of other modules. Costs come from
 * purchase invoice lines and from the monthly entries of depreciation plans, revenues from sales
 * invoices converted to PLN. Both providers take a company and a project, where project 0 means no
 * filter by project, and both check that their tables exist before reading them, so a database
 * without a module gives no records for it. The factory at the end attaches them to a repository,
 * whose clock limits the depreciation.
 */
#include "projects/uProjectProviders.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <cmath>

namespace {

TDate LastDayOfMonth(int AYear, int AMonth)
{
    // The day before the first of the next month, which takes care of leap years. December has to
    // step into the next year, as there is no month 13.
    return AMonth == 12 ? EncodeDate(AYear + 1, 1, 1) - 1 : EncodeDate(AYear, AMonth + 1, 1) - 1;
}

} // namespace

TProjectDocumentCosts::TProjectDocumentCosts(TDbConnection* AConnection, TProjectRepository::TClock AClock)
    : FConnection(AConnection), FClock(std::move(AClock))
{
}

TProjectCosts TProjectDocumentCosts::GetCosts(int ACompanyId, int AProjectId)
{
    TProjectCosts costs;
    if (TableExists(*FConnection, QStringLiteral("faktura_zakupu"))) {
        TPurchaseRepository purchases(FConnection, ACompanyId);
        for (const TPurchaseInvoice& invoice : purchases.GetWithProjects(AProjectId)) {
            for (int i = 0; i < int(invoice.Lines.size()); ++i) {
                const int project = invoice.LineProjectId(i);
                // The project is set per line, so one invoice can hold lines of several projects
                // and lines of none. Each line is therefore tested again, although the invoices
                // were already selected by project.
                if (project == 0 || (AProjectId != 0 && project != AProjectId))
                    continue;
                const TPurchaseLine& line = invoice.Lines[i];
                TProjectCost c;
                c.Source = TProjectCostSource::pcsPurchase;
                c.SourceId = invoice.Id;
                // The line number is the stored position, not the loop index, so it forms the
                // cost's key together with the invoice id.
                c.LineNo = line.Position;
                c.ProjectId = project;
                c.Date = std::trunc(invoice.PurchaseOrIssueDate());
                c.DocumentNo = invoice.Number;
                c.Counterparty = invoice.SupplierName;
                c.Description = line.Name;
                c.Amount = invoice.LineNetPln(i);
                c.VatRate = line.Rate;
                // The mark-up is kept on the invoice, so its lines share the same flag and
                // percentage.
                c.HasMarkup = invoice.HasProjectMarkup;
                c.MarkupPercent = invoice.ProjectMarkup;
                costs.push_back(c);
            }
        }
    }
    if (TableExists(*FConnection, QStringLiteral("srodek_trwaly"))) {
        const TDate today = std::trunc(FClock());
        TFixedAssetRepository assets(FConnection);
        for (const TFixedAsset& asset : assets.GetAssets(ACompanyId)) {
            if (asset.ProjectId == 0 || (AProjectId != 0 && asset.ProjectId != AProjectId))
                continue;
            for (const TDepreciationEntry& e : assets.Plan(asset).Entries) {
                const TDate last = LastDayOfMonth(e.Year, e.Month);
                // Leaving the loop instead of skipping the entry relies on the plan being in month
                // order: the entries after the first unfinished month are later still.
                if (last > today)
                    break;
                TProjectCost c;
                c.Source = TProjectCostSource::pcsDepreciation;
                c.SourceId = asset.Id;
                // Year and month make a line number that is unique per month within one asset:
                // March 2024 gives 202403. HasMarkup stays false for these costs, so the project's
                // own mark-up applies.
                c.LineNo = e.Year * 100 + e.Month;
                c.ProjectId = asset.ProjectId;
                c.Date = last;
                c.DocumentNo = QStringLiteral("%1 %2/%3").arg(asset.InventoryNumber).arg(e.Month, 2, 10, QChar(u'0')).arg(e.Year);
                c.Description = asset.Name;
                c.Amount = e.Amount;
                costs.push_back(c);
            }
        }
    }
    return costs;
}

TProjectInvoiceRevenues::TProjectInvoiceRevenues(TDbConnection* AConnection) : FConnection(AConnection) {}

TProjectRevenues TProjectInvoiceRevenues::GetRevenues(int ACompanyId, int AProjectId)
{
    TProjectRevenues revenues;
    if (!TableExists(*FConnection, QStringLiteral("faktura_projekt")) || !TableExists(*FConnection, QStringLiteral("faktura")))
        return revenues;
    // Issued invoices only; those a billing names are its revenue already.
    QString sql = QStringLiteral(
        "SELECT f.id, fp.id_projekt, f.data_sprzedazy, f.data_wystawienia, f.numer, f.waluta, f.kurs_waluty, "
        "f.suma_netto, (SELECT MIN(b.nazwa) FROM faktura_podmiot b WHERE b.id_faktura = f.id AND b.rodzaj = 2) AS nabywca "
        "FROM faktura f INNER JOIN faktura_projekt fp ON fp.id_faktura = f.id WHERE f.id_firma = :id_firma "
        "AND f.stan = 2 AND NOT EXISTS (SELECT 1 FROM projekt_rozliczenie r WHERE r.id_faktura = f.id)");
    if (AProjectId != 0)
        sql += QStringLiteral(" AND fp.id_projekt = :id_projekt");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_projekt"), AProjectId);
    TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TProjectRevenue rev;
        rev.InvoiceId = r.Int("id");
        rev.ProjectId = r.Int("id_projekt");
        const TDate sale = std::trunc(r.DateTime("data_sprzedazy"));
        // A sale date of 0 counts as not given, and the issue date takes its place.
        rev.Date = sale != 0 ? sale : std::trunc(r.DateTime("data_wystawienia"));
        rev.DocumentNo = r.Text("numer");
        rev.Counterparty = r.Text("nabywca");
        const Currency net = r.Money("suma_netto");
        const QString currency = r.Text("waluta").trimmed().toUpper();
        if (currency.isEmpty() || currency == QLatin1String("PLN") || r.IsNull("kurs_waluty")) {
            rev.Amount = net;
        } else {
            // The rate keeps six places: multiply exactly, then round once to the grosz half away from zero.
            const qint64 rate = qRound64(r.Float("kurs_waluty") * 1e6);
            // Raw money has four decimal places and the rate six, so the product has ten. It is
            // held in 128 bits because it can exceed 64.
            const __int128 product = __int128(net.Raw()) * rate; // 1e-10 zł
            // Integer division cuts towards zero, so the half must have the sign of the product
            // for negative amounts to round away from zero too.
            const __int128 half = product < 0 ? -50000000 : 50000000;
            // Dividing by 10^8 leaves whole grosze, and times 100 restores four places. For 100.00
            // at 4.256789 the product is 4256789000000, which gives 42568 grosze, so 425.68.
            rev.Amount = Currency::FromRaw(qint64((product + half) / 100000000) * 100);
        }
        revenues.push_back(rev);
    }
    return revenues;
}

std::unique_ptr<TProjectRepository> ProjectRepositoryWithProviders(TDbConnection& AConnection)
{
    auto repo = std::make_unique<TProjectRepository>(&AConnection);
    TProjectRepository* raw = repo.get();
    // The lambda asks the repository for its clock at each call instead of keeping a copy. It
    // holds a plain pointer, so the provider must not be used after the repository is gone.
    repo->SetCosts(std::make_shared<TProjectDocumentCosts>(&AConnection, [raw] { return raw->Clock()(); }));
    repo->SetRevenues(std::make_shared<TProjectInvoiceRevenues>(&AConnection));
    return repo;
}
