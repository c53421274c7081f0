#pragma once

#include "support/SessionTest.h"
#include "varnholt/naming/names/QORNameServices.h"

namespace varnholt::test {

/// A saved part, still in session, with the feature "inner" inside the feature "outer".
class SavedTargetTest : public SessionTest {
protected:
    static constexpr const char* kPart = "a/p.QORPart";

    void SetUp() override
    {
        SessionTest::SetUp();
        m_part = &NewDocument();
        m_inner = &AddFeature(*m_part, "inner", 2, &AddFeature(*m_part, "outer", 1));
        m_path = SaveAs(*m_part, kPart);
        m_name = m_inner->GetName_B(QORNameKind::Complete);
        ASSERT_TRUE(QORSplitName_B(m_name, m_uuid, m_steps, m_locator, m_hint));
    }

    _SEQUENCE_octet NameWithSteps(_SHAREDSEQUENCE_octet steps) const
    {
        return QORAssembleName_B(m_uuid, steps, m_locator, m_hint);
    }

    _SEQUENCE_octet RootName(std::string_view uuid, std::string_view locator) const
    {
        return QORAssembleName_B(AsOctets(uuid), {}, AsOctets(locator), m_hint);
    }

    /// Empty for anything but a feature.
    static QORUnicodeString AliasOf(const QORBaseUnknown_var& object)
    {
        Feature* feature = QORSysDynamicCast<Feature>(object.Get());
        return feature ? feature->GetAlias() : "";
    }

    // The first two die with the session.
    QORDocument* m_part = nullptr;
    Feature* m_inner = nullptr;
    std::string m_path;
    /// The complete name of "inner", and its parts.
    _SEQUENCE_octet m_name;
    _SHAREDSEQUENCE_octet m_uuid, m_steps, m_locator, m_hint;
};

}  // namespace varnholt::test
