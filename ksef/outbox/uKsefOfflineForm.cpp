/*
 * Lets the user pick an offline reason and an outage end day, and turns the pair into a send
 * deadline shown under the inputs. ChooseIssue and ChooseEnd each build a modal form, run it and
 * hand the chosen pair back to the caller. Each input change goes through InputChanged to
 * UpdateInfo, which reads SelectedReason and SelectedEndDate anew. The OK button runs Validate
 * first and closes the form when no message comes back. FEndMode, fixed at construction, decides
 * the offered reasons, the texts and the checks.
 */
#include "ksef/outbox/uKsefOfflineForm.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppIcons.h"

#include <QLabel>
#include <QPushButton>

// FReasons is filled before the combo, in the order of its rows, because SelectedReason uses the
// combo index directly as an index into this list. End mode offers the two outages whose end is
// announced; issue mode offers four reasons.
TfrmKsefOffline::TfrmKsefOffline(QWidget* AOwner, bool AEndMode)
    : TAppCodeForm(AOwner, AEndMode ? QStringLiteral("Koniec niedostępności / awarii KSeF") : QStringLiteral("Wystaw offline")),
      FEndMode(AEndMode)
{
    resize(640, 330);
    if (FEndMode)
        FReasons = {TKsefOfflineReason::korUnavailability, TKsefOfflineReason::korFailure};
    else
        FReasons = {TKsefOfflineReason::korOffline24, TKsefOfflineReason::korUnavailability, TKsefOfflineReason::korFailure,
                    TKsefOfflineReason::korTotalFailure};
    QLabel* explanation = AddLabel(
        Body(),
        FEndMode ? QStringLiteral("Podaj dzień zakończenia niedostępności albo awarii KSeF ogłoszony przez MF (BIP, aplikacja KSeF). Faktury "
                                  "wystawione w tym trybie dostaną termin wysyłki: niedostępność - następny dzień roboczy, awaria - 7 dni "
                                  "roboczych po zakończeniu.")
                 : QStringLiteral("Faktura dostanie dwa kody QR (OFFLINE i CERTYFIKAT) i można ją przekazać nabywcy przed wysłaniem do KSeF. "
                                  "Offline24 - wybór wystawcy, wysyłka do końca następnego dnia roboczego. Niedostępność lub awaria KSeF - "
                                  "ogłoszona przez MF; termin liczony od jej zakończenia (jeśli nie jest znane, wpiszesz je później "
                                  "przyciskiem „Koniec awarii KSeF”). Awaria całkowita (komunikat w środkach masowego przekazu) - faktura "
                                  "poza KSeF, bez kodów QR i bez późniejszej wysyłki."));
    explanation->setWordWrap(true);
    TLayoutGroup* group = AddGroup(Body(), FEndMode ? QStringLiteral("Zakończenie") : QStringLiteral("Tryb offline"));
    QStringList names;
    for (TKsefOfflineReason reason : FReasons)
        names << KsefOfflineReasonName(reason);
    FReason = AddCombo(group, QStringLiteral("Przyczyna:"), names, 260);
    // The first reason and, in end mode, today's date are set before the signals are connected.
    // UpdateInfo writes to FDeadlineInfo and FOkButton, which are still null at this point.
    FReason->setCurrentIndex(0);
    FEndDate = AddDate(group, FEndMode ? QStringLiteral("Dzień zakończenia:") : QStringLiteral("Koniec (jeśli ogłoszony):"));
    if (FEndMode)
        FEndDate->SetDate(ToQDate(Date()));
    FDeadlineInfo = AddLabel(group, QString(), true);
    FDeadlineInfo->setWordWrap(true);
    connect(FReason, &QComboBox::currentIndexChanged, this, [this] { InputChanged(); });
    connect(FEndDate, &TDateEdit::DateChanged, this, [this] { InputChanged(); });
    // Listening to the raw text as well as to DateChanged refreshes the deadline while the user
    // types or clears the field.
    connect(FEndDate, &QLineEdit::textChanged, this, [this] { InputChanged(); });
    FOkButton = AddFooterButton(FEndMode ? QStringLiteral("Zapisz koniec") : QStringLiteral("Wystaw offline"), TAppIcon::aiOk,
                                [this] { ConfirmClick(); });
    FOkButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    UpdateInfo();
}

QWidget* TfrmKsefOffline::InitialFocus()
{
    return FReason;
}

// The issue date must be stored before UpdateInfo, which computes the deadline from it. An empty
// number keeps the title given by the constructor.
void TfrmKsefOffline::Initialize(const QString& ANumber, TDateTime AIssueDate)
{
    FIssueDate = AIssueDate;
    if (!ANumber.isEmpty())
        SetTitle(QStringLiteral("Wystaw offline"), QStringLiteral("Faktura ") + ANumber);
    UpdateInfo();
}

TKsefOfflineReason TfrmKsefOffline::SelectedReason() const
{
    const int index = FReason->currentIndex();
    // The fallback to first() covers a combo without a selection; both modes fill FReasons, so the
    // list is not empty.
    return index >= 0 && index < FReasons.size() ? FReasons[index] : FReasons.first();
}

bool TfrmKsefOffline::SelectReason(TKsefOfflineReason AReason)
{
    // A reason this mode does not offer, such as korOffline24 in end mode, returns false and
    // leaves the selection as it was.
    const int index = static_cast<int>(FReasons.indexOf(AReason));
    if (index < 0)
        return false;
    FReason->setCurrentIndex(index);
    UpdateInfo();
    return true;
}

// Returns 0 for "no end known". A date left in the field is ignored when the chosen reason has no
// end, so switching to such a reason drops the date without clearing the input.
TDateTime TfrmKsefOffline::SelectedEndDate() const
{
    const QDate date = FEndDate->Date();
    if (!KsefOfflineReasonHasEnd(SelectedReason()) || !date.isValid())
        return 0;
    const TDateTime day = DateOf(DateTimeFromQDate(date));
    return day > 0 ? day : 0;
}

void TfrmKsefOffline::UpdateInfo()
{
    const TKsefOfflineReason reason = SelectedReason();
    const TDateTime end = SelectedEndDate();
    const bool hasEnd = KsefOfflineReasonHasEnd(reason);
    FEndDate->setEnabled(hasEnd);
    if (!FEndMode)
        FOkButton->setText(reason == TKsefOfflineReason::korTotalFailure ? QStringLiteral("Wystaw poza KSeF") : QStringLiteral("Wystaw offline"));
    QString text;
    // End mode concerns many invoices rather than one issue date, so the end day is passed in
    // place of the issue date too. If no branch applies, as for a reason without an end and no
    // issue date, the label is cleared.
    if (FEndMode)
        text = end == 0 ? QStringLiteral("Podaj dzień zakończenia.")
                        : Format(QStringLiteral("Termin wysyłki faktur: %s."), DateToText(KsefOfflineSendDeadline(reason, end, end)));
    else if (reason == TKsefOfflineReason::korTotalFailure)
        text = QStringLiteral("Faktura poza KSeF: wydruk bez kodów QR, bez wysyłki do KSeF (także po zakończeniu awarii), w JPK oznaczenie "
                              "BFK. Oznaczenie można cofnąć przyciskiem „Cofnij „poza KSeF””.");
    else if (hasEnd && end == 0)
        text = QStringLiteral("Termin wysyłki - po ogłoszeniu zakończenia (")
               + (reason == TKsefOfflineReason::korFailure ? QStringLiteral("7 dni roboczych") : QStringLiteral("następny dzień roboczy"))
               + QStringLiteral(" po nim).");
    else if (hasEnd)
        text = Format(QStringLiteral("Termin wysyłki do KSeF: %s."), DateToText(KsefOfflineSendDeadline(reason, FIssueDate, end)));
    else if (FIssueDate > 0)
        text = Format(QStringLiteral("Termin wysyłki do KSeF: %s."), DateToText(KsefOfflineSendDeadline(reason, FIssueDate, 0)));
    FDeadlineInfo->setText(text);
}

// The first broken rule gives the message; an empty message means valid. An end of today passes
// and tomorrow is refused. DateOf drops the time of issue: an invoice of 10 May 14:30 with an
// outage ending 10 May passes, while an end of 9 May is refused. Without DateOf the same-day case
// would fail, as midnight is earlier than 14:30.
bool TfrmKsefOffline::Validate(QString& AMessage) const
{
    AMessage.clear();
    const TKsefOfflineReason reason = SelectedReason();
    const TDateTime end = SelectedEndDate();
    if (FEndMode && end == 0)
        AMessage = QStringLiteral("Podaj dzień zakończenia niedostępności / awarii KSeF.");
    else if (KsefOfflineReasonHasEnd(reason) && end > Date())
        AMessage = QStringLiteral("Dzień zakończenia nie może być w przyszłości - wpisz go po ogłoszeniu przez MF.");
    else if (!FEndMode && KsefOfflineReasonHasEnd(reason) && end > 0 && FIssueDate > 0 && end < DateOf(FIssueDate))
        AMessage = Format(QStringLiteral("Faktura wystawiona %s - po zakończeniu %s. Wybierz offline24."), DateToText(FIssueDate),
                          KsefOfflineReasonName(reason));
    return AMessage.isEmpty();
}

void TfrmKsefOffline::InputChanged()
{
    UpdateInfo();
}

void TfrmKsefOffline::ConfirmClick()
{
    QString message;
    if (!Validate(message)) {
        SetStatus(message, true);
        return;
    }
    accept();
}

// Both out parameters are written on cancel too, so the caller must look at the returned value
// before using them.
bool TfrmKsefOffline::ChooseIssue(const QString& ANumber, TDateTime AIssueDate, TKsefOfflineReason& AReason, TDateTime& AEndDate)
{
    TfrmKsefOffline form(nullptr, false);
    form.Initialize(ANumber, AIssueDate);
    const bool confirmed = form.exec() == QDialog::Accepted;
    AReason = form.SelectedReason();
    AEndDate = form.SelectedEndDate();
    return confirmed;
}

bool TfrmKsefOffline::ChooseEnd(TKsefOfflineReason& AReason, TDateTime& AEndDate)
{
    // Initialize is not called in this mode, so FIssueDate stays 0 and the check against the issue
    // date is not made.
    TfrmKsefOffline form(nullptr, true);
    const bool confirmed = form.exec() == QDialog::Accepted;
    AReason = form.SelectedReason();
    AEndDate = form.SelectedEndDate();
    return confirmed;
}
