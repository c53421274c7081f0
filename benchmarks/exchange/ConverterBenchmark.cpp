#include "support/Figures.h"
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/exchange/converters/QORTyxXDefinitionParser.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/Registration.h"

#include <string>

using namespace varnholt::bench;

namespace {

using Dictionary = QORTyxConverterDictionary;

constexpr std::size_t kFew = 2'000;

/// The converter that the dictionary makes for each request.
class BenchConverter : public QORETyxConverter3 {
    QOR_CLASS(BenchConverter, QORETyxConverter3);
};
QOR_CREATABLE(BenchConverter);

/// Entries are never removed, so each call enters formats of its own: the dictionary only grows.
std::size_t s_formats = 0;

Dictionary::Conversion Request(std::size_t number)
{
    return {"Authoring", "", "BenchType", "Fmt" + std::to_string(number)};
}

/// Enters `count` converters and asks for each.
void InsertAndFind(std::size_t count)
{
    const std::size_t first = s_formats;
    s_formats += count;
    for (std::size_t number = first; number < s_formats; ++number)
        Dictionary::Get().Insert(Dictionary::MakeKey(Request(number)), "BenchConverter", QORTyxConverterKind::Any, {});
    for (std::size_t number = first; number < s_formats; ++number) {
        QORBaseUnknown_var converter;
        Require(SUCCEEDED(Dictionary::Get().FindConverter(Request(number), QORTyxConverterKind::Streams, {},
                                                          Dictionary::Direction::Writing, converter)),
                "FindConverter");
    }
}

/// Reads `count` converter lines, as the definition files hand them over. They need no session.
void ReadLines(std::size_t count)
{
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});
    for (std::size_t line = 0; line < count; ++line) {
        QORListPtrQORTyxImportExportHTableError errors;
        Require(SUCCEEDED(QORTyxXDefinitionParser::ReadCurrentLine(
                    "Converter[BenchConverter] Session[Authoring,Role,BenchType] Persistency[Line"
                        + std::to_string(line) + "] Capability[Read,Write]",
                    errors)),
                "ReadCurrentLine");
    }
}

}  // namespace

// Counts beyond the processor's caches on both sides, so that the figure shows the algorithm and not the caches.
QOR_FIGURE(converter_lookup_growth, 15)
{
    return Growth(5 * kFew, InsertAndFind);
}

// One entry made and one request served, with the converter that it makes.
QOR_FIGURE(converter_lookup_units, 40)
{
    return Units(Seconds([] { InsertAndFind(kFew); }) / kFew);
}

QOR_FIGURE(converter_line_growth, 15)
{
    return Growth(kFew, ReadLines);
}
