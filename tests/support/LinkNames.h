#pragma once

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORNameServices.h"

#include <gtest/gtest.h>
#include <string_view>

/// Link names made by hand, and links made straight through a link table.
namespace varnholt::test {

inline _SEQUENCE_octet Octets(std::string_view bytes)
{
    return UnicodeToSequence(bytes);
}

inline _SEQUENCE_octet DocIdSequence(std::string_view environment, std::string_view type, std::string_view identifier)
{
    _SEQUENCE_octet sequence;
    EXPECT_EQ(QORAssembleDocIdSequence(sequence, AsOctets("\x01"), AsOctets(environment), AsOctets(type),
                                       AsOctets(identifier)),
              S_OK);
    return sequence;
}

/// The parts of a name of the current form.
struct NameParts {
    std::string_view uuid = "u";
    std::string_view relativeName = "";
    std::string_view locator = "ZYREX";
    std::string_view environment = "File";
    std::string_view type = "QORPart";
    std::string_view identifier = "/parts/bolt.QORPart";
    std::string_view additionalInfos = "";
    std::string_view ts = "";
};

inline _SEQUENCE_octet MakeName(const NameParts& parts = {})
{
    const _SEQUENCE_octet document = DocIdSequence(parts.environment, parts.type, parts.identifier);
    const _SEQUENCE_octet hint =
        QORAssembleHint_B(QORGetDocIdId(), document, AsOctets(parts.additionalInfos), AsOctets(parts.ts));
    return QORAssembleName_B(AsOctets(parts.uuid), AsOctets(parts.relativeName), AsOctets(parts.locator), hint);
}

inline _SEQUENCE_octet NameOf(QORBaseUnknown& object)
{
    return QORILinkableObject_var(&object)->GetName_B(QORNameKind::Complete);
}

/// What a modeler stores of a link.
struct StoredLink {
    int index = -1;
    _SEQUENCE_octet lightName;
};

/// Enters a name, or an object, in the document's link table with one persistent reference.
template <class Target>
StoredLink PointAt(QORDocument& document, const Target& target)
{
    const QORIDocLinkManager_var manager = &document;
    StoredLink link;
    EXPECT_EQ(manager->GetIndexLightName(target, link.index, link.lightName), S_OK);
    if (link.index > 0)  // the dummy index of a target kept out of the table counts nothing
        static_cast<void>(manager->AddRefForLink(link.index, QORLinkRefMode::Persistent));
    return link;
}

inline StoredLink PointAtObject(QORDocument& document, QORBaseUnknown& object)
{
    return PointAt(document, QORILinkableObject_var(&object));
}

struct Binding {
    HRESULT result = E_FAIL;
    QORILinkableObject_var object;
};

inline Binding Bind(QORDocument& document, const StoredLink& link, QORIBindParameters* parameters = nullptr)
{
    Binding binding;
    binding.result = QORIDocLinkManager_var(&document)->Bind(link.index, link.lightName, binding.object, parameters);
    return binding;
}

}  // namespace varnholt::test
