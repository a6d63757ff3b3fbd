#include "workbookwindow/qtwindowdialogs.h"

#include "ground/applicationtitle.h"
#include "workbookwindow/windowtexts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace padwell::builtin
{

WindowDialogs::SaveAnswer QtWindowDialogs::askSaveChanges(QWidget* window, const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                    WindowText::saveChangesQuestion(fileName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setInformativeText(WindowText::SaveChangesDetail);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

WindowDialogs::SaveAnswer QtWindowDialogs::askSaveAllChanges(QWidget* window,
                                                             const QStringList& workbookNames)
{
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(),
                    WindowText::saveAllChangesQuestion(workbookNames),
                    QMessageBox::SaveAll | QMessageBox::Discard | QMessageBox::Cancel, window);
    box.setInformativeText(WindowText::SaveAllChangesDetail);
    box.setDefaultButton(QMessageBox::SaveAll);
    switch (box.exec()) {
    case QMessageBox::SaveAll:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    default:
        return SaveAnswer::Cancel;
    }
}

QString QtWindowDialogs::askSaveTarget(QWidget* window, const QString& suggestedPath,
                                       const QString& filter)
{
    return QFileDialog::getSaveFileName(window, WindowText::SaveAsTitle, suggestedPath, filter);
}

void QtWindowDialogs::showError(QWidget* window, const QString& text)
{
    QMessageBox::warning(window, ApplicationTitle(), text);
}

} // namespace padwell::builtin
