#include "varnholt/loading/rules/RulesFile.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/loading/rules/QORTyxInternalLoadingModeRule.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/platform/text/QORQuvRegex.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

namespace varnholt {
namespace {

using List = QORTyxLoadingModeRuleSet::PredifinedLoadMode;

/// The values are those of the log.
enum class LineError {
    None = 0,
    Syntax = 148,
    NotABaseType = 171,
    PLMTypeWithoutLateType = 183,
    UnknownLateType = 192,
    UnknownList = 215,
    UnknownMode = 223,
    UnknownAlternative = 234,
};

constexpr std::string_view kAny = "*";

constexpr std::pair<std::string_view, List> kKeywords[] = {
    {"PLMMode", List::PLMMode},
    {"VisuMode", List::VisuMode},
    {"VisuMode2", List::VisuMode2},
    {"LinkableMode", List::LinkableMode},
    {"EditMode", List::EditMode},
    {"VisuModeGub", List::VisuModeGub},
    {"PLMModeExceptionFor3D", List::PLMModeExceptionFor3D},
};

/// "(plmType, lateType) : list => mode | alternative"
struct Line {
    QORUnicodeString plmType;
    QORUnicodeString lateType;
    QORUnicodeString list;
    QORUnicodeString mode;
    std::optional<QORUnicodeString> alternative;
};

std::optional<Line> Parse(const QORUnicodeString& text)
{
    static const QORQuvRegex grammar = [] {
        QORQuvRegex regex;
        regex.Compile("^/(/s*(/w+|/*)/s*,/s*(/w+|/*)/s*/)/s*:/s*(/w+)/s*=>/s*(/w+)/s*(/|/s*(/w+)/s*)?$");
        return regex;
    }();

    QORQuvRegex::Captures fields;
    if (!grammar.Match(text, fields))
        return std::nullopt;
    // Only the alternative's group can be left out of a match.
    const auto field = [&fields](std::size_t group) { return fields[group].value_or(QORUnicodeString()); };
    return Line{field(1), field(2), field(3), field(4), fields[6]};
}

std::optional<List> FindList(const QORUnicodeString& keyword, bool isFirstFile)
{
    for (const auto& [name, list] : kKeywords) {
        if (keyword == name && (isFirstFile || list != List::PLMMode))
            return list;
    }
    return std::nullopt;
}

LineError CheckTypes(const Line& line, bool isFirstFile)
{
    if (line.plmType != kAny && QORPLMTypeDescriptor::IsBrevType(line.plmType) != S_OK)
        return LineError::NotABaseType;
    if (line.lateType == kAny && isFirstFile)
        return line.plmType == kAny ? LineError::None : LineError::PLMTypeWithoutLateType;
    const QORMetaClass* const type = QORObjectMetaType::find(line.lateType);
    return type && type->IsAKindOf(QORDocument::MetaObject()) ? LineError::None : LineError::UnknownLateType;
}

LineError CheckModes(const Line& line)
{
    const bool isByType = line.plmType == kAny && line.lateType != kAny;
    if (!QORTyxLoadingMode::Find(line.mode) || (isByType && line.mode == tyx_cst().Migration_Mode))
        return LineError::UnknownMode;
    return !line.alternative || QORTyxLoadingMode::Find(*line.alternative) ? LineError::None
                                                                           : LineError::UnknownAlternative;
}

QORTyxLoadingModeRule MakeRule(const Line& line)
{
    if (line.plmType != kAny)
        return QORTyxLoadingModeRule(
            QORMakeRef<QORTyxInternalLoadingModeByTypeAndPLMTypeRule>(line.plmType, line.lateType, line.mode));
    if (line.lateType == kAny)
        return QORTyxDefaultLoadingModeRule(line.mode);
    return QORTyxLoadingModeByTypeRule(line.lateType, line.mode);
}

LineError ReadLine(const RulesFile& file, const QORUnicodeString& text, PredefinedRules& rules)
{
    const std::optional<Line> line = Parse(text);
    if (!line)
        return LineError::Syntax;

    // The modeler of that type may just not be installed.
    if (line->plmType != kAny && !QORPLMTypeH(line->plmType).IsValid()) {
        if (QORDevelopmentStage())
            QORSysLogError("[W] " + file.path + ": PLM type \"" + line->plmType + "\" is unknown");
        return LineError::None;
    }

    if (const LineError error = CheckTypes(*line, file.isFirst); error != LineError::None)
        return error;
    const std::optional<List> list = FindList(line->list, file.isFirst);
    if (!list)
        return LineError::UnknownList;
    if (const LineError error = CheckModes(*line); error != LineError::None)
        return error;

    QORTyxLoadingModeRule rule = MakeRule(*line);
    if (line->alternative)
        static_cast<void>(rule.AddAlternativeLoadingMode(*line->alternative));  // always S_OK
    rules[*list].push_back(rule);
    return LineError::None;
}

}  // namespace

void RulesFile::Read(std::span<const QORUnicodeString> lines, PredefinedRules& rules) const
{
    int number = 0;
    for (const QORUnicodeString& line : lines) {
        ++number;
        if (line.IsEmpty() || line.StartsWith("#"))
            continue;
        if (const LineError error = ReadLine(*this, line, rules); error != LineError::None) {
            QORSysLogAbend("RulesFile.cpp(" + std::to_string(__LINE__) + "): line " + std::to_string(number) + " of "
                           + path.ToStdString() + " is invalid, error=" + std::to_string(static_cast<int>(error))
                           + "\n");
            return;
        }
    }
}

}  // namespace varnholt
