/*
 * Runs the receipt monitor on a timer for the current company and user and shows what it finds in
 * a status-bar panel and warning dialogs. SessionChanged has to be called first, as the
 * constructor makes the timer without starting it. Each tick calls Check, and the monitor hands
 * the outcome of a run to ChecksDone. The panel text is joined from FPendingText and
 * FAcceptedText, so a change to either shows only after UpdatePanel.
 */
#include "efiling/upo/uVerbilUpo.h"

#include "db/uLogger.h"
#include "ledger/links/uKrLinkContext.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/ElidedLabel.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QStatusBar>
#include <QTimer>

namespace {

const QString UpoLineBreak = QStringLiteral("\r\n");

} // namespace

QString UpoAcceptedText(const TKrUpoOutcome& AOutcome, TDateTime ANow)
{
    if (AOutcome.Accepted.empty())
        return {};
    QStringList titles;
    for (const TKrUpoItem& item : AOutcome.Accepted)
        titles << item.Title;
    // In this format nn means minutes: titles A and B at 14:05 give "UPO pobrane 14:05: A, B".
    return QStringLiteral("UPO pobrane ") + FormatDateTime(QStringLiteral("hh:nn"), ANow) + QStringLiteral(": ")
        + titles.join(QStringLiteral(", "));
}

QString UpoRejectedText(const TKrUpoOutcome& AOutcome)
{
    QStringList lines;
    for (const TKrUpoItem& item : AOutcome.Rejected)
        lines << item.Title + QStringLiteral(": ") + item.StatusMessage;
    return lines.join(UpoLineBreak);
}

QString UpoLateText(const TKrUpoOutcome& AOutcome, TDateTime ANow, QStringList& AWarned)
{
    QStringList lines;
    for (const TKrUpoItem& item : AOutcome.Pending) {
        if (!UpoItemIsLate(item, ANow))
            continue;
        // The key holds the reference number, so a document sent again under a new reference can
        // be warned about once more.
        const QString key = UpoItemKey(item);
        if (AWarned.contains(key, Qt::CaseSensitive))
            continue;
        AWarned << key;
        lines << UpoItemCaption(item) + QStringLiteral(", numer referencyjny ") + item.Reference;
    }
    return lines.join(UpoLineBreak);
}

TVerbilUpo::TVerbilUpo(QObject* AOwner, QStatusBar* AStatusBar, TKrUpoBooksFunc ABooksFunc)
    : QObject(AOwner), FBooksFunc(std::move(ABooksFunc))
{
    FShowWarning = [](const QString& AMessage, const QString& ATitle) { ShowWarning(AMessage, ATitle); };
    FMonitor = std::make_unique<TKrUpoMonitor>([this] { return BooksContext(); });
    FMonitor->SetOnDone([this](const TKrUpoOutcome& AOutcome) { ChecksDone(AOutcome); });
    FTimer = new QTimer(this);
    FTimer->setInterval(UpoFirstCheckMs);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // The status bar owns the panel and may delete it first; FPanel is a QPointer, which then
    // turns null and makes UpdatePanel return early.
    if (AStatusBar) {
        auto* panel = new TElidedLabel(AStatusBar);
        panel->setObjectName(QStringLiteral("UpoPanel"));
        panel->SetPreferredLimit(320);
        SetPanelAuto(panel, 320, 160);
        AStatusBar->addWidget(panel, 1);
        panel->hide();
        FPanel = panel;
    }
}

TVerbilUpo::~TVerbilUpo()
{
    // Check uses FMonitor without a null test, so ticks must end before the monitor goes.
    FTimer->stop();
    // A background run still under way finds its monitor gone and stores nothing.
    FMonitor.reset();
}

// The :: is needed: a plain Now() would find this method and recurse.
TDateTime TVerbilUpo::Now() const { return FClock ? FClock() : ::Now(); }

void TVerbilUpo::SessionChanged()
{
    TKrBooksContext* context = BooksContext();
    const qint32 company = context ? context->Company().Id : 0;
    const qint32 user = context ? context->User().Id : 0;
    // A call with the same company and user leaves the timer alone, so repeated calls do not put
    // off the next check.
    if (company != FCompanyId || user != FUserId) {
        FCompanyId = company;
        FUserId = user;
        FAcceptedText.clear();
        FTimer->stop();
        FTimer->setInterval(UpoFirstCheckMs);
        if (company != 0 && user != 0)
            FTimer->start();
    }
    RefreshPending();
}

bool TVerbilUpo::Check()
{
    // Check also runs from the timer's slot, and an exception must not escape into Qt's event
    // loop.
    try {
        return FMonitor->Check();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        LogWarning(QStringLiteral("UPO ksiąg: ") + (error ? error->Message() : QString::fromUtf8(e.what())));
        return false;
    }
}

void TVerbilUpo::Stop() { FTimer->stop(); }

QString TVerbilUpo::StatusText() const
{
    if (FAcceptedText.isEmpty())
        return FPendingText;
    return FPendingText.isEmpty() ? FAcceptedText : FPendingText + QStringLiteral(" - ") + FAcceptedText;
}

void TVerbilUpo::TimerTick()
{
    // Set before the check, so the hourly pace holds even when the run fails or does not start.
    FTimer->setInterval(UpoCheckIntervalMs);
    Check();
}

void TVerbilUpo::RefreshPending()
{
    FPendingText = TKrUpoMonitor::ReminderText(FMonitor->Pending());
    UpdatePanel();
}

void TVerbilUpo::UpdatePanel()
{
    if (!FPanel)
        return;
    const QString text = StatusText();
    FPanel->setText(text);
    // The panel may cut a long list short: the whole text stays in its hint.
    FPanel->setToolTip(text);
    FPanel->setVisible(!text.isEmpty());
}

void TVerbilUpo::ChecksDone(const TKrUpoOutcome& AOutcome)
{
    TKrBooksContext* context = BooksContext();
    // A background run may end after the user has switched companies; its outcome must not mix
    // with the new company's name and pending list.
    if (!context || context->Company().Id != AOutcome.CompanyId)
        return;
    const QString accepted = UpoAcceptedText(AOutcome, Now());
    // A run that fetched nothing keeps the earlier note.
    if (!accepted.isEmpty())
        FAcceptedText = accepted;
    RefreshPending();
    const QString twoBreaks = UpoLineBreak + UpoLineBreak;
    if (!AOutcome.Rejected.empty() && FShowWarning)
        FShowWarning(Format(QStringLiteral("Bramka Ministerstwa Finansów odrzuciła dokumenty firmy %s:"), context->Company().ShortName)
                         + twoBreaks + UpoRejectedText(AOutcome) + twoBreaks
                         + QStringLiteral("Popraw dokument i wyślij go ponownie w jego oknie (Zeznanie CIT-8, JPK_KR_PD albo JPK_ST_KR)."),
                     UpoWarningTitle);
    // This marks the late items as warned even when FShowWarning is unassigned.
    const QString late = UpoLateText(AOutcome, Now(), FLateWarned);
    if (!late.isEmpty() && FShowWarning)
        FShowWarning(QStringLiteral("Bramka Ministerstwa Finansów od ponad doby nie wydała UPO:") + twoBreaks + late + twoBreaks
                         + QStringLiteral("Program nadal sprawdza co godzinę. Jeśli stan się nie zmienia, sprawdź numer ")
                         + QStringLiteral("referencyjny w Krajowej Informacji Skarbowej."),
                     UpoWarningTitle);
}
