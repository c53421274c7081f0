#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORComponentIdHashTable.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

#include <vector>

class QORError;
class QORIPLMSelectiveLoadingRuleSet;
class QORRuzIncidentGroup;

/// Hears how an open or a save goes.
class QORIPLMEngineListener : public QORBaseUnknown {
    QOR_INTERFACE(QORIPLMEngineListener, QORBaseUnknown);

public:
    /// One component has failed.
    [[nodiscard]] virtual HRESULT ReportError(QORError* error, const QORComponentId& component) = 0;
    /// All the errors of a run, at its end. An entry may be null.
    [[nodiscard]] virtual HRESULT ReportErrors(const std::vector<QORError*>& errors,
                                               const QORUnicodeString& operation) = 0;
    [[nodiscard]] virtual HRESULT Inform_Incidents(QORRuzIncidentGroup& incidents) = 0;
};

QOR_HANDLE(QORIPLMEngineListener);

/// The base of listeners: every operation does nothing.
class QORPLMEngineListenerAdaptor : public QORIPLMEngineListener {
    QOR_CLASS(QORPLMEngineListenerAdaptor, QORIPLMEngineListener);

public:
    [[nodiscard]] HRESULT ReportError(QORError*, const QORComponentId&) override { return S_OK; }
    [[nodiscard]] HRESULT ReportErrors(const std::vector<QORError*>&, const QORUnicodeString&) override { return S_OK; }
    [[nodiscard]] HRESULT Inform_Incidents(QORRuzIncidentGroup&) override { return S_OK; }
};

using QORIPLMEngineErrorReporter = QORIPLMEngineListener;

class QORIPLMCompleteGraphEngine : public QORQuvSharable {
public:
    enum class Mode { OwnersReferencesAndAggregated = 3 };

    /// Adds to `identifiers` all that must be opened with them.
    [[nodiscard]] virtual HRESULT CompleteGraph(QORListVal<QORPLMID>& identifiers, Mode mode) = 0;
};

class QORIPLMOpenEngine : public QORQuvSharable {
public:
    [[nodiscard]] virtual HRESULT Prepare() = 0;
    /// Loads those of the components that are not loaded yet.
    [[nodiscard]] virtual HRESULT Open(const QORListVal<QORPLMID>& identifiers) = 0;
};

/// The components to save.
class QORPLMSaveScope {
public:
    /// S_FALSE when it is there already, E_INVALIDARG for the null id.
    [[nodiscard]] HRESULT Add(const QORComponentId& component);
    const QORComponentIdHashTable& GetComponents() const { return m_components; }

private:
    QORComponentIdHashTable m_components;
};

class QORIPLMSaveEngine : public QORQuvSharable {
public:
    [[nodiscard]] virtual HRESULT Save(const QORPLMSaveScope& scope) = 0;
};

class QORPLMEnginesToolbox {
public:
    /// Null without a repository.
    static QORRef<QORIPLMCompleteGraphEngine> GetCompleteGraph();
};

class QORPLMGenericEngineBuilder {
public:
    void SetProcessListener(QORIPLMEngineListener* listener) { m_listener = QORRef<QORIPLMEngineListener>(listener); }
    QORIPLMEngineListener* GetProcessListener() const { return m_listener.Get(); }

private:
    QORRef<QORIPLMEngineListener> m_listener;
};

/// Gathers the options of an open or a save, and has the repository make the engine.
class QORPLMSessionManagementBuilder : public QORPLMGenericEngineBuilder {
public:
    /// The bag that is to hold what is opened. Not owned.
    void SetLifeCycleBag(QORPLMBag* bag) { m_bag = bag; }
    QORPLMBag* GetLifeCycleBag() const { return m_bag; }

    /// Null without a repository.
    QORRef<QORIPLMOpenEngine> GetOpenEngine() const;
    QORRef<QORIPLMSaveEngine> GetSaveEngine() const;
    QORPLMSaveScope& GetSaveScope() { return m_scope; }

private:
    QORPLMBag* m_bag = nullptr;
    QORPLMSaveScope m_scope;
};

class QORPLMSessionDuplicateServicesForDWC {
public:
    /// Copies a component, with its streams and relations, into `bag`. E_NOTIMPL without a repository.
    [[nodiscard]] static HRESULT DuplicateComponentForDWC(const QORComponentId& original, QORPLMBag& bag,
                                                          QORComponentId& duplicate,
                                                          QORIPLMSelectiveLoadingRuleSet* rules,
                                                          QORIPLMEngineListener* listener);
};
