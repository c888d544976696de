// The fiscal years windows and the import window in the frame's window checks (fit at every scale, focus chain).

#include "db/testing/FixedSessionUser.h"
#include "ledger/windows/tests/KrImportFixture.h"
#include "ledger/windows/uKrImportForm.h"
#include "ledger/windows/uKrYearForm.h"
#include "ledger/windows/uKrYearsForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

namespace {

// Members are built in declaration order and rely on it: the migrations are registered before Db
// is constructed, and each repository takes the address of something declared above it. The
// constructor body then stores one fiscal year running from 1 April 2025 to 31 March 2026.
struct TKrYearsCatalogBase {
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    bool Registered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Biuro Rachunkowe „Żuraw” sp. z o.o."));
    TCompany Company;
    TKrYear Year;
    QTemporaryDir Dir;
    TKrYearsCatalogBase()
    {
        Companies.FindById(CompanyId, Company);
        InitKrYear(Year, CompanyId, EncodeDate(2025, 4, 1), EncodeDate(2026, 3, 31));
        Repo.CreateYear(Year, QStringLiteral("test"));
    }
    // The body runs before the members are destroyed, so the journal module is unregistered while
    // Db still exists.
    ~TKrYearsCatalogBase() { UnregisterKrJournalModule(); }
    static TKrAccess Access()
    {
        TKrAccess a;
        a.UserName = QStringLiteral("test");
        a.Accounts = TUserPermissions{upView, upAdd, upEdit, upDelete, upPrint};
        return a;
    }
};

} // namespace

ARDENO_APP_WINDOW(KrYearsForm, [] {
    auto base = std::make_shared<TKrYearsCatalogBase>();
    // The form gets the address of the repository inside base, so base is handed on together with
    // the form and must outlive it.
    auto form = std::make_unique<TfrmKrYears>(nullptr, &base->Repo, base->Company, TKrYearsCatalogBase::Access());
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrYearForm, [] {
    auto base = std::make_shared<TKrYearsCatalogBase>();
    // 1 February 2026 falls inside the stored year, so the suggestion is made while a year already
    // covers that date.
    const TKrYear y = TfrmKrYear::SuggestNew(&base->Repo, base->CompanyId, EncodeDate(2026, 2, 1));
    auto form = std::make_unique<TfrmKrYear>(nullptr, &base->Repo, base->Company, y, TKrYearsCatalogBase::Access());
    form->IncomeVariantCombo()->setCurrentIndex(static_cast<int>(kivCalculation));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrImportForm, [] {
    auto base = std::make_shared<TKrYearsCatalogBase>();
    auto form = std::make_unique<TfrmKrImport>(nullptr, &base->Repo, base->Year.Id, true, QStringLiteral("test"),
                                               KrJournalDocumentWriter(&base->Journal));
    QFile f(base->Dir.filePath(QStringLiteral("plan_kont_i_bilans_otwarcia.csv")));
    f.open(QIODevice::WriteOnly);
    f.write(KrImportSampleCsv().toUtf8());
    // Closing flushes the buffered text, so AnalyzeFile, which gets only the name, finds the whole
    // file on disk.
    f.close();
    form->AnalyzeFile(f.fileName());
    return AppWindowSample(std::move(form), base);
});
