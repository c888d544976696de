/*
 * Puts on screen the editing of one PPK document, the payout of one contribution refund, the
 * issuing of employer information to many people and a plain date question, together with the
 * printing and lookup functions behind them. The record dialogs work on a copy: the constructor
 * fills the editors, a save reads them back into a record and sends it to the repository, and the
 * static Execute changes the caller's record only after acceptance. Printouts are built from what
 * is on screen without saving, and pass through a preview callback. In the document dialog the
 * connected editor signals end in one recalculation of the state text, and a loading flag silences
 * them while code writes into the editors.
 */
#include "payroll/additions/windows/uPpkDocumentsForm.h"

#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/additions/windows/uPpkDocumentPrint.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>


namespace {

using K = TPpkDocumentKind;

// Decodes the narrow literal as UTF-8, so the Polish letters survive only while the source file
// and the compiler's narrow character set are both UTF-8.
QString PdText(const char* AText) { return QString::fromUtf8(AText); }

QString PdMonthText(TDateTime ADay) { return MonthYearText(YearOfDay(ADay), MonthOfDay(ADay)); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------

TContractPersons PpkDocumentPersons(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 APersonId)
{
    // Holds the people with at least one mandate contract that is not cancelled. A set is used
    // because one person may have several such contracts and must count once.
    QSet<qint32> mandates;
    for (const TCivilContract& c : ARepository.Persons().GetContracts(ACompanyId, 0, 0))
        if (c.Kind == ckMandate && c.Status != cstCancelled)
            mandates.insert(c.PersonId);
    // The person already on the document goes along with the mandate set; the document dialog
    // passes FDocument.PersonId here, which is 0 for a document without a person.
    return ContractEmployees(ARepository, ACompanyId, APersonId, mandates);
}

Currency CurrencyEditAmount(const TNumberEdit* AEdit) { return CurrencyEditValue(AEdit); }

QString PpkRefundQuestionText(const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool ATransferred)
{
    // The text is an opening line with the month of the declaration, one line per candidate, a
    // line of totals and a closing line that depends on the transfer. Two candidates therefore
    // give five lines.
    QStringList lines;
    lines << Format(PdText("Deklaracja rezygnacji z %s: w miesiącu deklaracji (%s) pobrano wpłaty PPK - wpłaty pobrane w tym miesiącu podlegają "
                      "zwrotowi (art. 23 ust. 4 ustawy o PPK)."),
                    DateToText(ADocument.Date), PdMonthText(ADocument.Date));
    // A nonzero ItemId marks a payroll position; a candidate without one is described as a mandate
    // bill.
    for (const TPpkRefund& r : ACandidates)
        lines << Format(PdText("- %s %s: wpłaty pracownika %s, wpłaty pracodawcy %s"),
                        r.ItemId != 0 ? PdText("lista płac") : QStringLiteral("rachunek zlecenia"), r.SourceText(), FormatZloty(r.EmployeeTotal()),
                        FormatZloty(r.EmployerTotal()));
    lines << Format(PdText("Razem: wpłaty pracownika %s, wpłaty pracodawcy %s."), FormatZloty(PpkRefundEmployeeSum(ACandidates)),
                    FormatZloty(PpkRefundEmployerSum(ACandidates)));
    // The closing line has to agree with the default button that AskPpkRefundMode picks from the
    // same flag, otherwise the text would announce one outcome while Enter chose the other.
    if (ATransferred)
        lines << PdText("Przelew wpłat PPK za ten miesiąc został już wysłany do instytucji finansowej - wpłaty przekazane: zapis bez zwrotu, "
                   "wpłat nie nalicza się od następnego miesiąca.");
    else
        lines << PdText("Zwrot: wpłaty pracownika doliczone do wypłaty w następnej liście płac (rachunek zlecenia - wypłata osobno); wpłat "
                   "pracodawcy nie przekazuje się do instytucji finansowej.");
    return lines.join(QStringLiteral("\r\n"));
}

TPpkRefundMode AskPpkRefundMode(const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool ATransferred)
{
    // Turns a three-button question into a refund mode. Yes and No are real decisions; any other
    // answer becomes prmAsk, which TfrmPpkDocument::Save reads as "not decided" and therefore
    // stores nothing.
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation, PpkRefundQuestionText(ADocument, ACandidates, ATransferred),
                                           QStringLiteral("Zwrot wpłat PPK"));
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
    // Captions is indexed by the numeric value of the button, so each text must be set under the
    // same enumerator that the switch below interprets.
    o.Captions[int(TAppDialogButton::dbYes)] = PdText("Zwróć wpłaty w następnej liście płac");
    o.Captions[int(TAppDialogButton::dbNo)] = QStringLiteral("Wpłaty przekazane - bez zwrotu");
    o.Captions[int(TAppDialogButton::dbCancel)] = QStringLiteral("Anuluj");
    // Contributions already sent to the institution make "no refund" the default; while they are
    // still with the employer the default is the refund.
    o.DefaultButton = ATransferred ? TAppDialogButton::dbNo : TAppDialogButton::dbYes;
    switch (ShowAppDialog(o)) {
    case mrYes: return TPpkRefundMode::prmRefund;
    case mrNo: return TPpkRefundMode::prmNoRefund;
    default: return TPpkRefundMode::prmAsk;
    }
}

bool AskPpkResignationPrint(bool& AReceipt)
{
    // Yes stands for the declaration form and No for the receipt. AReceipt is written only after
    // one of these two answers, so on a cancelled question the caller's value stays as it was.
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation,
                                           PdText("Wydruk deklaracji o rezygnacji z dokonywania wpłat do PPK: wzór deklaracji wypełniony danymi "
                                             "uczestnika (do podpisu) albo potwierdzenie przyjęcia deklaracji."),
                                           QStringLiteral("Drukuj"));
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbCancel};
    o.Captions[int(TAppDialogButton::dbYes)] = QStringLiteral("Deklaracja (wzór)");
    o.Captions[int(TAppDialogButton::dbNo)] = PdText("Potwierdzenie przyjęcia");
    o.Captions[int(TAppDialogButton::dbCancel)] = QStringLiteral("Anuluj");
    o.DefaultButton = TAppDialogButton::dbYes;
    const int answer = ShowAppDialog(o);
    // Anything but the two printing answers counts as cancelled, including a window closed without
    // a button.
    if (answer != mrYes && answer != mrNo)
        return false;
    AReceipt = answer == mrNo;
    return true;
}

bool ShowPpkPrintout(TAppCodeForm* AForm, const TPpkPrintPreviewProc& APreview, const std::function<TPrintDocument()>& ABuild)
{
    // Building and showing are kept apart. The two named exception types raised while building go
    // to CatchToStatus and end in false with no preview opened; the preview runs outside that
    // guard, so whatever it throws reaches the caller.
    TPrintDocument doc;
    if (!CatchToStatus<EPayrollError, EPrintDocumentError>(*AForm, [&] { doc = ABuild(); }))
        return false;
    APreview(doc);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TContractPersons PpkPersonsByIds(TPayrollRepository& ARepository, const QList<qint32>& AIds)
{
    // Loads the cards in the order of AIds, dropping repeated ids and ids without a card, so the
    // result may be shorter than the list and must not be matched to it by position. For ids 7, 3,
    // 7 with no card for 3 the result holds just the card of 7.
    TContractPersons result;
    for (const qint32 id : AIds) {
        // Transfer cases pass one id per case, so the same person can appear here several times.
        if (TContractPersonArrayHelper::IndexOf(result, id) >= 0)
            continue;
        TContractPerson p;
        if (ARepository.Persons().FindPerson(id, p))
            result.append(p);
    }
    return result;
}

QString PpkInstitutionOn(TPayrollRepository& ARepository, qint32 ACompanyId, TDateTime ADay)
{
    // The day decides which settings apply. The printouts pass the document's or the delivery day
    // and not today, so that a letter printed again later still names the institution of that day.
    return PpkSettingsOn(ARepository.GetPpkSettings(ACompanyId), ADay).Institution;
}

TPpkTransferStatus PpkInfoTransferStatus(TPpkDocumentRepository& ARepository, const TPpkDocument& ADocument, TDateTime ADay)
{
    // A transfer case is identified by person, source and source id. For a new employer the source
    // id is the participant's statement held in RelatedId; for the other source it is the settings
    // entry.
    const qint32 sourceId = ADocument.TransferSource == TPpkTransferSource::ptsNewEmployer ? ADocument.RelatedId : ADocument.SettingsId;
    // The first case that passes either test is returned: the same information document, or the
    // same three-part key. The test on Id != 0 keeps an unsaved document from matching a case
    // whose InfoId is 0 as well.
    for (const TPpkTransferStatus& c : ARepository.TransferStatuses(ADocument.CompanyId, ADay))
        if ((ADocument.Id != 0 && c.InfoId == ADocument.Id) ||
            (c.PersonId == ADocument.PersonId && c.Source == ADocument.TransferSource && c.SourceId == sourceId))
            return c;
    // No case in the repository's list fits, so a case is put together from the document alone.
    // Fields the document does not supply, such as the source date and the new institution, keep
    // their defaults.
    TPpkTransferStatus c;
    c.PersonId = ADocument.PersonId;
    c.PersonName = ADocument.PersonName;
    c.Source = ADocument.TransferSource;
    c.SourceId = sourceId;
    c.InfoId = ADocument.Id;
    c.InfoDate = ADocument.Date;
    c.RequestDate = ADocument.RequestDate;
    // The request date alone decides the state here: set means submitted, empty means still
    // waiting for an objection.
    c.State = ADocument.RequestDate != 0 ? TPpkTransferState::pxsSubmitted : TPpkTransferState::pxsWaitObjection;
    // Without a delivery day there is nothing to count from, so the deadline stays 0 instead of
    // being calculated from day 0.
    c.Deadline = ADocument.Date != 0 ? PpkObjectionDeadline(ADocument.Date) : 0;
    return c;
}

TPrintDocument BuildPpkDocumentPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const TPpkDocument& ADocument,
                                     bool AReceipt, const QString& AUserName, TDateTime ADay)
{
    // A document carries just the id and name of the person, while the printouts need the whole
    // card, so it is read here. A missing person raises EPayrollError, one of the types
    // ShowPpkPrintout turns into a false result.
    TContractPerson card;
    if (ADocument.PersonId == 0 || !ARepository.Payroll().Persons().FindPerson(ADocument.PersonId, card))
        throw EPayrollError(QStringLiteral("Wybierz pracownika - wydruk dokumentu PPK wymaga danych osoby."));
    // The resignation is the one kind with two printouts, so AReceipt matters in that branch and
    // is ignored in the others. Kinds without a branch of their own get the receipt.
    switch (ADocument.Kind) {
    case K::pdkResignation:
        return AReceipt ? PpkReceiptPrint(ADocument, card, ACompany, AUserName) : PpkDeclarationPrint(ADocument, card, ACompany);
    case K::pdkReenrolInfo:
        // The letter builder takes a list, so a single document goes in as a list of one person.
        // The document's own date serves as the delivery day and also selects the institution.
        return PpkReenrolLettersPrint({card}, ADocument.EffectiveFrom, ACompany,
                                      PpkInstitutionOn(ARepository.Payroll(), ACompany.Id, ADocument.Date), ADocument.Date);
    case K::pdkTransferInfo: {
        // The document does not hold everything the letter prints, so the matching case is looked
        // up or rebuilt first.
        TPpkTransferStatus c = PpkInfoTransferStatus(ARepository, ADocument, ADay);
        // The case may come without a name, for example when rebuilt from a document whose
        // PersonName was empty; the card then supplies it.
        if (c.PersonName.isEmpty())
            c.PersonName = card.LastFirstName();
        return PpkTransferLettersPrint({c}, {card}, ACompany, ADocument.Date);
    }
    default: return PpkReceiptPrint(ADocument, card, ACompany, AUserName);
    }
}

TPrintDocument BuildPpkReenrolInfoPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const QList<qint32>& APersonIds,
                                        TDateTime AReenrolDay, TDateTime ADeliveryDay)
{
    // The institution is the one in force on the delivery day, not on the later re-enrolment day.
    return PpkReenrolLettersPrint(PpkPersonsByIds(ARepository.Payroll(), APersonIds), AReenrolDay, ACompany,
                                  PpkInstitutionOn(ARepository.Payroll(), ACompany.Id, ADeliveryDay), ADeliveryDay);
}

TPrintDocument BuildPpkTransferInfoPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const TPpkTransferStatuses& ACases,
                                         TDateTime ADeliveryDay)
{
    // A person with two cases puts the same id here twice. PpkPersonsByIds reduces that to one
    // card, while the full case list still goes to the letter builder.
    QList<qint32> ids;
    for (const TPpkTransferStatus& c : ACases)
        ids.append(c.PersonId);
    return PpkTransferLettersPrint(ACases, PpkPersonsByIds(ARepository.Payroll(), ids), ACompany, ADeliveryDay);
}

// ---------------------------------------------------------------------------------------------------------------

TfrmPpkDocument::TfrmPpkDocument(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TCompany& ACompany,
                                 const TPpkDocument& ADocument, const QString& AUserName, bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, ADocument.Id != 0 ? QStringLiteral("Dokument PPK") : QStringLiteral("Nowy dokument PPK"),
                   ADocument.PersonName.isEmpty() ? ACompany.ShortName : ADocument.PersonName),
      FDocuments(ADocuments), FCompany(ACompany), FDocument(ADocument), FUserName(AUserName), FCanEdit(ACanEdit)
{
    // The initialisers only store the pointer, so this check comes in time: the first use of the
    // repository is further down, when the payroll repository is taken from it.
    if (!ADocuments)
        throw EArgumentNilException(QStringLiteral("Okno dokumentu PPK wymaga repozytorium dokumentów PPK."));
    // A new document may arrive without a company. It is set before anything reads FDocument back,
    // because ReadDocument copies this field unchanged.
    if (FDocument.CompanyId == 0)
        FDocument.CompanyId = ACompany.Id;
    // The time part is cut off so that days compare and print as whole days; 0 from the caller
    // means the current system date.
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    // The questions and the preview are held as callbacks. Save, PrintClick and Print go through
    // these members, so another implementation can take their place without changes to that logic.
    FRefundDecision = AskPpkRefundMode;
    FPrintChoice = AskPpkResignationPrint;
    FPreview = TPrintReport::ShowDocument;

    // Transfer information is issued from the PPK window only, never started here.
    if (FDocument.Kind == K::pdkTransferInfo)
        FKinds = {K::pdkTransferInfo};
    else
        for (int k = int(K::pdkResignation); k <= int(K::pdkReenrolInfo); ++k)
            FKinds.append(K(k));
    TPayrollRepository& payroll = FDocuments->Payroll();
    // The document's person is passed along with the company, since the selection further down
    // needs a row for that person.
    FPersons = PpkDocumentPersons(payroll, FCompany.Id, FDocument.PersonId);
    // Members and settings are read once. The preview in UpdateState and the source text use this
    // snapshot, so changes stored elsewhere while the window is open do not show in them.
    FMembers = payroll.GetPpkMembers(FCompany.Id, 0);
    FSettings = payroll.GetPpkSettings(FCompany.Id);

    resize(760, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dokument"));
    QStringList kinds;
    for (const K k : FKinds)
        kinds << PpkDocumentKindCaption(k);
    // The rows must stay in the order of FKinds, because SelectedKind turns the row index straight
    // into an element of that list.
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"), kinds);
    QStringList persons;
    for (const TContractPerson& p : FPersons)
        persons << Format(QStringLiteral("%s (PESEL %s)"), p.LastFirstName(), p.Pesel);
    // The rows follow FPersons one to one, as SelectedPersonId relies on the position. The PESEL
    // in the text tells apart people of the same name.
    FPerson = AddCombo(group, QStringLiteral("Pracownik:"), persons);
    FPerson->SetIncrementalFiltering(true);
    TLayoutGroup* days = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(days, PdText("Dzień złożenia:"));
    FDate->setObjectName(QStringLiteral("edtDate"));
    FEffectiveFrom = AddDate(days, PdText("Wpłaty od dnia:"));
    FEffectiveFrom->setObjectName(QStringLiteral("edtEffectiveFrom"));
    FEffectiveFrom->setToolTip(PdText("Wznowienie i zmiana wpłat - od miesiąca następującego po miesiącu złożenia (art. 23 ust. 11, art. 27 ust. "
                                 "3a, 7 i 8); zapis na wniosek - dzień umowy o prowadzenie PPK; ponowne wpłaty - 1 kwietnia roku cyklu"));
    FRatesGroup = AddGroup(group, PdText("Wpłaty pracownika (% wynagrodzenia)"));
    TLayoutGroup* rates = AddPanel(FRatesGroup, TLayoutDirection::Horizontal);
    FEmployeeBasic = AddNumber(rates, QStringLiteral("Podstawowa (2 albo obniżona 0,5-2):"), 2, 70);
    FEmployeeExtra = AddNumber(rates, QStringLiteral("Dodatkowa (0-2):"), 2, 70);
    FIdentity = AddText(group, PdText("Dokument tożsamości (bez obywatelstwa polskiego):"), 50);
    FIdentity->setObjectName(QStringLiteral("edtIdentity"));
    FIdentity->setToolTip(PdText("Seria i numer dowodu osobistego, numer paszportu albo innego dokumentu potwierdzającego tożsamość - tylko "
                            "osoba nieposiadająca obywatelstwa polskiego (wzór deklaracji); obywatel polski - puste"));
    FInstitutions = AddMemo(group, QStringLiteral("Instytucje finansowe i rachunki PPK u innych pracodawców:"), 40);
    // Created empty on purpose of order: its rows depend on the selected person and are filled by
    // LoadInfos once that selection is made.
    FRelated = AddCombo(group, PdText("Informacja o wniosku o wypłatę transferową:"), {});
    FRelated->setObjectName(QStringLiteral("cmbRelated"));
    FSource = AddText(group, QStringLiteral("Podstawa informacji:"));
    FSource->setReadOnly(true);
    FRequestDate = AddDate(group, PdText("Wniosek o wypłatę transferową złożony dnia:"));
    FRequestDate->setObjectName(QStringLiteral("edtRequestDate"));
    FRequestDate->setToolTip(PdText("Wniosek składa się za pośrednictwem instytucji finansowej po upływie 7 dni od doręczenia informacji bez "
                               "sprzeciwu (art. 19 ust. 4, art. 12 ust. 4)"));
    FReportedDate = AddDate(group, QStringLiteral("Instytucja poinformowana dnia (plik deklaracji):"));
    FReportedDate->setToolTip(PdText("Ustawiany po zapisie pliku deklaracji za miesiąc dokumentu („Wpłaty miesiąca”)"));
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 30);
    FState = AddLabel(Body(), QString(), true);
    FState->setObjectName(QStringLiteral("lblState"));

    // Printing changes no data, so this button exists without the edit right too, while the entry
    // footer after it depends on FCanEdit.
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { PrintClick(); });
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    // A kind that is not offered gives -1 and falls back to the first row, so that a kind is
    // always selected as long as the list has rows.
    const int kindIndex = int(FKinds.indexOf(FDocument.Kind));
    FKind->setCurrentIndex(kindIndex >= 0 ? kindIndex : 0);
    // A person missing from the list gives a negative index and leaves the box without a
    // selection, which SelectedPersonId reports as 0.
    FPerson->setCurrentIndex(TContractPersonArrayHelper::IndexOf(FPersons, FDocument.PersonId));
    SetDateEditValue(FDate, FDocument.Date);
    SetDateEditValue(FEffectiveFrom, FDocument.EffectiveFrom);
    SetDateEditValue(FRequestDate, FDocument.RequestDate);
    SetDateEditValue(FReportedDate, FDocument.ReportedDate);
    SetCurrencyEditValue(FEmployeeBasic, FDocument.EmployeeBasic);
    SetCurrencyEditValue(FEmployeeExtra, FDocument.EmployeeExtra);
    FIdentity->setText(FDocument.IdentityDocument);
    FInstitutions->setPlainText(FDocument.Institutions);
    FNotes->setPlainText(FDocument.Notes);
    FSource->setText(SourceText());
    // Must follow the person selection above, because the list of informations is read for the
    // selected person.
    LoadInfos();

    // Kind and person can be chosen only until the document is first saved. The kind box also
    // needs more than one entry, and for transfer information the person stays fixed even on a new
    // document, since it comes from the case.
    const bool isNew = FDocument.Id == 0;
    SetControlEnabled(FKind, FCanEdit && isNew && FKinds.size() > 1);
    SetControlEnabled(FPerson, FCanEdit && isNew && FDocument.Kind != K::pdkTransferInfo);
    for (QWidget* w : std::initializer_list<QWidget*>{FDate, FEffectiveFrom, FRequestDate, FReportedDate, FEmployeeBasic, FEmployeeExtra,
                                                      FIdentity, FInstitutions, FRelated, FNotes})
        SetControlEnabled(w, FCanEdit);

    // The signals are connected after the editors have been filled, so the initial values trigger
    // no handler. The identity, the institutions and the notes have none, as the sentences in
    // KindSentences do not use them.
    connect(FKind, &QComboBox::currentIndexChanged, this, [this] { KindChanged(); });
    connect(FPerson, &QComboBox::currentIndexChanged, this, [this] { PersonChanged(); });
    connect(FDate, &TDateEdit::DateChanged, this, [this] { DateChanged(); });
    OnEditorsChanged(this, {FEffectiveFrom, FRequestDate, FReportedDate}, {FEmployeeBasic, FEmployeeExtra}, [this] { FieldChanged(); });
    connect(FRelated, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(); });

    // From here on the handlers react. Only the layout is applied, not ApplyKindDefaults, because
    // the defaults would overwrite the effective date that came with the document.
    FLoading = false;
    ApplyKindLayout();
    UpdateState();
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd."));
}

bool TfrmPpkDocument::Execute(TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocument& ADocument,
                              const QString& AUserName, bool ACanEdit, TDateTime AToday)
{
    TfrmPpkDocument dialog(nullptr, ADocuments, ACompany, ADocument, AUserName, ACanEdit, AToday);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // FDocument was replaced by the stored record in Save, so the caller also receives the values
    // the repository filled in. On any other way out ADocument is left as it was.
    ADocument = dialog.FDocument;
    return true;
}

TPpkDocumentKind TfrmPpkDocument::SelectedKind() const
{
    // With no valid row the document's own kind is used, so callers get a kind in every case.
    const int index = FKind->currentIndex();
    return index >= 0 && index < FKinds.size() ? FKinds[index] : FDocument.Kind;
}

qint32 TfrmPpkDocument::SelectedPersonId() const
{
    // 0 stands for "nobody selected"; LoadInfos then leaves its list empty and Print refuses to go
    // on.
    const int index = FPerson->currentIndex();
    return index >= 0 && index < FPersons.size() ? FPersons[index].Id : 0;
}

QString TfrmPpkDocument::SourceText() const
{
    // Describes the source from FDocument and not from the editors, since no editor changes it;
    // that is why one call in the constructor is enough. If the statement or the settings entry
    // cannot be found, the bare caption remains.
    const QString caption = PpkTransferSourceCaption(FDocument.TransferSource);
    // For transfer information RelatedId points to the participant's statement. In an objection
    // the same field points to the information objected to, as ReadDocument shows.
    if (FDocument.TransferSource == TPpkTransferSource::ptsNewEmployer && FDocument.RelatedId != 0) {
        TPpkDocument statement;
        if (FDocuments->FindDocument(FDocument.RelatedId, statement))
            return Format(QStringLiteral("%s z %s: %s"), caption, DateToText(statement.Date), statement.Institutions);
    }
    if (FDocument.TransferSource == TPpkTransferSource::ptsInstitutionChange) {
        const int index = TPpkSettingsArrayHelper::IndexOf(FSettings, FDocument.SettingsId);
        if (index >= 0)
            return Format(QStringLiteral("%s - %s od %s"), caption, FSettings[index].Institution, DateToText(FSettings[index].ValidFrom));
    }
    return caption;
}

void TfrmPpkDocument::LoadInfos()
{
    // Remembers the selection by id before the list is rebuilt, because positions change with the
    // content. On the first call FInfos is empty, so the id comes from the document.
    const int position = FRelated->currentIndex();
    const qint32 keep = position >= 0 && position < FInfos.size() ? FInfos[position].Id : FDocument.RelatedId;
    FInfos.clear();
    const qint32 person = SelectedPersonId();
    if (person != 0)
        FInfos = TPpkDocumentArrayHelper::OfKind(FDocuments->GetDocuments(FCompany.Id, person), K::pdkTransferInfo);
    // Clearing and refilling would emit index changes, and FieldChanged could then run against a
    // list that does not yet match the box.
    const QSignalBlocker blocker(FRelated);
    FRelated->clear();
    QStringList lines;
    for (const TPpkDocument& d : FInfos)
        lines << Format(PdText("Informacja doręczona %s - %s"), DateToText(d.Date), PpkTransferSourceCaption(d.TransferSource));
    FRelated->addItems(lines);
    // The remembered id is normally absent after a change of person. A single information is then
    // preselected, as there is no choice to make; with two or more nothing is selected and the
    // user has to decide.
    int index = TPpkDocumentArrayHelper::IndexOfId(FInfos, keep);
    if (index < 0 && FInfos.size() == 1)
        index = 0;
    // Set even when it is -1: Qt selects the first row by itself when rows are added to an empty
    // box, which would look like a choice the user made.
    FRelated->setCurrentIndex(index);
}

void TfrmPpkDocument::ApplyKindLayout()
{
    // Shows the fields of the selected kind and renames the shared date fields. Hiding does not
    // clear an editor: ReadDocument still reads the hidden ones and leaves the whole record to
    // NormalizePpkDocument.
    const K kind = SelectedKind();
    const bool info = IsPpkEmployerInfo(kind);
    if (TLayoutItem* item = TLayoutItem::Of(FDate))
        item->CaptionLabel()->setText(info ? PdText("Dzień doręczenia:") : PdText("Dzień złożenia:"));
    SetControlVisible(FEffectiveFrom, PpkHasEffectiveFrom(kind));
    if (TLayoutItem* item = TLayoutItem::Of(FEffectiveFrom))
        item->CaptionLabel()->setText(kind == K::pdkEnrolRequest  ? QStringLiteral("Umowa o prowadzenie PPK od:")
                                      : kind == K::pdkReenrolInfo ? PdText("Ponowne wpłaty od:")
                                                                  : PdText("Wpłaty od dnia:"));
    // The whole group is hidden here, not the two rate fields in it, which is why IsFieldVisible
    // has to look at the parents as well.
    SetControlVisible(FRatesGroup, PpkHasRates(kind));
    SetControlVisible(FIdentity, kind == K::pdkResignation);
    SetControlVisible(FInstitutions, kind == K::pdkAccountsStatement);
    SetControlVisible(FRelated, kind == K::pdkTransferObjection);
    SetControlVisible(FSource, kind == K::pdkTransferInfo);
    SetControlVisible(FRequestDate, kind == K::pdkTransferInfo);
    SetControlVisible(FReportedDate, IsPpkReportedDocument(kind));
}

void TfrmPpkDocument::ApplyKindDefaults()
{
    // The effective day is replaced at every change of kind, because its rule depends on the kind.
    // The basic rate is filled only when it is zero: an entered 1.5 stays, a 0 becomes 2.
    const K kind = SelectedKind();
    if (PpkHasEffectiveFrom(kind))
        SetDateEditValue(FEffectiveFrom, PpkDefaultEffectiveFrom(kind, DateEditValue(FDate)));
    if (PpkHasRates(kind) && CurrencyEditAmount(FEmployeeBasic) == Currency())
        FEmployeeBasic->SetValue(2.0);
}

void TfrmPpkDocument::SetKind(TPpkDocumentKind AKind)
{
    // The signal is blocked and KindChanged called directly, so the handler runs exactly once,
    // even when the requested row was already current. A kind that is not in the list leaves the
    // selection alone but still refreshes the form.
    const int index = int(FKinds.indexOf(AKind));
    if (index >= 0) {
        const QSignalBlocker blocker(FKind);
        FKind->setCurrentIndex(index);
    }
    KindChanged();
}

void TfrmPpkDocument::WhileLoading(const std::function<void()>& AStep)
{
    // Mutes the change handlers while AStep writes into editors, so the caller can refresh the
    // state once at the end. The flag is set to false afterwards, not restored, so a step must not
    // call WhileLoading itself: the inner call would lift the mute too early.
    FLoading = true;
    try {
        AStep();
    } catch (...) {
        // Without this reset an exception in the step would leave the flag set and the form would
        // ignore all later edits.
        FLoading = false;
        throw;
    }
    FLoading = false;
}

void TfrmPpkDocument::KindChanged()
{
    if (FLoading)
        return;
    // The order matters: defaults first and muted, then the layout, then one UpdateState that
    // reads the finished values.
    WhileLoading([this] { ApplyKindDefaults(); });
    ApplyKindLayout();
    UpdateState();
}

void TfrmPpkDocument::PersonChanged()
{
    if (FLoading)
        return;
    // The informations offered for an objection belong to one person, so they are reloaded before
    // the state text looks them up in FInfos.
    WhileLoading([this] { LoadInfos(); });
    UpdateState();
}

void TfrmPpkDocument::DateChanged()
{
    if (FLoading)
        return;
    // The effective day is derived from the document's date, so it is calculated again here; this
    // also replaces a day typed by hand. The write is muted, because FEffectiveFrom has its own
    // change handler.
    const K kind = SelectedKind();
    if (PpkHasEffectiveFrom(kind))
        WhileLoading([&] { SetDateEditValue(FEffectiveFrom, PpkDefaultEffectiveFrom(kind, DateEditValue(FDate))); });
    UpdateState();
}

void TfrmPpkDocument::FieldChanged()
{
    if (!FLoading)
        UpdateState();
}

TPpkDocument TfrmPpkDocument::ReadDocument() const
{
    // Starts from FDocument so that the fields without an editor, such as Id, CompanyId,
    // SettingsId and TransferSource, pass through unchanged.
    TPpkDocument d = FDocument;
    d.Kind = SelectedKind();
    d.PersonId = SelectedPersonId();
    // The name follows the selected person. When there is no match, the name already in the
    // document is kept.
    const int person = TContractPersonArrayHelper::IndexOf(FPersons, d.PersonId);
    if (person >= 0)
        d.PersonName = FPersons[person].LastFirstName();
    d.Date = DateEditValue(FDate);
    d.EffectiveFrom = DateEditValue(FEffectiveFrom);
    d.RequestDate = DateEditValue(FRequestDate);
    d.ReportedDate = DateEditValue(FReportedDate);
    d.EmployeeBasic = CurrencyEditAmount(FEmployeeBasic);
    d.EmployeeExtra = CurrencyEditAmount(FEmployeeExtra);
    d.IdentityDocument = FIdentity->text().trimmed();
    d.Institutions = FInstitutions->toPlainText().trimmed();
    d.Notes = FNotes->toPlainText().trimmed();
    // The box supplies RelatedId for objections only. For other kinds the field must stay
    // untouched, as in transfer information it refers to the participant's statement.
    if (d.Kind == K::pdkTransferObjection) {
        const int info = FRelated->currentIndex();
        d.RelatedId = info >= 0 && info < FInfos.size() ? FInfos[info].Id : 0;
    }
    // State text, printing and saving all read the form through this method, so all three see the
    // same normalised record.
    return NormalizePpkDocument(d);
}

QStringList TfrmPpkDocument::KindSentences(const TPpkDocument& d) const
{
    // Explains the legal effect of the current entries. Branches that calculate a date first check
    // that the day they count from is set, so an unfinished form yields fewer sentences rather
    // than dates derived from day 0.
    QStringList s;
    // Empty until a report day is entered. Where it is used, it replaces the reminder of what has
    // to be reported and for which month.
    const QString reported = d.ReportedDate != 0 ? Format(QStringLiteral("Instytucja poinformowana %s."), DateToText(d.ReportedDate)) : QString();
    switch (d.Kind) {
    case K::pdkResignation:
        if (d.Date == 0)
            break;
        s << Format(PdText("Bez wpłat od miesiąca złożenia deklaracji (%s); wpłaty pobrane w tym miesiącu podlegają zwrotowi (art. 23 ust. 4) - "
                      "przy zapisie program sprawdzi zatwierdzone listy płac i rachunki."),
                    PdMonthText(d.Date));
        s << (!reported.isEmpty() ? reported
                                  : Format(PdText("Instytucję finansową poinformuj do %s (art. 23 ust. 3) - „Zapisz plik deklaracji...” za %s."),
                                           DateToText(d.ReportDeadline()), PdMonthText(d.ReportMonth())));
        {
            // The braces end the scope of r before the next case label, since C++ forbids jumping
            // past its initialisation. With contributions resuming on 1 April 2027, the
            // information is due by 28 February 2027.
            const TDateTime r = NextPpkReenrolDate(d.Date);
            s << Format(PdText("Ponowne wpłaty od %s (informacja do %s - art. 23 ust. 5-6)."), DateToText(r), DateToText(EndOfFebruary(r)));
        }
        break;
    case K::pdkResume:
    case K::pdkRateChange:
        if (d.EffectiveFrom == 0)
            break;
        s << Format(PdText("Wpłaty od %s (od miesiąca następującego po miesiącu złożenia - %s)."), DateToText(d.EffectiveFrom),
                    d.Kind == K::pdkResume ? QStringLiteral("art. 23 ust. 11") : QStringLiteral("art. 27 ust. 3a, 7 i 8"));
        s << (!reported.isEmpty() ? reported
                                  : Format(PdText("Przekaż instytucji finansowej w pliku deklaracji za %s."), PdMonthText(d.ReportMonth())));
        break;
    case K::pdkEnrolRequest:
        if (d.EffectiveFrom != 0)
            s << Format(PdText("Umowa o prowadzenie PPK od %s na wniosek osoby, która ukończyła 55 lat - wpłaty od wynagrodzeń wypłacanych od "
                          "tego dnia; zgłoszenie - „Zapisz plik zgłoszenia...” za %s."),
                        DateToText(d.EffectiveFrom), PdMonthText(d.EffectiveFrom));
        break;
    case K::pdkAccountsStatement:
        s << PdText("Oświadczenie składa się w 7 dni od zawarcia umowy o prowadzenie PPK (art. 19 ust. 1). Po zapisie niezwłocznie poinformuj "
               "uczestnika o obowiązku złożenia w jego imieniu wniosku o wypłatę transferową (art. 19 ust. 2) - zakładka „Wypłaty "
               "transferowe”.");
        break;
    case K::pdkTransferObjection: {
        // The deadline runs from the delivery of the chosen information. An objection dated on the
        // deadline itself is in time, as only a later date gets the remark. With several
        // informations and none chosen, neither branch adds a sentence.
        const int info = TPpkDocumentArrayHelper::IndexOfId(FInfos, d.RelatedId);
        if (d.RelatedId != 0 && info >= 0) {
            const TDateTime deadline = PpkObjectionDeadline(FInfos[info].Date);
            s << Format(PdText("Brak zgody na piśmie w 7 dni od doręczenia informacji (%s) - do %s%s."), DateToText(FInfos[info].Date),
                        DateToText(deadline), d.Date != 0 && d.Date > deadline ? PdText(" - złożony po terminie") : QString());
        } else if (FInfos.isEmpty())
            s << PdText("Pracownik nie ma wydanej informacji o wniosku o wypłatę transferową.");
        // Added whether or not an information was found, because the effect of an objection does
        // not depend on it.
        s << PdText("Środki zostają w dotychczasowej instytucji finansowej (art. 19 ust. 5, art. 12 ust. 5).");
        break;
    }
    case K::pdkReenrolInfo:
        if (d.EffectiveFrom != 0)
            s << Format(PdText("Ponowne wpłaty od %s (art. 23 ust. 6), chyba że uczestnik ponownie złoży deklarację rezygnacji; informację "
                          "doręcza się do %s (art. 23 ust. 5)."),
                        DateToText(d.EffectiveFrom), DateToText(EndOfFebruary(d.EffectiveFrom)));
        break;
    case K::pdkTransferInfo:
        if (d.Date != 0)
            s << Format(PdText("Brak zgody możliwy na piśmie do %s (7 dni od doręczenia); bez sprzeciwu wniosek o wypłatę transferową składa się "
                          "za pośrednictwem instytucji finansowej (art. 19 ust. 4, art. 12 ust. 4)."),
                        DateToText(PpkObjectionDeadline(d.Date)));
        break;
    }
    return s;
}

void TfrmPpkDocument::UpdateState()
{
    // The whole text is rebuilt from the editors on each call, so no handler has to know which
    // sentence its field affects.
    const TPpkDocument d = ReadDocument();
    QStringList s;
    s << Format(QStringLiteral("%s (%s ustawy o PPK)."), PpkDocumentKindCaption(d.Kind), PpkDocumentKindBasis(d.Kind));
    s << KindSentences(d);
    // Cleared first, so that a result for an earlier kind, person or date does not survive when
    // the conditions below are no longer met.
    FMemberChange = TPpkMemberChange();
    const int person = TContractPersonArrayHelper::IndexOf(FPersons, d.PersonId);
    // Calculates what saving would do to the participant's entries, using the snapshot in
    // FMembers. It needs a date and the person's card, so both are checked before FPersons is
    // indexed.
    if (IsPpkMemberDocument(d.Kind) && person >= 0 && d.Date != 0) {
        FMemberChange = PpkMemberChange(d, FMembers, FPersons[person]);
        // The error is shown as a warning in the text and does not block anything here; Save
        // relies on its own validation and on the repository.
        if (!FMemberChange.Error.isEmpty())
            s << QStringLiteral("Uwaga: ") + FMemberChange.Error;
        else if (FMemberChange.Kind != TPpkMemberChangeKind::pmcNone) {
            // A resignation date in the resulting entry means that the entry ends the
            // contributions, so that date is shown; otherwise the employee's rates are.
            const TPpkMember& m = FMemberChange.Member;
            const QString detail = m.ResignDate != 0 ? QStringLiteral("deklaracja rezygnacji z ") + DateToText(m.ResignDate)
                                                     : PdText("wpłaty pracownika ") + m.EmployeeRatesText();
            s << Format(QStringLiteral("Zapis %s wpis uczestnika od %s (%s)."),
                        FMemberChange.Kind == TPpkMemberChangeKind::pmcInsert ? QStringLiteral("doda") : QStringLiteral("zmieni"),
                        DateToText(m.DateFrom), detail);
        }
    }
    SetPlainLabelText(FState, s.join(u' '));
}

bool TfrmPpkDocument::IsFieldVisible(const QWidget* AControl) const
{
    // Answers whether the layout shows the field, also before the window itself is shown. That is
    // why isHidden is used: Qt's isVisible is false for every child of a window not yet on screen.
    const TLayoutItem* item = TLayoutItem::Of(AControl);
    if (!item)
        return AControl && !AControl->isHidden();
    if (!item->Visible())
        return false;
    // A field can be visible in itself yet stand in a hidden group, as the two rates do for kinds
    // without rates. Each enclosing group up to the form is checked.
    for (const QWidget* w = AControl->parentWidget(); w && w != this; w = w->parentWidget())
        if (qobject_cast<const TLayoutGroup*>(w)) {
            const TLayoutItem* groupItem = TLayoutItem::Of(w);
            if (groupItem ? !groupItem->Visible() : w->isHidden())
                return false;
        }
    return true;
}

QString TfrmPpkDocument::FieldCaption(const QWidget* AControl) const
{
    // Reads the live label, so the result follows the captions that ApplyKindLayout sets. It is
    // empty for a control without a layout item or label.
    const TLayoutItem* item = TLayoutItem::Of(AControl);
    return item && item->CaptionLabel() ? item->CaptionLabel()->text() : QString();
}

bool TfrmPpkDocument::Save()
{
    // Saves in up to two attempts. The first passes prmAsk; if the repository answers with
    // EPpkRefundDecision, the user is asked and the save is repeated with the chosen mode.
    if (!FCanEdit)
        return false;
    TPpkDocument d = ReadDocument();
    if (!ShowValidation(this, ValidatePpkDocument(d)))
        return false;
    // Keeps the record as entered. SaveDocument works on d, so after an interrupted first attempt
    // the second has to start from these values.
    const TPpkDocument copy = d;
    // A cancelled question leaves the lambda by a plain return, with no exception, so it needs a
    // flag of its own to be told from a completed save.
    bool cancelled = false;
    // Both attempts run inside the same guard, so a refusal by the store in the second one is
    // handled like a refusal in the first.
    const bool saved = ShowStoreRefusal(this, [&] {
        try {
            FDocuments->SaveDocument(d, FUserName, TPpkRefundMode::prmAsk);
        } catch (const EPpkRefundDecision& E) {
            const TPpkRefundMode mode = FRefundDecision(copy, E.Candidates(), E.Transferred());
            cancelled = mode == TPpkRefundMode::prmAsk;
            if (cancelled)
                return;
            d = copy;
            FDocuments->SaveDocument(d, FUserName, mode);
        }
    });
    if (cancelled)
        SetStatus(PdText("Nie zapisano deklaracji rezygnacji - wybierz zwrot wpłat albo zapis bez zwrotu."));
    if (!saved || cancelled)
        return false;
    // The caller shows the returned record, so the name is put back if the repository left it
    // empty.
    if (d.PersonName.isEmpty())
        d.PersonName = copy.PersonName;
    // Reached only after a completed save; until then FDocument keeps the values the window was
    // opened with.
    FDocument = d;
    return true;
}

void TfrmPpkDocument::PrintClick()
{
    // Only the resignation needs the question. For the other kinds the flag stays false, and
    // BuildPpkDocumentPrint does not look at it there.
    bool receipt = false;
    if (SelectedKind() == K::pdkResignation && !FPrintChoice(receipt))
        return;
    Print(receipt);
}

bool TfrmPpkDocument::Print(bool AReceipt)
{
    // Prints the current entries, saved or not, without running the validation that Save uses.
    // Only the person is required, because the printout needs the card.
    const TPpkDocument d = ReadDocument();
    if (d.PersonId == 0) {
        SetStatus(QStringLiteral("Wybierz pracownika."), true);
        return false;
    }
    return ShowPpkPrintout(this, FPreview, [&] { return BuildPpkDocumentPrint(*FDocuments, FCompany, d, AReceipt, FUserName, FToday); });
}

// ---------------------------------------------------------------------------------------------------------------

TfrmPpkRefund::TfrmPpkRefund(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TPpkRefund& ARefund, const QString& AUserName,
                             bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Zwrot wpłat PPK"), ARefund.PersonName), FDocuments(ADocuments), FRefund(ARefund),
      FUserName(AUserName)
{
    if (!ADocuments)
        throw EArgumentNilException(PdText("Okno zwrotu wpłat PPK wymaga repozytorium dokumentów PPK."));
    const TDateTime today = AToday != 0 ? DateOf(AToday) : Date();
    // A refund that sits on an approved payroll has been settled there, so the window becomes
    // read-only even for a user with the edit right.
    const bool approvedList = ARefund.OnPayroll() && ARefund.PaidApproved;
    FCanEdit = ACanEdit && !approvedList;
    resize(700, height());

    TLayoutGroup* source = AddGroup(Body(), PdText("Wpłaty pobrane w miesiącu deklaracji rezygnacji"));
    // A nonzero BillId marks a refund from a mandate bill; all others come from a payroll. The
    // payout fields and ReadRefund split on the same test.
    FSource = AddText(source, ARefund.BillId != 0 ? QStringLiteral("Rachunek zlecenia:") : PdText("Lista płac:"));
    FSource->setReadOnly(true);
    TLayoutGroup* amounts = AddPanel(source, TLayoutDirection::Horizontal);
    FEmployee = AddNumber(amounts, QStringLiteral("Wpłaty pracownika (zwrot):"), 2, 110);
    FEmployer = AddNumber(amounts, QStringLiteral("Wpłaty pracodawcy (nieprzekazywane):"), 2, 110);
    FEmployee->setReadOnly(true);
    FEmployer->setReadOnly(true);
    TLayoutGroup* payout = AddGroup(Body(), QStringLiteral("Zwrot"));
    FPayPanel = AddPanel(payout, TLayoutDirection::Horizontal);
    FPayPanel->setObjectName(QStringLiteral("grpPayPanel"));
    QStringList years;
    // Runs from next year down to 2019, newest first: opened in 2025 it offers 2026 to 2019, eight
    // rows. Next year is included so that a refund from December can go on the January payroll.
    for (int y = YearOfDay(today) + 1; y >= 2019; --y)
        years << QString::number(y);
    FPayYear = AddCombo(FPayPanel, PdText("Na liście płac za miesiąc:"), years, 80);
    FPayYear->setObjectName(QStringLiteral("cmbPayYear"));
    FPayMonth = AddCombo(FPayPanel, QString(), MonthItems(), 120);
    FPayMonth->setObjectName(QStringLiteral("cmbPayMonth"));
    FPaidOn = AddDate(payout, QStringLiteral("Wypłacono osobno dnia:"));
    FPaidOn->setToolTip(PdText("Zwrot z rachunku zlecenia wypłaca się osobno - dzień wypłaty (puste - jeszcze niewypłacony)"));
    FNotes = AddMemo(Body(), QStringLiteral("Uwagi:"), 30);
    FState = AddLabel(Body(), QString(), true);
    FState->setObjectName(QStringLiteral("lblState"));

    FSource->setText(ARefund.SourceText());
    SetCurrencyEditValue(FEmployee, ARefund.EmployeeTotal());
    SetCurrencyEditValue(FEmployer, ARefund.EmployerTotal());
    // A refund with no payroll month yet opens on the current year and month.
    SelectComboYear(FPayYear, ARefund.PayYear > 0 ? ARefund.PayYear : YearOfDay(today));
    // The rows count from 0 and the months from 1, so March, month 3, is row 2. A month outside 1
    // to 12 falls back to the current one.
    FPayMonth->setCurrentIndex(ARefund.PayMonth >= 1 && ARefund.PayMonth <= 12 ? ARefund.PayMonth - 1 : MonthOfDay(today) - 1);
    SetDateEditValue(FPaidOn, ARefund.PaidOn);
    FNotes->setPlainText(ARefund.Notes);
    // Describes the refund as it was opened. No signal is connected to this label, so it does not
    // follow edits of the month or the day.
    SetPlainLabelText(FState, StateText(ARefund));

    // At most one payout field is shown: the payroll month for a payroll refund, the separate
    // payout day for a bill, and neither for a kept record, where nothing is paid back.
    SetControlVisible(FPayPanel, ARefund.BillId == 0 && !ARefund.Kept);
    SetControlVisible(FPaidOn, ARefund.BillId != 0 && !ARefund.Kept);
    for (QWidget* w : std::initializer_list<QWidget*>{FPayYear, FPayMonth, FPaidOn, FNotes})
        SetControlEnabled(w, FCanEdit);
    AddEntryFooter(FCanEdit, [this] { return Save(); });
    // Names the cause. If the user has the right and the window is still read-only, only the
    // approved payroll can be the reason.
    if (!FCanEdit)
        SetStatus(ACanEdit ? PdText("Zwrot na zatwierdzonej liście płac - tylko podgląd.") : PdText("Tylko podgląd."));
}

bool TfrmPpkRefund::Execute(TPpkDocumentRepository* ADocuments, TPpkRefund& ARefund, const QString& AUserName, bool ACanEdit,
                            TDateTime AToday)
{
    TfrmPpkRefund dialog(nullptr, ADocuments, ARefund, AUserName, ACanEdit, AToday);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ARefund = dialog.FRefund;
    return true;
}

QString TfrmPpkRefund::StateText(const TPpkRefund& ARefund)
{
    // Kept is tested first, because such a record has no payout and the sentences below about
    // paying would not apply to it.
    if (ARefund.Kept)
        return Format(PdText("Bez zwrotu - wpłaty z tej wypłaty (pracownika %s, pracodawcy %s) przekazano do instytucji finansowej; "
                             "rezygnacja obowiązuje od następnego miesiąca. Zapis usuwa się razem z deklaracją rezygnacji."),
                      FormatZloty(ARefund.EmployeeTotal()), FormatZloty(ARefund.EmployerTotal()));
    QString text;
    if (ARefund.BillId != 0)
        text = Format(PdText("Zwrot wpłat pracownika z rachunku zlecenia wypłaca się osobno - wpisz dzień wypłaty (art. 23 ust. 4 ustawy o "
                             "PPK). Wpłat pracodawcy (%s) nie przekazuje się do instytucji finansowej."),
                      FormatZloty(ARefund.EmployerTotal()));
    else
        text = Format(PdText("Wpłaty pracownika zwraca się w pierwszej pozycji osoby na liście płac za wybrany miesiąc (składnik „Zwrot "
                             "wpłaty PPK” poza wynagrodzeniem brutto - doliczany do wypłaty; art. 23 ust. 4 ustawy o PPK). Wpłat "
                             "pracodawcy (%s) nie przekazuje się do instytucji finansowej."),
                      FormatZloty(ARefund.EmployerTotal()));
    return text + QStringLiteral(" Stan: ") + ARefund.PayoutText() + (ARefund.IsPaid() ? PdText(" - wypłacony.") : PdText(" - do wypłaty."));
}

TPpkRefund TfrmPpkRefund::ReadRefund() const
{
    // Starts from the opened refund, so amounts and links without an editable field carry over.
    // For a kept record only the notes can change.
    TPpkRefund r = FRefund;
    if (!r.Kept) {
        // The two ways of payout exclude each other. A bill keeps just the day of payment and
        // loses the payroll fields; a payroll refund keeps the month and loses the day.
        if (r.BillId != 0) {
            r.PayYear = 0;
            r.PayMonth = 0;
            r.PayrollId = 0;
            r.PaidOn = DateEditValue(FPaidOn);
        } else {
            r.PayYear = FPayYear->currentIndex() >= 0 ? ComboYear(FPayYear, 0) : 0;
            r.PayMonth = ComboMonth(FPayMonth);
            // Another month: the store finds the paying list anew.
            if (r.PayYear != FRefund.PayYear || r.PayMonth != FRefund.PayMonth)
                r.PayrollId = 0;
            r.PaidOn = 0;
        }
    }
    r.Notes = FNotes->toPlainText().trimmed();
    return r;
}

bool TfrmPpkRefund::Save()
{
    // Without the edit right the && stops before anything is read or stored. FRefund is passed
    // beside the edited copy because Execute returns it to the caller.
    return FCanEdit && SaveValidated(this, ReadRefund(), FRefund, ValidatePpkRefund,
                                     [this](TPpkRefund& A) { FDocuments->SaveRefund(A, FUserName); });
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// Must match the order of the columns in the grid. The first AddGridColumn call below creates
// icMark, so icId is already there before it. Columns after the name differ by kind and are
// addressed as icName + 1 and up.
enum TIssueColumn { icId, icMark, icName };

} // namespace

TfrmPpkIssue::TfrmPpkIssue(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocumentKind AKind,
                           const QList<qint32>& APersonIds, const TPpkTransferStatuses& AStatuses, const QString& AUserName,
                           bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, PpkDocumentKindCaption(AKind), ACompany.ShortName), FDocuments(ADocuments), FCompany(ACompany), FKind(AKind),
      FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!ADocuments)
        throw EArgumentNilException(PdText("Okno wydania informacji PPK wymaga repozytorium dokumentów PPK."));
    // RowCount and the two selection methods know just these two kinds, so any other one is
    // refused before the window is built.
    if (!IsPpkEmployerInfo(AKind))
        throw EArgumentException(PdText("Wydanie informacji PPK: informacja o ponownych wpłatach albo o wniosku o wypłatę transferową."));
    FToday = AToday != 0 ? DateOf(AToday) : Date();
    FPreview = TPrintReport::ShowDocument;
    // Only one of the two lists is filled, depending on the kind; RowCount decides by the same
    // kind which of them the rows come from.
    const bool reenrol = AKind == K::pdkReenrolInfo;
    if (reenrol)
        FPersons = PpkPersonsByIds(FDocuments->Payroll(), APersonIds);
    else
        FStatuses = AStatuses;
    // One flag per row, all set at the start. It has to run after the lists are filled, and its
    // length must stay equal to RowCount, because the selection methods index both in parallel.
    for (int i = 0; i < RowCount(); ++i)
        FSelected.append(true);
    resize(960, height());

    // FDelivered does not exist yet at this point, so Reenrolment falls back to FToday, which
    // therefore must already be set.
    TLayoutGroup* group = AddGroup(Body(), reenrol ? Format(PdText("Uczestnicy - ponowne wpłaty od %s"), DateToText(Reenrolment()))
                                                   : PdText("Wypłaty transferowe - informacja do wydania"));
    TLayoutGroup* tools = AddPanel(group, TLayoutDirection::Horizontal);
    AddButton(tools, QStringLiteral("Zaznacz / odznacz"), TAppIcon::aiOk, [this] { ToggleFocused(); });
    AddButton(tools, QStringLiteral("Zaznacz wszystkich"), TAppIcon::aiOkAll, [this] { SetAll(true); });
    AddButton(tools, QStringLiteral("Odznacz wszystkich"), TAppIcon::aiNo, [this] { SetAll(false); });
    FView = AddRecordListGrid(this, group, 240);
    AddGridColumn(FView, PdText("Wydać"), TGridValueType::Boolean, 60);
    AddGridColumn(FView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    if (reenrol) {
        AddGridColumn(FView, QStringLiteral("PESEL"), TGridValueType::String, 100);
        AddGridDateColumn(FView, QStringLiteral("Data urodzenia"), 100);
    } else {
        AddGridColumn(FView, QStringLiteral("Podstawa"), TGridValueType::String, 220);
        AddGridDateColumn(FView, PdText("Dzień"), 90);
        AddGridColumn(FView, QStringLiteral("Z instytucji"), TGridValueType::String, 170);
        AddGridColumn(FView, QStringLiteral("Do instytucji"), TGridValueType::String, 170);
        AddGridDateColumn(FView, QStringLiteral("Termin"), 90);
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, RowCount());
    for (int i = 0; i < RowCount(); ++i) {
        SetGridValue(FView, i, icMark, true);
        if (reenrol) {
            const TContractPerson& p = FPersons[i];
            // People are unique in this list, so the person's id can serve as the key of the row.
            SetGridValue(FView, i, icId, p.Id);
            SetGridValue(FView, i, icName, p.LastFirstName());
            SetGridValue(FView, i, icName + 1, p.Pesel);
            SetGridDate(FView, i, icName + 2, p.BirthDate);
        } else {
            const TPpkTransferStatus& c = FStatuses[i];
            // One person can have several cases, so the row number is the key instead. It counts
            // from 1, as ToggleFocused takes 0 to mean that no row is focused.
            SetGridValue(FView, i, icId, i + 1);
            SetGridValue(FView, i, icName, c.PersonName);
            SetGridValue(FView, i, icName + 1, PpkTransferSourceCaption(c.Source));
            SetGridDate(FView, i, icName + 2, c.SourceDate);
            SetGridValue(FView, i, icName + 3, c.Institutions);
            SetGridValue(FView, i, icName + 4, c.NewInstitution);
            SetGridDate(FView, i, icName + 5, c.Deadline);
        }
    }
    FView->EndUpdate();
    BindGridActions(FView, {[this] { ToggleFocused(); }, {}, {}});

    FDelivered = AddDate(Body(), PdText("Dzień doręczenia informacji:"));
    FDelivered->setObjectName(QStringLiteral("edtDelivered"));
    SetDateEditValue(FDelivered, FToday);
    AddLabel(Body(),
             reenrol ? PdText("Informację o ponownym dokonywaniu wpłat doręcza się do końca lutego roku ponownych wpłat (art. 23 ust. 5); "
                              "wpłaty od 1 kwietnia (art. 23 ust. 6), chyba że uczestnik ponownie złoży deklarację rezygnacji. Osoba, "
                              "która ukończyła 55 lat - wpłaty tylko na jej wniosek (art. 23 ust. 9).")
                     : PdText("Informacja o obowiązku złożenia w imieniu uczestnika wniosku o wypłatę transferową (art. 19 ust. 2, art. 12 "
                              "ust. 2 pkt 2): w 7 dni od doręczenia uczestnik może na piśmie nie wyrazić zgody - środki zostają w "
                              "dotychczasowej instytucji; bez sprzeciwu wniosek składa się za pośrednictwem instytucji finansowej (art. "
                              "19 ust. 4, art. 12 ust. 4)."),
             true);

    // Printing is offered without the edit right as well, since it stores nothing.
    AddFooterButton(QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { Print(); });
    if (FCanEdit) {
        // The window closes only when Save reports success, so a missing date or an empty
        // selection can be corrected on the spot.
        QPushButton* save = AddFooterButton(PdText("Zapisz doręczenie"), TAppIcon::aiSave, [this] {
            if (Save())
                accept();
        });
        save->setDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);
        SetStatus(PdText("Tylko podgląd i wydruk - zapis doręczenia wymaga prawa zmian list płac."));
    }
}

bool TfrmPpkIssue::Execute(TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocumentKind AKind,
                           const QList<qint32>& APersonIds, const TPpkTransferStatuses& AStatuses, const QString& AUserName,
                           bool ACanEdit, TDateTime AToday)
{
    TfrmPpkIssue dialog(nullptr, ADocuments, ACompany, AKind, APersonIds, AStatuses, AUserName, ACanEdit, AToday);
    // True means that at least one document was stored, because accept follows only a successful
    // Save and Save returns false for an empty result.
    return dialog.exec() == QDialog::Accepted;
}

int TfrmPpkIssue::RowCount() const { return FKind == K::pdkReenrolInfo ? int(FPersons.size()) : int(FStatuses.size()); }

// An index out of range, such as the -1 of a failed search, counts as not selected.
bool TfrmPpkIssue::IsSelected(int ARow) const { return ARow >= 0 && ARow < FSelected.size() && FSelected[ARow]; }

void TfrmPpkIssue::SetSelected(int ARow, bool ASelected)
{
    // Flag and grid cell are changed together so that the screen and the saved selection cannot
    // drift apart. ToggleFocused may pass -1 here, which is ignored.
    if (ARow < 0 || ARow >= FSelected.size())
        return;
    FSelected[ARow] = ASelected;
    SetGridValue(FView, ARow, icMark, ASelected);
}

void TfrmPpkIssue::ToggleFocused()
{
    const int id = FocusedGridInt(FView, icId);
    if (id == 0)
        return;
    // Reverses the keys set in the constructor: a person is searched by id, while a case with key
    // 3 is simply row 2.
    const int row = FKind == K::pdkReenrolInfo ? TContractPersonArrayHelper::IndexOf(FPersons, id) : id - 1;
    SetSelected(row, !IsSelected(row));
}

void TfrmPpkIssue::SetAll(bool ASelected)
{
    for (int i = 0; i < RowCount(); ++i)
        SetSelected(i, ASelected);
}

QList<qint32> TfrmPpkIssue::SelectedPersonIds() const
{
    // Stays empty for transfer information, just as SelectedStatuses stays empty for re-enrolment.
    // Callers must therefore ask the method that fits FKind before concluding that nothing is
    // selected.
    QList<qint32> ids;
    if (FKind == K::pdkReenrolInfo)
        for (int i = 0; i < FPersons.size(); ++i)
            if (FSelected[i])
                ids.append(FPersons[i].Id);
    return ids;
}

TPpkTransferStatuses TfrmPpkIssue::SelectedStatuses() const
{
    TPpkTransferStatuses cases;
    if (FKind == K::pdkTransferInfo)
        for (int i = 0; i < FStatuses.size(); ++i)
            if (FSelected[i])
                cases.append(FStatuses[i]);
    return cases;
}

TDateTime TfrmPpkIssue::Reenrolment() const
{
    // Uses today while the editor does not exist or is empty, so that a re-enrolment day can be
    // given in any state of the form.
    const TDateTime day = FDelivered ? DateEditValue(FDelivered) : 0;
    return PpkDefaultEffectiveFrom(K::pdkReenrolInfo, day != 0 ? day : FToday);
}

bool TfrmPpkIssue::Print()
{
    // An empty delivery day is replaced by today for the printout, whereas Save insists on an
    // entered day because it records the delivery.
    const TDateTime entered = DateEditValue(FDelivered);
    const TDateTime delivered = entered != 0 ? entered : FToday;
    const bool reenrol = FKind == K::pdkReenrolInfo;
    // Checked before the builder runs, so that an empty selection gives a message instead of a
    // document without letters.
    if (reenrol ? SelectedPersonIds().isEmpty() : SelectedStatuses().isEmpty()) {
        SetStatus(PdText("Zaznacz osoby, którym wydajesz informację."), true);
        return false;
    }
    return ShowPpkPrintout(this, FPreview, [&] {
        return reenrol ? BuildPpkReenrolInfoPrint(*FDocuments, FCompany, SelectedPersonIds(), Reenrolment(), delivered)
                       : BuildPpkTransferInfoPrint(*FDocuments, FCompany, SelectedStatuses(), delivered);
    });
}

bool TfrmPpkIssue::Save()
{
    if (!FCanEdit)
        return false;
    // Read without a fallback: the objection period of a transfer information runs from this day,
    // so it must be entered and not assumed.
    const TDateTime delivered = DateEditValue(FDelivered);
    if (delivered == 0) {
        SetStatus(PdText("Podaj dzień doręczenia informacji."), true);
        return false;
    }
    const bool reenrol = FKind == K::pdkReenrolInfo;
    if (reenrol ? SelectedPersonIds().isEmpty() : SelectedStatuses().isEmpty()) {
        SetStatus(PdText("Zaznacz osoby, którym doręczono informację."), true);
        return false;
    }
    TPpkDocuments issued;
    // The result goes into a local list first, so a refused save leaves FIssued from an earlier
    // attempt unchanged.
    if (!ShowStoreRefusal(this, [&] {
            issued = reenrol ? FDocuments->IssueReenrolInfos(FCompany.Id, SelectedPersonIds(), delivered, FUserName)
                             : FDocuments->IssueTransferInfos(FCompany.Id, SelectedStatuses(), delivered, FUserName);
        }))
        return false;
    FIssued = issued;
    // The repository may accept the call and still issue nothing, when the selected people already
    // have their information. That counts as not saved, and the window stays open.
    if (FIssued.isEmpty()) {
        SetStatus(PdText("Nie zapisano doręczenia - zaznaczone osoby mają już wydaną informację."), true);
        return false;
    }
    SetStatus(Format(PdText("Zapisano doręczenie informacji: %d."), int(FIssued.size())));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

TfrmPpkDate::TfrmPpkDate(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& ACaption, const QString& AInfo,
                         TDateTime ADay)
    : TAppCodeForm(AOwner, ATitle, ASubtitle)
{
    resize(520, height());
    FDate = AddDate(Body(), ACaption);
    FDate->setObjectName(QStringLiteral("edtDate"));
    SetDateEditValue(FDate, ADay);
    if (!AInfo.isEmpty())
        AddLabel(Body(), AInfo, true);
    AddEntryFooter(true, [this] {
        // The day is taken over without a check, so an emptied editor is accepted as 0 and callers
        // of Execute have to expect that value.
        FValue = DateEditValue(FDate);
        return true;
    });
}

bool TfrmPpkDate::Execute(const QString& ATitle, const QString& ASubtitle, const QString& ACaption, const QString& AInfo, TDateTime& ADay)
{
    TfrmPpkDate dialog(nullptr, ATitle, ASubtitle, ACaption, AInfo, ADay);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // ADay serves as the proposed day on the way in and is overwritten only after acceptance; a
    // cancelled question leaves it unchanged.
    ADay = dialog.FValue;
    return true;
}
