/*
 * Guards one reference-counted holder of analysed link name data. The analyser and the reader fill
 * the holder, and the remaining calls forward to it once it exists. Filling therefore comes first,
 * and an unsuitable state gives a result code or an assertion.
 */
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"

#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/rules/QORLinkNamePLMChecker.h"

HRESULT QORLinkNameCData::InitFromComponentAndLinkName(const QORComponentId& pointing, const QORLinkName& name,
                                                       InitMode mode, QORLinkNamePLMChecker* checker, QORPLMID& target,
                                                       bool acceptUnloaded)
{
    // The target is purely an output, so a caller that reuses one has to clear it between names.
    if (target)
        return E_INVALIDARG;
    QOR_ASSERT_TEXT(!checker || mode != ComplementaryWithoutExtractingPLMID, "!iChecker");
    QOR_ASSERT_TEXT(!m_holder, "!_CData");
    // In Complete mode the checker's global analysis is skipped; in the other modes it must
    // succeed before the name is split.
    if (checker && mode != Complete)
        QOR_RETURN_IF_FAILED(checker->GlobalAnalysis());
    return CData_LinkName::AnalyseForComponent(pointing, name, mode, checker, target, m_holder, acceptUnloaded);
}

HRESULT QORLinkNameCData::InitFromLinkName(const QORLinkName& name, InitMode mode, QORLinkNamePLMChecker* checker,
                                           QORPLMID& target)
{
    return InitFromComponentAndLinkName(QORComponentId_Null, name, mode, checker, target, false);
}

HRESULT QORLinkNameCData::Marshalling(QORWQuvBinaryStream& stream) const
{
    return m_holder ? m_holder->Write(stream) : E_UNEXPECTED;
}

HRESULT QORLinkNameCData::Unmarshalling(QORWQuvBinaryStream& stream)
{
    // The test is the reverse of the one for writing: reading fills the holder, so data that
    // copies may share is not replaced.
    return m_holder ? E_UNEXPECTED : CData_LinkName::Read(stream, m_holder);
}

HRESULT QORLinkNameCData::RebuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                          std::unique_ptr<QORLinkName>& name) const
{
    return m_holder ? m_holder->BuildLinkName(table, target, name) : E_UNEXPECTED;
}

HRESULT QORLinkNameCData::CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next)
{
    return m_holder ? m_holder->CheckAndAdjustBeforeReroute(current, next) : E_UNEXPECTED;
}

QORRef<QORTyxUniversalLinkImpl> QORLinkNameCData::ExtractPrivatePartIntent() const
{
    // The return type has no room for an error code, so emptiness is a broken precondition here.
    QOR_ASSERT_TEXT(m_holder, "_CData");
    return m_holder->ExtractPrivatePartIntent();
}

HRESULT QORLinkNameCData::GetUnicodeDump(QORListValQORUnicodeString& lines) const
{
    return m_holder ? m_holder->Dump(lines) : S_FALSE;
}
