#pragma once
// A label that shortens each line of a text too long for it with "…" at the end, so a long value never
// stretches its window; it asks for at most its preferred limit. Lines break only where the text has "\n".

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* AParent = nullptr);
    explicit TElidedLabel(const QString& AText, QWidget* AParent = nullptr);
    // The widest the label asks to be (0: as wide as its text).
    void SetPreferredLimit(int APixels);
    int PreferredLimit() const { return FLimit; }
    bool IsElided() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    int FLimit = 0;
};
