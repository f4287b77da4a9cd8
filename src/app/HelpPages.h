#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QToolButton;
class QWidget;
class Prompter;

// Help: F1 and the "Help" button of the status bar, with "Quick guide" (a
// short page shown in the preview: connect, tick, Create, the description
// file, sync, coverage, diagram and details, the change report, publish,
// the keys, the command line) and "About"
// (version, revision, and the libraries the program is built on with their
// licences).
class HelpPages : public QObject {
    Q_OBJECT
public:
    HelpPages(QWidget* window, Prompter& prompter, std::function<void(const QString&)> showPage);

    QToolButton* button() const { return m_button; }
    static QString guidePage();
    static QString aboutText();

private:
    QToolButton* m_button;
};
