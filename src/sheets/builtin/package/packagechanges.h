#pragma once

#include "sheets/builtin/package/deflatedpart.h"
#include "sheets/builtin/package/replacingfile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace padwell::builtin
{

class Package;

// What a save changes in a workbook's package: the parts it replaces or adds, deflated,
// and the parts it leaves out; every other part is copied as its original compressed
// bytes. The workbook part's relationships and the content types are read when a step
// first changes them, each step working on what the one before left, and are replaced
// last.
class PackageChanges
{
public:
    // `target` is the file the save writes, which its failures name.
    PackageChanges(Package& package, const QString& workbookPart, const QString& target);
    ~PackageChanges();
    PackageChanges(const PackageChanges&) = delete;
    PackageChanges& operator=(const PackageChanges&) = delete;

    bool holds(const QString& part) const;
    // The folder of the workbook part as the package spells it ("xl/"), where a new
    // part of the workbook goes.
    QString workbookFolder() const;

    // Replaces `part`, or adds it under that name when the package does not hold it,
    // with what `produce` adds to the DeflatedPart it is given. zlib fails only when
    // memory runs out (or on a fault of ours); the save then fails naming the
    // workbook and the part.
    void replaceStreamed(const QString& part, const std::function<void(DeflatedPart&)>& produce);
    void replace(const QString& part, QByteArrayView bytes);

    // Leaves out `part`, with the workbook part's relationship to it and its content
    // type.
    void dropRelatedPart(const QString& part);

    // The workbook part's relationships as the steps so far left them (empty when it
    // has none).
    QByteArray& relationships();
    // The content types as the steps so far left them; nothing when the package has
    // no content types part.
    QByteArray* contentTypes();

    // Writes the changed package to the target through a new file renamed over it;
    // `expected` is what the target must still be at that moment.
    void commit(const std::optional<FileStamp>& expected);

private:
    Package& m_package;
    const QString m_workbookPart;
    const QString m_target;
    const QString m_relationshipsPart;
    const QString m_contentTypesPart;
    std::map<QString, DeflatedPart> m_replaced; // by normalized name, or a new part's own
    QSet<QString> m_removed;
    std::optional<QByteArray> m_relationships;
    std::optional<QByteArray> m_contentTypes;
};

} // namespace padwell::builtin
