// The attachments window of a purchase on a temporary database: adding, the repository's refusals, the
// private copies that "Otwórz" opens, saving elsewhere, deleting, and the read-only window.

#include "purchases/windows/tests/PurchaseWindowsTestSupport.h"

#include "platform/testing/TempDir.h"
#include "purchases/windows/ufrmPurchaseAttachments.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <sys/stat.h>

namespace {

// XDG_RUNTIME_DIR pointed at a folder of the test for the window's copies.
class TRuntimeFolder {
public:
    // The old value is read while the members are being built, before the body overwrites the
    // variable.
    TRuntimeFolder() : FOld(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", FDir.Path().toUtf8()); }
    // The destructor body runs before FDir is destroyed, so the variable no longer names the
    // test's folder when that folder goes away.
    ~TRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", FOld); }
    QString Path() const { return FDir.Path(); }

private:
    TTempDir FDir;
    QByteArray FOld;
};

// Fixture with one stored purchase. The dialogs and the opening of files are replaced by
// recorders, so a test needs no user and starts no other program.
class PurchaseAttachmentsFormTest : public PurchaseStoreTest {
protected:
    TRuntimeFolder Runtime;
    TTempDir Files;
    // Stored while the fixture is being built, so the purchase exists before SetUp and before any
    // window is created for it.
    int Invoice = Saved(Purchase(QStringLiteral("FV/1"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2))).Id;
    QStringList Opened;
    QStringList Questions;
    // The answer given to each question. Starting from mrNo means that nothing is deleted unless a
    // test chooses mrYes.
    int Answer = mrNo;

    void SetUp() override
    {
        // The handler is global and captures this, so TearDown has to take it away before the
        // fixture object is destroyed.
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Questions << AOptions.Message;
            return Answer;
        });
    }
    void TearDown() override { SetAppDialogHandler(nullptr); }

    std::unique_ptr<TfrmPurchaseAttachments> Window(bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmPurchaseAttachments>(nullptr, &Repo, Invoice, QStringLiteral("FV/1"), QStringLiteral("jan"), ACanEdit);
        // Records the path in place of opening the file, so tests can check both which copy was
        // opened and how many times.
        w->FileOpener = [this](const QString& APath) { Opened << APath; };
        return w;
    }

    // The file is closed when f goes out of scope on return, so the data is complete on disk
    // before the caller uses the path.
    QString WriteFile(const QString& AName, const QByteArray& AData)
    {
        const QString path = Files.FilePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return path;
    }

    // Uses lstat, which describes a link itself and not its target. The mask drops the file type,
    // so a regular file's 0100600 becomes 0600. A missing file gives -1, which no real mode can
    // equal.
    static int Mode(const QString& APath)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(APath).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    // An unreadable file and an empty one give the same result, so this helper proves something
    // only when compared with non-empty data.
    static QByteArray Read(const QString& APath)
    {
        QFile f(APath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(PurchaseAttachmentsFormTest, FilesAreAddedAndTheRepositorysRefusalsLeaveTheListAlone)
{
    auto w = Window();
    EXPECT_EQ(w->TitleText(), QStringLiteral("Załączniki faktury zakupu"));
    EXPECT_TRUE(w->Items().isEmpty());
    EXPECT_TRUE(w->AddFileButton()->isEnabled());
    // The list is empty, so the three buttons that act on a selected row are off, while adding is
    // possible.
    EXPECT_FALSE(w->OpenButton()->isEnabled());
    EXPECT_FALSE(w->SaveAsButton()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());

    // Typed in before the refusals on purpose: the text must survive each of them and then go with
    // the first file that is accepted.
    w->DescriptionEdit()->setText(QStringLiteral("polisa"));
    EXPECT_FALSE(w->AddFile(WriteFile(QStringLiteral("pusty.pdf"), QByteArray())));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Plik pusty.pdf jest pusty."));
    EXPECT_TRUE(w->StatusIsError());

    // A sparse file past the limit: refused by its size alone.
    const QString big = Files.FilePath(QStringLiteral("duzy.pdf"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest size that must be refused. The message rounds it,
        // which is why it reads "10,0 MB" beside a limit of 10 MB.
        ASSERT_TRUE(f.resize(PurchaseAttachmentMaxBytes + 1));
    }
    EXPECT_FALSE(w->AddFile(big));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Plik duzy.pdf ma 10,0 MB - załącznik może mieć najwyżej 10 MB."));
    EXPECT_FALSE(w->AddFile(Files.FilePath(QStringLiteral("brak.pdf"))));
    // The text after the colon gives the reason for the failed read, so just the start is
    // compared.
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Nie można odczytać pliku brak.pdf: "))) << w->StatusText().toStdString();
    // A FIFO picked in its place is refused at once, never waited on.
    const QString fifo = Files.FilePath(QStringLiteral("kolejka.pdf"));
    // Opening a FIFO for reading normally waits for a writer, and this one has none, so an
    // ordinary open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(w->AddFile(fifo));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Nie można odczytać pliku kolejka.pdf: to nie jest zwykły plik"));
    EXPECT_TRUE(w->Items().isEmpty());
    EXPECT_EQ(w->DescriptionEdit()->text(), QStringLiteral("polisa"));
    EXPECT_FALSE(w->AddFile(QString()));

    ASSERT_TRUE(w->AddFile(WriteFile(QStringLiteral("a.pdf"), QByteArray(2048, 'x'))));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano plik a.pdf (2,0 KB)."));
    EXPECT_FALSE(w->StatusIsError());
    // The description is cleared after a successful add, so it does not end up on the next file as
    // well.
    EXPECT_TRUE(w->DescriptionEdit()->text().isEmpty());
    ASSERT_EQ(w->Items().size(), 1);
    EXPECT_EQ(w->Items()[0].Description, QStringLiteral("polisa"));
    EXPECT_EQ(w->Items()[0].CreatedBy, QStringLiteral("jan"));
    // The grid shows the size in KB: 2048 bytes divided by 1024 give 2.
    EXPECT_EQ(GetGridValue(w->View(), 0, 3).value<Currency>(), Currency::FromInt(2));
    EXPECT_TRUE(w->DeleteButton()->isEnabled());
}

TEST_F(PurchaseAttachmentsFormTest, EachCopyIsAPrivateFileNamedByItsIdAndAPlantedLinkIsNotFollowed)
{
    const QString file = WriteFile(QStringLiteral("a.pdf"), QByteArray("pierwszy"));
    // Both attachments have the same file name and differ in their data. With ids 1 and 2, the
    // copies would be 1_a.pdf and 2_a.pdf, so neither overwrites the other.
    const int first = Repo.AddAttachment(Invoice, file, QString(), QByteArray("pierwszy"), QStringLiteral("jan")).Id;
    const int second = Repo.AddAttachment(Invoice, file, QString(), QByteArray("drugi"), QStringLiteral("jan")).Id;
    auto w = Window();
    ASSERT_EQ(w->Items().size(), 2);

    const QString folder = QDir(Runtime.Path()).filePath(QStringLiteral("QEV-Zalaczniki"));
    const QString secondCopy = QDir(folder).filePath(QStringLiteral("%1_a.pdf").arg(second));
    // Someone plants a link at the second copy's name, aiming at a file of the user's.
    const QString target = WriteFile(QStringLiteral("cel.txt"), QByteArray("nie ruszać"));
    QDir().mkpath(folder);
    // The folder is made private to its owner first. The window refuses a folder that others may
    // enter, and the test would then not get as far as the planted link.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(target, secondCopy));

    ASSERT_TRUE(LocateGridRow(w->View(), first, 0));
    ASSERT_TRUE(w->OpenSelected());
    ASSERT_TRUE(LocateGridRow(w->View(), second, 0));
    ASSERT_TRUE(w->OpenSelected());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Otwarto plik a.pdf."));
    const QString firstCopy = QDir(folder).filePath(QStringLiteral("%1_a.pdf").arg(first));
    EXPECT_EQ(Opened, (QStringList{firstCopy, secondCopy}));
    EXPECT_EQ(Read(firstCopy), QByteArray("pierwszy"));
    EXPECT_EQ(Read(secondCopy), QByteArray("drugi"));
    // The link must have been replaced by a regular file. Writing through it would have put
    // "drugi" into the user's own file, which the next check rules out.
    EXPECT_FALSE(QFileInfo(secondCopy).isSymLink());
    EXPECT_EQ(Read(target), QByteArray("nie ruszać"));
    EXPECT_EQ(Mode(folder), 0700);
    EXPECT_EQ(Mode(firstCopy), 0600);
    EXPECT_EQ(Mode(secondCopy), 0600);

    // Opening again replaces the copy.
    ASSERT_TRUE(w->OpenSelected());
    EXPECT_EQ(Read(secondCopy), QByteArray("drugi"));

    // A folder others may enter is not used.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    // Others can now read and enter the folder (mode 0705), so the window reports an error and
    // does not write the copy there.
    EXPECT_FALSE(w->OpenSelected());
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Nie można zapisać pliku tymczasowego: "))) << w->StatusText().toStdString();
    // Three openings were recorded: the first copy once and the second twice. The refused attempt
    // did not reach the opener.
    EXPECT_EQ(Opened.size(), 3);
}

TEST_F(PurchaseAttachmentsFormTest, AReadOnlyWindowOpensAndSavesButNeitherAddsNorDeletes)
{
    // Added through the repository, since the window under test is not allowed to add anything.
    const int id = Repo.AddAttachment(Invoice, QStringLiteral("umowa.pdf"), QStringLiteral("umowa"), QByteArray("treść"), QStringLiteral("jan")).Id;
    auto w = Window(false);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - brak prawa zmian faktur zakupu."));
    EXPECT_FALSE(w->StatusIsError());
    EXPECT_FALSE(w->AddFileButton()->isEnabled());
    EXPECT_FALSE(w->DescriptionEdit()->isEnabled());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());
    EXPECT_TRUE(w->OpenButton()->isEnabled());
    EXPECT_TRUE(w->SaveAsButton()->isEnabled());
    // Calls the method directly, past the disabled button, so the refusal has to come from AddFile
    // itself.
    EXPECT_FALSE(w->AddFile(WriteFile(QStringLiteral("b.pdf"), QByteArray("b"))));

    QStringList asked;
    w->SavePicker = [&asked](const QString& AName) {
        asked << AName;
        // An empty name stands for a cancelled choice. Nothing is saved and the status keeps its
        // earlier text.
        return QString();
    };
    w->SaveAsButton()->click();
    EXPECT_EQ(asked, QStringList{QStringLiteral("umowa.pdf")});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Tylko podgląd - brak prawa zmian faktur zakupu."));
    const QString out = Files.FilePath(QStringLiteral("kopia.pdf"));
    w->SavePicker = [out](const QString&) { return out; };
    w->SaveAsButton()->click();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano plik %1.").arg(out));
    EXPECT_EQ(Read(out), QByteArray("treść"));
    // The saved file is readable and writable by its owner alone, like the temporary copies.
    EXPECT_EQ(Mode(out), 0600);
    EXPECT_TRUE(w->OpenSelected());

    // With the answer set to yes, a declined question cannot be what stops the deletion, so the
    // read-only rule must be.
    Answer = mrYes;
    EXPECT_FALSE(w->DeleteSelected());
    EXPECT_EQ(Repo.GetAttachments(Invoice).size(), 1);
    EXPECT_EQ(Repo.GetAttachments(Invoice)[0].Id, id);
}

TEST_F(PurchaseAttachmentsFormTest, DeletingAsksFirstWithNoAsTheDefault)
{
    Repo.AddAttachment(Invoice, QStringLiteral("a.pdf"), QString(), QByteArray("a"), QStringLiteral("jan"));
    auto w = Window();
    QList<TAppDialogOptions> asked;
    // Replaces the handler from SetUp to keep the whole set of options, because the default button
    // and the captions are checked as well as the message.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        asked << AOptions;
        return Answer;
    });
    // Answer is still mrNo, so the question is asked once and the file stays.
    EXPECT_FALSE(w->DeleteSelected());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Message, QStringLiteral("Usunąć plik a.pdf z faktury?"));
    EXPECT_EQ(asked[0].EffectiveDefaultButton(), TAppDialogButton::dbNo);
    EXPECT_EQ(asked[0].EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Usuń"));
    EXPECT_EQ(w->Items().size(), 1);

    Answer = mrYes;
    EXPECT_TRUE(w->DeleteSelected());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto plik a.pdf."));
    EXPECT_TRUE(w->Items().isEmpty());
    EXPECT_TRUE(Repo.GetAttachments(Invoice).isEmpty());
    EXPECT_FALSE(w->DeleteButton()->isEnabled());

    try {
        // A window without a repository must fail in its constructor. If it does not, FAIL marks
        // the test as failed.
        TfrmPurchaseAttachments none(nullptr, nullptr, 1, QString(), QString(), true);
        FAIL();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Załączniki wymagają repozytorium faktur zakupu."));
    }
}

TAppWindowSample AttachmentsWindowSample()
{
    auto c = std::make_shared<TPurchaseSampleBook>();
    const TPurchaseInvoice p = c->Stored(QStringLiteral("Dostawca sp. z o.o."), Currency::FromInt(100), Currency::FromInt(23));
    c->Repo.AddAttachment(p.Id, QStringLiteral("polisa OC i AC 2026.pdf"), QStringLiteral("polisa z lutego"), QByteArray(5000, 'x'),
                           QStringLiteral("jan"));
    // The window holds a plain pointer to the repository inside c. Passing c along with the window
    // keeps that repository alive for as long as the sample is in use.
    return AppWindowSample(std::make_unique<TfrmPurchaseAttachments>(nullptr, &c->Repo, p.Id, p.Number, QStringLiteral("jan"), true),
                           c);
}

ARDENO_APP_WINDOW(PurchaseAttachmentsForm, AttachmentsWindowSample);

} // namespace
