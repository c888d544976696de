#include "ui/uAppMnemonics.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace {

bool IsAcceleratorLetter(QChar ACh)
{
    // Letters typed with Alt on any keyboard: Polish letters need AltGr, so they are not offered.
    const char16_t c = ACh.toLower().unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Where a caption may take its letter, in order of preference: word starts first, then any letter. An example
// in the caption ("np. 17 - sp. z o.o.") is only a hint of what to type and gives none.
std::vector<int> AcceleratorPositions(const QString& AText)
{
    static const QRegularExpression example(QStringLiteral("\\bnp\\.[^)]*"));
    std::vector<bool> inExample(static_cast<size_t>(AText.size()), false);
    for (auto it = example.globalMatch(AText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
            inExample[static_cast<size_t>(i)] = true;
    }
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < AText.size(); ++i)
            if ((pass == 1 || i == 0 || !AText[i - 1].isLetterOrNumber()) && IsAcceleratorLetter(AText[i])
                && !inExample[static_cast<size_t>(i)])
                order.push_back(i);
    return order;
}

// The caption with "&" before the first free letter.
QString WithAccelerator(const QString& AText, std::set<QChar>& AUsed)
{
    if (AText.contains(QLatin1Char('&')))
        return AText;
    for (int i : AcceleratorPositions(AText)) {
        const QChar ch = AText[i].toLower();
        if (AUsed.count(ch))
            continue;
        AUsed.insert(ch);
        QString result = AText;
        result.insert(i, QLatin1Char('&'));
        return result;
    }
    return AText;
}

// The position of the letter of each caption (-1 for none), in order of priority: each takes its first free
// letter; a caption left without one then takes a letter of an earlier caption that can move to another of its
// own, so that as many captions as the letters allow answer to Alt. Captions that carry "&" keep theirs.
std::vector<int> MatchAccelerators(const QStringList& ACaptions)
{
    const int n = static_cast<int>(ACaptions.size());
    std::set<QChar> fixed;
    for (const QString& caption : ACaptions)
        if (const QChar letter = MnemonicLetter(caption); !letter.isNull())
            fixed.insert(letter);
    std::vector<std::vector<int>> positions(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        if (!ACaptions[c].contains(QLatin1Char('&')))
            positions[static_cast<size_t>(c)] = AcceleratorPositions(ACaptions[c]);
    std::vector<int> chosen(static_cast<size_t>(n), -1);
    std::map<QChar, int> owner;
    auto letter = [&](int c, int p) { return ACaptions[c][p].toLower(); };
    for (int c = 0; c < n; ++c)
        for (int p : positions[static_cast<size_t>(c)]) {
            const QChar l = letter(c, p);
            if (fixed.count(l) || owner.count(l))
                continue;
            owner[l] = c;
            chosen[static_cast<size_t>(c)] = p;
            break;
        }
    // A caption asked to give up its letter takes a free one of its own if it has one, else one of another.
    std::function<bool(int, std::set<QChar>&)> take = [&](int c, std::set<QChar>& AVisited) {
        for (int p : positions[static_cast<size_t>(c)]) {
            const QChar l = letter(c, p);
            if (!fixed.count(l) && !owner.count(l)) {
                owner[l] = c;
                chosen[static_cast<size_t>(c)] = p;
                return true;
            }
        }
        for (int p : positions[static_cast<size_t>(c)]) {
            const QChar l = letter(c, p);
            if (fixed.count(l) || AVisited.count(l))
                continue;
            AVisited.insert(l);
            const auto it = owner.find(l);
            if (it == owner.end() || take(it->second, AVisited)) {
                owner[l] = c;
                chosen[static_cast<size_t>(c)] = p;
                return true;
            }
        }
        return false;
    };
    for (int c = 0; c < n; ++c)
        if (chosen[static_cast<size_t>(c)] < 0 && !positions[static_cast<size_t>(c)].empty()) {
            std::set<QChar> visited;
            take(c, visited);
        }
    return chosen;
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
    QStringList texts;
    for (const TAcceleratorCaption& c : first)
        texts << c.Get();
    const std::vector<int> chosen = MatchAccelerators(texts);
    for (size_t i = 0; i < first.size(); ++i)
        if (chosen[i] >= 0)
            first[i].Set(QString(texts[static_cast<int>(i)]).insert(chosen[i], QLatin1Char('&')));
}

void SetTabCaption(QTabWidget* ATabs, int AIndex, const QString& ACaption)
{
    const QChar letter = MnemonicLetter(ATabs->tabText(AIndex));
    QString caption = ACaption;
    if (!letter.isNull() && !caption.contains(QLatin1Char('&')))
        for (int i : AcceleratorPositions(caption))
            if (caption[i].toLower() == letter) {
                caption.insert(i, QLatin1Char('&'));
                break;
            }
    ATabs->setTabText(AIndex, caption);
}
