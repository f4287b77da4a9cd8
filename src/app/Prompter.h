#pragma once

#include <QString>

class QWidget;

// A file dialog as the window describes it.  The filter is written in pairs
// of description and patterns joined by "|", e.g. "HTML|*.htm;*.html".
struct FileDialogSpec {
    QString filter;
    QString defaultSuffix; // without the dot; empty for none
};

// Every message box and file dialog of the window goes through this, so that
// tests can answer them without a modal loop.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Titled with the application title.
    virtual void showError(const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void showWarning(const QString& text) = 0;
    // Returns the chosen path, or an empty text when cancelled.  A save
    // dialog asks before overwriting and needs an existing folder.
    virtual QString askSaveFile(const FileDialogSpec& spec, const QString& start) = 0;
    virtual QString askOpenFile(const FileDialogSpec& spec, const QString& start) = 0;
    // A question; whether the user answered Yes.
    virtual bool askYesNo(const QString& text) = 0;
    // What to do with changes not saved before an action drops them.
    enum class Unsaved { Save, Discard, Cancel };
    virtual Unsaved askUnsaved(const QString& text) = 0;
};

// Turns "HTML|*.htm;*.html|All files|*.*" into Qt's "HTML (*.htm *.html);;…".
QString qtFileFilter(const QString& filter);

// The real dialogs, parented to a window.
class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    void showWarning(const QString& text) override;
    QString askSaveFile(const FileDialogSpec& spec, const QString& start) override;
    QString askOpenFile(const FileDialogSpec& spec, const QString& start) override;
    bool askYesNo(const QString& text) override;
    Unsaved askUnsaved(const QString& text) override;

private:
    QWidget* m_parent;
};
