#include "sheets/builtin/package/packagechanges.h"

#include "sheets/builtin/package/contenttypes.h"
#include "sheets/builtin/package/engineerrors.h"
#include "sheets/builtin/package/package.h"
#include "sheets/builtin/package/relationships.h"

namespace padwell::builtin
{

PackageChanges::PackageChanges(Package& package, const QString& workbookPart, const QString& target)
    : m_package(package), m_workbookPart(workbookPart), m_target(target),
      m_relationshipsPart(Relationships::partFor(workbookPart)),
      m_contentTypesPart(QStringLiteral("[Content_Types].xml"))
{
}

PackageChanges::~PackageChanges() = default;

bool PackageChanges::holds(const QString& part) const
{
    return m_package.contains(part);
}

QString PackageChanges::workbookFolder() const
{
    const QString workbookName = m_package.storedName(m_workbookPart);
    return workbookName.left(workbookName.lastIndexOf(u'/') + 1);
}

void PackageChanges::replaceStreamed(const QString& part,
                                     const std::function<void(DeflatedPart&)>& produce)
{
    DeflatedPart deflated;
    try {
        produce(deflated);
        deflated.finish();
    } catch (const DeflatedPart::Failure& e) {
        throw EngineErrors::partNotCompressed(m_target, part, QString::fromUtf8(e.what()));
    }
    m_replaced.emplace(holds(part) ? Package::normalized(part) : part, std::move(deflated));
}

void PackageChanges::replace(const QString& part, QByteArrayView bytes)
{
    replaceStreamed(part, [bytes](DeflatedPart& deflated) { deflated.add(bytes); });
}

void PackageChanges::dropRelatedPart(const QString& part)
{
    m_removed.insert(Package::normalized(part));
    relationships() = Relationships::withoutTarget(relationships(), m_workbookPart, part);
    if (QByteArray* types = contentTypes())
        *types = ContentTypes::withoutOverride(*types, part);
}

QByteArray& PackageChanges::relationships()
{
    if (!m_relationships)
        m_relationships =
            holds(m_relationshipsPart) ? m_package.readXml(m_relationshipsPart) : QByteArray();
    return *m_relationships;
}

QByteArray* PackageChanges::contentTypes()
{
    if (!holds(m_contentTypesPart))
        return nullptr;
    if (!m_contentTypes)
        m_contentTypes = m_package.readXml(m_contentTypesPart);
    return &*m_contentTypes;
}

void PackageChanges::commit(const std::optional<FileStamp>& expected)
{
    if (m_relationships)
        replace(m_relationshipsPart, *m_relationships);
    if (m_contentTypes)
        replace(m_contentTypesPart, *m_contentTypes);
    m_package.write(m_target, m_replaced, m_removed, expected);
}

} // namespace padwell::builtin
