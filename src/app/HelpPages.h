#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QToolButton;
class QWidget;
class Prompter;

// Help: the "Help" button of the status bar, with "Quick guide" (a
// short page shown in the preview: connect, tick, Create, the description
// file, sync, coverage, diagram and details, the change report, publish,
// the keys, the command line) and "About"
// (version, revision, and the libraries the program is built on with their
// licences).
class HelpPages : public QObject {
    Q_OBJECT
public:
    // `guide` shows the quick guide (the window's F1).
    HelpPages(QWidget* window, Prompter& prompter, QAction* guide);

    QToolButton* button() const { return m_button; }
    // The guide, its list of keys being `keys`.
    static QString guidePage(const QString& keys);
    static QString aboutText();

private:
    QToolButton* m_button;
};
