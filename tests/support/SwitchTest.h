/*
 * Stores representations, opens them again in a new session and changes their loading modes
 * through a switch engine. Store and Reopened give ids that are valid in the current session;
 * Queue hands these to an engine, Switch validates and executes, and ModesOf shows the outcome.
 * Other helpers reach a representation's file in the vault, to damage it.
 */
#pragma once

#include "support/RepositoryTest.h"
#include "varnholt/loading/switch_engine/QORTyxSwitchEngineImpl.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <fstream>

namespace varnholt::test {

/// A repository with representations that are stored, and opened again in "PLM_Mode".
class SwitchTest : public RepositoryTest {
protected:
    using Components = std::vector<QORComponentId>;
    using Operations = QORListPtrQORZogSwitchOperation;
    using Texts = std::vector<std::string>;

    /// One representation for each document type, under one root. The feature of each has its position as value.
    Components Store(const std::vector<const char*>& types)
    {
        m_root = NewReference("root");
        Components representations;
        for (const char* type : types) {
            // The size is read before the list grows, so three types get the values 0, 1 and 2.
            representations.push_back(NewRepresentation("rep", static_cast<double>(representations.size()), type));
            EXPECT_TRUE(Product().CreateInstance(m_root, representations.back()));
        }
        return Reopened(representations);
    }

    // Works on its own copy of the list and keeps the order, so position 1 is still the same
    // representation afterwards. The caller's ids belong to the former session and should be
    // replaced by the result.
    Components Reopened(Components representations)
    {
        // Must come before the loop, because Again reserves ids in whichever session is current.
        m_root = Reopen(m_root);
        for (QORComponentId& representation : representations)
            representation = Again(representation);
        return representations;
    }

    static void Queue(QORIZogSwitchEngine& engine, const Components& representations, const char* defaultMode = nullptr)
    {
        for (const QORComponentId& representation : representations)
            Require(engine.AddObjectToSwitch(representation.GetObjectInSession()), "AddObjectToSwitch");
        // With no default mode the engine keeps just the rules that the caller gives it.
        if (defaultMode)
            Require(engine.AddLoadingModeRule(QORTyxDefaultLoadingModeRule(defaultMode)), "AddLoadingModeRule");
    }

    /// Validates, which must refuse nothing, and executes.
    static HRESULT Switch(QORIZogSwitchEngine& engine, Operations& failed)
    {
        // Only S_OK passes. S_FALSE, which Require would accept, becomes E_FAIL and throws.
        Require(engine.Validate(failed) == S_OK ? S_OK : E_FAIL, "Validate");
        // The result is returned, not required, so that a test can examine a switch that fails.
        return engine.Execute(failed);
    }

    // Drops the list of failed operations; a test that needs it calls Queue and Switch with its
    // own engine.
    static HRESULT SwitchAll(const Components& representations, const char* mode)
    {
        QORTyxSwitchEngineImpl engine;
        Queue(engine, representations, mode);
        Operations failed;
        return Switch(engine, failed);
    }

    static Texts ModesOf(const Components& representations)
    {
        Texts modes;
        for (const QORComponentId& representation : representations)
            modes.push_back(ModeOf(representation));
        return modes;
    }

    static std::string KeyOf(const QORZogSwitchOperation* operation)
    {
        // An operation without an error gives an empty key.
        return operation->GetAssociatedError() ? operation->GetAssociatedError()->GetMsgId() : "";
    }

    // Needs a representation that has a main authoring descriptor.
    static QORTyxStreamDescriptorObjectImpl& AuthoringOf(const QORComponentId& representation)
    {
        return *QORTyxComponentStreamsAccess(representation).GetMainAuthoringSD();
    }

    static std::string VaultFileOf(const QORTyxStreamDescriptorObjectImpl& descriptor)
    {
        QORHovUrl file;
        // The descriptor holds an index URL, which has to be resolved to a physical path before a
        // file stream can open it.
        Require(QORHovUrlExposedServices::GetPhysicalUrlPath(descriptor.GetIndexUrl(), file), "GetPhysicalUrlPath");
        return file.GetText().ToStdString();
    }

    static void Damage(const QORTyxStreamDescriptorObjectImpl& descriptor)
    {
        // Opening the stream truncates the file, so this text replaces the whole document. The
        // temporary closes at the end of the statement, and the text is written out by then.
        std::ofstream(VaultFileOf(descriptor)) << "This is no document.";
    }

    /// The constructor of a fixture calls it, so that the library heeds the test hooks.
    static void EnterTestEnvironment(const char* testName = "test")
    {
        // The final 1 replaces a value that is already set. Called from a constructor, this takes
        // effect before SetUp starts the modeler.
        setenv("PESK_GWIN_IN", ".", 1);
        setenv("GWIN_LOG_NAME", testName, 1);
    }

    // Set by Store, then replaced at each reopening by the root's id in the new session.
    QORComponentId m_root;
};

}  // namespace varnholt::test
