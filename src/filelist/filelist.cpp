#include "filelist/filelist.h"

namespace padwell
{

void FileList::append(const QString& path)
{
    beginInsertRows({}, count(), count());
    m_rows.append(path);
    endInsertRows();
}

void FileList::setRowText(int position, const QString& text)
{
    m_rows[position - 1] = text;
    const QModelIndex changed = index(position - 1);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileList::remove(int position)
{
    beginRemoveRows({}, position - 1, position - 1);
    m_rows.removeAt(position - 1);
    endRemoveRows();
}

void FileList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool FileList::contains(const QString& text) const
{
    bool found = false;
    for (const QString& row : m_rows)
        found = found || row == text;
    return found;
}

int FileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant FileList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row());
    return {};
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header;
    return QAbstractListModel::headerData(section, orientation, role);
}

bool FileList::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                             int role)
{
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return false;
    m_header = value.toString();
    emit headerDataChanged(orientation, 0, 0);
    return true;
}

QString NormalizeBackslashes(const QString& path)
{
    if (!path.startsWith(u'\\')) {
        QString result = path;
        return result.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    }
    qsizetype p = 1;
    while (p < path.size() && path.at(p) == u'\\')
        ++p;
    QString rest = path.mid(p);
    return QStringLiteral("\\\\") + rest.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
}

} // namespace padwell
