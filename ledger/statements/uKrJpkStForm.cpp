/*
 * Shows the asset rows of a fiscal year and supplies the steps of the common JPK file window that
 * are specific to JPK_ST_KR. Collect fills FData through the generator and copies its rows to
 * FAssets; the grid and the counts read FAssets, while the checks and the XML read FData. Open
 * windows are kept in a list, and while it is not empty a global slot leads to RefreshOpen, so the
 * rest of the program can have them refreshed.
 */
#include "ledger/statements/uKrJpkStForm.h"

#include "ledger/statements/uKrJpkSubjectForm.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "platform/rtl/Format.h"
#include "ui/uAppGridSearch.h"

#include <algorithm>
#include <vector>

namespace {

// Holds plain pointers, not owned; the constructor adds a window and the destructor takes it out.
std::vector<TfrmKrJpkSt*>& KrJpkStOpenWindows()
{
    static std::vector<TfrmKrJpkSt*> windows;
    return windows;
}

// Column indexes of the asset grid. They must follow the order in which the constructor adds the
// columns, because ShowAssets writes by these numbers.
enum { kaLp, kaNumber, kaName, kaKst, kaMethods, kaUse, kaTaxYear, kaTaxTotal, kaBalanceYear, kaBalanceTotal, kaRemoval };

} // namespace

TfrmKrJpkSt::TfrmKrJpkSt(QWidget* AOwner, TKrRepository* ABooks, TKrJpkStRepository* AFiles, TKrJpkRepository* AJpk,
                         const TCompany& ACompany, const TKrJpkAccess& AAccess, std::shared_ptr<IKrJpkAssetSource> ASource,
                         std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId)
    : TKrJpkFileForm(AOwner, ABooks, AFiles, ACompany, AAccess, std::move(ASubmission), QStringLiteral("JPK_ST_KR"))
{
    if (!ABooks || !AFiles)
        throw EArgumentNilException(QStringLiteral("Okno JPK_ST_KR wymaga repozytoriów ksiąg i plików JPK_ST_KR."));
    FGenerator = std::make_unique<TKrJpkStGenerator>(ABooks, std::move(ASource));
    // The company and the right to edit are read when the editor is opened, not now. This file has
    // no RPD part, so zero amounts are passed.
    FSubjectEditor = [this](TKrJpkValues& AData) { return TfrmKrJpkSubject::Execute(FCompany, AData, TKrJpkRpd{}, CanEdit()); };
    // These captions name the figures returned by FileFigures, in the same order.
    TFileColumns columns;
    columns.First = QStringLiteral("Środki");
    columns.FirstWidth = 70;
    columns.Second = QStringLiteral("Odpisy podatkowe");
    columns.SecondWidth = 120;
    columns.SecondIsAmount = true;
    columns.Third = QStringLiteral("Odpisy rachunkowe");
    columns.ThirdWidth = 120;
    TLayoutGroup* assetsTab = nullptr;
    Build(columns, &assetsTab);
    FAssetsView = AddGrid(assetsTab, 200);
    assetsTab->SetItemStretch(FAssetsView, 1);
    SetupReadOnlyGrid(FAssetsView);
    AddGridColumn(FAssetsView, QStringLiteral("Lp"), TGridValueType::Integer, 40, true);
    AddGridColumn(FAssetsView, QStringLiteral("Numer (E_1)"), TGridValueType::String, 110);
    AddGridColumn(FAssetsView, QStringLiteral("Nazwa (E_7)"), TGridValueType::String, 220);
    AddGridColumn(FAssetsView, QStringLiteral("KŚT"), TGridValueType::String, 50);
    AddGridColumn(FAssetsView, QStringLiteral("Metody (E_9)"), TGridValueType::String, 80);
    AddGridDateColumn(FAssetsView, QStringLiteral("Przyjęcie (E_4)"));
    for (const char* caption : {"Podatkowe roku (E_19)", "Podatkowe razem (E_20)", "Rachunkowe roku (E_26)", "Rachunkowe razem (E_27)"})
        AddGridAmountColumn(FAssetsView, QString::fromUtf8(caption), 120);
    AddGridDateColumn(FAssetsView, QStringLiteral("Wykreślenie (E_28)"));
    Search()->AddView(FAssetsView);

    // The subject data last used for this kind of file comes first; only when there is none is it
    // taken from the JPK_KR_PD files, if that repository was given.
    TKrJpkValues subject = AFiles->LatestSubject(ACompany.Id);
    if (subject.isEmpty() && AJpk)
        subject = AJpk->LatestSubject(ACompany.Id);
    // Stands after the grid is built, because selecting a year ends in ShowAssets, which writes
    // into it. It also has to be in this constructor: during the base constructor virtual calls do
    // not yet reach the overrides of this class.
    Start(AYearId, subject);
    // Tested before the window is added, so only the first open window sets the slot; the
    // destructor of the last one clears it.
    if (KrJpkStOpenWindows().empty())
        KrJpkStRefreshOpenSlot() = [](qint32 ACompanyId) { return TfrmKrJpkSt::RefreshOpen(ACompanyId); };
    // Comes last, since the destructor does not run for a constructor that throws, and an earlier
    // entry would then stay in the list as a dangling pointer.
    KrJpkStOpenWindows().push_back(this);
}

TfrmKrJpkSt::~TfrmKrJpkSt()
{
    // The window is removed before the test for emptiness, so the slot is cleared exactly when no
    // other window remains.
    auto& windows = KrJpkStOpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (windows.empty())
        KrJpkStRefreshOpenSlot() = nullptr;
}

void TfrmKrJpkSt::Execute(TKrRepository* ABooks, TKrJpkStRepository* AFiles, TKrJpkRepository* AJpk, const TCompany& ACompany,
                          const TKrJpkAccess& AAccess, std::shared_ptr<IKrJpkAssetSource> ASource,
                          std::shared_ptr<IKrSubmission> ASubmission)
{
    TfrmKrJpkSt form(nullptr, ABooks, AFiles, AJpk, ACompany, AAccess, std::move(ASource), std::move(ASubmission), 0);
    form.exec();
}

int TfrmKrJpkSt::RefreshOpen(qint32 ACompanyId)
{
    int count = 0;
    // The loop runs over a copy, so a change of the list during a refresh does not invalidate the
    // iteration.
    const std::vector<TfrmKrJpkSt*> windows = KrJpkStOpenWindows();
    for (TfrmKrJpkSt* w : windows)
        if (ACompanyId == 0 || w->Company().Id == ACompanyId) {
            w->RefreshData();
            ++count;
        }
    return count;
}

bool TfrmKrJpkSt::Collect()
{
    // On an exception the message goes to the status line and false is returned before FAssets is
    // touched; FData keeps its earlier content, as the assignment has not taken place. Messages of
    // EKrError are shown as they are, the others are prefixed with the name of the register.
    try {
        FData = FGenerator->Collect(FCompany, FYear.Id);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const Exception& e) {
        SetStatus(QStringLiteral("Ewidencja środków trwałych: ") + e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Ewidencja środków trwałych: ") + QString::fromLocal8Bit(e.what()), true);
        return false;
    }
    FAssets = FData.Assets;
    ShowAssets();
    return true;
}

void TfrmKrJpkSt::AfterYearSelected()
{
    FAssets.clear();
    LoadAssets();
}

bool TfrmKrJpkSt::LoadAssets()
{
    FAssets.clear();
    // Without a selected year nothing is read and the result is false.
    const bool ok = FYear.Id != 0 && Collect();
    if (!ok)
        FAssets.clear();
    // Needed for the failure case: Collect returns before its own ShowAssets then, and the grid
    // would keep the rows of the previous year.
    ShowAssets();
    return ok;
}

bool TfrmKrJpkSt::RefreshAssets()
{
    // Returns without setting a status, so the error text written by Collect stays visible.
    if (!LoadAssets())
        return false;
    SetStatus(Format(QStringLiteral("Środki trwałe i WNiP w ewidencji roku: %d."), KrJpkStAssetCount(FAssets)));
    ShowCurrent();
    return true;
}

void TfrmKrJpkSt::ShowAssets()
{
    // The row count is set before the cells are written; an empty list leaves an empty grid.
    SetGridRowCount(FAssetsView, KrJpkStAssetCount(FAssets));
    for (int r = 0; r < FAssets.size(); ++r) {
        const TKrJpkStAsset& a = FAssets[r];
        SetGridValue(FAssetsView, r, kaLp, r + 1);
        SetGridValue(FAssetsView, r, kaNumber, a.InventoryNumber);
        SetGridValue(FAssetsView, r, kaName, a.Name);
        SetGridValue(FAssetsView, r, kaKst, a.KstSymbol);
        SetGridValue(FAssetsView, r, kaMethods, a.TaxMethods.join(QStringLiteral(", ")));
        // Zero stands for no date and is passed on as it is; a real date loses its time of day.
        SetGridDate(FAssetsView, r, kaUse, a.UseDate == 0 ? 0 : DateOf(a.UseDate));
        SetGridValue(FAssetsView, r, kaTaxYear, QVariant::fromValue(a.TaxYear));
        SetGridValue(FAssetsView, r, kaTaxTotal, QVariant::fromValue(a.TaxAccumulated));
        SetGridValue(FAssetsView, r, kaBalanceYear, QVariant::fromValue(a.BalanceYear));
        SetGridValue(FAssetsView, r, kaBalanceTotal, QVariant::fromValue(a.BalanceAccumulated));
        SetGridDate(FAssetsView, r, kaRemoval, a.RemovalDate == 0 ? 0 : DateOf(a.RemovalDate));
    }
}

// Checks the rows of the last successful Collect, the same FData that BuildXml writes, so Collect
// has to succeed for the selected year before either is called.
TKrJpkIssues TfrmKrJpkSt::CheckData(const TKrJpkFile& AFile) const { return TKrJpkStGenerator::Check(FData, AFile); }

void TfrmKrJpkSt::BuildXml(TKrJpkFile& AFile, TDateTime ACreatedAt) { BuildKrJpkStXml(FData, AFile, ACreatedAt); }

QString TfrmKrJpkSt::CheckXml(const QString& AXml) const { return CheckKrJpkStXml(AXml); }

QString TfrmKrJpkSt::SchemaFile() const { return KrJpkStSchemaFile; }

QString TfrmKrJpkSt::ChecksPassedText() const
{
    return Format(QStringLiteral("Kontrola bez błędów (uwagi: %d). Środki trwałe i WNiP: %d."),
                  {KrJpkIssueCount(FIssues), KrJpkStAssetCount(FAssets)});
}

// The common file record is reused here: DocumentCount holds the number of assets, DebitTotal the
// tax write-offs and CreditTotal the balance-sheet write-offs. StoredText and FileFigures read the
// three fields in the same way.
QString TfrmKrJpkSt::FileSummary(const TKrJpkFile& AFile) const
{
    return Format(QStringLiteral("%s, stan: %s. Środki: %d, odpisy podatkowe: %s zł, rachunkowe: %s zł."),
                  {AFile.Caption(), KrJpkStateText(AFile.State), AFile.DocumentCount, FormatAmount(AFile.DebitTotal),
                   FormatAmount(AFile.CreditTotal)});
}

QString TfrmKrJpkSt::NoFileSummary() const
{
    // Counts the rows now loaded from the register, not those of a file, so it shows 0 when
    // loading failed.
    return Format(QStringLiteral("Rok %s: brak pliku (środki w ewidencji: %d) - „Sprawdź”, a potem „Utwórz plik”."),
                  {FYear.DisplayName(), KrJpkStAssetCount(FAssets)});
}

QString TfrmKrJpkSt::StoredText(const TKrJpkFile& AFile) const
{
    return Format(QStringLiteral("Środki: %d, odpisy podatkowe roku: %s zł, rachunkowe: %s zł; plik zgodny ze schematem XSD."),
                  {AFile.DocumentCount, FormatAmount(AFile.DebitTotal), FormatAmount(AFile.CreditTotal)});
}

QString TfrmKrJpkSt::RejectedText(const QString& AText) const
{
    return Format(QStringLiteral("Plik odrzucony: %s. Popraw ewidencję i utwórz plik od nowa."), AText);
}

QVariantList TfrmKrJpkSt::FileFigures(const TKrJpkFile& AFile) const
{
    return {AFile.DocumentCount, QVariant::fromValue(AFile.DebitTotal), QVariant::fromValue(AFile.CreditTotal)};
}

bool TfrmKrJpkSt::EditSubjectData(TKrJpkValues& AData) { return FSubjectEditor(AData); }
