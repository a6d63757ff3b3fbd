#pragma once

#include "workbookwindow/windowdialogs.h"

namespace padwell::builtin
{

class QtWindowDialogs : public WindowDialogs
{
public:
    SaveAnswer askSaveChanges(QWidget* window, const QString& fileName) override;
    SaveAnswer askSaveAllChanges(QWidget* window, const QStringList& workbookNames) override;
    QString askSaveTarget(QWidget* window, const QString& suggestedPath,
                          const QString& filter) override;
    void showError(QWidget* window, const QString& text) override;
};

} // namespace padwell::builtin
