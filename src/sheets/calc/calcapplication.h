#pragma once

// One Calc office process of Padwell's own. Internal to the Calc back-end.

#include "engine/automation.h"
#include "sheets/calc/calcworkbook.h"
#include "sheets/calc/officeprocess.h"

#include <memory>

namespace padwell::calc
{

class CalcApplication : public Application
{
public:
    CalcApplication(std::shared_ptr<OfficeProcess> office, QString name);

    QString name() const override { return m_name; }
    void openWorkbook(const QString& path) override;
    int workbookCount() const override { return int(m_workbooks.size()); }
    std::shared_ptr<Workbook> workbook(int n) override;
    // Showing hands the office to the user: it is no longer ended with this object.
    void setVisible(bool visible) override;
    bool isVisible() const override { return m_visible; }
    std::optional<Range> inputRange(const QString& prompt) override;
    QStringList takeNotices() override;

private:
    void removeStaleLock(const QString& lockFile, const QString& fileName);
    static Error inUse(const QString& lockFile, const QString& fileName);

    std::shared_ptr<OfficeProcess> m_office;
    QString m_name;
    QStringList m_notices;
    QList<std::shared_ptr<CalcWorkbook>> m_workbooks;
    bool m_visible = false;
};

// Stands for an office the user started, which Padwell cannot reach: it tells only its
// name, and every other member fails.
class RunningCalcApplication : public Application
{
public:
    explicit RunningCalcApplication(QString name) : m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    void openWorkbook(const QString& path) override;
    int workbookCount() const override { return 0; }
    std::shared_ptr<Workbook> workbook(int n) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return true; }
    std::optional<Range> inputRange(const QString& prompt) override;

private:
    [[noreturn]] static void unreachable();
    QString m_name;
};

} // namespace padwell::calc
