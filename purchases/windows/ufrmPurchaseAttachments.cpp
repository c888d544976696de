/*
 * Shows the attachments of one purchase invoice in a modal window, where they can be added,
 * opened, saved elsewhere and deleted. The repository holds the files; FItems mirrors its list,
 * the grid mirrors FItems, and the Id column leads from the focused row back to the record. Adding
 * and deleting go to the repository first, then LoadItems reads the list again and UpdateButtons
 * follows the new selection. Opening writes the stored bytes to a private folder and hands that
 * copy to the desktop. Repository errors of type EPurchaseError end up in the status line.
 */
#include "purchases/windows/ufrmPurchaseAttachments.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The order must match the order in which the constructor adds the grid columns, because these
// values serve as column indexes when cells are filled and rows located.
enum TAttachmentColumn { acId, acFile, acDescription, acSize, acAdded, acAuthor };

QString AttachmentsTitle()
{
    return QStringLiteral("Załączniki faktury zakupu");
}

// Reads errno, so it has to run right after the failed call, before another call can change the
// value.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A folder of ours alone: created 0700 when missing; an existing one must be a real directory (no link)
// owned by the user with no rights for others.
bool PrivateFolder(const QString& APath, QString& AError)
{
    const QByteArray native = QFile::encodeName(APath);
    // EEXIST is not a failure here: a folder left from an earlier opening goes on to the checks
    // below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        AError = SystemError();
        return false;
    }
    struct stat st {};
    // lstat describes a link itself and not its target, so a link to a directory fails the S_ISDIR
    // test.
    if (::lstat(native.constData(), &st) != 0) {
        AError = SystemError();
        return false;
    }
    // The mask 077 covers the group's and others' bits: mode 0755 leaves 055 and is refused, 0700
    // leaves 0 and passes.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        AError = Format(QStringLiteral("folder %s nie jest prywatnym folderem użytkownika."), APath);
        return false;
    }
    return true;
}

// Writes AData to a new file at APath, 0600: whatever stood there is removed first and a link planted
// there is never followed.
bool WritePrivateCopy(const QString& APath, const QByteArray& AData, QString& AError)
{
    const QByteArray native = QFile::encodeName(APath);
    // ENOENT is the usual case of a first opening. Opening the same attachment again gives the
    // same path, so the earlier copy is removed here.
    if (::unlink(native.constData()) != 0 && errno != ENOENT) {
        AError = SystemError();
        return false;
    }
    // O_EXCL makes the open fail if something appeared at the path after the unlink. O_CLOEXEC
    // keeps the descriptor out of programs started from this process.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        AError = SystemError();
        return false;
    }
    qsizetype done = 0;
    // One write may take only part of the data. With 10000 bytes and 4096 taken, the next pass
    // starts at offset 4096 and asks for 5904. Empty data skips the loop and leaves an empty file.
    while (done < AData.size()) {
        const ssize_t n = ::write(fd, AData.constData() + done, static_cast<size_t>(AData.size() - done));
        // Interrupted by a signal before anything was written: the same offset is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The error text is taken before close and unlink, which may overwrite errno. The
            // unfinished copy is then removed.
            AError = SystemError();
            ::close(fd);
            ::unlink(native.constData());
            return false;
        }
        done += n;
    }
    // fchmod sets the exact mode whatever the umask took away at creation. The result of close
    // counts too, because some file systems report a failed write only there.
    if (::fchmod(fd, 0600) != 0 || ::close(fd) != 0) {
        AError = SystemError();
        return false;
    }
    return true;
}

} // namespace

TfrmPurchaseAttachments::TfrmPurchaseAttachments(QWidget* AOwner, TPurchaseRepository* ARepository, int AInvoiceId,
                                                 const QString& AInvoiceNumber, const QString& ALogin, bool ACanEdit)
    : TAppCodeForm(AOwner, AttachmentsTitle(), AInvoiceNumber), FRepository(ARepository), FInvoiceId(AInvoiceId), FLogin(ALogin),
      FCanEdit(ACanEdit)
{
    // Checked before any widget is built, as LoadItems at the end of the constructor already calls
    // the repository.
    if (!FRepository)
        throw EArgumentException(QStringLiteral("Załączniki wymagają repozytorium faktur zakupu."));
    // The pickers and the opener are replaceable functions; the click handlers and OpenSelected
    // test them for being set before the call.
    FilePicker = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Dodaj plik do faktury zakupu"), QString(),
                                            QStringLiteral("Dokumenty (*.pdf *.jpg *.jpeg *.png *.tif *.tiff *.doc *.docx *.xlsx);;"
                                                           "Wszystkie pliki (*)"));
    };
    SavePicker = [this](const QString& AName) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz załącznik"), AName, QStringLiteral("Wszystkie pliki (*)"));
    };
    FileOpener = [](const QString& APath) { QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); };

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAddButton = AddButton(top, QStringLiteral("Dodaj plik..."), TAppIcon::aiAdd, [this] { AddClick(); });
    FDescription = AddText(top, QStringLiteral("Opis:"), 256, 260);
    FOpenButton = AddButton(top, QStringLiteral("Otwórz"), TAppIcon::aiFolder, [this] { OpenSelected(); });
    FSaveAsButton = AddButton(top, QStringLiteral("Zapisz jako..."), TAppIcon::aiSave, [this] { SaveAsClick(); });
    FDeleteButton = AddButton(top, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });

    TLayoutGroup* files = AddGroup(Body(), QStringLiteral("Pliki"));
    FView = AddGrid(files, 220);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Plik"), TGridValueType::String, 240);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 200);
    SetColumnDisplayFormat(AddGridColumn(FView, QStringLiteral("Rozmiar (KB)"), TGridValueType::Currency, 90), QStringLiteral(",0.0"));
    AddGridDateTimeColumn(FView, QStringLiteral("Dodano"), 120);
    AddGridColumn(FView, QStringLiteral("Dodał"), TGridValueType::String, 90);
    SetGridStretchColumn(FView, acFile);
    // The buttons depend on the focused row, so each change of focus recomputes them.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { OpenSelected(); }, nullptr, nullptr});

    FCloseButton = AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    FCloseButton->setDefault(true);
    resize(760, 420);

    // Runs after all buttons exist, because it ends in UpdateButtons, which touches them.
    LoadItems();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian faktur zakupu."));
}

// Blocks until the window is closed. Nothing is returned, since additions and deletions are
// already stored by then.
void TfrmPurchaseAttachments::Execute(TPurchaseRepository* ARepository, int AInvoiceId, const QString& AInvoiceNumber,
                                      const QString& ALogin, bool ACanEdit)
{
    TfrmPurchaseAttachments form(nullptr, ARepository, AInvoiceId, AInvoiceNumber, ALogin, ACanEdit);
    form.exec();
}

// Returns the folder for opened copies, or an empty string with the reason in AError. AError is
// cleared first, so an empty text afterwards means the folder is usable.
QString TfrmPurchaseAttachments::CopyFolder(QString& AError)
{
    AError.clear();
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR").trimmed();
    // The fallback base carries the user id, so users sharing the temporary folder get separate
    // ones: for user 1000 and /tmp it is /tmp/QEV-1000. It must pass PrivateFolder itself before
    // the subfolder is created in it.
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        // Without a runtime folder, a folder of the user's own under the shared temporary folder.
        base = QDir(QDir::tempPath()).filePath(QStringLiteral("QEV-%1").arg(::getuid()));
        if (!PrivateFolder(base, AError))
            return QString();
    }
    const QString folder = QDir(base).filePath(QStringLiteral("QEV-Zalaczniki"));
    return PrivateFolder(folder, AError) ? folder : QString();
}

// Rebuilds the grid from the repository and keeps the focused attachment where it still exists. It
// also refreshes the buttons.
void TfrmPurchaseAttachments::LoadItems()
{
    try {
        FItems = FRepository->GetAttachments(FInvoiceId);
    } catch (const EPurchaseError& e) {
        // A failed read empties the list, so no stale row stays selectable.
        FItems.clear();
        SetStatus(e.Message(), true);
    }
    // Read before the rows are rewritten, since afterwards the focused row may hold another
    // attachment.
    const int focusedId = FocusedGridInt(FView, acId);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FItems.size()));
    for (int i = 0; i < FItems.size(); ++i) {
        const TPurchaseAttachment& a = FItems[i];
        SetGridValue(FView, i, acId, a.Id);
        SetGridValue(FView, i, acFile, a.FileName);
        SetGridValue(FView, i, acDescription, a.Description);
        // Bytes to kilobytes of 1024, so 1536 bytes show as 1.5.
        SetGridValue(FView, i, acSize, QVariant::fromValue(Currency::FromDouble(static_cast<double>(a.Size) / 1024.0)));
        SetGridDate(FView, i, acAdded, a.CreatedAt);
        SetGridValue(FView, i, acAuthor, a.CreatedBy);
    }
    FView->EndUpdate();
    // LocateGridRow both tests and moves the focus. The first row is taken when nothing was
    // focused or the former attachment is gone, as after a deletion.
    if (!FItems.isEmpty() && (focusedId == 0 || !LocateGridRow(FView, focusedId, acId)))
        LocateGridRow(FView, FItems.first().Id, acId);
    UpdateButtons();
}

// The pointer leads into FItems and is valid only until the next LoadItems; callers that reload
// copy the record first. Null means no focused row or an id missing from the list.
const TPurchaseAttachment* TfrmPurchaseAttachments::Selected() const
{
    if (FocusedGridRow(FView) < 0)
        return nullptr;
    const int id = FocusedGridInt(FView, acId);
    for (const TPurchaseAttachment& a : FItems)
        if (a.Id == id)
            return &a;
    return nullptr;
}

void TfrmPurchaseAttachments::SelectId(int AId)
{
    LocateGridRow(FView, AId, acId);
    UpdateButtons();
}

// Opening and saving need only a selection, adding only the right to edit, deleting both.
void TfrmPurchaseAttachments::UpdateButtons()
{
    const bool selected = Selected() != nullptr;
    SetControlEnabled(FAddButton, FCanEdit);
    SetControlEnabled(FDescription, FCanEdit);
    SetControlEnabled(FOpenButton, selected);
    SetControlEnabled(FSaveAsButton, selected);
    SetControlEnabled(FDeleteButton, FCanEdit && selected);
}

// A cancelled dialog gives an empty path, which AddFile turns down without a message.
void TfrmPurchaseAttachments::AddClick()
{
    if (FilePicker)
        AddFile(FilePicker());
}

// Returns true only once the repository has stored the file; a refusal or failed read is explained
// in the status line, except for a missing right or an empty path.
bool TfrmPurchaseAttachments::AddFile(const QString& APath)
{
    if (!FCanEdit || APath.isEmpty())
        return false;
    const QString name = PurchaseAttachmentName(APath);
    // A file over the limit is refused before it is read.
    const qint64 size = QFileInfo(APath).size();
    // The limit itself is allowed: only a size above it is refused.
    if (size > PurchaseAttachmentMaxBytes) {
        SetStatus(PurchaseAttachmentTooLargeMessage(name, size), true);
        return false;
    }
    // Only a regular file, read to the cap: a device or a FIFO picked here never hangs the window.
    QByteArray data;
    try {
        // The cap is passed again because the file may have grown since its size was taken.
        data = ReadOutsideFile(APath, PurchaseAttachmentMaxBytes);
    } catch (const EOutsideFileError& e) {
        SetStatus(Format(QStringLiteral("Nie można odczytać pliku %s: %s"), QFileInfo(APath).fileName(), e.Reason()), true);
        return false;
    }
    TPurchaseAttachment added;
    try {
        added = FRepository->AddAttachment(FInvoiceId, APath, FDescription->text(), data, FLogin);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Cleared only after success, so a refused file leaves the typed description for another try.
    FDescription->clear();
    LoadItems();
    // LoadItems keeps the earlier focus, so the new attachment has to be selected after it. The
    // status comes last, as LoadItems may set its own.
    SelectId(added.Id);
    SetStatus(Format(QStringLiteral("Dodano plik %s (%s KB)."), added.FileName, FormatFloat(QStringLiteral("0.0"), added.Size / 1024.0)));
    return true;
}

bool TfrmPurchaseAttachments::OpenSelected()
{
    const TPurchaseAttachment* a = Selected();
    if (!a)
        return false;
    const TPurchaseAttachment item = *a;
    QByteArray data;
    try {
        data = FRepository->AttachmentData(item.Id);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    QString error;
    const QString folder = CopyFolder(error);
    // The id keeps attachments with equal names apart: number 12 named faktura.pdf becomes
    // 12_faktura.pdf.
    const QString copyName = QStringLiteral("%1_%2").arg(item.Id).arg(item.FileName);
    // The stored name is a bare file name; one that would leave the folder is not written.
    if (folder.isEmpty() || copyName.contains(u'/') || copyName.contains(QChar(0))) {
        // CopyFolder left no error, so it was the name that was refused.
        if (error.isEmpty())
            error = Format(QStringLiteral("nazwa %s wychodzi poza folder kopii."), copyName);
        SetStatus(QStringLiteral("Nie można zapisać pliku tymczasowego: ") + error, true);
        return false;
    }
    const QString path = QDir(folder).filePath(copyName);
    if (!WritePrivateCopy(path, data, error)) {
        SetStatus(QStringLiteral("Nie można zapisać pliku tymczasowego: ") + error, true);
        return false;
    }
    if (FileOpener)
        FileOpener(path);
    SetStatus(Format(QStringLiteral("Otwarto plik %s."), item.FileName));
    return true;
}

void TfrmPurchaseAttachments::SaveAsClick()
{
    const TPurchaseAttachment* a = Selected();
    if (!a || !SavePicker)
        return;
    const QString path = SavePicker(a->FileName);
    // The selection is looked up again in SaveSelectedAs and not carried over from before the
    // dialog.
    if (!path.isEmpty())
        SaveSelectedAs(path);
}

bool TfrmPurchaseAttachments::SaveSelectedAs(const QString& APath)
{
    const TPurchaseAttachment* a = Selected();
    if (!a || APath.isEmpty())
        return false;
    QByteArray data;
    try {
        data = FRepository->AttachmentData(a->Id);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file at APath as it was.
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        SetStatus(QStringLiteral("Nie można zapisać pliku: ") + DeviceErrorText(file), true);
        return false;
    }
    // An invoice's file is the user's alone, as every file the program writes.
    QFile::setPermissions(APath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetStatus(Format(QStringLiteral("Zapisano plik %s."), APath));
    return true;
}

bool TfrmPurchaseAttachments::DeleteSelected()
{
    const TPurchaseAttachment* a = Selected();
    if (!a)
        return false;
    // A copy, because LoadItems replaces FItems and the name is still needed for the last message.
    const TPurchaseAttachment item = *a;
    if (!Confirm(Format(QStringLiteral("Usunąć plik %s z faktury?"), item.FileName), AttachmentsTitle(), false, QStringLiteral("Usuń"))
        || !FCanEdit)
        return false;
    try {
        FRepository->DeleteAttachment(item.Id);
    } catch (const EPurchaseError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadItems();
    SetStatus(Format(QStringLiteral("Usunięto plik %s."), item.FileName));
    return true;
}

// Without the right to edit the add button is disabled and cannot take the focus, so the grid gets
// it.
QWidget* TfrmPurchaseAttachments::InitialFocus()
{
    return FCanEdit ? static_cast<QWidget*>(FAddButton) : static_cast<QWidget*>(FView);
}
