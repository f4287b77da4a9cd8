#include "BrowseButton.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>

QToolButton* makeBrowseButton(QComboBox* field, const char* name, const FileDialogSpec& spec,
                              Prompter* prompter, std::function<void()> chosen) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("\u2026"));
    button->setToolTip(QStringLiteral("Choose a file"));
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, field, [=] {
        const QString current = field->currentText().trimmed();
        const QFileInfo named(current);
        const QString start = !current.isEmpty() && named.absoluteDir().exists()
                                  ? named.absoluteFilePath()
                                  : QDir::homePath();
        const QString path = prompter->askOpenFile(spec, start);
        if (path.isEmpty())
            return;
        field->setEditText(QDir::toNativeSeparators(path));
        if (chosen)
            chosen();
    });
    return button;
}
