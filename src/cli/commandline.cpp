#include "cli/commandline.h"

#include "cli/clitext.h"
#include "engine/changerun.h"
#include "engine/countanswer.h"

#include <optional>

namespace padwell::cli
{

namespace
{

const QString ScopeOption = QStringLiteral("--scope");
const QString OutputOption = QStringLiteral("--output");
const QString InPlaceOption = QStringLiteral("--in-place");
const QString JobsOption = QStringLiteral("--jobs");
const QString HelpOption = QStringLiteral("--help");
const QString BackendOption = QStringLiteral("--backend");
const QString FilesFromOption = QStringLiteral("--files-from");
const QString ReportOption = QStringLiteral("--report");
const QString ShardOption = QStringLiteral("--shard");
const QString SofficeOption = QStringLiteral("--soffice");

std::optional<ZeroOperation> operationNamed(const QString& name)
{
    if (name == QLatin1String("add-leading"))
        return ZeroOperation::AddLeading;
    if (name == QLatin1String("add-ending"))
        return ZeroOperation::AddEnding;
    if (name == QLatin1String("remove-leading"))
        return ZeroOperation::RemoveLeading;
    if (name == QLatin1String("remove-ending"))
        return ZeroOperation::RemoveEnding;
    return std::nullopt;
}

// The count as the window's prompt takes it: the answer must read as a number as a
// whole; an add count is the number it starts with, capped by what a cell holds; a
// remove count is the whole number rounded.
std::variant<ZeroCount, UsageProblem> readCount(ZeroOperation operation, const QString& answer)
{
    if (!IsNumericAnswer(answer))
        return UsageProblem{CliText::CountNotNumber(answer)};
    if (IsAddKind(operation)) {
        const double wanted = RoundHalfEven(LeadingNumber(answer));
        if (wanted > MaxZerosToAdd)
            return UsageProblem{CliText::TooManyZeros()};
        return ZeroCount::adding(QString(wanted > 0 ? int(wanted) : 0, u'0'));
    }
    // The window would fail at every workbook's walk with such a count; here it is
    // refused before anything is opened.
    try {
        return ZeroCount::removing(RoundToInt32(*NumericAnswer(answer)));
    } catch (const Error&) {
        return UsageProblem{CliText::CountTooLarge(answer)};
    }
}

// "K/N" with 1 <= K <= N.
std::optional<Shard> shardNamed(const QString& text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2)
        return std::nullopt;
    bool indexOk = false;
    bool countOk = false;
    const Shard shard{parts.at(0).toInt(&indexOk), parts.at(1).toInt(&countOk)};
    if (!indexOk || !countOk || shard.count < 1 || shard.index < 1 || shard.index > shard.count)
        return std::nullopt;
    return shard;
}

struct Options {
    std::optional<QString> scope;
    std::optional<QString> output;
    std::optional<QString> jobs;
    std::optional<QString> backend;
    std::optional<QString> filesFrom;
    std::optional<QString> report;
    std::optional<QString> shard;
    std::optional<QString> soffice;
    bool inPlace = false;
};

} // namespace

std::variant<CommandLine, UsageProblem, HelpRequest> ParseCommandLine(const QStringList& arguments,
                                                                      int defaultJobs)
{
    // Help wins over every other problem of the line.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == HelpOption || argument == QLatin1String("-h"))
            return HelpRequest{};
    }

    Options options;
    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(QLatin1String("--"))) {
            positional.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString name = equals < 0 ? argument : argument.left(equals);
        std::optional<QString> inlineValue;
        if (equals >= 0)
            inlineValue = argument.mid(equals + 1);

        if (name == InPlaceOption) {
            if (inlineValue)
                return UsageProblem{CliText::OptionTakesNoValue(name)};
            if (options.inPlace)
                return UsageProblem{CliText::OptionTwice(name)};
            options.inPlace = true;
            continue;
        }
        std::optional<QString>* slot = name == ScopeOption       ? &options.scope
                                       : name == OutputOption    ? &options.output
                                       : name == JobsOption      ? &options.jobs
                                       : name == BackendOption   ? &options.backend
                                       : name == FilesFromOption ? &options.filesFrom
                                       : name == ReportOption    ? &options.report
                                       : name == ShardOption     ? &options.shard
                                       : name == SofficeOption   ? &options.soffice
                                                                 : nullptr;
        if (!slot)
            return UsageProblem{CliText::UnknownOption(name)};
        if (slot->has_value())
            return UsageProblem{CliText::OptionTwice(name)};
        if (!inlineValue) {
            if (i + 1 >= arguments.size())
                return UsageProblem{CliText::OptionNeedsValue(name)};
            inlineValue = arguments.at(++i);
        }
        if (inlineValue->isEmpty())
            return UsageProblem{CliText::OptionNeedsValue(name)};
        *slot = *inlineValue;
    }

    if (positional.isEmpty())
        return UsageProblem{CliText::MissingOperation()};
    const std::optional<ZeroOperation> operation = operationNamed(positional.at(0));
    if (!operation)
        return UsageProblem{CliText::UnknownOperation(positional.at(0))};
    if (positional.size() < 2)
        return UsageProblem{CliText::MissingCount()};

    CommandLine line;
    line.request.operation = *operation;
    auto count = readCount(*operation, positional.at(1));
    if (auto* problem = std::get_if<UsageProblem>(&count))
        return *problem;
    line.request.count = std::get<ZeroCount>(count);

    if (options.scope) {
        if (*options.scope == QLatin1String("workbook")) {
            line.request.scope = ChangeScope::EntireWorkbook;
        } else if (*options.scope == QLatin1String("sheet")) {
            line.request.scope = ChangeScope::ActiveSheet;
        } else if (const std::optional<BlockAddress> block = BlockAddress::parse(*options.scope)) {
            line.request.scope = ChangeScope::CellBlock;
            line.request.block = *block;
        } else {
            return UsageProblem{CliText::BadScope(*options.scope)};
        }
    }

    if (options.output && options.inPlace)
        return UsageProblem{CliText::TwoDestinations()};
    if (!options.output && !options.inPlace)
        return UsageProblem{CliText::NoDestination()};
    line.inPlace = options.inPlace;
    line.outputFolder = options.output.value_or(QString());

    line.jobs = defaultJobs;
    if (options.jobs) {
        bool ok = false;
        const int jobs = options.jobs->toInt(&ok);
        if (!ok || jobs < 1 || jobs > MaxJobs)
            return UsageProblem{CliText::BadJobs(*options.jobs)};
        line.jobs = jobs;
    }

    if (options.backend) {
        const std::optional<BackendChoice> backend = BackendChoiceNamed(*options.backend);
        if (!backend)
            return UsageProblem{CliText::BadBackend(*options.backend)};
        line.backend.choice = *backend;
    }
    if (options.shard) {
        line.shard = shardNamed(*options.shard);
        if (!line.shard)
            return UsageProblem{CliText::BadShard(*options.shard)};
    }
    line.backend.soffice = options.soffice.value_or(QString());
    line.filesFrom = options.filesFrom.value_or(QString());
    line.reportPath = options.report.value_or(QString());

    line.paths = positional.mid(2);
    if (line.paths.isEmpty() && line.filesFrom.isEmpty())
        return UsageProblem{CliText::MissingPath()};
    return line;
}

} // namespace padwell::cli
