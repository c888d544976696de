#pragma once
// What the windows of the filed documents (the books' JPK files, the CIT-8 return) share around the
// gateway and the receipt: the send and the status asked on a worker, the UPO read from a file, shown and
// saved, a text saved to a file. Each window keeps its own texts.

#include "ledger/core/uKrSubmission.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TAppCodeForm;

using TKrTextSaverFunc = std::function<bool(const QString& AProposedName, const QString& AText)>;
using TKrTextViewerFunc = std::function<void(const QString& ATitle, const QString& AText)>;
using TKrUpoLoaderFunc = std::function<QString()>;

// The request sent under a wait state with "Przerwij". A cancel that comes once the gateway has taken the
// document leaves the answer sent: its reference must reach the store.
TKrSubmissionResult KrSendUnderWait(IKrSubmission& ASubmission, const TKrSubmissionRequest& ARequest, const QString& ATitle,
                                    const QString& AStep, const QString& AGatewayTitle);
// The gateway's state of a sent document, asked on a worker; false when the user cancelled.
bool KrStatusUnderWait(const std::shared_ptr<IKrSubmission>& ASubmission, const QString& AStructure, const QString& AReference,
                       TKrGateway AGateway, const QString& ATitle, const QString& AStep, const QString& AGatewayTitle,
                       TKrSubmissionResult& AStatus);

// The UPO file chosen in an open dialog, read as UTF-8 without a byte-order mark; empty when cancelled. A
// file over AMaxBytes throws EKrError with ANotUpoMessage, an unreadable one with the reason.
QString KrReadUpoFile(QWidget* AParent, qint64 AMaxBytes, const QString& ANotUpoMessage);
// The receipt in the document viewer.
void KrShowUpo(const QString& ATitle, const QString& AUpo);

// Steps of a window: each shows its own failure in the window's status line and answers false.
bool KrStoreStep(TAppCodeForm& AForm, const std::function<void()>& AStore);
bool KrSaveTextStep(TAppCodeForm& AForm, const TKrTextSaverFunc& ASaver, const QString& AName, const QString& AText,
                    const QString& ADoneText);
bool KrViewTextStep(TAppCodeForm& AForm, const TKrTextViewerFunc& AViewer, const QString& ATitle, const QString& AText,
                    const QString& AUnavailableText);
// The text the loader gives; empty when the user cancelled or the loader failed.
QString KrLoadUpoStep(TAppCodeForm& AForm, const TKrUpoLoaderFunc& ALoader);
