/*
 * Builds an element in memory from attributes, children and streamed text, and turns the whole
 * tree into one line of XML when an end marker arrives. The other stream operators end in the
 * string_view one, which appends to the text.
 */
#include "varnholt/platform/trace/QORTyxXmlElement.h"

#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"

QOR_DEFINE_CLASS(QORTyxXmlElement);

namespace {

std::string Escaped(std::string_view text)
{
    // The ampersand is replaced first; otherwise the "&lt;" made from "<" would become "&amp;lt;".
    QORUnicodeString escaped = QORFepXmlTraces::RemoveInvalidChar(text);
    escaped.ReplaceAll("&", "&amp;");
    escaped.ReplaceAll("<", "&lt;");
    escaped.ReplaceAll(">", "&gt;");
    escaped.ReplaceAll("\"", "&quot;");
    return std::move(escaped).ToStdString();
}

}  // namespace

QORTyxXmlElement::QORTyxXmlElement(std::string name, Clock::time_point start)
    : m_name(std::move(name))
    , m_start(start)
{
}

void QORTyxXmlElement::SetAttribute(std::string_view name, std::string_view value)
{
    // A name occurs once, as XML demands. Setting it again moves it behind the other attributes.
    std::erase_if(m_attributes, [&](const auto& attribute) { return attribute.first == name; });
    m_attributes.emplace_back(name, value);
}

QORTyxXmlElement& QORTyxXmlElement::AddChild(std::string name)
{
    // The vector holds references to separate objects, so the returned child stays in place when
    // the vector grows.
    return *m_children.emplace_back(QORMakeRef<QORTyxXmlElement>(std::move(name))).Get();
}

QORTyxXmlElement& QORTyxXmlElement::operator<<(const char* text)
{
    return *this << varnholt::ViewOf(text);
}

QORTyxXmlElement& QORTyxXmlElement::operator<<(const std::string& text)
{
    // The explicit view selects the other overload; passing the string itself would call this one
    // again.
    return *this << std::string_view(text);
}

QORTyxXmlElement& QORTyxXmlElement::operator<<(std::string_view text)
{
    m_text += text;
    return *this;
}

QORTyxXmlElement& QORTyxXmlElement::operator<<(const QORUnicodeString& text)
{
    return *this << text.View();
}

QORTyxXmlElement& QORTyxXmlElement::operator<<(QORXmlMessageEnd end)
{
    // Elapsed time differs between runs, so it is left out when traces are to be compared.
    if (end == EndXmlPerfoMessage && !QORFepXmlTraces::_EasyCompare) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_start);
        SetAttribute("Microseconds", std::to_string(elapsed.count()));
    }
    std::string xml;
    AppendXml(xml);
    QORFepXmlTraces::Write(xml + '\n');
    return *this;
}

// Children come before the element's own text, whatever the order in which they were added. Names
// are written unescaped and must be valid XML names.
void QORTyxXmlElement::AppendXml(std::string& xml) const
{
    xml += '<' + m_name;
    for (const auto& [name, value] : m_attributes)
        xml += ' ' + name + "=\"" + Escaped(value) + '"';
    xml += '>';
    for (const auto& child : m_children)
        child->AppendXml(xml);
    xml += Escaped(m_text) + "</" + m_name + '>';
}
