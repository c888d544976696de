#pragma once
// The JPK_KR_PD file of a fiscal year: the books checked, the subject data, the file created, saved, sent,
// its status and UPO, corrections and deletion.

#include "ledger/statements/uKrJpkFileForm.h"
#include "ledger/statements/uKrJpkGenerator.h"
#include "ledger/statements/uKrJpkRepository.h"
#include "ledger/statements/uKrJpkXml.h"

#include <optional>

class TKrJournalRepository;

using TKrJpkSubjectEditorFunc = std::function<bool(TKrJpkValues& AData, const TKrJpkRpd& ARpdBooks)>;

class TfrmKrJpk : public TKrJpkFileForm {
    Q_OBJECT
public:
    TfrmKrJpk(QWidget* AOwner, TKrRepository* ABooks, TKrJpkRepository* AJpk, TKrJournalRepository* AJournals,
              const TCompany& ACompany, const TKrJpkAccess& AAccess, IKrJpkParties* AParties,
              std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId);
    ~TfrmKrJpk() override;
    static void Execute(TKrRepository* ABooks, TKrJpkRepository* AJpk, TKrJournalRepository* AJournals, const TCompany& ACompany,
                        const TKrJpkAccess& AAccess, IKrJpkParties* AParties, std::shared_ptr<IKrSubmission> ASubmission);
    // Reloads the open windows of the company (0: all) and gives how many there were.
    static int RefreshOpen(qint32 ACompanyId);

    void SetSubjectEditor(TKrJpkSubjectEditorFunc AFunc) { FSubjectEditor = std::move(AFunc); }

protected:
    bool Collect() override;
    TKrJpkIssues CheckData(const TKrJpkFile& AFile) const override;
    void WriteXml(TKrJpkFile& AFile, TDateTime ACreatedAt, QIODevice& AOut) override;
    QString CheckXml(const QString& AXml) const override;
    QString CheckXmlFile(QIODevice& AFile) const override;
    QString CheckWrittenFile(const QString& AFileName, TKrJpkWrittenFile& AWritten) const override;
    bool ChecksWhileWriting() const override { return true; }
    void PrepareCheck() override;
    QString SchemaFile() const override;
    QString SchemaVersion() const override { return QStringLiteral("1-1"); }
    QString ChecksPassedText() const override;
    QString FileSummary(const TKrJpkFile& AFile) const override;
    QString NoFileSummary() const override;
    QString StoredText(const TKrJpkFile& AFile) const override;
    QString RejectedText(const QString& AText) const override;
    QVariantList FileFigures(const TKrJpkFile& AFile) const override;
    bool EditSubjectData(TKrJpkValues& AData) override;

private:
    std::unique_ptr<TKrJpkGenerator> FGenerator;
    TKrJournalRepository* FJournals;
    // The head of the year's file: the journal itself is read as the file is written, never held.
    TKrJpkData FData;
    // The check's schemas, read before a check that runs on its own thread.
    std::optional<TKrJpkSchemaSet> FSchemas;
    TKrJpkSubjectEditorFunc FSubjectEditor;
};
