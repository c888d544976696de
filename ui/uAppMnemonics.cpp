#include "ui/uAppMnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <set>
#include <vector>

namespace {

bool IsAcceleratorLetter(QChar ACh)
{
    // Letters typed with Alt on any keyboard: Polish letters need AltGr, so they are not offered.
    const char16_t c = ACh.toLower().unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// The caption with "&" before the first free letter: word starts first, then any letter.
QString WithAccelerator(const QString& AText, std::set<QChar>& AUsed)
{
    if (AText.contains(QLatin1Char('&')))
        return AText;
    std::vector<int> order;
    for (int i = 0; i < AText.size(); ++i)
        if (i == 0 || !AText[i - 1].isLetterOrNumber())
            order.push_back(i);
    for (int i = 0; i < AText.size(); ++i)
        order.push_back(i);
    for (int i : order) {
        const QChar ch = AText[i];
        if (!IsAcceleratorLetter(ch) || AUsed.count(ch.toLower()))
            continue;
        AUsed.insert(ch.toLower());
        QString result = AText;
        result.insert(i, QLatin1Char('&'));
        return result;
    }
    return AText;
}

// A control of the window itself, not of a window it holds; the window may be a tab of another.
bool OwnedByForm(const QWidget* AForm, const QWidget* AControl)
{
    for (const QWidget* p = AControl; p; p = p->parentWidget()) {
        if (p == AForm)
            return true;
        if (p->isWindow())
            return false;
    }
    return false;
}

struct TAcceleratorCaption {
    std::function<QString()> Get;
    std::function<void(const QString&)> Set;
};

} // namespace

QChar MnemonicLetter(const QString& ACaption)
{
    for (int i = 0; i + 1 < ACaption.size(); ++i) {
        if (ACaption[i] != QLatin1Char('&'))
            continue;
        if (ACaption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return ACaption[i + 1].toLower();
    }
    return QChar();
}

QStringList WithAccelerators(const QStringList& ACaptions)
{
    std::set<QChar> used;
    for (const QString& caption : ACaptions)
        if (const QChar letter = MnemonicLetter(caption); !letter.isNull())
            used.insert(letter);
    QStringList result;
    for (const QString& caption : ACaptions)
        result << WithAccelerator(caption, used);
    return result;
}

QString PlainCaption(const QString& ACaption)
{
    QString text = ACaption;
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

void AssignAccelerators(QWidget* AForm)
{
    if (!AForm || AForm->property("AppAcceleratorsAssigned").toBool())
        return;
    AForm->setProperty("AppAcceleratorsAssigned", true);
    std::vector<TAcceleratorCaption> captions;
    std::vector<TAcceleratorCaption> first; // the default button and the footer's buttons take their letters first
    for (QWidget* w : AForm->findChildren<QWidget*>()) {
        if (!OwnedByForm(AForm, w))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button && (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))) {
            if (button->text().isEmpty())
                continue;
            TAcceleratorCaption c{[button] { return button->text(); }, [button](const QString& AText) { button->setText(AText); }};
            auto* push = qobject_cast<QPushButton*>(w);
            (push && (push->isDefault() || push->property("ModalResult").isValid()) ? first : captions).push_back(c);
        } else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && label->textFormat() != Qt::RichText
                   && !Qt::mightBeRichText(label->text()) && !label->text().isEmpty()) {
            captions.push_back({[label] { return label->text(); }, [label](const QString& AText) { label->setText(AText); }});
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->tabText(i).isEmpty())
                    captions.push_back({[tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& AText) { tabs->setTabText(i, AText); }});
        }
    }
    first.insert(first.end(), captions.begin(), captions.end());
    std::set<QChar> used;
    for (const TAcceleratorCaption& c : first)
        if (const QChar letter = MnemonicLetter(c.Get()); !letter.isNull())
            used.insert(letter);
    for (const TAcceleratorCaption& c : first) {
        const QString text = c.Get();
        const QString marked = WithAccelerator(text, used);
        if (marked != text)
            c.Set(marked);
    }
}
