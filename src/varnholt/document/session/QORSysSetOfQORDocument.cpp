/*
 * Stores distinct, non-null document pointers in a form that follows their count: m_single for
 * none or one, a vector up to the threshold, the vector plus a position map above it. Insert and
 * Remove change the form through SwitchTo, and the readers rely on m_single being null in the two
 * vector forms. With m_holdsReferences each member carries one reference, taken by Insert and
 * given back by Remove or the destructor.
 */
#include "varnholt/document/session/QORSysSetOfQORDocument.h"

#include "varnholt/document/object/QORDocument.h"

#include <algorithm>
#include <utility>

// The list form starts at 2 members, so with a threshold of 1 the equality test in Insert would
// never reach the hash form.
QORSysSetOfQORDocument::QORSysSetOfQORDocument(unsigned short threshold, bool holdsReferences)
    : m_threshold(std::max<unsigned short>(threshold, 2))
    , m_holdsReferences(holdsReferences)
{
}

QORSysSetOfQORDocument::QORSysSetOfQORDocument(const QORSysSetOfQORDocument& other)
    : QORSysSetOfQORDocument(other.m_threshold, other.m_holdsReferences)
{
    for (int i = 0; i < other.Size(); ++i)
        Insert(other[i]);
}

QORSysSetOfQORDocument& QORSysSetOfQORDocument::operator=(const QORSysSetOfQORDocument& other)
{
    // The copy leaves with the old members and the old m_holdsReferences, so its destructor treats
    // them by the rule they were inserted under.
    QORSysSetOfQORDocument copy(other);
    std::swap(m_threshold, copy.m_threshold);
    std::swap(m_holdsReferences, copy.m_holdsReferences);
    std::swap(m_form, copy.m_form);
    std::swap(m_single, copy.m_single);
    m_members.swap(copy.m_members);
    m_positions.swap(copy.m_positions);
    return *this;
}

QORSysSetOfQORDocument::~QORSysSetOfQORDocument()
{
    for (int i = 0; m_holdsReferences && i < Size(); ++i)
        (*this)[i]->Release();
}

int QORSysSetOfQORDocument::Insert(QORDocument* document)
{
    if (!document || Locate(document))
        return 0;

    if (m_form == Form::Single && m_single)
        SwitchTo(Form::List);
    else if (m_form == Form::List && Size() == m_threshold)
        SwitchTo(Form::Hash);

    // Size() is still the old count here, hence the new member's index: with threshold 6 the
    // seventh document gets position 6.
    if (m_form == Form::Hash)
        m_positions.emplace(document, Size());
    if (m_form == Form::Single)
        m_single = document;
    else
        m_members.push_back(document);

    if (m_holdsReferences)
        document->AddRef();
    return 1;
}

int QORSysSetOfQORDocument::Remove(QORDocument* document)
{
    const int position = PositionOf(document);
    if (position < 0)
        return 0;

    switch (m_form) {
    case Form::Single:
        m_single = nullptr;
        break;
    case Form::List:
        m_members.erase(m_members.begin() + position);
        if (Size() == 1)
            SwitchTo(Form::Single);
        break;
    case Form::Hash:
        m_members[position] = m_members.back();
        // Has to come before the erase below: when the removed document is itself the last one,
        // this line rewrites its entry, which must still go.
        m_positions[m_members.back()] = position;
        m_members.pop_back();
        m_positions.erase(document);
        if (Size() == m_threshold)
            SwitchTo(Form::List);
        break;
    }

    // Done last, since the release may destroy the document.
    if (m_holdsReferences)
        document->Release();
    return 1;
}

int QORSysSetOfQORDocument::Size() const
{
    return m_single ? 1 : static_cast<int>(m_members.size());
}

QORDocument* QORSysSetOfQORDocument::operator[](int position) const
{
    if (position < 0 || position >= Size())
        return nullptr;
    return m_single ? m_single : m_members[position];
}

int QORSysSetOfQORDocument::PositionOf(QORDocument* document) const
{
    if (m_form == Form::Hash) {
        const auto found = m_positions.find(document);
        return found == m_positions.end() ? -1 : found->second;
    }
    for (int i = 0; i < Size(); ++i) {
        if ((*this)[i] == document)
            return i;
    }
    return -1;
}

void QORSysSetOfQORDocument::SwitchTo(Form form)
{
    m_form = form;
    m_positions.clear();
    if (form == Form::Single) {
        // Needs at least one member. The vector is left empty, because Size() counts it whenever
        // m_single is null.
        m_single = std::exchange(m_members, {}).front();
    } else if (form == Form::Hash) {
        for (int i = 0; i < Size(); ++i)
            m_positions.emplace(m_members[i], i);
    } else if (m_single) {
        m_members.push_back(std::exchange(m_single, nullptr));
    }
}
