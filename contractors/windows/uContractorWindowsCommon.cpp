#include "contractors/windows/uContractorWindowsCommon.h"

#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFont>
#include <QLabel>

TContractorCodeForm::TContractorCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle)
    : TAppCodeForm(AOwner, ATitle, ASubtitle)
{
    QFont f = font();
    f.setFamily(ContractorWindowFont());
    f.setPointSize(9);
    setFont(f);
}

TContractorCodeForm::~TContractorCodeForm() = default;

void TContractorCodeForm::ShowStatus(const QString& AText, TStatusKind AKind)
{
    FStatusKind = AKind;
    SetStatus(AText, AKind == TStatusKind::skError);
    StatusLabel()->setToolTip(AText.isEmpty() ? QString() : StatusLabel()->text());
    SetLabelColour(StatusLabel(), StatusKindColor(AKind));
}

void TContractorCodeForm::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    ShowStatus(StatusText(), FStatusKind);
    AppearanceChanged();
}

QColor StatusKindColor(TStatusKind AKind)
{
    switch (AKind) {
    case TStatusKind::skSuccess: return SuccessTextColor();
    case TStatusKind::skWarning: return WarningTextColor();
    case TStatusKind::skError: return ErrorTextColor();
    case TStatusKind::skInfo: break;
    }
    return NormalTextColor();
}

void SetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

QString ContractorWindowFont() { return AppFontFamily(); }

QString ContractorPreviewFont() { return QStringLiteral("DejaVu Sans Mono"); }

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
