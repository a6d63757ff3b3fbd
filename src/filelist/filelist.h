#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace padwell
{

// The rows of ListView1: one path text per row, positions 1 to count(), duplicates
// allowed, never sorted. Every filler appends at the end; the change run reads the
// rows from the first to the last.
class FileList : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void append(const QString& path);
    int count() const { return int(m_rows.size()); }
    // Positions are numbered from 1.
    QString rowText(int position) const { return m_rows.at(position - 1); }
    void setRowText(int position, const QString& text);
    void remove(int position);
    void clear();
    bool contains(const QString& text) const; // exact, letter case counts
    const QStringList& rows() const { return m_rows; }

    // The window showing the list has closed, so the program is ending: a filler
    // still running (it lets the window system run between passes, where the close
    // arrives) stops there and appends nothing more.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role) override;

private:
    QStringList m_rows;
    QString m_header;
    bool m_closed = false;
};

// Path clean-up for paths written with backslash separators: "\\" becomes "\"
// (scanning left to right, no overlap); a path that begins with any run of
// backslashes keeps exactly two. The fillers build "/" paths, in which a backslash
// is part of a name, and append them as built.
QString NormalizeBackslashes(const QString& path);

} // namespace padwell
