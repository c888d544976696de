/*
 * Runs a modal dialog around FNote, a private copy of the caller's note. Choosing or removing a
 * file changes FNote at once, and RefreshFile redraws the label and the remove button from it,
 * while the description stays in the memo until Accept reads and validates it. Execute hands the
 * copy back only when the dialog closes with mrOk, so cancelling drops both kinds of edit.
 */
#include "ledger/statements/uKrStatementNoteForm.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/OutsideFile.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmKrStatementNote::TfrmKrStatementNote(QWidget* AOwner, const TKrStatementNote& ANote)
    : TAppCodeForm(AOwner, QStringLiteral("Informacja dodatkowa"),
                   ANote.Id != 0 ? Format(QStringLiteral("Pozycja %d"), ANote.Lp) : QStringLiteral("Nowa pozycja")),
      FNote(ANote)
{
    resize(640, 360);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Pozycja informacji dodatkowej"));
    FDescription = AddMemo(group, QStringLiteral("Opis (np. tytuł załącznika albo treść informacji):"), 120);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    AddButton(row, QStringLiteral("Wybierz plik..."), TAppIcon::aiFolder, [this] { ChooseFile(); });
    FRemove = AddButton(row, QStringLiteral("Usuń plik"), TAppIcon::aiDelete, [this] { RemoveFile(); });
    FFileLabel = AddLabel(row, QString());
    AddLabel(group,
             QStringLiteral("Załącznik (np. PDF z informacją dodatkową, podpisany razem ze sprawozdaniem) trafia do pliku "
                            "e-Sprawozdania. Plik do 5 MB."),
             true);
    // The button carries no modal result of its own: the dialog closes only when Accept succeeds,
    // otherwise it stays open with the error in the status.
    QPushButton* ok = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiOk, [this] {
        if (Accept())
            done(mrOk);
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    // A public field, so a caller can put another source of the file name in place of the system
    // dialog.
    OpenFileFunc = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Załącznik informacji dodatkowej"), QString(),
                                            QStringLiteral("Dokumenty PDF (*.pdf);;Wszystkie pliki (*.*)"));
    };
    FDescription->setPlainText(FNote.Description);
    // Uses FFileLabel and FRemove, so it has to come after both are created.
    RefreshFile();
}

bool TfrmKrStatementNote::Execute(TKrStatementNote& ANote)
{
    EnsureAppTheme();
    TfrmKrStatementNote form(nullptr, ANote);
    if (form.exec() != mrOk)
        return false;
    ANote = form.FNote;
    return true;
}

QWidget* TfrmKrStatementNote::InitialFocus()
{
    return FDescription;
}

void TfrmKrStatementNote::RefreshFile()
{
    QString text = QStringLiteral("Bez pliku.");
    // Content is Base64, where 4 characters carry 3 bytes, so kB = characters * 3 / 4 / 1024; 4096
    // characters give 3 kB.
    if (FNote.HasFile())
        text = Format(QStringLiteral("Plik: %s (%s kB)"), FNote.FileName,
                      FormatFloat(QStringLiteral("0.0"), static_cast<double>(FNote.Content.size()) * 3 / 4096));
    FFileLabel->setText(text);
    FFileLabel->setToolTip(text);
    FRemove->setEnabled(FNote.HasFile());
}

// Each check returns before FNote is touched, so a refused file leaves the earlier attachment in
// place.
bool TfrmKrStatementNote::LoadFile(const QString& AFileName)
{
    const QFileInfo info(AFileName);
    if (!info.exists() || !info.isFile()) {
        SetStatus(QStringLiteral("Nie znaleziono pliku ") + AFileName + u'.', true);
        return false;
    }
    // The size is asked first; the read itself stops at the limit too (a file growing meanwhile, a FIFO).
    if (info.size() > MaxFileBytes) {
        SetStatus(QStringLiteral("Plik jest większy niż 5 MB."), true);
        return false;
    }
    QByteArray data;
    try {
        data = ReadOutsideFile(AFileName, MaxFileBytes);
    } catch (const EOutsideFileError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (data.isEmpty()) {
        SetStatus(QStringLiteral("Plik jest pusty."), true);
        return false;
    }
    FNote.Content = QString::fromLatin1(data.toBase64());
    FNote.FileName = KrStatementNoteFileName(info.fileName());
    RefreshFile();
    SetStatus(QStringLiteral("Wybrano plik ") + FNote.FileName + u'.');
    return true;
}

bool TfrmKrStatementNote::ChooseFile()
{
    // An unset OpenFileFunc counts as a cancelled choice.
    const QString name = OpenFileFunc ? OpenFileFunc() : QString();
    if (name.isEmpty())
        return false;
    return LoadFile(name);
}

void TfrmKrStatementNote::RemoveFile()
{
    FNote.FileName.clear();
    FNote.Content.clear();
    RefreshFile();
}

bool TfrmKrStatementNote::Accept()
{
    // Validation works on a copy, so a rejected description does not get into FNote.
    TKrStatementNote n = FNote;
    n.Description = FDescription->toPlainText().trimmed();
    const QString error = n.Validate();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FNote = n;
    return true;
}
