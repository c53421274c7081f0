#pragma once

#include "support/RepositoryTest.h"
#include "support/platform/Reports.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"

namespace varnholt::test {

/// A repository test that can also describe streams by hand. Those have no content, so they cannot be loaded.
class StreamsTest : public RepositoryTest {
protected:
    // A test may force the access to older-generation data through its exported integer: the process's, it comes back
    // after the test.
    const ScopedValue<int> m_olderDataAccess{TYX_GubINZilFullAccess, TYX_GubINZilFullAccess};

    using Access = QORTyxComponentStreamsAccess;
    using Key = QORTyxLoadableDataUniqueKey;
    using SD = QORTyxStreamDescriptorObjectImpl;

    static constexpr int kStamp = 7;

    struct Stream {
        Key key;
        const char* lateType;
        int synchroStamp = kStamp;
    };

    static Key Authoring(const char* role, const char* name = "")
    {
        return {QORTyxStreamDescriptorFormat_Authoring, role, name};
    }
    static Key Visu(const char* role, const char* name = "")
    {
        return {QORTyxStreamDescriptorFormat_AuthoringVisu, role, name};
    }

    static HRESULT Add(const Access& access, const Stream& stream)
    {
        const QORHovUrl nowhere("vault", "", "no content");
        QORRef<SD> added;
        return access.PrivAddStreamDescriptor({stream.key, stream.lateType, nowhere, kStamp, stream.synchroStamp, {}},
                                              added);
    }

    /// A representation in "PLM_Mode" with these streams.
    Access Described(const std::vector<Stream>& streams)
    {
        const Access access(Keep(Product().CreateRepresentation("described")));
        Require(access.InitForCreation({}, {}, nullptr), "InitForCreation");
        for (const Stream& stream : streams)
            Require(Add(access, stream), "PrivAddStreamDescriptor");
        return access;
    }

    /// "Authoring++", "AuthoringVisu+ALTERNATIVE+name"
    template <class Descriptors>
    static std::vector<std::string> KeysOf(const Descriptors& descriptors)
    {
        std::vector<std::string> keys;
        for (const auto& descriptor : descriptors)
            keys.push_back(descriptor->GetKey().GetKeyAsString().ToStdString());
        return keys;
    }

    static std::vector<std::string> LoadedKeys(const QORComponentId& representation)
    {
        QORTyxStreamDescriptors loaded = Access(representation).GetSDs();
        std::erase_if(loaded, [](const QORRef<SD>& descriptor) { return !descriptor->GetDocument(); });
        return KeysOf(loaded);
    }
};

}  // namespace varnholt::test
