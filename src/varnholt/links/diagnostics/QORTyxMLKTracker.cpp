/*
 * Keeps the set of counted objects seen while tracking is on, and turns it into report lines when
 * a dumper is built from the tracker. Dumping also empties the set, so a second dump lists only
 * what came in after the first.
 */
#include "varnholt/links/diagnostics/QORTyxMLKTracker.h"

#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/base/reporting/QORTyxUnknown.h"

void QORTyxMLKTracker::AddNewObject(const QORTyxUnknown& object)
{
    // Insert answers false for an object already in the set, so a second registration trips the
    // assertion. While inactive nothing is inserted and the check passes.
    const bool isNew = !m_isActive || m_objects.Insert(const_cast<QORTyxUnknown*>(&object));
    QOR_ASSERT_TEXT(isNew, "res==1");
}

void QORTyxMLKTracker::RemoveObject(const QORTyxUnknown& object)
{
    if (m_isActive)
        m_objects.Remove(&object);
}

void QORTyxMLKTracker::Dump(QORListValQORUnicodeString& lines)
{
    using std::to_string;

    lines.Append(to_string(m_objects.Size()) + " leaking Objects.");
    lines.Append("Leaking Objects:");
    lines.Append("");
    int number = 0;
    for (const QORTyxUnknown* object : m_objects.ToVector<QORTyxUnknown>()) {
        lines.Append("");
        lines.Append(" Object " + to_string(++number) + " is a " + object->GetNameClass() + ", tag : "
                     + to_string(object->GetTag()) + ", McRef : " + to_string(object->GetReferenceCount()));
    }
    static_cast<void>(m_objects.RemoveAll());  // emptying cannot fail
    lines.Append("To track TYX link MLK please export TYX_LINKS_DEBUG with value -AddRef (tag)");
    lines.Append("where tag is the tag value of the leaking item.");
}

QORTyxLinkInfoDumper::QORTyxLinkInfoDumper(QORTyxMLKTracker& tracker)
    : QORTyxLinkInfoDumper(QORListValQORUnicodeString())
{
    // The delegated constructor has already made the list behind m_lines, and Dump fills it in
    // place.
    tracker.Dump(*m_lines);
}
