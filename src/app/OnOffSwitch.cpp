/*
 * Paints a checkable button as a rounded track with a round thumb, left for off and right for on;
 * clicking and state come from QAbstractButton.
 */
#include "OnOffSwitch.h"

#include <QPainter>

OnOffSwitch::OnOffSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(40, 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void OnOffSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = frame.height() / 2;
    p.setPen(QPen(frameColour(), 1));
    p.setBrush(isChecked() ? frameColour() : QColor(Qt::white));
    if (!isEnabled())
        p.setOpacity(0.5);
    p.drawRoundedRect(frame, radius, radius);

    // At 40 x 20 the frame is 39 x 19, so d is 13 and x is 3.5 when off, 23.5 when on.
    const qreal d = frame.height() - 6;
    const qreal x = isChecked() ? frame.right() - 3 - d : frame.left() + 3;
    p.setPen(QPen(frameColour(), 1));
    p.setBrush(thumbColour());
    p.drawEllipse(QRectF(x, frame.top() + 3, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(frameColour(), 1, Qt::DotLine));
        p.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1.5, radius - 1.5);
    }
}
