#include "app/qtdialogs.h"

#include "ground/applicationtitle.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace padwell
{

namespace
{

QString captionOrTitle(const QString& caption)
{
    return caption.isEmpty() ? ApplicationTitle() : caption;
}

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

std::unique_ptr<QMessageBox> BuildMessageBox(const QString& text, MessageButtons buttons,
                                             MessageIcon icon, const QString& caption,
                                             QWidget* parent)
{
    const bool yesNo = buttons == MessageButtons::YesNo;
    auto box = std::make_unique<QMessageBox>(
        qtIcon(icon), captionOrTitle(caption), BoxText(text),
        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Closing a Yes/No box by its close box or Escape answers No.
    if (yesNo)
        box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QInputDialog> BuildInputBox(const QString& prompt, const QString& defaultText,
                                            const QString& caption, QWidget* parent)
{
    auto box = std::make_unique<QInputDialog>(parent);
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(captionOrTitle(caption));
    box->setLabelText(BoxText(prompt));
    box->setTextValue(defaultText);
    return box;
}

QString BoxText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

MessageAnswer QtDialogs::message(const QString& text, MessageButtons buttons, MessageIcon icon,
                                 const QString& caption)
{
    const std::unique_ptr<QMessageBox> box =
        BuildMessageBox(text, buttons, icon, caption, m_parent);
    const int answer = box->exec();
    if (buttons != MessageButtons::YesNo)
        return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

QString QtDialogs::input(const QString& prompt, const QString& defaultText, const QString& caption)
{
    const std::unique_ptr<QInputDialog> box = BuildInputBox(prompt, defaultText, caption, m_parent);
    return box->exec() == QDialog::Accepted ? box->textValue() : QString();
}

QStringList QtDialogs::openFiles(const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(m_parent, title, QString(), QtFileFilter(filter));
}

QString QtDialogs::chooseFolder(const QString& prompt, const QString& startFolder)
{
    return QFileDialog::getExistingDirectory(m_parent, prompt, startFolder);
}

void QtDialogs::openFolder(const QString& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString QtFileFilter(const QString& pairedFilter)
{
    if (!pairedFilter.contains(u'|'))
        return pairedFilter;
    const QStringList parts = pairedFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(u';', u' ');
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        const QString inParentheses = u'(' + patterns + u')';
        filters.append(description.endsWith(inParentheses) ? description
                                                           : description + u' ' + inParentheses);
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace padwell
