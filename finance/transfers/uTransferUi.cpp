/*
 * Gives labels a theme colour by number, supplies the fixed font and turns exceptions into text.
 */
#include "finance/transfers/uTransferUi.h"

#include "platform/rtl/Exception.h"
#include "ui/uAppTheme.h"

#include <QFontDatabase>
#include <QLabel>

void SetTransferLabelKind(QLabel* ALabel, int AKind)
{
    if (!ALabel)
        return;
    // Only the text colour changes in this copy; an unknown kind gets the normal one.
    QPalette p = ALabel->palette();
    switch (AKind) {
    case 1: p.setColor(QPalette::WindowText, SuccessTextColor()); break;
    case 2: p.setColor(QPalette::WindowText, ErrorTextColor()); break;
    case 3: p.setColor(QPalette::WindowText, WarningTextColor()); break;
    default: p.setColor(QPalette::WindowText, NormalTextColor()); break;
    }
    ALabel->setPalette(p);
}

QFont TransferFixedFont()
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

QString TransferErrorText(const std::exception& E)
{
    // The program's own exceptions hold a QString; other texts are read as UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}
