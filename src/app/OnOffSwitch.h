#pragma once

#include <QAbstractButton>

// A small on/off switch, 40 x 20, without a state caption.  It paints
// itself so that the application's style sheet does not change its look.
class OnOffSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnOffSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {40, 20}; }

    static QColor frameColour() { return QColor(113, 154, 187); }
    static QColor thumbColour() { return QColor(163, 189, 211); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
