#pragma once

#include "Prompter.h"

#include <QStringList>

// A prompter for tests: answers the window's message boxes and dialogs as
// told, and remembers what they said and asked.
class RecordingPrompter : public Prompter {
public:
    QStringList errors, infos, warnings;
    void showError(const QString& text) override { errors << text; }
    void showInformation(const QString& text) override { infos << text; }
    void showWarning(const QString& text) override { warnings << text; }
    QString askOpenFile(const FileDialogSpec& spec, const QString& start) override {
        openFilters << spec.filter;
        openStarts << start;
        return openAnswer;
    }
    QString askSaveFile(const FileDialogSpec& spec, const QString& start) override {
        saveStarts << start;
        saveFilters << spec.filter;
        return saveAnswers.isEmpty() ? saveAnswer : saveAnswers.takeFirst();
    }
    bool askYesNo(const QString& text) override {
        questions << text;
        return yesAnswer;
    }
    Unsaved askUnsaved(const QString& text) override {
        questions << text;
        return unsavedAnswer;
    }
    QStringList openFilters, openStarts, saveFilters, saveStarts, questions;
    QString openAnswer, saveAnswer;
    QStringList saveAnswers; // answered first, one each, before saveAnswer
    bool yesAnswer = false;
    Unsaved unsavedAnswer = Unsaved::Discard;
};
