/*
 * Collects the choices for one bailiff letter, builds the print document from them and hands it to
 * a preview callback. The constructor lays out the fields and fills in proposals from the company
 * and the title; KindChanged then enables the fields of the chosen kind and rewrites the hint.
 * Options reads the controls, Document passes them on with the dialog's own copies of the company
 * and the title, and Preview shows the result or the error. The repository is held as a plain
 * pointer, so it must outlive the dialog.
 */
#include "payroll/additions/windows/uDeductionLettersForm.h"

#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A kind's place here is its index in the combo: the constructor adds the texts in this order and
// SelectedKind maps the index back. The first entry is the one the dialog opens with.
const TDeductionLetterKind DlfKinds[] = {dlkReply, dlkEnd, dlkChange};

} // namespace

TfrmDeductionLetter::TfrmDeductionLetter(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                         const TDeductionTitle& ATitle, TDateTime ADay)
    : TAppCodeForm(AOwner, QStringLiteral("Pismo do komornika"), (ATitle.PersonName + QStringLiteral(" - ") + ATitle.DisplayText()).trimmed()),
      FRepository(ARepository), FCompany(ACompany), FTitle(ATitle)
{
    // Must stand before the end date is proposed below, which dereferences the pointer.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno pisma do komornika wymaga repozytorium kadr i płac."));
    // The default preview; PreviewProc() returns this member by reference, so a caller can replace
    // it after construction.
    FPreview = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    resize(760, height());
    // Nothing typed here is stored: closing never asks about unsaved changes.
    SetAsksBeforeDiscard(false);

    TLayoutGroup* letter = AddGroup(Body(), QStringLiteral("Pismo"));
    QStringList kinds;
    for (TDeductionLetterKind k : DlfKinds)
        kinds << DeductionLetterKindText(k);
    FKind = AddCombo(letter, QStringLiteral("Rodzaj pisma:"), kinds, 560);
    TLayoutGroup* row = AddPanel(letter, TLayoutDirection::Flow);
    FPlace = AddText(row, QStringLiteral("Miejscowość:"), 60, 220);
    FDate = AddDate(row, QStringLiteral("Dzień pisma:"));
    FSignatory = AddText(letter, QStringLiteral("Podpis (imię i nazwisko, stanowisko):"), 100, 360);
    TLayoutGroup* end = AddGroup(Body(), QStringLiteral("Ustanie zatrudnienia lub zakończenie umowy (art. 884 § 2 KPC)"));
    FEndDate = AddDate(end, QStringLiteral("Dzień ustania / zakończenia:"));
    FNewEmployer = AddText(end, QStringLiteral("Nowy pracodawca (nazwa i adres; puste - nieznany):"), 200, 420);
    TLayoutGroup* change = AddGroup(Body(), QStringLiteral("Zmiana okoliczności (art. 882 § 2 KPC)"));
    FChange = AddMemo(change, QStringLiteral("Opis zmiany (puste - zbieg egzekucji według zajęć osoby):"), 40);
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    FInfo->setWordWrap(true);

    // The proposals are set before the signal is connected, so KindChanged runs once, from the
    // explicit call at the end, when FInfo and the fields it switches exist.
    FKind->setCurrentIndex(0);
    FPlace->setText(CompanyCityText(ACompany));
    SetDateEditValue(FDate, ADay != 0 ? DateOf(ADay) : Date());
    SetDateEditValue(FEndDate, DeductionLetterEndDate(*ARepository, ATitle));

    AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); })->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    KindChanged();
}

void TfrmDeductionLetter::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TDeductionTitle& ATitle, TDateTime ADay)
{
    TfrmDeductionLetter dialog(nullptr, ARepository, ACompany, ATitle, ADay);
    dialog.exec();
}

TDeductionLetterKind TfrmDeductionLetter::SelectedKind() const
{
    const int i = FKind->currentIndex();
    return i >= 0 && i < int(std::size(DlfKinds)) ? DlfKinds[i] : dlkReply;
}

void TfrmDeductionLetter::KindChanged()
{
    const TDeductionLetterKind kind = SelectedKind();
    SetControlEnabled(FEndDate, kind == dlkEnd);
    SetControlEnabled(FNewEmployer, kind == dlkEnd);
    SetControlEnabled(FChange, kind == dlkChange);
    QString info;
    switch (kind) {
    case dlkReply:
        info = QStringLiteral("Odpowiedź składa się w ciągu tygodnia od doręczenia wezwania komornika");
        // Whole days are added to the date value: a seizure served on 3 March shows 10 March as
        // the deadline. A ServedDate of 0 means none was entered, and the text asks for it
        // instead.
        if (FTitle.ServedDate != 0)
            info += QStringLiteral(" (zajęcie doręczono ") + PayrollDateText(FTitle.ServedDate) + QStringLiteral(", termin: ")
                    + PayrollDateText(FTitle.ServedDate + 7) + u')';
        else
            info += QStringLiteral(" - wpisz dzień doręczenia zajęcia w tytule potrącenia");
        info += QStringLiteral(". Za brak odpowiedzi komornik może wymierzyć grzywnę (art. 886 KPC).");
        break;
    case dlkEnd:
        info = QStringLiteral("Przy ustaniu zatrudnienia płatnik zawiadamia komornika i dłużnika, a znanemu nowemu pracodawcy przesyła "
                              "zawiadomienie o zajęciu z dokumentami (art. 884 § 2 KPC).");
        break;
    case dlkChange:
        info = QStringLiteral("O każdej zmianie okoliczności podanych w odpowiedzi na zajęcie płatnik niezwłocznie zawiadamia komornika i "
                              "wierzyciela (art. 882 § 2 KPC), np. o doręczeniu kolejnego zajęcia.");
        break;
    }
    FInfo->setText(info);
}

TDeductionLetterOptions TfrmDeductionLetter::Options() const
{
    const TDateTime day = DateEditValue(FDate);
    // A date field that reads 0 is replaced by today.
    TDeductionLetterOptions o = TDeductionLetterOptions::New(SelectedKind(), day != 0 ? day : Date());
    o.Place = FPlace->text().trimmed();
    o.Signatory = FSignatory->text().trimmed();
    // The fields are read whatever the kind: a change text typed earlier stays in the options
    // after switching to a reply, and Kind tells which letter is wanted.
    o.NewEmployer = FNewEmployer->text().trimmed();
    o.Change = FChange->toPlainText().trimmed();
    o.EndDate = DateEditValue(FEndDate);
    return o;
}

TPrintDocument TfrmDeductionLetter::Document() const
{
    return DeductionLetterDocument(*FRepository, FCompany, FTitle, Options());
}

// The document is finished before the callback runs, so a refused letter opens no preview. Only
// EPayrollError becomes a status line; other exceptions go on to the caller. An empty callback
// still gives true, since the letter could be built.
bool TfrmDeductionLetter::Preview()
{
    TPrintDocument document;
    try {
        document = Document();
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (FPreview)
        FPreview(document);
    SetStatus(QStringLiteral("Pismo: ") + FKind->currentText() + u'.');
    return true;
}
