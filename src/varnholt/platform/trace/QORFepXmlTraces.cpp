/*
 * Keeps one XML trace file open for the whole process. Starting the channel opens the file and
 * writes the root element's opening tag, elements are appended as they are ended, and stopping
 * writes the closing tag. An element is filled first by its message, whose Dump reaches it through
 * currentDescription, and then by what the caller streams into it; nothing is written before the
 * end marker. Larger dumps go to files of their own beside the trace. The active flag gates the
 * writing, so it is set before the first write and cleared after the last.
 */
#include "varnholt/platform/trace/QORFepXmlTraces.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/system/Environment.h"
#include "varnholt/platform/system/Files.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/text/QORToken.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

bool QORFepXmlTraces::s_active = false;
bool QORFepXmlTraces::_EasyCompare = false;
QORUnicodeString QORFepXmlTraces::_Directory;
std::vector<std::string> QORFepXmlTraces::_AliasRequest;

namespace {

constexpr std::size_t kDumpedHeaderSize = 512;
constexpr std::size_t kDumpedBytesPerLine = 16;

// State of one run of the channel. StopTrace swaps in an empty one, so dump numbers start again at
// 1 and transactions still open are forgotten.
struct Channel {
    QORUnicodeString directory;
    QORFileNumber file = 0;
    unsigned dumpCount = 0;
    // For each name a stack of start times, so that nested operations of the same name are closed
    // innermost first.
    std::map<std::string, std::vector<QORTyxXmlElement::Clock::time_point>> transactionStarts;
};

Channel& TheChannel()
{
    static auto* const channel = varnholt::NeverFreed<Channel>();  // stopped by an exit handler
    return *channel;
}

/// The trace element whose messages are being dumped, and the child that each message has written to so far.
struct Description {
    QORTyxXmlElement* element = nullptr;
    // Keyed by address and name: several attributes of one message go to one child, while a later
    // message that takes the address of a destroyed one gets its own if its name differs.
    std::map<std::pair<const TraceMessage*, std::string_view>, QORTyxXmlElement*> children;
};

// Points to a local of GetXmlTracer while a message is dumped there.
Description* currentDescription = nullptr;

QORRef<QORTyxXmlElement> MakeElement(const char* name, const char* type, const char* tag,
                                     QORTyxXmlElement::Clock::time_point start = QORTyxXmlElement::Clock::now())
{
    auto element = QORMakeRef<QORTyxXmlElement>("Trace", start);
    element->SetAttribute("Name", varnholt::ViewOf(name));
    element->SetAttribute("Type", varnholt::ViewOf(type));
    element->SetAttribute("Tag", varnholt::ViewOf(tag));
    return element;
}

// Upper-case digits, 16 bytes to a line, with a line end after the last byte: 18 bytes give a line
// of 16 and a line of 2. No bytes give an empty text.
std::string HexDump(std::span<const std::uint8_t> bytes)
{
    std::string dump;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        dump += digits;
        dump += (i + 1) % kDumpedBytesPerLine == 0 || i + 1 == bytes.size() ? '\n' : ' ';
    }
    return dump;
}

// Judges single UTF-16 units. Both halves of a surrogate pair pass, so a character above U+FFFF,
// such as U+1F600 (D83D DE00), is kept.
bool IsXmlCharacter(char16_t character)
{
    return character >= u' ' ? character < 0xFFFE : character == u'\t' || character == u'\n' || character == u'\r';
}

}  // namespace

void TraceMessage::SetAttribute(const char* name, const QORUnicodeString& value) const
{
    // Outside GetXmlTracer's call of Dump there is no element to write to, and the attribute is
    // dropped.
    if (!currentDescription)
        return;
    // The first attribute makes an empty entry, which is filled through this reference. A message
    // that sets no attribute, such as InfoMessage, therefore leaves no child.
    QORTyxXmlElement*& child = currentDescription->children[{this, m_elementName}];
    if (!child)
        child = &currentDescription->element->AddChild(m_elementName);
    child->SetAttribute(name, value);
}

void QORFepXmlTraces::StartTrace()
{
    const char* directory = QORGetEnv("TYX_XML_TRACE_DIR");
    // Tested before the other variables are read, so that an active channel keeps its settings.
    if (!directory || s_active)
        return;

    _EasyCompare = QORQuvGetBoolEnvValue("TYX_XML_TRACE_EASY_COMPARE", _EasyCompare);
    if (const char* aliases = QORGetEnv("TYX_XML_TRACE_ALIASES")) {
        // The variable replaces the earlier requests; when it is not defined, they stay.
        _AliasRequest.clear();
        for (const QORUnicodeString& alias : QORToken::Split(aliases, ","))
            _AliasRequest.push_back(alias.ToStdString());
    }
    StartTrace(directory);
}

void QORFepXmlTraces::StartTrace(const QORUnicodeString& directory)
{
    if (s_active)
        return;
    Channel& channel = TheChannel();
    if (FAILED(QORFOpen(varnholt::JoinPath(directory, "Traces.xml"), "w", channel.file))) {
        QORSysLogError("The XML trace cannot be written in " + directory);
        return;
    }
    channel.directory = directory;
    // Must come before Write, which drops everything while the flag is false, and after the open,
    // so that a failed start leaves the channel inactive.
    s_active = true;
    Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Traces>\n");
}

void QORFepXmlTraces::StopTrace()
{
    if (!s_active)
        return;
    // Written while the flag is still set, or Write would drop the closing tag.
    Write("</Traces>\n");
    s_active = false;
    // Traces are best effort and never stop the work they describe.
    static_cast<void>(QORFClose(std::exchange(TheChannel(), {}).file));
}

QORUnicodeString QORFepXmlTraces::GetTraceDirectory()
{
    return TheChannel().directory;
}

bool QORFepXmlTraces::IsAliasRequested(std::string_view alias)
{
    // The whole alias must match, case included. The answer does not depend on the channel being
    // active.
    return std::ranges::find(_AliasRequest, alias) != _AliasRequest.end();
}

QORRef<QORTyxXmlElement> QORFepXmlTraces::GetXmlTracer(const char* name, const char* type, const TraceMessage& message,
                                                       int number, const char* tag)
{
    QORRef<QORTyxXmlElement> element = MakeElement(name, type, tag);
    // Zero stands for no number and leaves the attribute out.
    if (number != 0)
        element->SetAttribute("Number", std::to_string(number));
    if (s_active) {
        Description description{.element = element.Get(), .children = {}};
        // Has to stay in scope until Dump returns, since SetAttribute finds the element only
        // through this pointer.
        const varnholt::ScopedValue describing(currentDescription, &description);
        message.Dump();
    }
    return element;
}

void QORFepXmlTraces::StartTransactionXmlTracer(const char* name, const char* /*type*/, const char* /*tag*/)
{
    // Only the time is kept; the type and tag come from the call that stops the transaction.
    if (s_active)
        TheChannel().transactionStarts[name].push_back(QORTyxXmlElement::Clock::now());
}

QORRef<QORTyxXmlElement> QORFepXmlTraces::StopTransactionXmlTracer(const char* name, const char* type, const char* tag)
{
    auto& starts = TheChannel().transactionStarts[name];
    // No start was recorded, for example because the channel was inactive then: the element counts
    // its time from now.
    if (starts.empty())
        return MakeElement(name, type, tag);
    // With starts at 10 and then 20, the first stop takes 20 and the second takes 10.
    const auto start = starts.back();
    starts.pop_back();
    return MakeElement(name, type, tag, start);
}

HRESULT QORFepXmlTraces::DumpToTyxFile(const QORUnicodeString& fileName, const QORUnicodeString& text)
{
    if (!s_active)
        return S_FALSE;
    // The name is checked before it is joined to the trace directory.
    QOR_RETURN_IF_FAILED(CheckFileName(fileName));
    return varnholt::ReplaceFileContent(varnholt::JoinPath(GetTraceDirectory(), fileName), text);
}

HRESULT QORFepXmlTraces::DumpStreamHeader(const char* traceName, QORILockBytes2* lockBytes, QORUnicodeString& dumpPath)
{
    // Cleared first, so that the path is empty on any return other than S_OK.
    dumpPath.Clear();
    if (!s_active)
        return S_FALSE;
    // Tested after the active flag: an inactive channel answers S_FALSE even for null.
    if (!lockBytes)
        return E_INVALIDARG;

    varnholt::LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(*lockBytes, STGM_READ));
    std::uint8_t header[kDumpedHeaderSize];
    std::size_t read = 0;
    // A stream shorter than the buffer is no error here: only the count in `read` is dumped.
    QOR_RETURN_IF_FAILED(lockBytes->ReadAt(0, header, sizeof header, &read));

    // Counted before the write, so a dump that fails still uses up its number.
    const QORUnicodeString fileName = "StreamHeader" + std::to_string(++TheChannel().dumpCount) + ".txt";
    QOR_RETURN_IF_FAILED(DumpToTyxFile(fileName, HexDump({header, read})));
    dumpPath = varnholt::JoinPath(GetTraceDirectory(), fileName);
    GetXmlTracer(traceName, varnholt::trace::kInfo, InfoMessage(), 0, varnholt::trace::kPlatformTag)
        << "Stream header dumped in " << fileName << EndXmlMessage;
    return S_OK;
}

QORUnicodeString QORFepXmlTraces::RemoveInvalidChar(const QORUnicodeString& text)
{
    std::u16string characters = text.ToUtf16();
    std::erase_if(characters, [](char16_t character) { return !IsXmlCharacter(character); });
    return QORUnicodeString::FromUtf16(characters);
}

void QORFepXmlTraces::Write(std::string_view xml)
{
    // An element that is ended after StopTrace is dropped here.
    if (!s_active)
        return;
    // Flushed at once: a trace is wanted most when the process is about to stop.
    // Traces are best effort and never stop the work they describe.
    static_cast<void>(QORFPuts(TheChannel().file, xml));
    static_cast<void>(QORFFlush(TheChannel().file));  // traces are best effort and never stop the work they describe
}
