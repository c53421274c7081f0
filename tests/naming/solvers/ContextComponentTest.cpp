#include "support/RepositoryTest.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

namespace varnholt::test {
namespace {

/// A feature in the authoring document of a representation, and an instance of that representation.
class ContextComponent : public RepositoryTest {
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        m_representation = NewRepresentation("held");
        m_instance = Product().CreateInstance(NewReference("holder"), m_representation);
        m_name = FeatureOf(m_representation).GetName_B(QORNameKind::Complete);
    }

    HRESULT BindThrough(const QORComponentId& context,
                        QORIBindParameters* parameters = QORBindParameters::Default().Get())
    {
        const QORLinkSolver_var solver = QORLinkSolver::Create(QORLinkSequenceName(m_name), true, false);
        solver->GetStaticSolver()->PushContextComponent(context, false);
        m_bound.Reset();
        return solver->Bind(parameters, m_bound);
    }

    QORComponentId m_representation;
    QORComponentId m_instance;
    _SEQUENCE_octet m_name;
    QORBaseUnknown_var m_bound;
};

TEST_F(ContextComponent, ResolvesThroughTheStreamOfTheComponentOrOfTheEndOfItsPath)
{
    ASSERT_EQ(BindThrough(m_representation), S_OK);
    EXPECT_EQ(m_bound.Get(), &FeatureOf(m_representation));

    // The instance has no stream of its own, and ends its own path unless that is taken to its representation.
    EXPECT_EQ(BindThrough(m_instance), HR_LINKSOLVE_NoSuchUuid);
    QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLMCoreOOD_InVRIM);
    QORPLMIdentificationAccessToolbox::ForceActivation(QORTyxLinkToolbox::PLMCoreOOD_InVRIM,
                                                       QORPLMIdentificationAccessToolbox::kLinkSwitches);
    ASSERT_EQ(BindThrough(m_instance), S_OK);
    EXPECT_EQ(m_bound.Get(), &FeatureOf(m_representation));
}

TEST_F(ContextComponent, LoadsMoreOfTheRepresentationOnlyAsFarAsTheTargetNeeds)
{
    const QORComponentId representation = Reopen(m_representation);
    ASSERT_EQ(ModeOf(representation), "PLM_Mode");
    EXPECT_EQ(BindThrough(representation, QORBindParameters::GetInSessionBindParameters()),
              HR_LINKSOLVE_DocumentNotLoaded);
    EXPECT_EQ(ModeOf(representation), "PLM_Mode");

    ASSERT_EQ(BindThrough(representation), S_OK);
    EXPECT_EQ(m_bound.Get(), &FeatureOf(representation));
    EXPECT_EQ(ModeOf(representation), "Authoring_Mode");
}

}  // namespace
}  // namespace varnholt::test
