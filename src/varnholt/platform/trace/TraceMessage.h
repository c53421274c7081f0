#pragma once

class QORUnicodeString;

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
