/*
 * Fills in, for the JPK_KR_PD file of a year, the steps that TKrJpkFileForm leaves to its
 * descendants. Collect reads the head of the year into FData through the generator; CheckData,
 * WriteXml and ChecksPassedText then work from that FData, so they describe the last successful
 * collection. The journal is not in FData: the writer reads it from FJournals while the text goes
 * out. Open windows register in a shared list, through which RefreshOpen reloads them.
 */
#include "ledger/statements/uKrJpkForm.h"

#include "ledger/statements/uKrJpkSubjectForm.h"
#include "ledger/statements/uKrJpkXml.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <vector>

namespace {

// The list holds plain pointers and owns no window: the constructor adds one and the destructor
// takes it out.
std::vector<TfrmKrJpk*>& KrJpkOpenWindows()
{
    static std::vector<TfrmKrJpk*> windows;
    return windows;
}

} // namespace

TfrmKrJpk::TfrmKrJpk(QWidget* AOwner, TKrRepository* ABooks, TKrJpkRepository* AJpk, TKrJournalRepository* AJournals,
                     const TCompany& ACompany, const TKrJpkAccess& AAccess, IKrJpkParties* AParties,
                     std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId)
    : TKrJpkFileForm(AOwner, ABooks, AJpk, ACompany, AAccess, std::move(ASubmission), QStringLiteral("JPK_KR_PD")), FJournals(AJournals)
{
    if (!ABooks || !AJpk || !AJournals)
        throw EArgumentNilException(QStringLiteral("Okno JPK_KR_PD wymaga repozytoriów ksiąg, JPK i dziennika."));
    FGenerator = std::make_unique<TKrJpkGenerator>(ABooks, AJournals, AParties);
    // EditSubjectData calls the editor through this field, so SetSubjectEditor can put another in
    // place of the dialog.
    FSubjectEditor = [this](TKrJpkValues& AData, const TKrJpkRpd& ARpd) {
        return TfrmKrJpkSubject::Execute(FCompany, AData, ARpd, CanEdit());
    };
    TFileColumns columns;
    columns.First = QStringLiteral("Dokumenty");
    columns.FirstWidth = 80;
    columns.Second = QStringLiteral("Zapisy");
    columns.SecondWidth = 70;
    columns.Third = QStringLiteral("Suma Wn");
    columns.ThirdWidth = 120;
    Build(columns, nullptr);
    Start(AYearId, AJpk->LatestSubject(ACompany.Id));
    // The first window fills the slot and the destructor of the last one clears it, so the slot is
    // set only while there is a window to refresh.
    if (KrJpkOpenWindows().empty())
        KrJpkRefreshOpenSlot() = [](qint32 ACompanyId) { return TfrmKrJpk::RefreshOpen(ACompanyId); };
    KrJpkOpenWindows().push_back(this);
}

TfrmKrJpk::~TfrmKrJpk()
{
    auto& windows = KrJpkOpenWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (windows.empty())
        KrJpkRefreshOpenSlot() = nullptr;
}

void TfrmKrJpk::Execute(TKrRepository* ABooks, TKrJpkRepository* AJpk, TKrJournalRepository* AJournals, const TCompany& ACompany,
                        const TKrJpkAccess& AAccess, IKrJpkParties* AParties, std::shared_ptr<IKrSubmission> ASubmission)
{
    TfrmKrJpk form(nullptr, ABooks, AJpk, AJournals, ACompany, AAccess, AParties, std::move(ASubmission), 0);
    form.exec();
}

int TfrmKrJpk::RefreshOpen(qint32 ACompanyId)
{
    int count = 0;
    // A copy: a window opened or closed during RefreshData would change the shared list and
    // invalidate the iterators of a loop over it.
    const std::vector<TfrmKrJpk*> windows = KrJpkOpenWindows();
    for (TfrmKrJpk* w : windows)
        if (ACompanyId == 0 || w->Company().Id == ACompanyId) {
            w->RefreshData();
            ++count;
        }
    return count;
}

bool TfrmKrJpk::Collect()
{
    try {
        // With the books held, a second connection may read part of the head at the same time;
        // when Open gives null, CollectHead reads everything on the one connection. A failed
        // collection leaves FData as it was, as the assignment is not reached.
        const std::unique_ptr<TKrJpkBesideReads> beside = HoldsBooks() ? TKrJpkBesideReads::Open(FBooks->Connection()) : nullptr;
        FData = FGenerator->CollectHead(FCompany, FYear.Id, beside.get());
        return true;
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

TKrJpkIssues TfrmKrJpk::CheckData(const TKrJpkFile& AFile) const { return TKrJpkGenerator::Check(FData, AFile); }

void TfrmKrJpk::WriteXml(TKrJpkFile& AFile, TDateTime ACreatedAt, QIODevice& AOut)
{
    // A long year is cut into pieces that the check reads at once (see CheckWrittenFile).
    TKrJpkWrittenFile* const written = WrittenFile();
    // Without a written-file object there is nothing to cut, so the piece size is 0 and no cut
    // callback is passed.
    const int perPiece = written ? KrJpkPieceDocuments(FData.DocumentCount) : 0;
    WriteKrJpkXml(FData, *FJournals, AOut, AFile, ACreatedAt, perPiece > 0 ? std::function<void(qint64)>([written](qint64 AAt) { written->Cut(AAt); }) : nullptr,
                  perPiece, [this] { StoreWrittenChunks(); });
}

QString TfrmKrJpk::CheckXml(const QString& AXml) const { return CheckKrJpkXml(AXml); }

void TfrmKrJpk::PrepareCheck() { FSchemas = KrJpkSchemaSet(); }

QString TfrmKrJpk::CheckXmlFile(QIODevice& AFile) const { return FSchemas ? CheckKrJpkXmlFile(AFile, *FSchemas) : CheckKrJpkXmlFile(AFile); }

QString TfrmKrJpk::CheckWrittenFile(const QString& AFileName, TKrJpkWrittenFile& AWritten) const
{
    return CheckKrJpkXmlPieces(AFileName, AWritten, FSchemas ? *FSchemas : KrJpkSchemaSet()).Error;
}

QString TfrmKrJpk::SchemaFile() const { return KrJpkSchemaFile; }

QString TfrmKrJpk::ChecksPassedText() const
{
    return Format(QStringLiteral("Kontrola bez błędów (uwagi: %d). Dokumenty: %d, konta ZOiS: %d."),
                  {KrJpkIssueCount(FIssues), FData.DocumentCount, static_cast<int>(FData.Turnovers.size())});
}

QString TfrmKrJpk::FileSummary(const TKrJpkFile& AFile) const
{
    // One amount stands for both sides: Check reports an error when debit and credit differ.
    return Format(QStringLiteral("%s, stan: %s. Dokumenty: %d, zapisy: %d, Wn = Ma: %s zł."),
                  {AFile.Caption(), KrJpkStateText(AFile.State), AFile.DocumentCount, AFile.EntryCount, FormatAmount(AFile.DebitTotal)});
}

QString TfrmKrJpk::NoFileSummary() const
{
    return Format(QStringLiteral("Rok %s: brak pliku - „Sprawdź”, a potem „Utwórz plik”."), FYear.DisplayName());
}

QString TfrmKrJpk::StoredText(const TKrJpkFile& AFile) const
{
    return Format(QStringLiteral("Dokumenty: %d, zapisy: %d, sumy Wn = Ma: %s zł; plik zgodny ze schematem XSD."),
                  {AFile.DocumentCount, AFile.EntryCount, FormatAmount(AFile.DebitTotal)});
}

QString TfrmKrJpk::RejectedText(const QString& AText) const
{
    return Format(QStringLiteral("Plik odrzucony: %s. Popraw księgi i utwórz plik od nowa."), AText);
}

QVariantList TfrmKrJpk::FileFigures(const TKrJpkFile& AFile) const
{
    return {AFile.DocumentCount, AFile.EntryCount, QVariant::fromValue(AFile.DebitTotal)};
}

bool TfrmKrJpk::EditSubjectData(TKrJpkValues& AData)
{
    TKrJpkRpd rpd{};
    // The subject data can be edited even when the books cannot be collected: the editor then gets
    // zero amounts in place of those worked out from the account markers.
    try {
        FData = FGenerator->CollectHead(FCompany, FYear.Id);
        rpd = TKrJpkGenerator::RpdFromBooks(FData);
    } catch (const EKrError&) {
        rpd = TKrJpkRpd{};
    }
    return FSubjectEditor(AData, rpd);
}
