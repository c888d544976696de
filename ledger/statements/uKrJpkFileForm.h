#pragma once
// What the JPK_KR_PD and JPK_ST_KR windows share: the year, the checks, the subject data, the file built,
// checked against its schema and stored, saved to disk, sent, its status and receipt, corrections and
// deletion. Each window supplies its structure's data, checks, XML and texts.

#include "db/uCompany.h"
#include "efiling/uOfficialSendPanel.h"
#include "ledger/core/uKr.h"
#include "ledger/statements/uKrJpk.h"
#include "ledger/statements/uKrJpkFileStore.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QFileDevice;
class QIODevice;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TFilterComboBox;
class TKrRepository;
class TKrJpkWrittenFile;

using TKrJpkConfirmFunc = std::function<bool(const QString& AText)>;
using TKrJpkClockFunc = std::function<TDateTime()>;

// A receipt file is refused unread above this size.
inline constexpr qint64 KrJpkUpoMaxBytes = qint64(16) * 1024 * 1024;
QString KrJpkNotUpoMessage();

class TKrJpkFileForm : public TAppCodeForm, public TOfficialSendHost {
    Q_OBJECT
public:
    ~TKrJpkFileForm() override;

    void RefreshData();
    void SelectYear(qint32 AYearId);
    bool SelectFile(qint32 AId);
    TKrFormCheck FormCheck() const;
    bool RunChecks();
    bool EditSubject();
    bool CreateFile();
    bool SaveFile();
    bool Send();
    bool CheckStatus();
    bool LoadUpo();
    bool ViewUpo();
    bool SaveUpo();
    bool CreateCorrection();
    bool DeleteFile();
    bool CanEdit() const;
    // The next page of a long file's lines in the file tab (scrolling to the end asks for it); false at its end.
    bool ShowMoreXmlLines();

    void SetConfirm(TKrJpkConfirmFunc AFunc) { FConfirm = std::move(AFunc); }
    void SetClock(TKrJpkClockFunc AFunc) { FClock = std::move(AFunc); }

    const TKrYear& Year() const { return FYear; }
    const TCompany& Company() const { return FCompany; }
    const TKrJpkFiles& Files() const { return FFileList; }
    const TKrJpkFile& Current() const { return FCurrent; }
    const TKrJpkValues& Subject() const { return FSubject; }
    const TKrJpkIssues& Issues() const { return FIssues; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const;
    TGridTableView* IssuesView() const { return FIssuesView; }
    TGridTableView* XmlView() const { return FXmlView; }
    TGridTableView* FilesView() const { return FFilesView; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* SubjectButton() const { return FSubjectButton; }
    QPushButton* CreateButton() const { return FCreateButton; }
    QPushButton* SaveFileButton() const { return FSaveFileButton; }
    QWidget* InitialFocus() override;

protected:
    struct TFileColumns {
        QString First, Second, Third;
        int FirstWidth = 80, SecondWidth = 70, ThirdWidth = 120;
        bool SecondIsAmount = false;
    };
    TKrJpkFileForm(QWidget* AOwner, TKrRepository* ABooks, TKrJpkFileStore* AStore, const TCompany& ACompany,
                   const TKrJpkAccess& AAccess, std::shared_ptr<IKrSubmission> ASubmission, const QString& AStructure);
    // Builds the controls; with an assets tab its tools get "Odśwież" and the tab comes first.
    void Build(const TFileColumns& AColumns, TLayoutGroup** AAssetsTab);
    // Picks the year and shows it; the subject starts as the given data.
    void Start(qint32 AYearId, const TKrJpkValues& ASubject);

    // The structure's pieces. Collect shows its own failure and answers false.
    virtual bool Collect() = 0;
    // True inside Collect when the window's connection holds the write lock of a transaction of its own that
    // has changed nothing yet: other connections to the book then see just what it sees.
    bool HoldsBooks() const { return FHoldsBooks; }
    virtual TKrJpkIssues CheckData(const TKrJpkFile& AFile) const = 0;
    // The file written to AOut (a private temporary file) and the record filled: name, hash, counts, totals.
    // By default BuildXml's whole text; a structure of many lines writes as it reads the books.
    virtual void WriteXml(TKrJpkFile& AFile, TDateTime ACreatedAt, QIODevice& AOut);
    virtual void BuildXml(TKrJpkFile& AFile, TDateTime ACreatedAt);
    virtual QString CheckXml(const QString& AXml) const = 0;
    // The schema check of what WriteXml wrote, read from the device's start; by default CheckXml of the text.
    virtual QString CheckXmlFile(QIODevice& AFile) const;
    // The check of the file being written, on the check's own thread: by default CheckXmlFile of it as it grows.
    virtual QString CheckWrittenFile(const QString& AFileName, TKrJpkWrittenFile& AWritten) const;
    // The file being written and checked, for a writer that cuts it into pieces; nil outside WriteAndCheck.
    TKrJpkWrittenFile* WrittenFile() const { return FWrittenFile; }
    // Stores the chunks of the file written so far where it is stored as it is written; called by WriteXml on
    // the window's thread (the database's) now and then.
    void StoreWrittenChunks();
    // True when CheckXmlFile may run on a thread of its own, reading the file as WriteXml writes it; it must
    // then read no database: what it needs of one is read by PrepareCheck on the window's thread before.
    virtual bool ChecksWhileWriting() const { return false; }
    virtual void PrepareCheck() {}
    virtual QString SchemaFile() const = 0;
    virtual QString SchemaVersion() const = 0;
    virtual QString ChecksPassedText() const = 0;
    virtual QString FileSummary(const TKrJpkFile& AFile) const = 0;
    virtual QString NoFileSummary() const = 0;
    virtual QString StoredText(const TKrJpkFile& AFile) const = 0;
    virtual QString RejectedText(const QString& AText) const = 0;
    virtual QVariantList FileFigures(const TKrJpkFile& AFile) const = 0;
    virtual bool EditSubjectData(TKrJpkValues& AData) = 0;
    virtual void AfterYearSelected() {}
    void SubmissionChanged() override;
    virtual void RefreshTool() {}
    virtual TKrJpkValues SubjectOfFile(const TKrJpkFile& AFile) const { return AFile.Data; }
    virtual TKrJpkValues KeptSubject(const TKrJpkValues& AEdited) const { return AEdited; }
    // The file of the year that a new one starts from.
    TKrJpkFile NewFile() const;
    void ShowIssues();
    void ShowCurrent();
    // The current file's text, from the store when it was too long to come with the record.
    QString CurrentXml() const;
    void UpdateButtons();
    void LoadFiles(qint32 AId);
    void SwitchToChecks();
    int TabIndexOfChecks() const { return FChecksTab; }

    TKrRepository* FBooks;
    TKrJpkFileStore* FStore;
    TCompany FCompany;
    TKrJpkAccess FAccess;
    QString FStructure;
    TKrYears FYears;
    TKrYear FYear;
    TKrJpkFiles FFileList;
    TKrJpkFile FCurrent;
    TKrJpkValues FSubject;
    TKrJpkIssues FIssues;
    bool FLoading = false;
    TKrJpkConfirmFunc FConfirm;
    TKrJpkClockFunc FClock;
    QPushButton* FRefreshButton = nullptr;

private:
    // WriteXml with CheckXmlFile reading on its own thread as the file is written; the check's answer.
    // AWhileChecking, once the whole file is written and the check has found nothing yet, runs while the
    // check reads the rest.
    QString WriteAndCheck(TKrJpkFile& AFile, QFileDevice& AWritten, TKrJpkChunkSpool* AChunks, const std::function<void()>& AWhileChecking);
    bool BuildAndSave(TKrJpkFile AFile, const QString& ASuccess);
    bool HasProductionSubmission() const;
    bool HasOpenFile() const;
    void FillFiles();
    void ChangeTab(int AIndex);

    void ReadXmlPage();
    void FillXmlLines();
    // The lines of the current file shown so far; a long one's are read from the store a page at a time.
    QStringList FXmlLines;
    bool FHoldsBooks = false;
    qint64 FXmlOffset = 0;
    bool FXmlMore = false;
    bool FXmlFilling = false;
    // While a long stored file is saved to disk: its bytes, streamed from the store.
    std::function<void(QIODevice&)> FStreamedSave;
    TKrJpkWrittenFile* FWrittenFile = nullptr;
    TKrJpkChunkSpool* FChunkSpool = nullptr;
    TFilterComboBox* FYearCombo = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    std::vector<TLayoutGroup*> FTabTools;
    int FChecksTab = 0;
    TGridTableView* FIssuesView = nullptr;
    TGridTableView* FXmlView = nullptr;
    TGridTableView* FFilesView = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FSubjectButton = nullptr;
    QPushButton* FCreateButton = nullptr;
    QPushButton* FSaveFileButton = nullptr;
};
