#pragma once

class QORUnicodeString;

namespace varnholt::trace {

/// The types of trace elements.
inline constexpr char kInfo[] = "Info";
inline constexpr char kError[] = "Error";
inline constexpr char kStack[] = "Stack";

/// Their tags: what the library traces, what its platform layer traces, and what only older readers of traces use.
inline constexpr char kLibraryTag[] = "TYX";
inline constexpr char kPlatformTag[] = "FEP";
inline constexpr char kDeprecatedTag[] = "DEPRECATED";

}  // namespace varnholt::trace

/// Describes the subject of a trace element, as a child element with attributes.
class TraceMessage {
public:
    explicit TraceMessage(const char* elementName)
        : m_elementName(elementName)
    {
    }
    virtual ~TraceMessage() = default;

    /// Sets the attributes, then dumps the messages that this one contains. Called only while the channel is active.
    virtual void Dump() const = 0;

protected:
    /// Adds an attribute to this message's element within the trace element that is being made.
    void SetAttribute(const char* name, const QORUnicodeString& value) const;

private:
    const char* m_elementName;
};

/// The message of an element that has no particular subject.
class InfoMessage : public TraceMessage {
public:
    InfoMessage()
        : TraceMessage("Info")
    {
    }
    void Dump() const override {}
};
