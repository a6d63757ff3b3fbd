#pragma once

#include "blockaddress.h"
#include "zerotransforms.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace padwell::cli {

// What one run changes, and how.
struct ChangeRequest {
    ZeroOperation operation = ZeroOperation::AddLeading;
    ZeroCount count;
    ChangeScope scope = ChangeScope::EntireWorkbook;
    BlockAddress block;  // for ChangeScope::CellBlock
};

// padwell-cli OPERATION COUNT [--scope workbook|sheet|BLOCK] [--output DIR | --in-place]
//             [--jobs N] PATH...
struct CommandLine {
    ChangeRequest request;
    QString outputFolder;  // empty with inPlace
    bool inPlace = false;
    int jobs = 1;
    QStringList paths;
};

struct UsageProblem {
    QString message;
};

struct HelpRequest {};

// The most workbooks changed at a time.
inline constexpr int MaxJobs = 256;

// Reads the arguments after the program name. Options may stand anywhere, as
// "--name value" or "--name=value"; "--" ends them. A single dash is no option, so a
// negative COUNT reads as a number. `defaultJobs` applies when --jobs is absent.
std::variant<CommandLine, UsageProblem, HelpRequest> ParseCommandLine(const QStringList& arguments,
                                                                      int defaultJobs);

} // namespace padwell::cli
