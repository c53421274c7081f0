#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/trace/QORTyxXmlElement.h"
#include "varnholt/platform/trace/TraceMessage.h"

#include <string>
#include <string_view>
#include <vector>

class QORILockBytes2;

/// The XML trace channel: the file "Traces.xml" in the trace directory. Ask IsActive before building anything:
///
///     if (QORFepXmlTraces::IsActive())
///         QORFepXmlTraces::GetXmlTracer("Session", "Info", InfoMessage(), 0, "TYX") << count << EndXmlMessage;
class QORFepXmlTraces {
public:
    virtual ~QORFepXmlTraces() = default;

    static bool IsActive() { return s_active; }

    /// Starts the channel in the directory named by TYX_XML_TRACE_DIR, when that is defined.
    static void StartTrace();
    /// Starts the channel in an existing directory. Does nothing when the channel is active already.
    static void StartTrace(const QORUnicodeString& directory);
    static void StopTrace();
    /// Empty while the channel is inactive.
    static QORUnicodeString GetTraceDirectory();

    static bool IsAliasRequested(std::string_view alias);

    /// Never null. The element is written when it is ended, if the channel is active.
    static QORRef<QORTyxXmlElement> GetXmlTracer(const char* name, const char* type, const TraceMessage& message,
                                                 int number, const char* tag);

    /// Marks the start of a timed operation.
    static void StartTransactionXmlTracer(const char* name, const char* type, const char* tag);
    /// The element that closes the latest operation of that name; end it with EndXmlPerfoMessage.
    static QORRef<QORTyxXmlElement> StopTransactionXmlTracer(const char* name, const char* type, const char* tag);

    /// Replaces the file of that name in the trace directory. S_FALSE while the channel is inactive.
    [[nodiscard]] static HRESULT DumpToTyxFile(const QORUnicodeString& fileName, const QORUnicodeString& text);
    /// Writes the first bytes of a stream, in hexadecimal, to a new file of the trace directory and gives its path.
    [[nodiscard]] static HRESULT DumpStreamHeader(const char* traceName, QORILockBytes2* lockBytes,
                                                  QORUnicodeString& dumpPath);

    /// Drops the characters that XML cannot carry.
    static QORUnicodeString RemoveInvalidChar(const QORUnicodeString& text);

    /// Leaves out what differs from run to run (addresses, uuids, times), so that two traces can be compared.
    static bool _EasyCompare;
    /// The directory of the document that was described last.
    static QORUnicodeString _Directory;
    /// The optional topics that were asked for, such as "TICKET_LC".
    static std::vector<std::string> _AliasRequest;

private:
    friend class QORTyxXmlElement;
    static void Write(std::string_view xml);

    static bool s_active;
};
