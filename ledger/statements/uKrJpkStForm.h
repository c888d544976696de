/*
 * Declares the JPK_ST_KR window as a specialisation of the common JPK file window. The base class
 * drives the work through the protected overrides, while this class adds the asset grid, its
 * loading and a replaceable editor of the subject data. The repositories are passed as plain
 * pointers, the asset source and the submission service as shared ones.
 */
#pragma once
// The JPK_ST_KR file of a fiscal year: the register of fixed and intangible assets as it goes into the file,
// its checks, the subject data, the file created, saved, sent, its status and UPO, corrections and deletion.

#include "ledger/statements/uKrJpkFileForm.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "ledger/statements/uKrJpkStGenerator.h"
#include "ledger/statements/uKrJpkStRepository.h"

using TKrJpkStSubjectEditorFunc = std::function<bool(TKrJpkValues& AData)>;

class TfrmKrJpkSt : public TKrJpkFileForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without ABooks or AFiles; AJpk may be null and only offers
    // subject data when AFiles has none.
    TfrmKrJpkSt(QWidget* AOwner, TKrRepository* ABooks, TKrJpkStRepository* AFiles, TKrJpkRepository* AJpk,
                const TCompany& ACompany, const TKrJpkAccess& AAccess, std::shared_ptr<IKrJpkAssetSource> ASource,
                std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId);
    ~TfrmKrJpkSt() override;
    // Shows the window modally and returns after it is closed.
    static void Execute(TKrRepository* ABooks, TKrJpkStRepository* AFiles, TKrJpkRepository* AJpk, const TCompany& ACompany,
                        const TKrJpkAccess& AAccess, std::shared_ptr<IKrJpkAssetSource> ASource,
                        std::shared_ptr<IKrSubmission> ASubmission);
    // Refreshes the open windows of one company, or of all companies when ACompanyId is 0, and
    // returns how many were refreshed.
    static int RefreshOpen(qint32 ACompanyId);

    // "Odśwież": the year's rows read again.
    bool RefreshAssets();
    // Reads the rows without a success message; false, with an empty grid, when no year is
    // selected or reading fails.
    bool LoadAssets();
    const TKrJpkStAssets& Assets() const { return FAssets; }
    TGridTableView* AssetsView() const { return FAssetsView; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    // AFunc must not be empty, because EditSubjectData calls it without a test.
    void SetSubjectEditor(TKrJpkStSubjectEditorFunc AFunc) { FSubjectEditor = std::move(AFunc); }

protected:
    bool Collect() override;
    TKrJpkIssues CheckData(const TKrJpkFile& AFile) const override;
    void BuildXml(TKrJpkFile& AFile, TDateTime ACreatedAt) override;
    QString CheckXml(const QString& AXml) const override;
    QString SchemaFile() const override;
    QString SchemaVersion() const override { return QStringLiteral("1-0"); }
    QString ChecksPassedText() const override;
    QString FileSummary(const TKrJpkFile& AFile) const override;
    QString NoFileSummary() const override;
    QString StoredText(const TKrJpkFile& AFile) const override;
    QString RejectedText(const QString& AText) const override;
    QVariantList FileFigures(const TKrJpkFile& AFile) const override;
    bool EditSubjectData(TKrJpkValues& AData) override;
    void AfterYearSelected() override;
    void RefreshTool() override { RefreshAssets(); }
    // Both directions pass through KrJpkSubjectValues, so the data taken from a file and the data
    // kept after editing are filtered alike.
    TKrJpkValues SubjectOfFile(const TKrJpkFile& AFile) const override { return KrJpkSubjectValues(AFile.Data); }
    TKrJpkValues KeptSubject(const TKrJpkValues& AEdited) const override { return KrJpkSubjectValues(AEdited); }

private:
    void ShowAssets();
    std::unique_ptr<TKrJpkStGenerator> FGenerator;
    TKrJpkStData FData;
    // A copy of the rows in FData for display; it is cleared when loading fails, while FData is
    // not.
    TKrJpkStAssets FAssets;
    TGridTableView* FAssetsView = nullptr;
    TKrJpkStSubjectEditorFunc FSubjectEditor;
};
