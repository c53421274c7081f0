#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <chrono>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class QORUnicodeString;

/// Ends a trace element. A performance message also tells how long the element, or its transaction, was open.
enum QORXmlMessageEnd { EndXmlMessage, EndXmlPerfoMessage };

/// One element of the XML trace. Texts and numbers are streamed into it; an end marker writes it to the channel.
class QORTyxXmlElement : public QORBaseUnknown {
    QOR_CLASS(QORTyxXmlElement, QORBaseUnknown);

public:
    using Clock = std::chrono::steady_clock;

    explicit QORTyxXmlElement(std::string name, Clock::time_point start = Clock::now());

    void SetAttribute(std::string_view name, std::string_view value);
    /// The child lives as long as this element.
    QORTyxXmlElement& AddChild(std::string name);

    QORTyxXmlElement& operator<<(const char* text);
    QORTyxXmlElement& operator<<(const std::string& text);
    QORTyxXmlElement& operator<<(std::string_view text);
    QORTyxXmlElement& operator<<(const QORUnicodeString& text);
    QORTyxXmlElement& operator<<(QORXmlMessageEnd end);

    template <class Number>
    requires std::is_arithmetic_v<Number> QORTyxXmlElement& operator<<(Number number)
    {
        return *this << std::to_string(number);
    }

private:
    void AppendXml(std::string& xml) const;

    std::string m_name;
    Clock::time_point m_start;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<QORRef<QORTyxXmlElement>> m_children;
    std::string m_text;
};

/// Lets a caller stream straight into the reference that a tracer returns.
template <class Value>
QORTyxXmlElement& operator<<(const QORRef<QORTyxXmlElement>& element, const Value& value)
{
    return *element.Get() << value;
}
