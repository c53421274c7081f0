/*
 * Holds a report as a list of lines plus a responsible, and writes it to a list, a file, a string
 * or the standard output. Each of these outputs reads through Lines, which asserts that the dumper
 * was given lines.
 */
#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"

#include <utility>

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const QORUnicodeString& text)
    : m_lines(QORListValQORUnicodeString{text})
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(const char* text)
    : QORTyxLinkInfoDumper(QORUnicodeString(text))
{
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(QORListValQORUnicodeString lines, QORUnicodeString responsible)
    : m_lines(std::move(lines))
    , m_responsible(std::move(responsible))
{
}

const QORListValQORUnicodeString& QORTyxLinkInfoDumper::Lines() const
{
    // The optional must be filled before it is dereferenced; a default-made dumper has no list at
    // all.
    QOR_ASSERT_TEXT(m_lines, "!IsEmpty()");
    return *m_lines;
}

QORTyxLinkInfoDumper& QORTyxLinkInfoDumper::Append(const QORTyxLinkInfoDumper& other)
{
    QOR_ASSERT_TEXT(m_lines, "!IsEmpty()");
    m_lines->AppendAll(other.Lines());
    // Names are compared as whole strings: "A" with "A" stays "A", "A" with "B" becomes "A , B",
    // and a null name adds nothing.
    if (m_responsible.IsNull())
        m_responsible = other.m_responsible;
    else if (!other.m_responsible.IsNull() && other.m_responsible != m_responsible)
        m_responsible += " , " + other.m_responsible;
    return *this;
}

void QORTyxLinkInfoDumper::Dump(QORListValQORUnicodeString& lines) const
{
    lines.AppendAll(Lines());
}

void QORTyxLinkInfoDumper::Dump(std::FILE* file) const
{
    std::fputs(DumpToChar().ConvertToChar(), file);
}

QORUnicodeString QORTyxLinkInfoDumper::DumpToChar() const
{
    QORUnicodeString text;
    for (const QORUnicodeString& line : Lines())
        text.Append(line).Append('\n');
    return text;
}

void QORTyxLinkInfoDumper::Print() const
{
    for (const QORUnicodeString& line : Lines())
        std::printf("\n %s  \n", line.ConvertToChar());
    std::fflush(stdout);
}

HRESULT QORTyxLinkInfoDumper::GetResponsible(QORUnicodeString& responsible) const
{
    QOR_ASSERT(!IsEmpty());
    // The output is written in both cases, so on E_FAIL the caller holds a null string.
    responsible = m_responsible;
    return responsible.IsNull() ? E_FAIL : S_OK;
}
